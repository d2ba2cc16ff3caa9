// The withheld-tax payables a payable shares with the other payables of its month, through the
// public header alone, with the company's taxes online and grouped: one ISS tax payable for every
// payable issued in the month, one PIS/COFINS/CSLL tax payable for every instalment due in the
// month. Payables A and B of one month are stored, then one row of A is deleted at once (from A's
// browse state, or through the instalments the facade hands out alone): the tax payables of A's
// months are rebuilt in the deletion's unit, so that B, and A, keep the tax payables and links
// their Post would store; a settled tax payable is left as it is. Each answer of the library is
// checked against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "RandomSequence.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Beside the plain host company's rows: expense class 4.02, result centres 01 and 02, the ISS
// collector 000901 (paid on day 10) and the PIS/COFINS/CSLL collector 000902, financial account CX
// for the settlements, and the settings that rebuild the withheld-tax payables at each save.
const std::string kRows =
    kHostPlainCompanyRows +
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Frete', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000901', 'Prefeitura', '46395000000139');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000902', 'Receita', '00394460000141');"
    "insert into SLE (DATA, DIAPGTOISS) values ('2000-01-01', 10);"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TRIBUTOSONLINE', '1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'RETEMIMPOSTOS', '1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'FRN_ISS', '000901');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TDC_ISS', 'GUI');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'FRN_PIS', '000902');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TDC_PIS', 'DRF');";

// One payable of the month: its instalments (days after the issue date, value), its expense lines'
// values (classes 4.01 centre 01, 4.02 centre 01, 4.01 centre 02; none: class 4.01 centre 01) and
// the ISS and PIS/COFINS/CSLL it withholds.
struct Side {
  std::vector<std::pair<int, double>> instalments;
  std::vector<double> lines;
  double iss = 0, pis = 0;
};

// How A's row is deleted: its instalment of 60 from A's browse state, the same after its due date
// was moved 31 days on in the module's cache, through the instalments the facade hands out alone;
// or its expense line of 0 from A's browse state.
enum class Deletion { Browse, MovedThenBrowse, Alone, LineBrowse };

struct Case {
  const char* name;
  Side a, b;
  Deletion deletion;
  // The month's ISS tax payable is settled in full before the deletion.
  bool settled;
  std::string hostAnswer, stored;
};

// Appends and posts the payable tagged Tag issued Issued with the rows of Side.
void Save(daruz::IContasaPagar& payable, const std::u16string& tag, daruz::TDateTime issued, const Side& side) {
  AppendHostPayable(payable, tag, side.lines.empty() ? u"4.01" : u"", issued);
  payable.SetISSValor(side.iss);
  if (side.pis != 0) payable.SetPISCOFINSCSLLValor(side.pis);
  IPtr<daruz::IVencimentosaPagar> instalments = payable.GetVencimentosaPagar();
  for (const auto& [days, value] : side.instalments) {
    instalments->Append();
    instalments->SetVencimento(issued + days);
    instalments->SetValor(value);
    instalments->Post();
  }
  IPtr<daruz::IDespesasaPagar> lines = payable.GetDespesasaPagar();
  const char16_t* const classes[] = {u"4.01", u"4.02", u"4.01"};
  const char16_t* const centres[] = {u"01", u"01", u"02"};
  for (std::size_t i = 0; i < side.lines.size(); ++i) {
    lines->Append();
    lines->SetDespesa(classes[i]);
    lines->SetEstabelecimento(u"01");
    lines->SetCentroResultados(centres[i]);
    lines->SetValor(side.lines[i]);
    lines->Post();
  }
  payable.Post();
}

// Settles in full the one open ISS tax payable of the payables issued Issued (the ISS collector's).
void SettleTaxPayable(daruz::IFinanceiro& f, daruz::TDateTime issued) {
  IPtr<daruz::IContasaPagar> tax = f.GetContasaPagar();
  const std::u16string code = tax->FindContasaPagarEmAberto(u"000901", issued);
  IPtr<daruz::IVencimentosaPagar> instalments = tax->GetVencimentosaPagar();
  instalments->First();
  IPtr<daruz::IBaixaVencimentoaPagar> settlement = f.GetBaixaVencimentoaPagar();
  settlement->SetLAN_ContaFinanceira(u"CX");
  settlement->Append();
  settlement->SetCPG_Codigo(code);
  settlement->SetDataVencimento(instalments->GetVencimento());
  settlement->SetSequencialVencimento(instalments->GetSequencial());
  settlement->SetData(instalments->GetVencimento());
  settlement->SetValor(instalments->GetValor());
  settlement->Post();
}

// To the first row of Module whose value is Value.
template <class M>
void Go(M& module, double value) {
  for (module.First(); !module.Eof() && module.GetValor() != value; module.Next()) {
  }
}

// isql-fb's "A <VALOR>:<VALORBRUTO>:<ISSVALOR> B <…>, <tax payables>" of payables A and B tagged
// Tag, each tax payable of their issue date as "<letter><value>[s: settled]@<due month><<the
// payables it links of A and B>/<its expense lines>", in order.
std::string Stored(const std::string& tag) {
  const std::string a = "'A" + tag + "'", b = "'B" + tag + "'";
  const auto linked = [](const std::string& document, const std::string& letter) {
    return "trim(iif(exists(select 1 from VIC v join CPG o on o.EMP_CODIGO = v.EMP_CODIGO and o.CODIGO = "
           "v.CPG_ORIGEM where v.EMP_CODIGO = t.EMP_CODIGO and v.CPG_IMPOSTO = t.CODIGO and o.DOCUMENTO = " + document +
           "), '" + letter + "', ''))";
  };
  return "(select list(V, ' ') from (select substring(DOCUMENTO from 1 for 1) || ' ' || cast(VALOR as integer) || "
         "':' || cast(VALORBRUTO as integer) || ':' || cast(ISSVALOR as integer) as V from CPG where DOCUMENTO in (" +
         a + ", " + b + ") order by DOCUMENTO)) || ', ' || "
         "(select coalesce(list(V, ' '), '') from (select t.ORIGEMCPG || cast(t.VALOR as integer) || "
         "trim(iif(exists(select 1 from BVP p where p.EMP_CODIGO = t.EMP_CODIGO and p.VCP_CPG_CODIGO = t.CODIGO and "
         "p.DTCANCEL is null), 's', '')) || '@' || "
         "coalesce((select min(extract(month from d.DATA)) from VCP d where d.EMP_CODIGO = t.EMP_CODIGO and "
         "d.CPG_CODIGO = t.CODIGO), 0) || '<' || " +
         linked(a, "A") + " || " + linked(b, "B") +
         " || '/' || (select count(*) from DCP l where l.EMP_CODIGO = t.EMP_CODIGO and l.CPG_CODIGO = t.CODIGO) as V "
         "from CPG t where t.ORIGEMCPG in ('S', 'P') and t.DTEMISSAO = (select DTEMISSAO from CPG where DOCUMENTO = " +
         a + ") order by 1))";
}

// The row of Case c, its payables issued Index hundred days after 01/03/2024 (no month of one row's
// issue or instalments is another's).
void AddCase(HostRowTable& table, const Case& c, int index) {
  const std::string tag = std::to_string(index);
  const daruz::TDateTime issued = kMarch2024 + 100 * index;
  auto host = [c, tag, issued](daruz::IFinanceiro& f) {
    IPtr<daruz::IContasaPagar> a = f.GetContasaPagar();
    IPtr<daruz::IContasaPagar> b = f.GetContasaPagar();
    Save(*a, daruz::FromUtf8("A" + tag), issued, c.a);
    Save(*b, daruz::FromUtf8("B" + tag), issued, c.b);
    if (c.settled) SettleTaxPayable(f, issued);
    IPtr<daruz::IVencimentosaPagar> instalments = a->GetVencimentosaPagar();
    IPtr<daruz::IDespesasaPagar> lines = a->GetDespesasaPagar();
    std::string answer;
    switch (c.deletion) {
      case Deletion::Browse:
        Go(*instalments, 60);
        answer = RefusalLine([&] { instalments->Delete(); });
        break;
      case Deletion::MovedThenBrowse:
        Go(*instalments, 60);
        instalments->Edit();
        instalments->SetVencimento(instalments->GetVencimento() + 31);
        instalments->Post();
        answer = RefusalLine([&] { instalments->Delete(); });
        break;
      case Deletion::Alone: {
        Go(*instalments, 60);
        IPtr<daruz::IVencimentosaPagar> alone = f.GetVencimentosaPagar();
        alone->Find(a->GetCodigo(), instalments->GetVencimento(), instalments->GetSequencial());
        return RefusalLine([&] { alone->Delete(); });
      }
      case Deletion::LineBrowse:
        Go(*lines, 0);
        answer = RefusalLine([&] { lines->Delete(); });
        break;
    }
    return answer + ", listed " +
           Listed<daruz::IVencimentosaPagar>(*instalments, [](auto& m) { return Number(m.GetValor()); }) + " / " +
           Listed<daruz::IDespesasaPagar>(*lines, [](auto& m) { return Number(m.GetValor()); }) + ", value " +
           Number(a->GetValor()) + ":" + Number(a->GetValorBruto());
  };
  table.Add(c.name, host, c.hostAnswer, [tag] { return Stored(tag); }, c.stored);
}

const std::vector<Case>& Cases() {
  using enum Deletion;
  // A: instalments of 30 and 60 due a month apart, ISS 5; B: one instalment of 100, ISS 7.
  const Side a{{{30, 30}, {61, 60}}, {}, 5, 0};
  const Side b{{{30, 100}}, {}, 7, 0};
  // The same withholding PIS/COFINS/CSLL besides, B's instalment due with A's instalment of 60.
  const Side aPis{{{30, 30}, {61, 60}}, {}, 5, 3};
  const Side bPis{{{61, 100}}, {}, 7, 2};
  // A of expense lines of 30, 60 and 0.
  const Side aLines{{{30, 30}, {61, 60}}, {30, 60, 0}, 5, 0};
  static const std::vector<Case> cases = {
      // Issued 01/03/2024: ISS due 10/04.
      {"an instalment, browse", a, b, Browse, false, "saved, listed 30 / , value 30:35",
       "A 30:35:5 B 100:107:7, S12@4<AB/1"},
      // Issued 09/06/2024: ISS due 10/07. The payable's VALOR waits for its Post.
      {"an instalment through the instalments handed out alone", a, b, Alone, false, "saved",
       "A 90:95:5 B 100:107:7, S12@7<AB/1"},
      // Issued 17/09/2024: ISS due 10/10, settled: it keeps B's link and its value, A's goes.
      {"an instalment, browse, the month's tax payable settled", a, b, Browse, true, "saved, listed 30 / , value 30:35",
       "A 30:35:5 B 100:107:7, S12s@10<B/1"},
      // Issued 26/12/2024: ISS due 10/01/2025; PIS/COFINS/CSLL of A's instalment of 30 due 25/01
      // (all of A's 3 now) on 15/02, of B's due 25/02 with A's deleted one on 15/03 (B's 2 alone).
      {"an instalment of a payable withholding PIS/COFINS/CSLL besides ISS, browse", aPis, bPis, Browse, false,
       "saved, listed 30 / , value 30:38", "A 30:38:5 B 100:109:7, P2@3<B/1 P3@2<A/1 S12@1<AB/1"},
      // Issued 05/04/2025: ISS due 10/05; PIS/COFINS/CSLL of A's 30 due 05/05 on 31/05, of B's due
      // 05/06 on 30/06, where A's deleted instalment was stored (moved to July in the cache alone).
      {"an instalment moved to another month in the cache, browse", aPis, bPis, MovedThenBrowse, false,
       "saved, listed 30 / , value 30:38", "A 30:38:5 B 100:109:7, P2@6<B/1 P3@5<A/1 S12@5<AB/1"},
      // Issued 14/07/2025: ISS due 10/08, its lines those of A's lines that stay and B's class.
      {"an expense line of nothing, browse", aLines, b, LineBrowse, false, "saved, listed 30 60 / 30 60, value 90:95",
       "A 90:95:5 B 100:107:7, S12@8<AB/2"},
  };
  return cases;
}

class SharedTaxHost : public HostRowsTest {};

TEST_F(SharedTaxHost, ADeletionAtOnceRebuildsTheTaxPayablesOfEveryPayableOfItsMonths) {
  HostRowTable table;
  int index = 0;
  for (const Case& c : Cases()) AddCase(table, c, index++);
  ExpectRows(kRows, table);
}

// Random sequences on kept payables of two months sharing their months' ISS tax payable: new
// payables saved, instalments deleted from a payable's browse state or through the instalments
// the facade hands out alone, a payable's ISS changed and posted, a payable deleted. After every
// step the test's own attachment finds, for each month, the ISS tax payables worth the ISS its
// stored payables withhold and every payable withholding ISS linked to one; once the facade has
// closed the file isql-fb finds the same.
class RandomSharedTaxHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

// "<tax payables' ISS>:<payables' ISS>:<payables withholding ISS linked to no tax payable>" of the
// payables issued Issued.
std::string MonthTaxes(daruz::TDateTime issued) {
  const std::string day = "dateadd(" + std::to_string(static_cast<int>(issued - kMarch2024)) +
                          " day to date '2024-03-01')";
  return "select (select cast(coalesce(sum(VALOR), 0) as integer) from CPG where FRN_CODIGO = '000901' and "
         "ORIGEMCPG <> 'O' and DTEMISSAO = " + day + ") || ':' || (select cast(coalesce(sum(ISSVALOR), 0) as integer) "
         "from CPG where ORIGEMCPG = 'O' and DTEMISSAO = " + day + ") || ':' || (select count(*) from CPG o where "
         "o.ORIGEMCPG = 'O' and o.ISSVALOR > 0 and o.DTEMISSAO = " + day + " and not exists (select 1 from VIC v join "
         "CPG t on t.EMP_CODIGO = v.EMP_CODIGO and t.CODIGO = v.CPG_IMPOSTO where v.EMP_CODIGO = o.EMP_CODIGO and "
         "v.CPG_ORIGEM = o.CODIGO and t.FRN_CODIGO = '000901')) from rdb$database";
}

TEST_P(RandomSharedTaxHost, EveryPayableOfTheMonthKeepsItsISSTaxPayableWhateverIsDeletedBesideIt) {
  random_host::Random random(GetParam());
  EmbeddedDatabase database(SchemaScripts() + kRows);
  const daruz::TDateTime months[] = {kMarch2024, kMarch2024 + 31};
  struct Payable {
    IPtr<daruz::IContasaPagar> module;
    int month;
    int iss;
    std::vector<int> instalments;  // values
  };
  std::vector<Payable> payables;
  std::string trace = "seed " + std::to_string(GetParam());
  const auto expected = [&](int month) {
    int iss = 0;
    for (const Payable& p : payables)
      if (p.month == month) iss += p.iss;
    return std::to_string(iss) + ":" + std::to_string(iss) + ":0";
  };
  {
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    for (int step = 0, saved = 0; step < 24; ++step) {
      const int action = payables.size() < 2 ? 0 : static_cast<int>(random.Below(100));
      if (action < 30 && payables.size() < 6) {
        Payable p{facade->GetContasaPagar(), static_cast<int>(random.Below(2)), 1 + static_cast<int>(random.Below(9)), {}};
        Side side{{}, {}, static_cast<double>(p.iss), 0};
        const int count = 1 + static_cast<int>(random.Below(3));
        for (int i = 0; i < count; ++i) {
          p.instalments.push_back(10 * (1 + static_cast<int>(random.Below(10))) + i);
          side.instalments.push_back({30 + 31 * i, p.instalments.back()});
        }
        trace += "\n  saved P" + std::to_string(saved) + " month " + std::to_string(p.month) + " ISS " +
                 std::to_string(p.iss) + " instalments " + std::to_string(count);
        Save(*p.module, daruz::FromUtf8("P" + std::to_string(saved++)), months[p.month], side);
        payables.push_back(std::move(p));
      } else {
        const std::size_t at = random.Below(payables.size());
        Payable& p = payables[at];
        IPtr<daruz::IVencimentosaPagar> instalments = p.module->GetVencimentosaPagar();
        if (action < 70 && p.instalments.size() > 1) {
          const std::size_t row = random.Below(p.instalments.size());
          const bool alone = random.Chance(50);
          trace += "\n  payable " + std::to_string(at) + ": instalment of " + std::to_string(p.instalments[row]) +
                   (alone ? " deleted alone" : " deleted from browse state");
          Go(*instalments, p.instalments[row]);
          if (alone) {
            IPtr<daruz::IVencimentosaPagar> separate = facade->GetVencimentosaPagar();
            ASSERT_TRUE(separate->Find(p.module->GetCodigo(), instalments->GetVencimento(), instalments->GetSequencial()));
            EXPECT_EQ(RefusalLine([&] { separate->Delete(); }), "saved") << trace;
          } else {
            EXPECT_EQ(RefusalLine([&] { instalments->Delete(); }), "saved") << trace;
          }
          p.instalments.erase(p.instalments.begin() + static_cast<std::ptrdiff_t>(row));
        } else if (action < 85) {
          p.iss = static_cast<int>(random.Below(10));
          trace += "\n  payable " + std::to_string(at) + ": ISS " + std::to_string(p.iss);
          p.module->Edit();
          p.module->SetISSValor(p.iss);
          EXPECT_EQ(RefusalLine([&] { p.module->Post(); }), "saved") << trace;
        } else {
          trace += "\n  payable " + std::to_string(at) + " deleted";
          EXPECT_EQ(RefusalLine([&] { p.module->Delete(); }), "saved") << trace;
          payables.erase(payables.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
      for (int month = 0; month < 2; ++month)
        EXPECT_EQ(database.QueryText(MonthTaxes(months[month])), expected(month)) << "month " << month << trace;
    }
    facade->Close();
  }
  database.Detach();
  std::vector<HostRow> rows;
  for (int month = 0; month < 2; ++month) {
    std::string sql = MonthTaxes(months[month]);
    sql = sql.substr(std::string("select ").size(), sql.size() - std::string("select ").size() - std::string(" from rdb$database").size());
    rows.push_back({"month " + std::to_string(month), nullptr, "", sql, expected(month)});
  }
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(answers[i], rows[i].isqlAnswer) << rows[i].name << "\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSharedTaxHost, ::testing::ValuesIn(random_host::Seeds()), random_host::SeedName);

}  // namespace
