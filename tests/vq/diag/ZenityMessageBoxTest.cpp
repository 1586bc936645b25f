// The box of a Wayland-only desktop, shown by zenity: what it is asked to show, and the button
// its answer names (nothing for a box closed), against a stand-in for zenity first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"
#include "vq/diag/sys/ZenityMessageBox.h"

namespace {

// PATH starts with a folder whose zenity notes its arguments, prints _answer and exits with
// _status; or, for a null _answer, with a folder without zenity.
class CZenityOnPath {
 public:
  CZenityOnPath(const char* _answer, int _status) : m_Path(std::getenv("PATH")) {
    if (_answer) {
      k47test::WriteFile(m_Dir.File("zenity"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + m_Dir.File("arguments") +
                                                   "\"\nprintf '" + _answer + "'\nexit " + std::to_string(_status) + "\n");
      ::chmod(m_Dir.File("zenity").c_str(), 0700);
    }
    ::setenv("PATH", _answer ? (m_Dir.Path() + ":" + m_Path).c_str() : m_Dir.Path().c_str(), 1);
  }
  ~CZenityOnPath() { ::setenv("PATH", m_Path.c_str(), 1); }
  CZenityOnPath(const CZenityOnPath&) = delete;
  CZenityOnPath& operator=(const CZenityOnPath&) = delete;
  std::string Arguments() const { return k47test::ReadFile(m_Dir.File("arguments")); }

 private:
  std::string m_Path;
  k47test::TempDir m_Dir;
};

}  // namespace

TEST(ZenityMessageBox, AnswersWithTheButtonItsAnswerNames) {
  const struct {
    const char* answer;  // null: no zenity on PATH
    int status;
    int pressed;
  } cases[] = {{"Retry\\n", 1, 1},  {"Abort\\n", 1, 0}, {"Ignore", 1, 2},
               {"", 1, 2},          // closed or Escape: the escape button
               {"Later\\n", 1, 2},  // no button of the box
               {"", 255, -1},       // zenity failed: nothing shown
               {nullptr, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer ? c.answer : "(no zenity)") + " " + std::to_string(c.status));
    CZenityOnPath zenity(c.answer, c.status);
    EXPECT_EQ(vq::diag::sys::ShowZenityMessageBox("Assertion failed", "x > 0\n-- a line", {"Abort", "Retry", "Ignore"}, 2),
              c.pressed);
    if (c.answer) {
      EXPECT_EQ(zenity.Arguments(),
                "--question\n--switch\n--no-markup\n--title=Assertion failed\n--text=x > 0\n-- a line\n"
                "--extra-button=Abort\n--extra-button=Retry\n--extra-button=Ignore\n");
    }
  }
}
