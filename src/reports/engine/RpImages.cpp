/*
 * Prints and paints two report controls, one showing a picture and one drawing a vector figure
 * held as points. Setters store a value and invalidate, so the geometry is worked out afresh on
 * each DoPrint or Paint. A picture goes to the surface scaled, stretched or clipped, after a
 * compressed one has been decoded. A figure starts as points from the built-in table or from text,
 * passes through FigureIn to be fitted, turned and centred, and is drawn as one polygon on page
 * and screen alike. Owned objects report changes through OnChange handlers that hold the control's
 * address, so the destructors clear them first.
 */
#include "reports/engine/RpImages.h"

#include <climits>
#include <cmath>
#include <numbers>

#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpPersistents.h"

// ---------------------------------------------------------------- image

TRpCustomImage::TRpCustomImage(TComponent* owner)
    : TRpCustomControl(owner), picture_(std::make_unique<TPicture>()) {
  // Resizing and repainting hang on the picture's own event because callers can also change it
  // directly through Picture().
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(Left(), Top(), 105, 105);
  SetAutoSizeDir(asWidthDir | asHeightDir);
}

// Cleared while the control is still whole: a change raised as the members go away would otherwise
// call PictureChanged on a half-destroyed object.
TRpCustomImage::~TRpCustomImage() { picture_->OnChange = nullptr; }

// Copies into the owned object, so pointers from Picture() and the handler stay good. Repainting
// is left to that handler.
void TRpCustomImage::SetPicture(TPicture* value) { picture_->Assign(value); }

void TRpCustomImage::SetStretch(bool value) {
  stretch_ = value;
  // Only turning one mode on clears the other, so both are never on together, while both may be
  // off, which means clipping at natural size.
  if (value) scaled_ = false;
  Invalidate();
}

void TRpCustomImage::SetScaled(bool value) {
  scaled_ = value;
  if (value) stretch_ = false;
  Invalidate();
}

void TRpCustomImage::SetCenter(bool value) {
  center_ = value;
  Invalidate();
}

void TRpCustomImage::PictureChanged() {
  // An emptied picture measures 0, so the control keeps its last size instead of collapsing.
  if (AutoSize() && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  Invalidate();
}

TPoint TRpCustomImage::ComputeSize() {
  if (picture_->Empty() || !AutoSize()) return TRpCustomControl::ComputeSize();
  // The rectangle holds four margins, not a position: with 2 on every side a 100 x 50 picture
  // needs 104 x 54.
  const TRect allowance = BorderAllowanceRect();
  return Point(picture_->Width() + allowance.Left + allowance.Right,
               picture_->Height() + allowance.Top + allowance.Bottom);
}

void TRpCustomImage::DoPrint() {
  const TGraphic* graphic = picture_->Empty() ? nullptr : picture_->Graphic();
  // Pictures kept as compressed bytes (JPEG) are decoded first, so bytes that do not decode
  // fail the print before any of the control is on the page.
  std::unique_ptr<TRpBitmap> decoded;
  if (graphic && !dynamic_cast<const TBitmap*>(graphic) && !dynamic_cast<const TIcon*>(graphic)) {
    decoded = CreateBitmap32(graphic->Width(), graphic->Height());
    decoded->Canvas()->Draw(0, 0, graphic);
    // From here graphic points at the bitmap owned by decoded, which therefore has to live until
    // the surface calls below are done.
    graphic = decoded.get();
  }
  TRpCustomControl::DoPrint();
  if (!graphic) return;
  const TRect rect = PrintInnerRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  // Centring is passed on for scaling and clipping only; a stretched picture fills the whole
  // rectangle and leaves nothing to centre.
  if (scaled_) surface->ScaleDraw(rect, graphic, center_);
  else if (stretch_) surface->StretchDraw(rect, graphic, false);
  else surface->ClipDraw(rect, graphic, center_);
}

void TRpCustomImage::Paint() {
  PaintBackground();
  TCanvas* canvas = Canvas();
  if (!picture_->Empty()) {
    const TGraphic* graphic = picture_->Graphic();
    TRect rect = ClientRect();
    if (scaled_) {
      canvas->StretchDraw(ScaleRectToFit(Rect(0, 0, graphic->Width(), graphic->Height()), rect, center_), graphic);
    } else if (stretch_) {
      canvas->StretchDraw(rect, graphic);
    } else {
      try {
        // Centring is settled while the part is cut out, so the part goes at the rectangle's
        // corner. A null result draws nothing.
        if (const std::unique_ptr<TRpBitmap> part = ClipGraphicToBitmap(*graphic, rect, center_))
          canvas->Draw(rect.Left, rect.Top, part.get());
      } catch (const EInvalidGraphic&) {
        // A picture that does not decode shows as the empty control on screen.
      }
    }
  }
  PaintDesignMarks();
}

// ---------------------------------------------------------------- drawing

TPointArray DrawKindPoints(TRpDrawKind kind) {
  // Units differ from kind to kind because FitPoints rescales them; only the proportions count,
  // and those only with doKeepAspectRatio. The triangle, 100 wide and 87 high, is nearly
  // equilateral.
  switch (kind) {
    case dkRectangle: return {Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)};
    case dkLine: return {Point(0, 0), Point(1, 0)};
    case dkTriangle: return {Point(0, 87), Point(50, 0), Point(100, 87)};
    case dkElipse: {
      TPointArray points;
      // One point every 10 degrees on a circle of radius 1000 about (1000, 1000). The offset keeps
      // coordinates from going negative, which the unsigned text form could not hold: i = 9 gives
      // (1000, 2000).
      for (int i = 0; i < 36; ++i) {
        const double a = 2 * std::numbers::pi * i / 36;
        points.push_back(Point(RoundHE(1000 + 1000 * std::cos(a)), RoundHE(1000 + 1000 * std::sin(a))));
      }
      return points;
    }
    case dkArrow:
      return {Point(0, 2), Point(5, 2), Point(5, 0), Point(8, 3), Point(5, 6), Point(5, 4), Point(0, 4)};
    case dkCustom: break;
  }
  return {};
}

TPointArray TextToPoints(StringView text) {
  TPointArray points;
  std::vector<int> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    const Char c = text[i];
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 26) {
      ++i;
      continue;
    }
    if (c < u'0' || c > u'9') break;
    std::int64_t value = 0;
    // Capping after each digit keeps the 64-bit product small however long the number is. The loop
    // also moves i past the number, so the outer loop always advances.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
      value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), INT_MAX);
    numbers.push_back(static_cast<int>(value));
    if (numbers.size() == 2) {
      points.push_back(Point(numbers[0], numbers[1]));
      numbers.clear();
    }
  }
  return points;
}

String PointsToText(const TPointArray& points) {
  String text;
  // TextToPoints reads this back unchanged as long as no coordinate is negative; a minus sign
  // would end its reading.
  for (const TPoint& p : points) text += IntToStr(p.X) + u" " + IntToStr(p.Y) + u"\r\n";
  return text;
}

TRpCustomDraw::TRpCustomDraw(TComponent* owner)
    : TRpCustomControl(owner),
      brush_(std::make_unique<TBrush>()),
      pen_(std::make_unique<TPen>()),
      drawData_(std::make_unique<TStringList>()) {
  // Gives DrawData the default kind's points before the handlers are attached, so text and kind
  // agree from the start.
  drawData_->SetText(PointsToText(DrawKindPoints(drawKind_)));
  brush_->OnChange = [this](TObject*) { Invalidate(); };
  pen_->OnChange = [this](TObject*) { Invalidate(); };
  drawData_->OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(Left(), Top(), 48, 48);
}

TRpCustomDraw::~TRpCustomDraw() {
  brush_->OnChange = nullptr;
  pen_->OnChange = nullptr;
  drawData_->OnChange = nullptr;
}

void TRpCustomDraw::SetAngle(double value) {
  if (!std::isfinite(value)) return;  // turned points must stay integers
  angle_ = value;
  Invalidate();
}

void TRpCustomDraw::SetBrush(TBrush* value) { brush_->Assign(value); }

void TRpCustomDraw::SetPen(TPen* value) { pen_->Assign(value); }

void TRpCustomDraw::SetDrawKind(TRpDrawKind value) {
  drawKind_ = value;
  // Writes the list directly, since SetDrawData would switch the kind to dkCustom. Choosing
  // dkCustom keeps the text, so the previous figure's points become the custom figure.
  if (value != dkCustom) drawData_->SetText(PointsToText(DrawKindPoints(value)));
  Invalidate();
}

void TRpCustomDraw::SetDrawData(TStrings* value) {
  const String text = value ? value->Text() : String();
  // Writing back a built-in kind's own text must not turn it into dkCustom. A null value counts as
  // empty text.
  if (text == drawData_->Text()) return;
  drawData_->SetText(text);
  drawKind_ = dkCustom;
  Invalidate();
}

void TRpCustomDraw::SetCenter(bool value) {
  center_ = value;
  Invalidate();
}

void TRpCustomDraw::SetDrawWidth(int value) {
  drawWidth_ = value;
  AdjustBounds();
  Invalidate();
}

void TRpCustomDraw::SetDrawHeight(int value) {
  drawHeight_ = value;
  AdjustBounds();
  Invalidate();
}

void TRpCustomDraw::SetOptions(TRpDrawOptions value) {
  options_ = value;
  AdjustBounds();
  Invalidate();
}

TPointArray TRpCustomDraw::ShapePoints() const {
  return drawKind_ == dkCustom ? TextToPoints(drawData_->Text()) : DrawKindPoints(drawKind_);
}

void TRpCustomDraw::ReadLegacyKind(const String& value) {
  struct Legacy {
    const Char* name;
    TRpDrawKind kind;
    const Char* data;  // nullptr: the kind's own points
    double turn;
    TRpDrawOptions options;
  };
  // Older kinds expressed in today's terms: the old dkLine was a diagonal and becomes custom
  // points, while dkHorzLine maps to the present dkLine.
  static const Legacy table[] = {
      {u"dkRectangle", dkRectangle, nullptr, 0, doKeepSize},
      {u"dkLine", dkCustom, u"0 0 1 1", 0, doKeepSize},
      {u"dkTriangle", dkTriangle, nullptr, 0, doKeepSize},
      {u"dkElipse", dkElipse, nullptr, 0, doKeepSize},
      {u"dkArrow", dkArrow, nullptr, 0, doKeepSize},
      {u"dkCircle", dkElipse, nullptr, 0, doKeepAspectRatio},
      {u"dkHorzLine", dkLine, nullptr, 0, doKeepSize},
      {u"dkVertLine", dkLine, nullptr, 90, doKeepSize | doKeepVisible},
      {u"dkReverseLine", dkCustom, u"1 0 0 1", 0, doKeepSize},
  };
  for (const Legacy& legacy : table) {
    if (!SameText(value, legacy.name)) continue;
    if (legacy.data) {
      TStringList data;
      data.SetText(legacy.data);
      SetDrawData(&data);
      // SetDrawData returns early when the text is already the same, which would leave another
      // kind in force.
      drawKind_ = dkCustom;
    } else {
      SetDrawKind(legacy.kind);
    }
    // Added to the present angle, not set: with Angle at 30, dkVertLine gives 120. The result thus
    // depends on Angle being set beforehand.
    if (legacy.turn != 0) SetAngle(angle_ + legacy.turn);
    SetOptions(legacy.options);
    return;
  }
}

void TRpCustomDraw::FitPoints(TPointArray& points, const TRect& rect) const {
  TRect box = rect;
  if (drawWidth_ != 0) box.Right = AddClamped(box.Left, drawWidth_);
  if (drawHeight_ != 0) box.Bottom = AddClamped(box.Top, drawHeight_);
  // A square of the shorter side leaves room for a quarter turn: a 40 x 20 box becomes 20 x 20, so
  // a horizontal line turned 90 degrees still fits the height.
  if (options_ & doKeepVisible) {
    const int side = std::min(box.Width(), box.Height());
    box.Right = AddClamped(box.Left, side);
    box.Bottom = AddClamped(box.Top, side);
  }
  if (options_ & doKeepAspectRatio) ScalePointsToRect(points, box);
  else StretchPointsToRect(points, box);
}

TPointArray TRpCustomDraw::FigureIn(TRect rect) const {
  rect.Right -= 1;
  rect.Bottom -= 1;
  // Half of a wide pen falls outside the outline, so the rectangle shrinks to hold it. Width 5
  // takes 2 from each side; width 4 takes 2 from left and top and 1 from right and bottom.
  const int w = pen_->Width();
  if (w > 1) {
    rect.Left += w / 2;
    rect.Top += w / 2;
    rect.Right -= (w - 1) / 2;
    rect.Bottom -= (w - 1) / 2;
  }
  TPointArray points = ShapePoints();
  if (points.empty()) return points;
  FitPoints(points, rect);
  // Turning follows the first fit because stretching afterwards would distort the angle; without
  // doKeepSize that second fit is accepted to fill the box again. Centring comes last, when the
  // size is final.
  RotatePoints(points, angle_);
  if (!(options_ & doKeepSize)) FitPoints(points, rect);
  if (center_) CenterPointsInRect(points, rect);
  return points;
}

void TRpCustomDraw::DoPrint() {
  TRpCustomControl::DoPrint();
  const TRect rect = PrintInnerRect();
  TRpGraphicSurface* surface = BeginObjectGroup();
  surface->SetBrush(*brush_);
  surface->SetPen(*pen_);
  const TPointArray points = FigureIn(rect);
  if (!points.empty()) surface->Polygon(points);
}

void TRpCustomDraw::Paint() {
  PaintBackground();
  TCanvas* canvas = Canvas();
  canvas->Brush()->Assign(brush_.get());
  canvas->Pen()->Assign(pen_.get());
  const TPointArray points = FigureIn(ClientRect());
  if (!points.empty()) canvas->Polygon(points);
  PaintDesignMarks();
}
