#pragma once
// TUnidadeEstoque: the unit of work (TUnidadeTrabalho) of the stock-balance engine and the
// stock documents.
#include "facade/VtUnidadeTrabalho.h"

class TUnidadeEstoque : public TUnidadeTrabalho {
 public:
  // Starts the unit on Conexao; ENqServerMissing without a connection.
  explicit TUnidadeEstoque(TNqServerConnection* Conexao)
      : TUnidadeTrabalho(Conexao, u"ReprocessaSaldosLote Server is Missing") {}
};
