// Deletions of a payable and of its rows that the database refuses, outside the host's
// transaction and inside it: the row is current again and still stored, and the modules hold
// nothing of the deletion, so the payable's next save stores it and deletes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "AuditRefusal.h"
#include "ContasaPagarFixture.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

using RefusedDeletion = ContasaPagarFixture;

TEST_F(RefusedDeletion, ARefusedDeletionLeavesTheRowCurrentAndNothingPendingForThePayablesNextSave) {
  struct Case {
    const char* name;
    std::function<void()> erase;
    // The current row of the module whose deletion is refused: its payable's code and its own
    // value or number.
    std::function<String()> current;
    // The rule that refuses the deletion after the row went.
    std::function<std::unique_ptr<RowRefusal>()> refuse;
    bool (*refused)(const String&);
  };
  const auto rowRefusal = [this](const char16_t* table) {
    return [this, table] {
      return std::make_unique<RowRefusal>(*Connection(), String(table) + u" before delete", u"1 = 1");
    };
  };
  const Case cases[] = {
      {"the payable", [&] { payable_->Delete(); }, [&] { return payable_->GetCodigo(); },
       [this] { return std::make_unique<AuditRefusal>(*Connection(), u"new.Modulo = 'CPG' and new.Operacao = 'E'"); },
       &AuditRefusal::Refused},
      {"an instalment", [&] { instalments_->Delete(); },
       [&] { return instalments_->GetCodigo() + u"/" + FloatToStr(instalments_->GetValor()); }, rowRefusal(u"VCP"),
       &RowRefusal::Refused},
      {"an expense line", [&] { expenses_->Delete(); },
       [&] { return expenses_->GetCodigo() + u"/" + FloatToStr(expenses_->GetValor()); }, rowRefusal(u"DCP"),
       &RowRefusal::Refused},
      {"a document", [&] { documents_->Delete(); },
       [&] { return documents_->GetCodigo() + u"/" + IntToStr(documents_->GetSequencial()); }, rowRefusal(u"CPD"),
       &RowRefusal::Refused},
  };
  // The payables' documents, then the rows of the second: instalment, expense line, document.
  const std::string stored =
      "select (select list(DOCUMENTO) from (select DOCUMENTO from CPG order by CODIGO)) || ' ' || "
      "(select cast(VALOR as numeric(15, 2)) from VCP v where v.CPG_CODIGO = c.CODIGO) || ' ' || "
      "(select cast(VALOR as numeric(15, 2)) from DCP d where d.CPG_CODIGO = c.CODIGO) || ' ' || "
      "(select SEQUENCIAL from CPD p where p.CPG_CODIGO = c.CODIGO) from CPG c where DOCUMENTO starting with 'NF-2'";
  for (const Case& c : cases) {
    for (const bool transaction : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (transaction ? ", in the host's transaction" : ""));
      Script("delete from CPD; delete from DCP; delete from VCP; delete from CPG; delete from AUD");
      SavePayable(100, u"NF-1");
      NewPayable(u"NF-2");
      payable_->SetDespesa(u"");
      AddInstalment(200);
      AddExpense(200);
      documents_->Append();
      documents_->Post();
      payable_->Post();
      const String current = c.current();
      {
        const std::unique_ptr<RowRefusal> refusal = c.refuse();
        if (transaction) facade_->StartTransaction();
        EXPECT_TRUE(c.refused(Failure(c.erase)));
        EXPECT_EQ(c.current(), current);
        EXPECT_EQ(StringToUtf8(Current(Utf8ToString(stored))), "NF-1,NF-2 200.00 200.00 1");
        // The payable's Post sums the instalments and expense lines its child modules list.
        EXPECT_EQ(Failure([&] {
                    payable_->Edit(false);
                    payable_->SetDocumento(u"NF-2 revisto");
                    payable_->Post();
                  }),
                  u"");
        if (transaction) facade_->Commit();
      }
      EXPECT_EQ(Committed(stored), "NF-1,NF-2 revisto 200.00 200.00 1");
    }
  }
}

}  // namespace
