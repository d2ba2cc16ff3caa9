#pragma once
// Keeping secrets out of messages and log lines: one rule for what names a secret, and the
// masking of secret values in free text. Every log writer, error message and parameter
// listing of the library goes through these.
#include <vector>

#include "platform/Types.h"

// True when a name marks a secret: it contains SENHA, PASSWORD, TOKEN or PWD, any case.
bool IsSecretName(StringView name);

// text with the value after every secret key ("SENHA=x", "Password: 'x'", "\"token\":\"x\"",
// "USU_SENHA = 'x'", "PWD=x") replaced by "***". A key glued to "=" that a blank follows
// ("Senha= recusada") has an empty value: nothing is masked.
String MaskSecrets(StringView text);

// text with every one of `secretValues` (passwords, credentials, the values of secret parameters
// or fields) replaced by "***" in each form a message may repeat it, and then, as MaskSecrets
// above, the value after every secret key; a key's value runs on past a secret found in it, so a
// secret holding blanks or separators is masked whole after a key ("Senha=a b;c" gives
// "Senha=***"). The forms: as given and without its surrounding blanks; in any case and without
// accents (letters compared by their upper-case base letter, "ß" as "SS"); its UTF-8 bytes read as
// Windows-1252 ("Ã§" for "ç"); with its characters as XML or HTML references (named, decimal or
// hex, their "&" escaped again any number of times as "&amp;"); and inside the Basic credential of
// `user` and the value (Base64 of "user:value" from its UTF-8 and from its Windows-1252 bytes, with
// and without the padding).
// A form spanning four characters of the text or more is masked wherever it stands, also inside a
// longer word or number (so the same characters inside a date, an amount or an account number are
// masked too). A shorter one is masked only where it stands alone: with the quotes, brackets or
// punctuation next to it, it is all that stands between two blanks (or the text's ends), and it is
// not a bare word between two blanks. So a two-letter password leaves the "de" of "credencial" and
// of "erro de conexão" alone, and a password "12" the amount "12,50". Empty values mask nothing;
// overlapping places are masked as one. Linear in the text's length for a given set of values.
String MaskSecrets(StringView text, const std::vector<String>& secretValues, StringView user = {});
