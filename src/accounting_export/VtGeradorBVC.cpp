/*
 * Turns card settlements of receivables into postings for the accounting export. The filter writes
 * a select whose key values travel apart as parameters, the reader completes one provision per
 * row, and the generator walks the list and writes the legs of each posting. A provision has to be
 * complete when it enters the list, because the legs take their amounts and accounts from it.
 */
#include "accounting_export/VtGeradorBVC.h"

#include <memory>

#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"

void TProvisaoBVC::AtualizaValoresImpostos() {
  TProvisaoBaixasCRE::AtualizaValoresImpostos();
  ValorLancamento = ValorLiquidoCRE;
}

TFiltroBVC::TFiltroBVC() {
  NomeTabela = u"BVC";
  NomeTabelaPai = u"CRE";
  CampoData = u"DATA";
  TabelaVenc = u"VCR";
}

String TFiltroBVC::GetSQLProvisaoBVC() const {
  // The company clause has no condition, so where is never blank and the cancel test at the end
  // can be joined with a plain "and". The clauses after it may be blank, and AdicionaFiltro skips
  // those.
  String where = GetFiltroEmpresa();
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetFiltroEstabelecimentoPai());
  AdicionaFiltro(where, GetParametroChaveBaixaData());
  return u"select DISTINCT BVC.VCR_CRE_Codigo, BVC.VCR_Sequencial, BVC.Data, BVC.Sequencial, BVC.Valor,\r\n"
         u"       (select ADC.Nome from ADC where ADC.EMP_Codigo = BVC.EMP_Codigo and ADC.Codigo =\r\n"
         u"          (select VCR.ADC_Codigo from VCR where VCR.EMP_Codigo = BVC.EMP_Codigo and\r\n"
         u"             VCR.CRE_codigo = BVC.VCR_CRE_codigo and VCR.Sequencial = BVC.VCR_Sequencial and\r\n"
         u"             VCR.DtCancel is null)) as Titulo,\r\n"
         u"       CRE.CLI_CODIGO, CRE.EST_CODIGO as EstCRE, BVC.TAXA, CRE.CRS_Codigo, CRE.Documento,\r\n"
         u"       CLI.Nome as CLI_Nome, CRE.HIS_Codigo, CRE.VALOR as CRE_VALOR, CRE.PIS, CRE.COFINS, CRE.CSL as CSLL,\r\n"
         u"       CRE.IRRF, CRE.ISS, CRE.INSS, CRE.VALORICMSSUBST, CRE.VALORIPI, CRE.EXPLANUNICO, CRE.CRD_CODIGO" +
         GetCampoOBSCRE() +
         u"\r\nfrom BVC\r\n"
         u"  left join CRE on CRE.EMP_Codigo = BVC.EMP_Codigo and CRE.Codigo = BVC.VCR_CRE_Codigo\r\n"
         u"  left join CLI on CRE.EMP_Codigo = CLI.EMP_Codigo and CRE.CLI_Codigo = CLI.Codigo\r\n"
         u"where " + where + u" and BVC.DTCANCEL IS NULL ";
}

void TConsultaDadosBVC::PopulaListaProvisoesBVC(TListaProvisoesBVC& Lista) {
  // The select and its parameters depend on the same key condition, so markers and values agree.
  // The unique_ptr holds the provision until it is complete, so a step that throws leaves no
  // half-filled entry in the list.
  PercorreRegistros(fFiltroBVC.GetSQLProvisaoBVC(), fFiltroBVC.ParametrosChaveBaixaData(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoBVC>();
    TProvisaoBVC& p = *provisao;
    LeCamposBaixaCRE(q, p, u"VCR");
    p.Taxa = Numero(q, u"TAXA");
    VerificaAdiantamentoBaixaData(p, u"ACC", u"BVC", u"VCR");
    if (p.ComposicaoImpostos()) p.AtualizaValoresImpostos();
    MapeiaBaixaData(fFiltroBVC, p, u"BVC", u"VCR");
    Lista.Add(provisao.release());
  });
}

void TGeradorBVC::PopulaListaLancamentos(TListaLancamentos& aListaLancamentos) {
  fConsultaDados.PopulaListaProvisoesBVC(fListaProvisoes);
  for (int i = 0; i < fListaProvisoes.Count(); ++i) {
    auto lan = std::make_unique<TLancamento>();
    Lancamento(*fListaProvisoes.Items(i), *lan);
    aListaLancamentos.Add(lan.release());
  }
}

void TGeradorBVC::Lancamento(TProvisaoBVC& p, TLancamento& lan) {
  PreparaLancamentoBaixa(lan, p, tolBVC, u"HPBVC", u"");
  TListaCompLan& partidas = lan.ListaCompLan;
  const String& crs = p.CRS_Contabil;
  // With an advance the customer's advance account is debited and the customer account takes
  // the money's side.
  const bool adiantamento = p.ExisteAdiantamento;
  // Provision mode wins over the CONTACONTABILCRS setting, and the customer's own account is the
  // fallback. With an advance this choice is not used.
  const String contaCliente = p.ModoProvisao()                               ? p.CRD_ContaContabil
                              : ConfiguracaoEmpresaLigada(u"CONTACONTABILCRS") ? p.CRS_ContaContabil
                                                                              : p.CLI_ContaContabil;
  AdicionaPartida(partidas, adiantamento ? u"D" : u"C", adiantamento ? p.CLI_ContaContabilACL : contaCliente,
                  p.EST_Contabil, crs, p.HIS_Codigo, u"", 1, p.ValorLancamento);
  // The money leg is net of the fee: with Valor 100 and Taxa 3 it carries 97 and the fee leg 3.
  // With Taxa 0 it carries the full 100 and stands alone.
  AdicionaPartida(partidas, adiantamento ? u"C" : u"D", adiantamento ? p.CLI_ContaContabil : p.LANHist.ContaContabil,
                  p.LANHist.EST_Contabil, crs, u"", u"", 1, p.Valor - p.Taxa);
  if (p.Taxa > 0)
    AdicionaEncargoBaixa(lan, p, u"D", u"TAXAADC", u"HPTAXASADC", p.EST_Codigo, p.EST_Contabil, p.Taxa);
  AdicionaImpostosBaixa(lan, p);
}
