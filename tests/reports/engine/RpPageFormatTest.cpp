// The page formats: exact bytes of the surface stream and of page sets in the four versions,
// round trips, the old page form, and the refusal of damaged or hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>

#include "PageTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpPageFormat.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpUtils.h"

namespace {

RawByteString BytesOf(const TRpGraphicSurface& page) {
  TMemoryStream stream;
  page.SaveToStream(&stream);
  return stream.DataString();
}

// The helper reads back what the storage wrote, so every byte comparison below covers magic,
// macros, offset table and pages in one string. The current file version of the storage decides
// the layout.
RawByteString BytesOf(TRpGraphicStorage& storage) {
  TMemoryStream stream;
  storage.SaveToStream(&stream);
  return stream.DataString();
}

// Expected files are assembled with the same writer the formats use, so byte order is not proven
// by those comparisons. NumbersAreLittleEndianAndReadBack pins it against literal bytes instead.
RawByteString Int32Bytes(std::int32_t v) {
  TRpMetaWriter w;
  w.Int32(v);
  return w.Data();
}

RawByteString Int64Bytes(std::int64_t v) {
  TRpMetaWriter w;
  w.Int64(v);
  return w.Data();
}

// Deleted when the test ends; the storage frees itself with its last user otherwise.
struct StorageHolder {
  TRpGraphicStorage* storage = new TRpGraphicStorage(nullptr);
  // The holder owns the storage, so it must not be copied: two holders of one pointer would both
  // delete it.
  ~StorageHolder() { delete storage; }
  TRpGraphicStorage* operator->() const { return storage; }
};

// Loading into a storage that already holds a set replaces it; some tests below load twice into
// the same one and expect to find just the second set's data.
void LoadInto(TRpGraphicStorage& storage, const RawByteString& bytes) {
  TStringStream stream(bytes);
  storage.LoadFromStream(&stream);
}

// The size is part of several expectations: the 38-byte surface, the old page records, and the
// rectangle a reset clip gets in ExpectSamePage. Changing it here means changing those literals
// too.
std::shared_ptr<TRpGraphicSurface> EmptyPage() {
  auto page = std::make_shared<TRpGraphicSurface>();
  page->SetWidth(794);
  page->SetHeight(1123);
  return page;
}

// A page with every kind of object, pens, brushes, fonts and pictures.
std::shared_ptr<TRpGraphicSurface> EveryKindPage() {
  auto page = EmptyPage();
  page->Macros()->Add(u"PageNo=1");
  page->Pen()->SetColor(clRed);
  page->Pen()->SetWidth(2);
  page->Pen()->SetStyle(psDash);
  page->Pen()->SetMode(pmMaskPenNot);
  page->Brush()->SetColor(clYellow);
  page->Brush()->SetStyle(bsCross);
  page->SetPixels(1, 2, clGreen);
  // ExpectSamePage hard-codes the rectangle 10, 10, 100, 20 for the old form of this line, so both
  // end points must stay as they are.
  page->MoveTo(10, 10);
  page->LineTo(100, 20);
  page->Rectangle(5, 5, 50, 50);
  page->Font()->SetName(u"Arial");
  page->Font()->SetSize(10);
  page->Font()->SetStyle(fsBold);
  page->Font()->SetColor(clNavy);
  page->Font()->SetCharset(0);
  page->Font()->SetPitch(fpVariable);
  page->TextOut(30, 40, "Hello");
  page->Font()->SetName(u"Courier New");
  // This is object 4 of the page, after the pixel, the line, the rectangle and the first text;
  // MoveTo adds no object. ASurfaceReadsBackAsItWasWritten looks it up by that index, so new
  // drawing calls belong after it. The \xF6 byte checks that text outside ASCII is kept byte for
  // byte.
  page->TextRectEx(Rect(0, 100, 300, 130), 1, 102, "W\xF6rld", MetaAlignRight, MetaLayoutTop, MetaTextFlagKeepWhole);
  page->FillRect(Rect(7, 8, 9, 10));
  page->Ellipse(20, 30, 40, 50);
  page->Polygon({Point(10, 10), Point(30, 5), Point(20, 40)});
  page->Polyline({Point(0, 0), Point(8, 2)});
  // No clip is active before this one, so the reset further down restores the whole page, 0, 0,
  // 794, 1123, which is what the old form is expected to bring back.
  page->SetClipRect(Rect(10, 10, 200, 200));
  auto bitmap = CreateBitmap32(3, 2);
  bitmap->SetPixel(1, 1, clRed);
  page->Draw(60, 70, bitmap.get(), true);
  page->ResetClipRect();
  // A null graphic still makes an image object, so the formats have to carry a picture without
  // content.
  page->StretchDraw(Rect(1, 1, 5, 5), nullptr, false);
  TIcon icon;
  icon.LoadFromFile(Utf8ToString(std::string(DARUZ_SOURCE_DIR) + "/fuzz/seeds/image/mask.ico"));
  page->StretchDraw(Rect(0, 0, 32, 32), &icon, false);
  // A value other than the default 0 shows whether the id was stored: versions 3 and 4 must bring
  // back 7, the old form 0.
  for (int i = 0; i < page->ObjectCount(); ++i) page->Objects(i)->GeneratorId = 7;
  return page;
}

// The object kinds and sizes of a surface stream's bodies.
std::vector<std::pair<int, int>> BodySizes(const RawByteString& stream) {
  TRpMetaReader r(stream);
  // Skips the 18 bytes of magic and the two 4-byte numbers for width and height. The two counted
  // string lists that follow, macros and then fonts, have to be read through because their length
  // varies.
  r.Skip(18 + 8);
  for (int list = 0; list < 2; ++list)
    for (int i = 0, n = r.Int32(); i < n; ++i) r.CountedString();
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0, n = r.Int32(); i < n; ++i) {
    const int type = r.Byte();
    const int size = r.Int32();
    sizes.emplace_back(type, size);
    // Jumping by the stated size is itself a check: if a size were wrong, the next kind and size
    // would be read from the middle of a body and the list would not match.
    r.Skip(size);
  }
  return sizes;
}

// Object by object: the old page form (versions 1 and 2) brings line bounds back as the points'
// rectangle and a reset clip's bounds as the rectangle it restores, and has no group or
// generator ids.
void ExpectSamePage(const TRpGraphicSurface& a, const TRpGraphicSurface& b, bool oldForm) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  // The counts must agree before the loop indexes both pages. An ASSERT leaves just this function,
  // so the calling test goes on after a failure here.
  ASSERT_EQ(a.ObjectCount(), b.ObjectCount());
  for (int i = 0; i < a.ObjectCount(); ++i) {
    SCOPED_TRACE(i);
    const TRpGraphicObject* x = a.Objects(i);
    const TRpGraphicObject* y = b.Objects(i);
    // Equal kinds are required before the casts below, which use the cast result of the second
    // page without testing it for null.
    ASSERT_EQ(x->TypeId(), y->TypeId());
    if (auto* l = dynamic_cast<const TRpLineObject*>(x)) {
      auto* m = dynamic_cast<const TRpLineObject*>(y);
      EXPECT_EQ(l->FromPoint, m->FromPoint);
      EXPECT_EQ(l->ToPoint, m->ToPoint);
      EXPECT_EQ(l->Pen, m->Pen);
      EXPECT_EQ(l->Brush, m->Brush);
      // The old form keeps no separate bounds for a line, so the expected value is the rectangle
      // spanned by its two points, not the bounds of the original.
      if (oldForm)
        EXPECT_EQ(m->BoundsRect, (TRpMetaRect{10, 10, 100, 20}));
      else
        EXPECT_EQ(l->BoundsRect, m->BoundsRect);
    } else if (x->TypeId() == TRpObjectType::ResetClipRect && oldForm) {
      // The full page is expected because EveryKindPage sets one clip with none around it. A page
      // with nested clips would need another rectangle here.
      EXPECT_EQ(y->BoundsRect, (TRpMetaRect{0, 0, 794, 1123}));
    } else {
      EXPECT_EQ(x->BoundsRect, y->BoundsRect);
    }
    if (oldForm) {
      EXPECT_EQ(y->GeneratorId, 0);
    } else {
      EXPECT_EQ(x->GroupId, y->GroupId);
      EXPECT_EQ(y->GeneratorId, 7);
    }
    if (auto* p = dynamic_cast<const TRpPixelObject*>(x)) { EXPECT_EQ(p->Color, dynamic_cast<const TRpPixelObject*>(y)->Color); }
    if (auto* r = dynamic_cast<const TRpRectangleObject*>(x)) {
      EXPECT_EQ(r->Pen, dynamic_cast<const TRpRectangleObject*>(y)->Pen);
      EXPECT_EQ(r->Brush, dynamic_cast<const TRpRectangleObject*>(y)->Brush);
    }
    if (auto* t = dynamic_cast<const TRpTextObject*>(x)) {
      auto* u = dynamic_cast<const TRpTextObject*>(y);
      EXPECT_EQ(t->Text, u->Text);
      EXPECT_EQ(t->Origin, u->Origin);
      EXPECT_EQ(t->Alignment, u->Alignment);
      EXPECT_EQ(t->Layout, u->Layout);
      EXPECT_EQ(t->TextFlags, u->TextFlags);
      EXPECT_EQ(t->Brush, u->Brush);
      EXPECT_EQ(t->Font.Name(), u->Font.Name());
      EXPECT_EQ(t->Font.Size, u->Font.Size);
      EXPECT_EQ(t->Font.Height, u->Font.Height);
      EXPECT_EQ(t->Font.PixelsPerInch, u->Font.PixelsPerInch);
      EXPECT_EQ(t->Font.Charset, u->Font.Charset);
      EXPECT_EQ(t->Font.Color, u->Font.Color);
      EXPECT_EQ(t->Font.Pitch, u->Font.Pitch);
      EXPECT_EQ(t->Font.Style, u->Font.Style);
    }
    if (auto* f = dynamic_cast<const TRpFillRectObject*>(x)) { EXPECT_EQ(f->Brush, dynamic_cast<const TRpFillRectObject*>(y)->Brush); }
    if (auto* e = dynamic_cast<const TRpEllipseObject*>(x)) {
      EXPECT_EQ(e->Pen, dynamic_cast<const TRpEllipseObject*>(y)->Pen);
      EXPECT_EQ(e->Brush, dynamic_cast<const TRpEllipseObject*>(y)->Brush);
    }
    if (auto* g = dynamic_cast<const TRpPolygonObject*>(x)) {
      auto* h = dynamic_cast<const TRpPolygonObject*>(y);
      EXPECT_EQ(g->Points, h->Points);
      EXPECT_EQ(g->Pen, h->Pen);
      EXPECT_EQ(g->Brush, h->Brush);
    }
    if (auto* g = dynamic_cast<const TRpPolylineObject*>(x)) {
      EXPECT_EQ(g->Points, dynamic_cast<const TRpPolylineObject*>(y)->Points);
      EXPECT_EQ(g->Pen, dynamic_cast<const TRpPolylineObject*>(y)->Pen);
    }
    if (auto* m = dynamic_cast<const TRpImageObject*>(x)) {
      EXPECT_EQ(m->Data, dynamic_cast<const TRpImageObject*>(y)->Data);
      // The old form has no place for the parity, so it must come back false whatever the original
      // had. The newer form must keep it.
      EXPECT_EQ(dynamic_cast<const TRpImageObject*>(y)->Parity, !oldForm && m->Parity);
    }
  }
}

class PageFormatTest : public FixedMetricsTest {};

TEST(MetaWriterTest, NumbersAreLittleEndianAndReadBack) {
  struct Case {
    std::int64_t value;
    int width;  // 2, 4 or 8 bytes
    RawByteString bytes;
  };
  const Case cases[] = {
      {0x1234, 2, RawByteString("\x34\x12", 2)},
      {0xFFFE, 2, RawByteString("\xFE\xFF", 2)},
      {0x01020304, 4, RawByteString("\x04\x03\x02\x01", 4)},
      {-2, 4, RawByteString("\xFE\xFF\xFF\xFF", 4)},
      {std::numeric_limits<std::int32_t>::min(), 4, RawByteString("\x00\x00\x00\x80", 4)},
      {0x0102030405060708, 8, RawByteString("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
      {-1, 8, RawByteString(8, '\xFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The text passed in must not show up in the result: the comparison of Data below starts
    // directly with 0xAB.
    TRpMetaWriter w(RawByteString("old bytes dropped"));
    // One leading byte puts the number at an odd offset, and the colour after it would be misread
    // if the number took more or fewer bytes than its width.
    w.Byte(0xAB);
    if (c.width == 2) w.UInt16(static_cast<std::uint16_t>(c.value));
    else if (c.width == 4) w.Int32(static_cast<std::int32_t>(c.value));
    else w.Int64(c.value);
    w.Color(TRpMetaColor{1, 2, 3});
    EXPECT_EQ(w.Data(), "\xAB" + c.bytes + "\x01\x02\x03");
    TRpMetaReader r(w.Data());
    EXPECT_EQ(r.Byte(), 0xAB);
    if (c.width == 2) EXPECT_EQ(r.UInt16(), static_cast<std::uint16_t>(c.value));
    else if (c.width == 4) EXPECT_EQ(r.Int32(), static_cast<std::int32_t>(c.value));
    else EXPECT_EQ(r.Int64(), c.value);
    EXPECT_EQ(r.Color(), (TRpMetaColor{1, 2, 3}));
    EXPECT_THROW(r.Byte(), EReadError);  // nothing left
  }
}

TEST(MetaReaderTest, ALimitStopsReadsThatTheBytesWouldAllow) {
  const RawByteString bytes = RawByteString("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
  TRpMetaReader r(bytes);
  // Narrows reading to the next 3 bytes and hands back the previous limit, which EndLimit needs to
  // restore it.
  const std::int64_t outer = r.BeginLimit(3);
  EXPECT_THROW(r.Int32(), EReadError);
  // The refused Int32 has consumed nothing, so the first byte is still there to read.
  EXPECT_EQ(r.Byte(), 1);
  // Ending the limit moves to its end, not just back to the old limit: one of three bytes was
  // read, yet the offset becomes 3. This is how the unread rest of a body can be passed over.
  r.EndLimit(outer);
  EXPECT_EQ(r.Offset(), 3);
  // Bytes 3 to 6 are 00 02 00 00, which is 0x200 with the lowest byte first.
  EXPECT_EQ(r.Int32(), 0x200);
  EXPECT_THROW(r.Int32(), EReadError);  // one byte left
  EXPECT_EQ(r.Offset(), 7);
}

TEST_F(PageFormatTest, AnEmptySurfaceIs38Bytes) {
  const RawByteString bytes = BytesOf(*EmptyPage());
  // 18 bytes of magic and five 4-byte numbers make 38: width, height, and the counts of macros,
  // fonts and objects, the last three zero.
  EXPECT_EQ(bytes, RawByteString("RpGraphicSurface3\x1A", 18) + Int32Bytes(794) + Int32Bytes(1123) + Int32Bytes(0) +
                       Int32Bytes(0) + Int32Bytes(0));
}

// The clip kinds, at 24 bytes, show the part all bodies share. A pixel adds 3 for its colour, a
// fill 4 for its brush, a rectangle or ellipse 13 for pen and brush. Polygons add a 4-byte count
// and 8 bytes a point: 37 + 4 + 3 * 8 = 65. The polyline has no brush: 33 + 4 + 2 * 8 = 53.
TEST_F(PageFormatTest, EachBodyHasItsStatedSize) {
  auto page = EmptyPage();
  page->SetPixels(0, 0, clRed);
  page->LineTo(1, 1);
  page->Rectangle(0, 0, 1, 1);
  page->TextOut(0, 0, "abcde");
  page->FillRect(Rect(0, 0, 1, 1));
  page->Ellipse(0, 0, 1, 1);
  page->Polygon({Point(0, 0), Point(1, 1), Point(2, 0)});
  page->Polyline({Point(0, 0), Point(1, 1)});
  // An image object created directly has empty data and gives 29 bytes. The null graphic drawn
  // next gives 32, because its data is not empty but 3 bytes long.
  page->CreateObject<TRpImageObject>();
  page->StretchDraw(Rect(0, 0, 1, 1), nullptr, false);
  page->SetClipRect(Rect(0, 0, 1, 1));
  page->ResetClipRect();
  EXPECT_EQ(BodySizes(BytesOf(*page)), (std::vector<std::pair<int, int>>{
                                           {1, 27}, {2, 53}, {3, 37}, {4, 71}, {5, 28}, {6, 37},
                                           {7, 65}, {8, 53}, {9, 29}, {9, 32}, {10, 24}, {11, 24}}));
}

TEST_F(PageFormatTest, ASurfaceReadsBackAsItWasWritten) {
  auto page = EveryKindPage();
  page->Objects(0)->Tag = 9;  // not stored
  TRpGraphicSurface copy;
  // The trailing text proves that loading stops exactly at the end of the surface, which matters
  // when a surface is embedded in a longer stream.
  TStringStream stream(BytesOf(*page) + "after");
  copy.LoadFromStream(&stream);
  EXPECT_EQ(stream.ReadToEnd(), "after");
  ExpectSamePage(*page, copy, false);
  EXPECT_EQ(copy.Objects(0)->Tag, 0);
  EXPECT_EQ(copy.Macros()->Text(), u"PageNo=1\r\n");
  // Each font name appears once, in order of first use, although the page has two text objects
  // with their own fonts.
  EXPECT_EQ(copy.Fonts()->Text(), u"Arial\r\nCourier New\r\n");
  EXPECT_FALSE(copy.Modified());
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(copy.Objects(4))->Text, "W\xF6rld");
}

TEST_F(PageFormatTest, UnknownKindsAreSkippedAndKnownOnesMustFitTheirSize) {
  // Everything before the object count: a page of 10 by 20 with no macros and no fonts. Each case
  // appends its own count and objects.
  RawByteString header = RawByteString("RpGraphicSurface3\x1A", 18) + Int32Bytes(10) + Int32Bytes(20) + Int32Bytes(0) +
                         Int32Bytes(0);
  const RawByteString setClip = "\x0A" + Int32Bytes(24) + RawByteString(24, '\x01');
  TRpGraphicSurface page;
  {
    // Three objects are announced: kind 0x63 with 5 bytes, the set clip, and kind 0 with an empty
    // body. The two unknown kinds are passed over by their size and leave no object, so the count
    // read back is 1 and not 3.
    TStringStream stream(header + Int32Bytes(3) + "\x63" + Int32Bytes(5) + "12345" + setClip + RawByteString(1, '\0') + Int32Bytes(0));
    page.LoadFromStream(&stream);
    ASSERT_EQ(page.ObjectCount(), 1);
    EXPECT_EQ(page.Objects(0)->TypeId(), TRpObjectType::SetClipRect);
  }
  // Each case breaks one rule of the layout. With a stated size of 20, all 24 bytes of the clip
  // are present in the file, so the size has to be what stops the read. In the polyline case the
  // 33 fixed bytes and the count fill the 37 bytes exactly, leaving nothing for the one point
  // announced.
  const struct {
    const char* what;
    RawByteString bytes;
  } damaged[] = {
      {"other magic", RawByteString("RpGraphicSurface2\x1A", 18) + RawByteString(20, '\0')},
      {"body longer than its size", header + Int32Bytes(1) + "\x0A" + Int32Bytes(20) + RawByteString(24, '\0')},
      {"size past the end", header + Int32Bytes(1) + "\x0A" + Int32Bytes(1000) + RawByteString(24, '\0')},
      {"negative size", header + Int32Bytes(1) + "\x0A" + Int32Bytes(-1) + RawByteString(24, '\0')},
      {"more objects than bytes", header + Int32Bytes(0x7FFFFFFF) + setClip},
      {"negative macro count", RawByteString("RpGraphicSurface3\x1A", 18) + Int32Bytes(1) + Int32Bytes(1) + Int32Bytes(-5)},
      {"text longer than the file",
       header + Int32Bytes(1) + "\x04" + Int32Bytes(66) + RawByteString(34, '\0') + Int32Bytes(0x7FFFFFF0) + RawByteString(26, '\0')},
      {"point count past the body", header + Int32Bytes(1) + "\x08" + Int32Bytes(37) + RawByteString(33, '\0') + Int32Bytes(1)},
      {"cut short", header + Int32Bytes(1) + "\x0A" + Int32Bytes(24) + RawByteString(10, '\0')},
  };
  // The same page takes all the streams in turn, so a failed load must leave it able to load
  // again. Every kind of damage must give the same exception type and message.
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.what);
    TStringStream stream(c.bytes);
    try {
      page.LoadFromStream(&stream);
      ADD_FAILURE() << "loaded";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), u"File is corrupted!");
    }
  }
}

TEST_F(PageFormatTest, TwoEmptyPagesInEachVersion) {
  StorageHolder storage;
  storage->Add(EmptyPage());
  storage->Add(EmptyPage());
  const RawByteString surface = BytesOf(*EmptyPage());
  // In versions 3 and 4 a page is its surface stream with a 4-byte length before it, 42 bytes for
  // an empty page.
  const RawByteString page3 = Int32Bytes(38) + surface;
  // An old page has no magic and no length: width, height, a count of strings and a count of
  // records, 16 bytes when both are zero.
  const RawByteString oldPage = Int32Bytes(794) + Int32Bytes(1123) + Int32Bytes(0) + Int32Bytes(0);
  const struct {
    int version;
    RawByteString bytes;
  } cases[] = {
      {1, RawByteString("Brumel Metafile\x1A", 16) + Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(16) + oldPage + oldPage},
      {2, RawByteString("RPF2\x1A", 5) + Int32Bytes(0) + Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(16) + oldPage + oldPage},
      {3, RawByteString("RpGraphicStorage3\x1A", 18) + Int32Bytes(0) + Int32Bytes(2) + Int32Bytes(34) + Int32Bytes(76) +
              page3 + page3},
      {4, RawByteString("RpGraphicStorage4\x1A", 18) + Int32Bytes(0) + Int32Bytes(2) + Int64Bytes(42) + Int64Bytes(84) +
              page3 + page3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    storage->SetFileVersion(c.version);
    EXPECT_EQ(BytesOf(*storage.storage), c.bytes);
  }
  // Offsets are stream positions: a set written after other bytes counts them.
  storage->SetFileVersion(3);
  TMemoryStream stream;
  stream.WriteBuffer("xyz");
  storage->SaveToStream(&stream);
  // The table starts after the 3 foreign bytes and 26 bytes of magic, macro count and page count.
  // Both offsets are 3 higher than in the plain file: 34 + 3 and 76 + 3.
  EXPECT_EQ(stream.DataString().substr(3 + 26, 8), Int32Bytes(37) + Int32Bytes(79));
  // The stream has to stand at the magic, not at 0, for loading. The offsets still count from the
  // start of the stream, so the set loads just as long as it stays at the position where it was
  // written.
  stream.SetPosition(3);
  StorageHolder again;
  again->LoadFromStream(&stream);
  EXPECT_EQ(again->PageCount(), 2);
  EXPECT_EQ(again->GetPages(1)->Width(), 794);
}

TEST_F(PageFormatTest, EveryVersionKeepsGeometryPensTextsAndPictures) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    StorageHolder storage;
    auto page = EveryKindPage();
    storage->Add(page);
    storage->SetPaperWidth(210);
    storage->SetFileVersion(version);
    StorageHolder loaded;
    LoadInto(*loaded.storage, BytesOf(*storage.storage));
    EXPECT_EQ(loaded->FileVersion(), version);
    ASSERT_EQ(loaded->PageCount(), 1);
    // Old records hold no group id, so the objects made from them are expected to carry the group
    // that is current here.
    const int group = CurrentGroupId();
    std::shared_ptr<TRpGraphicSurface> back = loaded->GetPages(0);
    ASSERT_NE(back, nullptr);
    ExpectSamePage(*page, *back, version < 3);
    if (version < 3) {
      EXPECT_EQ(back->Objects(0)->GroupId, group);
      // The old form carries the set's paper into each page; version 1 has no macros at all.
      EXPECT_EQ(back->PaperWidth(), version == 1 ? 0 : 210);
      // Orientation was not set on the storage, so the old versions must yield 1, the lowest
      // value, and not the 0 that stands for it in the file.
      EXPECT_EQ(back->Orientation(), 1);
    } else {
      EXPECT_EQ(back->Macros()->Values(u"PageNo"), u"1");
    }
  }
}

TEST_F(PageFormatTest, OrientationCountsFromZeroInTheOldVersions) {
  StorageHolder storage;
  storage->Add(EmptyPage());
  storage->SetOrientation(2);
  storage->Macros()->Add(u"Title=x");
  storage->SetFileVersion(2);
  RawByteString bytes = BytesOf(*storage.storage);
  // The storage counts orientations from 1 and the old file from 0, so 2 is written as 1 and must
  // become 2 again on loading, for the set as well as for its pages.
  EXPECT_NE(bytes.find("Orientation=1"), RawByteString::npos);
  StorageHolder loaded;
  LoadInto(*loaded.storage, bytes);
  EXPECT_EQ(loaded->Orientation(), 2);
  EXPECT_EQ(loaded->GetPages(0)->Orientation(), 2);
  EXPECT_EQ(loaded->Title(), u"x");

  storage->Macros()->Clear();
  // A macro entered by hand must be recognised despite its spaces and lower case. Its value is no
  // number and is written as 0, which loading turns into 1.
  storage->Macros()->Add(u" orientation = x");
  bytes = BytesOf(*storage.storage);
  EXPECT_NE(bytes.find("orientation=0"), RawByteString::npos);
  LoadInto(*loaded.storage, bytes);
  EXPECT_EQ(loaded->Macros()->Text(), u"orientation=1\r\n");
}

TEST_F(PageFormatTest, OldRecordsBecomeObjects) {
  // Hand-made old pages: one record of each interesting kind.
  auto record = [](int kind, auto&& fill) {
    // An old record is a fixed block of 120 bytes with the kind at byte 28. Everything a case does
    // not fill stays zero.
    std::array<char, 120> rec{};
    rec[28] = static_cast<char>(kind);
    // Writes a 4-byte number at a byte position, lowest byte first. The shift is done on the
    // unsigned value so that negative numbers give their plain bit pattern.
    auto put = [&rec](int at, std::int32_t v) {
      for (int i = 0; i < 4; ++i) rec[static_cast<std::size_t>(at + i)] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    // Position 112 holds an index into the page's string table. Zero is a valid index, so "no
    // string" has to be -1 and is set before the case fills in its own.
    put(112, -1);
    fill(rec, put);
    return RawByteString(rec.data(), rec.size());
  };
  auto none = [](auto&, auto&) {};
  // Old pages store the bitmap without the 3-letter tag in front. The reader has to add it again,
  // as the expectation with "BMP" below shows.
  const RawByteString bitmap = GraphicToTaggedText(CreateBitmap32(2, 2).get()).substr(3);
  // Indexes refer to the four strings added to the page below: 0 is the bitmap, 1 the text, 2 the
  // font name and 3 the polygon's points.
  const RawByteString records[] = {
      record(13, none),
      record(6, [](auto&, auto& put) { put(112, 0), put(24, 0); }),
      record(7, [](auto&, auto& put) { put(112, 0), put(24, 5); }),
      record(4, [](auto& rec, auto& put) { put(112, 1), put(104, 2), put(76, -13), rec[116] = 2; }),
      record(3, [](auto&, auto& put) { put(112, 1), put(104, 2); }),
      record(12, none),  // a reset clip with no set clip before it
      record(9, [](auto&, auto& put) { put(112, 3), put(40, clRed), put(48, 3); }),
  };
  RawByteString page = Int32Bytes(100) + Int32Bytes(50) + Int32Bytes(4);
  for (const RawByteString& s : {bitmap, RawByteString("text"), RawByteString("Arial"), Int32Bytes(1) + Int32Bytes(2) + "xyz"})
    page += Int32Bytes(static_cast<std::int32_t>(s.size())) + s;
  page += Int32Bytes(static_cast<std::int32_t>(std::size(records)));
  for (const RawByteString& r : records) page += r;
  StorageHolder storage;
  LoadInto(*storage.storage, RawByteString("RPF2\x1A", 5) + Int32Bytes(0) + Int32Bytes(1) + Int32Bytes(0) + page);
  std::shared_ptr<TRpGraphicSurface> back = storage->GetPages(0);
  // Seven records give six objects: the first, of kind 13, makes none, so object 0 comes from the
  // second record.
  ASSERT_EQ(back->ObjectCount(), 6);
  EXPECT_EQ(dynamic_cast<TRpImageObject*>(back->Objects(0))->Data, "BMP" + bitmap);
  EXPECT_EQ(dynamic_cast<TRpImageObject*>(back->Objects(1))->Data, "NIL");
  auto* clipped = dynamic_cast<TRpTextObject*>(back->Objects(2));
  EXPECT_EQ(clipped->Text, "text");
  EXPECT_EQ(clipped->TextFlags, MetaTextFlagKeepWhole);
  EXPECT_EQ(clipped->Alignment, MetaAlignCenter);
  EXPECT_EQ(clipped->Font.Name(), u"Arial");
  // The record gives the font a height of -13; at 96 pixels per inch that is 13 * 72 / 96 = 9.75
  // points, rounded to 10.
  EXPECT_EQ(clipped->Font.Size, 10);
  EXPECT_EQ(clipped->Font.PixelsPerInch, 96);
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(back->Objects(3))->TextFlags, MetaTextFlagKeepWhole | MetaTextFlagAutoSize);
  // With no set clip before it, the reset falls back to the whole page of 100 by 50.
  EXPECT_EQ(back->Objects(4)->BoundsRect, (TRpMetaRect{0, 0, 100, 50}));
  auto* polygon = dynamic_cast<TRpPolygonObject*>(back->Objects(5));
  EXPECT_EQ(polygon->Points, (TRpMetaPointArray{{1, 2}}));  // the trailing 3 bytes are no point
  EXPECT_EQ(polygon->Pen.Color, (TRpMetaColor{255, 0, 0}));
  EXPECT_EQ(polygon->Pen.Width, 3);
  TCanvas canvas;  // the unbalanced reset replays without failing
  back->PaintTo(&canvas, Rect(0, 0, 100, 50));

  // A record referring to a string the table does not have.
  const RawByteString bad = Int32Bytes(100) + Int32Bytes(50) + Int32Bytes(0) + Int32Bytes(1) +
                            record(4, [](auto&, auto& put) { put(112, 0); });
  // The record refers to string 0 of an empty table. The load itself must fail, before anyone asks
  // for the page.
  EXPECT_THROW(LoadInto(*storage.storage, RawByteString("RPF2\x1A", 5) + Int32Bytes(0) + Int32Bytes(1) + Int32Bytes(0) + bad),
               EReadError);
}

TEST_F(PageFormatTest, HeadersAndVersionsAreChecked) {
  StorageHolder storage;
  try {
    LoadInto(*storage.storage, RawByteString("RpGraphicStorage5\x1A", 18) + Int32Bytes(0));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Corrupt file header \"RpGraphicStorage5\x1A\"!");
  }
  // Setting a valid version first gives the loop something to compare with: a refused version must
  // leave the 2 in place.
  storage->SetFileVersion(2);
  for (int version : {0, 5, -1}) {
    SCOPED_TRACE(version);
    try {
      storage->SetFileVersion(version);
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Invalid file version!");
    }
    EXPECT_EQ(storage->FileVersion(), 2);
  }
}

TEST_F(PageFormatTest, EveryCutShortFileIsRefused) {
  for (int version : {2, 3, 4}) {
    SCOPED_TRACE(version);
    StorageHolder storage;
    storage->Add(EveryKindPage());
    storage->Add(EmptyPage());
    storage->SetFileVersion(version);
    const RawByteString bytes = BytesOf(*storage.storage);
    // Tries every length from the empty file to one byte short, so a cut can fall inside the
    // magic, the table, a string or a body. Loading must throw at once rather than leave a broken
    // page to be found later. The base exception is accepted because a bad header is reported
    // differently from a short read.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      StorageHolder loaded;
      TStringStream stream(bytes.substr(0, length));
      EXPECT_THROW(loaded->LoadFromStream(&stream), Exception) << length;
    }
  }
}

TEST_F(PageFormatTest, ImpossibleCountsAndOffsetsAreRefused) {
  const RawByteString magic("RpGraphicStorage3\x1A", 18);
  const RawByteString page = Int32Bytes(38) + BytesOf(*EmptyPage());
  // Offsets are measured against the layout: with one page the table ends at 18 + 4 + 4 + 4 = 30,
  // so 26 points at the table entry itself. The length of 39 is one more than the 38 bytes left.
  // With three entries the table ends at 38 and the file has 38 + 84 = 122 bytes, while three
  // pages of 42 would need 126.
  const struct {
    const char* what;
    RawByteString bytes;
  } cases[] = {
      {"page count", magic + Int32Bytes(0) + Int32Bytes(0x7FFFFFFF) + Int32Bytes(30)},
      {"macro count", magic + Int32Bytes(0x10000000) + Int32Bytes(0)},
      {"offset inside the table", magic + Int32Bytes(0) + Int32Bytes(1) + Int32Bytes(26) + page},
      {"offset past the end", magic + Int32Bytes(0) + Int32Bytes(1) + Int32Bytes(5000) + page},
      {"length past the end", magic + Int32Bytes(0) + Int32Bytes(1) + Int32Bytes(30) + Int32Bytes(39) + page.substr(4)},
      // Three entries of the one page: together more than the file holds.
      {"pages sharing their bytes", magic + Int32Bytes(0) + Int32Bytes(3) + Int32Bytes(38) + Int32Bytes(38) +
                                        Int32Bytes(38) + page + page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StorageHolder storage;
    try {
      LoadInto(*storage.storage, c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), u"File is corrupted!");
    }
  }
}

// Counts positions without keeping bytes, to reach offsets past 2 GiB.
class PositionStream : public TStream {
 public:
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void*, std::int64_t count) override {
    position_ += count;
    // Writing after a seek backwards must not shrink the size, so it keeps the furthest position
    // written.
    size_ = std::max(size_, position_);
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    // Seeking past the end is allowed and leaves the size alone, which lets the test start near
    // the 32-bit limit without writing anything.
    position_ = origin == soBeginning ? offset : origin == soCurrent ? position_ + offset : size_ + offset;
    return position_;
  }

 private:
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
};

TEST_F(PageFormatTest, OffsetsPastTheInt32RangeNeedVersionFour) {
  StorageHolder storage;
  storage->Add(EmptyPage());
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    storage->SetFileVersion(version);
    PositionStream stream;
    // Starting 10 bytes below the limit, version 3 would have to store a first offset of the limit
    // + 24, which does not fit in 4 bytes. It must refuse with a write error instead of storing a
    // wrapped number; version 4 has 8 bytes for it.
    stream.SetPosition(std::numeric_limits<std::int32_t>::max() - 10);
    if (version == 4 || version < 3)  // old versions count from the end of the table
      EXPECT_NO_THROW(storage->SaveToStream(&stream));
    else
      EXPECT_THROW(storage->SaveToStream(&stream), EWriteError);
  }
}

}  // namespace
