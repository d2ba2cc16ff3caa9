#include "receivables/VtCodigosCadastrados.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// The code as a refusal shows it: one longer than its column cut to the column's length, and "…";
// its control characters and "|" escaped, so that the caller's text neither ends the message's
// user part (at its first "|") nor breaks its line.
String CodigoMostrado(const String& Codigo, int Tamanho) {
  if (Tamanho <= 0 || CharacterCount(Codigo) <= static_cast<std::size_t>(Tamanho))
    return EscapeControlCharacters(Codigo, u"|");
  return EscapeControlCharacters(Codigo.substr(0, CharacterOffset(Codigo, static_cast<std::size_t>(Tamanho))), u"|") +
         u"…";
}

}  // namespace

EExpected CodigoNaoCadastrado(const TCadastro& Cadastro, const String& Coluna, const String& Codigo, int Tamanho,
                              const String& Escopo) {
  const String codigo = CodigoMostrado(Codigo, Tamanho);
  const String tabela(Cadastro.Tabela);
  const String escopo = Cadastro.ColunaEscopo.empty()
                            ? String()
                            : u" in " + String(Cadastro.NomeEscopo) + u" " + EscapeControlCharacters(Escopo, u"|");
  return EExpected(String(Cadastro.Nome) + u" " + codigo +
                   (Cadastro.Feminino ? u" não cadastrada." : u" não cadastrado.") + u"|" + Coluna + u": " + tabela +
                   u" has no row with the code " + codigo + escopo);
}

EExpected CampoObrigatorio(StringView Campo, const String& Modulo, const String& Coluna) {
  return EExpected(u"O campo " + String(Campo) + u" é obrigatório.|" + Modulo + u": " + Coluna + u" is empty");
}

namespace {

// Whether the save writes Campo of Query's current row: the row is inserted, or the value
// differs from what was read.
bool ColunaGravada(TNqQuery* Query, const TNqField* Campo) {
  return Query->UpdateStatus() == TUpdateStatus::usInserted || !(Campo->OldValue() == Campo->Value());
}

}  // namespace

void TCodigosCadastrados::ExigeDaLinha(TNqQuery* Query, std::span<const TColunaCadastro> Colunas) {
  for (const TColunaCadastro& c : Colunas) {
    const String coluna(c.Coluna);
    const TNqField* campo = Query->FieldByName(coluna);
    const String codigo = TrimTrailingSpaces(campo->AsString());
    if (!IsBlank(codigo))
      fExigidos.push_back(
          {&c.Cadastro, Query->TableName() + u"." + coluna, codigo, campo->Size(),
           c.ColunaEscopo.empty()
               ? std::nullopt
               : std::optional<String>(TrimTrailingSpaces(Query->FieldByName(String(c.ColunaEscopo))->AsString()))});
    else if (c.Presenca == TPresenca::Obrigatoria && ColunaGravada(Query, campo))
      fAusentes.push_back({c.Campo.empty() ? c.Cadastro.Nome : c.Campo,
                           Query->Owner() != nullptr ? String(Query->Owner()->ClassName()) : String(),
                           Query->TableName() + u"." + coluna});
  }
}

namespace {

// Whether the save stores Query's current row: inserted or changed in the cache, or one of
// Colunas differing from what was read.
bool LinhaAlterada(TNqQuery* Query, std::span<const TColunaCadastro> Colunas) {
  const TUpdateStatus status = Query->UpdateStatus();
  if (status == TUpdateStatus::usInserted || status == TUpdateStatus::usModified) return true;
  for (const TColunaCadastro& c : Colunas) {
    const TNqField* campo = Query->FieldByName(String(c.Coluna));
    if (!(campo->OldValue() == campo->Value())) return true;
  }
  return false;
}

}  // namespace

void TCodigosCadastrados::ExigeDasLinhas(TNqQuery* Query, StringView ColunaMestre, const String& Mestre,
                                         std::span<const TColunaCadastro> Colunas) {
  if (!Query->Active() || Query->IsEmpty()) return;
  const TBytes posicao = Query->Bookmark();
  const TNqField* mestre = Query->FieldByName(String(ColunaMestre));
  for (Query->First(); !Query->Eof(); Query->Next())
    if (mestre->AsString() == Mestre && LinhaAlterada(Query, Colunas)) ExigeDaLinha(Query, Colunas);
  Query->SetBookmark(posicao);
}

void TCodigosCadastrados::ExigeValor(const TCadastro& Cadastro, const String& Coluna, const String& Codigo,
                                     int Tamanho) {
  const String codigo = TrimTrailingSpaces(Codigo);
  if (!IsBlank(codigo)) fExigidos.push_back({&Cadastro, Coluna, codigo, Tamanho, std::nullopt});
}

TConsultasCadastros::TConsultasCadastros() = default;
TConsultasCadastros::~TConsultasCadastros() = default;

TNqQuery& TConsultasCadastros::Consulta(TNqQuery* Principal, const TCadastro& Cadastro, std::size_t Quantidade) {
  std::unique_ptr<TNqQuery>& consulta = fConsultas[{Cadastro.Tabela, Quantidade}];
  if (!consulta) {
    // Each code with the company (or state), a whole key: Firebird looks each one up on the
    // registry's key at any size of the registry, where a list of codes beside one condition on
    // the company may be read as a walk over every code of the company.
    const String escopo(Cadastro.ColunaEscopo);
    const String coluna(Cadastro.ColunaCodigo);
    String chaves;
    for (std::size_t i = 0; i < Quantidade; ++i)
      chaves += (i == 0 ? u"" : u" or ") + String(u"(") +
                (escopo.empty() ? String() : escopo + u" = :" + escopo + u" and ") + coluna + u" = :C" +
                IntToStr(static_cast<int>(i)) + u")";
    consulta = std::make_unique<TNqQuery>(nullptr);
    consulta->SetServer(Principal->Server());
    consulta->SQL()->SetText(u"select " + coluna + u" from " + String(Cadastro.Tabela) + u" where " + chaves);
  }
  return *consulta;
}

std::set<String> TConsultasCadastros::Existentes(TNqQuery* Principal, const TCadastro& Cadastro,
                                                 const String& Escopo, const std::vector<String>& Codigos) {
  std::set<String> existentes;
  for (std::size_t inicio = 0; inicio < Codigos.size(); inicio += kCodigosPorConsulta) {
    const std::size_t quantidade = std::min(kCodigosPorConsulta, Codigos.size() - inicio);
    // As many conditions as codes: one filled with a copy is one more look-up.
    TNqQuery& consulta = Consulta(Principal, Cadastro, quantidade);
    consulta.Close();
    if (!Cadastro.ColunaEscopo.empty()) consulta.ParamByName(String(Cadastro.ColunaEscopo))->SetAsString(Escopo);
    for (std::size_t i = 0; i < quantidade; ++i)
      consulta.ParamByName(u"C" + IntToStr(static_cast<int>(i)))->SetAsString(Codigos[inicio + i]);
    consulta.Open();
    std::set<String> lidos;
    for (; !consulta.Eof(); consulta.Next())
      lidos.insert(TrimTrailingSpaces(consulta.Fields()->GetField(0)->AsString()));
    consulta.Close();
    for (std::size_t i = inicio; i < inicio + quantidade; ++i)
      if (lidos.count(Codigos[i]) != 0) existentes.insert(Codigos[i]);
  }
  return existentes;
}

bool TConsultasCadastros::Existe(TNqQuery* Principal, const TCadastro& Cadastro, const String& Escopo,
                                 const String& Codigo) {
  TNqQuery& consulta = Consulta(Principal, Cadastro, 1);
  consulta.Close();
  if (!Cadastro.ColunaEscopo.empty()) consulta.ParamByName(String(Cadastro.ColunaEscopo))->SetAsString(Escopo);
  consulta.ParamByName(u"C0")->SetAsString(Codigo);
  consulta.Open();
  const bool existe = !consulta.Eof();
  consulta.Close();
  return existe;
}

void TCodigosCadastrados::Verifica(TNqQuery* Principal, const String& Empresa) const {
  if (!fAusentes.empty()) {
    const TAusente& ausente = fAusentes.front();
    throw CampoObrigatorio(ausente.Campo, ausente.Modulo, ausente.Coluna);
  }
  // Where a noted code is looked up: its registry and the value of the registry's scope.
  using TOnde = std::pair<const TCadastro*, String>;
  const auto onde = [&](const TExigido& e) {
    return TOnde(e.Cadastro, e.Cadastro->ColunaEscopo.empty() ? String() : e.Escopo.value_or(Empresa));
  };
  // The distinct codes of each registry and scope, in the order noted; no statement carries NUL.
  std::map<TOnde, std::vector<String>> porCadastro;
  std::set<std::pair<TOnde, String>> vistos;
  for (const TExigido& e : fExigidos)
    if (e.Codigo.find(u'\0') == String::npos && vistos.insert({onde(e), e.Codigo}).second)
      porCadastro[onde(e)].push_back(e.Codigo);
  std::map<TOnde, std::set<String>> existentes;
  for (const auto& [lugar, codigos] : porCadastro)
    existentes[lugar] = fConsultas.Existentes(Principal, *lugar.first, lugar.second, codigos);
  for (const TExigido& e : fExigidos) {
    const TOnde lugar = onde(e);
    std::set<String>& achados = existentes[lugar];
    if (achados.count(e.Codigo) != 0) continue;
    // Found only as the database compares, or not at all.
    if (e.Codigo.find(u'\0') == String::npos && fConsultas.Existe(Principal, *e.Cadastro, lugar.second, e.Codigo)) {
      achados.insert(e.Codigo);
      continue;
    }
    throw CodigoNaoCadastrado(*e.Cadastro, e.Coluna, e.Codigo, e.Tamanho, lugar.second);
  }
}
