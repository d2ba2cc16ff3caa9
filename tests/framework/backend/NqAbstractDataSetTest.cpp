/*
 * Tests a back end that wraps a TDataSet and hands out its fields as untyped handles. Data set
 * events travel outwards to a listener, and field events to a listener set per field, while reads
 * and writes travel inwards through a handle that is cast to the field class the operation needs.
 * Getters give the back end a chance to answer before they read the field. Most tests work on an
 * in-memory table whose columns are declared by the fixture, but which has to be created before
 * rows can be added. They then compare recorded calls, stored values or exact error messages.
 */
#include "framework/backend/NqAbstractDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TestBackEnd.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/TypedFields.h"

namespace {

// Returns a fixed text when nothing is thrown, so a comparison with an expected message fails
// readably. Exceptions that do not derive from Exception pass through to the test framework.
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

// Keeps order and repeats, so a test can compare an exact sequence of the events it names while
// others in between are ignored.
std::vector<String> Only(const std::vector<String>& calls, const std::set<String>& names) {
  std::vector<String> kept;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(kept), [&](const String& c) { return names.count(c) > 0; });
  return kept;
}

// A back end over ID (integer), NOME (string 30), VALOR (float), DATA (date-time), ATIVO
// (Boolean), TOTAL (64-bit), PRECO (BCD) and FOTO (blob), with a recording listener.
class AbstractDataSetFixture : public ::testing::Test {
 protected:
  // The columns are only declared here. The table stays closed until a test creates it, so a test
  // can still add fields or change listeners first.
  void SetUp() override {
    backEnd = IPtr<TestBackEnd>(new TestBackEnd);
    listener = IPtr<RecordingListener>(new RecordingListener);
    listener->dataSet = backEnd->GetDataSet();
    // The count lives in the listener itself, so this second pointer made from the raw one shares
    // ownership with the fixture's.
    backEnd->SetListener(IPtr<IDataSetListener>(listener.get()));
    backEnd->MemDataSet().columns = {
        {u"ID", TFieldType::ftInteger},   {u"NOME", TFieldType::ftString, 30}, {u"VALOR", TFieldType::ftFloat},
        {u"DATA", TFieldType::ftDateTime}, {u"ATIVO", TFieldType::ftBoolean},  {u"TOTAL", TFieldType::ftLargeint},
        {u"PRECO", TFieldType::ftBCD, 4},  {u"FOTO", TFieldType::ftBlob},
    };
  }

  // Opens the table with rows ID 1..count, NOME "N<id>".
  void OpenWithRows(int count) {
    // Only ID and NOME are filled; the other six columns stay null, which the null tests rely on.
    backEnd->MemDataSet().CreateDataSet();
    for (int id = 1; id <= count; ++id) {
      backEnd->Append();
      backEnd->SetFieldValueAsInteger(F(u"ID"), id);
      backEnd->SetFieldValueAsString(F(u"NOME"), u"N" + IntToStr(id));
      backEnd->Post();
    }
    // Makes the rows the unchanged baseline, so that an edit later has "N1" as its old value and
    // does not count as part of an insert.
    backEnd->MemDataSet().MergeChangeLog();
    backEnd->First();
    // Opening and filling raise many events; clearing them leaves each test with only those it
    // causes itself.
    listener->calls.clear();
  }

  // Looks the handle up afresh on each call, so it stays right after fields have been rebuilt. An
  // unknown name raises EDatabaseError.
  TFieldLink F(const String& name) { return backEnd->GetFieldByName(name); }
  // The handle is the field object seen through a base class, and this cast does not check it.
  TField* FieldObject(const String& name) { return static_cast<TField*>(F(name)); }

  IPtr<TestBackEnd> backEnd;
  IPtr<RecordingListener> listener;
};

}  // namespace

// ---- events

TEST(AbstractDataSetEvents, UnidirectionalDataSetGetsOnlyCalculationScrollRefreshAndOpenEvents) {
  struct Case {
    bool uniDirectional;
    bool editingEvents;
  };
  // Both kinds are built without opening a table: the handlers are attached during construction,
  // and the constructor's flag decides which.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    IPtr<TestBackEnd> backEnd(new TestBackEnd(c.uniDirectional));
    TDataSet* ds = backEnd->GetDataSet();
    for (const TDataSetNotifyEvent* e :
         {&ds->BeforeInsert, &ds->AfterInsert, &ds->BeforeEdit, &ds->AfterEdit, &ds->BeforePost, &ds->AfterPost,
          &ds->BeforeCancel, &ds->AfterCancel, &ds->BeforeDelete, &ds->AfterDelete, &ds->OnNewRecord})
      EXPECT_EQ(static_cast<bool>(*e), c.editingEvents);
    // Filtering goes with the editing events and is left unhooked on a unidirectional data set.
    EXPECT_EQ(static_cast<bool>(ds->OnFilterRecord), c.editingEvents);
    for (const TDataSetNotifyEvent* e : {&ds->OnCalcFields, &ds->BeforeScroll, &ds->AfterScroll, &ds->BeforeRefresh,
                                         &ds->AfterRefresh, &ds->AfterOpen})
      EXPECT_TRUE(static_cast<bool>(*e));
    // These two stay unassigned in both modes, so a listener cannot expect to be told about them.
    EXPECT_FALSE(static_cast<bool>(ds->BeforeOpen));
    EXPECT_FALSE(static_cast<bool>(ds->AfterClose));
  }
}

TEST_F(AbstractDataSetFixture, DataSetEventsReachTheListener) {
  backEnd->MemDataSet().CreateDataSet();
  // Creating the table also opens it, which raises the event once.
  EXPECT_EQ(Only(listener->calls, {u"AfterOpen"}), std::vector<String>{u"AfterOpen"});

  listener->calls.clear();
  backEnd->Append();
  backEnd->SetFieldValueAsInteger(F(u"ID"), 1);
  backEnd->Post();
  // NewRecord comes between BeforeInsert and AfterInsert, so defaults filled in there are already
  // present when AfterInsert arrives.
  EXPECT_EQ(Only(listener->calls, {u"BeforeInsert", u"NewRecord", u"AfterInsert", u"BeforePost", u"AfterPost"}),
            (std::vector<String>{u"BeforeInsert", u"NewRecord", u"AfterInsert", u"BeforePost", u"AfterPost"}));

  listener->calls.clear();
  backEnd->Edit();
  backEnd->Cancel();
  backEnd->Insert();
  backEnd->Cancel();
  // Cancelling an insert raises the same pair as cancelling an edit. NewRecord and AfterInsert
  // also occur, but are not in the set and so drop out.
  EXPECT_EQ(Only(listener->calls, {u"BeforeEdit", u"AfterEdit", u"BeforeCancel", u"AfterCancel", u"BeforeInsert"}),
            (std::vector<String>{u"BeforeEdit", u"AfterEdit", u"BeforeCancel", u"AfterCancel", u"BeforeInsert",
                                 u"BeforeCancel", u"AfterCancel"}));

  // A second row is needed so that there is somewhere to scroll to. The cursor is left on it, so
  // First and Next are both real moves, with one pair of events each.
  backEnd->Append();
  backEnd->SetFieldValueAsInteger(F(u"ID"), 2);
  backEnd->Post();
  listener->calls.clear();
  backEnd->First();
  backEnd->Next();
  EXPECT_EQ(Only(listener->calls, {u"BeforeScroll", u"AfterScroll"}),
            (std::vector<String>{u"BeforeScroll", u"AfterScroll", u"BeforeScroll", u"AfterScroll"}));

  listener->calls.clear();
  backEnd->Delete();
  EXPECT_EQ(Only(listener->calls, {u"BeforeDelete", u"AfterDelete"}),
            (std::vector<String>{u"BeforeDelete", u"AfterDelete"}));

  listener->calls.clear();
  backEnd->GetDataSet()->Refresh();
  EXPECT_EQ(Only(listener->calls, {u"BeforeRefresh", u"AfterRefresh"}),
            (std::vector<String>{u"BeforeRefresh", u"AfterRefresh"}));
}

TEST_F(AbstractDataSetFixture, FilterAndCalculationEventsReachTheListener) {
  OpenWithRows(3);
  // Fields can be added only while the data set is closed, and once one is added by hand the
  // columns need field objects of their own as well.
  backEnd->Close();
  backEnd->UpdateFieldDefs();  // persistent data fields for every column
  // The data set given as owner frees the field. Ownership alone does not attach it, hence the
  // SetDataSet call below.
  auto* calc = new TIntegerField(backEnd->GetDataSet());
  calc->SetFieldName(u"DOBRO");
  calc->SetFieldKind(TFieldKind::fkCalculated);
  calc->SetDataSet(backEnd->GetDataSet());
  backEnd->Open();
  // Only the presence of the event is checked, because how often fields are calculated depends on
  // how records are buffered.
  EXPECT_FALSE(Only(listener->calls, {u"CalcFields"}).empty());

  // Tells the listener which record to reject. It is set before filtering is switched on, so the
  // first pass already uses it.
  listener->hideField = u"ID";
  listener->hideValue = 2;
  listener->calls.clear();
  backEnd->SetFiltered(true);
  EXPECT_FALSE(Only(listener->calls, {u"FilterRecord"}).empty());
  std::vector<std::int32_t> ids;
  for (backEnd->First(); !backEnd->Eof(); backEnd->Next()) ids.push_back(backEnd->GetFieldValueAsInteger(F(u"ID")));
  // Row 2 is rejected by the listener alone; no filter expression has been set.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 3}));
}

TEST_F(AbstractDataSetFixture, AfterOpenGoesToTheOverride) {
  // The override does not call the inherited method, and that is what keeps the event from the
  // listener.
  class OwnAfterOpen : public TestBackEnd {
   public:
    int opened = 0;

   protected:
    void DataSetAfterOpen(TDataSet&) override { ++opened; }
  };
  IPtr<OwnAfterOpen> own(new OwnAfterOpen);
  // The fixture's own back end shares this listener but is never opened here, so it cannot add an
  // AfterOpen of its own.
  own->SetListener(IPtr<IDataSetListener>(listener.get()));
  own->MemDataSet().columns = {{u"ID", TFieldType::ftInteger}};
  own->MemDataSet().CreateDataSet();
  EXPECT_EQ(own->opened, 1);
  EXPECT_TRUE(Only(listener->calls, {u"AfterOpen"}).empty());
}

TEST_F(AbstractDataSetFixture, EventsWithoutAListenerReachNobody) {
  // The fixture still holds the listener, so its call list can be examined after the back end has
  // let go of it.
  backEnd->SetListener(nullptr);
  EXPECT_EQ(backEnd->GetListener(), nullptr);
  OpenWithRows(2);
  backEnd->Edit();
  backEnd->Post();
  // OpenWithRows empties the list at its end, so this covers the Edit and the Post.
  EXPECT_TRUE(listener->calls.empty());
  // With nobody to ask, a field counts as a plain data field.
  EXPECT_EQ(backEnd->AskListener(u"ID"), TFieldInfoKind::fikData);
}

TEST_F(AbstractDataSetFixture, ListenerIsHeldWithAReference) {
  EXPECT_EQ(backEnd->GetListener().get(), listener.get());
  const int count = listener->RefCount();
  backEnd->SetListener(nullptr);
  // The count falls by exactly one: the back end gives up its own reference and leaves the
  // fixture's.
  EXPECT_EQ(listener->RefCount(), count - 1);
  listener->kinds[u"SALDO"] = TFieldInfoKind::fikCalculated;
  backEnd->SetListener(IPtr<IDataSetListener>(listener.get()));
  EXPECT_EQ(backEnd->AskListener(u"SALDO"), TFieldInfoKind::fikCalculated);
  // ID has no entry in the listener's kinds, and it is reported as a data field.
  EXPECT_EQ(backEnd->AskListener(u"ID"), TFieldInfoKind::fikData);
}

// ---- field listeners

TEST_F(AbstractDataSetFixture, FieldEventsReachTheFieldListener) {
  OpenWithRows(1);
  IPtr<RecordingFieldListener> fieldListener(new RecordingFieldListener);
  const int count = fieldListener->RefCount();
  // Since the back end takes no reference, the caller must keep the listener alive for as long as
  // the field can raise events.
  backEnd->SetFieldListener(F(u"NOME"), fieldListener.get());
  EXPECT_EQ(fieldListener->RefCount(), count);  // kept without a reference

  backEnd->Edit();
  backEnd->SetFieldValueAsString(F(u"NOME"), u"Ana");
  // Validate comes before Change, so a listener can object before the new value is announced.
  EXPECT_EQ(Only(fieldListener->calls, {u"Validate", u"Change"}), (std::vector<String>{u"Validate", u"Change"}));

  fieldListener->calls.clear();
  backEnd->SetFieldText(F(u"NOME"), u"Bia");
  EXPECT_EQ(backEnd->GetFieldValueAsString(F(u"NOME")), u"Bia");  // stored before the listener hears of it
  // Only the last call is compared, as storing the text can raise Validate and Change ahead of it.
  EXPECT_EQ(fieldListener->calls.back(), u"SetText(Bia)");
  backEnd->Post();
}

TEST_F(AbstractDataSetFixture, FieldTextComesFromTheListenerOrTheField) {
  OpenWithRows(1);
  IPtr<RecordingFieldListener> fieldListener(new RecordingFieldListener);
  backEnd->SetFieldListener(F(u"NOME"), fieldListener.get());
  TField* nome = FieldObject(u"NOME");

  EXPECT_EQ(backEnd->GetFieldText(F(u"NOME")), u"N1");  // not handled: the field's own text
  fieldListener->handle = true;
  EXPECT_EQ(backEnd->GetFieldText(F(u"NOME")), u"listener/edit");
  // The same listener method serves both texts: GetFieldText asks for the edit form and
  // DisplayText for the display form.
  EXPECT_EQ(nome->DisplayText(), u"listener/display");
  // Three calls for three reads: the first is recorded although the listener declined to handle
  // it.
  EXPECT_EQ(fieldListener->calls, (std::vector<String>{u"GetText(edit)", u"GetText(edit)", u"GetText(display)"}));
}

TEST_F(AbstractDataSetFixture, FieldTextWithoutAFieldListenerFails) {
  OpenWithRows(1);
  backEnd->SetFieldName(F(u"NOME"), u"fldNome");
  // Setting a null listener still hooks the field's events. A field on which this was never called
  // returns its own text instead of failing.
  backEnd->SetFieldListener(F(u"NOME"), nullptr);
  EXPECT_EQ(MessageOf([&] { backEnd->GetFieldText(F(u"NOME")); }), u"TNqAbstractDataSet.OnFieldGetText(fldNome");
  // Changes and text writes simply have nobody to tell.
  backEnd->Edit();
  backEnd->SetFieldText(F(u"NOME"), u"x");
  EXPECT_EQ(backEnd->GetFieldValueAsString(F(u"NOME")), u"x");
  backEnd->Post();
}

// ---- values

TEST_F(AbstractDataSetFixture, UnboundHandlesGiveEmptyValuesWithoutAskingTheBackEnd) {
  OpenWithRows(1);
  // Has the name of a real column but belongs to no data set, so a lookup by name in place of a
  // check on the handle would wrongly find a value.
  TIntegerField loose(nullptr);
  loose.SetFieldName(u"ID");
  for (TFieldLink handle : {static_cast<TFieldLink>(&loose), static_cast<TFieldLink>(nullptr)}) {
    // An answer is laid out for each handle; a getter that consulted the back end would return 99
    // instead of an empty value.
    backEnd->answers[handle] = 99;
    EXPECT_TRUE(backEnd->GetFieldValue(handle).IsNull());
    EXPECT_EQ(backEnd->GetFieldValueAsString(handle), u"");
    EXPECT_EQ(backEnd->GetFieldValueAsInteger(handle), 0);
    EXPECT_EQ(backEnd->GetFieldValueAsLargeInt(handle), 0);
    EXPECT_EQ(backEnd->GetFieldValueAsFloat(handle), 0.0);
    EXPECT_EQ(backEnd->GetFieldValueAsDateTime(handle), 0.0);
    EXPECT_FALSE(backEnd->GetFieldValueAsBoolean(handle));
    EXPECT_TRUE(backEnd->GetFieldIsNull(handle));
    EXPECT_EQ(backEnd->GetFieldText(handle), u"");
    EXPECT_TRUE(backEnd->GetFieldDateTimeAsVariant(handle).IsNull());
  }
  // The getters turn back before the back end is asked at all, rather than asking and dropping the
  // answer.
  EXPECT_EQ(backEnd->tryGetCalls, 0);
}

TEST_F(AbstractDataSetFixture, GettersAskTheBackEndFirst) {
  OpenWithRows(1);
  backEnd->Edit();
  backEnd->SetFieldValueAsFloat(F(u"VALOR"), 2.5);
  // Larger than 2147483647, so a detour through 32 bits would change it.
  backEnd->SetFieldValueAsLargeInt(F(u"TOTAL"), 5000000000LL);
  backEnd->SetFieldValue(F(u"ATIVO"), true);
  // A date-time counts days, so the .5 is noon; it shows that the time of day survives.
  backEnd->SetFieldValueAsDateTime(F(u"DATA"), 45000.5);
  backEnd->Post();

  // Declining: the field's own values.
  EXPECT_EQ(backEnd->GetFieldValue(F(u"ID")), Variant(1));
  EXPECT_EQ(backEnd->GetFieldValueAsString(F(u"NOME")), u"N1");
  EXPECT_EQ(backEnd->GetFieldValueAsInteger(F(u"ID")), 1);
  EXPECT_EQ(backEnd->GetFieldValueAsLargeInt(F(u"TOTAL")), 5000000000LL);
  EXPECT_EQ(backEnd->GetFieldValueAsFloat(F(u"VALOR")), 2.5);
  EXPECT_EQ(backEnd->GetFieldValueAsDateTime(F(u"DATA")), 45000.5);
  EXPECT_TRUE(backEnd->GetFieldValueAsBoolean(F(u"ATIVO")));
  // A declined question counts too, which shows that the back end was asked before the field was
  // read.
  EXPECT_GT(backEnd->tryGetCalls, 0);

  // Answering: the back end's values.
  for (const char16_t* name : {u"ID", u"NOME", u"VALOR", u"DATA", u"ATIVO", u"TOTAL"}) backEnd->answers[F(name)] = 7;
  // One integer answer serves each getter in its own type: 7, "7", 7.0 and, being non-zero, true.
  EXPECT_EQ(backEnd->GetFieldValue(F(u"ID")), Variant(7));
  EXPECT_EQ(backEnd->GetFieldValueAsString(F(u"NOME")), u"7");
  EXPECT_EQ(backEnd->GetFieldValueAsInteger(F(u"ID")), 7);
  EXPECT_EQ(backEnd->GetFieldValueAsLargeInt(F(u"TOTAL")), 7);
  EXPECT_EQ(backEnd->GetFieldValueAsFloat(F(u"VALOR")), 7.0);
  EXPECT_EQ(backEnd->GetFieldValueAsDateTime(F(u"DATA")), 7.0);
  EXPECT_TRUE(backEnd->GetFieldValueAsBoolean(F(u"ATIVO")));
  // Null test, text and the date Variant always read the field itself.
  EXPECT_FALSE(backEnd->GetFieldIsNull(F(u"ID")));
  // NOME still has the answer 7 laid out, yet the text is the stored one.
  EXPECT_EQ(backEnd->GetFieldText(F(u"NOME")), u"N1");
  const Variant date = backEnd->GetFieldDateTimeAsVariant(F(u"DATA"));
  // The Variant keeps its date kind instead of turning into a plain number.
  EXPECT_EQ(date.Kind(), VarKind::Date);
  EXPECT_EQ(date.ToDate(), 45000.5);
}

TEST_F(AbstractDataSetFixture, NullsAndClearing) {
  OpenWithRows(1);
  EXPECT_TRUE(backEnd->GetFieldIsNull(F(u"DATA")));
  // A null date gives a null Variant, not day zero, which would be a valid date.
  EXPECT_TRUE(backEnd->GetFieldDateTimeAsVariant(F(u"DATA")).IsNull());
  backEnd->Edit();
  // Clearing is a write and needs the row in edit state; the Cancel below restores the name.
  backEnd->ClearField(F(u"NOME"));
  EXPECT_TRUE(backEnd->GetFieldIsNull(F(u"NOME")));
  backEnd->Cancel();
}

TEST_F(AbstractDataSetFixture, OldAndNewValues) {
  OpenWithRows(1);
  backEnd->Edit();
  backEnd->SetFieldValueAsString(F(u"NOME"), u"novo");
  // Both values are read before Post, while the pending edit still sets them apart. The old one is
  // the baseline left by OpenWithRows.
  EXPECT_EQ(backEnd->GetFieldOldValue(F(u"NOME")), Variant(u"N1"));
  EXPECT_EQ(backEnd->GetFieldNewValue(F(u"NOME")), Variant(u"novo"));
  backEnd->Post();
}

TEST_F(AbstractDataSetFixture, OperationsThatNeedAFieldClass) {
  OpenWithRows(1);
  // The 64-bit getter wants a 64-bit field. ID is refused although its value would fit.
  EXPECT_THROW(backEnd->GetFieldValueAsLargeInt(F(u"ID")), EInvalidCast);
  // The row is put in edit state first, so the failure below comes from the field's class and not
  // from a write to a browsing data set.
  backEnd->Edit();
  EXPECT_THROW(backEnd->SetFieldValueAsLargeInt(F(u"ID"), 1), EInvalidCast);
  backEnd->Cancel();
  // Refused for a string field, though the blob test further down uses it on FOTO.
  EXPECT_THROW(backEnd->GetFieldModified(F(u"NOME")), EInvalidCast);
  EXPECT_THROW(backEnd->SetFieldEditFormat(F(u"NOME"), u"0.00"), EInvalidCast);
  EXPECT_THROW(backEnd->SetFieldDisplayValues(F(u"ID"), u"S;N"), EInvalidCast);
  // A handle can be any TObject as far as the compiler knows, so a wrong one is found only by the
  // cast at run time.
  TObject notAField;
  EXPECT_THROW(backEnd->SetFieldValue(&notAField, 1), EInvalidCast);
  EXPECT_THROW(backEnd->GetFieldValue(&notAField), EInvalidCast);

  backEnd->SetFieldEditFormat(F(u"VALOR"), u"0.00");
  EXPECT_EQ(static_cast<TFloatField*>(F(u"VALOR"))->EditFormat(), u"0.00");
  // The text for true comes first, then the text for false.
  backEnd->SetFieldDisplayValues(F(u"ATIVO"), u"Sim;Não");
  // ATIVO is still null here, and null shows as empty text rather than as "Não".
  EXPECT_EQ(backEnd->GetFieldText(F(u"ATIVO")), u"");
  backEnd->Edit();
  backEnd->SetFieldValue(F(u"ATIVO"), true);
  EXPECT_EQ(backEnd->GetFieldValueAsString(F(u"ATIVO")), u"Sim");
  backEnd->Post();
}

TEST_F(AbstractDataSetFixture, DisplayFormatOnlyForNumbersAndDates) {
  OpenWithRows(1);
  backEnd->SetFieldDisplayFormat(F(u"VALOR"), u"#,##0.00");
  backEnd->SetFieldDisplayFormat(F(u"ID"), u"000");
  backEnd->SetFieldDisplayFormat(F(u"DATA"), u"dd/mm/yyyy");
  // The format is a property of each concrete class, so the test casts to three different ones to
  // read it back.
  EXPECT_EQ(static_cast<TFloatField*>(F(u"VALOR"))->DisplayFormat(), u"#,##0.00");
  EXPECT_EQ(static_cast<TIntegerField*>(F(u"ID"))->DisplayFormat(), u"000");
  EXPECT_EQ(static_cast<TDateTimeField*>(F(u"DATA"))->DisplayFormat(), u"dd/mm/yyyy");
  // A string field has no display format; the message gives the class of the field, not its name.
  EXPECT_EQ(MessageOf([&] { backEnd->SetFieldDisplayFormat(F(u"NOME"), u"x"); }),
            u"SetFieldDisplayFormat: classe não suportada: TStringField");
}

// ---- bounds

TEST_F(AbstractDataSetFixture, IntegerBoundsNeedAnIntegerField) {
  OpenWithRows(1);
  backEnd->SetFieldMinValue(F(u"ID"), -5);
  backEnd->SetFieldMaxValue(F(u"ID"), 50);
  auto* id = static_cast<TIntegerField*>(F(u"ID"));
  EXPECT_EQ(id->MinValue(), -5);
  EXPECT_EQ(id->MaxValue(), 50);
  // The message quotes the component name rather than the column name, so the field gets a known
  // one first.
  backEnd->SetFieldName(F(u"TOTAL"), u"fldTotal");
  EXPECT_EQ(MessageOf([&] { backEnd->SetFieldMaxValue(F(u"TOTAL"), 1); }),
            u"Type mismatch for field 'fldTotal', expecting: TIntegerField actual: TLargeintField.");
  EXPECT_THROW(backEnd->SetFieldMinValue(F(u"NOME"), 1), Exception);
}

TEST_F(AbstractDataSetFixture, LargeIntBounds) {
  OpenWithRows(1);
  struct Case {
    std::int64_t value;
    // The low 32 bits are kept without a range check: 2147483648 is 0x80000000, which reads as
    // INT32_MIN, and 0x100000005 leaves 5.
    std::int32_t stored;  // on the 32-bit field
  };
  const std::vector<Case> cases = {
      {50, 50},
      {2147483647LL, 2147483647},
      {2147483648LL, INT32_MIN},
      {0x100000005LL, 5},
      {-1, -1},
  };
  auto* id = static_cast<TIntegerField*>(F(u"ID"));
  auto* total = static_cast<TLargeintField*>(F(u"TOTAL"));
  for (const Case& c : cases) {
    backEnd->SetFieldMaxValueLargeInt(F(u"ID"), c.value);
    backEnd->SetFieldMinValueLargeInt(F(u"ID"), c.value);
    EXPECT_EQ(id->MaxValue(), c.stored) << c.value;
    EXPECT_EQ(id->MinValue(), c.stored) << c.value;
    backEnd->SetFieldMaxValueLargeInt(F(u"TOTAL"), c.value);
    // The 64-bit field takes the same values whole, so the narrowing belongs to the 32-bit field
    // alone.
    EXPECT_EQ(total->MaxValue(), c.value);
  }
  // Bounds are properties of the field object, so one without a data set will do. A smallint field
  // is accepted like an integer field.
  TSmallintField small(nullptr);
  backEnd->SetFieldMaxValueLargeInt(&small, 100);
  EXPECT_EQ(small.MaxValue(), 100);
  backEnd->SetFieldName(F(u"VALOR"), u"fldValor");
  // The message names only the 64-bit class as expected, although 32-bit fields are accepted as
  // well.
  EXPECT_EQ(MessageOf([&] { backEnd->SetFieldMinValueLargeInt(F(u"VALOR"), 1); }),
            u"Type mismatch for field 'fldValor', expecting: TLargeintField actual: TFloatField.");
}

TEST_F(AbstractDataSetFixture, DoubleBounds) {
  OpenWithRows(1);
  backEnd->SetFieldMaxValueDouble(F(u"VALOR"), 1.23456);
  backEnd->SetFieldMinValueDouble(F(u"VALOR"), -1.5);
  auto* valor = static_cast<TFloatField*>(F(u"VALOR"));
  EXPECT_EQ(valor->MaxValue(), 1.23456);
  EXPECT_EQ(valor->MinValue(), -1.5);

  backEnd->SetFieldMaxValueDouble(F(u"PRECO"), 1.23456);
  backEnd->SetFieldMinValueDouble(F(u"PRECO"), -2.5);
  auto* preco = static_cast<TBCDField*>(F(u"PRECO"));
  // The raw value counts ten-thousandths: 1.23456 becomes 12345.6 and is rounded to 12346, while
  // the float field above keeps the full value.
  EXPECT_EQ(preco->MaxValue().Raw(), 12346);  // 1.2346
  EXPECT_EQ(preco->MinValue().Raw(), -25000);

  // Other classes are left alone.
  EXPECT_NO_THROW(backEnd->SetFieldMaxValueDouble(F(u"NOME"), 1.5));
  // Unlike the integer setters, which raise a type mismatch, this one skips a class it does not
  // handle, and the bound stays 0.
  EXPECT_NO_THROW(backEnd->SetFieldMinValueDouble(F(u"ID"), 1.5));
  EXPECT_EQ(static_cast<TIntegerField*>(F(u"ID"))->MinValue(), 0);
}

// ---- field properties

TEST_F(AbstractDataSetFixture, FieldPropertiesAreWritten) {
  backEnd->MemDataSet().CreateDataSet();
  // Definition properties such as size are changed on a closed data set, so the table is closed
  // and given persistent fields before the cases run.
  backEnd->Close();
  backEnd->UpdateFieldDefs();
  TField* nome = FieldObject(u"NOME");
  TMemDataSet lookup(nullptr);
  // The name identifies the case in a failure message, since all cases run through one loop.
  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<bool()> check;
  };
  const std::vector<Case> cases = {
      {"visible", [&] { backEnd->SetFieldVisible(nome, false); }, [&] { return !nome->Visible(); }},
      {"read-only", [&] { backEnd->SetFieldReadOnly(nome, true); }, [&] { return nome->ReadOnly(); }},
      {"edit mask", [&] { backEnd->SetFieldEditMask(nome, u"999"); }, [&] { return nome->EditMask() == u"999"; }},
      {"label", [&] { backEnd->SetFieldDisplayLabel(nome, u"Nome"); }, [&] { return nome->DisplayLabel() == u"Nome"; }},
      {"alignment", [&] { backEnd->SetFieldAlignment(nome, TAlignment::taCenter); },
       [&] { return nome->Alignment() == TAlignment::taCenter; }},
      {"tag", [&] { backEnd->SetFieldTag(nome, 42); }, [&] { return nome->Tag() == 42; }},
      {"index", [&] { backEnd->SetFieldIndex(nome, 0); }, [&] { return nome->Index() == 0; }},
      {"required", [&] { backEnd->SetFieldRequired(nome, true); }, [&] { return nome->Required(); }},
      {"name", [&] { backEnd->SetFieldName(nome, u"fldNome"); }, [&] { return nome->Name() == u"fldNome"; }},
      {"size", [&] { backEnd->SetFieldSize(nome, 40); }, [&] { return nome->Size() == 40; }},
      {"width", [&] { backEnd->SetFieldDisplayWidth(nome, 12); }, [&] { return nome->DisplayWidth() == 12; }},
      {"key fields", [&] { backEnd->SetFieldKeyFields(nome, u"ID"); }, [&] { return nome->KeyFields() == u"ID"; }},
      {"lookup dataset", [&] { backEnd->SetFieldLookupDataset(nome, &lookup); },
       [&] { return nome->LookupDataSet() == &lookup; }},
      {"lookup keys", [&] { backEnd->SetFieldLookupKeyFields(nome, u"COD"); },
       [&] { return nome->LookupKeyFields() == u"COD"; }},
      {"lookup result", [&] { backEnd->SetFieldLookupResultField(nome, u"DESCR"); },
       [&] { return nome->LookupResultField() == u"DESCR"; }},
  };
  // Each check follows its own write at once. The cases all change one field and nothing is reset,
  // so a new case meets the settings of those before it.
  for (const Case& c : cases) {
    c.write();
    EXPECT_TRUE(c.check()) << c.what;
  }
  // Index 0 moved NOME ahead of ID, and access by position follows the new order.
  EXPECT_EQ(backEnd->GetField(0), static_cast<TFieldLink>(nome));
  // The lookup table is local and goes away before the fixture's field does, so the field must not
  // keep pointing to it.
  backEnd->SetFieldLookupDataset(nome, nullptr);
}

TEST_F(AbstractDataSetFixture, FieldKindIsConverted) {
  // No table is created here: the kind can be set on a field that has no column behind it.
  auto* extra = new TIntegerField(backEnd->GetDataSet());
  extra->SetFieldName(u"EXTRA");
  extra->SetDataSet(backEnd->GetDataSet());
  backEnd->SetFieldKind(extra, TFieldInfoKind::fikInternalCalc);
  // The back end has its own enumeration of kinds, and each value is turned into the data set's
  // counterpart.
  EXPECT_EQ(extra->FieldKind(), TFieldKind::fkInternalCalc);
  backEnd->SetFieldKind(extra, TFieldInfoKind::fikCalculated);
  EXPECT_EQ(extra->FieldKind(), TFieldKind::fkCalculated);
}

// ---- descriptions

TEST_F(AbstractDataSetFixture, FieldDescriptions) {
  backEnd->MemDataSet().CreateDataSet();
  // Set on the field object itself, which matters below: the description by index reports it and
  // the one by name does not.
  FieldObject(u"NOME")->SetOrigin(u"CLIENTE.NOME");
  EXPECT_EQ(backEnd->GetFieldCount(), 8);
  const TFieldInfo byIndex = backEnd->xGetFieldInfo(1);
  EXPECT_EQ(byIndex.FieldName, u"NOME");
  EXPECT_EQ(byIndex.DataType, TFieldInfoType::fitString);
  EXPECT_EQ(byIndex.Size, 30);
  EXPECT_EQ(byIndex.Origin, u"CLIENTE.NOME");

  // Names are matched without regard to case, and the description gives the column's own spelling.
  const TFieldInfo byName = backEnd->xGetFieldInfoByName(u"nome");
  EXPECT_EQ(byName.FieldName, u"NOME");
  EXPECT_EQ(byName.DataType, TFieldInfoType::fitString);
  EXPECT_EQ(byName.Size, 30);
  EXPECT_EQ(byName.Origin, u"");

  // An unknown name gives a blank description instead of an exception, so callers have to test the
  // name or the type.
  const TFieldInfo missing = backEnd->xGetFieldInfoByName(u"NADA");
  EXPECT_EQ(missing.FieldName, u"");
  EXPECT_EQ(missing.DataType, TFieldInfoType::fitUnknown);
  EXPECT_EQ(missing.Size, 0);
  EXPECT_EQ(missing.Origin, u"");

  const TFieldInfos all = backEnd->DefaultFields();
  // Stops the test on a wrong count, because the loop below uses the same index for the expected
  // types.
  ASSERT_EQ(all.size(), 8u);
  // The list follows the column order. PRECO, a BCD column, is described as a float, just like
  // VALOR.
  const std::vector<TFieldInfoType> types = {TFieldInfoType::fitInteger, TFieldInfoType::fitString,
                                             TFieldInfoType::fitFloat,   TFieldInfoType::fitDateTime,
                                             TFieldInfoType::fitBoolean, TFieldInfoType::fitLargeInt,
                                             TFieldInfoType::fitFloat,   TFieldInfoType::fitBlob};
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].FieldName, backEnd->MemDataSet().columns[i].name);
    EXPECT_EQ(all[i].DataType, types[i]);
  }

  // Eight fields have positions 0 to 7, so 8 is the first one out of range.
  EXPECT_THROW(backEnd->GetField(8), EListError);
  // FindField answers null for an unknown name, whereas GetFieldByName raises.
  EXPECT_EQ(backEnd->FindField(u"NADA"), nullptr);
  EXPECT_THROW(backEnd->GetFieldByName(u"NADA"), EDatabaseError);
}

TEST(AbstractDataSetDescriptions, TypesWithoutCounterpartCannotBeDescribed) {
  // Each type gets a fresh back end with a single column, so the failure can only come from that
  // type.
  for (const auto& [type, name] : {std::pair{TFieldType::ftCurrency, u"Currency"}, std::pair{TFieldType::ftDate, u"Date"}}) {
    IPtr<TestBackEnd> backEnd(new TestBackEnd);
    backEnd->MemDataSet().columns = {{u"X", type}};
    backEnd->MemDataSet().CreateDataSet();
    EXPECT_EQ(MessageOf([&] { backEnd->xGetFieldInfo(0); }),
              String(u"FieldDataTypeToFieldInfoType: Tipo inválido ") + name);
    // A known name with such a type raises, unlike an unknown name, which only gives a blank
    // description.
    EXPECT_THROW(backEnd->xGetFieldInfoByName(u"X"), Exception);
    EXPECT_THROW(backEnd->DefaultFields(), Exception);
  }
}

TEST_F(AbstractDataSetFixture, UpdateFieldDefsOfThePlainDataSetRemovesTheFields) {
  backEnd->MemDataSet().CreateDataSet();
  backEnd->Close();
  auto* extra = new TIntegerField(backEnd->GetDataSet());
  extra->SetFieldName(u"EXTRA");
  extra->SetDataSet(backEnd->GetDataSet());
  // The qualified name bypasses the override in TestBackEnd, which builds fields, and runs the
  // base version, which removes them and adds none.
  backEnd->TNqAbstractDataSet::UpdateFieldDefs();
  EXPECT_EQ(backEnd->GetFieldCount(), 0);
}

// ---- navigation, filter, bookmarks

TEST_F(AbstractDataSetFixture, NavigationAndState) {
  EXPECT_FALSE(backEnd->GetActive());
  OpenWithRows(3);
  EXPECT_TRUE(backEnd->GetActive());
  EXPECT_TRUE(backEnd->Bof());
  backEnd->Last();
  EXPECT_EQ(backEnd->GetFieldValueAsInteger(F(u"ID")), 3);
  backEnd->Prior();
  // Record numbers start at 1, so one step back from the third row is 2.
  EXPECT_EQ(backEnd->GetRecNo(), 2);
  // The first Next only reaches the third row; it takes the second, with nowhere left to go, to
  // set Eof.
  backEnd->Next();
  backEnd->Next();
  EXPECT_TRUE(backEnd->Eof());
  backEnd->SetRecNo(1);
  EXPECT_EQ(backEnd->GetFieldValueAsInteger(F(u"ID")), 1);

  // The calls nest: after two disables and one enable the controls are still off, and they need an
  // enable for each disable.
  backEnd->DisableControls();
  backEnd->DisableControls();
  backEnd->EnableControls();
  EXPECT_TRUE(backEnd->ControlsDisabled());
  backEnd->EnableControls();
  EXPECT_FALSE(backEnd->ControlsDisabled());

  backEnd->Close();
  EXPECT_FALSE(backEnd->GetActive());
  backEnd->Open();
  EXPECT_TRUE(backEnd->GetActive());
}

TEST_F(AbstractDataSetFixture, BookmarksFiltersAndFilterOptions) {
  OpenWithRows(3);
  backEnd->SetRecNo(2);
  const TBytes bookmark = backEnd->GetBookmark();
  EXPECT_FALSE(bookmark.empty());
  // Moves away first, so that the return to row 2 is the work of the bookmark.
  backEnd->First();
  backEnd->SetBookmark(bookmark);
  EXPECT_EQ(backEnd->GetFieldValueAsInteger(F(u"ID")), 2);

  // The stored name is "N3", so the lower-case text matches only with the case-insensitive option
  // set below.
  backEnd->SetFilter(u"NOME = 'n3'");
  EXPECT_EQ(backEnd->GetFilter(), u"NOME = 'n3'");
  backEnd->SetFilterOptions({TNqFilterOption::foCaseInsensitive});
  // The back end's option set is translated into the data set's own type and back again; both
  // directions are checked.
  EXPECT_TRUE(backEnd->GetDataSet()->FilterOptions().Contains(TFilterOption::foCaseInsensitive));
  EXPECT_EQ(backEnd->GetFilterOptions(), TNqFilterOptions{TNqFilterOption::foCaseInsensitive});
  backEnd->SetFiltered(true);
  EXPECT_TRUE(backEnd->GetFiltered());
  // Goes to the first row that passes the filter, which is the third row of the table.
  backEnd->First();
  EXPECT_EQ(backEnd->GetFieldValueAsInteger(F(u"ID")), 3);
}

// ---- blobs

TEST_F(AbstractDataSetFixture, BlobStreams) {
  OpenWithRows(1);
  TMemoryStream out;
  // Bytes put in beforehand show that the copy adds to the stream instead of replacing what it
  // holds.
  out.WriteBuffer("ab");
  backEnd->CopyBlobFieldBinaryDataToStream(F(u"FOTO"), &out);  // null: nothing written
  EXPECT_EQ(out.DataString(), "ab");

  backEnd->Edit();
  EXPECT_FALSE(backEnd->GetFieldModified(F(u"FOTO")));
  TMemoryStream in;
  // The length is given explicitly because the data starts with a zero byte, at which a plain C
  // string would end.
  in.WriteBuffer(std::string_view("\x00\x01\xff", 3));
  // Writing leaves the position at the end, so the stream is rewound before it serves as a source.
  in.SetPosition(0);
  backEnd->CopyStreamBinaryDataToBlobField(F(u"FOTO"), &in);
  // The flag is set by the load itself, before the row is posted.
  EXPECT_TRUE(backEnd->GetFieldModified(F(u"FOTO")));
  backEnd->Post();

  backEnd->CopyBlobFieldBinaryDataToStream(F(u"FOTO"), &out);
  // Two bytes from before plus three from the blob make five; the length is given because of the
  // zero byte inside.
  EXPECT_EQ(out.DataString(), std::string("ab\x00\x01\xff", 5));

  TObject* id = F(u"ID");
  // The message is built from the object's identity, as ID was given no component name. Both copy
  // directions make the same check and report it alike.
  const String expected = u"BlobField requerido: \"" + ObjectIdentity(id) + u"\"";
  EXPECT_EQ(MessageOf([&] { backEnd->CopyBlobFieldBinaryDataToStream(id, &out); }), expected);
  EXPECT_EQ(MessageOf([&] { backEnd->CopyStreamBinaryDataToBlobField(id, &in); }), expected);
}
