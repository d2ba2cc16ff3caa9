#pragma once
// TUnidadeTrabalho: one unit of work on a connection. Outside a transaction it starts one;
// inside the caller's (the host's) the connection only counts the nesting, so a savepoint marks
// where the unit's work begins: a failure takes back that work and leaves the caller's.
#include <memory>

#include "platform/Types.h"

class TNqServerConnection;
class TSQLConnection;

class TUnidadeTrabalho {
 public:
  // Starts the unit on Conexao; ENqServerMissing with SemConexao as its message without a
  // connection.
  TUnidadeTrabalho(TNqServerConnection* Conexao, const String& SemConexao);
  TUnidadeTrabalho(const TUnidadeTrabalho&) = delete;
  TUnidadeTrabalho& operator=(const TUnidadeTrabalho&) = delete;
  // An unfinished unit is taken back.
  ~TUnidadeTrabalho();

  // Keeps the unit's work (commits when the unit started the transaction). A failing commit
  // leaves the unit open: the destructor then takes it back.
  void Confirma();
  // Takes the unit's work back now; the destructor then does nothing.
  void Desfaz() noexcept;

 private:
  TNqServerConnection* fConexao;
  std::shared_ptr<TSQLConnection> fSQLConnection;
  String fSavepoint;
  bool fAberta = true;
};
