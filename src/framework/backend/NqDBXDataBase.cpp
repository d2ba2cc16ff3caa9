/*
 * Implements the database object around one shared TSQLConnection, plus the registry through which
 * other code finds that connection by name. SetDatabaseKind writes the driver settings and
 * SetDatabaseURL only stores its text; SetConnected then turns the text into parameters and opens,
 * so a supported kind must be set before connecting. Changing the kind or setting a URL closes the
 * connection. FDBXTransactionID counts live transaction levels and FLostLevels those whose work
 * vanished with a connection; starts, commits, rollbacks and closes move levels between the two.
 */
#include "framework/backend/NqDBXDataBase.h"

#include <mutex>
#include <vector>

#include "framework/backend/DBXConnection.h"
#include "framework/data/drivers/SqlConnection.h"
#include "framework/data/drivers/SqlError.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/Threads.h"

namespace {

struct RegistryEntry {
  String name;
  std::weak_ptr<TSQLConnection> connection;
  // Compared but never dereferenced, so entries can be matched without locking the weak pointer.
  const TSQLConnection* identity;
  std::uint64_t thread;  // CurrentThreadSerial of the registering thread
};

// Process-wide; see the header note. Every access holds the mutex.
struct Registry {
  std::mutex mutex;
  std::vector<RegistryEntry> entries;
};
// Never destroyed: a database object may go after static destruction has begun.
Registry& DBXConnectionRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// The views point at string literals, which live as long as the program; they become String only
// when handed to SetParam.
struct DriverLine {
  StringView name;
  StringView value;
};

// The Firebird driver's lines, in the order they are set. The loader and library lines are
// kept for listing only (see DBXConnection.h).
constexpr DriverLine kFirebirdLines[] = {
    {u"DriverUnit", u"Data.DBXFirebird"},
    {u"DriverPackageLoader", u"TDBXDynalinkDriverLoader,DbxCommonDriver190.bpl"},
    {u"DriverAssemblyLoader", u"Borland.Data.TDBXDynalinkDriverLoader,Borland.Data.DbxCommonDriver,Version=19.0.0.0"},
    {u"MetaDataPackageLoader", u"TDBXFirebirdMetaDataCommandFactory,DbxFirebirdDriver190.bpl"},
    {u"MetaDataAssemblyLoader",
     u"Borland.Data.TDBXFirebirdMetaDataCommandFactory,Borland.Data.DbxFirebirdDriver,Version=19.0.0.0"},
    {u"GetDriverFunc", u"getSQLDriverINTERBASE"},
    {u"LibraryName", u"dbxfb.dll"},
    {u"LibraryNameOsx", u"libsqlfb.dylib"},
    {u"VendorLib", u"fbclient.dll"},
    {u"VendorLibWin64", u"fbclient.dll"},
    {u"VendorLibOsx", u"/Library/Frameworks/Firebird.framework/Firebird"},
    {u"Role", u"RoleName"},
    {u"MaxBlobSize", u"-1"},
    {u"LocaleCode", u"0000"},
    {u"IsolationLevel", u"ReadCommitted"},
    {u"SQLDialect", u"3"},
    {u"CommitRetain", u"False"},
    {u"WaitOnLocks", u"True"},
    {u"TrimChar", u"False"},
    {u"BlobSize", u"-1"},
    {u"ErrorResourceFile", u""},
    {u"RoleName", u"RoleName"},
    {u"ServerCharSet", u""},
    {u"Trim Char", u"False"},
};

constexpr DriverLine kSqlServerLines[] = {
    {u"BlobSize", u"-1"},
    {u"ErrorResourceFile", u""},
    {u"LocaleCode", u"0000"},
    {u"MSSQL TransIsolation", u"ReadCommited"},
    {u"OS Authentication", u"False"},
};

}  // namespace

// ---- registry

std::shared_ptr<TSQLConnection> FindSQLConnection(const String& Name) {
  Registry& registry = DBXConnectionRegistry();
  const std::uint64_t self = CurrentThreadSerial();
  std::lock_guard lock(registry.mutex);
  const RegistryEntry* other = nullptr;
  for (const RegistryEntry& entry : registry.entries) {
    if (!AnsiSameText(entry.name, Name)) continue;
    // The thread's own entry settles the search even if its connection has expired: the result is
    // then nullptr, not another thread's connection.
    if (entry.thread == self) return entry.connection.lock();
    // The scan goes on after a foreign match because an own entry may follow. With "Main" from
    // thread 2 and then "main" from thread 1, a lookup of "MAIN" gives thread 1 the second entry
    // and thread 3 the first.
    if (other == nullptr) other = &entry;
  }
  return other != nullptr ? other->connection.lock() : nullptr;
}

void RegisterSQLConnection(const String& Name, const std::shared_ptr<TSQLConnection>& Connection) {
  Registry& registry = DBXConnectionRegistry();
  const std::uint64_t self = CurrentThreadSerial();
  std::lock_guard lock(registry.mutex);
  // A repeated name is ignored silently, even when Connection is a different one.
  for (const RegistryEntry& entry : registry.entries)
    if (entry.thread == self && AnsiSameText(entry.name, Name)) return;
  registry.entries.push_back({Name, Connection, Connection.get(), self});
}

void UnregisterSQLConnection(const TSQLConnection* Connection) {
  Registry& registry = DBXConnectionRegistry();
  std::lock_guard lock(registry.mutex);
  // Matches by address alone, so entries made on other threads and under several names go too.
  std::erase_if(registry.entries, [&](const RegistryEntry& entry) { return entry.identity == Connection; });
}

std::vector<String> DBXConnectionRegistryNames() {
  Registry& registry = DBXConnectionRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<String> names;
  // A name appears once for each thread that registered it, so the list can hold duplicates.
  for (const RegistryEntry& entry : registry.entries) names.push_back(entry.name);
  return names;
}

// ---- database object

TDBXDataBase::TDBXDataBase() : FSQLConnection(new TSQLConnection()) {}

// Unregistering comes first so that no lookup can pick up the connection while it is closing. A
// shared pointer obtained earlier keeps the connection object alive, but closed.
TDBXDataBase::~TDBXDataBase() {
  UnregisterSQLConnection(FSQLConnection.get());
  Close();
}

// Turns live levels into owed ones: count 2 with 1 already owed becomes count 0 with 3 owed. At
// count 0 it adds nothing, so repeated closes do not inflate the debt.
void TDBXDataBase::ForgetTransaction() {
  FLostLevels += FDBXTransactionID;
  FDBXTransaction.reset();
  FDBXTransactionID = 0;
}

void TDBXDataBase::StartTransaction() {
  ++FDBXTransactionID;
  if (FDBXTransactionID != 1) return;
  try {
    FDBXTransaction = FSQLConnection->BeginTransaction();
  } catch (...) {
    // No transaction began: a later start must try again.
    FDBXTransactionID = 0;
    throw;
  }
}

// After a close at count 2, two levels are owed: the next two commits each raise, and a third
// returns quietly.
void TDBXDataBase::Commit() {
  if (FDBXTransactionID == 0) {
    if (FLostLevels == 0) return;
    // Lowered before the raise, which leaves the function; otherwise the same level would be
    // reported again.
    --FLostLevels;
    RaiseTransactionLost();
  }
  if (FDBXTransactionID == 1) {
    if (!FSQLConnection->InTransaction()) {
      // The server or the network dropped the connection, and the transaction with it.
      EndLostTransaction();
      RaiseTransactionLost();
    }
    try {
      FSQLConnection->CommitFreeAndNil(FDBXTransaction);
    } catch (...) {
      // A transaction still active waits for the caller's rollback; one gone with the
      // connection ends here.
      if (!FSQLConnection->InTransaction()) EndLostTransaction();
      throw;
    }
  }
  // Reached after a successful outermost commit and for inner levels, where 3 becomes 2 without
  // touching the database.
  --FDBXTransactionID;
}

// Commit calls this at count 1 and then raises, so the level is dropped without being added to
// FLostLevels: the error already reports it. The count is cleared first, so it holds even if the
// rollback fails.
void TDBXDataBase::EndLostTransaction() noexcept {
  FDBXTransactionID = 0;
  try {
    // Tells the transaction's listeners that its work did not reach the database.
    FSQLConnection->RollbackFreeAndNil(FDBXTransaction);
  } catch (...) {
    // Nothing is left to roll back on a dropped connection.
  }
}

// An inner rollback undoes nothing by itself: count 2 becomes 1, and the transaction stays open
// until the outermost call ends it.
void TDBXDataBase::RollBack() {
  if (FDBXTransactionID == 0) {
    if (FLostLevels > 0) --FLostLevels;
    return;
  }
  if (FDBXTransactionID == 1) {
    try {
      FSQLConnection->RollbackFreeAndNil(FDBXTransaction);
    } catch (...) {
      // A rollback ends the transaction even when the server reports a failure. On a connection
      // that the failure found dropped, the transaction went with it: that is what the caller
      // asked for, and its error path must not meet a second error.
      FDBXTransactionID = 0;
      if (!FSQLConnection->Connected()) return;
      throw;
    }
  }
  // The count was positive on entry; the test keeps it from going below 0 if it was reset while
  // the rollback ran.
  if (FDBXTransactionID > 0) --FDBXTransactionID;
}

bool TDBXDataBase::InTransaction() { return FSQLConnection->InTransaction(); }

void TDBXDataBase::SetFetchAll(bool) {}

void TDBXDataBase::SetConnected(bool aValue) {
  if (!aValue) {
    Close();
    return;
  }
  // Comes first because an unsupported kind raises here, before the transaction levels are
  // touched.
  ApplyDatabaseUrl();
  // Connecting again ends what the old attachment had open.
  ForgetTransaction();
  FSQLConnection->Open();
}

// A further name adds an entry; earlier names stay registered until the object is destroyed.
void TDBXDataBase::SetConnectionName(const String& ConnectionName) { RegisterSQLConnection(ConnectionName, FSQLConnection); }

void TDBXDataBase::SetParams(TStrings* aValue) {
  if (aValue == nullptr) return;
  for (int i = 0; i < aValue->Count(); ++i) {
    const String name = aValue->Names(i);
    if (name.empty()) continue;
    // Server, user and password arrive through SetDatabaseURL, SetUserName and SetPassword
    // instead. The match ignores case but not spelling: "user name" is skipped, while "User_Name"
    // passes through.
    if (SameText(name, u"SERVER NAME") || SameText(name, u"USER NAME") || SameText(name, u"PASSWORD")) continue;
    FSQLConnection->SetParam(name, aValue->ValueFromIndex(i));
  }
}

void TDBXDataBase::Close() {
  try {
    FSQLConnection->Close();
  } catch (...) {
  }
  // Runs after a failed close as well, so the levels become owed in either case.
  ForgetTransaction();
}

void TDBXDataBase::Open() { SetConnected(true); }

bool TDBXDataBase::Connected() { return FSQLConnection->Connected(); }

String TDBXDataBase::GetServerVersion() { return FSQLConnection->ServerVersion(); }

String TDBXDataBase::SetSavepoint() { return FSQLConnection->SetSavepoint(); }

void TDBXDataBase::RollbackToSavepoint(const String& Name) { FSQLConnection->RollbackToSavepoint(Name); }

void TDBXDataBase::ReleaseSavepoint(const String& Name) { FSQLConnection->ReleaseSavepoint(Name); }

// The pointer form of the cast yields null for other exception types, which therefore count as no
// conflict.
bool TDBXDataBase::IsLockConflict(const Exception& Error) {
  const auto* sqlError = dynamic_cast<const ESqlError*>(&Error);
  return sqlError != nullptr && sqlError->IsLockConflict();
}

void TDBXDataBase::CheckFieldText(StringView Text, const String& Field) {
  const SqlConnection* driver = FSQLConnection->Driver();
  // Both tests are needed, since a driver object may be present while the connection is closed.
  if (driver != nullptr && FSQLConnection->Connected()) driver->CheckText(Text, SqlTextHolder::Field, Field);
}

TDateTimeRange TDBXDataBase::DateRange() {
  const SqlConnection* driver = FSQLConnection->Driver();
  return driver != nullptr && FSQLConnection->Connected() ? driver->DateRange() : kCalendarRange;
}

// Unlike DateRange, this does not require an open connection: the version is read whenever a
// driver object is present.
std::uint64_t TDBXDataBase::SchemaVersion() {
  const SqlConnection* driver = FSQLConnection->Driver();
  return driver != nullptr ? driver->SchemaVersion() : 0;
}

void TDBXDataBase::AddTransactionListener(TTransactionEndListener* Listener) {
  FSQLConnection->AddTransactionListener(Listener);
}

void TDBXDataBase::RemoveTransactionListener(TTransactionEndListener* Listener) noexcept {
  FSQLConnection->RemoveTransactionListener(Listener);
}

void TDBXDataBase::SetLoginPrompt(bool aValue) { FSQLConnection->SetLoginPrompt(aValue); }

void TDBXDataBase::SetDatabaseURL(const String& aValue) {
  FDatabaseURL = aValue;
  Close();
}

// Call this before SetParams: the fixed lines written here would overwrite caller values of the
// same name, such as SQLDialect.
void TDBXDataBase::SetDatabaseKind(TNqDatabaseKind aValue) {
  if (aValue == FDatabaseKind) return;
  Close();
  FDatabaseKind = aValue;
  TSQLConnection& connection = *FSQLConnection;
  switch (aValue) {
    case TNqDatabaseKind::dkUnknown: return;
    case TNqDatabaseKind::dkInterbase:
      connection.SetDriverName(u"Firebird");
      for (const DriverLine& line : kFirebirdLines) connection.SetParam(String(line.name), String(line.value));
      return;
    case TNqDatabaseKind::dkMSSQL:
      connection.SetDriverName(u"DevartSQLServer");
      connection.SetLibraryName(u"dbexpsda40.dll");
      connection.SetGetDriverFunc(u"getSQLDriverSQLServer");
      connection.SetVendorLib(u"sqloledb.dll");
      for (const DriverLine& line : kSqlServerLines) connection.SetParam(String(line.name), String(line.value));
      return;
    default: throw Exception(u"TDBXDataBase.SetDatabaseKind DatabaseKind não suportado");
  }
}

void TDBXDataBase::SetUserName(const String& aValue) { FSQLConnection->SetParam(u"User_Name", aValue); }

void TDBXDataBase::SetPassword(const String& aValue) {
  TStringList& params = FSQLConnection->Params();
  if (!aValue.empty()) {
    FSQLConnection->SetParam(u"PASSWORD", aValue);
    return;
  }
  // SetParam with an empty value would remove the line, so the empty password is written straight
  // into the list.
  const int line = params.IndexOfName(u"PASSWORD");
  if (line >= 0) params.SetStrings(line, u"PASSWORD=");
}

String TDBXDataBase::ParamsForLog() const { return FSQLConnection->ParamsForLog(); }

void TDBXDataBase::ApplyDatabaseUrl() {
  switch (FDatabaseKind) {
    // The URL goes in whole, colons included.
    case TNqDatabaseKind::dkInterbase: FSQLConnection->SetParam(u"Database", FDatabaseURL); return;
    case TNqDatabaseKind::dkMSSQL: {
      std::vector<String> pieces;
      std::size_t start = 0;
      // Splits at each colon: "srv:sales" gives host "srv" and database "sales", and pieces after
      // the second are ignored. An empty URL still yields one empty piece, so pieces[0] always
      // exists.
      for (;;) {
        const std::size_t colon = FDatabaseURL.find(u':', start);
        pieces.push_back(FDatabaseURL.substr(start, colon == String::npos ? String::npos : colon - start));
        if (colon == String::npos) break;
        start = colon + 1;
      }
      FSQLConnection->SetParam(u"HostName", pieces[0]);
      // Without a colon the database value is empty, which removes the parameter and so clears one
      // left from an earlier URL.
      FSQLConnection->SetParam(u"Database", pieces.size() > 1 ? pieces[1] : String());
      return;
    }
    default: throw Exception(u"TDBXDataBase.ApplyDatabaseUrl DatabaseKind não suportado");
  }
}
