/*
 * Turns XML text into a tree of nodes and answers lookups on that tree. LoadFromText hands the
 * text to a FiscalXmlParser, which walks it from left to right with one position and a stack of
 * the elements still open; new nodes are attached to the element on top of the stack, or to the
 * document's top level when the stack is empty. Syntax errors are raised through Fail while the
 * tree is still held in locals, so a document never shows a half-read tree. Parents own their
 * children; the root and the stack are plain pointers into that tree.
 */
#include "framework/system/FiscalXml.h"

#include "platform/Strings.h"

// An element keeps the string as its name, the other kinds keep it as their value; the field not
// chosen stays empty.
TFiscalXmlNode::TFiscalXmlNode(TFiscalXmlNodeType type, String nameOrValue) : type_(type) {
  (type == TFiscalXmlNodeType::Element ? name_ : value_) = std::move(nameOrValue);
}

TFiscalXmlNode::~TFiscalXmlNode() = default;

String TFiscalXmlNode::GetAttribute(StringView name) const {
  for (const Attribute& a : attributes_)
    if (a.first == name) return a.second;
  return String();
}

const TFiscalXmlNode* TFiscalXmlNode::FindChild(StringView name) const {
  for (const auto& child : children_)
    if (child->type_ == TFiscalXmlNodeType::Element && child->name_ == name) return child.get();
  return nullptr;
}

// A miss gives one shared, nameless element without children, so a chain such as
// Child(u"a").Child(u"b").Text() yields "" when a link is absent.
const TFiscalXmlNode& TFiscalXmlNode::Child(StringView name) const {
  static const TFiscalXmlNode kMissing(TFiscalXmlNodeType::Element, String());
  const TFiscalXmlNode* child = FindChild(name);
  return child ? *child : kMissing;
}

bool TFiscalXmlNode::HasSingleText() const {
  return children_.size() == 1 && children_[0]->type_ == TFiscalXmlNodeType::Text;
}

// Comments count as content: a text beside a comment, or beside a CDATA section, makes two
// children and raises, since adjacent texts are not merged.
String TFiscalXmlNode::Text() const {
  if (children_.empty()) return String();
  if (!HasSingleText()) throw EXMLDocError(u"Element \"%s\" does not contain a single text node", {name_});
  return children_[0]->value_;
}

namespace {

bool IsBlank(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A name ends at the first blank, markup character or NUL; everything else passes, including
// accented letters and the colon of a prefix.
bool IsNameChar(Char c) {
  return !IsBlank(c) && c != u'<' && c != u'>' && c != u'/' && c != u'=' && c != u'"' && c != u'\'' && c != u'&' &&
         c != u'!' && c != u'?' && c != 0;
}

}  // namespace

// Good for one Run: the position and the node count start at zero only on construction.
class FiscalXmlParser {
 public:
  FiscalXmlParser(StringView text, bool onlyXmlChars) : s_(text), onlyXmlChars_(onlyXmlChars) {}

  void Run(std::vector<std::unique_ptr<TFiscalXmlNode>>& top, const TFiscalXmlNode*& root) {
    if (s_.size() > MaxFiscalXmlChars) Fail(u"the document is too large");
    if (onlyXmlChars_) CheckChars();
    // The mark is stepped over, not cut off, so positions in messages still count it.
    if (!s_.empty() && s_[0] == u'\uFEFF') ++i_;
    // Elements whose end tag has not been read yet, outermost first. The pointers stay valid while
    // the owning vectors grow, because only the unique_ptrs move.
    std::vector<TFiscalXmlNode*> open;
    String text;
    while (i_ < s_.size()) {
      if (s_[i_] != u'<') {
        ReadText(text);
        // References are already expanded here, so a blank written as a character reference is
        // treated like a typed one: ignored outside the root, dropped when the whole text is
        // blank.
        if (open.empty()) {
          for (Char c : text)
            if (!IsBlank(c)) Fail(u"text outside the root element");
        } else if (!OnlyBlanks(text)) {
          Add(open.back(), TFiscalXmlNodeType::Text, std::move(text));
        }
        // The text may have been moved from; clearing it gives the next ReadText, which appends, a
        // known empty string.
        text.clear();
        continue;
      }
      // The order of these tests matters: the comment and CDATA markers begin with the same two
      // characters as a DTD and would be refused if that test came first.
      if (Starts(u"<!--")) {
        String body = ReadUntil(4, u"-->");
        Add(open.empty() ? nullptr : open.back(), TFiscalXmlNodeType::Comment, std::move(body), &top);
      } else if (Starts(u"<![CDATA[")) {
        if (open.empty()) Fail(u"CDATA outside the root element");
        Add(open.back(), TFiscalXmlNodeType::Text, ReadUntil(9, u"]]>"));
      } else if (Starts(u"<!")) {
        Fail(u"DTD is prohibited");
      } else if (Starts(u"<?")) {
        ReadUntil(2, u"?>");
        // Nothing is stored, yet the instruction counts towards the node cap.
        Count();
      } else if (Starts(u"</")) {
        i_ += 2;
        const String name = ReadName();
        SkipBlanks();
        Expect(u'>');
        if (open.empty() || open.back()->name_ != name) Fail(u"the end tag does not match the start tag");
        open.pop_back();
      } else {
        ++i_;
        if (open.empty() && root) Fail(u"only one root element is allowed");
        auto element = std::make_unique<TFiscalXmlNode>(TFiscalXmlNodeType::Element, ReadName());
        Count();
        // Ownership moves into the tree below, so the plain pointer is taken first; it serves as
        // root and as the stack entry.
        TFiscalXmlNode* raw = element.get();
        const bool closed = ReadAttributes(*raw);
        if (open.empty()) {
          top.push_back(std::move(element));
          root = raw;
        } else {
          open.back()->children_.push_back(std::move(element));
        }
        if (!closed) {
          // The cap also bounds the recursion when the tree is destroyed, as each node frees its
          // own children.
          if (static_cast<int>(open.size()) >= MaxFiscalXmlDepth) Fail(u"the elements are nested too deeply");
          open.push_back(raw);
        }
      }
    }
    if (!open.empty()) Fail(u"the document ends inside an element");
    if (!root) Fail(u"the document has no root element");
  }

 private:
  [[noreturn]] void Fail(StringView why) const {
    throw EDOMParseError(u"XML error at character %d: %s", {static_cast<std::int64_t>(i_ + 1), String(why)});
  }

  static bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
  }

  // Every character of the text in XML's range; a surrogate only as half of a pair.
  void CheckChars() {
    // i_ itself is the loop counter so that Fail names the offending character; it goes back to 0
    // for the real reading. A lone surrogate falls through to IsXmlChar, whose ranges leave out
    // D800 to DFFF.
    for (i_ = 0; i_ < s_.size(); ++i_) {
      const Char c = s_[i_];
      if (c >= 0xD800 && c <= 0xDBFF && i_ + 1 < s_.size() && s_[i_ + 1] >= 0xDC00 && s_[i_ + 1] <= 0xDFFF) {
        ++i_;
        continue;
      }
      if (!IsXmlChar(c)) Fail(u"a character not allowed in XML");
    }
    i_ = 0;
  }

  void Count() {
    if (++nodes_ > MaxFiscalXmlNodes) Fail(u"the document has too many nodes");
  }

  // A null parent means the top level, and top must then be given.
  void Add(TFiscalXmlNode* parent, TFiscalXmlNodeType type, String value,
           std::vector<std::unique_ptr<TFiscalXmlNode>>* top = nullptr) {
    Count();
    auto node = std::make_unique<TFiscalXmlNode>(type, std::move(value));
    (parent ? parent->children_ : *top).push_back(std::move(node));
  }

  static bool OnlyBlanks(StringView text) {
    for (Char c : text)
      if (!IsBlank(c)) return false;
    return true;
  }

  bool Starts(StringView prefix) const { return s_.substr(i_, prefix.size()) == prefix; }

  void Expect(Char c) {
    if (i_ >= s_.size() || s_[i_] != c) Fail(String(u"'") + c + u"' expected");
    ++i_;
  }

  void SkipBlanks() {
    while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
  }

  // The body between an opening marker of openLength characters and the closing marker; the
  // position moves past the closing marker.
  String ReadUntil(std::size_t openLength, StringView close) {
    const std::size_t start = i_ + openLength;
    // The search starts after the opening marker, so the dashes that open a comment cannot also
    // close it.
    const std::size_t end = s_.find(close, start);
    if (end == StringView::npos) {
      i_ = s_.size();
      Fail(u"the document ends inside a markup");
    }
    i_ = end + close.size();
    return String(s_.substr(start, end - start));
  }

  String ReadName() {
    const std::size_t start = i_;
    while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
    if (i_ == start) Fail(u"a name is expected");
    return String(s_.substr(start, i_ - start));
  }

  // Attributes up to ">" (false) or "/>" (true).
  bool ReadAttributes(TFiscalXmlNode& element) {
    for (;;) {
      const std::size_t before = i_;
      SkipBlanks();
      if (i_ >= s_.size()) Fail(u"the document ends inside a tag");
      if (s_[i_] == u'>') {
        ++i_;
        return false;
      }
      if (Starts(u"/>")) {
        i_ += 2;
        return true;
      }
      // This point follows either the element's name or a closing quote. If no blank was skipped
      // and the tag does not end here, two items touch, as in a="1"b="2".
      if (i_ == before) Fail(u"a blank is expected between attributes");
      String name = ReadName();
      SkipBlanks();
      Expect(u'=');
      SkipBlanks();
      if (i_ >= s_.size() || (s_[i_] != u'"' && s_[i_] != u'\'')) Fail(u"a quoted value is expected");
      const Char quote = s_[i_++];
      String value;
      while (i_ < s_.size() && s_[i_] != quote) {
        if (s_[i_] == u'<') Fail(u"'<' in an attribute value");
        if (s_[i_] == u'&')
          ReadReference(value);
        else
          value += s_[i_++];
      }
      Expect(quote);
      if (FindAttribute(element, name)) Fail(u"a repeated attribute");
      if (element.attributes_.size() >= MaxFiscalXmlAttributes) Fail(u"an element has too many attributes");
      Count();
      element.attributes_.emplace_back(std::move(name), std::move(value));
    }
  }

  static bool FindAttribute(const TFiscalXmlNode& element, StringView name) {
    for (const auto& a : element.Attributes())
      if (a.first == name) return true;
    return false;
  }

  void ReadText(String& out) {
    while (i_ < s_.size() && s_[i_] != u'<') {
      if (s_[i_] == u'&')
        ReadReference(out);
      else
        out += s_[i_++];
    }
  }

  // An entity or character reference at the position, appended to out.
  void ReadReference(String& out) {
    const std::size_t end = s_.find(u';', i_);
    // At most 11 characters may stand between the ampersand and the semicolon; the largest code,
    // #x10FFFF, needs 8, which leaves room for a few leading zeros.
    if (end == StringView::npos || end - i_ > 12) Fail(u"an unterminated reference");
    const StringView ref = s_.substr(i_ + 1, end - i_ - 1);
    static const struct {
      const char16_t* name;
      Char c;
    } kEntities[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& e : kEntities)
      if (ref == e.name) {
        out += e.c;
        i_ = end + 1;
        return;
      }
    if (ref.size() < 2 || ref[0] != u'#') Fail(u"an unknown entity");
    const bool hex = ref[1] == u'x';
    const StringView digits = ref.substr(hex ? 2 : 1);
    if (digits.empty()) Fail(u"an invalid character reference");
    std::uint32_t code = 0;
    for (Char c : digits) {
      int d;
      if (c >= u'0' && c <= u'9')
        d = c - u'0';
      else if (hex && c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
      else if (hex && c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
      else
        Fail(u"an invalid character reference");
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      // Checked after each digit, so the next multiplication by at most 16 cannot overflow 32
      // bits.
      if (code > 0x10FFFF) Fail(u"an invalid character reference");
    }
    // Zero and surrogates are refused in both modes, other characters outside XML's range only
    // with onlyXmlChars_.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || (onlyXmlChars_ && !IsXmlChar(code)))
      Fail(u"an invalid character reference");
    if (code > 0xFFFF) {
      // Splits the code into a surrogate pair: 1F600 less 10000 is F600, whose upper bits give 3D
      // and so D83D, and whose low ten bits give 200 and so DE00.
      code -= 0x10000;
      out += static_cast<Char>(0xD800 + (code >> 10));
      out += static_cast<Char>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<Char>(code);
    }
    i_ = end + 1;
  }

  // A view of the caller's text, which must stay alive during Run; the nodes hold their own
  // copies.
  StringView s_;
  bool onlyXmlChars_;
  std::size_t i_ = 0;
  std::size_t nodes_ = 0;
};

TFiscalXmlDocument::TFiscalXmlDocument() = default;
TFiscalXmlDocument::~TFiscalXmlDocument() = default;

void TFiscalXmlDocument::LoadFromText(StringView xml, bool OnlyXmlChars) {
  // The old tree goes first, and root_ with it, since it points into that tree. Parsing into
  // locals then leaves the document empty when Run raises.
  nodes_.clear();
  root_ = nullptr;
  std::vector<std::unique_ptr<TFiscalXmlNode>> nodes;
  const TFiscalXmlNode* root = nullptr;
  FiscalXmlParser(xml, OnlyXmlChars).Run(nodes, root);
  // Moving the vector leaves the nodes where they are, so root still points at its element.
  nodes_ = std::move(nodes);
  root_ = root;
}
