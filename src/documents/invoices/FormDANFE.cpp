#include "documents/invoices/FormDANFE.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "documents/invoices/InvoiceCells.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpDetailGrid.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/engine/RpTextFit.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpBarcode.h"

namespace {

constexpr TRpTextAlignment kEsquerda = TRpTextAlignment::taLeftJustify;
constexpr TRpTextAlignment kCentro = TRpTextAlignment::taCenter;
constexpr TRpTextAlignment kDireita = TRpTextAlignment::taRightJustify;
constexpr TRpFitKind kTexto = TRpFitKind::fkText;
constexpr TRpFitKind kNumero = TRpFitKind::fkNumber;
constexpr TRpFitKind kIdentificador = TRpFitKind::fkIdentifier;

// Printable area of A4 with 10 mm margins: 794 x 1123 less 2 x 37.8 pixels.
constexpr int kLarguraRetrato = 718;
constexpr int kLarguraPaisagem = 1047;
constexpr int kFaixaEsquerda = 64;   // the landscape receipt strip
constexpr int kTituloEsquerdo = 21;  // the landscape block titles' column
constexpr int kTitulo = 8;           // the landscape titles' font height
constexpr int kTituloMinimo = 7;     // 5 points (6.67 pixels), the smallest the titles take
constexpr int kLinhasTitulo = 3;     // lines of title in one block's column, at most
constexpr int kFolgaTitulo = 1;      // clear pixels after each line of a title, the last before the cells' rule
constexpr int kTopoISSQN = 2;        // in landscape, between the product table's last rule and the ISSQN block
constexpr int kTopoRecibo = 96;      // the receipt cells of the strip, below its captions
constexpr int kLinha = 22;           // a row of framed cells
constexpr int kAlturaMarca = 37;     // the watermark's font
constexpr int kAlturaFatura = 16;    // a duplicate's cell with one line of number
constexpr int kAlturaProduto = 8;    // the product rows' font

// The receipt text of both stubs; the issuer's name in capitals, accented letters included.
String Recebemos(const TDANFE& d) {
  return u"RECEBEMOS DE " + AnsiUpperCase(d.EmitRazao) +
         u" OS PRODUTOS/SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO";
}

// While the form builds or lays itself out, every control is marked as loading, so that
// placing one does not realign the whole report each time (the report realigns once after).
template <class T>
T* Novo(TComponent* dono) {
  T* c = new T(dono);  // owned by the form
  c->Loading();
  return c;
}

void Fonte(TRpCustomControl* c, int altura, TFontStyles estilo) {
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-altura);
  c->Font()->SetStyle(estilo);
}

TRpLabel* Rotulo(TComponent* dono, TWinControl* pai, int x, int y, int w, int h, int altura, TFontStyles estilo,
                 TRpTextAlignment alinhamento, const String& texto = String()) {
  auto* label = Novo<TRpLabel>(dono);
  label->SetParent(pai);
  label->SetAutoSize(false);
  Fonte(label, altura, estilo);
  label->SetAlignment(alinhamento);
  label->SetBounds(x, y, w, h);
  label->SetCaption(texto);
  return label;
}

TRpAngleLabel* Girado(TComponent* dono, TWinControl* pai, int x, int y, int w, int h, int altura, TFontStyles estilo,
                      const String& texto = String()) {
  auto* label = Novo<TRpAngleLabel>(dono);
  label->SetParent(pai);
  label->SetAutoSize(false);
  Fonte(label, altura, estilo);
  label->SetAngle(90);
  label->SetAlignment(kCentro);
  label->SetBounds(x, y, w, h);
  label->SetCaption(texto);
  return label;
}

// A watermark text in its design height, or the largest smaller one (not below 5 points) at
// which it runs no further along the turn than the label is high: the label does not clip its
// picture.
void AjustaMarca(TRpAngleLabel* label) {
  const RawByteString texto = StringToWin1252(label->Caption() + u" ");
  int altura = kAlturaMarca;
  label->Font()->SetHeight(-altura);
  while (altura > kTituloMinimo && MeasureTextExtent(texto, *label->Font()).cx > label->Height() - 2)
    label->Font()->SetHeight(-(--altura));
}

// The lines of a title in the label (its font and height set): the whole text when its picture
// is no longer than the label is high, else split after blanks and "/" with as much on each
// line as fits. A piece longer than the label takes a line of its own. The lines keep their
// trailing blanks, for the caller to trim once it has joined any.
std::vector<String> LinhasTitulo(const TRpAngleLabel* label, const String& texto) {
  auto cabe = [label](const String& t) { return label->PictureSize(TrimRight(t)).cy <= label->Height(); };
  std::vector<String> linhas;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != u' ' && texto[i] != u'/' && i + 1 < texto.size()) continue;
    const String peca = texto.substr(inicio, i + 1 - inicio);
    if (!linhas.empty() && cabe(linhas.back() + peca)) linhas.back() += peca;
    else linhas.push_back(peca);
    inicio = i + 1;
  }
  return linhas;
}

// A free text along a turned label: whole when its picture runs no further than the label is
// high, else its longest start that does with "…" after it (widths grow with the length: a binary
// search).
String AoLongo(const TRpAngleLabel* label, const String& texto) {
  auto cabe = [label](const String& t) { return label->PictureSize(t).cy <= label->Height(); };
  if (cabe(texto)) return texto;
  auto corte = [&](std::size_t n) { return TrimRight(texto.substr(0, n)) + u"\u2026"; };
  std::size_t menor = 0, maior = texto.size();  // corte(menor) fits or menor is 0; corte(maior + 1) does not
  while (menor < maior) {
    const std::size_t meio = menor + (maior - menor + 1) / 2;
    if (cabe(corte(meio))) menor = meio;
    else maior = meio - 1;
  }
  return corte(menor);
}

// The lines of a block's landscape title at the font of its first label: each text split as
// LinhasTitulo splits it; more lines than the column holds, the last taking the rest.
std::vector<String> LinhasDoBloco(const TBlocoDanfe& b) {
  std::vector<String> linhas;
  for (const String& texto : b.TextosEsq)
    for (String& l : LinhasTitulo(b.TituloEsq[0], texto)) linhas.push_back(std::move(l));
  while (linhas.size() > kLinhasTitulo) {
    linhas[kLinhasTitulo - 1] += linhas[kLinhasTitulo];
    linhas.erase(linhas.begin() + kLinhasTitulo);
  }
  return linhas;
}

// The first n lines of a title stand clear, left to right, in the column from esquerda to
// direita: each picture inside it, kFolgaTitulo pixels after each before the next one or the
// column's right edge, where the cells' rule is.
bool LinhasLivres(TRpAngleLabel* const* linhas, int n, int esquerda, int direita) {
  int x = esquerda;
  for (int i = 0; i < n; ++i) {
    const TRect figura = linhas[i]->PrintedPictureRect();
    if (figura.Left < x) return false;
    x = figura.Right + kFolgaTitulo;
  }
  return x <= direita;
}

// A line of a landscape block title: centred along the block, clear of its frame lines.
TRpAngleLabel* TituloGirado(TComponent* dono, TWinControl* banda) {
  TRpAngleLabel* t = Girado(dono, banda, 0, 0, 10, 10, kTitulo, fsItalic);
  t->SetLayout(TRpTextLayout::tlCenter);
  return t;
}

// A memo that grows its band with its text (autoSize) or keeps its size.
TRpMemo* Memo(TComponent* dono, TWinControl* pai, int x, int y, int w, int h, int altura, TFontStyles estilo,
              TRpTextAlignment alinhamento, bool autoSize = false) {
  auto* memo = Novo<TRpMemo>(dono);
  memo->SetParent(pai);
  memo->SetAutoSize(autoSize);
  Fonte(memo, altura, estilo);
  memo->SetAlignment(alinhamento);
  memo->SetWordWrap(true);
  // No text of the form runs past its cell: a word wider than the memo breaks.
  memo->SetBreakLongWords(true);
  memo->SetBounds(x, y, w, h);
  return memo;
}

// Frame sides of a panel.
enum Lados { kTodos, kNenhum, kTopo, kEsquerdo };

TRpPanel* Caixa(TComponent* dono, TWinControl* pai, int x, int y, int w, int h, Lados lados = kTodos) {
  auto* panel = Novo<TRpPanel>(dono);
  panel->SetParent(pai);
  panel->SetAlign(faNone);
  panel->SetBounds(x, y, w, h);
  panel->Borders()->SetSides(lados == kTodos ? sdAll : sdNone);
  if (lados == kTopo) panel->Borders()->SetDrawTop(true);
  if (lados == kEsquerdo) panel->Borders()->SetDrawLeft(true);
  return panel;
}

// Bands and sub-details print in the order of their design position: each new one goes below
// its siblings.
void Empilha(TControl* c) { c->SetTop(c->Parent()->ControlCount() * 2000); }

TRpBand* Banda(TComponent* dono, TWinControl* pai, const char16_t* nome, TRpBandType tipo, int altura) {
  auto* band = Novo<TRpBand>(dono);
  band->SetName(nome);
  band->SetParent(pai);
  band->SetBandType(tipo);
  band->SetHeight(altura);
  Empilha(band);
  return band;
}

void Texto(TRpMemo* memo, const String& texto) {
  TStringList linhas;
  linhas.SetText(texto);
  memo->SetLines(&linhas);
}

// A memo for a value's broken lines, on pai (MemoDeQuebra), marked as loading like every control
// the form builds.
TRpMemo* Quebra(TComponent* dono, TWinControl* pai) {
  TRpMemo* memo = MemoDeQuebra(dono, pai);
  memo->Loading();
  return memo;
}

// The memo on the label's bounds (its height its own: it grows with its lines).
void Sobre(TRpMemo* memo, const TRpLabel* label) {
  memo->SetBounds(label->Left(), label->Top(), label->Width(), memo->Height());
}

// A memo over label, on its parent, framed as the label is.
TRpMemo* QuebraDe(TComponent* dono, TRpLabel* label) {
  TRpMemo* memo = Quebra(dono, label->Parent());
  memo->Borders()->SetSides(label->Borders()->Sides());
  Sobre(memo, label);
  return memo;
}

// A cell of a block: caption 5 high in italics, value 11 high; a number or an identifier with the
// memo it breaks in.
TCelulaDanfe Celula(TComponent* dono, TWinControl* banda, const String& legenda, int largura, TRpFitKind tipo) {
  TCelulaDanfe c;
  c.Largura = largura;
  c.Tipo = tipo;
  c.Caixa = Caixa(dono, banda, 0, 0, 10, kLinha);
  c.Legenda = Rotulo(dono, c.Caixa, 2, 1, 6, 7, 5, fsItalic, kEsquerda, legenda);
  c.Valor = Rotulo(dono, c.Caixa, 2, 8, 6, 13, 11, 0, kEsquerda);
  if (tipo != kTexto) c.Quebra = QuebraDe(dono, c.Valor);
  return c;
}

bool Presente(const String& v) { return !v.empty() && v != u"0"; }

// The minimum lengths in characters of the twelve product columns measured in digits; the rates have
// none: their columns keep their design widths unless a value does not fit.
constexpr int kMinimos[] = {9, 6, 2, 4, 3, 9, 9, 8, 8, 8, 7, 7, 0, 0};
// Design widths of the columns after the description, and the code column's.
constexpr int kLargurasProjeto[] = {73, 35, 14, 29, 25, 59, 52, 48, 52, 52, 52, 48, 30, 30};
// What each column holds: codes up to the unit, then amounts, quantities and rates.
constexpr TRpFitKind TipoColuna(int coluna) { return coluna <= TFormDANFE::cUnid ? kIdentificador : kNumero; }

const String& TextoColuna(const TProduto& p, int coluna, String& cst) {
  switch (coluna) {
    case TFormDANFE::cCod: return p.Cod;
    case TFormDANFE::cNCM: return p.NCM;
    case TFormDANFE::cCST: return cst = p.ColunaCST();
    case TFormDANFE::cCFOP: return p.CFOP;
    case TFormDANFE::cUnid: return p.Unid;
    case TFormDANFE::cQuant: return p.Quant;
    case TFormDANFE::cValor: return p.Valor;
    case TFormDANFE::cvDesc: return p.vDesc;
    case TFormDANFE::cTotal: return p.Total;
    case TFormDANFE::cBICMS: return p.BICMS;
    case TFormDANFE::cVICMS: return p.VICMS;
    case TFormDANFE::cIPI: return p.IPI;
    case TFormDANFE::cAICMS: return p.AICMS;
    default: return p.AIPI;
  }
}

// The product columns within the table's width w: as wide as they ask, the description taking the
// rest but never less than its design width (w less the other columns' design widths). When they
// ask for more, the columns give way a pixel at a time, the one with the widest surplus first:
// down to their floors (the code's what its minimum length takes, the others' what their longest
// value takes at the smallest size, never below their design widths); then, where that is not
// enough, the columns of numbers below their floors down to what their heads take, their values
// breaking inside their cells.
std::vector<int> CabeNaLargura(std::vector<int> larguras, const std::vector<int>& pisos,
                               const std::vector<int>& cabecas, int w) {
  const int descricao = w - std::accumulate(std::begin(kLargurasProjeto), std::end(kLargurasProjeto), 0);
  int excesso = std::accumulate(larguras.begin(), larguras.end(), 0) + descricao - w;
  for (const std::vector<int>* limite : {&pisos, &cabecas})
    while (excesso > 0) {
      std::size_t maior = 0;
      int sobra = 0;
      for (std::size_t c = 0; c < larguras.size(); ++c)
        if (larguras[c] - (*limite)[c] > sobra) {
          maior = c;
          sobra = larguras[c] - (*limite)[c];
        }
      if (sobra == 0) break;
      --larguras[maior];
      --excesso;
    }
  return larguras;
}

}  // namespace

TFormDANFE::TFormDANFE(TComponent* AOwner) : TForm(AOwner), encaixe_(std::make_unique<TRpTextFitter>()) {
  SetName(u"FormDANFE");
  rpDANFE = Novo<TRpReport>(this);  // A4 portrait, 10 mm margins, Arial
  rpDANFE->SetName(u"rpDANFE");
  rpDANFE->SetShowProgress(false);
  rpDANFE->Borders()->SetSides(sdAll);
  rpDANFE->BeforePrint = [this](TObject* s, bool& p) { rpDANFEBeforePrint(s, p); };
  rpDANFE->OnDataCount = [this](TObject* s, int& n) { rpDANFEDataCount(s, n); };
  rpDANFE->OnNeedData = [this](TObject* s, bool& more) { rpDANFENeedData(s, more); };
  MontaCabecalho();
  MontaBlocos();
  MontaFaturas();
  MontaProdutos();
  MontaSumario();
  bdRodape = Banda(this, rpDANFE, u"bdRodape", btFooter, 10);
  bdRodape->SetAlignToBottom(true);
  lbVerProc = Rotulo(this, bdRodape, 0, 1, kLarguraRetrato, 8, 5, fsItalic, kDireita);
  MontaFaixaEsquerda();
  MontaMarcaDagua();
  paisagem_ = false;
  Dispoe();
  Carregado();
}

void TFormDANFE::Carregando() {
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->Loading();
}

void TFormDANFE::Carregado() { rpDANFE->EndLoading(this); }

TFormDANFE::~TFormDANFE() = default;

// ---------------------------------------------------------------- building

void TFormDANFE::MontaCabecalho() {
  bdEmit = Banda(this, rpDANFE, u"bdEmit", btHeader, 210);
  bdEmit->BeforePrint = [this](TObject* s, bool& p) { bdEmitBeforePrint(s, p); };
  // Receipt stub.
  // The frames of the main row and the two rows below it, first, so that they print under
  // the texts; placed by Dispoe.
  for (int i = 0; i < 9; ++i) headerCaixas_.push_back(Caixa(this, bdEmit, 0, 0, 10, 10));
  pnCanhoto = Caixa(this, bdEmit, 0, 0, kLarguraRetrato, 49, kNenhum);
  recebimentoCanhoto_ = Caixa(this, pnCanhoto, 0, 0, kLarguraRetrato - 188, 49);
  // Two lines above the cells: room for the longest issuer name.
  meRecebemos = Memo(this, recebimentoCanhoto_, 2, 2, kLarguraRetrato - 192, 17, 7, 0, kEsquerda);
  celulasCanhoto_[0] = Caixa(this, recebimentoCanhoto_, 0, 20, 253, 29);
  Rotulo(this, celulasCanhoto_[0], 2, 1, 249, 7, 5, fsItalic, kEsquerda, u"DATA DE RECEBIMENTO");
  celulasCanhoto_[1] = Caixa(this, recebimentoCanhoto_, 253, 20, kLarguraRetrato - 188 - 253, 29);
  Rotulo(this, celulasCanhoto_[1], 2, 1, 260, 7, 5, fsItalic, kEsquerda, u"IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR");
  nfeCanhoto_ = Caixa(this, pnCanhoto, kLarguraRetrato - 188, 0, 188, 49);
  Rotulo(this, nfeCanhoto_, 0, 2, 188, 15, 12, fsBold, kCentro, u"NF-e");
  Rotulo(this, nfeCanhoto_, 10, 18, 40, 14, 11, fsBold, kEsquerda, u"Nº:");
  lbNrDocCanhoto = Rotulo(this, nfeCanhoto_, 50, 18, 130, 14, 12, fsBold, kEsquerda);
  serieCanhoto_ = Rotulo(this, nfeCanhoto_, 10, 33, 40, 14, 11, fsBold, kEsquerda, u"SÉRIE:");
  lbNrSerieCanhoto = Rotulo(this, nfeCanhoto_, 50, 33, 130, 14, 12, fsBold, kEsquerda);
  meNrDocCanhoto = QuebraDe(this, lbNrDocCanhoto);
  meNrSerieCanhoto = QuebraDe(this, lbNrSerieCanhoto);
  // Main row: the boxes are placed by Dispoe.
  imLogo = Novo<TRpImage>(this);
  imLogo->SetName(u"imLogo");
  imLogo->SetParent(bdEmit);
  imLogo->SetScaled(true);
  imLogo->SetCenter(true);
  imLogo->Borders()->SetSides(sdAll);
  meEmitente = Memo(this, bdEmit, 0, 0, 10, 80, 9, 0, kCentro);
  lbES = Rotulo(this, bdEmit, 0, 0, 16, 16, 11, fsBold, kCentro);
  lbES->Borders()->SetSides(sdAll);
  lbNrDoc = Rotulo(this, bdEmit, 0, 0, 70, 11, 8, fsBold, kEsquerda);
  lbNrSerie = Rotulo(this, bdEmit, 0, 0, 70, 11, 8, fsBold, kEsquerda);
  lbFolha = Rotulo(this, bdEmit, 0, 0, 70, 11, 8, fsBold, kEsquerda);
  bcChave = Novo<TRpBarcode>(this);
  bcChave->SetName(u"bcChave");
  bcChave->SetParent(bdEmit);
  bcChave->SetBarcodeType(bcEAN128C);
  bcChave->SetAutoSize(false);
  bcChave->Margins()->SetLeftMargin(1);
  bcChave->Margins()->SetRightMargin(1);
  lbChaveFmt = Rotulo(this, bdEmit, 0, 0, 305, 13, 9, fsBold, kCentro);
  meAutenticidade = Memo(this, bdEmit, 0, 0, 305, 33, 9, 0, kCentro);
  Texto(meAutenticidade, u"Consulta de autenticidade no portal nacional da\r\n"
                         u"NF-e www.nfe.fazenda.gov.br/portal ou no site\r\n"
                         u"da Sefaz Autorizadora");
  lbProtocoloLegenda = Rotulo(this, bdEmit, 0, 0, 10, 7, 5, fsItalic, kEsquerda);
  lbProtocolo = Rotulo(this, bdEmit, 0, 0, 10, 13, 11, 0, kCentro);
  lbNatOp = Rotulo(this, bdEmit, 0, 0, 10, 13, 11, 0, kEsquerda);
  lbEmitIE = Rotulo(this, bdEmit, 0, 0, 10, 13, 11, 0, kEsquerda);
  lbEmitIEST = Rotulo(this, bdEmit, 0, 0, 10, 13, 11, 0, kEsquerda);
  lbEmitCNPJ = Rotulo(this, bdEmit, 0, 0, 10, 13, 11, 0, kEsquerda);
  for (int i = 0; i < 16; ++i) headerFixos_.push_back(Rotulo(this, bdEmit, 0, 0, 10, 10, 8, 0, kEsquerda));
  // Placed over their labels by DispoeCabecalho.
  meES = QuebraDe(this, lbES);
  meNrDoc = QuebraDe(this, lbNrDoc);
  meNrSerie = QuebraDe(this, lbNrSerie);
  meChaveFmt = QuebraDe(this, lbChaveFmt);
  meProtocolo = QuebraDe(this, lbProtocolo);
  meEmitIE = QuebraDe(this, lbEmitIE);
  meEmitIEST = QuebraDe(this, lbEmitIEST);
  meEmitCNPJ = QuebraDe(this, lbEmitCNPJ);
}

void TFormDANFE::MontaBlocos() {
  struct Def {
    const char16_t* Legenda;
    int Largura;
    TRpFitKind Tipo;
  };
  auto bloco = [this](TBlocoDanfe& b, TRpBand* banda, const String& titulo, const String& esq1, const String& esq2,
                      std::initializer_list<std::initializer_list<Def>> linhas, int altura = kLinha) {
    b.Banda = banda;
    b.Titulo = Rotulo(this, banda, 0, 0, 10, 11, 8, fsItalic, kEsquerda, titulo);
    b.TextosEsq[0] = esq1;
    b.TextosEsq[1] = esq2;
    for (TRpAngleLabel*& t : b.TituloEsq) t = TituloGirado(this, b.Banda);
    for (const auto& linha : linhas) {
      std::vector<TCelulaDanfe> cells;
      for (const Def& d : linha) cells.push_back(Celula(this, banda, d.Legenda, d.Largura, d.Tipo));
      b.Linhas.push_back(std::move(cells));
      b.Alturas.push_back(altura);
      b.Crescimentos.push_back(0);
    }
  };
  bdDest = Banda(this, rpDANFE, u"bdDest", btDetail, 80);
  bdDest->BeforePrint = [this](TObject* s, bool& p) { bdDestBeforePrint(s, p); };
  bloco(Destinatario, bdDest, u"DESTINATÁRIO / REMETENTE", u"DESTINATÁRIO /", u"REMETENTE",
        {{{u"NOME/RAZÃO SOCIAL", 0, kTexto}, {u"CNPJ/CPF", 129, kIdentificador}, {u"DATA DA EMISSÃO", 104, kNumero}},
         {{u"ENDEREÇO", 0, kTexto},
          {u"BAIRRO / DISTRITO", 152, kTexto},
          {u"CEP", 72, kIdentificador},
          {u"DATA DA ENTRADA / SAÍDA", 104, kNumero}},
         {{u"MUNICÍPIO", 0, kTexto},
          {u"FONE/FAX", 95, kIdentificador},
          {u"UF", 30, kTexto},
          {u"INSCRIÇÃO ESTADUAL", 99, kIdentificador},
          {u"HORA DE SAÍDA", 104, kNumero}}});
  bdImposto = Banda(this, rpDANFE, u"bdImposto", btDetail, 60);
  bdImposto->BeforePrint = [this](TObject* s, bool& p) { bdImpostoBeforePrint(s, p); };
  bloco(Imposto, bdImposto, u"CÁLCULO DO IMPOSTO", u"CÁLCULO DO", u"IMPOSTO",
        {{{u"BASE DE CÁLCULO DE ICMS", -1, kNumero},
          {u"VALOR DO ICMS", -1, kNumero},
          {u"BASE DE CÁLCULO DE ICMS SUBSTITUIÇÃO", -1, kNumero},
          {u"VALOR DO ICMS SUBSTITUIÇÃO", -1, kNumero},
          {u"VALOR TOTAL DOS PRODUTOS", -1, kNumero}},
         {{u"VALOR DO FRETE", -1, kNumero},
          {u"VALOR DO SEGURO", -1, kNumero},
          {u"DESCONTO", -1, kNumero},
          {u"OUTRAS DESPESAS ACESSÓRIAS", -1, kNumero},
          {u"VALOR DO IPI", -1, kNumero},
          {u"VALOR TOTAL DA NOTA", -1, kNumero}}});
  bdTransp = Banda(this, rpDANFE, u"bdTransp", btDetail, 80);
  bdTransp->BeforePrint = [this](TObject* s, bool& p) { bdTranspBeforePrint(s, p); };
  bloco(Transporte, bdTransp, u"TRANSPORTADOR/VOLUMES TRANSPORTADOS", u"TRANSPORTADOR/VOLS", u"TRANSPORTADOS",
        {{{u"RAZÃO SOCIAL", 0, kTexto},
          {u"FRETE POR CONTA", 74, kTexto},  // no value of its own: the CIF square
          {u"CÓDIGO ANTT", 130, kIdentificador},
          {u"PLACA DO VEÍCULO", 58, kIdentificador},
          {u"UF", 18, kTexto},
          {u"CNPJ/CPF", 121, kIdentificador}},
         {{u"ENDEREÇO", 0, kTexto},
          {u"MUNICÍPIO", 189, kTexto},
          {u"UF", 18, kTexto},
          {u"INSCRIÇÃO ESTADUAL", 121, kIdentificador}},
         {{u"QUANTIDADE", 83, kNumero},
          {u"ESPÉCIE", 133, kTexto},
          {u"MARCA", 91, kTexto},
          {u"NUMERAÇÃO", 0, kTexto},
          {u"PESO BRUTO", 140, kNumero},
          {u"PESO LÍQUIDO", 139, kNumero}}});
  // "FRETE POR CONTA": two lines and the CIF square in place of the value.
  TCelulaDanfe& frete = Transporte.Linhas[0][1];
  frete.Valor->SetVisible(false);
  Rotulo(this, frete.Caixa, 2, 8, 52, 6, 5, 0, kEsquerda, u"0 - EMITENTE");
  Rotulo(this, frete.Caixa, 2, 14, 52, 6, 5, 0, kEsquerda, u"1 - DESTINATÁRIO");
  lbCIF = Rotulo(this, frete.Caixa, 57, 7, 13, 13, 9, fsBold, kCentro);
  lbCIF->Borders()->SetSides(sdAll);
  meCIF = QuebraDe(this, lbCIF);

}

void TFormDANFE::MontaSumario() {
  bdISS1 = Banda(this, rpDANFE, u"bdISS1", btSummary, 140);
  bdISS1->BeforePrint = [this](TObject* s, bool& p) { bdISS1BeforePrint(s, p); };
  bdISS1->AfterPrint = [this](TObject* s) { bdISS1AfterPrint(s); };
  auto titulos = [this](TBlocoDanfe& b, const String& titulo, const String& esq1, const String& esq2) {
    b.Banda = bdISS1;
    b.Titulo = Rotulo(this, bdISS1, 0, 0, 10, 11, 8, fsItalic, kEsquerda, titulo);
    b.TextosEsq[0] = esq1;
    b.TextosEsq[1] = esq2;
    for (TRpAngleLabel*& t : b.TituloEsq) t = TituloGirado(this, b.Banda);
  };
  titulos(ISSQN, u"CÁLCULO DO ISSQN", u"CÁLC.", u"ISSQN");
  std::vector<TCelulaDanfe> iss;
  iss.push_back(Celula(this, bdISS1, u"INSCRIÇÃO MUNICIPAL", -1, kIdentificador));
  for (const char16_t* legenda : {u"VALOR TOTAL DOS SERVIÇOS", u"BASE DE CÁLCULO DO ISSQN", u"VALOR DO ISSQN"})
    iss.push_back(Celula(this, bdISS1, legenda, -1, kNumero));
  ISSQN.Linhas.push_back(std::move(iss));
  ISSQN.Alturas.push_back(kLinha);
  ISSQN.Crescimentos.push_back(0);
  titulos(Adicionais, u"DADOS ADICIONAIS", u"DADOS", u"ADICIONAIS");
  std::vector<TCelulaDanfe> dados;
  for (const char16_t* legenda : {u"INFORMAÇÕES COMPLEMENTARES", u"RESERVADO AO FISCO"}) {
    dados.push_back(Celula(this, bdISS1, legenda, -1, kTexto));
    dados.back().Valor->SetVisible(false);
  }
  // On the band itself, so that the whole text grows the band; its cells follow (AjustaAdicionais).
  meDados = Memo(this, bdISS1, 0, 0, 10, 10, 8, 0, kEsquerda, true);
  Adicionais.Linhas.push_back(std::move(dados));
  Adicionais.Alturas.push_back(90);
  Adicionais.Crescimentos.push_back(0);
}

void TFormDANFE::MontaFaturas() {
  sdFaturas = Novo<TRpSubDetail>(this);
  sdFaturas->SetName(u"sdFaturas");
  sdFaturas->SetParent(rpDANFE);
  Empilha(sdFaturas);
  sdFaturas->BeforePrint = [this](TObject* s, bool& p) { sdFaturasBeforePrint(s, p); };
  sdFaturas->OnNeedData = [this](TObject* s, bool& more) { sdFaturasNeedData(s, more); };
  bdFaturasTitulo = Banda(this, sdFaturas, u"bdFaturasTitulo", btTitle, 12);
  lbTituloFaturas_ = Rotulo(this, bdFaturasTitulo, 0, 1, 300, 11, 8, fsItalic, kEsquerda, u"FATURA / DUPLICATA");
  dgFaturas = Novo<TRpDetailGrid>(this);
  dgFaturas->SetName(u"dgFaturas");
  dgFaturas->SetParent(sdFaturas);
  Empilha(dgFaturas);
  dgFaturas->SetColCount(3);
  dgFaturas->SetHeight(kAlturaFatura);
  dgFaturas->BeforePrint = [this](TObject* s, bool& p) { dgFaturasBeforePrint(s, p); };
  // Placed by Dispoe, as the other blocks, between the frame's left and right: the grid's
  // cells share its width from its own left.
  dgFaturas->SetAlign(faNone);
  const int celula = kLarguraRetrato / 3;
  celulaFatura_ = Caixa(this, dgFaturas, 0, 0, celula, kAlturaFatura);
  lbDupVenc = Rotulo(this, celulaFatura_, 3, 2, 60, 12, 9, 0, kEsquerda);
  meDupVenc = QuebraDe(this, lbDupVenc);
  lbDupDoc = Rotulo(this, celulaFatura_, 66, 2, 80, 12, 9, 0, kEsquerda);
  meDupDoc = QuebraDe(this, lbDupDoc);
  lbDupValor = Rotulo(this, celulaFatura_, celula - 84, 2, 80, 12, 9, 0, kDireita);
  meDupValor = QuebraDe(this, lbDupValor);
}

void TFormDANFE::MontaProdutos() {
  sdProdutos = Novo<TRpSubDetail>(this);
  sdProdutos->SetName(u"sdProdutos");
  sdProdutos->SetParent(rpDANFE);
  Empilha(sdProdutos);
  sdProdutos->BeforePrint = [this](TObject* s, bool& p) { sdProdutosBeforePrint(s, p); };
  sdProdutos->OnNeedData = [this](TObject* s, bool& more) { sdProdutosNeedData(s, more); };
  bdProdutosTitulo = Banda(this, sdProdutos, u"bdProdutosTitulo", btTitle, 12);
  lbTituloProdutos_ =
      Rotulo(this, bdProdutosTitulo, 0, 1, 300, 11, 8, fsItalic, kEsquerda, u"DADOS DOS PRODUTOS / SERVIÇOS");
  bdProdutosCab = Banda(this, sdProdutos, u"bdProdutosCab", btColumnHeader, 20);
  bdProdutos = Banda(this, sdProdutos, u"bdProdutos", btDetail, 11);
  bdProdutos->SetCompletion(ctFullPage);
  bdProdutos->BeforePrint = [this](TObject* s, bool& p) { bdProdutosBeforePrint(s, p); };
  bdDetalhes = Banda(this, sdProdutos, u"bdDetalhes", btDetail, 11);
  bdDetalhes->BeforePrint = [this](TObject* s, bool& p) { bdDetalhesBeforePrint(s, p); };
  bdProdutosFim = Banda(this, sdProdutos, u"bdProdutosFim", btSummary, 1);
  fimProdutos_ = Caixa(this, bdProdutosFim, 0, 0, kLarguraRetrato, 1, kTopo);

  static const char16_t* const kCabecas[] = {u"CÓD.",      u"NCM/SH",    u"CST",     u"CFOP",     u"UNID.",
                                             u"QUANT.",    u"VLR. UNIT.", u"V.DESC.", u"VLR. TOTAL", u"B. ICMS",
                                             u"VLR. ICMS", u"VLR. IPI",  u"ICMS",    u"IPI"};
  for (int i = 0; i < NumColunas; ++i) {
    const int w = kLargurasProjeto[i];
    const bool aliquota = i == cAICMS || i == cAIPI;
    CabColuna[i] = Caixa(this, bdProdutosCab, 0, aliquota ? 9 : 0, w, aliquota ? 11 : 20);
    CabRotulo[i] = Rotulo(this, CabColuna[i], 1, aliquota ? 2 : 6, w - 2, 7, 5, fsBold, kCentro, kCabecas[i]);
    CelColuna[i] = Caixa(this, bdProdutos, 0, 0, w, 11, i == cCod ? kNenhum : kEsquerdo);
    lbColuna[i] = Rotulo(this, CelColuna[i], 1, 1, w - 3, 9, kAlturaProduto, 0, i >= cQuant ? kDireita : kEsquerda);
  }
  CabAliquotas = Caixa(this, bdProdutosCab, 0, 0, 60, 9);
  Rotulo(this, CabAliquotas, 1, 1, 58, 7, 5, fsBold, kCentro, u"ALÍQUOTAS");
  CabDescricao = Caixa(this, bdProdutosCab, 0, 0, 10, 20);
  Rotulo(this, CabDescricao, 1, 6, 8, 7, 5, fsBold, kCentro, u"DESCRIÇÃO");
  CelDescricao = Caixa(this, bdProdutos, 0, 0, 10, 11, kEsquerdo);
  // On the band itself, so that a long description grows the row. A value broken in lines does not
  // grow the band by its own growth as well: the row takes the tallest (AjustaLinhaProduto).
  meDescricao = Memo(this, bdProdutos, 1, 1, 2, 9, 8, 0, kEsquerda, true);
  // Placed over their labels by DispoeProdutos.
  for (TRpMemo*& m : meColuna) m = Quebra(this, bdProdutos);
  for (int i : {cBICMS, cVICMS, cIPI, cAIPI, cAICMS, cvDesc})
    lbColuna[i]->BeforePrint = [this](TObject* s, String& t, bool& p) { TratarValoresImpostosVazios(s, t, p); };
  meObs = Memo(this, bdDetalhes, 20, 1, kLarguraRetrato - 28, 9, 8, fsItalic, kEsquerda, true);
  largurasProdutos_.assign(kLargurasProjeto, kLargurasProjeto + NumColunas);
}

void TFormDANFE::MontaFaixaEsquerda() {
  pnDocEsq = Caixa(this, rpDANFE, 0, 0, kFaixaEsquerda, kLarguraRetrato);
  pnDocEsq->SetName(u"pnDocEsq");
  pnDocEsq->BeforePrint = [this](TObject* s, bool& p) { pnDocEsqBeforePrint(s, p); };
  lbNotaEsq = Rotulo(this, pnDocEsq, 0, 4, kFaixaEsquerda, 14, 11, fsBold, kCentro, u"NOTA");
  Rotulo(this, pnDocEsq, 0, 18, kFaixaEsquerda, 14, 11, fsBold, kCentro, u"FISCAL");
  Rotulo(this, pnDocEsq, 0, 34, kFaixaEsquerda, 14, 11, fsBold, kCentro, u"Nº:");
  // The values clear of the frame along the strip's left edge.
  lbNrDocEsq = Rotulo(this, pnDocEsq, 2, 48, kFaixaEsquerda - 4, 14, 11, fsBold, kCentro);
  serieEsq_ = Rotulo(this, pnDocEsq, 0, 64, kFaixaEsquerda, 14, 11, fsBold, kCentro, u"SÉRIE:");
  lbNrSerieEsq = Rotulo(this, pnDocEsq, 2, 78, kFaixaEsquerda - 4, 14, 11, fsBold, kCentro);
  meNrDocEsq = QuebraDe(this, lbNrDocEsq);
  meNrSerieEsq = QuebraDe(this, lbNrSerieEsq);
  // Below the captions, placed by DispoeFaixa along the strip's height.
  lbRecebemosEsq = Girado(this, pnDocEsq, 2, kTopoRecibo, 20, 10, 7, fsItalic);
  // The captions of the two cells at their top left, a clear pixel inside their rules.
  recebimentoEsq_[0] = Caixa(this, pnDocEsq, 24, kTopoRecibo, 40, 10);
  recebidoEsq_[0] = Girado(this, recebimentoEsq_[0], 2, 2, 12, 6, 7, fsItalic, u"DATA DE RECEBIMENTO");
  recebimentoEsq_[1] = Caixa(this, pnDocEsq, 24, kTopoRecibo, 40, 10);
  recebidoEsq_[1] = Girado(this, recebimentoEsq_[1], 2, 2, 12, 6, 7, fsItalic, u"IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR");
}

void TFormDANFE::DispoeFaixa() {
  // Inside the page's margins and the report's frame, where the bands start.
  const TRect area = rpDANFE->ClientRect();
  pnDocEsq->SetBounds(area.Left, area.Top, kFaixaEsquerda, area.Height());
  // The series below the number's lines, the receipt below the series'.
  serieEsq_->SetTop(64 + faixa_[0]);
  lbNrSerieEsq->SetTop(78 + faixa_[0]);
  Sobre(meNrDocEsq, lbNrDocEsq);
  Sobre(meNrSerieEsq, lbNrSerieEsq);
  const int topo = kTopoRecibo + faixa_[0] + faixa_[1];
  const int resto = area.Height() - topo;
  // The receipt text centred along the rest, clear of the rules at either end.
  lbRecebemosEsq->SetBounds(lbRecebemosEsq->Left(), topo + 2, lbRecebemosEsq->Width(), resto - 4);
  recebimentoEsq_[0]->SetBounds(24, topo, 40, resto / 3);
  recebimentoEsq_[1]->SetBounds(24, topo + resto / 3, 40, resto - resto / 3);
  for (int i = 0; i < 2; ++i) recebidoEsq_[i]->SetHeight(recebimentoEsq_[i]->Height() - 4);
}

void TFormDANFE::MontaMarcaDagua() {
  for (int i = 0; i < 3; ++i) {
    lbMarca[i] = Girado(this, rpDANFE, 50 * i, 0, 46, 700, kAlturaMarca, fsBold);
    lbMarca[i]->Font()->SetColor(clSilver);
    lbMarca[i]->SetTransparent(true);
    lbMarca[i]->SetVisible(false);
  }
}

// ---------------------------------------------------------------- layout

int TFormDANFE::Esquerda() const { return paisagem_ ? kFaixaEsquerda + 2 : 0; }

int TFormDANFE::Largura() const { return (paisagem_ ? kLarguraPaisagem : kLarguraRetrato) - Esquerda(); }

int TFormDANFE::DispoeBloco(TBlocoDanfe& b, int topo) {
  int x0 = Esquerda(), largura = Largura();
  b.Titulo->SetVisible(!paisagem_);
  for (TRpAngleLabel* t : b.TituloEsq) t->SetVisible(false);  // DispoeTitulosEsquerdos shows them
  if (paisagem_) {
    for (TRpAngleLabel* t : b.TituloEsq) t->SetBounds(x0, topo, kTituloEsquerdo, t->Height());
    x0 += kTituloEsquerdo;
    largura -= kTituloEsquerdo;
  } else {
    b.Titulo->SetBounds(x0, topo, largura, 11);
  }
  for (std::vector<TCelulaDanfe>& linha : b.Linhas) {
    int fixo = 0, iguais = 0;
    for (const TCelulaDanfe& c : linha) {
      if (c.Largura > 0) fixo += c.Largura;
      if (c.Largura < 0) ++iguais;
    }
    int x = x0;
    for (std::size_t i = 0; i < linha.size(); ++i) {
      TCelulaDanfe& c = linha[i];
      int w = c.Largura > 0 ? c.Largura : largura - fixo;
      if (c.Largura < 0) w = i + 1 == linha.size() ? x0 + largura - x : largura / iguais;
      c.Caixa->SetBounds(x, c.Caixa->Top(), w, c.Caixa->Height());
      c.Legenda->SetBounds(2, 1, w - 4, 7);
      c.Valor->SetBounds(2, 8, w - 4, 13);
      if (c.Quebra) Sobre(c.Quebra, c.Valor);
      x += w;
    }
  }
  return AlturaLinhas(b, topo);
}

int TFormDANFE::AlturaLinhas(TBlocoDanfe& b, int topo) {
  b.Topo = topo;
  int y = topo;
  if (!paisagem_) {
    b.Titulo->SetTop(topo);
    y += 12;
  }
  for (std::size_t l = 0; l < b.Linhas.size(); ++l) {
    const int altura = b.Alturas[l] + b.Crescimentos[l];
    for (TCelulaDanfe& c : b.Linhas[l]) c.Caixa->SetBounds(c.Caixa->Left(), y, c.Caixa->Width(), altura);
    y += altura;
  }
  if (paisagem_)
    for (TRpAngleLabel* t : b.TituloEsq) t->SetBounds(t->Left(), topo, t->Width(), y - topo);
  return y;
}

void TFormDANFE::DispoeCabecalho() {
  const TCrescimentos& g = crescimentos_;
  const int x0 = Esquerda(), w = Largura();
  // Receipt stub: the series below the number's lines, the stub as high as both.
  const int canhoto = g.NrDocCanhoto + g.NrSerieCanhoto;
  pnCanhoto->SetVisible(!paisagem_);
  pnCanhoto->SetHeight(49 + canhoto);
  recebimentoCanhoto_->SetHeight(49 + canhoto);
  for (TRpPanel* c : celulasCanhoto_) c->SetHeight(29 + canhoto);
  nfeCanhoto_->SetHeight(49 + canhoto);
  serieCanhoto_->SetTop(33 + g.NrDocCanhoto);
  lbNrSerieCanhoto->SetTop(33 + g.NrDocCanhoto);
  Sobre(meNrDocCanhoto, lbNrDocCanhoto);
  Sobre(meNrSerieCanhoto, lbNrSerieCanhoto);
  const int yp = paisagem_ ? 0 : 53 + canhoto;
  // The main row as high as the lines of the DANFE box or of the key area ask; the rows below it
  // as high as their values' lines.
  const int caixa = g.ES + g.NrDoc + g.NrSerie;
  const int principal = 112 + std::max(caixa, g.Chave);
  const int y3 = yp + principal, h3 = kLinha + g.Natureza;
  const int y4 = y3 + h3, h4 = kLinha + g.Inscricoes;
  imLogo->SetBounds(x0, yp + 4, 103, 103);
  const int emitente = w - 103 - 413;
  auto cabecalho = [this](TRpLabel* label, const String& texto, int x, int y, int largura, int altura,
                          TFontStyles estilo, TRpTextAlignment al) {
    label->SetBounds(x, y, largura, altura);
    label->Font()->SetHeight(-(altura - 2));
    label->Font()->SetStyle(estilo);
    label->SetAlignment(al);
    label->SetCaption(texto);
  };
  // Frames: issuer, DANFE box, key area, the two rows below.
  headerCaixas_[0]->SetBounds(x0, yp, 103, principal);
  headerCaixas_[1]->SetBounds(x0 + 103, yp, emitente, principal);
  headerCaixas_[2]->SetBounds(x0 + w - 413, yp, 104, principal);
  headerCaixas_[3]->SetBounds(x0 + w - 309, yp, 309, principal);
  headerCaixas_[4]->SetBounds(x0, y3, 399, h3);
  headerCaixas_[5]->SetBounds(x0 + 399, y3, w - 399, h3);
  headerCaixas_[6]->SetBounds(x0, y4, 301, h4);
  headerCaixas_[7]->SetBounds(x0 + 301, y4, 209, h4);
  headerCaixas_[8]->SetBounds(x0 + 510, y4, w - 510, h4);
  std::size_t f = 0;
  auto fixo = [&](const String& texto, int x, int y, int largura, int altura, TFontStyles estilo, TRpTextAlignment al) {
    cabecalho(headerFixos_[f++], texto, x, y, largura, altura, estilo, al);
  };
  fixo(u"Identificação do Emitente", x0 + 105, yp + 3, emitente - 4, 13, fsBold, kCentro);
  meEmitente->SetBounds(x0 + 107, yp + 20, emitente - 8, 88);
  const int xd = x0 + w - 413;
  fixo(u"DANFE", xd, yp + 2, 104, 13, fsBold, kCentro);
  fixo(u"DOCUMENTO AUXILIAR", xd, yp + 16, 104, 10, fsBold, kCentro);
  fixo(u"DA NOTA FISCAL", xd, yp + 26, 104, 10, fsBold, kCentro);
  fixo(u"ELETRÔNICA", xd, yp + 36, 104, 10, fsBold, kCentro);
  fixo(u"0 - ENTRADA", xd + 6, yp + 50, 70, 10, 0, kEsquerda);
  fixo(u"1 - SAÍDA", xd + 6, yp + 60, 70, 10, 0, kEsquerda);
  lbES->SetBounds(xd + 80, yp + 52, 16, 16);
  // The values start past the widest caption, "SÉRIE:"; each line below the lines above it.
  const int yNr = yp + 73 + g.ES, ySerie = yNr + 11 + g.NrDoc, yFolha = ySerie + 11 + g.NrSerie;
  fixo(u"Nº:", xd + 4, yNr, 30, 10, fsBold, kEsquerda);
  lbNrDoc->SetBounds(xd + 35, yNr, 67, 10);
  fixo(u"SÉRIE:", xd + 4, ySerie, 30, 10, fsBold, kEsquerda);
  lbNrSerie->SetBounds(xd + 35, ySerie, 67, 10);
  fixo(u"FL.:", xd + 4, yFolha, 30, 10, fsBold, kEsquerda);
  lbFolha->SetBounds(xd + 35, yFolha, 67, 10);
  const int xk = x0 + w - 309;
  fixo(u"CONTROLE DO FISCO", xk + 2, yp + 1, 305, 7, fsItalic, kEsquerda);
  bcChave->SetBounds(xk + 6, yp + 9, 297, 25);
  fixo(u"CHAVE DE ACESSO", xk + 2, yp + 36, 305, 7, fsItalic, kEsquerda);
  lbChaveFmt->SetBounds(xk + 2, yp + 44, 305, 13);
  meAutenticidade->SetBounds(xk + 2, yp + 62 + g.Chave, 305, 36);
  fixo(u"NATUREZA DA OPERAÇÃO", x0 + 2, y3 + 1, 395, 7, fsItalic, kEsquerda);
  lbNatOp->SetBounds(x0 + 2, y3 + 8, 395, 13);
  lbProtocoloLegenda->SetBounds(x0 + 401, y3 + 1, w - 403, 7);
  lbProtocolo->SetBounds(x0 + 401, y3 + 8, w - 403, 13);
  fixo(u"INSCRIÇÃO ESTADUAL", x0 + 2, y4 + 1, 297, 7, fsItalic, kEsquerda);
  lbEmitIE->SetBounds(x0 + 2, y4 + 8, 297, 13);
  fixo(u"INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO", x0 + 303, y4 + 1, 205, 7, fsItalic, kEsquerda);
  lbEmitIEST->SetBounds(x0 + 303, y4 + 8, 205, 13);
  fixo(u"CNPJ", x0 + 512, y4 + 1, w - 514, 7, fsItalic, kEsquerda);
  lbEmitCNPJ->SetBounds(x0 + 512, y4 + 8, w - 514, 13);
  for (auto [memo, label] : {std::pair{meES, lbES}, {meNrDoc, lbNrDoc}, {meNrSerie, lbNrSerie}, {meChaveFmt, lbChaveFmt},
                             {meProtocolo, lbProtocolo}, {meEmitIE, lbEmitIE}, {meEmitIEST, lbEmitIEST},
                             {meEmitCNPJ, lbEmitCNPJ}})
    Sobre(memo, label);
  bdEmit->SetHeight(y4 + h4 + 2);
}

void TFormDANFE::Dispoe() {
  const int x0 = Esquerda(), w = Largura();
  DispoeCabecalho();

  bdDest->SetHeight(DispoeBloco(Destinatario, 0) + 2);
  bdImposto->SetHeight(DispoeBloco(Imposto, 0) + 2);
  bdTransp->SetHeight(DispoeBloco(Transporte, 0) + 2);
  // In landscape the ISSQN block keeps clear of the product table's last rule, as the other blocks
  // keep clear of the one above them: its title runs along the whole of its row.
  bdISS1->SetHeight(DispoeBloco(Adicionais, DispoeBloco(ISSQN, paisagem_ ? kTopoISSQN : 0) + 2) + 2);
  if (paisagem_) DispoeTitulosEsquerdos();
  const TRpPanel* informacoes = Adicionais.Linhas[0][0].Caixa;
  meDados->SetBounds(informacoes->Left() + 2, informacoes->Top() + 9, informacoes->Width() - 4, meDados->Height());
  AjustaAdicionais();

  // Duplicates and products.
  dgFaturas->SetBounds(x0, dgFaturas->Top(), w, dgFaturas->Height());
  celulaFatura_->SetWidth(w / 3);
  lbDupValor->SetLeft(w / 3 - 84);
  Sobre(meDupValor, lbDupValor);
  lbTituloFaturas_->SetLeft(x0);
  lbTituloProdutos_->SetLeft(x0);
  fimProdutos_->SetBounds(x0, 0, w, 1);
  DispoeProdutos(largurasProdutos_);
  meObs->SetBounds(x0 + 20, 1, w - 28, 9);
  lbVerProc->SetBounds(x0, 1, w, 8);
  pnDocEsq->SetVisible(paisagem_);
}

void TFormDANFE::DispoeTitulosEsquerdos() {
  TBlocoDanfe* const blocos[] = {&Destinatario, &Imposto, &Transporte, &ISSQN, &Adicionais};
  // One size for every title: the design's when each text fits along its block and every
  // block's lines stand clear across its column; else 5 points.
  auto dispoe = [&](int altura) {
    bool livres = true;
    for (TBlocoDanfe* b : blocos) {
      for (TRpAngleLabel* t : b->TituloEsq) t->Font()->SetHeight(-altura);
      livres = DispoeLinhasTitulo(*b, LinhasDoBloco(*b)) && livres;
    }
    return livres;
  };
  bool cabem = true;
  for (TBlocoDanfe* b : blocos) {
    TRpAngleLabel* medida = b->TituloEsq[0];
    medida->Font()->SetHeight(-kTitulo);
    for (const String& texto : b->TextosEsq)
      if (medida->PictureSize(texto).cy > medida->Height()) cabem = false;
  }
  if (!cabem || !dispoe(kTitulo)) dispoe(kTituloMinimo);
}

bool TFormDANFE::DispoeLinhasTitulo(TBlocoDanfe& b, const std::vector<String>& linhas) {
  const int n = static_cast<int>(linhas.size());
  const int esquerda = Esquerda();
  // The column shared among the lines, each picture centred in its share. A share is even: a
  // centred label of odd width grows by a pixel to its right when it adjusts its bounds.
  for (int i = 0; i < kLinhasTitulo; ++i) {
    TRpAngleLabel* t = b.TituloEsq[i];
    t->SetVisible(i < n);
    if (i >= n) continue;
    const int x = (kTituloEsquerdo * i) / n, largura = (kTituloEsquerdo * (i + 1)) / n - x;
    t->SetBounds(esquerda + x, t->Top(), largura & ~1, t->Height());
    t->SetCaption(TrimRight(linhas[static_cast<std::size_t>(i)]));
  }
  return LinhasLivres(b.TituloEsq, n, esquerda, esquerda + kTituloEsquerdo);
}

void TFormDANFE::AjustaAdicionais() {
  std::vector<TCelulaDanfe>& linha = Adicionais.Linhas[0];
  const int topo = linha[0].Caixa->Top();
  const int altura = std::max(Adicionais.Alturas[0], meDados->Top() + meDados->Height() + 2 - topo);
  for (TCelulaDanfe& c : linha) c.Caixa->SetHeight(altura);
  for (TRpAngleLabel* t : Adicionais.TituloEsq) t->SetHeight(altura);
  bdISS1->SetHeight(topo + altura + 2);
}

void TFormDANFE::DispoeProdutos(const std::vector<int>& larguras) {
  const int x0 = Esquerda(), w = Largura();
  int fixo = 0;
  for (int l : larguras) fixo += l;
  const int descricao = std::max(20, w - fixo);
  int x = x0;
  auto coloca = [&](TRpPanel* cab, TRpPanel* cel, int largura, bool aliquota) {
    cab->SetBounds(x, aliquota ? 9 : 0, largura, aliquota ? 11 : 20);
    cel->SetBounds(x, 0, largura, bdProdutos->Height());
    x += largura;
  };
  auto coluna = [&](int i) {
    const int largura = larguras[static_cast<std::size_t>(i)];
    if (i == cAICMS) CabAliquotas->SetBounds(x, 0, larguras[cAICMS] + larguras[cAIPI], 9);
    coloca(CabColuna[i], CelColuna[i], largura, i >= cAICMS);
    lbColuna[i]->SetWidth(largura - lbColuna[i]->Left() - 2);
    CabRotulo[i]->SetWidth(largura - 2);
    meColuna[i]->SetBounds(CelColuna[i]->Left() + lbColuna[i]->Left(), lbColuna[i]->Top(), lbColuna[i]->Width(),
                           meColuna[i]->Height());
  };
  coluna(cCod);
  coloca(CabDescricao, CelDescricao, descricao, false);
  CabDescricao->Controls(0)->SetWidth(descricao - 2);
  meDescricao->SetBounds(CelDescricao->Left() + 1, 1, descricao - 8, meDescricao->Height());
  for (int i = cNCM; i < NumColunas; ++i) coluna(i);
}

void TFormDANFE::ModoPaisagem() {
  Carregando();
  paisagem_ = true;
  Dispoe();
  Carregado();
  rpDANFE->PageSetup()->SetOrientation(poLandscape);  // the report takes the page size only when not loading
  DispoeFaixa();
}

void TFormDANFE::ModoRetrato() {
  Carregando();
  paisagem_ = false;
  Dispoe();
  Carregado();
  rpDANFE->PageSetup()->SetOrientation(poPortrait);  // the report takes the page size only when not loading
}

// ---------------------------------------------------------------- data rows and watermark

void TFormDANFE::AjustaMarcaDagua(const TDANFE* r) {
  const TAmbiente ambiente = r ? r->Ambiente : abHomologacao;
  const TContingencia contingencia = r ? r->Contingencia : ctNormal;
  const char16_t* textos[3] = {nullptr, nullptr, nullptr};
  if (ambiente == abHomologacao) {
    textos[0] = u"VERSÃO DE TESTE";
    textos[1] = u"Este documento não tem validade";
    textos[2] = u"jurídica";
  } else if (contingencia == ctDPEC) {
    textos[0] = u"DANFE IMPRESSO EM CONTINGÊNCIA";
    textos[1] = u"DPEC REGULARMENTE RECEBIDA PELA RECEITA";
    textos[2] = u"FEDERAL DO BRASIL";
  } else if (contingencia == ctFS || contingencia == ctFSDA) {
    textos[0] = u"DANFE EM CONTINGÊNCIA";
    textos[1] = u"IMPRESSO EM DECORRÊNCIA DE PROBLEMAS";
    textos[2] = u"TÉCNICOS";
  }
  for (int i = 0; i < 3; ++i) {
    lbMarca[i]->SetVisible(textos[i] != nullptr);
    if (textos[i]) lbMarca[i]->SetCaption(textos[i]);
  }
  if (!textos[0]) return;
  // The group keeps its span and is centred on the page; the second label halfway. Each label
  // runs along the page's height between its margins, its text no longer than that.
  const int vao = lbMarca[2]->Left() + lbMarca[2]->Width() - lbMarca[0]->Left();
  const int esquerda = (rpDANFE->Width() - vao) / 2;
  lbMarca[0]->SetLeft(esquerda);
  lbMarca[2]->SetLeft(esquerda + vao - lbMarca[2]->Width());
  lbMarca[1]->SetLeft((lbMarca[0]->Left() + lbMarca[2]->Left()) / 2);
  const int altura = rpDANFE->ClientRect().Height();
  for (TRpAngleLabel* l : lbMarca) {
    l->SetHeight(altura);
    l->SetTop((rpDANFE->Height() - altura) / 2);
    AjustaMarca(l);
  }
}

void TFormDANFE::rpDANFEDataCount(TObject*, int& DataCount) { DataCount = DANFEs.Count(); }

void TFormDANFE::rpDANFENeedData(TObject*, bool& MoreData) {
  if (DANFEsImpressos < DANFEs.Count()) {
    DANFE = DANFEs.GetDANFEs(DANFEsImpressos);
    ++DANFEsImpressos;
    MoreData = true;
  } else {
    DANFE = nullptr;
    MoreData = false;
  }
  AjustaMarcaDagua(DANFE ? DANFE : UltimoDANFE);
}

void TFormDANFE::rpDANFEBeforePrint(TObject*, bool&) {
  if (!UltimoDANFE) UltimoDANFE = DANFE;
  if (UltimoDANFE) lbVerProc->SetCaption(UltimoDANFE->VerProc);
  DANFEsImpressos = 0;
  DuplicatasImpressas = 0;
  ProdutosImpressas = 0;
}

// ---------------------------------------------------------------- header and blocks

void TFormDANFE::bdEmitBeforePrint(TObject*, bool&) {
  if (!UltimoDANFE) {
    UltimoDANFE = DANFE;
    Folha = 0;
  }
  TDANFE* d = UltimoDANFE;
  if (!d) return;
  TRpTextFitter& encaixe = *encaixe_;
  Mostra(encaixe, lbVerProc, nullptr, d->VerProc, kTexto);
  ++Folha;
  const String recebemos = Recebemos(*d);
  Texto(meRecebemos, encaixe.Box(*meRecebemos, recebemos));
  lbRecebemosEsq->SetCaption(paisagem_ ? AoLongo(lbRecebemosEsq, recebemos) : recebemos);
  const bool protocolo = !d->Protocolo.empty();
  lbProtocoloLegenda->SetCaption(protocolo ? u"PROTOCOLO DE AUTORIZAÇÃO DE USO" : u"DADOS DA NF-E");
  TCrescimentos g;
  g.Natureza = Mostra(encaixe, lbProtocolo, meProtocolo, protocolo ? d->Protocolo : String(), kIdentificador);
  meAutenticidade->SetVisible(protocolo);
  g.NrDocCanhoto = Mostra(encaixe, lbNrDocCanhoto, meNrDocCanhoto, d->NrDoc, kIdentificador);
  g.NrDoc = Mostra(encaixe, lbNrDoc, meNrDoc, d->NrDoc, kIdentificador);
  g.NrSerieCanhoto = Mostra(encaixe, lbNrSerieCanhoto, meNrSerieCanhoto, d->NrSerie, kIdentificador);
  g.NrSerie = Mostra(encaixe, lbNrSerie, meNrSerie, d->NrSerie, kIdentificador);
  imLogo->Picture()->SetGraphic(d->Logo());
  // Every line in the box: a smaller font first; without the empty line when even the smallest
  // would cut the text; only then the last line cut.
  const String linhas = d->EmitEnd + u"\r\n" + d->EmitCidUF + u"\r\nFone: " + d->EmitFoneFax;
  String emitente = d->EmitRazao + u"\r\n\r\n" + linhas;
  String impresso = encaixe_->Box(*meEmitente, emitente);
  if (impresso != emitente) {
    emitente = d->EmitRazao + u"\r\n" + linhas;
    impresso = encaixe_->Box(*meEmitente, emitente);
  }
  Texto(meEmitente, impresso);
  g.ES = Mostra(encaixe, lbES, meES, d->ES, kIdentificador);
  bcChave->SetCaption(d->Chave);
  g.Chave = Mostra(encaixe, lbChaveFmt, meChaveFmt, d->ChaveFmt, kIdentificador);
  Mostra(encaixe, lbNatOp, nullptr, d->NatOp, kTexto);
  for (auto [label, memo, valor] : {std::tuple{lbEmitIE, meEmitIE, &d->EmitIE}, {lbEmitIEST, meEmitIEST, &d->EmitIEST},
                                    {lbEmitCNPJ, meEmitCNPJ, &d->EmitCNPJ}})
    g.Inscricoes = std::max(g.Inscricoes, Mostra(encaixe, label, memo, *valor, kIdentificador));
  // The rows as designed, grown by the values broken in them; laid out again while any grows, as
  // the report gives the header back its bounds after each page.
  if (g != crescimentos_ || g != TCrescimentos{}) {
    crescimentos_ = g;
    DispoeCabecalho();
  }
  // The record's last page number replaces the macro when the pages are rendered.
  const String macro = u"FOL" + d->NrDoc + d->NrSerie;
  lbFolha->SetCaption(IntToStr(Folha) + u"/{" + macro + u"}");
  rpDANFE->Pages()->Macros()->SetValues(macro, IntToStr(Folha));
}

bool TFormDANFE::Preenche(TBlocoDanfe& b, std::initializer_list<std::initializer_list<String>> valores,
                          std::initializer_list<int> extra) {
  bool mudou = false;
  const int* mais = extra.begin();
  std::size_t l = 0;
  for (const auto& linha : valores) {
    int cresce = mais != extra.end() ? *mais++ : 0;
    std::size_t c = 0;
    for (const String& v : linha) {
      const TCelulaDanfe& celula = b.Linhas[l][c++];
      cresce = std::max(cresce, Mostra(*encaixe_, celula.Valor, celula.Quebra, v, celula.Tipo));
    }
    // The row's height as laid out now: the report gives a band back its bounds after it prints.
    if (b.Crescimentos[l] != cresce || b.Linhas[l][0].Caixa->Height() != b.Alturas[l] + cresce) mudou = true;
    b.Crescimentos[l] = cresce;
    ++l;
  }
  return mudou;
}

void TFormDANFE::bdDestBeforePrint(TObject*, bool&) {
  if (!UltimoDANFE) UltimoDANFE = DANFE;
  const TDANFE* d = UltimoDANFE;
  if (!d) return;
  lbVerProc->SetCaption(d->VerProc);
  if (Preenche(Destinatario, {{d->DestRazao.substr(0, 73), d->DestCNPJ, d->Emissao},
                              {d->DestEnd, d->DestBairro, d->DestCEP, d->DataSaida},
                              {d->DestCid, d->DestFone, d->DestUF, d->DestIE, d->HoraSaida}}))
    bdDest->SetHeight(AlturaLinhas(Destinatario, Destinatario.Topo) + 2);
}

void TFormDANFE::bdImpostoBeforePrint(TObject*, bool&) {
  const TDANFE* d = UltimoDANFE;
  if (!d) return;
  if (Preenche(Imposto, {{d->BaseICMS, d->ValorICMS, d->BaseICMSST, d->ValorICMSST, d->TotalProdutos},
                         {d->ValorFrete, d->ValorSeguro, d->Desconto, d->OutrasDesp, d->ValorIPI, d->TotalNF}}))
    bdImposto->SetHeight(AlturaLinhas(Imposto, Imposto.Topo) + 2);
}

void TFormDANFE::bdTranspBeforePrint(TObject*, bool&) {
  const TDANFE* d = UltimoDANFE;
  if (!d) return;
  const String documento = !Trim(d->TraCNPJ).empty() ? d->TraCNPJ : d->TraCPF;
  // The freight mode's square at the value's place, its lines below the caption as a value's.
  const int cif = Mostra(*encaixe_, lbCIF, meCIF, d->CIF, kIdentificador);
  if (Preenche(Transporte,
               {{d->TraRazao, String(), d->TraANTT, d->VeicPlaca, d->VeicUF, documento},
                {d->TraEnd, d->TraCid, d->TraUF, d->TraIE},
                {d->VolQtd, d->VolEsp, d->VolMarca, d->VolNum, d->PesoBruto, d->PesoLiq}},
               {cif}))
    bdTransp->SetHeight(AlturaLinhas(Transporte, Transporte.Topo) + 2);
}

// ---------------------------------------------------------------- duplicates

void TFormDANFE::sdFaturasBeforePrint(TObject*, bool&) {
  DuplicatasImpressas = 0;
  // The grid's rows as high as the tallest cell: a value broken in lines grows its own.
  int altura = kAlturaFatura;
  if (const TDANFE* d = Corrente())
    for (int i = 0; i < d->Duplicatas().Count(); ++i)
      altura = std::max(altura, kAlturaFatura + MostraFatura(*d->Duplicatas().GetDuplicatas(i)));
  if (dgFaturas->Height() == altura) return;
  dgFaturas->SetHeight(altura);
  celulaFatura_->SetHeight(altura);
}

void TFormDANFE::sdFaturasNeedData(TObject*, bool& MoreData) {
  ++DuplicatasImpressas;
  MoreData = Corrente() && DuplicatasImpressas <= Corrente()->Duplicatas().Count();
}

void TFormDANFE::dgFaturasBeforePrint(TObject*, bool&) {
  const TDANFE* d = Corrente();
  if (!d || DuplicatasImpressas < 1 || DuplicatasImpressas > d->Duplicatas().Count()) return;
  MostraFatura(*d->Duplicatas().GetDuplicatas(DuplicatasImpressas - 1));
}

int TFormDANFE::MostraFatura(const TDuplicata& dup) {
  TRpTextFitter& encaixe = *encaixe_;
  return std::max({Mostra(encaixe, lbDupVenc, meDupVenc, dup.Venc, kNumero),
                   Mostra(encaixe, lbDupDoc, meDupDoc, dup.Doc, kIdentificador),
                   Mostra(encaixe, lbDupValor, meDupValor, dup.Valor, kNumero)});
}

// ---------------------------------------------------------------- products

void TFormDANFE::sdProdutosBeforePrint(TObject*, bool&) {
  ProdutosImpressas = 0;
  const TDANFE* d = Corrente();
  if (!d) return;
  // The summary's height with the record's values, so that the filler rows after the products
  // leave room for all of it.
  PreencheSumario(*d);
  TRpTextMetrics& metricas = CurrentTextMetrics();
  // The row labels' font as designed (a label keeps the size its last value shrank it to), and at
  // the smallest size a value shrinks to.
  TFont fonte, menor;
  fonte.Assign(lbColuna[cCod]->Font());
  fonte.SetHeight(-kAlturaProduto);
  menor.Assign(&fonte);
  menor.SetSize(kRpFitMinPoints);
  const TProdutoList& produtos = d->Produtos();
  int comprimento[NumColunas];
  std::copy(std::begin(kMinimos), std::end(kMinimos), comprimento);
  // An identifier's longest value at the smallest size: letters are wider than the zeros a length
  // is measured in (a number's widest characters are its digits).
  int identificador[NumColunas] = {};
  // A rate's widest value at the design size.
  int aliquota[NumColunas] = {};
  bool observacao = false;
  String cst;
  for (int i = 0; i < produtos.Count(); ++i) {
    const TProduto& p = *produtos.GetProdutos(i);
    for (int c = 0; c < NumColunas; ++c) {
      const String& texto = TextoColuna(p, c, cst);
      comprimento[c] = std::max(comprimento[c], static_cast<int>(texto.size()));
      if (c != cCod && TipoColuna(c) == kIdentificador)
        identificador[c] = std::max(identificador[c], metricas.TextWidth(menor, StringToWin1252(texto)));
      if (c >= cAICMS) aliquota[c] = std::max(aliquota[c], metricas.TextWidth(fonte, StringToWin1252(texto)));
    }
    if (!Trim(p.Obs).empty()) observacao = true;
  }
  std::vector<int> larguras(NumColunas), pisos(NumColunas), cabecas(NumColunas);
  const int aliquotas = metricas.TextWidth(*CabRotulo[cAICMS]->Font(), StringToWin1252(u"ALÍQUOTAS"));
  for (int c = 0; c < NumColunas; ++c) {
    const std::size_t i = static_cast<std::size_t>(c);
    // The head label's right edge in its cell: its caption's extent from its left.
    const int direita =
        CabRotulo[c]->Left() + metricas.TextWidth(*CabRotulo[c]->Font(), StringToWin1252(CabRotulo[c]->Caption()));
    const std::string zeros(static_cast<std::size_t>(comprimento[c] + 2), '0');
    const int w = std::max(direita, metricas.TextWidth(fonte, zeros));
    larguras[i] = lbColuna[c]->Left() + w + 2;
    // A rate column as designed while its widest value fits there on the label's line, else as
    // wide as that line.
    if (c >= cAICMS)
      larguras[i] = std::max(kLargurasProjeto[c],
                             lbColuna[c]->Left() + LineLead(kDireita, fonte) + aliquota[c] + 2);
    // A column gives way down to its design width, or to what its longest value takes at the
    // smallest size (right-aligned) when that is more; a column of numbers then down to what its
    // head takes (the two rates share the head "ALÍQUOTAS"), its values breaking at their
    // separators.
    const std::string justos(static_cast<std::size_t>(comprimento[c]), '0');
    const int valor = std::max(identificador[c], metricas.TextWidth(menor, justos));
    pisos[i] = std::max(kLargurasProjeto[c], lbColuna[c]->Left() + valor + metricas.TextWidth(menor, "1") + 2);
    cabecas[i] = TipoColuna(c) == kNumero ? direita + 2 : pisos[i];
    if (c >= cAICMS) cabecas[i] = std::max(cabecas[i], (aliquotas + 5) / 2);
  }
  // The code down to the width of its minimum length.
  const std::string minimo(static_cast<std::size_t>(kMinimos[cCod] + 2), '0');
  pisos[cCod] = cabecas[cCod] = lbColuna[cCod]->Left() + metricas.TextWidth(fonte, minimo) + 2;
  larguras = CabeNaLargura(std::move(larguras), pisos, cabecas, Largura());
  largurasProdutos_ = larguras;
  DispoeProdutos(larguras);
  bdProdutos->SetHeight(metricas.TextHeight(fonte) + 2 * lbColuna[cCod]->Top());
  alturaLinhaProduto_ = bdProdutos->Height();
  for (int c = 0; c < NumColunas; ++c) {
    CelColuna[c]->SetHeight(bdProdutos->Height());
    if (c != cCod) CelColuna[c]->Borders()->SetDrawLeft(!observacao);
  }
  CelDescricao->SetHeight(bdProdutos->Height());
  CelDescricao->Borders()->SetDrawLeft(!observacao);
}

void TFormDANFE::sdProdutosNeedData(TObject*, bool& MoreData) {
  ++ProdutosImpressas;
  MoreData = Corrente() && ProdutosImpressas <= Corrente()->Produtos().Count();
}

void TFormDANFE::bdProdutosBeforePrint(TObject*, bool& PrintIt) {
  const TDANFE* d = Corrente();
  if (!d || ProdutosImpressas > d->Produtos().Count()) {
    for (int c = 0; c < NumColunas; ++c) {
      lbColuna[c]->SetCaption(String());
      lbColuna[c]->SetVisible(true);
      meColuna[c]->SetVisible(false);
    }
    quebrados_ = false;
    Texto(meDescricao, String());
    AjustaLinhaProduto();
    // A filler row that would leave no room for the summary after the table is not printed,
    // which ends the filling.
    const int resto = sdProdutos->GetRelativeFooterRow(true) - sdProdutos->RelativePagerRow();
    if (resto < bdProdutos->Height() + bdISS1->Height() + bdProdutosFim->Height()) PrintIt = false;
    return;
  }
  const TProduto& p = *d->Produtos().GetProdutos(ProdutosImpressas - 1);
  // Each value on its label's line; one too wide for its column even at 5 points breaks inside
  // it, in lines that grow the row.
  String cst;
  quebrados_ = false;
  for (int c = 0; c < NumColunas; ++c)
    quebrados_ = encaixe_->Cell(*lbColuna[c], *meColuna[c], TextoColuna(p, c, cst), TipoColuna(c)) || quebrados_;
  String descricao = Trim(p.Desc);
  if (Presente(p.XPed) && Presente(p.ItemPed))
    descricao += u"\r\nNº Ped / Item: " + p.XPed + u" / " + p.ItemPed;
  else if (Presente(p.XPed))
    descricao += u"\r\nNº Ped: " + p.XPed;
  else if (Presente(p.ItemPed))
    descricao += u"\r\nNº Item: " + p.ItemPed;
  Texto(meDescricao, descricao);
  AjustaLinhaProduto();
}

void TFormDANFE::AjustaLinhaProduto() {
  // The row as high as its description's lines, or those of a value broken in its cell, with the
  // margin kept above them, below them too.
  int altura = std::max(alturaLinhaProduto_, 2 * meDescricao->Top() + meDescricao->ComputeSize().Y);
  if (quebrados_)
    for (TRpMemo* m : meColuna)
      if (m->Visible()) altura = std::max(altura, 2 * m->Top() + m->ComputeSize().Y);
  bdProdutos->SetHeight(altura);
  if (CelDescricao->Height() == altura) return;
  std::vector<TRpCustomControl*> celulas(std::begin(CelColuna), std::end(CelColuna));
  celulas.push_back(CelDescricao);
  bdProdutos->SetChildHeights(celulas, altura);
}

void TFormDANFE::TratarValoresImpostosVazios(TObject*, String& Text, bool&) {
  if (Text.empty() && !Trim(meDescricao->Lines()->Text()).empty()) Text = u"0,00";
}

void TFormDANFE::bdDetalhesBeforePrint(TObject*, bool& PrintIt) {
  const TDANFE* d = Corrente();
  if (!d || ProdutosImpressas < 1 || ProdutosImpressas > d->Produtos().Count()) {
    PrintIt = false;
    return;
  }
  const String obs = Trim(d->Produtos().GetProdutos(ProdutosImpressas - 1)->Obs);
  PrintIt = !obs.empty();
  if (PrintIt) Texto(meObs, obs);
}

// ---------------------------------------------------------------- summary and strip

void TFormDANFE::bdISS1BeforePrint(TObject*, bool&) {
  const TDANFE* d = Corrente();
  if (!d) return;
  PreencheSumario(*d);
  // Whole on the next page when it fits on one below the page header; otherwise cut between
  // two lines of its text, page after page.
  const int pagina = rpDANFE->ClientRect().Height() - bdEmit->Height() - bdRodape->Height();
  bdISS1->SetIntegralHeight(bdISS1->Height() <= pagina);
}

void TFormDANFE::PreencheSumario(const TDANFE& d) {
  // The additional data below the ISSQN row as high as it grows.
  if (Preenche(ISSQN, {{d.InscMun, d.TotalServ, d.BaseISS, d.TotalISS}})) {
    AlturaLinhas(Adicionais, AlturaLinhas(ISSQN, ISSQN.Topo) + 2);
    meDados->SetTop(Adicionais.Linhas[0][0].Caixa->Top() + 9);
  }
  Texto(meDados, d.Dados);
  AjustaAdicionais();
}

void TFormDANFE::bdISS1AfterPrint(TObject*) { UltimoDANFE = nullptr; }

void TFormDANFE::pnDocEsqBeforePrint(TObject*, bool&) {
  const TDANFE* d = Corrente();
  if (!d) return;
  const int numero = Mostra(*encaixe_, lbNrDocEsq, meNrDocEsq, d->NrDoc, kIdentificador);
  const int serie = Mostra(*encaixe_, lbNrSerieEsq, meNrSerieEsq, d->NrSerie, kIdentificador);
  if (numero != faixa_[0] || serie != faixa_[1]) {
    faixa_[0] = numero;
    faixa_[1] = serie;
    DispoeFaixa();
  }
  // Along what the number and the series leave of the strip, which shows only in landscape.
  const String recebemos = Recebemos(*d);
  lbRecebemosEsq->SetCaption(paisagem_ ? AoLongo(lbRecebemosEsq, recebemos) : recebemos);
}
