#pragma once
// Values kept inside the boxes a printed form gives them, so that no glyph crosses a box's rules
// (the PDF clips a text only a digit's width past its box). Three kinds:
// - a single line (a label): a value that does not fit takes a smaller font, a point at a time
//   down to 5 points; a text still too wide is then cut inside the box with "…" as its last
//   character; a number is never cut (a cut figure reads as another);
// - a fixed box of several lines (a memo that keeps its size): the text wraps at the box's width
//   in a font made smaller a point at a time until all its lines fit the box's height; at 5
//   points the lines that fit stay and the last of them ends with "…";
// - a growing memo: the height its text takes at the width it is drawn at, so that the form can
//   move what lies below it by the growth.
// A control designed below 5 points keeps its size. Widths are those of the metrics in force
// (CurrentTextMetrics), as the PDF filter places and measures the text. Geometry is report
// pixels. Fitting uses the shared measuring bitmap: call it from the thread that prepares the
// report.
#include <map>

#include "platform/Types.h"
#include "platform/ui/Geometry.h"
#include "reports/engine/RpMetaTypes.h"

class TRpCustomControl;
class TRpCustomLabel;
class TRpCustomMultiLine;

enum class TRpFitKind {
  fkText,    // may be cut, with "…"
  fkNumber,  // amounts, dates, codes: shrinks, never cut
};

// A value with a letter (one whose capital differs from its small form) is a text; any other (digits,
// blanks, punctuation: amounts, dates, codes) a number.
TRpFitKind FitKindOf(const String& value);

// The smallest size, in points, a value is shrunk to.
constexpr int kRpFitMinPoints = 5;

// A value as it prints: its text (cut or not) and its font size in points.
struct TRpFittedText {
  String Text;
  int Points = 0;
  bool Cut = false;
};

// The pixels a label's line takes besides its text's advance, by alignment: half a blank before a
// left-aligned or justified text, a "1" after a right-aligned one (the PDF's placement), none
// around a centred one.
int LineLead(TRpTextAlignment alignment, const TFont& font);

// Whether text fits the label's line at the label's size.
bool LineFits(const TRpCustomLabel& label, const String& text);

// text on one line of room pixels (lead included) in font, from points down to 5 points (or
// points when that is smaller). font's size is left as it was.
TRpFittedText FitLine(const String& text, const TFont& font, int points, int room, TRpTextAlignment alignment,
                      TRpFitKind kind);

// text wrapped in a box of box.cx x box.cy pixels (words wider than the box broken when
// breakWords), from points down to 5 points; when it does not fit at 5 points, the lines that
// fit, one per CR LF, the last ending in "…". font's size is left as it was.
TRpFittedText FitBox(const String& text, const TFont& font, int points, TSize box, bool breakWords);

// The room a control prints its text in: its bounds less its drawn borders.
TSize InnerSize(const TRpCustomControl& control);

// The height a memo takes for text at the width it draws at (its width less its drawn side
// borders), never less than designed: text wrapped in the memo's font, words wider than the memo
// broken when it breaks them, plus the allowance of its drawn top and bottom borders.
int GrownHeight(const TRpCustomMultiLine& memo, const String& text, int designed);

// Fits values into controls, each from the size it was designed at: the size a control has when
// first fitted, or the size it was given since (a layout or a handler), is the one it starts from
// the next time. One fitter per form.
class TRpTextFitter {
 public:
  // Sets the label's font size for text and returns the text it prints (the caller shows it as
  // the caption or returns it from the label's text event).
  String Line(TRpCustomLabel& label, const String& text, TRpFitKind kind);
  // Sets the memo's font size for text in its box (its bounds as they are) and returns the text it
  // prints.
  String Box(TRpCustomMultiLine& memo, const String& text);

 private:
  // The size to start from; remembers fitted as what the control was last given.
  int Designed(const TRpCustomControl& control, int current) const;
  void Remember(const TRpCustomControl& control, int designed, int fitted);

  struct TSizes {
    int Designed, Fitted;  // points
  };
  std::map<const TRpCustomControl*, TSizes> sizes_;
};
