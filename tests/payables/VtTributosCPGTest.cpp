/*
 * Checks the settings and database steps behind the payables generated for withheld taxes. The
 * first tests cover the settings: which ones are required, where a tax amount is booked, whether
 * taxes are grouped and how a payable gets its code. The later ones work on rows written by script
 * and check that a tax payable is found, described and deleted without touching the others. Small
 * subclasses open the members under test, and each test changes settings or rows before the call
 * that depends on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedPresenter.h"
#include "TributosFixture.h"
#include "framework/data/NqServerConnection.h"
#include "payables/VtTributosCPG.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtBaixas.h"

namespace {

// The using declarations make these members callable from the tests; no behaviour is changed.
class Tributos : public TDataModuleTributosCPG {
 public:
  Tributos() : TDataModuleTributosCPG(*DefaultServerConnection()) {}
  using TDataModuleTributosCPG::HistoricoTributo;
  using TDataModuleTributosCPG::NaoAgrupaTributos;
  using TDataModuleTributosCPG::RateiaTributo;
  using TDataModuleTributosCPG::ResolveDestino;
};

class TaxSettings : public TributosFixture {};

TEST_F(TaxSettings, ChecksWarnWithTheLabelsOfTheEmptySettings) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> settings;
    // A pointer to member lets one loop run every check; each takes no argument and returns
    // whether the tax can be generated.
    bool (TDataModuleTributosCPG::*check)();
    const char16_t* warning;  // nullptr: no warning, the check passes
  };
  // The warning lists the labels of just the empty settings, the supplier before the document
  // type. A filled CRD_PIS does not help, because the check for PIS looks only at those two. The
  // check for the ICMS dates uses one general text, whichever of its settings is empty.
  const std::vector<Case> cases = {
      {"both IRRF keys empty", {}, &TDataModuleTributosCPG::VerificaConfiguracaoIRRF,
       u"Fornecedor do IRRF, Tipo de Documento do IRRF não foram cadastradas nas configurações.\rO tributo não "
       u"será gerado."},
      {"only TDC_ISS empty", {{"FRN_ISS", "000001"}}, &TDataModuleTributosCPG::VerificaConfiguracaoISS,
       u"Tipo de Documento do ISS não foram cadastradas nas configurações.\rO tributo não será gerado."},
      {"PIS keys in order", {{"CRD_PIS", "X"}}, &TDataModuleTributosCPG::VerificaConfiguracaoPIS,
       u"Fornecedor do PIS/COFINS/CSLL, Tipo de Documento do PIS/COFINS/CSLL não foram cadastradas nas "
       u"configurações.\rO tributo não será gerado."},
      {"only FRN_ICMS empty", {{"TDC_ICMS", "NF"}}, &TDataModuleTributosCPG::VerificaConfiguracaoICMS,
       u"Fornecedor do ICMS não foram cadastradas nas configurações.\rO tributo não será gerado."},
      {"INSS filled", {{"FRN_INSS", "000002"}, {"TDC_INSS", "GPS"}},
       &TDataModuleTributosCPG::VerificaConfiguracaoINSS, nullptr},
      {"ICMS dates: day empty", {{"PERIODICVENCIMICMS", "1"}}, &TDataModuleTributosCPG::VerificaConfiguracaoDatasICMS,
       u"As informações referentes à data de vencimento do contas a pagar de tributos não foram cadastradas nas "
       u"configurações.\rO tributo não será gerado."},
      {"ICMS dates filled", {{"PERIODICVENCIMICMS", "1"}, {"DIAVENCICMS", "20"}},
       &TDataModuleTributosCPG::VerificaConfiguracaoDatasICMS, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Settings of the previous case would otherwise remain and fill a key that this case needs
    // empty.
    Script("delete from CFE");
    for (const auto& [key, value] : c.settings) Setting(key, value);
    SelectCompany(u"01");
    ScriptedPresenter presenter;
    ScopedPresenter scope(presenter);
    // The answer is queued before the check runs, because the warning asks for it during the call.
    // Cases without a warning queue nothing.
    if (c.warning) presenter.Press(u"Ok");
    Tributos tributos;
    // The result and the warning go together: the check returns true exactly when nothing was
    // shown.
    EXPECT_EQ((tributos.*c.check)(), c.warning == nullptr);
    if (c.warning) {
      ASSERT_EQ(presenter.Shown().size(), 1u);
      EXPECT_EQ(StringToUtf8(presenter.Last().Message), StringToUtf8(c.warning));
    } else {
      EXPECT_TRUE(presenter.Shown().empty());
    }
  }
}

TEST_F(TaxSettings, ApportionmentAndDestinationOfTheSummedAmounts) {
  Setting("CRD_INSS", "D-INSS");
  Setting("EST_INSS", "09");
  Setting("CRD_ICMS", "D-ICMS");
  Setting("CRS_ICMS", "C-ICMS");
  Setting("EST_IRRF", "08");
  Setting("HISTISSCPG", "ISS de %MES%");
  Tributos tributos;
  // An amount is apportioned as long as the class or the centre is missing from the settings. INSS
  // has only the class and ISS has neither, so both are apportioned; ICMS has both and is not. The
  // letter "O" gives false although this test sets nothing for it.
  EXPECT_TRUE(tributos.RateiaTributo(u"N"));  // class filled, centre empty
  EXPECT_FALSE(tributos.RateiaTributo(u"I"));
  EXPECT_TRUE(tributos.RateiaTributo(u"S"));
  EXPECT_FALSE(tributos.RateiaTributo(u"O"));
  EXPECT_EQ(tributos.HistoricoTributo(u"S"), u"ISS de %MES%");
  EXPECT_EQ(tributos.HistoricoTributo(u"R"), u"");
  EXPECT_EQ(tributos.HistoricoTributo(u"X"), u"");

  struct Case {
    const char* what;
    const char16_t* tributo;
    bool retemEstCpg;
    const char16_t *crd, *crs, *est;
  };
  // Each call passes the line's class CRD1, centre CRS1 and establishment 02, and the origin's
  // establishment 01. A filled setting replaces the line's value and an empty one leaves it, so
  // INSS takes D-INSS and 09 but keeps CRS1. With RETEMESTCPG on, the origin's 01 is used even
  // where EST_IRRF holds 08.
  const std::vector<Case> cases = {
      {"INSS class and establishment from the settings", u"N", false, u"D-INSS", u"CRS1", u"09"},
      {"ICMS class and centre from the settings", u"I", false, u"D-ICMS", u"C-ICMS", u"02"},
      {"ISS keeps the line's establishment", u"S", false, u"CRD1", u"CRS1", u"02"},
      {"origin establishment wins over EST_IRRF", u"R", true, u"CRD1", u"CRS1", u"01"},
      {"origin establishment for ISS too", u"S", true, u"CRD1", u"CRS1", u"01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Setting("RETEMESTCPG", c.retemEstCpg ? "1" : "0");
    const TDestinoTributo destino = tributos.ResolveDestino(c.tributo, u"CRD1", u"CRS1", u"02", u"01");
    EXPECT_EQ(destino.CRD_CODIGO, c.crd);
    EXPECT_EQ(destino.CRS_CODIGO, c.crs);
    EXPECT_EQ(destino.EST_CODIGO, c.est);
  }
}

TEST_F(TaxSettings, TaxesAreGroupedUnlessBothSwitchesAreOn) {
  // The object exists before the settings are written, so each call must see the current values
  // and not those from its creation.
  Tributos tributos;
  Setting("TRIBUTOSONLINE", "0");
  Setting("NAOAGRCONTPAGTRIB", "1");
  EXPECT_FALSE(tributos.NaoAgrupaTributos());
  Setting("TRIBUTOSONLINE", "1");
  EXPECT_TRUE(tributos.NaoAgrupaTributos());
  Setting("NAOAGRCONTPAGTRIB", "0");
  EXPECT_FALSE(tributos.NaoAgrupaTributos());
}

// With the period the code is year and month followed by a five-digit number that restarts each
// month: 202403 gives 00001 and 00002, then 202404 gives 00001 again. Both forms are eleven
// characters long.
TEST_F(TaxSettings, PayableCodesWithAndWithoutThePeriod) {
  String codigo = u"antes";
  GeraCodigoContaPagar(u"01", true, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"20240300001");
  GeraCodigoContaPagar(u"01", true, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"20240300002");
  GeraCodigoContaPagar(u"01", true, codigo, EncodeDate(2024, 4, 1));
  EXPECT_EQ(codigo, u"20240400001");
  // Without the period the number goes on from the payables stored for the company, so 41 is
  // followed by 42. The codes drawn above were never stored in CPG and do not count. Company 02
  // has no payable and starts at 1.
  Script("insert into CPG (EMP_CODIGO, CODIGO, VALOR) values ('01', '00000000041', 1)");
  GeraCodigoContaPagar(u"01", false, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"00000000042");
  GeraCodigoContaPagar(u"02", false, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"00000000001");
}

}  // namespace

namespace {

TEST_F(TaxSettings, APayableTakesItsInstalmentsSettlementsLinesAndLinksAlong) {
  // The rows are inserted from the payables down to what depends on them, and the last statement
  // deletes only the tax payable. No application code takes part, so its instalment, settlement,
  // expense line and link must be removed by the database itself.
  Script(
      "insert into CPG (EMP_CODIGO, CODIGO, VALOR) values ('01', 'ORIGEM', 100);"
      "insert into CPG (EMP_CODIGO, CODIGO, VALOR) values ('01', 'IMPOSTO', 5);"
      "insert into CPG (EMP_CODIGO, CODIGO, VALOR) values ('01', 'OUTRO', 7);"
      "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'IMPOSTO', 1, '2024-04-10', 5);"
      "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'OUTRO', 1, '2024-04-10', 7);"
      "insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DTCANCEL)"
      " values ('01', 'IMPOSTO', '2024-04-10', 1, 1, '2024-04-10', 5, '2024-04-11');"
      "insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)"
      " values ('01', 'IMPOSTO', '01', 'C1', 'D1', 5);"
      "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'ORIGEM', 'IMPOSTO', 5, 'S');"
      "delete from CPG where EMP_CODIGO = '01' and CODIGO = 'IMPOSTO'");
  // The instalment left is that of OUTRO, which shows that the removal is limited to the deleted
  // payable.
  EXPECT_EQ(Committed("select count(*) from VCP"), "1");
  EXPECT_EQ(Committed("select count(*) from BVP"), "0");
  EXPECT_EQ(Committed("select count(*) from DCP"), "0");
  EXPECT_EQ(Committed("select count(*) from VIC"), "0");
  // ORIGEM and OUTRO remain: deleting the tax payable removes its link to the origin but not the
  // origin.
  EXPECT_EQ(Committed("select count(*) from CPG"), "2");
}

}  // namespace

namespace {

// Opens the members that look up, describe and delete payables, again without changing them.
class Gravacao : public TDataModuleTributosCPG {
 public:
  Gravacao() : TDataModuleTributosCPG(*DefaultServerConnection()) {}
  using TDataModuleTributosCPG::DocumentoContaPagarOrigem;
  using TDataModuleTributosCPG::ExcluiContaPagarTributo;
  using TDataModuleTributosCPG::FornecedorContaPagarOrigem;
  using TDataModuleTributosCPG::LimpaClassificacaoContaPagar;
  using TDataModuleTributosCPG::LocalizaContaPagarTributo;
  using TDataModuleTributosCPG::NomeDespesa;
  using TDataModuleTributosCPG::NomeEstabelecimento;
  using TDataModuleTributosCPG::NomeFornecedor;
  using TDataModuleTributosCPG::NomeTributo;
  using TDataModuleTributosCPG::ObsContaPagarOrigem;
};

// Company 01: origin payable O1 (supplier 000001, document "NF 10") and O2 of company 02 with the
// same code; ISS tax payables T1 (establishment 01, due 2024-04-10, linked to O1, settlement
// cancelled), T2 (establishment 02, same day, an active settlement), T3 (establishment 01, its
// only instalment cancelled) and the INSS payable T4 (establishment 01, same day).
class TaxPayables : public TributosFixture {
 protected:
  // The base SetUp runs first, since the script needs the database it prepares. In the script an
  // instalment comes before its settlement, whose row repeats the payable, date and number of that
  // instalment. The doubled quote in O''Brien is SQL's way to write a single one.
  void SetUp() override {
    TributosFixture::SetUp();
    Script(
        "insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Gráfica O''Brien');"
        "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Matriz');"
        "insert into CRD (EMP_CODIGO, CODIGO, NOME) values ('01', '4.09', 'Tributos');"
        "insert into CPG (EMP_CODIGO, CODIGO, FRN_CODIGO, DOCUMENTO, OBS, ORIGEMCPG) values ('01', 'O1', '000001', 'NF 10', 'obs', 'O');"
        "insert into CPG (EMP_CODIGO, CODIGO, DOCUMENTO) values ('02', 'O1', 'outra');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG, CRD_CODIGO, CRS_CODIGO) values ('01', 'T1', '01', 'S', 'D', 'C');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG) values ('01', 'T2', '02', 'S');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG) values ('01', 'T3', '01', 'S');"
        "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, ORIGEMCPG) values ('01', 'T4', '01', 'N');"
        "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'T1', 1, '2024-04-10', 5);"
        "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'T2', 1, '2024-04-10', 5);"
        "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR, DTCANCEL) values ('01', 'T3', 1, '2024-04-10', 5, '2024-04-01');"
        "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', 'T4', 1, '2024-04-10', 5);"
        "insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DTCANCEL)"
        " values ('01', 'T1', '2024-04-10', 1, 1, '2024-04-10', 5, '2024-04-11');"
        "insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR)"
        " values ('01', 'T2', '2024-04-10', 1, 1, '2024-04-10', 5);"
        "insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', 'T1', '01', 'C', 'D', 5);"
        "insert into VIC (EMP_CODIGO, CPG_ORIGEM, CPG_IMPOSTO, VALOR, ORIGEMCPG) values ('01', 'O1', 'T1', 5, 'S')");
  }
};

// O1 also exists in company 02 with the document "outra", so a lookup that ignored the company
// could return the wrong one. An unknown code gives an empty text and no error.
TEST_F(TaxPayables, TextsAndNamesOfTheSessionCompany) {
  Gravacao g;
  EXPECT_EQ(g.ObsContaPagarOrigem(u"O1"), u"obs");
  EXPECT_EQ(g.DocumentoContaPagarOrigem(u"O1"), u"NF 10");
  EXPECT_EQ(g.DocumentoContaPagarOrigem(u"nenhum"), u"");
  EXPECT_EQ(g.FornecedorContaPagarOrigem(u"O1"), u"Fornecedor: Gráfica O'Brien");
  // The combined text joins the document and the supplier with a CR LF between them, each with its
  // own label.
  EXPECT_EQ(g.GetDocNomeFRNCPGOrigem(u"O1"), u"Documento Origem:NF 10\r\nFornecedor: Gráfica O'Brien");
  EXPECT_EQ(g.NomeFornecedor(u"000001"), u"Gráfica O'Brien");
  EXPECT_EQ(g.NomeFornecedor(u"1"), u"");  // codes are texts, not numbers
  EXPECT_EQ(g.NomeEstabelecimento(u"01"), u"Matriz");
  EXPECT_EQ(g.NomeDespesa(u"4.09"), u"Tributos");
  // The quotes belong to the code being searched for, so no class matches. Read as part of the SQL
  // condition, they would have matched a row and returned a name.
  EXPECT_EQ(g.NomeDespesa(u"x' or '1' = '1"), u"");
  // NomeTributo writes its result only for a letter it knows. After an unknown one the variable
  // keeps its old text, so a caller has to set it beforehand.
  String nome = u"antes";
  Gravacao::NomeTributo(u"X", nome);
  EXPECT_EQ(nome, u"antes");
  Gravacao::NomeTributo(u"P", nome);
  EXPECT_EQ(nome, u"PIS");
}

TEST_F(TaxPayables, FindsTheOpenTaxPayableOfADueDate) {
  struct Case {
    const char* what;
    const char16_t *est, *origem, *tributo;
    TDateTime vencimento;
    const char16_t* codigo;
    bool baixa;
  };
  const TDateTime dia = EncodeDate(2024, 4, 10);
  // An empty origin searches by establishment, tax and due date alone; a filled one also requires
  // a link, which T1 has and T2 lacks. T3 shares establishment, tax and day with T1 but is passed
  // over because its only instalment is cancelled.
  const std::vector<Case> cases = {
      {"cancelled settlement does not count", u"01", u"", u"S", dia, u"T1", false},
      {"active settlement", u"02", u"", u"S", dia, u"T2", true},
      {"by origin", u"01", u"O1", u"S", dia, u"T1", false},
      {"origin without link", u"02", u"O1", u"S", dia, u"", false},
      {"other tax", u"01", u"", u"N", dia, u"T4", false},
      {"other day", u"01", u"", u"S", dia + 1, u"", false},
      {"unknown letter", u"", u"", u"R", dia, u"", false},
  };
  Gravacao g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both outputs start with a value the case does not expect, so the check fails if the method
    // leaves either untouched. When nothing is found it must empty the code and clear the flag.
    bool baixa = !c.baixa;
    String codigo = u"antes";
    g.LocalizaContaPagarTributo(c.est, c.origem, c.tributo, c.vencimento, baixa, codigo);
    EXPECT_EQ(codigo, c.codigo);
    EXPECT_EQ(baixa, c.baixa);
  }
}

TEST_F(TaxPayables, DeletingATaxPayableTakesOnlyItsOwnRows) {
  Gravacao g;
  // Clearing the class and centre keeps the payable itself; both columns become null, which the
  // coalesce shows as "--".
  g.LimpaClassificacaoContaPagar(u"T1");
  EXPECT_EQ(Current(u"select coalesce(CRD_Codigo, '-') || coalesce(CRS_Codigo, '-') from CPG where Codigo = 'T1'"),
            u"--");
  g.ExcluiContaPagarTributo(u"T1");
  EXPECT_EQ(Current(u"select count(*) from CPG where EMP_Codigo = '01' and Codigo = 'T1'"), u"0");
  // T1 owned the only expense line and the only link, so both tables end up empty.
  EXPECT_EQ(Current(u"select count(*) from DCP"), u"0");
  EXPECT_EQ(Current(u"select count(*) from VIC"), u"0");
  EXPECT_EQ(Current(u"select count(*) from VCP where CPG_Codigo = 'T1'"), u"0");
  // Six payables were inserted and five remain: O1 in both companies, T2, T3 and T4. The origin of
  // the deleted tax payable stays.
  EXPECT_EQ(Current(u"select count(*) from CPG"), u"5");
}

}  // namespace
