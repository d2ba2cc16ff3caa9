// The connection hooks and the dataset's handle for its connection.
#include "framework/data/NqConnectableDataSet.h"

#include <gtest/gtest.h>

#include "NqDataSetFixture.h"

TEST(NqConnectionHooks, EmptyHooksFindNoConnectionAndRegisterNothing) {
  const TNqConnectionHooks saved = NqConnectionHooks();
  NqConnectionHooks() = TNqConnectionHooks{};
  int dummy = 0;
  auto* connection = reinterpret_cast<TNqServerConnection*>(&dummy);
  EXPECT_EQ(NqFindConnection(u"FinanceiroBD"), nullptr);
  NqRegisterDataSet(connection, nullptr);
  NqUnRegisterDataSet(connection, nullptr);
  EXPECT_EQ(NqConnectionName(connection), u"");
  EXPECT_FALSE(NqConnectionConnected(connection));
  NqConnectionHooks() = saved;
}

namespace {
class ConnectableFixture : public DataSetFixture {};
}  // namespace

TEST_F(ConnectableFixture, TheHandleClosesAndUnlinksItsDataSet) {
  FakeConnections connections;
  TNqServerConnection* server = connections.Add(u"FinanceiroBD");
  dataSet->SetServer(server);
  ASSERT_EQ(FakeConnections::Of(server)->handles.size(), 1u);
  TNqConnectableDataSet* handle = FakeConnections::Of(server)->handles.front();
  EXPECT_EQ(handle->ConnectionNeedsComponentRef(), dataSet);

  dataSet->Open();
  handle->ConnectionNeedsDataSetClosed();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->Server(), server);

  dataSet->Open();
  handle->ConnectionNeedsDataSetUnlinked();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->Server(), nullptr);
  EXPECT_EQ(dataSet->ConnectionName(), u"");
  EXPECT_TRUE(FakeConnections::Of(server)->handles.empty());
}
