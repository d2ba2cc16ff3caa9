#pragma once
// The session log: a text file beside the host program (its path with the extension ".log")
// to which the library appends one timed line per traced step while the log is on.
//
// Line: the local date and time in the process's short date and long time formats (the date
// alone at exactly midnight), " (", the milliseconds since the previous line (0 for the first
// line of a session), "ms): ", the text, CR LF; written in Windows-1252. Control characters inside
// the text, the backslash and "|" are written escaped ("\r", "\n", "\x1B", "\\", "\x7C", …:
// EscapeControlCharacters of platform/Strings.h), as a refusal shows a caller's text, so one call
// is one line, no byte of a caller's text reaches the terminal or viewer that shows the log as a
// control, and no caller's text reads as an escape. The file is opened, appended to and closed
// for every line; only a regular file of the current user with one link is written (never through
// a symbolic link, never waiting on a FIFO), and it is kept at mode 0600.
//
// WriteLog never raises: a line that cannot be written switches the log off, which is said once
// on standard error. Values of keys that name secrets (MaskSecrets of platform/SecretText.h)
// are written as "***". Safe from any thread (lines are serialised).
#include "platform/Types.h"

bool IsLogEnabled();
// Nothing when unchanged. Switching off writes "*** Termino de sessao ***" first; switching on
// starts a session (its first line shows 0 ms) with "*** Inicio de sessao ***".
void SetSessionLog(bool on);
// Appends a line when the log is on; nothing otherwise.
void WriteLog(const String& text);
// The log file of the current host program.
String SessionLogFileName();
