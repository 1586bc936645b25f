/*
 * Reports failed assertions. Each one is logged and flushed, then passed to the installed sink if
 * there is one, or else to the platform dialog unless messages are suppressed. The narrow-string
 * variant only logs.
 */
#include "vq/diag/Assert.h"

#include <csignal>
#include <cstdlib>

#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/diag/MessageBackend.h"
#include "vq/misc/Utf.h"

namespace vq::diag {
namespace {

// Constructed on first use, so a sink can be set before other globals exist.
AssertionSink& Sink() {
  static AssertionSink s_Sink;
  return s_Sink;
}

}  // namespace

void SetAssertionSink(AssertionSink _sink) { Sink() = std::move(_sink); }

std::u16string ShortSourcePath(const char16_t* _file) {
  std::u16string path = _file ? _file : u"";
  // rfind takes the last "/src/", so "/a/src/b/src/x.cpp" gives "x.cpp". A tests path keeps its
  // "tests/" prefix, so "/a/tests/t.cpp" gives "tests/t.cpp".
  const std::size_t src = path.rfind(u"/src/");
  if (src != std::u16string::npos) return path.substr(src + 5);
  const std::size_t tests = path.rfind(u"/tests/");
  if (tests != std::u16string::npos) return path.substr(tests + 1);
  return path;
}

void AssertionFailed(const char16_t* _expression, const char16_t* _file, int _line) {
  const std::u16string expression = _expression ? _expression : u"";
  const std::u16string file = ShortSourcePath(_file);
  CLog::Instance()->WriteW("assert", LogError, u"assertion failed \"%ls\", file \"%ls\" line %i",
                           expression, file, _line);
  // Flushed before the sink or dialog, so the line is on disk even if the choice aborts or breaks
  // into a debugger.
  CLog::Instance()->Flush();
  if (Sink()) {
    Sink()(expression, file, _line);
    return;
  }
  if (g_MessagesSuppressed) return;
  const std::string text = misc::Format("Expression: %ls\nFile: %ls\nLine: %i", expression, file, _line);
  switch (ShowPlatformAssertionDialog(text)) {
    case AssertionChoice::Abort: std::abort();
    case AssertionChoice::Retry: std::raise(SIGTRAP); break;
    case AssertionChoice::Ignore: break;
  }
}

void AssertionFailedA(const char* _expression, const char* _file, int _line) {
  CLog::Instance()->Write("assert", LogError, "assertion failed \"%s\", file \"%s\" line %i",
                          _expression ? _expression : "", _file ? _file : "", _line);
}

}  // namespace vq::diag
