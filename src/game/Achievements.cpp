/*
 * Reads achievement definitions from the settings file into a map by id and keeps one progress map
 * per profile guid. Each progress map starts with an entry for every defined id.
 * GetProfileAchievements fills it from the profile's "<guid>.ach" file, and Save writes it back
 * through the player-file helpers. LoadSettings must run before any profile is made, or its
 * progress map stays empty and every AddProgress is reported as undefined. Bad file content is
 * reported and the offending item is skipped.
 */
#include "game/Achievements.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "game/PlayerFiles.h"
#include "game/ProfileManager.h"
#include "vq/core/Settings.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/Path.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlWriter.h"
#include "vq/misc/sys/FileSystem.h"

namespace k47 {
namespace {

constexpr const char* kChannel = "achievements";

// A broken expectation on a file: in the development build the assertion, with the expected
// expression as its text; in the release build a log line. The caller goes on without the item.
bool Expect(bool _condition, const std::u16string& _expression, int _line) {
  // Returns the condition, so callers can skip an item inline.
  if (_condition) return true;
#ifdef VQ_DEV
  vq::diag::AssertionFailed(_expression.c_str(), u"" __FILE__, _line);
#else
  (void)_line;
  vq::diag::CLog::Instance()->WriteW(kChannel, vq::diag::LogError, u"Expectation failed: %ls", _expression);
#endif
  return false;
}

// The u"" prefix joins the literal into a UTF-16 string for Expect.
#define EXPECT_OR_REPORT(condition, text) Expect((condition), u"" text, __LINE__)

// An "ach" element with every attribute named; each one missing is reported.
bool IsAchElement(const vq::core::CSettingsGroup& _element, std::initializer_list<const char*> _attributes) {
  if (!EXPECT_OR_REPORT(IsElement(_element, "ach"), "ach.GetId() == \"ach\"")) return false;
  bool complete = true;
  for (const char* name : _attributes) {
    const std::u16string text = u"ach.IsValue(\"" + vq::misc::AnsiToUnicode(name) + u"\")";
    // Expect is called before the &&, so every missing attribute is reported and not only the
    // first.
    complete = Expect(_element.IsValue(name), text, __LINE__) && complete;
  }
  return complete;
}

void ReportUndefined(const std::string& _id) {
  VQ_LOG(kChannel, vq::diag::LogError, "No achievement \"%s\" is defined", _id);
}

std::u16string ProgressPath(const std::u16string& _guid) {
  return vq::misc::AppendPath(g_ProfileManager::Instance().GetSavesFolder(), _guid + u".ach");
}

}  // namespace

CProfileAchievements::CProfileAchievements(const CAchievements& _achievements) : m_Achievements(_achievements) {
  // operator[] inserts a zeroed entry for each defined id.
  for (const auto& definition : _achievements.GetAllSettings()) m_AchievementsProgress[definition.first];
}

int CProfileAchievements::AddProgress(const std::string& _id, int _amount) {
  const auto progress = m_AchievementsProgress.find(_id);
  if (progress == m_AchievementsProgress.end()) {
    VQ_ASSERT_TEXT(false, "progress != m_AchievementsProgress.end()");
    ReportUndefined(_id);
    return 0;
  }
  const AchievementSettings& settings = m_Achievements.GetSettings(_id);
  AchievementProgress& entry = progress->second;
  EXPECT_OR_REPORT(entry.Progress <= settings.MaxProgress, "progress->second.Progress <= settings.MaxProgress");
  // An already complete achievement keeps its completion number and adds no score again.
  if (entry.Progress == settings.MaxProgress) return entry.Completion;
  // Never below 0, never past the maximum, and no overflow on the way.
  const std::int64_t sum = std::int64_t(entry.Progress) + _amount;
  // With progress 3, amount -5 and maximum 10, the sum -2 clamps to 0. With progress 9 and amount
  // INT_MAX, the 64-bit sum clamps to 10 without overflowing.
  entry.Progress = static_cast<int>(std::clamp<std::int64_t>(sum, 0, settings.MaxProgress));
  if (entry.Progress == settings.MaxProgress) {
    m_Score += settings.Score;
    // Counts the achievements completed so far. With two already complete, this one gets
    // completion number 3.
    const auto completed = std::count_if(m_AchievementsProgress.begin(), m_AchievementsProgress.end(),
                                         [](const auto& e) { return e.second.Completion != 0; });
    entry.Completion = static_cast<int>(completed) + 1;
  }
  return entry.Completion;
}

void CProfileAchievements::Load(const std::u16string& _path) {
  vq::core::CSettingsGroup file;
  // A file that fails to load leaves every entry at its initial zero.
  if (!EXPECT_OR_REPORT(LoadPlayerFile(_path, file), "success")) return;
  const vq::core::CSettingsGroup& root = file.GetFirstChild();
  if (!EXPECT_OR_REPORT(IsElement(root, "Achievements"), "root.GetId() == \"Achievements\"") ||
      !EXPECT_OR_REPORT(root.IsValue("score"), "root.IsValue(\"score\")")) {
    return;
  }
  m_Score = root.GetInt("score");
  for (const vq::core::SettingsGroupPtrT& element : root.GetChildren()) {
    if (!IsAchElement(*element, {"id", "progress", "completion"})) continue;
    const auto entry = m_AchievementsProgress.find(element->GetValue("id"));
    // Ids saved earlier but no longer defined are dropped; the next Save leaves them out.
    if (entry == m_AchievementsProgress.end()) continue;  // no longer defined
    const int maximum = m_Achievements.GetSettings(entry->first).MaxProgress;
    const int progress = element->GetInt("progress");
    // With maximum 5, a stored progress of 8 becomes 5 and a stored -1 becomes 0, and the warning
    // logs both values.
    entry->second.Progress = std::clamp(progress, 0, maximum);
    if (entry->second.Progress != progress) {
      VQ_LOG(kChannel, vq::diag::LogWarning, "Progress %i of \"%s\" is outside 0 .. %i; %i is kept", progress,
             entry->first, maximum, entry->second.Progress);
    }
    // The completion number is taken as stored, without a check.
    entry->second.Completion = element->GetInt("completion");
  }
}

void CProfileAchievements::Save(const std::u16string& _path) const {
  vq::misc::CXmlWriter writer(true);
  {
    vq::misc::CXmlElement root(writer, "Achievements");
    // Entries are written in ascending id order, because the progress map is a std::map.
    root.AttrInt("score", m_Score);
    for (const auto& [id, progress] : m_AchievementsProgress) {
      vq::misc::CXmlElement element(root, "ach");
      AttrEscaped(element, "id", id);
      element.AttrInt("progress", progress.Progress);
      element.AttrInt("completion", progress.Completion);
    }
  }
  SavePlayerFile(writer, _path);
}

void CAchievements::LoadSettings() {
  vq::core::CSettingsGroup file;
  if (!EXPECT_OR_REPORT(vq::core::CSettings::LoadXml(file, kSettingsFile), "success")) return;
  const vq::core::CSettingsGroup& root = file.GetFirstChild();
  if (!EXPECT_OR_REPORT(IsElement(root, "Achievements"), "root.GetId() == \"Achievements\"")) return;
  for (const vq::core::SettingsGroupPtrT& element : root.GetChildren()) {
    const vq::core::CSettingsGroup& ach = *element;
    if (!IsAchElement(ach, {"id", "score", "image", "title", "description"})) continue;
    AchievementSettings settings;
    settings.MaxProgress = ach.GetInt("max_progress");
    // A negative maximum would make the clamp in AddProgress and Load take a range whose upper end
    // is below its lower one.
    if (settings.MaxProgress < 0) {
      VQ_LOG(kChannel, vq::diag::LogWarning, "Achievement \"%s\" has a negative max_progress; 0 is used", ach.GetValue("id"));
      settings.MaxProgress = 0;
    }
    ach.ReadInt("show_progress_step", settings.ShowProgressStep);
    ach.ReadInt("score", settings.Score);
    settings.Image = ach.GetWString("image");
    const vq::misc::CStringTable& strings = vq::misc::g_StringTable::Instance();
    settings.Title = strings.FormatByStringsID(ach.GetWString("title"));
    settings.Description = strings.FormatByStringsID(ach.GetWString("description"));
    // A duplicate id keeps the first definition; the later one is reported and dropped.
    const auto is_inserted = m_AchievementsSettings.emplace(ach.GetValue("id"), settings);
    EXPECT_OR_REPORT(is_inserted.second, "is_inserted.second");
  }
}

const AchievementSettings& CAchievements::GetSettings(const std::string& _id) const {
  // An unknown id gets the default values, so callers always receive a valid reference.
  static const AchievementSettings s_Undefined;
  const auto found = m_AchievementsSettings.find(_id);
  if (found != m_AchievementsSettings.end()) return found->second;
  VQ_ASSERT_TEXT(false, "found != m_AchievementsSettings.end()");
  ReportUndefined(_id);
  return s_Undefined;
}

CProfileAchievements& CAchievements::GetProfileAchievements(const std::string& _guid) {
  const std::u16string guid = vq::misc::AnsiToUnicode(_guid);
  auto found = m_ProfilesAchievements.find(guid);
  if (found != m_ProfilesAchievements.end()) return found->second;
  // The entry is made before any file is read, so a profile whose file is absent or fails to load
  // still gets zeroed progress.
  found = m_ProfilesAchievements.emplace(guid, CProfileAchievements(*this)).first;
  if (!IsGuidText(_guid)) {
    // A guid that is not guid text never forms a file path, and Save skips it the same way.
    VQ_LOG(kChannel, vq::diag::LogWarning, "\"%s\" is not a profile guid; its achievements are not kept on disk", _guid);
  } else {
    const std::u16string path = ProgressPath(guid);
    // Load runs only when AccessW with mode 0 finds the file.
    if (vq::misc::sys::AccessW(path.c_str(), 0) == 0) found->second.Load(path);
  }
  return found->second;
}

void CAchievements::Save() {
  for (const auto& [guid, achievements] : m_ProfilesAchievements) {
    // The guid is converted back to narrow text to apply the same check that guarded the load.
    if (IsGuidText(vq::misc::UnicodeToAnsi(guid))) achievements.Save(ProgressPath(guid));
  }
}

CAchievements& g_Achievements::Instance() {
  // Because it is never deleted, the instance is still usable during other objects' shutdown.
  static CAchievements* achievements = new CAchievements();  // never destroyed
  return *achievements;
}

}  // namespace k47
