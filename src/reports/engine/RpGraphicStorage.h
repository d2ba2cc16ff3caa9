#pragma once
// The pages of one report run. Each page is written to a temporary file the moment it is added;
// at most five pages are live surfaces at a time, in a first-in-first-out page cache, so memory
// stays flat in the page count. The storage also keeps the set's macros (title, paper size,
// orientation, page totals) and writes and reads the page-set format in its four versions.
//
// Small pages are written in batches: a page waits in memory (at most 64 KiB of pages) until
// the next page does not fit beside it or the file is read, so a write failure may surface at a
// later Add or at a read.
//
// The storage has no owner: it lives while it has users. A component links itself while it
// shows, prints or filters the pages and unlinks itself after; the last Unlink (or the
// destruction of the last user) frees the storage, which closes and deletes its temporary file.
// A storage that is freed tells its linked components (Notification with opRemove).
//
// Pages are handed out as shared handles: a page that leaves the cache stays valid for whoever
// holds it. One thread at a time; the cache and the temporary file are not locked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/StringList.h"
#include "reports/engine/RpGraphicSurface.h"

class TFileStream;
class TStream;

// The positions of the pages in the temporary stream.
class TRpPageAllocation {
 public:
  // Appends an entry and returns its index; a full array grows to Count x 2 + 16384 entries.
  int Add(std::int64_t offset);
  int Count() const { return count_; }
  std::int64_t Items(int index) const { return offsets_[static_cast<std::size_t>(index)]; }
  void SetItems(int index, std::int64_t offset) { offsets_[static_cast<std::size_t>(index)] = offset; }
  void Clear();

 private:
  std::vector<std::int64_t> offsets_;  // size() is the capacity
  int count_ = 0;
};

class TRpGraphicStorage : public TComponent, public TRpPageSet {
 public:
  DARUZ_CLASS_NAME(TRpGraphicStorage)
  // FileVersion 3, no pages, no temporary file. A given owner becomes the first user, not the
  // owner. Create with new; the storage frees itself (see above).
  explicit TRpGraphicStorage(TComponent* owner);
  ~TRpGraphicStorage() override;

  // ---- users
  // Adds the component to the users (once) and asks to be told of its destruction.
  void Link(TComponent* component);
  // Removes the component from the users; with no user left the storage frees itself, so the
  // caller must not use it afterwards.
  void Unlink(TComponent* component);
  int UserCount() const { return static_cast<int>(users_.size()); }

  // ---- pages
  int PageCount() const { return allocation_.Count(); }
  // Attaches the surface, writes it to the temporary file and puts it in the page cache.
  // Failures storing the page (disk full, file not creatable) pass to the caller.
  void Add(const std::shared_ptr<TRpGraphicSurface>& surface);
  // Writes the surface again (a new copy at the end of the temporary file) and clears Modified.
  void Update(TRpGraphicSurface& surface);
  // Called on the storing thread each time a page is written to the temporary file (added or
  // written again), with its index and the bytes written (as ReadFrom reads them); an
  // exception it raises fails the store. An empty handler removes it.
  void SetPageStoredHandler(std::function<void(int index, std::string_view page)> handler) {
    pageStored_ = std::move(handler);
  }
  // The page at index from the cache, else read from the temporary file and put in the cache;
  // nullptr for an index outside 0 .. PageCount() - 1. A page that exists but cannot be read
  // raises (EReadError "File is corrupted!" or the file's error).
  std::shared_ptr<TRpGraphicSurface> GetPages(int index);
  std::shared_ptr<TRpGraphicSurface> Pages(int index) { return GetPages(index); }
  // The page indexes in the cache, oldest first.
  std::vector<int> CachedPages() const;
  // Empties the temporary file, the page table, the cache and the macros; FileVersion stays.
  // Pages still held elsewhere leave the storage.
  void Clear();

  // ---- the page-set format
  // 1 to 4 (default 3); loading sets the version read. Another value raises "Invalid file
  // version!" and keeps the old one.
  int FileVersion() const { return fileVersion_; }
  void SetFileVersion(int version);
  // Writes back the modified cached pages, then the set in FileVersion. Versions 1 to 3 hold
  // 32-bit page offsets: a set whose offsets do not fit raises EWriteError (use version 4).
  void SaveToStream(TStream* stream);
  // Clears the storage, then reads a set: "Corrupt file header \"...\"!" for an unknown magic,
  // EReadError "File is corrupted!" for an impossible count, offset or length. Page contents
  // are checked when a page is read.
  void LoadFromStream(TStream* stream);
  void SaveToFile(StringView fileName);
  void LoadFromFile(StringView fileName);

  // ---- macros and the properties kept in them
  using TRpPageSet::Macros;
  int FirstPageNumber() const;
  void SetFirstPageNumber(int value);
  int LastPageNumber() const;
  void SetLastPageNumber(int value);
  String Title() const;
  void SetTitle(const String& value);  // "" removes the line
  String JobTitle() const;
  void SetJobTitle(const String& value);
  int Orientation() const;  // 1 portrait, 2 landscape; 1 when absent or not a number
  void SetOrientation(int value);
  double PaperWidth() const;  // millimetres, 0 when absent
  void SetPaperWidth(double value);
  double PaperHeight() const;
  void SetPaperHeight(double value);
  // Report pixels of the paper: round(millimetres x 96 / 25.4), halves to even.
  int Width() const;
  int Height() const;
  double OrientedPaperWidth() const { return Orientation() == 1 ? PaperWidth() : PaperHeight(); }
  double OrientedPaperHeight() const { return Orientation() == 1 ? PaperHeight() : PaperWidth(); }
  int OrientedWidth() const;
  int OrientedHeight() const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:

  void StorePage(TRpGraphicSurface& surface);
  void RetrievePage(TRpGraphicSurface& surface);
  void AddToCache(const std::shared_ptr<TRpGraphicSurface>& surface);
  std::shared_ptr<TRpGraphicSurface> LoadPage(int index);
  void FlushCache();
  void TempStreamNeeded();
  // Appends one page (length and surface stream) to the temporary file and returns where. A
  // small page waits in pending_ with the ones before it; a write failure (of this page or of
  // those waiting) raises before the page is placed.
  std::int64_t AppendPage(std::string_view surfaceStream);
  // Writes the waiting pages at their place in the temporary file; on failure they keep waiting.
  void FlushPending();
  // The surface stream of page index, read from the temporary file into bytes (its storage
  // reused).
  void ReadPageBytes(int index, RawByteString& bytes);

  TRpPageAllocation allocation_;
  std::unique_ptr<TFileStream> tempStream_;
  String tempFileName_;
  std::int64_t tempSize_ = 0;  // the bytes of the temporary file that belong to pages
  RawByteString pending_;  // the last bytes up to tempSize_, not yet written to the file
  RawByteString pageBuffer_;  // the storage of the last page written, reused for the next
  RawByteString readBuffer_;  // the storage of the last page read, reused for the next
  int fileVersion_ = 3;
  std::vector<TComponent*> users_;
  std::function<void(int, std::string_view)> pageStored_;
};
