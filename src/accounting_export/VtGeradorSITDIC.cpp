/*
 * Builds one posting for each stock-account provision read, with a leg for each of its
 * allocations. The header and history are completed before the legs, and the posting joins the
 * output list once it is whole.
 */
#include "accounting_export/VtGeradorSITDIC.h"

#include <memory>

#include "accounting_export/VtHistoricoPadrao.h"

void TGeradorSITDIC::PopulaListaLancamentos(TListaLancamentos& aListaLancamentos) {
  FConsultaDadosSITDIC.PopulaListaProvisoesSITDIC(FListaProvisoesSITDIC);
  for (int i = 0; i < FListaProvisoesSITDIC.Count(); ++i) {
    TProvisaoSITDIC& p = *FListaProvisoesSITDIC.Items(i);
    auto lancamento = std::make_unique<TLancamento>();
    TLancamento& lan = *lancamento;
    PreparaCabecalho(lan, p);
    lan.Origem = tolSITDIC;
    lan.ValorTotMovimentado = p.ValorLancamento;
    THistoricoProvisao historico;  // no template: the observation is the history
    historico.Observacao = p.OBS;
    historico.PreparaHistorico(p.Historico);
    CopiaHistorico(lan, p);
    lan.DadosMapeamento.Codigo = p.Codigo;
    for (int r = 0; r < p.ListaRateios.Count(); ++r) {
      const TRateioSITDIC& rateio = *p.ListaRateios.Items(r);
      // Natureza decides both side and account: "E" debits the class account, and any other value
      // credits the stock account. A provision without allocations still yields a posting, with no
      // legs.
      const bool entrada = rateio.Natureza == u"E";
      AdicionaPartida(lan.ListaCompLan, entrada ? u"D" : u"C",
                      entrada ? rateio.CRD_ContaContabil : rateio.ContaContabilEstoque, rateio.EST_Contabil,
                      rateio.CRS_Contabil, u"", rateio.Historico, 1, rateio.Valor);
    }
    aListaLancamentos.Add(lancamento.release());
  }
}
