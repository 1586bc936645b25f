/*
 * Tests ParseXml, a reader that walks a byte buffer and calls back for each event. Parse turns
 * every callback into one trace line and compares the whole parse as one text. Parse passes five
 * callbacks in this order: element start, attribute, end of attributes, element end and text,
 * followed by the XmlFault to fill. Each callback gets the stack of open elements and the depth d,
 * with s[d] being the current element. A result of 1 with a null reason means the document was
 * read. A result of 0 with a reason and line means it was refused, and any callbacks already made
 * stand.
 */
#include <gtest/gtest.h>

#include <string>

#include "vq/misc/XmlReader.h"

using vq::misc::ParseXml;
using vq::misc::XmlElementInfo;
using vq::misc::XmlFault;
using vq::misc::XmlSlice;

namespace {

// Records every callback as one line, so a whole parse compares as one text.
struct Trace {
  std::string lines;
  int result = -1;
  XmlFault fault;
};

// Names are not terminated, so the given length is used.
std::string Name(const XmlElementInfo& _e) { return std::string(_e.name, _e.nameLength); }

Trace Parse(const std::string& _xml) {
  Trace t;
  t.result = ParseXml(
      _xml.data(), _xml.size(), &t,
      [](void* u, XmlElementInfo* s, int d) {
        static_cast<Trace*>(u)->lines += "E" + std::to_string(d) + " " + Name(s[d]) + "\n";
      },
      [](void* u, XmlElementInfo*, int d, XmlSlice n, XmlSlice v, bool) {
        static_cast<Trace*>(u)->lines += "A" + std::to_string(d) + " " + std::string(n.data, n.size) +
                                         "=[" + std::string(v.data, v.size) + "]\n";
      },
      [](void* u, XmlElementInfo*, int d) {
        static_cast<Trace*>(u)->lines += "Z" + std::to_string(d) + "\n";
      },
      [](void* u, XmlElementInfo* s, int d) {
        static_cast<Trace*>(u)->lines += "/" + std::to_string(d) + " " + Name(s[d]) + "\n";
      },
      [](void* u, XmlElementInfo* s, int d, bool) {
        static_cast<Trace*>(u)->lines += "T" + std::to_string(d) + " [" +
                                         std::string(s[d].text, s[d].textLength) + "]\n";
      },
      &t.fault);
  return t;
}

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

}  // namespace

TEST(XmlReader, ReportsTheSpecifiedCallbackSequence) {
  struct Case {
    const char* name;
    std::string xml;
    std::string trace;
  } cases[] = {
      {"quotes", std::string(kDecl) + "<a x='1' y=\"two\"/>", "E0 a\nA0 x=[1]\nA0 y=[two]\nZ0\n/0 a\n"},
      {"text with reference", std::string(kDecl) + "<t>1 &lt; 2</t>",
       "E0 t\nZ0\nT0 [1 < 2" + std::string(1, '\0') + "]\n/0 t\n"},
      {"plain text", std::string(kDecl) + "<t>hi</t>", "E0 t\nZ0\nT0 [hi]\n/0 t\n"},
      {"parent reports no text", std::string(kDecl) + "<p>x<c/>y</p>", "E0 p\nZ0\nE1 c\nZ1\n/1 c\n/0 p\n"},
      {"hex references", std::string(kDecl) + "<a v='&#x0A;&#x1A;&#x9;'/>",
       "E0 a\nA0 v=[\n\x1A\t]\nZ0\n/0 a\n"},
      {"comment between elements", std::string(kDecl) + "<r><!-- <x/> --><y/></r>",
       "E0 r\nZ0\nE1 y\nZ1\n/1 y\n/0 r\n"},
      {"empty closing tag skipped", std::string(kDecl) + "<a></><b/></a>", "E0 a\nZ0\nE1 b\nZ1\n/1 b\n/0 a\n"},
      {"malformed references copied", std::string(kDecl) + "<a v='a&amp;&nbsp;&#xZ;&'/>",
       "E0 a\nA0 v=[a&&nbsp;&#xZ;&]\nZ0\n/0 a\n"},
      {"utf8 quote inside a sequence", std::string(kDecl) + "<a v='\xE2\x80\x99x'/>",
       "E0 a\nA0 v=[\xE2\x80\x99x]\nZ0\n/0 a\n"},
      {"stray closing tag", std::string(kDecl) + "</x><a/>", "E0 a\nZ0\n/0 a\n"},
      {"text after the root element", std::string(kDecl) + "<a/>\n  trailing words", "E0 a\nZ0\n/0 a\n"},
  };
  for (const Case& c : cases) {
    const Trace t = Parse(c.xml);
    EXPECT_EQ(t.result, 1) << c.name;
    EXPECT_EQ(t.lines, c.trace) << c.name;
    EXPECT_EQ(t.fault.reason, nullptr) << c.name;
  }
}

TEST(XmlReader, RefusesMissingOrForeignDeclarationWithoutCallbacks) {
  // Each of these is refused before any callback: empty input, a cut tag, no declaration, a
  // declaration that is not one, and UTF-16 with a byte order mark.
  const std::string cases[] = {"", "<a/", "<html><a/></html>", "no tag at all",
                               "<?x" + std::string(300, ' ') + "xml?><a/>",
                               std::string("\xFF\xFE<\0?\0x\0m\0l\0 \0?\0>\0<\0a\0/\0>\0", 26)};
  for (const std::string& xml : cases) {
    const Trace t = Parse(xml);
    EXPECT_EQ(t.result, 0) << xml;
    EXPECT_EQ(t.lines, "") << xml;
    EXPECT_NE(t.fault.reason, nullptr) << xml;
  }
}

// Callbacks already made stay made; the result and the fault tell the caller to drop them.
TEST(XmlReader, DamagedDocumentsAreRefusedWithTheLineOfTheDamage) {
  const struct {
    const char* name;
    std::string xml;
    std::string trace;
    std::string reason;
    std::size_t line;
  } cases[] = {
      {"cut inside the root element", std::string(kDecl) + "<r>\n<a x='1'/>\n<b>", "E0 r\nZ0\nE1 a\nA1 x=[1]\nZ1\n/1 a\nE1 b\nZ1\n",
       "the document ends before its root element closes", 4},
      {"cut inside a start tag", std::string(kDecl) + "<r>\n<a x='1'", "E0 r\nZ0\nE1 a\nA1 x=[1]\n",
       "the document ends inside a tag", 3},
      {"cut inside a closing tag", std::string(kDecl) + "<r></r", "E0 r\nZ0\n", "the document ends inside a tag", 2},
      {"cut inside a value", std::string(kDecl) + "<r>\n<a v='abc", "E0 r\nZ0\nE1 a\n", "an attribute value is not closed", 3},
      {"cut inside a comment", std::string(kDecl) + "<a><!-- x", "E0 a\nZ0\n", "a comment is not closed", 2},
      {"malformed start tag", std::string(kDecl) + "<a x='1' / ><b/>", "E0 a\nA0 x=[1]\nZ0\n", "a start tag is malformed", 2},
      {"comment inside a tag is not one", std::string(kDecl) + "<a <!-- b='1' -->/>", "E0 a\nA0 b=[1]\nZ0\n",
       "the document ends before its root element closes", 2},
      {"declaration only", std::string(kDecl) + "\n", "", "the document has no root element", 3},
  };
  for (const auto& c : cases) {
    const Trace t = Parse(c.xml);
    EXPECT_EQ(t.result, 0) << c.name;
    EXPECT_EQ(t.lines, c.trace) << c.name;
    EXPECT_EQ(t.fault.reason ? std::string(t.fault.reason) : "", c.reason) << c.name;
    EXPECT_EQ(t.fault.line, c.line) << c.name;
  }
  // The description names the file, the line and the reason in one sentence.
  EXPECT_EQ(vq::misc::DescribeXmlFault("properties/game.xml", Parse(cases[0].xml).fault),
            "'properties/game.xml' is damaged at line 4: the document ends before its root element closes");
}

TEST(XmlReader, RefusesNestingPastTheDepthLimitWithoutOverrun) {
  std::string xml = kDecl;
  // Seventy nested elements against the limit: starts are reported for depths 0 to 63, and the
  // next one is refused. Callbacks left null are simply not called.
  for (int i = 0; i < 70; ++i) xml += "<n>";
  int deepest = -1;
  XmlFault fault;
  const int result = ParseXml(xml.data(), xml.size(), &deepest,
                              [](void* u, XmlElementInfo*, int d) { *static_cast<int*>(u) = d; },
                              nullptr, nullptr, nullptr, nullptr, &fault);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(deepest, vq::misc::kXmlMaxDepth - 1);
  EXPECT_STREQ(fault.reason, "elements nest deeper than 64 levels");
}

TEST(XmlReader, OnlyTheWholeDocumentOfAllItsPrefixesIsRead) {
  const std::string xml = std::string(kDecl) +
                          "<r a='&lt;&#x41;'><!-- c --><s id=\"1\">t &amp; u</s><e/></r>";
  // Every prefix from empty up to the whole text is parsed, and only the whole text may succeed
  // and leave no reason.
  for (std::size_t n = 0; n <= xml.size(); ++n) {
    const std::string prefix = xml.substr(0, n);  // an exact-size copy lets ASan see overreads
    const Trace t = Parse(prefix);
    EXPECT_EQ(t.result, n == xml.size() ? 1 : 0) << n;
    EXPECT_EQ(t.fault.reason == nullptr, n == xml.size()) << n;
  }
  // Trailing whitespace after the root is accepted.
  EXPECT_EQ(Parse(xml + " \r\n").result, 1);
}

// One stray lead byte in a hand-edited file must cost one value at most, never the quote or
// tag behind it (and with it every later element).
TEST(XmlReader, MalformedUtf8NeverConsumesADelimiter) {
  // A stray lead byte is copied as a plain byte and never swallows the quote, reference or tag
  // after it, so the elements that follow are still read.
  const struct {
    const char* name;
    std::string body;
    std::string trace;
  } cases[] = {
      {"two-byte lead before the closing quote", "<r><p n='a\xC2'/><p n='b'/></r>",
       "E0 r\nZ0\nE1 p\nA1 n=[a\xC2]\nZ1\n/1 p\nE1 p\nA1 n=[b]\nZ1\n/1 p\n/0 r\n"},
      {"three-byte lead before the closing quote", "<r><p n=\"\xEF\"/><p n=\"b\"/></r>",
       "E0 r\nZ0\nE1 p\nA1 n=[\xEF]\nZ1\n/1 p\nE1 p\nA1 n=[b]\nZ1\n/1 p\n/0 r\n"},
      {"four-byte lead before a reference", "<r v='\xF0&amp;x'/>", "E0 r\nA0 v=[\xF0&x]\nZ0\n/0 r\n"},
      {"lead byte before a closing tag", "<t>x\xE2</t>", "E0 t\nZ0\nT0 [x\xE2]\n/0 t\n"},
      {"lead byte before a reference in a text", "<t>\xC3&lt;</t>", "E0 t\nZ0\nT0 [\xC3<" + std::string(1, '\0') + "]\n/0 t\n"},
  };
  for (const auto& c : cases) {
    const Trace t = Parse(kDecl + c.body);
    EXPECT_EQ(t.result, 1) << c.name;
    EXPECT_EQ(t.lines, c.trace) << c.name;
  }
}

TEST(XmlReader, DeclaredEncodingsAreReadOrRefused) {
  const struct {
    const char* declaration;
    int result;
    std::string trace;  // of <a v='\xE9&amp;'>\xE9</a>
  } cases[] = {
      {"<?xml version='1.0' encoding='ISO-8859-1'?>", 1,
       "E0 a\nA0 v=[\xC3\xA9&]\nZ0\nT0 [\xC3\xA9" + std::string(1, '\0') + "]\n/0 a\n"},
      {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 1,
       "E0 a\nA0 v=[\xC3\xA9&]\nZ0\nT0 [\xC3\xA9" + std::string(1, '\0') + "]\n/0 a\n"},
      {"<?xml version='1.0' encoding='UTF-8'?>", 1, "E0 a\nA0 v=[\xE9&]\nZ0\nT0 [\xE9]\n/0 a\n"},
      {"<?xml version='1.0' encoding='utf-8'?>", 1, "E0 a\nA0 v=[\xE9&]\nZ0\nT0 [\xE9]\n/0 a\n"},
      {"<?xml version='1.0'?>", 1, "E0 a\nA0 v=[\xE9&]\nZ0\nT0 [\xE9]\n/0 a\n"},
      {"<?xml version='1.0' encoding='windows-1252'?>", 0, ""},
      {"<?xml version='1.0' encoding='UTF-16'?>", 0, ""},
      {"<?xml version='1.0' encoding='Shift_JIS'?>", 0, ""},
  };
  for (const auto& c : cases) {
    const Trace t = Parse(std::string(c.declaration) + "<a v='\xE9&amp;'>\xE9</a>");
    EXPECT_EQ(t.result, c.result) << c.declaration;
    EXPECT_EQ(t.lines, c.trace) << c.declaration;
    if (c.result == 0) {
      EXPECT_STREQ(t.fault.reason, "the declared encoding is neither UTF-8 nor ISO-8859-1") << c.declaration;
      EXPECT_EQ(t.fault.line, 1u) << c.declaration;
    }
  }
}
