// Library code that reaches a payable module below its interface after a newer facade replaced
// the module's session: the reads whose failure gives a default give the session's refusal.
#include <gtest/gtest.h>

#include "ContasaPagarFixture.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtDespesasaPagar.h"

namespace {

using ReplacedSession = ContasaPagarFixture;

// The class's nature, read by the payable and by an expense line's Post, is not taken for a
// missing class ("" and "Despesa não encontrada.").
TEST_F(ReplacedSession, AClassNatureReadLetsTheRefusalThrough) {
  auto& payable = dynamic_cast<TdmdVtContasaPagar&>(*payable_);
  auto& expenses = dynamic_cast<TdmdVtDespesasaPagar&>(*expenses_);
  NewPayable();
  expenses_->Append();
  expenses_->SetDespesa(u"4.01");
  expenses_->SetValor(100);
  ASSERT_EQ(payable.Natureza(u"4.01"), u"S");
  ExpectEachRefusedAsReplaced({
      {"the payable's class", [&] { payable.Natureza(u"4.01"); }},
      {"an expense line's Post", [&] { expenses.TdmdVtDespesasaPagar::Post(); }},
  });
}

}  // namespace
