// The typed fields: defaults, FieldClass, typed accessors linked and unlinked, the typed
// setting pushes, the temporary table's empty text, blobs and the enumeration conversions.
#include "framework/data/NqFieldTypes.h"

#include <gtest/gtest.h>

#include "NqDataSetFixture.h"
#include "framework/data/NqDataSet.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/TypedFields.h"

namespace {

// A dataset over a column of every type.
class FieldTypesFixture : public DataSetFixture {
 protected:
  // Assigning the column list replaces whatever the base SetUp left in it. The dataset stays
  // closed here, so each test can declare its own fields before opening and still meet these eight
  // columns.
  void SetUp() override {
    DataSetFixture::SetUp();
    backEnd->MemDataSet().columns = {
        {u"CODIGO", TFieldType::ftInteger}, {u"TOTAL", TFieldType::ftLargeint}, {u"VALOR", TFieldType::ftFloat},
        {u"NOME", TFieldType::ftString, 20}, {u"ATIVO", TFieldType::ftBoolean}, {u"DATA", TFieldType::ftDateTime},
        {u"FOTO", TFieldType::ftBlob},       {u"SEQ", TFieldType::ftAutoInc}};
  }
  // The cast gives null when the dataset made a field of another class. The tests dereference the
  // result directly, so a wrong class stops the test there instead of reading through the wrong
  // type.
  template <class T>
  T* Typed(const String& name) {
    return dynamic_cast<T*>(dataSet->FieldByName(name));
  }
  // Reads the platform field of the back end's own dataset, so a test can see what a setter pushed
  // without asking the framework field that pushed it.
  template <class T>
  T* BackEndField(const String& name) {
    return dynamic_cast<T*>(backEnd->GetDataSet()->FieldByName(name));
  }
};

}  // namespace

// Fields made with nothing but an owner, so what they report comes from their constructors alone:
// no dataset, field name or back end takes part.
TEST(NqFieldTypes, NewFieldsCarryTheirTypeAndDefaults) {
  // One row per class. The maker is a plain function pointer, so the table can hold constructors
  // of unrelated field classes and the loop can treat them alike.
  struct Case {
    TNqField* (*make)(TComponent*);
    TNqFieldType type;
    TAlignment alignment;
    int size;
    int displayWidth;
  };
  // The explicit TNqField* return type is needed: without it each lambda would return its own
  // class's pointer and would not convert to the type of make. The boolean row expects width 0
  // because that width follows the two display texts, and empty texts give 0, as the display width
  // test below shows.
  const Case cases[] = {
      {[](TComponent* o) -> TNqField* { return new TNqStringField(o); }, TNqFieldType::ftString,
       TAlignment::taLeftJustify, 20, 20},
      {[](TComponent* o) -> TNqField* { return new TNqIntegerField(o); }, TNqFieldType::ftInteger,
       TAlignment::taRightJustify, 0, 10},
      {[](TComponent* o) -> TNqField* { return new TNqLargeIntField(o); }, TNqFieldType::ftLargeInt,
       TAlignment::taRightJustify, 0, 10},
      {[](TComponent* o) -> TNqField* { return new TNqAutoIncField(o); }, TNqFieldType::ftAutoInc,
       TAlignment::taRightJustify, 0, 10},
      {[](TComponent* o) -> TNqField* { return new TNqFloatField(o); }, TNqFieldType::ftFloat,
       TAlignment::taRightJustify, 0, 10},
      {[](TComponent* o) -> TNqField* { return new TNqBooleanField(o); }, TNqFieldType::ftBoolean,
       TAlignment::taLeftJustify, 0, 0},
      {[](TComponent* o) -> TNqField* { return new TNqDateTimeField(o); }, TNqFieldType::ftDateTime,
       TAlignment::taLeftJustify, 0, 10},
      {[](TComponent* o) -> TNqField* { return new TNqBlobField(o); }, TNqFieldType::ftBlob,
       TAlignment::taLeftJustify, 0, 10},
      {[](TComponent* o) -> TNqField* { return new TNqField(o); }, TNqFieldType::ftUnknown,
       TAlignment::taLeftJustify, 0, 10},
  };
  TComponent owner(nullptr);
  for (const Case& c : cases) {
    TNqField* field = c.make(&owner);
    // All rows share the same expectation lines, so the class name in the trace is what tells
    // which row failed.
    SCOPED_TRACE(StringToUtf8(field->ClassName()));
    EXPECT_EQ(field->DataType(), c.type);
    EXPECT_EQ(field->Alignment(), c.alignment);
    EXPECT_EQ(field->Size(), c.size);
    EXPECT_EQ(field->DisplayWidth(), c.displayWidth);
    EXPECT_TRUE(field->Visible());
    EXPECT_EQ(field->FieldKind(), TNqFieldKind::fkData);
    EXPECT_FALSE(field->Calculated());
  }
  // Only the float field is asked for a precision, so this check stays outside the table.
  EXPECT_EQ((new TNqFloatField(&owner))->Precision(), 15);
}

// The class name is compared as well as the type, so a field of a more general class that merely
// reports the right type would not pass.
TEST(NqFieldTypes, FieldClassGivesOneClassPerTypeAndRefusesUnknown) {
  const std::pair<TNqFieldType, const char16_t*> classes[] = {
      {TNqFieldType::ftString, u"TNqStringField"},     {TNqFieldType::ftInteger, u"TNqIntegerField"},
      {TNqFieldType::ftBoolean, u"TNqBooleanField"},   {TNqFieldType::ftFloat, u"TNqFloatField"},
      {TNqFieldType::ftDateTime, u"TNqDateTimeField"}, {TNqFieldType::ftAutoInc, u"TNqAutoIncField"},
      {TNqFieldType::ftBlob, u"TNqBlobField"},         {TNqFieldType::ftLargeInt, u"TNqLargeIntField"}};
  TComponent owner(nullptr);
  for (const auto& [type, className] : classes) {
    // FieldClass returns something callable that takes the owner, so choosing the class and
    // building the field are two steps.
    TNqField* field = FieldClass(type)(&owner);
    EXPECT_EQ(field->ClassName(), className);
    EXPECT_EQ(field->DataType(), type);
    EXPECT_EQ(field->Owner(), &owner);
  }
  // The refusal comes from the lookup itself, before any owner is given. The message spells the
  // type's name, unlike the conversions below, which report a number.
  EXPECT_EQ(MessageOf([] { FieldClass(TNqFieldType::ftUnknown); }),
            u"FieldClass: Tipo de Campo não suportado: ftUnknown");
}

// The width is the length of the longer text around the semicolon: "Verdadeiro;F" compares 10 with
// 1 and gives 10, "S;Falso" compares 1 with 5 and gives 5. A single text counts alone, and an
// empty setting gives 0. One field goes through all the cases, so the width must also shrink when
// the texts do.
TEST(NqFieldTypes, BooleanDisplayWidthIsTheLongerOfTheTwoTexts) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"Sim;Não", 3}, {u"Verdadeiro;F", 10}, {u"S;Falso", 5}, {u"Sim", 3}, {u"", 0}};
  TComponent owner(nullptr);
  auto* ativo = new TNqBooleanField(&owner);
  for (const auto& [values, width] : cases) {
    ativo->SetDisplayValues(values);
    EXPECT_EQ(ativo->DisplayWidth(), width) << StringToUtf8(values);
  }
  // The display texts are empty at this point and give 0, so the 4 can only come from the explicit
  // width, which takes precedence.
  ativo->SetDisplayWidth(4);
  EXPECT_EQ(ativo->DisplayWidth(), 4);
}

// The casts make ordinals that each conversion refuses. Such a value has no name to print, so the
// messages end with the number itself. Each conversion puts its own name in front, which tells the
// three apart for a caller who only sees the text.
TEST(NqFieldTypes, EnumerationsConvertByOrdinalAndRefuseOutOfRange) {
  EXPECT_EQ(NqFieldTypeToFieldInfoType(TNqFieldType::ftLargeInt), TFieldInfoType::fitLargeInt);
  EXPECT_EQ(FieldInfoTypeToNqFieldType(TFieldInfoType::fitDateTime), TNqFieldType::ftDateTime);
  EXPECT_EQ(NkFieldKindToFieldInfoKind(TNqFieldKind::fkAggregate), TFieldInfoKind::fikAggregate);
  EXPECT_EQ(MessageOf([] { NqFieldTypeToFieldInfoType(static_cast<TNqFieldType>(9)); }),
            u"NqFieldTypeToFieldInfoType: Tipo inválido: 9");
  EXPECT_EQ(MessageOf([] { FieldInfoTypeToNqFieldType(static_cast<TFieldInfoType>(12)); }),
            u"FieldInfoTypeToNqFieldType: Tipo inválido: 12");
  EXPECT_EQ(MessageOf([] { NkFieldKindToFieldInfoKind(static_cast<TNqFieldKind>(5)); }),
            u"NkFieldKindToFieldInfoKind: Tipo não suportado: 5");
  EXPECT_EQ(NqFieldKindName(TNqFieldKind::fkInternalCalc), u"fkInternalCalc");
}

// With no link, the scalar setters drop their value silently and the getters return the type's
// zero. Writing 1 and true first shows that nothing is kept in the field meanwhile. The blob field
// behaves differently: its text setter raises.
TEST_F(FieldTypesFixture, UnlinkedTypedFieldsReadZeroAndWriteNothing) {
  TComponent owner(nullptr);
  auto* codigo = new TNqIntegerField(&owner);
  auto* total = new TNqLargeIntField(&owner);
  auto* valor = new TNqFloatField(&owner);
  auto* ativo = new TNqBooleanField(&owner);
  auto* data = new TNqDateTimeField(&owner);
  auto* foto = new TNqBlobField(&owner);
  codigo->SetAsInteger(1);
  total->SetAsLargeInt(1);
  valor->SetAsFloat(1);
  ativo->SetAsBoolean(true);
  data->SetAsDateTime(1);
  // The Variant setter is a separate way in and must be ignored too. Value then gives 0 while
  // AsVariant gives Null, so only the Variant tells a missing value from day zero.
  data->SetValue(Variant::FromDate(1));
  EXPECT_EQ(codigo->Value(), 0);
  EXPECT_EQ(total->Value(), 0);
  EXPECT_EQ(valor->Value(), 0);
  EXPECT_FALSE(ativo->Value());
  EXPECT_EQ(data->Value(), 0);
  EXPECT_TRUE(data->AsVariant().IsNull());
  EXPECT_FALSE(foto->Modified());
  // The message starts with the dataset's name, a dot and the field's name. Both are empty here,
  // which leaves just the dot.
  EXPECT_EQ(MessageOf([&] { foto->SetAsString(u"x"); }), u".: FieldLink não configurado");
}

// Values are set while the new record is being edited and read after Post, so they have to survive
// the posting and not just the edit buffer.
TEST_F(FieldTypesFixture, TypedValuesRoundTripThroughTheBackEnd) {
  dataSet->Open();
  dataSet->Append();
  Typed<TNqIntegerField>(u"CODIGO")->SetValue(7);
  // 5000000000 is above 2147483647, the largest 32-bit integer, so a step that narrowed the value
  // would change it.
  Typed<TNqLargeIntField>(u"TOTAL")->SetValue(std::int64_t{5000000000});
  // 1.25 has an exact binary form, which lets the later check compare with plain equality.
  Typed<TNqFloatField>(u"VALOR")->SetValue(1.25);
  Typed<TNqStringField>(u"NOME")->SetValue(u"Ana");
  Typed<TNqBooleanField>(u"ATIVO")->SetValue(true);
  const TDateTime when = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);
  Typed<TNqDateTimeField>(u"DATA")->SetValue(when);
  Typed<TNqBlobField>(u"FOTO")->SetValue(u"bytes");
  dataSet->Post();

  EXPECT_EQ(Typed<TNqIntegerField>(u"CODIGO")->Value(), 7);
  EXPECT_EQ(Typed<TNqLargeIntField>(u"TOTAL")->Value(), 5000000000);
  EXPECT_EQ(Typed<TNqFloatField>(u"VALOR")->Value(), 1.25);
  EXPECT_EQ(Typed<TNqStringField>(u"NOME")->Value(), u"Ana");
  EXPECT_TRUE(Typed<TNqBooleanField>(u"ATIVO")->Value());
  EXPECT_EQ(Typed<TNqDateTimeField>(u"DATA")->Value(), when);
  // The Variant must keep the Date kind. A bare double would hold the same number but lose the
  // fact that it is a date.
  EXPECT_EQ(Typed<TNqDateTimeField>(u"DATA")->AsVariant().Kind(), VarKind::Date);
  EXPECT_EQ(Typed<TNqBlobField>(u"FOTO")->Value(), u"bytes");

  // Post ended the editing, so Edit is needed before the next writes. Both are read back while
  // still pending, and Cancel then discards them.
  dataSet->Edit();
  Typed<TNqDateTimeField>(u"DATA")->SetValue(Null());
  EXPECT_TRUE(Typed<TNqDateTimeField>(u"DATA")->AsVariant().IsNull());
  Typed<TNqBooleanField>(u"ATIVO")->SetAsBoolean(false);
  EXPECT_FALSE(Typed<TNqBooleanField>(u"ATIVO")->AsBoolean());
  dataSet->Cancel();
}

// Covers both ways a setting reaches the back end: settings made before Open wait in the declared
// fields and arrive when Open links them, while those made afterwards pass through at once.
TEST_F(FieldTypesFixture, TypedSettingsReachTheBackEnd) {
  auto* codigo = Declare<TNqIntegerField>(u"CODIGO");
  auto* total = Declare<TNqLargeIntField>(u"TOTAL");
  auto* valor = Declare<TNqFloatField>(u"VALOR");
  auto* ativo = Declare<TNqBooleanField>(u"ATIVO");
  auto* data = Declare<TNqDateTimeField>(u"DATA");
  // Nothing is linked yet, so these values are only stored. Moving the setters below Open would
  // leave the first way untested.
  codigo->SetMinValue(1);
  codigo->SetMaxValue(99);
  codigo->SetDisplayFormat(u"000");
  codigo->SetEditFormat(u"0");
  total->SetMaxValue(5000000000);
  valor->SetMinValue(-1.5);
  valor->SetMaxValue(1.5);
  ativo->SetDisplayValues(u"Sim;Não");
  data->SetDisplayFormat(u"dd/mm/yyyy");
  dataSet->Open();

  // The pointer is kept across the later setters, so the second group of checks sees the same
  // back-end field change from 99 to 50.
  auto* backCodigo = BackEndField<TIntegerField>(u"CODIGO");
  EXPECT_EQ(backCodigo->MinValue(), 1);
  EXPECT_EQ(backCodigo->MaxValue(), 99);
  EXPECT_EQ(backCodigo->DisplayFormat(), u"000");
  EXPECT_EQ(backCodigo->EditFormat(), u"0");
  EXPECT_EQ(BackEndField<TLargeintField>(u"TOTAL")->MaxValue(), 5000000000);
  EXPECT_EQ(BackEndField<TFloatField>(u"VALOR")->MinValue(), -1.5);
  EXPECT_EQ(BackEndField<TFloatField>(u"VALOR")->MaxValue(), 1.5);
  EXPECT_EQ(BackEndField<TBooleanField>(u"ATIVO")->DisplayValues(), u"Sim;Não");
  EXPECT_EQ(BackEndField<TDateTimeField>(u"DATA")->DisplayFormat(), u"dd/mm/yyyy");

  codigo->SetMaxValue(50);  // one setting at a time once linked
  total->SetMinValue(-3);
  ativo->SetDisplayValues(u"S;N");
  EXPECT_EQ(backCodigo->MaxValue(), 50);
  EXPECT_EQ(BackEndField<TLargeintField>(u"TOTAL")->MinValue(), -3);
  EXPECT_EQ(BackEndField<TBooleanField>(u"ATIVO")->DisplayValues(), u"S;N");
}

// The same writes go to two datasets that differ in their back end: one built here on the
// temporary-table back end, and the fixture's own.
TEST_F(FieldTypesFixture, TheEmptyTextIsNullOnATemporaryTableAndEmptyOnAQuery) {
  auto* table = new TestDataSet(form.get(), IPtr<IDataSet>(new TestTempBackEnd));
  // This field is attached by hand because it belongs to the second dataset, whereas Declare
  // serves the fixture's. Name and dataset are both set before Open.
  auto* tableNome = new TNqStringField(form.get());
  tableNome->SetFieldName(u"NOME");
  tableNome->SetDataSet(table);
  table->Open();
  auto* queryNome = Declare<TNqStringField>(u"NOME");
  dataSet->Open();

  struct Case {
    TNqDataSet* dataSet;
    TNqStringField* field;
    bool nullAfterEmpty;
  };
  // Text "x" is written first so that the empty text has a real value to replace. A field
  // untouched since Append could be null for that reason alone. AsString gives empty text in both
  // cases, so IsNull is the only check that separates them.
  for (const Case& c : {Case{table, tableNome, true}, Case{dataSet, queryNome, false}}) {
    SCOPED_TRACE(StringToUtf8(c.dataSet->ClassName() + c.dataSet->Name()));
    c.dataSet->Append();
    c.field->SetAsString(u"x");
    c.field->SetAsString(u"");
    c.dataSet->Post();
    EXPECT_EQ(c.field->IsNull(), c.nullAfterEmpty);
    EXPECT_EQ(c.field->AsString(), u"");
  }
}

TEST_F(FieldTypesFixture, BlobFieldsGiveTheirBytesAndText) {
  dataSet->Open();
  auto* foto = Typed<TNqBlobField>(u"FOTO");
  dataSet->Append();
  EXPECT_EQ(foto->AsBinary(), "");
  // The length must be passed because the second byte is zero: built from the literal alone, the
  // string would end after one byte.
  foto->SetAsBinary(std::string("\x01\x00\xFF", 3));
  EXPECT_EQ(foto->AsBinary(), std::string("\x01\x00\xFF", 3));
  EXPECT_TRUE(foto->Modified());
  foto->SetAsString(u"linha 1\r\nlinha 2");
  dataSet->Post();

  TStringList lines;
  // The list is filled by the blob field's text, split at the line break into two entries. An
  // integer field is no destination for a blob, so the same call on it raises.
  lines.Assign(foto);
  EXPECT_EQ(lines.ToStringArray(), (std::vector<String>{u"linha 1", u"linha 2"}));
  auto* other = new TNqIntegerField(form.get());
  EXPECT_THROW(other->Assign(foto), Exception) << "no other destination";

  String text;
  bool handled = false;
  // Without a handler the field supplies its whole text and marks the request as handled. The
  // second call starts with that text still in the variable, so "(blob)" can only have been put
  // there by the OnGetText handler.
  foto->DoGetText(text, true, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(text, u"linha 1\r\nlinha 2");
  foto->OnGetText = [](TNqField*, String& t, bool) { t = u"(blob)"; };
  handled = false;
  foto->DoGetText(text, true, handled);
  EXPECT_EQ(text, u"(blob)");
}
