// Storing Variants into parameters and fields: what counts as empty, NULLs of the declared type,
// values by type, and the refusals, against an embedded database.
#include "framework/data/NqDBRoutines.h"

#include <gtest/gtest.h>

#include "ValuesDatabaseFixture.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqParams.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

// Checks how a Variant reaches the database through three routines: IsEmptyVariant classifies a
// value, SetParamFromVariant converts by the type the caller passes, and SetFieldFromVariant
// converts by the field's own type. The parameter tests share one insert for row 3, made in SetUp;
// they set its parameters, run ExecSQL and read the columns back with Scalar. The field tests work
// on row 1 in edit mode and cancel at the end, or use fields without a dataset. Both setters look
// for an empty value before they look at the type, so an empty value clears even a target whose
// type would be refused.
TEST(VariantSetters, IsEmptyVariant) {
  struct Case {
    Variant value;
    bool empty;
    const char* what;
  };
  // The numeric rows pin the limit at 0.0001: 0.00005 and -0.00009 count as empty although neither
  // is zero, while 0.0001 does not. Currency agrees, since its smallest step, FromRaw(1), is
  // 0.0001 and is not empty.
  const Case cases[] = {
      {Variant::MakeNull(), true, "null"},
      {Variant(), true, "unassigned"},
      {Variant(String()), true, "empty text"},
      {Variant(String(u" ")), false, "a blank"},
      {Variant(String(u"0")), false, "the text 0"},
      {Variant(0), true, "0"},
      {Variant(0.00005), true, "0.00005"},
      {Variant(-0.00009), true, "-0.00009"},
      {Variant(0.0001), false, "0.0001"},
      {Variant(0.0002), false, "0.0002"},
      {Variant(false), true, "false"},
      {Variant(true), false, "true (-1)"},
      {Variant(Currency::FromRaw(0)), true, "currency 0"},
      {Variant(Currency::FromRaw(1)), false, "currency 0.0001"},
      {Variant(5000000000LL), false, "int64"},
      {Variant::FromDate(0), false, "the zero date is no number"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEmptyVariant(c.value), c.empty) << c.what;
}

namespace {

class VariantSettersDb : public ValuesDatabaseFixture {
 protected:
  void SetUp() override {
    ValuesDatabaseFixture::SetUp();
    // The ID is fixed in the statement and the other five columns come from parameters, so a test
    // sets parameters, executes once and finds its row by ID 3.
    insert = NewQuery(u"insert into VALORES (ID, TXT, NUM, FLT, DT, MEMO) values (3, :TXT, :NUM, :FLT, :DT, :MEMO)");
  }
  TNqParam* Param(const String& name) { return insert->ParamByName(name); }
  // Stores the row 3 with the parameters as set and returns a column of it.
  std::string Stored(const std::string& column) {
    insert->ExecSQL();
    return Scalar("select " + column + " from VALORES where ID = 3");
  }

  // Assigned anew by SetUp for each test; this class does not delete it.
  TNqCustomQuery* insert = nullptr;
};

}  // namespace

// The type argument picks the conversion, not the type inside the Variant: the text 42 goes in as
// an integer, and the number 12 goes into the memo as the text 12.
TEST_F(VariantSettersDb, ParametersTakeTheValueByTheGivenTypeOrBecomeNull) {
  SetParamFromVariant(Param(u"TXT"), Variant(String(u"O'Neil")), TNqFieldType::ftString);
  SetParamFromVariant(Param(u"NUM"), Variant(String(u"42")), TNqFieldType::ftInteger);
  // Twice the emptiness limit of 0.0001, so this small number has to be stored and not turned into
  // null.
  SetParamFromVariant(Param(u"FLT"), Variant(0.0002), TNqFieldType::ftFloat);
  SetParamFromVariant(Param(u"DT"), Variant::FromDate(EncodeDateTime(2024, 3, 15, 18, 5, 9, 0)),
                      TNqFieldType::ftDateTime);
  SetParamFromVariant(Param(u"MEMO"), Variant(12), TNqFieldType::ftBlob);
  insert->ExecSQL();
  EXPECT_EQ(Scalar("select TXT from VALORES where ID = 3"), "O'Neil");
  EXPECT_EQ(Scalar("select NUM from VALORES where ID = 3"), "42");
  // 0.0002 * 10000 is 2, and comparing an integer keeps the check independent of how the database
  // prints a float.
  EXPECT_EQ(Scalar("select cast(FLT * 10000 as integer) from VALORES where ID = 3"), "2");
  // The text form shows the time of day too, so a value cut down to its date would fail here.
  EXPECT_EQ(Scalar("select cast(DT as varchar(30)) from VALORES where ID = 3"), "2024-03-15 18:05:09.0000");
  EXPECT_EQ(Scalar("select MEMO from VALORES where ID = 3"), "12");
}

TEST_F(VariantSettersDb, EmptyValuesBecomeNullsOfTheGivenType) {
  struct Case {
    const char16_t* param;
    Variant value;
    TNqFieldType type;
  };
  // IsEmptyVariant does not call the zero date empty, yet the DT row expects null for it: the
  // setter's idea of an empty date is wider than that routine's.
  const Case cases[] = {
      {u"TXT", Variant(String()), TNqFieldType::ftString},
      {u"NUM", Variant(String()), TNqFieldType::ftInteger},
      {u"FLT", Variant(0.00005), TNqFieldType::ftFloat},
      {u"DT", Variant::FromDate(0), TNqFieldType::ftDateTime},
      {u"MEMO", Variant::MakeNull(), TNqFieldType::ftBlob},
  };
  for (const Case& c : cases) {
    // A value is put in first, so the null seen afterwards comes from the setter and not from a
    // parameter that was never set.
    Param(c.param)->SetAsString(u"1");
    SetParamFromVariant(Param(c.param), c.value, c.type);
    EXPECT_TRUE(Param(c.param)->IsNull()) << StringToUtf8(c.param);
    // Clearing must still leave the declared type on the parameter, whatever type the Variant
    // held; MEMO, for example, gets a plain null and ends as ftBlob.
    EXPECT_EQ(Param(c.param)->DataType(), c.type) << StringToUtf8(c.param);
  }
  insert->ExecSQL();
  // Empty strings would pass this check as well as nulls; the count below tells them apart, as it
  // gives 1 only when the five columns are null.
  EXPECT_EQ(Scalar("select coalesce(TXT, '') || coalesce(NUM, '') || coalesce(FLT, '') || coalesce(DT, '')"
                   " || coalesce(MEMO, '') from VALORES where ID = 3"),
            "");
  EXPECT_EQ(Scalar("select count(*) from VALORES where ID = 3 and TXT is null and NUM is null and FLT is null"
                   " and DT is null and MEMO is null"),
            "1");
}

TEST_F(VariantSettersDb, UnsupportedTypesAndUnconvertibleValuesRaise) {
  try {
    // The value has to be non-empty for the type to matter: true passes the emptiness check and is
    // then refused because ftBoolean is not among the supported types.
    SetParamFromVariant(Param(u"NUM"), Variant(true), TNqFieldType::ftBoolean);
    FAIL() << "no exception";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(), u"Tipo de Parâmetro deve ser \"String\", \"Integer\", \"Float\", \"DateTime\" ou \"Memo\"!");
  }
  // An empty value clears even a parameter of such a type.
  EXPECT_NO_THROW(SetParamFromVariant(Param(u"NUM"), Variant(0), TNqFieldType::ftLargeInt));
  EXPECT_TRUE(Param(u"NUM")->IsNull());

  // Here the type is supported and the text is what fails, so the error is the conversion's own
  // class and not the EExpected raised for a type.
  EXPECT_THROW(SetParamFromVariant(Param(u"NUM"), Variant(String(u"abc")), TNqFieldType::ftInteger),
               EVariantTypeCastError);
  EXPECT_THROW(SetParamFromVariant(Param(u"DT"), Variant(String(u"abc")), TNqFieldType::ftDateTime),
               EVariantTypeCastError);
}

TEST_F(VariantSettersDb, FieldsTakeTheValueByTheirOwnTypeOrAreCleared) {
  TNqCustomQuery* query = NewQuery(u"select * from VALORES where ID = 1");
  query->Open();
  query->Edit();
  SetFieldFromVariant(query->FieldByName(u"TXT"), Variant(String(u"Bia")));
  // The integer field rounds: 2.6 becomes 3, where cutting off the fraction would give 2.
  SetFieldFromVariant(query->FieldByName(u"NUM"), Variant(2.6));
  SetFieldFromVariant(query->FieldByName(u"MEMO"), Variant(String(u"texto")));
  // Date text is read day first: 20/04/2024 is 20 April.
  SetFieldFromVariant(query->FieldByName(u"DT"), Variant(String(u"20/04/2024")));
  EXPECT_EQ(query->FieldByName(u"TXT")->AsString(), u"Bia");
  EXPECT_EQ(query->FieldByName(u"NUM")->AsInteger(), 3);
  EXPECT_EQ(query->FieldByName(u"MEMO")->AsString(), u"texto");
  EXPECT_EQ(query->FieldByName(u"DT")->AsDateTime(), EncodeDate(2024, 4, 20));

  // Empty values clear, whatever the field's type.
  const std::pair<const char16_t*, Variant> empties[] = {{u"TXT", Variant(String())},
                                                         {u"NUM", Variant(0)},
                                                         {u"FLT", Variant(0.00005)},
                                                         {u"DT", Variant::FromDate(0)},
                                                         {u"MEMO", Variant::MakeNull()},
                                                         {u"BIG", Variant(false)}};
  // TXT, NUM, MEMO and DT still hold the values stored above, so for them IsNull proves a real
  // clearing.
  for (const auto& [name, value] : empties) {
    SetFieldFromVariant(query->FieldByName(name), value);
    EXPECT_TRUE(query->FieldByName(name)->IsNull()) << StringToUtf8(name);
  }

  EXPECT_THROW(SetFieldFromVariant(query->FieldByName(u"FLT"), Variant(String(u"abc"))), EVariantTypeCastError);
  // The row is never posted; the checks above read the record being edited, and cancelling drops
  // the changes.
  query->Cancel();
}

TEST(VariantSetters, FieldsOfOtherTypesRefuseNonEmptyValues) {
  // The fields get this component as owner and no dataset, so the refusal has to come from the
  // field's type alone.
  TComponent owner(nullptr);
  auto* flag = new TNqBooleanField(&owner);
  try {
    SetFieldFromVariant(flag, Variant(true));
    FAIL() << "no exception";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(), u"Tipo de Campo deve ser \"String\", \"Integer\", \"Float\", \"DateTime\" ou \"Memo\"!");
  }
  // 5 is not empty, so the large integer type is refused; the parameter test passes the same type
  // with 0, which clears without an error.
  EXPECT_THROW(SetFieldFromVariant(new TNqLargeIntField(&owner), Variant(5)), EExpected);
}
