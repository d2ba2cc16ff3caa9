#pragma once
// The PDF of a slip request as its result text: N, ":", then N characters whose storage holds
// the PDF's N bytes packed two to a character (byte 2k in the low half of character k, byte
// 2k + 1 in the high half, an odd last byte alone), the characters after them zero.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Streams.h"
#include "platform/Types.h"

class TTextoPDFStream : public TStream {
 public:
  // Room for any PDF whose size fits the result's 32-bit size.
  static constexpr std::size_t kReservaPadrao = (std::size_t{1} << 31) + 16;
  static constexpr std::size_t kBloco = 32u << 20;

  // Asks for reserva characters of address space (memory is only taken as it is written): the
  // bytes then go straight into the text. When the room is refused (or reserva is 0) they wait
  // in blocks of kBloco bytes and go into the text at the end, each block freed once it is in.
  explicit TTextoPDFStream(std::size_t reserva = kReservaPadrao);
  ~TTextoPDFStream() override;

  // True when the bytes go straight into the text.
  bool Direto() const { return direto_; }

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  // Appends at the end; the stream is written front to back only.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Only to the end: any other place raises EWriteError "Stream write error".
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return size_; }

  // The result text of the bytes written; the stream is empty afterwards.
  String Texto();

 private:
  void EscreverEmBlocos(const unsigned char* bytes, std::size_t count);
  void EmpacotarBlocosEm(String& texto);

  String texto_;
  bool direto_ = false;
  std::vector<std::unique_ptr<char[]>> blocos_;
  std::int64_t size_ = 0;
};
