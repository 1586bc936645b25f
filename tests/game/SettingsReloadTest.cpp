// A settings file changed on disk replaces the group it holds in the settings tree; a file
// caught half-written leaves the tree as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/SettingsReload.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/Settings.h"

namespace {

// Collects the top-level group ids in the order GetChildren gives them, so each expected list
// fixes both which groups exist and their order. The expectations show that a replaced group moves
// behind the others, and a group from a new kind of file is appended.
std::vector<std::string> TopLevelIds(const vq::core::CSettings& _settings) {
  std::vector<std::string> ids;
  for (const vq::core::SettingsGroupPtrT& group : _settings.GetChildren()) ids.push_back(group->GetId().c_str());
  return ids;
}

}  // namespace

TEST(SettingsReload, TheChangedFilesGroupIsReplacedAndADamagedFileChangesNothing) {
  const struct {
    const char* name;
    const char* changed;  // the file's new text
    std::vector<std::string> ids;
    const char* edition;
    const char* logged;  // null: nothing of note
  } cases[] = {
      {"new contents", "<?xml version='1.0'?><Constants edition='second'/>", {"GUI", "Constants"}, "second", nullptr},
      {"a group the tree does not have", "<?xml version='1.0'?><Other/>", {"Constants", "GUI", "Other"}, "first", nullptr},
      {"cut short while written", "<?xml version='1.0'?><Constants edition='third'", {"Constants", "GUI"}, "first",
       "[app][2]: properties/constants.xml changed but cannot be read: its settings stay as they were"},
  };
  // Each case gets a fresh folder and a fresh tree that loads constants.xml and then gui.xml, so
  // no case sees another case's writes or groups.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    k47test::WorkingFolder folder;
    k47test::LogCapture log;
    folder.Put("properties/constants.xml", "<?xml version='1.0'?><Constants edition='first'/>");
    folder.Put("properties/gui.xml", "<?xml version='1.0'?><GUI/>");
    vq::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXml("properties/constants.xml"));
    ASSERT_TRUE(settings.LoadXml("properties/gui.xml"));

    folder.Put("properties/constants.xml", c.changed);
    // In the second case the file no longer holds a Constants element, yet the old Constants group
    // keeps edition 'first' and Other is added beside it.
    k47::ReloadSettingsFile(settings, "properties/constants.xml");
    EXPECT_EQ(TopLevelIds(settings), c.ids);
    EXPECT_EQ(settings.GetChild("Constants").GetValue("edition"), c.edition);
    // Only the damaged-file case checks the log; a null entry checks nothing, so a stray message
    // in the other cases would pass unnoticed.
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
  }
}
