#pragma once
// The issuer's logo that an invoice XML may carry in a comment "<!--|logomarca|<hex>-->", and
// the decoders of its picture. The logo is decoded in memory: no file is written.
//
// The bytes are outside data. Each decoder checks the header fields before reading pixels and
// refuses pictures of more than MaxLogoPixels pixels: JPEG through libjpeg, bitmaps through the platform's bitmap reader, GIF through giflib
// (the first image), PNG through libpng. Transparent pixels of GIF and PNG logos become white.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <memory>

#include "platform/Types.h"

class TPicture;

// At most this many bytes of a logo are decoded.
inline constexpr std::size_t MaxLogoBytes = 512000;
// A logo has at most this many pixels (a logo box is 144 x 83 pixels).
inline constexpr std::uint64_t MaxLogoPixels = 4096u * 4096u;

// True, with the hexadecimal text in hex, when body (a comment's text between "<!--" and "-->",
// trimmed) is "|", a label that trimmed equals "logomarca" in any letter case, "|" and the
// hexadecimal text (returned trimmed). False, with hex untouched, for any other comment.
bool TextoLogomarca(StringView body, String& hex);
// True, with the hexadecimal text of the first logo comment of xml in hex (comments are
// scanned in order from the start; ordinary ones are skipped; the scan ends at a "<!--" without
// a following "-->").
bool ProcuraLogomarca(StringView xml, String& hex);

// True, with the decoded bytes in logo, when body (a comment's text between "<!--" and "-->",
// trimmed) is "|", a label that trimmed equals "logomarca" in any letter case, "|" and the
// picture as hexadecimal text (trimmed, decoded by HexParaBinario; its EConvertError passes
// through). False, with logo untouched, for any other comment.
bool ExtraiLogomarca(StringView body, RawByteString& logo);

// A picture of bytes (at most their first MaxLogoBytes) by ExtensaoImagem: a TJPEGImage for
// ".jpg", a bitmap for ".bmp", ".gif" and ".png". nullptr for an unrecognised type; EInvalidGraphic
// when the bytes do not decode or pass the cap.
std::unique_ptr<TPicture> DecodificaLogomarca(std::string_view bytes);
// The same for all of bytes, with no cut: only the decoders' pixel caps apply.
std::unique_ptr<TPicture> DecodificaImagem(std::string_view bytes);

// The logo of the first logo comment of xml (comments are scanned in order; ordinary ones are
// skipped), or nullptr when there is none or its type is not recognised (later comments are then
// not examined). A logo that does not decode is dropped: the line "DetectaDacte => " and the
// message goes to the trace log (GravaLogDacte) and the result is nullptr. A comment whose
// hexadecimal text is not hexadecimal raises EConvertError.
std::unique_ptr<TPicture> DetectaDacte(StringView xml);
