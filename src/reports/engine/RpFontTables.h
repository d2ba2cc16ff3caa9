#pragma once
// Built-in metric tables of the three font families the report engine lays text out with.
// The numbers are the metric-compatible Liberation fonts' own, in font design units, so
// layout is the same on every machine and needs no font file at run time.
#include <cstdint>

#include "platform/ui/Graphics.h"

// One face (family and style). Vertical values are distances from the baseline, up positive
// except Descent, which is positive downwards.
struct TRpFaceMetrics {
  const char16_t* Family;    // "Arial", "Times New Roman", "Courier New"
  TFontStyles Styles;        // fsBold and fsItalic bits only
  const char* FontFile;      // the Liberation file the numbers come from
  int UnitsPerEm;
  int Ascent;                // Windows ascent (OS/2 usWinAscent)
  int Descent;               // Windows descent (OS/2 usWinDescent)
  int CapHeight;
  int XHeight;
  double ItalicAngle;        // degrees counter-clockwise from vertical; negative for a right lean
  int BBoxLeft, BBoxBottom, BBoxRight, BBoxTop;
  int AvgWidth;              // OS/2 xAvgCharWidth
  int MaxWidth;              // hhea advanceWidthMax
  int DefaultWidth;          // advance of the default character
  std::uint16_t Advances[224];  // bytes 0x20 to 0xFF as Windows-1252 characters
};

inline constexpr int RpFaceCount = 12;
// Arial, Times New Roman, Courier New; each regular, bold, italic, bold italic.
extern const TRpFaceMetrics RpFaceTable[RpFaceCount];
