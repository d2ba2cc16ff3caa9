#include "commercial/VtCentroDeResultado.h"

#include <memory>

#include "commercial/VtRegistros.h"
#include "facade/VtAutoLista.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqJSON.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

// ---- result centres

TdmdVtCentroDeResultado::TdmdVtCentroDeResultado(TComponent* AOwner) : TRegistroDe(AOwner) {
  qryCRS = DeclaraQueryPrincipal(u"CRS", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"NOME", TNqFieldType::ftString, 40, 60},
                                  {u"CRS_CODIGO_MAE", TNqFieldType::ftString, 10, 20},
                                  {u"CONTACONTABIL", TNqFieldType::ftString, 15, 30},
                                  {u"INATIVO", TNqFieldType::ftInteger},
                                  {u"GCR_CODIGO", TNqFieldType::ftString, 4}});
}

void TdmdVtCentroDeResultado::Open() { AbreComCondicao(qryCRS, u"EMP_Codigo is null"); }
void TdmdVtCentroDeResultado::Close() { qryCRS->Close(); }

void TdmdVtCentroDeResultado::SequencialNeeded(const String& EMP_Codigo) {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  // The codes the field can hold: a code of digits longer than it is no number of this registry.
  const int largura = codigo->Size();
  const std::unique_ptr<TNqQuery> temporaria = QueryNaConexao(String());
  const std::int64_t proximo = MaiorNumeroDosCodigos(temporaria.get(), u"CRS", u"Codigo", EMP_Codigo, largura) + 1;
  const String numero = IntToStr(proximo);
  if (static_cast<int>(numero.size()) > largura)
    throw EExpected(u"Não há código disponível para um novo centro de resultado: o próximo número, " + numero +
                    u", passa dos " + IntToStr(largura) + u" caracteres do código; informe o código do centro.");
  GravaTexto(u"CODIGO", ZeroPadInt(proximo, 3));
}

String TdmdVtCentroDeResultado::TextoAuditoria(StringView Observacao) {
  return TTextoAuditoria()
      .Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCodigo())
      .Campo(u"NOME", GetNome())
      .Linha(Observacao)
      .Texto();
}

void TdmdVtCentroDeResultado::Post() {
  SequencialNeeded(EmpresaDaSessao());
  SalvaComoUmaUnidade(
      qryCRS,
      [this] {
        qryCRS->Post();
        AplicaEConfirma({qryCRS});
        GravaAuditoria(u"CRS", Intencao, GetCodigo(), TextoAuditoria(u"Editado através da DARuz.dll"));
      },
      TRecuperacaoSalvar::rsReabre);
}

void TdmdVtCentroDeResultado::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryCRS);
  const String codigo = GetCodigo();
  const String texto = TextoAuditoria(u"Exclusão de Centro de Resultado a partir da DARuz.dll");
  ExcluiComoUmaUnidade(qryCRS, {}, [&] { GravaAuditoria(u"CRS", u"E", codigo, texto); });
}

bool TdmdVtCentroDeResultado::FindCodigo(const String& Codigo) {
  return AbreComValores(qryCRS, u"EMP_Codigo=:EMP_Codigo and CODIGO=:Codigo",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
}

bool TdmdVtCentroDeResultado::FindNome(const String& Nome) {
  return AbreComValores(qryCRS, u"EMP_Codigo=:EMP_Codigo and Nome=:Nome",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Nome", Nome}});
}

TLista TdmdVtCentroDeResultado::GetListaCompleta() {
  AbreComValores(qryCRS, u"EMP_Codigo=:EMP_Codigo", {{u"EMP_Codigo", EmpresaFinanceiro()}});
  return LinhasDosCampos(qryCRS, true);
}

String TdmdVtCentroDeResultado::GetCodigo() { return LeTexto(u"CODIGO"); }
void TdmdVtCentroDeResultado::SetCodigo(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtCentroDeResultado::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtCentroDeResultado::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtCentroDeResultado::GetCRS_Codigo_Mae() { return LeTexto(u"CRS_CODIGO_MAE"); }
void TdmdVtCentroDeResultado::SetCRS_Codigo_Mae(const String& Value) { GravaTexto(u"CRS_CODIGO_MAE", Value); }
String TdmdVtCentroDeResultado::GetContaContabil() { return LeTexto(u"CONTACONTABIL"); }
void TdmdVtCentroDeResultado::SetContaContabil(const String& Value) { GravaTexto(u"CONTACONTABIL", Value); }
String TdmdVtCentroDeResultado::GetGCR_Codigo() { return LeTexto(u"GCR_CODIGO"); }
void TdmdVtCentroDeResultado::SetGCR_Codigo(const String& Value) { GravaTexto(u"GCR_CODIGO", Value); }
std::int32_t TdmdVtCentroDeResultado::GetInativo() { return LeInteiro(u"INATIVO"); }
void TdmdVtCentroDeResultado::SetInativo(std::int32_t Value) { GravaInteiro(u"INATIVO", Value); }

// ---- revenue/expense classes

TdmdVtReceitasDespesas::TdmdVtReceitasDespesas(TComponent* AOwner) : TEntityDataModule(AOwner) {
  qryCRD = DeclaraQueryPrincipal(u"CRD", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"NOME", TNqFieldType::ftString, 50, 60},
                                  {u"TIPO", TNqFieldType::ftString, 1},
                                  {u"NATUREZA", TNqFieldType::ftString, 1},
                                  {u"INATIVO", TNqFieldType::ftInteger}});
}

bool TdmdVtReceitasDespesas::Find(const String& Codigo) {
  return AbreComValores(qryCRD, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
}

IListaCRD TdmdVtReceitasDespesas::GetLista(const String& Natureza, const String& ContaMae) {
  String condicao = u"EMP_Codigo=:EMP_Codigo";
  std::vector<TValorCondicao> valores{{u"EMP_Codigo", EmpresaFinanceiro()}};
  if (!Natureza.empty()) {
    condicao += u" and Natureza=:Natureza";
    valores.push_back({u"Natureza", Natureza});
  }
  // The mother account's code matches only itself and the codes it begins: its wildcards are
  // escaped.
  if (!ContaMae.empty()) {
    condicao += u" and Codigo like :ContaMae" + String(kLikeEscape);
    valores.push_back(
        {u"ContaMae", LikeCodePrefix(ContaMae, CaracteresDaColuna(*Campo(u"CODIGO")), DatabaseKindOf(Conexao()))});
  }
  AbreComValores(qryCRD, condicao, valores);
  IListaCRD lista;
  for (; !qryCRD->Eof(); qryCRD->Next())
    lista.push_back(LeTexto(u"CODIGO") + u"|" + LeTexto(u"NOME") + u"|" + GetTipo() + u"|" + GetNatureza());
  return lista;
}

String TdmdVtReceitasDespesas::GetTipo() { return LeTexto(u"TIPO"); }
String TdmdVtReceitasDespesas::GetNatureza() { return LeTexto(u"NATUREZA"); }
std::int32_t TdmdVtReceitasDespesas::GetInativo() { return LeInteiro(u"INATIVO"); }

// ---- municipalities

TdmdVtMunicipio::TdmdVtMunicipio(TComponent* AOwner) : TEntityDataModule(AOwner) {
  qryMUN = DeclaraQueryPrincipal(u"MUN", u"UFD_SIGLA;CODIGO",
                                 {{u"UFD_SIGLA", TNqFieldType::ftString, 2},
                                  {u"CODIGO", TNqFieldType::ftString, 5},
                                  {u"NOME", TNqFieldType::ftString, 30, 60}});
}

TNqQuery* TdmdVtMunicipio::AbreMunicipios(const String& UF) {
  if (UF.empty())
    AbreComCondicao(qryMUN, String());
  else
    AbreComValores(qryMUN, u"MUN.UFD_SIGLA=:UF", {{u"UF", UF}});
  return qryMUN;
}

TLista TdmdVtMunicipio::GetListaMunicipios(const String& UF) { return GetListaMunicipiosARRAY(UF); }

TLista TdmdVtMunicipio::GetListaMunicipiosARRAY(const String& UF) {
  TLista lista;
  TAutoListaFactory::AutoListaInstancia()->MontaListaQuery(AbreMunicipios(UF), lista);
  return lista;
}

String TdmdVtMunicipio::GetListaMunicipiosJSON(const String& UF) {
  TNqQuery* query = AbreMunicipios(UF);
  String texto;
  for (query->First(); !query->Eof(); query->Next()) {
    TNqJSONObject municipio(true);
    municipio.Add(u"CODIGO", LeTexto(u"CODIGO"));
    municipio.Add(u"NOME", LeTexto(u"NOME"));
    municipio.Add(u"UF", LeTexto(u"UFD_SIGLA"));
    if (!texto.empty()) texto += u",";
    texto += TNqJSON::GenerateText(&municipio);
  }
  return u"[" + texto + u"]";
}
