/*
 * Turns canvas drawing calls into calls on a page surface. Drawing goes through Target, which
 * throws when no surface is set and hands over the current pen, brush and font just before the
 * shape, so a property changed between two calls counts from the next one. Clipping keeps a depth
 * and the innermost rectangle, which must stay in step with the clips set on the surface.
 */
#include "reports/output/RpSurfaceCanvas.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Types.h"
#include "reports/engine/RpGraphicSurface.h"

void TRpSurfaceCanvas::SetSurface(TRpGraphicSurface* surface) {
  surface_ = surface;
  // The count belongs to the old surface; clips still open there are not reset by this call.
  clipDepth_ = 0;
}

TRpGraphicSurface& TRpSurfaceCanvas::Target() {
  if (!surface_) throw EInvalidOperation(u"Canvas does not allow drawing");
  surface_->SetPen(*Pen());
  surface_->SetBrush(*Brush());
  surface_->SetFont(*Font());
  return *surface_;
}

void TRpSurfaceCanvas::LineTo(int x, int y) {
  TRpGraphicSurface& surface = Target();
  // Starts from the canvas's own pen position, so consecutive calls join up.
  surface.MoveTo(PenPos().X, PenPos().Y);
  surface.LineTo(x, y);
  SetPenPos(Point(x, y));
}

void TRpSurfaceCanvas::Rectangle(const TRect& r) { Target().Rectangle(r); }

void TRpSurfaceCanvas::FillRect(const TRect& r) { Target().FillRect(r); }

void TRpSurfaceCanvas::FrameRect(const TRect& r) {
  // A frame one pixel wide in the brush colour: four thin fills.
  TRpGraphicSurface& surface = Target();
  if (r.IsEmpty()) return;
  surface.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1));
  // Right and Bottom are exclusive: with Bottom 20 this strip covers row 19.
  surface.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  surface.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom));
  surface.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

void TRpSurfaceCanvas::Ellipse(const TRect& r) { Target().Ellipse(r); }

void TRpSurfaceCanvas::Polygon(const std::vector<TPoint>& points) {
  if (!points.empty()) Target().Polygon(points);
}

void TRpSurfaceCanvas::Polyline(const std::vector<TPoint>& points) {
  if (!points.empty()) Target().Polyline(points);
}

void TRpSurfaceCanvas::TextOut(int x, int y, StringView text) {
  TRpGraphicSurface& surface = Target();
  const RawByteString bytes = StringToWin1252(text);
  surface.TextOut(x, y, bytes);
  // Measured on the converted bytes with the font Target has just set, so text drawn from PenPos
  // continues where this ends.
  SetPenPos(Point(x + surface.TextWidth(bytes), y));
}

void TRpSurfaceCanvas::TextRect(const TRect& r, int x, int y, StringView text) {
  Target().TextRect(r, x, y, StringToWin1252(text));
}

void TRpSurfaceCanvas::Draw(int x, int y, const TGraphic* graphic) {
  if (graphic) Target().Draw(x, y, graphic, false);
}

void TRpSurfaceCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
  if (graphic) Target().StretchDraw(r, graphic, false);
}

void TRpSurfaceCanvas::IntersectClipRect(const TRect& r) {
  TRect clip = r;
  if (clipDepth_ > 0) {
    // Clips nest by intersection: (0,0,100,100) followed by (50,50,200,80) gives (50,50,100,80).
    clip = Rect(std::max(clip_.Left, r.Left), std::max(clip_.Top, r.Top), std::min(clip_.Right, r.Right),
                std::min(clip_.Bottom, r.Bottom));
  }
  Target().SetClipRect(clip);
  clip_ = clip;
  ++clipDepth_;
}

void TRpSurfaceCanvas::RemoveClip() {
  if (!surface_) return;
  // One reset for each clip set, since every IntersectClipRect call added one.
  for (; clipDepth_ > 0; --clipDepth_) surface_->ResetClipRect();
}
