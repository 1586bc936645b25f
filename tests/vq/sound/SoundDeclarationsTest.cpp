/*
 * Tests the loader that compiles the sounds XML into one block: the "SNDS" magic, a count, then
 * one fixed 352-byte record per declaration, so the block holds 8 + 352 × count bytes. Load reads
 * the dump file when its header holds and otherwise compiles the XML; records whose string images
 * fail their checks are dropped and the rest kept. Save writes the dump only for a block compiled
 * from XML. Values longer than a field are cut and reported through an assertion and the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/sound/SoundDeclarationsLoader.h"

using vq::sound::CSoundDeclarations;
using vq::sound::SoundDesc;

namespace {

const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One expected record, in the field order of the brace lists in the cases below.
struct Expected {
  std::string id, file, group;
  float balance, volume;
  int priority, repeat, maxConcurrent;
  unsigned flags;
  float playDelay, speed;
};

// Floats are compared exactly, so the loader must give back the very values the cases spell out.
void ExpectRecord(const SoundDesc& _d, const Expected& _e, const std::string& _where) {
  SCOPED_TRACE(_where + " / " + _e.id);
  EXPECT_STREQ(_d.id.c_str(), _e.id.c_str());
  EXPECT_STREQ(_d.file.c_str(), _e.file.c_str());
  EXPECT_STREQ(_d.group.c_str(), _e.group.c_str());
  EXPECT_EQ(_d.balance, _e.balance);
  EXPECT_EQ(_d.volume, _e.volume);
  EXPECT_EQ(_d.priority, _e.priority);
  EXPECT_EQ(_d.repeat, _e.repeat);
  EXPECT_EQ(_d.max_concurrent, _e.maxConcurrent);
  EXPECT_EQ(_d.flags, _e.flags);
  EXPECT_EQ(_d.play_delay, _e.playDelay);
  EXPECT_EQ(_d.speed, _e.speed);
  EXPECT_TRUE(vq::sound::IsValidSoundDescString(_d.id) &&
              vq::sound::IsValidSoundDescString(_d.file) &&
              vq::sound::IsValidSoundDescString(_d.group));
  // The id carries a cached hash, which must equal one recomputed over its characters and size.
  EXPECT_EQ(_d.id.hash, vq::BasicString::CalcHash(_d.id.c_str(), _d.id.GetSize()));
}

// Without the XML declaration line nothing is compiled, even when a sound element is present.
// Missing numbers take the defaults: volume 100, repeat 1, max_concurrent −1, play_delay −1, speed
// 1. The file path is lowercased with backslashes turned into slashes, so "Sounds\Door.OGG"
// becomes "sounds/door.ogg".
TEST(SoundDeclarations, CompilesTheXmlInDocumentOrder) {
  // Numbers are read from their leading part: "  12.5abc" gives 12.5, "7x" gives 7, "none" and ""
  // give 0, "1e-1" gives 0.1. Flags come only from the innermost enclosing sound_group, and flags
  // on the sound itself are ignored, so "outer" and "after" get 1 while "inner" and "top" get 0.
  const struct {
    const char* name;
    std::string xml;
    std::vector<Expected> records;
  } cases[] = {
      {"no sound element", std::string(kXmlHeader) + "<sounds><other id=\"x\"/></sounds>", {}},
      {"no declaration", "<sounds><sound id=\"a\" file=\"a.ogg\"/></sounds>", {}},
      {"every attribute",
       std::string(kXmlHeader) +
           "<sounds><sound id=\"door\" file=\"Sounds\\Door.OGG\" group_template=\"sfx\" "
           "balance=\"-0.5\" volume=\"80\" priority=\"3\" repeat=\"-1\" "
           "max_concurrent_sound_play=\"2\" concurrent_sound_play_delay=\"300\" speed=\"1.5\"/>"
           "</sounds>",
       {{"door", "sounds/door.ogg", "sfx", -0.5f, 80.f, 3, -1, 2, 0, 300.f, 1.5f}}},
      {"missing numbers take the sound defaults",
       std::string(kXmlHeader) + "<sounds><sound id=\"bare\" file=\"b.ogg\"/></sounds>",
       {{"bare", "b.ogg", "", 0.f, 100.f, 0, 1, -1, 0, -1.f, 1.f}}},
      {"lenient numbers",
       std::string(kXmlHeader) +
           "<sounds><sound id=\"n\" file=\"n.ogg\" volume=\"  12.5abc\" priority=\"7x\" "
           "repeat=\"none\" speed=\"\" balance=\"1e-1\"/></sounds>",
       {{"n", "n.ogg", "", 0.1f, 12.5f, 7, 0, -1, 0, -1.f, 0.f}}},
      {"innermost group flags, no inheritance, none on sound",
       std::string(kXmlHeader) +
           "<sounds><sound_group flags=\"preload load_on_demand\">"
           "<sound id=\"outer\" file=\"o.ogg\" flags=\"0\"/>"
           "<sound_group><sound id=\"inner\" file=\"i.ogg\"/></sound_group>"
           "<sound id=\"after\" file=\"f.ogg\"/>"
           "</sound_group><sound id=\"top\" file=\"t.ogg\" flags=\"load_on_demand\"/></sounds>",
       {{"outer", "o.ogg", "", 0.f, 100.f, 0, 1, -1, 1, -1.f, 1.f},
        {"inner", "i.ogg", "", 0.f, 100.f, 0, 1, -1, 0, -1.f, 1.f},
        {"after", "f.ogg", "", 0.f, 100.f, 0, 1, -1, 1, -1.f, 1.f},
        {"top", "t.ogg", "", 0.f, 100.f, 0, 1, -1, 0, -1.f, 1.f}}},
      {"duplicate ids are both kept",
       std::string(kXmlHeader) +
           "<sounds><sound id=\"d\" file=\"1.ogg\"/><sound id=\"d\" file=\"2.ogg\"/></sounds>",
       {{"d", "1.ogg", "", 0.f, 100.f, 0, 1, -1, 0, -1.f, 1.f},
        {"d", "2.ogg", "", 0.f, 100.f, 0, 1, -1, 0, -1.f, 1.f}}},
      {"references and a comment",
       std::string(kXmlHeader) +
           "<sounds><!-- <sound id=\"hidden\"/> --><sound id=\"a&amp;b\" file=\"x.ogg\"/></sounds>",
       {{"a&b", "x.ogg", "", 0.f, 100.f, 0, 1, -1, 0, -1.f, 1.f}}},
      // Not even the records that ended before the cut: the file as a whole cannot be trusted.
      {"a cut-off document declares nothing",
       std::string(kXmlHeader) + "<sounds><sound id=\"a\" file=\"x.ogg\"/><sound id=\"cut\" file=\"c.ogg", {}},
  };
  for (const auto& c : cases) {
    // Each case gets its own folder, so no file left by an earlier case is read.
    k47test::WorkingFolder folder;
    folder.Put(CSoundDeclarations::XmlFile, c.xml);
    CSoundDeclarations declarations;
    ASSERT_TRUE(declarations.Load()) << c.name;
    ASSERT_EQ(declarations.GetCount(), c.records.size()) << c.name;
    // For example, the four records of the group-flags case give 8 + 4 × 352 = 1416 bytes.
    EXPECT_EQ(declarations.GetSize(), 8 + 352 * c.records.size()) << c.name;
    EXPECT_EQ(std::memcmp(declarations.GetData(), "SNDS", 4), 0);
    for (size_t i = 0; i < c.records.size(); ++i)
      ExpectRecord(declarations.GetRecord(static_cast<vq::u32>(i)), c.records[i], c.name);
  }
}

TEST(SoundDeclarations, SaveThenLoadGivesTheSameBlockAndTheDumpWinsOverTheXml) {
  k47test::WorkingFolder folder;
  folder.Put(CSoundDeclarations::XmlFile,
             std::string(kXmlHeader) +
                 "<sounds><sound id=\"one\" file=\"1.ogg\" volume=\"30\"/>"
                 "<sound id=\"two\" file=\"2.ogg\" group_template=\"music\"/></sounds>");
  CSoundDeclarations compiled;
  ASSERT_TRUE(compiled.Load());
  ASSERT_TRUE(compiled.Save());
  // The block is copied byte for byte so it can be compared after the XML changes.
  const std::string block(reinterpret_cast<const char*>(compiled.GetData()), compiled.GetSize());

  // The XML changes, but the dump is read and the XML is not.
  folder.Put(CSoundDeclarations::XmlFile, std::string(kXmlHeader) + "<sounds/>");
  // Load finds the dump written by Save and prefers it, so the emptied XML is not read.
  CSoundDeclarations dumped;
  ASSERT_TRUE(dumped.Load());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dumped.GetData()), dumped.GetSize()), block);
  EXPECT_FALSE(dumped.Save()) << "a dump that was read is not written back";
  // Release empties the block, so the count drops to zero.
  dumped.Release();
  EXPECT_EQ(dumped.GetCount(), 0u);
}

// An empty folder holds neither the dump nor the XML, so Load fails.
TEST(SoundDeclarations, NeitherFileMeansNoDeclarations) {
  k47test::WorkingFolder folder;
  CSoundDeclarations declarations;
  EXPECT_FALSE(declarations.Load());
  EXPECT_EQ(declarations.GetCount(), 0u);
}

// A dump that cannot be trusted is never read past its end: a bad header falls back to the
// XML, a record with a damaged string image is dropped and the others kept.
TEST(SoundDeclarations, DamagedDumpsFallBackOrDropTheBadRecords) {
  // Built with LoadXml, which compiles the XML directly and never consults a dump.
  std::string good;
  {
    k47test::WorkingFolder folder;
    folder.Put(CSoundDeclarations::XmlFile,
               std::string(kXmlHeader) +
                   "<sounds><sound id=\"a\" file=\"a.ogg\"/><sound id=\"b\" file=\"b.ogg\"/>"
                   "<sound id=\"c\" file=\"c.ogg\"/></sounds>");
    CSoundDeclarations d;
    ASSERT_TRUE(d.LoadXml());
    good.assign(reinterpret_cast<const char*>(d.GetData()), d.GetSize());
  }
  // Overwrites bytes in place without changing the length, so only the chosen field is damaged.
  auto patched = [&good](size_t _offset, const std::string& _bytes) {
    std::string s = good;
    s.replace(_offset, _bytes.size(), _bytes);
    return s;
  };
  // Offset of the second record, whose id is "b", right after the header and the first record.
  const size_t second = 8 + 352;
  // A header-only dump with count 0 is valid and yields no records rather than the fallback.
  // Cutting one byte from the 1064-byte three-record dump leaves too few bytes for the count, so
  // the XML is used instead. Damage inside record "b" drops only that record. In "no terminator at
  // the size", the id image begins at +128 with an 8-byte header, so +8 holds "b" and +9 the
  // terminator, which becomes "z".
  const struct {
    const char* name;
    std::string dump;
    std::vector<std::string> ids;  // "xml" marks the fallback record
  } cases[] = {
      {"empty file", "", {"xml"}},
      {"header only, count 0", good.substr(0, 4) + std::string(4, '\0'), {}},
      {"short header", "SND", {"xml"}},
      {"wrong magic", patched(0, "SNDX"), {"xml"}},
      {"count past the end", good.substr(0, good.size() - 1), {"xml"}},
      {"huge count", patched(4, std::string("\xff\xff\xff\xff", 4)), {"xml"}},
      {"id size at its capacity", patched(second + 128, std::string("\x58\x00", 2)), {"a", "c"}},
      {"file capacity not 120", patched(second + 2, std::string("\x10\x00", 2)), {"a", "c"}},
      {"no terminator at the size", patched(second + 128 + 8 + 1, "z"), {"a", "c"}},
      {"trailing bytes are ignored", good + "extra", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    // Captures the log so the reports of damaged dumps stay out of the test output.
    k47test::LogCapture log;
    k47test::WorkingFolder folder;
    // Both files are present, so a fallback shows up as the single record "xml".
    folder.Put(CSoundDeclarations::DumpFile, c.dump);
    folder.Put(CSoundDeclarations::XmlFile,
               std::string(kXmlHeader) + "<sounds><sound id=\"xml\" file=\"x.ogg\"/></sounds>");
    CSoundDeclarations declarations;
    // Load succeeds in every case, through the dump or through the XML.
    ASSERT_TRUE(declarations.Load()) << c.name;
    std::vector<std::string> ids;
    for (vq::u32 i = 0; i < declarations.GetCount(); ++i)
      ids.push_back(declarations.GetRecord(i).id.c_str());
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

// The cuts give 87 characters for id and group and 119 for the file, one short of each capacity to
// leave room for the terminator.
TEST(SoundDeclarations, OverlongValuesAreCutAndReported) {
  k47test::AssertionRecorder asserts;
  k47test::LogCapture log;
  k47test::WorkingFolder folder;
  const std::string longId(100, 'i');
  const std::string longFile(130, 'f');
  // Long enough to trip the 1024 limit as well, not only the group's capacity.
  const std::string huge(2000, 'g');
  folder.Put(CSoundDeclarations::XmlFile,
             std::string(kXmlHeader) + "<sounds><sound id=\"" + longId + "\" file=\"" + longFile +
                 "\" group_template=\"" + huge + "\"/></sounds>");
  CSoundDeclarations declarations;
  ASSERT_TRUE(declarations.Load());
  ASSERT_EQ(declarations.GetCount(), 1u);
  const SoundDesc& d = declarations.GetRecord(0);
  EXPECT_EQ(std::string(d.id.c_str()), longId.substr(0, 87));
  EXPECT_EQ(std::string(d.file.c_str()), longFile.substr(0, 119));
  EXPECT_EQ(std::string(d.group.c_str()), huge.substr(0, 87));
  // Every cut trips this assertion; the log entry names the id by its leading characters.
  EXPECT_TRUE(asserts.Saw("len + 1 <= max_size"));
  EXPECT_TRUE(asserts.Saw("value->size < 1024"));
  EXPECT_TRUE(log.Contains("[vq][3]: BasicString::RawAssign (len + 1 > max_size): iii"));
}

}  // namespace

namespace {

// Fuzzes the dump 300 times: each round makes 1 to 8 random byte writes, and every fifth round
// also truncates it. Whatever survives must fit inside the block and hold valid strings whose size
// matches strlen.
TEST(SoundDeclarations, RandomlyDamagedDumpsNeverYieldAnInvalidRecord) {
  std::string good;
  {
    k47test::WorkingFolder folder;
    std::string xml = kXmlHeader;
    xml += "<sounds>";
    for (int i = 0; i < 6; ++i)
      xml += "<sound id=\"s" + std::to_string(i) + "\" file=\"f" + std::to_string(i) +
             ".ogg\" group_template=\"g\"/>";
    xml += "</sounds>";
    folder.Put(CSoundDeclarations::XmlFile, xml);
    CSoundDeclarations d;
    ASSERT_TRUE(d.LoadXml());
    good.assign(reinterpret_cast<const char*>(d.GetData()), d.GetSize());
  }
  k47test::LogCapture log;
  k47test::WorkingFolder folder;
  // The fallback XML declares nothing, so every record checked below comes from the damaged dump.
  folder.Put(CSoundDeclarations::XmlFile, std::string(kXmlHeader) + "<sounds/>");
  // A fixed seed makes every run apply the same damage, so a failing round can be repeated.
  unsigned seed = 2101;
  // A linear congruential step; the comma expression updates the seed, then returns 24 bits taken
  // from above its low byte.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int round = 0; round < 300; ++round) {
    std::string dump = good;
    const int flips = 1 + next() % 8;
    for (int i = 0; i < flips; ++i) {
      // Mostly the string headers and the count, where damage matters.
      const size_t record = next() % 6;
      // Offsets 0 and 128 begin string images, as the patched cases above show; 4 selects the
      // count in the header.
      const size_t field = std::vector<size_t>{0, 128, 224, 4}[next() % 4];
      // For the count, one of bytes 4 to 7; otherwise one of the first 8 bytes of the chosen image
      // in the chosen record.
      const size_t at = field == 4 ? 4 + next() % 4 : 8 + record * 352 + field + next() % 8;
      dump[at] = static_cast<char>(next());
    }
    // The new length is below the current size, so the dump is always shortened.
    if (round % 5 == 0) dump.resize(next() % dump.size());
    folder.Put(CSoundDeclarations::DumpFile, dump);
    CSoundDeclarations declarations;
    ASSERT_TRUE(declarations.Load());
    // The 64-bit product cannot wrap around, however large the damaged count is.
    ASSERT_LE(8 + 352ull * declarations.GetCount(), declarations.GetSize()) << round;
    for (vq::u32 i = 0; i < declarations.GetCount(); ++i) {
      const SoundDesc& d = declarations.GetRecord(i);
      ASSERT_TRUE(vq::sound::IsValidSoundDescString(d.id) &&
                  vq::sound::IsValidSoundDescString(d.file) &&
                  vq::sound::IsValidSoundDescString(d.group))
          << round;
      ASSERT_EQ(std::strlen(d.id.c_str()), d.id.GetSize()) << round;
    }
  }
}

}  // namespace
