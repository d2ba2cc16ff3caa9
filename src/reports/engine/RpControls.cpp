/*
 * Gives report controls their captions, colours, holders, bounds, printing, screen painting and
 * borders. A change of a size-related property goes through AdjustBounds, which computes a size
 * and hands it to SetBounds; that applies the holders and passes the change on to the enclosing
 * site, the children and the held controls. State flags in controlState_ break the loops this can
 * start. Printing takes two passes: CheckChildren decides what prints and fixes its text and size,
 * then PrintChildren draws onto the surface of the enclosing site. The nearest site and the report
 * are cached per generation of the control tree.
 */
#include "reports/engine/RpControls.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpUtils.h"

namespace {

// Shared by all controls of the process and atomic, so controls built on different threads still
// get different ids. The constructor increments before use, which makes 1 the first id given.
std::atomic<int> generatorCounter{0};

// Sets a state flag for the lifetime of the guard (cleared on every exit).
class StateFlag {
 public:
  // The flag goes up on construction. The guard does not remember whether it was already up, so
  // methods that can be re-entered test the flag before making one.
  StateFlag(TRpCustomControl* control, TRpControlStateType flag, void (TRpCustomControl::*set)(TRpControlStateType, bool))
      : control_(control), flag_(flag), set_(set) {
    (control_->*set_)(flag_, true);
  }
  ~StateFlag() { (control_->*set_)(flag_, false); }
  StateFlag(const StateFlag&) = delete;
  StateFlag& operator=(const StateFlag&) = delete;

 private:
  TRpCustomControl* control_;
  TRpControlStateType flag_;
  void (TRpCustomControl::*set_)(TRpControlStateType, bool);
};

// The first character is read only after IsIdentifierText has accepted the text, and
// SetFriendlyName deals with an empty value before calling. A leading digit is refused, so
// "1Total" fails whatever follows the digit.
bool IsFriendlyIdentifier(StringView s) { return IsIdentifierText(s) && !(s[0] >= u'0' && s[0] <= u'9'); }

// A control that is not a report control is no site, so walks up the parents pass over foreign
// containers.
bool IsSite(const TControl* control) {
  const TRpCustomControl* rc = AsRpControl(control);
  return rc && rc->IsSiteKind();
}

}  // namespace

// Only the address of this constant matters: the constructor hands it to SetControlFamily as the
// mark of a report control, and the value is never read here.
const char RpControlFamily = 0;

// Declares a local named stateFlag on this, so it works only in member functions and once per
// scope. The flag drops where that scope ends, which is why some methods open an inner block for
// it.
#define RP_STATE_FLAG(flag) StateFlag stateFlag(this, flag, &TRpCustomControl::SetStateFlag)

// Virtual calls made in this body stay at this class, so the first caption comes from the
// BuildCaption seen here and not from a derived one.
TRpCustomControl::TRpCustomControl(TComponent* owner)
    : TCustomControl(owner),
      borders_(std::make_unique<TRpBorders>(this)),
      realBounds_(std::make_unique<TRpRealBounds>(this)),
      generatorId_(++generatorCounter) {
  SetControlFamily(&RpControlFamily);
  TControl::SetColor(clWindow);
  // Set after the colour, because ColorChanged turns transparency off for a colour other than
  // white.
  transparent_ = true;
  SetControlStyle(ControlStyle() | csOpaque);
  caption_ = MakeCaption();
  preparingCaption_ = caption_;
}

// The mark is taken off before the base destructors run, as from then on the object is no longer a
// TRpCustomControl.
TRpCustomControl::~TRpCustomControl() { SetControlFamily(nullptr); }

void TRpCustomControl::SetStateFlag(TRpControlStateType flag, bool on) {
  if (on) controlState_ |= flag;
  else controlState_ &= ~static_cast<TRpControlState>(flag);
}

// ---------------------------------------------------------------- caption

String TRpCustomControl::Caption() const {
  // During preparation the running text is kept apart from caption_, so the caption set by the
  // designer survives a report run.
  if (IsPreparing()) return preparingCaption_;
  // An empty caption shows the control's name at design time only; at run time it stays empty.
  if (caption_.empty() && IsDesigning()) return DefaultCaption();
  return caption_;
}

void TRpCustomControl::SetCaption(const String& value) {
  preparingCaption_ = value;
  // Outside preparation, a design-time text equal to the default is stored as empty so that it
  // follows later renames. With no friendly name and the name "Label1", setting "Label1" stores
  // "", and after a rename to "Label2" Caption gives "Label2".
  if (!IsPreparing()) caption_ = IsDesigning() && value == DefaultCaption() ? String() : value;
  AdjustBounds();
  Invalidate();
}

// On a blank record BuildCaption is not called at all, so no text is computed for it.
String TRpCustomControl::MakeCaption() { return IsBlankRecord() ? String() : BuildCaption(); }

void TRpCustomControl::RefreshCaption() { SetCaption(MakeCaption()); }

String TRpCustomControl::BuildCaption() { return Caption(); }

String TRpCustomControl::DefaultCaption() const { return friendlyName_.empty() ? Name() : friendlyName_; }

// The pager is sought among the parents only, while the skipper search starts at this control
// itself. A pager that is completing makes the record blank whatever the skipper says.
bool TRpCustomControl::IsBlankRecord() const {
  const TRpCustomControl* pager = FindRoleControl(&TRpCustomControl::AsPagerControl, false);
  if (pager && pager->PagerCompleting()) return true;
  const TRpCustomControl* skipper = FindRoleControl(&TRpCustomControl::AsSkipperControl, true);
  return skipper && skipper->SkipperBlanksRecord();
}

// A control outside any report is never preparing, so its SetCaption always writes the stored
// caption.
bool TRpCustomControl::IsPreparing() const {
  const TRpCustomControl* report = ParentReportControl();
  return report && report->ReportPreparing();
}

// ---------------------------------------------------------------- properties

void TRpCustomControl::SetAlign(TRpControlAlign value) {
  if (value == align_) return;
  const TRpControlAlign old = align_;
  // Align and anchors exclude each other: a real align drops the anchors here, and SetAnchors
  // drops the align when it gets any anchor.
  if (value != faNone) anchors_ = 0;
  // When the free dimension changes from height to width or back, the control passes through
  // faNone first. AdjustBounds then works out its size without the old align in force, before the
  // new one takes hold.
  if ((InAligns(FreeHeightAligns, old) && InAligns(FreeWidthAligns, value)) ||
      (InAligns(FreeWidthAligns, old) && InAligns(FreeHeightAligns, value))) {
    align_ = faNone;
    AdjustBounds();
  }
  align_ = value;
  Realign();
}

void TRpCustomControl::SetAlignment(TRpTextAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  AdjustBounds();
  Invalidate();
}

void TRpCustomControl::SetLayout(TRpTextLayout value) {
  if (value == layout_) return;
  layout_ = value;
  AdjustBounds();
  Invalidate();
}

// Marks the site's layout as out of date but, unlike SetAlign, asks for no layout at once. Passing
// 0 leaves the present align alone.
void TRpCustomControl::SetAnchors(TRpControlAnchors value) {
  InvalidateParentLayout();
  anchors_ = value;
  if (value != 0) align_ = faNone;
}

void TRpCustomControl::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  AdjustBounds();
}

void TRpCustomControl::SetAutoSizeDir(TRpAutoSizeDirSet value) {
  if (value == autoSizeDir_) return;
  autoSizeDir_ = value;
  AdjustBounds();
}

// A colour of its own ends the following of the parent's. TakeParentColor and RestoreColorState
// call TControl::SetColor directly, since going through here would clear parentColor_.
void TRpCustomControl::SetColor(TColor value) {
  parentColor_ = false;
  TControl::SetColor(value);
}

void TRpCustomControl::SetParentColor(bool value) {
  parentColor_ = value;
  if (value) TakeParentColor();
}

// Without a parent the present colour stays; SetParent calls this again once there is one.
void TRpCustomControl::TakeParentColor() {
  if (!Parent()) return;
  TControl::SetColor(Parent()->Color());
}

// The two flags are written after the colour, because ColorChanged may clear transparent_ on the
// way.
void TRpCustomControl::RestoreColorState(const TRpColorState& state) {
  TControl::SetColor(state.Color);
  parentColor_ = state.ParentColor;
  transparent_ = state.Transparent;
}

void TRpCustomControl::ColorChanged() {
  // A colour other than white makes the control opaque. While loading this is held back, so that
  // the order in which colour and transparency are read does not decide the result.
  if (!IsLoading() && Color() != clWhite) transparent_ = false;
  Invalidate();
  // Children that follow this colour take it now, and their own ColorChanged carries it further
  // down the tree.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* child = AsRpControl(Controls(i)); child && child->parentColor_) child->TakeParentColor();
}

void TRpCustomControl::VisibleChanged() {
  InvalidateParentLayout();
  TCustomControl::VisibleChanged();
}

void TRpCustomControl::FontChanged() {
  TCustomControl::FontChanged();
  AdjustBounds();
  Invalidate();
}

void TRpCustomControl::SetTransparent(bool value) {
  if (value == transparent_) return;
  // Transparency affects printing, where DoPrint skips the fill. On screen the background is
  // filled all the same, so the control takes its parent's colour to blend in; the report itself
  // has none to follow and turns white.
  if (value) {
    if (const_cast<TRpCustomControl*>(this)->AsReportControl()) {
      TControl::SetColor(clWhite);
      parentColor_ = false;
    } else {
      SetParentColor(true);
    }
  }
  // Assigned last, since the colour changes above can reset it through ColorChanged.
  transparent_ = value;
  Invalidate();
}

void TRpCustomControl::SetFriendlyName(const String& value) {
  if (value == friendlyName_) return;
  // A friendly name equal to Name adds nothing: left empty, DefaultCaption falls back to Name and
  // keeps following it.
  if (value.empty() || value == Name()) {
    friendlyName_.clear();
  } else if (!IsFriendlyIdentifier(value)) {
    // An invalid name raises and leaves the old one in place, except while loading, where it is
    // dropped so that the rest can still be read.
    if (!IsLoading()) throw Exception(LocaleStrings.LS_InvalidNameStr + u" \"" + value + u"\"");
    friendlyName_.clear();
  } else {
    if (TComponent* owner = Owner()) {
      // Uniqueness is per owner and ignores case, so "total" clashes with "Total". A duplicate
      // raises even while loading.
      for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* other = dynamic_cast<TRpCustomControl*>(owner->Components(i));
        if (other && SameText(other->friendlyName_, value))
          throw Exception(LocaleStrings.LS_DuplicateNameStr + u" \"" + value + u"\"");
      }
    } else if (SameText(friendlyName_, value)) {
      throw Exception(LocaleStrings.LS_DuplicateNameStr + u" \"" + value + u"\"");
    }
    friendlyName_ = value;
  }
  // The default caption may have changed, and with it the size computed from the text.
  AdjustBounds();
  Invalidate();
}

void TRpCustomControl::SetName(const String& newName) {
  TCustomControl::SetName(newName);
  // At design time an empty caption shows the name, so a rename can change the measured text.
  AdjustBounds();
  Invalidate();
}

// ---------------------------------------------------------------- holders

void TRpCustomControl::SetHolder(TRpCustomControl* value) {
  // A control cannot hold itself; such a request is ignored without an error.
  if (value == this || value == holder_) return;
  InvalidateParentLayout();
  TRpCustomControl* old = holder_;
  // The pointer changes before RemoveHolded is called, because that method keeps the control
  // listed for as long as either of its holder pointers still names the old holder.
  holder_ = value;
  if (old) old->RemoveHolded(this);
  if (value) {
    // Asks to be told when the holder is destroyed; Notification then clears the pointer, which
    // would otherwise dangle.
    value->FreeNotification(this);
    value->AddHolded(this);
  }
}

void TRpCustomControl::SetSecondHolder(TRpCustomControl* value) {
  // Works as SetHolder does, for the second holder. One control may be both holders, and it then
  // lists this one only once.
  if (value == this || value == secondHolder_) return;
  InvalidateParentLayout();
  TRpCustomControl* old = secondHolder_;
  secondHolder_ = value;
  if (old) old->RemoveHolded(this);
  if (value) {
    value->FreeNotification(this);
    value->AddHolded(this);
  }
}

void TRpCustomControl::SetHoldStyle(TRpHoldStyle value) {
  if (value == holdStyle_) return;
  InvalidateParentLayout();
  holdStyle_ = value;
  // Calling AddHolded again adds no second entry but takes the offset anew from where the control
  // stands now, then adjusts its bounds under the new style.
  if (holder_) holder_->AddHolded(this);
}

void TRpCustomControl::SetSecondHoldStyle(TRpHoldStyle value) {
  if (value == secondHoldStyle_) return;
  InvalidateParentLayout();
  secondHoldStyle_ = value;
  if (secondHolder_) secondHolder_->AddHolded(this);
}

void TRpCustomControl::AddHolded(TRpCustomControl* control) {
  if (std::find(holdeds_.begin(), holdeds_.end(), control) == holdeds_.end()) holdeds_.push_back(control);
  // The offset is measured between absolute positions, as the two may have different parents. A
  // holder at (100, 50) and a control at (130, 90) give (30, 40), which ApplyHolder later adds to
  // the holder's position.
  const TPoint mine = AbsolutePosition(this);
  const TPoint its = AbsolutePosition(control);
  const TPoint offset = Point(its.X - mine.X, its.Y - mine.Y);
  if (control->holder_ == this) control->holderOffset_ = offset;
  if (control->secondHolder_ == this) control->secondHolderOffset_ = offset;
  control->AdjustBounds();
}

void TRpCustomControl::RemoveHolded(TRpCustomControl* control) {
  if (control->holder_ == this || control->secondHolder_ == this) return;  // still held the other way
  std::erase(holdeds_, control);
}

void TRpCustomControl::AdjustHoldeds() {
  // Stops endless recursion when controls hold each other in a circle: the second arrival at the
  // same holder returns at once.
  if (controlState_ & stAdjustingHoldeds) return;
  RP_STATE_FLAG(stAdjustingHoldeds);
  // Works on a copy, because adjusting a control can run code that changes holdeds_ and would
  // invalidate the iteration.
  const std::vector<TRpCustomControl*> held = holdeds_;
  for (TRpCustomControl* control : held) control->AdjustBounds();
}

void TRpCustomControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  // Only the links are cut; the control stays where its last holder put it.
  if (component == holder_) holder_ = nullptr;
  if (component == secondHolder_) secondHolder_ = nullptr;
  if (auto* control = dynamic_cast<TRpCustomControl*>(component)) std::erase(holdeds_, control);
}

// Width may be copied from a holder only if the align leaves it free and automatic sizing does not
// determine it; CanSetHeight is the same rule for height.
bool TRpCustomControl::CanSetWidth() const {
  return InAligns(FreeWidthAligns, align_) && !(autoSize_ && (autoSizeDir_ & asWidthDir));
}

bool TRpCustomControl::CanSetHeight() const {
  return InAligns(FreeHeightAligns, align_) && !(autoSize_ && (autoSizeDir_ & asHeightDir));
}

// Changes the proposed bounds in place and does not move the control itself. A holder that is
// neither of the two stored ones changes nothing.
void TRpCustomControl::ApplyHolder(TRpCustomControl* holder, int& left, int& top, int& width, int& height) const {
  if (!holder) return;
  TPoint offset;
  TRpHoldStyle style;
  if (holder == holder_) {
    offset = holderOffset_;
    style = holdStyle_;
  } else if (holder == secondHolder_) {
    offset = secondHolderOffset_;
    style = secondHoldStyle_;
  } else {
    return;
  }
  // These shifts align the control within its holder. With a holder 200 wide and a control 80
  // wide, c is 120 for right-justified and 60 for centred; d does the same vertically from
  // layout_.
  int c = 0;
  if (alignment_ == TRpTextAlignment::taRightJustify) c = holder->Width() - width;
  else if (alignment_ == TRpTextAlignment::taCenter) c = (holder->Width() - width) / 2;
  int d = 0;
  if (layout_ == TRpTextLayout::tlCenter) d = (holder->Height() - height) / 2;
  else if (layout_ == TRpTextLayout::tlBottom) d = holder->Height() - height;
  switch (style) {
    case hsAsColumn:
      // The stored offset plays no part here: the control lines up with the holder itself,
      // wherever it stood before.
      left = ToLocalX(this, AbsoluteLeft(holder) + c);
      if (CanSetWidth()) width = holder->Width();
      break;
    // Positions are worked out in absolute coordinates and brought back to the parent's. With the
    // holder at 100, an offset of 30, no shift and the parent at 20, left becomes 110.
    case hsHorizontally: left = ToLocalX(this, offset.X + AbsoluteLeft(holder) + c); break;
    case hsVertically: top = ToLocalY(this, offset.Y + AbsoluteTop(holder) + d); break;
    case hsRelatively: {
      const TPoint at = AbsolutePosition(holder);
      const TPoint p = ToLocalPoint(this, Point(at.X + offset.X + c, at.Y + offset.Y + d));
      left = p.X;
      top = p.Y;
      break;
    }
    case hsCopyWidth:
      if (CanSetWidth()) width = holder->Width();
      break;
    case hsCopyHeight:
      if (CanSetHeight()) height = holder->Height();
      break;
    case hsCopySize:
      if (CanSetWidth()) width = holder->Width();
      if (CanSetHeight()) height = holder->Height();
      break;
  }
}

// ---------------------------------------------------------------- bounds

void TRpCustomControl::SetFixedSize(TPoint value) {
  // The new size takes effect at the next SetBounds, where ApplyFixedSize uses it if sizeFixed_ is
  // on.
  InvalidateParentLayout();
  fixedSize_ = value;
}

void TRpCustomControl::SetSizeFixed(bool value) {
  InvalidateParentLayout();
  sizeFixed_ = value;
}

// Both dimensions are replaced together, whatever size the caller asked for.
void TRpCustomControl::ApplyFixedSize(int& width, int& height) const {
  if (!sizeFixed_) return;
  width = fixedSize_.X;
  height = fixedSize_.Y;
}

void TRpCustomControl::SetBounds(int left, int top, int width, int height) {
  const TRect old = BoundsRect();
  oldBoundsRect_ = old;
  // The order sets the precedence: the fixed size first, then the first holder, then the second,
  // which can override it, and the constraints last so that they limit whatever the others
  // produced.
  ApplyFixedSize(width, height);
  ApplyHolder(holder_, left, top, width, height);
  ApplyHolder(secondHolder_, left, top, width, height);
  Constraints()->Apply(width, height);
  // Compared after all adjustments, so a request that ends in the same place goes no further up.
  // This lets chains of mutual adjustment come to rest, while children and held controls still get
  // their turn.
  if (Bounds(left, top, std::max(width, 0), std::max(height, 0)) == old) {
    RealignControls();
    AdjustHoldeds();
    return;
  }
  // The platform's own anchoring of children is left out: the site lays out its children.
  TControl::SetBounds(left, top, width, height);
  // Written again because code run by the call above may have come back into SetBounds and
  // replaced it; ExpandParentSite needs the bounds from before this change.
  oldBoundsRect_ = old;
  // Held controls inside follow their holders' new absolute places.
  InvalidateLayoutWithin();
  // The site's size is settled before the control is placed in it, then its own children are laid
  // out, and the controls held by it follow last, when its position is final.
  ExpandParentSite();
  Realign();
  RealignControls();
  AdjustHoldeds();
}

void TRpCustomControl::ExpandParentSite() {
  // Loading and restoring bounds are not growth and must not stretch the site; the third flag
  // stops a control from expanding its site while it is already doing so.
  if (IsLoading() || (controlState_ & (stRestoringBounds | stExpandingParent))) return;
  RP_STATE_FLAG(stExpandingParent);
  // Growth since the last bounds: from 100 to 130 wide gives dx 30. A shrinking control gives a
  // negative value, which makes the site smaller.
  const int dx = Width() - oldBoundsRect_.Width();
  const int dy = Height() - oldBoundsRect_.Height();
  // Handles one dimension. It climbs to the nearest site whose align leaves that dimension free,
  // and gives up if that site's AutoSizeDir does not include it.
  auto expand = [&](TRpAlignSet aligns, TRpAutoSizeDirType dir, bool horizontal) {
    if (!InAligns(aligns, align_)) return;
    TRpCustomControl* site = ParentSiteControl();
    while (site && !InAligns(aligns, site->Align())) site = site->ParentSiteControl();
    if (!site || !(site->AutoSizeDir() & dir)) return;
    // An auto-sized site computes its whole size afresh. One that merely expands is changed by the
    // difference, and only on behalf of a control with beSiteExpander.
    if (site->AutoSize()) {
      site->AdjustBounds();
    } else if (site->AutoExpand() && (behavior_ & beSiteExpander)) {
      if (horizontal) site->SetBounds(site->Left(), site->Top(), site->Width() + dx, site->Height());
      else site->SetBounds(site->Left(), site->Top(), site->Width(), site->Height() + dy);
    }
  };
  expand(FreeWidthAligns, asWidthDir, true);
  expand(FreeHeightAligns, asHeightDir, false);
}

TPoint TRpCustomControl::ComputeSize() { return Point(Width(), Height()); }

// Keeps the edge or centre that the alignment names in place while the size changes. For a control
// at 10, 100 wide, a right-justified new width of 60 gives 50 to 110.
void TRpCustomControl::AlignSizedRect(TRect& rect) const {
  int w = rect.Width();
  int h = rect.Height();
  switch (alignment_) {
    case TRpTextAlignment::taRightJustify:
      rect.Right = Left() + Width();
      rect.Left = rect.Right - w;
      break;
    case TRpTextAlignment::taCenter:
      // Odd sizes are rounded up to even so both sides move equally when the present width is
      // even: at 10, 100 wide, a new width of 61 becomes 62 and spans 29 to 91.
      if (w % 2 != 0) ++w;
      rect.Left = Left() + (Width() - w) / 2;
      rect.Right = rect.Left + w;
      break;
    default: break;
  }
  switch (layout_) {
    case TRpTextLayout::tlCenter:
      if (h % 2 != 0) ++h;
      rect.Top = Top() + (Height() - h) / 2;
      rect.Bottom = rect.Top + h;
      break;
    case TRpTextLayout::tlBottom:
      rect.Bottom = Top() + Height();
      rect.Top = rect.Bottom - h;
      break;
    default: break;
  }
}

void TRpCustomControl::AdjustBounds() {
  // SetBounds can lead back here through holders and sites; the flag makes the inner call a no-op,
  // so the outer one finishes with its own size.
  if (IsLoading() || (controlState_ & stAdjustingBounds)) return;
  RP_STATE_FLAG(stAdjustingBounds);
  TPoint size = ComputeSize();
  if (IsDesigning()) {
    // At design time an empty control keeps at least one pixel each way, so that it does not
    // vanish from the designer.
    if (size.X == 0) size.X = 1;
    if (size.Y == 0) size.Y = 1;
  }
  TRect rect = Bounds(Left(), Top(), size.X, size.Y);
  AlignSizedRect(rect);
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

bool TRpCustomControl::IsMeasurable() const { return autoSize_ || autoExpand_ || static_cast<bool>(OnMeasureHeight); }

void TRpCustomControl::MeasureHeight() {
  // Hidden controls, and those with neither automatic sizing nor expansion nor a handler, keep
  // their height. The flag stops a handler from starting the measurement again.
  if (!Visible() || !IsMeasurable() || IsLoading() || (controlState_ & stMeasuringHeights)) return;
  {
    RP_STATE_FLAG(stMeasuringHeights);
    // The caption is refreshed before the event, so a handler sees the text that is about to be
    // measured and may still change it.
    DoMeasureHeight();
    DoOnMeasureHeight();
  }
  // Runs once the text is final, and turns it into new bounds.
  AdjustBounds();
}

void TRpCustomControl::DoMeasureHeight() { SetCaption(MakeCaption()); }

// There is one slot per control, so a second push before the pop overwrites the first.
void TRpCustomControl::PushBoundsRect() { peekBoundsRect_ = BoundsRect(); }

void TRpCustomControl::PopBoundsRect() {
  // Marks the change as a restoration, so ExpandParentSite does not pass the difference on to the
  // site.
  RP_STATE_FLAG(stRestoringBounds);
  SetBoundsRect(peekBoundsRect_);
}

void TRpCustomControl::InvalidateParentLayout() {
  if (TRpCustomControl* site = ParentSiteControl()) site->InvalidateLayout();
}

void TRpCustomControl::Realign() {
  // The layout is marked as out of date even while loading; only laying it out is postponed, and
  // EndLoading does that for the control it is called on.
  InvalidateParentLayout();
  if (IsLoading()) return;
  if (TRpCustomControl* site = ParentSiteControl()) site->RealignControls();
}

void TRpCustomControl::SetChildHeights(const std::vector<TRpCustomControl*>& children, int height) {
  {
    // A child's Realign finds this control's layout under way and leaves it for the end.
    RP_STATE_FLAG(stAligningControls);
    for (TRpCustomControl* child : children) {
      // Keeps each child's new height from making its site grow, so the caller's height for the
      // children does not feed back into this control's size.
      StateFlag expanding(child, stExpandingParent, &TRpCustomControl::SetStateFlag);
      child->SetBounds(child->Left(), child->Top(), child->Width(), height);
    }
  }
  // One layout for all children, after the flag has dropped; with it still up this control would
  // count as already being laid out.
  RealignControls();
}

void TRpCustomControl::EndLoading(TComponent* owner) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* component = owner->Components(i);
    // The qualified call runs TComponent's Loaded and bypasses the report controls' own, so they
    // do not each react in turn; the single RealignControls below lays them out together. Other
    // components get their usual virtual call.
    if (dynamic_cast<TRpCustomControl*>(component)) component->TComponent::Loaded();
    else component->Loaded();
  }
  RealignControls();
}

void TRpCustomControl::SetParent(TWinControl* parent) {
  TWinControl* target = parent;
  if (AsBandControl()) {
    // A band dropped onto another band becomes its sibling instead of its child.
    if (auto* band = AsRpControl(target); band && band->AsBandControl()) target = band->Parent();
  }
  if (AsBandControl() || AsPagerControl()) {
    // Bands and pagers do not live inside panels: the target climbs until it is no longer a panel,
    // and may end up null.
    for (auto* rc = AsRpControl(target); rc && rc->IsPanelKind(); rc = AsRpControl(target)) target = target->Parent();
  }
  TCustomControl::SetParent(target);
  // With no parent there is no colour to take and no site to lay out.
  if (target) {
    if (parentColor_) TakeParentColor();
    AdjustBounds();
    Realign();
  }
}

// ---------------------------------------------------------------- client area

TRect TRpCustomControl::ExtentRect() const { return Rect(0, 0, Width(), Height()); }

TRect TRpCustomControl::PrintExtentRect() const { return Rect(0, 0, Width(), Height()); }

TRect TRpCustomControl::BorderWidthsRect() const {
  return borders_->DrawnWidths(borders_->Width());
}

// One pixel more than the border on each drawn side, which leaves a gap between border and
// content: a border of 2 gives 3.
TRect TRpCustomControl::BorderAllowanceRect() const {
  return borders_->DrawnWidths(borders_->Width() + 1);
}

TRect TRpCustomControl::ClientRect() const {
  TRect r = ExtentRect();
  const int w = borders_->Width();
  // With no border width the client area is the whole extent. Otherwise each drawn side takes the
  // border plus one pixel: 100 by 50 with a border of 2 on the left and top gives (3, 3, 100, 50).
  if (w < 1) return r;
  if (borders_->CanDrawLeft()) r.Left += w + 1;
  if (borders_->CanDrawTop()) r.Top += w + 1;
  if (borders_->CanDrawRight()) r.Right -= w + 1;
  if (borders_->CanDrawBottom()) r.Bottom -= w + 1;
  return r;
}

void TRpCustomControl::SetClientRect(const TRect& rect) {
  const TRect r = ExpandRect(rect, BorderWidthsRect());
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TRpCustomControl::SetClientSize(TPoint size) {
  // Adds the difference to the outer size, so the frame is kept without being computed: 100 wide
  // outside, 94 inside and 120 asked for gives 126.
  SetBounds(Left(), Top(), Width() + size.X - ClientWidth(), Height() + size.Y - ClientHeight());
}

TRect TRpCustomControl::PrintOuterRect() const {
  TRect r = BoundsRect();
  // Adds the offsets of the containers up to, but not including, the nearest site, as the result
  // is in that site's coordinates. A control at 10 in a plain container at 30 prints at 40.
  for (const TControl* p = Parent(); p && !IsSite(p); p = p->Parent()) {
    r.Left += p->Left();
    r.Right += p->Left();
    r.Top += p->Top();
    r.Bottom += p->Top();
  }
  return r;
}

TRect TRpCustomControl::PrintInnerRect() const { return ShrinkRect(PrintOuterRect(), BorderWidthsRect()); }

// ---------------------------------------------------------------- printing

bool TRpCustomControl::CheckPrintable() {
  // couldPrint_ outlives this call: PrintChildrenRecursive reads it in the second pass.
  // Visibility, BeforePrint, BeforeText and the report's filter can each refuse, in that order,
  // and after a refusal the later ones are not asked.
  couldPrint_ = Visible();
  if (!couldPrint_) return false;
  DoBeforePrint(couldPrint_);
  if (!couldPrint_) return false;
  String text = MakeCaption();
  DoBeforeText(text, couldPrint_);
  if (couldPrint_) {
    if (TRpCustomControl* report = ParentReportControl()) report->ReportFilterText(this, text, couldPrint_);
  }
  // The text becomes the caption only if the control will print, with the changes made by the
  // handler and the report.
  if (couldPrint_) SetCaption(text);
  return couldPrint_;
}

void TRpCustomControl::Print() {
  RP_STATE_FLAG(stPrinting);
  DoPrint();
}

// To be called before drawing, so that the surface already has this control's generatorId_ and a
// new group. Raises an exception when there is no surface to print on.
TRpGraphicSurface* TRpCustomControl::BeginObjectGroup() {
  TRpGraphicSurface* surface = RequestParentSurface();
  surface->SetGeneratorId(generatorId_);
  NewGroupId();
  return surface;
}

void TRpCustomControl::DoPrint() {
  const TRect rect = PrintOuterRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  // A transparent control leaves what is already printed under it visible.
  if (!transparent_) {
    surface->Brush()->SetStyle(bsSolid);
    surface->Brush()->SetColor(Color());
    surface->FillRect(rect);
  }
  // The borders lie inside rect, so they are drawn after the fill, which would cover them.
  borders_->PaintTo(*surface, rect);
}

void TRpCustomControl::DoAfterPrint() { FireEvent(AfterPrint, this); }
void TRpCustomControl::DoBeforePrint(bool& printIt) { FireEvent(BeforePrint, this, printIt); }
void TRpCustomControl::DoBeforeText(String& text, bool& printIt) { FireEvent(BeforeText, this, text, printIt); }
void TRpCustomControl::DoOnMeasureHeight() { FireEvent(OnMeasureHeight, this); }

std::vector<TControl*> TRpCustomControl::SortedChildren() const {
  std::vector<TControl*> children;
  children.reserve(static_cast<std::size_t>(ControlCount()));
  // Usually the children share one owner and were put in in creation order: already sorted.
  bool inOrder = true;
  // Quick pass that ends at the first child out of order. At each step the last entry is the
  // previous child, because a child is pushed only after the comparison.
  for (int i = 0; i < ControlCount() && inOrder; ++i) {
    TControl* child = Controls(i);
    inOrder = i == 0 || (child->Owner() == children.back()->Owner() &&
                         child->ComponentIndex() > children.back()->ComponentIndex());
    children.push_back(child);
  }
  if (inOrder) return children;
  // Drops the incomplete list left by the quick pass before the sorted one is built.
  children.clear();
  // Owner and creation index looked up once per child, not once per comparison.
  struct TEntry {
    TControl* control;
    const TComponent* owner;
    int index;
  };
  std::vector<TEntry> entries;
  entries.reserve(static_cast<std::size_t>(ControlCount()));
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    entries.push_back({child, child->Owner(), child->ComponentIndex()});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.owner == b.owner && a.index < b.index; });
  for (const TEntry& e : entries) children.push_back(e.control);
  return children;
}

// Disabling a control takes its whole subtree out of both passes, though the control itself may
// still print.
void TRpCustomControl::CheckChildren() {
  if (Enabled()) CheckChildrenRecursive();
}

void TRpCustomControl::PrintChildren() {
  if (Enabled()) PrintChildrenRecursive();
}

// First pass, which must finish before PrintChildren. Children of a control that will not print
// are not visited, so their handlers do not run.
void TRpCustomControl::CheckChildrenRecursive() {
  for (TControl* child : SortedChildren()) {
    // Sites that are not panels are left out here and in the second pass.
    if (!IsStaticCustomControl(child)) continue;
    auto* control = static_cast<TRpCustomControl*>(child);
    if (control->CheckPrintable()) {
      // BeforePrint and the new caption may have changed the size, so it is settled before the
      // children are checked inside it.
      control->AdjustBounds();
      control->CheckChildren();
    }
  }
}

void TRpCustomControl::PrintChildrenRecursive() {
  for (TControl* child : SortedChildren()) {
    if (auto* control = AsRpControl(child)) {
      // Relies on the decision of the first pass and asks no handler again.
      if (IsStaticCustomControl(control) && control->couldPrint_) {
        control->Print();
        control->DoAfterPrint();
      }
    } else if (child->Visible()) {
      PrintForeignControl(child);
    }
  }
}

void TRpCustomControl::PrintForeignControl(TControl* control) {
  TRpCustomControl* site = ParentSiteControl();
  // Checked before a bitmap of that size is created; an empty control prints nothing.
  if (!site || !site->Surface() || control->Width() <= 0 || control->Height() <= 0) return;
  TPoint at = Point(control->Left(), control->Top());
  // Adds up the offsets of the containers below the site, to get the place on the site's surface.
  for (const TControl* p = control->Parent(); p && p != site; p = p->Parent()) {
    at.X += p->Left();
    at.Y += p->Top();
  }
  try {
    std::unique_ptr<TRpBitmap> bitmap = CreateBitmap32(control->Width(), control->Height());
    // The control paints itself first, and the operations found on its canvas are then replayed
    // onto the bitmap that goes to the page.
    control->PaintNow();
    ReplayOperations(control->Canvas()->Operations(), *bitmap->Canvas());
    site->Surface()->Draw(at.X, at.Y, bitmap.get(), false);
  } catch (const Exception&) {
    // A control that cannot be rendered is left out of the page.
  }
}

// ---------------------------------------------------------------- screen

void TRpCustomControl::Paint() {
  PaintBackground();
  PaintCornerMarks();
}

// Fills even when the control is transparent, as SetTransparent has already given it a colour that
// blends in.
void TRpCustomControl::PaintBackground() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ExtentRect());
  borders_->PaintTo(*canvas, ExtentRect());
}

void TRpCustomControl::PaintDesignMarks() {
  const TRpCustomControl* report = ParentReportControl();
  // A control outside a report shows its marks, since there is no report to switch them off.
  if (!report || report->ReportShowsDesigners()) PaintCornerMarks();
}

void TRpCustomControl::PaintCornerMarks() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  const TRect r = ExtentRect();
  // Length of each arm. The right and bottom edges are exclusive, so at a width of 100 the last
  // column is 99 and the upper right arm runs from 94 to 99.
  constexpr int m = 5;
  canvas->Polyline({Point(r.Left, r.Top + m), Point(r.Left, r.Top), Point(r.Left + m, r.Top)});
  canvas->Polyline({Point(r.Right - 1 - m, r.Top), Point(r.Right - 1, r.Top), Point(r.Right - 1, r.Top + m)});
  canvas->Polyline({Point(r.Left, r.Bottom - 1 - m), Point(r.Left, r.Bottom - 1), Point(r.Left + m, r.Bottom - 1)});
  canvas->Polyline(
      {Point(r.Right - 1 - m, r.Bottom - 1), Point(r.Right - 1, r.Bottom - 1), Point(r.Right - 1, r.Bottom - 1 - m)});
}

// ---------------------------------------------------------------- formulas

Variant TRpCustomControl::ValueForExpression(const String& name) {
  (void)name;
  // The name makes no difference: the value is the caption, which during preparation is the
  // running text.
  return Variant(Caption());
}

bool TRpCustomControl::AssignFromExpression(const String& name, const Variant& value) {
  (void)name, (void)value;
  // False reports that nothing was assigned.
  return false;
}

// ---------------------------------------------------------------- enclosing elements

template <class R>
TRpCustomControl* TRpCustomControl::FindRoleControl(R* (TRpCustomControl::*role)(), bool includeSelf) const {
  // With includeSelf a control can answer for its own role, as a report does when asked for its
  // report. The nearest match wins, and parents that are not report controls are stepped over.
  const TControl* start = includeSelf ? static_cast<const TControl*>(this) : Parent();
  for (const TControl* c = start; c; c = c->Parent())
    if (auto* rc = AsRpControl(const_cast<TControl*>(c)); rc && (rc->*role)()) return rc;
  return nullptr;
}

template <class R>
R* TRpCustomControl::FindRole(R* (TRpCustomControl::*role)(), bool includeSelf) const {
  TRpCustomControl* found = FindRoleControl(role, includeSelf);
  return found ? (found->*role)() : nullptr;
}

TRpCustomControl* TRpCustomControl::ParentSiteControl() const {
  const std::uint64_t generation = ControlTreeGeneration();
  // The answer holds until the generation of the control tree changes. A null result is cached as
  // well, so a control without a site does not climb the tree each time.
  if (parentSiteSeen_ == generation) return parentSite_;
  TRpCustomControl* found = nullptr;
  for (TControl* c = Parent(); c && !found; c = c->Parent())
    if (IsSite(c)) found = AsRpControl(c);
  parentSite_ = found;
  parentSiteSeen_ = generation;
  return found;
}

TRpCustomSite* TRpCustomControl::FindParentSite() const {
  TRpCustomControl* site = ParentSiteControl();
  return site ? site->AsSiteControl() : nullptr;
}

TRpCustomBand* TRpCustomControl::FindParentBand() const { return FindRole(&TRpCustomControl::AsBandControl, false); }

TRpCustomPager* TRpCustomControl::FindParentPager() const {
  return FindRole(&TRpCustomControl::AsPagerControl, false);
}

// A group counts only up to the nearest pager: a group that encloses that pager is not returned.
// The group role is tested first, so it would win on a control that had both.
TRpCustomGroup* TRpCustomControl::FindParentGroup() const {
  for (TControl* c = Parent(); c; c = c->Parent()) {
    auto* rc = AsRpControl(c);
    if (!rc) continue;
    if (TRpCustomGroup* group = rc->AsGroupControl()) return group;
    if (rc->AsPagerControl()) return nullptr;
  }
  return nullptr;
}

TRpCustomSkipper* TRpCustomControl::FindParentSkipper() const {
  return FindRole(&TRpCustomControl::AsSkipperControl, true);
}

TRpCustomReport* TRpCustomControl::FindParentReport() const {
  return FindRole(&TRpCustomControl::AsReportControl, true);
}

TRpCustomControl* TRpCustomControl::ParentReportControl() const {
  const std::uint64_t generation = ControlTreeGeneration();
  if (reportControlSeen_ != generation) {
    // The search includes this control, so a report finds itself.
    reportControl_ = FindRoleControl(&TRpCustomControl::AsReportControl, true);
    reportControlSeen_ = generation;
  }
  return reportControl_;
}

TRpCustomControl* TRpCustomControl::MasterReportControl() const {
  TRpCustomControl* report = ParentReportControl();
  // A chain is mutual and never holds a report twice; the bound guards against a broken one.
  for (int steps = 0; report && report->ReportPrior() && steps < 1 << 16; ++steps) report = report->ReportPrior();
  return report;
}

TRpCustomReport* TRpCustomControl::MasterReport() const {
  TRpCustomControl* report = MasterReportControl();
  return report ? report->AsReportControl() : nullptr;
}

TRpCustomControl* TRpCustomControl::LastReportControl() const {
  TRpCustomControl* report = ParentReportControl();
  // Follows the links forward to the end of the chain, under the same bound of 65536 steps as the
  // walk to the master.
  for (int steps = 0; report && report->ReportNext() && steps < 1 << 16; ++steps) report = report->ReportNext();
  return report;
}

TRpCustomReport* TRpCustomControl::LastReport() const {
  TRpCustomControl* report = LastReportControl();
  return report ? report->AsReportControl() : nullptr;
}

TRpCustomControl* TRpCustomControl::ParentBandControl() const {
  return FindRoleControl(&TRpCustomControl::AsBandControl, false);
}

TRpCustomControl* TRpCustomControl::ParentPagerControl() const {
  return FindRoleControl(&TRpCustomControl::AsPagerControl, false);
}

TRpCustomControl* TRpCustomControl::ParentSkipperControl() const {
  return FindRoleControl(&TRpCustomControl::AsSkipperControl, true);
}

namespace {
// Builds a text such as "Not found: Label1.ParentBand" in the current language. The Request
// methods use it where the Find methods return null.
[[noreturn]] void RaiseNotFound(const TComponent* control, StringView what) {
  throw Exception(LocaleStrings.LS_NotFoundStr + u": " + control->Name() + String(what));
}
}  // namespace

TRpCustomBand* TRpCustomControl::RequestParentBand() const {
  TRpCustomBand* band = FindParentBand();
  if (!band) RaiseNotFound(this, u".ParentBand");
  return band;
}

TRpCustomPager* TRpCustomControl::RequestParentPager() const {
  TRpCustomPager* pager = FindParentPager();
  if (!pager) RaiseNotFound(this, u".ParentPager");
  return pager;
}

TRpCustomSkipper* TRpCustomControl::RequestParentSkipper() const {
  TRpCustomSkipper* skipper = FindParentSkipper();
  if (!skipper) RaiseNotFound(this, u".ParentSkipper");
  return skipper;
}

TRpCustomReport* TRpCustomControl::RequestParentReport() const {
  TRpCustomReport* report = FindParentReport();
  if (!report) RaiseNotFound(this, u".ParentReport");
  return report;
}

TRpCustomControl* TRpCustomControl::RequestParentReportControl() const {
  TRpCustomControl* report = ParentReportControl();
  if (!report) RaiseNotFound(this, u".ParentReport");
  return report;
}

TRpGraphicSurface* TRpCustomControl::FindParentSurface() {
  // Null both when there is no site and when the site has no surface at the moment;
  // RequestParentSurface raises in either case.
  TRpCustomControl* site = ParentSiteControl();
  return site ? site->Surface() : nullptr;
}

TRpGraphicSurface* TRpCustomControl::RequestParentSurface() {
  TRpGraphicSurface* surface = FindParentSurface();
  if (!surface) RaiseNotFound(this, u".ParentSurface");
  return surface;
}

// ---------------------------------------------------------------- shared helpers

TRpControlAlign ControlAlignOf(const TControl* control) {
  if (!control) return faNone;
  if (auto* rc = AsRpControl(control)) return rc->Align();
  // Platform aligns are translated so that the layout can treat foreign controls like report
  // controls; those without a counterpart count as faNone.
  switch (control->Align()) {
    case alTop: return faTop;
    case alBottom: return faBottom;
    case alLeft: return faLeft;
    case alRight: return faRight;
    case alClient: return faClient;
    default: return faNone;
  }
}

TRpControlAnchors ControlAnchorsOf(const TControl* control) {
  if (!control) return 0;
  if (auto* rc = AsRpControl(control)) return rc->Anchors();
  const TAnchors a = control->Anchors();
  // Translated flag by flag, so the two sets need not use the same bit values.
  TRpControlAnchors r = 0;
  if (a & akLeft) r |= fkLeft;
  if (a & akTop) r |= fkTop;
  if (a & akRight) r |= fkRight;
  if (a & akBottom) r |= fkBottom;
  return r;
}

// Adds up to the outermost parent, including that one's own Left. Null gives 0, which ToLocalX
// relies on for a control without a parent.
int AbsoluteLeft(const TControl* control) {
  int x = 0;
  for (; control; control = control->Parent()) x += control->Left();
  return x;
}

int AbsoluteTop(const TControl* control) {
  int y = 0;
  for (; control; control = control->Parent()) y += control->Top();
  return y;
}

TPoint AbsolutePosition(const TControl* control) { return Point(AbsoluteLeft(control), AbsoluteTop(control)); }

// Reverses AbsoluteLeft with respect to the parent: an absolute 130 under a parent at 100 gives
// 30.
int ToLocalX(const TControl* control, int x) { return x - AbsoluteLeft(control ? control->Parent() : nullptr); }

int ToLocalY(const TControl* control, int y) { return y - AbsoluteTop(control ? control->Parent() : nullptr); }

TPoint ToLocalPoint(const TControl* control, TPoint p) { return Point(ToLocalX(control, p.X), ToLocalY(control, p.Y)); }

// True for ordinary controls and for panels, which print as part of their surroundings; false for
// other sites and for controls from outside the pack.
bool IsStaticCustomControl(const TControl* control) {
  const TRpCustomControl* rc = AsRpControl(control);
  return rc && (!rc->IsSiteKind() || rc->IsPanelKind());
}

namespace {

// A report control is a windowed control: only other controls need the cast.
const TWinControl* AsWinControl(const TControl* control) {
  if (const TRpCustomControl* rc = AsRpControl(control)) return rc;
  return dynamic_cast<const TWinControl*>(control);
}

}  // namespace

// Saves the bounds of the children, going deeper only through sites. PopChildrenBounds walks the
// same way, so both should find the same tree.
void PushChildrenBounds(const TControl* control) {
  const TWinControl* win = AsWinControl(control);
  if (!win) return;
  for (int i = 0; i < win->ControlCount(); ++i) {
    if (auto* rc = AsRpControl(win->Controls(i))) {
      rc->PushBoundsRect();
      if (rc->IsSiteKind()) PushChildrenBounds(rc);
    }
  }
}

void PopChildrenBounds(TControl* control) {
  const TWinControl* win = AsWinControl(control);
  if (!win) return;
  TRpCustomControl* site = AsRpControl(control);
  {
    // The children take their bounds with this control's layout held: a child's Realign finds it
    // under way and leaves it for the end. A site among them still lays out its own children as
    // it takes its bounds, before they take theirs.
    std::optional<StateFlag> aligning;
    // Optional, because a plain window has no such flag to raise.
    if (site) aligning.emplace(site, stAligningControls, &TRpCustomControl::SetStateFlag);
    for (int i = 0; i < win->ControlCount(); ++i) {
      if (auto* rc = AsRpControl(win->Controls(i))) {
        // A site takes its own bounds back before its children do, so the layout this sets off is
        // then overwritten by their saved bounds.
        rc->PopBoundsRect();
        if (rc->IsSiteKind()) PopChildrenBounds(rc);
      }
    }
  }
  // Outside the block above, so the flag is down again and this layout can run.
  if (site) site->RealignControls();
}

TRpCustomReport* AsReport(TComponent* component) {
  auto* control = dynamic_cast<TRpCustomControl*>(component);
  return control ? control->AsReportControl() : nullptr;
}

// ---------------------------------------------------------------- borders

void TRpBorders::Remeasure() {
  // Borders can exist without an owner; there is then nothing to measure or repaint.
  if (!owner_) return;
  owner_->AdjustBounds();
  owner_->Invalidate();
}

void TRpBorders::ForgetClientRect() {
  if (owner_) owner_->ForgetClientRect();
}

void TRpBorders::SetSides(TRpBorderSides value) {
  sides_ = value;
  // Removing all sides also clears the fixed marks, while sdAll leaves them as they are. A custom
  // value changes no side by itself, as the sides are then set one by one through SetDraw.
  if (value == sdNone) {
    draw_.fill(false);
    fixed_.fill(false);
  } else if (value == sdAll) {
    draw_.fill(true);
  } else {
    return;
  }
  // Forgotten before measuring, since AdjustBounds may ask for the client rectangle and must not
  // get the old one.
  ForgetClientRect();
  Remeasure();
}

void TRpBorders::SetDraw(int side, bool value) {
  if (draw_[side] == value) return;
  draw_[side] = value;
  // A side is fixed only while it is drawn: switching drawing off clears the mark here, and
  // SetFixed switches drawing on.
  if (!value) fixed_[side] = false;
  ForgetClientRect();
  CheckSides();
  Remeasure();
}

void TRpBorders::SetFixed(int side, bool value) {
  if (fixed_[side] == value) return;
  fixed_[side] = value;
  ForgetClientRect();
  if (value) SetDraw(side, true);
}

void TRpBorders::CheckSides() {
  const bool all = std::all_of(draw_.begin(), draw_.end(), [](bool d) { return d; });
  const bool any = std::any_of(draw_.begin(), draw_.end(), [](bool d) { return d; });
  // Keeps sdAll only while all four sides are drawn. Drawing one side from sdNone gives sdCustom,
  // and clearing one from sdAll does too; from sdCustom only SetSides leads back.
  if (all && sides_ == sdAll) return;
  if (any || sides_ != sdNone) sides_ = sdCustom;
}

void TRpBorders::SetWidth(int value) {
  // Negative widths are ignored; 0 is accepted and turns off the painting of the sides.
  if (value == width_ || value < 0) return;
  width_ = value;
  ForgetClientRect();
  Remeasure();
}

void TRpBorders::SetColor(TColor value) {
  color_ = value;
  if (owner_) owner_->Invalidate();
}

void TRpBorders::SetStyle(TBrushStyle value) {
  style_ = value;
  if (owner_) owner_->Invalidate();
}

// A fixed side is drawn unconditionally. Any other drawn side also needs a master report with its
// full feature set, so it disappears where there is no report.
bool TRpBorders::CanDraw(int side) const {
  if (!draw_[side]) return false;
  if (fixed_[side]) return true;
  const TRpCustomControl* master = owner_ ? owner_->MasterReportControl() : nullptr;
  return master && master->ReportFullFeature();
}

// True when at least one side's drawing depends on the master report.
bool TRpBorders::AsksMaster() const {
  for (int side = 0; side < 4; ++side)
    if (draw_[side] && !fixed_[side]) return true;
  return false;
}

// Applies the rule of CanDraw to the four sides at once, indexed left, top, right, bottom. At
// width 2, with left fixed and right drawn but not fixed, the result is (2, 0, 0, 0) unless the
// master has the full feature set.
TRect TRpBorders::DrawnWidths(int width) const {
  std::array<int, 4> w{};
  bool masterAsked = false, masterFull = false;  // the master looked up once, and only if needed
  for (int side = 0; side < 4; ++side) {
    if (!draw_[side]) continue;
    if (!fixed_[side] && !masterAsked) {
      const TRpCustomControl* master = owner_ ? owner_->MasterReportControl() : nullptr;
      masterFull = master && master->ReportFullFeature();
      masterAsked = true;
    }
    if (fixed_[side] || masterFull) w[static_cast<std::size_t>(side)] = width;
  }
  return Rect(w[0], w[1], w[2], w[3]);
}

template <class Target>
void TRpBorders::Paint(Target& target, const TRect& rect) const {
  if (width_ < 1) return;
  target.Pen()->SetColor(color_);
  target.Pen()->SetStyle(psSolid);
  target.Pen()->SetMode(pmCopy);
  target.Pen()->SetWidth(1);
  // In the same order as the side indexes, and lying inside rect: for (0, 0, 100, 50) and a width
  // of 2 the right strip is (98, 0, 100, 50). Strips overlap at the corners, which does not show
  // as they share one colour.
  const TRect sides[4] = {
      Rect(rect.Left, rect.Top, rect.Left + width_, rect.Bottom),
      Rect(rect.Left, rect.Top, rect.Right, rect.Top + width_),
      Rect(rect.Right - width_, rect.Top, rect.Right, rect.Bottom),
      Rect(rect.Left, rect.Bottom - width_, rect.Right, rect.Bottom),
  };
  for (int side = 0; side < 4; ++side)
    if (CanDraw(side)) FillSolid(target, sides[side], color_);
}

// Screen and report surface go through the same template, so borders are placed alike on both.
void TRpBorders::PaintTo(TCanvas& canvas, const TRect& rect) const { Paint(canvas, rect); }
void TRpBorders::PaintTo(TRpGraphicSurface& surface, const TRect& rect) const { Paint(surface, rect); }
