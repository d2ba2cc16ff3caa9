#pragma once
// Rewrites statements written for Firebird into the SQL Server dialect when the current
// connection is a SQL Server connection. Works on characters and words: "||" outside quotes
// becomes "+", FIRST becomes TOP, BLOB Text, TIMESTAMP DateTime, and a PLAN clause goes.
// The kind is that of the current connection (DefaultServerConnection); Firebird without one.
#include "framework/data/NqDBConnectors.h"
#include "platform/Types.h"

// dkMSSQL when the current connection is a SQL Server connection, else dkFirebird (never
// dkUnknown).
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
