#include "reports/engine/RpMemos.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpRasterCanvas.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

// The unwrapped width: lines are never wrapped and no line rectangle reaches past the text's.
constexpr int kNoWrapWidth = 1073741823;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

// ---------------------------------------------------------------- line layout

int TextWidthOn(const TRpTextTarget& target, std::string_view text) {
  if (target.Surface) return target.Surface->TextWidth(text);
  if (target.Canvas) return target.Canvas->TextWidth(Win1252ToString(text));
  return 0;
}

int TextHeightOn(const TRpTextTarget& target, std::string_view text) {
  if (target.Surface) return target.Surface->TextHeight(text);
  if (target.Canvas) return target.Canvas->TextHeight(Win1252ToString(text));
  return 0;
}

namespace {

// The target's font advances: a line's width is their sum measured as the target measures the
// line whole. A surface and the engine's raster canvases measure with the engine's metrics; any
// other canvas by its characters' widths (its measurer adds them up).
TRpAdvances AdvancesOf(const TRpTextTarget& target) {
  if (target.Surface) return MeasureAdvances(*target.Surface->Font());
  if (!target.Canvas) return TRpAdvances{};
  if (dynamic_cast<TRpRasterCanvas*>(target.Canvas)) return CurrentTextMetrics().Advances(*target.Canvas->Font());
  TRpAdvances advances;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    advances.Units[b] = std::max(0, target.Canvas->TextWidth(Win1252ToString(std::string_view(&byte, 1))));
  }
  return advances;
}

// NextTextLine with the target's advances at hand. The width advances once over the bytes the
// line reads, and a word stops being measured once it is past maxWidth where that settles the
// line, so a long word breaks in time proportional to its length.
void NextLine(std::string_view text, int& pos, bool& wrapped, RawByteString& line, int maxWidth,
              const TRpAdvances& advances, int& lineWidth, bool breakWords) {
  const std::int64_t blank = advances.Width(advances.Units[' ']);
  const std::size_t n = text.size();
  const std::size_t start = std::min<std::size_t>(pos > 1 ? static_cast<std::size_t>(pos) - 1 : 0, n);
  // The line is measured as it prints: the text between tabs as a whole (a sum of the bytes'
  // widths could be a pixel off per byte), each tab as eight blanks.
  std::int64_t closed = 0;  // width of the line up to the last tab, that tab included
  std::int64_t units = 0;   // advances of the text after that tab
  auto width = [&] { return closed + advances.Width(units); };
  auto add = [&](char c) {
    if (c != '\t') {
      units += advances.Units[static_cast<std::uint8_t>(c)];
      return;
    }
    closed = width() + 8 * blank;
    units = 0;
  };
  bool hasWord = false;
  wrapped = false;
  auto finish = [&](std::size_t end, std::size_t next, std::int64_t taken) {
    line.assign(text.substr(start, end - start));
    lineWidth = ClampToInt(taken);
    pos = ClampToInt(static_cast<std::int64_t>(next) + 1);
  };
  auto lineBreak = [&](std::size_t cr) { return cr + 1 < n && text[cr + 1] == '\n' ? cr + 2 : cr + 1; };
  std::size_t i = start;
  if (maxWidth >= kNoWrapWidth) {
    // Unwrapped, a line runs to its CR.
    for (; i < n && text[i] != '\r'; ++i) add(text[i]);
    return i >= n ? finish(n, n, width()) : finish(i, lineBreak(i), width());
  }
  while (true) {
    if (i >= n) return finish(n, n, width());
    const char c = text[i];
    if (IsBlank(c)) {
      if (hasWord && width() > maxWidth) {
        std::size_t next = i;
        while (next < n && IsBlank(text[next])) ++next;
        wrapped = true;
        return finish(i, next, width());
      }
      add(c);
      ++i;
      continue;
    }
    if (c == '\r') return finish(i, lineBreak(i), width());
    // A word, up to a blank or CR. Widths of a growing text never shrink: once past maxWidth
    // the word either starts the next line or is broken, and the rest need not be measured.
    const std::int64_t before = width();
    const bool settles = hasWord || breakWords;
    std::int64_t fitting = before;  // the width up to j
    std::size_t j = i;
    bool past = false;
    while (j < n && !IsBlank(text[j]) && text[j] != '\r') {
      add(text[j++]);
      if (!settles) continue;
      const std::int64_t now = width();
      if (now > maxWidth) {
        past = true;
        break;
      }
      fitting = now;
    }
    if (past && hasWord) {
      wrapped = true;
      return finish(i, i, before);  // the word starts the next line
    }
    if (past) {
      // The word's longest part that fits, never less than one character, so that every line
      // takes some of the text.
      wrapped = true;
      return j - 1 > i ? finish(j - 1, j - 1, fitting) : finish(j, j, width());
    }
    hasWord = true;
    i = j;
  }
}

}  // namespace

void NextTextLine(std::string_view text, int& pos, bool& wrapped, RawByteString& line, int maxWidth,
                  const TRpTextTarget& target, int& lineWidth, bool breakWords) {
  NextLine(text, pos, wrapped, line, maxWidth, AdvancesOf(target), lineWidth, breakWords);
}

void DrawTextLine(const TRpTextTarget& target, const TRect& rect, std::string_view line, TRpTextAlignment alignment) {
  if (!target.Draws) return;
  const int w = TextWidthOn(target, line);
  int x = rect.Left;
  if (alignment == TRpTextAlignment::taRightJustify) x = AddClamped(rect.Right, -static_cast<std::int64_t>(w));
  else if (alignment == TRpTextAlignment::taCenter)
    x = ClampToInt((static_cast<std::int64_t>(rect.Left) + rect.Right - w) / 2);
  const std::uint8_t code = ToMetaTextAlignment(alignment);
  constexpr std::uint16_t flags = MetaTextFlagKeepWhole | MetaTextFlagAutoSize;
  if (target.Surface) target.Surface->TextRectEx(rect, x, rect.Top, line, code, MetaLayoutTop, flags);
  else if (target.Canvas) DrawTextInRect(target.Canvas, rect, x, rect.Top, line, code, MetaLayoutTop, flags);
}

TSize WrapTextLines(std::string_view text, const TRpTextTarget& target, TRpTextAlignment alignment, int maxHeight,
                    int maxWidth, const TRect& rect, bool breakWords) {
  const int lineHeight = TextHeightOn(target, "A");
  const TRpAdvances advances = AdvancesOf(target);
  // A line is maxWidth wide but never reaches past the rectangle (unwrapped text would
  // otherwise align against a right edge a billion pixels away).
  const int right = std::min(AddClamped(rect.Left, maxWidth), rect.Right);
  std::int64_t y = 0;
  int widest = 0;
  int pos = 1;
  while (static_cast<std::size_t>(pos) <= text.size()) {
    bool wrapped = false;
    RawByteString line;
    int lineWidth = 0;
    NextLine(text, pos, wrapped, line, maxWidth, advances, lineWidth, breakWords);
    widest = std::max(widest, lineWidth);
    const int top = AddClamped(rect.Top, y);
    const TRect lineRect = Rect(rect.Left, top, right, std::min(AddClamped(top, lineHeight), rect.Bottom));
    const bool justify = alignment == TRpTextAlignment::taJustify;
    DrawTextLine(target, lineRect, line, justify && !wrapped ? TRpTextAlignment::taLeftJustify : alignment);
    y += lineHeight;
    if (y > maxHeight) break;
  }
  return TSize{widest, ClampToInt(y)};
}

TSize MeasureWrappedText(std::string_view text, const TFont& font, int width, bool breakWords) {
  TCanvas* canvas = SharedMeasureBitmap()->Canvas();
  canvas->Font()->Assign(const_cast<TFont*>(&font));
  return WrapTextLines(text, TRpTextTarget::Measuring(canvas), TRpTextAlignment::taLeftJustify, INT_MAX, width,
                       Rect(0, 0, width, INT_MAX), breakWords);
}

void DrawWrappedText(std::string_view text, const TRpTextTarget& target, TRpTextAlignment alignment, bool wordWrap,
                     const TRect& rect, bool breakWords) {
  const int maxWidth = wordWrap ? rect.Width() : kNoWrapWidth;
  WrapTextLines(text, target, alignment, rect.Height(), maxWidth, rect, breakWords);
}

// ---------------------------------------------------------------- multi-line control

TRpCustomMultiLine::TRpCustomMultiLine(TComponent* owner) : TRpCustomControl(owner) {
  SetBounds(Left(), Top(), 185, 89);
  SetBehavior(beSiteExpander);
  SetAutoSizeDir(asHeightDir);
  SetAutoSize(true);
}

void TRpCustomMultiLine::SetWordWrap(bool value) {
  wordWrap_ = value;
  RefreshCaption();
}

void TRpCustomMultiLine::SetBreakLongWords(bool value) {
  breakLongWords_ = value;
  RefreshCaption();
}

TPoint TRpCustomMultiLine::ComputeSize() {
  if (!AutoSize()) return TRpCustomControl::ComputeSize();
  String text = Caption();
  if (text.empty() && !IsPreparing()) text = Name();
  // Measured at the width the text prints at, inside the drawn side borders.
  const TRect sides = BorderWidthsRect();
  const std::int64_t inside = static_cast<std::int64_t>(Width()) - sides.Left - sides.Right;
  const int drawn = ClampToInt(std::max<std::int64_t>(0, inside));
  const int height = text.empty() ? MeasureTextExtent(" ", *Font()).cy
                                  : MeasureWrappedText(StringToWin1252(text), *Font(), drawn, breakLongWords_).cy;
  const TRect allowance = BorderAllowanceRect();
  return Point(Width(), AddClamped(height, static_cast<std::int64_t>(allowance.Top) + allowance.Bottom));
}

void TRpCustomMultiLine::DoPrint() {
  TRpCustomControl::DoPrint();
  const TRect rect = PrintInnerRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  surface->SetFont(*Font());
  if (Transparent()) {
    surface->Brush()->SetStyle(bsClear);
  } else {
    surface->Brush()->SetStyle(bsSolid);
    surface->Brush()->SetColor(Color());
  }
  DrawWrappedText(StringToWin1252(Caption()), TRpTextTarget(surface), Alignment(), wordWrap_, rect, breakLongWords_);
}

void TRpCustomMultiLine::Paint() {
  PaintBackground();
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  if (Transparent()) canvas->Brush()->SetStyle(bsClear);
  String text = Caption();
  if (text.empty()) text = Name();
  DrawWrappedText(StringToWin1252(text), TRpTextTarget(canvas), Alignment(), wordWrap_, ClientRect(), breakLongWords_);
  PaintDesignMarks();
}

// ---------------------------------------------------------------- memo

TRpCustomMemo::TRpCustomMemo(TComponent* owner)
    : TRpCustomMultiLine(owner), lines_(std::make_unique<TStringList>()) {
  lines_->OnChange = [this](TObject*) { RefreshCaption(); };
}

TRpCustomMemo::~TRpCustomMemo() { lines_->OnChange = nullptr; }

void TRpCustomMemo::SetLines(TStrings* value) { lines_->Assign(value); }

String TRpCustomMemo::BuildCaption() {
  String text = lines_->Text();
  if (IsDesigning() && Trim(text).empty()) return DefaultCaption();
  return text;
}

// ---------------------------------------------------------------- data memo

TRpCustomDBMemo::TRpCustomDBMemo(TComponent* owner) : TRpDataBound<TRpCustomMultiLine>(owner) { RefreshCaption(); }

String TRpCustomDBMemo::BuildCaption() {
  if (IsPreparing()) {
    if (!Binding().HasCurrentRecord()) return String();
    if (TField* field = Field()) return Win1252ToString(PrintableFieldText(field));
    if (!DataFormula().empty()) return VarToStr(ParentReportControl()->ReportParse(this, DataFormula()));
    return String();
  }
  if (!FriendlyName().empty()) return FriendlyName();
  const String text = Binding().DesignText();
  return text.empty() ? Name() : text;
}
