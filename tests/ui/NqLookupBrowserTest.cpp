// The lookup browser over an embedded database: its size and placement on the screen, the size
// kept from the grip, the search form, the filtering search with and without the whole table,
// multi-selection with Space and the incremental filter on the injectable clock.
#include "framework/ui/NqLookupBrowser.h"

#include <gtest/gtest.h>

#include "../framework/ui/UiDataSet.h"
#include "EmbeddedDatabase.h"
#include "LookupSource.h"
#include "FakeClock.h"
#include "NamedConnection.h"
#include "ScriptedPresenter.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/ui/DBGrids.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqComboBox.h"
#include "framework/ui/NqDBGrid.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqLookup.h"
#include "framework/ui/NqSelector.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "ui/NqValidation.h"

namespace {

constexpr std::uint16_t VK_F5 = 0x74;

// Built once and shared by the tests of this file. The rows are not refilled between tests, and
// the checks count on exactly four of them, so a test must not change the table.
EmbeddedDatabase& BrowserDatabase() {
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(
        "create table PRD (CODIGO varchar(10), NOME varchar(40), GRUPO varchar(10));"
        "insert into PRD values ('1', 'Arroz', 'A');"
        "insert into PRD values ('2', 'Feijão', 'A');"
        "insert into PRD values ('3', '', 'B');"
        "insert into PRD values ('4', 'Farinha', 'B')");
    instance.Detach();
    return &instance;
  }();
  return *database;
}

// Puts a lookup on a form, with its list coming from PRD and its value bound to the OBS field of a
// separate data set. Tests set the lookup's options first and then call Open, since the options
// decide what the browser loads and shows.
class LookupBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallValidationEngine();
    // A small, known screen makes the placement figures exact: half of 670 is 335, the widest the
    // browser may get here. TearDown sets another size, so it does not carry over to later tests.
    Screen()->SetSize(670, 500);
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 600, 400);
    connection = OpenNamedConnection(form, u"LkbBD", BrowserDatabase().Path());
    const LookupSource made =
        MakeLookupSource(form, connection, u"qryPrd", u"PRD", {u"CODIGO", u"NOME", u"GRUPO"}, u"dsPrd");
    query = made.query;
    lookupSource = made.source;
    data = std::make_unique<UiData>(form);
    data->OpenWith({1});
    lookup = new TNqLookup(form);
    lookup->SetName(u"lkpProduto");
    lookup->SetParent(form);
    lookup->SetBounds(10, 10, 150, 21);
    lookup->SetLookupSource(lookupSource);
    lookup->SetLookupField(u"CODIGO");
    lookup->SetLookupDisplay(u"NOME");
    lookup->SetDataSource(data->dataSource);
    lookup->SetDataField(u"OBS");
    form->Show();
    // The bound data set is already in edit state when a test drops the browser down.
    data->dataSet->Edit();
  }
  void TearDown() override {
    // Takes back what InstallValidationEngine set up, so exit validation does not stay on after
    // this fixture.
    SetExitValidation(nullptr);
    // Released while the form it was built on still exists; the form belongs to the application,
    // which goes later with app.
    data.reset();
    Screen()->SetSize(1024, 768);
  }
  // The browser comes from the lookup after DropDown and stays the lookup's; the caller does not
  // free it.
  TNqLookupBrowser* Open() {
    lookup->DropDown();
    return lookup->Browser();
  }
  void SetColumnWidths(TNqLookupBrowser* browser, int width) {
    for (int i = 0; i < browser->NqDBGrid->Columns()->Count(); ++i)
      browser->NqDBGrid->Columns()->Items(i)->SetWidth(width);
  }

  // Declared first and so destroyed last, because the raw pointers below are to components that
  // live under this application's form.
  ScopedApplication app;
  ScriptedPresenter presenter;
  // Declared after presenter, so it is destroyed before the object it refers to.
  ScopedPresenter scoped{presenter};
  TForm* form = nullptr;
  TNqServerConnection* connection = nullptr;
  TNqQuery* query = nullptr;
  TNqDataSource* lookupSource = nullptr;
  std::unique_ptr<UiData> data;
  TNqLookup* lookup = nullptr;
};

// Size and place are worked out again at each Show, so the test changes the screen or the lookup
// and shows the browser once more. The first top is the lookup's 10 plus its height of 21, which
// gives 31.
TEST_F(LookupBrowserTest, WidthFromTheColumnsAndPlacementBelowOrAbove) {
  lookup->SetBringWholeTable(true);
  lookup->SetDropDownWidth(-1);
  TNqLookupBrowser* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(lookup->DroppedDown());
  ASSERT_EQ(browser->NqDBGrid->Columns()->Count(), 3);
  SetColumnWidths(browser, 100);
  browser->Show();
  EXPECT_EQ(browser->Width(), 335);
  EXPECT_EQ(browser->Left(), 10);
  EXPECT_EQ(browser->Top(), 31);  // just below the lookup
  EXPECT_EQ(browser->Height(), 9 * 19);

  // Half the screen at most; moved left to end at the screen's right edge.
  Screen()->SetSize(600, 500);
  // Half of 600 allows a width of 300. Starting at 500 the browser would end at 800, so it moves
  // left to 600 - 300 = 300.
  lookup->SetLeft(500);
  browser->Show();
  EXPECT_EQ(browser->Width(), 300);
  EXPECT_EQ(browser->Left(), 300);

  // Not fitting below: above the lookup.
  lookup->SetTop(400);
  browser->Show();
  EXPECT_EQ(browser->Top(), 400 - browser->Height());
}

TEST_F(LookupBrowserTest, TheGripSizeIsKeptForTheNextOpening) {
  lookup->SetBringWholeTable(true);
  TNqLookupBrowser* browser = Open();
  // Stands in for dragging the grip. The new size reaches the lookup when the browser loses
  // activation and hides, and the next Show reads it back from there.
  browser->SetBounds(browser->Left(), browser->Top(), 420, 260);
  form->Show();  // the browser loses the activation
  EXPECT_FALSE(browser->Visible());
  EXPECT_EQ(lookup->DropDownWidth(), 420);
  EXPECT_EQ(lookup->DropDownHeight(), 260);
  browser->Show();
  EXPECT_EQ(browser->Width(), 420);
  EXPECT_EQ(browser->Height(), 260);
}

// Escape must drop the typed text and leave all four rows, while F5 and Enter must both apply it.
// F5 thus has two roles: in the browser it opens the search form, and in the form it applies the
// search.
TEST_F(LookupBrowserTest, SearchFormOpensWithF5AndAppliesOrCancels) {
  lookup->SetBringWholeTable(true);
  TNqLookupBrowser* browser = Open();
  EXPECT_EQ(browser->SearchForm(), nullptr) << "the whole table shows without the search form";
  EXPECT_EQ(query->RecordCount(), 4);
  browser->NqDBGrid->SetFocus();
  browser->SimulateKey(VK_F5);
  // The form is hidden on closing, not freed, so this pointer serves for every later opening in
  // the test.
  TNqSearchForm* search = browser->SearchForm();
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(search->Visible());
  EXPECT_EQ(search->ComboBoxField->Items()->Count(), 3);
  search->EditValue->SetText(u"Fa");
  search->SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(search->Visible());
  EXPECT_EQ(browser->SearchText(), u"");
  EXPECT_EQ(query->RecordCount(), 4);

  struct Case {
    std::uint16_t key;
  } cases[] = {{VK_F5}, {VK_RETURN}};
  for (const Case& c : cases) {
    browser->SpeedButtonFilterClick();
    ASSERT_TRUE(search->Visible());
    search->EditValue->SetText(u"Fa");
    search->SimulateKey(c.key);
    EXPECT_FALSE(search->Visible());
    EXPECT_EQ(browser->SearchText(), u"Fa");
    EXPECT_EQ(query->RecordCount(), 1) << "Farinha";
    // Applies an empty search before the next key is tried; otherwise the second round could pass
    // on the filter left by the first.
    search->EditValue->SetText(String());
    browser->SpeedButtonFilterClick();
    search->Done(true);
  }
}

// The lookup is not told to bring the whole table, so opening leaves one of the four rows and
// shows the search form without a key press.
TEST_F(LookupBrowserTest, WithoutTheWholeTableOnlyEmptyRowsAndTheSearchForm) {
  TNqLookupBrowser* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser->SearchForm(), nullptr);
  EXPECT_TRUE(browser->SearchForm()->Visible());
  EXPECT_EQ(query->RecordCount(), 1);
  EXPECT_EQ(query->FieldByName(u"CODIGO")->AsString(), u"3");
}

// Typed characters are gathered and applied together once the wait is over. The test calls
// FilterTick itself and moves the clock by hand, so no real time passes: at 500 ms nothing
// happens, and one more millisecond applies "Ar".
TEST_F(LookupBrowserTest, IncrementalFilterWaitsFor501Milliseconds) {
  FakeClock clock(0, 1000);
  ScopedClock scopedClock(clock);
  lookup->SetBringWholeTable(true);
  lookup->EnableIncrementalFilter();
  TNqLookupBrowser* browser = Open();
  ASSERT_TRUE(browser->IncrementalFilterEnabled());
  browser->NqDBGrid->SetFocus();
  browser->SimulateChar(u'A');
  browser->SimulateChar(u'r');
  clock.Advance(500);
  browser->FilterTick();
  EXPECT_EQ(browser->SearchText(), u"");
  EXPECT_EQ(query->RecordCount(), 4);
  clock.Advance(1);
  browser->FilterTick();
  EXPECT_EQ(browser->SearchText(), u"Ar");
  // Arroz alone is left: the "ar" inside Farinha does not count as a match.
  EXPECT_EQ(query->RecordCount(), 1);
}

TEST_F(LookupBrowserTest, SpaceOnTheSelectColumnTogglesAndMoves) {
  // A calculated field has no column in PRD. It is attached to the query before the browser opens,
  // and the browser then takes it as its select column.
  auto* marca = new TNqBooleanField(form);
  marca->SetFieldName(u"MARCA");
  marca->SetFieldKind(TNqFieldKind::fkCalculated);
  marca->SetDataSet(query);
  auto* selector = new TNqCustomSelector(form);
  lookup->SetMultiSelect(true);
  lookup->SetSelector(selector);
  lookup->SetOptions(koCanFilter | koMultiIsDefault);
  lookup->SetBringWholeTable(true);
  TNqLookupBrowser* browser = Open();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->MultiSelecting());
  EXPECT_TRUE(browser->SpeedButtonAll->Visible());
  EXPECT_EQ(browser->SelectField(), marca);
  // Space is pressed with the grid on the select column, the case under test.
  browser->NqDBGrid->SelectField(marca);
  browser->NqDBGrid->SetFocus();
  query->First();
  // Space marks row 1 and moves down to row 2; Shift+Space then marks row 2 and moves back up to
  // row 1. Each press marks the row it starts from, so rows 1 and 2 end up selected and row 3 does
  // not.
  browser->SimulateKey(VK_SPACE);
  EXPECT_EQ(query->RecNo(), 2) << "down";
  browser->SimulateKey(VK_SPACE, ssShift);
  EXPECT_EQ(query->RecNo(), 1) << "up with Shift";
  EXPECT_TRUE(selector->IsCurrentSelected()) << "row 1";
  query->Next();
  EXPECT_TRUE(selector->IsCurrentSelected()) << "row 2";
  query->Next();
  EXPECT_FALSE(selector->IsCurrentSelected()) << "row 3";
}

}  // namespace
