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

// ---- the control level. User-interface thread only.
class TWinControl;
class TNqField;

// Access to a control by its class: the framework's edit, memo, combo box, check box and
// lookup, any other edit, any other control (which has no text, mask, field or constants, and
// is never read-only and always enabled).
// The bound field (edit, memo, combo box, check box, lookup); nullptr otherwise.
TNqField* FindControlDataField(TWinControl* control);
// The edit's text as its mask keeps it; the memo's lines as one text; the bound field's text
// for the combo box, check box and lookup (empty without field); another edit's text.
String GetControlText(TWinControl* control);
// The framework's edit: the value formatted by its mask; memo: its lines; combo box, check box
// and lookup: the bound field's text; another edit: its text.
void SetControlText(TWinControl* control, const String& value);
// The mask of the framework's edit or another masked edit; empty otherwise.
String GetControlEditMask(TWinControl* control);
// Validation of the framework's edit, memo and combo box; empty otherwise.
TValidateConstants GetControlValidation(TWinControl* control);
// ReadOnly of the framework's edit and memo; false otherwise.
bool IsControlReadOnly(TWinControl* control);
// Enabled of the framework's edit and memo; true otherwise.
bool IsControlEnabled(TWinControl* control);
// The bound field's size, else the edit's maximum length (0 for other controls).
int GetControlFieldSize(TWinControl* control);
// The framework edit's Decimals; the Precision of another control's bound float field; else 0.
int GetControlDecimals(TWinControl* control);

// The blank test: the text equals what the empty mask shows, or holds only blanks; with
// zeroIsBlank also a zero in a nullable framework edit. A blank text is written back empty
// (SetControlText). The framework's edit then looks its key up again (FindKey).
bool IsControlEmpty(TWinControl* control, bool zeroIsBlank);

// The checks of one control: nothing when it is read-only or disabled. The constants are extra
// + its own + those implied by its bound field (Required: vcRequired, integer: vcNumeric,
// float: vcValue). A blank control gets the required check only; any other runs vcCNPJ, vcDate,
// vcExtra, vcFull, vcMonth, vcPositive, vcSpaces, vcTime, vcToday, vcMoney, vcYear, vcZeros and
// vcLookup in that order, each reading the text that the previous one wrote back, up to the
// first refusal: its message through ShowControlMessage, the focus back on the control
// (FocusControlForCorrection). A check that raises puts the focus back before the exception
// passes on.
void ValidateControl(TWinControl* control, TValidateConstants extra);

// The exit sequence of control, run while the focus leaves it for the screen's active control
// A: no checks when A is a Cancel button, when the move goes backward in tab order without
// vcBackValidation in the control's own Validation, or when the control's bound dataset is not
// in edit or insert state; a click on a check box without tab stop toggles it and the focus
// stays. Otherwise ValidateControl, the validation handlers (ValidateText), the control's exit
// (fired again, which answers true and runs its OnExit), then the enter and exit of every
// showing, enabled tab stop that the move skipped, up to the first that keeps the focus.
// True only when asked again for the control whose exit is being checked.
bool ValidateControlExit(TWinControl* control, TValidateConstants extra);

// Installs ValidateControlExit as the exit validation of the framework's controls.
void InstallValidationEngine();
