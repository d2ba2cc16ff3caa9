// Library code that reaches a receivable module below its interface, after a newer facade
// replaced the module's session: the module still refuses before any database is reached.
#include <gtest/gtest.h>

#include "ReceivablesFixture.h"
#include "framework/data/NqServerConnection.h"
#include "receivables/VtContasaReceber.h"

namespace {

using ReplacedSession = ReceivablesFixture;

// A refusal while reading keeps the default: a code the database's character set cannot
// hold reads as a revenue without nature.
TEST_F(ReplacedSession, OtherRefusalsWhileReadingKeepTheDefault) {
  const IPtr<IContasaReceber> receivable = facade_->GetContasaReceber();
  EXPECT_EQ(dynamic_cast<TdmdVtContasaReceber&>(*receivable).Natureza(u"Złoty"), u"");
}

// The module's queries refuse before they connect: a receivable's Find below its interface,
// after the earlier facade was closed, leaves that facade's connection closed.
TEST_F(ReplacedSession, AFindBelowTheInterfaceLeavesTheEarlierFacadesClosedConnectionClosed) {
  const IPtr<IContasaReceber> receivable = facade_->GetContasaReceber();
  TNqServerConnection* earlier = Connection();
  const FacadePtr newer = NewFacade();
  facade_->Close();
  ASSERT_FALSE(earlier->Connected());
  auto& module = dynamic_cast<TdmdVtContasaReceber&>(*receivable);
  EXPECT_TRUE(RefusedAsReplaced([&] { module.TdmdVtContasaReceber::Find(u"00000000001"); }));
  EXPECT_FALSE(earlier->Connected());
}

}  // namespace
