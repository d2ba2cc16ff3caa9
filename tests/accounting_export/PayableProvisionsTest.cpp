// Payable provisions: which payables are selected, tax allocations spread over the expense
// allocations, stock accounts of a stock entry's payable, the tax table and the per-tax reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GenerationDatabase.h"
#include "accounting_export/VtConsultaDadosCPG.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "platform/NumberFormat.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// Codes are joined in list order, so a comparison checks the reading order as well as the
// selection.
std::string Codes(const TListaProvisoesCPG& lista) {
  std::string codigos;
  for (int i = 0; i < lista.Count(); ++i) codigos += (i ? " " : "") + U8(lista.Items(i)->Codigo);
  return codigos;
}

}  // namespace

class PayableProvisions : public GenerationDatabaseTest {
 protected:
  // No period is set, and payables are read all the same, unlike cheques, where unset dates match
  // nothing. An empty codigo selects every eligible payable of company 01.
  static void Read(TListaProvisoesCPG& lista, const String& codigo = u"", bool todosCancelados = false) {
    TConsultaDadosCPG leitor;
    leitor.FiltroCPG().EMP_Codigo = u"01";
    leitor.FiltroCPG().Codigo = codigo;
    leitor.FiltroCPG().ConsiderarTodosVencCancelados = todosCancelados;
    leitor.PopulaListaProvisoesCPG(lista);
  }
};

// Each payable differs in one respect from a plain one with a live instalment. NOEXP never appears
// because it is not marked for export, and NOINST because it has neither an instalment nor an ACP
// row. ACPORIG has no instalment either, but is read because ACP names it as joined into another
// payable. ACPDEST, the target of that join, stays out in every case.
TEST_F(PayableProvisions, WhichPayablesAreSelected) {
  Payable(u"OPEN", u"100", {{u"ORIGEMCPG", u"'M'"}});
  PayableInstalment(u"OPEN", 1);
  Payable(u"ORIGO", u"100", {{u"ORIGEMCPG", u"'O'"}});
  PayableInstalment(u"ORIGO", 1);
  Payable(u"ORIGF", u"100", {{u"ORIGEMCPG", u"'F'"}});
  PayableInstalment(u"ORIGF", 1);
  Payable(u"CANCEL", u"100", {{u"ORIGEMCPG", u"'O'"}});
  // The only instalment is cancelled, so the payable is read only when
  // ConsiderarTodosVencCancelados is set.
  PayableInstalment(u"CANCEL", 1, true);
  Payable(u"NOINST", u"100", {{u"ORIGEMCPG", u"'O'"}});
  Payable(u"ACPORIG", u"100", {{u"ORIGEMCPG", u"'O'"}});  // joined into ACPDEST, no instalment
  Payable(u"ACPDEST", u"100", {{u"ORIGEMCPG", u"'O'"}});
  PayableInstalment(u"ACPDEST", 1);
  Sql(u"insert into ACP (EMP_CODIGO, CPG_ORIGEM, CPG_DESTINO) values ('01', 'ACPORIG', 'ACPDEST')");
  Payable(u"PAID", u"100", {{u"ORIGEMCPG", u"'O'"}});
  PayableInstalment(u"PAID", 1, false, true);
  // The cancelled instalment does not count as live: one paid against one live makes PAID a cash
  // payable, which NAOEXPORTARAVISTA leaves out.
  PayableInstalment(u"PAID", 2, true);
  Payable(u"LATER", u"100", {{u"ORIGEMCPG", u"'O'"}});
  PayableInstalment(u"LATER", 1, false, true);
  PayableInstalment(u"LATER", 2);
  Sql(u"insert into BVP (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL, DATA, VALOR) "
      u"values ('01', 'LATER', '2024-04-10', 1, 1, '2024-03-20', 10)");
  Payable(u"NOEXP", u"100", {{u"ORIGEMCPG", u"'O'"}});
  PayableInstalment(u"NOEXP", 1);
  Sql(u"update CPG set EXPORTAXW = 0 where CODIGO = 'NOEXP'");

  struct Case {
    const char* name;
    std::vector<const char16_t*> settings;
    bool todosCancelados;
    const char* esperado;
  } cases[] = {
      {"defaults", {}, false, "ACPORIG LATER OPEN ORIGF ORIGO PAID"},
      {"cancelled instalments too", {}, true, "ACPORIG CANCEL LATER OPEN ORIGF ORIGO PAID"},
      {"tax composition: origins O and F only", {u"COMPOSICAOIMPOSTOS"}, false, "ACPORIG LATER ORIGF ORIGO PAID"},
      // Without instalments the paid and live counts are equal (0) as for a payable paid in cash.
      {"no cash payables", {u"NAOEXPORTARAVISTA"}, false, "OPEN ORIGF ORIGO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings outlast a case, so they are reset first; otherwise the tax composition of the third
    // case would also filter the fourth.
    ResetSettings();
    for (const char16_t* key : c.settings) SetSetting(key, true);
    TListaProvisoesCPG lista;
    Read(lista, u"", c.todosCancelados);
    EXPECT_EQ(Codes(lista), c.esperado);
  }
}

// The ISS of 50 is shared in proportion to the expenses: 600 of 1000 takes 30 and 400 takes 20.
// With composition on, the payable posts 1000 + 50 = 1050 and its expenses 630 and 420. Origin "O"
// is needed, because composition does not read a payable of origin "M".
TEST_F(PayableProvisions, TaxAllocationsSpreadOverTheExpenses) {
  Sql(u"insert into TDC (EMP_CODIGO, CODIGO, NOME) values ('01', 'NF', 'Nota fiscal')");
  Payable(u"P1", u"1000", {{u"ISSVALOR", u"50"}, {u"ORIGEMCPG", u"'O'"}, {u"TDC_CODIGO", u"'NF'"}});
  PayableInstalment(u"P1", 1);
  ExpenseAllocation(u"P1", u"E1", u"S1", u"R1", u"600");
  ExpenseAllocation(u"P1", u"E1", u"S2", u"R1", u"400");
  SetSetting(u"FRN_ISS", u"FT");

  struct Case {
    const char* name;
    bool composicao, lanALan;
    const char* impostos;  // tax allocations: cost centre, account, value
    double totalImposto, lancamento;
    const char* despesas;  // expense allocations in read order: value to post
  } cases[] = {
      {"composition on", true, false, "S1 2.1.3.01 30,00; S2 2.1.3.01 20,00", 50, 1050, "420,00 630,00"},
      {"composition off", false, false, "", 0, 1000, "400,00 600,00"},
      {"posted per tax", true, true, "", 0, 1000, "400,00 600,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    SetSetting(u"FRN_ISS", u"FT");
    SetSetting(u"COMPOSICAOIMPOSTOS", c.composicao);
    SetSetting(u"COMPIMPLANALAN", c.lanALan);
    // With COMPIMPLANALAN on as well, each tax is left to postings of its own, so the provision
    // has no tax allocations and posts its plain 1000, just as with composition off.
    TListaProvisoesCPG lista;
    Read(lista, u"P1");
    ASSERT_EQ(lista.Count(), 1);
    const TProvisaoCPG& p = *lista.Items(0);
    EXPECT_EQ(U8(p.FRN_Nome + u"|" + p.FRN_ContaContabil + u"|" + p.TDC_Nome), "Tintas|2.1.1.01|Nota fiscal");
    std::string impostos;
    for (int i = 0; i < p.ListaRateiosImpostos.Count(); ++i) {
      const TRateioCPG& r = *p.ListaRateiosImpostos.Items(i);
      impostos += (i ? "; " : "") + U8(r.CRS_Codigo + u" " + r.CRD_ContaContabil + u" " + FormatFloat(u"0.00", r.Valor));
      EXPECT_EQ(r.Sequencial, 1);
    }
    EXPECT_EQ(impostos, c.impostos);
    EXPECT_DOUBLE_EQ(p.ValorTotalImposto, c.totalImposto);
    EXPECT_DOUBLE_EQ(p.GetValorLancamento(), c.lancamento);
    std::string despesas;
    for (int i = 0; i < p.ListaRateios.Count(); ++i)
      despesas += (i ? " " : "") + U8(FormatFloat(u"0.00", p.ListaRateios.Items(i)->ValorLancamento));
    EXPECT_EQ(despesas, c.despesas);
    // The expenses differ in cost centre, so grouping keeps two rows whether or not tax was added
    // to them.
    ASSERT_EQ(p.ListaRateiosAgrupados.Count(), 2);
  }
}

// The ENT row ties the payable to a stock entry. Its code is read either way, but only
// EXPORTARLANSAIDASALM switches the accounts from the class's 3.1.2 to 1.1.5, and it does so for
// both allocations: the payable's own and the DCP row.
TEST_F(PayableProvisions, StockEntryPostsToStockAccounts) {
  Payable(u"P1", u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"CRD_CODIGO", u"'R2'"}});
  PayableInstalment(u"P1", 1);
  ExpenseAllocation(u"P1", u"E1", u"S2", u"R2", u"100");
  Sql(u"insert into ENT (EMP_CODIGO, CODIGO, CPG_CODIGO) values ('01', 'ENT1', 'P1')");
  for (bool estoque : {false, true}) {
    SCOPED_TRACE(estoque ? "EXPORTARLANSAIDASALM on" : "off");
    SetSetting(u"EXPORTARLANSAIDASALM", estoque);
    TListaProvisoesCPG lista;
    Read(lista, u"P1");
    ASSERT_EQ(lista.Count(), 1);
    const TProvisaoCPG& p = *lista.Items(0);
    EXPECT_EQ(U8(p.ENT_Codigo), "ENT1");
    ASSERT_EQ(p.ListaRateios.Count(), 2);  // its own cost centre first, then the DCP row
    for (int i = 0; i < 2; ++i) EXPECT_EQ(U8(p.ListaRateios.Items(i)->CRD_ContaContabil), estoque ? "1.1.5" : "3.1.2");
  }
}

// Valid indexes run from 1 to 5. Outside them the function returns false and the three strings,
// passed in empty, stay empty. The supplier text is the name of a setting, such as the FRN_ISS
// used in the tests here, and not a supplier code. No database is needed, hence the plain TEST.
TEST(PayableTaxTable, RetornaDadosTipoImposto) {
  struct Case {
    int indice;
    bool existe;
    const char* letra;
    const char* fornecedor;
  } cases[] = {{0, false, "", ""},         {1, true, "N", "FRN_INSS"}, {2, true, "S", "FRN_ISS"},
               {3, true, "R", "FRN_IRRF"}, {4, true, "P", "FRN_PIS"},  {5, true, "I", "FRN_ICMS"},
               {6, false, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indice);
    String letra, fornecedor, expressao;
    EXPECT_EQ(TFiltroCPG::RetornaDadosTipoImposto(c.indice, letra, fornecedor, expressao), c.existe);
    EXPECT_EQ(U8(letra), c.letra);
    EXPECT_EQ(U8(fornecedor), c.fornecedor);
    EXPECT_EQ(expressao.empty(), !c.existe);
  }
}

// The per-tax reading (the export never calls it): one provision per tax of a payable with
// allocations, each allocation a share of the tax posted to the tax's class.
TEST_F(PayableProvisions, PerTaxReader) {
  // Neither payable has an instalment, which this reader does not ask for. The 600 and 400 split
  // both taxes in the same ratio: ISS 50 into 30 and 20, PIS 10 into 6 and 4.
  Payable(u"P1", u"1000", {{u"ISSVALOR", u"50"}, {u"PISVALOR", u"10"}});
  ExpenseAllocation(u"P1", u"E1", u"S1", u"R1", u"600");
  ExpenseAllocation(u"P1", u"E1", u"S2", u"R1", u"400");
  // P2 has no expense allocation, so its ISS of 4 goes whole to its own cost centre S1. Such a
  // provision carries the tax in ValorTotalImposto with Valor_CPG at zero, the reverse of P1's.
  Payable(u"P2", u"200", {{u"ISSVALOR", u"4"}, {u"CRS_CODIGO", u"'S1'"}});
  SetSetting(u"FRN_ISS", u"FT");
  SetSetting(u"FRN_PIS", u"FT");
  // The CRD settings choose the account of the shares, 3.1.2 for ISS and 3.1.1 for PIS, while the
  // FRN settings choose the supplier the tax is owed to.
  SetSetting(u"CRD_ISS", u"R2");
  SetSetting(u"CRD_PIS", u"R1");

  TConsultaDadosCPG leitor;
  leitor.FiltroCPG().EMP_Codigo = u"01";
  TListaProvisoesCPG lista;
  leitor.PopulaListaProvisoesCPGImpostos(lista);
  // The same list is filled again below, so it has to be empty at this point for the final text to
  // hold only the second reading.
  EXPECT_EQ(lista.Count(), 0);  // needs both settings

  SetSetting(u"COMPOSICAOIMPOSTOS", true);
  SetSetting(u"COMPIMPLANALAN", true);
  leitor.PopulaListaProvisoesCPGImpostos(lista);
  std::string texto;
  for (int i = 0; i < lista.Count(); ++i) {
    const TProvisaoCPG& p = *lista.Items(i);
    texto += U8(p.TipoImposto + u" " + p.Codigo + u" " + p.FRN_Codigo + u" " + p.FRN_ContaContabil + u" " +
                FormatFloat(u"0.00", p.Valor_CPG) + u" " + FormatFloat(u"0.00", p.ValorTotalImposto) + u":");
    std::vector<std::string> rateios;  // rows of one tax and payable come in no fixed order
    for (int r = 0; r < p.ListaRateios.Count(); ++r)
      rateios.push_back(U8(u" " + p.ListaRateios.Items(r)->CRS_Codigo + u"/" + p.ListaRateios.Items(r)->CRD_ContaContabil +
                           u"/" + FormatFloat(u"0.00", p.ListaRateios.Items(r)->Valor)));
    std::sort(rateios.begin(), rateios.end());
    for (const std::string& r : rateios) texto += r;
    texto += "\n";
    EXPECT_TRUE(p.EhComposicaoDeImpostoLancamentoAlancamento());
  }
  // Provisions come ordered by tax letter and then by payable, so PIS (P) precedes ISS (S). The
  // two amounts before the colon are Valor_CPG and ValorTotalImposto.
  EXPECT_EQ(texto,
            "P P1 FT 2.1.3.01 10,00 0,00: S1/3.1.1/6,00 S2/3.1.1/4,00\n"
            "S P1 FT 2.1.3.01 50,00 0,00: S1/3.1.2/30,00 S2/3.1.2/20,00\n"
            "S P2 FT 2.1.3.01 0,00 4,00: S1/3.1.2/4,00\n");
}
