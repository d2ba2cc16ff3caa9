#pragma once
// Rewrites statements written for Firebird into the SQL Server dialect when the current
// connection is a SQL Server connection. Works on characters and words: "||" outside quotes
// becomes "+", FIRST becomes TOP, BLOB Text, TIMESTAMP DateTime, and a PLAN clause goes.
// The kind is that of the current connection (DefaultServerConnection); Firebird without one.
// Also the LIKE patterns that match a code literally in either dialect.
#include "framework/data/NqDBConnectors.h"
#include "platform/Types.h"

class TNqServerConnection;

// dkMSSQL for a SQL Server connection, else dkFirebird (never dkUnknown; nullptr: dkFirebird).
NqDBConnectors::TDatabaseKind DatabaseKindOf(const TNqServerConnection* connection);
// DatabaseKindOf the current connection.
NqDBConnectors::TDatabaseKind CurrentDatabaseKind();
// SQL unchanged for dkFirebird, rewritten for dkMSSQL, "" for dkUnknown.
String TranslateSQLForKind(NqDBConnectors::TDatabaseKind kind, const String& SQL);
// TranslateSQLForKind(CurrentDatabaseKind(), SQL).
String TranslateSQL(const String& SQL);
// The SQL Server form of a Firebird text. Words are runs of letters, "_" and "."; they are
// compared in upper case when a character other than a word character, a quote or "|" ends
// them, so a word at the very end of the text, or inside single or double quotes, is kept.
// "PLAN" is removed with everything up to the ")" that closes the next "(" (just the word when
// no "(" follows; up to the end when the parentheses do not close).
String TranslateSQLToMSSQL(const String& SQL);

// ---- LIKE patterns that match a code literally
// What follows a pattern of EscapeLikeWildcards or LikeCodePrefix in a statement:
// "Codigo like :Pai" + kLikeEscape.
inline constexpr StringView kLikeEscape = u" escape '\\'";
// `text` with each character that LIKE of `kind` reads as a wildcard preceded by the escape
// character "\": "%", "_" and "\" itself, and on SQL Server also "[" (which opens a set there). The
// others stay as they are (Firebird refuses an escape before any other character). dkUnknown
// escapes as dkFirebird.
String EscapeLikeWildcards(StringView text, NqDBConnectors::TDatabaseKind kind);
// The pattern of the codes that begin with `code` in a text column of `columnChars` characters:
// the code without its blanks at the end (no part of a code, which the database compares
// without them) and its wildcards escaped, then "%". A code longer than the column keeps its
// first columnChars + 1 characters, which no value of the column begins with: it matches
// nothing, as the whole code does, in a pattern of bounded length at any length of the code.
// columnChars 0: the width is not known, and the code is kept whole.
String LikeCodePrefix(StringView code, int columnChars, NqDBConnectors::TDatabaseKind kind);
