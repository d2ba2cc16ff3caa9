#pragma once
// Buttons with pictures: the bit button (a windowed push button) and the speed button (a
// graphic control, optionally one of a group of mutually exclusive buttons).
#include <memory>

#include "platform/ui/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
 public:
  DARUZ_CLASS_NAME(TBitBtn)
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  // Side-by-side glyphs (normal, disabled, ...): NumGlyphs of them, each Width / NumGlyphs wide.
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap* bitmap);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value) { layout_ = value; Invalidate(); }

 protected:
  // Face, glyph (the disabled one when disabled and present) and caption.
  void Paint() override;

 private:
  std::unique_ptr<TBitmap> glyph_;
  int numGlyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
};

class TSpeedButton : public TGraphicControl {
 public:
  DARUZ_CLASS_NAME(TSpeedButton)
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap* bitmap);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  // Buttons of one parent with the same GroupIndex (not 0) are exclusive: pushing one down
  // raises the others; AllowAllUp lets the down one be raised again.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value) { groupIndex_ = value; }
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value) { allowAllUp_ = value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool value) { flat_ = value; Invalidate(); }
  // Pixels between the glyph and the caption; -1 centres them together.
  int Spacing() const { return spacing_; }
  void SetSpacing(int value) { spacing_ = value; Invalidate(); }
  // Pressing a grouped button pushes it down (or raises it with AllowAllUp), then OnClick.
  void Click() override;
  bool DialogChar(Char c) override;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TBitmap> glyph_;
  int numGlyphs_ = 1;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  int spacing_ = 4;
};
