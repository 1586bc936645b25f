/*
 * Shows message boxes: each call first logs the caption and text as an info line on channel
 * "message" and flushes, then hands them to the platform backend unless suppression is on. Wide
 * texts are converted to UTF-8 for the backend, and a null caption or text counts as empty. The
 * formatted variants cut a text to kFormatBufferSize - 1 code units, so a 3000-unit text keeps
 * 2047.
 */
#include "vq/diag/Message.h"

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/MessageBackend.h"
#include "vq/misc/Utf.h"

namespace vq::diag {

bool g_MessagesSuppressed = false;

namespace message {

void ShowW(const char16_t* _caption, const char16_t* _text) {
  const char16_t* caption = _caption ? _caption : u"";
  const char16_t* text = _text ? _text : u"";
  CLog::Instance()->WriteW("message", LogInfo, u"caption: %ls\nmessage: %ls", caption, text);
  // Flushed before the modal box, which can block for long, so the line is already in the file
  // while it waits.
  CLog::Instance()->Flush();
  if (!g_MessagesSuppressed)
    ShowPlatformMessageBox(misc::Utf16ToUtf8(caption), misc::Utf16ToUtf8(text));
}

void ShowW(const char16_t* _text) { ShowW(u"Message", _text); }

void ShowA(const char* _caption, const char* _text) {
  const char* caption = _caption ? _caption : "";
  const char* text = _text ? _text : "";
  CLog::Instance()->Write("message", LogInfo, "caption: %s\nmessage: %s", caption, text);
  CLog::Instance()->Flush();
  if (!g_MessagesSuppressed) ShowPlatformMessageBox(caption, text);
}

void ShowA(const char* _text) { ShowA("Message", _text); }

void Supress(bool _suppress) { g_MessagesSuppressed = _suppress; }

void ShowFormattedA(const char* _caption, std::string _text) {
  const bool fits = _text.size() < kFormatBufferSize;
  VQ_ASSERT_TEXT(fits, "result != -1");
  if (!fits) _text.resize(kFormatBufferSize - 1);
  ShowA(_caption, _text.c_str());
}

void ShowFormattedW(const char16_t* _caption, std::u16string _text) {
  const bool fits = _text.size() < kFormatBufferSize;
  VQ_ASSERT_TEXT(fits, "result != -1");
  if (!fits) _text.resize(kFormatBufferSize - 1);
  ShowW(_caption, _text.c_str());
}

}  // namespace message
}  // namespace vq::diag
