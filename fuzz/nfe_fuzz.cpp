// libFuzzer target: the NF-e reader (RecriaDanfeXml) over the input taken as UTF-8 (invalid
// sequences become U+FFFD), and its text conversions over the same text. Outside the fiscal XML
// reader's caps (size, nesting, node and attribute counts) the text is refused with
// EDOMParseError; a document without a required element fails with Exception, a date that is
// none with EConvertError, an element read as text that holds elements with EXMLDocError. Any
// other exception, a crash or a sanitizer report is a finding. The conversions work in one pass,
// so a long key or number costs linear time.
// Needs from src/: documents/invoices, reports/engine and what they use. Build and run with
//   FUZZ_TARGETS=nfe_fuzz fuzz/run.sh 600
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/invoices/DanfeDados.h"
#include "documents/invoices/DanfeTrace.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const std::unique_ptr<TDANFE> danfe = RecriaDanfeXml(text);
    // A record read whole ends its additional data with the tax estimate.
    const String fim = u" Fonte: IBPT";
    if (danfe->Dados.size() < fim.size() || danfe->Dados.compare(danfe->Dados.size() - fim.size(), fim.size(), fim) != 0)
      __builtin_trap();
    if (PassoAtualDanfe() != u"RecriaDanfeXml ok") __builtin_trap();
    for (int i = 0; i < danfe->Produtos().Count(); ++i) (void)danfe->Produtos().GetProdutos(i)->ColunaCST();
  } catch (const Exception&) {
    // EDOMParseError, EConvertError, EXMLDocError and the missing-element failure.
  }
  (void)FormataChave(text);
  (void)FormataNumero(text);
  (void)CompletaDecimais(text);
  (void)FormataPercentual(text, text);
  (void)TrocaQuebras(text);
  try {
    (void)FormataData(text);
  } catch (const EConvertError&) {
  }
  return 0;
}
