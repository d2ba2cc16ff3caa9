#pragma once
// A child module's rows, as its master's Post stores them: TLinhasDoMestre, the object that reads
// and writes them (held by the TModuloFilho every child module stands on, VtModuloFilho.h) over the
// narrow part of a module (TModuloDeLinhas, VtModuloDeLinhas.h: its main query, its master, its
// children, the checks of pending and unposted rows). A child handed out by its master answers a
// Find of one row of the master's current record from the database while nothing waits for that
// Post (that row read again, the rows held taking it as stored) and else among the rows it holds;
// its Open reads the master's rows again only while none of them is pending, else keeps them, and
// its other finds are refused while one is: no pending row is dropped. A Find of another record's
// row has the master read that record first, refused while something is pending. A row stored
// otherwise than through that Post goes through a child's own write of that one row.
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "facade/VtChaveDoFilho.h"
#include "facade/VtModuloDeLinhas.h"

class TLinhasDoMestre {
 public:
  explicit TLinhasDoMestre(TModuloDeLinhas& Filho) : fFilho(Filho) {}
  TLinhasDoMestre(const TLinhasDoMestre&) = delete;
  TLinhasDoMestre& operator=(const TLinhasDoMestre&) = delete;

  // ---- the reads among the master's rows
  // A child handed out by its master (owned by it); a child the facade hands out alone has none
  // and finds and opens by the arguments it is given.
  bool PossuiMestre() const noexcept;
  // The host's Open of a child. Handed out by its master, the child holds the rows its master's
  // Post stores: while any of them is pending (TModuloDeLinhas::AlteracoesPendentes) it keeps
  // them and answers whether it holds a row whose columns equal Linhas (the master's current
  // record; rows deleted in the cache are not counted), the cursor on the first such row (else on
  // its first row); with nothing pending, and alone, LeLinhasDoRegistroAtual.
  bool Abre(std::initializer_list<TChavePai> Linhas);
  // The host's Find of a child given every key of one row (Linha: the row's columns, those of its
  // master's key first, each as ChaveComoGuardada takes it). Handed out by its master, with a key
  // of the master's current record: while nothing waits for a save (NadaPendente) the child reads
  // that one row from the database (LeLinhaArmazenada) and answers whether it is stored, on it;
  // while something does, the cursor goes to the row among those the child holds (the pending
  // changes are the host's work) and the answer is whether there is one. A key that names another
  // record has the master read that record first (VaiAoRegistro), and the child goes to the row
  // among the rows then read. Alone: the selection by the arguments (SelecionaPorChave).
  bool Acha(std::initializer_list<TChavePai> Linha);
  // A host's selection that reads the child's rows again by other than one row's every key (a
  // Find of a set, FindByValue): handed out by its master, refused while changes are pending
  // (RecusaAlteracoesPendentes with Nome); then, and alone, Seleciona, which keeps a child of a
  // master within the master's current record.
  bool Seleciona(const Char* Nome, const std::function<bool()>& Seleciona);
  // The same by a key whose values the database compares (Chave: as Acha's Linha): handed out by
  // its master, a key that names another record has the master read it first (VaiAoRegistro);
  // the selection is SelecionaPorChave.
  bool Seleciona(const Char* Nome, std::initializer_list<TChavePai> Chave);

  // ---- the one-row writes
  // A child's change of its current row in the main query's cache, with the row's audit row
  // (Audita), written at once outside the master's save: the audit row first, then Post (or
  // Delete) on the main query. A refused audit row leaves the row as it was, in its insert or edit
  // state or not deleted, and nothing for the master's save.
  void PostaComAuditoria(const std::function<void()>& Audita);
  void ExcluiComAuditoria(const std::function<void()>& Audita);
  // A child's Post whose steps (Passos) post the row into the main query's cache before a later
  // step may raise (a number counted among the rows held, then the audit row): when Passos raise,
  // the cache is as it was before them (TNqChangeMark) and the row back in its insert or edit
  // state with the values it had, so that the host's Cancel gives it up; the error is raised again.
  void PostaOuVolta(const std::function<void()>& Passos);
  // A child's Delete, and an instalment's cancellation of the columns Colunas (";"-separated) that
  // Altera sets, written at once with the entry's writes Antes and Depois (GravaLinha).
  void ExcluiLinha(const std::function<void()>& Antes, const std::function<void()>& Depois = nullptr);
  void AlteraColunas(const String& Colunas, const std::function<void()>& Altera, const std::function<void()>& Depois);
  // A child's Delete of a row that its master's Post checks with the record's other rows (a
  // payable's instalments and expense lines, which its Post sums); the child has a master. With
  // the master in insert or edit state, or of a row not stored, a change of the master's edit:
  // the audit row (Audita) written at once and the row taken out of the cache
  // (ExcluiComAuditoria), for the master's Post to store with its checks or its Cancel to give up.
  // With the master in browse state: refused as RecusaAlteracoesPendentes, changing nothing, while
  // the master's record holds a change that no save has stored other than the row's own (its row,
  // its children's, theirs in turn); else written at once as one unit (GravaLinha): Audita, the
  // row's deletion alone, then Grava (the master's checks of its stored rows and what it derives
  // from them, which may change the master's current row). When any of it fails nothing of it is
  // stored, and the child's and the master's main queries are as they were. First
  // VerificaSelecionado. Audita may be empty (no audit row).
  void ExcluiComOMestre(const std::function<void()>& Audita, const std::function<void()>& Grava);

 private:
  // A change of the child's current row that its entry writes at once (a Delete, an instalment's
  // CancelarVencimento), with the entry's own writes, as one unit (GravaComoUmaUnidade): Antes; the
  // change in the main query's cache, which Altera makes (an Edit, the columns Colunas names,
  // ";"-separated, a Post), or with Colunas empty the row's deletion; what reaches the database
  // with it; Depois. Handed out by its master, the child writes of a stored row that row's
  // change alone (TNqQuery::ApplyRowUpdates), stored for its cache too, so the master's Cancel
  // keeps it and no later save writes it again, every other pending change waiting for the
  // master's Post; of a row not yet stored it writes nothing: the change stays with the row for
  // the master's Post (Antes and Depois still run), and a deletion only takes the row out of the
  // cache (neither runs). A child the facade hands out alone, whose cache no save of a master
  // stores, writes its whole cache. A failure leaves the cache as it was (TNqChangeMark), nothing
  // of the unit stored, and raises again (an update that met no stored row worded for the user,
  // DescreveRegistroNaoGravado). First VerificaSelecionado.
  void GravaLinha(const String& Colunas, const std::function<void()>& Antes, const std::function<void()>& Altera,
                  const std::function<void()>& Depois);
  // Whether nothing of the record that the child's master is on waits for a save: every module
  // from the master up to the record module in browse state, and no module that record module
  // owns (theirs in turn) holding a row in insert or edit state (LinhaNaoGravada) or a change no
  // save has stored (AlteracoesPendentes).
  bool NadaPendente() const;
  // The one row of the child whose columns equal Linha (with EMP_CODIGO of the company of the
  // process), read again from the database (TNqQuery::RefreshRows, the values bound): the rows
  // held with that key become the stored one (none when it is no longer stored, a row stored since
  // added), the rows not yet read stay so, and the cursor goes to it; true when it is stored. A
  // main query left closed (a read that failed) reads its master's rows first. Inside a
  // transaction the module follows it (LeuNaTransacao): the row may be of work it takes back.
  bool LeLinhaArmazenada(std::span<const TChavePai> Linha);
  // The cursor to the first row the child's main query holds whose columns equal Linha; false,
  // the query as it was, when there is none. The query is in browse state (Entrada refuses a
  // child's Selecao while its row is in insert or edit state, which Locate would post).
  bool Localiza(std::span<const TChavePai> Linha);
  // The child's selection by Chave, for the company of the process (AbreComChave).
  bool SelecionaPorChave(std::span<const TChavePai> Chave);
  // Linha with each value as the rows hold it (ChaveComoGuardada), and a bare number in the
  // master's key the master's current code when that reads as the same number.
  std::vector<TChavePai> Normaliza(std::span<const TChavePai> Linha) const;
  // Puts the master of the child on the record that the first columns of Linha name, when they
  // name another than its current one, through its AchaParaFilho; Linha then holds the code the
  // master read (a bare number's stored code). While a master that would read (the master, and
  // each above it whose record Linha does not name) is in insert or edit state, or the topmost of
  // them or a child of it holds a change no save has stored (AlteracoesPendentes), raises the
  // refusal of RecusaAlteracoesPendentes with Nome, saying that the key names another record,
  // and changes nothing; while a row of a child of theirs is in insert or edit state, the refusal
  // of VerificaLinhasNaoGravadas.
  void VaiAoRegistro(std::vector<TChavePai>& Linha, const Char* Nome);
  // Whether the master of the child or one of its children (theirs in turn) holds a change that
  // no save has stored, but for the pending change of the child's current row.
  bool OutrasAlteracoesPendentes() const;

  TModuloDeLinhas& fFilho;
};
