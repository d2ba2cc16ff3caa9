#pragma once
// Concrete datasets for the tests of the data components: a dataset over the test query back
// end, the same over an in-memory table back end, and a stand-in for the connection unit's
// hooks.
#include <memory>
#include <vector>

#include "ConnectionTestSupport.h"
#include "TestBackEnd.h"
#include "framework/data/NqConnectableDataSet.h"
#include "framework/data/NqDataSet.h"
#include "framework/data/NqServerConnection.h"
#include "framework/backend/NqDBConverters.h"
#include "platform/Strings.h"
#include "platform/db/MemDataSet.h"

// A query back end whose CreateField makes data fields only for the columns the server
// describes, as a SELECT does: a declared field without a column gets no back-end field.
class ColumnsOnlyBackEnd : public TestBackEnd {
 public:
  void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                   TFieldInfoType DataType) override {
    if (FieldKind == TFieldInfoKind::fikData) {
      bool described = false;
      for (const ServerColumn& column : MemDataSet().columns) described = described || SameText(column.name, FieldName);
      if (!described) return;
    }
    TestBackEnd::CreateField(NamePrefix, FieldName, FieldKind, DataType);
  }
  std::vector<String> sincronized;
  void SincronizeFieldList(TStringList* list) override { sincronized = list->ToStringArray(); }
  String connectionName;
  void SetConnectionName(const String& name) override { connectionName = name; }
};

// An in-memory table back end (ITempTable) with the minimum the field tests need.
class TestTempBackEnd : public TNqAbstractDataSet, public ITempTable {
 public:
  TestTempBackEnd() : table_(std::make_unique<TMemDataSet>(nullptr)) { HookDataSetEvents(); }
  ~TestTempBackEnd() override { table_.reset(); }

  TDataSet* GetDataSet() override { return table_.get(); }
  void SetConnectionName(const String&) override {}
  void CreateField(const String&, const String& FieldName, TFieldInfoKind, TFieldInfoType DataType) override {
    TFieldDefs& defs = table_->FieldDefs();
    TFieldDef* def = defs.FindFieldDef(FieldName);
    const TFieldType type = FieldInfoTypeToFieldDataType(DataType);
    if (def == nullptr) def = defs.Add(FieldName, type, type == TFieldType::ftString ? 20 : 0);
    if (table_->FindField(FieldName) == nullptr) def->CreateField(table_.get(), FieldName);
  }
  void ClearFieldDefs() override { table_->FieldDefs().Clear(); }
  void ClearFields() override { table_->Fields().Clear(); }
  String GetTableName() override { return {}; }
  void SetTableName(const String&) override {}
  TUpdateStatus GetUpdateStatus() override { return table_->UpdateStatus(); }
  int GetRecordCount() override { return table_->RecordCount(); }
  void SincronizeFieldList(TStringList*) override {}
  void FetchAll() override {}

  void SetPath(const String&) override {}
  String GetPath() override { return {}; }
  void SetIndexFieldNames(const String& Value) override { table_->SetIndexFieldNames(Value); }
  void SetIndexName(const String& Value) override { table_->SetIndexName(Value); }
  void UpdateIndexDefs(TOwnedCollection*) override {}
  bool FindKey(const TKeyValues& KeyValues) override { return table_->FindKey(KeyValues); }
  void SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) override {
    table_->SetRange(StartValues, EndValues);
  }
  void CancelRange() override { table_->CancelRange(); }
  void EmptyTable() override { table_->EmptyDataSet(); }
  void FindNearest(const TKeyValues& KeyValues) override { table_->FindNearest(KeyValues); }
  void Refresh() override { table_->Refresh(); }
  void AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) override {
    table_->AddIndex(Name, Fields, Options, DescFields);
  }
  void SetAccessOfType(TNqAccessOfType) override {}
  TNqAccessOfType GetAccessOfType() override { return TNqAccessOfType::atKbmMemTable; }

 private:
  std::unique_ptr<TMemDataSet> table_;
};

// A dataset over a given back end, with the protected steps opened for the tests.
class TestDataSet : public TNqDataSet {
 public:
  DARUZ_CLASS_NAME(TestDataSet)
  TestDataSet(TComponent* owner, IPtr<IDataSet> backEnd) : TNqDataSet(owner), backEnd_(std::move(backEnd)) {
    CheckListener();
  }
  ~TestDataSet() override {
    ReleaseListener();
    backEnd_.reset();
  }

  IDataSet* DataSet() const override { return backEnd_.get(); }
  void SetRecNo(int value) override { backEnd_->SetRecNo(value); }
  // The SQL text a failed Open reports; empty makes this dataset "no query".
  String sqlText;
  // NotifyDataEvent calls (a designer's state writes).
  std::vector<TDataEvent> dataEvents;

  using TNqDataSet::CreateDynamicFields;
  using TNqDataSet::DynamicFields;

 protected:
  TDataSet* GetInternalDataSet() override { return backEnd_->GetDataSet(); }
  TUpdateStatus GetUpdateStatus() override { return backEnd_->GetUpdateStatus(); }
  int GetRecNo() override { return backEnd_->GetRecNo(); }
  void NotifyDataEvent(TDataEvent event, std::intptr_t) override { dataEvents.push_back(event); }
  bool OpenErrorSQL(String& text) const override {
    text = sqlText;
    return !sqlText.empty();
  }

 private:
  IPtr<IDataSet> backEnd_;
};

// Named connections on fake database objects, made current as they are created and freed with
// the helper (which unlinks the datasets still bound to them).
class FakeConnections {
 public:
  FakeConnections() : factory_(new FakeFactory), scoped_(factory_) {}

  TNqServerConnection* Add(const String& name) {
    list_.push_back(std::make_unique<TNqServerConnection>(nullptr));
    list_.back()->SetConnectionName(name);
    return list_.back().get();
  }

 private:
  IPtr<FakeFactory> factory_;
  ScopedFactory scoped_;
  std::vector<std::unique_ptr<TNqServerConnection>> list_;
};
