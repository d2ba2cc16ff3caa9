#pragma once
// TLinhasDoMestre: the rows of a child module as its master's Post stores them. A child handed
// out by its master (owned by it) finds and opens among the rows it holds for that Post, never
// dropping a pending one; only the master's own reopen (LeLinhasDoMestre) gives them up, which a
// Find of another record's row has the master make while nothing is pending. A row stored
// otherwise than through that Post goes through a child's own write of that one row
// (GravaLinha). The frame's members of the same names (TEntityDataModule) call these, and its
// ExcluiLinha and AlteraColunas GravaLinha.
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "facade/VtDataModule.h"

class TLinhasDoMestre {
 public:
  // Whether the main query's cache of Modulo, or a child module's (theirs in turn), holds a row
  // inserted, changed or deleted that no save has stored.
  static bool AlteracoesPendentes(const TEntityDataModule& Modulo);
  // Raises EExpected "As linhas de <DescricaoTabela of the table> são gravadas pelo Post de
  // <DescricaoTabela of the master's table>: grave-o ou cancele-o antes.|<module>.<Nome>: ...":
  // what a child's pending changes refuse. A module the facade hands out alone has no master and
  // no save that stores its rows: "Nenhuma gravação deste módulo armazena as linhas de
  // <DescricaoTabela of the table>.|<module>.<Nome>: ..." (the technical part names the table
  // TabelaDoMestre gives, whose module's Post stores such rows).
  [[noreturn]] static void RecusaAlteracoesPendentes(const TEntityDataModule& Modulo, const Char* Nome);
  // The same refusal for the entry Nome of Chamado, of a change pending anywhere in its record
  // module's tree (Chamado.Registro()): the user's text names the child module that holds it (the
  // first found, its master's children before their own) and the master whose Post stores it, the
  // technical part Chamado and Nome; with no child holding one, RecusaAlteracoesPendentes of
  // Chamado.
  [[noreturn]] static void RecusaPendentesDoRegistro(TEntityDataModule& Chamado, const Char* Nome);
  // A row is stored only through its own module's Post: raises EExpected "Há uma linha de
  // <DescricaoTabela of the table> não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|
  // <module>: the row of table <table> is in insert (edit) state; ..." while the main query of a
  // child module of Modulo (of their children in turn), and with Propria of Modulo itself, is in
  // insert or edit state, before a master's save, a deletion or a move would post that row
  // without its module's steps (number, derived columns, audit row). Changes nothing.
  static void VerificaLinhasNaoGravadas(const TEntityDataModule& Modulo, bool Propria);
  // Reads again, over their master's current record (LeLinhasDoMestre), the rows of the child
  // modules of Modulo (theirs in turn, and with Propria Modulo's own) whose main query is closed
  // while their master's is open: a read that failed (a dropped connection) leaves a child holding
  // nothing, which a save would count as no rows and a move would refuse as a closed query. Raises
  // what the read raises (the database's own error).
  static void LeFechadas(TEntityDataModule& Modulo, bool Propria);

  // The host's Open of a child. Handed out by its master, the child holds the rows its master's
  // Post stores: while any of them is pending (AlteracoesPendentes) it keeps them and answers
  // whether it holds a row whose columns equal Linhas (the master's current record; rows deleted
  // in the cache are not counted), the cursor on the first such row (else on its first row);
  // with nothing pending, and alone, LeLinhasDoMestre.
  static bool Abre(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linhas);
  // The host's Find of a child given every key of one row (Linha: the row's columns, those of its
  // master's key first, each compared as its TComparacao says). Handed out by its master, with a
  // key of the master's current record: while nothing waits for a save (NadaPendente) the child
  // reads that one row from the database (LeGravada) and answers whether it is stored, on it;
  // while something does, the cursor goes to the row among those the child holds (the pending
  // changes are the host's work) and the answer is whether there is one. A key that names another
  // record has the master read that record first (VaiAoRegistro), and the child goes to the row
  // among the rows then read. Alone: the selection by the arguments (AbreComChave).
  static bool Acha(TEntityDataModule& Filho, std::span<const TChavePai> Linha);
  // A host's selection that reads the child's rows again by other than one row's every key (a
  // Find of a set, FindByValue): handed out by its master, refused while changes are pending
  // (RecusaAlteracoesPendentes with Nome); then, and alone, Seleciona, which keeps a child of a
  // master within the master's current record.
  static bool Seleciona(TEntityDataModule& Filho, const Char* Nome, const std::function<bool()>& Seleciona);
  // The same by a key whose values the database compares (Chave: as Acha's Linha): handed out by
  // its master, a key that names another record has the master read it first (VaiAoRegistro);
  // the selection is AbreComChave of Chave.
  static bool Seleciona(TEntityDataModule& Filho, const Char* Nome, std::span<const TChavePai> Chave);

  // A child's change of its current row in the main query's cache, with the row's audit row
  // (Audita), written at once outside the master's save: the audit row first, then Post (or
  // Delete) on the main query. A refused audit row leaves the row as it was, in its insert or edit
  // state or not deleted, and nothing for the master's save.
  static void PostaComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita);
  static void ExcluiComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita);
  // A child's Post whose steps (Passos) post the row into the main query's cache before a later
  // step may raise (a number counted among the rows held, then the audit row): when Passos raise,
  // the cache is as it was before them (TNqChangeMark) and the row back in its insert or edit
  // state with the values it had, so that the host's Cancel gives it up; the error is raised again.
  static void PostaOuVolta(TEntityDataModule& Filho, const std::function<void()>& Passos);

  // A change of a child's current row that its entry writes at once (a Delete, an instalment's
  // CancelarVencimento), with the entry's own writes, as one unit (ComoUmaUnidade): Antes; the
  // change in the main query's cache, which Altera makes (an Edit, the columns Colunas names,
  // ";"-separated, a Post), or with Colunas empty the row's deletion; what reaches the database
  // with it; Depois. Handed out by its master, the child writes of a stored row that row's
  // change alone (TNqQuery::ApplyRowUpdates), stored for its cache too, so the master's Cancel
  // keeps it and no later save writes it again, every other pending change waiting for the
  // master's Post; of a row not yet stored it writes nothing: the change stays with the row for
  // the master's Post (Antes and Depois still run), and a deletion only takes the row out of the
  // cache (neither runs). A child the facade hands out alone, whose cache no save of a master
  // stores, writes its whole cache. A failure leaves the cache as it was (TNqChangeMark), nothing
  // of the unit stored, and raises again. First VerificaSelecionado.
  static void GravaLinha(TEntityDataModule& Filho, const String& Colunas, const std::function<void()>& Antes,
                         const std::function<void()>& Altera, const std::function<void()>& Depois);
  // A child's Delete of a row that its master's Post checks with the record's other rows (a
  // payable's instalments and expense lines, which its Post sums); Filho has a master. With the
  // master in insert or edit state, or of a row not stored, a change of the master's edit: the
  // audit row (Audita) written at once and the row taken out of the cache (ExcluiComAuditoria),
  // for the master's Post to store with its checks or its Cancel to give up. With the master in
  // browse state: refused as RecusaAlteracoesPendentes, changing nothing, while the master's
  // record holds a change that no save has stored other than the row's own (its row, its
  // children's, theirs in turn); else written at once as one unit (GravaLinha): Audita, the row's
  // deletion alone, then Grava (the master's checks of its stored rows and what it derives from
  // them, which may change the master's current row). When any of it fails nothing of it is
  // stored, and the child's and the master's main queries are as they were. First
  // VerificaSelecionado. Audita may be empty (no audit row).
  static void ExcluiComOMestre(TEntityDataModule& Filho, const std::function<void()>& Audita,
                               const std::function<void()>& Grava);

 private:
  // Whether nothing of the record that Filho's master is on waits for a save: every module from
  // the master up to the record module in browse state, and no module that record module owns
  // (theirs in turn) holding a row in insert or edit state (LinhaNaoGravada) or a change no save
  // has stored (AlteracoesPendentes).
  static bool NadaPendente(const TEntityDataModule& Filho);
  // The one row of Filho whose columns equal Linha (with EMP_CODIGO of the company of the
  // process), read again from the database (TNqQuery::RefreshRows, the values bound): the rows
  // held with that key become the stored one (none when it is no longer stored, a row stored since
  // added), the rows not yet read stay so, and the cursor goes to it; true when it is stored. A
  // main query left closed (a read that failed) reads its master's rows first. Inside a
  // transaction the module follows it (LeuNaTransacao): the row may be of work it takes back.
  static bool LeGravada(TEntityDataModule& Filho, std::span<const TChavePai> Linha);
  // The module (Modulo itself with Propria, or one it owns, theirs in turn) whose main query holds
  // a row in insert or edit state; nullptr when none does.
  static const TEntityDataModule* LinhaNaoGravada(const TEntityDataModule& Modulo, bool Propria);
  // The cursor to the first row the main query of Filho holds whose columns equal Linha; false,
  // the query as it was, when there is none. The query is in browse state (Entrada refuses a
  // child's Selecao while its row is in insert or edit state, which Locate would post).
  static bool Localiza(TEntityDataModule& Filho, std::span<const TChavePai> Linha);
  // The child's selection by Chave, for the company of the process (AbreComChave).
  static bool Le(TEntityDataModule& Filho, std::span<const TChavePai> Chave);
  // The columns of the main query's key of Mestre after EMP_CODIGO, in order: the first columns of
  // the key of a row of its children.
  static std::vector<String> ChaveDoMestre(const TEntityDataModule& Mestre);
  // Linha with each value as the rows hold it: a Codigo without its quotes, a bare number of
  // CodigoOuNumero in the master's key the master's current code when that reads as the same
  // number, a date without its time of day.
  static std::vector<TChavePai> Normaliza(const TEntityDataModule& Filho, std::span<const TChavePai> Linha);
  // Whether the first columns of Linha name the record current in Mestre (a new one's code too).
  static bool NoRegistroAtual(const TEntityDataModule& Mestre, std::span<const TChavePai> Linha);
  // Puts the master of Filho on the record that the first columns of Linha name, when they name
  // another than its current one, through its AchaParaFilho; Linha then holds the code the
  // master read (a bare number's stored code). While a master that would read (the master, and
  // each above it whose record Linha does not name) is in insert or edit state, or the topmost of
  // them or a child of it holds a change no save has stored (AlteracoesPendentes), raises the
  // refusal of RecusaAlteracoesPendentes with Nome, saying that the key names another record,
  // and changes nothing; while a row of a child of theirs is in insert or edit state, the refusal
  // of VerificaLinhasNaoGravadas.
  static void VaiAoRegistro(TEntityDataModule& Filho, std::vector<TChavePai>& Linha, const Char* Nome);
  // Whether the master of Filho or one of its children (theirs in turn) holds a change that no
  // save has stored, but for the pending change of Filho's current row.
  static bool OutrasAlteracoesPendentes(const TEntityDataModule& Filho);
  // RecusaAlteracoesPendentes's refusal of Modulo's rows with Motivo, the cause, after the module
  // whose entry Nome refuses (Modulo unless Chamado is given) and Nome.
  [[noreturn]] static void Recusa(const TEntityDataModule& Modulo, const Char* Nome, const String& Motivo,
                                  const TEntityDataModule* Chamado = nullptr);
  // The first child module of Modulo (its children before theirs) whose own main query holds a
  // change no save has stored; nullptr when none does.
  static const TEntityDataModule* FilhoComAlteracoes(const TEntityDataModule& Modulo);
};
