/*
 * Checks which tax payables ExcluiImpostosVinculados and DeletaCPGsImpostosEmAberto delete, which
 * they keep, and what they ask the accounting export to remove. SetUp loads a fixed set of rows
 * and installs a recorder as the export's Remove, which notes each call in removed_ and then
 * throws for the codes in refused_. The tests compare the payables left, the removals noted and
 * the warnings the scripted presenter has shown. Dados restores the rows and empties the record,
 * so a test can run several deletions from the same start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ScriptedPresenter.h"
#include "TributosFixture.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtConversoes.h"
#include "facade/VtFactories.h"
#include "framework/data/NqServerConnection.h"
#include "payables/VtTributosCPG.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Company 01: ISS tax payables S1 (issued 2024-03-10, establishment 01), S2 (2024-04-10, 02),
// S3 (2024-03-15, an active settlement), S4 (2024-03-20, its settlement cancelled), the INSS
// payable N1 (2024-03-10); origin payables O1 linked to S1, S3 and S4 (twice to S1: links per
// instalment), O2 linked to S2; company 02 has its own S1. The accounting export is on and
// recorded; refused codes make its removal fail.
class ExclusaoTributos : public TributosFixture {
 protected:
  void SetUp() override {
    TributosFixture::SetUp();
    Dados();
    Setting("ENVIARLANWSCONTABIL", "1");
    TAccountingExport recorder;
    recorder.Remove = [this](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                             const String& establishment) {
      // An entry reads company/code, establishment, origin number: "01/S2 02 1" is payable S2 of
      // company 01, establishment 02. It is noted before the refusal below, so a refused removal
      // is recorded too.
      removed_.push_back(keys[0].ToString() + u"/" + keys[1].ToString() + u" " + establishment + u" " +
                         IntToStr(origin));
      // The exception text starts with a space because it lands right after "WebService." in the
      // warning that Falha spells out.
      for (const String& code : refused_)
        if (keys[1].ToString() == code) throw EExpected(u" recusado " + code);
    };
    SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  }
  void TearDown() override {
    // The recorder holds this fixture's pointer, so it must not stay installed once the fixture is
    // gone.
    SetFacadeService(&TFacadeServices::AccountingExport, {});
    TributosFixture::TearDown();
  }

  // Deletes links and settlements before instalments and payables, and inserts in the opposite
  // direction, so no row refers to one that is absent. S1, S2 and N1 get no instalment at all, and
  // the tests expect them to count as open. refused_ is left as it is.
  void Dados() {
    removed_.clear();
    Script(
        "delete from VIC; delete from BVP; delete from VCP; delete from CPG;"
        "insert into CPG (EMP_CODIGO, CODIGO, ORIGEMCPG) values ('01', 'O1', 'O');"
        "insert into CPG (EMP_CODIGO, CODIGO, ORIGEMCPG) values ('01', 'O2', 'O');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, DTEMISSAO) values ('01', 'S1', '01', 'S', '2024-03-10');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, DTEMISSAO) values ('01', 'S2', '02', 'S', '2024-04-10');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, DTEMISSAO) values ('01', 'S3', '01', 'S', '2024-03-15');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, DTEMISSAO) values ('01', 'S4', '01', 'S', '2024-03-20');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, DTEMISSAO) values ('01', 'N1', '01', 'N', '2024-03-10');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, DTEMISSAO) values ('02', 'S1', '01', 'S', '2024-03-10');"
        "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'S3', 1, '2024-04-10', 5);"
        "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'S4', 1, '2024-04-10', 5);"
        "insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR)"
        " values ('01', 'S3', '2024-04-10', 1, 1, '2024-04-10', 5);"
        "insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DTCANCEL)"
        " values ('01', 'S4', '2024-04-10', 1, 1, '2024-04-10', 5, '2024-04-11');"
        "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'O1', 'S1', 5, 'S');"
        "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'O1', 'S1', 5, 'S');"
        "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'O1', 'S3', 5, 'S');"
        "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'O1', 'S4', 5, 'S');"
        "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'O2', 'S2', 5, 'S')");
  }

  // The company's payables, in code order, "|" between them.
  static String Payables(const char* company = "01") {
    // list() does not order its values itself, so the rows are ordered in the inner select.
    return Current(u"select list(Codigo, '|') from (select Codigo from CPG where EMP_Codigo = '" +
                   Utf8ToString(company) + u"' order by Codigo)");
  }

  // The removals in code order (the deletions read their payables in no particular order).
  std::vector<String> Removed() const {
    // Each entry starts with company and code, so a plain string sort gives code order. Sorting a
    // copy keeps removed_ in the order of the calls.
    std::vector<String> sorted = removed_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  std::vector<String> removed_;
  std::vector<String> refused_;
};

// The warning text expected for one refused removal, with the recorder's exception text inside it.
String Falha(const String& code) {
  return u"Não foi possível excluir o Contas a Pagar \"" + code + u"\" da contabilidade através do WebService. recusado " +
         code + LinhaSeparadora();
}

TEST_F(ExclusaoTributos, LinkedOpenTaxPayablesGoWithEveryLinkOfTheOrigin) {
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  ExcluiImpostosVinculados(*DefaultServerConnection(), u"O1");
  // S3 has an active settlement and stays; S4's settlement was cancelled.
  EXPECT_EQ(Payables(), u"N1|O1|O2|S2|S3");
  // Company 02 has a payable with the same code S1; it stays because the deletion is bound to the
  // company as well as the code.
  EXPECT_EQ(Payables("02"), u"S1");
  // All four links of O1 are gone, including the one to S3, although S3 itself stays.
  EXPECT_EQ(Current(u"select list(CPG_Origem || '>' || CPG_Imposto) from VIC"), u"O2>S2");
  // S1 is linked to O1 twice but its removal is asked for once.
  const std::vector<String> expected = {u"01/S1 01 1", u"01/S4 01 1"};
  EXPECT_EQ(Removed(), expected);
  EXPECT_TRUE(presenter.Shown().empty());

  removed_.clear();
  // Neither code is the origin of a link. The second has a quote and a condition in it and must be
  // compared as a plain value: S2, still open and linked, would show if it matched more.
  ExcluiImpostosVinculados(*DefaultServerConnection(), u"O9");
  ExcluiImpostosVinculados(*DefaultServerConnection(), u"' or 1=1 --");
  EXPECT_EQ(Payables(), u"N1|O1|O2|S2|S3");
  EXPECT_TRUE(removed_.empty());
  EXPECT_TRUE(presenter.Shown().empty());
}

TEST_F(ExclusaoTributos, AccountingFailuresAreCollectedAndTheDeletionGoesOn) {
  refused_ = {u"S1", u"S4"};
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"Ok");
  ExcluiImpostosVinculados(*DefaultServerConnection(), u"O1");
  // S1 and S4 are deleted even though the export refused both removals.
  EXPECT_EQ(Payables(), u"N1|O1|O2|S2|S3");
  ASSERT_EQ(presenter.Shown().size(), 1u);
  // One warning with both failures, each ending with its separator line, in the order read.
  const String aviso = presenter.Last().Message + presenter.Last().Details;
  EXPECT_TRUE(aviso == Falha(u"S1") + Falha(u"S4") || aviso == Falha(u"S4") + Falha(u"S1")) << StringToUtf8(aviso);

  // The export switched off: nothing reaches the service, the deletion still happens.
  Setting("ENVIARLANWSCONTABIL", "0");
  removed_.clear();
  TDataModuleTributosCPG tributos(*DefaultServerConnection());
  // Zero dates and an empty origin set no limit, so only the tax letter chooses: N1 goes, while
  // S2, open but of tax "S", stays.
  tributos.DeletaCPGsImpostosEmAberto(0, 0, u'N', String());
  EXPECT_EQ(Payables(), u"O1|O2|S2|S3");
  EXPECT_TRUE(removed_.empty());
  // The presenter's list still holds the warning from the first deletion, so a count of 1 means
  // this one showed nothing.
  EXPECT_EQ(presenter.Shown().size(), 1u);
}

TEST_F(ExclusaoTributos, OpenTaxPayablesOfOneTaxByWindowAndOrigin) {
  struct Case {
    const char* what;
    bool naoAgrupa;
    TDateTime inicio, fim;
    const char16_t* origem;
    const char16_t* restam;
    std::vector<String> removidos;
  };
  // The window follows the issue date. S4, issued 20/03 with its instalment due 10/04, falls
  // inside March; S2, issued 10/04, falls outside; S3, issued 15/03, is inside but kept by its
  // active settlement.
  const TDateTime marco = EncodeDate(2024, 3, 1), fimMarco = EncodeDate(2024, 3, 31);
  // N1 and S3 remain in every case: N1 is of another tax and S3 is settled. The expected removals
  // are listed in code order because they are compared with Removed().
  const std::vector<Case> cases = {
      {"no window", false, 0, 0, u"", u"N1|O1|O2|S3", {u"01/S1 01 1", u"01/S2 02 1", u"01/S4 01 1"}},
      {"a zero end means no window", false, marco, 0, u"", u"N1|O1|O2|S3",
       {u"01/S1 01 1", u"01/S2 02 1", u"01/S4 01 1"}},
      {"March only", false, marco, fimMarco, u"", u"N1|O1|O2|S2|S3", {u"01/S1 01 1", u"01/S4 01 1"}},
      {"origin ignored while grouped", false, 0, 0, u"O2", u"N1|O1|O2|S3",
       {u"01/S1 01 1", u"01/S2 02 1", u"01/S4 01 1"}},
      {"only the origin's when not grouped", true, 0, 0, u"O2", u"N1|O1|O2|S1|S3|S4", {u"01/S2 02 1"}},
      {"an origin that is no code matches nothing", true, 0, 0, u"')or 1=1 --", u"N1|O1|O2|S1|S2|S3|S4", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case deleted rows and noted removals, so both are reset before the next one.
    Dados();
    // The two settings change together: the cases cover both off and both on, not one without the
    // other.
    Setting("TRIBUTOSONLINE", c.naoAgrupa ? "1" : "0");
    Setting("NAOAGRCONTPAGTRIB", c.naoAgrupa ? "1" : "0");
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.DeletaCPGsImpostosEmAberto(c.inicio, c.fim, u'S', c.origem);
    EXPECT_EQ(Payables(), c.restam);
    EXPECT_EQ(Payables("02"), u"S1");
    EXPECT_EQ(Removed(), c.removidos);
  }
}

}  // namespace
