#include "documents/slips/SlipPdfText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Asks for large pages behind a buffer that is about to be filled whole: one fault per 2 MiB
// instead of one per 4 KiB. Only the whole pages inside the buffer are marked; a refusal only
// leaves the small pages.
void PaginasGrandes(void* inicio, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto pagina = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto de = (reinterpret_cast<std::uintptr_t>(inicio) + pagina - 1) / pagina * pagina;
  const auto ate = (reinterpret_cast<std::uintptr_t>(inicio) + bytes) / pagina * pagina;
  if (ate > de) madvise(reinterpret_cast<void*>(de), ate - de, MADV_HUGEPAGE);
#else
  (void)inicio;
  (void)bytes;
#endif
}

// Packs bytes into the characters from alvo on, the first byte into a low half.
void Empacotar(const unsigned char* origem, std::size_t bytes, Char* alvo) {
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    n = bytes / 2 * 2;
    std::memcpy(alvo, origem, n);
  }
  for (; n < bytes; ++n) {
    Char& c = alvo[n / 2];
    c = n % 2 == 0 ? static_cast<Char>((c & 0xFF00u) | origem[n]) : static_cast<Char>((c & 0x00FFu) | (origem[n] << 8));
  }
}

}  // namespace

TTextoPDFStream::TTextoPDFStream(std::size_t reserva) {
  if (reserva == 0) return;
  try {
    texto_.reserve(reserva);
    PaginasGrandes(texto_.data(), texto_.capacity() * sizeof(Char));
    direto_ = true;
  } catch (const std::bad_alloc&) {  // no such room: the blocks
  } catch (const std::length_error&) {
  }
}

TTextoPDFStream::~TTextoPDFStream() = default;

std::int64_t TTextoPDFStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return count;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  auto resta = static_cast<std::size_t>(count);
  if (!direto_) {
    EscreverEmBlocos(bytes, resta);
    return count;
  }
  if (size_ % 2 == 1) {  // the last character waits for its high half
    texto_.back() = static_cast<Char>(texto_.back() | (bytes[0] << 8));
    ++bytes;
    --resta;
  }
  const std::size_t inicio = texto_.size();
  texto_.resize(inicio + (resta + 1) / 2);
  Empacotar(bytes, resta, texto_.data() + inicio);
  size_ += count;
  return count;
}

void TTextoPDFStream::EscreverEmBlocos(const unsigned char* bytes, std::size_t count) {
  for (std::size_t resta = count; resta > 0;) {
    const std::size_t usado = static_cast<std::size_t>(size_) % kBloco;
    if (usado == 0 && static_cast<std::size_t>(size_) / kBloco == blocos_.size()) {
      blocos_.push_back(std::unique_ptr<char[]>(new char[kBloco]));  // left unfilled: untouched pages cost nothing
      PaginasGrandes(blocos_.back().get(), kBloco);
    }
    const std::size_t parte = std::min(kBloco - usado, resta);
    std::memcpy(blocos_.back().get() + usado, bytes, parte);
    bytes += parte;
    resta -= parte;
    size_ += static_cast<std::int64_t>(parte);
  }
}

std::int64_t TTextoPDFStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (!(offset == 0 && origin != soBeginning) && !(origin == soBeginning && offset == size_))
    throw EWriteError(u"Stream write error");
  return size_;
}

void TTextoPDFStream::EmpacotarBlocosEm(String& texto) {
  std::size_t resta = static_cast<std::size_t>(size_);
  for (auto& bloco : blocos_) {
    const std::size_t bytes = std::min(resta, kBloco);
    const std::size_t inicio = texto.size();
    texto.resize(inicio + (bytes + 1) / 2);
    Empacotar(reinterpret_cast<const unsigned char*>(bloco.get()), bytes, texto.data() + inicio);
    resta -= bytes;
    bloco.reset();
  }
  blocos_.clear();
}

String TTextoPDFStream::Texto() {
  const String cabeca = IntToStr(size_) + u":";
  const std::size_t tamanho = cabeca.size() + static_cast<std::size_t>(size_);
  String texto;
  if (direto_) {
    texto = std::move(texto_);
    texto.insert(0, cabeca);  // inside the room: the packed characters move along
  } else {
    texto = cabeca;
    texto.reserve(tamanho);
    PaginasGrandes(texto.data(), texto.capacity() * sizeof(Char));
    EmpacotarBlocosEm(texto);
  }
  texto.resize(tamanho, u'\0');
  texto_ = String();
  blocos_.clear();
  size_ = 0;
  return texto;
}
