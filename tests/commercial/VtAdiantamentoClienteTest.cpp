/*
 * Checks how a customer advance and its financial posting in LAN are kept in step. The tests save
 * an advance through the facade's interface and then read the posting, the advance's link to it
 * and the audit rows directly with SQL. They cover replacement of the posting on every save, the
 * return to the old state after a refused write or a host rollback, the checks in the setters, and
 * both ways of numbering. Uncommitted and committed views are compared where the moment of the
 * commit matters.
 */
#include "commercial/VtAdiantamentoCliente.h"

#include <gtest/gtest.h>

#include "AuditRefusal.h"
#include "RegistriesFixture.h"
#include "framework/data/NqQuery.h"
#include "platform/Strings.h"

namespace {

// TDateTime counts days from 30/12/1899; 45292 is 01/01/2024, and 64 days later is 5 March.
constexpr TDateTime kMarch5 = 45356;  // 05/03/2024

class Adiantamento : public RegistriesFixture {
 protected:
  void SetUp() override {
    RegistriesFixture::SetUp();
    // Every centre and class here serves a case: 001 and 00201 can take an advance, 002 has a
    // child and 003 is inactive; class 3.01 is accepted, while 3 has the wrong type, 4.01 the
    // wrong nature and 3.09 is inactive. Changing one of them changes what the setter tests prove.
    Script("insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Cliente');"
           "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Matriz');"
           "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
           "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '001', 'Livre');"
           "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '002', 'Mae');"
           "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CODIGO_MAE) values ('01', '00201', 'Filho', '002');"
           "insert into CRS (EMP_CODIGO, CODIGO, NOME, INATIVO) values ('01', '003', 'Inativo', 1);"
           "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3.01', 'Adiantamento', 'A', 'E');"
           "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3', 'Receitas', 'S', 'E');"
           "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '4.01', 'Despesa', 'A', 'S');"
           "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA, INATIVO) values ('01', '3.09', 'Velha', 'A', 'E', 1)");
    advance_ = facade_->GetAdiantamentoCliente();
  }
  void TearDown() override {
    // The advance is released first, so that it does not outlive what the base fixture takes down.
    advance_ = nullptr;
    RegistriesFixture::TearDown();
  }
  TdmdVtAdiantamentoCliente& Module() { return dynamic_cast<TdmdVtAdiantamentoCliente&>(*advance_); }

  // Saves a new advance with valid values and returns the code it holds after Post. No code is set
  // here, so the module has to draw one.
  String Save(double valor) {
    advance_->Append();
    advance_->SetEstabelecimento(u"01");
    advance_->SetContaFinanceira(u"CX");
    advance_->SetData(kMarch5);
    advance_->SetCentroResultados(u"001");
    advance_->SetReceitaAdiantamento(u"3.01");
    advance_->SetCliente(u"000001");
    advance_->SetValor(valor);
    advance_->SetObservacao(u"Sinal do pedido 12");
    advance_->SetExportaXW(1);
    advance_->Post();
    return advance_->GetCodigo();
  }
  static String Postings() {
    // A null in any of these columns makes the whole line null, and list() leaves nulls out. An
    // expected line therefore also shows that every column is filled.
    return Current(u"select list(c, ascii_char(10)) from (select Codigo || '|' || Origem || '|' || Natureza || '|' || "
                   u"Valor || '|' || EST_Codigo || '|' || CON_Codigo || '|' || CRS_Codigo || '|' || CRD_Codigo || '|' "
                   u"|| Sequencial || '|' || ExportaXW || '|' || Historico as c from LAN order by Codigo)");
  }

  IPtr<IAdiantamentoCliente> advance_;
};

// The company setting "UTILIZARMESANO" is on by default: codes begin with the advance's
// year-month.
TEST_F(Adiantamento, EachSaveReplacesTheAdvancesPosting) {
  const String code = Save(150);
  // The code is the year 2024, the month 03 and the number 00001 within that month.
  EXPECT_EQ(code, u"20240300001");
  EXPECT_EQ(Postings(), u"20240300001|K|E|150.00|01|CX|001|3.01|1|1|Sinal do pedido 12");
  EXPECT_EQ(Current(u"select LAN_Codigo from ACL"), u"20240300001");

  advance_->Edit();
  advance_->SetValor(175.5);
  advance_->Post();
  // The first posting went; the advance names the second.
  EXPECT_EQ(Postings(), u"20240300002|K|E|175.50|01|CX|001|3.01|1|1|Sinal do pedido 12");
  // The link has to follow the new posting: had it stayed at 20240300001, the advance would name a
  // row that is gone.
  EXPECT_EQ(Current(u"select LAN_Codigo || '|' || Valor from ACL"), u"20240300002|175.50");
  EXPECT_EQ(advance_->GetCodigo(), code);
  // Every save is audited as an insertion with the same remark.
  EXPECT_EQ(Audit(u"SIS_Codigo || '|' || Modulo || '|' || Operacao || '|' || Chave"),
            u"1|ACL|I|20240300001\n1|ACL|I|20240300001");
  // The first 71 characters are the whole text of the first audit row: 9 + 12 + 20 + 30, line ends
  // included. The second row's text comes after them.
  EXPECT_EQ(Copy(AuditText(), 1, 71), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=20240300001\r\nEditado através da DARuz.dll\r\n");
  // Without a host transaction, Post commits by itself, so the committed view already holds the
  // posting.
  EXPECT_EQ(Committed("select count(*) from LAN"), "1");

  Script("delete from AUD");
  ASSERT_TRUE(advance_->Find(code));
  advance_->Delete();
  // The two counts are joined as text, so "00" means that both tables are empty.
  EXPECT_EQ(Current(u"select count(*) from ACL") + Current(u"select count(*) from LAN"), u"00");
  EXPECT_EQ(Audit(u"Operacao || '|' || Chave"), u"E|20240300001");
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=20240300001\r\nExcluído através da DARuz.dll\r\n");
}

TEST_F(Adiantamento, AFailedSaveKeepsTheOldPostingWithItsAdvance) {
  const String code = Save(150);
  advance_->Edit();
  advance_->SetValor(99);
  String failure;
  {
    // The database refuses the advance of 99: the row's write fails after the old posting went.
    const RowRefusal recusa(*Connection(), u"ACL before update", u"new.VALOR = 99");
    failure = Failure([&] { advance_->Post(); });
  }
  EXPECT_TRUE(RowRefusal::Refused(failure)) << StringToUtf8(failure);
  EXPECT_EQ(Postings(), u"20240300001|K|E|150.00|01|CX|001|3.01|1|1|Sinal do pedido 12");
  EXPECT_EQ(Current(u"select LAN_Codigo || '|' || Valor || '|' || CLI_Codigo from ACL"), u"20240300001|150.00|000001");
  // The one audit row is that of the first save; the refused save left none behind.
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"1");
  EXPECT_EQ(advance_->GetCodigo(), code);

  // Inside the host's transaction the unit joins it: its rollback takes the save back.
  ASSERT_TRUE(advance_->Find(code));
  facade_->StartTransaction();
  advance_->Edit();
  advance_->SetValor(200);
  advance_->Post();
  // The committed view still names the old posting although Post has returned, which shows that
  // the save is waiting for the host's transaction to end.
  EXPECT_EQ(Committed("select LAN_Codigo from ACL"), "20240300001");
  facade_->Rollback();
  EXPECT_EQ(Postings(), u"20240300001|K|E|150.00|01|CX|001|3.01|1|1|Sinal do pedido 12");
}

TEST_F(Adiantamento, NothingSelectedRefusesEditAndDelete) {
  // Both methods are tried before any Find and again after a Find that fails, since a failed
  // search must not leave something selected.
  for (auto action : {&IAdiantamentoCliente::Edit, &IAdiantamentoCliente::Delete}) {
    EXPECT_EQ(Failure([&] { ((*advance_).*action)(); }), u"Nenhum registro selecionado para alteração/exclusão.");
    EXPECT_FALSE(advance_->Find(u"20240300001"));
    EXPECT_EQ(Failure([&] { ((*advance_).*action)(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  }
}

TEST_F(Adiantamento, TheSettersRefuseCentresAndClassesThatCannotTakeAnAdvance) {
  advance_->Append();
  // A centre with children: a silent abort, nothing stored.
  try {
    // The exception is caught by its type here because the kind matters: this refusal is an
    // EAbort, not just an error with this message.
    advance_->SetCentroResultados(u"002");
    ADD_FAILURE() << "no abort";
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), u"Centro de Resultados possui filhos. Não pode ser utilizado para o adiantamento de cliente!");
  }
  EXPECT_EQ(advance_->GetCentroResultados(), u"");
  EXPECT_EQ(Failure([&] { advance_->SetCentroResultados(u"003"); }),
            u"É necessário atribuir um centro de resultados que não esteja \"Inativo\".");
  advance_->SetCentroResultados(u"00201");
  EXPECT_EQ(advance_->GetCentroResultados(), u"00201");

  const String refused = u"É necessário atribuir uma receita \"Analitica\", de \"Entrada\" e que não esteja \"Inativa\".";
  // One class for each reason to refuse: 3 is not of type A, 4.01 is not of nature E, 3.09 is
  // inactive, and 9.99 is not stored at all.
  for (const String classe : {u"3", u"4.01", u"3.09", u"9.99"}) {
    SCOPED_TRACE(StringToUtf8(classe));
    EXPECT_EQ(Failure([&] { advance_->SetReceitaAdiantamento(classe); }), refused);
    EXPECT_EQ(advance_->GetReceitaAdiantamento(), u"");
  }
  advance_->SetReceitaAdiantamento(u"3.01");
  EXPECT_EQ(advance_->GetReceitaAdiantamento(), u"3.01");
  advance_->Cancel();
}

TEST_F(Adiantamento, WithoutTheYearMonthSettingCodesAreTheGreatestPlusOne) {
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');"
         "insert into ACL (EMP_CODIGO, CODIGO) values ('01', '00000000041')");
  // The company is selected again once its setting is stored, so that the save below works with
  // the setting.
  SelectCompany(u"01");
  EXPECT_EQ(Save(10), u"00000000042");
  // The advance goes on from 41 to 42, while its posting starts at 1: the two tables are numbered
  // apart.
  EXPECT_EQ(Current(u"select LAN_Codigo from ACL where Codigo = '00000000042'"), u"00000000001");
}

// Numbered plainly, the posting a save removes leaves its code to the one drawn next: the advance
// names its one posting after every save all the same, and takes it with it when deleted.
TEST_F(Adiantamento, WithoutTheYearMonthSettingTheAdvanceKeepsItsOnePostingThroughEverySave) {
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0')");
  SelectCompany(u"01");
  // Gives the linked code, the number of postings and the value of the linked posting. The code is
  // the same after every save, so the value is what tells the new posting from the old one; a
  // missing link would show as "null" and a dangling one as value 0.
  const String linked = u"select coalesce(a.LAN_Codigo, 'null') || '|' || (select count(*) from LAN) || '|' || "
                        u"coalesce((select Valor from LAN l where l.Codigo = a.LAN_Codigo), 0) from ACL a";
  const String code = Save(10);
  EXPECT_EQ(Current(linked), u"00000000001|1|10.00");
  advance_->Edit();
  advance_->SetValor(20);
  advance_->Post();
  EXPECT_EQ(Current(linked), u"00000000001|1|20.00");
  // The second save followed the first directly; the third comes after a fresh search, so both
  // ways into Edit are covered.
  ASSERT_TRUE(advance_->Find(code));
  advance_->Edit();
  advance_->SetValor(30);
  advance_->Post();
  EXPECT_EQ(Current(linked), u"00000000001|1|30.00");
  advance_->Delete();
  EXPECT_EQ(Current(u"select count(*) from ACL") + Current(u"select count(*) from LAN"), u"00");
}

}  // namespace
