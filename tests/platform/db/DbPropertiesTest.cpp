#include "platform/db/DbProperties.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/PropertyRegistry.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/TypedFields.h"

namespace {

// A data set class of its own (TMemDataSet) has the properties registered for TDataSet, and a
// typed field those of TField.
TEST(DbPropertiesTest, DescendantsHaveTheBaseProperties) {
  RegisterDbProperties();
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* ds = new TMemDataSet(owner.get());
  auto* field = new TIntegerField(owner.get());
  const TPropInfo* filter = GetPropInfo(*ds, u"Filter");
  ASSERT_NE(filter, nullptr);
  filter->SetValue(*ds, Variant(u"ID > 1"));
  EXPECT_EQ(ds->Filter(), u"ID > 1");
  EXPECT_EQ(GetEnumProp(*ds, *GetPropInfo(*ds, u"Active")), u"False");
  GetPropInfo(*field, u"ReadOnly")->SetValue(*field, Variant(true));  // a Boolean is ordinal 1 here
  EXPECT_TRUE(field->ReadOnly());
  SetEnumProp(*field, *GetPropInfo(*field, u"FieldKind"), u"fkCalculated");
  EXPECT_TRUE(field->Calculated());
  EXPECT_EQ(GetEnumProp(*field, *GetPropInfo(*field, u"Alignment")), u"taRightJustify");
  EXPECT_EQ(GetPropInfo(*ds, u"FieldName"), nullptr);
}

}  // namespace
