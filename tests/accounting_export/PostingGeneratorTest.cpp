// The posting generator: the origin registry and its order, the base steps, and the legs of
// receivables (with IPI and ICMS substitution), payables, financial postings, transfers and
// advances, with the errors gathered or raised on the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GenerationDatabase.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

using Settings = std::vector<std::pair<const char16_t*, Variant>>;

// A step that writes its name into a log.
class EtapaDeTeste : public TEtapaOrigem {
 public:
  // The log is kept by reference and must outlive the step. The generator owns the registered
  // steps, so the log has to be declared before the generator.
  EtapaDeTeste(std::string nome, std::string& log) : fNome(std::move(nome)), fLog(log) {}
  void Gera(const TFiltroProvisoes& Filtro, TListaLancamentos&) override {
    // Writing the filter's code next to the name shows both that the step ran and that it was
    // given the generator's filter, as in "LAN(K) ".
    fLog += fNome + "(" + U8(Filtro.Codigo) + ") ";
  }

 private:
  std::string fNome;
  std::string& fLog;
};

// Twelve origins have a flag here. ECH and SITDIC have none in this list, so whether they run in
// the order test is decided by something else.
void MarcaTodas(TLancamentosAGerar& g) {
  g.GeraLAN = g.GeraTCF = g.GeraCPG = g.GeraCRE = g.GeraBVP = g.GeraBVD = true;
  g.GeraBVH = g.GeraBVC = g.GeraAFR = g.GeraDAF = g.GeraACL = g.GeraDAC = true;
}

}  // namespace

// The fixture adds the accounting settings the legs depend on and keeps the last generator alive,
// so a test can store rows, call Gera and then inspect the postings.
class PostingGenerator : public GenerationDatabaseTest {
 protected:
  // It is also called by hand in ReceivableLegs, after ResetSettings, to put these defaults back
  // between cases.
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    // The accounts all differ, so a leg posted to the wrong tax shows up in the text. IPI and ICMS
    // need two accounts apiece, one debited and one credited, because they get a posting of their
    // own.
    for (const auto& [key, value] : Settings{{u"PISEXPORTACONT", u"2.1.5.01"},
                                             {u"COFINSEXPORTACONT", u"2.1.5.02"},
                                             {u"CSLEXPORTACONT", u"2.1.5.03"},
                                             {u"IRRFEXPORTACONT", u"2.1.5.04"},
                                             {u"ISSEXPORTACONT", u"2.1.5.05"},
                                             {u"INSSEXPORTACONT", u"2.1.5.06"},
                                             {u"IPIEXPORTACONT", u"3.3.1"},
                                             {u"IPIRECEXPORTACONT", u"2.1.6.01"},
                                             {u"ICMSEXPORTACONT", u"3.3.2"},
                                             {u"ICMSRECEXPORTACONT", u"2.1.6.02"},
                                             {u"CNTCONTABDESCINCOND", u"3.4.1"},
                                             {u"DESCCONCEDIDO", u"R2"}})
      SetSetting(key, value);
  }

  // Generates the origin of one record (its flag set by Marca) and returns the postings.
  TGeradorDeLancamentos& Gera(const String& codigo, bool TLancamentosAGerar::*flag, const String& pai = u"") {
    // Every call replaces the generator and frees the former one, so a reference returned earlier,
    // or a posting reached through it, must not be used after the next call.
    gerador = std::make_unique<TGeradorDeLancamentos>(tpEnvioWebService);
    gerador->Filtro().EMP_Codigo = u"01";
    gerador->Filtro().Codigo = codigo;
    gerador->Filtro().Codigo_Pai = pai;
    // The pointer to member lets the caller name the flag to raise, so a single origin runs and
    // the postings counted afterwards are its own.
    gerador->LancamentosAGerar().*flag = true;
    gerador->GeraLancamentos();
    return *gerador;
  }

  std::unique_ptr<TGeradorDeLancamentos> gerador;
};

// Fake steps replace the real ones, so the log shows which origins run and in what order. ECH is
// reached only when sending by file with cheque integration on, and SITDIC in none of the three
// cases.
TEST_F(PostingGenerator, OriginsRunInRegistryOrder) {
  std::string log;
  // The index in this array is the step's value in TEtapa, so the names must follow the order of
  // that enum and number at least kEtapas. The running order differs from the order in which
  // MarcaTodas sets the flags.
  const char* nomes[] = {"LAN", "TCF", "CPG", "AFR", "DAF", "CRE", "ACL", "DAC",
                         "BVP", "BVD", "BVH", "BVC", "ECH", "SITDIC"};
  struct Case {
    const char* name;
    TTipoEnvioContabil modo;
    bool cheques;
    const char* esperado;
  } cases[] = {
      {"web service", tpEnvioWebService, true,
       "LAN(K) TCF(K) CPG(K) AFR(K) DAF(K) CRE(K) ACL(K) DAC(K) BVP(K) BVD(K) BVH(K) BVC(K) "},
      {"file with cheques", tpEnvioArquivo, true,
       "LAN(K) TCF(K) CPG(K) AFR(K) DAF(K) CRE(K) ACL(K) DAC(K) BVP(K) BVD(K) BVH(K) BVC(K) ECH(K) "},
      {"file without cheques", tpEnvioArquivo, false,
       "LAN(K) TCF(K) CPG(K) AFR(K) DAF(K) CRE(K) ACL(K) DAC(K) BVP(K) BVD(K) BVH(K) BVC(K) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(u"INTEGRACHEQUES", c.cheques);
    log.clear();
    TGeradorDeLancamentos g(c.modo);
    for (int i = 0; i < TGeradorDeLancamentos::kEtapas; ++i)
      g.RegistraEtapa(static_cast<TGeradorDeLancamentos::TEtapa>(i), std::make_unique<EtapaDeTeste>(nomes[i], log));
    g.Filtro().Codigo = u"K";
    MarcaTodas(g.LancamentosAGerar());
    // The error list is shared between generators. Were it not emptied at the start, this leftover
    // line would make the generation below raise at its end.
    ErrosIntegracaoXW().Add(u"de uma geração anterior");
    g.GeraLancamentos();  // the old line was cleared: nothing raised
    EXPECT_EQ(log, c.esperado);
    EXPECT_EQ(g.LancamentosAGerar().TipoEnvioContabil, c.modo);
    // The flags are lowered once the generation is over, so running the same generator again
    // requires setting them again.
    EXPECT_FALSE(g.LancamentosAGerar().GeraLAN || g.LancamentosAGerar().GeraCRE || g.LancamentosAGerar().GeraDAC);
  }
}

// R1 exists only as a receivable, so with just that flag down the other origins look up the same
// code and find nothing. An unknown code such as R9 is no error either; it gives zero postings.
TEST_F(PostingGenerator, UnflaggedOrEmptyOriginsAddNothing) {
  Receivable(u"R1", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Instalment(u"VDR", u"R1", 1);
  TGeradorDeLancamentos g(tpEnvioWebService);
  g.Filtro().EMP_Codigo = u"01";
  g.Filtro().Codigo = u"R1";
  MarcaTodas(g.LancamentosAGerar());
  g.LancamentosAGerar().GeraCRE = false;
  g.GeraLancamentos();  // every other origin finds nothing under that code; settlements have no step yet
  EXPECT_EQ(g.Lancamentos().Count(), 0);
  EXPECT_EQ(Gera(u"R1", &TLancamentosAGerar::GeraCRE).Lancamentos().Count(), 1);
  EXPECT_EQ(Gera(u"R9", &TLancamentosAGerar::GeraCRE).Lancamentos().Count(), 0);
}

// The base steps are static and work on plain objects, so this test stores no rows.
TEST_F(PostingGenerator, BaseSteps) {
  TProvisao p;
  // Dates count days from 30/12/1899: 01/01/2024 is 45292, and 69 days later comes 45361.
  p.DtEmissao = 45361;  // 10/03/2024
  p.Valor = 12.5;
  p.SeqLancamento = 42;
  p.Codigo = u"X1";
  p.HIS_Codigo = u"H1";
  TLancamento lan;
  TGeradorPadrao::PreparaCabecalho(lan, p);
  // The sequence is right-aligned in ten characters, so 42 is preceded by eight spaces. The record
  // type and the identifier are joined without a separator into "10040".
  EXPECT_EQ(U8(lan.RegistroDados + lan.IdentificadorRegistro + u"|" + lan.DtFatoContabil + u"|" + lan.SeqLanData + u"|" +
               lan.CodHist + u"|" + lan.DadosMapeamento.Codigo),
            "10040|20240310|        42|H1|X1");
  EXPECT_EQ(lan.ValorTotMovimentado, 12.5);
  EXPECT_EQ(lan.DadosMapeamento.Sequencial_QP, 42);
  EXPECT_EQ(lan.Origem, tolCRE);
  // A zero sequence is written as an empty text, not as "0". The same posting is reused, so this
  // also proves that the padded 42 is replaced.
  p.SeqLancamento = 0;
  TGeradorPadrao::PreparaCabecalho(lan, p);
  EXPECT_EQ(U8(lan.SeqLanData), "");

  const String longo = u"Histórico com mais de quarenta caracteres, partido em pedaços";
  // The text has 61 characters. The leg keeps it whole, and what follows the first 40 is also
  // stored as a continuation piece, here a single one of 21 characters.
  TGeradorPadrao::AdicionaPartida(lan.ListaCompLan, u"C", u"1.1", u"0001", u"CR01", u"H2", longo, 3, -1234.5);
  const TCompLAN& leg = *lan.ListaCompLan.Items(0);
  // The amount keeps its minus sign, uses a comma for the decimals and has no thousands separator.
  EXPECT_EQ(U8(leg.CredDeb + u"|" + leg.SeqLanData + u"|" + leg.ValorAbsMovConta + u"|" + leg.CodHist), "C|         3|-1234,50|H2");
  EXPECT_EQ(leg.CompHist, longo);
  ASSERT_EQ(leg.ListaCompHistLan.Count(), 1);
  EXPECT_EQ(leg.ListaCompHistLan.Items(0)->CompHist, longo.substr(40));

  // The first history line becomes the posting's own text and the rest become continuations in the
  // same order, so three lines give one text and two pieces.
  for (const char16_t* texto : {u"primeiro", u"segundo", u"terceiro"})
    p.Historico.Add(new TCompHist)->CompHist = texto;
  TLancamento copia;
  TGeradorPadrao::CopiaHistorico(copia, p);
  EXPECT_EQ(U8(copia.CompHist), "primeiro");
  ASSERT_EQ(copia.ListaCompHistLan.Count(), 2);
  EXPECT_EQ(U8(copia.ListaCompHistLan.Items(1)->CompHist), "terceiro");
}

// The customer's debit is the value plus IPI and ICMS substitution, less what is withheld. With
// PIS 0,65, COFINS 3 and CSL -1 it is 97,35, and the debits add up to the credit of 100. IPI and
// substitution also open postings of their own. With both settings on, ISS and INSS are still
// deducted, giving 84, while the IRRF of 1,50 is left out.
TEST_F(PostingGenerator, ReceivableLegs) {
  struct Case {
    const char* name;
    Settings settings;
    std::vector<std::pair<String, String>> colunas;
    std::vector<std::string> postings;  // legs of each posting
  } cases[] = {
      {"plain", {}, {}, {"D 1.1.2.01 0001 CR01 100,00; C 3.1.1 0001 CR01 100,00"}},
      {"IPI 10,00: a second posting",
       {},
       {{u"VALORIPI", u"10"}},
       {"D 1.1.2.01 0001 CR01 110,00; C 3.1.1 0001 CR01 110,00", "D 3.3.1 0001 CR01 10,00; C 2.1.6.01 0001 CR01 10,00"}},
      {"IPI and ICMS substitution",
       {},
       {{u"VALORIPI", u"10"}, {u"VALORICMSSUBST", u"5"}},
       {"D 1.1.2.01 0001 CR01 115,00; C 3.1.1 0001 CR01 115,00", "D 3.3.1 0001 CR01 10,00; C 2.1.6.01 0001 CR01 10,00",
        "D 3.3.2 0001 CR01 5,00; C 2.1.6.02 0001 CR01 5,00"}},
      {"PIS, COFINS and CSL posted, a negative one too",
       {},
       {{u"PIS", u"0.65"}, {u"COFINS", u"3"}, {u"CSL", u"-1"}},
       {"D 1.1.2.01 0001 CR01 97,35; C 3.1.1 0001 CR01 100,00; D 2.1.5.01 0001 CR01 0,65; "
        "D 2.1.5.02 0001 CR01 3,00; D 2.1.5.03 0001 CR01 -1,00"}},
      {"PIS, COFINS and CSL compensated",
       {{u"EXPPISCOFINSCSLLCOMP", true}},
       {{u"PIS", u"0.65"}, {u"COFINS", u"3"}, {u"CSL", u"1"}},
       {"D 1.1.2.01 0001 CR01 100,00; C 3.1.1 0001 CR01 100,00"}},
      {"ISS and INSS whatever the settings",
       {{u"EXPPISCOFINSCSLLCOMP", true}, {u"EXPIMPCAIXACOMP", true}},
       {{u"ISS", u"5"}, {u"INSS", u"11"}, {u"IRRF", u"1.5"}},
       {"D 1.1.2.01 0001 CR01 84,00; C 3.1.1 0001 CR01 100,00; D 2.1.5.05 0001 CR01 5,00; D 2.1.5.06 0001 CR01 11,00"}},
      {"IRRF posted",
       {},
       {{u"IRRF", u"1.5"}},
       {"D 1.1.2.01 0001 CR01 98,50; C 3.1.1 0001 CR01 100,00; D 2.1.5.04 0001 CR01 1,50"}},
      {"discounts",
       {{u"ENVIADESCPREVISTO", true}, {u"UTILIZARDESCINCOND", true}},
       {{u"DESCONTOINCONDICIONAL", u"4"}},
       {"D 1.1.2.01 0001 CR01 97,00; C 3.1.1 0001 CR01 104,00; D 3.1.2 0001 CR01 3,00; D 3.4.1 0001 CR01 4,00"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A setting from one case would otherwise leak into the next, so they are wiped and the
    // fixture's defaults restored before the case adds its own.
    ResetSettings();
    SetUp();
    for (const auto& [key, value] : c.settings) SetSetting(key, value);
    const String codigo = u"R" + IntToStr(++n);
    Receivable(codigo, u"100");
    for (const auto& [coluna, valor] : c.colunas) Sql(u"update CRE set " + coluna + u" = " + valor + u" where CODIGO = '" + codigo + u"'");
    Sql(u"update CRE set CRS_CODIGO = 'S1' where CODIGO = '" + codigo + u"'");
    // The instalment carries an expected discount of 3 in every case, but it is posted only in the
    // last one, where ENVIADESCPREVISTO is on: the debits 97, 3 and 4 meet the credit of 104.
    Instalment(u"VDR", codigo, 1, false, u"3");
    TGeradorDeLancamentos& g = Gera(codigo, &TLancamentosAGerar::GeraCRE);
    // This must stop the case on a mismatch, because the loop below uses the same index on the
    // expected postings.
    ASSERT_EQ(g.Lancamentos().Count(), static_cast<int>(c.postings.size()));
    for (int i = 0; i < g.Lancamentos().Count(); ++i) {
      const TLancamento& lan = *g.Lancamentos().Items(i);
      EXPECT_EQ(Legs(lan), c.postings[i]) << i;
      EXPECT_EQ(lan.Origem, tolCRE);
      EXPECT_EQ(U8(lan.DadosMapeamento.Codigo), U8(codigo));
      EXPECT_EQ(U8(lan.DtFatoContabil), "20240310");
    }
  }
}

// The customer and revenue legs are both number 1, the taxes go on with 2 and 3, and the discount
// takes 2 again. Leg numbers are therefore not unique within a posting and can't serve as a key.
TEST_F(PostingGenerator, ReceivableHeadersAndLegNumbers) {
  Receivable(u"R1", u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"VALORIPI", u"10"}, {u"PIS", u"1"}, {u"ISS", u"2"},
                             {u"DESCONTOINCONDICIONAL", u"3"}, {u"HIS_CODIGO", u"'H1'"}});
  Instalment(u"VDR", u"R1", 1);
  TGeradorDeLancamentos& g = Gera(u"R1", &TLancamentosAGerar::GeraCRE);
  ASSERT_EQ(g.Lancamentos().Count(), 2);
  const TLancamento& cre = *g.Lancamentos().Items(0);
  EXPECT_EQ(U8(cre.CompHist), "Vr. venda a prazo ref. NF.: NF-R1");
  // The total moved is 100 plus the IPI of 10; the PIS and ISS withheld do not lower it.
  EXPECT_EQ(cre.ValorTotMovimentado, 110);
  std::string numeros, textos;
  for (int i = 0; i < cre.ListaCompLan.Count(); ++i) {
    numeros += U8(TrimSpaces(cre.ListaCompLan.Items(i)->SeqLanData)) + " ";
    // The bar after each text makes the blank ones visible: the first two legs have no text of
    // their own.
    textos += U8(cre.ListaCompLan.Items(i)->CompHist) + "|";
  }
  EXPECT_EQ(numeros, "1 1 2 3 2 ");
  EXPECT_EQ(textos, "||PIS|ISS|Desconto Incondicional|");
  EXPECT_EQ(U8(cre.ListaCompLan.Items(0)->CodHist), "H1");
  const TLancamento& ipi = *g.Lancamentos().Items(1);
  // The IPI posting writes its number as a bare "1", without the padding PreparaCabecalho gives,
  // so it is compared here without trimming.
  EXPECT_EQ(U8(ipi.SeqLanData + u"|" + ipi.CompHist + u"|" + ipi.ListaCompLan.Items(0)->CompHist + u"|" +
               ipi.ListaCompLan.Items(1)->CompHist),
            "1|IPI (Venda)|IPI|IPI a Recolher");
  EXPECT_EQ(ipi.ValorTotMovimentado, 10);
}

// A missing tax account does not stop the work. The error is gathered, the legs are finished, and
// EExpected is raised at the end with the gathered text.
TEST_F(PostingGenerator, BlankTaxAccountRaisesAfterTheGeneration) {
  SetSetting(u"ISSEXPORTACONT", u"");
  Receivable(u"R1", u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"ISS", u"5"}});
  Instalment(u"VDR", u"R1", 1);
  TGeradorDeLancamentos g(tpEnvioWebService);
  g.Filtro().EMP_Codigo = u"01";
  g.Filtro().Codigo = u"R1";
  g.LancamentosAGerar().GeraCRE = true;
  try {
    g.GeraLancamentos();
    FAIL() << "no error";
  } catch (const EExpected& e) {
    EXPECT_EQ(U8(e.Message()),
              "É necessário configurar a conta do ISS em: Utilitários - Configurações - Empresa - Financeiro - "
              "Integração - Contabilidade - Geral\r\n");
  }
  ASSERT_EQ(g.Lancamentos().Count(), 1);
  // The posting survives the exception with its amounts complete, 95 and 5 against 100. The two
  // spaces after the last D are the blank account.
  EXPECT_EQ(Legs(*g.Lancamentos().Items(0)), "D 1.1.2.01 0001 CR01 95,00; C 3.1.1 0001 CR01 100,00; D  0001 CR01 5,00");
  // The flag is lowered even when the generation ends by raising.
  EXPECT_FALSE(g.LancamentosAGerar().GeraCRE);
}

// With CONTACONTABILSER on, the revenue goes to the account of the service, 3.2.1, in place of the
// 3.1.1 seen in the other receivables.
TEST_F(PostingGenerator, ServiceLegs) {
  SetSetting(u"CONTACONTABILSER", true);
  Receivable(u"R1", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Instalment(u"VDR", u"R1", 1);
  Sql(u"insert into SER (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'SV', 'Serviço', '3.2.1')");
  Sql(u"insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, VALOR) values ('01', 'R1', 1, 'SV', 100)");
  // A service worth zero still gets a leg, and it falls on the debit side, unlike the credit of
  // the service worth 100.
  Sql(u"insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, VALOR) values ('01', 'R1', 2, 'SV', 0)");
  TGeradorDeLancamentos& g = Gera(u"R1", &TLancamentosAGerar::GeraCRE);
  ASSERT_EQ(g.Lancamentos().Count(), 1);
  // The two services of one receivable come in no fixed order.
  const std::string legs = Legs(*g.Lancamentos().Items(0));
  EXPECT_TRUE(legs == "D 1.1.2.01 0001 CR01 100,00; C 3.2.1 0001 CR01 100,00; D 3.2.1 0001 CR01 0,00" ||
              legs == "D 1.1.2.01 0001 CR01 100,00; D 3.2.1 0001 CR01 0,00; C 3.2.1 0001 CR01 100,00")
      << legs;
}

// No CRS_CODIGO is stored and no allocation either, so looking up the centre of the leg fails and
// the exception leaves Gera itself.
TEST_F(PostingGenerator, ReceivableWithoutAllocationsIsAListError) {
  Receivable(u"R1", u"100");
  Instalment(u"VDR", u"R1", 1);
  EXPECT_THROW(Gera(u"R1", &TLancamentosAGerar::GeraCRE), EListError);
}

// The tax name is checked by its text, so ISS is refused even though it is a tax known elsewhere.
// The refusal leaves no posting behind in the list.
TEST_F(PostingGenerator, OnlyIPIOrICMSSubstitutionPostings) {
  TGeradorDeLancamentos g(tpEnvioWebService);
  TProvisaoCRE p;
  try {
    g.GeraLancamentoImpostoCRE(p, u"ISS", u"", u"");
    FAIL() << "no error";
  } catch (const EExpected& e) {
    EXPECT_EQ(U8(e.Message()),
              "Tipo de imposto inválido. Só é permitido utilizar tipos de imposto \"IPI\" ou \"ICMS Substituição\".");
  }
  EXPECT_EQ(g.Lancamentos().Count(), 0);
}

// The ISS of 50 is shared in the proportion of the expenses, 400 to 600, hence 20 and 30. The
// expense legs grow to 420 and 630, and together they equal the credits of 1000, 20 and 30.
// Without COMPOSICAOIMPOSTOS the ISS appears in no leg and the total stays 1000.
TEST_F(PostingGenerator, PayableLegs) {
  SetSetting(u"FRN_ISS", u"FT");
  SetSetting(u"CRS_PADRAO", u"S1");  // the supplier's centre with two allocations
  SetSetting(u"HPPROVISAOCPG", u"@Fornecedor@ @TipoDocumento@ @Documento@");
  struct Case {
    const char* name;
    bool composicao;
    // The value 0.001 is not zero but is written as 0,00. In that case the supplier leg takes the
    // tax total of 50, while the total moved still adds the fraction and gives 50.001.
    const char16_t* valor;
    const char* legs;
    double total;
  } cases[] = {
      {"expenses only", false, u"1000", "C 2.1.1.01 0001 CR01 1000,00; D 3.1.1 0001 CR01 400,00; D 3.1.1 0001 CR02 600,00",
       1000},
      {"with the ISS allocated", true, u"1000",
       "C 2.1.1.01 0001 CR01 1000,00; C 2.1.3.01 0001 CR01 20,00; C 2.1.3.01 0001 CR02 30,00; "
       "D 3.1.1 0001 CR01 420,00; D 3.1.1 0001 CR02 630,00",
       1050},
      {"value 0,00: the tax total on the supplier", true, u"0.001",
       "C 2.1.1.01 0001 CR01 50,00", 50.001},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(u"COMPOSICAOIMPOSTOS", c.composicao);
    const String codigo = u"P" + IntToStr(++n);
    Payable(codigo, c.valor, {{u"ISSVALOR", u"50"}, {u"ORIGEMCPG", u"'O'"}});
    PayableInstalment(codigo, 1);
    if (String(c.valor) != u"0.001") {
      // S2 is inserted before S1, yet the expected legs begin with CR01, so the order of insertion
      // does not decide the order of the legs.
      ExpenseAllocation(codigo, u"E1", u"S2", u"R1", u"600");
      ExpenseAllocation(codigo, u"E1", u"S1", u"R1", u"400");
    } else {
      // This case has no allocation rows, so the centre and the class come from the payable
      // itself.
      Sql(u"update CPG set CRS_CODIGO = 'S1', CRD_CODIGO = 'R1' where CODIGO = '" + codigo + u"'");
    }
    TGeradorDeLancamentos& g = Gera(codigo, &TLancamentosAGerar::GeraCPG);
    ASSERT_EQ(g.Lancamentos().Count(), 1);
    const TLancamento& lan = *g.Lancamentos().Items(0);
    std::string legs = Legs(lan);
    // The case is about the supplier leg, which comes first, so the text is cut at the first
    // separator. With a single leg there is none, and the text stays whole.
    if (String(c.valor) == u"0.001") legs = legs.substr(0, legs.find(';'));  // the supplier leg
    EXPECT_EQ(legs, c.legs);
    EXPECT_EQ(lan.Origem, tolCPG);
    EXPECT_NEAR(lan.ValorTotMovimentado, c.total, 1e-9);
    // The template has three markers, and the document type is blank here, so two spaces remain
    // between the supplier and the document.
    EXPECT_EQ(U8(lan.CompHist), "Tintas  D-" + U8(codigo));
  }
}

TEST_F(PostingGenerator, FinancialPostingAndTransferLegs) {
  // The template fills in the account name and the history, giving "Caixa Acerto" for the posting.
  // The transfer below keeps its own history text.
  SetSetting(u"HPLAN", u"@ContaFinanceira@ @Obs@");
  Sql(u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, SEQUENCIAL, CRD_CODIGO, VALOR, ORIGEM, "
      u"HISTORICO, EXPORTAXW, NATUREZA, HIS_CODIGO) values ('01', 'L1', 'E1', 'C1', '2024-03-10', 7, 'R1', 130, 'M', "
      u"'Acerto', 1, 'E', 'H3')");
  Sql(u"insert into RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, NATUREZA) "
      u"values ('01', 'L1', 1, 'E1', 'S1', 'R1', 100, 'E')");
  Sql(u"insert into RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, NATUREZA) "
      u"values ('01', 'L1', 2, 'E1', 'S2', 'R2', 30, 'S')");
  TGeradorDeLancamentos& lan = Gera(u"L1", &TLancamentosAGerar::GeraLAN);
  ASSERT_EQ(lan.Lancamentos().Count(), 1);
  const TLancamento& l = *lan.Lancamentos().Items(0);
  // The centre of a posting with 2 allocations is the company's default (none here).
  EXPECT_EQ(Legs(l), "C 1.1.1.01 0001  130,00; D 3.1.1 0001 CR01 100,00; C 3.1.2 0001 CR02 30,00");
  EXPECT_EQ(l.Origem, tolLAN);
  // The total moved follows the prevailing nature, the entry of 100, and not the 130 stored on the
  // row.
  EXPECT_EQ(l.ValorTotMovimentado, 100);
  EXPECT_EQ(U8(l.CompHist + u"|" + TrimSpaces(l.SeqLanData)), "Caixa Acerto|7");

  Sql(u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
      u"HISTORICO, EXPORTAXW) values ('01', '2024-03-12', 3, 'E1', 'E2', 'C1', 'C2', 250, 'Reforço de caixa', 1)");
  SetSetting(u"CRSTCFWSXWCONTABIL", u"CR99");
  // Gera filters by code, but a transfer is found by date and sequence, so the generator is set up
  // by hand. This assignment frees the previous one, after which lan and l may no longer be read.
  gerador = std::make_unique<TGeradorDeLancamentos>(tpEnvioWebService);
  gerador->Filtro().EMP_Codigo = u"01";
  gerador->Filtro().Data = 45363;  // 12/03/2024
  gerador->Filtro().Sequencial = 3;
  gerador->LancamentosAGerar().GeraTCF = true;
  gerador->GeraLancamentos();
  ASSERT_EQ(gerador->Lancamentos().Count(), 1);
  const TLancamento& t = *gerador->Lancamentos().Items(0);
  // The account the money leaves is credited and the one it reaches is debited, each with its own
  // establishment, while both legs share the centre from the setting.
  EXPECT_EQ(Legs(t), "C 1.1.1.01 0001 CR99 250,00; D 1.1.1.02 0002 CR99 250,00");
  EXPECT_EQ(U8(t.CompHist + u"|" + TrimSpaces(t.ListaCompLan.Items(1)->SeqLanData)), "Reforço de caixa|3");
  EXPECT_EQ(t.Origem, tolTCF);
}

// A return mirrors its advance. The supplier advance debits the party and credits the bank
// account; its return swaps the sides. Customer advances run the other way round, and the party's
// leg comes first in all four.
TEST_F(PostingGenerator, AdvanceLegs) {
  // Each row stores its centre S1, so the legs read CR01 without any default centre being set. The
  // returns use account C2, which tells their bank leg from that of the advance.
  for (const char16_t* sql : {
           u"insert into AFR (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, FRN_CODIGO, VALOR, "
           u"EXPORTAXW) values ('01', 'A1', 'E1', 'C1', '2024-03-05', 'S1', 'F1', 300, 1)",
           u"insert into DAF (EMP_CODIGO, CODIGO, AFR_CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, "
           u"EXPORTAXW) values ('01', 'D1', 'A1', 'E1', 'C2', '2024-03-06', 'S1', 100, 1)",
           u"insert into ACL (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, CLI_CODIGO, VALOR, "
           u"EXPORTAXW) values ('01', 'C1', 'E1', 'C1', '2024-03-07', 'S1', 'K1', 400, 1)",
           u"insert into DAC (EMP_CODIGO, CODIGO, ACL_CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, "
           u"EXPORTAXW) values ('01', 'D1', 'C1', 'E1', 'C2', '2024-03-08', 'S1', 40, 1)",
       })
    Sql(sql);
  struct Case {
    const char* name;
    bool TLancamentosAGerar::*flag;
    const char16_t *codigo, *pai;
    TOrigemLancamentoWeb origem;
    const char* legs;
  } cases[] = {
      {"AFR", &TLancamentosAGerar::GeraAFR, u"A1", u"", tolAFR, "D 1.1.9.01 0001 CR01 300,00; C 1.1.1.01 0001 CR01 300,00"},
      {"DAF", &TLancamentosAGerar::GeraDAF, u"D1", u"A1", tolDAF, "C 1.1.9.01 0001 CR01 100,00; D 1.1.1.02 0001 CR01 100,00"},
      {"ACL", &TLancamentosAGerar::GeraACL, u"C1", u"", tolACL, "C 2.1.9.01 0001 CR01 400,00; D 1.1.1.01 0001 CR01 400,00"},
      {"DAC", &TLancamentosAGerar::GeraDAC, u"D1", u"C1", tolDAC, "D 2.1.9.01 0001 CR01 40,00; C 1.1.1.02 0001 CR01 40,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeradorDeLancamentos& g = Gera(c.codigo, c.flag, c.pai);
    ASSERT_EQ(g.Lancamentos().Count(), 1);
    const TLancamento& lan = *g.Lancamentos().Items(0);
    EXPECT_EQ(Legs(lan), c.legs);
    EXPECT_EQ(lan.Origem, c.origem);
    // The mapping carries the parent along with the code, since D1 is the code of both a supplier
    // return and a customer return. For an advance the parent part stays empty.
    EXPECT_EQ(U8(lan.DadosMapeamento.Codigo + u"|" + lan.DadosMapeamento.Codigo_Pai), U8(String(c.codigo) + u"|" + c.pai));
  }
}
