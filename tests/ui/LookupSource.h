#pragma once
// The look-up side of the lookup tests: a query over one table with 40-character text fields,
// and a data source on it, both owned by the form.
#include <initializer_list>

#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqDataSource.h"

struct LookupSource {
  TNqQuery* query = nullptr;
  TNqDataSource* source = nullptr;
};

inline LookupSource MakeLookupSource(TComponent* owner, TNqServerConnection* connection, const String& queryName,
                                     const String& table, std::initializer_list<const char16_t*> fields,
                                     const String& sourceName) {
  LookupSource made;
  made.query = new TNqQuery(owner);
  made.query->SetName(queryName);
  made.query->SetServer(connection);
  made.query->SetTableName(table);
  for (const char16_t* name : fields) {
    auto* field = new TNqStringField(owner);
    field->SetFieldName(name);
    field->SetSize(40);
    field->SetDataSet(made.query);
  }
  made.source = new TNqDataSource(owner);
  made.source->SetName(sourceName);
  made.source->SetDataSet(made.query);
  return made;
}
