/*
 * Runs the service rows, item rows, commissions and apportionments of a receivable through their
 * interfaces and compares the outcome with the tables. A row's Post or Delete changes what the
 * module holds, while the tables follow with receivable_->Post(). For service and item rows the
 * audit entry comes earlier, with the row's own Post or Delete, so some tests find audit entries
 * with no stored row. Commissions hang on the service row that is current when they are appended,
 * which makes the order of navigation and AddCommission calls matter.
 */
#include "receivables/VtServicosaReceber.h"

#include <gtest/gtest.h>

#include "ContasaReceberFixture.h"
#include "framework/data/NqQuery.h"
#include "platform/Strings.h"

namespace {

class ServicosaReceber : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    // Comes after the base SetUp because the commissions are obtained from services_, which the
    // base fixture provides.
    commissions_ = services_->GetComissionadosServicosaReceber();
  }
  void TearDown() override {
    commissions_ = nullptr;
    ContasaReceberFixture::TearDown();
  }
  // Takes no service number: the commission goes to the service row current in services_, so place
  // that row first.
  void AddCommission(const String& seller, double percent) {
    commissions_->Append();
    commissions_->SetVendedorRepresentante(seller);
    commissions_->SetPercentualComissao(percent);
    commissions_->Post();
  }

  IPtr<IComissionadosServicosaReceber> commissions_;
};

TEST_F(ServicosaReceber, TheNetValueIsTheGrossValueLessTheUnconditionalDiscount) {
  NewReceivable();
  services_->Append();
  EXPECT_EQ(services_->GetDescontoIncondicional(), 0);  // never null
  services_->SetServico(u"S2");
  services_->SetModalidade(u"M0");
  services_->SetValor(1000);
  // The net value follows SetValor before the row is posted: 1000 - 0.
  EXPECT_EQ(services_->GetValorLiquido(), 1000);
  services_->SetDescontoIncondicional(100);
  services_->Post();
  EXPECT_EQ(services_->GetValor(), 1000);
  EXPECT_EQ(services_->GetValorLiquido(), 900);

  // The receivable is worth the net value and keeps the discount.
  AddInstalment(900);
  // The instalments have to add up to the net value, 1000 - 100 = 900, or this Post is refused.
  receivable_->Post();
  // Valor is the net amount in both tables and ValorBruto the gross one; the two queries differ in
  // column order.
  EXPECT_EQ(Rows(u"SCR", u"ValorBruto, DescontoIncondicional, Valor"), u"1000|100|900");
  EXPECT_EQ(Rows(u"CRE", u"Valor, DescontoIncondicional, ValorBruto"), u"900|100|1000");
}

TEST_F(ServicosaReceber, RowsAreNumberedByTheModuleAndCommissionsFollowTheirServiceRow) {
  NewReceivable();
  AddService(100, u"S2", u"M0");
  AddService(200, u"S2", u"M0");
  services_->Append();
  services_->SetSequencial(9);  // not taken
  services_->SetServico(u"S2");
  services_->SetModalidade(u"M0");
  services_->SetValor(300);
  // The service row has no final number yet. The commission must still end up with the row's
  // number 3, not the 9 set above.
  AddCommission(u"V1", 5);  // while the third row is being inserted
  services_->Post();
  EXPECT_EQ(services_->GetSequencial(), 3);
  AddCommission(u"V2", 2);  // on the row just posted

  services_->First();
  // Commission numbers start again for each service row: V3 and V4 get 1 and 2 here, as V1 and V2
  // did on row 3.
  AddCommission(u"V3", 1.5);  // on the first row, which already exists
  AddCommission(u"V4", 1);
  EXPECT_EQ(commissions_->GetSequencialServicoContasAReceber(), 1);
  EXPECT_EQ(commissions_->GetCodigoContasAReceber(), receivable_->GetCodigo());
  AddInstalment(600);
  receivable_->Post();
  EXPECT_EQ(Rows(u"SCR", u"Sequencial, Valor"), u"1|100\n2|200\n3|300");
  // Columns are seller, service row, commission number and percentage, so V2|3|2|2 is the second
  // commission of row 3, at 2 percent.
  EXPECT_EQ(Rows(u"CSR", u"VRP_Codigo, SCR_Sequencial, Sequencial, Percentual"),
            u"V1|3|1|5\nV2|3|2|2\nV3|1|1|1,5\nV4|1|2|1");

  // Found again: the commissions of the row wanted are opened by the host.
  ASSERT_TRUE(receivable_->Find(receivable_->GetCodigo()));
  EXPECT_EQ(commissions_->GetVendedorRepresentante(), u"V3");  // of the first row
  // Moving to another service row is followed by an explicit Open, which brings in the commissions
  // of row 3.
  services_->Last();
  ASSERT_TRUE(commissions_->Open());
  EXPECT_EQ(commissions_->GetVendedorRepresentante(), u"V1");
  // The arguments are receivable, service row, seller and commission number. V2 belongs to row 3,
  // so the same search under row 1 finds nothing.
  EXPECT_TRUE(commissions_->Find(receivable_->GetCodigo(), 3, u"V2", 2));
  EXPECT_FALSE(commissions_->Find(receivable_->GetCodigo(), 1, u"V2", 2));

  // A new row after a deletion: one more than the greatest number, stored or cached.
  services_->First();
  // First and Next lead to row 2, which is deleted. Rows 1 and 3 remain: counting them would give
  // 3 again, while the greatest number plus one gives 4.
  services_->Next();
  services_->Delete();
  services_->Append();
  services_->SetServico(u"S2");
  services_->SetModalidade(u"M0");
  services_->SetValor(200);
  services_->Post();
  EXPECT_EQ(services_->GetSequencial(), 4);
}

TEST_F(ServicosaReceber, FindBindsTheReceivablesCodeAsAText) {
  SaveUntaxedReceivable(1000);
  const String code = receivable_->GetCodigo();
  EXPECT_TRUE(services_->Find(code, 1));
  EXPECT_FALSE(services_->Find(code, 2));
  EXPECT_FALSE(services_->Find(u"ABC' or ''='", 1));  // letters and quotes are only a code
  // One digit short of a code such as 20150300001: a prefix does not match.
  EXPECT_FALSE(services_->Find(u"2015030000", 1));
  EXPECT_FALSE(items_->Find(code, 1));  // no items
  EXPECT_FALSE(items_->Find(u"ABC' or ''='", 1));
}

TEST_F(ServicosaReceber, EachSavedOrDeletedServiceRowIsAuditedAtOnceWithItsKey) {
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  services_->Delete();
  // Newest entry first: the deletion stands above the insertion.
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|SCR|E|20150300001\n1|SCR|I|20150300001");
  EXPECT_EQ(AuditText(),
            u"[CHAVE]\r\nEMP_CODIGO=01\r\nCRE_CODIGO=20150300001\r\nSEQUENCIAL=1\r\n[DADOS]\r\nSER_CODIGO=S2\r\n"
            u"Exclusão de Serviços a Receber a partir da DARuz.dll\r\n\n"
            u"[CHAVE]\r\nEMP_CODIGO=01\r\nCRE_CODIGO=20150300001\r\nSEQUENCIAL=1\r\n[DADOS]\r\nSER_CODIGO=S2\r\n"
            u"Inclusão/Edição de Serviços a Receber a partir da DARuz.dll\r\n");
  // The receivable was never posted, so the row existed in the cache and in the audit but not in
  // its table.
  EXPECT_EQ(Current(u"select count(*) from SCR"), u"0");
}

TEST_F(ServicosaReceber, ItemsAreNumberedByTheModuleAndAuditedAsSystemSix) {
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
         "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P2', 'Tinta');"
         "insert into CFOP (CODIGO, NOME) values ('5102', 'Venda');"
         "insert into STA (CODIGO, NOME) values ('0', 'Nacional');"
         "insert into STB (CODIGO, NOME) values ('00', 'Tributada')");
  NewReceivable();
  items_->Append();
  items_->SetItem(u"P1");
  items_->SetQuantidade(2);
  items_->SetValor(10);
  items_->SetCFOP_Codigo(u"5102");
  items_->SetSTA_Codigo(u"0");
  items_->SetSTB_Codigo(u"00");
  items_->Post();
  items_->Append();
  // Replaced when the row is posted, as with service rows: the second item becomes 2.
  items_->SetSequencial(9);
  items_->SetItem(u"P2");
  items_->SetQuantidade(1);
  items_->SetValor(5.5);
  items_->Post();
  EXPECT_EQ(items_->GetSequencial(), 2);
  items_->Delete();
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao"), u"6|ICR|E\n6|ICR|I\n6|ICR|I");
  // Read straight from the column, the text ends with the version and system lines, which the
  // AuditText results do not show.
  EXPECT_EQ(Current(u"select Dados from AUD where Operacao = 'E'"),
            u"[CHAVE]\r\nEMP_CODIGO=01\r\nCRE_CODIGO=20150300001\r\nSEQUENCIAL=2\r\n[DADOS]\r\nPRO_CODIGO=P2\r\n"
            u"Exclusão de Itens a Receber a partir da DARuz.dll\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
  // The remaining item is worth 2 * 10 = 20. The deleted one, 5.5, no longer counts, and the
  // service of value 0 below adds nothing.
  AddInstalment(20);
  receivable_->SetCentroResultados(u"02");
  AddService(0, u"S2", u"M0");
  receivable_->Post();
  EXPECT_EQ(Rows(u"ICR", u"Sequencial, PRO_Codigo, CFOP_Codigo, STA_Codigo, STB_Codigo"), u"1|P1|5102|0|00");
  EXPECT_EQ(Rows(u"CRE", u"Valor"), u"20");
}

TEST_F(ServicosaReceber, TheApportionmentIsFoundByEachCodeGiven) {
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  AddInstalment(1000);
  struct Row {
    const char16_t* establishment;
    const char16_t* centre;
    const char16_t* revenue;
    double value;
  };
  // The three parts add up to the receivable's value: 500 + 300 + 200 = 1000.
  for (const Row& r : {Row{u"01", u"02", u"3.02", 500}, Row{u"01", u"01.01", u"3.02", 300},
                       Row{u"02", u"02", u"4.01", 200}}) {
    apportionments_->Append();
    apportionments_->SetEstabelecimento(r.establishment);
    apportionments_->SetCentroDeResultados(r.centre);
    apportionments_->SetReceita(r.revenue);
    apportionments_->SetValor(r.value);
    apportionments_->SetObservacao(u"parte");
    apportionments_->Post();
  }
  receivable_->Post();
  // Fields follow the order of Find's arguments, revenue before centre, unlike Row. An empty code
  // sets no condition: revenue 3.02 alone matches the parts of 500 and 300, establishment 02 alone
  // the part of 200, and both together none.
  struct Case {
    const char16_t* establishment;
    const char16_t* revenue;
    const char16_t* centre;
    int rows;
  };
  // The three codes find one row among those held, the others a set of the receivable's rows.
  for (const Case& c : {Case{u"", u"", u"", 3}, Case{u"01", u"3.02", u"02", 3}, Case{u"", u"3.02", u"", 2},
                        Case{u"02", u"", u"", 1}, Case{u"02", u"3.02", u"", 0}}) {
    SCOPED_TRACE(StringToUtf8(String(c.establishment) + u"/" + c.revenue + u"/" + c.centre));
    EXPECT_EQ(apportionments_->Find(c.establishment, c.revenue, c.centre), c.rows > 0);
    // A centre is given just in the case with all three codes. Find then makes the part of 500
    // current, and the loop below still walks all 3 rows.
    if (*c.centre != u'\0') {
      EXPECT_EQ(apportionments_->GetValor(), 500);
    }
    int rows = 0;
    for (apportionments_->First(); !apportionments_->Eof(); apportionments_->Next()) {
      EXPECT_EQ(apportionments_->GetObservacao(), u"parte");
      ++rows;
    }
    EXPECT_EQ(rows, c.rows);
  }
  // Apportionment rows leave no audit entry of their own, unlike service and item rows.
  EXPECT_EQ(Current(u"select count(*) from AUD where Modulo = 'RRR'"), u"0");
}

}  // namespace
