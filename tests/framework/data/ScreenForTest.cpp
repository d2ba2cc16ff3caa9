/*
 * Forwards to the platform's screen and timers; the included header's extern declarations give the
 * const cursor values external linkage.
 */
#include "ScreenForTest.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"

int ScreenCursorForTest() { return Screen()->Cursor(); }
void SetScreenCursorForTest(int cursor) { Screen()->SetCursor(cursor); }
int FireDueTimersForTest() { return FireDueTimers(); }
const int kSQLWaitCursor = crSQLWait;
const int kDefaultCursor = crDefault;
const int kHourGlassCursor = crHourGlass;
