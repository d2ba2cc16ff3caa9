// Compiled alone by the tests (tests/build/CMakeLists.txt), never linked. CASO 0 is what any code
// may do with a module's queries and with a query of its own, and compiles; every other CASO
// writes a module's cache outside its record's save path, and must not compile.
#include "facade/VtDataModule.h"
#include "facade/VtModulos.h"
#include "facade/VtQueryDoModulo.h"
#include "framework/data/NqQuery.h"

void Caso(TEntityDataModule& Modulo, TNqQuery& Propria) {
  TQueryDoModulo* query = Modulo.QueryPrincipal();
#if CASO == 0
  query->Post();
  query->CancelUpdates();
  Propria.ApplyUpdates();
  Propria.ApplyRowUpdates(Propria.Bookmark(), u"VALOR");
  Propria.CommitUpdates();
  AplicaAtualizacoes(&Propria);
#elif CASO == 1
  query->ApplyUpdates();
#elif CASO == 2
  query->ApplyRowUpdates(query->Bookmark(), u"VALOR");
#elif CASO == 3
  query->CommitUpdates();
#elif CASO == 4
  AplicaAtualizacoes(query);
#elif CASO == 5
  query->CommitUpdates(TChaveDeGravacao());
#elif CASO == 6
  query->ApplyUpdates({});
#endif
  (void)query;
  (void)Propria;
}
