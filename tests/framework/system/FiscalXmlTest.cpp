/*
 * Loads XML texts from memory and checks the node tree that comes out, or the error raised
 * instead. LoadFromText fills a document, DocumentElement gives its root, and the lookups by child
 * and attribute name walk down from there. The tests fix which nodes are kept, when an element's
 * text may be read, which malformed or oversized inputs raise EDOMParseError, and how the optional
 * second argument narrows the accepted characters. One document object can be loaded again, even
 * after a load that failed.
 */
#include "framework/system/FiscalXml.h"

#include <gtest/gtest.h>

#include "platform/Strings.h"

namespace {

// Flattens the direct children into one string, so a single comparison checks their kind, order
// and content. It does not descend: in the test below, the text inside b does not show up.
String Kinds(const TFiscalXmlNode& node) {
  String out;
  for (const auto& child : node.ChildNodes()) {
    switch (child->NodeType()) {
      case TFiscalXmlNodeType::Element: out += u"<" + child->NodeName() + u">"; break;
      case TFiscalXmlNodeType::Text: out += u"T(" + child->NodeValue() + u")"; break;
      case TFiscalXmlNodeType::Comment: out += u"C(" + child->NodeValue() + u")"; break;
    }
  }
  return out;
}

TEST(FiscalXml, KeepsElementsTextsAndCommentsInDocumentOrder) {
  TFiscalXmlDocument doc;
  doc.LoadFromText(
      u"\uFEFF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- antes -->\n"
      u"<a x=\"1\" y='&lt;2&gt;'>\n  <b>um &amp; &#233;&#xE9;&#x1F600;</b>\n  <!--|logo|00-->\n"
      u"  <c/><d>  </d>texto<![CDATA[<cru>]]></a>\n<!--depois-->");
  ASSERT_NE(doc.DocumentElement(), nullptr);
  const TFiscalXmlNode& a = *doc.DocumentElement();
  EXPECT_EQ(a.NodeName(), u"a");
  EXPECT_EQ(a.GetAttribute(u"x"), u"1");
  EXPECT_EQ(a.GetAttribute(u"y"), u"<2>");
  // An absent attribute reads as empty text, so this call can't tell it from one written as empty.
  EXPECT_EQ(a.GetAttribute(u"z"), u"");
  // Texts of blanks alone between elements are dropped; the declared encoding changes nothing.
  EXPECT_EQ(Kinds(a), u"<b>C(|logo|00)<c><d>T(texto)T(<cru>)");
  // The three numeric references cover decimal, hexadecimal and a code point above U+FFFF, which
  // takes two UTF-16 units in the String.
  EXPECT_EQ(a.Child(u"b").Text(), u"um & \u00E9\u00E9\U0001F600");
  EXPECT_EQ(a.Child(u"c").Text(), u"");
  EXPECT_EQ(a.Child(u"d").Text(), u"");
  // The three nodes are the comment before the root, the root and the comment after it. The XML
  // declaration and the line breaks between them make no nodes.
  ASSERT_EQ(doc.ChildNodes().size(), 3u);
  EXPECT_EQ(doc.ChildNodes()[0]->NodeValue(), u" antes ");
  EXPECT_EQ(doc.ChildNodes()[2]->NodeValue(), u"depois");
}

TEST(FiscalXml, ChildLookupIsExactAndAMissingChildIsEmpty) {
  TFiscalXmlDocument doc;
  doc.LoadFromText(u"<r><Nome>x</Nome><nome>y</nome></r>");
  const TFiscalXmlNode& r = *doc.DocumentElement();
  EXPECT_EQ(r.Child(u"Nome").Text(), u"x");
  EXPECT_EQ(r.Child(u"nome").Text(), u"y");
  EXPECT_EQ(r.FindChild(u"NOME"), nullptr);
  // Child never gives null: a missing name yields an empty node that can be asked for children
  // again, so chained lookups need no checks. FindChild is the form that reports absence, with
  // null.
  EXPECT_EQ(r.Child(u"Falta").Child(u"Mais").Text(), u"");
  EXPECT_FALSE(r.Child(u"Falta").HasSingleText());
}

TEST(FiscalXml, Text_RequiresOneTextNode) {
  TFiscalXmlDocument doc;
  doc.LoadFromText(u"<r><a><b>1</b></a><c>1<!--x--></c><d>1<![CDATA[2]]></d><e><![CDATA[3]]></e></r>");
  const TFiscalXmlNode& r = *doc.DocumentElement();
  // Each name breaks the rule in its own way: a holds an element, c a text plus a comment, d a
  // text plus a CDATA section, which counts as a second text node. An element with no children is
  // allowed and reads as empty.
  for (const String name : {u"a", u"c", u"d"}) {
    SCOPED_TRACE(StringToUtf8(name));
    try {
      r.Child(name).Text();
      ADD_FAILURE() << "no error";
    } catch (const EXMLDocError& e) {
      EXPECT_EQ(e.Message(), u"Element \"" + name + u"\" does not contain a single text node");
    }
  }
  EXPECT_EQ(r.Child(u"e").Text(), u"3");
}

TEST(FiscalXml, RefusesMalformedTextsDtdsAndTextsPastTheCaps) {
  String deep;
  // The loop runs one step past the cap, so the nesting is one level too deep.
  for (int i = 0; i <= MaxFiscalXmlDepth; ++i) deep += u"<a>";
  String wide = u"<r>";
  // The root counts as a node too, so these children bring the total to one above the cap.
  for (std::size_t i = 0; i < MaxFiscalXmlNodes; ++i) wide += u"<a/>";
  wide += u"</r>";
  String attributes = u"<r";
  // The number in each name keeps the names distinct, so the duplicate attribute rule is not what
  // refuses this text.
  for (std::size_t i = 0; i <= MaxFiscalXmlAttributes; ++i) attributes += u" a" + IntToStr(static_cast<std::int64_t>(i)) + u"=''";
  attributes += u"/>";
  // The content alone fills the character cap, and the two tags add 7 characters more.
  const String huge = u"<r>" + String(MaxFiscalXmlChars, u'x') + u"</r>";
  const String cases[] = {
      u"",
      u"   ",
      u"texto",
      u"<a>",
      u"<a></b>",
      u"<a><b></a></b>",
      u"<a/><b/>",
      u"<a/>x",
      u"<a x='1' x='2'/>",
      u"<a x='1'y='2'/>",
      u"<a x=1/>",
      u"<a x='<'/>",
      u"<a>&nbsp;</a>",
      u"<a>&#0;</a>",
      u"<a>&#xD800;</a>",
      u"<a>&#x110000;</a>",
      u"<a>&amp</a>",
      u"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
      u"<a><!-- sem fim </a>",
      u"<a><![CDATA[ sem fim </a>",
      u"<a",
      deep,
      wide,
      attributes,
      huge,
  };
  for (const String& text : cases) {
    SCOPED_TRACE(StringToUtf8(text.substr(0, 60)));
    TFiscalXmlDocument doc;
    EXPECT_THROW(doc.LoadFromText(text), EDOMParseError);
    // A failed load must leave no half-built tree behind: the document has no root afterwards.
    EXPECT_EQ(doc.DocumentElement(), nullptr);
  }
}

TEST(FiscalXml, CharactersOutsideXmlAreRefusedOnlyWhenAsked) {
  const struct {
    const char* name;
    String text;
  } refused[] = {
      {"NUL", String(u"<a>x") + u'\0' + u"y</a>"},
      {"a control character", u"<a>\u0001</a>"},
      {"U+FFFE", u"<a>\uFFFE</a>"},
      {"a lone surrogate", String(u"<a>") + static_cast<Char>(0xD800) + u"</a>"},
      {"a reference to a control character", u"<a>&#1;</a>"},
      {"a reference to U+FFFF", u"<a>&#xFFFF;</a>"},
      {"in an attribute", u"<a x='&#x1B;'/>"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    TFiscalXmlDocument doc;
    EXPECT_THROW(doc.LoadFromText(c.text, true), EDOMParseError);
    // The check is off by default, so the same texts load when the second argument is left out.
    EXPECT_NO_THROW(doc.LoadFromText(c.text)) << "fiscal documents are read as before";
  }
  TFiscalXmlDocument doc;
  doc.LoadFromText(u"<a>\t\r\n&#9;&#xA;&#x1F600;\U0001F600\uFFFD&#xFFFD;\u0085</a>", true);
  // The raw CR LF comes back as two characters and is not folded into one LF. The references to
  // tab and line feed follow it as a second \t and \n.
  EXPECT_EQ(doc.DocumentElement()->Text(), u"\t\r\n\t\n\U0001F600\U0001F600\uFFFD\uFFFD\u0085");
}

TEST(FiscalXml, AdmitsDocumentsUpToTheCaps) {
  String deep, close;
  for (int i = 0; i < MaxFiscalXmlDepth; ++i) {
    deep += u"<a>";
    close += u"</a>";
  }
  TFiscalXmlDocument doc;
  EXPECT_NO_THROW(doc.LoadFromText(deep + close));
  // A logo comment of 512,000 bytes as hexadecimal text, twice over.
  EXPECT_NO_THROW(doc.LoadFromText(u"<r><!--|logomarca|" + String(2 * 1024000, u'A') + u"--></r>"));
  // The 11 is the length of "|logomarca|", so the value must hold 2,048,011 characters with
  // nothing cut.
  EXPECT_EQ(doc.DocumentElement()->ChildNodes()[0]->NodeValue().size(), 2u * 1024000u + 11u);
}

}  // namespace
