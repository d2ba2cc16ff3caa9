/*
 * Turns the receivables selected for export into provisions with their accounts filled in.
 * TFiltroCRE builds the SQL text; TConsultaDadosCRE walks the rows and, for each receivable, fills
 * a provision, maps its accounts and runs three inner selects: detailed allocations, grouped
 * allocations and services. The order matters, because the services copy the allocations already
 * read. The filter is shared state: its Codigo is set to the current receivable for the inner
 * reads. A provision joins the caller's list after its details have been read.
 */
#include "accounting_export/VtConsultaDadosCRE.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"

TFiltroCRE::TFiltroCRE() {
  NomeTabela = u"CRE";
  TabelaRateios = u"RRR";
  CampoData = u"DtEmissao";
}

// The result must not be empty: GetSQLProvisaoCRE places it right after "where" and goes on with
// "and".
String TFiltroCRE::Selecao() const {
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  AdicionaFiltro(where, GetParametroCodigo(u"CRE"));
  AdicionaFiltro(where, GetFiltroJaExportado());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  return where;
}

namespace {

// Tests for a row of the given table that belongs to the current CRE row and has no DtCancel. The
// table name enters the text as it is, so pass a fixed name. An exists is true or false, never
// null, which lets SemParcelaViva negate it exactly.
String ParcelaViva(StringView tabela) {
  const String t(tabela);
  return u"exists (select 1 from " + t + u" where " + t + u".EMP_Codigo = CRE.EMP_Codigo and " + t +
         u".CRE_Codigo = CRE.Codigo and " + t + u".DtCancel is null)";
}

// Built on the first call and never freed, so the returned reference stays valid. The outer
// parentheses hold the "or" chain together after a caller's "and"; without them a live VCR row
// alone would satisfy the whole where clause.
const String& ComParcelaViva() {
  static const String* const texto =
      new String(u"(" + ParcelaViva(u"VDR") + u" or " + ParcelaViva(u"VHR") + u" or " + ParcelaViva(u"VCR") + u")");
  return *texto;
}

// Exact complement of ComParcelaViva: a receivable whose only live row is in VHR passes there and
// fails here. Change both together, or the union could return a receivable twice or lose it.
const String& SemParcelaViva() {
  static const String* const texto = new String(u"(not " + ParcelaViva(u"VDR") + u" and not " + ParcelaViva(u"VHR") +
                                                u" and not " + ParcelaViva(u"VCR") + u")");
  return *texto;
}

// Sums live VDR rows only; with none, the column is null rather than 0.
constexpr StringView kDescontoPrevisto =
    u"(select sum(VDR.Desconto) from VDR where VDR.EMP_Codigo = CRE.EMP_Codigo and VDR.CRE_codigo = CRE.codigo\r\n"
    u"    and VDR.DtCancel is null) as CRE_Desconto";

constexpr StringView kColunasCRE =
    u"CRE.Codigo, CRE.DtEmissao, CRE.Valor, CRE.CLI_Codigo, CLI.Nome as CLI_Nome, CRE.CRD_Codigo,\r\n"
    u"       CRE.Documento, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.PIS, CRE.COFINS, CRE.CSL, CRE.ISS, CRE.IRRF,\r\n"
    u"       CRE.INSS, CRE.ValorIPI, CRE.ValorICMSSubst, CRE.HIS_Codigo";

}  // namespace

// Both halves of the union use the same select text, so their columns agree in number and order,
// as a union requires. The halves exclude each other, so "union all" brings no receivable twice.
String TFiltroCRE::GetSQLProvisaoCRE() const {
  const String where = Selecao();
  const String select =
      u"select Cast('C' as varchar(1)) as CRE, " + String(kColunasCRE) +
      u",\r\n"
      u"       (select sum(SCR.Valor) from SCR where SCR.emp_codigo = CRE.EMP_Codigo and SCR.CRE_Codigo = CRE.Codigo\r\n"
      u"           and SCR.Valor < 0) as ValorServicosNegativos,\r\n"
      u"       CRE.Renegociado, " + String(kDescontoPrevisto) +
      u",\r\n"
      u"       CRE.DescontoIncondicional, CRE.EXPLANUNICO, CRE.OBS\r\n"
      u"from CRE\r\n"
      u"  left join CLI on CRE.EMP_Codigo = CLI.EMP_Codigo and CRE.CLI_Codigo = CLI.Codigo\r\n"
      u"where " + where + u"\r\n  and CRE.Valor is not null and CRE.Valor <> 0\r\n  and ";
  String sql = select + ComParcelaViva() + u"\r\n  and Renegociado = 0\r\n"
               u"union all\r\n" +
               select + SemParcelaViva() + u"\r\n  and Renegociado = 0";
  // Lands at the end of the text and therefore limits the second half alone; a receivable with a
  // live instalment needs no CRR row.
  if (!ConsiderarTodosVencCancelados)
    sql += u"\r\n  and CRE.Codigo in (select CRR.CRE_Origem from CRR where CRR.EMP_Codigo = CRE.EMP_Codigo)";
  // Columns 2 and 1 are the code and the letter. Coming last, the clause sorts the whole union,
  // not just its second half.
  if (ConfiguracaoEmpresaLigada(u"CONTACONTABILSER")) sql += u"\r\n order by 2,1 ";
  return sql;
}

// Gives one row per service. The left join keeps a receivable without SCR rows as a single row
// with null service columns. A live instalment is required, so receivables from the second half of
// GetSQLProvisaoCRE get no services.
String TFiltroCRE::GetSQLServicosCRE() const {
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetParametroCodigo(u"CRE"));
  return u"select Cast('S' as varchar(1)) as CRE, CRE.Codigo, CRE.DtEmissao, SCR.Valor, CRE.CLI_Codigo,\r\n"
         u"       CLI.Nome as CLI_Nome, CRE.CRD_Codigo, CRE.Documento, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.PIS,\r\n"
         u"       CRE.COFINS, CRE.CSL, CRE.ISS, CRE.IRRF, CRE.INSS, CRE.ValorIPI, CRE.ValorICMSSubst,\r\n"
         u"       CRE.HIS_Codigo, SCR.SER_Codigo, SER.contacontabil as SER_ContaContabil, SCR.mds_codigo,\r\n"
         u"       Cast(0 as double precision) as ValorServicosNegativos, CRE.Renegociado, " +
         String(kDescontoPrevisto) +
         u",\r\n"
         u"       CRE.DescontoIncondicional, CRE.EXPLANUNICO, CRE.OBS\r\n"
         u"from CRE\r\n"
         u"  left join SCR on (CRE.EMP_Codigo = SCR.emp_codigo and SCR.CRE_Codigo = CRE.Codigo)\r\n"
         u"  left join SER on (SER.EMP_Codigo = SCR.emp_codigo and SCR.SER_Codigo = SER.Codigo)\r\n"
         u"  left join CLI on (CRE.EMP_Codigo = CLI.EMP_Codigo and CRE.CLI_Codigo = CLI.Codigo)\r\n"
         u"where " + where +
         u"\r\n  and CRE.Renegociado = 0 and CRE.Valor is not null and CRE.Valor <> 0\r\n  and " + ComParcelaViva() +
         u"\r\n  and Renegociado = 0\r\n order by 2,1 ";
}

String TFiltroCRE::GetSQLRateiosCRE() const {
  return u"select RRR.EST_Codigo, RRR.CRS_Codigo, RRR.CRD_Codigo, RRR.Valor, RRR.OBS\r\n"
         u"from RRR\r\n"
         u"where " + GetParametroRateios();
}

// Rows that differ only in CRD_Codigo merge: 300 and 200 for one establishment and cost centre
// come back as a single 500. CRD_Codigo and OBS are therefore not available in this select.
String TFiltroCRE::GetSQLRateiosAgrupadosCRE() const {
  return u"select SUM(RRR.VALOR) as VALOR, RRR.EST_CODIGO, RRR.CRS_CODIGO\r\n"
         u"from RRR\r\n"
         u"where " + GetParametroRateios() + u"\r\ngroup by RRR.EST_CODIGO, RRR.CRS_CODIGO";
}

// The select text is complete before the first row arrives, so the inner reads can change the
// filter's Codigo while this query is being walked.
void TConsultaDadosCRE::PopulaListaProvisoesCRE(TListaProvisoesCRE& Lista) {
  PercorreRegistros(fFiltroCRE.GetSQLProvisaoCRE(), fFiltroCRE.ParametrosCodigo(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoCRE>();
    TProvisaoCRE& p = *provisao;
    LeCamposProvisao(q, p);
    p.CLI_Codigo = Texto(q, u"CLI_Codigo");
    p.CLI_Nome = Texto(q, u"CLI_Nome");
    p.ValorPIS = Numero(q, u"PIS");
    p.ValorCOFINS = Numero(q, u"COFINS");
    p.ValorCSL = Numero(q, u"CSL");
    p.ValorISS = Numero(q, u"ISS");
    p.ValorIRRF = Numero(q, u"IRRF");
    p.ValorINSS = Numero(q, u"INSS");
    p.ValorIPI = Numero(q, u"ValorIPI");
    p.ValorICMSSubst = Numero(q, u"ValorICMSSubst");
    p.ValorServicosNegativos = Numero(q, u"ValorServicosNegativos");
    p.CRE_Desconto = Numero(q, u"CRE_Desconto");
    p.DescontoIncondicional = Numero(q, u"DescontoIncondicional");
    // A value of 1000 with IPI 50 and ICMSSubst 30 posts 1080; the other taxes read above do not
    // enter this sum.
    p.ValorLancamento = p.Valor + p.ValorIPI + p.ValorICMSSubst;
    TMapeamentoContabil::PopulaContasContabeisCRE(p);

    // A cost centre on the receivable itself becomes one allocation of the full value. It goes in
    // first; PopulaRateios then appends the RRR rows to the same list.
    if (!IsBlank(Texto(q, u"CRS_Codigo"))) {
      auto* rateio = p.ListaRateios.Add(new TRateioCRE);
      rateio->CRD_Codigo = Texto(q, u"CRD_Codigo");
      rateio->EST_Codigo = Texto(q, u"EST_Codigo");
      rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
      rateio->Valor = p.Valor;
      rateio->ValorLancamento = p.GetValorLancamento();
      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
    }
    // Must come before PopulaServicos, which clones ListaRateios into every service.
    PopulaRateios(p);
    PopulaServicos(p);
    Lista.Add(provisao.release());
  });
}

void TConsultaDadosCRE::PopulaRateios(TProvisaoCRE& Provisao) {
  fFiltroCRE.Codigo = Provisao.Codigo;
  const auto le = [](TListaRateiosCRE& lista, bool detalhado) {
    return [&lista, detalhado](TNqQuery& q) {
      auto* rateio = lista.Add(new TRateioCRE);
      rateio->EST_Codigo = Texto(q, u"EST_Codigo");
      rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
      rateio->Valor = Numero(q, u"VALOR");
      // The grouped select has neither of these columns, so its entries keep both fields at their
      // defaults.
      if (detalhado) {
        rateio->CRD_Codigo = Texto(q, u"CRD_Codigo");
        rateio->OBS = Texto(q, u"OBS");
      }
      rateio->ValorLancamento = rateio->Valor;
      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
    };
  };
  const TParametrosConsulta codigo{{u"Codigo", Provisao.Codigo}};
  PercorreRegistros(fFiltroCRE.GetSQLRateiosCRE(), codigo, le(Provisao.ListaRateios, true));
  // Runs after the last row because the net value is shared over the list as a whole; the grouped
  // list gets its own pass below.
  Provisao.RateiaValorLiquido(Provisao.ListaRateios);
  PercorreRegistros(fFiltroCRE.GetSQLRateiosAgrupadosCRE(), codigo, le(Provisao.ListaRateiosAgrupados, false));
  Provisao.RateiaValorLiquido(Provisao.ListaRateiosAgrupados);
}

void TConsultaDadosCRE::PopulaServicos(TProvisaoCRE& Provisao) {
  const auto le = [&] {
    fFiltroCRE.Codigo = Provisao.Codigo;
    PercorreRegistros(fFiltroCRE.GetSQLServicosCRE(), fFiltroCRE.ParametrosCodigo(), [&](TNqQuery& q) {
      // Joins the list only when fully read, so an error midway drops this service and keeps the
      // earlier ones.
      auto servico = std::make_unique<TServicoCRE>();
      TServicoCRE& s = *servico;
      s.ContaContabil = Texto(q, u"SER_CONTACONTABIL");
      s.MDS_Codigo = Texto(q, u"MDS_CODIGO");
      s.DtEmissao = q.FieldByName(u"DTEMISSAO")->AsDateTime();
      s.Valor = Numero(q, u"VALOR");
      s.OBS = Texto(q, u"OBS");
      s.HIS_Codigo = Texto(q, u"HIS_CODIGO");
      s.EST_Codigo = Texto(q, u"EST_Codigo");
      s.CRD_Codigo = Texto(q, u"CRD_CODIGO");
      s.CRS_Codigo = Texto(q, u"CRS_CODIGO");
      s.Valor += Provisao.ValorIPI + Provisao.ValorICMSSubst;
      // Each service gets its own copies, so sharing its value over them leaves the receivable's
      // allocations unchanged. The clones must exist before RateiaValorServico runs.
      for (int i = 0; i < Provisao.ListaRateios.Count(); ++i)
        TClonaObjetos::ClonaRateiosCRE(*Provisao.ListaRateios.Items(i), *s.ListaRateios.Add(new TRateioCRE));
      s.RateiaValorServico(Provisao.Valor);
      Provisao.ListaServicos.Add(servico.release());
    });
  };
  if (ConfiguracaoEmpresaLigada(u"CONTACONTABILSER")) {
    le();
    return;
  }
  try {
    le();
  } catch (const Exception&) {
    // The services are not posted with "CONTACONTABILSER" off: the receivable keeps what was read.
  }
}
