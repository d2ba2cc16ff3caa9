#include "facade/VtGravacaoDoRegistro.h"

#include <exception>
#include <optional>

#include "facade/VtDataModule.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtModulos.h"
#include "facade/VtQueryDoModulo.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "platform/Exceptions.h"

namespace {

// Whether a refused save that gives its record up (a registry's) does so: a refusal of the
// database (its rules, a dropped connection) and an update of a row no longer stored do; the
// library's own checks of the record (EExpected: a text, a code, a needed value) keep it in its
// insert or edit state, to be corrected.
bool DesisteDoRegistro(const std::exception& Erro) {
  return dynamic_cast<const ERegistroNaoGravado*>(&Erro) != nullptr || dynamic_cast<const EExpected*>(&Erro) == nullptr;
}

// The module whose main query Query is; nullptr for any other query.
TEntityDataModule* ModuloPrincipal(TNqQuery* Query) {
  auto* modulo = dynamic_cast<TEntityDataModule*>(Query->Owner());
  return modulo != nullptr && modulo->QueryPrincipal() == Query ? modulo : nullptr;
}

}  // namespace

void TGravacaoDoRegistro::SalvaProtegido(TNqQuery* Query, TRecuperacaoSalvar Recuperacao,
                                         const std::function<void()>& Passo, const String& Complemento) {
  try {
    Passo();
  } catch (Exception& e) {
    e.SetMessage(TraduzErroBanco(e.Message() + Complemento));
    if (Recuperacao != TRecuperacaoSalvar::rsNada && DesisteDoRegistro(e)) {
      TEntityDataModule* modulo = ModuloPrincipal(Query);
      // A row no longer stored is read again too: the module holds none when the record is gone.
      const bool relendo =
          Recuperacao == TRecuperacaoSalvar::rsReabre || dynamic_cast<const ERegistroNaoGravado*>(&e) != nullptr;
      try {
        if (relendo && modulo != nullptr && modulo->Mestre() == nullptr && Query->ServerConnected())
          modulo->DesisteRelendo();
        else
          TEntityDataModule::Recupera(Query, Recuperacao, modulo);
      } catch (const Exception&) {
        // The save's own error is the one the caller must see; the query stays as the failed
        // recovery left it.
      }
    }
    throw;
  }
}

void TGravacaoDoRegistro::ComoUmaUnidade(TNqQuery* Query, const std::function<void()>& Passo) {
  Query->CheckServer();
  std::optional<TEntityDataModule::TTransacaoPropria> propria;
  if (auto* modulo = dynamic_cast<TEntityDataModule*>(Query->Owner())) propria.emplace(*modulo);
  TUnidadeTrabalho unidade(*Query->Server());
  Passo();
  unidade.Confirma();
}

void TGravacaoDoRegistro::Salva(TNqQuery* Query, const std::function<void()>& Passo,
                                TRecuperacaoSalvar Recuperacao) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
  try {
    // The unit ends inside: its rollback comes before the recovery reads the query again.
    SalvaProtegido(Query, Recuperacao, [&] { ComoUmaUnidade(Query, Passo); });
  } catch (const std::exception& e) {
    if ((Recuperacao == TRecuperacaoSalvar::rsNada || !DesisteDoRegistro(e)) &&
        Query->State() == TDataSetState::dsBrowse && !Query->IsEmpty())
      Query->Edit();
    throw;
  } catch (...) {
    if (Recuperacao == TRecuperacaoSalvar::rsNada && Query->State() == TDataSetState::dsBrowse && !Query->IsEmpty())
      Query->Edit();
    throw;
  }
}

void TGravacaoDoRegistro::SalvaEmUnidade(TNqQuery* Query, const std::function<void(TGravacaoDoRegistro&)>& Passo,
                                         const std::function<void()>& Falhou) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
  TGravacaoDoRegistro gravacao;
  try {
    ComoUmaUnidade(Query, [&] { Passo(gravacao); });
  } catch (...) {
    if (Falhou) Falhou();
    throw;
  }
  // Merged only once the unit holds, so a change is never applied twice.
  gravacao.ConfirmaAplicadas();
}

void TGravacaoDoRegistro::Aplica(TQueryDoModulo* Query) {
  AplicaAtualizacoes(static_cast<TNqQuery*>(Query));
  fAplicadas.push_back(Query);
}

void TGravacaoDoRegistro::ConfirmaAplicadas() {
  for (TQueryDoModulo* query : fAplicadas) query->CommitUpdates(TChaveDeGravacao());
}

void TGravacaoDoRegistro::AplicaEConfirma(std::initializer_list<TNqQuery*> Queries) {
  for (TNqQuery* query : Queries) {
    AplicaAtualizacoes(query);
    query->CommitUpdates();
  }
}

void TGravacaoDoRegistro::AplicaExclusao(TNqQuery* Principal, std::initializer_list<TNqQuery*> Filhas) {
  AplicaEConfirma({Principal});
  AplicaEConfirma(Filhas);
}

void TGravacaoDoRegistro::ConfirmaCache(TQueryDoModulo* Query) { Query->CommitUpdates(TChaveDeGravacao()); }

void TGravacaoDoRegistro::AplicaLinha(TQueryDoModulo* Query, const TBytes& Linha, const String& Colunas) {
  Query->ApplyRowUpdates(TChaveDeGravacao(), Linha, Colunas);
}

void TGravacaoDoRegistro::Exclui(TNqQuery* Principal, std::initializer_list<TNqQuery*> Filhas,
                                 const std::function<void()>& Auditoria) {
  Exclui(Principal, [&] {
    Principal->Delete();
    AplicaExclusao(Principal, Filhas);
    Auditoria();
  });
}

void TGravacaoDoRegistro::Exclui(TNqQuery* Principal, const std::function<void()>& Passo) {
  ExcluiEmUnidade(Principal, [&](TGravacaoDoRegistro&) { Passo(); });
}

void TGravacaoDoRegistro::ExcluiEmUnidade(TNqQuery* Principal,
                                          const std::function<void(TGravacaoDoRegistro&)>& Passo) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
  TGravacaoDoRegistro gravacao;
  {
    TNqChangeMark marca(*Principal);
    try {
      ComoUmaUnidade(Principal, [&] { Passo(gravacao); });
    } catch (...) {
      // The unit has ended: what it merged is pending again, and the mark takes back the rest.
      marca.GoBack();
      throw;
    }
  }
  if (TEntityDataModule* modulo = ModuloPrincipal(Principal)) modulo->DescartaFilhos();
  gravacao.ConfirmaAplicadas();
}

void TGravacaoDoRegistro::Altera(TNqQuery* Query, const std::function<void()>& Altera,
                                 const std::function<void()>& Passo) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
  TNqChangeMark marca(*Query);
  try {
    Altera();
    ComoUmaUnidade(Query, Passo);
  } catch (...) {
    marca.GoBack();
    throw;
  }
}
