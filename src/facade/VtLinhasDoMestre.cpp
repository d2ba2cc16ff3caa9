#include "facade/VtLinhasDoMestre.h"

#include <algorithm>
#include <vector>

#include "facade/VtConst.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtModulos.h"
#include "facade/VtQueryDoModulo.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"
#include "platform/db/IndexDefs.h"

namespace {

// The columns of the main query's key of Mestre after EMP_CODIGO, in order: the first columns of
// the key of a row of its children.
std::vector<String> ChaveDoMestre(const TModuloDeLinhas& Mestre) {
  std::vector<String> colunas = SplitFieldNames(Mestre.QueryPrincipal()->KeyFields());
  std::erase_if(colunas, [](const String& coluna) { return SameText(coluna, u"EMP_CODIGO"); });
  return colunas;
}

// Whether the first columns of Linha name the record current in Mestre (a new one's code too).
bool NoRegistroAtual(const TModuloDeLinhas& Mestre, std::span<const TChavePai> Linha) {
  TNqQuery* query = Mestre.QueryPrincipal();
  if (query == nullptr || !query->Active() || query->IsEmpty()) return false;
  const std::vector<String> colunas = ChaveDoMestre(Mestre);
  if (colunas.size() > Linha.size()) return false;
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    const TNqField* campo = query->FieldByName(colunas[i]);
    const Variant& valor = Linha[i].Valor;
    const bool igual = valor.Kind() == VarKind::String ? campo->AsString() == valor.ToString()
                                                       : !campo->IsNull() && campo->AsInteger() == valor.ToInt32();
    if (!igual) return false;
  }
  return true;
}

}  // namespace

// ---- the reads among the master's rows

bool TLinhasDoMestre::PossuiMestre() const noexcept { return fFilho.PossuiMestre(); }

bool TLinhasDoMestre::Abre(std::initializer_list<TChavePai> Linhas) {
  if (!PossuiMestre() || !fFilho.AlteracoesPendentes()) return fFilho.LeLinhasDoRegistroAtual();
  if (Localiza({Linhas.begin(), Linhas.size()})) return true;
  fFilho.QueryPrincipal()->First();
  return false;
}

bool TLinhasDoMestre::Acha(std::initializer_list<TChavePai> Linha) {
  if (!PossuiMestre()) return SelecionaPorChave({Linha.begin(), Linha.size()});
  std::vector<TChavePai> linha = Normaliza({Linha.begin(), Linha.size()});
  const TModuloDeLinhas& mestre = *fFilho.Mestre();
  // Nothing of the host's is held: what is stored answers.
  if (NadaPendente() && NoRegistroAtual(mestre, linha)) return LeLinhaArmazenada(linha);
  if (Localiza(linha)) return true;
  if (NoRegistroAtual(mestre, linha)) return false;
  VaiAoRegistro(linha, u"Find");
  return Localiza(linha);
}

bool TLinhasDoMestre::Seleciona(const Char* Nome, const std::function<bool()>& Seleciona) {
  if (PossuiMestre() && fFilho.AlteracoesPendentes()) fFilho.RecusaAlteracoesPendentes(Nome);
  return Seleciona();
}

bool TLinhasDoMestre::Seleciona(const Char* Nome, std::initializer_list<TChavePai> Chave) {
  if (!PossuiMestre()) return SelecionaPorChave({Chave.begin(), Chave.size()});
  std::vector<TChavePai> chave = Normaliza({Chave.begin(), Chave.size()});
  if (!NoRegistroAtual(*fFilho.Mestre(), chave)) VaiAoRegistro(chave, Nome);
  return Seleciona(Nome, [&] { return SelecionaPorChave(chave); });
}

bool TLinhasDoMestre::NadaPendente() const {
  const TModuloDeLinhas* registro = &fFilho;
  for (const TModuloDeLinhas* modulo = fFilho.Mestre(); modulo != nullptr; modulo = modulo->Mestre()) {
    const TDataSetState estado = modulo->QueryPrincipal()->State();
    if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) return false;
    registro = modulo;
  }
  return registro->LinhaNaoGravada(false) == nullptr && !registro->AlteracoesPendentes();
}

bool TLinhasDoMestre::LeLinhaArmazenada(std::span<const TChavePai> Linha) {
  TNqQuery* query = fFilho.QueryPrincipal();
  // Rows held over a connection since lost: none of them is sure, and no row can be read over
  // it; the rows of the master's record are read again over the connection made anew.
  const bool perdida = fFilho.ConexaoPerdida();
  if (!query->Active() || perdida) fFilho.LeLinhasDoRegistroAtual();
  if (perdida) return Localiza(Linha);
  String colunas = u"EMP_CODIGO";
  std::vector<Variant> valores;
  valores.reserve(Linha.size() + 1);
  valores.emplace_back(GlobalEmpresa());
  for (const TChavePai& coluna : Linha) {
    // No stored value holds a NUL, which no statement carries either.
    if (coluna.Valor.Kind() == VarKind::String && coluna.Valor.TextView().find(u'\0') != StringView::npos) return false;
    colunas += u';';
    colunas += coluna.Coluna;
    valores.push_back(coluna.Valor);
  }
  const bool gravada = query->RefreshRows(colunas, valores);
  fFilho.LeuNaTransacao(query);
  return gravada;
}

bool TLinhasDoMestre::Localiza(std::span<const TChavePai> Linha) {
  TNqQuery* query = fFilho.QueryPrincipal();
  // Only the rows held are searched: a closed query holds none, and nothing is read.
  if (!query->Active() || query->IsEmpty()) return false;
  String colunas;
  std::vector<Variant> valores;
  valores.reserve(Linha.size());
  for (const TChavePai& coluna : Linha) {
    if (!colunas.empty()) colunas += u';';
    colunas += coluna.Coluna;
    valores.push_back(coluna.Valor);
  }
  return query->Locate(colunas, valores, {});
}

bool TLinhasDoMestre::SelecionaPorChave(std::span<const TChavePai> Chave) {
  return AbrePelaChave(fFilho.QueryPrincipal(), GlobalEmpresa(), Chave);
}

std::vector<TChavePai> TLinhasDoMestre::Normaliza(std::span<const TChavePai> Linha) const {
  std::vector<TChavePai> linha;
  linha.reserve(Linha.size());
  for (const TChavePai& coluna : Linha) linha.push_back(ChaveComoGuardada(coluna));
  // A bare number names the master's current code when that code reads as the same number.
  const TModuloDeLinhas& mestre = *fFilho.Mestre();
  if (std::any_of(linha.begin(), linha.end(),
                  [](const TChavePai& coluna) { return coluna.Comparacao == TComparacao::CodigoOuNumero; }) &&
      mestre.QueryPrincipal()->Active())
    NumerosComoCodigos(linha, *mestre.QueryPrincipal(), ChaveDoMestre(mestre));
  return linha;
}

void TLinhasDoMestre::VaiAoRegistro(std::vector<TChavePai>& Linha, const Char* Nome) {
  TModuloDeLinhas& mestre = *fFilho.Mestre();
  // The masters that read: the master, and each above it whose record the key no longer names (a
  // commission of another receivable's service has the receivable read it).
  TModuloDeLinhas* lido = &mestre;
  while (lido->Mestre() != nullptr && !NoRegistroAtual(*lido->Mestre(), Linha)) lido = lido->Mestre();
  bool editando = false;
  for (const TModuloDeLinhas* modulo = &mestre; !editando; modulo = modulo->Mestre()) {
    const TDataSetState estado = modulo->QueryPrincipal()->State();
    editando = estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit;
    if (modulo == lido) break;
  }
  if (editando || lido->AlteracoesPendentes())
    fFilho.RecusaAlteracoesPendentes(Nome,
           u"the key names another record than the one " + String(lido->ClassName()) +
               u" holds, which holds changes that no save has stored (or a row in insert or edit state); reading "
               u"that record would give them up");
  // Nor a row of another child left in insert or edit state, which the read would drop unposted.
  lido->VerificaLinhasNaoGravadas(false);
  const std::size_t colunas = std::min(ChaveDoMestre(mestre).size(), Linha.size());
  // A bare number names the stored code that reads as it: the child's own selection finds it, and
  // the master reads that code.
  bool numero = false;
  for (std::size_t i = 0; i < colunas; ++i) numero = numero || Linha[i].Comparacao == TComparacao::CodigoOuNumero;
  if (numero && SelecionaPorChave(Linha)) {
    std::vector<String> doFilho;
    for (std::size_t i = 0; i < colunas; ++i) doFilho.emplace_back(Linha[i].Coluna);
    NumerosComoCodigos(Linha, *fFilho.QueryPrincipal(), doFilho);
  }
  std::vector<Variant> chave;
  for (std::size_t i = 0; i < colunas; ++i) chave.push_back(Linha[i].Valor);
  mestre.AchaParaFilho(chave);
}

// ---- the one-row writes

void TLinhasDoMestre::PostaComAuditoria(const std::function<void()>& Audita) {
  Audita();
  fFilho.QueryPrincipal()->Post();
}

void TLinhasDoMestre::ExcluiComAuditoria(const std::function<void()>& Audita) {
  Audita();
  fFilho.QueryPrincipal()->Delete();
}

void TLinhasDoMestre::ExcluiLinha(const std::function<void()>& Antes, const std::function<void()>& Depois) {
  GravaLinha(String(), Antes, nullptr, Depois);
}

void TLinhasDoMestre::AlteraColunas(const String& Colunas, const std::function<void()>& Altera,
                                    const std::function<void()>& Depois) {
  GravaLinha(Colunas, nullptr, Altera, Depois);
}

void TLinhasDoMestre::GravaLinha(const String& Colunas, const std::function<void()>& Antes,
                                 const std::function<void()>& Altera, const std::function<void()>& Depois) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::GravaLinha);
  TQueryDoModulo* query = fFilho.QueryPrincipal();
  TModuloDeLinhas::VerificaSelecionado(query);
  const bool exclusao = Colunas.empty();
  const bool doMestre = PossuiMestre();
  // An inserted row is not in the database: its Post is its master's.
  const bool armazenada = query->UpdateStatus() != TUpdateStatus::usInserted;
  if (doMestre && exclusao && !armazenada) {
    query->Delete();
    return;
  }
  TNqChangeMark marca(*query);
  try {
    fFilho.GravaComoUmaUnidade([&] {
      if (Antes) Antes();
      const TBytes linha = query->Bookmark();
      if (exclusao)
        query->Delete();
      else
        Altera();
      if (!doMestre) {
        // Alone, no master's save stores the cache: it is written whole, as a save applies it.
        AplicaAtualizacoes(static_cast<TNqQuery*>(query));
        query->CommitUpdates(TChaveDeGravacao());
      } else if (armazenada) {
        query->ApplyRowUpdates(TChaveDeGravacao(), linha, Colunas);
      }
      if (Depois) Depois();
    });
  } catch (ERegistroNaoGravado& e) {
    marca.GoBack();
    DescreveRegistroNaoGravado(e);
    throw;
  } catch (...) {
    // The unit has ended: what it merged is pending again, and the mark takes back the rest.
    marca.GoBack();
    throw;
  }
}

bool TLinhasDoMestre::OutrasAlteracoesPendentes() const {
  const TModuloDeLinhas& mestre = *fFilho.Mestre();
  if (mestre.QueryPrincipal() != nullptr && mestre.QueryPrincipal()->ChangeCount() > 0) return true;
  for (const TModuloDeLinhas* filho : mestre.Filhos()) {
    if (filho != &fFilho) {
      if (filho->AlteracoesPendentes()) return true;
      continue;
    }
    TNqQuery* query = fFilho.QueryPrincipal();
    const int propria = query->UpdateStatus() != TUpdateStatus::usUnmodified ? 1 : 0;
    if (query->ChangeCount() > propria) return true;
    if (std::any_of(fFilho.Filhos().begin(), fFilho.Filhos().end(),
                    [](const TModuloDeLinhas* neto) { return neto->AlteracoesPendentes(); }))
      return true;
  }
  return false;
}

void TLinhasDoMestre::ExcluiComOMestre(const std::function<void()>& Audita, const std::function<void()>& Grava) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::GravaLinha);
  TNqQuery* query = fFilho.QueryPrincipal();
  TModuloDeLinhas::VerificaSelecionado(query);
  TNqQuery* mestre = fFilho.Mestre()->QueryPrincipal();
  const TDataSetState estado = mestre->State();
  if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit ||
      query->UpdateStatus() == TUpdateStatus::usInserted) {
    if (Audita) Audita();
    query->Delete();
    return;
  }
  // Written at once, the deletion would leave the stored record neither as it was nor as the
  // master's Post would store the changes pending beside it.
  if (OutrasAlteracoesPendentes())
    fFilho.RecusaAlteracoesPendentes(
        u"Delete", u"the record of table " + mestre->TableName() +
                       u" holds changes that no save has stored; a row of it is deleted at once only with none");
  TNqChangeMark marca(*mestre);
  try {
    GravaLinha(String(), Audita, nullptr, Grava);
  } catch (...) {
    marca.GoBack();
    throw;
  }
}

void TLinhasDoMestre::PostaOuVolta(const std::function<void()>& Passos) {
  TNqQuery* query = fFilho.QueryPrincipal();
  const bool inserindo = query->State() == TDataSetState::dsInsert;
  std::vector<Variant> valores;
  for (int i = 0; i < query->FieldCount(); ++i) valores.push_back(query->Fields()->GetField(i)->Value());
  TNqChangeMark marca(*query);
  try {
    Passos();
  } catch (...) {
    marca.GoBack();
    try {
      if (inserindo)
        query->Append();
      else if (!query->IsEmpty())
        query->Edit();
      for (int i = 0; i < query->FieldCount(); ++i) query->Fields()->GetField(i)->SetValue(valores[i]);
    } catch (const Exception&) {
      // The Post's own error is the one the host must see; the row stays as going back left it.
    }
    throw;
  }
}
