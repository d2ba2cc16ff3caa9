#include "documents/slips/SlipPdfWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/MemoryPages.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPageFormat.h"
#include "reports/output/RpPDFFilter.h"

namespace {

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
        blocos_.push_back(std::make_unique<TMappedBlock>(kBloco));  // left unfilled: untouched pages cost nothing
        AdviseHugePages(blocos_.back()->Data(), kBloco);
      }
      const std::size_t parte = std::min(kBloco - usado, static_cast<std::size_t>(resta));
      std::memcpy(blocos_.back()->Data() + usado, bytes, parte);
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

  // Appends the bytes to the text packed two to a character (PackBytes), freeing each block
  // once it is in the text.
  void EmpacotarEm(String& texto) {
    static_assert(kBloco % 2 == 0, "a block ends between two characters");
    std::size_t resta = static_cast<std::size_t>(size_);
    for (auto& bloco : blocos_) {  // every block but the last is full
      const std::size_t bytes = std::min(resta, kBloco);
      const std::size_t inicio = texto.size();
      texto.resize(inicio + (bytes + 1) / 2);
      PackBytes(std::string_view(bloco->Data(), bytes), texto.data() + inicio);
      resta -= bytes;
      bloco.reset();
    }
    blocos_.clear();
  }

 private:
  std::vector<std::unique_ptr<TMappedBlock>> blocos_;
  std::int64_t size_ = 0;
};

// The result text of the PDF written into pdf.
std::int32_t Empacotar(TBlocosStream& pdf, String& Retorno) {
  const std::int64_t tamanho = pdf.Size();
  ReleaseFreeHeap();  // what the writing freed goes back to the system before the text takes its room
  String texto = IntToStr(tamanho) + u":";
  const std::size_t prefixo = texto.size(), bytes = static_cast<std::size_t>(tamanho), dados = (bytes + 1) / 2;
  texto.reserve(prefixo + bytes);
  AdviseHugePages(texto.data(), texto.capacity() * sizeof(Char));
  // The half that takes the bytes while the blocks are still held, the zeros once they are freed.
  PrefaultPages(texto.data() + prefixo, dados * sizeof(Char));
  pdf.EmpacotarEm(texto);
  PrefaultPages(texto.data() + prefixo + dados, (bytes - dados) * sizeof(Char));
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
