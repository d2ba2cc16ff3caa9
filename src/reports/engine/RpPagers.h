#pragma once
// Pagination: bands and the pagers that print them.
//
// Bands are the horizontal strips of a report (page header, title, column header, detail,
// column footer, summary, page footer) that their pager prints as a whole at its current row.
// A band is a site: it prints its controls onto its own surface, then copies that surface onto
// its pager's page, cut into slices across pages when it does not fit, after breaking the page
// when the pager asks for it (page breaking, maximum bands per page, an invalidated page).
// Carbon copies print a band several times per record; bands sharing a GroupIndex print their
// copies together. TRpCustomBandSet is the common base of bands and pagers: both print their
// leaf controls when their surface opens and keep the list of band sets opened inside them.
//
// A pager keeps the state of the current page of its own area (the row where the next band
// goes, the bands and data bands printed on it), a table of its bands sorted by type and
// design position, and prints its headers, details, footers and page completion, asking its
// parent pager for a new page when its area is full. A group prints the details of one run of
// records with equal key, with its own headers and footers; a skipper walks records, over a
// data source or over events; a sub-detail is a skipper inside a report or another skipper,
// printed where its Positioning places it. The report (RpReport.h) is the outermost skipper.
//
// Rows are report pixels in the pager's own coordinates (y downwards). Each pager's surface is
// opened by the first band that prints inside it and closed at a page break or at the end of
// its loop, when it is copied onto its parent's surface. Controls belong to the main thread.
#include <array>
#include <functional>
#include <vector>

#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpSites.h"

class TDataSource;
class TDataSet;

enum TRpPageBreaking { pbNone, pbBeforePrint, pbAfterPrint };
enum TRpCompletionType { ctNone, ctFullPage, ctMaxBands, ctMinBands };
enum TRpBandOption : unsigned { boOptimisticPageBreak = 1u << 0 };
using TRpBandOptions = unsigned;

using TRpOnDetailComputeEvent = std::function<void(TObject* sender, bool& computeIt)>;

// "Header", "Title", "ColumnHeader", "Detail", "ColumnFooter", "Summary", "Footer".
String BandTypeNameOf(TRpBandType type);

class TRpCustomBandSet : public TRpCustomSite {
 public:
  DARUZ_CLASS_NAME(TRpCustomBandSet)
  explicit TRpCustomBandSet(TComponent* owner);

  // Pagers: keep the area whole on one page when possible. Bands: never cut between pages.
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool value) { integralHeight_ = value; }
  // How many times this band set stands in the list of its nearest enclosing band set (0 when
  // there is none).
  int BandSetCount() const;
  bool IsFirstBandSet() const { return BandSetCount() == 1; }

 protected:
  // Only while enabled: the leaf controls and panels decide and size themselves, then those
  // that may print print, each followed by its AfterPrint.
  void SurfaceStart() override;
  // Empties the list and joins that of the nearest enclosing band set.
  void AfterSurfaceOpen() override;
  void AfterSurfaceClose() override;
  // The nearest enclosing band set, or nullptr.
  TRpCustomBandSet* ParentBandSet() const;

 private:
  bool integralHeight_ = false;
  // Band sets opened inside this one since its surface last opened (not owned).
  std::vector<TRpCustomBandSet*> bandSets_;
};

class TRpCustomBand : public TRpCustomBandSet {
 public:
  DARUZ_CLASS_NAME(TRpCustomBand)
  // A detail band, aligned faTop, AutoExpand on, growing in height only, 185 x 16 pixels.
  explicit TRpCustomBand(TComponent* owner);

  TRpBandType BandType() const { return bandType_; }
  // Realigns the siblings (bands are ordered by type) and repaints.
  void SetBandType(TRpBandType value);
  bool Computable() const { return computable_; }
  void SetComputable(bool value) { computable_ = value; }
  TRpPageBreaking PageBreaking() const { return pageBreaking_; }
  void SetPageBreaking(TRpPageBreaking value) { pageBreaking_ = value; }
  TRpCompletionType Completion() const { return completion_; }
  void SetCompletion(TRpCompletionType value) { completion_ = value; }
  bool AlignToBottom() const { return alignToBottom_; }
  void SetAlignToBottom(bool value) { alignToBottom_ = value; }
  // Values below 1 become 1. With a GroupIndex above 0 the other bands of the parent with that
  // GroupIndex take the same count.
  int CarbonCopies() const { return carbonCopies_; }
  void SetCarbonCopies(int value);
  // The copy being printed (0-based), set by the pager.
  int CarbonIndex() const { return carbonIndex_; }
  void SetCarbonIndex(int value) { carbonIndex_ = value; }
  // Negative values become 0. A value above 0 takes the CarbonCopies of the first other band of
  // the parent with that GroupIndex.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  TRpBandOptions Options() const { return options_; }
  void SetOptions(TRpBandOptions value) { options_ = value; }
  // Every second printing of the band uses GreenBarColor as its colour.
  bool GreenBarPrint() const { return greenBarPrint_; }
  void SetGreenBarPrint(bool value) { greenBarPrint_ = value; }
  TColor GreenBarColor() const { return greenBarColor_; }
  void SetGreenBarColor(TColor value) { greenBarColor_ = value; }
  // The pager is printing its completion bands.
  bool Completing() const;

  // Computable after OnCompute (which starts with Computable and may change it).
  bool IsComputable();
  // A detail or summary band that is not printing blank.
  bool IsDataBand() const;
  // The pager has a MaxBands and this detail would exceed it (not while completing).
  bool MaxBandsReached() const;
  // Every enclosing pager counts one more data band on its page.
  void CountDataBand();
  // Before the band is sized (unless boOptimisticPageBreak): a band other than a column footer
  // or footer that does not fit, and must not be cut (IntegralHeight, or less room than its
  // minimum height), goes to the next page first. A page on which no data band has printed is
  // not abandoned for it: the band stays.
  void CheckPageBreak();
  // The room below the pager's row: up to the footer row for a summary, the column footers for
  // any other band.
  virtual bool HeightFits(int height, int& room);
  // After the band's last slice: the pager's row grows by height.
  virtual void AdvancePagerRow(int width, int height);
  // The pager breaks the page and the band is placed on the new one.
  virtual void MoveToNextPage();
  virtual String BandTypeName() const { return BandTypeNameOf(bandType_); }

  // ---- roles
  TRpCustomBand* AsBandControl() override { return this; }
  int BandCarbonIndex() const override { return carbonIndex_; }
  bool BandGroupIndex(int& groupIndex) const override {
    groupIndex = groupIndex_;
    return true;
  }
  bool SortedBandType(TRpBandType& type) const override {
    type = bandType_;
    return true;
  }
  int AlignRank() const override { return (bandType_ + 1) * 10; }

  TRpOnDetailComputeEvent OnCompute;

 protected:
  // Green bar, detail computation, the site's print, the pager's detail computation and the
  // count of data bands.
  void DoPrint() override;
  // At the pager's row with the band's own size.
  void FixPrintPosition() override;
  // The band copied onto the pager's page, slice by slice, breaking pages as needed.
  void FlushSurface() override;
  // Counts a closed detail band on the pager's page; pbAfterPrint invalidates the report's page.
  void AfterSurfaceClose() override;
  void Paint() override;
  // A page break asked for before or while the band is placed goes ahead only when the band's
  // pager, or a pager around it, may break its page.
  bool PageMayBreak() const;

 private:
  TRpBandType bandType_ = btDetail;
  bool computable_ = true;
  TRpPageBreaking pageBreaking_ = pbNone;
  TRpCompletionType completion_ = ctNone;
  bool alignToBottom_ = false;
  int carbonCopies_ = 1;
  int carbonIndex_ = 0;
  int groupIndex_ = 0;
  TRpBandOptions options_ = 0;
  bool greenBarPrint_ = false;
  TColor greenBarColor_ = static_cast<TColor>(0xE5E5E5);
  bool greenBarState_ = false;
};

class TRpBand : public TRpCustomBand {
 public:
  DARUZ_CLASS_NAME(TRpBand)
  using TRpCustomBand::TRpCustomBand;
  using TRpCustomControl::BeforePrint;
};

// Sets of band types, bit n for the type of ordinal n.
using TRpAllowedBands = unsigned;
constexpr TRpAllowedBands BandBit(TRpBandType type) { return 1u << type; }

enum TRpFooterMeasuring { fmNone, fmAfterHeader, fmBeforeDetail };
enum TRpPagerStatusType : unsigned { psCompleting = 1u << 0 };
using TRpPagerStatus = unsigned;
enum TRpPrintBandResults { brNoBands, brPrinted, brStackExit };
enum TRpRecordRange { rrAllRecords, rrCurrentOnly, rrUntilEof, rrNextN };
enum TRpRecordAction { raUseIt, raIgnoreIt, raUseAndRetain, raBlankAndRetain };

using TRpOnGetBreakEvent = std::function<void(TObject* sender, bool& breakIt)>;
using TRpOnDataCountEvent = std::function<void(TObject* sender, int& dataCount)>;
using TRpOnNeedDataEvent = std::function<void(TObject* sender, bool& moreData)>;
using TRpOnDataRecordEvent =
    std::function<void(TObject* sender, int recNo, int copyNo, bool& eof, TRpRecordAction& recordAction)>;

// A pager's bands by band type, each list in order of design position, with a Printed flag per
// type. Sites are not owned.
class TRpSortedBands {
 public:
  // A band under its BandType, a sub-detail under its Positioning, before the first of that
  // type whose Top is greater (equal tops keep the order they were added in); any other site is
  // ignored.
  void Add(TRpCustomSite* site);
  void Clear();
  // Every Printed flag cleared / all but btTitle's.
  void ResetAll();
  void ResetPage();
  const std::vector<TRpCustomSite*>& GetList(TRpBandType type) const { return lists_[type]; }
  bool GetPrinted(TRpBandType type) const { return printed_[type]; }
  void SetPrinted(TRpBandType type, bool value) { printed_[type] = value; }

 private:
  std::array<std::vector<TRpCustomSite*>, RpBandTypeCount> lists_;
  std::array<bool, RpBandTypeCount> printed_{};
};

class TRpCustomPager : public TRpCustomBandSet {
 public:
  DARUZ_CLASS_NAME(TRpCustomPager)
  // Aligned faTop, growing in height only.
  explicit TRpCustomPager(TComponent* owner);

  // At design time adding a type creates a band of it and removing one deletes the band.
  TRpAllowedBands AllowedBands() const { return allowedBands_; }
  void SetAllowedBands(TRpAllowedBands value);
  // The most and the fewest detail bands per page; 0 means no limit.
  int MaxBands() const { return maxBands_; }
  void SetMaxBands(int value) { maxBands_ = value; }
  int MinBands() const { return minBands_; }
  void SetMinBands(int value) { minBands_ = value; }
  // The page may not break before MinBands details are on it.
  bool ForceMinBands() const { return forceMinBands_; }
  void SetForceMinBands(bool value) { forceMinBands_ = value; }
  TRpPageBreaking PageBreaking() const { return pageBreaking_; }
  void SetPageBreaking(TRpPageBreaking value) { pageBreaking_ = value; }
  TRpFooterMeasuring FooterMeasuring() const { return footerMeasuring_; }
  void SetFooterMeasuring(TRpFooterMeasuring value) { footerMeasuring_ = value; }

  // ---- page state
  int RelativePagerRow() const { return relativePagerRow_; }
  void SetRelativePagerRow(int value) { relativePagerRow_ = value; }
  // Detail bands closed on the current page.
  int DetailsInSurface() const { return detailsInSurface_; }
  void SetDetailsInSurface(int value) { detailsInSurface_ = value; }
  // Detail and summary bands printed on the current page by this pager and those inside it.
  int DataBandPrinted() const { return dataBandPrinted_; }
  void SetDataBandPrinted(int value) { dataBandPrinted_ = value; }
  // Detail computations since the last Initialize.
  int DetailCount() const { return detailCount_; }
  // Answers the flag InvalidatePage set, and clears it.
  bool NewPageNeeded();
  TRpPagerStatus PagerStatus() const { return pagerStatus_; }
  TRpSortedBands& SortedBands() { return sortedBands_; }
  // Counts the pages this pager opened (a changed value tells a band that a page broke).
  int PageSerial() const { return pageSerial_; }

  // ---- rows in the pager's own coordinates (aligned has no effect)
  // Where the footers of this pager begin: the report's page bottom less this pager's absolute
  // position, the bottom non-client widths and footers of this pager and the pagers around it,
  // and the column footers of the pagers around it.
  int GetRelativeFooterRow(bool aligned);
  // The footer row less this pager's visible summaries that align to the bottom.
  int GetRelativeSummaryRow(bool aligned);
  // The footer row less this pager's visible column footers.
  int GetRelativeColumnFooterRowNoSummary(bool aligned);
  // Move the row down to the footer, summary or column-footer row when it is above it; true
  // when it moved. GoFooterRow never moves a pager with AutoTrunc.
  bool GoFooterRow();
  bool GoSummaryRow();
  bool GoColumnFooterRow();

  // ---- printing
  // The bands of one type in order, carbon-copy runs together; stops at the band that asked for
  // the page break in progress.
  TRpPrintBandResults PrintBands(TRpBandType type);
  // The band from its designed bounds: CheckPrintable, CheckPageBreak (unless optimistic),
  // AdjustBounds, Print and AfterPrint; the bounds of the band and its controls restored.
  void PrintBand(TRpCustomBand* band);
  // A nested pager: CheckPrintable, AdjustBounds, Print and AfterPrint.
  void PrintSite(TRpCustomSite* site);
  // Every direct child of class P, in child order, with PrintSite.
  template <class P>
  void PrintPagers();
  void PrintHeaders();
  void PrintFooters(bool summarize);
  void PrintDetails();
  // Fills the rest of the pager's last page with blank copies of its completion band.
  void PrintCompletion();
  // Re-measures the footer-side bands of this pager and of the pagers around it.
  void MeasureFooters();

  // ---- the loop
  void BeginDoc();
  void EndDoc() { FinishPages(); }
  // The page break from report code.
  void NewPage() { InternalNewPage(nullptr, false); }
  // The next data band starts a new page.
  void InvalidatePage() { newPageNeeded_ = true; }
  void Initialize() override;
  // Tells every child but caller, and counts one detail.
  void ComputeDetail(TRpCustomControl* caller) override;
  // Closes this pager's page (unless moveOnly), has the parent pager break its page and opens
  // the next one; with moveOnly the open area is only placed at the parent's new row (for the
  // report: no break at all). caller is the band or pager that asked, until this returns.
  void InternalNewPage(TRpCustomControl* caller, bool moveOnly);
  // A data band is on the page, and ForceMinBands does not hold it.
  bool CanBreakPage() const;
  // The band tables of this pager and of every pager inside it.
  void SortBands();
  void InitializePage();

  // ---- roles
  TRpCustomPager* AsPagerControl() override { return this; }
  bool PagerCompleting() const override { return (pagerStatus_ & psCompleting) != 0; }
  int PagerDetailCount() const override { return detailCount_; }

 protected:
  virtual void ResetSortedBands();
  // Completion, summaries and footers, then the last page closes.
  virtual void FinishPages();

  void BeforeSurfaceOpen() override;
  // Nested: at the parent's row, cut with AutoTrunc to what is left above the parent's footers.
  void FixPrintPosition() override;
  void SurfaceStart() override;
  void SurfaceFinish() override;
  // The row passes the bottom non-client width; AutoTrunc cuts the area to what it used.
  void FitSurfaceSize() override;
  // The parent pager's row grows by the print height.
  void AfterSurfaceClose() override;

  // The master report's Canceled.
  bool MasterReportCanceled() const;
  // Step 1 of a nested loop: pbBeforePrint breaks the parent's page once data is on it.
  void BreakBeforePrint();
  // Sum of the heights of the visible bands of a type in the table.
  int BandHeights(TRpBandType type, bool alignedToBottomOnly = false) const;

 private:
  // Design time: an existing child band of the type, else a new TRpBand of it (owned by the
  // pager's owner, 20 pixels high, named by UniqueControlName).
  TRpCustomBand* AddBandOfType(TRpBandType type);
  // Design time: frees the first child band of the type.
  void RemoveBandOfType(TRpBandType type);

  TRpAllowedBands allowedBands_ = 0;
  int maxBands_ = 0;
  int minBands_ = 0;
  bool forceMinBands_ = false;
  TRpPageBreaking pageBreaking_ = pbNone;
  TRpFooterMeasuring footerMeasuring_ = fmNone;
  int relativePagerRow_ = 0;
  int detailsInSurface_ = 0;
  int dataBandPrinted_ = 0;
  int detailCount_ = 0;
  bool newPageNeeded_ = false;
  TRpPagerStatus pagerStatus_ = 0;
  TRpSortedBands sortedBands_;
  TRpCustomControl* newPageCaller_ = nullptr;
  int pageSerial_ = 0;
};

template <class P>
void TRpCustomPager::PrintPagers() {
  // P is a kind of pager: only pagers need the cast.
  for (TControl* child : SortedChildren())
    if (TRpCustomControl* rc = AsRpControl(child); rc && rc->AsPagerControl())
      if (auto* pager = dynamic_cast<P*>(rc)) PrintSite(pager);
}

class TRpCustomGroup : public TRpCustomPager {
 public:
  DARUZ_CLASS_NAME(TRpCustomGroup)
  // AutoTrunc on, 64 pixels high.
  explicit TRpCustomGroup(TComponent* owner);

  // Field names separated by ";"; a non-empty value empties DataFormula.
  const String& DataFields() const { return dataFields_; }
  void SetDataFields(const String& value);
  // A formula of the report's parser; a non-empty value empties DataFields.
  const String& DataFormula() const { return dataFormula_; }
  void SetDataFormula(const String& value);

  // "" without a data set open in the parent skipper. The formula's value as text, else the
  // named fields' texts joined without separator; a field the data set lacks raises
  // LS_NotFoundStr, ": ", Name, ".DataField " and the name in double quotes.
  String GetKeyText();
  // Enabled: OnGetBreak, else the key differs from the last one (which becomes the new one);
  // disabled: the parent group's answer. Kept as the broken flag.
  bool CheckBreak();
  // Passed on to the parent pager too, so every enclosing level sees each detail.
  void ComputeDetail(TRpCustomControl* caller) override;

  TRpCustomGroup* AsGroupControl() override { return this; }
  int AlignRank() const override { return 32; }

  TRpOnGetBreakEvent OnGetBreak;

 protected:
  // One run of records with equal key of the parent skipper's loop; the record that breaks is
  // left to the enclosing loop.
  void DoPrint() override;
  void Paint() override;

 private:
  String dataFields_;
  String dataFormula_;
  String lastKey_;
  bool broken_ = false;
};

class TRpGroup : public TRpCustomGroup {
 public:
  DARUZ_CLASS_NAME(TRpGroup)
  using TRpCustomGroup::TRpCustomGroup;
  using TRpCustomControl::BeforePrint;
};

class TRpCustomSkipper : public TRpCustomPager {
 public:
  DARUZ_CLASS_NAME(TRpCustomSkipper)
  explicit TRpCustomSkipper(TComponent* owner);

  // The records to walk (not owned; forgotten when it goes).
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  TRpRecordRange RecordRange() const { return recordRange_; }
  void SetRecordRange(TRpRecordRange value) { recordRange_ = value; }
  int RangeCount() const { return rangeCount_; }
  void SetRangeCount(int value) { rangeCount_ = value; }

  bool DataEof() const { return dataEof_; }
  TRpRecordAction RecordAction() const { return recordAction_; }
  int RecNo() const { return recNo_; }
  int CopyNo() const { return copyNo_; }
  bool RecordMoved() const { return recordMoved_; }
  void SetRecordMoved(bool value) { recordMoved_ = value; }
  // The data source's data set, or nullptr.
  TDataSet* DataSet() const;

  // OnDataCount, else the record count of the open data set (the current record kept), else 0.
  virtual int DataCount();
  // The first record to use (RecNo and CopyNo 1): from the data set's first record under
  // rrAllRecords, else from the current one; or the first OnNeedData answer.
  virtual void DataFirst();
  // The next record to use: retained records stay, others move on.
  virtual void DataNext();

  TRpCustomSkipper* AsSkipperControl() override { return this; }
  bool SkipperBlanksRecord() const override { return recordAction_ == raBlankAndRetain; }
  int SkipperRecNo() const override { return recNo_; }
  int SkipperCopyNo() const override { return copyNo_; }

  TRpOnDataCountEvent OnDataCount;
  TRpOnNeedDataEvent OnNeedData;
  TRpOnDataRecordEvent OnDataRecord;

 protected:
  // The nested loop: its bands once per record, completion and footers at the end.
  void DoPrint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The loop of records from the current one: whether there is one (moving first when move).
  bool FetchRecord(bool move);
  // Fires OnDataRecord and repeats while it ignores records.
  void TakeRecord(bool first);

 private:
  TDataSource* dataSource_ = nullptr;
  TRpRecordRange recordRange_ = rrAllRecords;
  int rangeCount_ = 0;
  bool dataEof_ = true;
  TRpRecordAction recordAction_ = raUseIt;
  int recNo_ = 0;
  int copyNo_ = 0;
  bool recordMoved_ = false;
};

class TRpCustomSubDetail : public TRpCustomSkipper {
 public:
  DARUZ_CLASS_NAME(TRpCustomSubDetail)
  // AutoTrunc on, 64 pixels high.
  explicit TRpCustomSubDetail(TComponent* owner);

  // The band type of the parent's table under which the sub-detail prints.
  TRpBandType Positioning() const { return positioning_; }
  // Realigns the parent's children.
  void SetPositioning(TRpBandType value);

  TRpCustomSubDetail* AsSubDetailControl() override { return this; }
  bool SortedBandType(TRpBandType& type) const override {
    type = positioning_;
    return true;
  }
  int AlignRank() const override { return (positioning_ + 1) * 10 + 1; }

 protected:
  void Paint() override;

 private:
  TRpBandType positioning_ = btDetail;
};

class TRpSubDetail : public TRpCustomSubDetail {
 public:
  DARUZ_CLASS_NAME(TRpSubDetail)
  using TRpCustomSubDetail::TRpCustomSubDetail;
  using TRpCustomControl::BeforePrint;
};
