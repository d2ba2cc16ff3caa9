/*
 * Supplies the static steps from which the generators assemble a posting. A header is prepared
 * first, the history is copied into it, and legs are then appended to its list in the order of the
 * calls. The settlement helpers build on the general ones: PreparaLancamentoBaixa extends
 * PreparaCabecalho, and the charge and tax helpers end in AdicionaPartida. Nothing is kept between
 * calls; all state lives in the provision, the posting and the filters passed in.
 */
#include "accounting_export/VtGeradorPadrao.h"

#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtHistoricoPadrao.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtModulos.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

// Pads with spaces on the left: 7 becomes nine spaces and "7". The largest int has ten digits, so
// positive numbers fit the width.
String Alinhado10(int numero) { return PadLeft(IntToStr(numero), 10, u' '); }

}  // namespace

// Sets general defaults, so it has to run before a caller assigns its own total or link keys;
// calling it later would overwrite them.
void TGeradorPadrao::PreparaCabecalho(TLancamento& aLancamento, const TProvisao& aProvisao) {
  aLancamento.RegistroDados = u"1";
  aLancamento.IdentificadorRegistro = u"0040";
  aLancamento.DtFatoContabil = aProvisao.GetDataFormatada();
  aLancamento.SeqLanData = aProvisao.SeqLancamento > 0 ? Alinhado10(aProvisao.SeqLancamento) : String();
  aLancamento.NumeroArquivo.clear();
  aLancamento.NumeroLote.clear();
  aLancamento.ValorTotMovimentado = aProvisao.Valor;
  aLancamento.CodHist = aProvisao.HIS_Codigo;
  aLancamento.DadosMapeamento.Codigo = aProvisao.Codigo;
  aLancamento.DadosMapeamento.Sequencial_QP = aProvisao.SeqLancamento;
}

void TGeradorPadrao::AdicionaPartida(TListaCompLan& Lista, const String& Movimento, const String& Conta,
                                     const String& Estabelecimento, const String& CentroResultado,
                                     const String& CodHistorico, const String& Historico, int Sequencia,
                                     double Valor) {
  TCompLAN* partida = Lista.Add(new TCompLAN);
  partida->CredDeb = Movimento;
  partida->SeqLanData = Alinhado10(Sequencia);
  partida->NumeroConta = Conta;
  partida->Est = Estabelecimento;
  partida->CRS = CentroResultado;
  partida->ValorAbsMovConta = TConversorDeDados::FormataFloat(Valor);
  partida->CodHist = CodHistorico;
  partida->CompHist = Historico;
  // A text of 95 characters stays whole in CompHist and adds complements for characters 41 to 80
  // and 81 to 95. Exactly 40 characters add none.
  if (Historico.size() > 40) THistoricoProvisao::PreparaHistoricoString(Historico.substr(40), partida->ListaCompHistLan);
}

void TGeradorPadrao::CopiaHistorico(TLancamento& aLancamento, const TProvisao& aProvisao) {
  // Without a prepared history the posting's CompHist and complements stay untouched.
  if (aProvisao.Historico.Count() == 0) return;
  aLancamento.CompHist = aProvisao.Historico.Items(0)->CompHist;
  // Starts at 1 because the first piece already went into CompHist. Cloning into new objects
  // leaves the provision's list with its own pieces.
  for (int i = 1; i < aProvisao.Historico.Count(); ++i)
    TClonaObjetos::ClonaComplemento(*aProvisao.Historico.Items(i), *aLancamento.ListaCompHistLan.Add(new TCompHist));
}

String TGeradorPadrao::MontaHistoricoBaixa(const TProvisaoBaixasCRE& aProvisao, const String& Modelo) {
  // Returning early matters: with an empty template GetHistorico would fall back to the
  // observation instead of giving an empty text.
  if (Modelo.empty()) return {};
  THistoricoProvisao historico;
  historico.TipoHistorico = Modelo;
  historico.Cliente = aProvisao.CLI_Nome;
  historico.Documento = aProvisao.Documento;
  historico.Titulo = aProvisao.Titulo;
  historico.TipoDocumento = aProvisao.TDC_Nome;
  historico.Observacao = aProvisao.OBS;
  return historico.GetHistorico();
}

void TGeradorPadrao::AdicionaImpostosBaixa(TLancamento& aLancamento, const TProvisaoBaixasCRE& aProvisao) {
  // Numbers 1 and 2 belong to the principal and charge legs. The counter moves on just when a leg
  // is added: PIS 6.50, COFINS 0 and CSL 10.00 give PIS number 3 and CSL number 4.
  int sequencia = 3;
  const auto imposto = [&](StringView nome, StringView configuracao, double valor) {
    if (valor == 0) return;
    AdicionaPartida(aLancamento.ListaCompLan, u"D", ConfiguracaoEmpresaTexto(configuracao),
                    aProvisao.LANHist.EST_Contabil, aProvisao.CRS_Contabil, u"", String(nome), sequencia++, valor);
  };
  // Provision mode opens both groups whatever the settings say; otherwise each group depends on
  // its own setting.
  const bool provisao = aProvisao.ModoProvisao();
  if (ConfiguracaoEmpresaLigada(u"EXPPISCOFINSCSLLCOMP") || provisao) {
    imposto(u"PIS", u"PISEXPORTACONT", aProvisao.ValorPIS);
    imposto(u"COFINS", u"COFINSEXPORTACONT", aProvisao.ValorCOFINS);
    imposto(u"CSL", u"CSLEXPORTACONT", aProvisao.ValorCSLL);
  }
  if (ConfiguracaoEmpresaLigada(u"EXPIMPCAIXACOMP") || provisao)
    imposto(u"IRRF", u"IRRFEXPORTACONT", aProvisao.ValorIRRF);
}

void TGeradorPadrao::PreparaLancamentoBaixa(TLancamento& aLancamento, TProvisaoBaixasCRE& aProvisao,
                                            TOrigemLancamentoWeb Origem, StringView Modelo,
                                            const String& TipoDocumento) {
  PreparaCabecalho(aLancamento, aProvisao);
  aLancamento.Origem = Origem;
  // Overrides the total PreparaCabecalho took from Valor, so ValorLancamento must already be final
  // for the header when this method is called.
  aLancamento.ValorTotMovimentado = aProvisao.ValorLancamento;
  THistoricoProvisao historico;
  historico.TipoHistorico = ConfiguracaoEmpresaTexto(Modelo);
  historico.Cliente = aProvisao.CLI_Nome;
  historico.Documento = aProvisao.Documento;
  historico.Titulo = aProvisao.Titulo;
  historico.TipoDocumento = TipoDocumento;
  historico.Observacao = aProvisao.OBS;
  // Pieces are appended to the provision's Historico without clearing it, so preparing the same
  // provision twice would duplicate its history.
  historico.PreparaHistorico(aProvisao.Historico);
  CopiaHistorico(aLancamento, aProvisao);
  TDadosMapeamentoWeb& m = aLancamento.DadosMapeamento;
  m.Codigo = aProvisao.Codigo;
  m.Codigo_Pai = aProvisao.CRE_Codigo;
  // Replaces the SeqLancamento that PreparaCabecalho stored here with the settlement's own
  // sequence.
  m.Sequencial_QP = aProvisao.Sequencial;
  m.Sequencial_Venc = aProvisao.Venc_Sequencial;
}

void TGeradorPadrao::AdicionaEncargoBaixa(TLancamento& aLancamento, const TProvisaoBaixasCRE& aProvisao,
                                          const String& Movimento, StringView Classe, StringView Modelo,
                                          const String& EST_Codigo, const String& EST_Contabil, double Valor) {
  // Classe and Modelo are names of settings, not the class or template itself. EST_Codigo selects
  // the account mapping, while EST_Contabil is what the leg shows; the two may differ.
  const String conta =
      TMapeamentoContabil::GetMapeamentoContabil(ConfiguracaoEmpresaTexto(Classe), EST_Codigo, tccCRD);
  AdicionaPartida(aLancamento.ListaCompLan, Movimento, conta, EST_Contabil, aProvisao.CRS_Contabil, u"",
                  MontaHistoricoBaixa(aProvisao, ConfiguracaoEmpresaTexto(Modelo)), 2, Valor);
}

// Copies field by field, so a new selection field in TFiltroProvisoes needs a line here to reach
// the origin filters. Table and date column names are left out on purpose of the copy: an origin's
// constructor sets them and they must survive.
void TGeradorPadrao::CopiaFiltro(const TFiltroProvisoes& Origem, TFiltroProvisoes& Destino) {
  Destino.EMP_Codigo = Origem.EMP_Codigo;
  Destino.EST_Selector = Origem.EST_Selector;
  Destino.JaExportados = Origem.JaExportados;
  Destino.DataInicial = Origem.DataInicial;
  Destino.DataFinal = Origem.DataFinal;
  Destino.ConsiderarTodosLancamentos = Origem.ConsiderarTodosLancamentos;
  Destino.ConsiderarTodosVencCancelados = Origem.ConsiderarTodosVencCancelados;
  Destino.UtilizarContaContabilServicos = Origem.UtilizarContaContabilServicos;
  Destino.TDC_Selector = Origem.TDC_Selector;
  Destino.CON_Selector = Origem.CON_Selector;
  Destino.UtilizarQuartaFormula = Origem.UtilizarQuartaFormula;
  Destino.Codigo = Origem.Codigo;
  Destino.Codigo_Pai = Origem.Codigo_Pai;
  Destino.Data = Origem.Data;
  Destino.Sequencial = Origem.Sequencial;
  Destino.DataVencimento = Origem.DataVencimento;
  Destino.Sequencial_Vencimento = Origem.Sequencial_Vencimento;
}
