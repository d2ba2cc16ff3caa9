/*
 * Checks that the back-end interfaces share IInterface's id, so an id alone cannot tell them
 * apart.
 */
#include "framework/backend/NqDBInterfaces.h"

#include <gtest/gtest.h>

TEST(NqDBInterfaces, BackEndInterfacesHaveNoIdOfTheirOwn) {
  for (const TGUID& iid : {IDBFactory::IID, IDatabase::IID, IDataSet::IID, IQuery::IID, ITempTable::IID,
                           IDataSetListener::IID, IFieldListener::IID})
    EXPECT_EQ(iid, IInterface::IID);
}
