#pragma once
// A fresh Firebird database file, opened with the embedded engine (no server), in a
// private temporary folder that goes away with the object.
#include <chrono>
#include <memory>
#include <string>

class EmbeddedDatabase {
 public:
  // Creates the database (DEFAULT CHARACTER SET WIN1252) and runs `ddl`, if any.
  explicit EmbeddedDatabase(const std::string& ddl = "");
  ~EmbeddedDatabase();
  EmbeddedDatabase(const EmbeddedDatabase&) = delete;
  EmbeddedDatabase& operator=(const EmbeddedDatabase&) = delete;

  // Path of the database file (a URL without host: the embedded engine opens it).
  const std::string& Path() const { return path_; }
  // Runs a script of statements separated by ";" (outside quotes), or by the terminator a
  // "set term <t> ;" statement names, as isql does; each commits on its own. The rows a statement
  // answers (a query, a block that suspends) are read and dropped.
  // SQL text is UTF-8 and goes to the server as Windows-1252. Raises std::runtime_error with
  // the server's message on failure.
  void ExecuteScript(const std::string& sql);
  // Runs a query and returns the first column of the first row as UTF-8 text ("" when no row,
  // "<null>" for a null value).
  std::string QueryText(const std::string& sql);
  // Waits until a statement of another attachment whose text contains `text` (any case) runs,
  // as one waiting for a row that another transaction holds does (seen in the monitoring
  // tables); false when none ran within `bound`.
  bool WaitForRunningStatement(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(30));
  // Switches forced writes off in the database's header (pages are no longer flushed at each
  // commit): for tests that commit many short transactions. Visible to every later attachment.
  void DisableForcedWrites();
  // Disconnects the fixture's own attachment (so other attachments see no lock by it).
  void Detach();
  // Renames the file within its folder (Path() follows) and keeps the fixture's attachment: a
  // database at a name the client library cannot take in this process's locale is made at a
  // plain name and moved. The fixture attaches by such a name again only in a locale that has
  // its characters.
  void MoveTo(const std::string& fileName);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string dir_;
  std::string path_;
};

// The scripts of db/firebird numbered below 900 (the schema, without the demo data), joined in
// file-name order: the text to give EmbeddedDatabase for a database like the library's.
std::string SchemaScripts();
// The scripts numbered from 900 (the demo's rows), joined in file-name order: SchemaScripts() +
// DemoScripts() builds the demo database.
std::string DemoScripts();

// One database per test process, created on first use with the project's test schema
// (db/test_schema.sql when it exists) and removed when the process ends.
EmbeddedDatabase& SharedTestDatabase();
