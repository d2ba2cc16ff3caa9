#pragma once
// The DANFE printout: the XML of an authorised NF-e rendered as a PDF into the caller's buffer.
// Every step records its label as the calling thread's current step (DanfeTrace.h); a failure
// appends that step and its message to the day's trace file "DANFE-" yyyymmdd ".log" in the
// user's own trace folder (InvoiceTraceFolder). The logo of the XML's logo comment is decoded in
// memory: no file is written but the trace. Runs on the calling thread; one printout at a time
// per thread (the form and report are the thread's own).
//
// The NFS-e printout has a renderer of the same name and contract at global scope (DANFS.h);
// this one lives in namespace danfe.
#include <cstdint>
#include <memory>
#include <string_view>

#include "documents/invoices/DanfeDados.h"

class TFormDANFE;

namespace danfe {

// Renders the NUL-terminated UTF-16 NF-e XML: DetectaDanfe, the form in the record's
// orientation, Transparece, the report prepared and its pages written as PDF. The result goes to
// Buffer as EscreveBufferPDF / EscreveBufferErro give it (nothing past Capacidade bytes): the
// PDF and its size in bytes, or on any failure (a preparation that fails too) "@ERRO:" and the
// message in UTF-16LE and its length in characters, with GravaLogDanfe("GeraPDF2 => " +
// message). The current step is "GeraPDF2 ok" on return. Never raises.
std::int32_t GeraPDF2(const char16_t* XML, std::uint8_t* Buffer, std::int32_t Capacidade) noexcept;

// A new record read from xml (RecriaDanfeXml), its logo set when the XML's first logo comment
// holds a usable picture; the caller owns it. Raises what the reader raises and EConvertError
// for a logo comment whose text is not hexadecimal. A logo of an unrecognised kind is dropped
// silently; one that does not decode is dropped with the trace entry "DetectaDanfe => " and
// the message.
std::unique_ptr<TDANFE> DetectaDanfe(StringView xml);

// The logo's bytes and extension (".jpg", ".bmp", ".gif", ".png") of the first logo comment
// of xml; both empty when there is none or its kind is not recognised. EConvertError from
// HexToStr.
void ExtraiImagem(StringView xml, RawByteString& imagem, String& extensao);

// Pairs of hexadecimal digits from the start as bytes, a trailing odd digit ignored; the step
// "HexToStr [" + digits + "]" while it runs. EConvertError for a pair that is not hexadecimal.
RawByteString HexToStr(StringView digitos);

// Decodes the picture (JPEG, bitmap, GIF, PNG by its first bytes, within the decoders' pixel
// caps) and copies it into the record's logo; nothing for empty bytes. EInvalidGraphic when
// the picture does not decode.
void CarregaLogo(std::string_view imagem, TDANFE& DANFE);

// Every report control of the form paints no background.
void Transparece(TFormDANFE& form);

// Appends the current step and the stamped line of texto (LinhaTrace) to the day's trace
// file. Never fails.
void GravaLogDanfe(StringView texto) noexcept;

}  // namespace danfe
