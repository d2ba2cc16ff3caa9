#pragma once
// Keeping secrets out of messages and log lines: one rule for what names a secret, and the
// masking of secret values in free text. Every log writer, error message and parameter
// listing of the library goes through these.
#include <vector>

#include "platform/Types.h"

// True when a name marks a secret: it contains SENHA, PASSWORD, TOKEN or PWD, any case.
bool IsSecretName(StringView name);

// text with the value after every secret key ("SENHA=x", "Password: 'x'", "\"token\":\"x\"",
// "USU_SENHA = 'x'", "PWD=x") replaced by "***".
String MaskSecrets(StringView text);

// MaskSecrets, then every occurrence of one of `secretValues` (the values of secret parameters
// or fields, wherever the text repeats them: a server message quoting a duplicate key or a
// value it could not convert) replaced by "***". An occurrence glued to letters or digits on a
// side where the value itself ends in a letter or digit is part of a longer word and stays.
// Empty values are ignored; longer values are matched first.
String MaskSecrets(StringView text, const std::vector<String>& secretValues);
