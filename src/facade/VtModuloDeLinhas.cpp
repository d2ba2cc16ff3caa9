#include "facade/VtModuloDeLinhas.h"

#include <algorithm>

#include "facade/VtConst.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"

namespace {

// The text of the table's description, the table itself when it has none.
String Descricao(const String& Tabela) {
  const String texto = DescricaoTabela(Tabela);
  return texto.empty() ? Tabela : texto;
}

bool EmEdicao(const TNqQuery& Query) {
  const TDataSetState estado = Query.State();
  return estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit;
}

}  // namespace

TModuloDeLinhas::TModuloDeLinhas(TComponent* AOwner) : TComponent(AOwner) {
  // A master makes its children in its constructor: it is already a module then.
  fMestre = dynamic_cast<TModuloDeLinhas*>(AOwner);
  if (fMestre != nullptr) fMestre->fFilhos.push_back(this);
}

bool TModuloDeLinhas::AlteracoesPendentes() const {
  if (fQueryPrincipal != nullptr && fQueryPrincipal->ChangeCount() > 0) return true;
  return std::any_of(fFilhos.begin(), fFilhos.end(),
                     [](const TModuloDeLinhas* filho) { return filho->AlteracoesPendentes(); });
}

void TModuloDeLinhas::RecusaAlteracoesPendentes(const Char* Nome) const {
  const String tabela = fQueryPrincipal != nullptr ? fQueryPrincipal->TableName() : String();
  RecusaAlteracoesPendentes(Nome, u"the rows of table " + tabela + u" hold changes that no save has stored");
}

void TModuloDeLinhas::RecusaAlteracoesPendentes(const Char* Nome, const String& Motivo) const {
  const String tabela = fQueryPrincipal != nullptr ? fQueryPrincipal->TableName() : String();
  const String entrada = String(ClassName()) + u"." + (Nome != nullptr ? Nome : u"?") + u": ";
  if (fMestre == nullptr)
    throw EExpected(u"Nenhuma gravação deste módulo armazena as linhas de " + Descricao(tabela) + u".|" + entrada +
                    Motivo + u"; this module was handed out alone: only the Post of a module of table " +
                    String(TabelaDoMestre) + u" that owns such a child stores them");
  const String mestre = fMestre->fQueryPrincipal != nullptr ? fMestre->fQueryPrincipal->TableName() : String();
  throw EExpected(u"As linhas de " + Descricao(tabela) + u" são gravadas pelo Post de " + Descricao(mestre) +
                  u": grave-o ou cancele-o antes.|" + entrada + Motivo + u"; " + String(fMestre->ClassName()) +
                  u".Post stores them");
}

const TModuloDeLinhas* TModuloDeLinhas::LinhaNaoGravada(bool Propria) const {
  if (Propria && fQueryPrincipal != nullptr && EmEdicao(*fQueryPrincipal)) return this;
  for (const TModuloDeLinhas* filho : fFilhos)
    if (const TModuloDeLinhas* modulo = filho->LinhaNaoGravada(true)) return modulo;
  return nullptr;
}

void TModuloDeLinhas::VerificaLinhasNaoGravadas(bool Propria) const {
  const TModuloDeLinhas* modulo = LinhaNaoGravada(Propria);
  if (modulo == nullptr) return;
  const TDataSetState estado = modulo->fQueryPrincipal->State();
  const String tabela = modulo->fQueryPrincipal->TableName();
  throw EExpected(u"Há uma linha de " + Descricao(tabela) + u" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|" +
                  String(modulo->ClassName()) + u": the row of table " + tabela + u" is in " +
                  (estado == TDataSetState::dsInsert ? u"insert" : u"edit") + u" state; only its own Post stores it");
}

void TModuloDeLinhas::LeFilhosFechados(bool Propria) {
  if (fQueryPrincipal == nullptr) return;
  if (!fQueryPrincipal->Active()) {
    // Its own children are read with it.
    if (Propria && fMestre != nullptr && fMestre->fQueryPrincipal != nullptr && fMestre->fQueryPrincipal->Active())
      LeLinhasDoRegistroAtual();
    return;
  }
  for (TModuloDeLinhas* filho : fFilhos) filho->LeFilhosFechados(true);
}

void TModuloDeLinhas::Notification(TComponent* Component, TOperation Operation) {
  if (Operation == opRemove && !fFilhos.empty()) {
    const auto filho = std::find(fFilhos.begin(), fFilhos.end(), Component);
    if (filho != fFilhos.end()) {
      (*filho)->fMestre = nullptr;
      fFilhos.erase(filho);
    }
  }
  TComponent::Notification(Component, Operation);
}
