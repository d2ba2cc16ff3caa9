/*
 * Holds the helpers the report engine shares: temporary files, the report log, a measuring bitmap
 * per thread, and work on delimited text, rectangles, points and bitmaps. Folders and temporary
 * file names live in one process-wide state behind a mutex that is not recursive, so a function
 * holding it must not call another that locks. InitializeRpUtils sets the temporary folder and
 * clears the log; FinalizeRpUtils deletes the registered files. Measuring rotated text and
 * rotating bitmaps both rest on RotatePoints and BoundsOfPoints.
 */
#include "reports/engine/RpUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <random>

#include "framework/system/NqVCLUtils.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/FormatSettings.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/Field.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpTextMetrics.h"

namespace {

// Shared by every thread that runs a report: each field is read and written under the lock.
struct UnitState {
  std::mutex lock;
  String tempFolder;
  String privateFolder;  // made by the first NewTempFileName
  std::vector<String> tempFiles;
  String logFolder;
};

UnitState& State() {
  static UnitState state;
  return state;
}

// Each thread measures on a bitmap of its own: measuring sets the bitmap's font first. A plain
// pointer, so that it can still be read after the thread's own cleanup (the library's unload
// at exit runs after the main thread's); the owner below frees the bitmap with the thread.
thread_local TRpBitmap* measureBitmap = nullptr;

struct TMeasureBitmapOwner {
  ~TMeasureBitmapOwner() {
    delete measureBitmap;
    measureBitmap = nullptr;
  }
};

}  // namespace

// 2.5 gives 2 and 3.5 gives 4. The value must fit an int, or the cast is undefined.
int RoundHE(double value) { return static_cast<int>(std::nearbyint(value)); }  // default mode: ties to even

// The inner block releases the lock before DeleteReportLog, which takes it again through
// ReportLogFileName; holding it across the call would deadlock.
void InitializeRpUtils() {
  {
    const std::lock_guard<std::mutex> guard(State().lock);
    State().tempFolder = GetTempFolder();
  }
  DeleteReportLog();
}

// DeleteTempFiles locks for itself, so it runs before the guard is taken. The bitmap freed is the
// calling thread's; those of other threads go with their owners.
void FinalizeRpUtils() {
  DeleteTempFiles();
  delete measureBitmap;
  measureBitmap = nullptr;
  const std::lock_guard<std::mutex> guard(State().lock);
  State().tempFolder.clear();
}

// ---------------------------------------------------------------- bitmaps

std::unique_ptr<TRpBitmap> CreateBitmap32(int width, int height) {
  auto bitmap = std::make_unique<TRpBitmap>();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(width, height);
  return bitmap;
}

// The owner is set up the first time a thread gets here. If FinalizeRpUtils has cleared the
// pointer since, a new bitmap is made and the same owner frees it. Callers borrow the pointer and
// must not delete it.
TRpBitmap* SharedMeasureBitmap() {
  if (!measureBitmap) {
    thread_local TMeasureBitmapOwner owner;
    measureBitmap = CreateBitmap32(1, 1).release();
  }
  return measureBitmap;
}

// The picture goes into the thread's shared measuring bitmap, so the next load on that thread
// replaces it. A last odd digit is ignored. The pairs are decoded before the bitmap is touched, so
// an invalid one throws with the old picture intact.
TRpBitmap* LoadBitmapFromHex(StringView hex) {
  RawByteString bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(ByteOfHex(hex.substr(i, 2))));
  TStringStream stream(bytes);
  TRpBitmap* bitmap = SharedMeasureBitmap();
  bitmap->ReadData(&stream);
  return bitmap;
}

// ---------------------------------------------------------------- report log

void SetReportLogFolder(StringView folder) {
  const std::lock_guard<std::mutex> guard(State().lock);
  State().logFolder = String(folder);
}

String ReportLogFileName() {
  String folder;
  {
    const std::lock_guard<std::mutex> guard(State().lock);
    folder = State().logFolder;
  }
  // With no folder set the name is relative, so the log lies in the current directory.
  return folder.empty() ? String(u"rplib.log") : IncludeTrailingPathDelimiter(folder) + u"rplib.log";
}

void DeleteReportLog() noexcept {
  try {
    const std::string path = SysPath(ReportLogFileName());
    struct stat info;
    // lstat looks at a link itself, not at its target, so a link or a folder by that name is left
    // alone.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  } catch (...) {  // start-up goes on without a log to clear
  }
}

void WriteReportLog(StringView text) noexcept {
  try {
    const RawByteString line =
        StringToWin1252(FormatDateTime(FormatSettings.LongTimeFormat, Now()) + u": " + String(text) + u"\r\n");
    // O_APPEND puts each write at the file's current end. O_NOFOLLOW makes the open fail when the
    // name is a symbolic link, and the entry is dropped.
    const int fd = ::open(SysPath(ReportLogFileName()).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; an error
    // gives up the rest of the line.
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  } catch (...) {  // the log must not replace the error it was asked to record
  }
}

// ---------------------------------------------------------------- temporary files

String GetTempFolder() { return GetTempDir(); }

// Creates an empty file and returns its name without registering it: unless the caller passes it
// to RegisterTempFile, DeleteTempFiles leaves the file, and with it the private folder.
String NewTempFileName() {
  UnitState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  if (state.tempFolder.empty()) state.tempFolder = GetTempFolder();
  if (state.privateFolder.empty() || !DirectoryExists(state.privateFolder)) {
    // mkdtemp writes the final name over the X's, hence a string that can be modified. tempFolder
    // is joined as it is, so it must end in its delimiter.
    std::string pattern = SysPath(state.tempFolder + u"daruz-reports-XXXXXX");
    if (!::mkdtemp(pattern.data()))
      throw EInOutError(u"Cannot create file \"%s\". %s", {FromSysPath(pattern), Utf8ToString(std::strerror(errno))});
    state.privateFolder = IncludeTrailingPathDelimiter(FromSysPath(pattern));
  }
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> number(0, 2147483646);
  // Starting from EEXIST lets the first attempt run. O_EXCL makes open fail on a name already
  // taken, and only that error draws another number; any other ends the loop and is reported.
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    const String name = state.privateFolder + u"~bq" + IntToStr(number(random)) + u".tmp";
    const int fd = ::open(SysPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // exact mode whatever the umask
      ::close(fd);
      return name;
    }
    err = errno;
  }
  throw EInOutError(u"Cannot create file \"%s\". %s", {state.privateFolder + u"~bq", Utf8ToString(std::strerror(err))});
}

void RegisterTempFile(StringView fileName) {
  const std::lock_guard<std::mutex> guard(State().lock);
  State().tempFiles.emplace_back(fileName);
}

// Forgets the name and leaves the file on disk. Only the first match goes, so a name registered
// twice must be unregistered twice.
void UnregisterTempFile(StringView fileName) {
  const std::lock_guard<std::mutex> guard(State().lock);
  std::vector<String>& files = State().tempFiles;
  for (auto it = files.begin(); it != files.end(); ++it)
    if (AnsiSameText(*it, fileName)) {
      files.erase(it);
      return;
    }
}

void DeleteTempFiles() noexcept {
  UnitState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  for (const String& name : state.tempFiles) {
    try {
      DeleteFile(name);
    } catch (...) {  // a file that cannot go stays; the others still go
    }
  }
  // Cleared even if some file could not be deleted, so that file is not tried again.
  state.tempFiles.clear();
  if (!state.privateFolder.empty()) {
    try {
      RemoveDir(ExcludeTrailingPathDelimiter(state.privateFolder));  // fails while files remain
    } catch (...) {  // as above
    }
    // Forgotten even when the folder remains, so the next NewTempFileName makes a new one.
    state.privateFolder.clear();
  }
}

std::vector<String> RegisteredTempFiles() {
  // The copy is made before the lock is released, so the caller can walk it while other threads
  // register files.
  const std::lock_guard<std::mutex> guard(State().lock);
  return State().tempFiles;
}

// ---------------------------------------------------------------- hexadecimal

RawByteString HexOfByte(std::uint8_t value) {
  // The high four bits pick the first digit, the low four the second: 0xA7 gives "A7".
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return RawByteString{kDigits[value >> 4], kDigits[value & 0x0F]};
}

namespace {
int HexDigitValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}
template <class View>
std::uint8_t PairValue(View pair) {
  // Characters after the second are ignored; a missing one leaves -1 and throws, as a non-digit
  // does. "7F" gives 7 * 16 + 15 = 127.
  const int high = pair.size() >= 1 ? HexDigitValue(static_cast<char32_t>(pair[0])) : -1;
  const int low = pair.size() >= 2 ? HexDigitValue(static_cast<char32_t>(pair[1])) : -1;
  if (high < 0 || low < 0) throw EConvertError(u"Invalid hexadecimal pair");
  return static_cast<std::uint8_t>(high * 16 + low);
}
}  // namespace

std::uint8_t ByteOfHex(std::string_view pair) { return PairValue(pair); }
std::uint8_t ByteOfHex(StringView pair) { return PairValue(pair); }

// ---------------------------------------------------------------- delimited fields

String ExtractField(StringView text, int index, Char delimiter) {
  // Fields count from 1. A missing field and an empty one both give an empty string.
  if (index < 1) return String();
  std::size_t start = 0;
  for (int field = 1; field < index; ++field) {
    const std::size_t next = text.find(delimiter, start);
    if (next == StringView::npos) return String();
    start = next + 1;
  }
  // For field 2 of "a;b;c", start is 2 and end is 3, so one character is taken; the last field
  // runs to the end of the text.
  const std::size_t end = text.find(delimiter, start);
  return String(text.substr(start, end == StringView::npos ? StringView::npos : end - start));
}

String ReplaceField(StringView text, int index, StringView value, Char delimiter) {
  String result(text);
  if (index < 1) return result;
  std::size_t start = 0;
  for (int field = 1; field < index; ++field) {
    const std::size_t next = result.find(delimiter, start);
    if (next == String::npos) {
      // The text ends at this field, so the missing delimiters are added: index 4 in "a;b" stops
      // at field 2, adds two and puts the value after "a;b;;".
      result.append(static_cast<std::size_t>(index - field), delimiter);
      return result + String(value);
    }
    start = next + 1;
  }
  const std::size_t end = result.find(delimiter, start);
  return result.replace(start, end == String::npos ? String::npos : end - start, value);
}

// ---------------------------------------------------------------- names

String UniqueControlName(const TComponent* control) {
  if (!control || !control->Owner()) throw EComponentError(u"Control has no owner");
  return UniqueComponentName(control);
}

String DottedExtension(StringView ext) {
  // An empty extension stays empty instead of becoming a lone dot.
  if (ext.empty() || ext[0] == u'.') return String(ext);
  return u"." + String(ext);
}

RawByteString PrintableFieldText(const TField* field) {
  // An OnGetText handler decides the text even of a blob; without one, a blob gives its content
  // instead of its display text.
  if (field->IsBlob() && !field->OnGetText) return StringToWin1252(field->AsString());
  return StringToWin1252(field->DisplayText());
}

// ---------------------------------------------------------------- rectangles

TRect MoveRectTo(const TRect& r, int x, int y) { return Rect(x, y, x + r.Width(), y + r.Height()); }

// m holds four margins, not a rectangle. Nothing is clamped: margins wider than r put Right to the
// left of Left.
TRect ShrinkRect(const TRect& r, const TRect& m) {
  return Rect(r.Left + m.Left, r.Top + m.Top, r.Right - m.Right, r.Bottom - m.Bottom);
}

TRect ReduceRect(const TRect& r, const TRect& m) { return ShrinkRect(r, m); }

TRect ExpandRect(const TRect& r, const TRect& m) {
  return Rect(r.Left - m.Left, r.Top - m.Top, r.Right + m.Right, r.Bottom + m.Bottom);
}

TRect ScaleRectToFit(const TRect& source, const TRect& dest, bool center) {
  // An empty side counts as 1 to avoid dividing by zero; the doubles also keep dw / sw from being
  // an integer division.
  const double sw = source.Width() == 0 ? 1 : source.Width();
  const double sh = source.Height() == 0 ? 1 : source.Height();
  const int dw = dest.Width(), dh = dest.Height();
  int width, height;
  // The side with the smaller factor sets the scale. A 200 x 100 source in 100 x 100 has factors
  // 0.5 and 1, so it becomes 100 wide and 100 * 100 / 200 = 50 high; centring moves it down 25.
  if (dw / sw > dh / sh) {
    height = dh;
    width = RoundHE(dh * sw / sh);
  } else {
    width = dw;
    height = RoundHE(dw * sh / sw);
  }
  TRect r = Rect(dest.Left, dest.Top, dest.Left + width, dest.Top + height);
  if (center) {
    const int dx = (dw - width) / 2, dy = (dh - height) / 2;
    r = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
  }
  return r;
}

// ---------------------------------------------------------------- point lists

TRect BoundsOfPoints(const TPointArray& points) {
  if (points.empty()) return TRect{};
  // Starting from 0 instead of the first point would pull the origin into the bounds. Right and
  // Bottom are the largest coordinates themselves, so a single point has width 0.
  TRect b = Rect(points[0].X, points[0].Y, points[0].X, points[0].Y);
  for (const TPoint& p : points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return b;
}

TSize ExtentOfPoints(const TPointArray& points) {
  const TRect b = BoundsOfPoints(points);
  return TSize{b.Width(), b.Height()};
}

void ScalePointsToRect(TPointArray& points, const TRect& rect) {
  const TRect b = BoundsOfPoints(points);
  // 0 marks a direction without a factor. It borrows the other's, or the minimum would be 0 and
  // collapse the points. A 10 x 20 list in 100 x 100 takes min(10, 5) = 5 and becomes 50 x 100 at
  // the top left.
  double fx = b.Width() == 0 ? 0 : static_cast<double>(rect.Width()) / b.Width();
  double fy = b.Height() == 0 ? 0 : static_cast<double>(rect.Height()) / b.Height();
  if (fx == 0 && fy == 0) return;
  if (fx == 0) fx = fy;
  if (fy == 0) fy = fx;
  const double f = std::min(fx, fy);
  for (TPoint& p : points) p = Point(rect.Left + RoundHE((p.X - b.Left) * f), rect.Top + RoundHE((p.Y - b.Top) * f));
}

void StretchPointsToRect(TPointArray& points, const TRect& rect) {
  const TRect b = BoundsOfPoints(points);
  // Each direction has its own factor, so proportions may change. Where the extent is 0 the
  // offsets are 0 too, and the 1 only avoids a division by zero.
  const double fx = b.Width() == 0 ? 1 : static_cast<double>(rect.Width()) / b.Width();
  const double fy = b.Height() == 0 ? 1 : static_cast<double>(rect.Height()) / b.Height();
  for (TPoint& p : points) p = Point(rect.Left + RoundHE((p.X - b.Left) * fx), rect.Top + RoundHE((p.Y - b.Top) * fy));
}

void CenterPointsInRect(TPointArray& points, const TRect& rect) {
  const TRect b = BoundsOfPoints(points);
  // Half the spare room plus the way between the left edges: points 40 wide from 5, in a rectangle
  // 100 wide from 10, move by 30 + 10 - 5 = 35.
  const int dx = (rect.Width() - b.Width()) / 2 + rect.Left - b.Left;
  const int dy = (rect.Height() - b.Height()) / 2 + rect.Top - b.Top;
  for (TPoint& p : points) p = Point(p.X + dx, p.Y + dy);
}

void RotatePoints(TPointArray& points, double angle) {
  if (points.empty()) return;
  // The sign changes because y grows downwards: a positive angle turns counter-clockwise on the
  // page, about the rounded mean of the points rather than the centre of their bounds.
  const double a = -angle * std::numbers::pi / 180;
  const double s = std::sin(a), c = std::cos(a);
  double sumX = 0, sumY = 0;
  for (const TPoint& p : points) {
    sumX += p.X;
    sumY += p.Y;
  }
  const double n = static_cast<double>(points.size());
  const int cx = RoundHE(sumX / n), cy = RoundHE(sumY / n);
  for (TPoint& p : points) {
    const double dx = p.X - cx, dy = p.Y - cy;
    p = Point(cx + RoundHE(dx * c - dy * s), cy + RoundHE(dx * s + dy * c));
  }
}

// ---------------------------------------------------------------- text

namespace {

// The font at the shared bitmap's resolution, where texts are measured.
const TFont& AtMeasuringResolution(const TFont& font) {
  // The result is either font itself or the shared bitmap's font, which the next measure on this
  // thread may change, so it must be used at once.
  TFont* measuring = SharedMeasureBitmap()->Canvas()->Font();
  // Assigning keeps the bitmap's resolution; a font already at it measures the same as is.
  if (font.PixelsPerInch() == measuring->PixelsPerInch()) return font;
  measuring->Assign(const_cast<TFont*>(&font));
  return *measuring;
}

}  // namespace

TRpAdvances MeasureAdvances(const TFont& font) { return CurrentTextMetrics().Advances(AtMeasuringResolution(font)); }

TSize MeasureTextExtent(std::string_view text, const TFont& font, double angle) {
  const TFont& measured = AtMeasuringResolution(font);
  TRpTextMetrics& metrics = CurrentTextMetrics();
  const int w = metrics.TextWidth(measured, text);
  const int h = metrics.TextHeight(measured);
  if (angle == 0) return TSize{w, h};
  // The text's box is turned and its bounds taken: 40 x 10 at 90 degrees measures 10 x 40.
  TPointArray corners = {Point(0, 0), Point(w, 0), Point(w, h), Point(0, h)};
  RotatePoints(corners, angle);
  return ExtentOfPoints(corners);
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Step 1 of the gap search from pos (1-based): back over blanks, over the word, over the gap.
// True with pos on the end of the previous word when a gap was found.
bool FindGap(const RawByteString& text, int& pos) {
  auto at = [&](int p) { return text[static_cast<std::size_t>(p - 1)]; };
  while (pos >= 1 && IsBlank(at(pos))) --pos;
  while (pos >= 1 && !IsBlank(at(pos))) --pos;
  while (pos >= 1 && IsBlank(at(pos))) --pos;
  // Positions count from 1, so 0 means the start was passed: blanks before the first word make no
  // gap.
  return pos >= 1;
}
}  // namespace

// Adds one blank per call, moving a gap to the left each time and starting again from the end when
// none is left. "a b c" with pos 5 becomes "a b  c" with pos 3, then "a  b  c" with pos 1.
bool InsertJustifyBlank(RawByteString& text, int& pos) {
  if (pos > static_cast<int>(text.size())) pos = static_cast<int>(text.size());
  if (!FindGap(text, pos)) {
    pos = static_cast<int>(text.size());
    // No gap even from the end means fewer than two words; the text is unchanged, and repeating
    // the call cannot widen it.
    if (!FindGap(text, pos)) return false;
  }
  // insert counts from 0, so the blank lands just after the character pos is on, and pos needs no
  // adjusting for the next call.
  text.insert(static_cast<std::size_t>(pos), 1, ' ');
  return true;
}

// ---------------------------------------------------------------- rotated bitmaps

TRect RotatedBitmapBounds(int w, int h, double angle) {
  TPointArray corners = {Point(0, 0), Point(w - 1, 0), Point(w - 1, h - 1), Point(0, h - 1)};
  // The turn is about the corners' mean, so Left and Top may be negative; CreateRotatedBitmap
  // takes its origin from them.
  RotatePoints(corners, angle);
  return BoundsOfPoints(corners);
}

std::unique_ptr<TRpBitmap> CreateRotatedBitmap(const TBitmap& bitmap, double angle) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const TRect b = RotatedBitmapBounds(w, h, angle);
  std::unique_ptr<TRpBitmap> result = CreateBitmap32(b.Width(), b.Height());
  result->SetTransparent(bitmap.Transparent());
  if (bitmap.TransparentMode() == tmFixed) result->SetTransparentColor(bitmap.TransparentColor());
  else result->SetTransparentMode(tmAuto);
  // An empty source has no first row for the corner pixel read below.
  if (w <= 0 || h <= 0) return result;
  const int ox = -b.Left, oy = -b.Top, cx = w / 2, cy = h / 2;
  const double t = angle * std::numbers::pi / 180;
  const double st = std::sin(t), ct = std::cos(t);
  const std::uint32_t corner = bitmap.ScanLine(0)[0];
  for (int j = 0; j < result->Height(); ++j) {
    std::uint32_t* out = result->ScanLine(j);
    for (int i = 0; i < result->Width(); ++i) {
      // Works back from each result pixel to the source pixel it shows, so no pixel is left unset.
      // Positions are in half pixels, the + 1 aiming at a pixel's middle: at angle 0 with cx 5, i
      // = 7 gives u = 5 and sx = 5 + 2 = 7.
      const double u = 2.0 * (i - ox - cx) + 1, v = 2.0 * (j - oy - cy) + 1;
      const int su = RoundHE(ct * u - st * v), sv = RoundHE(st * u + ct * v);
      const int sx = cx + (su - 1) / 2, sy = cy + (sv - 1) / 2;  // division truncating towards zero
      out[i] = sx >= 0 && sy >= 0 && sx < w && sy < h ? bitmap.ScanLine(sy)[sx] : corner;
    }
  }
  return result;
}
