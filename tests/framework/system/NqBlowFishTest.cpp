/*
 * Checks the Blowfish cipher against known vectors, then its padded string and stream forms by
 * round trips and by damaged input. The helpers turn hexadecimal text into bytes and back, and
 * reorder bytes, because the vectors and the cipher disagree on byte order within a word.
 * Bad-padding cases are built by encrypting a chosen block with the raw block call, so that
 * decryption yields exactly those bytes. Encrypted texts always carry at least one pad byte, which
 * is why an empty ciphertext is an error.
 */
#include "framework/system/NqBlowFish.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace {

// Reads two digits at a time, and a single digit left at the end is dropped. The pair needs its
// closing zero because strtoul reads up to the end of the text.
RawByteString FromHex(const char* hex) {
  RawByteString out;
  for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    out += static_cast<char>(std::strtoul(pair, nullptr, 16));
  }
  return out;
}

std::string ToHex(const RawByteString& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: with a signed char, a byte such as 0xF0 would shift to a negative
  // index into the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The reference vectors write a block as two big-endian words; this cipher
// stores each word little-endian.
RawByteString SwapWords(RawByteString block) {
  // Reverses each 4-byte half in place. Doing it twice restores the block, so the same function
  // serves on the way in and on the way out.
  std::swap(block[0], block[3]);
  std::swap(block[1], block[2]);
  std::swap(block[4], block[7]);
  std::swap(block[5], block[6]);
  return block;
}

// Turns a reference block into the integer form used by EncryptedBlock and DecryptedBlock. For
// example 1000000000000001 becomes 0x0000000110000000: the left half 10000000 ends up low and the
// right half 00000001 high.
std::uint64_t ReferenceToBlock(const char* hex) {
  const std::uint64_t v = std::strtoull(hex, nullptr, 16);
  return (v & 0xFFFFFFFFu) << 32 | v >> 32;  // left half in the low 32 bits
}

// Gives the message of a raised Exception so it can be compared as text. If nothing is raised, the
// fixed text returned can't match an expected message; other exception types pass through and fail
// the test.
std::string ExceptionText(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
};

TEST(BlowfishCipher, ReferenceVectors_BlockAndWordForms) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.key);
    const RawByteString key = FromHex(v.key);
    TBlowfishCipher cipher(key.data(), static_cast<int>(key.size()));

    // The block is encrypted and decrypted in place, so after DecryptBlock the same buffer must
    // hold the plain bytes again. Both checks swap a copy and leave the buffer as it is.
    RawByteString block = SwapWords(FromHex(v.plain));
    cipher.EncryptBlock(block.data());
    EXPECT_EQ(ToHex(SwapWords(block)), v.cipher);
    cipher.DecryptBlock(block.data());
    EXPECT_EQ(ToHex(SwapWords(block)), v.plain);

    EXPECT_EQ(cipher.EncryptedBlock(ReferenceToBlock(v.plain)), ReferenceToBlock(v.cipher));
    EXPECT_EQ(cipher.DecryptedBlock(ReferenceToBlock(v.cipher)), ReferenceToBlock(v.plain));
  }
}

TEST(BlowfishCipher, KeyLengthLimits) {
  // One 57-byte buffer serves all four calls, since only the length passed decides how much of it
  // is the key. Lengths 8 and 56 are both inside the limits.
  const RawByteString key(57, 'k');
  EXPECT_EQ(ExceptionText([&] { TBlowfishCipher(key.data(), 7); }),
            "Key must be at least 8 bytes long.");
  EXPECT_NO_THROW(TBlowfishCipher(key.data(), 8));
  EXPECT_NO_THROW(TBlowfishCipher(key.data(), 56));
  EXPECT_EQ(ExceptionText([&] { TBlowfishCipher(key.data(), 57); }),
            "Key must be no longer than 56 bytes.");
}

TEST(BlowfishCipher, CiphertextLengthAlwaysAddsPadding) {
  EXPECT_EQ(TBlowfishCipher::CiphertextLength(0), 8);
  EXPECT_EQ(TBlowfishCipher::CiphertextLength(7), 8);
  // A text that already fills its last block gets a whole block of padding, so 8 bytes become 16.
  // Without it, the last text byte would be taken for a pad count.
  EXPECT_EQ(TBlowfishCipher::CiphertextLength(8), 16);
}

TEST(BlowfishCipher, StringRoundTripWithPadding) {
  const RawByteString key = "chave secreta";
  for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 100u}) {
    SCOPED_TRACE(len);
    RawByteString text;
    // The cast wraps the values, so the texts hold bytes above 127 and also a zero: at i = 83 the
    // sum is 3072, a multiple of 256. A text cut at a NUL would show up in the longest case.
    for (std::size_t i = 0; i < len; ++i) text += static_cast<char>(i * 37 + 1);
    const RawByteString sealed = BlowfishEncrypt(key, text);
    ASSERT_EQ(sealed.size(), static_cast<std::size_t>(TBlowfishCipher::CiphertextLength(int(len))));
    EXPECT_EQ(BlowfishDecrypt(key, sealed), text);
  }
  // Blocks are independent: equal plain blocks give equal cipher blocks.
  const RawByteString twice = BlowfishEncrypt(key, "abcdefghabcdefgh");
  EXPECT_EQ(twice.substr(0, 8), twice.substr(8, 8));
}

TEST(BlowfishCipher, DecryptedStringRefusesBadLengthAndBadPadding) {
  const RawByteString key = "12345678";
  TBlowfishCipher cipher(key.data(), 8);
  EXPECT_EQ(ExceptionText([&] { cipher.DecryptedString(RawByteString(12, 'x')); }),
            "CipherText is not a multiple of 8 bytes.");
  // Zero is a multiple of 8, yet it is refused with the same message, because even an empty text
  // encrypts to one block.
  EXPECT_EQ(ExceptionText([&] { cipher.DecryptedString(""); }),
            "CipherText is not a multiple of 8 bytes.");

  struct Case {
    const char* name;
    RawByteString lastBlock;
  };
  // The last byte gives the pad count and must lie between 1 and 8, with that many equal bytes at
  // the end. In the third case it says 3, but the bytes are 2, 3, 3. The explicit length 8 keeps
  // the zero byte of the first case.
  const Case cases[] = {
      {"pad 0", RawByteString("abcdefg\0", 8)},
      {"pad 9", RawByteString("abcdefg\x09", 8)},
      {"unequal pad bytes", RawByteString("abcde\x02\x03\x03", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawByteString block = c.lastBlock;
    cipher.EncryptBlock(block.data());
    EXPECT_EQ(ExceptionText([&] { cipher.DecryptedString(block); }),
              "CipherText has an invalid padding.");
  }
}

TEST(BlowfishCipher, StreamRoundTripAcrossChunkSizes) {
  const RawByteString key = "uma chave de teste";
  TBlowfishCipher cipher(key.data(), static_cast<int>(key.size()));
  // The lengths sit on both sides of 4096: 4095 bytes pad up to 4096, while 4096 bytes grow to
  // 4104.
  for (std::size_t len : {0u, 5u, 8u, 4095u, 4096u, 4100u, 10000u}) {
    SCOPED_TRACE(len);
    RawByteString text;
    for (std::size_t i = 0; i < len; ++i) text += static_cast<char>(i % 251);
    TStringStream plain(text);
    TMemoryStream sealed;
    cipher.EncryptStream(plain, sealed);
    EXPECT_EQ(sealed.Size(), TBlowfishCipher::CiphertextLength(static_cast<int>(len)));
    // The stream form agrees with the string form except for the pad bytes
    // before the last one, which it leaves open.
    const RawByteString fromString = cipher.EncryptedString(text);
    // Only the blocks filled by the text are compared. For 4100 bytes that is the first 4096, and
    // the last block, which holds the padding, is left out.
    EXPECT_EQ(sealed.DataString().substr(0, len / 8 * 8), fromString.substr(0, len / 8 * 8));

    // Writing left the stream at its end, so it must be moved back before it can be read.
    sealed.SetPosition(0);
    TMemoryStream opened;
    cipher.DecryptStream(sealed, opened);
    EXPECT_EQ(opened.DataString(), text);
  }
}

TEST(BlowfishCipher, DecryptStreamRefusesBadLengthAndBadPadCount) {
  const RawByteString key = "12345678";
  TBlowfishCipher cipher(key.data(), 8);
  TStringStream twelve(RawByteString(12, 'x'));
  TMemoryStream out;
  EXPECT_EQ(ExceptionText([&] { cipher.DecryptStream(twelve, out); }),
            "CipherText length is not a multiple of 8.");
  TStringStream empty("");
  EXPECT_EQ(ExceptionText([&] { cipher.DecryptStream(empty, out); }),
            "CipherText length is not a multiple of 8.");

  // The pad count here is 12, more than a block holds. Only the count can be checked in a stream,
  // since its other pad bytes are left open.
  RawByteString block("abcdefg\x0C", 8);
  cipher.EncryptBlock(block.data());
  TStringStream badPad(block);
  EXPECT_EQ(ExceptionText([&] { cipher.DecryptStream(badPad, out); }),
            "CipherText has an invalid padding.");
}

}  // namespace
