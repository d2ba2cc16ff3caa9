// The drawing side of the PDF filter: content operators of the page objects, text placement
// and measuring, the font table and font objects, image objects.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpPDFFilter.h"

namespace {

constexpr std::uint8_t kPenClear = 6;  // meta pen style of psClear

void AppendInt(RawByteString& out, std::int64_t value) {
  // The longest 64-bit value, with its sign, takes 20 characters, so the conversion cannot run out
  // of room and its error code is not looked at.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

RawByteString IntStr(std::int64_t value) {
  RawByteString s;
  AppendInt(s, value);
  return s;
}

bool ClearBrush(const TRpMetaBrush& brush) { return MetaToBrushStyle(brush.Style) == bsClear; }

bool ClearPen(const TRpMetaPen& pen) { return pen.Style == kPenClear; }

// Path painting for a closed shape: filled with the brush and stroked with the pen, leaving
// out whichever of the two is clear; "" when both are.
const char* ClosedPathPaint(const TRpMetaPen& pen, const TRpMetaBrush& brush) {
  // All three operators close the path themselves: "b" closes, fills and strokes, "s" closes and
  // strokes, and "f" fills an open path as if it were closed. Callers therefore write no closing
  // segment.
  const bool fill = !ClearBrush(brush), stroke = !ClearPen(pen);
  if (fill && stroke) return "b";
  if (fill) return "f";
  if (stroke) return "s";
  return "";
}

// The fourteen standard Type 1 fonts every PDF reader has.
bool IsStandardFont(std::string_view base) {
  static const char* const kNames[] = {
      "Courier",   "Courier-Bold",  "Courier-Oblique", "Courier-BoldOblique", "Helvetica",
      "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique", "Times-Roman", "Times-Bold",
      "Times-Italic", "Times-BoldItalic", "Symbol", "ZapfDingbats"};
  for (const char* name : kNames) {
    const std::string_view candidate(name);
    // The sizes are compared first because std::equal gets no end for base and would read past it
    // if base were shorter. Case is ignored, so "courier-bold" counts as standard.
    if (candidate.size() == base.size() &&
        std::equal(candidate.begin(), candidate.end(), base.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}

// A font name as a PDF name token: characters that would end the name or start another token
// (blanks, delimiters, "#", bytes outside the printable range) are written as "#" and two hex
// digits, so a font name read from a page file cannot add syntax of its own.
RawByteString PdfName(std::string_view name) {
  RawByteString out;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for small values; the
    // unsigned copy puts them in the upper range test. "A#B" comes out as "A#23B".
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte <= 0x20 || byte >= 0x7F || std::string_view("#()<>[]{}/%").find(c) != std::string_view::npos)
      out += "#" + HexOfByte(byte);
    else
      out += c;
  }
  return out;
}

// "Times New Roman" becomes "TimesNewRoman". WritePDFFonts strips the blanks before it looks for a
// standard font, so both the lookup and the written name use this form.
RawByteString WithoutBlanks(std::string_view name) {
  RawByteString out;
  for (char c : name)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// ---------------------------------------------------------------- coordinates

void TRpPDFFilter::AppendPt(RawByteString& out, double pixels) { AppendFloat(out, PDF_PixelsToPoints(pixels)); }

// Page objects count y downwards from the top, PDF counts it upwards from the bottom, hence the
// subtraction. With a page height of 1000 pixels, y = 200 is written as 800 pixels converted to
// points.
void TRpPDFFilter::AppendPoint(RawByteString& out, double x, double y) const {
  AppendPt(out, x);
  out += ' ';
  AppendPt(out, FPagePrintSize.cy - y);
}

// Writes the operands of "re": the lower left corner, then width and height. On a page 1000 pixels
// high, the rectangle 10, 20, 110, 70 gives 10, 930, 100, 50 before the conversion to points. The
// 64-bit parameters leave room for the edges DrawPDFText widens.
void TRpPDFFilter::AppendRect(RawByteString& out, std::int64_t left, std::int64_t top, std::int64_t right,
                              std::int64_t bottom) const {
  AppendPt(out, static_cast<double>(left));
  out += ' ';
  AppendPt(out, static_cast<double>(FPagePrintSize.cy - bottom));
  out += ' ';
  AppendPt(out, static_cast<double>(right - left));
  out += ' ';
  AppendPt(out, static_cast<double>(bottom - top));
}

void TRpPDFFilter::AppendRect(RawByteString& out, const TRpMetaRect& r) const {
  AppendRect(out, r.Left, r.Top, r.Right, r.Bottom);
}

void TRpPDFFilter::AppendColor(RawByteString& out, const TRpMetaColor& color) {
  // The 256 possible channel texts are made once, on the first call, and shared by every filter
  // after that. PDF wants channels from 0 to 1, so 255 stands for 1.
  static const std::vector<RawByteString> channel = [] {
    std::vector<RawByteString> texts(256);
    for (int c = 0; c < 256; ++c) texts[static_cast<std::size_t>(c)] = PDF_FloatToStr(c / 255.0);
    return texts;
  }();
  out += channel[color.Red];
  out += ' ';
  out += channel[color.Green];
  out += ' ';
  out += channel[color.Blue];
}

// ---------------------------------------------------------------- operators

void TRpPDFFilter::WritePenSetup(const TRpMetaPen& pen) {
  if (ClearPen(pen)) {
    // Within WriteObjectOperators a clear pen gets this far only for shapes that are filled and
    // not stroked, so this width never shows there.
    WriteLine("0 w");
  } else {
    // BeginLine hands out FBuffer itself, which is why the operator can be added to FBuffer
    // directly. Finish a line with EndLine before writing anything else, or the two will mix.
    AppendPt(BeginLine(), pen.Width);
    FBuffer += " w";
    EndLine();
  }
  WriteLine("0 J");
  // The dash lengths are in PDF units and are not converted from pixels. In "[3 5] 6 d" a dash of
  // 3 and a gap of 5 alternate, and the line starts 6 units in, which is inside the gap with 2
  // units of it left.
  switch (pen.Style) {
    case 1:
    case 7: WriteLine("[] 0 d"); break;
    case 2: WriteLine("[3] 0 d"); break;
    case 3: WriteLine("[1] 0 d"); break;
    case 4: WriteLine("[2 1] 0 d"); break;
    case 5: WriteLine("[3 5] 6 d"); break;
    default: break;  // clear and unknown styles keep the page's dash setting
  }
  // "RG" sets the stroke colour only. Shapes that fill set their own colour with "rg".
  AppendColor(BeginLine(), pen.Color);
  FBuffer += " RG";
  EndLine();
}

// Writes one page object as content operators. Most shapes are not wrapped in "q" and "Q", so pen
// and colour settings stay in force after them; each shape must set what it uses and not rely on
// the one before.
void TRpPDFFilter::WriteObjectOperators(const TRpGraphicObject& object, int imageNumber) {
  const TRpMetaRect& bounds = object.BoundsRect;
  auto colorLine = [this](const TRpMetaColor& color, std::string_view op) {
    AppendColor(BeginLine(), color);
    FBuffer += op;
    EndLine();
  };
  auto rectLine = [this](const TRpMetaRect& r, std::string_view op) {
    AppendRect(BeginLine(), r);
    FBuffer += op;
    EndLine();
  };
  auto pointLine = [this](const TRpMetaPoint& p, std::string_view op) {
    AppendPoint(BeginLine(), p.X, p.Y);
    FBuffer += op;
    EndLine();
  };
  switch (object.TypeId()) {
    case TRpObjectType::Pixel: {
      const auto& pixel = static_cast<const TRpPixelObject&>(object);
      WriteLine("0 w");
      WriteLine("0 J");
      colorLine(pixel.Color, " rg");
      rectLine(bounds, " re");
      WriteLine("f");
      break;
    }
    case TRpObjectType::Line: {
      const auto& line = static_cast<const TRpLineObject&>(object);
      if (ClearPen(line.Pen)) break;  // a clear pen draws nothing on paper either
      WritePenSetup(line.Pen);
      pointLine(line.FromPoint, " m");
      pointLine(line.ToPoint, " l");
      WriteLine("S");
      break;
    }
    case TRpObjectType::Rectangle: {
      // Filled with the brush colour (borders are drawn as filled rectangles); a clear brush
      // leaves the outline in the pen instead.
      const auto& rectangle = static_cast<const TRpRectangleObject&>(object);
      const bool fill = !ClearBrush(rectangle.Brush);
      if (!fill && ClearPen(rectangle.Pen)) break;
      WritePenSetup(rectangle.Pen);
      if (fill) colorLine(rectangle.Brush.Color, " rg");
      rectLine(bounds, " re");
      WriteLine(fill ? "f" : "S");
      break;
    }
    case TRpObjectType::Text:
      DrawPDFText(static_cast<const TRpTextObject&>(object));
      break;
    case TRpObjectType::FillRect: {
      const auto& fill = static_cast<const TRpFillRectObject&>(object);
      if (ClearBrush(fill.Brush)) break;
      WriteLine("0 w");
      colorLine(fill.Brush.Color, " rg");
      rectLine(bounds, " re");
      WriteLine("f");
      break;
    }
    case TRpObjectType::Ellipse: {
      const auto& ellipse = static_cast<const TRpEllipseObject&>(object);
      const char* paint = ClosedPathPaint(ellipse.Pen, ellipse.Brush);
      if (!*paint) break;
      WritePenSetup(ellipse.Pen);
      if (!ClearBrush(ellipse.Brush)) colorLine(ellipse.Brush.Color, " rg");
      // Doubles keep the halves below exact: an odd width of 101 gives a radius of 50.5 instead of
      // 50.
      const double left = bounds.Left, top = bounds.Top, right = bounds.Right, bottom = bounds.Bottom;
      RawByteString path;
      // The ellipse is drawn as a polygon of 36 corners, 10 degrees apart, starting at the right
      // edge. For bounds 0, 0, 200, 100, corner 0 is (200, 50) and corner 9 is (100, 100). The
      // last corner lies at 350 degrees, and the paint operator closes the gap to the first.
      for (int i = 0; i < 36; ++i) {
        const double a = i * 2 * std::numbers::pi / 36;
        const double x = std::cos(a) * (right - left) / 2 + (left + right) / 2;
        const double y = std::sin(a) * (bottom - top) / 2 + (top + bottom) / 2;
        AppendPoint(path, x, y);
        path += i == 0 ? " m " : " l ";
      }
      // The path goes out without a line end; the blank after its last "l" separates it from the
      // paint operator.
      WriteRaw(path);
      WriteLine(paint);
      break;
    }
    case TRpObjectType::Polygon: {
      const auto& polygon = static_cast<const TRpPolygonObject&>(object);
      const char* paint = ClosedPathPaint(polygon.Pen, polygon.Brush);
      if (!*paint || polygon.Points.empty()) break;
      WritePenSetup(polygon.Pen);
      if (!ClearBrush(polygon.Brush)) colorLine(polygon.Brush.Color, " rg");
      for (std::size_t i = 0; i < polygon.Points.size(); ++i) pointLine(polygon.Points[i], i == 0 ? " m " : " l ");
      WriteLine(paint);
      break;
    }
    case TRpObjectType::Polyline: {
      const auto& polyline = static_cast<const TRpPolylineObject&>(object);
      if (ClearPen(polyline.Pen) || polyline.Points.empty()) break;
      WritePenSetup(polyline.Pen);
      for (std::size_t i = 0; i < polyline.Points.size(); ++i) pointLine(polyline.Points[i], i == 0 ? " m " : " l ");
      // "S" strokes without closing, so the last point is not joined to the first as it is in a
      // polygon.
      WriteLine("S");
      break;
    }
    case TRpObjectType::Image: {
      // EmbedPDFImage returns 0 for an empty picture, and real image numbers start at 1.
      if (imageNumber == 0) break;  // no picture in the object
      // PDF draws an image into a square one unit wide and high. The two "cm" lines stretch that
      // square to the size of the bounds and move it to their lower left corner; "q" and "Q" keep
      // this from affecting later objects.
      WriteLine("q");
      RawByteString& place = BeginLine();
      place += "1 0 0 1 ";
      AppendPoint(place, bounds.Left, bounds.Bottom);
      place += " cm";
      EndLine();
      // The scale must follow the move. Each "cm" is applied ahead of the earlier ones, so the
      // square is stretched first and then shifted; in the other order the offset would be
      // multiplied by the picture's size.
      RawByteString& scale = BeginLine();
      AppendPt(scale, static_cast<double>(bounds.Right) - bounds.Left);
      scale += " 0 0 ";
      AppendPt(scale, static_cast<double>(bounds.Bottom) - bounds.Top);
      scale += " 0 0 cm";
      EndLine();
      RawByteString& draw = BeginLine();
      draw += "/Image";
      AppendInt(draw, imageNumber);
      draw += " Do";
      EndLine();
      WriteLine("Q");
      break;
    }
    case TRpObjectType::SetClipRect:
      // This "q" stays open until the matching ResetClipRect, since a PDF clip can only be undone
      // by restoring the saved state. That "Q" also brings back the pen, dash and colours in force
      // here. "n" ends the path without painting it.
      WriteLine("q");
      rectLine(bounds, " re");
      WriteLine("W n");
      ++FClipDepth;
      break;
    case TRpObjectType::ResetClipRect:
      if (FClipDepth == 0) break;  // no clip to restore: a "Q" here would unbalance the page
      WriteLine("Q");
      --FClipDepth;
      break;
  }
}

// ---------------------------------------------------------------- text

TFont* TRpPDFFilter::MeasuringFont(const String& fontName, const TRpMetaFont& font) {
  // One font object is created on first use and reused for all measuring. The next call changes
  // it, so finish measuring with the returned pointer before asking for another font.
  if (!FMeasureFont) FMeasureFont = std::make_unique<TFont>();
  TFont* measuring = FMeasureFont.get();
  measuring->SetName(fontName);
  measuring->SetSize(font.Size);
  measuring->SetStyle(MetaToFontStyles(font.Style));
  return measuring;
}

// Writes one text between "q" and "Q", so its colour and clip end with it. The order is colour,
// clip, position, font and then the text object; the positions are worked out here from measured
// widths, as PDF has no alignment of its own.
void TRpPDFFilter::DrawPDFText(const TRpTextObject& text) {
  const TRpMetaFont& font = text.Font;
  const String fontName = font.Name();
  const RawByteString display = text.DisplayText();
  // Nothing to show, nothing written: no text object, no clip for one (what else the text's
  // control draws, its borders and background, are objects of their own).
  if (display.empty()) return;
  // Measured in one setting of the shared font: the width of "1", then the text's extent.
  const TFont* measuring = MeasuringFont(fontName, font);
  TRpTextMetrics& metrics = CurrentTextMetrics();
  const std::int64_t w1 = metrics.TextWidth(*measuring, "1");
  WriteLine("q");
  AppendColor(BeginLine(), font.Color);
  FBuffer += " rg";
  EndLine();
  const TRpMetaRect& b = text.BoundsRect;
  // Text with a fixed box is clipped to it, with the width of a "1" as slack on the side where it
  // may run over, or half on each side when centred or justified. With a box from 100 to 200 and
  // w1 = 8, left alignment clips 100 to 208, right 92 to 200, and centre 96 to 204.
  if (!(text.TextFlags & MetaTextFlagAutoSize)) {
    std::int64_t left = b.Left, right = b.Right;
    switch (text.Alignment) {
      case MetaAlignLeft: right += w1; break;
      case MetaAlignRight: left -= w1; break;
      case MetaAlignCenter:
      case MetaAlignJustify:
        left -= w1 / 2;
        right += w1 / 2;
        break;
      default: break;
    }
    AppendRect(BeginLine(), left, b.Top, right, b.Bottom);
    FBuffer += " re";
    EndLine();
    WriteLine("W n");
  }
  const std::int64_t tw = metrics.TextWidth(*measuring, display), th = metrics.TextHeight(*measuring);
  const std::int64_t h = FPagePrintSize.cy;
  std::int64_t x;
  // Right-aligned text ends one w1 before the edge: with a right edge of 200, tw = 50 and w1 = 8
  // it starts at 142. Justified text takes the default branch and starts at its origin like
  // left-aligned text; it is not stretched.
  switch (text.Alignment) {
    case MetaAlignRight: x = b.Right - tw - w1; break;
    case MetaAlignCenter: x = (static_cast<std::int64_t>(b.Left) + b.Right - tw) / 2; break;
    default: x = text.Origin.X; break;
  }
  std::int64_t y;
  // y is already measured from the bottom of the page here, so it is written with AppendPt below;
  // AppendPoint would flip it a second time. With h = 1000, a box from 100 to 160 and th = 20, top
  // gives 880, centre 860 and bottom 840; the quarter added afterwards makes them 885, 865 and
  // 845.
  switch (text.Layout) {
    case MetaLayoutTop: y = h - (b.Top + th); break;
    case MetaLayoutCenter: y = h - ((static_cast<std::int64_t>(b.Top) + b.Bottom - th) / 2 + th); break;
    default: y = h - b.Bottom; break;
  }
  y += th / 4;  // the baseline a quarter of the text height above the box's bottom
  // The font number of the last text's font while the name and style stay (reset per document).
  if (FLastFontNumber == 0 || FLastFontStyle != font.Style || FLastFontName != fontName) {
    FLastFontNumber = RegisterPDFFont(StringToWin1252(fontName), font.Style);
    FLastFontName = fontName;
    FLastFontStyle = font.Style;
  }
  WriteLine("BT");
  RawByteString& select = BeginLine();
  select += "/F";
  AppendInt(select, FLastFontNumber);
  select += ' ';
  // Unlike the positions, the size goes out as it is, with no conversion from pixels.
  AppendInt(select, font.Size);
  select += " Tf";
  EndLine();
  RawByteString& move = BeginLine();
  AppendPt(move, static_cast<double>(x));
  move += ' ';
  AppendPt(move, static_cast<double>(y));
  move += " Td";
  EndLine();
  RawByteString& show = BeginLine();
  show += '(';
  AppendEncodedText(show, display);
  show += ") Tj";
  EndLine();
  WriteLine("ET");
  WriteLine("Q");
}

// ---------------------------------------------------------------- fonts

int TRpPDFFilter::RegisterPDFFont(std::string_view name, std::uint8_t style) {
  // The number returned is the entry's position plus one and is already part of written page
  // content, so entries must not be removed or reordered. Names are cut to 127 characters here as
  // well as when stored; otherwise a longer name would never match its own entry and would be
  // added again each time.
  for (std::size_t i = 0; i < FFonts.size(); ++i)  // the same spelling first: the usual case
    if (FFonts[i].Style == style && FFonts[i].Name == name.substr(0, 127)) return static_cast<int>(i) + 1;
  // The second pass ignores case, so "Arial" and "ARIAL" in the same style share one entry under
  // the spelling that came first.
  for (std::size_t i = 0; i < FFonts.size(); ++i)
    if (FFonts[i].Style == style && AnsiSameText(Win1252ToString(FFonts[i].Name), Win1252ToString(name.substr(0, 127))))
      return static_cast<int>(i) + 1;
  TRpPDFFont entry;
  entry.Name = RawByteString(name.substr(0, 127));
  entry.Style = style;
  // Only the object number is taken now, so that it can be referred to early; WritePDFFonts writes
  // the object under it later.
  entry.ObjectNumber = ReserveObjectNumber();
  FFonts.push_back(std::move(entry));
  return static_cast<int>(FFonts.size());
}

// Writes an object for each registered font. Call it after the last text has been drawn, because a
// font registered later would have a number but no object behind it.
void TRpPDFFilter::WritePDFFonts() {
  for (std::size_t i = 0; i < FFonts.size(); ++i) {
    const TRpPDFFont& font = FFonts[i];
    // Must equal the number RegisterPDFFont returned, since the page content selects the font as
    // "/F" and that number.
    const RawByteString index = IntStr(static_cast<std::int64_t>(i) + 1);
    RawByteString base = WithoutBlanks(font.Name);
    const bool standard = IsStandardFont(base);
    BeginObject(font.ObjectNumber);
    WriteRaw("/Type/Font/Subtype");
    // A standard font needs neither widths nor a descriptor, as readers know its metrics.
    if (standard) {
      WriteRaw("/Type1/Name/F" + index + "/BaseFont/" + PdfName(base));
      WriteLine("/Encoding/WinAnsiEncoding");
      EndObject();
      continue;
    }
    TRpMetaFontMetrics metrics;
    QueryFontMetrics(Win1252ToString(font.Name), MetaToFontStyles(font.Style), metrics);
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out. They become suffixes of the name,
    // so Arial with style 5 is written as "Arial,Bold,Underline".
    const bool bold = font.Style & 1, italic = font.Style & 2;
    if (bold && italic) base += ",BoldItalic";
    else if (bold) base += ",Bold";
    else if (italic) base += ",Italic";
    if (font.Style & 4) base += ",Underline";
    if (font.Style & 8) base += ",StrikeOut";
    // The font object points to its descriptor, but objects cannot be nested, so the number is
    // reserved here and the descriptor is written once the font object has ended.
    const int descriptor = ReserveObjectNumber();
    WriteLine("/TrueType/Name/F" + index + "/BaseFont/" + PdfName(base));
    WriteLine("/FirstChar " + IntStr(metrics.FirstChar));
    WriteLine("/LastChar " + IntStr(metrics.LastChar));
    WriteLine("/Widths [");
    RawByteString widths;
    // There must be exactly one width for each code from FirstChar to LastChar, both included.
    // Widths is indexed by the character code itself, not by the distance from FirstChar. Lines
    // break after 18 widths.
    for (int c = metrics.FirstChar, onLine = 0; c <= metrics.LastChar; ++c, ++onLine) {
      if (onLine == 18) {
        widths += "\r\n";
        onLine = 0;
      }
      widths += IntStr(metrics.Widths[static_cast<std::size_t>(c)]);
      widths += ' ';
    }
    WriteRaw(widths);
    WriteLine("");
    WriteLine("]");
    WriteRaw("/FontDescriptor " + PDF_IndirectObjStr(descriptor));
    WriteLine("/Encoding/WinAnsiEncoding");
    EndObject();

    const TRpMetaFontDescriptor& d = metrics.FontDescriptor;
    BeginObject(descriptor);
    WriteLine("/Type/FontDescriptor");
    WriteLine("/FontName/" + PdfName(base));
    WriteLine("/Flags " + IntStr(d.Flags));
    // PDF expects left, bottom, right, top, so Bottom comes before Top here.
    WriteLine("/FontBBox [ " + IntStr(d.FontBBox.Left) + " " + IntStr(d.FontBBox.Bottom) + " " +
              IntStr(d.FontBBox.Right) + " " + IntStr(d.FontBBox.Top) + " ]");
    WriteLine("/MissingWidth 0");
    // Both stem widths are fixed values used for all fonts; they are not taken from the measured
    // metrics.
    WriteLine("/StemV 73");
    WriteLine("/StemH 73");
    WriteLine("/ItalicAngle " + IntStr(d.ItalicAngle));
    WriteLine("/CapHeight " + IntStr(d.CapHeight));
    WriteLine("/XHeight " + IntStr(d.XHeight));
    WriteLine("/Ascent " + IntStr(d.Ascent));
    WriteLine("/Descent " + IntStr(d.Descent));
    WriteLine("/Leading " + IntStr(d.Leading));
    WriteLine("/MaxWidth " + IntStr(d.MaxWidth));
    WriteLine("/AvgWidth " + IntStr(d.AvgWidth));
    EndObject();
  }
}

// ---------------------------------------------------------------- images

int TRpPDFFilter::EmbedPDFImage(const TRpImageObject& image) {
  // Stored pictures are bitmaps or icons, so the original format is always the bitmap one.
  const bool jpeg = FImageFormat == ifJPeg;
  // Pictures are recognised by comparing their stored bytes. A hit saves only the compression: the
  // image object is written again and gets a new number.
  if (jpeg) {
    const auto hit = std::find_if(FJpegs.begin(), FJpegs.end(),
                                  [&image](const TRpPDFJpeg& entry) { return entry.Picture == image.Data; });
    if (hit != FJpegs.end()) {
      // Moves the hit to the front and keeps the order of the others: A, B, C with a hit on C
      // becomes C, A, B. Afterwards the iterator no longer points at the hit, so the entry is read
      // through front().
      std::rotate(FJpegs.begin(), hit, hit + 1);
      return WriteJPEGImage(FJpegs.front().Jpeg, FJpegs.front().Width, FJpegs.front().Height);
    }
  }
  // Keeps the last few pictures compressed, the newest first, and writes this one.
  TJPEGImage compressed;
  auto remember = [this, &image, &compressed] {
    constexpr std::size_t kRemembered = 8;
    // Dropping the last entry before inserting removes the one unused for longest and keeps the
    // list at eight or fewer.
    if (FJpegs.size() == kRemembered) FJpegs.pop_back();
    FJpegs.insert(FJpegs.begin(), TRpPDFJpeg{image.Data, RawByteString(compressed.Data()), compressed.Width(),
                                             compressed.Height()});
    return WriteJPEGImage(FJpegs.front().Jpeg, FJpegs.front().Width, FJpegs.front().Height);
  };
  const std::string_view data = image.Data;
  // The stored data starts with a three-letter tag, and the file itself begins right after it.
  // Data shorter than the tag just fails the comparison.
  if (jpeg && data.substr(0, 3) == "BMP") {
    // A bitmap file gives an opaque bitmap: its pixels go to the compressor as they decode.
    compressed.Compress(DecodeBitmapFile(data.substr(3)), TJPEGImage::DefaultQuality);
    return remember();
  }
  const std::unique_ptr<TGraphic> graphic = GraphicFromTaggedText(image.Data);
  // 0 tells WriteObjectOperators to draw nothing for this object.
  if (!graphic || graphic->Empty()) return 0;
  // A 32-bit bitmap of the picture. Bitmaps hold 32-bit pixels whatever their file format, so
  // an opaque one serves as it is; a transparent one or an icon is drawn onto white first.
  const TBitmap* bitmap = dynamic_cast<const TBitmap*>(graphic.get());
  // Owns the redrawn copy, while bitmap only points into it or into graphic. Both have to live
  // until the picture has been written or compressed.
  std::unique_ptr<TRpBitmap> drawn;
  if (!bitmap || (bitmap->Transparent() && bitmap->PixelFormat() != pf32bit)) {
    drawn = CreateBitmap32(graphic->Width(), graphic->Height());
    drawn->Canvas()->Draw(0, 0, graphic.get());
    bitmap = drawn.get();
  }
  if (!jpeg) return WriteHexImage(*bitmap);
  compressed.Compress(*bitmap, TJPEGImage::DefaultQuality);
  return remember();
}

int TRpPDFFilter::WriteHexImage(const TBitmap& bitmap) {
  // The stream's length is unknown until its data is out, so it gets an object of its own,
  // reserved here and written last.
  const int length = ReserveObjectNumber();
  FImages.push_back(BeginObject(0));
  // The image number is the position in FImages counted from one, the number used in "/Image1 Do".
  // It is not the PDF object number, which is what FImages stores.
  const int number = static_cast<int>(FImages.size());
  WriteLine("/Type/XObject");
  WriteLine("/Subtype/Image");
  WriteLine("/Width " + IntStr(bitmap.Width()));
  WriteLine("/Height " + IntStr(bitmap.Height()));
  WriteLine("/ColorSpace/DeviceRGB");
  WriteLine("/BitsPerComponent 8");
  WriteLine("/Length " + PDF_IndirectObjStr(length));
  WriteLine("/Filter [/ASCIIHexDecode]");
  const std::int64_t start = BeginStream();
  static constexpr char kHex[] = "0123456789ABCDEF";
  RawByteString data;
  int sinceLineEnd = 0;
  for (int row = 0; row < bitmap.Height(); ++row) {
    const std::uint32_t* pixels = bitmap.ScanLine(row);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Writes bits 16 to 23 first, then 8 to 15, then 0 to 7, as red, green and blue; the top
      // byte is dropped. 0x00FF8000 becomes "FF8000".
      const std::uint32_t p = pixels[x];
      const char hex[6] = {kHex[p >> 20 & 15], kHex[p >> 16 & 15], kHex[p >> 12 & 15],
                           kHex[p >> 8 & 15],  kHex[p >> 4 & 15],  kHex[p & 15]};
      data.append(hex, 6);
      sinceLineEnd += 6;
      // Digits come six at a time, so a line ends at 84 digits, or 14 pixels. The count runs on
      // across rows, and the filter skips the line ends when decoding.
      if (sinceLineEnd >= 80) {
        data += "\r\n";
        sinceLineEnd = 0;
      }
    }
    // Checked once per row, so large pictures go out in pieces and the buffer exceeds 64 KB by at
    // most about one row.
    if (data.size() >= 65536) {
      WriteRaw(data);
      data.clear();
    }
  }
  WriteRaw(data);
  // ">" marks the end of the data for the ASCIIHexDecode filter.
  WriteLine(">");
  const std::int64_t end = EndStream();
  WriteLengthObject(length, end - start);
  return number;
}

// Writes the JPEG file unchanged, as DCTDecode takes a complete file. Width and height must be
// those of the compressed picture, and its data must have three colour channels to fit DeviceRGB.
int TRpPDFFilter::WriteJPEGImage(std::string_view jpegFile, int width, int height) {
  const int length = ReserveObjectNumber();
  FImages.push_back(BeginObject(0));
  const int number = static_cast<int>(FImages.size());
  WriteLine("/Type/XObject/Subtype/Image");
  WriteLine("/Width " + IntStr(width));
  WriteLine("/Height " + IntStr(height));
  WriteLine("/ColorSpace/DeviceRGB");
  WriteLine("/BitsPerComponent 8");
  WriteLine("/Length " + PDF_IndirectObjStr(length));
  WriteLine("/Filter/DCTDecode");
  const std::int64_t start = BeginStream();
  WriteRaw(jpegFile);
  WriteLine("");
  const std::int64_t end = EndStream();
  WriteLengthObject(length, end - start);
  return number;
}
