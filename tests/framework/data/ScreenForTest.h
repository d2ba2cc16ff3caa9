#pragma once
// The screen's cursor and the due timers, for data tests that must not include the window
// headers next to the data ones.
int ScreenCursorForTest();
void SetScreenCursorForTest(int cursor);
int FireDueTimersForTest();
extern const int kSQLWaitCursor;
extern const int kDefaultCursor;
extern const int kHourGlassCursor;
