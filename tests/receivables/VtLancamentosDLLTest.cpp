/*
 * Drives the posting module obtained from the facade, together with the rows module that the
 * posting hands out, and reads the result back from the LAN, RDL and AUD tables. A test fills a
 * posting with NewPosting, adds rows with AddRow and then calls Post on the posting, which is
 * where the rows are weighed against the value and the codes and numbers are given. Rows therefore
 * have to be added between Append and Post of their posting. The last test swaps in a recording
 * export service to see which connection the module passes on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AnotherCurrentConnection.h"
#include "ContasaReceberFixture.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqServerConnection.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

class LancamentosDLL : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    posting_ = facade_->GetLancamento();
    rows_ = posting_->GetRateioLancamentos();
  }
  // The rows are released before the posting they came from, and both before the base fixture is
  // torn down.
  void TearDown() override {
    rows_ = nullptr;
    posting_ = nullptr;
    ContasaReceberFixture::TearDown();
  }

  // Appends a posting of establishment 01, account CX, on 05/03/2024 (time dropped), class 3.02,
  // centre 02.
  void NewPosting(double valor, const String& origem = u"") {
    // The posting is left unsaved, so that the caller can add rows or change values before Post.
    posting_->Append();
    posting_->SetEstabelecimento(u"01");
    posting_->SetConta(u"CX");
    posting_->SetData(EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
    posting_->SetReceitaDespesa(u"3.02");
    posting_->SetCentroResultados(u"02");
    posting_->SetNatureza(u"E");
    posting_->SetOrigem(origem);
    posting_->SetValor(valor);
  }
  // The row's Post does not compare totals; a mismatch shows up at the posting's Post. Centre 01
  // differs from the posting's own 02, which tells the two apart in the results.
  void AddRow(const char* natureza, double valor) {
    rows_->Append();
    rows_->SetEstabelecimento(u"01");
    rows_->SetCentroResultados(u"01");
    rows_->SetReceitaDespesa(u"3.02");
    rows_->SetNatureza(Utf8ToString(natureza));
    rows_->SetValor(valor);
    rows_->Post();
  }

  IPtr<ILancamentos> posting_;
  IPtr<IRateioLancamentos> rows_;
};

TEST_F(LancamentosDLL, TheRowsMustBalanceTheValueAndAPostingWithRowsTakesTheirBalance) {
  // The balance is inflow (E) less outflow (S), so 100 and 30 give a stored value of 70. A nonzero
  // balance clears the posting's own class and centre, shown as "-"; with 50 against 50 the value
  // 20 and 3.02/02 stay. A blank origin is stored as M, and 100.004 matches rows of 100 because
  // both are compared at two decimals.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, double>> rows;
    double valor;
    const char* origem;
    const char* failure;
    const char* stored;  // Valor|Origem|Natureza|CRD|CRS
  } cases[] = {
      {"rows 60 + 40 of 100", {{"E", 60}, {"E", 40}}, 100, "", "", "100|M|E|-|-"},
      {"inflow less outflow, no value", {{"E", 100}, {"S", 30}}, 0, "E", "", "70|E|E|-|-"},
      {"one outflow row", {{"S", 50}}, 50, "M", "", "50|M|E|-|-"},
      {"a balance of zero keeps the value and class", {{"E", 50}, {"S", 50}}, 20, "", "", "20|M|E|3.02|02"},
      {"equal at two decimals", {{"E", 100}}, 100.004, "", "", "100|M|E|-|-"},
      {"rows that do not match",
       {{"E", 60}, {"E", 0.5}},
       100,
       "",
       "Soma dos rateios das receitas/despesas difere do valor do lançamento.\rTotal do rateio: 60,5\r"
       "Valor do lançamento: 100",
       ""},
      {"nothing at all", {}, 0, "", "Valor do rateio das despesas/receitas está zerado.", ""},
      {"another origin", {}, 10, "K", "A origem do lançamento deve ser \"Manual (M)\" ou \"Brumel - Cargas (E)\".", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // RDL goes first because its rows refer to postings in LAN.
    Script("delete from RDL; delete from LAN");
    NewPosting(c.valor, Utf8ToString(c.origem));
    for (const auto& [natureza, valor] : c.rows) AddRow(natureza, valor);
    EXPECT_EQ(Failure([&] { posting_->Post(); }), Utf8ToString(c.failure));
    // The refused posting is still pending and has to be given up before the next case appends its
    // own.
    if (*c.failure) posting_->Cancel();
    EXPECT_EQ(Rows(u"LAN", u"Valor, Origem, Natureza, coalesce(CRD_Codigo, '-') as N_CRD, coalesce(CRS_Codigo, '-') "
                           u"as N_CRS"),
              Utf8ToString(c.stored));
    if (!*c.failure) { EXPECT_EQ(Committed("select count(*) from RDL"), std::to_string(c.rows.size())); }
  }
}

TEST_F(LancamentosDLL, CodesNumbersAndTheAuditOfASavedPosting) {
  NewPosting(100);
  AddRow("E", 60);
  AddRow("E", 40);
  posting_->Post();
  // The code is the year and month of the posting's date followed by a five-digit counter: 202403
  // and 00001. The 10:00 set by NewPosting is gone from the date.
  EXPECT_EQ(Rows(u"LAN", u"Codigo, Data, Sequencial, EST_Codigo, CON_Codigo"), u"20240300001|05/03/2024|1|01|CX");
  // Rows saved through the module are numbered from 1, whereas IncluirRDL starts at 0.
  EXPECT_EQ(Rows(u"RDL", u"LAN_Codigo || '/' || Sequencial, Valor"), u"20240300001/1|60\n20240300001/2|40");
  NewPosting(10);
  posting_->Post();
  // Same day and establishment as the first posting, hence the next number.
  EXPECT_EQ(posting_->GetSequencial(), 2);
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'LAN' and Chave = '20240300001'"),
            u"EMPRESA=01\r\nCODIGO=20240300001\r\nESTABELECIMENTO=01\r\nCONTAFINANCEIRA=CX\r\nDATA=05/03/2024\r\n"
            u"VALOR=100\r\n---\r\nInclusão/Edição de Lançamento a partir da DARuz.dll\r\n\r\nVERSÃO: 5.3.2\r\n"
            u"SISTEMA: BRUMEL QP");
  // Both RDL entries carry the posting's code as their key, without the row number, so they look
  // alike.
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"),
            u"6|LAN|I|20240300001\n6|LAN|I|20240300002\n6|RDL|I|20240300001\n6|RDL|I|20240300001");
}

TEST_F(LancamentosDLL, NewRowsOfAStoredPostingAreNumberedAfterTheStoredAndTheCachedOnes) {
  NewPosting(100);
  AddRow("E", 60);
  AddRow("E", 40);
  posting_->Post();
  ASSERT_TRUE(posting_->Find(u"20240300001"));
  posting_->Edit();
  rows_->Last();
  rows_->Delete();  // row 2, in the cache only: the stored maximum still counts it
  AddRow("E", 30);
  EXPECT_EQ(rows_->GetSequencial(), 3);
  // The row numbered 3 exists in the cache alone, so the next number has to look there as well as
  // at the stored maximum of 2. The amounts 60 + 30 + 10 keep the total at 100, which Post
  // demands.
  AddRow("E", 10);
  EXPECT_EQ(rows_->GetSequencial(), 4);
  posting_->Post();
  EXPECT_EQ(Rows(u"RDL", u"Sequencial, Valor"), u"1|60\n3|30\n4|10");
  EXPECT_TRUE(Current(u"select Dados from AUD where Modulo = 'RDL' and Operacao = 'E'")
                  .starts_with(u"[CHAVE]\r\nEMP_CODIGO=01\r\nLAN_CODIGO=20240300001\r\nSEQUENCIAL=2\r\n[DADOS]\r\n"
                               u"EST_CODIGO=01\r\nCRS_CODIGO=01\r\nCRD_CODIGO=3.02\r\n"
                               u"Exclusão de Rateio de Lançamento a partir da DARuz.dll\r\n"));
}

TEST_F(LancamentosDLL, DeletingAPostingTakesItsRowsAndADirectRowModuleHasNoPosting) {
  NewPosting(100);
  AddRow("E", 100);
  posting_->Post();
  posting_->Delete();
  EXPECT_EQ(Committed("select count(*) from LAN"), "0");
  EXPECT_EQ(Committed("select count(*) from RDL"), "0");
  // Rows that go with their posting get no deletion entry of their own. The listing is not in
  // order of time: the deletion stands before the insertion.
  EXPECT_EQ(Audit(u"Modulo,Operacao"), u"LAN|E\nLAN|I\nRDL|I");
  EXPECT_EQ(Failure([&] { posting_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");

  // This module comes from the facade and not from a posting. A lookup by key still works and
  // finds nothing, while Open and Append depend on an owning posting and raise EInvalidCast.
  const IPtr<IRateioLancamentos> direct = facade_->GetRateioLancamento();
  EXPECT_FALSE(direct->Find(u"20240300001", 1));
  EXPECT_THROW(direct->Open(), EInvalidCast);
  EXPECT_THROW(direct->Append(), EInvalidCast);
}

// A saved posting's postings are sent, and a deleted one's removed first, through the module's
// connection, whichever connection is current.
TEST_F(LancamentosDLL, TheExportIsHandedTheModulesConnection) {
  Setting("ENVIARLANWSCONTABIL", "1");
  std::vector<String> calls;
  std::vector<TNqServerConnection*> handed;
  TAccountingExport recorder;
  recorder.Send = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                      const String&, bool) {
    handed.push_back(&connection);
    calls.push_back(u"Send " + keys[1].ToString() + u" " + IntToStr(origin));
  };
  recorder.Remove = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                        const String&) {
    handed.push_back(&connection);
    calls.push_back(u"Remove " + keys[1].ToString() + u" " + IntToStr(origin));
  };
  SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  // Has to exist before the posting is saved, so that the current connection differs from the
  // module's during both Post and Delete.
  const AnotherCurrentConnection another(*Connection());

  NewPosting(100);
  AddRow("E", 100);
  posting_->Post();
  posting_->Delete();
  // The recorder holds references to this test's local vectors, so it is taken out before they go
  // out of scope.
  SetFacadeService(&TFacadeServices::AccountingExport, {});
  EXPECT_EQ(calls, (std::vector<String>{u"Send 20240300001 2", u"Remove 20240300001 2"}));
  EXPECT_EQ(handed, std::vector<TNqServerConnection*>(2, Connection()));
}

}  // namespace
