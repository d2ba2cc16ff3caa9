#pragma once
// One printed page held device-independently: an ordered list of graphic objects (pixels,
// lines, rectangles, texts, filled rectangles, ellipses, polygons, polylines, images and clip
// changes) with the pens, brushes and fonts they were drawn with, the page's font names and its
// macros (lines name=value). Drawing calls on the surface record objects instead of painting;
// replay (RpCanvasReplay.h) paints them, scaled, onto a canvas; the page formats
// (RpPageFormat.h) write and read them; the page storage (RpGraphicStorage.h) keeps them.
//
// Coordinates are report pixels, 96 per inch, y downwards. Page text, font names and macro
// values are 8-bit Windows-1252 text; the macro and font lists hold them decoded.
//
// Surfaces and objects serve one thread at a time; measuring uses the engine's shared bitmap.
// The group counter is process-wide (atomic).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/StringList.h"
#include "reports/engine/RpMetaTypes.h"

class TCanvas;
class TGraphic;
class TStream;
class TRpBitmap;
class TRpGraphicSurface;
class TRpGraphicObject;
class TRpMetaReader;
class TRpMetaWriter;

// The type ids of the object classes, as the surface stream stores them.
enum class TRpObjectType : std::uint8_t {
  Pixel = 1,
  Line = 2,
  Rectangle = 3,
  Text = 4,
  FillRect = 5,
  Ellipse = 6,
  Polygon = 7,
  Polyline = 8,
  Image = 9,
  SetClipRect = 10,
  ResetClipRect = 11,
};

// Ties together the objects drawn for one report control: adds one to the process-wide group
// counter (0 at start) and returns the new value. Every object created takes the counter's
// current value.
int NewGroupId();
int CurrentGroupId();

// The font of a text object. The name lives in the Fonts list of the object's surface; NameId
// is its index there.
class TRpMetaFont {
 public:
  explicit TRpMetaFont(const TRpGraphicObject* user) : user_(user) {}
  TRpMetaFont(const TRpMetaFont&) = delete;
  TRpMetaFont& operator=(const TRpMetaFont&) = delete;

  std::int32_t PixelsPerInch = 72;  // the resolution Size was taken at
  std::uint8_t Charset = 0;
  TRpMetaColor Color;
  std::int32_t Height = 0;  // the canvas font height
  std::int32_t NameId = 0;
  std::uint8_t Pitch = 1;  // default
  std::int32_t Size = 0;   // points
  std::uint8_t Style = 0;  // bits

  // Entry NameId of the surface's Fonts; EListError "List index out of bounds (%d)" when
  // NameId is not an index of it.
  String Name() const;
  // Takes the index of the name in the surface's Fonts (ignoring case), appending it when absent.
  void SetName(const String& name);
  // Every value; the name through SetName, so it registers in this surface's Fonts.
  void Assign(const TRpMetaFont& source);
  // Every value but NameId.
  void AssignValues(const TRpMetaFont& source);

 private:
  const TRpGraphicObject* user_;
};

// The canvas font in page form and back.
// PixelsPerInch, Charset, Color, Height, Name (registered in the surface's font list), Pitch,
// Size and Style of the canvas font.
void FontToMeta(const TFont& font, TRpMetaFont& meta);
// Character set, colour, name, pitch and styles; size = round(meta Size x factor x P / Q), P
// the meta font's and Q the target font's resolution (each 96 when 0). Height is not applied.
void ApplyMetaFont(const TRpMetaFont& meta, TFont& font, double factor);

// Base of the page objects. Objects are made by their surface (CreateObject), which owns them.
class TRpGraphicObject {
 public:
  explicit TRpGraphicObject(TRpGraphicSurface* surface);
  virtual ~TRpGraphicObject() = default;
  TRpGraphicObject(const TRpGraphicObject&) = delete;
  TRpGraphicObject& operator=(const TRpGraphicObject&) = delete;

  TRpGraphicSurface* Surface() const { return surface_; }
  virtual TRpObjectType TypeId() const = 0;

  TRpMetaRect BoundsRect;     // the area covered, in page pixels
  std::int32_t GroupId;       // the group counter's value at creation
  std::int32_t GeneratorId = 0;
  std::int32_t Tag = 0;       // free for the page's user; not copied, not stored

  // The object's body in the surface stream (after the type id and size).
  virtual void SaveToStream(TRpMetaWriter& writer) const;
  virtual void LoadFromStream(TRpMetaReader& reader);
  // Draws the object on the canvas, each coordinate v becoming offset + round(v x factor).
  virtual void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) = 0;
  // Base: BoundsRect, GroupId and GeneratorId; each class adds its own fields when the source
  // is of its class.
  virtual void Assign(const TRpGraphicObject& source);
  // Moves the object; base: the bounds.
  virtual void Offset(int dx, int dy);
  // Scales the object; base: each side becomes round(side x factor).
  virtual void Inflate(double xFactor, double yFactor);
  // A new object of the same class on surface, assigned from this one.
  TRpGraphicObject* Clone(TRpGraphicSurface* surface) const;

 private:
  friend class TRpGraphicSurface;  // moves objects between surfaces
  TRpGraphicSurface* surface_;
};

class TRpPixelObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Pixel;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaColor Color;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
};

class TRpLineObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Line;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaPoint FromPoint;
  TRpMetaPoint ToPoint;
  TRpMetaPen Pen;
  TRpMetaBrush Brush;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
  void Offset(int dx, int dy) override;
  void Inflate(double xFactor, double yFactor) override;
};

class TRpRectangleObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Rectangle;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaPen Pen;
  TRpMetaBrush Brush;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
  void Inflate(double xFactor, double yFactor) override;
};

class TRpTextObject final : public TRpGraphicObject {
 public:
  explicit TRpTextObject(TRpGraphicSurface* surface) : TRpGraphicObject(surface), Font(this) {}
  static constexpr TRpObjectType kTypeId = TRpObjectType::Text;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaBrush Brush;
  TRpMetaFont Font;
  RawByteString Text;  // may hold macro references {name}
  TRpMetaPoint Origin;
  std::uint8_t Alignment = MetaAlignLeft;
  std::uint8_t Layout = MetaLayoutTop;
  std::uint16_t TextFlags = MetaTextFlagAutoSize | MetaTextFlagKeepWhole;
  // Text with its macros expanded (TRpGraphicSurface::ExpandMacros).
  RawByteString DisplayText() const;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
  // Assign, but with the font name already found at nameId of this surface's Fonts.
  void AssignWithNameId(const TRpTextObject& source, std::int32_t nameId);
  void Offset(int dx, int dy) override;
  // Scales the origin; the font size becomes round(Size x yFactor).
  void Inflate(double xFactor, double yFactor) override;
};

class TRpFillRectObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::FillRect;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaBrush Brush;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
};

class TRpEllipseObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Ellipse;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaPen Pen;
  TRpMetaBrush Brush;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
  void Inflate(double xFactor, double yFactor) override;
};

class TRpPolygonObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Polygon;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaPen Pen;
  TRpMetaBrush Brush;
  TRpMetaPointArray Points;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
  void Offset(int dx, int dy) override;
  void Inflate(double xFactor, double yFactor) override;
};

class TRpPolylineObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Polyline;
  TRpObjectType TypeId() const override { return kTypeId; }
  TRpMetaPen Pen;
  TRpMetaPointArray Points;
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
  void Offset(int dx, int dy) override;
  void Inflate(double xFactor, double yFactor) override;
};

class TRpImageObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::Image;
  TRpObjectType TypeId() const override { return kTypeId; }
  RawByteString Data;   // tagged graphic text ("NIL", "BMP" or "ICO" and the picture's bytes)
  bool Parity = false;  // keep the drawn width a whole multiple of the image width (barcodes)
  void SaveToStream(TRpMetaWriter& writer) const override;
  void LoadFromStream(TRpMetaReader& reader) override;
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
  void Assign(const TRpGraphicObject& source) override;
};

// BoundsRect is the new clip rectangle.
class TRpSetClipRectObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::SetClipRect;
  TRpObjectType TypeId() const override { return kTypeId; }
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
};

// BoundsRect is the clip rectangle being removed; replay restores the one saved before it.
class TRpResetClipRectObject final : public TRpGraphicObject {
 public:
  using TRpGraphicObject::TRpGraphicObject;
  static constexpr TRpObjectType kTypeId = TRpObjectType::ResetClipRect;
  TRpObjectType TypeId() const override { return kTypeId; }
  void PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) override;
};

// Memory for a surface's objects: blocks carved in order, so an object costs no heap call of its
// own. Reset keeps the largest block for the next objects.
class TRpObjectArena {
 public:
  TRpObjectArena() = default;
  TRpObjectArena(const TRpObjectArena&) = delete;
  TRpObjectArena& operator=(const TRpObjectArena&) = delete;

  void* Allocate(std::size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > free_) NewBlock(size);
    void* at = next_;
    next_ += size;
    free_ -= size;
    return at;
  }
  // Only once no object lives in the blocks.
  void Reset();
  // Takes over every block of other, with the objects living there; other starts again empty
  // and makes its next block as large as its last one.
  void Adopt(TRpObjectArena& other);

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  void NewBlock(std::size_t size);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t lastSize_ = 0;  // bytes of blocks_.back(), or of the last block before Adopt gave them away
  std::byte* next_ = nullptr;
  std::size_t free_ = 0;
};

// Ends an object made in a surface's arena; the memory goes back with the arena.
struct TRpObjectDeleter {
  void operator()(TRpGraphicObject* object) const { object->~TRpGraphicObject(); }
};

// The page set a surface belongs to, as its surfaces see it: the macros its pages share, the
// surfaces that belong to it and the pages it holds in memory. The page storage
// (RpGraphicStorage.h) is built on it.
class TRpPageSet {
 public:
  TRpPageSet(const TRpPageSet&) = delete;
  TRpPageSet& operator=(const TRpPageSet&) = delete;

  TStringList* Macros() const { return macros_.get(); }

 protected:
  TRpPageSet();
  ~TRpPageSet();
  // Every surface that belongs to the set leaves it, and the cache is emptied.
  void DetachAll();

  // The pages held in memory, shared with whoever holds one of them.
  std::vector<std::shared_ptr<TRpGraphicSurface>> cache_;
  std::unique_ptr<TStringList> macros_;

 private:
  friend class TRpGraphicSurface;  // joins and leaves
  void AttachSurface(TRpGraphicSurface* surface);
  // Also takes the surface out of the cache.
  void DetachSurface(TRpGraphicSurface* surface);

  // Every surface that belongs to the set (cached or held elsewhere).
  std::unordered_set<TRpGraphicSurface*> attached_;
};

// One page. A surface handed to a page storage is shared: the storage's cache and any caller
// holding the page keep it alive (std::shared_ptr); other surfaces (a band's own surface, a
// scratch page) may live anywhere.
class TRpGraphicSurface : public std::enable_shared_from_this<TRpGraphicSurface> {
 public:
  TRpGraphicSurface();
  // Leaves its storage first.
  ~TRpGraphicSurface();
  TRpGraphicSurface(const TRpGraphicSurface&) = delete;
  TRpGraphicSurface& operator=(const TRpGraphicSurface&) = delete;

  // ---- the page set
  TRpPageSet* Storage() const { return storage_; }
  // Leaves the storage it belongs to (and that storage's page cache, without being freed while
  // a handle holds it), then belongs to storage (nullptr: to none). A surface that changes
  // storage is no page of the new one yet: PageIndex goes back to -1.
  void SetStorage(TRpPageSet* storage);
  // The page's index in its storage; -1 until first stored.
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int index) { pageIndex_ = index; }

  // ---- objects, in drawing order; the surface owns them
  int ObjectCount() const { return static_cast<int>(objects_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. ObjectCount() - 1.
  TRpGraphicObject* Objects(int index) const;
  // A new object appended to the list.
  template <class T>
  T* CreateObject() {
    T* raw = new (arena_.Allocate(sizeof(T))) T(this);
    std::unique_ptr<TRpGraphicObject, TRpObjectDeleter> object(raw);
    objects_.push_back(std::move(object));
    return raw;
  }
  // A new object of the class with that type id; nullptr for an unknown id.
  TRpGraphicObject* CreateObject(std::uint8_t typeId);
  // Ends an object and takes it out of the list (index checked as Objects); its memory is
  // reused after the next Clear.
  void DeleteObject(int index);

  // ---- page size and drawing state
  int Width() const { return width_; }
  void SetWidth(int value) { width_ = value; }
  int Height() const { return height_; }
  void SetHeight(int value) { height_ = value; }
  // The current brush (white, solid), pen (black) and font (black; the platform's default name
  // and size). Setting one copies the given values.
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(const TBrush& brush);
  TPen* Pen() const { return pen_.get(); }
  void SetPen(const TPen& pen);
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont& font);
  // Margins.Left and Margins.Top are where Open puts the pen.
  const TRect& Margins() const { return margins_; }
  void SetMargins(const TRect& margins) { margins_ = margins; }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint position) { penPos_ = position; }
  bool Opened() const { return opened_; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  // The page's font names; a text object's font refers to one by index.
  TStringList* Fonts() const { return fonts_.get(); }
  // Lines name=value; names compare ignoring case, the value is all after the first "=".
  TStringList* Macros() const { return macros_.get(); }
  const TRect& ClipRect() const { return clipRect_; }
  int Tag() const { return tag_; }
  void SetTag(int value) { tag_ = value; }
  // The control drawing now; Open and Clear reset it to 0.
  int GeneratorId() const { return generatorId_; }
  void SetGeneratorId(int value) { generatorId_ = value; }

  // ---- page properties kept in Macros
  // "Orientation": 1 portrait, 2 landscape; 1 when absent or not a number.
  int Orientation() const;
  void SetOrientation(int value);
  // "PaperWidth", "PaperHeight": millimetres; 0 when absent or not a number.
  double PaperWidth() const;
  void SetPaperWidth(double value);
  double PaperHeight() const;
  void SetPaperHeight(double value);
  double OrientedPaperWidth() const { return Orientation() == 1 ? PaperWidth() : PaperHeight(); }
  double OrientedPaperHeight() const { return Orientation() == 1 ? PaperHeight() : PaperWidth(); }
  int OrientedWidth() const { return Orientation() == 1 ? width_ : height_; }
  int OrientedHeight() const { return Orientation() == 1 ? height_ : width_; }

  // ---- state
  // Only when closed: opens, puts the pen at the top-left margin, GeneratorId 0, clip rectangle
  // the whole page, clip stack emptied.
  void Open();
  // Clears Opened; the objects stay.
  void Close() { opened_ = false; }
  // Frees the objects, empties Fonts and Macros, pen at (0, 0), GeneratorId 0, Modified set.
  // Size, Opened and the clip state stay.
  void Clear();
  // Extent of the text in the current font, measured on the shared measuring bitmap.
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  // The nearest row at or above nearRow that cuts through no keep-whole text; false when that
  // would be row 0 or above.
  bool FindFreeRow(int nearRow, int& row) const;
  // Each {name} whose name is a macro of this page, else of its storage, replaced by the value
  // (values are not expanded again); other braces stay as they are.
  RawByteString ExpandMacros(std::string_view text) const;
  // Whether expanding the macros of some text object looks a name up in the storage's
  // macros (a name the page's own macros lack), so its text can change with the storage.
  bool UsesStorageMacros() const;

  // ---- recording: each call opens the surface, sets Modified and records objects with the
  // current pen, brush and font.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& rect);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& rect);
  void FillRect(const TRect& rect);
  // At least one point.
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void SetPixels(int x, int y, TColor color);
  // A surface keeps no raster: the current brush colour.
  TColor Pixels(int x, int y) const;
  void TextOut(int left, int top, std::string_view text);
  void TextOutEx(int left, int top, std::string_view text, std::uint16_t flags);
  void TextRect(const TRect& rect, int left, int top, std::string_view text);
  // With alignment 4 (justify) the text is first widened blank by blank to fill the rectangle.
  void TextRectEx(const TRect& rect, int left, int top, std::string_view text, std::uint8_t alignment,
                  std::uint8_t layout, std::uint16_t flags);
  // TextOut at the pen, which then moves right by the text's width.
  void Write(std::string_view text);
  // TextOut at the pen, which then moves to the left margin of the next line.
  void Writeln(std::string_view text);
  void Draw(int x, int y, const TGraphic* graphic, bool parity);
  void StretchDraw(const TRect& rect, const TGraphic* graphic, bool parity);
  // Stretched to the largest rectangle of the picture's proportions in rect.
  void ScaleDraw(const TRect& rect, const TGraphic* graphic, bool center);
  // The part of the picture (placed at rect's corner, or centred) that falls inside rect.
  void ClipDraw(const TRect& rect, const TGraphic* graphic, bool center);
  // The canvas's pixels in source, through the shared measuring bitmap.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
  // Pushes ClipRect and records the new one.
  void SetClipRect(const TRect& rect);
  // Records the removal of ClipRect and pops the one saved before. With no clip saved:
  // EListError "List index out of bounds (-1)" and nothing is recorded.
  void ResetClipRect();
  // A copy of every object of the other surface moved by (x, y); its macro lines are appended.
  void Draw(int x, int y, const TRpGraphicSurface& surface);
  // As Draw, for a surface that is cleared before its next use: its objects themselves move
  // here and it is left with none (its fonts and macros stay). The same result as Draw; a
  // surface drawn onto itself is copied. Raises as Draw before anything moves.
  void DrawTaking(int x, int y, TRpGraphicSurface& surface);
  // The objects of surface that meet source, scaled and moved into dest, between a set and a
  // reset of the clip rectangle dest. EZeroDivide for a source of zero width or height.
  void CopyRect(const TRect& dest, const TRpGraphicSurface& surface, const TRect& source);
  void StretchDraw(const TRect& rect, const TRpGraphicSurface& surface);
  void ScaleDraw(const TRect& rect, const TRpGraphicSurface& surface, bool center);
  void ClipDraw(const TRect& rect, const TRpGraphicSurface& surface, bool center);

  // ---- page format (RpPageFormat.cpp)
  // The surface stream at the stream's position / read from it (the surface is cleared first;
  // EReadError "File is corrupted!" for anything that is no surface stream).
  void SaveToStream(TStream* stream) const;
  void LoadFromStream(TStream* stream);
  void SaveToFile(StringView fileName) const;
  void LoadFromFile(StringView fileName);
  void WriteTo(TRpMetaWriter& writer) const;
  void ReadFrom(TRpMetaReader& reader);

  // ---- replay (RpCanvasReplay.cpp)
  // Replays every object into rect, scaled from the page size. The canvas is unclipped and the
  // clip stack emptied whatever happens; a failing object's error passes on.
  void PaintTo(TCanvas* canvas, const TRect& rect);
  // For the clip objects' replay: push ClipRect and clip to rect / pop the saved rectangle (the
  // replay rectangle when none is saved) and clip to it.
  void ReplaySetClip(TCanvas* canvas, const TRect& rect);
  void ReplayResetClip(TCanvas* canvas);

 private:
  void Record();  // Open, Modified
  // ExpandMacros looking up in storageMacros (may be null) the names this page's macros lack;
  // consulted tells whether any name was missing here.
  RawByteString ExpandMacrosWith(std::string_view text, const TStringList* storageMacros, bool& consulted) const;
  template <class T>
  T* CreateWithPenAndBrush();
  // A copy of object (of surface source) appended, as Clone; fontIds caches, per font index of
  // source, the index of the same name in Fonts (-1: not looked up yet).
  TRpGraphicObject* CopyObject(const TRpGraphicObject& object, const TRpGraphicSurface& source,
                               std::vector<int>& fontIds);
  // The index in Fonts of font nameId of source, appended when absent, through the fontIds
  // cache as CopyObject; EListError when nameId is no index of source's Fonts.
  int FontIdOf(std::int32_t nameId, const TRpGraphicSurface& source, std::vector<int>& fontIds);

  TRpPageSet* storage_ = nullptr;
  int pageIndex_ = -1;
  TRpObjectArena arena_;  // before objects_: outlives them
  std::vector<std::unique_ptr<TRpGraphicObject, TRpObjectDeleter>> objects_;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TFont> font_;
  TRect margins_;
  TPoint penPos_;
  bool opened_ = false;
  bool modified_ = false;
  std::unique_ptr<TStringList> fonts_;
  std::unique_ptr<TStringList> macros_;
  TRect clipRect_;
  std::vector<TRect> clipStack_;
  TRect replayRect_;
  int tag_ = 0;
  int generatorId_ = 0;
};

// The smallest rectangle holding every point, widened by 1 on each side (all zero for none).
TRpMetaRect PointsBounds(const TRpMetaPointArray& points);

// The graphic placed at (rect.Left, rect.Top), or centred in rect, cut to rect: rect becomes
// the intersection and the result a new 32-bit bitmap of that part; nullptr when they do not
// meet.
std::unique_ptr<TRpBitmap> ClipGraphicToBitmap(const TGraphic& graphic, TRect& rect, bool center);
// The same for a surface: a new surface of the intersection's size holding the objects of
// surface drawn at the placed offset.
std::unique_ptr<TRpGraphicSurface> ClipSurfaceToRect(const TRpGraphicSurface& surface, TRect& rect, bool center);
