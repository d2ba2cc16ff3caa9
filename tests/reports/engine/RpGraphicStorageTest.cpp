// The page storage: the five-page cache over the temporary file, shared page handles, macros,
// users and the life of the temporary file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "PageTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPageFormat.h"
#include "reports/engine/RpUtils.h"

namespace {

// A component that notes the removals it is told of.
class User : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> removed;
  std::function<void(TComponent*)> onRemove;

 protected:
  // The removal is recorded before the callback runs, so the list is complete even when the
  // callback unlinks this user from the component going away.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    removed.push_back(component);
    if (onRemove) onRemove(component);
  }
};

// The number is written as the first object, which lets a page read back from the file be told
// from the others through TextOf.
std::shared_ptr<TRpGraphicSurface> NumberedPage(int number) {
  auto page = std::make_shared<TRpGraphicSurface>();
  page->SetWidth(100);
  page->SetHeight(100);
  page->TextOut(0, 0, std::to_string(number));
  return page;
}

// Needs a page whose first object is a text, as the pages built by these tests have.
RawByteString TextOf(const TRpGraphicSurface& page) { return dynamic_cast<TRpTextObject*>(page.Objects(0))->Text; }

// The temporary file the storage made: the one newly registered.
String NewTempFile(const std::vector<String>& before) {
  // Needs a list taken before the storage made its file. The result is empty when nothing new is
  // registered.
  for (const String& name : RegisteredTempFiles())
    if (std::find(before.begin(), before.end(), name) == before.end()) return name;
  return String();
}

class StorageTest : public FixedMetricsTest {
 protected:
  StorageTest() : user_(new User(nullptr)), storage_(new TRpGraphicStorage(user_)) {}
  ~StorageTest() override { delete user_; }  // the storage goes with its only user
  // Valid only after the test has put the file's name in temp_, which starts empty.
  std::int64_t TempSize() const { return FileSize(temp_); }

  // Declared ahead of the storage so that it is initialised first. A list taken after the storage
  // was built might already hold its file, and NewTempFile would then not find it.
  std::vector<String> registered_ = RegisteredTempFiles();
  User* user_;
  TRpGraphicStorage* storage_;
  String temp_;
};

TEST_F(StorageTest, SevenPagesLeaveTheLastFiveInTheCache) {
  // Once read, the file holds each page once: its length field and its bytes.
  std::int64_t size = 0;
  // Each stored page takes four bytes for its length plus its own bytes, so this adds up the size
  // the file should reach.
  storage_->SetPageStoredHandler([&size](int, std::string_view page) { size += 4 + static_cast<std::int64_t>(page.size()); });
  for (int i = 0; i < 7; ++i) storage_->Add(NumberedPage(i));
  storage_->SetPageStoredHandler(nullptr);
  EXPECT_EQ(storage_->PageCount(), 7);
  EXPECT_EQ(storage_->CachedPages(), (std::vector<int>{2, 3, 4, 5, 6}));
  temp_ = NewTempFile(registered_);

  std::shared_ptr<TRpGraphicSurface> held = storage_->GetPages(2);
  // Page 0 left the cache during the adds. Reading it back drops the entry at the front, page 2,
  // and places 0 at the end.
  std::shared_ptr<TRpGraphicSurface> first = storage_->GetPages(0);  // from the file; page 2 leaves
  EXPECT_EQ(TextOf(*first), "0");
  EXPECT_FALSE(first->Modified());
  EXPECT_EQ(first->Storage(), storage_);
  EXPECT_EQ(storage_->CachedPages(), (std::vector<int>{3, 4, 5, 6, 0}));
  EXPECT_EQ(TempSize(), size);  // page 2 was not modified: nothing written back
  EXPECT_EQ(TextOf(*held), "2");  // the holder's page outlives its place in the cache
  // Asking for a cached page returns the same object and does not move it to the end, so pages
  // leave in the order they entered.
  EXPECT_EQ(storage_->GetPages(4).get(), storage_->GetPages(4).get());  // a cached page keeps its place
  EXPECT_EQ(storage_->CachedPages(), (std::vector<int>{3, 4, 5, 6, 0}));

  // A modified page is written back when it leaves the cache.
  storage_->GetPages(3)->TextOut(0, 50, "changed");
  // Page 3 is now at the front, so reading page 1 pushes it out and its change is written to the
  // file. The next read of page 3 must bring back both objects, and the file has grown.
  storage_->GetPages(1);
  std::shared_ptr<TRpGraphicSurface> again = storage_->GetPages(3);
  EXPECT_GT(TempSize(), size);
  EXPECT_EQ(again->ObjectCount(), 2);

  EXPECT_EQ(storage_->GetPages(-1), nullptr);
  EXPECT_EQ(storage_->GetPages(7), nullptr);
}

TEST_F(StorageTest, PagesOfEverySizeComeBackWholeInAnyOrder) {
  // Long and short pages side by side, more of them than the cache holds: each read reuses the
  // storage of the one before, larger or smaller.
  const std::size_t lengths[] = {5000, 1, 300, 0, 20000, 7, 7, 12000, 2};
  std::vector<RawByteString> texts;
  for (std::size_t i = 0; i < std::size(lengths); ++i) {
    // A letter of its own for each page and a closing # make bytes left from another page, or a
    // lost end, visible in the comparison.
    RawByteString text(lengths[i], static_cast<char>('a' + i));
    if (!text.empty()) text.back() = '#';
    auto page = std::make_shared<TRpGraphicSurface>();
    page->TextOut(0, 0, text);
    page->TextOut(0, 20, std::to_string(i));
    storage_->Add(page);
    texts.push_back(text);
  }
  auto check = [&](TRpGraphicStorage& storage, int index) {
    SCOPED_TRACE(index);
    const std::shared_ptr<TRpGraphicSurface> page = storage.GetPages(index);
    ASSERT_EQ(page->ObjectCount(), 2);
    EXPECT_EQ(TextOf(*page), texts[static_cast<std::size_t>(index)]);
    EXPECT_EQ(dynamic_cast<TRpTextObject*>(page->Objects(1))->Text, std::to_string(index));
  };
  const int count = static_cast<int>(texts.size());
  // The adds leave pages 4 to 8 cached. Starting from 0, each read pushes out a page still to
  // come, so this whole pass reads from the file. The pass downwards finds 8 to 4 cached and reads
  // only 3 to 0.
  for (int i = 0; i < count; ++i) check(*storage_, i);
  for (int i = count - 1; i >= 0; --i) check(*storage_, i);
  for (int i : {4, 3, 0, 7, 1, 8, 6}) check(*storage_, i);

  // Saved and loaded again: the same pages in the same order.
  TMemoryStream saved;
  storage_->SaveToStream(&saved);
  auto* loaded = new TRpGraphicStorage(nullptr);
  // Saving leaves the stream at its end, so it must go back to the start before loading.
  saved.SetPosition(0);
  loaded->LoadFromStream(&saved);
  ASSERT_EQ(loaded->PageCount(), count);
  for (int i : {8, 0, 4, 3, 5, 1, 2, 6, 7}) check(*loaded, i);
  // A page added to the loaded set goes after its pages, not over them.
  loaded->Add(NumberedPage(99));
  texts.push_back("99");
  // The count was taken before the extra page, so index count is the page just added.
  for (int i = count; i >= 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TextOf(*loaded->GetPages(i)), texts[static_cast<std::size_t>(i)]);
  }
  delete loaded;
}

TEST_F(StorageTest, SavingWritesTheModifiedCopyAndTheFirstStaysUnreferenced) {
  storage_->Add(NumberedPage(0));
  temp_ = NewTempFile(registered_);
  const std::int64_t size = TempSize();
  storage_->GetPages(0)->TextOut(0, 50, "x");
  TMemoryStream saved;
  // Saving first writes out the cached page that was changed, which lets the file grow and clears
  // its modified flag. The saved set must hold the new copy with two objects, not the one first
  // stored.
  storage_->SaveToStream(&saved);
  EXPECT_GT(TempSize(), size);
  EXPECT_FALSE(storage_->GetPages(0)->Modified());
  auto* loaded = new TRpGraphicStorage(nullptr);
  saved.SetPosition(0);
  loaded->LoadFromStream(&saved);
  EXPECT_EQ(loaded->GetPages(0)->ObjectCount(), 2);
  delete loaded;
}

TEST_F(StorageTest, EveryPageWrittenIsToldWithItsIndexAndBytes) {
  std::vector<std::pair<int, RawByteString>> told;
  // The bytes are copied because the handler receives only a view of them.
  storage_->SetPageStoredHandler([&told](int index, std::string_view page) { told.emplace_back(index, RawByteString(page)); });
  std::vector<std::shared_ptr<TRpGraphicSurface>> pages;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(NumberedPage(i));
    storage_->Add(pages.back());
  }
  pages[1]->TextOut(0, 50, "again");
  // Update writes a page already in the storage again under the same index, so the handler hears
  // of index 1 twice, the second time with two objects.
  storage_->Update(*pages[1]);
  storage_->SetPageStoredHandler(nullptr);
  // Added after the handler is removed, so the list stays at four entries: three adds and one
  // update.
  storage_->Add(NumberedPage(3));
  ASSERT_EQ(told.size(), 4u);
  const int indexes[] = {0, 1, 2, 1};
  for (std::size_t i = 0; i < told.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(told[i].first, indexes[i]);
    TRpGraphicSurface read;
    TRpMetaReader reader(told[i].second);
    read.ReadFrom(reader);
    EXPECT_EQ(read.ObjectCount(), i == 3 ? 2 : 1);
    EXPECT_EQ(TextOf(read), std::to_string(indexes[i]));
  }
}

// A page of about length bytes whose first text is its number.
std::shared_ptr<TRpGraphicSurface> PageOfSize(int number, std::size_t length) {
  auto page = NumberedPage(number);
  page->TextOut(0, 20, RawByteString(length, 'x'));
  return page;
}

TEST_F(StorageTest, TheFileHoldsEveryPageAsToldInTheOrderWritten) {
  // Small pages that wait together and pages larger than the batch, mixed.
  const std::size_t lengths[] = {10, 20000, 30000, 5, 70000, 40000, 40000, 3, 100000, 1, 2, 60000};
  RawByteString expected;
  // Builds the expected file from what the handler is told: for each page, its length as a 32-bit
  // integer and then its bytes.
  storage_->SetPageStoredHandler([&expected](int, std::string_view page) {
    TRpMetaWriter w;
    w.Int32(static_cast<std::int32_t>(page.size()));
    expected += w.Data();
    expected += page;
  });
  for (std::size_t i = 0; i < std::size(lengths); ++i) storage_->Add(PageOfSize(static_cast<int>(i), lengths[i]));
  storage_->SetPageStoredHandler(nullptr);
  temp_ = NewTempFile(registered_);
  // Small pages may still be waiting in memory. Reading a page sends them to the file, so this
  // must come before the file is compared.
  EXPECT_EQ(TextOf(*storage_->GetPages(0)), "0");  // a read: the file is complete
  EXPECT_TRUE(ReadFileBytes(temp_) == expected);
  for (int i = static_cast<int>(std::size(lengths)) - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    const auto page = storage_->GetPages(i);
    EXPECT_EQ(TextOf(*page), std::to_string(i));
    EXPECT_EQ(dynamic_cast<TRpTextObject*>(page->Objects(1))->Text.size(), lengths[i]);
  }
}

// Files of the process cannot grow while it lives (writes fail with EFBIG).
class NoFileGrowth {
 public:
  NoFileGrowth() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process when a write passes the limit. It is ignored before
    // the limit drops, so that the write returns an error instead.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    // Only the soft limit goes to zero. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without privileges.
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileGrowth() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // The old handler comes back only after the limit is restored, so no write can meet the limit
    // with the default action in force.
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(StorageTest, AWriteThatFailsRaisesAndKeepsThePagesBeforeIt) {
  std::vector<int> told;
  storage_->SetPageStoredHandler([&told](int index, std::string_view) { told.push_back(index); });
  // These pages are small enough to wait in memory, so they are counted and told before any of
  // them reaches the file.
  for (int i = 0; i < 3; ++i) storage_->Add(PageOfSize(i, 100));
  {
    NoFileGrowth full;
    // The waiting pages go out with the large one, and fail: it is not placed.
    EXPECT_THROW(storage_->Add(PageOfSize(3, 100000)), EWriteError);
    EXPECT_EQ(storage_->PageCount(), 3);
    // The second try must fail in the same way and leave the count at three, so a failed write
    // neither loses the waiting pages nor places the new one.
    EXPECT_THROW(storage_->Add(PageOfSize(3, 100000)), EWriteError);
    EXPECT_EQ(storage_->PageCount(), 3);
  }
  // The page that failed twice was not told to the handler.
  EXPECT_EQ(told, (std::vector<int>{0, 1, 2}));
  // Once files can grow again, the same page takes index 3 and the waiting pages are written with
  // it. The reads below confirm that all nine have their own content.
  storage_->Add(PageOfSize(3, 100000));
  for (int i = 4; i < 9; ++i) storage_->Add(PageOfSize(i, 100));
  ASSERT_EQ(storage_->PageCount(), 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TextOf(*storage_->GetPages(i)), std::to_string(i));
  }
  TMemoryStream saved;
  storage_->SaveToStream(&saved);
  auto* loaded = new TRpGraphicStorage(nullptr);
  saved.SetPosition(0);
  loaded->LoadFromStream(&saved);
  ASSERT_EQ(loaded->PageCount(), 9);
  for (int i = 8; i >= 0; --i) EXPECT_EQ(TextOf(*loaded->GetPages(i)), std::to_string(i));
  delete loaded;
}

TEST_F(StorageTest, APageThatCannotBeReadRaises) {
  const RawByteString garbage = "not a surface";
  TRpMetaWriter w;
  w.Bytes(StorageMagic(3));
  w.Int32(0);
  w.Int32(1);
  w.Int32(30);
  w.CountedString(garbage);
  TStringStream stream(w.Data());
  // Loading takes in the page's bytes without parsing them, so the broken page counts as one page.
  // The error comes only when GetPages parses it, and nothing is left in the cache.
  storage_->LoadFromStream(&stream);
  EXPECT_EQ(storage_->PageCount(), 1);
  EXPECT_THROW(storage_->GetPages(0), EReadError);
  EXPECT_TRUE(storage_->CachedPages().empty());
}

TEST_F(StorageTest, MacrosHoldThePageSetProperties) {
  storage_->SetTitle(u"Boletos");
  storage_->SetFirstPageNumber(3);
  storage_->SetPaperWidth(210);
  storage_->SetPaperHeight(297);
  EXPECT_EQ(storage_->Macros()->Values(u"Title"), u"Boletos");
  EXPECT_EQ(storage_->FirstPageNumber(), 3);
  EXPECT_EQ(storage_->LastPageNumber(), 0);
  // Paper sizes are in millimetres and the result in pixels at 96 per inch: 210 x 96 / 25.4 =
  // 793.7, rounded to 794, and 297 gives 1122.5, rounded to 1123.
  EXPECT_EQ(storage_->Width(), 794);
  EXPECT_EQ(storage_->Height(), 1123);
  EXPECT_EQ(storage_->OrientedWidth(), 794);
  storage_->SetOrientation(2);
  // Orientation 2 swaps the oriented width and height.
  EXPECT_EQ(storage_->OrientedWidth(), 1123);
  EXPECT_EQ(storage_->OrientedHeight(), 794);
  storage_->SetTitle(u"");
  EXPECT_EQ(storage_->Macros()->IndexOfName(u"Title"), -1);
  storage_->Macros()->Add(u"FirstPageNumber=x");
  storage_->Macros()->Delete(0);  // the "FirstPageNumber=3" line
  // With the first line deleted, the one added later is found. Its x is not a number, so it reads
  // as 0.
  EXPECT_EQ(storage_->FirstPageNumber(), 0);
  storage_->SetPaperWidth(215.9);  // 215.9 x 96 / 25.4 = 816
  EXPECT_EQ(storage_->Width(), 816);
}

TEST_F(StorageTest, ALoadedVersionIsTheVersionSaved) {
  storage_->Add(NumberedPage(0));
  storage_->SetFileVersion(2);
  TMemoryStream file;
  storage_->SaveToStream(&file);
  auto* loaded = new TRpGraphicStorage(nullptr);
  file.SetPosition(0);
  loaded->LoadFromStream(&file);
  EXPECT_EQ(loaded->FileVersion(), 2);
  TMemoryStream again;
  loaded->SaveToStream(&again);
  // The loaded storage saves in version 2 again without being told to, as the start of its stream
  // shows. Clear then drops the pages but not the version.
  EXPECT_EQ(again.DataString().substr(0, 5), "RPF2\x1A");
  loaded->Clear();
  EXPECT_EQ(loaded->PageCount(), 0);
  EXPECT_EQ(loaded->FileVersion(), 2);
  delete loaded;
}

TEST_F(StorageTest, ClearEmptiesTheFileAndReleasesHeldPages) {
  storage_->Add(NumberedPage(0));
  storage_->Macros()->Add(u"Title=x");
  temp_ = NewTempFile(registered_);
  std::shared_ptr<TRpGraphicSurface> held = storage_->GetPages(0);
  // Clear empties the file and the macros and detaches pages still held outside: they lose their
  // storage, and their index becomes -1. Numbering then starts again at 0.
  storage_->Clear();
  EXPECT_EQ(TempSize(), 0);
  EXPECT_EQ(storage_->PageCount(), 0);
  EXPECT_EQ(storage_->Macros()->Count(), 0);
  EXPECT_EQ(held->Storage(), nullptr);
  EXPECT_EQ(held->PageIndex(), -1);
  storage_->Add(NumberedPage(5));
  EXPECT_EQ(TextOf(*storage_->GetPages(0)), "5");
}

TEST_F(StorageTest, APageMovedToAnotherStorageBecomesANewPageThere) {
  for (int i = 0; i < 5; ++i) storage_->Add(NumberedPage(i));
  auto* other = new TRpGraphicStorage(nullptr);
  other->Add(NumberedPage(10));
  other->Add(NumberedPage(11));
  std::shared_ptr<TRpGraphicSurface> moved = storage_->GetPages(1);
  // Adding a page that belongs to another storage takes it out of that storage's cache and gives
  // it the next index here, 2 after the two pages present. The first storage keeps its stored copy
  // and reads page 1 from its file when asked again.
  other->Add(moved);
  EXPECT_EQ(moved->Storage(), other);
  EXPECT_EQ(moved->PageIndex(), 2);
  EXPECT_EQ(TextOf(*other->GetPages(1)), "11");
  EXPECT_EQ(storage_->CachedPages(), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(TextOf(*storage_->GetPages(1)), "1");  // still page 1 of its first storage
  delete other;
}

TEST(StorageUsersTest, TheLastUserToUnlinkDeletesTheTemporaryFile) {
  const std::vector<String> before = RegisteredTempFiles();
  auto* report = new User(nullptr);
  auto* preview = new User(nullptr);
  auto* storage = new TRpGraphicStorage(report);
  storage->Link(preview);
  // Linking the same user twice counts once, so the report and the preview make two users and a
  // single Unlink is enough for the preview.
  storage->Link(preview);
  EXPECT_EQ(storage->UserCount(), 2);
  storage->Add(NumberedPage(0));
  const String temp = NewTempFile(before);
  ASSERT_FALSE(temp.empty());
  struct stat info;
  ASSERT_EQ(::stat(SysPath(temp).c_str(), &info), 0);
  // Only the owner may read and write the temporary file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(StartsStr(GetTempFolder(), temp));

  std::shared_ptr<TRpGraphicSurface> held = storage->GetPages(0);
  delete report;  // a destroyed user unlinks itself
  EXPECT_EQ(storage->UserCount(), 1);
  // The storage deletes itself here, so its pointer must not be used afterwards. The page still
  // held survives, detached but readable.
  storage->Unlink(preview);  // the last one: the storage is gone
  EXPECT_FALSE(FileExists(temp));
  EXPECT_EQ(RegisteredTempFiles(), before);
  EXPECT_EQ(held->Storage(), nullptr);
  EXPECT_EQ(TextOf(*held), "0");
  // Neither user is told of a removal, because both had unlinked before the storage went.
  EXPECT_TRUE(preview->removed.empty());
  delete preview;
}

TEST(StorageUsersTest, AFreedStorageTellsItsUsersWhoMayUnlinkOnTheWay) {
  auto* filter = new User(nullptr);
  auto* storage = new TRpGraphicStorage(filter);
  // Unlinking the last user normally deletes the storage, but here the storage is already being
  // destroyed. The call must not delete it a second time, and the user must be told just once.
  filter->onRemove = [storage, filter](TComponent* gone) {
    if (gone == storage) storage->Unlink(filter);  // as a filter dropping its pages would
  };
  delete storage;
  EXPECT_EQ(filter->removed, (std::vector<TComponent*>{storage}));
  // The callback still holds the address of the deleted storage, so it is dropped before the user
  // is destroyed.
  filter->onRemove = nullptr;
  delete filter;
}

}  // namespace
