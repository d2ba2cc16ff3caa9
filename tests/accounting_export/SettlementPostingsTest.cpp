// Settlement postings: the shared tax apportionment and tax legs of receivable settlements,
// payable settlements (reading and legs), receivable settlements by money (reading, discount
// analysis, allocations and legs), by card (fee) and by cheque (charges, renegotiation, returned
// cheques), through the posting generator as the dispatch runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GenerationDatabase.h"
#include "XWTestServer.h"
#include "accounting_export/IWSXW.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtConsultaDadosBVP.h"
#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtDespachoContabil.h"
#include "accounting_export/VtGeradorBVC.h"
#include "accounting_export/VtGeradorBVD.h"
#include "accounting_export/VtGeradorBVH.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

using Settings = std::vector<std::pair<const char16_t*, Variant>>;

// "D 1.1.1.01 0001 CR01 100,00 #1 text" per leg, joined by "; ".
std::string Pernas(const TLancamento& lan) {
  std::string text;
  for (int i = 0; i < lan.ListaCompLan.Count(); ++i) {
    const TCompLAN& leg = *lan.ListaCompLan.Items(i);
    if (!text.empty()) text += "; ";
    // The sequence number is trimmed, so padding in the field does not have to be repeated in the
    // expected texts.
    text += StringToUtf8(leg.CredDeb + u" " + leg.NumeroConta + u" " + leg.Est + u" " + leg.CRS + u" " +
                         leg.ValorAbsMovConta + u" #" + Trim(leg.SeqLanData));
    // A leg without history adds nothing after its number. The fixtures below empty the history
    // settings for that reason, which keeps the expected texts short.
    if (!leg.CompHist.empty()) text += " " + StringToUtf8(leg.CompHist);
  }
  return text;
}

// Debits less credits at cents, and the sum of the credits.
double Saldo(const TLancamento& lan) {
  double saldo = 0;
  for (int i = 0; i < lan.ListaCompLan.Count(); ++i) {
    const TCompLAN& leg = *lan.ListaCompLan.Items(i);
    const double valor = TConversorDeDados::ConverteValorToFloat(leg.ValorAbsMovConta);
    // The amounts are kept as text in the legs and are turned back into numbers here. Whatever is
    // not marked "D" is taken as a credit.
    saldo += leg.CredDeb == u"D" ? valor : -valor;
  }
  // Sums of values such as 33.33 leave a tiny rest in a double. Rounded to cents a balanced
  // posting gives exactly 0, which lets the tests compare with EXPECT_EQ.
  return std::round(saldo * 100) / 100;
}

}  // namespace

class SettlementPostings : public GenerationDatabaseTest {
 protected:
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    // The four tax settings hold account numbers, while the interest, fine and discount settings
    // hold codes. In the legs below R1 shows up as account 3.1.1 and R2 as 3.1.2.
    for (const auto& [key, value] : Settings{{u"PISEXPORTACONT", u"2.1.5.01"},
                                             {u"COFINSEXPORTACONT", u"2.1.5.02"},
                                             {u"CSLEXPORTACONT", u"2.1.5.03"},
                                             {u"IRRFEXPORTACONT", u"2.1.5.04"},
                                             {u"JUROSPAGOS", u"R1"},
                                             {u"MULTASPAGOS", u"R2"},
                                             {u"DESCRECEBIDO", u"R1"},
                                             {u"JUROSAPLICADOS", u"R1"},
                                             {u"MULTA", u"R2"},
                                             {u"DESCCONCEDIDO", u"R2"}})
      SetSetting(key, value);
  }

  // Generates one origin for a key, as the dispatch fills the master filter.
  TListaLancamentos& Gera(bool TLancamentosAGerar::*flag, const String& pai, int vencimento, int sequencial,
                          TDateTime dataVencimento = 0, TDateTime data = 0) {
    // A new generator for each call, so no filter or flag is carried over. It also destroys the
    // previous one, and with it the postings and provisions that earlier calls returned by
    // reference.
    gerador = std::make_unique<TGeradorDeLancamentos>(tpEnvioWebService);
    TFiltroProvisoes& f = gerador->Filtro();
    f.EMP_Codigo = u"01";
    // The key fields are set together. An empty pai or a zero date stands for "not given", which
    // some tests use on purpose to read more than one settlement.
    f.Codigo_Pai = pai;
    f.Sequencial_Vencimento = vencimento;
    f.Sequencial = sequencial;
    f.DataVencimento = dataVencimento;
    f.Data = data;
    // The pointer to member picks the single origin to generate. The other flags keep the clear
    // state of a new set.
    gerador->LancamentosAGerar().*flag = true;
    gerador->GeraLancamentos();
    return gerador->Lancamentos();
  }

  // A financial posting of code Codigo on account C1 of E1, with its origin link columns.
  static void Posting(const String& Codigo, const String& Origem, const String& Valor, const String& Link,
                      const String& LinkValues, const String& Crs = u"S1", const String& Historico = u"pago") {
    // The posting carries only the money side. What ties it to its settlement is the ORL row
    // inserted next, so both rows are needed.
    Sql(u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, ORIGEM, CRS_CODIGO, HISTORICO, "
        u"EXPORTAXW) values ('01', '" + Codigo + u"', 'E1', 'C1', '2024-04-12', " + Valor + u", '" + Origem +
        u"', '" + Crs + u"', '" + Historico + u"', 1)");
    // Link names the key columns and LinkValues gives their values as ready SQL, so the two must
    // agree in number and order.
    Sql(u"insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, " + Link + u") values ('01', '" + Codigo + u"', '" +
        Origem + u"', " + LinkValues + u")");
  }

  // Kept as a member so that a test can look at the provisions behind the postings after Gera has
  // returned.
  std::unique_ptr<TGeradorDeLancamentos> gerador;
};

// ---- shared: tax apportionment and tax legs

TEST_F(SettlementPostings, TaxApportionment) {
  struct Case {
    const char* name;
    // Decides the rounding of the percentage, as the two "third" cases show: 300 × 1/3 = 100 for
    // money, but 300 × 0.3333 = 99.99 for a card.
    TTipoBaixaCRE origem;
    double cre, pis, cofins, csll, irrf, valor;
    bool pisCofinsCsl, irrf_;
    // In the case "half" the net is 1000 - 6.5 - 30 - 10 - 15 = 938.5 and 469.25 is 0.5 of it, so
    // each tax is halved. The gross half is 500. With IRRF not posted it drops to 500 - 7.5 =
    // 492.5, and with no tax posted to 500 - 30.75 = 469.25.
    double expPis, expCofins, expCsll, expIrrf, expLiquido;
  } cases[] = {
      // net 0: percentage 0, so shares and net value 0
      {"zero net", tpbBVD, 100, 60, 40, 0, 0, 50, true, true, 0, 0, 0, 0, 0},
      // half of the net value: half of each tax; IRRF not posted comes off the gross 500
      {"half", tpbBVD, 1000, 6.5, 30, 10, 15, 469.25, true, false, 3.25, 15, 5, 7.5, 492.5},
      // both settings off: the shares come off the gross
      {"settings off", tpbBVD, 1000, 6.5, 30, 10, 15, 469.25, false, false, 3.25, 15, 5, 7.5, 469.25},
      // a third: a money settlement keeps the percentage whole, a card one rounds it first
      {"third, money", tpbBVD, 300, 0, 0, 0, 0, 100, true, true, 0, 0, 0, 0, 100},
      {"third, card", tpbBVC, 300, 0, 0, 0, 0, 100, true, true, 0, 0, 0, 0, 99.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(u"EXPPISCOFINSCSLLCOMP", c.pisCofinsCsl);
    SetSetting(u"EXPIMPCAIXACOMP", c.irrf_);
    TProvisaoBaixasCRE p;
    p.Origem = c.origem;
    p.CRE_Valor = c.cre;
    p.ValorPIS = c.pis;
    p.ValorCOFINS = c.cofins;
    p.ValorCSLL = c.csll;
    p.ValorIRRF = c.irrf;
    p.Valor = c.valor;
    // The four tax fields go in as the receivable's totals and come out as this settlement's
    // shares, in the same fields. Origem, CRE_Valor and Valor must be filled before, because the
    // percentage is worked out from them.
    p.AtualizaValoresImpostos();
    EXPECT_DOUBLE_EQ(p.ValorPIS, c.expPis);
    EXPECT_DOUBLE_EQ(p.ValorCOFINS, c.expCofins);
    EXPECT_DOUBLE_EQ(p.ValorCSLL, c.expCsll);
    EXPECT_DOUBLE_EQ(p.ValorIRRF, c.expIrrf);
    // The only result compared with a tolerance: a percentage of one third has no exact double.
    EXPECT_NEAR(p.ValorLiquidoCRE, c.expLiquido, 1e-9);
  }
}

TEST_F(SettlementPostings, TaxLegs) {
  struct Case {
    const char* name;
    bool pisCofinsCsl, irrf, provisao;
    // Numbering starts at 3, since 1 is used by the principal and the money and 2 by charges and
    // fees. A skipped tax leaves no gap: CSL follows PIS as 4.
    const char* legs;
  } cases[] = {
      {"PIS, COFINS, CSL only; the zero COFINS takes no number", true, false, false,
       "D 2.1.5.01 0001 CR01 3,25 #3 PIS; D 2.1.5.03 0001 CR01 5,00 #4 CSL"},
      {"IRRF only", false, true, false, "D 2.1.5.04 0001 CR01 7,50 #3 IRRF"},
      {"provision mode posts all", false, false, true,
       "D 2.1.5.01 0001 CR01 3,25 #3 PIS; D 2.1.5.03 0001 CR01 5,00 #4 CSL; D 2.1.5.04 0001 CR01 7,50 #5 IRRF"},
      {"all off", false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(u"EXPPISCOFINSCSLLCOMP", c.pisCofinsCsl);
    SetSetting(u"EXPIMPCAIXACOMP", c.irrf);
    // Provision mode needs both this setting and ExpLanUnico on the provision. It then posts the
    // three taxes even though both tax settings are off.
    SetSetting(u"CFGEXPPROVISAO", c.provisao);
    TProvisaoBaixasCRE p;
    p.ExpLanUnico = c.provisao ? 1 : 0;
    p.ValorPIS = 3.25;
    p.ValorCSLL = 5;
    p.ValorIRRF = 7.5;
    p.CRS_Contabil = u"CR01";
    // The legs take their establishment from the linked financial posting and their result centre
    // from the provision itself, so both have to be filled.
    p.LANHist.EST_Contabil = u"0001";
    TLancamento lan;
    // Called on an empty posting, so the legs seen are the tax legs alone. Nothing balances them
    // here, which is why Saldo is not checked.
    TGeradorPadrao::AdicionaImpostosBaixa(lan, p);
    EXPECT_EQ(Pernas(lan), c.legs);
  }
}

TEST_F(SettlementPostings, DerivedConditions) {
  EXPECT_EQ(TProvisaoBaixasCRE::ValorCombinado(3, 2), 5);
  EXPECT_EQ(TProvisaoBaixasCRE::ValorCombinado(0, 2), 2);
  EXPECT_EQ(TProvisaoBaixasCRE::ValorCombinado(3, 0), 3);
  // Two negatives give the first one and not the sum of -3, so the function is not a plain
  // addition. With a zero on one side the other value is returned.
  EXPECT_EQ(TProvisaoBaixasCRE::ValorCombinado(-1, -2), -1);
  TProvisaoBaixasCRE p;
  p.ExpLanUnico = 1;
  // The mark on the provision alone does not bring in the taxes; the same question becomes true
  // once CFGEXPPROVISAO is on.
  EXPECT_FALSE(p.ComposicaoImpostos());
  SetSetting(u"CFGEXPPROVISAO", true);
  EXPECT_TRUE(p.ModoProvisao());
  EXPECT_TRUE(p.ComposicaoImpostos());
  // Provision mode has no say in this one: it stays true with CFGEXPPROVISAO on and turns false
  // only when EXPIMPCAIXACOMP is set.
  EXPECT_TRUE(TProvisaoBaixasCRE::ValorSimples());
  SetSetting(u"EXPIMPCAIXACOMP", true);
  EXPECT_FALSE(TProvisaoBaixasCRE::ValorSimples());
}

// ---- payable settlements

class PayableSettlementPostings : public SettlementPostings {
 protected:
  void SetUp() override {
    SettlementPostings::SetUp();
    // The placeholder is filled in when the leg is made, so the interest leg of P1 reads "Juros
    // D-P1". The fine's text has none and is used as it stands.
    SetSetting(u"HPJUROSPAGOS", u"Juros @Documento@");
    SetSetting(u"HPMULTASPAGAS", u"Multa");
    SetSetting(u"HPDESCRECEBIDOS", u"");
    // The payable is worth 1000 and the settlements below pay only part of it, so a share taken
    // from the wrong total would show.
    Payable(u"P1", u"1000", {{u"CRS_CODIGO", u"'S1'"}, {u"OBS", u"'obs do titulo'"}});
    PayableInstalment(u"P1", 1);
  }

  // The key of a settlement is payable, due date, instalment and its own number; only the last
  // varies here. Cheque is pasted in as SQL, so a code has to bring its own quotes and the default
  // is a bare null.
  static void Settlement(int Sequencial, const String& Valor, const String& Desconto, const String& Juros,
                         const String& Multa, const String& Cheque = u"null") {
    Sql(u"insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DESCONTO, "
        u"JUROS, MULTA, EXPORTAXW, ECH_CODIGO) values ('01', 'P1', '2024-04-10', 1, " + IntToStr(Sequencial) +
        u", '2024-04-12', " + Valor + u", " + Desconto + u", " + Juros + u", " + Multa + u", 1, " + Cheque + u")");
  }
  // Stores the financial posting of a settlement and links it by the full four-part key. Origem
  // tells principal from charges: P for the principal, O, B and G for interest, fine and discount.
  static void SettlementPosting(const String& Codigo, int Sequencial, const String& Origem, const String& Valor,
                                const String& Crs = u"S1") {
    Posting(Codigo, Origem, Valor, u"CPG_CODIGO, BVP_VCP_DATA, BVP_VCP_SEQUENCIAL, BVP_SEQUENCIAL",
            u"'P1', '2024-04-10', 1, " + IntToStr(Sequencial), Crs);
  }

  TListaLancamentos& GeraBVP(int Sequencial) {
    // With 0 the parent code is left empty as well, and the settlements of the company are read
    // without a key. Any other number reads just that settlement of P1.
    return Gera(&TLancamentosAGerar::GeraBVP, Sequencial ? u"P1" : u"", 1, Sequencial, EncodeDate(2024, 4, 10));
  }
};

TEST_F(PayableSettlementPostings, PrincipalWithInterestAndFine) {
  Settlement(1, u"100", u"0", u"5", u"2");
  // The money that left the account: 100 + 5 + 2.
  SettlementPosting(u"L1", 1, u"P", u"107");
  TListaLancamentos& lancamentos = GeraBVP(1);
  ASSERT_EQ(lancamentos.Count(), 1);
  const TLancamento& lan = *lancamentos.Items(0);
  EXPECT_EQ(lan.Origem, tolBVP);
  EXPECT_DOUBLE_EQ(lan.ValorTotMovimentado, 107);
  EXPECT_EQ(lan.DadosMapeamento.Codigo_Pai, u"P1");
  EXPECT_EQ(lan.DadosMapeamento.Sequencial_QP, 1);
  EXPECT_EQ(lan.DadosMapeamento.Sequencial_Venc, 1);
  EXPECT_EQ(lan.DadosMapeamento.Data_Venc, EncodeDate(2024, 4, 10));
  // The supplier is debited the principal only. The account is credited the full 107, and interest
  // and fine make up the difference as debits on number 2, so 100 + 5 + 2 = 107.
  EXPECT_EQ(Pernas(lan),
            "D 2.1.1.01 0001 CR01 100,00 #1; C 1.1.1.01 0001 CR01 107,00 #1; "
            "D 3.1.1 0001 CR01 5,00 #2 Juros D-P1; D 3.1.2 0001 CR01 2,00 #2 Multa");
  EXPECT_EQ(Saldo(lan), 0);
}

TEST_F(PayableSettlementPostings, SupplierAdvanceAndObservation) {
  Settlement(1, u"100", u"0", u"0", u"0");
  SettlementPosting(u"L1", 1, u"P", u"100");
  EXPECT_FALSE(GeraBVP(1).Items(0)->ListaCompLan.Count() == 0);
  // Without a VBA row there is no advance, and OBS is the text of the payable. The second part of
  // the test changes both.
  EXPECT_FALSE(gerador->ListaProvisoesBVP().Items(0)->ExisteVBA);
  EXPECT_EQ(gerador->ListaProvisoesBVP().Items(0)->OBS, u"obs do titulo");

  // The row that marks the settlement as paid from a supplier advance. It must carry the same key
  // as the settlement.
  Sql(u"insert into VBA (EMP_CODIGO, AFR_CODIGO, CPG_CODIGO, BVP_VCP_DATA, BVP_VCP_SEQUENCIAL, BVP_SEQUENCIAL) "
      u"values ('01', 'A1', 'P1', '2024-04-10', 1, 1)");
  SetSetting(u"EXPORTAROBS", true);
  // The second call replaces the generator, so postings and provisions have to be fetched again
  // from here on.
  const TLancamento& lan = *GeraBVP(1).Items(0);
  const TProvisaoBVP& p = *gerador->ListaProvisoesBVP().Items(0);
  EXPECT_TRUE(p.ExisteVBA);
  EXPECT_EQ(p.OBS, u"pago");
  EXPECT_EQ(Pernas(lan), "C 1.1.9.01 0001 CR01 100,00 #1; D 2.1.1.01 0001 CR01 100,00 #1");
}

TEST_F(PayableSettlementPostings, ChargesFromTheSettlementsPostings) {
  // In this form each linked financial posting becomes a provision of its own. The one settlement
  // with four postings therefore yields four.
  SetSetting(u"UTILIZARCENTROBAIXA", true);
  Settlement(1, u"100", u"3", u"5", u"2");
  SettlementPosting(u"L1", 1, u"P", u"100");
  SettlementPosting(u"L2", 1, u"O", u"5", u"S2");
  SettlementPosting(u"L3", 1, u"B", u"2");
  SettlementPosting(u"L4", 1, u"G", u"3", u"S2");
  EXPECT_EQ(GeraBVP(1).Count(), 4);
  std::vector<std::string> lidas;
  const TListaProvisoesBVP& lista = gerador->ListaProvisoesBVP();
  for (int i = 0; i < lista.Count(); ++i) {
    const TProvisaoBVP& p = *lista.Items(i);
    // The charges already arrive as postings of their own. Values left in these fields would bring
    // the same amounts in twice.
    EXPECT_EQ(p.Juros + p.Multa + p.Desconto, 0);
    // The result centre is the posting's, not the payable's: interest and discount show S2
    // although the payable has S1.
    lidas.push_back(StringToUtf8(p.Origem + u" " + TConversorDeDados::FormataFloat(p.Valor) + u" " + p.CRS_Codigo));
  }
  // Sorted so that the comparison does not depend on the order in which the database returns the
  // rows.
  std::sort(lidas.begin(), lidas.end());
  EXPECT_EQ(lidas, (std::vector<std::string>{"B 2,00 S1", "G 3,00 S2", "O 5,00 S2", "P 100,00 S1"}));
}

TEST_F(PayableSettlementPostings, ChequeIntegrationLeavesOutChequeSettlements) {
  Settlement(1, u"100", u"0", u"0", u"0", u"'Q1'");
  SettlementPosting(u"L1", 1, u"P", u"100");
  Settlement(2, u"50", u"0", u"0", u"0");
  SettlementPosting(u"L2", 2, u"P", u"50");
  // The two settings of UTILIZARCENTROBAIXA lead to two forms of reading, and the cheque condition
  // has to hold in both.
  for (const bool centroBaixa : {false, true}) {
    SCOPED_TRACE(centroBaixa ? "financial-posting form" : "settlement form");
    SetSetting(u"UTILIZARCENTROBAIXA", centroBaixa);
    // Set back explicitly, because the first pass of the loop leaves it on.
    SetSetting(u"INTEGRACHEQUES", false);
    EXPECT_EQ(GeraBVP(0).Count(), 2);
    SetSetting(u"INTEGRACHEQUES", true);
    // Settlement 1 carries cheque Q1 and drops out, while settlement 2 has a null cheque and
    // stays.
    ASSERT_EQ(GeraBVP(0).Count(), 1);
    EXPECT_EQ(gerador->ListaProvisoesBVP().Items(0)->Sequencial, 2);
  }
}

TEST_F(PayableSettlementPostings, AllocationsShareThePrincipalAndTheAmountPaid) {
  ExpenseAllocation(u"P1", u"E1", u"S1", u"R1", u"600");
  ExpenseAllocation(u"P1", u"E2", u"S2", u"R2", u"400");
  Settlement(1, u"300", u"5", u"10", u"0");
  // What was really paid: 300 + 10 interest - 5 discount = 305.
  SettlementPosting(u"L1", 1, u"P", u"305");
  GeraBVP(1);
  const TProvisaoBVP& p = *gerador->ListaProvisoesBVP().Items(0);
  // Principal plus interest. The discount of 5 does not lower this value.
  EXPECT_DOUBLE_EQ(p.ValorLancamento, 310);
  ASSERT_EQ(p.ListaRateios.Count(), 2);
  // The principal is shared by the allocation's part of the payable: 300 × 600 / 1000 = 180, and
  // 300 × 400 / 1000 = 120.
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(0)->ValorRateado, 180);
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(1)->ValorRateado, 120);
  // The same proportions applied to the 305 paid: 183 and 122.
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(0)->ValorRateadoCON, 183);
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(1)->ValorRateadoCON, 122);
  EXPECT_EQ(p.ListaLAN.Count(), 1);
  EXPECT_EQ(p.LANHist.Codigo, u"L1");
  EXPECT_EQ(p.LANHist.ContaContabil, u"1.1.1.01");
}

// Instalments are numbered from 1 within their due date: a settlement's allocations read its own
// instalment, not another of the same number due on another day.
TEST_F(PayableSettlementPostings, AllocationsReadTheSettledInstalmentAlone) {
  // The fixture already holds an instalment 1 due on 10 April. This one has the same number but is
  // due in May, so only the due date tells them apart.
  Sql(u"insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR, QUITADO) "
      u"values ('01', 'P1', 1, '2024-05-10', 10, 0)");
  ExpenseAllocation(u"P1", u"E1", u"S1", u"R1", u"600");
  ExpenseAllocation(u"P1", u"E2", u"S2", u"R2", u"400");
  Settlement(1, u"300", u"0", u"0", u"0");
  SettlementPosting(u"L1", 1, u"P", u"300");
  GeraBVP(1);
  const TProvisaoBVP& p = *gerador->ListaProvisoesBVP().Items(0);
  ASSERT_EQ(p.ListaRateios.Count(), 2);
  // The allocation is still the full 600, and the share is 300 × 600 / 1000 = 180, just as with a
  // single instalment.
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(0)->DCP_Valor, 600);
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(0)->ValorRateado, 180);
  EXPECT_DOUBLE_EQ(p.ListaRateios.Items(1)->ValorRateado, 120);
}

// ---- receivable settlements by money

class MoneySettlementPostings : public SettlementPostings {
 protected:
  void SetUp() override {
    SettlementPostings::SetUp();
    for (const char16_t* key : {u"HPJUROSRECEBIDOS", u"HPMULTAAPLICADA", u"HPDESCCONCEDIDOS"}) SetSetting(key, u"");
  }

  // Receivable R with instalment 1 (value VDR, expected discount VDRDesconto) and settlement 1.
  static void Settlement(const String& CRE, const String& VDR, const String& VDRDesconto, const String& Valor,
                         const String& Desconto, std::initializer_list<std::pair<String, String>> Extra = {}) {
    // Used when the caller gives no columns. Extra replaces it as a whole, so a caller that passes
    // columns of its own must repeat CRS_CODIGO or the receivable has no result centre.
    std::initializer_list<std::pair<String, String>> base = {{u"CRS_CODIGO", u"'S1'"}};
    Receivable(u"R", CRE, Extra.size() ? Extra : base);
    Sql(u"insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DESCONTO, TITULO) values ('01', 'R', 1, " + VDR +
        u", " + VDRDesconto + u", 'T-1')");
    Sql(u"insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DESCONTO, JUROS, "
        u"MULTA, EXPORTAXW) values ('01', 'R', 1, 1, '2024-04-12', " + Valor + u", " + Desconto + u", 0, 0, 1)");
    // The financial posting gets the settlement's Valor and is linked by receivable, instalment
    // and settlement number. Unlike the card and cheque links, this one has no date.
    Posting(u"L1", u"D", Valor, u"CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL", u"'R', 1, 1");
  }

  TListaLancamentos& GeraBVD() { return Gera(&TLancamentosAGerar::GeraBVD, u"R", 1, 1); }
  // Puts the key of settlement R/1/1 into a filter, as the generator copies its master filter.
  static void ChaveR(TFiltroProvisoes& f) {
    f.EMP_Codigo = u"01";
    f.Codigo_Pai = u"R";
    f.Sequencial_Vencimento = 1;
    f.Sequencial = 1;
  }
};

TEST_F(MoneySettlementPostings, Legs) {
  struct Case {
    const char* name;
    const char16_t *cre, *pis, *valor, *desconto;
    bool pisPosted;
    // With PIS posted, the settlement of 90 covers the whole net of 100 - 10. The customer is
    // credited 100, and 90 of money plus 10 of tax make up the debit. In the last case 50 - 50
    // leaves no money, so the received leg is left out.
    const char* legs;
  } cases[] = {
      {"plain", u"100", u"0", u"100", u"0", false, "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 100,00 #1"},
      {"PIS posted as a leg", u"100", u"10", u"90", u"0", true,
       "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 90,00 #1; D 2.1.5.01 0001 CR01 10,00 #3 PIS"},
      {"discount of the whole value: no received leg", u"100", u"0", u"50", u"50", false,
       "C 1.1.2.01 0001 CR01 50,00 #1; D 3.1.2 0001 CR01 50,00 #2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again for each case because Settlement inserts the same receivable, instalment and
    // settlement each time.
    SetUp();
    SetSetting(u"EXPPISCOFINSCSLLCOMP", c.pisPosted);
    Settlement(c.cre, u"100", u"0", c.valor, c.desconto, {{u"CRS_CODIGO", u"'S1'"}, {u"PIS", String(c.pis)}});
    TListaLancamentos& lancamentos = GeraBVD();
    ASSERT_EQ(lancamentos.Count(), 1);
    const TLancamento& lan = *lancamentos.Items(0);
    EXPECT_EQ(lan.Origem, tolBVD);
    EXPECT_EQ(lan.DadosMapeamento.Codigo_Pai, u"R");
    EXPECT_EQ(Pernas(lan), c.legs);
    EXPECT_EQ(Saldo(lan), 0);
  }
}

// Interest of 5,00 carried in by a renegotiation: the customer is credited the principal less it,
// the money received is debited whole and the interest credited on leg 2.
TEST_F(MoneySettlementPostings, RenegotiatedReceivable) {
  // The receivable is worth 100 but its instalment and settlement 105: the extra 5 is the interest
  // brought in by the CRR row below.
  Settlement(u"100", u"105", u"0", u"105", u"0");
  Sql(u"update CRE set RENEGOCIADO = 1 where CODIGO = 'R'");
  // VDR_DESTINO ties the charge to instalment 1, the one being settled.
  Sql(u"insert into CRR (EMP_CODIGO, CRE_DESTINO, CRE_ORIGEM, SEQUENCIAL, VDR_DESTINO, JUROS, DESCONTO, MULTA) "
      u"values ('01', 'R', 'X', 1, 1, 5, 0, 0)");
  const TLancamento& lan = *GeraBVD().Items(0);
  EXPECT_EQ(Pernas(lan),
            "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 105,00 #1; C 3.1.1 0001 CR01 5,00 #2");
  EXPECT_EQ(Saldo(lan), 0);
}

// With all three settings off and no single-posting mark the tax share is not computed: the
// customer is credited the principal, ValorLiquidoCRE stays 0 and no tax leg follows. The
// sub-generator keeps what it read and appends to the caller's list without clearing it.
TEST_F(MoneySettlementPostings, NoTaxShareWithoutComposition) {
  Settlement(u"100", u"100", u"0", u"90", u"0", {{u"CRS_CODIGO", u"'S1'"}, {u"PIS", u"10"}, {u"IRRF", u"5"}});
  TGeradorBVD bvd;
  ChaveR(bvd.Filtro());
  TListaLancamentos lancamentos;
  // A posting already in the list. It must still be there afterwards, so the one built here is
  // found at index 1.
  lancamentos.Add(new TLancamento);
  bvd.PopulaListaLancamentos(lancamentos);
  ASSERT_EQ(lancamentos.Count(), 2);
  ASSERT_EQ(bvd.ListaProvisoes().Count(), 1);
  const TProvisaoBVD& p = *bvd.ListaProvisoes().Items(0);
  // Zero shows that the apportionment did not run at all; had it run, the net value would hold an
  // amount.
  EXPECT_EQ(p.ValorLiquidoCRE, 0);
  EXPECT_EQ(p.ValorPIS, 10);  // the receivable's total, not apportioned
  EXPECT_EQ(p.LANHist.Codigo, u"L1");
  EXPECT_EQ(Pernas(*lancamentos.Items(1)), "C 1.1.2.01 0001 CR01 90,00 #1; D 1.1.1.01 0001 CR01 90,00 #1");
}

TEST_F(MoneySettlementPostings, ZeroSettlementIsNotRead) {
  // The settlement is marked for export and linked like the others, so its value of zero is the
  // only reason for leaving it out.
  Settlement(u"100", u"100", u"0", u"0", u"0");
  EXPECT_EQ(GeraBVD().Count(), 0);
}

TEST_F(MoneySettlementPostings, CustomerAdvance) {
  Settlement(u"100", u"100", u"0", u"100", u"0");
  Sql(u"insert into ACD (EMP_CODIGO, ACL_CODIGO, CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL) "
      u"values ('01', 'A1', 'R', 1, 1)");
  EXPECT_EQ(Pernas(*GeraBVD().Items(0)), "D 2.1.9.01 0001 CR01 100,00 #1; C 1.1.2.01 0001 CR01 100,00 #1");
}

TEST_F(MoneySettlementPostings, ThreeEqualAllocations) {
  Settlement(u"300", u"100", u"0", u"100", u"0");
  RevenueAllocation(u"R", u"E1", u"S1", u"R1", u"100");
  RevenueAllocation(u"R", u"E1", u"S2", u"R1", u"100");
  RevenueAllocation(u"R", u"E2", u"S1", u"R2", u"100");
  // 100 × 100 / 300 gives 33,33 twice, and the last allocation takes 33,34. Both sides are split
  // by the same rule, so each adds up to 100 and the posting balances.
  EXPECT_EQ(Pernas(*GeraBVD().Items(0)),
            "C 1.1.2.01 0001 CR01 33,33 #1; C 1.1.2.01 0001 CR02 33,33 #1; C 1.1.2.01 0002 CR01 33,34 #1; "
            "D 1.1.1.01 0001 CR01 33,33 #1; D 1.1.1.01 0001 CR02 33,33 #1; D 1.1.1.01 0002 CR01 33,34 #1");
}

// The expected discount 10.00 of an instalment of 100.00 against a settlement of 50.00: only the
// difference to the expected share (5.00) is posted, on the side of the difference.
TEST_F(MoneySettlementPostings, ExpectedDiscount) {
  struct Case {
    const char* name;
    const char16_t* desconto;
    bool allocations;
    const char* tipo;
    // The expected share is 10 × 50 / 100 = 5. A discount of 8 is 3 above it and posted as a
    // debit; one of 2 is 3 below it and posted as a credit. When they are equal the type is "N"
    // and the field holds the discount of 5, not a difference of 0.
    double diferenca;
    // 50 less the expected share of 5 is 45, whether the discount was above or below it. In the
    // equal case the full 50 is credited.
    double cliente;  // the customer legs together
    const char* desconto_leg;  // "" when none
  } cases[] = {
      {"above the share", u"8", false, "D", 3, 45, "D 3.1.2 0001 CR01 3,00 #2"},
      {"below the share", u"2", false, "C", 3, 45, "C 3.1.2 0001 CR01 3,00 #2"},
      {"equal to the share", u"5", false, "N", 5, 50, ""},
      {"above, two allocations", u"8", true, "D", 3, 45, "D 3.1.2 0001 CR01 3,00 #2"},
      {"below, two allocations", u"2", true, "C", 3, 45, "C 3.1.2 0001 CR01 3,00 #2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetSetting(u"ENVIADESCPREVISTO", true);
    Settlement(u"100", u"100", u"10", u"50", c.desconto);
    if (c.allocations) {
      // The allocations split the customer's credit into several legs, which is why the test adds
      // them up and does not look for one leg.
      RevenueAllocation(u"R", u"E1", u"S1", u"R1", u"70");
      RevenueAllocation(u"R", u"E2", u"S2", u"R2", u"30");
    }
    const TLancamento& lan = *GeraBVD().Items(0);
    double cliente = 0;
    std::string descontoLeg;
    for (int i = 0; i < lan.ListaCompLan.Count(); ++i) {
      const TCompLAN& leg = *lan.ListaCompLan.Items(i);
      if (leg.NumeroConta == u"1.1.2.01") cliente += TConversorDeDados::ConverteValorToFloat(leg.ValorAbsMovConta);
      if (leg.NumeroConta == u"3.1.2")
        descontoLeg = StringToUtf8(leg.CredDeb + u" " + leg.NumeroConta + u" " + leg.Est + u" " + leg.CRS + u" " +
                                   leg.ValorAbsMovConta + u" #" + Trim(leg.SeqLanData));
    }
    EXPECT_NEAR(cliente, c.cliente, 1e-9) << Pernas(lan);
    EXPECT_EQ(descontoLeg, c.desconto_leg);
    if (std::string(c.tipo) != "N") {
      // For a discount of 8 the money is 42: 42 + 3 debited against 45 credited. For 2 it is 48:
      // 48 debited against 45 + 3 credited.
      EXPECT_EQ(Saldo(lan), 0) << Pernas(lan);
    }

    // The same figures put straight into a provision, so the analysis is checked apart from the
    // reading and the legs.
    TProvisaoBVD analise;
    analise.Valor = 50;
    analise.Venc_Valor = 100;
    analise.VDR_Desconto = 10;
    analise.Desconto = TConversorDeDados::ConverteValorToFloat(c.desconto);
    analise.AtualizaValoresDescontos();
    EXPECT_EQ(StringToUtf8(analise.TipoMovimento), c.tipo);
    EXPECT_DOUBLE_EQ(analise.ValorDesconto, c.diferenca);
    // The settlement's own discount is kept whole beside the computed difference.
    EXPECT_DOUBLE_EQ(analise.ValorDescBaixa, analise.Desconto);
  }
}

// ---- receivable settlements by card and by cheque

class CardChequeSettlementPostings : public SettlementPostings {
 protected:
  void SetUp() override {
    SettlementPostings::SetUp();
    Sql(u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R3', 'Taxas', '3.1.3')");
    // Has to follow the base SetUp, because it replaces the DESCCONCEDIDO stored there. Discounts
    // now go to R3, account 3.1.3, and so can be told from the fine on 3.1.2.
    for (const auto& [key, value] : Settings{{u"TAXAADC", u"R3"},
                                             {u"DESCCONCEDIDO", u"R3"},
                                             {u"HPTAXASADC", u""},
                                             {u"HPJUROSRECEBIDOS", u""},
                                             {u"HPMULTAAPLICADA", u""},
                                             {u"HPDESCCONCEDIDOS", u""}})
      SetSetting(key, value);
  }

  // Receivable R (value CRE, Extra columns) with instalment 1 in Tabela (VCR by the card
  // administrator "Visa", or VHR, cheque "000123").
  static void Instalment1(const String& Tabela, const String& CRE,
                          std::initializer_list<std::pair<String, String>> Extra) {
    Receivable(u"R", CRE, Extra);
    // The table chooses the kind of instalment. Both get number 1 and a value of 100, and the text
    // that ends up in the history is "Visa" for the card and "000123" for the cheque.
    if (Tabela == u"VCR") {
      Sql(u"insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'A', 'Visa')");
      Sql(u"insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, ADC_CODIGO, VALOR) values ('01', 'R', 1, 'A', 100)");
    } else {
      Sql(u"insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, NUMERO, VALOR) values ('01', 'R', 1, '000123', 100)");
    }
  }

  // Card settlement Sequencial of R/1 on 12/04/2024 with its financial posting L<Sequencial>.
  static void Card(int Sequencial, const String& Valor, const String& Taxa, const String& Extra = u"") {
    const String seq = IntToStr(Sequencial);
    // Extra is a cancellation date given as an SQL literal. The column and its value are both
    // added only when it is present, so the two lists keep the same length.
    Sql(u"insert into BVC (EMP_CODIGO, VCR_CRE_CODIGO, VCR_SEQUENCIAL, DATA, SEQUENCIAL, VALOR, TAXA, EXPORTAXW" +
        String(Extra.empty() ? u"" : u", DTCANCEL") + u") values ('01', 'R', 1, '2024-04-12', " + seq + u", " + Valor +
        u", " + Taxa + u", 1" + (Extra.empty() ? String() : u", " + Extra) + u")");
    // The date is part of the link, as it is part of a card settlement's key. The code L<number>
    // lets a test see which posting was matched.
    Posting(u"L" + seq, u"C", Valor, u"CRE_CODIGO, BVC_VCR_SEQUENCIAL, BVC_DATA, BVC_SEQUENCIAL",
            u"'R', 1, '2024-04-12', " + seq);
  }

  // Cheque settlement 1 of R/1 on 12/04/2024 with its financial posting L1.
  static void Cheque(const String& Valor, const String& Desconto, const String& Juros) {
    Sql(u"insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, DATA, SEQUENCIAL, VALOR, DESCONTO, JUROS, "
        u"EXPORTAXW) values ('01', 'R', 1, '2024-04-12', 1, " + Valor + u", " + Desconto + u", " + Juros + u", 1)");
    // The posting carries the bare Valor, without interest or discount; the received leg works
    // those in from the settlement's own columns.
    Posting(u"L1", u"H", Valor, u"CRE_CODIGO, BVH_VHR_SEQUENCIAL, BVH_DATA, BVH_SEQUENCIAL", u"'R', 1, '2024-04-12', 1");
  }

  // A renegotiation row that carried charges into instalment 1 of R.
  static void Renegotiation(int Sequencial, const String& Juros, const String& Multa, const String& Desconto) {
    // Both the mark on the receivable and the CRR row are set, as in a renegotiated receivable.
    // Sequencial keeps several rows for the same instalment apart.
    Sql(u"update CRE set RENEGOCIADO = 1 where CODIGO = 'R'");
    Sql(u"insert into CRR (EMP_CODIGO, CRE_DESTINO, CRE_ORIGEM, SEQUENCIAL, VHR_DESTINO, JUROS, MULTA, DESCONTO) "
        u"values ('01', 'R', 'X', " + IntToStr(Sequencial) + u", 1, " + Juros + u", " + Multa + u", " + Desconto + u")");
  }

  // The due date is passed as 0 and the settlement date is given instead: the reverse of the
  // payable settlements, whose key holds the due date.
  TListaLancamentos& GeraBVC() { return Gera(&TLancamentosAGerar::GeraBVC, u"R", 1, 1, 0, EncodeDate(2024, 4, 12)); }
  TListaLancamentos& GeraBVH() { return Gera(&TLancamentosAGerar::GeraBVH, u"R", 1, 1, 0, EncodeDate(2024, 4, 12)); }
};

TEST_F(CardChequeSettlementPostings, CardLegs) {
  struct Case {
    const char* name;
    const char16_t *cre, *pis, *valor, *taxa;
    bool pisPosted, advance;
    // The fee comes out of the money and not out of the customer's credit: 100 - 3.50 = 96,50.
    // With PIS posted, 90 - 2 = 88 of money, 2 of fee and 10 of tax together match the credit of
    // 100.
    const char* legs;
  } cases[] = {
      {"fee", u"100", u"0", u"100", u"3.5", false, false,
       "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 96,50 #1; D 3.1.3 0001 CR01 3,50 #2"},
      {"no fee: no fee leg, the whole value received", u"100", u"0", u"100", u"0", false, false,
       "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 100,00 #1"},
      {"tax composition: the net credit, taxes from 3 after the fee", u"100", u"10", u"90", u"2", true, false,
       "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 88,00 #1; D 3.1.3 0001 CR01 2,00 #2; "
       "D 2.1.5.01 0001 CR01 10,00 #3 PIS"},
      {"customer advance", u"100", u"0", u"100", u"0", false, true,
       "D 2.1.9.01 0001 CR01 100,00 #1; C 1.1.2.01 0001 CR01 100,00 #1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetSetting(u"EXPPISCOFINSCSLLCOMP", c.pisPosted);
    Instalment1(u"VCR", c.cre, {{u"CRS_CODIGO", u"'S1'"}, {u"PIS", String(c.pis)}});
    Card(1, c.valor, c.taxa);
    // The advance row names the settlement by its full key, date included.
    if (c.advance)
      Sql(u"insert into ACC (EMP_CODIGO, ACL_CODIGO, CRE_CODIGO, BVC_VCR_SEQUENCIAL, BVC_DATA, BVC_SEQUENCIAL) "
          u"values ('01', 'A1', 'R', 1, '2024-04-12', 1)");
    TListaLancamentos& lancamentos = GeraBVC();
    ASSERT_EQ(lancamentos.Count(), 1);
    const TLancamento& lan = *lancamentos.Items(0);
    EXPECT_EQ(Pernas(lan), c.legs);
    EXPECT_EQ(Saldo(lan), 0);
    EXPECT_EQ(lan.Origem, tolBVC);
    EXPECT_EQ(lan.DtFatoContabil, u"20240412");
    // The title in the history is the card administrator's name, read through the instalment.
    EXPECT_EQ(lan.CompHist, u"Rec. cartão ref. título de nº: Visa");
    EXPECT_EQ(lan.DadosMapeamento.Codigo_Pai, u"R");
    EXPECT_EQ(lan.DadosMapeamento.Sequencial_Venc, 1);
    EXPECT_EQ(lan.DadosMapeamento.Sequencial_QP, 1);
  }
}

// The key needs the date: without it every live, marked card settlement is read.
TEST_F(CardChequeSettlementPostings, CardSelection) {
  Instalment1(u"VCR", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  // Four settlements, of which only 1 and 4 can be read: 2 loses its export mark in the update and
  // 3 has a cancellation date.
  Card(1, u"40", u"0");
  Card(2, u"30", u"0");
  Card(3, u"30", u"0", u"'2024-04-13'");
  Sql(u"update BVC set EXPORTAXW = 0 where SEQUENCIAL = 2");
  Card(4, u"20", u"1");
  // Returns the settlement numbers in sorted order, so the check does not depend on the order of
  // the read.
  const auto lidas = [](TGeradorBVC& gerador) {
    std::vector<int> sequenciais;
    for (int i = 0; i < gerador.ListaProvisoes().Count(); ++i)
      sequenciais.push_back(gerador.ListaProvisoes().Items(i)->Sequencial);
    std::sort(sequenciais.begin(), sequenciais.end());
    return sequenciais;
  };
  for (const TDateTime data : {TDateTime(0), EncodeDate(2024, 4, 12)}) {
    SCOPED_TRACE(data == 0 ? "no date" : "with the date");
    TGeradorBVC bvc;
    TFiltroBVC& f = bvc.Filtro();
    f.EMP_Codigo = u"01";
    f.Codigo_Pai = u"R";
    f.Sequencial_Vencimento = 1;
    // Settlement 4 is asked for in both passes. Without the date the number is not applied and 1
    // comes along as well.
    f.Sequencial = 4;
    f.Data = data;
    TListaLancamentos lancamentos;
    bvc.PopulaListaLancamentos(lancamentos);
    EXPECT_EQ(lidas(bvc), data == 0 ? (std::vector<int>{1, 4}) : (std::vector<int>{4}));
    const TProvisaoBVC& p = *bvc.ListaProvisoes().Items(bvc.ListaProvisoes().Count() - 1);
    EXPECT_EQ(p.Titulo, u"Visa");
    // With several settlements on one instalment and date, only the number tells their postings
    // apart. This fails if a provision picks up another one's posting.
    EXPECT_EQ(p.LANHist.Codigo, u"L" + IntToStr(p.Sequencial));
    EXPECT_EQ(p.LANHist.DataVenc, EncodeDate(2024, 4, 12));
  }
}

TEST_F(CardChequeSettlementPostings, ChequeLegs) {
  struct Case {
    const char* name;
    const char16_t *irrf, *valor, *desconto, *juros;
    // Charges carried in by renegotiation lower the customer's credit and are posted on their own.
    // 100 - 3 - 5 = 92 is credited while the money stays at 100. The cheque's own interest of 2
    // joins the 3 in one leg of 5 and raises the money to 102. For two rows the sums are 3 of
    // interest and 1 of discount: 100 - 3 + 1 = 98.
    std::vector<std::vector<const char16_t*>> crr;  // juros, multa, desconto per row
    bool irrfPosted, advance;
    const char* legs;
  } cases[] = {
      {"interest and discount", u"0", u"100", u"1", u"2", {}, false, false,
       "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 101,00 #1; C 3.1.1 0001 CR01 2,00 #2; "
       "D 3.1.3 0001 CR01 1,00 #2"},
      {"renegotiated fine and interest", u"0", u"100", u"0", u"0", {{u"3", u"5", u"0"}}, false, false,
       "C 1.1.2.01 0001 CR01 92,00 #1; D 1.1.1.01 0001 CR01 100,00 #1; C 3.1.1 0001 CR01 3,00 #2; "
       "C 3.1.2 0001 CR01 5,00 #2"},
      {"renegotiated interest besides the cheque's", u"0", u"100", u"0", u"2", {{u"3", u"5", u"0"}}, false, false,
       "C 1.1.2.01 0001 CR01 92,00 #1; D 1.1.1.01 0001 CR01 102,00 #1; C 3.1.1 0001 CR01 5,00 #2; "
       "C 3.1.2 0001 CR01 5,00 #2"},
      {"two renegotiation rows: their sums", u"0", u"100", u"0", u"0", {{u"1", u"0", u"0"}, {u"2", u"0", u"1"}},
       false, false,
       "C 1.1.2.01 0001 CR01 98,00 #1; D 1.1.1.01 0001 CR01 100,00 #1; C 3.1.1 0001 CR01 3,00 #2; "
       "D 3.1.3 0001 CR01 1,00 #2"},
      {"IRRF posted: the net credit, the tax leg", u"10", u"90", u"0", u"0", {}, true, false,
       "C 1.1.2.01 0001 CR01 100,00 #1; D 1.1.1.01 0001 CR01 90,00 #1; D 2.1.5.04 0001 CR01 10,00 #3 IRRF"},
      {"customer advance", u"0", u"100", u"0", u"0", {}, false, true,
       "D 2.1.9.01 0001 CR01 100,00 #1; C 1.1.2.01 0001 CR01 100,00 #1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh start for each case, since the same receivable R and cheque settlement are inserted
    // again.
    SetUp();
    SetSetting(u"EXPIMPCAIXACOMP", c.irrfPosted);
    Instalment1(u"VHR", u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"IRRF", String(c.irrf)}});
    Cheque(c.valor, c.desconto, c.juros);
    int linha = 0;
    // The rows are numbered from 1, so two renegotiation rows of one case get different keys.
    for (const auto& r : c.crr) Renegotiation(++linha, r[0], r[1], r[2]);
    if (c.advance)
      Sql(u"insert into ACH (EMP_CODIGO, ACL_CODIGO, CRE_CODIGO, BVH_VHR_SEQUENCIAL, BVH_DATA, BVH_SEQUENCIAL) "
          u"values ('01', 'A1', 'R', 1, '2024-04-12', 1)");
    TListaLancamentos& lancamentos = GeraBVH();
    ASSERT_EQ(lancamentos.Count(), 1);
    const TLancamento& lan = *lancamentos.Items(0);
    EXPECT_EQ(Pernas(lan), c.legs);
    EXPECT_EQ(Saldo(lan), 0);
    EXPECT_EQ(lan.Origem, tolBVH);
    EXPECT_EQ(lan.CompHist, u"Rec. cheque ref. título de nº: 000123");
    EXPECT_EQ(lan.DadosMapeamento.Codigo_Pai, u"R");
  }
}

TEST_F(CardChequeSettlementPostings, ReturnedOrCancelledChequesAreNotRead) {
  struct Case {
    const char* name;
    // Run after the inserts, so each case differs from the live one in a single column. The empty
    // text of the first case means no update.
    const char16_t* update;
    int count;
  } cases[] = {
      {"live", u"", 1},
      {"returned", u"update BVH set DTDEVOLUCAO = '2024-04-20'", 0},
      {"cancelled", u"update BVH set DTCANCEL = '2024-04-13'", 0},
      {"not marked for the export", u"update BVH set EXPORTAXW = 0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Instalment1(u"VHR", u"100", {{u"CRS_CODIGO", u"'S1'"}});
    Cheque(u"100", u"0", u"0");
    if (*c.update) Sql(c.update);
    EXPECT_EQ(GeraBVH().Count(), c.count);
  }
}

// ---- through the dispatch

class SettlementDispatch : public SettlementPostings {
 protected:
  void SetUp() override {
    SettlementPostings::SetUp();
    // The server has to be running before the settings are stored, because its address goes into
    // ENDERECOWSXW.
    server = std::make_unique<XWTestServer>(200, "segredo");
    for (const auto& [key, value] : Settings{{u"ENVIARLANWSCONTABIL", true},
                                             {u"ENDERECOWSXW", Utf8ToString(server->Url())},
                                             {u"USUARIOWSXW", u"ana"},
                                             {u"PASSWORDWSXW", u"segredo"},
                                             {u"EMPCONTABIL", u"77"}})
      SetSetting(key, value);
    // The establishments get the same company number as the EMPCONTABIL setting above.
    Sql(u"update EST set EMPCONTABIL = '77'");
    RegistraDespachoContabilWeb();
  }
  // The registered service and the proxy live outside the fixture. Both are dropped here, so a
  // later test does not go on using them after this test's server is gone.
  void TearDown() override {
    SetFacadeService(&TFacadeServices::AccountingExport, {});
    LiberaProxyIXW();
  }

  // The rows of a link table as "key columns... SEQUENCIAL".
  static std::vector<std::string> Vinculos(const String& sql) {
    std::vector<std::string> rows;
    // The query is created by the holder, so the holder must stay in scope while q is read.
    IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* q = holder->NewQuery(sql);
    q->Open();
    // Reads one column by name, so each select passed in has to call its joined key LINHA.
    for (q->First(); !q->Eof(); q->Next()) rows.push_back(StringToUtf8(q->FieldByName(u"LINHA")->AsString()));
    return rows;
  }

  std::unique_ptr<XWTestServer> server;
};

TEST_F(SettlementDispatch, SettlementsReachTheServiceAndTheirLinkTables) {
  Receivable(u"R", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Sql(u"insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DESCONTO) values ('01', 'R', 1, 100, 0)");
  // Settlement 2 of instalment 1: the two numbers differ on purpose, so a link row with them
  // swapped would read "R 2 1".
  Sql(u"insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DESCONTO, JUROS, "
      u"MULTA, EXPORTAXW) values ('01', 'R', 1, 2, '2024-04-12', 100, 0, 0, 0, 1)");
  Posting(u"L1", u"D", u"100", u"CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL", u"'R', 1, 2");
  Payable(u"P1", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  PayableInstalment(u"P1", 1);
  Sql(u"insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DESCONTO, "
      u"JUROS, MULTA, EXPORTAXW) values ('01', 'P1', '2024-04-10', 1, 3, '2024-04-12', 100, 0, 0, 0, 1)");
  Posting(u"L2", u"P", u"100", u"CPG_CODIGO, BVP_VCP_DATA, BVP_VCP_SEQUENCIAL, BVP_SEQUENCIAL",
          u"'P1', '2024-04-10', 1, 3");

  // The key goes in as company, receivable, instalment, settlement number. The order counts,
  // because the values carry no names.
  TDespachoContabilWeb::EnviarLancamentoParaContabilidade(
      *DefaultServerConnection(), {Variant(u"01"), Variant(u"R"), Variant(1), Variant(2)}, tolBVD, u"E1", true);
  // A payable's key has the due date between the payable and the instalment, so it has five parts.
  TDespachoContabilWeb::EnviarLancamentoParaContabilidade(
      *DefaultServerConnection(),
      {Variant(u"01"), Variant(u"P1"), Variant::FromDate(EncodeDate(2024, 4, 10)), Variant(1), Variant(3)}, tolBVP,
      u"E1", true);
  EXPECT_EQ(Vinculos(u"select CODIGO_PAI || ' ' || SEQ_VENC || ' ' || SEQUENCIAL_QP as LINHA from LCT_BVD"),
            std::vector<std::string>{"R 1 2"});
  EXPECT_EQ(Vinculos(u"select CODIGO_PAI || ' ' || SEQ_VENC || ' ' || SEQUENCIAL_QP || ' ' || "
                     u"extract(day from DATA_VENC) as LINHA from LCT_BVP"),
            std::vector<std::string>{"P1 1 3 10"});
  int inclusoes = 0;
  for (const XWTestCall& call : server->Calls()) inclusoes += call.Operation == "IncluiLancamento" ? 1 : 0;
  // One call for each of the two settlements sent.
  EXPECT_EQ(inclusoes, 2);
}

TEST_F(SettlementDispatch, CardAndChequeSettlementsReachTheServiceAndTheirLinkTables) {
  Receivable(u"R", u"200", {{u"CRS_CODIGO", u"'S1'"}});
  // The card takes instalment 1 and the cheque instalment 2 of the same receivable. Their dates
  // and settlement numbers differ too, so a row in the wrong link table is easy to spot.
  Sql(u"insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'R', 1, 100)");
  Sql(u"insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, NUMERO, VALOR) values ('01', 'R', 2, '000123', 100)");
  Sql(u"insert into BVC (EMP_CODIGO, VCR_CRE_CODIGO, VCR_SEQUENCIAL, DATA, SEQUENCIAL, VALOR, TAXA, EXPORTAXW) "
      u"values ('01', 'R', 1, '2024-04-12', 1, 100, 0, 1)");
  Posting(u"L1", u"C", u"100", u"CRE_CODIGO, BVC_VCR_SEQUENCIAL, BVC_DATA, BVC_SEQUENCIAL", u"'R', 1, '2024-04-12', 1");
  Sql(u"insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, DATA, SEQUENCIAL, VALOR, DESCONTO, JUROS, "
      u"EXPORTAXW) values ('01', 'R', 2, '2024-04-15', 3, 100, 0, 0, 1)");
  Posting(u"L2", u"H", u"100", u"CRE_CODIGO, BVH_VHR_SEQUENCIAL, BVH_DATA, BVH_SEQUENCIAL", u"'R', 2, '2024-04-15', 3");

  for (int vez = 0; vez < 2; ++vez) {  // the second send replaces what the first one linked
    // Here the key runs company, receivable, instalment, settlement date, settlement number: the
    // date comes after the instalment, not before it as for a payable.
    TDespachoContabilWeb::EnviarLancamentoParaContabilidade(
        *DefaultServerConnection(),
        {Variant(u"01"), Variant(u"R"), Variant(1), Variant::FromDate(EncodeDate(2024, 4, 12)), Variant(1)}, tolBVC,
        u"E1", true);
    TDespachoContabilWeb::EnviarLancamentoParaContabilidade(
        *DefaultServerConnection(),
        {Variant(u"01"), Variant(u"R"), Variant(2), Variant::FromDate(EncodeDate(2024, 4, 15)), Variant(3)}, tolBVH,
        u"E1", true);
  }
  // Both link tables have the same columns, so one select serves for both with the table name
  // added at the end. Only the day of the date is compared.
  const String colunas = u"select CODIGO_PAI || ' ' || SEQ_VENC || ' ' || extract(day from DATA_BAIXA) || ' ' || "
                         u"SEQUENCIAL_QP as LINHA from ";
  // A single row after two sends: the second one took the place of the first and did not add to
  // it.
  EXPECT_EQ(Vinculos(colunas + u"LCT_BVC"), std::vector<std::string>{"R 1 12 1"});
  EXPECT_EQ(Vinculos(colunas + u"LCT_BVH"), std::vector<std::string>{"R 2 15 3"});
  int inclusoes = 0, exclusoes = 0;
  for (const XWTestCall& call : server->Calls()) {
    inclusoes += call.Operation == "IncluiLancamento" ? 1 : 0;
    exclusoes += call.Operation == "ExcluiLancamento" ? 1 : 0;
  }
  // Two settlements sent twice make four inclusions. Only the second round finds something already
  // sent, so there are two exclusions.
  EXPECT_EQ(inclusoes, 4);
  EXPECT_EQ(exclusoes, 2);
}
