// vq.misc's engine classes from scripts: XML written exactly as the script builds it (and
// safely, whatever the script lets go first), string tables, localised strings and file
// watchers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"
#include "MiscBindFixture.h"

namespace {

// Each test gets its own temporary folder, kept in m_Dir for the fixture's lifetime.
class MiscClassesBindTest : public k47test::BoundLuaTest {
 protected:
  // Runs the script with `path` naming a file of the test's folder and gives the file.
  std::string Written(const std::string& _script) {
    // The path is set as a Lua global inside single quotes, ahead of the script, so the script can
    // refer to path.
    Run("path = '" + m_Dir.File("out.xml") + "'\n" + _script);
    Collect();
    const std::string text = k47test::ReadFile(m_Dir.File("out.xml"));
    // The file is removed after reading so the next case cannot read this case's output.
    std::filesystem::remove(m_Dir.File("out.xml"));
    return text;
  }

  k47test::TempDir m_Dir;
};

// This is the declaration the default writer puts first.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST_F(MiscClassesBindTest, AScriptWritesTheGoldenXml) {
  // An attribute set before any child stays inside the open tag. The second Flush of save writes
  // nothing more, so there is a single end tag.
  const std::string text = Written(
      "local w = vq.misc.CXmlWriter()\n"
      "local save = vq.misc.CXmlElement(w, 'save')\n"
      "save.Attr('version', '2')\n"
      "local item = vq.misc.CXmlElement(save, 'item')\n"
      "item.Flush(); save.Flush(); save.Flush()\n"
      "w.SaveToFile(path)");
  // An element with no children closes as "<item />", and one with a child gets a separate end
  // tag.
  EXPECT_EQ(text, std::string(kDeclaration) + "<save version=\"2\" >\n<item />\n</save>\n");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(MiscClassesBindTest, WritesTextAsTheFormAsks) {
  struct Case {
    const char* script;
    std::string file;
  };
  // The declaration is written unless the first argument is false. Write with a count writes that
  // many bytes, or the whole text for -1 or a count past its end.
  const Case cases[] = {
      {"w = vq.misc.CXmlWriter()", kDeclaration},
      {"w = vq.misc.CXmlWriter(false)", ""},
      {"w = vq.misc.CXmlWriter(true, false)", kDeclaration},
      {"w = vq.misc.CXmlWriter(false, true); w.Write('abc', 2)", "ab"},
      {"w = vq.misc.CXmlWriter(false); w.Write('abc', -1)", "abc"},
      {"w = vq.misc.CXmlWriter(false); w.Write('abc', 99)", "abc"},  // never past the text
      {"w = vq.misc.CXmlWriter(false); w.Write('<a', 2)", "<a"},
      {"w = vq.misc.CXmlWriter(false); w.Write('<a & \"b\\'>\\1')", "&lt;a &amp; &quot;b&apos;&gt;&#x01;"},
      {"w = vq.misc.CXmlWriter(false); e = vq.misc.CXmlElement(w, 'e'); e.Attr('n', '5'); e.Flush()",
       "<e n=\"5\" />\n"},
      // A child of a closed element comes after its end.
      {"w = vq.misc.CXmlWriter(false); p = vq.misc.CXmlElement(w, 'p'); p.Flush();"
       "c = vq.misc.CXmlElement(p, 'c'); c.Flush()",
       "<p />\n>\n<c />\n"},
  };
  for (const Case& c : cases) {
    // Every global the cases use is dropped after each case so no object of one case writes into
    // the next.
    EXPECT_EQ(Written(std::string(c.script) + "; w.SaveToFile(path); w = nil; e = nil; p = nil; c = nil"), c.file)
        << c.script;
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(MiscClassesBindTest, AnElementKeepsItsWriterAndItsOwnName) {
  // seen is a weak-valued table, so seen.writer stays only while something else holds the writer.
  // The element name is built at run time and must be kept by the element.
  Run("w = vq.misc.CXmlWriter(false); seen = setmetatable({}, {__mode = 'v'}); seen.writer = w\n"
      "e = vq.misc.CXmlElement(w, ('na'):rep(2)); e2 = vq.misc.CXmlElement(e, 'child'); w = nil");
  Collect();
  // After w is dropped and collected, the writer survives because the element holds it.
  ExpectResults({{"seen.writer ~= nil", "true"}});
  Run("e2.Flush(); e.Attr('late', 'x'); e.Flush(); seen.writer.SaveToFile('" + m_Dir.File("kept.xml") + "')");
  // An attribute set after the child was flushed is written after the child, just before the end
  // tag.
  EXPECT_EQ(k47test::ReadFile(m_Dir.File("kept.xml")), "<nana >\n<child />\nlate=\"x\" </nana>\n");
  Run("e = nil; e2 = nil");
  Collect();
  // Once both elements are gone, the writer is collected too.
  ExpectResults({{"seen.writer", "nil"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(MiscClassesBindTest, BadArgumentsRaiseErrors) {
  Run("w = vq.misc.CXmlWriter(false); e = vq.misc.CXmlElement(w, 'e')");
  // A number is not turned into the string Attr wants. Each nil is refused with its own message,
  // and a boolean is refused as the writer or parent.
  ExpectReports({
      {"e.Attr('n', 5)",
       "Can't match method to call 'vq.misc.CXmlElement.Attr', candidates are:\nAttr(const char*, const char*)\n"
       "Parameters are:\n* string\n* number\nCaused by: no one can be used.\n"},
      {"e.Attr(nil, 'v')", "vq.misc.CXmlElement.Attr: the attribute name is nil\n"},
      {"e.Attr('n', nil)", "vq.misc.CXmlElement.Attr: the attribute value is nil\n"},
      {"w.Write(nil, 3)", "vq.misc.CXmlWriter.Write: the text is nil\n"},
      {"w.Write(nil)", "vq.misc.CXmlWriter.Write: the text is nil\n"},
      {"vq.misc.CXmlElement(w, nil)", "vq.misc.CXmlElement constructor: the element name is nil\n"},
      // A boolean never becomes a temporary writer that the element would outlive.
      {"vq.misc.CXmlElement(true, 'x')",
       "vq.misc.CXmlElement constructor: the writer or parent must be an object\n"},
  });
  Run("e.Flush(); e = nil; w = nil");
}

// Found by the script fuzzer: a file that cannot be written reached the writer's development
// assertion; it is refused before the writer tries.
TEST_F(MiscClassesBindTest, ASaveToAFileThatCannotBeWrittenIsRefusedAndWritesNothing) {
  // Each case pairs a path with the reason given for it: a missing folder, a folder itself, an
  // empty name, a 250-byte name over the 248 limit, and a 256-byte folder name over the 255 limit.
  const std::string target = m_Dir.File("missing/out.xml");
  const std::pair<std::string, std::string> cases[] = {
      {target, "the folder of \"" + target + "\" does not exist"},
      {m_Dir.Path(), "\"" + m_Dir.Path() + "\" is a folder"},
      {"", "no file name given"},
      {m_Dir.File(std::string(250, 'n')), "the file name is longer than 248 bytes"},
      {m_Dir.File(std::string(256, 'n') + "/x.xml"), "a name in the path is longer than 255 bytes"},
  };
  for (const auto& [path, reason] : cases) {
    Errors().clear();
    // This runs through Host() directly so the refusal is recorded rather than failing the run,
    // and an element is made so the writer has content.
    Host().Run("w = vq.misc.CXmlWriter() vq.misc.CXmlElement(w, 'x') w.SaveToFile('" + path + "')");
    EXPECT_EQ(LastError(), "vq.misc.CXmlWriter.SaveToFile: " + reason + "\n") << path;
  }
  // The refused save into the missing folder created nothing there.
  EXPECT_FALSE(std::filesystem::exists(target));
  Run("w = nil");
}

TEST_F(MiscClassesBindTest, StringTablesAndLocalStrings) {
  // A missing id is reported as text in the result, not raised. FormatByStringsID turns "$$" into
  // "$", gives an empty text for nil, and takes plain, std.string and std.wstring texts.
  ExpectResults({
      {"vq.misc.CStringTable().GetString(7)", "String \"$7\" has not found!"},
      {"vq.misc.CStringTable().GetString(-1)", "String \"$-1\" has not found!"},
      {"vq.misc.CStringTable().FormatByStringsID(nil)", ""},
      {"vq.misc.CStringTable().FormatByStringsID('cost $$5')", "cost $5"},
      {"vq.misc.CStringTable().FormatByStringsID(std.string('a $$'))", "a $"},
      {"vq.misc.CStringTable().FormatByStringsID(std.wstring('w $$'))", "w $"},
      {"vq.misc.g_StringTable.Instance().FormatByStringsID('plain')", "plain"},
      {"vq.misc.CLocalString().c_str()", ""},
      {"vq.misc.CLocalString('plain text').c_str()", "plain text"},
      {"vq.misc.CLocalString(vq.misc.CLocalString('copied')).c_str()", "copied"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  Errors().clear();
  // CRefCountedObj is bound as a table that cannot be called, so a script cannot construct one.
  EXPECT_FALSE(Host().Run("vq.misc.CRefCountedObj()"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("attempt to call field 'CRefCountedObj' (a table value)"), std::string::npos)
      << Errors()[0];
}

TEST_F(MiscClassesBindTest, APollingWatcherReportsChangedFilesAsATable) {
  const std::string file = m_Dir.File("watched.lua");
  k47test::WriteFile(file, "a");
  Run("w = vq.misc.CFileWatcher(false, 0); file = '" + file + "'");
  // Watching the same file twice succeeds both times, a missing file gives false, and nothing
  // counts as changed until the file is written.
  ExpectResults({{"w.WatchFile(file, false)", "true"},
                 {"w.WatchFile(file, false)", "true"},
                 {"w.WatchFile(file .. '.missing', false)", "false"},
                 {"w.IsFilesChanged()", "false"},
                 {"#w.GetChangedFiles()", "0"}});
  k47test::WriteFile(file, "changed");
  // The changed file is listed once, as a wstring of its path. ResetChanges clears the flag, and
  // ClearWatches(true) empties the list.
  ExpectResults({{"w.IsFilesChanged()", "true"},
                 {"#w.GetChangedFiles()", "1"},
                 {"w.GetChangedFiles()[1] == std.wstring(file)", "true"},
                 {"(function() w.ResetChanges() return w.IsFilesChanged() end)()", "false"},
                 {"(function() w.ClearWatches(true) return #w.GetChangedFiles() end)()", "0"}});
  Run("w = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
