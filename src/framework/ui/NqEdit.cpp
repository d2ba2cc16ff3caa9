/*
 * Carries a value between a data field and the text of an edit, and decides on the way which mask,
 * number format and keys apply. RetrieveField turns the field into text; typing passes KeyPress,
 * and Change marks the binding modified; DoExit formats the text, takes the display mask, stores
 * through StoreField and then runs the exit checks. Two members guard against re-entry:
 * switchingMask_ keeps a mask switch from counting as typing, and exitDepth_ tells the outer exit
 * from the one fired inside the checks. The lookup adapter, when set, is told of focus, layout and
 * store events.
 */
#include "framework/ui/NqEdit.h"

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqUtils.h"
#include "framework/ui/NqEditDefs.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqMessageBox.h"
#include "platform/DateTime.h"
#include "platform/EditMask.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

// The edit hands its editor_ to binding_, so these forwarders are the way back from the binding
// into the edit.
void TNqEditDataSourceEditor::RetrieveField() { OwnerEdit->RetrieveField(); }
void TNqEditDataSourceEditor::StoreField() { OwnerEdit->StoreField(); }
TComponent* TNqEditDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerEdit; }

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Backspace, tab, enter and escape pass every key filter.
bool IsControlKey(Char c) { return c == u'\b' || c == u'\t' || c == u'\r' || c == 0x1B; }

// Lowers a counter when it goes out of scope, also on an exception.
struct DepthGuard {
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  // A copy would lower the counter a second time without having raised it.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  int& depth_;
};

// The limits of an integer or float field; 0 (no limit) for other types.
void FieldLimits(const TNqField* field, double& max, double& min) {
  max = min = 0;
  if (auto* i = dynamic_cast<const TNqIntegerField*>(field)) {
    max = i->MaxValue();
    min = i->MinValue();
  } else if (auto* f = dynamic_cast<const TNqFloatField*>(field)) {
    max = f->MaxValue();
    min = f->MinValue();
  }
}

}  // namespace

TNqEdit::TNqEdit(TComponent* owner) : TNqMaskEdit(owner) {}

TNqEdit::~TNqEdit() {
  // Takes this edit off the key edit's notification list while both objects still exist.
  SetKeyEdit(nullptr);
  SetDataSource(nullptr);
}

// ---------------------------------------------------------------- properties

TNqField* TNqEdit::FindDataExtraField() const {
  TNqDataSource* ds = DataSource();
  if (ds == nullptr || ds->DataSet() == nullptr || dataExtraField_.empty()) return nullptr;
  return ds->DataSet()->FindField(dataExtraField_);
}

void TNqEdit::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // The alignment is applied by building the window anew, hence the early return for an unchanged
  // value.
  RecreateWnd();
}

void TNqEdit::SetNullable(bool value) {
  // A primary key is never nullable, so the request is dropped and nullable_ keeps its value;
  // outside design mode this happens silently.
  if (value && validation_.Contains(vcPrimary)) {
    if (HasState(csDesigning)) ShowWarning(u"Chave primária não pode ser nula.");
    return;
  }
  nullable_ = value;
}

void TNqEdit::SetValidation(TValidateConstants value) {
  validation_ = value;
  // Taking vcPrimary out again later does not turn nullable_ back on; the caller has to do that.
  if (value.Contains(vcPrimary)) nullable_ = false;
}

TNqEditDefItem* TNqEdit::EditDefObject() const { return FindEditDef(editDef_); }

void TNqEdit::SetKeyEdit(TNqEdit* value) {
  // A chain that comes back to this edit would never end (KeyEditValues walks it).
  for (TNqEdit* e = value; e != nullptr; e = e->keyEdit_)
    if (e == this) return;
  // The old link is released before the new one is registered, so setting the same edit again
  // leaves one registration. Notification relies on it to clear keyEdit_ when that edit is
  // destroyed.
  if (keyEdit_ != nullptr) keyEdit_->RemoveFreeNotification(this);
  keyEdit_ = value;
  if (keyEdit_ != nullptr) keyEdit_->FreeNotification(this);
}

void TNqEdit::SetReadOnly(bool value) {
  userReadOnly_ = value;
  UpdateReadOnly();
}

void TNqEdit::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateReadOnly();
}

void TNqEdit::UpdateReadOnly() {
  // The two wishes are kept apart so that RetrieveField can lock and unlock the edit with the
  // dataset's state without losing what the user of the class asked for.
  TNqMaskEdit::SetReadOnly(userReadOnly_ || internalReadOnly_);
  colors_.Update(ReadOnly() || !Enabled());
  LayoutChanged();
}

void TNqEdit::LayoutChanged() {
  if (lookup_ != nullptr) lookup_->EditHasUpdatedLayout();
}

void TNqEdit::SetDisabledColor(TColor value) {
  if (colors_.SetDisabledColor(value)) colors_.Update(ReadOnly() || !Enabled());
}

void TNqEdit::SetBounds(int left, int top, int width, int height) {
  TNqMaskEdit::SetBounds(left, top, width, height);
  LayoutChanged();
}

// ---------------------------------------------------------------- the text

bool TNqEdit::IsValue() const {
  // A bound field decides by its type alone; the validation constants count only when no field is
  // found.
  if (TNqField* field = FindDataField())
    return field->DataType() == TNqFieldType::ftInteger || field->DataType() == TNqFieldType::ftFloat;
  return validation_.Contains(vcMoney) || validation_.Contains(vcValue);
}

bool TNqEdit::IsInteger() const {
  if (TNqField* field = FindDataField()) return field->DataType() == TNqFieldType::ftInteger;
  return (validation_.Contains(vcMoney) || validation_.Contains(vcValue)) && decimals_ == 0;
}

bool TNqEdit::IsEmpty() const {
  // An empty masked edit still holds the mask's literals, so it is compared with what the mask
  // makes of an empty text.
  if (IsMasked() && Text() == ApplyEditMask(u"", EditMask())) return true;
  // In a value edit a text that reads as 0, such as "0", counts as empty too.
  return IsBlank(Text()) || (IsValue() && SafeStrToFloat(Text()) == 0);
}

void TNqEdit::FormatText() {
  String text = Text();
  // The handler replaces the definition's formatting; the two are not chained.
  if (OnFormatText) {
    OnFormatText(this, text);
  } else if (TNqEditDefItem* def = EditDefObject()) {
    def->FormatText(this, text);
  }
  // Setting the text only when it differs avoids a needless rewrite on every exit.
  if (text != Text()) SetText(text);
}

bool TNqEdit::HasSeveralFormats() const {
  // Equal formats, or two empty ones, need no switching between focus and no focus.
  if (!(displayFormat_.empty() && editFormat_.empty()) && displayFormat_ != editFormat_) return true;
  if (OnGetDisplayFormat || OnGetEditFormat) return true;
  TNqEditDefItem* def = EditDefObject();
  return def != nullptr && def->HasSeveralFormats();
}

String TNqEdit::DisplayMaskFor(const String& text) const {
  auto* self = const_cast<TNqEdit*>(this);  // the handlers take the edit as sender
  String format = displayFormat_;
  // The first source that applies wins: handler, edit definition, vcCNPJ, vcPhone. DisplayFormat
  // is the starting value, so it stands when a handler leaves format untouched or when no source
  // applies.
  if (OnGetDisplayFormat) {
    OnGetDisplayFormat(self, text, format);
  } else if (TNqEditDefItem* def = EditDefObject()) {
    def->SetDisplayFormat(self, text, format);
  } else if (validation_.Contains(vcCNPJ)) {
    format = CpfCnpjEditMask(text);
  } else if (validation_.Contains(vcPhone)) {
    format = PhoneEditMask(text);
  }
  return format;
}

String TNqEdit::EditMaskFor(const String& text) const {
  auto* self = const_cast<TNqEdit*>(this);
  String format = editFormat_;
  // Same order of precedence as in DisplayMaskFor, starting from EditFormat.
  if (OnGetEditFormat) {
    OnGetEditFormat(self, text, format);
  } else if (TNqEditDefItem* def = EditDefObject()) {
    def->SetEditFormat(self, text, format);
  } else if (validation_.Contains(vcCNPJ) || validation_.Contains(vcPhone)) {
    format.clear();  // the user types bare digits
  }
  return format;
}

void TNqEdit::TakeMask(const String& mask) {
  if (EditMask() == mask) return;
  // The former value is restored instead of false, so a switch inside another one does not end the
  // outer one's protection.
  const bool saved = switchingMask_;
  switchingMask_ = true;
  try {
    // What was typed, without the old mask's literals when it does not keep them.
    const String typed = MaskedText();
    // The old mask goes first so that the bare text is set without any mask, and the new mask is
    // then laid over it. Setting the new mask directly would apply it to text that still carries
    // the old literals.
    SetEditMask(String());
    SetText(typed);
    SetEditMask(mask);
  } catch (...) {
    switchingMask_ = saved;
    throw;
  }
  switchingMask_ = saved;
}

void TNqEdit::ApplyDisplayFormat() {
  // The mask is chosen from the typed content without the literals the mask does not keep, since a
  // per-text choice should not depend on the mask now in place.
  if (HasSeveralFormats()) TakeMask(DisplayMaskFor(MaskedText()));
}

void TNqEdit::ApplyEditFormat() {
  if (HasSeveralFormats()) TakeMask(EditMaskFor(MaskedText()));
}

String TNqEdit::KeyEditValues() const {
  if (keyEdit_ == nullptr) return {};
  // Recursion reaches the start of the chain first. If this edit's KeyEdit holds "20" and that
  // one's KeyEdit holds "10", the inner call returns "10" and the result is "10;20". SetKeyEdit
  // refuses loops, so the recursion ends.
  const String before = keyEdit_->KeyEditValues();
  return before.empty() ? keyEdit_->Text() : before + u";" + keyEdit_->Text();
}

bool TNqEdit::FindKey() { return lookup_ != nullptr && lookup_->EditNeedsFindText(); }

bool TNqEdit::Test() {
  // The result is ignored on purpose of the return value: what counts is where the focus is after
  // the checks.
  RunExitValidation(this);
  return !Focused();
}

// ---------------------------------------------------------------- retrieve and store

void TNqEdit::RetrieveField() {
  FireEvent(BeforeRetrieve, this);
  TNqField* field = FindDataField();
  String text;
  if (field != nullptr) {
    if (alignment_ != field->Alignment()) SetAlignment(field->Alignment());
    // The field's size limits typing only where no MaxLength was set, and never at design time.
    if (!HasState(csDesigning) && field->DataType() == TNqFieldType::ftString && MaxLength() == 0)
      SetMaxLength(field->Size());
    // Only a date-time field is read as one: any other keeps its text as it stands (a string
    // field may hold text that is no date at all).
    const bool dateTime = field->DataType() == TNqFieldType::ftDateTime;
    if (!field->IsNull()) {
      // vcTime is tested before vcDate, so with both set the edit shows the time; StoreField uses
      // the same order.
      if (dateTime && validation_.Contains(vcTime)) {
        text = TimeToStr(field->AsDateTime());
      } else if (dateTime && validation_.Contains(vcDate)) {
        const TDateTime date = DateOf(field->AsDateTime());
        // A date-time that holds only a time has date part 0 and is shown as empty in a date edit.
        if (date != 0) text = DateToStr(date);
      } else {
        text = field->AsString();
      }
    }
  }
  // Without a data source the internal read-only flag is left as it was. A primary key stays open
  // during insert but is locked during edit.
  if (DataSource() != nullptr) {
    SetInternalReadOnly(!binding_.DataSetEditing() ||
                        (binding_.DataSetState() == TDataSetState::dsEdit && validation_.Contains(vcPrimary)));
  }
  if (OnRetrieve) OnRetrieve(this, text);

  String mask;
  // The field's own mask wins over everything set on the edit. Otherwise an edit with several
  // formats takes the one that fits its present focus.
  if (field != nullptr && !field->EditMask().empty()) {
    mask = field->EditMask();
  } else if (!HasSeveralFormats()) {
    mask = EditMask();
  } else {
    mask = Focused() ? EditMaskFor(text) : DisplayMaskFor(text);
  }
  if (mask != EditMask()) {
    const bool saved = switchingMask_;
    switchingMask_ = true;
    // Unlike TakeMask, nothing typed is carried over, because SetText below replaces the whole
    // text. The flag keeps these rewrites from marking the data modified.
    SetEditMask(String());
    SetEditMask(mask);
    switchingMask_ = saved;
  }
  String shown = text;
  if (IsMasked()) {
    shown = ApplyEditMask(text, EditMask());
  } else if ((validation_.Contains(vcMoney) || validation_.Contains(vcValue)) && !shown.empty()) {
    // An empty text is left out, so a null field stays blank instead of showing as zero.
    shown = FormatNumber(decimals_, SafeStrToFloat(shown));
  }
  SetText(shown);
  // Comes last because the lookup searches for the text now shown.
  FindKey();
}

void TNqEdit::StoreField() {
  // With no storable field nothing happens at all: neither OnStore nor the adapter is called.
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  String text = MaskedText();
  const bool time = validation_.Contains(vcTime);
  const bool date = !time && validation_.Contains(vcDate);
  if (time) {
    // With its blanks removed, an unfilled time mask leaves just the colons, which count as no
    // time; the date branch treats "//" likewise.
    const String bare = RemoveSpaces(text);
    if (text.empty() || bare == u":" || bare == u"::" || !IsValidTime(text)) text.clear();
    else text = NormalizeTimeText(text);
  } else if (date) {
    if (RemoveSpaces(text) == u"//" || !IsValidDate(text)) text.clear();
    else text = NormalizeDateText(text);
  } else if (!text.empty() && field->DataType() == TNqFieldType::ftInteger) {
    text = IntToStr(SafeStrToInt(text));
  } else if (!text.empty() && field->DataType() == TNqFieldType::ftFloat) {
    text = FloatToStr(SafeStrToFloat(text));
  }
  if (field->DataType() == TNqFieldType::ftDateTime) {
    // A date-time field is edited only through its date part (vcDate) or time part (vcTime).
    TDateTime value = field->IsNull() ? 0 : field->AsDateTime();
    // Only the edited part is replaced. With 45000.5 (noon) in the field, typing 18:00 gives 45000
    // + 0.75 = 45000.75; clearing a date edit leaves 0.5, the time alone.
    if (time) value = DateOf(value) + (text.empty() ? 0 : TimeOf(StrToTime(text)));
    else if (date) value = (text.empty() ? 0 : DateOf(StrToDate(text))) + TimeOf(value);
    // A value of 0 normally means nothing is left to store, but a typed midnight with no date is
    // also 0 and must be kept.
    text = value != 0 || (time && !text.empty()) ? DateTimeToStr(value) : String();
  }
  // The handler has the last word on the text, so emptying it here leads into the null or zero
  // branches below.
  if (OnStore) OnStore(this, text);
  if (!text.empty()) {
    // An empty text becomes null only when allowed; otherwise the field gets its type's empty
    // value.
    field->SetAsString(text);
  } else if (nullable_ && !validation_.Contains(vcPrimary)) {
    field->Clear();
  } else if (field->DataType() == TNqFieldType::ftInteger) {
    field->SetAsInteger(0);
  } else if (field->DataType() == TNqFieldType::ftFloat) {
    field->SetAsFloat(0);
  } else {
    field->SetAsString(String());
  }
  if (lookup_ != nullptr) lookup_->EditHasStoredFields();
}

bool TNqEdit::ValidateText() {
  // A refusal by the definition ends the check, and OnValidate is not run.
  if (TNqEditDefItem* def = EditDefObject(); def && !def->ValidateText(this)) return false;
  return RunValidateHandler(this, OnValidate);
}

// ---------------------------------------------------------------- focus

void TNqEdit::DoEnter() {
  TNqMaskEdit::DoEnter();
  colors_.Enter(ReadOnly());
  ApplyEditFormat();
  // Selecting comes after the mask switch, which rewrites the text.
  SelectAll();
  if (lookup_ != nullptr) lookup_->EditHasBeenFocused();
}

bool TNqEdit::AutoStoreField() {
  // With AutoStore off there is nothing to do, and true lets the exit go on.
  if (!binding_.AutoStore()) return true;
  try {
    StoreField();
    return true;
  } catch (const EDatabaseError& e) {
    String message;
    // A range error is recognised by its message text, regardless of case. With a maximum of 100
    // and 150 typed, the user reads "Valor máximo permitido: 100". A limit of 0 means none, so
    // message then stays empty and the error's own text is used.
    if (Pos(u"ALLOWED RANGE", AnsiUpperCase(e.Message())) > 0) {
      const double value = SafeStrToFloat(MaskedText());
      double max = 0;
      double min = 0;
      FieldLimits(FindDataField(), max, min);
      if (max != 0 && value > max) message = u"Valor máximo permitido: " + FloatToStr(max);
      else if (min != 0 && value < min) message = u"Valor mínimo permitido: " + FloatToStr(min);
    }
    // Any other refusal of the field shows its own text: dropping it would lose the typed value
    // without a word.
    if (message.empty()) message = e.Message();
    ShowWarning(message);
    SafeSetFocus(this);
    return false;
  }
}

void TNqEdit::DoExit() {
  if (exitDepth_ > 0) {
    // The validation engine fires the exit again once its checks passed.
    if (AutoStoreField()) TNqMaskEdit::DoExit();
    return;
  }
  // Raised for the rest of the outer exit, early returns and exceptions included, so that a DoExit
  // called from within the checks takes the short branch above.
  DepthGuard guard(exitDepth_);
  colors_.Exit();
  // Text first, mask second, store last: the display mask is chosen from the formatted text, and
  // the field receives the result.
  FormatText();
  ApplyDisplayFormat();
  if (!AutoStoreField()) return;
  // Moving into the paired lookup control is not yet leaving the pair, so the checks, the exit
  // event and EditHasLostFocus are skipped.
  if (lookup_ != nullptr && lookup_->IsLookupFocused()) return;
  // Without the engine every exit passes at once; the engine answers false here and fires the
  // nested exit itself when its checks pass.
  if (RunExitValidation(this)) TNqMaskEdit::DoExit();
  if (lookup_ != nullptr) lookup_->EditHasLostFocus();
}

// ---------------------------------------------------------------- keys

void TNqEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (key == VK_NEXT && lookup_ != nullptr) {
    lookup_->EditNeedsDropDown();
    // A zero key marks the key as used; without an adapter Page Down goes on to the base class.
    key = 0;
    return;
  }
  TNqMaskEdit::KeyDown(key, shift);
}

// The rows are tried from the top; the date row works on what the others left:
//   "*" "+" "-" "/" with vcMoney or vcValue: the calculator event of the session; dropped
//   other characters but control keys, "," "." and digits with vcMoney or vcValue: dropped
//   characters but control keys and digits with vcCNPJ, vcNumeric or vcPhone: dropped
//   "," or "." that is not the decimal separator in a value edit: dropped for integers, else
//     the decimal separator
//   a digit at the start of a date part (vcDate, masked): it replaces the whole part
void TNqEdit::KeyPress(Char& key) {
  const bool money = validation_.Contains(vcMoney) || validation_.Contains(vcValue);
  if (money && (key == u'*' || key == u'+' || key == u'-' || key == u'/')) {
    if (DefaultSystem != nullptr && DefaultSystem->OnInvokeCalculator) DefaultSystem->OnInvokeCalculator(this, key);
    key = 0;
    return;
  }
  if (money && !(IsControlKey(key) || key == u',' || key == u'.' || IsDigit(key))) key = 0;
  if ((validation_.Contains(vcCNPJ) || validation_.Contains(vcNumeric) || validation_.Contains(vcPhone)) &&
      !(IsControlKey(key) || IsDigit(key)))
    key = 0;
  // With "," as the separator, a typed "." becomes "," in a float edit and is dropped in an
  // integer one.
  if ((key == u',' || key == u'.') && key != FormatSettings.DecimalSeparator && IsValue())
    key = IsInteger() ? Char(0) : FormatSettings.DecimalSeparator;
  if (IsDigit(key) && validation_.Contains(vcDate) && IsMasked()) {
    const String& text = Text();
    const int caret = SelStart();
    // The caret is at the start of a part when no digit stands before it. In "12/05/2024" with the
    // caret at 3, the character before is "/", the loop counts "05" as length 2, and the typed
    // digit replaces both.
    if (caret == 0 || caret > static_cast<int>(text.size()) || !IsDigit(text[static_cast<std::size_t>(caret - 1)])) {
      int length = 1;
      while (caret + length < static_cast<int>(text.size()) && IsDigit(text[static_cast<std::size_t>(caret + length)]))
        ++length;
      SetSelStart(caret);
      SetSelLength(length);
    }
  }
  // A dropped key must not reach the base class.
  if (key == 0) return;
  TNqMaskEdit::KeyPress(key);
}

// ---------------------------------------------------------------- notifications

void TNqEdit::Change() {
  TNqMaskEdit::Change();
  // Rewrites made by a mask switch are not the user's, and a primary key edit does not mark the
  // data modified.
  if (!switchingMask_ && !validation_.Contains(vcPrimary)) binding_.SetModified();
}

void TNqEdit::Notification(TComponent* component, TOperation operation) {
  TNqMaskEdit::Notification(component, operation);
  binding_.Notification(component, operation);
  // Without this, KeyEditValues would follow a pointer to a destroyed edit.
  if (operation == opRemove && component == keyEdit_) keyEdit_ = nullptr;
}

void TNqEdit::EnabledChanged() {
  TNqMaskEdit::EnabledChanged();
  // An edit that cannot be typed into is coloured the same whether it is read-only or disabled, as
  // in UpdateReadOnly.
  colors_.Update(ReadOnly() || !Enabled());
  LayoutChanged();
}

void TNqEdit::VisibleChanged() {
  TNqMaskEdit::VisibleChanged();
  LayoutChanged();
}

void TNqEdit::ColorChanged() {
  TNqMaskEdit::ColorChanged();
  colors_.ColorChanged();
}
