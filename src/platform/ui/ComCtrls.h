#pragma once
// Tab controls, page controls and their tab sheets, progress bars and tree views.
#include <functional>
#include <vector>

#include "platform/ui/Controls.h"

class TTabSheet;

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

// The base of the controls that show a row of tabs.
class TCustomTabControl : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TCustomTabControl)
  explicit TCustomTabControl(TComponent* owner);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  // The user is leaving the current tab: OnChanging's answer (true without a handler).
  virtual bool CanChange();
  // The user changed the tab: fires OnChange.
  virtual void Change();
};

// A control of tab sheets, one shown at a time (the active page). Sheets join it through
// TTabSheet::SetPageControl; they are its children, and leaving it or being freed removes them.
class TPageControl : public TCustomTabControl {
 public:
  DARUZ_CLASS_NAME(TPageControl)
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  TTabSheet* ActivePage() const { return activePage_; }
  // Shows page (a sheet of this control, or nullptr for none) and hides the one shown before.
  // Programmatic changes fire no OnChange.
  virtual void SetActivePage(TTabSheet* page);
  // The active page's position, -1 when none.
  int ActivePageIndex() const;
  // Out of range activates no page.
  void SetActivePageIndex(int value);
  // The next (previous) sheet after current, wrapping, with a visible tab when checkTabVisible.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // The user's click on the tab of sheet: CanChange, then the change and Change.
  void SimulateTabClick(TTabSheet* sheet);

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

class TTabSheet : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TTabSheet)
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return pageControl_; }
  // Moves the sheet to page control (at the end) or, with nullptr, out of any.
  void SetPageControl(TPageControl* pageControl);
  // Put into a page control (as a component stream does), the sheet joins its pages.
  void SetParent(TWinControl* parent) override;
  // Position among the page control's sheets, -1 outside one.
  int PageIndex() const;
  void SetPageIndex(int value);
  // Whether the sheet shows a tab; a sheet without a tab can still be the active page.
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  // Position among the visible tabs, -1 when its tab is hidden.
  int TabIndex() const;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  // The sheet became (stopped being) the shown page.
  virtual void DoShow() { FireEvent(OnShow, this); }
  virtual void DoHide() { FireEvent(OnHide, this); }

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

class TProgressBar : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TProgressBar)
  explicit TProgressBar(TComponent* owner);
  int Min() const { return min_; }
  void SetMin(int value) { min_ = value; }
  int Max() const { return max_; }
  void SetMax(int value) { max_ = value; }
  // Kept within Min..Max.
  int Position() const { return position_; }
  void SetPosition(int value);
  int Step() const { return step_; }
  void SetStep(int value) { step_ = value; }
  void StepIt() { SetPosition(position_ + step_); }

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
};

class TTreeView : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TTreeView)
  explicit TTreeView(TComponent* owner);
};
