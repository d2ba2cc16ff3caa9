/*
 * Builds the SQL conditions, and a few whole selects, that pick the records to turn into postings.
 * Each builder reads the filter's fields and returns one clause, or an empty text when its field
 * is unset; AdicionaFiltro joins the clauses and drops the blank ones. Some clauses come in two
 * forms, one with the values written in and one with named placeholders, whose values come from
 * the Parametros methods or from the caller. NomeTabela, TabelaVenc and similar fields become part
 * of the SQL as they stand, so they must be set before the builders run.
 */
#include "accounting_export/VtFiltroProvisoes.h"

#include "accounting_export/VtConsultasPreparadas.h"
#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

// ---- clause builders

String TFiltroProvisoes::GetFiltroEmpresa() const { return NomeTabela + u".EMP_Codigo = " + StrToSQL(EMP_Codigo); }

// Starts with a space because the callers end their text with "in". The company is repeated inside
// so that the selection is limited to that company's establishments.
String TFiltroProvisoes::GetSubSelectEstabelecimentos() const {
  return u" (select est_codigo from mest where id = " + IntToSQL(EST_Selector) +
         u" and emp_codigo = " + StrToSQL(EMP_Codigo) + u") ";
}

String TFiltroProvisoes::GetFiltroEstabelecimento() const {
  if (EST_Selector <= 0) return {};
  return NomeTabela + u".EST_Codigo in" + GetSubSelectEstabelecimentos();
}

String TFiltroProvisoes::GetFiltroEstabelecimentoPai() const {
  if (EST_Selector <= 0) return {};
  return NomeTabelaPai + u".EST_Codigo in" + GetSubSelectEstabelecimentos();
}

String TFiltroProvisoes::GetFiltroPeriodo() const {
  // Both ends are needed: a period with only one date set gives no date condition at all.
  if (DataInicial == 0 || DataFinal == 0) return {};
  return NomeTabela + u"." + CampoData + u" between " + DateToSQL(DataInicial) + u" and " + DateToSQL(DataFinal);
}

String TFiltroProvisoes::GetFiltroExportacao() const {
  if (ConsiderarTodosLancamentos) return {};
  return NomeTabela + u".ExportaXW = 1 ";
}

String TFiltroProvisoes::GetFiltroJaExportado() const {
  if (IsBlank(JaExportados) || JaExportados == u"T") return {};
  // Blank and "T" put no condition, "N" asks for records not yet exported, and any other text
  // selects the exported ones.
  if (JaExportados == u"N") return NomeTabela + u".JaExportado = 0 ";
  return NomeTabela + u".JaExportado = 1 ";
}

String TFiltroProvisoes::GetFiltroCodigo(const String& TabelaCodigo) const {
  if (IsBlank(Codigo)) return {};
  // The code is the table's own key when both names match, ignoring case, and a foreign key
  // otherwise. With TabelaCodigo "CRE", table CRE gives CRE.Codigo, while table RRR gives
  // RRR.CRE_Codigo.
  if (SameText(NomeTabela, TabelaCodigo)) return NomeTabela + u".Codigo = " + StrToSQL(Codigo);
  return NomeTabela + u"." + TabelaCodigo + u"_Codigo = " + StrToSQL(Codigo);
}

String TFiltroProvisoes::GetFiltroCodigoPai(const String& TabelaCodigo) const {
  if (IsBlank(Codigo)) return {};
  return NomeTabela + u"." + TabelaCodigo + u"_Codigo = " + StrToSQL(Codigo_Pai);
}

// The placeholder form of GetFiltroCodigo. The text does not change from one record to the next,
// so a prepared statement can be reused. It must be run with ParametrosCodigo, which makes the
// same blank test and so is empty exactly when this clause is.
String TFiltroProvisoes::GetParametroCodigo(const String& TabelaCodigo) const {
  if (IsBlank(Codigo)) return {};
  if (SameText(NomeTabela, TabelaCodigo)) return NomeTabela + u".Codigo = :Codigo";
  return NomeTabela + u"." + TabelaCodigo + u"_Codigo = :Codigo";
}

// Only the code is bound; the company stays a literal. Codigo must not be blank, since
// ParametrosCodigo would then give no value for the placeholder.
String TFiltroProvisoes::GetParametroRateios() const {
  return TabelaRateios + u".EMP_Codigo = " + StrToSQL(EMP_Codigo) + u" and " + TabelaRateios + u"." + NomeTabela +
         u"_Codigo = :Codigo";
}

TParametrosConsulta TFiltroProvisoes::ParametrosCodigo() const {
  if (IsBlank(Codigo)) return {};
  return {{u"Codigo", Codigo}};
}

String TFiltroProvisoes::GetFiltroRateios() const {
  return TabelaRateios + u".EMP_Codigo = " + StrToSQL(EMP_Codigo) + u" and " + TabelaRateios + u"." + NomeTabela +
         u"_Codigo = " + StrToSQL(Codigo);
}

String TFiltroProvisoes::GetFiltroConta() const {
  if (CON_Selector <= 0) return {};
  // TCF is filtered by its origin account column, the other tables by CON_Codigo.
  const String coluna = NomeTabela == u"TCF" ? u"CON_Origem" : u"CON_Codigo";
  return NomeTabela + u"." + coluna + u" in (select MCON.CON_Codigo from MCON where MCON.Id = " +
         IntToSQL(CON_Selector) + u" and MCON.EMP_Codigo = " + StrToSQL(EMP_Codigo) + u") ";
}

// The first clause goes in without "and": adding "a = 1", "" and "b = 2" to an empty text gives "a
// = 1 and b = 2".
void TFiltroProvisoes::AdicionaFiltro(String& Where, const String& Clausula) {
  if (IsBlank(Clausula)) return;
  if (Where.empty())
    Where = Clausula;
  else
    Where += u" and " + Clausula;
}

// ---- settlement origins

String TFiltroProvisoes::GetFiltroEmpresaLAN() const { return u" LAN.EMP_Codigo = " + StrToSQL(EMP_Codigo); }

String TFiltroProvisoes::GetFiltroPeriodoLAN() const {
  if (!(DataInicial > 0 && DataFinal > 0)) return {};
  return u" LAN.Data between " + DateToSQL(DataInicial) + u" and " + DateToSQL(DataFinal);
}

String TFiltroProvisoes::GetFiltroLancamentosBaixa() const {
  String where = GetFiltroEmpresaLAN();
  AdicionaFiltro(where, GetFiltroPeriodoLAN());
  return where;
}

// Brings its own leading " and ", so it is appended to a finished condition, not passed through
// AdicionaFiltro. Unlike GetFiltroConta, it takes the company from the session and does not test
// CON_Selector.
String TFiltroProvisoes::GetFiltroContaLAN() const {
  return u" and LAN.CON_Codigo in (select MCON.CON_Codigo from MCON where MCON.Id = " + IntToSQL(CON_Selector) +
         u" and MCON.EMP_Codigo = " + StrToSQL(EmpresaSessao()) + u") ";
}

// Begins with a comma, so it goes after another column of a select list. On SQL Server the cast
// gives varchar(max), which can be grouped and compared where the old text type cannot. Without a
// connection the plain column is used.
String TFiltroProvisoes::GetCampoOBSCRE() {
  const TNqServerConnection* conexao = ConexaoDasConsultas();
  const bool mssql = conexao != nullptr && conexao->DatabaseKind() == TNqDatabaseKind::dkMSSQL;
  return String(mssql ? u", cast(CRE.OBS as varchar(max)) " : u", CRE.OBS ") + u" as CRE_OBS ";
}

String TFiltroProvisoes::GetSQLLancamentosBaixa(const String& Origem, const String& Extra) const {
  String sql =
      u"select LAN.EMP_Codigo, LAN.Codigo, LAN.CON_Codigo, LAN.EST_Codigo, LAN.CRS_Codigo,\r\n"
      u"       LAN.Historico, ORL.CPG_Codigo, ORL.BVP_VCP_Data, ORL.BVP_VCP_Sequencial,\r\n"
      u"       ORL.BVP_Sequencial, ORL.CRE_Codigo, ORL.BVD_VDR_Sequencial, ORL.BVD_Sequencial,\r\n"
      u"       ORL.BVH_VHR_Sequencial, ORL.BVH_Data, ORL.BVH_Sequencial, ORL.BVC_VCR_Sequencial,\r\n"
      u"       ORL.BVC_Data, ORL.BVC_Sequencial, LAN.HIS_Codigo\r\n"
      u"from LAN\r\n"
      u"  join ORL on LAN.EMP_Codigo = ORL.EMP_Codigo and LAN.Codigo = ORL.LAN_Codigo\r\n"
      u"where ";
  // Extra is appended unchanged right after the conditions, so it must be empty or start with "
  // and ", as GetFiltroContaLAN does. A LAN row linked to several ORL rows comes back once for
  // each.
  sql += GetFiltroLancamentosBaixa() + Extra;
  if (!IsBlank(Origem)) sql += u" and LAN.Origem = " + StrToSQL(Origem);
  return sql;
}

String TFiltroProvisoes::GetSQLRateiosVencimento() const {
  return MontaSQLRateiosVencimento(IntToSQL(Sequencial_Vencimento), StrToSQL(Codigo_Pai));
}

String TFiltroProvisoes::GetParametroRateiosVencimento() const {
  return MontaSQLRateiosVencimento(u":Sequencial_Vencimento", u":Codigo_Pai");
}

// Shared by the literal and the placeholder form, which differ only in the two texts passed in.
// The tests on the due-date table stand in the join and not in the where, so the apportionment
// rows survive when that due date is cancelled or absent, with Valor_Venc null. Two rows of 60 and
// 40 with the same establishment, cost columns and due date come back as one row of 100.
String TFiltroProvisoes::MontaSQLRateiosVencimento(const String& Vencimento, const String& Receber) const {
  const String& v = TabelaVenc;
  return u"select RRR.EST_CODIGO, RRR.CRS_Codigo, Sum(RRR.valor) as RRR_Valor, " + v + u".valor as Valor_Venc,\r\n"
         u"       RRR.CRD_CODIGO\r\n"
         u"from RRR\r\n"
         u"  left join " + v + u" on " + v + u".EMP_Codigo = RRR.EMP_Codigo and " + v +
         u".CRE_codigo = RRR.CRE_codigo and " + v + u".DtCancel is null and " + v + u".sequencial = " + Vencimento +
         u"\r\n"
         u"where RRR.EMP_Codigo = " + StrToSQL(EMP_Codigo) + u" and RRR.CRE_Codigo = " + Receber +
         u"\r\n"
         u"group by RRR.EST_CODIGO, RRR.CRS_Codigo, " + v + u".valor, RRR.CRD_CODIGO";
}

String TFiltroProvisoes::GetParametroChaveBaixaData() const {
  // Asks the parameter method whether the key is complete, so that the clause and its values are
  // either both present or both empty. For table BVH with TabelaVenc VHR, the first column is
  // BVH.VHR_CRE_CODIGO.
  if (ParametrosChaveBaixaData().empty()) return {};
  const String& t = NomeTabela;
  return u" " + t + u"." + TabelaVenc + u"_CRE_CODIGO = :Codigo_Pai and " + t + u"." + TabelaVenc +
         u"_SEQUENCIAL = :Sequencial_Vencimento and " + t + u".DATA = :Data and " + t + u".SEQUENCIAL = :Sequencial";
}

TParametrosConsulta TFiltroProvisoes::ParametrosChaveBaixaData() const {
  // Sequencial_Vencimento is not part of this test: a 0 there is bound as "0" and compared like
  // any other number.
  if (IsBlank(Codigo_Pai) || Data == 0 || Sequencial == 0) return {};
  return {{u"Codigo_Pai", Codigo_Pai},
          {u"Sequencial_Vencimento", IntToStr(Sequencial_Vencimento)},
          {u"Data", DataParametro(Data)},
          {u"Sequencial", IntToStr(Sequencial)}};
}
