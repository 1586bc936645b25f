#include "FuzzValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

namespace k47fuzz {

namespace {

CText Fixed(const std::string& _bytes) { return {_bytes, ShowText(_bytes)}; }
CText Long(char _c, std::size_t _count) {
  return {std::string(_count, _c), "(\"" + std::string(1, _c) + "\"):rep(" + std::to_string(_count) + ")"};
}

}  // namespace

std::string ShowNumber(double _value) {
  if (std::isnan(_value)) return "0/0";
  if (std::isinf(_value)) return _value > 0 ? "1/0" : "-1/0";
  char text[64];
  if (_value == std::floor(_value) && std::fabs(_value) < 1e18) {
    std::snprintf(text, sizeof text, "%.0f", _value);
  } else {
    std::snprintf(text, sizeof text, "%.17g", _value);
  }
  return text;
}

std::string ShowText(const std::string& _bytes) {
  if (_bytes.size() > 120) return ShowText(_bytes.substr(0, 100)) + "..(" + std::to_string(_bytes.size()) + " bytes)";
  std::string shown = "\"";
  for (unsigned char c : _bytes) {
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += char(c);
    } else if (c >= 32 && c < 127) {
      shown += char(c);
    } else {
      shown += "\\" + std::to_string(c);
    }
  }
  return shown + "\"";
}

bool IsSafePath(const std::string& _text) {
  if (_text.empty()) return true;
  if (_text[0] == '/' || _text[0] == '\\' || _text[0] == '~') return false;
  if (_text.find("..") != std::string::npos) return false;
  // "C:" and the like: a drive on the system the data was written for.
  return _text.size() < 2 || _text[1] != ':';
}

std::vector<CText> MakePalette(const std::vector<std::string>& _found) {
  std::vector<CText> palette = {
      Fixed(""),
      Fixed("a"),
      Fixed("0"),
      Fixed("-1"),
      Fixed("4294967295"),
      Fixed("1e309"),
      Long('x', 300),
      Long('y', 70000),
      Fixed(std::string("ab\0cd", 5)),
      Fixed(std::string("\0", 1)),
      Fixed("\xff\xfe\xfd"),
      Fixed("\xc3\x28"),
      Fixed("\xe2\x82"),
      Fixed("\xed\xa0\x80"),
      Fixed("%s%s%s%s%s%s"),
      Fixed("%n%n%n%n"),
      Fixed("%d %x %p %c %f"),
      Fixed("%999999999d"),
      Fixed("%ls%hs%S"),
      Fixed("%.99999f"),
      Fixed("%1$s%2$n"),
      Fixed("$1"),
      Fixed("$99999999"),
      Fixed("\\"),
      Fixed("."),
      Fixed("\t\r\n"),
      Fixed("fuzz"),
      Fixed("fuzz/made.xml"),
      Fixed("fuzz/a/b/c.txt"),
      Fixed("fuzz\\back\\slash.txt"),
      Fixed("no_such_file.png"),
      Fixed("main"),
      Fixed("qe_level"),
  };
  for (const std::string& text : _found)
    if (IsSafePath(text)) palette.push_back(Fixed(text));
  return palette;
}

std::vector<std::string> WorkingFolderTexts(const std::string& _folder, const std::vector<std::string>& _skip) {
  namespace fs = std::filesystem;
  std::vector<std::string> texts;
  const fs::path root(_folder);
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(root);
    if (it.depth() == 0 && std::find(_skip.begin(), _skip.end(), relative.string()) != _skip.end()) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    texts.push_back(relative.generic_string());
    if (relative.begin()->string() != "properties" || relative.extension() != ".xml") continue;
    std::ifstream file(it->path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    static const std::regex attribute("[A-Za-z_:][-A-Za-z0-9_:.]*=\"([^\"<>]{1,64})\"");
    for (std::sregex_iterator match(xml.begin(), xml.end(), attribute), last; match != last; ++match)
      texts.push_back((*match)[1].str());
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

const std::vector<double>& PlainNumbers() {
  static const std::vector<double> numbers = {0, 1, 2, 3, 4, 5, 8, 10, 16, 20, 32, 100, 255, 256, 768, 1000, 1024};
  return numbers;
}

const std::vector<double>& HostileNumbers() {
  static const std::vector<double> numbers = {
      -1, -2, 0.5, -0.5, 7.999, 65535, 65536, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
      4294967295.0, 4294967296.0, 9007199254740992.0, -9007199254740992.0, 1e10, -1e10, 1e300, -1e300,
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  return numbers;
}

// Captures the library functions it uses, so a script that changes the globals changes
// nothing here. Makers are called with no argument; kit.returning(v) makes a function that
// returns v.
const char* const kFuzzKit = R"(
local error, collectgarbage, setmetatable, tostring = error, collectgarbage, setmetatable, tostring
local create, resume, yield = coroutine.create, coroutine.resume, coroutine.yield
local kit = {}
kit.functions = {
  function() end,
  function() error("fuzz: a callback raised") end,
  function(...) return ... end,
  function() yield() end,
  function() collectgarbage("collect") end,
}
function kit.returning(value) return function() return value end end
kit.tables = {
  function() return {} end,
  function() return {1, 2, 3} end,
  function() return {x = 1, y = 2, width = 3, height = 4, id = "a", name = "a"} end,
  function() local t = {} t[1] = t t.self = t return t end,
  function() return setmetatable({}, {__index = function() error("fuzz: __index raised") end,
                                       __newindex = function() error("fuzz: __newindex raised") end}) end,
  function() local t = {} for i = 1, 1000 do t[i] = i end return t end,
}
kit.coroutines = {
  function() return create(function() end) end,
  function() local co = create(function() end) resume(co) return co end,
  function() local co = create(function() yield() end) resume(co) return co end,
}
function kit.method(object, name, ...) return object[name](...) end
function kit.get(object, name) return object[name] end
function kit.set(object, name, value) object[name] = value end
kit.operators = {
  function(a, b) return a + b end, function(a, b) return a - b end, function(a, b) return a * b end,
  function(a, b) return a / b end, function(a, b) return a % b end, function(a) return -a end,
  function(a, b) return a == b end, function(a, b) return a < b end, function(a, b) return a <= b end,
  function(a, b) return a .. b end, function(a, b) return a(b) end, function(a) return tostring(a) end,
  function(a) return #a end,
}
kit.operatorNames = {"+", "-", "*", "/", "%", "unm", "==", "<", "<=", "..", "call", "tostring", "#"}
return kit
)";

}  // namespace k47fuzz
