#pragma once
// Small services of the report engine and of report output: rounding, the shared measuring
// bitmap, the report log, temporary files, hexadecimal, delimited fields, default control
// names, rectangle and point geometry, text measuring at an angle, blank insertion for
// justified text and the printable text of a data field.
//
// Report text is 8-bit Windows-1252 (RawByteString). Geometry is integer report pixels, 96 per
// inch, y downwards; angles are degrees, positive counter-clockwise as seen on the page.
//
// The shared bitmap, the register of temporary files and the log settings are process-wide and
// unlocked: the engine runs on its caller's thread, one report at a time.
#include <memory>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/ui/Geometry.h"
#include "reports/engine/RpRasterCanvas.h"

class TField;
struct TRpAdvances;

// ---- rounding
// To the nearest integer, halves to the even neighbour: RoundHE(2.5) = 2, RoundHE(3.5) = 4,
// RoundHE(-10.5) = -10.
int RoundHE(double value);
// Report pixels of a length in millimetres: RoundHE(millimetres x 96 / 25.4).
inline int MillimetresToPixels(double millimetres) { return RoundHE(millimetres * 96 / 25.4); }

// ---- start-up and shutdown (the library's load and unload)
// Notes the temporary folder and deletes the report log (a regular file only).
void InitializeRpUtils();
// Deletes the registered temporary files and their private folder, frees the shared bitmap.
void FinalizeRpUtils();

// ---- bitmaps and memory
// A new white bitmap of that size with 32-bit pixels; the caller owns it.
std::unique_ptr<TRpBitmap> CreateBitmap32(int width, int height);
// The bitmap texts are measured on, one per thread, 1 x 1 when first made. Callers set its
// canvas font, may resize it and draw on it; they never free it.
TRpBitmap* SharedMeasureBitmap();
// Decodes hexadecimal digit pairs (either case; a last single digit is ignored) into the stored
// bitmap form (a 4-byte little-endian count, then a bitmap file) and loads the shared bitmap
// from them. Returns the shared bitmap: copy it before it is used again. EConvertError for a
// character that is not a hexadecimal digit; EReadError or EInvalidGraphic for bad data.
TRpBitmap* LoadBitmapFromHex(StringView hex);
// Frees what the owning pointer holds (when anything) and clears it.
template <class T>
void FreeAndClear(T*& object) {
  T* held = object;
  object = nullptr;
  delete held;
}

// Runs action when the scope ends, however it ends: puts back state that a failure must not
// leave changed. The action must not raise.
template <class F>
class TRpFinally {
 public:
  explicit TRpFinally(F action) : action_(std::move(action)) {}
  ~TRpFinally() { action_(); }
  TRpFinally(const TRpFinally&) = delete;
  TRpFinally& operator=(const TRpFinally&) = delete;

 private:
  F action_;
};

// ---- report log "rplib.log"
// The log's folder: "" (the default) for the process's current folder.
void SetReportLogFolder(StringView folder);
// The log's path as it would be opened now.
String ReportLogFileName();
// Deletes the log when it is a regular file.
void DeleteReportLog() noexcept;
// Appends one line: the time in the long time format, ": ", the text, CR LF, in Windows-1252.
// The file is opened for appending without following a link, created with mode 0600. A
// failure is swallowed: the log must never hide the error being logged.
void WriteReportLog(StringView text) noexcept;

// ---- temporary files
// The system's temporary folder, with its trailing separator.
String GetTempFolder();
// Creates a new empty file "~bq" + a decimal number from 0 to 2147483646 + ".tmp" inside the
// engine's private folder (made on first use with mode 0700 under the temporary folder),
// exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600), drawing another number on a clash, and
// returns its path. EInOutError when no file can be created.
String NewTempFileName();
// The register of files deleted at shutdown.
void RegisterTempFile(StringView fileName);
// Drops the first entry equal to fileName, ignoring case.
void UnregisterTempFile(StringView fileName);
// Deletes every registered file (failures ignored) and empties the register; removes the
// private folder when nothing else is left in it.
void DeleteTempFiles() noexcept;
// The registered names, oldest first.
std::vector<String> RegisteredTempFiles();

// ---- hexadecimal
// Two upper-case digits, most significant first: HexOfByte(171) is "AB".
RawByteString HexOfByte(std::uint8_t value);
// The value of two hexadecimal digits of either case; EConvertError unless both are digits.
std::uint8_t ByteOfHex(std::string_view pair);
std::uint8_t ByteOfHex(StringView pair);

// ---- delimited fields, numbered from 1; the text splits at every delimiter
// The field, or "" when the text has fewer fields.
String ExtractField(StringView text, int index, Char delimiter);
// The text with field index replaced by value; missing fields are added as empty ones first
// ("a|b", 4, "v" gives "a|b||v").
String ReplaceField(StringView text, int index, StringView value, Char delimiter);

// ---- names and extensions
// The class name without a leading "T" (either case) followed by one more than the highest
// number that the owner's components named with that prefix carry after it. EComponentError
// when the control has no owner.
String UniqueControlName(const TComponent* control);
// ext with "." in front unless it is empty or starts with ".".
String DottedExtension(StringView ext);

// ---- data fields
// A blob or memo field without a text handler: its whole content; any other field: its
// display text. As Windows-1252 bytes.
RawByteString PrintableFieldText(const TField* field);

// ---- drawing
// A solid fill of rect in colour, on a canvas or a page surface.
template <class Target>
void FillSolid(Target& target, const TRect& rect, TColor color) {
  target.Brush()->SetStyle(bsSolid);
  target.Brush()->SetColor(color);
  target.FillRect(rect);
}

// ---- rectangles (right and bottom exclusive); margins are four distances in a TRect
inline int WidthOfRect(const TRect& r) { return r.Right - r.Left; }
inline int HeightOfRect(const TRect& r) { return r.Bottom - r.Top; }
// r moved so that its top-left corner is (x, y).
TRect MoveRectTo(const TRect& r, int x, int y);
// (r.Left + m.Left, r.Top + m.Top, r.Right - m.Right, r.Bottom - m.Bottom).
TRect ShrinkRect(const TRect& r, const TRect& margins);
TRect ReduceRect(const TRect& r, const TRect& margins);
// (r.Left - m.Left, r.Top - m.Top, r.Right + m.Right, r.Bottom + m.Bottom).
TRect ExpandRect(const TRect& r, const TRect& margins);
// The largest rectangle of source's proportions at dest's top-left inside dest, centred in
// dest when center is set.
TRect ScaleRectToFit(const TRect& source, const TRect& dest, bool center);

// ---- point lists
using TPointArray = std::vector<TPoint>;
// The smallest rectangle holding every point, its right and bottom being the largest X and Y
// (an empty list gives an empty rectangle).
TRect BoundsOfPoints(const TPointArray& points);
TSize ExtentOfPoints(const TPointArray& points);
// Into rect keeping proportions / filling it / centred in it.
void ScalePointsToRect(TPointArray& points, const TRect& rect);
void StretchPointsToRect(TPointArray& points, const TRect& rect);
void CenterPointsInRect(TPointArray& points, const TRect& rect);
// Turned about their centre (the rounded mean point).
void RotatePoints(TPointArray& points, double angle);

// ---- text
// Width and height of the text in font, measured on the shared bitmap; at a non-zero angle
// the extent of the text's four corners turned by the angle.
TSize MeasureTextExtent(std::string_view text, const TFont& font, double angle = 0);
// The font's advances as MeasureTextExtent measures with them: a line's width is the Width of
// the sum of its bytes' Units.
TRpAdvances MeasureAdvances(const TFont& font);
// Widens the gap before the word at or before pos (1-based) by one space and leaves pos at
// the end of the word before the gap; from the right-most gap again when none is left of pos.
// False only when the text has no gap between words. Blanks are space, tab, LF and CR.
bool InsertJustifyBlank(RawByteString& text, int& pos);
// Widens the word gaps of text blank by blank (InsertJustifyBlank, from the right) while the
// text plus one blank measures no more than room; stops when no gap is left, and after 4096
// blanks, so any rectangle ends the loop. width measures a whole text in pixels, rounded once,
// so the text is measured again after each blank: the widths of its parts need not add up.
template <class Measure>
void JustifyToRoom(RawByteString& text, std::int64_t room, Measure width) {
  if (width(" ") <= 0) return;  // no number of blanks could fill the room
  int pos = static_cast<int>(text.size());
  for (int inserted = 0; inserted < 4096 && width(text + " ") <= room && InsertJustifyBlank(text, pos); ++inserted) {
  }
}

// ---- bitmaps at an angle
// The bounds of the corner pixels of a w x h bitmap turned by the angle (RotatePoints); their
// width and height are those of CreateRotatedBitmap's result.
TRect RotatedBitmapBounds(int w, int h, double angle);
// A new 32-bit bitmap holding the bitmap (which must have 32-bit pixels) turned by the angle,
// sized to the bounds of its turned corners, with the source's transparency settings. The
// caller owns it.
std::unique_ptr<TRpBitmap> CreateRotatedBitmap(const TBitmap& bitmap, double angle);
