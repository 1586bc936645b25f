/*
 * Tests how a language code comes from LC_ALL, LC_MESSAGES and LANG, and from an explicit
 * override. A scoped Locale sets the three variables per case and restores them when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "vq/misc/sys/Language.h"

namespace {
// Sets the three locale variables for the lifetime of the object.
class Locale {
 public:
  // A null argument unsets the variable, so a case can model both an absent variable and an empty
  // one.
  Locale(const char* _all, const char* _messages, const char* _lang) {
    Set("LC_ALL", _all);
    Set("LC_MESSAGES", _messages);
    Set("LANG", _lang);
  }
  // A variable that was absent before is removed again rather than left set to an empty value.
  ~Locale() {
    for (const auto& saved : m_Saved) {
      if (saved.second.first) setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
      else unsetenv(saved.first.c_str());
    }
  }

 private:
  void Set(const char* _name, const char* _value) {
    const char* old = std::getenv(_name);
    // The old value is copied into a std::string because setenv may invalidate the pointer that
    // getenv returned.
    m_Saved.push_back({_name, {old != nullptr, old ? old : ""}});
    if (_value) setenv(_name, _value, 1); else unsetenv(_name);
  }
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_Saved;
};
}  // namespace

TEST(Language, ComesFromTheLocaleVariablesInOrder) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* code;  // null: no language
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "de"},
      {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "fr"},
      {"", "", "pt_BR@euro", "pt"},
      {nullptr, nullptr, "C", nullptr},
      {nullptr, nullptr, "POSIX", nullptr},
      {nullptr, nullptr, nullptr, nullptr},
      {"../../etc", nullptr, nullptr, nullptr},
      {"de/..", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Locale locale(c.all, c.messages, c.lang);
    char code[vq::misc::sys::kLanguageBufferSize] = {};
    const bool found = vq::misc::sys::GetCurrentUserPreferredLanguage(code);
    EXPECT_EQ(found, c.code != nullptr) << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
    if (c.code && found) {
      EXPECT_STREQ(code, c.code);
    }
  }
}

TEST(Language, AnOverrideWinsUnlessItCouldLeaveTheLanguageFolder) {
  // An override is returned exactly as given. "../x" is ignored, so the code falls back to de from
  // LC_ALL. Passing null at the end clears the override for later tests.
  Locale locale("de_DE.UTF-8", nullptr, nullptr);
  char code[vq::misc::sys::kLanguageBufferSize] = {};
  vq::misc::sys::SetUserPreferredLanguage("en-US");
  ASSERT_TRUE(vq::misc::sys::GetCurrentUserPreferredLanguage(code));
  EXPECT_STREQ(code, "en-US");
  vq::misc::sys::SetUserPreferredLanguage("../x");
  ASSERT_TRUE(vq::misc::sys::GetCurrentUserPreferredLanguage(code));
  EXPECT_STREQ(code, "de");
  vq::misc::sys::SetUserPreferredLanguage(nullptr);
}
