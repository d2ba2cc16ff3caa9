#include "facade/VtLinhasDoMestre.h"

#include <algorithm>
#include <vector>

#include "facade/VtConst.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "platform/Strings.h"

bool TLinhasDoMestre::AlteracoesPendentes(const TEntityDataModule& Modulo) {
  if (Modulo.fQueryPrincipal != nullptr && Modulo.fQueryPrincipal->ChangeCount() > 0) return true;
  return std::any_of(Modulo.fFilhos.begin(), Modulo.fFilhos.end(),
                     [](const TEntityDataModule* filho) { return AlteracoesPendentes(*filho); });
}

void TLinhasDoMestre::RecusaAlteracoesPendentes(const TEntityDataModule& Modulo, const Char* Nome) {
  const auto descricao = [](const String& tabela) {
    const String texto = DescricaoTabela(tabela);
    return texto.empty() ? tabela : texto;
  };
  const TEntityDataModule* mestreModulo = Modulo.fMestre;
  const String tabela = Modulo.fQueryPrincipal != nullptr ? Modulo.fQueryPrincipal->TableName() : String();
  String mestre = String(Modulo.TabelaDoMestre);
  if (mestreModulo != nullptr && mestreModulo->fQueryPrincipal != nullptr)
    mestre = mestreModulo->fQueryPrincipal->TableName();
  throw EExpected(u"As linhas de " + descricao(tabela) + u" são gravadas pelo Post de " + descricao(mestre) +
                  u": grave-o ou cancele-o antes.|" + String(Modulo.ClassName()) + u"." +
                  (Nome != nullptr ? Nome : u"?") + u": the rows of table " + tabela +
                  u" hold changes that no save has stored; " +
                  (mestreModulo != nullptr ? String(mestreModulo->ClassName()) + u".Post stores them"
                                           : String(u"this module was handed out alone, and no Post of table ") +
                                                 mestre + u" stores them"));
}

void TLinhasDoMestre::VerificaLinhasNaoGravadas(const TEntityDataModule& Modulo, bool Propria) {
  if (Propria && Modulo.fQueryPrincipal != nullptr) {
    const TDataSetState estado = Modulo.fQueryPrincipal->State();
    if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) {
      const String tabela = Modulo.fQueryPrincipal->TableName();
      String descricao = DescricaoTabela(tabela);
      if (descricao.empty()) descricao = tabela;
      throw EExpected(u"Há uma linha de " + descricao + u" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|" +
                      String(Modulo.ClassName()) + u": the row of table " + tabela + u" is in " +
                      (estado == TDataSetState::dsInsert ? u"insert" : u"edit") +
                      u" state; only its own Post stores it");
    }
  }
  for (const TEntityDataModule* filho : Modulo.fFilhos) VerificaLinhasNaoGravadas(*filho, true);
}

bool TLinhasDoMestre::Abre(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linhas) {
  if (Filho.fMestre == nullptr || !AlteracoesPendentes(Filho)) return Filho.LeLinhasDoMestre();
  if (Localiza(Filho, Linhas)) return true;
  Filho.fQueryPrincipal->First();
  return false;
}

bool TLinhasDoMestre::Acha(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linha,
                           const std::function<bool()>& Seleciona) {
  if (Filho.fMestre == nullptr) return Seleciona();
  return Localiza(Filho, Linha);
}

bool TLinhasDoMestre::Seleciona(TEntityDataModule& Filho, const Char* Nome, const std::function<bool()>& Seleciona) {
  if (Filho.fMestre != nullptr && AlteracoesPendentes(Filho)) RecusaAlteracoesPendentes(Filho, Nome);
  return Seleciona();
}

bool TLinhasDoMestre::Localiza(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linha) {
  TNqQuery* query = Filho.fQueryPrincipal;
  // Only the rows held are searched: a closed query holds none, and nothing is read.
  if (!query->Active() || query->IsEmpty()) return false;
  String colunas;
  std::vector<Variant> valores;
  for (const TChavePai& coluna : Linha) {
    colunas += (colunas.empty() ? u"" : u";") + String(coluna.Coluna);
    valores.push_back(coluna.Valor);
  }
  return query->Locate(colunas, valores, {});
}

void TLinhasDoMestre::PostaComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita) {
  Audita();
  Filho.fQueryPrincipal->Post();
}

void TLinhasDoMestre::ExcluiComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita) {
  Audita();
  Filho.fQueryPrincipal->Delete();
}

// ---- the frame's members of the same names

bool TEntityDataModule::AlteracoesPendentes() const { return TLinhasDoMestre::AlteracoesPendentes(*this); }

void TEntityDataModule::RecusaAlteracoesPendentes(const Char* Nome) const {
  TLinhasDoMestre::RecusaAlteracoesPendentes(*this, Nome);
}

void TEntityDataModule::VerificaLinhasNaoGravadas(bool Propria) const {
  TLinhasDoMestre::VerificaLinhasNaoGravadas(*this, Propria);
}

bool TEntityDataModule::AbreDoMestre(std::initializer_list<TChavePai> Linhas) {
  return TLinhasDoMestre::Abre(*this, Linhas);
}

bool TEntityDataModule::AchaNasLinhas(std::initializer_list<TChavePai> Linha, const std::function<bool()>& Seleciona) {
  return TLinhasDoMestre::Acha(*this, Linha, Seleciona);
}

bool TEntityDataModule::SelecionaNoMestre(const Char* Nome, const std::function<bool()>& Seleciona) {
  return TLinhasDoMestre::Seleciona(*this, Nome, Seleciona);
}

void TEntityDataModule::PostaComAuditoria(const std::function<void()>& Audita) {
  TLinhasDoMestre::PostaComAuditoria(*this, Audita);
}

void TEntityDataModule::ExcluiComAuditoria(const std::function<void()>& Audita) {
  TLinhasDoMestre::ExcluiComAuditoria(*this, Audita);
}
