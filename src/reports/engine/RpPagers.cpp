/*
 * Lays out a report page by page: pagers walk records and place bands at a running row, and each
 * band copies its finished surface onto its pager's page, cut or moved when room runs out. A
 * skipper's loop runs BeginDoc, DataFirst, PrintDetails per record and EndDoc; a group runs a
 * similar loop inside it, on the skipper's cursor. A band that needs a page calls InternalNewPage,
 * which climbs the enclosing pagers and reopens them while the band waits. The shared state is the
 * pager row, the page's band counts, the printed flags and the skipper's record-moved flag.
 */
#include "reports/engine/RpPagers.h"

#include <algorithm>

#include "platform/Strings.h"
#include "platform/Variant.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpUtils.h"

String BandTypeNameOf(TRpBandType type) {
  // Indexed by the enum's value, so the order here must follow TRpBandType, and type must be a
  // real band type: the lookup has no range check.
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

// Counts entries rather than testing membership: a band set whose surface opens twice while its
// parent's stays open is listed twice, so the result is 2 and IsFirstBandSet turns false.
int TRpCustomBandSet::BandSetCount() const {
  const TRpCustomBandSet* parent = ParentBandSet();
  if (!parent) return 0;
  return static_cast<int>(std::count(parent->bandSets_.begin(), parent->bandSets_.end(), this));
}

void TRpCustomBandSet::SurfaceStart() {
  // The children must be decided and sized before any of them prints.
  CheckChildren();
  PrintChildren();
}

void TRpCustomBandSet::AfterSurfaceOpen() {
  // Starts an empty list for this opening, then joins the parent's list. The parent empties its
  // own list when its surface opens or closes, so the counts cover one opening of the parent.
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
  // A band's AlignRank comes from its type, (type + 1) * 10, so a new type can change its place
  // among its siblings.
  Realign();
  Invalidate();
}

void TRpCustomBand::SetCarbonCopies(int value) {
  carbonCopies_ = std::max(value, 1);
  if (groupIndex_ <= 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TRpCustomBand*>(Parent()->Controls(i));
    // Writes the field directly; calling the setter here would make each band of the group update
    // the others in turn without end.
    if (other && other != this && other->groupIndex_ == groupIndex_) other->carbonCopies_ = carbonCopies_;
  }
}

void TRpCustomBand::SetGroupIndex(int value) {
  groupIndex_ = std::max(value, 0);
  if (groupIndex_ > 0 && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRpCustomBand*>(Parent()->Controls(i));
      if (other && other != this && other->groupIndex_ == groupIndex_) {
        // A band that joins a group adopts the group's copy count instead of imposing its own. The
        // first match is enough, since SetCarbonCopies keeps the group's counts equal.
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

// Fires OnCompute on each call, and one printing of a detail band asks more than once: in DoPrint,
// again when its surface closes, and in PrintCompletion's search for a filler. A handler should
// therefore give the same answer each time for the same record.
bool TRpCustomBand::IsComputable() {
  bool computeIt = computable_;
  FireEvent(OnCompute, this, computeIt);
  return computeIt;
}

bool TRpCustomBand::IsDataBand() const {
  return (bandType_ == btDetail || bandType_ == btSummary) && !IsBlankRecord();
}

// Tests the count as it would be with this band added: with MaxBands 3 and 3 details closed, 3 + 1
// > 3 asks for a break. Completing pagers are exempt, so fillers are not pushed to a new page by
// the count.
bool TRpCustomBand::MaxBandsReached() const {
  const TRpCustomPager* pager = RequestParentPager();
  return pager->MaxBands() > 0 && pager->DetailsInSurface() + 1 > pager->MaxBands() && !Completing();
}

// Adds to every level, so on a shared page a parent's count includes its nested pagers' bands.
// InternalNewPage compares the two counts to learn whether the parent holds other data.
void TRpCustomBand::CountDataBand() {
  for (TRpCustomPager* pager = FindParentPager(); pager; pager = pager->FindParentPager())
    pager->SetDataBandPrinted(pager->DataBandPrinted() + 1);
}

bool TRpCustomBand::PageMayBreak() const {
  for (const TRpCustomPager* pager = FindParentPager(); pager; pager = pager->FindParentPager())
    if (pager->CanBreakPage()) return true;
  return false;
}

// Fills room even when the answer is false, because callers use it to choose between cutting and
// moving. With the limit at 700 and the row at 690, room is 10 and a band of 16 does not fit. Room
// is negative once the row has passed the limit.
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
  // The break leaves the pager's row below whatever printed at the top of the new page, so the
  // band's position has to be taken again afterwards.
  RequestParentPager()->InternalNewPage(this, false);
  FixPrintPosition();
}

void TRpCustomBand::CheckPageBreak() {
  // Footers are exempt because they stand below the row that HeightFits measures to; testing them
  // would send them to the next page again and again.
  if (bandType_ == btColumnFooter || bandType_ == btFooter) return;
  int room = 0;
  if (HeightFits(PrintSize().Y, room)) return;
  if ((IntegralHeight() || room < Constraints()->MinHeight()) && PageMayBreak()) MoveToNextPage();
}

// The green bar colour is on for the second, fourth and later even printings, and the state
// carries over from page to page. The band's own controls compute before it prints, the pager's
// other children after it. Blank fillers compute nothing and, unless they are summaries, are not
// counted as data.
void TRpCustomBand::DoPrint() {
  const bool useGreenBar = greenBarPrint_ && greenBarState_;
  // Flips after useGreenBar was read, so the first printing keeps the band's own colour.
  if (greenBarPrint_) greenBarState_ = !greenBarState_;
  const TRpColorState color = SaveColorState();
  if (useGreenBar) SetColor(greenBarColor_);
  try {
    const bool computeIt = bandType_ == btDetail && IsComputable() && !IsBlankRecord();
    const bool countIt = computeIt || bandType_ == btSummary;
    if (computeIt) TRpCustomSite::ComputeDetail(this);
    TRpCustomSite::DoPrint();
    if (computeIt) RequestParentPager()->ComputeDetail(this);
    if (countIt) CountDataBand();
  } catch (...) {
    // The colour is restored on failure too, or the green bar would stay as the band's own colour.
    if (useGreenBar) RestoreColorState(color);
    throw;
  }
  if (useGreenBar) RestoreColorState(color);
}

// Runs in three steps: honour breaks asked for beforehand, drop to the bottom row if the band
// belongs there, then copy the surface in slices. For example, a band 100 high with room for 40
// and a free row at 36 prints rows 0 to 36, moves to the next page and prints the other 64.
void TRpCustomBand::FlushSurface() {
  TRpCustomPager* report = RequestParentReportControl()->AsPagerControl();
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
        // GoSummaryRow also answers false when the row is already exactly right, so the second
        // test singles out a row that has passed the summary's place. Only then is a new page
        // needed.
        if (!pager->GoSummaryRow() && pager->RelativePagerRow() > pager->GetRelativeSummaryRow(true)) {
          pager->InternalNewPage(this, !pager->CanBreakPage());
          pager->GoSummaryRow();
        }
        break;
      case btFooter: pager->GoFooterRow(); break;
      default: break;
    }
  }

  FixPrintPosition();
  const int width = PrintSize().X;
  const int height = PrintSize().Y;
  // Column footers and footers print whole where they stand, since the room tests end at the rows
  // where they begin.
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
        slice = row - printed;
      } else if (mayBreak) {
        MoveToNextPage();
      }
    }
    // Read again for each slice, because MoveToNextPage changes it.
    const TPoint at = PrintPosition();
    const TRect source = Rect(0, printed, width, printed + slice);
    const TRect dest = Rect(at.X, at.Y, at.X + width, at.Y + slice);
    if (Enabled()) {
      parent->SetClipRect(dest);
      try {
        // The background is drawn for the whole band, shifted up by what is already printed and
        // clipped to this slice, so it continues across the pages instead of starting again on
        // each.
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
  // Only the last slice counts: the earlier ones stand on pages already closed. A band of height 0
  // skips the loop and adds 0.
  AdvancePagerRow(width, slice);
}

void TRpCustomBand::AfterSurfaceClose() {
  TRpCustomBandSet::AfterSurfaceClose();
  if (bandType_ == btDetail && IsComputable()) {
    TRpCustomPager* pager = RequestParentPager();
    pager->SetDetailsInSurface(pager->DetailsInSurface() + 1);
  }
  if (pageBreaking_ == pbAfterPrint) RequestParentReportControl()->AsPagerControl()->InvalidatePage();
}

void TRpCustomBand::Paint() {
  TRpCustomBandSet::Paint();
  const TRpCustomControl* report = ParentReportControl();
  if (!report || report->ReportShowsDesigners()) PaintDesignLabel(BandTypeName() + u" " + Name(), false);
}

// ---------------------------------------------------------------- pagers

TRpCustomPager::TRpCustomPager(TComponent* owner) : TRpCustomBandSet(owner) {
  SetAlign(faTop);
  SetAutoSizeDir(asHeightDir);
}

// Only at design time, and not while loading, are bands created or deleted. Otherwise just the set
// is stored, and the existing bands stay as they are.
void TRpCustomPager::SetAllowedBands(TRpAllowedBands value) {
  const TRpAllowedBands old = allowedBands_;
  allowedBands_ = value;
  if (!IsDesigning() || IsLoading()) return;
  for (int t = btHeader; t <= btFooter; ++t) {
    const auto type = static_cast<TRpBandType>(t);
    const bool now = (value & BandBit(type)) != 0;
    const bool before = (old & BandBit(type)) != 0;
    if (now && !before) AddBandOfType(type);
    else if (!now && before) RemoveBandOfType(type);
  }
}

TRpCustomBand* TRpCustomPager::AddBandOfType(TRpBandType type) {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* band = dynamic_cast<TRpCustomBand*>(Controls(i));
    if (band && band->BandType() == type) return band;
  }
  auto* band = new TRpBand(Owner());
  band->SetParent(this);
  // In a report every new band stacks from the top. In other pagers the detail fills the middle,
  // with the types after it held at the bottom.
  if (AsReportControl() || type < btDetail) band->SetAlign(faTop);
  else if (type == btDetail) band->SetAlign(faClient);
  else band->SetAlign(faBottom);
  band->SetBandType(type);
  band->SetHeight(20);
  band->SetName(UniqueControlName(band));
  return band;
}

void TRpCustomPager::RemoveBandOfType(TRpBandType type) {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* band = dynamic_cast<TRpCustomBand*>(Controls(i));
    if (band && band->BandType() == type) {
      delete band;
      return;
    }
  }
}

// Reading uses up the request, so call it once per decision.
bool TRpCustomPager::NewPageNeeded() {
  const bool needed = newPageNeeded_;
  newPageNeeded_ = false;
  return needed;
}

bool TRpCustomPager::MasterReportCanceled() const {
  const TRpCustomControl* report = MasterReportControl();
  return report && report->ReportCanceled();
}

// ---------------------------------------------------------------- rows

int TRpCustomPager::BandHeights(TRpBandType type, bool alignedToBottomOnly) const {
  int sum = 0;
  for (TRpCustomSite* site : sortedBands_.GetList(type)) {
    TRpCustomBand* band = site->AsBandControl();
    if (band && band->Visible() && (!alignedToBottomOnly || band->AlignToBottom())) sum += band->Height();
  }
  return sum;
}

// With the page bottom at 1000, a nested pager at 200, the report's bottom non-client width 10 and
// footer 30, the pager's own footer 20 and the report's column footer 16, the row is 1000 - 200 -
// 10 - 30 - 20 - 16 = 724. The pager's own column footers are left for
// GetRelativeColumnFooterRowNoSummary to subtract.
int TRpCustomPager::GetRelativeFooterRow(bool aligned) {
  (void)aligned;
  int row = RequestParentReportControl()->PrintOuterRect().Bottom - AbsolutePrintPosition().Y;
  for (TRpCustomPager* pager = this; pager; pager = pager->FindParentPager())
    row -= pager->PrintNonClientRect().Bottom + pager->BandHeights(btFooter);
  for (TRpCustomPager* pager = FindParentPager(); pager; pager = pager->FindParentPager())
    row -= pager->BandHeights(btColumnFooter);
  return row;
}

int TRpCustomPager::GetRelativeSummaryRow(bool aligned) {
  return GetRelativeFooterRow(aligned) - BandHeights(btSummary, true);
}

int TRpCustomPager::GetRelativeColumnFooterRowNoSummary(bool aligned) {
  return GetRelativeFooterRow(aligned) - BandHeights(btColumnFooter);
}

namespace {
// The row never moves up, as that would print over bands already placed.
bool MoveRowDown(int& row, int to) {
  if (row >= to) return false;
  row = to;
  return true;
}
}  // namespace

bool TRpCustomPager::GoFooterRow() {
  // An AutoTrunc area ends where its content ends, so its footer follows the last band directly.
  if (AutoTrunc()) return false;
  return MoveRowDown(relativePagerRow_, GetRelativeFooterRow(true));
}

bool TRpCustomPager::GoSummaryRow() { return MoveRowDown(relativePagerRow_, GetRelativeSummaryRow(true)); }

bool TRpCustomPager::GoColumnFooterRow() {
  return MoveRowDown(relativePagerRow_, GetRelativeColumnFooterRowNoSummary(true));
}

// ---------------------------------------------------------------- printing bands

TRpPrintBandResults TRpCustomPager::PrintBands(TRpBandType type) {
  const std::vector<TRpCustomSite*>& list = sortedBands_.GetList(type);
  if (list.empty()) return brNoBands;
  std::size_t i = 0;
  while (i < list.size()) {
    TRpCustomSite* site = list[i];
    // During a page break this runs again from inside the caller's own printing. Stopping here
    // leaves the caller, and what follows it, to the outer call, which goes on once the break is
    // done; otherwise the caller would print inside itself.
    if (site == newPageCaller_) return brStackExit;
    TRpCustomBand* band = site->AsBandControl();
    if (!band) {
      PrintSite(site);
      ++i;
      continue;
    }
    // A run: the band and the bands right after it with the same non-zero GroupIndex.
    std::size_t end = i + 1;
    if (band->GroupIndex() > 0) {
      while (end < list.size()) {
        TRpCustomBand* next = list[end]->AsBandControl();
        if (!next || next->GroupIndex() != band->GroupIndex()) break;
        ++end;
      }
    }
    const int copies = band->CarbonCopies();
    for (int copy = 0; copy < copies; ++copy) {
      for (std::size_t k = i; k < end; ++k) {
        TRpCustomBand* member = list[k]->AsBandControl();
        if (member == newPageCaller_) return brStackExit;
        member->SetCarbonIndex(copy);
        PrintBand(member);
      }
    }
    i = end;
  }
  sortedBands_.SetPrinted(type, true);
  return brPrinted;
}

// Bounds are saved first because sizing changes them, and the next record or copy must start from
// the design. They are restored in reverse order, also on an early return or an exception. The
// page break is checked before AdjustBounds, hence against the height before growth.
void TRpCustomPager::PrintBand(TRpCustomBand* band) {
  band->PushBoundsRect();
  PushChildrenBounds(band);
  TRpFinally restore([band] {
    PopChildrenBounds(band);
    band->PopBoundsRect();
  });
  if (!band->CheckPrintable()) return;
  if (!(band->Options() & boOptimisticPageBreak)) band->CheckPageBreak();
  band->AdjustBounds();
  band->Print();
  FireEvent(band->AfterPrint, band);
}

void TRpCustomPager::PrintSite(TRpCustomSite* site) {
  if (!site->CheckPrintable()) return;
  site->AdjustBounds();
  site->Print();
  FireEvent(site->AfterPrint, site);
}

// Runs each time the surface starts. ResetPage leaves the title's flag set, so the title is
// skipped on later pages of the same loop while headers and column headers print again.
void TRpCustomPager::PrintHeaders() {
  if (!Enabled()) return;
  for (TRpBandType type : {btHeader, btTitle, btColumnHeader}) {
    if (sortedBands_.GetPrinted(type)) continue;
    if (PrintBands(type) == brStackExit) return;
  }
  if (footerMeasuring_ == fmAfterHeader) MeasureFooters();
}

// A page that merely closes passes false and gets no summary; FinishPages passes true. The printed
// flags keep a type that is done from printing twice on one page.
void TRpCustomPager::PrintFooters(bool summarize) {
  if (!Enabled()) return;
  if (!sortedBands_.GetPrinted(btColumnFooter) && PrintBands(btColumnFooter) == brStackExit) return;
  if (summarize && !sortedBands_.GetPrinted(btSummary) && PrintBands(btSummary) == brStackExit) return;
  if (!sortedBands_.GetPrinted(btFooter)) PrintBands(btFooter);
}

void TRpCustomPager::PrintDetails() {
  if (footerMeasuring_ == fmBeforeDetail) MeasureFooters();
  // Groups go first and may move the skipper on by many records. Sub-details are reached through
  // the detail list, or through the list of whichever type their Positioning names.
  PrintPagers<TRpCustomGroup>();
  PrintBands(btDetail);
}

// Goes through the outer pagers too, because their footer heights also reduce the room
// GetRelativeFooterRow gives this pager.
void TRpCustomPager::MeasureFooters() {
  for (TRpCustomPager* pager = this; pager; pager = pager->FindParentPager())
    for (TRpBandType type : {btColumnFooter, btSummary, btFooter})
      for (TRpCustomSite* site : pager->sortedBands_.GetList(type))
        if (TRpCustomBand* band = site->AsBandControl()) band->MeasureHeight();
}

void TRpCustomPager::PrintCompletion() {
  pagerStatus_ |= psCompleting;
  TRpFinally restore([this] { pagerStatus_ &= ~static_cast<TRpPagerStatus>(psCompleting); });
  TRpCustomBand* band = nullptr;
  for (TRpCustomSite* site : sortedBands_.GetList(btDetail)) {
    TRpCustomBand* candidate = site->AsBandControl();
    // Only the first computable detail band with a Completion becomes the filler.
    if (candidate && candidate->Completion() != ctNone && candidate->IsComputable()) {
      band = candidate;
      break;
    }
  }
  if (!band) return;
  // Each filler must move the page on (the row, the detail count or the page itself); a band
  // that prints nothing or nothing high would otherwise fill forever.
  auto printFiller = [&](bool byRow) {
    const int row = relativePagerRow_, details = detailsInSurface_, page = pageSerial_;
    PrintBand(band);
    // A new page resets the row and the detail count, so comparing them would mean nothing; the
    // changed serial alone shows progress.
    if (page != pageSerial_) return true;
    return byRow ? relativePagerRow_ > row : detailsInSurface_ != details;
  };
  switch (band->Completion()) {
    case ctFullPage:
      // With the row at 100, a filler 20 high and the limit at 165, fillers leave the row at 120,
      // 140 and 160, then 180 < 165 fails. MaxBands can end it sooner.
      while (relativePagerRow_ + band->Height() < GetRelativeColumnFooterRowNoSummary(true) &&
             !(maxBands_ > 0 && detailsInSurface_ >= maxBands_))
        if (!printFiller(true)) break;
      break;
    case ctMaxBands:
      while (detailsInSurface_ < maxBands_)
        if (!printFiller(false)) break;
      break;
    case ctMinBands:
      while (detailsInSurface_ < minBands_)
        if (!printFiller(false)) break;
      break;
    case ctNone: break;
  }
}

// ---------------------------------------------------------------- the loop and its pages

void TRpCustomPager::SortBands() {
  sortedBands_.Clear();
  for (TControl* child : SortedChildren()) {
    auto* site = dynamic_cast<TRpCustomSite*>(child);
    if (!site) continue;
    sortedBands_.Add(site);
    if (auto* pager = dynamic_cast<TRpCustomPager*>(site)) pager->SortBands();
  }
}

void TRpCustomPager::ResetSortedBands() {
  // Clears the title's flag as well, so each new loop prints its title once.
  sortedBands_.ResetAll();
  Initialize();
}

void TRpCustomPager::Initialize() {
  TRpCustomBandSet::Initialize();
  detailCount_ = 0;
  InitializePage();
}

void TRpCustomPager::InitializePage() {
  dataBandPrinted_ = 0;
  detailsInSurface_ = 0;
  // Any new page satisfies an earlier InvalidatePage, so the request does not cause a second
  // break.
  newPageNeeded_ = false;
  relativePagerRow_ = PrintNonClientRect().Top;
}

void TRpCustomPager::BeginDoc() {
  ResetSortedBands();
  FixPrintPosition();
}

// Fillers must come before the footers, which take the rows below them. Summaries and footers
// print before the surface closes, and their flags then keep SurfaceFinish from repeating them.
void TRpCustomPager::FinishPages() {
  PrintCompletion();
  PrintFooters(true);
  CloseSurface();
}

void TRpCustomPager::ComputeDetail(TRpCustomControl* caller) {
  TRpCustomBandSet::ComputeDetail(caller);
  ++detailCount_;
}

// False while the page holds no data, so a band too tall for any page cannot break pages forever.
// With ForceMinBands and MinBands 3, it also stays false while only 1 or 2 details are closed.
bool TRpCustomPager::CanBreakPage() const {
  return dataBandPrinted_ != 0 && !(forceMinBands_ && minBands_ > 0 && detailsInSurface_ < minBands_);
}

// Closes from the inside out and reopens from the outside in: this area must be on the parent's
// page before that page closes, and needs the parent's new row before it opens again.
void TRpCustomPager::InternalNewPage(TRpCustomControl* caller, bool moveOnly) {
  // Breaks can nest, so the previous caller is put back rather than cleared.
  TRpCustomControl* previous = newPageCaller_;
  newPageCaller_ = caller;
  TRpFinally restore([this, previous] { newPageCaller_ = previous; });
  TRpCustomPager* parent = FindParentPager();
  // The parent has other data on its page: this area is carried whole to the next one.
  if (IntegralHeight() && parent && dataBandPrinted_ < parent->DataBandPrinted()) moveOnly = true;
  if (!moveOnly) CloseSurface();
  if (parent) parent->InternalNewPage(caller, false);
  if (moveOnly) FixPrintPosition();
  else OpenSurface();
}

void TRpCustomPager::BeforeSurfaceOpen() {
  // Paired with PopBoundsRect in AfterSurfaceClose: each opening must be matched by one close.
  PushBoundsRect();
  InitializePage();
  sortedBands_.ResetPage();
  ++pageSerial_;
}

void TRpCustomPager::FixPrintPosition() {
  TRpCustomPager* parent = FindParentPager();
  if (!parent) {
    SetPrintPosition(Point(0, 0));
    SetPrintSize(Point(Width(), Height()));
    return;
  }
  SetPrintPosition(Point(Left(), parent->RelativePagerRow()));
  int height = Height();
  // An AutoTrunc area first gets all the height left above the outer footers; FitSurfaceSize later
  // cuts it to the rows used.
  if (AutoTrunc()) {
    height = RequestParentReportControl()->PrintOuterRect().Bottom - AbsolutePrintPosition().Y;
    for (TRpCustomPager* pager = parent; pager; pager = pager->FindParentPager())
      height -= pager->PrintNonClientRect().Bottom + pager->BandHeights(btFooter);
  }
  SetPrintSize(Point(Width(), height));
}

void TRpCustomPager::SurfaceStart() {
  TRpCustomBandSet::SurfaceStart();
  PrintHeaders();
}

void TRpCustomPager::SurfaceFinish() { PrintFooters(false); }

void TRpCustomPager::FitSurfaceSize() {
  relativePagerRow_ += PrintNonClientRect().Bottom;
  if (AutoTrunc()) SetPrintSize(Point(PrintSize().X, relativePagerRow_));
}

void TRpCustomPager::AfterSurfaceClose() {
  TRpCustomBandSet::AfterSurfaceClose();
  // The parent's row moves past this area by its final print height, so the next band or pager
  // lands below it.
  if (TRpCustomPager* parent = FindParentPager())
    parent->SetRelativePagerRow(parent->RelativePagerRow() + PrintSize().Y);
  PopBoundsRect();
}

// Looks at the report's data count, not the parent's, so nothing breaks while the report's page is
// still without data. If the parent may not break its own page, it only moves along with the
// pagers around it.
void TRpCustomPager::BreakBeforePrint() {
  if (pageBreaking_ != pbBeforePrint) return;
  if (RequestParentReportControl()->AsPagerControl()->DataBandPrinted() <= 0) return;
  if (TRpCustomPager* parent = FindParentPager()) parent->InternalNewPage(this, !parent->CanBreakPage());
  FixPrintPosition();
}

// ---------------------------------------------------------------- groups

TRpCustomGroup::TRpCustomGroup(TComponent* owner) : TRpCustomPager(owner) {
  SetAutoTrunc(true);
  SetHeight(64);
}

void TRpCustomGroup::SetDataFields(const String& value) {
  dataFields_ = value;
  // Fields and formula exclude each other. Setting an empty value clears nothing, so the order in
  // which the two are assigned does no harm.
  if (!value.empty()) dataFormula_.clear();
}

void TRpCustomGroup::SetDataFormula(const String& value) {
  dataFormula_ = value;
  if (!value.empty()) dataFields_.clear();
}

// A skipper fed by OnNeedData has no data set, so the key stays empty there and an enabled group
// needs OnGetBreak to break.
String TRpCustomGroup::GetKeyText() {
  TRpCustomSkipper* skipper = RequestParentSkipper();
  TDataSet* dataSet = skipper->DataSet();
  if (!dataSet || !dataSet->Active()) return String();
  if (!dataFormula_.empty()) return VarToStr(RequestParentReportControl()->ReportParse(this, dataFormula_));
  String key;
  std::size_t start = 0;
  // Empty names are skipped, so "A;;B" reads A and B. When no separator is left, end is the length
  // and start becomes length + 1, which ends the loop.
  while (start <= dataFields_.size()) {
    std::size_t end = dataFields_.find(u';', start);
    if (end == String::npos) end = dataFields_.size();
    const String name = dataFields_.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    TField* field = dataSet->FindField(name);
    if (!field) throw Exception(LocaleStrings.LS_NotFoundStr + u": " + Name() + u".DataField \"" + name + u"\"");
    key += field->AsString();
  }
  return key;
}

// Has a side effect: the new key replaces the old one, so asking twice for the same record gives
// true, then false. A disabled group asks its parent, which updates the parent's key and broken
// flag.
bool TRpCustomGroup::CheckBreak() {
  bool breakIt = false;
  if (Enabled()) {
    if (OnGetBreak) {
      OnGetBreak(this, breakIt);
    } else {
      const String key = GetKeyText();
      breakIt = key != lastKey_;
      lastKey_ = key;
    }
  } else if (TRpCustomGroup* parent = FindParentGroup()) {
    breakIt = parent->CheckBreak();
  }
  broken_ = breakIt;
  return breakIt;
}

void TRpCustomGroup::ComputeDetail(TRpCustomControl* caller) {
  TRpCustomPager::ComputeDetail(caller);
  if (TRpCustomPager* parent = FindParentPager()) parent->ComputeDetail(caller);
}

// Moves the parent skipper's cursor, not one of its own. The first record is not tested for a
// break, as its key was only just taken.
void TRpCustomGroup::DoPrint() {
  BreakBeforePrint();
  BeginDoc();
  lastKey_ = GetKeyText();
  TRpCustomSkipper* skipper = RequestParentSkipper();
  bool first = true;
  while (!skipper->DataEof() && !MasterReportCanceled()) {
    broken_ = false;
    if (!first && CheckBreak()) break;
    first = false;
    skipper->SetRecordMoved(false);
    PrintDetails();
    // A disabled group inside may have called CheckBreak on this one during PrintDetails. The key
    // is then already replaced, so the next CheckBreak would miss the change; the flag keeps it.
    if (broken_) break;
    // An inner group may have moved the cursor already; moving again would skip a record.
    if (!skipper->RecordMoved()) skipper->DataNext();
  }
  EndDoc();
  if (PageBreaking() == pbAfterPrint) RequestParentReportControl()->AsPagerControl()->InvalidatePage();
}

void TRpCustomGroup::Paint() {
  TRpCustomPager::Paint();
  const TRpCustomControl* report = ParentReportControl();
  if (!report || report->ReportShowsDesigners()) PaintDesignLabel(u"Group " + Name(), false);
}

// ---------------------------------------------------------------- skippers

TRpCustomSkipper::TRpCustomSkipper(TComponent* owner) : TRpCustomPager(owner) {}

void TRpCustomSkipper::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  // Leaves the old source's notification list before joining the new one, so that only the current
  // source reports its removal.
  if (dataSource_) dataSource_->RemoveFreeNotification(this);
  dataSource_ = value;
  if (value) value->FreeNotification(this);
}

void TRpCustomSkipper::Notification(TComponent* component, TOperation operation) {
  TRpCustomPager::Notification(component, operation);
  if (operation == opRemove && component == dataSource_) dataSource_ = nullptr;
}

TDataSet* TRpCustomSkipper::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

int TRpCustomSkipper::DataCount() {
  if (OnDataCount) {
    int count = 0;
    OnDataCount(this, count);
    return count;
  }
  TDataSet* dataSet = DataSet();
  if (!dataSet || !dataSet->Active()) return 0;
  const TBookmark bookmark = dataSet->Bookmark();
  // Without a bookmark there is no way back, so the count is taken where the cursor stands.
  if (bookmark.empty()) return dataSet->RecordCount();
  TRpFinally back([dataSet, &bookmark] {
    try {
      dataSet->GotoBookmark(bookmark);
    } catch (...) {  // a record that went away leaves the cursor where the count put it
    }
  });
  // Going to the end first lets a data set that counts records as it reads them give the full
  // number.
  dataSet->Last();
  return dataSet->RecordCount();
}

// A data source takes precedence: if its data set is missing or closed the answer is false, and
// OnNeedData is not asked. For the event, move has no effect; each call asks for one more record.
bool TRpCustomSkipper::FetchRecord(bool move) {
  bool has = false;
  if (dataSource_) {
    TDataSet* dataSet = dataSource_->DataSet();
    if (dataSet && dataSet->Active()) {
      if (move) dataSet->Next();
      has = !dataSet->Eof();
    }
  } else if (OnNeedData) {
    OnNeedData(this, has);
  }
  return has;
}

// Repeats until a record is accepted or the end comes. OnDataRecord also fires at the end and may
// change the end flag.
void TRpCustomSkipper::TakeRecord(bool first) {
  for (bool firstPass = first;; firstPass = false) {
    bool has;
    if (!firstPass && (recordAction_ == raUseAndRetain || recordAction_ == raBlankAndRetain)) {
      has = true;  // the record stays
    } else if (firstPass && first) {
      TDataSet* dataSet = DataSet();
      if (dataSource_ && dataSet && dataSet->Active() && recordRange_ == rrAllRecords) dataSet->First();
      has = FetchRecord(false);
    } else {
      has = FetchRecord(true);
    }
    if (!first && recordRange_ == rrCurrentOnly) has = false;
    // With RangeCount 3, RecNo 1 to 3 pass and 4 ends the loop. Ignored and retained records do
    // not raise RecNo, so they use up none of the range.
    if (recordRange_ == rrNextN && recNo_ > rangeCount_) has = false;
    dataEof_ = !has;
    // Back to the default before each event, so a handler's answer holds for one pass only.
    recordAction_ = raUseIt;
    FireEvent(OnDataRecord, this, recNo_, copyNo_, dataEof_, recordAction_);
    if (dataEof_ || recordAction_ != raIgnoreIt) return;
  }
}

void TRpCustomSkipper::DataFirst() {
  recNo_ = 1;
  copyNo_ = 1;
  TakeRecord(true);
  recordMoved_ = false;
}

// If the handler answers raUseAndRetain twice at RecNo 5 and then raUseIt, the passes are 5/1, 5/2
// and 5/3 (RecNo/CopyNo), followed by 6/1. A blank retained record keeps RecNo and sets CopyNo to
// 1.
void TRpCustomSkipper::DataNext() {
  if (recordAction_ == raUseAndRetain) ++copyNo_;
  else copyNo_ = 1;
  if (recordAction_ == raUseIt) ++recNo_;
  TakeRecord(false);
  // Tells the loops around the caller that the cursor has moved, so that one pass does not move it
  // twice.
  recordMoved_ = true;
}

void TRpCustomSkipper::DoPrint() {
  BreakBeforePrint();
  BeginDoc();
  DataFirst();
  while (!dataEof_ && !MasterReportCanceled()) {
    recordMoved_ = false;
    PrintDetails();
    // A group printed by PrintDetails leaves the cursor on the record that broke it, which is the
    // next one to print, so the loop moves only when nobody else did.
    if (!recordMoved_) DataNext();
  }
  EndDoc();
  if (PageBreaking() == pbAfterPrint) RequestParentReportControl()->AsPagerControl()->InvalidatePage();
}

// ---------------------------------------------------------------- sub-details

TRpCustomSubDetail::TRpCustomSubDetail(TComponent* owner) : TRpCustomSkipper(owner) {
  SetAutoTrunc(true);
  SetHeight(64);
}

void TRpCustomSubDetail::SetPositioning(TRpBandType value) {
  if (value == positioning_) return;
  positioning_ = value;
  // AlignRank follows Positioning: under btDetail it is 41, just after the detail bands' 40.
  Realign();
}

void TRpCustomSubDetail::Paint() {
  TRpCustomSkipper::Paint();
  const TRpCustomControl* report = ParentReportControl();
  if (!report || report->ReportShowsDesigners()) PaintDesignLabel(u"SubDetail " + Name(), false);
}

// ---------------------------------------------------------------- sorted bands

void TRpSortedBands::Add(TRpCustomSite* site) {
  TRpBandType type = btDetail;
  if (!site || !site->SortedBandType(type)) return;
  auto& list = lists_[type];
  // Strictly greater, so sites with equal tops keep the order they were added in: adding Top 20 to
  // 0, 20, 40 puts it between 20 and 40.
  auto at = std::find_if(list.begin(), list.end(), [site](const TRpCustomSite* s) { return s->Top() > site->Top(); });
  list.insert(at, site);
}

void TRpSortedBands::Clear() {
  for (auto& list : lists_) list.clear();
}

void TRpSortedBands::ResetAll() { printed_.fill(false); }

void TRpSortedBands::ResetPage() {
  for (int t = 0; t < RpBandTypeCount; ++t)
    if (t != btTitle) printed_[t] = false;
}
