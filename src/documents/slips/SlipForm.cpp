/*
 * Builds and prints the collection slip report: bands, panels and texts are created in code, and
 * event handlers fill them from the query's current row. BuildForm makes the query and its data
 * source first and wraps the texts for fitting last. When a run starts, the report's handler drops
 * the state of the earlier run and saves the layout of the bank area. For each slip band,
 * ImprimirBloquete then puts that layout back, adapts it to the row's bank and hands the slip
 * number to the audit, which ConcluirAuditoria concludes later.
 */
#include "documents/slips/SlipForm.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "documents/slips/SlipBarcode.h"
#include "documents/slips/SlipBoxTexts.h"
#include "documents/slips/SlipQuery.h"
#include "facade/VtArquivos.h"
#include "facade/VtAuditLight.h"
#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ResLoader.h"
#include "platform/ui/Resources.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/engine/RpTextFit.h"
#include "reports/engine/RpUtils.h"

namespace {

constexpr int kLargura = 742;  // width of every band
constexpr int kEsquerda = 13;  // left edge of the compensation slip's boxes
// The two parts add up to 716, the width of the dotted line and of the payer box. Starting at 13
// they end at 729, which leaves 13 on the right of a 742 wide band. A change to one of these
// values needs the others and the literal 716 adjusted too.
constexpr int kParteEsquerda = 500;
constexpr int kColunaDireita = 216;
constexpr int kFolgaBarras = 5;  // paper between the Pagador box and the bars (1.3 mm)

}  // namespace

// The fitter is created in the initialiser list because EncaixarTextos hands its raw pointer to
// the text handlers while the form is built. The class and its builder are registered once per
// process, however many forms are created; the builder's cast to a reference throws if it is given
// a form of another class.
TfrmRpEmiBolCodBarra::TfrmRpEmiBolCodBarra(TComponent* owner, TInherited tag)
    : TfrmRpDriver(owner, tag), encaixe_(std::make_unique<TRpTextFitter>()) {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterComponentClass({u"TfrmRpEmiBolCodBarra", u"TfrmRpDriver", nullptr, {}});
    RegisterFormBuilder(u"TfrmRpEmiBolCodBarra",
                        [](TComponent* form) { dynamic_cast<TfrmRpEmiBolCodBarra&>(*form).BuildForm(); });
  });
}

// The order matters. The data source needs the query, NewText binds to dsMain, and the bands built
// after rsdFat take it as their parent. EncaixarTextos comes last because it walks the components
// that exist by then and wraps the handlers they already have; a text created or given a handler
// after it would not be fitted.
void TfrmRpEmiBolCodBarra::BuildForm() {
  Slips = new TSlipQuery(this);
  Slips->SetName(u"Slips");
  dsMain = new TNqDataSource(this);
  dsMain->SetName(u"dsMain");
  dsMain->SetDataSet(Slips->dqrMain);

  rrpMain->SetShowProgress(false);
  rrpMain->SetDataSource(dsMain);
  rrpMain->SetFriendlyName(u"Bloquete_Cobranca");
  rrpMain->Margins()->SetLeftMargin(7);
  rrpMain->Margins()->SetTopMargin(6);
  rrpMain->Margins()->SetRightMargin(7);
  rrpMain->Margins()->SetBottomMargin(6);
  // Runs before the rows are printed and prepares what the slip handlers rely on.
  // GuardarDesenhoBanco must come before the first ImprimirBloquete, since AjustarImagensBanco
  // restores from what it saved. The payment place caption and the page breaking are set again
  // here, so values changed since the form was built do not last into the run.
  rrpMain->BeforePrint = [this](TObject*, bool&) {
    BoletosJahNumerados.clear();
    auditoria_.Descartar();  // a failed earlier preparation was rolled back
    Slips->dltSCL->Close();
    CarregaServicosReajuste(EmpresaSessao(), Slips->dltSCL, Slips->DtIni, Slips->DtFim);
    // The due dates are loaded just when one of the two memos that print them is visible. Vencidos
    // copes with the table being closed otherwise.
    if (RpMemoVencimentos->Visible() || RpMemoVencValor->Visible()) Slips->CarregarVencimentos();
    rlbLocPag->SetCaption(u"QUALQUER BANCO ATÉ O VENCIMENTO");
    GuardarDesenhoBanco();
    FixarCaixaInstrucoes();
    rsdFat->SetPageBreaking(pbBeforePrint);
    // The company logo is read once, from the row the query stands on at the start, and serves the
    // whole run.
    if (!Slips->dqrMain->IsEmpty()) CarregaImagemCampo(Slips->dqrMain->FieldByName(u"LOGOTIPO"), rimLogotipo->Picture());
  };

  BuildHeader();
  rsdFat = new TRpSubDetail(this);
  rsdFat->SetName(u"rsdFat");
  rsdFat->SetParent(rrpMain);
  rsdFat->SetFriendlyName(u"Informacoes_Bloquete");
  rsdFat->SetPageBreaking(pbBeforePrint);
  rsdFat->OnNeedData = [](TObject*, bool& more) { more = false; };  // services are not itemised
  BuildInvoiceHeader();
  BuildHiddenAreas();
  BuildFreeSpace();
  BuildSlip();
  EncaixarTextos();
}

void TfrmRpEmiBolCodBarra::DoCreate() {
  TfrmRpDriver::DoCreate();
  FormCreate();
}

TfrmRpEmiBolCodBarra::~TfrmRpEmiBolCodBarra() { FormDestroy(); }

// The bitmap is a buffer reused for the bank logos. The server's time is read once, so Vencidos
// compares the rows of a long run with the same moment.
void TfrmRpEmiBolCodBarra::FormCreate() {
  bmp = new TBitmap();
  DtAtual = DataHoraServidor(true);
}

// The bitmap has no owner component and is deleted here. Slips is owned by the form, so its tables
// are closed but it is not deleted; this runs in the destructor's body, before the base class is
// destroyed.
void TfrmRpEmiBolCodBarra::FormDestroy() {
  delete bmp;
  bmp = nullptr;
  Slips->dltVenc->Close();
  Slips->dltNumeraBoletos->Close();
  Slips->dttDadosExtras->Close();
}

// Both arguments are ignored: a message handed to this override is dropped.
void TfrmRpEmiBolCodBarra::ShowDriverMessage(const String&, int) {}

void TfrmRpEmiBolCodBarra::OpenQuery() { Slips->OpenQuery(); }

// Separate from the printing: ImprimirBloquete adds the entries, and the start of the next run
// discards what is held. Call it after a successful preparation and before another one begins.
void TfrmRpEmiBolCodBarra::ConcluirAuditoria() { auditoria_.Concluir(); }

// Keeps one record per receivable code and instalment number. A second call for the same pair
// overwrites the date and both percentages instead of adding a record. The key fields are written
// just for a new record, and the table is opened on first use, so callers need not prepare it.
void TfrmRpEmiBolCodBarra::AddDadosExtras(const String& Cre_Codigo, int Sequencial, TDateTime NovaDataVencimento,
                                          double NovoPercentualJuros, double NovoPercentualMulta) {
  TNqTempTable* extras = Slips->dttDadosExtras;
  if (!extras->Active()) extras->Open();
  if (extras->FindKey({Variant(Cre_Codigo), Variant(Sequencial)})) {
    extras->Edit();
  } else {
    extras->Append();
    extras->FieldByName(u"CRE_CODIGO")->SetAsString(Cre_Codigo);
    extras->FieldByName(u"SEQUENCIAL")->SetAsInteger(Sequencial);
  }
  extras->FieldByName(u"NOVADATAVENCIMENTO")->SetAsDateTime(NovaDataVencimento);
  extras->FieldByName(u"NOVOPERCENTUALJUROS")->SetAsFloat(NovoPercentualJuros);
  extras->FieldByName(u"NOVOPERCENTUALMULTA")->SetAsFloat(NovoPercentualMulta);
  extras->Post();
}

// ---------------------------------------------------------------- building

TRpLabel* TfrmRpEmiBolCodBarra::NewLabel(const char16_t* name, TWinControl* parent, int left, int top, int width,
                                         const String& caption, int size, bool bold) {
  auto* label = new TRpLabel(this);
  label->SetName(name);
  label->SetParent(parent);
  // The fixed size is what makes the label eligible for fitting, as EnvolveTexto passes over
  // auto-sized controls. The height follows the font: size 8 gives 14.
  label->SetAutoSize(false);
  label->SetBounds(left, top, width, size + 6);
  label->Font()->SetSize(size);
  if (bold) label->Font()->SetStyle(fsBold);
  label->SetTransparent(true);
  label->SetCaption(caption);
  return label;
}

// Creates a text bound to dsMain, which must exist already. With `visible` off the text still gets
// its name, field and place, so it can be shown later without being built. Like a label it has a
// fixed size, one unit higher for the same font.
TRpDBText* TfrmRpEmiBolCodBarra::NewText(const char16_t* name, TWinControl* parent, int left, int top, int width,
                                         const char16_t* field, int size, bool bold, bool visible) {
  auto* text = new TRpDBText(this);
  text->SetName(name);
  text->SetParent(parent);
  text->SetAutoSize(false);
  text->SetBounds(left, top, width, size + 7);
  text->Font()->SetSize(size);
  if (bold) text->Font()->SetStyle(fsBold);
  text->SetTransparent(true);
  text->SetDataSource(dsMain);
  text->SetDataField(field);
  text->SetVisible(visible);
  return text;
}

TRpPanel* TfrmRpEmiBolCodBarra::NewPanel(const char16_t* name, TWinControl* parent, int left, int top, int width,
                                         int height, bool framed) {
  auto* panel = new TRpPanel(this);
  panel->SetName(name);
  panel->SetParent(parent);
  // No alignment, so that the panel stays at the bounds given next instead of being placed by its
  // parent.
  panel->SetAlign(faNone);
  panel->SetBounds(left, top, width, height);
  panel->SetTransparent(true);
  if (framed) panel->Borders()->SetSides(sdAll);
  return panel;
}

TRpDBText* TfrmRpEmiBolCodBarra::NewBox(TWinControl* parent, int left, int top, int width, int height,
                                        const char16_t* labelName, const String& caption, const char16_t* textName,
                                        const char16_t* field) {
  // The panel's name comes from a running counter, so it depends on the order of the calls: a box
  // inserted in the middle renames the ones after it. The counter must also stay clear of the
  // names given by hand, such as RpPanel49.
  TRpPanel* box = NewPanel((u"RpPanel" + IntToStr(nextBox_++)).c_str(), parent, left, top, width, height);
  NewLabel(labelName, box, 2, 1, width - 4, caption, 6);
  // Without a text name there is no data text and the result is null, so callers that chain a call
  // onto the result must pass one. The text stands 15 above the lower edge: at 11 in a box 26 high
  // and at 8 in one 23 high.
  return textName ? NewText(textName, box, 2, height - 15, width - 6, field, 8) : nullptr;
}

// Reads the row the query is on at this moment. The handlers that use it get the right slip
// because they ask while the report prints that row; a value fetched earlier and kept would belong
// to another one.
String TfrmRpEmiBolCodBarra::Campo(const char16_t* name) const {
  return Slips->dqrMain->FieldByName(name)->AsString();
}

String TfrmRpEmiBolCodBarra::Banco() const { return Campo(u"BAN_NUMERO"); }

namespace {

TRpBand* NovaBanda(TComponent* owner, TWinControl* parent, const char16_t* name, const char16_t* friendly,
                   TRpBandType type, int height) {
  auto* band = new TRpBand(owner);
  band->SetName(name);
  band->SetParent(parent);
  band->SetBandType(type);
  // The band keeps the height passed in. The slip's geometry counts on this, since its panels are
  // placed by fixed positions.
  band->SetAutoExpand(false);
  band->SetHeight(height);
  band->SetFriendlyName(friendly);
  return band;
}

}  // namespace

void TfrmRpEmiBolCodBarra::BuildHeader() {
  RpBand1 = NovaBanda(this, rrpMain, u"RpBand1", u"Cabecalho", btColumnHeader, 98);
  rimLogotipo = new TRpImage(this);
  rimLogotipo->SetName(u"rimLogotipo");
  rimLogotipo->SetParent(RpBand1);
  rimLogotipo->SetBounds(0, 0, 200, 90);
  RpLabel1 = NewLabel(u"RpLabel1", RpBand1, 480, 35, 260, u"Boleto de Cobrança", 14, true);
  RpLabel1->SetAlignment(TRpTextAlignment::taRightJustify);
  // Bound to the stored due date, while the due dates printed elsewhere use DTVENCCalc, which can
  // carry a new one.
  NewText(u"RpDBText19", RpBand1, 480, 70, 100, u"DtVenc", 8, false, false);
}

void TfrmRpEmiBolCodBarra::BuildInvoiceHeader() {
  RpBand2 = NovaBanda(this, rsdFat, u"RpBand2", u"Informacoes_Cabecalho", btColumnHeader, 113);
  RpBand2->BeforePrint = [this](TObject*, bool&) { UsaEnderecoMain = false; };
  RpPanel3 = NewPanel(u"RpPanel3", RpBand2, 0, 0, kLargura, 16, false);
  RpPanel3->SetFriendlyName(u"Informacoes_Empresa_Fatura");
  qlbDadosEmp = NewLabel(u"qlbDadosEmp", RpPanel3, 2, 1, 596, u"EMPRESA CGC CGF", 8, true);
  qlbDadosEmp->BeforePrint = [this](TObject*, String& text, bool&) {
    text = Campo(u"EMP_NOME") + u"  CNPJ: " + MascaraCNPJCPF(Campo(u"EST_CNPJCPF"));
  };
  TRpDBText* fatura = NewText(u"RpDBText50", RpPanel3, 600, 1, 140, u"CRE_CODIGO", 8, true);
  fatura->SetAlignment(TRpTextAlignment::taRightJustify);
  // The code alone does not tell the instalments of one receivable apart, so the instalment number
  // follows: code 1234 and instalment 2 print as "1234/2". The bound field's own text is replaced.
  auto receberParcela = [this](TObject*, String& text, bool&) {
    text = Campo(u"CRE_CODIGO") + u"/" + Campo(u"SEQUENCIAL");
  };
  fatura->BeforePrint = receberParcela;

  // The payer's data: the name and the street take most of the width; each caption ends
  // before its value starts.
  RpPanel2 = NewPanel(u"RpPanel2", RpBand2, 0, 17, kLargura, 76);
  RpPanel2->SetFriendlyName(u"Informacoes_Cliente");
  struct Linha {
    const char16_t *label, *caption, *text, *field;
    int left, top, labelWidth, textWidth;
  };
  const Linha linhas[] = {
      {u"RpLabel10", u"Cliente:", u"RpDBText11", u"CLI_NOME", 4, 3, 90, 454},
      {u"RpLabel11", u"CNPJ / CPF:", u"RpDBText12", u"CNPJCPF", 554, 3, 62, 120},
      {u"RpLabel12", u"Endereco:", u"rdtEndereco", u"ENDLOGRADOURO", 4, 17, 90, 640},
      {u"RpLabel17", u"Cidade:", u"rdtCidade", u"CIDADE", 4, 31, 90, 202},
      {u"RpLabel21", u"UF:", u"rdtUF", u"MUN_UFD_SIGLA", 300, 31, 24, 28},
      {u"RpLabel15", u"Bairro:", u"rdtBairro", u"ENDBAIRRO", 360, 31, 44, 204},
      {u"RpLabel13", u"CEP:", u"rdtCEP", u"ENDCEP", 614, 31, 32, 90},
      {u"RpLabel19", u"Data Faturamento:", u"RpDBText18", u"DTEMISSAO", 4, 45, 90, 150},
      {u"RpLabel28", u"Data Vencimento:", u"RpDBText23", u"DTVENCCalc", 250, 45, 90, 120},
      {u"RpLabel22", u"Agente:", u"RpDBText21", u"COB_NOME", 470, 45, 44, 222},
  };
  // A value starts two units after its caption's width. The client's name starts at 4 + 90 + 2 =
  // 96 and ends at 550, just before the next caption at 554, so a wider entry needs the
  // neighbour's left edge checked.
  for (const Linha& l : linhas) {
    NewLabel(l.label, RpPanel2, l.left, l.top, l.labelWidth, l.caption, 7, true);
    NewText(l.text, RpPanel2, l.left + l.labelWidth + 2, l.top - 1, l.textWidth, l.field, 8);
  }
  NewLabel(u"RpLabel3", RpPanel2, 4, 59, 90, u"Data Impressão:", 7, true);
  auto* impressao = new TRpSystemInfo(this);
  impressao->SetName(u"RpSystemInfo3");
  impressao->SetParent(RpPanel2);
  impressao->SetAutoSize(false);
  impressao->SetBounds(96, 58, 120, 15);
  impressao->Font()->SetSize(8);

  // The text is looked up by the name given in the table above, and the cast is not checked. If
  // the name changes there, it has to change here too, or the assignment goes through a null
  // pointer. The other FindComponent calls in these builders have the same bond.
  auto* cnpj = static_cast<TRpDBText*>(FindComponent(u"RpDBText12"));
  cnpj->BeforePrint = [](TObject*, String& text, bool&) { text = MascaraCNPJCPF(text); };
  auto* endereco = static_cast<TRpDBText*>(FindComponent(u"rdtEndereco"));
  // The incoming text already holds the street from the bound field; number and complement are
  // read from the same row and added to it.
  endereco->BeforePrint = [this](TObject*, String& text, bool&) {
    text = text + u", " + Campo(u"ENDNUMERO") + u" " + Campo(u"ENDCOMPLEMENTO");
  };
  struct Oculto {
    const char16_t *name, *field;
  };
  const Oculto ocultos[] = {
      {u"RpDBText7", u"PIS"}, {u"RpDBText8", u"COFINS"}, {u"RpDBText9", u"CSL"}, {u"RpDBText10", u"DOCUMENTO"},
      {u"RpDBText16", u"ValorCalc"}, {u"RpDBText17", u"nossnumero"}, {u"RpDBText14", u"NFS_CODIGO"},
      {u"rdtClientePagador", u"PAG_NOME"}, {u"rdtCpfCnpjPagador", u"PAG_CNPJCPF"},
      {u"rdtEnderecoPagador", u"PAG_ENDLOGRADOURO"}, {u"rdtBairroPagador", u"PAG_ENDBAIRRO"},
      {u"rdtCepPagador", u"PAG_CEP"}, {u"rdtCidadePagador", u"PAG_CIDADE"}, {u"rdtUfPagador", u"PAG_MUN_UFD_SIGLA"},
      {u"RpDBText20", u"RG"}, {u"RpDBText56", u"CRS_Nome"}, {u"RpDBText57", u"REFERENCIA"},
      {u"rdtVDR_Titulo", u"VDR_Titulo"}, {u"RpDBText63", u"CLI_IDENTIFICADOR"}, {u"RpDBText64", u"MesAnoComp"},
  };
  // They share one spot because they are hidden. One that is made visible needs a place of its
  // own.
  for (const Oculto& o : ocultos) NewText(o.name, RpPanel2, 600, 59, 130, o.field, 8, false, false);
  static_cast<TRpDBText*>(FindComponent(u"rdtEnderecoPagador"))->BeforePrint = [this](TObject*, String& text, bool&) {
    text = text + u", " + Campo(u"PAG_ENDNUMERO") + u" " + Campo(u"PAG_ENDCOMPLEMENTO");
  };
  static_cast<TRpDBText*>(FindComponent(u"RpDBText64"))->BeforePrint = [](TObject*, String& text, bool&) {
    text = FormataAnoMes(text);
  };

  RpPanel4 = NewPanel(u"RpPanel4", RpBand2, 0, 94, kLargura, 18, false);
  RpPanel4->SetFriendlyName(u"Informacoes_Servicos");
  RpPanel5 = NewPanel(u"RpPanel5", RpPanel4, 0, 0, kLargura, 18);
  RpPanel5->SetFriendlyName(u"Discriminacao_Servicos");
  // The same switch decides here, in RpBand3 and in rbnSumSer, so the service captions, lines and
  // totals appear or vanish together.
  RpPanel5->BeforePrint = [this](TObject*, bool& printIt) { printIt = DiscriminaServicos; };
  NewLabel(u"RpLabel6", RpPanel5, 4, 2, 150, u"Serviços/Itens:", 7, true);
  NewLabel(u"RpLabel9", RpPanel5, 300, 2, 120, u"Modalidade/Quantidade", 7, true);
  NewLabel(u"RpLabel4", RpPanel5, 430, 2, 80, u"Vlr. Unitário", 7, true)->SetVisible(false);
  NewLabel(u"RpLabel7", RpPanel5, 520, 2, 60, u"Total:", 7, true);
  NewLabel(u"RpLabel5", RpPanel5, 590, 2, 70, u"Nesta Fatura:", 7, true);
  NewLabel(u"RpLabel2", RpPanel5, 670, 2, 70, u"Observação", 7, true);
}

// Creates the service and totals controls by name and parent alone. Fields and captions are empty
// and the positions overlap, so nothing here is a finished layout; a layout that uses these
// controls has to bind and place them.
void TfrmRpEmiBolCodBarra::BuildHiddenAreas() {
  RpBand3 = NovaBanda(this, rsdFat, u"RpBand3", u"Servicos", btDetail, 13);
  RpBand3->BeforePrint = [this](TObject*, bool& printIt) { printIt = DiscriminaServicos; };
  for (const char16_t* name : {u"RpDBText34", u"RpDBText5", u"RpDBText6", u"RpDBText1", u"RpDBText4", u"RpDBText13",
                               u"RpDBText36", u"RpDBText59", u"rdtGSE_Nome"})
    NewText(name, RpBand3, 0, 0, 60, u"", 7);
  for (const char16_t* name : {u"RpDBMemo1", u"RpDBMemo2"}) {
    auto* memo = new TRpDBMemo(this);
    memo->SetName(name);
    memo->SetParent(RpBand3);
    memo->SetBounds(0, 0, 60, 13);
  }
  rbnSumSer = NovaBanda(this, rsdFat, u"rbnSumSer", u"Linha", btColumnFooter, 87);
  rbnSumSer->BeforePrint = [this](TObject*, bool& printIt) { printIt = DiscriminaServicos; };
  for (const char16_t* name : {u"pnlISS", u"pnlIRRF", u"pnlINSS", u"pnlPISCOFINS", u"RpPanel57", u"rplNovoJurosOuMulta"})
    NewPanel(name, rbnSumSer, 0, 0, 100, 20, false);
  for (const char16_t* name : {u"RpLabel8", u"RpLabel18", u"RpLabel16", u"RpLabel20", u"RpLabel14", u"RpLabel23",
                               u"RpLabel42", u"RpLabel43", u"RpLabel45", u"RpLabel47", u"rlbReimpressao2aVia",
                               u"rlbNovoJuros", u"rlbNovaMulta", u"rlbTotalSegundaVia"})
    NewLabel(name, rbnSumSer, 0, 0, 60, u"", 7);
  for (const char16_t* name : {u"RpDBText2", u"RpDBText3", u"RpDBText54", u"RpDBText55", u"RpDBText58"})
    NewText(name, rbnSumSer, 0, 0, 60, u"", 7);
}

void TfrmRpEmiBolCodBarra::BuildFreeSpace() {
  rbnPropaganda = NovaBanda(this, rsdFat, u"rbnPropaganda", u"Espaco_Livre", btColumnFooter, 244);
  rbnPropaganda->BeforePrint = [this](TObject*, bool&) {
    // The band is printed again for further slips, so the memo is emptied first; otherwise the
    // readjustment lines of the slip before could stay in front of the new ones.
    rmoReajustes->Lines()->Clear();
    Slips->MontarReajustes(rmoReajustes->Lines());
  };
  const char16_t* paineis[] = {u"RpPanel1", u"RpPanel53", u"RpPanel54", u"RpPanel55"};
  // Four panels, 58 high and 60 apart: the last one runs from 180 to 238 and so ends inside the
  // band's 244.
  for (int i = 0; i < 4; ++i) {
    TRpPanel* panel = NewPanel(paineis[i], rbnPropaganda, 0, i * 60, kLargura, 58, false);
    panel->SetFriendlyName(u"Painel" + IntToStr(i + 1));
    panel->SetVisible(false);
  }
  auto memo = [this](const char16_t* name, int top) {
    auto* m = new TRpMemo(this);
    m->SetName(name);
    m->SetParent(rbnPropaganda);
    m->SetBounds(4, top, 730, 14);
    m->Font()->SetSize(7);
    m->SetVisible(false);
    return m;
  };
  rmoReajustes = memo(u"rmoReajustes", 4);
  // This memo prints the overdue dates and the next one the amounts. Their visibility when the run
  // starts also decides whether the due dates are loaded, so showing one later leaves it without
  // data.
  RpMemoVencimentos = memo(u"RpMemoVencimentos", 60);
  RpMemoVencimentos->BeforePrint = [this](TObject*, String& text, bool&) { text = Vencidos(false); };
  RpMemoVencValor = memo(u"RpMemoVencValor", 80);
  RpMemoVencValor->BeforePrint = [this](TObject*, String& text, bool&) { text = Vencidos(true); };
  struct Oculto {
    const char16_t *name, *field;
  };
  for (const Oculto& o : {Oculto{u"RpDBText22", u"DTEMISSAO"}, Oculto{u"RpDBText24", u"DTVENCCalc"},
                          Oculto{u"RpDBText25", u"ValorCalc"}, Oculto{u"RpDBText32", u"CRE_CODIGO"}}) {
    TRpDBText* text = NewText(o.name, rbnPropaganda, 4, 120, 150, o.field, 8, false, false);
    if (String(o.name) == u"RpDBText32")
      text->BeforePrint = [this](TObject*, String& t, bool&) { t = Campo(u"CRE_CODIGO") + u"/" + Campo(u"SEQUENCIAL"); };
  }
}

// Stacks three panels that fill the band exactly: the separator of 13, the cashier stub of 134 and
// the compensation slip of 373 make 520. A panel that grows needs the tops of those below it and
// the band's height changed as well.
void TfrmRpEmiBolCodBarra::BuildSlip() {
  rbnBloquete = NovaBanda(this, rsdFat, u"rbnBloquete", u"NAO_ALTERE_ESTAS_INFORMACOES", btSummary, 520);
  rbnBloquete->SetAlignToBottom(true);
  // Runs before the band is printed, so the bank's logo, name and positions are set by the time
  // its panels are drawn.
  rbnBloquete->BeforePrint = [this](TObject*, bool&) { ImprimirBloquete(); };

  RpPanel7 = NewPanel(u"RpPanel7", rbnBloquete, 0, 0, kLargura, 13, false);
  RpPanel7->SetFriendlyName(u"Separador");
  for (const auto& [name, field] : {std::pair{u"RpDBText37", u"CRE_CODIGO"}, std::pair{u"RpDBText51", u"DTEMISSAO"},
                                    std::pair{u"RpDBText52", u"DTVENCCalc"}, std::pair{u"RpDBText53", u"ValorCalc"}})
    NewText(name, RpPanel7, 0, 0, 100, field, 7, false, false);

  // Cashier stub: bank copy on the left, payer's receipt on the right.
  rplAut = NewPanel(u"rplAut", rbnBloquete, 0, 13, kLargura, 134, false);
  rplAut->SetFriendlyName(u"Via_Banco");
  rplAut->OnDraw = [](TObject*, TRpGraphicSurface* surface, const TRect& rect) {
    surface->Pen()->SetStyle(psDot);
    surface->Pen()->SetColor(clBlack);
    surface->MoveTo(rect.Left, rect.Top);
    surface->LineTo(rect.Right, rect.Top);
    // One unit up, so that the lower line falls inside the panel's rectangle.
    surface->MoveTo(rect.Left, rect.Bottom - 1);
    surface->LineTo(rect.Right, rect.Bottom - 1);
    surface->MoveTo(rect.Left + rect.Width() / 2, rect.Top);
    surface->LineTo(rect.Left + rect.Width() / 2, rect.Bottom);
  };
  const int metade = kLargura / 2;
  rlbNomeBanco = NewLabel(u"rlbNomeBanco", rplAut, 4, 4, 200, u"", 9, true);
  rimBanco2 = new TRpImage(this);
  rimBanco2->SetName(u"rimBanco2");
  rimBanco2->SetParent(rplAut);
  rimBanco2->SetBounds(4, 2, 95, 29);
  rimBanco2->SetVisible(false);
  qlbEmpresa = NewLabel(u"qlbEmpresa", rplAut, metade + 4, 4, 302, u"", 8, true);
  qlbEmpresa->BeforePrint = [this](TObject*, String& text, bool&) { text = Campo(u"EMP_NOME"); };
  NewLabel(u"RpLabel35", rplAut, 210, 4, 60, u"NumBanco", 9, true)->BeforePrint = [this](TObject*, String& text, bool&) {
    text = Campo(u"NumBanco");
  };
  NewText(u"RpDBText48", rplAut, metade + 310, 4, 60, u"NumBanco", 9, true);
  NewLabel(u"RpLabel32", rplAut, 4, 20, 150, u"Ficha de Caixa", 7, true);
  NewLabel(u"RpLabel33", rplAut, metade + 4, 20, 150, u"Recibo do Pagador", 7, true);
  // A counter of its own, apart from nextBox_: the twelve stub boxes below become RpPanel8 to
  // RpPanel19. One more box would take RpPanel20, so check that the name is still free.
  int caixa = 8;
  auto stub = [&](int left, int top, int width, const char16_t* labelName, const String& caption,
                  const char16_t* textName, const char16_t* field) {
    TRpPanel* box = NewPanel((u"RpPanel" + IntToStr(caixa++)).c_str(), rplAut, left, top, width, 24);
    NewLabel(labelName, box, 2, 1, width - 4, caption, 6);
    if (textName) NewText(textName, box, 2, 10, width - 6, field, 8);
  };
  struct Caixa {
    int left, top, width;
    const char16_t *labelName, *caption, *textName, *field;
  };
  // The right half repeats the left one, moved by half the width (371). The two boxes of a row
  // fill 360: 220 + 140, 120 + 240 and 180 + 180, so the left half ends at 364 and the right half
  // runs from 375 to 735. The rows start 24 apart, which is the height of a box.
  const Caixa caixas[] = {
      {4, 34, 220, u"RpLabel24", u"Agência/Código Beneficiário", u"RpDBText46", u"agencedente"},
      {224, 34, 140, u"RpLabel30", u"Número do Cartão", nullptr, nullptr},
      {4, 58, 120, u"RpLabel25", u"Data Documento", u"RpDBText26", u"DTEMISSAO"},
      {124, 58, 240, u"RpLabel29", u"Nosso Número", u"RpDBText47", u"nossnumero"},
      {4, 82, 180, u"RpLabel26", u"Data Vencimento", u"RpDBText27", u"DTVENCCalc"},
      {184, 82, 180, u"RpLabel27", u"Valor Pago R$", nullptr, nullptr},
      {metade + 4, 34, 220, u"RpLabel37", u"Agência/Código Beneficiário", u"RpDBText45", u"agencedente"},
      {metade + 224, 34, 140, u"RpLabel36", u"Número do Cartão", nullptr, nullptr},
      {metade + 4, 58, 120, u"RpLabel39", u"Data Documento", u"RpDBText28", u"DTEMISSAO"},
      {metade + 124, 58, 240, u"RpLabel40", u"Nosso Número", u"RpDBText40", u"nossnumero"},
      {metade + 4, 82, 180, u"RpLabel44", u"Data Vencimento", u"RpDBText29", u"DTVENCCalc"},
      {metade + 184, 82, 180, u"RpLabel41", u"Valor Pago R$", nullptr, nullptr},
  };
  for (const Caixa& c : caixas) stub(c.left, c.top, c.width, c.labelName, c.caption, c.textName, c.field);
  NewLabel(u"RpLabel31", rplAut, 4, 110, 300, u"Via Banco/Autenticação Mecânica", 6);
  NewLabel(u"RpLabel34", rplAut, metade + 4, 110, 300, u"Via Cliente/Autenticação Mecânica", 6);
  NewText(u"rdtLinha_Digitavel_Via_Banco", rplAut, 4, 120, 360, u"linhadigitavel", 7, false, false);
  NewText(u"rdtValor_Documento_Via_Banco", rplAut, metade + 4, 120, 200, u"ValorCalc", 7, false, false);

  // Compensation slip.
  RpPanel6 = NewPanel(u"RpPanel6", rbnBloquete, 0, 147, kLargura, 373, false);
  RpPanel6->SetFriendlyName(u"Via_Cliente");
  auto* pontilhado = new TRpDraw(this);
  pontilhado->SetName(u"rdrPontilhado");
  pontilhado->SetParent(RpPanel6);
  pontilhado->SetBounds(kEsquerda, 2, 716, 1);
  pontilhado->Borders()->SetDrawTop(true);
  pontilhado->Brush()->SetStyle(bsClear);
  rimBanco = new TRpImage(this);
  rimBanco->SetName(u"rimBanco");
  rimBanco->SetParent(RpPanel6);
  rimBanco->SetBounds(kEsquerda, 8, 95, 29);
  rlbNomeBanco2 = NewLabel(u"rlbNomeBanco2", RpPanel6, kEsquerda, 14, 190, u"Banco", 10, true);
  NewText(u"RpDBText49", RpPanel6, 210, 12, 60, u"NumBanco", 12, true);
  TRpDBText* linha = NewText(u"RpDBText39", RpPanel6, 275, 14, 454, u"linhadigitavel", 10, true);
  linha->SetAlignment(TRpTextAlignment::taRightJustify);

  const int direita = kEsquerda + kParteEsquerda;
  // `top` runs down the panel and each group adds its height: 36, four rows of 26 to 140, five of
  // 23 to 255, the 13 of RpPanel49 to 268, then the payer box and the gap to 313. The 60 high bars
  // end at 373, the panel's height, so there is no room to spare: a higher row pushes the bars out
  // of the band.
  int top = 36;
  const int h = 26;
  NewBox(RpPanel6, kEsquerda, top, kParteEsquerda, h, u"RpLabel57", u"Local de Pagamento", nullptr, nullptr);
  // A placeholder caption: the report's BeforePrint handler replaces it when a run starts. The
  // similar one of rlbCedente gives way to the company's name at printing.
  rlbLocPag = NewLabel(u"rlbLocPag", RpPanel6, kEsquerda + 2, top + 11, kParteEsquerda - 4, u"LOCAL DE PAGEMENTO", 8);
  TRpDBText* vencimento =
      NewBox(RpPanel6, direita, top, kColunaDireita, h, u"RpLabel61", u"Vencimento", u"RpDBText30", u"DTVENCCalc");
  vencimento->SetAlignment(TRpTextAlignment::taRightJustify);
  // Formats the date from the field's value, so the result does not depend on the display format
  // set on the field. The field is the calculated one, in line with the due factor in the codes.
  vencimento->BeforePrint = [this](TObject*, String& text, bool&) {
    text = DateToStr(Slips->dqrMain->FieldByName(u"DtVencCalc")->AsDateTime());
  };
  top += h;
  NewBox(RpPanel6, kEsquerda, top, kParteEsquerda, h, u"RpLabel60", u"Beneficiário", nullptr, nullptr);
  rlbCedente = NewLabel(u"rlbCedente", RpPanel6, kEsquerda + 2, top + 11, kParteEsquerda - 4, u"LOCAL DE PAGEMENTO", 8);
  rlbCedente->BeforePrint = [this](TObject*, String& text, bool&) { text = Campo(u"EMP_NOME"); };
  NewBox(RpPanel6, direita, top, kColunaDireita, h, u"RpLabel62", u"Agência/Código Beneficiário", u"RpDBText41",
         u"agencedente")
      ->SetAlignment(TRpTextAlignment::taRightJustify);
  top += h;
  NewBox(RpPanel6, kEsquerda, top, 100, h, u"RpLabel77", u"Data Documento", u"RpDBText31", u"DTEMISSAO");
  TRpDBText* numeroDoc =
      NewBox(RpPanel6, kEsquerda + 100, top, 100, h, u"RpLabel78", u"Número Documento", u"RpDBText38", u"CRE_CODIGO");
  numeroDoc->BeforePrint = [this](TObject*, String& text, bool&) {
    text = Campo(u"CRE_CODIGO") + u"/" + Campo(u"SEQUENCIAL");
  };
  for (const auto& [name, field] : {std::pair{u"RpDBText15", u"NFS_CODIGO"}, std::pair{u"RpDBText35", u"NFSe_CODIGO"},
                                    std::pair{u"rdtVDR_Titulo1", u"VDR_Titulo"}})
    NewText(name, RpPanel6, kEsquerda + 102, top + 11, 96, field, 8, false, false);
  NewBox(RpPanel6, kEsquerda + 200, top, 100, h, u"RpLabel80", u"Espécie Documento", nullptr, nullptr);
  rlbEspecieDoc = NewLabel(u"rlbEspecieDoc", RpPanel6, kEsquerda + 202, top + 11, 96, u"FAT", 8);
  // The correspondent switch is off, so the row's own bank and wallet decide and the correspondent
  // arguments are fillers. Bank 399 with wallet 1, for example, prints "PD".
  rlbEspecieDoc->BeforePrint = [this](TObject*, String& text, bool&) {
    text = EspecieDocumento(false, u"", Banco(), 0, Slips->dqrMain->FieldByName(u"CARTEIRA")->AsInteger());
  };
  NewBox(RpPanel6, kEsquerda + 300, top, 100, h, u"RpLabel81", u"Aceite", nullptr, nullptr);
  rlbAceite = NewLabel(u"rlbAceite", RpPanel6, kEsquerda + 302, top + 11, 96, u"N", 8);
  rlbAceite->BeforePrint = [this](TObject*, String& text, bool&) { text = TextoAceite(false, u"", Banco()); };
  NewBox(RpPanel6, kEsquerda + 400, top, 100, h, u"RpLabel82", u"Data Processamento", nullptr, nullptr);
  auto* processamento = new TRpSystemInfo(this);
  processamento->SetName(u"RpSystemInfo2");
  processamento->SetParent(RpPanel6);
  processamento->SetAutoSize(false);
  processamento->SetBounds(kEsquerda + 402, top + 11, 96, 14);
  processamento->Font()->SetSize(8);
  NewBox(RpPanel6, direita, top, kColunaDireita, h, u"RpLabel83", u"Nosso Número", u"RpDBText42", u"nossnumero")
      ->SetAlignment(TRpTextAlignment::taRightJustify);
  top += h;
  NewBox(RpPanel6, kEsquerda, top, 100, h, u"RpLabel90", u"Uso do Banco", nullptr, nullptr);
  rlbConvenio = NewLabel(u"rlbConvenio", RpPanel6, kEsquerda + 2, top + 11, 96, u"          ", 8);
  // Bank 453 prints the agreement code as stored. Bank 409, unless the wallet is 20, prints its
  // first four characters, a dash and the fifth: "12345" becomes "CVT 1234-5", and a code of four
  // characters or fewer has nothing after the dash. For other banks the box is left empty.
  rlbConvenio->BeforePrint = [this](TObject*, String& text, bool&) {
    const String banco = Banco();
    const String convenio = Campo(u"CONVENIO");
    if (banco == u"453") text = convenio;
    else if (banco == u"409" && Slips->dqrMain->FieldByName(u"CARTEIRA")->AsInteger() != 20)
      text = u"CVT " + convenio.substr(0, 4) + u"-" + (convenio.size() > 4 ? convenio.substr(4, 1) : String());
    else text.clear();
  };
  NewBox(RpPanel6, kEsquerda + 100, top, 100, h, u"RpLabel91", u"Carteira", nullptr, nullptr);
  rlbCarteira = NewLabel(u"rlbCarteira", RpPanel6, kEsquerda + 102, top + 11, 96, u"18", 8);
  rlbCarteira->BeforePrint = [this](TObject*, String& text, bool&) {
    // Mind the argument order: TextoCarteira takes the row's bank and wallet before the
    // correspondent's, while EspecieDocumento, EspecieMoeda and TextoAceite take the
    // correspondent's bank first. Swapped texts would still compile and select the wrong bank.
    text = TextoCarteira(false, Banco(), Slips->dqrMain->FieldByName(u"CARTEIRA")->AsInteger(), u"", 0);
  };
  NewBox(RpPanel6, kEsquerda + 200, top, 100, h, u"RpLabel92", u"Espécie", nullptr, nullptr);
  rlbEspecie = NewLabel(u"rlbEspecie", RpPanel6, kEsquerda + 202, top + 11, 96, u"R$", 8);
  rlbEspecie->BeforePrint = [this](TObject*, String& text, bool&) { text = EspecieMoeda(false, u"", Banco()); };
  NewBox(RpPanel6, kEsquerda + 300, top, 100, h, u"RpLabel93", u"Quantidade", nullptr, nullptr);
  NewBox(RpPanel6, kEsquerda + 400, top, 100, h, u"RpLabel94", u"Valor", nullptr, nullptr);
  NewBox(RpPanel6, direita, top, kColunaDireita, h, u"RpLabel95", u"1.(=) Valor do Documento", u"RpDBText43",
         u"ValorCalc")
      ->SetAlignment(TRpTextAlignment::taRightJustify);
  top += h;

  // Instructions on the left, the five amount boxes on the right; these rows are lower, so
  // that the barcode keeps its full height inside the band, clear of the Pagador box.
  const int hv = 23;
  // A single frame as high as the five amount boxes beside it, so both columns end on the same
  // line. The caption, the notice and the memo are laid over it as controls of RpPanel6, not as
  // its children; FixarCaixaInstrucoes relies on finding the frame among the memo's siblings.
  NewPanel((u"RpPanel" + IntToStr(nextBox_++)).c_str(), RpPanel6, kEsquerda, top, kParteEsquerda, 5 * hv);
  NewLabel(u"RpLabel38", RpPanel6, kEsquerda + 2, top + 1, 60, u"Instruções", 6);
  rlbTextobaBcUnbc = NewLabel(u"rlbTextobaBcUnbc", RpPanel6, kEsquerda + 64, top + 1, 430,
                              u"Instruções de responsabilidade do Beneficiário. Qualquer dúvida sobre este boleto, "
                              u"contate o Beneficiário.",
                              5);
  // The notice is printed for bank 409 alone; its text is left as it is.
  rlbTextobaBcUnbc->BeforePrint = [this](TObject*, String&, bool& printIt) { printIt = Banco() == u"409"; };
  rmoInstrucoes = new TRpMemo(this);
  rmoInstrucoes->SetName(u"rmoInstrucoes");
  rmoInstrucoes->SetParent(RpPanel6);
  rmoInstrucoes->SetAutoSize(false);  // the text fits its box (FixarCaixaInstrucoes)
  rmoInstrucoes->SetBounds(kEsquerda + 2, top + 12, kParteEsquerda - 4, 5 * hv - 14);
  rmoInstrucoes->Font()->SetSize(8);
  rmoInstrucoes->SetTransparent(true);
  rmoInstrucoes->SetBreakLongWords(true);
  // A template: the names in brackets are placeholders that are filled in for each slip when the
  // memo is printed.
  rmoInstrucoes->Lines()->SetText(
      u"PABX: [Telefone]\r\nApós o vencimento cobrar juros de R$ [JurosDiario] ao dia. Cobrar multa de [Multa] %.");
  rmoInstrucoes->BeforePrint = [this](TObject*, String& text, bool&) {
    String result;
    // The template is read from the memo's lines and the filled text goes into a separate string,
    // so the placeholders are still there for the next slip. The fitting is done here because
    // EncaixarTextos wraps labels, data texts and system information but not memos.
    Slips->MontarInstrucoes(rmoInstrucoes->Lines()->Text(), result);
    text = encaixe_->Box(*rmoInstrucoes, result);
  };
  NewBox(RpPanel6, direita, top, kColunaDireita, hv, u"RpLabel97", u"2.(-) Desconto/Abatimento", nullptr, nullptr);
  RpDBText44 = NewBox(RpPanel6, direita, top + hv, kColunaDireita, hv, u"RpLabel99",
                      u"3.(-) Outras Deduções/Abatimentos", u"RpDBText44", u"");
  // No field is bound when the form is built, so this has an effect once one is: the box then
  // still stays empty on slips of bank 104.
  RpDBText44->BeforePrint = [this](TObject*, String& text, bool&) {
    if (Banco() == u"104") text.clear();
  };
  NewBox(RpPanel6, direita, top + 2 * hv, kColunaDireita, hv, u"RpLabel54", u"4.(+) Multa/Mora", nullptr, nullptr);
  NewBox(RpPanel6, direita, top + 3 * hv, kColunaDireita, hv, u"RpLabel63", u"5.(+) Outros Acréscimos", nullptr,
         nullptr);
  NewBox(RpPanel6, direita, top + 4 * hv, kColunaDireita, hv, u"RpLabel58", u"6.(=) Valor Cobrado", nullptr, nullptr);
  top += 5 * hv;

  TRpPanel* unidade = NewPanel(u"RpPanel49", RpPanel6, kEsquerda, top, 716, 13);
  NewLabel(u"RpLabel59", unidade, 2, 1, 200, u"Unidade Beneficiária", 6);
  top += 13;
  TRpPanel* pagador = NewPanel((u"RpPanel" + IntToStr(nextBox_++)).c_str(), RpPanel6, kEsquerda, top, 716, 40);
  NewLabel(u"RpLabel46", pagador, 2, 1, 60, u"Pagador", 6);
  // The payer's name and street take the width; district and city share the third line.
  NewText(u"rdtCliente", pagador, 50, 2, 550, u"CLI_NOME", 8);
  // The first line of the payer box holds the name from 50 to 600 and the number from 604 to 710,
  // inside the box's width of 716. The postcode, district and city on the third line are spaced by
  // 4 in the same way and end at 710 too.
  TRpDBText* cnpj = NewText(u"RpDBText33", pagador, 604, 2, 106, u"CNPJCPF", 8);
  cnpj->SetAlignment(TRpTextAlignment::taRightJustify);
  cnpj->BeforePrint = [](TObject*, String& text, bool&) { text = MascaraCNPJCPF(text); };
  TRpDBText* endereco = NewText(u"rdtEndereco2", pagador, 50, 14, 660, u"ENDLOGRADOURO", 8);
  endereco->BeforePrint = [this](TObject*, String& text, bool&) {
    text = text + u", " + Campo(u"ENDNUMERO") + u" " + Campo(u"ENDCOMPLEMENTO");
  };
  NewText(u"rdtCEP2", pagador, 50, 26, 60, u"ENDCEP", 8);
  NewText(u"rdtBairro2", pagador, 114, 26, 250, u"ENDBAIRRO", 8);
  NewText(u"rdtCidade2", pagador, 368, 26, 342, u"CIDADE", 8)->BeforePrint = [this](TObject*, String& text, bool&) {
    text = text + u"-" + Campo(u"MUN_UFD_SIGLA");
  };
  struct Oculto {
    const char16_t *name, *field;
  };
  for (const Oculto& o :
       {Oculto{u"rdtClientePagador2", u"PAG_NOME"}, Oculto{u"rdtCpfCnpjPagador2", u"PAG_CNPJCPF"},
        Oculto{u"rdtEnderecoPagador2", u"PAG_ENDLOGRADOURO"}, Oculto{u"rdtBairroPagador2", u"PAG_ENDBAIRRO"},
        Oculto{u"rdtCepPagador2", u"PAG_CEP"}, Oculto{u"rdtCidadePagador2", u"PAG_CIDADE"},
        Oculto{u"rdtCodiogCliente", u"CLI_CODIGO"}, Oculto{u"rdtFAT_Codigo", u"FAT_CODIGO"},
        Oculto{u"RpDBText60", u"nossnumero"}, Oculto{u"RpDBText61", u"NFSe_CODIGO"},
        Oculto{u"RpDBText62", u"NFe_CodVeri"}})
    NewText(o.name, pagador, 460, 26, 250, o.field, 8, false, false);
  static_cast<TRpDBText*>(FindComponent(u"rdtEnderecoPagador2"))->BeforePrint = [this](TObject*, String& text, bool&) {
    text = text + u", " + Campo(u"PAG_ENDNUMERO") + u" " + Campo(u"PAG_ENDCOMPLEMENTO");
  };
  top += 40 + kFolgaBarras;

  // The bars are 60 high (15.9 mm); the panel ends with the band.
  RpPanel52 = NewPanel(u"RpPanel52", RpPanel6, kEsquerda, top, 423, 60, false);
  RpPanel52->SetFriendlyName(u"Via_Cliente_Painel");
  RpPanel52->OnDraw = [this](TObject*, TRpGraphicSurface* surface, const TRect& rect) {
    // One bitmap for every slip, white again before each one's bars.
    if (!barras_) barras_ = std::make_unique<TI2de5Bitmap>();
    barras_->SetSize(rect.Width(), rect.Height());
    // An empty rectangle has no first row to ask for, hence the test. The fill writes width x
    // height pixels from row 0 on, which relies on 32-bit pixels and on rows that follow one
    // another in memory without gaps. Without it, bars of the slip before could show between the
    // new ones.
    if (barras_->Width() > 0 && barras_->Height() > 0)
      std::fill_n(barras_->ScanLine(0), static_cast<std::size_t>(barras_->Width()) * barras_->Height(), 0x00FFFFFFu);
    DesenharI2de5(CodificarI2de5(Campo(u"cbarra")), barras_->Canvas());
    surface->StretchDraw(rect, barras_.get(), false);
  };
  TRpPanel* autenticacao = NewPanel(u"RpPanel50", RpPanel6, direita, top, kColunaDireita, 14, false);
  rlbAutMec = NewLabel(u"rlbAutMec", autenticacao, 2, 1, kColunaDireita - 4, u"Autenticação Mecânica", 6);
  rlbFichaCompensacao =
      NewLabel(u"rlbFichaCompensacao", RpPanel6, direita, top + 14, kColunaDireita - 2, u"Ficha de Compensação", 8, true);
}

// ---------------------------------------------------------------- printing

namespace {

// What each text of the slip prints, as the form declares it: a data text by its field (a layout may
// bind it to another), a label that a handler fills by its name, a system information (a date or a
// page number) as a number; any other is a free text.
bool Um(const String& nome, std::initializer_list<const char16_t*> nomes) {
  // The name is raised to capitals but the list is not, so the entries must be written in capitals
  // or they do not match. "DtVencCalc" and "DTVENCCalc" both match "DTVENCCALC".
  const String maiusculo = UpperCase(nome);
  return std::any_of(nomes.begin(), nomes.end(), [&](const char16_t* n) { return maiusculo == n; });
}

// The kind follows the field bound at the time of the call, not the control's name. A field that
// is in neither list, or none at all, counts as free text, so a new date, amount or code field
// printed here should be added to the list it belongs to.
TRpFitKind TipoDoTexto(const TRpCustomDBText& text) {
  const String& campo = text.DataField();
  if (Um(campo, {u"DTEMISSAO", u"DTVENC", u"DTVENCCALC", u"VALOR", u"VALORCALC", u"CRE_VALOR", u"ISS", u"IRRF",
                 u"INSS", u"PISCOFINSCSL", u"PIS", u"COFINS", u"CSL", u"DESCPREV", u"MESANOCOMP"}))
    return TRpFitKind::fkNumber;
  if (Um(campo, {u"CRE_CODIGO", u"CNPJCPF", u"PAG_CNPJCPF", u"ENDCEP", u"PAG_CEP", u"DOCUMENTO", u"NOSSNUMERO",
                 u"AGENCEDENTE", u"NUMBANCO", u"LINHADIGITAVEL", u"NFS_CODIGO", u"NFSE_CODIGO", u"NFE_CODVERI", u"RG",
                 u"VDR_TITULO", u"CLI_IDENTIFICADOR", u"CLI_CODIGO", u"FAT_CODIGO"}))
    return TRpFitKind::fkIdentifier;
  return TRpFitKind::fkText;
}

TRpFitKind TipoDoTexto(const TRpCustomLabel& label) {
  // The bank number, the document and currency species, the acceptance, the covenant and the wallet.
  return Um(label.Name(), {u"RPLABEL35", u"RLBESPECIEDOC", u"RLBACEITE", u"RLBCONVENIO", u"RLBCARTEIRA",
                           u"RLBESPECIE"})
             ? TRpFitKind::fkIdentifier
             : TRpFitKind::fkText;
}

// The overload is chosen by the control type EnvolveTexto is instantiated with, so it needs no
// test of the name or field.
TRpFitKind TipoDoTexto(const TRpCustomSystemInfo&) { return TRpFitKind::fkNumber; }

// Wraps the text event of a label, a data text or a system-information text.
template <class T>
void EnvolveTexto(TComponent* component, TRpTextFitter* encaixe) {
  // EncaixarTextos tries three types on each component; the cast gives null for a component that
  // is not of this type, and it is left alone.
  auto* control = dynamic_cast<T*>(component);
  if (!control || control->AutoSize()) return;  // an auto-sized text grows with its text
  // The handler in place is copied into the new one before it is replaced, so the original still
  // runs, and runs first. Assigning BeforePrint later would drop the fitting, and wrapping a
  // control twice would fit its text twice. The fitter is held as a plain pointer and has to
  // outlive the handlers; the form owns both.
  control->BeforePrint = [control, encaixe, anterior = control->BeforePrint](TObject* sender, String& text,
                                                                               bool& printIt) {
    // Gets the same text and flag by reference, so the fitting below sees the final text, for
    // example a masked CNPJ, and not the raw field.
    if (anterior) anterior(sender, text, printIt);
    // A text its own handler has suppressed is not fitted. The kind is asked for at each printing,
    // so a data text that has been bound to another field since the build is treated by the new
    // field.
    if (printIt) text = encaixe->Line(*control, text, TipoDoTexto(*control));
  };
}

}  // namespace

// Goes through the components owned by the form, which includes the labels and texts made by the
// builders because they pass the form as owner. Components of other types, such as panels and
// images, pass through unchanged.
void TfrmRpEmiBolCodBarra::EncaixarTextos() {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* component = Components(i);
    EnvolveTexto<TRpLabel>(component, encaixe_.get());
    EnvolveTexto<TRpDBText>(component, encaixe_.get());
    EnvolveTexto<TRpSystemInfo>(component, encaixe_.get());
  }
}

// Gives the instructions memo a fixed height when it has been set to grow with its text; a memo of
// fixed size is left as it is. The height runs down to the nearest obstacle. For the built
// positions, the memo's top is 152 and the frame around it ends at 255, so the limit is 254 and
// the height 254 - 1 - 152 = 101, the same as in BuildSlip.
void TfrmRpEmiBolCodBarra::FixarCaixaInstrucoes() {
  TRpMemo* memo = rmoInstrucoes;
  if (!memo->AutoSize()) return;
  TWinControl* pai = memo->Parent();
  const int topo = memo->Top(), esquerda = memo->Left(), direita = memo->Left() + memo->Width();
  int fundo = pai->Height();
  for (int i = 0; i < pai->ControlCount(); ++i) {
    const TControl* c = pai->Controls(i);
    // Controls that are hidden or that stand wholly to the left or right of the memo cannot limit
    // it. In the built layout this rules out the amount boxes, which start at 513 while the memo
    // ends at 511.
    if (c == memo || !c->Visible() || c->Left() >= direita || c->Left() + c->Width() <= esquerda) continue;
    const bool envolve = c->Left() <= esquerda && c->Left() + c->Width() >= direita;
    // A control that starts lower limits the memo by its top. One that starts at the same height
    // or above counts just if it spans the memo's whole width and reaches below its top, as a
    // frame does, and then limits it by its lower edge.
    if (c->Top() > topo) fundo = std::min(fundo, c->Top());
    else if (envolve && c->Top() + c->Height() > topo) fundo = std::min(fundo, c->Top() + c->Height() - 1);  // its rule
  }
  memo->SetAutoSize(false);
  // The memo ends one unit short of the limit. If the obstacle is too close, the height is 0
  // rather than negative.
  memo->SetHeight(std::max(0, fundo - 1 - topo));
}

// Saves the properties that AjustarImagensBanco changes for certain banks. The two methods must
// match: a further property changed there for one bank has to be saved here and restored there, or
// it carries over to the slips of the banks that follow.
void TfrmRpEmiBolCodBarra::GuardarDesenhoBanco() {
  desenho_.NomeBanco = rlbNomeBanco->BoundsRect();
  desenho_.NomeBanco2 = rlbNomeBanco2->BoundsRect();
  desenho_.Banco = rimBanco->BoundsRect();
  desenho_.Banco2 = rimBanco2->BoundsRect();
  desenho_.NomeBancoVisivel = rlbNomeBanco->Visible();
  desenho_.NomeBanco2Visivel = rlbNomeBanco2->Visible();
  desenho_.BancoVisivel = rimBanco->Visible();
  desenho_.Banco2Visivel = rimBanco2->Visible();
  desenho_.AutMecVisivel = rlbAutMec->Visible();
  desenho_.FichaAlinhamento = rlbFichaCompensacao->Alignment();
  desenho_.FichaFonte = rlbFichaCompensacao->Font()->Size();
  desenho_.FichaTexto = rlbFichaCompensacao->Caption();
}

// Starts from the saved layout, since the slip before may have belonged to another bank, and then
// applies the current bank's differences. `temLogo` tells whether a logo was loaded for this bank;
// it decides whether the name or the picture is shown where both claim the same place.
void TfrmRpEmiBolCodBarra::AjustarImagensBanco(const String& numeroBanco, bool temLogo) {
  rlbNomeBanco2->SetBoundsRect(desenho_.NomeBanco2);
  rlbNomeBanco->SetBoundsRect(desenho_.NomeBanco);
  rimBanco->SetBoundsRect(desenho_.Banco);
  rimBanco2->SetBoundsRect(desenho_.Banco2);
  rlbNomeBanco->SetVisible(desenho_.NomeBancoVisivel);
  rlbNomeBanco2->SetVisible(desenho_.NomeBanco2Visivel);
  rimBanco->SetVisible(desenho_.BancoVisivel);
  rimBanco2->SetVisible(desenho_.Banco2Visivel);
  rlbAutMec->SetVisible(desenho_.AutMecVisivel);
  rlbFichaCompensacao->SetAlignment(desenho_.FichaAlinhamento);
  rlbFichaCompensacao->Font()->SetSize(desenho_.FichaFonte);
  rlbFichaCompensacao->SetCaption(desenho_.FichaTexto);
  // Stays true for 104, 033, 756 and 399, whose logos take the place of the bank's name. For the
  // others the method ends before the names are moved or hidden.
  bool logoNoLugarDoNome = true;
  if (numeroBanco == u"389") {
    logoNoLugarDoNome = false;
    rimBanco->SetVisible(false);
    // The hidden logo's place goes to the name. From the built left edge of 13 a width of 194 ends
    // at 207, just before the bank number at 210.
    rlbNomeBanco2->SetBounds(rimBanco->Left(), rlbNomeBanco2->Top(), 194, rlbNomeBanco2->Height());
    rlbFichaCompensacao->SetAlignment(TRpTextAlignment::taRightJustify);
    rlbFichaCompensacao->Font()->SetSize(6);
    // Both captions are joined in one label, which is why the size drops to 6 and rlbAutMec is
    // hidden.
    rlbFichaCompensacao->SetCaption(u"Autenticação Mecânica / Ficha de Compensação");
    rlbAutMec->SetVisible(false);
  } else if (numeroBanco == u"104") {
    rimBanco2->SetLeft(17);
  } else if (numeroBanco == u"033" || numeroBanco == u"756") {
    const int largura = numeroBanco == u"033" ? 95 : 137;
    const int altura = numeroBanco == u"033" ? 29 : 33;
    // BuildSlip creates this stub logo hidden, so it has to be shown for these banks. For 104 and
    // 399 its visibility is left as the layout has it.
    rimBanco2->SetVisible(true);
    rimBanco2->SetBounds(17, rimBanco2->Top(), largura, altura);
    rimBanco->SetBounds(rimBanco->Left(), rimBanco->Top(), largura, altura);
  } else if (numeroBanco == u"399") {
    // Both logos get the same left edge and the size 137 x 33. If the stub logo is hidden, as it
    // is when built, the bank's name moves to its left edge instead.
    rimBanco2->SetLeft(rimBanco->Left());
    rimBanco->SetBounds(rimBanco->Left(), rimBanco->Top(), 137, 33);
    rimBanco2->SetBounds(rimBanco2->Left(), rimBanco2->Top(), 137, 33);
  } else {
    logoNoLugarDoNome = false;
  }
  if (!logoNoLugarDoNome) return;
  // A name gives way only to a logo shown in its place; else it stands where the logo would,
  // up to its own right edge, so that every slip names its bank.
  auto lugarDoNome = [temLogo](TRpLabel* nome, const TRpImage* logo) {
    if (temLogo && logo->Visible()) {
      nome->SetVisible(false);
      return;
    }
    // The right edge is kept and the width adapts. For bank 104 with the built layout, the stub
    // name from 4 to 204 moves to 17 and becomes 187 wide, so it still ends before the bank number
    // at 210.
    const int direita = nome->Left() + nome->Width();
    nome->SetBounds(logo->Left(), nome->Top(), std::max(0, direita - logo->Left()), nome->Height());
  };
  // The numbers are crossed: rlbNomeBanco and rimBanco2 belong to the cashier stub, rlbNomeBanco2
  // and rimBanco to the compensation slip.
  lugarDoNome(rlbNomeBanco, rimBanco2);
  lugarDoNome(rlbNomeBanco2, rimBanco);
}

// Prepares the slip band for the current row's bank and then records the slip number. The logo is
// loaded first, because AjustarImagensBanco needs to know whether there is one; the pictures are
// assigned after it, because it decides whether the stub logo is visible.
void TfrmRpEmiBolCodBarra::ImprimirBloquete() {
  UsaEnderecoMain = false;
  const String banco = Banco();
  // No logo for this bank: the images keep what they had (asked first: a missing resource
  // raises, and most banks have none). A logo that does not load counts as none.
  const String logo = u"BCO" + banco;
  bool temLogo = false;
  if (ResourceExists(TResourceType::Bitmap, logo)) {
    try {
      bmp->LoadFromResourceName(logo);
      // Set after the load, so a load that raises leaves it false and the name is printed instead.
      temLogo = true;
    } catch (const Exception&) {
    }
  }
  AjustarImagensBanco(banco, temLogo);
  const String nome = NomeBanco(false, u"", banco);
  rlbNomeBanco->SetCaption(nome);
  rlbNomeBanco2->SetCaption(nome);
  // Set for each slip because the font style is not part of the saved layout; without the plain
  // bold case, the italics of bank 004 would stay on for the banks after it.
  rlbNomeBanco2->Font()->SetStyle(banco == u"004" ? TFontStyles(fsBold | fsItalic) : TFontStyles(fsBold));
  if (temLogo) {
    if (rimBanco2->Visible()) rimBanco2->Picture()->Assign(bmp);
    rimBanco->Picture()->Assign(bmp);
  }
  // The entry pairs the stored slip number with the one printed now, under the receivable's code
  // and instalment. A failure is not ignored: it becomes an EExpected with its own text, replacing
  // the first error's message, and leaves this method, so the slip does not go on as if it had
  // been recorded.
  try {
    auditoria_.Audita(Campo(u"CRE_CODIGO"), Slips->dqrMain->FieldByName(u"SEQUENCIAL")->AsInteger(),
                      Campo(u"NRBOLETO"), Campo(u"Bloquete"), u"Numeração de boletos");
  } catch (const Exception&) {
    throw EExpected(u"Nâo foi possivel auditar a numeração de boletos");
  }
}

// Joins the overdue dates, or the amounts, of the current row's receivable, each followed by a
// blank. Both forms walk the same records in the same order, so the third date in one memo belongs
// to the third amount in the other. Although the method is const, it moves the cursor of dltVenc
// and leaves it at the end.
String TfrmRpEmiBolCodBarra::Vencidos(bool valores) const {
  TNqTempTable* vencimentos = Slips->dltVenc;
  String text;
  // The table is not loaded when both memos are hidden at the start of a run; the result is then
  // empty.
  if (!vencimentos->Active()) return text;
  const String receber = Campo(u"CRE_CODIGO");
  for (vencimentos->First(); !vencimentos->Eof(); vencimentos->Next()) {
    // The table can hold the due dates of several receivables, so it is searched in full for each
    // slip. The loop's own Next still runs after a `continue`.
    if (vencimentos->FieldByName(u"CRE_CODIGO")->AsString() != receber) continue;
    const TDateTime data = vencimentos->FieldByName(u"DATA")->AsDateTime();
    // Entries at or after the time read in FormCreate are not overdue and are left out.
    if (data >= DtAtual) continue;
    text += (valores ? FormatNumber(2, vencimentos->FieldByName(u"VALOR")->AsFloat()) : DateToStr(data)) + u" ";
  }
  return text;
}
