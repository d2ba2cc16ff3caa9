/*
 * Reads the cheques to export, with the entries each one pays, into provisions with their accounts
 * filled in. TFiltroECH selects cheques that have at least one row in RCP, CHA, SDC or AFC, and
 * builds one select per child table plus one that sums discounts. TConsultaDadosECH walks the
 * cheques, maps each one, stores its code in the filter's Codigo_Pai and runs those five selects
 * with that code as parameter, each filling its own list. Children are mapped one by one as they
 * are read, and the cheque joins the caller's list after its last select.
 */
#include "accounting_export/VtConsultaDadosECH.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"

// TabelaRateios stays as the base class leaves it, since no select here reads an allocation table.
TFiltroECH::TFiltroECH() {
  NomeTabela = u"ECH";
  CampoData = u"DTEMISSAO";
}

// Condition for the subselects of GetSQLProvisaoECH, where Alias is the cheque's second copy and
// Filho the child table. The leading space is needed because the callers' text ends in "where"
// with nothing after it. Both dates are included, as "between" takes in its ends. The ExportaXW
// flag tested is the child's, and ConsiderarTodosLancamentos drops that test.
String TFiltroECH::GetFiltroChequeFilho(const String& Alias, const String& Filho) const {
  String s = u" " + Alias + u".EMP_CODIGO = " + StrToSQL(EMP_Codigo) + u" and " + Alias + u".DTEMISSAO between " +
             DateToSQL(DataInicial) + u" and " + DateToSQL(DataFinal);
  if (!ConsiderarTodosLancamentos) s += u" and  " + Filho + u".ExportaXW = 1 ";
  return s;
}

// A cheque qualifies when its status is "I" or "C" and one of the four child tables holds a
// matching row. The parentheses around each "or" group keep the company, establishment and period
// conditions binding on all alternatives. Using "in" rather than joins returns a cheque once
// however many children it has: one with three RCP rows and a CHA row is still a single row. The
// aliases ECH2 to ECH5 keep the inner copies apart from the outer ECH.
String TFiltroECH::GetSQLProvisaoECH() const {
  String where = GetFiltroEmpresa();
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  AdicionaFiltro(where, GetFiltroPeriodo());
  where += u" and (ECH.Status = " + StrToSQL(u"I") + u" or ECH.Status = " + StrToSQL(u"C") + u")";
  AdicionaFiltro(where, GetFiltroJaExportado());
  where += u"\r\n  and (ECH.CODIGO in (select RCP.ECH_Codigo from RCP\r\n"
           u"      left join CPG on RCP.EMP_Codigo = CPG.EMP_Codigo and RCP.VCP_CPG_Codigo = CPG.Codigo\r\n"
           u"      left join ECH ECH2 on RCP.EMP_Codigo = ECH2.EMP_Codigo and RCP.ECH_Codigo = ECH2.Codigo\r\n"
           u"      where" + GetFiltroChequeFilho(u"ECH2", u"RCP") + u")\r\n"
           u"    or ECH.CODIGO in (select CHA.ECH_Codigo from CHA\r\n"
           u"      left join ECH ECH3 on CHA.EMP_Codigo = ECH3.EMP_Codigo and CHA.ECH_Codigo = ECH3.Codigo\r\n"
           u"      where" + GetFiltroChequeFilho(u"ECH3", u"CHA") + u")\r\n"
           u"    or ECH.CODIGO in (select SDC.ECH_Codigo from SDC\r\n"
           u"      left join ECH ECH4 on SDC.EMP_Codigo = ECH4.EMP_Codigo and SDC.ECH_Codigo = ECH4.Codigo\r\n"
           u"      where" + GetFiltroChequeFilho(u"ECH4", u"SDC") + u")\r\n"
           u"    or ECH.CODIGO in (select AFC.ECH_Codigo from AFC\r\n"
           u"      left join ECH ECH5 on AFC.EMP_Codigo = ECH5.EMP_Codigo and AFC.ECH_Codigo = ECH5.Codigo\r\n"
           u"      where" + GetFiltroChequeFilho(u"ECH5", u"AFC") + u"))";
  return u"select ECH.Codigo, ECH.CON_Codigo, ECH.EST_Codigo, ECH.DtEmissao, ECH.Valor, ECH.Agencia, ECH.CC,\r\n"
         u"       ECH.Numero, ECH.Obs, CON.Nome as CON_Nome\r\n"
         u"from ECH\r\n"
         u"  left join CON on ECH.EMP_Codigo = CON.EMP_Codigo and ECH.CON_Codigo = CON.Codigo\r\n"
         u"where " + where + u"\r\norder by 1";
}

// Shared where clause of the four child selects. It tests ECH.CODIGO, so a select using it must
// join ECH, and a child without a cheque drops out despite the left join. The caller has to bind
// :Codigo.
String TFiltroECH::GetFiltroFilho(const String& Filho) const {
  String where = GetFiltroEmpresa();
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  if (!ConsiderarTodosLancamentos) AdicionaFiltro(where, u" " + Filho + u".ExportaXW = 1 ");
  // JaExportados "N" takes children not yet exported, "T" adds no condition and any other value
  // takes those already exported. The subselects that choose the cheque do not test this child
  // flag, so a selected cheque can end up with an empty child list.
  if (JaExportados == u"N")
    AdicionaFiltro(where, Filho + u".JaExportado = 0 ");
  else if (JaExportados != u"T")
    AdicionaFiltro(where, Filho + u".JaExportado = 1 ");
  AdicionaFiltro(where, u" ECH.CODIGO = :Codigo");
  return where;
}

// Establishment, supplier and cost centre come from the payable, while CON_Codigo comes from the
// cheque. The VCP join needs payable code, date and sequence together; with fewer of them one
// settlement could match several instalments and appear more than once.
String TFiltroECH::GetSQLFilhosRCP() const {
  return u"select ECH.Codigo, ECH.CON_Codigo, CPG.EST_Codigo, ECH.DtEmissao, RCP.Valor, RCP.Juros, RCP.Desconto,\r\n"
         u"       CPG.FRN_Codigo as FRN_Codigo, CPG.CRS_Codigo as CRS_Codigo, VCP.NumTit, FRN.Nome as FRN_Nome,\r\n"
         u"       CPG.Documento, TDC.Nome as TDC_Nome, CPG.OBS as OBS, RCP.Multa, CPG.Codigo as CPG_Codigo,\r\n"
         u"       VCP.Data as VCP_Data, VCP.Sequencial as VCP_Sequencial, RCP.Sequencial as Sequencial\r\n"
         u"from RCP\r\n"
         u"  left join CPG on RCP.EMP_Codigo = CPG.EMP_Codigo and RCP.VCP_CPG_Codigo = CPG.Codigo\r\n"
         u"  left join FRN on RCP.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n"
         u"  left join TDC on RCP.EMP_Codigo = TDC.EMP_Codigo and CPG.TDC_Codigo = TDC.Codigo\r\n"
         u"  left join VCP on RCP.EMP_Codigo = VCP.EMP_Codigo and RCP.VCP_CPG_Codigo = VCP.CPG_Codigo\r\n"
         u"    and RCP.VCP_Data = VCP.Data and RCP.VCP_Sequencial = VCP.Sequencial\r\n"
         u"  left join ECH on RCP.EMP_Codigo = ECH.EMP_Codigo and RCP.ECH_Codigo = ECH.Codigo\r\n"
         u"where " + GetFiltroFilho(u"RCP");
}

// These rows carry their own establishment, class, cost centre and Natureza; only the account and
// the issue date come from the cheque.
String TFiltroECH::GetSQLFilhosCHA() const {
  return u"select ECH.Codigo, ECH.CON_Codigo, CHA.EST_Codigo, ECH.DtEmissao, CHA.Valor, CHA.CRD_Codigo as CRD_Codigo,\r\n"
         u"       CHA.CRS_Codigo as CRS_Codigo, CHA.HIS_Codigo as HIS_Codigo, CHA.OBS as OBS, CHA.Natureza,\r\n"
         u"       CHA.Sequencial as Sequencial\r\n"
         u"from CHA\r\n"
         u"  left join ECH on CHA.EMP_Codigo = ECH.EMP_Codigo and CHA.ECH_Codigo = ECH.Codigo\r\n"
         u"where " + GetFiltroFilho(u"CHA");
}

// CON_Codigo is that of the SDC row, not the cheque's. There is no class, cost centre or supplier
// to read here.
String TFiltroECH::GetSQLFilhosSDC() const {
  return u"select ECH.Codigo, SDC.CON_Codigo, SDC.EST_Codigo, ECH.DtEmissao, SDC.Valor, SDC.HIS_Codigo as HIS_Codigo,\r\n"
         u"       SDC.OBS as OBS, SDC.Sequencial as Sequencial\r\n"
         u"from SDC\r\n"
         u"  left join ECH on SDC.EMP_Codigo = ECH.EMP_Codigo and SDC.ECH_Codigo = ECH.Codigo\r\n"
         u"where " + GetFiltroFilho(u"SDC");
}

// CON_Codigo comes from the linked AFR row and is null when there is none; the establishment is
// the cheque's. Observacao is renamed to OBS so that it is read under the same name as in the
// other child selects.
String TFiltroECH::GetSQLFilhosAFC() const {
  return u"select ECH.Codigo, AFR.CON_Codigo, ECH.EST_Codigo, ECH.DtEmissao, AFC.Valor, AFC.FRN_Codigo,\r\n"
         u"       AFC.CRD_Codigo, AFC.CRS_Codigo, AFC.HIS_Codigo, FRN.Nome as FRN_Nome, AFC.Observacao as OBS,\r\n"
         u"       AFC.Sequencial as Sequencial\r\n"
         u"from AFC\r\n"
         u"  left join ECH on AFC.EMP_Codigo = ECH.EMP_Codigo and AFC.ECH_Codigo = ECH.Codigo\r\n"
         u"  left join FRN on AFC.EMP_Codigo = FRN.EMP_Codigo and AFC.FRN_Codigo = FRN.Codigo\r\n"
         u"  left join AFR on AFC.EMP_Codigo = AFR.EMP_Codigo and AFC.AFR_Codigo = AFR.Codigo\r\n"
         u"where " + GetFiltroFilho(u"AFC");
}

// One row per establishment and supplier: discounts of 10 and 5 for the same pair give 15, and
// settlements without a discount are left out. It does not use GetFiltroFilho, so only the company
// and the cheque limit the rows. The result has neither a Codigo nor a Valor column.
String TFiltroECH::GetSQLDescontos() const {
  return u"select sum(RCP.DESCONTO) as DESCONTO, RCP.CPG_EST_CODIGO, CPG.FRN_CODIGO, FRN.NOME as FRN_NOME\r\n"
         u"from RCP\r\n"
         u"  left join ECH on RCP.EMP_CODIGO = ECH.EMP_CODIGO and ECH.CODIGO = RCP.ECH_CODIGO\r\n"
         u"  left join CPG on RCP.EMP_CODIGO = CPG.EMP_CODIGO and RCP.VCP_CPG_CODIGO = CPG.CODIGO\r\n"
         u"  left join FRN on RCP.EMP_CODIGO = FRN.EMP_CODIGO and CPG.FRN_CODIGO = FRN.CODIGO\r\n"
         u"where RCP.EMP_CODIGO = " + StrToSQL(EMP_Codigo) + u" and RCP.ECH_CODIGO = :Codigo and RCP.DESCONTO > 0\r\n"
         u"group by RCP.CPG_EST_CODIGO, CPG.FRN_CODIGO, FRN.NOME";
}

// Codigo_Pai must hold the current cheque's code before this call; the value is taken at that
// moment.
TParametrosConsulta TFiltroECH::ParametrosCheque() const { return {{u"Codigo", Codigo_Pai}}; }

namespace {

// What every child reads: cheque code, establishment and value.
void LeFilho(TNqQuery& q, TFilhoECH& f) {
  // The child selects return ECH.Codigo under this name, so this is the code of the parent cheque;
  // the child's own number is in Sequencial.
  f.Codigo = q.FieldByName(u"Codigo")->AsString();
  f.EST_Codigo = q.FieldByName(u"EST_Codigo")->AsString();
  f.Valor = q.FieldByName(u"Valor")->AsFloat();
}

// The account of the class in a company setting, for an interest or fine that posts a leg.
String ContaEncargo(double Valor, StringView Configuracao, const String& EST_Codigo) {
  // An amount that rounds to zero at two decimals gets no account: 0.004 returns an empty text,
  // while 0.01 goes on to the mapping.
  if (RoundFloat(2, Valor) == 0) return {};
  return TMapeamentoContabil::GetMapeamentoContabil(ConfiguracaoEmpresaTexto(Configuracao), EST_Codigo, tccCRD);
}

}  // namespace

// Unlike the inner selects, the cheque select takes no parameters; its conditions are literals in
// the text. Five more selects run for each cheque while this one is still being walked.
void TConsultaDadosECH::PopulaListaProvisoesECH(TListaProvisoesECH& ListaProvisoesECH) {
  PercorreRegistros(fFiltroECH.GetSQLProvisaoECH(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoECH>();
    TProvisaoECH& p = *provisao;
    p.EST_Codigo = Texto(q, u"EST_Codigo");
    p.Codigo = Texto(q, u"Codigo");
    p.DtEmissao = q.FieldByName(u"DtEmissao")->AsDateTime();
    p.Valor = Numero(q, u"Valor");
    p.CON_Codigo = Texto(q, u"CON_Codigo");
    p.CON_Nome = Texto(q, u"CON_Nome");
    p.Agencia = Texto(q, u"Agencia");
    p.CC = Texto(q, u"CC");
    p.Numero = Texto(q, u"Numero");
    p.OBS = Texto(q, u"Obs");
    p.ValorLancamento = p.Valor;
    TMapeamentoContabil::PopulaContasContabeisECH(p);
    // Has to precede ParametrosCheque, which reads it. The resulting parameter set serves all five
    // selects below.
    fFiltroECH.Codigo_Pai = p.Codigo;
    const TParametrosConsulta cheque = fFiltroECH.ParametrosCheque();

    // Each child is mapped once read, then joins its list.
    const auto filho = [](TListaFilhosECH& lista, auto le) {
      // The reader is copied into the callback, while the list is held by reference; it belongs to
      // the provision, which outlives the query.
      return [&lista, le](TNqQuery& r) {
        auto novo = std::make_unique<TFilhoECH>();
        // The mapping works on the codes just read, so reading comes first. The child is handed to
        // the list last: if either step throws, it is freed and never appears there half filled.
        le(r, *novo);
        TMapeamentoContabil::PopulaContasContabeisFilhosECH(*novo);
        lista.Add(novo.release());
      };
    };
    PercorreRegistros(fFiltroECH.GetSQLFilhosRCP(), cheque, filho(p.ListaFilhosRCP, [](TNqQuery& r, TFilhoECH& f) {
      // Goes first because ContaEncargo below needs the EST_Codigo it reads, which for this select
      // is the payable's establishment.
      LeFilho(r, f);
      f.CON_Codigo = Texto(r, u"CON_Codigo");
      f.DtEmissao = r.FieldByName(u"DtEmissao")->AsDateTime();
      f.Juros = Numero(r, u"Juros");
      f.Desconto = Numero(r, u"Desconto");
      f.FRN_Codigo = Texto(r, u"FRN_Codigo");
      f.CRS_Codigo = Texto(r, u"CRS_Codigo");
      f.NumTit = Texto(r, u"NumTit");
      f.FRN_Nome = Texto(r, u"FRN_Nome");
      f.Documento = Texto(r, u"Documento");
      f.TDC_Nome = Texto(r, u"TDC_Nome");
      f.OBS = Texto(r, u"OBS");
      f.Multa = Numero(r, u"Multa");
      f.CPG_Codigo = Texto(r, u"CPG_Codigo");
      f.VCP_Data = r.FieldByName(u"VCP_Data")->AsDateTime();
      f.VCP_Sequencial = r.FieldByName(u"VCP_Sequencial")->AsInteger();
      f.Sequencial = r.FieldByName(u"Sequencial")->AsInteger();
      // The interest and fine legs post to the classes of the payable settlements' settings.
      f.Juros_ContaContabil = ContaEncargo(f.Juros, u"JUROSPAGOS", f.EST_Codigo);
      f.Multa_ContaContabil = ContaEncargo(f.Multa, u"MULTASPAGOS", f.EST_Codigo);
    }));
    PercorreRegistros(fFiltroECH.GetSQLFilhosCHA(), cheque, filho(p.ListaFilhosCHA, [](TNqQuery& r, TFilhoECH& f) {
      LeFilho(r, f);
      f.CON_Codigo = Texto(r, u"CON_Codigo");
      f.DtEmissao = r.FieldByName(u"DtEmissao")->AsDateTime();
      f.CRD_Codigo = Texto(r, u"CRD_Codigo");
      f.CRS_Codigo = Texto(r, u"CRS_Codigo");
      f.HIS_Codigo = Texto(r, u"HIS_Codigo");
      f.OBS = Texto(r, u"OBS");
      f.Natureza = Texto(r, u"Natureza");
      f.Sequencial = r.FieldByName(u"Sequencial")->AsInteger();
    }));
    // The CON_Codigo read here is the child's own account and may differ from p.CON_Codigo.
    PercorreRegistros(fFiltroECH.GetSQLFilhosSDC(), cheque, filho(p.ListaFilhosSDC, [](TNqQuery& r, TFilhoECH& f) {
      LeFilho(r, f);
      f.CON_Codigo = Texto(r, u"CON_Codigo");
      f.DtEmissao = r.FieldByName(u"DtEmissao")->AsDateTime();
      f.HIS_Codigo = Texto(r, u"HIS_Codigo");
      f.OBS = Texto(r, u"OBS");
      f.Sequencial = r.FieldByName(u"Sequencial")->AsInteger();
    }));
    PercorreRegistros(fFiltroECH.GetSQLFilhosAFC(), cheque, filho(p.ListaFilhosAFC, [](TNqQuery& r, TFilhoECH& f) {
      LeFilho(r, f);
      f.CON_Codigo = Texto(r, u"CON_Codigo");
      f.FRN_Codigo = Texto(r, u"FRN_Codigo");
      f.CRD_Codigo = Texto(r, u"CRD_Codigo");
      f.CRS_Codigo = Texto(r, u"CRS_Codigo");
      f.HIS_Codigo = Texto(r, u"HIS_Codigo");
      f.FRN_Nome = Texto(r, u"FRN_Nome");
      f.OBS = Texto(r, u"OBS");
      f.Sequencial = r.FieldByName(u"Sequencial")->AsInteger();
    }));
    PercorreRegistros(fFiltroECH.GetSQLDescontos(), cheque,
                      filho(p.ListaFilhosDescontos, [](TNqQuery& r, TFilhoECH& f) {
                        // LeFilho cannot be used, as this select lacks the Codigo and Valor
                        // columns it reads. The summed discount goes into Valor, not Desconto, and
                        // Codigo keeps its default.
                        f.Valor = Numero(r, u"DESCONTO");
                        f.EST_Codigo = Texto(r, u"CPG_EST_CODIGO");
                        f.FRN_Codigo = Texto(r, u"FRN_Codigo");
                        f.FRN_Nome = Texto(r, u"FRN_NOME");
                      }));
    // Ownership passes to the list only now. An error in any select above frees this cheque with
    // its children and leaves the cheques added earlier in place.
    ListaProvisoesECH.Add(provisao.release());
  });
}
