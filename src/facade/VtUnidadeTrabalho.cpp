#include "facade/VtUnidadeTrabalho.h"

#include "framework/backend/DBXConnection.h"
#include "framework/backend/NqDBXDataBase.h"
#include "framework/data/NqCustomQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"

TUnidadeTrabalho::TUnidadeTrabalho(TNqServerConnection* Conexao, const String& SemConexao) : fConexao(Conexao) {
  if (fConexao == nullptr) throw ENqServerMissing(SemConexao);
  const bool dentroDoChamador = fConexao->InTransaction();
  fConexao->StartTransaction();
  if (!dentroDoChamador) return;
  auto* banco = dynamic_cast<TDBXDataBase*>(fConexao->DataBase());
  if (banco == nullptr || !banco->SQLConnection()) return;
  try {
    fSavepoint = banco->SQLConnection()->SetSavepoint();
    fSQLConnection = banco->SQLConnection();
  } catch (...) {
    fConexao->Rollback();
    throw;
  }
}

TUnidadeTrabalho::~TUnidadeTrabalho() {
  if (fAberta) Desfaz();
}

void TUnidadeTrabalho::Confirma() {
  if (fSQLConnection) {
    fSQLConnection->ReleaseSavepoint(fSavepoint);
    fSQLConnection.reset();
  }
  fConexao->Commit();
  fAberta = false;
}

void TUnidadeTrabalho::Desfaz() noexcept {
  if (!fAberta) return;
  fAberta = false;
  try {
    if (fSQLConnection) fSQLConnection->RollbackToSavepoint(fSavepoint);
  } catch (...) {
    // The unit's own error is the one the caller needs; the caller ends its transaction.
  }
  try {
    fConexao->Rollback();
  } catch (...) {
    // As above: the transaction ends with the connection either way.
  }
}
