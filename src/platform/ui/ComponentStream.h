#pragma once
// Component streams: the binary form of a component and the components it holds, as form
// resources store them. Layout (integers little-endian):
//
//   stream     := "DZC1" component
//   component  := text ClassName, text Name, property* 0x00, (0x01 component)* 0x00
//   property   := kind (1 byte, not 0), text Name, value of the kind
//   kinds      := 1 Int32 | 2 Int64 | 3 Double (IEEE 754) | 4 text | 5 False | 6 True
//                 | 7 enumeration member (text) | 8 set members (text "a,b") | 9 handler (text)
//                 | 10 collection: (0x01 property* 0x00)* 0x00
//   text       := uint32 byte count, UTF-8 bytes
//
// A property name may be a dotted path through object properties ("Font.Size"). Properties
// are set through the published-property registry; children are found among the root's
// components by name (an earlier level made them) or created through the class registry, and a
// control is put into the windowed control that holds it in the stream. Handlers are bound only
// when the root's class (or a registered ancestor) publishes them.
//
// The stream is outside data: nesting, counts and texts are capped, every count is checked
// against the bytes left, and anything malformed or unknown is a read error.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

DARUZ_DECLARE_EXCEPTION(EClassNotFound, EReadError);

struct TComponentStreamLimits {
  int MaxDepth = 32;            // nesting of components (the root is depth 0)
  int MaxComponents = 4096;     // components of one stream, the root included
  int MaxProperties = 4096;     // properties of one component or collection item
  int MaxItems = 4096;          // items of one collection
  std::uint32_t MaxText = 1u << 20;  // bytes of one text
};

// Reads a component stream from the stream's position into root. Components that were not
// loading yet are marked loading and appended to loaded (root first when it was not loading),
// for the caller to tell them Loaded once every level is read. Raises EReadError (or a
// property or component error) for malformed or unknown content; what was read before stays.
void ReadComponentStream(TStream& stream, TComponent* root, std::vector<TComponent*>& loaded,
                         const TComponentStreamLimits& limits = TComponentStreamLimits());

// Writes a component stream (tests and the resource packer).
class TComponentStreamWriter {
 public:
  // Opens a component: the root first, then children of the open component.
  TComponentStreamWriter& Begin(StringView className, StringView name);
  TComponentStreamWriter& Int(StringView name, std::int32_t value);
  TComponentStreamWriter& Int64(StringView name, std::int64_t value);
  TComponentStreamWriter& Float(StringView name, double value);
  TComponentStreamWriter& Text(StringView name, StringView value);
  TComponentStreamWriter& Boolean(StringView name, bool value);
  TComponentStreamWriter& Ident(StringView name, StringView member);
  TComponentStreamWriter& SetOf(StringView name, StringView members);
  TComponentStreamWriter& Handler(StringView name, StringView handler);
  // A collection property: items, each with its properties, then EndCollection.
  TComponentStreamWriter& Collection(StringView name);
  TComponentStreamWriter& Item();
  TComponentStreamWriter& EndItem();
  TComponentStreamWriter& EndCollection();
  // Closes the open component.
  TComponentStreamWriter& End();
  // The bytes written so far (complete once every Begin has its End).
  const RawByteString& Bytes() const { return bytes_; }

 private:
  void Byte(std::uint8_t b) { bytes_.push_back(static_cast<char>(b)); }
  void Raw(const void* data, std::size_t size);
  void WriteText(StringView text);
  void Property(std::uint8_t kind, StringView name);
  void CloseProperties();

  RawByteString bytes_;
  // One entry per open component: whether its property list is still open.
  std::vector<bool> open_;
};
