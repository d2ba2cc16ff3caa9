#pragma once
// A dataset component over the in-memory test back end for the data-aware controls, with a
// data source bound to it: the columns CODIGO (integer), NOME (string 30), ATIVO (string 5),
// OBS (string 200) and VALOR (float), and the calculated Boolean field MARCA; on request also
// MOMENTO (date and time).
#include <memory>

#include "TestBackEnd.h"
#include "framework/data/NqDataSet.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqFieldTypes.h"
#include "platform/Strings.h"

class UiDataSet : public TNqDataSet {
 public:
  DARUZ_CLASS_NAME(UiDataSet)
  UiDataSet(TComponent* owner, IPtr<TestBackEnd> backEnd) : TNqDataSet(owner), backEnd_(std::move(backEnd)) {
    CheckListener();
  }
  ~UiDataSet() override {
    ReleaseListener();
    backEnd_.reset();
  }
  IDataSet* DataSet() const override { return backEnd_.get(); }
  void SetRecNo(int value) override { backEnd_->SetRecNo(value); }

 protected:
  TDataSet* GetInternalDataSet() override { return backEnd_->GetDataSet(); }
  TUpdateStatus GetUpdateStatus() override { return backEnd_->GetUpdateStatus(); }
  int GetRecNo() override { return backEnd_->GetRecNo(); }

 private:
  IPtr<TestBackEnd> backEnd_;
};

// The dataset (named Clientes) and a data source (dsClientes) owned by `owner`.
struct UiData {
  explicit UiData(TComponent* owner, bool withMoment = false) {
    IPtr<TestBackEnd> backEnd(new TestBackEnd);
    backEnd->MemDataSet().columns = {{u"CODIGO", TFieldType::ftInteger},
                                     {u"NOME", TFieldType::ftString, 30},
                                     {u"ATIVO", TFieldType::ftString, 5},
                                     {u"OBS", TFieldType::ftString, 200},
                                     {u"VALOR", TFieldType::ftFloat}};
    if (withMoment) backEnd->MemDataSet().columns.push_back({u"MOMENTO", TFieldType::ftDateTime});
    dataSet = new UiDataSet(owner, backEnd);
    dataSet->SetName(u"Clientes");
    Declare<TNqIntegerField>(owner, u"CODIGO");
    Declare<TNqStringField>(owner, u"NOME", 30);
    Declare<TNqStringField>(owner, u"ATIVO", 5);
    Declare<TNqStringField>(owner, u"OBS", 200);
    Declare<TNqFloatField>(owner, u"VALOR");
    if (withMoment) Declare<TNqDateTimeField>(owner, u"MOMENTO");
    Declare<TNqBooleanField>(owner, u"MARCA")->SetFieldKind(TNqFieldKind::fkCalculated);
    dataSource = new TNqDataSource(owner);
    dataSource->SetName(u"dsClientes");
    dataSource->SetDataSet(dataSet);
  }

  // Opens the dataset with one row per code: NOME "Cliente <code>", the other columns null.
  void OpenWith(std::initializer_list<int> codes) {
    dataSet->Open();
    for (int code : codes) {
      dataSet->Append();
      dataSet->FieldByName(u"CODIGO")->SetAsInteger(code);
      dataSet->FieldByName(u"NOME")->SetAsString(u"Cliente " + IntToStr(code));
      dataSet->Post();
    }
    dataSet->First();
  }
  TNqField* Field(const String& name) const { return dataSet->FieldByName(name); }

  UiDataSet* dataSet = nullptr;
  TNqDataSource* dataSource = nullptr;

 private:
  template <class T>
  T* Declare(TComponent* owner, const String& name, int size = 0) {
    auto* field = new T(owner);
    field->SetFieldName(name);
    if (size > 0) field->SetSize(size);
    field->SetDataSet(dataSet);
    return field;
  }
};
