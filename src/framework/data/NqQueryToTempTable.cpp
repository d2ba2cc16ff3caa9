#include "framework/data/NqQueryToTempTable.h"

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/data/NqTempTable.h"
#include "platform/Exceptions.h"

namespace {

constexpr const Char* kKeyField = u"NS";

bool IsDataField(const TNqField* field) { return field->FieldKind() == TNqFieldKind::fkData; }

}  // namespace

void TNqQueryConverter::ConvertToTempTable() {
  if (FDataSetToClone == nullptr) throw Exception(u"Query not assigned.");
  if (FTempTable == nullptr) throw Exception(u"TempTable not assigned.");

  TNqDataSet* source = FDataSetToClone;
  TNqTempTable* target = FTempTable;
  if (!source->Active()) source->Open();

  target->Close();
  target->Fields()->Clear();
  target->IndexDefs()->Clear();
  // An order left from an earlier copy would sort this one, or fail on a field it lacks.
  if (!target->IndexFieldNames().empty()) target->SetIndexFieldNames(String());

  target->AddField(kKeyField, TNqFieldType::ftAutoInc, 0, false);
  TNqFields* sourceFields = source->Fields();
  for (int i = 0; i < sourceFields->Count(); ++i) {
    TNqField* field = sourceFields->GetField(i);
    // A source field named like one already defined (e.g. "NS") keeps the table's field.
    if (!IsDataField(field) || target->FindField(field->FieldName()) != nullptr) continue;
    target->AddField(field->FieldName(), field->DataType(), field->Size(), field->Required());
  }

  target->AddIndex(u"Idx0", kKeyField, TNqIndexOptions{TNqIndexOption::ixPrimary});
  if (!FIndexFields.empty()) {
    target->AddIndex(u"Idx1", FIndexFields, TNqIndexOptions{TNqIndexOption::ixCaseInsensitive});
    target->Open();
    target->SetIndexFieldNames(FIndexFields);
  } else {
    target->Open();
  }

  for (source->First(); !source->Eof(); source->Next()) {
    target->Append();
    for (int i = 0; i < sourceFields->Count(); ++i) {
      TNqField* from = sourceFields->GetField(i);
      if (!IsDataField(from) || from->DataType() == TNqFieldType::ftAutoInc) continue;
      TNqField* to = target->FieldByName(from->FieldName());
      to->SetDisplayLabel(from->DisplayLabel());
      to->SetVisible(from->Visible());
      // The table numbers its own auto-increment fields ("NS" above all): a source value
      // would break the key.
      if (to->DataType() != TNqFieldType::ftAutoInc) to->SetAsString(from->AsString());
    }
    target->Post();
  }
  target->First();
}

TNqTempTable* TNqQueryConverter::Convert(TNqDataSet* query, TNqTempTable* tempTable, const String& indexFields) {
  TNqQueryConverter converter;
  converter.SetQuery(query);
  converter.SetTempTable(tempTable);
  converter.SetIndexFields(indexFields);
  converter.ConvertToTempTable();
  return tempTable;
}
