/*
 * Turns settled receivable cheques into balanced sets of posting legs. The filter supplies the SQL
 * text and its key parameters, the reader fills a provision from each row, and the generator
 * converts the provisions in its list to postings. The provision's ValorLancamento is shared
 * working state: the reading steps set it, the posting header takes it as the total, and the legs
 * then overwrite it. Header first, legs after is therefore a fixed order.
 */
#include "accounting_export/VtGeradorBVH.h"

#include <memory>

#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"

void TProvisaoBVH::AtualizaValoresImpostos() {
  // The base apportionment runs first, then this total replaces its ValorLancamento. With
  // ValorLiquidoCRE 90, Juros 5 and CRR_Desconto 10 the result is 105 when renegotiated and 95
  // otherwise.
  TProvisaoBaixasCRE::AtualizaValoresImpostos();
  ValorLancamento = (Renegociado ? CRR_Desconto : 0) + ValorLiquidoCRE + Juros;
}

TFiltroBVH::TFiltroBVH() {
  NomeTabela = u"BVH";
  NomeTabelaPai = u"CRE";
  CampoData = u"DATA";
  TabelaVenc = u"VHR";
}

String TFiltroBVH::GetSQLProvisaoBVH() const {
  String where = u"BVH.DtCancel is Null and BVH.DtDevolucao is Null and " + GetFiltroEmpresa();
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroEstabelecimentoPai());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetParametroChaveBaixaData());
  // Builds a correlated subquery that sums one CRR column for this instalment. Joining CRR
  // directly would repeat the settlement for each matching row; the sum is NULL when none matches.
  const auto renegociado = [](StringView coluna) {
    return u"(select Sum(CRR." + String(coluna) + u") from CRR where CRR.EMP_Codigo = CRE.EMP_Codigo and\r\n"
           u"          CRR.CRE_Destino = CRE.Codigo and CRR.VHR_Destino = BVH.VHR_Sequencial) as CRR_" + String(coluna);
  };
  return u" select DISTINCT BVH.VHR_CRE_CODIGO, BVH.VHR_Sequencial, BVH.Data, BVH.Sequencial, BVH.Valor,\r\n"
         u"       BVH.Desconto, BVH.Juros,\r\n"
         u"       (select VHR.Numero from VHR where VHR.EMP_Codigo = BVH.EMP_Codigo and\r\n"
         u"          VHR.CRE_codigo = BVH.VHR_CRE_codigo and VHR.Sequencial = BVH.VHR_Sequencial and\r\n"
         u"          VHR.DtCancel is null) as Titulo,\r\n"
         u"       CRE.CLI_CODIGO, CRE.EST_CODIGO as EstCRE, CRE.CRS_Codigo, CRE.Documento, CLI.Nome as CLI_Nome,\r\n"
         u"       CRE.HIS_Codigo,\r\n       " +
         renegociado(u"Desconto") + u",\r\n       " + renegociado(u"Juros") + u",\r\n       " +
         renegociado(u"Multa") +
         u",\r\n"
         u"       CRE.Renegociado, CRE.VALOR as CRE_VALOR, CRE.PIS, CRE.COFINS, CRE.CSL as CSLL, CRE.IRRF, CRE.ISS,\r\n"
         u"       CRE.INSS, CRE.VALORICMSSUBST, CRE.VALORIPI, CRE.EXPLANUNICO, CRE.CRD_CODIGO" +
         GetCampoOBSCRE() +
         u"\r\nfrom BVH\r\n"
         u"  left join CRE on CRE.EMP_Codigo = BVH.EMP_Codigo and CRE.Codigo = BVH.VHR_CRE_Codigo\r\n"
         u"  left join CLI on CRE.EMP_Codigo = CLI.EMP_Codigo and CRE.CLI_Codigo = CLI.Codigo\r\n"
         u"where " + where;
}

void TConsultaDadosBVH::PopulaListaProvisoesBVH(TListaProvisoesBVH& Lista) {
  PercorreRegistros(fFiltroBVH.GetSQLProvisaoBVH(), fFiltroBVH.ParametrosChaveBaixaData(), [&](TNqQuery& q) {
    // Held by unique_ptr until the list takes it, so an exception in a reading step frees the
    // half-filled provision.
    auto provisao = std::make_unique<TProvisaoBVH>();
    TProvisaoBVH& p = *provisao;
    LeCamposBaixaCRE(q, p, u"VHR");
    LeEncargosBaixaCRE(q, p);
    VerificaAdiantamentoBaixaData(p, u"ACH", u"BVH", u"VHR");
    // The advance check comes before this step and the account mapping after it. Without tax
    // composition, ValorLancamento stays as the earlier steps left it.
    if (p.ComposicaoImpostos()) p.AtualizaValoresImpostos();
    MapeiaBaixaData(fFiltroBVH, p, u"BVH", u"VHR");
    Lista.Add(provisao.release());
  });
}

void TGeradorBVH::PopulaListaLancamentos(TListaLancamentos& aListaLancamentos) {
  fConsultaDados.PopulaListaProvisoesBVH(fListaProvisoes);
  for (int i = 0; i < fListaProvisoes.Count(); ++i) {
    auto lan = std::make_unique<TLancamento>();
    Lancamento(*fListaProvisoes.Items(i), *lan);
    aListaLancamentos.Add(lan.release());
  }
}

void TGeradorBVH::Lancamento(TProvisaoBVH& p, TLancamento& lan) {
  // Must precede the legs: it copies ValorLancamento into the posting's total, and the lines below
  // reuse that field for leg amounts.
  PreparaLancamentoBaixa(lan, p, tolBVH, u"HPBVH", u"");
  TListaCompLan& partidas = lan.ListaCompLan;
  const String& est = p.EST_Contabil;
  const String& crs = p.CRS_Contabil;
  const bool provisao = p.ModoProvisao();
  // With an advance the customer's advance account is debited and the customer account takes
  // the money's side.
  const bool adiantamento = p.ExisteAdiantamento;
  // Provision mode wins over the setting; the customer's own account is the fallback.
  const String contaCliente = provisao                                       ? p.CRD_ContaContabil
                              : ConfiguracaoEmpresaLigada(u"CONTACONTABILCRS") ? p.CRS_ContaContabil
                                                                              : p.CLI_ContaContabil;
  p.ValorLancamento = provisao || !TProvisaoBaixasCRE::ValorSimples() ? p.ValorLiquidoCRE : p.Valor;
  // Renegotiated charges get legs of their own, so they are taken out of the customer leg here. A
  // base of 1000 with CRR_Juros 30, CRR_Multa 20 and CRR_Desconto 10 gives 960.
  if (p.Renegociado) p.ValorLancamento += -p.CRR_Juros - p.CRR_Multa + p.CRR_Desconto;
  AdicionaPartida(partidas, adiantamento ? u"D" : u"C", adiantamento ? p.CLI_ContaContabilACL : contaCliente, est, crs,
                  p.Renegociado ? p.HIS_Codigo : String(), u"", 1, p.ValorLancamento);
  // The money side uses the settlement's own charges: Valor 100, Juros 5 and Desconto 2 give 103.
  p.ValorLancamento = p.Valor + p.Juros - p.Desconto;
  AdicionaPartida(partidas, adiantamento ? u"C" : u"D", adiantamento ? p.CLI_ContaContabil : p.LANHist.ContaContabil,
                  est, crs, p.HIS_Codigo, u"", 1, p.ValorLancamento);

  const auto encargo = [&](const String& movimento, StringView classe, StringView modelo, double valor) {
    AdicionaEncargoBaixa(lan, p, movimento, classe, modelo, p.LANHist.EST_Codigo, est, valor);
  };
  // One leg covers both the settlement's and the renegotiation's interest. Zero or negative
  // amounts on both sides add none.
  if (p.Juros > 0 || p.CRR_Juros > 0)
    encargo(u"C", u"JUROSAPLICADOS", u"HPJUROSRECEBIDOS", TProvisaoBaixasCRE::ValorCombinado(p.Juros, p.CRR_Juros));
  if (p.CRR_Multa > 0) encargo(u"C", u"MULTA", u"HPMULTAAPLICADA", p.CRR_Multa);
  if (p.Desconto > 0 || p.CRR_Desconto > 0)
    encargo(u"D", u"DESCCONCEDIDO", u"HPDESCCONCEDIDOS",
            TProvisaoBaixasCRE::ValorCombinado(p.Desconto, p.CRR_Desconto));
  AdicionaImpostosBaixa(lan, p);
}
