/*
 * Gives the posting model its ownership rules, index checks, fixed-width texts and origin flags.
 * The owning list sends replacement and deletion through its checked read, so a bad position
 * raises before the vector is touched, and the typed lists inherit that. Postings and provisions
 * share one number formatter.
 */
#include "accounting_export/VtClassesExpXW.h"

#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "platform/DateTime.h"

// ---- owning lists

TObject* TListaObjetosExp::Add(TObject* Item) {
  // Ownership is taken before the push, so the item is freed if the vector fails to grow.
  std::unique_ptr<TObject> owned(Item);
  if (owned) fItems.push_back(std::move(owned));
  return Item;
}

TObject* TListaObjetosExp::Get(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (%d)", {Index});
  return fItems[static_cast<std::size_t>(Index)].get();
}

void TListaObjetosExp::Put(int Index, TObject* Item) {
  std::unique_ptr<TObject> owned(Item);
  // Called only for its range check. If it raises, the owned Item is freed too, so the caller must
  // not use it again.
  Get(Index);
  fItems[static_cast<std::size_t>(Index)] = std::move(owned);
}

void TListaObjetosExp::Delete(int Index) {
  Get(Index);
  // begin() + Index is only valid because the check above has already raised for a bad position.
  fItems.erase(fItems.begin() + Index);
}

// ---- posting

TCompLAN::TCompLAN() : RegistroDados(u"1"), IdentificadorRegistro(u"0050") {}

String TLancamento::GetValorTotalFormatado() const { return FormataFloatPonto(15, 2, ValorTotMovimentado); }

// ---- provisions

String TProvisao::GetDataFormatada() const {
  return FormatDateTime(u"yyyymmdd", DataLancamento == 0 ? DtEmissao : DataLancamento);
}

String TProvisao::GetValorFormatado() const { return FormataFloatPonto(15, 2, Valor); }

// ---- what one generation covers

void TLancamentosAGerar::Limpar() {
  GeraLAN = GeraTCF = GeraCPG = GeraCRE = GeraBVP = GeraBVD = false;
  GeraBVH = GeraBVC = GeraAFR = GeraDAF = GeraACL = GeraDAC = false;
}

bool TLancamentosAGerar::GeraECH() const {
  return TipoEnvioContabil == tpEnvioArquivo && ConfiguracaoEmpresaLigada(u"INTEGRACHEQUES") &&
         (GeraLAN || GeraTCF || GeraBVP);
}
