#pragma once
// The PDF of a report's pages as the result text of a PDF request: N, ":", then N characters
// whose storage holds the PDF's bytes (byte 2k in the low half of character k, byte 2k + 1 in
// the high half; an odd last byte alone) and zeros after them.
#include <cstdint>
#include <memory>

#include "platform/Types.h"

class TRpGraphicStorage;

// The pages of the storage written as one PDF, then packed into Retorno; returns N.
std::int32_t EmpacotarPDF(TRpGraphicStorage* paginas, String& Retorno);

// Writes the PDF while the pages are being prepared: each page the storage stores from now on
// is drawn into the PDF on a thread of its own, in order, while the next ones are prepared.
// Concluir, once every page is stored, draws the pages left and packs the result exactly as
// EmpacotarPDF would. The thread stops taking pages at the first page whose texts read the
// storage's macros (they are known only when the preparation ends); a page stored again after
// it was taken, or a page the thread fails to draw, makes Concluir write the whole PDF anew.
class TEscritorPDF {
 public:
  // The storage must outlive the writer; it is used on the caller's thread only.
  explicit TEscritorPDF(TRpGraphicStorage* paginas);
  ~TEscritorPDF();  // stops the thread; what it wrote is dropped unless concluded
  TEscritorPDF(const TEscritorPDF&) = delete;
  TEscritorPDF& operator=(const TEscritorPDF&) = delete;

  std::int32_t Concluir(String& Retorno);
  // The pages the thread drew (for tests).
  int PaginasDesenhadas() const;

 private:
  struct TEstado;
  void Parar(bool descartar) noexcept;
  std::unique_ptr<TEstado> estado_;
};
