#pragma once
// Texts of several lines: the memo (fixed lines) and the data memo (a data field or formula),
// both over the multi-line control, which lays its text out in lines, wraps them at its width,
// follows the text's height with AutoSize and draws one text object per line. The same line
// layout measures (on the shared measuring bitmap), prints (on a page surface) and paints the
// screen (on the control canvas).
//
// Text is Windows-1252; widths are the sums of single-byte widths (the engine's metrics have no
// kerning); geometry is report pixels. Every layout loop ends: each line takes at least one
// character of the text, and justification inserts a bounded number of blanks.
#include <memory>
#include <string_view>

#include "platform/StringList.h"
#include "reports/engine/RpControls.h"
#include "reports/engine/RpDataBinding.h"

class TCanvas;

// Where the line layout measures and draws: a page surface or a canvas, each in its current
// font. A measuring target measures on its canvas and draws nothing.
struct TRpTextTarget {
  TRpGraphicSurface* Surface = nullptr;
  TCanvas* Canvas = nullptr;
  bool Draws = true;

  explicit TRpTextTarget(TRpGraphicSurface* surface) : Surface(surface) {}
  explicit TRpTextTarget(TCanvas* canvas) : Canvas(canvas) {}
  static TRpTextTarget Measuring(TCanvas* canvas) {
    TRpTextTarget target(canvas);
    target.Draws = false;
    return target;
  }
};

// ---- line layout
// Extent of the text on the target in its current font (0 for a target with neither).
int TextWidthOn(const TRpTextTarget& target, std::string_view text);
int TextHeightOn(const TRpTextTarget& target, std::string_view text);
// One output line read from the 1-based position pos, which moves past it. The line's text is
// measured as a whole (as it prints), a tab as eight spaces. The line ends at a CR (consumed, with an LF right after it; a
// lone LF belongs to a word); before a word that would take the line past maxWidth (wrapped);
// at a blank once the line is past maxWidth (wrapped; the blanks are skipped); or at the end of
// the text. A first word wider than the line stays whole on it, unless breakWords: then the
// line ends after the word's last character that fits (at least one), wrapped, and the rest of
// the word starts the next line. lineWidth: the width taken. The width is measured once over
// the bytes read, so the lines of a long word take time in proportion to its length.
void NextTextLine(std::string_view text, int& pos, bool& wrapped, RawByteString& line, int maxWidth,
                  const TRpTextTarget& target, int& lineWidth, bool breakWords = false);
// The line at the top of rect: right-aligned, centred or from the left; justified lines widen
// their gaps to the rectangle. Kept whole and unclipped.
void DrawTextLine(const TRpTextTarget& target, const TRect& rect, std::string_view line, TRpTextAlignment alignment);
// Lays the text out in lines of the height of "A" from rect's top-left, each line maxWidth wide
// (cut at rect's right and bottom), until the text ends or the lines pass maxHeight. Justified
// alignment applies to wrapped lines only. Returns the widest line width and the height used.
// breakWords as NextTextLine's.
TSize WrapTextLines(std::string_view text, const TRpTextTarget& target, TRpTextAlignment alignment, int maxHeight,
                    int maxWidth, const TRect& rect, bool breakWords = false);
// The size the text takes wrapped at width in font (measured on the shared measuring bitmap).
TSize MeasureWrappedText(std::string_view text, const TFont& font, int width, bool breakWords = false);
// The text laid out in rect, wrapped at its width unless wordWrap is off.
void DrawWrappedText(std::string_view text, const TRpTextTarget& target, TRpTextAlignment alignment, bool wordWrap,
                     const TRect& rect, bool breakWords = false);

// ---------------------------------------------------------------- controls

class TRpCustomMultiLine : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomMultiLine)
  // 185 x 89 pixels, a site expander, AutoSize on in the height direction.
  explicit TRpCustomMultiLine(TComponent* owner);

  // Rebuilds the caption.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  // A word wider than the control breaks at its last character that fits, so that no line
  // runs past the control's width; off by default, as the engine keeps such a word whole and
  // lets it overflow. Only with WordWrap. Rebuilds the caption.
  bool BreakLongWords() const { return breakLongWords_; }
  void SetBreakLongWords(bool value);
  // Kept; the control's own layout and printing do not use it.
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool value) { integralHeight_ = value; }

  // Without AutoSize the current size. With it the width stays and the height is that of the
  // caption (the Name when it is empty and no report prepares) wrapped at the width it prints
  // at: Width less the drawn left and right borders (long words broken with BreakLongWords);
  // one blank line for an empty text; plus border width + 1 for a drawn top and bottom border.
  TPoint ComputeSize() override;

 protected:
  // Background and borders, then the caption's lines from the top of the inner rectangle
  // (brush clear when Transparent, else solid in Color); Layout is not used.
  void DoPrint() override;
  void Paint() override;

 private:
  bool wordWrap_ = true;
  bool breakLongWords_ = false;
  bool integralHeight_ = false;
};

class TRpCustomMemo : public TRpCustomMultiLine {
 public:
  DARUZ_CLASS_NAME(TRpCustomMemo)
  explicit TRpCustomMemo(TComponent* owner);
  ~TRpCustomMemo() override;

  // Owned; any change rebuilds the caption.
  TStrings* Lines() const { return lines_.get(); }
  // Copies the lines.
  void SetLines(TStrings* value);

 protected:
  // The lines, each followed by CR LF.
  String BuildCaption() override;

 private:
  std::unique_ptr<TStringList> lines_;
};

class TRpMemo : public TRpCustomMemo {
 public:
  DARUZ_CLASS_NAME(TRpMemo)
  using TRpCustomMemo::TRpCustomMemo;
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};

class TRpCustomDBMemo : public TRpDataBound<TRpCustomMultiLine> {
 public:
  DARUZ_CLASS_NAME(TRpCustomDBMemo)
  explicit TRpCustomDBMemo(TComponent* owner);

 protected:
  // While the report prepares: with an open dataset not past its end, the field's printable
  // text, else the formula's value as plain text (no mask), else "". Otherwise FriendlyName,
  // the bound field or formula, or Name.
  String BuildCaption() override;
};

class TRpDBMemo : public TRpCustomDBMemo {
 public:
  DARUZ_CLASS_NAME(TRpDBMemo)
  using TRpCustomDBMemo::TRpCustomDBMemo;
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};
