// Every origin's select with the master filter's selectors set (establishments, document types,
// financial accounts, period, export marks): it runs on the database and keeps only the record
// of establishment E1, account C1, document type NF, issued in March 2024, not yet exported.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GenerationDatabase.h"
#include "accounting_export/VtConsultaDadosAdiantDevol.h"
#include "accounting_export/VtConsultaDadosCPG.h"
#include "accounting_export/VtConsultaDadosCRE.h"
#include "accounting_export/VtConsultaDadosLAN.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "platform/DateTime.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// It takes the filter by its base type, so one function serves the filter of each origin. The
// three selector numbers are the ids under which SetUp stores its rows in MEST, MTDC and MCON, so
// the two places must agree.
void Selecionar(TFiltroProvisoes& f) {
  f.EMP_Codigo = u"01";
  f.EST_Selector = 7;
  f.TDC_Selector = 8;
  f.CON_Selector = 9;
  // The test records sit just outside these bounds or in a neighbouring month: 1 April for the
  // receivable and the payable APRIL, 5 February for the advance A3.
  f.DataInicial = EncodeDate(2024, 3, 1);
  f.DataFinal = EncodeDate(2024, 3, 31);
  // Leaves out what is already marked as exported, which is how the records SENT fail.
  f.JaExportados = u"N";
}

// Works for the lists whose items have a Codigo. The codes come out in the order of the read, so
// an expected text with several codes also fixes their order.
template <class Lista>
std::string Codes(const Lista& lista) {
  std::string codigos;
  for (int i = 0; i < lista.Count(); ++i) codigos += (i ? " " : "") + U8(lista.Items(i)->Codigo);
  return codigos;
}

}  // namespace

class Selectors : public GenerationDatabaseTest {
 protected:
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    // One row per selector, under ids 7, 8 and 9: establishment E1, document type NF and account
    // C1 are the values that the filters let through.
    for (const char16_t* sql : {
             u"insert into MEST (ID, EMP_CODIGO, EST_CODIGO) values (7, '01', 'E1')",
             u"insert into MTDC (ID, EMP_CODIGO, TDC_CODIGO) values (8, '01', 'NF')",
             u"insert into MCON (ID, EMP_CODIGO, CON_CODIGO) values (9, '01', 'C1')",
         })
      Sql(sql);
  }
};

TEST_F(Selectors, EveryOriginRunsWithItsSelectors) {
  // The record that fits, then one per condition that fails it.
  Receivable(u"OK", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Receivable(u"EST", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Receivable(u"APRIL", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Receivable(u"SENT", u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"JAEXPORTADO", u"1"}});
  Sql(u"update CRE set EST_CODIGO = 'E2' where CODIGO = 'EST'");
  Sql(u"update CRE set DTEMISSAO = '2024-04-01' where CODIGO = 'APRIL'");
  // Each one gets a live instalment, so none is left out merely for lacking one.
  for (const char16_t* c : {u"OK", u"EST", u"APRIL", u"SENT"}) Instalment(u"VDR", c, 1);

  // Two more than for the receivables: TDC fails by its document type, and CON by the account of
  // the posting linked to it.
  for (const char16_t* c : {u"OK", u"EST", u"APRIL", u"SENT", u"TDC", u"CON"}) {
    Payable(c, u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"TDC_CODIGO", u"'NF'"}});
    PayableInstalment(c, 1);
  }
  Sql(u"update CPG set EST_CODIGO = 'E2' where CODIGO = 'EST'");
  Sql(u"update CPG set DTEMISSAO = '2024-04-01' where CODIGO = 'APRIL'");
  Sql(u"update CPG set JAEXPORTADO = 1 where CODIGO = 'SENT'");
  Sql(u"update CPG set TDC_CODIGO = 'BO' where CODIGO = 'TDC'");
  // A payable's account is found through ORL and LAN: L1 on C1 is linked to each payable but CON,
  // which hangs on L3 on C2. L4 belongs to E2 but has an RDL allocation to E1, and L5 is the same
  // without the allocation. Of the transfers, the first reaches E1 as destination, the second
  // touches only E2, and the third has C1 only as its destination account. Advance A2 fails by
  // establishment and A3 by date.
  for (const char16_t* sql : {
           u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, ORIGEM, EXPORTAXW, "
           u"NATUREZA) values ('01', 'L1', 'E1', 'C1', '2024-03-10', 'S1', 10, 'M', 1, 'S')",
           u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, ORIGEM, EXPORTAXW, "
           u"NATUREZA) values ('01', 'L2', 'E1', 'C1', '2024-03-10', 'S1', 10, 'M', 1, 'S')",
           u"insert into ORL (EMP_CODIGO, LAN_CODIGO, CPG_CODIGO) values ('01', 'L1', 'OK')",
           u"insert into ORL (EMP_CODIGO, LAN_CODIGO, CPG_CODIGO) values ('01', 'L1', 'EST')",
           u"insert into ORL (EMP_CODIGO, LAN_CODIGO, CPG_CODIGO) values ('01', 'L1', 'APRIL')",
           u"insert into ORL (EMP_CODIGO, LAN_CODIGO, CPG_CODIGO) values ('01', 'L1', 'SENT')",
           u"insert into ORL (EMP_CODIGO, LAN_CODIGO, CPG_CODIGO) values ('01', 'L1', 'TDC')",
           // Posting of another account, by an allocation of E1 only.
           u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, ORIGEM, EXPORTAXW, "
           u"NATUREZA) values ('01', 'L3', 'E2', 'C2', '2024-03-10', 'S1', 10, 'M', 1, 'S')",
           u"insert into ORL (EMP_CODIGO, LAN_CODIGO, CPG_CODIGO) values ('01', 'L3', 'CON')",
           u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, ORIGEM, EXPORTAXW, "
           u"NATUREZA) values ('01', 'L4', 'E2', 'C1', '2024-03-10', 'S1', 10, 'M', 1, 'S')",
           u"insert into RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, NATUREZA) "
           u"values ('01', 'L4', 1, 'E1', 'S1', 'R1', 10, 'S')",
           u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, VALOR, ORIGEM, EXPORTAXW, "
           u"NATUREZA) values ('01', 'L5', 'E2', 'C1', '2024-03-10', 'S1', 10, 'M', 1, 'S')",
           u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
           u"EXPORTAXW) values ('01', '2024-03-10', 1, 'E2', 'E1', 'C1', 'C2', 5, 1)",
           u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
           u"EXPORTAXW) values ('01', '2024-03-10', 2, 'E2', 'E2', 'C1', 'C2', 5, 1)",
           u"insert into TCF (EMP_CODIGO, DATA, SEQUENCIAL, EST_ORIGEM, EST_DESTINO, CON_ORIGEM, CON_DESTINO, VALOR, "
           u"EXPORTAXW) values ('01', '2024-03-10', 3, 'E1', 'E1', 'C2', 'C1', 5, 1)",
           u"insert into AFR (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, FRN_CODIGO, VALOR, EXPORTAXW) "
           u"values ('01', 'A1', 'E1', 'C1', '2024-03-05', 'F1', 300, 1)",
           u"insert into AFR (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, FRN_CODIGO, VALOR, EXPORTAXW) "
           u"values ('01', 'A2', 'E2', 'C1', '2024-03-05', 'F1', 300, 1)",
           u"insert into AFR (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, FRN_CODIGO, VALOR, EXPORTAXW) "
           u"values ('01', 'A3', 'E1', 'C1', '2024-02-05', 'F1', 300, 1)",
       })
    Sql(sql);

  struct Case {
    const char* name;
    // Each origin has its own reader, filter and list types. The callable hides them and gives
    // back plain text, so one loop can check them all.
    std::function<std::string()> read;
    const char* esperado;
  } cases[] = {
      {"receivables",
       [] {
         TConsultaDadosCRE leitor;
         Selecionar(leitor.FiltroCRE());
         TListaProvisoesCRE lista;
         leitor.PopulaListaProvisoesCRE(lista);
         return Codes(lista);
       },
       "OK"},
      {"payables",
       [] {
         TConsultaDadosCPG leitor;
         Selecionar(leitor.FiltroCPG());
         TListaProvisoesCPG lista;
         leitor.PopulaListaProvisoesCPG(lista);
         return Codes(lista);
       },
       "OK"},
      {"financial postings",
       [] {
         // L1 and L2 fit by their own establishment and L4 by its allocation to E1. L3 falls out
         // by account and L5 because nothing ties it to E1.
         TConsultaDadosLAN leitor;
         Selecionar(leitor.FiltroLAN());
         TListaProvisoesLAN lista;
         leitor.PopulaListaProvisoesLAN(lista);
         return Codes(lista);
       },
       "L1 L2 L4"},
      {"transfers",
       [] {
         // A transfer fits when either end is E1, but its account is tested at the origin: the
         // third one, from C2 to C1 within E1, is left out.
         TConsultaDadosTCF leitor;
         Selecionar(leitor.FiltroTCF());
         TListaProvisoesTCF lista;
         leitor.PopulaListaProvisoesTCF(lista);
         std::string sequencias;
         // The numbers are joined without a separator, so a second transfer let through would turn
         // the text into "12" or "13".
         for (int i = 0; i < lista.Count(); ++i) sequencias += std::to_string(lista.Items(i)->SeqLancamento);
         return sequencias;
       },
       "1"},
      {"supplier advances",
       [] {
         // A1 is the only advance with both E1 and a March date. The three share the account C1
         // and the supplier F1.
         TConsultaDadosAdiantDevol leitor;
         Selecionar(leitor.FiltroAdiantDevol());
         TListaProvisoesAdiantDevol lista;
         leitor.PopulaListaProvisoesAdiantDevol(lista);
         return Codes(lista);
       },
       "A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(), c.esperado);
  }
}
