#include "platform/ui/Clipboard.h"

void TClipboard::SetAsText(const String& text) {
  text_ = text;
  hasText_ = true;
}

void TClipboard::Clear() {
  text_.clear();
  hasText_ = false;
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
