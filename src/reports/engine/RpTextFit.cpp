#include "reports/engine/RpTextFit.h"

#include <algorithm>
#include <string_view>

#include "platform/Strings.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

constexpr char kEllipsis = '\x85';  // "…" in Windows-1252

int Smallest(int points) { return std::min(points, kRpFitMinPoints); }

// A copy of font at a size, to measure with.
struct TSizedFont {
  TFont font;
  explicit TSizedFont(const TFont& source) { font.Assign(const_cast<TFont*>(&source)); }
  const TFont& At(int points) {
    font.SetSize(points);
    return font;
  }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The longest start of text, trailing blanks dropped, that with "…" after it measures no more
// than room; "…" alone when no character fits (widths grow with the length: a binary search).
RawByteString CutWithEllipsis(std::string_view text, const TFont& font, int room) {
  TRpTextMetrics& metrics = CurrentTextMetrics();
  auto cut = [&](std::size_t n) {
    std::size_t end = n;
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return RawByteString(text.substr(0, end)) + kEllipsis;
  };
  std::size_t low = 0, high = text.size();  // cut(low) fits or low is 0; cut(high + 1) does not
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (metrics.TextWidth(font, cut(middle)) <= room) low = middle;
    else high = middle - 1;
  }
  return cut(low);
}

}  // namespace

TRpFitKind FitKindOf(const String& value) {
  return AnsiUpperCase(value) != AnsiLowerCase(value) ? TRpFitKind::fkText : TRpFitKind::fkNumber;
}

int LineLead(TRpTextAlignment alignment, const TFont& font) {
  TRpTextMetrics& metrics = CurrentTextMetrics();
  switch (alignment) {
    case TRpTextAlignment::taRightJustify: return metrics.TextWidth(font, "1");
    case TRpTextAlignment::taCenter: return 0;
    default: return metrics.TextWidth(font, " ") / 2;
  }
}

bool LineFits(const TRpCustomLabel& label, const String& text) {
  const TFont& font = *label.Font();
  return LineLead(label.Alignment(), font) + CurrentTextMetrics().TextWidth(font, StringToWin1252(text)) <=
         InnerSize(label).cx;
}

TRpFittedText FitLine(const String& text, const TFont& font, int points, int room, TRpTextAlignment alignment,
                      TRpFitKind kind) {
  TRpTextMetrics& metrics = CurrentTextMetrics();
  const RawByteString bytes = StringToWin1252(text);
  TSizedFont sized(font);
  const int smallest = Smallest(points);
  for (int p = points; p >= smallest; --p) {
    const TFont& f = sized.At(p);
    if (LineLead(alignment, f) + metrics.TextWidth(f, bytes) <= room) return {text, p, false};
  }
  if (kind == TRpFitKind::fkNumber) return {text, smallest, false};
  const TFont& f = sized.At(smallest);
  return {Win1252ToString(CutWithEllipsis(bytes, f, room - LineLead(alignment, f))), smallest, true};
}

TRpFittedText FitBox(const String& text, const TFont& font, int points, TSize box, bool breakWords) {
  const RawByteString bytes = StringToWin1252(text);
  TSizedFont sized(font);
  const int smallest = Smallest(points);
  for (int p = points; p >= smallest; --p)
    if (MeasureWrappedText(bytes, sized.At(p), box.cx, breakWords).cy <= box.cy) return {text, p, false};
  // The lines that fit at the smallest size, as the memo lays them out.
  TCanvas* canvas = SharedMeasureBitmap()->Canvas();
  canvas->Font()->Assign(const_cast<TFont*>(&sized.At(smallest)));
  const TRpTextTarget target = TRpTextTarget::Measuring(canvas);
  const int lineHeight = std::max(1, TextHeightOn(target, "A"));
  const int fit = std::max(1, box.cy / lineHeight);
  RawByteString kept;
  int pos = 1;
  for (int n = 0; n < fit && static_cast<std::size_t>(pos) <= bytes.size(); ++n) {
    bool wrapped = false;
    RawByteString line;
    int width = 0;
    NextTextLine(bytes, pos, wrapped, line, box.cx, target, width, breakWords);
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    if (n + 1 == fit) line = CutWithEllipsis(line, sized.font, box.cx);
    if (n > 0) kept += "\r\n";
    kept += line;
  }
  return {Win1252ToString(kept), smallest, true};
}

TSize InnerSize(const TRpCustomControl& control) {
  const TRect borders = control.BorderWidthsRect();
  return TSize{std::max(0, control.Width() - borders.Left - borders.Right),
               std::max(0, control.Height() - borders.Top - borders.Bottom)};
}

int GrownHeight(const TRpCustomMultiLine& memo, const String& text, int designed) {
  const TRect allowance = memo.BorderAllowanceRect();
  const int height =
      MeasureWrappedText(StringToWin1252(text), *memo.Font(), InnerSize(memo).cx, memo.BreakLongWords()).cy;
  return std::max(designed, height + allowance.Top + allowance.Bottom);
}

// ---------------------------------------------------------------- fitter

int TRpTextFitter::Designed(const TRpCustomControl& control, int current) const {
  const auto found = sizes_.find(&control);
  return found != sizes_.end() && found->second.Fitted == current ? found->second.Designed : current;
}

void TRpTextFitter::Remember(const TRpCustomControl& control, int designed, int fitted) {
  sizes_[&control] = {designed, fitted};
}

String TRpTextFitter::Line(TRpCustomLabel& label, const String& text, TRpFitKind kind) {
  TFont* font = label.Font();
  const int designed = Designed(label, font->Size());
  const TRpFittedText fitted =
      FitLine(text, *font, designed, InnerSize(label).cx, label.Alignment(), kind);
  if (font->Size() != fitted.Points) font->SetSize(fitted.Points);
  Remember(label, designed, fitted.Points);
  return fitted.Text;
}

String TRpTextFitter::Box(TRpCustomMultiLine& memo, const String& text) {
  TFont* font = memo.Font();
  const int designed = Designed(memo, font->Size());
  const TRpFittedText fitted = FitBox(text, *font, designed, InnerSize(memo), memo.BreakLongWords());
  if (font->Size() != fitted.Points) font->SetSize(fitted.Points);
  Remember(memo, designed, fitted.Points);
  return fitted.Text;
}
