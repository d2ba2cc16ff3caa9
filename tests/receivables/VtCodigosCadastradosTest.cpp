// The registry look-ups of a save: the codes go to the database in batches of at most ten, each
// code named once, and a batch reads the rows of its codes alone (Firebird: the statements read
// from the session log, the rows read from the engine's monitoring tables); a code that only the
// database's own comparison finds (a collation that ignores case, the SQLite ODBC driver's NOCASE
// standing in for SQL Server's) passes through its one-code look-up.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EntityHelpersFixture.h"
#include "ScratchDir.h"
#include "SessionLogCapture.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/drivers/OdbcConnection.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "receivables/VtCodigosCadastrados.h"

namespace {

// "Q001" … "Q999".
String Produto(int numero) { return u"Q" + ZeroPadInt(numero, 3); }

// The codes each look-up of PRO in the log bound, one list a statement.
std::vector<std::vector<String>> LeiturasDeProdutos(const SessionLogCapture& log) {
  const String leitura = u"select Codigo from PRO where ";
  const String chave = u"(EMP_Codigo = '01' and Codigo = ";
  std::vector<std::vector<String>> leituras;
  for (const String& linha : log.Lines()) {
    std::size_t em = linha.find(leitura);
    if (em == String::npos) continue;
    std::vector<String> codigos;
    for (em = linha.find(chave, em); em != String::npos; em = linha.find(chave, em)) {
      em += chave.size();
      codigos.push_back(linha.substr(em, linha.find(u')', em) - em));
    }
    leituras.push_back(codigos);
  }
  return leituras;
}

using ConsultasCadastros = EntityHelpersFixture;

// Each batch reads the rows of its own codes alone, on any registry: a small one too, which
// Firebird would walk whole for a list of codes beside one condition on the company.
TEST_F(ConsultasCadastros, EachBatchBindsOnlyItsOwnCodesAtMostTenAStatementAndReadsOnlyTheirRows) {
  // Products Q001 … Q100 but every seventh.
  Script("set term ^ ;"
         "execute block as declare i integer = 1; begin while (i <= 100) do begin "
         "  if (mod(i, 7) <> 0) then insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'Q' || lpad(:i, 3, '0'), 'x');"
         "  i = i + 1; end end^"
         "set term ; ^");
  std::set<String> guardados;
  for (int i = 1; i <= 100; ++i)
    if (i % 7 != 0) guardados.insert(Produto(i));
  // The rows of PRO this attachment has read.
  const auto lidas = [] {
    return StrToInt(Current(u"select coalesce(sum(r.MON$RECORD_IDX_READS + r.MON$RECORD_SEQ_READS), 0) "
                            u"from MON$TABLE_STATS t join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                            u"join MON$ATTACHMENTS a on a.MON$STAT_ID = t.MON$STAT_ID "
                            u"where t.MON$STAT_GROUP = 1 and t.MON$TABLE_NAME = 'PRO' "
                            u"and a.MON$ATTACHMENT_ID = current_connection"));
  };
  TNqQuery principal(nullptr);
  principal.SetServer(Connection());
  TConsultasCadastros consultas;

  const std::vector<std::size_t> dez(10, 10);
  std::vector<std::size_t> dezEUm = dez;
  dezEUm.push_back(1);
  const struct {
    int codigos;
    std::vector<std::size_t> lugares;  // of each statement, in order
  } casos[] = {
      {1, {1}}, {2, {2}}, {10, {10}}, {11, {10, 1}}, {19, {10, 9}}, {100, dez}, {101, dezEUm},
      {300, std::vector<std::size_t>(30, 10)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.codigos) + " codes");
    std::vector<String> codigos;
    std::set<String> esperados;
    for (int i = 1; i <= caso.codigos; ++i) {
      codigos.push_back(Produto(i));
      if (guardados.count(Produto(i)) != 0) esperados.insert(Produto(i));
    }
    SessionLogCapture log;
    const int antes = lidas();
    EXPECT_EQ(consultas.Existentes(&principal, Cadastros::Item, u"01", codigos), esperados);
    EXPECT_EQ(lidas() - antes, static_cast<int>(esperados.size()));

    const std::vector<std::vector<String>> leituras = LeiturasDeProdutos(log);
    std::vector<std::size_t> lugares;
    std::vector<String> ligados;
    for (const std::vector<String>& leitura : leituras) {
      lugares.push_back(leitura.size());
      for (const String& codigo : leitura) ligados.push_back(codigo);
    }
    EXPECT_EQ(lugares, caso.lugares);
    // Every code once, in the order given: no place repeats one.
    std::vector<String> citados;
    for (const String& codigo : codigos) citados.push_back(QuotedStr(codigo));
    EXPECT_EQ(ligados, citados);
  }
}

// The SQLite ODBC driver as the SQL Server driver, on a fresh file of a private folder.
class SqliteComoSqlServer {
 public:
  SqliteComoSqlServer() {
    const String texto = u"DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" +
                         pasta_.File(u"cadastros.db") + u";";
    RegisterSqlDriver(u"DevartSQLServer", [texto] {
      auto conexao = std::make_unique<OdbcConnection>();
      conexao->SetConnectionString(texto);
      return std::unique_ptr<SqlConnection>(std::move(conexao));
    });
  }
  ~SqliteComoSqlServer() {
    RegisterSqlDriver(u"DevartSQLServer", [] { return std::unique_ptr<SqlConnection>(new OdbcConnection()); });
  }

 private:
  ScratchDir pasta_;
};

void Executa(TNqServerConnection& conexao, const String& sql) {
  TNqQuery query(nullptr);
  query.SetServer(&conexao);
  query.SQL()->SetText(sql);
  query.ExecSQL();
}

TEST(ConsultasCadastrosOdbc, ACodeFoundOnlyAsTheDatabaseComparesPassesThroughItsOwnLookUp) {
  SqliteComoSqlServer sqlite;
  TNqServerConnection conexao(nullptr);
  conexao.SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  conexao.SetDatabaseURL(u"servidor:erp");
  conexao.Open();
  Executa(conexao, u"create table PRO (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) collate nocase not null, "
                   u"primary key (EMP_CODIGO, CODIGO))");
  Executa(conexao, u"create table DOC (LINHA integer not null primary key, PRO_CODIGO varchar(20))");
  for (int i = 1; i <= 12; ++i)
    Executa(conexao, u"insert into PRO (EMP_CODIGO, CODIGO) values ('01', '" + Produto(i) + u"')");
  TNqQuery principal(nullptr);
  principal.SetServer(&conexao);

  const struct {
    const char* nome;
    std::vector<String> codigos;  // of the document's lines
    String recusa;                // before the "|"; "" when the save passes
  } casos[] = {
      {"the stored codes", {u"Q001", u"Q002", u"Q003", u"Q004", u"Q005", u"Q006", u"Q007", u"Q008", u"Q009", u"Q010",
                            u"Q011", u"Q012"},
       u""},
      {"one in another case, in the first batch", {u"q001", u"Q002"}, u""},
      {"one in another case, in the second batch",
       {u"Q001", u"Q002", u"Q003", u"Q004", u"Q005", u"Q006", u"Q007", u"Q008", u"Q009", u"Q010", u"q011"}, u""},
      {"one unknown beside one in another case", {u"q012", u"Q013"}, u"Item Q013 não cadastrado."},
  };
  TConsultasCadastros consultas;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Executa(conexao, u"delete from DOC");
    for (std::size_t i = 0; i < caso.codigos.size(); ++i)
      Executa(conexao, u"insert into DOC (LINHA, PRO_CODIGO) values (" + IntToStr(static_cast<int>(i) + 1) + u", '" +
                           caso.codigos[i] + u"')");
    TNqQuery linhas(nullptr);
    linhas.SetServer(&conexao);
    linhas.SetTableName(u"DOC");
    linhas.SQL()->SetText(u"select PRO_CODIGO from DOC order by LINHA");
    linhas.Open();
    TCodigosCadastrados codigos(consultas);
    for (; !linhas.Eof(); linhas.Next()) codigos.ExigeDaLinha(&linhas, {{u"PRO_CODIGO", Cadastros::Item}});
    String recusa;
    try {
      codigos.Verifica(&principal, u"01");
    } catch (const EExpected& e) {
      recusa = e.Message().substr(0, e.Message().find(u'|'));
    }
    EXPECT_EQ(recusa, caso.recusa);
  }
  // The codes found as given, and the one that needed the database's comparison.
  EXPECT_EQ(consultas.Existentes(&principal, Cadastros::Item, u"01", {u"Q001", u"q002", u"Q013"}),
            std::set<String>{u"Q001"});
  EXPECT_TRUE(consultas.Existe(&principal, Cadastros::Item, u"01", u"q002"));
  EXPECT_FALSE(consultas.Existe(&principal, Cadastros::Item, u"01", u"Q013"));
}

}  // namespace
