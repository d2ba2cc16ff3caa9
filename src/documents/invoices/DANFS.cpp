/*
 * Renders an NFS-e XML as a PDF in the caller's buffer. GeraPDF2 parses a trimmed copy of the
 * text, fills a note from it and from the logo found in the untouched text, loads the note into a
 * form and writes the prepared pages out. Failures at any of these stages arrive as exceptions and
 * leave through Falha, which fills the buffer with the message and logs it.
 */
#include "documents/invoices/DANFS.h"

#include <exception>

#include "framework/system/FiscalXml.h"
#include "documents/invoices/FormDANFS.h"
#include "documents/invoices/InvoiceBuffer.h"
#include "documents/invoices/NfseLogo.h"
#include "documents/invoices/NfseUtils.h"
#include "documents/invoices/NotaDeServico.h"
#include "platform/Streams.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpPDFFilter.h"

String PreparaXmlDANFS(StringView xml) {
  const std::size_t inicio = xml.find(u'<');
  String texto(inicio == StringView::npos ? StringView() : xml.substr(inicio));
  const std::size_t abre = texto.find(u"<digVal>");
  const std::size_t fecha = texto.find(u"</digVal>");
  // The 8 is the length of the opening tag: in "<digVal>abc</digVal>" abre is 0 and fecha 11, so 3
  // characters go from position 8 and both tags stay. An empty element is left alone.
  if (abre != String::npos && fecha != String::npos && fecha > abre + 8) texto.erase(abre + 8, fecha - abre - 8);
  return texto;
}

TRpGraphicStorage* PreparaPaginasDANFS(TFormDANFS& form) {
  if (!form.rpDANFS->Prepare()) {
    const String& erro = form.rpDANFS->PrepareErrorMessage();
    // A preparation that printed nothing without an error leaves no document to hand out.
    throw Exception(erro.empty() ? String(u"Operation aborted") : erro);
  }
  return form.rpDANFS->Pages();
}

namespace {

std::int32_t Falha(const String& mensagem, std::uint8_t* buffer, std::int32_t capacidade) noexcept {
  const std::int32_t resultado = EscreveBufferErro(mensagem, buffer, capacidade);
  GravaLogDacte(u"GeraPDF2 => " + mensagem);
  return resultado;
}

}  // namespace

std::int32_t GeraPDF2(const char16_t* XML, std::uint8_t* Buffer, std::int32_t Capacidade) noexcept {
  try {
    const StringView original = TextoDoHost(XML);
    TStringStream pdf;
    // Declared before form, so it outlives the form that receives its address in Carrega.
    TNotaDeServico nota;
    TFiscalXmlDocument documento;
    documento.LoadFromText(PreparaXmlDANFS(original));
    nota.Logomarca = DetectaDacte(original);
    nota.Associar(documento);
    TFormDANFS form(nullptr);
    form.Carrega(&nota);
    TRpGraphicStorage* paginas = PreparaPaginasDANFS(form);
    TRpPDFFilter filtro(nullptr);
    filtro.SetShowProgress(false);
    filtro.FilterPages(paginas, &pdf);
    return EscreveBufferPDF(pdf.DataString(), Buffer, Capacidade);
  } catch (const Exception& e) {
    return Falha(e.Message(), Buffer, Capacidade);
  } catch (const std::exception& e) {
    return Falha(Utf8ToString(e.what()), Buffer, Capacidade);
  }
}
