#pragma once
// TGravacaoDoRegistro: the one path through which an entity module's record is stored. Every
// master's Post (Salva, SalvaEmUnidade) and Delete (Exclui) run here: the unit of work
// (TUnidadeTrabalho) on the record's connection, the apply of the record's query and of each of
// its children's caches in the order the master gives, the merge of those caches
// (CommitUpdates), and what a failure takes back (the unit, the caches, the record as its
// TRecuperacaoSalvar says). A module's queries (TQueryDoModulo) write their caches through no
// other routine; a child's one row is written by its TLinhasDoMestre.
//
// The frame (TEntityDataModule) gives the same routines to its modules by the names they call
// (SalvaComoUmaUnidade, ExcluiComoUmaUnidade, ...). Every routine runs on the caller's thread.
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/Types.h"

class TNqQuery;
class TQueryDoModulo;
class TEntityDataModule;

// What a failed save does to the main query before its error is raised again. rsCancela and
// rsReabre (a registry's) give the record up only when the database refused it (its rules, a
// dropped connection) or a row the save updates is no longer stored (ERegistroNaoGravado, after
// which a record module reads its rows again as rsReabre does, holding none when the record is
// gone); a refusal by the library's own checks (EExpected: a text, a code, a needed value) leaves
// it as rsNada does.
enum class TRecuperacaoSalvar {
  rsNada,      // leaves it in its insert or edit state
  rsCancela,   // cancels the pending insert or edit and drops the cached changes
  rsReabre,    // cancels, closes and opens it again with its last WHERE text (on a dropped
               // connection drops the cached changes instead, leaving the connection closed); a
               // record module's is then on the record that was current, or holds none
               // (DesisteRelendo)
};

class TGravacaoDoRegistro {
 public:
  TGravacaoDoRegistro(const TGravacaoDoRegistro&) = delete;
  TGravacaoDoRegistro& operator=(const TGravacaoDoRegistro&) = delete;

  // ---- the record's save
  // Runs Passo (the protected part of a save). An error of the Exception family gets
  // Complemento appended to its message (R4 of the child modules), then its message replaced
  // by TraduzErroBanco of it; Query recovers as Recuperacao says (see TRecuperacaoSalvar for
  // the refusals that keep the record; after rsCancela or rsReabre
  // the children of the module whose main query it is drop what they hold pending and follow its
  // current record, AbreFilhos; over a dropped connection, which no read connects again, a new
  // record given up leaves a module with children holding none, EsvaziaComFilhos); the same error
  // is raised again.
  static void SalvaProtegido(TNqQuery* Query, TRecuperacaoSalvar Recuperacao, const std::function<void()>& Passo,
                             const String& Complemento = String());
  // Runs Passo as one unit of work (TUnidadeTrabalho) on Query's connection: in a transaction
  // started there, or inside the one already open (the host's) under a savepoint, which the
  // module of Query then follows. Commits (or releases the savepoint) when Passo ends; when Passo
  // or the commit raises, takes back the unit's work alone (the host's earlier work stays), and
  // raises the error again: what the unit's queries wrote and merged is pending in them again. A
  // transaction the unit starts is the module's own (TEntityDataModule::TTransacaoPropria).
  static void ComoUmaUnidade(TNqQuery* Query, const std::function<void()>& Passo);
  // A record's save as one unit: Passo (Post on Query, the applies, the audit row) runs under
  // ComoUmaUnidade with the error worded as SalvaProtegido does. When it fails nothing of the unit
  // is stored, inside the host's transaction or not, and the unit is taken back before Query
  // recovers: with rsNada the changes are pending again and the row, back in browse state, goes
  // back to editing, to be corrected and saved again or cancelled; rsCancela and rsReabre give the
  // record up (a query opened again does not read it), but after a refusal that keeps it
  // (TRecuperacaoSalvar), which leaves it as rsNada does. The same error is raised again.
  static void Salva(TNqQuery* Query, const std::function<void()>& Passo,
                    TRecuperacaoSalvar Recuperacao = TRecuperacaoSalvar::rsNada);
  // A save whose caches are merged only once its unit holds: Passo runs under ComoUmaUnidade on
  // Query's connection and applies the caches it stores through Aplica, in its order; when the
  // unit holds, each of them is merged (CommitUpdates) in the same order. When Passo or the commit
  // raises, Falhou (when given: the master's recovery of its record) runs after the unit was taken
  // back, the caches stay pending, and the error is raised again as it came.
  static void SalvaEmUnidade(TNqQuery* Query, const std::function<void(TGravacaoDoRegistro&)>& Passo,
                             const std::function<void()>& Falhou = nullptr);
  // Inside SalvaEmUnidade (or ExcluiEmUnidade): applies Query's cached changes
  // (AplicaAtualizacoes), merged once the unit holds.
  void Aplica(TQueryDoModulo* Query);

  // ---- the whole-cache apply inside a unit
  // For a module's own save or deletion, never a child's row (which its TLinhasDoMestre
  // writes): applies the cached changes of each query in order (AplicaAtualizacoes: inside the
  // connection's transaction, or in one of its own per query) and clears each cache right after its
  // apply, so a failure leaves pending only what did not reach the database (an applied query's
  // changes are never sent twice). The failing apply raises again.
  static void AplicaEConfirma(std::initializer_list<TNqQuery*> Queries);
  // The same for a deletion posted on Principal and then the children's caches, inside Exclui,
  // whose failure takes the deletion back.
  static void AplicaExclusao(TNqQuery* Principal, std::initializer_list<TNqQuery*> Filhas = {});
  // The merge of a cache that its master's save has applied (a child's ApplyUpdates<table>
  // operation): raises, as CommitUpdates does, when changes remain unapplied.
  static void ConfirmaCache(TQueryDoModulo* Query);
  // A record module's own row written alone, inside a unit of its deletion: the pending change of
  // the row Linha (its bookmark) in the columns Colunas (";"-separated), as
  // TNqQuery::ApplyRowUpdates writes and takes it back.
  static void AplicaLinha(TQueryDoModulo* Query, const TBytes& Linha, const String& Colunas);

  // ---- the record's deletion
  // A record's deletion as one unit: Delete on Principal, AplicaExclusao with Filhas (queries of
  // the module written with the deletion, never a child module's: see below), then Auditoria (the
  // audit row), under ComoUmaUnidade. When any of it fails nothing of the unit is stored and the
  // deletion alone is taken back: the row is current again as it was (an unsaved insert or edit
  // too), and every other change pending in Principal, and in the child modules, stays for the
  // master's save (TNqChangeMark); the error is raised again as it came. A deletion that stands
  // writes Principal's pending changes with it; the schema deletes the record's stored child rows,
  // and the unsaved ones of the module whose main query Principal is go then, never written
  // (DescartaFilhos): they would be written under a record that no longer exists.
  static void Exclui(TNqQuery* Principal, std::initializer_list<TNqQuery*> Filhas,
                     const std::function<void()>& Auditoria);
  // The same for a deletion whose steps are the module's own: Passo deletes on Principal, applies
  // and audits.
  static void Exclui(TNqQuery* Principal, const std::function<void()>& Passo);
  // The same, the caches Passo applies through Aplica merged once the deletion stands, after the
  // children dropped what they held, in Passo's order.
  static void ExcluiEmUnidade(TNqQuery* Principal, const std::function<void(TGravacaoDoRegistro&)>& Passo);

  // A change of the current row of Query made at once as one unit (a cancellation): Altera edits
  // the row and posts it into the cache, then Passo (the applies, the audit row) runs under
  // ComoUmaUnidade. When any of it fails nothing of it is stored and the row is as it was before
  // Altera, pending changes and all (TNqChangeMark), so no later save of the master carries the
  // change; the error is raised again as it came.
  static void Altera(TNqQuery* Query, const std::function<void()>& Altera, const std::function<void()>& Passo);

 private:
  TGravacaoDoRegistro() = default;
  // Merges the caches applied through Aplica, in order.
  void ConfirmaAplicadas();

  std::vector<TQueryDoModulo*> fAplicadas;
};
