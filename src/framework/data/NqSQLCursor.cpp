/*
 * Brackets each query with two calls that share one timer handle: the first raises the wait
 * cursor, the second starts the timer or refreshes its tick, and the timer's callback ends the
 * cycle.
 */
#include "framework/data/NqSQLCursor.h"

#include "platform/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"

namespace {
// Main thread only, hence no lock.
unsigned cursorTimer = 0;
std::uint32_t lastQueryTick = 0;
}  // namespace

void SQLCursorBeforeQuery() {
  if (!IsMainThread()) return;
  if (Screen()->Cursor() == crDefault && cursorTimer == 0) Screen()->SetCursor(crSQLWait);
}

void StartSQLCursorTimer() {
  if (!IsMainThread()) return;
  if (cursorTimer == 0) cursorTimer = SetTimer(SQLCursorInterval, [] { ResetSQLCursor(false); });
  lastQueryTick = GetTickCount();
}

void ResetSQLCursor(bool force) {
  if (!IsMainThread() || cursorTimer == 0) return;
  // Unsigned subtraction survives a wrap of the tick counter: a last tick of 0xFFFFFFF0 and a
  // current one of 0x10 give 32 ms.
  if (!force && static_cast<std::uint32_t>(GetTickCount() - lastQueryTick) <= SQLCursorInterval) return;
  KillTimer(cursorTimer);
  cursorTimer = 0;
  lastQueryTick = 0;
  Screen()->SetCursor(crDefault);
}

bool OnMainThread() { return IsMainThread(); }

bool SQLCursorTimerRunning() { return IsMainThread() && cursorTimer != 0; }
