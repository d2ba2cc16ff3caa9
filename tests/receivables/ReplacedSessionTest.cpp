// Library code that reaches a receivable or customer module below its interface, after a newer
// facade replaced the module's session: the module still refuses before any database is reached.
#include <gtest/gtest.h>

#include "ReceivablesFixture.h"
#include "framework/data/NqServerConnection.h"
#include "receivables/VtContasaReceber.h"
#include "receivables/VtServicosCliente.h"

namespace {

using ReplacedSession = ReceivablesFixture;

// The reads whose failure gives a default (an empty nature, the next number 0) give the
// session's refusal instead.
TEST_F(ReplacedSession, ReadsThatFallBackToADefaultLetTheRefusalThrough) {
  Script("insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E')");
  const IPtr<IContasaReceber> receivable = facade_->GetContasaReceber();
  const IPtr<ICliente> customer = facade_->GetCliente();
  auto& revenue = dynamic_cast<TdmdVtContasaReceber&>(*receivable);
  auto& services = dynamic_cast<TdmdVtServicosCliente&>(*customer->GetServicosCliente());
  ASSERT_EQ(revenue.Natureza(u"3.02"), u"E");
  ExpectEachRefusedAsReplaced({
      {"the receivable's revenue nature", [&] { revenue.Natureza(u"3.02"); }},
      {"the next number of the customer's services", [&] { services.TdmdVtServicosCliente::GetProximoSequencial(); }},
  });
}

// Any other refusal while reading keeps the default: a code the database's character set cannot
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
