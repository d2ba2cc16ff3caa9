/*
 * Checks what the common dialogs do with their values around Execute. With no presenter installed,
 * Execute returns false; with one, the presenter edits the dialog in place, and its answer decides
 * whether the edits stay or the values from before the call come back.
 */
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "platform/ui/Graphics.h"

namespace {

TEST(CommonDialogs, DefaultPresenterCancelsAndKeepsTheValues) {
  TOpenDialog open(nullptr);
  open.SetFileName(u"a.drv");
  TColorDialog color(nullptr);
  color.SetColor(clBlue);
  EXPECT_FALSE(open.Execute());
  EXPECT_FALSE(color.Execute());
  EXPECT_EQ(open.FileName(), u"a.drv");
  EXPECT_EQ(color.Color(), clBlue);
}

TEST(CommonDialogs, ConfirmedValuesStayAndCancelledOnesArePutBack) {
  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  TOpenDialog open(nullptr);
  open.SetTitle(u"Importar Driver");
  open.SetFileName(u"old.drv");
  String proposed;
  presenter.AnswerCommonDialog([&](TCommonDialog& dialog) {
    auto& d = static_cast<TOpenDialog&>(dialog);
    // Read before the edit, to show that the presenter is handed the value the caller set.
    proposed = d.FileName();
    d.SetFileName(u"new.drv");
  });
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(proposed, u"old.drv");
  EXPECT_EQ(open.FileName(), u"new.drv");
  EXPECT_EQ(presenter.Last().ClassName, u"TOpenDialog");
  EXPECT_EQ(presenter.Last().Caption, u"Importar Driver");

  // This run starts from the confirmed new.drv, so cancelling must not go back as far as old.drv.
  presenter.CancelCommonDialog();
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName(), u"new.drv");
  EXPECT_EQ(presenter.Last().Result, IDCANCEL);

  // A presenter that changed a dialog and then cancels leaves the old values.
  TFontDialog font(nullptr);
  font.Font()->SetSize(10);
  struct CancelAfterEdit final : TDialogPresenter {
    TModalResult ShowModal(TCustomForm&) override { return mrCancel; }
    int MessageBox(const String&, const String&, unsigned) override { return IDCANCEL; }
    bool ExecuteCommonDialog(TCommonDialog& dialog) override {
      // Edits the dialog's own font object, so undoing it means restoring the font's contents: 10
      // becomes 20 here and must read 10 after Execute.
      static_cast<TFontDialog&>(dialog).Font()->SetSize(20);
      return false;
    }
  } cancelling;
  ScopedPresenter scopedCancel(cancelling);
  EXPECT_FALSE(font.Execute());
  EXPECT_EQ(font.Font()->Size(), 10);
}

}  // namespace
