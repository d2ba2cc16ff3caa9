// The result text of a slip PDF: the bytes packed two to a character behind "N:", whichever way
// they are held while the PDF is written and however the writes split them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/slips/SlipPdfText.h"
#include "platform/Exceptions.h"

namespace {

// The text of bytes as the callers unpack it: N, ":", byte 2k in the low half of character k
// and byte 2k + 1 in the high half, then zero characters up to N of them.
String Esperado(const std::string& bytes) {
  String texto;
  for (char c : std::to_string(bytes.size())) texto += static_cast<Char>(c);
  texto += u':';
  const std::size_t inicio = texto.size();
  texto.reserve(inicio + bytes.size());
  for (std::size_t k = 0; 2 * k < bytes.size(); ++k) {
    unsigned valor = static_cast<unsigned char>(bytes[2 * k]);
    if (2 * k + 1 < bytes.size()) valor |= static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * k + 1])) << 8;
    texto += static_cast<Char>(valor);
  }
  texto.resize(inicio + bytes.size(), u'\0');
  return texto;
}

// Bytes that differ from their neighbours, high halves included.
std::string Bytes(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(SlipPdfTextTest, TheTextHoldsEveryByteHoweverTheWritesSplitThem) {
  constexpr std::size_t kBloco = TTextoPDFStream::kBloco;
  const struct Modo {
    const char* nome;
    std::size_t reserva;
    bool direto;
  } modos[] = {{"straight into the text", 1u << 20, true}, {"in blocks", 0, false}, {"a text that outgrows its room", 3, true}};
  for (const Modo& modo : modos) {
    std::vector<std::vector<std::size_t>> escritas = {{}, {1}, {2}, {1, 1, 1}, {3, 4}, {5, 0, 2}, {1, 2, 1, 3}, {1000, 1, 999}};
    // A block filled by an odd write and its last byte, then the next block.
    if (!modo.direto) escritas.push_back({kBloco - 1, 1, 2});
    for (const std::vector<std::size_t>& partes : escritas) {
      std::size_t total = 0;
      for (std::size_t parte : partes) total += parte;
      SCOPED_TRACE(std::string(modo.nome) + ", " + std::to_string(partes.size()) + " writes of " + std::to_string(total));
      const std::string bytes = Bytes(total);
      const String esperado = Esperado(bytes);
      TTextoPDFStream stream(modo.reserva);
      EXPECT_EQ(stream.Direto(), modo.direto);
      std::size_t at = 0;
      for (std::size_t parte : partes) {
        stream.WriteBuffer(bytes.data() + at, static_cast<std::int64_t>(parte));
        at += parte;
      }
      EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(total));
      EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(total));
      const String texto = stream.Texto();
      ASSERT_EQ(texto.size(), esperado.size());
      EXPECT_TRUE(texto == esperado);
      EXPECT_EQ(stream.Size(), 0);
    }
  }
}

TEST(SlipPdfTextTest, TheStreamIsWrittenFrontToBackOnly) {
  for (std::size_t reserva : {std::size_t{1} << 20, std::size_t{0}}) {
    SCOPED_TRACE(reserva);
    TTextoPDFStream stream(reserva);
    stream.WriteBuffer("abc", 3);
    EXPECT_EQ(stream.Seek(0, soEnd), 3);
    EXPECT_EQ(stream.Seek(3, soBeginning), 3);
    EXPECT_THROW(stream.Seek(1, soBeginning), EWriteError);
    EXPECT_THROW(stream.Seek(-1, soEnd), EWriteError);
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    stream.WriteBuffer("d", 1);
    EXPECT_TRUE(stream.Texto() == Esperado("abcd"));
  }
}

}  // namespace
