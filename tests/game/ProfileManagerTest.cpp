/*
 * Tests the profile manager. The areas are lookups by name and index, the first values of new
 * profiles, switching the current profile and applying its options and sound volume, the exact
 * save format with a round trip through Load, how Load treats bad guids and values, damaged files,
 * save file names, and comparing names without case. The fixture's manager and options share the
 * fixture's saves folder; several tests build further managers over the same options.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/GameOptions.h"
#include "game/PlayerFiles.h"
#include "game/ProfileManager.h"
#include "game/PlayerDataFixture.h"
#include "vq/core/AudioManager.h"

using k47::CGameOptions;
using k47::CProfile;
using k47::CProfileManager;

namespace {

class ProfileManagerTest : public k47test::PlayerDataTest {
 protected:
  ProfileManagerTest() : m_Manager(m_Options) {
    m_Options.SetSavesFolder(Saves());
    m_Manager.SetSavesFolder(Saves());
    // Save file names come from the game's one manager.
    k47::g_ProfileManager::Instance().SetSavesFolder(Saves());
  }
  // Declared before m_Manager, which is built from it in the initializer list; members are
  // constructed in declaration order, so this order must stay.
  CGameOptions m_Options;
  CProfileManager m_Manager;
};

// "a,b*,c": the names in list order, the current one marked.
std::string Listing(CProfileManager& _manager) {
  std::string text;
  for (vq::u32 i = 0; i < _manager.EnumProfiles(); ++i) {
    const CProfile* p = _manager.GetProfile(i);
    if (i > 0) text += ",";
    text += vq::misc::Utf16ToUtf8(p->GetName());
    // Marks by pointer identity; with no current profile nothing is marked.
    if (p == _manager.GetCurrentProfile()) text += "*";
  }
  return text;
}

// A 10,000-character name used by several tests to check that long names survive listing, saving
// and loading.
const std::string kLongName(10000, 'n');

}  // namespace

TEST_F(ProfileManagerTest, ByNameOperationsTakeTheFirstProfileOfThatName) {
  using Step = std::function<void(CProfileManager&)>;
  const auto create = [](std::u16string _name, bool _current) {
    // The step copies the name, since it runs after this lambda has returned.
    return Step([=](CProfileManager& m) { m.CreateProfile(_name, _current); });
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* listing;
  };
  // In the first case, a, b, a is created and "a" chosen picks the first a. The rename turns that
  // first a into c, which stays current, and the delete then removes the remaining a, giving
  // "c*,b". In the third case, the delete removes the first a while the second, current one stays,
  // yet nothing is current afterwards.
  const std::vector<Case> cases = {
      {"choosing, renaming and deleting a shared name",
       {create(u"a", false), create(u"b", false), create(u"a", false),
        [](CProfileManager& m) { m.SetCurrentProfile(u"a"); },
        [](CProfileManager& m) { m.Rename(u"a", u"c"); }, [](CProfileManager& m) { m.DeleteProfile(u"a"); }},
       "c*,b"},
      {"deleting the current profile leaves none current",
       {create(u"a", true), create(u"b", false), [](CProfileManager& m) { m.DeleteProfile(u"a"); }},
       "b"},
      {"deleting a name whose later holder is current removes the earlier and clears the current",
       {create(u"a", false), create(u"a", true), [](CProfileManager& m) { m.DeleteProfile(u"a"); }},
       "a"},
      {"an index equal to the count changes nothing",
       {create(u"a", true), create(u"b", false), [](CProfileManager& m) { m.SetCurrentProfile(2u); }},
       "a*,b"},
      {"creating without making current keeps the current one", {create(u"a", true), create(u"b", false)}, "a*,b"},
      {"names that match nothing change nothing",
       {create(u"a", true), [](CProfileManager& m) { m.DeleteProfile(u"A"); },
        [](CProfileManager& m) { m.Rename(u"x", u"y"); }, [](CProfileManager& m) { m.SetCurrentProfile(u"x"); }},
       "a*"},
      {"the empty name and a 10,000-character name are names",
       {create(u"", false), create(vq::misc::Utf8ToUtf16(kLongName), false),
        [](CProfileManager& m) { m.SetCurrentProfile(vq::misc::Utf8ToUtf16(kLongName)); }},
       nullptr},
  };
  for (const Case& c : cases) {
    CProfileManager manager(m_Options);
    for (const Step& step : c.steps) step(manager);
    // A null listing marks the long-name case: the empty name comes first, then the long name,
    // which is current.
    if (c.listing) {
      EXPECT_EQ(Listing(manager), c.listing) << c.name;
    } else {
      EXPECT_EQ(Listing(manager), "," + kLongName + "*") << c.name;
    }
  }
  CProfileManager manager(m_Options);
  manager.CreateProfile(u"a", false);
  // Index 1 with one profile, an unknown name and no current profile all give null.
  EXPECT_EQ(manager.GetProfile(1u), nullptr);
  EXPECT_EQ(manager.GetProfile(u"b"), nullptr);
  EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
}

TEST_F(ProfileManagerTest, NewProfilesStartWithFreshGuidsAndTheirFirstValues) {
  const CProfile* first = m_Manager.CreateProfile(u"first", false);
  const CProfile* second = m_Manager.CreateProfile(u"second", false);
  EXPECT_TRUE(k47::IsGuidText(first->GetGUID())) << first->GetGUID();
  EXPECT_NE(first->GetGUID(), second->GetGUID());
  EXPECT_EQ(first->GetStepType(), -1);
  for (const int value : {first->GetPointsCount(), first->GetHintsCount(), first->GetThermometerPoints(),
                          first->GetAlphaThermometerPoints(), first->GetLevelState(), first->GetHintsUseCount(),
                          first->GetHintsUseFlag()}) {
    EXPECT_EQ(value, 0);
  }
  EXPECT_TRUE(first->GetStep().empty());
  EXPECT_TRUE(first->GetGameGUID().empty());

  // A profile built directly rather than through CreateProfile has no guid; only the manager hands
  // one out.
  const CProfile scripts;
  EXPECT_TRUE(scripts.GetName().empty());
  EXPECT_TRUE(scripts.GetGUID().empty());
  EXPECT_EQ(scripts.GetStepType(), -1);
}

TEST_F(ProfileManagerTest, ChoosingAProfileSwitchesAndAppliesItsOptions) {
  const CProfile* p = m_Manager.CreateProfile(u"p", true);
  EXPECT_EQ(m_Manager.GetCurrentProfile(), p);
  // 70 is the default sound_volume from the fixture's constants.
  EXPECT_FLOAT_EQ(m_Options.GetSoundVolume(), 70) << "a new profile has the default options";
  m_Options.SetSoundVolume(5);
  // Stores the changed volume as p's own options.
  m_Options.UpdateLocalSettings();

  m_Manager.CreateProfile(u"q", true);
  EXPECT_FLOAT_EQ(m_Options.GetSoundVolume(), 70);
  // Switching back to p restores its 5, both in the options and in the audio manager's "sound"
  // group.
  m_Manager.SetCurrentProfile(u"p");
  EXPECT_FLOAT_EQ(m_Options.GetSoundVolume(), 5);
  EXPECT_FLOAT_EQ(vq::core::CAudioManager::Instance()->GetGroupVolume("sound"), 5);
  m_Manager.SetCurrentProfile(1u);
  EXPECT_FLOAT_EQ(vq::core::CAudioManager::Instance()->GetGroupVolume("sound"), 70);
  // Options are kept per profile, keyed by the profile's guid.
  EXPECT_EQ(m_Options.GetProfilesOptions().count(p->GetGUID()), 1u);
}

TEST_F(ProfileManagerTest, SaveWritesTheAttributesInOrderAndLoadRestoresEveryValue) {
  // XML special characters, a tab, a newline, a control character and characters of 2, 3 and 4
  // UTF-8 bytes.
  const std::u16string awkward = u"A&B <C> \"D\" 'E'\t\n\x01 \u00e9\u0416\U0001F600";
  CProfile* p = m_Manager.CreateProfile(awkward, false);
  p->SetGameGUID("g\"1<&>");
  p->SetStep("say \"hi\" <b> & co");
  p->SetPointsCount(1);
  p->SetHintsCount(2);
  p->SetThermometerPoints(3);
  p->SetAlphaThermometerPoints(4);
  p->SetStepType(CProfile::GameStepTypeComics);
  p->SetLevelState(CProfile::LevelStateTypeFinished);
  p->SetHintsUseCount(-7);
  p->SetHintsUseFlag(8);
  CProfile* q = m_Manager.CreateProfile(vq::misc::Utf8ToUtf16(kLongName), true);
  m_Manager.Save();

  const std::string saved = SavedFile("saves.xml");
  // The declaration line ends at index 38, so searching for a newline from 40 takes the header up
  // to the end of the Profiles line.
  EXPECT_EQ(saved.substr(0, saved.find('\n', 40) + 1),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"" + kLongName + "\" >\n");
  // Specials become entities, tab, newline and 0x01 become hex references, and other characters
  // stay raw UTF-8. The attributes come in a fixed order, with step_type 1 for comics and
  // level_state 2 for finished.
  EXPECT_NE(saved.find("<profile name=\"A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;&#x09;&#x0A;&#x01; \xC3\xA9\xD0\x96\xF0\x9F\x98\x80\" guid=\"" +
                       p->GetGUID() +
                       "\" game_guid=\"g&quot;1&lt;&amp;&gt;\" step=\"say &quot;hi&quot; &lt;b&gt; &amp; co\" "
                       "points_count=\"1\" hints_count=\"2\" thermometer_points=\"3\" alpha_thermometer_points=\"4\" "
                       "step_type=\"1\" level_state=\"2\" hints_use_count=\"-7\" hints_use_flag=\"8\" />\n"),
            std::string::npos)
      << saved;
  // The file is readable and writable by its owner only.
  EXPECT_EQ(Mode(SavesPath() + "/saves.xml"), 0600u);

  // Fresh options, so that the check on the switched options sees what Load did and not what the
  // first manager left.
  CGameOptions options;
  options.SetSavesFolder(Saves());
  CProfileManager reread(options);
  reread.SetSavesFolder(Saves());
  reread.Load();
  ASSERT_EQ(reread.EnumProfiles(), 2u);
  const CProfile* r = reread.GetProfile(0u);
  EXPECT_EQ(r->GetName(), awkward);
  EXPECT_EQ(r->GetGUID(), p->GetGUID());
  EXPECT_EQ(r->GetGameGUID(), p->GetGameGUID());
  EXPECT_EQ(r->GetStep(), p->GetStep());
  EXPECT_EQ(r->GetPointsCount(), 1);
  EXPECT_EQ(r->GetHintsCount(), 2);
  EXPECT_EQ(r->GetThermometerPoints(), 3);
  EXPECT_EQ(r->GetAlphaThermometerPoints(), 4);
  EXPECT_EQ(r->GetStepType(), 1);
  EXPECT_EQ(r->GetLevelState(), 2);
  EXPECT_EQ(r->GetHintsUseCount(), -7);
  EXPECT_EQ(r->GetHintsUseFlag(), 8);
  ASSERT_NE(reread.GetCurrentProfile(), nullptr);
  EXPECT_EQ(reread.GetCurrentProfile()->GetGUID(), q->GetGUID()) << "the current profile is chosen by name";
  EXPECT_EQ(options.GetProfilesOptions().count(q->GetGUID()), 1u) << "and its options are switched to";

  m_Manager.DeleteProfile(vq::misc::Utf8ToUtf16(kLongName));
  m_Manager.Save();
  // Deleting the current profile writes an empty current name.
  EXPECT_NE(SavedFile("saves.xml").find("<Profiles current_profile_name=\"\" >"), std::string::npos);
}

TEST_F(ProfileManagerTest, LoadTakesOnlyGuidsOfOurFormAndKeepsAbsentValues) {
  // The note element is skipped, "lots" is not a number, and "../../x" and "ABC" are guids the
  // loader rejects.
  WriteSaved("saves.xml",
             "<?xml version='1.0' encoding='UTF-8'?>\n"
             "<Profiles current_profile_name='Tom &amp; Jerry'>\n"
             " <profile name='Tom &amp; Jerry' guid='1a2b' step='' game_guid='' points_count='12'/>\n"
             " <profile name='&lt;no guid&gt;' points_count='lots' step='s1'/>\n"
             " <profile name='escape' guid='../../x' hints_count='4'/>\n"
             " <profile name='shouting' guid='ABC'/>\n"
             " <note name='not a profile'/>\n"
             "</Profiles>\n");
  k47test::LogCapture log;
  m_Manager.Load();
  EXPECT_EQ(Listing(m_Manager), "Tom & Jerry*,<no guid>,escape,shouting");
  const CProfile* tom = m_Manager.GetProfile(0u);
  EXPECT_EQ(tom->GetGUID(), "1a2b");
  EXPECT_EQ(tom->GetPointsCount(), 12);
  // Attributes absent from the file keep the values CreateProfile would give, such as step type
  // -1.
  EXPECT_EQ(tom->GetStepType(), -1) << "absent values keep a new profile's";
  const CProfile* noGuid = m_Manager.GetProfile(1u);
  EXPECT_TRUE(k47::IsGuidText(noGuid->GetGUID()));
  EXPECT_EQ(noGuid->GetPointsCount(), 0);
  EXPECT_EQ(noGuid->GetStep(), "s1");
  EXPECT_TRUE(log.Contains("[core][2]: Settings value points_count=\"lots\" is not a number"));
  for (const vq::u32 i : {2u, 3u}) {
    const CProfile* bad = m_Manager.GetProfile(i);
    EXPECT_TRUE(k47::IsGuidText(bad->GetGUID())) << bad->GetGUID();
    // A replacement guid keeps the save file inside the saves folder, which "../../x" would have
    // left.
    EXPECT_EQ(bad->GetSaveFileName().rfind(Saves() + u"/", 0), 0u);
  }
  EXPECT_TRUE(log.Contains("[profiles][2]: Profile guid \"../../x\" is not valid; the profile gets the guid " +
                           m_Manager.GetProfile(2u)->GetGUID()));
  EXPECT_TRUE(log.Contains("[profiles][2]: Profile guid \"ABC\" is not valid"));
  // Rejecting the guid does not drop the profile's other values.
  EXPECT_EQ(m_Manager.GetProfile(2u)->GetHintsCount(), 4);

  m_Manager.Save();
  const std::string saved = SavedFile("saves.xml");
  // The rejected guid is not written back; the generated one is saved instead.
  EXPECT_EQ(saved.find("../../x"), std::string::npos);
  EXPECT_NE(saved.find("guid=\"" + noGuid->GetGUID() + "\""), std::string::npos) << "the fresh guid is kept";
}

TEST_F(ProfileManagerTest, DamagedFilesGiveNoProfilesAndAreMovedAside) {
  const std::string whole =
      "<?xml version='1.0' encoding='UTF-8'?>\n<Profiles current_profile_name='a'>\n"
      " <profile name='a' guid='1'/>\n <profile name='b' guid='2'/>\n</Profiles>\n";
  // The first form is cut before profile b; even then no profile, not even a, is kept.
  for (const DamagedFile& form : DamagedForms(whole, "<profile name='b'")) {
    PutSaved("saves.xml", form);
    k47test::LogCapture log;
    CProfileManager manager(m_Options);
    manager.SetSavesFolder(Saves());
    manager.Load();
    EXPECT_EQ(manager.EnumProfiles(), 0u) << form.name;
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr) << form.name;
    ExpectDamagedFileMovedAside(log, "saves.xml", form);
  }
}

TEST_F(ProfileManagerTest, SaveFileNameIsTheGuidInTheManagersSavesFolder) {
  const CProfile* p = m_Manager.CreateProfile(u"p", false);
  EXPECT_EQ(p->GetSaveFileName(), Saves() + u"/" + vq::misc::Utf8ToUtf16(p->GetGUID()) + u".sav");
  // Creating a profile does not create its save file.
  EXPECT_FALSE(k47test::ReadFile(SavesPath() + "/" + p->GetGUID() + ".sav").size()) << "never written by the program";
}

TEST_F(ProfileManagerTest, CompareWithoutCaseUsesTheFixedTables) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  };
  // Latin and Cyrillic letters fold as well as ASCII ones; a different length or a different
  // letter gives false.
  const Case cases[] = {
      {u"abc", u"ABC", true},
      {u"abc", u"ABCD", false},
      {u"\u00e9lodie", u"\u00c9LODIE", true},
      {u"\u0436\u0435\u043d\u044f", u"\u0416\u0415\u041d\u042f", true},
      {u"anna", u"anne", false},
  };
  for (const Case& c : cases) EXPECT_EQ(m_Manager.CompareWithoutCase(c.a, c.b), c.equal);
}
