/*
 * Exercises the classes and functions that compute and store parts of a receivable: the error log,
 * the ISS of a service line, the writers of services, commissions, instalments and items, the
 * search for active instalments and the drawing of codes. The ISS test fills one standard line,
 * changes at most one input per case and compares four results. The writer tests fill an object's
 * fields, call its persist method, and read both the returned log and the stored rows. A writer's
 * log grows over the object's life, so an empty return means success just for an object that has
 * not failed before.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContasaReceberFixture.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtBaixas.h"
#include "receivables/VtClassesCRE.h"

namespace {

// SetLogErro appends instead of replacing: the empty text between the two errors neither clears
// the log nor adds a line, and each error kept is closed by CR LF.
TEST(ClassePadrao, BlankTextsLeaveTheLogAndEachErrorAddsALine) {
  TClassePadrao objeto;
  objeto.SetLogErro(u"  \r\n ");
  EXPECT_EQ(objeto.LogErro(), u"");
  objeto.SetLogErro(u"primeiro");
  objeto.SetLogErro(u"");
  objeto.SetLogErro(u"segundo");
  EXPECT_EQ(objeto.LogErro(), u"primeiro\r\nsegundo\r\n");
}

// The ISS calculator and the writers on company 01: customer 000001 has no rate of its own,
// service S1 has 5% (the registries' rate), modality M1 is subject to ISS.
class ClassesCRE : public ContasaReceberFixture {
 protected:
  void TearDown() override {
    Script("delete from CFE");
    ContasaReceberFixture::TearDown();
  }

  // The standard line: its share of the deduction is 30, leaving 270 to tax, which gives 5.4 at
  // the line's 2% and 13.5 at the registries' 5%. The line's own deduction (50) differs from that
  // share, so the result shows which was used. CRE_ValorTotalISS is not zero because a zero there
  // turns the rate to 0, as the second case shows.
  static void Preenche(TISSServico& iss, bool reprocessar) {
    iss.Reprocessar = reprocessar;
    iss.EST_CODIGO = u"01";
    iss.CLI_CODIGO = u"000001";
    iss.CLI_ISS = 1;
    iss.SCR_SER_CODIGO = u"S1";
    iss.SCR_SER_ISS = 1;
    iss.SCR_MDS_CODIGO = u"M1";
    iss.SCR_MDS_ISS = 1;
    iss.SCR_VALOR = 300;
    iss.SCR_ALIQUOTAISS = 2;
    iss.SCR_DeducaoISS = 50;
    iss.CRE_DeducaoBaseISS = 40;
    iss.CRE_DTEMISSAO = EncodeDate(2024, 1, 15);
    iss.CRE_TotalServicos = 400;
    iss.CRE_ValorTotalISS = 9;
  }
};

TEST_F(ClassesCRE, IssValueByRuleAndSettings) {
  struct Case {
    const char* name;
    const char* info;      // "INFOISSSERVICOCRE"
    const char* deducao;   // "DeducaoISSServico"
    bool reprocessar;
    // Alters the standard line after Preenche has filled it; run earlier, its change would be
    // overwritten. A plain function pointer is enough because the lambdas capture nothing.
    void (*muda)(TISSServico&);
    // In the first seven cases valor is (base - deducaoEsperada) * aliquota / 100, for example
    // (300 - 30) * 2 / 100 = 5.4. With the line's own deduction the base is already 300 - 50 =
    // 250, so the deduction reads 0. In the last two the value is 0 although the rate still reads
    // 5. The very last sets the receivable's deduction to 300, equal to the base, though the
    // line's share of it would be just 225.
    double base, deducaoEsperada, aliquota, valor;
  };
  const auto nada = [](TISSServico&) {};
  const Case cases[] = {
      // Share of the receivable's deduction: 300 / 400 * 40 = 30; the line's own rate wins.
      {"line rate", "0", "0", false, nada, 300, 30, 2, 5.4},
      {"no ISS on the receivable", "0", "0", false, [](TISSServico& i) { i.CRE_ValorTotalISS = 0; }, 300, 30, 0, 0},
      {"registries' rate when the line has none", "0", "0", false, [](TISSServico& i) { i.SCR_ALIQUOTAISS = 0; }, 300,
       30, 5, 13.5},
      {"no services: no share", "0", "0", false, [](TISSServico& i) { i.CRE_TotalServicos = 0; }, 300, 0, 2, 6},
      {"line's own deduction", "0", "1", false, nada, 250, 0, 2, 5},
      {"recalculated by the registries' rate", "0", "0", true, nada, 300, 30, 5, 13.5},
      {"recalculated with the line's rate", "1", "0", true, nada, 300, 30, 2, 5.4},
      {"recalculated, customer not subject", "0", "0", true, [](TISSServico& i) { i.CLI_ISS = 0; }, 300, 0, 5, 0},
      {"recalculated, base not above the deduction", "0", "0", true,
       [](TISSServico& i) { i.CRE_DeducaoBaseISS = 300; }, 300, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written in every round, so no case depends on what the one before it left.
    Setting("INFOISSSERVICOCRE", c.info);
    Setting("DeducaoISSServico", c.deducao);
    TISSServico iss;
    Preenche(iss, c.reprocessar);
    c.muda(iss);
    // Compared with a tolerance because values such as 5.4 have no exact binary form.
    EXPECT_NEAR(iss.ValorISSServico(), c.valor, 1e-9);
    EXPECT_NEAR(iss.BaseCalculoISSServico(), c.base, 1e-9);
    EXPECT_NEAR(iss.DeducaoISSServico(), c.deducaoEsperada, 1e-9);
    EXPECT_NEAR(iss.AliquotaIssServico(), c.aliquota, 1e-9);
  }
}

TEST_F(ClassesCRE, WritersValidateBeforeTheyInsert) {
  Script("insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) values ('01', 'M1', '01', "
         "'3.02', '02', 100)");
  const auto comissao = [](const char16_t* vendedor, int sequencial, double percentual) {
    auto c = std::make_unique<TComissionadosSCR>();
    c->EMP_Codigo = u"01";
    c->CRE_Codigo = u"M1";
    c->SCR_Sequencial = 1;
    c->VRP_Codigo = vendedor;
    c->Sequencial = sequencial;
    c->Percentual = percentual;
    return c;
  };
  TServicosCRE servico;
  servico.EMP_Codigo = u"01";
  servico.CRE_Codigo = u"M1";
  servico.Sequencial = 1;
  servico.SER_Codigo = u"S1";
  servico.Valor = 100;
  servico.QtdServicos = 1;
  // V1 has no percentage and so adds its own message. V2 is complete and adds none, yet CSR must
  // stay empty too: no commission is stored under a service that was refused.
  servico.Comissionados.push_back(comissao(u"V1", 1, 0));
  servico.Comissionados.push_back(comissao(u"V2", 2, 3));

  // Without modality nothing is written; the commissions are still validated.
  EXPECT_EQ(servico.PersisteSCR(),
            u"Código Serviço - S1 - Dados do Serviço incompleto, verificar se a Modalidade está preenchica no pedido de "
            u"venda\r\nCódigo Vendedor - V1 - Dados do Vendedor incompleto, verificar se o Percentual está preenchico "
            u"na comissão.\r\n");
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo"), u"");
  EXPECT_EQ(Rows(u"CSR", u"CRE_Codigo"), u"");

  // A new object rather than the first one corrected, so that no earlier failure is in its log and
  // an empty return proves the write.
  TServicosCRE valido;
  valido.EMP_Codigo = u"01";
  valido.CRE_Codigo = u"M1";
  valido.Sequencial = 1;
  valido.SER_Codigo = u"S1";
  valido.MDS_Codigo = u"M1";
  valido.Valor = 100;
  valido.ALIQISS = 5;
  valido.Comissionados.push_back(comissao(u"V2", 1, 3));
  EXPECT_EQ(valido.PersisteSCR(), u"");
  // The first M1 is the receivable and the second the modality, which share a code in this test.
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo, SER_Codigo, MDS_Codigo, Valor, AliquotaISS"), u"M1|S1|M1|100|5");
  EXPECT_EQ(Rows(u"CSR", u"VRP_Codigo, Percentual"), u"V2|3");

  TVencimentosCRE vencimento;
  vencimento.EMP_Codigo = u"01";
  vencimento.CRE_Codigo = u"M1";
  vencimento.SequencialVencimento = 1;
  EXPECT_EQ(vencimento.PersisteVDR(), u"Código Contas a Receber - M1 - Dados do Vecimento incompleto, verificar se o "
                                      u"Valor está preenchico.\r\n");
  vencimento.Valor = 100;
  vencimento.DataVencimento = EncodeDate(2024, 2, 10);
  // A second call keeps the first failure in the log.
  EXPECT_NE(vencimento.PersisteVDR(), u"");
  // The row is there although the call returned text: after a failure on the same object, the
  // stored row tells whether the retry worked, not the return value.
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo, Sequencial, Valor"), u"M1|1|100");

  TItensCRE item;
  item.EMP_Codigo = u"01";
  item.CRE_Codigo = u"M1";
  item.PRO_Codigo = u"P9";
  EXPECT_EQ(item.PersisteICR(), u"Código Produto - P9 - Dados do produto incompleto, verificar se o CFOP está "
                                u"preenchico no pedido de venda ou cadastro do produto.\r\n");
  // The item lacks its CFOP, so it is reported by product code and not inserted.
  EXPECT_EQ(Rows(u"ICR", u"CRE_Codigo"), u"");
}

TEST_F(ClassesCRE, ActiveInstalmentsOfAnyKind) {
  // A1 has a cancelled plain and a cancelled cheque instalment; A2 has a cancelled plain one and
  // an active card one, so looking at VDR alone would give the wrong answer for it. A3 belongs to
  // company 02.
  Script("insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'A1', 100);"
         "insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'A2', 100);"
         "insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('02', 'A3', 100);"
         "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTCANCEL) values ('01', 'A1', 1, 50, "
         "'2024-01-01');"
         "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTCANCEL) values ('01', 'A1', 2, 50, "
         "'2024-01-01');"
         "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTCANCEL) values ('01', 'A2', 1, 50, "
         "'2024-01-01');"
         "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'A2', 2, 50);"
         "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('02', 'A3', 1, 50)");
  struct Case {
    const char16_t* empresa;
    const char16_t* receber;
    bool semAtivos;
  } const cases[] = {
      {u"01", u"A1", true},   // every instalment cancelled
      {u"01", u"A2", false},  // one active card instalment
      {u"01", u"XX", true},   // unknown
      {u"01", u"A3", true},   // another company's
      {u"02", u"A3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.empresa) + u"/" + c.receber));
    // True also comes back for a receivable that does not exist in the given company, so it does
    // not prove that one was found.
    EXPECT_EQ(SemVencimentosAtivos(c.empresa, c.receber), c.semAtivos);
  }
}

TEST_F(ClassesCRE, ReceivableCodesWithAndWithoutThePeriod) {
  // Starts with a text that is no code, to show that the call overwrites its argument.
  String codigo = u"antes";
  ProximoCodigoCRE(u"01", true, codigo, EncodeDate(2024, 3, 5));
  // Year 2024, month 03 and a five-digit number; the day does not appear.
  EXPECT_EQ(codigo, u"20240300001");
  ProximoCodigoCRE(u"01", true, codigo, EncodeDate(2024, 3, 5));
  // No receivable was stored under the first code, yet the number moves on: a code once drawn is
  // not handed out again by the next call.
  EXPECT_EQ(codigo, u"20240300002");
  Script("insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', '00000000041', 1)");
  ProximoCodigoCRE(u"01", false, codigo, EncodeDate(2024, 3, 5));
  // Without the period the number follows the stored 00000000041, not the codes drawn above, and
  // is filled with zeros to the same eleven characters. The date passed leaves no trace in it.
  EXPECT_EQ(codigo, u"00000000042");
}

}  // namespace
