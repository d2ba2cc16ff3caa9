// Receivable provisions: the net value and its split over the allocations, the services'
// re-apportioning, which receivables are selected, the receivable's own allocation, and the
// services read with "CONTACONTABILSER" on and off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GenerationDatabase.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtConsultaDadosCRE.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "framework/system/NqException.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// Each value becomes one allocation, in the order given. Add returns the new item under its own
// type while the list keeps ownership, so Valor can be set in the same statement.
void AddAllocations(TProvisaoCRE& p, const std::vector<double>& valores) {
  for (double v : valores) p.ListaRateios.Add(new TRateioCRE)->Valor = v;
}

}  // namespace

class ReceivableProvisions : public GenerationDatabaseTest {};

TEST_F(ReceivableProvisions, NetValueAndItsSplit) {
  struct Case {
    const char* name;
    // Settings to switch on for the case. An empty list means that the case runs on the defaults
    // left by ResetSettings.
    std::vector<std::pair<const char16_t*, bool>> settings;
    double valor, iss, irrf, pis, ipi, descontoIncondicional, descontoPrevisto;
    std::vector<double> rateios;
    double lancamento, liquido;
    // Expected shares, matched to rateios by index, so both lists need the same length.
    std::vector<double> partes;
  } cases[] = {
      {"ISS only", {}, 100, 5, 0, 0, 0, 0, 0, {60, 40}, 100, 95, {57, 38}},
      {"IRRF and PIS off", {}, 100, 5, 1.5, 0.65, 0, 0, 0, {60, 40}, 100, 92.85, {55.71, 37.14}},
      {"IRRF and PIS compensated",
       {{u"EXPIMPCAIXACOMP", true}, {u"EXPPISCOFINSCSLLCOMP", true}}, 100, 5, 1.5, 0.65, 0, 0, 0, {60, 40}, 100, 95,
       {57, 38}},
      {"remainder on the last", {}, 100, 0, 0, 0, 0, 0, 0.01, {33.33, 33.33, 33.34}, 100, 100, {33.33, 33.33, 33.34}},
      {"net 99,99", {{u"ENVIADESCPREVISTO", true}}, 100, 0, 0, 0, 0, 0, 0.01, {33.33, 33.33, 33.34}, 100, 99.99,
       {33.33, 33.33, 33.33}},
      {"IPI in the posting value", {}, 100, 0, 0, 0, 10, 0, 0, {100}, 110, 110, {110}},
      {"unconditional discount off", {}, 100, 0, 0, 0, 0, 8, 0, {100}, 100, 100, {100}},
      {"unconditional discount on", {{u"UTILIZARDESCINCOND", true}}, 100, 0, 0, 0, 0, 8, 0, {100}, 108, 100, {100}},
      {"zero value", {}, 0, 0, 0, 0, 0, 0, 0, {10, 20}, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a switch turned on by an earlier case, such as EXPIMPCAIXACOMP, would still be
    // on in the next one.
    ResetSettings();
    for (const auto& [key, value] : c.settings) SetSetting(key, value);
    TProvisaoCRE p;
    p.Valor = c.valor;
    p.ValorISS = c.iss;
    p.ValorIRRF = c.irrf;
    p.ValorPIS = c.pis;
    p.ValorIPI = c.ipi;
    p.DescontoIncondicional = c.descontoIncondicional;
    p.CRE_Desconto = c.descontoPrevisto;
    AddAllocations(p, c.rateios);
    // The posting value is the receivable plus IPI, 100 + 10 = 110, and plus the unconditional
    // discount only under UTILIZARDESCINCOND, 100 + 8 = 108. ISS and the other taxes do not lower
    // it.
    EXPECT_DOUBLE_EQ(p.GetValorLancamento(), c.lancamento);
    // ISS comes off in each case: 100 - 5 = 95. IRRF and PIS come off as well while their settings
    // are off, 95 - 1.5 - 0.65 = 92.85, and stay in when they are on. The expected discount of
    // 0.01 counts only under ENVIADESCPREVISTO, which gives 99.99.
    EXPECT_NEAR(p.GetValorLiquido(), c.liquido, 1e-9);
    // Each share is net value times allocation over the receivable's value, at cents, and the last
    // one takes what is left. For a net of 99.99 the first two are 33.33 and the last is 99.99 -
    // 66.66 = 33.33. A receivable of zero gives zero shares and no division by zero.
    p.RateiaValorLiquido(p.ListaRateios);
    double soma = 0;
    for (int i = 0; i < p.ListaRateios.Count(); ++i) {
      EXPECT_NEAR(p.ListaRateios.Items(i)->ValorDebitoRateado, c.partes[i], 1e-9) << i;
      soma += p.ListaRateios.Items(i)->ValorDebitoRateado;
    }
    // The shares must add up to the net value whatever the rounding did, otherwise the legs built
    // from them would not balance.
    EXPECT_NEAR(soma, c.liquido, 1e-9);
  }
}

TEST(ServiceApportioning, RateiaValorServico) {
  struct Case {
    const char* name;
    // The service's value is what gets split; valorCRE is the total that the allocations are
    // measured against.
    double servico, valorCRE;
    std::vector<double> rateios, esperado;
  } cases[] = {
      {"half the receivable", 50, 100, {70, 30}, {35, 15}},
      {"rounding left to the last", 10, 30, {10, 10, 10}, {3.33, 3.33, 3.34}},
      {"zero receivable", 50, 0, {70, 30}, {0, 50}},
      {"one allocation", 12.5, 100, {100}, {12.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TServicoCRE s;
    s.Valor = c.servico;
    for (double v : c.rateios) s.ListaRateios.Add(new TRateioCRE)->Valor = v;
    // Valor is overwritten in place: it goes in as the receivable's allocation and comes out as
    // the service's share. For 10 over 30 the first two get 10 × 10 / 30 = 3.33 and the last gets
    // 10 - 6.66 = 3.34. With a receivable of 0 the first gets 0 and the last takes the whole 50.
    s.RateiaValorServico(c.valorCRE);
    for (int i = 0; i < s.ListaRateios.Count(); ++i) EXPECT_NEAR(s.ListaRateios.Items(i)->Valor, c.esperado[i], 1e-9);
  }
}

TEST(ServiceApportioning, ClonaRateiosKeepsTheOtherNumbers) {
  TRateioCRE origem, destino;
  origem.EST_Codigo = u"E1";
  origem.CRS_Contabil = u"CR01";
  origem.OBS = u"obs";
  origem.Valor = 70;
  origem.ValorLancamento = 71;
  // The target starts with numbers that differ from the source, so a clone that copied too much
  // would show up as 71 or 0 in place of 5 and 6.
  destino.ValorLancamento = 5;
  destino.ValorDebitoRateado = 6;
  TClonaObjetos::ClonaRateiosCRE(origem, destino);
  EXPECT_EQ(U8(destino.EST_Codigo + destino.CRS_Contabil + destino.OBS), "E1CR01obs");
  EXPECT_EQ(destino.Valor, 70);
  EXPECT_EQ(destino.ValorLancamento, 5);
  EXPECT_EQ(destino.ValorDebitoRateado, 6);
}

TEST_F(ReceivableProvisions, WhichReceivablesAreSelected) {
  Receivable(u"LIVE", u"100");
  Instalment(u"VDR", u"LIVE", 1);
  Receivable(u"CHEQUE", u"100");
  Instalment(u"VHR", u"CHEQUE", 1);
  Receivable(u"CARD", u"100");
  // One cancelled instalment and one live one: a single live instalment is enough for the
  // receivable to be selected.
  Instalment(u"VCR", u"CARD", 1, true);
  Instalment(u"VCR", u"CARD", 2);
  Receivable(u"CANCELLED", u"100");
  Instalment(u"VDR", u"CANCELLED", 1, true);
  Receivable(u"RENEGORIG", u"100");
  // Its only instalment is cancelled, just like that of CANCELLED. What gets it selected is the
  // CRR row below that names it as CRE_ORIGEM.
  Instalment(u"VDR", u"RENEGORIG", 1, true);
  Receivable(u"RENEGDEST", u"100");
  Instalment(u"VDR", u"RENEGDEST", 1);
  Sql(u"insert into CRR (EMP_CODIGO, CRE_DESTINO, CRE_ORIGEM, SEQUENCIAL) values ('01', 'RENEGDEST', 'RENEGORIG', 1)");
  Receivable(u"ZERO", u"0");
  Instalment(u"VDR", u"ZERO", 1);
  Receivable(u"NULL", u"null");
  Instalment(u"VDR", u"NULL", 1);
  Receivable(u"RENEGOC", u"100");
  Instalment(u"VDR", u"RENEGOC", 1);
  // This mark shuts the receivable out although its value and its live instalment would let it in.
  Sql(u"update CRE set RENEGOCIADO = 1 where CODIGO = 'RENEGOC'");
  Receivable(u"NOEXPORT", u"100");
  Instalment(u"VDR", u"NOEXPORT", 1);
  Sql(u"update CRE set EXPORTAXW = 0 where CODIGO = 'NOEXPORT'");

  struct Case {
    const char* name;
    // When set, receivables whose instalments are all cancelled are taken too. The last four cases
    // set it to show that it does not lift the other conditions: value zero or null, renegotiated,
    // not marked for export.
    bool todosCancelados;
    const char* codigo;
    const char* esperado;
  } cases[] = {
      {"all", false, "", "CARD CHEQUE LIVE RENEGDEST RENEGORIG"},
      {"all, cancelled ones too", true, "", "CANCELLED CARD CHEQUE LIVE RENEGDEST RENEGORIG"},
      {"one key", false, "LIVE", "LIVE"},
      {"cancelled, no renegotiation", false, "CANCELLED", ""},
      {"cancelled, origin of a renegotiation", false, "RENEGORIG", "RENEGORIG"},
      {"zero value", true, "ZERO", ""},
      {"null value", true, "NULL", ""},
      {"renegotiated", true, "RENEGOC", ""},
      {"not marked for export", true, "NOEXPORT", ""},
  };
  SetSetting(u"CONTACONTABILSER", true);  // ordered by code
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConsultaDadosCRE leitor;
    leitor.FiltroCRE().EMP_Codigo = u"01";
    // An empty code means no key, so the first two cases read each receivable of company 01 that
    // passes the other conditions.
    leitor.FiltroCRE().Codigo = Utf8ToString(c.codigo);
    leitor.FiltroCRE().ConsiderarTodosVencCancelados = c.todosCancelados;
    TListaProvisoesCRE lista;
    leitor.PopulaListaProvisoesCRE(lista);
    std::string codigos;
    for (int i = 0; i < lista.Count(); ++i) codigos += (i ? " " : "") + U8(lista.Items(i)->Codigo);
    EXPECT_EQ(codigos, c.esperado);
  }
}

TEST_F(ReceivableProvisions, ReaderFillsValuesAllocationsAndShares) {
  // These values drive the numbers below: 100 + 10 IPI = 110 for the posting, less 5 ISS = 105
  // net. The unconditional discount of 2 is read but not added, since its setting is not on here.
  Receivable(u"R1", u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"ISS", u"5"}, {u"VALORIPI", u"10"},
                             {u"DESCONTOINCONDICIONAL", u"2"}, {u"OBS", u"'Obs.'"}, {u"HIS_CODIGO", u"'H1'"}});
  Instalment(u"VDR", u"R1", 1, false, u"1.5");
  // If the cancelled instalment counted, CRE_Desconto would come out as 8.5.
  Instalment(u"VDR", u"R1", 2, true, u"7");
  RevenueAllocation(u"R1", u"E1", u"S1", u"R1", u"60");
  RevenueAllocation(u"R1", u"E2", u"S2", u"R2", u"40");
  Sql(u"insert into SER (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'SV', 'Serviço', '3.2.1')");
  Sql(u"insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, VALOR) values ('01', 'R1', 1, 'SV', 80)");
  // The negative service stays in the list as an item of its own and is also summed in
  // ValorServicosNegativos.
  Sql(u"insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, VALOR) values ('01', 'R1', 2, 'SV', -20)");

  TConsultaDadosCRE leitor;
  leitor.FiltroCRE().EMP_Codigo = u"01";
  leitor.FiltroCRE().Codigo = u"R1";
  TListaProvisoesCRE lista;
  leitor.PopulaListaProvisoesCRE(lista);
  ASSERT_EQ(lista.Count(), 1);
  // A reference into lista, which owns the provision, so lista has to stay alive for the rest of
  // the test.
  const TProvisaoCRE& p = *lista.Items(0);
  EXPECT_EQ(U8(p.CLI_Nome + u"|" + p.CLI_ContaContabil + u"|" + p.EST_Contabil + u"|" + p.OBS + u"|" + p.HIS_Codigo),
            "Papelaria|1.1.2.01|0001|Obs.|H1");
  EXPECT_EQ(p.ValorLancamento, 110);
  EXPECT_EQ(p.CRE_Desconto, 1.5);  // the live instalment's only
  EXPECT_EQ(p.ValorServicosNegativos, -20);
  EXPECT_EQ(p.DescontoIncondicional, 2);

  // The receivable's own cost centre: a whole-value allocation before the RRR rows.
  ASSERT_EQ(p.ListaRateios.Count(), 3);
  const TRateioCRE& propria = *p.ListaRateios.Items(0);
  EXPECT_EQ(U8(propria.CRS_Codigo + u"|" + propria.CRS_Contabil + u"|" + propria.CRD_ContaContabil), "S1|CR01|3.1.1");
  EXPECT_EQ(propria.Valor, 100);
  // The receivable's own allocation has two values: the bare 100 and the posting value with IPI,
  // 110.
  EXPECT_EQ(propria.ValorLancamento, 110);
  EXPECT_EQ(U8(p.ListaRateios.Items(2)->CRD_ContaContabil + u"|" + p.ListaRateios.Items(2)->EST_Contabil), "3.1.2|0002");
  // Net 105 (110 - ISS 5) in proportion to 100, 60 and 40 of the receivable's 100: the last
  // share is what keeps the sum at the net value.
  EXPECT_DOUBLE_EQ(propria.ValorDebitoRateado, 105);
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(1)->ValorDebitoRateado, 63);
  // The shares before it are 105 × 100 / 100 = 105 and 105 × 60 / 100 = 63, so the remainder is
  // 105 - 168 = -63.
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(2)->ValorDebitoRateado, -63);
  // Three allocations fall into two groups. Grouping may merge shares but must not change their
  // sum.
  ASSERT_EQ(p.ListaRateiosAgrupados.Count(), 2);
  EXPECT_DOUBLE_EQ(p.ListaRateiosAgrupados.Items(0)->ValorDebitoRateado + p.ListaRateiosAgrupados.Items(1)->ValorDebitoRateado,
                   105);

  // Services: value plus IPI, the receivable's three allocations re-apportioned to it.
  ASSERT_EQ(p.ListaServicos.Count(), 2);
  const TServicoCRE& servico = *p.ListaServicos.Items(0);
  EXPECT_EQ(U8(servico.ContaContabil), "3.2.1");
  // 80 plus the receivable's 10 of IPI.
  EXPECT_EQ(servico.Valor, 90);
  ASSERT_EQ(servico.ListaRateios.Count(), 3);
  EXPECT_DOUBLE_EQ(servico.ListaRateios.Items(0)->Valor, 90);
  EXPECT_DOUBLE_EQ(servico.ListaRateios.Items(1)->Valor, 54);
  // 90 - 90 - 54, by the same remainder rule as the receivable's own shares.
  EXPECT_DOUBLE_EQ(servico.ListaRateios.Items(2)->Valor, -54);  // the remainder
}

// A receivable's result centre left out, null or an empty text or blanks another program stored,
// gives it no allocation of its own: only its RRR rows.
TEST_F(ReceivableProvisions, AnEmptyResultCentreIsNone) {
  int n = 0;
  // Each text goes into the insert as an SQL literal, hence the inner quotes and the bare null.
  for (const String crs : {u"null", u"''", u"'   '"}) {
    SCOPED_TRACE(U8(crs));
    // A new code per pass, because the receivables of the earlier passes are still in the
    // database. The filter then reads just the one made here.
    const String codigo = u"R" + IntToStr(++n);
    Receivable(codigo, u"100", {{u"CRS_CODIGO", crs}});
    Instalment(u"VDR", codigo, 1);
    RevenueAllocation(codigo, u"E1", u"S1", u"R1", u"100");
    TConsultaDadosCRE leitor;
    leitor.FiltroCRE().EMP_Codigo = u"01";
    leitor.FiltroCRE().Codigo = codigo;
    TListaProvisoesCRE lista;
    leitor.PopulaListaProvisoesCRE(lista);
    ASSERT_EQ(lista.Count(), 1);
    // A blank centre taken as a real one would add an allocation before this row and make the
    // count 2.
    ASSERT_EQ(lista.Items(0)->ListaRateios.Count(), 1);
    EXPECT_EQ(U8(lista.Items(0)->ListaRateios.Items(0)->CRS_Codigo), "S1");
  }
}

// A services read that fails: with "CONTACONTABILSER" on the credit legs come from the services
// alone, so the error ends the generation; off it is swallowed and the posting is built.
TEST_F(ReceivableProvisions, FailingServiceRead) {
  Receivable(u"R1", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Instalment(u"VDR", u"R1", 1);
  // With the column gone the select on the services fails in the database, which is the error that
  // both passes need.
  Sql(u"alter table SER drop CONTACONTABIL");
  // The destructor puts the column back on each way out, also when a failed ASSERT returns early
  // or an exception leaves the test. Without it later tests would find SER without the column.
  struct Restore {
    ~Restore() { Sql(u"alter table SER add CONTACONTABIL varchar(30)"); }
  } restore;
  for (bool servicos : {false, true}) {
    SCOPED_TRACE(servicos ? "CONTACONTABILSER on" : "off");
    SetSetting(u"CONTACONTABILSER", servicos);
    TGeradorDeLancamentos gerador(tpEnvioWebService);
    gerador.Filtro().EMP_Codigo = u"01";
    gerador.Filtro().Codigo = u"R1";
    gerador.LancamentosAGerar().GeraCRE = true;
    if (servicos) {
      EXPECT_THROW(gerador.GeraLancamentos(), EDatabaseError);
      // The failed run leaves no half-built posting behind in the generator's list.
      EXPECT_EQ(gerador.Lancamentos().Count(), 0);
    } else {
      gerador.GeraLancamentos();
      ASSERT_EQ(gerador.Lancamentos().Count(), 1);
      // With the services off, the credit leg comes from the receivable's own allocation, so the
      // lost read costs nothing: customer debited 100,00, revenue account credited 100,00.
      EXPECT_EQ(Legs(*gerador.Lancamentos().Items(0)), "D 1.1.2.01 0001 CR01 100,00; C 3.1.1 0001 CR01 100,00");
    }
  }
}
