/*
 * Drives forms derived from TfrmFrIface through construction, showing, modal execution and
 * keyboard input, and checks what can be observed afterwards. The local TfrmTeste registers its
 * own class and a builder that creates two edits and a memo, so the tests have real fields to
 * focus. Modal calls and message boxes are answered by steps queued on the fixture's
 * ScriptedPresenter before the call, while work that a show leaves pending runs when the test
 * calls ProcessMessages. The last test needs no fixture: it checks the keys that lead back to a
 * menu item.
 */
#include "framework/ui/FrBasic.h"

#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "framework/ui/NqPageControl.h"
#include "framework/ui/NqStencils.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ResLoader.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Live TdmTeste objects. It is shared by the whole process, so a test that compares it sets it to
// zero first.
int modulesAlive = 0;

class TdmTeste : public TComponent {
 public:
  explicit TdmTeste(TComponent* owner) : TComponent(owner) {
    // The name has to be set here, because the form's builder records it and the form has cleared
    // it by the time its constructor returns.
    SetName(u"dmTeste");
    ++modulesAlive;
  }
  ~TdmTeste() override { --modulesAlive; }
};

// Live TfrmTeste objects, raised in the protected constructor that the public one delegates to, so
// each form counts once.
int formsAlive = 0;

// A form with a field and a counted first show.
class TfrmTeste : public TfrmFrIface {
 public:
  DARUZ_CLASS_NAME(TfrmTeste)
  explicit TfrmTeste(TComponent* owner, TDataModuleClass module = nullptr) : TfrmTeste(owner, module, Inherited) {
    // The delegated constructor has already registered the class and builder, which CreateForm
    // needs to fill the form.
    CreateForm();
  }
  ~TfrmTeste() override { --formsAlive; }
  int firstShows = 0;
  // Copied by the builder, and left empty when the form has no data module.
  String moduleNameWhileReading;
  TEdit* edtA = nullptr;
  TMemo* mmoB = nullptr;
  TEdit* edtC = nullptr;

 protected:
  TfrmTeste(TComponent* owner, TDataModuleClass module, TInherited tag) : TfrmFrIface(owner, module, tag) {
    ++formsAlive;
    RegisterComponentClass({u"TfrmTeste", u"TfrmFrIface", nullptr, {}});
    RegisterFormBuilder(u"TfrmTeste", [](TComponent* instance) {
      // Casting to a reference throws std::bad_cast for an instance of another class, instead of
      // carrying on with a null pointer.
      auto& form = dynamic_cast<TfrmTeste&>(*instance);
      form.SetBounds(0, 0, 200, 150);
      if (form.DataModule()) form.moduleNameWhileReading = form.DataModule()->Name();
      // The order edtA, mmoB, edtC matters: the arrow test expects Up to leave the memo for edtA
      // and Down to leave it for edtC.
      form.edtA = new TEdit(&form);
      form.edtA->SetName(u"edtA");
      form.edtA->SetParent(&form);
      form.mmoB = new TMemo(&form);
      form.mmoB->SetName(u"mmoB");
      form.mmoB->SetParent(&form);
      form.edtC = new TEdit(&form);
      form.edtC->SetName(u"edtC");
      form.edtC->SetParent(&form);
    });
  }
  void FirstShow() override { ++firstShows; }
};

class FrameworkFormTest : public ::testing::Test {
 protected:
  // The checked pair is process-wide and each form construction compares it again. Storing a
  // matching pair here keeps a 6.44 left by another test from raising a message box in this one.
  void SetUp() override { CheckStencilsVersion(6, 45); }
  ScriptedPresenter presenter;
  // Declared after the presenter it refers to and before the application, so the application is
  // destroyed while the scripted presenter is still in place.
  ScopedPresenter scope{presenter};
  ScopedApplication application;
};

TEST_F(FrameworkFormTest, CreateReusesTheInstanceOfTheSameOwner) {
  TComponent ownerA(nullptr), ownerB(nullptr);
  TfrmTeste* first = TfrmFrBasic::xCreate<TfrmTeste>(&ownerA);
  EXPECT_EQ(TfrmFrBasic::xCreate<TfrmTeste>(&ownerA), first);
  TfrmTeste* other = TfrmFrBasic::xCreate<TfrmTeste>(&ownerB);
  EXPECT_NE(other, first);
  EXPECT_EQ(TfrmFrBasic::xInstance<TfrmTeste>(&ownerB), other);
  // Only the exact class counts.
  EXPECT_EQ(TfrmFrBasic::xInstance<TfrmFrIface>(&ownerA), nullptr);
  // No owner: the application.
  TfrmTeste* app = TfrmFrBasic::xCreate<TfrmTeste>();
  EXPECT_EQ(app->Owner(), application.Get());
  EXPECT_EQ(TfrmFrBasic::xCreate<TfrmTeste>(nullptr), app);
}

// One step is queued for each of the two modal calls. Without an owner the form belongs to the
// application and is gone when the call returns; with an explicit owner it survives and can be
// looked up again.
TEST_F(FrameworkFormTest, ShowModalFreesOnlyAFormOfTheApplication) {
  formsAlive = 0;
  presenter.Do([](TCustomForm& f) { f.SetModalResult(mrOk); });
  presenter.Do([](TCustomForm& f) { f.SetModalResult(mrOk); });
  EXPECT_EQ(TfrmFrBasic::xShowModal<TfrmTeste>(nullptr, nullptr, 7), mrOk);
  EXPECT_EQ(formsAlive, 0);
  TComponent owner(nullptr);
  TfrmFrBasic::xShowModal<TfrmTeste>(&owner, nullptr, 7);
  ASSERT_EQ(formsAlive, 1);
  TfrmTeste* kept = TfrmFrBasic::xInstance<TfrmTeste>(&owner);
  ASSERT_NE(kept, nullptr);
  // The third argument of xShowModal ends up in the form's Tag.
  EXPECT_EQ(kept->Tag(), 7);
  EXPECT_FALSE(kept->BorderIcons() & biMinimize);
}

// mrYes is included because an affirmative answer other than mrOk still counts as false.
TEST_F(FrameworkFormTest, ExecuteIsTrueOnlyForOk) {
  const std::pair<TModalResult, bool> cases[] = {{mrOk, true}, {mrCancel, false}, {mrYes, false}, {mrAbort, false}};
  for (const auto& [result, expected] : cases) {
    presenter.Do([result](TCustomForm& f) { f.SetModalResult(result); });
    EXPECT_EQ(TfrmFrBasic::xExecute<TfrmTeste>(), expected) << result;
  }
}

TEST_F(FrameworkFormTest, APassedDataModuleLivesWithTheForm) {
  modulesAlive = 0;
  // The form receives a creation function, not an object: it makes the module itself, reports that
  // through DataModuleCreator and destroys it in its own destructor.
  auto* form = new TfrmTeste(nullptr, &CreateComponentOf<TdmTeste>);
  EXPECT_EQ(form->moduleNameWhileReading, u"dmTeste");  // named while the resources are read
  ASSERT_NE(form->DataModule(), nullptr);
  EXPECT_TRUE(form->DataModuleCreator());
  EXPECT_EQ(form->DataModule()->Name(), u"");
  EXPECT_EQ(modulesAlive, 1);
  delete form;
  EXPECT_EQ(modulesAlive, 0);

  // A module that merely exists is not picked up by a form made without one. Deleting that form
  // leaves the count at 1, which is this object.
  TdmTeste outside(nullptr);
  auto* plain = new TfrmTeste(nullptr);
  EXPECT_EQ(plain->DataModule(), nullptr);
  EXPECT_FALSE(plain->DataModuleCreator());
  delete plain;
  EXPECT_EQ(modulesAlive, 1);
}

TEST_F(FrameworkFormTest, ChildStyleWaitsForShowOthersApplyAtOnce) {
  TfrmTeste form(nullptr);
  form.SetFormStyle(fsStayOnTop);
  EXPECT_EQ(form.AppliedFormStyle(), fsStayOnTop);
  form.SetFormStyle(fsMDIChild);
  // FormStyle reports the requested style and AppliedFormStyle the one in effect; for fsMDIChild
  // they differ until Show.
  EXPECT_EQ(form.FormStyle(), fsMDIChild);
  EXPECT_EQ(form.AppliedFormStyle(), fsStayOnTop);
  form.Show();
  EXPECT_EQ(form.AppliedFormStyle(), fsMDIChild);
}

TEST_F(FrameworkFormTest, ChildThatDoesNotFitTheMainFormIsCentredOr5) {
  TForm main(nullptr);
  main.SetBounds(0, 0, 400, 300);
  application->SetMainForm(&main);
  TfrmTeste form(nullptr);
  // 350 + 200 passes the main form's width of 400, so the child is centred: (400 - 200) / 2 = 100.
  // The top is centred too, (300 - 150) / 2 = 75, although 10 + 150 would have fitted.
  form.SetBounds(350, 10, 200, 150);
  form.ShowAsChild();
  EXPECT_EQ(form.Left(), 100);
  EXPECT_EQ(form.Top(), 75);
  TfrmTeste wide(nullptr);
  // Centring gives (400 - 500) / 2 = -50, which is replaced by 5, while the top is (300 - 100) / 2
  // = 100.
  wide.SetBounds(10, 200, 500, 100);
  wide.ShowAsChild();
  EXPECT_EQ(wide.Left(), 5);
  EXPECT_EQ(wide.Top(), 100);
  // The application outlives the local main form, so it must not keep a pointer to it.
  application->SetMainForm(nullptr);
}

TEST_F(FrameworkFormTest, FirstShowRunsOnceWhenItsMessageArrives) {
  TfrmTeste form(nullptr);
  form.Show();
  // Show only leaves the first-show message pending; the second Show further down must not lead to
  // another call.
  EXPECT_EQ(form.firstShows, 0);
  application->ProcessMessages();
  form.Hide();
  form.Show();
  application->ProcessMessages();
  EXPECT_EQ(form.firstShows, 1);
  EXPECT_TRUE(form.Activated());
}

// In the second case the form would end at 671 + 150 = 821, below the work area's 728, so it goes
// above. In the third, going above gives 600 - 700 - 5 = -105, which is raised to 0. Horizontally
// 900 + 200 passes 1024, so the left edge moves back to 824.
TEST_F(FrameworkFormTest, ShowAtPlacesTheFormBelowOrAboveTheControl) {
  Screen()->SetWorkAreaRect(Rect(0, 0, 1024, 728));
  TForm host(nullptr);
  host.SetBounds(0, 0, 1024, 728);
  host.Show();
  TEdit anchor(&host);
  anchor.SetParent(&host);
  struct Case {
    int top;
    int height;
    int expectedTop;
  } cases[] = {
      {100, 150, 121},  // below: 100 + 21
      {650, 150, 495},  // above, 5 pixels clear: 650 - 150 - 5
      {600, 700, 0},    // never above the top
  };
  for (const Case& c : cases) {
    anchor.SetBounds(900, c.top, 100, 21);
    // The anchor owns the form of the previous case. Deleting it makes xCreate build a new one; on
    // the first pass the pointer is null and delete does nothing.
    TComponent* previous = TfrmFrBasic::xInstance<TfrmTeste>(&anchor);
    delete previous;
    // Created ahead of xShowAt so that it can be sized; xShowAt then finds this same instance
    // through the owner.
    TfrmTeste* form = TfrmFrBasic::xCreate<TfrmTeste>(&anchor);
    form->SetBounds(0, 0, 200, c.height);
    TfrmFrBasic::xShowAt<TfrmTeste>(&anchor);
    EXPECT_EQ(form->Top(), c.expectedTop) << c.top;
    EXPECT_EQ(form->Left(), 1024 - 200) << "kept in the work area";
    EXPECT_FALSE(form->Visible());  // closed once the user left it
  }
}

TEST_F(FrameworkFormTest, ArrowsMoveBetweenFieldsButStayInsideAMemo) {
  TfrmTeste form(nullptr);
  form.Show();
  // Caret positions count both characters of a line break: the lines start at 0, 4 and 10, so 5
  // and 6 lie in the middle line and 11 in the last.
  form.mmoB->Lines()->SetText(u"um\r\ndois\r\ntres");
  struct Case {
    std::uint16_t key;
    int caret;
    const TWinControl* expected;
  } cases[] = {
      {VK_DOWN, 5, form.mmoB},   // middle line
      {VK_DOWN, 11, form.edtC},  // last line
      {VK_UP, 6, form.mmoB},     // middle line
      {VK_UP, 1, form.edtA},     // first line
  };
  for (const Case& c : cases) {
    // The previous case may have moved the focus, so each one starts again from the memo.
    form.mmoB->SetFocus();
    form.mmoB->SetSelStart(c.caret);
    form.SimulateKey(c.key);
    EXPECT_EQ(form.FocusedControl(), c.expected) << c.key << " at " << c.caret;
  }
  form.edtA->SetFocus();
  // Enter in a single-line edit moves on to the next field.
  form.SimulateChar(u'\r');
  EXPECT_EQ(form.FocusedControl(), form.mmoB);
}

TEST_F(FrameworkFormTest, CtrlOAndCtrlPTurnThePagesSkippingHiddenTabs) {
  TfrmTeste form(nullptr);
  auto* pages = new TNqPageControl(&form);
  pages->SetParent(&form);
  std::vector<TTabSheet*> sheets;
  for (int i = 0; i < 4; ++i) {
    sheets.push_back(new TTabSheet(&form));
    sheets.back()->SetPageControl(pages);
  }
  // From page 0, Ctrl+P steps forward over the hidden page 1 to page 2, and Ctrl+O steps back past
  // the start and wraps to page 3.
  sheets[1]->SetTabVisible(false);
  auto* edit = new TEdit(&form);
  edit->SetParent(sheets[0]);
  form.Show();
  const std::pair<std::uint16_t, int> cases[] = {{'P', 2}, {'O', 3}};
  for (const auto& [key, expected] : cases) {
    pages->SetActivePage(sheets[0]);
    edit->SetFocus();
    form.SimulateKey(key, ssCtrl);
    EXPECT_EQ(pages->ActivePage(), sheets[static_cast<std::size_t>(expected)]) << char(key);
  }
  // With another modifier the key is left alone.
  pages->SetActivePage(sheets[0]);
  edit->SetFocus();
  form.SimulateKey('P', ssCtrl | ssShift);
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
}

TEST_F(FrameworkFormTest, StencilsVersionMismatchIsAPlainMessageBox) {
  presenter.AnswerMessageBox(IDOK);
  // The check shows its message and also stores the pair, which is why the form built further down
  // warns again.
  CheckStencilsVersion(6, 44);
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_TRUE(presenter.Shown()[0].IsMessageBox);
  EXPECT_EQ(presenter.Shown()[0].Message,
            u"Este sistema não é compatível com a versão atual dos Stencils.\r\rVersão atual 6.45\rVersão do sistema 6.44");
  // Each form construction re-checks the stored pair.
  presenter.AnswerMessageBox(IDOK);
  { TfrmTeste form(nullptr); }
  EXPECT_EQ(presenter.Shown().size(), 2u);
  CheckStencilsVersion(6, 45);
  { TfrmTeste form(nullptr); }
  EXPECT_EQ(presenter.Shown().size(), 2u);
}

TEST_F(FrameworkFormTest, FormTakesTheLastClickedMenuItem) {
  TPopupMenu menu(nullptr);
  auto* item = new TMenuItem(&menu);
  item->OnClick = [](TObject*) {};
  menu.Items()->Add(item);
  int seen = 0;
  OnMenuItemClick = [&](TMenuItem* clicked) { seen += clicked == item; };
  { TfrmTeste warmUp(nullptr); }  // the click hook is installed with the classes
  item->Click();
  // The handler captures locals by reference, so it is removed before they go out of scope.
  OnMenuItemClick = nullptr;
  EXPECT_EQ(seen, 1);
  TfrmTeste form(nullptr);
  // Constructing the form takes the clicked item and clears the global, so the next form gets
  // none.
  EXPECT_EQ(form.MenuItem(), item);
  EXPECT_EQ(LastClickedMenuItem, nullptr);
  TfrmTeste next(nullptr);
  EXPECT_EQ(next.MenuItem(), nullptr);
}

TEST(MenuReplay, KeysWalkTheVisiblePositions) {
  TPopupMenu menu(nullptr);
  auto add = [&](TMenuItem* parent, const String& caption, bool visible = true) {
    auto* item = new TMenuItem(&menu);
    item->SetCaption(caption);
    item->SetVisible(visible);
    parent->Add(item);
    return item;
  };
  add(menu.Items(), u"Arquivo");
  TMenuItem* cadastros = add(menu.Items(), u"Cadastros");
  add(cadastros, u"Clientes");
  add(cadastros, u"-");
  add(cadastros, u"Oculto", false);
  TMenuItem* tabelas = add(cadastros, u"Tabelas");
  TMenuItem* cidades = add(tabelas, u"Cidades");
  // VK_MENU lands on Arquivo, Right reaches Cadastros, Down opens it on Clientes, the second Down
  // reaches Tabelas past the separator and the hidden item, and Right opens the submenu on
  // Cidades.
  const std::vector<std::uint16_t> plain = {VK_MENU, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RIGHT};
  EXPECT_EQ(MenuReopenKeys(cidades, false), plain);
  std::vector<std::uint16_t> maximized = plain;
  // In the maximized case one more Right is needed straight after VK_MENU, before the walk along
  // the bar.
  maximized.insert(maximized.begin() + 1, VK_RIGHT);
  EXPECT_EQ(MenuReopenKeys(cidades, true), maximized);
}

}  // namespace
