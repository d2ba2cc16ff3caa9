/*
 * Measures, places and draws the text controls of a report, and builds the captions of those bound
 * to data or to the report's state. A plain label measures its caption with one extra space, finds
 * a corner with PlaceBox and draws the text there. An angle label draws its caption into a bitmap,
 * finds where the ink really lies, enlarges the bitmap if needed, turns it and places it by the
 * turned text box; size queries and drawing share these results through a small cache. IsPreparing
 * separates values for the page from the placeholder texts shown at design time.
 */
#include "reports/engine/RpLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/EditMask.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/db/TypedFields.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpUtils.h"

namespace {

TPoint GrowBy(TSize size, const TRect& allowance) {
  return Point(size.cx + allowance.Left + allowance.Right, size.cy + allowance.Top + allowance.Bottom);
}

// Integers, floats and currency: the kinds a float format applies to.
bool IsNumberKind(const Variant& value) {
  switch (value.Kind()) {
    case VarKind::Int32:
    case VarKind::Int64:
    case VarKind::Double:
    case VarKind::Currency: return true;
    default: return false;
  }
}

// Pixels of a printed angle-label picture for each report pixel: 4 x 96 = 384 dpi.
constexpr int kPrintedPictureScale = 4;

}  // namespace

// Returns the top-left corner of a w x h box in rect; any alignment or layout not tested here
// means left or top. With rect from 0 to 100 and w = 30, x is 0, 35 or 70. A box larger than rect
// is not clamped: centred it sticks out on both sides, right-justified on the left.
TPoint PlaceBox(const TRect& rect, int w, int h, TRpTextAlignment alignment, TRpTextLayout layout) {
  int x = rect.Left;
  if (alignment == TRpTextAlignment::taRightJustify) x = rect.Right - w;
  else if (alignment == TRpTextAlignment::taCenter) x = (rect.Left + rect.Right - w) / 2;
  int y = rect.Top;
  if (layout == TRpTextLayout::tlCenter) y = (rect.Top + rect.Bottom - h) / 2;
  else if (layout == TRpTextLayout::tlBottom) y = rect.Bottom - h;
  return Point(x, y);
}

// ---------------------------------------------------------------- label

TRpCustomLabel::TRpCustomLabel(TComponent* owner) : TRpCustomControl(owner) {
  SetBounds(Left(), Top(), 65, 17);
  SetAutoSizeDir(asWidthDir);
  SetAutoSize(true);
}

String TRpCustomLabel::MeasuredText() const {
  String text = Caption();
  // The name makes an empty label visible in the designer, but while a report is being prepared an
  // empty caption stays empty. ComputeSize and Paint both use this text, so the size matches what
  // is shown.
  if (text.empty() && !IsPreparing()) text = Name();
  return text;
}

TPoint TRpCustomLabel::ComputeSize() {
  if (!AutoSize()) return TRpCustomControl::ComputeSize();
  // The added space is the label's side margin; drawing shifts the text by half of it.
  return GrowBy(MeasureTextExtent(StringToWin1252(MeasuredText() + u" "), *Font()), BorderAllowanceRect());
}

void TRpCustomLabel::DoPrint() {
  TRpCustomControl::DoPrint();
  const TRect rect = PrintInnerRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  surface->SetFont(*Font());
  const RawByteString text = StringToWin1252(Caption());
  // One measure gives both: a line's height does not depend on its text.
  const TSize extent = MeasureTextExtent(text + " ", *surface->Font());
  TPoint at = PlaceBox(rect, extent.cx, extent.cy, Alignment(), Layout());
  // Splits the extra space over both sides: with a space 4 wide and text 50 wide the box is 54,
  // and left-aligned text starts at 2 with 2 left over behind it.
  at.X += surface->TextWidth(" ") / 2;
  // Without a clear brush the text would paint its own background over the one already printed.
  surface->Brush()->SetStyle(bsClear);
  const std::uint16_t flags = MetaTextFlagKeepWhole | (AutoSize() ? MetaTextFlagAutoSize : 0);
  surface->TextRectEx(rect, at.X, at.Y, text, ToMetaTextAlignment(Alignment()), ToMetaTextLayout(Layout()), flags);
}

void TRpCustomLabel::Paint() {
  PaintBackground();
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  const String text = MeasuredText();
  const TRect rect = ClientRect();
  // Same placing as in DoPrint, but measured with the screen canvas's font, which must therefore
  // be assigned first.
  const TPoint at = PlaceBox(rect, canvas->TextWidth(text + u" "), canvas->TextHeight(text), Alignment(), Layout());
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextRect(rect, at.X + canvas->TextWidth(u" ") / 2, at.Y, text);
  PaintDesignMarks();
}

// ---------------------------------------------------------------- angle label

TRpCustomAngleLabel::TRpCustomAngleLabel(TComponent* owner) : TRpCustomControl(owner) {
  SetBounds(Left(), Top(), 65, 17);
  SetAutoSizeDir(asWidthDir);
  SetAutoSize(true);
}

void TRpCustomAngleLabel::SetAngle(double value) {
  if (value == angle_ || !std::isfinite(value)) return;  // turned points must stay integers
  angle_ = value;
  // With AutoSize the bounds depend on the turned extent, so a new angle needs a new measure and
  // not just a repaint.
  AdjustBounds();
  Invalidate();
}

void TRpCustomAngleLabel::SetAngleBorders(bool value) {
  if (value == angleBorders_) return;
  angleBorders_ = value;
  Invalidate();
}

TPoint TRpCustomAngleLabel::ComputeSize() {
  if (!AutoSize()) return TRpCustomControl::ComputeSize();
  String text = Caption();
  if (text.empty() && !IsPreparing()) text = Name();
  // This overload measures the text already turned, unlike CaptionExtent, which gives the level
  // text.
  return GrowBy(MeasureTextExtent(StringToWin1252(text + u" "), *Font(), angle_), BorderAllowanceRect());
}

// The level caption with its extra space, in report pixels. Fit, text box and picture size all
// start from this measure, so they must keep using the same one.
TSize TRpCustomAngleLabel::CaptionExtent(const String& text) const {
  return MeasureTextExtent(StringToWin1252(text + u" "), *Font());
}

TSize TRpCustomAngleLabel::TextBoxSize() const { return TextBoxSizeOf(Caption()); }

// The turned box of the text alone, without room for ink that sticks out. Placement aligns by this
// box, so overhanging ink does not shift the alignment.
TSize TRpCustomAngleLabel::TextBoxSizeOf(const String& text) const {
  const TSize extent = CaptionExtent(text);
  if (extent.cx <= 0 || extent.cy <= 0) return TSize{0, 0};
  const TRect box = RotatedBitmapBounds(extent.cx, extent.cy, angle_);
  return TSize{box.Width(), box.Height()};
}

TSize TRpCustomAngleLabel::PictureSize() const { return PictureSize(Caption()); }

TSize TRpCustomAngleLabel::PictureSize(const String& text) const {
  const TSize extent = CaptionExtent(text);
  if (extent.cx <= 0 || extent.cy <= 0) return TSize{0, 0};
  const TRect reach = FitCaption(text, kPrintedPictureScale).Reach;
  // The larger reach of each axis is added on both sides, which keeps the text box in the middle
  // of the room at any angle. An extent of 50 x 16 with reach 0 left, 3 right, 1 top and 0 bottom
  // gives 56 x 18 before turning.
  const int along = std::max(reach.Left, reach.Right), across = std::max(reach.Top, reach.Bottom);
  const TRect room = RotatedBitmapBounds(extent.cx + 2 * along, extent.cy + 2 * across, angle_);
  return TSize{room.Width(), room.Height()};
}

namespace {

// The canvas filled with color and set to draw text in font at scale times its size.
void PrepareCaptionCanvas(TCanvas* canvas, const TRect& area, TColor color, TFont* font, int scale) {
  canvas->Pen()->SetStyle(psClear);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(area);
  // The font is copied first and enlarged after, or the copy would undo the scaling; size 10 at
  // scale 4 becomes 40. The brush is cleared last, since the fill above needs it solid and the
  // text needs it clear.
  canvas->Font()->Assign(font);
  canvas->Font()->SetSize(font->Size() * scale);
  canvas->Brush()->SetStyle(bsClear);
}

// The picture's box moved back inside rect on an axis where it sticks out on one side only, as
// far as the other side has room.
TRect KeepInside(TRect box, const TRect& rect) {
  // A positive value sticks out, a negative one is spare room. With rect 0 to 100, a box from -6
  // to 90 moves by 6 to 0..96; one from -15 to 90 moves only 10, to -5..100. Sticking out on both
  // sides moves nothing.
  auto shift = [](int low, int high) {  // how far each end sticks out
    if (low > 0 && high < 0) return std::min(low, -high);
    if (high > 0 && low < 0) return -std::min(high, -low);
    return 0;
  };
  const int dx = shift(rect.Left - box.Left, box.Right - rect.Right);
  const int dy = shift(rect.Top - box.Top, box.Bottom - rect.Bottom);
  return Rect(box.Left + dx, box.Top + dy, box.Right + dx, box.Bottom + dy);
}

// Picture pixels from the ink to the unturned box's edges (the box's first and last picture
// pixels): turning drops a row and a column on one side, and one more stays clear.
constexpr int kClearPixels = 2;

// The fits an angle label keeps: its caption's, and a few texts it measures besides.
constexpr std::size_t kKeptFits = 8;

// Everything a caption's fit reads: the text, the font, the label's colour and transparency,
// and the scale.
struct TFitKey {
  // The angle is left out on purpose of the key: a fit describes the level picture, so turning the
  // label reuses it. Whatever else WorkOutFit comes to read has to be added here, or an outdated
  // picture would be returned.
  String text;
  String fontName;
  int fontSize = 0;
  TFontStyles fontStyle = 0;
  TColor fontColor = 0;
  TFontPitch fontPitch = fpDefault;
  std::uint8_t fontCharset = 0;
  int fontPixelsPerInch = 0;
  TColor color = 0;
  bool transparent = false;
  int scale = 0;
  bool operator==(const TFitKey&) const = default;
};

}  // namespace

struct TRpCustomAngleLabel::TCaptionFits {
  struct TEntry {
    TFitKey key;
    TCaptionFit fit;
  };
  std::vector<TEntry> entries;  // the most recently used last
};

// Defined below TCaptionFits because destroying fits_ needs the complete type.
TRpCustomAngleLabel::~TRpCustomAngleLabel() = default;

// The reference points into the cache and holds only until the next call, which may move or erase
// entries; copy what is needed longer. Though const, the method fills and reorders fits_, so one
// label must not be used from two threads at once.
const TRpCustomAngleLabel::TCaptionFit& TRpCustomAngleLabel::FitCaption(const String& text, int scale) const {
  if (!fits_) fits_ = std::make_unique<TCaptionFits>();
  const TFont& font = *Font();
  TFitKey key{text,         font.Name(),    font.Size(),          font.Style(), font.Color(),
              font.Pitch(), font.Charset(), font.PixelsPerInch(), Color(),      Transparent(), scale};
  std::vector<TCaptionFits::TEntry>& entries = fits_->entries;
  const auto kept = std::find_if(entries.begin(), entries.end(), [&key](const auto& e) { return e.key == key; });
  if (kept != entries.end()) {
    // Moves the found entry to the end and keeps the order of the rest: A B C D with B found
    // becomes A C D B. The first entry is thus the least recently used, the one dropped when the
    // cache is full.
    std::rotate(kept, kept + 1, entries.end());
  } else {
    // Worked out before anything is erased, so an exception leaves the cache as it was.
    TCaptionFit fit = WorkOutFit(text, scale);
    if (entries.size() == kKeptFits) entries.erase(entries.begin());
    entries.push_back({std::move(key), std::move(fit)});
  }
  return entries.back().fit;
}

TRpCustomAngleLabel::TCaptionFit TRpCustomAngleLabel::WorkOutFit(const String& text, int scale) const {
  const TSize extent = CaptionExtent(text);
  // Such a fit has no Picture; callers that use the picture check the extent themselves
  // beforehand.
  if (extent.cx <= 0 || extent.cy <= 0) return {};
  // The text drawn from (1, -1) of the box with a line's height of room on every side.
  const int room = scale * extent.cy;
  // These are last positions, not widths: report pixel k lies at scale * k, so 50 pixels at scale
  // 4 run from 0 to 196. An extent of 50 x 16 then gives room 64 and a probe of 325 x 189.
  const int across = scale * (extent.cx - 1), down = scale * (extent.cy - 1);  // the box, in picture pixels
  const std::unique_ptr<TRpBitmap> probe = CreateBitmap32(across + 1 + 2 * room, down + 1 + 2 * room);
  PrepareCaptionCanvas(probe->Canvas(), Rect(0, 0, probe->Width(), probe->Height()), Color(), Font(), scale);
  // Read back from the bitmap before any text is drawn, so the comparison below uses the colour
  // exactly as the bitmap stores it.
  const std::uint32_t fill = probe->ScanLine(0)[0];
  probe->Canvas()->TextOut(room + scale, room - scale, text);
  // The limits start inside out, so bottom stays -1 when no pixel differs from the fill, as with
  // blank text or text in the label's own colour. Rows run downwards, so the latest row with ink
  // is the bottom one.
  int left = probe->Width(), top = probe->Height(), right = -1, bottom = -1;
  for (int y = 0; y < probe->Height(); ++y) {
    const std::uint32_t* row = probe->ScanLine(y);
    for (int x = 0; x < probe->Width(); ++x) {
      if (row[x] == fill) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  TCaptionFit fit;
  if (bottom >= 0) {  // ink
    // On each axis: the ink, from first to last pixel, and the box's size; the nudge that brings
    // the ink inside the box's clear part, else none and the page pixels to add on each side.
    struct Axis {
      int nudge = 0, before = 0, after = 0;
    };
    // At scale 4 and size 196 the clear part is 2 to 194. Ink from 0 to 150 needs a move of 2,
    // less than one report pixel, and is nudged. Ink from -6 to 150 would need 8, so the box grows
    // instead by 8 / 4 = 2 report pixels in front. At scale 1 no move is small enough to be a
    // nudge, so only growth is possible there.
    auto onAxis = [scale](int first, int last, int size) {
      Axis a;
      const int low = kClearPixels, high = size - kClearPixels;
      const int move = first < low ? low - first : last > high ? high - last : 0;
      if (last - first <= high - low && std::abs(move) < scale) {
        a.nudge = move;
        return a;
      }
      // Rounds up to whole report pixels, as the box is laid out in those: a need of 5 at scale 4
      // takes 2.
      auto pixels = [scale](int need) { return need > 0 ? (need + scale - 1) / scale : 0; };
      a.before = pixels(low - first);
      a.after = pixels(last - high);
      return a;
    };
    // Subtracting room turns probe positions into box positions, where 0 is the box's first pixel.
    const Axis x = onAxis(left - room, right - room, across), y = onAxis(top - room, bottom - room, down);
    fit.Reach = TRect{x.before, y.before, x.after, y.after};
    fit.Nudge = Point(x.nudge, y.nudge);
  }
  // The picture: the text drawn from (1, -1) of the box, moved by the nudge, with the reach
  // around the box. Drawing the same text elsewhere gives the same pixels, so the probe's are
  // taken where they hold all of it.
  const TRect& reach = fit.Reach;
  const int wide = extent.cx + reach.Left + reach.Right, high = extent.cy + reach.Top + reach.Bottom;
  fit.Picture = CreateBitmap32(scale * (wide - 1) + 1, scale * (high - 1) + 1);
  TRpBitmap& picture = *fit.Picture;
  // Text position in the enlarged picture. With scale 4, left reach 2 and no nudge, atX is 12;
  // with room 64 the picture's left edge is then at 68 - 12 = 56 on the probe, 8 pixels before the
  // box.
  const int atX = scale * (1 + reach.Left) + fit.Nudge.X, atY = scale * (reach.Top - 1) + fit.Nudge.Y;
  const int fromX = room + scale - atX, fromY = room - scale - atY;  // the picture's corner on the probe
  if (fromX >= 0 && fromY >= 0 && fromX + picture.Width() <= probe->Width() &&
      fromY + picture.Height() <= probe->Height()) {
    for (int y = 0; y < picture.Height(); ++y)
      std::copy_n(probe->ScanLine(fromY + y) + fromX, picture.Width(), picture.ScanLine(y));
  } else {
    PrepareCaptionCanvas(picture.Canvas(), Rect(0, 0, picture.Width(), picture.Height()), Color(), Font(), scale);
    picture.Canvas()->TextOut(atX, atY, text);
  }
  // The fill was made in the label's colour, so naming that colour transparent leaves just the
  // text visible.
  if (Transparent()) {
    picture.SetTransparent(true);
    picture.SetTransparentColor(Color());
  }
  return fit;
}

// Gives the turned picture's rectangle relative to the turned text box's top-left corner, in
// report pixels. With left reach 2 and no other, at angle 0 it starts at x = -2; at 90 degrees the
// extra part turns to the bottom and it starts at (0, 0).
TRect TRpCustomAngleLabel::TurnedCaptionBox(const TSize& extent, const TRect& reach) const {
  const int wide = extent.cx + reach.Left + reach.Right, high = extent.cy + reach.Top + reach.Bottom;
  // Where the larger picture stands: its turned corners against those of the box inside it.
  const double a = -angle_ * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  auto turnedTopLeft = [c, s](double x, double y, double width, double height) {
    // Corners are the centres of the last pixels, not the edges behind them, in keeping with the
    // size - 1 spans of the fit.
    const double right = x + width - 1, bottom = y + height - 1;
    const std::pair<double, double> corners[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    double left = corners[0].first * c - corners[0].second * s, top = corners[0].first * s + corners[0].second * c;
    for (const auto& [px, py] : corners) {
      left = std::min(left, px * c - py * s);
      top = std::min(top, px * s + py * c);
    }
    return std::pair{left, top};
  };
  const auto [outerX, outerY] = turnedTopLeft(0, 0, wide, high);
  const auto [innerX, innerY] = turnedTopLeft(reach.Left, reach.Top, extent.cx, extent.cy);
  const TRect turned = RotatedBitmapBounds(wide, high, angle_);
  const int x = -static_cast<int>(std::lround(innerX - outerX)), y = -static_cast<int>(std::lround(innerY - outerY));
  return Rect(x, y, x + turned.Width(), y + turned.Height());
}

TRpCustomAngleLabel::TTurnedCaption TRpCustomAngleLabel::TurnedCaption(const String& text, int scale) const {
  const TSize extent = CaptionExtent(text);
  if (extent.cx <= 0 || extent.cy <= 0) return {};
  // The reference stays good because nothing in the next statement asks for another fit.
  const TCaptionFit& fit = FitCaption(text, scale);
  return TTurnedCaption{CreateRotatedBitmap(*fit.Picture, angle_), TurnedCaptionBox(extent, fit.Reach)};
}

// Aligns the text box first, then hangs the picture on it. A box 50 wide, right-justified in 0 to
// 100, stands at 50; a picture from -2 to 52 would cover 48 to 102 and KeepInside moves it to
// 46..100.
TRect TRpCustomAngleLabel::PlacePicture(const TRect& rect, const String& text, const TRect& picture) const {
  const TSize box = TextBoxSizeOf(text);
  const TPoint at = PlaceBox(rect, box.cx, box.cy, Alignment(), Layout());
  return KeepInside(Rect(at.X + picture.Left, at.Y + picture.Top, at.X + picture.Right, at.Y + picture.Bottom), rect);
}

TRect TRpCustomAngleLabel::PrintedPictureRect() const {
  const String& text = Caption();
  const TSize extent = CaptionExtent(text);
  if (extent.cx <= 0 || extent.cy <= 0) return TRect{};
  // Repeats the placing of DoPrint without turning any bitmap. Text and scale must stay the same
  // as there, or the rectangle would no longer match the printed picture.
  return PlacePicture(PrintInnerRect(), text, TurnedCaptionBox(extent, FitCaption(text, kPrintedPictureScale).Reach));
}

void TRpCustomAngleLabel::DoPrint() {
  TRpCustomControl::DoPrint();
  const TRect rect = PrintInnerRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  surface->SetFont(*Font());
  const TTurnedCaption caption = TurnedCaption(Caption(), kPrintedPictureScale);
  if (!caption.Picture) return;
  // The box is in report pixels while the picture was drawn four times larger, so stretching
  // brings it to the text's real size.
  surface->StretchDraw(PlacePicture(rect, Caption(), caption.Box), caption.Picture.get(), false);
}

void TRpCustomAngleLabel::Paint() {
  PaintBackground();
  TCanvas* canvas = Canvas();
  String text = Caption();
  if (text.empty()) text = Name();
  // At scale 1 picture and box share the same pixels, so the picture is drawn as it is, without
  // stretching.
  const TTurnedCaption caption = TurnedCaption(text, 1);
  if (caption.Picture) {
    const TRect placed = PlacePicture(ClientRect(), text, caption.Box);
    canvas->Draw(placed.Left, placed.Top, caption.Picture.get());
  }
  PaintDesignMarks();
}

// ---------------------------------------------------------------- data-bound text

TRpCustomDBText::TRpCustomDBText(TComponent* owner) : TRpDataBound<TRpCustomLabel>(owner) { RefreshCaption(); }

void TRpCustomDBText::SetText(const String& value) {
  text_ = value;
  RefreshCaption();
}

void TRpCustomDBText::SetDisplayMask(const String& value) {
  if (value == displayMask_) return;
  displayMask_ = value;
  Invalidate();
}

String TRpCustomDBText::FormatValue(const Variant& value) const {
  // Missing values give an empty text before any mask is looked at, so a mask's fixed characters
  // do not appear alone.
  if (value.IsNull() || value.IsEmpty()) return String();
  if (!displayMask_.empty()) {
    // The label's own mask wins over the field's formats. It is a float format for numbers and an
    // edit mask for everything else: "0.00" turns 3.5 into 3.50 where the decimal separator is a
    // point.
    if (IsNumberKind(value)) return FormatFloat(displayMask_, value.ToDouble());
    return ApplyEditMask(VarToStr(value), displayMask_);
  }
  if (auto* numeric = dynamic_cast<const TNumericField*>(Field()); numeric && IsNumberKind(value)) {
    // The edit format comes before the display format; with neither, the number falls through to
    // currency or general notation.
    const String& format = numeric->EditFormat().empty() ? numeric->DisplayFormat() : numeric->EditFormat();
    const double number = value.ToDouble();
    if (!format.empty()) return FormatFloat(format, number);
    auto* floatField = dynamic_cast<const TFloatField*>(numeric);
    if (floatField && floatField->CurrencyFormat())
      return FloatToStrF(number, TFloatFormat::ffCurrency, floatField->Precision(), FormatSettings.CurrencyDecimals);
    return FloatToStrF(number, TFloatFormat::ffGeneral, floatField ? floatField->Precision() : 15, 0);
  }
  return VarToStr(value);
}

String TRpCustomDBText::BoundText() const {
  return FriendlyName().empty() ? Binding().DesignText() : FriendlyName();
}

// While preparing, a bound field comes before the formula, which is evaluated only when there is
// no field; without a current record the text is empty. At design time the friendly name, the
// binding's text and the control's name are tried in that order.
String TRpCustomDBText::FieldText() {
  if (IsPreparing()) {
    if (!Binding().HasCurrentRecord()) return String();
    if (TField* field = Field()) return Win1252ToString(PrintableFieldText(field));
    if (!DataFormula().empty()) return FormatValue(ParentReportControl()->ReportParse(this, DataFormula()));
    return String();
  }
  String text = BoundText();
  return text.empty() ? Name() : text;
}

String TRpCustomDBText::BuildCaption() {
  const String value = FieldText();
  if (text_.empty()) return value;
  // Only the first "#" is a placeholder: "Total: #" with 12 gives "Total: 12". Without one the
  // value goes at the end.
  const std::size_t at = text_.find(u'#');
  if (at == String::npos) return text_ + value;
  String caption = text_;
  caption.replace(at, 1, value);
  return caption;
}

// ---------------------------------------------------------------- system information

String InfoTypeName(TRpInfoType info) {
  // Indexed by the enum's value, so the names have to keep the order of TRpInfoType and a new kind
  // needs its name at the same position.
  static const Char* const names[] = {u"CarbonCopy", u"Date",     u"DetailCount", u"FullDate",    u"Hour",
                                      u"Junction",   u"LastPageNumber", u"Mend",   u"Now",         u"PageNumber",
                                      u"PagePreview", u"Title",   u"RecNo",       u"CopyNo"};
  return names[info];
}

// Refreshed from this constructor's body, where virtual calls already reach this class; from the
// base constructor they would not.
TRpCustomSystemInfo::TRpCustomSystemInfo(TComponent* owner) : TRpCustomLabel(owner) { RefreshCaption(); }

void TRpCustomSystemInfo::SetInfo(TRpInfoType value) {
  info_ = value;
  RefreshCaption();
}

void TRpCustomSystemInfo::SetText(const String& value) {
  text_ = value;
  RefreshCaption();
}

// Reads the part of the text behind the first bar, up to a second one: "See #|continued;end" gives
// "continued" and "end". Each missing or empty half falls back to its own default, so "|;end"
// replaces just the second.
void TRpCustomSystemInfo::ContinuationTexts(const String& firstDefault, const String& secondDefault, String& first,
                                            String& second) const {
  first.clear();
  second.clear();
  const std::size_t bar = text_.find(u'|');
  if (bar != String::npos) {
    String section = text_.substr(bar + 1);
    section = section.substr(0, section.find(u'|'));
    const std::size_t semicolon = section.find(u';');
    first = section.substr(0, semicolon);
    if (semicolon != String::npos) second = section.substr(semicolon + 1);
  }
  if (first.empty()) first = firstDefault;
  if (second.empty()) second = secondDefault;
}

String TRpCustomSystemInfo::JunctionText() const {
  String first, second;
  ContinuationTexts(LocaleStrings.LS_PageBreakStr, LocaleStrings.LS_ReportEndStr, first, second);
  bool ended = false;
  // The end is judged in two ways: by the parent report having moved past its start, or by the
  // last report closing. If that report is absent, the text for going on is used.
  if (printEndTextOnNextReport_) {
    const TRpCustomControl* report = ParentReportControl();
    ended = report && !report->ReportAtStart();
  } else {
    const TRpCustomControl* last = LastReportControl();
    ended = last && last->ReportClosing();
  }
  return ended ? second : first;
}

String TRpCustomSystemInfo::MendText() const {
  String first, second;
  // The second default makes BuildCaption return an empty caption, so a pager with no details
  // shows nothing unless the label's text supplies a second half.
  ContinuationTexts(LocaleStrings.LS_PageMendStr, u"^CLEAR", first, second);
  RequestParentPager();
  return ParentPagerControl()->PagerDetailCount() <= 0 ? second : first;
}

String TRpCustomSystemInfo::InfoValue() const {
  if (!IsPreparing()) {
    if (!FriendlyName().empty()) return FriendlyName();
    // Two parts split by a tab, like the value used while preparing, so a text with two "#" is
    // filled the same way in the designer.
    if (info_ == itPagePreview) return u"(PageNumber)\t(LastPageNumber)";
    return u"(" + InfoTypeName(info_) + u")";
  }
  const TRpCustomControl* report = ParentReportControl();
  const TRpCustomControl* master = MasterReportControl();
  // The last page number enters the caption as a macro in braces, not as digits, so an automatic
  // width is measured from the macro's text.
  const String lastPageMacro = u"{" + report->ReportLastPageNumberMacro() + u"}";
  switch (info_) {
    case itCarbonCopy:
      RequestParentBand();
      // The band counts copies from 0, the caption from 1.
      return IntToStr(ParentBandControl()->BandCarbonIndex() + 1);
    // The date and time kinds take the master report's moment, whereas page number and title come
    // from the parent report.
    case itDate: return DateToStr(master->ReportDateTime());
    case itDetailCount:
      RequestParentPager();
      return IntToStr(ParentPagerControl()->PagerDetailCount());
    case itFullDate: return FormatDateTime(FormatSettings.LongDateFormat, master->ReportDateTime());
    case itHour: return TimeToStr(master->ReportDateTime());
    case itJunction: return JunctionText();
    case itLastPageNumber: return lastPageMacro;
    case itMend: return MendText();
    case itNow: return DateTimeToStr(master->ReportDateTime());
    case itPageNumber: return IntToStr(report->ReportPageNumber());
    case itPagePreview: return IntToStr(report->ReportPageNumber()) + u"\t" + lastPageMacro;
    case itTitle: return report->ReportTitle();
    case itRecNo:
      RequestParentSkipper();
      return IntToStr(ParentSkipperControl()->SkipperRecNo());
    case itCopyNo:
      RequestParentSkipper();
      return IntToStr(ParentSkipperControl()->SkipperCopyNo());
  }
  return String();
}

String TRpCustomSystemInfo::BuildCaption() {
  const String value = InfoValue();
  // The marker anywhere in the value empties the whole caption, including the fixed text around
  // it.
  if (value.find(u"^CLEAR") != String::npos) return String();
  // What follows the first bar is not caption text; ContinuationTexts reads it.
  String caption = text_.substr(0, text_.find(u'|'));
  std::size_t from = 0;   // a "#" inside a value already put in is not replaced again
  std::size_t start = 0;  // of the current part of the value
  // Each tab-separated part takes the next "#": "Page # of #" with "3", a tab and "{N}" becomes
  // "Page 3 of {N}". Parts without a "#" left are appended, so "Page " would give "Page 3{N}".
  while (true) {
    const std::size_t tab = value.find(u'\t', start);
    const String part = value.substr(start, tab == String::npos ? String::npos : tab - start);
    const std::size_t hash = caption.find(u'#', from);
    if (hash == String::npos) {
      caption += part;
      from = caption.size();
    } else {
      caption.replace(hash, 1, part);
      from = hash + part.size();
    }
    if (tab == String::npos) break;
    start = tab + 1;
  }
  return caption;
}
