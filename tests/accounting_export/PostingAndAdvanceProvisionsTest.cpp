// Financial postings, transfers and advances: the nature of a posting from its allocations, the
// origins left to the cheque export, the transfer's key, and the four advance kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GenerationDatabase.h"
#include "accounting_export/VtConsultaDadosAdiantDevol.h"
#include "accounting_export/VtConsultaDadosLAN.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

// The helpers write LAN and RDL rows straight into the test database and read them back through
// TConsultaDadosLAN, so a test states the stored rows and checks the provision built from them.
class PostingProvisions : public GenerationDatabaseTest {
 protected:
  // The result centre is pasted into the SQL as it stands, so the caller brings the quotes:
  // u"'S1'" for a code, or the default null. The row always says 100 and nature S, which lets a
  // test tell a figure taken from the allocations from one taken from the row.
  static void Posting(const String& codigo, const String& origem, const String& crs = u"null") {
    Sql(u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, SEQUENCIAL, CRS_CODIGO, CRD_CODIGO, "
        u"VALOR, ORIGEM, HISTORICO, EXPORTAXW, NATUREZA) values ('01', '" + codigo + u"', 'E1', 'C1', '2024-03-10', 7, " +
        crs + u", 'R1', 100, '" + origem + u"', 'Hist.', 1, 'S')");
  }
  // An odd sequence goes to centre S1 and an even one to S2, so two allocations numbered in a row
  // never share a centre. The value is pasted in unquoted as a number.
  static void Allocation(const String& lan, int seq, const String& natureza, const String& valor) {
    Sql(u"insert into RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, NATUREZA) "
        u"values ('01', '" + lan + u"', " + IntToStr(seq) + u", 'E1', '" + (seq % 2 ? u"S1" : u"S2") + u"', 'R2', " +
        valor + u", '" + natureza + u"')");
  }
  static void Read(TListaProvisoesLAN& lista, const String& codigo) {
    TConsultaDadosLAN leitor;
    leitor.FiltroLAN().EMP_Codigo = u"01";
    leitor.FiltroLAN().Codigo = codigo;
    leitor.PopulaListaProvisoesLAN(lista);
  }
};

// The row is stored with nature S in all four cases, so an E in the result can come only from the
// allocations. The larger sum wins, and at 50 against 50 the exit does. An E posting is a C leg
// and its E allocations are D legs; with S the two sides swap, which gives "C DC" for an entry of
// 100 with an exit of 30.
TEST_F(PostingProvisions, NatureFromTheAllocations) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char16_t*, const char16_t*>> rateios;
    const char* natureza;
    double valor;
    bool unica;
    const char* movimentos;  // the posting's leg, then each allocation's
  } cases[] = {
      {"entry prevails", {{u"E", u"100"}, {u"S", u"30"}}, "E", 100, false, "C DC"},
      {"tie at hundredths gives exit", {{u"E", u"50"}, {u"S", u"50"}}, "S", 50, false, "D DC"},
      {"all exits", {{u"S", u"60"}, {u"S", u"40"}}, "S", 100, true, "D CC"},
      {"all entries", {{u"E", u"60"}, {u"E", u"40"}}, "E", 100, true, "C DD"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows of earlier cases stay in the database, so each case takes a fresh code, L1 to L4,
    // and the filter on it keeps the count at one.
    const String codigo = u"L" + IntToStr(++n);
    Posting(codigo, u"M");
    int seq = 0;
    for (const auto& [natureza, valor] : c.rateios) Allocation(codigo, ++seq, natureza, valor);
    TListaProvisoesLAN lista;
    Read(lista, codigo);
    ASSERT_EQ(lista.Count(), 1);
    const TProvisaoLAN& p = *lista.Items(0);
    EXPECT_EQ(U8(p.Natureza), c.natureza);
    // The value is the sum of the prevailing nature, neither the net nor the total: 100 and 30
    // give 100, not 70 or 130. The tie gives 50 although the row holds 100.
    EXPECT_DOUBLE_EQ(p.ValorLancamento, c.valor);
    EXPECT_DOUBLE_EQ(p.ValorTotalNatureza, c.valor);
    EXPECT_EQ(p.NaturezaUnica, c.unica);
    std::string movimentos = U8(p.GetTipoMovimento()) + " ";
    for (int i = 0; i < p.ListaRateios.Count(); ++i) movimentos += U8(p.ListaRateios.Items(i)->GetTipoMovimento());
    EXPECT_EQ(movimentos, c.movimentos);
    EXPECT_EQ(U8(p.ContaContabil + u"|" + p.CON_Nome + u"|" + p.OBS), "1.1.1.01|Caixa|Hist.");
    EXPECT_EQ(p.SeqLancamento, 7);
  }
}

// With no RDL row, the centre on the posting itself yields one allocation that takes over the
// whole value of 100 and the nature S. S1 then maps to the accounting centre CR01.
TEST_F(PostingProvisions, OwnCostCentreWithoutAllocations) {
  Posting(u"L1", u"M", u"'S1'");
  TListaProvisoesLAN lista;
  Read(lista, u"L1");
  ASSERT_EQ(lista.Count(), 1);
  const TProvisaoLAN& p = *lista.Items(0);
  ASSERT_EQ(p.ListaRateios.Count(), 1);
  EXPECT_EQ(p.ListaRateios.Items(0)->Valor, 100);
  EXPECT_EQ(U8(p.ListaRateios.Items(0)->Natureza + p.Natureza), "SS");
  EXPECT_EQ(U8(p.GetCRS_Contabil()), "CR01");
}

// A result centre left out is null, or an empty text or blanks another program stored: none.
TEST_F(PostingProvisions, PostingWithoutAnyAllocationHasNoCostCentre) {
  for (const String crs : {u"null", u"''", u"'   '"}) {
    SCOPED_TRACE(U8(crs));
    // The three rounds reuse the code L1, so the previous row has to go first or the reader would
    // find more than the one posting expected.
    Sql(u"delete from LAN");
    Posting(u"L1", u"M", crs);
    TListaProvisoesLAN lista;
    Read(lista, u"L1");
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Items(0)->ListaRateios.Count(), 0);
    // The posting is still read without a centre; it is asking for the accounting centre that
    // raises, since the allocation list is empty. Callers must expect EListError here.
    EXPECT_THROW(lista.Items(0)->GetCRS_Contabil(), EListError);
  }
}

// Origin X is never read, and A drops out once INTEGRACHEQUES is on. Among the transfers, the
// setting drops number 2 of 10/03, the one an ORT row ties to a cheque. Number 1 exists on both
// 10/03 and 11/03, so a transfer is identified by date and sequence together.
TEST_F(PostingProvisions, ChequeIntegrationLeavesOutChequeOrigins) {
  Posting(u"LM", u"M", u"'S1'");
  Posting(u"LI", u"I", u"'S1'");
  Posting(u"LA", u"A", u"'S1'");
  Posting(u"LX", u"X", u"'S1'");
  for (const char16_t* sql : {
           u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
           u"EXPORTAXW) values ('01', '2024-03-10', 1, 'E1', 'E2', 'C1', 'C2', 250, 1)",
           u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
           u"EXPORTAXW) values ('01', '2024-03-10', 2, 'E1', 'E1', 'C1', 'C2', 80, 1)",
           u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
           u"EXPORTAXW) values ('01', '2024-03-11', 1, 'E1', 'E1', 'C1', 'C2', 90, 1)",
           u"insert into ORT (EMP_CODIGO, TCF_DATA, TCF_SEQUENCIAL, ECH_CODIGO) values ('01', '2024-03-10', 2, 'CH1')",
       })
    Sql(sql);
  // A zero date or sequence means no filter on that part: date 10/03 with sequence 0 brings both
  // transfers of that day. With cheques on, asking for exactly 10/03 number 2 gives an empty list
  // rather than an error.
  struct Case {
    bool cheques;
    TDateTime data;
    int sequencial;
    const char* postings;
    const char* transfers;
  } cases[] = {
      {false, 0, 0, "LA LI LM", "10/03/2024-1 10/03/2024-2 11/03/2024-1"},
      {true, 0, 0, "LI LM", "10/03/2024-1 11/03/2024-1"},
      {false, EncodeDate(2024, 3, 10), 2, "LA LI LM", "10/03/2024-2"},
      {false, EncodeDate(2024, 3, 10), 0, "LA LI LM", "10/03/2024-1 10/03/2024-2"},
      {true, EncodeDate(2024, 3, 10), 2, "LI LM", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cheques ? "cheques " : "") + U8(FormatDateTime(u"dd/mm/yyyy", c.data)) + "-" +
                 std::to_string(c.sequencial));
    SetSetting(u"INTEGRACHEQUES", c.cheques);
    // The posting filter receives just the company; the date and sequence of the case go to the
    // transfers below, so the postings vary with the cheque setting alone.
    TConsultaDadosLAN lan;
    lan.FiltroLAN().EMP_Codigo = u"01";
    TListaProvisoesLAN lancamentos;
    lan.PopulaListaProvisoesLAN(lancamentos);
    std::string codigos;
    // The codes are compared unsorted, so the reader must deliver them in code order although LM
    // was inserted first.
    for (int i = 0; i < lancamentos.Count(); ++i) codigos += (i ? " " : "") + U8(lancamentos.Items(i)->Codigo);
    EXPECT_EQ(codigos, c.postings);

    TConsultaDadosTCF tcf;
    tcf.FiltroTCF().EMP_Codigo = u"01";
    tcf.FiltroTCF().Data = c.data;
    tcf.FiltroTCF().Sequencial = c.sequencial;
    TListaProvisoesTCF transferencias;
    tcf.PopulaListaProvisoesTCF(transferencias);
    std::vector<std::string> chaves;
    for (int i = 0; i < transferencias.Count(); ++i)
      chaves.push_back(U8(FormatDateTime(u"dd/mm/yyyy", transferencias.Items(i)->DtEmissao) + u"-" +
                          IntToStr(transferencias.Items(i)->SeqLancamento)));
    // Sorting the keys leaves the order in which transfers are read out of the check. Sorting them
    // as text works here because the dates share month and year and the sequences have one digit.
    std::sort(chaves.begin(), chaves.end());
    std::string texto;
    for (const std::string& chave : chaves) texto += (texto.empty() ? "" : " ") + chave;
    EXPECT_EQ(texto, c.transfers);
  }
}

TEST_F(PostingProvisions, TransferMapsBothSides) {
  Sql(u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
      u"HISTORICO, HIS_CODIGO, EXPORTAXW) values ('01', '2024-03-10', 1, 'E1', 'E2', 'C1', 'C2', 250, 'Reforço', 'H9', 1)");
  SetSetting(u"CRSTCFWSXWCONTABIL", u"CR99");
  TConsultaDadosTCF tcf;
  tcf.FiltroTCF().EMP_Codigo = u"01";
  TListaProvisoesTCF lista;
  tcf.PopulaListaProvisoesTCF(lista);
  ASSERT_EQ(lista.Count(), 1);
  const TProvisaoTCF& p = *lista.Items(0);
  EXPECT_EQ(U8(p.EST_Origem + u" " + p.CON_Origem + u" > " + p.EST_Destino + u" " + p.CON_Destino + u" " + p.CRS + u" " +
               p.OBS + u" " + p.HIS_Codigo),
            "0001 1.1.1.01 > 0002 1.1.1.02 CR99 Reforço H9");
  EXPECT_EQ(p.Valor, 250);
}

class AdvanceProvisions : public GenerationDatabaseTest {};

// The flags EhCliente and EhDevolucao together pick the table: AFR, DAF, ACL or DAC. Code D1
// exists in both DAF and DAC, so a wrong choice would show in the party and the accounts.
TEST_F(AdvanceProvisions, FourKinds) {
  for (const char16_t* sql : {
           u"insert into HIS (EMP_CODIGO, CODIGO, DESCRICAO) values ('01', 'H1', 'Adiantamento')",
           u"insert into AFR (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, CRD_CODIGO, FRN_CODIGO, "
           u"VALOR, OBSERVACAO, EXPORTAXW, HIS_CODIGO) values ('01', 'A1', 'E1', 'C1', '2024-03-05', 'S1', 'R2', 'F1', "
           u"300, 'Obs AFR', 1, 'H1')",
           u"insert into DAF (EMP_CODIGO, CODIGO, AFR_CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, EXPORTAXW) "
           u"values ('01', 'D1', 'A1', 'E1', 'C2', '2024-03-06', 100, 1)",
           u"insert into DAF (EMP_CODIGO, CODIGO, AFR_CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, EXPORTAXW) "
           u"values ('01', 'D2', 'AX', 'E1', 'C2', '2024-03-06', 50, 1)",
           u"insert into ACL (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, CLI_CODIGO, VALOR, "
           u"EXPORTAXW, HIS_CODIGO) values ('01', 'C1', 'E1', 'C1', '2024-03-07', 'S2', 'K1', 400, 1, 'H1')",
           u"insert into DAC (EMP_CODIGO, CODIGO, ACL_CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, EXPORTAXW) "
           u"values ('01', 'D1', 'C1', 'E1', 'C1', '2024-03-08', 40, 1)",
       })
    Sql(sql);
  // The returns above are stored without a centre and fall back on this default, S2, which reads
  // as CR02. The supplier advance keeps its own S1 and so reads as CR01.
  SetSetting(u"CRS_PADRAO", u"S2");
  // A return must match its parent code too: D1 under A9 finds nothing. D2 points at an advance AX
  // that has no row, yet it is still read, with the party and its account blank; that is why two
  // spaces stand before 1.1.1.02.
  struct Case {
    const char* name;
    bool cliente, devolucao;
    const char16_t *codigo, *pai;
    const char* esperado;  // code, party, party account, financial account, cost centre, advance, history
  } cases[] = {
      {"AFR", false, false, u"A1", u"", "A1 F1/Tintas 1.1.9.01 1.1.1.01 CR01 - Adiantamento Obs AFR"},
      {"DAF", false, true, u"D1", u"A1", "D1 F1/Tintas 1.1.9.01 1.1.1.02 CR02 A1 "},
      {"DAF of another advance", false, true, u"D1", u"A9", ""},
      {"DAF whose advance is missing", false, true, u"D2", u"AX", "D2 /  1.1.1.02 CR02 AX "},
      {"ACL", true, false, u"C1", u"", "C1 K1/Papelaria 2.1.9.01 1.1.1.01 CR02 - Adiantamento"},
      {"DAC", true, true, u"D1", u"C1", "D1 K1/Papelaria 2.1.9.01 1.1.1.01 CR02 C1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConsultaDadosAdiantDevol leitor;
    TFiltroAdiantDevol& filtro = leitor.FiltroAdiantDevol();
    filtro.EMP_Codigo = u"01";
    filtro.EhCliente = c.cliente;
    filtro.EhDevolucao = c.devolucao;
    filtro.Codigo = c.codigo;
    filtro.Codigo_Pai = c.pai;
    TListaProvisoesAdiantDevol lista;
    leitor.PopulaListaProvisoesAdiantDevol(lista);
    std::string texto;
    for (int i = 0; i < lista.Count(); ++i) {
      const TProvisaoAdiantDevol& p = *lista.Items(i);
      const String parte = c.cliente ? p.CLI_Codigo + u"/" + p.CLI_Nome : p.FRN_Codigo + u"/" + p.FRN_Nome;
      const String conta = c.cliente ? p.CLI_ContaContabil : p.FRN_ContaContabil;
      // An advance has no parent, so a dash holds the place and keeps the fields of the expected
      // text in line.
      const String adiantamento = c.devolucao ? (c.cliente ? p.ACL_Codigo : p.AFR_Codigo) : String(u"-");
      // The observation brings its own leading space only when there is one, so a text ending in a
      // space, as for the returns, means an empty history description.
      texto += U8(p.Codigo + u" " + parte + u" " + conta + u" " + p.CON_ContaContabil + u" " + p.CRS_Contabil + u" " +
                  adiantamento + u" " + p.HIS_Desc + (p.OBS.empty() ? u"" : u" " + p.OBS));
    }
    EXPECT_EQ(texto, c.esperado);
  }
}
