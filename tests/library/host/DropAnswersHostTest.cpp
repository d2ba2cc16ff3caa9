// What a host is answered after the server dropped the facade's connection, through the public
// header alone: the next answer is the truth (a stored record is found, a child whose read met the
// drop is read again by its master's next call), and a refusal names its cause (a Post with no
// record in insert or edit state says so; a save that meets the drop at any of its steps names
// the lost connection). The database is checked with isql-fb once the facade has closed it.
//
// The drop at a chosen step of a save comes from a trigger: for a marked value it has the engine
// delete the trigger's own attachment through a second one (execute statement on external), so
// the statement it fires for meets the drop every time, as at a drop by the server.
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

// Beside the host company's rows: stock centre 01, codes drawn without the year-month counter
// table, supplier 000001 with expense class 4.01, and payables P1 to P7 of that class, each with
// one instalment of 100 due 01/04/2024 and one document "a.pdf"; payable P9 of that class names no
// other code (another program stored it so), and has such an instalment.
const std::string kRows = [] {
  std::string rows =
      std::string(kHostCompanyRows) +
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
      "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');" +
      kHostSupplierRows;
  for (const char* code : {"'P1'", "'P2'", "'P3'", "'P4'", "'P5'", "'P6'", "'P7'"})
    rows += std::string("insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, ") +
            "DOCUMENTO, DTEMISSAO, VALOR, VALORBRUTO, EXPORTAXW) values ('01', " + code +
            ", '01', '000001', '4.01', '01', 'D1', '2024-03-01', 100, 100, 0);"
            "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) values ('01', " + code +
            ", '2024-04-01', 1, 100, 0);"
            "insert into CPD (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, PATH) values ('01', " + code + ", 1, 'a.pdf');";
  rows += "insert into CPG (EMP_CODIGO, CODIGO, CRD_CODIGO, DOCUMENTO, DTEMISSAO, VALOR, VALORBRUTO, EXPORTAXW) "
          "  values ('01', 'P9', '4.01', 'D1', '2024-03-01', 100, 100, 0);"
          "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) "
          "  values ('01', 'P9', '2024-04-01', 1, 100, 0);";
  return rows;
}();

const std::string kNoRecord = "Não há registro em inclusão ou alteração para gravar.";


// "lost connection" when what Call raised names the drop and nothing else: the database's
// "connection shutdown", the lost transaction's refusal, or the commit of work it lost; else
// Answer's text.
std::string DropAnswer(const std::function<void()>& call) {
  const std::string answer = ClassAndMessage(call);
  const bool names = answer.find("connection shutdown") != std::string::npos ||
                     answer == "EExpected " + kDroppedTransactionRefusal ||
                     answer.rfind("Exception A transação foi desfeita: a conexão com o banco de dados", 0) == 0;
  return names && answer.find("No transaction active") == std::string::npos ? "lost connection" : answer;
}

// The library's attachment deleted by the fixture's own, as a server drops a connection: the
// library's next call to the database meets it.
void Drop(EmbeddedDatabase& database) {
  database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
}

// A trigger's body that has the engine delete the trigger's own attachment through a second one
// (execute statement on external): the statement it fires for meets the drop every time, as at a
// drop by the server.
std::string DroppingBlock(const EmbeddedDatabase& database) {
  return "begin execute statement 'delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ' || "
         "current_connection on external '" + database.Path() + "' as user 'SYSDBA'; when any do begin end end";
}

void ExpectStored(EmbeddedDatabase& database, const std::vector<HostRow>& stored) {
  database.Detach();
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

// Raises, naming the value, when the instalment current in Instalments is not worth 100.
void Expect100(daruz::IVencimentosaPagar& instalments) {
  const double value = instalments.GetValor();
  if (value != 100) throw daruz::Exception(u"value " + daruz::FromUtf8(Number(value)));
}

class DropAnswersHost : public LoadedLibraryTest {};

// Kept entry and payable modules on one facade. The entry module's Find of a code not stored yet,
// a drop met by the payable module's Open, the entry saved under that code, a second drop met by
// the entry module's Find of it: the next Find reads the database and finds it, where a statement
// left with no column by a preparation that met the drop would read nothing.
TEST_F(DropAnswersHost, AFindAfterTwoDropsFindsTheRecordItStored) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  IPtr<daruz::IEntradas> entries = facade->GetEntradas();
  IPtr<daruz::IContasaPagar> payables = facade->GetContasaPagar();
  const std::u16string code = u"00000000001";

  EXPECT_FALSE(entries->Find(code));
  Drop(database);
  EXPECT_EQ(DropAnswer([&] { payables->Open(); }), "lost connection");
  EXPECT_EQ(ClassAndMessage([&] {
              entries->Append();
              entries->SetCentroDeEstoque(u"01");
              entries->SetData(45352);  // 01/03/2024
              entries->SetDocumento(u"NF-9");
              entries->Post();
            }),
            "done");
  ASSERT_EQ(entries->GetCodigo(), code);
  Drop(database);
  EXPECT_EQ(DropAnswer([&] { entries->Find(code); }), "lost connection");
  EXPECT_TRUE(entries->Find(code)) << "a Find after the drop answered false for a stored record";
  EXPECT_EQ(entries->GetDocumento(), u"NF-9");
  facade->Close();
  ExpectStored(database,
               {{"the entry", nullptr, "", "select DOCUMENTO from ENT where CODIGO = '00000000001'", "NF-9"}});
}

// A child of the payable whose Open met the drop holds nothing: the payable's next Edit, Post or
// Cancel, or the child's next move or Append, reads it again over the payable's record, so the
// save counts its stored rows and the host sees them, also when that call comes right after the
// drop; inside a transaction the drop lost, the save is refused by that loss alone.
TEST_F(DropAnswersHost, AChildWhoseReadMetTheDropIsReadAgainByTheNextCall) {
  struct Step {
    const char* name;
    std::function<void()> call;
    std::string answer;
  };
  struct Case {
    const char* name;
    bool hostTransaction;
    // The payable is in its edit when the drop comes.
    bool editing;
    // The child whose Open meets the drop (the instalments, else the documents).
    bool instalments;
    std::function<std::vector<Step>(daruz::IContasaPagar&)> steps;
    // Stored afterwards: the payable's document, its value, its instalments' count and sum.
    std::string stored;
  };
  const Case cases[] = {
      {"the instalments, then the payable's Edit and Post", false, false, true,
       [](daruz::IContasaPagar& p) {
         return std::vector<Step>{
             {"Edit", [&p] { p.Edit(); }, "done"},
             {"SetDocumento", [&p] { p.SetDocumento(u"D2"); }, "done"},
             {"Post", [&p] { p.Post(); }, "done"},
         };
       },
       "D2 100 1 100"},
      {"the documents, then the payable's Edit and Cancel and the documents' First", false, false, false,
       [](daruz::IContasaPagar& p) {
         IPtr<daruz::IDocContasaPagar> documents = p.GetDocContasaPagar();
         return std::vector<Step>{
             {"Edit", [&p] { p.Edit(); }, "done"},
             {"Cancel", [&p] { p.Cancel(); }, "done"},
             {"the documents' First and GetPath",
              [documents] {
                documents->First();
                if (documents->GetPath() != u"a.pdf") throw daruz::Exception(u"another path");
              },
              "done"},
         };
       },
       "D1 100 1 100"},
      {"the instalments in the payable's edit, then their Append and the payable's Post", false, true, true,
       [](daruz::IContasaPagar& p) {
         IPtr<daruz::IVencimentosaPagar> instalments = p.GetVencimentosaPagar();
         return std::vector<Step>{
             {"the instalments' Append",
              [instalments] {
                instalments->Append();
                instalments->SetVencimento(45413);  // 01/05/2024
                instalments->SetValor(50);
                instalments->Post();
              },
              "done"},
             {"Post", [&p] { p.Post(); }, "done"},
         };
       },
       "D1 150 2 150"},
      {"the instalments, inside the host's transaction, which the drop lost", true, false, true,
       [](daruz::IContasaPagar& p) {
         return std::vector<Step>{
             {"Edit", [&p] { p.Edit(); }, "done"},
             {"SetDocumento", [&p] { p.SetDocumento(u"D3"); }, "done"},
             {"Post", [&p] { p.Post(); }, "EExpected " + kDroppedTransactionRefusal},
         };
       },
       "D1 100 1 100"},
      {"the instalments in the payable's edit, then its Cancel", false, true, true,
       [](daruz::IContasaPagar& p) {
         IPtr<daruz::IVencimentosaPagar> instalments = p.GetVencimentosaPagar();
         return std::vector<Step>{
             {"Cancel", [&p] { p.Cancel(); }, "done"},
             {"the instalments' GetValor", [instalments] { Expect100(*instalments); }, "done"},
         };
       },
       "D1 100 1 100"},
      {"the instalments in the payable's edit, then its Post", false, true, true,
       [](daruz::IContasaPagar& p) {
         return std::vector<Step>{
             {"SetDocumento", [&p] { p.SetDocumento(u"D2"); }, "done"},
             {"Post", [&p] { p.Post(); }, "done"},
         };
       },
       "D2 100 1 100"},
      {"the instalments, then their Next", false, false, true,
       [](daruz::IContasaPagar& p) {
         IPtr<daruz::IVencimentosaPagar> instalments = p.GetVencimentosaPagar();
         return std::vector<Step>{
             {"the instalments' Next", [instalments] { instalments->Next(); }, "done"},
             {"the instalments' First and GetValor",
              [instalments] {
                instalments->First();
                Expect100(*instalments);
              },
              "done"},
         };
       },
       "D1 100 1 100"},
  };
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  std::vector<HostRow> stored;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = "P" + std::to_string(++n);
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    IPtr<daruz::IContasaPagar> payables = facade->GetContasaPagar();
    ASSERT_TRUE(payables->Find(daruz::FromUtf8(code)));
    if (c.editing) payables->Edit();
    // Found before it: a record read inside a transaction taken back is given up with it.
    if (c.hostTransaction) facade->StartTransaction();
    Drop(database);
    EXPECT_EQ(DropAnswer([&] {
                if (c.instalments)
                  payables->GetVencimentosaPagar()->Open();
                else
                  payables->GetDocContasaPagar()->Open();
              }),
              "lost connection");
    for (const Step& step : c.steps(*payables)) {
      SCOPED_TRACE(step.name);
      EXPECT_EQ(ClassAndMessage(step.call), step.answer);
    }
    if (c.hostTransaction) {
      EXPECT_EQ(ClassAndMessage([&] { facade->Rollback(); }), "done");
    }
    payables->Cancel();
    facade->Close();
    stored.push_back({std::string(c.name), nullptr, "",
                      "select trim(DOCUMENTO) || ' ' || cast(VALOR as integer) || ' ' || (select count(*) || ' ' || "
                      "cast(sum(VALOR) as integer) from VCP where CPG_CODIGO = '" + code +
                          "') from CPG where CODIGO = '" + code + "'",
                      c.stored});
  }
  ExpectStored(database, stored);
}

// After the host's Rollback of a transaction the drop lost, the kept modules hold no record in
// insert or edit state: a Post says so before any check of what it would store, never by leftover
// columns ("CNPJ/CPF não informado.", "Receita  não possui natureza de entrada.") or with the raw
// "Dataset not in edit or insert mode". So does a master's Post in browse state with a child row
// pending: the row waits for the Post that follows the master's Edit.
TEST_F(DropAnswersHost, APostWithNoRecordInInsertOrEditStateSaysSo) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  IPtr<daruz::ICliente> customers = facade->GetCliente();
  IPtr<daruz::IContasaPagar> payables = facade->GetContasaPagar();
  IPtr<daruz::IContasaReceber> receivables = facade->GetContasaReceber();

  facade->StartTransaction();
  ASSERT_TRUE(customers->Find(u"45723174000110"));
  customers->Edit();
  customers->SetNome(u"Perdido");
  ASSERT_TRUE(payables->Find(u"P1"));
  Drop(database);
  EXPECT_EQ(DropAnswer([&] { customers->Post(); }), "lost connection");
  EXPECT_EQ(ClassAndMessage([&] { facade->Rollback(); }), "done");
  const struct {
    const char* name;
    std::function<void()> post;
  } posts[] = {
      {"the customer edited in the lost transaction", [&] { customers->Post(); }},
      {"the payable read in it", [&] { payables->Post(); }},
      {"a receivable module never used", [&] { receivables->Post(); }},
  };
  for (const auto& post : posts) {
    SCOPED_TRACE(post.name);
    EXPECT_EQ(ClassAndMessage(post.post), "EExpected " + kNoRecord);
  }

  ASSERT_TRUE(payables->Find(u"P2"));
  IPtr<daruz::IVencimentosaPagar> instalments = payables->GetVencimentosaPagar();
  instalments->Append();
  instalments->SetVencimento(45413);  // 01/05/2024
  instalments->SetValor(50);
  instalments->Post();
  EXPECT_EQ(ClassAndMessage([&] { payables->Post(); }), "EExpected " + kNoRecord) << "the payable in browse state";
  EXPECT_EQ(ClassAndMessage([&] {
              payables->Edit();
              payables->Post();
            }),
            "done");
  facade->Close();
  ExpectStored(database,
               {
                   {"the customer", nullptr, "", "select NOME from CLI where CODIGO = '000001'", "Papelaria Central"},
                   {"the payables", nullptr, "",
                    "select list(CODIGO || ' ' || cast(VALOR as integer), ', ') from (select CODIGO, VALOR from CPG "
                    "where CODIGO in ('P1', 'P2') order by CODIGO)",
                    "P1 100, P2 150"},
                   {"P2's instalments", nullptr, "", "select count(*) from VCP where CPG_CODIGO = 'P2'", "2"},
                   {"the receivables", nullptr, "", "select count(*) from CRE", "0"},
               });
}

// A save meets the drop at a chosen step: its record's row, a child row, its audit row or its
// commit, without and inside the host's transaction, or the first read of an edited payable that
// names no code to look up, its class's nature. Each answer names the lost connection, never
// EDatabaseError "No transaction active" (a rollback to the savepoint of a transaction the drop
// ended) nor "Natureza não encontrada." (a read of the class that met the drop), and nothing is
// stored.
TEST_F(DropAnswersHost, ASaveThatMeetsTheDropAtAnyStepNamesTheLostConnection) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  const std::string drop = DroppingBlock(database);
  database.ExecuteScript(
      "set term ^ ;"
      "create trigger CLI_CAI for CLI before insert as begin "
      "  if (new.NOME = 'Cai na Linha') then " + drop +
      "  if (new.NOME = 'Cai no Commit') then rdb$set_context('USER_TRANSACTION', 'CAI', '1'); "
      "end^"
      "create trigger VDR_CAI for VDR before insert as begin if (new.VALOR = 970) then " + drop + " end^"
      "create trigger AUD_CAI for AUD before insert as begin "
      "  if (new.MODULO = 'CLI' and new.DADOS containing 'Cai na Auditoria') then " + drop + " end^"
      "create trigger CAI_NO_COMMIT on transaction commit as begin "
      "  if (rdb$get_context('USER_TRANSACTION', 'CAI') = '1') then " + drop + " end^"
      "set term ; ^");
  struct Case {
    const char* step;
    // A customer of that name, else a receivable whose instalment of 970 meets the drop.
    const char* customer;
  };
  const Case cases[] = {
      {"the record's row", "Cai na Linha"},
      {"a child row", nullptr},
      {"the audit row", "Cai na Auditoria"},
      {"the commit", "Cai no Commit"},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool hostTransaction : {false, true}) {
      SCOPED_TRACE(std::string(c.step) + (hostTransaction ? ", inside the host's transaction" : ""));
      ++n;
      IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
      IPtr<daruz::ICliente> customers = facade->GetCliente();
      IPtr<daruz::IContasaReceber> receivables = facade->GetContasaReceber();
      if (hostTransaction) facade->StartTransaction();
      const auto save = [&] {
        if (c.customer == nullptr) {
          FillHostReceivable(*receivables, u"0001", u"01", 970);
          receivables->Post();
          return;
        }
        customers->Append();
        customers->SetNome(daruz::FromUtf8(c.customer));
        customers->SetCNPJCPF(u"1122233300010" + std::u16string(1, u'0' + n));
        customers->Post();
      };
      const bool atCommit = std::string(c.step) == "the commit";
      if (hostTransaction && atCommit) {
        EXPECT_EQ(ClassAndMessage(save), "done");
        EXPECT_EQ(DropAnswer([&] { facade->Commit(); }), "lost connection");
      } else {
        EXPECT_EQ(DropAnswer(save), "lost connection");
        if (hostTransaction) {
          EXPECT_EQ(DropAnswer([&] { facade->Commit(); }), "lost connection");
        }
      }
      if (hostTransaction) ClassAndMessage([&] { facade->Rollback(); });
      if (c.customer == nullptr)
        receivables->Cancel();
      else
        customers->Cancel();
      facade->Close();
    }
  }
  {
    SCOPED_TRACE("the payable's class");
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    IPtr<daruz::IContasaPagar> payables = facade->GetContasaPagar();
    ASSERT_TRUE(payables->Find(u"P9"));
    payables->Edit();
    payables->SetDocumento(u"Cai");
    Drop(database);
    EXPECT_EQ(DropAnswer([&] { payables->Post(); }), "lost connection");
    payables->Cancel();
    facade->Close();
  }
  ExpectStored(database, {{"the customers", nullptr, "", "select count(*) from CLI where NOME starting 'Cai'", "0"},
                          {"the receivables", nullptr, "", "select count(*) from CRE", "0"},
                          {"the payable", nullptr, "", "select DOCUMENTO from CPG where CODIGO = 'P9'", "D1"}});
}

// An expense line's Post reads its class's nature first: a read that meets the drop names the
// lost connection, never "Despesa não encontrada." (no stored class). Outside the host's
// transaction, with the payable in browse state or in its edit, and inside a transaction the drop
// lost, the line is left unposted: the next Post, over the connection taken again, posts it for
// the payable's save, and a Cancel gives it up, nothing of it stored.
TEST_F(DropAnswersHost, AnExpenseLinesPostThatMeetsTheDropNamesTheLostConnection) {
  struct Case {
    const char* name;
    bool hostTransaction;
    bool editing;
    // After the drop the line is posted again, else cancelled.
    bool posted;
    // Stored afterwards: the payable's lines of class 4.01, their count and sum.
    const char* stored;
  };
  const Case cases[] = {
      {"the payable in browse state", false, false, true, "1 100"},
      {"the payable in its edit", false, true, true, "1 100"},
      {"the payable in its edit, the line then cancelled", false, true, false, "0 0"},
      {"inside the host's transaction", true, false, true, "1 100"},
  };
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  std::vector<HostRow> stored;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = "P" + std::to_string(++n);
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    IPtr<daruz::IContasaPagar> payables = facade->GetContasaPagar();
    ASSERT_TRUE(payables->Find(daruz::FromUtf8(code)));
    if (c.editing) payables->Edit();
    IPtr<daruz::IDespesasaPagar> lines = payables->GetDespesasaPagar();
    lines->Append();
    lines->SetDespesa(u"4.01");
    lines->SetEstabelecimento(u"01");
    lines->SetCentroResultados(u"01");
    lines->SetValor(100);
    if (c.hostTransaction) facade->StartTransaction();
    Drop(database);
    EXPECT_EQ(DropAnswer([&] { lines->Post(); }), "lost connection");
    if (c.hostTransaction) {
      EXPECT_EQ(ClassAndMessage([&] { facade->Rollback(); }), "done");
    }
    EXPECT_EQ(ClassAndMessage([&] {
                if (c.posted)
                  lines->Post();
                else
                  lines->Cancel();
                if (!c.editing) payables->Edit();
                payables->Post();
              }),
              "done");
    facade->Close();
    stored.push_back({std::string(c.name), nullptr, "",
                      "select count(*) || ' ' || cast(coalesce(sum(VALOR), 0) as integer) from DCP "
                      "where CPG_CODIGO = '" + code + "' and CRD_CODIGO = '4.01'",
                      c.stored});
  }
  ExpectStored(database, stored);
}


// The customer's reads and statements and an instalment's removal of its settlements, each meeting
// the drop: a read right after it (the next service number, the three lists, the look-up of the
// customers of an identifier), or a statement a trigger drops the connection at (the cancellation
// of the services, each of the removal's three statements). Every answer names the lost
// connection, never a value (a number 0, an empty list) nor another cause (the cancellation's own
// "Erro ao efetuar cancelamento ..."), and the module then lists what is stored: an instalment
// whose removal met the drop after its reopening was stored is listed open.
TEST_F(DropAnswersHost, TheCustomersReadsAndTheStatementEntriesThatMeetTheDropNameIt) {
  // Beside kRows: customers 000002 (services 0001 numbered 1 and 2) and 000003 (its service 1),
  // identified alone by ID2 and ID3; receivables R1 to R3 of customer 000001, each with one paid
  // instalment of 100, its settlement and the posting L1 to L3 that settlement made.
  std::string rows = kRows;
  for (const char digit : {'2', '3'}) {
    const std::string code = std::string("00000") + digit;
    rows += "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS, IDENTIFICADOR) values "
            "('01', '" + code + "', 'Cliente " + digit + "', '1122233300018" + digit + "', 0, 0, 0, 'ID" + digit + "');";
    for (const char line : {'1', '2'})
      if (digit == '2' || line == '1')
        rows += "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, MDS_CODIGO) values ('01', '" + code +
                "', '0001', " + line + ", '01');";
  }
  for (const char digit : {'1', '2', '3'}) {
    const std::string receivable = std::string("'R") + digit + "'";
    const std::string posting = std::string("'L") + digit + "'";
    rows += "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, EST_CODIGO, DOCUMENTO, DTEMISSAO) values ('01', " +
            receivable + ", '000001', '01', 'D', '2024-03-01');"
            "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) values ('01', " +
            receivable + ", 1, '2024-04-01', 100, 1);"
            "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', " + receivable +
            ", 1, 100);"
            "insert into LAN (EMP_CODIGO, CODIGO) values ('01', " + posting + ");"
            "insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL) "
            "  values ('01', " + posting + ", 'B', " + receivable + ", 1, 1);";
  }
  EmbeddedDatabase database(SchemaScripts() + rows);
  database.DisableForcedWrites();
  // The statements that meet the drop: the cancellation of customer 000003's services, and the
  // removal's deletion of R1's posting, reopening of R2's instalment and deletion of R3's
  // settlement.
  const std::string drop = DroppingBlock(database);
  database.ExecuteScript(
      "set term ^ ;"
      "create trigger SCL_CAI for SCL before update as begin if (old.CLI_CODIGO = '000003') then " + drop + " end^"
      "create trigger LAN_CAI for LAN before delete as begin if (old.CODIGO = 'L1') then " + drop + " end^"
      "create trigger VDR_CAI for VDR before update as begin "
      "  if (old.CRE_CODIGO = 'R2' and new.QUITADO = 0) then " + drop + " end^"
      "create trigger BVD_CAI for BVD before delete as begin if (old.VDR_CRE_CODIGO = 'R3') then " + drop + " end^"
      "set term ; ^");

  // "sequential:a" of each service the customer's module lists (c: cancelled).
  const auto services = [](daruz::IServicosCliente& s) {
    return Listed<daruz::IServicosCliente>(s, [](auto& m) {
      return std::to_string(m.GetSequencial()) + (m.GetDtCancelamento() != 0 ? ":c" : ":a");
    });
  };
  const auto cancel = [services](daruz::IFinanceiro& f, const std::u16string& code, const std::function<void()>& drop) {
    IPtr<daruz::ICliente> customer = f.GetCliente();
    customer->FindCodigo(code);
    drop();
    const std::string answer = DropAnswer([&] { customer->CancelamentoTodosServicosAtivos(45444, u"Fim"); });
    return answer + "; listed " + services(*customer->GetServicosCliente());
  };
  // The removal of the settlements of Receivable's instalment; then "q" and its QUITADO as listed.
  const auto removal = [](daruz::IFinanceiro& f, const std::u16string& receivable) {
    IPtr<daruz::IContasaReceber> receivables = f.GetContasaReceber();
    IPtr<daruz::IVencimentosaReceber> instalments = receivables->GetVencimentosaReceber();
    receivables->Find(receivable);
    instalments->First();
    const std::string answer = DropAnswer([&] { instalments->ExluirTodasBaixas(); });
    instalments->First();
    return answer + "; listed q" + std::to_string(instalments->GetQuitado());
  };
  struct Case {
    const char* name;
    // Drop, given, drops the connection at once.
    std::function<std::string(daruz::IFinanceiro&, const std::function<void()>& drop)> run;
    std::string answer;
  };
  const Case cases[] = {
      {"GetProximoSequencial",
       [](daruz::IFinanceiro& f, const std::function<void()>& drop) {
         IPtr<daruz::ICliente> customer = f.GetCliente();
         IPtr<daruz::IServicosCliente> lines = customer->GetServicosCliente();
         customer->FindCodigo(u"000002");
         drop();
         const std::string answer = DropAnswer([&] { lines->GetProximoSequencial(); });
         return answer + "; next " + std::to_string(lines->GetProximoSequencial());
       },
       "lost connection; next 3"},
      {"the three lists of instalments",
       [](daruz::IFinanceiro& f, const std::function<void()>& drop) {
         IPtr<daruz::ICliente> customer = f.GetCliente();
         std::string answers;
         for (const std::function<void()>& list : std::vector<std::function<void()>>{
                  [&] { customer->VencimentosEmAberto(); }, [&] { customer->VencimentosBoletosEmAberto(); },
                  [&] { customer->VencimentosGeral(true); }}) {
           // Found over the connection made anew after the last drop.
           customer->FindCodigo(u"000001");
           drop();
           answers += (answers.empty() ? "" : ", ") + DropAnswer(list);
         }
         return answers;
       },
       "lost connection, lost connection, lost connection"},
      {"CancelamentoTodosServicosAtivos at its look-up of the customers",
       [cancel](daruz::IFinanceiro& f, const std::function<void()>& drop) { return cancel(f, u"000002", drop); },
       "lost connection; listed 1:a 2:a"},
      {"CancelamentoTodosServicosAtivos at its update",
       [cancel](daruz::IFinanceiro& f, const std::function<void()>&) { return cancel(f, u"000003", [] {}); },
       "lost connection; listed 1:a"},
      {"ExluirTodasBaixas at its deletion of the postings",
       [removal](daruz::IFinanceiro& f, const std::function<void()>&) { return removal(f, u"R1"); },
       "lost connection; listed q1"},
      {"ExluirTodasBaixas at its reopening of the instalment",
       [removal](daruz::IFinanceiro& f, const std::function<void()>&) { return removal(f, u"R2"); },
       "lost connection; listed q1"},
      {"ExluirTodasBaixas at its deletion of the settlements, the reopening stored",
       [removal](daruz::IFinanceiro& f, const std::function<void()>&) { return removal(f, u"R3"); },
       "lost connection; listed q0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    EXPECT_EQ(c.run(*facade, [&database] { Drop(database); }), c.answer);
    facade->Close();
  }
  const auto receivable = [](const std::string& digit) {
    return "(select count(*) from LAN where CODIGO = 'L" + digit + "') || ':' || (select QUITADO from VDR where "
           "CRE_CODIGO = 'R" + digit + "') || ':' || (select count(*) from BVD where VDR_CRE_CODIGO = 'R" + digit + "')";
  };
  const auto stored = [](const std::string& customer) {
    return "(select list(V, ' ') from (select SEQUENCIAL || ':' || iif(DTCANCEL is null, 'a', 'c') as V from SCL "
           "where CLI_CODIGO = '" + customer + "' order by 1))";
  };
  ExpectStored(database, {{"customer 000002's services", nullptr, "", stored("000002"), "1:a 2:a"},
                          {"customer 000003's services", nullptr, "", stored("000003"), "1:a"},
                          {"R1's posting, instalment and settlement", nullptr, "", receivable("1"), "1:1:1"},
                          {"R2's", nullptr, "", receivable("2"), "0:1:1"},
                          {"R3's", nullptr, "", receivable("3"), "0:0:1"}});
}

}  // namespace
