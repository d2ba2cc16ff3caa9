#include "facade/VtLinhasDoMestre.h"

#include <algorithm>
#include <vector>

#include "facade/VtConst.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"
#include "platform/db/IndexDefs.h"

namespace {

// A bare number as CodigoOuNumero takes it: digits alone.
bool NumeroSimples(const String& Texto) {
  return !Texto.empty() && Texto.find_first_not_of(u"0123456789") == String::npos;
}

// The digits of a bare number without its zeros on the left ("" for zero): two codes of digits
// read as the same number when these are equal.
String SemZerosAEsquerda(const String& Numero) {
  const std::size_t primeiro = Numero.find_first_not_of(u'0');
  return primeiro == String::npos ? String() : Numero.substr(primeiro);
}

// The text of the table's description, the table itself when it has none.
String Descricao(const String& Tabela) {
  const String texto = DescricaoTabela(Tabela);
  return texto.empty() ? Tabela : texto;
}

}  // namespace

bool TLinhasDoMestre::AlteracoesPendentes(const TEntityDataModule& Modulo) {
  if (Modulo.fQueryPrincipal != nullptr && Modulo.fQueryPrincipal->ChangeCount() > 0) return true;
  return std::any_of(Modulo.fFilhos.begin(), Modulo.fFilhos.end(),
                     [](const TEntityDataModule* filho) { return AlteracoesPendentes(*filho); });
}

void TLinhasDoMestre::RecusaAlteracoesPendentes(const TEntityDataModule& Modulo, const Char* Nome) {
  const String tabela = Modulo.fQueryPrincipal != nullptr ? Modulo.fQueryPrincipal->TableName() : String();
  Recusa(Modulo, Nome, u"the rows of table " + tabela + u" hold changes that no save has stored");
}

void TLinhasDoMestre::RecusaPendentesDoRegistro(TEntityDataModule& Chamado, const Char* Nome) {
  const TEntityDataModule* filho = FilhoComAlteracoes(Chamado.Registro());
  if (filho == nullptr) RecusaAlteracoesPendentes(Chamado, Nome);
  Recusa(*filho, Nome, u"the rows of table " + filho->fQueryPrincipal->TableName() +
                           u" hold changes that no save has stored, beside which the entry would write", &Chamado);
}

const TEntityDataModule* TLinhasDoMestre::FilhoComAlteracoes(const TEntityDataModule& Modulo) {
  for (const TEntityDataModule* filho : Modulo.fFilhos)
    if (filho->fQueryPrincipal != nullptr && filho->fQueryPrincipal->ChangeCount() > 0) return filho;
  for (const TEntityDataModule* filho : Modulo.fFilhos)
    if (const TEntityDataModule* neto = FilhoComAlteracoes(*filho)) return neto;
  return nullptr;
}

void TLinhasDoMestre::Recusa(const TEntityDataModule& Modulo, const Char* Nome, const String& Motivo,
                             const TEntityDataModule* Chamado) {
  const TEntityDataModule* mestreModulo = Modulo.fMestre;
  const String tabela = Modulo.fQueryPrincipal != nullptr ? Modulo.fQueryPrincipal->TableName() : String();
  const String entrada =
      String((Chamado != nullptr ? Chamado : &Modulo)->ClassName()) + u"." + (Nome != nullptr ? Nome : u"?") + u": ";
  if (mestreModulo == nullptr)
    throw EExpected(u"Nenhuma gravação deste módulo armazena as linhas de " + Descricao(tabela) + u".|" + entrada +
                    Motivo + u"; this module was handed out alone: only the Post of a module of table " +
                    String(Modulo.TabelaDoMestre) + u" that owns such a child stores them");
  const String mestre =
      mestreModulo->fQueryPrincipal != nullptr ? mestreModulo->fQueryPrincipal->TableName() : String();
  throw EExpected(u"As linhas de " + Descricao(tabela) + u" são gravadas pelo Post de " + Descricao(mestre) +
                  u": grave-o ou cancele-o antes.|" + entrada + Motivo + u"; " +
                  String(mestreModulo->ClassName()) + u".Post stores them");
}

const TEntityDataModule* TLinhasDoMestre::LinhaNaoGravada(const TEntityDataModule& Modulo, bool Propria) {
  if (Propria && Modulo.fQueryPrincipal != nullptr) {
    const TDataSetState estado = Modulo.fQueryPrincipal->State();
    if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) return &Modulo;
  }
  for (const TEntityDataModule* filho : Modulo.fFilhos)
    if (const TEntityDataModule* modulo = LinhaNaoGravada(*filho, true)) return modulo;
  return nullptr;
}

void TLinhasDoMestre::VerificaLinhasNaoGravadas(const TEntityDataModule& Modulo, bool Propria) {
  const TEntityDataModule* modulo = LinhaNaoGravada(Modulo, Propria);
  if (modulo == nullptr) return;
  const TDataSetState estado = modulo->fQueryPrincipal->State();
  const String tabela = modulo->fQueryPrincipal->TableName();
  throw EExpected(u"Há uma linha de " + Descricao(tabela) + u" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.|" +
                  String(modulo->ClassName()) + u": the row of table " + tabela + u" is in " +
                  (estado == TDataSetState::dsInsert ? u"insert" : u"edit") + u" state; only its own Post stores it");
}

void TLinhasDoMestre::LeFechadas(TEntityDataModule& Modulo, bool Propria) {
  TNqQuery* query = Modulo.fQueryPrincipal;
  if (query == nullptr) return;
  if (!query->Active()) {
    const TEntityDataModule* mestre = Modulo.fMestre;
    // Its own children are read with it.
    if (Propria && mestre != nullptr && mestre->fQueryPrincipal != nullptr && mestre->fQueryPrincipal->Active())
      Modulo.LeLinhasDoMestre();
    return;
  }
  for (TEntityDataModule* filho : Modulo.fFilhos) LeFechadas(*filho, true);
}

bool TLinhasDoMestre::Abre(TEntityDataModule& Filho, std::initializer_list<TChavePai> Linhas) {
  if (Filho.fMestre == nullptr || !AlteracoesPendentes(Filho)) return Filho.LeLinhasDoMestre();
  if (Localiza(Filho, {Linhas.begin(), Linhas.size()})) return true;
  Filho.fQueryPrincipal->First();
  return false;
}

bool TLinhasDoMestre::Acha(TEntityDataModule& Filho, std::span<const TChavePai> Linha) {
  if (Filho.fMestre == nullptr) return Le(Filho, Linha);
  std::vector<TChavePai> linha = Normaliza(Filho, Linha);
  // Nothing of the host's is held: what is stored answers.
  if (NadaPendente(Filho) && NoRegistroAtual(*Filho.fMestre, linha)) return LeGravada(Filho, linha);
  if (Localiza(Filho, linha)) return true;
  if (NoRegistroAtual(*Filho.fMestre, linha)) return false;
  VaiAoRegistro(Filho, linha, u"Find");
  return Localiza(Filho, linha);
}

bool TLinhasDoMestre::NadaPendente(const TEntityDataModule& Filho) {
  const TEntityDataModule* registro = &Filho;
  for (const TEntityDataModule* modulo = Filho.fMestre; modulo != nullptr; modulo = modulo->fMestre) {
    const TDataSetState estado = modulo->fQueryPrincipal->State();
    if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) return false;
    registro = modulo;
  }
  return LinhaNaoGravada(*registro, false) == nullptr && !AlteracoesPendentes(*registro);
}

bool TLinhasDoMestre::LeGravada(TEntityDataModule& Filho, std::span<const TChavePai> Linha) {
  TNqQuery* query = Filho.fQueryPrincipal;
  // Rows held over a connection since lost: none of them is sure, and no row can be read over
  // it; the rows of the master's record are read again over the connection made anew.
  const bool perdida = Filho.fConexao != nullptr && !Filho.fConexao->Connected();
  if (!query->Active() || perdida) Filho.LeLinhasDoMestre();
  if (perdida) return Localiza(Filho, Linha);
  String colunas = u"EMP_CODIGO";
  std::vector<Variant> valores{Variant(TEntityDataModule::EmpresaGlobal())};
  for (const TChavePai& coluna : Linha) {
    // No stored value holds a NUL, which no statement carries either.
    if (coluna.Valor.Kind() == VarKind::String && coluna.Valor.TextView().find(u'\0') != StringView::npos) return false;
    colunas += u";" + String(coluna.Coluna);
    valores.push_back(coluna.Valor);
  }
  const bool gravada = query->RefreshRows(colunas, valores);
  Filho.LeuNaTransacao(query);
  return gravada;
}

bool TLinhasDoMestre::Seleciona(TEntityDataModule& Filho, const Char* Nome, const std::function<bool()>& Seleciona) {
  if (Filho.fMestre != nullptr && AlteracoesPendentes(Filho)) RecusaAlteracoesPendentes(Filho, Nome);
  return Seleciona();
}

bool TLinhasDoMestre::Seleciona(TEntityDataModule& Filho, const Char* Nome, std::span<const TChavePai> Chave) {
  if (Filho.fMestre == nullptr) return Le(Filho, Chave);
  std::vector<TChavePai> chave = Normaliza(Filho, Chave);
  if (!NoRegistroAtual(*Filho.fMestre, chave)) VaiAoRegistro(Filho, chave, Nome);
  return Seleciona(Filho, Nome, [&] { return Le(Filho, chave); });
}

bool TLinhasDoMestre::Localiza(TEntityDataModule& Filho, std::span<const TChavePai> Linha) {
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

bool TLinhasDoMestre::Le(TEntityDataModule& Filho, std::span<const TChavePai> Chave) {
  return TEntityDataModule::AbreComChave(Filho.fQueryPrincipal, TEntityDataModule::EmpresaGlobal(), Chave);
}

std::vector<String> TLinhasDoMestre::ChaveDoMestre(const TEntityDataModule& Mestre) {
  std::vector<String> colunas = SplitFieldNames(Mestre.fQueryPrincipal->KeyFields());
  std::erase_if(colunas, [](const String& coluna) { return SameText(coluna, u"EMP_CODIGO"); });
  return colunas;
}

std::vector<TChavePai> TLinhasDoMestre::Normaliza(const TEntityDataModule& Filho, std::span<const TChavePai> Linha) {
  std::vector<TChavePai> linha(Linha.begin(), Linha.end());
  const TEntityDataModule& mestre = *Filho.fMestre;
  std::vector<String> doMestre;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    TChavePai& coluna = linha[i];
    if (coluna.Comparacao == TComparacao::Valor) {
      if (coluna.Valor.Kind() == VarKind::Date) coluna.Valor = Variant::FromDate(DateOnly(coluna.Valor.ToDate()));
      continue;
    }
    const String dado = coluna.Valor.ToString();
    const String codigo = CodigoSemAspas(dado);
    coluna.Valor = Variant(codigo);
    // Only a bare number stays to be compared as a number; a text is now as the rows hold it.
    if (coluna.Comparacao == TComparacao::Codigo || codigo != dado || !NumeroSimples(codigo)) {
      coluna.Comparacao = TComparacao::Valor;
      continue;
    }
    // It names the master's current code when that code, digits alone, reads as it.
    if (doMestre.empty()) doMestre = ChaveDoMestre(mestre);
    if (i >= doMestre.size() || !mestre.fQueryPrincipal->Active()) continue;
    const String atual = mestre.fQueryPrincipal->FieldByName(doMestre[i])->AsString();
    if (NumeroSimples(atual) && SemZerosAEsquerda(atual) == SemZerosAEsquerda(codigo)) {
      coluna.Valor = Variant(atual);
      coluna.Comparacao = TComparacao::Valor;
    }
  }
  return linha;
}

bool TLinhasDoMestre::NoRegistroAtual(const TEntityDataModule& Mestre, std::span<const TChavePai> Linha) {
  TNqQuery* query = Mestre.fQueryPrincipal;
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

void TLinhasDoMestre::VaiAoRegistro(TEntityDataModule& Filho, std::vector<TChavePai>& Linha, const Char* Nome) {
  TEntityDataModule& mestre = *Filho.fMestre;
  // The masters that read: the master, and each above it whose record the key no longer names (a
  // commission of another receivable's service has the receivable read it).
  TEntityDataModule* lido = &mestre;
  while (lido->fMestre != nullptr && !NoRegistroAtual(*lido->fMestre, Linha)) lido = lido->fMestre;
  bool editando = false;
  for (const TEntityDataModule* modulo = &mestre; !editando; modulo = modulo->fMestre) {
    const TDataSetState estado = modulo->fQueryPrincipal->State();
    editando = estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit;
    if (modulo == lido) break;
  }
  if (editando || AlteracoesPendentes(*lido))
    Recusa(Filho, Nome,
           u"the key names another record than the one " + String(lido->ClassName()) +
               u" holds, which holds changes that no save has stored (or a row in insert or edit state); reading "
               u"that record would give them up");
  // Nor a row of another child left in insert or edit state, which the read would drop unposted.
  VerificaLinhasNaoGravadas(*lido, false);
  const std::size_t colunas = std::min(ChaveDoMestre(mestre).size(), Linha.size());
  // A bare number names the stored code that reads as it: the child's own selection finds it, and
  // the master reads that code.
  bool numero = false;
  for (std::size_t i = 0; i < colunas; ++i) numero = numero || Linha[i].Comparacao == TComparacao::CodigoOuNumero;
  if (numero && Le(Filho, Linha)) {
    for (std::size_t i = 0; i < colunas; ++i) {
      if (Linha[i].Comparacao != TComparacao::CodigoOuNumero) continue;
      Linha[i].Valor = Variant(Filho.fQueryPrincipal->FieldByName(String(Linha[i].Coluna))->AsString());
      Linha[i].Comparacao = TComparacao::Valor;
    }
  }
  std::vector<Variant> chave;
  for (std::size_t i = 0; i < colunas; ++i) chave.push_back(Linha[i].Valor);
  mestre.AchaParaFilho(chave);
}

void TLinhasDoMestre::PostaComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita) {
  Audita();
  Filho.fQueryPrincipal->Post();
}

void TLinhasDoMestre::ExcluiComAuditoria(TEntityDataModule& Filho, const std::function<void()>& Audita) {
  Audita();
  Filho.fQueryPrincipal->Delete();
}

void TLinhasDoMestre::GravaLinha(TEntityDataModule& Filho, const String& Colunas, const std::function<void()>& Antes,
                                 const std::function<void()>& Altera, const std::function<void()>& Depois) {
  TNqQuery* query = Filho.fQueryPrincipal;
  TEntityDataModule::VerificaSelecionado(query);
  const bool exclusao = Colunas.empty();
  const bool doMestre = Filho.fMestre != nullptr;
  // An inserted row is not in the database: its Post is its master's.
  const bool armazenada = query->UpdateStatus() != TUpdateStatus::usInserted;
  if (doMestre && exclusao && !armazenada) {
    query->Delete();
    return;
  }
  TNqChangeMark marca(*query);
  try {
    TEntityDataModule::ComoUmaUnidade(query, [&] {
      if (Antes) Antes();
      const TBytes linha = query->Bookmark();
      if (exclusao)
        query->Delete();
      else
        Altera();
      if (!doMestre)
        TEntityDataModule::AplicaEConfirma({query});
      else if (armazenada)
        query->ApplyRowUpdates(linha, Colunas);
      if (Depois) Depois();
    });
  } catch (...) {
    // The unit has ended: what it merged is pending again, and the mark takes back the rest.
    marca.GoBack();
    throw;
  }
}

bool TLinhasDoMestre::OutrasAlteracoesPendentes(const TEntityDataModule& Filho) {
  const TEntityDataModule& mestre = *Filho.fMestre;
  if (mestre.fQueryPrincipal != nullptr && mestre.fQueryPrincipal->ChangeCount() > 0) return true;
  for (const TEntityDataModule* filho : mestre.fFilhos) {
    if (filho != &Filho) {
      if (AlteracoesPendentes(*filho)) return true;
      continue;
    }
    TNqQuery* query = Filho.fQueryPrincipal;
    const int propria = query->UpdateStatus() != TUpdateStatus::usUnmodified ? 1 : 0;
    if (query->ChangeCount() > propria) return true;
    if (std::any_of(Filho.fFilhos.begin(), Filho.fFilhos.end(),
                    [](const TEntityDataModule* neto) { return AlteracoesPendentes(*neto); }))
      return true;
  }
  return false;
}

void TLinhasDoMestre::ExcluiComOMestre(TEntityDataModule& Filho, const std::function<void()>& Audita,
                                       const std::function<void()>& Grava) {
  TNqQuery* query = Filho.fQueryPrincipal;
  TEntityDataModule::VerificaSelecionado(query);
  TNqQuery* mestre = Filho.fMestre->fQueryPrincipal;
  const TDataSetState estado = mestre->State();
  if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit ||
      query->UpdateStatus() == TUpdateStatus::usInserted) {
    if (Audita) Audita();
    query->Delete();
    return;
  }
  // Written at once, the deletion would leave the stored record neither as it was nor as the
  // master's Post would store the changes pending beside it.
  if (OutrasAlteracoesPendentes(Filho))
    Recusa(Filho, u"Delete",
           u"the record of table " + mestre->TableName() +
               u" holds changes that no save has stored; a row of it is deleted at once only with none");
  TNqChangeMark marca(*mestre);
  try {
    GravaLinha(Filho, String(), Audita, nullptr, Grava);
  } catch (...) {
    marca.GoBack();
    throw;
  }
}

void TLinhasDoMestre::PostaOuVolta(TEntityDataModule& Filho, const std::function<void()>& Passos) {
  TNqQuery* query = Filho.fQueryPrincipal;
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

// ---- the frame's members of the same names

bool TEntityDataModule::AlteracoesPendentes() const { return TLinhasDoMestre::AlteracoesPendentes(*this); }

void TEntityDataModule::RecusaAlteracoesPendentes(const Char* Nome) const {
  TLinhasDoMestre::RecusaAlteracoesPendentes(*this, Nome);
}

void TEntityDataModule::RecusaPendentesDoRegistro(const Char* Nome) {
  TLinhasDoMestre::RecusaPendentesDoRegistro(*this, Nome);
}

void TEntityDataModule::LeLinhasFechadas(bool Propria) { TLinhasDoMestre::LeFechadas(*this, Propria); }

void TEntityDataModule::VerificaLinhasNaoGravadas(bool Propria) const {
  TLinhasDoMestre::VerificaLinhasNaoGravadas(*this, Propria);
}

bool TEntityDataModule::AbreDoMestre(std::initializer_list<TChavePai> Linhas) {
  return TLinhasDoMestre::Abre(*this, Linhas);
}

bool TEntityDataModule::AchaNasLinhas(std::initializer_list<TChavePai> Linha) {
  return TLinhasDoMestre::Acha(*this, {Linha.begin(), Linha.size()});
}

bool TEntityDataModule::SelecionaNoMestre(const Char* Nome, const std::function<bool()>& Seleciona) {
  return TLinhasDoMestre::Seleciona(*this, Nome, Seleciona);
}

bool TEntityDataModule::SelecionaNoMestre(const Char* Nome, std::initializer_list<TChavePai> Chave) {
  return TLinhasDoMestre::Seleciona(*this, Nome, {Chave.begin(), Chave.size()});
}

bool TEntityDataModule::AbreComChave(TNqQuery* Query, const String& Empresa, std::span<const TChavePai> Chave) {
  String condicao = u"EMP_Codigo=:EMP_CODIGO";
  std::vector<String> nomes;
  nomes.reserve(Chave.size());
  std::vector<TValorCondicao> valores{{u"EMP_CODIGO", Variant(Empresa)}};
  for (const TChavePai& coluna : Chave) {
    nomes.push_back(u"P" + IntToStr(static_cast<int>(nomes.size()) + 1));
    String termo(coluna.Coluna);
    Variant valor = coluna.Valor;
    if (coluna.Comparacao != TComparacao::Valor) {
      const String dado = valor.ToString();
      String codigo = CodigoSemAspas(dado);
      // A bare number is compared with the stored codes of digits as numbers are: without their
      // zeros on the left, at any width.
      if (coluna.Comparacao == TComparacao::CodigoOuNumero && codigo == dado && NumeroSimples(codigo)) {
        termo = u"case when " + termo + u" similar to '[0-9]+' then trim(leading '0' from " + termo + u") end";
        codigo = SemZerosAEsquerda(codigo);
      }
      valor = Variant(codigo);
    } else if (valor.Kind() == VarKind::Date) {
      valor = Variant::FromDate(DateOnly(valor.ToDate()));
    }
    condicao += u" and " + termo + u"=:" + nomes.back();
    valores.push_back({nomes.back(), valor});
  }
  return AbreComValores(Query, condicao, valores);
}

void TEntityDataModule::PostaComAuditoria(const std::function<void()>& Audita) {
  TLinhasDoMestre::PostaComAuditoria(*this, Audita);
}

void TEntityDataModule::ExcluiComAuditoria(const std::function<void()>& Audita) {
  TLinhasDoMestre::ExcluiComAuditoria(*this, Audita);
}

void TEntityDataModule::ExcluiLinha(const std::function<void()>& Antes, const std::function<void()>& Depois) {
  TLinhasDoMestre::GravaLinha(*this, String(), Antes, nullptr, Depois);
}

void TEntityDataModule::AlteraColunas(const String& Colunas, const std::function<void()>& Altera,
                                      const std::function<void()>& Depois) {
  TLinhasDoMestre::GravaLinha(*this, Colunas, nullptr, Altera, Depois);
}

void TEntityDataModule::ExcluiComOMestre(const std::function<void()>& Audita, const std::function<void()>& Grava) {
  TLinhasDoMestre::ExcluiComOMestre(*this, Audita, Grava);
}

void TEntityDataModule::PostaOuVolta(const std::function<void()>& Passos) { TLinhasDoMestre::PostaOuVolta(*this, Passos); }

void TEntityDataModule::ExigeRegistroDoMestre(const TEntityDataModule& Mestre) const {
  const TNqQuery* mestre = Mestre.fQueryPrincipal;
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
