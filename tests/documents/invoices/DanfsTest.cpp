// The DANFS printout's pieces: the buffer result, the logo, the texts of the controls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "BrazilianFormats.h"
#include "LogoImages.h"
#include "TraceFolderTest.h"
#include "documents/invoices/DanfsTextos.h"
#include "documents/invoices/InvoiceBuffer.h"
#include "documents/invoices/NfseLogo.h"
#include "platform/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpGraphics.h"

namespace {

// These tests cover the result buffer, the form's texts and a logo's way from an XML comment to a
// picture. ExtraiLogomarca turns the hex digits of a comment's body into bytes,
// DecodificaLogomarca turns bytes into a picture, and DetectaDacte does the search and the
// decoding for a whole XML text. The outcomes stay distinct: null for no logo or an unknown kind,
// EInvalidGraphic for a damaged picture, EConvertError for bad hex. DetectaDacte turns the damaged
// case into null plus a trace line, but lets the hex error through.
TEST(InvoiceBuffer, WritesWhatFitsAndNothingPastTheCapacity) {
  std::uint8_t buffer[40];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(EscreveBufferPDF("%PDF-1.2", buffer, 8), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "%PDF-1.2");
  EXPECT_EQ(buffer[8], 0xEE);

  // The call before wrote over the filler, so it is laid again; otherwise the check on byte 0
  // would prove nothing.
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(EscreveBufferPDF("%PDF-1.2", buffer, 7), 8);  // does not fit: the size it needs
  EXPECT_EQ(buffer[0], 0xEE);
  // A null buffer also yields the needed size, even with a capacity that would be enough.
  EXPECT_EQ(EscreveBufferPDF("%PDF-1.2", nullptr, 100), 8);

  // "@ERRO:Não" is 9 characters, 18 bytes, UTF-16LE, no terminator.
  std::memset(buffer, 0xEE, sizeof buffer);
  // The capacity is in bytes but the result is in characters: 18 bytes hold the 9 characters
  // exactly.
  EXPECT_EQ(EscreveBufferErro(u"Não", buffer, 18), 9);
  const std::uint8_t expected[] = {'@', 0, 'E', 0, 'R', 0, 'R', 0, 'O', 0, ':', 0, 'N', 0, 0xE3, 0, 'o', 0};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
  EXPECT_EQ(buffer[18], 0xEE);
  std::memset(buffer, 0xEE, sizeof buffer);
  // One byte short and nothing is written, not even the characters that would fit; the result
  // still tells the length needed.
  EXPECT_EQ(EscreveBufferErro(u"Não", buffer, 17), 9);
  EXPECT_EQ(buffer[0], 0xEE);
  // A negative capacity counts as no room. The 7 is the six characters of "@ERRO:" plus one.
  EXPECT_EQ(EscreveBufferErro(u"x", buffer, -1), 7);
  EXPECT_EQ(buffer[0], 0xEE);
}

// A separator ends a line, so one at the very end opens no empty line, while two in a row leave an
// empty line between them. CR LF counts as a single break, a lone semicolon is ordinary text, and
// an empty text gives no lines at all.
TEST(DanfsTextos, QuebraDiscriminacao_SplitsAtDoubleSemicolonsAndLineBreaks) {
  struct Case {
    String texto;
    std::vector<String> linhas;
  } cases[] = {
      {u"a;;b;;c", {u"a", u"b", u"c"}},
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {u"a;;", {u"a"}},
      {u"a;;;;b", {u"a", u"", u"b"}},
      {u"a;b", {u"a;b"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.texto));
    EXPECT_EQ(QuebraDiscriminacao(c.texto), c.linhas);
  }
}

// The expected texts use a decimal comma and a dot for thousands, so these tests run on the
// fixture that sets the Brazilian formats.
class DanfsTextosTest : public BrazilianFormatsTest {};

TEST_F(DanfsTextosTest, AmountsAndRates) {
  EXPECT_EQ(FormataValorDanfs(1234.5), u"1.234,50");
  EXPECT_EQ(FormataValorDanfs(0), u"0,00");
  EXPECT_EQ(FormataValorDanfs(1234567.891), u"1.234.567,89");
  // A rate may come as a fraction or as a percentage: 0.05 and 5 both print 5,00. The cases pin
  // where one turns into the other: 0.994 still counts as a fraction and gives 99,40, while 0.996,
  // which rounds to 1.00, is printed as a percentage, as 1 is.
  struct Case {
    double aliquota;
    String texto;
  } cases[] = {{0.05, u"5,00"}, {5, u"5,00"}, {0.994, u"99,40"}, {0.996, u"1,00"}, {2, u"2,00"}, {0, u"0,00"}, {1, u"1,00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aliquota);
    EXPECT_EQ(FormataAliquota(c.aliquota), c.texto);
  }
}

TEST_F(DanfsTextosTest, LinesOfTheForm) {
  TServico s;
  // A separator appears only between parts that are present: " - " behind the CNAE and " / "
  // between item and tax code. The cases share one TServico, so each sets all three fields and
  // nothing is left over from the case before.
  struct Case {
    String cnae, item, tributacao, linha;
  } cases[] = {
      {u"", u"1.05", u"010500", u"1.05 / 010500"},
      {u"", u"", u"010500", u"010500"},
      {u"6201", u"1.05", u"010500", u"6201 - 1.05 / 010500"},
      {u"6201", u"", u"", u"6201"},
      {u"", u"1.05", u"", u"1.05"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.linha));
    s.CodigoCnae = c.cnae;
    s.ItemListaServico = c.item;
    s.CodigoTributacaoMunicipio = c.tributacao;
    EXPECT_EQ(TextoServico(s), c.linha);
  }
  TConstrucao obra;
  // An empty code is replaced by a dash with a blank on each side, so the line keeps both its
  // captions.
  EXPECT_EQ(TextoConstrucaoCivil(obra), u"Código da Obra:  -      |     Código Art:  - ");
  obra.CodigoDaObra = u"OB-9";
  obra.CodigoDaArt = u"ART-3";
  EXPECT_EQ(TextoConstrucaoCivil(obra), u"Código da Obra: OB-9     |     Código Art: ART-3");
  EXPECT_EQ(TextoISSReter(false), u"Sim ( )    Não (x)");
  EXPECT_EQ(TextoISSReter(true), u"Sim (x)    Não ( )");
  TEndereco e;
  e.Endereco = u"RUA A";
  e.Numero = u"10";
  e.CEP = u"60000-000";
  EXPECT_EQ(TextoEndereco(e), u"RUA A 10   60000-000");
  TNotaDeServico nota;
  nota.Prestador.NomeDoMunicipio = u"BRASILIA";
  EXPECT_EQ(TextoPrefeitura(nota), u"PREFEITURA MUNICIPAL DE BRASILIA");
}

TEST(NfseLogo, ExtraiLogomarca_RecognisesOnlyLogoComments) {
  // The body is what stands between the comment marks. Case and blanks around the marker do not
  // matter, but both bars do. An odd last digit is dropped, so "4A4" gives the one byte 4A, and a
  // marker with no digits still counts as a logo, with no bytes.
  struct Case {
    String body;
    bool logo;
    RawByteString bytes;
  } cases[] = {
      {u"|logomarca|4A46", true, "\x4A\x46"},
      {u"| LogoMarca |  4A46  ", true, "\x4A\x46"},
      {u"|LOGOMARCA|4A4", true, "\x4A"},
      {u"|logomarca|", true, ""},
      {u"logomarca|4A46", false, ""},
      {u"|logomarca 4A46", false, ""},
      {u"||4A46", false, ""},
      {u"|logo|4A46", false, ""},
      {u" comentario ", false, ""},
      {u"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.body));
    // The preset value proves that a body which is not a logo leaves the output as it was.
    RawByteString logo = "untouched";
    EXPECT_EQ(ExtraiLogomarca(c.body, logo), c.logo);
    EXPECT_EQ(logo, c.logo ? c.bytes : RawByteString("untouched"));
  }
  RawByteString logo;
  // A character that is no hex digit raises an error; it is not dropped like a missing second
  // digit.
  EXPECT_THROW(ExtraiLogomarca(u"|logomarca|4G", logo), EConvertError);
}

// Red on the left, blue on the right; the top-left pixel white where the logo is transparent.
void ExpectLogo(TPicture* picture, int w, int h, bool transparentCorner) {
  // A failed ASSERT leaves just this helper, not the test that called it; it also keeps the lines
  // below from using a null picture.
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), w);
  EXPECT_EQ(picture->Height(), h);
  TRpGraphicImage image;
  ASSERT_TRUE(GraphicImage(*picture->Graphic(), image));
  // The mask drops the top byte and leaves 0xRRGGBB; pixels are stored row by row, w to a row.
  auto rgb = [&](int x, int y) { return image.Image.Pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFFu; };
  // Compares channel by channel with a tolerance of 24, because JPEG does not keep colours
  // exactly: 0xE8 for 0xFF differs by 23 and passes, where an equality would fail.
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  EXPECT_TRUE(near(rgb(0, 0), transparentCorner ? 0xFFFFFFu : 0xFF0000u)) << std::hex << rgb(0, 0);
  // The bottom left corner shows the red that the transparent corner hides at the top.
  EXPECT_TRUE(near(rgb(0, h - 1), 0xFF0000u)) << std::hex << rgb(0, h - 1);
  EXPECT_TRUE(near(rgb(w - 1, h - 1), 0x0000FFu)) << std::hex << rgb(w - 1, h - 1);
}

TEST(NfseLogo, DecodificaLogomarca_DecodesEachKindInMemory) {
  struct Case {
    const char* kind;
    RawByteString bytes;
    int w, h;
    bool transparentCorner;
  } cases[] = {
      {"jpeg", JpegLogo(16, 8), 16, 8, false},
      {"bmp", BmpLogo(8, 4), 8, 4, false},
      {"gif", GifLogo(8, 4), 8, 4, true},
      {"gif interlaced", GifLogo(8, 12, true), 8, 12, true},
      {"png", PngLogo(8, 4), 8, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<TPicture> picture = DecodificaLogomarca(c.bytes);
    ExpectLogo(picture.get(), c.w, c.h, c.transparentCorner);
  }
  // The GIF's row 1 is all blue: interlaced rows land where they belong.
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    const std::unique_ptr<TPicture> gif = DecodificaLogomarca(GifLogo(8, 12, interlaced));
    ASSERT_NE(gif, nullptr);
    // An interlaced GIF of 12 rows stores row 8 right after row 0. A decoder that kept the stored
    // order would put that red row at row 1, where blue is expected.
    EXPECT_EQ(gif->Bitmap()->Pixel(0, 1), clBlue);
    EXPECT_EQ(gif->Bitmap()->Pixel(0, 8), clRed);
  }
  // An unknown kind and an empty input give null, not an exception. The blank behind \xE1 matters:
  // without it the E of Exif would be read as part of the escape.
  EXPECT_EQ(DecodificaLogomarca("\xFF\xD8\xFF\xE1 Exif"), nullptr);
  EXPECT_EQ(DecodificaLogomarca(""), nullptr);
}

TEST(NfseLogo, DecodificaLogomarca_RefusesDamagedAndOversizedPictures) {
  RawByteString hugeGif = GifLogo(8, 4);
  hugeGif[6] = '\xFF';  // logical screen 65535 x 65535
  hugeGif[7] = '\xFF';
  hugeGif[8] = '\xFF';
  hugeGif[9] = '\xFF';
  RawByteString hugePng = PngLogo(8, 4);
  hugePng[16] = '\x00';  // IHDR width 0x00010000 x 0x00010000 (the checksum no longer matches either)
  hugePng[17] = '\x01';
  hugePng[20] = '\x00';
  hugePng[21] = '\x01';
  RawByteString outsideGif = GifLogo(8, 4);
  // Each entry begins like a known kind, so it must raise an error and not return null: the
  // pictures are cut short, claim a huge size or end right after their signature.
  const RawByteString cases[] = {
      JpegLogo().substr(0, 40),
      "BM\x10\x00",
      GifLogo().substr(0, 30),
      PngLogo().substr(0, 40),
      hugeGif,
      hugePng,
      "GIF89a",
      "\x89PNG\r\n\x1A\n",
  };
  for (const RawByteString& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(DecodificaLogomarca(bytes), EInvalidGraphic);
  }
}

// No clock is fixed here, so the trace file's name depends on the day; the fixture reads whatever
// the folder holds.
class DetectaDacteTest : public TraceFolderTest {
 protected:
  // Everything the trace files hold.
  std::string Trace() const {
    std::string all;
    // The folder may not exist when nothing was traced, and directory_iterator would throw on it.
    if (!std::filesystem::exists(Folder())) return all;
    for (const auto& f : std::filesystem::directory_iterator(Folder())) all += Read(f.path().string());
    return all;
  }
};

TEST_F(DetectaDacteTest, TakesTheFirstLogoComment) {
  const String gif = Hex(GifLogo(8, 4));
  EXPECT_EQ(DetectaDacte(u"<a/>"), nullptr);
  EXPECT_EQ(DetectaDacte(u"<a><!-- comentario --><b/></a>"), nullptr);
  EXPECT_EQ(DetectaDacte(u"<a><!--|logomarca|" + gif), nullptr);  // no end
  ExpectLogo(DetectaDacte(u"<a><!-- antes --><b/><!--  | LOGOmarca |" + gif + u"  --></a>").get(), 8, 4, true);
  // An odd last digit is ignored: the GIF still ends with its trailer.
  ExpectLogo(DetectaDacte(u"<!--|logomarca|" + gif + u"3-->").get(), 8, 4, true);
  // An unrecognised first logo ends the search.
  EXPECT_EQ(DetectaDacte(u"<a><!--|logomarca|FFD8FFE1-->" u"<!--|logomarca|" + gif + u"--></a>"), nullptr);
  // Bad hex reaches the caller as an exception, unlike a picture that does not decode, which the
  // next test shows being dropped.
  EXPECT_THROW(DetectaDacte(u"<a><!--|logomarca|47494G--></a>"), EConvertError);
  // Covers all the calls above: finding no logo, an unknown kind and a hex error leave no trace
  // line.
  EXPECT_EQ(Trace(), "");
}

TEST_F(DetectaDacteTest, DropsALogoThatDoesNotDecodeWithATraceLine) {
  // The bytes are recognised as a GIF but break off after a few more, so the caller gets null and
  // the decoder's message goes to the trace.
  EXPECT_EQ(DetectaDacte(u"<a><!--|logomarca|474946383961FFFF--></a>"), nullptr);
  const std::string trace = Trace();
  EXPECT_NE(trace.find(" DetectaDacte => Invalid GIF image"), std::string::npos) << trace;
}

TEST_F(DetectaDacteTest, DecodesOnlyTheFirst512000Bytes) {
  // A bitmap whose pixels pass the 512,000 bytes: only its first bytes reach the decoder,
  // which refuses a file shorter than its header says.
  const RawByteString big = BmpLogo(400, 430);
  // Guards the test itself: a bitmap within the limit would reach the decoder whole and prove
  // nothing.
  ASSERT_GT(big.size(), MaxLogoBytes);
  EXPECT_EQ(DetectaDacte(u"<!--|logomarca|" + Hex(big) + u"-->"), nullptr);
  EXPECT_NE(Trace().find("DetectaDacte => "), std::string::npos);
  // A GIF followed by bytes past the limit still decodes.
  const RawByteString padded = GifLogo(8, 4) + RawByteString(MaxLogoBytes, '\0');
  ExpectLogo(DetectaDacte(u"<!--|logomarca|" + Hex(padded) + u"-->").get(), 8, 4, true);
}

}  // namespace
