// Parameters: lookups by name, settings pushed when linked, values through the back-end
// query, assignment from parameters and fields.
#include "framework/data/NqParams.h"

#include <gtest/gtest.h>

#include "NqDataSetFixture.h"
#include "framework/data/NqDataSet.h"
#include "platform/DateTime.h"
#include "platform/Streams.h"
#include "platform/db/Params.h"

namespace {

// The parameters of the Clientes dataset, linked to the test back end's CODIGO, NOME and DATA.
class ParamsFixture : public DataSetFixture {
 protected:
  // The back-end parameter is created before Link because Link looks it up by name. All three
  // start with an unknown type, so a type found there later was pushed by the test.
  void SetUp() override {
    DataSetFixture::SetUp();
    params = std::make_unique<TNqParams>(dataSet);
    for (const char16_t* name : {u"CODIGO", u"NOME", u"DATA"}) {
      backEnd->ParamList().CreateParam(TFieldType::ftUnknown, name, TParamType::ptInput);
      Link(Add(name));
    }
  }
  // Adds the parameter on the framework side only. It stays unlinked until Link is called, which
  // some tests rely on.
  TNqParam* Add(const String& name) {
    TNqParam* param = params->AddParam();
    param->SetName(name);
    return param;
  }
  // A link has two halves, the query and its parameter. The parameter must already have its name,
  // and the back end must hold one of that name.
  void Link(TNqParam* param) {
    param->SetQueryInterface(IPtr<IQuery>(backEnd.get()));
    param->SetParamLink(backEnd->FindParam(param->Name()));
  }
  // Looks at the platform parameter directly, so a check doesn't depend on the getter of the class
  // under test.
  TParam* BackEndParam(const String& name) { return backEnd->ParamList().FindParam(name); }

  std::unique_ptr<TNqParams> params;
};

}  // namespace

// FindParam answers null for an unknown name where ParamByName raises. The message starts with the
// dataset's name only when the collection's owner is a dataset; with the string list as owner the
// prefix disappears.
TEST_F(ParamsFixture, ParamByNameIgnoresCaseAndNamesTheOwningDataSet) {
  EXPECT_EQ(params->ParamByName(u"codigo"), params->Items(0));
  EXPECT_EQ(params->FindParam(u"Nome"), params->Items(1));
  EXPECT_EQ(params->FindParam(u"XYZ"), nullptr);
  EXPECT_EQ(params->GetDataSet(), dataSet);
  EXPECT_EQ(MessageOf([&] { params->ParamByName(u"XYZ"); }), u"Clientes: Parameter 'XYZ' not found");
  EXPECT_THROW(params->ParamByName(u"XYZ"), EDatabaseError);

  TStringList notADataSet;
  TNqParams loose(&notADataSet);
  EXPECT_EQ(loose.GetDataSet(), nullptr);
  EXPECT_EQ(MessageOf([&] { loose.ParamByName(u"XYZ"); }), u"Parameter 'XYZ' not found");
}

// A single parameter takes integer, float, boolean, text, date and bytes in turn, so each setter
// must replace both the value and the kind left by the one before.
TEST_F(ParamsFixture, ValuesGoThroughTheBackEndQuery) {
  TNqParam* codigo = params->ParamByName(u"CODIGO");
  codigo->SetAsInteger(42);
  EXPECT_EQ(BackEndParam(u"CODIGO")->Value(), Variant(42));
  EXPECT_EQ(codigo->AsInteger(), 42);
  EXPECT_EQ(codigo->AsString(), u"42");
  EXPECT_EQ(codigo->AsFloat(), 42);
  EXPECT_TRUE(codigo->AsBoolean());
  codigo->SetAsFloat(2.5);
  EXPECT_EQ(codigo->AsFloat(), 2.5);
  codigo->SetAsBoolean(false);
  EXPECT_FALSE(codigo->AsBoolean());
  // The apostrophe must come back as it was given: the value travels as a parameter and is not
  // quoted into SQL text.
  codigo->SetAsString(u"O'Neil");
  EXPECT_EQ(codigo->Value(), Variant(u"O'Neil"));
  codigo->SetAsMemo(u"linha 1\r\nlinha 2");
  EXPECT_EQ(codigo->AsMemo(), u"linha 1\r\nlinha 2");
  const TDateTime when = EncodeDateTime(2024, 3, 15, 8, 0, 0, 0);
  codigo->SetAsDateTime(when);
  EXPECT_EQ(codigo->AsDateTime(), when);
  // The zero in the middle shows that the bytes are carried by length and don't end at a NUL.
  codigo->SetAsBlob(TBytes{1, 0, 255});
  EXPECT_EQ(codigo->AsBlob(), (TBytes{1, 0, 255}));
  EXPECT_FALSE(codigo->IsNull());
}

// Null reads as empty text, but a number can't be read from it and raises, unlike the one-shot
// query readers, which give 0. Check IsNull before reading a number.
TEST_F(ParamsFixture, AClearedParameterReadsAsEmptyTextAndIsNull) {
  TNqParam* nome = params->ParamByName(u"NOME");
  nome->SetAsString(u"Ana");
  nome->Clear();
  EXPECT_EQ(nome->AsString(), u"");
  EXPECT_EQ(nome->AsMemo(), u"");
  EXPECT_TRUE(nome->IsNull());
  EXPECT_THROW(nome->AsInteger(), EVariantError) << "a null Variant converts to no number";
}

// Follows a parameter through its three stages: settings kept while unlinked, sent together by
// PushSettings after linking, and then sent one by one as each setter is called.
TEST_F(ParamsFixture, SettingsAreStoredAndPushedOnlyWhenLinked) {
  TNqParam* loose = Add(u"LIVRE");
  loose->SetSize(30);
  loose->SetPrecision(10);
  loose->SetNumericScale(2);
  loose->SetDataType(TNqFieldType::ftString);
  loose->SetParamType(TParamType::ptOutput);
  EXPECT_EQ(loose->Size(), 30);
  EXPECT_FALSE(loose->IsLinked());

  // The back-end parameter starts with a type and direction other than the stored ones, so finding
  // ftString and ptOutput there proves the push.
  TParam* backParam = backEnd->ParamList().CreateParam(TFieldType::ftUnknown, u"LIVRE", TParamType::ptInput);
  Link(loose);
  EXPECT_EQ(backParam->Size(), 0) << "linking alone pushes nothing";
  loose->PushSettings();
  EXPECT_EQ(backParam->Size(), 30);
  EXPECT_EQ(backParam->Precision(), 10);
  EXPECT_EQ(backParam->NumericScale(), 2);
  EXPECT_EQ(backParam->DataType(), TFieldType::ftString);
  EXPECT_EQ(backParam->ParamType(), TParamType::ptOutput);

  // Pairs a setter with its check, so that a setter that stops pushing is reported by its name.
  struct Change {
    const char* what;
    std::function<void()> set;
    std::function<bool()> pushed;
  };
  // Each new value differs from the one PushSettings sent, for example size 5 after 30, so a check
  // can't pass on the old value. The checks read through backParam, so the rename at the end
  // doesn't disturb them.
  const Change changes[] = {
      {"Size", [&] { loose->SetSize(5); }, [&] { return backParam->Size() == 5; }},
      {"Precision", [&] { loose->SetPrecision(4); }, [&] { return backParam->Precision() == 4; }},
      {"NumericScale", [&] { loose->SetNumericScale(1); }, [&] { return backParam->NumericScale() == 1; }},
      {"DataType", [&] { loose->SetDataType(TNqFieldType::ftInteger); },
       [&] { return backParam->DataType() == TFieldType::ftInteger; }},
      {"ParamType", [&] { loose->SetParamType(TParamType::ptInputOutput); },
       [&] { return backParam->ParamType() == TParamType::ptInputOutput; }},
      {"Name", [&] { loose->SetName(u"OUTRO"); }, [&] { return backParam->Name() == u"OUTRO"; }},
  };
  for (const Change& c : changes) {
    c.set();
    EXPECT_TRUE(c.pushed()) << c.what;
  }
}

// The extra column and the declared field must be in place before Open, which links them. The date
// is then taken from a record still being appended, so no Post is needed for a parameter to read
// it.
TEST_F(ParamsFixture, AssignFromADateTimeFieldTakesItsTypeAndValue) {
  backEnd->MemDataSet().columns.push_back({u"DATA", TFieldType::ftDateTime});
  auto* data = Declare<TNqDateTimeField>(u"DATA");
  dataSet->Open();
  dataSet->Append();
  const TDateTime when = EncodeDateTime(2023, 12, 31, 23, 59, 0, 0);
  data->SetAsDateTime(when);

  TNqParam* param = params->ParamByName(u"DATA");
  param->Assign(data);
  EXPECT_EQ(param->DataType(), TNqFieldType::ftDateTime);
  EXPECT_EQ(BackEndParam(u"DATA")->DataType(), TFieldType::ftDateTime);
  EXPECT_EQ(param->AsDateTime(), when);

  param->AssignField(nullptr);  // nothing
  EXPECT_EQ(param->AsDateTime(), when);
  // Declared after Open, so this field has no link and its value can't be read. The error carries
  // the component name fldApelido and not the column name.
  auto* apelido = Declare<TNqStringField>(u"APELIDO");
  apelido->SetName(u"fldApelido");
  EXPECT_EQ(MessageOf([&] { param->AssignField(apelido); }), u"Clientes.fldApelido: FieldLink não configurado");
}

TEST_F(ParamsFixture, AssignFromAParameterAndAssignValuesByName) {
  params->ParamByName(u"CODIGO")->SetAsInteger(5);
  // The value is copied but the name is not: NOME is still found by its own name on the next line.
  params->ParamByName(u"NOME")->Assign(params->ParamByName(u"CODIGO"));
  EXPECT_EQ(params->ParamByName(u"NOME")->AsInteger(), 5);

  // Another query's parameters: the same names take the values.
  IPtr<ColumnsOnlyBackEnd> otherBackEnd(new ColumnsOnlyBackEnd);
  TNqParams other(nullptr);
  for (const char16_t* name : {u"nome", u"EXTRA"}) {
    otherBackEnd->ParamList().CreateParam(TFieldType::ftUnknown, name, TParamType::ptInput);
    TNqParam* p = other.AddParam();
    p->SetName(name);
    p->SetQueryInterface(IPtr<IQuery>(otherBackEnd.get()));
    p->SetParamLink(otherBackEnd->FindParam(name));
  }
  other.Items(0)->SetAsString(u"Bia");
  other.Items(1)->SetAsString(u"ignored");
  // Matching is by name and ignores case, so "nome" fills NOME. EXTRA has no counterpart and is
  // skipped, and CODIGO, which the other list lacks, keeps its 5.
  params->AssignValues(&other);
  EXPECT_EQ(params->ParamByName(u"NOME")->AsString(), u"Bia");
  EXPECT_EQ(params->ParamByName(u"CODIGO")->AsInteger(), 5);
}

TEST_F(ParamsFixture, BlobsLoadFromAStream) {
  TStringStream stream(std::string("\x01\x02\x03", 3));
  // The stream's bytes become the value as they are. The caller names the type, since a stream
  // says nothing about its content.
  params->ParamByName(u"NOME")->LoadFromStream(&stream, TNqFieldType::ftBlob);
  EXPECT_EQ(params->ParamByName(u"NOME")->AsBlob(), (TBytes{1, 2, 3}));
}

// Values live in the back-end parameter, so without a link there is nowhere to put or find them
// and each of these calls raises. This differs from the settings, which an unlinked parameter
// stores, and from unlinked scalar fields, which read as zero.
TEST_F(ParamsFixture, ValueOperationsOnAnUnlinkedParameterRaise) {
  TNqParam* loose = Add(u"LIVRE");
  EXPECT_EQ(MessageOf([&] { loose->SetAsString(u"x"); }), u"TNqParam LIVRE: ParamLink não configurado");
  EXPECT_THROW(loose->AsString(), Exception);
  EXPECT_THROW(loose->Clear(), Exception);
}

TEST(NqParams, NewParametersStartUnknownAndTakeTheirNameForDisplay) {
  TNqParams params(nullptr);
  // The constructor puts the parameter in the collection, as the count of 1 and params[0] show, so
  // it must not be added again. AddParam gives ptUnknown where this constructor takes the
  // direction.
  auto* input = new TNqParam(&params, TParamType::ptInput);
  input->SetName(u"COD");
  EXPECT_EQ(input->ParamType(), TParamType::ptInput);
  EXPECT_EQ(input->DataType(), TNqFieldType::ftUnknown);
  EXPECT_EQ(input->Size() + input->Precision() + input->NumericScale(), 0);
  EXPECT_EQ(input->DisplayName(), u"COD");
  EXPECT_EQ(input->GetNamePath(), u"COD");
  EXPECT_EQ(params.Count(), 1);
  EXPECT_EQ(params[0], input);
  EXPECT_EQ(params.AddParam()->ParamType(), TParamType::ptUnknown);
}
