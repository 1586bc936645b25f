#include <gtest/gtest.h>

#include <string>

#include "vq/misc/XmlReader.h"

using vq::misc::ParseXml;
using vq::misc::XmlElementInfo;
using vq::misc::XmlSlice;

namespace {

// Records every callback as one line, so a whole parse compares as one text.
struct Trace {
  std::string lines;
  int result = -1;
};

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
      });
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
      {"comment inside a tag is not one", std::string(kDecl) + "<a <!-- b='1' -->/>",
       "E0 a\nA0 b=[1]\nZ0\n"},
      {"malformed start tag ends reading", std::string(kDecl) + "<a x='1' / ><b/>", "E0 a\nA0 x=[1]\nZ0\n"},
      {"empty closing tag skipped", std::string(kDecl) + "<a></><b/></a>", "E0 a\nZ0\nE1 b\nZ1\n/1 b\n/0 a\n"},
      {"malformed references copied", std::string(kDecl) + "<a v='a&amp;&nbsp;&#xZ;&'/>",
       "E0 a\nA0 v=[a&&nbsp;&#xZ;&]\nZ0\n/0 a\n"},
      {"utf8 quote inside a sequence", std::string(kDecl) + "<a v='\xE2\x80\x99x'/>",
       "E0 a\nA0 v=[\xE2\x80\x99x]\nZ0\n/0 a\n"},
      {"unterminated value", std::string(kDecl) + "<a v='abc", "E0 a\n"},
      {"unterminated comment", std::string(kDecl) + "<a><!-- x", "E0 a\nZ0\n"},
      {"stray closing tag", std::string(kDecl) + "</x><a/>", "E0 a\nZ0\n/0 a\n"},
  };
  for (const Case& c : cases) {
    const Trace t = Parse(c.xml);
    EXPECT_EQ(t.result, 1) << c.name;
    EXPECT_EQ(t.lines, c.trace) << c.name;
  }
}

TEST(XmlReader, RefusesMissingOrForeignDeclarationWithoutCallbacks) {
  const std::string cases[] = {"", "<a/", "<html><a/></html>", "no tag at all",
                               "<?x" + std::string(300, ' ') + "xml?><a/>"};
  for (const std::string& xml : cases) {
    const Trace t = Parse(xml);
    EXPECT_EQ(t.result, 0) << xml;
    EXPECT_EQ(t.lines, "") << xml;
  }
}

TEST(XmlReader, StopsAtTheDepthLimitWithoutOverrun) {
  std::string xml = kDecl;
  for (int i = 0; i < 70; ++i) xml += "<n>";
  int deepest = -1;
  const int result = ParseXml(xml.data(), xml.size(), &deepest,
                              [](void* u, XmlElementInfo*, int d) { *static_cast<int*>(u) = d; },
                              nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(deepest, vq::misc::kXmlMaxDepth - 1);
}

TEST(XmlReader, EveryPrefixOfADocumentIsReadSafely) {
  const std::string xml = std::string(kDecl) +
                          "<r a='&lt;&#x41;'><!-- c --><s id=\"1\">t &amp; u</s><e/></r>";
  for (std::size_t n = 0; n <= xml.size(); ++n) {
    const std::string prefix = xml.substr(0, n);  // an exact-size copy lets ASan see overreads
    const Trace t = Parse(prefix);
    EXPECT_EQ(t.result, n >= std::string(kDecl).size() - 1 ? 1 : 0) << n;  // the declaration ends at its ">"
  }
}
