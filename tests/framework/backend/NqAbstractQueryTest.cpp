/*
 * Checks, through a TestBackEnd query, how fields are created and named, how field definitions and
 * fields are rebuilt from the columns of its memory table, and how parameters are written, read
 * and copied. Calls go in through the query, and the results are read back from the TDataSet,
 * TFieldDefs and TParams behind it. FieldComponentCounter lives outside the fixture and runs on
 * from test to test, so expected numbers are relative to a value read first. Tests that store a
 * row first set the columns, then call CreateDataSet, Append, the field setters and Post in that
 * order.
 */
#include "framework/backend/NqAbstractQuery.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "TestBackEnd.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/TypedFields.h"

namespace {

// Without an exception the result is a marker text, so a missing failure shows up as a readable
// mismatch in EXPECT_EQ. Exceptions that do not derive from Exception are not caught here.
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

// GoogleTest builds a new fixture for each test, so definitions, fields and parameters never carry
// over. The field counter is not part of it and does carry over.
class AbstractQueryFixture : public ::testing::Test {
 protected:
  TDataSet* DataSet() { return query->GetDataSet(); }
  TFieldDefs& Defs() { return DataSet()->FieldDefs(); }
  TField* Field(const String& name) { return DataSet()->FindField(name); }
  // Builds the expected component name from prefix, field name and number: "qryCODIGO" with 5
  // gives "qryCODIGO5".
  String Numbered(const String& text, int counter) { return text + IntToStr(counter); }

  IPtr<TestBackEnd> query{new TestBackEnd};
};

}  // namespace

// ---- CreateField

TEST_F(AbstractQueryFixture, CreateFieldAddsTheDefinitionAndNamesTheField) {
  // Read first because earlier tests in the same process may already have moved the counter.
  const int before = FieldComponentCounter;
  query->CreateField(u"qry", u"CODIGO", TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
  EXPECT_EQ(FieldComponentCounter, before + 1);
  ASSERT_NE(Defs().FindFieldDef(u"CODIGO"), nullptr);
  EXPECT_EQ(Defs().FindFieldDef(u"CODIGO")->DataType(), TFieldType::ftInteger);
  TField* field = Field(u"CODIGO");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->ClassName(), u"TIntegerField");
  EXPECT_EQ(field->FieldKind(), TFieldKind::fkData);
  // The name carries the counter's value after the increment: if the counter stood at 10, the
  // field is called qryCODIGO11.
  EXPECT_EQ(field->Name(), Numbered(u"qryCODIGO", before + 1));
  EXPECT_EQ(field->Owner(), DataSet());

  // An existing definition keeps its type.
  Defs().Add(u"DATA", TFieldType::ftDate);
  // The definition says ftDate and the call says fitString. The definition wins, so the field
  // class follows the stored type and the argument has no effect on it.
  query->CreateField(u"qry", u"DATA", TFieldInfoKind::fikData, TFieldInfoType::fitString);
  EXPECT_EQ(Field(u"DATA")->ClassName(), u"TDateField");
  // A new one takes the converted type.
  query->CreateField(u"qry", u"MOMENTO", TFieldInfoKind::fikData, TFieldInfoType::fitDateTime);
  EXPECT_EQ(Defs().FindFieldDef(u"MOMENTO")->DataType(), TFieldType::ftDateTime);
}

// A second call for a name that is already there takes a rename path: the field is found ignoring
// case, stays the same object and gets a new component name, while the counter stays put.
TEST_F(AbstractQueryFixture, CreateFieldForAnExistingFieldRenamesItWithoutCounting) {
  query->CreateField(u"qry", u"CODIGO", TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
  TField* field = Field(u"CODIGO");
  // Moving the counter shows which number the rename uses. A field created with number 11 is
  // renamed with 16, the counter's present value, and not with its own old number.
  FieldComponentCounter += 5;  // other queries named fields meanwhile
  const int counter = FieldComponentCounter;
  query->CreateField(u"cds", u"codigo", TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
  EXPECT_EQ(FieldComponentCounter, counter);
  EXPECT_EQ(Field(u"CODIGO"), field);
  // Prefix and spelling both come from the second call, hence the lower-case "codigo", although
  // the field was created as CODIGO.
  EXPECT_EQ(field->Name(), Numbered(u"cdscodigo", counter));
  EXPECT_EQ(DataSet()->FieldCount(), 1);
}

// Two threads create 200 fields each on queries of their own, so the counter is what they contend
// for. A lost increment would leave the total below 400, and a number handed out twice would make
// the set smaller than 400.
TEST(AbstractQueryThreads, EveryFieldOfEveryThreadGetsItsOwnNumber) {
  constexpr int kFields = 200;
  std::vector<String> names[2];
  const int before = FieldComponentCounter;
  // Holds both threads back until each has built its query, so that the two loops really overlap.
  std::latch start(2);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while the threads run. The rest is
  // captured by reference and outlives the threads, which are joined before the test ends.
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      IPtr<TestBackEnd> query(new TestBackEnd);
      start.arrive_and_wait();
      for (int i = 0; i < kFields; ++i) {
        const String field = u"F" + IntToStr(i);
        query->CreateField(u"q", field, TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
        // Cuts off the prefix "q" and the field name to leave the number: for field "F12" the name
        // "qF1237" loses 1 + 3 characters and gives "37". Each thread appends to its own vector,
        // so no lock is needed.
        names[t].push_back(query->GetDataSet()->FindField(field)->Name().substr(1 + field.size()));
      }
    });
  // Both threads must have finished before the counter and the name vectors are read.
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(FieldComponentCounter, before + 2 * kFields);
  std::set<String> numbers(names[0].begin(), names[0].end());
  numbers.insert(names[1].begin(), names[1].end());
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(2 * kFields));
}

// The number is taken before it is known whether a field will result, so calls that create nothing
// still use one up. Here X takes before + 1, the hidden RDB_KEY before + 2, and the field that
// finally appears is named with before + 3.
TEST_F(AbstractQueryFixture, CreateFieldOfUnknownOrHiddenDataCreatesNothingButCounts) {
  const int before = FieldComponentCounter;
  query->CreateField(u"qry", u"X", TFieldInfoKind::fikData, TFieldInfoType::fitUnknown);
  EXPECT_EQ(FieldComponentCounter, before + 1);
  EXPECT_EQ(Field(u"X"), nullptr);
  // The definition is added even though its type leads to no field.
  ASSERT_NE(Defs().FindFieldDef(u"X"), nullptr);
  EXPECT_EQ(Defs().FindFieldDef(u"X")->DataType(), TFieldType::ftUnknown);

  TFieldDef* hidden = Defs().Add(u"RDB_KEY", TFieldType::ftInteger);
  // The definition exists beforehand and is marked hidden, so CreateField finds it but makes no
  // field until hidden fields are switched on for the definitions.
  hidden->SetAttributes({TFieldAttribute::faHiddenCol});
  query->CreateField(u"qry", u"RDB_KEY", TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
  EXPECT_EQ(FieldComponentCounter, before + 2);
  EXPECT_EQ(Field(u"RDB_KEY"), nullptr);
  // The same call now succeeds, which shows that the hidden attribute alone had held the field
  // back and not its type or name.
  Defs().SetHiddenFields(true);
  query->CreateField(u"qry", u"RDB_KEY", TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
  EXPECT_NE(Field(u"RDB_KEY"), nullptr);
  EXPECT_EQ(Field(u"RDB_KEY")->Name(), Numbered(u"qryRDB_KEY", before + 3));
}

// Both calculated kinds give real fields of the requested class. The internally calculated one
// also marks its definition and loses the flags that would put it into updates and where clauses.
TEST_F(AbstractQueryFixture, CreateFieldOfCalculatedKinds) {
  query->CreateField(u"qry", u"TOTAL", TFieldInfoKind::fikCalculated, TFieldInfoType::fitFloat);
  TField* total = Field(u"TOTAL");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->FieldKind(), TFieldKind::fkCalculated);
  EXPECT_EQ(total->ClassName(), u"TFloatField");
  EXPECT_EQ(total->FieldName(), u"TOTAL");
  EXPECT_EQ(total->DataSet(), DataSet());

  // Serves as a mask: multiplying flag sets gives their intersection, so an empty product means
  // that neither flag is set.
  const TProviderFlags updateAndWhere{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere};
  query->CreateField(u"qry", u"SALDO", TFieldInfoKind::fikInternalCalc, TFieldInfoType::fitFloat);
  TField* saldo = Field(u"SALDO");
  ASSERT_NE(saldo, nullptr);
  EXPECT_EQ(saldo->FieldKind(), TFieldKind::fkInternalCalc);
  EXPECT_TRUE(Defs().FindFieldDef(u"SALDO")->InternalCalcField());
  EXPECT_TRUE((saldo->ProviderFlags() * updateAndWhere).Empty());

  // Asked again for an existing field, the flags go again.
  saldo->SetProviderFlags(saldo->ProviderFlags() + updateAndWhere + TProviderFlags{TProviderFlag::pfInKey});
  query->CreateField(u"qry", u"SALDO", TFieldInfoKind::fikInternalCalc, TFieldInfoType::fitFloat);
  EXPECT_EQ(saldo->ProviderFlags(), TProviderFlags{TProviderFlag::pfInKey});
}

// Refusal comes before the counter moves and before a field is made, unlike the unknown type,
// which uses up a number. The counter is read again in each round because the comparison is per
// kind.
TEST_F(AbstractQueryFixture, CreateFieldRefusesLookupAndAggregateKinds) {
  for (TFieldInfoKind kind : {TFieldInfoKind::fikLookup, TFieldInfoKind::fikAggregate}) {
    const int before = FieldComponentCounter;
    EXPECT_EQ(MessageOf([&] { query->CreateField(u"qry", u"L", kind, TFieldInfoType::fitString); }),
              u"TNqAbstractDataSet.CreateField: FieldKind não suportado.");
    EXPECT_EQ(FieldComponentCounter, before);
    EXPECT_EQ(Field(u"L"), nullptr);
  }
}

// ---- UpdateFieldDefs

TEST_F(AbstractQueryFixture, UpdateFieldDefsRebuildsTheDataFields) {
  // Each column gives name, type, size and a hidden mark. Two are ordinary, SEGREDO is hidden and
  // ESTRANHO has an unknown type, so four definitions should lead to two fields.
  query->MemDataSet().columns = {{u"ID", TFieldType::ftInteger},
                                 {u"NOME", TFieldType::ftString, 30},
                                 {u"SEGREDO", TFieldType::ftInteger, 0, true},
                                 {u"ESTRANHO", TFieldType::ftUnknown}};
  // A field without a matching column, attached by hand. It has to disappear in the update,
  // otherwise the count below would be 3.
  auto* old = new TStringField(DataSet());
  old->SetFieldName(u"ANTIGO");
  old->SetDataSet(DataSet());

  query->UpdateFieldDefs();
  EXPECT_TRUE(Defs().Updated());
  // Definitions cover every column, including those that get no field, so this count and the field
  // count differ on purpose.
  EXPECT_EQ(Defs().Count(), 4);
  ASSERT_EQ(DataSet()->FieldCount(), 2);
  EXPECT_EQ(DataSet()->Fields().Field(0)->FieldName(), u"ID");
  EXPECT_EQ(DataSet()->Fields().Field(1)->FieldName(), u"NOME");
  EXPECT_EQ(DataSet()->Fields().Field(1)->Size(), 30);
  EXPECT_EQ(DataSet()->Fields().Field(1)->FieldKind(), TFieldKind::fkData);

  Defs().SetHiddenFields(true);
  // The update starts afresh: three fields result, not the two old ones plus three. ESTRANHO still
  // gets none, since showing hidden fields does not help an unknown type.
  query->UpdateFieldDefs();
  ASSERT_EQ(DataSet()->FieldCount(), 3);
  EXPECT_EQ(DataSet()->Fields().Field(2)->FieldName(), u"SEGREDO");

  // The fields serve the table when it opens.
  query->MemDataSet().columns.pop_back();
  // Index 3 is ESTRANHO, whose column has just been dropped as well. Definitions and columns must
  // stay in step before the table is created.
  Defs().Delete(3);
  query->MemDataSet().CreateDataSet();
  query->Append();
  query->SetFieldValueAsString(query->GetFieldByName(u"NOME"), u"Ana");
  query->Post();
  EXPECT_EQ(query->GetRecordCount(), 1);
}

// ---- parameters

TEST_F(AbstractQueryFixture, ParameterLookupAndDescription) {
  TParams& params = query->ParamList();
  TParam* codigo = params.CreateParam(TFieldType::ftInteger, u"CODIGO", TParamType::ptInput);
  codigo->SetPrecision(10);
  codigo->SetSize(4);
  codigo->SetNumericScale(2);
  // Currency has no TFieldInfoType counterpart, so this parameter can be listed but its info
  // cannot be read, as the last check shows.
  params.CreateParam(TFieldType::ftCurrency, u"VALOR", TParamType::ptOutput);

  EXPECT_EQ(query->GetParamCount(), 2);
  EXPECT_EQ(query->Param(0), codigo);
  EXPECT_EQ(query->FindParam(u"codigo"), codigo);
  EXPECT_EQ(query->FindParam(u"NADA"), nullptr);
  // Two parameters make 0 and 1 the valid indexes. An index out of range raises, whereas an
  // unknown name passed to FindParam gives nullptr.
  EXPECT_THROW(query->Param(2), Exception);

  const TParamInfo info = query->GetParamInfo(0);
  EXPECT_EQ(info.Precision, 10);
  EXPECT_EQ(info.Size, 4);
  EXPECT_EQ(info.NumericScale, 2);
  EXPECT_EQ(info.Name, u"CODIGO");
  EXPECT_EQ(info.DataType, TFieldInfoType::fitInteger);
  EXPECT_EQ(info.ParamType, TParamType::ptInput);
  EXPECT_EQ(MessageOf([&] { query->GetParamInfo(1); }), u"FieldDataTypeToFieldInfoType: Tipo inválido Currency");
}

// Runs the typed setters over one parameter and checks that each sets the data type along with the
// value. Dates are stored as ftTimeStamp whether they arrive through the date setter or as a date
// Variant.
TEST_F(AbstractQueryFixture, ParameterWrites) {
  TParam* p = query->ParamList().CreateParam(TFieldType::ftUnknown, u"P", TParamType::ptInput);
  struct Case {
    // Printed when a check fails, because the loop alone would not tell which setter was at work.
    const char* what;
    std::function<void()> write;
    TFieldType type;
    Variant value;
  };
  // The zero byte in front and the 0xff at the end show that binary data is neither cut at a zero
  // nor converted as text.
  const TBytes bytes{0x00, 0x41, 0xff};
  // The memo case passes the number 12 and expects the text "12": the memo setter converts to a
  // string, while the blob setter keeps the bytes.
  const std::vector<Case> cases = {
      {"string", [&] { query->SetParamValueAsString(p, u"abc"); }, TFieldType::ftString, Variant(u"abc")},
      {"float", [&] { query->SetParamValueAsFloat(p, 1.5); }, TFieldType::ftFloat, Variant(1.5)},
      {"boolean", [&] { query->SetParamValueAsBoolean(p, true); }, TFieldType::ftBoolean, Variant(true)},
      {"integer", [&] { query->SetParamValueAsInteger(p, 7); }, TFieldType::ftInteger, Variant(7)},
      {"date-time", [&] { query->SetParamValueAsDateTime(p, 45000.25); }, TFieldType::ftTimeStamp,
       Variant::FromDate(45000.25)},
      {"date Variant", [&] { query->SetParamValue(p, Variant::FromDate(45001.0)); }, TFieldType::ftTimeStamp,
       Variant::FromDate(45001.0)},
      {"blob", [&] { query->SetParamValueAsBlob(p, Variant(bytes)); }, TFieldType::ftBlob, Variant(bytes)},
      {"memo", [&] { query->SetParamValueAsMemo(p, Variant(12)); }, TFieldType::ftMemo, Variant(u"12")},
  };
  for (const Case& c : cases) {
    // Type and value are reset before each write, so a result left by the case before cannot
    // satisfy the checks.
    p->SetDataType(TFieldType::ftUnknown);
    p->Clear();
    c.write();
    EXPECT_EQ(p->DataType(), c.type) << c.what;
    EXPECT_EQ(query->GetParamValue(p), c.value) << c.what;
    EXPECT_FALSE(query->ParamIsNull(p)) << c.what;
  }

  // Any other Variant is written as it is.
  p->SetDataType(TFieldType::ftString);
  query->SetParamValue(p, Variant(u"texto"));
  EXPECT_EQ(p->DataType(), TFieldType::ftString);
  EXPECT_EQ(query->GetParamValue(p), Variant(u"texto"));

  query->SetParamValueAsDateTime(p, 45000.5);
  EXPECT_EQ(query->GetParamValueAsDateTime(p), 45000.5);
  query->SetParamValueAsBlob(p, Variant(bytes));
  EXPECT_EQ(query->GetParamValueAsBlob(p), bytes);
  // Clearing drops the value but keeps the data type that the blob write had set.
  query->ParamClear(p);
  EXPECT_TRUE(query->ParamIsNull(p));
  EXPECT_EQ(p->DataType(), TFieldType::ftBlob);
}

// SetParamDataType goes by the plain type mapping, so fitDateTime gives ftDateTime here, while
// writing a date value gives ftTimeStamp. Code that compares parameter types has to expect both.
TEST_F(AbstractQueryFixture, ParameterProperties) {
  TParam* p = query->ParamList().CreateParam(TFieldType::ftUnknown, u"P", TParamType::ptInput);
  query->SetParamDataType(p, TFieldInfoType::fitDateTime);
  EXPECT_EQ(p->DataType(), TFieldType::ftDateTime);  // the base mapping, no time stamp here
  query->SetParamDataType(p, TFieldInfoType::fitBlob);
  EXPECT_EQ(p->DataType(), TFieldType::ftBlob);
  query->SetParamParamType(p, TParamType::ptInputOutput);
  query->SetParamName(p, u"NOVO");
  query->SetParamNumericScale(p, 3);
  query->SetParamPrecision(p, 15);
  query->SetParamSize(p, 8);
  EXPECT_EQ(p->ParamType(), TParamType::ptInputOutput);
  EXPECT_EQ(p->Name(), u"NOVO");
  EXPECT_EQ(p->NumericScale(), 3);
  EXPECT_EQ(p->Precision(), 15);
  EXPECT_EQ(p->Size(), 8);

  // The check reads as true before and after a write of false, so callers cannot rely on reading
  // back what they set.
  EXPECT_TRUE(query->GetParamCheck());
  query->SetParamCheck(false);
  EXPECT_TRUE(query->GetParamCheck());
  // A null parameter is reported as a failed cast.
  EXPECT_THROW(query->SetParamName(nullptr, u"X"), EInvalidCast);
}

// Three ways to fill a parameter: from a field with its current value, from a field with a value
// handed in, and from another parameter. In each, the target takes over name and data type as well
// as the value.
TEST_F(AbstractQueryFixture, ParameterAssignments) {
  query->MemDataSet().columns = {{u"CODIGO", TFieldType::ftInteger}, {u"NOME", TFieldType::ftString, 20}};
  query->MemDataSet().CreateDataSet();
  query->Append();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"CODIGO"), 9);
  // After Post the new row stays current, which is where ParamAssign later reads the 9.
  query->Post();

  TParams& params = query->ParamList();
  TParam* p = params.CreateParam(TFieldType::ftUnknown, u"P", TParamType::ptInput);
  TParam* q = params.CreateParam(TFieldType::ftString, u"Q", TParamType::ptOutput);
  auto* codigo = static_cast<TField*>(query->GetFieldByName(u"CODIGO"));

  query->ParamAssign(p, codigo);
  EXPECT_EQ(p->Name(), u"CODIGO");
  EXPECT_EQ(p->DataType(), TFieldType::ftInteger);
  EXPECT_EQ(p->Value(), Variant(9));
  // An object of a class that cannot be assigned. The message names the source class first and the
  // target class second.
  TStringList notAParameter;
  EXPECT_EQ(MessageOf([&] { query->ParamAssign(p, &notAParameter); }), u"Cannot assign a TStringList to a TParam");
  EXPECT_THROW(query->ParamAssign(p, nullptr), EConvertError);

  // NOME was never filled in the posted row, so "Ana" can only come from the Variant passed in;
  // the field supplies just name and type.
  query->ParamAssignFieldValue(q, query->GetFieldByName(u"NOME"), Variant(u"Ana"));
  EXPECT_EQ(q->Name(), u"NOME");
  EXPECT_EQ(q->DataType(), TFieldType::ftString);
  EXPECT_EQ(q->Value(), Variant(u"Ana"));

  // Turns q from NOME, ftString, "Ana" into CODIGO, ftInteger, 9, so nothing of the earlier
  // assignment is left.
  query->ParamAssignParam(q, p);
  EXPECT_EQ(q->Name(), u"CODIGO");
  EXPECT_EQ(q->DataType(), TFieldType::ftInteger);
  EXPECT_EQ(q->Value(), Variant(9));
  // Assigning a parameter to itself must not lose the value, which would happen if the target were
  // cleared before the source is read.
  query->ParamAssignParam(q, q);
  EXPECT_EQ(q->Value(), Variant(9));
}

TEST_F(AbstractQueryFixture, ParameterLoadsFromAStream) {
  TParam* p = query->ParamList().CreateParam(TFieldType::ftUnknown, u"P", TParamType::ptInput);
  TMemoryStream stream;
  // The length is given because a view made from the bare literal would end at the zero byte,
  // leaving 2 bytes in place of 4.
  stream.WriteBuffer(std::string_view("xy\x00z", 4));
  // Writing leaves the position at 4, the end of the data; this puts the four bytes ahead of it
  // again.
  stream.SetPosition(0);
  query->LoadParamValueFromStream(p, &stream, TFieldInfoType::fitBlob);
  EXPECT_EQ(p->DataType(), TFieldType::ftBlob);
  EXPECT_EQ(query->GetParamValueAsBlob(p), (TBytes{'x', 'y', 0, 'z'}));
}

// The calls under EXPECT_NO_THROW are checked merely for raising nothing; no effect is asserted
// for them.
TEST_F(AbstractQueryFixture, QueryFlagsAndEmptyOperations) {
  EXPECT_FALSE(query->FetchBlobsOnDemandFlag());
  query->SetFetchBlobsOnDemand(true);
  EXPECT_TRUE(query->FetchBlobsOnDemandFlag());
  EXPECT_EQ(query->FetchRecordCount(), 0);
  EXPECT_NO_THROW(query->SetInternalName(u"qryX"));
  EXPECT_NO_THROW(query->SetOrderFields(u"NOME"));
  EXPECT_NO_THROW(query->CommitUpdates());
  EXPECT_NO_THROW(query->Prepare());
  EXPECT_NO_THROW(query->UnPrepare());

  // Reached through the interface the query serves.
  IPtr<IQuery> asInterface(query.get());
  // Text set through IQuery is read back through the class, and the IDataSet obtained from the
  // IQuery leads to the same TDataSet, so one object stands behind the three views.
  asInterface->SetSql(u"select 1 from rdb$database");
  EXPECT_EQ(query->GetSql(), u"select 1 from rdb$database");
  IPtr<IDataSet> asDataSet(asInterface);
  EXPECT_EQ(asDataSet->GetDataSet(), query->GetDataSet());
}
