/*
 * Builds the clickable answers of a survey question and draws the pictures they need in memory.
 * CreateOptions makes one control per option, except the "no opinion" ones, and stores the
 * option's position in the control's tag; a click brings that tag back through ReplyClick into
 * FIndexSelected. The controls belong to the owner passed in, while their click handlers point at
 * the TReply object, so that object has to live as long as clicks can arrive. The pictures are
 * computed pixel by pixel, packed as PNG with zlib and registered as resources before a star loads
 * one.
 */
#include "framework/ui/VyrOptionsFactory.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>

#include "platform/ui/Resources.h"
#include "framework/ui/NqGraphicsUtils.h"

namespace {

constexpr int kStarSize = 22;
constexpr int kStarGap = 5;
constexpr int kOptionStep = 17;
constexpr TColor kOptionColor = 15920874;

// ---- the built-in pictures, drawn once as PNG files

void PutBe32(RawByteString& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(RawByteString& out, const char* type, const RawByteString& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data, but the length written before them counts the data
  // alone. The explicit 4 keeps the terminating zero out.
  const RawByteString typed = RawByteString(type, 4) + data;
  out += typed;
  PutBe32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// An RGBA PNG of the pixels (rows from the top, 4 bytes each).
RawByteString EncodePng(int width, int height, const RawByteString& rgba) {
  RawByteString raw;
  // PNG expects a filter byte ahead of every row, so a 22-pixel row takes 1 + 88 bytes.
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(rgba, static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
  }
  // compressBound gives the largest size the result can need; compress2 then puts the real size in
  // packedSize, and the buffer is cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  RawByteString packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  RawByteString header;
  PutBe32(header, static_cast<std::uint32_t>(width));
  PutBe32(header, static_cast<std::uint32_t>(height));
  // The lengths are given explicitly here and below because the literals contain zero bytes, which
  // would otherwise end the string early.
  header += RawByteString("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  RawByteString png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", RawByteString());
  return png;
}

// A five-pointed star filled with the colour on a transparent ground.
RawByteString StarPng(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const double pi = std::acos(-1.0);
  double xs[10], ys[10];
  // Even corners lie on the outer radius and odd ones on the inner, 36 degrees apart. Corner 0
  // points straight up, at (11, 1), since y grows downwards.
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? 10.5 : 4.5;
    const double angle = -pi / 2 + i * pi / 5;
    xs[i] = 11 + radius * std::cos(angle);
    ys[i] = 11.5 + radius * std::sin(angle);
  }
  RawByteString rgba;
  for (int y = 0; y < kStarSize; ++y) {
    for (int x = 0; x < kStarSize; ++x) {
      // Testing the pixel's centre rather than its corner keeps the shape from shifting by half a
      // pixel.
      const double px = x + 0.5, py = y + 0.5;
      bool inside = false;  // even-odd rule
      // Counts the edges crossed by a ray going right from the pixel; j trails i by one, starting
      // at 9 to close the outline. The first condition also rules out horizontal edges, so the
      // division never has a zero divisor.
      for (int i = 0, j = 9; i < 10; j = i++)
        if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
          inside = !inside;
      rgba += static_cast<char>(r);
      rgba += static_cast<char>(g);
      rgba += static_cast<char>(b);
      rgba += static_cast<char>(inside ? 255 : 0);
    }
  }
  return EncodePng(kStarSize, kStarSize, rgba);
}

// A 14 x 14 grey cross in an icon file that holds one PNG image.
RawByteString CloseIcon() {
  constexpr int size = 14;
  RawByteString rgba;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Both diagonals are three pixels wide: in row 5, x from 4 to 6 and from 7 to 9 are on the
      // cross. The next test leaves two clear columns at each side.
      const bool onCross = std::abs(x - y) <= 1 || std::abs(x + y - (size - 1)) <= 1;
      rgba += RawByteString("\x60\x60\x60", 3);
      rgba += static_cast<char>(onCross && x >= 2 && x < size - 2 ? 255 : 0);
    }
  const RawByteString png = EncodePng(size, size, rgba);
  RawByteString ico("\0\0\x01\0\x01\0", 6);
  ico += static_cast<char>(size);
  ico += static_cast<char>(size);
  ico += RawByteString("\0\0\x01\0\x20\0", 6);  // no palette, reserved, 1 plane, 32 bits
  const auto size32 = static_cast<std::uint32_t>(png.size());
  // Icon files store numbers with the lowest byte first, the reverse of PutBe32.
  for (int shift = 0; shift < 32; shift += 8) ico += static_cast<char>((size32 >> shift) & 0xFF);
  ico += RawByteString("\x16\0\0\0", 4);  // the image follows the 22-byte directory
  return ico + png;
}

}  // namespace

void RegisterSurveyPictures() {
  if (!ResourceExists(TResourceType::RCData, u"ESTRELA"))
    RegisterResource(TResourceType::RCData, u"ESTRELA", StarPng(0xF5, 0xB4, 0x00));
  if (!ResourceExists(TResourceType::RCData, u"ESTRELA_PB"))
    RegisterResource(TResourceType::RCData, u"ESTRELA_PB", StarPng(0xB4, 0xB4, 0xB4));
  if (!ResourceExists(TResourceType::Icon, u"FECHAR")) RegisterResource(TResourceType::Icon, u"FECHAR", CloseIcon());
}

// ---------------------------------------------------------------- TReply

void TReply::ReplyClick(TObject* Sender) {
  // A sender that is not a component leaves the earlier choice in place.
  if (auto* component = dynamic_cast<TComponent*>(Sender)) FIndexSelected = static_cast<int>(component->Tag());
}

void TReply::CreateOptions(TComponent*, TRect, TPesquisaOptions*) { FIndexSelected = -1; }

void VyrOptionsFactory::TNqRadioButton::Paint() {
  if (DoubleBuffered()) return;
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(18, 1, Caption());
}

void TReplyDescription::CreateOptions(TComponent* AOwner, TRect aRectArea, TPesquisaOptions* aOptions) {
  TReply::CreateOptions(AOwner, aRectArea, aOptions);
  auto* parent = dynamic_cast<TWinControl*>(AOwner);
  const TOptions& options = aOptions->Items();
  for (std::size_t i = 0; i < options.size(); ++i) {
    // The position moves on before the "no opinion" test, so such an option keeps its row empty.
    // With an area top of 100, rows start at 110, 127 and 144.
    FLastPosition = i == 0 ? Point(aRectArea.Left, aRectArea.Top + 10) : Point(FLastPosition.X, FLastPosition.Y + kOptionStep);
    if (options[i].NaoOpinar) continue;
    auto* button = new VyrOptionsFactory::TNqRadioButton(AOwner);
    button->SetParent(parent);
    button->SetCaption(options[i].Descricao);
    button->Font()->SetSize(9);
    button->SetColor(kOptionColor);
    button->SetBounds(FLastPosition.X, FLastPosition.Y, 14, kOptionStep);
    // The tag is the position among all options, skipped ones included, so the balloon can look up
    // the id with it directly.
    button->SetTag(static_cast<std::intptr_t>(i));
    button->OnClick = [this](TObject* sender) { ReplyClick(sender); };
    fButtons.push_back(button);
  }
}

void TReplyStars::CreateOptions(TComponent* AOwner, TRect aRectArea, TPesquisaOptions* aOptions) {
  TReply::CreateOptions(AOwner, aRectArea, aOptions);
  // ShowStar below loads these pictures by name, so they have to be registered first.
  RegisterSurveyPictures();
  FOptions = aOptions;
  auto* parent = dynamic_cast<TWinControl*>(AOwner);
  const TOptions& options = aOptions->Items();
  // One slot per option keeps star positions equal to option positions; skipped options stay null.
  FStars.assign(options.size(), nullptr);
  const int top = aRectArea.Top + 8;
  int left = aRectArea.Left;
  FLastPosition = Point(left, top);
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].NaoOpinar) continue;
    auto* star = new TImage(AOwner);
    star->SetParent(parent);
    star->SetBounds(left, top, kStarSize, kStarSize);
    star->SetCursor(crHandPoint);
    star->SetTag(static_cast<std::intptr_t>(i));
    star->OnClick = [this](TObject* sender) { ReplyClick(sender); };
    ShowStar(star, false);
    FStars[i] = star;
    FImgEstrela = star;
    FLastPosition = Point(left, top);
    // Advances after a real star, so a skipped option leaves no gap in the row. Stars start 27
    // pixels apart.
    left += kStarSize + kStarGap;
  }
  FLastPosition.Y += 5;
}

void TReplyStars::ReplyClick(TObject* Sender) {
  TReply::ReplyClick(Sender);
  // Choosing position 2 lights positions 0 to 2 and greys the rest, so a later click on a lower
  // star also turns the higher ones off.
  for (std::size_t i = 0; i < FStars.size(); ++i)
    if (FStars[i]) ShowStar(FStars[i], static_cast<int>(i) <= FIndexSelected);
}

void TReplyStars::ShowStar(TImage* star, bool lit) {
  const std::unique_ptr<TPngImage> picture = LoadPngResource(lit ? u"ESTRELA" : u"ESTRELA_PB");
  star->Picture()->SetGraphic(picture.get());
  star->Invalidate();
}
