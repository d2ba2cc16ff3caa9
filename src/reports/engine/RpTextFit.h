#pragma once
// Values kept inside the boxes a printed form gives them, so that no glyph crosses a box's rules
// (the PDF clips a text only a digit's width past its box). Three kinds of box:
// - a single line (a label): a value that does not fit takes a smaller font, a point at a time
//   down to 5 points; then what the value is decides, as its cell declares it: a free text is cut
//   inside the box with "…" as its last character; a number or an identifier is never cut (a cut
//   figure reads as another): it breaks in lines inside its cell, whose row grows;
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
class TRpMemo;

// What a cell holds, as the form declares it; never guessed from the value.
enum class TRpFitKind {
  fkText,        // a free text (names, addresses): cut with "…" when 5 points do not hold it
  fkNumber,      // amounts, quantities, rates, dates: broken at a thousands separator, else at the
                 // decimal comma, else between two characters
  fkIdentifier,  // codes, keys, CNPJ/CPF, registrations, units, document numbers: broken between
                 // two characters
};

// The smallest size, in points, a value is shrunk to.
constexpr int kRpFitMinPoints = 5;

// A value as it prints: its text and its font size in points. Cut: a text ending in "…". Broken:
// a number or an identifier in lines, joined by CR LF.
struct TRpFittedText {
  String Text;
  int Points = 0;
  bool Cut = false;
  bool Broken = false;
};

// The pixels a label's line takes besides its text's advance, by alignment: half a blank before a
// left-aligned or justified text, a "1" after a right-aligned one (the PDF's placement), none
// around a centred one.
int LineLead(TRpTextAlignment alignment, const TFont& font);

// Whether text fits the label's line at the label's size.
bool LineFits(const TRpCustomLabel& label, const String& text);

// text on one line of room pixels (lead included) in font, from points down to 5 points (or
// points when that is smaller); still too wide there, a text is cut and a number or an identifier
// broken in lines of room less the lead (BreakInLines). font's size is left as it was.
TRpFittedText FitLine(const String& text, const TFont& font, int points, int room, TRpTextAlignment alignment,
                      TRpFitKind kind);

// A number or an identifier in lines no wider than room pixels in font, joined by CR LF: each line
// the longest start of the rest that fits, ended, in a number, after its last thousands separator
// (a "." before the decimal comma) that fits, else after its decimal comma, else between any two
// characters; in an identifier between any two characters. A character wider than room takes a
// line of its own.
String BreakInLines(const String& text, const TFont& font, int room, TRpFitKind kind);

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
  // the caption or returns it from the label's text event): a free text perhaps cut, a number or
  // an identifier whole. A label holds one line: use it for cells whose values all fit at 5 points
  // (Cell for the others).
  String Line(TRpCustomLabel& label, const String& text, TRpFitKind kind);
  // A cell whose values may not fit at 5 points: the value on the label's line, as Line puts it,
  // or, a number or an identifier too wide for it, broken in lines shown by the memo, which the
  // form lays over the label with the label's width and which grows with its lines (the form then
  // grows the cell by the memo's height). The one that does not show the value is hidden. True
  // when the memo shows it.
  bool Cell(TRpCustomLabel& label, TRpMemo& memo, const String& text, TRpFitKind kind);
  // Sets the memo's font size for text in its box (its bounds as they are) and returns the text it
  // prints.
  String Box(TRpCustomMultiLine& memo, const String& text);

 private:
  // The label's font size for text, and how text prints there.
  TRpFittedText Fit(TRpCustomLabel& label, const String& text, TRpFitKind kind);
  // The size to start from; remembers fitted as what the control was last given.
  int Designed(const TRpCustomControl& control, int current) const;
  void Remember(const TRpCustomControl& control, int designed, int fitted);

  struct TSizes {
    int Designed, Fitted;  // points
  };
  std::map<const TRpCustomControl*, TSizes> sizes_;
};
