// Incoming invoices: numbering, null-or-text columns, the audit rows and the unit of a save.
#include <gtest/gtest.h>

#include "RegistriesFixture.h"
#include "commercial/VtNotasFiscaisEntrada.h"
#include "framework/data/NqQuery.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

using NotasFiscaisEntrada = RegistriesFixture;

TEST_F(NotasFiscaisEntrada, NumbersAreTheCompanysHighestPlusOneAndStayOnEdit) {
  // Another company's invoices do not count.
  Script("insert into NFE (EMP_CODIGO, SEQUENCIAL, NUMERO) values ('02', 40, 'X')");
  IPtr<INotasFiscaisEntrada> invoice = facade_->GetNotasFiscaisEntrada();
  invoice->Append();
  invoice->SetNumero(u"1001");
  invoice->Post();
  // The 40 belongs to company 02; company 01 has no invoice yet, so its numbering starts at 1.
  EXPECT_EQ(invoice->GetSequencial(), 1);

  // A gap below the highest stays a gap.
  Script("insert into NFE (EMP_CODIGO, SEQUENCIAL, NUMERO) values ('01', 7, '7')");
  invoice->Append();
  invoice->SetNumero(u"1002");
  invoice->Post();
  // The highest stored number is now 7, written by the script, so the next is 7 + 1 = 8 and 2 to 6
  // remain unused.
  EXPECT_EQ(invoice->GetSequencial(), 8);

  // Selects the stored invoice again, so the edit below works on number 1 and not on the 8 just
  // saved.
  ASSERT_TRUE(invoice->Find(1));
  EXPECT_EQ(invoice->GetNumero(), u"1001");
  invoice->Edit();
  invoice->SetNumero(u"1001-A");
  invoice->Post();
  EXPECT_EQ(invoice->GetSequencial(), 1);
  EXPECT_FALSE(invoice->Find(2));
  // The inner select sorts the rows first, so that the list has a fixed order to compare with.
  // Company 02 shows up untouched.
  EXPECT_EQ(Committed("select list(EMP_CODIGO || '/' || SEQUENCIAL || '/' || NUMERO, ' ') from "
                      "(select * from NFE order by EMP_CODIGO, SEQUENCIAL)"),
            "01/1/1001-A 01/7/7 01/8/1002 02/40/X");
}

TEST_F(NotasFiscaisEntrada, EmptyCodesAndBlankRegistryCodesStoreNullValuesAreKept) {
  Script("insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', '001', 'Matriz')");
  IPtr<INotasFiscaisEntrada> invoice = facade_->GetNotasFiscaisEntrada();
  invoice->Append();
  invoice->SetCFOP_Codigo(u"1102");
  // Overwrites the code set just before: an empty text must clear the column, not leave 1102 in
  // place.
  invoice->SetCFOP_Codigo(u"");
  // Two blanks are not an empty text for this column: they are stored as given, and the brackets
  // in the select make them visible.
  invoice->SetCPG_Codigo(u"  ");
  invoice->SetEstabelecimento(u"001");
  invoice->SetDtEntrada(EncodeDate(2026, 3, 5));
  invoice->SetICMSAliq(17.5);
  invoice->SetFormCont(2);
  invoice->SetObs(u"Entrega parcial");
  invoice->Post();
  EXPECT_EQ(Committed("select coalesce(CFOP_CODIGO, '<null>') || '[' || coalesce(CPG_CODIGO, '<null>') || ']' || "
                      "EST_CODIGO || ' ' || cast(DTENTRADA as date) || ' ' || ICMSALIQ || ' ' || FORMCONT || ' ' || OBS "
                      "from NFE"),
            "<null>[  ]001 2026-03-05 17.5000 2 Entrega parcial");
  ASSERT_TRUE(invoice->Find(1));
  invoice->Edit();
  invoice->SetCPG_Codigo(u"");
  // The two code columns treat blanks differently. Here three blanks become null, whereas blanks
  // in CPG_CODIGO were kept by the first save and only the empty text clears it.
  invoice->SetCFOP_Codigo(u"   ");
  invoice->Post();
  EXPECT_EQ(Committed("select '[' || coalesce(CFOP_CODIGO, '<null>') || ']' || coalesce(CPG_CODIGO, '<null>') from NFE"),
            "[<null>]<null>");
  // A null column is read back as an empty text.
  EXPECT_EQ(invoice->GetCPG_Codigo(), u"");
}

TEST_F(NotasFiscaisEntrada, SavesAndDeletionsAreAuditedUnderThePayable) {
  IPtr<INotasFiscaisEntrada> invoice = facade_->GetNotasFiscaisEntrada();
  // Nothing has been opened or found yet, so both actions must be refused before they touch a row.
  EXPECT_EQ(Failure([&] { invoice->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  EXPECT_EQ(Failure([&] { invoice->Edit(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  invoice->Append();
  invoice->SetNumero(u"55");
  invoice->Post();
  ASSERT_TRUE(invoice->Find(1));
  invoice->Edit();
  // This code becomes the key of the audit rows. The insertion was saved without one, so its key
  // is empty, while the edit and the deletion carry 00000000012.
  invoice->SetCPG_Codigo(u"00000000012");
  invoice->Post();
  invoice->Delete();
  // At once, without a further save.
  EXPECT_EQ(Committed("select count(*) from NFE"), "0");
  EXPECT_FALSE(invoice->Find(1));
  // Without coalesce a null key would turn the whole text of the insertion's row into null.
  EXPECT_EQ(Audit(u"SIS_Codigo || Modulo || Operacao || '[' || coalesce(Chave, '') || ']'"),
            u"6NFEI[]\n6NFEA[00000000012]\n6NFEE[00000000012]");
  const String saved = u"[DADOS]\r\nEMPRESA=01\r\nCPG_CODIGO=\r\nSEQUENCIAL=1\r\nNUMERO=55\r\n---\r\n"
                       u"Inclusão/Edição de Nota Fiscal a partir da DARuz.dll\r\n";
  const String edited = u"[DADOS]\r\nEMPRESA=01\r\nCPG_CODIGO=00000000012\r\nSEQUENCIAL=1\r\nNUMERO=55\r\n---\r\n"
                        u"Inclusão/Edição de Nota Fiscal a partir da DARuz.dll\r\n";
  const String deleted = u"[DADOS]\r\nEMPRESA=01\r\nCPG_CODIGO=00000000012\r\nSEQUENCIAL=1\r\nNUMERO=55\r\n---\r\n"
                         u"Exclusão de Nota Fiscal a partir da DARuz.dll\r\n";
  EXPECT_EQ(AuditText(), saved + u"\n" + edited + u"\n" + deleted) << StringToUtf8(AuditText());
}

TEST_F(NotasFiscaisEntrada, ANumberDrawnTwiceFailsWithTheKeyMessageAndNoAudit) {
  IPtr<INotasFiscaisEntrada> invoice = facade_->GetNotasFiscaisEntrada();
  invoice->Append();
  invoice->SetNumero(u"9");
  invoice->Post();
  // Clears the row of the first save, so that the count of 0 at the end speaks for the failed save
  // alone.
  Script("delete from AUD");
  // What another user's save at the same moment leaves: the number already stored.
  invoice->Append();
  invoice->SetNumero(u"10");
  // Written straight to the query's field after Append. Post sends the number it finds there, so
  // the insert collides with the stored invoice 1.
  dynamic_cast<TdmdVtNotasFiscaisEntrada&>(*invoice).qryNFE->FieldByName(u"SEQUENCIAL")->SetAsInteger(1);
  const String failure = Failure([&] { invoice->Post(); });
  EXPECT_NE(failure.find(u"não pode se repetir"), String::npos) << StringToUtf8(failure);
  // Number 1 followed by NUMERO 9: only the first invoice is stored.
  EXPECT_EQ(Committed("select list(SEQUENCIAL || NUMERO) from NFE"), "19");
  EXPECT_EQ(Committed("select count(*) from AUD"), "0");
  // The rejected invoice stays open for editing with its values, so the caller can correct it or
  // give it up. The product module, by contrast, returns to its last selection.
  EXPECT_EQ(dynamic_cast<TdmdVtNotasFiscaisEntrada&>(*invoice).qryNFE->State(), TDataSetState::dsEdit);
  // Gives up the rejected invoice before the search, which then reads the stored one with NUMERO
  // 9.
  invoice->Cancel();
  ASSERT_TRUE(invoice->Find(1));
  EXPECT_EQ(invoice->GetNumero(), u"9");
}

}  // namespace
