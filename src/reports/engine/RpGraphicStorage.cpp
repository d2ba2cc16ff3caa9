/*
 * Spools report pages to a temporary file and hands them back as surfaces through a small cache. A
 * stored page is a 4-byte length followed by the surface's stream, and allocation_ maps the page
 * index to its offset. Storing only appends: a page written again gets a new copy and its table
 * entry moves there. tempSize_ counts the bytes waiting in pending_ as well, so code that reads
 * the file or writes to it directly must flush first. Saving and loading carry page records
 * between this file and a page-set stream, converting for versions 1 and 2.
 */
#include "reports/engine/RpGraphicStorage.h"

#include <algorithm>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpPageFormat.h"
#include "reports/engine/RpUtils.h"

namespace {

constexpr std::size_t kCachedPages = 5;
// Pages wait in memory up to this many bytes and go to the temporary file in one write.
constexpr std::size_t kWriteBehindBytes = 64 * 1024;

// A width of 210 mm gives 793.7 here; the callers round it to 794.
double MillimetresAsPixels(double millimetres) { return millimetres * 96 / 25.4; }

// The int32 length field at the stream's position.
std::int32_t ReadLengthField(TStream* stream) {
  char bytes[4];
  stream->ReadBuffer(bytes, 4);
  return TRpMetaReader(std::string_view(bytes, 4)).Int32();
}

}  // namespace

// ---------------------------------------------------------------- page allocation

int TRpPageAllocation::Add(std::int64_t offset) {
  if (count_ == std::numeric_limits<int>::max()) throw EListError(u"List capacity out of bounds (%d)", {count_});
  // The vector's size is the capacity: an empty table grows to 16384 entries, a full one of that
  // size to 49152. The arithmetic is done in size_t so that doubling a large count cannot overflow
  // int.
  if (static_cast<std::size_t>(count_) == offsets_.size())
    offsets_.resize(std::min<std::size_t>(static_cast<std::size_t>(count_) * 2 + 16384, std::numeric_limits<int>::max()));
  offsets_[static_cast<std::size_t>(count_)] = offset;
  return count_++;
}

void TRpPageAllocation::Clear() {
  offsets_.clear();
  offsets_.shrink_to_fit();
  count_ = 0;
}

// ---------------------------------------------------------------- life and users

TRpGraphicStorage::TRpGraphicStorage(TComponent* owner) : TComponent(nullptr) {
  if (owner) Link(owner);
}

TRpGraphicStorage::~TRpGraphicStorage() {
  DetachAll();
  if (tempStream_) {
    tempStream_.reset();
    try {
      DeleteFile(tempFileName_);
    } catch (...) {  // left for the shutdown sweep of registered files
    }
    UnregisterTempFile(tempFileName_);
  }
}

void TRpGraphicStorage::Link(TComponent* component) {
  if (!component) return;
  // One entry per component: linking twice is undone by a single Unlink.
  if (std::find(users_.begin(), users_.end(), component) == users_.end()) users_.push_back(component);
  FreeNotification(component);
}

void TRpGraphicStorage::Unlink(TComponent* component) {
  auto it = std::find(users_.begin(), users_.end(), component);
  if (it != users_.end()) users_.erase(it);
  if (component) RemoveFreeNotification(component);
  // A user told of this storage's destruction may unlink itself: the storage is going anyway.
  if (users_.empty() && !HasState(csDestroying)) delete this;
}

void TRpGraphicStorage::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A notice for a component that is not a user must stop here: Unlink could find an empty list
  // and free a storage that nobody has linked yet.
  if (operation == opRemove && std::find(users_.begin(), users_.end(), component) != users_.end())
    Unlink(component);  // may free this storage: nothing may follow
}

// ---------------------------------------------------------------- pages

void TRpGraphicStorage::TempStreamNeeded() {
  if (tempStream_) return;
  const String name = NewTempFileName();  // created exclusively, mode 0600
  RegisterTempFile(name);
  // The name is registered before the file is opened; on failure both steps are undone and the
  // members stay untouched, so a later call starts over.
  try {
    tempStream_ = std::make_unique<TFileStream>(name, fmOpenReadWrite);
  } catch (...) {
    DeleteFile(name);
    UnregisterTempFile(name);
    throw;
  }
  tempFileName_ = name;
  tempSize_ = 0;
}

std::int64_t TRpGraphicStorage::AppendPage(std::string_view page) {
  TempStreamNeeded();
  const std::int64_t at = tempSize_;
  // With 60000 bytes waiting, a page of 10000 would pass 65536, so the waiting pages are written
  // and the new one waits alone. A page above the limit by itself also flushes first, and is then
  // written directly behind them.
  if (!pending_.empty() && pending_.size() + page.size() > kWriteBehindBytes) FlushPending();
  if (page.size() > kWriteBehindBytes) {
    tempStream_->SetPosition(at);
    tempStream_->WriteBuffer(page);
  } else {
    pending_.append(page);
  }
  tempSize_ = at + static_cast<std::int64_t>(page.size());
  return at;
}

// The place is derived from tempSize_, so a caller must flush before raising it: at 70000 with
// 10000 bytes waiting, the write starts at 60000.
void TRpGraphicStorage::FlushPending() {
  if (pending_.empty()) return;
  // The bytes stay until they are written: after a failure they are written again from the
  // same place, so no page already in the table is lost.
  tempStream_->SetPosition(tempSize_ - static_cast<std::int64_t>(pending_.size()));
  tempStream_->WriteBuffer(pending_);
  pending_.clear();
}

void TRpGraphicStorage::StorePage(TRpGraphicSurface& surface) {
  // The writer takes over the last page's buffer to reuse its memory. The zero written next holds
  // the place of the length, which is known only after the surface is written.
  TRpMetaWriter w(std::move(pageBuffer_));
  w.Int32(0);
  surface.WriteTo(w);
  if (w.Size() - 4 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EWriteError(u"Stream write error");
  w.PatchInt32(0, static_cast<std::int32_t>(w.Size() - 4));
  // Written before it is registered: a failed write leaves the page table as it was.
  const std::int64_t at = AppendPage(w.Data());
  const int index = surface.PageIndex();
  // A known index keeps its number and only its offset changes; the older copy's bytes stay in the
  // file unused. An index outside the table means a new page.
  if (index >= 0 && index < allocation_.Count()) allocation_.SetItems(index, at);
  else surface.SetPageIndex(allocation_.Add(at));
  // The buffer goes back first because the handler's view points into it. That view skips the
  // 4-byte length and lasts only until the next store, so a handler that keeps the bytes must copy
  // them.
  pageBuffer_ = std::move(w.Data());
  if (pageStored_) pageStored_(surface.PageIndex(), std::string_view(pageBuffer_).substr(4));
}

void TRpGraphicStorage::ReadPageBytes(int index, RawByteString& bytes) {
  TempStreamNeeded();
  // Readers read the file: the waiting pages go first, and their memory with them.
  FlushPending();
  RawByteString().swap(pending_);
  const std::int64_t at = allocation_.Items(index);
  const std::int64_t size = tempSize_;
  // With 1000 bytes in use and a page at 900, the length may be at most 96; an offset above 996
  // leaves no room for the length field.
  if (at < 0 || at > size - 4) RaiseCorrupted();
  tempStream_->SetPosition(at);
  const std::int32_t length = ReadLengthField(tempStream_.get());
  if (length < 0 || length > size - at - 4) RaiseCorrupted();
  bytes.resize(static_cast<std::size_t>(length));
  tempStream_->ReadBuffer(bytes.data(), length);
}

void TRpGraphicStorage::RetrievePage(TRpGraphicSurface& surface) {
  ReadPageBytes(surface.PageIndex(), readBuffer_);
  TRpMetaReader r(readBuffer_);
  surface.ReadFrom(r);
}

void TRpGraphicStorage::AddToCache(const std::shared_ptr<TRpGraphicSurface>& surface) {
  if (std::find(cache_.begin(), cache_.end(), surface) != cache_.end()) return;
  // Eviction goes by time of entry, not of use. A modified page is written while it is still in
  // the cache, so if the write raises, it stays there with its changes.
  if (cache_.size() >= kCachedPages) {
    TRpGraphicSurface& oldest = *cache_.front();
    if (oldest.Modified()) Update(oldest);
    std::shared_ptr<TRpGraphicSurface> leaving = std::move(cache_.front());
    cache_.erase(cache_.begin());
  }
  cache_.push_back(surface);
}

void TRpGraphicStorage::Add(const std::shared_ptr<TRpGraphicSurface>& surface) {
  surface->SetStorage(this);
  Update(*surface);  // the file now holds it as it is: no second copy when it leaves the cache
  AddToCache(surface);
}

void TRpGraphicStorage::Update(TRpGraphicSurface& surface) {
  StorePage(surface);
  // Cleared only after the store succeeds, so a modified page whose write failed keeps its mark.
  surface.SetModified(false);
}

std::shared_ptr<TRpGraphicSurface> TRpGraphicStorage::LoadPage(int index) {
  if (index < 0 || index >= PageCount()) return nullptr;
  auto surface = std::make_shared<TRpGraphicSurface>();
  surface->SetStorage(this);
  surface->SetPageIndex(index);
  RetrievePage(*surface);
  return surface;
}

std::shared_ptr<TRpGraphicSurface> TRpGraphicStorage::GetPages(int index) {
  if (index < 0 || index >= PageCount()) return nullptr;
  // The cached surface comes first: it may hold changes that are not yet in the file.
  for (const auto& cached : cache_)
    if (cached->PageIndex() == index) return cached;
  std::shared_ptr<TRpGraphicSurface> surface = LoadPage(index);
  AddToCache(surface);
  return surface;
}

std::vector<int> TRpGraphicStorage::CachedPages() const {
  std::vector<int> pages;
  for (const auto& cached : cache_) pages.push_back(cached->PageIndex());
  return pages;
}

void TRpGraphicStorage::FlushCache() {
  for (const auto& cached : cache_)
    if (cached->Modified()) Update(*cached);
}

void TRpGraphicStorage::Clear() {
  DetachAll();
  RawByteString().swap(pending_);
  if (tempStream_) tempStream_->SetSize(0);
  tempSize_ = 0;
  allocation_.Clear();
  macros_->Clear();
}

// ---------------------------------------------------------------- page-set format

void TRpGraphicStorage::SetFileVersion(int version) {
  if (version < 1 || version > 4) throw Exception(u"Invalid file version!");
  fileVersion_ = version;
}

void TRpGraphicStorage::SaveToStream(TStream* stream) {
  // Pages are copied from the temporary file below, so changes held only in the cache must reach
  // it first.
  FlushCache();
  const int version = fileVersion_;
  const std::string_view magic = StorageMagic(version);
  if (magic.empty()) throw Exception(u"Incorrect file version \"%d\"!", {version});
  TRpMetaWriter head;
  head.Bytes(magic);
  if (version >= 2) {
    head.Int32(macros_->Count());
    for (int i = 0; i < macros_->Count(); ++i)
      head.CountedString(StringToWin1252(version < 3 ? MacroLineToOldVersion(macros_->At(i)) : macros_->At(i)));
  }
  const int count = PageCount();
  head.Int32(count);
  stream->WriteBuffer(head.Data());
  const std::int64_t tableAt = stream->Position();
  const std::size_t width = version == 4 ? 8 : 4;
  // A zeroed table holds the place, 80 bytes for 10 pages in version 4, because the offsets are
  // known only as the pages are written; the stream must therefore allow seeking back.
  stream->WriteBuffer(RawByteString(static_cast<std::size_t>(count) * width, '\0'));
  const std::int64_t pagesAt = stream->Position();
  TRpMetaWriter table;
  RawByteString page;
  for (int i = 0; i < count; ++i) {
    const std::int64_t at = stream->Position();
    ReadPageBytes(i, page);
    TRpMetaWriter w;
    if (version >= 3) {
      w.Int32(static_cast<std::int32_t>(page.size()));
      w.Bytes(page);
    } else {
      TRpGraphicSurface surface;
      TRpMetaReader r(page);
      surface.ReadFrom(r);
      WriteOldPageFormat(surface, w);
    }
    stream->WriteBuffer(w.Data());
    // From version 3 on, an offset is a position in the stream itself; before that, it counts from
    // the first page. A page at 800 with pagesAt 500 is stored as 800 or as 300.
    const std::int64_t offset = version >= 3 ? at : at - pagesAt;
    if (version == 4) {
      table.Int64(offset);
    } else {
      if (offset > std::numeric_limits<std::int32_t>::max())
        throw EWriteError(u"Page offset %d does not fit in file version %d", {offset, version});
      table.Int32(static_cast<std::int32_t>(offset));
    }
  }
  const std::int64_t end = stream->Position();
  stream->SetPosition(tableAt);
  stream->WriteBuffer(table.Data());
  stream->SetPosition(end);
}

void TRpGraphicStorage::LoadFromStream(TStream* stream) {
  Clear();
  const std::int64_t start = stream->Position();
  const std::int64_t end = stream->Size();
  TRpMetaReader r(stream);
  const RawByteString magic = r.Magic();
  const int version = StorageVersionOfMagic(magic);
  if (version == 0) throw Exception(u"Corrupt file header \"" + Win1252ToString(magic) + u"\"!");
  fileVersion_ = version;
  if (version >= 2) {
    for (std::int32_t i = 0, n = r.Count(4); i < n; ++i) {
      const String line = Win1252ToString(r.CountedString());
      macros_->Add(version < 3 ? MacroLineFromOldVersion(line) : line);
    }
  }
  const std::int64_t width = version == 4 ? 8 : 4;
  // Each page needs its table entry and at least its length field (an old page its sizes).
  const std::int32_t count = r.Count(width + 4);
  std::vector<std::int64_t> offsets(static_cast<std::size_t>(count));
  for (std::int64_t& offset : offsets) offset = version == 4 ? r.Int64() : r.Int32();
  const std::int64_t pagesAt = start + r.Offset();
  // Pages are laid one after the other: together they never take more than the bytes after
  // the table, so no file makes the temporary file larger than itself.
  std::int64_t budget = end - pagesAt;
  for (std::int64_t offset : offsets) {
    const std::int64_t at = version >= 3 ? offset : offset + pagesAt;
    if (at < pagesAt || at > end) RaiseCorrupted();
    stream->SetPosition(at);
    if (version >= 3) {
      if (at > end - 4) RaiseCorrupted();
      const std::int32_t length = ReadLengthField(stream);
      // Table entries may repeat or overlap, so each page is charged to the budget: with 1000
      // bytes after the table, a 600-byte record named twice leaves 400 and then fails, though it
      // lies within the stream both times.
      if (length < 0 || 4 + static_cast<std::int64_t>(length) > std::min(budget, end - at)) RaiseCorrupted();
      budget -= 4 + static_cast<std::int64_t>(length);
      TempStreamNeeded();
      // The copy below bypasses pending_, which must hold the last bytes below tempSize_, so it
      // has to be empty before tempSize_ moves.
      FlushPending();
      const std::int64_t pageAt = tempSize_;
      tempStream_->SetPosition(pageAt);
      TRpMetaWriter lengthField;
      lengthField.Int32(length);
      tempStream_->WriteBuffer(lengthField.Data());
      if (length > 0) tempStream_->CopyFrom(stream, length);
      tempSize_ = pageAt + 4 + length;
      allocation_.Add(pageAt);
    } else {
      TRpMetaReader old(stream);
      TRpGraphicSurface surface;
      // The orientation and paper size come from the macros read above; version 1 reads none, so
      // they are 1 and 0. No length is read for an old page: its size is known, and checked
      // against the budget, only after the page has been parsed.
      ReadOldPageFormat(Orientation(), PaperWidth(), PaperHeight(), old, surface);
      if (old.Offset() > budget) RaiseCorrupted();
      budget -= old.Offset();
      TRpMetaWriter w;
      w.Int32(0);
      surface.WriteTo(w);
      w.PatchInt32(0, static_cast<std::int32_t>(w.Size() - 4));
      allocation_.Add(AppendPage(w.Data()));
    }
  }
  stream->SetPosition(end);
}

void TRpGraphicStorage::SaveToFile(StringView fileName) {
  SaveStreamToFile(fileName, [this](TStream& file) { SaveToStream(&file); });
}

void TRpGraphicStorage::LoadFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// ---------------------------------------------------------------- macros

int TRpGraphicStorage::FirstPageNumber() const { return StrToIntDef(macros_->Values(u"FirstPageNumber"), 0); }
// These properties have no fields of their own: they live as text in the macros, so Clear resets
// them and saved sets carry them from version 2 on.
void TRpGraphicStorage::SetFirstPageNumber(int value) { macros_->SetValues(u"FirstPageNumber", IntToStr(value)); }
int TRpGraphicStorage::LastPageNumber() const { return StrToIntDef(macros_->Values(u"LastPageNumber"), 0); }
void TRpGraphicStorage::SetLastPageNumber(int value) { macros_->SetValues(u"LastPageNumber", IntToStr(value)); }
String TRpGraphicStorage::Title() const { return macros_->Values(u"Title"); }
void TRpGraphicStorage::SetTitle(const String& value) { macros_->SetValues(u"Title", value); }
String TRpGraphicStorage::JobTitle() const { return macros_->Values(u"JobTitle"); }
void TRpGraphicStorage::SetJobTitle(const String& value) { macros_->SetValues(u"JobTitle", value); }
int TRpGraphicStorage::Orientation() const { return StrToIntDef(macros_->Values(u"Orientation"), 1); }
void TRpGraphicStorage::SetOrientation(int value) { macros_->SetValues(u"Orientation", IntToStr(value)); }
double TRpGraphicStorage::PaperWidth() const { return MacroTextToFloat(macros_->Values(u"PaperWidth"), 0); }
void TRpGraphicStorage::SetPaperWidth(double value) { macros_->SetValues(u"PaperWidth", FloatToMacroText(value)); }
double TRpGraphicStorage::PaperHeight() const { return MacroTextToFloat(macros_->Values(u"PaperHeight"), 0); }
void TRpGraphicStorage::SetPaperHeight(double value) { macros_->SetValues(u"PaperHeight", FloatToMacroText(value)); }
int TRpGraphicStorage::Width() const { return RoundToInt32(MillimetresAsPixels(PaperWidth())); }
int TRpGraphicStorage::Height() const { return RoundToInt32(MillimetresAsPixels(PaperHeight())); }
// With paper of 210 x 297 mm and orientation 2, the width comes from 297 mm and is 1123, the
// height from 210 mm and is 794.
int TRpGraphicStorage::OrientedWidth() const { return RoundToInt32(MillimetresAsPixels(OrientedPaperWidth())); }
int TRpGraphicStorage::OrientedHeight() const { return RoundToInt32(MillimetresAsPixels(OrientedPaperHeight())); }
