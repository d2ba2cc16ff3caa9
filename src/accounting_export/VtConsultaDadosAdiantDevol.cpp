/*
 * Builds one select for four tables of advances and returns and turns its rows into provisions for
 * the accounting export. The filter's two switches pick the table, the joins and the extra
 * columns, and the reader consults the same switches to know which columns it may ask for. A row
 * becomes a provision, receives its cost centre and accounts, and then goes to the caller's list.
 * A column tied to a switch therefore has to change in both methods together.
 */
#include "accounting_export/VtConsultaDadosAdiantDevol.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqUtils.h"

TFiltroAdiantDevol::TFiltroAdiantDevol() { CampoData = u"DATA"; }

String TFiltroAdiantDevol::GetSQLProvisaoAdiantDevol() {
  NomeTabela = EhCliente ? (EhDevolucao ? u"DAC" : u"ACL") : (EhDevolucao ? u"DAF" : u"AFR");
  const String& t = NomeTabela;
  // The party and HIS hang from the advance, so a return needs that table besides its own: a
  // customer return has t = DAC and adiantamento = ACL, a customer advance has ACL for both.
  const String adiantamento = EhCliente ? u"ACL" : u"AFR";

  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  AdicionaFiltro(where, GetFiltroJaExportado());
  AdicionaFiltro(where, GetFiltroCodigo(t));
  if (EhDevolucao) AdicionaFiltro(where, GetFiltroCodigoPai(adiantamento));

  String sql = u"select " + t + u".Codigo, " + t + u".Data, " + t + u".Valor, " + t + u".CRD_Codigo, " + t +
               u".EST_Codigo, " + t + u".OBSERVACAO, " + t + u".CRS_Codigo, " + t +
               u".CON_Codigo,\r\n"
               u"       EST.NOME as EST_Nome, CRD.NOME as CRD_Nome, CON.NOME as CON_Nome, CRS.NOME as CRS_Nome";
  sql += EhCliente ? u", ACL.CLI_Codigo, CLI.Nome as CLI_Nome" : u", AFR.FRN_Codigo, FRN.Nome as FRN_Nome";
  if (EhDevolucao)
    sql += EhCliente ? u", ACL_CODIGO" : u", AFR_CODIGO";
  else
    sql += u", HIS.Descricao as HIS_Descricao";
  sql += u"\r\n from " + t + u"\r\n";
  // Must come before the CLI or FRN join, whose condition reads ACL or AFR.
  if (EhDevolucao)
    sql += EhCliente ? u" left join ACL on DAC.EMP_CODIGO = ACL.EMP_CODIGO and DAC.ACL_CODIGO = ACL.CODIGO \r\n"
                     : u" left join AFR ON DAF.EMP_CODIGO = AFR.EMP_CODIGO and DAF.AFR_CODIGO = AFR.CODIGO \r\n";
  sql += EhCliente ? u" left join CLI on ACL.EMP_Codigo = CLI.EMP_Codigo and ACL.CLI_Codigo = CLI.Codigo \r\n"
                   : u" left join FRN on AFR.EMP_Codigo = FRN.EMP_Codigo and AFR.FRN_Codigo = FRN.Codigo \r\n";
  // With t = AFR the first pass gives "left join CRD on AFR.EMP_Codigo = CRD.EMP_Codigo and
  // AFR.CRD_Codigo = CRD.Codigo".
  for (StringView registro : {u"CRD", u"EST", u"CON", u"CRS"}) {
    const String r(registro);
    sql += u" left join " + r + u" on " + t + u".EMP_Codigo = " + r + u".EMP_Codigo and " + t + u"." + r +
           u"_Codigo = " + r + u".Codigo\r\n";
  }
  sql += u" left join HIS on " + adiantamento + u".EMP_Codigo = HIS.Emp_codigo and " + adiantamento +
         u".HIS_Codigo = HIS.Codigo\r\n";
  // Sorting is by position, so Codigo and Data must stay the first two columns.
  return sql + u" where " + where + u"\r\n order by 1, 2 ";
}

void TConsultaDadosAdiantDevol::PopulaListaProvisoesAdiantDevol(TListaProvisoesAdiantDevol& Lista) {
  const bool cliente = fFiltroAdiantDevol.EhCliente;
  const bool devolucao = fFiltroAdiantDevol.EhDevolucao;
  PercorreRegistros(fFiltroAdiantDevol.GetSQLProvisaoAdiantDevol(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoAdiantDevol>();
    TProvisaoAdiantDevol& p = *provisao;
    p.Codigo = Texto(q, u"Codigo");
    p.DtEmissao = q.FieldByName(u"Data")->AsDateTime();
    p.Valor = q.FieldByName(u"Valor")->AsFloat();
    p.CRD_Codigo = Texto(q, u"CRD_Codigo");
    p.EST_Codigo = Texto(q, u"EST_Codigo");
    p.OBS = Texto(q, u"Observacao");
    p.CRS_Codigo = Texto(q, u"CRS_Codigo");
    p.CON_Codigo = Texto(q, u"CON_Codigo");
    p.EST_Nome = Texto(q, u"EST_Nome");
    p.CRD_Nome = Texto(q, u"CRD_Nome");
    p.CON_Nome = Texto(q, u"CON_Nome");
    p.CRS_Nome = Texto(q, u"CRS_Nome");
    // Replaces the code alone, before the accounts are mapped; CRS_Nome keeps what the query
    // returned.
    if (IsBlank(p.CRS_Codigo)) p.CRS_Codigo = ConfiguracaoEmpresaTexto(u"CRS_PADRAO");
    if (cliente) {
      p.CLI_Codigo = Texto(q, u"CLI_Codigo");
      p.CLI_Nome = Texto(q, u"CLI_Nome");
    } else {
      p.FRN_Codigo = Texto(q, u"FRN_Codigo");
      p.FRN_Nome = Texto(q, u"FRN_Nome");
    }
    if (!devolucao)
      p.HIS_Desc = Texto(q, u"HIS_Descricao");
    else if (cliente)
      p.ACL_Codigo = Texto(q, u"ACL_Codigo");
    else
      p.AFR_Codigo = Texto(q, u"AFR_Codigo");
    TMapeamentoContabil::PopulaContasContabeisAdiantDevol(p);
    Lista.Add(provisao.release());
  });
}
