#include "reports/engine/RpLabels.h"

#include <algorithm>
#include <cmath>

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
  if (text.empty() && !IsPreparing()) text = Name();
  return text;
}

TPoint TRpCustomLabel::ComputeSize() {
  if (!AutoSize()) return TRpCustomControl::ComputeSize();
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
  at.X += surface->TextWidth(" ") / 2;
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
  return GrowBy(MeasureTextExtent(StringToWin1252(text + u" "), *Font(), angle_), BorderAllowanceRect());
}

TSize TRpCustomAngleLabel::PictureSize() const {
  const TSize extent = MeasureTextExtent(StringToWin1252(Caption() + u" "), *Font());
  if (extent.cx <= 0 || extent.cy <= 0) return TSize{0, 0};
  const TRect box = RotatedBitmapBounds(extent.cx, extent.cy, angle_);
  return TSize{box.Width(), box.Height()};
}

std::unique_ptr<TRpBitmap> TRpCustomAngleLabel::RotatedCaption(const String& text, int scale) const {
  const TSize extent = MeasureTextExtent(StringToWin1252(text + u" "), *Font());
  if (extent.cx <= 0 || extent.cy <= 0) return nullptr;
  // The turned picture drops the source's last column and row; with scale pixels for each of
  // the others (and one for the last) it is scale times the turned picture at 96 dpi.
  const int w = scale * (extent.cx - 1) + 1, h = scale * (extent.cy - 1) + 1;
  // The line drawn whole first, with a page pixel of room above and below: at small sizes the
  // glyphs stand out of the picture's rows (accents above the capitals, descenders below the
  // baseline), so the picture takes the rows that hold the text's ink.
  auto paint = [this](TCanvas* canvas, int width, int height) {
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(Rect(0, 0, width, height));
  };
  const int room = scale;
  std::unique_ptr<TRpBitmap> line = CreateBitmap32(w, 1);
  TCanvas* canvas = line->Canvas();
  canvas->Font()->Assign(Font());
  canvas->Font()->SetSize(Font()->Size() * scale);
  const int lineHeight = std::max(h, canvas->TextHeight(text));
  line->SetSize(w, lineHeight + 2 * room);
  paint(canvas, w, line->Height());
  const std::uint32_t fill = line->ScanLine(0)[0];
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(scale, room, text);
  int inkTop = line->Height(), inkBottom = -1;
  for (int y = 0; y < line->Height(); ++y) {
    const std::uint32_t* row = line->ScanLine(y);
    if (std::any_of(row, row + w, [fill](std::uint32_t p) { return p != fill; })) {
      inkTop = std::min(inkTop, y);
      inkBottom = y;
    }
  }
  // From the line's top when the ink fits there; else moved just enough to hold it; ink taller
  // than the picture keeps its top, where the accents stand.
  const int shown = h - 1;
  int first = room;
  if (inkBottom >= inkTop && inkBottom - inkTop < shown) first = std::clamp(room, inkBottom - shown + 1, inkTop);
  else if (inkBottom >= inkTop) first = std::max(room, inkTop);
  std::unique_ptr<TRpBitmap> bitmap = CreateBitmap32(w, h);
  paint(bitmap->Canvas(), w, h);
  for (int y = 0; y < h && first + y < line->Height(); ++y)
    std::copy_n(line->ScanLine(first + y), w, bitmap->ScanLine(y));
  if (Transparent()) {
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(Color());
  }
  return CreateRotatedBitmap(*bitmap, angle_);
}

void TRpCustomAngleLabel::DoPrint() {
  TRpCustomControl::DoPrint();
  const TRect rect = PrintInnerRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  surface->SetFont(*Font());
  const std::unique_ptr<TRpBitmap> rotated = RotatedCaption(Caption(), kPrintedPictureScale);
  if (!rotated) return;
  const TSize box = PictureSize();
  const TPoint at = PlaceBox(rect, box.cx, box.cy, Alignment(), Layout());
  surface->StretchDraw(Rect(at.X, at.Y, at.X + box.cx, at.Y + box.cy), rotated.get(), false);
}

void TRpCustomAngleLabel::Paint() {
  PaintBackground();
  TCanvas* canvas = Canvas();
  String text = Caption();
  if (text.empty()) text = Name();
  if (const std::unique_ptr<TRpBitmap> rotated = RotatedCaption(text, 1)) {
    const TPoint at = PlaceBox(ClientRect(), rotated->Width(), rotated->Height(), Alignment(), Layout());
    canvas->Draw(at.X, at.Y, rotated.get());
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
  if (value.IsNull() || value.IsEmpty()) return String();
  if (!displayMask_.empty()) {
    if (IsNumberKind(value)) return FormatFloat(displayMask_, value.ToDouble());
    return ApplyEditMask(VarToStr(value), displayMask_);
  }
  if (auto* numeric = dynamic_cast<const TNumericField*>(Field()); numeric && IsNumberKind(value)) {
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
  const std::size_t at = text_.find(u'#');
  if (at == String::npos) return text_ + value;
  String caption = text_;
  caption.replace(at, 1, value);
  return caption;
}

// ---------------------------------------------------------------- system information

String InfoTypeName(TRpInfoType info) {
  static const Char* const names[] = {u"CarbonCopy", u"Date",     u"DetailCount", u"FullDate",    u"Hour",
                                      u"Junction",   u"LastPageNumber", u"Mend",   u"Now",         u"PageNumber",
                                      u"PagePreview", u"Title",   u"RecNo",       u"CopyNo"};
  return names[info];
}

TRpCustomSystemInfo::TRpCustomSystemInfo(TComponent* owner) : TRpCustomLabel(owner) { RefreshCaption(); }

void TRpCustomSystemInfo::SetInfo(TRpInfoType value) {
  info_ = value;
  RefreshCaption();
}

void TRpCustomSystemInfo::SetText(const String& value) {
  text_ = value;
  RefreshCaption();
}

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
  ContinuationTexts(LocaleStrings.LS_PageMendStr, u"^CLEAR", first, second);
  RequestParentPager();
  return ParentPagerControl()->PagerDetailCount() <= 0 ? second : first;
}

String TRpCustomSystemInfo::InfoValue() const {
  if (!IsPreparing()) {
    if (!FriendlyName().empty()) return FriendlyName();
    if (info_ == itPagePreview) return u"(PageNumber)\t(LastPageNumber)";
    return u"(" + InfoTypeName(info_) + u")";
  }
  const TRpCustomControl* report = ParentReportControl();
  const TRpCustomControl* master = MasterReportControl();
  const String lastPageMacro = u"{" + report->ReportLastPageNumberMacro() + u"}";
  switch (info_) {
    case itCarbonCopy:
      RequestParentBand();
      return IntToStr(ParentBandControl()->BandCarbonIndex() + 1);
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
  if (value.find(u"^CLEAR") != String::npos) return String();
  String caption = text_.substr(0, text_.find(u'|'));
  std::size_t from = 0;   // a "#" inside a value already put in is not replaced again
  std::size_t start = 0;  // of the current part of the value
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
