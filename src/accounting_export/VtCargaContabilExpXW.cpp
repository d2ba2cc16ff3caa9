/*
 * Builds the accounting postings of one export run from provisions read out of the financial
 * records. The constructor puts one step in each origin's slot; GeraLancamentos runs the steps
 * whose origin is flagged, and they all append to the same FLancamentos. Nine steps call back into
 * the generator, which copies the master filter to a reader, fills a list of provisions and turns
 * each into a posting with debit and credit legs; the other five hand over to a sub-generator. The
 * flags and FFiltro must be set before GeraLancamentos is called. Configuration problems noted on
 * the way are gathered in ErrosIntegracaoXW and thrown together after the last step.
 */
#include "accounting_export/VtCargaContabilExpXW.h"

#include <functional>
#include <utility>

#include "accounting_export/VtConsultasPreparadas.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtGeradorECH.h"
#include "accounting_export/VtGeradorSITDIC.h"
#include "accounting_export/VtGeradorBVC.h"
#include "accounting_export/VtGeradorBVD.h"
#include "accounting_export/VtGeradorBVH.h"
#include "accounting_export/VtHistoricoPadrao.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "facade/VtModulos.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"

namespace {

// A step of this unit: a member of the generator that reads its origin and builds its postings.
class TEtapaInterna : public TEtapaOrigem {
 public:
  explicit TEtapaInterna(std::function<void()> gera) : fGera(std::move(gera)) {}
  // Both arguments are ignored: the stored call captures the generator and works on its FFiltro
  // and FLancamentos, the same objects GeraLancamentos passes in. The step is therefore tied to
  // the generator that registered it and must not outlive it or be moved to another.
  void Gera(const TFiltroProvisoes&, TListaLancamentos&) override { fGera(); }

 private:
  std::function<void()> fGera;
};

// A sub-generator's step: the master filter copied into its reader's filter, then the
// sub-generator appends its postings. The step owns the sub-generator.
template <class TGerador>
class TEtapaSubGerador : public TEtapaOrigem {
 public:
  using TAcessoFiltro = TFiltroProvisoes& (*)(TGerador&);
  // A plain function pointer is enough because the accessors passed in capture nothing. It exists
  // because the sub-generators expose their filter in different ways, some directly and some
  // through their data reader.
  explicit TEtapaSubGerador(TAcessoFiltro filtro) : fFiltro(filtro) {}
  void Gera(const TFiltroProvisoes& Filtro, TListaLancamentos& Lancamentos) override {
    // The sub-generator reads with its own filter, so the copy has to come before
    // PopulaListaLancamentos. It is repeated on each run and so picks up later changes to the
    // master filter.
    TGeradorPadrao::CopiaFiltro(Filtro, fFiltro(fGerador));
    fGerador.PopulaListaLancamentos(Lancamentos);
  }

 private:
  // Built with the step and kept between runs, so whatever state the sub-generator holds carries
  // over to the next generation.
  TGerador fGerador;
  TAcessoFiltro fFiltro;
};

// Whether a slot's origin is flagged.
bool Marcada(TGeradorDeLancamentos::TEtapa etapa, const TLancamentosAGerar& g) {
  // There is no default branch: a slot without a case here falls through to false and its step
  // does not run. A new origin needs a case as well as a registered step.
  switch (etapa) {
    case TGeradorDeLancamentos::etLAN: return g.GeraLAN;
    case TGeradorDeLancamentos::etTCF: return g.GeraTCF;
    case TGeradorDeLancamentos::etCPG: return g.GeraCPG;
    case TGeradorDeLancamentos::etAFR: return g.GeraAFR;
    case TGeradorDeLancamentos::etDAF: return g.GeraDAF;
    case TGeradorDeLancamentos::etCRE: return g.GeraCRE;
    case TGeradorDeLancamentos::etACL: return g.GeraACL;
    case TGeradorDeLancamentos::etDAC: return g.GeraDAC;
    case TGeradorDeLancamentos::etBVP: return g.GeraBVP;
    case TGeradorDeLancamentos::etBVD: return g.GeraBVD;
    case TGeradorDeLancamentos::etBVH: return g.GeraBVH;
    case TGeradorDeLancamentos::etBVC: return g.GeraBVC;
    // This and the next are calls, not stored flags like the twelve above, so the flags object
    // works out the answer when asked.
    case TGeradorDeLancamentos::etECH: return g.GeraECH();
    case TGeradorDeLancamentos::etSITDIC: return g.GeraSITDIC();
  }
  return false;
}

// Tail of the message for a missing tax account. It starts with a space because it is joined
// straight to the tax's name: "É necessário configurar a conta do PIS" + " em: Utilitários - ...".
constexpr StringView kConfigurarConta =
    u" em: Utilitários - Configurações - Empresa - Financeiro - Integração - Contabilidade - Geral";

}  // namespace

// Fills the slots but reads nothing; data access waits for GeraLancamentos. The order of
// registration has no effect on the order of execution, which follows the values of TEtapa.
TGeradorDeLancamentos::TGeradorDeLancamentos(TTipoEnvioContabil aTipoEnvioContabil)
    : FTipoEnvioContabil(aTipoEnvioContabil) {
  const auto registra = [this](TEtapa etapa, std::function<void()> gera) {
    RegistraEtapa(etapa, std::make_unique<TEtapaInterna>(std::move(gera)));
  };
  registra(etLAN, [this] { GeraLAN(); });
  registra(etTCF, [this] { GeraTCF(); });
  registra(etCPG, [this] { GeraCPG(); });
  // The four advance origins share one method and one reader. The two flags are customer and
  // return, and each origin has a list of its own, so one does not overwrite the provisions of
  // another.
  registra(etAFR, [this] { GeraAdiantDevol(false, false, FListaProvisoesAFR); });
  registra(etDAF, [this] { GeraAdiantDevol(false, true, FListaProvisoesDAF); });
  registra(etCRE, [this] { GeraCRE(); });
  registra(etACL, [this] { GeraAdiantDevol(true, false, FListaProvisoesACL); });
  registra(etDAC, [this] { GeraAdiantDevol(true, true, FListaProvisoesDAC); });
  registra(etBVP, [this] { GeraBVP(); });
  RegistraEtapa(etBVD, std::make_unique<TEtapaSubGerador<TGeradorBVD>>(
                           [](TGeradorBVD& g) -> TFiltroProvisoes& { return g.Filtro(); }));
  RegistraEtapa(etBVH, std::make_unique<TEtapaSubGerador<TGeradorBVH>>(
                           [](TGeradorBVH& g) -> TFiltroProvisoes& { return g.Filtro(); }));
  RegistraEtapa(etBVC, std::make_unique<TEtapaSubGerador<TGeradorBVC>>(
                           [](TGeradorBVC& g) -> TFiltroProvisoes& { return g.Filtro(); }));
  RegistraEtapa(etECH, std::make_unique<TEtapaSubGerador<TGeradorECH>>(
                           [](TGeradorECH& g) -> TFiltroProvisoes& { return g.ConsultaDados().FiltroECH(); }));
  RegistraEtapa(etSITDIC, std::make_unique<TEtapaSubGerador<TGeradorSITDIC>>(
                              [](TGeradorSITDIC& g) -> TFiltroProvisoes& { return g.ConsultaDados().FiltroSITDIC(); }));
}

TGeradorDeLancamentos::~TGeradorDeLancamentos() = default;

// Takes ownership of the step. A step already in the slot is destroyed and replaced, and a null
// one leaves the slot empty, which GeraLancamentos skips.
void TGeradorDeLancamentos::RegistraEtapa(TEtapa Origem, std::unique_ptr<TEtapaOrigem> Etapa) {
  FEtapas[static_cast<std::size_t>(Origem)] = std::move(Etapa);
}

// Runs the flagged steps and appends to FLancamentos, which is not emptied here. When it ends with
// EExpected for collected messages, the postings built so far are still in the list, so the caller
// must not take a filled list as a sign of success.
void TGeradorDeLancamentos::GeraLancamentos() {
  // The selects of one record kind come again for each record (kept by the connection past this
  // generation), the look-ups for each allocation (kept while it runs).
  const TEscopoConsultas consultas;
  const TEscopoBuscas buscas;
  // Messages left from an earlier run would otherwise make this one fail at the end.
  ErrosIntegracaoXW().Limpar();
  FLancamentosAGerar.TipoEnvioContabil = FTipoEnvioContabil;
  // Goes by slot number, so postings of different origins land in the list in the order of TEtapa.
  for (int i = 0; i < kEtapas; ++i) {
    const auto etapa = static_cast<TEtapa>(i);
    if (FEtapas[static_cast<std::size_t>(i)] && Marcada(etapa, FLancamentosAGerar))
      FEtapas[static_cast<std::size_t>(i)]->Gera(FFiltro, FLancamentos);
  }
  // Comes before the error check so that it also happens when the collected messages are thrown;
  // an exception out of a step skips it. The origins have to be flagged again for the next run.
  FLancamentosAGerar.Limpar();
  const String erros = ErrosIntegracaoXW().GetErros();
  // Thrown only after all the steps have run, so the user gets the problems of every flagged
  // origin in one message instead of one at a time.
  if (!IsBlank(erros)) throw EExpected(erros);
}

// ---- receivable

void TGeradorDeLancamentos::GeraCRE() {
  // The reader selects by its own filter, so the copy must precede the read. The other origins
  // built in this unit follow the same pattern: filter, read, one posting per provision.
  CopiaFiltro(FFiltro, FConsultaDadosCRE.FiltroCRE());
  FConsultaDadosCRE.PopulaListaProvisoesCRE(FListaProvisoesCRE);
  for (int i = 0; i < FListaProvisoesCRE.Count(); ++i) LancamentoCRE(*FListaProvisoesCRE.Items(i));
}

// One receivable becomes one posting: a debit of the net value, credits for the revenue, and
// debits for withheld taxes and discounts that make up the difference to the gross value. IPI and
// ICMS Substituição go into postings of their own.
void TGeradorDeLancamentos::LancamentoCRE(TProvisaoCRE& p) {
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, p);
  lan.ValorTotMovimentado = p.ValorLancamento;
  lan.Origem = tolCRE;
  THistoricoProvisao historico;
  historico.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPPROVISAOCRE");
  historico.Cliente = p.CLI_Nome;
  historico.Observacao = p.OBS;
  historico.Documento = p.Documento;
  // CopiaHistorico takes the text from the provision, so p.Historico must be prepared first. The
  // other origins depend on the same order.
  historico.PreparaHistorico(p.Historico);
  CopiaHistorico(lan, p);

  TListaCompLan& partidas = lan.ListaCompLan;
  const String& est = p.EST_Contabil;
  const String conta = p.GetContaContabilDebito();
  const String crs = p.GetCRS_Contabil();
  AdicionaPartida(partidas, u"D", conta, est, crs, p.HIS_Codigo, u"", 1, p.GetValorLiquido());
  // Chooses where the credit accounts come from: with the setting on, the account of each service,
  // split by that service's allocations; otherwise the class account of each allocation of the
  // receivable.
  if (ConfiguracaoEmpresaLigada(u"CONTACONTABILSER")) {
    for (int s = 0; s < p.ListaServicos.Count(); ++s) {
      const TServicoCRE& servico = *p.ListaServicos.Items(s);
      // The side depends on the service's total, not on the single allocation: a service of -50
      // has all its allocations debited, and so has one of exactly 0. The allocation's value is
      // passed on with its own sign.
      const String movimento = servico.Valor <= 0 ? u"D" : u"C";
      for (int r = 0; r < servico.ListaRateios.Count(); ++r) {
        const TRateioCRE& rateio = *servico.ListaRateios.Items(r);
        AdicionaPartida(partidas, movimento, servico.ContaContabil, rateio.EST_Contabil, rateio.CRS_Contabil,
                        rateio.HIS_Codigo, u"", 1, rateio.Valor);
      }
    }
  } else {
    for (int r = 0; r < p.ListaRateios.Count(); ++r) {
      const TRateioCRE& rateio = *p.ListaRateios.Items(r);
      AdicionaPartida(partidas, u"C", rateio.CRD_ContaContabil, rateio.EST_Contabil, rateio.CRS_Contabil,
                      rateio.HIS_Codigo, u"", 1, rateio.ValorLancamento);
    }
  }

  const bool compensaPisCofinsCsl = ConfiguracaoEmpresaLigada(u"EXPPISCOFINSCSLLCOMP");
  // Number of the first tax leg; it advances only when a leg is added, so absent taxes leave no
  // gap. With the setting off, PIS and ISS alone get 2 and 3; with it on, PIS, COFINS and CSL are
  // left out and IRRF and ISS get 0 and 1.
  int sequencia = compensaPisCofinsCsl ? 0 : 2;
  const auto imposto = [&](StringView nome, StringView configuracao, double valor) {
    const String conta = ConfiguracaoEmpresaTexto(configuracao);
    // A missing account does not stop the work: the message is noted and the leg is still added
    // with a blank account, so the remaining taxes are checked too. GeraLancamentos then throws at
    // the end.
    if (IsBlank(conta))
      ErrosIntegracaoXW().Add(u"É necessário configurar a conta do " + String(nome) + String(kConfigurarConta));
    AdicionaPartida(partidas, u"D", conta, est, crs, u"", String(nome), sequencia++, valor);
  };
  if (!compensaPisCofinsCsl) {
    if (p.ValorPIS != 0) imposto(u"PIS", u"PISEXPORTACONT", p.ValorPIS);
    if (p.ValorCOFINS != 0) imposto(u"COFINS", u"COFINSEXPORTACONT", p.ValorCOFINS);
    if (p.ValorCSL != 0) imposto(u"CSL", u"CSLEXPORTACONT", p.ValorCSL);
  }
  // IRRF has a switch of its own, separate from the one for PIS, COFINS and CSL. ISS and INSS
  // below depend on no setting, only on a value other than zero.
  if (!ConfiguracaoEmpresaLigada(u"EXPIMPCAIXACOMP") && p.ValorIRRF != 0) imposto(u"IRRF", u"IRRFEXPORTACONT", p.ValorIRRF);
  if (p.ValorISS != 0) imposto(u"ISS", u"ISSEXPORTACONT", p.ValorISS);
  if (p.ValorINSS != 0) imposto(u"INSS", u"INSSEXPORTACONT", p.ValorINSS);
  // Needs both a positive discount and the setting, while the unconditional discount below needs
  // only a positive value. Both use the fixed number 2 and do not advance sequencia, so leg
  // numbers are not unique within a posting.
  if (p.CRE_Desconto > 0 && ConfiguracaoEmpresaLigada(u"ENVIADESCPREVISTO"))
    AdicionaPartida(partidas, u"D", p.CRD_ContaContabilDesconto, est, crs, u"", u"Desconto Previsto", 2,
                    p.CRE_Desconto);
  if (p.DescontoIncondicional > 0)
    AdicionaPartida(partidas, u"D", p.CRD_ContaContabilDescontoIncondicional, est, crs, u"",
                    u"Desconto Incondicional", 2, p.DescontoIncondicional);

  // The names passed here are also the selector inside GeraLancamentoImpostoCRE, which compares
  // them literally; changing the text in one place only makes it throw.
  if (p.ValorIPI > 0) GeraLancamentoImpostoCRE(p, u"IPI", est, crs);
  if (p.ValorICMSSubst > 0) GeraLancamentoImpostoCRE(p, u"ICMS Substituição", est, crs);
}

// Adds a separate balanced posting for one tax on the sale: IPI of 100 gives a debit of 100 to the
// IPI account and a credit of 100 to its "a Recolher" account, under the establishment and result
// centre of the receivable.
void TGeradorDeLancamentos::GeraLancamentoImpostoCRE(const TProvisaoCRE& aProvisao, const String& TipoImposto,
                                                     const String& Est, const String& CRS) {
  const bool ipi = TipoImposto == u"IPI";
  // Checked before the posting is created, so a wrong type leaves nothing in FLancamentos.
  if (!ipi && TipoImposto != u"ICMS Substituição")
    throw EExpected(
        u"Tipo de imposto inválido. Só é permitido utilizar tipos de imposto \"IPI\" ou \"ICMS Substituição\".");
  const double valor = ipi ? aProvisao.ValorIPI : aProvisao.ValorICMSSubst;
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, aProvisao);
  lan.Origem = tolCRE;
  lan.SeqLanData = u"1";
  lan.CompHist = TipoImposto + u" (Venda)";
  lan.ValorTotMovimentado = valor;
  AdicionaPartida(lan.ListaCompLan, u"D", ipi ? aProvisao.ContaContabilIPI : aProvisao.ContaContabilICMSSubst, Est,
                  CRS, u"", TipoImposto, 1, valor);
  AdicionaPartida(lan.ListaCompLan, u"C",
                  ipi ? aProvisao.ContaContabilIPIRecolher : aProvisao.ContaContabilICMSSubstRecolher, Est, CRS, u"",
                  TipoImposto + u" a Recolher", 1, valor);
}

// ---- payable

void TGeradorDeLancamentos::GeraCPG() {
  CopiaFiltro(FFiltro, FConsultaDadosCPG.FiltroCPG());
  FConsultaDadosCPG.PopulaListaProvisoesCPG(FListaProvisoesCPG);
  for (int i = 0; i < FListaProvisoesCPG.Count(); ++i) LancamentoCPG(*FListaProvisoesCPG.Items(i));
}

// One payable becomes one posting: the supplier and the tax allocations are credited, the expense
// allocations debited. It also writes to the provision, replacing a zero value and numbering the
// allocations.
void TGeradorDeLancamentos::LancamentoCPG(TProvisaoCPG& p) {
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, p);
  lan.Origem = tolCPG;
  lan.ValorTotMovimentado = p.GetValorLancamento();
  const bool composicao = p.EhComposicaoDeImpostoLancamentoAlancamento();
  // For a tax composition this text replaces the template: supplier "Fornecedor A" and document
  // "123" give "Fornecedor A; 123", used in the header and in the supplier and expense legs.
  // Otherwise it is empty and those legs carry no text of their own.
  const String texto = composicao ? p.FRN_Nome + u"; " + p.Documento : String();
  if (composicao) {
    lan.CompHist = texto;
  } else {
    THistoricoProvisao historico;
    historico.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPPROVISAOCPG");
    historico.Fornecedor = p.FRN_Nome;
    historico.Observacao = p.OBS;
    historico.Documento = p.Documento;
    historico.TipoDocumento = p.TDC_Nome;
    historico.PreparaHistorico(p.Historico);
    CopiaHistorico(lan, p);
  }

  TListaCompLan& partidas = lan.ListaCompLan;
  // A payable whose value rounds to zero at two decimals is credited with its total tax instead.
  // The posting's ValorTotMovimentado was read before this replacement.
  if (CompareRounded(2, p.Valor_CPG, 0) == 0) p.Valor_CPG = p.ValorTotalImposto;
  AdicionaPartida(partidas, u"C", p.FRN_ContaContabil, p.EST_Contabil, p.GetCRS_Contabil(), p.HIS_Codigo, texto, 1,
                  p.Valor_CPG);
  for (int i = 0; i < p.ListaRateiosImpostos.Count(); ++i) {
    const TRateioCPG& rateio = *p.ListaRateiosImpostos.Items(i);
    AdicionaPartida(partidas, u"C", rateio.CRD_ContaContabil, rateio.EST_Contabil, rateio.CRS_Contabil,
                    rateio.HIS_Codigo, u"", rateio.Sequencial, rateio.Valor);
  }
  for (int i = 0; i < p.ListaRateios.Count(); ++i) {
    TRateioCPG& rateio = *p.ListaRateios.Items(i);
    // Numbers the debits 1, 2, 3 in list order and stores the number in the allocation; the tax
    // credits above keep the number they were read with.
    rateio.Sequencial = i + 1;
    AdicionaPartida(partidas, u"D", rateio.CRD_ContaContabil, rateio.EST_Contabil, rateio.CRS_Contabil,
                    rateio.HIS_Codigo, texto, rateio.Sequencial, rateio.ValorLancamento);
  }
}

// ---- financial posting

void TGeradorDeLancamentos::GeraLAN() {
  CopiaFiltro(FFiltro, FConsultaDadosLAN.FiltroLAN());
  FConsultaDadosLAN.PopulaListaProvisoesLAN(FListaProvisoesLAN);
  for (int i = 0; i < FListaProvisoesLAN.Count(); ++i) LancamentoLAN(*FListaProvisoesLAN.Items(i));
}

// One financial posting with a leg for the account and one for each allocation. No side is fixed
// here: the provision and each allocation state their own through GetTipoMovimento, so the same
// code serves income and expense.
void TGeradorDeLancamentos::LancamentoLAN(TProvisaoLAN& p) {
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, p);
  lan.Origem = tolLAN;
  lan.ValorTotMovimentado = p.ValorLancamento;
  THistoricoProvisao historico;
  historico.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPLAN");
  historico.Estabelecimento = p.EST_Nome;
  historico.ContaFinanceira = p.CON_Nome;
  historico.CentroResultado = p.CRS_Nome;
  historico.Observacao = p.OBS;
  historico.NomeRecDespLAN = p.CRD_Nome;
  historico.PreparaHistorico(p.Historico);
  CopiaHistorico(lan, p);

  AdicionaPartida(lan.ListaCompLan, p.GetTipoMovimento(), p.ContaContabil, p.EST_Contabil, p.GetCRS_Contabil(),
                  p.HIS_Codigo, u"", 1, p.Valor);
  for (int i = 0; i < p.ListaRateios.Count(); ++i) {
    TRateioLAN& rateio = *p.ListaRateios.Items(i);
    rateio.Sequencial = i + 1;
    AdicionaPartida(lan.ListaCompLan, rateio.GetTipoMovimento(), rateio.CRD_ContaContabil, rateio.EST_Contabil,
                    rateio.CRS_Contabil, rateio.HIS_Codigo, u"", rateio.Sequencial, rateio.ValorLancamento);
  }
}

// ---- transfer

void TGeradorDeLancamentos::GeraTCF() {
  CopiaFiltro(FFiltro, FConsultaDadosTCF.FiltroTCF());
  FConsultaDadosTCF.PopulaListaProvisoesTCF(FListaProvisoesTCF);
  for (int i = 0; i < FListaProvisoesTCF.Count(); ++i) LancamentoTCF(*FListaProvisoesTCF.Items(i));
}

// One transfer: a transfer of 500 credits 500 to the origin account and debits 500 to the
// destination, each under its own establishment but with the same result centre and sequence
// number.
void TGeradorDeLancamentos::LancamentoTCF(TProvisaoTCF& p) {
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, p);
  lan.ValorTotMovimentado = p.Valor;
  lan.Origem = tolTCF;
  THistoricoProvisao historico;  // no template: the observation alone
  historico.Observacao = p.OBS;
  historico.PreparaHistorico(p.Historico);
  CopiaHistorico(lan, p);
  AdicionaPartida(lan.ListaCompLan, u"C", p.CON_Origem, p.EST_Origem, p.CRS, p.HIS_Codigo, u"", p.SeqLancamento,
                  p.Valor);
  AdicionaPartida(lan.ListaCompLan, u"D", p.CON_Destino, p.EST_Destino, p.CRS, p.HIS_Codigo, u"", p.SeqLancamento,
                  p.Valor);
}

// ---- advances

void TGeradorDeLancamentos::GeraAdiantDevol(bool Cliente, bool Devolucao, TListaProvisoesAdiantDevol& Lista) {
  TFiltroAdiantDevol& filtro = FConsultaDadosAdiantDevol.FiltroAdiantDevol();
  // The reader and its filter are shared by the four advance origins, so both flags must be set on
  // every call; otherwise the selection of the previous origin would remain.
  filtro.EhDevolucao = Devolucao;
  filtro.EhCliente = Cliente;
  CopiaFiltro(FFiltro, filtro);
  FConsultaDadosAdiantDevol.PopulaListaProvisoesAdiantDevol(Lista);
  for (int i = 0; i < Lista.Count(); ++i) LancamentoAdiantDevol(*Lista.Items(i), Cliente, Devolucao);
}

void TGeradorDeLancamentos::LancamentoAdiantDevol(TProvisaoAdiantDevol& p, bool Cliente, bool Devolucao) {
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, p);
  lan.ValorTotMovimentado = p.Valor;
  // Customer and return flags give the origin: neither is AFR, return alone DAF, customer alone
  // ACL, both DAC.
  lan.Origem = Cliente ? (Devolucao ? tolDAC : tolACL) : (Devolucao ? tolDAF : tolAFR);
  // A return is tied to the advance it gives back through the parent code; for an advance itself
  // the field is left alone.
  if (Devolucao) lan.DadosMapeamento.Codigo_Pai = Cliente ? p.ACL_Codigo : p.AFR_Codigo;
  THistoricoProvisao historico;
  // The template depends on the party only, so an advance and its return share one.
  historico.TipoHistorico = ConfiguracaoEmpresaTexto(Cliente ? u"HPACL" : u"HPAFR");
  historico.Observacao = p.OBS;
  historico.Estabelecimento = p.EST_Nome;
  historico.Fornecedor = p.FRN_Nome;
  historico.ContaFinanceira = p.CON_Nome;
  historico.CentroResultado = p.CRS_Nome;
  historico.Despesa = p.CRD_Nome;
  historico.Historico = p.HIS_Desc;
  historico.PreparaHistorico(p.Historico);
  CopiaHistorico(lan, p);

  // The party's side: debit for an advance paid or a customer's advance returned, credit
  // otherwise; the financial account takes the other side.
  const bool partidaDebito = Cliente == Devolucao;
  // An advance of 300 to a supplier debits FRN_ContaContabil and credits CON_ContaContabil; its
  // return swaps the two sides. For a customer the sides are the reverse.
  const String& contaParte = Cliente ? p.CLI_ContaContabil : p.FRN_ContaContabil;
  AdicionaPartida(lan.ListaCompLan, partidaDebito ? u"D" : u"C", contaParte, p.EST_Contabil, p.CRS_Contabil, u"", u"",
                  1, p.Valor);
  AdicionaPartida(lan.ListaCompLan, partidaDebito ? u"C" : u"D", p.CON_ContaContabil, p.EST_Contabil, p.CRS_Contabil,
                  u"", u"", 1, p.Valor);
}

// ---- payable settlement

void TGeradorDeLancamentos::GeraBVP() {
  CopiaFiltro(FFiltro, FConsultaDadosBVP.FiltroBVP());
  FConsultaDadosBVP.PopulaListaProvisoesBVP(FListaProvisoesBVP);
  for (int i = 0; i < FListaProvisoesBVP.Count(); ++i) LancamentoBVP(*FListaProvisoesBVP.Items(i));
}

// One settlement record becomes one posting. Origem decides the text and the first leg: "P" is the
// payment itself, "O" interest, "G" discount and "B" a fine; another value gets neither. A
// financial or advance counterpart and the record's own charges follow.
void TGeradorDeLancamentos::LancamentoBVP(TProvisaoBVP& p) {
  TLancamento& lan = *FLancamentos.Add(new TLancamento);
  PreparaCabecalho(lan, p);
  lan.Origem = tolBVP;
  lan.ValorTotMovimentado = p.ValorLancamento;
  if (p.Origem == u"P") {
    THistoricoProvisao historico;
    historico.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPBVP");
    historico.Fornecedor = p.FRN_Nome;
    historico.Documento = p.Documento;
    historico.Titulo = p.Titulo;
    historico.TipoDocumento = p.TDC_Nome;
    historico.Observacao = p.OBS;
    historico.PreparaHistorico(p.Historico);
    CopiaHistorico(lan, p);
  } else if (p.Origem == u"O") {
    lan.CompHist = u"Juros de contas a pagar";
  } else if (p.Origem == u"G") {
    lan.CompHist = u"Desconto de contas a pagar";
  } else if (p.Origem == u"B") {
    lan.CompHist = u"Multa de contas a pagar";
  }
  TDadosMapeamentoWeb& m = lan.DadosMapeamento;
  // Identifies the settlement and the due instalment it pays: payable code, instalment number and
  // due date.
  m.Codigo = p.Codigo;
  m.Codigo_Pai = p.VCP_CPG_Codigo;
  m.Sequencial_QP = p.Sequencial;
  m.Sequencial_Venc = p.VCP_Sequencial;
  m.Data_Venc = p.VCP_Data;

  TListaCompLan& partidas = lan.ListaCompLan;
  const String crs = p.GetCRS_Contabil();
  // A charge leg: its class's account under the posting's establishment, its template's text.
  const auto encargo = [&](StringView movimento, StringView classe, StringView modelo, double valor) {
    THistoricoPadrao historico;
    historico.TipoHistorico = ConfiguracaoEmpresaTexto(modelo);
    historico.Fornecedor = p.FRN_Nome;
    historico.Documento = p.Documento;
    historico.Titulo = p.Titulo;
    historico.TipoDocumento = p.TDC_Nome;
    historico.Observacao = p.OBS;
    // The setting holds a class, not an account; the account is looked up for that class under the
    // establishment of the financial posting, which is also the one the leg is booked to.
    const String conta = TMapeamentoContabil::GetMapeamentoContabil(ConfiguracaoEmpresaTexto(classe),
                                                                    p.LANHist.EST_Codigo, tccCRD);
    AdicionaPartida(partidas, String(movimento), conta, p.LANHist.EST_Contabil, crs, u"", historico.GetHistorico(), 2,
                    valor);
  };
  const auto juros = [&](double valor) { encargo(u"D", u"JUROSPAGOS", u"HPJUROSPAGOS", valor); };
  const auto desconto = [&](double valor) { encargo(u"C", u"DESCRECEBIDO", u"HPDESCRECEBIDOS", valor); };
  const auto multa = [&](double valor) { encargo(u"D", u"MULTASPAGOS", u"HPMULTASPAGAS", valor); };

  if (p.Origem == u"P") {
    // When ExisteVBA is set, the value is credited to the supplier's advance account here and
    // debited to the supplier's own account further down, so no financial account is touched.
    // Otherwise the supplier is debited and the financial account is the counterpart.
    if (p.ExisteVBA)
      AdicionaPartida(partidas, u"C", p.FRN_ContaContabilAFR, p.EST_Contabil, crs, p.HIS_Codigo, u"", 1, p.Valor);
    else
      AdicionaPartida(partidas, u"D", p.FRN_ContaContabil, p.EST_Contabil, crs, p.HIS_Codigo, u"", 1, p.Valor);
  } else if (p.Origem == u"O") {
    juros(p.Valor);
  } else if (p.Origem == u"G") {
    desconto(p.Valor);
  } else if (p.Origem == u"B") {
    multa(p.Valor);
  }
  // Nothing left to pay means no counterpart: a value of 100 with a discount of 100 gives 0, and
  // the supplier's debit is then balanced by the discount's credit alone.
  if (p.Valor + p.Juros + p.Multa - p.Desconto > 0) {
    if (p.ExisteVBA) {
      AdicionaPartida(partidas, u"D", p.FRN_ContaContabil, p.EST_Contabil, crs, p.HIS_Codigo, u"", 1, p.Valor);
    } else {
      // The financial account is debited only for a discount record with the setting on; in the
      // other cases it is credited.
      const bool debito = p.Origem == u"G" && ConfiguracaoEmpresaLigada(u"UTILIZARCENTROBAIXA");
      AdicionaPartida(partidas, debito ? u"D" : u"C", p.LANHist.ContaContabil, p.LANHist.EST_Contabil, crs,
                      p.HIS_Codigo, u"", 1, p.ValorLancamento - p.Desconto);
    }
  }
  // For a payment with Valor 1000, Juros 20, Multa 10, Desconto 30 and ValorLancamento 1030,
  // debits are 1000 + 20 + 10 = 1030 and credits 1000 (financial account, 1030 - 30) + 30 = 1030.
  // The legs depend on the amounts alone, whatever Origem is.
  if (p.Juros > 0) juros(p.Juros);
  if (p.Desconto > 0) desconto(p.Desconto);
  if (p.Multa > 0) multa(p.Multa);
}
