#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedPresenter.h"
#include "TributosFixture.h"
#include "payables/VtTributosCPG.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtBaixas.h"

namespace {

class Tributos : public TDataModuleTributosCPG {
 public:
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
    bool (TDataModuleTributosCPG::*check)();
    const char16_t* warning;  // nullptr: no warning, the check passes
  };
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
    Script("delete from CFE");
    for (const auto& [key, value] : c.settings) Setting(key, value);
    SelectCompany(u"01");
    ScriptedPresenter presenter;
    ScopedPresenter scope(presenter);
    if (c.warning) presenter.Press(u"Ok");
    Tributos tributos;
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
  Tributos tributos;
  Setting("TRIBUTOSONLINE", "0");
  Setting("NAOAGRCONTPAGTRIB", "1");
  EXPECT_FALSE(tributos.NaoAgrupaTributos());
  Setting("TRIBUTOSONLINE", "1");
  EXPECT_TRUE(tributos.NaoAgrupaTributos());
  Setting("NAOAGRCONTPAGTRIB", "0");
  EXPECT_FALSE(tributos.NaoAgrupaTributos());
}

TEST_F(TaxSettings, PayableCodesWithAndWithoutThePeriod) {
  String codigo = u"antes";
  GeraCodigoContaPagar(u"01", true, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"20240300001");
  GeraCodigoContaPagar(u"01", true, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"20240300002");
  GeraCodigoContaPagar(u"01", true, codigo, EncodeDate(2024, 4, 1));
  EXPECT_EQ(codigo, u"20240400001");
  Script("insert into CPG (EMP_CODIGO, CODIGO, VALOR) values ('01', '00000000041', 1)");
  GeraCodigoContaPagar(u"01", false, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"00000000042");
  GeraCodigoContaPagar(u"02", false, codigo, EncodeDate(2024, 3, 5));
  EXPECT_EQ(codigo, u"00000000001");
}

}  // namespace

namespace {

TEST_F(TaxSettings, APayableTakesItsInstalmentsSettlementsLinesAndLinksAlong) {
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
  EXPECT_EQ(Committed("select count(*) from VCP"), "1");
  EXPECT_EQ(Committed("select count(*) from BVP"), "0");
  EXPECT_EQ(Committed("select count(*) from DCP"), "0");
  EXPECT_EQ(Committed("select count(*) from VIC"), "0");
  EXPECT_EQ(Committed("select count(*) from CPG"), "2");
}

}  // namespace
