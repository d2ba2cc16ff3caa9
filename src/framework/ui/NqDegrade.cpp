/*
 * Paints a panel as a stepped colour gradient. The setters store a value and call Invalidate;
 * Paint then works out the bands afresh from the current size, borders and colours, so no band
 * data is kept between paints.
 */
#include "framework/ui/NqDegrade.h"

#include <algorithm>
#include <cmath>

TNqDegrade::TNqDegrade(TComponent* owner) : TCustomPanel(owner) {
  SetAlign(alNone);
  SetColor(clBlue);
  SetCaption(u" ");
}

void TNqDegrade::SetBackGround(TColor value) {
  backGround_ = value;
  Invalidate();
}

void TNqDegrade::SetDistance(int value) {
  // Paint divides by this value, so it must not reach 0.
  distance_ = std::max(1, value);
  Invalidate();
}

void TNqDegrade::SetInvert(bool value) {
  invert_ = value;
  Invalidate();
}

void TNqDegrade::SetDirection(TNqDegradeDirection value) {
  direction_ = value;
  Invalidate();
}

void TNqDegrade::Paint() {
  TCustomPanel::Paint();
  TColor c1 = ColorToRGB(Color());
  TColor c2 = ColorToRGB(backGround_);
  if (invert_) std::swap(c1, c2);

  TRect area = InflatedRect(ClientRect(), -BorderWidth(), -BorderWidth());
  if (BorderStyle() != pbsNone) area = InflatedRect(area, -1, -1);
  if (BevelInner() != bvNone) area = InflatedRect(area, -BevelWidth(), -BevelWidth());
  if (BevelOuter() != bvNone) area = InflatedRect(area, -BevelWidth(), -BevelWidth());

  const bool vertical = direction_ == ddVertical;
  // A height of 100 with distance 10 gives 101 / 10 = 10, so bands 0 to 10 are visited; band 10
  // starts at 100 and is cut at 101.
  const int n = ((vertical ? area.Height() : area.Width()) + 1) / distance_;
  if (n < 0) return;
  // The band count takes the area's far edge as inclusive, and so does the clipping: the last
  // band may be a single pixel thick.
  const int farEdge = (vertical ? area.Bottom : area.Right) + 1;
  // Rounding to nearest, halves to even (the default rounding mode).
  auto blend = [](int a, int b, double x) {
    // Yields b at x = 0 and a at x = 1; a = 255, b = 0, x = 0.5 gives 128.
    return static_cast<int>(std::nearbyint(a * x)) + b - static_cast<int>(std::nearbyint(b * x));
  };
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  for (int i = 0; i <= n; ++i) {
    // With a single band i / n would be 0 / 0, so it takes the first colour.
    const double x = n == 0 ? 0.0 : static_cast<double>(i) / n;
    canvas->Brush()->SetColor(RGB(blend(GetRValue(c1), GetRValue(c2), x), blend(GetGValue(c1), GetGValue(c2), x),
                                  blend(GetBValue(c1), GetBValue(c2), x)));
    const int start = (vertical ? area.Top : area.Left) + i * distance_;
    const int end = std::min(start + distance_, farEdge);
    if (end <= start) continue;
    canvas->FillRect(vertical ? Rect(area.Left, start, area.Right, end) : Rect(start, area.Top, end, area.Bottom));
  }
}
