#include "commercial/VtCentroDeResultado.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "commercial/VtRegistros.h"
#include "facade/VtAutoLista.h"
#include "facade/VtConversoes.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqJSON.h"
#include "framework/system/NqSqlLiterals.h"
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

namespace {

// A drawn code stays at the first level of the tree: three digits.
constexpr int kDigitosPrimeiroNivel = 3;
constexpr std::int64_t kMaiorPrimeiroNivel = 999;
// Codes fetched at a time on the way down: the first one or two read are usually those sought.
constexpr int kCodigosPorLeitura = 4;

bool SoDigitos(const String& codigo) { return !codigo.empty() && SomenteDigitos(codigo) == codigo; }

// The greatest number among the company's codes of one to three digits (blanks at a code's end
// are no part of it); 0 when there is none. Read from the greatest code down on the descending
// index of the codes: a longer code is passed over with every code sharing its first three
// characters (a branch of the tree), the read starting again below them, so a save reads a few
// codes per first-level code above the greatest, never a branch's descendants.
std::int64_t MaiorCodigoPrimeiroNivel(TNqQuery* Query, const String& Empresa) {
  String teto(kDigitosPrimeiroNivel, u'9');
  std::int64_t maior = 0;
  for (;;) {
    Query->Close();
    Query->SetFetchRecordCount(kCodigosPorLeitura);
    // The bounds are written into the statement (through the quoting formatter): as parameters
    // the engine cannot weigh the range.
    Query->SQL()->SetText(u"select Codigo from CRS where EMP_Codigo = :EMP_Codigo and Codigo between '0' and " +
                          StrToSQL(teto) + u" order by Codigo desc");
    Query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
    Query->Open();
    String ramo;
    for (; !Query->Eof(); Query->Next()) {
      const String codigo = TrimTrailingSpaces(Query->Fields()->GetField(0)->AsString());
      if (static_cast<int>(codigo.size()) > kDigitosPrimeiroNivel) {
        // A database that compares texts filled with blanks sorts a code with a control
        // character after its first three below them: it is read on, so the read always moves
        // down.
        const String inicio = codigo.substr(0, kDigitosPrimeiroNivel);
        if (inicio != teto) {
          ramo = inicio;
          break;
        }
        continue;
      }
      if (!SoDigitos(codigo)) continue;
      maior = std::max(maior, StrToInt64(codigo));
      // A code of fewer digits further down is a smaller number.
      if (static_cast<int>(codigo.size()) == kDigitosPrimeiroNivel) {
        Query->Close();
        return maior;
      }
    }
    Query->Close();
    if (ramo.empty()) return maior;
    teto = ramo;
  }
}

// A stored code of the company that Candidato begins or that begins Candidato (a code of
// kDigitosPrimeiroNivel digits), without the blanks at its end; "" when there is none. The
// shorter ones, which hold Candidato in their branch, are sought with the longer.
String CodigoNoRamo(TNqQuery* Query, const String& Empresa, const String& Candidato) {
  String acima;
  for (std::size_t n = 1; n < Candidato.size(); ++n) acima += (n == 1 ? u"" : u", ") + StrToSQL(Candidato.substr(0, n));
  Query->Close();
  Query->SetFetchRecordCount(1);
  // Digits alone: nothing in the pattern is a wildcard.
  Query->SQL()->SetText(u"select Codigo from CRS where EMP_Codigo = :EMP_Codigo and (Codigo in (" + acima +
                        u") or Codigo like " + StrToSQL(Candidato + u"%") + u")");
  Query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  Query->Open();
  const String codigo = Query->Eof() ? String() : TrimTrailingSpaces(Query->Fields()->GetField(0)->AsString());
  Query->Close();
  return codigo;
}

}  // namespace

void TdmdVtCentroDeResultado::SequencialNeeded(const String& EMP_Codigo) {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  const std::unique_ptr<TNqQuery> consulta = QueryNaConexao(String());
  std::int64_t numero = MaiorCodigoPrimeiroNivel(consulta.get(), EMP_Codigo) + 1;
  while (numero <= kMaiorPrimeiroNivel) {
    const String candidato = ZeroPadInt(numero, kDigitosPrimeiroNivel);
    const String ocupado = CodigoNoRamo(consulta.get(), EMP_Codigo, candidato);
    if (ocupado.empty()) {
      GravaTexto(u"CODIGO", candidato);
      return;
    }
    // A shorter code holds every number it begins: the next one free of it follows them all.
    if (ocupado.size() < candidato.size() && StartsWith(candidato, ocupado)) {
      std::int64_t passo = 1;
      for (std::size_t i = ocupado.size(); i < candidato.size(); ++i) passo *= 10;
      numero = (StrToInt64(ocupado) + 1) * passo;
    } else {
      ++numero;
    }
  }
  throw EExpected(u"Não há código disponível para um novo centro de resultado no primeiro nível (001 a 999); "
                  u"informe o código do centro.");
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

void TdmdVtCentroDeResultado::VerificaCadastros() {
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryCRS, {{u"CRS_CODIGO_MAE", Cadastros::CentroResultados}});
  codigos.Verifica(qryCRS, LeTexto(u"EMP_CODIGO"));
}

void TdmdVtCentroDeResultado::Post() {
  AntesDaUnidade(qryCRS, TRecuperacaoSalvar::rsReabre, [this] {
    VerificaCadastros();
    SequencialNeeded(EmpresaDaSessao());
  });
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
void TdmdVtCentroDeResultado::SetCRS_Codigo_Mae(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO_MAE", Value); }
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
