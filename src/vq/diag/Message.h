// User-facing message boxes. Every box is logged on the channel "message" first; scripts
// and tests can suppress the box itself, and then only the log line remains.
#pragma once
#include <string>

#include "vq/misc/Format.h"

namespace vq::diag {

extern bool g_MessagesSuppressed;

namespace message {

void ShowW(const char16_t* _caption, const char16_t* _text);
void ShowW(const char16_t* _text);
void ShowA(const char* _caption, const char* _text);
void ShowA(const char* _text);
void Supress(bool _suppress);

// Longest text a formatted box shows, terminator included; longer texts are cut there.
constexpr std::size_t kFormatBufferSize = 2048;

void ShowFormattedA(const char* _caption, std::string _text);
void ShowFormattedW(const char16_t* _caption, std::u16string _text);

template <class... A>
void ShowFormatA(const char* _caption, const char* _format, const A&... _args) {
  ShowFormattedA(_caption, vq::misc::Format(_format ? _format : "", _args...));
}

template <class... A>
void ShowFormatW(const char16_t* _caption, const char16_t* _format, const A&... _args) {
  ShowFormattedW(_caption, vq::misc::FormatW(_format ? _format : u"", _args...));
}

}  // namespace message
}  // namespace vq::diag
