#pragma once
// Reuse of statements (per connection) and look-ups (per thread) while postings are generated and
// sent.
//
// - TEscopoConsultas: while one lives on the calling thread, the readers' selects (and the
//   dispatch's statements on the link tables) run on queries kept prepared, one per SQL text, on
//   the scope's connection (the one a scope was handed, the innermost such; else the current
//   connection), so a text that comes again (the same select for the next record, its
//   key a bound parameter) is not compiled again. The queries stay with their connection when the
//   scope ends, so the next generation on that connection finds them prepared: at most 32 texts a connection (the one used longest ago
//   goes), freed with the connection, made again after it reconnected or ran a schema change
//   (one made through another connection is seen once this one reconnects, or when it makes a
//   kept select fail, see PercorreConsulta). They hold no rows between uses, so a caller's commit
//   or rollback leaves nothing in them to go stale. The generator opens one per generation.
// - TEscopoBuscas: while one lives on the calling thread, the account look-ups answer a key they
//   already read from memory. The generator opens one per generation (it only reads, so nothing
//   it reads changes meanwhile); nothing is remembered past the outermost scope, so a caller's
//   later writes or rollback are always seen by the next generation.
//
// Both are scopes of one thread: create and destroy them on that thread, innermost first. A
// connection's kept queries are used only by the thread that uses the connection.
#include <functional>
#include <utility>
#include <vector>

#include "platform/Types.h"

class TNqQuery;
class TNqServerConnection;

class TEscopoConsultas {
 public:
  // On the enclosing scope's connection (none: the current connection).
  TEscopoConsultas();
  // On Conexao, which outlives the scope: the dispatch hands the saving module's connection.
  explicit TEscopoConsultas(TNqServerConnection& Conexao);
  ~TEscopoConsultas();
  TEscopoConsultas(const TEscopoConsultas&) = delete;
  TEscopoConsultas& operator=(const TEscopoConsultas&) = delete;

 private:
  TNqServerConnection* fAnterior;
};

// The connection the calling thread's statements run on: the innermost TEscopoConsultas's,
// else the current connection (DefaultServerConnection).
TNqServerConnection* ConexaoDasConsultas();

class TEscopoBuscas {
 public:
  TEscopoBuscas();
  ~TEscopoBuscas();
  TEscopoBuscas(const TEscopoBuscas&) = delete;
  TEscopoBuscas& operator=(const TEscopoBuscas&) = delete;
};

// Parameter values of a select: (name without the colon, text value).
using TParametrosConsulta = std::vector<std::pair<String, String>>;

// A date (days since 1899-12-30, time ignored) as the database reads a text parameter.
String DataParametro(TDateTime Data);

// Opens SQL with Parametros bound on ConexaoDasConsultas and calls Registro with the query on
// each row, first to last; the query is closed when this returns or raises. Inside a
// TEscopoConsultas the query is the connection's kept one of that text (a fresh one while it is
// already in use); outside, a fresh auto-query freed at the end. A kept query that fails before
// its first row is dropped and the select runs once more on a fresh one (a schema changed by
// another connection); other database errors pass, and a kept query that raised is dropped.
void PercorreConsulta(const String& SQL, const TParametrosConsulta& Parametros,
                      const std::function<void(TNqQuery& Registro)>& Registro);

// Executes SQL (an insert, update or delete) with Parametros bound, on a query kept as
// PercorreConsulta keeps a select's. A kept query that fails is dropped and the statement runs
// once more on a fresh one (a schema changed by another connection: a statement that fails
// changes nothing); a fresh one's failure passes.
void ExecutaComando(const String& SQL, const TParametrosConsulta& Parametros);

// The text of column Coluna of the first row of SQL (Parametros bound), "" when there is no row
// or the value is null; inside a TEscopoBuscas a text and values read before answer from memory.
String BuscaValor(const String& SQL, const TParametrosConsulta& Parametros, const String& Coluna);
