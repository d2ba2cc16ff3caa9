/*
 * Draws a report control's text as a barcode, on the printed page and on the control's own canvas.
 * Both go through BarcodeBitmap, which draws the code horizontally on a bitmap as large as the
 * area inside the margins and turns it last. Elements() encodes the text and renews ratio_,
 * widths_ and invalid_, so it has to run before widths or validity are read. Setters that can
 * change the bar length re-measure and repaint, the others only repaint. The data-bound variant
 * just supplies another caption.
 */
#include "reports/output/RpBarcode.h"

#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpUtils.h"

namespace {

bool IsVertical(TRpBarcodeOrientation orientation) { return orientation != boLeftToRight; }

// Width of the cross-out lines, in pixels.
constexpr int kCrossPen = 4;

// The bitmap turned by a quarter, counter-clockwise (90 degrees) or clockwise, pixel for pixel:
// the engine's turn at any angle may lose an edge row, which would cut an element off.
std::unique_ptr<TRpBitmap> QuarterTurn(TRpBitmap& bitmap, bool counterClockwise) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::unique_ptr<TRpBitmap> turned = CreateBitmap32(h, w);
  for (int j = 0; j < w; ++j) {
    std::uint32_t* out = turned->ScanLine(j);
    // Counter-clockwise, the source's last column becomes the first row, so left to right turns
    // into bottom to top. From a 3 x 2 source, pixel (2, 0) lands on (0, 0); clockwise, pixel (0,
    // 0) lands on (1, 0).
    for (int i = 0; i < h; ++i)
      out[i] = counterClockwise ? bitmap.ScanLine(i)[w - 1 - j] : bitmap.ScanLine(h - 1 - i)[j];
  }
  return turned;
}

}  // namespace

TRpCustomBarcode::TRpCustomBarcode(TComponent* owner)
    : TRpCustomControl(owner), margins_(std::make_unique<TRpMargins>(this)) {
  margins_->SetDefaults(1, 0, 1, 0);
  SetBounds(Left(), Top(), Width(), 34);
  SetAutoSizeDir(asWidthDir);
  SetAutoSize(true);
}

// Defaulted here because the header only forward-declares TRpMargins, and unique_ptr needs the
// complete type to delete it.
TRpCustomBarcode::~TRpCustomBarcode() = default;

void TRpCustomBarcode::Changed() {
  AdjustBounds();
  Invalidate();
}

void TRpCustomBarcode::SetBarcodeType(TRpBarcodeType value) {
  barcodeType_ = value;
  Changed();
}

void TRpCustomBarcode::SetRatio(double value) {
  ratio_ = value;
  Changed();
}

void TRpCustomBarcode::SetModule(int value) {
  if (value < 1 || value > 49) return;
  module_ = value;
  Changed();
}

void TRpCustomBarcode::SetCheckSum(bool value) {
  checkSum_ = value;
  Changed();
}

void TRpCustomBarcode::SetCheckSumMethod(TRpBarcodeCheckSumMethod value) {
  checkSumMethod_ = value;
  Changed();
}

void TRpCustomBarcode::SetOrientation(TRpBarcodeOrientation value) {
  const bool swap = IsVertical(value) != IsVertical(orientation_);
  orientation_ = value;
  // ComputeSize keeps the current thickness, so the sides are exchanged before Changed()
  // re-measures: 120 x 34 becomes 34 x 120 and only the 120 is computed anew. Between the two
  // vertical directions nothing is exchanged.
  if (swap) SetBounds(Left(), Top(), Height(), Width());
  Changed();
}

void TRpCustomBarcode::SetBarColor(TColor value) {
  barColor_ = value;
  Invalidate();
}

void TRpCustomBarcode::SetShowText(TRpBarcodeTextOption value) {
  showText_ = value;
  Invalidate();
}

void TRpCustomBarcode::SetInvalidCode(TRpBarcodeInvalidCode value) {
  invalidCode_ = value;
  Invalidate();
}

String TRpCustomBarcode::Elements() {
  // The preparing and encoding steps only ever set the flag, so it is cleared first.
  invalid_ = false;
  // The clamp comes before the widths derived from it. The clamped value stays: 2.0 becomes 2.25
  // under 2 of 5 Matrix and remains 2.25 after a change back to Interleaved.
  ratio_ = ClampBarcodeRatio(barcodeType_, ratio_);
  widths_ = BarcodeWidths(module_, ratio_);
  const String text = PrepareBarcodeText(barcodeType_, BarcodeText(), invalid_);
  return EncodeBarcode(barcodeType_, text, checkSum_, checkSumMethod_, invalid_);
}

TRect TRpCustomBarcode::MarginRect(const TRect& rect) const {
  return Rect(rect.Left + MillimetresToPixels(margins_->LeftMargin()), rect.Top + MillimetresToPixels(margins_->TopMargin()),
              rect.Right - MillimetresToPixels(margins_->RightMargin()),
              rect.Bottom - MillimetresToPixels(margins_->BottomMargin()));
}

TPoint TRpCustomBarcode::ComputeSize() {
  if (!AutoSize()) return TRpCustomControl::ComputeSize();
  const String elements = Elements();
  const TRect allowance = BorderAllowanceRect();
  // Interleaved "1234" at module 1 and ratio 2.0 has 4 pixels of start, 14 for each pair and 4 of
  // stop, 36 in all; with 1 for the extra pixel and 4 for each 1 mm margin the control is 45 wide
  // without borders.
  const int length = BarcodeLength(elements, widths_) + 1 + MillimetresToPixels(margins_->LeftMargin()) +
                     MillimetresToPixels(margins_->RightMargin()) + allowance.Left + allowance.Right;
  return IsVertical(orientation_) ? Point(Width(), length) : Point(length, Height());
}

std::unique_ptr<TRpBitmap> TRpCustomBarcode::BarcodeBitmap(int width, int height) {
  const TRect area = MarginRect(Rect(0, 0, width, height));
  int w = area.Width(), h = area.Height();
  if (w <= 0 || h <= 0) return nullptr;
  if (IsVertical(orientation_)) std::swap(w, h);
  const String elements = Elements();
  // The text row shows the text as given, not as encoded: "12a4" is encoded as "1204" in a
  // digits-only symbology but still captioned "12a4".
  const String caption = BarcodeText();

  std::unique_ptr<TRpBitmap> bitmap = CreateBitmap32(w, h);
  TCanvas* canvas = bitmap->Canvas();
  canvas->Pen()->SetStyle(psClear);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, w, h));
  canvas->Font()->Assign(Font());

  const int lineHeight = canvas->TextHeight(u" ");
  TRect bars = Rect(0, 0, BarcodeLength(elements, widths_), h);
  if (showText_ == boType || showText_ == boBoth) bars.Top += lineHeight;
  // The text box may cover the lower half line of the bars, which go on beside it. PostNet's short
  // bars stand only in the lower part, so there the whole line is kept free.
  if (showText_ == boCode || showText_ == boBoth) bars.Bottom -= barcodeType_ == bcPostNet ? lineHeight : lineHeight / 2;
  if (Alignment() == TRpTextAlignment::taRightJustify) bars = Rect(w - bars.Right, bars.Top, w, bars.Bottom);
  else if (Alignment() == TRpTextAlignment::taCenter) bars = Rect((w - bars.Right) / 2, bars.Top, (w - bars.Right) / 2 + bars.Right, bars.Bottom);

  // A blank text is stopped here because encoders still return start and stop elements for it,
  // such as "5050605" for Interleaved.
  if ((!invalid_ || invalidCode_ != icEmptyRect) && !Trim(caption).empty()) {
    int x = bars.Left;
    const int shortTop = bars.Bottom - bars.Height() * 2 / 5;
    for (Char code : elements) {
      const int ew = BarcodeElementWidth(code, widths_);
      canvas->Brush()->SetColor(IsBarcodeSpace(code) ? Color() : barColor_);
      // Right edges are exclusive, so neighbouring elements touch without overlapping, and x ends
      // exactly at bars.Right, the sum of the same widths.
      canvas->FillRect(Rect(x, IsBarcodeShortBar(code) ? shortTop : bars.Top, x + ew, bars.Bottom));
      x += ew;
    }
  }
  if (invalid_ && invalidCode_ == icCrossOut) {
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetWidth(kCrossPen);
    // Drawn after the bars and before the text rows, so the rows stay readable over the cross. The
    // inset keeps the thick pen within the bars.
    canvas->MoveTo(bars.Left + kCrossPen, bars.Top + kCrossPen);
    canvas->LineTo(bars.Right - kCrossPen, bars.Bottom - kCrossPen);
    canvas->MoveTo(bars.Right - kCrossPen, bars.Top + kCrossPen);
    canvas->LineTo(bars.Left + kCrossPen, bars.Bottom - kCrossPen);
    canvas->Pen()->SetStyle(psClear);
  }
  // A text box as high as the text and a blank, centred on the bars, on the background colour.
  auto textRow = [&](const String& text, bool top) {
    const String boxed = text + u" ";
    const int bw = canvas->TextWidth(boxed), bh = canvas->TextHeight(boxed);
    const int x = bars.Left + (bars.Width() - bw) / 2;
    const int y = top ? 0 : h - bh;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(Rect(x, y, x + bw, y + bh));
    canvas->Brush()->SetStyle(bsClear);
    // The box was measured with one extra blank; starting half a blank in leaves about the same
    // space on both sides.
    canvas->TextOut(x + canvas->TextWidth(u" ") / 2, y, text);
  };
  if (showText_ == boType || showText_ == boBoth) textRow(TRpBarcodeTypeInfo[barcodeType_].Name, true);
  if (showText_ == boCode || showText_ == boBoth) textRow(caption, false);

  if (orientation_ == boLeftToRight) return bitmap;
  return QuarterTurn(*bitmap, orientation_ == boBottomToTop);
}

void TRpCustomBarcode::DoPrint() {
  TRpCustomControl::DoPrint();
  const TRect inner = PrintInnerRect();
  const std::unique_ptr<TRpBitmap> bitmap = BarcodeBitmap(inner.Width(), inner.Height());
  // Leaves before the object group is begun, so a control with no room inside its margins adds no
  // group of its own here.
  if (!bitmap) return;
  TRpGraphicSurface* surface = BeginObjectGroup();
  const TPoint at = PlaceBox(MarginRect(inner), bitmap->Width(), bitmap->Height(), Alignment(), Layout());
  surface->Draw(at.X, at.Y, bitmap.get(), false);
}

void TRpCustomBarcode::Paint() {
  PaintBackground();
  const TRect client = ClientRect();
  if (const std::unique_ptr<TRpBitmap> bitmap = BarcodeBitmap(client.Width(), client.Height())) {
    const TPoint at = PlaceBox(MarginRect(client), bitmap->Width(), bitmap->Height(), Alignment(), Layout());
    Canvas()->Draw(at.X, at.Y, bitmap.get());
  }
  PaintDesignMarks();
}

// ---------------------------------------------------------------- data-aware

TRpCustomDBBarcode::TRpCustomDBBarcode(TComponent* owner) : TRpDataBound<TRpCustomBarcode>(owner) { RefreshCaption(); }

String TRpCustomDBBarcode::BuildCaption() {
  if (IsPreparing()) {
    TDataSet* dataSet = DataSet();
    // Tested before the field and the formula, so a formula too yields nothing without an open
    // dataset that has records.
    if (dataSet == nullptr || !dataSet->Active() || dataSet->IsEmpty()) return String();
    if (!DataField().empty()) {
      TField* field = Field();
      if (field == nullptr)
        throw Exception(LocaleStrings.LS_NotFoundStr + u": " + Name() + u".DataField \"" + DataField() + u"\"");
      return Win1252ToString(PrintableFieldText(field));
    }
    if (!DataFormula().empty()) return VarToStr(ParentReportControl()->ReportParse(this, DataFormula()));
    return String();
  }
  if (!FriendlyName().empty()) return FriendlyName();
  const String bound = Binding().DesignText();
  return bound.empty() ? Name() : bound;
}
