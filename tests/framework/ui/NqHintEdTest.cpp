/*
 * Checks the help texts kept in a .hnt file, one topic=text entry per line, from key matching up
 * to the window that shows and edits them. A topic reads classes:owner.control, and a lookup takes
 * the nearest key for the same control. The window tests point the process's own hint window at
 * the fixture's scratch file, so what a test writes there is what the window shows. The last test
 * changes the session's alias to see which names yield a file at all.
 */
#include "framework/ui/NqHintEd.h"

#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "ScriptedPresenter.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/CommandLine.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

class HintFileTest : public ::testing::Test {
 protected:
  HintFileTest() : editor(nullptr) {
    // Adds up the waits between retries instead of sleeping. The hook holds this fixture's
    // address, so the destructor has to take it out again.
    SetHintFileWait([this](int ms) { waited += ms; });
    editor.SetHintFileName(dir.File(u"prod.hnt"));
  }
  ~HintFileTest() override { SetHintFileWait(nullptr); }
  void Write(const std::string& text) { WriteFileBytes(editor.HintFileName(), text); }
  std::string Read(StringView name = u"prod.hnt") { return ReadFileBytes(dir.File(name)); }

  ScopedApplication application;
  ScratchDir dir;
  TfrmNqHintEd editor;
  int waited = 0;
};

// The expected distances equal the sum of the one-based positions of the first shared class in
// both lists: TfrmBase first in both gives 1+1=2, TfrmCli second in both gives 2+2=4. The same
// owner and control give 0 whatever the classes, and another control gives -1 even when a class is
// shared.
TEST_F(HintFileTest, DistanceFollowsTheFirstCommonClass) {
  struct Case {
    const char16_t* topic;
    const char16_t* key;
    int distance;
  } cases[] = {
      {u"TfrmBase|TfrmCli:frmCli.edtNome", u"TfrmOutro:frmCli.edtNome", 0},  // same owner and control
      {u"TfrmBase|TfrmCli:frmCli.edtNome", u"TfrmBase|TfrmFor:frmFor.edtNome", 2},
      {u"TfrmBase|TfrmCli:frmCli.edtNome", u"TfrmX|TfrmCli:frmY.edtNome", 4},
      {u"TfrmBase|TfrmCli:frmCli.edtNome", u"TfrmBase:frmFor.edtCodigo", -1},  // other control
      {u"TfrmBase:frmCli.edtNome", u"TfrmOutra:frmFor.edtNome", -1},           // nothing in common
  };
  for (const Case& c : cases)
    EXPECT_EQ(TfrmNqHintEd::TopicDistance(c.topic, c.key), c.distance) << StringToUtf8(c.key);
}

TEST_F(HintFileTest, BestKeyIsTheNearestAndTheEarlierOnTies) {
  Write("sem sinal de igual\r\n"
        "TfrmA|TfrmBase:frmX.edtNome=primeiro\r\n"
        "TfrmB|TfrmBase:frmY.edtNome=segundo\r\n"
        "TfrmCli:frmZ.edtNome=mais perto\r\n");
  editor.ReadKeys();
  // The line without an equals sign is not counted as a key.
  EXPECT_EQ(editor.HintList()->Count(), 3);
  String text;
  EXPECT_TRUE(editor.LoadHint(u"TfrmCli:frmCli.edtNome", text));
  EXPECT_EQ(text, u"mais perto");
  EXPECT_TRUE(editor.LoadHint(u"TfrmBase:frmW.edtNome", text));
  EXPECT_EQ(text, u"primeiro") << "two keys at distance 3: the earlier wins";
  // A failed lookup also clears the text left by the one before.
  EXPECT_FALSE(editor.LoadHint(u"TfrmBase:frmCli.edtOutro", text));
  EXPECT_EQ(text, u"");
}

TEST_F(HintFileTest, SavingRewritesTheFileWithABackup) {
  // T:f.a occurs twice: saving replaces the first entry in place and drops the later one, while
  // the line without an equals sign stays where it was.
  Write("T:f.a=velho\r\nlivre\r\nT:f.b=outro\r\nT:f.a=mais velho\r\n");
  editor.SaveHint(u"T:f.a", u"novo");
  EXPECT_EQ(Read(), "T:f.a=novo\r\nlivre\r\nT:f.b=outro\r\n");
  EXPECT_EQ(Read(u"prod.~hn"), "T:f.a=velho\r\nlivre\r\nT:f.b=outro\r\nT:f.a=mais velho\r\n");
  EXPECT_FALSE(FileExists(dir.File(u"prod.$$$")));
  // An empty text only removes the topic.
  editor.SaveHint(u"T:f.b", u"");
  EXPECT_EQ(Read(), "T:f.a=novo\r\nlivre\r\n");
}

// An entry must fit on one line, so a carriage return is stored as \n. The backslash itself
// becomes \b, otherwise a path with a folder starting with n would be read back as a line break.
TEST_F(HintFileTest, LineBreaksAndBackslashesRoundTrip) {
  const String text = u"linha 1\rC:\\pasta";
  editor.SaveHint(u"T:f.a", text);
  EXPECT_EQ(Read(), "T:f.a=linha 1\\nC:\\bpasta\r\n");
  String back;
  ASSERT_TRUE(editor.LoadHint(u"T:f.a", back));
  EXPECT_EQ(back, text);
}

TEST_F(HintFileTest, AFileThatCannotBeMadeIsTriedSevenTimes) {
  Write("T:f.a=x\r\n");
  // The leftover work file blocks the creation of a new one. Seven tries have six pauses of 500 ms
  // between them, 3000 in total, and the hint file must come out untouched.
  WriteFileBytes(dir.File(u"prod.$$$"), "resto de outra gravação");
  EXPECT_ANY_THROW(editor.SaveHint(u"T:f.a", u"y"));
  EXPECT_EQ(waited, 6 * 500);
  EXPECT_EQ(Read(), "T:f.a=x\r\n");
}

// The what-is-this window over a form with named and unnamed controls.
class HintWindowTest : public HintFileTest {
 protected:
  // The topic is built from the class, form name and control name, giving TForm:frmCli.edtNome for
  // the named edit.
  HintWindowTest() {
    form->SetName(u"frmCli");
    form->SetBounds(100, 100, 400, 300);
    named->SetName(u"edtNome");
    named->SetParent(form);
    named->SetBounds(10, 10, 100, 21);
    unnamed->SetParent(form);
    RegisterPublishedFields(u"TForm", u"", {u"edtNome"});
    ShowControlHint(nullptr);  // creates the process's window
    HintEditor()->SetHintFileName(editor.HintFileName());
  }
  ~HintWindowTest() override {
    FreeHintEditor();
    delete form;
    ResetCommandLine();
  }
  // Must stay ahead of the two edits, which take it as owner while the members are being
  // initialized; deleting the form then frees them too.
  TForm* form = new TForm(nullptr);
  TEdit* named = new TEdit(form);
  TEdit* unnamed = new TEdit(form);
};

TEST_F(HintWindowTest, ShowsTheStoredTextOfNamedControlsOnly) {
  TfrmNqHintEd* window = HintEditor();
  ASSERT_NE(window, nullptr);
  Write("TForm:frmCli.edtNome=Nome do cliente\r\n");
  ShowControlHint(unnamed);
  EXPECT_FALSE(window->Visible());
  ShowControlHint(named);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->Topic(), u"TForm:frmCli.edtNome");
  EXPECT_EQ(window->Document(), u"Nome do cliente");
  EXPECT_FALSE(window->pnlButtons->Visible());
  // To the right of the control, at its top.
  EXPECT_EQ(window->Left(), 210);
  // Form top 100 plus control top 10; the left edge 210 is form left 100 plus control left 10 plus
  // its width 100.
  EXPECT_EQ(window->Top(), 110);
  EXPECT_EQ(window->ArrowDirection(), 3);
}

TEST_F(HintWindowTest, DocumentationModeSavesOnlyAChangedText) {
  SetCommandLine(u"/opt/prod", {u"/documentar"});
  TfrmNqHintEd* window = HintEditor();
  Write("TForm:frmCli.edtNome=igual\r\n");
  ShowControlHint(named);
  ASSERT_TRUE(window->Visible());
  EXPECT_TRUE(window->pnlButtons->Visible());
  window->actEditTextExecute(window);
  window->SetDocument(u"igual");
  window->actSaveTextExecute(window);
  // A save that writes leaves a backup, so its absence shows that nothing was written.
  EXPECT_FALSE(FileExists(dir.File(u"prod.~hn"))) << "unchanged text writes nothing";

  ShowControlHint(named);
  window->actEditTextExecute(window);
  window->SetDocument(u"novo");
  window->actSaveTextExecute(window);
  EXPECT_EQ(Read(), "TForm:frmCli.edtNome=novo\r\n");

  // A missing text shows the placeholder, which editing clears.
  ShowControlHint(unnamed);
  named->SetName(u"edtNome");
  DeleteFile(dir.File(u"prod.hnt"));
  window->Hide();
  ShowControlHint(named);
  EXPECT_EQ(window->Document(), u"(Sem texto de ajuda)");
  window->actEditTextExecute(window);
  EXPECT_EQ(window->Document(), u"");
  window->actCancelExecute(window);
  EXPECT_FALSE(FileExists(dir.File(u"prod.hnt")));
}

TEST(HintFileName, AnAliasThatIsNotAPlainFileNameMeansNoFile) {
  ScopedApplication application;
  const String saved = StartDir;
  ScratchDir dir;
  // From the subdirectory, an alias of ../x would lead to x.hnt in the scratch directory itself,
  // which is where the check after the loop looks.
  StartDir = ExcludeTrailingPathDelimiter(dir.File(u"sub"));
  std::unique_ptr<TNqSystem> system;
  if (!DefaultSystem) system = std::make_unique<TNqSystem>(nullptr);
  const String alias = DefaultSystem->Product()->Alias;
  const std::pair<const char16_t*, bool> cases[] = {{u"../x", false}, {u"a/b", false}, {u"prod", true}};
  for (const auto& [name, hasFile] : cases) {
    DefaultSystem->Product()->Alias = name;
    TfrmNqHintEd editor(nullptr);
    EXPECT_EQ(!editor.HintFileName().empty(), hasFile) << StringToUtf8(name);
    if (!hasFile) {
      // Without a file name, saving must do nothing and not throw, and loading must report no
      // text.
      editor.SaveHint(u"T:f.a", u"texto");
      String text;
      EXPECT_FALSE(editor.LoadHint(u"T:f.a", text));
    }
  }
  EXPECT_FALSE(FileExists(dir.File(u"x.hnt")));
  EXPECT_EQ(StartDir + u"/prod.hnt", dir.File(u"sub/prod.hnt"));
  DefaultSystem->Product()->Alias = alias;
  StartDir = saved;
}

}  // namespace
