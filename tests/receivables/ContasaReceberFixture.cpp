/*
 * Fills the registries that a receivable refers to and drives one receivable, with its child rows,
 * through the facade's interfaces. SetUp writes the registry rows, then takes the receivable from
 * the facade and the child interfaces from the receivable. The helpers post child rows at once,
 * but NewReceivable leaves the receivable itself open, so a test adds the children and then posts
 * it. Rows reads the stored result back as text to compare.
 */
#include "ContasaReceberFixture.h"

#include <memory>

#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "receivables/VtContasaReceber.h"

void ContasaReceberFixture::SetUp() {
  // The base fixtures supply the facade_ used below, so their SetUp comes first.
  ReceivablesFixture::SetUp();
  // SLE is emptied first, so the one row inserted below, dated 2000-01-01, is the only legislation
  // a receivable of 2015 can find.
  Script(
      "delete from SLE;"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, ISS) values ('01', '000001', 'Gráfica Ipê', "
      "'45723174000110', 1);"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, ISS) values ('01', '000002', 'Ana', '12345678901', 1);"
      "insert into EST (EMP_CODIGO, CODIGO, OPTANTESIMPLES, ISS) values ('01', '01', 0, 0);"
      "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL, ALIQISS) values ('01', 'S1', 'Impressão', 1, 1, 5);"
      "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL, ALIQISS) values ('01', 'S2', 'Arte', 0, 0, 5);"
      "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', 'M1', 'Normal', 1, 1);"
      "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', 'M0', 'Isenta', 0, 0);"
      "insert into SLE (DATA, ALIQPIS, ALIQCOFINS, ALIQCSL) values ('2000-01-01', 0.65, 3, 1);"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Serviços', 'E');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Despesas', 'S');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.09', 'Juros', 'E');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.10', 'Multas', 'E');"
      "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
      "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'BCO', 'Banco');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Comercial');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01.01', 'Vendas');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Produção');"
      "insert into EST (EMP_CODIGO, CODIGO, OPTANTESIMPLES, ISS) values ('01', '02', 0, 0);"
      "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', 'V1', 'Vendedor 1');"
      "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', 'V2', 'Vendedor 2');"
      "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', 'V3', 'Vendedor 3');"
      "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', 'V4', 'Vendedor 4')");
  receivable_ = facade_->GetContasaReceber();
  instalments_ = receivable_->GetVencimentosaReceber();
  services_ = receivable_->GetServicosaReceber();
  items_ = receivable_->GetItensaReceber();
  apportionments_ = receivable_->GetRateiosaReceber();
}

void ContasaReceberFixture::TearDown() {
  // Takes back an accounting export that a test may have installed, so that it does not reach the
  // next test.
  SetFacadeService(&TFacadeServices::AccountingExport, {});
  // The child interfaces are let go before the receivable they came from, and all of them before
  // the base fixture tears down.
  apportionments_ = nullptr;
  items_ = nullptr;
  services_ = nullptr;
  instalments_ = nullptr;
  receivable_ = nullptr;
  ReceivablesFixture::TearDown();
}

void ContasaReceberFixture::NewReceivable(TDateTime Emissao) {
  receivable_->Append();
  receivable_->SetCodigoCliente(u"000001");
  receivable_->SetEstabelecimento(u"01");
  receivable_->SetReceita(u"3.02");
  receivable_->SetCentroResultados(u"02");
  receivable_->SetDocumento(u"NF-1");
  receivable_->SetEmissao(Emissao);
}

void ContasaReceberFixture::AddService(double Valor, const String& Servico, const String& Modalidade) {
  services_->Append();
  services_->SetServico(Servico);
  services_->SetModalidade(Modalidade);
  services_->SetValor(Valor);
  services_->Post();
}

// Nothing is withheld from S2 under M0, so the instalment equals the service: 1000 gives a service
// of 1000 and one instalment of 1000.
void ContasaReceberFixture::SaveUntaxedReceivable(double Valor) {
  NewReceivable();
  AddService(Valor, u"S2", u"M0");
  AddInstalment(Valor);
  receivable_->Post();
}

void ContasaReceberFixture::AddInstalment(double Valor, TDateTime Vencimento, std::int32_t Sequencial) {
  instalments_->Append();
  instalments_->SetSequencial(Sequencial);
  instalments_->SetVencimento(Vencimento);
  instalments_->SetValor(Valor);
  instalments_->Post();
}

// Deleting before inserting leaves one row for the key, whether or not it was set before. Key and
// Value are pasted into the SQL text, so neither may contain a single quote.
void ContasaReceberFixture::Setting(const char* Key, const char* Value) {
  Script(std::string("delete from CFE where EMP_CODIGO = '01' and CODIGO = '") + Key + "';" +
         "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', '" + Key + "', '" + Value + "')");
  // Selecting the company again is what reloads the settings after this direct write.
  SelectCompany(u"01");
}

// Rows are sorted by the first column only, so that column should be unique where the order
// matters. Two services read with "Sequencial, Valor" give "1|600\n2|400"; an empty table gives
// "".
String ContasaReceberFixture::Rows(const String& Table, const String& Columns) {
  const std::unique_ptr<TNqQuery> query =
      OpenSQL(u"select " + Columns + u" from " + Table + u" order by 1");
  String rows;
  for (; !query->Eof(); query->Next()) {
    String row;
    for (int i = 0; i < query->FieldCount(); ++i)
      row += (i == 0 ? u"" : u"|") + query->Fields()->GetField(i)->AsString();
    rows += (rows.empty() ? u"" : u"\n") + row;
  }
  return rows;
}

// The cast is to a reference, so a receivable of another class raises std::bad_cast. It needs
// receivable_, which is set only between SetUp and TearDown.
TdmdVtContasaReceber& ContasaReceberFixture::Module() { return dynamic_cast<TdmdVtContasaReceber&>(*receivable_); }
