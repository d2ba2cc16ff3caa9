/*
 * Reads payables and their taxes into provisions for the accounting export. The filter writes the
 * statements for payables, allocations and taxes, using one table of five taxes for the tax
 * expressions. Two settings decide where taxes go: either they are added to the provision of their
 * payable, or a separate pass makes provisions of their own for them. For an ordinary provision
 * the payable comes first, then its taxes and then its allocations, since the allocations need the
 * tax total.
 */
#include "accounting_export/VtConsultaDadosCPG.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"

TFiltroCPG::TFiltroCPG() {
  NomeTabela = u"CPG";
  TabelaRateios = u"DCP";
  CampoData = u"DtEmissao";
}

String TFiltroCPG::GetSQLProvisaoCPG() const {
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  // Leaves a placeholder for the code, so the statement has to run with ParametrosCodigo, as
  // PopulaListaProvisoesCPG does.
  AdicionaFiltro(where, GetParametroCodigo(u"CPG"));
  AdicionaFiltro(where, GetFiltroExportacao());
  // The selector is the Id of a set of codes stored in MTDC; at 0 or below there is no restriction
  // by TDC.
  if (TDC_Selector > 0)
    AdicionaFiltro(where, u" CPG.TDC_Codigo in (select MTDC.TDC_Codigo from MTDC where MTDC.Id = " +
                              IntToSQL(TDC_Selector) + u" and MTDC.EMP_Codigo = " + StrToSQL(EMP_Codigo) + u") ");
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  if (ConfiguracaoEmpresaLigada(u"COMPOSICAOIMPOSTOS")) AdicionaFiltro(where, u"CPG.OrigemCPG in ('O', 'F')");
  // Tests for a linked posting in one of the selected accounts. Using exists and not a join keeps
  // a payable with several such postings to a single row.
  if (CON_Selector > 0)
    AdicionaFiltro(where,
                   u"exists (select 1 from orl where orl.emp_codigo = cpg.emp_codigo and orl.cpg_codigo = cpg.codigo\r\n"
                   u"    and orl.lan_codigo in (select lan.codigo from lan where lan.emp_codigo = cpg.emp_codigo\r\n"
                   u"      and lan.con_codigo in (select MCON.CON_Codigo from MCON where MCON.Id = " +
                       IntToSQL(CON_Selector) + u" and MCON.EMP_Codigo = " + StrToSQL(EMP_Codigo) + u")))");
  AdicionaFiltro(where, GetFiltroJaExportado());

  String sql =
      u"select CPG.Codigo, 'C' as Orig, CPG.DtEmissao, CPG.Valor, CPG.FRN_Codigo, FRN.Nome as FRN_Nome,\r\n"
      u"       CPG.CRD_Codigo, CPG.Documento, CPG.EST_Codigo, CPG.OBS, CPG.CRS_Codigo, CPG.HIS_Codigo,\r\n"
      u"       TDC.Nome as TDC_Nome, Cast('' as varchar(15)) as DCP_ContaContabil,\r\n"
      u"       Cast(0 as double precision) as DCP_Valor, CPG.EXPLANUNICO, CPG.VALOR as VALOR_CPG,\r\n"
      u"       ENT.CODIGO AS ENT_CODIGO\r\n"
      u"from CPG\r\n"
      u"  left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n"
      u"  left join TDC on CPG.EMP_Codigo = TDC.EMP_Codigo and CPG.TDC_Codigo = TDC.Codigo\r\n"
      u"  left join ENT on CPG.EMP_Codigo = ENT.EMP_Codigo and ENT.CPG_Codigo = CPG.Codigo\r\n"
      u"where " + where +
      u"\r\n  and (exists (select 1 from VCP where VCP.EMP_Codigo = CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo";
  // Normally one instalment that is not cancelled is required. With the switch on, any instalment
  // will do, so payables whose instalments are all cancelled also come through.
  if (!ConsiderarTodosVencCancelados) sql += u" and VCP.DtCancel is null";
  // The first text closes the exists opened above, so it must follow whether or not the
  // cancellation test was added. A payable recorded in ACP as origin passes even without a
  // suitable instalment, while one recorded as destination is left out in either case.
  sql += u")\r\n"
         u"       or exists (select 1 from ACP where ACP.EMP_Codigo = CPG.EMP_Codigo and ACP.CPG_Origem = CPG.Codigo))\r\n"
         u"  and not exists (select 1 from ACP where ACP.EMP_Codigo = CPG.EMP_Codigo and ACP.CPG_Destino = CPG.Codigo)";
  if (ConfiguracaoEmpresaLigada(u"NAOEXPORTARAVISTA"))
    sql += u"\r\n  and not ((select count(*) from VCP where VCP.EMP_Codigo = CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo\r\n"
           u"               and VCP.QUITADO = 1)\r\n"
           u"           = (select count(*) from VCP where VCP.EMP_Codigo = CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo\r\n"
           u"               and VCP.DTCANCEL is null))\r\n"
           u"  and not exists (select 1 from BVP where BVP.EMP_Codigo = CPG.EMP_Codigo and BVP.VCP_CPG_CODIGO = CPG.Codigo\r\n"
           u"                    and BVP.DTCANCEL is null and BVP.DATA > CPG.DTEMISSAO)";
  sql += u"\r\n order by CPG.CODIGO ";
  return sql;
}

// Lists the allocations line by line, smallest value first. The code is a bound parameter,
// supplied by PopulaRateios as "Codigo".
String TFiltroCPG::GetSQLRateiosCPG() const {
  return u"select DCP.CRS_Codigo, DCP.Valor, DCP.EST_Codigo, DCP.CRD_Codigo, DCP.OBS\r\n"
         u"from DCP\r\n"
         u"where " + GetParametroRateios() + u"\r\norder by DCP.Valor, DCP.CRS_Codigo";
}

// The sum keeps the name VALOR so that the reader in PopulaRateios serves this statement and the
// detailed one. Class and note are missing because lines that differ in them are merged: 30 and 20
// for the same establishment and cost centre give 50.
String TFiltroCPG::GetSQLRateiosAgrupadosCPG() const {
  return u"select SUM (DCP.Valor) as VALOR, DCP.EST_Codigo, DCP.CRS_Codigo\r\n"
         u"from DCP\r\n"
         u"where " + GetParametroRateios() + u"\r\ngroup by DCP.EST_CODIGO, DCP.CRS_CODIGO";
}

namespace {

// The views point at string literals, so they stay valid for the whole run. The field fornecedor
// holds the name of a company setting, not a supplier code. The text in valor must be enclosed in
// parentheses, because GetSQLProvisaoImpostosCPG appends a multiplication to it and a bare sum
// would have only its last term prorated.
struct Imposto {
  StringView letra, fornecedor, valor, rateado;
};

// Index 1 to 5 of the tax table; the prorated form of each value expression.
constexpr Imposto kImpostos[] = {
    {u"N", u"FRN_INSS", u"(CPG.INSSCPF + CPG.INSSCNPJ + CPG.INSSEMP)",
     u"(CPG.INSSCPF + CPG.INSSCNPJ + CPG.INSSEMP) * (DCP.VALOR / CPG.VALOR)"},
    {u"S", u"FRN_ISS", u"(CPG.ISSVALOR)", u"(CPG.ISSVALOR * (DCP.VALOR / CPG.VALOR))"},
    {u"R", u"FRN_IRRF", u"(CPG.IRRFCPF + CPG.IRRFCNPJ)", u"(CPG.IRRFCPF + CPG.IRRFCNPJ) * (DCP.VALOR / CPG.VALOR)"},
    {u"P", u"FRN_PIS", u"(CPG.PISVALOR)", u"CPG.PISVALOR * (DCP.VALOR / CPG.VALOR)"},
    {u"I", u"FRN_ICMS", u"(CPG.ICMSVALOR)", u"(CPG.ICMSVALOR * (DCP.VALOR / CPG.VALOR))"},
};

// Returns a pointer into the constant table, which the caller must not free, or null for a letter
// that is not there.
const Imposto* ImpostoDaLetra(const String& letra) {
  for (const Imposto& imposto : kImpostos)
    if (letra == imposto.letra) return &imposto;
  return nullptr;
}

}  // namespace

bool TFiltroCPG::RetornaDadosTipoImposto(int Indice, String& Imposto, String& ConfiguracaoFornecedor,
                                         String& ExpressaoValor) {
  // The index counts from 1 while the array counts from 0: 3 reads kImpostos[2], the entry with
  // letter R and setting FRN_IRRF. Outside 1 to 5 the three output strings are left untouched.
  if (Indice < 1 || Indice > 5) return false;
  const auto& imposto = kImpostos[Indice - 1];
  Imposto = String(imposto.letra);
  ConfiguracaoFornecedor = String(imposto.fornecedor);
  ExpressaoValor = String(imposto.valor);
  return true;
}

// Takes the tax of payables without allocations whole, at their own cost centre, and splits the
// tax of the others over their DCP lines. The "not exists" in the first half keeps a payable from
// being counted in both. A tax of 50 on a payable of 1000 with lines of 600 and 400 yields 30 and
// 20. The letter must be one of the five in the table, since the expressions come from there.
String TFiltroCPG::GetSQLImpostosRateados(const String& Imposto) const {
  // The parameter hides the struct of the same name, hence the leading "::".
  const ::Imposto* imposto = ImpostoDaLetra(Imposto);
  const String e = imposto ? String(imposto->valor) : String();
  const String p = imposto ? String(imposto->rateado) : String();
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  // Reads the filter's Codigo, which PopulaListaProvisoesCPG sets to the current payable before
  // the taxes are read.
  AdicionaFiltro(where, GetFiltroCodigo(u"CPG"));
  const String letra = StrToSQL(Imposto);
  return u"select " + letra + u" as IMPOSTO, CPG.CODIGO, CPG.CRS_CODIGO, CPG.EST_CODIGO, CPG.HIS_CODIGO,\r\n"
         u"       SUM(" + e + u") as VALORIMPOSTO\r\n"
         u"from CPG\r\n"
         u"  left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n"
         u"where " + where + u"\r\n  and " + e +
         u" > 0\r\n"
         u"  and not exists (select 1 from dcp where dcp.EMP_CODIGO = cpg.EMP_CODIGO and dcp.CPG_CODIGO = cpg.codigo)\r\n"
         u"group by CPG.CODIGO, CPG.CRS_CODIGO, CPG.EST_CODIGO, CPG.HIS_CODIGO\r\n"
         u"union all\r\n"
         u"select " + letra + u" as IMPOSTO, CPG.CODIGO, DCP.CRS_CODIGO, DCP.EST_CODIGO, CPG.HIS_CODIGO,\r\n"
         u"       SUM(" + p + u") as VALORIMPOSTO\r\n"
         u"from DCP\r\n"
         u"  inner join CPG CPG on CPG.EMP_Codigo = DCP.EMP_Codigo and CPG.Codigo = DCP.CPG_Codigo\r\n"
         u"  left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n"
         u"where " + where + u"\r\n  and " + p +
         u" > 0\r\n"
         u"group by CPG.CODIGO, DCP.CRS_CODIGO, DCP.EST_CODIGO, CPG.HIS_CODIGO";
}

String TFiltroCPG::GetSQLProvisaoImpostosCPG() const {
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetFiltroEstabelecimento());
  String sql;
  // Each tax adds two selects: 'C' rows for payables without allocations, carrying the whole tax,
  // and 'D' rows for the DCP lines, carrying their share. All selects must keep the same columns
  // in the same order for the union, and the reader tells the two kinds apart by Orig.
  for (const Imposto& imposto : kImpostos) {
    const String e(imposto.valor);
    const String letra = StrToSQL(imposto.letra);
    if (!sql.empty()) sql += u"\r\nunion all\r\n";
    sql += u"select " + letra +
           u" as Imposto, CPG.Codigo, CPG.HIS_Codigo, 'C' as Orig, CPG.DtEmissao, CPG.Valor, FRN.Nome as FRN_Nome,\r\n"
           u"       CPG.CRD_Codigo, CPG.Documento, CPG.EST_Codigo, CPG.CRS_Codigo,\r\n"
           u"       Cast('' as varchar(15)) as DCP_ContaContabil, " + e +
           u" as ValorImposto, Cast(0 as double precision) as ValorRateado\r\n"
           u"from CPG\r\n"
           u"  left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n"
           u"where " + where + u"\r\n  and " + e +
           u" > 0\r\n"
           u"  and not exists (select 1 from dcp where dcp.EMP_CODIGO = cpg.EMP_CODIGO and dcp.CPG_CODIGO = cpg.codigo)\r\n"
           u"union all\r\n"
           u"select " + letra +
           u" as Imposto, CPG.Codigo, CPG.HIS_Codigo, 'D' as Orig, CPG.DtEmissao, CPG.Valor, FRN.Nome as FRN_Nome,\r\n"
           u"       DCP.CRD_Codigo, CPG.Documento, DCP.EST_Codigo, DCP.CRS_Codigo,\r\n"
           u"       DCP.ContaContabil as DCP_ContaContabil, " + e +
           u" * (DCP.Valor / CPG.Valor) as ValorImposto, DCP.Valor as ValorRateado\r\n"
           u"from DCP\r\n"
           u"  inner join CPG CPG on CPG.EMP_Codigo = DCP.EMP_Codigo and CPG.Codigo = DCP.CPG_Codigo\r\n"
           u"  left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and CPG.FRN_Codigo = FRN.Codigo\r\n"
           u"where " + where + u"\r\n  and " + e + u" > 0";
  }
  // Sorts by tax letter, then payable, then HIS_Codigo, so the rows of one tax arrive together.
  return sql + u"\r\n order by 1, 2, 3 ";
}

void TConsultaDadosCPG::PopulaListaProvisoesCPG(TListaProvisoesCPG& Lista) {
  PercorreRegistros(fFiltroCPG.GetSQLProvisaoCPG(), fFiltroCPG.ParametrosCodigo(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoCPG>();
    TProvisaoCPG& p = *provisao;
    LeCamposProvisao(q, p);
    p.TDC_Nome = Texto(q, u"TDC_Nome");
    p.DCP_ContaContabil = Texto(q, u"DCP_ContaContabil");
    p.DCP_Valor = Numero(q, u"DCP_Valor");
    p.Valor_CPG = Numero(q, u"Valor_CPG");
    p.FRN_Codigo = Texto(q, u"FRN_Codigo");
    p.FRN_Nome = Texto(q, u"FRN_Nome");
    p.ENT_Codigo = Texto(q, u"ENT_Codigo");
    TMapeamentoContabil::PopulaContasContabeisCPG(p);

    // A payable with a cost centre of its own gets an allocation for its full value, built from
    // the payable's row and not from DCP.
    if (!IsBlank(Texto(q, u"CRS_Codigo"))) {
      auto* rateio = p.ListaRateios.Add(new TRateioCPG);
      rateio->CRD_Codigo = Texto(q, u"CRD_Codigo");
      rateio->EST_Codigo = Texto(q, u"EST_Codigo");
      rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
      rateio->Valor = p.Valor;
      rateio->ValorLancamento = p.Valor;
      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
      if (p.UtilizaContaContabilEstoque()) TMapeamentoContabil::PopulaContaContabilEstoqueCRDCPG(*rateio);
    }
    // The order of these steps matters: the tax query filters by this code, and PopulaRateios uses
    // the ValorTotalImposto that PopulaImpostos adds up. The filter keeps the last payable's code
    // once the loop ends.
    fFiltroCPG.Codigo = p.Codigo;
    PopulaImpostos(p);
    PopulaRateios(p);
    Lista.Add(provisao.release());
  });
}

void TConsultaDadosCPG::PopulaImpostos(TProvisaoCPG& Provisao) {
  // Runs only with COMPOSICAOIMPOSTOS on and COMPIMPLANALAN off. PopulaListaProvisoesCPGImpostos
  // requires both on, so a given configuration uses one route for taxes and never both.
  if (!ConfiguracaoEmpresaLigada(u"COMPOSICAOIMPOSTOS") || ConfiguracaoEmpresaLigada(u"COMPIMPLANALAN")) return;
  for (int indice = 1; indice <= 5; ++indice) {
    String letra, configuracaoFornecedor, expressao;
    // The result can be ignored because the loop stays within the accepted range of 1 to 5.
    TFiltroCPG::RetornaDadosTipoImposto(indice, letra, configuracaoFornecedor, expressao);
    const String fornecedor = ConfiguracaoEmpresaTexto(configuracaoFornecedor);
    PercorreRegistros(fFiltroCPG.GetSQLImpostosRateados(letra), [&](TNqQuery& q) {
      auto* rateio = Provisao.ListaRateiosImpostos.Add(new TRateioCPG);
      rateio->CRS_Codigo = Texto(q, u"CRS_CODIGO");
      rateio->EST_Codigo = Texto(q, u"EST_CODIGO");
      rateio->Valor = Numero(q, u"VALORIMPOSTO");
      rateio->Sequencial = 1;
      rateio->CRD_ContaContabil = TMapeamentoContabil::GetMapeamentoContabil(fornecedor, rateio->EST_Codigo, tccFRN);
      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
      // Adds up over all taxes and cost centres of the payable: shares of 30 and 20 from one tax
      // and 10 from another make 60.
      Provisao.ValorTotalImposto += rateio->Valor;
    });
  }
}

void TConsultaDadosCPG::PopulaRateios(TProvisaoCPG& Provisao) {
  const bool estoque = Provisao.UtilizaContaContabilEstoque();
  // Builds the row reader for both statements, so the grouped and the detailed lists compute their
  // amounts in the same way.
  const auto le = [&](TListaRateiosCPG& lista, bool detalhado) {
    // The flag is copied because it is a parameter of the outer lambda and is gone by the time
    // rows are read. The list can be held by reference, as it belongs to the provision.
    return [&, detalhado](TNqQuery& q) {
      auto* rateio = lista.Add(new TRateioCPG);
      rateio->EST_Codigo = Texto(q, u"EST_Codigo");
      rateio->Valor = Numero(q, u"VALOR");
      // Each line carries its proportional part of the taxes. With a payable of 1000, taxes of 50
      // and a line of 600 this gives 600 + 0.6 * 50 = 630; without taxes it equals the line's
      // value.
      rateio->ValorLancamento =
          rateio->Valor + DivisaoSegura(rateio->Valor, Provisao.Valor) * Provisao.ValorTotalImposto;
      rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
      // The grouped statement does not select these two columns, so they are read for the detailed
      // one alone.
      if (detalhado) {
        rateio->CRD_Codigo = Texto(q, u"CRD_Codigo");
        rateio->OBS = Texto(q, u"OBS");
      }
      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
      if (estoque) TMapeamentoContabil::PopulaContaContabilEstoqueCRDCPG(*rateio);
    };
  };
  const TParametrosConsulta codigo{{u"Codigo", Provisao.Codigo}};
  PercorreRegistros(fFiltroCPG.GetSQLRateiosCPG(), codigo, le(Provisao.ListaRateios, true));
  PercorreRegistros(fFiltroCPG.GetSQLRateiosAgrupadosCPG(), codigo, le(Provisao.ListaRateiosAgrupados, false));
}

void TConsultaDadosCPG::PopulaListaProvisoesCPGImpostos(TListaProvisoesCPG& Lista) {
  if (!ConfiguracaoEmpresaLigada(u"COMPOSICAOIMPOSTOS") || !ConfiguracaoEmpresaLigada(u"COMPIMPLANALAN")) return;
  String letraAtual;
  TProvisaoCPG* atual = nullptr;
  // The provision enters the list before it is filled, and the returned pointer serves to attach
  // allocations to it afterwards.
  const auto novaProvisao = [&](TNqQuery& q) {
    auto* p = Lista.Add(new TProvisaoCPG);
    p->TipoImposto = Texto(q, u"Imposto");
    p->Codigo = Texto(q, u"Codigo");
    p->HIS_Codigo = Texto(q, u"HIS_Codigo");
    p->DtEmissao = q.FieldByName(u"DtEmissao")->AsDateTime();
    p->Valor = Numero(q, u"Valor");
    p->FRN_Nome = Texto(q, u"FRN_Nome");
    p->Documento = Texto(q, u"Documento");
    p->EST_Codigo = Texto(q, u"EST_Codigo");
    p->DCP_ContaContabil = Texto(q, u"DCP_ContaContabil");
    // The supplier code is derived from the kind of tax, while FRN_Nome above stays that of the
    // payable's supplier.
    p->FRN_Codigo = TMapeamentoContabil::GetCodigoFornecedorImposto(p->TipoImposto);
    TMapeamentoContabil::PopulaContasContabeisCPG(*p);
    return p;
  };
  // Works on the provision in atual, so one must have been created before it is called; both paths
  // of the loop below see to that, even on the first row. The posted amount equals the tax share,
  // with nothing added on top.
  const auto rateioImposto = [&](TNqQuery& q) {
    auto* rateio = atual->ListaRateios.Add(new TRateioCPG);
    rateio->EST_Codigo = Texto(q, u"EST_Codigo");
    rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
    rateio->Valor = Numero(q, u"ValorImposto");
    rateio->ValorLancamento = rateio->Valor;
    rateio->CRD_Codigo = TMapeamentoContabil::PopulaContaDespesaImpostoRateioCPG(atual->TipoImposto);
    TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
  };
  PercorreRegistros(fFiltroCPG.GetSQLProvisaoImpostosCPG(), [&](TNqQuery& q) {
    // A 'C' row stands for one payable and one tax, so it opens its own provision with the whole
    // tax as total. It gets an allocation only if the payable has a cost centre.
    if (Texto(q, u"Orig") == u"C") {
      atual = novaProvisao(q);
      atual->ValorTotalImposto = Numero(q, u"ValorImposto");
      if (!IsBlank(Texto(q, u"CRS_Codigo"))) rateioImposto(q);
      return;
    }
    if (Texto(q, u"Imposto") != letraAtual) {
      atual = novaProvisao(q);
      letraAtual = atual->TipoImposto;
    }
    atual->Valor_CPG += Numero(q, u"ValorImposto");
    rateioImposto(q);
  });
}
