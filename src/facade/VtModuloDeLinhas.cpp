/*
 * Links modules into a tree, each child knowing its master and each master its children, and uses
 * it to find work that is not stored. Two things are looked for separately: changes held in a
 * query's cache (ChangeCount) and a row still in insert or edit state. The searches go down from a
 * module; RecusaPendentesDoRegistro first climbs to the top. Refusals raise an exception whose
 * text has two parts split by "|", the user's message and then a technical one naming class and
 * entry. The checks change nothing; LeFilhosFechados is the one that causes reads.
 */
#include "facade/VtModuloDeLinhas.h"

#include <algorithm>

#include "facade/VtConst.h"
#include "facade/VtQueryDoModulo.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "platform/Exceptions.h"

namespace {

// The text of the table's description, the table itself when it has none.
String Descricao(const String& Tabela) {
  const String texto = DescricaoTabela(Tabela);
  return texto.empty() ? Tabela : texto;
}

// Any other state, closed included, counts as no row in progress.
bool EmEdicao(const TNqQuery& Query) {
  const TDataSetState estado = Query.State();
  return estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit;
}

}  // namespace

TModuloDeLinhas::TModuloDeLinhas(TComponent* AOwner) : TComponent(AOwner) {
  // A master makes its children in its constructor: it is already a module then.
  fMestre = dynamic_cast<TModuloDeLinhas*>(AOwner);
  // Only the address is noted, as this object is still being built. The order of these calls is
  // the order in which the searches visit the children.
  if (fMestre != nullptr) fMestre->fFilhos.push_back(this);
}

bool TModuloDeLinhas::AlteracoesPendentes() const {
  // A module without a main query is not an end: its children are still asked. The search stops at
  // the first change found.
  if (fQueryPrincipal != nullptr && fQueryPrincipal->ChangeCount() > 0) return true;
  return std::any_of(fFilhos.begin(), fFilhos.end(),
                     [](const TModuloDeLinhas* filho) { return filho->AlteracoesPendentes(); });
}

void TModuloDeLinhas::RecusaAlteracoesPendentes(const Char* Nome) const {
  const String tabela = fQueryPrincipal != nullptr ? fQueryPrincipal->TableName() : String();
  RecusaAlteracoesPendentes(Nome, u"the rows of table " + tabela + u" hold changes that no save has stored");
}

void TModuloDeLinhas::RecusaAlteracoesPendentes(const Char* Nome, const String& Motivo,
                                                const TModuloDeLinhas* Chamado) const {
  const String tabela = fQueryPrincipal != nullptr ? fQueryPrincipal->TableName() : String();
  // The tables named come from this module, but the class before Nome from Chamado: when a
  // master's entry is refused over a child's rows, this runs on the child while the text names the
  // master as the one called.
  const String entrada =
      String((Chamado != nullptr ? Chamado : this)->ClassName()) + u"." + (Nome != nullptr ? Nome : u"?") + u": ";
  // Without a master there is no Post to send the user to, so the text names TabelaDoMestre
  // instead.
  if (fMestre == nullptr)
    throw EExpected(u"Nenhuma gravação deste módulo armazena as linhas de " + Descricao(tabela) + u".|" + entrada +
                    Motivo + u"; this module was handed out alone: only the Post of a module of table " +
                    String(TabelaDoMestre) + u" that owns such a child stores them");
  const String mestre = fMestre->fQueryPrincipal != nullptr ? fMestre->fQueryPrincipal->TableName() : String();
  throw EExpected(u"As linhas de " + Descricao(tabela) + u" são gravadas pelo Post de " + Descricao(mestre) +
                  u": grave-o ou cancele-o antes.|" + entrada + Motivo + u"; " + String(fMestre->ClassName()) +
                  u".Post stores them");
}

void TModuloDeLinhas::RecusaSemMestre(const Char* Nome) const {
  const String tabela = fQueryPrincipal != nullptr ? fQueryPrincipal->TableName() : String();
  // The name comes from TabelaDoMestre because there is no master module to ask for its table; it
  // must have been set before this is called.
  const String mestre(TabelaDoMestre);
  throw EInvalidCast(u"Este módulo de " + Descricao(tabela) + u" foi obtido sozinho da fachada, sem " +
                     Descricao(mestre) + u": não inclui (Append) nem abre (Open) linhas; use o módulo entregue pelo " +
                     u"registro de " + Descricao(mestre) + u".|" + String(ClassName()) + u"." +
                     (Nome != nullptr ? Nome : u"?") +
                     u": the module was handed out alone by the facade; it has no master module of table " + mestre +
                     u", over whose current record Append adds a row and Open reads the rows of table " + tabela);
}

void TModuloDeLinhas::RecusaPendentesDoRegistro(const Char* Nome) const {
  const TModuloDeLinhas* registro = this;
  while (registro->fMestre != nullptr) registro = registro->fMestre;
  // Looks at the children only, not at the top module's own query.
  const TModuloDeLinhas* filho = FilhoComAlteracoes(*registro);
  // This call does not return, so filho is not null below; its query is not null either, since
  // FilhoComAlteracoes checks that before returning a module.
  if (filho == nullptr) RecusaAlteracoesPendentes(Nome);
  filho->RecusaAlteracoesPendentes(Nome,
                                   u"the rows of table " + filho->fQueryPrincipal->TableName() +
                                       u" hold changes that no save has stored, beside which the entry would write",
                                   this);
}

const TModuloDeLinhas* TModuloDeLinhas::FilhoComAlteracoes(const TModuloDeLinhas& Modulo) {
  // All direct children are tried before any of theirs: with children A and B, a change in B is
  // reported before one in a child of A, which the second loop would find.
  for (const TModuloDeLinhas* filho : Modulo.fFilhos)
    if (filho->fQueryPrincipal != nullptr && filho->fQueryPrincipal->ChangeCount() > 0) return filho;
  for (const TModuloDeLinhas* filho : Modulo.fFilhos)
    if (const TModuloDeLinhas* neto = FilhoComAlteracoes(*filho)) return neto;
  return nullptr;
}

const TModuloDeLinhas* TModuloDeLinhas::LinhaNaoGravada(bool Propria) const {
  // Propria false leaves out this module alone; those below are always asked with true. Unlike
  // FilhoComAlteracoes, this goes down through each child fully before the next one, so a row in a
  // child of A is found before one in B.
  if (Propria && fQueryPrincipal != nullptr && EmEdicao(*fQueryPrincipal)) return this;
  for (const TModuloDeLinhas* filho : fFilhos)
    if (const TModuloDeLinhas* modulo = filho->LinhaNaoGravada(true)) return modulo;
  return nullptr;
}

void TModuloDeLinhas::VerificaLinhasNaoGravadas(bool Propria) const {
  const TModuloDeLinhas* modulo = LinhaNaoGravada(Propria);
  if (modulo == nullptr) return;
  // LinhaNaoGravada returns only a module with a main query in insert or edit state, so the
  // pointer is not null, and a state other than insert below means edit.
  const TDataSetState estado = modulo->fQueryPrincipal->State();
  const String tabela = modulo->fQueryPrincipal->TableName();
  throw EExpected(u"Há uma linha de " + Descricao(tabela) + u" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|" +
                  String(modulo->ClassName()) + u": the row of table " + tabela + u" is in " +
                  (estado == TDataSetState::dsInsert ? u"insert" : u"edit") + u" state; only its own Post stores it");
}

void TModuloDeLinhas::LeFilhosFechados(bool Propria) {
  if (fQueryPrincipal == nullptr) return;
  // A closed module is read only if its master is open, as the rows depend on the master's current
  // record. Either way the descent ends here.
  if (!fQueryPrincipal->Active()) {
    // Its own children are read with it.
    if (Propria && fMestre != nullptr && fMestre->fQueryPrincipal != nullptr && fMestre->fQueryPrincipal->Active())
      LeLinhasDoRegistroAtual();
    return;
  }
  // This module is open, so a closed child can be read over it, while an open child keeps its rows
  // and only passes the check on to its own children.
  for (TModuloDeLinhas* filho : fFilhos) filho->LeFilhosFechados(true);
}

void TModuloDeLinhas::VerificaSelecionado(TNqQuery* Query) {
  // Bof and Eof are both true only when there is no row; with a single row, at most one of them
  // is.
  if (!Query->Active() || (Query->Bof() && Query->Eof()))
    throw Exception(u"Nenhum registro selecionado para alteração/exclusão.");
}

void TModuloDeLinhas::Notification(TComponent* Component, TOperation Operation) {
  if (Operation == opRemove && !fFilhos.empty()) {
    // The component is matched by address, without a cast; one that is not a child module is
    // simply not found.
    const auto filho = std::find(fFilhos.begin(), fFilhos.end(), Component);
    if (filho != fFilhos.end()) {
      (*filho)->fMestre = nullptr;
      // Without this the searches above would follow a pointer to a module that has gone. The link
      // is cut on both sides, so the child does not reach for its former master.
      fFilhos.erase(filho);
    }
  }
  TComponent::Notification(Component, Operation);
}

void TModuloDeLinhas::ExigeRegistroDoMestre(const TModuloDeLinhas& Mestre) const {
  const TNqQuery* mestre = Mestre.fQueryPrincipal;
  // Kept apart from the row test because the message tells a closed master from an open one
  // without rows.
  const bool aberta = mestre != nullptr && mestre->Active();
  if (aberta && (!mestre->IsEmpty() || mestre->State() == TDataSetState::dsInsert)) return;
  const String tabelaMestre = mestre != nullptr ? mestre->TableName() : String();
  const String tabela = fQueryPrincipal != nullptr ? fQueryPrincipal->TableName() : String();
  throw EExpected(u"Não há registro de " + Descricao(tabelaMestre) + u" para a linha de " + Descricao(tabela) +
                  u": procure-o (Find) ou inclua-o (Append) antes.|" + String(ClassName()) + u".Append: " +
                  String(Mestre.ClassName()) + u" holds no record of table " + tabelaMestre +
                  (aberta ? u" (its rows are none)" : u" (it is closed)") +
                  u", whose code a new row of table " + tabela + u" carries");
}
