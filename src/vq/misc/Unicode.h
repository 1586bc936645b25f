// Conversions between the engine's text forms. Files and scripts carry UTF-8, wide text
// is UTF-16; the "ANSI code page" of the original platform is UTF-8 here, so the Ansi
// forms are UTF-8 too. Each conversion stops at the first zero character, like the
// zero-terminated texts the callers hand over.
#pragma once
#include <string>

namespace vq::misc {

std::u16string AnsiToUnicode(const std::string& _text);
std::string UnicodeToAnsi(const std::u16string& _text);
std::u16string Utf8ToUnicode(const std::string& _text);
std::string UnicodeToUtf8(const std::u16string& _text);
std::string Utf8ToAnsi(const std::string& _text);
std::string AnsiToUtf8(const std::string& _text);

// Markup characters become named references and bytes below 32 "&#xHH;"; everything
// else, multi-byte UTF-8 included, is copied.
std::string XmlEscape(const std::string& _text);
std::string UnicodeToXmlText(const std::u16string& _text);
std::string AnsiToXmlText(const std::string& _text);

}  // namespace vq::misc
