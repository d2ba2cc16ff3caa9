#include "framework/data/drivers/FirebirdConnection.h"

#include <exception>
#include <type_traits>

#include "framework/data/drivers/FirebirdDatabaseUrl.h"
#include "framework/data/drivers/FirebirdStatement.h"
#include "framework/data/drivers/FirebirdSupport.h"
#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlParamLines.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/TemporaryLink.h"

static_assert(std::is_same_v<FB_API_HANDLE, unsigned int>, "FirebirdConnection::Handle must match FB_API_HANDLE");
static_assert(std::is_same_v<ISC_STATUS, std::intptr_t>, "FirebirdConnection::Status must match ISC_STATUS");

namespace {

// Database parameter block, version 1: tag, one length byte, value.
class ParamBlock {
 public:
  ParamBlock() { bytes_ += static_cast<char>(isc_dpb_version1); }
  void AddText(char tag, const RawByteString& value, const char* what) {
    if (value.size() > 255) throw EDatabaseError(Utf8ToString(what) + u" is too long");
    bytes_ += tag;
    bytes_ += static_cast<char>(value.size());
    bytes_ += value;
  }
  void AddInt(char tag, int value) {
    bytes_ += tag;
    bytes_ += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
  }
  void AddFlag(char tag) {
    bytes_ += tag;
    bytes_ += static_cast<char>(0);
  }
  const RawByteString& Bytes() const { return bytes_; }

 private:
  RawByteString bytes_;
};

// The name the client is given for a database URL (ChooseFirebirdLocalPath), with the link that
// stands behind it until the attachment is made. The engine opens the file itself, by whichever
// name: its locks go by the file, so every name meets the same database.
class ClientPath {
 public:
  explicit ClientPath(const String& url) : name_(url) {
    if (NamesDatabaseServer(url)) return;
    const String real = RealPath(url);
    const String folder = RealPath(FolderOf(real.empty() ? ExpandFileName(url) : real));
    switch (ChooseFirebirdLocalPath(url, real, folder)) {
      case FirebirdLocalPath::AsGiven:
        break;
      case FirebirdLocalPath::Resolved:
        name_ = real;
        break;
      case FirebirdLocalPath::LinkBeside:
        try {
          link_ = std::make_unique<TemporaryHardLink>(real, folder, kPrefix, kSuffix);
          name_ = link_->Path();
        } catch (const EInOutError& e) {
          // No link here (a folder this process cannot write, ...): the path as given, which a
          // host in a UTF-8 locale still opens.
          unreachable_ = u"Não foi possível abrir o banco de dados \"" + url +
                         u"\": o nome do arquivo tem caracteres que o locale deste processo não representa, e "
                         u"não foi possível criar na pasta o vínculo temporário que o substitui (a pasta precisa "
                         u"permitir gravação).|The database \"" +
                         url + u"\" cannot be opened: the name of the file \"" + real +
                         u"\" holds characters the process's locale cannot pass to the Firebird client, and no "
                         u"temporary link could be made in its folder: " +
                         e.Message();
        }
        break;
      case FirebirdLocalPath::AbsentBeside:
        name_ = IncludeTrailingPathDelimiter(folder) + kPrefix + RandomName(16) + kSuffix;
        break;
      case FirebirdLocalPath::FolderNotPlain:
        unreachable_ = u"Não foi possível abrir o banco de dados \"" + url +
                       u"\": o nome da pasta que o contém tem caracteres que o locale deste processo não "
                       u"representa (use um locale UTF-8 ou uma pasta de nome ASCII).|The database \"" +
                       url + u"\" cannot be opened: the name of its folder \"" + folder +
                       u"\" holds characters the process's locale cannot pass to the Firebird client";
        break;
    }
  }
  const String& Name() const noexcept { return name_; }
  // Why the client may refuse Name() in this locale, where no plain name stands for it: the
  // message for that refusal, "" when a plain name stands or none is needed.
  const String& Unreachable() const noexcept { return unreachable_; }

 private:
  static constexpr const Char* kPrefix = u".daruz-";
  static constexpr const Char* kSuffix = u".fdb";

  // An absolute path's folder ("/" for the root); a name may hold a backslash.
  static String FolderOf(const String& path) {
    const std::size_t slash = path.rfind(u'/');
    return slash == 0 || slash == String::npos ? String(u"/") : path.substr(0, slash);
  }

  String name_;
  String unreachable_;
  std::unique_ptr<TemporaryHardLink> link_;
};

}  // namespace

FirebirdConnection::FirebirdConnection()
    : SqlConnection(u"Firebird"), charset_(std::make_unique<FirebirdCharset>()) {}

FirebirdConnection::~FirebirdConnection() { Close(); }

void FirebirdConnection::CheckConnected() const {
  if (!Connected()) throw EDatabaseError(u"Not connected");
}

void FirebirdConnection::Fail(const Status* status) {
  try {
    RaiseFirebirdError(status, *charset_);
  } catch (const ESqlError& error) {
    NoteFailure(error);
    throw;
  }
}

void FirebirdConnection::NoteFailure(const ESqlError& error) noexcept {
  if (db_ && error.IsConnectionLost()) lost_ = true;
}

void FirebirdConnection::Open() {
  Close();
  const TStrings& params = Params();
  String url = ParamValue(params, u"Database");
  if (url.empty()) throw EDatabaseError(u"No database given (parameter Database)");
  FirebirdCharset charset = FirebirdCharset::FromName(ParamValue(params, u"ServerCharSet"));
  String dialectText = ParamValue(params, u"SQLDialect", u"3");
  int dialect = StrToIntDef(dialectText, 0);
  if (dialect != 1 && dialect != 3) throw EDatabaseError(u"Invalid SQLDialect: " + dialectText);

  ParamBlock dpb;
  // Names and passwords travel in the connection's character set.
  String user = ParamValue(params, u"User_Name");
  if (!user.empty()) dpb.AddText(isc_dpb_user_name, charset.Encode(user), "User_Name");
  int passwordLine = params.IndexOfName(u"Password");
  if (passwordLine >= 0) {
    String password = params.ValueFromIndex(passwordLine);
    if (!password.empty()) dpb.AddText(isc_dpb_password, charset.Encode(password), "Password");
  }
  String role = ParamValue(params, u"RoleName");
  if (!role.empty() && !SameText(role, u"RoleName"))
    dpb.AddText(isc_dpb_sql_role_name, charset.Encode(role), "RoleName");
  dpb.AddText(isc_dpb_lc_ctype, charset.ServerName(), "ServerCharSet");
  dpb.AddInt(isc_dpb_sql_dialect, dialect);
  dpb.AddFlag(isc_dpb_utf8_filename);
  dpb.AddText(isc_dpb_config, ProvidersConfig(url), "Providers");

  const ClientPath client(url);
  RawByteString path = StringToUtf8(client.Name());
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_attach_database(status, 0, path.c_str(), &db, static_cast<short>(dpb.Bytes().size()), dpb.Bytes().data());
  if (StatusFailed(status)) {
    // Only the locale's refusal has that cause: in a UTF-8 locale such a path opens, or fails, as
    // any other.
    if (!client.Unreachable().empty() && StatusHas(status, isc_transliteration_failed))
      throw EDatabaseError(client.Unreachable());
    RaiseFirebirdError(status, charset, client.Name(), url);
  }
  db_ = db;
  dialect_ = dialect;
  *charset_ = charset;
}

void FirebirdConnection::Close() noexcept {
  if (!db_) return;
  // On a dropped attachment these calls fail; each still frees the client's side of its handle.
  ReleaseStatementHandles();
  if (tr_) EndTransaction(tr_, false);
  ISC_STATUS_ARRAY status;
  isc_db_handle db = db_;
  isc_detach_database(status, &db);
  db_ = 0;
  lost_ = false;
}

FirebirdConnection::Handle FirebirdConnection::BeginTransaction(bool readOnly) {
  CheckConnected();
  unsigned short length;
  const char* tpb = TransactionBlock(readOnly, length);
  ISC_STATUS_ARRAY status;
  isc_tr_handle tr = 0;
  isc_db_handle db = db_;
  isc_start_transaction(status, &tr, 1, &db, length, tpb);
  if (StatusFailed(status)) Fail(status);
  return tr;
}

void FirebirdConnection::EndTransaction(Handle& tr, bool commit) {
  ISC_STATUS_ARRAY status;
  isc_tr_handle handle = tr;
  if (commit) {
    isc_commit_transaction(status, &handle);
    // A failed commit leaves the transaction active (unless the attachment is gone with it).
    if (StatusFailed(status)) Fail(status);
    tr = 0;
    return;
  }
  isc_rollback_transaction(status, &handle);
  tr = 0;
}

void FirebirdConnection::StartTransaction() {
  CheckConnected();
  if (tr_) throw EDatabaseError(u"A transaction is already active");
  tr_ = BeginTransaction(false);
}

void FirebirdConnection::Commit() {
  if (!tr_) return;
  if (lost_) {
    tr_ = 0;
    DropKeptStatements();
    RaiseTransactionLost();
  }
  BufferTransactionCursors();
  EndTransaction(tr_, true);
  DropKeptStatements();
}

void FirebirdConnection::Rollback() {
  if (!tr_) return;
  if (lost_) {
    tr_ = 0;
    DropKeptStatements();
    return;
  }
  std::exception_ptr bufferError;
  try {
    BufferTransactionCursors();
  } catch (...) {
    bufferError = std::current_exception();
  }
  ISC_STATUS_ARRAY status;
  isc_tr_handle handle = tr_;
  isc_rollback_transaction(status, &handle);
  tr_ = 0;
  DropKeptStatements();
  if (StatusFailed(status)) Fail(status);
  if (bufferError) std::rethrow_exception(bufferError);
}

void FirebirdConnection::ExecuteSavepoint(SqlSavepointAction action, const String& name) {
  const RawByteString sql = charset_->Encode(SavepointSql(action, name, SqlSavepointDialect::Standard));
  ISC_STATUS_ARRAY status;
  isc_db_handle db = db_;
  isc_tr_handle tr = tr_;
  isc_dsql_execute_immediate(status, &db, &tr, static_cast<unsigned short>(sql.size()), sql.c_str(),
                             static_cast<unsigned short>(dialect_), nullptr);
  if (StatusFailed(status)) Fail(status);
}

String FirebirdConnection::ServerVersion() {
  CheckConnected();
  const char items[] = {isc_info_firebird_version, isc_info_end};
  char answer[512];
  ISC_STATUS_ARRAY status;
  isc_db_handle db = db_;
  isc_database_info(status, &db, sizeof items, items, sizeof answer, answer);
  if (StatusFailed(status)) Fail(status);
  // Item, 2-byte length, count of texts, then each text as a length byte and its bytes; the
  // first text is the engine's own.
  const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
  const auto itemLength = static_cast<std::size_t>(isc_vax_integer(answer + 1, 2));
  if (bytes[0] != isc_info_firebird_version || itemLength < 2 || 3 + itemLength > sizeof answer || bytes[3] == 0 ||
      2 + std::size_t{bytes[4]} > itemLength)
    throw EDatabaseError(u"No version in the database information");
  // The engine names itself in ASCII.
  return Win1252ToString(RawByteString(answer + 5, bytes[4]));
}

TDateTimeRange FirebirdConnection::DateRange() const { return kFirebirdDateRange; }

void FirebirdConnection::CheckText(StringView text, SqlTextHolder holder, StringView name) const {
  charset_->Check(text, holder, name);
}

std::unique_ptr<SqlStatement> FirebirdConnection::CreateStatement() {
  return std::make_unique<FirebirdStatement>(this);
}
