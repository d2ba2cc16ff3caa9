#pragma once
// The framework's lookup control: links a code typed into a paired TNqEdit to a record of a
// lookup table (the TNqQuery of LookupSource), shows the record's description, writes the code
// into the bound field and copies further columns of the chosen record into further fields.
// It builds the lookup query's SELECT itself through the data layer's clause builders, so the
// typed code and search text reach the SQL only as quoted literals.
#include <functional>
#include <memory>

#include "framework/system/NqTypes.h"
#include "framework/ui/DBGrids.h"
#include "framework/ui/NqDataBinding.h"
#include "framework/ui/NqEdit.h"
#include "platform/ui/Controls.h"

class TNqCustomSelector;
class TNqLookupBrowser;
class TNqDropDownButton;
class TNqLookup;
class TNqQuery;

class TNqLookupDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqLookupDataSourceEditor)
  explicit TNqLookupDataSourceEditor(TNqLookup* owner) : OwnerLookup(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqLookup* const OwnerLookup;
};

// The paired edit's calls, mapped to the lookup.
class TNqLookupEditableLookup : public TNqEditableLookup {
 public:
  explicit TNqLookupEditableLookup(TNqLookup* owner) : OwnerLookup(owner) {}
  TComponent* EditNeedsControlRef() override;
  void EditHasBeenFocused() override;
  void EditHasLostFocus() override;
  void EditNeedsDropDown() override;
  bool EditNeedsFindText() override;
  void EditHasStoredFields() override;
  void EditHasUpdatedLayout() override;
  bool IsLookupFocused() override;

  TNqLookup* const OwnerLookup;
};

enum TNqLookupOption : unsigned { koCanFilter = 1u << 0, koMultiIsDefault = 1u << 1 };
using TNqLookupOptions = unsigned;
enum class TNqUpperUseType { uuServerSays, uuUseAlways, uuNeverUse };
enum class TNqLookupOperation { loSelect, loDeselect, loSelectAll, loDeselectAll };

using TNqLookupSelectEvent = std::function<void(TObject* sender, TNqLookupOperation operation, bool& proceed)>;
// The browser grid's search comparison: the lookup column, the typed text, the Found flag.
using TNqLookupOnLocateRecord = std::function<void(TObject* sender, TField* field, const String& text, bool& found)>;

class TNqLookup : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TNqLookup)
  // Caption = its name, colour clWindow, 166 x 21, no tab stop, the drop-down button.
  explicit TNqLookup(TComponent* owner);
  // Unbinds from the data source and leaves the edit and the selector.
  ~TNqLookup() override;

  // ---- the key
  const String& Value() const { return value_; }
  // The key search (SetKey): the selection loaded when needed, FindKey, the selector follows
  // (multi-selection), the caption shows the record (blank for a key not found), OnChange.
  // True when found.
  bool SetValue(const String& value);
  bool IsEmpty() const { return value_.empty(); }
  void SetNull() { SetValue(String()); }
  // The paired edit's text (through its OnStore) becomes the key when it differs; then the
  // lookup query is reopened on the key search SELECT. True when it has a row that passes its
  // record filter. Raises "NqDataSource requerido não encontrado para um objeto NqLookup."
  // without LookupSource and "NqQuery requerido não encontrado em <name>.DataSet" when its
  // dataset is no TNqQuery.
  bool FindKey();
  // The SELECT of a key search (filtering false) or of the browser's filtering.
  String LookupSQL(bool filtering);
  // Reopens the lookup query on the filtering SELECT and moves to the row of the key; true
  // when the query has rows.
  bool RefreshSearch();
  // Opens the browser (OnDropDown when assigned) when allowed: see the .cpp.
  void DropDown();
  // Whether the browser is dropped down (shows).
  bool DroppedDown() const;
  // The browser (nullptr before the first drop-down).
  TNqLookupBrowser* Browser() const { return browser_; }
  // The browser's incremental filter (NqLookupIncrementalFilterByDefault at creation).
  void EnableIncrementalFilter();

  // ---- data binding
  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const TNqDataFieldProperty& DataField() const { return binding_.DataField(); }
  void SetDataField(const TNqDataFieldProperty& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }
  const TNqDataFieldProperty& DataExtraField() const { return dataExtraField_; }
  void SetDataExtraField(const TNqDataFieldProperty& value) { dataExtraField_ = value; }
  const TNqDataFieldProperty& DataKeyFields() const { return dataKeyFields_; }
  void SetDataKeyFields(const TNqDataFieldProperty& value) { dataKeyFields_ = value; }
  // Value becomes the field's text (nothing without field).
  void RetrieveField();
  // In edit or insert state: an empty Value clears the field, any other becomes its text; then
  // StoreExtraFields without forcing.
  void StoreField();
  // Pairs the DataExtraField fields with the LookupExtraField columns: cleared for an empty
  // Value unless forced, else copied from the lookup query's row.
  void StoreExtraFields(bool forced);

  // ---- the lookup table
  TNqDataSource* LookupSource() const { return lookupSource_; }
  void SetLookupSource(TNqDataSource* value);
  const String& LookupField() const { return lookupField_; }
  void SetLookupField(const String& value) { lookupField_ = value; }
  const String& LookupExtraField() const { return lookupExtraField_; }
  void SetLookupExtraField(const String& value) { lookupExtraField_ = value; }
  const String& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const String& value) { lookupKeyFields_ = value; }
  const String& LookupDisplay() const { return lookupDisplay_; }
  void SetLookupDisplay(const String& value) { lookupDisplay_ = value; }
  const String& LookupOrder() const { return lookupOrder_; }
  void SetLookupOrder(const String& value) { lookupOrder_ = value; }
  const String& LookupSelectField() const { return lookupSelectField_; }
  void SetLookupSelectField(const String& value) { lookupSelectField_ = value; }
  bool BringWholeTable() const { return bringWholeTable_; }
  void SetBringWholeTable(bool value) { bringWholeTable_ = value; }
  TNqUpperUseType UpperUse() const { return upperUse_; }
  void SetUpperUse(TNqUpperUseType value) { upperUse_ = value; }

  // ---- the edit and the layout
  TNqEdit* Edit() const { return edit_; }
  void SetEdit(TNqEdit* value);
  TNqEditHolding EditHolding() const { return editHolding_; }
  void SetEditHolding(TNqEditHolding value) { editHolding_ = value; }
  int EditDistance() const { return editDistance_; }
  void SetEditDistance(int value) { editDistance_ = value; }
  TNqDropDownButton* Button() const { return button_; }
  // Enabled follows the edit; the button is placed; with an edit the lookup takes its height
  // and its place by EditHolding.
  void AdjustToEdit();
  void Loaded() override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl* parent) override;

  // ---- colours: DisabledColor with an edit or when disabled, else EnabledColor
  TColor EnabledColor() const { return enabledColor_; }
  void SetEnabledColor(TColor value);
  TColor DisabledColor() const;
  // The value is discarded: the disabled colour stays clBtnFace or the parent's.
  void SetDisabledColor(TColor) {}
  bool ParentDisabledColor() const { return parentDisabledColor_; }
  void SetParentDisabledColor(bool value);

  // ---- the browser's settings
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value);
  int DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int value) { dropDownWidth_ = value; }
  int DropDownHeight() const { return dropDownHeight_; }
  void SetDropDownHeight(int value);
  TNqLookupOptions Options() const { return options_; }
  void SetOptions(TNqLookupOptions value) { options_ = value; }
  TDBGridOptions GridOptions() const { return gridOptions_; }
  void SetGridOptions(TDBGridOptions value) { gridOptions_ = value; }
  TFont* GridFont() const { return gridFont_.get(); }
  TFont* GridTitleFont() const { return gridTitleFont_.get(); }

  // ---- multi-selection
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value) { multiSelect_ = value; }
  TNqCustomSelector* Selector() const { return selector_; }
  // The new selector gets LookupSource, the key fields (LookupKeyFields + ";" + LookupField)
  // and this lookup; the old one forgets it.
  void SetSelector(TNqCustomSelector* value);
  bool CanMultiSelect() const { return multiSelect_ && selector_ != nullptr; }
  // With a selector: OnSelect may refuse; then the operation on the selector. False without.
  bool DoSelect(TNqLookupOperation operation);
  // The selector changed: with an edit, a single selection shows its code, else the edit clears.
  void SelectionChanged();
  // The selector's list was replaced: the key is searched again and shown.
  void SelectionReloaded();
  // LoadSelection of the selector when it is not loaded.
  void LoadSelectionWhenNeeded();
  // SaveSelection of a changed selection, then Commit.
  void SaveSelectionWhenChanged();

  // ---- display and focus
  // The caption: empty when forced; the selector's caption for an empty value with
  // multi-selection; empty for an empty value; else LookupDisplay of the query's row.
  void DisplayCurrent(bool forceBlank);
  // The browser's search text while it shows; empty otherwise.
  String TextToSearch() const;
  // The edit (or the lookup) takes the focus, which then moves to the next control.
  void GoAhead();
  // The edit (or the lookup) takes the focus when it can.
  void GoBack();
  // The value through the edit's OnRetrieve into its text; without edit into Value.
  void AssignBack(const String& value);
  void DoAssignValue() { FireEvent(OnAssignValue, this); }

  // ---- input
  // Space and Delete empty the value, Page Down drops down.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  // Enter beeps and is dropped.
  void KeyPress(Char& key) override;
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;
  bool WantsChars() const override { return true; }
  void Click() override;
  void DoEnter() override;
  // StoreField, the changed selection saved, the exit checks; only when they pass the edit's
  // and the lookup's exit events fire.
  void DoExit() override;

  TNotifyEvent OnDropDown;
  TNqLookupSelectEvent OnSelect;
  TNotifyEvent OnChange;
  TNqLookupOnLocateRecord OnLocateRecord;
  TNotifyEvent OnAssignValue;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void EnabledChanged() override;
  // The button shows and hides with the lookup.
  void VisibleChanged() override;
  void ParentColorChanged() override { UpdateColor(); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Paint() override;

 private:
  // The lookup query; raises the two messages of FindKey.
  TNqQuery* LookupQuery() const;
  TNqDataSource* EffectiveDataSource() const;
  String EffectiveDataKeyFields() const;
  String EffectiveDataExtraField() const;
  void InternalDropDown();
  void PlaceButton();
  void UpdateColor();
  // The paired edit's text through its OnStore.
  String EditKeyText() const;
  // When the edit's text differs from Value, it becomes the key: true then (found in *found).
  bool SyncKeyFromEdit(bool* found);
  void PositionOnKey();
  // The condition of a previous key part chosen through a multi-selection lookup.
  String PreviousPartCondition() const;

  TNqLookupDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  TNqLookupEditableLookup adapter_{this};
  TNqDropDownButton* button_ = nullptr;
  TNqLookupBrowser* browser_ = nullptr;
  bool incrementalFilter_ = false;
  TNqEdit* edit_ = nullptr;
  TNqDataSource* lookupSource_ = nullptr;
  TNqCustomSelector* selector_ = nullptr;
  String value_;
  TNqDataFieldProperty dataExtraField_;
  TNqDataFieldProperty dataKeyFields_;
  String lookupField_, lookupExtraField_, lookupKeyFields_, lookupDisplay_, lookupOrder_, lookupSelectField_;
  TNqEditHolding editHolding_ = ehNone;
  int editDistance_ = -1;
  bool bringWholeTable_ = false;
  TColor enabledColor_;
  bool parentDisabledColor_ = true;
  int dropDownCount_ = 8;
  int dropDownWidth_ = 0;
  int dropDownHeight_ = 0;
  TNqLookupOptions options_ = koCanFilter;
  TDBGridOptions gridOptions_ = dgTitles | dgIndicator | dgColLines | dgRowLines | dgAlwaysShowSelection;
  TNqUpperUseType upperUse_ = TNqUpperUseType::uuServerSays;
  std::unique_ptr<TFont> gridFont_;
  std::unique_ptr<TFont> gridTitleFont_;
  bool multiSelect_ = false;
  bool findingKey_ = false;
};
