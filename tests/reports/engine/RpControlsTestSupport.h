/*
 * Lets tests steer layout and printing through plain public fields in place of a real report,
 * skipper and bands. A test sets fields such as preparing or detailCount, and the engine reads
 * them back through the virtual queries overridden here. The probe and the counting panel still
 * defer to their base classes, so they can show how often the engine asks for a size or a layout.
 */
#pragma once
// Report controls for the control, persistents and site tests: a leaf control with a chosen
// natural size, and stand-ins answering the report and skipper queries (their role pointers are
// markers only, never used as objects).
#include "reports/engine/RpControls.h"
#include "reports/engine/RpSites.h"

class TProbeControl : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TProbeControl)
  using TRpCustomControl::TRpCustomControl;
  using TRpCustomControl::BeforePrint;
  using TRpCustomControl::BeforeText;
  using TRpCustomControl::CanSetWidth;

  // The size AutoSize gives.
  TPoint natural;
  int computeCalls = 0;
  // Counts calls made with AutoSize off too. The chosen natural size is returned only with
  // AutoSize on; otherwise the base class decides.
  TPoint ComputeSize() override {
    ++computeCalls;
    return AutoSize() ? natural : TRpCustomControl::ComputeSize();
  }
};

// A panel counting its layouts.
class TCountingPanel : public TRpPanel {
 public:
  DARUZ_CLASS_NAME(TCountingPanel)
  using TRpPanel::TRpPanel;
  int realigns = 0;
  // The count goes up before the base lays out, so a layout that re-enters this method is counted
  // as well.
  void RealignControls() override {
    ++realigns;
    TRpPanel::RealignControls();
  }
};

class TStubReport : public TRpCustomSite {
 public:
  DARUZ_CLASS_NAME(TStubReport)
  using TRpCustomSite::TRpCustomSite;
  bool preparing = false;
  bool fullFeature = true;
  TStubReport* prior = nullptr;
  TStubReport* next = nullptr;
  TDateTime dateTime = 0;
  int pageNumber = 0;
  String title;
  String lastPageMacro = u"LastPageNumber";
  bool atStart = true;
  bool closing = false;
  TRpCustomReport* AsReportControl() override { return reinterpret_cast<TRpCustomReport*>(this); }
  bool ReportPreparing() const override { return preparing; }
  bool ReportFullFeature() const override { return fullFeature; }
  TRpCustomControl* ReportPrior() const override { return prior; }
  TRpCustomControl* ReportNext() const override { return next; }
  TDateTime ReportDateTime() const override { return dateTime; }
  int ReportPageNumber() const override { return pageNumber; }
  String ReportTitle() const override { return title; }
  String ReportLastPageNumberMacro() const override { return lastPageMacro; }
  bool ReportAtStart() const override { return atStart; }
  bool ReportClosing() const override { return closing; }
  // The text "hide" refuses printing and is left unchanged. Any other text gets the control's name
  // appended, so "5" on a control named r becomes "5 (r)", which shows both that the filter ran
  // and for which control.
  void ReportFilterText(TRpCustomControl* control, String& text, bool& printIt) override {
    if (text == u"hide") printIt = false;
    else text += u" (" + control->Name() + u")";
  }
};

class TStubSkipper : public TRpCustomSite {
 public:
  DARUZ_CLASS_NAME(TStubSkipper)
  using TRpCustomSite::TRpCustomSite;
  bool blank = false;
  int detailCount = 0;
  int recNo = 0;
  int copyNo = 0;
  TRpCustomPager* AsPagerControl() override { return reinterpret_cast<TRpCustomPager*>(this); }
  TRpCustomSkipper* AsSkipperControl() override { return reinterpret_cast<TRpCustomSkipper*>(this); }
  bool SkipperBlanksRecord() const override { return blank; }
  int PagerDetailCount() const override { return detailCount; }
  int SkipperRecNo() const override { return recNo; }
  int SkipperCopyNo() const override { return copyNo; }
};

// A site standing for a band of a type, for the band lists and the layout order.
class TStubBand : public TRpCustomSite {
 public:
  DARUZ_CLASS_NAME(TStubBand)
  TStubBand(TComponent* owner, TRpBandType type, int groupIndex = 0)
      : TRpCustomSite(owner), type_(type), groupIndex_(groupIndex) {}
  TRpCustomBand* AsBandControl() override { return reinterpret_cast<TRpCustomBand*>(this); }
  bool SortedBandType(TRpBandType& type) const override {
    type = type_;
    return true;
  }
  bool BandGroupIndex(int& index) const override {
    index = groupIndex_;
    return true;
  }
  // Ranks follow the order of the band type values in steps of ten: value 0 gives 10, value 1
  // gives 20. The group index plays no part, so two stubs of one type have equal ranks.
  int AlignRank() const override { return (type_ + 1) * 10; }
  int BandCarbonIndex() const override { return carbonIndex; }
  int carbonIndex = 0;

 private:
  TRpBandType type_;
  int groupIndex_;
};
