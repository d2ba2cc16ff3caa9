#pragma once
// The clipboard of the headless window system: one process-wide clipboard holding one entry at a
// time, a text, a bitmap or a metafile; putting an entry there replaces what it held. A
// metafile is kept as the drawing calls recorded on its canvas. Main thread only.
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "platform/ui/Canvas.h"

class TBitmap;

enum class TClipboardFormat { Text, Bitmap, Metafile };

// A metafile entry: its size in pixels and its drawing calls, oldest first.
struct TClipboardMetafile {
  int Width = 0;
  int Height = 0;
  std::vector<TCanvasOp> Operations;
};

class TClipboard {
 public:
  TClipboard();
  ~TClipboard();

  String AsText() const { return text_; }
  void SetAsText(const String& text);
  bool HasText() const { return HasFormat(TClipboardFormat::Text); }
  bool HasFormat(TClipboardFormat format) const { return held_ && format_ == format; }
  // Puts a copy of the bitmap (pixels, size, pixel format) on the clipboard.
  void AssignBitmap(const TBitmap& bitmap);
  // The bitmap entry, or nullptr when the clipboard holds none; owned by the clipboard.
  const TBitmap* Bitmap() const;
  void AssignMetafile(TClipboardMetafile metafile);
  // The metafile entry, or nullptr when the clipboard holds none; owned by the clipboard.
  const TClipboardMetafile* Metafile() const;
  void Clear();

 private:
  bool held_ = false;
  TClipboardFormat format_ = TClipboardFormat::Text;
  String text_;
  std::unique_ptr<TBitmap> bitmap_;
  TClipboardMetafile metafile_;
};

// The process's clipboard.
TClipboard* Clipboard();
