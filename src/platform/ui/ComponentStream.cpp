/*
 * Turns a byte stream into properties, handlers and child components on a live root, and builds
 * such streams. Reader descends recursively: each component's property list is read first, then
 * its children, while one running count limits the components of the whole stream. Each value goes
 * through the property registry, and a failure at any depth leaves by exception. The writer
 * appends to one byte string and keeps a stack of open components, so that a property list is
 * ended once, by the first child or by End.
 */
#include "platform/ui/ComponentStream.h"

#include <cstring>

#include "platform/Collection.h"
#include "platform/PropertyRegistry.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Controls.h"

namespace {

constexpr char kSignature[4] = {'D', 'Z', 'C', '1'};

// These numbers are the bytes stored in streams, so changing one makes existing streams
// unreadable. Zero is reserved as the end mark of every list.
enum Kind : std::uint8_t {
  kEnd = 0,
  kInt = 1,
  kInt64 = 2,
  kDouble = 3,
  kText = 4,
  kFalse = 5,
  kTrue = 6,
  kIdent = 7,
  kSet = 8,
  kHandler = 9,
  kCollection = 10,
};
// Shares its value with kInt; only the position tells them apart, as a marker is read where a
// child or an item may follow and a kind where a property may.
constexpr std::uint8_t kMore = 1;

[[noreturn]] void Invalid() { throw EReadError(u"Invalid stream format"); }

class Reader {
 public:
  Reader(TStream& stream, TComponent* root, std::vector<TComponent*>& loaded, const TComponentStreamLimits& limits)
      : stream_(stream), root_(root), loaded_(loaded), limits_(limits) {}

  void Run() {
    char signature[4];
    stream_.ReadBuffer(signature, 4);
    if (std::memcmp(signature, kSignature, 4) != 0) Invalid();
    ReadText();  // the root's class: the level's class, not checked against the instance
    const String name = ReadText();
    // A root that already has a name keeps it, so reading a further level does not rename it.
    if (root_->Name().empty() && !name.empty()) root_->SetName(name);
    Note(root_);
    ++components_;
    ReadBody(root_, 0);
  }

 private:
  std::uint8_t ReadByte() {
    std::uint8_t b = 0;
    stream_.ReadBuffer(&b, 1);
    return b;
  }
  template <class T>
  T ReadRaw() {
    // The bytes are taken as they lie in memory, so the little-endian layout relies on a
    // little-endian host.
    T value{};
    stream_.ReadBuffer(&value, sizeof value);
    return value;
  }
  String ReadText() {
    const std::uint32_t size = ReadRaw<std::uint32_t>();
    // Checked before the buffer is allocated: a count of 1,000,000 with 20 bytes left is refused
    // without reserving the memory. The cast keeps the comparison signed and wide enough for any
    // 32-bit count.
    if (size > limits_.MaxText || static_cast<std::int64_t>(size) > stream_.Size() - stream_.Position()) Invalid();
    RawByteString bytes(size, '\0');
    stream_.ReadBuffer(bytes.data(), size);
    return DecodeText(bytes, TTextEncoding::UTF8);
  }

  void Note(TComponent* component) {
    // A component met again in a later level is still loading, so it enters the list only once and
    // is told Loaded only once.
    if (component->HasState(csLoading)) return;
    component->Loading();
    loaded_.push_back(component);
  }

  void ReadBody(TComponent* component, int depth) {
    ReadProperties(*component);
    for (;;) {
      const std::uint8_t marker = ReadByte();
      if (marker == kEnd) break;
      if (marker != kMore) Invalid();
      ReadChild(component, depth + 1);
    }
  }

  void ReadChild(TComponent* parent, int depth) {
    // The root is depth 0 and already counted as one component. With the default limit of 32, a
    // child at depth 32 is read and one at 33 is refused before anything is created.
    if (depth > limits_.MaxDepth || ++components_ > limits_.MaxComponents) Invalid();
    const String className = ReadText();
    const String name = ReadText();
    // A nameless child cannot be matched to an existing one, so it is created each time.
    TComponent* child = name.empty() ? nullptr : root_->FindComponent(name);
    if (child != nullptr) {
      // The name alone is not enough: properties meant for one class must not be applied to
      // another. A component found this way also keeps the parent it has.
      if (!SameText(child->ClassName(), className))
        throw EReadError(u"Component %s is not a %s", {name, className});
    } else {
      const auto info = FindComponentClass(className);
      if (!info || info->Create == nullptr) throw EClassNotFound(u"Class %s not found", {className});
      // The root is passed, not the parent in the stream, so that a nested component can be found
      // by name among the root's when a later level mentions it.
      child = info->Create(root_);
      child->SetName(name);
      auto* control = dynamic_cast<TControl*>(child);
      auto* holder = dynamic_cast<TWinControl*>(parent);
      if (control != nullptr && holder != nullptr) control->SetParent(holder);
    }
    // Marked before its properties are read, so that setters run on a component that already
    // counts as loading.
    Note(child);
    ReadBody(child, depth);
  }

  void ReadProperties(TObject& object) {
    for (int count = 0;; ++count) {
      const std::uint8_t kind = ReadByte();
      if (kind == kEnd) return;
      // Tested after the end mark, so a list of exactly MaxProperties entries still passes and one
      // more fails.
      if (count >= limits_.MaxProperties) Invalid();
      const String path = ReadText();
      ReadProperty(object, kind, path);
    }
  }

  // The object that holds the last segment of path, and that segment's property.
  const TPropInfo& Resolve(TObject*& object, const String& path) {
    // For "Font.Size" the first round finds Font and moves object to the font it returns; the
    // second finds Size and returns it. Since object is a reference, the caller then sets Size on
    // the font and not on the control.
    std::size_t start = 0;
    for (;;) {
      const std::size_t dot = path.find(u'.', start);
      const String segment = path.substr(start, dot == String::npos ? String::npos : dot - start);
      const TPropInfo* prop = GetPropInfo(*object, segment);
      if (prop == nullptr) throw EReadError(u"Property %s does not exist", {path});
      if (dot == String::npos) return *prop;
      if (prop->Kind != TPropKind::Class || !prop->GetObject) throw EReadError(u"Property %s does not exist", {path});
      object = prop->GetObject(*object);
      if (object == nullptr) throw EReadError(u"Property %s does not exist", {path});
      start = dot + 1;
    }
  }

  void ReadProperty(TObject& owner, std::uint8_t kind, const String& path) {
    TObject* object = &owner;
    // Resolved before the value is read, so an unknown property ends the read at once; nothing
    // tries to skip its value.
    const TPropInfo& prop = Resolve(object, path);
    switch (kind) {
      case kInt: prop.SetValue(*object, Variant(ReadRaw<std::int32_t>())); break;
      case kInt64: prop.SetValue(*object, Variant(static_cast<long long>(ReadRaw<std::int64_t>()))); break;
      case kDouble: prop.SetValue(*object, Variant(ReadRaw<double>())); break;
      case kText: prop.SetValue(*object, Variant(ReadText())); break;
      // False and True are the kind itself, with no value bytes after the name.
      case kFalse: prop.SetValue(*object, Variant(false)); break;
      case kTrue: prop.SetValue(*object, Variant(true)); break;
      case kIdent: SetEnumProp(*object, prop, ReadText()); break;
      case kSet: SetSetProp(*object, prop, ReadText()); break;
      case kHandler: BindHandler(object, prop, ReadText()); break;
      case kCollection: ReadCollection(object, prop); break;
      default: Invalid();
    }
  }

  void BindHandler(TObject* object, const TPropInfo& prop, const String& handler) {
    auto* target = dynamic_cast<TComponent*>(object);
    const auto found = FindPublishedHandler(root_->ClassName(), handler);
    // Bind stands last, so it runs only when the property is an event, the target is a component
    // and the root's class publishes the handler.
    if (prop.Kind != TPropKind::Method || target == nullptr || !found || !found->Bind(root_, target, prop.Name))
      throw EReadError(u"Invalid handler %s for %s", {handler, prop.Name});
  }

  void ReadCollection(TObject* object, const TPropInfo& prop) {
    auto* collection = prop.Kind == TPropKind::Class && prop.GetObject ? dynamic_cast<TCollection*>(prop.GetObject(*object)) : nullptr;
    if (collection == nullptr) throw EReadError(u"Property %s is not a collection", {prop.Name});
    // Items from an earlier level or the constructor are replaced, not added to.
    collection->Clear();
    for (int count = 0;; ++count) {
      const std::uint8_t marker = ReadByte();
      if (marker == kEnd) return;
      if (marker != kMore || count >= limits_.MaxItems) Invalid();
      ReadProperties(*collection->Add());
    }
  }

  TStream& stream_;
  TComponent* root_;
  std::vector<TComponent*>& loaded_;
  const TComponentStreamLimits& limits_;
  int components_ = 0;
};

}  // namespace

void ReadComponentStream(TStream& stream, TComponent* root, std::vector<TComponent*>& loaded,
                         const TComponentStreamLimits& limits) {
  Reader(stream, root, loaded, limits).Run();
}

// ---------------------------------------------------------------- writer

void TComponentStreamWriter::Raw(const void* data, std::size_t size) {
  bytes_.append(static_cast<const char*>(data), size);
}

void TComponentStreamWriter::WriteText(StringView text) {
  const RawByteString utf8 = EncodeText(text, TTextEncoding::UTF8, false);
  const auto size = static_cast<std::uint32_t>(utf8.size());
  Raw(&size, sizeof size);
  bytes_ += utf8;
}

void TComponentStreamWriter::Property(std::uint8_t kind, StringView name) {
  Byte(kind);
  WriteText(name);
}

// The flag makes the end mark appear once: the first child closes the list, and later children and
// End find it closed. Properties of a component must therefore be written before its first child.
void TComponentStreamWriter::CloseProperties() {
  if (!open_.empty() && open_.back()) {
    Byte(kEnd);
    open_.back() = false;
  }
}

// Only the outermost component writes the signature. Any other first ends its parent's property
// list, if still open, and announces itself with a child marker.
TComponentStreamWriter& TComponentStreamWriter::Begin(StringView className, StringView name) {
  if (open_.empty()) {
    Raw(kSignature, 4);
  } else {
    CloseProperties();
    Byte(kMore);
  }
  WriteText(className);
  WriteText(name);
  open_.push_back(true);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Int(StringView name, std::int32_t value) {
  Property(kInt, name);
  Raw(&value, sizeof value);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Int64(StringView name, std::int64_t value) {
  Property(kInt64, name);
  Raw(&value, sizeof value);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Float(StringView name, double value) {
  Property(kDouble, name);
  Raw(&value, sizeof value);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Text(StringView name, StringView value) {
  Property(kText, name);
  WriteText(value);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Boolean(StringView name, bool value) {
  Property(value ? kTrue : kFalse, name);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Ident(StringView name, StringView member) {
  Property(kIdent, name);
  WriteText(member);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::SetOf(StringView name, StringView members) {
  Property(kSet, name);
  WriteText(members);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Handler(StringView name, StringView handler) {
  Property(kHandler, name);
  WriteText(handler);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::Collection(StringView name) {
  Property(kCollection, name);
  return *this;
}

// Collections leave the stack alone: until EndItem, properties belong to the item, and after
// EndCollection they belong to the open component again.
TComponentStreamWriter& TComponentStreamWriter::Item() {
  Byte(kMore);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::EndItem() {
  Byte(kEnd);
  return *this;
}

TComponentStreamWriter& TComponentStreamWriter::EndCollection() {
  Byte(kEnd);
  return *this;
}

// Needs an open component. One without properties or children ends in two zero bytes, the first
// for the properties and the second for the children.
TComponentStreamWriter& TComponentStreamWriter::End() {
  CloseProperties();
  Byte(kEnd);  // no more children
  open_.pop_back();
  return *this;
}
