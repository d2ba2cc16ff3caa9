#pragma once
// The DANFS printout form: one NFS-e laid out as the report rpDANFS, created for one printout
// and never shown. The form builds in code the report, its bands, its framed panels and every
// control (names as the printout's layout gives them; Arial, character heights in pixels) on an
// A4 portrait page with 10 mm margins, and binds the handlers that fill the controls from the
// invoice each time their part prints: the page header with its title block, provider and
// customer blocks; one detail record per line of the service description; the values panel;
// the continuation note at the foot of every page the description continues beyond; the page
// number in the page footer.
//
// The form belongs to the thread that made it.
#include <memory>
#include <vector>

#include "documents/invoices/NotaDeServico.h"
#include "platform/ui/Forms.h"

class TRpBand;
class TRpImage;
class TRpLabel;
class TRpMemo;
class TRpPanel;
class TRpReport;
class TRpSystemInfo;
class TRpTextFitter;
enum class TRpFitKind;

class TFormDANFS : public TForm {
 public:
  DARUZ_CLASS_NAME(TFormDANFS)
  explicit TFormDANFS(TComponent* AOwner);
  ~TFormDANFS() override;

  // Hands the invoice to the form (not owned; it must outlive the printout) and splits its
  // service description into lines (QuebraDiscriminacao). An empty description gives one empty
  // line, so the header and the values still print once. The address memos and the service
  // code/activity line take the height of their texts, a number or an identifier that even 5
  // points do not hold on its line breaks in lines inside its box or row, which grows with them;
  // what lies below them in the header moves down by their growth.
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

  // ---- the report, its bands and panels, and the controls, all owned by the form
  TRpReport* rpDANFS;
  TRpBand* BandCab;   // page header, 369 px
  TRpBand* RpBand1;   // detail, 14 px, grows with its memo
  TRpBand* RpBand4;   // column footer, 10 px: the continuation note
  TRpBand* RpBand2;   // column footer, 298 px: the values panel
  TRpBand* RpBand3;   // page footer, 17 px: the page number
  TRpPanel* RpPanel10;  // title block
  TRpPanel* RpPanel9;   // provider block
  TRpPanel* RpPanel14;  // customer block
  TRpPanel* pnServicos;
  TRpPanel* RpPanel41;  // civil construction
  TRpPanel* RpPanel30;  // values
  TRpSystemInfo* RpSystemInfo2;
  // Title block.
  TRpLabel* lbDadosDaPrefeitura;
  TRpLabel* lbNumeroNota;
  TRpLabel* lbDataHoraEmissao;
  TRpLabel* lbNumeroRSP;
  TRpLabel* lbCodigoVerificacao;
  // The identifiers read from the XML broken in lines over their labels (InvoiceCells).
  TRpMemo* meNumeroNota;
  TRpMemo* meNumeroRSP;
  TRpMemo* meCodigoVerificacao;
  TRpMemo* meCNPJCPFPestador;
  TRpMemo* meInscMunPrestador;
  TRpMemo* meTelefonePrestador;
  TRpMemo* meCNPJCPFTomador;
  TRpMemo* meInscMunTomador;
  TRpMemo* meTelefoneTomador;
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
  // The header's identifiers filled, the address memos and the service line as high as their
  // texts; the title block's boxes as high as their values' lines, the blocks' rows as high as
  // theirs; the rows, blocks and titles below them lower, the header higher.
  void DispoeCabecalho();

  // A control of the header and its top as designed.
  struct TPosicao {
    TControl* Controle;
    int Topo;
  };
  // The controls of the provider's block, of the customer's and of the header's band.
  std::vector<TPosicao> prestador_, tomador_, cabecalho_;
  TRpPanel* caixasTitulo_[4] = {};  // the title block's boxes, top to bottom
  // Pixels the title block's boxes, and the CNPJ/CPF, municipal registration and phone rows of
  // the provider's and the customer's blocks, grow by for their values' lines.
  int crescimentoTitulo_[4] = {}, crescimentoPrestador_[3] = {}, crescimentoTomador_[3] = {};
  std::unique_ptr<TRpTextFitter> encaixe_;
  TNotaDeServico* FNotaDeServico = nullptr;
  std::vector<String> FDiscriminacaoAux;
  int FIndice = 0;
};
