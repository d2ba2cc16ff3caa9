// Scroll-box scroll bars (range from the content, clamped positions moving the children),
// popup menus (item clicks, the component a popup opened on) and the clipboard's formats.
#include <gtest/gtest.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

namespace {

TEST(ScrollBarsTest, PositionStaysWithinTheContentAndScrollsTheChildren) {
  auto* box = new TScrollBox(nullptr);
  box->SetBounds(0, 0, 200, 100);
  auto* wide = new TPanel(box);
  wide->SetParent(box);
  wide->SetBounds(10, 0, 490, 50);  // content 500 wide, 50 high
  auto* hidden = new TPanel(box);
  hidden->SetParent(box);
  hidden->SetBounds(0, 0, 900, 900);
  hidden->SetVisible(false);  // left out of the range
  TControlScrollBar* horz = box->HorzScrollBar();
  TControlScrollBar* vert = box->VertScrollBar();
  EXPECT_EQ(horz->Range(), 500);
  EXPECT_EQ(vert->Range(), 50);

  struct Case {
    int set;
    int position;
  };
  for (const Case c : {Case{120, 120}, Case{1000, 300}, Case{-5, 0}, Case{300, 300}}) {
    SCOPED_TRACE(c.set);
    horz->SetPosition(c.set);
    EXPECT_EQ(horz->Position(), c.position);
    EXPECT_EQ(wide->Left(), 10 - c.position);
    EXPECT_EQ(horz->Range(), 500);  // measured from the content's origin
  }
  vert->SetPosition(20);  // content lower than the box: nothing to scroll
  EXPECT_EQ(vert->Position(), 0);

  wide->SetWidth(240);  // the content is now 10 + 240 wide
  horz->Update();
  EXPECT_EQ(horz->Position(), 50);
  EXPECT_EQ(wide->Left(), -40);
  delete box;
}

TEST(MenusTest, ItemsClickAndThePopupForgetsAFreedComponent) {
  auto* menu = new TPopupMenu(nullptr);
  auto* item = new TMenuItem(nullptr);
  menu->Items()->Add(item);
  int clicks = 0;
  item->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, item);
    ++clicks;
  };
  item->Click();
  item->SetEnabled(false);
  item->Click();
  EXPECT_EQ(clicks, 1);

  auto* opener = new TComponent(nullptr);
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  menu->SetPopupComponent(opener);
  menu->Popup(10, 10);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(menu->PopupComponent(), opener);
  delete opener;
  EXPECT_EQ(menu->PopupComponent(), nullptr);

  delete item;  // freed on its own: its parent forgets it
  EXPECT_EQ(menu->Items()->Count(), 0);
  menu->Items()->Add(new TMenuItem(nullptr));
  delete menu;  // frees the remaining item
}

TEST(ClipboardTest, EachEntryReplacesTheOthers) {
  TClipboard* clipboard = Clipboard();
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  bitmap.SetPixel(1, 1, clRed);

  clipboard->SetAsText(u"text");
  clipboard->AssignBitmap(bitmap);
  bitmap.SetPixel(1, 1, clBlue);  // the clipboard holds a copy
  EXPECT_FALSE(clipboard->HasText());
  EXPECT_EQ(clipboard->AsText(), u"");
  ASSERT_NE(clipboard->Bitmap(), nullptr);
  EXPECT_EQ(clipboard->Bitmap()->Pixel(1, 1), clRed);

  TCanvas canvas;
  canvas.TextOut(1, 2, u"page");
  clipboard->AssignMetafile(TClipboardMetafile{10, 20, canvas.Operations()});
  EXPECT_EQ(clipboard->Bitmap(), nullptr);
  ASSERT_TRUE(clipboard->HasFormat(TClipboardFormat::Metafile));
  EXPECT_EQ(clipboard->Metafile()->Operations.at(0).Text, u"page");

  clipboard->SetAsText(u"again");
  EXPECT_EQ(clipboard->Metafile(), nullptr);
  EXPECT_TRUE(clipboard->HasText());
  clipboard->Clear();
  EXPECT_FALSE(clipboard->HasText());
}

}  // namespace
