// The data grid at the keyboard: incremental search and the find panel over an in-memory
// dataset, filter mode, the check column, the Ctrl keys on columns, the check menu, the info
// window's placement and the sort click.
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "ScriptedPresenter.h"
#include "UiDataSet.h"
#include "framework/ui/NqColumnInfo.h"
#include "framework/ui/NqDBGrid.h"
#include "framework/ui/NqInfoWindow.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TextMeasurer.h"

namespace {

// Key codes for PressKey: the letter ones are the plain letter, and Ctrl is passed separately as
// ssCtrl.
constexpr std::uint16_t kCtrlC = 0x43;
constexpr std::uint16_t kCtrlF = 0x46;
constexpr std::uint16_t kNumAdd = 0x6B;
constexpr std::uint16_t kNumSubtract = 0x6D;
constexpr std::uint16_t kNumMultiply = 0x6A;

// Puts a 500 by 300 grid on a shown form, bound to the in-memory dataset, and works it through the
// keyboard driver or simulated mouse events. The application owns the form and the form owns the
// grid, so form and grid are plain pointers that the fixture does not delete itself.
class NqDBGridSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed-width measurer goes in before the grid exists, since the default column widths are
    // measured in its 7-pixel digits. The former measurer is kept for TearDown.
    previous_ = SetTextMeasurer(&measurer_);
    form = new TForm(app.Get());
    form->SetBounds(100, 100, 600, 400);
    data = std::make_unique<UiData>(form);
    grid = new TNqDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 40, 500, 300);
    grid->SetDataSource(data->dataSource);
    form->Show();
    // The tests type through the driver, so the grid takes the focus up front. A test that moves
    // the focus away has to hand it back before it presses grid keys.
    grid->SetFocus();
    driver_ = std::make_unique<TInputDriver>(*form);
  }
  void TearDown() override {
    // The data goes while the form and the application still stand; those are destroyed later,
    // with the fixture's members.
    data.reset();
    SetTextMeasurer(previous_);
  }

  // One record per name, codes 1, 2, ... in order; the grid on NOME, the first record current.
  void OpenNames(std::initializer_list<const char16_t*> names) {
    // The dataset has to be open before anything else here: records are appended to it, and the
    // grid has no columns to select while it is closed. Because codes count up from 1, record n
    // has CODIGO n.
    data->dataSet->Open();
    int code = 0;
    for (const char16_t* name : names) {
      data->dataSet->Append();
      data->Field(u"CODIGO")->SetAsInteger(++code);
      data->Field(u"NOME")->SetAsString(name);
      data->dataSet->Post();
    }
    // Posting leaves the last appended record current, so the tests would otherwise start at the
    // end.
    data->dataSet->First();
    grid->SetSelectedIndex(Index(u"NOME"));
  }
  // Positions change when a column is hidden or moved, so callers look them up again rather than
  // keep them. A missing field gives -1, which Column() hands straight to Items(), so Column() is
  // for fields known to be present.
  int Index(const String& fieldName) const {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Columns()->Items(i)->FieldName() == fieldName) return i;
    return -1;
  }
  TColumn* Column(const String& fieldName) const { return grid->Columns()->Items(Index(fieldName)); }
  String CurrentName() const { return data->Field(u"NOME")->AsString(); }
  int RecNo() const { return data->dataSet->RecNo(); }
  // MARCA shows the mark and CODIGO identifies the record, so checking record 2 puts the key
  // CODIGO=2 into the checked list.
  void EnableChecks() {
    grid->AutoCheck()->SetCheckField(u"MARCA");
    grid->AutoCheck()->SetKeyFields(u"CODIGO");
    grid->AutoCheck()->SetEnabled(true);
  }
  void Type(const String& text) { driver_->Type(text); }
  // The find panel with text, searching forward or backward.
  String FindPanelSearch(const String& text, bool backward) {
    // Ctrl+F is pressed only when the panel is missing or hidden, so options set on an open panel
    // stay in force over several searches.
    if (grid->SearchPanel() == nullptr || !grid->SearchPanel()->Visible()) driver_->PressKey(kCtrlF, ssCtrl);
    auto* edit = dynamic_cast<TEdit*>(grid->FindComponent(u"EditTextToSearch"));
    edit->SetText(text);
    driver_->PressKey(backward ? VK_UP : VK_DOWN);
    // Returns the status label's caption: empty after a hit, otherwise the remark that the search
    // ran into the first or the last record.
    return dynamic_cast<TLabel*>(grid->FindComponent(u"LabelSearchStatus"))->Caption();
  }
  // FAIL() returns from this helper only, so after a missing caption the calling test still runs
  // on.
  void ClickMenu(const String& caption) {
    for (const TNqGridMenuItem& item : grid->CheckMenuItems())
      if (item.Caption == caption) return item.OnClick(grid);
    FAIL() << "no menu item";
  }
  // The walk ends past the last record. A test that needs a certain current record afterwards has
  // to go back with First().
  std::vector<bool> Marks() {
    std::vector<bool> marks;
    for (data->dataSet->First(); !data->dataSet->Eof(); data->dataSet->Next())
      marks.push_back(data->Field(u"MARCA")->AsBoolean());
    return marks;
  }

  TFixedWidthTextMeasurer measurer_{7, 13};
  ITextMeasurer* previous_ = nullptr;
  ScopedApplication app;
  TForm* form = nullptr;
  std::unique_ptr<UiData> data;
  TNqDBGrid* grid = nullptr;
  std::unique_ptr<TInputDriver> driver_;
};

}  // namespace

// ---- normalisation and matching

TEST(NqDBGridSearchText, NormalizesAccentsCaseAndSeparators) {
  // Without whole words everything but letters and digits drops out, so "R$ 1.234" becomes R1234.
  // With whole words a run of separators shrinks to one space and the ends are trimmed, which
  // keeps word boundaries for the matcher. Match case keeps upper and lower case but still removes
  // accents.
  struct Case {
    const char16_t* text;
    bool wholeWords, matchCase;
    const char16_t* expected;
  } cases[] = {
      {u"José da Silva", false, false, u"JOSEDASILVA"},
      {u"José da Silva", true, false, u"JOSE DA SILVA"},
      {u"  São-Paulo,  Centro ", true, false, u"SAO PAULO CENTRO"},
      {u"Ação", false, true, u"Acao"},
      {u"R$ 1.234", false, false, u"R1234"},
      {u"", true, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(NormalizeSearchText(c.text, c.wholeWords, c.matchCase), c.expected);
  }
}

// Both arguments are already in normalised form here. With partial and whole words together, a hit
// inside a longer word does not end the search: in "ELIANE ELI" the hit at position 0 is followed
// by A and rejected, while the one at position 7 ends the text and counts. Empty text matches
// nothing.
TEST(NqDBGridSearchText, MatchesByPositionAndWordBoundaries) {
  struct Case {
    const char16_t* text;
    const char16_t* value;
    bool partial, wholeWords, expected;
  } cases[] = {
      {u"EL", u"ELIDA", false, false, true},
      {u"SILVA", u"ANASILVA", false, false, false},  // only at the start without partial
      {u"SILVA", u"ANASILVA", true, false, true},
      {u"ELI", u"ELIANE SILVA", true, true, false},  // the start of a longer word
      {u"ELI", u"ELIANE ELI", true, true, true},     // a later occurrence as a word
      {u"ELI", u"JOSE ELI", false, true, false},     // whole words without partial: first position only
      {u"ELI", u"ELI", false, true, true},
      {u"", u"ANA", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.text) + u" in " + c.value));
    EXPECT_EQ(SearchTextMatches(c.text, c.value, c.partial, c.wholeWords), c.expected);
  }
}

// ---- incremental search

TEST_F(NqDBGridSearchTest, TwoLettersMoveToTheFirstNameStartingWithThem) {
  OpenNames({u"Ana Souza", u"Bruno Elias", u"Élida Castro", u"Eliane Silva"});
  // Starting on Eliane Silva, which also begins with "el", shows that typing searches from the
  // first record and not from the current one: Élida comes earlier and wins.
  data->dataSet->Last();
  Type(u"el");
  EXPECT_EQ(CurrentName(), u"Élida Castro");
  EXPECT_EQ(grid->TypedText(), u"el");
  ASSERT_NE(grid->InfoWindow(), nullptr);
  EXPECT_TRUE(grid->InfoWindow()->Visible());
  EXPECT_EQ(grid->InfoWindow()->Text(),
            u"el_\r\n\r\n* Tecle Ctrl+Setas para próximo/anterior\r\n* Tecle Ctrl+F para pesquisar trechos");

  // The key press alone removes nothing; only the typed character does. If both did, "el" would
  // end up empty instead of "e".
  driver_->PressKey(VK_BACK);  // Backspace is typed as a character
  Type(u"\b");
  EXPECT_EQ(grid->TypedText(), u"e");
  // The letters join the remaining "e" to make "eliane", which Élida no longer matches.
  Type(u"liane");
  EXPECT_EQ(CurrentName(), u"Eliane Silva");
}

// Typed text and field values are normalised alike, so the three spellings come down to CONCEICAO
// or its beginning CONCEI.
TEST_F(NqDBGridSearchTest, AccentedAndPlainSpellingsFindTheSameRecords) {
  OpenNames({u"Ana", u"Conceição Luz", u"Joao", u"João Neto"});
  for (const char16_t* typed : {u"conceicao", u"CONCEIÇÃO", u"concei"}) {
    SCOPED_TRACE(StringToUtf8(typed));
    data->dataSet->First();
    // Without clearing, the next spelling would be appended to the one typed before it.
    grid->ClearSearchTypedText();
    Type(typed);
    EXPECT_EQ(CurrentName(), u"Conceição Luz");
  }
  data->dataSet->Last();
  grid->ClearSearchTypedText();
  // The accented input stops at the unaccented Joao: both records normalise to a value starting
  // with JOAO, and the first in record order wins over the closer spelling.
  Type(u"joão");
  EXPECT_EQ(CurrentName(), u"Joao");
}

TEST_F(NqDBGridSearchTest, ALaterWordMatchesOnlyWithPartialMatching) {
  OpenNames({u"Ana Souza", u"Bruno Silva", u"Carla Dias"});
  // No name starts with "s", so the search fails from the first letter on and the first record
  // stays current.
  Type(u"silva");
  EXPECT_EQ(RecNo(), 1) << "typing matches whole values from their start only";

  EXPECT_EQ(FindPanelSearch(u"silva", false), u"");
  EXPECT_EQ(CurrentName(), u"Bruno Silva") << "the find panel matches parts";
}

TEST_F(NqDBGridSearchTest, WholeWordsMatchSeparateWordsOnly) {
  OpenNames({u"Ana", u"Eliane Silva", u"José Eli Rocha", u"Eli"});
  // The panel is opened by hand to set an option first; FindPanelSearch then finds it visible and
  // does not press Ctrl+F again.
  driver_->PressKey(kCtrlF, ssCtrl);
  grid->SearchOptionItems()[0].OnClick(grid);  // whole words
  EXPECT_EQ(FindPanelSearch(u"eli", false), u"");
  EXPECT_EQ(CurrentName(), u"José Eli Rocha");
  // A repeated search goes on from the current record, so it leaves José Eli Rocha although that
  // record still matches. Eliane Silva was passed over because ELI is only the start of a longer
  // word there.
  FindPanelSearch(u"eli", false);
  EXPECT_EQ(CurrentName(), u"Eli");
  EXPECT_EQ(FindPanelSearch(u"eli", false), u"(é o último)");
  EXPECT_EQ(CurrentName(), u"Eli") << "an unsuccessful search stays on its starting record";
}

TEST_F(NqDBGridSearchTest, MatchCaseOptionComparesCase) {
  OpenNames({u"ana lima", u"Ana Lima"});
  driver_->PressKey(kCtrlF, ssCtrl);
  // Item 1 is match case, after whole words at item 0. The two names differ in nothing but case.
  grid->SearchOptionItems()[1].OnClick(grid);
  FindPanelSearch(u"Ana", false);
  EXPECT_EQ(RecNo(), 2);
}

TEST_F(NqDBGridSearchTest, BackwardFromTheFirstRecordReportsItAndStays) {
  OpenNames({u"Ana", u"Bruno", u"Carla"});
  // Carla lies after the current record, so a backward search cannot reach it. From the last
  // record, "an" then passes Carla and Bruno and stops at Ana.
  EXPECT_EQ(FindPanelSearch(u"carla", true), u"(é o primeiro)");
  EXPECT_EQ(RecNo(), 1);
  data->dataSet->Last();
  EXPECT_EQ(FindPanelSearch(u"an", true), u"");
  EXPECT_EQ(CurrentName(), u"Ana");
}

// Ctrl with an arrow repeats the search for the typed text from the current record. Typing "b"
// stays on Beto, Down passes over Ana to Bia and then reaches Bruno, and Up returns to Bia.
TEST_F(NqDBGridSearchTest, CtrlArrowsFindTheNextAndPriorMatch) {
  OpenNames({u"Beto", u"Ana", u"Bia", u"Bruno"});
  Type(u"b");
  EXPECT_EQ(RecNo(), 1);
  driver_->PressKey(VK_DOWN, ssCtrl);
  EXPECT_EQ(CurrentName(), u"Bia");
  driver_->PressKey(VK_DOWN, ssCtrl);
  EXPECT_EQ(CurrentName(), u"Bruno");
  driver_->PressKey(VK_UP, ssCtrl);
  EXPECT_EQ(CurrentName(), u"Bia");
}

TEST_F(NqDBGridSearchTest, TypingDuringASearchRestartsItWithTheLongerText) {
  OpenNames({u"Ana", u"Bruno", u"Beatriz", u"Carla"});
  std::vector<String> compared;
  // The handler types from inside the first comparison, so the text grows to "be" while the walk
  // for "b" is still running. That walk is given up after Ana and a new one starts at the first
  // record, which is why Ana is listed twice. Had the old walk gone on, it would have stopped at
  // Bruno.
  grid->OnSearchCompare = [&](TObject*, TField* field, const String&, bool&) {
    compared.push_back(field->AsString());
    // The size check makes the handler type once; otherwise each comparison would add another
    // letter.
    if (compared.size() == 1) Type(u"e");  // the user keeps typing while the walk runs
  };
  Type(u"b");
  EXPECT_EQ(CurrentName(), u"Beatriz");
  EXPECT_EQ(grid->TypedText(), u"be");
  EXPECT_EQ(compared, (std::vector<String>{u"Ana", u"Ana", u"Bruno", u"Beatriz"})) << "restarted from the first";
}

TEST_F(NqDBGridSearchTest, SearchCompareMayOverruleTheComparison) {
  OpenNames({u"Ana", u"Bruno", u"Carla"});
  // The handler writes its own verdict into found, which replaces the grid's result: "x" starts
  // none of the names, yet the search stops at Carla.
  grid->OnSearchCompare = [](TObject*, TField* field, const String&, bool& found) {
    found = field->AsString() == u"Carla";
  };
  Type(u"x");
  EXPECT_EQ(CurrentName(), u"Carla");
}

TEST_F(NqDBGridSearchTest, OnIncrementalSearchMayForbidIt) {
  OpenNames({u"Ana", u"Bruno"});
  grid->OnIncrementalSearch = [](TObject*, bool& allow) { allow = false; };
  Type(u"b");
  EXPECT_EQ(RecNo(), 1);
  // A refused search need not create the info window at all, so a missing window is accepted as
  // well as a hidden one.
  EXPECT_TRUE(grid->InfoWindow() == nullptr || !grid->InfoWindow()->Visible());
}

// Typed text belongs to the column it was typed in. Leaving the column empties it and hides the
// window, so the next letter does not extend "br".
TEST_F(NqDBGridSearchTest, EnteringAnotherColumnStartsAfresh) {
  OpenNames({u"Ana", u"Bruno"});
  Type(u"br");
  EXPECT_EQ(RecNo(), 2);
  driver_->PressKey(VK_RIGHT);
  EXPECT_EQ(grid->TypedText(), u"");
  EXPECT_FALSE(grid->InfoWindow()->Visible());
}

// ---- the check column

TEST_F(NqDBGridSearchTest, TheCheckColumnIsNeverSearchedAndSpaceTogglesIt) {
  OpenNames({u"Ana", u"Bruno", u"Carla"});
  EnableChecks();
  // Record 2 is made current, so a search that wrongly started would show as a move away from it.
  data->dataSet->Next();
  grid->SetSelectedIndex(Index(u"MARCA"));
  Type(u"c");
  EXPECT_EQ(RecNo(), 2);
  EXPECT_TRUE(grid->InfoWindow() == nullptr || !grid->InfoWindow()->Visible());

  // Space adds the current record's key to the checked list and a second press removes it; MARCA
  // follows the list both times.
  driver_->PressKey(VK_SPACE);
  ASSERT_EQ(grid->CheckedList()->Count(), 1);
  EXPECT_EQ(grid->CheckedList()->Items(0)->KeyValues, TKeyValueArray{u"CODIGO=2"});
  EXPECT_TRUE(data->Field(u"MARCA")->AsBoolean());
  driver_->PressKey(VK_SPACE);
  EXPECT_EQ(grid->CheckedList()->Count(), 0);
  EXPECT_FALSE(data->Field(u"MARCA")->AsBoolean());
}

TEST_F(NqDBGridSearchTest, CheckMenuAllSkipsRefusedRecordsAndInvertTogglesEach) {
  OpenNames({u"Ana", u"Bruno", u"Carla", u"Dora"});
  EnableChecks();
  grid->CanSelect = [this] { return data->Field(u"CODIGO")->AsInteger() != 3; };
  data->dataSet->Next();
  ClickMenu(u"Todos");
  EXPECT_EQ(RecNo(), 2) << "back on the starting record";
  EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, true}));

  // Marks() left the dataset at its end, so the test counts forward again from the first record.
  // With CanSelect empty nothing is refused. Carla is switched on and Bruno off, making the marks
  // true, false, true, true, which "Inverter" turns into false, true, false, false.
  data->dataSet->First();
  grid->CanSelect = nullptr;
  data->dataSet->Next();
  data->dataSet->Next();
  grid->InvertCheck();  // Carla on
  data->dataSet->First();
  data->dataSet->Next();
  grid->InvertCheck();  // Bruno off
  ClickMenu(u"Inverter");
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false, false}));

  ClickMenu(u"Nenhum");
  EXPECT_EQ(grid->CheckedList()->Count(), 0);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(NqDBGridSearchTest, ClickOnACheckCellTogglesUnlessRefused) {
  OpenNames({u"Ana"});
  EnableChecks();
  // Only the horizontal position is taken from the title cell. The title row is 18 pixels high, so
  // y 30 falls in the first data row.
  const TRect cell = grid->TitleCellRect(Index(u"MARCA"));
  bool allow = false;
  // The handler captures allow by reference, so one handler refuses the first click and lets the
  // second through.
  grid->OnCanClickCheck = [&](TNqDBGrid*, TColumn* column) {
    EXPECT_EQ(column->FieldName(), u"MARCA");
    return allow;
  };
  grid->SimulateMouseDown(mbLeft, 0, cell.Left + 5, 30);
  grid->SimulateMouseUp(mbLeft, 0, cell.Left + 5, 30);
  EXPECT_EQ(grid->CheckedList()->Count(), 0);
  allow = true;
  grid->SimulateMouseDown(mbLeft, 0, cell.Left + 5, 30);
  grid->SimulateMouseUp(mbLeft, 0, cell.Left + 5, 30);
  EXPECT_EQ(grid->CheckedList()->Count(), 1);
  grid->UncheckAll();
  EXPECT_FALSE(data->Field(u"MARCA")->AsBoolean());

  grid->AddMenuItemCheck(u"Outros", nullptr);
  EXPECT_EQ(grid->CheckMenuItems().back().Caption, u"Outros");
}

// ---- Ctrl keys on columns

TEST_F(NqDBGridSearchTest, CtrlDeleteHidesAndSelectsTheNextVisibleColumnElseThePrevious) {
  OpenNames({u"Ana"});
  // CODIGO NOME ATIVO OBS VALOR MARCA; MARCA hidden so VALOR is the last visible column.
  Column(u"MARCA")->SetVisible(false);
  grid->SetSelectedIndex(Index(u"NOME"));
  // NOME goes from position 1 to the end, and ATIVO, the next visible column, is selected in its
  // place.
  driver_->PressKey(VK_DELETE, ssCtrl);
  EXPECT_FALSE(Column(u"NOME")->Visible());
  EXPECT_EQ(Index(u"NOME"), 5) << "moved to the end";
  EXPECT_EQ(grid->Columns()->Items(grid->SelectedIndex())->FieldName(), u"ATIVO");

  // No visible column follows VALOR, since MARCA and NOME behind it are hidden, so the selection
  // falls back to OBS.
  grid->SetSelectedIndex(Index(u"VALOR"));
  driver_->PressKey(VK_DELETE, ssCtrl);
  EXPECT_EQ(grid->Columns()->Items(grid->SelectedIndex())->FieldName(), u"OBS");

  driver_->PressKey(VK_INSERT, ssCtrl);  // the most recently hidden comes back where selected
  EXPECT_TRUE(Column(u"VALOR")->Visible());
  EXPECT_EQ(grid->Columns()->Items(grid->SelectedIndex())->FieldName(), u"VALOR");
  // OBS was selected when the column came back, so VALOR is inserted at its position and pushes
  // OBS one to the right.
  EXPECT_EQ(Index(u"VALOR"), Index(u"OBS") - 1);
}

// Subtracting stops at zero: 5 and 8 both give 0, while 20 gives 12. A column of width 0 can still
// be selected and widened back to 8.
TEST_F(NqDBGridSearchTest, CtrlPlusAndMinusResizeBy8NotBelowZero) {
  OpenNames({u"Ana"});
  struct Case {
    int width;
    std::uint16_t key;
    int expected;
  } cases[] = {{5, kNumSubtract, 0}, {8, kNumSubtract, 0}, {20, kNumSubtract, 12}, {0, kNumAdd, 8}, {5, kNumAdd, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Column(u"NOME")->SetWidth(c.width);
    driver_->PressKey(c.key, ssCtrl);
    EXPECT_EQ(Column(u"NOME")->Width(), c.expected);
  }
  EXPECT_EQ(grid->TypedText(), u"") << "Ctrl keys are the grid's, not typed text";
}

TEST_F(NqDBGridSearchTest, CtrlStarRevertsToTheDesignedLayout) {
  OpenNames({u"Ana"});
  // Called before the layout is changed, so Ctrl+* has the opening arrangement to return to: NOME
  // at position 1 and 30 * 7 + 4 = 214 pixels wide instead of 300.
  grid->SetupColumnInfo();
  Column(u"NOME")->SetWidth(300);
  driver_->PressKey(VK_DELETE, ssCtrl);
  driver_->PressKey(kNumMultiply, ssCtrl);
  EXPECT_TRUE(Column(u"NOME")->Visible());
  EXPECT_EQ(Index(u"NOME"), 1);
  EXPECT_EQ(Column(u"NOME")->Width(), 30 * 7 + 4);
  driver_->PressKey(VK_INSERT, ssCtrl);  // nothing remembered any more
  EXPECT_EQ(Index(u"NOME"), 1);
}

TEST_F(NqDBGridSearchTest, HiddenColumnsAndWidthsSurviveACloseAndReopen) {
  OpenNames({u"Ana"});
  grid->SetSelectedIndex(Index(u"OBS"));
  driver_->PressKey(VK_DELETE, ssCtrl);
  // Narrowing 5 by 8 leaves a width of 0. It must come back as 0 after the reopen and not be taken
  // for a missing width.
  Column(u"ATIVO")->SetWidth(5);
  grid->SetSelectedIndex(Index(u"ATIVO"));
  driver_->PressKey(kNumSubtract, ssCtrl);
  data->dataSet->Close();
  data->dataSet->Open();
  EXPECT_FALSE(Column(u"OBS")->Visible());
  EXPECT_EQ(Column(u"ATIVO")->Width(), 0);
  EXPECT_EQ(Index(u"OBS"), 5);
}

TEST_F(NqDBGridSearchTest, CtrlCCopiesTheSelectedCell) {
  OpenNames({u"Ana Souza"});
  // Clearing first makes sure the text found below was put there by the key press.
  Clipboard()->Clear();
  driver_->PressKey(kCtrlC, ssCtrl);
  EXPECT_EQ(Clipboard()->AsText(), u"Ana Souza");
}

// ---- filter mode

TEST_F(NqDBGridSearchTest, FilterModeHandsTheTypedTextToTheOwner) {
  OpenNames({u"Ana", u"Bruno"});
  std::vector<String> asked;
  // With this handler set, each letter hands over the whole text typed so far instead of starting
  // a record walk, and all five search flags stay false.
  grid->CustomSearchMethod = [&](const String& text, bool fromCurrent, bool backward, bool partial, bool whole,
                                 bool matchCase) {
    EXPECT_FALSE(fromCurrent || backward || partial || whole || matchCase);
    asked.push_back(text);
  };
  Type(u"br");
  EXPECT_EQ(asked, (std::vector<String>{u"b", u"br"}));
  EXPECT_EQ(RecNo(), 1) << "the owner filters; the grid does not move";
  ASSERT_NE(grid->YellowBar(), nullptr);
  EXPECT_EQ(grid->YellowBar()->Name(), u"pnlYellowBar");
  EXPECT_TRUE(grid->YellowBar()->Visible());
  EXPECT_EQ(grid->YellowBar()->Caption(), u"         br_");
  EXPECT_EQ(grid->YellowBar()->Top(), grid->Top() - 24);

  // The filter on NOME stays in force after the move and the bar now describes it. MustReset makes
  // the next letter start over, so the owner receives "s" and not "brs".
  driver_->PressKey(VK_RIGHT);  // another column: the next key starts a new filter
  EXPECT_TRUE(grid->MustReset());
  EXPECT_EQ(grid->YellowBar()->Caption(),
            u"         Filtrando \"br\" em \"NOME\" * Tecle CTRL + ESPAÇO para desligar o filtro");
  Type(u"s");
  EXPECT_EQ(asked.back(), u"s");

  // An empty text tells the owner to drop the filter, and the bar goes with it.
  driver_->PressKey(VK_SPACE, ssCtrl);
  EXPECT_EQ(asked.back(), u"") << "Ctrl+Space switches the filter off";
  EXPECT_FALSE(grid->YellowBar()->Visible());
}

TEST_F(NqDBGridSearchTest, TheYellowBarButtonSwitchesTheFilterOff) {
  OpenNames({u"Ana"});
  std::vector<String> asked;
  grid->CustomSearchMethod = [&](const String& text, bool, bool, bool, bool, bool) { asked.push_back(text); };
  Type(u"a");
  auto* button = dynamic_cast<TControl*>(grid->FindComponent(u"spbOffFilter"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Hint(), u"Desligar filtro");
  button->Click();
  EXPECT_EQ(asked.back(), u"");
  EXPECT_EQ(grid->TypedText(), u"");

  // The bar can be destroyed apart from the grid. The grid then has to forget its pointer and
  // build a new bar at the next letter; the find panel is put through the same below.
  delete grid->YellowBar();  // freed with the grid's parent's children
  EXPECT_EQ(grid->YellowBar(), nullptr);
  Type(u"b");
  ASSERT_NE(grid->YellowBar(), nullptr);
  EXPECT_EQ(grid->YellowBar()->Caption(), u"         b_");
  driver_->PressKey(kCtrlF, ssCtrl);
  ASSERT_NE(grid->SearchPanel(), nullptr);
  delete grid->SearchPanel();
  EXPECT_EQ(grid->FindComponent(u"EditTextToSearch"), nullptr);
  // The focus goes back to the grid so that Ctrl+F reaches it and builds a new panel.
  grid->SetFocus();
  driver_->PressKey(kCtrlF, ssCtrl);
  ASSERT_NE(grid->FindComponent(u"EditTextToSearch"), nullptr);
}

// ---- info window placement

TEST_F(NqDBGridSearchTest, TheInfoWindowSitsAboveTheCellAndStaysOnTheScreen) {
  OpenNames({u"Ana"});
  Type(u"a");
  TNqInfoWindow* info = grid->InfoWindow();
  const TRect cell = grid->SelectedCellRect();
  // The cell is in the grid's client coordinates and the window in screen coordinates, so the
  // corner is converted before comparing.
  const TPoint cellTopLeft = grid->ClientToScreen(TPoint{cell.Left, cell.Top});
  EXPECT_EQ(info->Left(), cellTopLeft.X);
  EXPECT_EQ(info->Top(), cellTopLeft.Y - info->Height());

  form->SetBounds(-200, -130, 600, 400);  // cell off the left and top edges
  grid->ShowBaloon(u"x");
  EXPECT_EQ(info->Left(), 0);
  const TPoint moved = grid->ClientToScreen(TPoint{cell.Left, cell.Top});
  // There is no room above a cell beyond the top edge, so the window goes 10 pixels below it.
  // Moving the form leaves the cell's client rectangle as it was, but its screen position has to
  // be converted again.
  EXPECT_EQ(info->Top(), moved.Y + cell.Height() + 10);

  form->SetBounds(Screen()->Width() - 50, 100, 600, 400);  // past the right edge
  grid->ShowBaloon(u"x");
  EXPECT_EQ(info->Left() + info->Width(), Screen()->Width());
}

TEST_F(NqDBGridSearchTest, TheInfoWindowRefreshesWhileTheGridHasTheFocusAndHidesAfter) {
  // The clock is replaced before typing, so advancing it by 500 and processing messages makes the
  // window's timer tick without waiting.
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  OpenNames({u"Ana"});
  Type(u"a");
  TNqInfoWindow* info = grid->InfoWindow();
  ASSERT_TRUE(info->Visible());
  // Foreign text is put in so that a refresh by the timer can be told from text that was simply
  // left alone.
  info->SetText(u"stale");
  clock.Advance(500);
  app->ProcessMessages();
  EXPECT_TRUE(info->Visible());
  EXPECT_EQ(info->Text().substr(0, 2), u"a_") << "refreshed from the typed text";

  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetFocus();
  // The tick now finds the focus elsewhere, hides the window and stops its timer, so nothing keeps
  // ticking for a hidden window.
  info->Show();  // shown again while another control has the focus
  clock.Advance(500);
  app->ProcessMessages();
  EXPECT_FALSE(info->Visible());
  EXPECT_FALSE(info->Timer()->Enabled());
}

TEST(NqInfoWindowTest, MeasuresWrappedTextAndKeepsTheRectangleOnTheScreen) {
  TFixedWidthTextMeasurer measurer{7, 13};
  ITextMeasurer* previous = SetTextMeasurer(&measurer);
  ScopedApplication app;
  TNqInfoWindow info(nullptr);
  EXPECT_EQ(info.CalcInfoRect(1024, u"abc"), Rect(0, 0, 3 * 7 + 6, 13 + 2));
  // At 7 pixels a character, "abc def" needs 49 pixels and does not fit in 30, so it wraps into
  // two lines of 21. That gives 27 by 28 with the margins of 6 and 2.
  EXPECT_EQ(info.CalcInfoRect(30, u"abc def"), Rect(0, 0, 3 * 7 + 6, 2 * 13 + 2));
  info.SetText(u"abcd");
  // The window is 4 pixels wider and 6 higher than the rectangle computed for its text: 34 by 15
  // becomes 38 by 21.
  EXPECT_EQ(info.Width(), 4 * 7 + 6 + 4);
  EXPECT_EQ(info.Height(), 13 + 2 + 6);

  info.ShowInfo(Rect(Screen()->Width() - 10, Screen()->Height() - 5, Screen()->Width() + 20, Screen()->Height() + 5),
                u"abcd");
  EXPECT_TRUE(info.Visible());
  // The rectangle is 30 wide and starts 10 pixels before the right edge, so it is pushed left
  // until its right side meets the edge.
  EXPECT_EQ(info.Left(), Screen()->Width() - 30);
  EXPECT_EQ(info.Top(), Screen()->Height() - 14);
  info.ShowInfo(-5, -5, u"abcd");
  EXPECT_EQ(info.Left(), 0);
  EXPECT_EQ(info.Top(), 0);
  info.Hide();
  EXPECT_FALSE(info.Timer()->Enabled());
  // Done before the function ends, as the measurer is a local object and must not stay installed
  // after it is gone.
  SetTextMeasurer(previous);
}

// ---- sorting and fields

TEST_F(NqDBGridSearchTest, ATitleClickCallsTheSortHandlerAndItsErrorIsSwallowed) {
  OpenNames({u"Ana"});
  std::vector<String> sorted;
  grid->OnSortColumn = [&](TNqDBGrid*, TColumn* column) {
    sorted.push_back(column->FieldName());
    // The handler throws at each call. The test only reaches its later clicks if the grid keeps
    // the exception from leaving the mouse event.
    throw Exception(u"falhou");
  };
  const TRect title = grid->TitleCellRect(Index(u"NOME"));
  grid->SimulateMouseDown(mbLeft, 0, title.Left + 10, 5);
  grid->SimulateMouseUp(mbLeft, 0, title.Left + 10, 5);
  grid->SimulateMouseDown(mbLeft, 0, title.Left + 2, 5);  // too near the edge
  grid->SimulateMouseUp(mbLeft, 0, title.Left + 2, 5);
  // A double click on the title does not sort either, so of the three clicks only the first is
  // recorded.
  grid->SimulateMouseDown(mbLeft, ssDouble, title.Left + 10, 5);
  grid->SimulateMouseUp(mbLeft, ssDouble, title.Left + 10, 5);
  EXPECT_EQ(sorted, std::vector<String>{u"NOME"});
}

TEST_F(NqDBGridSearchTest, SelectFieldTakesPlatformAndFrameworkFieldsOnly) {
  OpenNames({u"Ana"});
  // Data's Field() gives the framework's field and FieldByName() on the inner dataset the
  // platform's. Both lead to the column of that name, while the form is neither and raises the
  // error.
  grid->SelectField(data->Field(u"VALOR"));
  EXPECT_EQ(grid->Columns()->Items(grid->SelectedIndex())->FieldName(), u"VALOR");
  grid->SelectField(data->dataSet->GetVCLDataSet()->FieldByName(u"ATIVO"));
  EXPECT_EQ(grid->Columns()->Items(grid->SelectedIndex())->FieldName(), u"ATIVO");
  try {
    grid->SelectField(form);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"TNqDBGrid.SelectField: Campo não é TField ou TNkField");
  }
}

TEST_F(NqDBGridSearchTest, MouseQueriesNameTheFieldAndValueUnderIt) {
  OpenNames({u"Ana"});
  const TRect title = grid->TitleCellRect(Index(u"NOME"));
  grid->SimulateMouseMove(0, title.Left + 3, 30);
  grid->SimulateMouseDown(mbLeft, 0, title.Left + 3, 30);
  EXPECT_EQ(grid->FieldUnderMouse(), u"NOME");
  EXPECT_EQ(grid->ValueFromRowUnderMouse(u"NOME").ToString(), u"Ana");
  // OpenNames fills only CODIGO and NOME, so OBS is null in the row under the mouse.
  EXPECT_TRUE(grid->ValueFromRowUnderMouse(u"OBS").IsNull());
}

// ---- drawing

TEST_F(NqDBGridSearchTest, PaintsTitlesCheckPicturesAndTheSortArrow) {
  OpenNames({u"Ana"});
  EnableChecks();
  // Checks the only record, so its cell is painted with the checked picture.
  grid->InvertCheck();
  grid->OnSortColumn = [](TNqDBGrid*, TColumn*) {};
  grid->SortColumnInfo.SortedFieldName = u"NOME";
  grid->SortColumnInfo.SortOrder = TSortOrder::soDescending;
  grid->PaintNow();
  const TRect nome = grid->TitleCellRect(Index(u"NOME"));
  const TRect marca = grid->TitleCellRect(Index(u"MARCA"));
  // These point into the canvas's own list of operations, so nothing may draw on it until the
  // checks below are done.
  std::vector<const TCanvasOp*> drawn;
  bool title = false, text = false;
  for (const TCanvasOp& op : grid->Canvas()->Operations()) {
    if (op.Kind == TCanvasOpKind::Draw) drawn.push_back(&op);
    if (op.Kind == TCanvasOpKind::TextOut && op.Text == u"NOME" && op.Points[0] == TPoint{nome.Left + 2, 2} &&
        op.BrushStyle == bsClear && op.FontColor == clBlack)
      title = true;
    if (op.Kind == TCanvasOpKind::TextRect && op.Text == u"Ana" && op.Points[0].X == nome.Left + 3) text = true;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(text) << "data text one pixel further right";
  // An ASSERT, because the lines below index the list and rely on this drawing order.
  ASSERT_EQ(drawn.size(), 3u) << "sort arrow, check title, check cell";
  EXPECT_EQ(drawn[0]->Points[0], (TPoint{nome.Right - 12, 18 / 2 - 3}));
  EXPECT_EQ(drawn[0]->GraphicWidth, 8);
  // The 13-pixel picture is centred in the title cell; vertically integer division turns (18 - 13)
  // / 2 into 2.
  EXPECT_EQ(drawn[1]->Points[0], (TPoint{marca.Left + (marca.Width() - 13) / 2, (18 - 13) / 2}));
  EXPECT_EQ(drawn[2]->GraphicWidth, 13);
  EXPECT_EQ(TNqDBGrid::ArrowPicture(false)->Pixel(3, 5), clGray) << "the down arrow's point is at the bottom";
  EXPECT_EQ(TNqDBGrid::ArrowPicture(true)->Pixel(3, 1), clGray);
  EXPECT_NE(TNqDBGrid::CheckPicture(true)->Pixel(6, 7), TNqDBGrid::CheckPicture(false)->Pixel(6, 7));
}

TEST_F(NqDBGridSearchTest, TheDefaultBackgroundIsOutlinedOutsideItsRectangle) {
  grid->Canvas()->ClearOperations();
  grid->DrawDefaultBackground(Rect(10, 10, 50, 30));
  const auto& ops = grid->Canvas()->Operations();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().Kind, TCanvasOpKind::FrameRect);
  // The frame is one pixel larger on each side than the rectangle passed in, and it is drawn last.
  EXPECT_EQ(ops.back().Rect, Rect(9, 9, 51, 31));
  EXPECT_EQ(ops.back().BrushColor, RGB(170, 196, 216));
}
