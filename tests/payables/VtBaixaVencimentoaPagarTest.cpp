/*
 * Drives the settlement and payment-approval modules of payables through the facade and checks
 * what they leave in the database. The base fixture creates a company with its classes and
 * centres, plants payables by plain SQL, and settles them through the module that every settlement
 * test shares. Its readers turn committed rows into strings, so an expectation covers values,
 * order and absence at once. The approval fixture adds users with limits and a required count on
 * top of the same payables. A refused settlement leaves its row pending in the shared module, so
 * the tests call Cancel before they settle again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnotherCurrentConnection.h"
#include "AuditRefusal.h"
#include "DBXTestSupport.h"
#include "EntityHelpersFixture.h"
#include "facade/IntfFinanceiro.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"
#include "payables/PayablesModules.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Company "01" with establishment 01, result centres 02 and 03, expense classes 4.01 and 4.02
// and the interest class 4.09 (all "S"); year-month posting codes.
class BaixaPagarTest : public EntityHelpersFixture {
 protected:
  static void SetUpTestSuite() {
    EntityHelpersFixture::SetUpTestSuite();
    // Has to run before the first SetUp, which asks the facade for the settlement module.
    RegisterPayablesModules();
  }
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    Script(
        "insert into EST (EMP_CODIGO, CODIGO) values ('01', '01');"
        "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Produção');"
        "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '03', 'Vendas');"
        "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Serviços', 'S');"
        "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Material', 'S');"
        "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.09', 'Juros', 'S');"
        "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
        "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '1')");
    // Comes after the inserts, so that the company is loaded with UTILIZARMESANO already stored;
    // the module is taken from the facade after that.
    SelectCompany(u"01");
    settlement_ = facade_->GetBaixaVencimentoaPagar();
  }
  void TearDown() override {
    // Puts an empty export service back, because the cancellation test installs functions that
    // refer to its own local variables. The module is then released before the base fixture takes
    // the facade down.
    SetFacadeService(&TFacadeServices::AccountingExport, {});
    settlement_ = nullptr;
    EntityHelpersFixture::TearDown();
  }

  // A payable of class 4.01 (result centre Centro, none when empty) with one open instalment of
  // Valor due 15/04/2015, and apportionment lines of Linhas (4.01 at 02, 4.02 at 03, 4.01 at 03).
  static void Payable(const std::string& Codigo, double Valor, const std::vector<double>& Linhas = {},
                      const std::string& Centro = "02") {
    // The amount is written with a decimal point and six places, 100.02 as 100.020000, and the
    // same text serves the payable, its gross value and the instalment. Nothing requires Linhas to
    // add up to Valor: one test passes three lines of 33.33 for a payable of 100.00.
    const std::string valor = std::to_string(Valor);
    Script("insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, EXPORTAXW) "
           "values ('01', '" + Codigo + "', '01', '4.01', " + (Centro.empty() ? "null" : "'" + Centro + "'") + ", " +
           valor + ", " + valor + ", 0);"
           "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) values ('01', '" + Codigo +
           "', '2015-04-15', 1, " + valor + ", 0)");
    // Linhas[i] is paired with entry i of this table, so a test may pass at most three amounts.
    const char* linhas[][2] = {{"4.01", "02"}, {"4.02", "03"}, {"4.01", "03"}};
    for (std::size_t i = 0; i < Linhas.size(); ++i)
      Script(std::string("insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) "
                         "values ('01', '") + Codigo + "', '01', '" + linhas[i][0] + "', '" + linhas[i][1] + "', " +
             std::to_string(Linhas[i]) + ")");
  }

  // Settles instalment 1 of 15/04/2015 (or of Vencimento) of Codigo.
  void PostSettlement(const String& Codigo, double Valor, TDateTime Data = EncodeDate(2015, 4, 20),
                      double Desconto = 0, double Juros = 0, TDateTime Vencimento = EncodeDate(2015, 4, 15)) {
    // The interest class is not set here. A test that needs one sets it on the module beforehand;
    // it survives Append and stays in force for later settlements until it is changed.
    settlement_->Append();
    settlement_->SetCPG_Codigo(Codigo);
    settlement_->SetDataVencimento(Vencimento);
    settlement_->SetSequencialVencimento(1);
    settlement_->SetData(Data);
    settlement_->SetValor(Valor);
    settlement_->SetDesconto(Desconto);
    settlement_->SetJuros(Juros);
    settlement_->SetLAN_ContaFinanceira(u"CX");
    settlement_->SetHistorico(u"Pagamento NF 7");
    settlement_->Post();
  }
  // The same; the failure's message ("" when none).
  String Settle(const String& Codigo, double Valor, TDateTime Data = EncodeDate(2015, 4, 20), double Desconto = 0,
                double Juros = 0, TDateTime Vencimento = EncodeDate(2015, 4, 15)) {
    // A refusal comes back as text instead of ending the test, but the row begun by Append is
    // still pending then. Call Cancel before using the module again.
    return Failure([&] { PostSettlement(Codigo, Valor, Data, Desconto, Juros, Vencimento); });
  }

  // Suits payables with a single instalment, since the query does not filter by due date. Tests
  // with two instalments read VCP through Rows or a list instead.
  static std::string Paid(const std::string& Codigo) {
    return Committed("select QUITADO from VCP where CPG_CODIGO = '" + Codigo + "'");
  }
  static std::string Count(const std::string& Table) { return Committed("select count(*) from " + Table); }

  // One line per committed row: the columns joined by "|".
  static String Rows(const std::string& sql) {
    // Fields are read as display text, so decimals carry a comma, as in 33,33. Separators go
    // between columns and between rows, never at the end, and a query without rows gives an empty
    // string.
    const std::unique_ptr<TNqQuery> query = OpenSQL(daruz::FromUtf8(sql));
    String rows;
    for (; !query->Eof(); query->Next()) {
      String row;
      for (int i = 0; i < query->Fields()->Count(); ++i)
        row += (i == 0 ? u"" : u"|") + query->Fields()->GetField(i)->AsString();
      rows += (rows.empty() ? u"" : u"\n") + row;
    }
    return rows;
  }
  // The postings in code order with their rows: "origin value class centre nature" lines.
  static String Postings() {
    // A posting split over two lines appears twice, with its own value repeated: 90 split 60/30
    // gives "P|90|...|60|..." and "P|90|...|30|...". The left join keeps a posting that has no
    // split rows, shown with 0 and dashes in the last four columns.
    return Rows(
        "select LAN.ORIGEM, LAN.VALOR, coalesce(LAN.CRD_CODIGO, '-') as C1, coalesce(LAN.CRS_CODIGO, '-') as C2, "
        "coalesce(LAN.NATUREZA, '-') as C3, coalesce(RDL.VALOR, 0) as C4, coalesce(RDL.CRD_CODIGO, '-') as C5, "
        "coalesce(RDL.CRS_CODIGO, '-') as C6, coalesce(RDL.NATUREZA, '-') as C7 "
        "from LAN left join RDL on RDL.EMP_CODIGO = LAN.EMP_CODIGO and RDL.LAN_CODIGO = LAN.CODIGO "
        "order by LAN.CODIGO, RDL.SEQUENCIAL");
  }

  IPtr<IBaixaVencimentoaPagar> settlement_;
};

const String kAcima = u"Soma das baixas superior ao valor do vencimento.";
// The same refusal answers an instalment that is already paid and one that does not exist.
const String kFechado = u"Vencimento do Contas a Pagar não encontrado ou não encontra-se em aberto.";

TEST_F(BaixaPagarTest, Post_ComparesTheSettledSumAtCents) {
  struct Case {
    double Vencimento;
    double Primeira;
    double Segunda;
    String Erro;
    const char* Quitado;
  };
  // The first settlement always leaves the instalment open; the second decides. On 100.00 with
  // 60.00 settled, 40.01 makes 100.01 and is refused, while 39.99 makes 99.99 and is stored but
  // leaves it open. The last two cases add amounts such as 10.10 and 20.20, which binary doubles
  // cannot hold exactly, so a plain comparison with 30.30 could go either way.
  const Case cases[] = {
      {100.00, 60.00, 40.00, u"", "1"},     {100.00, 60.00, 40.01, kAcima, "0"},
      {100.00, 60.00, 39.99, u"", "0"},     {100.02, 37.00, 63.02, u"", "1"},
      {30.30, 10.10, 20.20, u"", "1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string codigo = "2015030000" + std::to_string(++n);
    SCOPED_TRACE(codigo + " " + std::to_string(c.Segunda));
    Payable(codigo, c.Vencimento);
    ASSERT_EQ(Settle(daruz::FromUtf8(codigo), c.Primeira), u"");
    EXPECT_EQ(Paid(codigo), "0");
    EXPECT_EQ(Settle(daruz::FromUtf8(codigo), c.Segunda), c.Erro);
    // Called after either outcome; it matters after a refusal, whose pending row would otherwise
    // be carried into the next case.
    settlement_->Cancel();
    EXPECT_EQ(Paid(codigo), c.Quitado);
    EXPECT_EQ(Committed("select count(*) from BVP where VCP_CPG_CODIGO = '" + codigo + "'"),
              c.Erro.empty() ? "2" : "1");
  }
  // A paid instalment takes no further settlement.
  EXPECT_EQ(Settle(u"20150300001", 0.01), kFechado);
  settlement_->Cancel();
}

// Instalments are numbered from 1 within their due date, so both instalments of this payable are
// number 1: each is settled, the May one twice, and each settlement's postings link to it.
TEST_F(BaixaPagarTest, Post_SettlesEachInstalmentOfAPayableWhoseInstalmentsShareANumber) {
  Payable("20150300001", 100.00);
  // Raises the payable to 150 so that it equals its two instalments, 100 and 50.
  Script("update CPG set VALOR = 150, VALORBRUTO = 150;"
         "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) "
         "values ('01', '20150300001', '2015-05-15', 1, 50, 0)");
  const TDateTime maio = EncodeDate(2015, 5, 15);
  ASSERT_EQ(Settle(u"20150300001", 100.00), u"");
  ASSERT_EQ(Settle(u"20150300001", 20.00, EncodeDate(2015, 5, 20), 0, 0, maio), u"");
  ASSERT_EQ(Settle(u"20150300001", 30.00, EncodeDate(2015, 5, 25), 0, 0, maio), u"");
  // The columns are due date, instalment number, settlement number and value. Settlement numbers
  // start again at 1 for each due date, which is why May has 1 and 2 while April has its own 1.
  // May is paid once 20 + 30 reaches its 50.
  EXPECT_EQ(Rows("select cast(VCP_DATA as date) || ' ' || VCP_SEQUENCIAL || ' ' || SEQUENCIAL || ' ' || "
                 "cast(VALOR as integer) from BVP order by VCP_DATA, SEQUENCIAL"),
            u"2015-04-15 1 1 100\n2015-05-15 1 1 20\n2015-05-15 1 2 30");
  EXPECT_EQ(Rows("select cast(DATA as date) || ' ' || QUITADO from VCP order by DATA"), u"2015-04-15 1\n2015-05-15 1");
  EXPECT_EQ(Rows("select cast(ORL.BVP_VCP_DATA as date) || ' ' || ORL.BVP_SEQUENCIAL || ' ' || "
                 "cast(LAN.VALOR as integer) from ORL join LAN on LAN.EMP_CODIGO = ORL.EMP_CODIGO and LAN.CODIGO = ORL.LAN_CODIGO "
                 "order by ORL.BVP_VCP_DATA, ORL.BVP_SEQUENCIAL"),
            u"2015-04-15 1 100\n2015-05-15 1 20\n2015-05-15 2 30");
}

TEST_F(BaixaPagarTest, Post_RefusesADateBeforeTheDueDateAndAnUnknownInstalment) {
  Payable("20150300001", 100.00);
  // One day before the due date is refused; the settlement further down, dated on the due date
  // itself, is accepted.
  EXPECT_EQ(Settle(u"20150300001", 10.00, EncodeDate(2015, 4, 14)),
            u"A data da baixa deve ser superior à data de vencimento.");
  settlement_->Cancel();
  EXPECT_EQ(Count("BVP"), "0");
  EXPECT_EQ(Settle(u"20150300002", 10.00), kFechado);
  settlement_->Cancel();
  EXPECT_EQ(Settle(u"20150300001", 10.00, EncodeDate(2015, 4, 15)), u"");
  // The module keeps no new row; Find reads the stored settlement back, numbered 1.
  ASSERT_TRUE(settlement_->Find(u"20150300001", 1, EncodeDate(2015, 4, 15), 1));
  EXPECT_EQ(settlement_->GetValor(), 10.00);
  // Settle passes a discount of 0, and the column holds null rather than 0.
  EXPECT_EQ(Committed("select AUTOMATICA || '|' || coalesce(DESCONTO, 'null') from BVP"), "1|null");
}

// A cancelled instalment keeps QUITADO 0; settling it would pay the debt a second time.
TEST_F(BaixaPagarTest, Post_RefusesACancelledInstalmentWithNothingStored) {
  Payable("20150300001", 100.00, {100});
  Script("update CPG set VALOR = 150, VALORBRUTO = 150;"
         "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) "
         "values ('01', '20150300001', '2015-05-15', 1, 50, 0);"
         "update VCP set DTCANCEL = '2015-04-10', MOTCANCEL = 'Desistência' where DATA = '2015-04-15'");
  // Takes one snapshot of the tables a settlement writes: the counts of BVP, LAN, ORL, RDL and
  // AUD, then the paid flags of both instalments. RDB$DATABASE is Firebird's one-row table, so the
  // query gives exactly one line.
  const std::string stored =
      "select (select count(*) from BVP) || '/' || (select count(*) from LAN) || '/' || (select count(*) from ORL) "
      "|| '/' || (select count(*) from RDL) || '/' || (select count(*) from AUD) || '/' || (select list(QUITADO) "
      "from VCP) from RDB$DATABASE";
  // The discount of 5 and the interest of 2 mean that a settlement let through would have left
  // more than one posting behind.
  EXPECT_EQ(ExpectedFailure([&] { PostSettlement(u"20150300001", 100.00, EncodeDate(2015, 4, 20), 5, 2); }),
            u"Vencimento cancelado não pode ser baixado.");
  EXPECT_EQ(Committed(stored), "0/0/0/0/0/0,0");
  settlement_->Cancel();
  // The other instalment of the payable settles.
  EXPECT_EQ(Settle(u"20150300001", 50.00, EncodeDate(2015, 5, 20), 0, 0, EncodeDate(2015, 5, 15)), u"");
  EXPECT_EQ(Rows("select cast(DATA as date) || ' ' || QUITADO from VCP order by DATA"), u"2015-04-15 0\n2015-05-15 1");
  EXPECT_EQ(Count("BVP"), "1");
}

TEST_F(BaixaPagarTest, Post_SplitsEachAmountOverTheApportionment) {
  struct Case {
    const char* Nome;
    double Valor;
    std::vector<double> Linhas;
    double Desconto;
    double Juros;
    const char16_t* ClasseJuros;
    const char16_t* Esperado;
  };
  // P is the principal, G the discount and O the interest. Interest of 3 over lines of 60 and 30
  // becomes 2 and 1, keeping each line's centre but taking class 4.09. A discount of 9 without a
  // class becomes 6 and 3 on the lines' own classes, with nature E in place of S. Lines of 33.33
  // on 100.00 leave 33.34 for the last row; rows run by class and centre, not by insertion, so
  // that row is 4.02 at 03, the second line planted.
  const Case cases[] = {
      {"principal and interest over 60/30",
       90.00,
       {60.00, 30.00},
       0,
       3.00,
       u"4.09",
       u"P|90|-|-|-|60|4.01|02|S\nP|90|-|-|-|30|4.02|03|S\n"
       u"O|3|-|-|-|2|4.09|02|S\nO|3|-|-|-|1|4.09|03|S"},
      {"a discount without class reverses each line's nature",
       90.00,
       {60.00, 30.00},
       9.00,
       0,
       u"",
       u"P|90|-|-|-|60|4.01|02|S\nP|90|-|-|-|30|4.02|03|S\n"
       u"G|9|-|-|-|6|4.01|02|E\nG|9|-|-|-|3|4.02|03|E"},
      {"lines short of the payable: the last row takes the remainder",
       100.00,
       {33.33, 33.33, 33.33},
       0,
       0,
       u"",
       u"P|100|-|-|-|33,33|4.01|02|S\nP|100|-|-|-|33,33|4.01|03|S\nP|100|-|-|-|33,34|4.02|03|S"},
      {"without apportionment the payable's class and centre",
       90.00,
       {},
       0,
       3.00,
       u"4.09",
       u"P|90|4.01|02|S|0|-|-|-\nO|3|4.09|02|S|0|-|-|-"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Nome);
    // Clears the previous case's postings and audit rows so that the counts below belong to one
    // settlement. ORL and RDL rows refer to postings by code and go first. Settlements and
    // payables stay, which is why each case uses a new payable code.
    Script("delete from ORL; delete from RDL; delete from LAN; delete from AUD");
    const std::string codigo = "2015030000" + std::to_string(++n);
    Payable(codigo, c.Valor, c.Linhas);
    // Set in each case, even to empty, because the module would otherwise go on using the class of
    // the case before.
    settlement_->SetLAN_CRD_Juros(c.ClasseJuros);
    ASSERT_EQ(Settle(daruz::FromUtf8(codigo), c.Valor, EncodeDate(2015, 4, 20), c.Desconto, c.Juros), u"");
    EXPECT_EQ(Postings(), c.Esperado);
    EXPECT_EQ(Paid(codigo), "1");
    // Every posting has its own year-month code, audit row and link to the settlement.
    const std::string postings = Count("LAN");
    EXPECT_EQ(Committed("select count(*) from LAN where CODIGO like '201504%'"), postings);
    EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'LAN'"), postings);
    EXPECT_EQ(Committed("select count(*) from ORL join LAN on LAN.EMP_CODIGO = ORL.EMP_CODIGO and "
                        "LAN.CODIGO = ORL.LAN_CODIGO and LAN.ORIGEM = ORL.LAN_ORIGEM where ORL.CPG_CODIGO = '" +
                        codigo + "' and ORL.BVP_VCP_SEQUENCIAL = 1 and ORL.BVP_SEQUENCIAL = 1 and "
                        "ORL.BVP_VCP_DATA = '2015-04-15'"),
              postings);
    // The settlement itself leaves one audit row of each of these two kinds, however many postings
    // it makes.
    EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'CPGAUTO'"), "1");
    EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'CPGMANUAL'"), "1");
  }
}

// The postings of a settlement take the codes that follow the greater of the month's counter and
// its greatest posting, in posting order, and the counter keeps the last; a settlement that fails
// leaves the counter as it was.
TEST_F(BaixaPagarTest, Post_PostingsTakeTheMonthsNextCodesInOrder) {
  // The counter stands at 40 but a posting already holds 45, so the first new code is 46. Had the
  // counter alone been followed, numbering would start at 41 and run into the planted posting.
  Script("insert into KLAN_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '201504', 40);"
         "insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, VALOR, ORIGEM) values ('01', '20150400045', '01', 1, 'M')");
  // Leaves out the planted posting, whose origin is M, and lists the rest as they build up from
  // case to case.
  const auto codes = [] {
    return Rows("select CODIGO || ' ' || ORIGEM from LAN where ORIGEM <> 'M' order by CODIGO");
  };
  const auto counter = [] { return Committed("select CODIGO from KLAN_CODIGO where ANOMES = '201504'"); };
  const struct {
    const char* name;
    const char* payable;
    std::vector<double> lines;
    const char* centre;
    double discount, interest;
    const char16_t* codes;  // all postings so far
    const char* counter;
  } cases[] = {
      {"principal, discount and interest", "20150300001", {60, 30}, "02", 9, 3,
       u"20150400046 P\n20150400047 G\n20150400048 O", "48"},
      {"principal and interest", "20150300002", {}, "02", 0, 3,
       u"20150400046 P\n20150400047 G\n20150400048 O\n20150400049 P\n20150400050 O", "50"},
      {"refused: no result centre", "20150300003", {}, "", 0, 3,
       u"20150400046 P\n20150400047 G\n20150400048 O\n20150400049 P\n20150400050 O", "50"},
      {"principal alone", "20150300004", {90}, "02", 0, 0,
       u"20150400046 P\n20150400047 G\n20150400048 O\n20150400049 P\n20150400050 O\n20150400051 P", "51"},
  };
  settlement_->SetLAN_CRD_Juros(u"4.09");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Payable(c.payable, 90.00, c.lines, c.centre);
    const String failure = Settle(daruz::FromUtf8(c.payable), 90.00, EncodeDate(2015, 4, 20), c.discount, c.interest);
    // An empty centre marks the case that must fail; its pending row is dropped so that the
    // following case can settle.
    if (*c.centre == '\0') {
      EXPECT_NE(failure, u"");
      settlement_->Cancel();
    } else {
      EXPECT_EQ(failure, u"");
    }
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(counter(), c.counter);
  }
}

TEST_F(BaixaPagarTest, Post_WithoutApportionmentOrResultCentreLeavesNothing) {
  Payable("20150300001", 90.00, {}, "");
  EXPECT_EQ(Settle(u"20150300001", 90.00), u"Será necessário reiniciar o procedimento, pois ele será encerrado.");
  settlement_->Cancel();
  // BVP is counted with the rest because the refusal must undo the settlement row too, not just
  // its postings. Settling the full 90.00 would otherwise have marked the instalment as paid.
  for (const char* table : {"BVP", "LAN", "ORL", "RDL", "AUD"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Count(table), "0");
  }
  EXPECT_EQ(Paid("20150300001"), "0");
}

// The cancellation was committed before its audit row was refused.
TEST_F(BaixaPagarTest, CancelarBaixa_ARefusedAuditRowLeavesTheSettlementActive) {
  Payable("20150300001", 90.00, {60.00, 30.00});
  ASSERT_EQ(Settle(u"20150300001", 90.00), u"");
  ASSERT_TRUE(settlement_->Find(u"20150300001", 1, EncodeDate(2015, 4, 15), 1));
  // One posting, two split rows and one link, so "1/2/1". Comparing the whole string afterwards
  // shows whether the cancellation removed some postings before its audit row was refused.
  const std::string antes = Count("LAN") + "/" + Count("RDL") + "/" + Count("ORL");
  // Refuses audit rows of the cancellation alone. It is created after the settlement and has to
  // stay alive through the call to CancelarBaixa.
  const AuditRefusal recusa(*Connection(), u"new.Modulo = 'CANCELBVP'");
  EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { settlement_->CancelarBaixa(EncodeDate(2015, 4, 21), u"Erro"); })));
  EXPECT_EQ(Committed("select count(*) from BVP where DTCANCEL is null"), "1");
  // Checks the row held by the module as well as the database: a failed cancellation must not
  // leave a cancellation date in memory.
  EXPECT_EQ(settlement_->GetDtCancel(), 0);
  EXPECT_EQ(Count("LAN") + "/" + Count("RDL") + "/" + Count("ORL"), antes);
  EXPECT_EQ(Paid("20150300001"), "1");
}

TEST_F(BaixaPagarTest, CancelarBaixa_RemovesThePostingsAndReopens) {
  Payable("20150300001", 90.00, {60.00, 30.00});
  settlement_->SetLAN_CRD_Juros(u"4.09");
  // Principal and interest, each split over two lines, give the two postings and four split rows
  // counted below.
  ASSERT_EQ(Settle(u"20150300001", 90.00, EncodeDate(2015, 4, 20), 0, 3.00), u"");
  ASSERT_EQ(Paid("20150300001"), "1");
  ASSERT_TRUE(settlement_->Find(u"20150300001", 1, EncodeDate(2015, 4, 15), 1));

  // A failing removal of the exported postings stops the cancellation.
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'ENVIARLANWSCONTABIL', '1')");
  // Loads the company again so that the setting inserted above, which turns the accounting export
  // on, takes effect.
  SelectCompany(u"01");
  TAccountingExport recusa;
  recusa.Remove = [](TNqServerConnection&, const std::vector<Variant>&, TOrigemLancamentoWeb, const String&) {
    throw Exception(u"Serviço fora do ar");
  };
  // The exception thrown by Remove must reach the caller unchanged and leave the settlement
  // active, its postings in place and the instalment paid.
  SetFacadeService(&TFacadeServices::AccountingExport, recusa);
  EXPECT_EQ(Failure([&] { settlement_->CancelarBaixa(EncodeDate(2015, 4, 21), u"Em duplicidade"); }),
            u"Serviço fora do ar");
  EXPECT_EQ(Committed("select count(*) from BVP where DTCANCEL is null"), "1");
  EXPECT_EQ(settlement_->GetDtCancel(), 0);
  EXPECT_EQ(Count("LAN"), "2");
  EXPECT_EQ(Count("RDL"), "4");
  EXPECT_EQ(Paid("20150300001"), "1");

  // The export is handed the module's connection, whichever connection is current.
  std::vector<Variant> chave;
  std::vector<String> chamadas;
  std::vector<TNqServerConnection*> conexoes;
  TAccountingExport registra;
  registra.Remove = [&](TNqServerConnection& conexao, const std::vector<Variant>& valores, TOrigemLancamentoWeb,
                        const String&) {
    chave = valores;
    // The fifth key value is the settlement's number within the instalment, and the second is the
    // payable's code. Recording the number in order with the call's name shows which settlement
    // was removed and which was sent.
    chamadas.push_back(u"Remove " + valores[4].ToString());
    conexoes.push_back(&conexao);
  };
  registra.Send = [&](TNqServerConnection& conexao, const std::vector<Variant>& valores, TOrigemLancamentoWeb,
                      const String&, bool) {
    chamadas.push_back(u"Send " + valores[4].ToString());
    conexoes.push_back(&conexao);
  };
  SetFacadeService(&TFacadeServices::AccountingExport, registra);
  // Makes a different connection current for the rest of the test, so that a call handed the
  // current connection instead of the module's would show up in conexoes.
  const AnotherCurrentConnection outra(*Connection());
  EXPECT_EQ(Failure([&] { settlement_->CancelarBaixa(EncodeDate(2015, 4, 21), u"Em duplicidade"); }), u"");
  ASSERT_EQ(chave.size(), 5u);
  EXPECT_EQ(chave[1].ToString(), u"20150300001");
  for (const char* table : {"LAN", "RDL", "ORL"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Count(table), "0");
  }
  EXPECT_EQ(Committed("select OBSCANCEL from BVP where DTCANCEL = '2015-04-21'"), "Em duplicidade");
  EXPECT_EQ(Paid("20150300001"), "0");
  EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'CANCELBVP'"), "1");

  // Reopened: a new settlement is numbered after the cancelled one.
  EXPECT_EQ(Settle(u"20150300001", 90.00), u"");
  EXPECT_EQ(Committed("select max(SEQUENCIAL) from BVP where DTCANCEL is null"), "2");
  EXPECT_EQ(Paid("20150300001"), "1");
  // The first settlement was posted before the export was turned on, and the failed removal went
  // to the other service object, so neither is listed. What remains is the removal of settlement 1
  // and the sending of settlement 2, both over the module's connection.
  EXPECT_EQ(chamadas, (std::vector<String>{u"Remove 1", u"Send 2"}));
  EXPECT_EQ(conexoes, std::vector<TNqServerConnection*>(2, Connection()));
}

TEST_F(BaixaPagarTest, EditAndDeleteAreNotImplemented) {
  // A stored settlement cannot be changed or deleted through the module; the tests undo one with
  // CancelarBaixa, which keeps its row.
  EXPECT_EQ(Failure([&] { settlement_->Edit(); }), u"Method not implemented.");
  EXPECT_EQ(Failure([&] { settlement_->Delete(); }), u"Method not implemented.");
}

String Erro(const String& Mensagem, const String& Metodo = u"AutorizaPagamento") {
  // The form in which approvals and retroactive authorisations report a refusal, naming unit and
  // method. The refusals of a withdrawal are expected as bare text, without this wrapping.
  return u"Erro: " + Mensagem + u" Unidade: VtVencimentosaPagar Metodo: " + Metodo;
}

// Users ANA and BIA (limit 1,000.00), MASTER (master, 5,000.00); ZE has no access row.
class AutorizacaoTest : public BaixaPagarTest {
 protected:
  void SetUp() override {
    BaixaPagarTest::SetUp();
    Script(
        "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'ANA', 0, 1000);"
        "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'BIA', null, 1000);"
        "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'MASTER', 1, 5000);"
        "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'AUTOPGTO', '1')");
    // No company reload follows. The required count may change in the middle of a test, and the
    // next approval goes by the new value, which the limit test relies on.
    Quantidade("2");
    instalments_ = facade_->GetVencimentosaPagar();
  }
  void TearDown() override {
    instalments_ = nullptr;
    BaixaPagarTest::TearDown();
  }
  static void Quantidade(const char* Valor) {
    Script(std::string("delete from CFE where CODIGO = 'QTDAUTPAG';") +
           "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'QTDAUTPAG', '" + Valor + "')");
  }
  String Approve(const String& Codigo, const String& Usuario) {
    return Failure([&] {
      // The approval time is fixed so that the list of approvers can be compared as text,
      // "ANA|10/04/2015 09:30:00".
      instalments_->AutorizaPagamento(Codigo, Usuario, EncodeDate(2015, 4, 15), EncodeDateTime(2015, 4, 10, 9, 30, 0, 0),
                                      1);
    });
  }
  String Withdraw(const String& Codigo, const String& Usuario) {
    return Failure([&] { instalments_->DesautorizaPagamento(Codigo, Usuario, EncodeDate(2015, 4, 15), 1); });
  }
  // "authorised|approvals|user who authorised".
  String State(const String& Codigo) {
    // The first two parts come from the module and the third from the committed row, so "1|2|BIA"
    // also shows that the two agree. A dash means that no user is stored as having authorised.
    return String(instalments_->VencimentoAutorizado(Codigo, EncodeDate(2015, 4, 15), 1) ? u"1" : u"0") + u"|" +
           IntToStr(instalments_->GetQtdAutorizacoesEfetuadas(Codigo, EncodeDate(2015, 4, 15), 1)) + u"|" +
           daruz::FromUtf8(Committed("select coalesce(USU_AUTORIZOU, '-') from VCP where CPG_CODIGO = '" +
                                     daruz::ToUtf8(Codigo) + "'"));
  }

  IPtr<IVencimentosaPagar> instalments_;
};

// The authorisation entries meeting a dropped connection at a read or a statement: each raises the
// database's own error, never wrapped as the entries' other failures are, and changes nothing: no
// later statement runs over the connection made anew, apart from the unit's transaction.
TEST_F(AutorizacaoTest, AnAuthorisationThatMeetsTheDropRaisesTheDatabasesErrorAndChangesNothing) {
  // The amount equals ANA's limit and two approvals are required, so hers is accepted and leaves
  // the instalment pending. Each case below would then visibly change the data if it ran to its
  // end.
  Payable("20150300001", 1000.00);
  ASSERT_EQ(Approve(u"20150300001", u"ANA"), u"");
  struct Case {
    const char* name;
    const char16_t* statement;  // the first statement that meets the drop
    std::function<String()> run;
  };
  const Case cases[] = {
      {"a withdrawal at its read of the master flag", u"select USU_Master from ACE",
       [&] { return Withdraw(u"20150300001", u"ANA"); }},
      {"an approval at its insertion", u"insert into APG", [&] { return Approve(u"20150300001", u"BIA"); }},
      {"a retroactive authorisation at its update", u"update VCP set USU_Autorizou",
       [&] {
         return Failure([&] { instalments_->AutorizaCPGRetroativos(u"MASTER", EncodeDate(2016, 1, 1)); });
       }},
  };
  // A facade made now connects through the logging driver, which runs a step before each statement.
  const LoggingDrivers drivers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Modules are released before the facade they came from, and the new facade is made while the
    // logging drivers are in place. Each case needs a fresh one because the case before it lost
    // its connection.
    instalments_ = nullptr;
    settlement_ = nullptr;
    facade_.reset();
    facade_ = NewFacade();
    OpenFacade(*facade_, *database_);
    facade_->SetEmpresa(u"01");
    instalments_ = facade_->GetVencimentosaPagar();
    // Read while the connection still stands. Deleting this id from MON$ATTACHMENTS makes Firebird
    // end that attachment and no other, so a statement repeated over a new connection would go
    // through and show in the checks below.
    const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
    // The text is matched as written, with its upper and lower case, so a reworded statement in
    // the module would no longer trigger the drop and the case would fail.
    TheDriverLog().beforeExecute = [&](const String& sql) {
      if (sql.find(c.statement) != String::npos)
        Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
    };
    const String failure = c.run();
    // Cleared at once, because the function refers to variables of this pass of the loop and must
    // not act on later statements.
    TheDriverLog().beforeExecute = nullptr;
    EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
    EXPECT_EQ(failure.find(u"Unidade: VtVencimentosaPagar"), String::npos) << StringToUtf8(failure);
    // ANA's earlier approval is neither withdrawn nor joined by another, and the instalment is
    // still unauthorised with no user stored.
    EXPECT_EQ(Committed("select list(USU_CODIGO) from APG"), "ANA");
    EXPECT_EQ(Committed("select coalesce(AUTORIZADO, 0) || coalesce(USU_AUTORIZOU, '-') from VCP"), "0-");
  }
}

TEST_F(AutorizacaoTest, ApprovalsReachTheRequiredCount) {
  Payable("20150300001", 1000.00);
  EXPECT_TRUE(instalments_->UtilizaAutorizacaoPagamento());
  EXPECT_EQ(instalments_->GetQtdAutorizacoesNecessarias(), 2);
  struct Step {
    const char* Nome;
    bool Aprova;
    const char16_t* Usuario;
    String Erro;
    const char16_t* Estado;
  };
  // The steps build on each other, so their order matters. BIA's approval is the second of the two
  // required and authorises; her withdrawal brings the count back to 1 and clears the stored user.
  // After MASTER approves, ANA can no longer withdraw, although she has an approval of her own,
  // and MASTER's withdrawal removes hers along with his.
  const Step steps[] = {
      {"a first approval leaves it pending", true, u"ANA", u"", u"0|1|-"},
      {"the same user twice is refused", true, u"ANA", Erro(u"Esse vencimento já foi autorizado por este usuário."),
       u"0|1|-"},
      {"a second user's approval authorises", true, u"BIA", u"", u"1|2|BIA"},
      {"an authorised instalment takes no approval", true, u"MASTER", Erro(u"Esse vencimento já está autorizado."),
       u"1|2|BIA"},
      {"a user without approval withdraws nothing", false, u"ZE", u"Não há autorização feita por este usuário.",
       u"1|2|BIA"},
      {"a withdrawal leaves it pending with the other approval", false, u"BIA", u"", u"0|1|-"},
      {"a master's approval authorises at once", true, u"MASTER", u"", u"1|2|MASTER"},
      {"only a master withdraws a master's approval", false, u"ANA",
       u"Autorização feita por um usuário \"Master\" só pode ser desfeita por outro usuário \"Master\".",
       u"1|2|MASTER"},
      {"a master's withdrawal removes all", false, u"MASTER", u"", u"0|0|-"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Nome);
    EXPECT_EQ(step.Aprova ? Approve(u"20150300001", step.Usuario) : Withdraw(u"20150300001", step.Usuario),
              step.Erro);
    EXPECT_EQ(State(u"20150300001"), step.Estado);
  }
}

TEST_F(AutorizacaoTest, LimitsAndSettingsDecideTheApproval) {
  struct Case {
    const char* Nome;
    const char* Quantidade;
    double Valor;
    std::vector<const char16_t*> Usuarios;
    String Erro;  // of the last approval
    const char16_t* Estado;
  };
  // The limit is inclusive: 1000.00 passes for ANA and 1000.01 does not. A refused approval is not
  // counted, hence "0|0|-". With a required count of 0, two ordinary approvals are recorded
  // without authorising, while a master's authorises whatever the count.
  const Case cases[] = {
      {"an amount equal to the limit passes", "1", 1000.00, {u"ANA"}, u"", u"1|1|ANA"},
      {"a cent above the limit is refused", "1", 1000.01, {u"ANA"},
       Erro(u"Usuário não autorizado. Valor do vencimento superior ao limite (1.000,00)."), u"0|0|-"},
      {"no access row: limit 0", "1", 0.01, {u"ZE"},
       Erro(u"Usuário não autorizado. Valor do vencimento superior ao limite (0,00)."), u"0|0|-"},
      {"no required count: an ordinary approval never authorises", "0", 10.00, {u"ANA", u"BIA"}, u"", u"0|2|-"},
      {"no required count: a master's does", "0", 10.00, {u"ANA", u"MASTER"}, u"", u"1|2|MASTER"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Nome);
    Quantidade(c.Quantidade);
    const String codigo = u"2015030000" + IntToStr(++n);
    Payable(daruz::ToUtf8(codigo), c.Valor);
    String erro;
    // Keeps the message of the last approval alone; an earlier one that failed would show as a
    // lower count in the state.
    for (const char16_t* usuario : c.Usuarios) erro = Approve(codigo, usuario);
    EXPECT_EQ(erro, c.Erro);
    EXPECT_EQ(State(codigo), c.Estado);
  }
  // Approvals past a lowered count authorise.
  Quantidade("3");
  Payable("20150300009", 10.00);
  ASSERT_EQ(Approve(u"20150300009", u"ANA"), u"");
  ASSERT_EQ(Approve(u"20150300009", u"BIA"), u"");
  // Two approvals were pending under a count of 3. CAIO's makes three against a count of 1, so
  // reaching the count has to mean at least that many, not exactly that many.
  Quantidade("1");
  Script("insert into ACE (EMP_CODIGO, USU_CODIGO, LIMITEAUTOPGTO) values ('01', 'CAIO', 100)");
  EXPECT_EQ(Approve(u"20150300009", u"CAIO"), u"");
  EXPECT_EQ(State(u"20150300009"), u"1|3|CAIO");
  const TLista autorizantes = instalments_->GetAutorizantes(u"20150300009", EncodeDate(2015, 4, 15), 1);
  ASSERT_EQ(autorizantes.size(), 3u);
  EXPECT_EQ(autorizantes[0], u"ANA|10/04/2015 09:30:00");
}

TEST_F(AutorizacaoTest, RetroactiveApprovalsNeedAMaster) {
  Payable("20150300001", 10.00);
  Payable("20150300002", 10.00);
  // Both instalments fall due on the same day; what differs is the payable's entry date, one on
  // each side of the 1 April given below. The first is authorised and the second left alone.
  Script("update CPG set DTENTRADA = '2015-03-01' where CODIGO = '20150300001';"
         "update CPG set DTENTRADA = '2015-05-01' where CODIGO = '20150300002'");
  EXPECT_EQ(Failure([&] { instalments_->AutorizaCPGRetroativos(u"ANA", EncodeDate(2015, 4, 1)); }),
            Erro(u"Não autorizado, o usuário deve ser Master.", u"AutorizaCPGRetroativos"));
  EXPECT_EQ(State(u"20150300001"), u"0|0|-");
  EXPECT_EQ(Failure([&] { instalments_->AutorizaCPGRetroativos(u"MASTER", EncodeDate(2015, 4, 1)); }), u"");
  // One approval is enough here although two are required, because it is a master's.
  EXPECT_EQ(State(u"20150300001"), u"1|1|MASTER");
  EXPECT_EQ(State(u"20150300002"), u"0|0|-");
  // Deleting the instalment takes its approvals.
  Script("delete from VCP where CPG_CODIGO = '20150300001'");
  EXPECT_EQ(Count("APG"), "0");
}

}  // namespace
