/*
 * Shows the pages of a report storage in a scrolling control, one at a time or three side by side,
 * with zoom, navigation, text search, drag panning and copying to the clipboard. The boxes store
 * no page number: each asks the preview for the current page index and adds its own position.
 * Changes of storage, page, zoom or control size end in RealignBoxes, which sizes, places and
 * repaints the visible boxes and fires OnChangeView. Page coordinates are pixels at 100 percent
 * and are converted with the zoom factor for drawing and hit testing.
 */
#include "reports/output/RpPreview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/Strings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpUtils.h"

namespace {

// Box pixels around the zoomed page: 5 of shadow, 2 blank.
constexpr int kBoxMargin = 7;
// The longest box side: three boxes side by side, and their offsets, stay within 32 bits.
constexpr double kMaxBoxLength = INT_MAX / 4;
constexpr TColor kShadowColor = clGray;

// nearest(length x zoom / 100) + the box margin, in 64 bits (the zoom may be large).
std::int64_t BoxLength(int pageLength, double zoom) {
  // A page 794 pixels wide at 50 percent gives 397 + 7 = 404. The product is formed in double, so
  // it cannot overflow an int before the clamp.
  const double scaled = std::nearbyint(pageLength * zoom / 100) + kBoxMargin;
  return static_cast<std::int64_t>(std::clamp(scaled, 0.0, kMaxBoxLength));
}

// The formula of BoxLength without its clamp, so that ZoomFits can refuse a zoom instead of
// showing a page cut to the limit.
bool BoxLengthFits(int pageLength, double zoom) {
  return std::nearbyint(pageLength * zoom / 100) + kBoxMargin <= kMaxBoxLength;
}

void DrawSelectionGrip(TCanvas* canvas, int x, int y) { canvas->Rectangle(x - 3, y - 3, x + 3, y + 3); }

void DrawSelectionGrips(TCanvas* canvas, const TRect& r, TColor color) {
  // Pen and brush are set in full because the page and DrawFindFrame draw on the same canvas, and
  // the latter leaves the pen in XOR mode.
  canvas->Pen()->SetColor(clWhite);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetMode(pmCopy);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  const int midX = (r.Left + r.Right) / 2;
  const int midY = (r.Top + r.Bottom) / 2;
  DrawSelectionGrip(canvas, r.Left, r.Top);
  DrawSelectionGrip(canvas, midX, r.Top);
  DrawSelectionGrip(canvas, r.Right, r.Top);
  DrawSelectionGrip(canvas, r.Right, midY);
  DrawSelectionGrip(canvas, r.Right, r.Bottom);
  DrawSelectionGrip(canvas, midX, r.Bottom);
  DrawSelectionGrip(canvas, r.Left, r.Bottom);
  DrawSelectionGrip(canvas, r.Left, midY);
}

// Drawn in XOR so that the frame shows on any background.
void DrawFindFrame(TCanvas* canvas, const TRect& r) {
  canvas->Pen()->SetColor(clWhite);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(3);
  canvas->Pen()->SetMode(pmXor);
  // The clear brush keeps the found text visible inside the frame.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3);
}

bool IsWordChar(Char c) {
  // Apart from digits, a character counts as a letter when changing its case alters it; the three
  // codes at the end are accepted without that test. An underscore is therefore a word boundary.
  if (c >= u'0' && c <= u'9') return true;
  const String one(1, c);
  return AnsiUpperCase(one) != one || AnsiLowerCase(one) != one || c == 0xAA || c == 0xBA || c == 0xDF;
}

// Whether needle occurs in text; with wholeWords only where no letter or digit touches it.
bool TextMatches(const String& text, const String& needle, bool wholeWords) {
  if (needle.empty()) return false;
  // Searching on from at + 1 also finds overlapping occurrences. With whole words, "total" in
  // "subtotal total" is refused at 3, where "b" touches it, and accepted at 9, between a space and
  // the end of the text.
  for (std::size_t at = text.find(needle); at != String::npos; at = text.find(needle, at + 1)) {
    if (!wholeWords) return true;
    const std::size_t end = at + needle.size();
    const bool before = at > 0 && IsWordChar(text[at - 1]);
    const bool after = end < text.size() && IsWordChar(text[end]);
    if (!before && !after) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- TRpPreviewBox

TRpPreviewBox::TRpPreviewBox(TRpPreview* preview) : TCustomControl(nullptr), preview_(preview) {
  SetBounds(0, 0, 1, 1);
  SetControlStyle(ControlStyle() | csOpaque);
}

int TRpPreviewBox::Position() const {
  const auto& boxes = preview_->boxes_;
  return static_cast<int>(std::find(boxes.begin(), boxes.end(), this) - boxes.begin());
}

// Null when the box sits in some other parent; the mouse handlers then skip panning, while
// preview_ still supplies page and zoom.
TRpPreview* TRpPreviewBox::ParentPreview() const { return dynamic_cast<TRpPreview*>(Parent()); }

// Null for a box beyond the last page: with five pages and page index 4, the second and third
// boxes have none and Paint draws them crossed out.
std::shared_ptr<TRpGraphicSurface> TRpPreviewBox::Page() const {
  if (!preview_->Pages()) return nullptr;
  return preview_->PageAt(preview_->PageIndex() + Position());
}

// selected_ points into the page that selectedPage_ keeps alive, so the two are dropped together.
void TRpPreviewBox::ClearSelection() {
  selected_ = nullptr;
  selectedPage_.reset();
  Invalidate();
}

// Halves round to the even neighbour in the default rounding mode: 301 at 50 percent is 150.5 and
// gives 150, which ScreenToPage turns into 300. The clamp is needed because casting a double
// outside the int range is undefined.
int TRpPreviewBox::PageToScreen(int value) const {
  return static_cast<int>(std::clamp(std::nearbyint(value * preview_->ZoomFactor() / 100), double(INT_MIN), double(INT_MAX)));
}

int TRpPreviewBox::ScreenToPage(int value) const {
  return static_cast<int>(std::clamp(std::nearbyint(value / (preview_->ZoomFactor() / 100)), double(INT_MIN), double(INT_MAX)));
}

// Picks the smallest object under the point, edges included, so that a 50 x 20 text inside a 200 x
// 100 frame can be reached (area 1000 against 20000). With equal areas the first one stays.
TRpGraphicObject* TRpPreviewBox::ObjectOn(const TRpGraphicSurface& page, int x, int y) const {
  TRpGraphicObject* found = nullptr;
  std::int64_t foundArea = 0;
  for (int i = 0; i < page.ObjectCount(); ++i) {
    TRpGraphicObject* object = page.Objects(i);
    const TRpMetaRect& r = object->BoundsRect;
    if (x < r.Left || x > r.Right || y < r.Top || y > r.Bottom) continue;
    const std::int64_t area = (std::int64_t{r.Right} - r.Left) * (std::int64_t{r.Bottom} - r.Top);
    if (!found || area < foundArea) {
      found = object;
      foundArea = area;
    }
  }
  return found;
}

// The result belongs to the page, which is held only during this call. MouseDown uses ObjectOn
// instead, so that it can keep the page together with the object.
TRpGraphicObject* TRpPreviewBox::ObjectAt(int x, int y) const {
  const auto page = Page();
  return page ? ObjectOn(*page, x, y) : nullptr;
}

void TRpPreviewBox::Paint() {
  TCustomControl::Paint();
  TCanvas* canvas = Canvas();
  const auto page = Page();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(page ? clWhite : kShadowColor);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetMode(pmCopy);
  // In a box 404 wide the page frame ends at 397, the right shadow covers 397 to 402 and two
  // pixels stay blank. The shadows start 5 pixels in from the top and left, as if light fell from
  // the upper left.
  TRect r = Rect(0, 0, Width() - kBoxMargin, Height() - kBoxMargin);
  const TRect rightShadow = Rect(r.Right, r.Top + 5, r.Right + 5, r.Bottom + 5);
  const TRect bottomShadow = Rect(r.Left + 5, r.Bottom, r.Right, r.Bottom + 5);
  canvas->Rectangle(r);
  // One pixel less on each side keeps the page from painting over its black border.
  r = InflatedRect(r, -1, -1);
  if (page) {
    page->PaintTo(canvas, r);
  } else {
    canvas->MoveTo(r.Left, r.Top);
    canvas->LineTo(r.Right, r.Bottom);
    canvas->MoveTo(r.Left, r.Bottom);
    canvas->LineTo(r.Right, r.Top);
  }
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(kShadowColor);
  canvas->FillRect(rightShadow);
  canvas->FillRect(bottomShadow);
  if (!page) return;
  const auto onScreen = [this](const TRpMetaRect& b) {
    return Rect(PageToScreen(b.Left), PageToScreen(b.Top), PageToScreen(b.Right), PageToScreen(b.Bottom));
  };
  // Grips are drawn only for objects with a group; GroupId 0 means none. Every member gets them,
  // silver for two or more members and black for a single one.
  if (selected_ && selected_->GroupId != 0) {
    std::vector<const TRpGraphicObject*> group;
    for (int i = 0; i < page->ObjectCount(); ++i)
      if (page->Objects(i)->GroupId == selected_->GroupId) group.push_back(page->Objects(i));
    const TColor color = group.size() >= 2 ? clSilver : clBlack;
    for (const TRpGraphicObject* object : group) DrawSelectionGrips(canvas, onScreen(object->BoundsRect), color);
  }
  const TRpPreviewLastFind& find = preview_->LastFind();
  // The index check keeps a remembered find from reaching past the end of a page with fewer
  // objects.
  if (find.Found && page->PageIndex() == find.PageIndex && find.ObjectIndex < page->ObjectCount())
    DrawFindFrame(canvas, onScreen(page->Objects(find.ObjectIndex)->BoundsRect));
}

void TRpPreviewBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // The hit test runs in page pixels, so the mouse position is converted first. A click on an
  // empty spot gives null and clears the selection; a click on the selected object changes nothing
  // and saves the repaint.
  if (preview_->Editing()) {
    auto page = Page();
    TRpGraphicObject* object = page ? ObjectOn(*page, ScreenToPage(x), ScreenToPage(y)) : nullptr;
    if (object != selected_) {
      selected_ = object;
      selectedPage_ = object ? std::move(page) : nullptr;
      Invalidate();
    }
  }
  if (TRpPreview* preview = ParentPreview(); preview && (shift & ssCtrl)) preview->Capture(x, y);
}

void TRpPreviewBox::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (TRpPreview* preview = ParentPreview()) preview->MoveCapture(x, y);
}

void TRpPreviewBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (TRpPreview* preview = ParentPreview()) preview->FinalizeCapture();
}

void TRpPreviewBox::Click() {
  TCustomControl::Click();
  // A click on a box counts as entering the preview, just as a click beside the boxes does in
  // TRpPreview::Click.
  preview_->DoEnter();
}

void TRpPreviewBox::DblClick() { preview_->ZoomPage(preview_->PageIndex() + Position()); }

// ---------------------------------------------------------------- TRpPreview

TRpPreview::TRpPreview(TComponent* owner) : TScrollBox(owner) {
  popup_ = new TPopupMenu(this);
  const auto addItem = [this](const String& caption, void (TRpPreview::*handler)(TObject*)) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(caption);
    item->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
    popup_->Items()->Add(item);
  };
  addItem(u"Copiar como Bitmap", &TRpPreview::CopyAsBitmapClick);
  addItem(u"Copiar como MetaFile", &TRpPreview::CopyAsMetafileClick);
  // All three boxes exist from the start; changing the mode only shows or hides them. Each joins
  // boxes_ before it gets its parent, because Position looks it up there.
  for (int i = 0; i < 3; ++i) {
    auto* box = new TRpPreviewBox(this);
    boxes_.push_back(box);
    box->SetPopupMenu(popup_);
    box->SetParent(this);
    box->SetVisible(i == 0);
  }
  HorzScrollBar()->SetTracking(true);
  VertScrollBar()->SetTracking(true);
}

TRpPreview::~TRpPreview() {
  // The boxes were created without an owner, so they are deleted here.
  for (TRpPreviewBox* box : boxes_) delete box;
  boxes_.clear();
}

void TRpPreview::Notification(TComponent* component, TOperation operation) {
  TScrollBox::Notification(component, operation);
  // The storage is being destroyed elsewhere; with the pointer cleared, later calls behave as if
  // no storage were set.
  if (operation == opRemove && component == pages_) pages_ = nullptr;
}

std::shared_ptr<TRpGraphicSurface> TRpPreview::PageAt(int index) const {
  if (!pages_ || index < 0 || index >= pages_->PageCount()) return nullptr;
  try {
    return pages_->GetPages(index);
  } catch (const Exception&) {
    return nullptr;  // a page that cannot be read shows as no page
  }
}

void TRpPreview::SetPages(TRpGraphicStorage* value) {
  if (value == pages_) return;
  TRpGraphicStorage* old = pages_;
  // Cleared before Unlink, so that nothing called from there can reach a storage that is being
  // freed.
  pages_ = nullptr;
  if (old) old->Unlink(this);  // may free the old storage
  pages_ = value;
  if (pages_) pages_->Link(this);
  // Needed besides FirstPage, which does nothing when the page index is already 0 and would leave
  // the boxes sized for the old storage.
  RealignBoxes();
  FirstPage();
}

void TRpPreview::SetPageIndex(int value) {
  // A value out of range is ignored, not clamped; the navigation methods limit theirs beforehand.
  // In an empty storage every index is refused.
  if (!pages_ || value < 0 || value >= pages_->PageCount() || value == pageIndex_) return;
  pageIndex_ = value;
  // Reset before RealignBoxes, which places the boxes by the scroll positions.
  HorzScrollBar()->SetPosition(0);
  VertScrollBar()->SetPosition(0);
  RealignBoxes();
}

int TRpPreview::PageNumber() const { return pages_ ? pageIndex_ + 1 : 0; }

void TRpPreview::SetPageNumber(int value) {
  if (pages_) SetPageIndex(value - 1);
}

bool TRpPreview::ZoomFits(double zoom) const {
  // Both the storage's default size and the pages now visible are tested, since RealignBoxes uses
  // either one. A larger page reached later is limited by BoxLength.
  if (!pages_) return true;
  if (!BoxLengthFits(pages_->OrientedWidth(), zoom) || !BoxLengthFits(pages_->OrientedHeight(), zoom)) return false;
  for (int i = 0; i < visibleBoxes_; ++i)
    if (const auto page = PageAt(pageIndex_ + i))
      if (!BoxLengthFits(page->Width(), zoom) || !BoxLengthFits(page->Height(), zoom)) return false;
  return true;
}

void TRpPreview::SetZoomFactor(double value) {
  // Written as a negation so that NaN is refused too. A refused zoom leaves the old one in place:
  // ZoomOut at 15 asks for 5 and stays at 15.
  if (!(value >= 10) || value == zoomFactor_ || !ZoomFits(value)) return;
  zoomFactor_ = value;
  RealignBoxes();
}

void TRpPreview::SetMultipleMode(bool value) {
  // Only the visibility changes here; the boxes get their sizes and places at the next
  // RealignBoxes.
  visibleBoxes_ = value ? 3 : 1;
  for (int i = 0; i < 3; ++i) boxes_[static_cast<std::size_t>(i)]->SetVisible(i < visibleBoxes_);
}

void TRpPreview::SetEditing(bool value) {
  if (value == editing_) return;
  editing_ = value;
  if (!editing_) ClearSelection();
}

void TRpPreview::ClearSelection() {
  for (int i = 0; i < visibleBoxes_; ++i) boxes_[static_cast<std::size_t>(i)]->ClearSelection();
}

void TRpPreview::SetBounds(int left, int top, int width, int height) {
  TScrollBox::SetBounds(left, top, width, height);
  // A move without a change of size needs no new layout.
  if (Width() != lastSize_.X || Height() != lastSize_.Y) RealignBoxes();
  lastSize_ = Point(Width(), Height());
}

void TRpPreview::RealignBoxes() {
  if (!pages_) return;
  const double z = zoomFactor_;
  const std::int64_t defaultWidth = BoxLength(pages_->OrientedWidth(), z);
  const std::int64_t defaultHeight = BoxLength(pages_->OrientedHeight(), z);
  // The first pass collects the sizes, because centring needs the total width and the greatest
  // height before any box is placed. A box without a page takes the storage's default size.
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  std::int64_t tallest = 0;
  std::int64_t sum = 0;
  for (int i = 0; i < visibleBoxes_; ++i) {
    std::pair<std::int64_t, std::int64_t> size{defaultWidth, defaultHeight};
    if (const auto page = boxes_[static_cast<std::size_t>(i)]->Page())
      size = {BoxLength(page->Width(), z), BoxLength(page->Height(), z)};
    sizes.push_back(size);
    tallest = std::max(tallest, size.second);
    sum += size.first;
  }
  std::int64_t x;
  std::int64_t y;
  // Content narrower than the control is centred: one box of 801 in a width of 1000 starts at 99.
  // Otherwise it starts at minus the scroll position. The vertical direction works alike, and
  // lower boxes are centred against the tallest.
  if (sum < Width()) {
    HorzScrollBar()->SetPosition(0);
    x = (Width() - sum) / 2;
  } else {
    x = -HorzScrollBar()->Position();
  }
  if (tallest < Height()) {
    VertScrollBar()->SetPosition(0);
    y = (Height() - tallest) / 2;
  } else {
    y = -VertScrollBar()->Position();
  }
  for (int i = 0; i < visibleBoxes_; ++i) {
    TRpPreviewBox* box = boxes_[static_cast<std::size_t>(i)];
    const auto [w, h] = sizes[static_cast<std::size_t>(i)];
    box->SetBounds(static_cast<int>(x), static_cast<int>(y + (tallest - h) / 2), static_cast<int>(w), static_cast<int>(h));
    x += w;
    box->Invalidate();
  }
  // The content changed: the scroll bars take their new range.
  HorzScrollBar()->Update();
  VertScrollBar()->Update();
  DoChangeView();
}

void TRpPreview::DoChangeView() { FireEvent(OnChangeView, this); }

// ---- navigation and scrolling

void TRpPreview::FirstPage() {
  if (pages_) SetPageIndex(0);
}

void TRpPreview::LastPage() {
  // Fills all visible boxes: with ten pages and three boxes the index becomes 7, showing pages 8
  // to 10. With fewer pages than boxes it is 0.
  if (pages_) SetPageIndex(std::max(0, pages_->PageCount() - visibleBoxes_));
}

void TRpPreview::NextPage() {
  // Goes on by as many pages as are visible but stops at the last one: from index 7 of ten pages
  // with three boxes it goes to 9, not 10.
  if (pages_) SetPageIndex(std::min(pages_->PageCount() - 1, pageIndex_ + visibleBoxes_));
}

void TRpPreview::PriorPage() {
  if (pages_) SetPageIndex(std::max(0, pageIndex_ - visibleBoxes_));
}

void TRpPreview::PageTop() { VertScrollBar()->SetPosition(0); }
void TRpPreview::PageBottom() { VertScrollBar()->SetPosition(VertScrollBar()->Range()); }
void TRpPreview::PageLeft() { HorzScrollBar()->SetPosition(0); }
void TRpPreview::PageRight() { HorzScrollBar()->SetPosition(HorzScrollBar()->Range()); }
// The step is the full height of the control, despite the name; the sideways versions use the full
// width.
void TRpPreview::HalfPageUp() { VertScrollBar()->SetPosition(VertScrollBar()->Position() - Height()); }
void TRpPreview::HalfPageDown() { VertScrollBar()->SetPosition(VertScrollBar()->Position() + Height()); }
void TRpPreview::HalfPageLeft() { HorzScrollBar()->SetPosition(HorzScrollBar()->Position() - Width()); }
void TRpPreview::HalfPageRight() { HorzScrollBar()->SetPosition(HorzScrollBar()->Position() + Width()); }
void TRpPreview::ScrollUp() { VertScrollBar()->SetPosition(VertScrollBar()->Position() - 10); }
void TRpPreview::ScrollDown() { VertScrollBar()->SetPosition(VertScrollBar()->Position() + 10); }
void TRpPreview::ScrollLeft() { HorzScrollBar()->SetPosition(HorzScrollBar()->Position() - 10); }
void TRpPreview::ScrollRight() { HorzScrollBar()->SetPosition(HorzScrollBar()->Position() + 10); }

// ---- zoom

void TRpPreview::ZoomIn(int percent) { SetZoomFactor(zoomFactor_ + (percent == -1 ? 10 : percent)); }
void TRpPreview::ZoomOut(int percent) { SetZoomFactor(zoomFactor_ - (percent == -1 ? 10 : percent)); }

double TRpPreview::GetZoomFactorFullWidth() const {
  if (!pages_ || pages_->OrientedWidth() <= 0) return 100;
  // With a width of 1000 and a page of 794 this is 993 * 100 / 794, rounded to 125. The test above
  // avoids dividing by zero.
  return std::nearbyint((Width() - kBoxMargin) * 100.0 / pages_->OrientedWidth());
}

double TRpPreview::GetZoomFactorFullPage() const {
  if (!pages_ || pages_->OrientedHeight() <= 0) return 100;
  const double byHeight = std::nearbyint((Height() - kBoxMargin) * 100.0 / pages_->OrientedHeight());
  return std::min(GetZoomFactorFullWidth(), byHeight);
}

double TRpPreview::GetZoomFactorMultiplePages() const {
  if (!pages_ || pages_->OrientedWidth() <= 0 || pages_->OrientedHeight() <= 0) return 100;
  const double byWidth = std::nearbyint((Width() - kBoxMargin) / static_cast<double>(visibleBoxes_) * 100 /
                                        pages_->OrientedWidth());
  const double byHeight = std::nearbyint((Height() - kBoxMargin) * 100.0 / pages_->OrientedHeight());
  return std::min(byWidth, byHeight);
}

void TRpPreview::ZoomFullPage() {
  SetMultipleMode(false);
  SetZoomFactor(GetZoomFactorFullPage());
}

void TRpPreview::ZoomFullWidth() {
  SetMultipleMode(false);
  SetZoomFactor(GetZoomFactorFullWidth());
}

void TRpPreview::ZoomMultiplePages() {
  // The mode comes first, because GetZoomFactorMultiplePages and ZoomFits both work with the
  // number of visible boxes.
  SetMultipleMode(true);
  SetZoomFactor(GetZoomFactorMultiplePages());
}

void TRpPreview::ZoomPage(int index) {
  // Makes the given page the first one shown, then toggles between three pages and one at full
  // width. An index without a page is ignored, but the mode still changes.
  if (index != pageIndex_) SetPageIndex(index);
  if (MultipleMode())
    ZoomFullWidth();
  else
    ZoomMultiplePages();
}

// ---- search

bool TRpPreview::FindText(const String& text, bool wholeWords, bool matchCase, bool findBackward) {
  if (!pages_) return false;
  const String needle = matchCase ? text : AnsiUpperCase(text);
  const int step = findBackward ? -1 : 1;
  // Starts at the current page, not at the last find, and does not wrap around at either end.
  for (int pageIndex = pageIndex_; pageIndex >= 0 && pageIndex < pages_->PageCount(); pageIndex += step) {
    const auto page = PageAt(pageIndex);
    if (!page) continue;  // a page that cannot be read is passed over
    int objectIndex;
    if (pageIndex == lastFind_.PageIndex) {
      // Repeating the search on the page of the last find goes on with the neighbouring object:
      // after object 5 it starts at 6 forwards or 4 backwards. A text holding the needle twice is
      // therefore found once.
      objectIndex = lastFind_.ObjectIndex + step;
    } else {
      lastFind_.PageIndex = -1;
      objectIndex = findBackward ? page->ObjectCount() - 1 : 0;
    }
    for (; objectIndex >= 0 && objectIndex < page->ObjectCount(); objectIndex += step) {
      const auto* object = dynamic_cast<const TRpTextObject*>(page->Objects(objectIndex));
      if (!object) continue;
      const String objectText = matchCase ? Win1252ToString(object->Text) : AnsiUpperCase(Win1252ToString(object->Text));
      if (!TextMatches(objectText, needle, wholeWords)) continue;
      // Stored before anything is repainted, since Paint reads it to draw the frame.
      // ClearSelection also invalidates the visible boxes, which is what shows the frame when the
      // page stays the same and SetPageIndex returns early.
      lastFind_ = TRpPreviewLastFind{pageIndex, objectIndex, true};
      ClearSelection();
      SetPageIndex(pageIndex);
      return true;
    }
  }
  return false;
}

// ---- panning

void TRpPreview::EnableCapture() {
  if (capturing_) return;
  Screen()->SetCursor(crHandOpen);
  capturing_ = true;
}

void TRpPreview::DisableCapture() {
  // Two separate states: capturing_ only decides the cursor between drags, moving_ marks a drag in
  // progress. Ending the first during a drag keeps the closed hand until FinalizeCapture.
  Screen()->SetCursor(moving_ ? crHandClosed : crDefault);
  capturing_ = false;
}

void TRpPreview::Capture(int x, int y) {
  if (moving_) return;
  moving_ = true;
  Screen()->SetCursor(crHandClosed);
  capturedPoint_ = Point(x, y);
}

void TRpPreview::FinalizeCapture() {
  if (!moving_) return;
  moving_ = false;
  Screen()->SetCursor(capturing_ ? crHandOpen : crDefault);
}

void TRpPreview::MoveCapture(int x, int y) {
  if (!moving_) return;
  // The coordinates are relative to the box, which moves along with the scrolling. Dragging from
  // 100 to 80 scrolls by 20, the box shifts 20 to the left and the mouse is over 100 again, so
  // capturedPoint_ must not be updated.
  HorzScrollBar()->SetPosition(HorzScrollBar()->Position() + capturedPoint_.X - x);
  VertScrollBar()->SetPosition(VertScrollBar()->Position() + capturedPoint_.Y - y);
}

// ---- copying

std::shared_ptr<TRpGraphicSurface> TRpPreview::PopupPage() const {
  // The component the menu was opened on tells which of the boxes, and so which page, is meant.
  const auto* box = dynamic_cast<const TRpPreviewBox*>(popup_->PopupComponent());
  return box ? box->Page() : nullptr;
}

void TRpPreview::CopyAsBitmapClick(TObject*) {
  const auto page = PopupPage();
  if (!page) return;
  // The bitmap is shared, so its old size and content are replaced here. The copy has the page's
  // own size, whatever the zoom.
  TRpBitmap* bitmap = SharedMeasureBitmap();
  bitmap->SetSize(page->Width(), page->Height());
  bitmap->SetPixelFormat(pf32bit);
  page->PaintTo(bitmap->Canvas(), Rect(0, 0, page->Width(), page->Height()));
  Clipboard()->AssignBitmap(*bitmap);
}

void TRpPreview::CopyAsMetafileClick(TObject*) {
  const auto page = PopupPage();
  if (!page) return;
  // This canvas collects the drawing operations, which go to the clipboard together with the page
  // size instead of pixels.
  TCanvas metafileCanvas;
  page->PaintTo(&metafileCanvas, Rect(0, 0, page->Width(), page->Height()));
  Clipboard()->AssignMetafile(TClipboardMetafile{page->Width(), page->Height(), metafileCanvas.Operations()});
}

void TRpPreview::Click() {
  TScrollBox::Click();
  DoEnter();
}
