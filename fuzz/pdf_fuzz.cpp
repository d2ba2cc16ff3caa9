// libFuzzer target: the PDF writer fed with hostile pages. The input is read as a page set
// (as the page-file target does) and every page that loads is written as a PDF, once with
// hexadecimal and once with JPEG images. A document that is written whole must end with
// "%%EOF" and every entry of its cross-reference table must point at its object; damaged input
// may only raise the engine's exceptions.
// Build and run with FUZZ_TARGETS=pdf_fuzz fuzz/run.sh 600 (the page-file target's seeds,
// dictionary and options serve this target too).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpPDFFilter.h"

namespace {

// Whole document: ends with %%EOF and every table entry points at "n 0 obj".
void CheckDocument(const std::string& pdf) {
  if (pdf.size() < 7 || pdf.compare(pdf.size() - 7, 7, "%%EOF\r\n") != 0) __builtin_trap();
  const std::size_t startxref = pdf.rfind("startxref\r\n");
  if (startxref == std::string::npos) __builtin_trap();
  const std::size_t table = std::stoul(pdf.substr(startxref + 11));
  if (pdf.compare(table, 6, "xref\r\n") != 0) __builtin_trap();
  const int entries = std::stoi(pdf.substr(table + 8));
  std::size_t entry = pdf.find("\r\n", table + 6) + 22;
  for (int n = 1; n < entries; ++n, entry += 20) {
    const std::size_t offset = std::stoul(pdf.substr(entry, 10));
    const std::string head = std::to_string(n) + " 0 obj";
    if (pdf.compare(offset, head.size(), head) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialized = [] {
    InitializeRpUtils();
    NonInteractiveReports = true;
    return true;
  }();
  (void)initialized;
  auto* holder = new TComponent(nullptr);
  auto* storage = new TRpGraphicStorage(holder);
  try {
    TStringStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    storage->LoadFromStream(&stream);
  } catch (const Exception&) {
    storage->Clear();
  }
  for (TRpPDFFilterImageFormat format : {ifBitmap, ifJPeg}) {
    auto* filter = new TRpPDFFilter(nullptr);
    filter->SetShowProgress(false);
    filter->SetImageFormat(format);
    TMemoryStream out;
    bool whole = true;
    try {
      filter->FilterPages(storage, &out);
    } catch (const Exception&) {
      whole = false;
    }
    delete filter;
    if (whole) CheckDocument(out.DataString());
  }
  delete holder;  // and the storage with it
  return 0;
}
