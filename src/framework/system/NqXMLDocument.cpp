/*
 * Reads, holds and writes XML documents as a tree of nodes with attributes. Loading takes bytes
 * one at a time, splits them into text and tag texts, has ParseTag take each tag apart, and keeps
 * a stack of open elements; saving walks the tree with a stack of its own. Each node owns its
 * child nodes, while node texts lie in one string space shared by the process, the node holding a
 * handle. The document's encoding name selects the escape rule used in both directions. Deep trees
 * are walked with loops instead of recursion, so nesting does not use up the call stack.
 */
#include "framework/system/NqXMLDocument.h"

#include <algorithm>
#include <cstring>

#include "framework/system/NqBufferedStreams.h"
#include "framework/system/NqStringSpace.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

[[noreturn]] void RaiseIndex(int index) {
  throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

// HTML 4 entity names of the characters 160 to 255.
const char16_t* const kLatin1Entities[96] = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",
    u"uml",    u"copy",   u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",
    u"deg",    u"plusmn", u"sup2",   u"sup3",   u"acute",  u"micro",  u"para",   u"middot",
    u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12", u"frac34", u"iquest",
    u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",
    u"ETH",    u"Ntilde", u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",
    u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",  u"Uuml",   u"Yacute", u"THORN",  u"szlig",
    u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",  u"aelig",  u"ccedil",
    u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide",
    u"oslash", u"ugrave", u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml",
};

bool IsAsciiAlnum(Char c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Characters of tag and attribute names.
bool IsNameChar(Char c) {
  return c == u'-' || c == u'.' || c == u':' || c == u'_' || IsAsciiAlnum(c);
}

// Characters that the Windows-1252 rule writes as they are.
bool IsPlainWin(Char c) {
  // Leaves out the ampersand, both angle brackets, the backslash, control characters and codes
  // above "~". Both quote characters pass, which is why EncodeAttribute replaces them afterwards.
  return (c >= u' ' && c <= u'%') || (c >= u'\'' && c <= u';') || c == u'=' ||
         (c >= u'?' && c <= u'[') || (c >= u']' && c <= u'~');
}

// Texts are Windows-1252 texts, as the documents' bytes are: a character's code in a numeric
// reference is its byte in that code page ("€" is 128), and so is a byte read.
Char AnsiChar(std::uint8_t byte) {
  // Built once from all 256 byte values; indexing by byte relies on the conversion giving one
  // character per byte.
  static const String table = [] {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return Win1252ToString(bytes);
  }();
  return table[byte];
}

// The code page byte of c; characters outside the code page keep their own code.
std::uint32_t AnsiCode(Char c) {
  if (c < 0x80) return c;
  const RawByteString b = StringToWin1252(StringView(&c, 1));
  const auto byte = static_cast<std::uint8_t>(b[0]);
  // The byte counts only if it converts back to c. "€" gives 128 and back; "Ω" has no place in the
  // code page and keeps its own code, 937.
  return AnsiChar(byte) == c ? byte : c;
}

// Elements nested deeper than this are refused when reading. Writing indents
// no deeper than this either, so a deeper tree built by code writes lines of
// bounded length: its output stays linear in its size.
constexpr int kMaxDepth = 512;

enum class Rule { ISO, Win, None };

// ISO is the fallback: an empty or unknown encoding name gets the named-entity rule too.
Rule RuleOf(StringView encoding) {
  if (SameText(encoding, u"Windows-1252")) return Rule::Win;
  if (SameText(encoding, u"None")) return Rule::None;
  return Rule::ISO;
}

// The string space of every node text; created at first use, its file deleted at exit.
TNqStringSpace& StringSpace() {
  static TNqStringSpace space;
  return space;
}

// One tag text (between "<" and ">") taken apart.
struct ParsedTag {
  // The flags combine: the text "a" is opening, "/a" closing, "a/" both. A system text ends up
  // opening and closing at once; a comment is closing without being opening, and keeps no name.
  String name;
  std::vector<std::pair<String, String>> attributes;
  bool opening = false;
  bool closing = false;
  bool system = false;
  bool comment = false;
};

void SkipBlanks(StringView t, std::size_t& p) {
  while (p < t.size() && (t[p] == u'\n' || t[p] == u'\r' || t[p] == u' ')) ++p;
}

String ReadName(StringView t, std::size_t& p) {
  const std::size_t start = p;
  while (p < t.size() && IsNameChar(t[p])) ++p;
  return String(t.substr(start, p - start));
}

bool IsQuote(Char c) { return c == u'"' || c == u'\''; }

ParsedTag ParseTag(StringView t, const TNqXMLDocument& doc) {
  // p moves once from left to right: the leading mark, the name, the attributes, then the closing
  // mark. Attribute reading stops at the first character that cannot belong to a name, so "/" or
  // "?" is left for the tests at the end.
  ParsedTag tag;
  std::size_t p = 0;
  SkipBlanks(t, p);
  if (p < t.size() && t[p] == u'?') {
    tag.system = tag.opening = true;
    ++p;
  } else if (p < t.size() && t[p] == u'/') {
    tag.closing = true;
    ++p;
  } else if (p < t.size() && (t[p] == u'!' || t[p] == u'-')) {
    tag.comment = true;
    for (int i = 0; i < 3 && p < t.size() && (t[p] == u'!' || t[p] == u'-'); ++i) ++p;
  } else {
    tag.opening = true;
  }

  if (!tag.comment) {
    tag.name = ReadName(t, p);
    if (tag.name.empty()) throw Exception(u"Missing tag name");
    if (tag.system && !SameText(tag.name, u"xml") && !SameText(tag.name, u"xml-stylesheet"))
      throw Exception(u"System tag is invalid");

    while (true) {
      SkipBlanks(t, p);
      String name = ReadName(t, p);
      if (name.empty()) break;
      SkipBlanks(t, p);
      if (p < t.size() && (t[p] == u'=' || t[p] == u'\'')) {
        ++p;
        SkipBlanks(t, p);
        const std::size_t start = p;
        if (p < t.size() && IsQuote(t[p])) {
          // The value ends at the quote that opened it, so an apostrophe inside a double-quoted
          // value (or the reverse) does not cut it short.
          const Char open = t[p];
          std::size_t q = p + 1;
          while (q < t.size() && t[q] != open) ++q;
          if (q >= t.size()) throw Exception(u"Unterminated string");
          p = q + 1;
        } else {
          while (p < t.size() && t[p] != u' ' && t[p] != u'/') ++p;
        }
        // A quoted value still has its quotes here. They come off after decoding, one from each
        // end, so a quote written as a reference inside them stays. Decoding follows the
        // document's current encoding, which during a load is "None" until the declaration has
        // been read.
        String value = doc.Decode(t.substr(start, p - start));
        if (!value.empty() && IsQuote(value.front())) value.erase(0, 1);
        if (!value.empty() && IsQuote(value.back())) value.pop_back();
        tag.attributes.emplace_back(std::move(name), std::move(value));
      } else {
        tag.attributes.emplace_back(std::move(name), String());
      }
    }
  }

  if (p < t.size() && t[p] == u'/') tag.closing = true;

  if (tag.comment) {
    if (t.size() < 2 || t[t.size() - 2] != u'-') throw Exception(u"Unclosed comment tag");
    tag.closing = true;
  } else if (tag.system) {
    if (p >= t.size() || t[p] != u'?') throw Exception(u"Unclosed system tag");
    tag.closing = true;
  }
  return tag;
}

// Trims tab, LF, CR, character 26 and spaces from both ends.
String TrimPending(StringView s) {
  // Inner blanks and line breaks stay. A stretch of indentation between two elements becomes
  // empty, so it adds no text to a node.
  auto blank = [](Char c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == 26 || c == u' ';
  };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return String(s.substr(b, e - b));
}

// Removes every occurrence of what (ignoring case).
String RemoveAllText(StringView s, StringView what) {
  return StringReplace(s, what, u"", rfReplaceAll | rfIgnoreCase);
}

}  // namespace

// ---------------------------------------------------------------- attributes

TNqXMLAttribute* TNqXMLAttributeList::Get(int index) const {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  return fItems[static_cast<std::size_t>(index)].get();
}

// The first match wins. Add does not look for an existing name, so a list filled by Add can hold a
// name twice, and then the later one is not found here.
TNqXMLAttribute* TNqXMLAttributeList::Find(StringView Name) const {
  for (const auto& a : fItems)
    if (SameText(a->Name, Name)) return a.get();
  return nullptr;
}

String TNqXMLAttributeList::GetValues(StringView Name) const {
  const TNqXMLAttribute* a = Find(Name);
  return a ? a->Value : String();
}

void TNqXMLAttributeList::SetValues(StringView Name, const String& Value) {
  if (TNqXMLAttribute* a = Find(Name))
    a->Value = Value;
  else
    Add(String(Name), Value);
}

TNqXMLAttribute* TNqXMLAttributeList::Add(const String& Name, const String& Value) {
  auto a = std::make_unique<TNqXMLAttribute>();
  a->Name = Name;
  a->Value = Value;
  fItems.push_back(std::move(a));
  return fItems.back().get();
}

void TNqXMLAttributeList::AddStrings(const TStrings& Strings) {
  for (int i = 0; i < Strings.Count(); ++i) {
    const String line = Strings.Get(i);
    // Splits at the first "=", so "a=b=c" gives the name "a" and the value "b=c".
    const std::size_t eq = line.find(u'=');
    if (eq == String::npos)
      Add(line, String());
    else
      Add(line.substr(0, eq), line.substr(eq + 1));
  }
}

// ---------------------------------------------------------------- node list

TNqXMLNode* TNqXMLNodeList::GetNodes(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndex(Index);
  return fItems[static_cast<std::size_t>(Index)].get();
}

void TNqXMLNodeList::Append(std::unique_ptr<TNqXMLNode> node) { fItems.push_back(std::move(node)); }

// Hands ownership to the caller and closes the gap, keeping the order of the others. A node that
// is not in the list gives null.
std::unique_ptr<TNqXMLNode> TNqXMLNodeList::Extract(TNqXMLNode* node) {
  for (auto it = fItems.begin(); it != fItems.end(); ++it) {
    if (it->get() == node) {
      std::unique_ptr<TNqXMLNode> owned = std::move(*it);
      fItems.erase(it);
      return owned;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- node

TNqXMLNode::TNqXMLNode() = default;

// With a parent, the parent's list takes ownership of this object at once, so it must have been
// created with new and no other owner may hold it. Without a parent the creator owns it.
TNqXMLNode::TNqXMLNode(TNqXMLNode* Parent, const String& TagName) : fTagName(TagName) {
  if (Parent != nullptr) {
    fParent = Parent;
    fDocument = Parent->fDocument;
    Parent->Children().Append(std::unique_ptr<TNqXMLNode>(this));
  }
}

// Every descendant is moved into one list, and each is stripped of its children and parent before
// it is freed. Its own destructor then finds nothing to walk, so destructors do not nest with the
// depth of the tree.
TNqXMLNode::~TNqXMLNode() {
  fDestroying = true;
  // Flattens the subtree before freeing it, so that no depth of nesting can exhaust the stack.
  std::vector<std::unique_ptr<TNqXMLNode>> pending;
  if (fChildren) pending = std::move(fChildren->fItems);
  while (!pending.empty()) {
    std::unique_ptr<TNqXMLNode> node = std::move(pending.back());
    pending.pop_back();
    node->fDestroying = true;
    if (node->fChildren)
      for (auto& child : node->fChildren->fItems) pending.push_back(std::move(child));
    node->fChildren.reset();
    node->fParent = nullptr;
  }
  fChildren.reset();
  fAttributes.reset();
  // A node deleted directly is still held by its parent's list. Releasing the pointer there keeps
  // it from being freed a second time.
  if (fParent != nullptr && !fParent->fDestroying && fParent->fChildren)
    (void)fParent->fChildren->Extract(this).release();  // being freed already: only unlink
}

String TNqXMLNode::Text() const {
  String text;
  // Fetched from the string space on each call, so a caller that needs the text twice does better
  // to keep it.
  StringSpace().Get(fTextHandle, text);
  return text;
}

void TNqXMLNode::SetText(const String& Value) { StringSpace().Put(fTextHandle, Value); }

// Creates the list on first use, so leaf nodes need none. HasChildren tests without creating it.
TNqXMLNodeList& TNqXMLNode::Children() {
  if (!fChildren) fChildren = std::make_unique<TNqXMLNodeList>();
  return *fChildren;
}

TNqXMLAttributeList& TNqXMLNode::Attributes() {
  if (!fAttributes) fAttributes = std::make_unique<TNqXMLAttributeList>();
  return *fAttributes;
}

// Skips a node that already has this document, and its whole subtree with it. That relies on a
// subtree sharing the document of its top node.
void TNqXMLNode::SetDocument(TNqXMLDocument* Value) {
  std::vector<TNqXMLNode*> pending{this};
  while (!pending.empty()) {
    TNqXMLNode* node = pending.back();
    pending.pop_back();
    if (node->fDocument == Value) continue;
    node->fDocument = Value;
    if (node->fChildren)
      for (auto& child : node->fChildren->fItems) pending.push_back(child.get());
  }
}

// The checks come before the first change, so a refused move leaves the tree as it was. A move
// places the node last among its new siblings; naming the present parent again changes nothing,
// not even the position.
void TNqXMLNode::SetParent(TNqXMLNode* Value) {
  if (Value == fParent) return;
  if (fDocument != nullptr && fDocument->Nodes() == this)
    throw EInvalidOperation(u"The root of a document cannot be moved");
  for (TNqXMLNode* p = Value; p != nullptr; p = p->fParent)
    if (p == this) throw EInvalidOperation(u"A node cannot be its own ancestor");
  std::unique_ptr<TNqXMLNode> self;
  if (fParent != nullptr && fParent->fChildren) self = fParent->fChildren->Extract(this);
  if (!self) self.reset(this);  // a free-standing node: its new parent takes it over
  fParent = Value;
  if (Value == nullptr) {
    (void)self.release();  // detached: the caller owns it now
    return;
  }
  // A node keeps no pointer to a document it has left, so it cannot outlive it.
  if (Value->fDocument != nullptr) SetDocument(Value->fDocument);
  Value->Children().Append(std::move(self));
}

TNqXMLNode* TNqXMLNode::NewChild(const String& TagName) {
  auto* child = new TNqXMLNode(this, TagName);  // owned by this node's children
  child->SetDocument(fDocument);
  return child;
}

// TagName is a path: "cliente.nome" looks for cliente here, then for nome inside it, taking the
// first match at each level. With CanCreate, missing segments are added on the way down. The dot
// always separates, so an element whose own name contains one has to be looked up with FindChild.
TNqXMLNode* TNqXMLNode::ChildByName(const String& TagName, bool CanCreate) {
  if (TagName.empty()) return nullptr;
  TNqXMLNode* node = this;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = TagName.find(u'.', start);
    const String segment = TagName.substr(start, dot == String::npos ? String::npos : dot - start);
    TNqXMLNode* next = node->FindChild(segment);
    if (next == nullptr) {
      if (!CanCreate) return nullptr;
      next = node->NewChild(segment);
    }
    node = next;
    if (dot == String::npos) return node;
    start = dot + 1;
  }
}

// A missing element and an empty one both give an empty text; the lookup creates nothing.
String TNqXMLNode::GetChildText(const String& TagName) {
  TNqXMLNode* child = ChildByName(TagName, false);
  return child ? child->Text() : String();
}

void TNqXMLNode::SetChildText(const String& TagName, const String& Value) {
  if (TNqXMLNode* child = ChildByName(TagName, true)) child->SetText(Value);
}

// Empties the node in place: it keeps its tag name, parent and document.
void TNqXMLNode::Clear() {
  fTextHandle = 0;
  if (fChildren) {
    // Unlinked first so that the children do not look for themselves in the list.
    std::vector<std::unique_ptr<TNqXMLNode>> gone = std::move(fChildren->fItems);
    fChildren->fItems.clear();
    for (auto& child : gone) child->fParent = nullptr;
  }
  if (fAttributes) fAttributes->Clear();
}

TNqXMLNode* TNqXMLNode::FindChild(StringView Name) const {
  if (!fChildren) return nullptr;
  for (const auto& child : fChildren->fItems)
    if (SameText(child->fTagName, Name)) return child.get();
  return nullptr;
}

bool TNqXMLNode::HasChildren() const { return fChildren && fChildren->Count() > 0; }
bool TNqXMLNode::HasAttributes() const { return fAttributes && fAttributes->Count() > 0; }

// ---------------------------------------------------------------- document

TNqXMLDocument::TNqXMLDocument(TComponent* AOwner)
    : TComponent(AOwner),
      fNodes(std::make_unique<TNqXMLNode>()),
      fVersion(u"1.0"),
      fEncoding(u"Windows-1252"),
      FGenerateEmptyTag(true) {
  // The root node has no name and is not written itself; the document's elements are its children.
  fNodes->SetDocument(this);
}

TNqXMLDocument::~TNqXMLDocument() { fNodes.reset(); }

String TNqXMLDocument::Encode(StringView Text) const {
  switch (RuleOf(fEncoding)) {
    case Rule::Win: return EncodeWin(Text);
    case Rule::None: return String(Text);
    case Rule::ISO: break;
  }
  return EncodeISO(Text);
}

String TNqXMLDocument::Decode(StringView Text) const {
  switch (RuleOf(fEncoding)) {
    case Rule::Win: return DecodeWin(Text);
    case Rule::None: return String(Text);
    case Rule::ISO: break;
  }
  return DecodeISO(Text);
}

// Works in one pass, so the ampersand of a reference it has just written is not escaped again.
// Character 233 takes entry 73 and becomes the reference named eacute; characters above 255 pass
// unchanged.
String TNqXMLDocument::EncodeISO(StringView Text) {
  String out;
  out.reserve(Text.size());
  for (const Char c : Text) {
    if (c == u'&')
      out += u"&amp;";
    else if (c == u'>')
      out += u"&gt;";
    else if (c == u'<')
      out += u"&lt;";
    else if (c >= 160 && c <= 255) {
      out += u'&';
      out += kLatin1Entities[c - 160];
      out += u';';
    } else {
      out += c;
    }
  }
  return out;
}

String TNqXMLDocument::DecodeISO(StringView Text) {
  String out;
  out.reserve(Text.size());
  std::size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] != u'&') {
      out += Text[i++];
      continue;
    }
    std::size_t j = i + 1;
    while (j < Text.size() && IsAsciiAlnum(Text[j])) ++j;
    if (j < Text.size() && Text[j] == u';') ++j;
    // The reference runs from the ampersand through a semicolon if there is one. Without it
    // nothing matches and the text is copied as it stands, as in "AT&T". Names must match exactly,
    // since Eacute and eacute are different characters.
    const StringView ref = Text.substr(i, j - i);
    Char decoded = 0;
    if (ref == u"&amp;")
      decoded = u'&';
    else if (ref == u"&gt;")
      decoded = u'>';
    else if (ref == u"&lt;")
      decoded = u'<';
    else if (ref.size() > 2 && ref.back() == u';') {
      const StringView name = ref.substr(1, ref.size() - 2);
      for (int k = 0; k < 96; ++k)
        if (name == kLatin1Entities[k]) decoded = static_cast<Char>(160 + k);
    }
    if (decoded != 0)
      out += decoded;
    else
      out += ref;
    i = j;
  }
  return out;
}

// Line breaks become references too, so the trimming done on loading cannot remove them.
String TNqXMLDocument::EncodeWin(StringView Text) {
  String out;
  out.reserve(Text.size());
  for (const Char c : Text) {
    if (IsPlainWin(c)) {
      out += c;
    } else {
      out += u"&#";
      out += IntToStr(AnsiCode(c));
      out += u';';
    }
  }
  return out;
}

// Handles decimal references alone; named ones stay as text. Code 128 gives "€" through the code
// page, 937 is taken as the character itself, and 128512 becomes the pair D83D, DE00.
String TNqXMLDocument::DecodeWin(StringView Text) {
  String out;
  out.reserve(Text.size());
  std::size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] == u'&' && i + 1 < Text.size() && Text[i + 1] == u'#') {
      std::size_t j = i + 2;
      std::uint32_t code = 0;
      bool tooBig = false;
      while (j < Text.size() && IsDigit(Text[j])) {
        code = code * 10 + (Text[j] - u'0');
        if (code > 0x10FFFF) {
          tooBig = true;
          code = 0x110000;  // keeps the arithmetic bounded while the digits run on
        }
        ++j;
      }
      // A reference beyond the last code point stays as it is.
      if (j > i + 2 && j < Text.size() && Text[j] == u';' && !tooBig) {
        if (code < 0x100) {
          out += AnsiChar(static_cast<std::uint8_t>(code));
        } else if (code < 0x10000) {
          out += static_cast<Char>(code);
        } else {
          code -= 0x10000;
          out += static_cast<Char>(0xD800 + (code >> 10));
          out += static_cast<Char>(0xDC00 + (code & 0x3FF));
        }
        i = j + 1;
        continue;
      }
    }
    out += Text[i++];
  }
  return out;
}

namespace {

// The value of an attribute as written: the document's rule, and under Windows-1252 also the
// quote characters as references, so that the value reads back whole.
String EncodeAttribute(const TNqXMLNode& node, StringView value) {
  const TNqXMLDocument* doc = node.Document();
  if (doc == nullptr) return String(value);
  String out = doc->Encode(value);
  if (RuleOf(doc->Encoding()) == Rule::Win) {
    // Done after Encode, which would otherwise escape the ampersands of these references.
    out = StringReplace(out, u"\"", u"&#34;", rfReplaceAll);
    out = StringReplace(out, u"'", u"&#39;", rfReplaceAll);
  }
  return out;
}

// Two spaces per level, up to the reader's depth limit.
void WriteIndent(TNqBufferedStreamWriter& w, int level) {
  static const std::string spaces(static_cast<std::size_t>(kMaxDepth) * 2, ' ');
  // Level 600 writes the same 1024 spaces as level 512.
  w.Write(spaces.data(), std::min(level, kMaxDepth) * 2);
}

}  // namespace

void TNqXMLDocument::SaveToStream(TStream* Stream) {
  TNqBufferedStreamWriter w(Stream);
  w.Write(u"<?xml version=\"" + fVersion + u"\" ");
  if (!SameText(fEncoding, u"None")) w.Write(u"encoding=\"" + fEncoding + u"\"");
  w.Writeln(u" ?>");

  // Depth-first with an explicit stack: the closing part of an element is written when its
  // frame comes back to the top.
  struct Frame {
    TNqXMLNode* node;
    int level;
    int next;  // next child to write
    bool isLong;
    bool content;
  };
  std::vector<Frame> stack;
  // Writes the start of an element with its text, and pushes a frame if an end tag must follow.
  // Elements left out or written as empty tags push nothing, so the loop below goes straight on to
  // the next sibling.
  auto open = [&](TNqXMLNode* node, int level) {
    const String text = node->Document() ? node->Document()->Encode(node->Text()) : node->Text();
    const bool children = node->HasChildren();
    // The length is that of the escaped text. Eleven "é" under Windows-1252 make 66 characters and
    // go on a line of their own; ten make 60 and stay beside the tag. The added line breaks are
    // trimmed off on loading.
    const bool isLong = text.size() > 60 || children;
    const bool content = !text.empty() || children;
    // Looks at the node alone: a parent whose children are all left out is still written, with its
    // start and end tags.
    if (!FGenerateEmptyTag && !children && !node->HasAttributes() && text.empty()) return;
    WriteIndent(w, level);
    w.Write(u"<");
    w.Write(node->TagName());
    if (node->HasAttributes()) {
      TNqXMLAttributeList& attrs = node->Attributes();
      for (int i = 0; i < attrs.Count(); ++i) {
        const TNqXMLAttribute* a = attrs.Get(i);
        w.Write(u" " + a->Name + u"=\"" + EncodeAttribute(*node, a->Value) + u"\"");
      }
    }
    if (!content) {
      w.Writeln(u"/>");
      return;
    }
    w.Write(u">");
    if (isLong) w.Write(u"\r\n");
    if (!text.empty()) {
      w.Write(text);
      if (isLong) w.Write(u"\r\n");
    }
    stack.push_back({node, level, 0, isLong, content});
  };

  TNqXMLNode* root = fNodes.get();
  if (root->HasChildren())
    for (int i = 0; i < root->Children().Count(); ++i) {
      open(root->Children().GetNodes(i), 0);
      while (!stack.empty()) {
        Frame& f = stack.back();
        // The top frame stays until its children run out; next remembers where to resume.
        if (f.node->HasChildren() && f.next < f.node->Children().Count()) {
          TNqXMLNode* child = f.node->Children().GetNodes(f.next++);
          open(child, f.level + 1);  // may grow the stack: f is not used after this
          continue;
        }
        // A short element ends on the line it began on, so it gets no indent here.
        if (f.isLong) WriteIndent(w, f.level);
        w.Writeln(u"</" + f.node->TagName() + u">");
        stack.pop_back();
      }
    }
  // Passes on what is still buffered, so that Text() finds the complete document in its stream.
  w.Flush();
}

void TNqXMLDocument::SaveToFile(StringView FileName) {
  SaveStreamToFile(FileName, [this](TStream& stream) { SaveToStream(&stream); });
}

void TNqXMLDocument::LoadFromFile(StringView FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(&stream);
}

String TNqXMLDocument::Text() {
  TStringStream stream;
  SaveToStream(&stream);
  return Win1252ToString(stream.DataString());
}

void TNqXMLDocument::SetText(StringView Value) {
  TStringStream stream(StringToWin1252(Value));
  LoadFromStream(&stream);
}

void TNqXMLDocument::LoadFromStream(TStream* Stream) {
  // Until a declaration names an encoding, texts and attribute values are taken as they stand, the
  // declaration's own values included. Elements read are added after those the root already holds.
  fEncoding = u"None";
  TNqBufferedStreamReader r(Stream);
  auto next = [&r]() -> int {
    unsigned char byte;
    return r.Read(&byte, 1) == 1 ? byte : -1;
  };
  String pending;

  // The open elements, the root first, each with the text read into it so far. A text goes to
  // the string space once, when its element closes (or the load ends or fails): appending to
  // a stored text rewrites it whole, so mixed content stored piece by piece would write the
  // space file quadratically in the input.
  struct Open {
    TNqXMLNode* node;
    String text;
  };
  std::vector<Open> open{{fNodes.get(), String()}};
  auto store = [](Open& o) {
    if (o.text.empty()) return;
    o.node->SetText(o.node->Text() + o.text);
    o.text.clear();
  };
  auto flush = [&]() {
    // Trimming comes before decoding, so blanks written as references are kept as text.
    open.back().text += Decode(TrimPending(pending));
    pending.clear();
  };

  try {
    while (true) {
      int c = next();
      if (c < 0) {
        // Input may end only when the root alone is left open.
        if (open.size() == 1) break;
        throw Exception(u"Unclosed tag " + open.back().node->TagName());
      }
      if (c != '<') {
        pending += AnsiChar(static_cast<std::uint8_t>(c));
        continue;
      }

      String tagText;
      while ((c = next()) >= 0) {
        if (c == '>') {
          // A closing angle bracket inside a comment or CDATA section belongs to its text. It ends
          // the section only if the text so far ends with "--" or "]]".
          const bool inCData = StartsText(u"![CDATA[", tagText) && !EndsStr(u"]]", tagText);
          const bool inComment = StartsStr(u"!--", tagText) && !EndsStr(u"--", tagText);
          if (!inCData && !inComment) break;
        }
        tagText += AnsiChar(static_cast<std::uint8_t>(c));
      }

      if (StartsText(u"![CDATA[", tagText)) {
        pending = RemoveAllText(RemoveAllText(tagText, u"![CDATA["), u"]]");
        continue;
      }

      const ParsedTag tag = ParseTag(tagText, *this);
      if (tag.comment) continue;
      if (tag.system && SameText(tag.name, u"xml") && !tag.attributes.empty()) {
        auto value = [&](StringView name) {
          for (const auto& a : tag.attributes)
            if (SameText(a.first, name)) return a.second;
          return String();
        };
        fVersion = value(u"version");
        String encoding = value(u"encoding");
        // The second spelling is tried when the first is absent or empty.
        fEncoding = encoding.empty() ? value(u"enconding") : encoding;
        continue;
      }
      if (tag.opening) {
        // Text read before this tag belongs to the parent, so it is added there before the child
        // becomes the innermost element.
        flush();
        // open counts the root too, so at size 513 there are 512 open elements and one more is
        // refused.
        if (open.size() > static_cast<std::size_t>(kMaxDepth))
          throw Exception(u"Tag " + tag.name + u" nested deeper than " + IntToStr(kMaxDepth) +
                          u" levels");
        TNqXMLNode* child = open.back().node->NewChild(tag.name);
        for (const auto& a : tag.attributes) child->Attributes().Add(a.first, a.second);
        open.push_back({child, String()});
      }
      if (tag.closing) {
        flush();
        TNqXMLNode* current = open.back().node;
        // The root is not closed by a tag; size 1 means an end tag came with no element open. For
        // a tag that opens and closes at once, the name is that of the element just pushed, so it
        // matches.
        if (!SameText(tag.name, current->TagName()) || open.size() == 1)
          throw Exception(u"Unclosed tag " + current->TagName());
        store(open.back());
        open.pop_back();
      }
    }
  } catch (...) {
    // The tree keeps what was read before the failure, texts included.
    try {
      for (Open& o : open) store(o);
    } catch (...) {  // the failure that stopped the load is the one to report
    }
    throw;
  }
  store(open.front());
}
