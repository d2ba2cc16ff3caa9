/*
 * Containers that lay out their children, paint themselves on screen and print through a drawing
 * surface of their own. Printing goes through OpenSurface, FillSurface and CloseSurface: opening
 * fixes the print rectangle and lets the children print, and closing paints the background into
 * the parent's surface and then moves the collected objects over it. The print position and size
 * are held apart from the control's bounds and are taken from them by FixPrintPosition. Layout
 * enters at RealignControls, which remembers what its last pass was based on and places the
 * children again through DoAlignControls only when that has changed. ClientRect, the area that
 * layout and automatic sizing work with, is cached in a similar way.
 */
#include "reports/engine/RpSites.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpUtils.h"

namespace {

// The arguments are widths of the four sides, not positions: margins of 10 on each side and
// borders of 1 add up to 11 on each side.
TRect AddRects(const TRect& a, const TRect& b) {
  return Rect(a.Left + b.Left, a.Top + b.Top, a.Right + b.Right, a.Bottom + b.Bottom);
}

// ---- the order of a site's children within one alignment

// What the layout reads of one child, looked up once per layout pass (the casts are the
// costly part of a pass, and the ordering compares every pair of a list).
struct TAlignEntry {
  TControl* control;
  int rank;        // the alignment rank: bands by type, plain controls last
  bool grouped;    // a group band, ordered by its group index among equal ranks
  int group;
  TRpControlAnchors anchors;
};

// The alignment goes back through align, so one cast serves both the choice of the list and the
// entry. A child that is no report control keeps rank 100 and no group, and its alignment and
// anchors come from lookups by control.
TAlignEntry EntryOf(TControl* control, TRpControlAlign& align) {
  TAlignEntry e{control, 100, false, 0, 0};
  if (auto* rc = AsRpControl(control)) {
    align = rc->Align();
    e.rank = rc->AlignRank();
    // One call answers whether the child has a group index and writes that index into the entry.
    e.grouped = rc->BandGroupIndex(e.group);
    e.anchors = rc->Anchors();
  } else {
    align = ControlAlignOf(control);
    e.anchors = ControlAnchorsOf(control);
  }
  return e;
}

// Reads the alignment alone, for the quick scan in DoAlignControls that runs before any entry is
// built.
TRpControlAlign AlignOf(const TControl* control) {
  if (auto* rc = AsRpControl(control)) return rc->Align();
  return ControlAlignOf(control);
}

// Whether a goes before b in the list of alignment align.
bool Precedes(const TAlignEntry& ea, const TAlignEntry& eb, TRpControlAlign align) {
  // Rank outweighs position: a child of rank 2 goes before one of rank 5 wherever the two stand,
  // also in the lists filled from the right or the bottom.
  if (ea.rank != eb.rank) return ea.rank < eb.rank;
  if (ea.grouped && eb.grouped && ea.group != eb.group) return ea.group < eb.group;
  const TControl* a = ea.control;
  const TControl* b = eb.control;
  // Lists placed from the right or the bottom begin with the largest coordinate, because the first
  // child placed gets the outer edge. The comparisons are strict, so of two children at the same
  // coordinate neither precedes the other.
  switch (align) {
    case faLeft: case faLeftMost: case faClient: case faCenter: case faCenterTop: case faClientTop: case faWidth:
    case faLeftOnly:
      return a->Left() < b->Left();
    case faRight: case faRightMost: case faCenterBottom: case faClientBottom: case faRightOnly:
      return a->Left() > b->Left();
    case faTop: case faCenterLeft: case faCenterRight: case faClientLeft: case faClientRight: case faHeight:
    case faTopOnly:
      return a->Top() < b->Top();
    case faBottom: case faBottomOnly:
      return a->Top() > b->Top();
    // A corner needs both coordinates to agree. Children at (10, 50) and (20, 5) have no order
    // between them here, and the one entered later stays behind.
    case faLeftTop: return a->Left() < b->Left() && a->Top() < b->Top();
    case faRightTop: return a->Left() > b->Left() && a->Top() < b->Top();
    case faLeftBottom: return a->Left() < b->Left() && a->Top() > b->Top();
    case faRightBottom: return a->Left() > b->Left() && a->Top() > b->Top();
    case faNone: return false;
  }
  return false;
}

// The width (height) of the i-th of count equal shares of total, the last taking the rest.
int Share(int total, int count, int i) {
  // Integer division would lose pixels, so the last share takes them: 100 in 3 shares gives 33, 33
  // and 34. count must not be 0; the callers ask only from within a loop over a list that has
  // entries.
  const int part = total / count;
  return i == count - 1 ? total - part * (count - 1) : part;
}

}  // namespace

// ---------------------------------------------------------------- construction

TRpCustomSite::TRpCustomSite(TComponent* owner)
    : TRpCustomControl(owner),
      background_(std::make_unique<TRpBackground>(this)),
      degrade_(std::make_unique<TRpDegradeEffect>(this)),
      margins_(std::make_unique<TRpMargins>(this)),
      insideMargins_(std::make_unique<TRpMargins>(this)),
      surface_(std::make_unique<TRpGraphicSurface>()) {
  SetKind(kSiteKind, true);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

// The body of a destructor runs before the members and the base class are destroyed, so the kind
// mark is already taken back while they go.
TRpCustomSite::~TRpCustomSite() { SetKind(kSiteKind, false); }

// Takes ownership. An empty pointer is ignored, which keeps background_ set for the site's whole
// life; the drawing methods use it without a test. The new object learns its site before it
// replaces the old one.
void TRpCustomSite::SetBackground(std::unique_ptr<TRpBackground> value) {
  if (!value) return;
  value->SetParentSite(this);
  background_ = std::move(value);
  Invalidate();
}

// Takes ownership under the same rule as SetBackground: degrade_ stays set, and DegradeApplies
// relies on that.
void TRpCustomSite::SetDegrade(std::unique_ptr<TRpDegradeEffect> value) {
  if (!value) return;
  value->SetParentSite(this);
  degrade_ = std::move(value);
  Invalidate();
}

// The site keeps its own margins object and only assigns from the given one, which stays with the
// caller.
void TRpCustomSite::SetMargins(TRpMargins* value) {
  margins_->Assign(value);
  Invalidate();
}

void TRpCustomSite::SetInsideMargins(TRpMargins* value) {
  insideMargins_->Assign(value);
  Invalidate();
}

// ---------------------------------------------------------------- rectangles

TRect TRpCustomSite::MarginsInPixels() const { return margins_->Pixels(); }

TRect TRpCustomSite::InsideMarginsInPixels() const { return insideMargins_->Pixels(); }

TRect TRpCustomSite::PaintRect() const { return ExtentRect(); }

TRect TRpCustomSite::BorderWidthsRect() const {
  // A negative border width counts as 0, so that it cannot make the client area larger.
  return Borders()->DrawnWidths(std::max(Borders()->Width(), 0));
}

// Side widths from the outside in: margin, border, inside margin. With 10, 1 and 4 on each side
// the sum is 15, and a site 100 wide keeps a client area 70 wide.
TRect TRpCustomSite::NonClientRect() const {
  return AddRects(AddRects(MarginsInPixels(), BorderWidthsRect()), InsideMarginsInPixels());
}

// The cached rectangle is good for one size. Where the borders depend on the master report, the
// master's full-feature answer belongs to the key too, and it is asked for only in that case.
// Margins and borders themselves are not compared; for them the cache relies on clientValid_.
TRect TRpCustomSite::ClientRect() const {
  auto masterFull = [this] {
    const TRpCustomControl* master = MasterReportControl();
    return master && master->ReportFullFeature();
  };
  const TPoint size = Point(Width(), Height());
  if (clientValid_ && clientSize_.X == size.X && clientSize_.Y == size.Y &&
      (!clientAsksMaster_ || masterFull() == clientMasterFull_))
    return client_;
  const TRect client = ShrinkRect(ExtentRect(), NonClientRect());
  // A report is computed anew each time: its MarginsInPixels can follow the printer's margins,
  // which may change while the size stays the same. Returning here leaves clientValid_ unset.
  if (const_cast<TRpCustomSite*>(this)->AsReportControl()) return client;
  clientAsksMaster_ = Borders()->AsksMaster();
  clientMasterFull_ = clientAsksMaster_ && masterFull();
  clientSize_ = size;
  client_ = client;
  clientValid_ = true;
  return client;
}

// The reverse of ClientRect, with rect in the parent's coordinates. A client area of 100 by 50 at
// (20, 20) with 15 on each side gives bounds at (5, 5) of 130 by 80.
void TRpCustomSite::SetClientRect(const TRect& rect) {
  const TRect r = ExpandRect(rect, NonClientRect());
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// In the coordinates of the parent's surface; PrintExtentRect is the same area with its corner at
// 0, 0.
TRect TRpCustomSite::PrintOuterRect() const {
  return Rect(printPosition_.X, printPosition_.Y, printPosition_.X + printSize_.X, printPosition_.Y + printSize_.Y);
}

TRect TRpCustomSite::PrintExtentRect() const { return Rect(0, 0, printSize_.X, printSize_.Y); }

TRect TRpCustomSite::PrintInnerRect() const { return ShrinkRect(PrintExtentRect(), NonClientRect()); }

// The result holds four side widths, not positions. They are measured back from PrintInnerRect, so
// the two agree.
TRect TRpCustomSite::PrintNonClientRect() const {
  const TRect extent = PrintExtentRect();
  const TRect inner = PrintInnerRect();
  return Rect(inner.Left - extent.Left, inner.Top - extent.Top, extent.Right - inner.Right, extent.Bottom - inner.Bottom);
}

// Print positions are relative to the nearest enclosing site, so they are summed up to the
// outermost one: (10, 5) in a site at (20, 100) gives (30, 105). The sum holds once the enclosing
// sites have fixed their own positions, which OpenSurface does from the outside in.
TPoint TRpCustomSite::AbsolutePrintPosition() const {
  TPoint p = printPosition_;
  for (TRpCustomSite* site = FindParentSite(); site; site = site->FindParentSite()) {
    p.X += site->printPosition_.X;
    p.Y += site->printPosition_.Y;
  }
  return p;
}

void TRpCustomSite::SetBounds(int left, int top, int width, int height) {
  TRpCustomControl::SetBounds(left, top, width, height);
  // Read back from the control, so the print size follows what the base class made of the request.
  // The print position is left alone; only FixPrintPosition sets it here.
  printSize_ = Point(Width(), Height());
}

// ---------------------------------------------------------------- surface protocol

void TRpCustomSite::DoPrint() {
  OpenSurface();
  FillSurface();
  CloseSurface();
}

void TRpCustomSite::OpenSurface() {
  // Makes a repeated call harmless. Children printed from SurfaceStart find this site open,
  // because surface_->Open() has run by then.
  if (surface_->Opened()) return;
  // The parent goes first: its opening clears its surface, and this site will draw on that surface
  // when it closes.
  if (TRpCustomSite* parent = FindParentSite(); parent && !parent->surface_->Opened()) parent->OpenSurface();
  // Runs before the position and size are taken from the bounds, so a change of bounds made in an
  // override still counts for this surface.
  BeforeSurfaceOpen();
  FixPrintPosition();
  surface_->SetWidth(printSize_.X);
  surface_->SetHeight(printSize_.Y);
  surface_->Open();
  surface_->Clear();
  surface_->SetMargins(ClientRect());
  // A disabled site still opens, closes and flushes; only SurfaceStart, SurfaceFinish and the
  // painting of the background are left out.
  if (Enabled()) SurfaceStart();
  AfterSurfaceOpen();
}

void TRpCustomSite::CloseSurface() {
  if (!surface_->Opened()) return;
  if (Enabled()) SurfaceFinish();
  // Comes after SurfaceFinish, which can still add content, and before FlushSurface, which paints
  // the background over the print rectangle as it stands then.
  FitSurfaceSize();
  FlushSurface();
  surface_->Close();
  // Runs with the surface already closed and its content handed to the parent.
  AfterSurfaceClose();
}

// The position counts from the nearest site above, whose surface receives the drawing, so the
// offsets of controls in between are added. A site at (10, 5) in a plain container at (30, 40)
// gets (40, 45).
void TRpCustomSite::FixPrintPosition() {
  TPoint p = Point(Left(), Top());
  for (const TControl* c = Parent(); c && !AsRpSite(c); c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  printPosition_ = p;
  printSize_ = Point(Width(), Height());
}

void TRpCustomSite::SurfaceStart() { PrintChildrenRecursive(); }

void TRpCustomSite::FlushSurface() {
  TRpGraphicSurface* parent = RequestParentSurface();
  const TRect rect = PrintOuterRect();
  // Painted into the parent before the site's own objects, which therefore lie on top of the
  // background and the borders.
  if (Enabled()) DrawSurfaceBackground(*parent, rect);
  // Cleared before it is drawn on again: its objects move instead of being copied.
  parent->DrawTaking(printPosition_.X, printPosition_.Y, *surface_);
}

// Two equal colours make no gradient. The site then takes the plain path, where Transparent
// decides whether its colour is filled at all.
bool TRpCustomSite::DegradeApplies() const {
  return degrade_->Direction() != TRpDegradeDirection::ddNone && degrade_->OppositeColor() != Color();
}

// Paints from the bottom up: gradient or colour, the background object, the OnDraw handler, then
// the borders. A gradient is painted even on a transparent site. The fill covers all of rect,
// margins included, while the borders go around the part inside the margins.
void TRpCustomSite::DrawSurfaceBackground(TRpGraphicSurface& surface, const TRect& rect) {
  surface.SetGeneratorId(GeneratorId());
  NewGroupId();
  if (DegradeApplies()) {
    degrade_->PaintTo(surface, rect);
  } else if (!Transparent()) {
    surface.Brush()->SetStyle(bsSolid);
    surface.Brush()->SetColor(Color());
    surface.FillRect(rect);
  }
  background_->PaintTo(surface, rect);
  // The part within the margins, moved to where rect lies on the target surface. A site of 200 by
  // 100 with margins of 10, drawn at (50, 60), gets its borders around 180 by 80 at (60, 70).
  const TRect content = MoveRectTo(ShrinkRect(PrintExtentRect(), MarginsInPixels()),
                                   rect.Left + MarginsInPixels().Left, rect.Top + MarginsInPixels().Top);
  if (OnDraw) {
    // PrintInnerRect counts from the site's own corner, so it is shifted by the corner of rect;
    // the handler receives surface coordinates.
    const TRect inner = PrintInnerRect();
    OnDraw(this, &surface, Rect(inner.Left + rect.Left, inner.Top + rect.Top, inner.Right + rect.Left, inner.Bottom + rect.Top));
  }
  Borders()->PaintTo(surface, content);
}

bool TRpCustomSite::CheckPrintable() {
  // A site that is already printing answers false, which keeps it from being printed again from
  // within its own printing. DoBeforePrint is asked only when these tests pass, and it can still
  // turn the answer to false.
  bool printIt = Visible() && !(ControlState() & stPrinting);
  if (printIt) DoBeforePrint(printIt);
  SetCouldPrint(printIt);
  return printIt;
}

// ---------------------------------------------------------------- tree operations

void TRpCustomSite::Initialize() {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* child = AsRpControl(Controls(i))) child->Initialize();
}

// Only static controls and bands are visited. The caller is passed on unchanged, so it is left out
// at deeper levels too and does not get computed a second time by its own request.
void TRpCustomSite::ComputeDetail(TRpCustomControl* caller) {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* child = AsRpControl(Controls(i));
    if (!child || child == caller) continue;
    if (IsStaticCustomControl(child) || child->AsBandControl()) child->ComputeDetail(caller);
  }
}

void TRpCustomSite::DoMeasureHeight() {
  // The children are measured first, because with AutoSize the site's ComputeSize reads their
  // sizes.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* child = AsRpControl(Controls(i))) child->MeasureHeight();
  TRpCustomControl::DoMeasureHeight();
}

void TRpCustomSite::Loaded() {
  TRpCustomControl::Loaded();
  AdjustBounds();
  // RealignControls does nothing during loading, so the layout put off until then is made up here,
  // once the size has been adjusted.
  RealignControls();
}

void TRpCustomSite::InvalidateTree() {
  Invalidate();
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* site = AsRpSite(Controls(i))) site->InvalidateTree();
    else if (auto* child = AsRpControl(Controls(i))) child->Invalidate();
  }
}

// ---------------------------------------------------------------- layout

void TRpCustomSite::RealignControls() {
  // The flag stops a second pass from starting when placing a child leads back to this site.
  if (IsLoading() || (ControlState() & stAligningControls)) return;
  const TRect rect = ClientRect();
  const bool designing = IsDesigning();
  const std::uint64_t tree = ControlTreeGeneration();
  // All conditions must hold for the placing to be skipped. The design state is one of them
  // because hidden children take up room while designing and none otherwise.
  const bool inPlace = layoutValid_ && rect == layoutRect_ && designing == layoutDesigning_ && tree == layoutTree_;
  // Valid unless a change during the pass clears it; platform children tell no changes.
  layoutValid_ = true;
  layoutRect_ = rect;
  layoutDesigning_ = designing;
  layoutTree_ = tree;
  SetStateFlag(stAligningControls, true);
  try {
    if (!inPlace) DoAlignControls(rect);
    // In place the children are the same as last time: when none was a site or a platform
    // control, the walk below would do nothing.
    if (!inPlace || !layoutLeavesOnly_) {
      bool leavesOnly = true;
      for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (auto* site = AsRpSite(child)) {
          leavesOnly = false;
          // Done even when this site's own children stay in place, since the contents of an inner
          // site may have changed without any effect out here.
          site->RealignControls();
        } else if (!AsRpControl(child)) {
          leavesOnly = false;
          // With such a child present the site never counts as in place, and its children are
          // placed again on every call.
          layoutValid_ = false;
        }
      }
      layoutLeavesOnly_ = leavesOnly;
    }
  } catch (...) {
    // The pass may have stopped halfway, so its result must not be reused. The flag has to be
    // cleared before the exception goes on, or the site would refuse every later layout.
    layoutValid_ = false;
    SetStateFlag(stAligningControls, false);
    throw;
  }
  SetStateFlag(stAligningControls, false);
}

// Moves nothing by itself: it makes the next RealignControls place the children again, in this
// site and in the sites nested directly within one another.
void TRpCustomSite::InvalidateLayoutWithin() {
  layoutValid_ = false;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* site = AsRpSite(Controls(i))) site->InvalidateLayoutWithin();
}

// Places the visible children, and while designing the hidden ones too. The numbered steps depend
// on their order: step 2 uses up the outer edges of rect, and the later steps work on the area it
// leaves.
void TRpCustomSite::DoAlignControls(TRect rect) {
  auto place = [](TControl* c, int left, int top, int width, int height) { c->SetBounds(left, top, width, height); };
  // The last step (10 below): the unaligned children follow their anchors, against the size of
  // the previous layout.
  auto anchor = [this, &place](const std::vector<TAlignEntry>& unaligned) {
    const TPoint size = Point(Width(), Height());
    // The first layout has no earlier size to compare with, so it takes the current one; both
    // differences are 0 and no anchor moves anything.
    const TPoint previous = laidOut_ ? layoutSize_ : size;
    laidOut_ = true;
    layoutSize_ = size;
    const int dw = size.X - previous.X;
    const int dh = size.Y - previous.Y;
    for (const TAlignEntry& entry : unaligned) {
      TControl* x = entry.control;
      const TRpControlAnchors anchors = entry.anchors;
      int left = x->Left(), top = x->Top(), width = x->Width(), height = x->Height();
      // When the site grows from 200 to 260 wide, a child anchored left and right becomes 60
      // wider, one anchored only right moves by 60, and one anchored only left stays.
      if (anchors & fkRight) {
        if (anchors & fkLeft) width += dw;
        else left += dw;
      }
      // A child held at the left but neither at the top nor at the bottom keeps its relative
      // height: when the site grows from 100 to 150 high, a top of 20 becomes 30. The test for 0
      // avoids a division by zero after an empty layout. The last rule below does the same across
      // the width.
      if ((anchors & fkLeft) && !(anchors & (fkTop | fkBottom)) && previous.Y != 0)
        top = RoundHE(static_cast<double>(size.Y) * top / previous.Y);
      if (anchors & fkBottom) {
        if (anchors & fkTop) height += dh;
        else top += dh;
      }
      if ((anchors & fkTop) && !(anchors & (fkLeft | fkRight)) && previous.X != 0)
        left = RoundHE(static_cast<double>(size.X) * left / previous.X);
      // A child that would not move is left alone, which spares it a needless SetBounds.
      if (left != x->Left() || top != x->Top() || width != x->Width() || height != x->Height())
        place(x, left, top, width, height);
    }
  };
  // A child's entry into the list of its alignment, in placing order.
  auto enter = [](std::vector<TAlignEntry>& list, const TAlignEntry& entry, TRpControlAlign align) {
    // Inserted before the first entry it precedes, so children without an order between them stay
    // in child order. The corner alignments compare two coordinates at once and give no strict
    // weak ordering, which std::sort would require.
    list.insert(std::find_if(list.begin(), list.end(),
                             [&](const TAlignEntry& other) { return Precedes(entry, other, align); }),
                entry);
  };
  const bool designing = IsDesigning();
  bool aligned = false;
  for (int i = 0; i < ControlCount() && !aligned; ++i) {
    const TControl* child = Controls(i);
    aligned = (child->Visible() || designing) && AlignOf(child) != faNone;
  }
  if (!aligned) {
    // At the size of the last layout, children without an alignment keep their places (their
    // anchors move nothing): with no aligned child there is nothing to place. At another size
    // only the anchors move them.
    if (laidOut_ && layoutSize_.X == Width() && layoutSize_.Y == Height()) return;
    std::vector<TAlignEntry> unaligned;
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* child = Controls(i);
      if (!child->Visible() && !designing) continue;
      TRpControlAlign align = faNone;
      enter(unaligned, EntryOf(child, align), faNone);
    }
    anchor(unaligned);
    return;
  }
  // 1. The children by alignment, each list in its placing order.
  std::array<std::vector<TControl*>, RpControlAlignCount> lists;
  std::vector<TAlignEntry> unaligned;  // the faNone list with what its anchoring reads
  {
    std::array<std::vector<TAlignEntry>, RpControlAlignCount> entries;
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* child = Controls(i);
      if (!child->Visible() && !designing) continue;
      TRpControlAlign align = faNone;
      const TAlignEntry entry = EntryOf(child, align);
      enter(entries[align], entry, align);
    }
    for (std::size_t a = 0; a < entries.size(); ++a)
      for (const TAlignEntry& e : entries[a]) lists[a].push_back(e.control);
    // Only after the loop above, since the move empties the faNone entries that the loop copies
    // from.
    unaligned = std::move(entries[faNone]);
  }

  // 2. The outer edges.
  TRect r = rect;
  // The outermost columns come first and get the full height. In 200 by 100, a faLeftMost child 30
  // wide leaves 170 for a faTop child; if that is 20 high, a faLeft child placed afterwards gets a
  // height of 80.
  for (TControl* c : lists[faLeftMost]) {
    place(c, r.Left, r.Top, c->Width(), r.Height());
    // The width is read after the placing, so the area shrinks by what the child really took.
    r.Left += c->Width();
  }
  for (TControl* c : lists[faRightMost]) {
    place(c, r.Right - c->Width(), r.Top, c->Width(), r.Height());
    r.Right -= c->Width();
  }
  for (TControl* c : lists[faTop]) {
    place(c, r.Left, r.Top, r.Width(), c->Height());
    r.Top += c->Height();
  }
  for (TControl* c : lists[faBottom]) {
    place(c, r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
    r.Bottom -= c->Height();
  }
  for (TControl* c : lists[faLeft]) {
    place(c, r.Left, r.Top, c->Width(), r.Height());
    r.Left += c->Width();
  }
  for (TControl* c : lists[faRight]) {
    place(c, r.Right - c->Width(), r.Top, c->Width(), r.Height());
    r.Right -= c->Width();
  }

  // 3. The client children share the width.
  {
    // Works on a copy. r stays whole, so the corner, side and centred children below are laid over
    // the same area as the client children, not beside them.
    TRect c = r;
    const auto& list = lists[faClient];
    for (std::size_t i = 0; i < list.size(); ++i) {
      place(list[i], c.Left, c.Top, Share(r.Width(), static_cast<int>(list.size()), static_cast<int>(i)), c.Height());
      c.Left += list[i]->Width();
    }
  }

  // 4. and 5. The corners, and what they leave to the client sides.
  TRect a = r, b = r;
  {
    TRect c = r;
    for (TControl* x : lists[faLeftTop]) {
      place(x, c.Left, c.Top, x->Width(), x->Height());
      c.Left += x->Width();
      // Tracks the lowest edge of the left corners. With r 100 high, top corners 20 and 35 high
      // and a bottom corner 15 high, a runs from 35 to 85 and leaves 50 for the faClientLeft
      // children. b does the same for the right side.
      a.Top = std::max(a.Top, x->Top() + x->Height());
    }
    for (TControl* x : lists[faRightTop]) {
      place(x, c.Right - x->Width(), c.Top, x->Width(), x->Height());
      c.Right -= x->Width();
      b.Top = std::max(b.Top, x->Top() + x->Height());
    }
    const auto& list = lists[faClientTop];
    // Taken before the loop, because c.Left moves while the shares are handed out.
    const int total = c.Right - c.Left;
    for (std::size_t i = 0; i < list.size(); ++i) {
      TControl* x = list[i];
      place(x, c.Left, c.Top, Share(total, static_cast<int>(list.size()), static_cast<int>(i)), x->Height());
      c.Left += x->Width();
    }
  }
  {
    TRect c = r;
    for (TControl* x : lists[faLeftBottom]) {
      place(x, c.Left, c.Bottom - x->Height(), x->Width(), x->Height());
      c.Left += x->Width();
      a.Bottom = std::min(a.Bottom, x->Top());
    }
    for (TControl* x : lists[faRightBottom]) {
      place(x, c.Right - x->Width(), c.Bottom - x->Height(), x->Width(), x->Height());
      c.Right -= x->Width();
      b.Bottom = std::min(b.Bottom, x->Top());
    }
    const auto& list = lists[faClientBottom];
    const int total = c.Right - c.Left;
    for (std::size_t i = 0; i < list.size(); ++i) {
      TControl* x = list[i];
      place(x, c.Left, c.Bottom - x->Height(), Share(total, static_cast<int>(list.size()), static_cast<int>(i)),
            x->Height());
      c.Left += x->Width();
    }
  }

  // 6. The client sides share the height left between the corners.
  {
    TRect c = a;
    const auto& list = lists[faClientLeft];
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int share = Share(a.Height(), static_cast<int>(list.size()), static_cast<int>(i));
      place(list[i], c.Left, c.Top, list[i]->Width(), share);
      c.Top += share;
    }
  }
  {
    TRect c = b;
    const auto& list = lists[faClientRight];
    for (std::size_t i = 0; i < list.size(); ++i) {
      TControl* x = list[i];
      place(x, c.Right - x->Width(), c.Top, x->Width(), Share(b.Height(), static_cast<int>(list.size()), static_cast<int>(i)));
      c.Top += x->Height();
    }
  }

  // 7. One edge or one dimension.
  for (TControl* x : lists[faLeftOnly]) place(x, r.Left, x->Top(), x->Width(), x->Height());
  for (TControl* x : lists[faRightOnly]) place(x, r.Right - x->Width(), x->Top(), x->Width(), x->Height());
  for (TControl* x : lists[faTopOnly]) place(x, x->Left(), r.Top, x->Width(), x->Height());
  for (TControl* x : lists[faBottomOnly]) place(x, x->Left(), r.Bottom - x->Height(), x->Width(), x->Height());
  for (TControl* x : lists[faHeight]) place(x, x->Left(), r.Top, x->Width(), r.Height());
  for (TControl* x : lists[faWidth]) place(x, r.Left, x->Top(), r.Width(), x->Height());

  // 8. Centred in equal shares along one side.
  {
    const auto& list = lists[faCenterLeft];
    int top = r.Top;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Each child is centred within its own share: 90 split among three gives 30 each, and a
      // child 10 high starts 10 below the top of its share. A child larger than its share reaches
      // beyond it on both sides.
      const int share = Share(r.Height(), static_cast<int>(list.size()), static_cast<int>(i));
      place(list[i], r.Left, top + (share - list[i]->Height()) / 2, list[i]->Width(), list[i]->Height());
      top += share;
    }
  }
  {
    const auto& list = lists[faCenterTop];
    int left = r.Left;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int share = Share(r.Width(), static_cast<int>(list.size()), static_cast<int>(i));
      place(list[i], left + (share - list[i]->Width()) / 2, r.Top, list[i]->Width(), list[i]->Height());
      left += share;
    }
  }
  {
    const auto& list = lists[faCenterRight];
    int top = r.Top;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int share = Share(r.Height(), static_cast<int>(list.size()), static_cast<int>(i));
      place(list[i], r.Right - list[i]->Width(), top + (share - list[i]->Height()) / 2, list[i]->Width(),
            list[i]->Height());
      top += share;
    }
  }
  {
    const auto& list = lists[faCenterBottom];
    int left = r.Left;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int share = Share(r.Width(), static_cast<int>(list.size()), static_cast<int>(i));
      place(list[i], left + (share - list[i]->Width()) / 2, r.Bottom - list[i]->Height(), list[i]->Width(),
            list[i]->Height());
      left += share;
    }
  }

  // 9. Centred together in a row.
  {
    const auto& list = lists[faCenter];
    int w = 0, h = 0;
    for (TControl* x : list) {
      w += x->Width();
      h += x->Height();
    }
    const int top = (r.Top + r.Bottom - h) / 2;
    // The row is centred as a whole: in a width of 200, children of 50 and 30 start at 60 and 110.
    int left = (r.Left + r.Right - w) / 2;
    for (TControl* x : list) {
      place(x, left, top, x->Width(), x->Height());
      left += x->Width();
    }
  }

  // 10. Anchors.
  anchor(unaligned);
}

// Finds the client size the children need and returns the full size that provides it. Without
// AutoSize the current size is the answer.
TPoint TRpCustomSite::ComputeSize() {
  if (!AutoSize()) return Point(Width(), Height());
  const TRect client = ClientRect();
  int noneW = 0, noneH = 0, sumW = 0, maxW = 0, sumH = 0, maxH = 0;
  // Widths add up for the alignments in this set, while for those in widthMax the widest child
  // decides. Alignments whose width the site itself dictates, such as faTop and faClient, are in
  // neither set; counting them would keep the site from becoming narrower. The two height sets
  // follow the same pattern.
  constexpr TRpAlignSet widthSum = AlignBit(faLeft) | AlignBit(faRight) | AlignBit(faLeftMost) | AlignBit(faRightMost) |
                                   AlignBit(faLeftTop) | AlignBit(faRightTop) | AlignBit(faLeftBottom) |
                                   AlignBit(faRightBottom) | AlignBit(faCenter) | AlignBit(faCenterTop) |
                                   AlignBit(faCenterBottom) | AlignBit(faHeight) | AlignBit(faTopOnly) |
                                   AlignBit(faBottomOnly);
  constexpr TRpAlignSet widthMax = AlignBit(faCenterLeft) | AlignBit(faCenterRight) | AlignBit(faClientLeft) |
                                   AlignBit(faClientRight) | AlignBit(faLeftOnly) | AlignBit(faRightOnly);
  constexpr TRpAlignSet heightSum = AlignBit(faTop) | AlignBit(faBottom) | AlignBit(faLeftTop) | AlignBit(faRightTop) |
                                    AlignBit(faLeftBottom) | AlignBit(faRightBottom) | AlignBit(faCenter) |
                                    AlignBit(faCenterLeft) | AlignBit(faCenterRight) | AlignBit(faWidth) |
                                    AlignBit(faLeftOnly) | AlignBit(faRightOnly);
  constexpr TRpAlignSet heightMax = AlignBit(faCenterTop) | AlignBit(faCenterBottom) | AlignBit(faClientTop) |
                                    AlignBit(faClientBottom) | AlignBit(faTopOnly) | AlignBit(faBottomOnly);
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* x = Controls(i);
    // Hidden children are left out here even while designing, unlike in DoAlignControls.
    if (!x->Visible()) continue;
    const TRpControlAlign align = ControlAlignOf(x);
    if (align == faNone) {
      // How far the child reaches from the client's left edge: at 25 with a width of 40 and a
      // client edge at 15 it needs 50.
      noneW = std::max(noneW, x->Left() + x->Width() - client.Left);
      noneH = std::max(noneH, x->Top() + x->Height() - client.Top);
      continue;
    }
    if (InAligns(widthSum, align)) sumW += x->Width();
    else if (InAligns(widthMax, align)) maxW = std::max(maxW, x->Width());
    if (InAligns(heightSum, align)) sumH += x->Height();
    else if (InAligns(heightMax, align)) maxH = std::max(maxH, x->Height());
  }
  // The groups are not added together, the most demanding one wins: two faLeft children of 30 and
  // 50 need 80, but an unaligned child reaching to 100 raises the need to 100.
  int needW = std::max({sumW, maxW, noneW});
  int needH = std::max({sumH, maxH, noneH});
  constexpr TRpAlignSet fixedWidth = AlignBit(faTop) | AlignBit(faBottom) | AlignBit(faClient) |
                                     AlignBit(faClientTop) | AlignBit(faClientBottom) | AlignBit(faWidth);
  constexpr TRpAlignSet fixedHeight = AlignBit(faLeft) | AlignBit(faRight) | AlignBit(faLeftMost) |
                                      AlignBit(faRightMost) | AlignBit(faClient) | AlignBit(faClientLeft) |
                                      AlignBit(faClientRight) | AlignBit(faHeight);
  // When the site's own alignment leaves its width to the parent, or no child asks for any width,
  // the present client width stands and the width does not change.
  if (InAligns(fixedWidth, Align()) || needW == 0) needW = client.Width();
  if (InAligns(fixedHeight, Align()) || needH == 0) needH = client.Height();
  // Only the difference is applied, which keeps margins and borders intact: 130 wide with a client
  // of 100 and a need of 80 gives 110.
  return Point(Width() + needW - client.Width(), Height() + needH - client.Height());
}

// ---------------------------------------------------------------- screen

void TRpCustomSite::Paint() {
  TCanvas* canvas = Canvas();
  const TRect extent = ExtentRect();
  const TRect paint = PaintRect();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(extent);
  canvas->Brush()->SetColor(static_cast<TColor>(0xF4F4F4));
  // These strips show only where an override makes PaintRect smaller than the extent. The upper
  // and lower ones run between the side ones, so no corner is filled twice.
  if (paint.Left > extent.Left) canvas->FillRect(Rect(extent.Left, extent.Top, paint.Left, extent.Bottom));
  if (paint.Right < extent.Right) canvas->FillRect(Rect(paint.Right, extent.Top, extent.Right, extent.Bottom));
  if (paint.Top > extent.Top) canvas->FillRect(Rect(paint.Left, extent.Top, paint.Right, paint.Top));
  if (paint.Bottom < extent.Bottom) canvas->FillRect(Rect(paint.Left, paint.Bottom, paint.Right, extent.Bottom));
  if (DegradeApplies()) degrade_->PaintTo(*canvas, paint);
  PaintScreenBackground(paint);
  const TRpCustomControl* report = ParentReportControl();
  if (!report || (report->ReportShowsDesigners() && report->ReportShowsTracks())) {
    // Tracks every half centimetre, solid and numbered at whole centimetres.
    constexpr double perHalf = 96 / 2.54 / 2;
    canvas->Font()->SetName(u"Small Fonts");
    canvas->Font()->SetSize(6);
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clAqua);
    canvas->Pen()->SetWidth(1);
    for (int i = 1;; ++i) {
      // Each position is computed from i instead of adding rounded steps, so the error does not
      // build up: a step is about 18.9 pixels, and 10 cm (i = 20) falls on 378, not on 380.
      const int at = RoundHE(i * perHalf);
      // Ends once the mark lies beyond both dimensions; until then the tests below skip the
      // shorter one.
      if (at >= extent.Width() && at >= extent.Height()) break;
      canvas->Pen()->SetStyle(i % 2 == 0 ? psSolid : psDot);
      if (at < extent.Height()) {
        canvas->MoveTo(extent.Left, extent.Top + at);
        canvas->LineTo(extent.Right, extent.Top + at);
      }
      if (at < extent.Width()) {
        canvas->MoveTo(extent.Left + at, extent.Top);
        canvas->LineTo(extent.Left + at, extent.Bottom);
      }
      if (i % 2 == 0) {
        const String label = IntToStr(i / 2);
        if (at < extent.Height()) canvas->TextOut(extent.Left + 1, extent.Top + at + 1, label);
        if (at < extent.Width()) canvas->TextOut(extent.Left + at + 1, extent.Top + 1, label);
      }
    }
  }
  // Drawn after the tracks, so the track lines do not cross the borders.
  Borders()->PaintTo(*canvas, ShrinkRect(extent, MarginsInPixels()));
  if (!report || report->ReportShowsDesigners()) {
    DrawClient();
    PaintCornerMarks();
  }
}

// A separate step so that a descendant can replace just this part of Paint, as TRpCustomReport
// does.
void TRpCustomSite::PaintScreenBackground(const TRect& rect) { background_->PaintTo(*Canvas(), rect); }

void TRpCustomSite::DrawClient() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(clGray);
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetWidth(1);
  canvas->Brush()->SetStyle(bsClear);
  canvas->RoundRect(ClientRect(), 8, 8);
}

void TRpCustomSite::PaintCornerMarks() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(clBlue);
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetWidth(1);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(ExtentRect());
}

void TRpCustomSite::PaintDesignLabel(const String& text, bool large) {
  TCanvas* canvas = Canvas();
  canvas->Font()->SetName(large ? u"MS Sans Serif" : u"Small Fonts");
  canvas->Font()->SetSize(large ? 8 : 6);
  canvas->Font()->SetColor(clWhite);
  const String shown = u" " + text + u" ";
  // Measured with the font already chosen and with the added spaces, so the blue box fits the text
  // and leaves a little room at both ends.
  const TSize size = canvas->TextExtent(shown);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clBlue);
  canvas->Pen()->SetColor(clBlue);
  canvas->Pen()->SetStyle(psSolid);
  canvas->RoundRect(Bounds(1, 1, size.cx, size.cy), 4, 4);
  canvas->TextOut(1, 1, shown);
}

// ---------------------------------------------------------------- panels

TRpCustomPanel::TRpCustomPanel(TComponent* owner) : TRpCustomSite(owner) {
  SetKind(kPanelKind, true);
  SetAutoSizeDir(asWidthDir | asHeightDir);
  // The starting size of a panel; the position stays as the base constructor left it.
  SetBounds(Left(), Top(), 64, 32);
}

TRpCustomPanel::~TRpCustomPanel() { SetKind(kPanelKind, false); }

// Goes past the site's version, so a panel does not get the dotted blue frame but the marks of a
// plain report control.
void TRpCustomPanel::PaintCornerMarks() { TRpCustomControl::PaintCornerMarks(); }
