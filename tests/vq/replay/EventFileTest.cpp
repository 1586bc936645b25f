// Event files: the readable list, the file layout, damaged and missing files, and the
// recorder's capture and save.
#include <gtest/gtest.h>

#include <cstring>

#include "ReplayTestSupport.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace {

using namespace vq::replay;
using k47test::ParseEvents;
using vq::u32;

// Appends each word's 4 bytes in host byte order, so Bytes({16, 2}) is an 8-byte string.
std::string Bytes(std::initializer_list<u32> _words) {
  std::string bytes;
  for (u32 w : _words) bytes.append(reinterpret_cast<const char*>(&w), 4);
  return bytes;
}

// A header and _records whole 16-byte records of zeros.
std::string File(u32 _recordSize, u32 _count, std::size_t _records) {
  // The header is the record size then the count, and _count need not match _records: File(16, 3,
  // 2) claims 3 records but holds only 2.
  return Bytes({_recordSize, _count}) + std::string(_records * 16, '\0');
}

// The exact text of the error box, matched against the captured log.
const char kDamagedBox[] =
    "caption: Ошибка\nmessage: Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией "
    "движка";

class EventFileTest : public ::testing::Test {
 protected:
  // The player is one instance for the whole process, so a test that left it playing would carry
  // into the next; TearDown stops it.
  void TearDown() override {
    CPlayback& player = g_Playback::Instance();
    if (player.IsPlaying()) player.Stop();
  }
  // LoadEvents takes a UTF-16 path, so the temporary folder's UTF-8 path is converted.
  std::u16string Path(const std::string& _name) const { return vq::misc::Utf8ToUtf16(m_Dir.File(_name)); }
  // Loads a valid file of two records first, so a refused file shows what it leaves behind.
  void LoadTwoRecords() {
    k47test::WriteEventList(m_Dir.File("good"), "0 move 1 2\n5 move 3 4\n");
    ASSERT_TRUE(g_Playback::Instance().LoadEvents(Path("good").c_str()));
    ASSERT_EQ(g_Playback::Instance().GetCount(), 2u);
  }

  k47test::TempDir m_Dir;
};

TEST(EventList, FieldsOfEveryKindLandWhereTheFileHasThem) {
  const EventRecords events = ParseEvents(
      "# every kind\n"
      "0 down 10 -20 right shift\n"
      "\n"
      "  5 up 10 20 middle ctrl+alt\n"
      "5 move -32768 32767\n"
      "7 double 3 4 alt\n"
      "9 wheel 1 2 -1\n"
      "11 keydown 10005 77 ctrl\n"
      "12 keyup 65\n"
      "20 char 'ж' 4294967295 shift+ctrl+alt\n");
  ASSERT_EQ(events.size(), 8u);
  // Data packs x in the low 16 bits and y in the high 16, so 10 and -20 give 0xFFEC000A; modifiers
  // add shift 1, ctrl 2 and alt 4, so ctrl+alt is 6; right is code 1, middle 2; a wheel delta of
  // -1 is code 0xFFFF; 'ж' is code 0x0436.
  const struct {
    int time, kind, modifiers, code;
    vq::u32 data;
  } expected[] = {
      {0, EventMouseDown, 1, 1, 0xFFEC000Au},     {5, EventMouseUp, 6, 2, 0x0014000Au},
      {5, EventMouseMove, 0, 0, 0x7FFF8000u},     {7, EventDoubleClick, 4, 0, 0x00040003u},
      {9, EventMouseWheel, 0, 0xFFFF, 0x00020001u}, {11, EventKeyDown, 2, 10005, 77},
      {12, EventKeyUp, 0, 65, 0},                 {20, EventChar, 7, 0x0436, 0xFFFFFFFFu},
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].Time, expected[i].time);
    EXPECT_EQ(events[i].Kind(), expected[i].kind);
    EXPECT_EQ(events[i].Modifiers(), expected[i].modifiers);
    EXPECT_EQ(events[i].Code, expected[i].code);
    EXPECT_EQ(events[i].Data, expected[i].data);
    EXPECT_EQ(events[i].Reserved, 0);
    EXPECT_EQ(events[i].Reserved2, 0u);
  }
  EXPECT_EQ(events[2].Position(), vq::misc::Vector<int>(-32768, 32767)) << "positions are signed";
}

TEST(EventList, BadLinesAreRefusedWithTheirNumberAndNothingIsAppended) {
  const struct {
    const char* list;
    const char* error;
  } cases[] = {
      {"0 move 1 2\n0 jump 1 2", "line 2: unknown kind 'jump'"},
      {"x move 1 2", "line 1: bad time 'x'"},
      {"-1 move 1 2", "line 1: bad time '-1'"},
      {"5 move 1 2\n4 move 1 2", "line 2: time goes back"},
      {"0 move 1", "line 1: missing y"},
      {"0 move 32768 0", "line 1: bad x '32768'"},
      {"0 move 0 -32769", "line 1: bad y '-32769'"},
      {"0 down 1 2 thumb", "line 1: unknown button 'thumb'"},
      {"0 down 1 2", "line 1: missing button"},
      {"0 wheel 1 2 40000", "line 1: bad delta '40000'"},
      {"0 keydown 65536", "line 1: bad key code '65536'"},
      {"0 keydown 65 4294967296", "line 1: bad value '4294967296'"},
      {"0 char 'ab'", "line 1: not one character: 'ab'"},
      {"0 move 1 2 super", "line 1: unknown modifier 'super'"},
      {"0 move 1 2 ctrl alt", "line 1: unexpected text after the modifiers"},
      {"0", "line 1: missing kind"},
  };
  for (const auto& c : cases) {
    // events starts with one record, so a refused list must leave exactly one: no line parsed
    // before the bad one is appended.
    EventRecords events(1);
    std::string error;
    EXPECT_FALSE(ParseEventList(c.list, events, error)) << c.list;
    EXPECT_EQ(error, c.error) << c.list;
    EXPECT_EQ(events.size(), 1u) << c.list;
  }
}

TEST_F(EventFileTest, LoadsTheRecordsOfAWrittenFileInOrder) {
  const EventRecords written = ParseEvents("0 move 1 2\n3 down 1 2 left ctrl\n3 char 97 1\n");
  ASSERT_TRUE(WriteEventFile(m_Dir.File("replay"), written));
  // 8 header bytes plus 16 per record: 56 bytes for three records.
  EXPECT_EQ(k47test::ReadFile(m_Dir.File("replay")).size(), 8u + 3 * 16);
  CPlayback& player = g_Playback::Instance();
  ASSERT_TRUE(player.LoadEvents(Path("replay").c_str()));
  ASSERT_EQ(player.GetCount(), 3u);
  // Records compare byte for byte, so each of the 16 bytes written must come back unchanged.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&player.GetEvent(i), &written[i], 16), 0) << i;

  // Windows-style paths of data written for a case-insensitive file system are found too.
  k47test::WriteFile(m_Dir.File("Demo.Events"), File(16, 0, 0));
  // The path uses a backslash and a letter case other than the file's, and Demo.Events is still
  // found.
  EXPECT_TRUE(player.LoadEvents(vq::misc::Utf8ToUtf16(m_Dir.Path() + "\\demo.events").c_str()));
  EXPECT_EQ(player.GetCount(), 0u);
}

// Each damaged file gets the error box and false, and no records stay loaded: nothing is
// allocated for a count the file does not hold and nothing is played from a short read.
TEST_F(EventFileTest, DamagedFilesShowTheErrorBoxAndKeepNoRecords) {
  // huge count claims 0xFFFFFFFF records with one present, count past the data claims 3 with 2
  // present, and last record cut stops one byte short of 8 + 2 * 16.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", Bytes({16}).substr(0, 3)},
      {"no count", Bytes({16})},
      {"record size 15", File(15, 1, 1)},
      {"record size 8", File(8, 2, 1)},
      {"huge count", File(16, 0xFFFFFFFFu, 1)},
      {"count past the data", File(16, 3, 2)},
      {"last record cut", File(16, 2, 2).substr(0, 8 + 16 + 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two good records are loaded in every case, so a refused file is seen to clear them rather
    // than leave them.
    LoadTwoRecords();
    k47test::WriteFile(m_Dir.File("bad"), c.bytes);
    k47test::LogCapture log;
    EXPECT_FALSE(g_Playback::Instance().LoadEvents(Path("bad").c_str()));
    EXPECT_EQ(g_Playback::Instance().GetCount(), 0u);
    EXPECT_TRUE(log.Contains(kDamagedBox)) << log.Text();
    EXPECT_TRUE(log.Contains("damaged event file " + m_Dir.File("bad"))) << log.Text();
  }
}

TEST_F(EventFileTest, AFileThatDoesNotOpenKeepsTheLoadedRecords) {
  LoadTwoRecords();
  k47test::LogCapture log;
  {
    // A missing file also raises an assertion naming event_file, recorded here instead of ending
    // the test.
    k47test::AssertionRecorder asserts;
    EXPECT_FALSE(g_Playback::Instance().LoadEvents(Path("missing").c_str()));
    EXPECT_TRUE(asserts.Saw("event_file"));
  }
  // A null path is refused too, and neither failure clears the two loaded records.
  EXPECT_FALSE(g_Playback::Instance().LoadEvents(nullptr));
  EXPECT_EQ(g_Playback::Instance().GetCount(), 2u);
  EXPECT_TRUE(log.Contains("cannot open event file " + m_Dir.File("missing")));
  EXPECT_FALSE(log.Contains("message:")) << "no error box for a missing file";
}

TEST_F(EventFileTest, TrailingBytesAfterTheCountedRecordsAreIgnored) {
  // The header counts 1 record while 3 follow; only the counted one is loaded.
  k47test::WriteFile(m_Dir.File("longer"), File(16, 1, 3));
  EXPECT_TRUE(g_Playback::Instance().LoadEvents(Path("longer").c_str()));
  EXPECT_EQ(g_Playback::Instance().GetCount(), 1u);
}

// The recorder stamps each capture with the application time since Start, keeps its list
// across a restart, and saves a file the player loads unchanged.
TEST_F(EventFileTest, RecordedEventsSaveAndLoadBack) {
  k47test::CSteppedClock clock;
  // The 20 ms before Start are not counted: the first capture is stamped 0, then 30 after
  // Frame(30) and 70 after Frame(40).
  clock.Frame(20);
  CRecord& recorder = g_Record::Instance();
  recorder.CaptureKeyDown(65, 0, 1);  // not recording: ignored
  recorder.Start();
  recorder.CaptureMouseDown({10, -20}, 1, 1);
  clock.Frame(30);
  recorder.CaptureMouseUp({10, 20}, 2, 6);
  recorder.CaptureMouseMove({-32768, 32767}, 0);
  recorder.CaptureDoubleClick({3, 4}, 4);
  recorder.CaptureMouseWheel({1, 2}, -1, 0);
  clock.Frame(40);
  recorder.CaptureKeyDown(10005, 2, 77);
  recorder.CaptureKeyUp(65, 0, 0);
  recorder.CaptureChar(u'ж', 7, 0xFFFFFFFFu);
  recorder.Stop();
  recorder.CaptureChar(u'x', 0, 0);  // stopped: ignored

  const EventRecords expected = ParseEvents(
      "0 down 10 -20 right shift\n30 up 10 20 middle ctrl+alt\n30 move -32768 32767\n30 double 3 4 alt\n"
      "30 wheel 1 2 -1\n70 keydown 10005 77 ctrl\n70 keyup 65\n70 char 'ж' 4294967295 shift+ctrl+alt\n");
  // The two captures made while not recording are absent from the list.
  ASSERT_EQ(recorder.GetEvents().size(), expected.size());
  ASSERT_TRUE(recorder.SaveEvents(Path("saved").c_str()));
  ASSERT_TRUE(g_Playback::Instance().LoadEvents(Path("saved").c_str()));
  ASSERT_EQ(g_Playback::Instance().GetCount(), expected.size());
  for (u32 i = 0; i < expected.size(); ++i)
    EXPECT_EQ(std::memcmp(&g_Playback::Instance().GetEvent(i), &expected[i], 16), 0) << i;

  {
    k47test::AssertionRecorder asserts;
    // A folder that does not exist makes the save fail with an assertion naming event_file; a null
    // path fails as well.
    EXPECT_FALSE(recorder.SaveEvents(Path("no/such/folder/saved").c_str()));
    EXPECT_TRUE(asserts.Saw("event_file"));
    EXPECT_FALSE(recorder.SaveEvents(nullptr));
  }
  // A restart keeps the list and stamps from the new start.
  clock.Frame(50);
  recorder.Start();
  recorder.CaptureKeyUp(1, 0, 0);
  recorder.Stop();
  EXPECT_EQ(recorder.GetEvents().size(), expected.size() + 1);
  // The new capture is stamped 0 even though the clock moved 50 ms, since time counts from this
  // Start.
  EXPECT_EQ(recorder.GetEvents().back().Time, 0);
}

}  // namespace
