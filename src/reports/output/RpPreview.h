#pragma once
// The on-screen view of prepared report pages: TRpPreview, a scroll box showing the pages of a
// page storage one at a time or three side by side at a zoom in percent, with page navigation,
// scrolling, fitting zooms, text search, panning with Ctrl and the mouse, an editing mode that
// selects page objects, and copying a page to the clipboard from its popup menu. Each page is
// drawn by a TRpPreviewBox, a child that replays the page into its area with a frame and a
// shadow.
//
// Units: page pixels (96 per inch) scaled by ZoomFactor / 100 into box pixels; a box is 7
// pixels wider and taller than its zoomed page (5 for the shadow, 2 blank).
//
// Requests outside the data (a page index outside the pages, a zoom below 10, navigation
// without a storage) are ignored; only platform errors (clipboard, drawing) pass to callers.
// Main thread only; the screen cursor set while panning is process-wide.
#include <memory>
#include <vector>

#include "platform/ui/ExtCtrls.h"

class TPopupMenu;
class TRpGraphicObject;
class TRpGraphicStorage;
class TRpGraphicSurface;
class TRpPreview;

// The screen cursors of panning: ready (open hand) and moving (closed hand).
inline constexpr TCursor crHandOpen = 1;
inline constexpr TCursor crHandClosed = 2;

// Where the last text match was.
struct TRpPreviewLastFind {
  int PageIndex = -1;   // page of the match, -1 for none
  int ObjectIndex = 0;  // the matching object in that page's object list
  bool Found = false;
};

class TRpPreviewBox : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpPreviewBox)
  // A box of preview, without owner (the preview frees it); at (0, 0), 1 x 1, opaque.
  explicit TRpPreviewBox(TRpPreview* preview);

  TRpPreview* Preview() const { return preview_; }
  // The page at the preview's PageIndex + this box's position; nullptr without a storage, for an
  // index outside the pages, and when the storage cannot deliver the page.
  std::shared_ptr<TRpGraphicSurface> Page() const;
  // The object selected in editing mode, or nullptr. It stays valid while it is selected.
  TRpGraphicObject* Selected() const { return selected_; }
  // Forgets the selected object and repaints.
  void ClearSelection();
  // The smallest object of the page whose bounds hold the page point (edges included; the
  // earlier on equal areas), or nullptr. Valid until the storage fetches other pages.
  TRpGraphicObject* ObjectAt(int x, int y) const;
  // Page pixels to box pixels and back at the preview's zoom (nearest, halves to even).
  int PageToScreen(int value) const;
  int ScreenToPage(int value) const;
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

  void Click() override;
  // A double click (the headless system delivers none: callers call it): zooms to the page of
  // this box through the preview's ZoomPage.
  void DblClick();

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TRpGraphicObject* ObjectOn(const TRpGraphicSurface& page, int x, int y) const;
  int Position() const;
  TRpPreview* ParentPreview() const;

  TRpPreview* preview_;
  TPopupMenu* popupMenu_ = nullptr;
  TRpGraphicObject* selected_ = nullptr;
  // The page the selected object lives on, kept alive while it is selected.
  std::shared_ptr<TRpGraphicSurface> selectedPage_;
};

class TRpPreview : public TScrollBox {
 public:
  DARUZ_CLASS_NAME(TRpPreview)
  // No storage, PageIndex -1, zoom 100, one box in use, not editing; the popup menu holds
  // "Copiar como Bitmap" and "Copiar como MetaFile"; both scroll bars track.
  explicit TRpPreview(TComponent* owner);
  // Frees the boxes; the storage drops this user through the free notification.
  ~TRpPreview() override;

  // ---- the pages
  TRpGraphicStorage* Pages() const { return pages_; }
  // Unlinks from the old storage (which frees itself without other users), links to the new
  // one, lays the boxes out and goes to the first page.
  void SetPages(TRpGraphicStorage* value);
  // The page in the first box (from 0); -1 before any page was shown.
  int PageIndex() const { return pageIndex_; }
  // Taken only with a storage, within 0 .. PageCount - 1 and when it differs: both scroll
  // positions go to 0 and the boxes are laid out.
  void SetPageIndex(int value);
  // PageIndex + 1 with a storage, else 0; writing n sets PageIndex n - 1 (with a storage).
  int PageNumber() const;
  void SetPageNumber(int value);

  // ---- view
  double ZoomFactor() const { return zoomFactor_; }
  // Values below 10, the current value and values whose boxes would not fit 32-bit geometry
  // are ignored; otherwise the boxes are laid out.
  void SetZoomFactor(double value);
  // Three boxes in use, or one; does not lay the boxes out.
  bool MultipleMode() const { return visibleBoxes_ > 1; }
  void SetMultipleMode(bool value);
  bool Editing() const { return editing_; }
  // Turning editing off clears the selection of the boxes in use.
  void SetEditing(bool value);
  const TRpPreviewLastFind& LastFind() const { return lastFind_; }
  // The three boxes, left to right.
  TRpPreviewBox* Boxes(int index) const { return boxes_.at(static_cast<std::size_t>(index)); }
  int VisibleBoxes() const { return visibleBoxes_; }
  TPopupMenu* PopupMenu() const { return popup_; }

  // ---- navigation and scrolling
  void FirstPage();
  void LastPage();
  void NextPage();
  void PriorPage();
  void PageTop();
  void PageBottom();
  void PageLeft();
  void PageRight();
  // A whole control height (width) up, down, left or right.
  void HalfPageUp();
  void HalfPageDown();
  void HalfPageLeft();
  void HalfPageRight();
  // 10 pixels.
  void ScrollUp();
  void ScrollDown();
  void ScrollLeft();
  void ScrollRight();

  // ---- zoom; -1 stands for 10
  void ZoomIn(int percent);
  void ZoomOut(int percent);
  // Whole numbers; 100 without a storage (or without a paper size).
  double GetZoomFactorFullPage() const;
  double GetZoomFactorFullWidth() const;
  double GetZoomFactorMultiplePages() const;
  void ZoomFullPage();
  void ZoomFullWidth();
  void ZoomMultiplePages();
  // Goes to page index, then toggles: single page at full width from the three-page view, the
  // three-page view otherwise.
  void ZoomPage(int index);

  // Searches the text objects from the current position (after or before the last match) and
  // shows the next match; false when none is left. Whole words: a match counts only where the
  // characters around it are not letters or digits.
  bool FindText(const String& text, bool wholeWords, bool matchCase, bool findBackward);

  // ---- panning
  // Ctrl went down: ready to pan (open hand).
  void EnableCapture();
  // Ctrl went up: closed hand while moving, else the default cursor.
  void DisableCapture();
  // Panning starts at a point in box coordinates (closed hand).
  void Capture(int x, int y);
  // The mouse button went up: panning ends.
  void FinalizeCapture();
  // Scrolls so that the captured point follows the mouse.
  void MoveCapture(int x, int y);

  // ---- copying the page the popup was opened on
  void CopyAsBitmapClick(TObject* sender);
  void CopyAsMetafileClick(TObject* sender);

  void SetBounds(int left, int top, int width, int height) override;
  void Click() override;
  // Every box in use forgets its selected object and repaints.
  void ClearSelection();

  // Fired after every layout of the boxes.
  TNotifyEvent OnChangeView;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TRpPreviewBox;
  void RealignBoxes();
  void DoChangeView();
  // The page at index, nullptr when there is none or it cannot be read.
  std::shared_ptr<TRpGraphicSurface> PageAt(int index) const;
  bool ZoomFits(double zoom) const;
  // The box on which the popup was opened and its page; nullptr when none.
  std::shared_ptr<TRpGraphicSurface> PopupPage() const;

  std::vector<TRpPreviewBox*> boxes_;
  int visibleBoxes_ = 1;
  double zoomFactor_ = 100;
  TRpGraphicStorage* pages_ = nullptr;
  int pageIndex_ = -1;
  TPoint lastSize_;
  bool editing_ = false;
  TPopupMenu* popup_ = nullptr;
  TRpPreviewLastFind lastFind_;
  bool capturing_ = false;
  bool moving_ = false;
  TPoint capturedPoint_;
};
