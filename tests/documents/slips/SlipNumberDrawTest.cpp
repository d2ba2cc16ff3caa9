// Drawing slip numbers on a real database: the next number per bank layout, the wrap to the next
// range, the refused repetition, failed writes undone, the caller's transaction, a concurrent
// holder of the agent's lock, and two processes drawing for one agent at the same time.
#include <fcntl.h>
#include <firebird/Interface.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EntityHelpersFixture.h"
#include "FacadeTestSupport.h"
#include "ScratchDir.h"
#include "SessionLogCapture.h"
#include "documents/slips/SlipNumberDraw.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

// Exercises ProximoNumeroBoleto against a real Firebird database. The fixture seeds one agent with
// a last number, a range end and a range id, draws for its instalments, and then compares what the
// call returned with what the instalment and agent rows hold once committed. Most expectations are
// written as "number/range", so returned and stored values can be compared directly. The last test
// leaves the fixture: it starts two child processes on one database file, holds them at a common
// start line and checks that their numbers never collide.
extern char** environ;

namespace {

// Every refusal opens with this sentence. It ends with \r\n, while the text after it separates its
// lines with a bare \r.
const std::string kFirstLine = "O processo de numeração dos boletos não foi concluído com sucesso.\r\n";

std::string U8(StringView s) { return StringToUtf8(s); }

class SlipNumberDraw : public EntityHelpersFixture {
 protected:
  // The base fixture comes first because the script needs its database. Emptying KNUMERABOLETOS
  // lets the tests count the lock rows that the draws themselves create. Receivable R1 and its
  // customer stay for the whole test; Seed replaces only the bank, the agent and the instalments.
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    Script("delete from KNUMERABOLETOS;"
           "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', 'C1', 'Papelaria Central');"
           "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO, VALOR) values ('01', 'R1', 'C1', "
           "'2024-03-01', 100)");
  }

  // An aggregate that the cases fill by position, so a field added or moved here shifts the values
  // in each braced list below.
  struct Agente {
    std::string bank = "237";
    int wallet = 9;
    int flag = 0;
    std::string convenio = "1234";
    // The last number already given out, so the first draw takes the one after it: 123400041 leads
    // to 123400042.
    std::string bloqIni = "123400041";
    // The last number that still belongs to the range. The draw after it starts again at 1 and
    // raises the range id by one.
    std::string bloqFim = "123499999";
    int id = 0;
  };

  // Agent "A" of company 01 ("Cobrança Sul") at bank B1, with instalments 1..count of R1.
  static void Seed(const Agente& a, int count) {
    // Instalments go before the agent and the agent before the bank, the reverse of how the rows
    // refer to each other. Because everything of the previous case is removed, a test may call
    // this repeatedly and reuse the same numbers.
    Script("delete from VDR; delete from COB; delete from BAN; delete from KNUMERABOLETOS;"
           "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B1', '" + a.bank + "', '0');"
           "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, NAOUTILIZARCODCONVENIO, CONVENIO, "
           "BLOQINI, BLOQFIM, IDBLOQUETE) values ('01', 'A', 'Cobrança Sul', 'B1', " + std::to_string(a.wallet) +
           ", " + std::to_string(a.flag) + ", '" + a.convenio + "', " + Literal(a.bloqIni) + ", " +
           Literal(a.bloqFim) + ", " + std::to_string(a.id) + ")");
    for (int seq = 1; seq <= count; ++seq) Instalment(seq);
  }
  // The word null is passed on without quotes and so becomes SQL NULL; that is how a test seeds an
  // agent without a last number.
  static std::string Literal(const std::string& text) { return text == "null" ? text : "'" + text + "'"; }
  // The extra pieces are pasted straight after the fixed lists, so each must begin with a comma,
  // and both must name the same number of items in the same order. The due date and value here
  // reappear in the refusal text as 10/04/2024 and 1.234,50.
  static void Instalment(int seq, const std::string& extra_columns = "", const std::string& extra_values = "") {
    Script("insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR" + extra_columns +
           ") values ('01', 'R1', " + std::to_string(seq) + ", 'A', '2024-04-10', 1234.5" + extra_values + ")");
  }
  // An instalment without a number reads "/": without coalesce a single NULL would turn the whole
  // concatenation into NULL. Only committed data is seen, so a draw inside an open transaction
  // does not show here yet.
  static std::string Stored(int seq) {
    return Committed("select coalesce(NRBOLETO, '') || '/' || coalesce(IDBLOQUETE, '') from VDR where "
                     "CRE_CODIGO = 'R1' and SEQUENCIAL = " + std::to_string(seq));
  }
  // Has the same shape as the result of Draw, which lets a test compare the agent with the last
  // number drawn.
  static std::string AgentState() {
    return Committed("select BLOQINI || '/' || IDBLOQUETE from COB where EMP_CODIGO = '01' and CODIGO = 'A'");
  }

  static std::string Draw(int seq, const char16_t* agent = u"A") {
    // The outputs start with values that no draw produces, so a call that returns without setting
    // them cannot pass as a success.
    String numero = u"antes";
    int bloco = -1;
    ProximoNumeroBoleto(u"01", agent, u"R1", seq, numero, bloco);
    return U8(numero) + "/" + std::to_string(bloco);
  }
  // The message of the EExpected (the class itself) that drawing raises.
  static std::string Refusal(int seq, const char16_t* agent = u"A") {
    try {
      Draw(seq, agent);
    } catch (const Exception& e) {
      // The handler catches the base class, so the exact class has to be compared by name; a
      // handler for EExpected would also accept classes derived from it.
      EXPECT_EQ(e.ClassName(), u"EExpected");
      return U8(e.Message());
    }
    // Returned as text so that a draw which unexpectedly succeeds shows up as a readable mismatch
    // in the caller's comparison.
    return "(no exception)";
  }
};

}  // namespace

TEST_F(SlipNumberDraw, NextNumbersOfEachLayoutAndTheWrapToTheNextRange) {
  struct Case {
    const char* name;
    Agente agent;
    std::vector<std::string> drawn;   // number/range of three draws
    std::vector<std::string> stored;  // what instalments 1..3 hold then
  };
  // In the first case 42 equals the range end and is still drawn in range 0; 43 lies above it, so
  // the next draw restarts at 1 in range 1. The case of bank 104 has an empty range end, which
  // reads as 0: each draw is above it, so the number stays 1 while the range goes 6, 7, 8.
  const std::vector<Case> cases = {
      {"agreement code kept, range ends after the first",
       {"237", 9, 0, "1234", "123400041", "123400042", 0},
       {"123400042/0", "123400001/1", "123400002/1"},
       {"123400042/0", "123400001/1", "123400002/1"}},
      {"code left out by the agent's flag", {"237", 9, 1, "1234", "00000000041", "99999999999", 2},
       {"00000000042/2", "00000000043/2", "00000000044/2"},
       {"00000000042/2", "00000000043/2", "00000000044/2"}},
      {"bank that never carries the code", {"341", 109, 0, "9999", "00000099", "99999999", 0},
       {"00000100/0", "00000101/0", "00000102/0"},
       {"00000100/0", "00000101/0", "00000102/0"}},
      {"104 wallet 1: the instalment stores a 9 in front", {"104", 1, 0, "123456", "00000000000041", "", 5},
       {"00000000000001/6", "00000000000001/7", "00000000000001/8"},
       {"900000000000001/6", "900000000000001/7", "900000000000001/8"}},
      {"409: code, then the number padded to the rest", {"409", 20, 0, "12", "1200000005", "1299999999", 0},
       {"1200000006/0", "1200000007/0", "1200000008/0"},
       {"1200000006/0", "1200000007/0", "1200000008/0"}},
      {"001 with a 7-digit code and a 17-digit number",
       {"001", 17, 0, "1234567", "12345670000000041", "12345670000000042", 0},
       {"12345670000000042/0", "12345670000000001/1", "12345670000000002/1"},
       {"12345670000000042/0", "12345670000000001/1", "12345670000000002/1"}},
      {"a last number that is no number counts as 0", {"237", 9, 0, "1234", "1234ABCDE", "123499999", 0},
       {"123400001/0", "123400002/0", "123400003/0"},
       {"123400001/0", "123400002/0", "123400003/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seed(c.agent, 3);
    // The draws must run in this order, since each one continues from the last number the previous
    // one left on the agent.
    for (int seq = 1; seq <= 3; ++seq) EXPECT_EQ(Draw(seq), c.drawn[seq - 1]) << seq;
    for (int seq = 1; seq <= 3; ++seq) EXPECT_EQ(Stored(seq), c.stored[seq - 1]) << seq;
    EXPECT_EQ(AgentState(), c.drawn.back()) << "the agent keeps the number without the 9";
    // Three draws leave a single lock row: it is made once for the company and agent and then
    // reused.
    EXPECT_EQ(Committed("select count(*) from KNUMERABOLETOS where EMP_CODIGO = '01' and COB_CODIGO = 'A'"), "1");
  }
}

TEST_F(SlipNumberDraw, TheAgreementCodeFlagIsReadForTheAgentOfTheCurrentCompany) {
  Agente flagged;
  flagged.flag = 1;
  Seed(flagged, 0);
  // Agent N exists in both companies, and only the one of company 02 has the flag set. Reading 0
  // for N therefore shows that the lookup is limited to the current company.
  Script("insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', 'N', 'Sem flag');"
         "insert into COB (EMP_CODIGO, CODIGO, NOME, NAOUTILIZARCODCONVENIO) values ('02', 'N', 'Outra', 1)");
  struct Case {
    const char16_t* agent;
    int flag;
  };
  // An unknown agent reads as 0, like one without the flag. The code with quotes in it is looked
  // up as plain text and matches nothing.
  for (const Case& c : {Case{u"A", 1}, Case{u"N", 0}, Case{u"Z9", 0}, Case{u"'or'", 0}}) {
    SCOPED_TRACE(U8(c.agent));
    EXPECT_EQ(NaoUtilizarCodConvenioAgente(c.agent), c.flag);
    // The code 1234 takes four characters of the number, or none when the flag leaves it out.
    EXPECT_EQ(TamanhoCodigoConvenio(u"237", u"1234", String(c.agent)), c.flag == 1 ? 0 : 4);
    // Bank 341 leaves the code out whatever the agent's flag says, so all four agents give the
    // same answer.
    EXPECT_TRUE(NaoUtilizaCodigoConvenio(u"341", u"1234", String(c.agent)));
  }
}

TEST_F(SlipNumberDraw, AnAgentWithoutALastNumberIsNotFound) {
  Seed(Agente{}, 1);
  const std::string notFound = "Agente Cobrador(Z9) não encontrado para geração do próximo sequencial.";
  EXPECT_EQ(Refusal(1, u"Z9"), kFirstLine + notFound);
  Agente blank;
  // The agent exists this time, but its last number is NULL; the draw reports it with the same
  // message as a missing agent.
  blank.bloqIni = "null";
  Seed(blank, 1);
  EXPECT_EQ(Refusal(1), kFirstLine + "Agente Cobrador(A) não encontrado para geração do próximo sequencial.");
  EXPECT_EQ(Stored(1), "/");
  // The lock rows were created before the numbering and stay.
  EXPECT_EQ(Committed("select count(*) from KNUMERABOLETOS"), "1");
  // A value never becomes SQL.
  EXPECT_EQ(Refusal(1, u"'or'"), kFirstLine + "Agente Cobrador('or') não encontrado para geração do próximo sequencial.");
}

TEST_F(SlipNumberDraw, ANumberHeldByAnOpenInstalmentIsRefusedWithTheResolutionAndNothingIsWritten) {
  Agente agent;
  // The range id is part of what makes a number a repetition, so the agent's range has to match
  // the one given to instalments 5 and 6 below.
  agent.id = 3;
  Seed(agent, 1);
  // Instalment 5 is open and holds the next number in the same range; 6 is settled and holds a
  // higher one (the suggestion names the highest number of the range, open or not).
  Instalment(5, ", NRBOLETO, IDBLOQUETE", ", '123400042', 3");
  Instalment(6, ", NRBOLETO, IDBLOQUETE, QUITADO", ", '123400050', 3, 1");
  SessionLogCapture log;
  EXPECT_EQ(Refusal(1), kFirstLine +
                            "Sugestão para resolução do problema:\r"
                            "  Editar o Agente Cobrador (A - Cobrança Sul)\r"
                            "  Modificar o campo \"Último Bloquete Impresso\" para: 123400050\r\r"
                            "Existe boleto com a numeração desejada:\r"
                            "\r  Boleto: 123400042/IdBloquete: 3"
                            "\r  Cliente: Papelaria Central"
                            "\r  Vencimento: 10/04/2024"
                            "\r  Valor: 1.234,50");
  // Both sides are checked: instalment 1 got no number, and the agent still stands at 41, so the
  // same draw can be repeated once the user has followed the suggestion.
  EXPECT_EQ(Stored(1), "/");
  EXPECT_EQ(AgentState(), "123400041/3");
  EXPECT_EQ(log.Text().find(u"Papelaria"), String::npos) << "customer data stays out of the session log";

  // Settled, cancelled or of another range: no repetition.
  struct Case {
    const char* name;
    std::string columns, values;
  };
  for (const Case& c : {Case{"settled", ", QUITADO", ", 1"}, Case{"cancelled", ", DTCANCEL", ", '2024-03-05'"},
                        Case{"other range", "", ""}}) {
    SCOPED_TRACE(c.name);
    Seed(agent, 1);
    // Only the "other range" case has no extra values, and it gets range 2 against the agent's 3.
    // The other two keep range 3, so there it is the settled or cancelled state alone that frees
    // the number 123400042.
    Instalment(5, ", NRBOLETO, IDBLOQUETE" + c.columns,
               ", '123400042', " + std::string(c.values.empty() ? "2" : "3") + c.values);
    EXPECT_EQ(Draw(1), "123400042/3");
  }
}

TEST_F(SlipNumberDraw, AFailedWriteUndoesTheTryAlsoInsideTheCallersTransaction) {
  Seed(Agente{}, 2);
  // The agent's update fails after the instalment's.
  Script("alter table COB add constraint CK_COB_SLIPTEST check (BLOQINI is distinct from '123400042')");
  // Dropping the constraint in a destructor removes it even when the test body is left by an
  // exception.
  struct DropCheck {
    ~DropCheck() { Script("alter table COB drop constraint CK_COB_SLIPTEST"); }
  } drop;
  const std::string update = "Não foi possível alterar o Bloquete Inicial na tabela de Agente Cobrador.\rDetalhamento:";

  // Only the beginning is compared, because what follows "Detalhamento:" is the detail of the
  // database error.
  EXPECT_EQ(Refusal(1).substr(0, kFirstLine.size() + update.size()), kFirstLine + update);
  EXPECT_EQ(Stored(1), "/");
  EXPECT_EQ(AgentState(), "123400041/0");

  // The caller writes to instalment 2 before the failing draw for instalment 1. The draw must take
  // back its own writes only; rolling back the whole transaction would lose the caller's change as
  // well.
  facade_->StartTransaction();
  AtualizaVencimentoBoleto(u"01", u"R1", 2, u"DO HOST", 7);
  EXPECT_EQ(Refusal(1).substr(0, kFirstLine.size() + update.size()), kFirstLine + update);
  // Checked before the commit: the failed try must already be undone at this point, or the commit
  // would store its number.
  EXPECT_EQ(U8(Current(u"select coalesce(NRBOLETO, '') from VDR where CRE_CODIGO = 'R1' and SEQUENCIAL = 1")), "");
  facade_->Commit();
  EXPECT_EQ(Stored(1), "/") << "nothing of the failed try";
  EXPECT_EQ(Stored(2), "DO HOST/7") << "the caller's own work stays";
  EXPECT_EQ(AgentState(), "123400041/0");
}

TEST_F(SlipNumberDraw, ADatabaseErrorOtherThanALockConflictEndsTheDrawAtOnce) {
  Seed(Agente{}, 1);
  // The lock row goes in before the constraint, as Firebird does not test existing rows when a
  // CHECK is added. The draw then finds its row, and it is the update that locks it which fails,
  // with an error that is not a lock conflict.
  Script("insert into KNUMERABOLETOS (EMP_CODIGO, COB_CODIGO) values ('01', 'A');"
         "alter table KNUMERABOLETOS add constraint CK_KNUMERABOLETOS_SLIPTEST check (COB_CODIGO <> 'A')");
  struct DropCheck {
    ~DropCheck() { Script("alter table KNUMERABOLETOS drop constraint CK_KNUMERABOLETOS_SLIPTEST"); }
  } drop;
  SessionLogCapture log;
  const std::string refusal = Refusal(1);
  EXPECT_EQ(refusal.substr(0, kFirstLine.size()), kFirstLine);
  EXPECT_NE(refusal.find("CK_KNUMERABOLETOS_SLIPTEST"), std::string::npos) << refusal;
  // This text is logged when a try is repeated, as the lock conflict test shows, so its absence
  // means there was one try only.
  EXPECT_EQ(log.Text().find(u"Erro gerando sequencial"), String::npos) << "not tried again";
  EXPECT_EQ(Stored(1), "/");
  EXPECT_EQ(AgentState(), "123400041/0");
}

TEST_F(SlipNumberDraw, InsideTheCallersTransactionTheNumberWaitsForItsCommit) {
  Seed(Agente{}, 2);
  facade_->StartTransaction();
  EXPECT_EQ(Draw(1), "123400042/0");
  // The second draw sees the first one's uncommitted change of the agent and continues with 43
  // rather than giving out 42 again.
  EXPECT_EQ(Draw(2), "123400043/0");
  // Seen from outside the transaction nothing has happened yet; the instalments and the agent
  // change together at the commit.
  EXPECT_EQ(Stored(1), "/");
  EXPECT_EQ(AgentState(), "123400041/0");
  facade_->Commit();
  EXPECT_EQ(Stored(1), "123400042/0");
  EXPECT_EQ(Stored(2), "123400043/0");
  EXPECT_EQ(AgentState(), "123400043/0");
}

TEST_F(SlipNumberDraw, AConcurrentHolderOfTheLockIsWaitedForAndTheConflictTriedAgain) {
  Seed(Agente{}, 1);
  // The lock row has to exist beforehand, since the holder locks it by updating it and an update
  // that finds no row locks nothing.
  Script("insert into KNUMERABOLETOS (EMP_CODIGO, COB_CODIGO) values ('01', 'A')");
  std::promise<void> locked;
  std::atomic<bool> releasing{false};  // set before the holder's commit lets the lock go
  // Needs no atomic: the holder thread writes it before it ends, and the test reads it only after
  // join.
  bool drawWaited = false;
  std::thread holder([&] {
    // A connection of its own, as the conflict can arise only between two separate transactions.
    FirebirdConnection other;
    other.Params().Add(u"Database=" + Utf8ToString(database_->Path()));
    other.Params().Add(u"User_Name=SYSDBA");
    other.Open();
    other.StartTransaction();
    auto lock = other.CreateStatement();
    // Setting the column to itself changes no data but keeps the row locked until this transaction
    // ends.
    lock->Prepare(u"update KNUMERABOLETOS set COB_CODIGO = COB_CODIGO where COB_CODIGO = 'A'");
    lock->Execute();
    // Another draw of the agent that moved the last number meanwhile.
    auto move = other.CreateStatement();
    // Makes a stale read visible: a repeated try that kept the agent's old last number would give
    // 42, one that reads it again gives 71.
    move->Prepare(u"update COB set BLOQINI = '123400070' where CODIGO = 'A'");
    move->Execute();
    locked.set_value();
    // Holds the lock until the draw waits for it, however late the draw comes.
    drawWaited = database_->WaitForRunningStatement("update KNumeraBoletos set COB_Codigo = ");
    releasing = true;
    other.Commit();
  });
  // Without this wait the draw could run before the lock is taken and finish with 42, without
  // meeting any conflict.
  locked.get_future().wait();
  SessionLogCapture log;
  EXPECT_EQ(Draw(1), "123400071/0");
  // The flag is set just before the commit, so a draw that finished without waiting would find it
  // still false. The check must not end the test here: leaving before join would destroy a running
  // thread, which terminates the program.
  EXPECT_TRUE(releasing) << "the draw ended while the other transaction still held the lock";
  holder.join();
  EXPECT_TRUE(drawWaited) << "the draw was not seen waiting for the lock";
  EXPECT_NE(log.Text().find(u"Erro gerando sequencial: "), String::npos);
  EXPECT_EQ(AgentState(), "123400071/0");
}

namespace {

// A Firebird root folder like the installed one whose engine opens databases in SuperClassic
// mode, so that several processes can share one database file with the embedded engine (the
// installed default, Super, gives one process the file alone).
class SharedModeRoot {
 public:
  SharedModeRoot() {
    const std::filesystem::path installed =
        Firebird::fb_get_master_interface()->getConfigManager()->getRootDirectory();
    root_ = std::filesystem::path(U8(dir_.Path())) / "root";
    locks_ = std::filesystem::path(U8(dir_.Path())) / "locks";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(locks_);
    for (const auto& entry : std::filesystem::directory_iterator(installed)) {
      const std::filesystem::path name = entry.path().filename();
      // The settings file must not be linked: the stream opened below would then write through the
      // link into the installed firebird.conf.
      if (name == "firebird.conf") continue;
      // The character-set module is copied: loaded through a link it finds no character set.
      if (name == "intl")
        std::filesystem::copy(entry.path(), root_ / name, std::filesystem::copy_options::recursive);
      else
        std::filesystem::create_symlink(entry.path(), root_ / name);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a child process can read it.
    std::ofstream(root_ / "firebird.conf") << "ServerMode = SuperClassic\n";
  }
  // The environment of a child process: this one's with FIREBIRD and FIREBIRD_LOCK set.
  std::vector<std::string> Environment() const {
    std::vector<std::string> env;
    // Existing entries for the two variables are left out, since a duplicate name could hide the
    // new value. The comparison includes the equals sign, so 9 and 14 characters, and other
    // variables that merely begin with FIREBIRD are kept.
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "FIREBIRD=", 9) != 0 && std::strncmp(*e, "FIREBIRD_LOCK=", 14) != 0) env.emplace_back(*e);
    env.push_back("FIREBIRD=" + root_.string());
    // Both children get the same lock folder; the engine coordinates processes through the files
    // there, so separate folders would hide their locks from each other.
    env.push_back("FIREBIRD_LOCK=" + locks_.string());
    return env;
  }

 private:
  ScratchDir dir_;
  std::filesystem::path root_, locks_;
};

// A child process with a pipe to its input and one from its output.
class Child {
 public:
  // The parent keeps in[1] to write to the child and out[0] to read from it; the opposite ends
  // become the child's standard input and output. The program in args[0] must be given as a path,
  // because posix_spawn does not search PATH.
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // In the child the copies at 0 and 1 are enough. If it kept in[1] open, it would itself hold
    // the writing end of its own input.
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> argv, envp;
    // The arrays only point into the caller's strings, which live until the spawn returns. The
    // casts satisfy the C signature, and each array must end with a null pointer.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // While the parent held this writing end, reading the child's output would never reach its
    // end, even after the child had exited.
    close(out[1]);
    if (rc != 0) throw std::runtime_error("posix_spawn");
    input_ = fdopen(in[1], "w");
    output_ = fdopen(out[0], "r");
  }
  // Reaps the child only if Wait has not done so; Wait sets pid_ to 0, so no process is waited for
  // twice.
  ~Child() {
    if (input_) fclose(input_);
    if (output_) fclose(output_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // The next line of its output without the line feed; "" at its end.
  std::string ReadLine() {
    std::string line;
    // The character is held in an int because EOF lies outside the range of bytes; in a char it
    // could be confused with a real one.
    for (int c; (c = fgetc(output_)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
  }
  void Go() {
    // A stream on a pipe is buffered, so without the flush the line would stay in this process and
    // the child would go on waiting.
    fputs("go\n", input_);
    fflush(input_);
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    // A child ended by a signal has no exit code and gives -1, which differs from any code a
    // normal exit can report.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

}  // namespace

TEST(SlipNumberDrawProcesses, TwoProcessesDrawingForOneAgentGetDistinctNumbers) {
  constexpr int kEach = 500;
  std::unique_ptr<EmbeddedDatabase> database = NewFacadeDatabase();
  database->DisableForcedWrites();
  std::string seed =
      "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B1', '237', '2');"
      "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, CONVENIO, BLOQINI, BLOQFIM, IDBLOQUETE) "
      "values ('01', 'A', 'Cobrança Sul', 'B1', 9, '1234', '123400000', '123499999', 1);";
  // Each process numbers the instalments of its own receivable, so the only rows they compete for
  // are those of the agent.
  for (const char* receivable : {"P0", "P1"}) {
    const std::string r = receivable;
    // The recursive query yields the numbers 1 to kEach as instalments. Firebird stops a recursion
    // at 1,024 levels, so kEach cannot be raised beyond that with this script.
    seed += "insert into CRE (EMP_CODIGO, CODIGO, DTEMISSAO, VALOR) values ('01', '" + r + "', '2024-03-01', 1);"
            "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, VALOR) "
            "with recursive N (I) as (select 1 from RDB$DATABASE union all select I + 1 from N where I < " +
            std::to_string(kEach) + ") select '01', '" + r + "', I, 'A', 10 from N;";
  }
  database->ExecuteScript(seed);
  // The children open the file themselves; this process keeps no attachment meanwhile.
  database->Detach();

  // Declared before the children and therefore destroyed after them, so the folder they run on
  // outlives them.
  SharedModeRoot root;
  std::vector<std::unique_ptr<Child>> children;
  for (const char* receivable : {"P0", "P1"})
    children.push_back(std::make_unique<Child>(
        std::vector<std::string>{SLIP_NUMBER_DRAWER, database->Path(), "A", receivable, std::to_string(kEach)},
        root.Environment()));
  // Both must report ready before either may start. Otherwise the first could finish its 500 draws
  // while the second was still opening the database, and nothing would be tested.
  for (auto& child : children) ASSERT_EQ(child->ReadLine(), "ready");
  for (auto& child : children) child->Go();

  std::set<std::string> numbers;
  std::vector<std::set<std::string>> each(children.size());
  // The second child's lines wait in its pipe while the first is read. At 12 bytes a line that is
  // about 6,000 bytes, which fits the usual 64 KiB of a Linux pipe, so the second is not held up.
  for (std::size_t c = 0; c < children.size(); ++c) {
    for (int i = 0; i < kEach; ++i) {
      const std::string line = children[c]->ReadLine();
      // Each line is the number, a blank and the range, 11 characters in all. An error text of
      // another length or an early end of the output, which reads as "", stops the test here.
      ASSERT_EQ(line.size(), std::string("123400001 1").size()) << "draw " << i << ": " << line;
      numbers.insert(line);
      each[c].insert(line);
    }
    EXPECT_EQ(children[c]->Wait(), 0);
  }
  // A number given to both processes would be stored once in the set and leave fewer than 1,000
  // entries.
  EXPECT_EQ(numbers.size(), 2u * kEach);
  // The two ran at the same time: their numbers interleave.
  EXPECT_LT(*each[0].begin(), *each[1].rbegin());
  // All lines have the same length, so their text order is also their numeric order.
  EXPECT_LT(*each[1].begin(), *each[0].rbegin());
  EXPECT_EQ(*numbers.begin(), "123400001 1");
  // With 1,000 distinct numbers from 1 to 1000, none was skipped either: a try that failed on a
  // conflict used up no number.
  EXPECT_EQ(*numbers.rbegin(), "123401000 1");
  EXPECT_EQ(database->QueryText("select count(distinct NRBOLETO) from VDR where NRBOLETO is not null"), "1000");
  // The agent ends at the highest number drawn, so neither process overwrote the other's update
  // with an older one.
  EXPECT_EQ(database->QueryText("select BLOQINI from COB"), "123401000");
}
