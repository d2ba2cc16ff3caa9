#pragma once
// TNqDataSource binds a TNqDataSet to data-aware controls. The framework's own controls
// register an adapter each (TNqDataSourceEditor) and the grids register as notify listeners;
// the platform's data-aware controls see the back end's platform dataset through the inherited
// data source.
#include <vector>

#include "framework/system/NqTypes.h"
#include "platform/Events.h"
#include "platform/db/DataSource.h"
#include "framework/backend/NqDBInterfaces.h"

class TNqDataSet;
class TNqField;

// The adapter between one data-aware control and its data source; owned by the control.
class TNqDataSourceEditor : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqDataSourceEditor)
  // Shows the field's value in the control.
  virtual void RetrieveField() = 0;
  // Writes the control's value into the field.
  virtual void StoreField() = 0;
  // The control.
  virtual TComponent* DataSourceNeedsComponentRef() = 0;
};

// A component (the data-aware grid) that hears the dataset events a data source relays.
class TNqDataSourceNotifyListener {
 public:
  virtual ~TNqDataSourceNotifyListener() = default;
  virtual void EventTriggered(TNqDataSetEvent event, TNqDataSet* sender) = 0;
};

class TNqDataSource : public TDataSource {
 public:
  DARUZ_CLASS_NAME(TNqDataSource)
  explicit TNqDataSource(TComponent* owner);
  // Unbinds the dataset first.
  ~TNqDataSource() override;

  TNqDataSet* DataSet() const { return FDataSet; }
  // A value that is no TNqDataSet clears the binding and raises Exception "<identity of the
  // data source>.DataSet espera um TNqDataSet, <identity of the value> não é compatível".
  // Otherwise leaves the old dataset, binds the new one and UpdateAncestorDataSet.
  void SetDataSet(TComponent* value);
  // The inherited platform link follows the bound dataset's platform dataset (nullptr without).
  void UpdateAncestorDataSet();
  // The dataset's field linked to that back-end field.
  TNqField* GetNqField(TFieldLink link) const;

  bool AutoStore() const { return FAutoStore; }
  void SetAutoStore(bool value) { FAutoStore = value; }
  bool Modified() const { return FModified; }
  // Writing True fires OnModified.
  void SetModified(bool value);

  // ---- editors and notify listeners: nullptr ignored, each registered once, in order. A
  // registered control or grid that is destroyed leaves the lists by itself.
  void AddEditor(TNqDataSourceEditor* editor);
  void RemoveEditor(TNqDataSourceEditor* editor);
  int EditorCount() const { return static_cast<int>(FEdits.size()); }
  // The control of the editor at index.
  TComponent* Editors(int index) const;
  void AddToNotifyList(TNqDataSourceNotifyListener* listener);
  void RemoveFromNotifyList(TNqDataSourceNotifyListener* listener);
  int NotifyListCount() const { return static_cast<int>(FGrids.size()); }
  // EventTriggered on every notify listener, first to last.
  void TriggerEvent(TNqDataSetEvent event, TNqDataSet* sender);

  // RetrieveField on every editor, OnRetrieve, then Modified False (no event); timed log line.
  void RetrieveEditors();
  // In dsEdit or dsInsert StoreField on every editor; then OnStore in any state; timed log line.
  void StoreEditors();

  TNotifyEvent OnRetrieve;
  TNotifyEvent OnStore;
  TNotifyEvent OnModified;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The control behind an editor (nullptr when it names none).
  static TComponent* EditorComponent(TNqDataSourceEditor* editor);

  TNqDataSet* FDataSet = nullptr;
  bool FModified = false;
  std::vector<TNqDataSourceEditor*> FEdits;
  std::vector<TNqDataSourceNotifyListener*> FGrids;
  bool FAutoStore = false;
};

// True with the field when the data source, its dataset and a field of that name exist.
bool FindDataSourceField(TNqDataSource* dataSource, const String& fieldName, TNqField*& field);
// The field, else Exception "Campo \"<name>\" não encontrado!".
TNqField* DataSourceFieldByName(TNqDataSource* dataSource, const String& fieldName);
