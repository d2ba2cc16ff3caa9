#pragma once
// The lookup browser: the borderless drop-down form a TNqLookup opens below itself, a grid over
// the lookup query, a tool bar (filter, marking buttons) and a size grip; and the search form,
// a one-line filter bar at the browser's bottom. Both are built in code and belong to the
// lookup. Placement uses the screen (Screen()); the incremental filter's timer runs on the
// injectable clock (CurrentClock). Main thread only.
#include <cstdint>
#include <functional>

#include "platform/ui/Forms.h"

class TNqLookup;
class TNqDBGrid;
class TNqPanel;
class TNqCorner;
class TNqSpeedButton;
class TNqComboBox;
class TNqEdit;
class TNqLabel;
class TNqField;
class TNqDataSet;
class TColumn;
class TTimer;
class TNqLookupBrowser;

// The chosen field and the typed value.
using TNqSearchFormCallback = std::function<void(TNqField* field, const String& value)>;

class TNqSearchForm : public TForm {
 public:
  DARUZ_CLASS_NAME(TNqSearchForm)
  explicit TNqSearchForm(TNqLookupBrowser* browser);

  // Lists the dataset's visible data and internal-calculated fields, selects field (the first
  // when it is not listed), shows and focuses the value.
  void Startup(TNqDataSet* dataSet, TNqField* field, TNqSearchFormCallback callback);
  // Applies (calls back with the field and the text) or cancels; then hides and focuses the
  // browser's grid.
  void Done(bool apply);

  TNqComboBox* ComboBoxField = nullptr;
  TNqLabel* Label1 = nullptr;
  TNqEdit* EditValue = nullptr;

 protected:
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void Deactivate() override;

 private:
  TNqLookupBrowser* browser_;
  TNqSearchFormCallback callback_;
  std::vector<TNqField*> fields_;
};

class TNqLookupBrowser : public TForm {
 public:
  DARUZ_CLASS_NAME(TNqLookupBrowser)
  // Owned by the lookup; named after it.
  explicit TNqLookupBrowser(TNqLookup* lookup);
  ~TNqLookupBrowser() override;

  TNqLookup* Lookup() const { return lookup_; }
  // Opens below (or above) the lookup, sized by its drop-down settings.
  void Show();
  void AssignCurrent();
  void SelectCurrent();
  void DeselectCurrent();
  void SelectAll();
  void DeselectAll();
  void ToggleCurrent();
  void LookupRefresh();

  bool MultiSelecting() const { return multiSelecting_; }
  const String& SearchText() const { return searchText_; }
  TNqSearchForm* SearchForm() const { return searchForm_; }
  // The lookup dataset's first boolean field (the select column), or nullptr.
  TNqField* SelectField() const;
  // The search form on the selected column.
  void OpenSearchForm();

  // The incremental filter: a 100 ms timer; a tick 501 ms or more after the last change of the
  // grid's search text runs the filtering search with it.
  void EnableIncrementalFilter();
  bool IncrementalFilterEnabled() const { return filterEnabled_; }
  void FilterTick();

  // Browser input, as the grid and the buttons deliver it.
  void GridKeyDown(std::uint16_t& key, TShiftState shift);
  void GridKeyPress(Char& key);
  void GridCellClick();
  void GridDblClick();
  void SpeedButtonFilterClick();
  void SpeedButtonMarkClick();

  TNqDBGrid* NqDBGrid = nullptr;
  TNqPanel* PanelTools = nullptr;
  TNqCorner* NqCorner = nullptr;
  TNqSpeedButton* SpeedButtonFilter = nullptr;
  TNqSpeedButton* SpeedButtonMark = nullptr;
  TNqSpeedButton* SpeedButtonAll = nullptr;
  TNqSpeedButton* SpeedButtonNone = nullptr;

 protected:
  // Hides; the lookup keeps the size for the next opening.
  void Deactivate() override;

 private:
  bool OnSelectColumn() const;
  bool Operate(int operation);
  void ShowSelectColumn(bool visible);
  void SearchCallback(TNqField* field, const String& value);
  void RecordSearchChange();

  TNqLookup* lookup_;
  bool multiSelecting_ = false;
  String searchText_;
  TNqSearchForm* searchForm_ = nullptr;
  TTimer* filterTimer_ = nullptr;
  bool filterEnabled_ = false;
  bool filterPending_ = false;
  std::uint32_t lastChange_ = 0;
  String lastText_;
};

// Makes every lookup created afterwards enable the incremental filter (off unless set).
extern bool NqLookupIncrementalFilterByDefault;
