#include "documents/slips/SlipPdfWriter.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPageFormat.h"
#include "reports/output/RpPDFFilter.h"

namespace {

#if defined(__linux__)
// The whole memory pages inside a buffer: [de, ate), empty when there is none.
struct TPaginasInteiras {
  std::uintptr_t pagina, de, ate;
};
TPaginasInteiras PaginasInteiras(void* inicio, std::size_t bytes) noexcept {
  const auto pagina = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto de = (reinterpret_cast<std::uintptr_t>(inicio) + pagina - 1) / pagina * pagina;
  const auto ate = (reinterpret_cast<std::uintptr_t>(inicio) + bytes) / pagina * pagina;
  return {pagina, de, std::max(de, ate)};
}
#endif

// Asks for large pages behind a buffer that is about to be filled whole: one fault per 2 MiB
// instead of one per 4 KiB. Only the whole pages inside the buffer are marked; a refusal only
// leaves the small pages.
void PaginasGrandes(void* inicio, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto [pagina, de, ate] = PaginasInteiras(inicio, bytes);
  if (ate > de) madvise(reinterpret_cast<void*>(de), ate - de, MADV_HUGEPAGE);
#else
  (void)inicio;
  (void)bytes;
#endif
}

// Faults in the pages of a buffer about to be written whole, on several threads at once: fresh
// memory costs most in the clearing of its pages, which the kernel does on the faulting thread.
// The contents stay as they are; where the kernel cannot do it, the pages come with the writes.
void PrepararPaginas(void* inicio, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kParte = 64u << 20;
  const auto [pagina, de, ate] = PaginasInteiras(inicio, bytes);
  if (ate == de) return;
  auto preparar = [](std::uintptr_t a, std::uintptr_t b) {
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
  };
  const std::size_t partes = std::min<std::size_t>({4, std::max(1u, std::thread::hardware_concurrency()),
                                                    std::max<std::size_t>(1, (ate - de) / kParte)});
  const std::uintptr_t passo = ((ate - de) / partes + pagina - 1) / pagina * pagina;
  std::vector<std::thread> ajudantes;
  std::uintptr_t a = de;
  for (std::size_t i = 1; i < partes; ++i, a += passo) {
    try {
      ajudantes.emplace_back(preparar, a, std::min(a + passo, ate));
    } catch (...) {  // no thread: this one does it
      preparar(a, std::min(a + passo, ate));
    }
  }
  preparar(a, ate);
  for (std::thread& t : ajudantes) t.join();
#else
  (void)inicio;
  (void)bytes;
#endif
}

// A block of the PDF's bytes. On Linux it is mapped on its own, so freeing it gives its memory
// back at once: from the heap it could reuse room freed earlier (the slip rows') and stay
// resident after being freed, while the result text grows.
class TBloco {
 public:
  explicit TBloco(std::size_t bytes) : bytes_(bytes) {
#if defined(__linux__)
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    dados_ = static_cast<char*>(p);
#else
    dados_ = new char[bytes];
#endif
  }
  ~TBloco() { Liberar(); }
  TBloco(const TBloco&) = delete;
  TBloco& operator=(const TBloco&) = delete;

  char* get() const { return dados_; }
  void Liberar() noexcept {
    if (!dados_) return;
#if defined(__linux__)
    munmap(dados_, bytes_);
#else
    delete[] dados_;
#endif
    dados_ = nullptr;
  }

 private:
  char* dados_ = nullptr;
  std::size_t bytes_;
};

// Bytes written front to back into blocks of a fixed size, each freed as soon as it is packed.
class TBlocosStream : public TStream {
 public:
  static constexpr std::size_t kBloco = 32u << 20;

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    for (std::int64_t resta = count; resta > 0;) {
      const std::size_t usado = static_cast<std::size_t>(size_) % kBloco;
      if (usado == 0 && static_cast<std::size_t>(size_) / kBloco == blocos_.size()) {
        blocos_.push_back(std::make_unique<TBloco>(kBloco));  // left unfilled: untouched pages cost nothing
        PaginasGrandes(blocos_.back()->get(), kBloco);
      }
      const std::size_t parte = std::min(kBloco - usado, static_cast<std::size_t>(resta));
      std::memcpy(blocos_.back()->get() + usado, bytes, parte);
      bytes += parte;
      resta -= static_cast<std::int64_t>(parte);
      size_ += static_cast<std::int64_t>(parte);
    }
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (!(offset == 0 && origin != soBeginning) && !(origin == soBeginning && offset == size_))
      throw EWriteError(u"Stream write error");
    return size_;
  }
  std::int64_t Size() override { return size_; }
  // Drops what was written.
  void Descartar() noexcept {
    blocos_.clear();
    size_ = 0;
  }

  // Appends the bytes to the text packed two to a character (byte 2k in the low half of
  // character k, byte 2k + 1 in the high half; an odd last byte alone), freeing each block
  // once it is in the text.
  void EmpacotarEm(String& texto) {
    std::size_t resta = static_cast<std::size_t>(size_);
    for (auto& bloco : blocos_) {
      const std::size_t bytes = std::min(resta, kBloco);
      const std::size_t inicio = texto.size();
      texto.resize(inicio + (bytes + 1) / 2);
      Char* alvo = texto.data() + inicio;
      const auto* origem = reinterpret_cast<const unsigned char*>(bloco->get());
      std::size_t n = 0;
      if constexpr (std::endian::native == std::endian::little) {
        n = bytes / 2 * 2;
        std::memcpy(alvo, origem, n);
      }
      for (; n < bytes; ++n) {
        Char& c = alvo[n / 2];
        c = n % 2 == 0 ? static_cast<Char>((c & 0xFF00u) | origem[n]) : static_cast<Char>((c & 0x00FFu) | (origem[n] << 8));
      }
      resta -= bytes;
      bloco.reset();
    }
    blocos_.clear();
  }

 private:
  std::vector<std::unique_ptr<TBloco>> blocos_;
  std::int64_t size_ = 0;
};

// The result text of the PDF written into pdf.
std::int32_t Empacotar(TBlocosStream& pdf, String& Retorno) {
  const std::int64_t tamanho = pdf.Size();
#if defined(__GLIBC__)
  malloc_trim(0);  // what the writing freed goes back to the system before the text takes its room
#endif
  String texto = IntToStr(tamanho) + u":";
  const std::size_t prefixo = texto.size(), bytes = static_cast<std::size_t>(tamanho), dados = (bytes + 1) / 2;
  texto.reserve(prefixo + bytes);
  PaginasGrandes(texto.data(), texto.capacity() * sizeof(Char));
  // The half that takes the bytes while the blocks are still held, the zeros once they are freed.
  PrepararPaginas(texto.data() + prefixo, dados * sizeof(Char));
  pdf.EmpacotarEm(texto);
  PrepararPaginas(texto.data() + prefixo + dados, (bytes - dados) * sizeof(Char));
  texto.resize(prefixo + bytes, u'\0');
  Retorno = std::move(texto);
  return static_cast<std::int32_t>(tamanho);
}

std::unique_ptr<TRpPDFFilter> NovoFiltro() {
  auto filtro = std::make_unique<TRpPDFFilter>(nullptr);
  filtro->SetShowProgress(false);
  return filtro;
}

}  // namespace

// The PDF is written once; its blocks then go into the text one by one, so at most one copy of
// the bytes is held.
std::int32_t EmpacotarPDF(TRpGraphicStorage* paginas, String& Retorno) {
  TBlocosStream pdf;
  NovoFiltro()->FilterPages(paginas, &pdf);
  return Empacotar(pdf, Retorno);
}

// ---------------------------------------------------------------- the writer

struct TEscritorPDF::TEstado {
  static constexpr std::size_t kFila = 64;  // pages waiting for the thread at most
  static constexpr std::size_t kLote = 8;  // pages that wake a waiting thread (each wake is a system call)
  static constexpr std::size_t kBytesNaFila = 16u << 20;  // and bytes at most (a lone page may exceed it)
  static constexpr std::size_t kReutilizavel = 1u << 20;  // larger page buffers are not kept for reuse

  TRpGraphicStorage* paginas = nullptr;
  std::unique_ptr<TRpPDFFilter> filtro = NovoFiltro();
  TBlocosStream pdf;

  std::mutex trava;
  std::condition_variable paginaChegou;  // the thread waits for pages
  std::condition_variable espacoLivre;  // the storing thread waits for room in the queue
  bool desenhistaEspera = false;
  bool armazenadorEspera = false;
  std::deque<RawByteString> fila;  // the bytes of the pages handed over, not yet drawn
  std::size_t bytesNaFila = 0;
  std::vector<RawByteString> livres;  // storage of drawn pages, reused for the next
  int entregues = 0;  // pages handed over: the index the next one must have
  int desenhadas = 0;
  bool fim = false;  // no more pages come (or the writer is dropped)
  bool parou = false;  // the thread takes no more pages
  bool falhou = false;  // the thread failed drawing a page
  bool refazer = false;  // a page handed over was stored again
  std::thread thread;

  // The storing thread's side.
  void Armazenada(int indice, std::string_view bytes) {
    std::unique_lock<std::mutex> lock(trava);
    if (indice < entregues) refazer = true;
    if (refazer || parou || fim) return;
    if (indice != entregues) {
      refazer = true;
      return;
    }
    if (!Cabe()) {
      if (desenhistaEspera) paginaChegou.notify_one();
      armazenadorEspera = true;
      espacoLivre.wait(lock, [this] { return Cabe() || parou; });
      armazenadorEspera = false;
    }
    if (parou) return;
    RawByteString copia;
    if (!livres.empty()) {
      copia = std::move(livres.back());
      livres.pop_back();
    }
    copia.assign(bytes);
    bytesNaFila += copia.size();
    fila.push_back(std::move(copia));
    ++entregues;
    if (desenhistaEspera && (fila.size() >= kLote || !Cabe())) paginaChegou.notify_one();
  }

  // Room for one more page: under both limits, or an empty queue.
  bool Cabe() const { return fila.empty() || (fila.size() < kFila && bytesNaFila < kBytesNaFila); }

  // Ends the thread's waiting: no more pages come.
  void Fim(bool descartar) {
    const std::lock_guard<std::mutex> lock(trava);
    fim = true;
    if (descartar) {
      fila.clear();
      bytesNaFila = 0;
    }
    paginaChegou.notify_one();
  }

  // The thread takes no more pages (under the lock); a storing thread waiting for room goes on.
  void Parou() {
    parou = true;
    fila.clear();
    bytesNaFila = 0;
    espacoLivre.notify_one();
  }

  // The drawing thread: pages in order until the last or one it must leave to the caller.
  void Desenhar() {
    for (;;) {
      RawByteString bytes;
      {
        std::unique_lock<std::mutex> lock(trava);
        if (fila.empty() && !fim) {
          desenhistaEspera = true;
          paginaChegou.wait(lock, [this] { return !fila.empty() || fim; });
          desenhistaEspera = false;
        }
        if (fila.empty()) return;
        bytes = std::move(fila.front());
        fila.pop_front();
        bytesNaFila -= bytes.size();
        if (armazenadorEspera) espacoLivre.notify_one();
      }
      bool tomada = false;
      try {
        TRpGraphicSurface pagina;
        TRpMetaReader leitor(bytes);
        pagina.ReadFrom(leitor);
        if (!pagina.UsesStorageMacros()) {
          if (desenhadas == 0) filtro->BeginDoc();
          else filtro->NewPage();
          filtro->DrawPage(&pagina);
          tomada = true;
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(trava);
        falhou = true;
        Parou();
        return;
      }
      std::lock_guard<std::mutex> lock(trava);
      if (!tomada) {
        Parou();
        return;
      }
      ++desenhadas;
      if (bytes.capacity() <= kReutilizavel) livres.push_back(std::move(bytes));
    }
  }
};

TEscritorPDF::TEscritorPDF(TRpGraphicStorage* paginas) : estado_(std::make_unique<TEstado>()) {
  estado_->paginas = paginas;
  estado_->filtro->SetOutputStream(&estado_->pdf);
  TEstado* estado = estado_.get();
  try {
    estado->thread = std::thread([estado] { estado->Desenhar(); });
  } catch (const std::system_error&) {  // no thread to be had: Concluir writes the whole PDF
    estado->refazer = true;
    return;
  }
  paginas->SetPageStoredHandler([estado](int indice, std::string_view bytes) { estado->Armazenada(indice, bytes); });
}

TEscritorPDF::~TEscritorPDF() { Parar(true); }

void TEscritorPDF::Parar(bool descartar) noexcept {
  if (!estado_ || !estado_->thread.joinable()) return;
  estado_->paginas->SetPageStoredHandler(nullptr);
  estado_->Fim(descartar);
  estado_->thread.join();
}

int TEscritorPDF::PaginasDesenhadas() const {
  std::lock_guard<std::mutex> lock(estado_->trava);
  return estado_->desenhadas;
}

std::int32_t TEscritorPDF::Concluir(String& Retorno) {
  Parar(false);
  TEstado& e = *estado_;
  if (e.refazer || e.falhou) {
    // Written anew from the storage: the same document, or the same failure, as without the thread.
    e.filtro.reset();
    e.pdf.Descartar();
    return EmpacotarPDF(e.paginas, Retorno);
  }
  // The pages left, as the filter's own run draws them.
  TRpPDFFilter& filtro = *e.filtro;
  filtro.SetPages(e.paginas);
  try {
    if (e.desenhadas == 0) filtro.BeginDoc();
    for (int p = e.desenhadas; p < e.paginas->PageCount(); ++p) {
      if (p > 0) filtro.NewPage();
      const auto pagina = e.paginas->GetPages(p);
      if (!pagina) break;
      filtro.DrawPage(pagina.get());
    }
  } catch (...) {
    try {
      filtro.EndDoc();
    } catch (...) {  // the page's failure is the one the caller needs to see
    }
    throw;
  }
  filtro.EndDoc();
  e.filtro.reset();
  return Empacotar(e.pdf, Retorno);
}
