#include "reports/engine/RpLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "RpTextTestSupport.h"
#include "platform/DateTime.h"
#include "platform/db/TypedFields.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpProperties.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

class RpLabelsTest : public RpTextControlsTest {
 protected:
  // The control's caption for the current record, as CheckPrintable builds it.
  static String Printed(TRpCustomControl* control) {
    EXPECT_TRUE(control->CheckPrintable());
    return control->Caption();
  }

  TRpGraphicSurface* Page() {
    report->Surface()->Open();
    return report->Surface();
  }
};

TEST_F(RpLabelsTest, Label_AutoSizeFitsCaptionAndBlankInsideTheBorders) {
  report->preparing = false;
  auto* label = New<TRpLabel>(u"lbl");
  EXPECT_TRUE(label->AutoSize());
  EXPECT_EQ(label->AutoSizeDir(), static_cast<TRpAutoSizeDirSet>(asWidthDir));
  label->SetCaption(u"abc");
  EXPECT_EQ(label->BoundsRect().Width(), 40);
  EXPECT_EQ(label->BoundsRect().Height(), 20);
  // One pixel of border on each side adds two per side.
  label->Borders()->SetSides(sdAll);
  EXPECT_EQ(label->BoundsRect().Width(), 44);
  EXPECT_EQ(label->BoundsRect().Height(), 24);
  label->Borders()->SetSides(sdNone);
  // An empty caption measures the name outside a preparation, and just the blank within one.
  label->SetCaption(u"");
  EXPECT_EQ(label->Width(), 40);
  report->preparing = true;
  label->AdjustBounds();
  EXPECT_EQ(label->Width(), 10);
  // Without AutoSize the size stays.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 65, 17);
  label->SetCaption(u"a long caption");
  EXPECT_EQ(label->BoundsRect(), Bounds(0, 0, 65, 17));
}

TEST_F(RpLabelsTest, Label_PrintsOneTextPlacedByAlignmentAndLayout) {
  using A = TRpTextAlignment;
  using L = TRpTextLayout;
  struct Case {
    A alignment;
    L layout;
    int x, y;
  };
  // Inner rectangle (10, 5, 110, 45); "ab" plus a blank is 30 wide, 20 high; half a blank is 5.
  const Case cases[] = {
      {A::taLeftJustify, L::tlTop, 15, 5},      {A::taRightJustify, L::tlTop, 85, 5},
      {A::taCenter, L::tlCenter, 50, 15},       {A::taJustify, L::tlBottom, 15, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment) * 10 + static_cast<int>(c.layout));
    auto* label = New<TRpLabel>(u"");
    label->SetAutoSize(false);
    label->SetBounds(10, 5, 100, 40);
    label->SetAlignment(c.alignment);
    label->SetLayout(c.layout);
    label->SetCaption(u"ab");
    TRpGraphicSurface* page = Page();
    page->Clear();
    ASSERT_TRUE(label->CheckPrintable());
    label->Print();
    ASSERT_EQ(page->ObjectCount(), 1);  // transparent, no borders: the text alone
    auto* text = dynamic_cast<TRpTextObject*>(page->Objects(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, "ab");
    EXPECT_EQ(text->BoundsRect, (TRpMetaRect{10, 5, 110, 45}));
    EXPECT_EQ(text->Origin, (TRpMetaPoint{c.x, c.y}));
    EXPECT_EQ(text->Alignment, ToMetaTextAlignment(c.alignment));
    EXPECT_EQ(text->Layout, ToMetaTextLayout(c.layout));
    EXPECT_EQ(text->TextFlags, MetaTextFlagKeepWhole);
    EXPECT_EQ(page->GeneratorId(), label->GeneratorId());
    EXPECT_EQ(text->Brush.Style, ToMetaBrushStyle(bsClear));
    delete label;
  }
}

TEST_F(RpLabelsTest, Label_BackgroundAndTextAreSeparateGroups_AutoSizedTextIsUnclipped) {
  auto* label = New<TRpLabel>(u"lbl");
  label->SetBounds(0, 0, 65, 17);
  label->SetColor(clYellow);
  label->SetCaption(u"x");
  TRpGraphicSurface* page = Page();
  ASSERT_TRUE(label->CheckPrintable());
  label->Print();
  ASSERT_EQ(page->ObjectCount(), 2);
  EXPECT_NE(dynamic_cast<TRpFillRectObject*>(page->Objects(0)), nullptr);
  EXPECT_NE(page->Objects(0)->GroupId, page->Objects(1)->GroupId);
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(page->Objects(1))->TextFlags, MetaTextFlagKeepWhole | MetaTextFlagAutoSize);
  // An empty caption while preparing prints no characters; at design time the name shows.
  label->SetCaption(u"");
  EXPECT_EQ(Printed(label), u"");
  report->preparing = false;
  label->AdjustBounds();
  EXPECT_EQ(label->Width(), 40);  // "lbl" and a blank
}

TEST_F(RpLabelsTest, AngleLabel_MeasuresAndDrawsTheTurnedCaption) {
  report->preparing = false;
  auto* label = New<TRpAngleLabel>(u"");
  label->SetCaption(u"ab");
  EXPECT_EQ(label->BoundsRect().Width(), 30);
  EXPECT_EQ(label->BoundsRect().Height(), 20);
  label->SetAngle(90);
  EXPECT_EQ(label->BoundsRect().Width(), 20);
  EXPECT_EQ(label->BoundsRect().Height(), 30);
  label->SetAngle(std::nan(""));  // no angle to turn by: ignored
  EXPECT_EQ(label->Angle(), 90);

  report->preparing = true;
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 100, 60);
  label->SetAlignment(TRpTextAlignment::taRightJustify);
  label->SetLayout(TRpTextLayout::tlBottom);
  label->SetColor(clRed);
  label->Font()->SetColor(clRed);  // a text whose ink reaches past nothing: the picture is the box
  TRpGraphicSurface* page = Page();
  ASSERT_TRUE(label->CheckPrintable());
  label->Print();
  ASSERT_EQ(page->ObjectCount(), 2);  // the background, then the picture
  auto* image = dynamic_cast<TRpImageObject*>(page->Objects(1));
  ASSERT_NE(image, nullptr);
  const std::unique_ptr<TGraphic> picture = GraphicFromTaggedText(image->Data);
  ASSERT_NE(picture, nullptr);
  const std::unique_ptr<TRpBitmap> expected = CreateRotatedBitmap(*CreateBitmap32(30, 20), 90);
  // Four pixels for each pixel of the page (384 dpi), in the box the picture takes at 96 dpi:
  // bottom right in the inner rectangle, filled with the label's colour.
  EXPECT_EQ(picture->Width(), 4 * expected->Width());
  EXPECT_EQ(picture->Height(), 4 * expected->Height());
  EXPECT_EQ(label->PictureSize().cx, expected->Width());
  EXPECT_EQ(label->PictureSize().cy, expected->Height());
  EXPECT_EQ(image->BoundsRect,
            (TRpMetaRect{100 - expected->Width(), 60 - expected->Height(), 100, 60}));
  auto* bitmap = dynamic_cast<TBitmap*>(picture.get());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Pixel(bitmap->Width() - 1, 0), clRed);
}

// The ink of a bitmap: the pixels darker than mid grey.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom past the last
  bool Found() const { return right >= 0; }
};

Ink InkOf(const TBitmap& b) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((b.ScanLine(y)[x] & 0xFF) < 128) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x + 1);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

// No ink on the picture's outermost rows and columns.
void ExpectNoInkOnTheEdge(const TBitmap& picture) {
  const Ink ink = InkOf(picture);
  ASSERT_TRUE(ink.Found());
  EXPECT_GT(ink.left, 0);
  EXPECT_GT(ink.top, 0);
  EXPECT_LT(ink.right, picture.Width());
  EXPECT_LT(ink.bottom, picture.Height());
}

void ExpectInside(const TRect& inner, const TRect& outer) {
  EXPECT_TRUE(outer.Left <= inner.Left && outer.Top <= inner.Top && inner.Right <= outer.Right &&
              inner.Bottom <= outer.Bottom)
      << inner.Left << " " << inner.Top << " " << inner.Right << " " << inner.Bottom;
}

// A label in the fonts' own metrics printing its caption, black on white, on the page.
class RpAngleLabelInkTest : public RpLabelsTest {
 protected:
  void SetUp() override {
    RpLabelsTest::SetUp();
    previous_ = SetTextMetrics(&fonts_);
  }
  void TearDown() override { SetTextMetrics(previous_); }

  struct Printed {
    TRect bounds;  // where the picture stands on the page
    std::unique_ptr<TGraphic> picture;
    TPoint box;  // the top-left corner of the label's text box
    TRect room;  // the label's PictureSize, placed as its alignment and layout place a box
    TRect told;  // where the label said, before printing, its picture would stand
  };
  Printed Print(const String& caption, const TFont& font, double angle, TRpTextAlignment alignment,
                TRpTextLayout layout, const TRect& bounds = Rect(40, 30, 340, 330)) {
    auto* label = New<TRpAngleLabel>(u"");
    label->Font()->Assign(const_cast<TFont*>(&font));
    label->Font()->SetColor(clBlack);
    label->SetColor(clWhite);
    label->SetAngle(angle);
    label->SetAutoSize(false);
    label->SetAlignment(alignment);
    label->SetLayout(layout);
    label->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    label->SetCaption(caption);
    const TRect told = label->PrintedPictureRect();
    TRpGraphicSurface* page = Page();
    page->Clear();
    EXPECT_TRUE(label->CheckPrintable());
    label->Print();
    auto* image = dynamic_cast<TRpImageObject*>(page->Objects(page->ObjectCount() - 1));
    Printed p;
    if (!image) {
      ADD_FAILURE() << "no picture";
      return p;
    }
    p.bounds = Rect(image->BoundsRect.Left, image->BoundsRect.Top, image->BoundsRect.Right, image->BoundsRect.Bottom);
    p.picture = GraphicFromTaggedText(image->Data);
    const TSize size = label->TextBoxSize(), room = label->PictureSize();
    p.box = PlaceBox(bounds, size.cx, size.cy, alignment, layout);
    const TPoint at = PlaceBox(bounds, room.cx, room.cy, alignment, layout);
    p.room = Rect(at.X, at.Y, at.X + room.cx, at.Y + room.cy);
    p.told = told;
    return p;
  }

  // Arial 7 pixels high in italics: the landscape titles' smallest font.
  static void SmallItalic(TFont& font) {
    font.SetName(u"Arial");
    font.SetHeight(-7);
    font.SetStyle(fsItalic);
  }

 private:
  TRpBuiltInTextMetrics fonts_;
  TRpTextMetrics* previous_ = nullptr;
};

// The printed picture holds the text as the box places it, four times finer than the page: its
// ink on the page is where the text's ink stands, to less than a page pixel, when drawn at that
// resolution from (1, -1) of the box and turned with it. At 5 points a capital's accent and a tail below the baseline
// stand out of the box; both are kept, so the ink across the line is wider with them.
TEST_F(RpAngleLabelInkTest, PictureHoldsTheTextWhereTheBoxPlacesIt) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  TFont font;
  font.SetName(u"Arial");
  font.SetHeight(-7);
  for (double angle : {90.0, 0.0, 270.0, 180.0}) {
    SCOPED_TRACE(angle);
    const String caption = u"CÁLCULO";
    const Printed p = Print(caption, font, angle, TRpTextAlignment::taCenter, TRpTextLayout::tlCenter);
    auto* bitmap = dynamic_cast<TBitmap*>(p.picture.get());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 4 * p.bounds.Width());
    ASSERT_EQ(bitmap->Height(), 4 * p.bounds.Height());
    // The text drawn unturned at 384 dpi from (1, -1) of its box, with room around it.
    const TSize extent = MeasureTextExtent("C\xC1LCULO ", font);
    constexpr int kRoom = 40;
    const std::unique_ptr<TRpBitmap> plain = CreateBitmap32(4 * extent.cx + 2 * kRoom, 4 * extent.cy + 2 * kRoom);
    plain->Canvas()->Brush()->SetColor(clWhite);
    plain->Canvas()->FillRect(Rect(0, 0, plain->Width(), plain->Height()));
    plain->Canvas()->Font()->Assign(&font);
    plain->Canvas()->Font()->SetSize(font.Size() * 4);
    plain->Canvas()->Brush()->SetStyle(bsClear);
    plain->Canvas()->TextOut(kRoom + 4, kRoom - 4, caption);
    const Ink unturned = InkOf(*plain);
    ASSERT_TRUE(unturned.Found());
    // Its ink in page pixels from the box's top-left corner, turned with the box (w x h before
    // turning: a point (x, y) goes to (y, w - 1 - x) at 90 degrees).
    const double w = extent.cx - 1, h = extent.cy - 1;
    const double x0 = (unturned.left - kRoom) / 4.0, x1 = (unturned.right - kRoom) / 4.0;
    const double y0 = (unturned.top - kRoom) / 4.0, y1 = (unturned.bottom - kRoom) / 4.0;
    double left = x0, top = y0, right = x1, bottom = y1;
    if (angle == 90) left = y0, right = y1, top = w - x1, bottom = w - x0;
    else if (angle == 270) left = h - y1, right = h - y0, top = x0, bottom = x1;
    else if (angle == 180) left = w - x1, right = w - x0, top = h - y1, bottom = h - y0;
    const Ink ink = InkOf(*bitmap);
    ASSERT_TRUE(ink.Found());
    // Where the box places it, to less than a page pixel.
    EXPECT_NEAR(p.bounds.Left + ink.left / 4.0, p.box.X + left, 0.8);
    EXPECT_NEAR(p.bounds.Left + ink.right / 4.0, p.box.X + right, 0.8);
    EXPECT_NEAR(p.bounds.Top + ink.top / 4.0, p.box.Y + top, 0.8);
    EXPECT_NEAR(p.bounds.Top + ink.bottom / 4.0, p.box.Y + bottom, 0.8);
    // An accent stands out above the capitals, a tail below them.
    struct Glyphs {
      const char16_t* with;
      const char16_t* without;
    } glyphs[] = {{u"CÁLCULO", u"CALCULO"}, {u"ISSQN", u"ISSON"}, {u"SERVIÇOS", u"SERVICOS"}};
    auto across = [angle](const Ink& i) { return angle == 0 || angle == 180 ? i.bottom - i.top : i.right - i.left; };
    for (const Glyphs& g : glyphs) {
      SCOPED_TRACE(StringToUtf8(g.with));
      const Printed a = Print(g.with, font, angle, TRpTextAlignment::taLeftJustify, TRpTextLayout::tlTop);
      const Printed b = Print(g.without, font, angle, TRpTextAlignment::taLeftJustify, TRpTextLayout::tlTop);
      EXPECT_GE(across(InkOf(*dynamic_cast<TBitmap*>(a.picture.get()))) -
                    across(InkOf(*dynamic_cast<TBitmap*>(b.picture.get()))),
                3);
    }
  }
}

// Texts with accents, a cedilla, a slash or a round letter at their ends, in small upright,
// italic and bold fonts, at every right angle: the picture holds the whole text, none of its
// ink on the picture's edge, and the ink runs from the first glyph to the last; a centred label
// of PictureSize holds the picture.
TEST_F(RpAngleLabelInkTest, NoInkTouchesTheEdgeOfThePicture) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  struct Face {
    const char16_t* name;
    int height;
    TFontStyles style;
  } faces[] = {{u"Arial", 7, fsItalic}, {u"Arial", 8, fsItalic}, {u"Arial", 7, fsBold},
               {u"Times New Roman", 11, fsItalic}, {u"Courier New", 9, 0}};
  const char16_t* texts[] = {u"PRODUTOS/SERVIÇOS", u"IDENTIFICAÇÃO", u"TRANSPORTADOR/", u"DATA DE RECEBIMENTO",
                             u"ÇÃO gjpqy /"};
  for (const Face& f : faces) {
    TFont font;
    font.SetName(f.name);
    font.SetHeight(-f.height);
    font.SetStyle(f.style);
    for (const char16_t* text : texts)
      for (double angle : {90.0, 270.0, 0.0, 180.0}) {
        SCOPED_TRACE(StringToUtf8(String(f.name)) + " " + std::to_string(f.height) + " " + StringToUtf8(text) + " at " +
                     std::to_string(angle));
        const Printed p = Print(text, font, angle, TRpTextAlignment::taCenter, TRpTextLayout::tlCenter);
        auto* bitmap = dynamic_cast<TBitmap*>(p.picture.get());
        ASSERT_NE(bitmap, nullptr);
        ExpectNoInkOnTheEdge(*bitmap);
        ExpectInside(p.bounds, p.room);  // a centred label as large as PictureSize holds the picture
        const Ink ink = InkOf(*bitmap);
        // Along the text the ink is as long as the text's advance, less the side bearings of
        // its first and last glyphs (under a fifth of the em each).
        const double along = (angle == 0 || angle == 180 ? ink.right - ink.left : ink.bottom - ink.top) / 4.0;
        const double advance = MeasureTextExtent(StringToWin1252(text), font).cx;
        EXPECT_GT(along, advance - 0.4 * f.height) << along << " of " << advance;
        EXPECT_LT(along, advance + 0.4 * f.height) << along << " of " << advance;
      }
  }
}

// A picture whose text box stands against the label's edge, the ink of its last glyph reaching
// past it, moves back inside the label by a page pixel instead of printing over what lies
// beyond (a cell's rule); it still holds the whole text.
TEST_F(RpAngleLabelInkTest, APictureThatWouldLeaveItsLabelMovesBackIn) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  TFont font;
  SmallItalic(font);
  struct Case {
    double angle;
    TRpTextAlignment alignment;
    TRpTextLayout layout;
  } cases[] = {{90, TRpTextAlignment::taCenter, TRpTextLayout::tlTop},
               {270, TRpTextAlignment::taCenter, TRpTextLayout::tlBottom},
               {0, TRpTextAlignment::taRightJustify, TRpTextLayout::tlCenter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // Six pixels of room beyond the text box along the text, and across it.
    const TSize extent = MeasureTextExtent("DATA DE RECEBIMENTO ", font);
    const bool upright = c.angle == 0;
    const TRect bounds = upright ? Bounds(20, 20, extent.cx - 1 + 6, extent.cy - 1 + 6)
                                 : Bounds(20, 20, extent.cy - 1 + 6, extent.cx - 1 + 6);
    const Printed p = Print(u"DATA DE RECEBIMENTO", font, c.angle, c.alignment, c.layout, bounds);
    auto* bitmap = dynamic_cast<TBitmap*>(p.picture.get());
    ASSERT_NE(bitmap, nullptr);
    ExpectInside(p.bounds, bounds);
    ExpectNoInkOnTheEdge(*bitmap);
  }
}

// A label tells where its picture will print, before it prints: at every right angle, by every
// alignment and layout, with accents and tails that widen the picture, in a label larger than the
// picture and in one just as large as its picture, where the picture moves back in.
TEST_F(RpAngleLabelInkTest, PrintedPictureRectIsWherePrintingPutsThePicture) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  TFont font;
  SmallItalic(font);
  struct Case {
    const char16_t* text;
    TRpTextAlignment alignment;
    TRpTextLayout layout;
  } cases[] = {{u"TRANSPORTADOS", TRpTextAlignment::taCenter, TRpTextLayout::tlCenter},
               {u"IDENTIFICAÇÃO", TRpTextAlignment::taLeftJustify, TRpTextLayout::tlTop},
               {u"ISSQN", TRpTextAlignment::taRightJustify, TRpTextLayout::tlBottom},
               {u"CÁLC.", TRpTextAlignment::taCenter, TRpTextLayout::tlTop}};
  for (const Case& c : cases)
    for (double angle : {90.0, 270.0, 0.0, 180.0})
      for (bool justo : {false, true}) {
        SCOPED_TRACE(StringToUtf8(c.text) + " at " + std::to_string(angle) +
                     (justo ? ", label as large as its picture" : ""));
        TRect bounds = Rect(40, 30, 140, 130);
        if (justo) {
          const Printed solto = Print(c.text, font, angle, c.alignment, c.layout, bounds);
          bounds = Bounds(40, 30, solto.bounds.Width(), solto.bounds.Height());
        }
        const Printed p = Print(c.text, font, angle, c.alignment, c.layout, bounds);
        EXPECT_EQ(p.told.Left, p.bounds.Left);
        EXPECT_EQ(p.told.Top, p.bounds.Top);
        EXPECT_EQ(p.told.Right, p.bounds.Right);
        EXPECT_EQ(p.told.Bottom, p.bounds.Bottom);
        if (justo) ExpectInside(p.bounds, bounds);
      }
}

// What an angle label shows of its caption: the room its picture needs, where it tells the
// picture will print, where it prints and the printed picture, and the size of the picture it
// paints on the screen.
struct TShown {
  TSize room;
  TRect told, printed;
  RawByteString picture;
  TSize painted;
};

bool operator==(const TShown& a, const TShown& b) {
  return a.room.cx == b.room.cx && a.room.cy == b.room.cy && a.told == b.told && a.printed == b.printed &&
         a.picture == b.picture && a.painted.cx == b.painted.cx && a.painted.cy == b.painted.cy;
}

// A label keeps what it worked out of a text only for what it was worked out from: changed, the
// text, the font's name, style, size or colour, or the label's colour give another picture, the
// one a new label gives; the screen's picture, drawn at the page's resolution, is not the
// printed one, whichever is drawn first. (Whether the picture is transparent shows on neither:
// the page stores its pixels alone, the screen's canvas records its size.) Texts measured
// besides leave its caption and what it shows of it as they were, also when they are more than
// the label keeps.
TEST_F(RpAngleLabelInkTest, AFitIsKeptOnlyForWhatItWasWorkedOutFrom) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  using TChange = void (*)(TRpAngleLabel&);
  auto start = [](TRpAngleLabel& l) {
    SmallItalic(*l.Font());
    l.SetColor(clWhite);
    l.SetAngle(90);
    l.SetAutoSize(false);
    l.SetAlignment(TRpTextAlignment::taCenter);
    l.SetBounds(40, 30, 60, 200);
    l.SetCaption(u"CÁLCULO");
  };
  struct Case {
    const char* key;
    TChange change;
  } cases[] = {{"text", [](TRpAngleLabel& l) { l.SetCaption(u"IMPOSTO"); }},
               {"font name", [](TRpAngleLabel& l) { l.Font()->SetName(u"Times New Roman"); }},
               {"style", [](TRpAngleLabel& l) { l.Font()->SetStyle(fsBold); }},
               {"size", [](TRpAngleLabel& l) { l.Font()->SetHeight(-11); }},
               {"font colour", [](TRpAngleLabel& l) { l.Font()->SetColor(clBlue); }},
               {"colour, which turns transparency off", [](TRpAngleLabel& l) { l.SetColor(clYellow); }},
               {"colour", [](TRpAngleLabel& l) { l.SetColor(clAqua); }}};
  auto show = [this](TRpAngleLabel& l, bool paintFirst) {
    TShown s;
    auto paint = [&] {
      l.PaintNow();
      for (const TCanvasOp& op : l.Canvas()->Operations())
        if (op.Kind == TCanvasOpKind::Draw) s.painted = TSize{op.GraphicWidth, op.GraphicHeight};
    };
    if (paintFirst) paint();
    s.room = l.PictureSize();
    s.told = l.PrintedPictureRect();
    TRpGraphicSurface* page = Page();
    page->Clear();
    EXPECT_TRUE(l.CheckPrintable());
    l.Print();
    if (auto* image = dynamic_cast<TRpImageObject*>(page->Objects(page->ObjectCount() - 1))) {
      s.printed = Rect(image->BoundsRect.Left, image->BoundsRect.Top, image->BoundsRect.Right, image->BoundsRect.Bottom);
      s.picture = image->Data;
    }
    if (!paintFirst) paint();
    return s;
  };
  // A new label with the first n changes made.
  auto made = [&](std::size_t n) {
    auto* l = New<TRpAngleLabel>(u"");
    start(*l);
    for (std::size_t j = 0; j < n; ++j) cases[j].change(*l);
    return std::unique_ptr<TRpAngleLabel>(l);
  };
  const std::unique_ptr<TRpAngleLabel> kept = made(0);
  TShown before = show(*kept, false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].key);
    cases[i].change(*kept);
    const String caption = kept->Caption();
    for (const char16_t* other : {u"B/", u"C D", u"É"}) {
      const std::unique_ptr<TRpAngleLabel> alone = made(i + 1);
      alone->SetCaption(other);
      const TSize room = kept->PictureSize(other), aloneRoom = alone->PictureSize();
      EXPECT_EQ(room.cx, aloneRoom.cx);
      EXPECT_EQ(room.cy, aloneRoom.cy);
    }
    EXPECT_EQ(kept->Caption(), caption);
    // The new label paints before it prints: its screen's picture is worked out first.
    const TShown shown = show(*kept, false);
    EXPECT_TRUE(shown == show(*made(i + 1), true));
    EXPECT_FALSE(shown == before);
    before = shown;
  }
  for (const char16_t* other : {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J"}) kept->PictureSize(other);
  EXPECT_TRUE(show(*kept, false) == before);
}

// ---------------------------------------------------------------- data-bound text

TEST_F(RpLabelsTest, DBText_TemplateTakesTheFieldValue) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(10)});
  auto* text = New<TRpDBText>(u"t");
  text->SetDataSource(NewSource(owner.get(), table));
  text->SetDataField(u"V");
  struct Case {
    const Char* tmpl;
    const Char* caption;
  };
  const Case cases[] = {
      {u"Total: #", u"Total: 10"}, {u"Total: ", u"Total: 10"}, {u"", u"10"}, {u"# un (#)", u"10 un (#)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.tmpl));
    text->SetText(c.tmpl);
    EXPECT_EQ(Printed(text), c.caption);
  }
}

TEST_F(RpLabelsTest, DBText_PrintsNothingWithoutACurrentRecord) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(10)});
  auto* field = New<TRpDBText>(u"field");
  field->SetDataSource(NewSource(owner.get(), table));
  field->SetDataField(u"V");
  auto* formula = New<TRpDBText>(u"formula");
  formula->SetDataFormula(u"1 + 1");
  auto* boundFormula = New<TRpDBText>(u"boundFormula");
  boundFormula->SetDataSource(field->DataSource());
  boundFormula->SetDataFormula(u"V * 3");
  EXPECT_EQ(Printed(field), u"10");
  EXPECT_EQ(Printed(boundFormula), u"30");
  const int parses = report->parses;
  // A formula without a data source is never evaluated.
  EXPECT_EQ(Printed(formula), u"");
  // At the end of the data and on a closed table nothing prints.
  table->Next();
  ASSERT_TRUE(table->Eof());
  EXPECT_EQ(Printed(field), u"");
  EXPECT_EQ(Printed(boundFormula), u"");
  table->Close();
  EXPECT_EQ(Printed(field), u"");
  EXPECT_EQ(report->parses, parses);
}

TEST_F(RpLabelsTest, DBText_FormatValueByMaskOrFieldFormats) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftFloat, {Variant(1.5)});
  auto* floatField = dynamic_cast<TFloatField*>(table->FindField(u"V"));
  ASSERT_NE(floatField, nullptr);
  auto* text = New<TRpDBText>(u"t");
  text->SetDataSource(NewSource(owner.get(), table));
  struct Case {
    const Char* label;
    const Char* mask;
    bool bound;                 // the control is bound to the float field
    const Char* displayFormat;  // of the field
    const Char* editFormat;
    bool currency;
    Variant value;
    const Char* expected;
  };
  const Case cases[] = {
      {u"float mask", u"#,##0.00", false, u"", u"", false, Variant(1234.5), u"1.234,50"},
      {u"integer mask", u"#,##0.00", false, u"", u"", false, Variant(7), u"7,00"},
      {u"currency mask", u"0.0", false, u"", u"", false, Variant(Currency::FromDouble(2.25)), u"2,3"},
      {u"text through the edit mask", u"00\\-00;0; ", false, u"", u"", false, Variant(u"1234"), u"12-34"},
      {u"date text through the edit mask", u"00\\.;0;_", false, u"", u"", false,
       Variant::FromDate(EncodeDate(2024, 12, 13)), u"13."},
      {u"null", u"0.00", false, u"", u"", false, Null(), u""},
      {u"empty", u"0.00", false, u"", u"", false, Variant(), u""},
      {u"plain text", u"", false, u"", u"", false, Variant(u"abc"), u"abc"},
      {u"display format", u"", true, u"0.0", u"", false, Variant(3.25), u"3,3"},
      {u"edit format first", u"", true, u"0.0", u"0.000", false, Variant(3.25), u"3,250"},
      {u"currency field", u"", true, u"", u"", true, Variant(1234.5), u"R$ 1.234,50"},
      {u"general format", u"", true, u"", u"", false, Variant(0.1 + 0.2), u"0,3"},
      {u"mask over the field's format", u"0", true, u"0.0", u"", false, Variant(3.25), u"3"},
      {u"text beside a numeric field", u"", true, u"0.0", u"", false, Variant(u"n/a"), u"n/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.label));
    text->SetDisplayMask(c.mask);
    text->SetDataField(c.bound ? u"V" : u"");
    floatField->SetDisplayFormat(c.displayFormat);
    floatField->SetEditFormat(c.editFormat);
    floatField->SetCurrency(c.currency);
    EXPECT_EQ(text->FormatValue(c.value), c.expected);
  }
}

TEST_F(RpLabelsTest, DBText_FormulaValueGoesThroughTheMask) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftFloat, {Variant(1234.5)});
  auto* text = New<TRpDBText>(u"t");
  text->SetDataSource(NewSource(owner.get(), table));
  text->SetDataFormula(u"V * 2");
  text->SetDisplayMask(u"#,##0.00");
  text->SetText(u"Total: #");
  EXPECT_EQ(Printed(text), u"Total: 2.469,00");
}

TEST_F(RpLabelsTest, DBText_DesignTimeTextAndBindings) {
  report->preparing = false;
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(10)});
  table->FindField(u"V")->SetDisplayLabel(u"Valor");
  TDataSource* source = NewSource(owner.get(), table);
  auto* text = New<TRpDBText>(u"t1");
  text->SetText(u"");
  EXPECT_EQ(text->Caption(), u"t1");
  text->SetDataFormula(u"a+b");
  EXPECT_EQ(text->Caption(), u"(a+b)");
  text->SetDataField(u"V");
  EXPECT_EQ(text->DataFormula(), u"");  // the field replaces the formula
  EXPECT_EQ(text->Caption(), u"V");     // no data source yet
  text->SetDataSource(source);
  EXPECT_EQ(text->Caption(), u"Valor");
  EXPECT_EQ(text->Field(), table->FindField(u"V"));
  text->SetText(u"[#]");
  EXPECT_EQ(text->Caption(), u"[Valor]");
  text->SetFriendlyName(u"Amount");
  text->SetText(u"[#]");
  EXPECT_EQ(text->Caption(), u"[Amount]");
  text->SetDataFormula(u"V + 1");
  EXPECT_EQ(text->DataField(), u"");
  // The data source is forgotten when it goes away.
  delete source;
  EXPECT_EQ(text->DataSource(), nullptr);
  EXPECT_EQ(text->DataSet(), nullptr);
}

// ---------------------------------------------------------------- system information

TEST_F(RpLabelsTest, SystemInfo_ValuesWhilePreparing) {
  auto* skipper = new TStubSkipper(owner.get());
  skipper->SetParent(report);
  auto* band = new TStubBand(owner.get(), btDetail);
  band->SetParent(skipper);
  auto* info = New<TRpSystemInfo>(u"info", band);
  report->dateTime = EncodeDateTime(2024, 12, 13, 14, 5, 9, 0);
  report->pageNumber = 3;
  report->title = u"Vendas";
  report->lastPageMacro = u"LastPageNumber_1";
  band->carbonIndex = 1;
  skipper->detailCount = 4;
  skipper->recNo = 7;
  skipper->copyNo = 2;
  struct Case {
    TRpInfoType info;
    const Char* text;
    const Char* caption;
  };
  const Case cases[] = {
      {itCarbonCopy, u"Via #", u"Via 2"},
      {itDate, u"", u"13/12/2024"},
      {itDetailCount, u"# itens", u"4 itens"},
      {itFullDate, u"", u"sexta-feira, 13 de dezembro de 2024"},
      {itHour, u"", u"14:05:09"},
      {itLastPageNumber, u"de #", u"de {LastPageNumber_1}"},
      {itNow, u"", u"13/12/2024 14:05:09"},
      {itPageNumber, u"", u"3"},
      {itPagePreview, u"Page # of #", u"Page 3 of {LastPageNumber_1}"},
      {itPagePreview, u"Page #", u"Page 3{LastPageNumber_1}"},  // parts left over are appended
      {itPagePreview, u"Page #|ignored", u"Page 3{LastPageNumber_1}"},
      {itTitle, u"# - ##", u"Vendas - ##"},
      {itRecNo, u"", u"7"},
      {itCopyNo, u"", u"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(InfoTypeName(c.info) + u" " + c.text));
    info->SetInfo(c.info);
    info->SetText(c.text);
    EXPECT_EQ(Printed(info), c.caption);
  }
  // A "#" inside a part already put in is not filled by the next part.
  report->title = u"#1\t2";
  info->SetInfo(itTitle);
  info->SetText(u"# #");
  EXPECT_EQ(Printed(info), u"#1 2");
}

TEST_F(RpLabelsTest, SystemInfo_JunctionAndMendTexts) {
  auto* skipper = new TStubSkipper(owner.get());
  skipper->SetParent(report);
  auto* info = New<TRpSystemInfo>(u"info", skipper);
  info->SetInfo(itJunction);
  EXPECT_EQ(Printed(info), LocaleStrings.LS_PageBreakStr);
  info->SetText(u"|Continua...;Fim");
  EXPECT_EQ(Printed(info), u"Continua...");
  report->closing = true;  // the last report of the chain is closing
  EXPECT_EQ(Printed(info), u"Fim");
  // With PrintEndTextOnNextReport the report's next-report state decides instead.
  info->SetPrintEndTextOnNextReport(true);
  EXPECT_EQ(Printed(info), u"Continua...");
  report->atStart = false;
  EXPECT_EQ(Printed(info), u"Fim");
  info->SetText(u"Page end: #|;");
  EXPECT_EQ(Printed(info), u"Page end: " + LocaleStrings.LS_ReportEndStr);

  info->SetInfo(itMend);
  info->SetText(u"");
  EXPECT_EQ(Printed(info), u"");  // no detail printed yet: "^CLEAR"
  skipper->detailCount = 2;
  EXPECT_EQ(Printed(info), LocaleStrings.LS_PageMendStr);
  info->SetText(u"(#)|Continuação;ainda nada");
  EXPECT_EQ(Printed(info), u"(Continuação)");
  skipper->detailCount = 0;
  EXPECT_EQ(Printed(info), u"(ainda nada)");
}

TEST_F(RpLabelsTest, SystemInfo_DesignTimeNamesAndMissingParents) {
  report->preparing = false;
  auto* info = New<TRpSystemInfo>(u"info");
  EXPECT_EQ(info->Caption(), u"(Date)");
  info->SetInfo(itPagePreview);
  info->SetText(u"Pág. # de #");
  EXPECT_EQ(info->Caption(), u"Pág. (PageNumber) de (LastPageNumber)");
  info->SetFriendlyName(u"Pagina");
  info->SetText(u"Pág. # de #");
  EXPECT_EQ(info->Caption(), u"Pág. Pagina de #");

  struct Case {
    TRpInfoType info;
    const Char* missing;
  };
  for (const Case c : {Case{itMend, u".ParentPager"}, Case{itDetailCount, u".ParentPager"},
                       Case{itRecNo, u".ParentSkipper"}, Case{itCopyNo, u".ParentSkipper"},
                       Case{itCarbonCopy, u".ParentBand"}}) {
    SCOPED_TRACE(StringToUtf8(InfoTypeName(c.info)));
    report->preparing = false;
    info->SetInfo(c.info);
    report->preparing = true;
    try {
      info->CheckPrintable();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), LocaleStrings.LS_NotFoundStr + u": info" + c.missing);
    }
  }
}

// ---------------------------------------------------------------- published properties

TEST_F(RpLabelsTest, PublishedPropertiesAreReachedByFormulas) {
  RegisterRpProperties();
  TRpExpressionParser parser(owner.get());
  auto* total = New<TRpDBResult>(u"total");
  auto* info = New<TRpSystemInfo>(u"sys");
  auto* memo = New<TRpMemo>(u"memo");
  auto* figure = New<TRpDraw>(u"figure");
  auto* image = New<TRpImage>(u"image");
  parser.Evaluate(u"total.Info := 'riSum'");
  parser.Evaluate(u"total.DataFormula := 'a + b'");
  parser.Evaluate(u"total.ComputeNulls := false");
  EXPECT_EQ(total->Info(), riSum);
  EXPECT_EQ(total->DataFormula(), u"a + b");
  EXPECT_FALSE(total->ComputeNulls());
  EXPECT_TRUE(parser.Evaluate(u"total.DisplayMask") == Variant(u""));
  EXPECT_TRUE(parser.Evaluate(u"total.OnCompute") == Variant(u"TRpOnComputeEvent"));
  EXPECT_TRUE(parser.Evaluate(u"total.BeforePrint") == Variant(u"TRpBeforeTextEvent"));
  parser.Evaluate(u"sys.Info := 'itPagePreview'");
  EXPECT_EQ(info->Info(), itPagePreview);
  parser.Evaluate(u"memo.WordWrap := false");
  EXPECT_FALSE(memo->WordWrap());
  parser.Evaluate(u"figure.DrawKind := 'dkArrow'");
  parser.Evaluate(u"figure.Options := '[doKeepSize]'");
  parser.Evaluate(u"figure.Angle := 45");
  EXPECT_EQ(figure->DrawKind(), dkArrow);
  EXPECT_EQ(figure->Options(), static_cast<TRpDrawOptions>(doKeepSize));
  EXPECT_EQ(figure->Angle(), 45);
  parser.Evaluate(u"image.Stretch := true");
  EXPECT_TRUE(image->Stretch());
  EXPECT_TRUE(parser.Evaluate(u"image.BeforePrint") == Variant(u"TRpBeforePrintEvent"));
}

}  // namespace
