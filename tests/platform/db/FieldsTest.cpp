/*
 * Exercises the typed fields of an in-memory dataset: conversion between accessors, allowed
 * ranges, display and edit texts, events, blobs, and how a field joins and leaves a dataset. The
 * fixture creates the dataset and appends a record, so its tests can write to fields at once. Many
 * tests write through one accessor and read through another, and check refusals by the message
 * that ErrorOf returns. The expected texts rest on the process's format settings, with a comma for
 * decimals and the day first.
 */
#include "platform/db/TypedFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DbTestUtil.h"
#include "platform/DateTime.h"
#include "platform/Streams.h"

using ::testing::HasSubstr;

namespace {

// One record holding a field of each kind, in edit state.
class TypedFieldsTest : public ::testing::Test {
 protected:
  // The order matters: the definitions must be complete before CreateDataSet, which makes the
  // fields from them, and Append then opens a record for writing.
  TypedFieldsTest() : owner(std::make_unique<TComponent>(nullptr)) {
    ds = new TMemDataSet(owner.get());
    ds->SetName(u"Dados");
    auto& defs = ds->FieldDefs();
    defs.Add(u"ID", TFieldType::ftInteger);
    defs.Add(u"VAL", TFieldType::ftFloat);
    defs.Add(u"PRICE", TFieldType::ftBCD, 4);
    defs.Add(u"CUR", TFieldType::ftCurrency);
    defs.Add(u"BIG", TFieldType::ftLargeint);
    defs.Add(u"ATIVO", TFieldType::ftBoolean);
    defs.Add(u"DT", TFieldType::ftDate);
    defs.Add(u"DTH", TFieldType::ftDateTime);
    defs.Add(u"NAME", TFieldType::ftString, 10);
    defs.Add(u"OBS", TFieldType::ftMemo);
    defs.Add(u"BIN", TFieldType::ftBlob);
    ds->CreateDataSet();
    ds->Append();
  }
  TField& F(StringView name) { return *ds->FieldByName(name); }
  // Reaches the members of the concrete field class. The cast is to a reference, so a field of
  // another class throws std::bad_cast instead of giving null.
  template <class T>
  T& As(StringView name) {
    return dynamic_cast<T&>(F(name));
  }

  // Passed to ds as its owner; ds itself is a plain pointer that the fixture never deletes.
  std::unique_ptr<TComponent> owner;
  TMemDataSet* ds;
};

TEST_F(TypedFieldsTest, FieldClassesFollowTheirTypes) {
  EXPECT_EQ(F(u"ID").ClassName(), u"TIntegerField");
  EXPECT_EQ(F(u"PRICE").ClassName(), u"TBCDField");
  EXPECT_EQ(F(u"DT").ClassName(), u"TDateField");
  EXPECT_EQ(F(u"OBS").ClassName(), u"TMemoField");
  EXPECT_TRUE(F(u"BIN").IsBlob());
  EXPECT_EQ(F(u"VAL").Alignment(), TAlignment::taRightJustify);
  EXPECT_EQ(As<TFloatField>(u"VAL").Precision(), 15);
  EXPECT_EQ(F(u"NAME").Size(), 10);
  EXPECT_EQ(F(u"NAME").DisplayWidth(), 10);
  // Made by hand without a definition, so it has the default size of 20, where NAME took 10 from
  // its definition. The display width follows the size in both.
  TStringField fresh(nullptr);
  EXPECT_EQ(fresh.Size(), 20);
  EXPECT_EQ(fresh.DisplayWidth(), 20);
  EXPECT_EQ(F(u"NAME").DisplayLabel(), u"NAME");
  // No field class stands for ftVariant, so creation raises before there is a field to return.
  EXPECT_EQ(ErrorOf([] { CreateFieldOfType(TFieldType::ftVariant, nullptr); }),
            "Field 'Variant' is of an unknown type");
}

// A value is kept in the field's own type whichever accessor writes it: " 42 " written as text
// reads back as an Int32 variant.
TEST_F(TypedFieldsTest, ValuesConvertBetweenAccessors) {
  F(u"ID").SetAsString(u" 42 ");
  EXPECT_EQ(F(u"ID").AsInteger(), 42);
  EXPECT_EQ(F(u"ID").AsFloat(), 42.0);
  EXPECT_EQ(F(u"ID").AsVariant().Kind(), VarKind::Int32);
  F(u"VAL").SetAsString(u"1,5");
  EXPECT_EQ(F(u"VAL").AsFloat(), 1.5);
  // 1.5 is rounded and not cut off.
  EXPECT_EQ(F(u"VAL").AsInteger(), 2);
  F(u"PRICE").SetAsFloat(1.23456);
  // Four decimals are kept: 1.23456 becomes 1.2346, raw 12346.
  EXPECT_EQ(F(u"PRICE").AsCurrency().Raw(), 12346);
  F(u"BIG").SetValue(Variant(5000000000LL));
  EXPECT_EQ(F(u"BIG").AsLargeInt(), 5000000000LL);
  F(u"DT").SetAsDateTime(EncodeDateTime(2015, 3, 7, 9, 5, 0, 0));
  EXPECT_EQ(F(u"DT").AsDateTime(), EncodeDate(2015, 3, 7));  // a date field keeps the day only
  F(u"DTH").SetAsString(u"07/03/2015 09:05:00");
  EXPECT_EQ(F(u"DTH").AsDateTime(), EncodeDateTime(2015, 3, 7, 9, 5, 0, 0));
  F(u"NAME").SetAsInteger(123);
  EXPECT_EQ(F(u"NAME").AsInteger(), 123);
  // Empty text clears a number field. It is then null, yet still reads as 0 or as empty text
  // instead of raising.
  F(u"ID").SetAsString(u"");
  EXPECT_TRUE(F(u"ID").IsNull());
  EXPECT_EQ(F(u"ID").AsInteger(), 0);
  EXPECT_EQ(F(u"ID").AsString(), u"");

  struct Case {
    std::function<void()> access;
    std::string message;
  };
  // The first three are refused because the field's type does not offer that accessor at all, the
  // last because of the text itself.
  const std::vector<Case> refused = {
      {[&] { (void)F(u"ID").AsBoolean(); }, "Cannot access field 'ID' as type Boolean"},
      {[&] { (void)F(u"ATIVO").AsInteger(); }, "Cannot access field 'ATIVO' as type Integer"},
      {[&] { F(u"DT").SetAsBoolean(true); }, "Cannot access field 'DT' as type Boolean"},
      {[&] { F(u"ID").SetAsString(u"abc"); }, "'abc' is not a valid integer value"},
  };
  for (const Case& c : refused) EXPECT_THAT(ErrorOf(c.access), HasSubstr(c.message));
}

// A bound that was never set appears as 0 in the message: VAL has only a maximum of 10, and its
// range reads "0 to 10".
TEST_F(TypedFieldsTest, NumericBoundsOfEachClass) {
  As<TFloatField>(u"VAL").SetMaxValue(10);
  // Raw values count ten-thousandths, so these bounds are -0.5 and 0.5.
  As<TBCDField>(u"PRICE").SetMinValue(Currency::FromRaw(-5000));
  As<TBCDField>(u"PRICE").SetMaxValue(Currency::FromRaw(5000));
  As<TLargeintField>(u"BIG").SetMaxValue(5000000000LL);
  struct Case {
    std::function<void()> write;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] { F(u"VAL").SetAsFloat(10.5); }, "10,5 is not a valid value for field 'VAL'. The allowed range is 0 to 10"},
      {[&] { F(u"PRICE").SetAsFloat(0.6); }, "0,6 is not a valid value for field 'PRICE'. The allowed range is -0,5 to 0,5"},
      {[&] { F(u"BIG").SetAsLargeInt(5000000001LL); },
       "5000000001 is not a valid value for field 'BIG'. The allowed range is 0 to 5000000000"},
      {[&] { F(u"VAL").SetAsFloat(9.5); }, ""},
      {[&] { F(u"PRICE").SetAsFloat(-0.5); }, ""},
  };
  // The bounds themselves are allowed: -0.5 passes for PRICE, while BIG refuses the first value
  // above its maximum. An empty message means that the write was accepted.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.write), c.message);
  // A free per-field slot for the field's client and the default provider flags.
  int marker = 0;
  F(u"VAL").SetClientData(&marker);
  EXPECT_EQ(F(u"VAL").ClientData(), &marker);
  EXPECT_EQ(F(u"VAL").ProviderFlags(), (TProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere}));
}

TEST_F(TypedFieldsTest, DisplayAndEditTexts) {
  auto& val = As<TFloatField>(u"VAL");
  auto& id = As<TIntegerField>(u"ID");
  auto& cur = As<TFloatField>(u"CUR");
  val.SetAsFloat(1234.5);
  id.SetAsInteger(1234567);
  cur.SetAsFloat(1234.5);
  F(u"DTH").SetAsDateTime(EncodeDateTime(2015, 3, 7, 9, 5, 0, 0));
  F(u"DT").SetAsDateTime(EncodeDate(2015, 3, 7));
  struct Case {
    std::function<void()> setup;
    TField* field;
    String display, edit;
  };
  // The rows build on each other, as a format set in one stays for the next. The display format of
  // VAL serves both texts until an edit format is set, after which only the display keeps
  // "1.234,50". The date and time field differs: its display format leaves the edit text alone. A
  // currency field shows the symbol and thousands separator only for display.
  const std::vector<Case> cases = {
      {[] {}, &val, u"1234,5", u"1234,5"},
      {[&] { val.SetDisplayFormat(u"#,##0.00"); }, &val, u"1.234,50", u"1.234,50"},
      {[&] { val.SetEditFormat(u"0.0"); }, &val, u"1.234,50", u"1234,5"},
      {[] {}, &id, u"1234567", u"1234567"},
      {[&] { id.SetDisplayFormat(u",0"); }, &id, u"1.234.567", u"1.234.567"},
      {[] {}, &cur, u"R$ 1.234,50", u"1234,50"},
      {[] {}, &F(u"DTH"), u"07/03/2015 09:05:00", u"07/03/2015 09:05:00"},
      {[&] { As<TDateTimeField>(u"DTH").SetDisplayFormat(u"yyyy-mm-dd"); }, &F(u"DTH"), u"2015-03-07",
       u"07/03/2015 09:05:00"},
      {[] {}, &F(u"DT"), u"07/03/2015", u"07/03/2015"},
      {[] {}, &F(u"BIN"), u"(Blob)", u"(Blob)"},
  };
  for (const Case& c : cases) {
    // Must run just before its own checks, not for all rows up front, or the rows that expect
    // unformatted text would fail.
    c.setup();
    EXPECT_EQ(c.field->DisplayText(), c.display) << StringToUtf8(c.field->FieldName());
    EXPECT_EQ(c.field->Text(), c.edit) << StringToUtf8(c.field->FieldName());
  }
}

TEST_F(TypedFieldsTest, BooleanDisplayValues) {
  auto& ativo = As<TBooleanField>(u"ATIVO");
  ativo.SetAsBoolean(true);
  EXPECT_EQ(ativo.AsString(), u"True");
  EXPECT_EQ(ativo.DisplayWidth(), 5);
  // The text for true comes first, then the one for false. The display width is the longer of the
  // two: 5 for "False", 3 for "Sim" and "Não".
  ativo.SetDisplayValues(u"Sim;Não");
  EXPECT_EQ(ativo.AsString(), u"Sim");
  EXPECT_EQ(ativo.DisplayWidth(), 3);
  ativo.SetAsString(u"n");  // a leading part of a text is enough
  EXPECT_FALSE(ativo.AsBoolean());
  ativo.SetAsString(u"SIM");
  EXPECT_TRUE(ativo.AsBoolean());
  EXPECT_EQ(ErrorOf([&] { ativo.SetAsString(u"talvez"); }), "'talvez' is not a valid boolean value for field 'ATIVO'");
  // Empty text makes the field null, not false.
  ativo.SetAsString(u"");
  EXPECT_TRUE(ativo.IsNull());
}

TEST_F(TypedFieldsTest, FieldEventsSeeAndControlTheWrite) {
  auto& name = F(u"NAME");
  std::vector<String> log;
  // Runs while the field already reads as the new value but before the write is final. Raising
  // here undoes it: the field goes back to "good", and OnChange does not run for "bad".
  name.OnValidate = [&](TField& f) {
    log.push_back(u"validate " + f.AsString());
    if (f.AsString() == u"bad") throw EDatabaseError(u"refused");
  };
  name.OnChange = [&](TField& f) { log.push_back(u"change " + f.AsString()); };
  name.SetAsString(u"good");
  EXPECT_EQ(ErrorOf([&] { name.SetAsString(u"bad"); }), "refused");
  EXPECT_EQ(name.AsString(), u"good");
  EXPECT_EQ(log, (std::vector<String>{u"validate good", u"change good", u"validate bad"}));

  // One handler serves both texts, and displayText tells it which is wanted. AsString and
  // DefaultText do not pass through it.
  name.OnGetText = [](TField& f, String& text, bool displayText) {
    text = (displayText ? u"[" : u"<") + f.AsString() + (displayText ? u"]" : u">");
  };
  // SetText calls this handler in place of storing the text. SetAsString inside it does not lead
  // back here, so "hi" gains a single mark; DefaultSetText goes around the handler.
  name.OnSetText = [](TField& f, const String& text) { f.SetAsString(text + u"!"); };
  EXPECT_EQ(name.DisplayText(), u"[good]");
  EXPECT_EQ(name.Text(), u"<good>");
  EXPECT_EQ(name.DefaultText(true), u"good");
  name.SetText(u"hi");
  EXPECT_EQ(name.AsString(), u"hi!");
  name.DefaultSetText(u"raw");
  EXPECT_EQ(name.AsString(), u"raw");
  // Texts longer than the size are cut.
  name.SetAsString(u"0123456789ABC");
  EXPECT_EQ(name.AsString(), u"0123456789");
}

TEST_F(TypedFieldsTest, BlobsAndMemos) {
  auto& bin = As<TBlobField>(u"BIN");
  EXPECT_FALSE(bin.Modified());
  bin.SetAsBytes(TBytes{0, 1, 2, 255});
  EXPECT_TRUE(bin.Modified());
  EXPECT_EQ(bin.BlobSize(), 4);
  // A blob with data shows capitals; the empty one in the table of display texts shows "(Blob)".
  EXPECT_EQ(bin.DisplayText(), u"(BLOB)");
  TMemoryStream out;
  bin.SaveToStream(&out);
  EXPECT_EQ(out.Bytes(), (TBytes{0, 1, 2, 255}));
  TBytesStream in(TBytes{'a', 'b', 0xE9});
  in.SetPosition(2);  // the whole stream is loaded, wherever its position
  bin.LoadFromStream(&in);
  EXPECT_EQ(bin.AsString(), u"abé");
  // An empty array leaves the field null, not holding a blob of length zero.
  bin.SetAsBytes({});
  EXPECT_TRUE(bin.IsNull());

  auto& obs = As<TMemoField>(u"OBS");
  obs.SetAsString(u"ação");
  // The memo text is stored with one byte per character: 0xE7 and 0xE3 for its two accented
  // letters.
  EXPECT_EQ(obs.AsBytes(), (TBytes{'a', 0xE7, 0xE3, 'o'}));
  ds->Post();
  EXPECT_EQ(obs.AsString(), u"ação");
  // Modified counts from the start of an edit, so the write before Post no longer shows.
  ds->Edit();
  EXPECT_FALSE(obs.Modified());
}

// The name is checked when the field joins the dataset, not when it is set. A refused field can be
// renamed and tried again, as b is here.
TEST(FieldListTest, NamesAreCheckedAndFoundIgnoringCase) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* ds = new TMemDataSet(owner.get());
  ds->SetName(u"Lista");
  auto* a = new TIntegerField(owner.get());
  a->SetFieldName(u"CODIGO");
  a->SetDataSet(ds);
  auto* b = new TStringField(owner.get());
  EXPECT_EQ(ErrorOf([&] { b->SetDataSet(ds); }), "Lista: Field name missing");
  b->SetFieldName(u"codigo");
  EXPECT_EQ(ErrorOf([&] { b->SetDataSet(ds); }), "Lista: Duplicate field name 'codigo'");
  b->SetFieldName(u"NOME");
  b->SetDataSet(ds);
  EXPECT_EQ(ds->FindField(u"codigo"), a);
  // Names are separated by semicolons, with spaces around them ignored, and the fields come in the
  // order of the text.
  EXPECT_EQ(ds->GetFieldList(u"CODIGO; nome"), (std::vector<TField*>{a, b}));
  // Moves b to the front, ahead of a.
  b->SetIndex(0);
  EXPECT_EQ(ds->Fields()[0], b);
  delete a;  // a field leaves its list when destroyed
  EXPECT_EQ(ds->FieldCount(), 1);
  // A field without a dataset reads as null and cannot be written.
  TIntegerField loose(nullptr);
  loose.SetFieldName(u"X");
  EXPECT_TRUE(loose.IsNull());
  EXPECT_TRUE(loose.AsVariant().IsNull());
  EXPECT_EQ(ErrorOf([&] { loose.SetAsInteger(1); }), "Field 'X' has no dataset");
}

}  // namespace
