// Sending postings to the accounting service and removing them again, against the loopback
// stand-in of the service on the export's database: credentials, link rows, settings, faults,
// secrets and what travels on the wire.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "GenerationDatabase.h"
#include "PasswordForms.h"
#include "ScriptedPresenter.h"
#include "SessionLogCapture.h"
#include "XWTestServer.h"
#include "accounting_export/IWSXW.h"
#include "accounting_export/VtDespachoContabil.h"
#include "accounting_export/VtWebServiceXW.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }
String S(const std::string& s) { return Utf8ToString(s); }

constexpr StringView kSenha = u"Pw-9#segredo";
// A service's fault repeating the password upper-cased and the user's Basic credential (base64 of
// "ana:" + kSenha), with and without its padding.
constexpr const char* kFormasDaSenha =
    "Authorization: Basic YW5hOlB3LTkjc2VncmVkbw== recusado; senha PW-9#SEGREDO inválida; YW5hOlB3LTkjc2VncmVkbw";
constexpr StringView kEnvio = u"Ocorreu um erro ao enviar o lançamento para o WebService do Brumel Contábil, \r\n"
                              u"Tente editar o(a) Contas a Receber novamente. |";

template <class F>
String Failure(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"nothing raised";
}

}  // namespace

class Dispatch : public GenerationDatabaseTest {
 protected:
  void SetUp() override {
    GenerationDatabaseTest::SetUp();
    server = std::make_unique<XWTestServer>(200, U8(kSenha));
    for (const auto& [key, value] : std::vector<std::pair<const char16_t*, Variant>>{
             {u"ENVIARLANWSCONTABIL", true},
             {u"ENDERECOWSXW", S(server->Url())},
             {u"USUARIOWSXW", u"ana"},
             {u"PASSWORDWSXW", String(kSenha)},
             {u"EMPCONTABIL", u"77"},
             {u"IPIEXPORTACONT", u"3.3.1"},
             {u"IPIRECEXPORTACONT", u"2.1.6.01"},
             {u"ICMSEXPORTACONT", u"3.3.2"},
             {u"ICMSRECEXPORTACONT", u"2.1.6.02"}})
      SetSetting(key, value);
    Sql(u"update EST set EMPCONTABIL = '77'");
    RegistraDespachoContabilWeb();
  }
  void TearDown() override {
    SetFacadeService(&TFacadeServices::AccountingExport, {});
    LiberaProxyIXW();
  }

  // A receivable of 100 on E1 with IPI 10 and, when asked, ICMS substitution 5.
  static void Recebivel(const String& codigo, bool icms) {
    Receivable(codigo, u"100", {{u"CRS_CODIGO", u"'S1'"}, {u"VALORIPI", u"10"}, {u"VALORICMSSUBST", icms ? u"5" : u"0"}});
    Instalment(u"VDR", codigo, 1);
  }
  static void Envia(const String& codigo, bool criarExcecao = true) {
    TDespachoContabilWeb::EnviarLancamentoParaContabilidade(
        *DefaultServerConnection(), {Variant(u"01"), Variant(codigo)}, tolCRE, u"E1", criarExcecao);
  }
  static void Exclui(const String& codigo) {
    TDespachoContabilWeb::ExcluirLancamentoDaContabilidade(*DefaultServerConnection(),
                                                           {Variant(u"01"), Variant(codigo)}, tolCRE, u"E1");
  }
  // "CODIGO date SEQUENCIAL EMPCONTABIL" of each LCT_CRE row, by number.
  static std::vector<std::string> Vinculos() {
    std::vector<std::string> rows;
    IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* q = holder->NewQuery(u"select CODIGO, DATALANCAMENTO, SEQUENCIAL, EMPCONTABIL from LCT_CRE order by SEQUENCIAL");
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
      rows.push_back(U8(q->FieldByName(u"CODIGO")->AsString() + u" " +
                        FormatDateTime(u"yyyy-mm-dd", q->FieldByName(u"DATALANCAMENTO")->AsDateTime()) + u" " +
                        q->FieldByName(u"SEQUENCIAL")->AsString() + u" " + q->FieldByName(u"EMPCONTABIL")->AsString()));
    return rows;
  }
  // A posting of the receivable R9 on 10/03/2024 with a debit and a credit of Valor.
  static std::unique_ptr<TLancamento> Lancamento(TOrigemLancamentoWeb origem, const String& valor = u"150,25") {
    auto l = std::make_unique<TLancamento>();
    l->Origem = origem;
    l->DtFatoContabil = u"20240310";
    l->SeqLanData = u"0";
    l->CompHist = u"Vr. venda";
    l->ListaCompHistLan.Add(new TCompHist)->CompHist = u"ação à vista";
    l->ListaCompHistLan.Add(new TCompHist)->CompHist = u"NF 12";
    for (const char16_t* lado : {u"D", u"C"}) {
      TCompLAN* perna = l->ListaCompLan.Add(new TCompLAN);
      perna->CredDeb = lado;
      perna->NumeroConta = String(lado) == u"D" ? u"1.1.2.01" : u"3.1.1";
      perna->Est = u"0001";
      perna->CRS = u"CR01";
      perna->ValorAbsMovConta = valor;
    }
    l->DadosMapeamento.Codigo = u"R9";
    return l;
  }

  std::unique_ptr<XWTestServer> server;
};

TEST_F(Dispatch, SendingAndResendingAReceivableWithItsTaxPostings) {
  Recebivel(u"R1", true);
  SetSetting(u"ENVIARLANWSCONTABIL", false);
  // A key of a type the filter refuses shows that no link table is read.
  for (bool criar : {true, false})
    TDespachoContabilWeb::EnviarLancamentoParaContabilidade(*DefaultServerConnection(), {Variant(1.5)}, tolCRE, u"E1",
                                                            criar);
  TDespachoContabilWeb::ExcluirLancamentoDaContabilidade(*DefaultServerConnection(), {Variant(1.5)}, tolCRE, u"E1");
  SendPostingsToAccounting(*DefaultServerConnection(), {Variant(u"01"), Variant(u"R1")}, u"E1", tolCRE);
  EXPECT_EQ(server->RequestCount(), 0);

  SetSetting(u"ENVIARLANWSCONTABIL", true);
  // The frame's hook.
  SendPostingsToAccounting(*DefaultServerConnection(), {Variant(u"01"), Variant(u"R1")}, u"E1", tolCRE);
  const std::string envio = "Eco ObtemCredencial IncluiLancamento LiberaCredencial";
  EXPECT_EQ(server->Sequence(), envio + " " + envio + " " + envio);
  EXPECT_EQ(Vinculos(), (std::vector<std::string>{"R1 2024-03-10 1001 77", "R1 2024-03-10 1002 77",
                                                  "R1 2024-03-10 1003 77"}));
  const auto lancamentos = server->Lancamentos();
  ASSERT_EQ(lancamentos.size(), 3u);
  EXPECT_EQ(lancamentos.at(1002).Legs[0].CdConta, "3.3.1");
  EXPECT_EQ(lancamentos.at(1003).Legs[1].CdConta, "2.1.6.02");
  for (const XWTestCall& call : server->Calls())
    if (call.Operation == "ObtemCredencial") {
      EXPECT_EQ(call.Params.at("CdSistema"), "1");
      EXPECT_EQ(call.Params.at("CdEmpresa"), "77");
      EXPECT_EQ(call.Params.at("Senha"), U8(kSenha));
    }

  server->Limpa();
  Envia(u"R1");
  const std::string exclusao = "Eco ObtemCredencial ExcluiLancamento LiberaCredencial";
  EXPECT_EQ(server->Sequence(),
            exclusao + " " + exclusao + " " + exclusao + " " + envio + " " + envio + " " + envio);
  std::vector<std::string> excluidos;
  for (const XWTestCall& call : server->Calls())
    if (call.Operation == "ExcluiLancamento") excluidos.push_back(call.Params.at("Seq"));
  EXPECT_EQ(excluidos, (std::vector<std::string>{"1001", "1002", "1003"}));
  EXPECT_EQ(Vinculos(), (std::vector<std::string>{"R1 2024-03-10 1004 77", "R1 2024-03-10 1005 77",
                                                  "R1 2024-03-10 1006 77"}));
  EXPECT_TRUE(server->CredenciaisAbertas().empty());

  RemovePostingsFromAccounting(*DefaultServerConnection(), {Variant(u"01"), Variant(u"R1")}, u"E1", tolCRE);
  EXPECT_TRUE(Vinculos().empty());
  EXPECT_TRUE(server->Lancamentos().empty());
  EXPECT_TRUE(server->CredenciaisAbertas().empty());
}

// Sending and removing run on the connection the dispatch is handed (the saving module's), not on
// the current one, here a connection to a database of the schema alone, where the receivable is
// not.
TEST_F(Dispatch, SendingAndRemovingWorkOnTheConnectionHandedToThem) {
  Recebivel(u"R1", false);
  TNqServerConnection& handed = *DefaultServerConnection();
  EmbeddedDatabase elsewhere(SchemaScripts());
  TNqServerConnection other(nullptr);
  other.SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  other.SetDatabaseURL(S(elsewhere.Path()));
  other.SetUserName(u"SYSDBA");
  other.Open();
  struct Current {
    TNqServerConnection& handed;
    TNqServerConnection* other;
    Current(TNqServerConnection& h, TNqServerConnection* o) : handed(h), other(o) { MakeCurrentConnection(o, {}); }
    ~Current() { MakeCurrentConnection(&handed, std::array{other}); }
  };
  {
    const Current current(handed, &other);
    TDespachoContabilWeb::EnviarLancamentoParaContabilidade(handed, {Variant(u"01"), Variant(u"R1")}, tolCRE, u"E1",
                                                            true);
  }
  EXPECT_EQ(server->Lancamentos().size(), 2u) << server->Sequence();
  EXPECT_EQ(Vinculos(), (std::vector<std::string>{"R1 2024-03-10 1001 77", "R1 2024-03-10 1002 77"}));
  {
    const Current current(handed, &other);
    TDespachoContabilWeb::ExcluirLancamentoDaContabilidade(handed, {Variant(u"01"), Variant(u"R1")}, tolCRE, u"E1");
  }
  EXPECT_TRUE(Vinculos().empty());
  EXPECT_TRUE(server->Lancamentos().empty());
}

TEST_F(Dispatch, Settings) {
  Recebivel(u"R1", false);
  // The accounting company: the establishment's row, even empty, over the setting.
  struct Empresa {
    const char* name;
    String est, coluna, esperada;
  } empresas[] = {
      {"row with its own", u"E1", u"'55'", u"55"},
      {"row with an empty one", u"E1", u"''", u""},
      {"row with none", u"E1", u"null", u""},
      {"no row: the setting", u"E9", u"'55'", u"77"},
  };
  for (const Empresa& c : empresas) {
    SCOPED_TRACE(c.name);
    Sql(u"update EST set EMPCONTABIL = " + c.coluna + u" where CODIGO = 'E1'");
    EXPECT_EQ(TDadosWSXWContabil(c.est, u"").EMP_Contabil(), c.esperada);
    EXPECT_EQ(TDadosWSXWContabil(c.est, u"12").EMP_Contabil(), u"12");
  }

  const String configuracao = u"\r\nA integração com o sistema Brumel Contábil não está configurada corretamente:\r\n";
  struct Case {
    const char* name;
    const char16_t* empresa;  // the establishment's accounting company
    std::vector<std::pair<const char16_t*, Variant>> settings;
    String detalhe;
  } cases[] = {
      {"blank user", u"'77'", {{u"USUARIOWSXW", u"  "}}, configuracao + u"O usuário do WebService não foi informado.\r\n"},
      {"empty accounting company on the establishment", u"''", {},
       configuracao + u"O código da Empresa não foi informado.\r\n"},
      {"nothing configured", u"''", {{u"USUARIOWSXW", u""}, {u"ENDERECOWSXW", u""}},
       configuracao +
           u"O código da Empresa não foi informado.\r\nO endereço do WebService não foi informado.\r\n"
           u"O usuário do WebService não foi informado.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Recebivel(u"R1", false);
    Sql(String(u"update EST set EMPCONTABIL = ") + c.empresa + u" where CODIGO = 'E1'");
    for (const auto& [key, value] : c.settings) SetSetting(key, value);
    EXPECT_EQ(Failure([] { Envia(u"R1"); }), String(kEnvio) + c.detalhe);
    EXPECT_EQ(server->RequestCount(), 0);
  }

  // Without raising: one warning, the call returns.
  SetUp();
  Recebivel(u"R1", false);
  SetSetting(u"USUARIOWSXW", u"");
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"OK");
  Envia(u"R1", false);
  ASSERT_EQ(presenter.Shown().size(), 1u);
  // The message names the origin; the cause is the dialog's detail.
  EXPECT_EQ(U8(presenter.Last().Message),
            "Ocorreu um erro ao enviar o lançamento para o WebService do Brumel Contábil, \r\n"
            "Tente editar o(a) Contas a Receber novamente. ");
  EXPECT_NE(presenter.Last().Details.find(u"O usuário do WebService não foi informado."), String::npos);
}

TEST_F(Dispatch, Faults) {
  using Falha = XWTestServer::Falha;
  const String fk = u"violation of FOREIGN KEY constraint \"FK_SDO_CON\" on table \"SDO\"";

  // An account the service does not know: every account of the posting, one per line.
  Recebivel(u"R1", false);
  server->FalhaEm("IncluiLancamento", Falha::Fault, U8(fk));
  EXPECT_EQ(Failure([] { Envia(u"R1"); }),
            String(kEnvio) + u"Alguma das seguintes Contas Contábeis não existem no XW: \r\n1.1.2.01\r\n3.1.1\r\n\r\n" + fk);
  EXPECT_TRUE(server->CredenciaisAbertas().empty());
  EXPECT_TRUE(Vinculos().empty());

  // Of two link rows, a faulting second deletion leaves both.
  server->LimpaFalhas();
  Envia(u"R1");
  ASSERT_EQ(Vinculos().size(), 2u);
  server->FalhaAoExcluir(1002);
  EXPECT_EQ(Failure([] { Exclui(u"R1"); }),
            u"Erro ao excluir o lançamento no WebService do Brumel Contábil. Lançamento 1002 bloqueado");
  EXPECT_EQ(Vinculos(), (std::vector<std::string>{"R1 2024-03-10 1001 77", "R1 2024-03-10 1002 77"}));
  EXPECT_TRUE(server->CredenciaisAbertas().empty());

  // A record that generates nothing still loses its earlier postings.
  server->LimpaFalhas();
  Sql(u"delete from LCT_CRE where SEQUENCIAL = 1001");
  Sql(u"update CRE set EXPORTAXW = 0 where CODIGO = 'R1'");
  Envia(u"R1");
  EXPECT_TRUE(Vinculos().empty());
  EXPECT_TRUE(server->Lancamentos().empty());

  // A failed link insert (an origin without link table) takes the posting back from the service.
  server->Limpa();
  auto semVinculo = Lancamento(tolECH);
  const String gravacao = Failure([&] { EnviaLancamentoWebService(*semVinculo, u"E1"); });
  EXPECT_EQ(gravacao.substr(0, 2), u"\r\n");
  EXPECT_EQ(gravacao.find(u"1001"), String::npos) << U8(gravacao);
  EXPECT_EQ(server->Sequence(), "Eco ObtemCredencial IncluiLancamento ExcluiLancamento LiberaCredencial");
  EXPECT_TRUE(server->Lancamentos().empty());
  // ... and when that deletion fails too, the message names the posting that stayed.
  const String numero = IntToStr(server->ProximoNumero());
  server->FalhaAoExcluir(server->ProximoNumero());
  const String ficou = Failure([&] { EnviaLancamentoWebService(*semVinculo, u"E1"); });
  EXPECT_NE(ficou.find(u"O lançamento " + numero + u" ficou no WebService do Brumel Contábil sem o registro de vínculo: "
                       u"Lançamento " + numero + u" bloqueado"),
            String::npos)
      << U8(ficou);
  EXPECT_TRUE(server->CredenciaisAbertas().empty());
}

// Outside a caller's transaction a send commits what it wrote, also when it fails half-way: the
// service keeps the postings sent before the failure, so their link rows stay. Inside the caller's
// transaction they are the caller's to keep or take back.
TEST_F(Dispatch, LinkRowsOfWhatTheServiceKeptAreCommittedUnlessTheCallerHoldsTheTransaction) {
  Recebivel(u"R1", true);
  TNqServerConnection* connection = DefaultServerConnection();
  const struct {
    const char* name;
    bool releaseFails;  // the first posting is in the service, with its link row, when the send stops
    bool callersTransaction;
    std::size_t rows;
    const char* committed;
  } cases[] = {
      {"whole send", false, false, 3, "3"},
      {"failed after the first posting", true, false, 1, "1"},
      {"failed inside the caller's transaction, which takes it back", true, true, 1, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql(u"delete from LCT_CRE");
    server->LimpaFalhas();
    if (c.releaseFails) server->FalhaEm("LiberaCredencial", XWTestServer::Falha::Fault, "Credencial presa");
    if (c.callersTransaction) connection->StartTransaction();
    const String failure = Failure([] { Envia(u"R1"); });
    EXPECT_EQ(failure.find(u"Credencial presa") != String::npos, c.releaseFails) << U8(failure);
    EXPECT_EQ(Vinculos().size(), c.rows);
    EXPECT_EQ(connection->InTransaction(), c.callersTransaction);
    if (c.callersTransaction) connection->Rollback();
    EXPECT_EQ(Committed("select count(*) from LCT_CRE"), c.committed);
  }
  // A removal on its own commits too.
  server->LimpaFalhas();
  Envia(u"R1");
  Exclui(u"R1");
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(Committed("select count(*) from LCT_CRE"), "0");
}

TEST_F(Dispatch, AnAnswerDrippedWithinEachWaitEndsTheSendAtItsDeadlineWithNothingRecorded) {
  // Each wait 1.5 s against a byte each 100 ms: no wait runs out, even on a loaded machine.
  const TLimitesXW salvos = LimitesXW();
  LimitesXW().TempoMs = 1500;
  LimitesXW().FatorTempoTotal = 2;
  Recebivel(u"R1", false);
  server->FalhaEm("IncluiLancamento", XWTestServer::Falha::Drip);
  const auto inicio = std::chrono::steady_clock::now();
  const String erro = Failure([] { Envia(u"R1"); });
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  LimitesXW() = salvos;

  EXPECT_EQ(erro, String(kEnvio) + u"\r\nNo complete answer from " + S(server->Url()) +
                      u" within 3000 ms. (IncluiLancamento)");
  // Waits count whole milliseconds: the last may end within one before the limit.
  EXPECT_GE(duracao, std::chrono::milliseconds(3000 - 1)) << "ended before its limit";
  EXPECT_LT(duracao, std::chrono::seconds(20)) << "ended by the deadline, not by the answer";
  EXPECT_TRUE(Vinculos().empty()) << "nothing recorded as sent";
  EXPECT_TRUE(server->CredenciaisAbertas().empty()) << "the credential is released all the same";
}

TEST_F(Dispatch, OneSendKeepsOneConnectionWhereTheServiceAllowsIt) {
  Recebivel(u"R1", true);  // three postings
  const struct {
    const char* name;
    bool keepAlive;
    int requests;
    int connections;
  } cases[] = {
      {"first send, service closes after each answer", false, 12, 12},
      {"re-send, service keeps connections", true, 24, 1},
      {"re-send, service closes after each answer", false, 24, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->SetKeepAlive(c.keepAlive);
    const int requests = server->RequestCount(), connections = server->ConnectionCount();
    Envia(u"R1");
    EXPECT_EQ(server->RequestCount() - requests, c.requests);
    EXPECT_EQ(server->ConnectionCount() - connections, c.connections);
    EXPECT_EQ(Vinculos().size(), 3u);
    EXPECT_EQ(server->Lancamentos().size(), 3u) << "the earlier postings replaced";
    EXPECT_TRUE(server->CredenciaisAbertas().empty());
  }
}

// Reads of the establishment's accounting company in the opened queries.
int gLeiturasEmpresaContabil = 0;
void ContaLeituraEmpresaContabil(TNqQuery* query) {
  if (query->SQL()->Text().find(u"est.EMPContabil") != String::npos) ++gLeiturasEmpresaContabil;
}

TEST_F(Dispatch, OneSendReadsTheEstablishmentsAccountingCompanyOnce) {
  Recebivel(u"R1", true);
  Envia(u"R1");
  gLeiturasEmpresaContabil = 0;
  QueryBeforeOpenHook = &ContaLeituraEmpresaContabil;
  Envia(u"R1");  // three sends, each with its own credential (the deletions use the link rows' company)
  QueryBeforeOpenHook = nullptr;
  EXPECT_EQ(gLeiturasEmpresaContabil, 1);
  // Between two sends the row is read again: a change shows.
  Sql(u"update EST set EMPCONTABIL = '55' where CODIGO = 'E1'");
  Envia(u"R1");
  for (const std::string& vinculo : Vinculos()) EXPECT_EQ(vinculo.substr(vinculo.size() - 3), " 55");
}

TEST_F(Dispatch, SecretsNeverShow) {
  Recebivel(u"R1", false);
  SessionLogCapture log;
  using Falha = XWTestServer::Falha;
  struct Case {
    const char* name;
    const char* operation;  // scripted to fault; the password goes wrong when empty
    std::string fault;
    String expected;  // what the send raises after the origin's prefix
  } cases[] = {
      {"refused password repeated by the service", "", "",
       u"\r\nNão foi possível obter a Credencial do WebService do Brumel Contábil. Erro: Usuário ana com senha *** "
       u"recusado"},
      {"credential repeated in a fault", "IncluiLancamento", "Credencial {cred} expirou", u"\r\nCredencial *** expirou"},
      {"credential repeated by a failed release", "LiberaCredencial", "Credencial {cred} presa", u"\r\nCredencial *** presa"},
      {"password upper-cased and in the Basic credential", "ObtemCredencial", kFormasDaSenha,
       u"\r\nNão foi possível obter a Credencial do WebService do Brumel Contábil. Erro: Authorization: Basic *** "
       u"recusado; senha *** inválida; ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->Limpa();
    server->LimpaFalhas();
    Sql(u"delete from LCT_CRE");
    // Credentials are numbered per server: a fresh one starts again at CRED-1.
    server = std::make_unique<XWTestServer>(200, U8(kSenha));
    SetSetting(u"ENDERECOWSXW", S(server->Url()));
    SetSetting(u"PASSWORDWSXW", *c.operation ? String(kSenha) : u"Outra-9#senha");
    if (*c.operation) server->FalhaEm(c.operation, Falha::Fault, c.fault);
    const String message = Failure([] { Envia(u"R1"); });
    EXPECT_EQ(message, String(kEnvio) + c.expected);
  }
  // The release failing after a failed call goes to the log, masked.
  server->LimpaFalhas();
  server->FalhaEm("IncluiLancamento", Falha::Fault, "Credencial {cred} expirou");
  server->FalhaEm("LiberaCredencial", Falha::Fault, "Credencial {cred} presa");
  Sql(u"delete from LCT_CRE");
  EXPECT_EQ(Failure([] { Envia(u"R1"); }), String(kEnvio) + u"\r\nCredencial *** expirou");
  // So does a failed send shown as a warning.
  server->FalhaEm("ObtemCredencial", Falha::Fault, kFormasDaSenha);
  Envia(u"R1", false);
  const String text = log.Text();
  EXPECT_NE(text.find(u"Credencial *** presa"), String::npos) << U8(text);
  EXPECT_NE(text.find(u"Authorization: Basic *** recusado; senha *** inválida; ***"), String::npos) << U8(text);
  for (const String& secret : {String(kSenha), String(u"Outra-9#senha"), String(u"CRED-1"), String(u"CRED-2"),
                               String(u"PW-9#SEGREDO"), String(u"YW5hOlB3LTkjc2VncmVkbw")})
    EXPECT_EQ(text.find(secret), String::npos) << U8(secret);
}

// The service refuses the credential with a fault repeating the password, alone and after a key:
// the send raises the fault's text and, shown as a warning, writes it to the session log, in both
// with every form of the password masked and everything else as the service sent it.
TEST_F(Dispatch, EveryFormOfThePasswordIsMaskedInTheServicesMessageAndTheLog) {
  Recebivel(u"R1", false);
  using Falha = XWTestServer::Falha;
  struct Case {
    String password;
    String fault;     // what the service answers
    String expected;  // the same as the send reports it
    std::vector<String> secrets;  // the fault's pieces that hold the password
  };
  std::vector<Case> cases;
  for (const PasswordForms& p : PasswordFormsTable()) {
    Case c{p.Password, u"Acesso negado", u"Acesso negado", {}};
    // Short forms set apart by quotes, longer ones glued to a letter and to a number.
    for (const String& form : p.Forms) {
      const String before = form.size() >= 4 ? u"x" : u"'";
      const String after = form.size() >= 4 ? u"_2024" : u"'";
      c.fault += u"; " + before + form + after;
      c.expected += u"; " + before + u"***" + after;
      c.secrets.push_back(before + form + after);
    }
    // After a key, with whatever separators the password holds.
    c.fault += u"; Senha=" + p.Password + u" fim";
    c.expected += u"; Senha=*** fim";
    if (p.Password.size() >= 4) c.secrets.push_back(p.Password);
    cases.push_back(c);
  }
  const String semSenha = u"Conta 1.1.2.01 (CR01) sem saldo em 10/03/2024 para 1.234,56: de fato recusada";
  cases.push_back({u"PwXwSecret7", semSenha, semSenha, {}});
  cases.push_back({u"de", semSenha, semSenha, {}});
  cases.push_back({u"", u"Usuario=ana Senha= recusada", u"Usuario=ana Senha= recusada", {}});
  // A four-character password inside a longer number is masked there too, as accepted.
  cases.push_back({u"2024", semSenha, u"Conta 1.1.2.01 (CR01) sem saldo em 10/03/*** para 1.234,56: de fato recusada",
                   {u"10/03/2024"}});

  for (const Case& c : cases) {
    SCOPED_TRACE(U8(u"'" + c.password + u"'"));
    server = std::make_unique<XWTestServer>(200, U8(c.password));
    SetSetting(u"ENDERECOWSXW", S(server->Url()));
    SetSetting(u"PASSWORDWSXW", c.password);
    server->FalhaEm("ObtemCredencial", Falha::Fault, U8(c.fault));
    const String masked = u"Não foi possível obter a Credencial do WebService do Brumel Contábil. Erro: " + c.expected;
    EXPECT_EQ(Failure([] { Envia(u"R1"); }), String(kEnvio) + u"\r\n" + masked);
    SessionLogCapture log;
    Envia(u"R1", false);
    const String text = log.Text();
    EXPECT_NE(text.find(masked), String::npos) << U8(text);
    // Read back from Windows-1252: a letter it lacks shows as "?".
    for (const String& secret : c.secrets)
      EXPECT_EQ(text.find(Win1252ToString(StringToWin1252(secret))), String::npos) << U8(secret);
  }
}

TEST_F(Dispatch, OnePostingOnTheWire) {
  auto l = Lancamento(tolCRE);
  EnviaLancamentoWebService(*l, u"E1");
  EXPECT_EQ(l->DadosMapeamento.Sequencial_XW, 1001);
  EXPECT_EQ(Vinculos(), (std::vector<std::string>{"R9 2024-03-10 1001 77"}));
  const XWTestPosting p = server->Lancamentos().at(1001);
  EXPECT_EQ(p.Historico, "Vr. venda ação à vista NF 12");
  EXPECT_EQ(p.Data.substr(0, 11), "2024-03-10T");
  ASSERT_EQ(p.Legs.size(), 2u);
  EXPECT_EQ(p.Legs[0].Movimento + " " + p.Legs[0].CdConta + " " + p.Legs[0].Valor, "1 1.1.2.01 150.25");
  EXPECT_EQ(p.Legs[1].Movimento + " " + p.Legs[1].CdConta + " " + p.Legs[1].Valor, "-1 3.1.1 150.25");
  EXPECT_EQ(p.Legs[1].CdEstab + " " + p.Legs[1].CdCentroRes, "0001 CR01");

  // Only plain http: an "https" address fails before any request, wrapped as any send failure.
  const int before = server->RequestCount();
  SetSetting(u"ENDERECOWSXW", S("https" + server->Url().substr(4)));
  EXPECT_EQ(Failure([&] { EnviaLancamentoWebService(*l, u"E1"); }),
            u"\r\nNão foi possível obter a Credencial do WebService do Brumel Contábil. Erro: "
            u"Unsupported scheme in the service address: https (only http)");
  EXPECT_EQ(server->RequestCount(), before);
}

TEST_F(Dispatch, LinkRowsAndFiltersOfEveryOrigin) {
  const TDateTime data = EncodeDate(2024, 3, 10), vencimento = EncodeDate(2024, 4, 10);
  struct Case {
    TOrigemLancamentoWeb origem;
    std::vector<Variant> chaves;
    const char* filtro;
  } cases[] = {
      {tolCRE, {Variant(u"01"), Variant(u"O'B")}, "EMP_CODIGO='01' and CODIGO='O''B'"},
      {tolCPG, {Variant(u"01"), Variant(u"P1")}, "EMP_CODIGO='01' and CODIGO='P1'"},
      {tolLAN, {Variant(u"01"), Variant(u"L1")}, "EMP_CODIGO='01' and CODIGO='L1'"},
      {tolTCF, {Variant(u"01"), VarFromDateTime(data), Variant(7)},
       "EMP_CODIGO='01' and DATA_QP='03/10/2024' and SEQUENCIAL_QP=7"},
      {tolAFR, {Variant(u"01"), Variant(u"A1")}, "EMP_CODIGO='01' and CODIGO='A1'"},
      {tolDAF, {Variant(u"01"), Variant(u"D1"), Variant(u"A1")}, "EMP_CODIGO='01' and CODIGO='D1' and CODIGO_PAI='A1'"},
      {tolACL, {Variant(u"01"), Variant(u"A2")}, "EMP_CODIGO='01' and CODIGO='A2'"},
      {tolDAC, {Variant(u"01"), Variant(u"D2"), Variant(u"A2")}, "EMP_CODIGO='01' and CODIGO='D2' and CODIGO_PAI='A2'"},
      {tolBVP, {Variant(u"01"), Variant(u"P1"), VarFromDateTime(vencimento), Variant(2), Variant(7)},
       "EMP_CODIGO='01' and CODIGO_PAI='P1' and DATA_VENC='04/10/2024' and SEQ_VENC=2 and SEQUENCIAL_QP=7"},
      {tolBVD, {Variant(u"01"), Variant(u"R1"), Variant(2), Variant(7)},
       "EMP_CODIGO='01' and CODIGO_PAI='R1' and SEQ_VENC=2 and SEQUENCIAL_QP=7"},
      {tolBVC, {Variant(u"01"), Variant(u"R1"), Variant(2), VarFromDateTime(data), Variant(7)},
       "EMP_CODIGO='01' and CODIGO_PAI='R1' and SEQ_VENC=2 and DATA_BAIXA='03/10/2024' and SEQUENCIAL_QP=7"},
      {tolBVH, {Variant(u"01"), Variant(u"R1"), Variant(2), VarFromDateTime(data), Variant(7)},
       "EMP_CODIGO='01' and CODIGO_PAI='R1' and SEQ_VENC=2 and DATA_BAIXA='03/10/2024' and SEQUENCIAL_QP=7"},
  };
  for (const Case& c : cases) {
    const String tabela = TDespachoContabilWeb::GetNomeTabela(c.origem);
    SCOPED_TRACE(U8(tabela));
    const String filtro = TDespachoContabilWeb::MontaFiltro(c.origem, c.chaves);
    EXPECT_EQ(U8(filtro), c.filtro);
    // The row written for a posting of those keys is the one the filter finds.
    auto l = Lancamento(c.origem);
    TDadosMapeamentoWeb& m = l->DadosMapeamento;
    const bool pai = c.origem == tolDAF || c.origem == tolDAC;
    m.Codigo = c.chaves.size() > 1 && VarType(c.chaves[1]) == VarKind::String && c.origem <= tolDAC ? c.chaves[1].ToString() : u"";
    m.Codigo_Pai = pai ? c.chaves[2].ToString() : c.origem >= tolBVP ? c.chaves[1].ToString() : u"";
    m.Data_Venc = vencimento;
    m.Sequencial_Venc = 2;
    m.Sequencial_QP = 7;
    m.Sequencial_XW = 4242;
    GravaLancamentoExportado(*l, u"77");
    EXPECT_EQ(QueryValueAsInteger(u"select count(*) from " + tabela + u" where " + filtro), 1);
    EXPECT_EQ(QueryValueAsInteger(u"select SEQUENCIAL from " + tabela + u" where " + filtro + u" and EMPCONTABIL = '77'"),
              4242);
  }
  EXPECT_EQ(TDespachoContabilWeb::GetNomeTabela(tolECH), u"");
  EXPECT_EQ(TDespachoContabilWeb::GetNomeTabela(tolSITDIC), u"");
  EXPECT_EQ(Failure([] { TDespachoContabilWeb::MontaFiltro(tolCRE, {Variant(u"01"), Variant(1.5)}); }),
            u"Tipo inválido na função TDespachoContabilWeb.MontaFiltro");
  EXPECT_EQ(Failure([] { TDespachoContabilWeb::MontaFiltro(tolCRE, {Variant(u"01")}); }),
            u"Tipo inválido na função TDespachoContabilWeb.MontaFiltro");
}
