// A host's transaction lost before its end, through the public header alone: the server dropped
// the facade's connection, or another facade closed and reopened the connection it runs on. Until
// the host's Commit (which raises) or Rollback, the facade's saves and starts are refused and
// store nothing; the transaction done again afterwards stores each of its records once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

const std::string kClosed =
    "A transação desta fachada foi desfeita porque outra fachada fechou ou reabriu a conexão; nada é gravado até "
    "o seu Commit ou Rollback.";
const std::string kCommitOfLostWork = "A transação foi desfeita";


void AppendCustomer(daruz::ICliente& customers, const std::string& name, const std::u16string& document) {
  customers.Append();
  customers.SetNome(daruz::FromUtf8(name));
  customers.SetCNPJCPF(document);
}

class LostTransactionHost : public LoadedLibraryTest {};

TEST_F(LostTransactionHost, NothingIsStoredUntilTheLostTransactionsCommitOrRollback) {
  struct Case {
    const char* name;
    bool dropped;  // else the newer facade's Close and Open roll the earlier one's transaction back
    int levels;    // the host's levels open when the transaction is lost
    bool commit;   // the host ends the lost transaction with Commit, else with Rollback
  };
  const Case cases[] = {
      {"dropped connection, one level, Commit", true, 1, true},
      {"dropped connection, two levels, Rollback", true, 2, false},
      {"another facade's Close and Open, one level, Rollback", false, 1, false},
      {"another facade's Close and Open, two levels, Commit", false, 2, true},
  };
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows);
  database.DisableForcedWrites();
  std::vector<HostRow> stored;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string before = "Before " + std::to_string(n);
    const std::string after = "After " + std::to_string(n);
    const std::string refusedWith = "EExpected " + (c.dropped ? kDroppedTransactionRefusal : kClosed);
    // The earlier facade works on the newer one's connection (its transaction too).
    daruz::IPtr<daruz::IFinanceiro> earlier = OpenFacade(database.Path());
    daruz::IPtr<daruz::IFinanceiro> newer = OpenFacade(database.Path());
    daruz::IFinanceiro& host = c.dropped ? *newer : *earlier;
    daruz::IPtr<daruz::ICliente> customers = host.GetCliente();

    for (int level = 0; level < c.levels; ++level) host.StartTransaction();
    AppendCustomer(*customers, before, u"1122233300010" + std::u16string(1, u'0' + n));
    customers->Post();
    const auto post = [&] { customers->Post(); };
    if (c.dropped) {
      AppendCustomer(*customers, after, u"4455566600010" + std::u16string(1, u'0' + n));
      database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
      // The save that meets the drop fails with the database's error; the record waits in its module.
      EXPECT_NE(ClassAndMessage(post), "done");
    } else {
      newer->Close();
      newer->Open(daruz::FromUtf8(database.Path()));
      AppendCustomer(*customers, after, u"4455566600010" + std::u16string(1, u'0' + n));
    }
    EXPECT_EQ(ClassAndMessage(post), refusedWith) << "a save of the lost transaction was answered";
    EXPECT_EQ(ClassAndMessage([&] { host.StartTransaction(); }), refusedWith);
    if (c.levels > 1) {
      EXPECT_EQ(ClassAndMessage([&] { host.Commit(); }), "done");  // an inner level: only lowers the count
      EXPECT_EQ(ClassAndMessage([&] { host.StartTransaction(); }), refusedWith);
      EXPECT_EQ(ClassAndMessage(post), refusedWith);
    }
    if (c.commit) {
      EXPECT_EQ(ClassAndMessage([&] { host.Commit(); }).rfind("Exception " + kCommitOfLostWork, 0), 0u);
    } else {
      EXPECT_EQ(ClassAndMessage([&] { host.Rollback(); }), "done");
    }
    const std::string count = "select count(*) from CLI where NOME in ('" + before + "', '" + after + "')";
    EXPECT_EQ(database.QueryText(count), "0") << "the lost transaction stored a record";

    // The host does its transaction again: each record is stored once.
    EXPECT_EQ(ClassAndMessage([&] {
                host.StartTransaction();
                AppendCustomer(*customers, before, u"1122233300010" + std::u16string(1, u'0' + n));
                customers->Post();
                AppendCustomer(*customers, after, u"4455566600010" + std::u16string(1, u'0' + n));
                customers->Post();
                host.Commit();
              }),
              "done");
    earlier->Close();
    newer->Close();
    for (const std::string& name : {before, after})
      stored.push_back(
          {std::string(c.name) + ": " + name, nullptr, "", "select count(*) from CLI where NOME = '" + name + "'", "1"});
  }
  database.Detach();
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

// The customer's cancellation of its services and the payment authorisations reword their
// failures, but not a lost transaction's refusal: it reaches the host as every other write raises
// it, class and text. Another facade's open transaction is no lost one: its refusal keeps their
// wording. Nothing is stored.
TEST_F(LostTransactionHost, TheCancellationAndTheAuthorisationsRaiseTheLostTransactionsRefusalAsItIs) {
  const std::string kOtherOpen =
      "Outra fachada tem uma transação aberta neste processo; termine-a com Commit ou Rollback antes.";
  const std::string kCancelling = "Erro ao efetuar cancelamento de todos os serviços do cliente (000001)";
  enum class Situation { Dropped, Closed, OtherOpen };
  struct Case {
    const char* name;
    Situation situation;
    // The answers (before their "|") of CancelamentoTodosServicosAtivos, AutorizaPagamento,
    // AutorizaCPGRetroativos and DesautorizaPagamento.
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"dropped connection", Situation::Dropped,
       std::vector<std::string>(4, "EExpected " + kDroppedTransactionRefusal)},
      {"another facade's Close and Open", Situation::Closed, std::vector<std::string>(4, "EExpected " + kClosed)},
      {"another facade's open transaction",
       Situation::OtherOpen,
       {"Exception " + kCancelling, "Exception Erro: " + kOtherOpen, "Exception Erro: " + kOtherOpen,
        "EExpected " + kOtherOpen}},
  };
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows +
                            "update CLI set IDENTIFICADOR = 'C1';"
                            "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL) values ('01', '000001', "
                            "'0001', 1);");
  database.DisableForcedWrites();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier facade works on the newer one's connection.
    daruz::IPtr<daruz::IFinanceiro> earlier = OpenFacade(database.Path());
    daruz::IPtr<daruz::IFinanceiro> newer = OpenFacade(database.Path());
    daruz::IFinanceiro& host = c.situation == Situation::Dropped ? *newer : *earlier;
    daruz::IPtr<daruz::ICliente> customer = host.GetCliente();
    daruz::IPtr<daruz::IVencimentosaPagar> instalments = host.GetVencimentosaPagar();
    ASSERT_TRUE(customer->Find(u"45723174000110"));
    if (c.situation == Situation::OtherOpen) {
      newer->StartTransaction();
    } else {
      host.StartTransaction();
    }
    if (c.situation == Situation::Dropped) {
      database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
      // The first call that meets the drop fails with the database's error.
      daruz::IPtr<daruz::ICliente> other = host.GetCliente();
      EXPECT_NE(ClassAndMessage([&] {
                  AppendCustomer(*other, "Outro", u"11222333000181");
                  other->Post();
                }),
                "done");
    } else if (c.situation == Situation::Closed) {
      newer->Close();
      newer->Open(daruz::FromUtf8(database.Path()));
    }
    const std::vector<std::string> answers = {
        ClassAndMessage([&] { customer->CancelamentoTodosServicosAtivos(45352, u"Encerrado"); }),
        ClassAndMessage([&] { instalments->AutorizaPagamento(u"00000000001", u"ANA", 45383, 45352, 1); }),
        ClassAndMessage([&] { instalments->AutorizaCPGRetroativos(u"ANA", 45352); }),
        ClassAndMessage([&] { instalments->DesautorizaPagamento(u"00000000001", u"ANA", 45383, 1); }),
    };
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(ClassAndMessage([&] { (c.situation == Situation::OtherOpen ? *newer : host).Rollback(); }), "done");
    EXPECT_EQ(database.QueryText("select count(*) from SCL where DTCANCEL is not null"), "0");
    earlier->Close();
    newer->Close();
  }
}

}  // namespace
