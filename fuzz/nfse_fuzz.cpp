// libFuzzer target: the fiscal XML reader and the NFS-e reader over what it built, with the
// date, hexadecimal and logo routines of the printout over the same text. The input is taken
// as UTF-8 (invalid sequences become U+FFFD). Outside the caps the reader refuses the text
// with EDOMParseError; the NFS-e reader fails only with the conversion and node errors.
// Needs from src/: documents/invoices (not the printout), platform/ui and platform.
// Build and run with FUZZ_SRC_DIRS="platform platform/ui documents/invoices"
// FUZZ_LIBS="-lz -ljpeg -lpng -lgif -pthread" (fuzz/run.sh, FUZZ_TARGETS=nfse_fuzz).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/invoices/FiscalXml.h"
#include "documents/invoices/Municipios.h"
#include "documents/invoices/NfseUtils.h"
#include "documents/invoices/NotaDeServico.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = (InitializeMunicipios(), true);
  (void)loaded;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TFiscalXmlDocument doc;
  try {
    doc.LoadFromText(text);
  } catch (const EDOMParseError&) {
    if (doc.DocumentElement()) __builtin_trap();  // a refused text leaves no document
  }
  TNotaDeServico nota;
  try {
    nota.Associar(doc);
  } catch (const EConvertError&) {
  } catch (const EXMLDocError&) {
  }
  try {
    (void)DataHoraXml(text);
  } catch (const EConvertError&) {
  }
  try {
    const RawByteString bytes = HexParaBinario(text);
    (void)ExtensaoImagem(bytes);
  } catch (const EConvertError&) {
  }
  return 0;
}
