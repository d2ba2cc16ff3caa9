#pragma once
// The DANFS printout form: one NFS-e laid out for the report engine, created for one printout
// and never shown. The form builds in code every control that its handlers fill or show
// (names as the printout's layout gives them), with fonts (Arial, character heights in pixels)
// and alignments, and the handlers that fill them from the invoice each time their part prints:
// the header with its title block, provider and customer blocks, one detail record per line of
// the service description, the values panel, and the continuation note printed at the foot of
// every page the description continues beyond.
//
// The report that carries them (rpDANFS with its bands and framed panels) binds the handlers:
// rpDANFSNeedData to the report's OnNeedData, ImprimirDadosDaCabeca, ImprimirDadosDoPrestador,
// ImprimirDadosDoTomador and ImprimirDadosConstrucaoCivil to the BeforePrint of their panels,
// RpBand1BeforePrint to the detail band's, RpLabel47BeforePrint to RpLabel47's.
//
// The form belongs to the thread that made it.
#include <memory>
#include <vector>

#include "documents/invoices/NotaDeServico.h"
#include "platform/ui/Forms.h"

class TRpLabel;
class TRpMemo;
class TRpImage;

class TFormDANFS : public TForm {
 public:
  DARUZ_CLASS_NAME(TFormDANFS)
  explicit TFormDANFS(TComponent* AOwner);
  ~TFormDANFS() override;

  // Hands the invoice to the form (not owned; it must outlive the printout) and splits its
  // service description into lines (QuebraDiscriminacao). An empty description gives one empty
  // line, so the header and the values still print once.
  void Carrega(TNotaDeServico* ANotaDeServico);

  // ---- handlers
  // The next description line into DiscriminacaoSer; MoreData false after the last.
  void rpDANFSNeedData(TObject* Sender, bool& MoreData);
  // The title and the four boxes of the title block.
  void ImprimirDadosDaCabeca(TObject* Sender, bool& PrintIt);
  // Provider fields, competence and logo.
  void ImprimirDadosDoPrestador(TObject* Sender, bool& PrintIt);
  void ImprimirDadosDoTomador(TObject* Sender, bool& PrintIt);
  void ImprimirDadosConstrucaoCivil(TObject* Sender, bool& PrintIt);
  // Runs ImprimirDadosDoServico.
  void RpBand1BeforePrint(TObject* Sender, bool& PrintIt);
  // The service line and every value of the values panel.
  void ImprimirDadosDoServico();
  // The continuation note prints only while description lines remain.
  void RpLabel47BeforePrint(TObject* Sender, String& Text, bool& PrintIt);

  // The description lines and the 1-based number of the line fetched last (0 before the first).
  const std::vector<String>& DiscriminacaoAux() const { return FDiscriminacaoAux; }
  int Indice() const { return FIndice; }

  // ---- controls, owned by the form
  // Title block.
  TRpLabel* lbDadosDaPrefeitura;
  TRpLabel* lbNumeroNota;
  TRpLabel* lbDataHoraEmissao;
  TRpLabel* lbNumeroRSP;
  TRpLabel* lbCodigoVerificacao;
  // Provider block.
  TRpImage* imLogo;
  TRpLabel* lbCNPJCPFPestador;
  TRpLabel* lbInscMunPrestador;
  TRpLabel* lbRazaoSocialNomePrestador;
  TRpMemo* meEnderecoPrestador;
  TRpLabel* lbTelefonePrestador;
  TRpLabel* lbMunicipioPrestador;
  TRpLabel* lbUFPrestador;
  // Customer block.
  TRpLabel* lbCNPJCPFTomador;
  TRpLabel* lbInscMunTomador;
  TRpLabel* lbRazaoSocialNomeTomador;
  TRpMemo* meEnderecoTomador;
  TRpLabel* lbEmailTomador;
  TRpLabel* lbMunicipioTomador;
  TRpLabel* lbUFTomador;
  TRpLabel* lbTelefoneTomador;
  // Foot of the header, detail and continuation note.
  TRpMemo* meServicos;
  TRpLabel* lbCompetencia;
  TRpMemo* DiscriminacaoSer;
  TRpLabel* RpLabel47;
  // Values panel.
  TRpLabel* lbConstrucaoCivil;
  TRpLabel* lbPIS;
  TRpLabel* lbCOFINS;
  TRpLabel* lbIR;
  TRpLabel* lbINSS;
  TRpLabel* lbCSSLL;
  TRpLabel* lbValorDeducoes;
  TRpLabel* lbDescontosIncondicionados;
  TRpLabel* lbDescontosCondicionados;
  TRpLabel* lbOutrasRetencoes;
  TRpLabel* lbTotalServicos;
  TRpLabel* lbValorLiquidoNota;
  TRpLabel* lbBaseCalculo;
  TRpLabel* lbAliquota;
  TRpLabel* lbValorISS;
  TRpLabel* lbISSReter;
  TRpLabel* lbValorCreditoGerado;
  // The fixed captions of the form, in the order of the layout, top to bottom.
  std::vector<TRpLabel*> Titulos;

 private:
  TNotaDeServico* FNotaDeServico = nullptr;
  std::vector<String> FDiscriminacaoAux;
  int FIndice = 0;
};
