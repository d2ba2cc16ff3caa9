/*
 * Wraps a back-end temporary table as a dataset: row, range and position calls are forwarded
 * straight to it, while the index definitions and index settings are also held here. Changes to
 * the definitions reach the back end through the OnUpdate handler set in the constructor, which a
 * quiet flag silences while AddIndex fills in a definition. Opening picks an unused file name
 * before the inherited activation runs. Errors from the index and range setters are raised again
 * with the component's identity added to the message.
 */
#include "framework/data/NqTempTable.h"

#include <mutex>
#include <random>

#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"

String NewTempTableName() {
  static std::mutex mutex;
  static std::mt19937 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), static_cast<unsigned>(std::random_device{}())};
    return std::mt19937(seed);
  }();
  std::uniform_int_distribution<int> letter(0, 25);
  String name = u"T";
  // The generator is shared by all callers, so drawing from it needs the lock; the initialisation
  // of the statics is already serialised by the language.
  std::lock_guard lock(mutex);
  // Both bounds of the distribution are inclusive: 0 gives 'A' and 25 gives 'Z'.
  for (int i = 0; i < 7; ++i) name.push_back(static_cast<char16_t>(u'A' + letter(generator)));
  return name + u".dtt";
}

TNqTempTable::TNqTempTable(TComponent* owner)
    : TNqDataSet(owner), FIndexDefs(std::make_unique<TNqIndexDefs>(this)) {
  FIndexDefs->OnUpdate = [this](TObject*) {
    if (!FIndexDefsQuiet) IndexDefsChanged();
  };
  FAccessOfType = TNqAccessOfType::atKbmMemTable;
  FInternalTempTable = DBFactory().GetTempTable(FAccessOfType);
  FInternalTempTable->SetAccessOfType(FAccessOfType);
  UpdateDataSources();
  CheckListener();
}

TNqTempTable::~TNqTempTable() {
  // The handler captures this and calls the back end, so it is detached before either is torn
  // down.
  FIndexDefs->OnUpdate = nullptr;
  ReleaseListener();
  // An exception leaving a destructor would end the process, so a failing close is swallowed.
  try {
    if (FInternalTempTable->GetActive()) FInternalTempTable->SetActive(false);
  } catch (...) {
    // The engine forgets its rows with its object anyway.
  }
  FIndexDefs.reset();
  FInternalTempTable = nullptr;
}

void TNqTempTable::Loaded() {
  TNqDataSet::Loaded();
  if (!FInternalTempTable->GetActive()) IndexDefsChanged();
}

void TNqTempTable::IndexDefsChanged() { FInternalTempTable->UpdateIndexDefs(FIndexDefs.get()); }

void TNqTempTable::SetActive(bool value) {
  // Closing, or activating a table that is already open, keeps the current name.
  if (value && !Active()) {
    // The folder the start-up recorded; the process's temporary folder before it ran.
    SetPath(TempDir.empty() ? GetTempDir() : TempDir);
    const String folder = IncludeTrailingPathDelimiter(Path());
    String name;
    do {
      name = NewTempTableName();
    } while (FileExists(folder + name));
    SetTableName(name);
  }
  TNqDataSet::SetActive(value);
}

String TNqTempTable::Path() const { return FInternalTempTable->GetPath(); }
void TNqTempTable::SetPath(const String& value) { FInternalTempTable->SetPath(value); }
String TNqTempTable::TableName() const { return FInternalTempTable->GetTableName(); }
void TNqTempTable::SetTableName(const String& value) { FInternalTempTable->SetTableName(value); }

void TNqTempTable::SetIndexFieldNames(const String& value) {
  // Stored before the back end is called, so IndexFieldNames() returns the new value even when the
  // call raises.
  FIndexFieldNames = value;
  try {
    FInternalTempTable->SetIndexFieldNames(value);
  } catch (Exception& e) {
    e.SetMessage(ComponentIdentity(this) + u"\r\n" + e.Message());
    // The exception was caught by reference, so this raises the same object, with its class kept
    // and its message extended.
    throw;
  }
}

void TNqTempTable::SetIndexName(const String& value) {
  FIndexName = value;
  try {
    FInternalTempTable->SetIndexName(value);
  } catch (Exception& e) {
    e.SetMessage(ComponentIdentity(this) + u"\r\n" + e.Message());
    throw;
  }
}

void TNqTempTable::SetInternalClass(TNqAccessOfType value) {
  FAccessOfType = value;
  // Compares with the back end's own engine, not the stored field, which already holds the new
  // value here.
  if (value == FInternalTempTable->GetAccessOfType()) return;
  FInternalTempTable->SetAccessOfType(value);
  IndexDefsChanged();
  CheckListener();
}

TNqField* TNqTempTable::AddField(const String& name, TNqFieldType type, int size, bool required) {
  // An existing field is returned as it is; type, size and required are then ignored.
  if (TNqField* existing = FindField(name)) return existing;
  TNqField* field = FieldClass(type)(this);
  try {
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetFieldKind(TNqFieldKind::fkData);
    field->SetDataSet(this);
    field->SetRequired(required);
  } catch (...) {
    // A setter failed part way, so the half-configured field is freed before the error goes on.
    delete field;
    throw;
  }
  UpdateFieldDefs();
  return field;
}

void TNqTempTable::AddIndex(const String& name, const String& fields, TNqIndexOptions options,
                            const String& descFields) {
  // Without this, the setters below could push a definition to the back end before its name is
  // set.
  FIndexDefsQuiet = true;
  try {
    TNqIndexDef* def = FIndexDefs->AddIndexDef();
    def->SetFields(fields);
    def->SetDescFields(descFields);
    def->SetOptions(options);
    def->SetName(name);
  } catch (...) {
    // Left set, the flag would keep later definition changes from reaching the back end.
    FIndexDefsQuiet = false;
    throw;
  }
  FIndexDefsQuiet = false;
  FInternalTempTable->AddIndex(name, fields, NqIndexOptionsToIndexOptions(options), descFields);
}

bool TNqTempTable::FindKey(const TKeyValues& keyValues) { return FInternalTempTable->FindKey(keyValues); }
void TNqTempTable::FindNearest(const TKeyValues& keyValues) { FInternalTempTable->FindNearest(keyValues); }

void TNqTempTable::SetRange(const TKeyValues& startValues, const TKeyValues& endValues) {
  try {
    FInternalTempTable->SetRange(startValues, endValues);
  } catch (Exception& e) {
    // Logged before the message is extended, with line breaks removed so that the error stays on
    // one log line.
    if (IsLogEnabled())
      WriteLog(u"ERROR!!! " + ObjectIdentity(this) + u".SetRange ----> " + e.ClassName() + u":" +
               RemoveLineBreaks(e.Message()));
    e.SetMessage(e.Message() + u"\r\nNo objeto: " + ComponentIdentity(this));
    throw;
  }
}

void TNqTempTable::CancelRange() { FInternalTempTable->CancelRange(); }
void TNqTempTable::EmptyTable() { FInternalTempTable->EmptyTable(); }
void TNqTempTable::Refresh() { FInternalTempTable->Refresh(); }

void TNqTempTable::SetRecNo(int value) {
  if (value > 0) FInternalTempTable->SetRecNo(value);
}

// The pointer is borrowed: the back end is released when this table is destroyed.
IDataSet* TNqTempTable::DataSet() const { return FInternalTempTable.get(); }
TDataSet* TNqTempTable::GetInternalDataSet() { return FInternalTempTable->GetDataSet(); }
int TNqTempTable::GetRecordCount() { return FInternalTempTable->GetRecordCount(); }
TUpdateStatus TNqTempTable::GetUpdateStatus() { return FInternalTempTable->GetUpdateStatus(); }
int TNqTempTable::GetRecNo() { return FInternalTempTable->GetRecNo(); }
