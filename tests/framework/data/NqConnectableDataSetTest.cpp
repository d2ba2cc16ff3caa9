// The dataset's handle for its connection, and datasets on connections that are gone.
#include "framework/data/NqConnectableDataSet.h"

#include <gtest/gtest.h>

#include "NqDataSetFixture.h"
#include "framework/data/NqServerConnection.h"

namespace {
class ConnectableFixture : public DataSetFixture {};
}  // namespace

TEST_F(ConnectableFixture, AConnectionThatIsGoneIsNeverFollowed) {
  FakeConnections connections;
  auto* gone = new TNqServerConnection(nullptr);
  gone->SetConnectionName(u"FinanceiroBD");
  delete gone;
  // Only a stale address is left after the delete, so the dataset must not read through it: it has
  // to report no name and no connection.
  dataSet->SetServer(gone);
  EXPECT_EQ(dataSet->ConnectionName(), u"");
  EXPECT_FALSE(dataSet->ServerConnected());
  dataSet->SetServer(nullptr);
}

TEST_F(ConnectableFixture, TheHandleClosesAndUnlinksItsDataSet) {
  FakeConnections connections;
  TNqServerConnection* server = connections.Add(u"FinanceiroBD");
  dataSet->SetServer(server);
  ASSERT_EQ(server->DataSetCount(), 1);
  TNqDataSetConnectableDataSet handle(dataSet);
  EXPECT_EQ(handle.ConnectionNeedsComponentRef(), dataSet);

  dataSet->Open();
  // Closing from the server's side keeps the link, so the dataset can be opened again on the same
  // server.
  server->CloseDataSets();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->Server(), server);

  // Reopened so that the unlinking below has an open dataset to close; it must also clear the link
  // on both sides, in the dataset and in the server's count.
  dataSet->Open();
  handle.ConnectionNeedsDataSetUnlinked();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->Server(), nullptr);
  EXPECT_EQ(dataSet->ConnectionName(), u"");
  EXPECT_EQ(server->DataSetCount(), 0);
}
