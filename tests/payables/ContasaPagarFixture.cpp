/*
 * Seeds the database rows the payables tests share, hands them the payable module with its three
 * child modules, and gives them short ways to write a payable. NewPayable leaves the payable in an
 * unposted insert, so a test can still change fields and add instalments or expense lines before
 * payable_->Post(); SavePayable runs that whole sequence. Settle and Setting go around the modules
 * and write their rows by SQL.
 */
#include "ContasaPagarFixture.h"

#include <memory>
#include <string>

#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "payables/PayablesModules.h"
#include "platform/Strings.h"

void ContasaPagarFixture::SetUpTestSuite() {
  EntityHelpersFixture::SetUpTestSuite();
  RegisterPayablesModules();
}

void ContasaPagarFixture::SetUp() {
  EntityHelpersFixture::SetUp();
  SetHostFileVersion(5, 3, 2, 100);
  // SLE is emptied first so that the legislation row inserted at the end is the only one the tests
  // work with.
  Script(
      "delete from SLE;"
      "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF, BAN_CODIGO, AGENCIA, DVAG, CC, DVCONTA) values "
      "('01', '000001', 'Gráfica Ipê', '45723174000110', '341', '1234', '5', '98765', '4');"
      "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000002', 'Ana', '12345678901');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Serviços', 'S');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Material', 'S');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Receita', 'E');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME) values ('01', '4.99', 'Sem natureza');"
      "insert into EST (EMP_CODIGO, CODIGO) values ('01', '01');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Produção');"
      "insert into SLE (DATA, VLRMINIRRF, PISOINSS, TETOINSS) values ('2000-01-01', 10, 10, 600)");
  payable_ = facade_->GetContasaPagar();
  instalments_ = payable_->GetVencimentosaPagar();
  expenses_ = payable_->GetDespesasaPagar();
  documents_ = payable_->GetDocContasaPagar();
}

void ContasaPagarFixture::TearDown() {
  // A test may have installed a recorder whose lambdas refer to its own locals. Those are gone by
  // now, so an empty export replaces it before the rest is torn down.
  SetFacadeService(&TFacadeServices::AccountingExport, {});
  // The child modules are released before the payable they came from, and all four before the base
  // fixture's teardown.
  documents_ = nullptr;
  expenses_ = nullptr;
  instalments_ = nullptr;
  payable_ = nullptr;
  Script("delete from SLE");
  ClearHostFileVersion();
  EntityHelpersFixture::TearDown();
}

void ContasaPagarFixture::NewPayable(const String& Documento, TDateTime Emissao, const String& Fornecedor) {
  payable_->Append();
  payable_->SetCodigoFornecedor(Fornecedor);
  payable_->SetEstabelecimento(u"01");
  payable_->SetDespesa(u"4.01");
  payable_->SetCentroResultados(u"02");
  payable_->SetDocumento(Documento);
  payable_->SetEmissao(Emissao);
  payable_->SetOrigem(u"O");
}

void ContasaPagarFixture::AddInstalment(double Valor, TDateTime Vencimento) {
  instalments_->Append();
  instalments_->SetVencimento(Vencimento);
  instalments_->SetValor(Valor);
  instalments_->Post();
}

void ContasaPagarFixture::AddExpense(double Valor, const String& Despesa, const String& Centro) {
  expenses_->Append();
  expenses_->SetDespesa(Despesa);
  expenses_->SetEstabelecimento(u"01");
  expenses_->SetCentroResultados(Centro);
  expenses_->SetValor(Valor);
  expenses_->Post();
}

String ContasaPagarFixture::SavePayable(double Valor, const String& Documento, const String& Fornecedor,
                                        TDateTime Emissao) {
  NewPayable(Documento, Emissao, Fornecedor);
  // TDateTime counts days, so the default issue date 15/03/2015 gives an instalment due on
  // 14/04/2015, not AddInstalment's own default of 15/04/2015.
  AddInstalment(Valor, Emissao + 30);
  payable_->Post();
  return payable_->GetCodigo();
}

// Data is written as the instalment's due date, as the settlement date and, when Cancelada, as the
// cancellation date. It must therefore equal the due date of an instalment numbered 1: for a
// payable from SavePayable, the issue date plus 30.
void ContasaPagarFixture::Settle(const String& Codigo, TDateTime Data, double Valor, bool Cancelada) {
  const std::string cpg = daruz::ToUtf8(Codigo);
  const std::string data = daruz::ToUtf8(FormatDateTime(u"yyyy-mm-dd", Data));
  Script("insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DTCANCEL) "
         "values ('01', '" + cpg + "', '" + data + "', 1, (select coalesce(max(SEQUENCIAL), 0) + 1 from BVP), '" +
         data + "', " + std::to_string(Valor) + ", " + (Cancelada ? "'" + data + "'" : std::string("null")) + ")");
}

void ContasaPagarFixture::Setting(const char* Key, const char* Value) {
  // Deleting the key first lets one test set it several times, as a loop over cases does.
  Script(std::string("delete from CFE where EMP_CODIGO = '01' and CODIGO = '") + Key + "';" +
         "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', '" + Key + "', '" + Value + "')");
  SelectCompany(u"01");
}

// No rows give an empty string; one row of two columns gives, for example, "100|105".
String ContasaPagarFixture::Rows(const std::string& sql) {
  const std::unique_ptr<TNqQuery> query = OpenSQL(daruz::FromUtf8(sql));
  String rows;
  for (; !query->Eof(); query->Next()) {
    String row;
    for (int i = 0; i < query->Fields()->Count(); ++i)
      row += (i == 0 ? u"" : u"|") + query->Fields()->GetField(i)->AsString();
    rows += (rows.empty() ? u"" : u"\n") + row;
  }
  return rows;
}
