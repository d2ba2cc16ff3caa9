#pragma once
// The selection of a multi-selection lookup: records of a dataset identified by their key
// texts, kept as all, none, all except some, or some (with soControlState) or as a plain list.
// The persistence routines map (selection table, user, selector name) to a handle in a
// registry table; the selected keys of a persistent selector live under that handle.
#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/StringList.h"

class TNqDataSource;
class TNqLookup;

enum TNqSelectorOption : unsigned { soControlState = 1u << 0, soAllowNone = 1u << 1 };
using TNqSelectorOptions = unsigned;

enum class TNqSelectorState { ssAll, ssNone, ssAllExcept, ssMany };

// The five settings of a persistent selector.
struct TNqSelectorPersistence {
  // Where the selected keys are stored, one row per key, with a handle column.
  String SelectionTable;
  // ";"-separated key columns of the selection table, in the order of the lookup's key fields.
  String KeyColumns;
  String HandleColumn;
  // The registry: TABELA, USU_CODIGO, SELECTORNAME, SELECTORHANDLE.
  String RegistryTable;
  bool Enabled = false;
};

class TNqCustomSelector : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqCustomSelector)
  // An empty list, state ssAll, no options, handle 0.
  explicit TNqCustomSelector(TComponent* owner);
  ~TNqCustomSelector() override;

  // The dataset whose current row is selected or deselected.
  TNqDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TNqDataSource* value);
  // ";"-separated key fields of that dataset.
  const String& DataKeyFields() const { return dataKeyFields_; }
  void SetDataKeyFields(const String& value) { dataKeyFields_ = value; }
  TNqSelectorOptions Options() const { return options_; }
  void SetOptions(TNqSelectorOptions value) { options_ = value; }
  // The lookup told of every change (set by the lookup).
  TNqLookup* Lookup() const { return lookup_; }
  void SetLookup(TNqLookup* value);
  int SelectorHandle() const { return selectorHandle_; }
  bool SelectionLoaded() const { return selectionLoaded_; }
  void SetSelectionLoaded(bool value) { selectionLoaded_ = value; }
  TStrings* SelectionList() const { return list_.get(); }
  // With soControlState the state becomes ssMany; the list is copied; change notice; the
  // attached lookup searches its key again; then SaveSelection.
  void SetSelectionList(TStrings* value);
  TNqSelectorState SelectionState() const { return state_; }
  // Set by every change, cleared by Commit.
  bool Changed() const { return changed_; }
  void Commit() { changed_ = false; }
  bool UserSelectedAll() const { return userSelectedAll_; }
  // The rows counted by SelectAll; -1 when no count is known.
  int AllCount() const { return allCount_; }
  // A persistent selection was found in the registry.
  bool HasPersistentSelection() const { return hasPersistentSelection_; }

  // The key texts of the current row's DataKeyFields joined by "|" (an empty value adds
  // neither text nor separator).
  String CurrentKey() const;

  // ---- changes
  void SelectCurrent();
  void SelectCurrentOnly();
  void DeselectCurrent();
  void ToggleCurrent();
  void SelectAll();
  void DeselectAll();
  // SelectAll, remembering that the user asked for it.
  void UserSelectAll();

  // ---- queries
  bool IsCurrentSelected() const;
  bool IsEmpty() const;
  int SelCount() const;
  bool IsSingleSelection() const;
  bool IsMultipleSelection() const;
  String SelectionCaption() const;
  // The value of that key field in the first listed key; empty when the list is empty or
  // the field is not a key field.
  String SelFieldValue(const String& fieldName) const;
  // SelectorHandle when the list is not empty or soControlState is set; else 0.
  int ActiveSelectorHandle() const;

  // Called when the attached lookup needs the selection and it is not loaded.
  virtual void LoadSelection() {}
  // Called when a changed selection must be saved.
  virtual void SaveSelection() {}
  // The persistence settings; nullptr for a selector that does not persist.
  virtual const TNqSelectorPersistence* Persistence() const { return nullptr; }

  // The registry's default load and save (see the .cpp). Table and column names must be
  // identifiers; any other raises before a statement runs.
  void DefaultLoadHandle();
  void DefaultSaveHandle();
  // The condition that restricts a dependent lookup to this selection: "exists (...)" over
  // the selection table, its key columns paired with lookupKeyFields of lookupSource; empty
  // without active handle or when the counts differ.
  String ExistsCondition(TNqDataSource* lookupSource, const String& lookupKeyFields) const;

  TNotifyEvent OnChange;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void SetSelectorHandle(int value) { selectorHandle_ = value; }
  // Kept by descendants for ssAll and ssAllExcept.
  int selectedCount_ = 0;

 private:
  bool ControlState() const { return (options_ & soControlState) != 0; }
  bool Listed(const String& key) const { return list_->IndexOf(key) >= 0; }
  void Add(const String& key) { list_->Add(key); }
  void Remove(const String& key);
  void SetListOnly(const String& key);
  // The changed flag, the lookup's SelectionChanged and OnChange.
  void Notify();
  String SelectorName() const;

  std::unique_ptr<TStringList> list_;
  TNqDataSource* dataSource_ = nullptr;
  TNqLookup* lookup_ = nullptr;
  String dataKeyFields_;
  TNqSelectorOptions options_ = 0;
  TNqSelectorState state_ = TNqSelectorState::ssAll;
  int selectorHandle_ = 0;
  int allCount_ = 0;
  bool selectionLoaded_ = false;
  bool changed_ = false;
  bool userSelectedAll_ = false;
  bool hasPersistentSelection_ = false;
};

// Load and save hooks of the persistence routines (none at start).
using TSelectorHandleProc = std::function<void(TComponent* component)>;
extern TSelectorHandleProc LoadSelectorHandleProc;
extern TSelectorHandleProc SaveSelectorHandleProc;

// The hook when assigned, else the default load (save) of a selector whose persistence is
// enabled. Never raises: a failure is dropped after a session-log line.
void LoadSelectorHandle(TComponent* component);
void SaveSelectorHandle(TComponent* component);
