// The numbers of a payable's new instalments within the payable's edit, through the public header
// alone: an instalment's number counts among those of the payable due the same day, and one
// appended after a Delete that waits for the payable's Post takes no number that a stored
// instalment holds or held in that edit, so the Post stores exactly the kept and the new rows;
// where nothing was deleted the new one takes the next above the rows held, as it always did, and
// the Cancel leaves the stored rows as they were. A document's Delete is written at once, so its
// number is free again. Each answer of the library is checked against isql-fb on the same
// database, once the facade has closed it.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// The payable's first due date, and another a day later.
constexpr daruz::TDateTime kDue = kMarch2024 + 30;
constexpr daruz::TDateTime kOtherDue = kDue + 1;

// Beside the plain host company's rows: result centre 01, which the payables name.
const std::string kRows =
    kHostPlainCompanyRows + "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');";

// The stored instalments every case starts from: numbers 1, 2 and 3, all due kDue, of these values.
const std::vector<double> kStored{10, 20, 30};

struct PayableModules {
  IPtr<daruz::IContasaPagar> payable;
  IPtr<daruz::IVencimentosaPagar> instalments;
  IPtr<daruz::IDocContasaPagar> documents;

  explicit PayableModules(daruz::IFinanceiro& f)
      : payable(f.GetContasaPagar()),
        instalments(payable->GetVencimentosaPagar()),
        documents(payable->GetDocContasaPagar()) {}

  void AppendInstalment(daruz::TDateTime due, double value) const {
    instalments->Append();
    instalments->SetVencimento(due);
    instalments->SetValor(value);
    instalments->Post();
  }
  void AppendDocument(const std::u16string& path) const {
    documents->Append();
    documents->SetData(kMarch2024);
    documents->SetPath(path);
    documents->Post();
  }
  // The payable tagged Tag, class 4.01, with kStored and the documents "a", "b" and "c", stored.
  void Store(const std::u16string& tag) const {
    AppendHostPayable(*payable, tag);
    for (const double value : kStored) AppendInstalment(kDue, value);
    for (const char16_t* path : {u"a", u"b", u"c"}) AppendDocument(path);
    payable->Post();
  }
  // Deletes the instalment of that number due kDue.
  void DeleteInstalment(int number) const {
    for (instalments->First(); !instalments->Eof(); instalments->Next())
      if (instalments->GetSequencial() == number && instalments->GetVencimento() == kDue) {
        instalments->Delete();
        return;
      }
    FAIL() << "no instalment " << number;
  }
  // "<number>:<value>" of each instalment held ("<number>:<value>*" when due kOtherDue), in order
  // of due date and number, then ", value <VALOR>".
  std::string Listed() const {
    std::vector<std::pair<std::pair<double, int>, std::string>> rows;
    for (instalments->First(); !instalments->Eof(); instalments->Next()) {
      const int number = instalments->GetSequencial();
      const daruz::TDateTime due = instalments->GetVencimento();
      rows.push_back({{due, number},
                      std::to_string(number) + ":" + Number(instalments->GetValor()) + (due == kOtherDue ? "*" : "")});
    }
    std::sort(rows.begin(), rows.end());
    std::string listed;
    for (const auto& row : rows) listed += (listed.empty() ? "" : " ") + row.second;
    return listed + ", value " + Number(payable->GetValor());
  }
};

// isql-fb's "<number>:<value>" of the instalments of the payable of code Code ("*" when due
// kOtherDue), in order of due date and number, then ", value <VALOR>" (none: no payable).
std::string StoredInstalments(const std::string& code) {
  const std::string c = "'" + code + "'";
  return "(select coalesce(list(V, ' '), '') from (select trim(SEQUENCIAL || ':' || cast(VALOR as integer) || "
         "iif(DATA > '2024-03-31', '*', '')) as V from VCP where CPG_CODIGO = " + c +
         " order by DATA, SEQUENCIAL)) || ', value ' || coalesce((select cast(VALOR as integer) from CPG where "
         "CODIGO = " + c + "), 'none')";
}

// How the edit ends: the payable's Post (and its Cancel when refused), or its Cancel.
enum class Then { Post, Cancel };
// Around the edit: nothing, or the host's transaction ended by its Commit or its Rollback.
enum class Around { None, Commit, Rollback };

struct Appended {
  daruz::TDateTime due;
  double value;
};

struct Case {
  const char* name;
  // The numbers of the instalments due kDue deleted within the edit, in this order.
  std::vector<int> deleted;
  std::vector<Appended> appended;
  Then then;
  Around around;
  std::string hostAnswer, stored;
};

void AddCase(HostRowTable& table, const Case& c, int index) {
  const std::string tag = "CPG-" + std::to_string(index);
  const auto code = std::make_shared<std::string>();
  auto host = [c, tag, code](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Store(daruz::FromUtf8(tag));
    *code = U8(p.payable->GetCodigo());
    if (c.around != Around::None) f.StartTransaction();
    p.payable->Edit(false);
    for (const int number : c.deleted) p.DeleteInstalment(number);
    for (const Appended& a : c.appended) p.AppendInstalment(a.due, a.value);
    std::string answer = "held " + p.Listed();
    if (c.then == Then::Post) {
      const std::string post = RefusalLine([&] { p.payable->Post(); });
      answer += ", " + post;
      if (post != "saved") p.payable->Cancel();
    } else {
      p.payable->Cancel();
    }
    if (c.around == Around::Commit) f.Commit();
    if (c.around == Around::Rollback) f.Rollback();
    return answer + ", listed " + p.Listed();
  };
  table.Add(c.name, host, c.hostAnswer, [code] { return StoredInstalments(*code); }, c.stored);
}

const std::vector<Case>& Cases() {
  using enum Then;
  using enum Around;
  static const std::vector<Case> cases = {
      // Nothing deleted: the next above the rows held, per due date.
      {"none deleted, one appended", {}, {{kDue, 40}}, Post, None,
       "held 1:10 2:20 3:30 4:40, value 60, saved, listed 1:10 2:20 3:30 4:40, value 100",
       "1:10 2:20 3:30 4:40, value 100"},
      {"none deleted, one appended due another day", {}, {{kOtherDue, 40}}, Post, None,
       "held 1:10 2:20 3:30 1:40*, value 60, saved, listed 1:10 2:20 3:30 1:40*, value 100",
       "1:10 2:20 3:30 1:40*, value 100"},
      // The last one deleted: the new one takes no number of a row whose deletion waits.
      {"the last deleted, one appended", {3}, {{kDue, 40}}, Post, None,
       "held 1:10 2:20 4:40, value 60, saved, listed 1:10 2:20 4:40, value 70", "1:10 2:20 4:40, value 70"},
      {"the last deleted, two appended", {3}, {{kDue, 40}, {kDue, 50}}, Post, None,
       "held 1:10 2:20 4:40 5:50, value 60, saved, listed 1:10 2:20 4:40 5:50, value 120",
       "1:10 2:20 4:40 5:50, value 120"},
      {"the last deleted, one appended due another day", {3}, {{kOtherDue, 40}}, Post, None,
       "held 1:10 2:20 1:40*, value 60, saved, listed 1:10 2:20 1:40*, value 70", "1:10 2:20 1:40*, value 70"},
      {"the last deleted, one appended, Cancel", {3}, {{kDue, 40}}, Cancel, None,
       "held 1:10 2:20 4:40, value 60, listed 1:10 2:20 3:30, value 60", "1:10 2:20 3:30, value 60"},
      // A middle one deleted: the rows held already hold a greater number.
      {"a middle one deleted, one appended", {2}, {{kDue, 40}}, Post, None,
       "held 1:10 3:30 4:40, value 60, saved, listed 1:10 3:30 4:40, value 80", "1:10 3:30 4:40, value 80"},
      {"the last two deleted, one appended", {2, 3}, {{kDue, 40}}, Post, None,
       "held 1:10 4:40, value 60, saved, listed 1:10 4:40, value 50", "1:10 4:40, value 50"},
      // All deleted.
      {"all deleted, one appended", {1, 2, 3}, {{kDue, 40}}, Post, None,
       "held 4:40, value 60, saved, listed 4:40, value 40", "4:40, value 40"},
      {"all deleted, two appended", {3, 1, 2}, {{kDue, 40}, {kDue, 50}}, Post, None,
       "held 4:40 5:50, value 60, saved, listed 4:40 5:50, value 90", "4:40 5:50, value 90"},
      {"all deleted, two appended, Cancel", {1, 2, 3}, {{kDue, 40}, {kDue, 50}}, Cancel, None,
       "held 4:40 5:50, value 60, listed 1:10 2:20 3:30, value 60", "1:10 2:20 3:30, value 60"},
      // Inside the host's transaction.
      {"the last deleted, one appended, in the host's transaction committed", {3}, {{kDue, 40}}, Post, Commit,
       "held 1:10 2:20 4:40, value 60, saved, listed 1:10 2:20 4:40, value 70", "1:10 2:20 4:40, value 70"},
      {"all deleted, two appended, in the host's transaction committed", {1, 2, 3}, {{kDue, 40}, {kDue, 50}}, Post,
       Commit, "held 4:40 5:50, value 60, saved, listed 4:40 5:50, value 90", "4:40 5:50, value 90"},
      {"the last deleted, one appended, in the host's transaction rolled back", {3}, {{kDue, 40}}, Post, Rollback,
       "held 1:10 2:20 4:40, value 60, saved, listed 1:10 2:20 3:30, value 60", "1:10 2:20 3:30, value 60"},
      {"the last deleted, one appended, Cancel, in the host's transaction committed", {3}, {{kDue, 40}}, Cancel,
       Commit, "held 1:10 2:20 4:40, value 60, listed 1:10 2:20 3:30, value 60", "1:10 2:20 3:30, value 60"},
  };
  return cases;
}

// A document's Delete within the payable's edit is written at once: a document appended after it
// takes the deleted one's number, as no stored row holds it any more.
void AddDocumentCase(HostRowTable& table, int index) {
  const std::string tag = "CPG-" + std::to_string(index);
  const auto code = std::make_shared<std::string>();
  auto host = [tag, code](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Store(daruz::FromUtf8(tag));
    *code = U8(p.payable->GetCodigo());
    p.payable->Edit(false);
    p.documents->Last();
    p.documents->Delete();
    p.AppendDocument(u"d");
    const std::string post = RefusalLine([&] { p.payable->Post(); });
    std::string listed;
    for (p.documents->First(); !p.documents->Eof(); p.documents->Next())
      listed += " " + std::to_string(p.documents->GetSequencial()) + ":" + U8(p.documents->GetPath());
    return post + ", listed" + listed;
  };
  table.Add("the last document deleted, one appended", host, "saved, listed 1:a 2:b 3:d",
            [code] {
              return "(select list(V, ' ') from (select SEQUENCIAL || ':' || PATH as V from CPD where CPG_CODIGO = '" +
                     *code + "' order by SEQUENCIAL))";
            },
            "1:a 2:b 3:d");
}

class PayableNumberingHost : public HostRowsTest {};

TEST_F(PayableNumberingHost, ANewInstalmentTakesNoNumberOfAStoredOneDeletedInTheEdit) {
  HostRowTable table;
  int index = 0;
  for (const Case& c : Cases()) AddCase(table, c, index++);
  AddDocumentCase(table, index++);
  ExpectRows(kRows, table);
}

}  // namespace
