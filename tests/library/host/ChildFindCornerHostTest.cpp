// A child's finds at their corners, through the public header alone: a payable instalment's
// FindByValue answers for the payable the module is on; a set Find of the apportionments shows its
// rows only until a whole-key Find, a read of the receivable or an Open; a due date given with a
// time of day finds the instalment of that day; a payment term's bare number names the term's code
// also while rows are pending. Each answer is checked against isql-fb on the same database, once
// the facade has closed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024
constexpr daruz::TDateTime kNoon = 0.5;         // a time of day, in days

// Beside the plain host company's rows: result centres 01 and 02, service 1 in modality 01;
// payables PA and PB of supplier 000001 (CNPJ 11444777000161), each with one instalment due
// 01/04/2024, of 100 and of 70; payment terms 0001 and 0002 with an instalment of 30 days each.
const std::string kRows =
    kHostPlainCompanyRows +
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Servico');"
    "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, DOCUMENTO, DTEMISSAO, "
    "  VALOR, VALORBRUTO, EXPORTAXW) "
    "  values ('01', 'PA', '01', '000001', '4.01', '01', 'DA', '2024-03-01', 100, 100, 0);"
    "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) values ('01', 'PA', '2024-04-01', 1, "
    "  100, 0);"
    "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, DOCUMENTO, DTEMISSAO, "
    "  VALOR, VALORBRUTO, EXPORTAXW) "
    "  values ('01', 'PB', '01', '000001', '4.01', '01', 'DB', '2024-03-01', 70, 70, 0);"
    "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) values ('01', 'PB', '2024-04-01', 1, "
    "  70, 0);"
    "insert into TPP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Um');"
    "insert into PPP (EMP_CODIGO, TPP_CODIGO, PRAZO) values ('01', '0001', 30);"
    "insert into TPP (EMP_CODIGO, CODIGO, NOME) values ('01', '0002', 'Dois');"
    "insert into PPP (EMP_CODIGO, TPP_CODIGO, PRAZO) values ('01', '0002', 30);";

class ChildFindCornerHost : public HostRowsTest {};

// "1 <value>" when Find found a row (its value then read), else "0".
template <class Child>
std::string FoundValue(Child& child, const std::function<bool()>& find) {
  const bool found = find();
  return found ? "1 " + Number(child.GetValor()) : "0";
}

// The payable PA found by the payable module; its instalments module holds PA's instalment of 100.
// FindByValue of PB's value and due date answers false (it is another payable's), of PA's true, and
// the module lists PA's instalment again.
TEST_F(ChildFindCornerHost, APayableInstalmentsFindByValueAnswersForItsPayableAlone) {
  const std::vector<HostRow> rows = {
      {"FindByValue of another payable's value, then of the payable's own",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
         IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
         p->Find(u"PA");
         std::string answer = Found(v->FindByValue(u"11444777000161", kApril2024, 70));
         answer += " " + Found(v->FindByValue(u"11444777000161", kApril2024, 100));
         return answer + ", listed " +
                Listed<daruz::IVencimentosaPagar>(*v, [](auto& m) { return Number(m.GetValor()); });
       },
       "0 1, listed 100", "select count(*) from VCP", "2"},
  };
  ExpectRows(kRows, rows);
}

// A receivable stored with apportionments of 60 (centre 01) and 40 (centre 02), found again; a
// Find with the establishment and revenue left empty shows the row of centre 01 alone. Then a
// Find of the other row by its whole key finds it; the receivable's Find of its record, and the
// apportionments' Open with an edit of the row shown pending, show both rows again. The
// receivable's Post stores that edit.
TEST_F(ChildFindCornerHost, ASetFindShowsItsRowsOnlyUntilTheNextFindReadOrOpen) {
  struct Case {
    const char* name;
    // After the set Find: what the host does, and what it answers.
    std::function<std::string(daruz::IContasaReceber&, daruz::IRateiosaReceber&)> then;
    std::string answer, stored;
  };
  const auto listed = [](daruz::IRateiosaReceber& a) {
    std::vector<std::u16string> values;
    for (a.First(); !a.Eof(); a.Next()) values.push_back(daruz::FromUtf8(Number(a.GetValor())));
    std::sort(values.begin(), values.end());
    std::string joined;
    for (const std::u16string& v : values) joined += (joined.empty() ? "" : " ") + U8(v);
    return joined;
  };
  const std::vector<Case> cases = {
      {"a whole-key Find of the row it hides",
       [listed](daruz::IContasaReceber&, daruz::IRateiosaReceber& a) {
         const std::string found = FoundValue(a, [&] { return a.Find(u"01", u"3.02", u"02"); });
         return found + ", listed " + listed(a);
       },
       "1 40, listed 40 60", "40 60"},
      {"the receivable's Find of its record",
       [listed](daruz::IContasaReceber& r, daruz::IRateiosaReceber& a) {
         r.Find(r.GetCodigo());
         return "listed " + listed(a);
       },
       "listed 40 60", "40 60"},
      {"an edit of the row shown, then Open",
       [listed](daruz::IContasaReceber& r, daruz::IRateiosaReceber& a) {
         r.Edit();
         a.First();
         a.Edit();
         a.SetObservacao(u"visto");
         a.Post();
         std::string answer = Found(a.Open());
         answer += ", listed " + listed(a);
         return answer + ", " + Saved([&] { r.Post(); });
       },
       "1, listed 40 60, saved", "40 60:visto"},
  };
  HostRowTable table;
  int tag = 0;
  for (const Case& c : cases) {
    auto code = std::make_shared<std::string>();
    table.Add(
        c.name,
        [&c, code, document = u"NF-" + daruz::FromUtf8(std::to_string(++tag)), listed](daruz::IFinanceiro& f) {
          IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
          IPtr<daruz::IRateiosaReceber> a = r->GetRateiosaReceber();
          FillHostReceivable(*r, u"1", u"01", 100, {}, 100);
          r->SetDocumento(document);
          for (const auto& [centre, value] : {std::pair{u"01", 60}, std::pair{u"02", 40}}) {
            a->Append();
            a->SetEstabelecimento(u"01");
            a->SetCentroDeResultados(centre);
            a->SetReceita(u"3.02");
            a->SetValor(value);
            a->Post();
          }
          r->Post();
          *code = U8(r->GetCodigo());
          r->Find(r->GetCodigo());
          std::string answer = Found(a->Find(u"", u"", u"01"));
          answer += ", listed " + listed(*a) + ", ";
          return answer + c.then(*r, *a);
        },
        "1, listed 60, " + c.answer,
        [code] {
          return "(select list(V, ' ') from (select cast(VALOR as integer) || coalesce(':' || cast(OBS as "
                 "varchar(10)), '') as V from RRR where CRE_CODIGO = '" + *code + "' order by CRS_CODIGO desc))";
        },
        c.stored);
  }
  ExpectRows(kRows, table);
}

// PA's instalment due 01/04/2024 found by a due date of that day at noon: through the payable's
// module on PA (nothing pending, and with a new instalment pending), on PB (the payable then reads
// PA), and through the instalments the facade hands out alone.
TEST_F(ChildFindCornerHost, ADueDateWithATimeOfDayFindsTheInstalmentOfThatDay) {
  struct Case {
    const char* name;
    const char16_t* current;  // the payable found first ("": none)
    bool pending;
  };
  const Case cases[] = {
      {"the payable's instalments, on PA", u"PA", false},
      {"the payable's instalments, on PA with a new instalment pending", u"PA", true},
      {"the payable's instalments, on PB", u"PB", false},
      {"the instalments handed out alone", u"", false},
  };
  std::vector<HostRow> rows;
  for (const Case& c : cases) {
    rows.push_back(
        {c.name,
         [&c](daruz::IFinanceiro& f) {
           IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
           IPtr<daruz::IVencimentosaPagar> v = *c.current ? p->GetVencimentosaPagar() : f.GetVencimentosaPagar();
           if (*c.current) p->Find(c.current);
           if (c.pending) {
             p->Edit();
             v->Append();
             v->SetVencimento(kApril2024 + 30);
             v->SetValor(50);
             v->Post();
           }
           const std::string answer = FoundValue(*v, [&] { return v->Find(u"PA", kApril2024 + kNoon, 1); });
           if (c.pending) p->Cancel();
           return answer;
         },
         "1 100", "select count(*) from VCP where CPG_CODIGO = 'PA'", "1"});
  }
  ExpectRows(kRows, rows);
}

// A payment term's instalment found by the term's code written as a bare number ("1" for 0001),
// with nothing pending and with a new instalment pending for the term's Post, which then stores it.
TEST_F(ChildFindCornerHost, ATermsBareNumberNamesItsCodeWhileRowsArePending) {
  const auto prazo = [](daruz::IParcelasDoPrazoDePagamento& p, const char16_t* code, int days) {
    const bool found = p.Find(code, days);
    return found ? "1 " + std::to_string(p.GetPrazo()) : std::string("0");
  };
  const std::vector<HostRow> rows = {
      {"nothing pending",
       [prazo](daruz::IFinanceiro& f) {
         IPtr<daruz::IPrazoDePagamento> t = f.GetPrazoDepagamento();
         IPtr<daruz::IParcelasDoPrazoDePagamento> p = t->GetParcelas();
         t->Find(u"0002");
         return prazo(*p, u"2", 30);
       },
       "1 30", "(select list(PRAZO, ' ') from PPP where TPP_CODIGO = '0002')", "30"},
      {"an instalment pending",
       [prazo](daruz::IFinanceiro& f) {
         IPtr<daruz::IPrazoDePagamento> t = f.GetPrazoDepagamento();
         IPtr<daruz::IParcelasDoPrazoDePagamento> p = t->GetParcelas();
         t->Find(u"0001");
         t->Edit();
         p->Append();
         p->SetPrazo(60);
         p->Post();
         std::string answer = prazo(*p, u"1", 30);
         answer += ", " + prazo(*p, u"1", 60);
         return answer + ", " + Saved([&] { t->Post(); });
       },
       "1 30, 1 60, saved",
       "(select list(PRAZO, ' ') from (select PRAZO from PPP where TPP_CODIGO = '0001' order by 1))", "30 60"},
  };
  ExpectRows(kRows, rows);
}

}  // namespace
