/*
 * Validates a control's text when focus leaves it, and tidies it on the way. The Check...Text
 * functions work on plain strings and answer an empty string for a pass or a message for a
 * refusal; the control functions hide the differences between control types when reading and
 * writing text. ValidateControl gathers the rules that apply and runs them in a fixed order, while
 * ValidateControlExit wraps it in the focus logic and guards against re-entry. The checks rely on
 * the process-wide FormatSettings, and the exit logic on two variables of the user-interface
 * thread. InstallValidationEngine must run before exits reach this code through the hook.
 */
#include "ui/NqValidation.h"

#include <vector>

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"
#include "platform/DateTime.h"
#include "platform/EditMask.h"
#include "platform/FormatSettings.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "framework/ui/NqCheckBox.h"
#include "framework/ui/NqComboBox.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqLookup.h"
#include "framework/ui/NqMemo.h"
#include "ui/NqDateCompletion.h"

namespace {

// The four-digit year of a "dd/mm/yyyy" text, from 1901 to 2099.
bool YearInRange(StringView normalizedDate) {
  // Copy counts from 1, so the year occupies positions 7 to 10.
  const int year = SafeStrToInt(Copy(normalizedDate, 7, 4));
  return year >= 1901 && year <= 2099;
}

}  // namespace

// The settings are global and other code may change them, so the checks that parse dates, times or
// money call this first. Settings that already match are not written again.
void ForceBrazilianFormatSettings() {
  TFormatSettings& f = FormatSettings;
  if (f.ThousandSeparator == u'.' && f.DecimalSeparator == u',' && f.DateSeparator == u'/' &&
      f.ShortDateFormat == u"dd/MM/yyyy" && f.TimeSeparator == u':')
    return;
  f.ThousandSeparator = u'.';
  f.DecimalSeparator = u',';
  f.DateSeparator = u'/';
  f.ShortDateFormat = u"dd/MM/yyyy";
  f.TimeSeparator = u':';
}

String CheckDateText(String& text, StringView editMask) {
  ForceBrazilianFormatSettings();
  // Shorthand is completed only in a control without a mask. The result is ignored because the
  // validity test below decides, but the text may already have been trimmed or rewritten when a
  // refusal is returned.
  if (editMask.empty()) CompleteDateText(text);
  if (!IsValidDate(text)) return u"Data incorreta.";
  const TDateTime date = SafeStrToDate(text);
  // Needed even after completion: a relative text such as "+200a" can land beyond 2099.
  if (date < EncodeDate(1901, 1, 1) || date > EncodeDate(2099, 12, 31)) return u"Data inválida.";
  text = NormalizeDateText(text);
  return String();
}

// Changes nothing in the text. When a control asks for both checks, vcDate runs before vcToday, so
// a shorthand in an unmasked control is already a full date here.
String CheckTodayText(StringView text) {
  ForceBrazilianFormatSettings();
  if (!IsValidDate(text) || SafeStrToDate(text) > Date()) return u"Data inválida.";
  return String();
}

String CheckMonthText(String& text) {
  ForceBrazilianFormatSettings();
  const String trimmed = Trim(text);
  const String monthText = Copy(trimmed, 1, 2);
  const int month = SafeStrToInt(monthText);
  if (month < 1 || month > 12) return u"Mês incorreto.";
  // The text is read as two month digits followed directly by the year. "052024" becomes
  // "01/05/2024", so the date routines can normalise it, and is put back together as "052024"
  // below.
  const String date = NormalizeDateText(u"01/" + monthText + u"/" + Copy(trimmed, 3, 4));
  if (!YearInRange(date)) return u"Ano incorreto.";
  text = Copy(date, 4, 2) + Copy(date, 7, 4);
  return String();
}

String CheckYearText(String& text) {
  ForceBrazilianFormatSettings();
  // A made-up 1 January lets the year go through the same date normalisation.
  const String date = NormalizeDateText(u"01/01/" + Trim(text));
  if (!YearInRange(date)) return u"Ano incorreto.";
  text = Copy(date, 7, 4);
  return String();
}

String CheckTimeText(String& text) {
  ForceBrazilianFormatSettings();
  const String trimmed = Trim(text);
  if (!IsValidTime(trimmed)) return u"Hora incorreta.";
  text = NormalizeTimeText(trimmed);
  return String();
}

// ---------------------------------------------------------------- control level

TNqField* FindControlDataField(TWinControl* control) {
  // Null means no bound field, which is also the answer for other control types and for a null
  // control; callers test for it.
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) return edit->FindDataField();
  if (auto* memo = dynamic_cast<TNqMemo*>(control)) return memo->FindDataField();
  if (auto* combo = dynamic_cast<TNqComboBox*>(control)) return combo->FindDataField();
  if (auto* check = dynamic_cast<TNqCheckBox*>(control)) return check->FindDataField();
  if (auto* lookup = dynamic_cast<TNqLookup*>(control)) return lookup->FindDataField();
  return nullptr;
}

namespace {

// The combo box, check box and lookup show their bound field's text.
bool ShowsFieldText(TWinControl* control) {
  return dynamic_cast<TNqComboBox*>(control) || dynamic_cast<TNqCheckBox*>(control) ||
         dynamic_cast<TNqLookup*>(control);
}

}  // namespace

String GetControlText(TWinControl* control) {
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) return edit->MaskedText();
  if (auto* memo = dynamic_cast<TNqMemo*>(control)) return memo->Text();
  if (ShowsFieldText(control)) {
    TNqField* field = FindControlDataField(control);
    return field ? field->AsString() : String();
  }
  // The types above are tested first, so the general branches serve just the edits that none of
  // them matched.
  if (auto* mask = dynamic_cast<TMaskEdit*>(control)) return mask->MaskedText();
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) return edit->Text();
  return String();
}

void SetControlText(TWinControl* control, const String& value) {
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) {
    // The mask is applied again here, so callers may pass bare characters, as CheckCnpj does.
    edit->SetText(ApplyEditMask(value, edit->EditMask()));
  } else if (auto* memo = dynamic_cast<TNqMemo*>(control)) {
    memo->Lines()->SetText(value);
  } else if (ShowsFieldText(control)) {
    // Writes to the field and not to the control; unbound controls are left alone. On the exit
    // path RunExitSequence has already turned away fields whose data set is not being edited or
    // inserted.
    if (TNqField* field = FindControlDataField(control)) field->SetAsString(value);
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
    edit->SetText(value);
  }
}

String GetControlEditMask(TWinControl* control) {
  if (auto* mask = dynamic_cast<TMaskEdit*>(control)) return mask->EditMask();
  return String();
}

TValidateConstants GetControlValidation(TWinControl* control) {
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) return edit->Validation();
  if (auto* memo = dynamic_cast<TNqMemo*>(control)) return memo->Validation();
  if (auto* combo = dynamic_cast<TNqComboBox*>(control)) return combo->Validation();
  // Other controls carry no rules of their own; theirs come from the caller's extra set and the
  // bound field.
  return {};
}

bool IsControlReadOnly(TWinControl* control) {
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) return edit->ReadOnly();
  if (auto* memo = dynamic_cast<TNqMemo*>(control)) return memo->ReadOnly();
  return false;
}

bool IsControlEnabled(TWinControl* control) {
  if (dynamic_cast<TNqEdit*>(control) || dynamic_cast<TNqMemo*>(control)) return control->Enabled();
  // Types other than the edit and the memo count as enabled, so this test does not exempt them
  // from validation.
  return true;
}

int GetControlFieldSize(TWinControl* control) {
  // A bound field decides even when its size is 0. Zero means no known size: vcFull then passes
  // and vcZeros leaves the text as it is.
  if (TNqField* field = FindControlDataField(control)) return field->Size();
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) return edit->MaxLength();
  return 0;
}

int GetControlDecimals(TWinControl* control) {
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) return edit->Decimals();
  if (auto* field = dynamic_cast<TNqFloatField*>(FindControlDataField(control))) return field->Precision();
  return 0;
}

// More than a query: a control found blank is cleared, and an edit also runs its key search. With
// zeroIsBlank a numeric zero may count as blank too.
bool IsControlEmpty(TWinControl* control, bool zeroIsBlank) {
  const String text = GetControlText(control);
  auto* edit = dynamic_cast<TNqEdit*>(control);
  bool blank = false;
  // The first comparison catches a masked edit that shows nothing but its mask's literals and
  // blanks, such as the slashes of an unfilled date.
  if (text == ApplyEditMask(String(), GetControlEditMask(control)) || RemoveSpaces(text).empty()) {
    SetControlText(control, String());
    blank = true;
  } else if (zeroIsBlank && SafeStrToFloat(text) == 0) {
    String digits = text;
    std::erase(digits, FormatSettings.ThousandSeparator);
    double value = 0;
    // A zero is cleared only if the strict parse agrees and the control is a nullable TNqEdit:
    // "0,00" is emptied there, while in other controls it stays and counts as filled in.
    if (!TryStrToFloat(digits, value) || value != 0 || !edit || !edit->Nullable()) return false;
    SetControlText(control, String());
    blank = true;
  } else {
    return false;
  }
  // ValidateControl stops at a blank control and does not reach vcLookup, so the search for the
  // emptied key happens here.
  if (edit) edit->FindKey();
  return blank;
}

namespace {

String RequiredMessage(TWinControl* control) {
  if (dynamic_cast<TNqEdit*>(control) || dynamic_cast<TNqMemo*>(control)) {
    // Only bound edits and memos are named by their field's label; the rest get the general
    // message.
    if (TNqField* field = FindControlDataField(control))
      return u"Campo \"" + field->DisplayLabel() + u"\" em branco.";
  }
  return u"Campo em branco.";
}

// One check's answer: passed, or refused with a message (an empty one shows nothing).
struct CheckResult {
  bool passed = true;
  String message;
};
CheckResult Pass() { return {}; }
CheckResult Fail(String message) { return {false, std::move(message)}; }

// Adapts the convention of the Check...Text functions, where an empty message is a pass.
CheckResult FromText(const String& message) { return message.empty() ? Pass() : Fail(message); }

// Runs check on the control's text; a text the check writes back goes to the control.
template <class Check>
CheckResult WithText(TWinControl* control, Check check) {
  String text = GetControlText(control);
  const String before = text;
  CheckResult result = check(text);
  // Happens for refused texts too, so the user may see a tidied text along with the message. An
  // unchanged text is not written, which spares the control a needless change.
  if (text != before) SetControlText(control, text);
  return result;
}

CheckResult CheckCnpj(TWinControl* control) {
  String digits;
  // Punctuation goes before the length is tested: a CPF typed with two dots and a dash has 14
  // characters, the length of a bare CNPJ, but 11 once stripped. Letters are kept for the CNPJ
  // check.
  for (Char c : GetControlText(control))
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) digits += c;
  if (digits.size() == 11) {
    if (!IsValidCPF(digits)) return Fail(u"Dígito verificador do CPF incorreto.");
  } else if (digits.size() == 14) {
    if (!IsValidCNPJ(digits)) return Fail(u"Dígito verificador do CNPJ incorreto.");
  } else {
    return Fail(u"Número de CNPJ/CPF incorreto.");
  }
  // Reached only after a pass; a refused number stays as typed.
  SetControlText(control, digits);
  return Pass();
}

CheckResult CheckExtra(TWinControl* control) {
  String result;
  for (Char c : TrimSpaces(GetControlText(control)))
    if (c != u' ' || result.empty() || result.back() != u' ') result += c;
  SetControlText(control, result);
  return Pass();
}

CheckResult CheckMoney(TWinControl* control) {
  ForceBrazilianFormatSettings();
  String text = Trim(GetControlText(control));
  // Thousand separators are removed because TryStrToFloat does not accept them: "1.234,5" is
  // parsed as "1234,5".
  std::erase(text, FormatSettings.ThousandSeparator);
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    // The refused text goes back without its separators, ready to be corrected.
    SetControlText(control, text);
    return Fail(u"Valor incorreto");
  }
  SetControlText(control, FormatNumber(GetControlDecimals(control), value));
  return Pass();
}

CheckResult CheckLookup(TWinControl* control) {
  auto* edit = dynamic_cast<TNqEdit*>(control);
  // The empty message makes Checked return the focus without showing anything.
  if (!edit) return Fail(String());
  if (edit->FindKey()) return Pass();
  const bool lookupControl =
      edit->Lookup() != nullptr && dynamic_cast<TNqLookup*>(edit->Lookup()->EditNeedsControlRef()) != nullptr;
  return Fail(lookupControl ? u"Não cadastrado." : u"Incorreto.");
}

CheckResult RunCheck(TWinControl* control, TValidateConstant constant) {
  switch (constant) {
    case vcCNPJ: return CheckCnpj(control);
    case vcDate: {
      const String mask = GetControlEditMask(control);
      return WithText(control, [&](String& text) { return FromText(CheckDateText(text, mask)); });
    }
    case vcExtra: return CheckExtra(control);
    case vcFull: {
      const int size = GetControlFieldSize(control);
      // Spaces do not count towards the size: "12 4" in a field of 4 has three characters and is
      // refused.
      if (size == 0 || static_cast<int>(RemoveSpaces(GetControlText(control)).size()) >= size) return Pass();
      return Fail(u"Campo não admite espaços.");
    }
    case vcMonth: return WithText(control, [](String& text) { return FromText(CheckMonthText(text)); });
    case vcPositive:
      // Zero passes; only values below it are refused.
      return SafeStrToFloat(Trim(GetControlText(control))) < 0 ? Fail(u"Valor incorreto.") : Pass();
    case vcSpaces: SetControlText(control, RemoveSpaces(GetControlText(control))); return Pass();
    case vcTime: return WithText(control, [](String& text) { return FromText(CheckTimeText(text)); });
    case vcToday: return FromText(CheckTodayText(GetControlText(control)));
    case vcMoney: return CheckMoney(control);
    case vcYear: return WithText(control, [](String& text) { return FromText(CheckYearText(text)); });
    case vcZeros: {
      const int size = GetControlFieldSize(control);
      // With a size of 5, "42" becomes "00042".
      if (size != 0) SetControlText(control, PadLeft(Trim(GetControlText(control)), size, u'0'));
      return Pass();
    }
    case vcLookup: return CheckLookup(control);
    default: return Pass();
  }
}

// Runs one check; a refusal shows its message and puts the focus back. False when refused.
bool Checked(TWinControl* control, TValidateConstant constant) {
  CheckResult result;
  try {
    // vcRequired is a refusal outright, because ValidateControl asks for it only after finding the
    // control blank.
    result = constant == vcRequired ? Fail(RequiredMessage(control)) : RunCheck(control, constant);
  } catch (...) {
    // The focus goes back even when a check throws, before the exception travels on.
    FocusControlForCorrection(control);
    throw;
  }
  if (result.passed) return true;
  if (!result.message.empty()) ShowControlMessage(control, result.message);
  FocusControlForCorrection(control);
  return false;
}

// The order matters because each check reads the text the previous one left: vcDate completes a
// date before vcToday compares it, vcSpaces strips before vcZeros pads, and vcLookup searches
// last, with the final text. vcRequired is absent because blank controls are dealt with before the
// loop.
constexpr TValidateConstant kCheckOrder[] = {vcCNPJ,  vcDate,  vcExtra, vcFull,  vcMonth, vcPositive, vcSpaces,
                                             vcTime,  vcToday, vcMoney, vcYear,  vcZeros, vcLookup};

bool IsEditingState(TDataSetState state) { return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert; }

}  // namespace

void ValidateControl(TWinControl* control, TValidateConstants extra) {
  if (IsControlReadOnly(control) || !IsControlEnabled(control)) return;
  // The rules are the union of the caller's, the control's and those implied by the bound field.
  TValidateConstants v = extra + GetControlValidation(control);
  if (TNqField* field = FindControlDataField(control)) {
    if (field->Required()) v.Include(vcRequired);
    if (field->DataType() == TNqFieldType::ftInteger) v.Include(vcNumeric);
    if (field->DataType() == TNqFieldType::ftFloat) v.Include(vcValue);
  }
  if (IsControlEmpty(control, v.Contains(vcMoney) || v.Contains(vcValue))) {
    // vcAutoDropDown needs the edit's lookup control, which the edit does not carry yet.
    if (v.Contains(vcRequired)) Checked(control, vcRequired);
    // A blank control skips the other checks, so an optional date may be left empty without a
    // format message.
    return;
  }
  for (TValidateConstant constant : kCheckOrder)
    if (v.Contains(constant) && !Checked(control, constant)) return;
}

namespace {

// The engine's state on the user-interface thread.
TWinControl* checkingControl = nullptr;
// Set while skipped controls get their turn, so an exit sequence started from one of them does not
// begin a second walk.
bool skippingControls = false;

bool IsShowing(TWinControl* control) {
  // A tab sheet is judged by its tab or by being the active page, so controls on a page that is
  // not in front can still count as showing.
  if (auto* sheet = dynamic_cast<TNqTabSheet*>(control))
    return sheet->TabVisible() || (sheet->PageControl() && sheet->PageControl()->ActivePage() == sheet);
  return control->Visible();
}

// A control skipped by a click that still gets its enter and exit.
bool TakesSkippedTurn(TWinControl* control) {
  if (!IsShowing(control) || !control->Enabled() || !control->TabStop()) return false;
  // One hidden or disabled ancestor is enough to leave the control out.
  for (TWinControl* parent = control->Parent(); parent; parent = parent->Parent())
    if (!IsShowing(parent) || !parent->Enabled()) return false;
  return true;
}

int IndexOf(const std::vector<TWinControl*>& list, const TWinControl* control) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == control) return static_cast<int>(i);
  return -1;
}

// Runs after the focus has moved: it decides whether the move calls for validation, validates,
// fires the control's exit and then gives the controls jumped over their own enter and exit. A
// changed active control at any stage ends the sequence.
void RunExitSequence(TWinControl* control, TValidateConstants extra) {
  TWinControl* const target = Screen()->ActiveControl();
  // Leaving for a cancel button must work whatever the control holds, so nothing is checked.
  if (auto* button = dynamic_cast<TButton*>(target); button && button->Cancel()) return;

  std::vector<TWinControl*> list;
  int i = 0;
  int j = 0;
  // Climbs to the nearest ancestor that also holds the new control, so that both positions come
  // from one tab order.
  TWinControl* container = control->Parent();
  while (container && !(target && container->ContainsControl(target))) container = container->Parent();
  if (container) {
    ListControlsInTabOrder(container, list);
    i = IndexOf(list, control);
    j = IndexOf(list, target);
  }
  // Without a common container both indexes stay 0, which is neither forward nor back, and the
  // sequence ends at the next test.
  const bool forward = i < j;
  // Moving back validates only if the control's own rules include vcBackValidation; the extra set
  // is not consulted.
  if (!forward && !(i > j && GetControlValidation(control).Contains(vcBackValidation))) return;

  if (auto* check = dynamic_cast<TCustomCheckBox*>(target); check && !check->TabStop()) {
    check->SetChecked(!check->Checked());  // a change of state fires the box's click
    // A box outside the tab order is toggled by the click and the focus goes straight back, so the
    // control has not really been left.
    FocusControlForCorrection(control);
    return;
  }
  if (TNqField* field = FindControlDataField(control)) {
    // A bound control whose data set is not in edit or insert state gets neither validation nor
    // DoExit.
    if (!field->DataSet() || !IsEditingState(field->DataSet()->State())) return;
  }

  ValidateControl(control, extra);
  // ValidateControl returns no result; a refusal shows here through the focus it has asked back.
  if (Screen()->ActiveControl() != target) return;
  if (auto* edit = dynamic_cast<TNqEdit*>(control); edit && !edit->ValidateText()) return;
  if (auto* memo = dynamic_cast<TNqMemo*>(control); memo && !memo->ValidateText()) return;
  control->DoExit();
  if (Screen()->ActiveControl() != target) return;

  if (skippingControls) return;
  skippingControls = true;
  try {
    // With A, B, C and D in tab order and a click from A to D, i is 0 and j is 3, so B and C take
    // their turns. On a move back the range is empty.
    for (int k = i + 1; k < j; ++k) {
      TWinControl* skipped = list[static_cast<std::size_t>(k)];
      if (!TakesSkippedTurn(skipped)) continue;
      skipped->DoEnter();
      try {
        skipped->DoExit();
      } catch (const EInvalidOperation&) {
        // An invalid operation raised by the exit is absorbed and the skipped control is shown and
        // focused instead; other exceptions end the walk.
        RevealAndFocusControl(skipped);
      }
      if (Screen()->ActiveControl() != target) break;
      // Marks the control as handled, so an exit reported for it now returns at once.
      // ValidateControlExit puts the earlier value back afterwards.
      checkingControl = skipped;
    }
  } catch (...) {
    skippingControls = false;
    throw;
  }
  skippingControls = false;
}

}  // namespace

bool ValidateControlExit(TWinControl* control, TValidateConstants extra) {
  // Validation can move the focus and so trigger this exit again; the second call for the same
  // control answers true without running anything. A call that ran the sequence answers false,
  // whatever the outcome.
  if (control == checkingControl) return true;
  // Saved because exits of different controls can nest; it is restored on both the normal and the
  // exception path.
  TWinControl* const saved = checkingControl;
  checkingControl = control;
  try {
    RunExitSequence(control, extra);
  } catch (...) {
    checkingControl = saved;
    throw;
  }
  checkingControl = saved;
  return false;
}

void InstallValidationEngine() {
  // The hook adds no extra rules, so those of the control and its field apply.
  SetExitValidation([](TWinControl* control) { return ValidateControlExit(control, {}); });
}
