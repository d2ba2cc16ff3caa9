/*
 * Fits texts into labels and memos by lowering the font one point at a time, and cuts or breaks
 * the text when even the smallest size is too large. The free functions measure and return the
 * text with its size; the fitter's methods apply that size to the control. The fitter also
 * remembers the size a control had before it was shrunk, so that the next text starts from there.
 * Cutting and measuring work on Windows-1252 bytes, where one byte is one character.
 */
#include "reports/engine/RpTextFit.h"

#include <algorithm>
#include <string_view>

#include "platform/StringList.h"
#include "platform/Strings.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

constexpr char kEllipsis = '\x85';  // "…" in Windows-1252

// A font already below kRpFitMinPoints is its own floor, so the loops from points down to this
// size run at least once.
int Smallest(int points) { return std::min(points, kRpFitMinPoints); }

// A copy of font at a size, to measure with.
struct TSizedFont {
  TFont font;
  explicit TSizedFont(const TFont& source) { font.Assign(const_cast<TFont*>(&source)); }
  // Every call resizes the same font, so a reference from an earlier call changes with it.
  const TFont& At(int points) {
    font.SetSize(points);
    return font;
  }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The longest start of text that measures no more than room (widths grow with the length: a
// binary search); 0 when no character fits.
std::size_t LongestStart(std::string_view text, const TFont& font, int room) {
  TRpTextMetrics& metrics = CurrentTextMetrics();
  std::size_t low = 0, high = text.size();  // text[0, low) fits or low is 0; text[0, high + 1) does not
  while (low < high) {
    // Rounds up: with low 4 and high 5, rounding down would try 4 again and never end.
    const std::size_t middle = low + (high - low + 1) / 2;
    if (metrics.TextWidth(font, RawByteString(text.substr(0, middle))) <= room) low = middle;
    else high = middle - 1;
  }
  return low;
}

// Where a line of rest ends when its first fits characters fit (fits < the rest's length): a
// number's after its last thousands separator among them, else after its decimal comma, else
// after them; never before its first character.
std::size_t LineEnd(std::string_view rest, std::size_t fits, TRpFitKind kind) {
  // With "1.234.567,89" and fits 7, the search back from 7 finds the separator at 6 and the line
  // is "1.234."; then "567,89" with fits 5 has no separator and ends after its comma, "567,".
  if (kind == TRpFitKind::fkNumber) {
    const std::size_t comma = rest.find(',');
    for (std::size_t i = std::min(fits, comma); i >= 2; --i)
      if (rest[i - 1] == '.') return i;
    if (comma != std::string_view::npos && comma >= 1 && comma + 1 <= fits) return comma + 1;
  }
  // At least one character is taken even when none fits, so the loop in BreakInLines always moves
  // on.
  return std::max<std::size_t>(fits, 1);
}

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

String BreakInLines(const String& text, const TFont& font, int room, TRpFitKind kind) {
  const RawByteString bytes = StringToWin1252(text);
  std::string_view rest = bytes;
  RawByteString lines;
  while (!rest.empty()) {
    const std::size_t fits = LongestStart(rest, font, room);
    const std::size_t end = fits >= rest.size() ? rest.size() : LineEnd(rest, fits, kind);
    if (!lines.empty()) lines += "\r\n";
    lines += rest.substr(0, end);
    rest.remove_prefix(end);
  }
  return Win1252ToString(lines);
}

// The width kept free beside the text. It is measured in the given font, so it shrinks with the
// size and has to be asked again for each size tried.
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
  const TFont& f = sized.At(smallest);
  const int inside = room - LineLead(alignment, f);
  // Kinds other than plain text keep all their characters: they are broken over lines instead of
  // being cut with an ellipsis.
  if (kind != TRpFitKind::fkText) return {BreakInLines(text, f, inside, kind), smallest, false, true};
  return {Win1252ToString(CutWithEllipsis(bytes, f, inside)), smallest, true};
}

TRpFittedText FitBox(const String& text, const TFont& font, int points, TSize box, bool breakWords) {
  const RawByteString bytes = StringToWin1252(text);
  TSizedFont sized(font);
  const int smallest = Smallest(points);
  for (int p = points; p >= smallest; --p)
    if (MeasureWrappedText(bytes, sized.At(p), box.cx, breakWords).cy <= box.cy) return {text, p, false};
  // The lines that fit at the smallest size, as the memo lays them out.
  TCanvas* canvas = SharedMeasureBitmap()->Canvas();
  // The line height and the wrapping below are measured on this canvas, so it needs the smallest
  // size first.
  canvas->Font()->Assign(const_cast<TFont*>(&sized.At(smallest)));
  const TRpTextTarget target = TRpTextTarget::Measuring(canvas);
  const int lineHeight = std::max(1, TextHeightOn(target, "A"));
  // Whole lines only: a box 50 high with lines of 16 keeps 3. A box lower than one line still
  // keeps one.
  const int fit = std::max(1, box.cy / lineHeight);
  RawByteString kept;
  // Positions count from 1, so the text is used up once pos is past bytes.size().
  int pos = 1;
  for (int n = 0; n < fit && static_cast<std::size_t>(pos) <= bytes.size(); ++n) {
    bool wrapped = false;
    RawByteString line;
    int width = 0;
    NextTextLine(bytes, pos, wrapped, line, box.cx, target, width, breakWords);
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    // The last row the box has room for ends in the ellipsis even if its own text would fit.
    // sized.font is still at the smallest size here.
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

// The text wraps in the width inside the borders, then the allowance above and below is added: a
// text 45 high with allowances of 2 and 2 gives 49. The result is never less than designed.
int GrownHeight(const TRpCustomMultiLine& memo, const String& text, int designed) {
  const TRect allowance = memo.BorderAllowanceRect();
  const int height =
      MeasureWrappedText(StringToWin1252(text), *memo.Font(), InnerSize(memo).cx, memo.BreakLongWords()).cy;
  return std::max(designed, height + allowance.Top + allowance.Bottom);
}

// ---------------------------------------------------------------- fitter

int TRpTextFitter::Designed(const TRpCustomControl& control, int current) const {
  // A remembered size counts only while the font still has the size the last fit gave it. After a
  // fit from 10 to 8, a font at 8 gives 10; a font since set to 12 gives 12, which becomes the new
  // designed size.
  const auto found = sizes_.find(&control);
  return found != sizes_.end() && found->second.Fitted == current ? found->second.Designed : current;
}

void TRpTextFitter::Remember(const TRpCustomControl& control, int designed, int fitted) {
  sizes_[&control] = {designed, fitted};
}

// Starts from the designed size, not the current one, so a short text after a long one gets its
// full size back. Designed must be asked before SetSize changes the font it compares with.
TRpFittedText TRpTextFitter::Fit(TRpCustomLabel& label, const String& text, TRpFitKind kind) {
  TFont* font = label.Font();
  const int designed = Designed(label, font->Size());
  TRpFittedText fitted = FitLine(text, *font, designed, InnerSize(label).cx, label.Alignment(), kind);
  if (font->Size() != fitted.Points) font->SetSize(fitted.Points);
  Remember(label, designed, fitted.Points);
  return fitted;
}

// For a caller with a single line only: a text that would have to be broken comes back whole, with
// the label's font already at the smallest size.
String TRpTextFitter::Line(TRpCustomLabel& label, const String& text, TRpFitKind kind) {
  TRpFittedText fitted = Fit(label, text, kind);
  return fitted.Broken ? text : std::move(fitted.Text);
}

// Label and memo share one place and only one of them shows: the label while the text stays on one
// line, the memo when it was broken. Returns true when the memo shows.
bool TRpTextFitter::Cell(TRpCustomLabel& label, TRpMemo& memo, const String& text, TRpFitKind kind) {
  TRpFittedText fitted = Fit(label, text, kind);
  if (!fitted.Broken) {
    label.SetCaption(fitted.Text);
    if (memo.Visible()) memo.SetVisible(false);
    if (!label.Visible()) label.SetVisible(true);
    return false;
  }
  // Fit has already set the label's font to the smallest size, so the memo takes over the size the
  // lines were broken for.
  memo.Font()->Assign(label.Font());
  memo.SetAlignment(label.Alignment());
  TStringList lines;
  lines.SetText(fitted.Text);
  memo.SetLines(&lines);
  label.SetCaption(String());
  label.SetVisible(false);
  memo.SetVisible(true);
  return true;
}

// Changes the memo's font but not its lines; the caller gets the text to put there.
String TRpTextFitter::Box(TRpCustomMultiLine& memo, const String& text) {
  TFont* font = memo.Font();
  const int designed = Designed(memo, font->Size());
  const TRpFittedText fitted = FitBox(text, *font, designed, InnerSize(memo), memo.BreakLongWords());
  if (font->Size() != fitted.Points) font->SetSize(fitted.Points);
  Remember(memo, designed, fitted.Points);
  return fitted.Text;
}
