/*
 * Exercises how SQL markers become a parameter list, how parameters are looked up by name, and how
 * a parameter takes its type and value. Each test builds its own lists, so nothing carries over
 * between tests. Within a test, order matters: a parameter pointer is kept while later calls
 * change its value, and checks rely on what earlier steps left behind.
 */
#include "platform/db/Params.h"

#include <gtest/gtest.h>

#include "DbTestUtil.h"
#include "SqlParamCases.h"
#include "platform/Strings.h"

namespace {

// The shared marker cases: ParseSQL creates exactly the parameters the drivers bind.
TEST(ParamsTest, ParseSqlFollowsTheSharedMarkerCases) {
  for (const SqlParamCase& c : SqlParamCases()) {
    SCOPED_TRACE(StringToUtf8(c.sql));
    TParams params;
    const String text = params.ParseSQL(c.sql, true);
    // The expected text is the marked one with each doubled colon folded to one, so "a::b" must
    // come back as "a:b".
    EXPECT_EQ(text, StringReplace(c.marked, u"::", u":", rfReplaceAll));
    std::vector<String> names;
    for (int i = 0; i < params.Count(); ++i) names.push_back(params[i]->Name());
    EXPECT_EQ(names, c.params);
  }
}

TEST(ParamsTest, ParseSqlCreatesOneParameterPerName) {
  TParams params;
  const String sql = params.ParseSQL(u"A = :codigo AND B = :NOME OR C = :CODIGO", true);
  // Three markers give three question marks but two parameters: :CODIGO matches :codigo regardless
  // of case, and the first spelling stays as the name.
  EXPECT_EQ(sql, u"A = ? AND B = ? OR C = ?");
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params[0]->Name(), u"codigo");
  EXPECT_EQ(params[0]->ParamType(), TParamType::ptInput);
  EXPECT_EQ(params[0]->DataType(), TFieldType::ftUnknown);
  EXPECT_EQ(params.ParamByName(u"CODIGO"), params[0]);
  EXPECT_EQ(ErrorOf([&] { params.ParamByName(u"outro"); }), "Parameter 'outro' not found");
}

TEST(ParamsTest, ParamByNameErrorCarriesOwnerName) {
  TComponent owner(nullptr);
  owner.SetName(u"qryClientes");
  TParams params(&owner);
  EXPECT_EQ(ErrorOf([&] { params.ParamByName(u"X"); }), "qryClientes: Parameter 'X' not found");
}

TEST(ParamsTest, TypedValuesSetTheDataType) {
  TParams params;
  TParam* p = params.CreateParam(TFieldType::ftUnknown, u"P", TParamType::ptInput);
  EXPECT_TRUE(p->IsNull());
  EXPECT_EQ(p->AsString(), u"");
  EXPECT_EQ(p->AsInteger(), 0);
  struct Case {
    std::function<void()> set;
    TFieldType type;
    String text;
  };
  // All setters run in order on the same parameter, so each must replace the type the previous one
  // left. The texts expect a decimal comma and day-first dates; raw 12345 has four implied
  // decimals, hence 1,2345.
  const std::vector<Case> cases = {
      {[&] { p->SetAsString(u"abc"); }, TFieldType::ftString, u"abc"},
      {[&] { p->SetAsInteger(42); }, TFieldType::ftInteger, u"42"},
      {[&] { p->SetAsLargeInt(5000000000LL); }, TFieldType::ftLargeint, u"5000000000"},
      {[&] { p->SetAsFloat(1.5); }, TFieldType::ftFloat, u"1,5"},
      {[&] { p->SetAsBoolean(true); }, TFieldType::ftBoolean, u"True"},
      {[&] { p->SetAsDate(EncodeDate(2020, 2, 29)); }, TFieldType::ftDate, u"29/02/2020"},
      {[&] { p->SetAsMemo(u"texto"); }, TFieldType::ftMemo, u"texto"},
      {[&] { p->SetAsBlob(TBytes{'x', 'y'}); }, TFieldType::ftBlob, u"xy"},
      {[&] { p->SetAsBCD(Currency::FromRaw(12345)); }, TFieldType::ftBCD, u"1,2345"},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(p->DataType(), c.type);
    EXPECT_EQ(p->AsString(), c.text);
    EXPECT_TRUE(p->Bound());
  }
  p->Clear();
  EXPECT_TRUE(p->IsNull());
  // Clear drops the value but keeps the type, here that of the last case, so reordering the table
  // changes this expectation.
  EXPECT_EQ(p->DataType(), TFieldType::ftBCD);
  // An untyped parameter takes its type from the value.
  TParam* q = params.CreateParam(TFieldType::ftUnknown, u"Q", TParamType::ptInput);
  q->SetValue(Variant::FromDate(1.0));
  EXPECT_EQ(q->DataType(), TFieldType::ftDateTime);
}

TEST(ParamsTest, AssignFromFieldsAndOtherParams) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* ds = new TMemDataSet(owner.get());
  ds->FieldDefs().Add(u"QUANDO", TFieldType::ftDateTime);
  ds->CreateDataSet();
  ds->AppendRecord({Variant::FromDate(45000.25)});
  TParams params;
  TParam* p = params.AddParameter();
  p->AssignField(*ds->FieldByName(u"QUANDO"));
  EXPECT_EQ(p->Name(), u"QUANDO");
  EXPECT_EQ(p->DataType(), TFieldType::ftDateTime);
  // A quarter is exact in binary, so the fraction can be compared without a tolerance.
  EXPECT_EQ(p->AsDateTime(), 45000.25);

  TParams other;
  other.CreateParam(TFieldType::ftInteger, u"quando", TParamType::ptInput)->SetAsInteger(7);
  other.CreateParam(TFieldType::ftInteger, u"ignored", TParamType::ptInput)->SetAsInteger(8);
  // Values are matched by name regardless of case: "quando" puts 7 into QUANDO, while "ignored"
  // finds no match and adds nothing.
  params.AssignValues(other);
  EXPECT_EQ(params.Count(), 1);
  EXPECT_EQ(p->AsInteger(), 7);
  TParams copy;
  copy.Assign(&other);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1]->AsInteger(), 8);
}

}  // namespace
