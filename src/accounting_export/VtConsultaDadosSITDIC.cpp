/*
 * Selects the stock-account postings with their allocations and reads them into provisions. The
 * private filter methods return either nothing or text that begins with and, so both selects can
 * append them straight after the company condition. The reader runs the postings' select once and
 * then, for each row, stores the posting's code in Codigo_Pai and runs the allocations' select
 * with that code as its parameter.
 */
#include "accounting_export/VtConsultaDadosSITDIC.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"

// A blank period must yield an empty text, or the select would be left with an and that joins
// nothing.
String TFiltroSITDIC::GetFiltroPeriodoSITDIC() const {
  const String periodo = GetFiltroPeriodoLAN();
  return IsBlank(periodo) ? String() : u" and " + periodo;
}

String TFiltroSITDIC::GetFiltroEstabelecimentoSITDIC() const {
  if (EST_Selector <= 0) return {};
  return u" and (LAN.EST_Codigo in" + GetSubSelectEstabelecimentos() +
         u" or exists (select RDL.est_codigo from rdl where RDL.emp_codigo = LAN.emp_codigo and RDL.lan_codigo = "
         u"LAN.codigo and RDL.est_codigo in" + GetSubSelectEstabelecimentos() + u"))";
}

String TFiltroSITDIC::GetFiltroOrigemSITDIC() const {
  String origem = u" and (LAN.Origem = 'X' or LAN.Origem = 'Y')";
  // GetFiltroContaLAN is appended as it stands, so its text has to bring its own leading and.
  if (CON_Selector > 0) origem += GetFiltroContaLAN();
  if (!ConsiderarTodosLancamentos) origem += u" and LAN.ExportaXW = 1 ";
  return origem;
}

// The alias RDL1 lets the subselect look at the posting's other allocations. With only 01
// selected, a posting split between 01 and 02 keeps both rows.
String TFiltroSITDIC::GetFiltroRDL() const {
  if (EST_Selector <= 0) return {};
  return u" and (RDL.EST_Codigo in" + GetSubSelectEstabelecimentos() +
         u" or exists (select RDL1.lan_codigo from RDL RDL1 where RDL1.emp_codigo = RDL.emp_codigo and "
         u"RDL1.lan_codigo = RDL.lan_codigo and RDL1.est_codigo in" + GetSubSelectEstabelecimentos() + u"))";
}

// Entries of 60 and 40 on classes with a stock account, one of 25 on another class and an exit of
// 30 give a Valor of 100. A posting with no matching entry is still selected, with a null sum.
String TFiltroSITDIC::GetSQLProvisaoSITDIC() const {
  return u"select LAN.Codigo, 'L' as Orig, LAN.Data, LAN.Sequencial, LAN.CRD_Codigo, LAN.Natureza, LAN.EST_Codigo,\r\n"
         u"       LAN.Historico, LAN.CRS_Codigo,\r\n"
         u"       (select sum(RDL.Valor) from RDL\r\n"
         u"          left join CRD on RDL.EMP_Codigo = CRD.EMP_Codigo and RDL.CRD_Codigo = CRD.Codigo\r\n"
         u"        where RDL.EMP_Codigo = LAN.EMP_Codigo and RDL.LAN_Codigo = LAN.Codigo and RDL.Natureza = 'E'\r\n"
         u"          and CRD.ContaContabilEstoque is not null and CRD.ContaContabilEstoque <> '') as Valor\r\n"
         u"from LAN\r\n"
         u"where LAN.EMP_Codigo = " + StrToSQL(EMP_Codigo) + GetFiltroPeriodoSITDIC() + GetFiltroEstabelecimentoSITDIC() +
         GetFiltroOrigemSITDIC() + u"\r\n order by 1, 2 ";
}

// Returns exits as well as entries, unlike the sum in Valor. The conditions on CRD also drop the
// empty rows the left joins give for postings without allocations. A posting with a class of its
// own gets no rows, so its provision ends with an empty ListaRateios.
String TFiltroSITDIC::GetSQLRateios() const {
  return u"select LAN.Codigo, 'R' as Orig, LAN.Data, RDL.Sequencial, RDL.CRD_Codigo, RDL.Natureza, RDL.EST_Codigo,\r\n"
         u"       RDL.Historico, RDL.CRS_Codigo, RDL.Valor\r\n"
         u"from LAN\r\n"
         u"  left join RDL on LAN.EMP_Codigo = RDL.EMP_Codigo and LAN.CODIGO = RDL.LAN_CODIGO\r\n"
         u"  left join CRD on RDL.EMP_Codigo = CRD.EMP_Codigo and RDL.CRD_Codigo = CRD.Codigo\r\n"
         u"where LAN.EMP_Codigo = " + StrToSQL(EMP_Codigo) + GetFiltroPeriodoSITDIC() +
         u"\r\n  and coalesce(LAN.CRD_Codigo, '') = '' and CRD.ContaContabilEstoque is not null and "
         u"CRD.ContaContabilEstoque <> ''" +
         GetFiltroEstabelecimentoSITDIC() + GetFiltroOrigemSITDIC() + u" and LAN.CODIGO = :Codigo";
}

TParametrosConsulta TFiltroSITDIC::ParametrosRateios() const { return {{u"Codigo", Codigo_Pai}}; }

void TConsultaDadosSITDIC::PopulaListaProvisoesSITDIC(TListaProvisoesSITDIC& Lista) {
  PercorreRegistros(fFiltroSITDIC.GetSQLProvisaoSITDIC(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoSITDIC>();
    TProvisaoSITDIC& p = *provisao;
    p.Codigo = Texto(q, u"Codigo");
    p.DtEmissao = q.FieldByName(u"Data")->AsDateTime();
    p.Sequencial = q.FieldByName(u"Sequencial")->AsInteger();
    p.CRD_Codigo = Texto(q, u"CRD_Codigo");
    p.Natureza = Texto(q, u"Natureza");
    p.EST_Codigo = Texto(q, u"EST_Codigo");
    p.OBS = Texto(q, u"Historico");
    p.CRS_Codigo = Texto(q, u"CRS_Codigo");
    p.Valor = Numero(q, u"Valor");
    p.ValorLancamento = p.Valor;

    // Has to come before ParametrosRateios, which copies the code at the moment it is called. The
    // text of GetSQLRateios stays the same from one posting to the next; just the bound value
    // changes.
    fFiltroSITDIC.Codigo_Pai = p.Codigo;
    PercorreRegistros(fFiltroSITDIC.GetSQLRateios(), fFiltroSITDIC.ParametrosRateios(), [&](TNqQuery& r) {
      auto rateio = std::make_unique<TRateioSITDIC>();
      TRateioSITDIC& a = *rateio;
      a.Codigo = Texto(r, u"Codigo");
      a.DtEmissao = r.FieldByName(u"Data")->AsDateTime();
      a.Sequencial = r.FieldByName(u"Sequencial")->AsInteger();
      a.CRD_Codigo = Texto(r, u"CRD_Codigo");
      a.Natureza = Texto(r, u"Natureza");
      a.EST_Codigo = Texto(r, u"EST_Codigo");
      a.Historico = Texto(r, u"Historico");
      a.CRS_Codigo = Texto(r, u"CRS_Codigo");
      a.Valor = Numero(r, u"Valor");
      // Looked up with the class and establishment codes as read from the row, before the
      // allocation is passed on for its other accounts.
      a.ContaContabilEstoque = TMapeamentoContabil::GetMapeamentoContabil(a.CRD_Codigo, a.EST_Codigo, tccCRDEstoque);
      TMapeamentoContabil::PopulaContasContabeisRateio(a);
      p.ListaRateios.Add(rateio.release());
    });
    Lista.Add(provisao.release());
  });
}
