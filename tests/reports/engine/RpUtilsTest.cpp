// Report-pack utilities: rounding, hexadecimal, fields, names, geometry, justification, the
// shared bitmap, rotated bitmaps, the report log and the temporary files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "ScratchDir.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

TEST(RpUtilsTest, RoundHEGoesToTheEvenNeighbour) {
  // A tie goes to the even integer on both sides of zero: 2.5 gives 2 but 3.5 gives 4, and -10.5
  // gives -10 but -11.5 gives -12. The value 1.4999 lies just under a tie and must not be taken
  // for one.
  const struct {
    double value;
    int expected;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-10.5, -10}, {-11.5, -12}, {0.5, 0}, {1.4999, 1}, {2.6, 3}, {-2.6, -3}};
  for (const auto& c : cases) EXPECT_EQ(RoundHE(c.value), c.expected) << c.value;
}

TEST(RpUtilsTest, HexPairs) {
  // The result has two upper-case digits, padded with a zero: 171 is 10 * 16 + 11, so "AB", and 15
  // is "0F".
  EXPECT_EQ(HexOfByte(171), "AB");
  EXPECT_EQ(HexOfByte(0x0F), "0F");
  EXPECT_EQ(ByteOfHex(std::string_view("ab")), 171);
  EXPECT_EQ(ByteOfHex(StringView(u"fF")), 255);
  // Exactly two hexadecimal digits are needed. A "0x" fails on its second character, and a single
  // digit is not read as a small number.
  for (const char* bad : {"g0", "0x", "1", ""}) EXPECT_THROW(ByteOfHex(std::string_view(bad)), EConvertError) << bad;
}

TEST(RpUtilsTest, DelimitedFields) {
  // Fields count from 1 and adjacent delimiters enclose an empty field. A field past the end is
  // empty as well, so the result alone does not tell the two apart.
  EXPECT_EQ(ExtractField(u"a||c", 2, u'|'), u"");
  EXPECT_EQ(ExtractField(u"a||c", 3, u'|'), u"c");
  EXPECT_EQ(ExtractField(u"a||c", 4, u'|'), u"");
  EXPECT_EQ(ExtractField(u"HP LaserJet|/dev/lp0", 1, u'|'), u"HP LaserJet");
  const struct {
    const char16_t* text;
    int index;
    // An index past the end adds the missing delimiters: "a|b" has two fields, so field 4 needs an
    // empty third one and gives "a|b||value". An empty text counts as one empty field, which is
    // why field 2 of it gives "|value".
    const char16_t* expected;
  } cases[] = {{u"a|b", 4, u"a|b||value"}, {u"a|b", 2, u"a|value"}, {u"", 1, u"value"},
               {u"", 2, u"|value"},        {u"a|b|c", 1, u"value|b|c"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text) + " field " + std::to_string(c.index));
    EXPECT_EQ(ReplaceField(c.text, c.index, u"value", u'|'), c.expected);
  }
}

TEST(RpUtilsTest, NamesAndExtensions) {
  EXPECT_EQ(DottedExtension(u"pdf"), u".pdf");
  EXPECT_EQ(DottedExtension(u".pdf"), u".pdf");
  EXPECT_EQ(DottedExtension(u""), u"");

  // The class name without its leading T is the stem of the generated names, so this local class
  // has to be called exactly this.
  class TRpLabel : public TComponent {
   public:
    DARUZ_CLASS_NAME(TRpLabel)
    using TComponent::TComponent;
  };
  TComponent report(nullptr);
  (new TRpLabel(&report))->SetName(u"RpLabel1");
  (new TRpLabel(&report))->SetName(u"rplabel7");
  (new TRpLabel(&report))->SetName(u"RpLabelTotal");
  // The new number is one above the highest in use, not the first free one: 1 and 7 are taken, so
  // 8 follows although 2 to 6 are free. The lower-case name counts too, and RpLabelTotal has no
  // number to count.
  auto* fresh = new TRpLabel(&report);
  EXPECT_EQ(UniqueControlName(fresh), u"RpLabel8");
  // Without an owner there are no sibling names to be unique among, so the call throws instead of
  // returning a name.
  TRpLabel orphan(nullptr);
  EXPECT_THROW(UniqueControlName(&orphan), EComponentError);
}

TEST(RpUtilsTest, RectangleGeometry) {
  // The smaller of the two ratios is used, 300 / 100 = 3 rather than 300 / 50 = 6, giving 300 x
  // 150. Centring then halves the spare height: (300 - 150) / 2 = 75.
  EXPECT_EQ(ScaleRectToFit(Rect(0, 0, 100, 50), Rect(0, 0, 300, 300), false), Rect(0, 0, 300, 150));
  EXPECT_EQ(ScaleRectToFit(Rect(0, 0, 100, 50), Rect(0, 0, 300, 300), true), Rect(0, 75, 300, 225));
  // The factor is 50 / 100, so the result is 25 x 50. The spare width of 75 halves to 37.5 and the
  // fraction is dropped: the left edge is 10 + 37 = 47.
  EXPECT_EQ(ScaleRectToFit(Rect(0, 0, 50, 100), Rect(10, 10, 110, 60), true), Rect(47, 10, 72, 60));
  // The second rectangle is four margins, not a position: the right edge becomes 100 - 3 and the
  // bottom 100 - 4.
  EXPECT_EQ(ShrinkRect(Rect(0, 0, 100, 100), Rect(1, 2, 3, 4)), Rect(1, 2, 97, 96));
  EXPECT_EQ(ExpandRect(Rect(10, 10, 20, 20), Rect(1, 2, 3, 4)), Rect(9, 8, 23, 24));
  EXPECT_EQ(MoveRectTo(Rect(10, 10, 20, 30), 0, 5), Rect(0, 5, 10, 25));
}

TEST(RpUtilsTest, PointLists) {
  TPointArray square = {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};
  EXPECT_EQ(BoundsOfPoints(square), Rect(0, 0, 10, 10));
  TPointArray turned = square;
  // As y grows downwards, 90 degrees turns counter-clockwise on the screen. A bare turn about the
  // origin would put (10, 0) at (0, -10); the expected points stay in the square's old place.
  RotatePoints(turned, 90);
  EXPECT_EQ(turned[1], Point(0, 0)) << "(10, 0) goes to (0, 0)";
  EXPECT_EQ(turned[0], Point(0, 10)) << "(0, 0) goes to (0, 10)";

  TPointArray wide = {Point(0, 0), Point(20, 10)};
  // The ratios are 40 / 20 = 2 and 40 / 10 = 4. The smaller one serves both axes, so the result is
  // 40 x 20 at the target's top left corner; stretching below uses each ratio on its own axis.
  ScalePointsToRect(wide, Rect(100, 100, 140, 140));
  EXPECT_EQ(wide, (TPointArray{Point(100, 100), Point(140, 120)})) << "proportions kept";
  TPointArray stretched = {Point(0, 0), Point(20, 10)};
  StretchPointsToRect(stretched, Rect(100, 100, 140, 140));
  EXPECT_EQ(stretched, (TPointArray{Point(100, 100), Point(140, 140)}));
  TPointArray flat = {Point(5, 5), Point(25, 5)};
  // The points span 20 x 0, so a ratio of heights would divide by zero. The factor is 10 / 20, and
  // the corner (5, 5) moves to (0, 0).
  ScalePointsToRect(flat, Rect(0, 0, 10, 10));
  EXPECT_EQ(flat, (TPointArray{Point(0, 0), Point(10, 0)})) << "a zero height takes the width's factor";
  TPointArray centred = {Point(0, 0), Point(10, 4)};
  // The spare room is 11 x 7; its halves 5.5 and 3.5 lose their fractions, so the points move by
  // 105 and 103.
  CenterPointsInRect(centred, Rect(100, 100, 121, 111));
  EXPECT_EQ(centred, (TPointArray{Point(105, 103), Point(115, 107)}));
}

TEST(RpUtilsTest, JustifyBlanksWidenGapsFromTheRight) {
  RawByteString text = "a b c";
  // The position starts at the end of the text and is handed from call to call, so successive
  // blanks go to the next gap on the left and begin again at the right once the leftmost gap is
  // widened.
  int pos = static_cast<int>(text.size());
  const char* expected[] = {"a b  c", "a  b  c", "a  b   c", "a   b   c"};
  for (const char* step : expected) {
    ASSERT_TRUE(InsertJustifyBlank(text, pos));
    EXPECT_EQ(text, step);
  }
  // Blanks before the first word and white space after the last are not gaps. With nothing to
  // widen the call returns false and leaves the text alone, which lets a filling loop end.
  RawByteString word = "  word\t";
  pos = static_cast<int>(word.size());
  EXPECT_FALSE(InsertJustifyBlank(word, pos));
  EXPECT_EQ(word, "  word\t");
}

// Widths rounded once per text, as printed: a blank is 4.4 units, so n blanks add more than
// n times the rounded width of one. The justified text never passes its room.
TEST(RpUtilsTest, JustifyingStopsWithinTheRoomWhenWidthsAreRoundedPerText) {
  // The sum stays fractional until the end: five blanks add 22 units, while five times the rounded
  // width of one would be 20.
  const auto width = [](std::string_view t) {
    double units = 0;
    for (char c : t) units += c == ' ' ? 4.4 : 7.0;
    return static_cast<std::int64_t>(units + 0.5);
  };
  // The text starts at 8 * 7 + 3 * 4.4 = 69.2 units. In a room of 180 there is space for 25 more
  // blanks, 179.2 in all; dividing the 111 left by a rounded blank of 4 would allow 27 and reach
  // 188.
  for (std::int64_t room : {75, 101, 130, 180}) {
    SCOPED_TRACE(room);
    RawByteString text = "ab cd ef gh";
    JustifyToRoom(text, room, width);
    EXPECT_LE(width(text), room);
    // One blank more would pass the room, so stopping too early fails as well.
    EXPECT_GT(width(text + " "), room);
  }
}

class MeasuredTest : public ::testing::Test {
 protected:
  // The metrics are installed by pointer and belong to the fixture, so TearDown has to put the
  // previous ones back before the fixture is destroyed.
  void SetUp() override { previous_ = SetTextMetrics(&fixed_); }
  void TearDown() override { SetTextMetrics(previous_); }
  TRpFixedTextMetrics fixed_{10, 16, 4};
  TRpTextMetrics* previous_ = nullptr;
};

TEST_F(MeasuredTest, TextExtentTurnsWithTheAngle) {
  TFont font;
  // Three bytes of 10 pixels make 30, and the height is 16 + 4 = 20. A quarter turn swaps the two,
  // a half turn keeps them.
  EXPECT_EQ(MeasureTextExtent("abc", font), (TSize{30, 20}));
  EXPECT_EQ(MeasureTextExtent("abc", font, 90), (TSize{20, 30}));
  EXPECT_EQ(MeasureTextExtent("abc", font, 180), (TSize{30, 20}));
  FinalizeRpUtils();  // the next use makes the shared bitmap afresh
  EXPECT_EQ(SharedMeasureBitmap()->Width(), 1);
  EXPECT_EQ(SharedMeasureBitmap()->BitsPerPixel(), 32);
}

// Measures at the font's own resolution: the height is the font's pixel height.
class ResolutionMetrics final : public TRpTextMetrics {
 public:
  // The width depends on the resolution, so measuring at the wrong one shows: a byte is 12 pixels
  // wide at 96 per inch and 37 at 300.
  int CharWidth(const TFont& font, std::uint8_t) override { return font.PixelsPerInch() / 8; }
  int TextHeight(const TFont& font) override { return -font.Height(); }
  TRpOutlineMetrics OutlineMetrics(const TFont&) override { return {}; }
};

TEST(RpUtilsTest, TextExtentIsTakenAtTheMeasuringResolution) {
  ResolutionMetrics metrics;
  TRpTextMetrics* previous = SetTextMetrics(&metrics);
  const int measuring = SharedMeasureBitmap()->Canvas()->Font()->PixelsPerInch();
  const struct {
    int pixelsPerInch;
    int size;
  } cases[] = {{measuring, 12}, {300, 12}, {72, 30}, {measuring, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelsPerInch);
    TFont font;
    font.SetPixelsPerInch(c.pixelsPerInch);
    font.SetSize(c.size);
    // The expected extent is that of the same point size at the measuring resolution. Taking the
    // font's own 300 per inch would give "ab" a width of 2 * 37 = 74.
    TFont atMeasuring;
    atMeasuring.SetPixelsPerInch(measuring);
    atMeasuring.SetSize(c.size);
    EXPECT_EQ(MeasureTextExtent("ab", font), (TSize{2 * (measuring / 8), -atMeasuring.Height()}));
    EXPECT_EQ(font.PixelsPerInch(), c.pixelsPerInch);  // the font measured keeps its own
  }
  // The installed metrics are a local object, so they must be replaced before the test returns.
  SetTextMetrics(previous);
}

TEST(RpUtilsTest, HexTextLoadsTheSharedBitmap) {
  const std::vector<std::uint32_t> pixels = {0x00102030, 0x00405060};
  TBitmap source;
  TStringStream file(EncodeBitmap32File(2, 1, pixels));
  source.LoadFromStream(&file);
  TMemoryStream stored;
  source.WriteData(&stored);
  // Writing leaves the position at the end, where reading to the end would yield nothing.
  stored.SetPosition(0);
  String hex;
  // The cast keeps bytes above 127 from turning negative where char is signed.
  for (char c : stored.ReadToEnd()) hex += Win1252ToString(HexOfByte(static_cast<std::uint8_t>(c)));
  // Lower-case digits are accepted and the odd digit at the end is ignored. The result is the
  // shared bitmap itself, so the caller must not delete it.
  TRpBitmap* loaded = LoadBitmapFromHex(LowerCase(hex) + u"F");
  EXPECT_EQ(loaded, SharedMeasureBitmap());
  ASSERT_EQ(loaded->Width(), 2);
  EXPECT_EQ(loaded->ScanLine(0)[1], 0x00405060u);
  EXPECT_THROW(LoadBitmapFromHex(u"zz"), EConvertError);
}

TEST(RpUtilsTest, RotatedBitmapsTakeTheirPixelsFromTheTurnedSource) {
  auto source = CreateBitmap32(4, 4);
  // Each pixel holds its own place, row in the high hexadecimal digit and column in the low one:
  // 0x12 is row 1, column 2.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source->ScanLine(y)[x] = static_cast<std::uint32_t>(y * 16 + x);
  source->SetTransparent(true);
  source->SetTransparentColor(clLime);
  auto turned = CreateRotatedBitmap(*source, 180);
  ASSERT_EQ(turned->Width(), 3);  // the turned corners (0,0)..(3,3) span 3 x 3
  ASSERT_EQ(turned->Height(), 3);
  // For the half turn, pixel (x, y) comes from source (2 - x, 2 - y), so the source's last row and
  // column do not appear.
  EXPECT_EQ(turned->ScanLine(0)[0], 0x22u) << "source (2, 2)";
  EXPECT_EQ(turned->ScanLine(2)[2], 0x00u) << "source (0, 0)";
  EXPECT_EQ(turned->ScanLine(1)[2], 0x10u) << "source (0, 1)";
  EXPECT_TRUE(turned->Transparent());
  EXPECT_EQ(turned->TransparentColor(), clLime);
  auto same = CreateRotatedBitmap(*source, 0);
  EXPECT_EQ(same->ScanLine(1)[2], 0x12u);
}

class ReportLogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetReportLogFolder(dir_.Path()); }
  void TearDown() override { SetReportLogFolder(u""); }
  ScratchDir dir_;
};

TEST_F(ReportLogTest, LinesAreAppendedAndFailuresStayInside) {
  EXPECT_EQ(ReportLogFileName(), dir_.File(u"rplib.log"));
  WriteReportLog(u"Erro na preparação");
  WriteReportLog(u"second");
  // The log is compared as bytes because its text is Windows-1252, one byte for each accented
  // letter. The match has to cover the whole content, so a third line would fail.
  const RawByteString log = ReadFileBytes(dir_.File(u"rplib.log"));
  EXPECT_TRUE(std::regex_match(log, std::regex("\\d\\d:\\d\\d:\\d\\d: Erro na prepara\xE7\xE3o\r\n\\d\\d:\\d\\d:\\d\\d: second\r\n")))
      << log;
  struct stat info;
  ASSERT_EQ(::stat(SysPath(dir_.File(u"rplib.log")).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  DeleteReportLog();
  EXPECT_FALSE(FileExists(dir_.File(u"rplib.log")));

  // A link in the log's place is neither followed nor deleted.
  WriteFileBytes(dir_.File(u"target"), "keep");
  ASSERT_EQ(::symlink(SysPath(dir_.File(u"target")).c_str(), SysPath(dir_.File(u"rplib.log")).c_str()), 0);
  WriteReportLog(u"through the link");
  DeleteReportLog();
  EXPECT_EQ(ReadFileBytes(dir_.File(u"target")), "keep");
  // Unlike stat, lstat looks at the link itself, so success means that the link is still there.
  EXPECT_EQ(::lstat(SysPath(dir_.File(u"rplib.log")).c_str(), &info), 0);

  SetReportLogFolder(dir_.File(u"missing/folder"));
  WriteReportLog(u"nowhere to go");  // no exception
}

TEST(TempFilesTest, NamesAreCreatedPrivatelyAndTheRegisterDeletesThem) {
  const String a = NewTempFileName();
  const String b = NewTempFileName();
  EXPECT_NE(a, b);
  EXPECT_TRUE(StartsStr(GetTempFolder(), a));
  EXPECT_TRUE(std::regex_match(StringToUtf8(ExtractFileName(a)), std::regex("~bq\\d{1,10}\\.tmp")));
  EXPECT_EQ(ExtractFilePath(a), ExtractFilePath(b)) << "one private folder";
  struct stat info;
  // The file already exists when its name is returned, which keeps the name taken. The mask
  // removes the file type bits before the permissions are compared.
  ASSERT_EQ(::stat(SysPath(a).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(SysPath(ExcludeTrailingPathDelimiter(ExtractFilePath(a))).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  RegisterTempFile(a);
  RegisterTempFile(b);
  UnregisterTempFile(UpperCase(b));  // ignoring case
  // The exact comparison needs a register that was empty before this test, so tests that register
  // names have to clean up after themselves.
  EXPECT_EQ(RegisteredTempFiles(), std::vector<String>{a});
  // No longer registered, this file would be left behind by DeleteTempFiles and keep the folder
  // from being empty, so it is deleted by hand.
  DeleteFile(b);
  DeleteTempFiles();
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(DirectoryExists(ExtractFilePath(a))) << "the empty private folder goes too";
  EXPECT_TRUE(RegisteredTempFiles().empty());
}

// The library's unload at exit runs after the main thread's own cleanup.
TEST(RpUtilsExitTest, FinalizingAtExitAfterTheThreadsCleanupEndsCleanly) {
  // In this style the child process runs the test program anew instead of continuing from a bare
  // fork, so it does not inherit state from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Using the bitmap first gives the main thread something to clean up. Exit destroys thread-local
  // objects before it runs the atexit handlers, so the finalizing call meets a thread already
  // cleaned.
  EXPECT_EXIT(
      {
        SharedMeasureBitmap();
        std::atexit([] { FinalizeRpUtils(); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Two threads running reports at once: each measures in its own font, and the register of
// temporary files keeps every name both add.
TEST(RpUtilsThreadsTest, TwoThreadsMeasureAndRegisterWithoutMixingUp) {
  // One record per thread: the main thread fills in the extent measured alone, then each thread
  // writes just its own counter and names. They are read after the join, so they need no lock.
  struct Measurer {
    const char16_t* face;
    int size;
    TSize alone{};
    int wrong = 0;
    std::vector<String> names{};
  } measurers[] = {{.face = u"Arial", .size = 8}, {.face = u"Courier New", .size = 30}};
  for (Measurer& m : measurers) {
    TFont font;
    font.SetName(m.face);
    font.SetSize(m.size);
    m.alone = MeasureTextExtent("WWWW iiii", font);
  }
  // If both fonts measured alike, a mix-up between the threads would go unnoticed.
  ASSERT_NE(measurers[0].alone, measurers[1].alone);
  // Names may be registered already, so the count is checked as growth: 2 threads * 200 names =
  // 400.
  const std::size_t before = RegisteredTempFiles().size();
  std::vector<std::thread> threads;
  for (Measurer& m : measurers)
    threads.emplace_back([&m] {
      TFont font;
      font.SetName(m.face);
      font.SetSize(m.size);
      for (int i = 0; i < 3000; ++i)
        if (MeasureTextExtent("WWWW iiii", font) != m.alone) ++m.wrong;
      for (int i = 0; i < 200; ++i) {
        m.names.push_back(NewTempFileName());
        RegisterTempFile(m.names.back());
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(measurers[0].wrong, 0);
  EXPECT_EQ(measurers[1].wrong, 0);
  const std::vector<String> registered = RegisteredTempFiles();
  EXPECT_EQ(registered.size(), before + 400);
  // A set drops repeated names, so equal sizes mean that no name was given out twice.
  std::set<String> distinct(registered.begin(), registered.end());
  EXPECT_EQ(distinct.size(), registered.size());
  for (const Measurer& m : measurers)
    for (const String& name : m.names) EXPECT_TRUE(distinct.count(name)) << StringToUtf8(name);
  DeleteTempFiles();
}

}  // namespace

#include "platform/db/MemDataSet.h"

namespace {

TEST(PrintableFieldTextTest, BlobsGiveTheirContentOtherFieldsTheirDisplayText) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add(u"OBS", TFieldType::ftMemo);
  ds->FieldDefs().Add(u"NOME", TFieldType::ftString, 20);
  ds->CreateDataSet();
  // The record is not posted: the texts are read back from the row still being edited.
  ds->Append();
  ds->FieldByName(u"OBS")->SetAsString(u"linha 1\r\nação");
  ds->FieldByName(u"NOME")->SetAsString(u"José");
  // The memo's own content comes back in Windows-1252 with its line break kept.
  EXPECT_EQ(PrintableFieldText(ds->FieldByName(u"OBS")), "linha 1\r\na\xE7\xE3o");
  EXPECT_EQ(PrintableFieldText(ds->FieldByName(u"NOME")), "Jos\xE9");
  ds->FieldByName(u"OBS")->OnGetText = [](TField&, String& text, bool) { text = u"(memo)"; };
  EXPECT_EQ(PrintableFieldText(ds->FieldByName(u"OBS")), "(memo)") << "a handler makes it display text";
}

}  // namespace
