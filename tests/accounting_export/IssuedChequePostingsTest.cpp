// Issued cheques: which cheques and children are read, the cheque's posting with the legs of
// what it paid, the discount postings per supplier and establishment, and the generator running
// them only in file mode with cheque integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GenerationDatabase.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtGeradorECH.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// "D 3.1.1 0001 CR01 50,00 #1 text" per leg, one per line.
std::string LegLines(const TLancamento& lan) {
  // SeqLanData is trimmed so the expected text holds the bare number whatever padding the leg
  // carries. An empty account shows as two spaces in a row ("D  0001 CR01 2,00 #2") and an empty
  // history as a space before the line end.
  std::string text;
  for (int i = 0; i < lan.ListaCompLan.Count(); ++i) {
    const TCompLAN& leg = *lan.ListaCompLan.Items(i);
    text += U8(leg.CredDeb + u" " + leg.NumeroConta + u" " + leg.Est + u" " + leg.CRS + u" " + leg.ValorAbsMovConta +
               u" #" + Trim(leg.SeqLanData) + u" " + leg.CompHist) +
            "\n";
  }
  return text;
}

}  // namespace

// Fixture for cheques and their four kinds of child row: settled instalments (RCP), charges (CHA),
// transfers (SDC) and advances (AFC). The helpers write the rows with plain SQL, and a test then
// reads them through TConsultaDadosECH or posts them through a generator. Amounts, obs and marcas
// go into the statement as given, so a text for obs must arrive already quoted, while codes are
// quoted by the helper.
class IssuedCheques : public GenerationDatabaseTest {
 protected:
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    // Cleared before each test as well as after it, so cheques left by a run that stopped halfway
    // cannot enter the lists, which are read by company and period and not by cheque code.
    Clear();
    for (const char16_t* sql : {
             u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'RJ', 'Juros pagos', '4.3.1')",
             u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'RM', 'Multas pagas', '4.3.2')",
             u"insert into TDC (EMP_CODIGO, CODIGO, NOME) values ('01', 'DUP', 'Duplicata')",
         })
      Sql(sql);
    // These settings supply what the cheque rows do not carry: S2 is the cost centre shown as CR02
    // on the cheque, transfer and discount legs, R2 the class whose account 3.1.2 is credited with
    // discounts, and RJ and RM the classes behind the interest and fine legs.
    SetSetting(u"CRS_PADRAO", u"S2");
    SetSetting(u"DESCRECEBIDO", u"R2");
    SetSetting(u"JUROSPAGOS", u"RJ");
    SetSetting(u"MULTASPAGOS", u"RM");
  }
  void TearDown() override { Clear(); }

  static void Clear() {
    // Child tables come before ECH, so the order also holds where foreign keys are enforced.
    // Payables and their instalments are not touched, which lets a test clear its cheques and go
    // on using the same payable.
    for (const char16_t* table : {u"RCP", u"CHA", u"SDC", u"AFC", u"ECH"}) Sql(String(u"delete from ") + table);
  }

  // A cheque of account C2 (Banco) on E1, issued on 08/04/2024, number 000123.
  static void Cheque(const String& codigo, const String& valor, const String& status = u"I",
                     const String& obs = u"null", const String& data = u"2024-04-08") {
    // The cheque itself is marked for export (EXPORTAXW 1); whether it is read then depends on its
    // status, its date, its own JAEXPORTADO and its children.
    Sql(u"insert into ECH (EMP_CODIGO, CODIGO, CON_CODIGO, EST_CODIGO, DTEMISSAO, VALOR, AGENCIA, CC, NUMERO, OBS, "
        u"STATUS, EXPORTAXW) values ('01', '" + codigo + u"', 'C2', 'E1', '" + data + u"', " + valor +
        u", '0123', '45678-9', '000123', " + obs + u", '" + status + u"', 1)");
  }
  // A payable instalment settled by the cheque: payable P (F1's unless said) with instalment 1.
  static void Paid(const String& ech, int seq, const String& cpg, const String& valor, const String& juros,
                   const String& desconto, const String& multa, const String& marcas = u"1, 0") {
    // The instalment is found by payable, date and sequence together, so the fixed 2024-04-10 and
    // 1 must match the row that PayableInstalment creates. The payable is not created here. marcas
    // holds the values of EXPORTAXW and JAEXPORTADO, in that order.
    Sql(u"insert into RCP (EMP_CODIGO, ECH_CODIGO, SEQUENCIAL, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, "
        u"CPG_EST_CODIGO, VALOR, JUROS, DESCONTO, MULTA, EXPORTAXW, JAEXPORTADO) values ('01', '" + ech + u"', " +
        IntToStr(seq) + u", '" + cpg + u"', '2024-04-10', 1, 'E1', " + valor + u", " + juros + u", " + desconto +
        u", " + multa + u", " + marcas + u")");
  }
  static void Charge(const String& ech, int seq, const String& crd, const String& natureza, const String& valor,
                     const String& obs = u"null", const String& marcas = u"1, 0") {
    // The charge names its own establishment and cost centre, E1 and S1, so its leg shows 0001 and
    // CR01 instead of the default cost centre.
    Sql(u"insert into CHA (EMP_CODIGO, ECH_CODIGO, SEQUENCIAL, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, OBS, NATUREZA, "
        u"VALOR, EXPORTAXW, JAEXPORTADO) values ('01', '" + ech + u"', " + IntToStr(seq) + u", 'E1', '" + crd +
        u"', 'S1', " + obs + u", '" + natureza + u"', " + valor + u", " + marcas + u")");
  }
  static void Transfer(const String& ech, int seq, const String& valor, const String& exporta = u"1") {
    // The receiving account C1 is on E2 while the cheque is on E1, so the transfer's leg must show
    // establishment 0002. The row has no cost centre, hence the default CR02 on that leg.
    Sql(u"insert into SDC (EMP_CODIGO, ECH_CODIGO, SEQUENCIAL, CON_CODIGO, EST_CODIGO, VALOR, EXPORTAXW) values "
        u"('01', '" + ech + u"', " + IntToStr(seq) + u", 'C1', 'E2', " + valor + u", " + exporta + u")");
  }
  static void Advance(const String& ech, int seq, const String& valor, const String& exporta = u"1") {
    // The row points to advance A1; a test that checks the posted account inserts A1 in AFR
    // itself.
    Sql(u"insert into AFC (EMP_CODIGO, ECH_CODIGO, SEQUENCIAL, AFR_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, "
        u"OBSERVACAO, VALOR, EXPORTAXW) values ('01', '" + ech + u"', " + IntToStr(seq) + u", 'A1', 'F1', 'R1', "
        u"'S1', 'Adiantamento', " + valor + u", " + exporta + u")");
  }
  // A payable of F1 on E1 with its instalment 1 (title "1/2"), document type DUP.
  static void PaidPayable(const String& codigo, const String& frn = u"F1") {
    // The updates need the rows to exist, so they follow both inserts. The title "1/2" is what the
    // payment histories print, and the supplier decides which account is debited and how discounts
    // are grouped.
    Payable(codigo, u"500", {{u"CRS_CODIGO", u"'S1'"}, {u"TDC_CODIGO", u"'DUP'"}});
    PayableInstalment(codigo, 1);
    Sql(u"update VCP set NUMTIT = '1/2' where CPG_CODIGO = '" + codigo + u"'");
    Sql(u"update CPG set FRN_CODIGO = '" + frn + u"' where CODIGO = '" + codigo + u"'");
  }

  // A generator with the filter of April 2024, every child whatever its export mark.
  static void April(TFiltroProvisoes& f) {
    // Taking the base filter type lets the same period serve the cheque reader's filter and the
    // one of TGeradorDeLancamentos.
    f.EMP_Codigo = u"01";
    f.DataInicial = EncodeDate(2024, 4, 1);
    f.DataFinal = EncodeDate(2024, 4, 30);
    // "T" ignores only whether a row was exported already. A child with EXPORTAXW 0 is still left
    // out unless ConsiderarTodosLancamentos is set.
    f.JaExportados = u"T";
  }
  static void Generate(TGeradorECH& gerador, TListaLancamentos& lancamentos) {
    // The filter has to be filled before PopulaListaLancamentos, which reads the cheques and
    // builds the postings in one call.
    April(gerador.ConsultaDados().FiltroECH());
    gerador.PopulaListaLancamentos(lancamentos);
  }
};

// Each cheque has at most one child, and the kinds vary, so the test also shows that one marked
// child of any kind used here is enough. CH1 is read although this test creates no payable P1.
TEST_F(IssuedCheques, SelectsChequesWithAChildMarkedForExportInThePeriod) {
  Cheque(u"CH1", u"10");
  Paid(u"CH1", 1, u"P1", u"10", u"0", u"0", u"0");
  Cheque(u"CH2", u"10", u"C");
  Charge(u"CH2", 1, u"R1", u"S", u"10");
  Cheque(u"CH3", u"10", u"X");  // neither issued nor cleared
  Transfer(u"CH3", 1, u"10");
  Cheque(u"CH4", u"10");  // no child at all
  Cheque(u"CH5", u"10");  // its only child not marked for export
  Advance(u"CH5", 1, u"10", u"0");
  Cheque(u"CH6", u"10", u"I", u"null", u"2024-05-02");  // issued in May
  Transfer(u"CH6", 1, u"10");

  struct Case {
    const char* name;
    bool periodo;
    bool todos;
    const char* cheques;
  } cases[] = {
      {"April, marked children", true, false, "CH1 CH2"},
      {"April, every child", true, true, "CH1 CH2 CH5"},
      {"no period compares with the zero date", false, false, ""},
      {"no period, every child", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConsultaDadosECH leitor;
    TFiltroECH& f = leitor.FiltroECH();
    April(f);
    // A zero date is an ordinary bound and not "no limit": with both ends at zero no cheque of
    // 2024 falls in the range, even when every child counts.
    if (!c.periodo) f.DataInicial = f.DataFinal = 0;
    f.ConsiderarTodosLancamentos = c.todos;
    TListaProvisoesECH lista;
    leitor.PopulaListaProvisoesECH(lista);
    std::string codigos;
    for (int i = 0; i < lista.Count(); ++i) codigos += (i ? " " : "") + U8(lista.Items(i)->Codigo);
    EXPECT_EQ(codigos, c.cheques);
  }
}

// The selector works on two levels: the cheque's own JAEXPORTADO decides whether it is read, and
// each child's mark whether it is listed. With "N" and an unexported cheque only charge 1 is
// listed, as charge 2 is exported and charge 3 not marked for export. With "N" and an exported
// cheque nothing is read, although charge 1 would qualify.
TEST_F(IssuedCheques, ChildrenByTheirExportMarks) {
  Cheque(u"CH1", u"30");
  Charge(u"CH1", 1, u"R1", u"S", u"10", u"null", u"1, 0");
  Charge(u"CH1", 2, u"R1", u"S", u"20", u"null", u"1, 1");
  Charge(u"CH1", 3, u"R1", u"S", u"30", u"null", u"0, 0");
  // A blank selector reads every cheque but only the children exported already.
  struct Case {
    const char* jaExportados;
    bool todos;
    int chequeExportado;
    const char* sequencias;  // "-" when the cheque is not read
  } cases[] = {
      {"N", false, 0, "1"}, {"N", false, 1, "-"}, {"T", false, 0, "12"}, {"S", false, 1, "2"},
      {"S", false, 0, "-"}, {"", false, 0, "2"},  {"T", true, 1, "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("JaExportados \"") + c.jaExportados + "\", cheque exported " +
                 std::to_string(c.chequeExportado) + (c.todos ? ", every child" : ""));
    // Only the cheque's own mark changes between cases; the three charges keep theirs.
    Sql(u"update ECH set JAEXPORTADO = " + IntToStr(c.chequeExportado));
    TConsultaDadosECH leitor;
    April(leitor.FiltroECH());
    leitor.FiltroECH().JaExportados = Utf8ToString(c.jaExportados);
    leitor.FiltroECH().ConsiderarTodosLancamentos = c.todos;
    TListaProvisoesECH lista;
    leitor.PopulaListaProvisoesECH(lista);
    // "-" keeps a cheque that was not read apart from one read with an empty child list, which
    // would give an empty text.
    std::string sequencias = "-";
    if (lista.Count() == 1) {
      sequencias.clear();
      const TListaFilhosECH& filhos = lista.Items(0)->ListaFilhosCHA;
      for (int i = 0; i < filhos.Count(); ++i) sequencias += std::to_string(filhos.Items(i)->Sequencial);
    }
    EXPECT_EQ(sequencias, c.sequencias);
  }
}

// The amounts balance: 50 - 10 + 30 + 40 for the charges, transfer and advance is 110, and the
// instalment adds 200 - 2 + 4.50 + 1.50 = 204, together the cheque's 314. The discount lowers the
// payable's debit to 198 and is posted again on its own as a second posting.
TEST_F(IssuedCheques, ChequePostingWithTheLegsOfWhatItPaid) {
  SetSetting(u"HPBVP", u"Pg. @Titulo@ @Documento@ @TipoDocumento@ - @Fornecedor@");
  SetSetting(u"HPJUROSPAGOS", u"Juros @Fornecedor@");  // taken as it stands
  SetSetting(u"HPMULTASPAGAS", u"Multa paga");
  Sql(u"insert into AFR (EMP_CODIGO, CODIGO, CON_CODIGO, FRN_CODIGO, VALOR) values ('01', 'A1', 'C1', 'F1', 40)");
  PaidPayable(u"P1");
  Cheque(u"CH1", u"314", u"I", u"'Pagamentos de abril'");
  Charge(u"CH1", 1, u"R1", u"S", u"50", u"'Aluguel'");
  // A blank observation must give an empty leg history, without the "; " that precedes "Aluguel".
  Charge(u"CH1", 2, u"R2", u"E", u"10", u"' '");
  Transfer(u"CH1", 1, u"30");
  Advance(u"CH1", 1, u"40");
  Paid(u"CH1", 1, u"P1", u"200", u"4.5", u"2", u"1.5");

  TGeradorECH gerador;
  TListaLancamentos lancamentos;
  Generate(gerador, lancamentos);
  EXPECT_EQ(U8(ErrosIntegracaoXW().GetErros()), "");
  ASSERT_EQ(lancamentos.Count(), 2);  // the cheque's, then its discount posting

  const TLancamento& cheque = *lancamentos.Items(0);
  EXPECT_EQ(cheque.Origem, tolECH);
  EXPECT_EQ(U8(cheque.DtFatoContabil + u"|" + cheque.SeqLanData + u"|" + cheque.DadosMapeamento.Codigo), "20240408||CH1");
  EXPECT_DOUBLE_EQ(cheque.ValorTotMovimentado, 314);
  // The history is cut into pieces of 40 characters and joined with a space: "Cheque: 000123 -
  // Banco; Pagamentos de ab" is exactly 40, so "ril" starts the next piece. The leg's CompHist
  // below keeps the text whole.
  EXPECT_EQ(U8(TConversorDeDados::MontaHistoricoLancamento(cheque)),
            "Cheque: 000123 - Banco; Pagamentos de ab ril");
  // The order of the legs is part of the check: the cheque's credit, then charges, transfers,
  // advances and payables, each payable followed by its interest and fine. Those two carry
  // sequence 2 where the other legs carry 1.
  EXPECT_EQ(LegLines(cheque),
            "C 1.1.1.02 0001 CR02 314,00 #1 Cheque: 000123 - Banco; Pagamentos de abril\n"
            "D 3.1.1 0001 CR01 50,00 #1 ; Aluguel\n"
            "C 3.1.2 0001 CR01 10,00 #1 \n"
            "D 1.1.1.01 0002 CR02 30,00 #1 \n"
            "D 1.1.9.01 0001 CR01 40,00 #1 ; Adiantamento\n"
            "D 2.1.1.01 0001 CR01 198,00 #1 Pg. 1/2 D-P1 Duplicata - Tintas\n"
            "D 4.3.1 0001 CR01 4,50 #2 Juros @Fornecedor@\n"
            "D 4.3.2 0001 CR01 1,50 #2 Multa paga\n");

  // The provisions stay in the generator after the postings are built, so the instalment data read
  // with the settled row can be checked here.
  const TProvisaoECH& p = *gerador.ListaProvisoes().Items(0);
  ASSERT_EQ(p.ListaFilhosRCP.Count(), 1);
  const TFilhoECH& rcp = *p.ListaFilhosRCP.Items(0);
  EXPECT_EQ(U8(rcp.CPG_Codigo + u"|" + rcp.NumTit + u"|" + FormatDateTime(u"dd/mm/yyyy", rcp.VCP_Data)), "P1|1/2|10/04/2024");
  EXPECT_EQ(rcp.VCP_Sequencial, 1);
  EXPECT_EQ(U8(p.Agencia + u"|" + p.CC), "0123|45678-9");
}

TEST_F(IssuedCheques, OneDiscountPostingPerSupplierAndEstablishment) {
  // Placeholder names match in any letter case: "@fornecedor@" works here as "@Fornecedor@" does
  // in the cheque posting test. The three placeholders written without spaces yield together the
  // text Cheque "000123".
  SetSetting(u"HPDESCRECEBIDOS", u"Desc. @fornecedor@ @DOCUMENTO@@Titulo@@TipoDocumento@ @Obs@");
  // The first 20 characters of this name are "Comercial de Tintas " with its final space, so the
  // trim leaves 19 and the history gets no double space.
  Sql(u"insert into FRN (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'F2', 'Comercial de Tintas Bauru', "
      u"'2.1.1.02')");
  PaidPayable(u"P1");
  PaidPayable(u"P2");
  PaidPayable(u"P3", u"F2");
  Cheque(u"CH1", u"90", u"I", u"'Abril'");
  // P1 and P2 share supplier and establishment, so their discounts 2 and 3 become one posting of
  // 5, while P3 of F2 gets its own posting of 1.
  Paid(u"CH1", 1, u"P1", u"30", u"0", u"2", u"0");
  Paid(u"CH1", 2, u"P2", u"30", u"0", u"3", u"0");
  Paid(u"CH1", 3, u"P3", u"30", u"0", u"1", u"0");

  TGeradorECH gerador;
  TListaLancamentos lancamentos;
  Generate(gerador, lancamentos);
  ASSERT_EQ(lancamentos.Count(), 3);
  struct Expected {
    const char* historico;
    const char* legs;
  } expected[] = {
      {"Desc. Tintas Cheque \"000123\" Abril",
       "C 3.1.2 0001 CR02 5,00 #1 Desc. Tintas Cheque \"000123\" Abril\n"
       "D 2.1.1.01 0001 CR02 5,00 #1 Desc. Tintas Cheque \"000123\" Abril\n"},
      // The supplier's name cut at 20 characters and trimmed; the history in pieces of 40.
      {"Desc. Comercial de Tintas Cheque \"000123 \" Abril",
       "C 3.1.2 0001 CR02 1,00 #1 Desc. Comercial de Tintas Cheque \"000123\" Abril\n"
       "D 2.1.1.02 0001 CR02 1,00 #1 Desc. Comercial de Tintas Cheque \"000123\" Abril\n"},
  };
  // Posting 0 is the cheque's own, so the discounts start at 1. Each credits the discount class's
  // account and debits the supplier's, both with the same amount.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TLancamento& desconto = *lancamentos.Items(i + 1);
    EXPECT_EQ(desconto.Origem, tolECH);
    // The empty text between the last two bars shows that sequence, file number and batch number
    // are still blank when the generator returns.
    EXPECT_EQ(U8(desconto.RegistroDados + desconto.IdentificadorRegistro + u"|" + desconto.DtFatoContabil + u"|" +
                 desconto.SeqLanData + desconto.NumeroArquivo + desconto.NumeroLote + u"|" +
                 desconto.DadosMapeamento.Codigo),
              "10040|20240408||CH1");
    EXPECT_EQ(U8(TConversorDeDados::MontaHistoricoLancamento(desconto)), expected[i].historico);
    EXPECT_EQ(LegLines(desconto), expected[i].legs);
  }
  EXPECT_DOUBLE_EQ(lancamentos.Items(1)->ValorTotMovimentado, 5);
  // The cheque's own posting debits each payable with its amount less its discount.
  std::vector<std::string> pagamentos;
  const TListaCompLan& legs = lancamentos.Items(0)->ListaCompLan;
  // Leg 0 is the credit of the cheque's account; the debits follow it. The discounts turn 30, 30
  // and 30 into 28, 27 and 29.
  for (int i = 1; i < legs.Count(); ++i)
    pagamentos.push_back(U8(legs.Items(i)->CredDeb + u" " + legs.Items(i)->NumeroConta + u" " +
                            legs.Items(i)->ValorAbsMovConta));
  // Sorted because the order of the payables' legs is not part of this check.
  std::sort(pagamentos.begin(), pagamentos.end());
  EXPECT_EQ(pagamentos, (std::vector<std::string>{"D 2.1.1.01 27,00", "D 2.1.1.01 28,00", "D 2.1.1.02 29,00"}));
}

// Only an upper-case "S" makes a charge a debit; "E", a lower-case "s" and an empty nature all
// fall to the credit side.
TEST_F(IssuedCheques, HistoryWithoutObservationAndChargeSides) {
  Cheque(u"CH1", u"6");
  Cheque(u"CH2", u"6", u"I", u"'Obs. do cheque'");
  struct Case {
    const char* natureza;
    const char* lado;
  } naturezas[] = {{"S", "D"}, {"E", "C"}, {"s", "C"}, {"", "C"}};
  int seq = 0;
  // Each charge needs its own sequence, and the legs come out in that order, which the index i + 1
  // in the loop below relies on.
  for (const Case& c : naturezas) Charge(u"CH1", ++seq, u"R1", Utf8ToString(c.natureza), u"1");
  TGeradorECH gerador;
  TListaLancamentos lancamentos;
  Generate(gerador, lancamentos);
  ASSERT_EQ(lancamentos.Count(), 1);  // CH2 has no child
  const TLancamento& lan = *lancamentos.Items(0);
  EXPECT_EQ(U8(lan.CompHist), "Cheque: 000123 - Banco");
  // The text has 22 characters and fits in one piece, so there are no continuation records.
  EXPECT_EQ(lan.ListaCompHistLan.Count(), 0);
  ASSERT_EQ(lan.ListaCompLan.Count(), 5);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("nature \"") + naturezas[i].natureza + "\"");
    EXPECT_EQ(U8(lan.ListaCompLan.Items(i + 1)->CredDeb), naturezas[i].lado);
  }
}

TEST_F(IssuedCheques, InterestAndFineClassesLookedUpForTheirLegsOnly) {
  SetSetting(u"JUROSPAGOS", u"SEM");  // a class that does not exist
  // These cases go through TGeradorDeLancamentos, which runs the cheques only with this setting on
  // and in file mode.
  SetSetting(u"INTEGRACHEQUES", true);
  PaidPayable(u"P1");
  struct Case {
    const char* name;
    const char16_t* juros;
    const char16_t* multa;
    const char* encargos;  // the legs after the payable's
    const char* erros;
  } cases[] = {
      {"no interest, no fine", u"0", u"0", "", ""},
      {"fine only", u"0", u"-0.01", "D 4.3.2 0001 CR01 -0,01 #2 \n", ""},
      {"interest of an unmapped class", u"2", u"0", "D  0001 CR01 2,00 #2 \n",
       "Conta Contábil da Receita/Despesa \"SEM\" Não foi encontrado(a).\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CH1 is inserted anew in every case; the payable P1 outlives the clearing and is shared by
    // them.
    Clear();
    Cheque(u"CH1", u"100");
    Paid(u"CH1", 1, u"P1", u"100", c.juros, u"0", c.multa);
    TGeradorDeLancamentos gerador(tpEnvioArquivo);
    April(gerador.Filtro());
    gerador.LancamentosAGerar().GeraLAN = true;
    // Errors are collected and thrown as one EExpected only once the postings are built, so the
    // list can be checked after the catch. The leg of the unmapped class is there too, with an
    // empty account.
    std::string erros;
    try {
      gerador.GeraLancamentos();
    } catch (const EExpected& e) {
      erros = U8(e.Message());
    }
    EXPECT_EQ(erros, c.erros);
    ASSERT_EQ(gerador.Lancamentos().Count(), 1);
    EXPECT_EQ(LegLines(*gerador.Lancamentos().Items(0)),
              "C 1.1.1.02 0001 CR02 100,00 #1 Cheque: 000123 - Banco\n"
              "D 2.1.1.01 0001 CR01 100,00 #1 Pg. duplicata de nº: 1/2\n" +
                  std::string(c.encargos));
  }
}

// The cash entry L1 is the control: it is posted in all three cases, so a list without ECH means
// that the cheques were held back and not that the generator did nothing. Where both are posted,
// the entry comes first.
TEST_F(IssuedCheques, GeneratorRunsThemOnlyInFileModeWithChequeIntegration) {
  PaidPayable(u"P1");
  Cheque(u"CH1", u"100");
  Paid(u"CH1", 1, u"P1", u"100", u"0", u"0", u"0");
  Sql(u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, CRD_CODIGO, VALOR, ORIGEM, "
      u"EXPORTAXW, NATUREZA) values ('01', 'L1', 'E1', 'C1', '2024-04-05', 'S1', 'R1', 7, 'M', 1, 'S')");
  struct Case {
    const char* name;
    TTipoEnvioContabil modo;
    bool integra;
    const char* origens;
  } cases[] = {
      {"file mode with cheque integration", tpEnvioArquivo, true, "LAN ECH"},
      {"file mode without it", tpEnvioArquivo, false, "LAN"},
      {"web service with it", tpEnvioWebService, true, "LAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(u"INTEGRACHEQUES", c.integra);
    TGeradorDeLancamentos gerador(c.modo);
    April(gerador.Filtro());
    gerador.LancamentosAGerar().GeraLAN = true;
    gerador.GeraLancamentos();
    std::string origens;
    for (int i = 0; i < gerador.Lancamentos().Count(); ++i) {
      const TOrigemLancamentoWeb origem = gerador.Lancamentos().Items(i)->Origem;
      // An origin other than these two becomes "?", so an unexpected posting breaks the
      // comparison.
      origens += std::string(i ? " " : "") + (origem == tolLAN ? "LAN" : origem == tolECH ? "ECH" : "?");
    }
    EXPECT_EQ(origens, c.origens);
  }
}

// Selector 7 stands for the establishments listed in MEST under that ID, here E1 alone. CH2 moves
// to E2 and drops out in every case, also under "N", which its export mark would satisfy.
TEST_F(IssuedCheques, SelectsRunWithEverySelector) {
  Sql(u"insert into MEST (ID, EMP_CODIGO, EST_CODIGO) values (7, '01', 'E1')");
  Cheque(u"CH1", u"10");
  Charge(u"CH1", 1, u"R1", u"S", u"10");
  Cheque(u"CH2", u"10");
  Charge(u"CH2", 1, u"R1", u"S", u"10");
  Sql(u"update ECH set EST_CODIGO = 'E2' where CODIGO = 'CH2'");
  Sql(u"update ECH set JAEXPORTADO = 1 where CODIGO = 'CH1'");
  // CH1 is read under "S" though its only charge is not marked as exported: the selector is
  // matched against the cheque's own mark, and an exported child is not required.
  struct Case {
    const char* jaExportados;
    const char* cheques;
  } cases[] = {{"T", "CH1"}, {"N", ""}, {"S", "CH1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jaExportados);
    TConsultaDadosECH leitor;
    April(leitor.FiltroECH());
    leitor.FiltroECH().EST_Selector = 7;
    leitor.FiltroECH().JaExportados = Utf8ToString(c.jaExportados);
    TListaProvisoesECH lista;
    leitor.PopulaListaProvisoesECH(lista);
    std::string codigos;
    for (int i = 0; i < lista.Count(); ++i) codigos += U8(lista.Items(i)->Codigo);
    EXPECT_EQ(codigos, c.cheques);
  }
}
