/*
 * Runs a payable's instalments and its expense split through the fixture's modules, then reads the
 * tables back with SQL, so that what was stored is checked apart from what the modules report. The
 * instalment and expense modules follow the payable that payable_ holds, hence the Find on it
 * before they are used on a stored record. Settlements added by Settle decide which edits,
 * deletions and cancellations are refused. Modules taken straight from the facade have no payable
 * behind them, and two tests pin down what they can still do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AuditRefusal.h"
#include "ContasaPagarFixture.h"
#include "framework/data/NqQuery.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtVencimentosaPagar.h"
#include "platform/Strings.h"

namespace {

using PayableChildrenTest = ContasaPagarFixture;

// Thirty days after 15 March 2015 is 14 April 2015, the date the audit text below spells as
// 14/04/2015.
const TDateTime kVencimento = EncodeDate(2015, 3, 15) + 30;

TEST_F(PayableChildrenTest, Instalment_SettledRowsRefuseEditDeleteAndCancel) {
  const String codigo = SavePayable(100);
  Settle(codigo, kVencimento, 0.004);
  ASSERT_TRUE(payable_->Find(codigo));
  // Below half a cent: a settlement for the refusals, none for ExisteBaixas.
  EXPECT_FALSE(instalments_->ExisteBaixas());
  EXPECT_EQ(Failure([&] { instalments_->Edit(); }), u"Vencimento já possui baixas. Não pode ser editado.");
  EXPECT_EQ(Failure([&] { instalments_->Delete(); }), u"Vencimento já possui baixas. Não pode ser excluído.");
  EXPECT_EQ(Failure([&] { instalments_->CancelarVencimento(EncodeDate(2015, 4, 1), u"x"); }),
            u"Vencimento já possui baixas. Não pode ser cancelado.");
  // With this 10 the settled sum passes the half-cent threshold, and ExisteBaixas must turn true
  // although the payable is not looked up again in between.
  Settle(codigo, kVencimento, 10);
  EXPECT_TRUE(instalments_->ExisteBaixas());
  // A deletion or a cancellation that had gone through despite its message would make this count
  // 0.
  EXPECT_EQ(Rows("select count(*) from VCP where DTCANCEL is null"), u"1");
}

TEST_F(PayableChildrenTest, Instalment_CancelAndDeleteWriteAtOnceWithTheirAuditRows) {
  NewPayable();
  AddInstalment(100, kVencimento);
  // A different due date from the first instalment. Both audit rows below therefore show
  // SEQUENCIAL=1: the number starts again for each due date and does not count through the
  // payable.
  AddInstalment(50.5, kVencimento + 1);
  payable_->Post();
  const std::string codigo = daruz::ToUtf8(payable_->GetCodigo());
  instalments_->First();
  instalments_->CancelarVencimento(EncodeDateTime(2015, 4, 1, 10, 30, 0, 0), u"erro");
  EXPECT_EQ(Rows("select DTCANCEL, MOTCANCEL from VCP where DTCANCEL is not null"), u"01/04/2015 10:30:00|erro");
  // The cancelled row is still in the list, so one step forward is needed to reach the 50.5
  // instalment before deleting it.
  instalments_->Next();
  instalments_->Delete();
  EXPECT_EQ(Rows("select count(*) from VCP"), u"1");
  // The filter keeps the cancellation's row and the rows of deletions, leaving out what saving the
  // payable may have logged. Sorting by Modulo puts CANCELVCP before VCP, whichever was written
  // first.
  EXPECT_EQ(Rows("select Modulo || '|' || Operacao || '|' || Dados from AUD where Modulo in ('CANCELVCP') or "
                 "Operacao = 'E' order by Modulo"),
            daruz::FromUtf8("CANCELVCP|C|[DADOS]\r\nEMPRESA=01\r\nCPG_CODIGO=" + codigo +
                            "\r\nDATA=14/04/2015\r\nSEQUENCIAL=1\r\nNUMTIT=\r\nVALOR=100,00\r\n"
                            "Cancelado através da DARuz.dll;\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP\n"
                            "VCP|E|[DADOS]\r\nEMPRESA=01\r\nCPG_CODIGO=" + codigo +
                            "\r\nDATA=15/04/2015\r\nSEQUENCIAL=1\r\nNUMTIT=\r\nVALOR=50,50\r\n"
                            "Excluído através da DARuz.dll\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP"));
  // The cancelled instalment stays in the payable's total.
  payable_->Edit(false);
  payable_->Post();
  // The payable was saved with 100 + 50.5 = 150.5. Only the deleted 50.5 has left the sum; the
  // cancelled 100 still counts.
  EXPECT_EQ(payable_->GetValor(), 100);
}

// The cancellation was written and committed before its audit row was refused.
TEST_F(PayableChildrenTest, Instalment_ACancellationRefusedAtItsAuditRowStoresNothing) {
  const String codigo = SavePayable(100);
  ASSERT_TRUE(payable_->Find(codigo));
  // The refusal matches audit rows of CANCELVCP alone and stays in force until the test ends, so
  // the later save of the payable runs under it and must still succeed.
  const AuditRefusal recusa(*Connection(), u"new.Modulo = 'CANCELVCP'");
  EXPECT_TRUE(AuditRefusal::Refused(Failure([&] { instalments_->CancelarVencimento(EncodeDate(2015, 4, 1), u"x"); })));
  EXPECT_EQ(Rows("select count(*) from VCP where DTCANCEL is null"), u"1");
  // Nor does the payable's next save carry it.
  payable_->Edit(false);
  payable_->SetDocumento(u"NF-revisto");
  // An empty text means that Post raised nothing. The two queries after it show that the new
  // document number was stored and that the instalment is still not cancelled.
  EXPECT_EQ(Failure([&] { payable_->Post(); }), u"");
  EXPECT_EQ(Rows("select count(*) from VCP where DTCANCEL is null"), u"1");
  EXPECT_EQ(Rows("select DOCUMENTO from CPG"), u"NF-revisto");
}

TEST_F(PayableChildrenTest, Instalment_FindAndFindByValue) {
  const String codigo = SavePayable(123.45);
  EXPECT_TRUE(instalments_->Find(codigo, kVencimento, 1));
  EXPECT_EQ(instalments_->GetValor(), 123.45);
  EXPECT_FALSE(instalments_->Find(codigo, kVencimento, 2));
  struct Case {
    const char* cnpj;
    TDateTime data;
    double valor;
    bool found;
  };
  // Each row changes one thing about the stored instalment. At 15 significant digits 123.45 +
  // 1e-13 is 123.450000000000, the same as the stored value, while 123.44 differs. Half a day
  // added to the due date is ignored, a whole day is not.
  const Case cases[] = {{"45723174000110", kVencimento, 123.45, true},
                        {"45723174000110", kVencimento, 123.44, false},
                        {"45723174000110", kVencimento + 1, 123.45, false},
                        {"12345678901", kVencimento, 123.45, false},
                        {"' or 1=1 or ''='", kVencimento, 123.45, false},
                        // The value as its 15 significant digits give it; the due date's day.
                        {"45723174000110", kVencimento, 123.45 + 1e-13, true},
                        {"45723174000110", kVencimento + 0.5, 123.45, true},
                        // The column's width, then one past it.
                        {"45723174000110123456", kVencimento, 123.45, false},
                        {"457231740001101234567", kVencimento, 123.45, false}};
  // A module the facade hands out alone keeps no row; the payable's lists its instalments again.
  IPtr<IVencimentosaPagar> solta = facade_->GetVencimentosaPagar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cnpj);
    EXPECT_EQ(solta->FindByValue(daruz::FromUtf8(c.cnpj), c.data, c.valor), c.found);
    // The lone module must close its query after a hit as well as after a miss.
    EXPECT_FALSE(dynamic_cast<TdmdVtVencimentosaPagar&>(*solta).qryVCP->Active());
    EXPECT_EQ(instalments_->FindByValue(daruz::FromUtf8(c.cnpj), c.data, c.valor), c.found);
    // Found or not, a search leaves the payable's module on its own instalment, so callers may
    // search without losing their place.
    EXPECT_EQ(instalments_->GetValor(), 123.45);
  }
  // Without its null character this text would be the 14 digits of the stored number, so a search
  // that dropped the character would wrongly find the instalment.
  EXPECT_FALSE(solta->FindByValue(String(u"4572317400") + u'\0' + u"0110", kVencimento, 123.45));
  // A value that is no number is refused before any read, of either module.
  for (const double valor : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(valor);
    for (IVencimentosaPagar* module : {solta.get(), instalments_.get()}) {
      const String recusa = ExpectedFailure([&] { module->FindByValue(u"45723174000110", kVencimento, valor); });
      // Only the text before the first bar is compared. When there is no bar, find gives npos and
      // substr returns the whole message.
      EXPECT_EQ(recusa.substr(0, recusa.find(u'|')), u"Valor do vencimento inválido para a procura.");
    }
  }
  EXPECT_EQ(instalments_->GetValor(), 123.45);
  // Of the payable's module, another payable's instalment is read through the payable, which
  // holds nothing pending.
  const String outro = SavePayable(123.45, u"NF-2");
  // Returns to the first payable, so that the change to outro checked below can only come from the
  // instalment module's Find.
  ASSERT_TRUE(payable_->Find(codigo));
  EXPECT_TRUE(instalments_->Find(outro, kVencimento, 1));
  EXPECT_EQ(payable_->GetCodigo(), outro);
  EXPECT_TRUE(solta->Find(outro, kVencimento, 1));
}

TEST_F(PayableChildrenTest, Expense_ClassChecksAndSettledPayable) {
  NewPayable();
  payable_->SetDespesa(u"");
  AddInstalment(100, kVencimento);
  // One appended row serves all three refusals: a refused Post leaves it pending, so its class can
  // be set again and posted again. Cancel then drops it before the valid expenses are added.
  expenses_->Append();
  expenses_->SetDespesa(u"3.02");
  EXPECT_EQ(Failure([&] { expenses_->Post(); }), u"Despesa 3.02 não possui natureza de saída.");
  expenses_->SetDespesa(u"4.99");
  EXPECT_EQ(Failure([&] { expenses_->Post(); }), u"Despesa não encontrada.");
  expenses_->SetDespesa(u"9.99");
  EXPECT_EQ(Failure([&] { expenses_->Post(); }), u"Despesa não encontrada.");
  expenses_->Cancel();
  AddExpense(100, u"4.01");
  // Deleted from the payable's browse state below, which keeps its sums.
  AddExpense(0, u"4.02");
  payable_->Post();
  const String codigo = payable_->GetCodigo();
  // The last argument marks the settlement as cancelled. The same call without it, further down,
  // is what makes editing and deleting the split fail.
  Settle(codigo, kVencimento, 10, true);
  ASSERT_TRUE(expenses_->Find(codigo, u"4.02", u"01", u"02"));
  expenses_->Delete();  // a cancelled settlement does not count
  Settle(codigo, kVencimento, 10);
  ASSERT_TRUE(expenses_->Find(codigo, u"4.01", u"01", u"02"));
  EXPECT_EQ(Failure([&] { expenses_->Edit(); }),
            u"Contas a Pagar já possui baixas. Não pode editar o rateio das despesas.");
  EXPECT_EQ(Failure([&] { expenses_->Delete(); }),
            u"Contas a Pagar já possui baixas. Não pode excluir o rateio das despesas.");
  // 4.02 went while only the cancelled settlement existed; 4.01 outlived the refused deletion.
  EXPECT_EQ(Rows("select CRD_CODIGO from DCP"), u"4.01");
}

TEST_F(PayableChildrenTest, FacadeChildren_NeedAPayableForWhatUsesIt) {
  const String codigo = SavePayable(10);
  const IPtr<IVencimentosaPagar> vencimentos = facade_->GetVencimentosaPagar();
  const IPtr<IDespesasaPagar> despesas = facade_->GetDespesasaPagar();
  const IPtr<IDocContasaPagar> documentos = facade_->GetDocContasaPagar();
  EXPECT_THROW(vencimentos->Open(), EInvalidCast);
  EXPECT_THROW(vencimentos->Append(), EInvalidCast);
  EXPECT_THROW(despesas->Append(), EInvalidCast);
  EXPECT_THROW(documentos->Open(), EInvalidCast);
  // Find works without a payable because the code, due date and sequence in its arguments identify
  // the row; Open and Append have no such arguments and throw.
  EXPECT_TRUE(vencimentos->Find(codigo, kVencimento, 1));
  EXPECT_EQ(vencimentos->GetValor(), 10);
  // The authorisation names its instalment by its arguments: no payable needed.
  EXPECT_FALSE(vencimentos->UtilizaAutorizacaoPagamento());
}

}  // namespace
