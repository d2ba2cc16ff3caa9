#pragma once
// The session log: a text file beside the host program (its path with the extension ".log")
// to which the library appends one timed line per traced step while the log is on.
//
// Line: the local date and time in the process's short date and long time formats (the date
// alone at exactly midnight), " (", the milliseconds since the previous line (0 for the first
// line of a session), "ms): ", the text, CR LF; written in Windows-1252. The file is opened,
// appended to and closed for every line; a new file gets mode 0600.
//
// WriteLog never raises: a line that cannot be written switches the log off. Values of keys
// that name secrets (containing SENHA, PASSWORD or TOKEN, any case) are written as "***".
// Safe from any thread (lines are serialised).
#include "platform/Types.h"

bool IsLogEnabled();
// Nothing when unchanged. Switching off writes "*** Termino de sessao ***" first; switching on
// starts a session (its first line shows 0 ms) with "*** Inicio de sessao ***".
void SetSessionLog(bool on);
// Appends a line when the log is on; nothing otherwise.
void WriteLog(const String& text);
// The log file of the current host program.
String SessionLogFileName();
// The key names a secret: it contains SENHA, PASSWORD or TOKEN, in any case.
bool IsSecretKey(StringView key);
// text with the value after every secret key ("SENHA=x", "Password: 'x'", "\"token\":\"x\"",
// "USU_SENHA = 'x'") replaced by "***".
String MaskSecrets(StringView text);
