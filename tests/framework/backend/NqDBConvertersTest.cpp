/*
 * Checks the functions that translate between the framework's field types, kinds and filter
 * options and those of the platform, mostly from tables of expected pairs. Several platform types
 * fall together on one info type and others have no counterpart, so that direction loses detail;
 * going from an info type to a platform type and back gives the same info type for those that have
 * a field class. Values without a translation raise an exception, and its exact message is part of
 * what is checked.
 */
#include "framework/backend/NqDBConverters.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/db/Field.h"

namespace {

// The marker text returned when nothing is raised cannot equal an expected message, so a
// conversion that wrongly succeeds makes the comparison fail.
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

using FT = TFieldType;
using FIT = TFieldInfoType;

}  // namespace

TEST(NqDBConverters, FieldDataTypeToFieldInfoTypeCoversEveryPlatformType) {
  struct Case {
    FT type;
    // An empty optional means that the conversion must raise; fitUnknown, by contrast, is a
    // regular result.
    std::optional<FIT> info;  // nullopt: no counterpart
  };
  const std::vector<Case> cases = {
      {FT::ftUnknown, FIT::fitUnknown},     {FT::ftString, FIT::fitString},
      {FT::ftSmallint, FIT::fitInteger},    {FT::ftInteger, FIT::fitInteger},
      {FT::ftWord, std::nullopt},           {FT::ftBoolean, FIT::fitBoolean},
      {FT::ftFloat, FIT::fitFloat},         {FT::ftCurrency, std::nullopt},
      {FT::ftBCD, FIT::fitFloat},           {FT::ftDate, std::nullopt},
      {FT::ftTime, std::nullopt},           {FT::ftDateTime, FIT::fitDateTime},
      {FT::ftBytes, std::nullopt},          {FT::ftVarBytes, std::nullopt},
      {FT::ftAutoInc, FIT::fitAutoInc},     {FT::ftBlob, FIT::fitBlob},
      {FT::ftMemo, FIT::fitBlob},           {FT::ftGraphic, std::nullopt},
      {FT::ftFmtMemo, std::nullopt},        {FT::ftFixedChar, std::nullopt},
      {FT::ftWideString, FIT::fitString},   {FT::ftLargeint, FIT::fitLargeInt},
      {FT::ftOraBlob, std::nullopt},        {FT::ftOraClob, std::nullopt},
      {FT::ftVariant, std::nullopt},        {FT::ftGuid, std::nullopt},
      {FT::ftTimeStamp, FIT::fitDateTime},  {FT::ftFMTBcd, FIT::fitFloat},
      {FT::ftFixedWideChar, std::nullopt},  {FT::ftWideMemo, FIT::fitBlob},
      {FT::ftSingle, FIT::fitFloat},
  };
  // Guards the table's completeness: with ftSingle as the last enumerator its value plus one is
  // the number of types, 31 here. A type inserted before it fails this check until it gets a row,
  // whereas one added after it would need the check changed too.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(FT::ftSingle) + 1);
  for (const Case& c : cases) {
    if (c.info) {
      // Several types share a result: ftSmallint and ftInteger both give fitInteger, and ftBCD,
      // ftFMTBcd and ftSingle join ftFloat at fitFloat.
      EXPECT_EQ(FieldDataTypeToFieldInfoType(c.type), *c.info) << StringToUtf8(FieldTypeName(c.type));
    } else {
      EXPECT_EQ(MessageOf([&] { FieldDataTypeToFieldInfoType(c.type); }),
                u"FieldDataTypeToFieldInfoType: Tipo inválido " + FieldTypeName(c.type));
    }
  }
  // The loop builds its expected text with FieldTypeName, so it could not notice a wrong type
  // name. These two literal messages pin the names down, without the "ft" in front.
  EXPECT_EQ(MessageOf([] { FieldDataTypeToFieldInfoType(FT::ftCurrency); }),
            u"FieldDataTypeToFieldInfoType: Tipo inválido Currency");
  EXPECT_EQ(MessageOf([] { FieldDataTypeToFieldInfoType(FT::ftDate); }),
            u"FieldDataTypeToFieldInfoType: Tipo inválido Date");
}

// Goes from info type to platform type and field class. The round trip holds from this side only:
// ftSmallint becomes fitInteger, which leads back to ftInteger.
TEST(NqDBConverters, InfoTypesKindsAndClasses) {
  struct Case {
    FIT info;
    FT type;
    const char16_t* fieldClass;  // nullptr: none
  };
  const std::vector<Case> cases = {
      {FIT::fitUnknown, FT::ftUnknown, nullptr},
      {FIT::fitString, FT::ftString, u"TStringField"},
      {FIT::fitInteger, FT::ftInteger, u"TIntegerField"},
      {FIT::fitBoolean, FT::ftBoolean, u"TBooleanField"},
      {FIT::fitFloat, FT::ftFloat, u"TFloatField"},
      {FIT::fitDateTime, FT::ftDateTime, u"TDateTimeField"},
      {FIT::fitAutoInc, FT::ftAutoInc, u"TAutoIncField"},
      {FIT::fitBlob, FT::ftBlob, u"TBlobField"},
      {FIT::fitLargeInt, FT::ftLargeint, u"TLargeintField"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldInfoTypeToFieldDataType(c.info), c.type);
    // Every type that has a field class comes back unchanged.
    if (c.fieldClass != nullptr) {
      EXPECT_EQ(FieldDataTypeToFieldInfoType(c.type), c.info);
      // The converter returns something that creates the field when called with an owner. Passing
      // nullptr leaves the field without one, so the unique_ptr alone deletes it.
      std::unique_ptr<TField> field(FieldInfoTypeToFieldClass(c.info)(nullptr));
      EXPECT_EQ(field->ClassName(), c.fieldClass);
    } else {
      // fitUnknown does have a data type, ftUnknown, but no field class, so the two converters
      // answer differently for the same input.
      EXPECT_EQ(MessageOf([&] { FieldInfoTypeToFieldClass(c.info); }), u"FieldDataTypeToFieldInfoType: Tipo inválido");
    }
  }
  // The cast produces a value that matches no enumerator, to reach the branch that raises instead
  // of returning some default type.
  EXPECT_EQ(MessageOf([] { FieldInfoTypeToFieldDataType(static_cast<FIT>(42)); }),
            u"FieldInfoTypeToFieldDataType: Tipo inválido");

  // Kinds map one to one, including fikLookup and fikAggregate. Refusing those two is up to
  // CreateField, not to the converter.
  const std::vector<std::pair<TFieldInfoKind, TFieldKind>> kinds = {
      {TFieldInfoKind::fikData, TFieldKind::fkData},
      {TFieldInfoKind::fikCalculated, TFieldKind::fkCalculated},
      {TFieldInfoKind::fikLookup, TFieldKind::fkLookup},
      {TFieldInfoKind::fikInternalCalc, TFieldKind::fkInternalCalc},
      {TFieldInfoKind::fikAggregate, TFieldKind::fkAggregate},
  };
  for (const auto& [info, kind] : kinds) EXPECT_EQ(FieldInfoKindToFieldKind(info), kind);
  EXPECT_EQ(MessageOf([] { FieldInfoKindToFieldKind(static_cast<TFieldInfoKind>(7)); }),
            u"FieldInfoKindToFieldKind: Tipo inválido");
}

TEST(NqDBConverters, FilterOptionsBothWays) {
  using NQ = TNqFilterOption;
  using PF = TFilterOption;
  // The two enumerations use the same names but are separate types, so each option is checked by
  // itself in both directions.
  EXPECT_EQ(NqFilterOptionToFilterOption(NQ::foCaseInsensitive), PF::foCaseInsensitive);
  EXPECT_EQ(NqFilterOptionToFilterOption(NQ::foNoPartialCompare), PF::foNoPartialCompare);
  EXPECT_EQ(FilterOptionToNqFilterOption(PF::foCaseInsensitive), NQ::foCaseInsensitive);
  EXPECT_EQ(FilterOptionToNqFilterOption(PF::foNoPartialCompare), NQ::foNoPartialCompare);

  // Two options allow four subsets, and the four are listed, from the empty set to both together.
  const std::vector<TNqFilterOptions> sets = {{}, {NQ::foCaseInsensitive}, {NQ::foNoPartialCompare},
                                               {NQ::foCaseInsensitive, NQ::foNoPartialCompare}};
  for (const TNqFilterOptions& set : sets) {
    const TFilterOptions platform = NqFilterOptionsToFilterOptions(set);
    // Membership is compared as well as the round trip, because a converter pair that swapped the
    // two options both ways would still return the original set.
    EXPECT_EQ(platform.Contains(PF::foCaseInsensitive), set.Contains(NQ::foCaseInsensitive));
    EXPECT_EQ(platform.Contains(PF::foNoPartialCompare), set.Contains(NQ::foNoPartialCompare));
    EXPECT_EQ(FilterOptionsToNqFilterOptions(platform), set);
  }
  // Both directions raise the same text, so the message does not tell which conversion failed.
  EXPECT_EQ(MessageOf([] { NqFilterOptionToFilterOption(static_cast<NQ>(5)); }), u"FilterOption inválido");
  EXPECT_EQ(MessageOf([] { FilterOptionToNqFilterOption(static_cast<PF>(5)); }), u"FilterOption inválido");
}
