// Stock-account postings: which financial postings are read, their value and allocations on
// classes with a stock account, and the posting that debits the class and credits the stock.
#include <gtest/gtest.h>

#include <string>

#include "GenerationDatabase.h"
#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtGeradorSITDIC.h"
#include "framework/data/NqOneShotQueries.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

class StockAccountPostings : public GenerationDatabaseTest {
 protected:
  // Runs after the base fixture has prepared the database, and adds only the class that the base
  // data lacks. The tests below use R2 as the class with a stock account, R1 as one without and R3
  // as one where it is an empty string.
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    // R3: a class whose stock account is blank.
    Sql(u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILESTOQUE) values ('01', 'R3', "
        u"'Serviços', '3.1.3', '')");
  }

  // A financial posting of 10/03/2024 on E1, account C1, marked for export.
  static void Posting(const String& codigo, const String& origem, const String& extra = u"") {
    // The codes and the origin are spliced in as quoted text, so they must not contain a quote
    // themselves. The value is always 80 and the sequence number always 4, whatever the
    // allocations add up to.
    Sql(u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, SEQUENCIAL, VALOR, ORIGEM, HISTORICO, "
        u"EXPORTAXW, NATUREZA) values ('01', '" + codigo + u"', 'E1', 'C1', '2024-03-10', 4, 80, '" + origem +
        u"', 'Entrada no estoque', 1, 'S')");
    // Applied as a second statement so that it can replace any column the insert has just fixed:
    // "DATA = '2024-04-02'" moves a posting out of March. The caller writes the text as SQL, with
    // its own quotes, and may set several columns separated by commas.
    if (!extra.empty()) Sql(u"update LAN set " + extra + u" where CODIGO = '" + codigo + u"'");
  }
  // The value goes into the SQL unquoted, so it has to be written as a number. The sequence number
  // also makes the history, 'Rateio 1' for 1, which lets a test tell which allocation a leg came
  // from.
  static void Allocation(const String& lan, int seq, const String& crd, const String& natureza, const String& valor,
                         const String& est = u"E1") {
    Sql(u"insert into RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, HISTORICO, "
        u"NATUREZA) values ('01', '" + lan + u"', " + IntToStr(seq) + u", '" + est + u"', 'S1', '" + crd + u"', " +
        valor + u", 'Rateio " + IntToStr(seq) + u"', '" + natureza + u"')");
  }
  // Sets the company and nothing else on the filter, so whatever a case chose before calling
  // (dates, selectors, every posting) stays in force.
  static void Read(TListaProvisoesSITDIC& lista, TConsultaDadosSITDIC& leitor) {
    leitor.FiltroSITDIC().EMP_Codigo = u"01";
    leitor.PopulaListaProvisoesSITDIC(lista);
  }
};

TEST_F(StockAccountPostings, EntryDebitsTheClassAndExitCreditsTheStock) {
  // One posting of 80 with two allocations of 80 on the same class, one E and one S. Each becomes
  // one leg, so the posting balances.
  Posting(u"L1", u"X", u"HISTORICO = 'Transferência de estoque'");
  Allocation(u"L1", 1, u"R2", u"E", u"80");
  Allocation(u"L1", 2, u"R2", u"S", u"80");
  TGeradorSITDIC gerador;
  gerador.ConsultaDados().FiltroSITDIC().EMP_Codigo = u"01";
  TListaLancamentos lancamentos;
  gerador.PopulaListaLancamentos(lancamentos);
  // Checked before the lists, so that a failure shows the integration's own message and not just a
  // wrong count.
  EXPECT_EQ(U8(ErrosIntegracaoXW().GetErros()), "");

  // An assertion that stops the test, because the next line dereferences the first item.
  ASSERT_EQ(gerador.ListaProvisoes().Count(), 1);
  const TProvisaoSITDIC& p = *gerador.ListaProvisoes().Items(0);
  // The value is 80 and not 160: only E allocations on classes with a stock account are added, and
  // the S one is left out. The next line is the posting's own VALOR, which happens to be equal
  // here.
  EXPECT_DOUBLE_EQ(p.Valor, 80);
  EXPECT_DOUBLE_EQ(p.ValorLancamento, 80);
  EXPECT_EQ(p.Sequencial, 4);
  EXPECT_EQ(U8(p.EST_Contabil), "");  // the provision itself is not mapped
  ASSERT_EQ(p.ListaRateios.Count(), 2);
  // The S allocation is item 1, after the E one. It carries both accounts of its class, the stock
  // account 1.1.5 and the class's account 3.1.2, though only the first is used in its leg.
  const TRateioSITDIC& saida = *p.ListaRateios.Items(1);
  EXPECT_EQ(U8(saida.Codigo + u"|" + saida.Natureza + u"|" + saida.ContaContabilEstoque + u"|" + saida.CRD_ContaContabil +
               u"|" + FormatDateTime(u"dd/mm/yyyy", saida.DtEmissao)),
            "L1|S|1.1.5|3.1.2|10/03/2024");
  EXPECT_EQ(saida.Sequencial, 2);

  ASSERT_EQ(lancamentos.Count(), 1);
  const TLancamento& lan = *lancamentos.Items(0);
  EXPECT_EQ(lan.Origem, tolSITDIC);
  // The date of the fact is text in year, month, day order, unlike the dd/mm/yyyy check above. The
  // posting's own sequence and history code stay empty; the sequence appears on its legs.
  EXPECT_EQ(U8(lan.DtFatoContabil + u"|" + lan.SeqLanData + u"|" + lan.CodHist + u"|" + lan.DadosMapeamento.Codigo),
            "20240310|||L1");
  EXPECT_DOUBLE_EQ(lan.ValorTotMovimentado, 80);
  // The posting's history is the one set through the extra update, while each leg below keeps the
  // history of its allocation.
  EXPECT_EQ(U8(TConversorDeDados::MontaHistoricoLancamento(lan)), "Transferência de estoque");
  // The E allocation debits the class's account and the S allocation credits the stock account, in
  // the order of the allocations.
  EXPECT_EQ(Legs(lan), "D 3.1.2 0001 CR01 80,00; C 1.1.5 0001 CR01 80,00");
  for (int i = 0; i < 2; ++i) {
    // Both legs have sequence 1, and only the history differs. The sequence is trimmed so that
    // blanks around it do not matter to the comparison.
    const TCompLAN& leg = *lan.ListaCompLan.Items(i);
    EXPECT_EQ(U8(Trim(leg.SeqLanData) + u"|" + leg.CodHist + u"|" + leg.CompHist), "1||Rateio " + std::to_string(i + 1));
  }
}

TEST_F(StockAccountPostings, PostingsReadAndTheirValue) {
  // The E allocations on R2 give 50 + 30 = 80. The 20 on R1 is in neither the value nor the count,
  // and the S allocation is counted but not added, hence "LX 80 3".
  Posting(u"LX", u"X");
  Allocation(u"LX", 1, u"R2", u"E", u"50");
  Allocation(u"LX", 2, u"R2", u"E", u"30");
  Allocation(u"LX", 3, u"R1", u"E", u"20");  // a class without a stock account
  Allocation(u"LX", 4, u"R2", u"S", u"80");
  // Neither allocation is on a class with a stock account, as R3's is blank and R1 has none. The
  // posting is still read, with value 0 and no allocations.
  Posting(u"LY", u"Y");
  Allocation(u"LY", 1, u"R3", u"E", u"40");
  Allocation(u"LY", 2, u"R1", u"S", u"40");
  // Origin M is in none of the expected lists, not even when every posting is asked for, although
  // its allocation is on R2.
  Posting(u"LM", u"M");
  Allocation(u"LM", 1, u"R2", u"E", u"10");
  Posting(u"LC", u"X", u"CRD_CODIGO = 'R2'");  // a class of its own: value, but no allocations
  Allocation(u"LC", 1, u"R2", u"E", u"15");
  Posting(u"LN", u"X", u"EXPORTAXW = 0");
  Allocation(u"LN", 1, u"R2", u"E", u"25");
  Posting(u"LA", u"X", u"DATA = '2024-04-02'");
  Allocation(u"LA", 1, u"R2", u"E", u"35");

  struct Case {
    const char* name;
    bool todos;
    bool marco;
    const char* provisoes;  // code, value and allocation count
  } cases[] = {
      {"marked for export", false, false, "LA 35 1; LC 15 0; LX 80 3; LY 0 0"},
      {"every posting", true, false, "LA 35 1; LC 15 0; LN 25 1; LX 80 3; LY 0 0"},
      {"March only", false, true, "LC 15 0; LX 80 3; LY 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, so that no filter carries over from the one before.
    TConsultaDadosSITDIC leitor;
    leitor.FiltroSITDIC().ConsiderarTodosLancamentos = c.todos;
    // Without both dates no period applies, which is why LA, dated April, appears in the first two
    // cases.
    if (c.marco) {
      leitor.FiltroSITDIC().DataInicial = EncodeDate(2024, 3, 1);
      leitor.FiltroSITDIC().DataFinal = EncodeDate(2024, 3, 31);
    }
    TListaProvisoesSITDIC lista;
    Read(lista, leitor);
    std::string provisoes;
    // The text also fixes the order: LA is inserted last and yet comes first, as the list is
    // ordered by code.
    for (int i = 0; i < lista.Count(); ++i) {
      const TProvisaoSITDIC& p = *lista.Items(i);
      provisoes += (i ? "; " : "") + U8(p.Codigo) + " " + U8(FloatToStr(p.Valor)) + " " +
                   std::to_string(p.ListaRateios.Count());
    }
    EXPECT_EQ(provisoes, c.provisoes);
  }
}

TEST_F(StockAccountPostings, EstablishmentAndAccountSelectors) {
  // The selectors are the ID of these rows and not the codes: 7 leads to establishment E2 and 9 to
  // account C1.
  Sql(u"insert into MEST (ID, EMP_CODIGO, EST_CODIGO) values (7, '01', 'E2')");
  Sql(u"insert into MCON (ID, EMP_CODIGO, CON_CODIGO) values (9, '01', 'C1')");
  Posting(u"L1", u"X");  // on E1 with an allocation on E2
  Allocation(u"L1", 1, u"R2", u"E", u"10");
  Allocation(u"L1", 2, u"R2", u"S", u"10", u"E2");
  Posting(u"L2", u"X", u"EST_CODIGO = 'E2', CON_CODIGO = 'C2'");
  Allocation(u"L2", 1, u"R2", u"E", u"20", u"E2");
  Posting(u"L3", u"X");  // E1 only
  Allocation(u"L3", 1, u"R2", u"E", u"30");
  struct Case {
    // Zero sets no condition. Selector 7 keeps L2 for its own establishment and L1 for its
    // allocation on E2, and L1 keeps both allocations, the one on E1 included. With 9 as well, L2
    // goes because it is on C2, leaving "L1 2".
    int est, con;
    const char* provisoes;
  } cases[] = {{0, 0, "L1 2; L2 1; L3 1"}, {7, 0, "L1 2; L2 1"}, {7, 9, "L1 2"}, {0, 9, "L1 2; L3 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.est) + "/" + std::to_string(c.con));
    TConsultaDadosSITDIC leitor;
    leitor.FiltroSITDIC().EST_Selector = c.est;
    leitor.FiltroSITDIC().CON_Selector = c.con;
    TListaProvisoesSITDIC lista;
    Read(lista, leitor);
    std::string provisoes;
    for (int i = 0; i < lista.Count(); ++i)
      provisoes += (i ? "; " : "") + U8(lista.Items(i)->Codigo) + " " + std::to_string(lista.Items(i)->ListaRateios.Count());
    EXPECT_EQ(provisoes, c.provisoes);
  }

  // The allocations' establishment condition: the allocations of postings with one on E2.
  TFiltroSITDIC filtro;
  filtro.EMP_Codigo = u"01";
  EXPECT_EQ(U8(filtro.GetFiltroRDL()), "");
  filtro.EST_Selector = 7;
  // The condition is appended to an existing where clause, so it has to bring its own "and". It
  // counts both allocations of L1 and the one of L2, 2 + 1 = 3; the one of L3 is left out.
  EXPECT_EQ(QueryValueAsInteger(u"select count(*) from RDL where RDL.EMP_Codigo = '01'" + filtro.GetFiltroRDL()), 3);
}
