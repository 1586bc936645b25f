// What a script keeps of the records table while the table changes under it: positions and
// records that a new record trims away or that Clear replaces end in a Lua error.
#include "game/GameLuaBind.h"
#include "game/RecordTable.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LifetimeRows.h"
#include "vq/lua/LuaTestFixture.h"

namespace k47test {
namespace {

class RecordLifetimesTest : public LifetimeRowsTest<LuaTest> {
 protected:
  void SetUp() override {
    LifetimeRowsTest<LuaTest>::SetUp();
    // The table is a singleton, so it is cleared here and again at teardown to give each test the
    // same ten records.
    k47::g_RecordTable::Instance().Clear();
    vq::lua::BindVQ(Host());
    k47::BindGame(Host());
    // Last advances a fresh position nine times from the first record, which lands on the tenth
    // and last record of a full table.
    Run(R"(
      records = k47.g_RecordTable.Instance()
      player = k47.CProfile() player.SetName('Ann') player.SetGameGUID('game')
      -- A position on the table's last record.
      function Last()
        local it = records.GetRecords()
        for i = 2, 10 do it.Next() end
        return it
      end
    )");
  }
  void TearDown() override {
    // The script values are dropped and collected before the table is cleared.
    Run("records = nil player = nil it = nil record = nil first = nil collectgarbage()");
    k47::g_RecordTable::Instance().Clear();
    LifetimeRowsTest<LuaTest>::TearDown();
  }
};

TEST_F(RecordLifetimesTest, PositionsAndRecordsTheTableDropped) {
  const std::string stale =
      "k47.CRecordTable.RecordsIteratorT.%s: the position is no longer inside its container";
  // staleAt puts a member name in place of %s, so Get gives the message ending
  // RecordsIteratorT.Get: the position is no longer inside its container.
  const auto staleAt = [&stale](const std::string& _member) {
    std::string text = stale;
    return text.replace(text.find("%s"), 2, _member);
  };
  const std::string record = Gone("k47.RecordInfo");
  // In the first row AddRecord with 500 pushes the tenth record out, so the position on it and the
  // record fail, while first, taken before the add, still reads 0 and a new position reads 500 at
  // the head.
  ExpectRows({
      {"the last record trimmed by AddRecord",
       "it = Last() record = it.Get() first = records.GetRecords() records.AddRecord(player, 500)",
       {{"local r = it.Get()", staleAt("Get")},
        {"it.Next()", staleAt("Next")},
        {"local e = it.IsEnd()", staleAt("IsEnd")},
        {"local s = record.Score", record},
        {"record.Score = 1", record},
        {"local n = record.Name", record},
        {"=first.Get().Score .. ' ' .. records.GetRecords().Get().Score", "0 500"}}},
      {"a record whose score AddRecord raised moves, and stays",
       "records.Clear() records.AddRecord(player, 100) it = records.GetRecords() record = it.Get() records.AddRecord(player, 200)",
       {{"=record.Score .. ' ' .. it.Get().Score", "200 200"}}},
      {"records that Clear writes over in place", "it = Last() record = records.GetRecords().Get() records.Clear()",
       {{"=it.Get().Score .. ' ' .. record.Score", "0 0"}}},
  });
}

}  // namespace
}  // namespace k47test
