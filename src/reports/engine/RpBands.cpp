/*
 * Places report bands down the page of their pager and copies each band's finished drawing onto
 * the parent surface, cut over several pages where needed. FlushSurface takes the page breaks that
 * are due, fixes the band's position from the pager's relative row and transfers the drawing slice
 * by slice. Moving that row on at the end is what tells the next band where to start. The pagers
 * also hold the counts of detail and data bands that later break decisions read, so counting and
 * breaking have to stay in step. Band sets register with the set around them at each surface
 * opening.
 */
#include "reports/engine/RpBands.h"

#include <algorithm>

#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpReport.h"

String BandTypeNameOf(TRpBandType type) {
  static const char16_t* const kNames[RpBandTypeCount] = {u"Header",       u"Title",   u"ColumnHeader", u"Detail",
                                                          u"ColumnFooter", u"Summary", u"Footer"};
  return kNames[type];
}

// ---------------------------------------------------------------- band sets

TRpCustomBandSet::TRpCustomBandSet(TComponent* owner) : TRpCustomSite(owner) {}

TRpCustomBandSet* TRpCustomBandSet::ParentBandSet() const {
  // Band sets are sites other than panels: only those need the cast.
  for (TControl* c = Parent(); c; c = c->Parent())
    if (TRpCustomSite* site = AsRpSite(c); site && !site->IsPanelKind())
      if (auto* set = dynamic_cast<TRpCustomBandSet*>(site)) return set;
  return nullptr;
}

// One entry is added for each opening of this set's surface, so the count is how often it was
// opened since the parent's list was last cleared: three openings give 3. Without a parent set it
// is 0.
int TRpCustomBandSet::BandSetCount() const {
  const TRpCustomBandSet* parent = ParentBandSet();
  if (!parent) return 0;
  return static_cast<int>(std::count(parent->bandSets_.begin(), parent->bandSets_.end(), this));
}

void TRpCustomBandSet::SurfaceStart() {
  CheckChildren();
  PrintChildren();
}

void TRpCustomBandSet::AfterSurfaceOpen() {
  // Clears the entries of the sets inside this one; this set's own entry goes into the parent's
  // list, which keeps growing until the parent opens or closes.
  bandSets_.clear();
  if (TRpCustomBandSet* parent = ParentBandSet()) parent->bandSets_.push_back(this);
}

void TRpCustomBandSet::AfterSurfaceClose() { bandSets_.clear(); }

// ---------------------------------------------------------------- bands

TRpCustomBand::TRpCustomBand(TComponent* owner) : TRpCustomBandSet(owner) {
  SetIntegralHeight(true);
  SetAlign(faTop);
  SetAutoExpand(true);
  SetAutoSizeDir(asHeightDir);
  SetBounds(Left(), Top(), 185, 16);
}

void TRpCustomBand::SetBandType(TRpBandType value) {
  if (value == bandType_) return;
  bandType_ = value;
  Realign();
  Invalidate();
}

// Bands of one group under the same parent share the number of copies, at least 1. The siblings'
// field is written directly, since calling their setter would come back here without end.
void TRpCustomBand::SetCarbonCopies(int value) {
  carbonCopies_ = std::max(value, 1);
  if (groupIndex_ <= 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TRpCustomBand*>(Parent()->Controls(i));
    if (other && other != this && other->groupIndex_ == groupIndex_) other->carbonCopies_ = carbonCopies_;
  }
}

// A band joining a group takes over the copies of the first sibling found in it. Negative values
// become 0, which means no group.
void TRpCustomBand::SetGroupIndex(int value) {
  groupIndex_ = std::max(value, 0);
  if (groupIndex_ > 0 && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRpCustomBand*>(Parent()->Controls(i));
      if (other && other != this && other->groupIndex_ == groupIndex_) {
        carbonCopies_ = other->carbonCopies_;
        break;
      }
    }
  }
  Realign();
}

bool TRpCustomBand::Completing() const {
  const TRpCustomControl* pager = ParentPagerControl();
  return pager && pager->PagerCompleting();
}

// The handler can run twice for one detail band, from DoPrint and again from AfterSurfaceClose, so
// its answer should not depend on how often it is asked.
bool TRpCustomBand::IsComputable() {
  bool computeIt = computable_;
  FireEvent(OnCompute, this, computeIt);
  return computeIt;
}

bool TRpCustomBand::IsDataBand() const {
  return (bandType_ == btDetail || bandType_ == btSummary) && !IsBlankRecord();
}

// With a maximum of 10 and 10 details on the surface, 10 + 1 > 10 sends the next one to a new
// page. A maximum of 0 sets no limit, and a page being completed is exempt.
bool TRpCustomBand::MaxBandsReached() const {
  const TRpCustomPager* pager = RequestParentPager();
  return pager->MaxBands() > 0 && pager->DetailsInSurface() + 1 > pager->MaxBands() && !Completing();
}

void TRpCustomBand::CountDataBand() {
  for (TRpCustomPager* pager = FindParentPager(); pager; pager = pager->FindParentPager())
    pager->SetDataBandPrinted(pager->DataBandPrinted() + 1);
}

bool TRpCustomBand::PageMayBreak() const {
  for (const TRpCustomPager* pager = FindParentPager(); pager; pager = pager->FindParentPager())
    if (pager->CanBreakPage()) return true;
  return false;
}

// Sets room even when the answer is false, because callers decide from it whether to cut. With the
// limit at row 1000 and the pager at 960, room is 40: a height of 40 fits, 41 does not.
bool TRpCustomBand::HeightFits(int height, int& room) {
  TRpCustomPager* pager = RequestParentPager();
  const int limit =
      bandType_ == btSummary ? pager->GetRelativeFooterRow(true) : pager->GetRelativeColumnFooterRowNoSummary(true);
  room = limit - pager->RelativePagerRow();
  return room >= height;
}

void TRpCustomBand::FixPrintPosition() {
  SetPrintPosition(Point(Left(), RequestParentPager()->RelativePagerRow()));
  SetPrintSize(Point(Width(), Height()));
}

void TRpCustomBand::AdvancePagerRow(int width, int height) {
  (void)width;
  TRpCustomPager* pager = RequestParentPager();
  pager->SetRelativePagerRow(pager->RelativePagerRow() + height);
}

void TRpCustomBand::MoveToNextPage() {
  RequestParentPager()->InternalNewPage(this, false);
  FixPrintPosition();
}

// A band that may be cut and has at least its minimum height left stays here; FlushSurface then
// looks for a row to cut it at.
void TRpCustomBand::CheckPageBreak() {
  if (bandType_ == btColumnFooter || bandType_ == btFooter) return;
  int room = 0;
  if (HeightFits(PrintSize().Y, room)) return;
  if ((IntegralHeight() || room < Constraints()->MinHeight()) && PageMayBreak()) MoveToNextPage();
}

void TRpCustomBand::DoPrint() {
  const bool useGreenBar = greenBarPrint_ && greenBarState_;
  // Flipped at each print, shaded or not, so that every second print gets the green bar colour.
  if (greenBarPrint_) greenBarState_ = !greenBarState_;
  const TRpColorState color = SaveColorState();
  if (useGreenBar) SetColor(greenBarColor_);
  try {
    // The order of the tests keeps the OnCompute handler from running for bands other than
    // details.
    const bool computeIt = bandType_ == btDetail && IsComputable() && !IsBlankRecord();
    const bool countIt = computeIt || bandType_ == btSummary;
    if (computeIt) TRpCustomSite::ComputeDetail(this);
    TRpCustomSite::DoPrint();
    if (computeIt) RequestParentPager()->ComputeDetail(this);
    if (countIt) CountDataBand();
  } catch (...) {
    if (useGreenBar) RestoreColorState(color);
    throw;
  }
  if (useGreenBar) RestoreColorState(color);
}

void TRpCustomBand::FlushSurface() {
  TRpCustomReport* report = RequestParentReport();
  TRpCustomPager* pager = RequestParentPager();
  TRpGraphicSurface* parent = RequestParentSurface();

  // Breaks asked for before the band prints; only data bands consume an invalidated page.
  if ((IsDataBand() && report->NewPageNeeded()) || (pageBreaking_ == pbBeforePrint && report->DataBandPrinted() > 0) ||
      (bandType_ == btDetail && MaxBandsReached()))
    pager->InternalNewPage(this, !pager->CanBreakPage());

  if (alignToBottom_ || bandType_ == btFooter) {
    switch (bandType_) {
      case btColumnFooter: pager->GoColumnFooterRow(); break;
      case btSummary:
        // When the summary row cannot be reached and the pager is already past it, the summary
        // goes to a new page and is aligned again there.
        if (!pager->GoSummaryRow() && pager->RelativePagerRow() > pager->GetRelativeSummaryRow(true)) {
          pager->InternalNewPage(this, !pager->CanBreakPage());
          pager->GoSummaryRow();
        }
        break;
      case btFooter: pager->GoFooterRow(); break;
      default: break;
    }
  }

  // Has to follow the breaks and alignment above, which move the pager's row.
  FixPrintPosition();
  const int width = PrintSize().X;
  const int height = PrintSize().Y;
  const bool mayCut = bandType_ != btColumnFooter && bandType_ != btFooter;
  int printed = 0;
  int slice = 0;
  while (printed < height) {
    slice = height - printed;
    int room = 0;
    // Without room: to the next page, or cut at a free row. A page holding no data yet keeps
    // the rest of the band, unless the band was cut before: then it is cut again at a free row
    // (its earlier slices hold the pages before, so no page is left empty), page after page.
    if (mayCut && !HeightFits(slice, room)) {
      const bool mayBreak = PageMayBreak();
      int row = 0;
      if (IntegralHeight() || room < Constraints()->MinHeight()) {
        if (mayBreak) MoveToNextPage();
      } else if ((mayBreak || printed > 0) && Surface()->FindFreeRow(printed + room, row) &&
                 row >= Constraints()->MinHeight() && row > printed) {
        // The free row counts from the top of the band, not of the page: with 100 rows printed,
        // room 300 and a free row at 380, this slice is 280 high.
        slice = row - printed;
      } else if (mayBreak) {
        MoveToNextPage();
      }
    }
    // Read only now, as a move to the next page changes the position.
    const TPoint at = PrintPosition();
    const TRect source = Rect(0, printed, width, printed + slice);
    const TRect dest = Rect(at.X, at.Y, at.X + width, at.Y + slice);
    if (Enabled()) {
      parent->SetClipRect(dest);
      try {
        // The background is laid out for the whole band, shifted up by the part already printed,
        // and clipped to this slice, so it continues unbroken across pages.
        DrawSurfaceBackground(*parent, Rect(at.X, at.Y - printed, at.X + width, at.Y - printed + height));
      } catch (...) {
        parent->ResetClipRect();
        throw;
      }
      parent->ResetClipRect();
    }
    if (width > 0) parent->CopyRect(dest, *Surface(), source);
    printed += slice;
    if (printed < height) MoveToNextPage();
  }
  // Only the last slice counts: each earlier one was followed by a new page with its own starting
  // row.
  AdvancePagerRow(width, slice);
}

void TRpCustomBand::AfterSurfaceClose() {
  TRpCustomBandSet::AfterSurfaceClose();
  if (bandType_ == btDetail && IsComputable()) {
    TRpCustomPager* pager = RequestParentPager();
    // MaxBandsReached reads this count for the next detail band.
    pager->SetDetailsInSurface(pager->DetailsInSurface() + 1);
  }
  if (pageBreaking_ == pbAfterPrint) RequestParentReport()->InvalidatePage();
}

void TRpCustomBand::Paint() {
  TRpCustomBandSet::Paint();
  const TRpCustomControl* report = ParentReportControl();
  if (!report || report->ReportShowsDesigners()) PaintDesignLabel(BandTypeName() + u" " + Name(), false);
}
