/*
 * Checks how a dialog's control values are saved to an ini file and loaded back, how F9 ends a
 * dialog, and how the memo dialog offers and inserts variables. A small dialog defined here
 * supplies the controls, created by a form builder that is registered before the form is built.
 * Storage tests compare the raw bytes of files in a scratch folder, while memo tests call the
 * event handlers directly. The presenter is scripted, so keys and button presses must be queued
 * before Execute is called.
 */
#include "framework/ui/DgBasic.h"

#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "ScriptedPresenter.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqRadioButton.h"
#include "framework/ui/NqStencils.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ResLoader.h"

namespace {

// A dialog with an edit, a memo, a radio button, a check box and an edit owned by an embedded
// component.
class TdlgTeste : public TfrmDgOk {
 public:
  DARUZ_CLASS_NAME(TdlgTeste)
  explicit TdlgTeste(TComponent* owner) : TdlgTeste(owner, nullptr, Inherited) { CreateForm(); }
  // These stay null until CreateForm runs the builder. The controls belong to their owner
  // components, so the dialog does not delete them itself.
  TNqEdit* edtNome = nullptr;
  TNqMemo* mmoObs = nullptr;
  TNqRadioButton* rbtSim = nullptr;
  TCheckBox* chkAtivo = nullptr;
  TEdit* edtInterno = nullptr;

 protected:
  // Registers the class and its builder before the public constructor calls CreateForm, which
  // needs both. It does not build the form itself, so a derived class could register its own
  // first.
  TdlgTeste(TComponent* owner, TDataModuleClass module, TInherited tag) : TfrmDgOk(owner, module, tag) {
    RegisterComponentClass({u"TdlgTeste", u"TfrmDgOk", nullptr, {}});
    RegisterFormBuilder(u"TdlgTeste", [](TComponent* instance) {
      auto& d = dynamic_cast<TdlgTeste&>(*instance);
      // The component name becomes the section name in the ini file.
      d.SetName(u"dlgTeste");
      d.edtNome = new TNqEdit(&d);
      d.edtNome->SetName(u"edtNome");
      d.edtNome->SetParent(d.pnlEdits);
      d.mmoObs = new TNqMemo(&d);
      d.mmoObs->SetName(u"mmoObs");
      d.mmoObs->SetParent(d.pnlEdits);
      d.rbtSim = new TNqRadioButton(&d);
      d.rbtSim->SetName(u"rbtSim");
      d.rbtSim->SetParent(d.pnlEdits);
      d.chkAtivo = new TCheckBox(&d);
      d.chkAtivo->SetName(u"chkAtivo");
      d.chkAtivo->SetParent(d.pnlEdits);
      auto* frame = new TComponent(&d);
      frame->SetName(u"fraEndereco");
      // Owner and parent differ on purpose: the edit is shown on the dialog's panel but owned by
      // the inner component. The owner decides its key, fraEndereco.edtRua.
      d.edtInterno = new TEdit(frame);
      d.edtInterno->SetName(u"edtRua");
      d.edtInterno->SetParent(d.pnlEdits);
    });
  }
};

class DialogValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { CheckStencilsVersion(6, 45); }
  String File(const char* name) const { return dir.File(Utf8ToString(name)); }
  std::string Read(const String& file) const { return ReadFileBytes(file); }
  // The presenter must outlive the scope that installs it and the application, so it is declared
  // before them; members are destroyed in reverse order.
  ScriptedPresenter presenter;
  ScopedPresenter scope{presenter};
  ScopedApplication application;
  ScratchDir dir;
};

TEST_F(DialogValuesTest, SavedValuesRoundTrip) {
  const String file = File("user.ini");
  {
    TdlgTeste dialog(nullptr);
    dialog.edtNome->SetText(u"José");
    dialog.mmoObs->Lines()->SetText(u"a\r\nb");
    dialog.rbtSim->SetChecked(true);
    dialog.chkAtivo->SetChecked(true);
    dialog.edtInterno->SetText(u"Rua A");
    // The inner block destroys this dialog after saving, so the values checked later can only come
    // from the file.
    dialog.SaveControls(file);
  }
  const std::string saved = Read(file);
  EXPECT_NE(saved.find("[dlgTeste]\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("edtNome=Jos\xE9\r\n"), std::string::npos) << "Windows-1252: " << saved;
  // The line break is stored as a backslash and an "n", which keeps the two memo lines within one
  // ini line.
  EXPECT_NE(saved.find("mmoObs.Text=a\\nb\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("rbtSim=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("chkAtivo=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("fraEndereco.edtRua=Rua A\r\n"), std::string::npos) << saved;

  TdlgTeste dialog(nullptr);
  dialog.LoadControls(file);
  EXPECT_EQ(dialog.edtNome->Text(), u"José");
  ASSERT_EQ(dialog.mmoObs->Lines()->Count(), 2);
  EXPECT_EQ(dialog.mmoObs->Lines()->Strings(1), u"b");
  EXPECT_TRUE(dialog.rbtSim->Checked());
  EXPECT_TRUE(dialog.chkAtivo->Checked());
  EXPECT_EQ(dialog.edtInterno->Text(), u"Rua A");
  // The flag must be off again after loading, or the dialog would go on treating changes as part
  // of a load.
  EXPECT_FALSE(dialog.Loading);
}

TEST_F(DialogValuesTest, OlderAndPartialFilesLoadWhatTheyHold) {
  const String file = File("old.ini");
  // The older layout stores a memo as a count and one key per line, where newer files have a
  // single mmoObs.Text key. Loading accepts both.
  WriteFileBytes(file,
                 "[dlgTeste]\r\nmmoObs.Count=2\r\nmmoObs.Lines[0]=linha 1\r\nmmoObs.Lines[1]=linha 2\r\n"
                 "rbtSim=0\r\n");
  TdlgTeste dialog(nullptr);
  dialog.rbtSim->SetChecked(true);
  dialog.edtNome->SetText(u"antes");
  dialog.LoadControls(file);
  EXPECT_EQ(dialog.mmoObs->Text(), u"linha 1\r\nlinha 2");
  EXPECT_TRUE(dialog.rbtSim->Checked()) << "a false value does not uncheck";
  EXPECT_EQ(dialog.edtNome->Text(), u"antes") << "a missing key keeps the text";

  TdlgTeste fresh(nullptr);
  fresh.edtNome->SetText(u"x");
  // A missing file counts as having no saved values: nothing is raised, the controls keep their
  // content and no file is created.
  EXPECT_NO_THROW(fresh.LoadControls(File("missing.ini")));
  EXPECT_EQ(fresh.edtNome->Text(), u"x");
  EXPECT_FALSE(FileExists(File("missing.ini")));
}

TEST_F(DialogValuesTest, SavingKeepsOtherSectionsAndFailsWithoutTouchingTheFile) {
  const String file = File("user.ini");
  WriteFileBytes(file, "[outro]\r\nchave=valor\r\n");
  TdlgTeste dialog(nullptr);
  dialog.edtNome->SetText(u"novo");
  dialog.SaveControls(file);
  const std::string saved = Read(file);
  // Saving rewrites only the dialog's own section and leaves the others in the file.
  EXPECT_NE(saved.find("[outro]\r\nchave=valor\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("edtNome=novo"), std::string::npos) << saved;
  // A folder that does not exist: the error reaches the caller.
  EXPECT_ANY_THROW(dialog.SaveControls(File("nada/user.ini")));
  // The failed save was aimed at another path, and the file saved before it is unchanged.
  EXPECT_EQ(Read(file), saved);
}

TEST_F(DialogValuesTest, F9PressesOkUnlessAltIsHeld) {
  struct Case {
    TShiftState shift;
    TModalResult expected;
  } cases[] = {{0, mrOk}, {ssAlt, mrCancel}};
  for (const Case& c : cases) {
    // 120 is the key code of F9. It is queued now and delivered once the dialog is shown.
    presenter.PressKey(120, c.shift);
    // With Alt held the key does nothing, so a second action is needed to end the dialog; the
    // mrCancel result shows that F9 did not end it first.
    if (c.expected != mrOk) presenter.Press(u"Cancelar");
    TdlgTeste dialog(nullptr);
    EXPECT_EQ(dialog.Execute(), c.expected == mrOk);
    EXPECT_EQ(dialog.ModalResult(), c.expected) << c.shift;
  }
}

TEST_F(DialogValuesTest, MemoNameFiltersTheVariables) {
  TfrmDgMemo dialog(nullptr);
  ASSERT_EQ(dialog.Variaveis()->Count(), 1);
  // The whole name has to match, in any case: "rlmemo" is only a prefix of "rlmemo1" and finds
  // nothing, and neither does an empty name.
  const std::pair<const char16_t*, int> cases[] = {{u"rlmemo1", 1}, {u"RLMEMO1", 1}, {u"rlmemo", 0}, {u"", 0}};
  for (const auto& [name, count] : cases) {
    dialog.SetMemoName(name);
    // Stops the test on a wrong count, so the entry below is not read from an empty list.
    ASSERT_EQ(dialog.ltbVariaveis->Items()->Count(), count) << StringToUtf8(name);
    if (count) { EXPECT_EQ(dialog.ltbVariaveis->Items()->Strings(0), u"[EmpresaNome]"); }
  }
  EXPECT_EQ(dialog.Caption(), u"Memo");
}

TEST_F(DialogValuesTest, VariablesGoIntoTheMemo) {
  TfrmDgMemo dialog(nullptr);
  dialog.SetMemoName(u"rlmemo1");
  dialog.mmoTexto->SetText(u"Olá !");
  // Places the caret after "Olá " and before the "!". The variable has 13 characters, so the caret
  // ends at 4 + 13 = 17, right behind it.
  dialog.mmoTexto->SetSelStart(4);
  dialog.ltbVariaveis->SetItemIndex(0);
  // A double click reaches a control as a click followed by the double click. The result holds the
  // variable once, so only one of the two handlers inserts it.
  dialog.ltbVariaveisClick(dialog.ltbVariaveis);
  dialog.ltbVariaveisDblClick(dialog.ltbVariaveis);
  EXPECT_EQ(dialog.mmoTexto->Text(), u"Olá [EmpresaNome]!");
  EXPECT_EQ(dialog.mmoTexto->SelStart(), 17);

  dialog.ltbVariaveisMouseDown(dialog.ltbVariaveis, mbLeft, 0, 1, 1);
  EXPECT_TRUE(dialog.Dragging());
  bool accept = false;
  dialog.mmoTextoDragOver(dialog.mmoTexto, dialog.ltbVariaveis, 0, 0, accept);
  EXPECT_TRUE(accept);
  TListBox plain(nullptr);
  // accept is still true from the call before, so the handler has to set it to false for a foreign
  // source and not merely leave it alone.
  dialog.mmoTextoDragOver(dialog.mmoTexto, &plain, 0, 0, accept);
  EXPECT_FALSE(accept);
  // Dropping adds the variable as a new line at the end, whereas a double click inserts it at the
  // caret.
  dialog.mmoTextoDragDrop(dialog.mmoTexto, dialog.ltbVariaveis, 0, 0);
  EXPECT_EQ(dialog.mmoTexto->Lines()->Count(), 2);
  EXPECT_EQ(dialog.mmoTexto->Lines()->Strings(1), u"[EmpresaNome]");
}

}  // namespace
