#include "accounting_export/VtConsultasPreparadas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"

namespace {

struct ConsultaGuardada {
  std::unique_ptr<TNqQuery> query;
  TNqServerConnection* conexao = nullptr;  // the connection it was bound to
  bool emUso = false;                      // open by a caller up the stack
  std::uint64_t usoEm = 0;                 // tick of its last use
};

// Texts kept at most: a select whose text carries its record's key (origins whose clauses are
// built with the values in them) takes the least recently used slot instead of growing the set.
constexpr std::size_t kConsultasGuardadas = 32;

// This thread's scopes and what they keep; empty whenever no scope lives.
struct EstadoThread {
  int escoposConsultas = 0;
  std::unordered_map<String, ConsultaGuardada> consultas;
  std::uint64_t relogio = 0;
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

void Percorre(TNqQuery& query, const TParametrosConsulta& parametros,
              const std::function<void(TNqQuery& Registro)>& registro) {
  for (const auto& [nome, valor] : parametros) query.ParamByName(nome)->SetAsString(valor);
  query.Open();
  for (query.First(); !query.Eof(); query.Next()) registro(query);
  query.Close();
}

// Frees the kept query used longest ago that is not in use (none when all are).
void LiberaMaisAntiga() {
  auto maisAntiga = estado.consultas.end();
  for (auto i = estado.consultas.begin(); i != estado.consultas.end(); ++i)
    if (!i->second.emUso && (maisAntiga == estado.consultas.end() || i->second.usoEm < maisAntiga->second.usoEm))
      maisAntiga = i;
  if (maisAntiga != estado.consultas.end()) estado.consultas.erase(maisAntiga);
}

}  // namespace

TEscopoConsultas::TEscopoConsultas() { ++estado.escoposConsultas; }

TEscopoConsultas::~TEscopoConsultas() {
  if (--estado.escoposConsultas == 0) estado.consultas.clear();
}

TEscopoBuscas::TEscopoBuscas() { ++estado.escoposBuscas; }

TEscopoBuscas::~TEscopoBuscas() {
  if (--estado.escoposBuscas == 0) estado.buscas.clear();
}

void PercorreConsulta(const String& SQL, const TParametrosConsulta& Parametros,
                      const std::function<void(TNqQuery& Registro)>& Registro) {
  TNqServerConnection* conexao = DefaultServerConnection();
  if (estado.escoposConsultas == 0) {
    const std::unique_ptr<TNqQuery> query = NovaConsulta(SQL, conexao);
    Percorre(*query, Parametros, Registro);
    return;
  }
  if (estado.consultas.size() >= kConsultasGuardadas && estado.consultas.find(SQL) == estado.consultas.end())
    LiberaMaisAntiga();
  auto [entrada, nova] = estado.consultas.try_emplace(SQL);
  ConsultaGuardada& guardada = entrada->second;
  if (guardada.emUso) {
    const std::unique_ptr<TNqQuery> query = NovaConsulta(SQL, conexao);
    Percorre(*query, Parametros, Registro);
    return;
  }
  // A freed connection unbinds its queries, so a live pointer equal to the current one is that
  // connection still.
  if (nova || !guardada.query || guardada.conexao != conexao || guardada.query->Server() != conexao) {
    guardada.query = NovaConsulta(SQL, conexao);
    guardada.conexao = conexao;
  }
  guardada.emUso = true;
  guardada.usoEm = ++estado.relogio;
  try {
    Percorre(*guardada.query, Parametros, Registro);
  } catch (...) {
    // Whatever state the failure left the query in, it is not used again.
    estado.consultas.erase(SQL);
    throw;
  }
  guardada.emUso = false;
}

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
