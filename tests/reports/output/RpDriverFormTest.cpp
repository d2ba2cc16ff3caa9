// Layout drivers: a form's layout written as XML and applied to a fresh form, the reader's
// rules for absent and unreadable elements, controls a driver adds, and its failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/system/NqStrUtils.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/output/RpBarcode.h"
#include "reports/output/RpDriverForm.h"

namespace {

// Converts the UTF-16 text of the controls to UTF-8, so that expectations can use plain literals
// and a failed comparison prints readable text.
std::string U8(StringView s) { return StringToUtf8(s); }

// A small report form: a band with a label, a memo, a draw, an angle label and a panel.
class TTestDriverForm : public TfrmRpDriver {
 public:
  // Gives each control the form as owner and a fixed name. A driver addresses a control by an
  // element called name:class, such as rlbTitulo:TRpLabel, so renaming a control here breaks the
  // XML in the tests below.
  explicit TTestDriverForm(TComponent* owner) : TfrmRpDriver(owner) {
    band = new TRpBand(this);
    band->SetName(u"rbnMain");
    band->SetParent(rrpMain);
    // The starting height differs from the 150 and 77 used in the tests, so a layout that was not
    // applied shows up.
    band->SetHeight(200);
    label = Leaf<TRpLabel>(u"rlbTitulo");
    // This caption doubles as the mark of an untouched label: the skipped panel and the refused
    // file both check that it is still there.
    label->SetCaption(u"Título");
    memo = Leaf<TRpMemo>(u"rmoTexto");
    // The blanks at both ends and the inner line break show that memo text, unlike a caption, is
    // not trimmed on its way through the XML.
    memo->Lines()->SetText(u"  primeira linha\r\nsegunda  ");
    draw = Leaf<TRpDraw>(u"rdrMoldura");
    angle = Leaf<TRpAngleLabel>(u"ralVertical");
    panel = new TRpPanel(this);
    panel->SetName(u"rplCaixa");
    panel->SetParent(band);
    // Without an alignment the panel keeps the bounds set next, which the round trip compares
    // exactly.
    panel->SetAlign(faNone);
    panel->SetBounds(300, 10, 100, 50);
  }
  // Makes one control of class C directly in the band, owned by the form. Automatic sizing is
  // switched off because the tests compare whole rectangles, and a new caption or font could
  // otherwise change them.
  template <class C>
  C* Leaf(const char16_t* name) {
    auto* control = new C(this);
    control->SetName(name);
    control->SetParent(band);
    control->SetAutoSize(false);
    return control;
  }
  // Collects the driver messages instead of showing them, so a test runs without a user and can
  // check both the text and the number of messages.
  void ShowDriverMessage(const String& Text, int) override { messages.push_back(U8(Text)); }

  // These pointers do not own their controls: the form does, so they are valid only as long as it
  // lives.
  TRpBand* band;
  TRpLabel* label;
  TRpMemo* memo;
  TRpDraw* draw;
  TRpAngleLabel* angle;
  TRpPanel* panel;
  std::vector<std::string> messages;
};

// A driver with one element for `tag` under rbnMain's list, holding `body`.
String Driver(const std::string& tag, const std::string& body, const std::string& extra = "") {
  // The tag is used for both the opening and the closing element. What is passed as extra lands
  // directly inside rrpMain, ahead of its list of controls, which is where page values belong. The
  // body is followed by an empty list, so a body may bring a controls list of its own, as the
  // unknown panel case does.
  return Utf8ToString("<report><controls><rrpMain:TRpReport>" + extra +
                  "<controls><rbnMain:TRpBand><controls><" + tag + ">" + body + "<controls/></" + tag +
                  "></controls></rbnMain:TRpBand></controls></rrpMain:TRpReport></controls></report>");
}
// A label element without a font block fails to load, as FailuresNameTheirCause shows, so the
// label cases that must succeed append this one. Its only style is false, which lets a case check
// that false leaves an existing style alone.
const std::string kFont = "<font><name></name><size></size><style><fsbold>false</fsbold></style></font>";

// Changes a form, writes it, applies the XML to a second form that still has its initial values,
// and compares the two. A value equal to the initial one would prove nothing, so new properties
// added here need a different value.
TEST(RpDriverForm, AWrittenLayoutAppliedToAFreshFormReproducesIt) {
  TTestDriverForm source(nullptr);
  source.rrpMain->PageSetup()->SetOrientation(poLandscape);
  // A fractional margin shows that decimals survive being written and read.
  source.rrpMain->Margins()->SetLeftMargin(12.5);
  source.band->SetHeight(150);
  source.label->SetBounds(11, 12, 130, 14);
  // One caption covers three hazards: blanks at the ends, characters that are markup in XML, and a
  // backslash.
  source.label->SetCaption(u"  Título <novo> & \\ final  ");
  source.label->Font()->SetName(u"Courier New");
  source.label->Font()->SetSize(14);
  source.label->Font()->SetStyle(fsBold | fsUnderline);
  source.label->SetColor(0x00FF00);
  source.memo->SetVisible(false);
  source.memo->SetAlignment(TRpTextAlignment::taRightJustify);
  source.angle->SetAngle(90);
  source.angle->SetCaption(u"Vertical");
  source.draw->Borders()->SetDrawLeft(true);
  source.panel->SetBounds(301, 11, 99, 49);
  source.panel->Borders()->SetDrawTop(true);
  // With an empty name the form chooses one itself. The test asks the control for it later, to
  // find the copy in the other form.
  auto* added = static_cast<TRpLabel*>(source.CreateControl(u"TRpLabel", source.band, 40, 50, u""));
  added->SetCaption(u"Acrescentado");
  // The class name in a driver is TRpBarCode, while the C++ type is spelled TRpBarcode. The
  // leading zero of the caption would be lost if it were ever handled as a number.
  TRpCustomControl* code = source.CreateControl(u"TRpBarCode", source.band, 60, 70, u"");
  code->SetCaption(u"0123456789");
  const String xml = source.GetAsXML();
  EXPECT_EQ(xml.find(u'\\'), String::npos);  // "\" travels as a character reference

  // This form has the constructor's controls but neither of the two added ones, so applying the
  // XML has to create them.
  TTestDriverForm target(nullptr);
  target.SetAsXML(xml);
  EXPECT_EQ(target.rrpMain->PageSetup()->Orientation(), poLandscape);
  EXPECT_DOUBLE_EQ(target.rrpMain->Margins()->LeftMargin(), 12.5);
  EXPECT_EQ(target.band->Height(), 150);
  EXPECT_EQ(target.label->BoundsRect(), source.label->BoundsRect());
  EXPECT_EQ(U8(target.label->Caption()), "Título <novo> & \\ final");  // the ends are trimmed
  EXPECT_EQ(U8(target.label->Font()->Name()), "Courier New");
  EXPECT_EQ(target.label->Font()->Size(), 14);
  EXPECT_EQ(target.label->Font()->Style(), TFontStyles(fsBold | fsUnderline));
  EXPECT_EQ(target.label->Color(), 0x00FF00);
  EXPECT_FALSE(target.memo->Visible());
  EXPECT_EQ(target.memo->Alignment(), TRpTextAlignment::taRightJustify);
  EXPECT_EQ(U8(target.memo->Lines()->Text()), "  primeira linha\r\nsegunda  \r\n");  // memo blanks are kept
  EXPECT_DOUBLE_EQ(target.angle->Angle(), 90);
  EXPECT_EQ(U8(target.angle->Caption()), "Vertical");
  EXPECT_TRUE(target.draw->Borders()->DrawLeft());
  EXPECT_EQ(target.panel->BoundsRect(), source.panel->BoundsRect());
  EXPECT_TRUE(target.panel->Borders()->DrawTop());
  // The cast gives null both for a missing control and for one of the wrong class, and the
  // assertion stops the test before the pointer is used.
  auto* copy = dynamic_cast<TRpLabel*>(target.FindComponent(added->Name()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), target.band);
  // Controls that a driver brings into a form carry Tag 1.
  EXPECT_EQ(copy->Tag(), 1);
  EXPECT_EQ(U8(copy->Caption()), "Acrescentado");
  EXPECT_EQ(copy->BoundsRect(), added->BoundsRect());
  auto* codeCopy = dynamic_cast<TRpBarcode*>(target.FindComponent(code->Name()));
  ASSERT_NE(codeCopy, nullptr);
  EXPECT_EQ(U8(codeCopy->Caption()), "0123456789");
  EXPECT_EQ(codeCopy->BoundsRect(), code->BoundsRect());
  // Writing the applied form gives the same driver, but for the caption's trimmed ends.
  source.label->SetCaption(target.label->Caption());
  // Comparing the whole text also catches written properties that have no check of their own
  // above.
  EXPECT_EQ(U8(target.GetAsXML()), U8(source.GetAsXML()));
}

// Runs each case on its own form: optional preparation, one load, then the check. The preparation
// sets values that the load must either replace or leave alone.
TEST(RpDriverForm, AbsentAndUnreadableElementsFollowTheReaderRules) {
  struct Case {
    const char* name;
    std::string tag, body, extra;
    // The first function may be null and is then skipped; the second must be set.
    std::function<void(TTestDriverForm&)> before, check;
  };
  // In the bounds case the label starts at 7,8 with size 90 by 20. The unreadable left keeps 7 and
  // the top becomes 5, while width and height stay, so the rectangle ends at 7 + 90 = 97 and 5 +
  // 20 = 25.
  const std::vector<Case> cases = {
      {"a label without caption or visible ends visible with an empty caption", "rlbTitulo:TRpLabel", kFont, "",
       [](TTestDriverForm& f) { f.label->SetVisible(false); },
       [](TTestDriverForm& f) {
         // The label was hidden beforehand, so this proves that an absent element writes a default
         // and does not keep the old value.
         EXPECT_TRUE(f.label->Visible());
         EXPECT_EQ(U8(f.label->Caption()), "");
       }},
      {"false never removes a style", "rlbTitulo:TRpLabel", kFont, "",
       [](TTestDriverForm& f) { f.label->Font()->SetStyle(fsBold); },
       [](TTestDriverForm& f) { EXPECT_EQ(f.label->Font()->Style(), TFontStyles(fsBold)); }},
      {"unreadable integers keep the bounds", "rlbTitulo:TRpLabel", "<left>x</left><top>5</top>" + kFont, "",
       [](TTestDriverForm& f) { f.label->SetBounds(7, 8, 90, 20); },
       [](TTestDriverForm& f) { EXPECT_EQ(f.label->BoundsRect(), Rect(7, 5, 97, 25)); }},
      {"an angle label without angle ends at 0", "ralVertical:TRpAngleLabel", kFont, "",
       [](TTestDriverForm& f) { f.angle->SetAngle(45); },
       [](TTestDriverForm& f) { EXPECT_DOUBLE_EQ(f.angle->Angle(), 0); }},
      {"an unreadable page value skips the rest of the page block only", "rlbTitulo:TRpLabel", kFont,
       "<paperwidth>210.5</paperwidth><topmargin>3</topmargin><orientation>poLandscape</orientation>"
       "<maxbands>4</maxbands><color>255</color>",
       nullptr,
       [](TTestDriverForm& f) {
         // The value 210.5 cannot be read as a paper width, so the top margin of 3 and the
         // landscape orientation after it are dropped and the initial values stay. The band limit
         // and colour lie outside that block and still apply.
         EXPECT_DOUBLE_EQ(f.rrpMain->Margins()->TopMargin(), 10);
         EXPECT_EQ(f.rrpMain->PageSetup()->Orientation(), poPortrait);
         EXPECT_EQ(f.rrpMain->MaxBands(), 4);
         EXPECT_EQ(f.rrpMain->Color(), 255);
       }},
      {"a new label starts at 0,0 with Tag 1", "rlbNovo:TRpLabel", "<caption>Novo</caption>" + kFont, "",
       nullptr,
       [](TTestDriverForm& f) {
         auto* added = dynamic_cast<TRpLabel*>(f.FindComponent(u"rlbNovo"));
         ASSERT_NE(added, nullptr);
         EXPECT_EQ(added->Left(), 0);
         EXPECT_EQ(added->Top(), 0);
         // The parent follows from the nesting: the element stands in the list of rbnMain.
         EXPECT_EQ(added->Parent(), f.band);
         EXPECT_EQ(added->Tag(), 1);
         EXPECT_EQ(U8(added->Caption()), "Novo");
       }},
      {"an unknown panel is skipped with its subtree", "rplOutro:TRpPanel",
       "<controls><rlbTitulo:TRpLabel><caption>Mudou</caption>" + kFont + "</rlbTitulo:TRpLabel></controls>", "",
       nullptr,
       [](TTestDriverForm& f) {
         EXPECT_EQ(f.FindComponent(u"rplOutro"), nullptr);
         // The nested label does exist in the form, yet it is not changed, because skipping a
         // panel skips everything below it.
         EXPECT_EQ(U8(f.label->Caption()), "Título");
       }},
      {"a new barcode takes its caption and keeps Interleaved 2 of 5", "rbcCodigo:TRpBarCode",
       "<caption>123</caption><left>30</left>" + kFont, "", nullptr,
       [](TTestDriverForm& f) {
         auto* added = dynamic_cast<TRpBarcode*>(f.FindComponent(u"rbcCodigo"));
         ASSERT_NE(added, nullptr);
         EXPECT_EQ(U8(added->Caption()), "123");
         // The body names no barcode type, so this is the type a created barcode starts with.
         EXPECT_EQ(added->BarcodeType(), bcCode2OF5Interleaved);
         EXPECT_EQ(added->Left(), 30);
         EXPECT_EQ(added->Tag(), 1);
       }},
      {"a new data barcode", "rdbCodigo:TRpDBBarCode", "<caption>456</caption>" + kFont, "", nullptr,
       [](TTestDriverForm& f) {
         auto* added = dynamic_cast<TRpDBBarcode*>(f.FindComponent(u"rdbCodigo"));
         ASSERT_NE(added, nullptr);
         EXPECT_EQ(U8(added->Caption()), "456");
       }},
      {"a new image whose file is missing stops its list with a message", "rimLogo:TRpImage",
       "<filename>C:&#92;Imagens&#92;logo.bmp</filename>", "", nullptr,
       [](TTestDriverForm& f) {
         // The character references in the file name stand for backslashes. The load reports the
         // missing file through ShowDriverMessage and returns normally; an exception would leave
         // the loop and fail the test.
         EXPECT_EQ(f.FindComponent(u"rimLogo"), nullptr);
         EXPECT_EQ(f.messages, (std::vector<std::string>{
                                   "Arquivo da imagem selecionada não foi localizado. Ajuste o driver selecionado."}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh form per case keeps one case's changes out of the next.
    TTestDriverForm form(nullptr);
    if (c.before) c.before(form);
    form.SetAsXML(Driver(c.tag, c.body, c.extra));
    c.check(form);
  }
}

TEST(RpDriverForm, ABandKeepsItsStoredHeightWhileLoadingAndExpandsAgainAfterwards) {
  TTestDriverForm form(nullptr);
  // The final check means something only if expansion is on before the load.
  ASSERT_TRUE(form.band->AutoExpand());
  form.SetAsXML(Utf8ToString("<report><controls><rrpMain:TRpReport><controls><rbnMain:TRpBand><height>77</height>"
                         "<controls/></rbnMain:TRpBand></controls></rrpMain:TRpReport></controls></report>"));
  // The stored height wins over expansion during the load, and the setting is back on once the
  // load is over.
  EXPECT_EQ(form.band->Height(), 77);
  EXPECT_TRUE(form.band->AutoExpand());
}

TEST(RpDriverForm, FailuresNameTheirCause) {
  TTestDriverForm form(nullptr);
  // Returns the message of the exception, or an empty string if the load succeeds, so a missing
  // failure shows up as a wrong text. The same form serves every call, after earlier failed loads.
  auto failure = [&form](const String& xml) {
    try {
      form.SetAsXML(xml);
    } catch (const Exception& e) {
      return U8(e.Message());
    }
    return std::string();
  };
  // Text made only of white space counts as empty and gets a message without the usual beginning
  // and ending.
  EXPECT_EQ(failure(u" \r\n\t"), "Driver vazio.");
  const std::string tail = "\r\rTente configurar o \"BLOB SIZE\" na tela de configuração do banco de dados do sistema.";
  // Three kinds of failure share one frame: XML that is cut off, a well-formed document with a
  // foreign root, and a label without its font block.
  for (const String& xml : {String(u"<report><controls>"), String(u"<outro/>"),
                            Driver("rlbTitulo:TRpLabel", "<caption>x</caption>")}) {
    SCOPED_TRACE(U8(xml));
    const std::string message = failure(xml);
    // Searching backwards from position 0 can match only at the start, so this tests the
    // beginning. The text between beginning and ending is left unchecked.
    EXPECT_EQ(message.rfind("Erro ao carregar driver:\r", 0), 0u) << message;
    // Taking the smaller length keeps the start position from going below zero: a message shorter
    // than the tail is compared whole.
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), tail.size())), tail);
  }
}

TEST(RpDriverForm, DrvFilesCarryTheClassCodeAndAreRefusedByAnotherReport) {
  TTestDriverForm source(nullptr);
  source.Class_Codigo = 7;
  source.label->SetCaption(u"De arquivo");
  // The result is the content of the file, not its path: the class code on a first line of its
  // own, ahead of the layout.
  const String file = source.ExportDriverFile();
  EXPECT_EQ(U8(file.substr(0, 3)), "7\r\n");

  // Its class code is left at the initial value, which differs from 7.
  TTestDriverForm other(nullptr);
  other.ImportDriverFile(file);
  // The refusal is a message and not an exception, and it comes before anything in the form is
  // changed.
  EXPECT_EQ(other.messages, (std::vector<std::string>{"Driver pertence a outro relatório!"}));
  EXPECT_EQ(U8(other.label->Caption()), "Título");

  TTestDriverForm same(nullptr);
  // The code has to be set before the import, which compares it with the first line of the file.
  same.Class_Codigo = 7;
  same.ImportDriverFile(file);
  EXPECT_EQ(U8(same.label->Caption()), "De arquivo");
}

}  // namespace
