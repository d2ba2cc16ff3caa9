/*
 * Holds a single entry; each setter clears the old one before storing its own, and readers check
 * the held format first.
 */
#include "platform/ui/Clipboard.h"

#include "platform/ui/Graphics.h"

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

void TClipboard::SetAsText(const String& text) {
  Clear();
  text_ = text;
  format_ = TClipboardFormat::Text;
  held_ = true;
}

void TClipboard::AssignBitmap(const TBitmap& bitmap) {
  // The copy is made before Clear, so passing the clipboard's own bitmap works instead of reading
  // a freed one.
  auto copy = std::make_unique<TBitmap>();
  copy->CopyFrom(bitmap);
  Clear();
  bitmap_ = std::move(copy);
  format_ = TClipboardFormat::Bitmap;
  held_ = true;
}

const TBitmap* TClipboard::Bitmap() const {
  return HasFormat(TClipboardFormat::Bitmap) ? bitmap_.get() : nullptr;
}

void TClipboard::AssignMetafile(TClipboardMetafile metafile) {
  Clear();
  metafile_ = std::move(metafile);
  format_ = TClipboardFormat::Metafile;
  held_ = true;
}

const TClipboardMetafile* TClipboard::Metafile() const {
  return HasFormat(TClipboardFormat::Metafile) ? &metafile_ : nullptr;
}

void TClipboard::Clear() {
  held_ = false;
  text_.clear();
  bitmap_.reset();
  metafile_ = TClipboardMetafile();
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
