/*
 * Resizes the outermost parent form by dragging: the press records how far the cursor is from the
 * form's right and bottom edges, each move adds that distance to the new cursor position, and the
 * release ends the drag.
 */
#include "framework/ui/NqCorner.h"

#include "platform/ui/Forms.h"

TNqCorner::TNqCorner(TComponent* owner) : TPaintBox(owner) { SetCursor(crSizeNWSE); }

TCustomForm* TNqCorner::Form() const {
  TWinControl* outer = Parent();
  while (outer != nullptr && outer->Parent() != nullptr) outer = outer->Parent();
  return dynamic_cast<TCustomForm*>(outer);
}

TPoint TNqCorner::ToForm(const TCustomForm* form, int x, int y) const {
  return form->ScreenToClient(ClientToScreen(Point(x, y)));
}

void TNqCorner::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TPaintBox::MouseDown(button, shift, x, y);
  TCustomForm* form = Form();
  if (form == nullptr) return;
  dragging_ = true;
  const TPoint cursor = ToForm(form, x, y);
  offset_ = Point(form->Left() + form->Width() - cursor.X, form->Top() + form->Height() - cursor.Y);
}

void TNqCorner::MouseMove(TShiftState shift, int x, int y) {
  TPaintBox::MouseMove(shift, x, y);
  TCustomForm* form = Form();
  if (!dragging_ || form == nullptr) return;
  const TPoint cursor = ToForm(form, x, y);
  // With Left 100, Width 400 and a press at client x 390 the offset is 110; moving to 420 puts the
  // right edge at 530, so the form grows by the 30 pixels moved.
  form->SetBoundsRect(Rect(form->Left(), form->Top(), cursor.X + offset_.X, cursor.Y + offset_.Y));
}

void TNqCorner::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TPaintBox::MouseUp(button, shift, x, y);
  dragging_ = false;
}

void TNqCorner::Paint() {
  TPaintBox::Paint();
  TCanvas* canvas = Canvas();
  const int w = Width();
  const int h = Height();
  for (int i = 0; i <= 3; ++i) {
    const int a = 4 * i;
    canvas->Pen()->SetColor(clWhite);
    canvas->MoveTo(w - a - 1, h - 2);
    canvas->LineTo(w, h - a - 3);
    canvas->Pen()->SetColor(clGray);
    canvas->MoveTo(w - a - 2, h - 2);
    canvas->LineTo(w, h - a - 4);
  }
}
