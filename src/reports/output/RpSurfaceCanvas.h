#pragma once
// A canvas that draws onto a page surface: each drawing call becomes a page object recorded
// with the canvas's pen, brush and font, and clipping becomes set-clip and reset-clip objects.
// A print job that is written as a document (a PDF of its sheets) draws through it.
//
// Text reaches the surface as Windows-1252, as page text is stored.
#include "platform/ui/Canvas.h"

class TRpGraphicSurface;

class TRpSurfaceCanvas : public TCanvas {
 public:
  DARUZ_CLASS_NAME(TRpSurfaceCanvas)
  // Draws on surface (borrowed; it must outlive the drawing or be replaced).
  explicit TRpSurfaceCanvas(TRpGraphicSurface* surface = nullptr) : surface_(surface) {}
  // Draws on another surface from now on, with no clip.
  void SetSurface(TRpGraphicSurface* surface);
  TRpGraphicSurface* Surface() const { return surface_; }

  void LineTo(int x, int y) override;
  void Rectangle(const TRect& r) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void Ellipse(const TRect& r) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void TextOut(int x, int y, StringView text) override;
  void TextRect(const TRect& r, int x, int y, StringView text) override;
  void Draw(int x, int y, const TGraphic* graphic) override;
  void StretchDraw(const TRect& r, const TGraphic* graphic) override;
  void IntersectClipRect(const TRect& r) override;
  void RemoveClip() override;

 private:
  // The surface with the canvas's pen, brush and font.
  TRpGraphicSurface& Target();

  TRpGraphicSurface* surface_;
  int clipDepth_ = 0;  // clip rectangles set on the surface and not yet reset
  TRect clip_;         // the innermost of them
};
