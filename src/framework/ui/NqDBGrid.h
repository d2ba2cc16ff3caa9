#pragma once
// The framework's data grid. Bound to a TNqDataSource it hears the dataset's close and open
// (to carry its column layout across them) and, with automatic check marks, every computation
// of the calculated fields (to show whether the current record is checked).
#include <functional>
#include <memory>
#include <vector>

#include "framework/data/NqDataSource.h"
#include "framework/system/NqObserver.h"
#include "platform/db/DbTypes.h"
#include "framework/ui/DBGrids.h"

class TCdColumnInfoList;
class TNqDataSet;
class TNqInfoWindow;
class TNqDBGrid;
class TPanel;
class TLabel;
class TEdit;
class TSpeedButton;

// One text per key field, in the order of the key field names: name, "=", value as text.
using TKeyValueArray = std::vector<String>;

// The check-mark column of the grid: a Boolean calculated field that shows whether the
// record, identified by its key fields, is in the grid's checked list.
class TAutoCheck : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TAutoCheck)
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Name of the dataset's Boolean calculated field that shows the mark.
  const String& CheckField() const { return checkField_; }
  void SetCheckField(const String& value);
  // Names of the fields that identify a record, separated by ";".
  const String& KeyFields() const { return keyFields_; }
  void SetKeyFields(const String& value);
  // Copies the three values from another TAutoCheck.
  void Assign(TPersistent* source) override;

  // Fired after every change (the grid registers or removes its observer).
  TNotifyEvent OnChange;

 private:
  void Changed() { FireEvent(OnChange, this); }
  bool enabled_ = false;
  String checkField_;
  String keyFields_;
};

class TCheckItem : public TObject {
 public:
  DARUZ_CLASS_NAME(TCheckItem)
  TCheckItem(TKeyValueArray keyValues, TBookmark bookmark)
      : KeyValues(std::move(keyValues)), Bookmark(std::move(bookmark)) {}
  // Same number of entries, each equal to the one at its position ignoring case.
  bool Equals(const TKeyValueArray& keyValues) const;

  TKeyValueArray KeyValues;
  TBookmark Bookmark;
};

// The checked records; owns its items.
class TCheckItemList : public TObject {
 public:
  DARUZ_CLASS_NAME(TCheckItemList)
  int Count() const { return static_cast<int>(items_.size()); }
  TCheckItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
  // The new item's index.
  int Add(const TKeyValueArray& keyValues, const TBookmark& bookmark);
  void Delete(int index);
  void Clear() { items_.clear(); }
  // The first item equal to keyValues; -1 when none.
  int IndexOfKeyValue(const TKeyValueArray& keyValues) const;

 private:
  std::vector<std::unique_ptr<TCheckItem>> items_;
};

enum class TSortOrder { soAscending, soDescending };

// The sorted column, filled by the grid's owner; the grid reads SortedFieldName and SortOrder.
struct TSortColumnInfo {
  String SortedFieldName;
  String LastSortedFieldName;
  TSortOrder SortOrder = TSortOrder::soAscending;
};

// One entry of the check column's title menu.
struct TNqGridMenuItem {
  String Caption;
  TNotifyEvent OnClick;
  bool Checked = false;
};

// How a cell is drawn (a set of bits).
enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;
using TDrawColumnCellEvent =
    std::function<void(TObject* sender, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)>;

using TIncrementalSearchEvent = std::function<void(TObject* sender, bool& allowSearch)>;
using TSearchCompareEvent = std::function<void(TObject* sender, TField* field, const String& text, bool& found)>;
using TCanClickCheckEvent = std::function<bool(TNqDBGrid* grid, TColumn* column)>;
using TCellHintEvent = std::function<void(TNqDBGrid* grid, TField* field, String& hintText)>;
using TSortColumnEvent = std::function<void(TNqDBGrid* grid, TColumn* column)>;
using TCanSelectEvent = std::function<bool()>;
// The owner's search (filter mode): text, from current, backward, partial, whole words, match case.
using TCustomSearchMethod = std::function<void(const String& textToSearch, bool fromCurrent, bool findBackward,
                                               bool findPartial, bool wholeWords, bool matchCase)>;

// The search text normalisation: accents removed, upper-cased unless matchCase, every
// character other than a letter or digit a blank; then with wholeWords runs of blanks become
// one and the ends are trimmed, otherwise every blank goes.
String NormalizeSearchText(const String& text, bool wholeWords, bool matchCase);
// Whether normalised text matches normalised value: an occurrence past the first position
// counts only with partial; with wholeWords only when no word character touches it.
bool SearchTextMatches(const String& text, const String& value, bool partial, bool wholeWords);

class TNqDBGrid : public TCustomDBGrid, public TNqDataSourceNotifyListener {
 public:
  DARUZ_CLASS_NAME(TNqDBGrid)
  explicit TNqDBGrid(TComponent* owner);
  // Leaves its data source's notify list and its dataset's observers.
  ~TNqDBGrid() override;

  // Besides the binding: a TNqDataSource gets the grid in its notify list (the old one loses
  // it), and the calculation observer follows.
  void SetDataSource(TDataSource* value) override;
  // The data source when it is a TNqDataSource; nullptr otherwise.
  TNqDataSource* NqDataSource() const;

  TAutoCheck* AutoCheck() const { return autoCheck_.get(); }
  // Copies the values (the observer registration follows them).
  void SetAutoCheck(TAutoCheck* value) { autoCheck_->Assign(value); }
  // Restore the column layout after the dataset reopens (True).
  bool RestoreCols() const { return restoreCols_; }
  void SetRestoreCols(bool value) { restoreCols_ = value; }
  TCheckItemList* CheckedList() const { return checkedList_.get(); }
  // The layout saved when the dataset last closed and not yet restored; nullptr when none.
  TCdColumnInfoList* SavedLayout() const { return savedLayout_.get(); }

  // deBeforeClose: the current column layout becomes the saved one. deAfterOpen: with a saved
  // layout and RestoreCols, the columns are rebuilt, reverted to it and the saved layout
  // dropped.
  void EventTriggered(TNqDataSetEvent event, TNqDataSet* sender) override;
  // The key values of the current record (AutoCheck's KeyFields of the bound dataset).
  TKeyValueArray KeyValues() const;
  // Sets AutoCheck's CheckField to whether the current record is in CheckedList.
  void UpdateCheck();
  // The "CalculateFields" observer: UpdateCheck for the bound dataset's notifications.
  void CalcFields(TNqNotification& notification);

  // ---- properties
  // Typing searches (True).
  bool IncrementalSearch() const { return incrementalSearch_; }
  void SetIncrementalSearch(bool value) { incrementalSearch_ = value; }
  // Kept for the owner.
  const String& DefaultColumnFields() const { return defaultColumnFields_; }
  void SetDefaultColumnFields(const String& value) { defaultColumnFields_ = value; }
  // The text typed for the running search.
  const String& TypedText() const { return typedText_; }
  bool MustReset() const { return mustReset_; }
  // The info window (nullptr before the first search text was shown).
  TNqInfoWindow* InfoWindow() const { return infoWindow_; }
  // The filter bar and the find panel (nullptr before their first use).
  TPanel* YellowBar() const { return yellowBar_; }
  TPanel* SearchPanel() const { return searchPanel_; }
  // The check column's title menu: "Todos", "Nenhum", "Inverter", then the added items.
  const std::vector<TNqGridMenuItem>& CheckMenuItems() const { return checkMenu_; }
  // The find panel's option menu: "Localizar apenas palavras inteiras" and
  // "Diferenciar maiúsc./minúsc.", each toggled by its click.
  std::vector<TNqGridMenuItem>& SearchOptionItems() { return searchOptions_; }
  bool IsCheckColumn(const TColumn* column) const;

  // ---- operations
  // Rebuilds the column layout, clears ColumnInfo and the hidden columns, and makes one entry
  // per column.
  void SetupColumnInfo();
  void ClearColumnInfo();
  // In filter mode the yellow bar shows text; otherwise the info window shows it just above
  // the current cell, kept on the screen.
  void ShowBaloon(const String& text);
  void ShowIncrementalSearchText();
  // Clears the typed text, hides the info window and the yellow bar.
  void HideIncrementalSearchText();
  // Search the typed text from the current record forward (backward).
  void IncrementalSearchNext();
  void IncrementalSearchPrior();
  // A platform field directly, a TNqField through its link; anything else raises
  // "TNqDBGrid.SelectField: Campo não é TField ou TNkField".
  void SelectField(TObject* field);
  void ClearSearchTypedText() { typedText_.clear(); }
  // The name of the field under the mouse (empty outside the columns).
  String FieldUnderMouse() const;
  // The value of fieldName in the row under the mouse: the current row's, when the mouse is
  // over the data rows; Null elsewhere.
  Variant ValueFromRowUnderMouse(const String& fieldName) const;
  void EnableCellChanged() { --cellChangedSuspended_; }
  void DisableCellChanged() { ++cellChangedSuspended_; }
  // Empties CheckedList and refreshes the current record.
  void UncheckAll();
  // Removes the current record from CheckedList, or adds it unless CanSelect refuses; then
  // the calculated fields are computed again.
  void InvertCheck();
  // Appends an item to the check column's title menu.
  void AddMenuItemCheck(const String& caption, TNotifyEvent onClick);
  // CustomSearchMethod when assigned (filter mode), else DefaultSearch.
  void DoSearch(const String& text, bool fromCurrent, bool backward, bool partial, bool wholeWords, bool matchCase);
  // Walks the dataset from the current (or first / last) record to the first whose selected
  // field's normalised text matches; while it runs, a new call only changes the text and the
  // walk restarts. Without a match the dataset returns to the starting record.
  void DefaultSearch(const String& text, bool fromCurrent, bool backward, bool partial, bool wholeWords,
                     bool matchCase);
  // Ctrl+F: the find panel under the grid.
  void ShowSearchPanel();

  // ---- drawing
  // The platform's drawing of a data cell with the text 1 pixel further right.
  void DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  // The check column: cleared, then the checked or unchecked picture centred by the field's
  // value; any other column as DefaultDrawDataCell.
  void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
  // The bitmap resource "GRIDTITLE" stretched into rect (when the module has it), outlined one
  // pixel outside in RGB(170, 196, 216).
  void DrawDefaultBackground(const TRect& rect);
  // The built-in pictures: sort arrows 8 x 7 on fuchsia, check boxes 13 x 13.
  static const TBitmap* ArrowPicture(bool up);
  static const TBitmap* CheckPicture(bool checked);

  // ---- input
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void DoExit() override;

  TCdColumnInfoList* ColumnInfo() const { return columnInfo_.get(); }
  TSortColumnInfo SortColumnInfo;
  TCustomSearchMethod CustomSearchMethod;
  TIncrementalSearchEvent OnIncrementalSearch;
  TCanClickCheckEvent OnCanClickCheck;
  TCellHintEvent OnCellHint;
  TSearchCompareEvent OnSearchCompare;
  TSortColumnEvent OnSortColumn;
  TCanSelectEvent CanSelect;
  // Replace the drawing of the data cells / of the title cells.
  TDrawColumnCellEvent OnDrawColumnCell;
  TDrawColumnCellEvent OnDrawTitleCell;

 protected:
  void LinkActiveChanged(bool active) override;
  void Notification(TComponent* component, TOperation operation) override;
  void ColEnter() override { CellChanged(); }
  void Scrolled() override { CellChanged(); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The title row and the current record's row.
  void Paint() override;

 private:
  void DrawTitleCell(int index, const TRect& rect);
  bool FilterMode() const { return static_cast<bool>(CustomSearchMethod); }
  void StartIncrementalSearch();
  void CellChanged();
  bool SearchAllowed();
  String SearchHint() const;
  void EnsureYellowBar();
  void CloseSearchPanel();
  void SearchPanelGo(bool backward);
  void SetSearchStatus(const String& text);
  void ReturnTo(TDataSet* dataSet, const TBookmark& bookmark, int recNo);
  // Ctrl alone: true when the key was one of the grid's.
  bool CtrlKey(std::uint16_t key);
  void HideSelectedColumn();
  void ShowLastHiddenColumn();
  void ResizeSelectedColumn(int delta);
  // "Todos", "Nenhum", "Inverter": each record from the first, controls disabled, back to the
  // starting record afterwards.
  void ForEachRecord(const std::function<void()>& action);
  void CheckAll();
  void UncheckEvery();
  void InvertAll();
  void RefreshCalculatedFields();
  // The dataset whose "CalculateFields" the grid should hear: the TNqDataSource's dataset
  // while check marks are enabled; nullptr otherwise.
  TNqDataSet* WantedCalcDataSet() const;
  // Moves the observer registration to WantedCalcDataSet.
  void UpdateCalcFieldsObserver();
  void SaveLayout();
  void RestoreLayout();

  std::unique_ptr<TAutoCheck> autoCheck_;
  std::unique_ptr<TCheckItemList> checkedList_;
  std::unique_ptr<TCdColumnInfoList> savedLayout_;
  std::unique_ptr<TCdColumnInfoList> columnInfo_;
  bool restoreCols_ = true;
  bool incrementalSearch_ = true;
  String defaultColumnFields_;
  // The search.
  String typedText_;
  TField* searchField_ = nullptr;
  String searchLabel_;
  String searchText_;
  bool mustReset_ = true;
  bool running_ = false;
  bool changed_ = false;
  bool fromCurrent_ = false, backward_ = false, partial_ = false, wholeWords_ = false, matchCase_ = false;
  int cellChangedSuspended_ = 0;
  // Pop-ups and panels, created on first use (owned by the grid as components).
  TNqInfoWindow* infoWindow_ = nullptr;
  TPanel* yellowBar_ = nullptr;
  TPanel* searchPanel_ = nullptr;
  TEdit* searchEdit_ = nullptr;
  TLabel* searchStatus_ = nullptr;
  std::vector<TNqGridMenuItem> searchOptions_;
  bool optionsSaved_ = false;
  TDBGridOptions savedOptions_ = 0;
  // Field names of the hidden columns, most recent last.
  std::vector<String> columnsCut_;
  std::vector<TNqGridMenuItem> checkMenu_;
  // Title click for sorting.
  int clickedColumn_ = -1;
  int mouseX_ = -1, mouseY_ = -1;
  // The dataset the observer is registered with (told when it goes away); nullptr when none.
  TNqDataSet* calcDataSet_ = nullptr;
};
