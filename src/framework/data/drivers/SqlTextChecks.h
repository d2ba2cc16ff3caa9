#pragma once
// The refusals of a text that its column or parameter cannot take, or that no statement carries,
// in one wording for every driver and for the cached-update resolver: EExpected whose user part,
// in Portuguese, names the holder before the "|", and whose detail after it says the same in
// English.
#include <cstddef>

#include "framework/data/drivers/SqlTypes.h"

// Characters of `text` as a text column counts them: a surrogate pair is one, and blanks at the
// end are not counted (the database drops them).
std::size_t StoredTextLength(StringView text) noexcept;
// Whether a column of `limit` characters cannot take `text` (StoredTextLength above it). Costs one
// comparison for a text of at most `limit` UTF-16 units.
inline bool TextExceeds(StringView text, int limit) noexcept {
  return text.size() > static_cast<std::size_t>(limit) && StoredTextLength(text) > static_cast<std::size_t>(limit);
}

// Raises EExpected for a text longer than its holder takes:
// "O campo NOME aceita até 20 caracteres; o texto tem 40.|Field NOME: the text has 40 characters,
// more than the 20 of its column"; a parameter: "O parâmetro VC aceita até 20 caracteres; o texto
// tem 40.|Parameter VC: the text has 40 characters, more than the 20 it takes".
[[noreturn]] void RaiseTextTooLong(SqlTextHolder holder, StringView name, StringView text, int limit);

// Whose character set cannot hold a character: the connection's (texts travel in it) or the
// database's (the column or parameter stores in it).
enum class SqlCharsetOwner : std::uint8_t { Connection, Database };

// Raises EExpected for the character of `text` at `at` that the character set `charset` has no
// code for: "O campo NOME contém o caractere "<c>" (U+XXXX), que a conexão com o banco de dados
// (WIN1252) não aceita.|Field NOME: the text holds "<c>" (U+XXXX), which the connection's
// character set WIN1252 cannot hold" (a parameter: "O parâmetro VC", "Parameter VC"; the
// statement: "O texto do comando SQL", "Statement text"; the database's set: "que o banco de
// dados (WIN1252) não aceita", "which the database's character set WIN1252 cannot hold"). The
// character shows as EscapeControlCharacters writes it ("\x85" for U+0085, "\u2028" for U+2028);
// a lone surrogate as its code alone: "contém um caractere incompleto (U+D83D)".
[[noreturn]] void RaiseUnencodableText(StringView text, std::size_t at, SqlTextHolder holder, StringView name,
                                       StringView charset, SqlCharsetOwner owner);

// No statement carries NUL: a client reads a statement's text as a C string and would run only
// what comes before it, and a stored NUL would do the same to every statement that later pastes
// the value in.
// Raises EExpected when `text` holds one: "O campo CODIGO contém o caractere de controle
// U+0000.|Field CODIGO: the text holds the control character U+0000 at position 5" (the
// position from 1, in UTF-16 units; a parameter: "O parâmetro VC", "Parameter VC"; the
// statement: "O texto do comando SQL", "Statement text").
void CheckNoNul(StringView text, SqlTextHolder holder, StringView name);
