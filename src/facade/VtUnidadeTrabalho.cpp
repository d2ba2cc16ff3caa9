#include "facade/VtUnidadeTrabalho.h"

#include "facade/VtFinanceiro.h"
#include "framework/data/NqCustomQuery.h"
#include "framework/data/NqServerConnection.h"

namespace {

TNqServerConnection& ConexaoExigida(TNqServerConnection* Conexao, const String& SemConexao) {
  if (Conexao == nullptr) throw ENqServerMissing(SemConexao);
  return *Conexao;
}

}  // namespace

TUnidadeTrabalho::TUnidadeTrabalho(TNqServerConnection* Conexao, const String& SemConexao, TAninhada Aninhada)
    : TUnidadeTrabalho(ConexaoExigida(Conexao, SemConexao), Aninhada) {}

TUnidadeTrabalho::TUnidadeTrabalho(TNqServerConnection& Conexao, TAninhada Aninhada) : fConexao(Conexao) {
  // Before the unit's first write, which some callers would retry or reword.
  VerificaEscritaDaFachadaAtuante(u"A unit of work", &fConexao);
  const bool dentroDoChamador = fConexao.InTransaction();
  fConexao.StartTransaction();
  if (!dentroDoChamador || Aninhada == TAninhada::Junta) return;
  try {
    fSavepoint = fConexao.SetSavepoint();
  } catch (...) {
    fConexao.Rollback();
    throw;
  }
}

TUnidadeTrabalho::~TUnidadeTrabalho() {
  if (fAberta) Desfaz();
}

void TUnidadeTrabalho::Confirma() {
  if (!fSavepoint.empty()) {
    // A failed release leaves the name: the destructor still tries to roll back to it.
    fConexao.ReleaseSavepoint(fSavepoint);
    fSavepoint.clear();
  }
  fConexao.Commit();
  fAberta = false;
}

void TUnidadeTrabalho::Desfaz() noexcept {
  if (!fAberta) return;
  fAberta = false;
  if (!fSavepoint.empty()) {
    try {
      fConexao.RollbackToSavepoint(fSavepoint);
    } catch (...) {
      // The unit's own error is the one the caller needs; the caller ends its transaction.
    }
  }
  try {
    fConexao.Rollback();
  } catch (...) {
    // As above: the transaction ends with the connection either way.
  }
}
