// A date or value beyond what its column holds is refused, never stored as another, through the
// public header alone: a setter refuses a date outside 01/01/0001 to 31/12/9999 (the embedded
// engine's) and a value its column cannot hold (a decimal column's beyond the currency range),
// naming the field and keeping the value set before; the searches refuse such a date, reading
// nothing; and a save refuses a total it derives that its column cannot hold, naming the total's
// field and storing nothing. The dates and values at each limit are stored as given. Each answer is
// checked against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;
using daruz::TDateTime;

constexpr double kLastMillisecond = 86399999.0 / 86400000.0;  // 23:59:59.999 of a day
// Before 1899-12-30 the time of day is taken from the day.
constexpr TDateTime kFirstDay = -693593;                          // 01/01/0001
constexpr TDateTime kFirstDayEnd = kFirstDay - kLastMillisecond;  // 01/01/0001 23:59:59.999
constexpr TDateTime kLastDay = 2958465;                           // 31/12/9999
constexpr TDateTime kLastDayEnd = kLastDay + kLastMillisecond;    // 31/12/9999 23:59:59.999
constexpr TDateTime kApril2024 = 45383;                           // 01/04/2024

// The greatest amount a decimal column's field keeps (a currency value), the next double, and two
// halves adding up to each.
constexpr double kMostHeld = 922337203685477.5;
constexpr double kBeyondHeld = 922337203685477.625;
constexpr double kHalfHeld = 461168601842738.75;
constexpr double kOtherHalfBeyond = 461168601842738.875;

// The company, customer and supplier of kHostPlainCompanyRows (neither withholds a tax), the result
// centre, service and modality of the receivables (no ISS), the account of the postings and the
// product of the invoices.
const std::string kRows = kHostPlainCompanyRows +
                          "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Produto');"
                          "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '0001', 'Impressao', 0);"
                          "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '01', 'Normal', 0);"
                          "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');";

// What Call answered for each date beyond the engine's range, as ClassAndMessage gives it: the day
// before 01/01/0001, the day after 31/12/9999, the day that a 32-bit day count wraps to 01/07/2024,
// and 1e19, which a 16-bit year wraps; one answer when the four agree, else the four joined by " / ".
std::string Beyond(const std::function<void(double)>& call) {
  std::vector<std::string> answers;
  for (const double value : {kFirstDay - 1, 2958466.0, 45474 + 4294967296.0, 1e19})
    answers.push_back(ClassAndMessage([&] { call(value); }));
  for (const std::string& answer : answers)
    if (answer != answers[0]) return answers[0] + " / " + answers[1] + " / " + answers[2] + " / " + answers[3];
  return answers[0];
}

// Beyond of Set, then the day Get reads.
std::string BeyondThen(const std::function<void(double)>& set, const std::function<double()>& get) {
  const std::string answer = Beyond(set);
  return answer + " " + Number(get());
}

// The refusal of a setter of Field.
std::string Refused(const std::string& field) { return "EExpected Valor inválido para o campo " + field + "."; }

// A receivable of Document with one service of each of Values and one instalment of their sum,
// due 01/04/2024, appended and not posted.
void FillReceivable(daruz::IContasaReceber& receivable, const std::u16string& document,
                    std::initializer_list<double> values, double instalment) {
  AppendHostReceivable(receivable, document);
  IPtr<daruz::IServicosaReceber> services = receivable.GetServicosaReceber();
  for (const double value : values) {
    services->Append();
    services->SetServico(u"0001");
    services->SetModalidade(u"01");
    services->SetValor(value);
    services->Post();
  }
  IPtr<daruz::IVencimentosaReceber> instalments = receivable.GetVencimentosaReceber();
  instalments->Append();
  instalments->SetVencimento(kApril2024);
  instalments->SetValor(instalment);
  instalments->Post();
}

// A posting of History dated Date, account CX, without apportionments.
void AppendPosting(daruz::ILancamentos& posting, const std::u16string& history, TDateTime date) {
  posting.Append();
  posting.SetEstabelecimento(u"01");
  posting.SetData(date);
  posting.SetNatureza(u"E");
  posting.SetConta(u"CX");
  posting.SetHistorico(history);
}

// A posting of History whose value its Post derives from an inflow apportionment of each of Values.
void FillApportionedPosting(daruz::ILancamentos& posting, const std::u16string& history,
                            std::initializer_list<double> values) {
  AppendPosting(posting, history, kApril2024);
  IPtr<daruz::IRateioLancamentos> rows = posting.GetRateioLancamentos();
  for (const double value : values) {
    rows->Append();
    rows->SetEstabelecimento(u"01");
    rows->SetCentroResultados(u"01");
    rows->SetReceitaDespesa(u"3.02");
    rows->SetNatureza(u"E");
    rows->SetValor(value);
    rows->Post();
  }
}

class ValueRangeHost : public HostRowsTest {};

// A payable issued 01/01/0001 with instalments due that day's last millisecond and 31/12/9999's, a
// receivable's instalment due 31/12/9999's last millisecond and a posting dated 01/01/0001's: each
// setter of those dates refuses the day before the first, the day after the last and the days a
// narrower count wraps to another date (01/07/2024, 30/12/1899), naming the field, keeps the date
// set before, and the records are stored with the days at the limits (these setters keep the day).
// A date an entry writes, an instalment's cancellation's, is refused the same, naming the column.
TEST_F(ValueRangeHost, ASetterRefusesADateItsDatabaseCannotHoldAndEachLimitIsStored) {
  HostRowTable table;
  table.Add(
      "a payable's issue date and its instalments' due dates",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        AppendHostPayable(*p, u"LIMITES");
        std::string answer = BeyondThen([&](double x) { p->SetEmissao(x); }, [&] { return p->GetEmissao(); });
        p->SetEmissao(kFirstDay);
        for (const TDateTime due : {kFirstDayEnd, kLastDayEnd}) {
          v->Append();
          v->SetVencimento(due);
          v->SetValor(due < 0 ? 10 : 20);
          answer += " " + BeyondThen([&](double x) { v->SetVencimento(x); }, [&] { return v->GetVencimento(); });
          v->Post();
        }
        return answer + " " + Saved([&] { p->Post(); });
      },
      Refused("Emissao") + " 45352 " + Refused("Vencimento") + " -693593 " + Refused("Vencimento") +
          " 2958465 saved",
      [] {
        return std::string(
            "select cast(DTEMISSAO as varchar(24)) || ' ' || (select list(V, ' ') from (select cast(DATA as "
            "varchar(24)) || '=' || cast(VALOR as integer) as V from VCP where VCP.CPG_CODIGO = CPG.CODIGO order by "
            "DATA)) from CPG where DOCUMENTO = 'LIMITES'");
      },
      "0001-01-01 00:00:00.0000 0001-01-01 00:00:00.0000=10 9999-12-31 00:00:00.0000=20");
  table.Add(
      "a payable instalment's cancellation date",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        AppendHostPayable(*p, u"CANCELADO");
        v->Append();
        v->SetVencimento(kApril2024);
        v->SetValor(10);
        v->Post();
        p->Post();
        const std::string answer = Beyond([&](double x) { v->CancelarVencimento(x, u"fora"); });
        return answer + " " + Saved([&] { v->CancelarVencimento(kLastDayEnd, u"no limite"); });
      },
      "EExpected Valor inválido para o campo DTCANCEL. saved",
      [] {
        return std::string("select list(cast(DTCANCEL as varchar(24)) || ' ' || cast(MOTCANCEL as varchar(20))) "
                           "from VCP join CPG on CPG.CODIGO = VCP.CPG_CODIGO where CPG.DOCUMENTO = 'CANCELADO'");
      },
      "9999-12-31 23:59:59.9990 no limite");
  table.Add(
      "a receivable's instalment due date",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        FillReceivable(*r, u"NF-LIMITE", {100}, 100);
        IPtr<daruz::IVencimentosaReceber> v = r->GetVencimentosaReceber();
        v->Edit();
        v->SetVencimento(kLastDayEnd);
        std::string answer = BeyondThen([&](double x) { v->SetVencimento(x); }, [&] { return v->GetVencimento(); });
        v->Post();
        return answer + " " + Saved([&] { r->Post(); });
      },
      Refused("Vencimento") + " 2958465 saved",
      [] { return std::string("select list(cast(DTVENC as varchar(24))) from VDR"); },
      "9999-12-31 00:00:00.0000");
  table.Add(
      "a posting's date",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::ILancamentos> l = f.GetLancamento();
        AppendPosting(*l, u"LIMITE", kFirstDayEnd);
        l->SetCentroResultados(u"01");
        l->SetReceitaDespesa(u"3.02");
        l->SetValor(100);
        const std::string answer = BeyondThen([&](double x) { l->SetData(x); }, [&] { return l->GetData(); });
        return answer + " " + Saved([&] { l->Post(); });
      },
      Refused("Data") + " -693593 saved",
      [] { return std::string("select list(cast(DATA as varchar(24))) from LAN"); }, "0001-01-01 00:00:00.0000");
  ExpectRows(kRows, table);
}

// A payable issued 01/01/0001 stored with instalments due 31/12/9999 and 01/04/2024: every search
// given a date beyond the engine's range refuses it naming what it searches, nothing read and the
// row current kept (the payable's instalment's Find and FindByValue, the instalments handed out
// alone, a payable settlement's Find, the supplier's open payable of an issue date, the
// requisitions of a day); the same searches at the limits (FindByValue given 31/12/9999's last
// millisecond, of which it takes the day) find the payable and its instalment, or nothing.
TEST_F(ValueRangeHost, ASearchRefusesADateItsDatabaseCannotHold) {
  auto code = std::make_shared<std::string>();
  HostRowTable table;
  table.Add(
      "a payable's instalments, its settlements and the supplier's open payables; the requisitions",
      [code](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        AppendHostPayable(*p, u"LIMITES", u"4.01", kFirstDay);
        for (const TDateTime due : {kLastDay, kApril2024}) {
          v->Append();
          v->SetVencimento(due);
          v->SetValor(30);
          v->Post();
        }
        p->Post();
        const std::u16string c = p->GetCodigo();
        *code = U8(c);
        // Each call in a statement of its own: the operands of a sum are evaluated in no set order.
        std::string answer = Found(v->Find(c, kApril2024, 1));
        answer += " / " + Beyond([&](double x) { v->Find(c, x, 1); });
        answer += " / " + Beyond([&](double x) { v->FindByValue(u"11444777000161", x, 30); });
        answer += " " + Number(v->GetVencimento());
        answer += " " + Found(v->Find(c, kLastDay, 1));
        answer += " " + Number(v->GetVencimento());
        answer += " " + Found(v->FindByValue(u"11444777000161", kLastDayEnd, 30));
        IPtr<daruz::IVencimentosaPagar> alone = f.GetVencimentosaPagar();
        answer += " / " + Beyond([&](double x) { alone->Find(c, x, 1); });
        answer += " " + Found(alone->Find(c, kLastDay, 1));
        IPtr<daruz::IBaixaVencimentoaPagar> settlement = f.GetBaixaVencimentoaPagar();
        answer += " / " + Beyond([&](double x) { settlement->Find(c, 1, x, 1); });
        answer += " " + Found(settlement->Find(c, 1, kLastDayEnd, 1));
        answer += " / " + Beyond([&](double x) { p->FindContasaPagarEmAberto(u"000001", x); });
        answer += " " + std::string(p->FindContasaPagarEmAberto(u"000001", kFirstDay) == c ? "found" : "other");
        IPtr<daruz::IRequisicoes> requisitions = f.GetRequisicoes();
        answer += " / " + Beyond([&](double x) { requisitions->FindRequisicoes(u"", u"", x); });
        answer += " " + Found(requisitions->FindRequisicoes(u"", u"", kLastDayEnd));
        return answer;
      },
      "1 / EExpected Data do vencimento inválida para a procura. / EExpected Data do vencimento inválida para a "
      "procura. 45383 1 2958465 1 / EExpected Data do vencimento inválida para a procura. 1 / EExpected Data do "
      "vencimento inválida para a procura. 0 / EExpected Data de emissão inválida para a procura. found / "
      "EExpected Data da requisição inválida para a procura. 0",
      [code] {
        return "select list(V, ' ') from (select cast(DATA as varchar(24)) || '=' || cast(VALOR as integer) as V "
               "from VCP where CPG_CODIGO = '" + *code + "' order by DATA)";
      },
      "2024-04-01 00:00:00.0000=30 9999-12-31 00:00:00.0000=30");
  ExpectRows(kRows, table);
}

// An instalment's amount at the greatest a decimal column keeps, on both signs, is taken and
// stored; the next amount beyond it on each side, and 1e300, is refused at the setter naming the
// field, the amount set before kept; so are a service's flags at and beyond a smallint's range. A
// receivable whose services add up to the greatest amount is stored, one whose services add up to
// the next is refused at its Post naming the total's field; so is a posting whose value its Post
// derives from its apportionments. An outgoing invoice whose lines add up beyond what any products'
// value holds is refused as one whose lines differ from its products' value. Nothing of a refused
// record is stored.
TEST_F(ValueRangeHost, AValueOrADerivedTotalItsColumnCannotHoldIsRefusedNamingItsField) {
  HostRowTable table;
  table.Add(
      "a payable instalment's amount",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaPagar> p = f.GetContasaPagar();
        IPtr<daruz::IVencimentosaPagar> v = p->GetVencimentosaPagar();
        AppendHostPayable(*p, u"MAIOR");
        v->Append();
        v->SetVencimento(kApril2024);
        v->SetValor(-kMostHeld);
        std::string answer = Number(v->GetValor());
        // Each call in a statement of its own: the operands of a sum are evaluated in no set order.
        answer += " " + ClassAndMessage([&] { v->SetValor(-kBeyondHeld); });
        answer += " " + Number(v->GetValor());
        v->SetValor(kMostHeld);
        answer += " " + ClassAndMessage([&] { v->SetValor(kBeyondHeld); });
        answer += " " + ClassAndMessage([&] { v->SetValor(1e300); });
        answer += " " + Number(v->GetValor());
        v->Post();
        return answer + " " + Saved([&] { p->Post(); });
      },
      "-922337203685477 " + Refused("Valor") + " -922337203685477 " + Refused("Valor") + " " + Refused("Valor") +
          " 922337203685477 saved",
      [] {
        return std::string(
            "select cast(VCP.VALOR as varchar(30)) || ' 922337203685477+' || cast(CPG.VALOR - 922337203685477 as "
            "numeric(9, 4)) from VCP join CPG on CPG.CODIGO = VCP.CPG_CODIGO where CPG.DOCUMENTO = 'MAIOR'");
      },
      "922337203685477.50 922337203685477+0.5000");
  table.Add(
      "a service's ISS and INSS flags, smallints",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IServicos> s = f.GetServicos();
        s->Append();
        s->SetCODIGO(u"0002");
        s->SetNome(u"Limites");
        s->SetISS(-32768);
        std::string answer = std::to_string(s->GetISS());
        answer += " " + ClassAndMessage([&] { s->SetISS(-32769); });
        answer += " " + std::to_string(s->GetISS());
        s->SetINSS(32767);
        answer += " " + ClassAndMessage([&] { s->SetINSS(32768); });
        answer += " " + std::to_string(s->GetINSS());
        return answer + " " + Saved([&] { s->Post(); });
      },
      "-32768 " + Refused("ISS") + " -32768 " + Refused("INSS") + " 32767 saved",
      [] { return std::string("select ISS || ' ' || INSS from SER where CODIGO = '0002'"); }, "-32768 32767");
  table.Add(
      "a receivable's value from its services",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
        FillReceivable(*r, u"NO-LIMITE", {kHalfHeld, kHalfHeld}, kMostHeld);
        std::string answer = Saved([&] { r->Post(); });
        FillReceivable(*r, u"ALEM", {kHalfHeld, kOtherHalfBeyond}, kMostHeld);
        return answer + " " + Refusal([&] { r->Post(); }, [&] { r->Cancel(); });
      },
      "saved Valor inválido para o campo Valor.",
      [] {
        return std::string("select list(DOCUMENTO || '=' || cast(VALOR as varchar(30)) || '/' || "
                           "(select count(*) from SCR where SCR.CRE_CODIGO = CRE.CODIGO)) from CRE");
      },
      "NO-LIMITE=922337203685477.50/2");
  table.Add(
      "a posting's value from its apportionments",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::ILancamentos> l = f.GetLancamento();
        FillApportionedPosting(*l, u"NO-LIMITE", {kHalfHeld, kHalfHeld});
        std::string answer = Saved([&] { l->Post(); });
        FillApportionedPosting(*l, u"ALEM", {kHalfHeld, kOtherHalfBeyond});
        return answer + " " + Refusal([&] { l->Post(); }, [&] { l->Cancel(); });
      },
      "saved Valor inválido para o campo Valor.",
      [] {
        return std::string("select list(cast(HISTORICO as varchar(20)) || '=' || cast(VALOR as varchar(30)) || '/' "
                           "|| (select count(*) from RDL where RDL.LAN_CODIGO = LAN.CODIGO)) from LAN");
      },
      "NO-LIMITE=922337203685477.50/2");
  table.Add(
      "an outgoing invoice's lines against its products' value",
      [](daruz::IFinanceiro& f) {
        IPtr<daruz::INotasFiscaisSaida> n = f.GetNotasFiscaisSaida();
        IPtr<daruz::IItensNotaFiscalSaida> lines = n->GetItensNotaFiscalSaida();
        n->Append();
        FillHostInvoice(*n, 100);
        lines->Append();
        lines->SetItem(u"P1");
        lines->SetQUANTIDADE(1e10);
        lines->SetValor(1e10);
        lines->Post();
        return Refusal([&] { n->Post(); }, [&] { n->Cancel(); });
      },
      "Valor total dos itens difere do somatório dos valores dos itens.",
      [] { return std::string("select count(*) from NFS"); }, "0");
  ExpectRows(kRows, table);
}

}  // namespace
