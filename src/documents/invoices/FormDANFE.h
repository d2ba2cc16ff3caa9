#pragma once
// The DANFE printout form: TDANFE records laid out as the report rpDANFE, created for one
// printout and never shown. The form builds in code the report (A4, 10 mm margins, a border
// around the printable area, Arial), its bands and framed cells, and binds the handlers that
// copy the record's texts into the controls when their part prints: the issuer header with
// the DANFE box, the key barcode and the receipt stub on every page; the recipient, tax,
// transport, duplicate and product blocks of each record; the ISSQN and additional data after
// the last record; the footer; the watermark of test and contingency printouts. The form
// computes only the page counter, the product column widths, the watermark and the rows' heights:
// a number or an identifier read from the XML that even 5 points do not hold on its cell's line
// breaks in lines inside the cell (InvoiceCells), and its row grows with them.
//
// Geometry is report pixels (96 per inch). The form belongs to the thread that made it.
#include <memory>
#include <vector>

#include "documents/invoices/DanfeDados.h"
#include "platform/ui/Forms.h"

class TRpAngleLabel;
class TRpBand;
class TRpBarcode;
class TRpDetailGrid;
class TRpImage;
class TRpLabel;
class TRpMemo;
class TRpPanel;
class TRpReport;
class TRpSubDetail;
class TRpTextFitter;
enum class TRpFitKind;

// A framed cell: its caption at the top left, its value below.
struct TCelulaDanfe {
  TRpPanel* Caixa = nullptr;
  TRpLabel* Legenda = nullptr;
  TRpLabel* Valor = nullptr;
  // A number or an identifier broken in lines over Valor when even 5 points do not hold it there;
  // none for a free text.
  TRpMemo* Quebra = nullptr;
  int Largura = 0;  // pixels; 0: the rest of the row; -1: an equal share of the row
  TRpFitKind Tipo{};  // what the value is: a free text is cut with "…", a number or identifier never
};

// One titled block of framed cells (recipient, tax, transport, ISSQN, additional data): a
// title line above it in portrait, two rotated texts in a 21-pixel column at its left in
// landscape, one line each or, split, up to three lines in all.
struct TBlocoDanfe {
  TRpBand* Banda = nullptr;
  TRpLabel* Titulo = nullptr;
  String TextosEsq[2];  // the two landscape texts
  TRpAngleLabel* TituloEsq[3] = {nullptr, nullptr, nullptr};  // the landscape lines, left to right
  int Topo = 0;  // the block's first row within its band
  std::vector<std::vector<TCelulaDanfe>> Linhas;
  std::vector<int> Alturas;  // of the rows, as designed
  std::vector<int> Crescimentos;  // pixels each row grows by for its values broken in lines
};

class TFormDANFE : public TForm {
 public:
  DARUZ_CLASS_NAME(TFormDANFE)
  // FormCreate: the controls in portrait, DANFEs empty, no current record, Folha 0.
  explicit TFormDANFE(TComponent* AOwner);
  // FormDestroy: the records go with DANFEs.
  ~TFormDANFE() override;

  // The records to print; the form owns them.
  TDANFEList DANFEs;
  int DANFEsImpressos = 0;
  int DuplicatasImpressas = 0;
  int ProdutosImpressas = 0;
  TDANFE* DANFE = nullptr;        // the record of the current data row
  TDANFE* UltimoDANFE = nullptr;  // the record whose pages are being printed
  int Folha = 0;

  // Page orientation, receipt stub or strip, block titles; the controls realigned.
  void ModoPaisagem();
  void ModoRetrato();
  bool Paisagem() const { return paisagem_; }

  // ---- handlers
  void rpDANFEBeforePrint(TObject* Sender, bool& PrintIt);
  void rpDANFEDataCount(TObject* Sender, int& DataCount);
  void rpDANFENeedData(TObject* Sender, bool& MoreData);
  void bdEmitBeforePrint(TObject* Sender, bool& PrintIt);
  void bdDestBeforePrint(TObject* Sender, bool& PrintIt);
  void bdImpostoBeforePrint(TObject* Sender, bool& PrintIt);
  void bdTranspBeforePrint(TObject* Sender, bool& PrintIt);
  void bdProdutosBeforePrint(TObject* Sender, bool& PrintIt);
  void bdDetalhesBeforePrint(TObject* Sender, bool& PrintIt);
  void bdISS1BeforePrint(TObject* Sender, bool& PrintIt);
  void bdISS1AfterPrint(TObject* Sender);
  void sdFaturasBeforePrint(TObject* Sender, bool& PrintIt);
  void sdFaturasNeedData(TObject* Sender, bool& MoreData);
  void sdProdutosBeforePrint(TObject* Sender, bool& PrintIt);
  void sdProdutosNeedData(TObject* Sender, bool& MoreData);
  void dgFaturasBeforePrint(TObject* Sender, bool& PrintIt);
  void pnDocEsqBeforePrint(TObject* Sender, bool& PrintIt);
  // An empty tax or discount value of a real product row shows "0,00"; filler rows stay empty.
  void TratarValoresImpostosVazios(TObject* Sender, String& Text, bool& PrintIt);

  // The watermark from the record (nullptr: as for ctNormal with abHomologacao).
  void AjustaMarcaDagua(const TDANFE* Registro);

  // ---- the report and its parts, owned by the form
  TRpReport* rpDANFE;
  TRpBand* bdEmit;
  TRpBand* bdDest;
  TRpBand* bdImposto;
  TRpBand* bdTransp;
  TRpSubDetail* sdFaturas;
  TRpBand* bdFaturasTitulo;
  TRpDetailGrid* dgFaturas;
  TRpSubDetail* sdProdutos;
  TRpBand* bdProdutosTitulo;
  TRpBand* bdProdutosCab;
  TRpBand* bdProdutos;
  TRpBand* bdDetalhes;
  TRpBand* bdProdutosFim;
  TRpBand* bdISS1;
  TRpBand* bdRodape;
  TRpPanel* pnDocEsq;

  // Issuer header.
  TRpPanel* pnCanhoto;
  TRpMemo* meRecebemos;
  TRpLabel* lbNrDocCanhoto;
  TRpLabel* lbNrSerieCanhoto;
  TRpMemo* meNrDocCanhoto;
  TRpMemo* meNrSerieCanhoto;
  TRpImage* imLogo;
  TRpMemo* meEmitente;
  TRpLabel* lbES;
  TRpLabel* lbNrDoc;
  TRpLabel* lbNrSerie;
  TRpLabel* lbFolha;
  TRpBarcode* bcChave;
  TRpLabel* lbChaveFmt;
  TRpMemo* meAutenticidade;
  TRpLabel* lbProtocoloLegenda;
  TRpLabel* lbProtocolo;
  TRpLabel* lbNatOp;
  TRpLabel* lbEmitIE;
  TRpLabel* lbEmitIEST;
  TRpLabel* lbEmitCNPJ;
  // The header's numbers and identifiers broken in lines over their labels; their rows grow.
  TRpMemo* meES;
  TRpMemo* meNrDoc;
  TRpMemo* meNrSerie;
  TRpMemo* meChaveFmt;
  TRpMemo* meProtocolo;
  TRpMemo* meEmitIE;
  TRpMemo* meEmitIEST;
  TRpMemo* meEmitCNPJ;
  // Field blocks.
  TBlocoDanfe Destinatario, Imposto, Transporte, ISSQN, Adicionais;
  TRpLabel* lbCIF;
  TRpMemo* meCIF;
  TRpMemo* meDados;
  // Duplicate cell; a value too wide for its label even at 5 points breaks in the memo laid over
  // it, and the grid's rows grow.
  TRpLabel* lbDupVenc;
  TRpMemo* meDupVenc;
  TRpLabel* lbDupDoc;
  TRpMemo* meDupDoc;
  TRpLabel* lbDupValor;
  TRpMemo* meDupValor;
  // Product table: head cells, row cells and row labels of the fourteen measured columns; then
  // the description.
  enum { cCod, cNCM, cCST, cCFOP, cUnid, cQuant, cValor, cvDesc, cTotal, cBICMS, cVICMS, cIPI, cAICMS, cAIPI,
         NumColunas };
  TRpPanel* CabColuna[NumColunas];
  TRpPanel* CelColuna[NumColunas];
  TRpLabel* lbColuna[NumColunas];
  TRpLabel* CabRotulo[NumColunas];
  TRpPanel* CabDescricao;
  TRpPanel* CelDescricao;
  TRpPanel* CabAliquotas;
  TRpMemo* meDescricao;
  // A column's value too wide for it even at 5 points, broken in lines inside it in place of its
  // label; the row grows with them.
  TRpMemo* meColuna[NumColunas];
  TRpMemo* meObs;
  // Footer and landscape strip.
  TRpLabel* lbVerProc;
  TRpLabel* lbNotaEsq;
  TRpLabel* lbNrDocEsq;
  TRpLabel* lbNrSerieEsq;
  TRpMemo* meNrDocEsq;
  TRpMemo* meNrSerieEsq;
  TRpAngleLabel* lbRecebemosEsq;
  // Watermark, on the report itself.
  TRpAngleLabel* lbMarca[3];

 private:
  void MontaCabecalho();
  void MontaBlocos();
  void MontaFaturas();
  void MontaProdutos();
  void MontaSumario();
  void MontaFaixaEsquerda();
  void MontaMarcaDagua();
  // The landscape strip along the left of the printable area, its number and series with their
  // lines.
  void DispoeFaixa();
  // Lays every part out for the orientation in force.
  void Dispoe();
  // The issuer header: its rows as designed, each grown by the lines of the values broken in it.
  void DispoeCabecalho();
  // Every component marked as loading; then the marks cleared and the report realigned once.
  void Carregando();
  void Carregado();
  int DispoeBloco(TBlocoDanfe& bloco, int topo);
  // The block's title and rows down from topo, each row its designed height plus its growth, the
  // landscape titles as high as the rows; returns the bottom of the last row.
  int AlturaLinhas(TBlocoDanfe& bloco, int topo);
  // The landscape titles of every block in their columns: 8 pixels high when every text fits
  // along its block and every block's lines stand clear of each other and of the cells' rule
  // across its column, else all at 5 points; a text still too long split into lines.
  void DispoeTitulosEsquerdos();
  // The block's title lines across its column, left to right, the column shared evenly, each
  // picture centred in its share; false when a picture does not stand clear of the next one or
  // of the cells' rule.
  bool DispoeLinhasTitulo(TBlocoDanfe& b, const std::vector<String>& linhas);
  // The product row's cells as high as the row, which grows with its description and with the
  // values broken in their cells, so that the column rules run through it.
  void AjustaLinhaProduto();
  // The additional-data row as high as its memo's whole text (at least its designed height),
  // its titles and the summary band with it.
  void AjustaAdicionais();
  // The ISSQN row and the additional data of the record, the summary band as high as they take.
  void PreencheSumario(const TDANFE& d);
  // A duplicate into the grid's cell; returns the pixels the cell grows by.
  int MostraFatura(const TDuplicata& dup);
  void DispoeProdutos(const std::vector<int>& larguras);
  int Largura() const;  // of the bands' content
  int Esquerda() const;  // left of the bands' content
  TDANFE* Corrente() const { return UltimoDANFE ? UltimoDANFE : DANFE; }

  // The cells' values, row by row, each fitted into its cell; a row grows with the lines of the
  // values broken in it (extra: further growth of each row). True when the rows' heights changed.
  bool Preenche(TBlocoDanfe& bloco, std::initializer_list<std::initializer_list<String>> valores,
                std::initializer_list<int> extra = {});

  std::unique_ptr<TRpTextFitter> encaixe_;
  bool paisagem_ = false;
  std::vector<int> largurasProdutos_;  // cell widths of the product columns
  int alturaLinhaProduto_ = 11;  // the product row's height with one line of description
  bool quebrados_ = false;  // a value of the current product row broken in its cell
  std::vector<TRpPanel*> headerCaixas_;
  TRpLabel* lbTituloFaturas_ = nullptr;
  TRpLabel* lbTituloProdutos_ = nullptr;
  TRpPanel* fimProdutos_ = nullptr;
  std::vector<TRpLabel*> headerFixos_;
  TRpPanel* celulaFatura_ = nullptr;
  TRpPanel* recebimentoEsq_[2] = {nullptr, nullptr};  // the strip's two receipt cells
  TRpAngleLabel* recebidoEsq_[2] = {nullptr, nullptr};
  TRpLabel* serieEsq_ = nullptr;  // the strip's caption "SÉRIE:"
  // The receipt stub's parts that grow or move with its number and series.
  TRpPanel* recebimentoCanhoto_ = nullptr;
  TRpPanel* celulasCanhoto_[2] = {nullptr, nullptr};
  TRpPanel* nfeCanhoto_ = nullptr;
  TRpLabel* serieCanhoto_ = nullptr;
  // Pixels the header's parts grow by for their values broken in lines.
  struct TCrescimentos {
    int NrDocCanhoto = 0, NrSerieCanhoto = 0;  // the receipt stub
    int ES = 0, NrDoc = 0, NrSerie = 0, Chave = 0;  // the main row: the DANFE box, the key area
    int Natureza = 0, Inscricoes = 0;  // the two rows below it
    bool operator==(const TCrescimentos&) const = default;
  };
  TCrescimentos crescimentos_;
  int faixa_[2] = {0, 0};  // the landscape strip's number and series
};
