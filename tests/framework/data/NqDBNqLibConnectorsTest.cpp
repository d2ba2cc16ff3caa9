// The connector adapters over the data components: the factory on a connection, queries with
// parameters, datasets and fields, type mappings, blob texts and copies between parameters.
// Database behaviour runs on an embedded database.
#include "framework/data/NqDBNqLibConnectors.h"

#include <gtest/gtest.h>

#include "ValuesDatabaseFixture.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"

using NqDBConnectors::IField;
using NqDBConnectors::IParam;
using NqDBConnectors::TBlobType;
using NqDBConnectors::TDatabaseKind;
using NqDBConnectors::TDataType;
using ConnQuery = NqDBConnectors::IQuery;
using ConnDataSet = NqDBConnectors::IDataSet;

namespace {

// The 256 byte values, one character each through Windows-1252.
String AllBytesText() {
  RawByteString bytes;
  // Byte i becomes character i, the zero byte included, so a conversion that stops at zero or
  // loses a value changes the text.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return Win1252ToString(bytes);
}

// A parameter of a given type and null state, for copies.
class FakeParam : public TInterfacedObject, public IParam {
 public:
  // Each getter returns its own fixed value, so a copy shows which getter was used. The setters do
  // nothing, because the object serves only as a source.
  FakeParam(TDataType type, bool isNull) : type_(type), null_(isNull) {}
  String GetAsBlob() override { return u"blob"; }
  // This is noon on 15 March 2024. The half day is exact in binary, so tests may compare with ==.
  TDateTime GetAsDateTime() override { return 45366.5; }
  double GetAsFloat() override { return 2.5; }
  int GetAsInteger() override { return 7; }
  String GetAsString() override { return u"texto"; }
  String GetAsMemo() override { return u"memo"; }
  TDataType GetDataType() override { return type_; }
  void SetAsBlob(const String&) override {}
  void SetAsDateTime(TDateTime) override {}
  void SetAsFloat(double) override {}
  void SetAsInteger(int) override {}
  void SetAsString(const String&) override {}
  void SetAsMemo(const String&) override {}
  void SetDataType(TDataType) override {}
  String Name() override { return u"FAKE"; }
  bool IsNull() override { return null_; }
  void Clear() override {}
  void CopyValue(const IPtr<IParam>&) override {}
  void LoadFromFile(const String&, TBlobType) override {}

 private:
  TDataType type_;
  bool null_;
};

// Adds an adapter factory over the fixture's connection. The database fixture has to be set up
// first, because the factory receives connection_, and torn down last.
class Connectors : public ValuesDatabaseFixture {
 protected:
  IPtr<TNqLibFactory> factory{nullptr};
  void SetUp() override {
    ValuesDatabaseFixture::SetUp();
    factory = IPtr<TNqLibFactory>(new TNqLibFactory(connection_));
  }
  void TearDown() override {
    // Released before the base closes the database, so that the queries the factory holds are gone
    // before their connection.
    factory = nullptr;
    ValuesDatabaseFixture::TearDown();
  }
  // A query adapter over an update with the one parameter P (the blob of row 2).
  IPtr<ConnQuery> QueryWithParam() {
    // SetSQL already creates the parameter P and nothing runs until ExecSQL, so tests of types and
    // copies leave the table unchanged.
    IPtr<ConnQuery> query = factory->Query();
    query->SetSQL(u"update VALORES set BIN = :P where ID = 2");
    return query;
  }
};

}  // namespace

// ---- factory

TEST(ConnectorFactory, DatabaseKindMapsTheConnectionsKind) {
  IPtr<FakeFactory> fake(new FakeFactory);
  // Installed before the connection is created and, by reverse destruction, removed after it, so
  // the connection works on the fake for its whole life.
  ScopedFactory scoped(fake);
  TNqServerConnection connection(nullptr);
  IPtr<TNqLibFactory> factory(new TNqLibFactory(&connection));
  // Oracle has no counterpart among the connector kinds and is reported as unknown.
  const std::pair<TNqDatabaseKind, TDatabaseKind> cases[] = {{TNqDatabaseKind::dkInterbase, TDatabaseKind::dkFirebird},
                                                             {TNqDatabaseKind::dkMSSQL, TDatabaseKind::dkMSSQL},
                                                             {TNqDatabaseKind::dkOracle, TDatabaseKind::dkUnknown},
                                                             {TNqDatabaseKind::dkUnknown, TDatabaseKind::dkUnknown}};
  for (const auto& [kind, expected] : cases) {
    connection.SetDatabaseKind(kind);
    EXPECT_EQ(factory->DatabaseKind(), expected) << static_cast<int>(kind);
  }
}

TEST_F(Connectors, DatasetForSQLReadsRowsAndOutlivesItsReferences) {
  // Row 1 holds the text Ana and row 2 a null. The order by clause makes the steps below meet them
  // in that order.
  IPtr<ConnDataSet> rows = factory->DatasetForSQL(u"select ID, TXT from VALORES order by ID");
  ASSERT_TRUE(rows->Active());
  EXPECT_EQ(rows->FieldCount(), 2);
  EXPECT_TRUE(rows->Bof());
  EXPECT_EQ(rows->FieldByName(u"txt")->AsString(), u"Ana");
  rows->Next();
  EXPECT_EQ(rows->GetField(0)->AsInteger(), 2);
  EXPECT_TRUE(rows->GetField(1)->IsNull());
  rows->Next();
  EXPECT_TRUE(rows->Eof());
  // A missing name gives a null field here, while FieldByName raises. By index, two columns allow
  // only 0 and 1.
  EXPECT_FALSE(rows->FindField(u"NADA"));
  EXPECT_THROW(rows->FieldByName(u"NADA"), EDatabaseError);
  EXPECT_THROW(rows->GetField(2), EListError);

  // The factory's query stays while the dataset is held, also after the factory is let go.
  factory = nullptr;
  rows->First();
  EXPECT_EQ(rows->FieldByName(u"ID")->AsInteger(), 1);
  // Still one data set on the connection: the dataset adapter keeps the query alive although the
  // test has dropped the factory.
  EXPECT_EQ(connection_->DataSetCount(), 1);
  rows = nullptr;
  EXPECT_EQ(connection_->DataSetCount(), 0) << "the factory freed its queries";
}

TEST_F(Connectors, FailedStatementsFreeTheirQueryAndKeepTheQueryLayersMessage) {
  // The query is created before the open fails, so the error path must free it; the count of 0 at
  // the end checks this for both calls.
  const String openError = RaisedMessage([&] { factory->DatasetForSQL(u"select * from NAO_EXISTE"); });
  EXPECT_TRUE(ContainsStr(openError, u"No objeto: ")) << StringToUtf8(openError);
  const String execError = RaisedMessage([&] { factory->ExecSQL(u"delete from NAO_EXISTE"); });
  EXPECT_TRUE(ContainsStr(execError, u"No objeto: ")) << StringToUtf8(execError);
  // ExecSQL of the factory passes the query layer's message on unchanged. The trailing SQL line is
  // added only by ExecSQL of a query adapter.
  EXPECT_FALSE(ContainsStr(execError, u"\r\nSQL: ")) << StringToUtf8(execError);
  EXPECT_EQ(connection_->DataSetCount(), 0);
}

TEST_F(Connectors, TransactionsConnectFirstAndNest) {
  // Closed on purpose, to show that StartTransaction opens the connection itself.
  connection_->Close();
  ASSERT_FALSE(connection_->Connected());
  factory->StartTransaction();
  EXPECT_TRUE(connection_->Connected());
  EXPECT_TRUE(factory->InTransaction());
  // The result is 0 even for an insert that succeeds, so it must not be read as a number of rows.
  EXPECT_EQ(factory->ExecSQL(u"insert into VALORES (ID) values (3)"), 0);
  factory->StartTransaction();
  // The inner commit only leaves the inner level. The outer RollBack still removes row 3, which
  // the count of 0 below confirms.
  factory->Commit();  // inner
  EXPECT_TRUE(factory->InTransaction());
  factory->RollBack();
  EXPECT_FALSE(factory->InTransaction());
  EXPECT_EQ(Scalar("select count(*) from VALORES where ID = 3"), "0");
}

// ---- queries and parameters

TEST_F(Connectors, QueryBindsByNameAndRebuildsItsParametersForANewSQL) {
  IPtr<ConnQuery> query = factory->Query();
  // Blanks and line breaks around the text are trimmed. Parameters keep the spelling of the SQL
  // (num), yet are found in any case (NUM).
  query->SetSQL(u"  select TXT from VALORES where ID = :ID and NUM = :num\r\n");
  EXPECT_EQ(query->GetSQL(), u"select TXT from VALORES where ID = :ID and NUM = :num");
  ASSERT_EQ(query->ParamCount(), 2);
  EXPECT_EQ(query->Param(1)->Name(), u"num");
  query->ParamByName(u"id")->SetAsInteger(1);
  query->ParamByName(u"NUM")->SetAsInteger(10);
  IPtr<ConnDataSet> rows = query->Open();
  EXPECT_EQ(rows->GetField(0)->AsString(), u"Ana");

  // A new text discards the old parameters together with their values: ID is unknown afterwards
  // and index 1 is out of range.
  query->SetSQL(u"select TXT from VALORES where ID = :OUTRO");
  EXPECT_EQ(query->ParamCount(), 1);
  EXPECT_EQ(query->Param(0)->Name(), u"OUTRO");
  EXPECT_EQ(RaisedMessage([&] { query->ParamByName(u"ID"); }), u"Parameter 'ID' not found");
  EXPECT_THROW(query->Param(1), EListError);
}

TEST_F(Connectors, QueryOpenKeepsTheQueryWhileTheDatasetIsHeld) {
  IPtr<ConnQuery> query = factory->Query();
  query->SetSQL(u"select TXT from VALORES where ID = 1");
  IPtr<ConnDataSet> rows = query->Open();
  // The dataset must hold the query by itself, or the read below would use freed memory. Dropping
  // the dataset then frees the query too.
  query = nullptr;
  EXPECT_EQ(rows->FieldByName(u"TXT")->AsString(), u"Ana");
  rows = nullptr;
  EXPECT_EQ(connection_->DataSetCount(), 0);
}

TEST_F(Connectors, QueryExecSQLAddsTheStatementToTheError) {
  IPtr<ConnQuery> query = factory->Query();
  query->SetSQL(u"insert into VALORES (ID, TXT) values (:ID, :TXT)\r\n");
  query->ParamByName(u"ID")->SetAsInteger(3);
  query->ParamByName(u"TXT")->SetAsString(u"Bia");
  // As with the factory, success returns 0; the row itself is checked by reading it back.
  EXPECT_EQ(query->ExecSQL(), 0);
  EXPECT_EQ(Scalar("select TXT from VALORES where ID = 3"), "Bia");

  // The parameters keep their values after an execution, so the same call inserts ID 3 again and
  // violates the key.
  const String message = RaisedMessage([&] { query->ExecSQL(); });  // the key exists now
  // The statement is added with its parameter names, not their values, and without the line break
  // it was set with.
  EXPECT_TRUE(EndsStr(u"\r\nSQL: insert into VALORES (ID, TXT) values (:ID, :TXT)", message)) << StringToUtf8(message);
}

TEST_F(Connectors, ParameterTypesAreThoseSetThroughTheAdapter) {
  IPtr<ConnQuery> query = QueryWithParam();
  TNqLibQuery* adapter = dynamic_cast<TNqLibQuery*>(query.get());
  ASSERT_NE(adapter, nullptr);
  TNqParam* wrapped = adapter->Query()->ParamByName(u"P");
  // Sets the type behind the adapter's back. The adapter reports the type set through itself and
  // does not derive one from the wrapped parameter.
  wrapped->SetDataType(TNqFieldType::ftString);
  IPtr<IParam> param = query->ParamByName(u"P");
  EXPECT_EQ(param->GetDataType(), TDataType::dtUnknown) << "a fresh adapter knows no type";

  struct Case {
    TDataType type;
    TNqFieldType expected;
  };
  // Blob and memo both become ftBlob, so the wrapped type cannot tell them apart; that is why the
  // adapter has to remember its own.
  const Case cases[] = {{TDataType::dtString, TNqFieldType::ftString},   {TDataType::dtInteger, TNqFieldType::ftInteger},
                        {TDataType::dtDateTime, TNqFieldType::ftDateTime}, {TDataType::dtFloat, TNqFieldType::ftFloat},
                        {TDataType::dtBlob, TNqFieldType::ftBlob},         {TDataType::dtMemo, TNqFieldType::ftBlob}};
  for (const Case& c : cases) {
    param->SetDataType(c.type);
    EXPECT_EQ(wrapped->DataType(), c.expected) << static_cast<int>(c.type);
    EXPECT_EQ(param->GetDataType(), c.type);
  }
  // Large integers exist as a field type but are refused for parameters. dtMemo, the last type of
  // the loop above, must remain in place.
  for (TDataType bad : {TDataType::dtUnknown, TDataType::dtLargeInt}) {
    EXPECT_EQ(RaisedMessage([&] { param->SetDataType(bad); }), u"TDBParam.SetDataType DataType desconhecido");
    EXPECT_EQ(param->GetDataType(), TDataType::dtMemo) << "a refused type is not remembered";
  }

  // The value setters change the remembered type as well, so no separate SetDataType call is
  // needed.
  param->SetAsInteger(5);
  EXPECT_EQ(param->GetDataType(), TDataType::dtInteger);
  EXPECT_EQ(param->GetAsInteger(), 5);
  param->SetAsMemo(u"linha");
  EXPECT_EQ(param->GetDataType(), TDataType::dtMemo);
  EXPECT_EQ(param->GetAsMemo(), u"linha");
}

TEST_F(Connectors, BlobTextsKeepEveryByteAndAnEmptyOneIsNull) {
  IPtr<ConnQuery> query = QueryWithParam();
  IPtr<IParam> param = query->ParamByName(u"P");
  // Gives the parameter a value first, so that the null below can only come from the empty blob.
  param->SetAsString(u"x");
  param->SetAsBlob(u"");
  EXPECT_TRUE(param->IsNull());
  EXPECT_EQ(dynamic_cast<TNqLibQuery*>(query.get())->Query()->ParamByName(u"P")->DataType(), TNqFieldType::ftBlob);
  EXPECT_EQ(param->GetAsBlob(), u"");

  const String bytes = AllBytesText();
  param->SetAsBlob(bytes);
  EXPECT_EQ(param->GetAsBlob(), bytes);
  // Writing back what was read must change nothing, which a conversion applied in one direction
  // only would break.
  param->SetAsBlob(param->GetAsBlob());
  EXPECT_EQ(param->GetAsBlob(), bytes);

  query->ExecSQL();
  // Reads the column back as raw bytes through a separate query, past the adapter's text
  // conversion.
  TNqCustomQuery* check = NewQuery(u"select BIN from VALORES where ID = 2");
  check->Open();
  const RawByteString stored = check->FieldByName(u"BIN")->AsBinary();
  // Has to stop the test on a wrong size, since the loop below indexes all 256 bytes.
  ASSERT_EQ(stored.size(), 256u);
  // Where char is signed, byte 200 would read as -56, hence the cast before comparing with i.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(stored[i]), i);
}

TEST_F(Connectors, CopyValueTakesTypeAndValueFromAnotherParameter) {
  IPtr<ConnQuery> query = QueryWithParam();
  IPtr<IParam> target = query->ParamByName(u"P");
  struct Case {
    TDataType type;
    std::function<bool()> check;
  };
  // Each check reads the target through the getter of the copied type and expects the fixed value
  // of FakeParam.
  const Case cases[] = {
      {TDataType::dtString, [&] { return target->GetAsString() == u"texto"; }},
      {TDataType::dtInteger, [&] { return target->GetAsInteger() == 7; }},
      {TDataType::dtDateTime, [&] { return target->GetAsDateTime() == 45366.5; }},
      {TDataType::dtFloat, [&] { return target->GetAsFloat() == 2.5; }},
      {TDataType::dtBlob, [&] { return target->GetAsBlob() == u"blob"; }},
      {TDataType::dtMemo, [&] { return target->GetAsMemo() == u"memo"; }},
  };
  for (const Case& c : cases) {
    target->CopyValue(IPtr<IParam>(new FakeParam(c.type, false)));
    EXPECT_EQ(target->GetDataType(), c.type);
    EXPECT_TRUE(c.check()) << static_cast<int>(c.type);

    // The target still holds the value copied just above, so this shows that a null source clears
    // it and nevertheless passes on its type.
    target->CopyValue(IPtr<IParam>(new FakeParam(c.type, true)));
    EXPECT_TRUE(target->IsNull());
    EXPECT_EQ(target->GetDataType(), c.type);
  }
  // The two messages show two paths: a null source of a refused type fails in SetDataType, one
  // with a value fails in CopyValue itself.
  EXPECT_EQ(RaisedMessage([&] { target->CopyValue(IPtr<IParam>(new FakeParam(TDataType::dtLargeInt, true))); }),
            u"TDBParam.SetDataType DataType desconhecido");
  EXPECT_EQ(RaisedMessage([&] { target->CopyValue(IPtr<IParam>(new FakeParam(TDataType::dtLargeInt, false))); }),
            u"TDBParam.CopyValue DataType desconhecido.");

  // Between two adapters.
  IPtr<ConnQuery> other = QueryWithParam();
  other->ParamByName(u"P")->SetAsString(u"O'Neil");
  target->CopyValue(other->ParamByName(u"P"));
  EXPECT_EQ(target->GetAsString(), u"O'Neil");
}

TEST_F(Connectors, LoadFromFileReadsTheWholeFileAsBlobOrMemo) {
  const String path = CreateTempFile();
  // The zero byte is built as a string of length 1, because a "\0" literal would append nothing.
  // Text after it proves that reading does not stop there, and the line break must arrive
  // unchanged.
  const RawByteString content = StringToWin1252(u"Olá\r\nmundo") + std::string(1, '\0') + "\xFF";
  WriteFileBytes(path, content);
  IPtr<ConnQuery> query = QueryWithParam();
  IPtr<IParam> param = query->ParamByName(u"P");

  param->LoadFromFile(path, TDataType::dtBlob);
  EXPECT_EQ(param->GetDataType(), TDataType::dtBlob);
  EXPECT_EQ(param->GetAsBlob(), Win1252ToString(content));
  param->LoadFromFile(path, TDataType::dtMemo);
  EXPECT_EQ(param->GetDataType(), TDataType::dtMemo);
  EXPECT_EQ(param->GetAsMemo(), Win1252ToString(content));
  DeleteFile(path);
  // A missing file raises instead of giving an empty or null value.
  EXPECT_THROW(param->LoadFromFile(path, TDataType::dtBlob), EFOpenError);
}

// ---- fields

TEST(ConnectorFields, DataTypeMapsTheFieldsType) {
  // Owns the fields created in the table below and frees them at the end of the test.
  TComponent owner(nullptr);
  // Boolean and auto-increment fields count as integers, while large integers have a type of their
  // own.
  const std::pair<TNqField*, TDataType> cases[] = {
      {new TNqStringField(&owner), TDataType::dtString},     {new TNqIntegerField(&owner), TDataType::dtInteger},
      {new TNqBooleanField(&owner), TDataType::dtInteger},   {new TNqAutoIncField(&owner), TDataType::dtInteger},
      {new TNqFloatField(&owner), TDataType::dtFloat},       {new TNqDateTimeField(&owner), TDataType::dtDateTime},
      {new TNqBlobField(&owner), TDataType::dtBlob},         {new TNqLargeIntField(&owner), TDataType::dtLargeInt},
  };
  for (const auto& [field, expected] : cases) {
    IPtr<IField> adapter(new TNqLibField(field));
    EXPECT_EQ(adapter->DataType(), expected) << StringToUtf8(field->ClassName());
  }
  // A plain TNqField matches no known type. The adapter accepts it and raises only when the type
  // is asked for.
  IPtr<IField> unknown(new TNqLibField(new TNqField(&owner)));
  EXPECT_EQ(RaisedMessage([&] { unknown->DataType(); }), u"TNqLibField.DataType DataType desconhecido");
}

TEST_F(Connectors, FieldValuesComeFromTheDataset) {
  IPtr<ConnDataSet> rows = factory->DatasetForSQL(u"select * from VALORES where ID = 1");
  struct Case {
    const char16_t* name;
    TDataType type;
  };
  // The MEMO column reports dtBlob: a field does not tell text blobs from binary ones, although
  // its text can be read with AsString.
  const Case cases[] = {{u"ID", TDataType::dtInteger},     {u"TXT", TDataType::dtString}, {u"FLT", TDataType::dtFloat},
                        {u"DT", TDataType::dtDateTime},    {u"MEMO", TDataType::dtBlob},  {u"BIG", TDataType::dtLargeInt}};
  for (const Case& c : cases) EXPECT_EQ(rows->FieldByName(c.name)->DataType(), c.type) << StringToUtf8(c.name);
  EXPECT_EQ(rows->FieldByName(u"TXT")->FieldName(), u"TXT");
  // The same integer column is read as number, text and Variant, so the conversions must agree on
  // 10.
  EXPECT_EQ(rows->FieldByName(u"NUM")->AsInteger(), 10);
  EXPECT_EQ(rows->FieldByName(u"NUM")->AsString(), u"10");
  EXPECT_DOUBLE_EQ(rows->FieldByName(u"FLT")->AsFloat(), 2.5);
  EXPECT_EQ(rows->FieldByName(u"DT")->AsDateTime(), EncodeDateTime(2024, 3, 15, 10, 0, 0, 0));
  EXPECT_EQ(rows->FieldByName(u"MEMO")->AsString(), u"nota");
  EXPECT_EQ(rows->FieldByName(u"NUM")->Value(), Variant(10));
  EXPECT_FALSE(rows->IsEmpty());
  rows->Close();
  EXPECT_FALSE(rows->Active());
}
