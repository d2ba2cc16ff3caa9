#pragma once
// Sites: report controls that hold other report controls and print onto a page surface of
// their own. A site lays out its children by their Align and Anchors, can size itself from its
// children, and prints by opening its surface, printing its children onto it and copying it onto
// the surface of the site around it (OpenSurface, FillSurface, CloseSurface). Panels, bands,
// pagers and the report are sites; TRpPanel is the plain one.
//
// The site's rectangles (report pixels): the extent (0, 0, Width, Height); inside it the margins
// (millimetres x 96 / 25.4, rounded), then the drawn border widths, then the inside margins,
// leaving the client rectangle, where the children are laid out. While printing, the print
// position and size say where the site lies on its parent site's surface.
#include <functional>
#include <memory>

#include "reports/engine/RpControls.h"

class TRpBackground;
class TRpDegradeEffect;
class TRpMargins;

using TRpOnDrawEvent = std::function<void(TObject* sender, TRpGraphicSurface* surface, const TRect& rect)>;

class TRpCustomSite : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomSite)
  explicit TRpCustomSite(TComponent* owner);
  ~TRpCustomSite() override;

  TRpBackground* Background() const { return background_.get(); }
  // The site uses (and owns) the given background, which records the site as its parent.
  void SetBackground(std::unique_ptr<TRpBackground> value);
  TRpDegradeEffect* Degrade() const { return degrade_.get(); }
  void SetDegrade(std::unique_ptr<TRpDegradeEffect> value);
  TRpMargins* Margins() const { return margins_.get(); }
  // Copies the values.
  void SetMargins(TRpMargins* value);
  TRpMargins* InsideMargins() const { return insideMargins_.get(); }
  void SetInsideMargins(TRpMargins* value);
  // The site's own page surface.
  TRpGraphicSurface* Surface() const override { return surface_.get(); }
  TPoint PrintPosition() const { return printPosition_; }
  void SetPrintPosition(TPoint value) { printPosition_ = value; }
  TPoint PrintSize() const { return printSize_; }
  void SetPrintSize(TPoint value) { printSize_ = value; }

  // ---- rectangles
  virtual TRect MarginsInPixels() const;
  TRect InsideMarginsInPixels() const;
  // The extent; the detail grid narrows it.
  virtual TRect PaintRect() const;
  // Extent less margins, border widths and inside margins. Kept until the size, a margin or a
  // border setting changes (ForgetClientRect); while the borders' widths depend on the master
  // report's print quality, that is asked again each time. Reports (whose margins also follow
  // the printer) compute it every time.
  TRect ClientRect() const override;
  // The next ClientRect is computed again (the margins and borders tell their site).
  void ForgetClientRect() override { clientValid_ = false; }
  // Sets the bounds to rect grown by the non-client widths.
  void SetClientRect(const TRect& rect) override;
  // The four distances between the extent and the client rectangle.
  TRect NonClientRect() const;
  TRect BorderWidthsRect() const override;
  // (print position, print position + print size).
  TRect PrintOuterRect() const override;
  // The print size at (0, 0).
  TRect PrintExtentRect() const override;
  // The print extent less margins, border widths and inside margins.
  TRect PrintInnerRect() const override;
  // The four distances between the print extent and the inner print rectangle.
  TRect PrintNonClientRect() const;
  // The print position plus those of every enclosing site.
  TPoint AbsolutePrintPosition() const;

  // ---- printing
  // Opens the enclosing site's surface first when it is closed; nothing when already open.
  void OpenSurface();
  // Nothing when the surface is not open.
  void CloseSurface();
  bool CheckPrintable() override;
  TPoint ComputeSize() override;
  void Initialize() override;
  void ComputeDetail(TRpCustomControl* caller) override;
  // Lays out the children (DoAlignControls), then the sites among them. A site whose layout
  // is in place skips its own pass: the last one moved nothing, and since then the client
  // rectangle, the tree and the design state are the same and no child changed its bounds,
  // visibility, alignment, anchors, holders or fixed size (InvalidateLayout).
  void RealignControls() override;
  // Lays out the children in rect.
  virtual void DoAlignControls(TRect rect);
  // The next RealignControls lays the children out again.
  void InvalidateLayout() override { layoutValid_ = false; }
  // The same for every site inside (their absolute places changed, which held controls follow).
  void InvalidateLayoutWithin() override;
  bool LayoutValid() const { return layoutValid_; }
  // Also resets the print size to the new width and height.
  void SetBounds(int left, int top, int width, int height) override;
  void Loaded() override;
  // Repaints the site, every report control in it, and the sites inside.
  void InvalidateTree();
  int AlignRank() const override { return 100; }
  TRpCustomSite* AsSiteControl() override { return this; }

  TRpOnDrawEvent OnDraw;

 protected:
  void DoPrint() override;
  void DoMeasureHeight() override;
  void PaintCornerMarks() override;
  void Paint() override;

  // Surface steps, in the order they run (OpenSurface, FillSurface, CloseSurface).
  virtual void BeforeSurfaceOpen() {}
  // Print position: Left and Top plus those of the non-site containers up to the nearest site;
  // print size: Width and Height.
  virtual void FixPrintPosition();
  // The static children that may print.
  virtual void SurfaceStart();
  virtual void AfterSurfaceOpen() {}
  virtual void FillSurface() {}
  virtual void SurfaceFinish() {}
  virtual void FitSurfaceSize() {}
  // Background onto the parent surface at the outer print rectangle, then the own surface over it.
  virtual void FlushSurface();
  virtual void AfterSurfaceClose() {}
  // Gradient or plain fill, background picture, OnDraw and borders, as one object group.
  virtual void DrawSurfaceBackground(TRpGraphicSurface& surface, const TRect& rect);
  // Design time: the client rectangle, dotted grey.
  virtual void DrawClient();
  // Design time: the background picture.
  virtual void PaintScreenBackground(const TRect& rect);
  // The name label of bands, groups, sub-details and reports at design time: white text with a
  // blank on each side on a blue box at (1, 1).
  void PaintDesignLabel(const String& text, bool large);
  bool DegradeApplies() const;

 private:
  std::unique_ptr<TRpBackground> background_;
  std::unique_ptr<TRpDegradeEffect> degrade_;
  std::unique_ptr<TRpMargins> margins_;
  std::unique_ptr<TRpMargins> insideMargins_;
  std::unique_ptr<TRpGraphicSurface> surface_;
  TPoint printPosition_;
  TPoint printSize_;
  // The last ClientRect and what it read besides the margins and the borders' settings.
  mutable bool clientValid_ = false;
  mutable bool clientAsksMaster_ = false;
  mutable bool clientMasterFull_ = false;
  mutable TPoint clientSize_;
  mutable TRect client_;
  // The size the children were last laid out in (the anchors' previous size); none before.
  bool laidOut_ = false;
  TPoint layoutSize_;
  // What the last pass read of the site itself (see RealignControls).
  bool layoutValid_ = false;
  bool layoutDesigning_ = false;
  TRect layoutRect_;
  std::uint64_t layoutTree_ = 0;
  // The last walk over the children met only report controls that are not sites.
  bool layoutLeavesOnly_ = false;
};

// control as a site, else nullptr (by the marks, without the type walk).
inline TRpCustomSite* AsRpSite(TControl* control) {
  TRpCustomControl* rc = AsRpControl(control);
  return rc && rc->IsSiteKind() ? static_cast<TRpCustomSite*>(rc) : nullptr;
}
inline const TRpCustomSite* AsRpSite(const TControl* control) {
  const TRpCustomControl* rc = AsRpControl(control);
  return rc && rc->IsSiteKind() ? static_cast<const TRpCustomSite*>(rc) : nullptr;
}

// A container for grouping controls inside a band: 64 x 32 pixels when new, growing in both
// directions with AutoSize.
class TRpCustomPanel : public TRpCustomSite {
 public:
  DARUZ_CLASS_NAME(TRpCustomPanel)
  explicit TRpCustomPanel(TComponent* owner);
  ~TRpCustomPanel() override;
  int AlignRank() const override { return 0; }

 protected:
  void PaintCornerMarks() override;
};

class TRpPanel : public TRpCustomPanel {
 public:
  DARUZ_CLASS_NAME(TRpPanel)
  using TRpCustomPanel::TRpCustomPanel;
  using TRpCustomControl::BeforePrint;
};
