#pragma once
// TUnidadeEstoque: one unit of work on a connection, for the stock-balance engine and the stock
// documents. Outside a transaction it starts one; inside the caller's (the host's) the
// connection only counts the nesting, so a savepoint marks where the unit's work begins: a
// failure takes back that work and leaves the caller's.
#include <memory>

#include "platform/Types.h"

class TNqServerConnection;
class TSQLConnection;

class TUnidadeEstoque {
 public:
  // Starts the unit on Conexao; ENqServerMissing without a connection.
  explicit TUnidadeEstoque(TNqServerConnection* Conexao);
  TUnidadeEstoque(const TUnidadeEstoque&) = delete;
  TUnidadeEstoque& operator=(const TUnidadeEstoque&) = delete;
  // An unfinished unit is taken back.
  ~TUnidadeEstoque();

  // Keeps the unit's work (commits when the unit started the transaction). A failing commit
  // leaves the unit open: the destructor then takes it back.
  void Confirma();

 private:
  void Desfaz() noexcept;

  TNqServerConnection* fConexao;
  std::shared_ptr<TSQLConnection> fSQLConnection;
  String fSavepoint;
  bool fAberta = true;
};
