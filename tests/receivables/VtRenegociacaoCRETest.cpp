/*
 * Runs the facade's RenegociarCRE on two prepared receivables and reads back the new receivable,
 * its instalments, service or item lines and commissions, the CRR links between old and new
 * instalments, and the audit entry. The call answers with one string, which may be the new code, a
 * notice that contains the code, or a refusal; some failures arrive as exceptions instead. A
 * setting has to be switched on beforehand: COBRATEARSER carries the old lines over in shares,
 * ESPECSERPRORENEG puts configured ones in their place. Tests of refusals and failures compare
 * snapshots from Written to show that the database did not change.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContasaReceberFixture.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtRenegociacaoCRE.h"

namespace {

// The answer when neither way of treating the lines has been switched on. It is compared whole, so
// its line breaks count, including the one at the end.
const String kConfiguracao =
    u"É necessário realizar a configuração do comportamento padrão de renegociação no Brumel QP.\r\n"
    u" - Para ratear o valor entre os itens/serviços existentes, marque a configuração em \r\n"
    u"'Utilitários - Configuração - Financeiro - Contas a Receber - Renegociação - Ratear juros, multa e desconto "
    u"entre os serviços gerados na renegociacao.'\r\n"
    u" - Para utilizar um item/serviço padrão para a renegociação, preencha corretamente as configurações em \r\n"
    u"'Utilitários - Configuração - Financeiro - Contas a Receber - Renegociação - Utilizar Serviço/Item configurado "
    u"para a renegociação.'\r\n";

// Receivables of company 01, customer 000001, establishment 01, issued 15/01/2024, document NF-9:
// - receivable R1 worth 100, class 3.02 and centre 02: service S2/M0 of 100 with seller V1 at 5%, one
//   instalment of 100 due 10/02/2024;
// - receivable R2 worth 100 with the same class and service: instalments 1 of 40 due 10/02/2024 and 2 of
//   60 due 10/03/2024.
class Renegociacao : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    std::string script;
    // R1 and R2 differ in code and instalments alone, so a different outcome between them comes
    // from how the 100 is divided over due dates.
    for (const char* cre : {"R1", "R2"})
      script += std::string(
                    "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, DTEMISSAO, "
                    "DOCUMENTO, VALOR) values ('01', '") +
                cre +
                "', '01', '000001', '3.02', '02', '2024-01-15', 'NF-9', 100);"
                "insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, MDS_CODIGO, VALOR, QTDSERVICOS) "
                "values ('01', '" +
                cre +
                "', 1, 'S2', 'M0', 100, 1);"
                "insert into CSR (EMP_CODIGO, CRE_CODIGO, SCR_SEQUENCIAL, SEQUENCIAL, VRP_CODIGO, PERCENTUAL) values "
                "('01', '" +
                cre + "', 1, 1, 'V1', 5);";
    // R1's instalment is the one with a COB_CODIGO, which lets a test see that the new instalment
    // takes it over.
    script +=
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC, COB_CODIGO) values ('01', 'R1', 1, 100, "
        "'2024-02-10', 'C01');"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC) values ('01', 'R2', 1, 40, '2024-02-10');"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC) values ('01', 'R2', 2, 60, '2024-03-10');";
    Script(script);
  }

  // Settings and other rows a test put into CFE must not reach the next test.
  void TearDown() override {
    Script("delete from CFE");
    ContasaReceberFixture::TearDown();
  }

  // Instalment 0 stands for the receivable's open instalments together, another number for that
  // one alone. The fixed date 20/03/2024 is the renegotiation date and becomes the due date of the
  // first new instalment.
  String Renegocia(const String& cre, int instalment, double juros = 0, double multa = 0, double desconto = 0) {
    return facade_->RenegociarCRE(u"01", cre, EncodeDate(2024, 3, 20), instalment, juros, multa, desconto);
  }

  // Gives the value in the database's own form, such as 110.00 where Rows shows 110, and a null as
  // <null>.
  static String Text(const std::string& sql) { return Utf8ToString(Committed(sql)); }

  // What a renegotiation writes, apart from the old receivables' rows.
  static String Written() {
    // The KCRE_CODIGO counter is part of the snapshot, so a code that was drawn and not given back
    // would show as a difference. The # marks keep the sections apart when a table is empty.
    return Rows(u"CRE", u"Codigo, Valor, Renegociado") + u"\n#" + Rows(u"VDR", u"CRE_Codigo || '|' || Sequencial, DtCancel") +
           u"\n#" + Rows(u"CRR", u"CRE_Destino, Sequencial") + u"\n#" + Audit(u"Modulo") + u"\n#" +
           Rows(u"KCRE_CODIGO", u"EMP_CODIGO, CODIGO");
  }
};

TEST_F(Renegociacao, RefusalsComeBackAsTextWithNothingWritten) {
  struct Case {
    const char* name;
    // Null leaves the settings empty, which is what the first case needs to get the configuration
    // text.
    const char* settings;  // company setting switched on
    const char* script;
    const char* cre;
    int instalment;
    String expected;
  };
  // In the cancelled instalment case the script cancels number 1 of both receivables, but R2 still
  // has number 2 open, so the message speaks of the instalment and not of the receivable. In the
  // cheque case one VHR row is enough to refuse R1, although the instalment asked for is an
  // ordinary one.
  const Case cases[] = {
      {"catalogue defaults", nullptr, "", "R1", 1, kConfiguracao},
      {"unknown receivable", "COBRATEARSER", "", "XX", 1, u"Contas a Receber não encontrado. CRE: XX\r\n"},
      {"every instalment cancelled", "ESPECSERPRORENEG", "update VDR set DTCANCEL = '2024-02-01' where CRE_CODIGO = 'R1'",
       "R1", 0, u"Contas a Receber cancelado não pode ser renegociado. CRE: R1\r\n"},
      {"cancelled instalment", "COBRATEARSER", "update VDR set DTCANCEL = '2024-02-01' where SEQUENCIAL = 1", "R2", 1,
       u"Vencimento cancelado não pode ser renegociado. CRE: R2\r\n"},
      {"settled instalment", "COBRATEARSER", "update VDR set QUITADO = 1 where CRE_CODIGO = 'R1'", "R1", 1,
       u"Vencimento quitado não pode ser renegociado. CRE:R1\r\n"},
      {"cheque instalment", "COBRATEARSER",
       "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'R1', 2, 10)", "R1", 1,
       u"Contas a Receber com vencimentos de cheque ou cartão não podem ser renegociados. CRE: R1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case changed, since the cases share one database and one facade.
    Script("delete from CFE; delete from VHR; update VDR set DTCANCEL = null, QUITADO = 0");
    if (c.settings != nullptr) Setting(c.settings, "1");
    SelectCompany(u"01");
    if (*c.script != 0) Script(c.script);
    // A refusal is a returned text, so a caller has to look at the string to know whether a
    // receivable was created.
    EXPECT_EQ(Renegocia(Utf8ToString(c.cre), c.instalment), c.expected);
    EXPECT_EQ(Rows(u"CRE", u"Codigo"), u"R1\nR2");
    EXPECT_EQ(Rows(u"CRR", u"CRE_Destino"), u"");
    EXPECT_EQ(Audit(u"Modulo"), u"");
  }
}

TEST_F(Renegociacao, OneOpenInstalmentWithInterestBecomesANewReceivable) {
  Setting("COBRATEARSER", "1");
  const String code = Renegocia(u"R1", 1, 10);
  // The code takes its year and month from the issue date, 15/01/2024, which the new receivable
  // inherits, and not from the renegotiation date in March.
  ASSERT_EQ(code, u"20240100001");

  // The value is 100 plus the interest of 10. Customer, class, centre, document and issue date are
  // those of R1.
  EXPECT_EQ(Text("select EST_CODIGO || '|' || CLI_CODIGO || '|' || CRD_CODIGO || '|' || CRS_CODIGO || '|' || "
                 "TIPOGERACAO || '|' || VALOR || '|' || RENEGOCIADO || '|' || EXPORTAXW || '|' || DOCUMENTO || '|' || "
                 "DTEMISSAO from CRE where CODIGO = '20240100001'"),
            u"01|000001|3.02|02|M|110.00|1|0|NF-9|2024-01-15 00:00:00.0000");
  // The date in the remark is the one passed to the call, not R1's due date of 10/02/2024.
  EXPECT_EQ(Text("select OBS from CRE where CODIGO = '20240100001'"),
            u"Contas a Receber gerado pela renegociação dos vencimentos: R1/1/D-20/03/2024");
  // The service carries the whole balance plus the interest, with its commission.
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo, Sequencial, SER_Codigo, MDS_Codigo, Valor"),
            u"20240100001|1|S2|M0|110\nR1|1|S2|M0|100\nR2|1|S2|M0|100");
  EXPECT_EQ(Rows(u"CSR", u"CRE_Codigo, SCR_Sequencial, Sequencial, VRP_Codigo, Percentual"),
            u"20240100001|1|1|V1|5\nR1|1|1|V1|5\nR2|1|1|V1|5");
  // R1's instalment keeps its amount and stays unsettled: it is closed by cancellation and not by
  // payment, so Quitado is still 0.
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo || '|' || Sequencial, Valor, ValorOriginal, DtVenc, COB_Codigo, Quitado"),
            u"20240100001|1|110|110|20/03/2024|C01|0\nR1|1|100||10/02/2024|C01|0\nR2|1|40||10/02/2024||0\n"
            u"R2|2|60||10/03/2024||0");
  // The origin is cancelled on the server's date with the remark.
  EXPECT_EQ(Text("select MOTCANCEL from VDR where CRE_CODIGO = 'R1'"), u"Título Renegociado no contas a receber R1");
  // The server supplies this date, so the test can check its presence but not its value.
  EXPECT_NE(Text("select DTCANCEL from VDR where CRE_CODIGO = 'R1'"), u"<null>");
  EXPECT_EQ(Rows(u"CRR",
                 u"EMP_Codigo, CRE_Destino, CRE_Origem, Sequencial, VDR_Destino, VDR_Origem, Juros, Desconto, Multa"),
            u"01|20240100001|R1|1|1|1|10|0|0");
  // One entry stands for the whole operation, keyed by the new code; the cancelled instalments and
  // new lines get none of their own.
  EXPECT_EQ(Audit(u"SIS_Codigo, EMP_Codigo, Modulo, Operacao, Chave"), u"6|01|RENCRE|I|20240100001");
  EXPECT_EQ(AuditText(),
            u"[Dados]\r\nVencimentos renegociados(Origem): R1/1/D\r\n"
            u"Vencimentos renegociados(Destino): 20240100001/1/D");
}

TEST_F(Renegociacao, TwoOpenInstalmentsOnDifferentDatesGiveTwoNewInstalmentsAndTheMessage) {
  Setting("COBRATEARSER", "1");
  // With more than one new instalment the answer is a notice and the code stands inside it, so a
  // caller cannot take the string itself as the code.
  EXPECT_EQ(Renegocia(u"R2", 0, 5, 2, 1),
            u"- Foi gerado mais de um vencimento para o Contas a Receber: 20240100001, pois os\r\n"
            u"Contas a Receber originais possuiam vencimentos em datas diferentes.\r\n");
  // The first takes the new date and interest + fine - discount; the second keeps its own date.
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo || '|' || Sequencial, Valor, DtVenc, case when DtCancel is null then 0 else 1 end"),
            u"20240100001|1|46|20/03/2024|0\n20240100001|2|60|10/03/2024|0\nR1|1|100|10/02/2024|0\n"
            u"R2|1|40|10/02/2024|1\nR2|2|60|10/03/2024|1");
  EXPECT_EQ(Text("select VALOR from CRE where CODIGO = '20240100001'"), u"106.00");
  // The service: its shares 40 and 60, then 6 more in proportion to the first instalment (40).
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo, Valor"), u"20240100001|115\nR1|100\nR2|100");
  // Every old instalment linked to every new one; the rates only on the first new one.
  EXPECT_EQ(Rows(u"CRR", u"Sequencial, VDR_Origem, VDR_Destino, Juros, Multa, Desconto"),
            u"1|1|1|5|2|1\n2|1|2|0|0|0\n3|2|1|5|2|1\n4|2|2|0|0|0");
}

TEST_F(Renegociacao, AFailureWhileRecordingLeavesTheDatabaseAsItWas) {
  Setting("COBRATEARSER", "1");
  const String before = Written();
  // Makes the insertion of the audit entry fail, so that the receivable, lines, links and
  // cancellations of the same call have to be undone with it.
  Script("alter table AUD add constraint CK_AUD_TESTE check (MODULO <> 'RENCRE')");
  String failure;
  // The error is kept and judged later, because the constraint must be dropped first; the
  // renegotiation at the end of the test could not succeed with it in place.
  try {
    Renegocia(u"R2", 0, 10);
  } catch (const Exception& e) {
    failure = e.Message();
  }
  Script("alter table AUD drop constraint CK_AUD_TESTE");
  // The constraint's name in the message proves that the call got as far as the audit entry and
  // was not refused earlier for another reason.
  EXPECT_NE(Pos(u"CK_AUD_TESTE", failure), 0) << StringToUtf8(failure);
  EXPECT_EQ(Written(), before);
  // Written does not cover the service lines, nor the amounts and remarks of instalments, so these
  // are checked separately.
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo"), u"R1\nR2");
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo || '|' || Sequencial, Valor, Quitado, coalesce(MotCancel, '-')"),
            u"R1|1|100|0|-\nR2|1|40|0|-\nR2|2|60|0|-");
  // The connection is usable afterwards and the code drawn was given back.
  EXPECT_EQ(Renegocia(u"R1", 1), u"20240100001");
}

TEST_F(Renegociacao, APartlySettledInstalmentIsRenegotiatedAtItsBalance) {
  Setting("COBRATEARSER", "1");
  // The settlement of 50 carries a cancellation date and does not count: the balance is 100 - 30 =
  // 70, not 20.
  Script("insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', 'R1', 1, 30);"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values ('01', 'R1', 1, 50, "
         "'2024-01-20')");
  EXPECT_EQ(Renegocia(u"R1", 1), u"20240100001");
  // The old instalment is closed at the settled 30; its remainder (2) is the one cancelled and linked.
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo || '|' || Sequencial, Valor, Quitado, case when DtCancel is null then 0 else 1 end"),
            u"20240100001|1|70|0|0\nR1|1|30|1|0\nR1|2|70|0|1\nR2|1|40|0|0\nR2|2|60|0|0");
  EXPECT_EQ(Rows(u"CRR", u"CRE_Origem, VDR_Origem, VDR_Destino"), u"R1|2|1");
  // The service is carried at 70 of 100, the part of the instalment that was still open.
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo, Valor"), u"20240100001|70\nR1|100\nR2|100");
  // The audit text names instalment 1, the one asked for, although the link in CRR names the
  // remainder 2.
  EXPECT_NE(Pos(u"(Origem): R1/1/D", AuditText()), 0);
}

// The cancelled remainder was moved, with its interest, to the new receivable: settled there, it
// would be collected twice if it were settled or renegotiated again.
TEST_F(Renegociacao, TheCancelledRemainderIsNeitherSettledNorRenegotiatedAgain) {
  Setting("COBRATEARSER", "1");
  IPtr<IBaixaVencimentoaReceber> settlement = facade_->GetBaixaVencimentoaReceber();
  // Posts a settlement through the facade's module instead of inserting a bare BVD row, so the
  // module's own checks apply. When Post fails the settlement stays pending and the caller has to
  // cancel it.
  const auto settle = [&](const String& cre, std::int32_t instalment, double valor) {
    settlement->Append();
    settlement->SetCRE_Codigo(cre);
    settlement->SetSequencialVencimento(instalment);
    settlement->SetData(EncodeDate(2024, 3, 25));
    settlement->SetValor(valor);
    settlement->Post();
  };
  settle(u"R1", 1, 30);
  // The open 70 plus the interest of 5 gives the new receivable its 75.
  EXPECT_EQ(Renegocia(u"R1", 1, 5), u"20240100001");
  // R1/1 closed at the settled 30; its remainder R1/2 of 70 cancelled and moved with the interest.
  EXPECT_EQ(Rows(u"VDR where CRE_Codigo <> 'R2'",
                 u"CRE_Codigo || '|' || Sequencial, Valor, Quitado, case when DtCancel is null then 0 else 1 end"),
            u"20240100001|1|75|0|0\nR1|1|30|1|0\nR1|2|70|0|1");

  EXPECT_EQ(ExpectedFailure([&] { settle(u"R1", 2, 70); }), u"Vencimento cancelado não pode ser baixado.");
  // Gives up the refused settlement, so that the next call of settle can append.
  settlement->Cancel();
  EXPECT_EQ(Rows(u"BVD", u"VDR_CRE_Codigo, VDR_Sequencial, Valor"), u"R1|1|30");
  // Paying the 75 marks the new instalment as settled, while the cancelled R1/2 stays unpaid; the
  // debt is collected in one place.
  settle(u"20240100001", 1, 75);
  EXPECT_EQ(Rows(u"VDR where CRE_Codigo <> 'R2'", u"CRE_Codigo || '|' || Sequencial, Quitado"),
            u"20240100001|1|1\nR1|1|1\nR1|2|0");

  // Named, the remainder is refused; with every open instalment, none is left to load.
  const String before = Written();
  // The two calls get different answers. Instalment 2 is found and refused as cancelled, whereas 0
  // looks for open instalments and finds none, as R1/1 is settled and R1/2 cancelled. R1 as a
  // whole does not count as cancelled, because R1/1 is not.
  EXPECT_EQ(Renegocia(u"R1", 2), u"Vencimento cancelado não pode ser renegociado. CRE: R1\r\n");
  EXPECT_EQ(Renegocia(u"R1", 0), u"Contas a Receber sem vencimentos em aberto para renegociar. CRE: R1\r\n");
  EXPECT_EQ(Written(), before);
}

TEST_F(Renegociacao, AnApportionedReceivableCarriesItsApportionmentShares) {
  Setting("COBRATEARSER", "1");
  // R2's own class and centre are cleared, since the two RRR rows now carry the classification.
  // The new receivable follows the same pattern: null in both columns, with rows of its own.
  Script("update CRE set CRD_CODIGO = null, CRS_CODIGO = null where CODIGO = 'R2';"
         "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', 'R2', "
         "'01', '01', '3.02', 70);"
         "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', 'R2', "
         "'01', '02', '3.02', 30)");
  ASSERT_NE(Pos(u"20240100001", Renegocia(u"R2", 2)), 0);
  // Instalment 2 is 60 of 100: 60% of each row.
  EXPECT_EQ(Rows(u"RRR", u"CRE_Codigo || '|' || CRS_Codigo, Valor"),
            u"20240100001|01|42\n20240100001|02|18\nR2|01|70\nR2|02|30");
  EXPECT_EQ(Text("select coalesce(CRD_CODIGO, '-') || coalesce(CRS_CODIGO, '-') from CRE where CODIGO = "
                 "'20240100001'"),
            u"--");
}

TEST_F(Renegociacao, ASharingErrorStopsBeforeAnythingIsWritten) {
  Setting("COBRATEARSER", "1");
  // Settled in full but not marked paid: its open balance, and so the service's share, is 0.
  Script("insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', 'R1', 1, 100)");
  const String before = Written();
  // Sharing the interest fails on these zero amounts. The error's text comes back as the answer,
  // with a line break, in the same way as a refusal and not as an exception.
  EXPECT_EQ(Renegocia(u"R1", 1, 10), u"Invalid floating point operation\r\n");
  EXPECT_EQ(Written(), before);
}

TEST_F(Renegociacao, StandardServiceAndItemReplaceTheOldLines) {
  Setting("ESPECSERPRORENEG", "1");
  // Gives R2 an item line on which V1 appears twice, at 3 and 4 percent, so there is no single
  // percentage to carry over. On the service line V1 appears once, at 5.
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME, UNIDADE) values ('01', 'P1', 'Caneta', 'UN');"
         "insert into ICR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, PRO_CODIGO, QUANTIDADE, VALOR, CFOP_CODIGO) values "
         "('01', 'R2', 1, 'P1', 2, 50, '5102');"
         "insert into CIR (EMP_CODIGO, CRE_CODIGO, ICR_SEQUENCIAL, SEQUENCIAL, VRP_CODIGO, PERCENTUAL) values "
         "('01', 'R2', 1, 1, 'V1', 3);"
         "insert into CIR (EMP_CODIGO, CRE_CODIGO, ICR_SEQUENCIAL, SEQUENCIAL, VRP_CODIGO, PERCENTUAL) values "
         "('01', 'R2', 1, 2, 'V1', 4)");
  // Not configured: refused before anything is written.
  const String before = Written();
  // Missing configuration raises an exception, unlike the refusals about the receivable itself,
  // which are returned as text.
  try {
    Renegocia(u"R2", 0);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Serviço ou Modalidade Padrão para a renegociação não configurado.");
  }
  EXPECT_EQ(Written(), before);

  // Service and modality are needed together, the message above naming either; product and CFOP
  // code serve the item line.
  Setting("SER_RENEG", "S1");
  Setting("MDS_RENEG", "M1");
  Setting("PRO_RENEG", "P1");
  Setting("CFOP", "5933");
  Renegocia(u"R2", 0);
  // One standard service of the whole balance with the receivable's single seller percentage;
  // one standard item of the last instalment's balance, without the seller who has two.
  EXPECT_EQ(Rows(u"SCR", u"CRE_Codigo, Sequencial, SER_Codigo, MDS_Codigo, Valor, QtdServicos"),
            u"20240100001|1|S1|M1|100|1\nR1|1|S2|M0|100|1\nR2|1|S2|M0|100|1");
  EXPECT_EQ(Rows(u"CSR", u"CRE_Codigo, VRP_Codigo, Percentual"), u"20240100001|V1|5\nR1|V1|5\nR2|V1|5");
  // 5933 comes from the CFOP setting and UN from product P1. The old line's 5102 and its quantity
  // of 2 are not carried over.
  EXPECT_EQ(Rows(u"ICR", u"CRE_Codigo, Sequencial, PRO_Codigo, CFOP_Codigo, Unidade, Quantidade, Valor"),
            u"20240100001|1|P1|5933|UN|1|60\nR2|1|P1|5102||2|50");
  EXPECT_EQ(Rows(u"CIR", u"CRE_Codigo, VRP_Codigo"), u"R2|V1\nR2|V1");
}

TEST_F(Renegociacao, ServiceLinesAndCommissionsCarriedBySettings) {
  struct Case {
    const char* name;
    const char* key;  // a company setting and its value
    const char* value;
    const char* cre;
    String services, commissions;
  };
  // R2 has instalments of 40 and 60. Taken in shares they bring 40 + 60 = 100 of the service, but
  // with CONSTRIBRENEG the whole line of 100 comes in once per instalment, giving 200. In the last
  // case R1's lines of 100 and 50 become one of 150, and seller V2 of the second line is dropped.
  const Case cases[] = {
      {"shares of the balance", nullptr, nullptr, "R2", u"20240100001|S2|100", u"20240100001|1|V1|5"},
      {"whole line per instalment", "CONSTRIBRENEG", "1", "R2", u"20240100001|S2|200", u"20240100001|1|V1|5"},
      {"no commissions outside regime P", "REGIMEPGTOCOMIS", "T", "R2", u"20240100001|S2|100", u""},
      // A second line of the same service and modality joins the first, with the first's commissions.
      {"same service and modality", nullptr, nullptr, "R1", u"20240100001|S2|150", u"20240100001|1|V1|5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database and facade per case.
    TearDown();
    // The calls stay paired: the TearDown above closes the previous SetUp, and the test
    // framework's own TearDown closes the last one.
    SetUp();
    Setting("COBRATEARSER", "1");
    if (c.key != nullptr) Setting(c.key, c.value);
    // Adds a second line to R1 in every case, though it matters just to the last one, since the
    // others renegotiate R2.
    Script("insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, MDS_CODIGO, VALOR, QTDSERVICOS) values "
           "('01', 'R1', 2, 'S2', 'M0', 50, 1);"
           "insert into CSR (EMP_CODIGO, CRE_CODIGO, SCR_SEQUENCIAL, SEQUENCIAL, VRP_CODIGO, PERCENTUAL) values "
           "('01', 'R1', 2, 1, 'V2', 7)");
    Renegocia(Utf8ToString(c.cre), 0);
    // The table argument may carry a where clause, which limits the comparison to the new
    // receivable.
    EXPECT_EQ(Rows(u"SCR where CRE_Codigo = '20240100001'", u"CRE_Codigo, SER_Codigo, Valor"), c.services);
    EXPECT_EQ(Rows(u"CSR where CRE_Codigo = '20240100001'", u"CRE_Codigo, SCR_Sequencial, VRP_Codigo, Percentual"),
              c.commissions);
  }
}

TEST_F(Renegociacao, TheCompanyArgumentIsTheOneCheckedAndWritten) {
  Setting("COBRATEARSER", "1");
  // Company 02 has no 1: refused, although the session's company 01 has one.
  EXPECT_EQ(facade_->RenegociarCRE(u"02", u"R1", EncodeDate(2024, 3, 20), 1, 0, 0, 0),
            u"Contas a Receber não encontrado. CRE: R1\r\n");

  Script("insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, DTEMISSAO, VALOR) values ('02', "
         "'R9', '01', '3.02', '02', '2024-01-15', 80);"
         "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC) values ('02', 'R9', 1, 80, '2024-02-10')");
  EXPECT_EQ(facade_->RenegociarCRE(u"02", u"R9", EncodeDate(2024, 3, 20), 1, 0, 0, 0), u"20240100001");
  // Company and code are joined without a separator, so 0220240100001 is company 02 with code
  // 20240100001. The receivables of company 01 are unchanged.
  EXPECT_EQ(Rows(u"CRE", u"EMP_Codigo || Codigo, Valor"), u"01R1|100\n01R2|100\n0220240100001|80\n02R9|80");
  EXPECT_EQ(Rows(u"VDR where EMP_Codigo = '02'", u"CRE_Codigo, case when DtCancel is null then 0 else 1 end"),
            u"20240100001|0\nR9|1");
  EXPECT_EQ(Rows(u"CRR", u"EMP_Codigo, CRE_Destino, CRE_Origem"), u"02|20240100001|R9");
  // The audit entry, too, is filed under the company passed in and not under that of the session.
  EXPECT_EQ(Audit(u"EMP_Codigo, Modulo"), u"02|RENCRE");
}

}  // namespace
