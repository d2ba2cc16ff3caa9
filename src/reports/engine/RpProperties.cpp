/*
 * Publishes the report classes to the property registry, so that their properties and events are
 * known by name. Each class is described by a TPublishedClass chain: its name, its parent's name,
 * the properties and events it adds to the parent, and a closing Register(). RegisterRpProperties
 * is the entry point; it runs the groups once, with the platform's own classes first and, among
 * the report classes, a parent ahead of its children. Settings repeated on several classes are
 * added by the small templates DataBinding, BandSettings and LoopSettings.
 */
#include "reports/engine/RpProperties.h"

#include <mutex>

#include "platform/PropertyRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbProperties.h"
#include "platform/ui/UiProperties.h"
#include "reports/engine/RpDBResult.h"
#include "reports/engine/RpDetailGrid.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"

namespace {

// Names carry no numbers, so a name's place in the list has to match the value of its TRpPaperSize
// enumerator; fpA4 is at index 4. Leaving one out or sorting them would shift the names after it,
// with no complaint from the compiler. fpCustom, the size whose width and height can be written,
// closes the list.
std::vector<String> PaperSizeNames() {
  return {
      u"fpA0", u"fpA1", u"fpA2", u"fpA3", u"fpA4", u"fpA5", u"fpA6", u"fpA7", u"fpA8", u"fpA9", u"fpA10",
      u"fpB0", u"fpB1", u"fpB2", u"fpB3", u"fpB4", u"fpB5", u"fpB6", u"fpB7", u"fpB8", u"fpB9", u"fpB10",
      u"fpSRA0", u"fpSRA1", u"fpSRA2", u"fpSRA3", u"fpSRA4", u"fpRA0", u"fpRA1", u"fpRA2", u"fpRA3", u"fpRA4",
      u"fp2A", u"fp2B", u"fp4A", u"fp4B", u"fp9x11", u"fp10x11", u"fp10x14", u"fp11x17", u"fp12x11", u"fp15x11",
      u"fpA3_Extra", u"fpA3_Extra_Transverse", u"fpA3_Transverse", u"fpA4_Small", u"fpA4_Extra", u"fpA4_Plus",
      u"fpA4_Transverse", u"fpA5_Extra", u"fpA5_Transverse", u"fpA_Plus", u"fpB4_JIS", u"fpB5_Extra",
      u"fpB5_Transverse", u"fpB6_JIS", u"fpB_Plus", u"fpEnv_9", u"fpEnv_10", u"fpEnv_11", u"fpEnv_12",
      u"fpEnv_14", u"fpEnv_B4", u"fpEnv_B5", u"fpEnv_B6", u"fpEnv_C0", u"fpEnv_C1", u"fpEnv_C2", u"fpEnv_C3",
      u"fpEnv_C4", u"fpEnv_C5", u"fpEnv_C5E", u"fpEnv_C6", u"fpEnv_C65", u"fpEnv_C7", u"fpEnv_C8", u"fpEnv_C9",
      u"fpEnv_C10", u"fpEnv_DL", u"fpEnv_Invite", u"fpEnv_Italy", u"fpEnv_Monarch", u"fpEnv_Personal",
      u"fpLetter", u"fpLegal", u"fpLedger", u"fpTabloid", u"fpExecutive", u"fpFanfold_US", u"fpComm10E",
      u"fpDLE", u"fpFolio", u"fpNote", u"fpPostcard", u"fpQuarto", u"fpStatement", u"fpLegal_Extra", u"fpLegal3",
      u"fpLetter_Small", u"fpLetter_Extra", u"fpLetter_Extra_Transverse", u"fpLetter_Plus",
      u"fpLetter_Transverse", u"fpP16K", u"fpP32K", u"fpP32KBig", u"fpPEnv_1", u"fpPEnv_2", u"fpPEnv_3",
      u"fpPEnv_4", u"fpPEnv_5", u"fpPEnv_6", u"fpPEnv_7", u"fpPEnv_8", u"fpPEnv_9", u"fpPEnv_10",
      u"fpTabloid_Extra", u"fpGerman_Legal_Fanfold", u"fpGerman_Std_Fanfold", u"fpJap_DblPostcard",
      u"fpJap_Postcard", u"fpEng_Foolscap", u"fpEng_DoubleFoolscap", u"fpEng_QuadFoolscap", u"fpEng_Crown",
      u"fpEng_DoubleCrown", u"fpEng_QuadCrown", u"fpEng_DoubleQuad", u"fpEng_Post", u"fpEng_DoublePost",
      u"fpEng_DoubleLarge", u"fpEng_Demy", u"fpEng_DoubleDemy", u"fpEng_QuadDemy", u"fpEng_MusicDemy",
      u"fpEng_Medium", u"fpEng_Royal", u"fpEng_SuperRoyal", u"fpEng_Elephant", u"fpEng_Imperial", u"fpCustom"  };
}

// Filled during static initialisation, like the other name lists at this level.
// RegisterRpProperties reads them, so it must not be called from another file's static
// initialiser, where they could still be empty.
const std::vector<String> BrushStyleNames = {u"bsSolid",     u"bsClear",     u"bsHorizontal", u"bsVertical",
                                             u"bsFDiagonal", u"bsBDiagonal", u"bsCross",      u"bsDiagCross"};
const std::vector<String> HoldStyleNames = {u"hsAsColumn",  u"hsHorizontally", u"hsVertically", u"hsRelatively",
                                            u"hsCopyWidth", u"hsCopyHeight",   u"hsCopySize"};

void RegisterControls() {
  using C = TRpCustomControl;
  // What is listed here reaches the report controls below through the parent names, so they do not
  // list it again. Borders, Font and RealBounds have a getter alone: the object cannot be swapped,
  // only its own properties changed. Holder and SecondHolder refer to another control and have a
  // setter. Events are given by name and type only. In lists such as Align the position counts, so
  // faClient must stay at index 7.
  TPublishedClass<C>(u"TRpCustomControl", u"TCustomControl")
      .Enumeration(u"Align", u"TRpControlAlign",
                   {u"faNone",        u"faLeft",        u"faTop",           u"faRight",        u"faBottom",
                    u"faLeftMost",    u"faRightMost",   u"faClient",        u"faLeftTop",      u"faRightTop",
                    u"faLeftBottom",  u"faRightBottom", u"faCenter",        u"faCenterLeft",   u"faCenterTop",
                    u"faCenterRight", u"faCenterBottom", u"faClientLeft",   u"faClientTop",    u"faClientRight",
                    u"faClientBottom", u"faHeight",     u"faWidth",         u"faLeftOnly",     u"faRightOnly",
                    u"faTopOnly",     u"faBottomOnly"},
                   &C::Align, &C::SetAlign)
      .Enumeration(u"Alignment", u"TRpTextAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter", u"taJustify"},
                   &C::Alignment, &C::SetAlignment)
      .Set(u"Anchors", u"TRpControlAnchors", {u"fkLeft", u"fkTop", u"fkRight", u"fkBottom"}, &C::Anchors, &C::SetAnchors)
      .Boolean(u"AutoExpand", &C::AutoExpand, &C::SetAutoExpand)
      .Boolean(u"AutoSize", &C::AutoSize, &C::SetAutoSize)
      .Set(u"AutoSizeDir", u"TRpAutoSizeDirSet", {u"asWidthDir", u"asHeightDir"}, &C::AutoSizeDir, &C::SetAutoSizeDir)
      .Boolean(u"AutoTrunc", &C::AutoTrunc, &C::SetAutoTrunc)
      .Set(u"Behavior", u"TRpControlBehavior", {u"beSiteExpander"}, &C::Behavior, &C::SetBehavior)
      .Object(u"Borders", u"TRpBorders", &C::Borders)
      .Text(u"Caption", &C::Caption, &C::SetCaption)
      .Integer(u"Color", &C::Color, &C::SetColor)
      .Boolean(u"Enabled", &C::Enabled, &C::SetEnabled)
      .Object(u"Font", u"TFont", &C::Font)
      .Text(u"FriendlyName", &C::FriendlyName, &C::SetFriendlyName)
      .Object(u"Holder", u"TRpCustomControl", &C::Holder, &C::SetHolder)
      .Enumeration(u"HoldStyle", u"TRpHoldStyle", HoldStyleNames, &C::HoldStyle, &C::SetHoldStyle)
      .Enumeration(u"Layout", u"TRpTextLayout", {u"tlTop", u"tlCenter", u"tlBottom", u"tlJustify"}, &C::Layout,
                   &C::SetLayout)
      .Boolean(u"ParentColor", &C::ParentColor, &C::SetParentColor)
      .Boolean(u"ParentFont", &C::ParentFont, &C::SetParentFont)
      .Object(u"RealBounds", u"TRpRealBounds", &C::RealBounds)
      .Object(u"SecondHolder", u"TRpCustomControl", &C::SecondHolder, &C::SetSecondHolder)
      .Enumeration(u"SecondHoldStyle", u"TRpHoldStyle", HoldStyleNames, &C::SecondHoldStyle, &C::SetSecondHoldStyle)
      .Boolean(u"Transparent", &C::Transparent, &C::SetTransparent)
      .Boolean(u"Visible", &C::Visible, &C::SetVisible)
      .Method(u"AfterPrint", u"TRpAfterPrintEvent")
      .Method(u"OnMeasureHeight", u"TNotifyEvent")
      .Register();
  // The four groups are getter-only, so edits land in the site's own objects and run their
  // setters: writing LeftMargin goes through TRpMargins::SetMargin, which drops the cached pixels
  // and has the owner re-measured.
  TPublishedClass<TRpCustomSite>(u"TRpCustomSite", u"TRpCustomControl")
      .Object(u"Background", u"TRpBackground", &TRpCustomSite::Background)
      .Object(u"Degrade", u"TRpDegradeEffect", &TRpCustomSite::Degrade)
      .Object(u"InsideMargins", u"TRpMargins", &TRpCustomSite::InsideMargins)
      .Object(u"Margins", u"TRpMargins", &TRpCustomSite::Margins)
      .Method(u"OnDraw", u"TRpOnDrawEvent")
      .Register();
  // Adds nothing of its own, but TRpPanel names it as parent; without this entry the chain up to
  // TRpCustomSite would have a gap.
  TPublishedClass<TRpCustomPanel>(u"TRpCustomPanel", u"TRpCustomSite").Register();
  // BeforePrint cannot sit on TRpCustomControl, since its type differs further down: panels,
  // images, drawings, bands and loops use TRpBeforePrintEvent, text controls TRpBeforeTextEvent.
  TPublishedClass<TRpPanel>(u"TRpPanel", u"TRpCustomPanel").Method(u"BeforePrint", u"TRpBeforePrintEvent").Register();
}

// The data-bound controls' DataField, DataFormula and DataSource.
template <class C>
TPublishedClass<C>& DataBinding(TPublishedClass<C>& c) {
  // Returns the builder it was given, so the caller can go on adding properties, and leaves
  // Register() to the caller. The text and the memo need the same three entries but sit under
  // different parents, TRpCustomLabel and TRpCustomMultiLine, so a template supplies them. A class
  // that lacks one of these accessors fails to compile here.
  return c.Text(u"DataField", &C::DataField, &C::SetDataField)
      .Text(u"DataFormula", &C::DataFormula, &C::SetDataFormula)
      .Object(u"DataSource", u"TDataSource", &C::DataSource, &C::SetDataSource);
}

void RegisterTextControls() {
  const String textEvent = u"TRpBeforeTextEvent";
  TPublishedClass<TRpCustomLabel>(u"TRpCustomLabel", u"TRpCustomControl").Register();
  TPublishedClass<TRpLabel>(u"TRpLabel", u"TRpCustomLabel").Method(u"BeforePrint", textEvent).Register();
  using A = TRpCustomAngleLabel;
  TPublishedClass<A>(u"TRpCustomAngleLabel", u"TRpCustomControl")
      .Float(u"Angle", &A::Angle, &A::SetAngle)
      .Boolean(u"AngleBorders", &A::AngleBorders, &A::SetAngleBorders)
      .Register();
  TPublishedClass<TRpAngleLabel>(u"TRpAngleLabel", u"TRpCustomAngleLabel").Method(u"BeforePrint", textEvent).Register();
  using T = TRpCustomDBText;
  // Needs a named builder: DataBinding takes a non-const reference, which a temporary cannot bind
  // to. The same holds for the other named builders passed to a template below.
  TPublishedClass<T> text(u"TRpCustomDBText", u"TRpCustomLabel");
  DataBinding(text)
      .Text(u"DisplayMask", &T::DisplayMask, &T::SetDisplayMask)
      .Text(u"Text", &T::Text, &T::SetText)
      .Register();
  TPublishedClass<TRpDBText>(u"TRpDBText", u"TRpCustomDBText").Method(u"BeforePrint", textEvent).Register();
  using S = TRpCustomSystemInfo;
  // The names look alphabetical up to itTitle, but itRecNo and itCopyNo come after it. The order
  // has to be that of the enumerator values, so do not sort it: itPageNumber is at index 9 and
  // itCopyNo at 13.
  TPublishedClass<S>(u"TRpCustomSystemInfo", u"TRpCustomLabel")
      .Enumeration(u"Info", u"TRpInfoType",
                   {u"itCarbonCopy", u"itDate", u"itDetailCount", u"itFullDate", u"itHour", u"itJunction",
                    u"itLastPageNumber", u"itMend", u"itNow", u"itPageNumber", u"itPagePreview", u"itTitle",
                    u"itRecNo", u"itCopyNo"},
                   &S::Info, &S::SetInfo)
      .Text(u"Text", &S::Text, &S::SetText)
      .Boolean(u"PrintEndTextOnNextReport", &S::PrintEndTextOnNextReport, &S::SetPrintEndTextOnNextReport)
      .Register();
  TPublishedClass<TRpSystemInfo>(u"TRpSystemInfo", u"TRpCustomSystemInfo").Method(u"BeforePrint", textEvent).Register();
  using R = TRpCustomDBResult;
  // Sits under TRpCustomDBText, so DataField, DataFormula, DataSource, DisplayMask and Text come
  // from there and DataBinding is not applied again. This Info is separate from the one of
  // TRpCustomSystemInfo, which is on another branch and has its own enumeration.
  TPublishedClass<R>(u"TRpCustomDBResult", u"TRpCustomDBText")
      .Boolean(u"ComputeNulls", &R::ComputeNulls, &R::SetComputeNulls)
      .Enumeration(u"Info", u"TRpResultInfo",
                   {u"riAverage", u"riCount", u"riFirst", u"riLast", u"riMax", u"riMin", u"riSum", u"riFirstText",
                    u"riLastText", u"riSimple"},
                   &R::Info, &R::SetInfo)
      .Boolean(u"ResetAfterPrint", &R::ResetAfterPrint, &R::SetResetAfterPrint)
      .Method(u"OnCompute", u"TRpOnComputeEvent")
      .Register();
  TPublishedClass<TRpDBResult>(u"TRpDBResult", u"TRpCustomDBResult").Method(u"BeforePrint", textEvent).Register();
  using M = TRpCustomMultiLine;
  TPublishedClass<M>(u"TRpCustomMultiLine", u"TRpCustomControl")
      .Boolean(u"WordWrap", &M::WordWrap, &M::SetWordWrap)
      .Boolean(u"IntegralHeight", &M::IntegralHeight, &M::SetIntegralHeight)
      .Register();
  TPublishedClass<TRpCustomMemo>(u"TRpCustomMemo", u"TRpCustomMultiLine")
      .Object(u"Lines", u"TStrings", &TRpCustomMemo::Lines, &TRpCustomMemo::SetLines)
      .Register();
  TPublishedClass<TRpMemo>(u"TRpMemo", u"TRpCustomMemo").Method(u"BeforePrint", textEvent).Register();
  TPublishedClass<TRpCustomDBMemo> memo(u"TRpCustomDBMemo", u"TRpCustomMultiLine");
  // Lines is not offered on this class: it belongs to TRpCustomMemo, a separate branch under
  // TRpCustomMultiLine.
  DataBinding(memo).Register();
  TPublishedClass<TRpDBMemo>(u"TRpDBMemo", u"TRpCustomDBMemo").Method(u"BeforePrint", textEvent).Register();
}

void RegisterPictureControls() {
  using I = TRpCustomImage;
  TPublishedClass<I>(u"TRpCustomImage", u"TRpCustomControl")
      .Boolean(u"Center", &I::Center, &I::SetCenter)
      .Object(u"Picture", u"TPicture", &I::Picture, &I::SetPicture)
      .Boolean(u"Scaled", &I::Scaled, &I::SetScaled)
      .Boolean(u"Stretch", &I::Stretch, &I::SetStretch)
      .Register();
  TPublishedClass<TRpImage>(u"TRpImage", u"TRpCustomImage").Method(u"BeforePrint", u"TRpBeforePrintEvent").Register();
  using D = TRpCustomDraw;
  // The published names are plain strings that the compiler does not compare with the enumerators.
  // Renaming one in C++ alone, dkElipse for example, leaves the old name in the registry.
  TPublishedClass<D>(u"TRpCustomDraw", u"TRpCustomControl")
      .Float(u"Angle", &D::Angle, &D::SetAngle)
      .Object(u"Brush", u"TBrush", &D::Brush, &D::SetBrush)
      .Boolean(u"Center", &D::Center, &D::SetCenter)
      .Object(u"DrawData", u"TStrings", &D::DrawData, &D::SetDrawData)
      .Integer(u"DrawHeight", &D::DrawHeight, &D::SetDrawHeight)
      .Enumeration(u"DrawKind", u"TRpDrawKind",
                   {u"dkRectangle", u"dkLine", u"dkTriangle", u"dkElipse", u"dkArrow", u"dkCustom"}, &D::DrawKind,
                   &D::SetDrawKind)
      .Integer(u"DrawWidth", &D::DrawWidth, &D::SetDrawWidth)
      .Set(u"Options", u"TRpDrawOptions", {u"doKeepAspectRatio", u"doKeepSize", u"doKeepVisible"}, &D::Options,
           &D::SetOptions)
      .Object(u"Pen", u"TPen", &D::Pen, &D::SetPen)
      .Register();
  TPublishedClass<TRpDraw>(u"TRpDraw", u"TRpCustomDraw").Method(u"BeforePrint", u"TRpBeforePrintEvent").Register();
}

// Used in two ways: as a single choice for BandType and Positioning, and as the members of the
// AllowedBands set. Both depend on the position in the list, so btDetail at index 3 has to match
// its enumerator in each use.
const std::vector<String> BandTypeNames = {u"btHeader",       u"btTitle",   u"btColumnHeader", u"btDetail",
                                           u"btColumnFooter", u"btSummary", u"btFooter"};
const std::vector<String> PageBreakingNames = {u"pbNone", u"pbBeforePrint", u"pbAfterPrint"};

// The band settings the band and the detail grid publish alike.
template <class C>
TPublishedClass<C>& BandSettings(TPublishedClass<C>& c) {
  // TRpBand derives from TRpCustomBand directly, TRpDetailGrid through TRpCustomDetailGrid. The
  // settings are added at those two ends, so the TRpCustom classes above them publish none of
  // these. BeforePrint is included, so callers must not list it a second time. Register() is again
  // left to the caller.
  return c
      .Enumeration(u"Completion", u"TRpCompletionType", {u"ctNone", u"ctFullPage", u"ctMaxBands", u"ctMinBands"},
                   &C::Completion, &C::SetCompletion)
      .Boolean(u"Computable", &C::Computable, &C::SetComputable)
      .Integer(u"GroupIndex", &C::GroupIndex, &C::SetGroupIndex)
      .Boolean(u"IntegralHeight", &C::IntegralHeight, &C::SetIntegralHeight)
      .Enumeration(u"PageBreaking", u"TRpPageBreaking", PageBreakingNames, &C::PageBreaking, &C::SetPageBreaking)
      .Method(u"BeforePrint", u"TRpBeforePrintEvent");
}

// The loop settings the sub-detail and the report publish alike.
template <class C>
TPublishedClass<C>& LoopSettings(TPublishedClass<C>& c) {
  // Serves TRpSubDetail and TRpReport, whose nearest common parent is TRpCustomSkipper. As with
  // the band settings, BeforePrint is already in here and Register() is not.
  return c.Set(u"AllowedBands", u"TRpAllowedBands", BandTypeNames, &C::AllowedBands, &C::SetAllowedBands)
      .Object(u"DataSource", u"TDataSource", &C::DataSource, &C::SetDataSource)
      .Enumeration(u"FooterMeasuring", u"TRpFooterMeasuring", {u"fmNone", u"fmAfterHeader", u"fmBeforeDetail"},
                   &C::FooterMeasuring, &C::SetFooterMeasuring)
      .Boolean(u"ForceMinBands", &C::ForceMinBands, &C::SetForceMinBands)
      .Integer(u"MaxBands", &C::MaxBands, &C::SetMaxBands)
      .Integer(u"MinBands", &C::MinBands, &C::SetMinBands)
      .Integer(u"RangeCount", &C::RangeCount, &C::SetRangeCount)
      .Enumeration(u"RecordRange", u"TRpRecordRange", {u"rrAllRecords", u"rrCurrentOnly", u"rrUntilEof", u"rrNextN"},
                   &C::RecordRange, &C::SetRecordRange)
      .Method(u"BeforePrint", u"TRpBeforePrintEvent")
      .Method(u"OnDataCount", u"TRpOnDataCountEvent")
      .Method(u"OnDataRecord", u"TRpOnDataRecordEvent")
      .Method(u"OnNeedData", u"TRpOnNeedDataEvent");
}

// Goes down the tree in order: band set, bands and grids, then pagers with groups, sub-details and
// at last the report. The tree splits at TRpCustomBandSet into TRpCustomBand and TRpCustomPager; a
// new class belongs after the parent it names.
void RegisterPaginationControls() {
  // These two links carry no properties, yet each is named as a parent further down.
  TPublishedClass<TRpCustomBandSet>(u"TRpCustomBandSet", u"TRpCustomSite").Register();
  TPublishedClass<TRpCustomBand>(u"TRpCustomBand", u"TRpCustomBandSet").Register();
  using B = TRpBand;
  TPublishedClass<B> band(u"TRpBand", u"TRpCustomBand");
  BandSettings(band)
      .Boolean(u"AlignToBottom", &B::AlignToBottom, &B::SetAlignToBottom)
      .Enumeration(u"BandType", u"TRpBandType", BandTypeNames, &B::BandType, &B::SetBandType)
      .Integer(u"CarbonCopies", &B::CarbonCopies, &B::SetCarbonCopies)
      .Integer(u"GreenBarColor", &B::GreenBarColor, &B::SetGreenBarColor)
      .Boolean(u"GreenBarPrint", &B::GreenBarPrint, &B::SetGreenBarPrint)
      .Set(u"Options", u"TRpBandOptions", {u"boOptimisticPageBreak"}, &B::Options, &B::SetOptions)
      .Register();
  TPublishedClass<TRpCustomDetailGrid>(u"TRpCustomDetailGrid", u"TRpCustomBand").Register();
  using G = TRpDetailGrid;
  // The grid's parent chain bypasses TRpBand, so BandSettings has to be applied again, and what
  // TRpBand adds for itself, such as CarbonCopies, is not offered on a grid.
  TPublishedClass<G> grid(u"TRpDetailGrid", u"TRpCustomDetailGrid");
  BandSettings(grid)
      .Integer(u"ColCount", &G::ColCount, &G::SetColCount)
      .Float(u"ColSpacing", &G::ColSpacing, &G::SetColSpacing)
      .Float(u"ColWidth", &G::ColWidth, &G::SetColWidth)
      .Enumeration(u"Organization", u"TRpDetailGridOrganization", {u"goInRows", u"goInColumns"}, &G::Organization,
                   &G::SetOrganization)
      .Register();

  TPublishedClass<TRpCustomPager>(u"TRpCustomPager", u"TRpCustomBandSet").Register();
  TPublishedClass<TRpCustomGroup>(u"TRpCustomGroup", u"TRpCustomPager").Register();
  using P = TRpGroup;
  // Groups have no DataSource entry and use DataFields, not DataField, so DataBinding does not fit
  // here. PageBreaking and BeforePrint are listed by hand, since neither settings template is
  // applied.
  TPublishedClass<P>(u"TRpGroup", u"TRpCustomGroup")
      .Text(u"DataFields", &P::DataFields, &P::SetDataFields)
      .Text(u"DataFormula", &P::DataFormula, &P::SetDataFormula)
      .Enumeration(u"PageBreaking", u"TRpPageBreaking", PageBreakingNames, &P::PageBreaking, &P::SetPageBreaking)
      .Method(u"BeforePrint", u"TRpBeforePrintEvent")
      .Method(u"OnGetBreak", u"TRpOnGetBreakEvent")
      .Register();
  TPublishedClass<TRpCustomSkipper>(u"TRpCustomSkipper", u"TRpCustomPager").Register();
  TPublishedClass<TRpCustomSubDetail>(u"TRpCustomSubDetail", u"TRpCustomSkipper").Register();
  using S = TRpSubDetail;
  // Positioning takes a band type as its value, so it uses BandTypeNames and the type name
  // TRpBandType, like BandType on a band.
  TPublishedClass<S> sub(u"TRpSubDetail", u"TRpCustomSubDetail");
  LoopSettings(sub)
      .Boolean(u"IntegralHeight", &S::IntegralHeight, &S::SetIntegralHeight)
      .Enumeration(u"PageBreaking", u"TRpPageBreaking", PageBreakingNames, &S::PageBreaking, &S::SetPageBreaking)
      .Enumeration(u"Positioning", u"TRpBandType", BandTypeNames, &S::Positioning, &S::SetPositioning)
      .Register();

  using O = TRpPreviewOptions;
  // The options are plain fields, so small lambdas stand in for the member getters and setters
  // used elsewhere, and a write only stores the value, with no notice to anyone. All but Defaults
  // lie in the nested Form but are published flat: Caption here is Form.Caption, not the caption
  // of the report control.
  TPublishedClass<O>(u"TRpPreviewOptions", u"TPersistent")
      .Enumeration(
          u"Defaults", u"TRpPreviewOptionsDefaults", {u"pdUseDefaults", u"pdIgnoreDefaults"},
          [](const O& o) { return o.Defaults; }, [](O& o, TRpPreviewOptionsDefaults v) { o.Defaults = v; })
      .Boolean(
          u"ShowModal", [](const O& o) { return o.Form.ShowModal; }, [](O& o, bool v) { o.Form.ShowModal = v; })
      .Enumeration(
          u"FormStyle", u"TFormStyle", {u"fsNormal", u"fsMDIChild", u"fsMDIForm", u"fsStayOnTop"},
          [](const O& o) { return o.Form.FormStyle; }, [](O& o, TFormStyle v) { o.Form.FormStyle = v; })
      .Enumeration(
          u"WindowState", u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"},
          [](const O& o) { return o.Form.WindowState; }, [](O& o, TWindowState v) { o.Form.WindowState = v; })
      .Set(
          u"BorderIcons", u"TBorderIcons", {u"biSystemMenu", u"biMinimize", u"biMaximize", u"biHelp"},
          [](const O& o) { return o.Form.BorderIcons; }, [](O& o, TBorderIcons v) { o.Form.BorderIcons = v; })
      .Text(
          u"HelpFile", [](const O& o) { return o.Form.HelpFile; }, [](O& o, String v) { o.Form.HelpFile = v; })
      .Integer(
          u"HelpContext", [](const O& o) { return o.Form.HelpContext; }, [](O& o, int v) { o.Form.HelpContext = v; })
      .Text(
          u"Caption", [](const O& o) { return o.Form.Caption; }, [](O& o, String v) { o.Form.Caption = v; })
      .Register();
  using K = TRpCompositeOptions;
  TPublishedClass<K>(u"TRpCompositeOptions", u"TPersistent")
      .Boolean(
          u"ResetPageNumber", [](const K& k) { return k.ResetPageNumber; }, [](K& k, bool v) { k.ResetPageNumber = v; })
      .Boolean(
          u"NumberPages", [](const K& k) { return k.NumberPages; }, [](K& k, bool v) { k.NumberPages = v; })
      .Register();
  TPublishedClass<TRpCustomReport>(u"TRpCustomReport", u"TRpCustomSkipper").Register();
  using R = TRpReport;
  // CompositeOptions, PageSetup and PreviewOptions are getter-only and edited in place, so a paper
  // change made by name still runs TRpPageSetup's setters and re-measures the report. NextReport,
  // DefaultFilter and ExpressionParser have setters and can be replaced. Title and JobTitle are
  // separate from the Caption inherited from TRpCustomControl.
  TPublishedClass<R> report(u"TRpReport", u"TRpCustomReport");
  LoopSettings(report)
      .Boolean(u"AdjustableMargins", &R::AdjustableMargins, &R::SetAdjustableMargins)
      .Object(u"CompositeOptions", u"TRpCompositeOptions", &R::CompositeOptions)
      .Object(u"DefaultFilter", u"TComponent", &R::DefaultFilter, &R::SetDefaultFilter)
      .Object(u"ExpressionParser", u"TRpExpressionParser", &R::ExpressionParser, &R::SetExpressionParser)
      .Integer(u"FirstPageNumber", &R::FirstPageNumber, &R::SetFirstPageNumber)
      .Boolean(u"ForcePrepare", &R::ForcePrepare, &R::SetForcePrepare)
      .Text(u"JobTitle", &R::JobTitle, &R::SetJobTitle)
      .Object(u"NextReport", u"TRpCustomReport", &R::NextReport, &R::SetNextReport)
      .Object(u"PageSetup", u"TRpPageSetup", &R::PageSetup)
      .Object(u"PreviewOptions", u"TRpPreviewOptions", &R::PreviewOptions)
      .Boolean(u"PrintDialog", &R::PrintDialog, &R::SetPrintDialog)
      .Boolean(u"PrintEmpty", &R::PrintEmpty, &R::SetPrintEmpty)
      .Enumeration(u"PrintQuality", u"TRpPrintQuality", {u"pqFullFeature", u"pqFixedOnly"}, &R::PrintQuality,
                   &R::SetPrintQuality)
      .Boolean(u"ShowDesigners", &R::ShowDesigners, &R::SetShowDesigners)
      .Boolean(u"ShowExplosion", &R::ShowExplosion, &R::SetShowExplosion)
      .Boolean(u"ShowProgress", &R::ShowProgress, &R::SetShowProgress)
      .Boolean(u"ShowTracks", &R::ShowTracks, &R::SetShowTracks)
      .Text(u"Title", &R::Title, &R::SetTitle)
      .Method(u"OnFilterText", u"TRpBeforeTextEvent")
      .Method(u"OnPageEnding", u"TNotifyEvent")
      .Method(u"OnPageStarting", u"TNotifyEvent")
      .Register();
}

// Describes the settings objects that the controls publish by type name, such as TRpBorders and
// TRpPageSetup. They are registered under TPersistent, so they inherit none of the control
// properties.
void RegisterPersistents() {
  using B = TRpBorders;
  TPublishedClass<B>(u"TRpBorders", u"TPersistent")
      .Enumeration(u"Sides", u"TRpBorderSides", {u"sdCustom", u"sdNone", u"sdAll"}, &B::Sides, &B::SetSides)
      .Boolean(u"DrawLeft", &B::DrawLeft, &B::SetDrawLeft)
      .Boolean(u"DrawTop", &B::DrawTop, &B::SetDrawTop)
      .Boolean(u"DrawRight", &B::DrawRight, &B::SetDrawRight)
      .Boolean(u"DrawBottom", &B::DrawBottom, &B::SetDrawBottom)
      .Integer(u"Width", &B::Width, &B::SetWidth)
      .Integer(u"Color", &B::Color, &B::SetColor)
      .Enumeration(u"Style", u"TBrushStyle", BrushStyleNames, &B::Style, &B::SetStyle)
      .Boolean(u"FixedLeft", &B::FixedLeft, &B::SetFixedLeft)
      .Boolean(u"FixedTop", &B::FixedTop, &B::SetFixedTop)
      .Boolean(u"FixedRight", &B::FixedRight, &B::SetFixedRight)
      .Boolean(u"FixedBottom", &B::FixedBottom, &B::SetFixedBottom)
      .Register();
  using R = TRpRealBounds;
  TPublishedClass<R>(u"TRpRealBounds", u"TPersistent")
      .Enumeration(u"UsedUnit", u"TRpRealBoundsUnit", {u"buNone", u"buMilimeters", u"buInches"}, &R::UsedUnit,
                   &R::SetUsedUnit)
      .Float(u"Left", &R::Left, &R::SetLeft)
      .Float(u"Top", &R::Top, &R::SetTop)
      .Float(u"Width", &R::Width, &R::SetWidth)
      .Float(u"Height", &R::Height, &R::SetHeight)
      .Register();
  using M = TRpMargins;
  // The four defaults have getters in the class but are not published, so a value written by name
  // changes the margin and leaves its default alone.
  TPublishedClass<M>(u"TRpMargins", u"TPersistent")
      .Float(u"LeftMargin", &M::LeftMargin, &M::SetLeftMargin)
      .Float(u"TopMargin", &M::TopMargin, &M::SetTopMargin)
      .Float(u"RightMargin", &M::RightMargin, &M::SetRightMargin)
      .Float(u"BottomMargin", &M::BottomMargin, &M::SetBottomMargin)
      .Register();
  using P = TRpPageSetup;
  // PaperSize must be written before PaperWidth and PaperHeight, because those two writes are
  // dropped unless the size is fpCustom. On an fpA4 report, writing PaperWidth 100 changes
  // nothing; once PaperSize is fpCustom it is taken. The oriented sizes are not published: they
  // follow from these values and the orientation.
  TPublishedClass<P>(u"TRpPageSetup", u"TPersistent")
      .Enumeration(u"PaperSize", u"TRpPaperSize", PaperSizeNames(), &P::PaperSize, &P::SetPaperSize)
      .Enumeration(u"Orientation", u"TRpPageOrientation", {u"poPortrait", u"poLandscape"}, &P::Orientation,
                   &P::SetOrientation)
      .Float(u"PaperWidth", &P::PaperWidth, &P::SetPaperWidth)
      .Float(u"PaperHeight", &P::PaperHeight, &P::SetPaperHeight)
      .Boolean(u"ForceEmulation", &P::ForceEmulation, &P::SetForceEmulation)
      .Register();
  using G = TRpBackground;
  // The order of writes matters here as well. Turning AutoSize on overwrites Width and Height if
  // there is a picture: Width 100 followed by AutoSize with a picture 64 pixels wide leaves 64,
  // while the reverse order leaves 100 until the next AdjustSize.
  TPublishedClass<G>(u"TRpBackground", u"TPersistent")
      .Enumeration(u"Arrange", u"TRpImageArrange", {u"baAligned", u"baSidebySide", u"baCenter", u"baDistributed"},
                   &G::Arrange, &G::SetArrange)
      .Boolean(u"AutoSize", &G::AutoSize, &G::SetAutoSize)
      .Integer(u"Width", &G::Width, &G::SetWidth)
      .Integer(u"Height", &G::Height, &G::SetHeight)
      .Boolean(u"Stretch", &G::Stretch, &G::SetStretch)
      .Register();
  using D = TRpDegradeEffect;
  // Granularity is stored as written, even 0 or less, which painting then treats as 1.
  TPublishedClass<D>(u"TRpDegradeEffect", u"TPersistent")
      .Enumeration(u"Direction", u"TRpDegradeDirection", {u"ddNone", u"ddHorizontal", u"ddVertical"}, &D::Direction,
                   &D::SetDirection)
      .Integer(u"OppositeColor", &D::OppositeColor, &D::SetOppositeColor)
      .Integer(u"Granularity", &D::Granularity, &D::SetGranularity)
      .Register();
}

}  // namespace

// May be called from several places and threads: the first call does the work, and a call that
// arrives meanwhile waits for it, so the classes are registered on return.
void RegisterRpProperties() {
  static std::once_flag once;
  // If a step throws, call_once leaves the flag unset and the exception reaches the caller; the
  // next call then starts again from the first step.
  std::call_once(once, [] {
    // The report classes name platform classes as parents and property types, such as
    // TCustomControl, TFont and TDataSource, so these two calls come first.
    RegisterUiProperties();
    RegisterDbProperties();
    RegisterControls();
    RegisterTextControls();
    RegisterPictureControls();
    RegisterPaginationControls();
    // Can come last although RegisterControls already named TRpBorders and TRpMargins: there the
    // type is only a string, and it is described here.
    RegisterPersistents();
  });
}
