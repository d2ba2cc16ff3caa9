/*
 * Creates a Firebird database in a fresh temporary folder through the client's C API, runs scripts
 * and single-value queries on it, and deletes the folder at the end. The members share one
 * attachment handle; zero means detached, and scripts, queries and the move attach again on
 * demand. A script is split into statements, each converted to Windows-1252 and run in its own
 * transaction; one refused for answering rows is run again through a cursor. Errors in the status
 * vector become std::runtime_error. Helpers at the end join the source tree's SQL scripts and
 * build the one database a test process shares.
 */
#include "EmbeddedDatabase.h"

#include <ibase.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Types.h"

namespace {

// Each fb_interpret call yields one message and moves p on, until it returns 0; p is a copy, so
// the caller's vector can be read again.
std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  const ISC_STATUS* p = status;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
    if (!text.empty()) text += "\n";
    text += buffer;
  }
  return text;
}

// An error has 1 in the first cell and a nonzero code in the second; a vector with warnings only
// has 0 there and passes.
void Check(const ISC_STATUS* status, const std::string& what) {
  if (status[0] == 1 && status[1] != 0) throw std::runtime_error(what + ": " + StatusText(status));
}

// Statements end at ";", or at the terminator a "set term <t> <old>" statement names (as in
// isql), so a trigger's body can hold its own.
std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::string current;
  std::string terminator = ";";
  // The quote character that is open, 0 outside quotes. A doubled quote, as in 'it''s', closes and
  // reopens at once, so the text comes through unchanged.
  char quote = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (quote) {
      current += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      // The newline takes the comment's place, so the words on either side of it stay apart.
      current += '\n';
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (script.compare(i, terminator.size(), terminator) == 0) {
      // Stops on the terminator's last character, since the loop's own ++i steps past it.
      i += terminator.size() - 1;
      std::istringstream words(current);
      std::string set, term, next;
      // With "set term ^ ;" current holds "set term ^ ", so the terminator becomes "^" and nothing
      // is sent to the server. "set term ; ^" switches back the same way.
      if (words >> set >> term >> next && strcasecmp(set.c_str(), "set") == 0 && strcasecmp(term.c_str(), "term") == 0)
        terminator = next;
      else
        out.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  // The last statement needs no terminator; if only blanks are left, the loop below drops them.
  out.push_back(current);
  std::vector<std::string> result;
  for (auto& s : out) {
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    auto last = s.find_last_not_of(" \t\r\n");
    result.push_back(s.substr(first, last - first + 1));
  }
  return result;
}

std::string ToServerText(const std::string& utf8) { return StringToWin1252(Utf8ToString(utf8)); }

// Whether the server refused Status's statement for answering rows where none were asked for.
bool AnswersRows(const ISC_STATUS* status) {
  // Items take two cells, a type and a value, except isc_arg_cstring, which takes three: type,
  // length and address. A wrong step would read a value as a type.
  for (const ISC_STATUS* item = status; *item != isc_arg_end; item += item[0] == isc_arg_cstring ? 3 : 2)
    if (item[0] == isc_arg_gds && item[1] == isc_dsql_sqlda_err) return true;
  return false;
}

// Runs Text, a statement that answers rows (a query, a block that suspends), in Tr, reading its
// rows to the end as isql does and dropping them.
void RunDroppingRows(isc_db_handle* db, isc_tr_handle* tr, const std::string& text, const std::string& statement) {
  // The transaction stays the caller's to commit or roll back. Text is what the server gets;
  // statement is the UTF-8 original, used in error messages only.
  ISC_STATUS_ARRAY status;
  isc_stmt_handle stmt = 0;
  isc_dsql_allocate_statement(status, db, &stmt);
  Check(status, "allocate");
  try {
    // Room for one column is a first guess; prepare puts the true count in sqld. With three
    // columns, sqld 3 exceeds sqln 1, so the area is rebuilt for three and described again.
    std::vector<char> sqldaMem(XSQLDA_LENGTH(1));
    auto* out = reinterpret_cast<XSQLDA*>(sqldaMem.data());
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    isc_dsql_prepare(status, tr, &stmt, 0, text.c_str(), 3, out);
    Check(status, "prepare " + statement);
    if (out->sqld > out->sqln) {
      // Copied first, because the assign below wipes the memory that out points into.
      const short columns = out->sqld;
      sqldaMem.assign(XSQLDA_LENGTH(columns), 0);
      out = reinterpret_cast<XSQLDA*>(sqldaMem.data());
      out->version = SQLDA_VERSION1;
      out->sqln = columns;
      isc_dsql_describe(status, &stmt, 1, out);
      Check(status, "describe " + statement);
    }
    // Every column read as text.
    std::vector<std::vector<char>> data(static_cast<std::size_t>(out->sqld));
    std::vector<short> nulls(static_cast<std::size_t>(out->sqld));
    for (short i = 0; i < out->sqld; ++i) {
      XSQLVAR& var = out->sqlvar[i];
      // The odd type code marks the column as nullable, so the server reports nulls through
      // sqlind. A VARYING buffer starts with a two-byte length, hence sqllen + 2 bytes.
      var.sqltype = SQL_VARYING + 1;
      var.sqllen = 32000;
      var.sqlsubtype = 0;
      data[static_cast<std::size_t>(i)].resize(var.sqllen + 2);
      var.sqldata = data[static_cast<std::size_t>(i)].data();
      var.sqlind = &nulls[static_cast<std::size_t>(i)];
    }
    isc_dsql_execute(status, tr, &stmt, 1, nullptr);
    Check(status, statement);
    ISC_STATUS rc = 0;
    // Fetch answers 0 for a row and 100 after the last one; anything else is an error. A block
    // that suspends goes on only when the next row is asked for, so stopping early would leave the
    // rest of it undone.
    while ((rc = isc_dsql_fetch(status, &stmt, 1, out)) == 0) {
    }
    if (rc != 100) Check(status, statement);
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
  } catch (...) {
    // A second status array for the cleanup, whose outcome is dropped: the exception under way
    // already carries the server's message.
    ISC_STATUS_ARRAY ignored;
    isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    throw;
  }
}

}  // namespace

struct EmbeddedDatabase::Impl {
  isc_db_handle db = 0;
};

EmbeddedDatabase::EmbeddedDatabase(const std::string& ddl) : impl_(std::make_unique<Impl>()) {
  std::string base = std::filesystem::temp_directory_path().string() + "/daruz-testdb-XXXXXX";
  // mkdtemp writes the folder's name over the X's, so it needs a writable buffer ending in a zero
  // byte.
  std::vector<char> templ(base.begin(), base.end());
  templ.push_back('\0');
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
  dir_ = templ.data();
  path_ = dir_ + "/test.fdb";

  ISC_STATUS_ARRAY status;
  isc_tr_handle tr = 0;
  std::string sql = "CREATE DATABASE '" + path_ +
                    "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252";
  // CREATE DATABASE starts from zero handles and fills in the attachment's, so the object begins
  // its life attached.
  isc_dsql_execute_immediate(status, &impl_->db, &tr, 0, sql.c_str(), 3, nullptr);
  Check(status, "create database " + path_);
  if (!ddl.empty()) ExecuteScript(ddl);
}

EmbeddedDatabase::~EmbeddedDatabase() {
  // The engine must let go of the file before its folder is removed. The error_code overload keeps
  // a failed removal from throwing out of the destructor.
  Detach();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void EmbeddedDatabase::Detach() {
  if (impl_->db) {
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &impl_->db);
    // Zeroed whatever the detach answered, so the next use attaches afresh and a second Detach
    // does nothing.
    impl_->db = 0;
  }
}

namespace {

// The parameter block is a version byte followed by items of tag, one-byte length and value: the
// user name goes in as its tag, 6, "SYSDBA". A value can therefore hold at most 255 bytes.
void Attach(const std::string& path, isc_db_handle* db, bool asyncWrites = false) {
  std::string dpb;
  dpb += static_cast<char>(isc_dpb_version1);
  auto add = [&](char tag, const std::string& value) {
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  add(isc_dpb_user_name, "SYSDBA");
  add(isc_dpb_lc_ctype, "WIN1252");
  if (asyncWrites) add(isc_dpb_force_write, std::string(1, '\0'));
  ISC_STATUS_ARRAY status;
  isc_attach_database(status, 0, path.c_str(), db, static_cast<short>(dpb.size()), dpb.data());
  Check(status, "attach " + path);
}

}  // namespace

void EmbeddedDatabase::MoveTo(const std::string& fileName) {
  // Attached before the rename, under the old name. The open attachment goes on working, since a
  // rename within a folder leaves open files pointing at the same data.
  if (!impl_->db) Attach(path_, &impl_->db);
  const std::string moved = dir_ + "/" + fileName;
  std::filesystem::rename(path_, moved);
  path_ = moved;
}

void EmbeddedDatabase::DisableForcedWrites() {
  // The switch travels as an attach parameter, so an attachment already open has to be given up
  // first.
  Detach();
  Attach(path_, &impl_->db, true);
}

// Stops at the first statement that fails and rolls back that one alone; the statements before it
// stay committed.
void EmbeddedDatabase::ExecuteScript(const std::string& script) {
  if (!impl_->db) Attach(path_, &impl_->db);
  for (const auto& statement : SplitStatements(script)) {
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &impl_->db, 0, nullptr);
    Check(status, "start transaction");
    std::string text = ToServerText(statement);
    isc_dsql_execute_immediate(status, &impl_->db, &tr, 0, text.c_str(), 3, nullptr);
    // The text is taken now, while status still describes this statement; an empty message means
    // success from here on.
    std::string message = status[0] == 1 && status[1] != 0 ? StatusText(status) : std::string();
    if (!message.empty() && AnswersRows(status)) {
      try {
        RunDroppingRows(&impl_->db, &tr, text, statement);
        // The second run succeeded, so the refusal is forgotten and the transaction commits below.
        message.clear();
      } catch (const std::runtime_error& e) {
        message = e.what();
      }
    }
    if (!message.empty()) {
      ISC_STATUS_ARRAY ignored;
      isc_rollback_transaction(ignored, &tr);
      throw std::runtime_error(statement + ": " + message);
    }
    isc_commit_transaction(status, &tr);
    Check(status, "commit");
  }
}

std::string EmbeddedDatabase::QueryText(const std::string& sql) {
  if (!impl_->db) Attach(path_, &impl_->db);
  ISC_STATUS_ARRAY status;
  isc_tr_handle tr = 0;
  isc_start_transaction(status, &tr, 1, &impl_->db, 0, nullptr);
  Check(status, "start transaction");
  isc_stmt_handle stmt = 0;
  std::string result;
  try {
    isc_dsql_allocate_statement(status, &impl_->db, &stmt);
    Check(status, "allocate");
    std::vector<char> sqldaMem(XSQLDA_LENGTH(1));
    auto* out = reinterpret_cast<XSQLDA*>(sqldaMem.data());
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    std::string text = ToServerText(sql);
    isc_dsql_prepare(status, &tr, &stmt, 0, text.c_str(), 3, out);
    Check(status, "prepare " + sql);
    XSQLVAR& var = out->sqlvar[0];
    // Fetch everything as text: ask the server to cast by describing as VARCHAR.
    var.sqltype = SQL_VARYING + 1;
    var.sqllen = 32000;
    var.sqlsubtype = 0;
    std::vector<char> data(var.sqllen + 2);
    short nullInd = 0;
    var.sqldata = data.data();
    var.sqlind = &nullInd;
    isc_dsql_execute(status, &tr, &stmt, 1, nullptr);
    Check(status, "execute " + sql);
    ISC_STATUS rc = isc_dsql_fetch(status, &stmt, 1, out);
    if (rc == 0) {
      if (nullInd < 0) {
        result = "<null>";
      } else {
        unsigned short len;
        // The first two bytes hold the length in the machine's own byte order and the characters
        // follow from offset 2: "abc" has length 3 and occupies bytes 2 to 4.
        std::memcpy(&len, data.data(), sizeof len);
        result = StringToUtf8(Win1252ToString(std::string(data.data() + 2, len)));
      }
    } else if (rc != 100) {
      Check(status, "fetch " + sql);
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
  } catch (...) {
    ISC_STATUS_ARRAY ignored;
    // The handle is still zero when the allocation itself failed, and then there is nothing to
    // free.
    if (stmt) isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    isc_rollback_transaction(ignored, &tr);
    throw;
  }
  return result;
}

bool EmbeddedDatabase::WaitForRunningStatement(const std::string& text, std::chrono::milliseconds bound) {
  std::string literal;
  // Doubles each apostrophe so that the text cannot end the SQL literal early: it's becomes it''s.
  for (const char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  // The query's own text contains the words it looks for, so without leaving out the current
  // connection it would find itself.
  const std::string sql =
      "select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$ATTACHMENT_ID <> current_connection "
      "and MON$SQL_TEXT containing '" + literal + "'";
  const auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (QueryText(sql) != "0") return true;  // each query a transaction of its own: a fresh view
    // Tested after the query, so even a bound of zero gets one look.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {

// The scripts of db/firebird whose file names sort below "900" (Schema) or from it on (the demo's
// rows), joined in file-name order.
std::string Scripts(bool Schema) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(DARUZ_SOURCE_DIR "/db/firebird")) {
    const std::filesystem::path& path = entry.path();
    // Names compare as text: "010_a.sql" sorts below "900", while "900_a.sql", being longer than
    // its equal beginning, does not.
    if (path.extension() == ".sql" && (path.filename().string() < "900") == Schema) files.push_back(path);
  }
  // A directory is listed in no fixed order. The files share one folder, so sorting the paths
  // sorts the names.
  std::sort(files.begin(), files.end());
  std::string script;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    script += buffer.str();
    // Keeps a last line without a newline, perhaps a "--" comment, from swallowing the next
    // script's first line.
    script += "\n";
  }
  return script;
}

}  // namespace

std::string SchemaScripts() { return Scripts(true); }

std::string DemoScripts() { return Scripts(false); }

EmbeddedDatabase& SharedTestDatabase() {
  // The lambda runs once, even with several threads calling. If it throws, the static stays unset
  // and the next call tries again.
  static EmbeddedDatabase* db = [] {
    std::string ddl;
    const char* schema = std::getenv("DARUZ_TEST_SCHEMA");
    std::string path = schema ? schema : DARUZ_SOURCE_DIR "/db/test_schema.sql";
    std::ifstream in(path);
    // A schema file that cannot be opened leaves ddl empty, which gives a database without tables
    // of its own.
    if (in) {
      std::stringstream buffer;
      buffer << in.rdbuf();
      ddl = buffer.str();
    }
    static EmbeddedDatabase instance(ddl);
    return &instance;
  }();
  return *db;
}
