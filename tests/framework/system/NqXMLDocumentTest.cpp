/*
 * Checks the XML document from both directions: trees built through nodes are written and compared
 * character by character, and texts are read and their nodes inspected, including what remains
 * after a failed read. The fixture gives each test a fresh document, whose nameless root node
 * holds the top-level elements. The document's encoding name decides how text is escaped on
 * writing and how references are decoded on reading, so expected strings change with it. Later
 * tests use nodes and attribute lists directly to pin down ownership, path and lookup rules.
 */
#include "framework/system/NqXMLDocument.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// What a new document writes first. The space before "?>" is part of the format: with encoding
// None the attribute disappears but its separator stays, which leaves two spaces there.
const String kDecl = u"<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n";

class NqXMLDocumentTest : public ::testing::Test {
 protected:
  std::unique_ptr<TNqXMLDocument> doc = std::make_unique<TNqXMLDocument>();
  TNqXMLNode* root() { return doc->Nodes(); }

  // The message of the exception that loading text raises ("" when none).
  String LoadError(StringView text) {
    try {
      // A failed load leaves the fixture's document as it stands, so a test can inspect the
      // partial tree afterwards.
      doc->SetText(text);
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  }
};

// ---------------------------------------------------------------- writing

TEST_F(NqXMLDocumentTest, DefaultsAndOneElement) {
  EXPECT_EQ(doc->Version(), u"1.0");
  EXPECT_EQ(doc->Encoding(), u"Windows-1252");
  EXPECT_TRUE(doc->GenerateEmptyTag());
  root()->NewChild(u"a")->SetText(u"x");
  EXPECT_EQ(doc->Text(), kDecl + u"<a>x</a>\r\n");

  TStringStream stream;
  doc->SaveToStream(&stream);
  EXPECT_EQ(stream.DataString(),
            "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n<a>x</a>\r\n");
}

TEST_F(NqXMLDocumentTest, LongTextGoesOnItsOwnLine) {
  // The two sides of the limit: 60 characters stay between the tags, 61 go on a line of their own.
  const String t60(60, u'x');
  const String t61(61, u'y');
  root()->NewChild(u"a")->SetText(t60);
  root()->NewChild(u"b")->SetText(t61);
  EXPECT_EQ(doc->Text(), kDecl + u"<a>" + t60 + u"</a>\r\n<b>\r\n" + t61 + u"\r\n</b>\r\n");
}

TEST_F(NqXMLDocumentTest, LengthCountsTheEncodedText) {
  // 57 characters and one "&" (5 characters encoded): 62 once encoded.
  root()->NewChild(u"a")->SetText(String(57, u'x') + u"&");
  // The raw text has only 58 characters and would stay inline, so the line break proves that the
  // limit of 60 is applied after escaping.
  EXPECT_EQ(doc->Text(), kDecl + u"<a>\r\n" + String(57, u'x') + u"&#38;\r\n</a>\r\n");
}

TEST_F(NqXMLDocumentTest, NestingIndentAndAttributes) {
  TNqXMLNode* a = root()->NewChild(u"a");
  a->Attributes().SetValues(u"k", u"v");
  // The second call replaces the value but keeps the spelling of the first name, so one attribute
  // k="w" is written and no K.
  a->Attributes().SetValues(u"K", u"w");  // same name, any case
  a->NewChild(u"b")->SetText(u"t");
  TNqXMLNode* c = a->NewChild(u"c");
  // Long text is written before the children and without indentation, since added spaces would
  // look like content. The child d at level 2 still gets its four spaces.
  c->SetText(String(61, u'z'));
  c->NewChild(u"d");
  EXPECT_EQ(doc->Text(), kDecl +
                             u"<a k=\"w\">\r\n"
                             u"  <b>t</b>\r\n"
                             u"  <c>\r\n" +
                             String(61, u'z') +
                             u"\r\n"
                             u"    <d/>\r\n"
                             u"  </c>\r\n"
                             u"</a>\r\n");
}

TEST_F(NqXMLDocumentTest, EmptyTagFollowsGenerateEmptyTag) {
  root()->NewChild(u"a");
  root()->NewChild(u"b")->Attributes().SetValues(u"x", u"1");
  EXPECT_EQ(doc->Text(), kDecl + u"<a/>\r\n<b x=\"1\"/>\r\n");
  // With the flag off, an element that has no text, attributes or children is left out altogether,
  // while one with an attribute keeps its short form.
  doc->SetGenerateEmptyTag(false);
  EXPECT_EQ(doc->Text(), kDecl + u"<b x=\"1\"/>\r\n");
}

TEST_F(NqXMLDocumentTest, EncodingsOfText) {
  struct Case {
    String encoding;
    String declaration;
    String body;
  };
  // The encoding name is matched in any case but written as it was set. Windows-1252 gives numeric
  // references, ISO-8859-1 and UTF-8 give named entities, and None writes the text raw.
  const std::vector<Case> cases = {
      {u"Windows-1252", kDecl, u"<a>A&#231;&#227;o &#38; &#60;b&#62;</a>\r\n"},
      {u"windows-1252", u"<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n",
       u"<a>A&#231;&#227;o &#38; &#60;b&#62;</a>\r\n"},
      {u"ISO-8859-1", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n",
       u"<a>A&ccedil;&atilde;o &amp; &lt;b&gt;</a>\r\n"},
      {u"UTF-8", u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n",
       u"<a>A&ccedil;&atilde;o &amp; &lt;b&gt;</a>\r\n"},
      {u"None", u"<?xml version=\"1.0\"  ?>\r\n", u"<a>Ação & <b></a>\r\n"},
  };
  for (const auto& c : cases) {
    TNqXMLDocument d;
    d.SetEncoding(c.encoding);
    d.Nodes()->NewChild(u"a")->SetText(u"Ação & <b>");
    const String text = d.Text();
    EXPECT_EQ(text, c.declaration + c.body) << StringToUtf8(c.encoding);
    // Raw output cannot be read back: its "<b>" would open an element, and the load would end with
    // "Unclosed tag b".
    if (c.encoding == u"None") continue;
    TNqXMLDocument back;
    back.SetText(text);
    EXPECT_TRUE(SameText(back.Encoding(), c.encoding));
    EXPECT_EQ(back.Nodes()->GetChildText(u"a"), u"Ação & <b>") << StringToUtf8(c.encoding);
  }
}

TEST(NqXMLEncoding, Rules) {
  // Windows-1252: everything outside the plain printable set becomes a reference.
  // References carry code page bytes: "€" is 128; outside the code page, the character's code.
  EXPECT_EQ(TNqXMLDocument::EncodeWin(u"a\\b\t~\x7f\"'€≠"),
            u"a&#92;b&#9;~&#127;\"'&#128;&#8800;");
  // The euro sign is reached both by its code page byte 128 and by its character code 8364, so
  // both forms decode to the same character.
  EXPECT_EQ(TNqXMLDocument::DecodeWin(u"&#128;&#8364;&#8800;&#255;"), u"€€≠ÿ");
  // Only complete decimal references within the Unicode range are decoded. 1114111 is U+10FFFF,
  // the last valid code; 1114112 is one too many, and the long number must not overflow into a
  // valid code. Anything refused stays in the text unchanged.
  EXPECT_EQ(TNqXMLDocument::DecodeWin(u"&#65;&#;&#66&#x41;&#1114111;&#1114112;&#99999999999999;"),
            u"A&#;&#66&#x41;\U0010FFFF&#1114112;&#99999999999999;");
  // ISO: the 99 entities exactly (case counts, ";" required).
  EXPECT_EQ(TNqXMLDocument::EncodeISO(u"\u00a0ÿ\u00ff'\""), u"&nbsp;&yuml;&yuml;'\"");
  // "&amp&amp;" shows the scan restarting at the second "&": the first has no ";" and stays as
  // typed, the second becomes a plain "&". Numeric references and &quot; are not decoded here.
  EXPECT_EQ(TNqXMLDocument::DecodeISO(u"&AElig;&aelig;&AELIG;&amp&amp;&quot;&x;&#65;&;&"),
            u"Ææ&AELIG;&amp&&quot;&x;&#65;&;&");
  // These 96 characters, together with &amp;, &lt; and &gt;, make up the 99 entities.
  for (int c = 160; c <= 255; ++c) {
    const String s(1, static_cast<Char>(c));
    EXPECT_EQ(TNqXMLDocument::DecodeISO(TNqXMLDocument::EncodeISO(s)), s) << c;
  }
}

// ---------------------------------------------------------------- reading

TEST_F(NqXMLDocumentTest, WithoutDeclarationEncodingIsNone) {
  // Loading replaces the default Windows-1252 with None when the text has no declaration, so
  // references are kept as literal text and later writing does not escape either.
  doc->SetText(u"<a>&amp; &#65;</a>");
  EXPECT_EQ(doc->Encoding(), u"None");
  EXPECT_EQ(root()->GetChildText(u"a"), u"&amp; &#65;");
  root()->ChildByName(u"a", false)->SetText(u"x & <y>");
  EXPECT_EQ(doc->Text(), u"<?xml version=\"1.0\"  ?>\r\n<a>x & <y></a>\r\n");
}

TEST_F(NqXMLDocumentTest, BytesReadAsWindows1252) {
  // Byte 0x80 becomes the euro sign and 0xE3 becomes "ã". The bytes of a stream are read through
  // this code page even though the document ends up with encoding None.
  TStringStream in(std::string("<a>\x80\xe3</a>"));
  doc->LoadFromStream(&in);
  EXPECT_EQ(root()->GetChildText(u"a"), u"€ã");
}

TEST_F(NqXMLDocumentTest, DeclarationAttributes) {
  // The key "enconding" is accepted as a name for the encoding, and the entity in the element
  // shows that the value takes effect for the content that follows.
  doc->SetText(u"<?xml version=\"1.1\" enconding=\"ISO-8859-1\"?><a>&atilde;</a>");
  EXPECT_EQ(doc->Version(), u"1.1");
  EXPECT_EQ(doc->Encoding(), u"ISO-8859-1");
  EXPECT_EQ(root()->GetChildText(u"a"), u"ã");

  TNqXMLDocument d2;
  // A declaration without a version leaves Version empty instead of the default 1.0. With both
  // keys present, the empty first value does not prevent the second from being used.
  d2.SetText(u"<?xml encoding='' enconding='x'?>");
  EXPECT_EQ(d2.Version(), u"");
  EXPECT_EQ(d2.Encoding(), u"x");
}

TEST_F(NqXMLDocumentTest, MixedContentCDataAndTrimming) {
  // Text pieces around a child are joined and trimmed at the outer ends only, giving "xy". A CDATA
  // section instead replaces the text before it, so "1" is lost and "2" remains; its content is
  // trimmed too, but its markup stays text.
  doc->SetText(u"lead<a> \t x<b/>y \r\n</a><c>1<![CDATA[2]]></c><d><![CDATA[ <p>&amp;</p> ]]></d>");
  EXPECT_EQ(root()->Text(), u"lead");
  EXPECT_EQ(root()->GetChildText(u"a"), u"xy");
  EXPECT_EQ(root()->GetChildText(u"c"), u"2");
  EXPECT_EQ(root()->GetChildText(u"d"), u"<p>&amp;</p>");
  EXPECT_NE(root()->ChildByName(u"a.b", false), nullptr);
}

TEST_F(NqXMLDocumentTest, AttributesAreRead) {
  doc->SetText(
      u"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>"
      u"<a x=\"1\" y='dois' z=tr&#234;s w flag\n v = \"&#60;\" q=\"it's\" r='a \"b\"'></a>");
  // The element was read as "a"; FindChild ignores case.
  TNqXMLNode* a = root()->FindChild(u"A");
  ASSERT_NE(a, nullptr);
  TNqXMLAttributeList& at = a->Attributes();
  EXPECT_EQ(at.GetValues(u"x"), u"1");
  EXPECT_EQ(at.GetValues(u"Y"), u"dois");
  // An unquoted value ends at white space, and its references are decoded like those of quoted
  // ones.
  EXPECT_EQ(at.GetValues(u"z"), u"três");
  // GetValues gives an empty string both for a name without a value and for a missing name, so
  // Find is needed to tell them apart.
  EXPECT_NE(at.Find(u"w"), nullptr);
  EXPECT_EQ(at.GetValues(u"w"), u"");
  EXPECT_EQ(at.GetValues(u"v"), u"<");
  // A value ends at the quote that opened it: the other kind inside it is kept.
  EXPECT_EQ(at.GetValues(u"q"), u"it's");
  EXPECT_EQ(at.GetValues(u"r"), u"a \"b\"");
  EXPECT_FALSE(a->HasChildren());
}

TEST_F(NqXMLDocumentTest, AttributeValuesWithQuotesRoundTrip) {
  TNqXMLNode* a = root()->NewChild(u"a");
  a->Attributes().SetValues(u"t", u"d'Ávila \"x\" <&>");
  const String text = doc->Text();
  // Both kinds of quote are written as references, so a value cannot end its own attribute early
  // whichever quote surrounds it.
  EXPECT_EQ(text, kDecl + u"<a t=\"d&#39;&#193;vila &#34;x&#34; &#60;&#38;&#62;\"/>\r\n");
  TNqXMLDocument back;
  back.SetText(text);
  EXPECT_EQ(back.Nodes()->FindChild(u"a")->Attributes().GetValues(u"t"), u"d'Ávila \"x\" <&>");
}

TEST_F(NqXMLDocumentTest, MalformedInputMessages) {
  struct Case {
    String text;
    String message;
  };
  // The message names the innermost element still open, not the end tag that was met. For a lone
  // "</a>" that is the nameless root, hence the trailing space. A "<!" that does not start a
  // comment is refused, so a DOCTYPE ends the load before its entities matter.
  const std::vector<Case> cases = {
      {u"<a><b></a>", u"Unclosed tag b"},
      {u"<a><b>", u"Unclosed tag b"},
      {u"<a>text", u"Unclosed tag a"},
      {u"</a>", u"Unclosed tag "},
      {u"<?php x?>", u"System tag is invalid"},
      {u"<>", u"Missing tag name"},
      {u"</ >", u"Missing tag name"},
      {u"<a x=\"1>", u"Unterminated string"},
      {u"<!DOCTYPE a>", u"Unclosed comment tag"},
      {u"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
       u"Unclosed comment tag"},
      {u"<!>", u"Unclosed comment tag"},
      {u"<?xml version=\"1.0\">", u"Unclosed system tag"},
      {u"<a/><!-- ok --><b>1</b><?xml-stylesheet href=\"s\"?>", u""},
      {u"<a>1</a", u""},  // the end tag ends with the stream
  };
  for (const auto& c : cases) {
    TNqXMLDocument d;
    String message;
    try {
      d.SetText(c.text);
    } catch (const Exception& e) {
      message = e.Message();
      // The name is compared exactly, so an exception of a derived class would fail here even with
      // the right message.
      EXPECT_EQ(e.ClassName(), u"Exception");
    }
    EXPECT_EQ(message, c.message) << StringToUtf8(c.text);
  }
}

TEST_F(NqXMLDocumentTest, TreeKeepsWhatWasBuiltBeforeAFailure) {
  // "</x>" does not match the open b. By then a and c are closed and attached to the tree, and the
  // failure does not roll them back.
  EXPECT_EQ(LoadError(u"<a>1</a><b><c>2</c></x>"), u"Unclosed tag b");
  EXPECT_EQ(root()->GetChildText(u"a"), u"1");
  EXPECT_EQ(root()->GetChildText(u"b.c"), u"2");
}

TEST_F(NqXMLDocumentTest, CommentsAndStylesheetNodes) {
  doc->SetText(u"<a>1<!-- <b>no</b> -->2</a><?xml-stylesheet type=\"t\"?>");
  // A comment does not split the text: "1" and "2" join, and the markup inside the comment creates
  // no nodes.
  EXPECT_EQ(root()->GetChildText(u"a"), u"12");
  EXPECT_EQ(root()->ChildByName(u"a.b", false), nullptr);
  TNqXMLNode* s = root()->FindChild(u"xml-stylesheet");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Attributes().GetValues(u"type"), u"t");
}

TEST_F(NqXMLDocumentTest, LoadingTwiceAddsSideBySide) {
  doc->SetText(u"<a>1</a>");
  // SetText does not clear the document first, so a caller that wants to replace the content must
  // clear it or use a new document.
  doc->SetText(u"<a>2</a>");
  ASSERT_EQ(root()->Children().Count(), 2);
  EXPECT_EQ(root()->Children()[0]->Text(), u"1");
  EXPECT_EQ(root()->Children()[1]->Text(), u"2");
}

TEST_F(NqXMLDocumentTest, NestingDeeperThan512IsRefused) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  auto nested = [&](int depth, const std::string& inner) {
    return repeat("<a>", depth) + inner + repeat("</a>", depth);
  };
  struct Case {
    const char* name;
    std::string text;
    String message;
    int depthKept;
  };
  // The root is not counted, so 512 elements fit and the next start tag is refused, even for an
  // empty element. In the last case the refusal comes at tag 513, before the missing end tags can
  // be noticed.
  const Case cases[] = {
      {"512 levels", nested(512, "x"), u"", 512},
      {"513 levels", nested(513, "x"), u"Tag a nested deeper than 512 levels", 512},
      {"empty element at 513", nested(512, "<b/>"), u"Tag b nested deeper than 512 levels", 512},
      {"1,000,000 levels, unclosed", repeat("<a>", 1000000), u"Tag a nested deeper than 512 levels",
       512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TNqXMLDocument d;
    TStringStream in(c.text);
    String message;
    try {
      d.LoadFromStream(&in);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.message);
    int depth = 0;
    TNqXMLNode* n = d.Nodes();
    // Each level has a single child, so following the first child counts the levels that were
    // kept. It also leaves n at the deepest element for the text check below.
    for (; n->HasChildren(); n = n->Children()[0]) ++depth;
    EXPECT_EQ(depth, c.depthKept);
    if (c.message.empty()) {
      EXPECT_EQ(n->Text(), u"x");
    }
  }
}

TEST_F(NqXMLDocumentTest, DeepTreeBuiltByCodeWritesInLinearSpace) {
  // Two spaces per level up to the reader's limit, then no deeper.
  TNqXMLNode* n = root();
  for (int i = 0; i < 600; ++i) n = n->NewChild(u"b");
  n->SetText(u"x");
  TStringList lines;
  lines.SetText(doc->Text());
  // One line for the declaration, 600 for the start tags, with the innermost element complete on
  // its line, and 599 for the remaining end tags.
  ASSERT_EQ(lines.Count(), 1 + 600 + 599);
  const String pad(2 * 512, u' ');
  EXPECT_EQ(lines.Get(1), u"<b>");
  EXPECT_EQ(lines.Get(1 + 511), String(2 * 511, u' ') + u"<b>");
  EXPECT_EQ(lines.Get(1 + 512), pad + u"<b>");
  EXPECT_EQ(lines.Get(1 + 599), pad + u"<b>x</b>");
  EXPECT_EQ(lines.Get(1 + 600), pad + u"</b>");  // level 598
  EXPECT_EQ(lines.Get(1 + 600 + 598 - 511), String(2 * 511, u' ') + u"</b>");
  EXPECT_EQ(lines.Get(1 + 600 + 598), u"</b>");

  // A tree 20,000 deep writes a few lines of bounded length per element.
  TNqXMLDocument deep;
  TNqXMLNode* m = deep.Nodes();
  const int depth = 20000;
  for (int i = 0; i < depth; ++i) m = m->NewChild(u"b");
  char path[] = "/tmp/nqxmlXXXXXX";
  // mkstemp replaces the X's in path and creates the file. The descriptor is closed at once
  // because SaveToFile opens the file by name.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  deep.SaveToFile(Utf8ToString(path));
  const auto size = std::filesystem::file_size(path);
  std::remove(path);
  // Two lines per element, each with at most 1024 spaces and 8 characters for tag and line end,
  // give about 41 MB. Indentation without a cap would grow with the square of the depth, to about
  // 800 MB here.
  EXPECT_LT(size, std::uintmax_t(depth) * (2 * (2 * 512 + 8)) + 100);
}

TEST_F(NqXMLDocumentTest, MixedContentIsStoredOnceAtTheClose) {
  // Each piece of mixed content appended to a stored text would rewrite it whole.
  std::string text = "<a>";
  for (int i = 0; i < 10000; ++i) text += "x<b/>";
  text += "</a>";
  // Returns the bytes this process has passed to write calls so far, or -1 where the system does
  // not offer the counter.
  const auto written = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
      if (key == "wchar:") return value;
    return -1LL;
  };
  const long long before = written();
  // Skipping leaves the whole test, so the failure case at its end is not run either on such a
  // system.
  if (before < 0) GTEST_SKIP() << "no /proc/self/io";
  TStringStream in(text);
  doc->LoadFromStream(&in);
  EXPECT_EQ(root()->GetChildText(u"a"), String(10000, u'x'));
  // The input is 50,007 bytes, so about 500 KB may be written. Rewriting the stored text for each
  // of the 10,000 pieces would take around 50 MB.
  EXPECT_LT(written() - before, 10 * static_cast<long long>(text.size()));

  // A failure stores the texts read so far into the elements still open.
  EXPECT_EQ(LoadError(u"<c>1<d>2<e/>3</c>"), u"Unclosed tag d");
  EXPECT_EQ(root()->GetChildText(u"c"), u"1");
  EXPECT_EQ(root()->GetChildText(u"c.d"), u"23");
}

TEST_F(NqXMLDocumentTest, FileRoundTrip) {
  char path[] = "/tmp/nqxmlXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const String file = Utf8ToString(path);
  TNqXMLNode* r = root()->NewChild(u"relatorio");
  // SetChildText creates the missing elements of the path, so banda appears with the first call
  // and is reused by the second.
  r->SetChildText(u"banda.titulo", u"Ações € 1");
  r->SetChildText(u"banda.altura", u"120");
  doc->SaveToFile(file);
  TNqXMLDocument back;
  back.LoadFromFile(file);
  // Removed before the checks, so that a failed expectation leaves no file behind.
  std::remove(path);
  EXPECT_EQ(back.Nodes()->GetChildText(u"relatorio.banda.titulo"), u"Ações € 1");
  EXPECT_EQ(back.Nodes()->GetChildText(u"RELATORIO.Banda.altura"), u"120");
  EXPECT_EQ(back.Text(), doc->Text());
}

// ---------------------------------------------------------------- nodes

TEST(NqXMLNode, TextIsKeptInWindows1252) {
  TNqXMLNode node;
  node.SetText(u"Ação €");
  EXPECT_EQ(node.Text(), u"Ação €");
  node.SetText(u"a≠b");
  // A character outside the code page is replaced as soon as it is stored, so it is lost even if
  // the document is never written.
  EXPECT_EQ(node.Text(), u"a?b");
  node.SetText(u"");
  EXPECT_EQ(node.Text(), u"");
}

TEST(NqXMLNode, ChildByNamePaths) {
  TNqXMLNode node;
  // Without the create flag a missing path gives null and adds nothing to the tree.
  EXPECT_EQ(node.ChildByName(u"a.b.c", false), nullptr);
  TNqXMLNode* c = node.ChildByName(u"a.b.c", true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->TagName(), u"c");
  EXPECT_EQ(c->Parent()->TagName(), u"b");
  EXPECT_EQ(c->Parent()->Parent()->Parent(), &node);
  EXPECT_EQ(node.ChildByName(u"A.B.C", false), c);
  // An empty path names no node, so null comes back even when creation is asked for.
  EXPECT_EQ(node.ChildByName(u"", true), nullptr);
  EXPECT_EQ(node.GetChildText(u"a.x"), u"");
  node.SetChildText(u"a.b.d", u"v");
  EXPECT_EQ(node.GetChildText(u"a.b.d"), u"v");
  // Only c and d: setting b.d reused the existing a and b.
  EXPECT_EQ(node.ChildByName(u"a.b", false)->Children().Count(), 2);
}

TEST(NqXMLNode, OwnershipAndMoves) {
  TNqXMLDocument doc;
  TNqXMLNode* a = doc.Nodes()->NewChild(u"a");
  TNqXMLNode* b = a->NewChild(u"b");
  TNqXMLNode* c = new TNqXMLNode(b, u"c");  // owned by b
  EXPECT_EQ(c->Document(), &doc);
  // A node may not move under its own descendant, which would cut the branch off as a cycle; nor
  // may the document's root node be moved.
  EXPECT_THROW(a->SetParent(c), EInvalidOperation);
  EXPECT_THROW(doc.Nodes()->SetParent(a), EInvalidOperation);

  // c has to leave b before b is deleted, because a node owns its children.
  c->SetParent(a);
  EXPECT_EQ(a->Children().Count(), 2);
  EXPECT_FALSE(b->HasChildren());

  delete b;  // freeing a node alone leaves its parent's list
  ASSERT_EQ(a->Children().Count(), 1);
  EXPECT_EQ(a->Children()[0], c);
  EXPECT_THROW(a->Children().GetNodes(1), EListError);

  // Moved into another document, a node takes that document.
  auto other = std::make_unique<TNqXMLDocument>();
  other->SetEncoding(u"None");
  c->SetText(u"&");
  // The "&" is then written raw because the new document's encoding is None; the one c came from
  // would have escaped it.
  c->SetParent(other->Nodes());
  EXPECT_EQ(c->Document(), other.get());
  EXPECT_EQ(other->Text(), u"<?xml version=\"1.0\"  ?>\r\n<c>&</c>\r\n");

  // Detaching must come before the unique_ptr takes the node. Otherwise both the other document
  // and the pointer would own it and free it twice.
  c->SetParent(nullptr);  // detached: ours now
  std::unique_ptr<TNqXMLNode> owned(c);
  EXPECT_FALSE(other->Nodes()->HasChildren());
  EXPECT_EQ(owned->Parent(), nullptr);

  a->Attributes().SetValues(u"k", u"v");
  a->SetText(u"t");
  a->NewChild(u"x")->NewChild(u"y");
  a->Clear();
  EXPECT_EQ(a->Text(), u"");
  EXPECT_FALSE(a->HasChildren());
  EXPECT_FALSE(a->HasAttributes());
}

TEST(NqXMLNode, NodeWithoutDocumentWritesRawText) {
  TNqXMLDocument doc;
  auto loose = std::make_unique<TNqXMLNode>();
  TNqXMLNode* child = loose->NewChild(u"raw");
  child->SetText(u"<&>");
  EXPECT_EQ(child->Document(), nullptr);
  // Hand-built tree spliced in without a document (SetDocument to none after the move).
  child->SetParent(doc.Nodes());
  // The move gives the child the new parent's document, so the reference can only be removed
  // afterwards. The text is then written unescaped although the document itself is Windows-1252.
  child->SetDocument(nullptr);
  EXPECT_EQ(doc.Text(), kDecl + u"<raw><&></raw>\r\n");
}

TEST(NqXMLAttributeList, AddStringsAndIndex) {
  TNqXMLAttributeList list;
  TStringList lines;
  lines.Add(u"a=1");
  lines.Add(u"b=x=y");
  lines.Add(u"c");
  lines.Add(u"A=2");
  // Each line is split at its first "=", and a line without one gives an empty value. Lines are
  // appended without looking for existing names, unlike SetValues, so "A" does not replace "a".
  list.AddStrings(lines);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetValues(u"a"), u"1");  // the first of a repeated name
  EXPECT_EQ(list.GetValues(u"b"), u"x=y");
  EXPECT_EQ(list.Get(2)->Name, u"c");
  EXPECT_EQ(list.Get(2)->Value, u"");
  EXPECT_EQ(list.Get(3)->Value, u"2");
  EXPECT_EQ(list.GetValues(u"none"), u"");
  EXPECT_THROW(list.Get(4), EListError);
  // An unknown name is appended, so the count goes from 4 to 5.
  list.SetValues(u"new", u"n");
  EXPECT_EQ(list.Count(), 5);
}

}  // namespace
