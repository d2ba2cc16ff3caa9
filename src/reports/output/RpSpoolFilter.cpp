/*
 * Prints report pages by replaying their recorded objects on the printer's canvas. DoBeginDoc
 * opens the job through SetPaper, DoDrawPage calls SetPaper again for its page and then draws it,
 * and DoEndDoc closes the job. SetPaper is the centre: it ends and restarts the job when paper or
 * orientation changes, and it computes FPrinterRect, from which DoDrawPage derives its scale and
 * offset. FDocStarted records whether this filter has a job to end. The global FilterPages uses
 * this filter when none is given or chosen.
 */
#include "reports/output/RpSpoolFilter.h"

#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpMetaTypes.h"
#include "reports/output/RpPrinter.h"

namespace {

// Returns the pointer by reference, so that SpoolFilter can fill it and FreeSpoolFilter can reset
// it.
TRpSpoolFilter*& Instance() {
  static TRpSpoolFilter* filter = nullptr;
  return filter;
}

// Page pixels to printer canvas pixels, for one page.
struct PageMapping {
  double sx = 1;
  double sy = 1;
  int left = 0;
  int top = 0;

  // Scales first, then shifts by the sheet's edge, which is already in printer pixels. With sx 2
  // and left -75, page pixel 100 lands at 200 - 75 = 125.
  int X(std::int32_t x) const { return AddClamped(RoundToInt32(x * sx), left); }
  int Y(std::int32_t y) const { return AddClamped(RoundToInt32(y * sy), top); }
  TPoint Point(const TRpMetaPoint& p) const { return ::Point(X(p.X), Y(p.Y)); }
  // Never empty: a side that does not pass its opposite gets one pixel.
  TRect Rect(const TRpMetaRect& r) const {
    TRect mapped = ::Rect(X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom));
    // Rounding can merge two edges: at a scale of 0.4, the edges 10 and 11 both become 4, and the
    // right one is moved to 5 so that the object still prints.
    if (mapped.Right <= mapped.Left) mapped.Right = AddClamped(mapped.Left, 1);
    if (mapped.Bottom <= mapped.Top) mapped.Bottom = AddClamped(mapped.Top, 1);
    return mapped;
  }
  std::vector<TPoint> Points(const TRpMetaPointArray& points) const {
    std::vector<TPoint> mapped;
    mapped.reserve(points.size());
    for (const TRpMetaPoint& p : points) mapped.push_back(Point(p));
    return mapped;
  }
};

// Pens have a single width, so only the horizontal scale applies to it, even where the vertical
// one differs.
void ApplyPen(const TRpMetaPen& pen, TCanvas* canvas, double sx) {
  ApplyMetaPen(pen, *canvas->Pen());
  ScalePenWidth(*canvas->Pen(), sx);
}

}  // namespace

TRpSpoolFilter* SpoolFilter() {
  TRpSpoolFilter*& filter = Instance();
  // Created without an owner: it lives until FreeSpoolFilter, and a later call makes a new one.
  if (!filter) filter = new TRpSpoolFilter(nullptr);
  return filter;
}

void FreeSpoolFilter() noexcept {
  TRpSpoolFilter*& filter = Instance();
  delete filter;
  filter = nullptr;
}

void FilterPages(TRpGraphicStorage* APages, TRpCustomFilter* AFilter, int AFirstPage, int ALastPage,
                 StringView APageSelection, int AOddPages) {
  TRpCustomFilter* filter = AFilter ? AFilter : ChosenFilter();
  if (!filter) filter = SpoolFilter();
  filter->FilterPages(APages, AFirstPage, ALastPage, APageSelection, AOddPages);
}

void TRpSpoolFilter::SetPaper(int AOrientation, double AWidth, double AHeight) {
  const bool changed = AWidth != FPaperWidth || AHeight != FPaperHeight || AOrientation != FOrientation;
  // Pages on the same paper share one job. Without a job the method goes on even when the paper is
  // unchanged, because its caller needs one.
  if (!changed && FDocStarted) return;
  FPaperWidth = AWidth;
  FPaperHeight = AHeight;
  FOrientation = AOrientation;
  TRpPrinterWrapper& printer = PrinterWrapper();
  if (FDocStarted) {
    // Cleared before the call: a job is over even when its EndDoc raises, so DoEndDoc must not try
    // to end it again.
    FDocStarted = false;
    printer.EndDoc();
  }
  // The order matters: the metrics depend on the paper and orientation written here, and a job's
  // settings are fixed when it begins.
  printer.SetPaperSize(FPaperWidth, FPaperHeight, FOrientation == 2, false, true);
  TRpPrinterMetrics m;
  printer.LoadMetrics(m);
  // Width and height describe the upright sheet, so landscape swaps them. A4, 210 by 297 mm, in
  // orientation 2 is 297 mm across; at 300 dpi that is 300 * 297 / 25.4, rounded to 3508 pixels.
  // With a left margin of 75 the sheet then runs from -75 to 3433.
  const double across = FOrientation == 2 ? FPaperHeight : FPaperWidth;
  const double down = FOrientation == 2 ? FPaperWidth : FPaperHeight;
  // The canvas's origin is the printable area's corner: the sheet starts before it.
  FPrinterRect = Rect(-m.MarginLeft, -m.MarginTop, AddClamped(RoundToInt32(m.PPIX * across / 25.4), -m.MarginLeft),
                      AddClamped(RoundToInt32(m.PPIY * down / 25.4), -m.MarginTop));
  String title;
  if (TRpGraphicStorage* pages = Pages()) {
    title = pages->JobTitle();
    if (title.empty()) title = pages->Title();
  }
  if (title.empty()) title = u"Sem título";
  printer.BeginDoc(title);
  // Set only once BeginDoc has succeeded. If it raises, DoEndDoc has nothing to end, and the next
  // SetPaper tries again even for the same paper.
  FDocStarted = true;
}

void TRpSpoolFilter::DoBeginDoc() {
  // Makes SetPaper start a job even if this run's paper equals that of the previous run.
  FDocStarted = false;
  TRpGraphicStorage* pages = Pages();
  if (pages) SetPaper(pages->Orientation(), pages->PaperWidth(), pages->PaperHeight());
  else SetPaper(1, 0, 0);
}

void TRpSpoolFilter::DoEndDoc() {
  if (!FDocStarted) return;
  FDocStarted = false;
  PrinterWrapper().EndDoc();
}

void TRpSpoolFilter::DoNewPage() { PrinterWrapper().NewPage(); }

void TRpSpoolFilter::DoDrawPage(TRpGraphicSurface* APage) {
  // Must come before the mapping and the canvas are read: a change of paper replaces both
  // FPrinterRect and the job that owns the canvas.
  SetPaper(APage->Orientation(), APage->PaperWidth(), APage->PaperHeight());
  PageMapping map;
  // The page is stretched over the whole sheet, not just its printable area: a sheet of 2480
  // pixels and a page of 1240 give a scale of 2. A page without width or height gets 1 instead of
  // a division by zero.
  map.sx = APage->Width() == 0 ? 1.0 : static_cast<double>(FPrinterRect.Right - FPrinterRect.Left) / APage->Width();
  map.sy = APage->Height() == 0 ? 1.0 : static_cast<double>(FPrinterRect.Bottom - FPrinterRect.Top) / APage->Height();
  map.left = FPrinterRect.Left;
  map.top = FPrinterRect.Top;
  TCanvas* canvas = PrinterWrapper().Canvas();
  std::vector<TRect> clipStack;  // the most recently saved at the back
  TRect clip = FPrinterRect;
  BeforeCanvasReplay(canvas);
  // Shared by the normal and the failing exit, so that the clipping and the canvas preparation are
  // undone on both.
  auto finish = [canvas] {
    UnclipCanvas(canvas);
    AfterCanvasReplay(canvas);
  };
  try {
    ClipCanvasToRect(canvas, clip);
    for (int i = 0; i < APage->ObjectCount(); ++i) {
      // Objects are drawn in recorded order, so later ones cover earlier ones. A type that none of
      // the branches knows is skipped.
      TRpGraphicObject* object = APage->Objects(i);
      if (auto* pixel = dynamic_cast<TRpPixelObject*>(object)) {
        // A page pixel is filled as a rectangle, because at printer resolution it covers several
        // device pixels.
        const TRect r = map.Rect(pixel->BoundsRect);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(MetaToColor(pixel->Color));
        canvas->FillRect(r);
      } else if (auto* line = dynamic_cast<TRpLineObject*>(object)) {
        const TPoint from = map.Point(line->FromPoint), to = map.Point(line->ToPoint);
        ApplyPen(line->Pen, canvas, map.sx);
        ApplyMetaBrush(line->Brush, *canvas->Brush());
        canvas->MoveTo(from.X, from.Y);
        DrawPatternLine(canvas, to.X, to.Y);
      } else if (auto* rectangle = dynamic_cast<TRpRectangleObject*>(object)) {
        const TRect r = map.Rect(rectangle->BoundsRect);
        ApplyPen(rectangle->Pen, canvas, map.sx);
        ApplyMetaBrush(rectangle->Brush, *canvas->Brush());
        canvas->Rectangle(r);
      } else if (auto* text = dynamic_cast<TRpTextObject*>(object)) {
        const TRect r = map.Rect(text->BoundsRect);
        const TPoint origin = map.Point(text->Origin);
        ApplyMetaBrush(text->Brush, *canvas->Brush());
        // Fonts scale with the vertical factor, pens with the horizontal one.
        ApplyMetaFont(text->Font, *canvas->Font(), map.sy);
        DrawTextInRect(canvas, r, origin.X, origin.Y, text->DisplayText(), text->Alignment, text->Layout,
                       text->TextFlags);
      } else if (auto* fill = dynamic_cast<TRpFillRectObject*>(object)) {
        const TRect r = map.Rect(fill->BoundsRect);
        ApplyMetaBrush(fill->Brush, *canvas->Brush());
        canvas->FillRect(r);
      } else if (auto* ellipse = dynamic_cast<TRpEllipseObject*>(object)) {
        const TRect r = map.Rect(ellipse->BoundsRect);
        ApplyPen(ellipse->Pen, canvas, map.sx);
        ApplyMetaBrush(ellipse->Brush, *canvas->Brush());
        canvas->Ellipse(r);
      } else if (auto* polygon = dynamic_cast<TRpPolygonObject*>(object)) {
        const std::vector<TPoint> points = map.Points(polygon->Points);
        ApplyPen(polygon->Pen, canvas, map.sx);
        ApplyMetaBrush(polygon->Brush, *canvas->Brush());
        canvas->Polygon(points);
      } else if (auto* polyline = dynamic_cast<TRpPolylineObject*>(object)) {
        const std::vector<TPoint> points = map.Points(polyline->Points);
        ApplyPen(polyline->Pen, canvas, map.sx);
        // This branch applies no recorded brush, so the one left by the previous object must not
        // stay in force.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Polyline(points);
      } else if (auto* image = dynamic_cast<TRpImageObject*>(object)) {
        // A picture of width 0 is stretched without the parity cut.
        DrawTaggedGraphic(canvas, map.Rect(image->BoundsRect), image->Data, image->Parity);
      } else if (auto* setClip = dynamic_cast<TRpSetClipRectObject*>(object)) {
        // Saves the current clip for the matching reset. The new rectangle then takes its place as
        // it is, without being intersected with the outer one.
        clipStack.push_back(clip);
        clip = map.Rect(setClip->BoundsRect);
        ClipCanvasToRect(canvas, clip);
      } else if (dynamic_cast<TRpResetClipRectObject*>(object)) {
        // A reset without a matching set is an error in the page; reading the back of an empty
        // vector would be undefined.
        if (clipStack.empty()) throw EListError(u"List index out of bounds (0)");
        clip = clipStack.back();
        clipStack.pop_back();
        ClipCanvasToRect(canvas, clip);
      }
    }
  } catch (...) {
    // Cleans up the canvas first, then lets the caller see the original exception.
    finish();
    throw;
  }
  finish();
}
