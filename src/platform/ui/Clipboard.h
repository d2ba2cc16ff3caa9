#pragma once
// The clipboard of the headless window system: one process-wide text slot. Main thread only.
#include "platform/Types.h"

class TClipboard {
 public:
  String AsText() const { return text_; }
  void SetAsText(const String& text);
  bool HasText() const { return hasText_; }
  void Clear();

 private:
  String text_;
  bool hasText_ = false;
};

// The process's clipboard.
TClipboard* Clipboard();
