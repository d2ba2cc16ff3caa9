/*
 * Builds a driver form, a scroll box holding one report, and turns its layout into XML text and
 * back. GetAsXML walks the control tree from the scroll box through WriteControl; SetAsXML finds
 * the "report" element and lets ReadControls walk the same shape, matching controls by name,
 * creating missing ones with CreateControl and setting values through ApplyLeaf or ApplyByClass.
 * The writing and reading sides share element names, so a change on one needs the same change on
 * the other. AutoExpanderList carries bands from ApplyByClass to the end of SetAsXML. The ".drv"
 * functions wrap the same XML behind a line with the report code.
 */
#include "reports/output/RpDriverForm.h"

#include <memory>
#include <mutex>

#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "framework/system/NqXMLDocument.h"
#include "framework/ui/NqMessageBox.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ResLoader.h"
#include "reports/engine/RpDetailGrid.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/output/RpBarcode.h"

namespace {

// Indexed by the numeric value of TRpResultInfo, so the order must follow the enumeration, with
// riSimple last at index 9. InfoToText and TextToInfo both use riSimple as the upper bound, and
// the names are what the XML stores.
const char16_t* const kInfoNames[] = {u"riAverage", u"riCount",     u"riFirst",    u"riLast",   u"riMax",
                                      u"riMin",     u"riSum",       u"riFirstText", u"riLastText", u"riSimple"};

String Bool(bool value) { return value ? u"true" : u"false"; }

// Alignment as the designer's list index: centred, justified, left, right.
String AlignmentText(TRpTextAlignment value) {
  // The numbers are stored in the XML and read back by ApplyAlignment, so both functions must
  // change together. There is no default case; a value outside the four falls through to the left
  // alignment below.
  switch (value) {
    case TRpTextAlignment::taCenter: return u"0";
    case TRpTextAlignment::taJustify: return u"1";
    case TRpTextAlignment::taLeftJustify: return u"2";
    case TRpTextAlignment::taRightJustify: return u"3";
  }
  return u"2";
}

// Inverse of AlignmentText. The match is exact and any other text, including that of an absent or
// empty element, leaves the alignment as it is.
void ApplyAlignment(TRpCustomControl* control, const String& text) {
  if (text == u"0") control->SetAlignment(TRpTextAlignment::taCenter);
  else if (text == u"1") control->SetAlignment(TRpTextAlignment::taJustify);
  else if (text == u"2") control->SetAlignment(TRpTextAlignment::taLeftJustify);
  else if (text == u"3") control->SetAlignment(TRpTextAlignment::taRightJustify);
}

// Integer element: the current value when the text is not an integer.
int IntOf(TNqXMLNode* node, const char16_t* name, int current) {
  // The text is trimmed first, so " 12 " gives 12, while "" or "12px" gives current. Callers pass
  // the control's present value as current, which makes an unusable element a no-op for that
  // property.
  int value = 0;
  return TryStrToInt(Trim(node->GetChildText(name)), value) ? value : current;
}

void WriteBorders(TNqXMLNode* node, TRpCustomControl* control) {
  node->SetChildText(u"borderbotton", Bool(control->Borders()->DrawBottom()));
  node->SetChildText(u"borderleft", Bool(control->Borders()->DrawLeft()));
  node->SetChildText(u"borderright", Bool(control->Borders()->DrawRight()));
  node->SetChildText(u"bordertop", Bool(control->Borders()->DrawTop()));
}

// Each border element that is present and not empty sets its side (drawn unless "false").
void ReadBorders(TNqXMLNode* node, TRpCustomControl* control) {
  // Pairs an element name with the setter for its side, so the four sides share one loop. The
  // names must equal those in WriteBorders, including the spelling "borderbotton", or stored
  // layouts lose that side.
  struct Side {
    const char16_t* name;
    void (TRpBorders::*set)(bool);
  };
  for (const Side& side : {Side{u"borderbotton", &TRpBorders::SetDrawBottom}, Side{u"borderleft", &TRpBorders::SetDrawLeft},
                           Side{u"borderright", &TRpBorders::SetDrawRight}, Side{u"bordertop", &TRpBorders::SetDrawTop}}) {
    // The lookup may give nullptr, and then the side keeps the state it has on the control. The
    // test against "false" is case sensitive, so "False" draws the border.
    TNqXMLNode* child = node->ChildByName(side.name, false);
    if (child == nullptr || child->Text().empty()) continue;
    (control->Borders()->*side.set)(child->Text() != u"false");
  }
}

bool IsLeaf(const TControl* control) {
  // Decides on both paths whether a control has the leaf layout: WriteControl writes a font
  // element with a style for these classes, and ApplyLeaf throws when either is absent. A class
  // added here must derive from TRpCustomControl, because ReadControls casts to it without a
  // check, and also needs its branch in WriteControl and ApplyLeaf.
  return dynamic_cast<const TRpLabel*>(control) || dynamic_cast<const TRpMemo*>(control) ||
         dynamic_cast<const TRpDBText*>(control) || dynamic_cast<const TRpDBMemo*>(control) ||
         dynamic_cast<const TRpDBResult*>(control) || dynamic_cast<const TRpSystemInfo*>(control) ||
         dynamic_cast<const TRpDraw*>(control) || dynamic_cast<const TRpAngleLabel*>(control) ||
         dynamic_cast<const TRpBarcode*>(control) || dynamic_cast<const TRpDBBarcode*>(control);
}

// Memo lines as one text: CR LF between lines, blanks as "\b".
String MemoText(TRpMemo* memo) {
  String text;
  for (int i = 0; i < memo->Lines()->Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += memo->Lines()->Strings(i);
  }
  // Blanks are replaced before EscapeText runs; ApplyLeaf undoes the steps in reverse, first
  // UnescapeText and then "\b" back to a blank. For the lines "a b" and "c", the text handed to
  // EscapeText is "a\bb", CR LF, "c".
  return EscapeText(StringReplace(text, u" ", u"\\b", rfReplaceAll));
}

String DataSourceName(TDataSource* source) { return source ? source->Name() : String(); }

}  // namespace

TfrmRpDriver::TfrmRpDriver(TComponent* owner, TInherited tag) : TNqForm(owner, tag) {
  static std::once_flag once;
  // The class and its builder are registered once per process, when the first form of this class
  // is constructed. The builder casts by reference, so a component of another type raises
  // std::bad_cast instead of being built.
  std::call_once(once, [] {
    RegisterComponentClass({u"TfrmRpDriver", u"TNqForm", nullptr, {}});
    RegisterFormBuilder(u"TfrmRpDriver", [](TComponent* form) { dynamic_cast<TfrmRpDriver&>(*form).BuildForm(); });
  });
}

void TfrmRpDriver::BuildForm() {
  // The scroll box must exist before the report, which takes it as parent. Both names matter:
  // controls are looked up by name when a layout is applied, and the report is written under the
  // tag "rrpMain:TRpReport", so renaming it would detach stored layouts from it.
  scbDesign = new TScrollBox(this);
  scbDesign->SetName(u"scbDesign");
  scbDesign->SetParent(this);
  rrpMain = new TRpReport(this);
  rrpMain->SetName(u"rrpMain");
  rrpMain->SetParent(scbDesign);
}

void TfrmRpDriver::DoCreate() {
  // The inherited creation runs first, so FormCreate works on a form the base class has finished
  // creating.
  TNqForm::DoCreate();
  FormCreate();
}

TfrmRpDriver::~TfrmRpDriver() { FormDestroy(); }

void TfrmRpDriver::FormCreate() {
  AutoExpanderList.clear();
  created_ = true;
}

void TfrmRpDriver::FormDestroy() {
  AutoExpanderList.clear();
  created_ = false;
}

void TfrmRpDriver::ShowDriverMessage(const String& Text, int HelpContext) { ShowWarning(Text, HelpContext); }

String TfrmRpDriver::InfoToText(TRpResultInfo Info) {
  // A value outside 0 to 9 is written as "riSimple" rather than indexing past the table.
  const int index = static_cast<int>(Info);
  return index >= 0 && index <= riSimple ? String(kInfoNames[index]) : String(u"riSimple");
}

// Exact, case-sensitive search of the table. Unknown or empty text gives riSimple, so an element
// without Info still yields a valid value.
TRpResultInfo TfrmRpDriver::TextToInfo(const String& Text) {
  for (int i = 0; i <= riSimple; ++i)
    if (Text == kInfoNames[i]) return static_cast<TRpResultInfo>(i);
  return riSimple;
}

// Reduces a stored path to its last part and puts it under ImageFolder: "C:\art\logo.bmp" becomes
// ImageFolder plus "logo.bmp". An empty result means refused, which happens when no folder is set,
// when the path ends in a separator or when the name contains "..". Callers must test for it
// before loading; the existence of the file is not checked here.
String TfrmRpDriver::ResolveImageFile(const String& Path) const {
  if (ImageFolder.empty()) return String();
  const std::size_t cut = Path.find_last_of(u"/\\:");
  const String name = cut == String::npos ? Path : Path.substr(cut + 1);
  if (name.empty() || name.find(u"..") != String::npos) return String();
  return IncludeTrailingPathDelimiter(ImageFolder) + name;
}

// ---------------------------------------------------------------- writing

String TfrmRpDriver::GetAsXML() {
  auto document = std::make_unique<TNqXMLDocument>(nullptr);
  // The scroll box itself matches no class branch in WriteControl, so the "report" element holds
  // just a "controls" child, and the report control appears inside that one with its own tag.
  WriteControl(scbDesign, u"report", document->Nodes());
  return document->Text();
}

// Writes one control and, by recursion, its children, and returns the new node. The branches are
// tried in order: TRpSubDetail and TRpGroup are tested before TRpBand, so a control that is also a
// band still gets its own set of elements. A control that matches no branch still gets a node and
// its children.
TNqXMLNode* TfrmRpDriver::WriteControl(TControl* Control, const String& TagName, TNqXMLNode* ParentNode) {
  TNqXMLNode* node = ParentNode->NewChild(TagName);
  auto* rp = dynamic_cast<TRpCustomControl*>(Control);
  auto integer = [node](const char16_t* name, std::int64_t value) { node->SetChildText(name, IntToStr(value)); };
  if (auto* report = dynamic_cast<TRpReport*>(Control)) {
    integer(u"color", report->Color());
    integer(u"maxbands", report->MaxBands());
    node->SetChildText(u"paperwidth", FloatToStr(report->PageSetup()->PaperWidth()));
    node->SetChildText(u"paperheight", FloatToStr(report->PageSetup()->PaperHeight()));
    node->SetChildText(u"topmargin", FloatToStr(report->Margins()->TopMargin()));
    node->SetChildText(u"bottommargin", FloatToStr(report->Margins()->BottomMargin()));
    node->SetChildText(u"rightmargin", FloatToStr(report->Margins()->RightMargin()));
    node->SetChildText(u"leftmargin", FloatToStr(report->Margins()->LeftMargin()));
    node->SetChildText(u"orientation", report->PageSetup()->Orientation() == poLandscape ? u"poLandscape" : u"poPortrait");
  } else if (auto* sub = dynamic_cast<TRpSubDetail*>(Control)) {
    integer(u"maxbands", sub->MaxBands());
    integer(u"height", sub->Height());
    integer(u"color", sub->Color());
  } else if (auto* group = dynamic_cast<TRpGroup*>(Control)) {
    integer(u"height", group->Height());
    integer(u"color", group->Color());
  } else if (auto* band = dynamic_cast<TRpBand*>(Control)) {
    WriteBorders(node, band);
    integer(u"height", band->Height());
    integer(u"color", band->Color());
  } else if (auto* grid = dynamic_cast<TRpDetailGrid*>(Control)) {
    integer(u"height", grid->Height());
    integer(u"color", grid->Color());
    integer(u"colcount", grid->ColCount());
  } else if (auto* image = dynamic_cast<TRpImage*>(Control)) {
    integer(u"height", image->Height());
    integer(u"width", image->Width());
    node->SetChildText(u"visible", Bool(image->Visible()));
    integer(u"left", image->Left());
    integer(u"top", image->Top());
    // The image's Hint holds the file name as the layout gave it; both reading paths put it there.
    // The picture data itself is not written.
    node->SetChildText(u"filename", image->Hint());
  } else if (auto* panel = dynamic_cast<TRpPanel*>(Control)) {
    WriteBorders(node, panel);
    integer(u"height", panel->Height());
    integer(u"width", panel->Width());
    integer(u"color", panel->Color());
    node->SetChildText(u"visible", Bool(panel->Visible()));
    integer(u"left", panel->Left());
    integer(u"top", panel->Top());
  } else if (rp != nullptr && IsLeaf(Control)) {
    // Among the leaf classes just TRpDraw stores borders, and ApplyLeaf reads them back for that
    // class alone.
    if (dynamic_cast<TRpDraw*>(Control)) WriteBorders(node, rp);
    if (auto* memo = dynamic_cast<TRpCustomMemo*>(Control)) {
      node->SetChildText(u"autosize", Bool(memo->AutoSize()));
      node->SetChildText(u"alignment", AlignmentText(memo->Alignment()));
    } else if (auto* dbmemo = dynamic_cast<TRpDBMemo*>(Control)) {
      node->SetChildText(u"autosize", Bool(dbmemo->AutoSize()));
      node->SetChildText(u"alignment", AlignmentText(dbmemo->Alignment()));
    } else if (dynamic_cast<TRpDBText*>(Control)) {
      node->SetChildText(u"alignment", AlignmentText(rp->Alignment()));
    }
    node->SetChildText(u"visible", Bool(rp->Visible()));
    integer(u"left", rp->Left());
    integer(u"top", rp->Top());
    integer(u"width", rp->Width());
    integer(u"height", rp->Height());
    integer(u"color", rp->Color());
    TNqXMLNode* font = node->ChildByName(u"font", true);
    font->SetChildText(u"name", rp->Font()->Name());
    font->SetChildText(u"size", IntToStr(rp->Font()->Size()));
    TNqXMLNode* style = font->ChildByName(u"style", true);
    const TFontStyles styles = rp->Font()->Style();
    style->SetChildText(u"fsbold", Bool(styles & fsBold));
    style->SetChildText(u"fsitalic", Bool(styles & fsItalic));
    style->SetChildText(u"fsunderline", Bool(styles & fsUnderline));
    style->SetChildText(u"fsstrikeout", Bool(styles & fsStrikeOut));
    if (auto* angle = dynamic_cast<TRpAngleLabel*>(Control)) {
      node->SetChildText(u"caption", angle->Caption());
      node->SetChildText(u"angle", FloatToStr(angle->Angle()));
    } else if (dynamic_cast<TRpLabel*>(Control) || dynamic_cast<TRpBarcode*>(Control) ||
               dynamic_cast<TRpDBBarcode*>(Control)) {
      node->SetChildText(u"caption", rp->Caption());
    } else if (auto* memo = dynamic_cast<TRpMemo*>(Control)) {
      node->SetChildText(u"text", MemoText(memo));
    } else if (auto* result = dynamic_cast<TRpDBResult*>(Control)) {
      // The data source is stored by component name and resolved with FindComponent when the
      // control is created again. Without a source the element is left out, and ReadControls then
      // assigns none.
      if (result->DataSource() != nullptr) node->SetChildText(u"DataSource", DataSourceName(result->DataSource()));
      node->SetChildText(u"DataField", result->DataField());
      node->SetChildText(u"Info", InfoToText(result->Info()));
      node->SetChildText(u"text", result->Text());
    } else if (auto* text = dynamic_cast<TRpDBText*>(Control)) {
      if (text->DataSource() != nullptr) node->SetChildText(u"DataSource", DataSourceName(text->DataSource()));
      node->SetChildText(u"DataField", text->DataField());
      node->SetChildText(u"text", text->Text());
    } else if (auto* info = dynamic_cast<TRpSystemInfo*>(Control)) {
      node->SetChildText(u"text", info->Text());
    }
  }
  // Written even when there are no children; ReadControls returns at once on an empty "controls"
  // element.
  TNqXMLNode* controls = node->NewChild(u"controls");
  if (auto* win = dynamic_cast<TWinControl*>(Control)) {
    for (int i = 0; i < win->ControlCount(); ++i) {
      TControl* child = win->Controls(i);
      // The tag joins name and class with a colon, as in "rrpMain:TRpReport". ReadControls splits
      // at the first colon: the name finds the control and the class is needed to create it or to
      // pick the branch in ApplyByClass.
      WriteControl(child, child->Name() + u":" + child->ClassName(), controls);
    }
  }
  return node;
}

// ---------------------------------------------------------------- applying

void TfrmRpDriver::SetAsXML(const String& Value) {
  const String trimmed = Trim(Value);
  // Thrown before the try block, so this message reaches the caller without the loading text that
  // the handler below adds.
  if (trimmed.empty()) throw EExpected(u"Driver vazio.");
  try {
    auto document = std::make_unique<TNqXMLDocument>(nullptr);
    document->SetText(trimmed);
    TNqXMLNode* report = nullptr;
    // Takes the first top-level element named "report", ignoring case; further ones are not looked
    // at.
    for (int i = 0; i < document->Nodes()->Children().Count() && report == nullptr; ++i)
      if (SameText(document->Nodes()->Children()[i]->TagName(), u"report")) report = document->Nodes()->Children()[i];
    if (report == nullptr) throw Exception(u"O driver não tem o elemento \"report\".");
    ReadControls(scbDesign, report);
    // Runs after the whole tree has been read, because ApplyByClass switches AutoExpand off on
    // these bands while heights and children are being set. The list is then emptied so that the
    // next load starts afresh.
    for (TRpCustomControl* band : AutoExpanderList) band->SetAutoExpand(true);
    AutoExpanderList.clear();
  } catch (const Exception& e) {
    // Errors from parsing and from ReadControls, such as a leaf without its font element or a
    // refused image name, become one EExpected with the cause in the text. Controls changed before
    // the error keep their new values; there is no rollback.
    throw EExpected(u"Erro ao carregar driver:\r" + e.Message() +
                    u"\r\rTente configurar o \"BLOB SIZE\" na tela de configuração do banco de dados do sistema.");
  }
}

// Applies the children of Node's "controls" element below Parent, depth first. Each control is
// found or created, then given its values, and then serves as parent for its own elements, so a
// parent exists before its children are made.
void TfrmRpDriver::ReadControls(TWinControl* Parent, TNqXMLNode* Node) {
  TNqXMLNode* controls = Node->ChildByName(u"controls", false);
  if (controls == nullptr || !controls->HasChildren()) return;
  for (int i = 0; i < controls->Children().Count(); ++i) {
    TNqXMLNode* element = controls->Children()[i];
    const String& tag = element->TagName();
    const std::size_t colon = tag.find(u':');
    // Without a colon, npos makes the whole tag the name and leaves the class empty. Such an
    // element can still reach an existing leaf control, but CreateControl returns nullptr for it,
    // so a missing control is skipped.
    const String name = tag.substr(0, colon);
    const String className = colon == String::npos ? String() : tag.substr(colon + 1);
    // The search is by name on the whole form, not within Parent. A control that is found keeps
    // its present parent, wherever the XML places it.
    TControl* control = dynamic_cast<TControl*>(FindComponent(name));
    if (control == nullptr) {
      if (FindComponent(name) != nullptr) continue;  // a component that is no control
      if (SameText(className, u"TRpImage")) {
        const String fileName = element->GetChildText(u"filename");
        String file;
        if (!fileName.empty()) {
          file = ResolveImageFile(fileName);
          if (file.empty() || !FileExists(file)) {
            // The file is checked before the control is created, so no empty image is left behind.
            // The return ends this "controls" list, including the siblings still to come; the
            // calling level goes on with its next element.
            ShowDriverMessage(u"Arquivo da imagem selecionada não foi localizado. Ajuste o driver selecionado.", 0);
            return;
          }
        }
        auto* image = static_cast<TRpImage*>(CreateControl(u"TRpImage", Parent, 0, 0, name));
        if (!file.empty()) {
          image->SetHint(fileName);
          image->Picture()->Bitmap()->LoadFromFile(file);
        }
        image->SetStretch(true);
        control = image;
      } else {
        TRpCustomControl* created = CreateControl(className, Parent, 0, 0, name);
        // An unknown class drops the element together with everything nested in it.
        if (created == nullptr) continue;
        if (auto* label = dynamic_cast<TRpLabel*>(created)) label->SetCaption(element->GetChildText(u"caption"));
        if (auto* angle = dynamic_cast<TRpAngleLabel*>(created)) angle->SetCaption(element->GetChildText(u"caption"));
        if (dynamic_cast<TRpCustomBarcode*>(created)) created->SetCaption(element->GetChildText(u"caption"));
        if (auto* memo = dynamic_cast<TRpMemo*>(created)) memo->SetCaption(element->GetChildText(u"text"));
        // DataSource, DataField and Info are taken from the XML for newly created controls only. A
        // control already on the form keeps its own binding, since ApplyLeaf sets no more than
        // text, and for TRpDBText alignment, on it.
        if (dynamic_cast<TRpCustomDBText*>(created)) {
          const String source = element->GetChildText(u"DataSource");
          if (!source.empty()) {
            // A name that finds no TDataSource gives nullptr, and the control is then assigned no
            // source.
            auto* bound = dynamic_cast<TDataSource*>(FindComponent(source));
            if (auto* result = dynamic_cast<TRpDBResult*>(created)) result->SetDataSource(bound);
            else static_cast<TRpDBText*>(created)->SetDataSource(bound);
          }
          if (auto* result = dynamic_cast<TRpDBResult*>(created)) {
            result->SetDataField(element->GetChildText(u"DataField"));
            result->SetText(element->GetChildText(u"text"));
            result->SetInfo(TextToInfo(element->GetChildText(u"Info")));
          } else if (auto* dbtext = dynamic_cast<TRpDBText*>(created)) {
            dbtext->SetDataField(element->GetChildText(u"DataField"));
            dbtext->SetText(element->GetChildText(u"text"));
          }
        }
        control = created;
      }
    }
    // Leaves are chosen by the actual type of the control, the rest by the class name in the tag.
    // New and existing controls both pass here, so position, size and colour are set in one place
    // and override the defaults from CreateControl.
    if (IsLeaf(control)) ApplyLeaf(static_cast<TRpCustomControl*>(control), element);
    else ApplyByClass(control, className, element);
    if (auto* win = dynamic_cast<TWinControl*>(control)) ReadControls(win, element);
  }
}

void TfrmRpDriver::ApplyLeaf(TRpCustomControl* Control, TNqXMLNode* Node) {
  // Anything but exactly "false" shows the control, so an absent element makes it visible. The
  // numeric properties below keep their present value instead.
  Control->SetVisible(Node->GetChildText(u"visible") != u"false");
  Control->SetLeft(IntOf(Node, u"left", Control->Left()));
  Control->SetTop(IntOf(Node, u"top", Control->Top()));
  Control->SetWidth(IntOf(Node, u"width", Control->Width()));
  Control->SetHeight(IntOf(Node, u"height", Control->Height()));
  Control->SetColor(IntOf(Node, u"color", Control->Color()));
  if (auto* angle = dynamic_cast<TRpAngleLabel*>(Control)) {
    angle->SetCaption(Node->GetChildText(u"caption"));
    angle->SetAngle(SafeStrToFloat(Node->GetChildText(u"angle")));
  } else if (dynamic_cast<TRpLabel*>(Control) || dynamic_cast<TRpBarcode*>(Control) ||
             dynamic_cast<TRpDBBarcode*>(Control)) {
    Control->SetCaption(Node->GetChildText(u"caption"));
  } else if (auto* draw = dynamic_cast<TRpDraw*>(Control)) {
    ReadBorders(Node, draw);
    // Uses the colour set a few lines above from the XML, so the fill follows the control's
    // colour; this must stay after SetColor.
    draw->Brush()->SetColor(draw->Color());
  } else if (auto* memo = dynamic_cast<TRpMemo*>(Control)) {
    // Reverses MemoText: line breaks in the element text are removed first, so the breaks that
    // UnescapeText restores are the memo's own. Blanks come last, turned back from "\b".
    memo->Lines()->SetText(StringReplace(UnescapeText(RemoveLineBreaks(Node->GetChildText(u"text"))), u"\\b", u" ",
                                         rfReplaceAll | rfIgnoreCase));
    memo->SetAutoSize(Node->GetChildText(u"autosize") != u"false");
    ApplyAlignment(memo, Node->GetChildText(u"alignment"));
  } else if (auto* dbmemo = dynamic_cast<TRpDBMemo*>(Control)) {
    dbmemo->SetAutoSize(Node->GetChildText(u"autosize") != u"false");
    ApplyAlignment(dbmemo, Node->GetChildText(u"alignment"));
  } else if (auto* result = dynamic_cast<TRpDBResult*>(Control)) {
    result->SetText(Node->GetChildText(u"text"));
  } else if (auto* text = dynamic_cast<TRpDBText*>(Control)) {
    text->SetText(Node->GetChildText(u"text"));
    ApplyAlignment(text, Node->GetChildText(u"alignment"));
  } else if (auto* info = dynamic_cast<TRpSystemInfo*>(Control)) {
    info->SetText(Node->GetChildText(u"text"));
  }
  TNqXMLNode* font = Node->ChildByName(u"font", false);
  TNqXMLNode* style = font ? font->ChildByName(u"style", false) : nullptr;
  // The font element is required for leaf controls. By this point position, text and the
  // class-specific values are already set, and the exception ends the whole load through SetAsXML.
  if (style == nullptr) throw Exception(u"Elemento \"font\" ou \"style\" ausente em " + Control->Name() + u".");
  const String fontName = font->GetChildText(u"name");
  if (!fontName.empty()) Control->Font()->SetName(fontName);
  Control->Font()->SetSize(IntOf(font, u"size", Control->Font()->Size()));
  TFontStyles styles = Control->Font()->Style();
  if (style->GetChildText(u"fsbold") == u"true") styles |= fsBold;
  if (style->GetChildText(u"fsitalic") == u"true") styles |= fsItalic;
  if (style->GetChildText(u"fsunderline") == u"true") styles |= fsUnderline;
  if (style->GetChildText(u"fsstrikeout") == u"true") styles |= fsStrikeOut;
  Control->Font()->SetStyle(styles);
}

// Sets the values of containers and images. The class name from the tag selects the branch,
// compared without case, and the casts inside guard against a control whose real type differs. An
// unknown class, or a control that is no TRpCustomControl, is left unchanged.
void TfrmRpDriver::ApplyByClass(TControl* Control, const String& ClassName, TNqXMLNode* Node) {
  auto* rp = dynamic_cast<TRpCustomControl*>(Control);
  if (rp == nullptr) return;
  auto bounds = [&](bool withWidth) {
    rp->SetVisible(Node->GetChildText(u"visible") != u"false");
    rp->SetLeft(IntOf(Node, u"left", rp->Left()));
    rp->SetTop(IntOf(Node, u"top", rp->Top()));
    rp->SetHeight(IntOf(Node, u"height", rp->Height()));
    if (withWidth) rp->SetWidth(IntOf(Node, u"width", rp->Width()));
  };
  if (SameText(ClassName, u"TRpReport")) {
    auto* report = dynamic_cast<TRpReport*>(Control);
    if (report == nullptr) return;
    // A lambda called on the spot, so that return leaves just this block. The numbers are applied
    // in order up to the first that does not convert: with valid paper sizes and an empty
    // "topmargin", the paper sizes change while the four margins and the orientation stay. Maximum
    // bands and colour below are applied in either case.
    [&] {
      double value = 0;
      auto number = [&](const char16_t* name) { return TryStrToFloat(Trim(Node->GetChildText(name)), value); };
      if (!number(u"paperwidth")) return;
      report->PageSetup()->SetPaperWidth(value);
      if (!number(u"paperheight")) return;
      report->PageSetup()->SetPaperHeight(value);
      if (!number(u"topmargin")) return;
      report->Margins()->SetTopMargin(value);
      if (!number(u"bottommargin")) return;
      report->Margins()->SetBottomMargin(value);
      if (!number(u"rightmargin")) return;
      report->Margins()->SetRightMargin(value);
      if (!number(u"leftmargin")) return;
      report->Margins()->SetLeftMargin(value);
      const String orientation = Node->GetChildText(u"orientation");
      if (orientation == u"poLandscape") report->PageSetup()->SetOrientation(poLandscape);
      else if (orientation == u"poPortrait") report->PageSetup()->SetOrientation(poPortrait);
    }();
    report->SetMaxBands(IntOf(Node, u"maxbands", report->MaxBands()));
    report->SetColor(IntOf(Node, u"color", report->Color()));
  } else if (SameText(ClassName, u"TRpBand")) {
    // Remembers that the band expands and turns this off, so that it stays off while the height
    // and the children are applied. SetAsXML turns it on again from the list after ReadControls
    // returns.
    if (rp->AutoExpand()) {
      AutoExpanderList.push_back(rp);
      rp->SetAutoExpand(false);
    }
    rp->SetHeight(IntOf(Node, u"height", rp->Height()));
    rp->SetColor(IntOf(Node, u"color", rp->Color()));
    ReadBorders(Node, rp);
  } else if (SameText(ClassName, u"TRpDetailGrid")) {
    rp->SetHeight(IntOf(Node, u"height", rp->Height()));
    rp->SetColor(IntOf(Node, u"color", rp->Color()));
    if (auto* grid = dynamic_cast<TRpDetailGrid*>(Control)) grid->SetColCount(IntOf(Node, u"colcount", grid->ColCount()));
  } else if (SameText(ClassName, u"TRpPanel")) {
    bounds(true);
    ReadBorders(Node, rp);
    rp->SetColor(IntOf(Node, u"color", rp->Color()));
  } else if (SameText(ClassName, u"TRpImage")) {
    bounds(true);
    const String fileName = Node->GetChildText(u"filename");
    // An element without a file name leaves the current picture and hint alone. Here a refused
    // name throws and ends the load, whereas ReadControls shows a message when it is about to
    // create the image.
    if (!fileName.empty()) {
      auto* image = dynamic_cast<TRpImage*>(Control);
      const String file = ResolveImageFile(fileName);
      if (file.empty()) throw EInOutError(u"Arquivo de imagem não permitido: " + fileName);
      // Keeps the name as stored rather than the resolved path, so GetAsXML writes the same text
      // back and the layout does not depend on ImageFolder.
      rp->SetHint(fileName);
      if (image != nullptr) image->Picture()->Bitmap()->LoadFromFile(file);
    }
  } else if (SameText(ClassName, u"TRpSubDetail")) {
    if (auto* sub = dynamic_cast<TRpSubDetail*>(Control)) sub->SetMaxBands(IntOf(Node, u"maxbands", sub->MaxBands()));
    rp->SetHeight(IntOf(Node, u"height", rp->Height()));
    rp->SetColor(IntOf(Node, u"color", rp->Color()));
  } else if (SameText(ClassName, u"TRpGroup")) {
    rp->SetHeight(IntOf(Node, u"height", rp->Height()));
    rp->SetColor(IntOf(Node, u"color", rp->Color()));
  }
}

// Makes a control of one of the listed classes, owned by this form, and returns nullptr for any
// other name. Note the parameter order, Top before Left, while SetBounds takes Left first. The
// size is a fixed 60 by 16 until the caller or the XML changes it.
TRpCustomControl* TfrmRpDriver::CreateControl(const String& ControlClass, TWinControl* Parent, int Top, int Left,
                                               const String& Name) {
  TRpCustomControl* control = nullptr;
  if (SameText(ControlClass, u"TRpLabel")) control = new TRpLabel(this);
  else if (SameText(ControlClass, u"TRpMemo")) control = new TRpMemo(this);
  else if (SameText(ControlClass, u"TRpDBText")) control = new TRpDBText(this);
  else if (SameText(ControlClass, u"TRpDBResult")) control = new TRpDBResult(this);
  else if (SameText(ControlClass, u"TRpDraw")) control = new TRpDraw(this);
  else if (SameText(ControlClass, u"TRpAngleLabel")) control = new TRpAngleLabel(this);
  else if (SameText(ControlClass, u"TRpImage")) control = new TRpImage(this);
  else if (SameText(ControlClass, u"TRpBarCode")) control = new TRpBarcode(this);
  else if (SameText(ControlClass, u"TRpDBBarCode")) control = new TRpDBBarcode(this);
  if (control == nullptr) return nullptr;
  // An empty name asks for a generated one. The name is set before the caption, friendly name and
  // memo text, which are all derived from it below.
  control->SetName(Name.empty() ? UniqueComponentName(control) : Name);
  control->SetParent(Parent);
  control->SetTag(1);
  control->SetBounds(Left, Top, 60, 16);
  control->SetFriendlyName(control->Name());
  if (dynamic_cast<TRpLabel*>(control) || dynamic_cast<TRpAngleLabel*>(control) ||
      dynamic_cast<TRpCustomBarcode*>(control)) {
    control->SetCaption(control->Name());
  } else if (auto* image = dynamic_cast<TRpImage*>(control)) {
    image->SetStretch(true);
  } else if (auto* text = dynamic_cast<TRpDBText*>(control)) {
    // Drops the first three characters of the name, so "abcTotal" shows as "Total". The min keeps
    // the start within the string, as substr throws when it lies past the end; a name of three
    // characters or fewer gives an empty friendly name.
    text->SetFriendlyName(control->Name().substr(std::min<std::size_t>(3, control->Name().size())));
  } else if (auto* memo = dynamic_cast<TRpMemo*>(control)) {
    memo->Lines()->SetText(control->Name());
    memo->SetAutoSize(false);
  } else if (auto* draw = dynamic_cast<TRpDraw*>(control)) {
    draw->Borders()->SetSides(sdAll);
    draw->Brush()->SetStyle(bsClear);
  }
  // Called last, so the listener receives a control with parent, name and defaults in place.
  // During a load this is before ReadControls applies the values from the XML.
  if (OnControlCreated) OnControlCreated(control, Parent);
  return control;
}

// ---------------------------------------------------------------- ".drv" files

String TfrmRpDriver::ExportDriverFile() { return IntToStr(Class_Codigo) + u"\r\n" + EscapeText(GetAsXML()) + u"\r\n"; }

void TfrmRpDriver::ImportDriverFile(const String& FileText) {
  TStringList lines;
  lines.SetText(FileText);
  // The count is tested first, so an empty file never reaches Strings(0). A code other than this
  // form's Class_Codigo shows the message and leaves the layout untouched.
  if (lines.Count() < 1 || SafeStrToInt(lines.Strings(0)) != Class_Codigo) {
    ShowDriverMessage(u"Driver pertence a outro relatório!", 0);
    return;
  }
  // Undoes the escaping of ExportDriverFile. A file with the code line alone passes an empty text
  // on, which SetAsXML rejects with EExpected.
  SetAsXML(UnescapeText(RemoveLineBreaks(lines.Count() > 1 ? lines.Strings(1) : String())));
}
