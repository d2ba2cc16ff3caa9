#pragma once
// The texts and images of a PDF written by the report engine's PDF filter, read back with their
// geometry, for the tests that check a printout as the page shows it without rendering it: each
// text's ink from the document's own font tables (/Widths, and the descriptor's /CapHeight and
// /Descent), the clip in force around it (the intersection of the clip rectangles of the
// enclosing q ... Q blocks, the page's box when there is none) and each image's placement. A
// text that sticks out of its clip is cut on the page; two texts whose inks meet are printed
// over each other.
//
// The reader takes the filter's own output: an uncompressed document reached through its xref
// table, one content stream per page, texts shown with Tf, Td and Tj inside BT ... ET, clips of
// one rectangle, images placed with cm and Do, rules filled as one rectangle. Coordinates are PDF points, y upwards. A text in
// a font without /Widths (one of the standard fonts), an operator that would move glyphs in a
// way it does not follow, or a document it cannot read raises std::runtime_error.
#include <string>
#include <vector>

struct PdfBox {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;

  double Width() const { return Right - Left; }
  double Height() const { return Top - Bottom; }
  // other lies inside this box, allowing tolerance points on each side.
  bool Contains(const PdfBox& other, double tolerance = 0.01) const;
  // The two boxes share an area wider and higher than tolerance points.
  bool Overlaps(const PdfBox& other, double tolerance = 0.01) const;
  PdfBox Intersect(const PdfBox& other) const;
  std::string Describe() const;
};

struct PdfTextObject {
  std::string Text;  // the shown bytes, Windows-1252, escapes undone
  std::string Font;  // the font's /BaseFont
  double Size = 0;   // points
  double X = 0, Baseline = 0;
  // The part of the page the text marks. Across, from the first to the last glyph that is not a
  // blank, over the advances of the font's /Widths. Down to the font's descent when a glyph
  // reaches below the baseline, else to the baseline (round glyphs overshoot it by about 1 % of
  // the em). Up to the capital height: ascenders stand up to 7 % of the em above it, inside any
  // box the engine places a text in (its baseline three quarters of the line height, about 0.84 em,
  // under the box's top); accents on capitals stand up to 21 % above it, past that top in every
  // box, so their tips are left out.
  PdfBox Box;
  bool HasInk = false;   // false for a text of blanks only
  bool Clipped = false;  // a clip rectangle of the content is in force
  PdfBox Clip;           // the page's box when not Clipped
  std::string Describe() const;
};

struct PdfImageObject {
  std::string Name;  // the XObject's resource name
  int PixelWidth = 0, PixelHeight = 0;  // the XObject's /Width and /Height
  PdfBox Box;        // the unit square under the transformation in force
  bool Clipped = false;
  PdfBox Clip;
};

struct PdfPageObjects {
  PdfBox Page;  // the MediaBox
  std::vector<PdfTextObject> Texts;    // in the order they are shown
  std::vector<PdfImageObject> Images;  // likewise
  // Rectangles along the page's axes that are filled (the filter's rules and frames), as the
  // page shows them, whatever clip is in force.
  std::vector<PdfBox> Fills;
  // The same cut to the clip in force around each; one that lies outside its clip is left out.
  std::vector<PdfBox> ShownFills;
};

// The pages of the document, in the order of the page tree.
std::vector<PdfPageObjects> ReadPdfPageObjects(const std::string& pdf);

// A line per text of the page whose ink leaves its clip by more than tolerance points; empty
// when every text is inside.
std::vector<std::string> TextsOutsideTheirClips(const PdfPageObjects& page, double tolerance = 0.01);

// A line per pair of texts of the page whose inks, as far as their clips show them, overlap by
// more than tolerance points both across and down; empty when none does.
std::vector<std::string> OverlappingTexts(const PdfPageObjects& page, double tolerance = 0.01);

// A line per text of the page whose ink, as far as its clip shows it, lies over a rule: a filled
// rectangle no thicker than 1.5 points (the frames and cell rules the engine draws as fills), as
// far as its own clip shows it.
std::vector<std::string> TextsOverRules(const PdfPageObjects& page, double tolerance = 0.01);

// The run of texts of the page, in the order they are shown, that spells word: the lines a word
// too wide for its line was broken into, the last one perhaps going on after a blank; empty when
// no run spells it.
std::vector<PdfTextObject> TextsSpelling(const PdfPageObjects& page, const std::string& word);
