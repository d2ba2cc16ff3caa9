/*
 * Records drawing calls as a list of graphic objects instead of painting them, and copies, scales,
 * clips or moves such recordings from one surface into another. A drawing call converts the
 * current pen, brush or font to its stored form and appends an object with absolute coordinates. A
 * text object holds its font name as an index into the Fonts list of its own surface, so whatever
 * carries text between surfaces must translate that index. Macros in braces stay in the recorded
 * text and are expanded only on request, first from the surface's own list, then from that of the
 * page set it is attached to. Surface and page set point at each other, and SetStorage keeps both
 * sides in step.
 */
#include "reports/engine/RpGraphicSurface.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpUtils.h"

namespace {

// Shared by the whole process. New objects are stamped with the current value, so those created
// between two NewGroupId calls carry the same group number.
std::atomic<int> groupCounter{0};

// Expanding macros stops at this length: a page file cannot make a text grow without end.
constexpr std::size_t kMaxDisplayText = 1 << 20;

[[noreturn]] void ListIndexError(int index) { throw EListError(u"List index out of bounds (%d)", {index}); }

// Bounds of a two-point line: the points' rectangle widened by 1 on each side.
TRpMetaRect LineBounds(TPoint a, TPoint b) {
  // For a line from (10,20) to (10,50) this gives 9,19,11,51. Without the margin a vertical or
  // horizontal line would have an empty rectangle, and the overlap test in CopyRect would drop it.
  return TRpMetaRect{AddClamped(std::min(a.X, b.X), -1), AddClamped(std::min(a.Y, b.Y), -1),
                     AddClamped(std::max(a.X, b.X), 1), AddClamped(std::max(a.Y, b.Y), 1)};
}

void OffsetPoint(TRpMetaPoint& p, int dx, int dy) {
  p.X = AddClamped(p.X, dx);
  p.Y = AddClamped(p.Y, dy);
}

// Scales about the origin (0,0), so the point's position changes along with the distances;
// CopyRect corrects the position afterwards with Offset.
void InflatePoint(TRpMetaPoint& p, double xFactor, double yFactor) {
  p.X = RoundToInt32(p.X * xFactor);
  p.Y = RoundToInt32(p.Y * yFactor);
}

// source as a T when it is one. Every object class is final and has its own type id, so the id
// tells the class without a cast search.
template <class T>
const T* SameClass(const TRpGraphicObject& source) {
  static_assert(std::is_final_v<T>);
  return source.TypeId() == T::kTypeId ? static_cast<const T*>(&source) : nullptr;
}

// Lists the kinds whose Inflate also scales a pen. CopyRect relies on it at scale 1, so a new kind
// with a pen must be added here as well.
bool HasPen(TRpObjectType type) {
  switch (type) {
    case TRpObjectType::Line:
    case TRpObjectType::Rectangle:
    case TRpObjectType::Ellipse:
    case TRpObjectType::Polygon:
    case TRpObjectType::Polyline: return true;
    default: return false;
  }
}

}  // namespace

// Returns the value after the increment: the first call gives 1, and objects made before any call
// carry group 0.
int NewGroupId() { return ++groupCounter; }
int CurrentGroupId() { return groupCounter.load(); }

// ---------------------------------------------------------------- meta font

String TRpMetaFont::Name() const {
  // The index is only meaningful in the Fonts list of the surface that the font's user belongs to.
  const TStringList* fonts = user_->Surface()->Fonts();
  if (NameId < 0 || NameId >= fonts->Count()) ListIndexError(NameId);
  return fonts->At(NameId);
}

// Reuses an entry with the same name and appends one otherwise. The former name stays in the list,
// since other text objects may hold its index.
void TRpMetaFont::SetName(const String& name) {
  TStringList* fonts = user_->Surface()->Fonts();
  int index = fonts->IndexOf(name);
  if (index < 0) index = fonts->Add(name);
  NameId = index;
}

// Goes by name and not by index, because source may belong to a surface whose Fonts list has
// another order.
void TRpMetaFont::Assign(const TRpMetaFont& source) {
  AssignValues(source);
  SetName(source.Name());
}

// Leaves NameId alone: the caller has to set an index that is valid for this font's own surface.
void TRpMetaFont::AssignValues(const TRpMetaFont& source) {
  PixelsPerInch = source.PixelsPerInch;
  Charset = source.Charset;
  Color = source.Color;
  Height = source.Height;
  Pitch = source.Pitch;
  Size = source.Size;
  Style = source.Style;
}

void FontToMeta(const TFont& font, TRpMetaFont& meta) {
  meta.PixelsPerInch = font.PixelsPerInch();
  meta.Charset = ToMetaCharset(font.Charset());
  meta.Color = ColorToMeta(font.Color());
  meta.Height = font.Height();
  // May add an entry to the Fonts list, so meta must already belong to an object on a surface.
  meta.SetName(font.Name());
  meta.Pitch = ToMetaPitch(font.Pitch());
  meta.Size = font.Size();
  meta.Style = FontStylesToMeta(font.Style());
}

void ApplyMetaFont(const TRpMetaFont& meta, TFont& font, double factor) {
  font.SetCharset(MetaToCharset(meta.Charset));
  font.SetColor(MetaToColor(meta.Color));
  font.SetName(meta.Name());
  font.SetPitch(MetaToPitch(meta.Pitch));
  // A resolution of 0 counts as 96. Size 10 recorded at 96 and applied with factor 2 to a font at
  // 192 gives 10 * 2 * 96 / 192 = 10.
  const double from = meta.PixelsPerInch == 0 ? 96 : meta.PixelsPerInch;
  const double to = font.PixelsPerInch() == 0 ? 96 : font.PixelsPerInch();
  font.SetSize(RoundToInt32(meta.Size * factor * from / to));
  font.SetStyle(MetaToFontStyles(meta.Style));
}

// ---------------------------------------------------------------- objects

TRpGraphicObject::TRpGraphicObject(TRpGraphicSurface* surface) : GroupId(CurrentGroupId()), surface_(surface) {}

// Tag is not taken over; DrawTaking resets it for the same result.
void TRpGraphicObject::Assign(const TRpGraphicObject& source) {
  BoundsRect = source.BoundsRect;
  GroupId = source.GroupId;
  GeneratorId = source.GeneratorId;
}

void TRpGraphicObject::Offset(int dx, int dy) {
  BoundsRect.Left = AddClamped(BoundsRect.Left, dx);
  BoundsRect.Right = AddClamped(BoundsRect.Right, dx);
  BoundsRect.Top = AddClamped(BoundsRect.Top, dy);
  BoundsRect.Bottom = AddClamped(BoundsRect.Bottom, dy);
}

// Rounds each edge by itself, so objects that share an edge still share it afterwards, while a
// width may differ from the scaled width. Left 1 and Right 4 at factor 0.4 become 0 and 2, a width
// of 2, although 3 * 0.4 rounds to 1.
void TRpGraphicObject::Inflate(double xFactor, double yFactor) {
  BoundsRect.Left = RoundToInt32(BoundsRect.Left * xFactor);
  BoundsRect.Right = RoundToInt32(BoundsRect.Right * xFactor);
  BoundsRect.Top = RoundToInt32(BoundsRect.Top * yFactor);
  BoundsRect.Bottom = RoundToInt32(BoundsRect.Bottom * yFactor);
}

// The new object belongs to the target surface; the pointer returned is only for further changes.
// The virtual Assign fills in the fields of the actual class.
TRpGraphicObject* TRpGraphicObject::Clone(TRpGraphicSurface* surface) const {
  TRpGraphicObject* copy = surface->CreateObject(static_cast<std::uint8_t>(TypeId()));
  copy->Assign(*this);
  return copy;
}

// As in the other Assign overrides, a source of a different kind passes on only the common part:
// bounds, group and generator.
void TRpPixelObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpPixelObject>(source)) Color = from->Color;
}

void TRpLineObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpLineObject>(source)) {
    FromPoint = from->FromPoint;
    ToPoint = from->ToPoint;
    Pen = from->Pen;
    Brush = from->Brush;
  }
}
// The end points are absolute coordinates and not relative to BoundsRect, so they have to move and
// scale together with it.
void TRpLineObject::Offset(int dx, int dy) {
  TRpGraphicObject::Offset(dx, dy);
  OffsetPoint(FromPoint, dx, dy);
  OffsetPoint(ToPoint, dx, dy);
}
void TRpLineObject::Inflate(double xFactor, double yFactor) {
  TRpGraphicObject::Inflate(xFactor, yFactor);
  InflatePoint(FromPoint, xFactor, yFactor);
  InflatePoint(ToPoint, xFactor, yFactor);
  // A pen takes a single factor, here and in the other kinds the horizontal one, even where
  // yFactor differs.
  Pen.Inflate(xFactor);
}

void TRpRectangleObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpRectangleObject>(source)) {
    Pen = from->Pen;
    Brush = from->Brush;
  }
}
void TRpRectangleObject::Inflate(double xFactor, double yFactor) {
  TRpGraphicObject::Inflate(xFactor, yFactor);
  Pen.Inflate(xFactor);
}

// Expanded anew on each call, so a changed macro shows without touching Text.
RawByteString TRpTextObject::DisplayText() const { return Surface()->ExpandMacros(Text); }

void TRpTextObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpTextObject>(source)) {
    Brush = from->Brush;
    // Finds or adds the font name in this surface's list. The index it sets is then handed to
    // AssignWithNameId, which copies the remaining fields and would otherwise need an index from
    // its caller.
    Font.Assign(from->Font);
    AssignWithNameId(*from, Font.NameId);
  }
}
// Takes an index already translated for this object's surface. This spares the lookup by name that
// Assign does, which counts when many texts are copied.
void TRpTextObject::AssignWithNameId(const TRpTextObject& source, std::int32_t nameId) {
  TRpGraphicObject::Assign(source);
  Brush = source.Brush;
  Font.AssignValues(source.Font);
  Font.NameId = nameId;
  Text = source.Text;
  Origin = source.Origin;
  Alignment = source.Alignment;
  Layout = source.Layout;
  TextFlags = source.TextFlags;
}
void TRpTextObject::Offset(int dx, int dy) {
  TRpGraphicObject::Offset(dx, dy);
  OffsetPoint(Origin, dx, dy);
}
void TRpTextObject::Inflate(double xFactor, double yFactor) {
  TRpGraphicObject::Inflate(xFactor, yFactor);
  InflatePoint(Origin, xFactor, yFactor);
  // The size follows the vertical factor, unlike a pen, which follows the horizontal one.
  Font.Size = RoundToInt32(Font.Size * yFactor);
}

void TRpFillRectObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpFillRectObject>(source)) Brush = from->Brush;
}

void TRpEllipseObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpEllipseObject>(source)) {
    Pen = from->Pen;
    Brush = from->Brush;
  }
}
void TRpEllipseObject::Inflate(double xFactor, double yFactor) {
  TRpGraphicObject::Inflate(xFactor, yFactor);
  Pen.Inflate(xFactor);
}

void TRpPolygonObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpPolygonObject>(source)) {
    Pen = from->Pen;
    Brush = from->Brush;
    Points = from->Points;
  }
}
void TRpPolygonObject::Offset(int dx, int dy) {
  TRpGraphicObject::Offset(dx, dy);
  for (TRpMetaPoint& p : Points) OffsetPoint(p, dx, dy);
}
void TRpPolygonObject::Inflate(double xFactor, double yFactor) {
  TRpGraphicObject::Inflate(xFactor, yFactor);
  for (TRpMetaPoint& p : Points) InflatePoint(p, xFactor, yFactor);
  Pen.Inflate(xFactor);
}

void TRpPolylineObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpPolylineObject>(source)) {
    Pen = from->Pen;
    Points = from->Points;
  }
}
void TRpPolylineObject::Offset(int dx, int dy) {
  TRpGraphicObject::Offset(dx, dy);
  for (TRpMetaPoint& p : Points) OffsetPoint(p, dx, dy);
}
void TRpPolylineObject::Inflate(double xFactor, double yFactor) {
  TRpGraphicObject::Inflate(xFactor, yFactor);
  for (TRpMetaPoint& p : Points) InflatePoint(p, xFactor, yFactor);
  Pen.Inflate(xFactor);
}

void TRpImageObject::Assign(const TRpGraphicObject& source) {
  TRpGraphicObject::Assign(source);
  if (auto* from = SameClass<TRpImageObject>(source)) {
    Data = from->Data;
    Parity = from->Parity;
  }
}

TRpMetaRect PointsBounds(const TRpMetaPointArray& points) {
  // Guards the access to points[0] below. Otherwise the box is widened by 1 on each side as for a
  // line: (0,0) and (10,5) give -1,-1,11,6.
  if (points.empty()) return TRpMetaRect{};
  TRpMetaRect b{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TRpMetaPoint& p : points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return TRpMetaRect{AddClamped(b.Left, -1), AddClamped(b.Top, -1), AddClamped(b.Right, 1), AddClamped(b.Bottom, 1)};
}

// ---------------------------------------------------------------- object arena

void TRpObjectArena::NewBlock(std::size_t size) {
  // Doubling from 4 KiB up to 256 KiB a block; a larger object gets a block of its own size.
  // After Adopt the size of the block given away, which was enough then.
  std::size_t grown = 4096;
  // The first block has 4096 bytes, the next 8192. After a 300 KiB object in its own block, the
  // next growth step is min(600 KiB, 256 KiB), so ordinary blocks return to 256 KiB.
  if (lastSize_) grown = blocks_.empty() ? lastSize_ : std::min<std::size_t>(lastSize_ * 2, 256 * 1024);
  const std::size_t bytes = std::max(grown, size);
  blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[bytes]));  // not zeroed
  // Set only once the block is stored: a failed allocation leaves the arena as it was. From here
  // on lastSize_ is the size of blocks_.back(), which Reset depends on.
  lastSize_ = bytes;
  next_ = blocks_.back().get();
  free_ = bytes;
}

// Takes over the blocks themselves, so objects living in them keep their addresses. What was free
// in other's last block is used further only when this arena had no block of its own.
void TRpObjectArena::Adopt(TRpObjectArena& other) {
  if (&other == this || other.blocks_.empty()) return;
  if (blocks_.empty()) {  // nothing of its own: carry on in other's last block
    blocks_ = std::move(other.blocks_);
    lastSize_ = other.lastSize_;
    next_ = other.next_;
    free_ = other.free_;
  } else {  // in front: blocks_.back() stays the block being carved
    blocks_.insert(blocks_.begin(), std::make_move_iterator(other.blocks_.begin()),
                   std::make_move_iterator(other.blocks_.end()));
  }
  // A moved-from vector is only guaranteed to be valid, not empty, hence the clear. lastSize_
  // stays, so that NewBlock can start other again at that size.
  other.blocks_.clear();
  other.next_ = nullptr;
  other.free_ = 0;
}

// Keeps only the last block for reuse, the one whose size lastSize_ gives. Objects in the arena
// must have been destroyed before, because their memory is handed out again.
void TRpObjectArena::Reset() {
  if (blocks_.empty()) return;
  if (blocks_.size() > 1) {
    std::unique_ptr<std::byte[]> last = std::move(blocks_.back());
    blocks_.clear();
    blocks_.push_back(std::move(last));
  }
  next_ = blocks_.back().get();
  free_ = lastSize_;
}

// ---------------------------------------------------------------- page set

TRpPageSet::TRpPageSet() : macros_(std::make_unique<TStringList>()) {}

TRpPageSet::~TRpPageSet() = default;

// attached_ holds plain pointers and owns nothing; a surface takes itself out through
// SetStorage(nullptr) in its destructor. Only cache_ keeps surfaces alive.
void TRpPageSet::AttachSurface(TRpGraphicSurface* surface) { attached_.insert(surface); }

void TRpPageSet::DetachSurface(TRpGraphicSurface* surface) {
  attached_.erase(surface);
  auto it = std::find_if(cache_.begin(), cache_.end(), [surface](const auto& held) { return held.get() == surface; });
  if (it != cache_.end()) {
    // Released after the cache is consistent again (the surface's destructor comes back here).
    std::shared_ptr<TRpGraphicSurface> leaving = std::move(*it);
    cache_.erase(it);
  }
}

void TRpPageSet::DetachAll() {
  // A copy is walked because each SetStorage(nullptr) comes back to DetachSurface, which erases
  // from attached_.
  const std::vector<TRpGraphicSurface*> surfaces(attached_.begin(), attached_.end());
  for (TRpGraphicSurface* surface : surfaces) surface->SetStorage(nullptr);
  cache_.clear();
}

// ---------------------------------------------------------------- surface

TRpGraphicSurface::TRpGraphicSurface()
    : brush_(std::make_unique<TBrush>()),
      pen_(std::make_unique<TPen>()),
      font_(std::make_unique<TFont>()),
      fonts_(std::make_unique<TStringList>()),
      macros_(std::make_unique<TStringList>()) {
  font_->SetColor(clBlack);
}

// Takes this surface's plain pointer out of the page set. At this point weak_from_this can no
// longer be locked, so SetStorage does not bring a new handle to life.
TRpGraphicSurface::~TRpGraphicSurface() { SetStorage(nullptr); }

void TRpGraphicSurface::SetStorage(TRpPageSet* storage) {
  // Setting the same page set again must not lose pageIndex_, which is reset below.
  if (storage_ == storage) return;
  // Leaving a cache may drop the last other handle: stay alive until the change is done.
  std::shared_ptr<TRpGraphicSurface> self = weak_from_this().lock();
  if (storage_) storage_->DetachSurface(this);
  storage_ = storage;
  // An index from the former page set means nothing in the new one.
  pageIndex_ = -1;
  if (storage_) storage_->AttachSurface(this);
}

TRpGraphicObject* TRpGraphicSurface::Objects(int index) const {
  if (index < 0 || index >= ObjectCount()) ListIndexError(index);
  return objects_[static_cast<std::size_t>(index)].get();
}

TRpGraphicObject* TRpGraphicSurface::CreateObject(std::uint8_t typeId) {
  switch (static_cast<TRpObjectType>(typeId)) {
    case TRpObjectType::Pixel: return CreateObject<TRpPixelObject>();
    case TRpObjectType::Line: return CreateObject<TRpLineObject>();
    case TRpObjectType::Rectangle: return CreateObject<TRpRectangleObject>();
    case TRpObjectType::Text: return CreateObject<TRpTextObject>();
    case TRpObjectType::FillRect: return CreateObject<TRpFillRectObject>();
    case TRpObjectType::Ellipse: return CreateObject<TRpEllipseObject>();
    case TRpObjectType::Polygon: return CreateObject<TRpPolygonObject>();
    case TRpObjectType::Polyline: return CreateObject<TRpPolylineObject>();
    case TRpObjectType::Image: return CreateObject<TRpImageObject>();
    case TRpObjectType::SetClipRect: return CreateObject<TRpSetClipRectObject>();
    case TRpObjectType::ResetClipRect: return CreateObject<TRpResetClipRectObject>();
  }
  // Reached for a number that names no known kind, so a caller passing a raw byte must test for
  // null.
  return nullptr;
}

// Later objects move down by one index, so removing several by index works best from the end.
void TRpGraphicSurface::DeleteObject(int index) {
  if (index < 0 || index >= ObjectCount()) ListIndexError(index);
  objects_.erase(objects_.begin() + index);
}

void TRpGraphicSurface::SetBrush(const TBrush& brush) { brush_->Assign(const_cast<TBrush*>(&brush)); }
void TRpGraphicSurface::SetPen(const TPen& pen) { pen_->Assign(const_cast<TPen*>(&pen)); }
void TRpGraphicSurface::SetFont(const TFont& font) { font_->Assign(const_cast<TFont*>(&font)); }

// Orientation and paper size have no fields of their own but live as text in macros_. A recorded
// text can therefore name them in braces, Draw appends them to the target, and after Clear the
// getters fall back to 1 and 0.
int TRpGraphicSurface::Orientation() const { return StrToIntDef(macros_->Values(u"Orientation"), 1); }
void TRpGraphicSurface::SetOrientation(int value) { macros_->SetValues(u"Orientation", IntToStr(value)); }
double TRpGraphicSurface::PaperWidth() const { return MacroTextToFloat(macros_->Values(u"PaperWidth"), 0); }
void TRpGraphicSurface::SetPaperWidth(double value) { macros_->SetValues(u"PaperWidth", FloatToMacroText(value)); }
double TRpGraphicSurface::PaperHeight() const { return MacroTextToFloat(macros_->Values(u"PaperHeight"), 0); }
void TRpGraphicSurface::SetPaperHeight(double value) { macros_->SetValues(u"PaperHeight", FloatToMacroText(value)); }

// Only the first call has an effect. It takes the pen position from the margins and the clip
// rectangle from the page size, so these must be set before the first drawing call.
void TRpGraphicSurface::Open() {
  if (opened_) return;
  opened_ = true;
  penPos_ = Point(margins_.Left, margins_.Top);
  generatorId_ = 0;
  clipRect_ = Rect(0, 0, width_, height_);
  clipStack_.clear();
}

void TRpGraphicSurface::Clear() {
  // The objects go first: they live in the arena's blocks, and the texts among them index into
  // Fonts.
  objects_.clear();
  arena_.Reset();
  fonts_->Clear();
  macros_->Clear();
  penPos_ = TPoint{};
  generatorId_ = 0;
  modified_ = true;
}

int TRpGraphicSurface::TextWidth(std::string_view text) const { return MeasureTextExtent(text, *font_).cx; }
int TRpGraphicSurface::TextHeight(std::string_view text) const { return MeasureTextExtent(text, *font_).cy; }

// Moves a row upwards until it cuts through no text marked to be kept whole. The top of one text
// may lie inside another, so the passes repeat until nothing changes. With texts at 90-110 and
// 80-95, row 100 goes to 90 and then to 80. The row only ever decreases, which ends the loop;
// false means that no row above 0 was found. A row exactly on a text's edge does not cut it.
bool TRpGraphicSurface::FindFreeRow(int nearRow, int& row) const {
  row = nearRow;
  bool changed = true;
  while (changed && row > 0) {
    changed = false;
    for (const auto& object : objects_) {
      auto* text = dynamic_cast<const TRpTextObject*>(object.get());
      if (text && (text->TextFlags & MetaTextFlagKeepWhole) && text->BoundsRect.Top < row &&
          row < text->BoundsRect.Bottom) {
        row = text->BoundsRect.Top;
        changed = true;
      }
    }
  }
  return row > 0;
}

RawByteString TRpGraphicSurface::ExpandMacros(std::string_view text) const {
  bool consulted = false;
  return ExpandMacrosWith(text, storage_ ? storage_->Macros() : nullptr, consulted);
}

// Replaces each {name} from left to right. If N is 3 and X is unknown, "Page {N} of {X}" becomes
// "Page 3 of {X}". consulted is set as soon as a name is missing from the surface's own macros,
// even when storageMacros is null; UsesStorageMacros depends on that.
RawByteString TRpGraphicSurface::ExpandMacrosWith(std::string_view text, const TStringList* storageMacros,
                                                  bool& consulted) const {
  RawByteString result(text);
  std::size_t at = 0;
  // Tested before each replacement, so the last value put in may still carry the result past the
  // limit.
  while (result.size() <= kMaxDisplayText) {
    const std::size_t open = result.find('{', at);
    if (open == RawByteString::npos) break;
    const std::size_t close = result.find('}', open + 1);
    if (close == RawByteString::npos) break;
    const String name = Win1252ToString(std::string_view(result).substr(open + 1, close - open - 1));
    const TStringList* macros = macros_.get();
    int index = macros->IndexOfName(name);
    if (index < 0) {
      consulted = true;
      if (storageMacros) {
        macros = storageMacros;
        index = macros->IndexOfName(name);
      }
    }
    if (index < 0) {
      // An unknown name keeps its braces, and the search moves on behind it; otherwise the same
      // name would be found again and again.
      at = close + 1;
      continue;
    }
    const RawByteString value = StringToWin1252(macros->ValueFromIndex(index));
    result.replace(open, close - open + 1, value);
    // Continues behind the inserted value, so braces inside a value are not expanded and a macro
    // that names itself cannot loop.
    at = open + value.size();
  }
  return result;
}

// Tells whether the shown text can depend on the page set. Each text with a brace is expanded with
// no page set macros, and the result is thrown away: only the consulted flag counts.
bool TRpGraphicSurface::UsesStorageMacros() const {
  for (const auto& object : objects_) {
    if (object->TypeId() != TRpObjectType::Text) continue;
    const auto& text = static_cast<const TRpTextObject&>(*object);
    if (text.Text.find('{') == RawByteString::npos) continue;
    bool consulted = false;
    ExpandMacrosWith(text.Text, nullptr, consulted);
    if (consulted) return true;
  }
  return false;
}

// ---------------------------------------------------------------- recording

void TRpGraphicSurface::Record() {
  // Must come before penPos_ is read, because the first Open moves the pen to the margins.
  Open();
  modified_ = true;
}

template <class T>
T* TRpGraphicSurface::CreateWithPenAndBrush() {
  T* object = CreateObject<T>();
  // Converted at once, so later changes to the surface's pen and brush leave recorded objects as
  // they are.
  PenToMeta(*pen_, object->Pen);
  BrushToMeta(*brush_, object->Brush);
  return object;
}

void TRpGraphicSurface::MoveTo(int x, int y) {
  Record();
  penPos_ = Point(x, y);
}

void TRpGraphicSurface::LineTo(int x, int y) {
  Record();
  auto* line = CreateWithPenAndBrush<TRpLineObject>();
  line->FromPoint = ToMetaPoint(penPos_);
  line->ToPoint = TRpMetaPoint{x, y};
  line->BoundsRect = LineBounds(penPos_, Point(x, y));
  penPos_ = Point(x, y);
}

void TRpGraphicSurface::Rectangle(int left, int top, int right, int bottom) {
  Rectangle(Rect(left, top, right, bottom));
}

void TRpGraphicSurface::Rectangle(const TRect& rect) {
  Record();
  CreateWithPenAndBrush<TRpRectangleObject>()->BoundsRect = ToMetaRect(rect);
}

void TRpGraphicSurface::Ellipse(int x1, int y1, int x2, int y2) { Ellipse(Rect(x1, y1, x2, y2)); }

void TRpGraphicSurface::Ellipse(const TRect& rect) {
  Record();
  CreateWithPenAndBrush<TRpEllipseObject>()->BoundsRect = ToMetaRect(rect);
}

void TRpGraphicSurface::FillRect(const TRect& rect) {
  Record();
  auto* fill = CreateObject<TRpFillRectObject>();
  fill->BoundsRect = ToMetaRect(rect);
  BrushToMeta(*brush_, fill->Brush);
}

void TRpGraphicSurface::Polygon(const std::vector<TPoint>& points) {
  Record();
  auto* polygon = CreateWithPenAndBrush<TRpPolygonObject>();
  polygon->Points = PointsToMeta(points);
  polygon->BoundsRect = PointsBounds(polygon->Points);
}

void TRpGraphicSurface::Polyline(const std::vector<TPoint>& points) {
  Record();
  auto* polyline = CreateObject<TRpPolylineObject>();
  PenToMeta(*pen_, polyline->Pen);
  polyline->Points = PointsToMeta(points);
  polyline->BoundsRect = PointsBounds(polyline->Points);
}

void TRpGraphicSurface::SetPixels(int x, int y, TColor color) {
  Record();
  auto* pixel = CreateObject<TRpPixelObject>();
  pixel->BoundsRect = TRpMetaRect{x, y, AddClamped(x, 1), AddClamped(y, 1)};
  pixel->Color = ColorToMeta(color);
}

// A recording holds objects and no raster to read from, so each position yields the brush colour.
TColor TRpGraphicSurface::Pixels(int, int) const { return brush_->Color(); }

void TRpGraphicSurface::TextOut(int left, int top, std::string_view text) {
  // The KeepWhole flag is what FindFreeRow looks for, so it will not return a row that cuts
  // through this text.
  TextOutEx(left, top, text, MetaTextFlagAutoSize | MetaTextFlagKeepWhole);
}

void TRpGraphicSurface::TextOutEx(int left, int top, std::string_view text, std::uint16_t flags) {
  Record();
  // Measured with the surface's current font and from the text as given, with its macros not yet
  // expanded.
  const TSize extent = MeasureTextExtent(text, *font_);
  auto* object = CreateObject<TRpTextObject>();
  object->BoundsRect = TRpMetaRect{left, top, AddClamped(left, extent.cx), AddClamped(top, extent.cy)};
  object->Origin = TRpMetaPoint{left, top};
  object->Text = RawByteString(text);
  object->TextFlags = flags;
  BrushToMeta(*brush_, object->Brush);
  FontToMeta(*font_, object->Font);
}

void TRpGraphicSurface::TextRect(const TRect& rect, int left, int top, std::string_view text) {
  TextRectEx(rect, left, top, text, MetaAlignLeft, MetaLayoutTop, MetaTextFlagKeepWhole);
}

void TRpGraphicSurface::TextRectEx(const TRect& rect, int left, int top, std::string_view text, std::uint8_t alignment,
                                   std::uint8_t layout, std::uint16_t flags) {
  Record();
  RawByteString recorded(text);
  // The room runs from left to the rectangle's right edge, less half a blank: with Right 200, left
  // 10 and a blank 4 wide it is 200 - (10 + 2) = 188. The 64-bit sum cannot overflow. The blanks
  // are added to the recorded copy, so replay needs no further justification step to get them.
  if (alignment == MetaAlignJustify) {
    // Widened blank by blank until one more blank would no longer fit.
    JustifyToRoom(recorded, static_cast<std::int64_t>(rect.Right) - (static_cast<std::int64_t>(left) + TextWidth(" ") / 2),
                  [this](std::string_view t) { return TextWidth(t); });
  }
  auto* object = CreateObject<TRpTextObject>();
  object->BoundsRect = ToMetaRect(rect);
  object->Origin = TRpMetaPoint{left, top};
  object->Text = std::move(recorded);
  object->Alignment = alignment;
  object->Layout = layout;
  object->TextFlags = flags;
  BrushToMeta(*brush_, object->Brush);
  FontToMeta(*font_, object->Font);
}

void TRpGraphicSurface::Write(std::string_view text) {
  Record();
  const TPoint at = penPos_;
  TextOut(at.X, at.Y, text);
  // TextOut leaves the pen position alone, so it is moved here to the end of the text, ready for
  // the next Write on the same row.
  penPos_.X = AddClamped(at.X, TextWidth(text));
}

void TRpGraphicSurface::Writeln(std::string_view text) {
  Record();
  const TPoint at = penPos_;
  TextOut(at.X, at.Y, text);
  // Back to the left margin and down by the height of this text alone; taller text written earlier
  // on the row does not count.
  penPos_ = Point(margins_.Left, AddClamped(at.Y, TextHeight(text)));
}

void TRpGraphicSurface::Draw(int x, int y, const TGraphic* graphic, bool parity) {
  // A null graphic counts as 0 by 0 and is still passed on to StretchDraw.
  const int width = graphic ? graphic->Width() : 0, height = graphic ? graphic->Height() : 0;
  StretchDraw(Rect(x, y, AddClamped(x, width), AddClamped(y, height)), graphic, parity);
}

void TRpGraphicSurface::StretchDraw(const TRect& rect, const TGraphic* graphic, bool parity) {
  Record();
  // Converted before the object is created, so that a failing conversion leaves no half-filled
  // image in the list.
  RawByteString data = GraphicToTaggedText(graphic);
  auto* image = CreateObject<TRpImageObject>();
  image->BoundsRect = ToMetaRect(rect);
  image->Data = std::move(data);
  image->Parity = parity;
}

void TRpGraphicSurface::ScaleDraw(const TRect& rect, const TGraphic* graphic, bool center) {
  const int width = graphic ? graphic->Width() : 0, height = graphic ? graphic->Height() : 0;
  StretchDraw(ScaleRectToFit(Rect(0, 0, width, height), rect, center), graphic, false);
}

void TRpGraphicSurface::ClipDraw(const TRect& rect, const TGraphic* graphic, bool center) {
  if (!graphic) return;
  // A copy, because ClipGraphicToBitmap cuts it down to the part that is covered. With no graphic
  // or no overlap nothing is recorded.
  TRect clipped = rect;
  const std::unique_ptr<TRpBitmap> bitmap = ClipGraphicToBitmap(*graphic, clipped, center);
  if (bitmap) StretchDraw(clipped, bitmap.get(), false);
}

void TRpGraphicSurface::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  // A shared scratch bitmap whose format, size and content are overwritten here. StretchDraw turns
  // the picture into the image object's data before it returns, so the bitmap need not outlive
  // this call.
  TRpBitmap* bitmap = SharedMeasureBitmap();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(source.Width(), source.Height());
  bitmap->Canvas()->CopyRect(Rect(0, 0, source.Width(), source.Height()), canvas, source);
  StretchDraw(dest, bitmap, false);
}

void TRpGraphicSurface::SetClipRect(const TRect& rect) {
  Record();
  CreateObject<TRpSetClipRectObject>()->BoundsRect = ToMetaRect(rect);
  // Each SetClipRect needs a matching ResetClipRect. The new rectangle replaces the current one
  // and is not intersected with it.
  clipStack_.push_back(clipRect_);
  clipRect_ = rect;
}

void TRpGraphicSurface::ResetClipRect() {
  Record();
  // Checked before anything is created, so a reset without a matching set records no object.
  if (clipStack_.empty()) ListIndexError(-1);
  // Carries the same rectangle as the matching SetClipRect object. The overlap test in CopyRect
  // therefore keeps or drops the two together.
  CreateObject<TRpResetClipRectObject>()->BoundsRect = ToMetaRect(clipRect_);
  clipRect_ = clipStack_.back();
  clipStack_.pop_back();
}

// Translates a font index of source into one of this surface and remembers the answer in fontIds,
// where -1 means not looked up yet. With source fonts A, B and only B here, index 1 becomes 0, and
// index 0 becomes 1 after A is added. One fontIds vector serves a single source and must not be
// reused for another.
int TRpGraphicSurface::FontIdOf(std::int32_t nameId, const TRpGraphicSurface& source, std::vector<int>& fontIds) {
  const TStringList* names = source.Fonts();
  if (nameId < 0 || nameId >= names->Count()) ListIndexError(nameId);
  if (fontIds.size() <= static_cast<std::size_t>(nameId)) fontIds.resize(static_cast<std::size_t>(names->Count()), -1);
  int& id = fontIds[static_cast<std::size_t>(nameId)];
  if (id < 0) {
    // Fonts only grows while objects are copied, so a found index stays right.
    id = fonts_->IndexOf(names->At(nameId));
    if (id < 0) id = fonts_->Add(names->At(nameId));
  }
  return id;
}

// Only text carries an index into its surface's lists, so the other kinds can simply be cloned.
TRpGraphicObject* TRpGraphicSurface::CopyObject(const TRpGraphicObject& object, const TRpGraphicSurface& source,
                                                std::vector<int>& fontIds) {
  if (object.TypeId() != TRpObjectType::Text) return object.Clone(this);
  const auto& text = static_cast<const TRpTextObject&>(object);
  const std::int32_t nameId = text.Font.NameId;
  if (nameId < 0 || nameId >= source.Fonts()->Count()) return object.Clone(this);  // Clone raises the index error
  const int id = FontIdOf(nameId, source, fontIds);
  auto* copy = CreateObject<TRpTextObject>();
  copy->AssignWithNameId(text, id);
  return copy;
}

void TRpGraphicSurface::Draw(int x, int y, const TRpGraphicSurface& surface) {
  Record();
  // Counted first: drawing a surface onto itself copies what was there.
  const int count = surface.ObjectCount();
  objects_.reserve(objects_.size() + static_cast<std::size_t>(count));
  std::vector<int> fontIds;
  for (int i = 0; i < count; ++i) CopyObject(*surface.Objects(i), surface, fontIds)->Offset(x, y);
  // Counted beforehand for the same reason as the objects. The entries are appended without a
  // check for names already present.
  const int macros = surface.macros_->Count();
  for (int i = 0; i < macros; ++i) macros_->Add(surface.macros_->At(i));
}

// Gives this surface what Draw would, but moves the objects instead of copying them. The source is
// left without objects, while its fonts and macros stay.
void TRpGraphicSurface::DrawTaking(int x, int y, TRpGraphicSurface& surface) {
  // Moving objects onto the same surface would append to the list being walked, so this case
  // copies.
  if (&surface == this) return Draw(x, y, surface);
  Record();
  // Every font looked up before anything moves: a bad index leaves both surfaces as they were.
  std::vector<int> fontIds;
  // Holds one entry per text object, in list order; the moving loop below takes them in the same
  // order through the text counter.
  std::vector<int> textFontIds;
  for (const auto& object : surface.objects_)
    if (object->TypeId() == TRpObjectType::Text)
      textFontIds.push_back(FontIdOf(static_cast<const TRpTextObject&>(*object).Font.NameId, surface, fontIds));
  // Reserved before the memory changes hands, so that push_back below needs no allocation and
  // cannot throw.
  objects_.reserve(objects_.size() + surface.objects_.size());
  // The memory goes first: once it is here, moving the objects cannot fail half-way.
  arena_.Adopt(surface.arena_);
  std::size_t text = 0;
  for (auto& object : surface.objects_) {
    // DisplayText and the font name lookup go through this pointer, so it must follow the object
    // to its new surface.
    object->surface_ = this;
    object->Tag = 0;  // as a copy
    if (object->TypeId() == TRpObjectType::Text) static_cast<TRpTextObject&>(*object).Font.NameId = textFontIds[text++];
    object->Offset(x, y);
    objects_.push_back(std::move(object));
  }
  // Only emptied pointers are left in the list by now.
  surface.objects_.clear();
  const int macros = surface.macros_->Count();
  for (int i = 0; i < macros; ++i) macros_->Add(surface.macros_->At(i));
}

// Copies the objects that overlap source, scaled to fit dest, between a recorded clip set and
// reset. An object that is only partly inside is copied whole, and the clip rectangle does the
// cutting. Unlike Draw, it takes over no macros, so copied texts expand from this surface's lists.
void TRpGraphicSurface::CopyRect(const TRect& dest, const TRpGraphicSurface& surface, const TRect& source) {
  if (source.Width() == 0 || source.Height() == 0) throw EZeroDivide(u"Floating point division by zero");
  const double xFactor = static_cast<double>(dest.Width()) / source.Width();
  const double yFactor = static_cast<double>(dest.Height()) / source.Height();
  // Inflate scales about the origin, so the scaled source corner has to be shifted onto dest's
  // corner. With source 50 to 150 and dest 10 to 210 the factor is 2 and dx is 10 - 100 = -90; an
  // object at 60 lands at 120 - 90 = 30, which is 20 right of dest.Left.
  const int dx = AddClamped(dest.Left, -static_cast<std::int64_t>(RoundToInt32(source.Left * xFactor)));
  const int dy = AddClamped(dest.Top, -static_cast<std::int64_t>(RoundToInt32(source.Top * yFactor)));
  // At scale 1 only a pen changes (a negative width becomes 1); the other kinds stay as they are.
  const bool unscaled = xFactor == 1 && yFactor == 1;
  SetClipRect(dest);
  try {
    const int count = surface.ObjectCount();
    std::vector<int> fontIds;
    for (int i = 0; i < count; ++i) {
      const TRpGraphicObject* object = surface.Objects(i);
      const TRpMetaRect& b = object->BoundsRect;
      // The strict comparison leaves out objects that merely touch source, and also those with an
      // empty rectangle.
      const bool meets = std::max(b.Left, source.Left) < std::min(b.Right, source.Right) &&
                         std::max(b.Top, source.Top) < std::min(b.Bottom, source.Bottom);
      if (!meets) continue;
      TRpGraphicObject* copy = CopyObject(*object, surface, fontIds);
      if (!unscaled || HasPen(copy->TypeId())) copy->Inflate(xFactor, yFactor);
      copy->Offset(dx, dy);
    }
  } catch (...) {
    // The clip is closed on failure too, so clipStack_ and the recorded set and reset objects stay
    // paired. Objects copied so far remain.
    ResetClipRect();
    throw;
  }
  ResetClipRect();
}

void TRpGraphicSurface::StretchDraw(const TRect& rect, const TRpGraphicSurface& surface) {
  // A surface with zero width or height makes CopyRect throw EZeroDivide.
  CopyRect(rect, surface, Rect(0, 0, surface.Width(), surface.Height()));
}

void TRpGraphicSurface::ScaleDraw(const TRect& rect, const TRpGraphicSurface& surface, bool center) {
  StretchDraw(ScaleRectToFit(Rect(0, 0, surface.Width(), surface.Height()), rect, center), surface);
}

void TRpGraphicSurface::ClipDraw(const TRect& rect, const TRpGraphicSurface& surface, bool center) {
  TRect clipped = rect;
  const std::unique_ptr<TRpGraphicSurface> part = ClipSurfaceToRect(surface, clipped, center);
  // part has exactly the size of clipped, so this copies at scale 1, and CopyRect drops the
  // objects that lie wholly outside the cut.
  if (part) StretchDraw(clipped, *part);
}

namespace {

// Places a width x height rectangle at rect's corner (or centred in it) and cuts rect to it.
// False when they do not meet; placed receives the placed rectangle.
bool PlaceAndClip(int width, int height, TRect& rect, bool center, TRect& placed) {
  placed = Rect(rect.Left, rect.Top, AddClamped(rect.Left, width), AddClamped(rect.Top, height));
  // Centring a 100 x 40 rectangle in 0,0,60,60 gives dx = -20 and dy = 10, so placed is
  // -20,10,80,50 and rect is cut to 0,10,60,50. A negative dx or dy lets the oversize stick out on
  // both sides.
  if (center) {
    const int dx = (rect.Width() - width) / 2, dy = (rect.Height() - height) / 2;
    placed = Rect(AddClamped(placed.Left, dx), AddClamped(placed.Top, dy), AddClamped(placed.Right, dx),
                  AddClamped(placed.Bottom, dy));
  }
  const TRect cut = Rect(std::max(rect.Left, placed.Left), std::max(rect.Top, placed.Top),
                         std::min(rect.Right, placed.Right), std::min(rect.Bottom, placed.Bottom));
  // rect stays unchanged when nothing is left, while placed has been set already.
  if (cut.IsEmpty()) return false;
  rect = cut;
  return true;
}

}  // namespace

std::unique_ptr<TRpBitmap> ClipGraphicToBitmap(const TGraphic& graphic, TRect& rect, bool center) {
  TRect placed;
  if (!PlaceAndClip(graphic.Width(), graphic.Height(), rect, center, placed)) return nullptr;
  std::unique_ptr<TRpBitmap> bitmap = CreateBitmap32(rect.Width(), rect.Height());
  // The offset is zero or negative: where placed begins left of or above the cut, that part falls
  // outside the bitmap and is lost.
  bitmap->Canvas()->Draw(placed.Left - rect.Left, placed.Top - rect.Top, &graphic);
  return bitmap;
}

std::unique_ptr<TRpGraphicSurface> ClipSurfaceToRect(const TRpGraphicSurface& surface, TRect& rect, bool center) {
  TRect placed;
  if (!PlaceAndClip(surface.Width(), surface.Height(), rect, center, placed)) return nullptr;
  auto part = std::make_unique<TRpGraphicSurface>();
  part->SetWidth(rect.Width());
  part->SetHeight(rect.Height());
  // Copies the whole surface, shifted, with its fonts and macros. Objects may reach beyond part's
  // width and height; the cutting is left to whoever draws part, as ClipDraw does through
  // CopyRect.
  part->Draw(placed.Left - rect.Left, placed.Top - rect.Top, surface);
  return part;
}
