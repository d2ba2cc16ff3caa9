#pragma once
// Helpers shared by the dataset framework tests.
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/TypedFields.h"

// The message of what `action` raises (UTF-8), "" when it raises nothing.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return {};
}

inline String Padded(int i) {
  String s = IntToStr(i);
  while (s.size() < 4) s.insert(s.begin(), u'0');
  return u"N" + s;
}

// An open in-memory table "Tabela" with ID (integer), GRP (integer), NAME (string 20).
class MemTableTest : public ::testing::Test {
 protected:
  MemTableTest() : owner(std::make_unique<TComponent>(nullptr)) {
    ds = new TMemDataSet(owner.get());
    ds->SetName(u"Tabela");
    ds->FieldDefs().Add(u"ID", TFieldType::ftInteger);
    ds->FieldDefs().Add(u"GRP", TFieldType::ftInteger);
    ds->FieldDefs().Add(u"NAME", TFieldType::ftString, 20);
  }
  // Rows ID i, GRP i % 10, NAME "N" + four digits, for i in [0, n).
  void Fill(int n) {
    for (int i = 0; i < n; ++i) ds->AppendRecord({Variant(i), Variant(i % 10), Variant(Padded(i))});
  }
  void Open(int rows) {
    ds->CreateDataSet();
    Fill(rows);
    ds->First();
  }
  TField& F(StringView name) { return *ds->FieldByName(name); }
  // Values of one field over the visible records, first to last.
  std::vector<String> Column(StringView name) {
    std::vector<String> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(F(name).AsString());
    return out;
  }

  std::unique_ptr<TComponent> owner;
  TMemDataSet* ds;
};
