#pragma once
// Text and byte routines shared by the NFS-e reader and the DANFS printout: the printout's
// daily trace log, display forms of CNPJ/CPF numbers, telephones and CEP postal codes, the
// date-time texts of NFS-e XML, separated integers, hexadecimal text and image signatures.
// No state lives between calls.
#include <cstdint>
#include <vector>

#include "platform/Types.h"

// The user's own folder of the invoice printouts' trace files and nothing else: "daruz-invoices-"
// and the user id under the temporary folder, with its trailing separator. Made with mode 0700
// when missing, made private again (0700) when open to others; EInOutError when it cannot be
// made, or when the name is a link, no folder or not owned by the user.
String InvoiceTraceFolder();

// The stamped trace line of texto at agora: the date and time by "yyyy-mm-dd+hh:nn:ss.ccc" (the
// last part the short date and long time of FormatSettings, the time left out at midnight), a
// blank, the thread id in decimal, a blank, the text and CR LF.
String LinhaTrace(TDateTime agora, StringView texto);
// Appends linhas in Windows-1252 to the trace file prefixo + yyyymmdd of agora + ".log" in
// InvoiceTraceFolder(), opened for appending without following a link and created with mode
// 0600. Never fails: a trace that cannot be written is skipped.
void GravaArquivoTrace(StringView prefixo, TDateTime agora, StringView linhas) noexcept;

// Appends one line to the day's trace file "DACTE-" yyyymmdd ".log" in InvoiceTraceFolder():
// the current date and time by "yyyy-mm-dd+hh:nn:ss.ccc" (the last part the short date and long
// time of FormatSettings, the time left out at midnight), a blank, the thread id in decimal, a
// blank, the text and CR LF, in Windows-1252. The file is opened for appending without following
// a link and created with mode 0600. Never fails: a log that cannot be written is skipped.
void GravaLogDacte(StringView texto) noexcept;

// 14 characters: XX.XXX.XXX/XXXX-XX; 11: XXX.XXX.XXX-XX; any other length unchanged. The
// characters are not checked.
String FormataCNPJCPF(StringView texto);
// 10 characters whose first is "1" to "9": (XX) XXXX.XXXX; anything else unchanged.
String FormataTelefone(StringView texto);
// 8 characters: XXXXX-XXX; anything else unchanged.
String FormataCEP(StringView texto);

// The date-time of an NFS-e text (days since 1899-12-30, time as fraction; 0 for none):
// "yyyy-mm-ddThh:nn:ss", "dd/mm/yyyy", "yyyy-mm-dd", "yyyymm" (day 1), "hh:nn:ss" (time only).
// A blank text and a date part of any other form give no date; a missing third piece of a date
// or a time counts as 0. Raises EConvertError with the conversion's message for a piece that is
// not an integer and "Invalid argument to date encode" / "... time encode" out of range.
TDateTime DataHoraXml(StringView texto);

// The decimal integers between the separators (leading blanks and a sign accepted). A separator
// at the very end adds no piece; an empty or non-numeric piece raises EConvertError
// "'<piece>' is not a valid integer value".
std::vector<std::int32_t> SeparaInteiros(StringView texto, Char separador);

// Pairs of hexadecimal digits from the start as bytes; an odd last digit is ignored. A pair
// that is not hexadecimal raises EConvertError "'$<pair>' is not a valid integer value".
RawByteString HexParaBinario(StringView texto);

// ".jpg" (JPEG with a JFIF header), ".bmp", ".gif" or ".png" by the first bytes; "" otherwise.
String ExtensaoImagem(std::string_view bytes);
