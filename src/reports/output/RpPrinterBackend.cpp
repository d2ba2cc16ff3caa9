#include "reports/output/RpPrinterBackend.h"

#include "reports/output/RpCupsBackend.h"
#include "reports/output/RpPrinter.h"

namespace {

std::unique_ptr<TRpPrinterBackend>& Installed() {
  // Never destroyed: the library's unload step (run by atexit) frees the object, and a
  // function-local static made after that registration would be destroyed before it.
  static auto* const backend = new std::unique_ptr<TRpPrinterBackend>();
  return *backend;
}

}  // namespace

TRpPrinterBackend& PrinterBackend() {
  auto& backend = Installed();
  if (!backend) backend = std::make_unique<TRpCupsPrinterBackend>();
  return *backend;
}

std::unique_ptr<TRpPrinterBackend> InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend> backend) {
  // The wrapper refers to the backend: it goes first.
  FreePrinterWrapper();
  std::unique_ptr<TRpPrinterBackend> previous = std::move(Installed());
  Installed() = std::move(backend);
  return previous;
}

void FinalizePrinterBackend() noexcept {
  FreePrinterWrapper();
  Installed().reset();
}
