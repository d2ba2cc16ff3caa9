/*
 * Draws and sets up basic container and decoration controls: bevelled panels, pictures, frames,
 * and a notebook that shows one page at a time. Constructors fix default sizes and control styles,
 * and the Paint overrides work from the stored settings. The notebook keeps an ordered list of
 * page pointers in step with an active index: AddPage appends, SetPageIndex swaps visibility, and
 * Notification repairs both when a page is removed.
 */
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

#include "platform/Strings.h"

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
  SetBounds(0, 0, 185, 41);
}

// The rectangle r shrinks with each ring drawn, so the fill and the caption get just what the
// bevels and border leave. A 185 by 41 panel with a one-pixel outer bevel, no border and no inner
// bevel fills (1, 1, 184, 40).
void TCustomPanel::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    const TColor topLeft = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottomRight = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    for (int i = 0; i < bevelWidth_; ++i) {
      canvas->Pen()->SetColor(topLeft);
      canvas->MoveTo(r.Left, r.Bottom - 1);
      canvas->LineTo(r.Left, r.Top);
      canvas->LineTo(r.Right - 1, r.Top);
      canvas->Pen()->SetColor(bottomRight);
      canvas->LineTo(r.Right - 1, r.Bottom - 1);
      canvas->LineTo(r.Left, r.Bottom - 1);
      r = InflatedRect(r, -1, -1);
    }
  };
  bevel(bevelOuter_);
  r = InflatedRect(r, -BorderWidth(), -BorderWidth());
  bevel(bevelInner_);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(r);
  if (!Caption().empty()) {
    // A clear brush keeps the text from painting its own background over the fill.
    canvas->Brush()->SetStyle(bsClear);
    unsigned format = DT_SINGLELINE;
    if (alignment_ == taCenter) format |= DT_CENTER;
    else if (alignment_ == taRightJustify) format |= DT_RIGHT;
    canvas->DrawText(Caption(), r, format);
  }
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  // The callback captures this, so the destructor clears it before picture_ is destroyed.
  picture_->OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::Paint() {
  const TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) return;
  if (stretch_) {
    Canvas()->StretchDraw(ClientRect(), g);
  } else if (center_) {
    // A picture 205 pixels wide in a control of 105 starts at (105 - 205) / 2 = -50 and overhangs
    // both sides equally.
    Canvas()->Draw((Width() - g->Width()) / 2, (Height() - g->Height()) / 2, g);
  } else {
    Canvas()->Draw(0, 0, g);
  }
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
  SetCursor(crSizeWE);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() & ~csClickEvents);
  SetBounds(0, 0, 50, 50);
}

void TBevel::Paint() {
  TCanvas* canvas = Canvas();
  const int right = Width() - 1;
  const int bottom = Height() - 1;
  canvas->Pen()->SetColor(clBtnShadow);
  canvas->MoveTo(0, bottom);
  canvas->LineTo(0, 0);
  canvas->LineTo(right, 0);
  canvas->Pen()->SetColor(clBtnHighlight);
  canvas->LineTo(right, bottom);
  canvas->LineTo(0, bottom);
}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 185, 41);
}

// ---------------------------------------------------------------- notebook

TPage::TPage(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  // Hidden until SetPageIndex shows it, so a newly added page does not cover the active one.
  SetVisible(false);
  SetAlign(alClient);
}

// Null when the parent is not a notebook.
TNotebook* TPage::Notebook() const { return dynamic_cast<TNotebook*>(Parent()); }

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 150, 150); }

TNotebook::~TNotebook() {
  // Free the pages while the page list still exists.
  std::vector<TPage*> pages = std::move(pageControls_);
  // With the member list empty, a removal notice for a page being deleted finds no entry, and the
  // loop walks its own list undisturbed.
  pageControls_.clear();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) delete *it;
}

int TNotebook::IndexOfPage(StringView caption) const {
  // With duplicate captions the first page wins, so SetActivePage cannot reach the later ones.
  for (std::size_t i = 0; i < pageControls_.size(); ++i)
    if (AnsiSameText(pageControls_[i]->Caption(), caption)) return static_cast<int>(i);
  return -1;
}

TPage* TNotebook::AddPage(const String& caption) {
  auto* page = new TPage(this);
  page->SetCaption(caption);
  pageControls_.push_back(page);
  page->SetParent(this);
  // The page must already be in the list here, because SetPageIndex checks the range against it.
  // After the active page was removed the index is also -1, and then page 0 is shown, not
  // necessarily the new one.
  if (pageIndex_ < 0) SetPageIndex(0);
  return page;
}

void TNotebook::SetPageIndex(int value) {
  if (value < 0 || value >= PageCount() || value == pageIndex_) return;
  TPage* next = pageControls_[static_cast<std::size_t>(value)];
  next->SetBounds(0, 0, Width(), Height());
  next->SetVisible(true);
  if (pageIndex_ >= 0) pageControls_[static_cast<std::size_t>(pageIndex_)]->SetVisible(false);
  pageIndex_ = value;
  // Fired last, so a handler already sees the new index and visibility.
  FireEvent(OnPageChanged, this);
}

String TNotebook::ActivePage() const {
  return pageIndex_ >= 0 ? pageControls_[static_cast<std::size_t>(pageIndex_)]->Caption() : String();
}

void TNotebook::SetActivePage(const String& caption) {
  const int index = IndexOfPage(caption);
  if (index >= 0) SetPageIndex(index);
}

void TNotebook::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  auto it = std::find_if(pageControls_.begin(), pageControls_.end(),
                         [component](TPage* p) { return static_cast<TComponent*>(p) == component; });
  if (it == pageControls_.end()) return;
  const int index = static_cast<int>(it - pageControls_.begin());
  pageControls_.erase(it);
  // With page 2 active, removing page 0 makes the index 1, removing page 3 leaves it at 2, and
  // removing page 2 itself makes it -1, with no active page.
  if (index == pageIndex_) pageIndex_ = -1;
  else if (index < pageIndex_) --pageIndex_;
}
