// The document side of the PDF filter: settings, output primitives, object numbering, the
// document's begin, pages and end. What goes inside a page and the font and image objects are
// in RpPDFContent.cpp.
#include "reports/output/RpPDFFilter.h"

#include <charconv>
#include <cmath>

#include "platform/DateTime.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"

namespace {

// The buffer is handed to the output stream whenever it holds this much.
constexpr std::size_t kFlushAt = 256 * 1024;

void AppendInt(RawByteString& out, std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

RawByteString IntStr(std::int64_t value) {
  RawByteString s;
  AppendInt(s, value);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- settings

void TRpPDFFilterDocumentInfo::Assign(TPersistent* source) {
  if (!source) {
    Title.clear();
    Subject.clear();
    Author.clear();
    KeyWords.clear();
    Creator.clear();
    Producer.clear();
    return;
  }
  auto* info = dynamic_cast<TRpPDFFilterDocumentInfo*>(source);
  if (!info) {
    TPersistent::Assign(source);
    return;
  }
  Title = info->Title;
  Subject = info->Subject;
  Author = info->Author;
  KeyWords = info->KeyWords;
  Creator = info->Creator;
  Producer = info->Producer;
}

// The first call builds the object and sets Creator once, even when several threads arrive
// together. A change made through the returned reference reaches filters constructed later;
// existing ones keep their copies.
TRpPDFFilterDocumentInfo& DefaultPDFDocumentInfo() {
  static TRpPDFFilterDocumentInfo info;
  static const bool made = [] {
    info.Creator = u"BrumelReport " + IntToStr(RpPackMajor) + u"." + IntToStr(RpPackRelease) + RpPackComment;
    return true;
  }();
  (void)made;
  return info;
}

void TRpPDFFilterPageSetup::Assign(TPersistent* source) {
  if (!source) {
    static_cast<TRpPDFFilterPageSetupValues&>(*this) = TRpPDFFilterPageSetupValues();
    return;
  }
  auto* setup = dynamic_cast<TRpPDFFilterPageSetup*>(source);
  if (!setup) {
    TPersistent::Assign(source);
    return;
  }
  // Both sides are taken as the plain values struct, so a field added to
  // TRpPDFFilterPageSetupValues is copied here and cleared above without further changes.
  static_cast<TRpPDFFilterPageSetupValues&>(*this) = *setup;
}

void TRpPDFFilterTextControl::Assign(TPersistent* source) {
  // Not the state of a fresh object: a new text control starts with FormFeed true, a null source
  // turns it false.
  if (!source) {
    FormFeed = false;
    WordWrap = false;
    TabSize = 8;
    return;
  }
  auto* control = dynamic_cast<TRpPDFFilterTextControl*>(source);
  if (!control) {
    TPersistent::Assign(source);
    return;
  }
  FormFeed = control->FormFeed;
  WordWrap = control->WordWrap;
  TabSize = control->TabSize;
}

// ---------------------------------------------------------------- the filter

TRpPDFFilter::TRpPDFFilter(TComponent* AOwner)
    : TRpCustomSaveFilter(AOwner),
      FDocumentInfo(std::make_unique<TRpPDFFilterDocumentInfo>()),
      FPageSetup(std::make_unique<TRpPDFFilterPageSetup>()),
      FTextControl(std::make_unique<TRpPDFFilterTextControl>()) {
  SetDefaultExt(u".pdf");
  SetDisplayName(LocaleStrings.LS_PDFFormatStr);
  FDocumentInfo->Assign(&DefaultPDFDocumentInfo());
  TRpPDFFilterTextControl defaults;
  FTextControl->Assign(&defaults);
}

TRpPDFFilter::~TRpPDFFilter() = default;

// Both fields are set before the base class starts, because DoBeginDoc opens a file unless
// FUsingExternalOutputBuffer is set. They are cleared on the normal and the failing way out, which
// also forgets a stream set earlier with SetOutputStream.
void TRpPDFFilter::FilterPages(TRpGraphicStorage* APages, TStream* AOutputBuffer) {
  FOutputStream = AOutputBuffer;
  FUsingExternalOutputBuffer = true;
  try {
    TRpCustomFilter::FilterPages(APages);
  } catch (...) {
    FOutputStream = nullptr;
    FUsingExternalOutputBuffer = false;
    throw;
  }
  FOutputStream = nullptr;
  FUsingExternalOutputBuffer = false;
}

// ---------------------------------------------------------------- formatting

double TRpPDFFilter::PDF_PixelsToPoints(double APixels) { return APixels / 96 * 72; }

RawByteString TRpPDFFilter::PDF_FloatToStr(double AFloat) {
  RawByteString s;
  AppendFloat(s, AFloat);
  return s;
}

void TRpPDFFilter::AppendFloat(RawByteString& out, double value) {
  // Whole quarters (every pixel position turned into points) exactly, without the general
  // conversion.
  const double quarters = value * 4;
  // 13 pixels are 9.75 points: quarters is 39, whole 9 and fraction 3, giving "9.75". The bound
  // keeps the cast within 64 bits; NaN fails the first test and infinity the second, so both reach
  // the isfinite check.
  if (quarters == std::trunc(quarters) && std::fabs(quarters) < 4e15) {
    const auto q = static_cast<std::int64_t>(quarters);
    const std::int64_t whole = q / 4, fraction = q % 4;
    // Integer division loses the sign when whole is 0: -0.25 gives whole 0 and fraction -1, so the
    // minus is added by hand. For -1.25 whole is -1 and brings its own.
    if (q < 0 && whole == 0) out += '-';
    AppendInt(out, whole);
    static constexpr std::string_view kFractions[] = {"", ".25", ".5", ".75"};
    out += kFractions[fraction < 0 ? -fraction : fraction];
    return;
  }
  // PDF has no notation for NaN or infinity; a 0 keeps the operand in its place.
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  if (result.ec != std::errc()) {
    out += '0';
    return;
  }
  // Four decimals guarantee a point, so trimming zeros cannot eat into the whole part: "100.1000"
  // becomes "100.1". A tiny negative such as -0.00001 goes from "-0.0000" to "-0" and is written
  // as "0".
  std::size_t length = static_cast<std::size_t>(result.ptr - text);
  while (length > 0 && text[length - 1] == '0') --length;
  if (length > 0 && text[length - 1] == '.') --length;
  const std::string_view digits(text, length);
  out += digits == "-0" ? std::string_view("0") : digits;
}

RawByteString TRpPDFFilter::PDF_Zeros(std::int64_t AValue, int AWidth) {
  RawByteString digits = IntStr(AValue);
  if (static_cast<int>(digits.size()) < AWidth) digits.insert(0, static_cast<std::size_t>(AWidth) - digits.size(), '0');
  return digits;
}

RawByteString TRpPDFFilter::PDF_IndirectObjStr(int AIndex) { return IntStr(AIndex) + " 0 R"; }

RawByteString TRpPDFFilter::PDF_CurrentDateTimeStr() {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, msec);
  return "D:" + PDF_Zeros(year, 4) + PDF_Zeros(month, 2) + PDF_Zeros(day, 2) + PDF_Zeros(hour, 2) +
         PDF_Zeros(minute, 2) + PDF_Zeros(second, 2);
}

RawByteString TRpPDFFilter::PDF_EncodeText(std::string_view AText) {
  RawByteString out;
  out.reserve(AText.size() + 8);
  AppendEncodedText(out, AText);
  return out;
}

// Copies ordinary bytes in runs and breaks the run at each byte that needs an escape. For "a(b"
// the loop appends "a" and "\(", and the append after the loop adds "b".
void TRpPDFFilter::AppendEncodedText(RawByteString& out, std::string_view AText) {
  std::size_t plain = 0;  // start of the run of bytes that pass unchanged
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    const auto byte = static_cast<std::uint8_t>(c);
    const bool escaped = c == '(' || c == ')' || c == '\\';
    if (!escaped && byte >= 32 && byte != 127) continue;
    out.append(AText.data() + plain, i - plain);
    plain = i + 1;
    out += '\\';
    if (escaped) {
      out += c;
    } else {
      // Always three octal digits, so a digit that follows in the text is not read as part of the
      // escape: byte 13 becomes \015.
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    }
  }
  out.append(AText.data() + plain, AText.size() - plain);
}

// ---------------------------------------------------------------- output primitives

void TRpPDFFilter::WriteRaw(std::string_view text) {
  FBuffer.append(text);
  FWritePos += static_cast<std::int64_t>(text.size());
  if (FBuffer.size() >= kFlushAt) Flush();
}

void TRpPDFFilter::WriteLine(std::string_view text) {
  FBuffer.append(text);
  FBuffer.append("\r\n", 2);
  FWritePos += static_cast<std::int64_t>(text.size()) + 2;
  if (FBuffer.size() >= kFlushAt) Flush();
}

// Nothing else may be written between BeginLine and this call: a flush would empty FBuffer and
// leave FLineStart past its end. The difference taken here already includes the CR LF.
void TRpPDFFilter::EndLine() {
  FBuffer.append("\r\n", 2);
  FWritePos += static_cast<std::int64_t>(FBuffer.size() - FLineStart);
  if (FBuffer.size() >= kFlushAt) Flush();
}

// Without a stream the buffer is kept. A failed write sets FOutputFailed before the exception goes
// on, which makes DoEndDoc give up on the document instead of finishing it.
void TRpPDFFilter::Flush() {
  if (FBuffer.empty() || !FOutputStream) return;
  try {
    FOutputStream->WriteBuffer(FBuffer);
  } catch (...) {
    FOutputFailed = true;
    throw;
  }
  FBuffer.clear();
}

// Sets a number aside for an object that is referred to before it is written. Going above both
// used and reserved numbers rules out a clash.
int TRpPDFFilter::ReserveObjectNumber() {
  const int number = HighestObjectNumber() + 1;
  if (FReserveds.size() <= static_cast<std::size_t>(number)) FReserveds.resize(static_cast<std::size_t>(number) * 2 + 16);
  FReserveds[static_cast<std::size_t>(number)] = true;
  FHighestReserved = number;
  return number;
}

// Steps over reserved numbers. In a document without images the first page is object 5; its
// contents and length reserve 6 and 7, so the second page becomes 8.
int TRpPDFFilter::NewObjectNumber() {
  int number = FObjectCount + 1;
  while (static_cast<std::size_t>(number) < FReserveds.size() && FReserveds[static_cast<std::size_t>(number)]) ++number;
  FObjectCount = number;
  return number;
}

// Must run before the object's first line goes out, since the cross-reference table points there.
// Objects may start out of number order; slots skipped on the way hold 0 until their own object
// starts.
void TRpPDFFilter::NoteOffset(int number) {
  if (FObjects.size() < static_cast<std::size_t>(number)) FObjects.resize(static_cast<std::size_t>(number), 0);
  FObjects[static_cast<std::size_t>(number) - 1] = FWritePos;
}

// Zero asks for a new number; a reserved number is passed when its object is finally written. The
// dictionary opened here is closed by EndObject or BeginStream.
int TRpPDFFilter::BeginObject(int number) {
  if (number == 0) number = NewObjectNumber();
  NoteOffset(number);
  WriteLine(IntStr(number) + " 0 obj <<");
  return number;
}

void TRpPDFFilter::EndObject() { WriteLine(">> endobj"); }

void TRpPDFFilter::BeginPlainObject(int number) {
  NoteOffset(number);
  WriteLine(IntStr(number) + " 0 obj");
}

void TRpPDFFilter::EndPlainObject() { WriteLine("endobj"); }

// Returns the position of the first data byte. EndStream's result minus this is the stream length,
// including the CR LF that ends the last line written.
std::int64_t TRpPDFFilter::BeginStream() {
  WriteLine(">>");
  WriteLine("stream");
  return FWritePos;
}

std::int64_t TRpPDFFilter::EndStream() {
  const std::int64_t end = FWritePos;
  WriteLine("endstream");
  WriteLine("endobj");
  return end;
}

void TRpPDFFilter::WriteLengthObject(int number, std::int64_t length) {
  BeginPlainObject(number);
  WriteLine(IntStr(length));
  EndPlainObject();
}

// ---------------------------------------------------------------- the document

void TRpPDFFilter::DoBeginDoc() {
  TRpGraphicStorage* pages = Pages();
  FPagePrintSize = pages ? TSize{pages->OrientedWidth(), pages->OrientedHeight()} : TSize{0, 0};
  if (!FUsingExternalOutputBuffer) {
    // The old file is let go first, in case the same name is opened again, and a failing open then
    // leaves no stale pointer in FOutputStream.
    FOwnedFile.reset();
    FOutputStream = nullptr;
    FOwnedFile = std::make_unique<TFileStream>(FileName(), fmCreate);
    FOutputStream = FOwnedFile.get();
  }
  FBuffer.clear();
  FOutputFailed = false;
  FWritePos = 0;
  FObjects.clear();
  FObjectCount = 0;
  FReserveds.clear();
  FHighestReserved = 0;
  FPages.clear();
  FFonts.clear();
  FImages.clear();
  FInfoObjAt = FCatalogObjAt = FPageTreeObjAt = FResourcesObjAt = 0;
  FContentsObjAt = FLengthObjAt = 0;
  FPageOffset = 0;
  FXRefOfs = 0;
  FClipDepth = 0;
  FLastFontName.clear();
  FLastFontStyle = 0;
  FLastFontNumber = 0;

  WriteLine("%PDF-1.2");
  WriteInfo();
  FCatalogObjAt = BeginObject(0);
  WriteLine("/Type/Catalog");
  // The catalog has to name the page tree now, but the pages are known only in DoEndDoc, so just
  // the number is fixed here. The resource dictionary waits in the same way for fonts and images.
  FPageTreeObjAt = ReserveObjectNumber();
  WriteLine("/Pages " + PDF_IndirectObjStr(FPageTreeObjAt));
  EndObject();
  FResourcesObjAt = ReserveObjectNumber();
}

void TRpPDFFilter::WriteInfo() {
  FInfoObjAt = BeginObject(0);
  WriteLine("/CreationDate(" + PDF_CurrentDateTimeStr() + ")");
  // Escaped like page texts: a ")" or "\" in a title must not end the string early.
  auto entry = [this](const char* key, const String& value) {
    if (!value.empty()) WriteLine(RawByteString(key) + "(" + PDF_EncodeText(StringToWin1252(value)) + ")");
  };
  entry("/Title", FDocumentInfo->Title);
  entry("/Subject", FDocumentInfo->Subject);
  entry("/Author", FDocumentInfo->Author);
  entry("/Keywords", FDocumentInfo->KeyWords);
  entry("/Creator", FDocumentInfo->Creator);
  entry("/Producer", FDocumentInfo->Producer);
  EndObject();
}

void TRpPDFFilter::DoDrawPage(TRpGraphicSurface* APage) {
  const int count = APage->ObjectCount();
  // Images go out first because PDF objects cannot nest: none may start while the page object or
  // its content stream is open. Each image's number is kept at its object's index for the drawing
  // pass; other objects have 0.
  std::vector<int> imageNumbers(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const TRpGraphicObject* object = APage->Objects(i);
    if (object->TypeId() == TRpObjectType::Image)
      imageNumbers[static_cast<std::size_t>(i)] = EmbedPDFImage(static_cast<const TRpImageObject&>(*object));
  }

  FPagePrintSize = TSize{APage->Width(), APage->Height()};
  const int page = BeginObject(0);
  FPages.push_back(page);
  WriteLine("/Type/Page");
  WriteLine("/Parent " + PDF_IndirectObjStr(FPageTreeObjAt));
  WriteLine("/Resources " + PDF_IndirectObjStr(FResourcesObjAt));
  WriteLine("/MediaBox [ 0 0 " + PDF_FloatToStr(PDF_PixelsToPoints(FPagePrintSize.cx)) + " " +
            PDF_FloatToStr(PDF_PixelsToPoints(FPagePrintSize.cy)) + " ]");
  FContentsObjAt = ReserveObjectNumber();
  WriteLine("/Contents " + PDF_IndirectObjStr(FContentsObjAt));
  EndObject();

  // Reserved before the contents object opens, because its dictionary names the length object
  // while the length is known only after the stream.
  FLengthObjAt = ReserveObjectNumber();
  BeginObject(FContentsObjAt);
  WriteLine("/Length " + PDF_IndirectObjStr(FLengthObjAt));
  FPageOffset = BeginStream();
  FClipDepth = 0;
  for (int i = 0; i < count; ++i) WriteObjectOperators(*APage->Objects(i), imageNumbers[static_cast<std::size_t>(i)]);
  for (; FClipDepth > 0; --FClipDepth) WriteLine("Q");  // a page that leaves clips set
  const std::int64_t end = EndStream();
  WriteLengthObject(FLengthObjAt, end - FPageOffset);
}

void TRpPDFFilter::DoEndDoc() {
  try {
    // The failed write was raised already; the document cannot be finished.
    if (FOutputFailed) throw EWriteError(u"Stream write error");
    WritePDFFonts();

    BeginObject(FResourcesObjAt);
    WriteLine("/ProcSet [ /PDF/Text/ImageB ]");
    WriteLine("/Font <<");
    // Resource names count from 1 and the vectors from 0: FFonts[0] is /F1, FImages[0] is /Image1.
    for (std::size_t i = 0; i < FFonts.size(); ++i)
      WriteLine("/F" + IntStr(static_cast<std::int64_t>(i) + 1) + " " + PDF_IndirectObjStr(FFonts[i].ObjectNumber));
    WriteLine(">>");
    WriteLine("/XObject <<");
    for (std::size_t k = 0; k < FImages.size(); ++k)
      WriteLine("/Image" + IntStr(static_cast<std::int64_t>(k) + 1) + " " + PDF_IndirectObjStr(FImages[k]));
    WriteLine(">>");
    EndObject();

    BeginObject(FPageTreeObjAt);
    WriteLine("/Type/Pages");
    WriteLine("/Count " + IntStr(static_cast<std::int64_t>(FPages.size())));
    // The size of the page drawn last, or the storage's page size when none was drawn. Each page's
    // own MediaBox takes precedence over this one.
    WriteLine("/MediaBox [ 0 0 " + PDF_FloatToStr(PDF_PixelsToPoints(FPagePrintSize.cx)) + " " +
              PDF_FloatToStr(PDF_PixelsToPoints(FPagePrintSize.cy)) + " ]");
    RawByteString kids = "/Kids [ ";
    kids.reserve(kids.size() + FPages.size() * 10 + 1);
    for (int page : FPages) {
      AppendInt(kids, page);
      kids += " 0 R ";
    }
    kids += "]";
    WriteLine(kids);
    EndObject();

    FXRefOfs = FWritePos;
    const int highest = HighestObjectNumber();
    WriteLine("xref");
    WriteLine("0 " + IntStr(static_cast<std::int64_t>(highest) + 1));
    WriteLine("0000000000 65535 f");
    RawByteString entry;
    for (int n = 1; n <= highest; ++n) {
      // An entry must be exactly 20 bytes, CR LF included, because readers reach it by multiplying
      // the object number by that size. Offset 4711 gives "0000004711 00000 n".
      const std::int64_t offset = static_cast<std::size_t>(n) <= FObjects.size() ? FObjects[static_cast<std::size_t>(n) - 1] : 0;
      entry = PDF_Zeros(offset, 10);
      entry += " 00000 n";
      WriteLine(entry);
    }
    WriteLine("trailer");
    WriteLine("<<");
    WriteLine("/Size " + IntStr(static_cast<std::int64_t>(highest) + 1));
    WriteLine("/Root " + PDF_IndirectObjStr(FCatalogObjAt));
    WriteLine("/Info " + PDF_IndirectObjStr(FInfoObjAt));
    WriteLine(">>");
    WriteLine("startxref");
    WriteLine(IntStr(FXRefOfs));
    WriteLine("%%EOF");
    Flush();
    if (FOwnedFile) {
      try {
        // Closed explicitly so that an error on closing is caught here and marks the output as
        // failed.
        FOwnedFile->Close();
      } catch (...) {
        FOutputFailed = true;
        throw;
      }
    }
  } catch (...) {
    // After a failure that did not come from writing, the buffered rest is still handed over. If
    // that flush fails too, it sets FOutputFailed and an own file is discarded below.
    if (!FOutputFailed) {
      try {
        Flush();  // the output as far as it got
      } catch (...) {  // the writing failure is the one to report
      }
    }
    FBuffer.clear();
    // A file that could not be written whole is removed.
    if (FOwnedFile && FOutputFailed) FOwnedFile->Discard();
    FOwnedFile.reset();
    if (!FUsingExternalOutputBuffer) FOutputStream = nullptr;
    throw;
  }
  FOwnedFile.reset();
  if (!FUsingExternalOutputBuffer) FOutputStream = nullptr;
}
