#pragma once
// The SQL-wait mouse cursor of the queries: raised on the screen before a query runs on the
// main thread, and put back to the default cursor by a 50-millisecond timer once no query has
// run for more than 50 milliseconds, so a burst of queries shows it once. State of the main
// thread only: called from any other thread these do nothing.
#include <cstdint>

// Milliseconds without a query before the cursor goes back to the default.
inline constexpr std::uint32_t SQLCursorInterval = 50;

// Before an open or an execution: when the screen shows the default cursor and no cursor
// timer runs, it shows the SQL-wait cursor.
void SQLCursorBeforeQuery();
// After an open or an execution, whether it succeeded or failed: starts the timer when none
// runs and records the tick count.
void StartSQLCursorTimer();
// Stops the timer and shows the default cursor; nothing when no timer runs, and unless forced
// nothing while 50 ms or less have passed since the last query. Each tick calls it unforced;
// the library's unload calls it forced.
void ResetSQLCursor(bool force);
// The calling thread is the process's main thread (the one that loaded the library).
bool OnMainThread();
// True while the cursor timer runs.
bool SQLCursorTimerRunning();
