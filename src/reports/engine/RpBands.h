#pragma once
// Bands: the horizontal strips of a report (page header, title, column header, detail, column
// footer, summary, page footer) that their pager prints as a whole at its current row. A band
// is a site: it prints its controls onto its own surface, then copies that surface onto its
// pager's page, cut into slices across pages when it does not fit, after breaking the page
// when the pager asks for it (page breaking, maximum bands per page, an invalidated page).
// Carbon copies print a band several times per record; bands sharing a GroupIndex print their
// copies together.
//
// TRpCustomBandSet is the common base of bands and pagers: both print their leaf controls when
// their surface opens and keep the list of band sets opened inside them.
//
// Geometry is report pixels (96 per inch, y downwards). Controls belong to the main thread.
#include <functional>
#include <vector>

#include "reports/engine/RpSites.h"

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
