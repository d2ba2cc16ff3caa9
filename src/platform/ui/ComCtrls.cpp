/*
 * Implements tabbed pages plus the basic state of a progress bar and a tree view. A page control
 * and its sheets point at each other: the control keeps the ordered page list and the active page,
 * and each sheet keeps its control. Joining and leaving go through the sheet's SetPageControl,
 * which keeps both sides in step. Only a simulated tab click asks for permission and reports the
 * change; setting the active page in code does neither.
 */
#include "platform/ui/ComCtrls.h"

#include <algorithm>

TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

bool TCustomTabControl::CanChange() {
  // Starts as true, so the change goes ahead unless a handler clears it.
  bool allow = true;
  FireEvent(OnChanging, this, allow);
  return allow;
}

void TCustomTabControl::Change() { FireEvent(OnChange, this); }

// ---------------------------------------------------------------- page control

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

// A sheet freed by the base destructor would otherwise call RemovePage on a list already
// destroyed.
TPageControl::~TPageControl() {
  // The sheets are children: ~TWinControl frees them; let them forget this control first.
  for (TTabSheet* sheet : pages_) sheet->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->SetVisible(false);
  page->SetParent(this);
  page->SetAlign(alClient);
}

void TPageControl::RemovePage(TTabSheet* page) {
  if (activePage_ == page) {
    TTabSheet* next = FindNextPage(page, true, false);
    // The search wraps round, so a lone page finds itself; the control is then left with no active
    // page.
    if (next == page) next = nullptr;
    SetActivePage(next);
  }
  std::erase(pages_, page);
}

int TPageControl::ActivePageIndex() const {
  auto it = std::find(pages_.begin(), pages_.end(), activePage_);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TPageControl::SetActivePageIndex(int value) {
  SetActivePage(value >= 0 && value < PageCount() ? pages_[static_cast<std::size_t>(value)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  // Stored before the notifications, so code run from DoShow or DoHide already sees the new page
  // as active.
  activePage_ = page;
  if (page) {
    page->SetBounds(0, 0, Width(), Height());
    page->SetVisible(true);
    page->DoShow();
  }
  if (old) {
    old->SetVisible(false);
    old->DoHide();
  }
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  if (pages_.empty()) return nullptr;
  const int count = PageCount();
  auto it = std::find(pages_.begin(), pages_.end(), current);
  // An unknown or null current starts just outside the range: with 3 pages, forward starts at 2
  // and first examines 0, backward starts at 0 and first examines 2. The starting page is examined
  // last and may be returned itself.
  int start = it == pages_.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - pages_.begin());
  int i = start;
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TTabSheet* page = pages_[static_cast<std::size_t>(i)];
    if (!checkTabVisible || page->TabVisible()) return page;
  } while (i != start);
  return nullptr;
}

void TPageControl::SimulateTabClick(TTabSheet* sheet) {
  if (!sheet || sheet->pageControl_ != this || sheet == activePage_ || !sheet->TabVisible()) return;
  if (!CanChange()) return;
  SetActivePage(sheet);
  Change();
}

// ---------------------------------------------------------------- tab sheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
  if (pageControl_ == pageControl) return;
  if (pageControl_) {
    pageControl_->RemovePage(this);
    SetParent(nullptr);
  }
  // Set before InsertPage, whose SetParent call would otherwise be taken for a move to a new
  // control and come back here.
  pageControl_ = pageControl;
  if (pageControl) pageControl->InsertPage(this);
}

void TTabSheet::SetParent(TWinControl* parent) {
  if (auto* pageControl = dynamic_cast<TPageControl*>(parent); pageControl != nullptr && pageControl != pageControl_) {
    SetPageControl(pageControl);
    return;
  }
  TWinControl::SetParent(parent);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  // Removed first, so value is the final position: moving A to 1 in A, B, C gives B, A, C. An
  // out-of-range value puts the page last.
  std::erase(pages, this);
  if (value < 0 || value > static_cast<int>(pages.size())) value = static_cast<int>(pages.size());
  pages.insert(pages.begin() + value, this);
}

void TTabSheet::SetTabVisible(bool value) {
  if (tabVisible_ == value) return;
  tabVisible_ = value;
  if (pageControl_) pageControl_->Invalidate();
}

int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int index = 0;
  for (TTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    // Hidden tabs are not counted: with B hidden in A, B, C, the index of C is 1.
    if (page->tabVisible_) ++index;
  }
  return -1;
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetPosition(int value) {
  // The upper bound is raised to min_ when the range is inverted, because std::clamp requires
  // ordered bounds.
  position_ = std::clamp(value, min_, std::max(min_, max_));
  Invalidate();
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}
