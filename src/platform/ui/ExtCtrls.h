#pragma once
// Panels, images, paint boxes, splitters, scroll boxes and the notebook.
#include <memory>

#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/ScrollBars.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TPanelBorderStyle { pbsNone, pbsSingle };

class TCustomPanel : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TCustomPanel)
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; Invalidate(); }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value) { bevelInner_ = value; Invalidate(); }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value) { bevelOuter_ = value; Invalidate(); }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value) { bevelWidth_ = value; Invalidate(); }
  TPanelBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TPanelBorderStyle value) { borderStyle_ = value; Invalidate(); }

 protected:
  // Background in Color, the bevels and the caption.
  void Paint() override;

 private:
  TAlignment alignment_ = taCenter;
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  TPanelBorderStyle borderStyle_ = pbsNone;
};

class TPanel : public TCustomPanel {
 public:
  DARUZ_CLASS_NAME(TPanel)
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TImage : public TGraphicControl {
 public:
  DARUZ_CLASS_NAME(TImage)
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { stretch_ = value; Invalidate(); }
  bool Center() const { return center_; }
  void SetCenter(bool value) { center_ = value; Invalidate(); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; Invalidate(); }

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool transparent_ = false;
};

class TPaintBox : public TGraphicControl {
 public:
  DARUZ_CLASS_NAME(TPaintBox)
  explicit TPaintBox(TComponent* owner);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override { FireEvent(OnPaint, this); }
};

class TSplitter : public TGraphicControl {
 public:
  DARUZ_CLASS_NAME(TSplitter)
  explicit TSplitter(TComponent* owner);
  int MinSize() const { return minSize_; }
  void SetMinSize(int value) { minSize_ = value; }
  // Whether dragging a neighbour below MinSize closes it.
  bool AutoSnap() const { return autoSnap_; }
  void SetAutoSnap(bool value) { autoSnap_ = value; }

 private:
  int minSize_ = 30;
  bool autoSnap_ = true;
};

// A lowered line or frame that separates groups of controls; it takes no input.
class TBevel : public TGraphicControl {
 public:
  DARUZ_CLASS_NAME(TBevel)
  explicit TBevel(TComponent* owner);

 protected:
  // A dark line along the left and top edges, a light one along the right and bottom.
  void Paint() override;
};

class TScrollBox : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TScrollBox)
  explicit TScrollBox(TComponent* owner);

  TControlScrollBar* HorzScrollBar() { return &horzScrollBar_; }
  TControlScrollBar* VertScrollBar() { return &vertScrollBar_; }

 private:
  TControlScrollBar horzScrollBar_{this, sbHorizontal};
  TControlScrollBar vertScrollBar_{this, sbVertical};
};

class TNotebook;

// A page of a notebook: shown only while it is the notebook's active page.
class TPage : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TPage)
  explicit TPage(TComponent* owner);
  TNotebook* Notebook() const;
};

// Pages named by their captions, one shown at a time. The notebook owns its pages.
class TNotebook : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TNotebook)
  explicit TNotebook(TComponent* owner);
  ~TNotebook() override;

  // The page list, in page order.
  int PageCount() const { return static_cast<int>(pageControls_.size()); }
  TPage* Page(int index) const { return pageControls_.at(static_cast<std::size_t>(index)); }
  // Position of the page whose caption is caption (ignoring case), -1 when none.
  int IndexOfPage(StringView caption) const;
  // Adds a page with that caption at the end (the first page becomes the active one).
  TPage* AddPage(const String& caption);
  int PageIndex() const { return pageIndex_; }
  // Shows page index (out of range: nothing changes); fires OnPageChanged on a change.
  void SetPageIndex(int value);
  // The caption of the active page; setting a caption that names no page does nothing.
  String ActivePage() const;
  void SetActivePage(const String& caption);

  TNotifyEvent OnPageChanged;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::vector<TPage*> pageControls_;
  int pageIndex_ = -1;
};
