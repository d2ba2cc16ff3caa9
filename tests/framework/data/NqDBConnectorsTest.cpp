/*
 * Compares the id of each connector interface with its literal text, so that an accidental change
 * of an IID, which would break interface lookups by id, is noticed here.
 */
#include "framework/data/NqDBConnectors.h"

#include <gtest/gtest.h>

TEST(NqDBConnectors, ConnectorInterfacesCarryTheirIds) {
  namespace C = NqDBConnectors;
  EXPECT_EQ(GUIDToString(C::IDatabaseFactory::IID), u"{711EE32C-865D-4E33-A7BA-351352FAD5FE}");
  EXPECT_EQ(GUIDToString(C::IQuery::IID), u"{0AA50FFD-6DEE-4148-B505-E9A0B4C587EB}");
  EXPECT_EQ(GUIDToString(C::IDataSet::IID), u"{DDFA17AC-FECB-4134-8D68-570DD0C620D4}");
  EXPECT_EQ(GUIDToString(C::IField::IID), u"{4A3021B8-7AA8-4CCF-B76D-B1BCDC9CE29C}");
  EXPECT_EQ(GUIDToString(C::IParam::IID), u"{8942DB93-117A-4A32-8549-0403CC7658AF}");
}
