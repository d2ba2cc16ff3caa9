// The sample document as independent PDF readers see it: qpdf checks the structure, poppler
// reads the document information, the page sizes and the texts and renders the first page,
// once with hexadecimal and once with JPEG images.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "OutputTestSupport.h"
#include "PdfSampleDocument.h"
#include "PdfTools.h"
#include "ScratchDir.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "reports/output/RpPDFFilter.h"

namespace {

// A binary PPM (P6) image.
struct Ppm {
  int width = 0, height = 0;
  // Rows run from the top down with no padding, three bytes to a pixel.
  std::string pixels;
  // Red, green and blue of a pixel as 0xRRGGBB.
  unsigned At(int x, int y) const {
    // Nothing checks the range here, so callers keep x and y inside the image. At width 794, pixel
    // 100, 200 starts at byte (200 x 794 + 100) x 3 = 476700.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    // Without the cast to unsigned char, a byte above 127 could be negative where char is signed,
    // and its sign bits would spill over the other channels.
    return static_cast<unsigned char>(pixels[i]) << 16 | static_cast<unsigned char>(pixels[i + 1]) << 8 |
           static_cast<unsigned char>(pixels[i + 2]);
  }
};

// Fails on another magic number, another maximum than 255 or a pixel count that does not match the
// size; a width or height that is no number makes std::stoi throw.
bool ReadPpm(const std::string& bytes, Ppm& image) {
  std::size_t pos = 0;
  auto token = [&]() {
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  if (token() != "P6") return false;
  image.width = std::stoi(token());
  image.height = std::stoi(token());
  if (token() != "255") return false;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would swallow
  // pixel bytes that happen to have a whitespace value.
  image.pixels = bytes.substr(pos + 1);
  return image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
}

// The tolerance applies to each channel separately: 0x10A808 is near 0x00A000 at 24, since its
// channels differ by 16, 8 and 8.
bool Near(unsigned pixel, unsigned expected, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > tolerance)
      return false;
  return true;
}

class PdfReadersTest : public ::testing::TestWithParam<TRpPDFFilterImageFormat> {};

TEST_P(PdfReadersTest, TheSampleDocumentReadsBackAsWritten) {
  HeldStorage storage;
  AddSamplePages(storage.Get());
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  filter->SetImageFormat(GetParam());
  TMemoryStream out;
  filter->FilterPages(storage.Get(), &out);
  delete filter;
  ScratchDir dir;
  const std::string file = StringToUtf8(dir.File(u"sample.pdf"));
  out.SaveToFile(Utf8ToString(file));
  const std::string pdf = out.DataString();
  // Shows that the requested image format reached the file, so the two runs really test different
  // encodings.
  EXPECT_NE(pdf.find(GetParam() == ifBitmap ? "/Filter [/ASCIIHexDecode]" : "/Filter/DCTDecode"), std::string::npos);

  int status = 0;
  const std::string check = RunCommand("qpdf --check '" + file + "'", status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;

  const std::string info = RunCommand("pdfinfo '" + file + "'", status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_EQ(InfoField(info, "PDF version"), "1.2") << info;
  EXPECT_EQ(InfoField(info, "Pages"), "2") << info;
  // 794 x 1123 pixels at 96 per inch are 794 x 0.75 = 595.5 by 842.25 points. Only the start is
  // compared, as pdfinfo may append a paper name.
  EXPECT_EQ(InfoField(info, "Page size").rfind("595.5 x 842.25 pts", 0), 0u) << info;
  EXPECT_EQ(InfoField(info, "Creator"), "BrumelReport 3.99x") << info;

  const std::string text = RunCommand("pdftotext -enc UTF-8 '" + file + "' -", status);
  ASSERT_EQ(status, 0) << text;
  std::size_t found = 0;
  for (std::size_t at = text.find("Ação (teste)"); at != std::string::npos; at = text.find("Ação (teste)", at + 1)) ++found;
  EXPECT_EQ(found, 6u) << text;  // three texts on each page

  // Every cross-reference entry points at its object.
  const std::size_t startxref = pdf.rfind("startxref\r\n");
  ASSERT_NE(startxref, std::string::npos);
  // The keyword and its line end take 11 bytes; std::stoul stops at the line end after the number.
  const std::size_t table = std::stoul(pdf.substr(startxref + 11));
  ASSERT_EQ(pdf.compare(table, 6, "xref\r\n"), 0);
  const std::size_t countAt = table + 6;
  // The subsection line reads "0 N", so the count starts two bytes in. N includes the free entry
  // 0, which leaves objects 1 to N - 1 for the loop.
  const int entries = std::stoi(pdf.substr(countAt + 2));
  std::size_t entry = pdf.find("\r\n", countAt) + 2;
  EXPECT_EQ(pdf.compare(entry, 20, "0000000000 65535 f\r\n"), 0);
  // Entries are 20 bytes each: a 10-digit offset, then 10 bytes of generation, type and line end.
  // The fixed size lets the loop step without searching.
  for (int n = 1; n < entries; ++n) {
    entry += 20;
    SCOPED_TRACE(n);
    ASSERT_EQ(pdf.compare(entry + 10, 10, " 00000 n\r\n"), 0);
    const std::size_t offset = std::stoul(pdf.substr(entry, 10));
    const std::string head = std::to_string(n) + " 0 obj";
    EXPECT_EQ(pdf.compare(offset, head.size(), head), 0);
  }
  EXPECT_EQ(pdf.compare(entry + 20, 9, "trailer\r\n"), 0);

  // The first page at 96 pixels per inch: page pixels are image pixels.
  const std::string prefix = StringToUtf8(dir.File(u"page"));
  RunCommand("pdftoppm -r 96 -f 1 -l 1 '" + file + "' '" + prefix + "'", status);
  ASSERT_EQ(status, 0);
  Ppm page;
  ASSERT_TRUE(ReadPpm(ReadFileBytes(Utf8ToString(prefix + "-1.ppm")), page));
  // These sizes must hold before any pixel is read, hence the assertions that stop the test.
  ASSERT_EQ(page.width, 794);
  ASSERT_EQ(page.height, 1123);
  const TRect& red = SampleRedRect;
  int inside = 0, redInside = 0;
  // Right and Bottom are exclusive: 80 x 40 gives 3200 pixels, all pure red.
  for (int y = red.Top; y < red.Bottom; ++y)
    for (int x = red.Left; x < red.Right; ++x, ++inside) redInside += page.At(x, y) == 0xFF0000u;
  EXPECT_EQ(redInside, inside);
  // The pixels just outside each edge must be pure white, so a shift by one pixel or a blended
  // edge fails.
  for (int x = red.Left; x < red.Right; ++x) {
    EXPECT_EQ(page.At(x, red.Top - 1), 0xFFFFFFu) << x;
    EXPECT_EQ(page.At(x, red.Bottom), 0xFFFFFFu) << x;
  }
  for (int y = red.Top; y < red.Bottom; ++y) {
    EXPECT_EQ(page.At(red.Left - 1, y), 0xFFFFFFu) << y;
    EXPECT_EQ(page.At(red.Right, y), 0xFFFFFFu) << y;
  }
  // The logo upright in its rectangle: green above, blue below.
  const TRect& logo = SampleLogoRect;
  // The logo's colours meet at row 120, so rows 105 and 135 lie well inside their halves. The
  // tolerance leaves room for JPEG's loss.
  EXPECT_TRUE(Near(page.At(logo.Left + 20, logo.Top + 5), 0x00A000u, 24));
  EXPECT_TRUE(Near(page.At(logo.Left + 20, logo.Bottom - 5), 0x0000FFu, 24));
  EXPECT_EQ(page.At(logo.Left + 20, logo.Top - 2), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(ImageFormats, PdfReadersTest, ::testing::Values(ifBitmap, ifJPeg),
                         [](const auto& info) { return info.param == ifBitmap ? "Hex" : "Jpeg"; });

}  // namespace
