// The canvas that records onto a page surface: drawing calls become page objects with the
// canvas's pen, brush and font, clipping becomes set-clip and reset-clip pairs, text is stored
// in Windows-1252.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Exceptions.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/output/RpSurfaceCanvas.h"

namespace {

TEST(SurfaceCanvasTest, DrawingBecomesPageObjectsWithTheCanvasTools) {
  TRpGraphicSurface surface;
  TRpSurfaceCanvas canvas(&surface);
  canvas.Pen()->SetWidth(3);
  canvas.Brush()->SetColor(clRed);
  canvas.MoveTo(10, 20);
  canvas.LineTo(30, 40);
  EXPECT_EQ(canvas.PenPos(), Point(30, 40));
  canvas.Rectangle(Rect(1, 2, 3, 4));
  canvas.Font()->SetSize(12);
  canvas.TextOut(5, 6, u"Março ½");
  canvas.FrameRect(Rect(0, 0, 10, 10));
  ASSERT_EQ(surface.ObjectCount(), 7);  // line, rectangle, text, four sides of the frame
  auto* line = dynamic_cast<TRpLineObject*>(surface.Objects(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->FromPoint.X, 10);
  EXPECT_EQ(line->ToPoint.Y, 40);
  EXPECT_EQ(line->Pen.Width, 3);
  auto* text = dynamic_cast<TRpTextObject*>(surface.Objects(2));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, "Mar\xE7o \xBD");
  EXPECT_EQ(text->Font.Size, 12);
  for (int i = 3; i < 7; ++i) EXPECT_NE(dynamic_cast<TRpFillRectObject*>(surface.Objects(i)), nullptr);
}

TEST(SurfaceCanvasTest, ClipsNestAsIntersectionsAndARemoveResetsThemAll) {
  TRpGraphicSurface surface;
  TRpSurfaceCanvas canvas(&surface);
  canvas.RemoveClip();  // nothing to remove
  canvas.IntersectClipRect(Rect(0, 0, 100, 100));
  canvas.IntersectClipRect(Rect(50, -10, 200, 60));
  canvas.RemoveClip();
  ASSERT_EQ(surface.ObjectCount(), 4);
  EXPECT_EQ(surface.Objects(0)->BoundsRect.Right, 100);
  const TRpMetaRect inner = surface.Objects(1)->BoundsRect;
  EXPECT_EQ((TRect{inner.Left, inner.Top, inner.Right, inner.Bottom}), Rect(50, 0, 100, 60));
  EXPECT_NE(dynamic_cast<TRpResetClipRectObject*>(surface.Objects(2)), nullptr);
  EXPECT_NE(dynamic_cast<TRpResetClipRectObject*>(surface.Objects(3)), nullptr);
}

TEST(SurfaceCanvasTest, WithoutSurfaceDrawingFails) {
  TRpSurfaceCanvas canvas;
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  canvas.RemoveClip();
}

}  // namespace
