// A kept receivable module that a host uses only to look instalments up answers what the database
// holds, through the public header alone: after the settlements made beside it by money, cheque
// and card (partial, full, refused and corrected, cancelled and made again, rolled back and made
// again), after a renegotiation, and after a second connection changed, inserted and deleted
// instalments, a payable's expense lines after it changed, deleted and inserted lines, and a stock
// issue's items after it changed an item's quantity and its product (a
// column of the item's key that the look-up does not give); while the host's own changes are
// pending, the rows it holds answer. A look-up of a
// row the module has not read yet leaves the rows still unread to come as they are. Each last
// answer is checked against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kApril15 = 45397;  // 15/04/2024
constexpr daruz::TDateTime kMay2 = 45414;     // 02/05/2024

// A kind of instalment, the settlement module that settles it, and the look-up of one instalment
// through the kept receivable module.
struct Kind {
  const char* name;
  // The instalments' table and the letter of the receivables of this kind that the fixture stores.
  std::string table;
  char letter;
  // "<value>:<paid>", with ":c" when cancelled, of the instalment Find(Code, Row) lands on; "none"
  // when it answers false.
  std::function<std::string(daruz::IContasaReceber&, const std::u16string& code, int row)> look;
  // Appends a settlement of Value of the receivable's instalment 1, and Posts it.
  std::function<void(daruz::IFinanceiro&, const std::u16string& code, double value)> settle;
  // The module of the last settlement: its Post again after SetValor(Value) (a refused one
  // corrected), and its CancelarBaixa.
  std::function<void(daruz::IFinanceiro&, double value)> correct;
  std::function<void(daruz::IFinanceiro&)> cancel;
};

template <class M>
std::string Looked(M& m, const std::u16string& code, int row) {
  if (!m.Find(code, row)) return "none";
  return Number(m.GetValor()) + ":" + std::to_string(m.GetQuitado()) + (m.GetDtCancel() != 0 ? ":c" : "");
}

// A kind whose instalments Child reaches and whose settlements Settlement makes (M: the
// settlement interface); the settlement module is kept by the facade it was made for.
template <class Child, class M>
Kind MakeKind(const char* name, std::string table, char letter, IPtr<Child> (daruz::IContasaReceber::*child)(),
              IPtr<M> (daruz::IFinanceiro::*settlement)()) {
  struct Kept {
    daruz::IFinanceiro* facade = nullptr;
    IPtr<M> module;
  };
  auto kept = std::make_shared<Kept>();
  const auto module = [kept, settlement](daruz::IFinanceiro& f) {
    if (kept->facade != &f) {
      kept->module = (f.*settlement)();
      kept->module->SetLAN_ContaFinanceira(u"CX");
      kept->facade = &f;
    }
    return kept->module;
  };
  return {name, std::move(table), letter,
          [child](daruz::IContasaReceber& r, const std::u16string& code, int row) {
            IPtr<Child> m = (r.*child)();
            return Looked(*m, code, row);
          },
          [module](daruz::IFinanceiro& f, const std::u16string& code, double value) {
            IPtr<M> s = module(f);
            s->Append();
            s->SetCRE_Codigo(code);
            s->SetSequencialVencimento(1);
            s->SetData(kApril15);
            s->SetValor(value);
            s->Post();
          },
          [module](daruz::IFinanceiro& f, double value) {
            IPtr<M> s = module(f);
            s->SetValor(value);
            s->Post();
          },
          [module](daruz::IFinanceiro& f) { module(f)->CancelarBaixa(kApril15 + 1, u"Estorno"); }};
}

// Each test makes its kinds, whose settlement modules are kept by the facade its rows run on.
std::vector<Kind> Kinds() {
  return {
      MakeKind("money", "VDR", 'M', &daruz::IContasaReceber::GetVencimentosaReceber,
               &daruz::IFinanceiro::GetBaixaVencimentoaReceber),
      MakeKind("cheque", "VHR", 'H', &daruz::IContasaReceber::GetVencimentosChequesaReceber,
               &daruz::IFinanceiro::GetBaixaVencimentoChequeaReceber),
      MakeKind("card", "VCR", 'K', &daruz::IContasaReceber::GetVencimentosCartoesaReceber,
               &daruz::IFinanceiro::GetBaixaVencimentoCartaoaReceber),
  };
}

// What the host does beside the look-ups, on the receivable Code of one instalment of 100.
struct Settling {
  const char* name;
  // Each step's name and action (Look: the look-up's answer now); the host's answer is each
  // step's name with the look-up's answer after it.
  std::function<std::string(const Kind&, daruz::IFinanceiro&, const std::u16string& code,
                            const std::function<std::string()>& look)>
      run;
  std::string answer;
};

// "<step> <look-up>" after each step, joined by ", ".
std::string Step(const std::string& name, const std::function<std::string()>& look) { return name + " " + look(); }

const std::vector<Settling>& Settlings() {
  static const std::vector<Settling> settlings = {
      {"partial, then full",
       [](const Kind& k, daruz::IFinanceiro& f, const std::u16string& c, const std::function<std::string()>& look) {
         std::string a = Step("read", look);
         k.settle(f, c, 40);
         a += ", " + Step("partial", look);
         k.settle(f, c, 60);
         return a + ", " + Step("full", look);
       },
       "read 100:0, partial 100:0, full 100:1"},
      {"refused, then corrected",
       [](const Kind& k, daruz::IFinanceiro& f, const std::u16string& c, const std::function<std::string()>& look) {
         std::string a = Step("read", look);
         a += ", " + ClassAndMessage([&] { k.settle(f, c, 150); });
         a += ", " + Step("refused", look);
         k.correct(f, 100);
         return a + ", " + Step("corrected", look);
       },
       "read 100:0, Exception Soma das baixas superior ao valor do vencimento., refused 100:0, corrected 100:1"},
      {"cancelled, then made again",
       [](const Kind& k, daruz::IFinanceiro& f, const std::u16string& c, const std::function<std::string()>& look) {
         std::string a = Step("read", look);
         k.settle(f, c, 100);
         a += ", " + Step("full", look);
         k.cancel(f);
         a += ", " + Step("cancelled", look);
         k.settle(f, c, 100);
         return a + ", " + Step("again", look);
       },
       "read 100:0, full 100:1, cancelled 100:0, again 100:1"},
      {"rolled back, then made again",
       [](const Kind& k, daruz::IFinanceiro& f, const std::u16string& c, const std::function<std::string()>& look) {
         std::string a = Step("read", look);
         f.StartTransaction();
         k.settle(f, c, 100);
         a += ", " + Step("in the transaction", look);
         f.Rollback();
         a += ", " + Step("rolled back", look);
         k.settle(f, c, 100);
         return a + ", " + Step("again", look);
       },
       "read 100:0, in the transaction 100:1, rolled back 100:0, again 100:1"},
  };
  return settlings;
}

// The receivables the settlings work on, "<letter><n>" (n from 1 for each settling), each with
// one instalment of 100 of its kind; and S1 and P1, of plain instalments 1 and 2 of 100 each.
const std::string kDebts = [] {
  std::string rows;
  const auto debt = [&rows](const std::string& code, const std::string& table, int instalments) {
    rows += "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, RENEGOCIADO) "
            "  values ('01', '" + code + "', '01', '000001', '3.02', '01', " + std::to_string(100 * instalments) +
            ", 0);";
    for (int n = 1; n <= instalments; ++n)
      rows += "insert into " + table + " (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
              "  values ('01', '" + code + "', " + std::to_string(n) + ", '2024-04-01', 100, 0);";
  };
  for (const Kind& kind : Kinds())
    for (std::size_t n = 1; n <= Settlings().size(); ++n) debt(kind.letter + std::to_string(n), kind.table, 1);
  debt("S1", "VDR", 2);
  debt("P1", "VDR", 2);
  // One for each state of the host's work in progress, W1 to W8.
  for (int n = 1; n <= 8; ++n) debt("W" + std::to_string(n), "VDR", 2);
  // The cheque instalments that the rows of W5 and W7 edit beside the plain ones.
  rows += "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
          "  values ('01', 'W5', 1, '2024-04-01', 100, 0);"
          "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
          "  values ('01', 'W7', 1, '2024-04-01', 100, 0);";
  // More instalments than the module reads at once.
  debt("L1", "VDR", 70);
  // Payable Q1 of expense lines of 60 and 40 (class 4.01, establishment 01, centres 01 and 02).
  rows += std::string(kHostSupplierRows) +
          "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
          "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '03', 'Deposito');"
          "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, VALOR, VALORBRUTO, DTEMISSAO, ORIGEMCPG) "
          "  values ('01', 'Q1', '01', '000001', 100, 100, '2024-03-01', 'O');"
          "insert into DCP (EMP_CODIGO, CPG_CODIGO, CRD_CODIGO, EST_CODIGO, CRS_CODIGO, VALOR) "
          "  values ('01', 'Q1', '4.01', '01', '01', 60);"
          "insert into DCP (EMP_CODIGO, CPG_CODIGO, CRD_CODIGO, EST_CODIGO, CRS_CODIGO, VALOR) "
          "  values ('01', 'Q1', '4.01', '01', '02', 40);";
  // A stock issue of items numbered 1 to 3, whose key puts the product before the number.
  rows += "insert into SIT (EMP_CODIGO, CODIGO, DATA) values ('01', 'T1', '2024-03-01');"
          "insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', 'T1', 'PA', 1, 1);"
          "insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', 'T1', 'PB', 2, 5);"
          "insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', 'T1', 'PC', 3, 1);";
  return rows;
}();

// isql-fb's "<value>:<paid>[:c]" of instalment Row of receivable Code in Table ("none" without one).
std::string Stored(const std::string& table, const std::string& code, int row) {
  return "coalesce((select cast(VALOR as integer) || ':' || QUITADO || iif(DTCANCEL is null, '', ':c') from " + table +
         " where CRE_CODIGO = '" + code + "' and SEQUENCIAL = " + std::to_string(row) + "), 'none')";
}

class StoredLookupHost : public LoadedLibraryTest {
 protected:
  // Renegotiation carries the receivable's services over (COBRATEARSER); the settlements post to
  // financial account CX.
  EmbeddedDatabase database_{SchemaScripts() + kHostCompanyRows +
                             "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'COBRATEARSER', '1');"
                             "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');" + kDebts};

  // Runs the rows on one facade (the database's own attachment open beside it as a second
  // connection), then checks each row's answers: the library's, and isql-fb's once the facade and
  // that attachment have closed the database.
  void ExpectRows(HostRowTable& table) {
    const std::vector<std::string> answers = HostAnswers(database_.Path(), table.rows);
    database_.Detach();
    table.WriteQueries();
    ExpectRowAnswers(table.rows, answers, IsqlAnswers(database_.Path(), table.rows));
  }
};

// The look-up module, kept through every row of a test, on the facade the rows run on.
class KeptLookUp {
 public:
  IPtr<daruz::IContasaReceber> operator()(daruz::IFinanceiro& f) {
    if (facade_ != &f) {
      module_ = f.GetContasaReceber();
      facade_ = &f;
    }
    return module_;
  }

 private:
  daruz::IFinanceiro* facade_ = nullptr;
  IPtr<daruz::IContasaReceber> module_;
};

// The answers of Looks, in order, joined by " ".
std::string Joined(const std::vector<std::function<std::string()>>& looks) {
  std::string joined;
  for (const auto& look : looks) joined += (joined.empty() ? "" : " ") + look();
  return joined;
}

TEST_F(StoredLookupHost, AKeptLookUpAnswersWhatTheSettlementsStored) {
  const std::vector<Kind> kinds = Kinds();
  auto lookUp = std::make_shared<KeptLookUp>();
  HostRowTable table;
  for (const Kind& kind : kinds) {
    int n = 0;
    for (const Settling& settling : Settlings()) {
      const std::string code = kind.letter + std::to_string(++n);
      table.Add(
          std::string(kind.name) + ", " + settling.name,
          [&kind, &settling, code, lookUp](daruz::IFinanceiro& f) {
            IPtr<daruz::IContasaReceber> r = (*lookUp)(f);
            const std::u16string c = daruz::FromUtf8(code);
            return settling.run(kind, f, c, [&] { return kind.look(*r, c, 1); });
          },
          settling.answer, [&kind, code] { return Stored(kind.table, code, 1); }, "100:1");
    }
  }
  // A renegotiation cancels the open balance of the instalment it moves and writes the new
  // receivable, whose instalment the look-up then finds and sees settled.
  auto renegotiated = std::make_shared<std::string>();
  table.Add(
      "money, a renegotiation's instalments",
      [renegotiated, lookUp, &money = kinds.front()](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> made = f.GetContasaReceber();
        FillHostReceivable(*made, u"0001", u"01", 970);  // 1000 less ISS of 30
        made->Post();
        const std::u16string code = made->GetCodigo();
        IPtr<daruz::IContasaReceber> r = (*lookUp)(f);
        const auto look = [&](const std::u16string& c, int row) {
          return [&money, r, c, row] { return money.look(*r, c, row); };
        };
        std::string a = "read " + look(code, 1)();
        money.settle(f, code, 820);
        a += ", partial " + look(code, 1)();
        const std::u16string moved = f.RenegociarCRE(u"01", code, kMay2, 1, 15, 0, 0);
        *renegotiated = U8(moved);
        a += ", renegotiated " + Joined({look(code, 1), look(code, 2), look(moved, 1)});
        money.settle(f, moved, 165);
        return a + ", settled " + Joined({look(moved, 1), look(code, 1)});
      },
      "read 970:0, partial 970:0, renegotiated 820:1 150:0:c 165:0, settled 165:1 820:1",
      [renegotiated] { return Stored("VDR", *renegotiated, 1); }, "165:1");
  ExpectRows(table);
}

TEST_F(StoredLookupHost, AKeptLookUpAnswersWhatAnotherConnectionStoredAndThePendingRowsWhileTheHostEdits) {
  const std::vector<Kind> kinds = Kinds();
  const Kind& money = kinds.front();
  auto lookUp = std::make_shared<KeptLookUp>();
  HostRowTable table;
  EmbeddedDatabase* second = &database_;
  // Instalment 1 changed and settled, 2 deleted and 3 inserted by the second connection: each
  // look-up answers what is stored, and the module lists the rows as it last read them.
  table.Add(
      "another connection's changes",
      [second, &money, lookUp](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = (*lookUp)(f);
        const auto look = [&](int row) { return [&money, r, row] { return money.look(*r, u"S1", row); }; };
        std::string a = "read " + Joined({look(1), look(2), look(3)});
        second->ExecuteScript(
            "update VDR set VALOR = 70, QUITADO = 1 where CRE_CODIGO = 'S1' and SEQUENCIAL = 1;"
            "delete from VDR where CRE_CODIGO = 'S1' and SEQUENCIAL = 2;"
            "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
            "  values ('01', 'S1', 3, '2024-05-01', 30, 0);");
        a += ", changed " + Joined({look(1), look(2), look(3)});
        IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
        return a + ", listed " +
               Listed<daruz::IVencimentosaReceber>(*instalments, [](auto& m) { return Number(m.GetValor()); });
      },
      "read 100:0 100:0 none, changed 70:1 none 30:0, listed 70 30",
      [] {
        return std::string("(select list(T, ' ') from (select SEQUENCIAL || ':' || cast(VALOR as integer) || ':' || "
                           "QUITADO as T from VDR where CRE_CODIGO = 'S1' order by SEQUENCIAL))");
      },
      "1:70:1 3:30:0");
  // The host's edit of instalment 1 pending for the receivable's Post: the rows held answer
  // (the host's value, no row stored since) until the receivable's Cancel gives the edit up.
  table.Add(
      "the host's pending edit",
      [second, &money, lookUp](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = (*lookUp)(f);
        IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
        const auto look = [&](int row) { return [&money, r, row] { return money.look(*r, u"P1", row); }; };
        std::string a = "read " + Joined({look(1), look(2)});
        r->Edit();
        instalments->Find(u"P1", 1);
        instalments->Edit();
        instalments->SetValor(55);
        instalments->Post();
        second->ExecuteScript(
            "update VDR set VALOR = 77, QUITADO = 1 where CRE_CODIGO = 'P1' and SEQUENCIAL = 1;"
            "update VDR set QUITADO = 1 where CRE_CODIGO = 'P1' and SEQUENCIAL = 2;"
            "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
            "  values ('01', 'P1', 3, '2024-05-01', 30, 0);");
        a += ", pending " + Joined({look(1), look(2), look(3)});
        r->Cancel();
        return a + ", cancelled " + Joined({look(1), look(2), look(3)});
      },
      "read 100:0 100:0, pending 55:0 100:0 none, cancelled 77:1 100:1 30:0", [] { return Stored("VDR", "P1", 1); },
      "77:1");
  ExpectRows(table);
}

// Each state of the host's work in progress on the receivable the look-up is on: while it lasts the
// rows held answer (the host's own changes, not what the second connection stored beside them);
// once the receivable's Cancel gives the work up, what is stored answers.
TEST_F(StoredLookupHost, WhileTheHostsWorkWaitsForTheReceivablesPostTheRowsHeldAnswer) {
  const std::vector<Kind> kinds = Kinds();
  const Kind& money = kinds.front();
  struct Work {
    const char* name;
    // Starts the work on the receivable found (its modules handed out again are the same).
    std::function<void(daruz::IContasaReceber&, const std::u16string& code)> start;
    std::string answer;
    std::string stored;
  };
  // The rows held answer while the work waits, and what is stored once it is given up.
  const std::string held = "read 100:0 100:0 none, waiting 100:0 100:0 none, given up 77:1 100:0 30:0";
  const std::string stored = "1:77:1 2:100:0 3:30:0";
  const std::vector<Work> works = {
      {"the receivable in edit state, no row changed",
       [](daruz::IContasaReceber& r, const std::u16string&) { r.Edit(); }, held, stored},
      {"an instalment appended and posted",
       [](daruz::IContasaReceber& r, const std::u16string&) {
         r.Edit();
         IPtr<daruz::IVencimentosaReceber> v = r.GetVencimentosaReceber();
         v->Append();
         v->SetVencimento(kMay2);
         v->SetValor(44);
         v->Post();
       },
       "read 100:0 100:0 none, waiting 100:0 100:0 44:0, given up 77:1 100:0 30:0", stored},
      {"an instalment deleted",
       [](daruz::IContasaReceber& r, const std::u16string& code) {
         r.Edit();
         IPtr<daruz::IVencimentosaReceber> v = r.GetVencimentosaReceber();
         v->Find(code, 2);
         v->Delete();
       },
       "read 100:0 100:0 none, waiting 100:0 none none, given up 77:1 100:0 30:0", stored},
      {"a cheque instalment being entered, not posted",
       [](daruz::IContasaReceber& r, const std::u16string&) {
         r.Edit();
         IPtr<daruz::IVencimentosChequesaReceber> h = r.GetVencimentosChequesaReceber();
         h->Append();
         h->SetValor(5);
       },
       held, stored},
      {"a cheque instalment's change posted",
       [](daruz::IContasaReceber& r, const std::u16string& code) {
         r.Edit();
         IPtr<daruz::IVencimentosChequesaReceber> h = r.GetVencimentosChequesaReceber();
         h->Find(code, 1);
         h->Edit();
         h->SetValor(55);
         h->Post();
       },
       held, stored},
      {"a cheque instalment being entered, the receivable in browse state",
       [](daruz::IContasaReceber& r, const std::u16string&) {
         IPtr<daruz::IVencimentosChequesaReceber> h = r.GetVencimentosChequesaReceber();
         h->Append();
         h->SetValor(5);
       },
       held, stored},
      {"a cheque instalment's change posted, the receivable in browse state",
       [](daruz::IContasaReceber& r, const std::u16string& code) {
         IPtr<daruz::IVencimentosChequesaReceber> h = r.GetVencimentosChequesaReceber();
         h->Find(code, 1);
         h->Edit();
         h->SetValor(55);
         h->Post();
       },
       held, stored},
      {"a service being entered, the receivable in browse state",
       [](daruz::IContasaReceber& r, const std::u16string&) {
         IPtr<daruz::IServicosaReceber> s = r.GetServicosaReceber();
         s->Append();
       },
       held, stored},
  };
  auto lookUp = std::make_shared<KeptLookUp>();
  HostRowTable table;
  EmbeddedDatabase* second = &database_;
  int n = 0;
  for (const Work& work : works) {
    const std::string code = "W" + std::to_string(++n);
    table.Add(
        work.name,
        [second, &money, &work, lookUp, code](daruz::IFinanceiro& f) {
          IPtr<daruz::IContasaReceber> r = (*lookUp)(f);
          const std::u16string c = daruz::FromUtf8(code);
          const auto look = [&](int row) { return [&money, r, c, row] { return money.look(*r, c, row); }; };
          std::string a = "read " + Joined({look(1), look(2), look(3)});
          work.start(*r, c);
          second->ExecuteScript("update VDR set VALOR = 77, QUITADO = 1 where CRE_CODIGO = '" + code +
                                "' and SEQUENCIAL = 1;"
                                "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
                                "  values ('01', '" + code + "', 3, '2024-05-01', 30, 0);");
          a += ", waiting " + Joined({look(1), look(2), look(3)});
          r->Cancel();
          return a + ", given up " + Joined({look(1), look(2), look(3)});
        },
        work.answer,
        [code] {
          return "(select list(T, ' ') from (select SEQUENCIAL || ':' || cast(VALOR as integer) || ':' || QUITADO as T "
                 "from VDR where CRE_CODIGO = '" + code + "' order by SEQUENCIAL))";
        },
        work.stored);
  }
  ExpectRows(table);
}

// The last of 70 instalments looked up before the module read it (past the rows it reads at
// once), on a facade made after an earlier one was closed: the listing then comes to every row
// once, the rows still unread read on from where the module's reading stood, the row looked up
// last, at its own place.
TEST_F(StoredLookupHost, ALookUpPastTheRowsReadLeavesTheRestToComeOnce) {
  OpenFacade(database_.Path())->Close();
  const std::vector<Kind> kinds = Kinds();
  const Kind& money = kinds.front();
  HostRowTable table;
  table.Add(
      "the last of 70 instalments",
      [&money](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        IPtr<daruz::IVencimentosaReceber> instalments = r->GetVencimentosaReceber();
        r->Find(u"L1");
        std::string a = "read " + money.look(*r, u"L1", 70);
        int listed = 0;
        std::string last;
        for (instalments->First(); !instalments->Eof(); instalments->Next()) {
          ++listed;
          last = std::to_string(instalments->GetSequencial());
        }
        return a + ", listed " + std::to_string(listed) + " to " + last;
      },
      "read 100:0, listed 70 to 70", [] { return std::string("(select count(*) from VDR where CRE_CODIGO = 'L1')"); },
      "70");
  ExpectRows(table);
}

// A kept payable's expense line found by the payable, class, establishment and centre: after another
// connection changed one line's value, deleted the other and inserted a third, each look-up answers
// what is stored, and the module lists the rows as it last read them.
TEST_F(StoredLookupHost, AKeptPayablesExpenseLineLookUpAnswersWhatAnotherConnectionStored) {
  HostRowTable table;
  EmbeddedDatabase* second = &database_;
  table.Add(
      "expense lines of a payable",
      [second](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> payable = f.GetContasaPagar();
        IPtr<daruz::IDespesasaPagar> lines = payable->GetDespesasaPagar();
        payable->Find(u"Q1");
        const auto look = [&](const std::u16string& centre) {
          return lines->Find(u"Q1", u"4.01", u"01", centre) ? U8(lines->GetCentroResultados()) + ":" +
                                                                  Number(lines->GetValor())
                                                            : "none";
        };
        std::string a = "read " + look(u"01") + " " + look(u"02") + " " + look(u"03");
        second->ExecuteScript(
            "update DCP set VALOR = 70 where CPG_CODIGO = 'Q1' and CRS_CODIGO = '01';"
            "delete from DCP where CPG_CODIGO = 'Q1' and CRS_CODIGO = '02';"
            "insert into DCP (EMP_CODIGO, CPG_CODIGO, CRD_CODIGO, EST_CODIGO, CRS_CODIGO, VALOR) "
            "  values ('01', 'Q1', '4.01', '01', '03', 30);");
        a += ", changed " + look(u"01") + " " + look(u"02") + " " + look(u"03");
        return a + ", listed " + Listed<daruz::IDespesasaPagar>(*lines, [](auto& m) {
                 return U8(m.GetCentroResultados()) + ":" + Number(m.GetValor());
               });
      },
      "read 01:60 02:40 none, changed 01:70 none 03:30, listed 01:70 03:30",
      [] {
        return std::string("(select list(T, ' ') from (select CRS_CODIGO || ':' || cast(VALOR as integer) as T from "
                           "DCP where CPG_CODIGO = 'Q1' order by CRS_CODIGO))");
      },
      "01:70 03:30");
  ExpectRows(table);
}

// A stock issue's item found by the issue and its number: after another connection changed its
// quantity, then its product, deleted it and inserted another, each look-up answers what is stored.
TEST_F(StoredLookupHost, AStockItemLookUpAnswersWhatIsStoredWhateverProductItNames) {
  HostRowTable table;
  EmbeddedDatabase* second = &database_;
  table.Add(
      "items of a stock issue",
      [second](daruz::IFinanceiro& f) {
        IPtr<daruz::ISaidas> issue = f.GetSaidas();
        IPtr<daruz::IItensSaida> items = issue->GetItensSaida();
        const auto look = [&](int row) {
          return items->Find(u"T1", row) ? U8(items->GetItem()) + ":" + Number(items->GetQuantidade()) : "none";
        };
        std::string a = "read " + look(2);
        second->ExecuteScript("update ISI set QTDE = 7 where SIT_CODIGO = 'T1' and SEQUENCIAL = 2;");
        a += ", quantity " + look(2);
        second->ExecuteScript("update ISI set PRO_CODIGO = 'PD', QTDE = 8 where SIT_CODIGO = 'T1' and SEQUENCIAL = 2;");
        a += ", product " + look(2);
        second->ExecuteScript(
            "delete from ISI where SIT_CODIGO = 'T1' and SEQUENCIAL = 2;"
            "insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', 'T1', 'PE', 4, 9);");
        a += ", deleted " + look(2);
        a += ", inserted " + look(4);
        return a + ", listed " +
               Listed<daruz::IItensSaida>(*items, [](auto& m) { return U8(m.GetItem()) + ":" + Number(m.GetQuantidade()); });
      },
      "read PB:5, quantity PB:7, product PD:8, deleted none, inserted PE:9, listed PA:1 PC:1 PE:9",
      [] {
        return std::string("(select list(T, ' ') from (select PRO_CODIGO || ':' || cast(QTDE as integer) as T from ISI "
                           "where SIT_CODIGO = 'T1' order by SEQUENCIAL))");
      },
      "PA:1 PC:1 PE:9");
  ExpectRows(table);
}

}  // namespace
