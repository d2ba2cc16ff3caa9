#pragma once
// The framework's own small XML reader and writer: a document component holding a tree of
// element nodes with attributes and text, written with indentation and read back by a
// forgiving byte-by-byte parser.
//
// Documents are Windows-1252 bytes, and texts are taken as Windows-1252 texts: a byte read is
// that code page's character, and a numeric reference up to 255 names a code page byte
// ("&#128;" is "€"). Encodings are of the document's own making: "Windows-1252" (numeric character references,
// the default), "ISO-8859-1" (named entities; also any unknown name) and "None" (no escaping).
// The reader knows only the predefined entities and numeric references: there is no DTD
// processing and nothing external is ever loaded. Malformed input raises Exception with one
// of "Unclosed tag <name>", "Missing tag name", "System tag is invalid", "Unterminated string",
// "Unclosed comment tag", "Unclosed system tag", and "Tag <name> nested deeper than 512 levels"
// for an element below 512 open ones; the tree keeps what was built before. Lines are indented
// two spaces per level up to level 512 and no further, so that any tree writes in space
// linear in its size.
//
// Node texts are kept out of memory in one process-wide string space (a temporary file deleted
// at exit), so all documents of the process are used from one thread at a time. While reading,
// the texts of the elements still open are held in memory and stored when they close.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

class TStream;
class TStrings;
class TNqXMLDocument;
class TNqXMLNode;

using TNqXMLEncodingProperty = String;

class TNqXMLAttribute {
 public:
  String Name;
  String Value;
};

// Attributes in insertion order; names compare ignoring case.
class TNqXMLAttributeList {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  // EListError "List index out of bounds (%d)" outside 0..Count-1.
  TNqXMLAttribute* Get(int index) const;
  // The first attribute named Name (any case), or nullptr.
  TNqXMLAttribute* Find(StringView Name) const;
  // Its value, or "".
  String GetValues(StringView Name) const;
  // Sets the first attribute of that name, appending one when there is none.
  void SetValues(StringView Name, const String& Value);
  // Appends an attribute (names already present remain).
  TNqXMLAttribute* Add(const String& Name, const String& Value);
  // One attribute per line "name=value", split at the first "="; a line without "=" gives that
  // name and an empty value.
  void AddStrings(const TStrings& Strings);
  void Clear() { fItems.clear(); }

 private:
  std::vector<std::unique_ptr<TNqXMLAttribute>> fItems;
};

// The child nodes of a node, owned.
class TNqXMLNodeList {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  // EListError "List index out of bounds (%d)" outside 0..Count-1.
  TNqXMLNode* GetNodes(int Index) const;
  TNqXMLNode* operator[](int Index) const { return GetNodes(Index); }

 private:
  friend class TNqXMLNode;
  void Append(std::unique_ptr<TNqXMLNode> node);
  // Gives up ownership of node without freeing it (nullptr when not in the list).
  std::unique_ptr<TNqXMLNode> Extract(TNqXMLNode* node);

  std::vector<std::unique_ptr<TNqXMLNode>> fItems;
};

class TNqXMLNode {
 public:
  // A node with no parent and no name: owned by its creator.
  TNqXMLNode();
  // With a parent, the node is appended to (and owned by) the parent's children and takes the
  // parent's document; without one it belongs to its creator.
  TNqXMLNode(TNqXMLNode* Parent, const String& TagName);
  TNqXMLNode(const TNqXMLNode&) = delete;
  TNqXMLNode& operator=(const TNqXMLNode&) = delete;
  // Frees the children and attributes and leaves the parent's children (unless the parent is
  // itself being destroyed).
  ~TNqXMLNode();

  TNqXMLDocument* Document() const { return fDocument; }
  // Sets the document of the node and of its subtree, stopping at nodes that already have it.
  void SetDocument(TNqXMLDocument* Value);
  TNqXMLNode* Parent() const { return fParent; }
  // Moves the node to Value's children (nullptr detaches it; the caller then owns it). A node
  // without parent is taken over by Value (its owner must let it go first). A node moved
  // under a parent of another document takes that document. Moving a document's root, or
  // making a node its own ancestor, raises EInvalidOperation.
  void SetParent(TNqXMLNode* Value);
  const String& TagName() const { return fTagName; }
  void SetTagName(const String& Value) { fTagName = Value; }
  // The text lives in the process-wide string space (Windows-1252: other characters come
  // back as "?"); every set writes a new record there.
  String Text() const;
  void SetText(const String& Value);
  // Created on first use.
  TNqXMLNodeList& Children();
  TNqXMLAttributeList& Attributes();

  // Creates, appends and returns a child (owned by this node) of this node's document.
  TNqXMLNode* NewChild(const String& TagName);
  // Walks a path of names separated by "." (each the first child of that name, any case),
  // creating missing levels when CanCreate; nullptr for a missing level or an empty path.
  TNqXMLNode* ChildByName(const String& TagName, bool CanCreate);
  // The text of ChildByName(TagName, false), or "".
  String GetChildText(const String& TagName);
  // Sets the text of ChildByName(TagName, true).
  void SetChildText(const String& TagName, const String& Value);
  // Empties the text and frees all children and attributes.
  void Clear();
  // The first child with that tag name (any case), or nullptr.
  TNqXMLNode* FindChild(StringView Name) const;
  bool HasChildren() const;
  bool HasAttributes() const;

 private:
  TNqXMLNode* fParent = nullptr;
  TNqXMLDocument* fDocument = nullptr;
  std::unique_ptr<TNqXMLNodeList> fChildren;
  String fTagName;
  std::int64_t fTextHandle = 0;  // in the string space; 0 is the empty text
  std::unique_ptr<TNqXMLAttributeList> fAttributes;
  bool fDestroying = false;
};

class TNqXMLDocument : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqXMLDocument)
  explicit TNqXMLDocument(TComponent* AOwner = nullptr);
  ~TNqXMLDocument() override;

  const String& Version() const { return fVersion; }
  void SetVersion(const String& Value) { fVersion = Value; }
  const TNqXMLEncodingProperty& Encoding() const { return fEncoding; }
  void SetEncoding(const TNqXMLEncodingProperty& Value) { fEncoding = Value; }
  bool GenerateEmptyTag() const { return FGenerateEmptyTag; }
  void SetGenerateEmptyTag(bool Value) { FGenerateEmptyTag = Value; }
  // The root: no parent, no name, never written; its children are the top-level elements.
  TNqXMLNode* Nodes() const { return fNodes.get(); }

  // The whole document as text, one character per byte (Windows-1252).
  String Text();
  // Loads (adds to the tree) the document held in Value.
  void SetText(StringView Value);

  void SaveToStream(TStream* Stream);
  // Creates or overwrites the file; one that cannot be written whole is removed again.
  void SaveToFile(StringView FileName);
  // Adds the document read from the stream to the tree (the tree is not cleared first).
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(StringView FileName);

  // By Encoding (any case): "Windows-1252", "None", otherwise the ISO rule.
  String Encode(StringView Text) const;
  String Decode(StringView Text) const;
  static String EncodeISO(StringView Text);
  static String DecodeISO(StringView Text);
  static String EncodeWin(StringView Text);
  static String DecodeWin(StringView Text);

 private:
  std::unique_ptr<TNqXMLNode> fNodes;
  String fVersion;
  TNqXMLEncodingProperty fEncoding;
  bool FGenerateEmptyTag;
};
