#pragma once
// TRpCustomControl: the base of every printable report element. A report control lives inside a
// site (RpSites.h) and never prints by itself: the site asks each child whether it prints
// (CheckPrintable), lets it take its size (AdjustBounds) and makes it draw (Print) onto the
// nearest site's page surface, in that site's coordinates. On top of a visual control it adds a
// caption rebuilt for every record while a report prepares, text alignment and layout, borders,
// automatic sizing, the report alignment and anchors that its site applies, holders (a control
// following the position or size of another), a friendly name for formulas and the lookup of
// the enclosing site, band, pager, group, skipper, report and page surface.
//
// Geometry is report pixels (96 per inch, y downwards). Controls belong to the main thread.
//
// Bands, pagers, groups, skippers, sub-details and the report are built on this class; they
// answer the role queries below (AsBandControl, PagerCompleting, ReportPreparing, ...) for
// themselves, and the base answers as a plain control.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Persistent.h"
#include "platform/Variant.h"
#include "platform/ui/Controls.h"
#include "reports/engine/RpMetaTypes.h"

class TRpBorders;
class TRpRealBounds;
class TRpGraphicSurface;
class TRpCustomSite;
class TRpCustomBand;
class TRpCustomPager;
class TRpCustomGroup;
class TRpCustomSkipper;
class TRpCustomSubDetail;
class TRpCustomReport;

// How the parent site places a child (27 values).
enum TRpControlAlign {
  faNone, faLeft, faTop, faRight, faBottom, faLeftMost, faRightMost, faClient, faLeftTop, faRightTop,
  faLeftBottom, faRightBottom, faCenter, faCenterLeft, faCenterTop, faCenterRight, faCenterBottom,
  faClientLeft, faClientTop, faClientRight, faClientBottom, faHeight, faWidth, faLeftOnly, faRightOnly,
  faTopOnly, faBottomOnly
};
inline constexpr int RpControlAlignCount = 27;

// Sets of alignments, one bit per value.
using TRpAlignSet = std::uint32_t;
constexpr TRpAlignSet AlignBit(TRpControlAlign align) { return TRpAlignSet{1} << align; }
constexpr bool InAligns(TRpAlignSet set, TRpControlAlign align) { return (set & AlignBit(align)) != 0; }
inline constexpr TRpAlignSet AllAligns = (TRpAlignSet{1} << RpControlAlignCount) - 1;
// Alignments that leave a control its own width / its own height.
inline constexpr TRpAlignSet FreeWidthAligns =
    AllAligns & ~(AlignBit(faTop) | AlignBit(faBottom) | AlignBit(faClient) | AlignBit(faClientTop) |
                  AlignBit(faClientBottom) | AlignBit(faWidth));
inline constexpr TRpAlignSet FreeHeightAligns =
    AllAligns & ~(AlignBit(faLeft) | AlignBit(faRight) | AlignBit(faLeftMost) | AlignBit(faRightMost) |
                  AlignBit(faClient) | AlignBit(faClientLeft) | AlignBit(faClientRight) | AlignBit(faHeight));

// How a held control follows its holder.
enum TRpHoldStyle { hsAsColumn, hsHorizontally, hsVertically, hsRelatively, hsCopyWidth, hsCopyHeight, hsCopySize };

// Sets as bits, bit n for the member of ordinal n.
enum TRpControlStateType : unsigned {
  stPrinting = 1u << 0,
  stAligningControls = 1u << 1,
  stAdjustingHoldeds = 1u << 2,
  stAdjustingBounds = 1u << 3,
  stExpandingParent = 1u << 4,
  stRestoringBounds = 1u << 5,
  stMeasuringHeights = 1u << 6,
};
using TRpControlState = unsigned;
enum TRpAutoSizeDirType : unsigned { asWidthDir = 1u << 0, asHeightDir = 1u << 1 };
using TRpAutoSizeDirSet = unsigned;
enum TRpControlBehaviorType : unsigned { beSiteExpander = 1u << 0 };
using TRpControlBehavior = unsigned;
enum TRpControlAnchorsType : unsigned { fkLeft = 1u << 0, fkTop = 1u << 1, fkRight = 1u << 2, fkBottom = 1u << 3 };
using TRpControlAnchors = unsigned;

// The band types, in the order pagers print them.
enum TRpBandType { btHeader, btTitle, btColumnHeader, btDetail, btColumnFooter, btSummary, btFooter };
inline constexpr int RpBandTypeCount = 7;

using TRpAfterPrintEvent = TNotifyEvent;
using TRpBeforePrintEvent = std::function<void(TObject* sender, bool& printIt)>;
using TRpBeforeTextEvent = std::function<void(TObject* sender, String& text, bool& printIt)>;

class TRpCustomControl : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomControl)
  explicit TRpCustomControl(TComponent* owner);
  ~TRpCustomControl() override;

  // ---- properties
  // While the parent report prepares: the caption of the current record; otherwise the stored
  // caption (at design time DefaultCaption when none is stored). Writing ends with AdjustBounds.
  String Caption() const;
  void SetCaption(const String& value);
  TRpControlAlign Align() const { return align_; }
  // A value other than faNone empties Anchors; the control is realigned.
  void SetAlign(TRpControlAlign value);
  TRpTextAlignment Alignment() const { return alignment_; }
  void SetAlignment(TRpTextAlignment value);
  TRpTextLayout Layout() const { return layout_; }
  void SetLayout(TRpTextLayout value);
  TRpControlAnchors Anchors() const { return anchors_; }
  // A non-empty set makes Align faNone (without realigning).
  void SetAnchors(TRpControlAnchors value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TRpAutoSizeDirSet AutoSizeDir() const { return autoSizeDir_; }
  void SetAutoSizeDir(TRpAutoSizeDirSet value);
  bool AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(bool value) { autoExpand_ = value; }
  bool AutoTrunc() const { return autoTrunc_; }
  void SetAutoTrunc(bool value) { autoTrunc_ = value; }
  TRpControlBehavior Behavior() const { return behavior_; }
  void SetBehavior(TRpControlBehavior value) { behavior_ = value; }
  TRpBorders* Borders() const { return borders_.get(); }
  TRpRealBounds* RealBounds() const { return realBounds_.get(); }
  // Setting a colour turns ParentColor off.
  void SetColor(TColor value);
  bool ParentColor() const { return parentColor_; }
  // On: the control takes its parent's colour now and whenever that changes.
  void SetParentColor(bool value);
  bool Transparent() const { return transparent_; }
  // Turning it on gives a report the colour white and any other control its parent's colour.
  void SetTransparent(bool value);
  const String& FriendlyName() const { return friendlyName_; }
  // Empty or equal to Name: cleared. Otherwise an identifier (letters, digits, "_", no leading
  // digit) that no report control of the same owner uses yet, this one included, in any case;
  // else an exception with LS_DuplicateNameStr (or LS_InvalidNameStr), a blank and the value in
  // double quotes. While loading an invalid name is cleared silently.
  void SetFriendlyName(const String& value);
  TRpCustomControl* Holder() const { return holder_; }
  // Records the offset from the new holder and follows it; a control never holds itself.
  void SetHolder(TRpCustomControl* value);
  TRpHoldStyle HoldStyle() const { return holdStyle_; }
  void SetHoldStyle(TRpHoldStyle value);
  TPoint HolderOffset() const { return holderOffset_; }
  void SetHolderOffset(TPoint value) { holderOffset_ = value; }
  TRpCustomControl* SecondHolder() const { return secondHolder_; }
  void SetSecondHolder(TRpCustomControl* value);
  TRpHoldStyle SecondHoldStyle() const { return secondHoldStyle_; }
  void SetSecondHoldStyle(TRpHoldStyle value);
  TPoint SecondHolderOffset() const { return secondHolderOffset_; }
  void SetSecondHolderOffset(TPoint value) { secondHolderOffset_ = value; }
  // Controls that have this one as a holder (not owned).
  const std::vector<TRpCustomControl*>& Holdeds() const { return holdeds_; }
  // A fixed size replaces every width and height given to SetBounds (the report's page size).
  TPoint FixedSize() const { return fixedSize_; }
  void SetFixedSize(TPoint value);
  bool SizeFixed() const { return sizeFixed_; }
  void SetSizeFixed(bool value);
  TRpControlState ControlState() const { return controlState_; }
  const TRect& OldBoundsRect() const { return oldBoundsRect_; }
  const TRect& PeekBoundsRect() const { return peekBoundsRect_; }
  // The result of the last CheckPrintable.
  bool CouldPrint() const { return couldPrint_; }
  // The id the control's page objects carry as their generator (unique per control).
  int GeneratorId() const { return generatorId_; }

  // ---- client area: the extent less, on each drawn border side, the border width plus one
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // Sets the bounds to rect widened by BorderWidthsRect.
  virtual void SetClientRect(const TRect& rect);
  void SetClientWidth(int value) { SetClientSize(Point(value, ClientHeight())); }
  void SetClientHeight(int value) { SetClientSize(Point(ClientWidth(), value)); }

  // ---- the print protocol, driven by the parent site
  // Visible, BeforePrint and the text events (the control's, then the report's OnFilterText)
  // decide; a printable control takes the text as its caption.
  virtual bool CheckPrintable();
  // The natural size; base: the current one.
  virtual TPoint ComputeSize();
  virtual void Initialize() {}
  // Once per detail record.
  virtual void ComputeDetail(TRpCustomControl* caller) { (void)caller; }
  // DoPrint with stPrinting set (cleared on every exit).
  void Print();
  // Takes the natural size, placed by Alignment and Layout (centred sizes made even).
  void AdjustBounds();
  // For a visible, measurable control: DoMeasureHeight and OnMeasureHeight, then AdjustBounds.
  void MeasureHeight();
  bool IsMeasurable() const;
  void PushBoundsRect();
  void PopBoundsRect();
  // The parent site lays out its children again (not while loading).
  void Realign();
  // Fixed size and holders applied; when the bounds change: the parent site may grow, the
  // parent realigns, the own children realign and held controls follow. Unchanged bounds still
  // realign the children and the held controls.
  void SetBounds(int left, int top, int width, int height) override;
  // Lays out the children (sites).
  virtual void RealignControls() {}
  // Gives each of these children of this control the height as one change: none of them grows
  // this control or has it lay out its children on its own (it keeps its size; the caller sizes
  // it); it lays them out once at the end.
  void SetChildHeights(const std::vector<TRpCustomControl*>& children, int height);
  // Ends the loading of a tree built in code whose components were marked with Loading: each
  // component of owner takes off its mark (a report control without a Loaded step of its own,
  // so that no site measures or lays itself out by itself; any other component runs its
  // Loaded), then this control lays out its children, and the sites inside theirs, once.
  void EndLoading(TComponent* owner);
  // A band dropped onto a band goes to that band's parent; bands and pagers go up past panels.
  void SetParent(TWinControl* parent) override;
  // Re-measures and repaints.
  void SetName(const String& newName) override;

  // ---- print geometry
  // Per side the border width when that side is drawn, else 0.
  virtual TRect BorderWidthsRect() const;
  // Per side the border width + 1 when that side is drawn, else 0: what an auto-sized leaf
  // control adds around its content.
  TRect BorderAllowanceRect() const;
  // The control's place on the surface of the nearest site.
  virtual TRect PrintOuterRect() const;
  virtual TRect PrintInnerRect() const;
  virtual TRect PrintExtentRect() const;
  virtual TRect ExtentRect() const;

  // ---- formulas
  // The control's value in formulas; base: the caption.
  virtual Variant ValueForExpression(const String& name);
  // A formula's assignment to the control; base: refused (false).
  virtual bool AssignFromExpression(const String& name, const Variant& value);

  // ---- the enclosing elements
  TRpCustomSite* FindParentSite() const;
  TRpCustomBand* FindParentBand() const;
  TRpCustomPager* FindParentPager() const;
  // None once a pager that is not a group is passed.
  TRpCustomGroup* FindParentGroup() const;
  // These two start with the control itself.
  TRpCustomSkipper* FindParentSkipper() const;
  TRpCustomReport* FindParentReport() const;
  // As the Find operations, else an exception: LS_NotFoundStr, ": ", Name and ".ParentPager"
  // (".ParentSkipper", ".ParentReport", ".ParentSurface").
  TRpCustomPager* RequestParentPager() const;
  TRpCustomSkipper* RequestParentSkipper() const;
  TRpCustomReport* RequestParentReport() const;
  TRpGraphicSurface* RequestParentSurface();
  // The surface the control draws on: the nearest site's.
  virtual TRpGraphicSurface* FindParentSurface();
  // The parent report followed back to the first of its composite chain / on to the last.
  TRpCustomReport* MasterReport() const;
  TRpCustomReport* LastReport() const;
  // The same, as controls (for the role queries).
  TRpCustomControl* ParentSiteControl() const;
  TRpCustomControl* ParentReportControl() const;
  TRpCustomControl* MasterReportControl() const;
  TRpCustomControl* LastReportControl() const;
  // The nearest band, pager or skipper as a control (the skipper's search starts with the
  // control itself, as FindParentSkipper's); nullptr when none.
  TRpCustomControl* ParentBandControl() const;
  TRpCustomControl* ParentPagerControl() const;
  // ParentReportControl, else the exception of RequestParentReport.
  TRpCustomControl* RequestParentReportControl() const;
  TRpCustomControl* ParentSkipperControl() const;
  // As FindParentBand, else an exception: LS_NotFoundStr, ": ", Name and ".ParentBand".
  TRpCustomBand* RequestParentBand() const;

  // ---- kinds, marked by the constructors of the classes built on this one (no cast needed)
  bool IsSiteKind() const { return (kinds_ & kSiteKind) != 0; }
  bool IsPanelKind() const { return (kinds_ & kPanelKind) != 0; }

  // ---- roles: answered by the classes built on this one
  virtual TRpCustomSite* AsSiteControl() { return nullptr; }
  virtual TRpCustomBand* AsBandControl() { return nullptr; }
  virtual TRpCustomPager* AsPagerControl() { return nullptr; }
  virtual TRpCustomGroup* AsGroupControl() { return nullptr; }
  virtual TRpCustomSkipper* AsSkipperControl() { return nullptr; }
  virtual TRpCustomSubDetail* AsSubDetailControl() { return nullptr; }
  virtual TRpCustomReport* AsReportControl() { return nullptr; }
  // A site: its own page surface.
  virtual TRpGraphicSurface* Surface() const { return nullptr; }
  // A site: its next RealignControls lays the children out again; InvalidateLayoutWithin the
  // same for every site inside it too.
  virtual void InvalidateLayout() {}
  virtual void InvalidateLayoutWithin() {}
  // A site: its next ClientRect is computed again (borders and margins tell their owner).
  virtual void ForgetClientRect() {}
  // A pager: its status holds psCompleting.
  virtual bool PagerCompleting() const { return false; }
  // A skipper: its RecordAction is raBlankAndRetain.
  virtual bool SkipperBlanksRecord() const { return false; }
  // A report: its state is rsWriting or rsClosing.
  virtual bool ReportPreparing() const { return false; }
  // A report: its PrintQuality is pqFullFeature (every border side is drawn).
  virtual bool ReportFullFeature() const { return false; }
  // A report: fires OnFilterText for control's text.
  virtual void ReportFilterText(TRpCustomControl* control, String& text, bool& printIt) {
    (void)control, (void)text, (void)printIt;
  }
  // A report: the reports before and after it in a composite chain.
  virtual TRpCustomControl* ReportPrior() const { return nullptr; }
  virtual TRpCustomControl* ReportNext() const { return nullptr; }
  // A report: Parse, the value of a formula evaluated by its expression parser with invoker as
  // the asking control (Empty without a parser). The parser's errors pass on.
  virtual Variant ReportParse(TComponent* invoker, const String& expression) {
    (void)invoker, (void)expression;
    return Variant();
  }
  // A report: ReportDateTime, the moment its last preparation started (days since 1899-12-30).
  virtual TDateTime ReportDateTime() const { return 0; }
  // A report: PageNumber, the current page number of its chain.
  virtual int ReportPageNumber() const { return 0; }
  // A report: its Title.
  virtual String ReportTitle() const { return String(); }
  // A report: the macro name of its chain's last page number, "LastPageNumber" for the master,
  // "LastPageNumber_" and the index in the chain for the others.
  virtual String ReportLastPageNumberMacro() const { return u"LastPageNumber"; }
  // A report: its NextReportState is nrStart.
  virtual bool ReportAtStart() const { return true; }
  // A report: its state is rsClosing.
  virtual bool ReportClosing() const { return false; }
  // A report: its Canceled.
  virtual bool ReportCanceled() const { return false; }
  // A band: its CarbonIndex (0-based copy being printed).
  virtual int BandCarbonIndex() const { return 0; }
  // A pager: its DetailCount (details computed since its last Initialize).
  virtual int PagerDetailCount() const { return 0; }
  // A skipper: its RecNo and CopyNo.
  virtual int SkipperRecNo() const { return 0; }
  virtual int SkipperCopyNo() const { return 0; }
  // A report: its ShowDesigners and ShowTracks (design-time painting).
  virtual bool ReportShowsDesigners() const { return true; }
  virtual bool ReportShowsTracks() const { return true; }
  // Order of a site's children of one alignment: leaf controls and panels 0, bands 10 to 70 by
  // type, sub-details one more than the band type they print under, groups 32, other sites 100.
  virtual int AlignRank() const { return 0; }
  // A band: its GroupIndex.
  virtual bool BandGroupIndex(int& groupIndex) const {
    (void)groupIndex;
    return false;
  }
  // A band: its BandType; a sub-detail: its Positioning.
  virtual bool SortedBandType(TRpBandType& type) const {
    (void)type;
    return false;
  }

  TRpAfterPrintEvent AfterPrint;
  TNotifyEvent OnMeasureHeight;

 protected:
  // Published by the text controls (as BeforePrint) and by the others.
  TRpBeforeTextEvent BeforeText;
  TRpBeforePrintEvent BeforePrint;

  // Background and borders on the parent surface.
  virtual void DoPrint();
  // The parent surface (RequestParentSurface) with this control as its generator and a new
  // object group started: what a control's own objects are recorded on.
  TRpGraphicSurface* BeginObjectGroup();
  // The screen's background: ExtentRect filled in Color, the borders on it.
  void PaintBackground();
  // PaintCornerMarks unless the parent report hides its designers.
  void PaintDesignMarks();
  // Base: the caption rebuilt (MakeCaption) and stored.
  virtual void DoMeasureHeight();
  // Base: Caption.
  virtual String BuildCaption();
  // Design-time corner marks on the screen canvas.
  virtual void PaintCornerMarks();
  void Paint() override;
  void ColorChanged() override;
  void FontChanged() override;
  void VisibleChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

  // Empty text for a blank record, else BuildCaption.
  String MakeCaption();
  void RefreshCaption();
  bool IsBlankRecord() const;
  bool IsPreparing() const;
  // FriendlyName, else Name.
  String DefaultCaption() const;
  bool IsLoading() const { return HasState(csLoading); }
  bool IsDesigning() const { return HasState(csDesigning); }
  void DoAfterPrint();
  void DoBeforePrint(bool& printIt);
  void DoBeforeText(String& text, bool& printIt);
  void DoOnMeasureHeight();
  // Only while enabled: CheckChildrenRecursive / PrintChildrenRecursive.
  void CheckChildren();
  void PrintChildren();
  void CheckChildrenRecursive();
  void PrintChildrenRecursive();
  // Child controls in creation order.
  std::vector<TControl*> SortedChildren() const;
  bool CanSetWidth() const;
  bool CanSetHeight() const;
  void AdjustHoldeds();
  // Width and height grown by the difference between the requested and the current client size.
  void SetClientSize(TPoint size);
  // Sets or clears a state flag.
  void SetStateFlag(TRpControlStateType flag, bool on);
  // Holds a control's layout while its children take their bounds back.
  friend void PopChildrenBounds(TControl* control);
  void SetCouldPrint(bool value) { couldPrint_ = value; }
  // Set first in a kind's constructor, cleared in its destructor (as a cast would answer).
  enum : unsigned { kSiteKind = 1u << 0, kPanelKind = 1u << 1 };
  void SetKind(unsigned kind, bool on) { kinds_ = on ? kinds_ | kind : kinds_ & ~kind; }
  // A visible platform control, rendered and drawn on the nearest site's surface.
  void PrintForeignControl(TControl* control);
  // The colour with ParentColor and Transparent, to be put back after a colour used for one
  // printing (SetColor changes all three).
  struct TRpColorState {
    TColor Color;
    bool ParentColor;
    bool Transparent;
  };
  TRpColorState SaveColorState() const { return TRpColorState{TControl::Color(), parentColor_, transparent_}; }
  void RestoreColorState(const TRpColorState& state);

 private:
  void AlignSizedRect(TRect& rect) const;
  void ApplyFixedSize(int& width, int& height) const;
  void ApplyHolder(TRpCustomControl* holder, int& left, int& top, int& width, int& height) const;
  void ExpandParentSite();
  void AddHolded(TRpCustomControl* control);
  void RemoveHolded(TRpCustomControl* control);
  void TakeParentColor();
  // What the parent site's layout reads of this control changed.
  void InvalidateParentLayout();
  // Nearest ancestor (or the control itself) for which role answers non-null.
  template <class R>
  TRpCustomControl* FindRoleControl(R* (TRpCustomControl::*role)(), bool includeSelf) const;
  template <class R>
  R* FindRole(R* (TRpCustomControl::*role)(), bool includeSelf) const;

  // The nearest report control (from the control itself) and site (from its parent) found
  // last, each valid while ControlTreeGeneration() is the number beside it.
  mutable std::uint64_t reportControlSeen_ = 0;
  mutable TRpCustomControl* reportControl_ = nullptr;
  mutable std::uint64_t parentSiteSeen_ = 0;
  mutable TRpCustomControl* parentSite_ = nullptr;

  String preparingCaption_;
  String caption_;
  TRpControlAlign align_ = faNone;
  TRpTextAlignment alignment_ = TRpTextAlignment::taLeftJustify;
  TRpTextLayout layout_ = TRpTextLayout::tlTop;
  bool autoSize_ = false;
  TRpAutoSizeDirSet autoSizeDir_ = 0;
  bool autoExpand_ = false;
  bool autoTrunc_ = false;
  TRpControlAnchors anchors_ = 0;
  std::unique_ptr<TRpBorders> borders_;
  TRpCustomControl* holder_ = nullptr;
  TRpHoldStyle holdStyle_ = hsAsColumn;
  TPoint holderOffset_;
  TRpCustomControl* secondHolder_ = nullptr;
  TRpHoldStyle secondHoldStyle_ = hsAsColumn;
  TPoint secondHolderOffset_;
  std::vector<TRpCustomControl*> holdeds_;
  TRect peekBoundsRect_;
  std::unique_ptr<TRpRealBounds> realBounds_;
  TRpControlState controlState_ = 0;
  TRpControlBehavior behavior_ = 0;
  bool transparent_ = true;
  bool parentColor_ = true;
  TRect oldBoundsRect_;
  TPoint fixedSize_;
  bool sizeFixed_ = false;
  String friendlyName_;
  bool couldPrint_ = false;
  int generatorId_;
  unsigned kinds_ = 0;
};

enum TRpBorderSides { sdCustom, sdNone, sdAll };

// The borders of a control: which sides are drawn, their width and colour, and which sides are
// fixed (drawn whatever the report's print quality).
class TRpBorders : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpBorders)
  explicit TRpBorders(TRpCustomControl* owner) : owner_(owner) {}

  TRpBorderSides Sides() const { return sides_; }
  // sdNone clears every draw and fixed flag; sdAll sets the four draw flags; both re-measure.
  // sdCustom is only stored.
  void SetSides(TRpBorderSides value);
  bool DrawLeft() const { return draw_[0]; }
  bool DrawTop() const { return draw_[1]; }
  bool DrawRight() const { return draw_[2]; }
  bool DrawBottom() const { return draw_[3]; }
  // Turning a side off clears its fixed flag; Sides follows (sdCustom unless all four are
  // drawn under sdAll, or none under sdNone).
  void SetDrawLeft(bool value) { SetDraw(0, value); }
  void SetDrawTop(bool value) { SetDraw(1, value); }
  void SetDrawRight(bool value) { SetDraw(2, value); }
  void SetDrawBottom(bool value) { SetDraw(3, value); }
  bool FixedLeft() const { return fixed_[0]; }
  bool FixedTop() const { return fixed_[1]; }
  bool FixedRight() const { return fixed_[2]; }
  bool FixedBottom() const { return fixed_[3]; }
  // Turning a side's fixed flag on draws the side.
  void SetFixedLeft(bool value) { SetFixed(0, value); }
  void SetFixedTop(bool value) { SetFixed(1, value); }
  void SetFixedRight(bool value) { SetFixed(2, value); }
  void SetFixedBottom(bool value) { SetFixed(3, value); }
  // Pixels, 1 by default; a negative width is ignored.
  int Width() const { return width_; }
  void SetWidth(int value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  // Stored; the sides are always painted solid.
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  TRpCustomControl* ParentControl() const { return owner_; }

  // The side's flag, and its fixed flag or a master report printing every side.
  bool CanDrawLeft() const { return CanDraw(0); }
  bool CanDrawTop() const { return CanDraw(1); }
  bool CanDrawRight() const { return CanDraw(2); }
  bool CanDrawBottom() const { return CanDraw(3); }
  // (left, top, right, bottom): width for each side that can draw, 0 for the others.
  TRect DrawnWidths(int width) const;
  // Whether DrawnWidths asks the master report (a side drawn but not fixed).
  bool AsksMaster() const;

  // Each drawable side as a filled band of Width pixels inside rect; nothing for a width below 1.
  void PaintTo(TCanvas& canvas, const TRect& rect) const;
  void PaintTo(TRpGraphicSurface& surface, const TRect& rect) const;

 private:
  void SetDraw(int side, bool value);
  void SetFixed(int side, bool value);
  bool CanDraw(int side) const;
  void CheckSides();
  // The owner's client rectangle is computed again / the owner re-measured and repainted.
  void ForgetClientRect();
  void Remeasure();
  template <class Target>
  void Paint(Target& target, const TRect& rect) const;

  TRpCustomControl* owner_;
  TRpBorderSides sides_ = sdNone;
  std::array<bool, 4> draw_{};   // left, top, right, bottom
  std::array<bool, 4> fixed_{};
  int width_ = 1;
  TColor color_ = clBlack;
  TBrushStyle style_ = bsSolid;
};

enum TRpRealBoundsUnit { buNone, buMilimeters, buInches };

// Bounds in real units, stored and read back; they neither move nor size the control.
class TRpRealBounds : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpRealBounds)
  explicit TRpRealBounds(TRpCustomControl* owner) : owner_(owner) {}
  TRpRealBoundsUnit UsedUnit() const { return usedUnit_; }
  void SetUsedUnit(TRpRealBoundsUnit value) { usedUnit_ = value; }
  double Left() const { return left_; }
  void SetLeft(double value) { left_ = value; }
  double Top() const { return top_; }
  void SetTop(double value) { top_ = value; }
  double Width() const { return width_; }
  void SetWidth(double value) { width_ = value; }
  double Height() const { return height_; }
  void SetHeight(double value) { height_ = value; }
  TRpCustomControl* ParentControl() const { return owner_; }

 private:
  TRpCustomControl* owner_;
  TRpRealBoundsUnit usedUnit_ = buNone;
  double left_ = 0;
  double top_ = 0;
  double width_ = 0;
  double height_ = 0;
};

// The family mark of the report controls (TControl::ControlFamily).
extern const char RpControlFamily;
// control as a report control, else nullptr: a cast by the family mark, without the type walk.
inline TRpCustomControl* AsRpControl(TControl* control) {
  return control && control->ControlFamily() == &RpControlFamily ? static_cast<TRpCustomControl*>(control) : nullptr;
}
inline const TRpCustomControl* AsRpControl(const TControl* control) {
  return control && control->ControlFamily() == &RpControlFamily ? static_cast<const TRpCustomControl*>(control)
                                                                 : nullptr;
}

// ---- helpers shared with the sites; they accept any control, report or not
// A report control's Align; a platform control's alignment mapped (alTop faTop, alBottom
// faBottom, alLeft faLeft, alRight faRight, alClient faClient, any other faNone).
TRpControlAlign ControlAlignOf(const TControl* control);
// A report control's Anchors; a platform control's anchors mapped member by member.
TRpControlAnchors ControlAnchorsOf(const TControl* control);
// Sums of Left / Top along the parent chain, the control's own included.
int AbsoluteLeft(const TControl* control);
int AbsoluteTop(const TControl* control);
TPoint AbsolutePosition(const TControl* control);
// An absolute coordinate in the coordinates of control's parent.
int ToLocalX(const TControl* control, int x);
int ToLocalY(const TControl* control, int y);
TPoint ToLocalPoint(const TControl* control, TPoint p);
// A report control that is not a site, or a panel: the children the child protocol handles.
bool IsStaticCustomControl(const TControl* control);
// PushBoundsRect on every report control below control, into sites.
void PushChildrenBounds(const TControl* control);
// PopBoundsRect on every report control below control, into sites. A report control lays its
// children out once, after all of them took their bounds back; a site among them lays out its
// own when it takes its bounds, and once more after its children took theirs.
void PopChildrenBounds(TControl* control);
// The component when it is a report, else nullptr.
TRpCustomReport* AsReport(TComponent* component);
