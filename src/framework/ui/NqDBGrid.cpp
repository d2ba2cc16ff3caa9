/*
 * A data grid that adds check marks kept by record key, a text search in the selected column, and
 * hiding, resizing and restoring of columns. The marks live in checkedList_, outside the dataset;
 * the dataset's CalculateFields notification copies them into the check field, so a change to the
 * list is followed by a recalculation. Typed characters and the find panel both end in DoSearch,
 * whose default moves the dataset record by record while running_ keeps the resulting cell changes
 * from clearing the typed text. Events of the data source save the column layout before a close
 * and bring it back after an open.
 */
#include "framework/ui/NqDBGrid.h"

#include <algorithm>

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "framework/ui/NqColumnInfo.h"
#include "framework/ui/NqInfoWindow.h"

// ---- TAutoCheck

void TAutoCheck::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}

void TAutoCheck::SetCheckField(const String& value) {
  checkField_ = value;
  Changed();
}

void TAutoCheck::SetKeyFields(const String& value) {
  keyFields_ = value;
  Changed();
}

void TAutoCheck::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TAutoCheck*>(source);
  // The fields are copied directly so that Changed runs once, after all three are in place.
  // OnChange is not copied: the target keeps its own handler.
  if (other == nullptr) return TPersistent::Assign(source);
  enabled_ = other->enabled_;
  checkField_ = other->checkField_;
  keyFields_ = other->keyFields_;
  Changed();
}

// ---- checked list

bool TCheckItem::Equals(const TKeyValueArray& keyValues) const {
  // Values are compared by position and without case, so the same fields in another order make
  // another key. Two empty lists are equal, so without key fields all records share one key.
  if (keyValues.size() != KeyValues.size()) return false;
  for (std::size_t i = 0; i < keyValues.size(); ++i)
    if (!AnsiSameText(KeyValues[i], keyValues[i])) return false;
  return true;
}

int TCheckItemList::Add(const TKeyValueArray& keyValues, const TBookmark& bookmark) {
  // Duplicates are not looked for here; InvertCheck and CheckAll ask IndexOfKeyValue before they
  // add.
  items_.push_back(std::make_unique<TCheckItem>(keyValues, bookmark));
  return Count() - 1;
}

void TCheckItemList::Delete(int index) {
  Items(index);
  items_.erase(items_.begin() + index);
}

int TCheckItemList::IndexOfKeyValue(const TKeyValueArray& keyValues) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)]->Equals(keyValues)) return i;
  return -1;
}

// ---- TNqDBGrid

TNqDBGrid::TNqDBGrid(TComponent* owner)
    : TCustomDBGrid(owner),
      autoCheck_(std::make_unique<TAutoCheck>()),
      checkedList_(std::make_unique<TCheckItemList>()),
      columnInfo_(std::make_unique<TCdColumnInfoList>(this)) {
  // A change of the check settings can start or end the need to fill calculated fields, so the
  // observer is chosen again.
  autoCheck_->OnChange = [this](TObject*) { UpdateCalcFieldsObserver(); };
  checkMenu_ = {{u"Todos", [this](TObject*) { CheckAll(); }},
                {u"Nenhum", [this](TObject*) { UncheckEvery(); }},
                {u"Inverter", [this](TObject*) { InvertAll(); }}};
}

TNqDBGrid::~TNqDBGrid() {
  // Cut first, so that the check settings can no longer call into a grid that is being destroyed.
  autoCheck_->OnChange = nullptr;
  // Without a data source no observer stays registered.
  TNqDBGrid::SetDataSource(nullptr);
}

TNqDataSource* TNqDBGrid::NqDataSource() const { return dynamic_cast<TNqDataSource*>(DataSource()); }

void TNqDBGrid::SetDataSource(TDataSource* value) {
  if (value == DataSource()) return;
  // The old source must be left while DataSource() still answers it, and the new one joined only
  // after the base has switched. A source of another class is accepted but brings neither dataset
  // events nor check marks.
  if (TNqDataSource* old = NqDataSource()) old->RemoveFromNotifyList(this);
  TCustomDBGrid::SetDataSource(value);
  if (TNqDataSource* current = NqDataSource()) current->AddToNotifyList(this);
  UpdateCalcFieldsObserver();
}

TNqDataSet* TNqDBGrid::WantedCalcDataSet() const {
  // The dataset whose check field this grid has to fill: null when checking is off, when the data
  // source is not a TNqDataSource or when it has no dataset.
  if (!autoCheck_->Enabled()) return nullptr;
  TNqDataSource* dataSource = NqDataSource();
  return dataSource != nullptr ? dataSource->DataSet() : nullptr;
}

void TNqDBGrid::UpdateCalcFieldsObserver() {
  TNqDataSet* wanted = WantedCalcDataSet();
  // Brings the registration in line with WantedCalcDataSet and does nothing when it already is, so
  // setters, link changes and dataset events can call it freely. The old dataset is left before
  // the new one is joined, which keeps the grid registered with one at most.
  if (wanted == calcDataSet_) return;
  if (calcDataSet_ != nullptr) {
    calcDataSet_->NotifierSubject()->RemoveObserver(this);
    RemoveFreeNotification(calcDataSet_);
  }
  calcDataSet_ = wanted;
  if (wanted == nullptr) return;
  wanted->NotifierSubject()->RegisterObserver(
      this, [this](TNqNotification& notification) { CalcFields(notification); }, u"CalculateFields");
  // Asks to be told when the dataset is freed; Notification then forgets the pointer, and no later
  // call tries to unregister from a subject that is gone.
  FreeNotification(wanted);
}

void TNqDBGrid::LinkActiveChanged(bool active) {
  TCustomDBGrid::LinkActiveChanged(active);
  // The data source may have been given another dataset meanwhile.
  UpdateCalcFieldsObserver();
}

void TNqDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomDBGrid::Notification(component, operation);
  // Its notifier subject goes with it.
  if (operation != opRemove || component == nullptr) return;
  if (component == calcDataSet_) calcDataSet_ = nullptr;
  // The bar and the panel live in the grid's parent, which may free them first.
  if (component == infoWindow_) infoWindow_ = nullptr;
  if (component == yellowBar_) yellowBar_ = nullptr;
  if (component == searchPanel_) searchPanel_ = nullptr;
  if (component == searchEdit_) searchEdit_ = nullptr;
  if (component == searchStatus_) searchStatus_ = nullptr;
}

// ---- column layout across close and open

void TNqDBGrid::EventTriggered(TNqDataSetEvent event, TNqDataSet*) {
  switch (event) {
    // The columns are read while the dataset is still open; the matching restore waits until the
    // new fields are there.
    case deBeforeClose:
      SaveLayout();
      break;
    case deAfterOpen:
      RestoreLayout();
      break;
  }
  UpdateCalcFieldsObserver();
}

void TNqDBGrid::SaveLayout() {
  // Kept apart from columnInfo_, whose default layout serves Ctrl with the numeric "*". The list
  // lives from a close to the next restore.
  if (!savedLayout_) savedLayout_ = std::make_unique<TCdColumnInfoList>(this);
  savedLayout_->GetColumns();
  savedLayout_->SetAsDefault();
}

void TNqDBGrid::RestoreLayout() {
  if (!savedLayout_ || !restoreCols_) return;
  // The layout is rebuilt for the reopened dataset first, so that the saved widths and order are
  // applied on top of it and not replaced by it.
  LayoutChanged();
  savedLayout_->RevertToDefault();
  savedLayout_.reset();
  Invalidate();
}

// ---- check marks

TKeyValueArray TNqDBGrid::KeyValues() const {
  TKeyValueArray values;
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr) return values;
  // Each key field of the current record gives one "name=value" text: "ID;ITEM" on a record with 7
  // and 2 gives "ID=7" and "ITEM=2". Empty names, as after a trailing ";", are skipped.
  for (const String& name : SplitByChar(autoCheck_->KeyFields(), u';')) {
    if (name.empty()) continue;
    values.push_back(name + u"=" + dataSource->DataSet()->FieldByName(name)->AsString());
  }
  return values;
}

void TNqDBGrid::UpdateCheck() {
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr) return;
  TNqField* checkField = dataSource->DataSet()->FieldByName(autoCheck_->CheckField());
  // The list decides and the field only shows it: the value is worked out from the key for
  // whichever record is being calculated, so marks survive moving through the dataset and
  // reopening it.
  checkField->SetAsBoolean(checkedList_->IndexOfKeyValue(KeyValues()) >= 0);
}

void TNqDBGrid::CalcFields(TNqNotification& notification) {
  TNqDataSource* dataSource = NqDataSource();
  // A dataset the data source no longer binds is not this grid's concern.
  if (dataSource == nullptr || notification.Sender != dataSource->DataSet()) return;
  UpdateCheck();
}

// ---- search text

namespace {

bool IsAsciiAlnum(Char c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsWordChar(Char c) { return IsAsciiAlnum(c) || c == u'_'; }

// The Latin-1 letters that typing may add besides " ".."~".
constexpr StringView kSearchLetters = u"ÀÁÂÃÄÇÈÉÊËÌÍÎÏÒÓÔÕÙÚÛÜàáâãäçèéêëìíîïòóôõùúûüªº";

constexpr std::uint16_t kKeyC = 0x43;
constexpr std::uint16_t kKeyF = 0x46;
constexpr std::uint16_t kNumMultiply = 0x6A;
constexpr std::uint16_t kNumAdd = 0x6B;
constexpr std::uint16_t kNumSubtract = 0x6D;
constexpr int kColumnStep = 8;

}  // namespace

String NormalizeSearchText(const String& text, bool wholeWords, bool matchCase) {
  // Brings the searched text and the values to one form: "São-José 12" becomes "SAO JOSE 12" with
  // whole words and "SAOJOSE12" without. Accents must go before the loop below, which would turn
  // an accented letter into a space.
  String result = RemoveAccents(text);
  if (!matchCase) result = AnsiUpperCase(result);
  for (Char& c : result)
    if (!IsAsciiAlnum(c)) c = u' ';
  // Repeated because one pass only halves a run: four spaces become two, and the next pass makes
  // them one.
  if (wholeWords) {
    while (Pos(u"  ", result) > 0) result = StringReplace(result, u"  ", u" ", rfReplaceAll);
    return Trim(result);
  }
  // Without whole words all separators vanish, so typing "123456" also finds "12.345-6".
  return Trim(StringReplace(result, u" ", u"", rfReplaceAll));
}

bool SearchTextMatches(const String& text, const String& value, bool partial, bool wholeWords) {
  // Both strings must have been normalized with the same options. An empty text matches nothing.
  if (text.empty()) return false;
  // Pos counts from 1 and answers 0 when nothing is found. Going on from the next position also
  // tries overlapping places: with partial and whole words, "ANA" in "BANANA ANA" fails at 2 and
  // 4, where it touches letters, and matches at 8.
  for (int position = Pos(text, value); position > 0; position = Pos(text, value, position + 1)) {
    // Without partial only a match at the start of the value counts; later positions can only be
    // greater, so the search ends here.
    if (position != 1 && !partial) return false;
    if (!wholeWords) return true;
    const std::size_t start = static_cast<std::size_t>(position - 1);
    const std::size_t end = start + text.size();
    const bool before = start > 0 && IsWordChar(value[start - 1]);
    const bool after = end < value.size() && IsWordChar(value[end]);
    if (!before && !after) return true;
  }
  return false;
}

// ---- TNqDBGrid: column layout

bool TNqDBGrid::IsCheckColumn(const TColumn* column) const {
  // False for null, so the drawing code can pass on a missing column without a test of its own.
  return column != nullptr && autoCheck_->Enabled() && !autoCheck_->CheckField().empty() &&
         AnsiSameText(column->FieldName(), autoCheck_->CheckField());
}

void TNqDBGrid::SetupColumnInfo() {
  LayoutChanged();
  ClearColumnInfo();
  // The hidden names belong to the former layout, and ShowLastHiddenColumn must not bring them
  // into the new one.
  columnsCut_.clear();
  columnInfo_->GetColumns();
}

void TNqDBGrid::ClearColumnInfo() { columnInfo_->Clear(); }

void TNqDBGrid::HideSelectedColumn() {
  if (Columns()->Count() == 0) return;
  const int index = SelectedIndex();
  TColumn* column = Columns()->Items(index);
  // While cell changes are suspended, CellChanged does not set mustReset_, so in filter mode the
  // next key still adds to the typed text.
  DisableCellChanged();
  column->SetVisible(false);
  column->SetIndex(Columns()->Count() - 1);
  columnsCut_.push_back(column->FieldName());
  // With the hidden column moved to the end, index now names its former right neighbour: hiding B
  // in A B C D gives A C D B, and index 1 is C. The nearest visible column to the right is taken,
  // then the nearest to the left; when none is visible the selection is not set.
  int next = -1;
  for (int i = index; i < Columns()->Count() - 1 && next < 0; ++i)
    if (Columns()->Items(i)->Visible()) next = i;
  for (int i = index - 1; i >= 0 && next < 0; --i)
    if (Columns()->Items(i)->Visible()) next = i;
  if (next >= 0) SetSelectedIndex(next);
  EnableCellChanged();
  Invalidate();
}

void TNqDBGrid::ShowLastHiddenColumn() {
  if (columnsCut_.empty()) return;
  // columnsCut_ works as a stack: the column hidden last comes back first, at the selected
  // position, and becomes the selected one. Its name is used up even when no column bears it any
  // more.
  const String name = columnsCut_.back();
  columnsCut_.pop_back();
  for (int i = 0; i < Columns()->Count(); ++i) {
    TColumn* column = Columns()->Items(i);
    if (!AnsiSameText(column->FieldName(), name)) continue;
    const int target = SelectedIndex();
    column->SetVisible(true);
    column->SetIndex(target);
    SetSelectedIndex(target);
    break;
  }
  Invalidate();
}

void TNqDBGrid::ResizeSelectedColumn(int delta) {
  if (Columns()->Count() == 0) return;
  TColumn* column = Columns()->Items(SelectedIndex());
  if (column->Field() == nullptr) return;
  // Stops at 0: a width of 5 reduced by 8 gives 0, not -3.
  column->SetWidth(std::max(0, column->Width() + delta));
  Invalidate();
}

// ---- search

void TNqDBGrid::SetSearchStatus(const String& text) {
  // The label exists only once the find panel has been built; a typed search before that runs
  // without a status text.
  if (searchStatus_ != nullptr) searchStatus_->SetCaption(text);
}

void TNqDBGrid::DoSearch(const String& text, bool fromCurrent, bool backward, bool partial, bool wholeWords,
                         bool matchCase) {
  // A custom method replaces the whole default search, including its status texts, the running_
  // guard and the return to the start record.
  if (CustomSearchMethod) return CustomSearchMethod(text, fromCurrent, backward, partial, wholeWords, matchCase);
  DefaultSearch(text, fromCurrent, backward, partial, wholeWords, matchCase);
}

void TNqDBGrid::ReturnTo(TDataSet* dataSet, const TBookmark& bookmark, int recNo) {
  // Three ways back, each tried only when the one before threw: the bookmark, the record number,
  // the first record. Failures are logged instead of raised, so that the search can still reach
  // its normal end.
  try {
    dataSet->GotoBookmark(bookmark);
    return;
  } catch (const std::exception& e) {
    WriteLog(u"TryGotoByBookmark: " + ExceptionMessage(e));
  }
  try {
    dataSet->SetRecNo(recNo);
    return;
  } catch (const std::exception& e) {
    WriteLog(u"TryGotoByRecNo " + IntToStr(recNo) + u" " + ExceptionMessage(e));
  }
  try {
    dataSet->First();
  } catch (const std::exception& e) {
    WriteLog(u"TryGotoFirst " + ExceptionMessage(e));
  }
}

void TNqDBGrid::DefaultSearch(const String& text, bool fromCurrent, bool backward, bool partial, bool wholeWords,
                              bool matchCase) {
  TDataSet* dataSet = DataLinkActive() ? DataSet() : nullptr;
  if (dataSet == nullptr || text.empty() || Columns()->Count() == 0) return;
  if (IsCheckColumn(Columns()->Items(SelectedIndex()))) return;
  SetSearchStatus(String());
  // The parameters are put into members before running_ is tested. A call that arrives during a
  // search, through ProcessMessages, only leaves its parameters here and sets changed_; the
  // running loop then starts again with them.
  searchField_ = SelectedField();
  searchLabel_ = searchField_ != nullptr ? searchField_->DisplayLabel() : String();
  searchText_ = text;
  fromCurrent_ = fromCurrent;
  backward_ = backward;
  partial_ = partial;
  wholeWords_ = wholeWords;
  matchCase_ = matchCase;
  if (running_) {
    changed_ = true;
    return;
  }
  running_ = true;
  dataSet->DisableControls();
  // Taken once, before the first pass, so that a search without a hit returns to where the user
  // stood even after restarts.
  const TBookmark start = dataSet->Bookmark();
  const int startRecNo = dataSet->RecNo();
  String result;
  try {
    bool restart = true;
    while (restart) {
      restart = false;
      // Starting from the current record means stepping off it first; otherwise a repeated search
      // would stay on the same hit. After a restart the current record is the one reached so far.
      if (fromCurrent_) {
        backward_ ? dataSet->Prior() : dataSet->Next();
      } else {
        backward_ ? dataSet->Last() : dataSet->First();
      }
      // Cleared just before the parameters are read: an earlier change is included in this pass, a
      // later one is noticed below.
      changed_ = false;
      const String wanted = NormalizeSearchText(searchText_, wholeWords_, matchCase_);
      SetSearchStatus(u"(procurando...)");
      for (;;) {
        // Also ends the search at once on an empty dataset.
        if (backward_ ? dataSet->Bof() : dataSet->Eof()) {
          result = backward_ ? u"(é o primeiro)" : u"(é o último)";
          ReturnTo(dataSet, start, startRecNo);
          break;
        }
        TField* field = searchField_;
        const String value = field != nullptr ? field->DisplayText() : String();
        bool found = SearchTextMatches(wanted, NormalizeSearchText(value, wholeWords_, matchCase_), partial_,
                                       wholeWords_);
        // The handler gets the text as it was typed, not the normalized one, and its answer in
        // found replaces the result of the comparison.
        if (OnSearchCompare) OnSearchCompare(this, field, searchText_, found);
        if (found) break;
        // Lets the user go on typing during a long search. Since the messages may also close the
        // application, hide the grid or change or close the dataset, the next line tests for these
        // and stops without going back to the start record.
        Application()->ProcessMessages();
        if (Application()->Terminated() || !Visible() || DataSet() != dataSet || !dataSet->Active()) break;
        if (changed_) {
          restart = true;
          break;
        }
        backward_ ? dataSet->Prior() : dataSet->Next();
      }
    }
  } catch (...) {
    // Both must be undone on failure too: the controls would stay disabled, and with running_
    // still set later searches would only leave their parameters.
    dataSet->EnableControls();
    running_ = false;
    throw;
  }
  SetSearchStatus(result);
  dataSet->EnableControls();
  running_ = false;
}

bool TNqDBGrid::SearchAllowed() {
  bool allow = true;
  // The handler is asked only while incremental search is on; without an answer the search is
  // allowed.
  if (OnIncrementalSearch && incrementalSearch_) OnIncrementalSearch(this, allow);
  return allow;
}

void TNqDBGrid::StartIncrementalSearch() {
  const bool checkColumn = Columns()->Count() > 0 && IsCheckColumn(Columns()->Items(SelectedIndex()));
  if (checkColumn || !SearchAllowed()) {
    HideIncrementalSearchText();
    return;
  }
  // Set here as well, because DoSearch may hand over to a custom method or return early on an
  // empty text, and the filter message needs the label.
  searchField_ = SelectedField();
  searchLabel_ = searchField_ != nullptr ? searchField_->DisplayLabel() : String();
  // Searches from the first record for values that begin with the text, so after "A" and then "N"
  // the first value beginning with "AN" is found, even above the current record.
  DoSearch(typedText_, false, false, false, false, false);
  if (!typedText_.empty()) {
    ShowIncrementalSearchText();
  } else {
    HideIncrementalSearchText();
  }
}

void TNqDBGrid::CellChanged() {
  // A running search moves the record itself; treated as a move by the user, that would clear the
  // text being searched for.
  if (running_) return;
  if (FilterMode()) {
    // The filter outlives a move to another cell, so its text stays on show, but the next
    // character typed begins a new one.
    if (cellChangedSuspended_ == 0) mustReset_ = true;
    if (!typedText_.empty()) ShowIncrementalSearchText();
    return;
  }
  // Outside filter mode a move ends the typed search. The empty text still goes through DoSearch,
  // which lets a custom method take note of it.
  typedText_.clear();
  StartIncrementalSearch();
}

void TNqDBGrid::IncrementalSearchNext() {
  if (typedText_.empty()) return HideIncrementalSearchText();
  // Same rule as while typing, a match at the start of the value, but beginning at the next
  // record, so that repeated calls walk through the hits.
  DoSearch(typedText_, true, false, false, false, false);
  ShowIncrementalSearchText();
}

void TNqDBGrid::IncrementalSearchPrior() {
  if (typedText_.empty()) return HideIncrementalSearchText();
  DoSearch(typedText_, true, true, false, false, false);
  ShowIncrementalSearchText();
}

String TNqDBGrid::SearchHint() const {
  return typedText_ + u"_\r\n\r\n* Tecle Ctrl+Setas para próximo/anterior\r\n* Tecle Ctrl+F para pesquisar trechos";
}

void TNqDBGrid::ShowIncrementalSearchText() {
  const bool checkColumn = Columns()->Count() > 0 && IsCheckColumn(Columns()->Items(SelectedIndex()));
  // A text that the next key will replace is shown without asking OnIncrementalSearch again. In
  // filter mode the message then names the column and Ctrl+Space, the key by which KeyUp ends the
  // filter.
  if (!typedText_.empty() && mustReset_) {
    if (FilterMode()) {
      ShowBaloon(u"Filtrando \"" + typedText_ + u"\" em \"" + searchLabel_ +
                 u"\" * Tecle CTRL + ESPAÇO para desligar o filtro");
    } else {
      ShowBaloon(SearchHint());
    }
  } else if (checkColumn || !SearchAllowed() || mustReset_) {
    HideIncrementalSearchText();
  } else if (!typedText_.empty()) {
    ShowBaloon(FilterMode() ? typedText_ + u"_" : SearchHint());
  } else {
    HideIncrementalSearchText();
  }
}

void TNqDBGrid::EnsureYellowBar() {
  if (yellowBar_ == nullptr) {
    yellowBar_ = new TPanel(this);
    yellowBar_->SetName(u"pnlYellowBar");
    yellowBar_->SetAlignment(taLeftJustify);
    yellowBar_->SetBevelOuter(bvNone);
    yellowBar_->SetColor(RGB(254, 251, 141));
    yellowBar_->Font()->SetColor(clBlack);
    yellowBar_->Font()->SetSize(11);
    auto* button = new TSpeedButton(this);
    button->SetName(u"spbOffFilter");
    button->SetFlat(true);
    button->SetHint(u"Desligar filtro");
    button->SetShowHint(true);
    button->SetParent(yellowBar_);
    button->SetBounds(0, 0, 24, 24);
    button->OnClick = [this](TObject*) {
      // Emptied before the start, so that DoSearch receives the empty text and the bar is hidden
      // afterwards.
      typedText_.clear();
      StartIncrementalSearch();
    };
  }
  // Repeated at each call, because the grid may have moved or been given another parent. The bar
  // lies in the parent and takes the 24 pixels above the grid.
  yellowBar_->SetParent(Parent());
  yellowBar_->SetBounds(Left(), Top() - 24, Width(), 24);
  yellowBar_->SetVisible(true);
}

void TNqDBGrid::ShowBaloon(const String& text) {
  if (infoWindow_ == nullptr) infoWindow_ = new TNqInfoWindow(this);
  if (FilterMode()) {
    EnsureYellowBar();
    // The leading spaces keep the text clear of the button at the left end of the bar.
    yellowBar_->SetCaption(u"         " + text);
    return;
  }
  infoWindow_->SetText(text);
  const TRect cell = SelectedCellRect();
  const TPoint topLeft = ClientToScreen(TPoint{cell.Left, cell.Top});
  const int width = infoWindow_->Width(), height = infoWindow_->Height();
  // The window goes above the cell and is shifted left when it would pass the right edge of the
  // screen. Without room above it goes below: with the cell at 30, 20 high, and a window 60 high,
  // top is -30 and becomes 30 + 20 + 10 = 60.
  int left = topLeft.X;
  int top = topLeft.Y - height;
  if (left + width > Screen()->Width()) left = Screen()->Width() - width;
  if (top + height > Screen()->Height()) top = Screen()->Height() - height - cell.Height();
  if (left < 0) left = 0;
  if (top < 0) top = topLeft.Y + cell.Height() + 10;
  infoWindow_->SetBounds(left, top, width, height);
  infoWindow_->Show();
}

void TNqDBGrid::HideIncrementalSearchText() {
  // The text is forgotten too, so that a refused search leaves no characters for the next key to
  // add to.
  typedText_.clear();
  if (infoWindow_ != nullptr) infoWindow_->Hide();
  if (yellowBar_ != nullptr) yellowBar_->SetVisible(false);
}

// ---- find panel

void TNqDBGrid::ShowSearchPanel() {
  // Built on first use, and again when the panel or its edit was freed with the parent and
  // Notification cleared the pointer. A panel left without its edit is thrown away whole.
  if (searchPanel_ == nullptr || searchEdit_ == nullptr) {
    delete searchPanel_;
    searchPanel_ = new TPanel(this);
    searchPanel_->SetName(u"PanelSearchText");
    searchPanel_->SetCaption(u" ");
    searchPanel_->SetBounds(0, 0, 525, 31);
    int x = 2;
    auto addButton = [&](const String& name, const String& caption, int width, TNotifyEvent onClick) {
      auto* button = new TSpeedButton(this);
      button->SetName(name);
      button->SetCaption(caption);
      button->SetFlat(true);
      button->SetParent(searchPanel_);
      button->SetBounds(x, 4, width, 23);
      button->OnClick = std::move(onClick);
      // Leaves a gap of 2 pixels: the close button covers 2 to 25 and the label starts at 27.
      x += width + 2;
    };
    addButton(u"SpeedButtonClose", String(), 23, [this](TObject*) { CloseSearchPanel(); });
    auto* label = new TLabel(this);
    label->SetName(u"LabelTextToSearch");
    label->SetCaption(u"Procurar:");
    label->SetParent(searchPanel_);
    label->SetBounds(x, 8, 50, 13);
    x += 52;
    searchEdit_ = new TEdit(this);
    searchEdit_->SetName(u"EditTextToSearch");
    searchEdit_->SetTabStop(false);
    searchEdit_->SetParent(searchPanel_);
    searchEdit_->SetBounds(x, 5, 150, 21);
    x += 152;
    searchEdit_->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
      switch (key) {
        case VK_RETURN:
        case VK_DOWN:
          SearchPanelGo(false);
          break;
        case VK_UP:
          SearchPanelGo(true);
          break;
        case VK_ESCAPE:
          CloseSearchPanel();
          break;
        default:
          return;
      }
      // A handled key is used up here; the default case returns earlier and leaves its key to the
      // edit.
      key = 0;
    };
    searchEdit_->OnExit = [this](TObject*) { CloseSearchPanel(); };
    addButton(u"SpeedButtonGoPrior", u"Anterior", 70, [this](TObject*) { SearchPanelGo(true); });
    addButton(u"SpeedButtonGoNext", u"Próximo", 70, [this](TObject*) { SearchPanelGo(false); });
    // The order matters: SearchPanelGo reads entry 0 as whole words and entry 1 as matching case,
    // and each handler flips its entry by index.
    searchOptions_ = {{u"Localizar apenas palavras inteiras", nullptr}, {u"Diferenciar maiúsc./minúsc.", nullptr}};
    for (std::size_t i = 0; i < searchOptions_.size(); ++i)
      searchOptions_[i].OnClick = [this, i](TObject*) { searchOptions_[i].Checked = !searchOptions_[i].Checked; };
    addButton(u"SpeedButtonSearchOptions", u"Opções", 60, nullptr);
    searchStatus_ = new TLabel(this);
    searchStatus_->SetName(u"LabelSearchStatus");
    searchStatus_->SetParent(searchPanel_);
    searchStatus_->SetBounds(x + 4, 8, 525 - x - 8, 13);
  }
  searchPanel_->SetParent(Parent());
  searchPanel_->SetBounds(0, Parent() != nullptr ? Parent()->ClientHeight() - 31 : 0, 525, 31);
  searchPanel_->SetVisible(true);
  SetSearchStatus(String());
  // Saved once per opening. With the panel already open, a second Ctrl+F would save the options
  // including dgAlwaysShowSelection, and closing would then leave that option on.
  if (!optionsSaved_) {
    savedOptions_ = Options();
    optionsSaved_ = true;
  }
  SetOptions(Options() | dgAlwaysShowSelection);
  if (searchEdit_->CanFocus()) searchEdit_->SetFocus();
}

void TNqDBGrid::SearchPanelGo(bool backward) {
  if (searchEdit_ == nullptr) return;
  searchEdit_->SelectAll();
  // Finds the text anywhere in the value and starts beside the current record, so pressing Enter
  // again goes on to the next hit.
  DoSearch(searchEdit_->Text(), true, backward, true, searchOptions_[0].Checked, searchOptions_[1].Checked);
}

void TNqDBGrid::CloseSearchPanel() {
  // Moving the focus back to the grid makes the edit fire OnExit, which calls this method again;
  // that call finds the panel hidden and ends here.
  if (searchPanel_ == nullptr || !searchPanel_->Visible()) return;
  if (optionsSaved_) {
    SetOptions(savedOptions_);
    optionsSaved_ = false;
  }
  searchPanel_->SetVisible(false);
  if (CanFocus()) SetFocus();
}

// ---- keys

bool TNqDBGrid::CtrlKey(std::uint16_t key) {
  switch (key) {
    case VK_UP:
      IncrementalSearchPrior();
      return true;
    case VK_DOWN:
      IncrementalSearchNext();
      return true;
    case VK_INSERT:
      ShowLastHiddenColumn();
      return true;
    case VK_DELETE:
      HideSelectedColumn();
      return true;
    case kNumMultiply:
      // Resetting the layout also settles which columns are visible, so Ctrl+Insert must not move
      // one of them afterwards.
      columnsCut_.clear();
      columnInfo_->RevertToDefault();
      Invalidate();
      return true;
    case kNumAdd:
      ResizeSelectedColumn(kColumnStep);
      return true;
    case kNumSubtract:
      ResizeSelectedColumn(-kColumnStep);
      return true;
    case kKeyF:
      ShowSearchPanel();
      return true;
    case kKeyC:
      // Copies the text as displayed, not the stored value. The key counts as handled even without
      // a selected field.
      if (TField* field = SelectedField()) Clipboard()->SetAsText(field->DisplayText());
      return true;
    default:
      return false;
  }
}

void TNqDBGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
  // Ctrl alone: with Shift or Alt held as well, the key goes to the base grid.
  if (shift == ssCtrl) {
    if (CtrlKey(key)) {
      key = 0;
      return;
    }
  } else if (key == VK_SPACE && Columns()->Count() > 0 && IsCheckColumn(Columns()->Items(SelectedIndex())) &&
             NqDataSource() != nullptr) {
    // Unlike a handled Ctrl key, the space is still passed on to the base grid.
    InvertCheck();
  }
  TCustomDBGrid::KeyDown(key, shift);
}

void TNqDBGrid::KeyUp(std::uint16_t& key, TShiftState shift) {
  TCustomDBGrid::KeyUp(key, shift);
  if (key == VK_SPACE && shift == ssCtrl) {
    // Ctrl+Space ends the typed search or filter: the empty text goes to DoSearch, and with
    // nothing left to replace mustReset_ is dropped.
    typedText_.clear();
    mustReset_ = false;
    StartIncrementalSearch();
  }
}

void TNqDBGrid::KeyPress(Char& key) {
  const bool searchable = key == u'\b' || (key >= u' ' && key <= u'~') || kSearchLetters.find(key) != StringView::npos;
  if (!searchable) return TCustomDBGrid::KeyPress(key);
  // The first key after a move in filter mode begins a new text: with "AB" filtered and another
  // cell entered, "C" gives "C", not "ABC".
  if (FilterMode() && mustReset_) {
    typedText_.clear();
    mustReset_ = false;
  }
  if (key == u'\b') {
    if (!typedText_.empty()) typedText_.pop_back();
  } else {
    typedText_ += key;
  }
  // The text is kept up to date even with incremental search off, but the key then goes to the
  // base grid. Otherwise it is used up, so that the base does not take it as input too.
  if (incrementalSearch_) {
    StartIncrementalSearch();
    key = 0;
    return;
  }
  TCustomDBGrid::KeyPress(key);
}

void TNqDBGrid::DoExit() {
  TCustomDBGrid::DoExit();
  // Leaving the grid counts as a move: outside filter mode the typed text goes and the window is
  // hidden, while in filter mode the bar with its text stays.
  CellChanged();
}

// ---- check marks

void TNqDBGrid::RefreshCalculatedFields() {
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr) return;
  TNqDataSet* dataSet = dataSource->DataSet();
  // An edit cancelled at once stores nothing; it is there to make the dataset calculate its fields
  // again, so that UpdateCheck brings the check field in line with the list.
  dataSet->Edit();
  dataSet->Cancel();
  Invalidate();
}

void TNqDBGrid::InvertCheck() {
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr || !dataSource->DataSet()->Active()) return;
  const TKeyValueArray keys = KeyValues();
  const int index = checkedList_->IndexOfKeyValue(keys);
  // CanSelect is asked only for a new mark, so a record that may no longer be selected can still
  // be unchecked.
  if (index >= 0) {
    checkedList_->Delete(index);
  } else if (!CanSelect || CanSelect()) {
    checkedList_->Add(keys, DataSet() != nullptr ? DataSet()->Bookmark() : TBookmark());
  }
  RefreshCalculatedFields();
}

void TNqDBGrid::UncheckAll() {
  // Also drops the marks of records the dataset does not hold at present, while UncheckEvery
  // removes only those of the records it visits.
  checkedList_->Clear();
  RefreshCalculatedFields();
}

void TNqDBGrid::ForEachRecord(const std::function<void()>& action) {
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr || !dataSource->DataSet()->Active()) return;
  TNqDataSet* dataSet = dataSource->DataSet();
  const TBytes start = dataSet->Bookmark();
  dataSet->DisableControls();
  try {
    // The action works on the current record and must leave the dataset standing there, because
    // Next goes on from that place.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) action();
    dataSet->SetBookmark(start);
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
  Invalidate();
}

void TNqDBGrid::CheckAll() {
  ForEachRecord([this] {
    const TKeyValueArray keys = KeyValues();
    // Marked records are passed over before CanSelect is asked, so no key enters the list twice.
    if (checkedList_->IndexOfKeyValue(keys) >= 0) return;
    if (CanSelect && !CanSelect()) return;
    checkedList_->Add(keys, DataSet()->Bookmark());
  });
  RefreshCalculatedFields();
}

void TNqDBGrid::UncheckEvery() {
  ForEachRecord([this] {
    const int index = checkedList_->IndexOfKeyValue(KeyValues());
    if (index >= 0) checkedList_->Delete(index);
  });
  RefreshCalculatedFields();
}

void TNqDBGrid::InvertAll() {
  // InvertCheck recalculates its own record each time, so no refresh follows the loop as it does
  // in CheckAll.
  ForEachRecord([this] { InvertCheck(); });
}

void TNqDBGrid::AddMenuItemCheck(const String& caption, TNotifyEvent onClick) {
  checkMenu_.push_back({caption, std::move(onClick)});
}

// ---- mouse

void TNqDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Kept before the base method runs, so that handlers it calls can already use FieldUnderMouse
  // and ValueFromRowUnderMouse.
  mouseX_ = x;
  mouseY_ = y;
  TCustomDBGrid::MouseDown(button, shift, x, y);
  // Any earlier press is forgotten, so a release sorts only when the press before it was on a
  // title.
  clickedColumn_ = -1;
  if (button != mbLeft || (shift & ssDouble) != 0) return;
  const int index = ColumnAtX(x);
  if (index < 0) return;
  const bool titles = (Options() & dgTitles) != 0;
  if (titles && y < DefaultRowHeight()) {
    TColumn* column = Columns()->Items(index);
    if (IsCheckColumn(column)) return;  // its menu opens on release
    const TRect r = TitleCellRect(index);
    // Four pixels at either side of the title do not count: for a title from 100 to 180 the press
    // must lie between 104 and 176.
    if (x >= r.Left + 4 && x <= r.Right - 4) clickedColumn_ = index;
    return;
  }
  SetSelectedIndex(index);
  TColumn* column = Columns()->Items(index);
  if (IsCheckColumn(column) && (!OnCanClickCheck || OnCanClickCheck(this, column))) InvertCheck();
}

void TNqDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomDBGrid::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  // Taken and cleared before the handler runs, so one press sorts once at most. Releasing over
  // another column than the one pressed cancels the sort.
  const int index = clickedColumn_;
  clickedColumn_ = -1;
  if (index < 0 || !OnSortColumn) return;
  const int now = ColumnAtX(x);
  if (now != index) return;
  try {
    OnSortColumn(this, Columns()->Items(index));
  } catch (...) {
    // A failing sort handler leaves the grid as it was.
  }
}

String TNqDBGrid::FieldUnderMouse() const {
  const int index = ColumnAtX(mouseX_);
  return index >= 0 ? Columns()->Items(index)->FieldName() : String();
}

Variant TNqDBGrid::ValueFromRowUnderMouse(const String& fieldName) const {
  TDataSet* dataSet = DataLinkActive() ? DataSet() : nullptr;
  // The titles take one row height and one more pixel: with rows 17 high, a y below 18 gives Null.
  // Otherwise y plays no part, and the value is read from the dataset's current record.
  const int titles = (Options() & dgTitles) != 0 ? DefaultRowHeight() + 1 : 0;
  if (dataSet == nullptr || mouseY_ < titles || ColumnAtX(mouseX_) < 0) return Null();
  TField* field = dataSet->FindField(fieldName);
  if (field == nullptr || field->IsNull()) return Null();
  return field->Value();
}

void TNqDBGrid::SelectField(TObject* field) {
  if (auto* plain = dynamic_cast<TField*>(field)) return SetSelectedField(plain);
  // A TNqField stands for a platform field, so the selection goes to the TField it is linked to.
  if (auto* nqField = dynamic_cast<TNqField*>(field)) {
    SetSelectedField(dynamic_cast<TField*>(nqField->FieldLink()));
    return;
  }
  throw Exception(u"TNqDBGrid.SelectField: Campo não é TField ou TNkField");
}

// ---- drawing

namespace {

std::unique_ptr<TBitmap> MakeArrow(bool up) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(8, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x) bitmap->SetPixel(x, y, clFuchsia);
  // A triangle four rows high, its point up or down.
  for (int row = 0; row < 4; ++row) {
    // Pointing up, the rows widen from x 3..4 at y 1 to x 0..7 at y 4; pointing down, they widen
    // from y 5 up to y 2.
    const int y = up ? 1 + row : 5 - row;
    for (int x = 3 - row; x <= 4 + row; ++x) bitmap->SetPixel(x, y, clGray);
  }
  bitmap->SetTransparentColor(clFuchsia);
  bitmap->SetTransparent(true);
  return bitmap;
}

std::unique_ptr<TBitmap> MakeCheck(bool checked) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(13, 13);
  for (int i = 0; i < 13; ++i) {
    bitmap->SetPixel(i, 0, clGray);
    bitmap->SetPixel(i, 12, clGray);
    bitmap->SetPixel(0, i, clGray);
    bitmap->SetPixel(12, i, clGray);
  }
  if (checked) {
    // The mark runs down from (3, 6) to (5, 8) and up to (9, 4); each point is drawn two pixels
    // high to thicken the line.
    constexpr int kMark[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    for (const auto& p : kMark) {
      bitmap->SetPixel(p[0], p[1], clBlack);
      bitmap->SetPixel(p[0], p[1] + 1, clBlack);
    }
  }
  return bitmap;
}

}  // namespace

const TBitmap* TNqDBGrid::ArrowPicture(bool up) {
  static const TBitmap* const upArrow = MakeArrow(true).release();  // built once, kept for the process
  static const TBitmap* const downArrow = MakeArrow(false).release();
  return up ? upArrow : downArrow;
}

const TBitmap* TNqDBGrid::CheckPicture(bool checked) {
  static const TBitmap* const on = MakeCheck(true).release();  // built once, kept for the process
  static const TBitmap* const off = MakeCheck(false).release();
  return checked ? on : off;
}

void TNqDBGrid::DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  TCanvas* canvas = Canvas();
  const bool selected = (state & gdSelected) != 0;
  // Both colours are set for each cell, because the canvas keeps those of the cell drawn before.
  canvas->Brush()->SetColor(selected ? clHighlight : Color());
  canvas->Font()->SetColor(selected ? clHighlightText : Font()->Color());
  canvas->TextRect(rect, rect.Left + 2 + 1, rect.Top + 2, field != nullptr ? field->DisplayText() : String());
}

void TNqDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState state) {
  if (!IsCheckColumn(column)) return DefaultDrawDataCell(rect, column != nullptr ? column->Field() : nullptr, state);
  TCanvas* canvas = Canvas();
  // A check cell keeps the normal background even when selected; state is not used for it.
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(rect);
  TField* field = column->Field();
  const TBitmap* picture = CheckPicture(field != nullptr && field->AsBoolean());
  // Centres the picture: in a cell 33 pixels wide the 13-pixel box starts 10 pixels from the left.
  canvas->Draw(rect.Left + (rect.Width() - picture->Width()) / 2, rect.Top + (rect.Height() - picture->Height()) / 2,
               picture);
}

void TNqDBGrid::DrawDefaultBackground(const TRect& rect) {
  TCanvas* canvas = Canvas();
  try {
    TBitmap title;
    title.LoadFromResourceName(u"GRIDTITLE");
    canvas->StretchDraw(rect, &title);
  } catch (const std::exception&) {
    // A module without the picture keeps the plain background.
  }
  canvas->Brush()->SetColor(RGB(170, 196, 216));
  // The frame lies one pixel outside rect, so it does not cover the edge of the picture.
  canvas->FrameRect(InflatedRect(rect, 1, 1));
}

void TNqDBGrid::DrawTitleCell(int index, const TRect& rect) {
  TColumn* column = Columns()->Items(index);
  TCanvas* canvas = Canvas();
  if (OnDrawTitleCell) {
    OnDrawTitleCell(this, rect, index, column, gdFixed);
  } else if ((Options() & dgTitles) != 0) {
    if (IsCheckColumn(column)) {
      const TBitmap* picture = CheckPicture(false);
      canvas->Draw(rect.Left + (rect.Width() - picture->Width()) / 2,
                   rect.Top + (rect.Height() - picture->Height()) / 2, picture);
    } else {
      // The clear brush lets the background show behind the text; it must be solid again before
      // the fills of the cells that follow.
      canvas->Brush()->SetStyle(bsClear);
      canvas->Font()->SetColor(clBlack);
      canvas->TextOut(rect.Left + 2, rect.Top + 2, column->Title());
      canvas->Brush()->SetStyle(bsSolid);
    }
  }
  // Drawn last, so the arrow also appears over a title painted by OnDrawTitleCell. It is 8 pixels
  // wide and so ends 4 before the right edge; a row height of 17 puts its top at 8 - 3 = 5.
  if (OnSortColumn && !SortColumnInfo.SortedFieldName.empty() &&
      AnsiSameText(column->FieldName(), SortColumnInfo.SortedFieldName))
    canvas->Draw(rect.Right - 12, DefaultRowHeight() / 2 - 3,
                 ArrowPicture(SortColumnInfo.SortOrder == TSortOrder::soAscending));
}

void TNqDBGrid::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ClientRect());
  const bool active = DataLinkActive();
  const TRect current = SelectedCellRect();
  for (int i = 0; i < Columns()->Count(); ++i) {
    TColumn* column = Columns()->Items(i);
    if (!column->Visible()) continue;
    // Needed even when titles are switched off, since the cell below takes its left and right from
    // it.
    const TRect title = TitleCellRect(i);
    if ((Options() & dgTitles) != 0) DrawTitleCell(i, title);
    if (!active) continue;
    // Only the current record's row is painted here: top and bottom come from the selected cell,
    // for each visible column.
    const TRect cell = Rect(title.Left, current.Top, title.Right, current.Bottom);
    const TGridDrawState state = i == SelectedIndex() ? gdSelected | gdFocused : 0;
    if (OnDrawColumnCell) {
      OnDrawColumnCell(this, cell, i, column, state);
    } else {
      DefaultDrawColumnCell(cell, i, column, state);
    }
  }
}
