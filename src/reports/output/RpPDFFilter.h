#pragma once
// The PDF save filter: the pages of a page storage as one PDF 1.2 document, uncompressed 8-bit
// text with CR LF line ends, into a file (FileName) or into a caller's stream. Every PDF the
// library hands out (bank slips, invoice printouts) is written here.
//
// The document is written strictly front to back: each object's offset is noted as it starts,
// stream lengths are separate objects written after their stream, and the cross-reference table
// closes the file. Object numbers run from 1 without gaps; every page is its own page object
// with a content stream, all pages share one resource dictionary, fonts are written at the end
// (standard fonts by name, others as TrueType fonts with the widths of the engine's metric
// tables, no font program embedded) and every image object of a page becomes an image object
// of its own (JPEG or hexadecimal RGB).
//
// Units: page objects come in report pixels (96 per inch, y downwards) and leave as points
// (72 per inch, y upwards from the bottom edge).
//
// Runs on the caller's thread. Pages are measured with a font of the filter's own, so a filter
// may draw pages on one thread while the engine prepares others on another; writing the fonts
// at the end asks the engine's shared font metrics.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Persistent.h"
#include "platform/ui/Geometry.h"
#include "reports/output/RpFilters.h"

class TBitmap;
class TFileStream;
class TFont;
class TStream;
class TRpMetaFont;
class TRpGraphicObject;
class TRpImageObject;
class TRpTextObject;
struct TRpMetaPen;
struct TRpMetaBrush;
struct TRpMetaColor;
struct TRpMetaRect;
struct TRpMetaPoint;

enum TRpPDFFilterImageFormat { ifBitmap, ifJPeg, ifOriginal };

// The texts of the document information dictionary.
class TRpPDFFilterDocumentInfo : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpPDFFilterDocumentInfo)
  String Title;
  String Subject;
  String Author;
  String KeyWords;
  String Creator;
  String Producer;
  // The six texts of another document information; none empties them.
  void Assign(TPersistent* source) override;
};

// The process-wide default every new filter copies: Creator names the report engine and its
// version, the other texts are empty.
TRpPDFFilterDocumentInfo& DefaultPDFDocumentInfo();

struct TRpPDFFilterPaperSizeType {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
};
struct TRpPDFFilterMarginType {
  std::uint16_t Top = 0, Bottom = 0, Left = 0, Right = 0, Width = 0, Height = 0;
};
struct TRpPDFFilterLocationType {
  std::uint16_t X = 0, Y = 0;
};
enum TRpPDFFilterColumnBorder { cbRegular, cbSplitter, cbBorder };
enum TRpPDFFilterDashPattern { dpRegular, dpSolid, dp33, dp1222, dp2121, dp23535, dp13232 };

// The values of a page setup.
struct TRpPDFFilterPageSetupValues {
  TRpPDFFilterPaperSizeType PaperSize;
  TRpPDFFilterPaperSizeType MediaSize;
  bool LandScape = false;
  TRpPDFFilterMarginType Margins;
  TRpPDFFilterMarginType ColumnMargin;
  TRpPDFFilterMarginType WorkArea;
  bool PageBorder = false;
  TRpPDFFilterColumnBorder ColumnBorder = cbRegular;
  TRpPDFFilterDashPattern BorderDashPattern = dpRegular;
  TRpPDFFilterLocationType ColumnGap;
  std::uint16_t ColumnCount = 0;
  std::uint16_t RowCount = 0;
  std::uint16_t FontPointSize = 0;
  std::uint16_t ColumnFontPointSize = 0;
  std::uint16_t LeadingPointSize = 0;
  std::uint16_t ColumnLeadingPointSize = 0;
  std::uint16_t CharCount = 0;
};

// Page and column settings, kept for streaming and assignment only: the writer does not read
// them.
class TRpPDFFilterPageSetup : public TPersistent, public TRpPDFFilterPageSetupValues {
 public:
  DARUZ_CLASS_NAME(TRpPDFFilterPageSetup)
  // Every setting of another page setup; none clears them.
  void Assign(TPersistent* source) override;
};

// Plain-text settings, kept for streaming and assignment only.
class TRpPDFFilterTextControl : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpPDFFilterTextControl)
  bool FormFeed = true;
  bool WordWrap = false;
  int TabSize = 8;
  // The settings of another text control; none gives FormFeed false, WordWrap false, TabSize 8.
  void Assign(TPersistent* source) override;
};

class TRpPDFFilter : public TRpCustomSaveFilter {
 public:
  DARUZ_CLASS_NAME(TRpPDFFilter)
  // ImageFormat ifJPeg, DefaultExt ".pdf", DisplayName the locale's "PDF document", a copy of
  // the default document information; registered like every filter.
  explicit TRpPDFFilter(TComponent* AOwner);
  ~TRpPDFFilter() override;

  using TRpCustomFilter::FilterPages;
  // Every page of APages as one document written into AOutputBuffer from its position; the
  // stream is neither rewound nor freed. Offsets in the document count from the first byte
  // written. A page that fails still gets the document end written before its exception
  // reaches the caller (see TRpCustomFilter::FilterPages); the stream is forgotten either way.
  void FilterPages(TRpGraphicStorage* APages, TStream* AOutputBuffer);
  // For a run driven page by page (BeginDoc, DrawPage, EndDoc): the document goes into the
  // caller's stream as FilterPages(APages, AOutputBuffer) writes it; nullptr goes back to
  // FileName.
  void SetOutputStream(TStream* AOutputBuffer) {
    FOutputStream = AOutputBuffer;
    FUsingExternalOutputBuffer = AOutputBuffer != nullptr;
  }

  TRpPDFFilterDocumentInfo* DocumentInfo() const { return FDocumentInfo.get(); }
  void SetDocumentInfo(TRpPDFFilterDocumentInfo* value) { FDocumentInfo->Assign(value); }
  TRpPDFFilterImageFormat ImageFormat() const { return FImageFormat; }
  void SetImageFormat(TRpPDFFilterImageFormat value) { FImageFormat = value; }
  TRpPDFFilterPageSetup* PageSetup() const { return FPageSetup.get(); }
  void SetPageSetup(TRpPDFFilterPageSetup* value) { FPageSetup->Assign(value); }
  TRpPDFFilterTextControl* TextControl() const { return FTextControl.get(); }
  void SetTextControl(TRpPDFFilterTextControl* value) { FTextControl->Assign(value); }

  // ---- formatting rules of the document
  // APixels / 96 * 72.
  static double PDF_PixelsToPoints(double APixels);
  // Fixed notation with four decimals and ".", trailing zeros and then a trailing "." removed:
  // 0.75 -> "0.75", 2 -> "2", 0.50196 -> "0.502"; a result of minus zero is "0".
  static RawByteString PDF_FloatToStr(double AFloat);
  // The decimal digits of AValue left-padded with "0" to AWidth characters.
  static RawByteString PDF_Zeros(std::int64_t AValue, int AWidth);
  // "n 0 R".
  static RawByteString PDF_IndirectObjStr(int AIndex);
  // "D:" and the local date and time as yyyymmddhhnnss (the injectable clock).
  static RawByteString PDF_CurrentDateTimeStr();
  // Windows-1252 text escaped for a PDF literal string: "(", ")" and "\" get a "\" in front;
  // bytes below 32 and 127 become "\" and three octal digits; the rest passes unchanged.
  static RawByteString PDF_EncodeText(std::string_view AText);
  // PDF_EncodeText appended to out.
  static void AppendEncodedText(RawByteString& out, std::string_view AText);

 protected:
  // Opens the output (the file FileName unless a caller's stream is in use), resets the
  // document and writes the header, information dictionary and catalog.
  void DoBeginDoc() override;
  // Fonts, resources, page tree, cross-reference table and trailer; closes a file it opened
  // (also when writing fails).
  void DoEndDoc() override;
  // Nothing: every page drawn opens its own page object.
  void DoNewPage() override {}
  // The page's image objects, then its page object and content stream.
  void DoDrawPage(TRpGraphicSurface* APage) override;

 private:
  struct TRpPDFFont {
    RawByteString Name;  // Windows-1252, at most 127 bytes
    std::uint8_t Style = 0;
    int ObjectNumber = 0;
  };

  // ---- output primitives (RpPDFFilter.cpp)
  void WriteRaw(std::string_view text);
  void WriteLine(std::string_view text);
  // A line built in place: BeginLine gives the buffer to append to, EndLine ends the line
  // with CR LF and counts it as written.
  RawByteString& BeginLine() {
    FLineStart = FBuffer.size();
    return FBuffer;
  }
  void EndLine();
  void Flush();
  int ReserveObjectNumber();
  int NewObjectNumber();
  int HighestObjectNumber() const { return std::max(FObjectCount, FHighestReserved); }
  void NoteOffset(int number);
  int BeginObject(int number);
  void EndObject();
  void BeginPlainObject(int number);
  void EndPlainObject();
  std::int64_t BeginStream();
  std::int64_t EndStream();
  // The length object of a stream: "L 0 obj", the length, "endobj".
  void WriteLengthObject(int number, std::int64_t length);
  void WriteInfo();

  // ---- page content (RpPDFContent.cpp)
  // Each appends its text to out: a number as PDF_FloatToStr writes it, pixels as points, a
  // point as "x y" and a rectangle as "x y width height" on the page (y upwards), a colour as
  // three channel values.
  static void AppendFloat(RawByteString& out, double value);
  static void AppendPt(RawByteString& out, double pixels);
  void AppendPoint(RawByteString& out, double x, double y) const;
  void AppendRect(RawByteString& out, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const;
  void AppendRect(RawByteString& out, const TRpMetaRect& r) const;
  static void AppendColor(RawByteString& out, const TRpMetaColor& color);
  void WritePenSetup(const TRpMetaPen& pen);
  void WriteObjectOperators(const TRpGraphicObject& object, int imageNumber);
  void DrawPDFText(const TRpTextObject& text);
  // The filter's measuring font set to the name, size and style.
  TFont* MeasuringFont(const String& fontName, const TRpMetaFont& font);
  int RegisterPDFFont(std::string_view name, std::uint8_t style);
  void WritePDFFonts();
  // The image number of the image object's picture; 0 when the object holds no picture.
  int EmbedPDFImage(const TRpImageObject& image);
  int WriteHexImage(const TBitmap& bitmap);
  int WriteJPEGImage(std::string_view jpegFile, int width, int height);

  // The JPEG data of the pictures compressed lately, most recent first: a picture that comes
  // again (a logo on every page) is compressed once.
  struct TRpPDFJpeg {
    RawByteString Picture;  // the image object's tagged graphic text
    RawByteString Jpeg;
    int Width = 0, Height = 0;
  };
  std::vector<TRpPDFJpeg> FJpegs;

  std::unique_ptr<TRpPDFFilterDocumentInfo> FDocumentInfo;
  std::unique_ptr<TRpPDFFilterPageSetup> FPageSetup;
  std::unique_ptr<TRpPDFFilterTextControl> FTextControl;
  TRpPDFFilterImageFormat FImageFormat = ifJPeg;
  std::unique_ptr<TFont> FMeasureFont;

  // ---- one document
  TStream* FOutputStream = nullptr;
  std::unique_ptr<TFileStream> FOwnedFile;
  bool FUsingExternalOutputBuffer = false;
  bool FOutputFailed = false;  // a write to the output failed: what it holds is not a document
  RawByteString FBuffer;  // written, not yet handed to the stream
  std::size_t FLineStart = 0;  // where the line being built starts in FBuffer
  std::int64_t FWritePos = 0;
  std::vector<std::int64_t> FObjects;  // offset of object n at n - 1
  int FObjectCount = 0;
  std::vector<bool> FReserveds;  // at n: n is reserved
  int FHighestReserved = 0;
  std::vector<int> FPages;
  std::vector<TRpPDFFont> FFonts;
  std::vector<int> FImages;
  TSize FPagePrintSize;
  int FInfoObjAt = 0, FCatalogObjAt = 0, FPageTreeObjAt = 0, FResourcesObjAt = 0;
  int FContentsObjAt = 0, FLengthObjAt = 0;
  std::int64_t FPageOffset = 0;
  std::int64_t FXRefOfs = 0;
  int FClipDepth = 0;  // clip rectangles set and not yet reset on the current page
  // The font of the last text drawn and its number in FFonts (0: none yet in this document).
  String FLastFontName;
  std::uint8_t FLastFontStyle = 0;
  int FLastFontNumber = 0;
};
