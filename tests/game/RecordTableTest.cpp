/*
 * CRecordTable keeps a ten-entry score table: Clear fills it with placeholder records, AddRecord
 * ranks a player's score and matches records by game GUID, Save writes records.xml and Load reads
 * it back. The fixture gives each test its own table pointed at the fixture's saves folder, and
 * Listing and Placeholders turn tables into text to compare. Load takes a readable file as it
 * stands, while a damaged one leaves the placeholders and is moved aside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/Profile.h"
#include "game/RecordTable.h"
#include "game/PlayerDataFixture.h"

using k47::CProfile;
using k47::CRecordTable;

namespace {

class RecordTableTest : public k47test::PlayerDataTest {
 protected:
  RecordTableTest() { m_Table.SetSavesFolder(Saves()); }

  // A profile carrying just a name and a game GUID, which is what these tests pass to AddRecord.
  static CProfile Player(const char16_t* _name, const char* _game) {
    CProfile profile(_name);
    profile.SetGameGUID(_game);
    return profile;
  }

  CRecordTable m_Table;
};

// "name:score" in table order, "|" between records.
std::string Listing(CRecordTable& _table) {
  std::string text;
  for (CRecordTable::RecordsIteratorT it = _table.GetRecords(); !it.IsEnd(); it.Next()) {
    if (!text.empty()) text += "|";
    text += vq::misc::Utf16ToUtf8(it.Get().Name) + ":" + std::to_string(it.Get().Score);
  }
  return text;
}

// For 3 it gives Nobody:0|Nobody:0|Nobody:0, the text of placeholders under the test constants.
std::string Placeholders(int _count) {
  std::string text;
  for (int i = 0; i < _count; ++i) text += (text.empty() ? "" : "|") + std::string("Nobody:0");
  return text;
}

}  // namespace

TEST_F(RecordTableTest, ScoresEnterByTheRulesOfTheTable) {
  struct Entry {
    const char16_t* name;
    const char* game;
    int score;
    int position;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string listing;
  };
  // AddRecord returns the 1-based position a score took, or -1. In the empty-GUID case eve matches
  // a placeholder's GUID and takes its place at 2, then fay's higher 7 updates eve's record, so
  // ten records remain; in the full table k ties j at the bottom and falls outside, and l's 11
  // pushes j out.
  const std::vector<Case> cases = {
      {"0 never enters a cleared table", {{u"ann", "g1", 0, -1}}, Placeholders(10)},
      {"1 enters first and the tenth placeholder drops out",
       {{u"ann", "g1", 1, 1}},
       "ann:1|" + Placeholders(9)},
      {"a tie goes after the equal score",
       {{u"ann", "g1", 50, 1}, {u"bob", "g2", 50, 2}},
       "ann:50|bob:50|" + Placeholders(8)},
      {"the same game with a higher score updates its record",
       {{u"ann", "g1", 10, 1}, {u"bob", "g2", 20, 1}, {u"ann2", "g1", 30, 1}},
       "ann2:30|bob:20|" + Placeholders(8)},
      {"the same game with a lower score adds a second record",
       {{u"ann", "g1", 30, 1}, {u"bob", "g2", 20, 2}, {u"ann", "g1", 10, 3}},
       "ann:30|bob:20|ann:10|" + Placeholders(7)},
      {"an empty game guid matches the placeholders and then its own record",
       {{u"ann", "g1", 30, 1}, {u"eve", "", 5, 2}, {u"fay", "", 7, 2}},
       "ann:30|fay:7|" + Placeholders(8)},
      {"a full table keeps ten",
       {{u"a", "1", 10, 1}, {u"b", "2", 9, 2}, {u"c", "3", 8, 3}, {u"d", "4", 7, 4}, {u"e", "5", 6, 5},
        {u"f", "6", 5, 6}, {u"g", "7", 4, 7}, {u"h", "8", 3, 8}, {u"i", "9", 2, 9}, {u"j", "10", 1, 10},
        {u"k", "11", 1, -1}, {u"l", "12", 11, 1}},
       "l:11|a:10|b:9|c:8|d:7|e:6|f:5|g:4|h:3|i:2"},
  };
  for (const Case& c : cases) {
    m_Table.Clear();
    EXPECT_EQ(m_Table.GetLastRecordPos(), -1);
    int last = -1;
    for (const Entry& e : c.entries) {
      EXPECT_EQ(m_Table.AddRecord(Player(e.name, e.game), e.score), e.position) << c.name;
      // last follows the latest entered position, which GetLastRecordPos must report; a -1 entry
      // leaves it unchanged.
      if (e.position != -1) last = e.position;
    }
    EXPECT_EQ(Listing(m_Table), c.listing) << c.name;
    EXPECT_EQ(m_Table.GetLastRecordPos(), last) << c.name;
  }
}

TEST_F(RecordTableTest, SavedTableReadsBackWithItsLastPosition) {
  m_Table.Clear();
  m_Table.AddRecord(Player(u"Tom & \"Jerry\" <3", "g\"<1"), 40);
  m_Table.AddRecord(Player(u"\u0416\u0435\u043d\u044f", "g2"), 50);
  m_Table.Save();
  const std::string saved = SavedFile("records.xml");
  // Only the text before the first placeholder element is compared: records sorted by score, name
  // and GUID escaped for XML, and last_record_num 1 because 50 entered at position 1.
  EXPECT_EQ(saved.substr(0, saved.find("<record name=\"Nobody\"")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Records last_record_num=\"1\" >\n"
            "<record name=\"\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F\" score=\"50\" game_guid=\"g2\" />\n"
            "<record name=\"Tom &amp; &quot;Jerry&quot; &lt;3\" score=\"40\" game_guid=\"g&quot;&lt;1\" />\n");
  // The saved file is readable and writable by its owner only.
  EXPECT_EQ(Mode(SavesPath() + "/records.xml"), 0600u);

  CRecordTable reread;
  reread.SetSavesFolder(Saves());
  reread.Load();
  EXPECT_EQ(reread.GetLastRecordPos(), 1);
  EXPECT_EQ(Listing(reread), "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F:50|Tom & \"Jerry\" <3:40|" + Placeholders(8));
  CRecordTable::RecordsIteratorT it = reread.GetRecords();
  it.Next();
  // The escaped GUID reads back unescaped.
  EXPECT_EQ(it.Get().GameGuid, "g\"<1");
}

TEST_F(RecordTableTest, RecordsAreTakenAsTheyStand) {
  struct Case {
    const char* name;
    std::string file;
    std::string listing;
    int lastPosition;
  };
  std::string twelve;
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    // For i = 1 the score is 7 and for i = 2 it is 2, so the twelve records are out of score
    // order, and Load keeps all twelve that way.
    const int score = (i * 7) % 12;  // out of order
    twelve += "<record name='p" + std::to_string(i) + "' score='" + std::to_string(score) + "' game_guid='g'/>";
    expected += (i ? "|p" : "p") + std::to_string(i) + ":" + std::to_string(score);
  }
  const Case cases[] = {
      {"twelve records out of order", "<Records last_record_num='3'>" + twelve + "</Records>", expected, 3},
      {"no records at all", "<Records last_record_num='3'/>", Placeholders(10), -1},
      {"only other elements", "<Records last_record_num='4'><note/></Records>", "", 4},
      {"absent values", "<Records><record/><record name='x' score='many'/></Records>", ":0|x:0", -1},
  };
  for (const Case& c : cases) {
    WriteSaved("records.xml", "<?xml version='1.0' encoding='UTF-8'?>\n" + c.file + "\n");
    CRecordTable table;
    table.SetSavesFolder(Saves());
    table.Load();
    EXPECT_EQ(Listing(table), c.listing) << c.name;
    EXPECT_EQ(table.GetLastRecordPos(), c.lastPosition) << c.name;
  }
  // m_Table was never cleared, so it holds no records at all: AddRecord and GetLowestScore both
  // give -1, while after Clear the lowest score is a placeholder's 0.
  EXPECT_EQ(m_Table.AddRecord(Player(u"z", "g"), 100), -1) << "nothing enters a table without records";
  EXPECT_EQ(m_Table.GetLowestScore(), -1);
  m_Table.Clear();
  m_Table.AddRecord(Player(u"z", "g"), 100);
  EXPECT_EQ(m_Table.GetLowestScore(), 0);
}

TEST_F(RecordTableTest, PlaceholderNameComesFromTheRecordsWindow) {
  struct Case {
    const char* constants;
    const char16_t* name;
  };
  // An absent or empty def_player_name gives Player, and no records_window element at all gives an
  // empty name.
  const Case cases[] = {
      {k47test::kTestConstants, u"Nobody"},
      {"<?xml version='1.0'?><Constants><records_window/></Constants>", u"Player"},
      {"<?xml version='1.0'?><Constants><records_window def_player_name=''/></Constants>", u"Player"},
      {"<?xml version='1.0'?><Constants/>", u""},
  };
  for (const Case& c : cases) {
    SetConstants(c.constants);
    CRecordTable table;
    table.Clear();
    EXPECT_EQ(table.GetRecords().Get().Name, c.name);
  }
}

TEST_F(RecordTableTest, DamagedFilesGiveThePlaceholdersAndAreMovedAside) {
  const std::string whole =
      "<?xml version='1.0' encoding='UTF-8'?>\n<Records last_record_num='2'>\n"
      "<record name='a' score='9' game_guid='1'/>\n<record name='b' score='8' game_guid='2'/>\n</Records>\n";
  // Every damaged form of the valid two-record file must give ten placeholders and no last
  // position, with the log captured for the moved-aside check.
  for (const DamagedFile& form : DamagedForms(whole, "<record name='b'")) {
    PutSaved("records.xml", form);
    k47test::LogCapture log;
    CRecordTable table;
    table.SetSavesFolder(Saves());
    table.Load();
    EXPECT_EQ(Listing(table), Placeholders(10)) << form.name;
    EXPECT_EQ(table.GetLastRecordPos(), -1) << form.name;
    ExpectDamagedFileMovedAside(log, "records.xml", form);
  }
}
