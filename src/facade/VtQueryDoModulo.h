#pragma once
// TQueryDoModulo: a query an entity module declares (its main query and its auxiliary ones,
// TEntityDataModule::DeclaraQueryPrincipal and DeclaraQuery). Everything a query offers but the
// writing of its cache: sending it whole (ApplyUpdates), one row of it (ApplyRowUpdates) and
// merging what was sent (CommitUpdates) take a TChaveDeGravacao, which only the save path of a
// record (TGravacaoDoRegistro, VtGravacaoDoRegistro.h) and a child's one-row write
// (TLinhasDoMestre::GravaLinha) can make. So a module's rows reach the database through its
// record's save or deletion, or a row's own write, and through no other call; the free
// AplicaAtualizacoes (VtModulos.h) refuses a module's query at compile time too.
#include "framework/data/NqQuery.h"

// The key to a module's query's cache writes; made only by the save path and the one-row write.
class TChaveDeGravacao {
  friend class TGravacaoDoRegistro;
  friend class TLinhasDoMestre;
  TChaveDeGravacao() = default;
};

class TQueryDoModulo final : public TNqQuery {
 public:
  // The class name stays TNqQuery's: the logs and errors name a module's queries as before.
  using TNqQuery::TNqQuery;

  // TNqQuery::ApplyUpdates, ApplyRowUpdates and CommitUpdates, each behind the key; these hide the
  // calls without one.
  void ApplyUpdates(TChaveDeGravacao) { TNqQuery::ApplyUpdates(); }
  void ApplyRowUpdates(TChaveDeGravacao, const TBytes& Row, const String& Columns) {
    TNqQuery::ApplyRowUpdates(Row, Columns);
  }
  void CommitUpdates(TChaveDeGravacao) { TNqQuery::CommitUpdates(); }
};
