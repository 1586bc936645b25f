/*
 * Builds the values the script fuzzer passes and the text the call log shows for each: a palette
 * of fixed hostile texts followed by texts found in the working folder, two lists of numbers, and
 * the Lua kit that makes tables, functions and coroutines inside each state. The palette's order
 * matters: a string argument is stored as an index into it, and the fixed texts come first so the
 * fuzzer can tell them apart from the found ones. ShowNumber and ShowText write values so a logged
 * line reads as Lua. MakeFinaliser is handed to the kit when it is loaded.
 */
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

// The log shows the text through ShowText, so zero bytes and invalid bytes appear as escapes.
CText Fixed(const std::string& _bytes) { return {_bytes, ShowText(_bytes)}; }
// Logged as a rep expression rather than the bytes: Long('x', 300) shows as ("x"):rep(300), which
// keeps the line short and still rebuilds the text.
CText Long(char _c, std::size_t _count) {
  return {std::string(_count, _c), "(\"" + std::string(1, _c) + "\"):rep(" + std::to_string(_count) + ")"};
}

}  // namespace

std::string ShowNumber(double _value) {
  // NaN and the infinities are written as divisions that Lua evaluates back to the same value.
  if (std::isnan(_value)) return "0/0";
  if (std::isinf(_value)) return _value > 0 ? "1/0" : "-1/0";
  // 64 bytes holds either form: %.0f below 1e18 gives at most 19 digits and a sign, and %.17g
  // needs far less.
  char text[64];
  // Whole numbers below 1e18 print with no fraction, so 4294967296.0 shows as 4294967296. 1e300
  // fails the bound and, like 0.5, goes to %.17g, which prints it in exponent form and gives 0.5
  // as "0.5".
  if (_value == std::floor(_value) && std::fabs(_value) < 1e18) {
    std::snprintf(text, sizeof text, "%.0f", _value);
  } else {
    std::snprintf(text, sizeof text, "%.17g", _value);
  }
  return text;
}

std::string ShowText(const std::string& _bytes) {
  // A text over 120 bytes shows its first 100 bytes and then its length, so a 70000-byte text ends
  // in ..(70000 bytes). The recursion stops because 100 is within the limit.
  if (_bytes.size() > 120) return ShowText(_bytes.substr(0, 100)) + "..(" + std::to_string(_bytes.size()) + " bytes)";
  std::string shown = "\"";
  for (unsigned char c : _bytes) {
    // The quote and the backslash are escaped, so the shown text stays one Lua string literal.
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += char(c);
    } else if (c >= 32 && c < 127) {
      shown += char(c);
    } else {
      // Any other byte becomes a decimal escape: byte 0 shows as \0 and byte 255 as \255.
      shown += "\\" + std::to_string(c);
    }
  }
  return shown + "\"";
}

std::vector<CText> MakePalette(const std::vector<std::string>& _found) {
  // These fixed entries come first. The fuzzer counts them by calling this with no found texts,
  // and later picks from either side of that count.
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
  // Found texts are appended after the fixed ones, with no check against them for duplicates.
  for (const std::string& text : _found) palette.push_back(Fixed(text));
  return palette;
}

std::vector<std::string> WorkingFolderTexts(const std::string& _folder, const std::vector<std::string>& _skip) {
  namespace fs = std::filesystem;
  std::vector<std::string> texts;
  const fs::path root(_folder);
  // Filesystem errors are reported through `error` rather than thrown, so a folder that cannot be
  // read yields fewer texts.
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(root);
    // Skipping applies only to top-level entries, matched by their relative name.
    // disable_recursion_pending keeps the walk from going into a skipped folder.
    if (it.depth() == 0 && std::find(_skip.begin(), _skip.end(), relative.string()) != _skip.end()) {
      it.disable_recursion_pending();
      continue;
    }
    // Folders are walked but not listed; only regular files add their paths.
    if (!it->is_regular_file()) continue;
    texts.push_back(relative.generic_string());
    // Attributes are read only when the first path part is "properties" and the file ends in .xml.
    // So "properties/a/b.xml" is read, but "data/properties/x.xml" is not.
    if (relative.begin()->string() != "properties" || relative.extension() != ".xml") continue;
    std::ifstream file(it->path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    // Captures attribute values of 1 to 64 characters with no quote or angle bracket, so id="main"
    // adds main. The pattern is compiled once.
    static const std::regex attribute("[A-Za-z_:][-A-Za-z0-9_:.]*=\"([^\"<>]{1,64})\"");
    for (std::sregex_iterator match(xml.begin(), xml.end(), attribute), last; match != last; ++match)
      texts.push_back((*match)[1].str());
  }
  // Sorting and removing duplicates drops values that repeat across files. It also makes the
  // result independent of the walk's order, so a given seed meets the same palette.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// Built once on first use; the returned reference stays valid for the rest of the run.
const std::vector<double>& PlainNumbers() {
  static const std::vector<double> numbers = {0, 1, 2, 3, 4, 5, 8, 10, 16, 20, 32, 100, 255, 256, 768, 1000, 1024};
  return numbers;
}

// Values on both sides of the 32-bit and 53-bit integer limits, along with NaN, the infinities and
// the smallest denormal.
const std::vector<double>& HostileNumbers() {
  static const std::vector<double> numbers = {
      -1, -2, 0.5, -0.5, 7.999, 65535, 65536, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
      4294967295.0, 4294967296.0, 9007199254740992.0, -9007199254740992.0, 1e10, -1e10, 1e300, -1e300,
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  return numbers;
}

int MakeFinaliser(lua_State* _lua) {
  // A value that is not a function raises a Lua error before anything is allocated.
  luaL_checktype(_lua, 1, LUA_TFUNCTION);
  // Since the function returns 0, the zero-sized userdata is left on no stack and in no table. The
  // next full collection therefore runs its __gc, which is why kit.infinaliser collects right
  // after calling this.
  lua_newuserdata(_lua, 0);
  lua_createtable(_lua, 0, 1);
  lua_pushvalue(_lua, 1);
  lua_setfield(_lua, -2, "__gc");
  lua_setmetatable(_lua, -2);
  return 0;
}

// Captures the library functions it uses, so a script that changes the globals changes
// nothing here. Makers are called with no argument. The writes through entries call their
// parts here (EntryWrites.cpp): advance gives the entry `steps` places on, or nil.
const char* const kFuzzKit = R"(
local finaliser = ...
local error, collectgarbage, setmetatable, tostring = error, collectgarbage, setmetatable, tostring
local unpack, floor, ipairs = unpack, math.floor, ipairs
local create, resume, yield = coroutine.create, coroutine.resume, coroutine.yield
local kit = {}
kit.functions = {
  function() end,
  function() error("fuzz: a callback raised") end,
  function(...) return ... end,
  function() yield() end,
  function() collectgarbage("collect") end,
}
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
function kit.ahead(it) return not it.IsEnd() end
function kit.advance(it, steps)
  for i = 1, steps do
    if it.IsEnd() then return nil end
    it.Next()
  end
  if it.IsEnd() then return nil end
  return it.Get()
end
local function mainWindow()
  local window = vq.core.g_Application.GetMainWindow()
  return window and window.get()
end
-- A holder's widget is reached through its get.
local function widget(value)
  if value and not value.GetWidgets and value.get then return value.get() end
  return value
end
function kit.children(parent)
  parent = widget(parent or mainWindow())
  if not parent then return nil, "no main window" end
  return parent.GetWidgets()
end
function kit.parentof(widget) return widget.GetParentWidget() end
function kit.swapin(entry, holder, object) entry.swap(holder(object)) end
function kit.swapholder(entry, other) entry.swap(other) end
function kit.trade(it, entry)
  it.Next()
  if not it.IsEnd() then entry.swap(it.Get()) end
end
-- The engine walks the widget's parent's children while it runs this.
function kit.update(widget)
  local parent = widget.GetParentWidget()
  if parent then parent.Update() end
end
function kit.press(widget)
  local parent = widget.GetParentWidget()
  if not parent then return end
  local at = widget.GetOffset()
  parent.OnMouseDown(vq.misc.IntVector(floor(at.X) + 1, floor(at.Y) + 1), vq.gui.CBaseWidget.LeftButton, 0, false)
end
-- The handlers a planted Lua widget finds (FuzzHandler is the fuzzer's, set before the kit).
local handler = FuzzHandler
local handlers = {__CreateInstance = function() return "" end}
for _, name in ipairs({"DoUpdate", "DoDraw", "OnMouseDown"}) do
  handlers[name] = function(self) handler(name, self) end
end
FuzzHandlers = handlers
function kit.plant(parent, state)
  parent = widget(parent or mainWindow())
  local widget = vq.gui.CLuaWidget("fuzz_handler", 1, 0)
  widget.SetLua(state)
  widget.SetOverloadTable("FuzzHandlers")
  parent.AddWidget(vq.gui.CWidgetPtrT(widget))
end
-- Runs f(...) from a finaliser, during a collection made here.
function kit.infinaliser(f, ...)
  local arguments = {...}
  finaliser(function() f(unpack(arguments)) end)
  collectgarbage("collect")
end
return kit
)";

}  // namespace k47fuzz
