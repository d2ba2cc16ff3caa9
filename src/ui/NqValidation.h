#pragma once
// The input validation engine: exit checks of the framework's data-aware controls.
#include "framework/ui/NqTest.h"

// Sets the thousand separator ".", decimal separator ",", date separator "/", short date format
// "dd/MM/yyyy" and time separator ":" of the process's format settings when any of the five
// differs; leaves the record untouched otherwise. User-interface thread only.
void ForceBrazilianFormatSettings();

// The date check on a control's text, `editMask` being the control's mask. Forces the Brazilian
// formats; without a mask completes the short forms first (CompleteDateText). A date from
// 01/01/1901 to 31/12/2099 is written back as "dd/mm/yyyy" and the answer is empty; otherwise
// `text` keeps what was typed (completed) and the answer is "Data incorreta." (no date) or
// "Data inválida." (out of range).
String CheckDateText(String& text, StringView editMask);
// The check that a date does not lie after today: forces the Brazilian formats; answers empty
// when it passes, else "Data inválida." — also for a text that is no date, which is refused
// rather than raised.
String CheckTodayText(StringView text);
// The month check: the trimmed text's first two characters are the month (1 to 12, else
// "Mês incorreto."), the next four the year (two digits placed in the window of the date
// texts); a year from 1901 to 2099 is written back with the month as "mmyyyy", else
// "Ano incorreto.". Forces the Brazilian formats; answers empty when it passes.
String CheckMonthText(String& text);
// The year check: the trimmed text as a year (two digits placed in the window); from 1901 to
// 2099 it is written back with four digits, else "Ano incorreto.".
String CheckYearText(String& text);
// The time check: the trimmed text must be a time (missing minutes and seconds count as zero);
// it is written back as "hh:mm:ss", else "Hora incorreta.".
String CheckTimeText(String& text);
