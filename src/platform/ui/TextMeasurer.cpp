/*
 * Measures text through one atomically swapped pointer, falling back to a fixed-width measurer
 * while none is installed.
 */
#include "platform/ui/TextMeasurer.h"

#include <atomic>

int TFixedWidthTextMeasurer::TextWidth(const TFont&, StringView text) {
  // Counts string units: 10 units at 7 pixels give 70.
  return charWidth_ * static_cast<int>(text.size());
}

int TFixedWidthTextMeasurer::TextHeight(const TFont&) { return lineHeight_; }

namespace {
TFixedWidthTextMeasurer& DefaultMeasurer() {
  static TFixedWidthTextMeasurer measurer;
  return measurer;
}
std::atomic<ITextMeasurer*> installed{nullptr};
}  // namespace

ITextMeasurer& CurrentTextMeasurer() {
  ITextMeasurer* m = installed.load();
  return m ? *m : DefaultMeasurer();
}

// The exchange swaps and returns the old pointer in one step.
ITextMeasurer* SetTextMeasurer(ITextMeasurer* measurer) { return installed.exchange(measurer); }
