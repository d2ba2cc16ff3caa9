#pragma once
// A receivable, and a payable, as a host fills it through the public header alone. Header-only,
// for the tests that see the library through include/daruz.
#include <string>

#include "daruz/IntfFinanceiro.h"

// Company 01 with the rows FillHostReceivable names: establishment 01, collection agent 0001,
// customer 000001 (CNPJ 45723174000110, withholds ISS), revenue 3.02, result centre 01, service
// 0001 in modality 01 and the establishment's ISS rate of 3% for that modality.
inline constexpr const char* kHostCompanyRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Banco');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, COB_CODIGO, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', '0001', 0, 0, 1);"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '0001', 'Impressao', 1);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '01', 'Normal', 1);"
    "insert into AES (EMP_CODIGO, EST_CODIGO, MDS_CODIGO, ALIQISS) values ('01', '01', '01', 3);";

// Supplier 000001 of company 01 (CNPJ 11444777000161) and expense class 4.01.
inline constexpr const char* kHostSupplierRows =
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Grafica Ipe', '11444777000161');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');";

// Company 01 with establishment 01, customer 000001 (CNPJ 45723174000110, withholds nothing) and
// revenue 3.02, and the supplier and expense class of kHostSupplierRows: the rows tests whose
// records withhold no tax add their own to.
inline const std::string kHostPlainCompanyRows =
    std::string("insert into EMP (CODIGO, NOME) values ('01', 'Um');"
                "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
                "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
                "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);"
                "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');") +
    kHostSupplierRows;

// Appends a receivable of the customer of CNPJ 45723174000110 for establishment 01, revenue 3.02
// and result centre 01, document Document issued 01/03/2024, without rows.
inline void AppendHostReceivable(daruz::IContasaReceber& receivable, const std::u16string& document) {
  receivable.Append();
  receivable.SetCliente(u"45723174000110");
  receivable.SetEstabelecimento(u"01");
  receivable.SetReceita(u"3.02");
  receivable.SetCentroResultados(u"01");
  receivable.SetDocumento(document);
  receivable.SetEmissao(45352);  // 01/03/2024
}

// That receivable with document "NF-1", one row of Service and Modality worth Value (1000 unless
// given) and one instalment of Instalment due 01/04/2024 (collected by Agent when given): all but
// its Post.
inline void FillHostReceivable(daruz::IContasaReceber& receivable, const std::u16string& service,
                               const std::u16string& modality, double instalment, const std::u16string& agent = {},
                               double value = 1000) {
  AppendHostReceivable(receivable, u"NF-1");
  daruz::IPtr<daruz::IServicosaReceber> services = receivable.GetServicosaReceber();
  services->Append();
  services->SetServico(service);
  services->SetModalidade(modality);
  services->SetValor(value);
  services->Post();
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable.GetVencimentosaReceber();
  instalments->Append();
  instalments->SetVencimento(45383);  // 01/04/2024
  instalments->SetValor(instalment);
  if (!agent.empty()) instalments->SetAgenteCobrador(agent);
  instalments->Post();
}

// Appends a payable of supplier 000001 for establishment 01, expense class Expense (blank when its
// expense lines carry theirs) and result centre 01, of origin "O", document Document issued Issued
// (01/03/2024 unless given), without rows.
inline void AppendHostPayable(daruz::IContasaPagar& payable, const std::u16string& document,
                              const std::u16string& expense = u"4.01", daruz::TDateTime issued = 45352) {
  payable.Append();
  payable.SetCodigoFornecedor(u"000001");
  payable.SetEstabelecimento(u"01");
  payable.SetDespesa(expense);
  payable.SetCentroResultados(u"01");
  payable.SetDocumento(document);
  payable.SetEmissao(issued);
  payable.SetOrigem(u"O");
}
