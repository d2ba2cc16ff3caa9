/*
 * Runs the drop-down in which a lookup's records are browsed, filtered and marked. Show settles
 * the marking mode first, then size and place, and opens the search bar when the lookup does not
 * bring the whole table. Filter text reaches searchText_ from the search bar's callback or from
 * the delayed timer, and RefreshSearch on the lookup follows in both cases. Marking goes through
 * Operate, which refreshes the grid once the lookup reports success. multiSelecting_ decides
 * whether Enter assigns the current record back to the lookup or leaves the marks as the result.
 */
#include "framework/ui/NqLookupBrowser.h"

#include <algorithm>

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/ui/DBGrids.h"
#include "platform/db/Field.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqComboBox.h"
#include "framework/ui/NqCorner.h"
#include "framework/ui/NqDBGrid.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqLookup.h"
#include "framework/ui/NqSelector.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/ui/Timers.h"

bool NqLookupIncrementalFilterByDefault = false;

namespace {

// Compared with "less than" on a 100 ms timer: after a change at 0 ms the tick at 500 is still too
// early and the one at 600 runs the search.
constexpr std::uint32_t kFilterDelayMs = 501;
constexpr std::uint16_t VK_F5 = 0x74;

// Null when the lookup has no source; callers test the result, since a lookup may still be
// unbound.
TNqDataSet* LookupDataSet(const TNqLookup* lookup) {
  return lookup->LookupSource() ? lookup->LookupSource()->DataSet() : nullptr;
}

TNqSpeedButton* ToolButton(TNqLookupBrowser* owner, TWinControl* parent, const String& name, int left, int width,
                           const String& caption) {
  auto* button = new TNqSpeedButton(owner);
  button->SetName(name);
  button->SetParent(parent);
  button->SetBounds(left, 0, width, 20);
  button->SetCaption(caption);
  return button;
}

}  // namespace

// ------------------------------------------------------------------ TNqSearchForm

TNqSearchForm::TNqSearchForm(TNqLookupBrowser* browser) : TForm(browser), browser_(browser) {
  SetName(u"NqSearchForm");
  SetBorderStyle(bsNone);
  SetClientWidth(387);
  SetClientHeight(23);
  // Lets the form see Enter, F5 and Escape before the combo box or the edit does, so KeyDown works
  // whichever of them has the focus.
  SetKeyPreview(true);
  SetParent(browser);
  SetAlign(alBottom);
  ComboBoxField = new TNqComboBox(this);
  ComboBoxField->SetName(u"ComboBoxField");
  ComboBoxField->SetParent(this);
  ComboBoxField->SetBounds(0, 0, 113, 21);
  ComboBoxField->SetStyle(csDropDownList);
  ComboBoxField->SetTabStop(false);
  Label1 = new TNqLabel(this);
  Label1->SetName(u"Label1");
  Label1->SetParent(this);
  Label1->SetBounds(120, 4, 8, 13);
  Label1->SetCaption(u"=");
  EditValue = new TNqEdit(this);
  EditValue->SetName(u"EditValue");
  EditValue->SetParent(this);
  EditValue->SetBounds(134, 0, 253, 21);
  EditValue->SetAnchors(akLeft | akTop | akRight);
  SetVisible(false);
}

// Fills fields_ and the combo box in step, so an item index is also an index into fields_; Done
// relies on this. The value box is not cleared, so the text of the previous search stays in it.
void TNqSearchForm::Startup(TNqDataSet* dataSet, TNqField* field, TNqSearchFormCallback callback) {
  callback_ = std::move(callback);
  fields_.clear();
  ComboBoxField->Items()->Clear();
  for (int i = 0; dataSet && i < dataSet->FieldCount(); ++i) {
    TNqField* f = dataSet->Fields()->GetField(i);
    if (!f->Visible() || (f->FieldKind() != TNqFieldKind::fkData && f->FieldKind() != TNqFieldKind::fkInternalCalc))
      continue;
    fields_.push_back(f);
    ComboBoxField->Items()->Add(f->DisplayLabel());
  }
  const auto it = std::find(fields_.begin(), fields_.end(), field);
  // With three fields listed and the third one asked for, the index is 2. A null or unlisted field
  // gives 0, and an empty list gives -1, which Done turns into a null field.
  ComboBoxField->SetItemIndex(fields_.empty() ? -1 : it == fields_.end() ? 0 : static_cast<int>(it - fields_.begin()));
  SetVisible(true);
  SafeSetFocus(EditValue);
}

// The callback runs while the bar is still visible, and it runs even without a chosen field: it
// then gets null and the text alone.
void TNqSearchForm::Done(bool apply) {
  if (apply && callback_) {
    const int index = ComboBoxField->ItemIndex();
    TNqField* field = index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(index)]
                                                                              : nullptr;
    callback_(field, EditValue->Text());
  }
  SetVisible(false);
  SafeSetFocus(browser_->NqDBGrid);
}

void TNqSearchForm::KeyDown(std::uint16_t& key, TShiftState shift) {
  TForm::KeyDown(key, shift);
  // F5 opens the bar from the grid and applies it from here, so pressing it twice repeats the last
  // filter. The key is zeroed before Done moves the focus, which keeps it from being handled
  // further.
  if (key == VK_RETURN || key == VK_F5) {
    key = 0;
    Done(true);
  } else if (key == VK_ESCAPE) {
    key = 0;
    Done(false);
  }
}

void TNqSearchForm::Deactivate() {
  TForm::Deactivate();
  // Done hides the form and focuses the browser's grid, neither of which may be touched once
  // destruction has begun.
  if (HasState(csDestroying) || browser_->HasState(csDestroying)) return;
  // Focusing the value activates the browser, the form the search bar sits on.
  TWinControl* focus = browser_->ActiveControl();
  if (Screen()->ActiveForm() == browser_ && focus && ContainsControl(focus)) return;
  // Done hides the form itself, so the test keeps a deactivation that follows it from cancelling a
  // second time.
  if (Visible()) Done(false);
}

// ------------------------------------------------------------------ TNqLookupBrowser

TNqLookupBrowser::TNqLookupBrowser(TNqLookup* lookup) : TForm(lookup), lookup_(lookup) {
  SetName(lookup->Name() + u"frmNqLookupBrowser");
  SetBorderStyle(bsNone);
  SetClientWidth(391);
  SetClientHeight(180);
  SetVisible(false);

  PanelTools = new TNqPanel(this);
  PanelTools->SetName(u"PanelTools");
  PanelTools->SetParent(this);
  PanelTools->SetHeight(21);
  PanelTools->SetAlign(alBottom);
  PanelTools->SetCaption(String());
  NqCorner = new TNqCorner(this);
  NqCorner->SetName(u"NqCorner");
  NqCorner->SetParent(PanelTools);
  NqCorner->SetBounds(PanelTools->Width() - 23, 0, 23, 21);
  NqCorner->SetAlign(alRight);
  // The buttons end at 65, 173, 237 and 301 pixels. Show reads these edges to find the smallest
  // width that keeps the visible ones uncovered.
  SpeedButtonFilter = ToolButton(this, PanelTools, u"SpeedButtonFilter", 4, 61, u"&Filtrar (F5)");
  SpeedButtonMark = ToolButton(this, PanelTools, u"SpeedButtonMark", 68, 105, u"&Marcar/Desmarcar");
  SpeedButtonAll = ToolButton(this, PanelTools, u"SpeedButtonAll", 176, 61, u"&Todos");
  SpeedButtonNone = ToolButton(this, PanelTools, u"SpeedButtonNone", 240, 61, u"&Nenhum");
  SpeedButtonFilter->OnClick = [this](TObject*) { SpeedButtonFilterClick(); };
  SpeedButtonMark->OnClick = [this](TObject*) { SpeedButtonMarkClick(); };
  SpeedButtonAll->OnClick = [this](TObject*) { SelectAll(); };
  SpeedButtonNone->OnClick = [this](TObject*) { DeselectAll(); };

  NqDBGrid = new TNqDBGrid(this);
  NqDBGrid->SetName(u"NqDBGrid");
  NqDBGrid->SetParent(this);
  NqDBGrid->SetAlign(alClient);
  NqDBGrid->SetDataSource(lookup->LookupSource());
  NqDBGrid->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState shift) { GridKeyDown(key, shift); };
  NqDBGrid->OnKeyPress = [this](TObject*, Char& key) { GridKeyPress(key); };
  NqDBGrid->OnClick = [this](TObject*) { GridCellClick(); };
  NqDBGrid->SetIncrementalSearch(true);
  // Only notes the text and the time; the search itself waits for FilterTick.
  NqDBGrid->OnIncrementalSearch = [this](TObject*, bool&) { RecordSearchChange(); };

  filterTimer_ = new TTimer(this);
  // Stays off until EnableIncrementalFilter, so a lookup without the incremental filter gets no
  // ticks.
  filterTimer_->SetEnabled(false);
  filterTimer_->SetInterval(100);
  filterTimer_->SetOnTimer([this](TObject*) { FilterTick(); });
}

TNqLookupBrowser::~TNqLookupBrowser() {
  // The search bar is a form of its own: it goes while the browser is whole.
  delete searchForm_;
  searchForm_ = nullptr;
}

TNqField* TNqLookupBrowser::SelectField() const {
  TNqDataSet* dataSet = LookupDataSet(lookup_);
  for (int i = 0; dataSet && i < dataSet->FieldCount(); ++i)
    if (auto* field = dynamic_cast<TNqBooleanField*>(dataSet->Fields()->GetField(i))) return field;
  return nullptr;
}

// Widens or narrows the browser by the column's own width, so the other columns keep their room: a
// 30 pixel column takes a browser of 391 to 421. A column already in the wanted state returns
// early, otherwise repeated calls would add the width again. Does nothing when the dataset has no
// boolean field.
void TNqLookupBrowser::ShowSelectColumn(bool visible) {
  TNqField* select = SelectField();
  if (!select) return;
  for (int i = 0; i < NqDBGrid->Columns()->Count(); ++i) {
    TColumn* column = NqDBGrid->Columns()->Items(i);
    if (!SameText(column->FieldName(), select->FieldName())) continue;
    if (column->Visible() == visible) return;
    const int change = column->Width();
    column->SetVisible(visible);
    SetWidth(Width() + (visible ? change : -change));
    return;
  }
}

void TNqLookupBrowser::Show() {
  // Multi-selecting
  TNqCustomSelector* selector = lookup_->Selector();
  // The first rule that fits wins: no marking allowed, marking by default, then the present
  // selection. A state other than ssAll opens in marking mode if several records are selected;
  // ssAll does so only if the user chose it.
  if (!lookup_->CanMultiSelect())
    multiSelecting_ = false;
  else if (lookup_->Options() & koMultiIsDefault)
    multiSelecting_ = true;
  else if (selector->SelectionState() != TNqSelectorState::ssAll)
    multiSelecting_ = selector->IsMultipleSelection();
  else
    multiSelecting_ = selector->UserSelectedAll();

  SpeedButtonAll->SetVisible(multiSelecting_);
  SpeedButtonNone->SetVisible(multiSelecting_);
  SpeedButtonMark->SetVisible(lookup_->CanMultiSelect());
  SpeedButtonMark->SetCaption(multiSelecting_ ? u"&Marcar/Desmarcar" : u"Marcar &Vários");
  NqDBGrid->Font()->Assign(lookup_->GridFont());
  NqDBGrid->SetOptions(lookup_->GridOptions());
  PanelTools->SetVisible((lookup_->Options() & koCanFilter) != 0);
  // Must come before the size is worked out: the fitted width below adds up visible columns only,
  // and SetBounds then replaces the width this call leaves.
  ShowSelectColumn(multiSelecting_);

  // Size
  const int dropDownWidth = lookup_->DropDownWidth();
  // 0 takes the lookup's width, -1 fits the columns, and other values are pixels. Fitting columns
  // of 100 and 200 gives 35 + 300 = 335, with half the screen as the upper limit.
  int width = dropDownWidth;
  if (dropDownWidth == 0) {
    width = lookup_->Width();
  } else if (dropDownWidth == -1) {
    width = 35;
    for (int i = 0; i < NqDBGrid->Columns()->Count(); ++i)
      if (NqDBGrid->Columns()->Items(i)->Visible()) width += NqDBGrid->Columns()->Items(i)->Width();
    width = std::min(width, Screen()->Width() / 2);
  }
  if (PanelTools->Visible()) {
    int needed = 0;
    for (int i = 0; i < PanelTools->ControlCount(); ++i) {
      TControl* c = PanelTools->Controls(i);
      // The corner is left out because it sticks to the right edge; counting it would tie the
      // needed width to the panel's old width.
      if (c->Visible() && c != NqCorner) needed = std::max(needed, c->Left() + c->Width());
    }
    // With all four buttons shown this is at least 301 + 23 = 324; with the filter button alone,
    // 65 + 23 = 88.
    width = std::max(width, needed + NqCorner->Width());
  }
  // An explicit height wins, and a row count of zero or less means half the screen. Otherwise one
  // row more than the count is allowed for: 7 rows of 17 pixels give 8 * 18 = 144.
  int height;
  if (lookup_->DropDownHeight() > 0)
    height = lookup_->DropDownHeight();
  else if (lookup_->DropDownCount() <= 0)
    height = Screen()->Height() / 2;
  else
    height = (lookup_->DropDownCount() + 1) * (NqDBGrid->DefaultRowHeight() + 1);

  // Placement
  TControl* anchor = lookup_;
  // A hidden lookup has no useful place on the screen, so its edit is used instead.
  if (!lookup_->Visible() && lookup_->Edit()) anchor = lookup_->Edit();
  const TPoint origin = anchor->ClientToScreen(TPoint{0, 0});
  int left = origin.X;
  // Shifts left just enough to fit: on a screen of 1000, a left of 900 with width 300 becomes 700.
  // A browser wider than the screen starts at 0.
  if (left + width > Screen()->Width()) left = std::max(Screen()->Width() - width, 0);
  int top = origin.Y + anchor->Height();
  // Flips above the anchor when there is no room below. On a screen 768 high, an anchor at 700
  // with height 21 would put a browser of 180 at 721, so it opens at 520.
  if (top + height > Screen()->Height()) top = std::max(origin.Y - height, 0);
  SetBounds(left, top, width, height);

  // Selected column
  TNqDataSet* dataSet = LookupDataSet(lookup_);
  TNqField* selected = nullptr;
  if (dataSet && !lookup_->LookupSelectField().empty()) selected = dataSet->FindField(lookup_->LookupSelectField());
  if (selected) NqDBGrid->SelectField(selected);
  TForm::Show();
  // Follows TForm::Show because Startup moves the focus into the bar, which sits on this form.
  if (!lookup_->BringWholeTable()) OpenSearchForm();
}

void TNqLookupBrowser::OpenSearchForm() {
  // Created on first use and then kept, which is why the typed value survives between openings.
  if (!searchForm_) searchForm_ = new TNqSearchForm(this);
  TNqDataSet* dataSet = LookupDataSet(lookup_);
  TNqField* field = nullptr;
  // The grid hands out a plain TField, so the framework's field is found again by name. Without a
  // match, Startup picks the first listed field.
  if (TField* selected = NqDBGrid->SelectedField(); selected && dataSet) field = dataSet->FindField(selected->FieldName());
  searchForm_->Startup(dataSet, field, [this](TNqField* f, const String& value) { SearchCallback(f, value); });
}

void TNqLookupBrowser::SearchCallback(TNqField* field, const String& value) {
  if (field) NqDBGrid->SelectField(field);
  // Set before the refresh, so SearchText() already gives the new value while RefreshSearch runs.
  searchText_ = value;
  lookup_->RefreshSearch();
}

// The extra fields are stored first, even when no dataset is bound. Nothing is assigned back if
// the dataset has no field named by LookupField.
void TNqLookupBrowser::AssignCurrent() {
  lookup_->StoreExtraFields(true);
  TNqDataSet* dataSet = LookupDataSet(lookup_);
  if (!dataSet) return;
  if (TNqField* field = dataSet->FindField(lookup_->LookupField())) lookup_->AssignBack(field->AsString());
}

bool TNqLookupBrowser::Operate(int operation) {
  const bool done = lookup_->DoSelect(static_cast<TNqLookupOperation>(operation));
  if (done) LookupRefresh();
  return done;
}

void TNqLookupBrowser::SelectCurrent() { Operate(static_cast<int>(TNqLookupOperation::loSelect)); }
void TNqLookupBrowser::DeselectCurrent() { Operate(static_cast<int>(TNqLookupOperation::loDeselect)); }
void TNqLookupBrowser::SelectAll() { Operate(static_cast<int>(TNqLookupOperation::loSelectAll)); }
void TNqLookupBrowser::DeselectAll() { Operate(static_cast<int>(TNqLookupOperation::loDeselectAll)); }

// Without a selector the record counts as not selected, so the call goes to SelectCurrent.
void TNqLookupBrowser::ToggleCurrent() {
  TNqCustomSelector* selector = lookup_->Selector();
  if (selector && selector->IsCurrentSelected())
    DeselectCurrent();
  else
    SelectCurrent();
}

// Goes to the first record and back to the same record number with controls disabled, so the grid
// does not scroll visibly. An inactive dataset is left alone.
void TNqLookupBrowser::LookupRefresh() {
  TNqDataSet* dataSet = LookupDataSet(lookup_);
  if (!dataSet || !dataSet->Active()) return;
  dataSet->DisableControls();
  const int mark = dataSet->RecNo();
  try {
    dataSet->First();
    dataSet->SetRecNo(mark);
  } catch (...) {
    // Disabling must be paired on this path too, or the bound controls would stay frozen after an
    // error.
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
  NqDBGrid->Invalidate();
}

bool TNqLookupBrowser::OnSelectColumn() const {
  TNqField* select = SelectField();
  TField* selected = NqDBGrid->SelectedField();
  return multiSelecting_ && select && selected && SameText(selected->FieldName(), select->FieldName());
}

void TNqLookupBrowser::GridKeyDown(std::uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_RETURN:
      // In marking mode the marks already are the result, so the current record is not assigned
      // over them.
      if (!multiSelecting_) AssignCurrent();
      lookup_->GoAhead();
      lookup_->DoAssignValue();
      key = 0;
      break;
    case VK_ESCAPE:
      lookup_->GoBack();
      lookup_->DisplayCurrent(false);
      Hide();
      key = 0;
      break;
    case VK_SPACE:
      // Off the select column the key is left untouched, so the grid can take the space as search
      // text.
      if (OnSelectColumn()) {
        ToggleCurrent();
        // Moves on after marking, so holding Space marks a run of records downwards, and
        // Shift+Space upwards. The toggle has to come first because it works on the current
        // record.
        if (TNqDataSet* dataSet = LookupDataSet(lookup_)) shift & ssShift ? dataSet->Prior() : dataSet->Next();
        key = 0;
      }
      break;
    case VK_F5:
      SpeedButtonFilter->Click();
      key = 0;
      break;
    default:
      break;
  }
}

void TNqLookupBrowser::GridKeyPress(Char& key) {
  // The character arrives separately from the key-down event, so Enter and Escape are dropped here
  // as well. On the select column every character is dropped, which keeps a marking Space out of
  // the incremental search.
  if (key == u'\r' || key == 27 || OnSelectColumn()) key = 0;
}

void TNqLookupBrowser::GridCellClick() {
  if (OnSelectColumn()) ToggleCurrent();
}

void TNqLookupBrowser::GridDblClick() {
  if (multiSelecting_) {
    ToggleCurrent();
    return;
  }
  AssignCurrent();
  lookup_->GoAhead();
  Hide();
  lookup_->DoAssignValue();
}

void TNqLookupBrowser::SpeedButtonFilterClick() {
  if (searchForm_ && searchForm_->Visible())
    searchForm_->Done(true);
  else
    OpenSearchForm();
}

// The first press only enters marking mode and marks nothing; later presses toggle the current
// record.
void TNqLookupBrowser::SpeedButtonMarkClick() {
  if (!lookup_->CanMultiSelect()) return;
  if (multiSelecting_) {
    ToggleCurrent();
    return;
  }
  multiSelecting_ = true;
  SpeedButtonAll->SetVisible(true);
  SpeedButtonNone->SetVisible(true);
  SpeedButtonMark->SetCaption(u"&Marcar/Desmarcar");
  ShowSelectColumn(true);
  if (NqDBGrid->Columns()->Count() > 0) NqDBGrid->SetSelectedIndex(0);
}

void TNqLookupBrowser::Deactivate() {
  TForm::Deactivate();
  if (HasState(csDestroying) || lookup_->HasState(csDestroying)) return;
  // The search form belongs to the browser.
  for (const TComponent* c = Screen()->ActiveForm(); c; c = c->Owner())
    if (c == this) return;
  Hide();
  // The stored numbers replace 0 and -1, so automatic sizing ends here: a browser opened at 150
  // and dragged to 300 opens at 300 next time.
  lookup_->SetDropDownWidth(Width());
  lookup_->SetDropDownHeight(Height());
}

void TNqLookupBrowser::EnableIncrementalFilter() {
  filterEnabled_ = true;
  filterTimer_->SetEnabled(true);
}

void TNqLookupBrowser::RecordSearchChange() {
  if (!filterEnabled_) return;
  lastText_ = NqDBGrid->TypedText();
  // Each change restarts the wait, so typing at 0, 300 and 600 ms leads to one search, at the
  // first tick from 1101 on.
  lastChange_ = CurrentClock().TickCount();
  filterPending_ = true;
}

void TNqLookupBrowser::FilterTick() {
  if (!filterPending_ || CurrentClock().TickCount() - lastChange_ < kFilterDelayMs) return;
  // Cleared before the search, so a failed search is not repeated and a change made while it runs
  // is kept for a later tick.
  filterPending_ = false;
  try {
    searchText_ = lastText_;
    lookup_->RefreshSearch();
  } catch (...) {
    // Stops further ticks after an error; typing is still recorded, but the timer filters again
    // only after EnableIncrementalFilter.
    filterTimer_->SetEnabled(false);
    throw;
  }
}
