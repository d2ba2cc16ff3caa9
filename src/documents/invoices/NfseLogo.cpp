/*
 * Finds a logo written as hexadecimal text in an XML comment and decodes it to a picture.
 * DetectaDacte runs the whole path: ProcuraLogomarca finds the text, HexParaBinario makes bytes of
 * it, and DecodificaImagem picks a decoder by the leading bytes. GIF and PNG are both expanded to
 * 32-bit pixels and share PictureOfPixels, while JPEG and bitmap data go through the platform's
 * own classes. VerificaTamanho applies the same pixel limit to all four.
 */
#include "documents/invoices/NfseLogo.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "documents/invoices/NfseUtils.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpGraphics.h"

bool TextoLogomarca(StringView body, String& hex) {
  if (body.empty() || body[0] != u'|') return false;
  const std::size_t segunda = body.find(u'|', 1);
  if (segunda == StringView::npos) return false;
  // "| Logomarca |FFD8" passes: the label is trimmed and compared without case, and hex becomes
  // "FFD8". hex is assigned only after each test has passed, so a refused comment leaves it as it
  // was.
  if (!SameText(Trim(body.substr(1, segunda - 1)), u"logomarca")) return false;
  hex = Trim(body.substr(segunda + 1));
  return true;
}

bool ExtraiLogomarca(StringView body, RawByteString& logo) {
  String hex;
  if (!TextoLogomarca(body, hex)) return false;
  // The conversion finishes before the assignment, so logo keeps its old value when the text is
  // not hexadecimal.
  logo = HexParaBinario(hex);
  return true;
}

bool ProcuraLogomarca(StringView xml, String& hex) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t abre = xml.find(u"<!--", pos);
    if (abre == StringView::npos) return false;
    // Searching from abre + 4 keeps the dashes of the opening mark from serving as the closing
    // one, as they would in "<!-->".
    const std::size_t fecha = xml.find(u"-->", abre + 4);
    if (fecha == StringView::npos) return false;
    if (TextoLogomarca(Trim(xml.substr(abre + 4, fecha - abre - 4)), hex)) return true;
    // Resumes after the closing mark, so each comment is looked at once and the loop moves
    // forward.
    pos = fecha + 3;
  }
}

namespace {

constexpr std::uint32_t kBranco = 0xFFFFFFFFu;

// Each side is limited before the multiplication, so the product stays within 2^48 and cannot
// overflow 64 bits. 4096 x 4096 is exactly the limit and passes; 4097 x 4096 is refused.
void VerificaTamanho(std::uint64_t largura, std::uint64_t altura) {
  if (largura == 0 || altura == 0 || largura > MaxLogoPixels || altura > MaxLogoPixels || largura * altura > MaxLogoPixels)
    throw EInvalidGraphic(u"Invalid image size");
}

// Expects largura * altura pixels as 0xAARRGGBB, top row first. Rows are copied one at a time
// through ScanLine, so the bitmap's own row layout does not matter.
std::unique_ptr<TPicture> PictureOfPixels(int largura, int altura, const std::vector<std::uint32_t>& pixels) {
  auto picture = std::make_unique<TPicture>();
  TBitmap* bitmap = picture->Bitmap();
  bitmap->SetSize(largura, altura);
  for (int y = 0; y < altura; ++y)
    std::memcpy(bitmap->ScanLine(y), pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(largura),
                static_cast<std::size_t>(largura) * sizeof(std::uint32_t));
  return picture;
}

std::unique_ptr<TPicture> DecodificaPng(std::string_view bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader needs a zeroed structure with the version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw EInvalidGraphic(u"Invalid PNG image: %s", {Utf8ToString(image.message)});
  // Releases libpng's state on every way out, including the exceptions below.
  struct Libera {
    png_image* image;
    ~Libera() { png_image_free(image); }
  } libera{&image};
  // The header has been read but no pixels yet, so an oversized picture is refused before any
  // buffer is allocated.
  VerificaTamanho(image.width, image.height);
  image.format = PNG_FORMAT_BGR;  // alpha composed over white
  png_color branco{255, 255, 255};
  // PNG_IMAGE_SIZE depends on image.format, so the format must be set first. With 3 bytes a pixel,
  // a 2 x 2 image takes 12 bytes.
  std::vector<png_byte> bgr(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, &branco, bgr.data(), 0, nullptr))
    throw EInvalidGraphic(u"Invalid PNG image: %s", {Utf8ToString(image.message)});
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
  // The bytes 10 20 30 (blue, green, red) become 0xFF302010.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | (std::uint32_t{bgr[3 * i + 2]} << 16) | (std::uint32_t{bgr[3 * i + 1]} << 8) | bgr[3 * i];
  return PictureOfPixels(static_cast<int>(image.width), static_cast<int>(image.height), pixels);
}

struct FonteGif {
  std::string_view bytes;
  std::size_t pos = 0;
};

// giflib's read callback. pos never passes the end, so the subtraction cannot wrap; at the end of
// the data it returns fewer bytes than asked, which giflib reports as a read error.
int LeGif(GifFileType* gif, GifByteType* out, int count) {
  auto* fonte = static_cast<FonteGif*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count < 0 ? 0 : count), fonte->bytes.size() - fonte->pos);
  std::memcpy(out, fonte->bytes.data() + fonte->pos, n);
  fonte->pos += n;
  return static_cast<int>(n);
}

[[noreturn]] void FalhaGif(int erro) {
  const char* texto = GifErrorString(erro);
  throw EInvalidGraphic(u"Invalid GIF image: %s", {Utf8ToString(texto ? texto : "unknown error")});
}

// The first image of the file on its logical screen (white where it paints nothing).
std::unique_ptr<TPicture> DecodificaGif(std::string_view bytes) {
  FonteGif fonte{bytes};
  int erro = 0;
  GifFileType* gif = DGifOpen(&fonte, LeGif, &erro);
  if (!gif) FalhaGif(erro);
  // Closes the decoder on return and on every exception; fonte is declared earlier and so outlives
  // it.
  struct Fecha {
    GifFileType* gif;
    ~Fecha() {
      int e;
      DGifCloseFile(gif, &e);
    }
  } fecha{gif};
  // A negative side becomes 0, which VerificaTamanho refuses.
  VerificaTamanho(static_cast<std::uint64_t>(std::max(gif->SWidth, 0)), static_cast<std::uint64_t>(std::max(gif->SHeight, 0)));
  const int largura = gif->SWidth, altura = gif->SHeight;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura), kBranco);
  // -1 means no transparent colour: indices run from 0 to 255, so none equals it.
  int transparente = -1;
  // Walks the records until the first image, which returns from inside the loop; later images are
  // not read. Reaching the terminator first means there was nothing to draw.
  for (;;) {
    GifRecordType tipo;
    if (DGifGetRecordType(gif, &tipo) == GIF_ERROR) FalhaGif(gif->Error);
    if (tipo == TERMINATE_RECORD_TYPE) throw EInvalidGraphic(u"Invalid GIF image: no image");
    if (tipo == EXTENSION_RECORD_TYPE) {
      int codigo;
      GifByteType* ext;
      if (DGifGetExtension(gif, &codigo, &ext) == GIF_ERROR) FalhaGif(gif->Error);
      // ext[0] is the block's length, bit 0 of ext[1] says whether a transparent colour is set,
      // and ext[4] is its index. The last such block before the image counts, and one without the
      // bit clears an earlier index.
      if (codigo == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparente = (ext[1] & 1) ? ext[4] : -1;
      // The remaining sub-blocks must be consumed before the next record type can be read.
      while (ext)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) FalhaGif(gif->Error);
      continue;
    }
    if (tipo != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) FalhaGif(gif->Error);
    const GifImageDesc& d = gif->Image;
    // Keeps the image's rectangle within the screen, so the row writes below stay inside pixels.
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || d.Width > largura - d.Left || d.Height > altura - d.Top)
      throw EInvalidGraphic(u"Invalid GIF image: the image lies outside its screen");
    // The image's own colour table takes precedence over the screen's.
    const ColorMapObject* cores = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!cores || !cores->Colors || cores->ColorCount <= 0) throw EInvalidGraphic(u"Invalid GIF image: no colour table");
    std::vector<GifPixelType> linha(static_cast<std::size_t>(d.Width));
    // Interlaced images come in four passes: every 8th row from 0, every 8th from 4, every
    // 4th from 2, every 2nd from 1.
    static const int kInicio[] = {0, 4, 2, 1}, kPasso[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int p = 0; p < passes; ++p) {
      const int inicio = d.Interlace ? kInicio[p] : 0, passo = d.Interlace ? kPasso[p] : 1;
      // An interlaced image of 10 rows is filled in the order 0, 8, then 4, then 2, 6, then 1, 3,
      // 5, 7, 9.
      for (int y = inicio; y < d.Height; y += passo) {
        if (DGifGetLine(gif, linha.data(), d.Width) == GIF_ERROR) FalhaGif(gif->Error);
        std::uint32_t* destino = pixels.data() + static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(largura) +
                                 static_cast<std::size_t>(d.Left);
        for (int x = 0; x < d.Width; ++x) {
          const int indice = linha[static_cast<std::size_t>(x)];
          // Tested before the table bound, so a transparent index may lie beyond the colour table.
          // The pixel keeps the white it was filled with.
          if (indice == transparente) continue;
          if (indice >= cores->ColorCount) throw EInvalidGraphic(u"Invalid GIF image: a colour outside its table");
          const GifColorType& c = cores->Colors[indice];
          destino[x] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
      }
    }
    return PictureOfPixels(largura, altura, pixels);
  }
}

}  // namespace

std::unique_ptr<TPicture> DecodificaLogomarca(std::string_view bytes) {
  // substr clips to what is there, so shorter input passes whole; longer input reaches the decoder
  // cut off.
  return DecodificaImagem(bytes.substr(0, MaxLogoBytes));
}

std::unique_ptr<TPicture> DecodificaImagem(std::string_view bytes) {
  const String extensao = ExtensaoImagem(bytes);
  if (extensao == u".jpg") {
    TJPEGImage jpeg;
    TStringStream stream(bytes);
    jpeg.LoadFromStream(&stream);
    VerificaTamanho(static_cast<std::uint64_t>(jpeg.Width()), static_cast<std::uint64_t>(jpeg.Height()));
    jpeg.Decode();  // corrupt data are refused here, not when the page is drawn
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(&jpeg);
    return picture;
  }
  if (extensao == u".bmp") {
    TStringStream stream(bytes);
    auto picture = std::make_unique<TPicture>();
    picture->Bitmap()->LoadFromStream(&stream);
    VerificaTamanho(static_cast<std::uint64_t>(picture->Width()), static_cast<std::uint64_t>(picture->Height()));
    return picture;
  }
  if (extensao == u".gif") return DecodificaGif(bytes);
  if (extensao == u".png") return DecodificaPng(bytes);
  return nullptr;
}

std::unique_ptr<TPicture> DetectaDacte(StringView xml) {
  String hex;
  if (!ProcuraLogomarca(xml, hex)) return nullptr;
  // Outside the try on purpose of the contract: bad hexadecimal text reaches the caller, while a
  // picture that fails to decode is only logged.
  const RawByteString logo = HexParaBinario(hex);
  try {
    return DecodificaLogomarca(logo);
  } catch (const Exception& e) {
    GravaLogDacte(u"DetectaDacte => " + e.Message());
    return nullptr;
  }
}
