#pragma once
// The packed form-resource loader. Form resources (component streams, ComponentStream.h) come
// from one of two sources:
//   - a table of zlib-compressed resources appended to the running program's file, found by
//     the signature "@DFM" in a trailer at the file's end (possibly behind other appended
//     blocks, see Initialize); it serves only names starting "TFRM" or "TDMD";
//   - the library's own resource store: per name an RCDATA component stream (Resources.h) or a
//     builder that makes that level of a form in code (RegisterFormBuilder).
//
// Table format (integers little-endian, 32-bit signed):
//   trailer (last 12 bytes of the file or of an earlier appended block): BlockStart, then a
//     4-unit UTF-16LE signature;
//   block at BlockStart: DirSize, Count, then Count directory entries (byte L, L name bytes
//     each raised by FatNameOffset, DecSize, OffSet relative to the data area, Size);
//   data area at BlockStart + 8 + DirSize: entry i is Size bytes at OffSet, a zlib stream that
//     inflates to exactly DecSize bytes.
//
// Threads: the loader's table is settled by Initialize and read-only afterwards; form reading
// (InitInheritedComponent) holds the global name-space lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Component.h"
#include "platform/Streams.h"

// What a packer adds to each name byte of the table; the loader takes it off again.
inline constexpr std::uint8_t FatNameOffset = 0x2A;
// Largest Count, DirSize, DecSize and Size a table may declare (16 MiB).
inline constexpr std::int32_t FatMaxSize = 16 * 1024 * 1024;
// Signature of the form table's trailer.
inline constexpr char16_t FatSignature[] = u"@DFM";

// A module handle: the library is the only module here, so every handle names it (0 included).
using HINST = std::uintptr_t;

// Makes one level of a form in code: the components and settings that level's resource would
// stream into instance.
using TFormBuilder = std::function<void(TComponent* instance)>;
// Adds or replaces the builder of a resource name (case ignored). Register at start-up.
void RegisterFormBuilder(StringView resName, TFormBuilder builder);
bool UnregisterFormBuilder(StringView resName);

// A stream standing for a builder level (GetRes hands it out for a name served by a builder).
class TFormBuilderStream : public TMemoryStream {
 public:
  DARUZ_CLASS_NAME(TFormBuilderStream)
  explicit TFormBuilderStream(TFormBuilder builder) : Builder(std::move(builder)) {}
  TFormBuilder Builder;
};

// One entry of the table.
struct TFatItem {
  String Name;              // compared without regard to case
  std::int32_t DecSize = 0;  // bytes after inflation
  std::int32_t OffSet = 0;   // absolute position in the program file of the compressed bytes
  std::int32_t Size = 0;     // compressed bytes
};

// The table's entries in table order.
class TFat {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError for an index out of range.
  TFatItem* GetFatItem(int index) const;
  // The first entry named name (case ignored), or nullptr.
  TFatItem* FatItemByName(StringView name) const;
  void Add(std::unique_ptr<TFatItem> item) { items_.push_back(std::move(item)); }

 private:
  std::vector<std::unique_ptr<TFatItem>> items_;
};

class TResLoader {
 public:
  TResLoader() = default;
  TResLoader(const TResLoader&) = delete;
  TResLoader& operator=(const TResLoader&) = delete;

  // Reads the trailer chain of the running program's file (/proc/self/exe) and, when found,
  // the table's directory. A file that cannot be opened raises EFOpenError.
  void Initialize();
  // The same over the given program file.
  void Initialize(StringView programFile);

  bool IsFat() const { return isFat_; }
  // The table (nullptr unless IsFat).
  TFat* Fat() const { return fat_.get(); }

  // The form resource named resName, or nullptr; the caller owns the stream and sets its
  // position. A table entry whose bytes do not inflate to DecSize bytes raises the stream's
  // error (EReadError "Stream read error", or zlib's message).
  std::unique_ptr<TStream> GetRes(StringView resName, HINST hInst) const;
  // A class whose resource the loader refuses while a table exists.
  void Ignore(StringView className);

 private:
  void ReadTable(TStream& file);

  String programFile_;
  bool isFat_ = false;
  std::unique_ptr<TFat> fat_;
  std::set<String> ignoredClasses_;  // upper case
};

// The process-wide loader: nullptr before InitializeResLoader (or after the last
// FinalizeResLoader); without one, resources come from the store alone.
TResLoader* ResLoader();
// Counted start-up and finalisation: the first start-up creates and initialises the loader,
// the matching last finalisation frees it.
void InitializeResLoader();
void FinalizeResLoader();

// The lock that form reading holds; recursive, so a form read may create another form.
std::recursive_mutex& GlobalNameSpace();

// Reads the resource resName into instance (the loader's, else the store's). False when there
// is none. Components read join the open loading list (InitInheritedComponent); without one
// they are told Loaded at once.
bool InternalReadComponentRes(StringView resName, HINST hInst, TComponent* instance);

// The platform's own reading of a plain form's resource: the store's resource resName (never
// the table) into instance, whose components are told Loaded as InternalReadComponentRes
// does. False when the store has none.
bool ReadModuleComponentRes(StringView resName, TComponent* instance);

// Fills instance from the resources of its class and of every registered ancestor class below
// rootAncestor (the class registry gives the parents; an unregistered class ends the walk
// upwards), ancestors first; every component read is told Loaded once, after all levels. True
// when at least one level was read. Holds the global name-space lock; a failed read leaves the
// levels read so far and tells nobody Loaded.
bool InitInheritedComponent(TComponent* instance, StringView rootAncestor);
