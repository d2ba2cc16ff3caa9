#include "receivables/VtCodigosCadastrados.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"
#include "platform/StringList.h"

namespace {

// The code as a refusal shows it: one longer than its column cut to the column's length, and "…".
String CodigoMostrado(const String& Codigo, int Tamanho) {
  if (Tamanho <= 0 || CharacterCount(Codigo) <= static_cast<std::size_t>(Tamanho)) return Codigo;
  return Codigo.substr(0, CharacterOffset(Codigo, static_cast<std::size_t>(Tamanho))) + u"…";
}

}  // namespace

EExpected CodigoNaoCadastrado(const TCadastro& Cadastro, const String& Coluna, const String& Codigo, int Tamanho,
                              const String& Empresa) {
  const String codigo = CodigoMostrado(Codigo, Tamanho);
  const String tabela(Cadastro.Tabela);
  return EExpected(String(Cadastro.Nome) + u" " + codigo +
                   (Cadastro.Feminino ? u" não cadastrada." : u" não cadastrado.") + u"|" + Coluna + u": " + tabela +
                   u" has no row with the code " + codigo + u" in company " + Empresa);
}

void TCodigosCadastrados::ExigeDaLinha(TNqQuery* Query, std::initializer_list<TColunaCadastro> Colunas) {
  for (const TColunaCadastro& c : Colunas) {
    const String coluna(c.Coluna);
    const TNqField* campo = Query->FieldByName(coluna);
    const String codigo = campo->AsString();
    if (!IsBlank(codigo))
      fExigidos.push_back({&c.Cadastro, Query->TableName() + u"." + coluna, codigo, campo->Size()});
  }
}

void TCodigosCadastrados::ExigeDasLinhas(TNqQuery* Query, StringView ColunaMestre, const String& Mestre,
                                         std::initializer_list<TColunaCadastro> Colunas) {
  if (!Query->Active() || Query->IsEmpty()) return;
  const TBytes posicao = Query->Bookmark();
  for (Query->First(); !Query->Eof(); Query->Next())
    if (Query->FieldByName(String(ColunaMestre))->AsString() == Mestre) ExigeDaLinha(Query, Colunas);
  Query->SetBookmark(posicao);
}

TConsultasCadastros::TConsultasCadastros() = default;
TConsultasCadastros::~TConsultasCadastros() = default;

bool TConsultasCadastros::Existe(TNqQuery* Principal, StringView Tabela, const String& Empresa,
                                 const String& Codigo) {
  std::unique_ptr<TNqQuery>& consulta = fConsultas[Tabela];
  if (!consulta) {
    consulta = std::make_unique<TNqQuery>(nullptr);
    consulta->SetServer(Principal->Server());
    consulta->SQL()->SetText(u"select 1 from " + String(Tabela) + u" where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
  }
  consulta->Close();
  consulta->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  consulta->ParamByName(u"Codigo")->SetAsString(Codigo);
  consulta->Open();
  const bool existe = !consulta->Eof();
  consulta->Close();
  return existe;
}

void TCodigosCadastrados::Verifica(TNqQuery* Principal, const String& Empresa) const {
  std::set<std::pair<StringView, String>> vistos;
  for (const TExigido& e : fExigidos) {
    const StringView tabela = e.Cadastro->Tabela;
    if (!vistos.insert({tabela, e.Codigo}).second) continue;
    if (!fConsultas.Existe(Principal, tabela, Empresa, e.Codigo))
      throw CodigoNaoCadastrado(*e.Cadastro, e.Coluna, e.Codigo, e.Tamanho, Empresa);
  }
}
