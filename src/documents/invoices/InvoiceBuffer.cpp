/*
 * Both writers measure the whole result first, copy it only when Fits accepts the buffer, and
 * return the size through Clamp either way, so a caller may ask for the size with a null buffer
 * and then call again.
 */
#include "documents/invoices/InvoiceBuffer.h"

#include <cstring>
#include <limits>

#include "framework/system/FiscalXml.h"

namespace {

constexpr StringView kErro = u"@ERRO:";

std::int32_t Clamp(std::size_t n) {
  return n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                                 : static_cast<std::int32_t>(n);
}

// The sign of capacity is tested before the cast, which would turn -1 into a huge size.
bool Fits(std::size_t bytes, const std::uint8_t* buffer, std::int32_t capacity) {
  return buffer && capacity >= 0 && bytes <= static_cast<std::size_t>(capacity);
}

}  // namespace

std::int32_t EscreveBufferPDF(std::string_view pdf, std::uint8_t* buffer, std::int32_t capacity) noexcept {
  if (Fits(pdf.size(), buffer, capacity)) std::memcpy(buffer, pdf.data(), pdf.size());
  return Clamp(pdf.size());
}

std::int32_t EscreveBufferErro(StringView message, std::uint8_t* buffer, std::int32_t capacity) noexcept {
  const std::size_t chars = kErro.size() + message.size();
  if (Fits(2 * chars, buffer, capacity)) {
    std::size_t at = 0;
    for (StringView part : {kErro, message})
      for (Char c : part) {
        // Low byte first: u'@' (0x0040) is written as 40 00.
        buffer[at++] = static_cast<std::uint8_t>(c & 0xFF);
        buffer[at++] = static_cast<std::uint8_t>(c >> 8);
      }
  }
  // Characters, not bytes: an empty message answers 6 but needs a capacity of 12.
  return Clamp(chars);
}

StringView TextoDoHost(const char16_t* xml) noexcept {
  if (!xml) return StringView();
  std::size_t n = 0;
  while (n <= MaxFiscalXmlChars && xml[n] != 0) ++n;
  return StringView(xml, n);
}
