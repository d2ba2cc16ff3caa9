/*
 * Drives the receivable module through its facade against a real database and checks what gets
 * stored, audited, exported or refused. A test builds a receivable with its child rows (services,
 * items, instalments, apportionments), and the child rows stay pending until the receivable's Post
 * validates and writes them together. Results are then read back with SQL, either through the
 * facade's own connection or as other connections see them after a commit. The tests share the
 * fixture's module, so a loop that reuses it has to cancel or save the open receivable and reset
 * the settings and rows that would disturb its next case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AnotherCurrentConnection.h"
#include "ContasaReceberFixture.h"
#include "SessionLogCapture.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "receivables/VtContasaReceber.h"
#include "receivables/VtServicosaReceber.h"

namespace {

using ContasaReceber = ContasaReceberFixture;

// Taxes on 1000 are 6,5 + 30 + 10 + 50 = 96,5, so the instalments have to reach 903,5. Two of 450
// give 900 + 96,5 = 996,5 and are refused; raising the second to 453,5 closes the gap of 3,5 and
// the same receivable then saves.
TEST_F(ContasaReceber, ServicesTaxedBySettingsDemandInstalmentsSummingToTheNetValue) {
  NewReceivable();
  AddService(1000);
  AddInstalment(450, EncodeDate(2015, 4, 15));
  AddInstalment(450, EncodeDate(2015, 5, 15));
  EXPECT_EQ(Failure([&] { receivable_->Post(); }),
            u"Soma dos serviços/itens difere da soma dos vencimentos (descontado os impostos).\r"
            u"TotalServicos + Total Itens = TotalVencimentos + Impostos \r1000 + 0 = 900 + 96,5");
  // The record stays in insert state with the taxes it derived.
  EXPECT_EQ(Module().qryCRE->State(), TDataSetState::dsInsert);
  // The taxes derived by the refused Post remain readable, here 5% of 1000, so the host can work
  // out the instalment it still has to correct.
  EXPECT_EQ(receivable_->GetISS(), 50);
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"0");

  // The cursor is still on the instalment appended last, so this edits the second one and leaves
  // the first at 450.
  instalments_->Edit();
  instalments_->SetValor(453.5);
  instalments_->Post();
  receivable_->Post();
  EXPECT_EQ(receivable_->GetCodigo(), u"20150300001");
  // The stored row keeps the gross 1000 in Valor; the withheld taxes sit in columns of their own.
  // PISCOFINSCSL is the sum 6,5 + 30 + 10 = 46,5 without ISS, and the taxes that do not apply stay
  // null rather than 0.
  EXPECT_EQ(Rows(u"CRE",
                 u"Codigo, Valor, PIS, COFINS, CSL, ISS, IRRF, INSS, PISCOFINSCSL, ValorBruto, DescontoIncondicional, "
                 u"TipoGeracao, MesAnoComp, CRD_Codigo, CRS_Codigo"),
            u"20150300001|1000|6,5|30|10|50|||46,5|1000|0|M|201503|3.02|02");
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, Valor, ValorOriginal, DtVenc"),
            u"1|450|450|15/04/2015\n2|453,5|453,5|15/05/2015");
  EXPECT_EQ(Rows(u"SCR", u"Sequencial, SER_Codigo, ValorBruto, Valor"), u"1|S1|1000|1000");
  // Child rows are audited by their own Post: two appended instalments give two VDR|I, and the
  // correction after the refusal adds the VDR|A. The refused Post of the receivable leaves no
  // trace here.
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"),
            u"1|CRE|I|20150300001\n1|SCR|I|20150300001\n1|VDR|A|20150300001\n1|VDR|I|20150300001\n"
            u"1|VDR|I|20150300001");
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CRE'"),
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=20150300001\r\nDOCUMENTO=NF-1\r\nIncluído através da DARuz.dll\r\n"
            u"\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
  EXPECT_EQ(Module().qryCRE->State(), TDataSetState::dsBrowse);
}

// Changes one condition at a time from the first case, which withholds everything. A contribution
// is withheld when customer, service and modality all allow it, and the rates come from the
// settings unless the customer has rates of its own.
TEST_F(ContasaReceber, WithheldContributionsDependOnCustomerServiceAndModality) {
  Script(
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, ISS, PISDIFERENCIADO, PIS, COFINS, CSLL) values ('01', "
      "'000004', 'Diferenciado', '11222333000181', 1, 1, 1, 2, 3);"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, ISS) values ('01', '000005', 'Sem ISS', "
      "'11444777000161', 0)");
  struct Case {
    const char16_t* customer;
    const char16_t* service;
    const char16_t* modality;
    double hostPIS;  // set before Post; 0 lets the module compute it
    const char16_t* taxes;  // PIS|COFINS|CSL|ISS stored
    double net;
  };
  // Worked on 1000: the customer with its own 1%, 2% and 3% withholds 10 + 20 + 30, plus ISS of
  // 50, so 890 is left. With a host PIS of 7 the total is 7 + 30 + 10 + 50 = 97, which leaves 903.
  const Case cases[] = {
      {u"000001", u"S1", u"M1", 0, u"6,5|30|10|50", 903.5},
      {u"000002", u"S1", u"M1", 0, u"0|0|0|50", 950},  // a CPF
      {u"000004", u"S1", u"M1", 0, u"10|20|30|50", 890},  // the customer's own rates
      {u"000005", u"S1", u"M1", 0, u"6,5|30|10|0", 953.5},  // the customer withholds no ISS
      {u"000001", u"S2", u"M1", 0, u"0|0|0|0", 1000},
      {u"000001", u"S1", u"M0", 0, u"0|0|0|0", 1000},
      {u"000001", u"S1", u"M1", 7, u"7|30|10|50", 903},  // a positive value the host set stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.customer) + u" " + c.service + u" " + c.modality));
    // Clears what the previous case stored, because Rows reads the whole table and has to find a
    // single receivable.
    Script("delete from VDR; delete from SCR; delete from CRE");
    NewReceivable();
    receivable_->SetCodigoCliente(c.customer);
    receivable_->SetPIS(c.hostPIS);
    AddService(1000, c.service, c.modality);
    // The net value is checked without an expectation of its own: Post raises unless this
    // instalment plus the derived taxes equals 1000.
    AddInstalment(c.net);
    receivable_->Post();
    EXPECT_EQ(Rows(u"CRE", u"PIS, COFINS, CSL, ISS"), c.taxes);
  }
}

TEST_F(ContasaReceber, TheDocumentsIssDeductionIsSharedOverTheServicesByTheirPartOfTheTotal) {
  struct Case {
    const char* setting;
    double iss;
  };
  // Services of 100 (with a deduction of its own of 20) and 300; the document deducts 40 from the
  // ISS base: shares 10 and 30, so ISS = (80 - 10) * 5% + (300 - 30) * 5%. Without the setting
  // neither deduction counts.
  for (const Case& c : {Case{"1", 17}, Case{"0", 20}}) {
    SCOPED_TRACE(c.setting);
    // The setting has to be in place before Post, which is where ISS is derived.
    Setting("DeducaoISSServico", c.setting);
    Script("delete from VDR; delete from SCR; delete from CRE");
    NewReceivable();
    // The document's deduction is written straight to the dataset field while the record is in
    // insert state, so it is there when Post shares it out.
    Module().qryCRE->FieldByName(u"DEDUCAOBASEISS")->SetAsFloat(40);
    // Appended by hand instead of through AddService because the row needs its own deduction set
    // before its Post.
    services_->Append();
    services_->SetServico(u"S1");
    services_->SetModalidade(u"M1");
    services_->SetValor(100);
    Module().fServicosaReceber->qrySCR->FieldByName(u"DEDUCAOISS")->SetAsFloat(20);
    services_->Post();
    AddService(300);
    // PIS, COFINS and CSLL are taken on the full 400 in both cases, since the deduction lowers the
    // ISS base alone. The instalment is 400 - 17 - 18,6 = 364,4 with the setting and 400 - 20 -
    // 18,6 = 361,4 without it.
    AddInstalment(400 - c.iss - 2.6 - 12 - 4);  // PIS, COFINS and CSLL of 400
    receivable_->Post();
    EXPECT_EQ(receivable_->GetISS(), c.iss);
    EXPECT_EQ(Current(u"select ISS from CRE"), FloatToStr(c.iss));
  }
}

// Starts each case from a receivable that would save and breaks one thing in it, so the message
// can come from that one check. The record has to remain in insert state afterwards, which lets
// the host correct it or cancel.
TEST_F(ContasaReceber, RefusalsKeepTheRecordInInsertStateWithTheirExactMessages) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char16_t* message;
  };
  // An empty revenue leaves two spaces in its message because the code is pasted in as it stands.
  // Without a result centre the document is held to its apportionments instead, and their total of
  // 0 does not match 1000,5. In the last case the instalment is zeroed along with the service, so
  // that 0 = 0 passes the balance check and the zero total itself is what gets refused.
  const Case cases[] = {
      {"no revenue", [&] { receivable_->SetReceita(u""); },
       u"Receita  não possui natureza de entrada."},
      {"an outflow", [&] { receivable_->SetReceita(u"4.01"); }, u"Receita 4.01 não possui natureza de entrada."},
      {"unknown revenue", [&] { receivable_->SetReceita(u"9.99"); },
       u"Receita 9.99 não possui natureza de entrada."},
      {"instalment before the issue", [&] {
         Setting("CREVencAntEmis", "1");
         instalments_->Edit();
         instalments_->SetVencimento(EncodeDate(2015, 3, 14));
         instalments_->Post();
       },
       u"Existe vencimento com data anterior à data de emissão do Contas a Receber."},
      {"a parent result centre", [&] { receivable_->SetCentroResultados(u"01"); },
       u"Centro de Resultados possui filhos. Não pode ser utilizado para o Contas a Receber!"},
      {"no result centre", [&] { receivable_->SetCentroResultados(u""); },
       u"Totalização dos valores das receitas não corresponde ao valor do documento.\rTotal dos rateios: 0\r"
       u"Total dos serviços: 1000,5\rTotal dos Itens: 0"},
      {"nothing billed", [&] {
         services_->Edit();
         services_->SetValor(0);
         services_->Post();
         instalments_->Edit();
         instalments_->SetValor(0);
         instalments_->Post();
       },
       u"Valor dos serviços/itens do Contas a Receber está zerado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One of the cases switches this setting on; without the reset it would stay on for the cases
    // after it.
    Setting("CREVencAntEmis", "0");
    NewReceivable();
    // Service S2 with modality M0 withholds nothing, so a single instalment of the full 1000,5
    // balances and no tax check gets in the way of the arranged refusal.
    AddService(1000.5, u"S2", u"M0");
    AddInstalment(1000.5, EncodeDate(2015, 3, 15));  // due on the issue date is no refusal
    c.arrange();
    EXPECT_EQ(Failure([&] { receivable_->Post(); }), c.message);
    EXPECT_EQ(Module().qryCRE->State(), TDataSetState::dsInsert);
    // Leaves insert state, which the refused Post kept, before the next case begins a new
    // receivable.
    receivable_->Cancel();
  }
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"0");
}

// The server drops the facade's attachment just before the save reads the revenue's nature: the
// host reads the server's reason, not a revenue without nature, and nothing is stored.
TEST_F(ContasaReceber, ADroppedConnectionWhileTheNatureIsReadIsReportedAsItself) {
  // Runs once with the module handling its own transaction and once inside the host's, because the
  // lost connection also takes the host's open transaction with it.
  for (const bool hostTransaction : {false, true}) {
    SCOPED_TRACE(hostTransaction ? "inside the host's transaction" : "without one");
    // Read again on each pass: the facade is reopened at the end of the loop and its new
    // attachment has another id.
    const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
    if (hostTransaction) facade_->StartTransaction();
    NewReceivable();
    AddService(1000, u"S2", u"M0");
    AddInstalment(1000);
    // The hook fires when Post opens the revenue query, after the receivable is built and before
    // its nature is known. Deleting the row from MON$ATTACHMENTS makes Firebird end that
    // attachment, so the open itself fails.
    Module().qryCRD->BeforeOpen = [&](TNqDataSet*) {
      Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
    };
    const String failure = Failure([&] { receivable_->Post(); });
    // Removed before anything opens the query again. The hook also captures this pass's attachment
    // by reference, so it must not outlive the pass.
    Module().qryCRD->BeforeOpen = nullptr;
    // rfind with position 0 is a prefix test: the server's text has to come first, and whatever
    // detail follows it is not compared.
    EXPECT_EQ(failure.rfind(u"connection shutdown", 0), 0u) << StringToUtf8(failure);
    EXPECT_EQ(Committed("select count(*) from CRE"), "0");
    if (hostTransaction) {
      // The host's transaction died with the connection. Its Commit has to report that the work
      // was undone instead of appearing to succeed.
      EXPECT_EQ(Failure([&] { facade_->Commit(); }).rfind(u"A transação foi desfeita", 0), 0u);
    }
    // The pending record is dropped first, then the facade gets a working connection for the next
    // pass.
    receivable_->Cancel();
    OpenFacade(*facade_, *database_);
  }
}

// The balance compares amounts rounded to two decimals. With a service of 100 and an instalment of
// 95, a tax of 4,995 gives 99,995, which rounds to 100,00 and saves; 4,99 gives 99,99 and is
// refused.
TEST_F(ContasaReceber, ServicesAndItemsBalanceInstalmentsPlusTaxesAtTwoDecimals) {
  struct Case {
    double irrf;
    bool saves;
  };
  for (const Case& c : {Case{5, true}, Case{4.995, true}, Case{4.99, false}}) {
    SCOPED_TRACE(c.irrf);
    NewReceivable();
    AddService(100, u"S2", u"M0");
    AddInstalment(95);
    receivable_->SetIRRF(c.irrf);  // withheld income tax is never computed
    const String failure = Failure([&] { receivable_->Post(); });
    EXPECT_EQ(failure.empty(), c.saves) << StringToUtf8(failure);
    if (!c.saves) {
      // Copy counts from 1, and 55 characters reach just past "vencimentos ", so the figures in
      // the rest of the message are left out of the comparison.
      EXPECT_EQ(Copy(failure, 1, 55), u"Soma dos serviços/itens difere da soma dos vencimentos ");
      receivable_->Cancel();
    }
  }
  // The saved receivables are not cleared between cases, so the two that balance are both still
  // here and the refused one added nothing.
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"2");
}

// The document is worth 1000 + 2 * 10 + 1 * 5,5 = 1025,5. An apportionment of 700 falls short and
// is refused; a second one of 325,5 completes it. Once apportionments exist, revenue and result
// centre are held by them and not by the receivable.
TEST_F(ContasaReceber, AnApportionedReceivableLeavesRevenueAndResultCentreToItsApportionment) {
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
         "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P2', 'Tinta')");
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  items_->Append();
  items_->SetItem(u"P1");
  items_->SetQuantidade(2);
  items_->SetValor(10);
  items_->Post();
  items_->Append();
  items_->SetItem(u"P2");
  items_->SetQuantidade(1);
  items_->SetValor(5.5);
  items_->Post();
  AddInstalment(1025.5);
  apportionments_->Append();
  apportionments_->SetEstabelecimento(u"01");
  apportionments_->SetCentroDeResultados(u"02");
  apportionments_->SetReceita(u"3.02");
  apportionments_->SetValor(700);
  apportionments_->Post();
  EXPECT_EQ(Failure([&] { receivable_->Post(); }),
            u"Totalização dos valores das receitas não corresponde ao valor do documento.\rTotal dos rateios: 700\r"
            u"Total dos serviços: 1000\rTotal dos Itens: 25,5");
  // Cleared by the failed Post already: the apportionment holds them now.
  EXPECT_EQ(receivable_->GetReceita(), u"");

  // The first apportionment is still pending after the refused Post, so adding the missing 325,5
  // is enough.
  apportionments_->Append();
  apportionments_->SetEstabelecimento(u"01");
  apportionments_->SetCentroDeResultados(u"01.01");
  apportionments_->SetReceita(u"4.01");  // the nature of apportioned revenues is not checked
  apportionments_->SetValor(325.5);
  apportionments_->Post();
  receivable_->Post();
  // coalesce turns null into a dash, which proves that both codes were stored as null: an empty
  // string would show as nothing between the bars.
  EXPECT_EQ(Rows(u"CRE", u"Valor, coalesce(CRD_Codigo, '-') as CRD, coalesce(CRS_Codigo, '-') as CRS"), u"1025,5|-|-");
  EXPECT_EQ(Rows(u"RRR", u"Valor, CRS_Codigo, CRD_Codigo"), u"325,5|01.01|4.01\n700|02|3.02");
  // Valor holds the unit price, 10 for the two pieces of P1, although the totals count quantity
  // times price.
  EXPECT_EQ(Rows(u"ICR", u"Sequencial, PRO_Codigo, Quantidade, Valor"), u"1|P1|2|10\n2|P2|1|5,5");
}

// Amounts balance here, so Post gets past its own checks and the duplicate key surfaces while the
// rows are being written. The rows already written in that save have to disappear with it, the
// receivable's audit entry included.
TEST_F(ContasaReceber, ARepeatedInstalmentNumberIsReportedAndNothingOfTheReceivableIsStored) {
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  AddInstalment(500, EncodeDate(2015, 4, 15), 1);
  AddInstalment(500, EncodeDate(2015, 5, 15), 1);
  // Appending the child rows has already audited them. Emptying the table now means that an entry
  // found later comes from the save or from the correction.
  Script("delete from AUD");
  const String failure = Failure([&] { receivable_->Post(); });
  // The part before the bar is the message meant for the host; technical detail follows it, so the
  // comparison stops at the bar.
  const String repeated =
      u"Código ou identificador da tabela Vencimentos Diversos do Contas a Receber não pode se repetir.|";
  EXPECT_EQ(failure.substr(0, repeated.size()), repeated) << StringToUtf8(failure);
  // The plus signs join strings, not numbers: four counts of zero read as 0000, in the order CRE,
  // VDR, SCR, AUD.
  EXPECT_EQ(Current(u"select count(*) from CRE") + Current(u"select count(*) from VDR") +
                Current(u"select count(*) from SCR") + Current(u"select count(*) from AUD"),
            u"0000");
  // Back to editing: the host corrects the instalment and saves again.
  EXPECT_EQ(Module().qryCRE->State(), TDataSetState::dsEdit);
  // Moves to the second of the two instalments, since the failed save may have left the cursor
  // elsewhere.
  instalments_->Last();
  instalments_->Edit();
  instalments_->SetSequencial(2);
  instalments_->Post();
  receivable_->Post();
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, Valor"), u"1|500\n2|500");
  EXPECT_EQ(Rows(u"SCR", u"Sequencial, Valor"), u"1|1000");
  // The receivable is audited as an insertion even though the retry started from edit state,
  // because no row of it had been stored. VDR|A comes from renumbering the instalment.
  EXPECT_EQ(Audit(u"Modulo,Operacao"), u"CRE|I\nVDR|A");
}

// When the host has opened a transaction, Post writes inside it and does not commit. The rollback
// pass comes first and leaves the tables empty, so the commit pass can expect exactly one
// receivable and one instalment.
TEST_F(ContasaReceber, InsideTheHostsTransactionTheHostDecides) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    facade_->StartTransaction();
    SaveUntaxedReceivable(1000);
    EXPECT_EQ(Committed("select count(*) from CRE"), "0");  // not before the host's commit
    if (commit)
      facade_->Commit();
    else
      facade_->Rollback();
    // Again two joined counts: 11 means one row in CRE and one in VDR, not eleven.
    EXPECT_EQ(Committed("select count(*) from CRE") + Committed("select count(*) from VDR"), commit ? "11" : "00");
  }
}

// A failed save may undo its own writes but must leave the host's transaction open, so that the
// corrected receivable can still be committed by the host.
TEST_F(ContasaReceber, AFailedSaveInsideTheHostsTransactionCanBeCorrectedAndSavedAgain) {
  facade_->StartTransaction();
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  AddInstalment(500, EncodeDate(2015, 4, 15), 1);
  AddInstalment(500, EncodeDate(2015, 5, 15), 1);
  EXPECT_NE(Failure([&] { receivable_->Post(); }), u"");
  // Asserted rather than expected, because the retry and the Commit below make no sense if the
  // failed Post ended the transaction.
  ASSERT_EQ(facade_->Transactions(), 1);  // the host's transaction is the host's to end
  instalments_->Last();
  instalments_->Edit();
  instalments_->SetSequencial(2);
  instalments_->Post();
  receivable_->Post();
  facade_->Commit();
  // Reads as one receivable, two instalments, one service and one audit entry. The audit count is
  // limited to CRE because the child rows write entries of their own.
  EXPECT_EQ(Committed("select count(*) from CRE") + Committed("select count(*) from VDR") +
                Committed("select count(*) from SCR") + Committed("select count(*) from AUD where MODULO = 'CRE'"),
            "1211");
}

// A settlement of a plain, cheque or card instalment blocks both editing and deleting, unless it
// carries a cancellation or return date. The refusals for having no record selected are checked at
// the end with the same module.
TEST_F(ContasaReceber, ActiveSettlementsForbidEditingAndDeleting) {
  SaveUntaxedReceivable(1000);
  const String code = receivable_->GetCodigo();
  // The BVH and BVC settlements below refer to a cheque and a card instalment, so the receivable
  // gets one of each, numbered 1.
  Script("insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', '" + StringToUtf8(code) +
         "', 1, 0);"
         "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', '" +
         StringToUtf8(code) + "', 1, 0)");
  struct Case {
    const char* settlement;
    bool active;
  };
  // The @ stands for the receivable's code, which is known only at run time and is filled in
  // before the statement runs.
  const Case cases[] = {
      {"insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', '@', 1, 10)", true},
      {"insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values ('01', '@', 1, 10, "
       "'2015-04-01')",
       false},
      {"insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, VALOR) values ('01', '@', 1, 10)", true},
      {"insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, VALOR, DTDEVOLUCAO) values ('01', '@', 1, 10, "
       "'2015-04-01')",
       false},  // a returned cheque
      {"insert into BVC (EMP_CODIGO, VCR_CRE_CODIGO, VCR_SEQUENCIAL, VALOR) values ('01', '@', 1, 10)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settlement);
    // Leaves one settlement at a time, so a refusal can be traced to the table under test.
    Script("delete from BVD; delete from BVH; delete from BVC");
    Script(StringToUtf8(StringReplace(Utf8ToString(c.settlement), u"@", code, rfReplaceAll)));
    ASSERT_TRUE(receivable_->Find(code));
    // Failure returns an empty string when nothing is raised, so the inactive cases assert that
    // Edit goes through.
    EXPECT_EQ(Failure([&] { receivable_->Edit(); }),
              c.active ? u"Contas a Receber já possui baixas. Não pode ser editado." : u"");
    receivable_->Cancel();
    // Deleting is tried for active settlements only. With an inactive one it could succeed and
    // take away the receivable that the remaining cases look up.
    if (c.active) {
      EXPECT_EQ(Failure([&] { receivable_->Delete(); }), u"Contas a Receber já possui baixas. Não pode ser excluído.");
    }
  }
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"1");
  // Nothing selected: an empty module, and a new one never opened.
  receivable_->Open();
  EXPECT_EQ(Failure([&] { receivable_->Edit(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  EXPECT_EQ(Failure([&] { receivable_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  // A module that was never opened must give the same message as an open but empty one, from the
  // receivable and from its child modules alike.
  const IPtr<IContasaReceber> unopened = facade_->GetContasaReceber();
  EXPECT_EQ(Failure([&] { unopened->Edit(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  EXPECT_EQ(Failure([&] { unopened->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  const IPtr<IVencimentosaReceber> unopenedInstalments = unopened->GetVencimentosaReceber();
  EXPECT_EQ(Failure([&] { unopenedInstalments->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  EXPECT_EQ(Failure([&] { unopened->GetServicosaReceber()->Edit(); }),
            u"Nenhum registro selecionado para alteração/exclusão.");
}

// By default a code is the issue period followed by a five-digit counter that starts again with
// each period: 201503 and 00001 give 20150300001, and the first issue in April gets 20150400001.
TEST_F(ContasaReceber, CodesFollowTheIssuePeriodWhileTheSettingIsAtItsDefault) {
  struct Case {
    TDateTime issued;
    const char16_t* code;
  };
  const Case cases[] = {
      {EncodeDate(2015, 3, 15), u"20150300001"},
      {EncodeDate(2015, 3, 31), u"20150300002"},
      {EncodeDate(2015, 4, 1), u"20150400001"},  // a counter per period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.code));
    NewReceivable(c.issued);
    AddService(100, u"S2", u"M0");
    AddInstalment(100, c.issued);
    receivable_->Post();
    EXPECT_EQ(receivable_->GetCodigo(), c.code);
  }
  // A child row draws the code at once: a cancelled receivable leaves its code used.
  NewReceivable(EncodeDate(2015, 4, 2));
  AddService(100, u"S2", u"M0");
  // The code is already there before Post, because the service row needs its parent's code.
  EXPECT_EQ(receivable_->GetCodigo(), u"20150400002");
  receivable_->Cancel();
  NewReceivable(EncodeDate(2015, 4, 3));
  AddService(100, u"S2", u"M0");
  AddInstalment(100);
  receivable_->Post();
  // Number 2 went to the cancelled receivable and is not handed out again, so gaps in the sequence
  // are normal.
  EXPECT_EQ(receivable_->GetCodigo(), u"20150400003");
  // Without the period: an 11-digit number per company.
  Setting("UTILIZARMESANO", "0");
  Script("delete from VDR; delete from SCR; delete from CRE");
  SaveUntaxedReceivable(100);
  EXPECT_EQ(receivable_->GetCodigo(), u"00000000001");
}

// Delete has to cope with a child row that was never stored as well as with stored ones, down to
// the commissions below a service. Stored children go through the schema's cascade, not through
// their modules.
TEST_F(ContasaReceber, DeletingDropsUnsavedChildRowsAndTheSchemaDeletesTheStoredOnes) {
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  IPtr<IComissionadosServicosaReceber> commissions = services_->GetComissionadosServicosaReceber();
  commissions->Append();
  commissions->SetVendedorRepresentante(u"V1");
  commissions->SetPercentualComissao(5);
  commissions->Post();
  AddInstalment(600);
  AddInstalment(400);
  receivable_->Post();
  const String code = receivable_->GetCodigo();
  // Loads the stored receivable again, so that Delete works on rows read from the database.
  ASSERT_TRUE(receivable_->Find(code));
  AddInstalment(50);  // not saved
  // Run after the unsaved instalment is added, since appending it writes an audit entry too.
  Script("delete from AUD");

  receivable_->Delete();
  EXPECT_EQ(Current(u"select count(*) from CRE") + Current(u"select count(*) from VDR") +
                Current(u"select count(*) from SCR") + Current(u"select count(*) from CSR"),
            u"0000");
  // One entry for the whole deletion: the children removed by the schema are not audited one by
  // one.
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|CRE|E|" + code);
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=" + code +
                             u"\r\nDOCUMENTO=NF-1\r\nExcluído através da DARuz.dll\r\n");
  // The children follow the (now absent) record.
  EXPECT_TRUE(instalments_->Eof());
  EXPECT_TRUE(services_->Eof());
}

// The export is handed the module's connection, whichever connection is current.
TEST_F(ContasaReceber, SavingExportsThePostingsAndDeletingRemovesThemFirst) {
  // Replaces the accounting service with a recorder to check order and arguments. The postings are
  // sent after a save, with failures reduced to warnings, while a deletion removes them first and
  // stops if the service refuses.
  Setting("ENVIARLANWSCONTABIL", "1");
  std::vector<String> calls;
  std::vector<TNqServerConnection*> handed;
  bool refuse = false;
  TAccountingExport recorder;
  // The recorder's lambdas capture the lists and the flag by reference, so those locals have to
  // exist for as long as the module may call the service.
  recorder.Send = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                      const String& establishment, bool raise) {
    handed.push_back(&connection);
    calls.push_back(u"Send " + keys[0].ToString() + u"/" + keys[1].ToString() + (raise ? u" raise " : u" warn ") +
                    establishment + u" " + IntToStr(origin));
  };
  recorder.Remove = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                        const String& establishment) {
    handed.push_back(&connection);
    calls.push_back(u"Remove " + keys[0].ToString() + u"/" + keys[1].ToString() + u" " + establishment + u" " +
                    IntToStr(origin));
    // Thrown after the call is recorded, so the refused removal shows up in the list as well.
    if (refuse) throw EExpected(u"Erro ao excluir o lançamento no WebService do Brumel Contábil. recusado");
  };
  SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  // Makes a different connection current, so that code relying on the current one would hand over
  // the wrong pointer and fail the last expectation.
  const AnotherCurrentConnection another(*Connection());

  SaveUntaxedReceivable(1000);
  refuse = true;
  EXPECT_EQ(Failure([&] { receivable_->Delete(); }),
            u"Erro ao excluir o lançamento no WebService do Brumel Contábil. recusado");
  // The removal is refused before the row is touched, so the receivable and its postings still
  // match.
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"1");
  refuse = false;
  receivable_->Delete();
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"0");
  // One save and two attempts to delete make three calls. The word warn shows that Send was told
  // not to raise.
  const std::vector<String> expected = {u"Send 01/20150300001 warn 01 0", u"Remove 01/20150300001 01 0",
                                        u"Remove 01/20150300001 01 0"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(handed, std::vector<TNqServerConnection*>(3, Connection()));
}

// Child modules show the rows of whichever receivable is current: none for a new one, the stored
// ones after Find, and none again when Find fails. Rows left over from the first receivable would
// upset the second one's balance of 300.
TEST_F(ContasaReceber, ChildrenFollowTheRecordFoundOrAppended) {
  SaveUntaxedReceivable(1000);
  const String first = receivable_->GetCodigo();
  // A second receivable in the same module: the first one's rows do not count in it.
  NewReceivable();
  EXPECT_TRUE(instalments_->Eof());
  AddService(300, u"S2", u"M0");
  AddInstalment(300);
  receivable_->Post();
  EXPECT_EQ(Rows(u"CRE", u"Codigo, Valor"), first + u"|1000\n20150300002|300");

  EXPECT_TRUE(receivable_->Find(first));
  EXPECT_EQ(receivable_->GetValor(), 1000);
  EXPECT_EQ(instalments_->GetValor(), 1000);
  EXPECT_EQ(services_->GetValor(), 1000);
  // A failed Find must not leave the previous receivable's children on display, hence the four Eof
  // checks.
  EXPECT_FALSE(receivable_->Find(u"99999999999"));
  EXPECT_TRUE(instalments_->Eof());
  EXPECT_TRUE(services_->Eof());
  EXPECT_TRUE(items_->Eof());
  EXPECT_TRUE(apportionments_->Eof());
}

TEST_F(ContasaReceber, TheIssueDateAndTheCustomer) {
  // The time of day is cut from the issue date, and the competence month is taken from it when
  // none has been set yet.
  NewReceivable(EncodeDateTime(2015, 3, 10, 14, 30, 0, 0));
  EXPECT_EQ(receivable_->GetEmissao(), EncodeDate(2015, 3, 10));
  EXPECT_EQ(receivable_->GetMesAno(), u"201503");
  receivable_->SetEmissao(EncodeDate(2015, 6, 1));  // the competence set before stays
  EXPECT_EQ(receivable_->GetMesAno(), u"201503");

  receivable_->SetCliente(u"12345678901");
  EXPECT_EQ(receivable_->GetCodigoCliente(), u"000002");
  // SetCliente looks the customer up by its CPF or CNPJ. When the lookup fails, the customer
  // chosen before stays in place.
  EXPECT_EQ(Failure([&] { receivable_->SetCliente(u"00000000000"); }), u"Cliente não encontrado.");
  EXPECT_EQ(receivable_->GetCodigoCliente(), u"000002");
  EXPECT_EQ(receivable_->GetCliente(), u"");  // read from the stored receivable
  AddService(100, u"S2", u"M0");
  AddInstalment(100, EncodeDate(2015, 7, 1));
  receivable_->Post();
  EXPECT_EQ(receivable_->GetCliente(), u"12345678901");
}

TEST_F(ContasaReceber, StoredChequeAndCardInstalmentsCountInTheTotalsAndTheDueDateCheck) {
  // A receivable of 1000 paid by a cheque of 400 stored beside its plain instalment of 600.
  Script(
      "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, DTEMISSAO, VALOR) values "
      "('01', '20150300009', '000001', '01', '3.02', '02', '2015-03-15', 1000);"
      "insert into SCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, SER_CODIGO, MDS_CODIGO, VALOR, VALORBRUTO) values "
      "('01', '20150300009', 1, 'S2', 'M0', 1000, 1000);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', '20150300009', 1, "
      "'2015-04-15', 600);"
      "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', '20150300009', 1, "
      "'2015-03-10', 400)");
  // The plain instalment of 600 alone would not cover 1000. This edit saves because Post also adds
  // the stored cheque of 400: 600 + 400 = 1000.
  ASSERT_TRUE(receivable_->Find(u"20150300009"));
  receivable_->Edit();
  receivable_->SetDocumento(u"NF-9");
  receivable_->Post();
  EXPECT_EQ(Rows(u"CRE", u"Documento, Valor"), u"NF-9|1000");
  Setting("CREVencAntEmis", "1");
  // Nothing is changed in this edit. The plain instalment is due after the issue on 15/03, so the
  // refusal comes from the cheque due on 10/03, now that the setting asks for the check.
  receivable_->Edit();
  EXPECT_EQ(Failure([&] { receivable_->Post(); }),
            u"Existe vencimento com data anterior à data de emissão do Contas a Receber.");
}

// The accounting export selects only receivables whose RENEGOCIADO is 0: one saved here says so,
// whatever the host set; a stored row edited here keeps what it holds.
TEST_F(ContasaReceber, ANewReceivableIsNotRenegotiatedAndAStoredOneKeepsItsFlag) {
  SaveUntaxedReceivable(1000);
  // coalesce to -1 keeps null and 0 apart, which the plain column would not do clearly once turned
  // into text.
  EXPECT_EQ(Rows(u"CRE", u"coalesce(Renegociado, -1)"), u"0");

  Script("update CRE set RENEGOCIADO = null");
  // The row was changed behind the module's back, so it is read again before editing; otherwise
  // the module would still hold the old 0.
  ASSERT_TRUE(receivable_->Find(u"20150300001"));
  receivable_->Edit();
  receivable_->SetDocumento(u"NF-2");
  receivable_->Post();
  // -1 means the column is still null: an edit does not put the flag of a new receivable on a
  // stored row.
  EXPECT_EQ(Rows(u"CRE", u"Documento, coalesce(Renegociado, -1)"), u"NF-2|-1");

  // Another writer that leaves the column out gets the schema's default.
  Script("insert into CRE (EMP_CODIGO, CODIGO) values ('01', 'OUTRO')");
  EXPECT_EQ(Committed("select RENEGOCIADO from CRE where CODIGO = 'OUTRO'"), "0");
}

// A registry code the company lacks would be stored as given and change what Post derives (a
// missing service withholds nothing): Post refuses it as EExpected naming the field and the code,
// before the code is drawn and before anything is written.
TEST_F(ContasaReceber, ACodeWithoutItsRowIsRefusedAndNothingIsStored) {
  // Gives these registries a row each, so a refusal means that the code is missing and not that
  // the registry is empty. P1 and 0001 are used again by the save at the end.
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
         "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Banco');"
         "insert into BAN (EMP_CODIGO, CODIGO, NOME) values ('01', '341', 'Itaú');"
         "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'VISA', 'Visa')");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char16_t* message;
  };
  // Apportions the full 1000, so the amounts agree and the missing code is the only thing wrong.
  const auto apportion = [&](const String& establishment, const String& centre, const String& revenue) {
    apportionments_->Append();
    apportionments_->SetEstabelecimento(establishment);
    apportionments_->SetCentroDeResultados(centre);
    apportionments_->SetReceita(revenue);
    apportionments_->SetValor(1000);
    apportionments_->Post();
  };
  // Each message has two parts: the sentence for the host before the bar, then the table and
  // column holding the code, the registry searched and the company.
  const Case cases[] = {
      {"establishment", [&] { receivable_->SetEstabelecimento(u"99"); },
       u"Estabelecimento 99 não cadastrado.|CRE.EST_CODIGO: EST has no row with the code 99 in company 01"},
      {"result centre", [&] { receivable_->SetCentroResultados(u"99"); },
       u"Centro de Resultados 99 não cadastrado.|CRE.CRS_CODIGO: CRS has no row with the code 99 in company 01"},
      {"customer", [&] { receivable_->SetCodigoCliente(u"000099"); },
       u"Cliente 000099 não cadastrado.|CRE.CLI_CODIGO: CLI has no row with the code 000099 in company 01"},
      {"service", [&] { services_->Edit(); services_->SetServico(u"9999"); services_->Post(); },
       u"Serviço 9999 não cadastrado.|SCR.SER_CODIGO: SER has no row with the code 9999 in company 01"},
      {"modality", [&] { services_->Edit(); services_->SetModalidade(u"99"); services_->Post(); },
       u"Modalidade 99 não cadastrada.|SCR.MDS_CODIGO: MDS has no row with the code 99 in company 01"},
      {"apportionment's establishment", [&] { apportion(u"99", u"02", u"3.02"); },
       u"Estabelecimento 99 não cadastrado.|RRR.EST_CODIGO: EST has no row with the code 99 in company 01"},
      {"apportionment's revenue", [&] { apportion(u"01", u"02", u"9.99"); },
       u"Receita 9.99 não cadastrada.|RRR.CRD_CODIGO: CRD has no row with the code 9.99 in company 01"},
      {"item", [&] { items_->Append(); items_->SetItem(u"P9"); items_->Post(); },
       u"Item P9 não cadastrado.|ICR.PRO_CODIGO: PRO has no row with the code P9 in company 01"},
      {"collection agent", [&] { instalments_->Edit(); instalments_->SetAgenteCobrador(u"0099"); instalments_->Post(); },
       u"Agente Cobrador 0099 não cadastrado.|VDR.COB_CODIGO: COB has no row with the code 0099 in company 01"},
      {"cheque's bank", [&] {
         const IPtr<IVencimentosChequesaReceber> cheques = receivable_->GetVencimentosChequesaReceber();
         cheques->Append();
         cheques->SetBanco(u"999");
         cheques->Post();
       },
       u"Banco 999 não cadastrado.|VHR.BAN_CODIGO: BAN has no row with the code 999 in company 01"},
      {"card administrator", [&] {
         const IPtr<IVencimentosCartoesaReceber> cards = receivable_->GetVencimentosCartoesaReceber();
         cards->Append();
         cards->SetAdministradora(u"MASTER");
         cards->Post();
       },
       u"Administradora MASTER não cadastrada.|VCR.ADC_CODIGO: ADC has no row with the code MASTER in company 01"},
      {"commissioned seller", [&] {
         const IPtr<IComissionadosServicosaReceber> sellers = services_->GetComissionadosServicosaReceber();
         sellers->Append();
         sellers->SetVendedorRepresentante(u"V9");
         sellers->SetPercentualComissao(5);
         sellers->Post();
       },
       u"Vendedor/Representante V9 não cadastrado.|CSR.VRP_CODIGO: VRP has no row with the code V9 in company 01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewReceivable();
    AddService(1000, u"S2", u"M0");
    AddInstalment(1000);
    c.arrange();
    // Taken after the rows are appended, because the first child row has already drawn the code.
    // The comparison below therefore covers Post alone.
    const std::string counter = Committed("select list(ANOMES || ':' || CODIGO) from KCRE_CODIGO");
    EXPECT_EQ(ExpectedFailure([&] { receivable_->Post(); }), c.message);
    EXPECT_EQ(Module().qryCRE->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Committed("select list(ANOMES || ':' || CODIGO) from KCRE_CODIGO"), counter);
    receivable_->Cancel();
  }
  // Limited to CRE entries, since the child rows of the refused receivables were audited when they
  // were appended.
  EXPECT_EQ(Current(u"select count(*) from CRE") + Current(u"select count(*) from AUD where MODULO = 'CRE'"), u"00");

  // With no row appended yet, the refusal comes before the receivable's code is drawn.
  const std::string counter = Committed("select list(ANOMES || ':' || CODIGO) from KCRE_CODIGO");
  // Without child rows nothing has drawn a code yet, so here Post itself would draw it. An empty
  // code and an unchanged counter show that the refusal came first.
  NewReceivable();
  receivable_->SetEstabelecimento(u"99");
  // The first 34 characters are the host's sentence up to its full stop, without the bar and the
  // detail.
  EXPECT_EQ(ExpectedFailure([&] { receivable_->Post(); }).substr(0, 34), u"Estabelecimento 99 não cadastrado.");
  EXPECT_EQ(receivable_->GetCodigo(), u"");
  EXPECT_EQ(Committed("select list(ANOMES || ':' || CODIGO) from KCRE_CODIGO"), counter);
  receivable_->Cancel();

  // The same receivable with every code in place saves.
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  // The item has neither quantity nor value, so it adds nothing to the total and the instalment of
  // 1000 still balances.
  items_->Append();
  items_->SetItem(u"P1");
  items_->Post();
  instalments_->Append();
  instalments_->SetVencimento(EncodeDate(2015, 4, 15));
  instalments_->SetValor(1000);
  instalments_->SetAgenteCobrador(u"0001");
  instalments_->Post();
  apportion(u"01", u"02", u"3.02");
  receivable_->Post();
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"1");
}

// A code is looked up once per registry however many rows name it.
TEST_F(ContasaReceber, EachDistinctCodeIsLookedUpOnce) {
  Script("insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Banco')");
  // Starts capturing before the receivable is built, so lookups made while the rows are appended
  // would be counted too.
  SessionLogCapture log;
  NewReceivable();
  // Three services of 100 and three instalments of 100 balance at 300 and name the same service,
  // modality and collection agent three times over. A lookup per row would be counted as 3.
  for (int i = 0; i < 3; ++i) AddService(100, u"S2", u"M0");
  for (int i = 0; i < 3; ++i) {
    instalments_->Append();
    instalments_->SetVencimento(EncodeDate(2015, 4 + i, 15));
    instalments_->SetValor(100);
    instalments_->SetAgenteCobrador(u"0001");
    instalments_->Post();
  }
  receivable_->Post();
  const String text = log.Text();
  for (const char16_t* registry : {u"EST", u"CRS", u"CLI", u"SER", u"MDS", u"COB"}) {
    SCOPED_TRACE(StringToUtf8(registry));
    // The log shows the statement with its values filled in, so the text can be matched up to the
    // point where the code itself begins.
    const String lookUp = u"select Codigo from " + String(registry) + u" where (EMP_Codigo = '01' and Codigo = ";
    std::size_t count = 0;
    // Counts the occurrences by searching again from one character past the last match.
    for (std::size_t at = text.find(lookUp); at != String::npos; at = text.find(lookUp, at + 1)) ++count;
    EXPECT_EQ(count, 1u);
  }
}

// The look-ups stay prepared from one save to the next: after two saves the connection holds one
// statement for each registry's.
TEST_F(ContasaReceber, TheCodeLookUpsStayPreparedFromOneSaveToTheNext) {
  // Two saves are needed: after one, a statement prepared anew for each save would look the same
  // as one that is kept.
  SaveUntaxedReceivable(100);
  SaveUntaxedReceivable(200);
  for (const char16_t* registry : {u"EST", u"CRS", u"CLI", u"SER", u"MDS"}) {
    SCOPED_TRACE(StringToUtf8(registry));
    // Firebird lists the statements an attachment holds in MON$STATEMENTS, here with their
    // parameters as question marks. A count of 2 would mean the second save prepared its own, and
    // 0 that the lookup was released after the save. This query begins with other words, so it
    // does not count itself.
    EXPECT_EQ(Current(u"select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = current_connection and "
                      u"MON$SQL_TEXT starting with 'select Codigo from " +
                      String(registry) + u" where (EMP_Codigo = ? and Codigo = ?'"),
              u"1");
  }
}

}  // namespace
