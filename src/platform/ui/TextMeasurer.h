#pragma once
// How text is measured on the headless canvases. The measurer is process-wide and replaceable
// (tests install fixed metrics; the report engine installs font-based metrics).
#include "platform/Types.h"

class TFont;

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // Width in pixels of text written on one line (no line breaks, no prefix processing).
  virtual int TextWidth(const TFont& font, StringView text) = 0;
  // Height in pixels of one line of the font.
  virtual int TextHeight(const TFont& font) = 0;
};

// Every character is charWidth pixels wide and every line lineHeight pixels high, whatever
// the font: layouts become simple sums.
class TFixedWidthTextMeasurer final : public ITextMeasurer {
 public:
  explicit TFixedWidthTextMeasurer(int charWidth = 7, int lineHeight = 13)
      : charWidth_(charWidth), lineHeight_(lineHeight) {}
  int TextWidth(const TFont& font, StringView text) override;
  int TextHeight(const TFont& font) override;

 private:
  int charWidth_;
  int lineHeight_;
};

// The installed measurer (a TFixedWidthTextMeasurer with 7 x 13 until one is installed).
ITextMeasurer& CurrentTextMeasurer();
// Installs a measurer for the process (nullptr restores the default); the caller keeps
// ownership and keeps it alive while installed. Returns the previous one.
ITextMeasurer* SetTextMeasurer(ITextMeasurer* measurer);
