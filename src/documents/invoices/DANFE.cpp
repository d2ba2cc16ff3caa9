/*
 * Turns an NF-e XML into a PDF in the caller's buffer, or into an error text in that same buffer.
 * GeraPDF2 guards Gera, which reads the record and its logo through DetectaDanfe, hands the record
 * to a form, prepares the form's report and filters its pages to PDF. The stages record a label as
 * they start, so the trace written after an exception names the one that was running. A logo that
 * fails to decode is traced and the printout goes on without it.
 */
#include "documents/invoices/DANFE.h"

#include <exception>

#include "documents/invoices/DanfeTrace.h"
#include "documents/invoices/FormDANFE.h"
#include "documents/invoices/InvoiceBuffer.h"
#include "documents/invoices/NfseLogo.h"
#include "documents/invoices/NfseUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpControls.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpPDFFilter.h"

namespace danfe {

RawByteString HexToStr(StringView digitos) {
  RegistraPassoDanfe(u"HexToStr [" + String(digitos) + u"]");
  // When the conversion raises, the label with the digits stays the current step, as the closing
  // label is not reached; the trace then shows the refused text.
  RawByteString bytes = HexParaBinario(digitos);
  RegistraPassoDanfe(u"HexToStr ok");
  return bytes;
}

void ExtraiImagem(StringView xml, RawByteString& imagem, String& extensao) {
  RegistraPassoDanfe(u"ExtraiImagem");
  imagem.clear();
  extensao.clear();
  String hex;
  if (ProcuraLogomarca(xml, hex)) {
    RawByteString bytes = HexToStr(hex);
    extensao = ExtensaoImagem(bytes);
    // The bytes are handed out only with a known extension, so an empty imagem is the one sign
    // DetectaDanfe needs to skip the logo.
    if (!extensao.empty()) imagem = std::move(bytes);
  }
  RegistraPassoDanfe(u"ExtraiImagem ok");
}

void CarregaLogo(std::string_view imagem, TDANFE& DANFE) {
  RegistraPassoDanfe(u"CarregaLogo");
  if (imagem.empty()) return;
  RegistraPassoDanfe(u"CarregaLogo: Pic.LoadFromFile");
  const std::unique_ptr<TPicture> picture = DecodificaImagem(imagem);
  if (!picture) throw EInvalidGraphic(u"Unknown picture file extension");
  RegistraPassoDanfe(u"CarregaLogo: DANFE.CopiaLogo");
  // The decoded picture is freed when this function returns, so the record has to hold its own
  // copy.
  DANFE.CopiaLogo(picture->Graphic());
  RegistraPassoDanfe(u"CarregaLogo: DANFE.CopiaLogo ok");
  RegistraPassoDanfe(u"CarregaLogo: ok");
}

std::unique_ptr<TDANFE> DetectaDanfe(StringView xml) {
  RegistraPassoDanfe(u"DetectaDanfe");
  RawByteString imagem;
  String extensao;
  // Stands outside the try below: a logo comment with bad digits ends the whole printout, while a
  // picture that does not decode costs only the logo.
  ExtraiImagem(xml, imagem, extensao);
  std::unique_ptr<TDANFE> danfe = RecriaDanfeXml(xml);
  if (!imagem.empty()) {
    try {
      RegistraPassoDanfe(u"DetectaDanfe:CarregaLogo");
      CarregaLogo(imagem, *danfe);
    } catch (const Exception& e) {
      GravaLogDanfe(u"DetectaDanfe => " + e.Message());
    } catch (const std::exception& e) {
      GravaLogDanfe(u"DetectaDanfe => " + Utf8ToString(e.what()));
    }
  }
  RegistraPassoDanfe(u"DetectaDanfe ok");
  return danfe;
}

void Transparece(TFormDANFE& form) {
  RegistraPassoDanfe(u"Transparece");
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* control = dynamic_cast<TRpCustomControl*>(form.Components(i))) control->SetTransparent(true);
  RegistraPassoDanfe(u"Transparece ok");
}

void GravaLogDanfe(StringView texto) noexcept {
  try {
    // One reading of the clock serves both the file's day and the line's stamp, so the two agree
    // around midnight.
    const TDateTime agora = Now();
    GravaArquivoTrace(u"DANFE-", agora, PassoAtualDanfe() + u"\r\n" + LinhaTrace(agora, texto));
  } catch (...) {  // the trace never stops the printout it describes
  }
}

namespace {

std::int32_t Falha(const String& mensagem, std::uint8_t* buffer, std::int32_t capacidade) noexcept {
  const std::int32_t resultado = EscreveBufferErro(mensagem, buffer, capacidade);
  // The current step is still the one that failed, because GeraPDF2 records its closing label only
  // after this call.
  GravaLogDanfe(u"GeraPDF2 => " + mensagem);
  return resultado;
}

std::int32_t Gera(const char16_t* XML, std::uint8_t* Buffer, std::int32_t Capacidade) {
  TStringStream pdf;
  RegistraPassoDanfe(u"GeraPDF2:DetectaDanfe");
  std::unique_ptr<TDANFE> registro = DetectaDanfe(TextoDoHost(XML));
  RegistraPassoDanfe(u"GeraPDF2:TFormDANFE");
  TFormDANFE form(nullptr);
  // The form's list takes the record over; the plain pointer is good only while form lives.
  TDANFE* danfe = form.DANFEs.Add(std::move(registro));
  if (danfe->Orientacao == orPaisagem)
    form.ModoPaisagem();
  else
    form.ModoRetrato();
  RegistraPassoDanfe(u"GeraPDF2:Rep.ShowProgress");
  form.rpDANFE->SetShowProgress(false);
  Transparece(form);
  if (!form.rpDANFE->Prepare()) {
    const String& erro = form.rpDANFE->PrepareErrorMessage();
    // A preparation that printed nothing without an error leaves no document to hand out.
    throw Exception(erro.empty() ? String(u"Operation aborted") : erro);
  }
  RegistraPassoDanfe(u"GeraPDF2:TRpPDFFilter");
  TRpPDFFilter filtro(nullptr);
  filtro.SetShowProgress(false);
  RegistraPassoDanfe(u"GeraPDF2:FilterPages");
  filtro.FilterPages(form.rpDANFE->Pages(), &pdf);
  RegistraPassoDanfe(u"GeraPDF2:FilterPages ok");
  return EscreveBufferPDF(pdf.DataString(), Buffer, Capacidade);
}

}  // namespace

std::int32_t GeraPDF2(const char16_t* XML, std::uint8_t* Buffer, std::int32_t Capacidade) noexcept {
  std::int32_t resultado = 0;
  try {
    RegistraPassoDanfe(u"GeraPDF2");
    RegistraPassoDanfe(u"GeraPDF2:Co");
    resultado = Gera(XML, Buffer, Capacidade);
  } catch (const Exception& e) {
    resultado = Falha(e.Message(), Buffer, Capacidade);
  } catch (const std::exception& e) {
    resultado = Falha(Utf8ToString(e.what()), Buffer, Capacidade);
  }
  try {
    RegistraPassoDanfe(u"GeraPDF2 ok");
  } catch (...) {  // only an allocation failure; the result stands
  }
  return resultado;
}

}  // namespace danfe
