#pragma once
// TNqDataSet: the component through which code reads and writes rows. A thin, stateful front
// over a back-end dataset (IDataSet of NqDBInterfaces.h) that a descendant supplies: navigation,
// editing, filters and bookmarks are passed on, while the component keeps its typed fields
// (NqField.h), its binding to a server connection, the data sources bound to it, the events
// and an observer subject. The back end calls it back through IDataSetListener.
//
// Descendants (the queries, the temporary table) create their back end in their constructor,
// then call CheckListener; they release it in their destructor after ReleaseListener.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/data/NqConnectableDataSet.h"
#include "framework/backend/NqDBInterfaces.h"
#include "framework/data/NqField.h"
#include "framework/system/NqTypes.h"
#include "platform/Component.h"
#include "platform/db/DbTypes.h"

class TDataSet;
class TNqDataSet;
class TNqDataSetDesigner;
class TNqDataSource;
class TNqNotifierSubject;
class TNqServerConnection;
class TStringList;
class TStrings;

using TNqDataSetNotifyEvent = std::function<void(TNqDataSet* DataSet)>;
using TNqFilterRecordEvent = std::function<void(TNqDataSet* DataSet, bool& Accept)>;
using TNqUpdateRecordEvent =
    std::function<void(TNqDataSet* DataSet, TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;

struct TNqFieldInfo {
  String FieldName;
  TNqFieldType DataType = TNqFieldType::ftUnknown;
  int Size = 0;
  String Origin;
};
using TNqFieldInfos = std::vector<TNqFieldInfo>;

// The dataset's handle for its connection.
class TNqDataSetConnectableDataSet : public TNqConnectableDataSet {
 public:
  DARUZ_CLASS_NAME(TNqDataSetConnectableDataSet)
  explicit TNqDataSetConnectableDataSet(TNqDataSet* ownerDataSet) : OwnerDataSet(ownerDataSet) {}
  TComponent* ConnectionNeedsComponentRef() override;
  void ConnectionNeedsDataSetClosed() override;
  void ConnectionNeedsDataSetUnlinked() override;

  TNqDataSet* const OwnerDataSet;
};

class TNqDataSet : public TComponent, public IDataSetListener {
 public:
  DARUZ_CLASS_NAME(TNqDataSet)
  explicit TNqDataSet(TComponent* owner);
  // Drops the connection, frees the designer and the fields (every field object in the list),
  // unbinds every data source.
  ~TNqDataSet() override;

  // The component's step, then the field preparation: unless the fields are dynamic,
  // UpdateFieldDefs and LinkFields.
  void Loaded() override;

  // ---- opening and closing
  // The back end's state; False without a back end.
  bool Active() const;
  // Opens (True) or closes (False); nothing when unchanged.
  virtual void SetActive(bool value);
  // SetActive(True); an Exception-family error gets "\r" "No objeto " and the component
  // identity (and, for a query, "\r\n" and its SQL text) appended (ComContexto) and is raised
  // again.
  virtual void Open();
  void Close() { SetActive(false); }

  // ---- navigation and editing (passed on to the back end)
  void First();
  void Prior();
  void Next();
  virtual void Last();
  void Insert();
  void Append();
  void Delete();
  void Edit();
  virtual void Post();
  void Cancel();
  bool Eof() const;
  bool Bof() const;
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const;
  // Through the platform dataset: rows moved; the platform's Locate; no current row; the
  // index among the field definitions (-1 when absent).
  int MoveBy(int distance);
  virtual bool Locate(const String& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options);
  bool Locate(const String& keyField, const Variant& keyValue, TLocateOptions options);
  bool IsEmpty() const;
  int FieldDefIndex(const String& name) const;

  // ---- fields
  TNqFields* Fields() const { return FFields.get(); }
  int FieldCount() const;
  // Ignoring case; nullptr / -1 when absent.
  TNqField* FindField(const String& name) const;
  int FieldIndex(const String& name) const;
  // EDatabaseError "Field '%s' not found" (after "<name>: " when the dataset has a name).
  TNqField* FieldByName(const String& name) const;
  // The field linked to that back-end field, nullptr when none.
  TNqField* GetNqField(TFieldLink link) const;
  // Clears the list and adds the field names in list order.
  void GetFieldNames(TStrings* list) const;
  // An owned name list refilled on each call.
  TStringList* FieldList();
  // FieldByName for each name of the ";"-separated text (blanks around a name dropped); each
  // field is added to list when one is given.
  void GetFieldList(std::vector<TNqField*>* list, const String& fieldNames) const;
  // The back end's field descriptions.
  TNqFieldInfo GetFieldInfo(int index) const;
  TNqFieldInfo GetFieldInfoByName(const String& name) const;
  TNqFieldInfos DefaultFields() const;
  // Rebuilds the back end's fields for the declared fields (when it is inactive), keeps only
  // those in the back end and links them.
  void UpdateFieldDefs();
  // LinkField for every field in order.
  void LinkFields();
  // Links the field to the back-end field of its FieldName; without one it stays unlinked.
  void LinkField(TNqField* field);
  // Append, the n-th value to the n-th field (AssignValue), Post. More values than fields
  // raise EListError before anything is appended.
  void InsertRecord(const std::vector<TNqVarRec>& values);
  // Exception "NqLib2: ClearFields - DataSet not in Edit or Insert mode" outside dsEdit and
  // dsInsert; else the platform dataset's ClearFields.
  void ClearFields();

  // ---- state, filter, bookmark
  // The platform dataset's state (dsInactive without a back end).
  TDataSetState State() const;
  // A designer's write: stores the value and calls NotifyDataEvent(deUpdateState, 0); it
  // changes nothing else.
  void SetState(TDataSetState value);
  bool Filtered() const;
  virtual void SetFiltered(bool value);
  String Filter() const;
  void SetFilter(const String& value);
  TNqFilterOptions FilterOptions() const;
  void SetFilterOptions(TNqFilterOptions value);
  TBytes Bookmark() const;
  // An Exception-family error gets "<name>.SetBookmark: " in front of its message.
  void SetBookmark(const TBytes& value);
  int RecordCount() { return GetRecordCount(); }
  int RecNo() { return GetRecNo(); }
  virtual void SetRecNo(int value) = 0;
  TUpdateStatus UpdateStatus() { return GetUpdateStatus(); }
  TNqDataSetDesigner* Designer() const { return FDesigner; }
  TNqNotifierSubject* NotifierSubject() const { return FNotifierSubject.get(); }

  // ---- connection
  // GetServer.
  TNqServerConnection* Server() { return GetServer(); }
  // Unregisters from the old connection; binds and registers with the new one and takes its
  // name (passed to the back end); nullptr empties the name.
  void SetServer(TNqServerConnection* value);
  // Looks the connection up by ConnectionName when none is bound; passes the name to the back
  // end; the bound connection, nullptr when none.
  virtual TNqServerConnection* GetServer();
  const String& ConnectionName() const { return FConnectionName; }
  // SetServer with the connection of that name (nullptr when none), then stores the name.
  void SetConnectionName(const String& value);
  // Connected of GetServer; False when there is none.
  bool ServerConnected();
  // Mensagem, the message of a failure of this dataset, with Contexto (the object, the operation,
  // the SQL) appended. A failure that left the bound connection closed (the server or the network
  // dropped it) gets it after a "|" when Mensagem has none: the user part of its message is the
  // database's own report alone.
  String ComContexto(const String& Mensagem, const String& Contexto);

  // ---- data sources
  // Appends (once) and asks to be told when the data source goes away.
  void AddDataSource(TNqDataSource* dataSource);
  void RemoveDataSource(TNqDataSource* dataSource);
  TNqDataSource* FirstDataSource() const;
  // TriggerEvent on every bound data source in order.
  void NotifyDataSources(TNqDataSetEvent event);
  // Every bound data source refreshes its link to the platform dataset.
  void UpdateDataSources();

  // The back-end dataset; nullptr here and once a descendant has released it.
  virtual IDataSet* DataSet() const;
  // The back end's platform dataset (GetDataSet), nullptr without a back end.
  TDataSet* GetVCLDataSet() const;

  // ---- events
  TNqDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TNqDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TNqDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TNqDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TNqDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TNqDataSetNotifyEvent OnCalcFields;
  TNqFilterRecordEvent OnFilterRecord;
  TNqUpdateRecordEvent OnUpdateRecord;
  TNqDataSetNotifyEvent OnNewRecord;

  // ---- IDataSetListener (called by the back end)
  // OnCalcFields, then the observers of "CalculateFields" (sender this, arguments 0).
  void DoCalcFields() override;
  // OnFilterRecord when assigned and the dataset has at least one field.
  void DoFilterRecord(bool& Accept) override;
  void DoBeforeInsert() override;
  void DoAfterInsert() override;
  void DoBeforeEdit() override;
  void DoAfterEdit() override;
  void DoBeforePost() override;
  void DoAfterPost() override;
  void DoBeforeCancel() override;
  void DoAfterCancel() override;
  void DoBeforeDelete() override;
  void DoAfterDelete() override;
  void DoBeforeScroll() override;
  void DoAfterScroll() override;
  void DoBeforeRefresh() override;
  void DoAfterRefresh() override;
  // Dynamic fields are created and linked; AfterOpen; the data sources hear deAfterOpen.
  void DoAfterOpen() override;
  void DoUpdateRecord(TUpdateKind UpdateKind, TUpdateAction& UpdateAction) override;
  void DoNewRecord() override;
  // Leaves the text unchanged.
  void DoGenerateBlobFieldsSql(String& SqlDest) override;
  // The FieldKind of FieldByName(FieldName).
  void GetFieldInfoKind(const String& FieldName, TFieldInfoKind& Kind) override;

 protected:
  // The back end's platform dataset for the data sources; nullptr here.
  virtual TDataSet* GetInternalDataSet();
  // Told of a designer's state write; does nothing here.
  virtual void NotifyDataEvent(TDataEvent event, std::intptr_t info);
  // Raises Exception "TNqDataSet.GetRecordCount".
  virtual int GetRecordCount();
  virtual TUpdateStatus GetUpdateStatus() = 0;
  // Called just before the back end opens (True) or closes (False); nothing here.
  virtual void PrepareActivation(bool activating);
  // Called at the end of UpdateFieldDefs; nothing here.
  virtual void FieldDefsUpdated();
  virtual void DoBeforeOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  // Called at the start of UpdateFieldDefs; nothing here.
  virtual void PrepareFieldDefs();
  virtual int GetRecNo() = 0;
  // The SQL text a failed Open appends to its message; false (no text) for a dataset that is
  // no query.
  virtual bool OpenErrorSQL(String& sqlText) const;

  // Gives the back end this dataset as listener when it has none.
  void CheckListener();
  // Takes this dataset out of the back end's listener slot (before the back end is released).
  void ReleaseListener();
  // Unless the fields are dynamic: UpdateFieldDefs, LinkFields.
  void PrepareFields();
  // One field per back-end field, of the class FieldClass gives for its type, owned by this
  // dataset, added to the list (which links it).
  void CreateDynamicFields();
  bool DynamicFields() const { return FDynamicFields; }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TNqDataSetDesigner;
  // The back end, raising when there is none.
  IDataSet& BackEnd() const;
  // Frees the dynamic fields after taking them out of the back end's listener slots.
  void ClearDynamicFields();

  std::unique_ptr<TNqDataSetConnectableDataSet> fConnectableDataSet;
  // Owned: freed with the dataset; its own destructor detaches it.
  TNqDataSetDesigner* FDesigner = nullptr;
  std::vector<TNqDataSource*> FDataSources;
  String FConnectionName;
  TNqServerConnection* FServer = nullptr;
  std::unique_ptr<TNqFields> FFields;
  bool FDynamicFields = false;
  std::unique_ptr<TStringList> FFieldList;
  TDataSetState FState = TDataSetState::dsInactive;
  std::unique_ptr<TNqNotifierSubject> FNotifierSubject;
};

// Brackets a field-kind change while a dataset is open. None is created at run time.
class TNqDataSetDesigner : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqDataSetDesigner)
  // Becomes the dataset's designer (the dataset frees it).
  explicit TNqDataSetDesigner(TNqDataSet* dataSet);
  // Detaches itself from the dataset.
  ~TNqDataSetDesigner() override;
  // Disables controls; an active dataset is shown as dsInactive.
  void BeginDesign();
  // An active dataset is shown as dsBrowse again; controls enabled.
  void EndDesign();
  virtual void DataEvent(TDataEvent event, std::intptr_t info);
  TNqDataSet* DataSet() const { return FDataSet; }

 private:
  TNqDataSet* FDataSet;
  bool FSaveActive = false;
};
