// The data source: binding to a dataset, the platform link, notify listeners and editors,
// storing and retrieving, the modified flag and the field lookups through a data source.
#include "framework/data/NqDataSource.h"

#include <gtest/gtest.h>

#include "NqDataSetFixture.h"
#include "SessionLogCapture.h"
#include "framework/data/NqDataSet.h"
#include "framework/system/NqUtils.h"
#include "platform/db/DataSet.h"

namespace {

// A grid: records the events its data source relays.
class TestGrid : public TComponent, public TNqDataSourceNotifyListener {
 public:
  // The log is borrowed, not owned. Grids given the same log write into one sequence, which lets a
  // test check the order across grids.
  TestGrid(TComponent* owner, std::vector<String>* log, String name)
      : TComponent(owner), log_(log), name_(std::move(name)) {}
  // Only deAfterOpen is told apart; whatever else arrives is recorded as BeforeClose. For a grid
  // named g1 an opening gives "g1 AfterOpen Clientes".
  void EventTriggered(TNqDataSetEvent event, TNqDataSet* sender) override {
    log_->push_back(name_ + (event == deAfterOpen ? u" AfterOpen " : u" BeforeClose ") + sender->Name());
  }

 private:
  std::vector<String>* log_;
  String name_;
};

// A control with its adapter: records the adapter's calls.
class TestControl : public TComponent {
 public:
  class Adapter : public TNqDataSourceEditor {
   public:
    // The adapter is a member of the control it points back to, so the pointer stays valid for the
    // adapter's whole life.
    explicit Adapter(TestControl* control) : control_(control) {}
    void RetrieveField() override { control_->log_->push_back(control_->Name() + u" Retrieve"); }
    void StoreField() override { control_->log_->push_back(control_->Name() + u" Store"); }
    // Names the control behind the adapter. The tests rely on this link twice: Editors() returns
    // the control rather than the adapter, and destroying the control takes the editor out of the
    // list.
    TComponent* DataSourceNeedsComponentRef() override { return control_; }

   private:
    TestControl* control_;
  };

  // The adapter is built before log_ is set, because it is declared first. That works because its
  // constructor only stores the pointer; log_ and the name are read later, when a store or
  // retrieve call comes in.
  TestControl(TComponent* owner, std::vector<String>* log, const String& name)
      : TComponent(owner), adapter(this), log_(log) {
    SetName(name);
  }
  Adapter adapter;

 private:
  std::vector<String>* log_;
};

// Adds a data source and an event log to the dataset fixture. The data source starts unbound, so
// each test chooses when to bind it, and listeners or editors can be registered before or after
// that.
class DataSourceFixture : public DataSetFixture {
 protected:
  void SetUp() override {
    DataSetFixture::SetUp();
    dataSource = new TNqDataSource(form.get());
    dataSource->SetName(u"dsClientes");
  }
  TNqDataSource* dataSource = nullptr;
  std::vector<String> log;
};

}  // namespace

// ---- binding

TEST_F(DataSourceFixture, BindingFollowsTheDataSetAndItsPlatformDataSet) {
  dataSource->SetDataSet(dataSet);
  EXPECT_EQ(dataSource->DataSet(), dataSet);
  EXPECT_EQ(dataSet->FirstDataSource(), dataSource);
  // The qualified call reaches the platform base class's own DataSet, which must hold the back
  // end's platform dataset rather than the TNqDataSet.
  EXPECT_EQ(dataSource->TDataSource::DataSet(), backEnd->GetDataSet());

  auto* other = new TestDataSet(form.get(), IPtr<IDataSet>(new ColumnsOnlyBackEnd));
  // Rebinds without clearing first: the one call has to unhook the old dataset as well as hook up
  // the new one.
  dataSource->SetDataSet(other);
  EXPECT_EQ(dataSet->FirstDataSource(), nullptr);
  EXPECT_EQ(other->FirstDataSource(), dataSource);
  EXPECT_EQ(dataSource->TDataSource::DataSet(), other->GetVCLDataSet());

  dataSource->SetDataSet(nullptr);
  EXPECT_EQ(other->FirstDataSource(), nullptr);
  EXPECT_EQ(dataSource->TDataSource::DataSet(), nullptr);
}

TEST_F(DataSourceFixture, AValueThatIsNoNqDataSetClearsTheBindingAndRaises) {
  dataSource->SetDataSet(dataSet);
  // A plain component is accepted by the compiler as an argument, so the type can only be refused
  // at run time.
  auto* stranger = new TComponent(form.get());
  stranger->SetName(u"Estranho");
  const String expected = ComponentIdentity(dataSource) + u".DataSet espera um TNqDataSet, " +
                          ComponentIdentity(stranger) + u" não é compatível";
  // The data source was bound before this call. The refusal does not keep that earlier binding:
  // after the exception both sides are empty.
  EXPECT_EQ(MessageOf([&] { dataSource->SetDataSet(stranger); }), expected);
  EXPECT_EQ(dataSource->DataSet(), nullptr);
  EXPECT_EQ(dataSet->FirstDataSource(), nullptr);
}

TEST_F(DataSourceFixture, EitherSideGoingAwayEndsTheBinding) {
  dataSource->SetDataSet(dataSet);
  delete dataSource;
  EXPECT_EQ(dataSet->FirstDataSource(), nullptr);

  // The fixture's pointer was left dangling by the delete above, so it gets a new data source for
  // the opposite case, where the dataset goes first.
  dataSource = new TNqDataSource(form.get());
  dataSource->SetDataSet(dataSet);
  delete dataSet;
  // The fixture member would otherwise still point to the freed dataset.
  dataSet = nullptr;
  EXPECT_EQ(dataSource->DataSet(), nullptr);
  EXPECT_EQ(dataSource->TDataSource::DataSet(), nullptr);
}

TEST_F(DataSourceFixture, ThePlatformDataSourceSeesTheBackEndsStates) {
  dataSource->SetDataSet(dataSet);
  int stateChanges = 0;
  dataSource->OnStateChange = [&](TObject*) { ++stateChanges; };
  dataSet->Open();
  EXPECT_EQ(dataSource->State(), TDataSetState::dsBrowse);
  dataSet->Append();
  EXPECT_EQ(dataSource->State(), TDataSetState::dsInsert);
  // One change for the opening and one for the append are the least to expect. The check is a
  // lower bound, so further notifications on the way do not fail it.
  EXPECT_GE(stateChanges, 2);
}

TEST_F(DataSourceFixture, GetNqFieldAndTheFieldLookupsGoThroughTheDataSet) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  dataSet->Open();
  TNqField* found = nullptr;
  // Without a dataset, or without a data source at all, the lookup answers false instead of
  // raising.
  EXPECT_FALSE(FindDataSourceField(dataSource, u"NOME", found)) << "no dataset yet";
  EXPECT_FALSE(FindDataSourceField(nullptr, u"NOME", found));
  dataSource->SetDataSet(dataSet);
  // Goes from the platform field back to the TNqField that is linked to it.
  EXPECT_EQ(dataSource->GetNqField(nome->FieldLink()), nome);
  EXPECT_TRUE(FindDataSourceField(dataSource, u"nome", found));
  EXPECT_EQ(found, nome);
  EXPECT_EQ(DataSourceFieldByName(dataSource, u"NOME"), nome);
  // Unlike FindDataSourceField, this lookup reports an unknown name by raising.
  EXPECT_EQ(MessageOf([&] { DataSourceFieldByName(dataSource, u"XYZ"); }), u"Campo \"XYZ\" não encontrado!");
}

// ---- notify listeners

TEST_F(DataSourceFixture, OpeningAndClosingReachTheNotifyListenersInOrder) {
  auto* first = new TestGrid(form.get(), &log, u"g1");
  auto* second = new TestGrid(form.get(), &log, u"g2");
  dataSource->AddToNotifyList(first);
  dataSource->AddToNotifyList(second);
  // A repeated listener and a null one are both ignored, so four calls leave a count of 2.
  dataSource->AddToNotifyList(first);
  dataSource->AddToNotifyList(nullptr);
  EXPECT_EQ(dataSource->NotifyListCount(), 2);
  dataSource->SetDataSet(dataSet);

  dataSet->Open();
  dataSet->Close();
  // For each event the listeners are called in the order they were added, g1 before g2.
  EXPECT_EQ(log, (std::vector<String>{u"g1 AfterOpen Clientes", u"g2 AfterOpen Clientes", u"g1 BeforeClose Clientes",
                                      u"g2 BeforeClose Clientes"}));

  dataSource->RemoveFromNotifyList(first);
  // The two listeners leave in different ways, one by an explicit removal and one by its
  // destruction.
  delete second;
  EXPECT_EQ(dataSource->NotifyListCount(), 0) << "a destroyed grid leaves the list";
  log.clear();
  dataSet->Open();
  EXPECT_TRUE(log.empty());
}

// ---- editors

TEST_F(DataSourceFixture, EditorsAreRegisteredOnceAndLeaveWithTheirControl) {
  auto* edit = new TestControl(form.get(), &log, u"edNome");
  auto* memo = new TestControl(form.get(), &log, u"mmObs");
  dataSource->AddEditor(&edit->adapter);
  dataSource->AddEditor(&memo->adapter);
  // Adding the same adapter again or adding null changes nothing, so edNome keeps position 0 and
  // mmObs position 1.
  dataSource->AddEditor(&edit->adapter);
  dataSource->AddEditor(nullptr);
  ASSERT_EQ(dataSource->EditorCount(), 2);
  EXPECT_EQ(dataSource->Editors(0), edit);
  EXPECT_EQ(dataSource->Editors(1), memo);
  // With two editors the valid indexes are 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(dataSource->Editors(2), EListError);

  dataSource->RemoveEditor(&edit->adapter);
  // Removing an editor that has already left is allowed and has no effect.
  dataSource->RemoveEditor(&edit->adapter);
  EXPECT_EQ(dataSource->EditorCount(), 1);
  delete memo;
  EXPECT_EQ(dataSource->EditorCount(), 0);
}

TEST_F(DataSourceFixture, StoreEditorsTouchesTheEditorsOnlyInEditOrInsert) {
  auto* edit = new TestControl(form.get(), &log, u"edNome");
  auto* memo = new TestControl(form.get(), &log, u"mmObs");
  dataSource->AddEditor(&edit->adapter);
  dataSource->AddEditor(&memo->adapter);
  dataSource->OnStore = [&](TObject* sender) {
    EXPECT_EQ(sender, dataSource);
    log.push_back(u"OnStore");
  };
  dataSource->StoreEditors();  // no dataset
  dataSource->SetDataSet(dataSet);
  dataSet->Open();
  dataSource->StoreEditors();  // browse
  // Both calls fired OnStore and neither reached an editor: the event does not depend on the
  // dataset's state, the editors do.
  EXPECT_EQ(log, (std::vector<String>{u"OnStore", u"OnStore"}));

  log.clear();
  dataSet->Append();
  dataSource->StoreEditors();
  // The editors store in the order they were added, and OnStore comes after the last of them.
  EXPECT_EQ(log, (std::vector<String>{u"edNome Store", u"mmObs Store", u"OnStore"}));
}

TEST_F(DataSourceFixture, RetrieveEditorsClearsModifiedWithoutTheEvent) {
  auto* edit = new TestControl(form.get(), &log, u"edNome");
  dataSource->AddEditor(&edit->adapter);
  dataSource->OnRetrieve = [&](TObject*) { log.push_back(u"OnRetrieve"); };
  dataSource->OnModified = [&](TObject*) { log.push_back(u"OnModified"); };
  dataSource->SetModified(true);
  dataSource->SetModified(false);
  // Only setting the flag fires OnModified; clearing it is silent, hence one entry for two calls.
  EXPECT_EQ(log, (std::vector<String>{u"OnModified"}));
  // Sets the flag again so that RetrieveEditors has something to clear; the log is then emptied of
  // the event this causes.
  dataSource->SetModified(true);
  log.clear();
  dataSource->RetrieveEditors();
  EXPECT_EQ(log, (std::vector<String>{u"edNome Retrieve", u"OnRetrieve"}));
  EXPECT_FALSE(dataSource->Modified());
}

TEST_F(DataSourceFixture, RetrievingAndStoringWriteTimedLogLines) {
  // The capture has to exist before the two calls whose lines it collects.
  SessionLogCapture capture;
  dataSource->RetrieveEditors();
  dataSource->StoreEditors();
  const String identity = ObjectIdentity(dataSource);
  int found = 0;
  for (const String& line : capture.Lines()) {
    // The measured time differs from run to run, so only the text before it and the unit after it
    // are compared.
    if (StartsStr(identity + u".RetrieveEditors Time=", line) && EndsStr(u"ms", line)) ++found;
    if (StartsStr(identity + u".StoreEditors Time=", line) && EndsStr(u"ms", line)) ++found;
  }
  EXPECT_EQ(found, 2);
}

TEST_F(DataSourceFixture, AutoStoreIsAStoredSwitch) {
  EXPECT_FALSE(dataSource->AutoStore());
  dataSource->SetAutoStore(true);
  EXPECT_TRUE(dataSource->AutoStore());
}
