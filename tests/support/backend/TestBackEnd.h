/*
 * Gives the abstract back-end query a concrete form that needs no server. TestBackEnd owns a
 * memory dataset and a parameter list; row, change-mark and field operations go to the dataset,
 * plain properties are stored and read back, and what would need a server does nothing or raises.
 * The dataset takes its field definitions from a list of columns that a test fills in before they
 * are asked for. Typed reads of a field look first in the answers map, and the two listeners turn
 * events into lines, so a test can compare their order.
 */
#pragma once
// A minimal concrete back end for the tests of the abstract back-end dataset and query: an
// in-memory dataset that describes "server" columns when asked for its field definitions, a
// parameter list, and recording listeners.
#include <map>
#include <memory>
#include <vector>

#include "framework/backend/NqAbstractQuery.h"
#include "platform/StringList.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Params.h"

struct ServerColumn {
  String name;
  TFieldType type;
  int size = 0;
  bool hidden = false;
};

// Field definitions come from the server columns (as a query describes its statement).
class TestMemDataSet : public TMemDataSet {
 public:
  explicit TestMemDataSet(bool uniDirectional) : TMemDataSet(nullptr) { SetUniDirectional(uniDirectional); }
  std::vector<ServerColumn> columns;

 protected:
  // Adds the listed columns first and then lets the base class do its own work on the complete
  // definitions.
  void InternalInitFieldDefs() override {
    for (const ServerColumn& column : columns) {
      // A name already defined is skipped, so a second call adds no duplicates and a definition
      // made beforehand keeps its own type and size.
      if (FieldDefs().IndexOf(column.name) >= 0) continue;
      TFieldDef* def = FieldDefs().Add(column.name, column.type, column.size);
      // The hidden mark is added to the attributes the definition already has, not put in their
      // place.
      if (column.hidden) def->SetAttributes(def->Attributes() + TFieldAttributes{TFieldAttribute::faHiddenCol});
    }
    TMemDataSet::InternalInitFieldDefs();
  }
};

class TestBackEnd : public TNqAbstractQuery {
 public:
  // The events are hooked in this body because dataSet_ exists by then and GetDataSet resolves to
  // this class's override; a constructor of the base class could rely on neither.
  explicit TestBackEnd(bool uniDirectional = false)
      : dataSet_(std::make_unique<TestMemDataSet>(uniDirectional)), params_(std::make_unique<TParams>()) {
    Params = params_.get();
    HookDataSetEvents();
  }
  // The dataset goes first, while the parameters and the base class are still whole, so anything
  // it triggers while closing meets a live object. Left to the member order, params_ would be
  // destroyed before it.
  ~TestBackEnd() override { dataSet_.reset(); }

  TestMemDataSet& MemDataSet() { return *dataSet_; }
  TParams& ParamList() { return *params_; }

  // Try-get answers: the field handles the back end answers for, with the value to give.
  std::map<TFieldLink, Variant> answers;
  // Counts each attempt, whether or not an answer was found.
  int tryGetCalls = 0;

  // The dataset stays owned by this object; callers must not delete it or keep it longer.
  TDataSet* GetDataSet() override { return dataSet_.get(); }
  void SetConnectionName(const String& name) override { connectionName_ = name; }
  void ClearFieldDefs() override { dataSet_->FieldDefs().Clear(); }
  void ClearFields() override { dataSet_->Fields().Clear(); }
  String GetTableName() override { return tableName_; }
  void SetTableName(const String& value) override { tableName_ = value; }
  TUpdateStatus GetUpdateStatus() override { return dataSet_->UpdateStatus(); }
  int GetRecordCount() override { return dataSet_->RecordCount(); }
  void SincronizeFieldList(TStringList*) override {}
  // The fetching, executing and applying calls do nothing here, so a test can call them but must
  // not expect rows, changes or counts from them.
  void FetchAll() override {}
  // Stays 0 whatever SetFetchRecordCount was given.
  int GetFetchRecordCount() override { return 0; }
  void SetFetchRecordCount(int) override {}
  void ExecSql() override {}
  // The text is only stored for GetSql; it is neither parsed nor run, and it does not alter the
  // columns or parameters.
  void SetSql(const String& sql) override { sql_ = sql; }
  String GetSql() override { return sql_; }
  void ApplyUpdates() override {}
  void ApplyRowUpdates(const TBytes&, const String&) override {}
  void CancelUpdates() override {}
  void UpdateRecordNow(TUpdateKind) override {}
  String GetKeyFields() override { return keyFields_; }
  void SetKeyFields(const String& value) override { keyFields_ = value; }
  int RowsAffected() override { return 0; }
  // Marks belong to the dataset: one taken here is valid for BackToMark and DropMark of this same
  // object.
  TChangeMark MarkChanges() override { return dataSet_->MarkChanges(); }
  void BackToMark(const TChangeMark& mark) override { dataSet_->BackToMark(mark); }
  void DropMark(const TChangeMark& mark) override { dataSet_->DropMark(mark); }
  int ChangeCount() override { return dataSet_->ChangeCount(); }
  void RevertRows(const String& fields, const std::vector<Variant>& values) override {
    dataSet_->RevertRows(fields, values);
  }
  std::vector<std::vector<Variant>> DeletedRows(const String& fields) override {
    return dataSet_->DeletedRows(fields);
  }
  void EmptyRows() override { dataSet_->EmptyDataSet(); }
  // No database behind it: the rows held with those values stay as they are.
  bool RefreshRows(const String&, const std::vector<Variant>&) override {
    throw EDatabaseError(u"RefreshRows needs a database");
  }

  using TNqAbstractDataSet::AskListener;
  bool FetchBlobsOnDemandFlag() const { return FetchBlobsOnDemand; }

 protected:
  // The typed variants share Answer and differ only in the conversion applied to the stored
  // Variant, so one entry in answers serves them all.
  bool TryGetFieldValue(TFieldLink f, Variant& v) override { return Answer(f, v, [](const Variant& a) { return a; }); }
  bool TryGetFieldValueAsString(TFieldLink f, String& v) override {
    return Answer(f, v, [](const Variant& a) { return a.ToString(); });
  }
  bool TryGetFieldValueAsInteger(TFieldLink f, std::int32_t& v) override {
    return Answer(f, v, [](const Variant& a) { return a.ToInt32(); });
  }
  bool TryGetFieldValueAsLargeInt(TFieldLink f, std::int64_t& v) override {
    return Answer(f, v, [](const Variant& a) { return a.ToInt64(); });
  }
  bool TryGetFieldValueAsFloat(TFieldLink f, double& v) override {
    return Answer(f, v, [](const Variant& a) { return a.ToDouble(); });
  }
  bool TryGetFieldValueAsDateTime(TFieldLink f, TDateTime& v) override {
    return Answer(f, v, [](const Variant& a) { return a.ToDate(); });
  }
  bool TryGetFieldValueAsBoolean(TFieldLink f, bool& v) override {
    return Answer(f, v, [](const Variant& a) { return a.ToBool(); });
  }

 private:
  // Looks the field handle up and converts what it finds. Without an entry it returns false and
  // leaves value untouched; with one it returns true, because the presence of the entry decides
  // and not what it holds. A conversion that raises passes through after the call has been
  // counted.
  template <class T, class Convert>
  bool Answer(TFieldLink f, T& value, Convert convert) {
    ++tryGetCalls;
    auto it = answers.find(f);
    if (it == answers.end()) return false;
    value = convert(it->second);
    return true;
  }

  // Declared before params_, which the constructor's initialisers follow.
  std::unique_ptr<TestMemDataSet> dataSet_;
  std::unique_ptr<TParams> params_;
  String connectionName_, tableName_, sql_, keyFields_;
};

// Records every call as a line ("BeforeInsert", "FilterRecord", ...).
class RecordingListener : public TInterfacedObject, public IDataSetListener {
 public:
  // Lines in the order the events arrived; a test may clear it between steps.
  std::vector<String> calls;
  // Rows whose field named hideField reads hideValue are filtered out.
  String hideField;
  Variant hideValue;
  // Not owned. Needed only for hiding rows: while it is null or hideField is empty, no row is
  // rejected here.
  TDataSet* dataSet = nullptr;
  std::map<String, TFieldInfoKind> kinds;

  void DoCalcFields() override { calls.push_back(u"CalcFields"); }
  // Only ever turns Accept to false and otherwise leaves the caller's value. With hideField "ID"
  // and hideValue 2, the row whose ID is 2 is rejected and the others pass.
  void DoFilterRecord(bool& Accept) override {
    calls.push_back(u"FilterRecord");
    if (dataSet != nullptr && !hideField.empty() && dataSet->FieldByName(hideField)->Value() == hideValue) Accept = false;
  }
  void DoBeforeInsert() override { calls.push_back(u"BeforeInsert"); }
  void DoAfterInsert() override { calls.push_back(u"AfterInsert"); }
  void DoBeforeEdit() override { calls.push_back(u"BeforeEdit"); }
  void DoAfterEdit() override { calls.push_back(u"AfterEdit"); }
  void DoBeforePost() override { calls.push_back(u"BeforePost"); }
  void DoAfterPost() override { calls.push_back(u"AfterPost"); }
  void DoBeforeCancel() override { calls.push_back(u"BeforeCancel"); }
  void DoAfterCancel() override { calls.push_back(u"AfterCancel"); }
  void DoBeforeDelete() override { calls.push_back(u"BeforeDelete"); }
  void DoAfterDelete() override { calls.push_back(u"AfterDelete"); }
  void DoBeforeScroll() override { calls.push_back(u"BeforeScroll"); }
  void DoAfterScroll() override { calls.push_back(u"AfterScroll"); }
  void DoBeforeRefresh() override { calls.push_back(u"BeforeRefresh"); }
  void DoAfterRefresh() override { calls.push_back(u"AfterRefresh"); }
  void DoAfterOpen() override { calls.push_back(u"AfterOpen"); }
  void DoUpdateRecord(TUpdateKind, TUpdateAction&) override { calls.push_back(u"UpdateRecord"); }
  void DoNewRecord() override { calls.push_back(u"NewRecord"); }
  void DoGenerateBlobFieldsSql(String&) override { calls.push_back(u"GenerateBlobFieldsSql"); }
  // Leaves no line in calls. A field missing from kinds keeps the Kind the caller passed in.
  void GetFieldInfoKind(const String& FieldName, TFieldInfoKind& Kind) override {
    auto it = kinds.find(FieldName);
    if (it != kinds.end()) Kind = it->second;
  }
};

class RecordingFieldListener : public TInterfacedObject, public IFieldListener {
 public:
  std::vector<String> calls;
  // DoGetText: when handle, answers text + ("/display" or "/edit").
  bool handle = false;
  // With handle on, the default gives "listener/display" for display and "listener/edit" for
  // editing, so a test can tell which form was asked for.
  String text = u"listener";

  void DoChange() override { calls.push_back(u"Change"); }
  // The request is recorded even when handle is off; Text and Handled are then left as they came.
  void DoGetText(String& Text, bool DisplayText, bool& Handled) override {
    calls.push_back(DisplayText ? u"GetText(display)" : u"GetText(edit)");
    if (handle) {
      Text = text + (DisplayText ? u"/display" : u"/edit");
      Handled = true;
    }
  }
  // Records the text, as in "SetText(abc)", and passes it nowhere else.
  void DoSetText(const String& Text) override { calls.push_back(u"SetText(" + Text + u")"); }
  void DoValidate() override { calls.push_back(u"Validate"); }
};
