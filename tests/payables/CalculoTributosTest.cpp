#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeClock.h"
#include "ScriptedPresenter.h"
#include "TributosFixture.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "framework/data/NqServerConnection.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqFeed.h"
#include "framework/system/NqStrUtils.h"
#include "payables/VtTributosCPG.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Timers.h"

namespace {

const TDateTime kMarco = EncodeDate(2024, 3, 1);
const TDateTime kFimMarco = EncodeDate(2024, 3, 31);

// Company 01 withholding ISS and INSS (tax collectors 000901 and 000903, SLE of 2024: ISS due on
// day 10, INSS on day 20 of the following month), the export of postings on and recorded.
class CalculoTributos : public TributosFixture {
 protected:
  void SetUp() override {
    TributosFixture::SetUp();
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"RETEMIMPOSTOS", "1"}, {"FRN_ISS", "000901"}, {"TDC_ISS", "GUI"}, {"FRN_INSS", "000903"},
             {"TDC_INSS", "GPS"}, {"ENVIARLANWSCONTABIL", "1"}})
      Setting(key, value);
    TAccountingExport recorder;
    recorder.Send = [this](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                           const String& establishment, bool raise) {
      exported_.push_back(u"Send " + keys[1].ToString() + u" " + establishment + (raise ? u" raise " : u" warn ") +
                          IntToStr(origin));
    };
    recorder.Remove = [this](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                             const String& establishment) {
      exported_.push_back(u"Remove " + keys[1].ToString() + u" " + establishment + u" " + IntToStr(origin));
    };
    SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  }
  void TearDown() override {
    SetFacadeService(&TFacadeServices::AccountingExport, {});
    TributosFixture::TearDown();
  }

  // An origin payable of company 01 (OrigemCPG "O", classified unless crd is empty).
  static void Origem(const std::string& codigo, const std::string& emissao, double valor, const std::string& coluna,
                     double imposto, const std::string& est = "01", const std::string& crd = "4.01",
                     const std::string& crs = "01") {
    const auto texto = [](const std::string& s) { return s.empty() ? std::string("null") : "'" + s + "'"; };
    Script("insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, DTEMISSAO, ORIGEMCPG, " +
           coluna + ") values ('01', '" + codigo + "', '" + est + "', " + texto(crd) + ", " + texto(crs) + ", " +
           std::to_string(valor) + ", '" + emissao + "', 'O', " + std::to_string(imposto) + ")");
  }
  static void Linha(const std::string& codigo, const std::string& est, const std::string& crd, double valor) {
    Script("insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', '" +
           codigo + "', '" + est + "', '01', '" + crd + "', " + std::to_string(valor) + ")");
  }

  // The tax payables of a letter, one line each: code, establishment, value, issue and due date,
  // class/centre, instalments, links and lines.
  static String TaxPayables(const char* letra) {
    return Current(
        u"select list(t, '#') from (select CPG.Codigo || ' ' || CPG.EST_Codigo || ' ' || cast(CPG.Valor as numeric(15,3)) || ' ' ||"
        u" cast(CPG.DtEmissao as date) || ' ' || coalesce(CPG.CRD_Codigo, '-') || '/' || coalesce(CPG.CRS_Codigo, '-')"
        u" || ' VCP:' || coalesce((select list(cast(Data as date) || '=' || Valor) from VCP"
        u"   where VCP.EMP_Codigo = CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo), '')"
        u" || ' VIC:' || coalesce((select list(CPG_Origem || '=' || Valor) from (select CPG_Origem, Valor from VIC"
        u"   where VIC.EMP_Codigo = CPG.EMP_Codigo and VIC.CPG_Imposto = CPG.Codigo order by CPG_Origem)), '')"
        u" || ' DCP:' || coalesce((select list(EST_Codigo || '/' || CRD_Codigo || '=' || Valor) from (select"
        u"   EST_Codigo, CRD_Codigo, Valor from DCP where DCP.EMP_Codigo = CPG.EMP_Codigo and DCP.CPG_Codigo = CPG.Codigo"
        u"   order by CRD_Codigo)), '') as t"
        u" from CPG where CPG.EMP_Codigo = '01' and CPG.OrigemCPG = '" + Utf8ToString(letra) +
        u"' order by CPG.EST_Codigo, CPG.Codigo)");
  }
  static String Codes(const char* letra) {
    return Current(u"select list(Codigo) from CPG where EMP_Codigo = '01' and OrigemCPG = '" + Utf8ToString(letra) +
                   u"'");
  }

  std::vector<String> exported_;
};

TEST_F(CalculoTributos, GroupedIssOfOneMonthIsOneTaxPayableAndASecondRunReplacesIt) {
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 30);
  Origem("00000000002", "2024-03-20", 500, "ISSVALOR", 20);
  Origem("00000000003", "2024-04-02", 500, "ISSVALOR", 7);  // another month
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, EncodeDate(2024, 3, 12), {}, true);
    EXPECT_TRUE(exported_.empty());  // sent only when the instance is freed
  }
  const String primeiro = Codes("S");
  ASSERT_EQ(primeiro.size(), 11u);
  // Apportioned (no CRD_ISS): one line per class and centre, the payable itself unclassified.
  EXPECT_EQ(TaxPayables("S"), primeiro + u" 01 50.000 2024-03-20 -/- VCP:2024-04-10=50.00 VIC:00000000001=50.00,00000000002=50.00"
                                  u" DCP:01/4.01=50.00");
  EXPECT_EQ(Current(u"select FRN_Codigo || TDC_Codigo || ExportaXW || coalesce(CON_Codigo, '<null>') || OBS from CPG"
                    u" where Codigo = '" + primeiro + u"'"),
            u"000901GUI1<null>Documento de \"ISS\" gerado pelo sistema.");
  EXPECT_EQ(exported_, std::vector<String>{u"Send " + primeiro + u" 01 raise 1"});

  exported_.clear();
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, EncodeDate(2024, 3, 31), {}, true);
  }
  const String segundo = Codes("S");
  EXPECT_NE(segundo, primeiro);
  EXPECT_EQ(TaxPayables("S"), segundo + u" 01 50.000 2024-03-20 -/- VCP:2024-04-10=50.00 VIC:00000000001=50.00,00000000002=50.00"
                                  u" DCP:01/4.01=50.00");
  for (const char16_t* tabela : {u"VCP where CPG_Codigo", u"DCP where CPG_Codigo", u"VIC where CPG_Imposto"}) {
    SCOPED_TRACE(StringToUtf8(tabela));
    EXPECT_EQ(Current(u"select count(*) from " + String(tabela) + u" = '" + primeiro + u"'"), u"0");
  }
  const std::vector<String> expected = {u"Remove " + primeiro + u" 01 1", u"Send " + segundo + u" 01 raise 1"};
  EXPECT_EQ(exported_, expected);
}

TEST_F(CalculoTributos, LinesInTwoEstablishmentsGiveTwoTaxPayablesAndTinyTaxesNoInstalment) {
  // Apportioned origins: ISS 100 over lines of 600 (establishment 01) and 400 (02); ISS 100 over
  // three classes of 03 whose shares (33.333...) round to 33.33.
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 100, "01", "", "");
  Linha("00000000001", "01", "4.01", 600);
  Linha("00000000001", "02", "4.01", 400);
  Origem("00000000002", "2024-03-06", 300, "ISSVALOR", 100, "01", "", "");
  Linha("00000000002", "03", "4.02", 100);
  Linha("00000000002", "03", "4.03", 100);
  Linha("00000000002", "03", "4.04", 100);
  Origem("00000000003", "2024-04-05", 100, "ISSVALOR", 0.004);
  {
    ScriptedPresenter presenter;
    ScopedPresenter scope(presenter);
    presenter.Press(u"Ok");
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.CalculaISS(kMarco, kFimMarco);  // a direct call ends with its information box
    ASSERT_EQ(presenter.Shown().size(), 1u);
    EXPECT_EQ(StringToUtf8(presenter.Last().Message), "Processamento (ISS) concluído!");
  }
  const String texto = TaxPayables("S");
  const auto partes = SplitByChar(texto, u'#');
  ASSERT_EQ(partes.size(), 3u) << StringToUtf8(texto);
  const std::vector<const char16_t*> esperado = {
      u" 01 60.000 2024-03-05 -/- VCP:2024-04-10=60.00 ", u" DCP:01/4.01=60.00",
      u" 02 40.000 2024-03-05 -/- VCP:2024-04-10=40.00 ", u" DCP:02/4.01=40.00",
      u" 03 100.000 2024-03-06 -/- VCP:2024-04-10=100.00 ", u" DCP:03/4.02=33.33,03/4.03=33.33,03/4.04=33.34"};
  for (std::size_t i = 0; i < esperado.size(); ++i)
    EXPECT_NE(partes[i / 2].find(esperado[i]), String::npos) << StringToUtf8(partes[i / 2]);
  // Each origin's single link points at the tax payable of its first row.
  EXPECT_EQ(Current(u"select count(*) from VIC"), u"2");

  Script("delete from VIC; delete from VCP; delete from DCP; delete from CPG where OrigemCPG = 'S'");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.CalculaISS(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  }
  const String minimo = TaxPayables("S");
  EXPECT_NE(minimo.find(u" 01 0.004 2024-04-05 -/- VCP: VIC: DCP:01/4.01=0.00"), String::npos)
      << StringToUtf8(minimo);
}

TEST_F(CalculoTributos, ApportionmentLinesAddUpPerClassWhateverItsCase) {
  // One due date and establishment: the lines of class "4.0a" add up, "4.0A" among them (the
  // first line's spelling stays); "4.0B" is another class.
  Origem("00000000001", "2024-03-05", 100, "ISSVALOR", 10, "01", "", "");
  Linha("00000000001", "01", "4.0a", 100);
  Origem("00000000002", "2024-03-07", 100, "ISSVALOR", 20, "01", "", "");
  Linha("00000000002", "01", "4.0A", 50);
  Linha("00000000002", "01", "4.0a", 30);
  Linha("00000000002", "01", "4.0B", 20);
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.CalculaISS(kMarco, kFimMarco);
  }
  const String texto = TaxPayables("S");
  EXPECT_NE(texto.find(u" 01 30.000 2024-03-07 -/- VCP:2024-04-10=30.00 VIC:00000000001=30.00,00000000002=30.00"
                       u" DCP:01/4.0B=4.00,01/4.0a=26.00"),
            String::npos)
      << StringToUtf8(texto);
}

TEST_F(CalculoTributos, EachOriginOfARunTakesTheLegislationRowInForceOnItsDate) {
  // ISS falls due on day 5 from 2024-06-01 and on day 12 from 2024-06-15.
  Script("insert into SLE (DATA, DIAVENCINSS, DIAPGTOISS) values ('2024-06-15', 0, 12)");
  Origem("00000000001", "2024-06-14", 1000, "ISSVALOR", 30);
  Origem("00000000002", "2024-06-15", 500, "ISSVALOR", 20);
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, EncodeDate(2024, 6, 1), {}, true);
  }
  const String texto = TaxPayables("S");
  for (const char16_t* parte : {u" 01 30.000 2024-06-14 -/- VCP:2024-07-05=30.00 VIC:00000000001=30.00 ",
                                u" 01 20.000 2024-06-15 -/- VCP:2024-07-12=20.00 VIC:00000000002=20.00 "})
    EXPECT_NE(texto.find(parte), String::npos) << StringToUtf8(texto);
}

TEST_F(CalculoTributos, AnInssDueDayTheMonthLacksEndsTheRunWithItsWarning) {
  // From 2025-03-01 INSS falls due on day 31: April has none.
  Origem("00000000001", "2025-03-05", 1000, "INSSCPF", 110);
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"Ok");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(false, true, false, false, EncodeDate(2025, 3, 5), {});
  }
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(StringToUtf8(presenter.Last().Message), "INSS - Erro ao reprocessar tributos.");
  EXPECT_FALSE(presenter.Last().Details.empty());
  EXPECT_EQ(Current(u"select count(*) from CPG"), u"1");
  EXPECT_EQ(Committed("select count(*) from KCPG_CODIGO"), "0");
  EXPECT_TRUE(exported_.empty());
}

// Clicks the progress window's cancel button when the message posted before the run arrives,
// that is at the run's first step.
class CancelaNoPrimeiroPasso {
 public:
  CancelaNoPrimeiroPasso() {
    hook_ = SetGetMessageHook([this](TMsg& message) {
      if (message.Message != kMensagem) return true;
      for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* feed = dynamic_cast<TfrmFeed*>(Screen()->Forms(i))) {
          feed->bbtCancel->Click();
          ++cliques;
        }
      return false;
    });
    PostMessage(nullptr, kMensagem);
  }
  ~CancelaNoPrimeiroPasso() { UnhookGetMessageHook(hook_); }
  int cliques = 0;

 private:
  static constexpr unsigned kMensagem = WM_USER + 31;
  THookHandle hook_ = 0;
};

TEST_F(CalculoTributos, CancellingAfterTheFirstStepTakesTheRunBack) {
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 30);
  Origem("00000000002", "2024-03-20", 500, "ISSVALOR", 20);
  ScopedApplication application;
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"Ok");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    CancelaNoPrimeiroPasso cancela;
    tributos.CalculaISS(kMarco, kFimMarco);
    EXPECT_EQ(cancela.cliques, 1);
  }
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(StringToUtf8(presenter.Last().Message), "ISS - Reprocessamento de tributos cancelado.");
  EXPECT_EQ(StringToUtf8(presenter.Last().Details), "Processo cancelado pelo usuário.");
  EXPECT_EQ(Codes("S"), u"");
  EXPECT_TRUE(exported_.empty());
  EXPECT_EQ(Screen()->FormCount(), 0);
}

TEST_F(CalculoTributos, InAHostTransactionAFailedRunLeavesItsTaxAsItWas) {
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 30);
  Origem("00000000002", "2024-03-20", 500, "INSSCPF", 55);
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, kMarco, {}, true);
  }
  const String iss = TaxPayables("S");
  ASSERT_NE(iss, u"");
  exported_.clear();

  // An ISS tax payable's apportionment line, the last insert of the ISS run, is refused.
  Connection()->Execute(u"create exception E_TESTE_TRIBUTO 'linha recusada'");
  Connection()->Execute(
      u"create trigger T_TESTE_TRIBUTO for DCP before insert as begin if (exists(select 1 from CPG where"
      u" CPG.EMP_Codigo = new.EMP_Codigo and CPG.Codigo = new.CPG_Codigo and CPG.OrigemCPG = 'S')) then"
      u" exception E_TESTE_TRIBUTO; end");
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"Ok");
  facade_->StartTransaction();
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, true, false, false, kMarco, {});
    facade_->Commit();
  }
  Connection()->Execute(u"drop trigger T_TESTE_TRIBUTO");
  Connection()->Execute(u"drop exception E_TESTE_TRIBUTO");

  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(StringToUtf8(presenter.Last().Message), "ISS - Erro ao reprocessar tributos.");
  EXPECT_NE(presenter.Last().Details.find(u"linha recusada"), String::npos);
  EXPECT_EQ(TaxPayables("S"), iss);
  // INSS: 55 due on Saturday 20 April, moved back to Friday; committed with the host.
  EXPECT_EQ(Committed("select count(*) from CPG where OrigemCPG = 'N' and Valor = 55"), "1");
  EXPECT_NE(TaxPayables("N").find(u" VCP:2024-04-19=55.00 VIC:00000000002=55.00"), String::npos);
  // Only the INSS payable is sent; the replaced ISS payable stays, so nothing is removed.
  ASSERT_EQ(exported_.size(), 1u);
  EXPECT_EQ(exported_[0], u"Send " + Codes("N") + u" 01 raise 1");
}

TEST_F(CalculoTributos, WhatRefazImpostosRuns) {
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 30);
  struct Case {
    const char* what;
    const char* setting;
    const char* value;
    bool iss;
    const char* codes;  // count of ISS tax payables after the call
  };
  const std::vector<Case> cases = {
      {"withholding off: nothing", "RETEMIMPOSTOS", "0", true, "0"},
      {"ISS not asked for", "RETEMIMPOSTOS", "1", false, "0"},
      {"ISS of the month", "RETEMIMPOSTOS", "1", true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Setting(c.setting, c.value);
    Script("delete from VIC; delete from VCP; delete from DCP; delete from CPG where OrigemCPG = 'S'");
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(c.iss, false, false, false, EncodeDate(2024, 3, 9), {}, true);
    EXPECT_EQ(StringToUtf8(Current(u"select count(*) from CPG where OrigemCPG = 'S'")), c.codes);
  }
  // IRRF by instalment dates with none given, and PIS with settlement dates: no run, no warning
  // although neither tax is configured.
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  Setting("PISBASEDTBAIXA", "1");
  TDataModuleTributosCPG tributos(*DefaultServerConnection());
  tributos.RefazImpostos(false, false, true, true, EncodeDate(2024, 3, 9), {}, false);
  EXPECT_TRUE(presenter.Shown().empty());
  // With a date the IRRF check runs and warns.
  presenter.Press(u"Ok");
  tributos.RefazImpostos(false, false, true, false, EncodeDate(2024, 3, 9), {EncodeDate(2024, 4, 9)}, false);
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(StringToUtf8(presenter.Last().Message),
            "Fornecedor do IRRF, Tipo de Documento do IRRF não foram cadastradas nas configurações.\rO tributo não "
            "será gerado.");
}

TEST_F(CalculoTributos, ASettledTaxPayableStaysAndUngroupedPayablesTakeTheirOriginsTexts) {
  Script(
      "insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('01', '000901', 'Prefeitura');"
      "insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('01', '000777', 'Gráfica');"
      "update CFE set VALOR = '1' where EMP_CODIGO = '01' and CODIGO = 'RETEMIMPOSTOS'");
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 30);
  Origem("00000000002", "2024-03-20", 500, "ISSVALOR", 20);
  Script("update CPG set FRN_CODIGO = '000777', DOCUMENTO = 'NF ' || CODIGO where OrigemCPG = 'O'");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, kMarco, {}, true);
  }
  const String agrupado = Codes("S");
  // Its instalment settled: a second grouped run warns and writes nothing for that due date.
  Script("insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR)"
         " values ('01', '" + StringToUtf8(agrupado) + "', '2024-04-10', 1, 1, '2024-04-10', 50)");
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"Ok");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, kMarco, {}, true);
  }
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(StringToUtf8(presenter.Last().Message),
            "Existe baixa no contas a pagar de tributo de ISS(" + StringToUtf8(agrupado) + ").\rO tributo não será gerado.");
  EXPECT_EQ(Codes("S"), agrupado);

  // Not grouped: one tax payable per origin, with the origin's document and the template's tags
  // replaced; the settled one found by its origin's link stays without a warning. The second
  // origin's link to it is gone, so that origin gets a tax payable of its own.
  Script("delete from VIC where CPG_ORIGEM = '00000000002'");
  Setting("TRIBUTOSONLINE", "1");
  Setting("NAOAGRCONTPAGTRIB", "1");
  Setting("DOCCPGORIGEM", "1");
  Setting("HISTISSCPG", "ISS de @fornecedor@ sobre @Documento@");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, kMarco, {}, true);
  }
  EXPECT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(Current(u"select count(*) from CPG where OrigemCPG = 'S'"), u"2");
  EXPECT_EQ(Current(u"select Documento || ' | ' || OBS || ' | ' || cast(Valor as numeric(15,2)) from CPG where OrigemCPG = 'S' and Codigo <> '" +
                    agrupado + u"'"),
            u"NF 00000000002 | ISS de Prefeitura sobre NF 00000000002 | 20.00");
}

TEST_F(CalculoTributos, IrrfAndPisByInstalmentDateTakeTheInstalmentsShare) {
  for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
           {"FRN_IRRF", "000902"}, {"TDC_IRRF", "DRF"}, {"CRD_IRRF", "4.09"}, {"CRS_IRRF", "09"},
           {"FRN_PIS", "000902"}, {"TDC_PIS", "DRF"}, {"CON_PIS", " 12 "}})
    Setting(key, value);
  Origem("00000000001", "2024-04-25", 1000, "IRRFCPF", 15);
  Script("update CPG set PISVALOR = 46.5, ORIGEMCPG = 'M' where Codigo = '00000000001';"
         "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', '00000000001', 1, '2024-05-10', 400);"
         "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) values ('01', '00000000001', 2, '2024-06-10', 600)");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    // May's IRRF only; a commission payable ("M") carries no PIS.
    tributos.RefazImpostos(false, false, true, true, EncodeDate(2024, 4, 25), {EncodeDate(2024, 5, 10)}, true);
  }
  // Day 20 of the following month; classified by the settings, so not apportioned.
  EXPECT_EQ(TaxPayables("R"), Codes("R") + u" 01 6.000 2024-04-25 4.09/09 VCP:2024-06-20=6.00 VIC:00000000001=6.00 DCP:");
  EXPECT_EQ(Current(u"select cast(VCP_Data as date) || ' ' || VCP_Sequencial from VIC"), u"2024-05-10 1");
  EXPECT_EQ(Codes("P"), u"");

  Script("delete from VIC; delete from CPG where OrigemCPG = 'R';"
         "update CPG set ORIGEMCPG = 'O' where Codigo = '00000000001'");
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(false, false, false, true, EncodeDate(2024, 4, 25), {EncodeDate(2024, 6, 10)}, true);
  }
  // June's share 46.5 x 600 / 1000; day 10 in June: the month's last day, Sunday 30 June moved
  // back to Friday 28 June (no SLE flag from 2024-06-01). A blank-padded CON_PIS is kept.
  EXPECT_EQ(TaxPayables("P"), Codes("P") + u" 01 27.900 2024-04-25 -/- VCP:2024-06-28=27.90 VIC:00000000001=27.90 DCP:01/4.01=27.90");
  EXPECT_EQ(Current(u"select cast(VCP_Data as date) || ' ' || VCP_Sequencial || ' ' || CON_Codigo from VIC"
                    u" join CPG on CPG.EMP_Codigo = VIC.EMP_Codigo and CPG.Codigo = VIC.CPG_Imposto"),
            u"2024-06-10 2  12 ");
}

// The system's date and a tick counter one millisecond further at every reading, so a timer of
// 1 ms is due at every pass of the message loop.
class RelogioAndando final : public IClock {
 public:
  TDateTime Now() override { return SystemClock().Now(); }
  std::uint32_t TickCount() override { return ++tick_; }

 private:
  std::uint32_t tick_ = 0;
};

TEST_F(CalculoTributos, CancellingTheWritingWindowKeepsWhatWasWritten) {
  Origem("00000000001", "2024-03-05", 1000, "ISSVALOR", 30, "01");
  Origem("00000000002", "2024-03-06", 1000, "ISSVALOR", 20, "02");
  ScopedApplication application;
  RelogioAndando relogio;
  ScopedClock clock(relogio);
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  // At the writing window's first step, after its first tax payable.
  int cliques = 0;
  const unsigned timer = SetTimer(1, [&] {
    for (int i = 0; i < Screen()->FormCount(); ++i) {
      auto* feed = dynamic_cast<TfrmFeed*>(Screen()->Forms(i));
      if (feed && !feed->Cancelado() &&
          EndsStr(u"Aplicando reprocessamento no banco de dados...", feed->lblFeed->Caption())) {
        feed->bbtCancel->Click();
        ++cliques;
      }
    }
  });
  {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, kMarco, {}, false);
  }
  KillTimer(timer);
  EXPECT_EQ(cliques, 1);
  EXPECT_TRUE(presenter.Shown().empty());
  EXPECT_EQ(Committed("select count(*) from CPG where OrigemCPG = 'S'"), "1");
  EXPECT_EQ(exported_.size(), 1u);
}

}  // namespace
