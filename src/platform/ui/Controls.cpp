/*
 * Holds the behaviour shared by controls: the parent and child tree, bounds and layout, focus
 * order, window handles and simulated input. TControl keeps the state and calls a virtual hook
 * when a value really changes; TWinControl extends those hooks to its children, passing down
 * fonts, colours, visibility and size. SetParent is the way into the tree, and InsertControl and
 * RemoveControl keep the child list, the tab list and the parent pointer in agreement. Handles are
 * made from the parent down once a control is showing, and destroyed from the children up.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <atomic>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

// Only the first single ampersand counts, and case is ignored. In "Save && E&xit" the pair is
// skipped as a literal ampersand, so x and X match and nothing else does. An ampersand at the very
// end marks no character.
bool IsAccel(Char c, StringView caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return AnsiUpperCase(StringView(&caption[i + 1], 1)) == AnsiUpperCase(StringView(&c, 1));
  }
  return false;
}

// The character after an ampersand is copied unread, which turns a pair into one: "R&&D &Lab"
// becomes "R&D Lab". A lone ampersand at the end is dropped.
String StripHotkey(StringView caption) {
  String out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size()) out.push_back(caption[++i]);
      continue;
    }
    out.push_back(caption[i]);
  }
  return out;
}

// Climbs to the topmost control, so a form placed inside another yields the outer one. The result
// is null when the top of the chain is not a form.
TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  while (control->Parent()) control = control->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()), constraints_(std::make_unique<TSizeConstraints>(this)) {
  font_->OnChange = [this](TObject*) { FontChanged(); };
}

// Zero or less means no limit. The minimum is applied last and so wins a conflict: with maximum
// 100 and minimum 150, a width of 120 becomes 100 and then 150.
void TSizeConstraints::Apply(int& width, int& height) const {
  if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
  if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
  if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
  if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
}

void TSizeConstraints::Change(int& field, int value) {
  if (value == field) return;
  field = value;
  // Setting the present bounds again runs them through the new limit at once.
  control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

// A windowed control has already left its parent in its own destructor, so this serves the plain
// ones.
TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  // The old parent lets go first, since RemoveControl clears parent_ and would otherwise undo the
  // insertion. ParentChanged comes last because it reads the font of the new parent.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
  ParentChanged();
}

void TControl::ParentChanged() {
  if (parentFont_) TakeParentFont();
}

TCustomForm* TControl::ParentForm() const { return GetParentForm(this); }

void TControl::SetBounds(int left, int top, int width, int height) {
  // Constraints and the floor of zero are applied before the comparison, so a request that they
  // reduce to the present bounds does nothing: no layout, no Resize, no repaint.
  constraints_->Apply(width, height);
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The parent may answer by setting these bounds again, so an aligned control moved by hand goes
  // back to its edge. When the call came from the parent's own layout pass, its aligning flag ends
  // it there.
  if (parent_ && align_ != alNone) parent_->AlignControls();
  if (resized) Resize();
  Invalidate();
}

// Adds up the offsets including those of the topmost control, whose position is thus taken as a
// screen position. A control at 10, 5 in a form at 100, 200 puts its own 0, 0 at 110, 205.
TPoint TControl::ClientToScreen(TPoint p) const {
  for (const TControl* c = this; c; c = c->parent_) {
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint origin = ClientToScreen(Point(0, 0));
  return Point(p.X - origin.X, p.Y - origin.Y);
}

void TControl::SetAlign(TAlign value) {
  if (align_ == value) return;
  align_ = value;
  if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  VisibleChanged();
}

void TControl::VisibleChanged() {
  // A hidden control gives up its aligned space and a shown one takes it back, so the siblings
  // must be laid out again.
  if (parent_ && align_ != alNone) parent_->AlignControls();
  Invalidate();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  EnabledChanged();
}

void TControl::SetText(const String& value) {
  if (text_ == value) return;
  text_ = value;
  TextChanged();
}

void TControl::SetColor(TColor value) {
  if (color_ == value) return;
  color_ = value;
  ColorChanged();
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value) TakeParentFont();
}

void TControl::TakeParentFont() {
  if (!parent_ || !parentFont_) return;
  // Tells FontChanged that the change comes from the parent; otherwise taking the font would
  // itself switch parentFont_ off. The flag is cleared on an exception too, or later direct
  // changes would be mistaken for the parent's.
  settingParentFont_ = true;
  try {
    font_->Assign(parent_->Font());
  } catch (...) {
    settingParentFont_ = false;
    throw;
  }
  settingParentFont_ = false;
}

void TControl::FontChanged() {
  // Changing the font directly ends the following of the parent's font.
  if (!settingParentFont_) parentFont_ = false;
  Invalidate();
}

TCanvas* TControl::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

// Only counts the request; drawing happens in PaintNow.
void TControl::Invalidate() { ++paintRequests_; }

// The canvas outlives a paint, so the font, brush, pen and position are reset first. Paint then
// starts from the same state whatever the previous one left behind.
void TControl::PaintNow() {
  TCanvas* canvas = Canvas();
  canvas->ClearOperations();
  canvas->Font()->Assign(font_.get());
  canvas->Brush()->SetColor(color_);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetMode(pmCopy);
  canvas->MoveTo(0, 0);
  Paint();
}

// The message is handled before this returns, and the result stays 0 unless a WndProc sets it.
std::intptr_t TControl::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  TMessage message{msg, wParam, lParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage&) {}

void TControl::Click() { FireEvent(OnClick, this); }

bool TControl::DialogChar(Char) { return false; }

bool TControl::DialogKey(std::uint16_t, TShiftState) { return false; }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  FireEvent(OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) { FireEvent(OnMouseMove, this, shift, x, y); }

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FireEvent(OnMouseUp, this, button, shift, x, y);
}

void TControl::MouseEnter() { FireEvent(OnMouseEnter, this); }

void TControl::MouseLeave() { FireEvent(OnMouseLeave, this); }

void TControl::SimulateMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Noted before the enabled test, so a press on a disabled control still counts as user input.
  NoteUserInput();
  if (!enabled_) return;
  if (button == mbLeft) controlState_ |= csLButtonDown;
  MouseDown(button, shift, x, y);
}

void TControl::SimulateMouseMove(TShiftState shift, int x, int y) {
  if (!enabled_) return;
  MouseMove(shift, x, y);
}

void TControl::SimulateMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!enabled_) return;
  if (button == mbLeft) controlState_ &= ~static_cast<unsigned>(csLButtonDown);
  MouseUp(button, shift, x, y);
}

void TControl::SimulateMouseEnter() { MouseEnter(); }

void TControl::SimulateMouseLeave() { MouseLeave(); }

void TControl::SimulateClick() {
  if (!enabled_) return;
  // The press and release land in the middle of the control. The left button is in the shift state
  // for the press only, since it is up again at the release.
  const int x = width_ / 2;
  const int y = height_ / 2;
  SimulateMouseDown(mbLeft, ssLeft, x, y);
  SimulateMouseUp(mbLeft, 0, x, y);
  MouseClick();
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Marked before the children go (a deleted control is already; one destroyed in place, as a
  // local form, is not yet), so that they leave quietly (see Notification).
  Destroying();
  // Leave the parent while still a windowed control, so its tab list and focus forget us.
  if (Parent()) Parent()->RemoveControl(this);
  handle_ = false;
  // Messages still queued for this control would otherwise reach it after it is gone.
  DiscardPostedMessages(this);
  // The child is taken out before it is deleted, so its destructor finds no parent to leave. The
  // list is looked at afresh each round, as deleting one child may remove others.
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    RemoveControl(child);
    delete child;
  }
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EListError(u"List index out of bounds (%d)", {index});
  return controls_[static_cast<std::size_t>(index)];
}

// A control contains itself; null is contained in nothing.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (; control; control = control->Parent())
    if (control == this) return true;
  return false;
}

namespace {
// Goes up with every insertion and removal, in any tree, so that a result computed from the tree
// can be kept while the number stays the same. Relaxed order is enough for the number itself, but
// it makes no other data visible between threads.
std::atomic<std::uint64_t> treeGeneration{1};
void ControlTreeChanged() noexcept { treeGeneration.fetch_add(1, std::memory_order_relaxed); }

// Erases item from list, searching from the end (where a parent takes its children out).
template <typename T>
void EraseLast(std::vector<T*>& list, T* item) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it == item) {
      // A reverse iterator's base lies one past its element, so it is advanced first to erase the
      // element itself.
      list.erase(std::next(it).base());
      return;
    }
}
}  // namespace

std::uint64_t ControlTreeGeneration() noexcept { return treeGeneration.load(std::memory_order_relaxed); }

// Does not take the control out of a former parent; SetParent does that. The parent pointer is set
// before UpdateShowing, which asks the parent chain whether the control shows. New windowed
// children go to the end of the tab order.
void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  ControlTreeChanged();
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    tabList_.push_back(win);
    win->UpdateShowing();
  }
  if (control->Align() != alNone) AlignControls();
  Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  // The windowed children are those of the tab list.
  const auto tab = std::find(tabList_.rbegin(), tabList_.rend(), control);
  if (tab != tabList_.rend()) {
    TWinControl* win = *tab;
    tabList_.erase(std::next(tab).base());
    // A form going away moves its focus no more: whatever it owns tells it when it goes.
    const TControl* root = this;
    while (root->Parent()) root = root->Parent();
    if (!root->HasState(csDestroying))
      if (auto* form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(root))) form->DefocusControl(win);
    // The control still has its parent here, so its way up to the form is intact while the focus
    // leaves it and its handle goes.
    win->DestroyHandle();
  }
  EraseLast(controls_, control);
  control->parent_ = nullptr;
  ControlTreeChanged();
  // A control being destroyed takes its children out last first, and lays out nothing more.
  if (HasState(csDestroying)) return;
  if (control->Align() != alNone) AlignControls();
  Invalidate();
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Checked after the control was taken out, so the size is now the last valid position. Among
  // three siblings, 2 puts it last, and so do -1 and 9.
  if (value < 0 || value > static_cast<int>(list.size())) value = static_cast<int>(list.size());
  list.insert(list.begin() + value, this);
}

// Each control comes before its own descendants, and siblings follow their tab order.
// FindNextControl walks this flat list.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* child : tabList_) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (!form || !form->Visible() || !form->Enabled()) return false;
  // One hidden or disabled ancestor is enough to refuse the focus. The form was tested above and
  // ends the climb.
  for (const TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  return form && form->Active() && form->FocusedControl() == this;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  TCustomForm* form = GetParentForm(this);
  if (form == this) return;
  // The active control is chosen before the form is shown, so the form comes up with it already
  // set.
  form->SetActiveControl(this);
  if (!form->Active()) form->Show();
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), cur);
  // An unknown or null cur starts one step before the wanted end: with 3 controls, forward starts
  // at 2 and wraps to 0, backward starts at 0 and wraps to 2.
  int start = it == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  do {
    if (goForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[static_cast<std::size_t>(i)];
    // The starting position is tested last, so cur itself is returned when it is the only control
    // that qualifies. Null means that none does.
    if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
  // When tab stops count, the search covers all levels below this control; when they do not, it
  // stays among the direct children.
  if (TWinControl* next = FindNextControl(cur, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  // Controls that are tab stops are preferred; only when none can take the focus will any
  // focusable control do.
  TWinControl* first = FindNextControl(nullptr, true, true, false);
  if (!first) first = FindNextControl(nullptr, true, false, false);
  if (first) first->SetFocus();
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) { FireEvent(OnKeyDown, this, key, shift); }

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) { FireEvent(OnKeyUp, this, key, shift); }

void TWinControl::KeyPress(Char& key) { FireEvent(OnKeyPress, this, key); }

bool TWinControl::WantsKey(std::uint16_t, TShiftState) const { return false; }

bool TWinControl::DialogChar(Char c) {
  // Copy: a handler may add or remove controls.
  const std::vector<TControl*> children = controls_;
  for (TControl* child : children)
    if (child->DialogChar(c)) return true;
  return false;
}

bool TWinControl::DialogKey(std::uint16_t key, TShiftState shift) {
  // Copied because a handler may change the child list during the walk.
  const std::vector<TControl*> children = controls_;
  for (TControl* child : children)
    if (child->DialogKey(key, shift)) return true;
  return false;
}

void TWinControl::DoEnter() { FireEvent(OnEnter, this); }

void TWinControl::DoExit() { FireEvent(OnExit, this); }

void TWinControl::HandleNeeded() {
  if (handle_) return;
  // The parent's handle must exist before a child's is created. The flag is set before CreateWnd,
  // so a call back into here from there returns at once.
  if (Parent()) Parent()->HandleNeeded();
  handle_ = true;
  CreateWnd();
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  SetControlState(ControlState() | csDestroyingHandle);
  // Children lose their handles before their parent does. The state flag stays set over the whole
  // teardown, so that DestroyWnd and the code it calls can tell.
  for (TWinControl* child : tabList_) child->DestroyHandle();
  DestroyWnd();
  handle_ = false;
  DiscardPostedMessages(this);
  SetControlState(ControlState() & ~static_cast<unsigned>(csDestroyingHandle));
}

void TWinControl::RecreateWnd() {
  if (!handle_) return;
  SetControlState(ControlState() | csRecreating);
  DestroyHandle();
  // A handle comes back only while the control is showing; otherwise it waits until UpdateShowing
  // finds it visible.
  UpdateShowing();
  SetControlState(ControlState() & ~static_cast<unsigned>(csRecreating));
}

void TWinControl::UpdateShowing() {
  // When this control does not show, nothing inside it does either, so the whole branch is
  // skipped.
  if (!Showing()) return;
  HandleNeeded();
  for (TWinControl* child : tabList_) child->UpdateShowing();
}

void TWinControl::VisibleChanged() {
  TControl::VisibleChanged();
  if (Visible()) {
    UpdateShowing();
  } else if (TCustomForm* form = GetParentForm(this); form && form != this) {
    // Focus must not stay on a hidden control or on anything inside it.
    form->DefocusControl(this);
  }
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  const std::vector<TControl*> children = controls_;
  // Children that no longer follow the parent's font ignore the call. One that takes it has its
  // own font changed, which carries the change further down.
  for (TControl* child : children) child->TakeParentFont();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  const std::vector<TControl*> children = controls_;
  for (TControl* child : children) child->ParentColorChanged();
}

void TWinControl::SetBorderWidth(int value) {
  if (borderWidth_ == value) return;
  borderWidth_ = value;
  AlignControls();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const int oldWidth = Width();
  const int oldHeight = Height();
  TControl::SetBounds(left, top, width, height);
  // Measured on the resulting bounds, not the requested ones, since constraints may have changed
  // the size.
  const int dx = Width() - oldWidth;
  const int dy = Height() - oldHeight;
  if (dx == 0 && dy == 0) return;
  for (TControl* child : controls_) {
    if (child->Align() != alNone) continue;
    const TAnchors a = child->Anchors();
    int l = child->Left(), t = child->Top(), w = child->Width(), h = child->Height();
    // If the width grows from 200 to 260, a child 80 wide and anchored on both sides becomes 140
    // wide. One at 100 anchored only on the right moves to 160, and one without the right anchor
    // stays. The bottom anchor works the same way for the height.
    if (a & akRight) {
      if (a & akLeft) w += dx;
      else l += dx;
    }
    if (a & akBottom) {
      if (a & akTop) h += dy;
      else t += dy;
    }
    child->SetBounds(l, t, w, h);
  }
  // Aligned children were skipped above and are now fitted into the new client area.
  AlignControls();
}

void TWinControl::AlignControls() {
  // Moving an aligned child calls back into its parent's AlignControls; without this flag the
  // layout would recurse.
  if (ControlState() & csAligning) return;
  SetControlState(ControlState() | csAligning);
  TRect r = InflatedRect(ClientRect(), -borderWidth_, -borderWidth_);
  // Each pass takes space from what the earlier ones left, whatever the child order. In a 200 by
  // 100 area, a top control 20 high and a left one 50 wide leave the client control 150 by 80 at
  // 50, 20.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->Align() != pass || !c->Visible()) continue;
      switch (pass) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
          // Read after SetBounds, as constraints may have given the child another height than
          // before.
          r.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          r.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
          r.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
          r.Right -= c->Width();
          break;
        default:
          // The rest is not used up, so several client controls overlap. It can be negative when
          // the edges took more than there was, hence the floor.
          c->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
          break;
      }
    }
  }
  SetControlState(ControlState() & ~static_cast<unsigned>(csAligning));
}

void TWinControl::SimulateClick() {
  if (!Enabled()) return;
  if (CanFocus()) {
    SetFocus();
    // The focus may have gone elsewhere while it moved, and then the click is dropped. A control
    // that cannot take the focus is clicked without it.
    if (!Focused()) return;
  }
  TControl::SimulateClick();
}

void TWinControl::WndProc(TMessage& message) {
  if (message.Msg == WM_SETFOCUS) {
    // SetFocus raises an error for a hidden or disabled control, so such a message is swallowed
    // instead.
    if (CanFocus()) SetFocus();
    return;
  }
  TControl::WndProc(message);
}
