// Assertions of the development build: logged on the channel "assert", then reported by
// the abort / retry / ignore dialog (or by a sink that tests install). The release build
// compiles them out; code that must stay safe there checks for itself.
#pragma once
#include <functional>
#include <string>

namespace vq::diag {

void AssertionFailed(const char16_t* _expression, const char16_t* _file, int _line);
void AssertionFailedA(const char* _expression, const char* _file, int _line);

// Receives failed assertions in place of the dialog (after the log line). Tests install
// one so a failed assertion can be observed instead of blocking on a box.
using AssertionSink =
    std::function<void(const std::u16string& _expression, const std::u16string& _file, int _line)>;
void SetAssertionSink(AssertionSink _sink);

// The source path as the build names it: relative to the source tree, e.g. "vq/core/Application.cpp".
std::u16string ShortSourcePath(const char16_t* _file);

}  // namespace vq::diag

// VQ_ASSERT reports the expression as written; VQ_ASSERT_TEXT reports a given text, for
// checks whose report is worded apart from the code that makes them.
#ifdef VQ_DEV
#define VQ_ASSERT(expr) \
  ((expr) ? (void)0 : ::vq::diag::AssertionFailed(u"" #expr, u"" __FILE__, __LINE__))
#define VQ_ASSERT_TEXT(expr, text) \
  ((expr) ? (void)0 : ::vq::diag::AssertionFailed(u"" text, u"" __FILE__, __LINE__))
#else
#define VQ_ASSERT(expr) ((void)0)
#define VQ_ASSERT_TEXT(expr, text) ((void)0)
#endif
