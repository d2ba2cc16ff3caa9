#include "accounting_export/VtConsultasPreparadas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Component.h"
#include "platform/DateTime.h"

namespace {

struct ConsultaGuardada {
  std::unique_ptr<TNqQuery> query;
  std::uint64_t versaoEsquema = 0;  // the connection's schema version it was prepared under
  bool emUso = false;               // open by a caller up the stack
  std::uint64_t usoEm = 0;          // tick of its last use
};

// Texts kept at most: a select whose text carries its record's key (origins whose clauses are
// built with the values in them) takes the least recently used slot instead of growing the set.
constexpr std::size_t kConsultasGuardadas = 32;

// The queries kept on one connection. Owned by the connection, so they go with it, after it
// unbound them; used only by the thread that uses the connection.
class TConsultasDaConexao : public TComponent {
 public:
  explicit TConsultasDaConexao(TNqServerConnection* conexao) : TComponent(conexao) {}

  std::unordered_map<String, ConsultaGuardada> consultas;
  std::uint64_t relogio = 0;
};

TConsultasDaConexao& ConsultasDe(TNqServerConnection& conexao) {
  for (int i = conexao.ComponentCount() - 1; i >= 0; --i)
    if (auto* kept = dynamic_cast<TConsultasDaConexao*>(conexao.Components(i))) return *kept;
  return *new TConsultasDaConexao(&conexao);
}

// This thread's scopes and look-ups; empty whenever no scope lives.
struct EstadoThread {
  int escoposConsultas = 0;
  TNqServerConnection* conexao = nullptr;  // the innermost scope's; nullptr: the current one
  int escoposBuscas = 0;
  std::map<String, String> buscas;  // text and values -> value read
};

thread_local EstadoThread estado;

std::unique_ptr<TNqQuery> NovaConsulta(const String& sql, TNqServerConnection* conexao) {
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(conexao);
  query->SQL()->SetText(sql);
  return query;
}

// Frees the kept query used longest ago that is not in use (none when all are).
void LiberaMaisAntiga(TConsultasDaConexao& guardadas) {
  auto& consultas = guardadas.consultas;
  auto maisAntiga = consultas.end();
  for (auto i = consultas.begin(); i != consultas.end(); ++i)
    if (!i->second.emUso && (maisAntiga == consultas.end() || i->second.usoEm < maisAntiga->second.usoEm))
      maisAntiga = i;
  if (maisAntiga != consultas.end()) consultas.erase(maisAntiga);
}

}  // namespace

TEscopoConsultas::TEscopoConsultas() : fAnterior(estado.conexao) { ++estado.escoposConsultas; }

TEscopoConsultas::TEscopoConsultas(TNqServerConnection& Conexao) : fAnterior(estado.conexao) {
  ++estado.escoposConsultas;
  estado.conexao = &Conexao;
}

TEscopoConsultas::~TEscopoConsultas() {
  --estado.escoposConsultas;
  estado.conexao = fAnterior;
}

TNqServerConnection* ConexaoDasConsultas() {
  return estado.conexao != nullptr ? estado.conexao : DefaultServerConnection();
}

TEscopoBuscas::TEscopoBuscas() { ++estado.escoposBuscas; }

TEscopoBuscas::~TEscopoBuscas() {
  if (--estado.escoposBuscas == 0) estado.buscas.clear();
}

namespace {

void Atribui(TNqQuery& query, const TParametrosConsulta& parametros) {
  for (const auto& [nome, valor] : parametros) query.ParamByName(nome)->SetAsString(valor);
}

// Runs Uso on the connection's kept query of SQL inside a TEscopoConsultas (a fresh one while it
// is in use, or outside a scope). A kept query that was used before and fails is dropped and,
// when DeNovo answers true, Uso runs once more on a fresh query; other failures pass (and the
// kept query is dropped).
void ComConsulta(const String& SQL, const std::function<void(TNqQuery& Query)>& Uso,
                 const std::function<bool()>& DeNovo) {
  TNqServerConnection* conexao = ConexaoDasConsultas();
  // The connection's schema version; 0 when there is none to ask, and then nothing is kept.
  const std::uint64_t versao = conexao != nullptr && estado.escoposConsultas > 0 ? conexao->SchemaVersion() : 0;
  if (versao == 0) {
    Uso(*NovaConsulta(SQL, conexao));
    return;
  }
  TConsultasDaConexao& guardadas = ConsultasDe(*conexao);
  auto& consultas = guardadas.consultas;
  if (consultas.size() >= kConsultasGuardadas && consultas.find(SQL) == consultas.end()) LiberaMaisAntiga(guardadas);
  auto [entrada, nova] = consultas.try_emplace(SQL);
  ConsultaGuardada& guardada = entrada->second;
  if (guardada.emUso) {
    Uso(*NovaConsulta(SQL, conexao));
    return;
  }
  // A kept query whose connection reconnected or changed its schema since is described by the
  // old one: its fields are made again from a fresh query.
  const bool reusada = !nova && guardada.query && guardada.versaoEsquema == versao && guardada.query->Server() == conexao;
  if (!reusada) {
    guardada.query = NovaConsulta(SQL, conexao);
    guardada.versaoEsquema = versao;
  }
  guardada.emUso = true;
  guardada.usoEm = ++guardadas.relogio;
  try {
    Uso(*guardada.query);
  } catch (...) {
    // Whatever state the failure left the query in, it is not used again.
    consultas.erase(SQL);
    // A query prepared earlier may be described by a schema another connection changed since.
    if (!reusada || !DeNovo()) throw;
    Uso(*NovaConsulta(SQL, conexao));
    return;
  }
  guardada.emUso = false;
}

}  // namespace

void PercorreConsulta(const String& SQL, const TParametrosConsulta& Parametros,
                      const std::function<void(TNqQuery& Registro)>& Registro) {
  bool lido = false;
  ComConsulta(
      SQL,
      [&](TNqQuery& query) {
        Atribui(query, Parametros);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
          lido = true;
          Registro(query);
        }
        query.Close();
      },
      [&] { return !lido; });
}

void ExecutaComando(const String& SQL, const TParametrosConsulta& Parametros) {
  ComConsulta(
      SQL,
      [&](TNqQuery& query) {
        Atribui(query, Parametros);
        query.ExecSQL();
      },
      [] { return true; });
}

String DataParametro(TDateTime Data) { return FormatDateTime(u"yyyy-mm-dd", Data); }

String BuscaValor(const String& SQL, const TParametrosConsulta& Parametros, const String& Coluna) {
  String chave;
  if (estado.escoposBuscas > 0) {
    chave = SQL;
    for (const auto& parametro : Parametros) chave += u'\0' + parametro.second;
    if (const auto achado = estado.buscas.find(chave); achado != estado.buscas.end()) return achado->second;
  }
  String valor;
  bool lido = false;
  PercorreConsulta(SQL, Parametros, [&](TNqQuery& q) {
    if (!lido) valor = q.FieldByName(Coluna)->AsString();
    lido = true;
  });
  if (estado.escoposBuscas > 0) estado.buscas.emplace(std::move(chave), valor);
  return valor;
}
