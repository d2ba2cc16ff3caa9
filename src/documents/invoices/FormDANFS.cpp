#include "documents/invoices/FormDANFS.h"

#include "documents/invoices/DanfsTextos.h"
#include "documents/invoices/InvoiceCells.h"
#include "documents/invoices/NfseUtils.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/engine/RpTextFit.h"

namespace {

constexpr TRpTextAlignment kEsquerda = TRpTextAlignment::taLeftJustify;
constexpr TRpTextAlignment kCentro = TRpTextAlignment::taCenter;
constexpr TRpTextAlignment kDireita = TRpTextAlignment::taRightJustify;
constexpr TRpFitKind kTexto = TRpFitKind::fkText;
constexpr TRpFitKind kNumero = TRpFitKind::fkNumber;
constexpr TRpFitKind kIdentificador = TRpFitKind::fkIdentifier;

// The designed geometry the address memos and the service line grow from.
constexpr int kAlturaEndereco = 12, kAlturaServico = 14;
constexpr int kAlturaPrestador = 99, kTopoTomador = 211, kAlturaTomador = 108, kAlturaCab = 369;

// Where a control stands: its site and bounds in report pixels.
enum Sitio { Cab, P10, P9, P14, P41, P30, B4, Q0, Q1, Q2, Q3 };  // Q: the title block's boxes
struct Caixa {
  Sitio Pai;
  int X, Y, W, H;
};

// Arial of that character height in pixels, fixed size, placed in its site.
template <class T>
T* Controle(TFormDANFS* form, TWinControl* pai, const char16_t* nome, int altura, bool negrito,
            TRpTextAlignment alinhamento, const Caixa& caixa) {
  T* control = new T(form);  // owned by the form
  if (nome && *nome) control->SetName(nome);
  control->Font()->SetName(u"Arial");
  control->Font()->SetHeight(-altura);
  control->Font()->SetStyle(negrito ? TFontStyles(fsBold) : TFontStyles(0));
  control->SetAlignment(alinhamento);
  control->SetAutoSize(false);
  control->SetParent(pai);
  control->SetBounds(caixa.X, caixa.Y, caixa.W, caixa.H);
  return control;
}

// The fixed captions: text, height, bold, alignment, place.
struct Titulo {
  const char16_t* Texto;
  int Altura;
  bool Negrito;
  TRpTextAlignment Alinhamento;
  Caixa Onde;
};
// Boxes of the values panel: five to a row 143 px wide, or four 179 px wide.
constexpr Caixa Cinco(int coluna, int y, int h) { return {P30, 2 + 143 * coluna, y, 141, h}; }
constexpr Caixa Quatro(int coluna, int y, int h) { return {P30, 2 + 179 * coluna, y, 177, h}; }
const Titulo kTitulos[] = {
    {u"SECRETARIA DE FINANÇAS", 13, true, kCentro, {P10, 2, 44, 548, 20}},
    {u"NOTA FISCAL ELETRÔNICA DE SERVIÇO - NFS-e", 13, true, kCentro, {P10, 2, 76, 548, 20}},
    {u"Número da Nota", 8, true, kCentro, {Q0, 1, 2, 163, 12}},
    {u"Data e Hora Emissão", 8, true, kCentro, {Q1, 1, 2, 163, 12}},
    {u"Número RPS", 8, true, kCentro, {Q2, 1, 2, 163, 12}},
    {u"Código de Verificação", 8, true, kCentro, {Q3, 1, 2, 163, 12}},
    {u"DADOS DO PRESTADOR DE SERVIÇO", 11, true, kCentro, {P9, 2, 1, 714, 14}},
    {u"CNPJ/CPF:", 8, false, kEsquerda, {P9, 156, 17, 110, 12}},
    {u"Inscrição Municipal:", 8, false, kEsquerda, {P9, 156, 29, 110, 12}},
    {u"Razão Social/Nome:", 8, false, kEsquerda, {P9, 156, 41, 110, 12}},
    {u"Endereço:", 8, false, kEsquerda, {P9, 156, 53, 110, 12}},
    {u"Telefone:", 8, false, kEsquerda, {P9, 156, 67, 110, 12}},
    {u"Município:", 8, false, kEsquerda, {P9, 156, 81, 110, 12}},
    {u"UF:", 8, false, kEsquerda, {P9, 600, 81, 30, 12}},
    {u"DADOS DO TOMADOR DE SERVIÇO", 11, true, kCentro, {P14, 2, 1, 714, 14}},
    {u"CNPJ/CPF:", 8, false, kEsquerda, {P14, 4, 17, 110, 12}},
    {u"Inscrição Municipal:", 8, false, kEsquerda, {P14, 4, 29, 110, 12}},
    {u"Razão Social/Nome:", 8, false, kEsquerda, {P14, 4, 41, 110, 12}},
    {u"Endereço:", 8, false, kEsquerda, {P14, 4, 53, 110, 12}},
    {u"Email:", 8, false, kEsquerda, {P14, 4, 67, 110, 12}},
    {u"Município:", 8, false, kEsquerda, {P14, 4, 79, 110, 12}},
    {u"UF:", 8, false, kEsquerda, {P14, 600, 79, 30, 12}},
    {u"Telefone:", 8, false, kEsquerda, {P14, 4, 91, 110, 12}},
    {u"CODIGO DO SERVIÇO / ATIVIDADE", 11, true, kCentro, {Cab, 0, 321, 718, 14}},
    {u"DISCRIMINAÇÃO DOS SERVIÇOS", 11, true, kCentro, {Cab, 0, 353, 718, 14}},
    {u"Ref. Competência: ", 8, false, kDireita, {Cab, 540, 355, 120, 12}},
    {u"DETALHAMENTO ESPECÍFICO DA CONSTRUÇÃO CIVIL", 11, true, kCentro, {P41, 2, 2, 714, 14}},
    {u"DETALHAMENTO DE VALORES", 11, true, kCentro, {P30, 2, 2, 714, 14}},
    {u"PIS(R$)", 8, true, kCentro, Cinco(0, 20, 12)},
    {u"COFINS(R$)", 8, true, kCentro, Cinco(1, 20, 12)},
    {u"IR(R$)", 8, true, kCentro, Cinco(2, 20, 12)},
    {u"INSS(R$)", 8, true, kCentro, Cinco(3, 20, 12)},
    {u"CSSLL(R$)", 8, true, kCentro, Cinco(4, 20, 12)},
    {u"Valor da Deduções(R$)", 8, true, kCentro, Quatro(0, 56, 12)},
    {u"Descontos Incondicionados(R$)", 8, true, kCentro, Quatro(1, 56, 12)},
    {u"Descontos Condicionados(R$)", 8, true, kCentro, Quatro(2, 56, 12)},
    {u"Outras Retenções(R$)", 8, true, kCentro, Quatro(3, 56, 12)},
    {u"VALOR TOTAL DA NOTA", 11, true, kCentro, {P30, 2, 94, 714, 14}},
    {u"Valor Líquido da Nota(R$)", 8, true, kCentro, Cinco(0, 134, 12)},
    {u"Base de Cálculo(R$)", 8, true, kCentro, Cinco(1, 134, 12)},
    {u"Alíquota(%)", 8, true, kCentro, Cinco(2, 134, 12)},
    {u"Valor do ISS(R$)", 8, true, kCentro, Cinco(3, 134, 12)},
    {u"ISS a Reter", 8, true, kCentro, Cinco(4, 134, 12)},
    {u"VALOR DO CRÉDITO GERADO", 11, true, kCentro, {P30, 2, 174, 714, 14}},
};

// The labels that the handlers fill: member, name, height, bold, alignment, place.
struct Rotulo {
  TRpLabel* TFormDANFS::*Membro;
  const char16_t* Nome;
  int Altura;
  bool Negrito;
  TRpTextAlignment Alinhamento;
  Caixa Onde;
};
// The title block's values a clear pixel inside their boxes' rules, where their lines may reach.
const Rotulo kRotulos[] = {
    {&TFormDANFS::lbDadosDaPrefeitura, u"lbDadosDaPrefeitura", 13, true, kCentro, {P10, 2, 12, 548, 20}},
    {&TFormDANFS::lbNumeroNota, u"lbNumeroNota", 8, false, kCentro, {Q0, 2, 14, 161, 12}},
    {&TFormDANFS::lbDataHoraEmissao, u"lbDataHoraEmissao", 8, false, kCentro, {Q1, 2, 14, 161, 12}},
    {&TFormDANFS::lbNumeroRSP, u"lbNumeroRSP", 8, false, kCentro, {Q2, 2, 14, 161, 12}},
    {&TFormDANFS::lbCodigoVerificacao, u"lbCodigoVerificacao", 8, false, kCentro, {Q3, 2, 14, 161, 12}},
    {&TFormDANFS::lbCNPJCPFPestador, u"lbCNPJCPFPestador", 8, false, kEsquerda, {P9, 266, 17, 448, 12}},
    {&TFormDANFS::lbInscMunPrestador, u"lbInscMunPrestador", 8, false, kEsquerda, {P9, 266, 29, 448, 12}},
    {&TFormDANFS::lbRazaoSocialNomePrestador, u"lbRazaoSocialNomePrestador", 8, false, kEsquerda, {P9, 266, 41, 448, 12}},
    {&TFormDANFS::lbTelefonePrestador, u"lbTelefonePrestador", 8, false, kEsquerda, {P9, 266, 67, 448, 12}},
    {&TFormDANFS::lbMunicipioPrestador, u"lbMunicipioPrestador", 8, false, kEsquerda, {P9, 266, 81, 330, 12}},
    {&TFormDANFS::lbUFPrestador, u"lbUFPrestador", 8, false, kEsquerda, {P9, 630, 81, 84, 12}},
    {&TFormDANFS::lbCNPJCPFTomador, u"lbCNPJCPFTomador", 8, false, kEsquerda, {P14, 114, 17, 600, 12}},
    {&TFormDANFS::lbInscMunTomador, u"lbInscMunTomador", 8, false, kEsquerda, {P14, 114, 29, 600, 12}},
    {&TFormDANFS::lbRazaoSocialNomeTomador, u"lbRazaoSocialNomeTomador", 8, false, kEsquerda, {P14, 114, 41, 600, 12}},
    {&TFormDANFS::lbEmailTomador, u"lbEmailTomador", 8, false, kEsquerda, {P14, 114, 67, 600, 12}},
    {&TFormDANFS::lbMunicipioTomador, u"lbMunicipioTomador", 8, false, kEsquerda, {P14, 114, 79, 482, 12}},
    {&TFormDANFS::lbUFTomador, u"lbUFTomador", 8, false, kEsquerda, {P14, 630, 79, 84, 12}},
    {&TFormDANFS::lbTelefoneTomador, u"lbTelefoneTomador", 8, false, kEsquerda, {P14, 114, 91, 600, 12}},
    {&TFormDANFS::lbCompetencia, u"lbCompetencia", 8, false, kEsquerda, {Cab, 660, 355, 58, 12}},
    {&TFormDANFS::RpLabel47, u"RpLabel47", 8, false, kDireita, {B4, 418, 0, 300, 10}},
    {&TFormDANFS::lbConstrucaoCivil, u"lbConstrucaoCivil", 11, false, kCentro, {P41, 2, 20, 714, 16}},
    {&TFormDANFS::lbPIS, u"lbPIS", 11, false, kCentro, Cinco(0, 34, 16)},
    {&TFormDANFS::lbCOFINS, u"lbCOFINS", 11, false, kCentro, Cinco(1, 34, 16)},
    {&TFormDANFS::lbIR, u"lbIR", 11, false, kCentro, Cinco(2, 34, 16)},
    {&TFormDANFS::lbINSS, u"lbINSS", 11, false, kCentro, Cinco(3, 34, 16)},
    {&TFormDANFS::lbCSSLL, u"lbCSSLL", 11, false, kCentro, Cinco(4, 34, 16)},
    {&TFormDANFS::lbValorDeducoes, u"lbValorDeducoes", 11, false, kCentro, Quatro(0, 70, 16)},
    {&TFormDANFS::lbDescontosIncondicionados, u"lbDescontosIncondicionados", 11, false, kCentro, Quatro(1, 70, 16)},
    {&TFormDANFS::lbDescontosCondicionados, u"lbDescontosCondicionados", 11, false, kCentro, Quatro(2, 70, 16)},
    {&TFormDANFS::lbOutrasRetencoes, u"lbOutrasRetencoes", 11, false, kCentro, Quatro(3, 70, 16)},
    {&TFormDANFS::lbTotalServicos, u"lbTotalServicos", 11, true, kCentro, {P30, 2, 110, 714, 16}},
    {&TFormDANFS::lbValorLiquidoNota, u"lbValorLiquidoNota", 11, false, kCentro, Cinco(0, 148, 16)},
    {&TFormDANFS::lbBaseCalculo, u"lbBaseCalculo", 11, false, kCentro, Cinco(1, 148, 16)},
    {&TFormDANFS::lbAliquota, u"lbAliquota", 11, false, kCentro, Cinco(2, 148, 16)},
    {&TFormDANFS::lbValorISS, u"lbValorISS", 11, false, kCentro, Cinco(3, 148, 16)},
    {&TFormDANFS::lbISSReter, u"lbISSReter", 11, false, kCentro, Cinco(4, 148, 16)},
    {&TFormDANFS::lbValorCreditoGerado, u"lbValorCreditoGerado", 11, true, kCentro, {P30, 2, 190, 714, 16}},
};

void Linhas(TRpMemo* memo, const String& texto) {
  TStringList linhas;
  linhas.Add(texto);
  memo->SetLines(&linhas);
}

TRpBand* Banda(TFormDANFS* form, const char16_t* nome, TRpBandType tipo, int altura) {
  auto* band = new TRpBand(form);
  band->SetName(nome);
  band->SetParent(form->rpDANFS);
  band->SetBandType(tipo);
  band->SetHeight(altura);
  return band;
}

TRpPanel* Painel(TFormDANFS* form, const char16_t* nome, TWinControl* pai, int y, int altura, int x = 0,
                 int largura = 718) {
  auto* panel = new TRpPanel(form);
  if (nome) panel->SetName(nome);
  panel->SetParent(pai);
  panel->SetBounds(x, y, largura, altura);
  panel->Borders()->SetSides(sdAll);
  return panel;
}

// Where a growth starts in a site: what lies at or below Abaixo (designed pixels) moves down by
// Pixels.
struct TCrescimento {
  int Abaixo, Pixels;
};

// Each control at its designed top lowered by every growth that starts at or above it; returns
// the growths' sum.
template <class Posicoes>
int Desloca(const Posicoes& controles, std::initializer_list<TCrescimento> crescimentos) {
  int total = 0;
  for (const TCrescimento& c : crescimentos) total += c.Pixels;
  for (const auto& p : controles) {
    int topo = p.Topo;
    for (const TCrescimento& c : crescimentos)
      if (c.Abaixo <= p.Topo) topo += c.Pixels;
    if (p.Controle->Top() != topo) p.Controle->SetTop(topo);
  }
  return total;
}

// The memo as high as its text; returns its growth over its designed height.
int Cresce(TRpMemo* memo, const String& texto, int projeto) {
  const int altura = GrownHeight(*memo, texto, projeto);
  memo->SetHeight(altura);
  return altura - projeto;
}

}  // namespace

TFormDANFS::TFormDANFS(TComponent* AOwner) : TForm(AOwner), encaixe_(std::make_unique<TRpTextFitter>()) {
  SetName(u"FormDANFS");
  rpDANFS = new TRpReport(this);  // A4 portrait, 10 mm margins
  rpDANFS->SetName(u"rpDANFS");
  rpDANFS->SetShowProgress(false);
  rpDANFS->OnNeedData = [this](TObject* sender, bool& more) { rpDANFSNeedData(sender, more); };
  BandCab = Banda(this, u"BandCab", btHeader, 369);
  RpBand1 = Banda(this, u"RpBand1", btDetail, 14);
  RpBand4 = Banda(this, u"RpBand4", btColumnFooter, 10);
  RpBand2 = Banda(this, u"RpBand2", btColumnFooter, 298);
  RpBand3 = Banda(this, u"RpBand3", btFooter, 17);
  RpPanel10 = Painel(this, u"RpPanel10", BandCab, 0, 112);
  RpPanel9 = Painel(this, u"RpPanel9", BandCab, 112, kAlturaPrestador);
  RpPanel14 = Painel(this, u"RpPanel14", BandCab, kTopoTomador, kAlturaTomador);
  pnServicos = Painel(this, u"pnServicos", RpBand2, 0, 298);
  RpPanel41 = Painel(this, u"RpPanel41", pnServicos, 0, 40);
  RpPanel30 = Painel(this, u"RpPanel30", pnServicos, 40, 258);
  TWinControl* const sitios[] = {BandCab,
                                 RpPanel10,
                                 RpPanel9,
                                 RpPanel14,
                                 RpPanel41,
                                 RpPanel30,
                                 RpBand4,
                                 caixasTitulo_[0] = Painel(this, nullptr, RpPanel10, 0, 28, 553, 165),
                                 caixasTitulo_[1] = Painel(this, nullptr, RpPanel10, 28, 28, 553, 165),
                                 caixasTitulo_[2] = Painel(this, nullptr, RpPanel10, 56, 28, 553, 165),
                                 caixasTitulo_[3] = Painel(this, nullptr, RpPanel10, 84, 28, 553, 165)};

  for (const Rotulo& r : kRotulos)
    this->*r.Membro = Controle<TRpLabel>(this, sitios[r.Onde.Pai], r.Nome, r.Altura, r.Negrito, r.Alinhamento, r.Onde);
  for (const Titulo& t : kTitulos) {
    TRpLabel* label = Controle<TRpLabel>(this, sitios[t.Onde.Pai], nullptr, t.Altura, t.Negrito, t.Alinhamento, t.Onde);
    label->SetCaption(t.Texto);
    Titulos.push_back(label);
  }

  imLogo = new TRpImage(this);
  imLogo->SetName(u"imLogo");
  imLogo->SetParent(RpPanel9);
  imLogo->SetBounds(4, 14, 144, 83);
  imLogo->SetCenter(true);
  imLogo->SetScaled(true);
  // The memos wrap and grow the site that holds them.
  auto memo = [this](const char16_t* nome, int altura, TRpTextAlignment alinhamento, TWinControl* pai, Caixa caixa) {
    TRpMemo* m = Controle<TRpMemo>(this, pai, nome, altura, false, alinhamento, caixa);
    m->SetWordWrap(true);
    m->SetBehavior(beSiteExpander);
    return m;
  };
  meEnderecoPrestador = memo(u"meEnderecoPrestador", 8, kEsquerda, RpPanel9, {P9, 266, 53, 448, kAlturaEndereco});
  meEnderecoTomador = memo(u"meEnderecoTomador", 8, kEsquerda, RpPanel14, {P14, 114, 53, 600, kAlturaEndereco});
  // A word wider than the memo breaks: nothing of an address runs past the block.
  meEnderecoPrestador->SetBreakLongWords(true);
  meEnderecoTomador->SetBreakLongWords(true);
  meServicos = memo(u"meServicos", 11, kCentro, BandCab, {Cab, 0, 336, 718, kAlturaServico});
  meServicos->SetBreakLongWords(true);
  DiscriminacaoSer = memo(u"DiscriminacaoSer", 11, kEsquerda, RpBand1, {Cab, 4, 0, 710, 14});
  // A word wider than the page breaks, into lines that the band grows with (RpBand1BeforePrint).
  DiscriminacaoSer->SetBreakLongWords(true);

  RpLabel47->SetCaption(u"Continua na próxima página...");
  RpLabel47->BeforePrint = [this](TObject* sender, String& text, bool& printIt) { RpLabel47BeforePrint(sender, text, printIt); };
  RpSystemInfo2 = new TRpSystemInfo(this);
  RpSystemInfo2->SetName(u"RpSystemInfo2");
  RpSystemInfo2->SetParent(RpBand3);
  RpSystemInfo2->Font()->SetName(u"Arial");
  RpSystemInfo2->Font()->SetHeight(-8);
  RpSystemInfo2->SetAutoSize(false);
  RpSystemInfo2->SetAlignment(kDireita);
  RpSystemInfo2->SetBounds(518, 2, 200, 12);
  RpSystemInfo2->SetInfo(itPagePreview);
  RpSystemInfo2->SetText(u"Pag.: # de #");

  auto imprime = [this](void (TFormDANFS::*handler)(TObject*, bool&)) {
    return [this, handler](TObject* sender, bool& printIt) { (this->*handler)(sender, printIt); };
  };
  RpPanel10->BeforePrint = imprime(&TFormDANFS::ImprimirDadosDaCabeca);
  RpPanel9->BeforePrint = imprime(&TFormDANFS::ImprimirDadosDoPrestador);
  RpPanel14->BeforePrint = imprime(&TFormDANFS::ImprimirDadosDoTomador);
  RpPanel41->BeforePrint = imprime(&TFormDANFS::ImprimirDadosConstrucaoCivil);
  RpPanel30->BeforePrint = imprime(&TFormDANFS::ImprimirDadosConstrucaoCivil);
  RpBand1->BeforePrint = imprime(&TFormDANFS::RpBand1BeforePrint);

  // An identifier's lines over its label, hidden until they show it.
  auto quebra = [this](TRpLabel* label) {
    TRpMemo* memo = MemoDeQuebra(this, label->Parent());
    memo->SetBounds(label->Left(), label->Top(), label->Width(), memo->Height());
    return memo;
  };
  meNumeroNota = quebra(lbNumeroNota);
  meNumeroRSP = quebra(lbNumeroRSP);
  meCodigoVerificacao = quebra(lbCodigoVerificacao);
  meCNPJCPFPestador = quebra(lbCNPJCPFPestador);
  meInscMunPrestador = quebra(lbInscMunPrestador);
  meTelefonePrestador = quebra(lbTelefonePrestador);
  meCNPJCPFTomador = quebra(lbCNPJCPFTomador);
  meInscMunTomador = quebra(lbInscMunTomador);
  meTelefoneTomador = quebra(lbTelefoneTomador);

  auto posicoes = [](TWinControl* pai, std::vector<TPosicao>& lista) {
    for (int i = 0; i < pai->ControlCount(); ++i) lista.push_back({pai->Controls(i), pai->Controls(i)->Top()});
  };
  posicoes(RpPanel9, prestador_);
  posicoes(RpPanel14, tomador_);
  posicoes(BandCab, cabecalho_);
}

TFormDANFS::~TFormDANFS() = default;

void TFormDANFS::Carrega(TNotaDeServico* ANotaDeServico) {
  FNotaDeServico = ANotaDeServico;
  FDiscriminacaoAux = QuebraDiscriminacao(ANotaDeServico->Servicos.Discriminacao);
  if (FDiscriminacaoAux.empty()) FDiscriminacaoAux.emplace_back();
  FIndice = 0;
  DispoeCabecalho();
}

void TFormDANFS::DispoeCabecalho() {
  bool imprime = true;
  ImprimirDadosDaCabeca(nullptr, imprime);
  ImprimirDadosDoPrestador(nullptr, imprime);
  ImprimirDadosDoTomador(nullptr, imprime);
  // The title block's boxes one below the other, each as high as its value takes.
  int titulo = 0;
  for (int i = 0; i < 4; ++i) {
    caixasTitulo_[i]->SetBounds(553, 28 * i + titulo, 165, 28 + crescimentoTitulo_[i]);
    titulo += crescimentoTitulo_[i];
  }
  RpPanel10->SetHeight(112 + titulo);
  // In each block, what lies below a row that grows (its CNPJ/CPF, its municipal registration,
  // its address, its phone) lower by as much.
  const TNotaDeServico& n = *FNotaDeServico;
  const int* p = crescimentoPrestador_;
  const int prestador = Desloca(
      prestador_, {{29, p[0]},
                   {41, p[1]},
                   {65, Cresce(meEnderecoPrestador, TextoEndereco(n.Prestador.Endereco), kAlturaEndereco)},
                   {79, p[2]}});
  RpPanel9->SetHeight(kAlturaPrestador + prestador);
  const int* t = crescimentoTomador_;
  const int tomador = Desloca(
      tomador_, {{29, t[0]},
                 {41, t[1]},
                 {65, Cresce(meEnderecoTomador, TextoEndereco(n.Tomador.Endereco), kAlturaEndereco)},
                 {103, t[2]}});
  RpPanel14->SetHeight(kAlturaTomador + tomador);
  const int servico = Cresce(meServicos, TextoServico(n.Servicos), kAlturaServico);
  Desloca(cabecalho_, {{112, titulo},
                       {kTopoTomador, prestador},
                       {kTopoTomador + kAlturaTomador, tomador},
                       {meServicos->Top() + kAlturaServico, servico}});
  BandCab->SetHeight(kAlturaCab + titulo + prestador + tomador + servico);
}

void TFormDANFS::rpDANFSNeedData(TObject*, bool& MoreData) {
  ++FIndice;
  MoreData = FIndice <= static_cast<int>(FDiscriminacaoAux.size());
  if (MoreData) Linhas(DiscriminacaoSer, FDiscriminacaoAux[static_cast<std::size_t>(FIndice - 1)]);
}

// The identifiers read from the XML have no length the reader enforces: each may break in its
// memo. The date and time, the competence and the amounts are the library's, of a bounded length
// that fits at 5 points: on their line.
void TFormDANFS::ImprimirDadosDaCabeca(TObject*, bool&) {
  const TNotaDeServico& n = *FNotaDeServico;
  TRpTextFitter& e = *encaixe_;
  Mostra(e, lbDadosDaPrefeitura, nullptr, TextoPrefeitura(n), kTexto);
  crescimentoTitulo_[0] = Mostra(e, lbNumeroNota, meNumeroNota, n.Numero, kIdentificador);
  crescimentoTitulo_[1] =
      Mostra(e, lbDataHoraEmissao, nullptr, FormatDateTime(u"dd/mm/yyyy hh:nn:ss", n.DataEmissao), kNumero);
  crescimentoTitulo_[2] = Mostra(e, lbNumeroRSP, meNumeroRSP, n.IndetificaoRSP.NumeroRSP, kIdentificador);
  crescimentoTitulo_[3] = Mostra(e, lbCodigoVerificacao, meCodigoVerificacao, n.CodigoVerficacao, kIdentificador);
}

void TFormDANFS::ImprimirDadosDoPrestador(TObject*, bool&) {
  const TNotaDeServico& n = *FNotaDeServico;
  const TPrestador& p = n.Prestador;
  TRpTextFitter& e = *encaixe_;
  crescimentoPrestador_[0] =
      Mostra(e, lbCNPJCPFPestador, meCNPJCPFPestador, FormataCNPJCPF(p.CPFCNPJ), kIdentificador);
  crescimentoPrestador_[1] = Mostra(e, lbInscMunPrestador, meInscMunPrestador, p.InscricaoMunicipal, kIdentificador);
  Mostra(e, lbRazaoSocialNomePrestador, nullptr, p.RazaoSocial, kTexto);
  Mostra(e, lbCompetencia, nullptr, FormatDateTime(u"yyyy/mm", n.Competencia), kNumero);
  Linhas(meEnderecoPrestador, TextoEndereco(p.Endereco));
  crescimentoPrestador_[2] =
      Mostra(e, lbTelefonePrestador, meTelefonePrestador, FormataTelefone(p.Contato.Telefone), kIdentificador);
  Mostra(e, lbUFPrestador, nullptr, p.Endereco.UF, kTexto);
  Mostra(e, lbMunicipioPrestador, nullptr, p.NomeDoMunicipio, kTexto);
  imLogo->SetPicture(n.Logomarca.get());
}

void TFormDANFS::ImprimirDadosDoTomador(TObject*, bool&) {
  const TTomador& t = FNotaDeServico->Tomador;
  TRpTextFitter& e = *encaixe_;
  crescimentoTomador_[0] = Mostra(e, lbCNPJCPFTomador, meCNPJCPFTomador, t.CPFCNPJ, kIdentificador);
  crescimentoTomador_[1] = Mostra(e, lbInscMunTomador, meInscMunTomador, t.InscricaoMunicipal, kIdentificador);
  Mostra(e, lbRazaoSocialNomeTomador, nullptr, t.RazaoSocial, kTexto);
  Linhas(meEnderecoTomador, TextoEndereco(t.Endereco));
  Mostra(e, lbEmailTomador, nullptr, t.Contato.Email, kTexto);
  Mostra(e, lbMunicipioTomador, nullptr, t.NomeDoMunicipio, kTexto);
  Mostra(e, lbUFTomador, nullptr, t.Endereco.UF, kTexto);
  crescimentoTomador_[2] =
      Mostra(e, lbTelefoneTomador, meTelefoneTomador, FormataTelefone(t.Contato.Telefone), kIdentificador);
}

void TFormDANFS::ImprimirDadosConstrucaoCivil(TObject*, bool&) {
  Mostra(*encaixe_, lbConstrucaoCivil, nullptr, TextoConstrucaoCivil(FNotaDeServico->ConstrucaoCivil), kTexto);
}

void TFormDANFS::RpBand1BeforePrint(TObject*, bool&) {
  ImprimirDadosDoServico();
  // A description line too wide for the page takes more lines: the memo grows with them, and its
  // band with it (the band's bounds are restored after it prints). One line keeps the designed height.
  const int altura = MeasureWrappedText(StringToWin1252(DiscriminacaoSer->Caption()), *DiscriminacaoSer->Font(),
                                        DiscriminacaoSer->Width(), true)
                         .cy;
  if (altura > DiscriminacaoSer->Height()) DiscriminacaoSer->SetHeight(altura);
}

void TFormDANFS::ImprimirDadosDoServico() {
  const TServico& s = FNotaDeServico->Servicos;
  const TValores& v = s.Valores;
  Linhas(meServicos, TextoServico(s));
  TRpTextFitter& e = *encaixe_;
  Mostra(e, lbPIS, nullptr, FormataValorDanfs(v.ValorPis), kNumero);
  Mostra(e, lbCOFINS, nullptr, FormataValorDanfs(v.ValorCofins), kNumero);
  Mostra(e, lbIR, nullptr, FormataValorDanfs(v.ValorIr), kNumero);
  Mostra(e, lbINSS, nullptr, FormataValorDanfs(v.ValorInss), kNumero);
  Mostra(e, lbCSSLL, nullptr, FormataValorDanfs(v.ValorCsll), kNumero);
  Mostra(e, lbValorDeducoes, nullptr, FormataValorDanfs(v.ValorDeducoes), kNumero);
  Mostra(e, lbDescontosIncondicionados, nullptr, FormataValorDanfs(v.DescontoIncondicionado), kNumero);
  Mostra(e, lbDescontosCondicionados, nullptr, FormataValorDanfs(v.DescontoCondicionado), kNumero);
  Mostra(e, lbOutrasRetencoes, nullptr, FormataValorDanfs(v.OutrasRetencoes), kNumero);
  Mostra(e, lbTotalServicos, nullptr, FormataValorDanfs(v.ValorServicos), kNumero);
  Mostra(e, lbValorLiquidoNota, nullptr, FormataValorDanfs(v.ValorLiquido), kNumero);
  Mostra(e, lbBaseCalculo, nullptr, FormataValorDanfs(v.BaseCalculo), kNumero);
  Mostra(e, lbAliquota, nullptr, FormataAliquota(v.Aliquota), kNumero);
  Mostra(e, lbValorISS, nullptr, FormataValorDanfs(v.ValorIss), kNumero);
  Mostra(e, lbISSReter, nullptr, TextoISSReter(v.IssRetido), kTexto);
  Mostra(e, lbValorCreditoGerado, nullptr, FormataValorDanfs(FNotaDeServico->ValorCredito), kNumero);
}

void TFormDANFS::RpLabel47BeforePrint(TObject*, String&, bool& PrintIt) {
  PrintIt = FIndice <= static_cast<int>(FDiscriminacaoAux.size());
}
