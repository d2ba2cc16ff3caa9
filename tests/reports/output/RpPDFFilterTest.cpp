// The PDF writer byte by byte: formatting rules, object numbering and the document frame, the
// operators of every page object, text placement, fonts, images, outputs and failures.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FileSizeLimit.h"
#include "OutputTestSupport.h"
#include "ScratchDir.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpPDFFilter.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

// ---------------------------------------------------------------- reading the output

std::vector<std::string> Lines(const std::string& text) {
  // The line breaks are dropped, and a last piece without one is kept: "a\r\nb" and "a\r\nb\r\n"
  // both give a and b. An empty text gives no lines, so a page that draws nothing can be compared
  // with an empty list.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Where object n begins ("n 0 obj" at the start of a line); npos when absent.
std::size_t ObjectAt(const std::string& pdf, int n) {
  // The line break in front keeps object 1 from being found inside "11 0 obj". Object 1 has one
  // too, since the "%PDF-1.2" line stands before it. The 2 added below skips that break, so the
  // result is the offset of the number itself, as the cross-reference table needs it.
  const std::string head = "\r\n" + std::to_string(n) + " 0 obj";
  const std::size_t at = pdf.find(head);
  return at == std::string::npos ? at : at + 2;
}

// The text of object n, its "endobj" line included.
std::string ObjectText(const std::string& pdf, int n) {
  // The 8 added to the end is the length of "endobj" with its line break. An absent object gives
  // an empty text, in which later searches find nothing, so the calling check fails instead of
  // reading elsewhere in the document.
  const std::size_t at = ObjectAt(pdf, n);
  if (at == std::string::npos) return {};
  const std::size_t end = pdf.find("endobj\r\n", at);
  return pdf.substr(at, end + 8 - at);
}

// The data of object n's stream.
std::string StreamOf(const std::string& pdf, int n) {
  // Searching from the start of the object meets the opening "stream" before the one inside
  // "endstream". The line break in front of "endstream" stays in the result, and the length
  // objects count it too. Object n must exist; absence is not checked here.
  const std::size_t at = ObjectAt(pdf, n);
  const std::size_t start = pdf.find("stream\r\n", at) + 8;
  return pdf.substr(start, pdf.find("endstream\r\n", start) - start);
}

// The number after key in text ("/Contents 6 0 R" gives 6).
int NumberAfter(const std::string& text, const std::string& key) {
  // A missing key gives 0, which is no usable object number, as entry 0 of the table is the free
  // one. std::stoi skips leading blanks and stops at the first character that is no digit. Keys
  // that end in a number need a closing blank: "/F1 " does not match "/F10 ".
  const std::size_t at = text.find(key);
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + key.size()));
}

// The page objects listed by the page tree (object 3).
std::vector<int> Kids(const std::string& pdf) {
  // Both steps rely on the exact spacing: "/Kids [ " is 8 characters long and " 0 R " is 5. For "[
  // 5 0 R 8 0 R ]" the position goes from the 5 to the 8 and then to the bracket, which ends the
  // loop. An empty tree, "[ ]", starts on the bracket and gives no pages.
  const std::string tree = ObjectText(pdf, 3);
  std::vector<int> kids;
  std::size_t at = tree.find("/Kids [ ") + 8;
  while (tree[at] != ']') {
    kids.push_back(std::stoi(tree.substr(at)));
    at = tree.find(" 0 R ", at) + 5;
  }
  return kids;
}

// The content stream of page index (0-based).
std::string PageContent(const std::string& pdf, int index) {
  // The way leads from the page tree to the page object, from there to the number after "/Contents
  // ", and on to that object's stream. An index beyond the last page throws from at().
  return StreamOf(pdf, NumberAfter(ObjectText(pdf, Kids(pdf).at(static_cast<std::size_t>(index))), "/Contents "));
}

// The search goes on one character after each hit, so overlapping hits count as well.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------- writing

// Fixed creation date: 2024-01-02 03:04:05.
class PdfTest : public ::testing::Test {
 protected:
  // The fixed clock makes the creation date, and with it the whole output, the same in each run,
  // so documents can be compared byte by byte. The paper of 210 by 297 comes out as 595.5 by
  // 842.25 points, the same as the 794 by 1123 pixels AddPage uses by default, at 0.75 point a
  // pixel.
  PdfTest() : clock_(EncodeDateTime(2024, 1, 2, 3, 4, 5, 0)), scoped_(clock_) {
    storage_->SetPaperWidth(210);
    storage_->SetPaperHeight(297);
  }

  // A new filter is made for each call, so no state is carried over between two documents. The
  // setup runs after the progress display is switched off and before the pages are written. If
  // writing fails, the filter is deleted before the exception goes on to the test, and the partial
  // output is lost; tests that look at it build their own filter and stream.
  std::string Write(const std::function<void(TRpPDFFilter&)>& setup = {}) {
    auto* filter = new TRpPDFFilter(nullptr);
    filter->SetShowProgress(false);
    if (setup) setup(*filter);
    TMemoryStream out;
    try {
      filter->FilterPages(storage_.Get(), &out);
    } catch (...) {
      delete filter;
      throw;
    }
    delete filter;
    return out.DataString();
  }

  // A new A4 page added to the storage after build has drawn on it.
  void AddPage(const std::function<void(TRpGraphicSurface&)>& build, int width = 794, int height = 1123) {
    // build runs at once, inside this call, so a lambda passed here may capture local variables by
    // reference. The page goes into the storage with its drawing complete.
    auto page = std::make_shared<TRpGraphicSurface>();
    page->SetWidth(width);
    page->SetHeight(height);
    build(*page);
    storage_->Add(page);
  }

  // scoped_ is built from clock_, so clock_ must be declared first; it then also outlives scoped_.
  FakeClock clock_;
  ScopedClock scoped_;
  HeldStorage storage_;
};

// ---------------------------------------------------------------- formatting rules

TEST(PdfFormatTest, NumbersAndReferencesAreWrittenByTheDocumentsRules) {
  // At most four decimals are written and trailing zeros are dropped: 0.50196 rounds to 0.5020 and
  // becomes 0.502. A value that rounds to zero loses its sign, so -0.00001 is 0 and not -0.
  struct Case {
    double value;
    const char* text;
  } floats[] = {{0.75, "0.75"}, {2, "2"},        {0.50196, "0.502"}, {0, "0"},     {-0.00001, "0"},
                {842.25, "842.25"}, {-1.5, "-1.5"}, {1e9, "1000000000"}, {0.00005, "0.0001"}, {100.10001, "100.1"}};
  for (const Case& c : floats) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TRpPDFFilter::PDF_FloatToStr(c.value), c.text);
  }
  // A pixel is 0.75 point: 1123 x 0.75 = 842.25. PDF_Zeros fills up to the width but never cuts,
  // so a number of 11 digits keeps all of them in a field of 10.
  EXPECT_DOUBLE_EQ(TRpPDFFilter::PDF_PixelsToPoints(1123), 842.25);
  EXPECT_EQ(TRpPDFFilter::PDF_Zeros(1234, 10), "0000001234");
  EXPECT_EQ(TRpPDFFilter::PDF_Zeros(12345678901, 10), "12345678901");
  EXPECT_EQ(TRpPDFFilter::PDF_IndirectObjStr(7), "7 0 R");
  // The 600 milliseconds are dropped, not rounded up: the seconds stay 07.
  FakeClock clock(EncodeDateTime(2024, 11, 5, 9, 8, 7, 600));
  ScopedClock scoped(clock);
  EXPECT_EQ(TRpPDFFilter::PDF_CurrentDateTimeStr(), "D:20241105090807");
}

TEST(PdfFormatTest, NumbersKeepTheirTextAtTheEdgesOfTheRules) {
  // Whole quarters take a short way; everything else rounds at the fourth decimal as the
  // decimal value of the double, not as value x 10000 would.
  struct Case {
    // The rows cover signs, carries and values without a number form. 2.99995 carries through all
    // its decimals into 3, and -0.00004 rounds to a plain 0 while -0.00005 still gives -0.0001.
    // Infinities and NaN are written as 0, because a PDF number can express neither.
    double value;
    const char* text;
  } cases[] = {
      {-0.0, "0"},
      {0.25, "0.25"},
      {-0.25, "-0.25"},
      {-0.5, "-0.5"},
      {-0.75, "-0.75"},
      {-1, "-1"},
      {-1.25, "-1.25"},
      {999999999999999.75, "999999999999999.75"},
      {-1e15, "-1000000000000000"},
      {1.5e15, "1500000000000000"},
      {1e20, "100000000000000000000"},
      {-1e20, "-100000000000000000000"},
      {0.00004, "0"},
      {-0.00004, "0"},
      {-0.00005, "-0.0001"},
      {-0.00006, "-0.0001"},
      {0.00015, "0.0001"},  // just below the half in binary
      {0.00025, "0.0003"},  // just above it
      {0.12345, "0.1235"},
      {0.12355, "0.1235"},
      {1.00005, "1.0001"},
      {2.99995, "3"},
      {9.99995, "10"},
      {-9.99995, "-10"},
      {1.0 / 3, "0.3333"},
      {-2.0 / 3, "-0.6667"},
      {0.7500001, "0.75"},
      {0.74999999, "0.75"},
      {123456.78905, "123456.7891"},
      {128 / 255.0, "0.502"},
      {3 / 255.0 * 0.75, "0.0088"},
      {1e-300, "0"},
      {-1e-300, "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TRpPDFFilter::PDF_FloatToStr(c.value), c.text);
  }
  // PDF numbers have no exponent form, so the digits are written out in full: a 1 and 300 more
  // digits. They are the digits of the double nearest to 1e300, which is why 525 shows up after
  // the zeros.
  const std::string huge = TRpPDFFilter::PDF_FloatToStr(1e300);
  EXPECT_EQ(huge.size(), 301u);
  EXPECT_EQ(huge.substr(0, 20), "10000000000000000525");
}

TEST(PdfFormatTest, TextsAreEscapedAsWindows1252Bytes) {
  // Parentheses and the backslash get a backslash in front, as they would otherwise end or change
  // a PDF string. Bytes under 0x20 and the byte 0x7F become a backslash and three octal digits: a
  // tab is 9, so \011, and 0x7F is 127, so \177. Bytes from 0x80 up pass unchanged. The text with
  // a zero byte needs its length given, or the string would end there.
  struct Case {
    std::string text, encoded;
  } cases[] = {
      {"A\xE7\xE3o (teste)", "A\xE7\xE3o \\(teste\\)"},
      {"a(b)c", "a\\(b\\)c"},
      {"c:\\dir", "c:\\\\dir"},
      {"tab\there", "tab\\011here"},
      {std::string("nul\0x", 5), "nul\\000x"},
      {"\x7F\x1F", "\\177\\037"},
      {"\xE7\xE3\x80\xFF", "\xE7\xE3\x80\xFF"},  // ç, ã, euro sign, ÿ
      {"", ""},
      {"((", "\\(\\("},
      {"\\", "\\\\"},
      {"ab\x01", "ab\\001"},
      {")x(", "\\)x\\("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(TRpPDFFilter::PDF_EncodeText(c.text), c.encoded);
  }
}

// ---------------------------------------------------------------- the document frame

// The expected document from its body: the cross-reference table and trailer are computed from
// where each "n 0 obj" stands.
std::string WithTable(const std::string& body, int objects) {
  // Entry 0 is the free entry, so the table has one line more than there are objects, and /Size
  // says the same. A line is 20 bytes long: ten digits, a blank, five digits, a blank, a letter
  // and the line break. The table follows the body directly, so body.size() is the offset for
  // startxref.
  std::string table = "xref\r\n0 " + std::to_string(objects + 1) + "\r\n0000000000 65535 f\r\n";
  for (int n = 1; n <= objects; ++n) {
    const std::size_t at = ObjectAt(body, n);
    EXPECT_NE(at, std::string::npos) << n;
    table += TRpPDFFilter::PDF_Zeros(static_cast<std::int64_t>(at), 10) + " 00000 n\r\n";
  }
  return body + table + "trailer\r\n<<\r\n/Size " + std::to_string(objects + 1) +
         "\r\n/Root 2 0 R\r\n/Info 1 0 R\r\n>>\r\nstartxref\r\n" + std::to_string(body.size()) + "\r\n%%EOF\r\n";
}

TEST_F(PdfTest, AnEmptyStorageWritesAnEmptyPageTreeOfThePaperSize) {
  // With no pages the document still has four objects, and the page tree takes its size from the
  // storage's paper. The creator is the filter's default; the title and the other empty texts have
  // no line.
  const std::string body =
      "%PDF-1.2\r\n"
      "1 0 obj <<\r\n/CreationDate(D:20240102030405)\r\n/Creator(BrumelReport 3.99x)\r\n>> endobj\r\n"
      "2 0 obj <<\r\n/Type/Catalog\r\n/Pages 3 0 R\r\n>> endobj\r\n"
      "4 0 obj <<\r\n/ProcSet [ /PDF/Text/ImageB ]\r\n/Font <<\r\n>>\r\n/XObject <<\r\n>>\r\n>> endobj\r\n"
      "3 0 obj <<\r\n/Type/Pages\r\n/Count 0\r\n/MediaBox [ 0 0 595.5 842.25 ]\r\n/Kids [ ]\r\n>> endobj\r\n";
  EXPECT_EQ(Write(), WithTable(body, 4));
  storage_->SetOrientation(2);  // landscape: the oriented paper size
  EXPECT_NE(Write().find("/MediaBox [ 0 0 842.25 595.5 ]"), std::string::npos);
}

TEST_F(PdfTest, ObjectsAreNumberedInTheOrderTheyAreHandedOut) {
  AddPage([](TRpGraphicSurface& page) {
    page.Font()->SetName(u"Arial");
    page.TextOut(10, 10, "x");
  });
  const std::string pdf = Write();
  // 1 information, 2 catalog, 3 page tree (reserved), 4 resources (reserved), 5 page,
  // 6 contents, 7 its length, 8 the font, 9 its descriptor; written 1 2 5 6 7 8 9 4 3.
  std::vector<std::size_t> at;
  // The list is the expected order in the file, so the loops below check that the offsets exist
  // and rise. The resources and the page tree get their numbers early, because pages refer to
  // them, but are written last, when the fonts and pages they list are known. The length follows
  // its stream for the same reason: it is known once the data is written.
  for (int n : {1, 2, 5, 6, 7, 8, 9, 4, 3}) at.push_back(ObjectAt(pdf, n));
  for (std::size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i;
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << i;
  EXPECT_NE(pdf.find("xref\r\n0 10\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Size 10\r\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 5).find("/Contents 6 0 R"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("/Length 7 0 R"), std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 7), "7 0 obj\r\n" + std::to_string(StreamOf(pdf, 6).size()) + "\r\nendobj\r\n");
  EXPECT_NE(ObjectText(pdf, 4).find("/Font <<\r\n/F1 8 0 R\r\n>>"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 8).find("/FontDescriptor 9 0 R/Encoding/WinAnsiEncoding\r\n"), std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 5),
            "5 0 obj <<\r\n/Type/Page\r\n/Parent 3 0 R\r\n/Resources 4 0 R\r\n/MediaBox [ 0 0 595.5 842.25 ]\r\n"
            "/Contents 6 0 R\r\n>> endobj\r\n");
}

TEST_F(PdfTest, PagesCarryTheirOwnSizeAndTheTreeTheLastOne) {
  // An empty page takes three numbers, for the page, its contents and their length, so after the
  // four fixed objects the pages are 5, 8 and 11. The last page of 400 by 200 pixels gives 300 by
  // 150 points, and the page tree repeats that size.
  AddPage([](TRpGraphicSurface&) {});
  AddPage([](TRpGraphicSurface&) {}, 1123, 794);
  AddPage([](TRpGraphicSurface&) {}, 400, 200);
  const std::string pdf = Write();
  const std::vector<int> kids = Kids(pdf);
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_NE(ObjectText(pdf, kids[0]).find("/MediaBox [ 0 0 595.5 842.25 ]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, kids[1]).find("/MediaBox [ 0 0 842.25 595.5 ]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, kids[2]).find("/MediaBox [ 0 0 300 150 ]"), std::string::npos);
  const std::string tree = ObjectText(pdf, 3);
  EXPECT_NE(tree.find("/Count 3\r\n/MediaBox [ 0 0 300 150 ]\r\n/Kids [ 5 0 R 8 0 R 11 0 R ]\r\n"), std::string::npos)
      << tree;
}

TEST_F(PdfTest, DocumentInformationTextsAreEscapedAndEmptyOnesLeftOut) {
  // The title has a bracket pair, a backslash and a letter outside ASCII: the first three are
  // escaped, and the ç becomes the single byte E7. Clearing the creator removes a line the filter
  // would otherwise write by default.
  const std::string pdf = Write([](TRpPDFFilter& filter) {
    filter.DocumentInfo()->Title = u"Boletos (lote 3) \\ março";
    filter.DocumentInfo()->Author = u"Financeiro";
    filter.DocumentInfo()->Creator.clear();
  });
  EXPECT_EQ(ObjectText(pdf, 1),
            "1 0 obj <<\r\n/CreationDate(D:20240102030405)\r\n/Title(Boletos \\(lote 3\\) \\\\ mar\xE7o)\r\n"
            "/Author(Financeiro)\r\n>> endobj\r\n");
}

TEST(PdfFilterSettingsTest, NewFiltersTakeTheDefaultsAndAssignmentsCopy) {
  auto* filter = new TRpPDFFilter(nullptr);
  EXPECT_EQ(filter->DefaultExt(), u".pdf");
  EXPECT_EQ(filter->DisplayName(), LocaleStrings.LS_PDFFormatStr);
  EXPECT_EQ(filter->ImageFormat(), ifJPeg);
  EXPECT_EQ(filter->DocumentInfo()->Creator, u"BrumelReport 3.99x");
  EXPECT_TRUE(filter->DocumentInfo()->Title.empty());
  EXPECT_TRUE(filter->TextControl()->FormFeed);
  TRpPDFFilterDocumentInfo info;
  info.Title = u"T";
  info.Producer = u"P";
  // The assignment replaces the whole set of texts. The creator was never set in info, so the
  // default one of the filter is gone afterwards rather than kept.
  filter->SetDocumentInfo(&info);
  EXPECT_EQ(filter->DocumentInfo()->Title, u"T");
  EXPECT_EQ(filter->DocumentInfo()->Producer, u"P");
  EXPECT_TRUE(filter->DocumentInfo()->Creator.empty());
  filter->SetDocumentInfo(nullptr);
  EXPECT_TRUE(filter->DocumentInfo()->Producer.empty());
  // Null does not bring back what a new filter starts with: FormFeed was true above and is false
  // after this.
  filter->SetTextControl(nullptr);
  EXPECT_FALSE(filter->TextControl()->FormFeed);
  EXPECT_EQ(filter->TextControl()->TabSize, 8);
  TRpPDFFilterPageSetup setup;
  setup.ColumnCount = 3;
  setup.Margins.Left = 20;
  filter->SetPageSetup(&setup);
  EXPECT_EQ(filter->PageSetup()->ColumnCount, 3);
  EXPECT_EQ(filter->PageSetup()->Margins.Left, 20);
  filter->SetPageSetup(nullptr);
  EXPECT_EQ(filter->PageSetup()->ColumnCount, 0);
  // The filter is found without being registered by the test, and the case of the extension does
  // not matter: its own is ".pdf".
  EXPECT_EQ(FindSaveFilterByExt(u"boletos.PDF"), filter);
  delete filter;
}

TEST_F(PdfTest, AStreamReceivesOffsetsFromItsFirstByteAndRunsRepeat) {
  AddPage([](TRpGraphicSurface& page) { page.TextOut(10, 10, "um"); });
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  TMemoryStream out;
  // These 11 bytes stand in the stream before the filter starts, and substr(11) below cuts them
  // off again. The offsets must count from the first byte the filter writes, or the second run
  // into an empty stream would not give the same document. Using one filter for both runs also
  // shows that nothing of the first run is left in it.
  out.WriteBuffer(std::string_view("JUNK BEFORE"));
  filter->FilterPages(storage_.Get(), &out);
  EXPECT_EQ(out.Position(), out.Size());
  const std::string all = out.DataString();
  const std::string first = all.substr(11);
  TMemoryStream again;
  filter->FilterPages(storage_.Get(), &again);
  delete filter;
  EXPECT_EQ(again.DataString(), first);
  EXPECT_EQ(first.rfind("%PDF-1.2\r\n", 0), 0u);
  const std::size_t startxref = first.rfind("startxref\r\n");
  // "startxref" with its line break is 11 characters, so the number read here is the offset of the
  // table, and "xref" must stand at it.
  EXPECT_EQ(first.compare(std::stoul(first.substr(startxref + 11)), 6, "xref\r\n"), 0);
  // Skipping the 20 bytes of the free entry leads to the offset of object 1. It is 10, the length
  // of the "%PDF-1.2" line with its break.
  EXPECT_EQ(first.substr(first.find("0000000000 65535 f\r\n") + 20, 10), "0000000010");
}

TEST_F(PdfTest, ASaveThroughTheFileNameWritesTheFile) {
  AddPage([](TRpGraphicSurface& page) { page.TextOut(10, 10, "um"); });
  const std::string expected = Write();
  ScratchDir dir;
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  const String file = dir.File(u"saida.pdf");
  ASSERT_EQ(FindSaveFilterByExt(file), filter);
  filter->SetFileName(file);
  // The upper bound is the largest 32-bit integer, so the range leaves no page out. The result can
  // be compared with the stream output because both are written under the same fixed clock.
  FilterPages(storage_.Get(), filter, 1, 2147483647, u"", RpAllPages);
  EXPECT_EQ(ReadFileBytes(file), expected);
  // The folder does not exist, so creating the file fails, and neither the folder nor the file may
  // appear.
  filter->SetFileName(dir.File(u"missing/saida.pdf"));
  EXPECT_THROW(filter->FilterPages(storage_.Get()), EFCreateError);
  EXPECT_FALSE(FileExists(dir.File(u"missing/saida.pdf")));
  delete filter;
}

TEST_F(PdfTest, AFileTheDiskCannotHoldIsRemovedAndNamedWithTheCause) {
  // Forty pages make the document larger than 8192 bytes, which the check below confirms. It is
  // therefore well over the limit of 4096, and the write is sure to fail.
  for (int i = 0; i < 40; ++i) AddPage([i](TRpGraphicSurface& page) { page.TextOut(10, 10, "pagina " + std::to_string(i)); });
  const std::string expected = Write();
  ASSERT_GT(expected.size(), 8192u);
  ScratchDir dir;
  const String file = dir.File(u"saida.pdf");
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  filter->SetFileName(file);
  {
    // The limit holds to the end of this block. The second run after it has to succeed, so it must
    // not be moved out to the function's scope.
    const FileSizeLimit limit(4096);
    try {
      filter->FilterPages(storage_.Get());
      ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), u"Cannot write file \"" + file + u"\". File too large");
    }
  }
  EXPECT_FALSE(FileExists(file)) << "no partial document left";
  // With room again the same filter writes the whole document.
  filter->FilterPages(storage_.Get());
  EXPECT_EQ(ReadFileBytes(file), expected);
  delete filter;
}

TEST_F(PdfTest, APageTheStorageCannotLoadFailsTheRunAfterAWholeDocument) {
  for (int i = 1; i <= 7; ++i) AddPage([](TRpGraphicSurface& page) { page.TextOut(10, 10, "pagina"); });
  storage_->GetPages(0);  // a read: the pages waiting to be written are in the file
  // Page 2 has left the five-page cache: damage its body in the storage's temporary file.
  const String temp = RegisteredTempFiles().back();
  RawByteString file = ReadFileBytes(temp);
  // The page's length stands in front of its body as four bytes, lowest byte first. The casts to
  // unsigned are needed because a char of 0x80 or more could be negative and would spread its sign
  // over the higher bytes. With the bytes 10 01 00 00 the length is 272, the second page starts at
  // 276, and the loop overwrites the bytes 280 to 299, leaving the second length field intact.
  const std::uint32_t firstLength = static_cast<std::uint8_t>(file[0]) | static_cast<std::uint8_t>(file[1]) << 8 |
                                    static_cast<std::uint8_t>(file[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[3])) << 24;
  const std::size_t second = 4 + firstLength;
  for (std::size_t i = second + 4; i < second + 24; ++i) file[i] = '\xFF';
  {
    // The block closes the stream, so the damaged bytes are in the file before the filter reads
    // it.
    TFileStream damaged(temp, fmOpenWrite);
    damaged.WriteBuffer(file);
  }
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  TMemoryStream out;
  EXPECT_THROW(filter->FilterPages(storage_.Get(), &out), EReadError);
  delete filter;
  const std::string pdf = out.DataString();
  // Page 1 was written, and page 2 failed while it was being loaded, so it is not counted. The
  // document still has its end: the "%%EOF" line is 7 bytes with its break and must be the last
  // thing in the output.
  EXPECT_NE(pdf.find("/Count 1\r\n"), std::string::npos);
  EXPECT_EQ(pdf.size() - pdf.rfind("%%EOF\r\n"), 7u);
}

TEST_F(PdfTest, AFailingPageStillGetsTheDocumentEnd) {
  AddPage([](TRpGraphicSurface& page) { page.TextOut(10, 10, "um"); });
  AddPage([](TRpGraphicSurface& page) {
    auto* text = page.CreateObject<TRpTextObject>();
    text->Font.NameId = 5;  // no such font name on the page
    text->Text = "x";
  });
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  TMemoryStream out;
  EXPECT_THROW(filter->FilterPages(storage_.Get(), &out), EListError);
  delete filter;
  const std::string pdf = out.DataString();
  // Here the failing page counts: it could be loaded, and the error came up while its objects were
  // being written. Compare the test before, where the page could not be loaded and the count stays
  // at 1.
  EXPECT_NE(pdf.find("/Count 2\r\n"), std::string::npos);
  EXPECT_EQ(pdf.size() - pdf.rfind("%%EOF\r\n"), 7u);
}

// ---------------------------------------------------------------- page operators

TRpMetaPen Pen(std::uint8_t style, int width, TRpMetaColor color = {}) {
  // The style is the stored number itself. In the tests below 1 draws an unbroken line and 6 is
  // the clear pen. The default colour comes out as black, "0 0 0 RG".
  TRpMetaPen pen;
  pen.Style = style;
  pen.Width = width;
  pen.Color = color;
  return pen;
}

// Unlike the pen, the brush takes the platform's style and converts it to the stored number. Clear
// brushes are made by passing bsClear.
TRpMetaBrush Brush(TRpMetaColor color, TBrushStyle style = bsSolid) {
  TRpMetaBrush brush;
  brush.Color = color;
  brush.Style = ToMetaBrushStyle(style);
  return brush;
}

TEST_F(PdfTest, EachPageObjectWritesItsOperators) {
  TRpBitmap picture;
  picture.SetSize(2, 2);
  const RawByteString tagged = GraphicToTaggedText(&picture);
  // The objects are written in the order they are created here, so the order of these blocks and
  // that of the expected list below must change together.
  AddPage([&](TRpGraphicSurface& page) {
    auto* pixel = page.CreateObject<TRpPixelObject>();
    pixel->BoundsRect = {5, 5, 6, 6};
    pixel->Color = {0, 128, 255};
    auto* line = page.CreateObject<TRpLineObject>();
    line->FromPoint = {10, 20};
    line->ToPoint = {110, 20};
    line->Pen = Pen(1, 2, {255, 0, 0});
    auto* rectangle = page.CreateObject<TRpRectangleObject>();
    rectangle->BoundsRect = {0, 0, 100, 50};
    rectangle->Pen = Pen(1, 0);
    rectangle->Brush = Brush({255, 255, 0});
    auto* fill = page.CreateObject<TRpFillRectObject>();
    fill->BoundsRect = {10, 10, 20, 20};
    fill->Brush = Brush({0, 0, 255});
    auto* polygon = page.CreateObject<TRpPolygonObject>();
    polygon->Points = {{0, 0}, {10, 0}, {0, 10}};
    polygon->Pen = Pen(2, 1);
    polygon->Brush = Brush({0, 255, 0});
    auto* polyline = page.CreateObject<TRpPolylineObject>();
    polyline->Points = {{0, 0}, {4, 4}};
    polyline->Pen = Pen(3, 0);
    page.CreateObject<TRpResetClipRectObject>();  // nothing to restore yet
    auto* clip = page.CreateObject<TRpSetClipRectObject>();
    clip->BoundsRect = {0, 0, 10, 10};
    auto* image = page.CreateObject<TRpImageObject>();
    image->BoundsRect = {100, 200, 180, 240};
    image->Data = tagged;
    page.CreateObject<TRpResetClipRectObject>();
    page.CreateObject<TRpSetClipRectObject>()->BoundsRect = {0, 0, 10, 10};  // left open
  });
  // PDF counts y from the bottom of the page, so y becomes 842.25 - 0.75 x y, and a rectangle is
  // given by its lower left corner. The image from 100, 200 to 180, 240 thus stands at 75 and
  // 842.25 - 180 = 662.25, and measures 60 by 30.
  const std::string content = PageContent(Write(), 0);
  // The painting operators differ by object: the rectangle with a solid brush is filled with f,
  // the polygon is closed, filled and stroked with b, and the polyline stays open with S. A clip
  // saves the state with q and its reset restores it with Q. The reset that comes before any clip
  // writes nothing, since a Q without its q would break the pairing.
  const std::vector<std::string> expected = {
      // pixel
      "0 w", "0 J", "0 0.502 1 rg", "3.75 837.75 0.75 0.75 re", "f",
      // line
      "1.5 w", "0 J", "[] 0 d", "1 0 0 RG", "7.5 827.25 m", "82.5 827.25 l", "S",
      // rectangle: filled, not stroked
      "0 w", "0 J", "[] 0 d", "0 0 0 RG", "1 1 0 rg", "0 804.75 75 37.5 re", "f",
      // fill rectangle
      "0 w", "0 0 1 rg", "7.5 827.25 7.5 7.5 re", "f",
      // polygon
      "0.75 w", "0 J", "[3] 0 d", "0 0 0 RG", "0 1 0 rg", "0 842.25 m ", "7.5 842.25 l ", "0 834.75 l ", "b",
      // polyline
      "0 w", "0 J", "[1] 0 d", "0 0 0 RG", "0 842.25 m ", "3 839.25 l ", "S",
      // clip, image, reset
      "q", "0 834.75 7.5 7.5 re", "W n",
      "q", "1 0 0 1 75 662.25 cm", "60 0 0 30 0 0 cm", "/Image1 Do", "Q",
      "Q",
      // the clip left open is closed with the page
      "q", "0 834.75 7.5 7.5 re", "W n", "Q"};
  EXPECT_EQ(Lines(content), expected);
}

TEST_F(PdfTest, AnEllipseIsAClosedPathOf36Points) {
  // The centre is 50, 25 and the radii are 50 and 25. Ten degrees on, x is 50 + 50 x cos 10 =
  // 99.2404 pixels, or 74.4303 points, and y is 25 + 25 x sin 10 = 29.3412 pixels, which gives
  // 820.2441 counted from the bottom.
  AddPage([](TRpGraphicSurface& page) {
    auto* ellipse = page.CreateObject<TRpEllipseObject>();
    ellipse->BoundsRect = {0, 0, 100, 50};
    ellipse->Pen = Pen(1, 1);
    ellipse->Brush = Brush({255, 255, 255});
  });
  // The 36 points and the painting operator make one line.
  const std::vector<std::string> lines = Lines(PageContent(Write(), 0));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "1 1 1 rg");
  EXPECT_EQ(lines[5].rfind("75 823.5 m 74.4303 820.2441 l ", 0), 0u) << lines[5];  // (100, 25), then 10 degrees on
  // The first of the 36 points is set with m, so 35 lines follow. The b at the end closes the path
  // back to the first point.
  EXPECT_EQ(Count(lines[5], " l "), 35);
  EXPECT_EQ(lines[5].substr(lines[5].size() - 4), " l b");
}

TEST_F(PdfTest, PenStylesChooseTheDashPattern) {
  struct Case {
    std::uint8_t style;
    std::vector<std::string> setup;
  } cases[] = {
      {1, {"1.5 w", "0 J", "[] 0 d", "0 0 0 RG"}},     {2, {"1.5 w", "0 J", "[3] 0 d", "0 0 0 RG"}},
      {3, {"1.5 w", "0 J", "[1] 0 d", "0 0 0 RG"}},    {4, {"1.5 w", "0 J", "[2 1] 0 d", "0 0 0 RG"}},
      {5, {"1.5 w", "0 J", "[3 5] 6 d", "0 0 0 RG"}},  {7, {"1.5 w", "0 J", "[] 0 d", "0 0 0 RG"}},
      {9, {"1.5 w", "0 J", "0 0 0 RG"}},  // unknown style: the dash setting stays
  };
  for (const Case& c : cases) {
    AddPage([&](TRpGraphicSurface& page) {
      auto* rectangle = page.CreateObject<TRpRectangleObject>();
      rectangle->BoundsRect = {0, 0, 4, 4};
      rectangle->Pen = Pen(c.style, 2);
    });
  }
  const std::string pdf = Write();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].style));
    std::vector<std::string> lines = Lines(PageContent(pdf, static_cast<int>(i)));
    // The lines after the pen setup are cut off. For style 9 the third line left is already the
    // colour, which shows that no dash operator came before it. A width of 2 pixels is 1.5 points
    // in each case.
    lines.resize(cases[i].setup.size());
    EXPECT_EQ(lines, cases[i].setup);
  }
}

TEST_F(PdfTest, ClearPensAndBrushesLeaveOutTheirPart) {
  // The last operator tells what is painted: S strokes, s closes and strokes, f fills. A clear pen
  // leaves out the dash line and sets the width to 0 whatever its own width is: the filled
  // rectangle has a pen of 3 and still writes "0 w". When nothing would be visible, no operator is
  // written at all, not even the setup.
  const TRpMetaColor red{255, 0, 0}, blue{0, 0, 255};
  struct Case {
    const char* name;
    std::function<void(TRpGraphicSurface&)> draw;
    std::vector<std::string> content;
  } cases[] = {
      {"rectangle, clear brush: outline only",
       [&](TRpGraphicSurface& page) {
         auto* r = page.CreateObject<TRpRectangleObject>();
         r->BoundsRect = {0, 0, 4, 4};
         r->Pen = Pen(1, 0, blue);
         r->Brush = Brush(red, bsClear);
       },
       {"0 w", "0 J", "[] 0 d", "0 0 1 RG", "0 839.25 3 3 re", "S"}},
      {"rectangle, clear brush and pen: nothing",
       [&](TRpGraphicSurface& page) {
         auto* r = page.CreateObject<TRpRectangleObject>();
         r->BoundsRect = {0, 0, 4, 4};
         r->Pen = Pen(6, 1);
         r->Brush = Brush(red, bsClear);
       },
       {}},
      {"rectangle, clear pen: filled",
       [&](TRpGraphicSurface& page) {
         auto* r = page.CreateObject<TRpRectangleObject>();
         r->BoundsRect = {0, 0, 4, 4};
         r->Pen = Pen(6, 3);
         r->Brush = Brush(red);
       },
       {"0 w", "0 J", "0 0 0 RG", "1 0 0 rg", "0 839.25 3 3 re", "f"}},
      {"polygon, clear pen: filled only",
       [&](TRpGraphicSurface& page) {
         auto* p = page.CreateObject<TRpPolygonObject>();
         p->Points = {{0, 0}, {4, 0}};
         p->Pen = Pen(6, 1);
         p->Brush = Brush(red);
       },
       {"0 w", "0 J", "0 0 0 RG", "1 0 0 rg", "0 842.25 m ", "3 842.25 l ", "f"}},
      {"polygon, clear brush: closed and stroked",
       [&](TRpGraphicSurface& page) {
         auto* p = page.CreateObject<TRpPolygonObject>();
         p->Points = {{0, 0}, {4, 0}};
         p->Pen = Pen(1, 0);
         p->Brush = Brush(red, bsClear);
       },
       {"0 w", "0 J", "[] 0 d", "0 0 0 RG", "0 842.25 m ", "3 842.25 l ", "s"}},
      {"line and polyline, clear pen: nothing",
       [&](TRpGraphicSurface& page) {
         page.CreateObject<TRpLineObject>()->Pen = Pen(6, 1);
         auto* p = page.CreateObject<TRpPolylineObject>();
         p->Points = {{0, 0}, {4, 0}};
         p->Pen = Pen(6, 1);
       },
       {}},
      {"fill rectangle, clear brush: nothing",
       [&](TRpGraphicSurface& page) {
         auto* f = page.CreateObject<TRpFillRectObject>();
         f->BoundsRect = {0, 0, 4, 4};
         f->Brush = Brush(red, bsClear);
       },
       {}},
  };
  // Page i belongs to case i; the loop below relies on that.
  for (const Case& c : cases) AddPage(c.draw);
  const std::string pdf = Write();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Lines(PageContent(pdf, static_cast<int>(i))), cases[i].content);
  }
}

// ---------------------------------------------------------------- text

// "1" is 7 pixels wide, every other byte 10; a line is 16 high.
class PlacementMetrics final : public TRpTextMetrics {
 public:
  // Bytes under 0x20 take no width.
  int CharWidth(const TFont&, std::uint8_t byte) override { return byte == '1' ? 7 : byte < 0x20 ? 0 : 10; }
  int TextHeight(const TFont&) override { return 16; }
  // The baseline lies 12 pixels under the top of a line, and 4 more make up its height of 16. The
  // expected positions below are built on these two numbers.
  TRpOutlineMetrics OutlineMetrics(const TFont& font) override { return TRpFixedTextMetrics(10, 12, 4).OutlineMetrics(font); }
};

TEST_F(PdfTest, TextsArePlacedClippedAndWrittenInTheirFont) {
  // The filter measures texts while it writes, so the metrics are exchanged before Write and put
  // back right after it. The object is a local variable, and the pointer must not stay set once
  // this test has returned.
  PlacementMetrics metrics;
  TRpTextMetrics* previous = SetTextMetrics(&metrics);
  struct Case {
    const char* name;
    // The clip is the bounds widened by 7 pixels, the width these metrics give "1". Right-aligned
    // text gets them on the left, so 0 to 300 becomes -7 to 300, written as -5.25 and 230.25.
    // Left-aligned text gets them on the right, so 10 to 110 becomes 10 to 117. Centred text
    // splits them into 3 and 4, so 0 to 101 becomes -3 to 104.
    TRpMetaRect bounds;
    // Left-aligned and justified texts start at this x: 20 pixels are 15 points and 4 are 3. The
    // other two alignments work out their own start.
    int originX;
    std::uint8_t alignment, layout;
    std::uint16_t flags;
    std::string text;
    // Ten characters are 100 pixels wide, and right-aligned they start at 300 - 100 - 7 = 193, or
    // 144.75 points. Centred, five characters start at (101 - 50) / 2, cut down to 25, or 18.75
    // points.
    std::vector<std::string> lines;
  } cases[] = {
      {"right, top", {0, 100, 300, 116}, 0, MetaAlignRight, MetaLayoutTop, 0, "xxxxxxxxxx",
       {"q", "0 0 0 rg", "-5.25 755.25 230.25 12 re", "W n", "BT", "/F1 10 Tf", "144.75 758.25 Td", "(xxxxxxxxxx) Tj", "ET", "Q"}},
      {"left, bottom", {10, 200, 110, 230}, 20, MetaAlignLeft, MetaLayoutBottom, 0, "a(b)",
       {"q", "0 0 0 rg", "7.5 669.75 80.25 22.5 re", "W n", "BT", "/F1 10 Tf", "15 672.75 Td", "(a\\(b\\)) Tj", "ET", "Q"}},
      {"centre, centre", {0, 300, 101, 331}, 0, MetaAlignCenter, MetaLayoutCenter, 0, "xxxxx",
       {"q", "0 0 0 rg", "-2.25 594 80.25 23.25 re", "W n", "BT", "/F1 10 Tf", "18.75 603 Td", "(xxxxx) Tj", "ET", "Q"}},
      {"justified and unclipped", {0, 0, 50, 16}, 4, MetaAlignJustify, MetaLayoutTop, MetaTextFlagAutoSize, "x",
       {"q", "0 0 0 rg", "BT", "/F1 10 Tf", "3 833.25 Td", "(x) Tj", "ET", "Q"}},
      {"empty: nothing, not even its clip", {0, 0, 50, 16}, 4, MetaAlignLeft, MetaLayoutTop, 0, "", {}},
  };
  for (const Case& c : cases) {
    AddPage([&](TRpGraphicSurface& page) {
      auto* text = page.CreateObject<TRpTextObject>();
      text->Font.SetName(u"Arial");
      text->Font.Size = 10;
      text->BoundsRect = c.bounds;
      // The origin has the top of the bounds in each case, and the layout moves the baseline from
      // there. At the bottom of 200 to 230 the line starts at 214 and its baseline is at 226, or
      // 672.75 points. Centred in 300 to 331 it starts at 307, as 7.5 is cut down to 7, and the
      // baseline is at 319, or 603 points.
      text->Origin = {c.originX, c.bounds.Top};
      text->Alignment = c.alignment;
      text->Layout = c.layout;
      text->TextFlags = c.flags;
      text->Text = c.text;
    });
  }
  const std::string pdf = Write();
  SetTextMetrics(previous);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Lines(PageContent(pdf, static_cast<int>(i))), cases[i].lines);
  }
}

TEST_F(PdfTest, TextsUseTheirColourMacrosAndSize) {
  AddPage([](TRpGraphicSurface& page) {
    // The page holds the text with its macro, and the value is put in by the time the text reaches
    // the document. The font size is written as it is, 9, while positions are converted from
    // pixels to points.
    page.Macros()->Add(u"Pagina=7");
    page.Font()->SetName(u"Arial");
    page.Font()->SetSize(9);
    page.Font()->SetColor(clRed);
    page.TextOut(10, 10, "pag. {Pagina}");
  });
  const std::string content = PageContent(Write(), 0);
  EXPECT_NE(content.find("1 0 0 rg\r\n"), std::string::npos);
  EXPECT_NE(content.find("/F1 9 Tf\r\n"), std::string::npos);
  EXPECT_NE(content.find("(pag. 7) Tj\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- fonts

// The font object of font resource i (1-based) of the document.
std::string FontObject(const std::string& pdf, int i) {
  // The resources in object 4 lead from the font's name to its object. The blank after the number
  // keeps F1 apart from F10.
  return ObjectText(pdf, NumberAfter(ObjectText(pdf, 4), "/F" + std::to_string(i) + " "));
}

// The font selections ("/Fn size Tf") of a content stream, in order.
std::vector<std::string> FontSelections(const std::string& content) {
  std::vector<std::string> selections;
  for (const std::string& line : Lines(content))
    if (line.size() > 3 && line.compare(line.size() - 3, 3, " Tf") == 0) selections.push_back(line);
  return selections;
}

TEST_F(PdfTest, EachTextSelectsItsOwnFontAlsoWhenTheFilterWritesAgain) {
  // The inner lambda takes the list by value, because the list passed in is a temporary that is
  // gone when the returned function runs.
  auto texts = [](const std::vector<std::pair<const char16_t*, TFontStyles>>& fonts) {
    return [fonts](TRpGraphicSurface& page) {
      int y = 10;
      for (const auto& [name, style] : fonts) {
        page.Font()->SetName(name);
        page.Font()->SetStyle(style);
        page.TextOut(10, y, "t");
        y += 30;
      }
    };
  };
  // One filter writes both documents here, so anything it remembers from the first would show in
  // the second.
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  auto write = [&] {
    TMemoryStream out;
    filter->FilterPages(storage_.Get(), &out);
    return out.DataString();
  };
  // Five texts use three fonts: "arial" is the same font as "Arial", so the case of the name does
  // not count, while bold makes a font of its own. Going back to a font used before selects its
  // old number again.
  AddPage(texts({{u"Arial", {}}, {u"Arial", fsBold}, {u"arial", {}}, {u"Arial", fsBold}, {u"Times New Roman", {}}}));
  const std::string first = write();
  EXPECT_EQ(FontSelections(PageContent(first, 0)),
            (std::vector<std::string>{"/F1 8 Tf", "/F2 8 Tf", "/F1 8 Tf", "/F2 8 Tf", "/F3 8 Tf"}));
  // A second document numbers its fonts from 1 again, in the order they come, also the font
  // the first one ended with.
  storage_->Clear();
  storage_->SetPaperWidth(210);
  storage_->SetPaperHeight(297);
  AddPage(texts({{u"Times New Roman", {}}, {u"Arial", {}}}));
  const std::string second = write();
  delete filter;
  EXPECT_EQ(FontSelections(PageContent(second, 0)), (std::vector<std::string>{"/F1 8 Tf", "/F2 8 Tf"}));
  EXPECT_NE(FontObject(second, 1).find("/BaseFont/TimesNewRoman"), std::string::npos);
  EXPECT_NE(FontObject(second, 2).find("/BaseFont/Arial"), std::string::npos);
}

TEST_F(PdfTest, TrueTypeFontsCarryTheMetricTablesWidthsAndDescriptor) {
  AddPage([](TRpGraphicSurface& page) {
    page.Font()->SetName(u"Times New Roman");
    page.TextOut(10, 10, "regular");
    page.Font()->SetStyle(fsBold);
    page.TextOut(10, 40, "bold");
  });
  const std::string pdf = Write();
  const std::string regular = FontObject(pdf, 1), bold = FontObject(pdf, 2);
  EXPECT_NE(regular.find("/Type/Font/Subtype/TrueType/Name/F1/BaseFont/TimesNewRoman\r\n"), std::string::npos);
  EXPECT_NE(bold.find("/Type/Font/Subtype/TrueType/Name/F2/BaseFont/TimesNewRoman,Bold\r\n"), std::string::npos);
  const std::string descriptor = ObjectText(pdf, NumberAfter(bold, "/FontDescriptor "));
  // The expected values are taken from the metric table, not written down here, so the test checks
  // that they are passed on and not what they are. The stem widths and the flags are the fixed
  // ones.
  TRpMetaFontMetrics metrics;
  QueryFontMetrics(u"Times New Roman", fsBold, metrics);
  const TRpMetaFontDescriptor& d = metrics.FontDescriptor;
  auto n = [](int v) { return std::to_string(v); };
  EXPECT_EQ(Lines(descriptor),
            (std::vector<std::string>{std::to_string(NumberAfter(bold, "/FontDescriptor ")) + " 0 obj <<",
                                      "/Type/FontDescriptor", "/FontName/TimesNewRoman,Bold", "/Flags 32",
                                      "/FontBBox [ " + n(d.FontBBox.Left) + " " + n(d.FontBBox.Bottom) + " " +
                                          n(d.FontBBox.Right) + " " + n(d.FontBBox.Top) + " ]",
                                      "/MissingWidth 0", "/StemV 73", "/StemH 73", "/ItalicAngle " + n(d.ItalicAngle),
                                      "/CapHeight " + n(d.CapHeight), "/XHeight " + n(d.XHeight),
                                      "/Ascent " + n(d.Ascent), "/Descent " + n(d.Descent), "/Leading " + n(d.Leading),
                                      "/MaxWidth " + n(d.MaxWidth), "/AvgWidth " + n(d.AvgWidth), ">> endobj"}));
  // 224 widths from 32 to 255, 18 to a line.
  EXPECT_NE(bold.find("/FirstChar 32\r\n/LastChar 255\r\n/Widths [\r\n"), std::string::npos);
  const std::vector<std::string> lines = Lines(bold);
  // 224 widths make 12 lines of 18 and a last one of 8, 13 lines in all, and the closing bracket
  // must stand right after them.
  const auto first = std::find(lines.begin(), lines.end(), "/Widths [") + 1;
  std::vector<int> widths;
  for (auto line = first; line != first + 13; ++line) {
    SCOPED_TRACE(*line);
    // For "250 " the size is 4 and the last character that is no blank is at 2; the difference of
    // 2 means exactly one blank at the end. The loop below needs it: after the last value the
    // position is the size of the line, which ends the loop.
    EXPECT_EQ(line->size() - line->find_last_not_of(' '), 2u);  // each value followed by one blank
    int onLine = 0;
    for (std::size_t at = 0; at < line->size(); at = line->find(' ', at) + 1, ++onLine) widths.push_back(std::stoi(line->substr(at)));
    EXPECT_EQ(onLine, line == first + 12 ? 8 : 18);
  }
  EXPECT_EQ(*(first + 13), "]");
  ASSERT_EQ(widths.size(), 224u);
  // The table is indexed by the byte itself, while the written list starts with byte 32, hence the
  // shift.
  for (int c = 32; c <= 255; ++c) EXPECT_EQ(widths[static_cast<std::size_t>(c - 32)], metrics.Widths[static_cast<std::size_t>(c)]) << c;
}

TEST_F(PdfTest, StandardFontsAreNamedAndNeverDuplicated) {
  // The same four texts on ten pages must not add fonts page by page. The two spellings of
  // helvetica share one font, written in the spelling that came first.
  for (int i = 0; i < 10; ++i)
    AddPage([](TRpGraphicSurface& page) {
      page.Font()->SetName(u"helvetica");
      page.TextOut(10, 10, "a");
      page.Font()->SetName(u"HELVETICA");
      page.TextOut(10, 40, "b");
      page.Font()->SetName(u"Arial");
      page.TextOut(10, 70, "c");
      page.Font()->SetStyle(fsBold);
      page.TextOut(10, 100, "d");
    });
  const std::string pdf = Write();
  const std::string resources = ObjectText(pdf, 4);
  EXPECT_EQ(Count(resources, " 0 R\r\n"), 3) << resources;  // helvetica, Arial, Arial bold
  EXPECT_NE(FontObject(pdf, 1).find("\r\n/Type/Font/Subtype/Type1/Name/F1/BaseFont/helvetica/Encoding/WinAnsiEncoding\r\n>> endobj"),
            std::string::npos);
  // The two Arial fonts have a descriptor; helvetica is written as a Type1 font without one.
  EXPECT_EQ(Count(pdf, "/Type/FontDescriptor"), 2);
  EXPECT_NE(FontObject(pdf, 3).find("/BaseFont/Arial,Bold\r\n"), std::string::npos);
  // The font object has "/Name/F1/BaseFont" with no blank after the number, so it does not add to
  // the count.
  EXPECT_EQ(Count(pdf, "/F1 "), 20 + 1);  // two texts a page, and the resource entry
}

TEST_F(PdfTest, FontNamesCannotAddSyntaxToTheDocument) {
  AddPage([](TRpGraphicSurface& page) {
    // A slash would start a new name and ">>" would end the dictionary, so such characters are
    // written as # and their hex code: 2F for the slash, 3E for the angle bracket. The # needs the
    // same, as it starts these codes. The blank is left out.
    page.Font()->SetName(u"Evil/Type>> (x)#");
    page.TextOut(10, 10, "a");
  });
  const std::string pdf = Write();
  const std::string font = FontObject(pdf, 1);
  EXPECT_NE(font.find("/BaseFont/Evil#2FType#3E#3E#28x#29#23\r\n"), std::string::npos) << font;
  const std::string descriptor = ObjectText(pdf, NumberAfter(font, "/FontDescriptor "));
  EXPECT_NE(descriptor.find("/FontName/Evil#2FType#3E#3E#28x#29#23\r\n"), std::string::npos) << descriptor;
}

// ---------------------------------------------------------------- images

TEST_F(PdfTest, HexImagesWriteFourteenPixelsALine) {
  struct Case {
    // A pixel takes six hex digits, so a full line has 14 x 6 = 84 characters. The pixels run on
    // over the end of a picture row: 20 by 2 is 40 pixels, split into 14, 14 and 12, and the last
    // line has 72 digits and the closing mark. With exactly 14 pixels the mark gets a line of its
    // own.
    int width, height;
    std::vector<std::size_t> lineLengths;  // the data lines, the last with ">"
  } cases[] = {{20, 2, {84, 84, 73}}, {14, 1, {84, 1}}, {1, 1, {7}}};
  for (const Case& c : cases) {
    TRpBitmap picture;
    picture.SetSize(c.width, c.height);
    // The top byte of the pixel is alpha and is not written; the other three follow as red, green
    // and blue, so the data starts with 12AB0F.
    picture.ScanLine(0)[0] = 0xFF12AB0Fu;
    AddPage([&](TRpGraphicSurface& page) { page.StretchDraw(Rect(0, 0, 10, 10), &picture, false); });
  }
  const std::string pdf = Write([](TRpPDFFilter& filter) { filter.SetImageFormat(ifBitmap); });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // The length object of an image has the number just before the image, unlike page contents,
    // where the length comes after.
    const int image = NumberAfter(ObjectText(pdf, 4), "/Image" + std::to_string(i + 1) + " ");
    const std::string object = ObjectText(pdf, image);
    EXPECT_NE(object.find("/Type/XObject\r\n/Subtype/Image\r\n/Width " + std::to_string(cases[i].width) + "\r\n/Height " +
                          std::to_string(cases[i].height) + "\r\n/ColorSpace/DeviceRGB\r\n/BitsPerComponent 8\r\n/Length " +
                          std::to_string(image - 1) + " 0 R\r\n/Filter [/ASCIIHexDecode]\r\n>>\r\nstream\r\n"),
              std::string::npos)
        << object;
    const std::string data = StreamOf(pdf, image);
    std::vector<std::size_t> lengths;
    for (const std::string& line : Lines(data)) lengths.push_back(line.size());
    EXPECT_EQ(lengths, cases[i].lineLengths);
    EXPECT_EQ(data.rfind("12AB0F", 0), 0u);
    EXPECT_EQ(data.substr(data.size() - 3), ">\r\n");
    EXPECT_EQ(ObjectText(pdf, image - 1), std::to_string(image - 1) + " 0 obj\r\n" + std::to_string(data.size()) + "\r\nendobj\r\n");
  }
}

TEST_F(PdfTest, JpegImagesHoldACompressedPictureOfTheirSize) {
  TRpBitmap picture;
  picture.SetSize(30, 12);
  // The colour is red 200, green 30 and blue 40. JPEG loses some precision, so the checks below
  // allow a difference of 6. They read row 6, column 15, near the middle of the even picture.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 30; ++x) picture.ScanLine(y)[x] = 0xFFC81E28u;
  AddPage([&](TRpGraphicSurface& page) { page.StretchDraw(Rect(0, 0, 30, 12), &picture, false); });
  const std::string pdf = Write();
  const int image = NumberAfter(ObjectText(pdf, 4), "/Image1 ");
  EXPECT_NE(ObjectText(pdf, image).find("/Type/XObject/Subtype/Image\r\n/Width 30\r\n/Height 12\r\n/ColorSpace/DeviceRGB\r\n"
                                         "/BitsPerComponent 8\r\n/Length " + std::to_string(image - 1) + " 0 R\r\n/Filter/DCTDecode\r\n"),
            std::string::npos);
  const std::string data = StreamOf(pdf, image);
  ASSERT_GT(data.size(), 4u);
  // FF D9 is the end mark of a JPEG file. The line break after it belongs to the PDF stream and is
  // cut off before the picture is loaded.
  EXPECT_EQ(data.substr(data.size() - 4), "\xFF\xD9\r\n");
  TJPEGImage jpeg;
  TStringStream file(data.substr(0, data.size() - 2));
  jpeg.LoadFromStream(&file);
  EXPECT_EQ(jpeg.Width(), 30);
  EXPECT_EQ(jpeg.Height(), 12);
  const std::uint32_t pixel = jpeg.Decode().Pixels[6 * 30 + 15];
  EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 200, 6);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 40, 6);
}

TEST_F(PdfTest, JpegImagesCompressThePixelsOfEveryStoredBitmapKind) {
  struct Case {
    const char* name;
    // Rows in a bitmap file are filled up to a multiple of four bytes. At 24 bits, 7 pixels are 21
    // bytes and get 3 more, while 32 pixels are 96 and need none. Reading the filling as pixels
    // would shift the colours of each later row.
    TPixelFormat format;  // the file the page stores: 24 or 32 bits
    int width, height;
  } cases[] = {{"24 bit, rows padded", pf24bit, 7, 5}, {"24 bit", pf24bit, 32, 24}, {"32 bit", pf32bit, 9, 20}};
  std::vector<std::string> expected;
  std::vector<std::unique_ptr<TRpBitmap>> pictures;
  for (const Case& c : cases) {
    auto picture = std::make_unique<TRpBitmap>();
    picture->SetPixelFormat(c.format);
    picture->SetSize(c.width, c.height);
    // Alpha changes from pixel to pixel, so data that mixed it into the colours would not match.
    // Some sums go over 255 and run into the next byte, which does not matter, because the
    // expected JPEG is made from the same pixels.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)  // colours and an alpha byte varying over the picture
        picture->ScanLine(y)[x] = static_cast<std::uint32_t>((x * 37 + y * 11) << 16 | (y * 23) << 8 | (x * 5 + 90)) |
                                  static_cast<std::uint32_t>(x * 29 + y) << 24;
    TJPEGImage jpeg;
    jpeg.Compress(*picture);
    expected.push_back(jpeg.Data() + "\r\n");
    // The plain pointer stays valid when the unique_ptr is moved into pictures below, since the
    // object itself does not move. The list keeps the bitmaps alive until the document is written.
    TRpBitmap* drawn = picture.get();
    AddPage([drawn](TRpGraphicSurface& page) { page.StretchDraw(Rect(0, 0, 40, 40), drawn, false); });
    pictures.push_back(std::move(picture));
  }
  const std::string pdf = Write();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(StreamOf(pdf, NumberAfter(ObjectText(pdf, 4), "/Image" + std::to_string(i + 1) + " ")), expected[i]);
  }
}

TEST_F(PdfTest, AStoredBitmapThatIsNoBitmapFileRaisesTheGraphicError) {
  // Storing the data raises no error; it comes up when the filter reads the picture. Both formats
  // are tried on the same stored page, so neither way of writing may accept it.
  AddPage([](TRpGraphicSurface& page) { page.CreateObject<TRpImageObject>()->Data = "BMPBM\x10\0\0\0garbage"; });
  for (const TRpPDFFilterImageFormat format : {ifJPeg, ifBitmap}) {
    SCOPED_TRACE(format);
    EXPECT_THROW(Write([format](TRpPDFFilter& filter) { filter.SetImageFormat(format); }), EInvalidGraphic);
  }
}

TEST_F(PdfTest, APictureThatComesAgainIsItsOwnObjectWithItsOwnJpeg) {
  TRpBitmap red, blue;
  for (const auto& [picture, colour] : {std::pair{&red, 0xFFC81E28u}, std::pair{&blue, 0xFF2832C8u}}) {
    picture->SetSize(30, 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 30; ++x) picture->ScanLine(y)[x] = colour;
  }
  // The pictures take turns, so neither data kept from the picture just before nor data kept from
  // the first one would pass the comparisons below. Each use has its own entry, Image1 to Image4,
  // even where the bytes are equal.
  for (TRpBitmap* picture : {&red, &blue, &red, &blue})
    AddPage([picture](TRpGraphicSurface& page) { page.StretchDraw(Rect(0, 0, 30, 12), picture, false); });
  const std::string pdf = Write();
  const std::string resources = ObjectText(pdf, 4);
  std::vector<std::string> data;
  for (int i = 1; i <= 4; ++i) data.push_back(StreamOf(pdf, NumberAfter(resources, "/Image" + std::to_string(i) + " ")));
  EXPECT_EQ(data[0], data[2]);
  EXPECT_EQ(data[1], data[3]);
  EXPECT_NE(data[0], data[1]);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TJPEGImage jpeg;
    TStringStream file(data[static_cast<std::size_t>(i)].substr(0, data[static_cast<std::size_t>(i)].size() - 2));
    jpeg.LoadFromStream(&file);
    const std::uint32_t pixel = jpeg.Decode().Pixels[6 * 30 + 15];
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), i % 2 == 0 ? 200 : 40, 6);  // red, blue, red, blue
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), i % 2 == 0 ? 40 : 200, 6);
  }
}

TEST_F(PdfTest, EveryUseOfAnImageIsItsOwnObjectAndEmptyPicturesAreLeftOut) {
  TRpBitmap picture;
  picture.SetSize(3, 3);
  // The second object on each page is an empty picture. It must take no image number and leave no
  // operator in the contents, so two pages give Image1 and Image2 and one Do on each.
  for (int i = 0; i < 2; ++i)
    AddPage([&](TRpGraphicSurface& page) {
      page.StretchDraw(Rect(0, 0, 3, 3), &picture, false);
      page.CreateObject<TRpImageObject>()->Data = "NIL";
    });
  const std::string pdf = Write([](TRpPDFFilter& filter) { filter.SetImageFormat(ifOriginal); });
  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 2);
  EXPECT_EQ(Count(pdf, "/Filter [/ASCIIHexDecode]"), 2);  // stored pictures are bitmaps
  const std::string resources = ObjectText(pdf, 4);
  EXPECT_NE(resources.find("/XObject <<\r\n/Image1 "), std::string::npos);
  EXPECT_NE(resources.find("\r\n/Image2 "), std::string::npos);
  EXPECT_EQ(resources.find("/Image3"), std::string::npos);
  EXPECT_NE(PageContent(pdf, 1).find("/Image2 Do"), std::string::npos);
  EXPECT_EQ(Count(PageContent(pdf, 1), " Do"), 1);
  // The image objects come before their page.
  EXPECT_LT(ObjectAt(pdf, NumberAfter(resources, "/Image2 ")), ObjectAt(pdf, Kids(pdf)[1]));
}

}  // namespace
