// Re-saving a receivable with three postings (its value, IPI and ICMS substitution) with the
// export to the accounting service on, against the loopback stand-in of the service, beside
// what it is made of, in one run:
//   ReSave     - one dispatch per iteration: the three earlier postings deleted from the service
//                and from LCT_CRE, the postings generated again and sent, each under a credential
//                of its own (24 requests); counter: re-saves per second;
//   Generation - the record's generation alone (a new generator, its key in the master filter);
//   BarePosts  - as many plain HTTP POSTs to a loopback server as one re-save makes, with the
//                same request and answer sizes.
//   DispatchSql - the statements the dispatch itself runs per re-save, in the one transaction it
//                holds outside a caller's, on the connection's kept queries: the link rows read,
//                deleted and written again (three inserts) and the establishment look-up.
// The stand-in of the service keeps connections alive between requests, as a web server does.
// The aim: ReSave's time within 1.5 times Generation's plus BarePosts'; DispatchSql shows how
// much of the rest is the database's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FacadeOnDatabase.h"
#include "HttpTestServer.h"
#include "XWTestServer.h"
#include "accounting_export/IWSXW.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtConsultasPreparadas.h"
#include "accounting_export/VtDespachoContabil.h"
#include "framework/data/NqField.h"
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqSystem.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

const std::string kRows =
    "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL, EMPCONTABIL) values ('01', 'E1', 'Matriz', '0001', '77');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'K1', 'Papelaria', '1.1.2.01');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R1', 'Vendas', '3.1.1');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL) values ('01', 'S1', 'Loja', 'CR01');"
    "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, DTEMISSAO, VALOR, VALORIPI,"
    "  VALORICMSSUBST, EXPORTAXW, RENEGOCIADO, DOCUMENTO) values ('01', 'CR1', 'E1', 'K1', 'R1', 'S1', '2024-03-10',"
    "  100, 10, 5, 1, 0, 'NF-1');"
    "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'CR1', 1, 115);";

void Setting(StringView key, const Variant& value) {
  GlobalNqSystem()->Enterprise()->Settings()->ItemByName(key)->LoadValue(value);
}

struct Environment {
  // The link rows are written and deleted in short auto-committed transactions: without forced
  // writes the figures are the dispatch's, not the disk's flushes.
  FacadeOnDatabase database{kRows, true};
  XWTestServer service{1 << 30};
  std::vector<std::pair<std::size_t, std::size_t>> sizes;  // request body, answer body of one re-save
};

Environment& Prepare() {
  static Environment* const environment = [] {
    auto* e = new Environment;
    // The service keeps a connection open between requests, as a web server does by default.
    e->service.SetKeepAlive(true);
    for (const auto& [key, value] : std::vector<std::pair<const char16_t*, Variant>>{
             {u"ENVIARLANWSCONTABIL", true},
             {u"ENDERECOWSXW", Utf8ToString(e->service.Url())},
             {u"USUARIOWSXW", u"bench"},
             {u"IPIEXPORTACONT", u"3.3.1"},
             {u"IPIRECEXPORTACONT", u"2.1.6.01"},
             {u"ICMSEXPORTACONT", u"3.3.2"},
             {u"ICMSRECEXPORTACONT", u"2.1.6.02"}})
      Setting(key, value);
    // Two rounds, so that the second is a full re-save; its requests give the bare POSTs' sizes.
    for (int round = 0; round < 2; ++round) {
      e->service.Limpa();
      TDespachoContabilWeb::EnviarLancamentoParaContabilidade(*DefaultServerConnection(),
                                                              {Variant(u"01"), Variant(u"CR1")}, tolCRE, u"E1", true);
    }
    for (const XWTestCall& call : e->service.Calls()) e->sizes.push_back({call.Body.size(), 420});
    e->service.Limpa();
    return e;
  }();
  return *environment;
}

void ReSave(benchmark::State& state) {
  Environment& e = Prepare();
  for (auto _ : state) {
    TDespachoContabilWeb::EnviarLancamentoParaContabilidade(*DefaultServerConnection(),
                                                            {Variant(u"01"), Variant(u"CR1")}, tolCRE, u"E1", true);
    e.service.Limpa();  // the recorded calls would grow without bound
  }
  state.counters["resaves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["requests_per_resave"] = static_cast<double>(e.sizes.size());
}

void Generation(benchmark::State& state) {
  Prepare();
  long postings = 0;
  for (auto _ : state) {
    TGeradorDeLancamentos generator(tpEnvioWebService);
    generator.Filtro().EMP_Codigo = u"01";
    generator.Filtro().Codigo = u"CR1";
    generator.LancamentosAGerar().GeraCRE = true;
    generator.GeraLancamentos();
    postings += generator.Lancamentos().Count();
  }
  state.counters["postings_per_generation"] = static_cast<double>(postings) / static_cast<double>(state.iterations());
}

void BarePosts(benchmark::State& state) {
  Environment& e = Prepare();
  const std::string answer(420, 'a');
  HttpTestServer http([&answer](const HttpTestRequest&) { return HttpTestResponse::Text(200, answer); }, 1 << 30);
  const String url = Utf8ToString(http.BaseURL() + "/soap");
  std::vector<RawByteString> bodies;
  for (const auto& [request, ignored] : e.sizes) bodies.emplace_back(request, 'x');
  for (auto _ : state) {
    for (const RawByteString& body : bodies) {
      THttpClient client;
      client.ContentType = "text/xml; charset=utf-8";
      TStringStream out;
      client.Post(url, body, out);
      benchmark::DoNotOptimize(out.DataString());
    }
  }
  state.counters["posts_per_iteration"] = static_cast<double>(bodies.size());
}

void DispatchSql(benchmark::State& state) {
  Prepare();
  ExecSQLText(u"delete from LCT_CRE");
  TNqServerConnection* connection = DefaultServerConnection();
  const TParametrosConsulta chave{{u"EMP_CODIGO", u"01"}, {u"CODIGO", u"CR1"}};
  int numero = 1;
  for (auto _ : state) {
    connection->StartTransaction();
    const TEscopoConsultas kept;
    PercorreConsulta(u"select DATALANCAMENTO, SEQUENCIAL, EMPCONTABIL from LCT_CRE "
                     u"where EMP_CODIGO=:EMP_CODIGO and CODIGO=:CODIGO",
                     chave, [](TNqQuery& q) { benchmark::DoNotOptimize(q.FieldByName(u"SEQUENCIAL")->AsInteger()); });
    ExecutaComando(u"delete from LCT_CRE where EMP_CODIGO=:EMP_CODIGO and CODIGO=:CODIGO", chave);
    PercorreConsulta(u"Select est.EMPContabil from est where est.emp_codigo = :EMP and est.codigo = :EST",
                     {{u"EMP", u"01"}, {u"EST", u"E1"}},
                     [](TNqQuery& q) { benchmark::DoNotOptimize(q.FieldByName(u"EMPContabil")->AsString()); });
    for (int i = 0; i < 3; ++i)
      ExecutaComando(u" insert into LCT_CRE (EMP_CODIGO, CODIGO, DATALANCAMENTO, SEQUENCIAL, EMPCONTABIL) "
                     u" values  (:EMP_CODIGO, :CODIGO, :DATALANCAMENTO, :SEQUENCIAL, :EMPCONTABIL) ",
                     {{u"EMP_CODIGO", u"01"}, {u"CODIGO", u"CR1"}, {u"DATALANCAMENTO", u"2024-03-10"},
                      {u"SEQUENCIAL", IntToStr(numero++)}, {u"EMPCONTABIL", u"77"}});
    connection->Commit();
  }
}

}  // namespace

BENCHMARK(ReSave)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Generation)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BarePosts)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(DispatchSql)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
