/*
 * Reads payable settlements from the database into provisions for the accounting export. The
 * filter writes the statements, and the reader runs the main one and, for each row, further
 * queries for the advance check, the posting history, the allocations and the postings. Those
 * detail steps depend on the key fields of the provision, so the row's columns are copied first.
 * The reader also writes the current key back into its own filter while looping, which makes the
 * filter shared state between the steps and later calls.
 */
#include "accounting_export/VtConsultaDadosBVP.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtConsultas.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

TFiltroBVP::TFiltroBVP() {
  NomeTabela = u"BVP";
  NomeTabelaPai = u"CPG";
  CampoData = u"Data";
}

// Uses the same guard as GetFiltroChave, so a statement carries the four placeholders exactly when
// the four values are supplied. Change both together: with Codigo_Pai filled and Sequencial 0
// there is neither condition nor value, and the statement is not narrowed to one settlement.
TParametrosConsulta TFiltroBVP::ParametrosChave() const {
  if (IsBlank(Codigo_Pai) || Sequencial == 0) return {};
  return {{u"Codigo_Pai", Codigo_Pai},
          {u"DataVencimento", DataParametro(DataVencimento)},
          {u"Sequencial_Vencimento", IntToStr(Sequencial_Vencimento)},
          {u"Sequencial", IntToStr(Sequencial)}};
}

String TFiltroBVP::GetFiltroChave() const {
  if (IsBlank(Codigo_Pai) || Sequencial == 0) return {};
  return u" BVP.VCP_CPG_CODIGO = :Codigo_Pai and BVP.VCP_DATA = :DataVencimento and "
         u"BVP.VCP_SEQUENCIAL = :Sequencial_Vencimento and BVP.SEQUENCIAL = :Sequencial";
}

// Returns one of two statements, one starting from LAN and the other from BVP. Both deliver the
// same column names, though in a different order, because PopulaListaProvisoesBVP reads either of
// them by name. A column added to one branch is needed in the other too, if only as a cast
// constant.
String TFiltroBVP::GetSQLProvisaoBVP() const {
  const bool centroBaixa = ConfiguracaoEmpresaLigada(u"UTILIZARCENTROBAIXA");
  // Starts with its own "and" because it is pasted behind a finished where clause in both
  // branches.
  const String cheques = ConfiguracaoEmpresaLigada(u"INTEGRACHEQUES") ? u" and BVP.ECH_Codigo is Null " : u"";
  // Needed for ECH_Codigo, which the select takes from RCP. The match uses the full settlement
  // key, so another settlement of the same instalment does not lend its cheque.
  const String joinRCP =
      u"  left join RCP on BVP.EMP_Codigo = RCP.EMP_Codigo and BVP.VCP_CPG_Codigo = RCP.VCP_CPG_Codigo and\r\n"
      u"    BVP.VCP_Data = RCP.VCP_Data and BVP.VCP_Sequencial = RCP.VCP_Sequencial and\r\n"
      u"    BVP.Sequencial = RCP.BVP_Sequencial\r\n";
  const String joinFRN = u"  left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n";
  const String joinTDC = u"  left join TDC on CPG.EMP_Codigo = TDC.EMP_Codigo and CPG.TDC_Codigo = TDC.Codigo\r\n";

  // An account selection or the cost centre setting needs columns of the posting itself, so LAN
  // becomes the driving table and its period and company filters replace those of BVP.
  if (CON_Selector > 0 || centroBaixa) {
    String where = GetFiltroEmpresaLAN();
    AdicionaFiltro(where, GetFiltroPeriodoLAN());
    // Appended directly and not through AdicionaFiltro, so this text has to bring its own leading
    // "and".
    if (CON_Selector > 0) where += GetFiltroContaLAN();
    AdicionaFiltro(where, centroBaixa ? u"LAN.Origem in ('P', 'B', 'O', 'G')" : u"LAN.Origem = 'P'");
    AdicionaFiltro(where, GetFiltroChave());
    // With centroBaixa on the charges are selected as 0, so the reader's sum of Valor, Juros and
    // Multa is just the posting's value: a row of 40 gives 40 + 0 + 0 = 40. The cost centre then
    // also comes from LAN and not from CPG. The TDC and FRN joins read CPG and must stay behind
    // its join. Ordering by the first four columns keeps the rows of one settlement together.
    return String(u"select BVP.VCP_CPG_CODIGO, BVP.VCP_DATA, BVP.VCP_Sequencial, BVP.SEQUENCIAL, BVP.Data,\r\n       ") +
           (ConfiguracaoEmpresaLigada(u"UNICOLANJUROMULTA") ? u"BVP.Valor, " : u"LAN.Valor, ") +
           (centroBaixa ? u"Cast(0 as double precision) as Desconto, Cast(0 as double precision) as Juros,\r\n"
                          u"       Cast(0 as double precision) as Multa, "
                        : u"BVP.Desconto, BVP.Juros, BVP.Multa, ") +
           u"CPG.DtEmissao as CPG_DtEmissao, CPG.Documento,\r\n"
           u"       FRN.Nome as FRN_Nome, TDC.Nome as TDC_Nome, CPG.OBS, VCP.NumTit as Titulo, CPG.FRN_CODIGO,\r\n"
           u"       CPG.EST_CODIGO as EstCPG, RCP.ECH_Codigo, CPG.HIS_Codigo, LAN.Origem, LAN.Codigo as LAN_Codigo,\r\n"
           u"       LAN.Historico as LAN_Historico, " +
           (centroBaixa ? u"LAN.CRS_Codigo " : u"CPG.CRS_Codigo ") +
           u", LAN.CRD_CODIGO, CPG.EXPLANUNICO\r\n"
           u"from LAN\r\n"
           u"  inner join ORL on LAN.EMP_Codigo = ORL.EMP_Codigo and LAN.Codigo = ORL.LAN_Codigo\r\n"
           u"  left join BVP on BVP.EMP_Codigo = ORL.EMP_Codigo and BVP.VCP_CPG_Codigo = ORL.CPG_Codigo and\r\n"
           u"    BVP.VCP_DATA = ORL.BVP_VCP_Data and BVP.VCP_Sequencial = ORL.BVP_VCP_Sequencial and\r\n"
           u"    BVP.Sequencial = ORL.BVP_Sequencial\r\n"
           u"  left join VCP on VCP.EMP_Codigo = BVP.EMP_Codigo and VCP.CPG_Codigo = BVP.VCP_CPG_CODIGO and\r\n"
           u"    VCP.Data = BVP.VCP_DATA and VCP.Sequencial = BVP.VCP_Sequencial\r\n"
           u"  left join CPG on CPG.EMP_Codigo = BVP.EMP_Codigo and CPG.Codigo = BVP.VCP_CPG_Codigo\r\n" +
           joinTDC + joinRCP + joinFRN + u"where " + where + cheques + u" order by 1,2,3,4 ";
  }

  String s;
  AdicionaFiltro(s, GetFiltroEmpresa());
  AdicionaFiltro(s, GetFiltroPeriodo());
  AdicionaFiltro(s, GetFiltroExportacao());
  AdicionaFiltro(s, GetFiltroEstabelecimentoPai());
  AdicionaFiltro(s, GetFiltroJaExportado());
  AdicionaFiltro(s, GetFiltroChave());
  // The constants for CRD_Codigo and Origem stand in for columns that the other branch takes from
  // LAN. The condition on ORL.LAN_Origem is in the where clause, so a settlement without a linked
  // posting of origin 'P' is not returned even though ORL is left-joined. Titulo comes from a
  // subquery that skips cancelled instalments and is null when no live one matches.
  return u"select BVP.VCP_CPG_CODIGO, BVP.VCP_DATA, BVP.VCP_Sequencial, BVP.SEQUENCIAL, BVP.Data, BVP.Valor,\r\n"
         u"       BVP.Desconto, BVP.Juros, BVP.Multa, CPG.DtEmissao as CPG_DtEmissao, CPG.Documento,\r\n"
         u"       FRN.Nome as FRN_Nome, TDC.Nome as TDC_Nome, CPG.OBS,\r\n"
         u"       (select VCP.NumTit from VCP where VCP.EMP_Codigo = BVP.EMP_Codigo and\r\n"
         u"          VCP.CPG_Codigo = BVP.VCP_CPG_Codigo and VCP.Data = BVP.VCP_DATA and\r\n"
         u"          VCP.Sequencial = BVP.VCP_Sequencial and VCP.DtCancel is null) as Titulo,\r\n"
         u"       CPG.FRN_CODIGO, CPG.EST_CODIGO as EstCPG, CPG.CRS_Codigo, cast('' as varchar(1)) as CRD_Codigo,\r\n"
         u"       RCP.ECH_Codigo, CPG.HIS_Codigo, Cast('P' as varchar(1)) as Origem, ORL.LAN_Codigo,\r\n"
         u"       LAN.Historico as LAN_Historico, CPG.EXPLANUNICO\r\n"
         u"from BVP\r\n"
         u"  left join CPG on CPG.EMP_Codigo = BVP.EMP_Codigo and CPG.Codigo = BVP.VCP_CPG_Codigo\r\n" +
         joinFRN + joinTDC + joinRCP +
         u"  left join ORL on ORL.EMP_Codigo = BVP.EMP_Codigo and ORL.CPG_Codigo = BVP.VCP_CPG_Codigo and\r\n"
         u"    ORL.BVP_VCP_Data = BVP.VCP_DATA and ORL.BVP_VCP_Sequencial = BVP.VCP_Sequencial and\r\n"
         u"    ORL.BVP_Sequencial = BVP.Sequencial\r\n"
         u"  left join LAN on LAN.EMP_Codigo = ORL.EMP_Codigo and ORL.LAN_Codigo = LAN.Codigo\r\n"
         u"where ORL.LAN_Origem = 'P' and " + s + u" and BVP.DtCancel is Null" + cheques + u" order by 1,2,3,4 ";
}

// The settlement's key on ORL drives the statement: ORL is joined, not left-joined (the conditions
// on its columns drop unlinked postings anyway), so the engine starts from the link's index.
String TFiltroBVP::GetSQLLANBVP() const {
  // The text of p goes into both halves of the union, so a condition added here applies to both
  // and may use only LAN and ORL, the tables they have in common.
  String p = GetFiltroEmpresaLAN();
  AdicionaFiltro(p, GetFiltroPeriodoLAN());
  // Unlike GetFiltroChave this condition is unconditional: whoever runs the statement must bind
  // the four values, as PopulaLancamentos does.
  AdicionaFiltro(p, u" ORL.CPG_Codigo = :Codigo_Pai and ORL.BVP_VCP_Data = :DataVencimento and "
                    u"ORL.BVP_VCP_Sequencial = :Sequencial_Vencimento and ORL.BVP_Sequencial = :Sequencial");
  p += u" and LAN.Origem = 'P'";
  // The two halves exclude each other through LAN.CRD_Codigo, so no posting is counted twice. A
  // posting with its own class gives one row with its full value; one without a class and with
  // three RDL lines gives three rows, each with the value of its line. The cast gives
  // ContaContabil a column in the first half, since both halves need the same column list.
  return u"select ORL.CPG_Codigo, ORL.BVP_VCP_Data, ORL.BVP_VCP_Sequencial, ORL.BVP_Sequencial, LAN.EST_Codigo,\r\n"
         u"       LAN.CRS_Codigo, LAN.CRD_Codigo, LAN.VALOR, LAN.HIS_Codigo, LAN.CODIGO as LAN_CODIGO,\r\n"
         u"       Cast('' as varchar(15)) as ContaContabil\r\n"
         u"from LAN\r\n"
         u"  join ORL on LAN.EMP_Codigo = ORL.EMP_Codigo and LAN.Codigo = ORL.LAN_Codigo\r\n"
         u"where " + p + u" and LAN.CRD_Codigo <> ''\r\n"
         u"union all\r\n"
         u"select ORL.CPG_Codigo, ORL.BVP_VCP_Data, ORL.BVP_VCP_Sequencial, ORL.BVP_Sequencial, RDL.EST_Codigo,\r\n"
         u"       RDL.CRS_Codigo, RDL.CRD_Codigo, RDL.VALOR, LAN.HIS_Codigo, LAN.CODIGO as LAN_CODIGO,\r\n"
         u"       RDL.ContaContabil\r\n"
         u"from LAN\r\n"
         u"  left join RDL on LAN.EMP_Codigo = RDL.EMP_Codigo and LAN.CODIGO = RDL.LAN_CODIGO\r\n"
         u"  join ORL on LAN.EMP_Codigo = ORL.EMP_Codigo and LAN.Codigo = ORL.LAN_Codigo\r\n"
         u"where " + p + u" and coalesce(LAN.CRD_Codigo, '') = ''";
}

// Allocations are summed by establishment and cost centre, so lines of 30 and 20 for the same pair
// come back as one row of 50. CPG is joined through VCP, so CPG_Valor is filled only when the
// instalment is found and not cancelled.
String TFiltroBVP::GetSQLRateiosBVP() const {
  return u"select DCP.EST_CODIGO, DCP.CRS_Codigo, Sum(DCP.valor) as DCP_Valor, VCP.valor as VCP_Valor,\r\n"
         u"       CPG.Valor as CPG_Valor\r\n"
         u"from DCP\r\n"
         u"  left join VCP on VCP.EMP_Codigo = DCP.EMP_Codigo and VCP.cpg_codigo = DCP.cpg_codigo and\r\n"
         u"    VCP.DtCancel is null and VCP.Data = :DataVencimento and VCP.Sequencial = :Sequencial_Vencimento\r\n"
         u"  left join CPG on CPG.EMP_Codigo = VCP.EMP_Codigo and CPG.codigo = VCP.cpg_codigo\r\n"
         u"where DCP.EMP_Codigo = " + StrToSQL(EMP_Codigo) + u" and DCP.cpg_codigo = :Codigo_Pai\r\n"
         u"group by DCP.EST_CODIGO, DCP.CRS_Codigo, VCP.valor, CPG.Valor";
}

void TConsultaDadosBVP::PopulaListaProvisoesBVP(TListaProvisoesBVP& Lista) {
  const bool observacaoDoLancamento = ExportarObservacao();
  // The statement and its parameters are built once, before the first row, so the key that the
  // steps below write into the filter does not disturb this loop. It does affect the next call:
  // with the last settlement's key still set, GetFiltroChave narrows the select to it, so a caller
  // wanting the whole period again must clear Codigo_Pai or Sequencial.
  PercorreRegistros(fFiltroBVP.GetSQLProvisaoBVP(), fFiltroBVP.ParametrosChave(), [&](TNqQuery& q) {
    // The pointer owns the provision until it is released to the list, so an exception in a detail
    // query frees it and leaves no half-filled entry behind.
    auto provisao = std::make_unique<TProvisaoBVP>();
    TProvisaoBVP& p = *provisao;
    p.EST_Codigo = Texto(q, u"ESTCPG");
    p.VCP_CPG_Codigo = Texto(q, u"VCP_CPG_CODIGO");
    p.VCP_Data = q.FieldByName(u"VCP_DATA")->AsDateTime();
    p.VCP_Sequencial = q.FieldByName(u"VCP_Sequencial")->AsInteger();
    p.Sequencial = q.FieldByName(u"SEQUENCIAL")->AsInteger();
    p.DtEmissao = q.FieldByName(u"Data")->AsDateTime();
    p.Valor = Numero(q, u"Valor");
    p.Desconto = Numero(q, u"Desconto");
    p.Juros = Numero(q, u"Juros");
    p.Multa = Numero(q, u"Multa");
    p.DataCPG = q.FieldByName(u"CPG_DtEmissao")->AsDateTime();
    p.Documento = Texto(q, u"Documento");
    p.FRN_Nome = Texto(q, u"FRN_Nome");
    p.TDC_Nome = Texto(q, u"TDC_Nome");
    p.OBS = observacaoDoLancamento ? Texto(q, u"LAN_HISTORICO") : Texto(q, u"OBS");
    p.Titulo = Texto(q, u"Titulo");
    p.FRN_Codigo = Texto(q, u"FRN_CODIGO");
    p.CRS_Codigo = Texto(q, u"CRS_Codigo");
    if (IsBlank(p.CRS_Codigo)) p.CRS_Codigo = ConfiguracaoEmpresaTexto(u"CRS_PADRAO");
    p.ECH_Codigo = Texto(q, u"ECH_Codigo");
    p.HIS_Codigo = Texto(q, u"HIS_Codigo");
    p.Origem = Texto(q, u"Origem");
    p.LAN_Codigo = Texto(q, u"LAN_Codigo");
    p.ExpLanUnico = q.FieldByName(u"EXPLANUNICO")->AsInteger();

    // A count without grouping returns one row even when nothing matches, so ExisteVBA is set for
    // every provision.
    PercorreRegistros(
        u"select count(*) as Quantidade from VBA where EMP_Codigo = :Empresa and CPG_Codigo = :Codigo and "
        u"BVP_VCP_Data = :Data and BVP_VCP_Sequencial = :Vencimento and BVP_Sequencial = :Sequencial",
        {{u"Empresa", EmpresaSessao()},
         {u"Codigo", p.VCP_CPG_Codigo},
         {u"Data", DataParametro(p.VCP_Data)},
         {u"Vencimento", IntToStr(p.VCP_Sequencial)},
         {u"Sequencial", IntToStr(p.Sequencial)}},
        [&](TNqQuery& c) { p.ExisteVBA = c.FieldByName(u"Quantidade")->AsInteger() > 0; });
    // The discount is left out here, while PopulaRateios deducts it. With 100 of value, 5 of
    // interest, 2 of fine and 3 of discount this gives 107, and the amount apportioned there is
    // 104. The sum is set before the accounts are mapped, so the mapping receives it filled.
    p.ValorLancamento = p.Valor + p.Juros + p.Multa;
    TMapeamentoContabil::PopulaContasContabeisBVP(p);
    PopulaLANHist(p);
    PopulaRateios(p);
    PopulaLancamentos(p);
    Lista.Add(provisao.release());
  });
}

// The extra condition opens with "and" because it continues a where clause, and its four
// placeholders must match the names in the parameter list below it.
void TConsultaDadosBVP::PopulaLANHist(TProvisaoBVP& Provisao) {
  LeLANHist(fFiltroBVP.GetSQLLancamentosBaixa(u"P", u" and ORL.CPG_CODIGO = :Codigo and ORL.BVP_VCP_SEQUENCIAL = "
                                                    u":Vencimento and ORL.BVP_SEQUENCIAL = :Sequencial and "
                                                    u"ORL.BVP_VCP_DATA = :Data"),
            {{u"Codigo", Provisao.VCP_CPG_Codigo},
             {u"Vencimento", IntToStr(Provisao.VCP_Sequencial)},
             {u"Sequencial", IntToStr(Provisao.Sequencial)},
             {u"Data", DataParametro(Provisao.VCP_Data)}},
            Provisao.LANHist, u"CPG_Codigo", u"BVP_VCP_Sequencial", u"BVP_Sequencial");
}

// Works in two passes: the query first fills ListaRateios, then the loop shares out the amounts,
// because the last line can be recognised only once the number of lines is known. The list is
// expected to be empty on entry, as it is for a provision just created, since the loop covers
// everything in it.
void TConsultaDadosBVP::PopulaRateios(TProvisaoBVP& Provisao) {
  // Instalments are numbered within their due date: the date picks the settled one.
  fFiltroBVP.Sequencial_Vencimento = Provisao.VCP_Sequencial;
  fFiltroBVP.DataVencimento = Provisao.VCP_Data;
  fFiltroBVP.Codigo_Pai = Provisao.VCP_CPG_Codigo;
  PercorreRegistros(fFiltroBVP.GetSQLRateiosBVP(),
                    {{u"DataVencimento", DataParametro(Provisao.VCP_Data)},
                     {u"Sequencial_Vencimento", IntToStr(Provisao.VCP_Sequencial)},
                     {u"Codigo_Pai", Provisao.VCP_CPG_Codigo}},
                    [&](TNqQuery& q) {
                      auto* rateio = Provisao.ListaRateios.Add(new TRateioBVP);
                      rateio->EST_Codigo = Texto(q, u"EST_CODIGO");
                      rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
                      rateio->DCP_Valor = Numero(q, u"DCP_Valor");
                      rateio->VCP_Valor = Numero(q, u"VCP_Valor");
                      rateio->CPG_Valor = Numero(q, u"CPG_Valor");
                      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
                    });

  // The amount paid apportioned in proportion to the allocations; the last takes the remainder.
  const double pago = Provisao.Valor + Provisao.Juros + Provisao.Multa - Provisao.Desconto;
  // Two running sums are kept, as two amounts are shared out: Valor alone for ValorRateado and the
  // net amount paid for ValorRateadoCON.
  double somaRateado = 0, somaCON = 0;
  const int n = Provisao.ListaRateios.Count();
  for (int i = 0; i < n; ++i) {
    TRateioBVP& rateio = *Provisao.ListaRateios.Items(i);
    // The share is taken against the whole payable and not the instalment. For a payable of 1000
    // with allocations of 600 and 400 the factors are 0.6 and 0.4, whatever part of it this
    // settlement pays.
    const double fator = DivisaoSegura(rateio.DCP_Valor, rateio.CPG_Valor);
    // Taking the remainder keeps rounding from leaving a difference between the lines and the
    // total. With Valor 100, 5 of interest and factors 0.6 and 0.4, the first line gets 60 and 63
    // and the last gets 100 - 60 = 40 and 105 - 63 = 42. A single allocation takes both amounts
    // whole, as the sums are still 0.
    if (i == n - 1 && somaRateado != Provisao.Valor) {
      rateio.ValorRateado = Provisao.Valor - somaRateado;
      rateio.ValorRateadoCON = pago - somaCON;
    } else {
      rateio.ValorRateado = Provisao.Valor * fator;
      rateio.ValorRateadoCON = pago * fator;
      somaRateado += rateio.ValorRateado;
      somaCON += rateio.ValorRateadoCON;
    }
  }
}

void TConsultaDadosBVP::PopulaLancamentos(TProvisaoBVP& Provisao) {
  // Puts the complete key on the filter, including Sequencial, which PopulaRateios does not set.
  // This is the state the filter is left in after each provision.
  fFiltroBVP.Codigo_Pai = Provisao.VCP_CPG_Codigo;
  fFiltroBVP.Sequencial_Vencimento = Provisao.VCP_Sequencial;
  fFiltroBVP.DataVencimento = Provisao.VCP_Data;
  fFiltroBVP.Sequencial = Provisao.Sequencial;
  PercorreRegistros(fFiltroBVP.GetSQLLANBVP(),
                    {{u"Codigo_Pai", Provisao.VCP_CPG_Codigo},
                     {u"DataVencimento", DataParametro(Provisao.VCP_Data)},
                     {u"Sequencial_Vencimento", IntToStr(Provisao.VCP_Sequencial)},
                     {u"Sequencial", IntToStr(Provisao.Sequencial)}},
                    [&](TNqQuery&) { Provisao.ListaLAN.Add(new TLancamentoBVP); });
}
