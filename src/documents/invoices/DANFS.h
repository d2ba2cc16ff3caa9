#pragma once
// The DANFS printout: the XML of one issued NFS-e rendered as a PDF into the caller's buffer.
// Runs on the calling thread; one printout at a time per thread (the form and report are the
// thread's own), nothing shared but the trace log.
#include <cstdint>

#include "platform/Types.h"

class TFormDANFS;
class TRpGraphicStorage;

// The text the XML reader parses: xml without what stands before its first "<", and with the
// content of the first <digVal> element removed when "</digVal>" follows it.
String PreparaXmlDANFS(StringView xml);

// The pages of the form's report, prepared (its progress window off); they belong to the report.
// A preparation that fails raises Exception with the message of the error that ended it (the
// report also logs it): no partial document is handed out.
TRpGraphicStorage* PreparaPaginasDANFS(TFormDANFS& form);

// Renders the NUL-terminated UTF-16 NFS-e document XML: reads it (TNotaDeServico::Associar)
// with the logo of its first logo comment (DetectaDacte), prepares the form's report and writes
// its pages as PDF. The result goes to Buffer as EscreveBufferPDF / EscreveBufferErro give it
// (nothing past Capacidade bytes): the PDF and its size in bytes, or on any failure "@ERRO:" and
// the message in UTF-16LE and its length in characters, with the trace line "GeraPDF2 => " and
// the message (GravaLogDacte). Never raises.
std::int32_t GeraPDF2(const char16_t* XML, std::uint8_t* Buffer, std::int32_t Capacidade) noexcept;
