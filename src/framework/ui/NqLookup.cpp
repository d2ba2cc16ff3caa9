/*
 * Keeps a code in step with one row of a lookup query. SetValue takes a code from the bound field,
 * the paired edit or a caller, has FindKey reopen the query on a key search SELECT, then updates
 * the selector and the caption. DropDown reopens the same query on the filtering SELECT and shows
 * the browser over it. Both paths share that query, so its current row is what DisplayCurrent and
 * StoreExtraFields read; moving it in between changes what is shown or stored. LookupSource must
 * lead to a TNqQuery before a search runs.
 */
#include "framework/ui/NqLookup.h"

#include "framework/ui/NqLookupBrowser.h"

#include <algorithm>

#include "framework/data/NqDataSet.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLClauses.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "framework/ui/NqDropDownButton.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqSelector.h"

namespace {

// Blank parts are dropped, not kept as empty names, so "A; ;C" gives A and C. Callers pair two
// such lists by index, so a blank entry moves the later names one place forward.
std::vector<String> SplitNames(const String& names) {
  std::vector<String> result;
  for (const String& name : SplitByChar(names, u';'))
    if (!Trim(name).empty()) result.push_back(Trim(name));
  return result;
}

bool IsEditing(TNqDataSet* dataSet) {
  return dataSet != nullptr && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

// "TABLE.COLUMN" of two identifiers.
bool IsQualifiedColumn(const String& word) {
  // Exactly one dot is required: "CLIENT.NAME" passes, while "NAME" and "DB.CLIENT.NAME" do not.
  const std::vector<String> parts = SplitByChar(word, u'.');
  return parts.size() == 2 && IsIdentifierText(parts[0]) && IsIdentifierText(parts[1]);
}

// "alias=TABLE.COLUMN" for every select item written "TABLE.COLUMN alias" or "... as alias".
void ParseAliasList(const String& selectList, TStrings* aliases) {
  // Replacing " as " with a space makes both spellings of an alias alike: "CLIENT.NAME AS N" and
  // "CLIENT.NAME N" each end as the two words tested below.
  String text = Trim(StringReplace(selectList, u" as ", u" ", rfReplaceAll | rfIgnoreCase));
  while (Pos(u"  ", text) > 0) text = StringReplace(text, u"  ", u" ", rfReplaceAll);
  for (const String& item : SplitByChar(text, u',')) {
    std::vector<String> words;
    for (const String& word : SplitByChar(Trim(item), u' '))
      if (!word.empty()) words.push_back(word);
    // An item without an alias has one word and gives no entry. "CLIENT.NAME N" gives
    // "N=CLIENT.NAME".
    if (words.size() == 2 && IsQualifiedColumn(words[0])) aliases->Add(words[1] + u"=" + words[0]);
  }
}

}  // namespace

// ---- adapters

void TNqLookupDataSourceEditor::RetrieveField() { OwnerLookup->RetrieveField(); }
void TNqLookupDataSourceEditor::StoreField() { OwnerLookup->StoreField(); }
TComponent* TNqLookupDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerLookup; }

TComponent* TNqLookupEditableLookup::EditNeedsControlRef() { return OwnerLookup; }
void TNqLookupEditableLookup::EditHasBeenFocused() { OwnerLookup->LoadSelectionWhenNeeded(); }
void TNqLookupEditableLookup::EditHasLostFocus() { OwnerLookup->SaveSelectionWhenChanged(); }
void TNqLookupEditableLookup::EditNeedsDropDown() { OwnerLookup->DropDown(); }

// The edit's text goes through OnStore as in EditKeyText, so SetValue receives the same text that
// SyncKeyFromEdit will compare and FindKey does not start a nested search. Without an edit the
// current value is searched again.
bool TNqLookupEditableLookup::EditNeedsFindText() {
  String text = OwnerLookup->Edit() != nullptr ? OwnerLookup->Edit()->Text() : OwnerLookup->Value();
  if (TNqEdit* edit = OwnerLookup->Edit(); edit != nullptr && edit->OnStore) edit->OnStore(edit, text);
  const bool found = OwnerLookup->SetValue(text);
  // SetValue may have changed the selection, so it is saved at once, whether or not the key was
  // found.
  OwnerLookup->SaveSelectionWhenChanged();
  return found;
}

// Forced, so even an empty key copies the extra columns from the query's row instead of clearing
// the target fields.
void TNqLookupEditableLookup::EditHasStoredFields() { OwnerLookup->StoreExtraFields(true); }
void TNqLookupEditableLookup::EditHasUpdatedLayout() { OwnerLookup->AdjustToEdit(); }
bool TNqLookupEditableLookup::IsLookupFocused() { return Screen()->ActiveControl() == OwnerLookup; }

// ---- TNqLookup

TNqLookup::TNqLookup(TComponent* owner)
    : TCustomControl(owner),
      enabledColor_(clWindow),
      gridFont_(std::make_unique<TFont>()),
      gridTitleFont_(std::make_unique<TFont>()) {
  SetColor(clWindow);
  SetTabStop(false);
  gridFont_->SetName(u"Courier New");
  gridFont_->SetHeight(-12);
  gridFont_->SetColor(clBlack);
  gridTitleFont_->SetName(u"MS Sans Serif");
  gridTitleFont_->SetHeight(-11);
  gridTitleFont_->SetColor(clBlack);
  // The global default is read once here; changing it later does not affect a lookup that already
  // exists.
  incrementalFilter_ = NqLookupIncrementalFilterByDefault;
  button_ = new TNqDropDownButton(this);
  // PlaceButton keeps this width of 19 but replaces the position and the height with those of its
  // anchor.
  button_->SetBounds(0, 0, 19, 17);
  button_->OnClick = [this](TObject*) { DropDown(); };
  // Comes after the button is created, because SetBounds also places the button.
  SetBounds(0, 0, 166, 21);
}

// The setters are used instead of plain resets so that the edit and the selector drop their
// references to this lookup, and its free notifications are withdrawn, while its members still
// exist.
TNqLookup::~TNqLookup() {
  SetSelector(nullptr);
  SetEdit(nullptr);
  SetLookupSource(nullptr);
  SetDataSource(nullptr);
}

void TNqLookup::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  binding_.Notification(component, operation);
  // The pointers below are only reset. Going through SetEdit or SetSelector would call into a
  // component that is already being destroyed.
  if (operation != opRemove || component == nullptr) return;
  if (component == edit_) edit_ = nullptr;
  if (component == lookupSource_) lookupSource_ = nullptr;
  if (component == selector_) selector_ = nullptr;
  if (component == button_) button_ = nullptr;
}

void TNqLookup::SetLookupSource(TNqDataSource* value) {
  if (value == lookupSource_) return;
  if (lookupSource_ != nullptr) RemoveFreeNotification(lookupSource_);
  lookupSource_ = value;
  if (value != nullptr) value->FreeNotification(this);
}

// A source without any dataset also ends in the second message, since the cast of a null pointer
// gives null.
TNqQuery* TNqLookup::LookupQuery() const {
  if (lookupSource_ == nullptr) throw Exception(u"NqDataSource requerido não encontrado para um objeto NqLookup.");
  auto* query = dynamic_cast<TNqQuery*>(lookupSource_->DataSet());
  if (query == nullptr)
    throw Exception(u"NqQuery requerido não encontrado em " + lookupSource_->Name() + u".DataSet");
  return query;
}

// The lookup's own setting wins over the edit's. Data source, key fields and extra field fall back
// separately, so a lookup with its own DataSource can still use the edit's DataKeyFields.
TNqDataSource* TNqLookup::EffectiveDataSource() const {
  if (DataSource() != nullptr) return DataSource();
  return edit_ != nullptr ? edit_->DataSource() : nullptr;
}

String TNqLookup::EffectiveDataKeyFields() const {
  if (!dataKeyFields_.empty()) return dataKeyFields_;
  return edit_ != nullptr ? edit_->DataKeyFields() : String();
}

String TNqLookup::EffectiveDataExtraField() const {
  if (!dataExtraField_.empty()) return dataExtraField_;
  return edit_ != nullptr ? edit_->DataExtraField() : String();
}

// ---- the key

String TNqLookup::EditKeyText() const {
  String text = edit_->Text();
  if (edit_->OnStore) edit_->OnStore(edit_, text);
  return text;
}

// FindKey calls this, and SetValue calls FindKey again, so findingKey_ stops the second round.
// With "7" as value and "12" in the edit, SetValue("12") runs from here, the inner FindKey does
// the query, and the outer one returns that result without querying again.
bool TNqLookup::SyncKeyFromEdit(bool* found) {
  if (edit_ == nullptr || findingKey_) return false;
  const String text = EditKeyText();
  if (text == value_) return false;
  findingKey_ = true;
  try {
    *found = SetValue(text);
  } catch (...) {
    // The flag must be cleared on failure too; left set, it would keep later searches from picking
    // up the edit's text.
    findingKey_ = false;
    throw;
  }
  findingKey_ = false;
  return true;
}

bool TNqLookup::SetValue(const String& value) {
  // Set before the search because LookupSQL reads value_. When the paired edit holds a different
  // text, FindKey replaces value_ with that text, so the value after the search may not be the
  // argument. The nested call then fires OnChange as well as this one.
  value_ = value;
  LoadSelectionWhenNeeded();
  const bool found = FindKey();
  if (CanMultiSelect()) {
    if (IsBlank(value_)) {
      // With a blank key only a single selection is replaced, by all rows or by none according to
      // soControlState. Any other selection stays as it is.
      if (selector_->IsSingleSelection()) {
        if ((selector_->Options() & soControlState) != 0) {
          selector_->SelectAll();
        } else {
          selector_->DeselectAll();
        }
      }
    } else if (found) {
      selector_->SelectCurrentOnly();
    } else {
      selector_->DeselectAll();
    }
  }
  // A key that was not found has no row to show. A blank key still goes to DisplayCurrent, which
  // may show the selector's caption.
  if (!IsBlank(value_) && !found) {
    SetCaption(String());
  } else {
    DisplayCurrent(false);
  }
  FireEvent(OnChange, this);
  return found;
}

bool TNqLookup::FindKey() {
  bool found = false;
  // When the edit's text became the key, the nested search has already opened the query, so its
  // result is final.
  if (SyncKeyFromEdit(&found)) return found;
  TNqQuery* query = LookupQuery();
  query->Close();
  query->SQL()->SetText(LookupSQL(false));
  query->Open();
  if (query->IsEmpty()) return false;
  // The filter event is asked about the current row only; the other rows are not tried. A handler
  // that leaves accept alone lets the row pass.
  if (query->Filtered() && query->OnFilterRecord) {
    bool accept = true;
    query->OnFilterRecord(query, accept);
    return accept;
  }
  return true;
}

// An empty string means no restriction. Otherwise the lookup of the preceding key part works with
// multi-selection, and its selector supplies a condition on this lookup's key fields.
String TNqLookup::PreviousPartCondition() const {
  if (edit_ == nullptr || edit_->KeyEdit() == nullptr || edit_->KeyEdit()->Lookup() == nullptr) return String();
  auto* previous = dynamic_cast<TNqLookup*>(edit_->KeyEdit()->Lookup()->EditNeedsControlRef());
  if (previous == nullptr || !previous->CanMultiSelect()) return String();
  return previous->Selector()->ExistsCondition(lookupSource_, lookupKeyFields_);
}

// Clauses are built in the order select, from, where, order, and each goes to the query's MountSQL
// under its phase before it is used further; the joined statement goes last. A key search compares
// lookupField_ with value_, while filtering compares lookupDisplay_ with the browser's text.
String TNqLookup::LookupSQL(bool filtering) {
  TNqQuery* query = LookupQuery();
  String select = MountSelectFields(query);
  query->MountSQL(TNqOnMountSQLPhase::mpSelectFields, filtering, select);
  String from = MountFromClause(query);
  query->MountSQL(TNqOnMountSQLPhase::mpFromClause, filtering, from);

  String where;
  // Applies only when the query names an enterprise field. Without a DefaultSystem the condition
  // is built with an empty code.
  if (!query->EnterpriseField().empty()) {
    const String company = DefaultSystem != nullptr ? DefaultSystem->Enterprise()->Code : String();
    AppendAnd(where, MountFieldCondition(query->FieldByName(query->EnterpriseField()), company, false, false, false,
                                         nullptr));
  }
  TStrings* keyParams = query->KeyParams();
  // Each named entry adds its own condition, so a name listed twice must satisfy both. Entries
  // with a blank name are skipped.
  for (int i = 0; i < keyParams->Count(); ++i) {
    const String name = Trim(keyParams->Names(i));
    if (name.empty()) continue;
    AppendAnd(where, MountFieldCondition(query->FieldByName(name), keyParams->ValueFromIndex(i), false, false, false,
                                         nullptr));
  }

  TNqDataSource* dataSource = EffectiveDataSource();
  // The key values come from one of three places. A TNqQuery is passed on as it is with the field
  // names; any other dataset has its values read here, and without a dataset the edit's
  // KeyEditValues are used.
  TNqDataSet* dataQuery = dataSource != nullptr ? dynamic_cast<TNqQuery*>(dataSource->DataSet()) : nullptr;
  const String dataKeyFields = EffectiveDataKeyFields();
  String keyValues;
  if (dataQuery == nullptr && dataSource != nullptr && dataSource->DataSet() != nullptr) {
    std::vector<String> values;
    for (const String& name : SplitNames(dataKeyFields)) values.push_back(dataSource->DataSet()->FieldByName(name)->AsString());
    // Empty values keep their place, so the positions still match the field names: 1, empty and 30
    // give "1;;30".
    for (std::size_t i = 0; i < values.size(); ++i) keyValues += (i > 0 ? u";" : u"") + values[i];
  } else if (dataQuery == nullptr && edit_ != nullptr) {
    keyValues = edit_->KeyEditValues();
  }
  TStringList aliases;
  ParseAliasList(select, &aliases);
  // Applies to filtering only. uuUseAlways turns it on, uuServerSays asks the connection and stays
  // off without one, and uuNeverUse leaves it off.
  bool upper = false;
  if (filtering) {
    TNqServerConnection* connection = query->Server();
    upper = upperUse_ == TNqUpperUseType::uuUseAlways ||
            (upperUse_ == TNqUpperUseType::uuServerSays && connection != nullptr &&
             connection->UpperOnQueries() == TNqUpperOnQueryType::uqNormallyUse);
  }
  const String searchText = filtering ? TextToSearch() : value_;
  // Typed text switches the pattern search on; an empty text does so only with bringWholeTable_.
  // The text is empty on the first drop-down, because the search runs before the browser shows.
  const bool pattern = filtering && (!searchText.empty() || bringWholeTable_);
  const String searchField = filtering ? lookupDisplay_ : lookupField_;
  AppendAnd(where, MountWhereClause(dataQuery, dataKeyFields, keyValues, query, lookupKeyFields_, searchText,
                                    searchField, pattern, upper, false, &aliases));
  AppendAnd(where, PreviousPartCondition());
  query->MountSQL(TNqOnMountSQLPhase::mpWhereClause, filtering, where);

  String order;
  if (filtering) {
    // The display column gives the order when none is set. A key search leaves the order empty.
    order = MountOrderByFields(query, lookupOrder_.empty() ? lookupDisplay_ : lookupOrder_, true);
    query->MountSQL(TNqOnMountSQLPhase::mpOrderByClause, filtering, order);
  }
  String sql = MountSelect(select, from, where, order);
  query->MountSQL(TNqOnMountSQLPhase::mpWholeSelect, filtering, sql);
  return sql;
}

// Moves to the first row whose code matches value_, in the query's order. With "12" and the codes
// 100, 120 and 12 in that order it stops at 120, because a matching start is enough.
void TNqLookup::PositionOnKey() {
  TNqQuery* query = LookupQuery();
  TNqField* code = lookupField_.empty() ? nullptr : query->FindField(lookupField_);
  if (value_.empty() || code == nullptr) return;
  // The data key values the row must share, lookup column by lookup column.
  std::vector<std::pair<TNqField*, String>> shared;
  TNqDataSource* dataSource = EffectiveDataSource();
  if (dataSource != nullptr && dataSource->DataSet() != nullptr) {
    const std::vector<String> dataKeys = SplitNames(EffectiveDataKeyFields());
    const std::vector<String> lookupKeys = SplitNames(lookupKeyFields_);
    // Names are paired by position, and the surplus of the longer list is ignored.
    for (std::size_t i = 0; i < dataKeys.size() && i < lookupKeys.size(); ++i) {
      // The code column is left out because it is compared below by its start or its content, not
      // for equality.
      if (SameText(lookupKeys[i], lookupField_)) continue;
      shared.emplace_back(query->FieldByName(lookupKeys[i]), dataSource->DataSet()->FieldByName(dataKeys[i])->AsString());
    }
  }
  // A leading space asks for a match anywhere in the code, ignoring case: " ab" stops at "XAB1".
  // Without it the start must match exactly, case included.
  const bool contains = value_[0] == u' ';
  const String wanted = contains ? AnsiUpperCase(Trim(value_)) : value_;
  for (query->First(); !query->Eof(); query->Next()) {
    bool same = true;
    for (const auto& [field, text] : shared) same = same && field->AsString() == text;
    if (!same) continue;
    const String codeText = code->AsString();
    if (contains ? Pos(wanted, AnsiUpperCase(codeText)) > 0 : StartsStr(value_, codeText)) return;
  }
  // Nothing matched, so the query returns to its first row instead of staying at the end.
  query->First();
}

bool TNqLookup::RefreshSearch() {
  bool found = false;
  // Runs first so that PositionOnKey looks for the code now in the edit. Whether that code exists
  // does not matter here.
  SyncKeyFromEdit(&found);
  TNqQuery* query = LookupQuery();
  // Keeps bound controls from following the reopening and the row by row scan. It has to be paired
  // with EnableControls, also when the SELECT fails, or the controls would stay frozen.
  query->DisableControls();
  bool hasRows = false;
  try {
    query->Close();
    query->SQL()->SetText(LookupSQL(true));
    query->Open();
    hasRows = !query->IsEmpty();
    if (hasRows) PositionOnKey();
  } catch (...) {
    query->EnableControls();
    throw;
  }
  query->EnableControls();
  return hasRows;
}

void TNqLookup::DropDown() {
  TNqDataSet* lookupSet = lookupSource_ != nullptr ? lookupSource_->DataSet() : nullptr;
  // A refused drop-down simply returns, without a message.
  if (lookupSet == nullptr || !lookupSet->ServerConnected() || !Enabled()) return;
  TNqDataSource* dataSource = EffectiveDataSource();
  if (dataSource != nullptr && dataSource->DataSet() != nullptr) {
    // With a bound dataset only its edit or insert state counts; the edit's own state is checked
    // when there is no dataset.
    if (!IsEditing(dataSource->DataSet())) return;
  } else if (edit_ != nullptr && (!edit_->Enabled() || edit_->ReadOnly() || !edit_->CanFocus())) {
    return;
  }
  if (CanFocus() && !Focused()) SetFocus();
  // An assigned handler replaces the built-in browser and is not an addition to it.
  if (OnDropDown) return OnDropDown(this);
  InternalDropDown();
}

// Relies on DropDown having checked that lookupSource_ and its dataset exist.
void TNqLookup::InternalDropDown() {
  TNqDataSet* lookupSet = lookupSource_->DataSet();
  // Leaves quietly here, where LookupQuery inside RefreshSearch would raise an exception.
  if (dynamic_cast<TNqQuery*>(lookupSet) == nullptr) return;
  // A second call while the browser shows closes it.
  if (DroppedDown()) {
    browser_->Hide();
    return;
  }
  // The result is not used, so the browser also opens over an empty list.
  RefreshSearch();
  if (!lookupSet->Active()) return;
  // Created on first use and kept for later drop-downs. The filter setting has waited in
  // incrementalFilter_ until now.
  if (browser_ == nullptr) {
    browser_ = new TNqLookupBrowser(this);
    if (incrementalFilter_) browser_->EnableIncrementalFilter();
  }
  browser_->Show();
}

bool TNqLookup::DroppedDown() const { return browser_ != nullptr && browser_->Visible(); }

void TNqLookup::EnableIncrementalFilter() {
  incrementalFilter_ = true;
  if (browser_ != nullptr) browser_->EnableIncrementalFilter();
}

String TNqLookup::TextToSearch() const { return DroppedDown() ? browser_->SearchText() : String(); }

// ---- data binding

void TNqLookup::RetrieveField() {
  TNqField* field = FindDataField();
  if (field == nullptr) return;
  // A null field becomes the empty key. Going through SetValue means that reading the field also
  // runs the lookup query and fires OnChange.
  SetValue(field->IsNull() ? String() : field->Text());
}

void TNqLookup::StoreField() {
  TNqField* field = binding_.StorableField();
  // Without a storable field the extra fields are left alone too.
  if (field == nullptr) return;
  if (value_.empty()) {
    field->Clear();
  } else {
    field->SetText(value_);
  }
  StoreExtraFields(false);
}

void TNqLookup::StoreExtraFields(bool forced) {
  TNqDataSource* dataSource = EffectiveDataSource();
  const std::vector<String> dataNames = SplitNames(EffectiveDataExtraField());
  const std::vector<String> lookupNames = SplitNames(lookupExtraField_);
  if (dataSource != nullptr) {
    // Paired by position: targets "A;B;C" with columns "X;Y" fill A from X and B from Y, and C is
    // not touched.
    for (std::size_t i = 0; i < dataNames.size() && i < lookupNames.size(); ++i) {
      TNqField* target = DataSourceFieldByName(dataSource, dataNames[i]);
      TNqField* source = DataSourceFieldByName(lookupSource_, lookupNames[i]);
      if (value_.empty() && !forced) {
        target->Clear();
      } else {
        // Copies from the row the lookup query stands on, so the query must not have moved since
        // the key was found.
        target->Assign(source);
      }
    }
  }
  // A previous key part chosen through a multi-selection lookup takes the chosen row's keys.
  if (edit_ == nullptr || edit_->KeyEdit() == nullptr || edit_->KeyEdit()->Lookup() == nullptr) return;
  auto* previous = dynamic_cast<TNqLookup*>(edit_->KeyEdit()->Lookup()->EditNeedsControlRef());
  if (previous == nullptr || !previous->CanMultiSelect() || lookupSource_ == nullptr) return;
  const std::vector<String> keys = SplitNames(lookupKeyFields_);
  TNqEdit* keyEdit = edit_->KeyEdit();
  // Both sides run backwards, since each KeyEdit leads to the part before it. With the keys
  // "EMP;DEP", DEP goes to the edit just before this one and EMP to the edit before that.
  for (auto key = keys.rbegin(); key != keys.rend() && keyEdit != nullptr; ++key, keyEdit = keyEdit->KeyEdit()) {
    keyEdit->SetText(DataSourceFieldByName(lookupSource_, *key)->AsString());
    if (keyEdit->Lookup() != nullptr) keyEdit->FindKey();
  }
}

// ---- edit and layout

void TNqLookup::SetEdit(TNqEdit* value) {
  if (value == edit_) return;
  if (edit_ != nullptr) {
    // The old edit lets go of the adapter before the new one is linked, so it no longer calls into
    // this lookup.
    edit_->SetLookup(nullptr);
    RemoveFreeNotification(edit_);
  }
  edit_ = value;
  if (value != nullptr) {
    // The edit receives a pointer to a member of this lookup, which is why the destructor has to
    // unpair it.
    value->SetLookup(&adapter_);
    value->FreeNotification(this);
  }
  PlaceButton();
  UpdateColor();
}

// The button shares the parent of its anchor, the edit or else the lookup, and is not a child of
// the lookup. It therefore has to be placed again after each change of bounds, parent, visibility
// or enabled state. An edit at left 10 with width 50 puts it at 60.
void TNqLookup::PlaceButton() {
  if (button_ == nullptr) return;
  TControl* anchor = edit_ != nullptr ? static_cast<TControl*>(edit_) : this;
  button_->SetParent(anchor->Parent());
  button_->SetBounds(anchor->Left() + anchor->Width(), anchor->Top(), button_->Width(), anchor->Height());
  button_->SetVisible(anchor->Visible() && Visible());
  button_->SetEnabled(edit_ != nullptr ? edit_->Enabled() && Enabled() : Enabled());
}

void TNqLookup::AdjustToEdit() {
  const bool designing = (ComponentState() & csDesigning) != 0;
  // Without an edit the lookup becomes enabled; with one it also needs the edit to be writable and
  // not in design mode.
  SetEnabled(edit_ == nullptr || (edit_->Enabled() && !edit_->ReadOnly() && !designing));
  PlaceButton();
  if (edit_ == nullptr) return;
  // A width of 0 falls back to the constructor's 166.
  const int width = Width() == 0 ? 166 : Width();
  const int height = edit_->Height();
  int left = Left(), top = Top();
  switch (editHolding_) {
    case ehLeftSide:
      left = edit_->Left() - editDistance_ - width;
      top = edit_->Top();
      break;
    case ehUpperSide:
      left = edit_->Left();
      top = edit_->Top() - editDistance_ - height;
      break;
    case ehRightSide:
      // The distance counts from the edit, not from the button that PlaceButton puts at the edit's
      // right side, so it has to cover the button's width as well.
      left = edit_->Left() + edit_->Width() + editDistance_;
      top = edit_->Top();
      break;
    case ehBottomSide:
      left = edit_->Left();
      top = edit_->Top() + edit_->Height() + editDistance_;
      break;
    // The position stays, but the edit's height is still taken over below.
    case ehNone:
      break;
  }
  SetBounds(left, top, width, height);
}

void TNqLookup::Loaded() {
  TCustomControl::Loaded();
  // A distance of -1 means that none was set. The lookup then gives up the button's width on its
  // left: left 10 and width 166 become 29 and 147 with a button of 19. Setting the distance to 0
  // keeps a second call from shifting again.
  if (editDistance_ != -1) return;
  editDistance_ = 0;
  const int shift = button_ != nullptr ? button_->Width() : 0;
  SetBounds(Left() + shift, Top(), Width() - shift, Height());
}

void TNqLookup::SetBounds(int left, int top, int width, int height) {
  TCustomControl::SetBounds(left, top, width, height);
  PlaceButton();
}

void TNqLookup::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  PlaceButton();
  // The disabled colour may be the parent's, so a new parent can change it.
  UpdateColor();
}

// ---- colours

void TNqLookup::SetEnabledColor(TColor value) {
  enabledColor_ = value;
  UpdateColor();
}

TColor TNqLookup::DisabledColor() const {
  // Without a parent the colour is clBtnFace, whatever the setting.
  return parentDisabledColor_ && Parent() != nullptr ? Parent()->Color() : clBtnFace;
}

void TNqLookup::SetParentDisabledColor(bool value) {
  parentDisabledColor_ = value;
  UpdateColor();
}

void TNqLookup::UpdateColor() { SetColor(edit_ != nullptr || !Enabled() ? DisabledColor() : enabledColor_); }

void TNqLookup::EnabledChanged() {
  TCustomControl::EnabledChanged();
  UpdateColor();
  PlaceButton();
}

void TNqLookup::VisibleChanged() {
  TCustomControl::VisibleChanged();
  PlaceButton();
}

// ---- browser settings

void TNqLookup::SetDropDownCount(int value) {
  if (value < 0) return;
  dropDownCount_ = value;
  // Count and height exclude each other: a positive count resets the height. A count of 0 leaves
  // the height as it is.
  if (value > 0) dropDownHeight_ = 0;
}

void TNqLookup::SetDropDownHeight(int value) {
  // -1 is accepted and, like any height other than 0, resets the count. With a count of 8, setting
  // the height to 200 leaves a count of 0.
  if (value < -1) return;
  dropDownHeight_ = value;
  if (value != 0) dropDownCount_ = 0;
}

// ---- multi-selection

void TNqLookup::SetSelector(TNqCustomSelector* value) {
  if (value == selector_) return;
  if (selector_ != nullptr) {
    selector_->SetLookup(nullptr);
    RemoveFreeNotification(selector_);
  }
  selector_ = value;
  if (value == nullptr) return;
  value->SetDataSource(lookupSource_);
  // The code comes last, after the other key parts: "EMP;DEP" and "CODE" give "EMP;DEP;CODE".
  // Source and key fields are handed over only here, so they need to be set before the selector.
  value->SetDataKeyFields(lookupKeyFields_.empty() ? lookupField_ : lookupKeyFields_ + u";" + lookupField_);
  value->SetLookup(this);
  value->FreeNotification(this);
}

bool TNqLookup::DoSelect(TNqLookupOperation operation) {
  if (selector_ == nullptr) return false;
  // Starts as true, so a handler that does not touch it allows the operation.
  bool proceed = true;
  if (OnSelect) OnSelect(this, operation, proceed);
  if (!proceed) return false;
  switch (operation) {
    case TNqLookupOperation::loSelect:
      selector_->SelectCurrent();
      break;
    case TNqLookupOperation::loDeselect:
      selector_->DeselectCurrent();
      break;
    case TNqLookupOperation::loSelectAll:
      selector_->UserSelectAll();
      break;
    case TNqLookupOperation::loDeselectAll:
      selector_->DeselectAll();
      break;
  }
  // Tells that the operation was carried out, not that the selection changed.
  return true;
}

void TNqLookup::SelectionChanged() {
  if (edit_ == nullptr || selector_ == nullptr) return;
  String text;
  if (selector_->IsSingleSelection()) {
    text = selector_->SelFieldValue(lookupField_);
    // OnRetrieve turns the stored code into the edit's text. value_ is not set here; the next
    // search takes it over through SyncKeyFromEdit.
    if (edit_->OnRetrieve) edit_->OnRetrieve(edit_, text);
  }
  edit_->SetText(text);
}

// Uses FindKey and not SetValue, so the fresh selection is not altered and OnChange does not fire,
// unless the edit holds a different code.
void TNqLookup::SelectionReloaded() {
  FindKey();
  DisplayCurrent(false);
}

void TNqLookup::LoadSelectionWhenNeeded() {
  if (selector_ != nullptr && !selector_->SelectionLoaded()) selector_->LoadSelection();
}

void TNqLookup::SaveSelectionWhenChanged() {
  if (selector_ == nullptr || !selector_->Changed()) return;
  selector_->SaveSelection();
  selector_->Commit();
}

// ---- display and focus

void TNqLookup::DisplayCurrent(bool forceBlank) {
  String caption;
  if (!forceBlank) {
    if (CanMultiSelect() && value_.empty()) {
      caption = selector_->SelectionCaption();
    } else if (!value_.empty() && lookupSource_ != nullptr && lookupSource_->DataSet() != nullptr) {
      TNqDataSet* dataSet = lookupSource_->DataSet();
      TNqField* display = lookupDisplay_.empty() ? nullptr : dataSet->FindField(lookupDisplay_);
      // Shows the current row without checking that it belongs to value_, so callers search first.
      // A missing display column or a closed query gives a blank caption.
      if (display != nullptr && dataSet->Active()) caption = display->DisplayText();
    }
  }
  SetCaption(caption);
}

void TNqLookup::GoAhead() {
  TWinControl* target = edit_ != nullptr ? static_cast<TWinControl*>(edit_) : this;
  if (target->CanFocus()) target->SetFocus();
  FocusNextControl(target);
}

void TNqLookup::GoBack() {
  TWinControl* target = edit_ != nullptr ? static_cast<TWinControl*>(edit_) : this;
  if (target->CanFocus()) target->SetFocus();
}

void TNqLookup::AssignBack(const String& value) {
  if (edit_ == nullptr) {
    SetValue(value);
    return;
  }
  String text = value;
  if (edit_->OnRetrieve) edit_->OnRetrieve(edit_, text);
  // Only the edit's text changes; the key follows at the next search.
  edit_->SetText(text);
}

// ---- input

void TNqLookup::KeyDown(std::uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Reads the key as the inherited handler left it, so a key cleared there is ignored here.
  switch (key) {
    case VK_SPACE:
    case VK_DELETE:
      // The paired edit empties too, or the key search would take its text back.
      if (edit_ != nullptr) AssignBack(String());
      SetValue(String());
      key = 0;
      break;
    case VK_NEXT:
      DropDown();
      key = 0;
      break;
    default:
      break;
  }
}

void TNqLookup::KeyPress(Char& key) {
  if (key == u'\r') {
    MessageBeep();
    key = 0;
    return;
  }
  TCustomControl::KeyPress(key);
}

bool TNqLookup::WantsKey(std::uint16_t key, TShiftState shift) const {
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) return true;
  return TCustomControl::WantsKey(key, shift);
}

void TNqLookup::Click() {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::Click();
}

void TNqLookup::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button == mbLeft && (shift & ssDouble) != 0) DropDown();
}

void TNqLookup::DoEnter() {
  // Loaded before the inherited call, so that code run on entering finds the selection ready.
  LoadSelectionWhenNeeded();
  TCustomControl::DoEnter();
  Invalidate();
}

void TNqLookup::DoExit() {
  // Field and selection are written before the validation runs, so a failed validation holds back
  // the exit events but does not undo the writing.
  StoreField();
  SaveSelectionWhenChanged();
  if (RunExitValidation(this)) {
    if (edit_ != nullptr) FireEvent(edit_->OnExit, edit_);
    TCustomControl::DoExit();
  }
  // Repaints even when the validation fails, because Paint draws the focused state differently.
  Invalidate();
}

void TNqLookup::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ClientRect());
  if (Focused()) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
    // Inset by one pixel on each side, which leaves a frame in the control's own colour: 166 x 21
    // gives a highlight of 164 x 19.
    canvas->FillRect(InflatedRect(ClientRect(), -1, -1));
  } else {
    canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  }
  canvas->TextOut(2, 2, Caption());
}
