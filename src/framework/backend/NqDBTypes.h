#pragma once
// The two enumerations that the connection and the temporary table pass to the back end.

enum class TNqDatabaseKind { dkUnknown, dkInterbase, dkMSSQL, dkOracle };

// Engine behind a temporary table: kbmMemTable or SQLMemTable.
enum class TNqAccessOfType { atKbmMemTable, atSQLMemTable };
