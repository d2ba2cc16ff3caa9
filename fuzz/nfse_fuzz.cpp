// libFuzzer target: the fiscal XML reader and the NFS-e reader over what it built, the date
// and hexadecimal routines over the same text (taken as UTF-8; invalid sequences become
// U+FFFD), and the logo decoders (JPEG, bitmap, GIF, PNG) over the raw bytes. Outside the caps
// the reader refuses the text with EDOMParseError; the NFS-e reader fails only with the
// conversion and node errors; a decoder only with EInvalidGraphic.
// Needs from src/: documents/invoices, reports/engine and what it uses. Build and run with
//   CPLUS_INCLUDE_PATH=/usr/include/freetype2 FUZZ_TARGETS=nfse_fuzz
//   FUZZ_SRC_DIRS="platform platform/ui platform/db framework/system reports/engine documents/invoices"
//   FUZZ_LIBS="-lz -ljpeg -lpng -lgif -lfreetype -pthread" fuzz/run.sh 600
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/system/FiscalXml.h"
#include "documents/invoices/Municipios.h"
#include "documents/invoices/NfseLogo.h"
#include "documents/invoices/NfseUtils.h"
#include "documents/invoices/NotaDeServico.h"
#include "platform/Exceptions.h"
#include "platform/ui/Graphics.h"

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
  try {
    const std::unique_ptr<TPicture> logo =
        DecodificaLogomarca(std::string_view(reinterpret_cast<const char*>(data), size));
    if (logo && logo->Empty()) __builtin_trap();  // a decoded logo has pixels
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
