/*
 * Checks the text CXmlWriter writes for nested CXmlElement scopes, how its output is split into
 * fixed-size chunks, that wide attribute values survive a pass through ParseXml, and what
 * SaveToFile does when it succeeds and when it fails. Every test reads the whole output through
 * Text, which joins the chunks in order. An element closes when its scope ends, so the braces
 * decide where each closing tag lands.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"
#include "vq/misc/Utf.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/XmlWriter.h"

using vq::misc::CXmlElement;
using vq::misc::CXmlWriter;

namespace {
// Gives the whole output as one string, or the marker text when GetData fails, so a comparison
// shows the failure plainly.
std::string Text(const CXmlWriter& _writer) {
  std::unique_ptr<char[]> data;
  vq::u32 size = 0;
  if (!_writer.GetData(data, size)) return "<no data>";
  return std::string(data.get(), size);
}
}  // namespace

TEST(XmlWriter, WritesTheSpecifiedText) {
  CXmlWriter writer(true);
  {
    CXmlElement root(writer, "root");
    // Attr writes its value as given. AttrFloat prints three decimals unless the value is whole,
    // so 2.5 gives 2.500 and 1.0 gives 1.
    root.Attr("raw", "say \"hi\"");
    root.AttrInt("n", -12);
    root.AttrBool("b", true);
    root.AttrFloat("f", 2.5f);
    root.AttrFloat("w", 1.0f);
    {
      CXmlElement child(root, "child");
      child.AttrW("t", u"say \"hi\" <\u00e9>\n");
    }
    CXmlElement second(root, "second");
    // The second Flush adds nothing, and the element still ends as one empty tag.
    second.Flush();
    second.Flush();
  }
  EXPECT_EQ(Text(writer),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root raw=\"say \"hi\"\" n=\"-12\" b=\"true\" f=\"2.500\" w=\"1\" >\n"
            "<child t=\"say &quot;hi&quot; &lt;\xC3\xA9&gt;&#x0A;\" />\n"
            "<second />\n"
            "</root>\n");
}

TEST(XmlWriter, FillsA256KBlockBeforeStartingTheNext) {
  CXmlWriter writer(false);
  // Exactly ChunkSize bytes fill the first chunk, so the single byte after them must open a second
  // chunk.
  const std::string full(CXmlWriter::ChunkSize, 'x');
  writer.Write(full.data(), static_cast<int>(full.size()));
  EXPECT_EQ(writer.GetChunkCount(), 1u);
  EXPECT_EQ(writer.GetCurrentChunkSize(), CXmlWriter::ChunkSize);
  writer.Write("y", 1);
  EXPECT_EQ(writer.GetChunkCount(), 2u);
  EXPECT_EQ(writer.GetCurrentChunkSize(), 1u);
  EXPECT_EQ(Text(writer), full + "y");
}

TEST(XmlWriter, WideAttributesRoundTripThroughTheReader) {
  // Covers both quote kinds, markup characters, tab, CR LF, a Cyrillic letter and a character
  // outside the BMP, which takes a surrogate pair in UTF-16.
  const std::u16string value = u"a\"b'<c>&\td\r\n\u0416\U0001F600";
  CXmlWriter writer(true);
  {
    CXmlElement e(writer, "e");
    e.AttrW("v", value.c_str());
  }
  const std::string xml = Text(writer);
  std::string read;
  vq::misc::ParseXml(xml.data(), xml.size(), &read, nullptr,
                     [](void* u, vq::misc::XmlElementInfo*, int, vq::misc::XmlSlice, vq::misc::XmlSlice v,
                        bool) { static_cast<std::string*>(u)->assign(v.data, v.size); },
                     nullptr, nullptr, nullptr);
  EXPECT_EQ(vq::misc::Utf8ToUtf16(read), value);
}

TEST(XmlWriter, SaveReplacesTheFileAndAFailedSaveKeepsTheOldOne) {
  k47test::TempDir dir;
  const std::string path = dir.File("options.xml");
  k47test::WriteFile(path, "old");
  CXmlWriter writer(true);
  { CXmlElement e(writer, "options"); }
  EXPECT_TRUE(writer.SaveToFile(vq::misc::Utf8ToUtf16(path).c_str()));
  EXPECT_EQ(k47test::ReadFile(path), Text(writer));

  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  const std::string missing = dir.File("no/such/folder/options.xml");
  EXPECT_FALSE(writer.SaveToFile(vq::misc::Utf8ToUtf16(missing).c_str()));
  EXPECT_TRUE(log.Contains("[xmlwriter][3]: Cannot open file to save (\"" + missing + "\")"));

  // A folder that refuses new files: the rename target stays whole.
  const std::string locked = dir.File("locked");
  // Mode 500 leaves the folder readable but not writable, so no new file can be made beside o.xml.
  ASSERT_EQ(system(("mkdir " + locked + " && echo keep > " + locked + "/o.xml && chmod 500 " + locked).c_str()), 0);
  // Root ignores directory permissions, so these checks run only for other users.
  if (geteuid() != 0) {
    EXPECT_FALSE(writer.SaveToFile(vq::misc::Utf8ToUtf16(locked + "/o.xml").c_str()));
    EXPECT_EQ(k47test::ReadFile(locked + "/o.xml"), "keep\n");
  }
  ASSERT_EQ(system(("chmod 700 " + locked).c_str()), 0);
}
