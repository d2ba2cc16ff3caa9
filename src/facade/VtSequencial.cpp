#include "facade/VtSequencial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "facade/VtClasses.h"
#include "facade/VtCodigosReservados.h"
#include "facade/VtConversoes.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

constexpr int kMaximoPassagens = 10000;
// Nested draws (a full period moved on, a counter that did not hold its number): more than this
// many means the data keep the generator from ever ending.
constexpr int kMaximoAninhamento = 1000;
constexpr std::int64_t kMaiorCodigoOnzeDigitos = 99999999999;

const Char* const kTamanhoInvalido =
    u"Erro na passagem dos parâmetros da geração de código, tamanho de retorno menor que tamanho da parte "
    u"sequencial.";
const Char* const kSemTabelaAuxiliar =
    u"Erro na passagem dos parâmetros da geração de código, código composto de mês/ano sem passagem do nome da "
    u"tabela auxiliar.";
const Char* const kSemChavesAuxiliar =
    u"Erro na passagem dos parâmetros da geração de código, campos chave e campo sequencial da tabela auxiliar "
    u"para geração de código não informado.";
const Char* const kExcluidosInvalidos =
    u"Erro na passagem dos parâmetros da geração de código, valores excluídos inválidos.";
const Char* const kTabelaInexistente =
    u"Parâmetro de tabela inexistente na chamada da função de geração de novo sequencial.";
const Char* const kColunaInexistente =
    u"Parâmetro de coluna inexistente na chamada da função de geração de novo sequencial.";
const Char* const kMaximoAtingido = u"Erro na geração de código (máximo atingido).";
const Char* const kConselhos =
    u"\r  - Faça uma limpeza de tabelas temporárias."
    u"\r  - Caso não resolva execute um shutdown no banco e em seguida um bring online."
    u"\r  - Se mesmo assim não resolver faça um backup/restore no banco de dados."
    u"\r  Se o problema ainda persiste, entre em contato com a Brumel Informática. Atempts:";

String MensagemSemSequencial(int falhas) {
  return String(u"Não foi possível a geração de um novo sequencial.") + kConselhos + IntToStr(falhas);
}

// Named values of a statement's parameters: texts, or numbers (doubles).
using TParametros = std::vector<std::pair<String, Variant>>;

// A WHERE text with its parameters ("" or " where ... and ...").
struct TCondicao {
  String texto;
  TParametros parametros;

  // ":Pn" for a new parameter holding valor.
  String Parametro(const Variant& valor) {
    String nome = u"P" + IntToStr(static_cast<std::int64_t>(parametros.size()) + 1);
    parametros.emplace_back(nome, valor);
    return u":" + nome;
  }
  // A like pattern: a parameter is described with its column's length, which the pattern's "%"
  // may pass, so it is cast to the pattern's own.
  String Padrao(const String& padrao) {
    return u"cast(" + Parametro(padrao) + u" as varchar(" + IntToStr(static_cast<std::int64_t>(padrao.size())) +
           u"))";
  }
  void Acrescenta(const String& expressao) {
    texto += texto.empty() ? u" where " : u" and ";
    texto += expressao;
  }
};

void AtribuiParametros(TNqQuery* query, const TParametros& parametros) {
  for (const auto& [nome, valor] : parametros) {
    TNqParam* parametro = query->ParamByName(nome);
    if (valor.Kind() == VarKind::String)
      parametro->SetAsString(valor.ToString());
    else
      parametro->SetAsFloat(valor.ToDouble());
  }
}

std::unique_ptr<TNqQuery> NovaQuery(TNqServerConnection* conexao, const String& sql, const TParametros& parametros) {
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(conexao);
  query->SQL()->SetText(sql);
  AtribuiParametros(query.get(), parametros);
  return query;
}

// The rows the statement changed.
int Executa(TNqServerConnection* conexao, const String& sql, const TParametros& parametros = {}) {
  const auto query = NovaQuery(conexao, sql, parametros);
  query->ExecSQL();
  return query->RowsAffected();
}

// The first column of the first row as a whole number; 0 for NULL or no row.
std::int64_t PrimeiroNumero(TNqServerConnection* conexao, const String& sql, const TParametros& parametros,
                            bool* achou = nullptr) {
  auto query = NovaQuery(conexao, sql, parametros);
  query->Open();
  if (achou) *achou = !query->Eof();
  if (query->Eof()) return 0;
  TNqField* campo = query->Fields()->GetField(0);
  return campo->IsNull() ? 0 : std::llround(campo->AsFloat());
}

int Digitos(std::int64_t n) { return static_cast<int>(IntToStr(n).size()); }

// The code without the blanks at its end (the database compares codes without them) when the
// rest is made of digits only; "" for any other code.
String CodigoDeDigitos(StringView codigo) {
  String digitos = TrimTrailingSpaces(codigo);
  return !digitos.empty() && SomenteDigitos(digitos) == digitos ? digitos : String();
}

// Reads the codes of the open query's first column, in descending order, passing over those not
// made of digits only and those longer than Largura, up to the first one of Largura characters
// (Largura >= 1; with none, to the end). Answers that code, "" when there is none, and in Maior
// the greatest number among the codes of digits read (0 when none). A code of that width further
// on is a smaller number, and a shorter one that is a greater number sorts before it.
String CodigoDeDigitosDescendo(TNqQuery* query, int largura, std::int64_t& maior) {
  maior = 0;
  for (; !query->Eof(); query->Next()) {
    const String codigo = query->Fields()->GetField(0)->AsString();
    const String digitos = CodigoDeDigitos(codigo);
    if (digitos.empty()) continue;
    const int tamanho = static_cast<int>(digitos.size());
    if (largura >= 1 && tamanho > largura) continue;
    maior = std::max(maior, StrToInt64(digitos));
    if (largura >= 1 && tamanho == largura) return codigo;
  }
  return String();
}

// Codes fetched at a time on the way down: the first one read is usually the one sought.
constexpr int kCodigosPorLeitura = 4;

// CodigoDeDigitosDescendo over the codes of Campo in Tabela of the rows under W, opened on Query
// from the greatest down. With Largura >= 1 only the codes between Prefixo + "0…0" and Prefixo +
// "9…9" of Largura characters are read: the codes of digits of that width after Prefixo, and the
// shorter ones of digits, lie there (blanks at a code's end are no part of it). On the code's
// descending index (the keys of W, then Campo) the read starts at the greatest of them and
// touches no other code, so it costs the same however many codes are stored. Query is left open.
String CodigoDeDigitosDaFaixa(TNqQuery* query, const String& tabela, const String& campo, TCondicao w,
                              const String& prefixo, int largura, std::int64_t& maior) {
  if (largura >= 1) {
    const std::size_t resto = static_cast<std::size_t>(std::max(0, largura - static_cast<int>(prefixo.size())));
    const String de = prefixo + String(resto, u'0');
    const String ate = prefixo + String(resto, u'9');
    // Bounds of digits alone are written into the statement (nothing in them to quote): as
    // parameters the engine cannot weigh the range, and Firebird then also reads the whole
    // company on its key's own index (a foreign key's) before the first row.
    if (CodigoDeDigitos(de) == de)
      w.Acrescenta(campo + u" between '" + de + u"' and '" + ate + u"'");
    else
      w.Acrescenta(campo + u" between " + w.Parametro(de) + u" and " + w.Parametro(ate));
  }
  query->Close();
  query->SetFetchRecordCount(kCodigosPorLeitura);
  query->SQL()->SetText(u"select " + campo + u" from " + tabela + w.texto + u" order by " + campo + u" desc");
  AtribuiParametros(query, w.parametros);
  query->Open();
  return CodigoDeDigitosDescendo(query, largura, maior);
}

// The ";"-separated names; each must be a plain identifier (it is pasted into the statement).
std::vector<String> Nomes(const String& lista) {
  std::vector<String> nomes;
  if (lista.empty()) return nomes;
  for (const String& nome : SplitByChar(lista, u';')) {
    if (!IsIdentifierText(nome)) throw EGeracaoSequenciais(kColunaInexistente);
    nomes.push_back(nome);
  }
  return nomes;
}

std::vector<String> Valores(const String& lista) { return lista.empty() ? std::vector<String>() : SplitByChar(lista, u';'); }

// The codes of a list of SQL string literals separated by ", " ('a', 'b''c').
std::vector<String> CodigosExcluidos(const String& lista) {
  std::vector<String> codigos;
  std::size_t i = 0;
  while (i < lista.size()) {
    if (lista[i] == u' ' || lista[i] == u',') {
      ++i;
      continue;
    }
    if (lista[i] != u'\'') throw EGeracaoSequenciais(kExcluidosInvalidos);
    String codigo;
    for (++i;; ++i) {
      if (i >= lista.size()) throw EGeracaoSequenciais(kExcluidosInvalidos);
      if (lista[i] == u'\'') {
        if (i + 1 < lista.size() && lista[i + 1] == u'\'') {
          codigo += u'\'';
          ++i;
          continue;
        }
        ++i;
        break;
      }
      codigo += lista[i];
    }
    codigos.push_back(codigo);
  }
  return codigos;
}

struct TGeracao {
  TNqQuery* query;
  TNqServerConnection* conexao;
  String prefixo;
  String tabelaContador, tabelaDados, campoContador, campoCodigo;
  std::vector<String> chavesContador, valoresContador, chavesDados, valoresDados;
  int tamanhoResultado, tamanhoSequencia, passoMeses;
  std::vector<String> excluidos;
  bool preencheLacunas;
  // Consecutive codes drawn in one pass (counter mode only).
  int quantidade = 1;
  // The codes of the table and company that modules of the process hold (TCodigosReservados).
  std::optional<TSerieDeCodigos> serie;

  // Whether a module holds the code: a draw passes over it.
  bool Reservado(const String& codigo) const { return serie && CodigoReservado(*serie, codigo); }
  // The code of number N in counter mode, its sequence part Espaco characters wide.
  String Codigo(std::int64_t n, int espaco) const {
    return prefixo + (tamanhoResultado > 0 ? ZeroPadInt(n, espaco) : IntToStr(n));
  }

  String Valor(const std::vector<String>& valores, std::size_t i) const {
    return i < valores.size() ? valores[i] : String();
  }

  // The counter rows of the key (a key named ANOMES matches the prefix).
  TCondicao CondicaoContador() const {
    TCondicao d;
    for (std::size_t i = 0; i < chavesContador.size(); ++i) {
      const String& chave = chavesContador[i];
      if (UpperCase(chave) == u"ANOMES")
        d.Acrescenta(chave + u" like " + d.Padrao(prefixo + u"%"));
      else
        d.Acrescenta(chave + u" = " + d.Parametro(Valor(valoresContador, i)));
    }
    return d;
  }

  // The data rows of the keys; with the counter (comContador) also of the prefix and without
  // the excluded codes.
  TCondicao CondicaoDados(bool comContador) const {
    TCondicao w;
    for (std::size_t i = 0; i < chavesDados.size(); ++i)
      w.Acrescenta(chavesDados[i] + u" = " + w.Parametro(Valor(valoresDados, i)));
    if (!comContador) return w;
    if (!campoContador.empty()) w.Acrescenta(campoContador + u" like " + w.Padrao(prefixo + u"%"));
    if (!excluidos.empty()) {
      String lista;
      for (const String& codigo : excluidos) lista += (lista.empty() ? u"" : u", ") + w.Parametro(codigo);
      w.Acrescenta((campoContador.empty() ? campoCodigo : campoContador) + u" not in (" + lista + u")");
    }
    return w;
  }
};

// Plain mode: one more than the greatest number among the codes made of digits only, of the
// result's width or shorter (CodigoDeDigitosDaFaixa); no transaction of its own.
std::vector<String> GeraSimples(const TGeracao& g) {
  try {
    std::int64_t maior = 0;
    CodigoDeDigitosDaFaixa(g.query, g.tabelaDados, g.campoCodigo, g.CondicaoDados(false), String(),
                           g.tamanhoResultado, maior);
    g.query->Close();
    // The numbers after the greatest, passing over the codes held.
    const auto cabe = [&](std::int64_t i) { return g.tamanhoResultado < 1 || Digitos(i) <= g.tamanhoResultado; };
    const auto codigoDe = [&](std::int64_t i) {
      return g.tamanhoResultado < 1 ? IntToStr(i) : ZeroPadInt(i, g.tamanhoResultado);
    };
    std::vector<String> codigos;
    for (std::int64_t i = maior + 1; static_cast<int>(codigos.size()) < g.quantidade; ++i) {
      if (!cabe(i)) {
        if (codigos.empty()) throw EGeracaoSequenciais(kMaximoAtingido);
        // As the counter mode: all of them when they fit, else the first alone.
        codigos.resize(1);
        break;
      }
      String codigo = codigoDe(i);
      if (!g.Reservado(codigo)) codigos.push_back(std::move(codigo));
    }
    return codigos;
  } catch (const Exception& e) {
    // A connection that the server or the network dropped is the cause itself.
    if (!g.query->ServerConnected()) throw;
    throw EGeracaoSequenciais(u"Erro na geração do novo sequencial.|" + e.Message());
  }
}

std::vector<String> Gera(const TGeracao& g, int aninhamento);

// The first missing sequence number among the codes of the prefix, in order from 1.
bool ProcuraLacuna(const TGeracao& g, const TCondicao& w, int espaco, std::int64_t& lacuna) {
  if (!g.preencheLacunas) return false;
  TCondicao condicao = w;
  condicao.Acrescenta(g.campoCodigo + u" LIKE " + condicao.Padrao(g.prefixo + u"%"));
  auto query = NovaQuery(g.conexao,
                         u"SELECT " + g.campoCodigo + u" FROM " + g.tabelaDados + condicao.texto + u" ORDER BY " +
                             g.campoCodigo,
                         condicao.parametros);
  query->Open();
  const int inicio = g.tamanhoResultado - g.tamanhoSequencia + 1;
  std::int64_t esperado = 1;
  for (; !query->Eof(); query->Next()) {
    // A code not made of digits only holds no number of the sequence.
    const String digitos = CodigoDeDigitos(query->Fields()->GetField(0)->AsString());
    if (digitos.empty()) continue;
    const std::int64_t numero = StrToInt64Def(Copy(digitos, inicio, g.tamanhoSequencia), 0);
    // A number a module holds is no gap: the next ones up to this row's are tried.
    while (numero != esperado) {
      if (!g.Reservado(g.Codigo(esperado, espaco))) {
        lacuna = esperado;
        return true;
      }
      if (++esperado > numero) break;
    }
    if (numero == esperado) ++esperado;
  }
  return false;
}

// How the passes of one call ended: the codes, and the error to raise once this call's
// transaction is committed.
struct TFimGeracao {
  std::vector<String> codigos;
  std::optional<String> erro;
};

TFimGeracao Passagens(const TGeracao& g, int aninhamento) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::SorteioDeCodigo);
  TNqServerConnection* conexao = g.conexao;
  const TCondicao d = g.CondicaoContador();
  const TCondicao w = g.CondicaoDados(true);
  const String trava = u"update " + g.tabelaContador + u" set " + g.campoContador + u" = " + g.campoContador;
  const String maximoContador = u"select Max(" + g.campoContador + u") from " + g.tabelaContador + d.texto;
  const int tamanhoPrefixoDados = g.tamanhoResultado - g.tamanhoSequencia;

  String prefixoDados;
  std::int64_t n = 0;
  int espaco = 0;
  int quantidade = g.quantidade;
  int falhas = 0;
  bool concluida = false;
  while (!concluida && falhas < kMaximoPassagens) {
    try {
      // Every row of the counter table: concurrent drawers wait here for each other.
      const int travadas = Executa(conexao, trava);

      const std::int64_t maximoContado = PrimeiroNumero(conexao, maximoContador, d.parametros);
      if (travadas == 0 && maximoContado != 0) {
        // The table was empty when it was locked: the counter read came from a drawer that
        // committed since, and nothing holds it, so another drawer could move it on before the
        // write below, which would then store (and hand out) the same number again. Lock again:
        // the row is there now.
        ++falhas;
        continue;
      }
      // The data's greatest code of the result's width made of digits only, after the period;
      // the others (letters, another width) are passed over.
      std::int64_t maiorNumero = 0;
      const String maior = CodigoDeDigitosDaFaixa(g.query, g.tabelaDados, g.campoCodigo, w, g.prefixo,
                                                  g.tamanhoResultado, maiorNumero);
      g.query->Close();
      std::int64_t maximoDado = 0;
      if (g.tamanhoResultado < 1) {
        maximoDado = maiorNumero;
      } else if (!maior.empty()) {
        maximoDado = StrToInt64(Trim(Copy(maior, tamanhoPrefixoDados + 1)));
        prefixoDados = Copy(maior, 1, tamanhoPrefixoDados);
      }

      n = (maximoDado > maximoContado || maximoContado <= 0) ? maximoDado + 1 : maximoContado + 1;

      if (g.tamanhoResultado > 0) {
        espaco = g.tamanhoResultado - static_cast<int>(g.prefixo.size()) -
                 (g.prefixo.empty() ? static_cast<int>(prefixoDados.size()) : 0);
        if (espaco < 1) throw EGeracaoSequenciais(kMaximoAtingido);
      }
      // The codes modules of the process hold are passed over; the counter moves past them.
      while ((g.tamanhoResultado <= 0 || Digitos(n) <= espaco) && g.Reservado(g.Codigo(n, espaco))) ++n;
      if (g.tamanhoResultado > 0) {
        // Not all of them fit after the greatest: this one code, drawn as alone; the caller
        // draws the next ones after writing it (a gap found now may be the next one's too).
        quantidade = Digitos(n + g.quantidade - 1) > espaco ? 1 : g.quantidade;
        if (Digitos(n) > espaco) {
          std::int64_t lacuna = 0;
          if (ProcuraLacuna(g, w, espaco, lacuna)) {
            n = lacuna;
          } else {
            TGeracao proximo = g;
            proximo.prefixo = Copy(g.prefixo, 1, 4) + IntToStr(StrToIntDef(Copy(g.prefixo, 5, 2), 0) + g.passoMeses);
            return {Gera(proximo, aninhamento + 1), std::nullopt};
          }
        }
      }
      // Consecutive codes one of which a module holds: this one alone.
      for (int i = 1; i < quantidade; ++i)
        if (g.Reservado(g.Codigo(n + i, espaco))) quantidade = 1;
      // The counter keeps the last number handed out.
      const std::int64_t ultimo = n + quantidade - 1;

      if (maximoContado != 0) {
        TCondicao atualiza = d;
        const String valor = atualiza.Parametro(static_cast<double>(ultimo));
        Executa(conexao, u"Update " + g.tabelaContador + u" set " + g.campoContador + u" = " + valor + d.texto,
                atualiza.parametros);
      } else {
        TCondicao insere;
        String colunas, valores;
        for (std::size_t i = 0; i < g.chavesContador.size(); ++i) {
          const String& chave = g.chavesContador[i];
          colunas += chave + u", ";
          valores += insere.Parametro(UpperCase(chave) == u"ANOMES" ? g.prefixo : g.Valor(g.valoresContador, i)) +
                     u", ";
        }
        valores += insere.Parametro(static_cast<double>(ultimo));
        Executa(conexao,
                u"insert into " + g.tabelaContador + u"(" + colunas + g.campoContador + u") values ( " + valores + u")",
                insere.parametros);
      }

      bool achou = false;
      const std::int64_t guardado = PrimeiroNumero(
          conexao, u"select " + g.campoContador + u" from " + g.tabelaContador + u" " + d.texto, d.parametros, &achou);
      if (!achou || guardado != ultimo) return {Gera(g, aninhamento + 1), std::nullopt};
      concluida = true;
    } catch (const EGeracaoSequenciais&) {
      throw;
    } catch (const Exception& e) {
      // A connection that the server or the network dropped is the cause itself: another pass
      // would run apart from the unit the draw began in.
      if (!conexao->Connected()) throw;
      g.query->Close();
      const String mensagem = UpperCase(e.Message());
      if (Pos(u"TABLE UNKNOWN", mensagem) > 0) throw EGeracaoSequenciais(kTabelaInexistente);
      if (Pos(u"COLUMN UNKNOWN", mensagem) > 0) throw EGeracaoSequenciais(kColunaInexistente);
      if (Pos(u"PK_", mensagem) > 0) {
        // The key exists although no counter was read: a row without a usable counter (empty it
        // so the data rebuild it) or one a concurrent drawer committed meanwhile (kept: the next
        // pass counts on from it).
        try {
          TCondicao quebrados = d;
          quebrados.Acrescenta(u"(" + g.campoContador + u" is null or " + g.campoContador + u" <= 0)");
          Executa(conexao, u"delete from " + g.tabelaContador + quebrados.texto, quebrados.parametros);
        } catch (const Exception& falha) {
          WriteLog(u"Erro gerando sequencial: " + falha.Message());
        }
      } else {
        WriteLog(u"Erro gerando sequencial: " + e.Message());
      }
      ++falhas;
    }
  }

  if (!concluida) return {{}, MensagemSemSequencial(falhas)};
  std::vector<String> codigos;
  for (int i = 0; i < quantidade; ++i) {
    const String codigo = g.Codigo(n + i, espaco);
    if (static_cast<int>(codigo.size()) < g.tamanhoResultado)
      return {{}, u"Código sequencial gerado não é válido (" + codigo + u")." + kConselhos + IntToStr(falhas)};
    codigos.push_back(codigo);
  }
  return {std::move(codigos), std::nullopt};
}

std::vector<String> Gera(const TGeracao& g, int aninhamento) {
  if (g.tabelaContador.empty()) return GeraSimples(g);
  if (aninhamento > kMaximoAninhamento) throw EGeracaoSequenciais(MensagemSemSequencial(0));
  // Nests in the caller's transaction: only the outermost commit or rollback reaches the
  // database.
  TUnidadeTrabalho unidade(*g.conexao, TUnidadeTrabalho::TAninhada::Junta);
  TFimGeracao fim = Passagens(g, aninhamento);
  unidade.Confirma();
  if (fim.erro) throw EGeracaoSequenciais(*fim.erro);
  return std::move(fim.codigos);
}

bool NomeValido(const String& nome) { return IsIdentifierText(nome); }

}  // namespace

void GeraSequencial(TNqQuery* Query, bool CodigoComposto, const String& PrefixoAnoMes, const String& TabelaContador,
                    const String& TabelaDados, const String& CampoContador, const String& CampoCodigo,
                    const String& ChavesContador, const String& ValoresContador, const String& ChavesDados,
                    const String& ValoresDados, int TamanhoResultado, int TamanhoSequencia, int PassoMeses,
                    const String& ValoresExcluidos, bool PreencheLacunas, String& Resultado) {
  Resultado.clear();
  std::vector<String> codigos;
  GeraSequenciais(Query, CodigoComposto, PrefixoAnoMes, TabelaContador, TabelaDados, CampoContador, CampoCodigo,
                  ChavesContador, ValoresContador, ChavesDados, ValoresDados, TamanhoResultado, TamanhoSequencia,
                  PassoMeses, ValoresExcluidos, PreencheLacunas, 1, codigos);
  Resultado = codigos.front();
}

void GeraSequenciais(TNqQuery* Query, bool CodigoComposto, const String& PrefixoAnoMes, const String& TabelaContador,
                     const String& TabelaDados, const String& CampoContador, const String& CampoCodigo,
                     const String& ChavesContador, const String& ValoresContador, const String& ChavesDados,
                     const String& ValoresDados, int TamanhoResultado, int TamanhoSequencia, int PassoMeses,
                     const String& ValoresExcluidos, bool PreencheLacunas, int Quantidade,
                     std::vector<String>& Resultados) {
  Resultados.clear();
  if (Quantidade < 1) return;
  const String tabelaContador = CodigoComposto ? TabelaContador : String();
  if (TamanhoResultado < TamanhoSequencia) throw EGeracaoSequenciais(kTamanhoInvalido);
  if (CodigoComposto && tabelaContador.empty()) throw EGeracaoSequenciais(kSemTabelaAuxiliar);
  if (!tabelaContador.empty() && ChavesContador.empty() && CampoContador.empty())
    throw EGeracaoSequenciais(kSemChavesAuxiliar);

  TGeracao g;
  g.query = Query;
  g.prefixo = PrefixoAnoMes;
  g.tabelaContador = tabelaContador;
  g.tabelaDados = TabelaDados;
  g.campoContador = CampoContador;
  g.campoCodigo = CampoCodigo;
  g.tamanhoResultado = TamanhoResultado;
  g.tamanhoSequencia = TamanhoSequencia;
  g.passoMeses = PassoMeses;
  g.preencheLacunas = PreencheLacunas;
  g.quantidade = Quantidade;

  const auto preparaNomes = [&] {
    // Names are pasted into the statements: only plain identifiers pass.
    if (!NomeValido(TabelaDados) || (!tabelaContador.empty() && !NomeValido(tabelaContador)))
      throw EGeracaoSequenciais(kTabelaInexistente);
    if (!NomeValido(CampoCodigo) || (!tabelaContador.empty() && !NomeValido(CampoContador)))
      throw EGeracaoSequenciais(kColunaInexistente);
    g.chavesDados = Nomes(ChavesDados);
    g.valoresDados = Valores(ValoresDados);
    if (!tabelaContador.empty()) {
      g.chavesContador = Nomes(ChavesContador);
      g.valoresContador = Valores(ValoresContador);
      g.excluidos = CodigosExcluidos(ValoresExcluidos);
    }
  };

  g.serie.emplace(Query->Server(), TabelaDados, ValoresDados);
  if (tabelaContador.empty()) {
    try {
      preparaNomes();
    } catch (const Exception& e) {
      throw EGeracaoSequenciais(u"Erro na geração do novo sequencial.|" + e.Message());
    }
    Resultados = GeraSimples(g);
    return;
  }
  preparaNomes();
  Query->CheckServer();
  g.conexao = Query->Server();
  Resultados = Gera(g, 0);
}

void ProximoCodigoAnoMes(const String& Tabela, const String& Campo, const String& Empresa, String& Codigo,
                         bool ComAnoMes, TDateTime Data) {
  if (!IsIdentifierText(Tabela)) throw EGeracaoSequenciais(kTabelaInexistente);
  if (!IsIdentifierText(Campo)) throw EGeracaoSequenciais(kColunaInexistente);
  const String periodo = ComAnoMes ? FormatDateTime(u"yyyymm", Data) : String();

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TCondicao w;
  w.Acrescenta(u"EMP_Codigo = " + w.Parametro(Empresa));
  // Codes of 11 characters (after the period); those not made of digits only, and in the period
  // the shorter ones, are passed over.
  std::int64_t maior = 0;
  const String codigo = CodigoDeDigitosDaFaixa(holder->GeTNqQuery(), Tabela, Campo, w, periodo, 11, maior);

  // The codes modules of the process hold are passed over.
  const TSerieDeCodigos serie(holder->GeTNqQuery()->Server(), Tabela, Empresa);
  std::int64_t n = 0;
  std::int64_t maximo = kMaiorCodigoOnzeDigitos;
  const auto codigoDe = [&] { return ComAnoMes ? periodo + ZeroPadInt(n, 5) : ZeroPadInt(n, 11); };
  if (ComAnoMes) {
    n = !codigo.empty() && StartsStr(periodo, codigo) ? StrToInt(Copy(codigo, 7, 5)) + 1 : 1;
    maximo = 99999;
  } else {
    n = maior + 1;
  }
  for (; n <= maximo; ++n) {
    String proximo = codigoDe();
    if (!CodigoReservado(serie, proximo)) {
      Codigo = std::move(proximo);
      return;
    }
  }
  throw EGeracaoSequenciais(kMaximoAtingido);
}

double Arredonda(int Decimais, bool MeioParaPar, double Valor) {
  const double fator = std::pow(10.0, Decimais);
  const double escalado = Valor * fator;
  const double inteiro = std::trunc(escalado);
  // Rounded to two decimals by text first, so 0.4999999... left by floating point counts as 0.5.
  const double fracao = RoundFloat(2, escalado) - inteiro;
  double resultado = inteiro;
  if (!MeioParaPar) {
    if (fracao >= 0.5) resultado = inteiro + 1;
  } else if (fracao > 0.5 || (fracao == 0.5 && std::fmod(inteiro, 2.0) != 0)) {
    resultado = inteiro + 1;
  }
  return resultado / fator;
}
