// The dataset component over the test back end: opening with dynamic and declared fields,
// events, field lookups, InsertRecord, errors, the connection binding and the designer.
#include "framework/data/NqDataSet.h"

#include <gtest/gtest.h>

#include <memory>

#include "NqDataSetFixture.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/system/NqObserver.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"


// ---- opening and closing

TEST_F(DataSetFixture, OpeningWithoutDeclaredFieldsCreatesOneFieldPerColumnAndClosingFreesThem) {
  dataSet->Open();
  ASSERT_EQ(dataSet->FieldCount(), 3);
  EXPECT_TRUE(dataSet->DynamicFields());
  struct Expected {
    const char16_t* name;
    String className;
    TNqFieldType type;
  };
  // The column type decides the field class, and the order follows the back end's columns.
  const Expected expected[] = {{u"CODIGO", u"TNqIntegerField", TNqFieldType::ftInteger},
                               {u"NOME", u"TNqStringField", TNqFieldType::ftString},
                               {u"VALOR", u"TNqFloatField", TNqFieldType::ftFloat}};
  for (int i = 0; i < 3; ++i) {
    TNqField* field = dataSet->Fields()->GetField(i);
    EXPECT_EQ(field->FieldName(), expected[i].name);
    EXPECT_EQ(field->ClassName(), expected[i].className);
    EXPECT_EQ(field->DataType(), expected[i].type);
    // Dynamic fields belong to the dataset, whereas those made by Declare belong to the form. That
    // is why the component count of the dataset can show below that closing freed them.
    EXPECT_EQ(field->Owner(), dataSet);
    EXPECT_TRUE(field->IsLinked());
  }
  EXPECT_EQ(dataSet->FieldByName(u"NOME")->Size(), 30);

  // Writing through a field and reading it after Post shows that the link to the back end's column
  // works both ways.
  dataSet->Append();
  dataSet->FieldByName(u"NOME")->SetAsString(u"Ana");
  dataSet->Post();
  EXPECT_EQ(dataSet->FieldByName(u"NOME")->AsString(), u"Ana");

  dataSet->Close();
  EXPECT_EQ(dataSet->FieldCount(), 0);
  EXPECT_EQ(dataSet->ComponentCount(), 0) << "the dynamic field objects are freed";

  dataSet->Open();  // and they come back on the next open
  EXPECT_EQ(dataSet->FieldCount(), 3);
}

TEST_F(DataSetFixture, OpeningWithDeclaredFieldsCreatesNoneAndLinksThemByName) {
  // The lower-case name must still link to the column NOME.
  auto* nome = Declare<TNqStringField>(u"nome", 30);
  auto* extra = Declare<TNqStringField>(u"APELIDO");
  dataSet->Open();

  EXPECT_FALSE(dataSet->DynamicFields());
  ASSERT_EQ(dataSet->FieldCount(), 2);
  EXPECT_TRUE(nome->IsLinked());
  EXPECT_FALSE(extra->IsLinked()) << "no column of that name";
  // The back end receives the declared names as they were written and in order of declaration,
  // even the one without a column.
  EXPECT_EQ(backEnd->sincronized, (std::vector<String>{u"nome", u"APELIDO"}));

  dataSet->Append();
  nome->SetAsString(u"Bia");
  dataSet->Post();
  EXPECT_EQ(nome->AsString(), u"Bia");
  // Reading an unlinked field gives empty text and raises nothing.
  EXPECT_EQ(extra->AsString(), u"");

  dataSet->Close();
  EXPECT_EQ(dataSet->FieldCount(), 2) << "declared fields survive closing";
  EXPECT_TRUE(nome->IsLinked());
}

TEST_F(DataSetFixture, ActiveTwiceOpensOnceAndBeforeOpenFiresOnce) {
  RecordEvents();
  // The first call opens; the second call and Open find the dataset already active and must leave
  // no further events.
  dataSet->SetActive(true);
  dataSet->SetActive(true);
  dataSet->Open();
  EXPECT_EQ(events, (std::vector<String>{u"BeforeOpen", u"AfterOpen"}));
  EXPECT_TRUE(dataSet->Active());
}

TEST_F(DataSetFixture, ClosingFiresBeforeAndAfterCloseExceptWhileBeingDestroyed) {
  RecordEvents();
  dataSet->Open();
  dataSet->Close();
  EXPECT_EQ(events, (std::vector<String>{u"BeforeOpen", u"AfterOpen", u"BeforeClose", u"AfterClose"}));

  dataSet->Open();
  events.clear();
  // Marks the dataset as being destroyed without destroying it, so the close can be observed: it
  // still takes effect, but the handlers stay silent.
  dataSet->Destroying();
  dataSet->Close();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_TRUE(events.empty());
}

TEST_F(DataSetFixture, RowEventsReachThePublishedEventsInOrder) {
  dataSet->Open();
  // Recording starts after Open, which keeps BeforeOpen and AfterOpen out of the expected list.
  RecordEvents();
  dataSet->Append();
  dataSet->Post();
  dataSet->Edit();
  dataSet->Cancel();
  dataSet->Delete();
  // NewRecord comes between BeforeInsert and AfterInsert, so its handler runs before AfterInsert
  // sees the row.
  EXPECT_EQ(events, (std::vector<String>{u"BeforeInsert", u"NewRecord", u"AfterInsert", u"BeforePost", u"AfterPost",
                                         u"BeforeEdit", u"AfterEdit", u"BeforeCancel", u"AfterCancel",
                                         u"BeforeDelete", u"AfterDelete"}));
}

TEST_F(DataSetFixture, AFailedOpenKeepsTheErrorClassAndNamesTheObject) {
  backEnd->MemDataSet().columns.clear();  // the back end cannot open without columns
  const String identity = ComponentIdentity(dataSet);
  struct Case {
    String sqlText;
    String context;
  };
  // The SQL text is added on a line of its own when there is one; with an empty text the message
  // must end at the object's identity, with no trailing line break.
  for (const Case& c : {Case{u"", u"\rNo objeto " + identity},
                        Case{u"SELECT * FROM CLI", u"\rNo objeto " + identity + u"\r\nSELECT * FROM CLI"}}) {
    dataSet->sqlText = c.sqlText;
    try {
      dataSet->Open();
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
      // The context is compared as an ending because the back end's own message stands in front of
      // it.
      EXPECT_TRUE(EndsStr(c.context, e.Message())) << StringToUtf8(e.Message());
      EXPECT_TRUE(ContainsStr(e.Message(), u"Field definitions missing"));
    }
    // The second round calls Open on the same dataset, so the first failure must have left it
    // closed.
    EXPECT_FALSE(dataSet->Active());
  }
}

TEST_F(DataSetFixture, AFailureAfterTheBackEndOpenedLeavesTheDataSetClosed) {
  // A currency column has no field type here: the dynamic fields cannot be made.
  backEnd->MemDataSet().columns.push_back({u"PRECO", TFieldType::ftCurrency});
  // Three of the four columns could get a field, but a failure on the fourth must undo everything:
  // no field stays behind, and the back end is closed again too.
  EXPECT_THROW(dataSet->Open(), Exception);
  EXPECT_FALSE(dataSet->Active());
  EXPECT_FALSE(backEnd->GetActive());
  EXPECT_EQ(dataSet->FieldCount(), 0);
}

TEST_F(DataSetFixture, LoadedPreparesAndLinksTheDeclaredFieldsWithoutOpening) {
  auto* codigo = Declare<TNqIntegerField>(u"CODIGO");
  EXPECT_FALSE(codigo->IsLinked()) << "the closed back end has no fields yet";
  // Loading and Loaded play the reading of a form. Loaded has to link the fields while the dataset
  // stays closed.
  dataSet->Loading();
  dataSet->Loaded();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_TRUE(codigo->IsLinked());
}

// ---- fields

TEST_F(DataSetFixture, FieldLookupsIgnoreCaseAndFieldByNameNamesTheDataSet) {
  Declare<TNqIntegerField>(u"CODIGO");
  Declare<TNqStringField>(u"NOME", 30);
  EXPECT_EQ(dataSet->FindField(u"codigo"), dataSet->Fields()->GetField(0));
  EXPECT_EQ(dataSet->FieldIndex(u"Nome"), 1);
  EXPECT_EQ(dataSet->FieldIndex(u"XYZ"), -1);
  EXPECT_EQ(dataSet->FindField(u"XYZ"), nullptr);
  EXPECT_EQ(MessageOf([&] { dataSet->FieldByName(u"XYZ"); }), u"Clientes: Field 'XYZ' not found");
  // The prefix in the message is the dataset's name; without a name the separator has to go too.
  dataSet->SetName(u"");
  EXPECT_EQ(MessageOf([&] { dataSet->FieldByName(u"XYZ"); }), u"Field 'XYZ' not found");
  EXPECT_THROW(dataSet->FieldByName(u"XYZ"), EDatabaseError);
}

TEST_F(DataSetFixture, GetFieldListSplitsAtSemicolonsAndRaisesForAnUnknownName) {
  auto* codigo = Declare<TNqIntegerField>(u"CODIGO");
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  std::vector<TNqField*> list;
  // The blank after the semicolon is not part of the name, so this finds NOME.
  dataSet->GetFieldList(&list, u"CODIGO; NOME");
  EXPECT_EQ(list, (std::vector<TNqField*>{codigo, nome}));
  // A null list is allowed and leaves a pure check of the names. The trailing semicolon must not
  // count as an empty, unknown name.
  dataSet->GetFieldList(nullptr, u" nome ;");
  EXPECT_EQ(MessageOf([&] { dataSet->GetFieldList(&list, u"CODIGO;XYZ"); }), u"Clientes: Field 'XYZ' not found");
}

TEST_F(DataSetFixture, FieldNamesAndFieldInfosComeInListOrder) {
  // Declared in the reverse of the column order, so that the list order and the column order can
  // be told apart.
  Declare<TNqFloatField>(u"VALOR");
  Declare<TNqIntegerField>(u"CODIGO");
  TStringList names;
  // An entry left from before has to be replaced, not added to.
  names.Add(u"old");
  dataSet->GetFieldNames(&names);
  EXPECT_EQ(names.ToStringArray(), (std::vector<String>{u"VALOR", u"CODIGO"}));
  EXPECT_EQ(dataSet->FieldList()->ToStringArray(), (std::vector<String>{u"VALOR", u"CODIGO"}));

  dataSet->Open();
  // NOME has no declared field, so this answer comes from the back end's column definitions.
  // DefaultFields below likewise gives three entries in column order although two fields are
  // declared.
  const TNqFieldInfo nome = dataSet->GetFieldInfoByName(u"NOME");
  EXPECT_EQ(nome.DataType, TNqFieldType::ftString);
  EXPECT_EQ(nome.Size, 30);
  const TNqFieldInfos infos = dataSet->DefaultFields();
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].FieldName, u"CODIGO");
  EXPECT_EQ(infos[2].DataType, TNqFieldType::ftFloat);
  EXPECT_EQ(dataSet->FieldDefIndex(u"VALOR"), 2);
  EXPECT_EQ(dataSet->FieldDefIndex(u"XYZ"), -1);
}

TEST_F(DataSetFixture, GetNqFieldFindsTheFieldOfABackEndField) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  Declare<TNqStringField>(u"APELIDO");  // unlinked: skipped without error
  dataSet->Open();
  EXPECT_EQ(dataSet->GetNqField(backEnd->FindField(u"NOME")), nome);
  // The column exists but no field was declared for it, which gives null and no error.
  EXPECT_EQ(dataSet->GetNqField(backEnd->FindField(u"VALOR")), nullptr);
}

TEST_F(DataSetFixture, InsertRecordFillsTheFirstFieldsInOrderAndPosts) {
  Declare<TNqIntegerField>(u"CODIGO");
  Declare<TNqStringField>(u"NOME", 30);
  Declare<TNqFloatField>(u"VALOR");
  dataSet->Open();
  // Values are matched by position: 7 goes to CODIGO, Caio to NOME and 2.5 to VALOR. The row is
  // posted at once, so the dataset is back in browse state.
  dataSet->InsertRecord({7, u"Caio", 2.5});
  EXPECT_EQ(dataSet->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(backEnd->GetRecordCount(), 1);
  EXPECT_EQ(dataSet->FieldByName(u"CODIGO")->AsInteger(), 7);
  EXPECT_EQ(dataSet->FieldByName(u"NOME")->AsString(), u"Caio");
  EXPECT_EQ(dataSet->FieldByName(u"VALOR")->AsFloat(), 2.5);

  dataSet->InsertRecord({8});  // fewer values leave the other fields null
  EXPECT_TRUE(dataSet->FieldByName(u"NOME")->IsNull());

  // Four values for three fields: the call must fail without leaving a half-made row, so the state
  // is browse and the count is still 2.
  EXPECT_THROW(dataSet->InsertRecord({1, u"a", 1.0, u"too many"}), EListError);
  EXPECT_EQ(dataSet->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(backEnd->GetRecordCount(), 2);
}

TEST_F(DataSetFixture, ClearFieldsNeedsEditOrInsert) {
  dataSet->Open();
  dataSet->InsertRecord({1, u"Ana"});
  // InsertRecord has posted its row and left the dataset browsing, so clearing is refused until
  // Edit.
  EXPECT_EQ(MessageOf([&] { dataSet->ClearFields(); }), u"NqLib2: ClearFields - DataSet not in Edit or Insert mode");
  dataSet->Edit();
  dataSet->ClearFields();
  EXPECT_TRUE(dataSet->FieldByName(u"NOME")->IsNull());
}

TEST_F(DataSetFixture, BookmarksFiltersAndNavigationPassThrough) {
  dataSet->Open();
  for (int i = 1; i <= 3; ++i) dataSet->InsertRecord({i, u"N" + IntToStr(i)});
  dataSet->First();
  dataSet->Next();
  // First and Next lead to row 2, which the bookmark has to find again after the move to the end.
  const TBytes second = dataSet->Bookmark();
  dataSet->Last();
  EXPECT_TRUE(dataSet->Eof() || dataSet->FieldByName(u"CODIGO")->AsInteger() == 3);
  dataSet->SetBookmark(second);
  EXPECT_EQ(dataSet->FieldByName(u"CODIGO")->AsInteger(), 2);
  // MoveBy returns the steps really taken: from row 2 of 3 just one is left, so asking for 5 gives
  // 1.
  EXPECT_EQ(dataSet->MoveBy(5), 1);
  EXPECT_TRUE(dataSet->Locate(u"NOME", Variant(u"N1"), {}));
  EXPECT_EQ(dataSet->FieldByName(u"CODIGO")->AsInteger(), 1);

  dataSet->SetFilter(u"CODIGO > 1");
  dataSet->SetFiltered(true);
  EXPECT_TRUE(dataSet->Filtered());
  EXPECT_EQ(dataSet->Filter(), u"CODIGO > 1");
  // Locate had stopped at row 1, which the filter now hides; the first visible row is 2.
  dataSet->First();
  EXPECT_EQ(dataSet->FieldByName(u"CODIGO")->AsInteger(), 2);
  dataSet->SetFilterOptions(TNqFilterOptions{TNqFilterOption::foCaseInsensitive});
  EXPECT_TRUE(dataSet->FilterOptions().Contains(TNqFilterOption::foCaseInsensitive));
}

TEST_F(DataSetFixture, ASetBookmarkErrorIsPrefixedWithTheDataSetName) {
  dataSet->Open();
  dataSet->InsertRecord({1});
  // These bytes did not come from Bookmark, so the back end refuses them, and the dataset puts its
  // name and the method in front of that error.
  const String message = MessageOf([&] { dataSet->SetBookmark(TBytes{9, 9, 9}); });
  EXPECT_TRUE(StartsStr(u"Clientes.SetBookmark: ", message)) << StringToUtf8(message);
}

TEST_F(DataSetFixture, TheBaseRecordCountRaises) {
  // The base class does not count rows itself, and the message names the method that a derived
  // class has to supply.
  EXPECT_EQ(MessageOf([&] { dataSet->RecordCount(); }), u"TNqDataSet.GetRecordCount");
}

// ---- listener

TEST_F(DataSetFixture, CalculatedFieldPassesFireOnCalcFieldsThenTheObservers) {
  std::vector<String> calls;
  dataSet->OnCalcFields = [&](TNqDataSet* sender) {
    EXPECT_EQ(sender, dataSet);
    calls.push_back(u"OnCalcFields");
  };
  // Its address is what gets registered as the observer; the value is never read.
  int observer = 0;
  dataSet->NotifierSubject()->RegisterObserver(&observer, [&](TNqNotification& n) {
    EXPECT_EQ(n.Sender, dataSet);
    EXPECT_EQ(n.Arguments, 0);
    calls.push_back(u"observer");
  }, u"CalculateFields");
  // The pass is started directly, so no open dataset or calculated field is needed. The order in
  // the list shows that the event handler runs before the observers.
  dataSet->DoCalcFields();
  EXPECT_EQ(calls, (std::vector<String>{u"OnCalcFields", u"observer"}));
}

TEST_F(DataSetFixture, OnFilterRecordIsNotCalledForADataSetWithoutFields) {
  int calls = 0;
  dataSet->OnFilterRecord = [&](TNqDataSet*, bool& accept) {
    ++calls;
    accept = false;
  };
  bool accept = true;
  // The handler would set accept to false, so a value still true proves that it was skipped.
  dataSet->DoFilterRecord(accept);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(accept);

  // One declared field is enough for the handler to be called, even though the dataset is still
  // closed.
  Declare<TNqIntegerField>(u"CODIGO");
  dataSet->DoFilterRecord(accept);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(accept);
}

TEST_F(DataSetFixture, FilterRecordThroughTheBackEndHidesRows) {
  Declare<TNqIntegerField>(u"CODIGO");
  dataSet->Open();
  for (int i = 1; i <= 4; ++i) dataSet->InsertRecord({i});
  // The handler reads the field through the dataset, so during filtering the field must show the
  // row under test. Of the rows 1 to 4, the remainder check keeps 2 and 4.
  dataSet->OnFilterRecord = [](TNqDataSet* ds, bool& accept) { accept = ds->FieldByName(u"CODIGO")->AsInteger() % 2 == 0; };
  dataSet->SetFiltered(true);
  dataSet->First();
  std::vector<int> seen;
  while (!dataSet->Eof()) {
    seen.push_back(dataSet->FieldByName(u"CODIGO")->AsInteger());
    dataSet->Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 4}));
}

TEST_F(DataSetFixture, GetFieldInfoKindGivesTheKindOfTheNamedField) {
  auto* total = Declare<TNqFloatField>(u"TOTAL");
  total->SetCalculated(true);
  // Starts as a kind other than the expected one, so a call that changed nothing would be noticed.
  TFieldInfoKind kind = TFieldInfoKind::fikData;
  dataSet->GetFieldInfoKind(u"total", kind);
  EXPECT_EQ(kind, TFieldInfoKind::fikCalculated);
  EXPECT_THROW(dataSet->GetFieldInfoKind(u"XYZ", kind), EDatabaseError);
}

TEST_F(DataSetFixture, UpdateRecordAndBlobSqlHooks) {
  TUpdateAction action = TUpdateAction::uaFail;
  // Without a handler the caller's action must come back unchanged.
  dataSet->DoUpdateRecord(TUpdateKind::ukInsert, action);
  EXPECT_EQ(action, TUpdateAction::uaFail);
  dataSet->OnUpdateRecord = [](TNqDataSet*, TUpdateKind kind, TUpdateAction& a) {
    if (kind == TUpdateKind::ukInsert) a = TUpdateAction::uaApplied;
  };
  dataSet->DoUpdateRecord(TUpdateKind::ukInsert, action);
  EXPECT_EQ(action, TUpdateAction::uaApplied);
  String sql = u"SELECT 1";
  // No handler is set for this hook, so the statement passes through as it was.
  dataSet->DoGenerateBlobFieldsSql(sql);
  EXPECT_EQ(sql, u"SELECT 1");
}

// ---- connection

TEST_F(DataSetFixture, AConnectionNameWithoutConnectionBindsWhenTheConnectionAppears) {
  FakeConnections connections;
  dataSet->SetConnectionName(u"FinanceiroBD");
  EXPECT_EQ(dataSet->ConnectionName(), u"FinanceiroBD");
  // The dataset keeps the name, but the back end does not get it while no connection of that name
  // exists.
  EXPECT_EQ(backEnd->connectionName, u"");

  TNqServerConnection* server = connections.Add(u"FinanceiroBD");
  EXPECT_EQ(dataSet->GetServer(), server);
  EXPECT_EQ(server->DataSetCount(), 1);
  EXPECT_EQ(backEnd->connectionName, u"FinanceiroBD");
  // Bound is not the same as connected: the server is known here but has not been opened.
  EXPECT_FALSE(dataSet->ServerConnected());
  server->Open();
  EXPECT_TRUE(dataSet->ServerConnected());
}

TEST_F(DataSetFixture, SetServerMovesTheRegistrationAndTakesTheName) {
  FakeConnections connections;
  TNqServerConnection* first = connections.Add(u"A");
  TNqServerConnection* second = connections.Add(u"B");
  dataSet->SetServer(first);
  EXPECT_EQ(dataSet->ConnectionName(), u"A");
  // Changing the name alone moves the registration as well: the count of the first connection
  // falls to 0 and that of the second rises to 1.
  dataSet->SetConnectionName(u"B");
  EXPECT_EQ(dataSet->Server(), second);
  EXPECT_EQ(first->DataSetCount(), 0);
  EXPECT_EQ(second->DataSetCount(), 1);
  EXPECT_EQ(backEnd->connectionName, u"B");

  // Taking the server away also clears the name, on the dataset and on the back end, so nothing
  // remains that could bind again by name.
  dataSet->SetServer(nullptr);
  EXPECT_EQ(dataSet->ConnectionName(), u"");
  EXPECT_EQ(backEnd->connectionName, u"");
  EXPECT_EQ(second->DataSetCount(), 0);

  dataSet->SetServer(second);
  // The connection outlives the dataset here, so a registration left behind would point to a freed
  // object.
  delete dataSet;  // destruction unregisters
  dataSet = nullptr;
  EXPECT_EQ(second->DataSetCount(), 0);
}

TEST_F(DataSetFixture, ADataSetCreatedByCodeHasNoConnection) {
  FakeConnections connections;
  connections.Add(u"FinanceiroBD");
  // A connection exists, but a dataset that was given neither a server nor a name must not pick it
  // up by itself.
  EXPECT_EQ(dataSet->GetServer(), nullptr);
  EXPECT_FALSE(dataSet->ServerConnected());
}

// ---- designer

TEST_F(DataSetFixture, AFieldKindChangeUnderADesignerIsBracketedWithStateWrites) {
  auto* total = Declare<TNqFloatField>(u"VALOR");
  dataSet->Open();
  // The designer attaches itself to the dataset in its constructor, and deleting it below detaches
  // it again.
  new TNqDataSetDesigner(dataSet);
  ASSERT_NE(dataSet->Designer(), nullptr);
  total->SetFieldKind(TNqFieldKind::fkInternalCalc);
  EXPECT_EQ(total->FieldKind(), TNqFieldKind::fkInternalCalc);
  // Changing the kind on an open dataset takes the state to inactive and back, which gives two
  // events. The controls must be enabled again afterwards.
  EXPECT_EQ(dataSet->dataEvents, (std::vector<TDataEvent>{TDataEvent::deUpdateState, TDataEvent::deUpdateState}))
      << "dsInactive, then dsBrowse again";
  EXPECT_FALSE(dataSet->ControlsDisabled());

  delete dataSet->Designer();
  EXPECT_EQ(dataSet->Designer(), nullptr);
  // Drops the two events from above, so the empty list shows that the change without a designer
  // wrote no state.
  dataSet->dataEvents.clear();
  total->SetFieldKind(TNqFieldKind::fkData);
  EXPECT_TRUE(dataSet->dataEvents.empty());
}

// ---- destruction

TEST_F(DataSetFixture, DestructionFreesTheFieldsAndUnbindsTheDataSources) {
  Declare<TNqIntegerField>(u"CODIGO");
  Declare<TNqStringField>(u"NOME", 30);
  auto* dataSource = new TNqDataSource(form.get());
  dataSource->SetDataSet(dataSet);
  dataSet->Open();
  const int before = form->ComponentCount();
  // The fields belong to the form, yet the dataset's destructor must free them and the form's
  // count must drop with them. The data source survives and has to lose its pointer to the
  // dataset.
  delete dataSet;
  dataSet = nullptr;
  EXPECT_EQ(form->ComponentCount(), before - 3) << "the dataset and its two fields";
  EXPECT_EQ(dataSource->DataSet(), nullptr);
}
