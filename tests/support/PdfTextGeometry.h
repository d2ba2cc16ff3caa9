#pragma once
// Where the texts (and pictures) of a PDF land on the page, read from the PDF itself: for every text shown
// (Tj), its font's own /Widths at its size give its extent, and the clip rectangles in force
// (re W n inside q ... Q) the part of the page it may mark. So a test sees what a reader sees
// without rendering: a text that sticks out of its clip is cut on the page, two texts whose
// extents meet are printed over each other. Reads the uncompressed PDFs the library writes
// (one Td per BT, fonts as resources of the pages).
//
// Units are PDF points, y up from the bottom of the page.
#include <string>
#include <vector>

struct TPdfBox {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

struct TPdfText {
  int Page = 0;           // from 1
  std::string Text;       // the bytes shown (Windows-1252), escapes undone
  std::string Font;       // resource name ("F1")
  double Size = 0;        // points
  double X = 0, Y = 0;    // start of the baseline
  double Width = 0;       // advance of the whole text
  // The marked part: from the first to the last character that is not a blank, from the
  // font's descent below the baseline (the baseline itself for a text without a descending
  // glyph) up to its cap height.
  TPdfBox Ink;
  bool HasInk = false;    // false for a text of blanks only
  bool Clipped = false;   // a clip rectangle is in force
  TPdfBox Clip;           // the intersection of the clips in force
};

// A picture placed on a page (Do of an image XObject).
struct TPdfImage {
  int Page = 0;
  std::string Name;  // resource name ("Image1")
  TPdfBox Box;       // where the picture is stretched to
  bool Clipped = false;
  TPdfBox Clip;
};

struct TPdfLayout {
  std::vector<TPdfText> Texts;    // every page's, in the order they are shown
  std::vector<TPdfImage> Images;  // likewise
};

// The texts and pictures of every page. Throws std::runtime_error when the PDF cannot be read
// or a text's font has no /Widths.
TPdfLayout ReadPdfLayout(const std::string& pdf);
inline std::vector<TPdfText> ReadPdfTexts(const std::string& pdf) { return ReadPdfLayout(pdf).Texts; }

// A line per text whose ink leaves its clip rectangle by more than tolerance points (page,
// text, the ink and the clip); empty when every text is inside.
std::vector<std::string> TextsOutsideTheirClips(const std::vector<TPdfText>& texts, double tolerance = 0.01);

// A line per pair of texts of one page whose inks, as far as their clips show them, overlap
// by more than tolerance points both across and down; empty when none does.
std::vector<std::string> OverlappingTexts(const std::vector<TPdfText>& texts, double tolerance = 0.01);
