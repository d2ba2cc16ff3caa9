/*
 * Finds form resources and reads them into components. A TResLoader parses the table at the end of
 * the program file once, and GetRes then inflates entries on request or turns to the store and the
 * registered builders. ReadLevel applies one resource to an instance, and InitInheritedComponent
 * runs it for a whole class chain. Components being read gather in a list shared through
 * globalLoaded, which is touched only under GlobalNameSpace, so that Loaded comes after the last
 * level.
 */
#include "platform/ui/ResLoader.h"

#include <map>

#include "platform/Strings.h"
#include "platform/ZlibStreams.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ComponentStream.h"
#include "platform/ui/Resources.h"

namespace {

// ---------------------------------------------------------------- builders

std::mutex buildersMutex;
std::map<String, TFormBuilder>& Builders() {
  static std::map<String, TFormBuilder> builders;
  return builders;
}

// The store's resource of that name: a component stream, a builder, or nothing.
std::unique_ptr<TStream> ModuleResource(StringView resName) {
  // A stored component stream wins over a builder registered under the same name.
  if (ResourceExists(TResourceType::RCData, resName))
    return std::make_unique<TResourceStream>(TResourceType::RCData, resName);
  std::lock_guard lock(buildersMutex);
  auto it = Builders().find(AnsiUpperCase(resName));
  if (it == Builders().end()) return nullptr;
  // The stream carries its own copy of the builder, so the builder runs later without
  // buildersMutex and may itself register or look up builders.
  return std::make_unique<TFormBuilderStream>(it->second);
}

// ---------------------------------------------------------------- table reading

std::int32_t Int32At(const std::uint8_t* p) {
  // The bytes are joined as unsigned values, because shifting a high byte into the sign bit of a
  // signed int is best avoided.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

bool ReadAt(TStream& file, std::int64_t position, void* buffer, std::int64_t count) {
  if (file.Seek(position, soBeginning) != position) return false;
  return file.Read(buffer, count) == count;
}

// A trailer chain longer than this is taken as no table.
constexpr int kMaxChain = 4096;

// ---------------------------------------------------------------- process-wide state

std::mutex loaderMutex;
TResLoader* loader = nullptr;
int loaderCount = 0;

// The open loading list (guarded by GlobalNameSpace); nullptr when none is open.
std::vector<TComponent*>* globalLoaded = nullptr;

}  // namespace

void RegisterFormBuilder(StringView resName, TFormBuilder builder) {
  std::lock_guard lock(buildersMutex);
  Builders()[AnsiUpperCase(resName)] = std::move(builder);
}

bool UnregisterFormBuilder(StringView resName) {
  std::lock_guard lock(buildersMutex);
  return Builders().erase(AnsiUpperCase(resName)) > 0;
}

// ---------------------------------------------------------------- TFat

TFatItem* TFat::GetFatItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(u"List index out of bounds (%d)", {index});
  return items_[static_cast<std::size_t>(index)].get();
}

TFatItem* TFat::FatItemByName(StringView name) const {
  for (const auto& item : items_)
    if (SameText(item->Name, name)) return item.get();
  return nullptr;
}

// ---------------------------------------------------------------- TResLoader

void TResLoader::Initialize() { Initialize(u"/proc/self/exe"); }

void TResLoader::Initialize(StringView programFile) {
  programFile_ = String(programFile);
  // The old table is dropped before the file is opened, so a failed open leaves the loader without
  // one.
  isFat_ = false;
  fat_.reset();
  TFileStream file(programFile_, fmOpenRead | fmShareDenyNone);
  ReadTable(file);
}

void TResLoader::ReadTable(TStream& file) {
  const std::int64_t size = file.Size();
  std::int64_t trailer = size - 12;
  // Each step moves the trailer at least 12 bytes towards the start of the file, so the walk ends
  // even without the step limit.
  for (int step = 0; trailer >= 0 && step < kMaxChain; ++step) {
    std::uint8_t t[12];
    if (!ReadAt(file, trailer, t, 12)) return;
    const std::int64_t blockStart = Int32At(t);
    // A block lies before its own trailer; anything else is no chain.
    if (blockStart < 0 || blockStart > trailer) return;
    Char signature[4];
    // Each signature unit is two bytes, low byte first: 0x40 0x00 gives '@'.
    for (int i = 0; i < 4; ++i) signature[i] = static_cast<Char>(t[4 + 2 * i] | t[5 + 2 * i] << 8);
    if (StringView(signature, 4) == StringView(FatSignature, 4)) {
      // The table: every field must stay inside the block, which ends where its trailer starts.
      std::uint8_t header[8];
      if (blockStart + 8 > trailer || !ReadAt(file, blockStart, header, 8)) return;
      const std::int32_t dirSize = Int32At(header);
      const std::int32_t count = Int32At(header + 4);
      // The limits are checked before dirSize is used for an allocation.
      if (dirSize < 0 || dirSize > FatMaxSize || count > FatMaxSize) return;
      const std::int64_t base = blockStart + 8 + dirSize;
      if (base > trailer) return;
      RawByteString dir(static_cast<std::size_t>(dirSize), '\0');
      if (dirSize > 0 && !ReadAt(file, blockStart + 8, dir.data(), dirSize)) return;
      // The table is built aside and stored only after its last entry passes, so a malformed
      // directory leaves isFat_ false instead of exposing part of a table.
      auto fat = std::make_unique<TFat>();
      const auto* p = reinterpret_cast<const std::uint8_t*>(dir.data());
      std::size_t at = 0;
      for (std::int32_t i = 0; i < count; ++i) {
        if (at + 1 > dir.size()) return;
        const std::size_t length = p[at++];
        // An entry needs its name plus three 4-byte numbers; a 5-byte name must have 17 bytes left
        // after its length byte.
        if (at + length + 12 > dir.size()) return;
        auto item = std::make_unique<TFatItem>();
        // The subtraction is cut back to a byte, so it wraps: stored 0x7E gives 0x54, 'T', and
        // stored 0x10 gives 0xE6.
        for (std::size_t k = 0; k < length; ++k) item->Name += static_cast<Char>(static_cast<std::uint8_t>(p[at + k] - FatNameOffset));
        at += length;
        item->DecSize = Int32At(p + at);
        const std::int32_t offset = Int32At(p + at + 4);
        item->Size = Int32At(p + at + 8);
        at += 12;
        // base is 64-bit, so this sum cannot overflow before it is compared with the end of the
        // block.
        if (item->DecSize < 0 || item->DecSize > FatMaxSize || item->Size < 0 || item->Size > FatMaxSize || offset < 0 ||
            base + offset + item->Size > trailer)
          return;
        item->OffSet = static_cast<std::int32_t>(base + offset);
        fat->Add(std::move(item));
      }
      fat_ = std::move(fat);
      isFat_ = true;
      return;
    }
    // Another block's trailer is stepped over only if its second signature unit is '@'; otherwise
    // the chain ends here.
    if (signature[1] != u'@') return;
    // The next trailer lies directly before this block: with blockStart 700 it is read from 688.
    trailer = blockStart - 12;
  }
}

std::unique_ptr<TStream> TResLoader::GetRes(StringView resName, HINST /*hInst*/) const {
  const String upper = AnsiUpperCase(resName);
  if (isFat_ && (StartsStr(u"TFRM", upper) || StartsStr(u"TDMD", upper))) {
    // An ignored name ends the search here, without a fall back to the store; a name merely absent
    // from the table does go on to it. Without a table the ignore list has no effect.
    if (ignoredClasses_.count(upper) > 0) return nullptr;
    if (const TFatItem* item = fat_->FatItemByName(resName)) {
      auto packed = std::make_unique<TMemoryStream>();
      {
        // Opening the file anew for each request keeps GetRes free of a shared file position.
        TFileStream file(programFile_, fmOpenRead | fmShareDenyNone);
        file.Seek(item->OffSet, soBeginning);
        packed->SetSize(item->Size);
        file.ReadBuffer(packed->Memory(), item->Size);
      }
      TInflateStream inflate(*packed, 0, item->Size, TZlibFormat::zfZlib);
      auto out = std::make_unique<TMemoryStream>();
      out->SetSize(item->DecSize);
      inflate.ReadBuffer(out->Memory(), item->DecSize);
      out->SetPosition(0);
      return out;
    }
  }
  return ModuleResource(resName);
}

void TResLoader::Ignore(StringView className) { ignoredClasses_.insert(AnsiUpperCase(className)); }

// ---------------------------------------------------------------- process-wide loader

TResLoader* ResLoader() {
  std::lock_guard lock(loaderMutex);
  return loader;
}

void InitializeResLoader() {
  std::lock_guard lock(loaderMutex);
  // Later start-ups only raise the count. The lock is held through Initialize, so other threads
  // see either no loader or a finished one.
  if (loaderCount++ > 0) return;
  auto created = std::make_unique<TResLoader>();
  try {
    created->Initialize();
  } catch (...) {
    // Taking the count back lets a later call try again instead of finding a count without a
    // loader.
    --loaderCount;
    throw;
  }
  loader = created.release();
}

void FinalizeResLoader() {
  std::lock_guard lock(loaderMutex);
  // A surplus call at count zero returns before the decrement, so the count never turns negative.
  if (loaderCount == 0 || --loaderCount > 0) return;
  delete loader;
  loader = nullptr;
}

std::recursive_mutex& GlobalNameSpace() {
  static std::recursive_mutex mutex;
  return mutex;
}

// ---------------------------------------------------------------- reading forms

namespace {

bool ReadLevel(std::unique_ptr<TStream> stream, TComponent* instance) {
  if (!stream) return false;
  std::lock_guard lock(GlobalNameSpace());
  std::vector<TComponent*> own;
  // With an open list, components are only added to it and its opener calls Loaded; otherwise this
  // call uses its own list and calls Loaded itself below.
  std::vector<TComponent*>& loaded = globalLoaded ? *globalLoaded : own;
  if (auto* builder = dynamic_cast<TFormBuilderStream*>(stream.get())) {
    // A level built in code is whole when the builder returns; only the root waits for Loaded.
    if (!instance->HasState(csLoading)) {
      instance->Loading();
      loaded.push_back(instance);
    }
    builder->Builder(instance);
  } else {
    stream->SetPosition(0);
    ReadComponentStream(*stream, instance, loaded);
  }
  if (&loaded == &own)
    for (TComponent* component : own) component->Loaded();
  return true;
}

}  // namespace

bool InternalReadComponentRes(StringView resName, HINST hInst, TComponent* instance) {
  const TResLoader* current = ResLoader();
  return ReadLevel(current ? current->GetRes(resName, hInst) : ModuleResource(resName), instance);
}

bool ReadModuleComponentRes(StringView resName, TComponent* instance) {
  return ReadLevel(ModuleResource(resName), instance);
}

namespace {

bool InitComponent(TComponent* instance, const String& className, StringView rootAncestor, int depth) {
  // The walk stops at rootAncestor without reading that class's own resource.
  if (SameText(className, u"TComponent") || SameText(className, rootAncestor)) return false;
  bool read = false;
  // An unregistered class (or one nested deeper than any real hierarchy) ends the walk upwards.
  const auto parent = ComponentClassParent(className);
  // Recursing before the read below puts ancestors first: for C derived from B derived from
  // rootAncestor, B is read, then C.
  if (parent && !parent->empty() && depth < 64) read = InitComponent(instance, *parent, rootAncestor, depth + 1);
  // The read stands left of ||, so this level is read even when an ancestor already succeeded;
  // swapping the operands would skip it.
  return InternalReadComponentRes(className, 0, instance) || read;
}

}  // namespace

bool InitInheritedComponent(TComponent* instance, StringView rootAncestor) {
  std::lock_guard lock(GlobalNameSpace());
  // An instance not yet loading opens its own list, even inside another form's read; one already
  // loading joins the list that is open.
  const bool local = !instance->HasState(csLoading);
  std::vector<TComponent*> loaded;
  std::vector<TComponent*>* outer = globalLoaded;
  if (local) globalLoaded = &loaded;
  bool read = false;
  try {
    read = InitComponent(instance, instance->ClassName(), rootAncestor, 0);
  } catch (...) {
    // loaded dies with this call, so the global pointer must go back to the outer list before the
    // exception leaves.
    globalLoaded = outer;
    throw;
  }
  // The list is closed before the Loaded calls, so a form read from inside one of them cannot
  // append to the vector being iterated.
  globalLoaded = outer;
  if (local)
    for (TComponent* component : loaded) component->Loaded();
  return read;
}
