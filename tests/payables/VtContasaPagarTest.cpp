/*
 * Saves, edits and deletes payables through their interface against a database and checks the rows
 * stored, the audit rows and the refusal messages. The fixture gives each test a payable and its
 * three parts: instalments, expense lines and documents. A test opens a record, appends to the
 * parts, and only the payable's own Post writes them as one unit. The results are read back as
 * text, columns joined by "|" and rows by a line feed, and a failure is compared by its message,
 * empty when nothing was raised. Where the interface does not reach, the tests cast to the
 * concrete class and look into its datasets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ContasaPagarFixture.h"
#include "framework/data/NqQuery.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtDocContasaPagar.h"
#include "payables/VtVencimentosaPagar.h"
#include "platform/Strings.h"

namespace {

using PayableTest = ContasaPagarFixture;

// The instalment number restarts with each due date: the two of 10/05 become 1 and 2, the one of
// 11/05 is 1 again. Documents are numbered 1 to 3 through the whole payable. The test sets no bank
// column itself, so the bank data expected in VCP must be filled in by the time of the post.
TEST_F(PayableTest, Post_NumbersInstalmentsPerDueDateAndDocumentsPerPayable_CopiesBankDataAndAudits) {
  NewPayable();
  AddInstalment(100, EncodeDate(2015, 5, 10));
  AddInstalment(100, EncodeDate(2015, 5, 10));
  AddInstalment(50, EncodeDate(2015, 5, 11));
  for (int i = 0; i < 3; ++i) {
    documents_->Append();
    documents_->SetPath(u"doc" + IntToStr(i));
    documents_->Post();
  }
  payable_->Post();
  // Taken after the post, when the code is certain to be there; the audit text and the audit key
  // below are both built from it.
  const std::string codigo = daruz::ToUtf8(payable_->GetCodigo());
  EXPECT_EQ(Rows("select DATA, SEQUENCIAL, BAN_CODIGO, AGENCIA, DVAG, CC, DVCONTA, QUITADO from VCP "
                 "order by DATA, SEQUENCIAL"),
            u"10/05/2015|1|341|1234|5|98765|4|0\n10/05/2015|2|341|1234|5|98765|4|0\n11/05/2015|1|341|1234|5|98765|4|0");
  EXPECT_EQ(Rows("select SEQUENCIAL, PATH from CPD order by SEQUENCIAL"), u"1|doc0\n2|doc1\n3|doc2");
  // 100 + 100 + 50 gives 250, and with no tax withheld the gross amount is the same. The month
  // 201503 agrees with the issue date in March, not with the due dates in May.
  EXPECT_EQ(Rows("select VALOR, VALORBRUTO, MESANOCOMP from CPG"), u"250|250|201503");

  // A document posted with 7 keeps it; the next new one follows it.
  ASSERT_TRUE(payable_->Find(payable_->GetCodigo()));
  payable_->Edit(false);
  documents_->Append();
  // The number is written straight into the document's dataset between Append and Post, as a host
  // would supply its own. Post must then leave it alone and count on from the highest number, so
  // the next document gets 8 and not 4.
  static_cast<TdmdVtContasaPagar&>(*payable_).fDocContasaPagar->qryCPD->FieldByName(u"SEQUENCIAL")->SetAsInteger(7);
  documents_->Post();
  documents_->Append();
  documents_->Post();
  payable_->Post();
  EXPECT_EQ(Rows("select SEQUENCIAL from CPD order by SEQUENCIAL"), u"1\n2\n3\n7\n8");

  // Descending order puts the insert before the alteration. Two posts of the payable leave exactly
  // two rows, however many parts were written with it.
  EXPECT_EQ(Rows("select Modulo || '|' || Operacao from AUD where Modulo = 'CPG' order by Operacao desc"),
            u"CPG|I\nCPG|A");
  // The audit text is compared whole, so the order of the fields, the date format and the CR LF
  // line ends are all part of what is checked. The accented pieces are joined as UTF-8 because the
  // code was kept as a narrow string.
  const String texto = daruz::FromUtf8(
      daruz::ToUtf8(u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=") + codigo +
      "\r\nDOCUMENTO=NF-1\r\nDATAEMISSAO=15/03/2015\r\nESTABELECIMENTO=01\r\nFORNECEDOR=000001\r\nVALOR=250\r\n"
      "Incluído através da DARuz.dll\r\n");
  EXPECT_EQ(daruz::ToUtf8(Rows("select Dados from AUD where Modulo = 'CPG' and Operacao = 'I'")),
            daruz::ToUtf8(texto) + "\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
  // An instalment is audited under the payable's code alone, without its date or number, so the
  // three rows share one key.
  EXPECT_EQ(Rows("select count(*) from AUD where Modulo = 'VCP' and Operacao = 'I' and Chave = '" + codigo + "'"),
            u"3");
}

// The bank 001 set before the instalment's post survives. Agency and account come back as empty
// strings and not as null: a null would read as "<null>", while the expected row is "001||".
TEST_F(PayableTest, Post_InstalmentOfSupplierWithoutBankKeepsTheHostsBankAndGetsEmptyAccount) {
  NewPayable(u"NF-1", EncodeDate(2015, 3, 15), u"000002");
  instalments_->Append();
  instalments_->SetVencimento(EncodeDate(2015, 4, 15));
  instalments_->SetValor(10);
  static_cast<TdmdVtContasaPagar&>(*payable_).fVencimentosaPagar->qryVCP->FieldByName(u"BAN_CODIGO")->SetAsString(u"001");
  instalments_->Post();
  payable_->Post();
  EXPECT_EQ(Rows("select BAN_CODIGO, coalesce(AGENCIA, '<null>') as A, coalesce(CC, '<null>') as C from VCP"), u"001||");
}

// Each case builds a payable that breaks one rule, posts it and compares the whole message. Since
// the same payable object serves all of them, a case must leave nothing open for the next.
TEST_F(PayableTest, Post_RefusesWithThePartsMessagesAndKeepsTheRecordEditable) {
  struct Case {
    const char* name;
    std::function<void()> fill;
    String message;
  };
  // The issue date NewPayable gives by default is 15/03/2015, so a due date of 14/03 is one day
  // too early. The cases on expense lines compare totals: 60 + 39.99 is 99.99 against instalments
  // of 100, and a difference of one cent is enough to refuse.
  const Case cases[] = {
      {"due date before the issue",
       [this] {
         NewPayable();
         AddInstalment(10, EncodeDate(2015, 3, 14));
       },
       u"Existe vencimento com data anterior à data de emissão do Contas a Pagar."},
      {"income class",
       [this] {
         NewPayable();
         payable_->SetDespesa(u"3.02");
         AddInstalment(10);
       },
       u"Despesa 3.02 não possui natureza de saída."},
      {"class without nature",
       [this] {
         NewPayable();
         payable_->SetDespesa(u"4.99");
         AddInstalment(10);
       },
       u"Natureza não encontrada."},
      {"lines differ from the instalments",
       [this] {
         NewPayable();
         payable_->SetDespesa(u"");
         AddInstalment(100);
         AddExpense(60, u"4.01");
         AddExpense(39.99, u"4.02");
       },
       u"Soma dos vencimentos difere da soma das despesas do Contas a Pagar. \rVencimentos:          100,00"
       u"\rDespesas:           99,99"},
      // The lines replace the class once there are any: they are what the record is stored with.
      {"lines beside a class differ from the instalments",
       [this] {
         NewPayable();
         AddInstalment(100);
         AddExpense(60, u"4.01");
         AddExpense(39.99, u"4.02");
       },
       u"Soma dos vencimentos difere da soma das despesas do Contas a Pagar. \rVencimentos:          100,00"
       u"\rDespesas:           99,99"},
      {"no instalment",
       [this] { NewPayable(); },
       u"Valor dos vencimentos do Contas a Pagar está zerado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fill();
    EXPECT_EQ(Failure([&] { payable_->Post(); }), c.message);
    // The header must still be in insert state, so that the host can correct the record and post
    // again. The Cancel that follows discards it, which lets the next case start a new one.
    EXPECT_EQ(static_cast<TdmdVtContasaPagar&>(*payable_).qryCPG->State(), TDataSetState::dsInsert);
    payable_->Cancel();
  }
  EXPECT_EQ(Rows("select count(*) from CPG"), u"0");
}

// This is the accepted side of two limits refused above: a due date equal to the issue date, and
// line totals that differ from the instalments only beyond the fourth decimal.
TEST_F(PayableTest, Post_DueDateOnTheIssueDateAndLinesThatAgreeAtFourDecimalsPass_LinesClearClassAndCentre) {
  NewPayable();
  AddInstalment(100, EncodeDate(2015, 3, 15));
  // At four decimals the lines are 60.0000 and 40.0000, together the 100 of the instalment. The
  // fifth decimal does not block the post, and the amounts read back from DCP are 60 and 40.
  AddExpense(60.00001, u"4.01");
  AddExpense(39.99999, u"4.02");
  payable_->Post();
  // With expense lines present the header is stored without class and centre. The coalesce shows
  // that they are null and not empty strings.
  EXPECT_EQ(Rows("select coalesce(CRD_CODIGO, '<null>') as D, coalesce(CRS_CODIGO, '<null>') as C, VALOR from CPG"),
            u"<null>|<null>|100");
  EXPECT_EQ(Rows("select CRD_CODIGO, VALOR from DCP order by CRD_CODIGO"), u"4.01|60\n4.02|40");
}

// The gross amount is the sum of the instalments plus the withheld taxes that remain after the
// floors and the ceiling are applied. A dropped tax must therefore vanish from its own column and
// from VALORBRUTO as well.
TEST_F(PayableTest, Post_LegalFloorsAndCeilingOfTheWithheldTaxes) {
  struct Case {
    const char* name;
    // The text is pasted into the insert as the minimum for IRRF, the floor for INSS and the
    // ceiling for INSS, in that order.
    const char* sle;  // the legislation in force, "" for none
    double irrfCnpj, inssCnpj, inssCpf;
    String stored;  // IRRFCNPJ|INSSCNPJ|INSSCPF|VALORBRUTO, -1 for null
  };
  // The floors drop only what lies strictly below them: 9.99 against 10 becomes null and the gross
  // stays 100, while 10 is kept and gives 110. The ceiling cuts instead of dropping: 600.01
  // becomes 600, gross 700. Without a row in force nothing is touched: 100 + 9.99 + 9.99 + 700
  // gives 819.98.
  const Case cases[] = {
      {"IRRF below its minimum is dropped", "10, 10, 600", 9.99, 0, 0, u"-1|-1|0|100"},
      {"IRRF at its minimum stays", "10, 10, 600", 10, 0, 0, u"10|-1|0|110"},
      {"INSS below its floor is dropped", "10, 10, 600", 0, 9.99, 0, u"-1|-1|0|100"},
      {"INSS of a person above the ceiling is cut", "10, 10, 600", 0, 0, 600.01, u"-1|-1|600|700"},
      {"no row in force keeps every amount", "", 9.99, 9.99, 700, u"9,99|9,99|700|819,98"},
      {"a row without ceiling keeps the INSS", "10, 10, null", 0, 0, 700, u"-1|-1|700|800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old row goes first so that only the legislation of this case is in force. When none is
    // wanted, the second statement is just another delete, which changes nothing. The date
    // 2000-01-01 lies before the issue date of the payable, so the new row applies to it.
    Script(std::string("delete from SLE;") + (*c.sle ? std::string("insert into SLE (DATA, VLRMINIRRF, PISOINSS, TETOINSS) values ('2000-01-01', ") + c.sle + ")" : std::string("delete from SLE")));
    NewPayable();
    payable_->SetIRRFValorCNPJ(c.irrfCnpj);
    payable_->SetINSSValorCNPJ(c.inssCnpj);
    payable_->SetINSSValorCPF(c.inssCpf);
    AddInstalment(100);
    payable_->Post();
    // A null INSSCPF is read as 0, while the other two columns read null as -1.
    EXPECT_EQ(Rows("select coalesce(IRRFCNPJ, -1) as I, coalesce(INSSCNPJ, -1) as N, coalesce(INSSCPF, 0) as P, "
                   "VALORBRUTO from CPG"),
              c.stored);
    // The query above has no filter, so the payable of this case must be gone before the next one
    // is saved. Its instalments are deleted before it.
    Script("delete from VCP; delete from CPG");
  }
}

// "nf-10" is stored for supplier 000002 and each case tries "NF-10", so the comparison ignores
// case, and the message quotes the spelling already stored.
TEST_F(PayableTest, RepeatedDocument_BySettings) {
  SavePayable(10, u"nf-10", u"000002");
  const String codigo = SavePayable(10, u"NF-20", u"000001");
  const String repetido = u"Documento \"nf-10\" já cadastrado no Contas a Pagar \"";
  struct Case {
    const char* todos;
    const char* mesmo;
    const char* fornecedor;
    bool refused;
  };
  // With the first setting on, the supplier does not matter and both are refused. With only the
  // second on, the document is refused for 000002, who already has it, and accepted for 000001.
  // With both off even the same supplier may repeat it.
  const Case cases[] = {
      {"1", "0", "000001", true},  {"1", "1", "000002", true}, {"0", "1", "000001", false},
      {"0", "1", "000002", true},  {"0", "0", "000002", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.todos) + c.mesmo + c.fornecedor);
    Setting("CPGDocRepetidoTodFRN", c.todos);
    Setting("CPGDOCUMENTOREPETIDO", c.mesmo);
    NewPayable(u"NF-10", EncodeDate(2015, 3, 15), daruz::FromUtf8(c.fornecedor));
    AddInstalment(10);
    const String falha = Failure([&] { payable_->Post(); });
    if (c.refused) {
      // Only the beginning is compared, because the message continues after the opening quote.
      EXPECT_EQ(falha.substr(0, repetido.size()), repetido);
      payable_->Cancel();
    } else {
      EXPECT_EQ(falha, u"");
      // An accepted payable is removed again. Left in place, it would be a second "NF-10" and
      // could make a later case fail for the wrong reason.
      payable_->Edit(false);
      payable_->Delete();
    }
  }
  // An edit never meets itself.
  Setting("CPGDocRepetidoTodFRN", "1");
  ASSERT_TRUE(payable_->Find(codigo));
  payable_->Edit(false);
  // The document number is not changed, so the search for repeats does find "NF-20" in the table
  // and must leave out the record being edited, even with the wider setting on.
  payable_->SetOBS(u"revisto");
  EXPECT_EQ(Failure([&] { payable_->Post(); }), u"");
}

TEST_F(PayableTest, EditAndDelete_RefusedWhileSettled_CancelledSettlementsDoNotCount) {
  // Closed, then open on a code that does not exist.
  for (bool aberto : {false, true}) {
    if (aberto) { EXPECT_FALSE(payable_->Find(u"nenhum")); }
    // The unary plus turns each lambda into a plain function pointer. Both elements then have the
    // same type, which the braced list needs to be deduced.
    for (auto* operacao : {+[](IContasaPagar& p) { p.Edit(false); }, +[](IContasaPagar& p) { p.Delete(); }})
      EXPECT_EQ(Failure([&] { operacao(*payable_); }), u"Nenhum registro selecionado para alteração/exclusão.");
  }
  const String codigo = SavePayable(100);
  // SavePayable is not told a due date, and the settlements must name the instalment's. A
  // TDateTime counts days, so 15/03/2015 + 30 is 14/04/2015.
  const TDateTime vencimento = EncodeDate(2015, 3, 15) + 30;
  // The cast reaches the Edit without parameter from the general interface. It refuses and points
  // the caller to the overload that says whether settlements are allowed.
  EXPECT_EQ(Failure([&] { static_cast<IDBEditActions&>(*payable_).Edit(); }),
            u"Method no implemented. You must use the overload method \"Edit(PermiteMesmoComBaixas: Boolean = "
            u"False)\".");
  // A cancelled settlement comes first and must not block the edit. The active one added after it
  // for the same instalment then does.
  Settle(codigo, vencimento, 10, true);
  payable_->Edit(false);
  payable_->Cancel();
  Settle(codigo, vencimento, 10);
  EXPECT_EQ(Failure([&] { payable_->Edit(false); }), u"Contas a Pagar já possui baixas. Não pode ser editado.");
  // Passing true lets a settled payable be edited. Delete has no such argument and stays refused
  // while an active settlement exists.
  EXPECT_EQ(Failure([&] { payable_->Edit(true); }), u"");
  payable_->Cancel();
  EXPECT_EQ(Failure([&] { payable_->Delete(); }), u"Contas a Pagar já possui baixas. Não pode ser excluído.");
  EXPECT_EQ(Rows("select count(*) from CPG"), u"1");
}

TEST_F(PayableTest, Delete_RemovesThePayableWithItsRowsAndAudits) {
  NewPayable();
  AddInstalment(10);
  documents_->Append();
  documents_->Post();
  payable_->Post();
  const String codigo = payable_->GetCodigo();
  payable_->Delete();
  // RDB$DATABASE is Firebird's system table with a single row, so the three counts come back as
  // one text, one digit for each table.
  EXPECT_EQ(Rows("select (select count(*) from CPG) || (select count(*) from VCP) || (select count(*) from CPD) "
                 "from RDB$DATABASE"),
            u"000");
  // VALOR is the last field before the closing line of the audit text, so this finds the amount
  // and the operation together without fixing the rest of the text.
  EXPECT_NE(Rows("select Dados from AUD where Modulo = 'CPG' and Operacao = 'E' and Chave = '" + daruz::ToUtf8(codigo) + "'")
                .find(u"VALOR=10\r\nExcluído através da DARuz.dll"),
            String::npos);
  EXPECT_EQ(Rows("select Operacao from AUD where Modulo = 'CPG' order by Operacao"), u"E\nI");
}

// The payable's unsaved rows go with it: none is written under a payable that no longer exists.
TEST_F(PayableTest, Delete_WritesNoneOfThePayablesUnsavedRows) {
  // The saved payable stays current, so the rows added next belong to it although it is not opened
  // with Edit.
  SavePayable(100);
  AddInstalment(20);
  AddExpense(20);
  documents_->Append();
  documents_->Post();
  EXPECT_EQ(Failure([&] { payable_->Delete(); }), u"");
  EXPECT_EQ(Rows("select (select count(*) from CPG) || (select count(*) from VCP) || (select count(*) from DCP) || "
                 "(select count(*) from CPD) from RDB$DATABASE"),
            u"0000");
  // The counts above see only the database. An empty dataset in each part shows that the rows are
  // gone from memory too, and that no later post can bring them back.
  EXPECT_TRUE(instalments_->Eof());
  EXPECT_TRUE(expenses_->Eof());
  EXPECT_TRUE(documents_->Eof());
}

// The header and the instalment are valid and only an expense line fails, so the post must undo
// what it had already written. The audit row is counted too: it may not survive a payable that was
// never stored.
TEST_F(PayableTest, Post_FailingChildLeavesNothingStored) {
  NewPayable();
  payable_->SetDespesa(u"");
  AddInstalment(100);
  AddExpense(50, u"4.01");
  AddExpense(50, u"4.01");  // the same key twice: the database refuses the second line
  const String falha = Failure([&] { payable_->Post(); });
  EXPECT_NE(falha.find(u"não pode se repetir"), String::npos) << daruz::ToUtf8(falha);
  EXPECT_EQ(Rows("select (select count(*) from CPG) || (select count(*) from VCP) || (select count(*) from AUD where "
                 "Modulo = 'CPG') from RDB$DATABASE"),
            u"000");
}

// One return value carries three results: an empty text for none, the code for exactly one, and a
// message when there are several. A caller has to tell a code from the message itself.
TEST_F(PayableTest, FindContasaPagarEmAberto_NoneOneOrSeveral) {
  const TDateTime emissao = EncodeDate(2015, 3, 15);
  EXPECT_EQ(payable_->FindContasaPagarEmAberto(u"000001", emissao), u"");
  const String primeiro = SavePayable(10, u"A");
  EXPECT_EQ(payable_->FindContasaPagarEmAberto(u"000001", emissao), primeiro);
  EXPECT_EQ(payable_->GetCodigo(), primeiro);
  const String segundo = SavePayable(10, u"B");
  EXPECT_EQ(payable_->FindContasaPagarEmAberto(u"000001", emissao),
            u"Existe mais de um contas a pagar em aberto para este fornecedor nesta data de emissão.");
  // Marking the instalment of the second payable as settled takes it out of the search, which
  // leaves a single open one, and its code is returned again.
  Script("update VCP set QUITADO = 1 where CPG_CODIGO = '" + daruz::ToUtf8(segundo) + "'");
  EXPECT_EQ(payable_->FindContasaPagarEmAberto(u"000001", emissao), primeiro);
  EXPECT_EQ(payable_->FindContasaPagarEmAberto(u"000002", emissao), u"");
}

TEST_F(PayableTest, SupplierByCnpjAndLegislationColumns) {
  NewPayable();
  // SetFornecedor takes the supplier's registration number and resolves it to the code 000002;
  // GetFornecedor gives the number back. An unknown number is refused at once, not at Post, and
  // the payable can still be completed and saved afterwards.
  payable_->SetFornecedor(u"12345678901");
  EXPECT_EQ(payable_->GetCodigoFornecedor(), u"000002");
  EXPECT_EQ(Failure([&] { payable_->SetFornecedor(u"999"); }), u"Fornecedor não encontrado.");
  AddInstalment(10);
  payable_->Post();
  EXPECT_EQ(payable_->GetFornecedor(), u"12345678901");
  EXPECT_EQ(payable_->GetSituacaoLegislacao(u"TETOINSS", EncodeDate(2015, 1, 1)), 600);
  // A date before any legislation row reads as 0 and not as an error, while a column that does not
  // exist does raise one.
  EXPECT_EQ(payable_->GetSituacaoLegislacao(u"TETOINSS", EncodeDate(1999, 1, 1)), 0);
  EXPECT_NE(Failure([&] { payable_->GetSituacaoLegislacao(u"NOPE", EncodeDate(2015, 1, 1)); }), u"");
}

// A registry code the company lacks is refused as EExpected naming the field and the code, before
// the payable's code is drawn and before anything is written.
TEST_F(PayableTest, Post_RefusesACodeWithoutItsRowBeforeTheCodeIsDrawn) {
  // These two rows make "NF" and "0001" valid, so that every case starts from a correct header and
  // fails only on the code it changes.
  Script("insert into TDC (EMP_CODIGO, CODIGO, NOME) values ('01', 'NF', 'Nota');"
         "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Caixa')");
  struct Case {
    const char* name;
    std::function<void()> fill;
    const char16_t* message;
    bool appendsARow;  // which draws the payable's code
  };
  // The header's class is cleared because the line brings its own. Posting the line does not check
  // its codes yet; they are refused when the payable is posted.
  const auto expense = [this](const String& establishment, const String& centre, const String& expenseClass) {
    payable_->SetDespesa(u"");
    expenses_->Append();
    expenses_->SetDespesa(expenseClass);
    expenses_->SetEstabelecimento(establishment);
    expenses_->SetCentroResultados(centre);
    expenses_->SetValor(10);
    expenses_->Post();
  };
  const Case cases[] = {
      {"establishment", [this] { payable_->SetEstabelecimento(u"99"); },
       u"Estabelecimento 99 não cadastrado.|CPG.EST_CODIGO: EST has no row with the code 99 in company 01", false},
      {"supplier", [this] { payable_->SetCodigoFornecedor(u"000099"); },
       u"Fornecedor 000099 não cadastrado.|CPG.FRN_CODIGO: FRN has no row with the code 000099 in company 01", false},
      {"result centre", [this] { payable_->SetCentroResultados(u"99"); },
       u"Centro de Resultados 99 não cadastrado.|CPG.CRS_CODIGO: CRS has no row with the code 99 in company 01", false},
      {"document type", [this] { payable_->SetTipoDocumento(u"XX"); },
       u"Tipo do Documento XX não cadastrado.|CPG.TDC_CODIGO: TDC has no row with the code XX in company 01", false},
      {"financial account", [this] { payable_->SetContaFinanceira(u"0099"); },
       u"Conta Financeira 0099 não cadastrada.|CPG.CON_CODIGO: CON has no row with the code 0099 in company 01", false},
      {"expense line's establishment", [&] { expense(u"99", u"02", u"4.01"); },
       u"Estabelecimento 99 não cadastrado.|DCP.EST_CODIGO: EST has no row with the code 99 in company 01", true},
      {"expense line's result centre", [&] { expense(u"01", u"99", u"4.01"); },
       u"Centro de Resultados 99 não cadastrado.|DCP.CRS_CODIGO: CRS has no row with the code 99 in company 01", true},
      {"document's type", [this] {
         documents_->Append();
         documents_->SetTipoDocumento(u"YY");
         documents_->Post();
       },
       u"Tipo do Documento YY não cadastrado.|CPD.TDC_CODIGO: TDC has no row with the code YY in company 01", true},
  };
  // The second round adds an instalment, whose append already draws the payable's code. The
  // refusal must be the same whether or not the payable has a code by then.
  for (const bool withRows : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withRows ? " with an instalment" : ""));
      NewPayable();
      payable_->SetTipoDocumento(u"NF");
      payable_->SetContaFinanceira(u"0001");
      if (withRows) AddInstalment(10);
      c.fill();
      // Read after the case is filled, since appending a part may itself move the counter, and
      // before Post. An equal value afterwards shows that the refused post used up no number.
      const std::string counter = Committed("select list(ANOMES || ':' || CODIGO) from KCPG_CODIGO");
      EXPECT_EQ(ExpectedFailure([&] { payable_->Post(); }), c.message);
      EXPECT_EQ(static_cast<TdmdVtContasaPagar&>(*payable_).qryCPG->State(), TDataSetState::dsInsert);
      EXPECT_EQ(Committed("select list(ANOMES || ':' || CODIGO) from KCPG_CODIGO"), counter);
      // A payable without rows still has no code: none was drawn for it.
      if (!withRows && !c.appendsARow) {
        EXPECT_EQ(payable_->GetCodigo(), u"");
      }
      payable_->Cancel();
    }
  }
  EXPECT_EQ(Rows("select (select count(*) from CPG) || (select count(*) from AUD where Modulo = 'CPG') "
                 "from RDB$DATABASE"),
            u"00");
  // Every code in place: saved.
  NewPayable();
  payable_->SetTipoDocumento(u"NF");
  payable_->SetContaFinanceira(u"0001");
  AddInstalment(10);
  expense(u"01", u"02", u"4.01");
  payable_->Post();
  EXPECT_EQ(Rows("select count(*) from CPG"), u"1");
}

// The tax runs and the export select payables by their origin: one the host saves without any is
// an ordinary payable ("O"); an origin the host gives stands, and so does a stored one.
TEST_F(PayableTest, Post_ANewPayableWithoutOriginIsAnOrdinaryOne) {
  // The origin is also added to the document number, giving NF-, NF-F and NF-M, so the payables
  // stay distinct and can be told apart in the last query.
  for (const char16_t* origem : {u"", u"F", u"M"}) {
    SCOPED_TRACE(daruz::ToUtf8(origem));
    NewPayable(u"NF-" + String(origem));
    payable_->SetOrigem(origem);
    AddInstalment(10);
    payable_->Post();
    EXPECT_EQ(payable_->GetOrigem(), *origem ? String(origem) : String(u"O"));
  }
  const String codigo = payable_->GetCodigo();
  // Every stored origin is set to null, then the last payable, NF-M, is edited and renamed to
  // NF-X. It keeps its null, so the default "O" is given only to new payables and old rows are not
  // changed by an edit.
  Script("update CPG set ORIGEMCPG = null");
  ASSERT_TRUE(payable_->Find(codigo));
  payable_->Edit(false);
  payable_->SetDocumento(u"NF-X");
  payable_->Post();
  EXPECT_EQ(Rows("select DOCUMENTO || ':' || coalesce(ORIGEMCPG, '-') from CPG order by DOCUMENTO"),
            u"NF-:-\nNF-F:-\nNF-X:-");
}

}  // namespace
