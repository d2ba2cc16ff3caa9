#pragma once
// An XML document from outside as a tree of elements, attributes, texts and comments in
// document order, read from UTF-16 text: an issued fiscal document (NF-e, NFS-e) or the answer
// of a service.
//
// The text is outside data. Reading accepts no DTD (no entities beyond the five predefined ones
// and character references), skips the XML declaration (its encoding is ignored: the text is
// already decoded) and processing instructions, and refuses more than MaxFiscalXmlChars
// characters, elements nested deeper than MaxFiscalXmlDepth, more than MaxFiscalXmlNodes nodes
// (elements, attributes, texts and comments together) and more than MaxFiscalXmlAttributes
// attributes on one element. Texts of white space alone between
// elements are dropped; a CDATA section is a text node of its own.
//
// A document is built by one thread and only read afterwards.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Types.h"

// A text that is not well-formed XML, or one past the caps.
DARUZ_DECLARE_EXCEPTION(EDOMParseError, Exception);
// Reading a node in a way its content does not allow.
DARUZ_DECLARE_EXCEPTION(EXMLDocError, Exception);

// Caps of the reader. The size admits an NF-e or NFS-e carrying a logo of 512,000 bytes as
// hexadecimal text in a comment several times over.
inline constexpr std::size_t MaxFiscalXmlChars = 8u * 1024u * 1024u;
inline constexpr int MaxFiscalXmlDepth = 64;
inline constexpr std::size_t MaxFiscalXmlNodes = 200000;
inline constexpr std::size_t MaxFiscalXmlAttributes = 64;  // of one element

enum class TFiscalXmlNodeType { Element, Text, Comment };

class TFiscalXmlNode {
 public:
  using Attribute = std::pair<String, String>;

  TFiscalXmlNode(TFiscalXmlNodeType type, String nameOrValue);
  ~TFiscalXmlNode();
  TFiscalXmlNode(const TFiscalXmlNode&) = delete;
  TFiscalXmlNode& operator=(const TFiscalXmlNode&) = delete;

  TFiscalXmlNodeType NodeType() const { return type_; }
  // The element's name with its prefix, if any; empty for texts and comments.
  const String& NodeName() const { return name_; }
  // The text of a text node, the body of a comment (between "<!--" and "-->"); empty for
  // elements.
  const String& NodeValue() const { return value_; }
  const std::vector<Attribute>& Attributes() const { return attributes_; }
  // The value of the attribute, "" when absent.
  String GetAttribute(StringView name) const;
  const std::vector<std::unique_ptr<TFiscalXmlNode>>& ChildNodes() const { return children_; }

  // The first child element of that name (letter case significant), or nullptr.
  const TFiscalXmlNode* FindChild(StringView name) const;
  // The first child element of that name, or an empty element standing in for a missing one
  // (so a path of children always leads to an element). The reference lives as long as this
  // node, or for the process.
  const TFiscalXmlNode& Child(StringView name) const;
  // The element's single text content: "" when it has no content, the text when its content is
  // one text node. Anything else raises EXMLDocError
  // "Element "<name>" does not contain a single text node".
  String Text() const;
  // Whether the content is exactly one text node.
  bool HasSingleText() const;

 private:
  friend class FiscalXmlParser;
  TFiscalXmlNodeType type_;
  String name_;
  String value_;
  std::vector<Attribute> attributes_;
  std::vector<std::unique_ptr<TFiscalXmlNode>> children_;
};

class TFiscalXmlDocument {
 public:
  TFiscalXmlDocument();
  ~TFiscalXmlDocument();

  // Replaces the document with the one in xml; EDOMParseError when it is not well-formed or
  // passes a cap (the document is then empty). A byte-order mark at the start is skipped.
  // OnlyXmlChars refuses, as XML 1.0 does, characters and character references outside XML's
  // character range: NUL and the other controls but tab, LF and CR, U+FFFE, U+FFFF and lone
  // surrogates (fiscal documents are read without it).
  void LoadFromText(StringView xml, bool OnlyXmlChars = false);
  // The root element, or nullptr for an empty document.
  const TFiscalXmlNode* DocumentElement() const { return root_; }
  // The top-level nodes (comments and the root element) in document order.
  const std::vector<std::unique_ptr<TFiscalXmlNode>>& ChildNodes() const { return nodes_; }

 private:
  std::vector<std::unique_ptr<TFiscalXmlNode>> nodes_;
  const TFiscalXmlNode* root_ = nullptr;
};
