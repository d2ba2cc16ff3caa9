#pragma once
// The texts and images of a PDF written by the report engine's PDF filter, read back with their
// geometry, for the tests that check a printout as the page shows it: each text's box from the
// document's own font tables (/Widths, and the descriptor's /CapHeight and /Descent), the clip
// in force around it (the intersection of the clip rectangles of the enclosing q ... Q blocks,
// the page's box when there is none) and each image's placement.
//
// The reader takes the filter's own output: an uncompressed document reached through its xref
// table, one content stream per page, texts shown with Tf, Td and Tj inside BT ... ET, images
// placed with cm and Do. Coordinates are PDF points, y upwards. A text in a font without /Widths
// (one of the standard fonts) or a document it cannot follow raises std::runtime_error.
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
  std::string Text;  // the shown bytes, Windows-1252
  std::string Font;  // the font's /BaseFont
  double Size = 0;   // points
  double X = 0, Baseline = 0;
  // From X over the advances of the shown bytes; from the baseline down to the font's descent
  // and up to its capital height (accents may stand a little above).
  PdfBox Box;
  PdfBox Clip;
  std::string Describe() const;
};

struct PdfImageObject {
  std::string Name;  // the XObject's resource name
  PdfBox Box;        // the unit square under the transformation in force
  PdfBox Clip;
};

struct PdfPageObjects {
  PdfBox Page;  // the MediaBox
  std::vector<PdfTextObject> Texts;
  std::vector<PdfImageObject> Images;
};

// The pages of the document, in the order of the page tree.
std::vector<PdfPageObjects> ReadPdfPageObjects(const std::string& pdf);
