// The Delete of a payable's instalment and of its expense line, which the payable's Post sums,
// through the public header alone, with the company's withheld taxes online (ISS of each payable,
// each in a month of its own). From the payable's browse state the deletion is written at once with
// the payable's VALOR and VALORBRUTO taken from its stored rows, its audit row and its tax payables
// rebuilt, or refused with nothing changed and the row still listed: when the stored rows
// would then fail the Post's sums, and while another change of the payable is pending. From its
// edit, and on a new payable, it is a change of that edit: its audit row at once, the rest with the
// payable's Post and its checks, or given up by its Cancel. Each answer of the library is checked
// against isql-fb on the same database, once the facade has closed it.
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

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Beside the plain host company's rows: expense class 4.02, result centres 01 and 02, the ISS
// supplier 000901 and its payment on day 10, and the settings that rebuild the withheld-tax
// payables at each save.
const std::string kRows =
    kHostPlainCompanyRows +
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Frete', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000901', 'Prefeitura', '46395000000139');"
    "insert into SLE (DATA, DIAPGTOISS) values ('2000-01-01', 10);"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TRIBUTOSONLINE', '1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'RETEMIMPOSTOS', '1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'FRN_ISS', '000901');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TDC_ISS', 'GUI');";

// A payable's rows: its instalments' values (due a month apart) and its expense lines' (class
// 4.01 centre 01, 4.02 centre 01, 4.01 centre 02); without lines it has class 4.01.
struct Shape {
  std::vector<double> instalments, lines;
};
const Shape kClass{{30, 60}, {}};
const Shape kClassSingle{{90}, {}};
const Shape kLines{{30, 60}, {30, 60}};
const Shape kLinesSingle{{90}, {90}};
const Shape kLinesAndZero{{30, 60}, {30, 60, 0}};

enum class Child { Instalment, Line };
// The payable's state at the Delete: stored and found (browse), stored and edited, new.
enum class State { Browse, Edit, New };
// Then: nothing (browse), the payable's Post (and its Cancel when refused), or its Cancel.
enum class Then { Nothing, Post, Cancel };
// A change pending beside the row deleted: none, the first instalment's value made 25, the first
// expense line's made 90, the deleted row's own value made 50 (before the Delete).
enum class Beside { None, FirstInstalment, FirstLine, OwnRow };

struct PayableModules {
  IPtr<daruz::IContasaPagar> payable;
  IPtr<daruz::IVencimentosaPagar> instalments;
  IPtr<daruz::IDespesasaPagar> lines;

  explicit PayableModules(daruz::IFinanceiro& f)
      : payable(f.GetContasaPagar()), instalments(payable->GetVencimentosaPagar()), lines(payable->GetDespesasaPagar()) {}

  // The payable tagged Tag issued Issued with ISS 5 withheld and the rows of Shape.
  void Append(const std::u16string& tag, daruz::TDateTime issued, const Shape& shape) const {
    AppendHostPayable(*payable, tag, shape.lines.empty() ? u"4.01" : u"", issued);
    payable->SetISSValor(5);
    daruz::TDateTime due = issued + 30;
    for (const double value : shape.instalments) {
      instalments->Append();
      instalments->SetVencimento(due);
      instalments->SetValor(value);
      instalments->Post();
      due += 31;
    }
    const char16_t* const classes[] = {u"4.01", u"4.02", u"4.01"};
    const char16_t* const centres[] = {u"01", u"01", u"02"};
    for (std::size_t i = 0; i < shape.lines.size(); ++i) {
      lines->Append();
      lines->SetDespesa(classes[i]);
      lines->SetEstabelecimento(u"01");
      lines->SetCentroResultados(centres[i]);
      lines->SetValor(shape.lines[i]);
      lines->Post();
    }
  }
  // To the first row of Module whose value is Value.
  template <class M>
  static void Go(M& module, double value) {
    for (module.First(); !module.Eof() && module.GetValor() != value; module.Next()) {
    }
  }
  template <class M>
  static void EditValue(M& module, double from, double to) {
    Go(module, from);
    module.Edit();
    module.SetValor(to);
    module.Post();
  }
  // "listed <instalments> / <expense lines>, value <VALOR>:<VALORBRUTO>" as the modules hold them.
  std::string Listed() const {
    return "listed " +
           ::Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return Number(m.GetValor()); }) + " / " +
           ::Listed<daruz::IDespesasaPagar>(*lines, [](auto& m) { return Number(m.GetValor()); }) + ", value " +
           Number(payable->GetValor()) + ":" + Number(payable->GetValorBruto());
  }
};

// isql-fb's "<instalments> / <expense lines>, <VALOR>:<VALORBRUTO> (none: no payable), taxes=<the
// values of its withheld-tax payables>, audit <its instalments' deletion audit rows>" of the
// payable of code Code.
std::string Stored(const std::string& code) {
  const std::string c = "'" + code + "'";
  const auto list = [&c](const std::string& table) {
    return "(select coalesce(list(V, ' '), '') from (select cast(VALOR as integer) as V from " + table +
           " where CPG_CODIGO = " + c + " order by 1))";
  };
  return list("VCP") + " || ' / ' || " + list("DCP") +
         " || ', ' || coalesce((select cast(VALOR as integer) || ':' || cast(VALORBRUTO as integer) from CPG where "
         "CODIGO = " + c + "), 'none') || ', taxes=' || "
         "(select coalesce(list(cast(t.VALOR as integer), ' '), '') from VIC v join CPG t on t.EMP_CODIGO = "
         "v.EMP_CODIGO and t.CODIGO = v.CPG_IMPOSTO where v.CPG_ORIGEM = " + c + ") || ', audit ' || "
         "(select count(*) from AUD where MODULO = 'VCP' and OPERACAO = 'E' and CHAVE = " + c + ")";
}

struct Case {
  const char* name;
  Child child;
  State state;
  Shape shape;
  // The value of the row deleted.
  double deleted;
  Beside beside;
  Then then;
  std::string hostAnswer, stored;
};

// The row of Case c, its payable issued in the month Index after March 2024.
void AddCase(HostRowTable& table, const Case& c, int index) {
  const std::string tag = "CPG-" + std::to_string(index);
  const auto code = std::make_shared<std::string>();
  auto host = [c, tag, index, code](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Append(daruz::FromUtf8(tag), kMarch2024 + 31 * index, c.shape);
    if (c.state != State::New) p.payable->Post();
    if (c.state == State::Edit) p.payable->Edit(false);
    *code = U8(p.payable->GetCodigo());
    if (c.beside == Beside::FirstInstalment) PayableModules::EditValue(*p.instalments, 30, 25);
    if (c.beside == Beside::FirstLine) PayableModules::EditValue(*p.lines, 30, 90);
    std::string answer;
    if (c.child == Child::Instalment) {
      if (c.beside == Beside::OwnRow) PayableModules::EditValue(*p.instalments, c.deleted, 50);
      PayableModules::Go(*p.instalments, c.beside == Beside::OwnRow ? 50 : c.deleted);
      answer = RefusalLine([&] { p.instalments->Delete(); });
    } else {
      PayableModules::Go(*p.lines, c.deleted);
      answer = RefusalLine([&] { p.lines->Delete(); });
    }
    if (c.then == Then::Post) {
      const std::string post = RefusalLine([&] { p.payable->Post(); });
      answer += ", " + post;
      if (post != "saved") p.payable->Cancel();
    } else if (c.then == Then::Cancel) {
      p.payable->Cancel();
    }
    return answer + ", " + p.Listed();
  };
  table.Add(c.name, host, c.hostAnswer, [code] { return Stored(*code); }, c.stored);
}

const std::string kUnbalanced = "Soma dos vencimentos difere da soma das despesas do Contas a Pagar. ";
const std::string kZero = "Valor dos vencimentos do Contas a Pagar está zerado.";
const std::string kPendingInstalments =
    "As linhas de Vencimento do Contas a Pagar são gravadas pelo Post de Documento do Contas a Pagar: grave-o ou "
    "cancele-o antes.";
const std::string kPendingLines =
    "As linhas de Despesas do Contas a Pagar são gravadas pelo Post de Documento do Contas a Pagar: grave-o ou "
    "cancele-o antes.";

const std::vector<Case>& Cases() {
  using enum Child;
  using enum State;
  using enum Beside;
  using enum Then;
  static const std::vector<Case> cases = {
      // An instalment from the payable's browse state.
      {"an instalment, browse", Instalment, Browse, kClass, 60, None, Nothing, "saved, listed 30 / , value 30:35",
       "30 / , 30:35, taxes=5, audit 1"},
      {"an instalment edited in the cache, browse", Instalment, Browse, kClass, 60, OwnRow, Nothing,
       "saved, listed 30 / , value 30:35", "30 / , 30:35, taxes=5, audit 1"},
      {"an instalment of a payable with expense lines, browse", Instalment, Browse, kLines, 60, None, Nothing,
       kUnbalanced + ", listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"the last instalment, browse", Instalment, Browse, kClassSingle, 90, None, Nothing,
       kZero + ", listed 90 / , value 90:95", "90 / , 90:95, taxes=5, audit 0"},
      {"an instalment beside another's change, browse", Instalment, Browse, kClass, 60, FirstInstalment, Nothing,
       kPendingInstalments + ", listed 25 60 / , value 90:95", "30 60 / , 90:95, taxes=5, audit 0"},
      {"an instalment beside an expense line's change, browse", Instalment, Browse, kLinesAndZero, 60, FirstLine,
       Nothing, kPendingInstalments + ", listed 30 60 / 90 60 0, value 90:95",
       "30 60 / 0 30 60, 90:95, taxes=5, audit 0"},
      // An instalment from the payable's edit.
      {"an instalment, edit, Post", Instalment, Edit, kClass, 60, None, Post, "saved, saved, listed 30 / , value 30:35",
       "30 / , 30:35, taxes=5, audit 1"},
      {"an instalment, edit, Cancel", Instalment, Edit, kClass, 60, None, Cancel,
       "saved, listed 30 60 / , value 90:95", "30 60 / , 90:95, taxes=5, audit 1"},
      {"an instalment of a payable with expense lines, edit, Post", Instalment, Edit, kLines, 60, None, Post,
       "saved, " + kUnbalanced + ", listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 1"},
      {"the last instalment, edit, Post", Instalment, Edit, kClassSingle, 90, None, Post,
       "saved, " + kZero + ", listed 90 / , value 90:95", "90 / , 90:95, taxes=5, audit 1"},
      {"an instalment beside another's change, edit, Post", Instalment, Edit, kClass, 60, FirstInstalment, Post,
       "saved, saved, listed 25 / , value 25:30", "25 / , 25:30, taxes=5, audit 1"},
      // An instalment of a new payable.
      {"an instalment, new, Post", Instalment, New, kClass, 60, None, Post, "saved, saved, listed 30 / , value 30:35",
       "30 / , 30:35, taxes=5, audit 1"},
      {"an instalment of a payable with expense lines, new, Post", Instalment, New, kLines, 60, None, Post,
       "saved, " + kUnbalanced + ", listed  / , value 0:0", " / , none, taxes=, audit 1"},
      {"the last instalment, new, Post", Instalment, New, kClassSingle, 90, None, Post,
       "saved, " + kZero + ", listed  / , value 0:0", " / , none, taxes=, audit 1"},
      {"an instalment beside another's change, new, Post", Instalment, New, kClass, 60, FirstInstalment, Post,
       "saved, saved, listed 25 / , value 25:30", "25 / , 25:30, taxes=5, audit 1"},
      // An expense line from the payable's browse state.
      {"an expense line of nothing, browse", Line, Browse, kLinesAndZero, 0, None, Nothing,
       "saved, listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"an expense line, browse", Line, Browse, kLines, 60, None, Nothing,
       kUnbalanced + ", listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"the last expense line, browse", Line, Browse, kLinesSingle, 90, None, Nothing,
       kUnbalanced + ", listed 90 / 90, value 90:95", "90 / 90, 90:95, taxes=5, audit 0"},
      {"an expense line beside an instalment's change, browse", Line, Browse, kLinesAndZero, 0, FirstInstalment,
       Nothing, kPendingLines + ", listed 25 60 / 30 60 0, value 90:95", "30 60 / 0 30 60, 90:95, taxes=5, audit 0"},
      // An expense line from the payable's edit.
      {"an expense line of nothing, edit, Post", Line, Edit, kLinesAndZero, 0, None, Post,
       "saved, saved, listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"an expense line, edit, Cancel", Line, Edit, kLines, 60, None, Cancel,
       "saved, listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"an expense line, edit, Post", Line, Edit, kLines, 60, None, Post,
       "saved, " + kUnbalanced + ", listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"the last expense line, edit, Post", Line, Edit, kLinesSingle, 90, None, Post,
       "saved, " + kUnbalanced + ", listed 90 / 90, value 90:95", "90 / 90, 90:95, taxes=5, audit 0"},
      {"an expense line beside another's change, edit, Post", Line, Edit, kLines, 60, FirstLine, Post,
       "saved, saved, listed 30 60 / 90, value 90:95", "30 60 / 90, 90:95, taxes=5, audit 0"},
      // An expense line of a new payable.
      {"an expense line of nothing, new, Post", Line, New, kLinesAndZero, 0, None, Post,
       "saved, saved, listed 30 60 / 30 60, value 90:95", "30 60 / 30 60, 90:95, taxes=5, audit 0"},
      {"an expense line, new, Post", Line, New, kLines, 60, None, Post,
       "saved, " + kUnbalanced + ", listed  / , value 0:0", " / , none, taxes=, audit 0"},
      {"the last expense line, new, Post", Line, New, kLinesSingle, 90, None, Post,
       "saved, " + kUnbalanced + ", listed  / , value 0:0", " / , none, taxes=, audit 0"},
      {"an expense line beside another's change, new, Post", Line, New, kLines, 60, FirstLine, Post,
       "saved, saved, listed 30 60 / 90, value 90:95", "30 60 / 90, 90:95, taxes=5, audit 0"},
  };
  return cases;
}

// Two kept modules of one payable of instalments 30, 60 and 10: the second deletes 10 from its
// browse state, then the first, still holding all three, deletes 60: the payable's VALOR is its
// stored instalments' sum, not the rows the first held.
void AddOlderRowsCase(HostRowTable& table, int index) {
  const std::string tag = "CPG-" + std::to_string(index);
  const auto code = std::make_shared<std::string>();
  auto host = [tag, index, code](daruz::IFinanceiro& f) {
    const PayableModules first(f);
    first.Append(daruz::FromUtf8(tag), kMarch2024 + 31 * index, Shape{{30, 60, 10}, {}});
    first.payable->Post();
    *code = U8(first.payable->GetCodigo());
    const PayableModules second(f);
    second.payable->Find(first.payable->GetCodigo());
    PayableModules::Go(*second.instalments, 10);
    std::string answer = RefusalLine([&] { second.instalments->Delete(); });
    PayableModules::Go(*first.instalments, 60);
    answer += ", " + RefusalLine([&] { first.instalments->Delete(); });
    return answer + ", " + first.Listed();
  };
  table.Add("an instalment of rows held older, browse", host, "saved, saved, listed 30 10 / , value 30:35",
            [code] { return Stored(*code); }, "30 / , 30:35, taxes=5, audit 2");
}

// Two kept modules of one payable of instalments 30 and 60: the second adds an instalment of 30
// within its edit and posts it (VALOR 120), then the first, still holding 30 and 60 and VALOR 90,
// deletes its 30 from its browse state: the VALOR stored is the stored instalments' sum, 90 again,
// which the first already showed.
void AddOlderTotalCase(HostRowTable& table, int index) {
  const std::string tag = "CPG-" + std::to_string(index);
  const auto code = std::make_shared<std::string>();
  auto host = [tag, index, code](daruz::IFinanceiro& f) {
    const PayableModules first(f);
    first.Append(daruz::FromUtf8(tag), kMarch2024 + 31 * index, kClass);
    first.payable->Post();
    *code = U8(first.payable->GetCodigo());
    const PayableModules second(f);
    second.payable->Find(first.payable->GetCodigo());
    second.payable->Edit(false);
    second.instalments->Append();
    second.instalments->SetVencimento(kMarch2024 + 31 * index + 100);
    second.instalments->SetValor(30);
    second.instalments->Post();
    std::string answer = RefusalLine([&] { second.payable->Post(); });
    PayableModules::Go(*first.instalments, 30);
    answer += ", " + RefusalLine([&] { first.instalments->Delete(); });
    return answer + ", " + first.Listed();
  };
  table.Add("an instalment of a total held older, browse", host, "saved, saved, listed 60 / , value 90:95",
            [code] { return Stored(*code); }, "30 60 / , 90:95, taxes=5, audit 1");
}

// Inside the host's transaction an instalment is deleted from the payable's browse state; the
// host's Rollback takes back the deletion, the totals and the removal of the tax payables: the
// module lists the row and the totals as they were, stored so.
void AddRolledBackCase(HostRowTable& table, int index) {
  const std::string tag = "CPG-" + std::to_string(index);
  const auto code = std::make_shared<std::string>();
  auto host = [tag, index, code](daruz::IFinanceiro& f) {
    const PayableModules p(f);
    p.Append(daruz::FromUtf8(tag), kMarch2024 + 31 * index, kClass);
    p.payable->Post();
    *code = U8(p.payable->GetCodigo());
    f.StartTransaction();
    PayableModules::Go(*p.instalments, 60);
    std::string answer = RefusalLine([&] { p.instalments->Delete(); });
    answer += ", " + p.Listed();
    f.Rollback();
    return answer + ", " + p.Listed();
  };
  table.Add("an instalment, browse, in the host's transaction rolled back", host,
            "saved, listed 30 / , value 30:35, listed 30 60 / , value 90:95", [code] { return Stored(*code); },
            "30 60 / , 90:95, taxes=5, audit 0");
}

class PayableDeletionHost : public HostRowsTest {};

TEST_F(PayableDeletionHost, APayablesInstalmentOrExpenseLineIsDeletedWithThePayablesChecks) {
  HostRowTable table;
  int index = 0;
  for (const Case& c : Cases()) AddCase(table, c, index++);
  AddOlderRowsCase(table, index++);
  AddOlderTotalCase(table, index++);
  AddRolledBackCase(table, index++);
  ExpectRows(kRows, table);
}

}  // namespace
