#pragma once
// TLinhasDoMestre: the rows of a child module as its master's Post stores them. A child handed
// out by its master (owned by it) finds and opens among the rows it holds for that Post, never
// dropping a pending one; only the master's own reopen (LeLinhasDoMestre) gives them up. A row
// stored otherwise than through that Post goes through a child's own write of that one row. The
// frame's members of the same names (TEntityDataModule) call these.
#include <functional>
#include <initializer_list>

#include "facade/VtDataModule.h"

class TLinhasDoMestre {
 public:
  // Whether the main query's cache of Modulo, or a child module's (theirs in turn), holds a row
  // inserted, changed or deleted that no save has stored.
  static bool AlteracoesPendentes(const TEntityDataModule& Modulo);
  // Raises EExpected "As linhas de <DescricaoTabela of the table> são gravadas pelo Post de
  // <DescricaoTabela of the master's table>: grave-o ou cancele-o antes.|<module>: <Nome> ...":
  // what a child's pending changes refuse (a module the facade hands out alone names the table
  // TabelaDoMestre gives).
  [[noreturn]] static void RecusaAlteracoesPendentes(const TEntityDataModule& Modulo, const Char* Nome);
  // A row is stored only through its own module's Post: raises EExpected "Há uma linha de
  // <DescricaoTabela of the table> não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|
  // <module>: the row of table <table> is in insert (edit) state; ..." while the main query of a
  // child module of Modulo (of their children in turn), and with Propria of Modulo itself, is in
  // insert or edit state, before a master's save, a deletion or a move would post that row
  // without its module's steps (number, derived columns, audit row). Changes nothing.
  static void VerificaLinhasNaoGravadas(const TEntityDataModule& Modulo, bool Propria);

  // The host's Open of a child. Handed out by its master, the child holds the rows its master's
  // Post stores: while any of them is pending (AlteracoesPendentes) it keeps them and answers
  // whether it holds a row whose columns equal Linhas (the master's current record; rows deleted
  // in the cache are not counted), the cursor on the first such row (else on its first row);
  // with nothing pending, and alone, LeLinhasDoMestre.
  static bool Abre(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linhas);
  // The host's Find of a child given every key of one row (Linha: the row's columns, the master's
  // code among them as the child compares it). Handed out by its master: the cursor goes to the
  // row among those the child holds (the master's current record's, pending changes included),
  // and the answer is whether there is one; a key of another record finds none and reads nothing.
  // Alone: Seleciona, the selection by the arguments.
  static bool Acha(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linha,
                   const std::function<bool()>& Seleciona);
  // A host's selection that reads the child's rows again by other than one row's every key (a
  // Find of a set, FindByValue): handed out by its master, refused while changes are pending
  // (RecusaAlteracoesPendentes with Nome); then, and alone, Seleciona, which keeps a child of a
  // master within the master's current record.
  static bool Seleciona(TEntityDataModule& Filho, const Char* Nome, const std::function<bool()>& Seleciona);

  // A child's change of its current row in the main query's cache, with the row's audit row
  // (Audita), written at once outside the master's save: the audit row first, then Post (or
  // Delete) on the main query. A refused audit row leaves the row as it was, in its insert or edit
  // state or not deleted, and nothing for the master's save.
  static void PostaComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita);
  static void ExcluiComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita);

 private:
  // The cursor to the first row the main query of Filho holds whose columns equal Linha; false,
  // the query as it was, when there is none. The query is in browse state (Entrada refuses a
  // child's Selecao while its row is in insert or edit state, which Locate would post).
  static bool Localiza(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linha);
};
