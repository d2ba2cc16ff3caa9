// Records a host appended after its transaction was lost (to a dropped connection, or to another
// facade's Close or Open of the connection it runs on), through the public header alone: their
// saves are refused, and the lost transaction's end (its Rollback, or its Commit, which raises)
// takes them out of the kept modules, so a later Post stores nothing and the transaction done
// again stores each record once. Checked against isql-fb on the same database, once the facades
// have closed it.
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

using daruz::IPtr;

// The start of the refusal of a save while the facade owes the end of a lost transaction.
const std::string kLost = "A transação desta fachada foi desfeita porque ";

// What Call raised, before the "|" of its message; "done" when it raised nothing.
std::string Answer(const std::function<void()>& call) {
  try {
    call();
    return "done";
  } catch (const daruz::Exception& e) {
    return U8(e.Message().substr(0, e.Message().find(u'|')));
  }
}

bool RefusedAsLost(const std::function<void()>& call) { return Answer(call).rfind(kLost, 0) == 0; }

// The customer named Name, CNPJ/CPF Document, appended (not posted).
void AppendCustomer(daruz::ICliente& customers, const std::string& name, const std::u16string& document) {
  customers.Append();
  customers.SetNome(daruz::FromUtf8(name));
  customers.SetCNPJCPF(document);
}

// How the facade that started the transaction loses it: Earlier works on Newer's connection.
struct Loss {
  const char* name;
  // The transaction is the newer facade's (else the earlier one's, on the newer one's connection).
  bool newerStarts;
  std::function<void(EmbeddedDatabase&, daruz::IFinanceiro& Newer)> lose;
};

class LostRecordsHost : public LoadedLibraryTest {};

// A customer and a receivable appended after the loss (the receivable's service row left in its
// insert state) stayed in their kept modules after the lost transaction's end: a Post then stored
// the customer, and a host doing its transaction again stored it twice.
TEST_F(LostRecordsHost, ARecordAppendedAfterTheLossGoesWithTheLostTransactionsEnd) {
  const Loss losses[] = {
      {"dropped connection", true,
       [](EmbeddedDatabase& database, daruz::IFinanceiro& newer) {
         database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
         // A read meets the drop: the facade knows of it from then on.
         EXPECT_NE(Answer([&] { newer.GetCliente()->FindCodigo(u"000001"); }), "done");
       }},
      {"another facade's Close and Open", false,
       [](EmbeddedDatabase& database, daruz::IFinanceiro& newer) {
         newer.Close();
         newer.Open(daruz::FromUtf8(database.Path()));
       }},
      {"another facade's Close", false, [](EmbeddedDatabase&, daruz::IFinanceiro& newer) { newer.Close(); }},
      {"another facade's Open", false,
       [](EmbeddedDatabase& database, daruz::IFinanceiro& newer) { newer.Open(daruz::FromUtf8(database.Path())); }},
  };
  // Codes drawn without the year-month counter table: a receivable's code is drawn by reading alone,
  // so its service row can be appended after the loss.
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows +
                            "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');");
  database.DisableForcedWrites();
  std::vector<HostRow> stored;
  int n = 0;
  for (const Loss& loss : losses) {
    for (const bool commit : {false, true}) {
      const std::string trace = std::string(loss.name) + (commit ? ", Commit" : ", Rollback");
      SCOPED_TRACE(trace);
      ++n;
      const std::string before = "Antes " + std::to_string(n), after = "Depois " + std::to_string(n);
      const std::u16string beforeDocument = u"1122233300010" + std::u16string(1, u'0' + n % 10);
      const std::u16string afterDocument = u"4455566600010" + std::u16string(1, u'0' + n % 10);
      IPtr<daruz::IFinanceiro> earlier = OpenFacade(database.Path());
      IPtr<daruz::IFinanceiro> newer = OpenFacade(database.Path());
      daruz::IFinanceiro& host = loss.newerStarts ? *newer : *earlier;
      IPtr<daruz::ICliente> customers = host.GetCliente();
      IPtr<daruz::IContasaReceber> receivables = host.GetContasaReceber();
      IPtr<daruz::IServicosaReceber> services = receivables->GetServicosaReceber();

      host.StartTransaction();
      AppendCustomer(*customers, before, beforeDocument);
      customers->Post();
      loss.lose(database, *newer);
      EXPECT_EQ(Answer([&] { AppendCustomer(*customers, after, afterDocument); }), "done");
      EXPECT_TRUE(RefusedAsLost([&] { customers->Post(); }));
      EXPECT_EQ(Answer([&] {
                  receivables->Append();
                  receivables->SetCliente(u"45723174000110");
                  receivables->SetEstabelecimento(u"01");
                  receivables->SetReceita(u"3.02");
                  receivables->SetCentroResultados(u"01");
                  receivables->SetDocumento(daruz::FromUtf8(after));
                  receivables->SetEmissao(45352);  // 01/03/2024
                  services->Append();
                  services->SetServico(u"0001");
                  services->SetModalidade(u"01");
                  services->SetValor(970);
                }),
                "done");
      EXPECT_TRUE(RefusedAsLost([&] { receivables->Post(); }));
      if (commit) {
        EXPECT_NE(Answer([&] { host.Commit(); }), "done");
      } else {
        EXPECT_EQ(Answer([&] { host.Rollback(); }), "done");
      }

      // Nothing of the lost transaction is held: the modules show no record, and their Posts (the
      // service row's first, as a host finishing its row would) store nothing, whatever they
      // answer.
      EXPECT_EQ(customers->GetNome(), u"");
      EXPECT_EQ(receivables->GetDocumento(), u"");
      Answer([&] { customers->Post(); });
      Answer([&] { services->Post(); });
      Answer([&] { receivables->Post(); });
      EXPECT_EQ(database.QueryText("select count(*) from CLI where NOME in ('" + before + "', '" + after + "')") +
                    " " + database.QueryText("select count(*) from CRE where DOCUMENTO = '" + after + "'"),
                "0 0");

      // Done again: each record once.
      EXPECT_EQ(Answer([&] {
                  host.StartTransaction();
                  AppendCustomer(*customers, before, beforeDocument);
                  customers->Post();
                  AppendCustomer(*customers, after, afterDocument);
                  customers->Post();
                  FillHostReceivable(*receivables, u"0001", u"01", 970);
                  receivables->SetDocumento(daruz::FromUtf8(after));
                  receivables->Post();
                  host.Commit();
                }),
                "done");
      earlier->Close();
      newer->Close();
      stored.push_back({trace + ": " + before, nullptr, "", "select count(*) from CLI where NOME = '" + before + "'",
                        "1"});
      stored.push_back({trace + ": " + after, nullptr, "", "select count(*) from CLI where NOME = '" + after + "'",
                        "1"});
      stored.push_back(
          {trace + ": the receivable", nullptr, "", "select count(*) from CRE where DOCUMENTO = '" + after + "'", "1"});
      stored.push_back({trace + ": the receivable's service rows", nullptr, "",
                        "select count(*) from SCR s join CRE r on r.EMP_CODIGO = s.EMP_CODIGO and r.CODIGO = "
                        "s.CRE_CODIGO where r.DOCUMENTO = '" + after + "'",
                        "1"});
    }
  }
  database.Detach();
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

}  // namespace
