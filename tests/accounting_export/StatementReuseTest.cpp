// Statements kept prepared and look-ups answered from memory while postings are generated: each
// run of a kept statement sees its own values and rows, a query in use is never handed out or
// freed, a failed one is not used again, and nothing read is remembered past its scope (a
// caller's rollback between two generations is seen). Statements stay with their connection from
// one generation to the next, follow its schema changes and reconnects, and go with it.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GenerationDatabase.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtConsultasPreparadas.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqOneShotQueries.h"
#include "platform/Component.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

const String kPorCodigo = u"select CODIGO, VALOR from CRE where EMP_CODIGO = '01' and CODIGO = :Codigo";
const String kTodos = u"select CODIGO from CRE where EMP_CODIGO = :E order by CODIGO";

// "code value" of each row of SQL, joined by " ".
std::string Linhas(const String& sql, const TParametrosConsulta& parametros) {
  std::string linhas;
  PercorreConsulta(sql, parametros, [&](TNqQuery& q) {
    if (!linhas.empty()) linhas += " ";
    linhas += U8(q.FieldByName(u"CODIGO")->AsString());
    if (q.FindField(u"VALOR") != nullptr) linhas += "=" + U8(q.FieldByName(u"VALOR")->AsString());
  });
  return linhas;
}

// Queries opened while the hook is on: those opened before (marked by their tag) and the others;
// and how many were bound to another connection than the opening thread's current one.
std::atomic<int> gAbertasDeNovo{0}, gAbertasNovas{0}, gOutraConexao{0};
void ContaAbertura(TNqQuery* query) {
  if (query->Server() != DefaultServerConnection()) ++gOutraConexao;
  if (query->Tag() == 1) {
    ++gAbertasDeNovo;
    return;
  }
  query->SetTag(1);
  ++gAbertasNovas;
}

struct Abertura {
  Abertura() {
    gAbertasDeNovo = gAbertasNovas = gOutraConexao = 0;
    QueryBeforeOpenHook = &ContaAbertura;
  }
  ~Abertura() { QueryBeforeOpenHook = nullptr; }
};

// A connection of its own to the test database, current on the thread that makes it when that
// thread has none; freed with its owner.
TNqServerConnection* NovaConexao(TComponent& dono, const String& url, const String& nome) {
  auto* conexao = new TNqServerConnection(&dono);
  conexao->SetConnectionName(nome);
  conexao->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  conexao->SetDatabaseURL(url);
  conexao->SetUserName(u"SYSDBA");
  conexao->Open();
  return conexao;
}

}  // namespace

class StatementReuse : public GenerationDatabaseTest {
 protected:
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    Receivable(u"A1", u"100");
    Receivable(u"A2", u"200");
    Receivable(u"A3", u"300");
  }
};

TEST_F(StatementReuse, KeptStatementSeesEachRunsValues) {
  const TEscopoConsultas escopo;
  const struct {
    const char16_t* codigo;
    const char* linhas;
  } cases[] = {{u"A2", "A2=200"}, {u"A1", "A1=100"}, {u"X9", ""}, {u"A3", "A3=300"}, {u"A3", "A3=300"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.codigo));
    EXPECT_EQ(Linhas(kPorCodigo, {{u"Codigo", c.codigo}}), c.linhas);
  }
}

TEST_F(StatementReuse, QueryInUseIsNeitherHandedOutNorFreed) {
  const TEscopoConsultas escopo;
  std::string externas, internas;
  PercorreConsulta(kTodos, {{u"E", u"01"}}, [&](TNqQuery& q) {
    externas += U8(q.FieldByName(u"CODIGO")->AsString()) + " ";
    // The same text while it is open, and more texts than are kept, so the oldest go.
    internas += Linhas(kTodos, {{u"E", u"01"}}) + "|";
    for (int i = 0; i < 40; ++i) Linhas(u"select CODIGO from CRE where VALOR = " + IntToStr(i), {});
  });
  EXPECT_EQ(externas, "A1 A2 A3 ");
  EXPECT_EQ(internas, "A1 A2 A3|A1 A2 A3|A1 A2 A3|");
  EXPECT_EQ(Linhas(kTodos, {{u"E", u"01"}}), "A1 A2 A3");
}

TEST_F(StatementReuse, FailedRunLeavesNoHalfReadQuery) {
  const TEscopoConsultas escopo;
  EXPECT_THROW(PercorreConsulta(kTodos, {{u"E", u"01"}}, [](TNqQuery&) { throw std::runtime_error("leitura"); }),
               std::runtime_error);
  EXPECT_EQ(Linhas(kTodos, {{u"E", u"01"}}), "A1 A2 A3");
}

TEST_F(StatementReuse, LookupsAnswerFromMemoryOnlyInsideTheirScope) {
  const String sql = u"select VALOR from CRE where EMP_CODIGO = :E and CODIGO = :C";
  {
    const TEscopoBuscas escopo;
    EXPECT_EQ(U8(BuscaValor(sql, {{u"E", u"01"}, {u"C", u"A1"}}, u"VALOR")), "100");
    EXPECT_EQ(U8(BuscaValor(sql, {{u"E", u"01"}, {u"C", u"X9"}}, u"VALOR")), "");
    Sql(u"update CRE set VALOR = 150 where CODIGO in ('A1', 'A2')");
    Receivable(u"X9", u"900");
    const struct {
      const char16_t* codigo;
      const char* valor;
    } cases[] = {{u"A1", "100"}, {u"X9", ""}, {u"A2", "150"}};  // read before: as read then
    for (const auto& c : cases) {
      SCOPED_TRACE(U8(c.codigo));
      EXPECT_EQ(U8(BuscaValor(sql, {{u"E", u"01"}, {u"C", c.codigo}}, u"VALOR")), c.valor);
    }
  }
  EXPECT_EQ(U8(BuscaValor(sql, {{u"E", u"01"}, {u"C", u"A1"}}, u"VALOR")), "150");
  EXPECT_EQ(U8(BuscaValor(sql, {{u"E", u"01"}, {u"C", u"X9"}}, u"VALOR")), "900");
}

TEST_F(StatementReuse, RecordAfterRecordAsAloneAndAfterACallersRollback) {
  // Two receivables of different customers and allocations, then the first again once a mapping
  // written in a transaction was rolled back.
  Sql(u"insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'K2', 'Livraria', '1.1.2.02')");
  Receivable(u"B1", u"100", {{u"CRS_CODIGO", u"'S1'"}});
  Receivable(u"B2", u"80");
  Sql(u"update CRE set CLI_CODIGO = 'K2' where CODIGO = 'B2'");
  Instalment(u"VDR", u"B1", 1);
  Instalment(u"VDR", u"B2", 1);
  RevenueAllocation(u"B2", u"E2", u"S2", u"R2", u"50");
  RevenueAllocation(u"B2", u"E1", u"S1", u"R1", u"30");
  const auto gera = [](const String& codigo) {
    TGeradorDeLancamentos gerador(tpEnvioWebService);
    gerador.Filtro().EMP_Codigo = u"01";
    gerador.Filtro().Codigo = codigo;
    gerador.LancamentosAGerar().GeraCRE = true;
    gerador.GeraLancamentos();
    std::string legs;
    for (int i = 0; i < gerador.Lancamentos().Count(); ++i) legs += Legs(*gerador.Lancamentos().Items(i)) + "|";
    return legs;
  };
  const std::string sozinhoB1 = gera(u"B1");
  const std::string sozinhoB2 = gera(u"B2");
  EXPECT_EQ(sozinhoB1, "D 1.1.2.01 0001 CR01 100,00; C 3.1.1 0001 CR01 100,00|");
  EXPECT_EQ(sozinhoB2, "D 1.1.2.02 0001 CR02 80,00; C 3.1.2 0002 CR02 50,00; C 3.1.1 0001 CR01 30,00|");

  const TEscopoConsultas escopo;
  EXPECT_EQ(gera(u"B2"), sozinhoB2);
  EXPECT_EQ(gera(u"B1"), sozinhoB1);
  EXPECT_EQ(gera(u"B2"), sozinhoB2);
  TNqServerConnection* conexao = DefaultServerConnection();
  conexao->StartTransaction();
  Sql(u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL) values ('01', 'E1', 'K1', '1.1.2.99')");
  EXPECT_EQ(gera(u"B1"), "D 1.1.2.99 0001 CR01 100,00; C 3.1.1 0001 CR01 100,00|");
  conexao->Rollback();
  EXPECT_EQ(gera(u"B1"), sozinhoB1);
}

class KeptStatements : public GenerationDatabaseTest {
 protected:
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    Receivable(u"B1", u"100", {{u"CRS_CODIGO", u"'S1'"}});
    Instalment(u"VDR", u"B1", 1);
    Payable(u"P1", u"60");
    PayableInstalment(u"P1", 1);
    ExpenseAllocation(u"P1", u"E1", u"S1", u"R2", u"60");
  }
  // The legs of each posting of one record's generation, as the dispatch runs it (nothing around).
  static std::string Gera(const String& codigo, bool receivable = true) {
    TGeradorDeLancamentos gerador(tpEnvioWebService);
    gerador.Filtro().EMP_Codigo = u"01";
    gerador.Filtro().Codigo = codigo;
    (receivable ? gerador.LancamentosAGerar().GeraCRE : gerador.LancamentosAGerar().GeraCPG) = true;
    gerador.GeraLancamentos();
    std::string legs;
    for (int i = 0; i < gerador.Lancamentos().Count(); ++i) legs += Legs(*gerador.Lancamentos().Items(i)) + "|";
    return legs;
  }
  static constexpr const char* kB1 = "D 1.1.2.01 0001 CR01 100,00; C 3.1.1 0001 CR01 100,00|";
};

TEST_F(KeptStatements, NextGenerationOnTheConnectionPreparesNothingAgain) {
  const Abertura abertura;
  const std::string b1 = Gera(u"B1");
  const std::string p1 = Gera(u"P1", false);
  EXPECT_EQ(b1, kB1);
  gAbertasDeNovo = gAbertasNovas = 0;
  EXPECT_EQ(Gera(u"B1"), b1);
  EXPECT_EQ(Gera(u"P1", false), p1);
  EXPECT_GT(gAbertasDeNovo.load(), 4);
  EXPECT_EQ(gAbertasNovas.load(), 0) << "every select of the second round was kept from the first";
}

// A table of the test's own, changed on the generating connection (nothing kept stops the change,
// nothing reads by the old schema) and then through another connection.
TEST_F(KeptStatements, SchemaChangesAreFollowed) {
  Sql(u"create table KEPT_MUDA (ID integer, TEXTO varchar(5), VELHA varchar(5))");
  Sql(u"insert into KEPT_MUDA values (1, 'abc', 'velha')");
  const String todas = u"select * from KEPT_MUDA where ID = :ID";
  const auto le = [&todas] {
    const TEscopoConsultas escopo;
    std::string linha;
    PercorreConsulta(todas, {{u"ID", u"1"}}, [&](TNqQuery& q) {
      for (int i = 0; i < q.FieldCount(); ++i) linha += U8(q.Fields()->FieldByNumber(i)->AsString()) + ";";
    });
    return linha;
  };
  EXPECT_EQ(le(), "1;abc;velha;");
  Sql(u"alter table KEPT_MUDA drop VELHA");
  Sql(u"alter table KEPT_MUDA alter TEXTO type varchar(40)");
  Sql(u"update KEPT_MUDA set TEXTO = 'um texto bem mais longo' where ID = 1");
  EXPECT_EQ(le(), "1;um texto bem mais longo;");

  TComponent dono(nullptr);
  TNqServerConnection* outra = NovaConexao(dono, Url(), u"OutraConexao");
  ExecSQLText(outra, u"alter table KEPT_MUDA alter TEXTO type varchar(80)");
  ExecSQLText(outra, u"update KEPT_MUDA set TEXTO = '" + String(60, u'x') + u"' where ID = 1");
  EXPECT_EQ(le(), "1;" + std::string(60, 'x') + ";") << "a kept select failing by the other's change runs afresh";
  Sql(u"drop table KEPT_MUDA");
  EXPECT_THROW(le(), Exception);
}

// A kept insert writes each run's values; after another connection widened a column, the kept
// statement (described with the old width) fails on a longer text and the insert runs afresh.
TEST_F(KeptStatements, KeptCommandsWriteEachRunsValuesAndFollowSchemaChanges) {
  Sql(u"create table KEPT_CMD (ID integer, TEXTO varchar(5))");
  const String insere = u"insert into KEPT_CMD (ID, TEXTO) values (:ID, :TEXTO)";
  const auto escreve = [&insere](const char16_t* id, const String& texto) {
    const TEscopoConsultas escopo;
    ExecutaComando(insere, {{u"ID", id}, {u"TEXTO", texto}});
  };
  escreve(u"1", u"abc");
  escreve(u"2", u"de");
  TComponent dono(nullptr);
  TNqServerConnection* outra = NovaConexao(dono, Url(), u"OutraConexao");
  ExecSQLText(outra, u"alter table KEPT_CMD alter TEXTO type varchar(40)");
  escreve(u"3", String(30, u'x'));
  // A failure of a statement prepared now passes.
  EXPECT_THROW(escreve(u"4", String(41, u'y')), Exception);
  EXPECT_EQ(U8(QueryValueAsString(u"select list(ID || '=' || TEXTO, ' ') from (select ID, TEXTO from KEPT_CMD "
                                  u"order by ID)")),
            "1=abc 2=de 3=" + std::string(30, 'x'));
  Sql(u"drop table KEPT_CMD");
}

// Two threads generate at once, each on a connection of its own that it reconnects halfway, while
// the main thread's connection keeps its own statements; then the threads' connections go, and
// with them what they kept.
TEST_F(KeptStatements, EachConnectionKeepsItsOwnAndTheyGoWithIt) {
  const Abertura abertura;
  EXPECT_EQ(Gera(u"B1"), kB1);
  constexpr int kRounds = 6;
  std::barrier inicio(2);
  std::atomic<int> falhas{0};
  std::vector<std::string> erros(2);
  const String url = Url();
  auto trabalho = [&](int n) {
    try {
      TComponent dono(nullptr);
      TNqServerConnection* conexao = NovaConexao(dono, url, String(u"Geracao") + Char(u'0' + n));
      if (DefaultServerConnection() != conexao) ++falhas;
      inicio.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i) {
        if (i == kRounds / 2) {
          conexao->Close();
          conexao->Open();
        }
        if (Gera(u"B1") != kB1 || Gera(u"P1", false).empty()) ++falhas;
      }
    } catch (const std::exception& e) {
      erros[static_cast<std::size_t>(n)] = e.what();
      ++falhas;
    }
  };
  std::thread a(trabalho, 0), b(trabalho, 1);
  a.join();
  b.join();
  EXPECT_EQ(falhas.load(), 0) << erros[0] << erros[1];
  EXPECT_EQ(gOutraConexao.load(), 0) << "a thread opened a query bound to another thread's connection";
  gAbertasDeNovo = gAbertasNovas = 0;
  EXPECT_EQ(Gera(u"B1"), kB1);
  EXPECT_EQ(gAbertasNovas.load(), 0) << "the main connection kept its own";
}
