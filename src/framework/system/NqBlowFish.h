#pragma once
// Blowfish block cipher (64-bit blocks, 16 rounds) with the padding used for
// texts and streams. A block is two 32-bit words stored little-endian, the
// first one being the left half; the 64-bit forms hold the left half in their
// low 32 bits.
#include <array>
#include <cstdint>

#include "platform/Types.h"

class TStream;

using TBlowfishSBox = std::array<std::uint32_t, 256>;
using TBlowfishPArray = std::array<std::uint32_t, 18>;

class TBlowfishCipher {
 public:
  // Raises "Key must be at least 8 bytes long." / "Key must be no longer than
  // 56 bytes." for keys outside MinKeyLength..MaxKeyLength.
  TBlowfishCipher(const void* key, int length);
  ~TBlowfishCipher();
  TBlowfishCipher(const TBlowfishCipher&) = delete;
  TBlowfishCipher& operator=(const TBlowfishCipher&) = delete;

  static constexpr int MinKeyLength() { return 8; }
  static constexpr int MaxKeyLength() { return 56; }
  static constexpr int BlockSize() { return 8; }
  // Length of EncryptedString's result: always at least one byte of padding.
  static constexpr int CiphertextLength(int plaintextLength) {
    return (plaintextLength / 8 + 1) * 8;
  }

  // One 8-byte block in place.
  void EncryptBlock(void* plainText) const;
  void DecryptBlock(void* cipherText) const;
  std::uint64_t EncryptedBlock(std::uint64_t plainText) const;
  std::uint64_t DecryptedBlock(std::uint64_t cipherText) const;

  // Blocks enciphered independently (no chaining); the last block is filled
  // with 1 to 8 bytes that all equal their count.
  RawByteString EncryptedString(const RawByteString& plainText) const;
  // Raises "CipherText is not a multiple of 8 bytes." for a length that is not
  // a non-zero multiple of 8 and "CipherText has an invalid padding." when the
  // padding read back is not 1 to 8 equal bytes (a wrong key, as a rule).
  RawByteString DecryptedString(const RawByteString& cipherText) const;

  // Reads plainText from its position to its end and appends the enciphered,
  // padded bytes to cipherText. Neither stream is owned.
  void EncryptStream(TStream& plainText, TStream& cipherText) const;
  // Raises "CipherText length is not a multiple of 8." when the bytes left in
  // cipherText are not a non-zero multiple of 8, and the padding error above
  // when the pad count is not 1 to 8.
  void DecryptStream(TStream& cipherText, TStream& plainText) const;

 private:
  std::uint32_t F(std::uint32_t x) const;
  void Encipher(std::uint32_t& left, std::uint32_t& right) const;
  void Decipher(std::uint32_t& left, std::uint32_t& right) const;

  TBlowfishSBox FSBox1;
  TBlowfishSBox FSBox2;
  TBlowfishSBox FSBox3;
  TBlowfishSBox FSBox4;
  TBlowfishPArray FPArray;
};

// One-shot forms over a cipher built from the key's bytes.
RawByteString BlowfishEncrypt(const RawByteString& key, const RawByteString& text);
RawByteString BlowfishDecrypt(const RawByteString& key, const RawByteString& text);
