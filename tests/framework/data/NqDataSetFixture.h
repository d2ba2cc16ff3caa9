#pragma once
// The fixture of the data-component tests: a dataset named Clientes over the test back end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NqTestDataSets.h"
#include "framework/data/NqFieldTypes.h"
#include "platform/Exceptions.h"

// The message of the Exception the action raises.
inline String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

// A dataset named Clientes over the columns CODIGO (integer), NOME (string 30) and VALOR
// (float), owned by a form.
class DataSetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TComponent>(nullptr);
    backEnd = IPtr<ColumnsOnlyBackEnd>(new ColumnsOnlyBackEnd);
    backEnd->MemDataSet().columns = {
        {u"CODIGO", TFieldType::ftInteger}, {u"NOME", TFieldType::ftString, 30}, {u"VALOR", TFieldType::ftFloat}};
    dataSet = new TestDataSet(form.get(), IPtr<IDataSet>(backEnd.get()));
    dataSet->SetName(u"Clientes");
  }

  // Declares a field of the given class and name on the dataset (owned by the form).
  template <class T>
  T* Declare(const String& fieldName, int size = 0) {
    auto* field = new T(form.get());
    field->SetFieldName(fieldName);
    if (size > 0) field->SetSize(size);
    field->SetDataSet(dataSet);
    return field;
  }

  // Records the dataset's events in `events`.
  void RecordEvents() {
    auto record = [this](const char16_t* name) { return [this, name](TNqDataSet*) { events.push_back(name); }; };
    dataSet->BeforeOpen = record(u"BeforeOpen");
    dataSet->AfterOpen = record(u"AfterOpen");
    dataSet->BeforeClose = record(u"BeforeClose");
    dataSet->AfterClose = record(u"AfterClose");
    dataSet->BeforeInsert = record(u"BeforeInsert");
    dataSet->AfterInsert = record(u"AfterInsert");
    dataSet->BeforeEdit = record(u"BeforeEdit");
    dataSet->AfterEdit = record(u"AfterEdit");
    dataSet->BeforePost = record(u"BeforePost");
    dataSet->AfterPost = record(u"AfterPost");
    dataSet->BeforeCancel = record(u"BeforeCancel");
    dataSet->AfterCancel = record(u"AfterCancel");
    dataSet->BeforeDelete = record(u"BeforeDelete");
    dataSet->AfterDelete = record(u"AfterDelete");
    dataSet->OnNewRecord = record(u"NewRecord");
  }

  std::unique_ptr<TComponent> form;
  IPtr<ColumnsOnlyBackEnd> backEnd;
  TestDataSet* dataSet = nullptr;
  std::vector<String> events;
};

