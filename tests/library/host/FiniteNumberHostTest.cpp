// A date or value that is no finite number (NaN, +infinity, -infinity) neither fills a row nor
// keys a search, through the public header alone: the setters of each family of modules refuse it
// naming the field and keep the value set before; a payable instalment's Find and FindByValue, of
// the payable's child and of the one handed out alone, and a payable settlement's Find refuse it
// with nothing moved, and a Find positions only on the row its key names. Each answer is checked
// against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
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
constexpr daruz::TDateTime kApril1 = 45383;     // 01/04/2024
constexpr daruz::TDateTime kApril2 = 45384;     // 02/04/2024
constexpr daruz::TDateTime kMay1 = 45413;       // 01/05/2024
constexpr daruz::TDateTime kMay15 = 45427;      // 15/05/2024

// Beside the company whose customer withholds ISS (3%) and the supplier: a product and a stock
// centre for the stock and sales rows.
const std::string kRows =
    std::string(kHostCompanyRows) + kHostSupplierRows +
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Produto', 1);"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');";

// What Call answered for each number that is not finite (NaN, +infinity, -infinity), as
// ClassAndMessage gives it; one answer when the three agree, else the three joined by " / ".
std::string NotFinite(const std::function<void(double)>& call) {
  std::vector<std::string> answers;
  for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    answers.push_back(ClassAndMessage([&] { call(value); }));
  if (answers[0] == answers[1] && answers[1] == answers[2]) return answers[0];
  return answers[0] + " / " + answers[1] + " / " + answers[2];
}

// NotFinite of Set, then the value Get reads.
std::string NotFiniteThen(const std::function<void(double)>& set, const std::function<double()>& get) {
  const std::string answer = NotFinite(set);
  return answer + " " + Number(get());
}

// NotFinite of Call with each refusal's reason (after its "|") checked: one that does not say the
// number is no finite one (the refusal of a decimal column's field, which takes no NaN either)
// shows it in brackets.
std::string NotFiniteSaid(const std::function<void(double)>& call) {
  return NotFinite([&](double value) {
    try {
      call(value);
    } catch (const daruz::EExpected& e) {
      const std::u16string& message = e.Message();
      const std::size_t bar = message.find(u'|');
      if (bar != std::u16string::npos && message.find(u"is not a finite number", bar) == std::u16string::npos)
        throw daruz::EExpected(message.substr(0, bar) + u" [" + message.substr(bar + 1) + u"]");
      throw;
    }
  });
}

// The refusal of a setter of Field, as NotFinite gives it.
std::string Refused(const std::string& field) { return "EExpected Valor inválido para o campo " + field + "."; }

const std::string kDateRefused = "EExpected Data do vencimento inválida para a procura.";
const std::string kValueRefused = "EExpected Valor do vencimento inválido para a procura.";

class FiniteNumberHost : public HostRowsTest {};

// One setter of a date and one of a value, or two, of each family of modules, its module in insert
// or edit state with a value set: each of NaN and the infinities is refused naming the field, and
// the value set before stays (read back, and stored where the record is then saved; the others are
// cancelled, nothing stored). A setter that took the number would show it, and a save store it or
// fail on it.
TEST_F(FiniteNumberHost, EachFamilysSettersRefuseANumberThatIsNotFiniteAndKeepTheirValue) {
  HostRowTable table;
  table.Add(
      "a receivable's issue date, its instalment's due date and value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        FillHostReceivable(*r, u"0001", u"01", 970);
        std::string answer = NotFiniteThen([&](double x) { r->SetEmissao(x); }, [&] { return r->GetEmissao(); });
        IPtr<daruz::IVencimentosaReceber> v = r->GetVencimentosaReceber();
        v->Edit();
        answer += " " + NotFiniteThen([&](double x) { v->SetVencimento(x); }, [&] { return v->GetVencimento(); });
        answer += " " + NotFiniteThen([&](double x) { v->SetValor(x); }, [&] { return v->GetValor(); });
        v->Post();
        return answer + " " + Saved([&] { r->Post(); });
      },
      Refused("Emissao") + " 45352 " + Refused("Vencimento") + " 45383 " + Refused("Valor") + " 970 saved",
      [] {
        return "select list(datediff(day, date '1899-12-30', DTEMISSAO)) || ' ' || (select list(datediff(day, "
               "date '1899-12-30', DTVENC) || '=' || cast(VALOR as integer)) from VDR) from CRE";
      },
      "45352 45383=970");
  table.Add(
      "a payable's issue date and its instalment's value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        AppendHostPayable(*p, u"NF-1");
        std::string answer = NotFiniteThen([&](double x) { p->SetEmissao(x); }, [&] { return p->GetEmissao(); });
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        v->Append();
        v->SetVencimento(kApril1);
        v->SetValor(100);
        answer += " " + NotFiniteThen([&](double x) { v->SetValor(x); }, [&] { return v->GetValor(); });
        v->Post();
        return answer + " " + Saved([&] { p->Post(); });
      },
      Refused("Emissao") + " 45352 " + Refused("Valor") + " 100 saved",
      [] {
        return "select list(datediff(day, date '1899-12-30', DTEMISSAO)) || ' ' || (select list(cast(VALOR as "
               "integer)) from VCP) from CPG";
      },
      "45352 100");
  table.Add(
      "a posting's date and value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::ILancamentos> l = f.GetLancamento();
        l->Append();
        l->SetData(kMarch2024);
        l->SetValor(100);
        std::string answer = NotFiniteThen([&](double x) { l->SetData(x); }, [&] { return l->GetData(); });
        answer += " " + NotFiniteThen([&](double x) { l->SetValor(x); }, [&] { return l->GetValor(); });
        l->Cancel();
        return answer;
      },
      Refused("Data") + " 45352 " + Refused("Valor") + " 100", [] { return std::string("select count(*) from LAN"); },
      "0");
  table.Add(
      "a customer's ISS rate and birth date",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::ICliente> c = f.GetCliente();
        c->Append();
        c->SetAliquotaISS(2);
        c->SetDtNascimento(kMarch2024);
        std::string answer =
            NotFiniteThen([&](double x) { c->SetAliquotaISS(x); }, [&] { return c->GetAliquotaISS(); });
        answer += " " + NotFiniteThen([&](double x) { c->SetDtNascimento(x); }, [&] { return c->GetDtNascimento(); });
        c->Cancel();
        return answer;
      },
      Refused("AliquotaISS") + " 2 " + Refused("DtNascimento") + " 45352",
      [] { return std::string("select count(*) from CLI"); }, "1");
  table.Add(
      "a service's value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IServicos> s = f.GetServicos();
        s->Append();
        s->SetVALOR(10);
        const std::string answer = NotFiniteThen([&](double x) { s->SetVALOR(x); }, [&] { return s->GetVALOR(); });
        s->Cancel();
        return answer;
      },
      Refused("VALOR") + " 10", [] { return std::string("select count(*) from SER"); }, "1");
  table.Add(
      "a money settlement's date and value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IBaixaVencimentoaReceber> b = f.GetBaixaVencimentoaReceber();
        b->Append();
        b->SetData(kMarch2024);
        b->SetValor(10);
        std::string answer = NotFiniteThen([&](double x) { b->SetData(x); }, [&] { return b->GetData(); });
        answer += " " + NotFiniteThen([&](double x) { b->SetValor(x); }, [&] { return b->GetValor(); });
        b->Cancel();
        return answer;
      },
      Refused("Data") + " 45352 " + Refused("Valor") + " 10", [] { return std::string("select count(*) from BVD"); },
      "0");
  table.Add(
      "a stock entry's date and its item's quantity",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IEntradas> e = f.GetEntradas();
        IPtr<daruz::IItensEntrada> i = e->GetItensEntrada();
        e->Append();
        e->SetData(kMarch2024);
        e->SetCentroDeEstoque(u"X");
        std::string answer = NotFiniteThen([&](double x) { e->SetData(x); }, [&] { return e->GetData(); });
        i->Append();
        i->SetItem(u"P1");
        i->SetQuantidade(3);
        answer += " " + NotFiniteThen([&](double x) { i->SetQuantidade(x); }, [&] { return i->GetQuantidade(); });
        i->Cancel();
        e->Cancel();
        return answer;
      },
      Refused("Data") + " 45352 " + Refused("Quantidade") + " 3",
      [] { return std::string("select count(*) from IEN"); }, "0");
  table.Add(
      "a sales order's date and its item's value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
        IPtr<daruz::IItensPedidoDeVenda> i = o->GetItensPedidoDeVenda();
        o->Append();
        o->SetData(kMarch2024);
        std::string answer = NotFiniteThen([&](double x) { o->SetData(x); }, [&] { return o->GetData(); });
        i->Append();
        i->SetPRO_Codigo(u"P1");
        i->SetValor(7);
        answer += " " + NotFiniteThen([&](double x) { i->SetValor(x); }, [&] { return i->GetVALOR(); });
        i->Cancel();
        o->Cancel();
        return answer;
      },
      Refused("Data") + " 45352 " + Refused("Valor") + " 7", [] { return std::string("select count(*) from IPV"); },
      "0");
  table.Add(
      "an outgoing invoice's freight",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::INotasFiscaisSaida> n = f.GetNotasFiscaisSaida();
        n->Append();
        n->SetVALORFRETE(5);
        const std::string answer =
            NotFiniteThen([&](double x) { n->SetVALORFRETE(x); }, [&] { return n->GetVALORFRETE(); });
        n->Cancel();
        return answer;
      },
      Refused("VALORFRETE") + " 5", [] { return std::string("select count(*) from NFS"); }, "0");
  ExpectRows(kRows, table);
}

// The discount of each module that has one, its row appended with a discount set: a discount that is
// no finite number is refused naming the field for being one (a float column's field would take it),
// and the discount set before stays; nothing is stored.
TEST_F(FiniteNumberHost, EachModulesDiscountRefusesANumberThatIsNotFinite) {
  HostRowTable table;
  const auto discount = [](const std::function<void()>& append, auto& module, const std::function<void()>& cancel) {
    append();
    module.SetDesconto(4);
    std::string answer = NotFiniteSaid([&](double x) { module.SetDesconto(x); });
    answer += " " + Number(module.GetDesconto());
    cancel();
    return answer;
  };
  table.Add(
      "a money settlement of a receivable's instalment",
      [discount](daruz::IFinanceiro& f) {
        IPtr<daruz::IBaixaVencimentoaReceber> b = f.GetBaixaVencimentoaReceber();
        return discount([&] { b->Append(); }, *b, [&] { b->Cancel(); });
      },
      Refused("Desconto") + " 4", [] { return std::string("select count(*) from BVD"); }, "0");
  table.Add(
      "a cheque settlement of a receivable's instalment",
      [discount](daruz::IFinanceiro& f) {
        IPtr<daruz::IBaixaVencimentoChequeaReceber> b = f.GetBaixaVencimentoChequeaReceber();
        return discount([&] { b->Append(); }, *b, [&] { b->Cancel(); });
      },
      Refused("Desconto") + " 4", [] { return std::string("select count(*) from BVH"); }, "0");
  table.Add(
      "a payable settlement",
      [discount](daruz::IFinanceiro& f) {
        IPtr<daruz::IBaixaVencimentoaPagar> b = f.GetBaixaVencimentoaPagar();
        return discount([&] { b->Append(); }, *b, [&] { b->Cancel(); });
      },
      Refused("Desconto") + " 4", [] { return std::string("select count(*) from BVP"); }, "0");
  table.Add(
      "a stock entry's item",
      [discount](daruz::IFinanceiro& f) {
        IPtr<daruz::IEntradas> e = f.GetEntradas();
        IPtr<daruz::IItensEntrada> i = e->GetItensEntrada();
        const auto append = [&] {
          e->Append();
          e->SetData(kMarch2024);
          e->SetCentroDeEstoque(u"X");
          i->Append();
          i->SetItem(u"P1");
        };
        return discount(append, *i, [&] {
          i->Cancel();
          e->Cancel();
        });
      },
      Refused("Desconto") + " 4", [] { return std::string("select count(*) from IEN"); }, "0");
  table.Add(
      "a sales order's item",
      [discount](daruz::IFinanceiro& f) {
        IPtr<daruz::IPedidoDeVenda> o = f.GetPedidoDeVenda();
        IPtr<daruz::IItensPedidoDeVenda> i = o->GetItensPedidoDeVenda();
        const auto append = [&] {
          o->Append();
          o->SetData(kMarch2024);
          i->Append();
          i->SetPRO_Codigo(u"P1");
        };
        return discount(append, *i, [&] {
          i->Cancel();
          o->Cancel();
        });
      },
      Refused("Desconto") + " 4", [] { return std::string("select count(*) from IPV"); }, "0");
  ExpectRows(kRows, table);
}

// A payable stored with instalments due 01/04, 02/04 and 01/05 (number 1 each), found and edited;
// an instalment appended refuses a due date and a value that are no finite number, and is posted
// due 15/05. The payable's child's Find and FindByValue refuse such a date or value, the appended
// row still current; so do the Find of the instalments' module handed out alone and of a payable
// settlement. A Find of the largest finite date, which no date column holds either, is refused
// the same, nothing moved, and one of 01/04 goes to that row. The payable's Post then stores the
// four instalments: a Find that landed on 01/04 for a NaN, and a Delete there, would have deleted
// a row the host did not name.
TEST_F(FiniteNumberHost, APayableInstalmentsFindsRefuseANumberThatIsNotFiniteAndFindOnlyTheirKey) {
  auto code = std::make_shared<std::string>();
  HostRowTable table;
  table.Add(
      "a payable's instalments",
      [code](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        AppendHostPayable(*p, u"NF-1");
        for (const daruz::TDateTime due : {kApril1, kApril2, kMay1}) {
          v->Append();
          v->SetVencimento(due);
          v->SetValor(30);
          v->Post();
        }
        p->Post();
        const std::u16string c = p->GetCodigo();
        *code = U8(c);
        p->Find(c);
        p->Edit();
        v->Append();
        std::string answer = NotFinite([&](double x) { v->SetVencimento(x); });
        answer += " / " + NotFinite([&](double x) { v->SetValor(x); });
        v->SetVencimento(kMay15);
        v->SetValor(30);
        v->Post();
        // Each call in a statement of its own: the operands of a sum are evaluated in no set order.
        answer += " / " + NotFinite([&](double x) { v->Find(c, x, 1); });
        answer += " " + Number(v->GetVencimento());
        answer += " / " + NotFinite([&](double x) { v->FindByValue(u"11444777000161", x, 30); });
        answer += " / " + NotFinite([&](double x) { v->FindByValue(u"11444777000161", kApril1, x); });
        answer += " " + Number(v->GetVencimento());
        IPtr<daruz::IVencimentosaPagar> alone = f.GetVencimentosaPagar();
        answer += " / " + NotFinite([&](double x) { alone->Find(c, x, 1); });
        IPtr<daruz::IBaixaVencimentoaPagar> settlement = f.GetBaixaVencimentoaPagar();
        answer += " / " + NotFinite([&](double x) { settlement->Find(c, 1, x, 1); });
        answer += " / " + ClassAndMessage([&] { v->Find(c, DBL_MAX, 1); });
        answer += " " + Number(v->GetVencimento());
        answer += " " + Found(v->Find(c, kApril1, 1));
        answer += " " + Number(v->GetVencimento());
        return answer + " " + Saved([&] { p->Post(); });
      },
      Refused("Vencimento") + " / " + Refused("Valor") + " / " + kDateRefused + " 45427 / " + kDateRefused + " / " +
          kValueRefused + " 45427 / " + kDateRefused + " / " + kDateRefused + " / " + kDateRefused +
          " 45427 1 45383 saved",
      [code] {
        return "select list(v, ' ') from (select datediff(day, date '1899-12-30', DATA) || '=' || cast(VALOR as "
               "integer) as v from VCP where CPG_CODIGO = '" + *code + "' order by DATA)";
      },
      "45383=30 45384=30 45413=30 45427=30");
  ExpectRows(kRows, table);
}

// A payable issued -0 (30/12/1899, the first finite date below the positive ones) with instalments
// due -0 and 01/04, stored: -0 is taken as the date 0, and the Finds of 0 and of -0 both go to
// that instalment among the rows held, as one of 01/04 goes to its own.
TEST_F(FiniteNumberHost, AMinusZeroDateIsZero) {
  HostRowTable table;
  table.Add(
      "a payable issued and due -0",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        AppendHostPayable(*p, u"NF-0", u"4.01", -0.0);
        for (const daruz::TDateTime due : {-0.0, kApril1}) {
          v->Append();
          v->SetVencimento(due);
          v->SetValor(due == 0 ? 10 : 20);
          v->Post();
        }
        std::string answer = Saved([&] { p->Post(); });
        const std::u16string c = p->GetCodigo();
        for (const daruz::TDateTime due : {0.0, -0.0, kApril1}) {
          answer += " " + Found(v->Find(c, due, 1));
          answer += " " + Number(v->GetValor());
        }
        return answer;
      },
      "saved 1 10 1 10 1 20",
      [] {
        return std::string("select list(datediff(day, date '1899-12-30', DATA) || '=' || cast(VALOR as integer), ' ') "
                           "from VCP");
      },
      "0=10 45383=20");
  ExpectRows(kRows, table);
}

}  // namespace
