/*
 * Draws a word-wrapped pop-up text and sizes, places and hides it. ShowInfo stores the text, fits
 * the rectangle to the screen and starts the timer through Show; each tick then asks the owning
 * grid to refresh or hides the window. Measuring and painting share WrappedLines, so both must
 * wrap at the same width for the painted lines to fit.
 */
#include "framework/ui/NqInfoWindow.h"

#include <algorithm>

#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"
#include "platform/ui/Forms.h"
#include "framework/ui/NqDBGrid.h"

TNqInfoWindow::TNqInfoWindow(TComponent* owner) : TCustomControl(owner), timer_(new TTimer(this)) {
  SetVisible(false);
  SetColor(clInfoBk);
  SetDoubleBuffered(true);
  timer_->SetEnabled(false);
  timer_->SetInterval(500);
  timer_->SetOnTimer([this](TObject*) { TimerTick(); });
}

void TNqInfoWindow::SetText(const String& value) {
  TCustomControl::SetText(value);
  // ShowInfo sets its own bounds afterwards, so sizing is skipped while it stores the text.
  if (placing_) return;
  const TRect r = CalcInfoRect(1024, value);
  SetBounds(Left(), Top(), r.Width() + 4, r.Height() + 6);
}

std::vector<String> TNqInfoWindow::WrappedLines(int maxWidth, const String& text) {
  std::vector<String> lines;
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  String normalized = StringReplace(text, u"\r\n", u"\n", rfReplaceAll);
  for (const String& paragraph : SplitByChar(normalized, u'\n')) {
    String line;
    for (const String& word : SplitByChar(paragraph, u' ')) {
      const String candidate = line.empty() ? word : line + u" " + word;
      // A word wider than maxWidth is not split; it gets a line of its own.
      if (!line.empty() && canvas->TextWidth(candidate) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TRect TNqInfoWindow::CalcInfoRect(int maxWidth, const String& text) {
  int width = 0;
  const std::vector<String> lines = WrappedLines(maxWidth, text);
  for (const String& line : lines) width = std::max(width, Canvas()->TextWidth(line));
  const int height = static_cast<int>(lines.size()) * Canvas()->TextHeight(u"Wg");
  return Rect(0, 0, width + 6, height + 2);
}

void TNqInfoWindow::ShowInfo(TRect rect, const String& text) {
  placing_ = true;
  SetText(text);
  placing_ = false;
  rect.Bottom += 4;
  int left = rect.Left, top = rect.Top;
  const int width = rect.Width(), height = rect.Height();
  if (left + width > Screen()->Width()) left = Screen()->Width() - width;
  if (top + height > Screen()->Height()) top = Screen()->Height() - height;
  // Applied after the right and bottom limits, so a window larger than the screen keeps its
  // top-left corner visible.
  left = std::max(left, 0);
  top = std::max(top, 0);
  SetBounds(left, top, width, height);
  Show();
}

void TNqInfoWindow::ShowInfo(int x, int y, const String& text) {
  const TRect r = CalcInfoRect(1024, text);
  ShowInfo(Rect(x, y, x + r.Width(), y + r.Height()), text);
}

void TNqInfoWindow::Show() {
  timer_->SetEnabled(true);
  SetVisible(true);
}

void TNqInfoWindow::Hide() {
  timer_->SetEnabled(false);
  SetVisible(false);
}

void TNqInfoWindow::TimerTick() {
  auto* grid = dynamic_cast<TNqDBGrid*>(Owner());
  if (grid != nullptr && Screen()->ActiveControl() == grid) {
    grid->ShowIncrementalSearchText();
  } else {
    Hide();
  }
}

void TNqInfoWindow::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ClientRect());
  canvas->Font()->Assign(Font());
  int y = 2;
  // CalcInfoRect added 6 to the widest line, so taking 6 off restores the measured width: a
  // 100-pixel line gives a rectangle of 106, then wraps at 100, which the strict comparison still
  // accepts as one line.
  for (const String& line : WrappedLines(Width() - 6, Text())) {
    canvas->TextOut(2, y, line);
    y += canvas->TextHeight(u"Wg");
  }
}
