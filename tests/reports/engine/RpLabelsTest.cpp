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

// The printed picture shows the text as the 96-dpi one does, four times finer: the same part of
// the box inked, so the text keeps its size on the page. At 5 points the line is taller than the
// picture: a capital's accent, or else a tail below the baseline, stays in it.
TEST_F(RpLabelsTest, AngleLabel_PrintedPictureIsTheTextAtFourTimesTheResolution) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  TRpBuiltInTextMetrics fonts;
  TRpTextMetrics* previous = SetTextMetrics(&fonts);
  struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  auto inkOf = [](const TBitmap& b) {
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
  };
  // The printed picture of the caption at 5 points (7 pixels) turned by the angle.
  auto printed = [&](const String& caption, double angle) {
    auto* label = New<TRpAngleLabel>(u"");
    label->Font()->SetName(u"Arial");
    label->Font()->SetHeight(-7);
    label->Font()->SetColor(clBlack);
    label->SetColor(clWhite);
    label->SetAngle(angle);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 200, 200);
    label->SetCaption(caption);
    TRpGraphicSurface* page = Page();
    page->Clear();
    EXPECT_TRUE(label->CheckPrintable());
    label->Print();
    auto* image = dynamic_cast<TRpImageObject*>(page->Objects(page->ObjectCount() - 1));
    EXPECT_NE(image, nullptr);
    std::unique_ptr<TGraphic> picture = image ? GraphicFromTaggedText(image->Data) : nullptr;
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.get()), nullptr);
    return picture;
  };
  for (double angle : {90.0, 0.0}) {
    SCOPED_TRACE(angle);
    const std::unique_ptr<TGraphic> fine = printed(u"CÁLCULO", angle);
    auto* bitmap = dynamic_cast<TBitmap*>(fine.get());
    ASSERT_NE(bitmap, nullptr);
    // The same text drawn at 96 dpi from the top of its line, and turned.
    TFont font;
    font.SetName(u"Arial");
    font.SetHeight(-7);
    const TSize extent = MeasureTextExtent("C\xC1LCULO ", font);
    const std::unique_ptr<TRpBitmap> plain = CreateBitmap32(extent.cx, extent.cy);
    plain->Canvas()->Font()->Assign(&font);
    plain->Canvas()->Brush()->SetStyle(bsClear);
    plain->Canvas()->TextOut(1, 0, u"CÁLCULO");
    const std::unique_ptr<TRpBitmap> turned = CreateRotatedBitmap(*plain, angle);
    ASSERT_EQ(bitmap->Width(), 4 * turned->Width());
    ASSERT_EQ(bitmap->Height(), 4 * turned->Height());
    const Ink ink = inkOf(*bitmap), coarse = inkOf(*turned);
    ASSERT_GE(coarse.right, 0);
    // Antialiasing and glyph hinting move an edge by a pixel of the page at most.
    EXPECT_NEAR(ink.left / 4.0, coarse.left, 1.0);
    EXPECT_NEAR(ink.right / 4.0, coarse.right, 1.0);
    EXPECT_NEAR(ink.top / 4.0, coarse.top, 1.0);
    EXPECT_NEAR(ink.bottom / 4.0, coarse.bottom, 1.0);
    // An accent stands out above the capitals, a tail below them: the picture holds either
    // where a text has it, its ink across the line wider than without it.
    struct Glyphs {
      const char16_t* with;
      const char16_t* without;
    } glyphs[] = {{u"CÁLCULO", u"CALCULO"}, {u"ISSQN", u"ISSON"}};
    auto across = [angle](const Ink& i) { return angle == 0 ? i.bottom - i.top : i.right - i.left; };
    for (const Glyphs& g : glyphs) {
      SCOPED_TRACE(StringToUtf8(g.with));
      const std::unique_ptr<TGraphic> a = printed(g.with, angle), b = printed(g.without, angle);
      EXPECT_GE(across(inkOf(*dynamic_cast<TBitmap*>(a.get()))) - across(inkOf(*dynamic_cast<TBitmap*>(b.get()))), 3);
    }
  }
  SetTextMetrics(previous);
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
