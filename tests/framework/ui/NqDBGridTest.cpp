// The framework's data grid with a TNqDataSource: notify-list membership, the column layout
// carried across a close and reopen of the dataset, and the check mark refreshed on every
// computation of the calculated fields.
#include "framework/ui/NqDBGrid.h"

#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "UiDataSet.h"
#include "framework/system/NqObserver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TextMeasurer.h"
#include "framework/ui/NqColumnInfo.h"

namespace {

// A lighter setup than a keyboard test needs: the form is not shown and the grid has no focus,
// because the tests call the grid, its data source and the dataset directly.
class NqDBGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetTextMeasurer(&measurer_);
    form = new TForm(app.Get());
    data = std::make_unique<UiData>(form);
    grid = new TNqDBGrid(form);
    grid->SetParent(form);
    grid->SetDataSource(data->dataSource);
  }
  void TearDown() override {
    data.reset();
    SetTextMeasurer(previous_);
  }

  // Gives null for a missing column. A closed dataset leaves the grid without default columns, so
  // tests that use the result directly open the data first.
  TColumn* Column(const String& fieldName) const {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Columns()->Items(i)->FieldName() == fieldName) return grid->Columns()->Items(i);
    return nullptr;
  }
  std::vector<String> ColumnOrder() const {
    std::vector<String> names;
    for (int i = 0; i < grid->Columns()->Count(); ++i) names.push_back(grid->Columns()->Items(i)->FieldName());
    return names;
  }
  // The user's layout: VALOR first, NOME 200 pixels wide, CODIGO hidden.
  void ArrangeColumns() {
    // Moving VALOR to the front shifts the others right, giving VALOR, CODIGO, NOME, ATIVO, OBS,
    // MARCA. The dataset must be open, or there are no columns to arrange.
    Column(u"VALOR")->SetIndex(0);
    Column(u"NOME")->SetWidth(200);
    Column(u"CODIGO")->SetVisible(false);
  }
  // Only switches the marks on, with MARCA as the mark and CODIGO as the key. Which records count
  // as checked is decided by the grid's CheckedList().
  void ChecksCurrentRecordOnly() {
    grid->AutoCheck()->SetCheckField(u"MARCA");
    grid->AutoCheck()->SetKeyFields(u"CODIGO");
    grid->AutoCheck()->SetEnabled(true);
  }
  // MARCA of each record, first to last.
  std::vector<bool> Marks() {
    std::vector<bool> marks;
    for (data->dataSet->First(); !data->dataSet->Eof(); data->dataSet->Next())
      marks.push_back(data->Field(u"MARCA")->AsBoolean());
    return marks;
  }
  // Counts the observers on the dataset itself, which is separate from the data source's notify
  // list: a grid joins that list when bound, but observes the dataset only while the check marks
  // are enabled.
  int Observers() const { return data->dataSet->NotifierSubject()->Count(); }

  TFixedWidthTextMeasurer measurer_{7, 13};
  ITextMeasurer* previous_ = nullptr;
  ScopedApplication app;
  TForm* form = nullptr;
  std::unique_ptr<UiData> data;
  TNqDBGrid* grid = nullptr;
};

const std::vector<String> kFieldOrder = {u"CODIGO", u"NOME", u"ATIVO", u"OBS", u"VALOR", u"MARCA"};

}  // namespace

// ---- notify list

TEST_F(NqDBGridTest, JoinsTheNotifyListOfItsDataSourceAndMovesWithIt) {
  // SetUp has already bound the grid, so the count starts at one. Each new binding has to leave
  // the old list before the next is checked.
  EXPECT_EQ(data->dataSource->NotifyListCount(), 1);
  EXPECT_EQ(grid->NqDataSource(), data->dataSource);

  auto* other = new TNqDataSource(form);
  grid->SetDataSource(other);
  EXPECT_EQ(data->dataSource->NotifyListCount(), 0);
  EXPECT_EQ(other->NotifyListCount(), 1);

  auto* plain = new TDataSource(form);
  grid->SetDataSource(plain);
  EXPECT_EQ(other->NotifyListCount(), 0);
  EXPECT_EQ(grid->NqDataSource(), nullptr) << "a platform data source has no notify list";

  grid->SetDataSource(nullptr);
  EXPECT_EQ(grid->DataSource(), nullptr);
}

TEST_F(NqDBGridTest, ADestroyedGridLeavesTheNotifyListAndTheDataSetRunsOn) {
  data->OpenWith({1});
  delete grid;
  EXPECT_EQ(data->dataSource->NotifyListCount(), 0);
  data->dataSet->Close();  // no event reaches the freed grid
  data->dataSet->Open();
  EXPECT_TRUE(data->dataSet->Active());
}

TEST_F(NqDBGridTest, ADestroyedDataSourceLeavesTheGridUnbound) {
  delete data->dataSource;
  // Cleared so that the fixture's data holds no pointer to the deleted object when TearDown
  // releases it.
  data->dataSource = nullptr;
  EXPECT_EQ(grid->DataSource(), nullptr);
  EXPECT_EQ(grid->Columns()->Count(), 0);
}

// ---- column layout

TEST_F(NqDBGridTest, DefaultColumnsFollowTheFieldsOfTheOpenDataSet) {
  EXPECT_EQ(grid->Columns()->Count(), 0) << "closed dataset";
  data->OpenWith({1});
  EXPECT_EQ(ColumnOrder(), kFieldOrder);
  // A display width of 30 characters at 7 pixels plus 4 gives 214.
  EXPECT_EQ(Column(u"NOME")->Width(), 30 * 7 + 4) << "display width in digits of the grid's font";
  EXPECT_EQ(Column(u"NOME")->Title(), u"NOME");
  data->dataSet->Close();
  EXPECT_EQ(grid->Columns()->Count(), 0);
}

TEST_F(NqDBGridTest, TheLayoutSurvivesACloseAndReopen) {
  data->OpenWith({1});
  ArrangeColumns();
  // Closing empties the grid's columns, so order, widths and visibility are saved at this moment,
  // for all six columns and not just the changed ones.
  data->dataSet->Close();
  ASSERT_NE(grid->SavedLayout(), nullptr);
  EXPECT_EQ(grid->SavedLayout()->Count(), 6);

  data->dataSet->Open();
  EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"VALOR", u"CODIGO", u"NOME", u"ATIVO", u"OBS", u"MARCA"}));
  EXPECT_EQ(Column(u"NOME")->Width(), 200);
  EXPECT_FALSE(Column(u"CODIGO")->Visible());
  EXPECT_TRUE(Column(u"VALOR")->Visible());
  EXPECT_EQ(Column(u"OBS")->Width(), 200 * 7 + 4) << "untouched columns keep their width";
  EXPECT_EQ(grid->SavedLayout(), nullptr) << "the saved layout is used once";

  // The saved layout was used up by the first reopen, so the second close has to save a new one
  // from the restored columns.
  data->dataSet->Close();  // and again, from the restored layout
  data->dataSet->Open();
  EXPECT_EQ(ColumnOrder().front(), u"VALOR");
  EXPECT_EQ(Column(u"NOME")->Width(), 200);
}

TEST_F(NqDBGridTest, WithoutColumnRestoreTheReopenedGridShowsTheDefaultLayout) {
  // The switch affects only the use of the layout at reopening. Closing still saves it, and it
  // stays unused afterwards.
  grid->SetRestoreCols(false);
  data->OpenWith({1});
  ArrangeColumns();
  data->dataSet->Close();
  data->dataSet->Open();
  EXPECT_EQ(ColumnOrder(), kFieldOrder);
  EXPECT_EQ(Column(u"NOME")->Width(), 30 * 7 + 4);
  EXPECT_TRUE(Column(u"CODIGO")->Visible());
  EXPECT_NE(grid->SavedLayout(), nullptr) << "kept, not used";
}

TEST_F(NqDBGridTest, ColumnsOfItsOwnKeepTheirTitlesAcrossAReopen) {
  data->OpenWith({1});
  // Adding a column by hand replaces the six default ones: the state becomes csCustomized, and
  // only NOME and CODIGO remain. Such columns keep their titles, order and widths over a close.
  TColumn* nome = grid->Columns()->Add();
  nome->SetFieldName(u"NOME");
  nome->SetTitle(u"Nome do cliente");
  TColumn* codigo = grid->Columns()->Add();
  codigo->SetFieldName(u"CODIGO");
  EXPECT_EQ(grid->Columns()->State(), csCustomized);
  codigo->SetIndex(0);
  codigo->SetWidth(50);

  data->dataSet->Close();
  data->dataSet->Open();
  EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"CODIGO", u"NOME"}));
  EXPECT_EQ(Column(u"NOME")->Title(), u"Nome do cliente");
  EXPECT_EQ(Column(u"CODIGO")->Width(), 50);
}

// ---- check marks

TEST_F(NqDBGridTest, CalculatedFieldsShowWhetherTheRecordIsChecked) {
  ChecksCurrentRecordOnly();
  // The observer is in place before the dataset opens, so the calculated fields are covered from
  // the first record on.
  EXPECT_EQ(Observers(), 1);
  data->OpenWith({1, 2, 3});
  data->dataSet->Next();
  EXPECT_EQ(grid->KeyValues(), (TKeyValueArray{u"CODIGO=2"}));
  grid->CheckedList()->Add(grid->KeyValues(), data->dataSet->Bookmark());

  // Marks() scrolls through the records, and MARCA is computed for each by looking its key up in
  // the checked list. Only CODIGO=2 is there.
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
}

TEST_F(NqDBGridTest, KeyValuesCompareIgnoringCaseEntryByEntry) {
  TCheckItemList list;
  list.Add({u"CODIGO=1", u"NOME=Ana"}, {});
  // Entries are compared one by one at the same position, ignoring case. A list of another length
  // or in another order is a different key, even with equal entries.
  EXPECT_EQ(list.IndexOfKeyValue({u"codigo=1", u"nome=ANA"}), 0);
  EXPECT_EQ(list.IndexOfKeyValue({u"CODIGO=1"}), -1) << "another number of entries";
  EXPECT_EQ(list.IndexOfKeyValue({u"NOME=Ana", u"CODIGO=1"}), -1) << "another order";
}

TEST_F(NqDBGridTest, TheObserverComesAndGoesWithTheCheckMarks) {
  data->OpenWith({1, 2});
  // The record is checked before the marks are enabled. The list stands on its own, so the mark
  // appears as soon as the observer is there to compute it.
  grid->CheckedList()->Add({u"CODIGO=1"}, {});
  ChecksCurrentRecordOnly();
  EXPECT_EQ(Observers(), 1);
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));

  grid->AutoCheck()->SetEnabled(false);
  EXPECT_EQ(Observers(), 0);
  data->dataSet->First();
  // The mark is null and not false: without the observer no value is assigned at all.
  EXPECT_TRUE(data->Field(u"MARCA")->IsNull()) << "nobody computes the mark any more";

  TAutoCheck settings;
  settings.SetEnabled(true);
  settings.SetCheckField(u"MARCA");
  settings.SetKeyFields(u"CODIGO");
  // Assigning a whole set of settings brings the observer back, just as setting the properties one
  // by one does.
  grid->SetAutoCheck(&settings);
  EXPECT_EQ(Observers(), 1);
  EXPECT_EQ(grid->AutoCheck()->CheckField(), u"MARCA");
}

TEST_F(NqDBGridTest, NoObserverWithoutAFrameworkDataSourceOrWithoutDataSet) {
  ChecksCurrentRecordOnly();
  grid->SetDataSource(new TDataSource(form));
  EXPECT_EQ(Observers(), 0);

  auto* empty = new TNqDataSource(form);
  grid->SetDataSource(empty);
  EXPECT_EQ(Observers(), 0);
  empty->SetDataSet(data->dataSet);
  // The data source had no dataset when the grid was bound to it, so there was nothing to observe
  // until now.
  data->OpenWith({1});  // the grid sees the dataset once it opens
  EXPECT_EQ(Observers(), 1);
}

TEST_F(NqDBGridTest, FreeingTheGridOrTheDataSetEndsTheObservation) {
  ChecksCurrentRecordOnly();
  data->OpenWith({1, 2});
  delete grid;
  // The grid takes its observer with it, so the walk below does not call into freed memory.
  EXPECT_EQ(Observers(), 0);
  EXPECT_EQ(Marks().size(), 2u) << "scrolling computes the fields without the freed grid";

  grid = new TNqDBGrid(form);
  grid->SetDataSource(data->dataSource);
  ChecksCurrentRecordOnly();
  // The reverse order of destruction: the grid must have let go of the dataset by the time it is
  // deleted itself. There is no expectation here; the test passes if that deletion goes through.
  delete data->dataSet;  // before the grid
  data->dataSet = nullptr;
  delete grid;
}
