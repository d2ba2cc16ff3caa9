/*
 * Records each drawing call as an operation holding a copy of the pen, brush and font in effect,
 * so later changes to those tools do not alter what is already recorded. The pen position is
 * tracked beside the list and is not itself an operation. DrawText breaks text into lines,
 * measures them through the virtual text methods and emits them through TextRect, so a
 * descendant's measuring and drawing take part. ReplayOperations feeds a recorded list to another
 * canvas, restoring the tools before each call.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/ui/Controls.h"  // StripHotkey
#include "platform/ui/TextMeasurer.h"

TCanvas::TCanvas()
    : pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()), font_(std::make_unique<TFont>()) {}

TCanvas::~TCanvas() = default;

// Every recording method starts here; a new attribute must be copied here and set again in
// ReplayOperations, or it is lost on replay.
TCanvasOp TCanvas::NewOp(TCanvasOpKind kind) const {
  TCanvasOp op;
  op.Kind = kind;
  op.PenColor = pen_->Color();
  op.PenStyle = pen_->Style();
  op.PenWidth = pen_->Width();
  op.PenMode = pen_->Mode();
  op.BrushColor = brush_->Color();
  op.BrushStyle = brush_->Style();
  op.FontName = font_->Name();
  op.FontSize = font_->Size();
  op.FontColor = font_->Color();
  op.FontStyle = font_->Style();
  return op;
}

void TCanvas::LineTo(int x, int y) {
  TCanvasOp op = NewOp(TCanvasOpKind::LineTo);
  // The start point is stored with the operation because MoveTo records nothing.
  op.Points = {penPos_, Point(x, y)};
  ops_.push_back(std::move(op));
  penPos_ = Point(x, y);
}

void TCanvas::Rectangle(const TRect& r) {
  TCanvasOp op = NewOp(TCanvasOpKind::Rectangle);
  op.Rect = r;
  ops_.push_back(std::move(op));
}

void TCanvas::RoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
  TCanvasOp op = NewOp(TCanvasOpKind::RoundRect);
  op.Rect = r;
  op.Points = {Point(cornerWidth, cornerHeight)};
  ops_.push_back(std::move(op));
}

void TCanvas::FillRect(const TRect& r) {
  TCanvasOp op = NewOp(TCanvasOpKind::FillRect);
  op.Rect = r;
  ops_.push_back(std::move(op));
}

void TCanvas::FrameRect(const TRect& r) {
  TCanvasOp op = NewOp(TCanvasOpKind::FrameRect);
  op.Rect = r;
  ops_.push_back(std::move(op));
}

void TCanvas::Ellipse(const TRect& r) {
  TCanvasOp op = NewOp(TCanvasOpKind::Ellipse);
  op.Rect = r;
  ops_.push_back(std::move(op));
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  TCanvasOp op = NewOp(TCanvasOpKind::Polygon);
  op.Points = points;
  ops_.push_back(std::move(op));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  TCanvasOp op = NewOp(TCanvasOpKind::Polyline);
  op.Points = points;
  ops_.push_back(std::move(op));
  if (!points.empty()) penPos_ = points.back();
}

void TCanvas::TextOut(int x, int y, StringView text) {
  TCanvasOp op = NewOp(TCanvasOpKind::TextOut);
  op.Points = {Point(x, y)};
  op.Text = String(text);
  ops_.push_back(std::move(op));
  // The advance uses the virtual TextWidth; y stays at the top of the text, so a following TextOut
  // at PenPos continues on the same line.
  penPos_ = Point(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& r, int x, int y, StringView text) {
  TCanvasOp op = NewOp(TCanvasOpKind::TextRect);
  op.Rect = r;
  op.Points = {Point(x, y)};
  op.Text = String(text);
  ops_.push_back(std::move(op));
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic) {
  // A null or empty graphic leaves no operation at all, so callers cannot count on one record per
  // call.
  if (!graphic || graphic->Empty()) return;
  TCanvasOp op = NewOp(TCanvasOpKind::Draw);
  op.Points = {Point(x, y)};
  op.GraphicClass = graphic->ClassName();
  op.GraphicWidth = graphic->Width();
  op.GraphicHeight = graphic->Height();
  ops_.push_back(std::move(op));
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  TCanvasOp op = NewOp(TCanvasOpKind::StretchDraw);
  op.Rect = r;
  op.GraphicClass = graphic->ClassName();
  op.GraphicWidth = graphic->Width();
  op.GraphicHeight = graphic->Height();
  ops_.push_back(std::move(op));
}

// The source canvas is not looked at; only the two rectangles are kept.
void TCanvas::CopyRect(const TRect& dest, TCanvas*, const TRect& sourceRect) {
  TCanvasOp op = NewOp(TCanvasOpKind::CopyRect);
  op.Rect = dest;
  op.SourceRect = sourceRect;
  ops_.push_back(std::move(op));
}

TColor TCanvas::Pixel(int, int) const { return -1; }

void TCanvas::IntersectClipRect(const TRect& r) {
  TCanvasOp op = NewOp(TCanvasOpKind::ClipRect);
  op.Rect = r;
  ops_.push_back(std::move(op));
}

void TCanvas::RemoveClip() { ops_.push_back(NewOp(TCanvasOpKind::RemoveClip)); }

int TCanvas::TextWidth(StringView text) const { return CurrentTextMeasurer().TextWidth(*font_, text); }

int TCanvas::TextHeight(StringView) const { return CurrentTextMeasurer().TextHeight(*font_); }

TSize TCanvas::TextExtent(StringView text) const { return TSize{TextWidth(text), TextHeight(text)}; }

namespace {

std::vector<String> SplitLines(StringView text) {
  // Starting with one empty line means empty text still yields one line, and a trailing break
  // yields a last empty one.
  std::vector<String> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // CR LF counts as one break: "a", CR, LF, "b" gives two lines, whereas LF followed by CR
      // gives three.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(text[i]);
    }
  }
  return lines;
}

}  // namespace

// Works in three stages: prepare the text, build the list of lines, then either measure or draw
// them. Both outcomes use the same lines, so a rectangle sized with DT_CALCRECT matches the
// drawing done with the same text, font, width and other flags.
int TCanvas::DrawText(StringView text, TRect& rect, unsigned format) {
  String plain = (format & DT_NOPREFIX) ? String(text) : StripHotkey(text);
  const int lineHeight = TextHeight(u"");
  // The average character width is taken over the 52 letters with integer division: a total of 364
  // gives 7, hence stops every 56 pixels.
  const int tabWidth = 8 * (TextWidth(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52);

  // Width of a line, tabs advancing to the next stop when expanded.
  auto width = [&](StringView line) {
    if (!(format & DT_EXPANDTABS) || tabWidth <= 0) return TextWidth(line);
    int x = 0;
    std::size_t start = 0;
    // The loop runs one step past the end so that the piece after the last tab is measured too.
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == u'\t') {
        x += TextWidth(line.substr(start, i - start));
        // A tab always moves forward: with stops every 56 pixels, 60 goes to 112, and exactly 56
        // also goes to 112.
        if (i < line.size()) x = (x / tabWidth + 1) * tabWidth;
        start = i + 1;
      }
    }
    return x;
  };

  std::vector<String> lines;
  if (format & DT_SINGLELINE) {
    String one;
    // Breaks are dropped, not turned into blanks, so words on either side of one are joined;
    // DT_WORDBREAK has no effect on this path.
    for (Char c : plain)
      if (c != u'\r' && c != u'\n') one.push_back(c);
    lines.push_back(std::move(one));
  } else {
    const int maxWidth = rect.Width();
    for (String& paragraph : SplitLines(plain)) {
      if (!(format & DT_WORDBREAK)) {
        lines.push_back(std::move(paragraph));
        continue;
      }
      String current;
      bool any = false;
      std::size_t pos = 0;
      // The test is <= so that an empty paragraph still makes one pass and a trailing blank yields
      // a final empty word, which keeps that blank on the line.
      while (pos <= paragraph.size()) {
        std::size_t end = paragraph.find(u' ', pos);
        if (end == String::npos) end = paragraph.size();
        String word = paragraph.substr(pos, end - pos);
        String candidate = any ? current + u" " + word : word;
        // The first word is accepted whatever its width, which keeps an overlong word whole and
        // avoids an empty line before it. The flag is needed because current may be empty after a
        // leading blank. The joined candidate is measured as a whole, and when it does not fit,
        // blanks at the end of the finished line are trimmed.
        if (!any || width(candidate) <= maxWidth) {
          current = std::move(candidate);
        } else {
          while (!current.empty() && current.back() == u' ') current.pop_back();
          lines.push_back(std::move(current));
          current = std::move(word);
        }
        any = true;
        pos = end + 1;
      }
      lines.push_back(std::move(current));
    }
  }

  int textWidth = 0;
  for (const String& line : lines) textWidth = std::max(textWidth, width(line));
  const int textHeight = lineHeight * static_cast<int>(lines.size());
  // The width on entry has already served as the wrapping limit; the rectangle now takes the
  // widest line, which may be narrower or, with an overlong word, wider than before.
  if (format & DT_CALCRECT) {
    rect.Right = rect.Left + textWidth;
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }
  int y = rect.Top;
  for (const String& line : lines) {
    int x = rect.Left;
    // DT_CENTER wins over DT_RIGHT when both are set, and DT_LEFT is zero, so it is simply the
    // absence of both. A 40-pixel line in a 100-pixel rectangle starts 30 pixels in; a line wider
    // than the rectangle starts left of it.
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - width(line)) / 2;
    else if (format & DT_RIGHT) x = rect.Right - width(line);
    TextRect(rect, x, y, line);
    y += lineHeight;
  }
  return textHeight;
}

// Must not be given target's own Operations(): a recording target appends to that list during the
// loop, which would invalidate the iteration. The target's pen, brush and font keep the last
// operation's values afterwards.
void ReplayOperations(const std::vector<TCanvasOp>& ops, TCanvas& target) {
  for (const TCanvasOp& op : ops) {
    target.Pen()->SetColor(op.PenColor);
    target.Pen()->SetStyle(op.PenStyle);
    target.Pen()->SetWidth(op.PenWidth);
    target.Pen()->SetMode(op.PenMode);
    target.Brush()->SetColor(op.BrushColor);
    target.Brush()->SetStyle(op.BrushStyle);
    // An operation not made by NewOp may have no font name; the target then keeps its current one.
    if (!op.FontName.empty()) target.Font()->SetName(op.FontName);
    target.Font()->SetSize(op.FontSize);
    target.Font()->SetColor(op.FontColor);
    target.Font()->SetStyle(op.FontStyle);
    switch (op.Kind) {
      case TCanvasOpKind::LineTo:
        // Operations are plain structs that anyone can fill, so the point count is checked before
        // indexing.
        if (op.Points.size() == 2) {
          target.MoveTo(op.Points[0].X, op.Points[0].Y);
          target.LineTo(op.Points[1].X, op.Points[1].Y);
        }
        break;
      case TCanvasOpKind::Rectangle: target.Rectangle(op.Rect); break;
      case TCanvasOpKind::RoundRect:
        if (!op.Points.empty()) target.RoundRect(op.Rect, op.Points[0].X, op.Points[0].Y);
        break;
      case TCanvasOpKind::FillRect: target.FillRect(op.Rect); break;
      case TCanvasOpKind::FrameRect: target.FrameRect(op.Rect); break;
      case TCanvasOpKind::Ellipse: target.Ellipse(op.Rect); break;
      case TCanvasOpKind::Polygon: target.Polygon(op.Points); break;
      case TCanvasOpKind::Polyline: target.Polyline(op.Points); break;
      case TCanvasOpKind::TextOut:
        if (!op.Points.empty()) target.TextOut(op.Points[0].X, op.Points[0].Y, op.Text);
        break;
      case TCanvasOpKind::TextRect:
        if (!op.Points.empty()) target.TextRect(op.Rect, op.Points[0].X, op.Points[0].Y, op.Text);
        break;
      case TCanvasOpKind::ClipRect: target.IntersectClipRect(op.Rect); break;
      case TCanvasOpKind::RemoveClip: target.RemoveClip(); break;
      default: break;  // pictures and copies are recorded without their pixels
    }
  }
  target.RemoveClip();
}
