// The PDF written beside the preparation gives the very result of the PDF written after it.
#include "documents/slips/SlipPdfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FakeClock.h"
#include "platform/Component.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpUtils.h"

namespace {

using PageBuilder = std::function<void(TRpGraphicSurface&, int)>;

// A storage held by a component of the test, with a fixed creation date for the PDFs.
class SlipPdfWriterTest : public ::testing::Test {
 protected:
  // The drawing size set in AddPage is this sheet at 96 dots per inch: 210 / 25.4 * 96 = 793.7,
  // rounded to 794, and 297 / 25.4 * 96 = 1122.5, rounded to 1123.
  SlipPdfWriterTest() : clock_(EncodeDateTime(2024, 1, 2, 3, 4, 5, 0)), scoped_(clock_) {
    holder_ = std::make_unique<TComponent>(nullptr);
    storage_ = new TRpGraphicStorage(holder_.get());
    storage_->SetPaperWidth(210);
    storage_->SetPaperHeight(297);
  }

  // Draws the whole page before storing it, since a writer attached to the storage may take the
  // page from Add onwards. The page is returned so that a case can still change it later.
  std::shared_ptr<TRpGraphicSurface> AddPage(int index, const PageBuilder& build) {
    auto page = std::make_shared<TRpGraphicSurface>();
    page->SetWidth(794);
    page->SetHeight(1123);
    // The page carries its own PageNo, so a text with {PageNo} can be resolved from the page
    // alone, without the storage's macros.
    page->Macros()->SetValues(u"PageNo", IntToStr(index + 1));
    page->TextOut(10, 10, "slip " + std::to_string(index + 1));
    page->Rectangle(5, 5, 300, 100 + index);
    page->MoveTo(0, 200);
    page->LineTo(700, 200 + index % 7);
    if (build) build(*page, index);
    storage_->Add(page);
    return page;
  }

  // Declared before scoped_, which is built from it: members are destroyed in reverse order, so
  // the clock outlives the scope that uses it.
  FakeClock clock_;
  ScopedClock scoped_;
  std::unique_ptr<TComponent> holder_;
  TRpGraphicStorage* storage_ = nullptr;
};

struct WriterCase {
  const char* name;
  int pages;
  PageBuilder build;  // extra drawing per page
  // Receives the first page by reference, so a case with no pages must leave this empty.
  std::function<void(TRpGraphicStorage&, TRpGraphicSurface& first)> after;  // once every page is stored
  int drawnByThread;  // -1: any
};

TEST_F(SlipPdfWriterTest, GivesTheResultOfThePdfWrittenAfterThePages) {
  TRpBitmap picture;
  picture.SetSize(12, 5);
  // Each pixel gets its own value: x * 20 + y peaks at 11 * 20 + 4 = 224, which stays within the
  // low byte.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 12; ++x) picture.ScanLine(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 20 + y);
  TRpBitmap large;  // ~4 MB a page: a few fill the queue's bytes before its page count
  large.SetSize(1200, 900);
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x) large.ScanLine(y)[x] = 0xFF000000u | static_cast<std::uint32_t>((x ^ y) & 0xFF);
  const WriterCase cases[] = {
      {"texts, shapes and a picture on every page", 12,
       [&](TRpGraphicSurface& page, int) { page.StretchDraw(Rect(20, 300, 60, 320), &picture, false); }, {}, 12},
      {"more pages than the thread waits for", 150, {}, {}, 150},
      {"pages larger than the queue holds in bytes", 12,
       [&](TRpGraphicSurface& page, int) { page.StretchDraw(Rect(20, 300, 620, 750), &large, false); }, {}, 12},
      {"a macro of the page itself", 6, [](TRpGraphicSurface& page, int) { page.TextOut(10, 400, "page {PageNo}"); },
       {}, 6},
      {"a macro only the storage has, known at the end", 9,
       [](TRpGraphicSurface& page, int index) {
         // The fifth page alone needs Total, which is set after all nine are stored. The expected
         // count of 4 is pages 0 to 3, those ahead of it.
         if (index == 4) page.TextOut(10, 400, "of {Total} pages");
       },
       [](TRpGraphicStorage& storage, TRpGraphicSurface&) { storage.Macros()->SetValues(u"Total", u"9"); }, 4},
      {"a page stored again after it was drawn", 8, {},
       [](TRpGraphicStorage& storage, TRpGraphicSurface& first) {
         // Changes a page the thread may or may not have drawn by now. How far it got depends on
         // timing, hence the -1, but the result must show the change either way.
         first.TextOut(10, 500, "changed");
         storage.Update(first);
       },
       -1},
      {"no page", 0, {}, {}, 0},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    storage_->Clear();
    String pipelined;
    std::int32_t size = 0;
    {
      // Created while the storage is still empty, so that it sees each page arrive, and gone
      // before the serial PDF is made from the same pages.
      TEscritorPDF writer(storage_);
      std::shared_ptr<TRpGraphicSurface> first;
      for (int i = 0; i < c.pages; ++i) {
        auto page = AddPage(i, c.build);
        if (i == 0) first = page;
      }
      if (c.after) c.after(*storage_, *first);
      size = writer.Concluir(pipelined);
      if (c.drawnByThread >= 0) { EXPECT_EQ(writer.PaginasDesenhadas(), c.drawnByThread); }
    }
    String serial;
    EXPECT_EQ(EmpacotarPDF(storage_, serial), size);
    // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of two whole PDFs.
    EXPECT_TRUE(pipelined == serial) << "sizes " << pipelined.size() << " and " << serial.size();
    EXPECT_EQ(pipelined.substr(0, pipelined.find(u':') + 1), IntToStr(size) + u":");
  }
}

TEST_F(SlipPdfWriterTest, APageThatCannotBeDrawnFailsAsWithoutTheThread) {
  for (int i = 0; i < 3; ++i)
    AddPage(i, [](TRpGraphicSurface& page, int index) {
      if (index != 1) return;
      auto* text = page.CreateObject<TRpTextObject>();
      text->Font.NameId = 5;  // no such font name on the page
      text->Text = "x";
    });
  String serial;
  // The reference behaviour: without a writer, the bad font id surfaces as EListError from the
  // packing call.
  EXPECT_THROW(EmpacotarPDF(storage_, serial), EListError);

  storage_->Clear();
  TEscritorPDF writer(storage_);
  for (int i = 0; i < 3; ++i)
    AddPage(i, [](TRpGraphicSurface& page, int index) {
      if (index != 1) return;
      auto* text = page.CreateObject<TRpTextObject>();
      text->Font.NameId = 5;
      text->Text = "x";
    });
  String pipelined;
  // Adding the bad page raises nothing here; the same exception type has to come out of Concluir,
  // on the caller's side.
  EXPECT_THROW(writer.Concluir(pipelined), EListError);
}

// Concluir is not called: the destructor alone has to end the work, with up to 100 pages still
// waiting, and detach from the storage.
TEST_F(SlipPdfWriterTest, AWriterDroppedBeforeTheEndStopsAndLetsTheStorageGoOn) {
  {
    TEscritorPDF writer(storage_);
    for (int i = 0; i < 100; ++i) AddPage(i, {});
  }
  AddPage(100, {});  // no writer listens any more
  EXPECT_EQ(storage_->PageCount(), 101);
  String serial;
  EXPECT_GT(EmpacotarPDF(storage_, serial), 0);
}

}  // namespace
