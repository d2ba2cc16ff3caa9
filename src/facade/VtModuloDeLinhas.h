#pragma once
// TModuloDeLinhas: the narrow part of an entity module (TEntityDataModule, VtDataModule.h, stands
// on it) that a child's rows (TLinhasDoMestre, VtLinhasDoMestre.h) see: its main query, the master
// that owns it, the child modules it owns; and the checks of pending and unposted rows over a
// module and those it owns, which the frame's entries run (Entrada) and a child's reads ask.
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class TNqQuery;
class TQueryDoModulo;

class TModuloDeLinhas : public TComponent {
 public:
  // An owner that is a module too is its master, which notes it as one of its child modules.
  explicit TModuloDeLinhas(TComponent* AOwner);

  // The main query (nullptr until the module declares it), the master that owns the module
  // (nullptr for a record module) and the child modules it owns, in the order they were made.
  TQueryDoModulo* QueryPrincipal() const noexcept { return fQueryPrincipal; }
  TModuloDeLinhas* Mestre() const noexcept { return fMestre; }
  const std::vector<TModuloDeLinhas*>& Filhos() const noexcept { return fFilhos; }
  // A child handed out by its master (owned by it), which picks its entries' kinds for that role;
  // a module the facade hands out alone has none.
  bool PossuiMestre() const noexcept { return fMestre != nullptr; }

  // A child's rows read again over its master's current record, whatever it held; true when there
  // is any. A child module (TModuloFilho) reads them; any other module has none (false).
  virtual bool LeLinhasDoRegistroAtual() { return false; }
  // The master's table of a child the facade may hand out alone: the refusals of its pending
  // changes and of its entries that need the master name it.
  StringView TabelaDoMestre;
  // A module the facade hands out alone has no master record to append a row to or to read the
  // rows of: raises EInvalidCast (the platform's class for a module used as a kind it is not)
  // "Este módulo de <DescricaoTabela of the table> foi obtido sozinho da fachada, sem <DescricaoTabela
  // of TabelaDoMestre>: não inclui (Append) nem abre (Open) linhas; use o módulo entregue pelo
  // registro de <the same>.|<module>.<Nome>: ...". Changes nothing.
  [[noreturn]] void RecusaSemMestre(const Char* Nome) const;

  // ---- the checks of pending and unposted rows
  // Whether the main query's cache, or a child module's (theirs in turn), holds a row inserted,
  // changed or deleted that no save has stored.
  bool AlteracoesPendentes() const;
  // Raises EExpected "As linhas de <DescricaoTabela of the table> são gravadas pelo Post de
  // <DescricaoTabela of the master's table>: grave-o ou cancele-o antes.|<module>.<Nome>: ...":
  // what a child's pending changes refuse. A module the facade hands out alone has no master and
  // no save that stores its rows: "Nenhuma gravação deste módulo armazena as linhas de
  // <DescricaoTabela of the table>.|<module>.<Nome>: ..." (the technical part names the table
  // TabelaDoMestre gives, whose module's Post stores such rows).
  [[noreturn]] void RecusaAlteracoesPendentes(const Char* Nome) const;
  // The same refusal with Motivo, the cause, after the module whose entry Nome refuses (this one
  // unless Chamado is given) and Nome.
  [[noreturn]] void RecusaAlteracoesPendentes(const Char* Nome, const String& Motivo,
                                              const TModuloDeLinhas* Chamado = nullptr) const;
  // The same refusal for this module's entry Nome, of a change pending anywhere in its record
  // module's tree (the topmost master, or this module when it has none): the user's text names the
  // child module that holds it (the first found, its master's children before their own) and the
  // master whose Post stores it, the technical part this module and Nome; with no child holding
  // one, RecusaAlteracoesPendentes of this module.
  [[noreturn]] void RecusaPendentesDoRegistro(const Char* Nome) const;
  // The module (this one with Propria, or one it owns, theirs in turn) whose main query holds a
  // row in insert or edit state; nullptr when none does.
  const TModuloDeLinhas* LinhaNaoGravada(bool Propria) const;
  // A row is stored only through its own module's Post: raises EExpected "Há uma linha de
  // <DescricaoTabela of the table> não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|
  // <module>: the row of table <table> is in insert (edit) state; ..." while LinhaNaoGravada
  // finds one, before a master's save, a deletion or a move would post that row without its
  // module's steps (number, derived columns, audit row). Changes nothing.
  void VerificaLinhasNaoGravadas(bool Propria) const;
  // Reads again, over their master's current record (LeLinhasDoRegistroAtual), the rows of the
  // child modules (theirs in turn, and with Propria this module's own) whose main query is closed
  // while their master's is open: a read that failed (a dropped connection) leaves a child holding
  // nothing, which a save would count as no rows and a move would refuse as a closed query. Raises
  // what the read raises (the database's own error).
  void LeFilhosFechados(bool Propria);

  // Raises Exception "Nenhum registro selecionado para alteração/exclusão." when Query is closed
  // or has no row.
  static void VerificaSelecionado(TNqQuery* Query);

  // ---- what a child's rows ask of the module that holds them (the entity module frame,
  // TEntityDataModule, gives it)
  // A master's read of the record (a row, for a child that is a master) that its children's keys
  // name by Chave, the values of its main query's key columns after EMP_CODIGO in order, as its
  // own Find reads it: its children follow it. What a child's Find of another record's row runs
  // (TLinhasDoMestre::Acha); true when found. A module that is no master has none (false).
  virtual bool AchaParaFilho(const std::vector<Variant>& /*Chave*/) { return false; }
  // The server or the network dropped the module's connection (or it is closed).
  virtual bool ConexaoPerdida() const = 0;
  // The main query read rows; inside a transaction of its facade the module follows it.
  virtual void LeuNaTransacao(TNqQuery* Query) = 0;
  // Runs Passo as one unit of work on the connection of the main query, the module following the
  // transaction it runs in; raises what Passo raises, the unit's work taken back.
  virtual void GravaComoUmaUnidade(const std::function<void()>& Passo) = 0;
  // Gives up the record in progress and everything pending with it, in the modules this one owns
  // too (theirs in turn).
  virtual void DescartaAlteracoes() = 0;
  // The module's open main query and its children's (theirs in turn) hold no row, in memory alone:
  // each keeps its text and prepared statement, and its next read reads the database.
  virtual void EsvaziaComFilhos() noexcept = 0;

  // Forgets a child module that leaves it.
  void Notification(TComponent* Component, TOperation Operation) override;

 protected:
  // A child's new row needs a record of Mestre to carry the code of: raises EExpected "Não há
  // registro de <DescricaoTabela of Mestre's table> para a linha de <DescricaoTabela of this
  // module's table>: procure-o (Find) ou inclua-o (Append) antes.|<module>.Append: ..." when
  // Mestre's main query is closed, or holds no row and is not inserting one (its Open that selects
  // nothing, the Cancel of its new record, its Find that found nothing). Changes nothing.
  void ExigeRegistroDoMestre(const TModuloDeLinhas& Mestre) const;

  TQueryDoModulo* fQueryPrincipal = nullptr;
  TModuloDeLinhas* fMestre = nullptr;
  std::vector<TModuloDeLinhas*> fFilhos;

 private:
  // The first child module of Modulo (its children before theirs) whose own main query holds a
  // change no save has stored; nullptr when none does.
  static const TModuloDeLinhas* FilhoComAlteracoes(const TModuloDeLinhas& Modulo);
};
