/*
 * Follows the plain instalments of a receivable through numbering, auditing, settlement,
 * cancellation and the removal of settlements. Edits, insertions and deletions wait in the cache
 * until the receivable is posted, whereas CancelarVencimento and ExluirTodasBaixas change the
 * tables at once. Settlements are inserted by SQL, and the modules must take them into account
 * from the database. Tests that need stored rows call Stored(), which leaves the receivable found
 * and the audit table empty.
 */
#include "receivables/VtVencimentosaReceber.h"

#include <gtest/gtest.h>

#include <functional>

#include "ContasaReceberFixture.h"
#include "framework/data/NqQuery.h"
#include "platform/Strings.h"
#include "receivables/VtContasaReceber.h"

namespace {

class VencimentosaReceber : public ContasaReceberFixture {
 protected:
  // A stored receivable of 1000 (no taxes) with instalments of 100, 300 and 600, found again.
  String Stored() {
    // The instalments match the service value, 100 + 300 + 600 = 1000, as the receivable's Post
    // demands.
    NewReceivable();
    AddService(1000, u"S2", u"M0");
    AddInstalment(100, EncodeDate(2015, 4, 15));
    AddInstalment(300, EncodeDate(2015, 5, 15));
    AddInstalment(600, EncodeDate(2015, 6, 15));
    receivable_->Post();
    const String code = receivable_->GetCodigo();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a String.
    EXPECT_TRUE(receivable_->Find(code));
    // Drops the entries made while saving, so that a test sees just the audit of its own actions.
    Script("delete from AUD");
    return code;
  }
  // Wraps a code for the SQL scripts below; a quote inside the text would not be doubled.
  static std::string Quoted(const String& s) { return "'" + StringToUtf8(s) + "'"; }
};

TEST_F(VencimentosaReceber, ANewInstalmentIsNumberedAfterTheGreatestStoredOrCachedNumber) {
  NewReceivable();
  AddService(1000, u"S2", u"M0");
  AddInstalment(100);
  AddInstalment(200, EncodeDate(2015, 4, 15), 5);  // a number given by the host stays
  AddInstalment(700);
  receivable_->Post();
  // The third instalment was appended with 1 and 5 already cached, so it gets 5 + 1 = 6.
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, Valor"), u"1|100\n5|200\n6|700");

  // The last instalment is deleted and a new one takes its value: it gets 7, not the count of
  // rows plus one (3), nor 6, which is still stored until the receivable is saved.
  instalments_->Last();
  instalments_->Delete();
  AddInstalment(700);
  EXPECT_EQ(instalments_->GetSequencial(), 6 + 1);
  // Saving needs the receivable itself in edit and posted. The total still holds: 100 + 200 + 700
  // = 1000.
  receivable_->Edit();
  receivable_->Post();
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, Valor"), u"1|100\n5|200\n7|700");
}

TEST_F(VencimentosaReceber, ValueAndDueDateSetters) {
  NewReceivable();
  instalments_->Append();
  instalments_->SetValor(150);
  EXPECT_EQ(instalments_->GetValor(), 150);
  // SetValor on a new instalment fills the original value too. It is read here from the module's
  // own dataset.
  EXPECT_EQ(Module().fVencimentosaReceber->qryVDR->FieldByName(u"VALORORIGINAL")->AsFloat(), 150);
  // The time of 14:30 is dropped; the due date keeps the day alone.
  instalments_->SetVencimento(EncodeDateTime(2015, 3, 10, 14, 30, 0, 0));
  EXPECT_EQ(instalments_->GetVencimento(), EncodeDate(2015, 3, 10));
  // Zero is what an instalment without a cancellation date returns.
  EXPECT_EQ(instalments_->GetDtCancel(), 0);
  EXPECT_EQ(instalments_->GetCodigo(), receivable_->GetCodigo());  // drawn by the Append
}

TEST_F(VencimentosaReceber, EachSavedOrDeletedInstalmentIsAuditedAtOnce) {
  NewReceivable();
  instalments_->Append();
  instalments_->SetTitulo(u"NF-1/1");
  instalments_->SetVencimento(EncodeDate(2015, 4, 15));
  instalments_->SetValor(1234.5);
  instalments_->Post();
  // Deletes the instalment just posted, which is still current.
  instalments_->Delete();
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|VDR|E|20150300001\n1|VDR|I|20150300001");
  // The text carries the row's data: amounts with two decimals and a comma, 1234,50, and the due
  // date as day, month and year without separators.
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nTITULO=NF-1/1\r\nSEQUENCIAL=1\r\nVALOR=1234,50\r\nVALORORIGINAL=1234,50\r\n"
            u"DTVENC=15042015\r\nExcluído através da DARuz.dll\r\n\n"
            u"[DADOS]\r\nEMPRESA=01\r\nTITULO=NF-1/1\r\nSEQUENCIAL=1\r\nVALOR=1234,50\r\nVALORORIGINAL=1234,50\r\n"
            u"DTVENC=15042015\r\nIncluído através da DARuz.dll\r\n");
  EXPECT_EQ(Current(u"select count(*) from VDR"), u"0");  // nothing saved yet
}

TEST_F(VencimentosaReceber, AnInstalmentWithAnActiveSettlementIsNeitherEditedDeletedNorCancelled) {
  const String code = Stored();
  // Holds each action as a function because it runs twice: first refused, then, with the
  // settlement cancelled, accepted.
  struct Case {
    const char* name;
    std::function<void()> action;
    const char16_t* message;
  };
  const Case cases[] = {
      {"edit", [&] { instalments_->Edit(); }, u"Vencimento já possui baixas. Não pode ser editado."},
      {"delete", [&] { instalments_->Delete(); }, u"Vencimento já possui baixas. Não pode ser excluído."},
      {"cancel", [&] { instalments_->CancelarVencimento(EncodeDate(2015, 4, 1), u"x"); },
       u"Vencimento já possui baixas. Não pode ser cancelado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the cancelled settlement of the previous case, so that each case starts with one
    // active settlement on instalment 1.
    Script("delete from BVD; insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', " +
           Quoted(code) + ", 1, 10)");
    // The receivable's rows read again: a deletion left pending goes.
    ASSERT_TRUE(receivable_->Find(code));
    ASSERT_TRUE(instalments_->Find(code, 1));
    EXPECT_EQ(Failure(c.action), c.message);
    // A cancelled settlement counts for nothing.
    Script("update BVD set DTCANCEL = '2015-04-01'");
    // An empty text means that the action raised no failure.
    EXPECT_EQ(Failure(c.action), u"");
    // Ends the edit that the first case leaves open, before the next case reads the rows again.
    instalments_->Cancel();
  }
  // The comma operator runs both calls. The failed Find leaves no current row, so Edit complains
  // about the missing selection, not about settlements.
  EXPECT_EQ(Failure([&] { receivable_->Find(u"none"), instalments_->Edit(); }),
            u"Nenhum registro selecionado para alteração/exclusão.");
}

// The cancellation and its audit row are written at once, alone: the title edited in another
// instalment waits for the receivable's Post.
TEST_F(VencimentosaReceber, CancellingWritesItsOwnCancellationAtOnceAndAudits) {
  const String code = Stored();
  instalments_->First();
  instalments_->Edit();
  instalments_->SetTitulo(u"T1");
  instalments_->Post();  // pending in the cache
  // Moves from the instalment with the pending title to the second one, 300 due on 15 May.
  instalments_->Next();
  instalments_->CancelarVencimento(EncodeDate(2015, 4, 20), u"Desistência");
  // The nulls are shown as a dash. Instalment 1 still has no title in the table, while instalment
  // 2 is already cancelled.
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, coalesce(Titulo, '-') as T, coalesce(DtCancel, '-') as D, "
                         u"coalesce(MotCancel, '-') as M"),
            u"1|-|-|-\n2|-|2015-04-20 00:00:00.0000|Desistência\n3|-|-|-");
  // Newest first. The title edit has its entry A from the row's Post, though the title itself is
  // not stored yet.
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|CANCELVDR|C|" + code + u"\n1|VDR|A|" + code);
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CANCELVDR'"),
            u"[DADOS]\r\nEMPRESA=01\r\nVENCIMENTO=15052015\r\nTITULO=\r\nVALOR=300,00\r\n"
            u"Cancelado através da DARuz.dll;\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
  // A cancelled instalment still counts in the receivable's total.
  receivable_->Edit();
  // Succeeds because the cancelled 300 is included: 100 + 300 + 600 = 1000. Without it the sum
  // would be 700 and the Post refused.
  receivable_->Post();
  // The pending title arrives now, and saving the cache does not undo the cancellation written
  // directly.
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, coalesce(Titulo, '-') as T, coalesce(DtCancel, '-') as D"),
            u"1|T1|-\n2|-|2015-04-20 00:00:00.0000\n3|-|-");
}

TEST_F(VencimentosaReceber, TheOpenAmountIsReadFromTheDatabase) {
  const String code = Stored();
  Script("insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', " + Quoted(code) +
         ", 1, 30);"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values ('01', " +
         Quoted(code) + ", 1, 50, '2015-04-01')");
  // 100 less the active settlement of 30; the cancelled 50 is ignored. Instalment 2 has no
  // settlement and is open in full, and number 9 does not exist, which gives 0.
  EXPECT_EQ(instalments_->ValorEmAberto(code, 1), 70);
  EXPECT_EQ(instalments_->ValorEmAberto(code, 2), 300);
  EXPECT_EQ(instalments_->ValorEmAberto(code, 9), 0);
  EXPECT_EQ(instalments_->GetSequencial(), 1);  // the module's row does not move
}

TEST_F(VencimentosaReceber, RemovingAllSettlementsDeletesThemAndTheirPostingsAndReopensTheInstalment) {
  const String code = Stored();
  const std::string c = Quoted(code);
  // Instalment 1 gets an active settlement of 60, a cancelled one of 40 and two linked postings,
  // L1 and L2, whose origin letters differ. Instalment 2 gets a settlement of 10 and posting L3,
  // which must survive.
  Script("update VDR set QUITADO = 1 where SEQUENCIAL = 1;"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', " + c + ", 1, 60);"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values ('01', " + c +
         ", 1, 40, '2015-04-01');"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', " + c + ", 2, 10);"
         "insert into LAN (EMP_CODIGO, CODIGO) values ('01', 'L1');"
         "insert into LAN (EMP_CODIGO, CODIGO) values ('01', 'L2');"
         "insert into LAN (EMP_CODIGO, CODIGO) values ('01', 'L3');"
         "insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVD_VDR_SEQUENCIAL) values ('01', 'L1', "
         "'D', " + c + ", 1);"
         "insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVD_VDR_SEQUENCIAL) values ('01', 'L2', "
         "'S', " + c + ", 1);"
         "insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVD_VDR_SEQUENCIAL) values ('01', 'L3', "
         "'D', " + c + ", 2)");
  // The removal acts on the current instalment, so number 1 has to be selected first.
  ASSERT_TRUE(instalments_->Find(code, 1));
  EXPECT_TRUE(instalments_->ExluirTodasBaixas());
  // L1 and L2 are gone whatever their origin letter, D or S.
  EXPECT_EQ(Rows(u"LAN", u"Codigo"), u"L3");
  // The cancelled settlement of 40 is removed along with the active one.
  EXPECT_EQ(Rows(u"BVD", u"VDR_Sequencial, Valor"), u"2|10");
  // Quitado returns from 1 to 0 for instalment 1 without a Post of the receivable.
  EXPECT_EQ(Rows(u"VDR", u"Sequencial, Quitado"), u"1|0\n2|0\n3|0");
  EXPECT_EQ(Current(u"select count(*) from ORL"), u"3");  // the links stay
  EXPECT_TRUE(instalments_->ExluirTodasBaixas());  // nothing left to remove

  // The search fails and leaves no instalment current, which the removal reports as a failure
  // instead of returning false.
  receivable_->Find(u"none");
  EXPECT_EQ(Failure([&] { instalments_->ExluirTodasBaixas(); }),
            u"Nenhum registro selecionado para alteração/exclusão.");
}

}  // namespace
