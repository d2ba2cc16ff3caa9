/*
 * Runs the common dialogs first with no scripted presenter and then with one that edits them while
 * they are open, checking which values survive Execute. Steps are queued on the presenter before
 * the Execute that plays them. A step receives the dialog's form, through which it can change an
 * edit control or, by way of the Dialog pointer, the dialog object itself.
 */
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "platform/ui/StdCtrls.h"

namespace {

TEST(CommonDialogs, DefaultPresenterCancelsAndKeepsTheValues) {
  ScopedApplication app;
  TSaveDialog save(nullptr);
  save.SetFileName(u"a.drv");
  TColorDialog color(nullptr);
  color.SetColor(clBlue);
  EXPECT_FALSE(save.Execute());
  EXPECT_FALSE(color.Execute());
  EXPECT_EQ(save.FileName(), u"a.drv");
  EXPECT_EQ(color.Color(), clBlue);
}

TEST(CommonDialogs, OkTakesTheEditedValuesAndCancelDropsThem) {
  ScopedApplication app;
  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  TOpenDialog open(nullptr);
  open.SetTitle(u"Importar Driver");
  open.SetFileName(u"old.drv");
  String proposed;
  presenter
      .Do([&](TCustomForm& f) {
        auto& form = static_cast<TCommonDialogForm&>(f);
        proposed = form.edtFileName->Text();
        form.edtFileName->SetText(u"new.drv");
      })
      .Press(u"OK");
  EXPECT_TRUE(open.Execute());
  // The edit was filled from FileName before the step ran.
  EXPECT_EQ(proposed, u"old.drv");
  EXPECT_EQ(open.FileName(), u"new.drv");
  EXPECT_EQ(presenter.Last().Caption, u"Importar Driver");
  EXPECT_EQ(presenter.Last().Focused, u"edtFileName");

  presenter.Do([](TCustomForm& f) { static_cast<TCommonDialogForm&>(f).edtFileName->SetText(u"x"); })
      .PressKey(VK_ESCAPE);
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName(), u"new.drv");

  TFontDialog font(nullptr);
  presenter.Do([](TCustomForm& f) { static_cast<TFontDialog*>(static_cast<TCommonDialogForm&>(f).Dialog)->Font()->SetSize(14); })
      .Press(u"OK");
  EXPECT_TRUE(font.Execute());
  EXPECT_EQ(font.Font()->Size(), 14);

  // What a presenter changed on a dialog that is then cancelled is put back.
  TColorDialog color(nullptr);
  color.SetColor(clBlue);
  presenter.Do([](TCustomForm& f) { static_cast<TColorDialog*>(static_cast<TCommonDialogForm&>(f).Dialog)->SetColor(clRed); })
      .Press(u"Cancelar");
  // Two scripts are now waiting, colour first. The Execute calls below must keep that order,
  // because each step casts Dialog to its own dialog type.
  presenter.Do([](TCustomForm& f) { static_cast<TFontDialog*>(static_cast<TCommonDialogForm&>(f).Dialog)->Font()->SetSize(20); })
      .Press(u"Cancelar");
  EXPECT_FALSE(color.Execute());
  EXPECT_FALSE(font.Execute());
  EXPECT_EQ(color.Color(), clBlue);
  EXPECT_EQ(font.Font()->Size(), 14);
}

}  // namespace
