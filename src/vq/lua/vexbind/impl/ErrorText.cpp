// Formatting of binding-layer reports (see ErrorText.h) and the exception report of Guard.h.
#include "vq/lua/vexbind/impl/ErrorText.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace vexbind::i {

std::string FormatErrorText(const char* _format, va_list _args, std::size_t _maxChars) {
  if (!_format) return std::string();
  va_list measure;
  va_copy(measure, _args);
  const int needed = std::vsnprintf(nullptr, 0, _format, measure);
  va_end(measure);
  if (needed <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), _format, _args);
  std::string text(buffer.data(), static_cast<std::size_t>(needed));
  if (text.size() > _maxChars) text.resize(_maxChars);
  return text;
}

bool IsLuaError() {
  // The C++-compiled Lua throws a pointer to its jump record, a type only it defines.
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type && std::strcmp(type->name(), "P11lua_longjmp") == 0;
}

void RaiseScriptError(lua_State* _state, const char* _name, const char* _what) {
  lua_pushfstring(_state, "%s: %s", _name ? _name : "", _what ? _what : "");
  lua_error(_state);
  // lua_error does not return; Lua's own header does not say so.
  std::abort();
}

void ReportNativeException(lua_State* _state, const char* _name, const char* _what) {
  CHost* host = CHost::GetCurrent(_state);
  if (host) host->Error("%s: %s\n", _name ? _name : "", _what ? _what : "");
}

int ReportCurrentException(lua_State* _state, const char* _name) {
  try {
    throw;
  } catch (const ScriptError& _error) {
    RaiseScriptError(_state, _name, _error.what());
  } catch (const std::exception& _exception) {
    ReportNativeException(_state, _name, _exception.what());
  } catch (const std::string& _text) {
    ReportNativeException(_state, _name, _text.c_str());
  } catch (const char* _text) {
    ReportNativeException(_state, _name, _text);
  } catch (...) {
    if (IsLuaError()) throw;
    ReportNativeException(_state, _name, "unknown C++ exception");
  }
  return 0;
}

}  // namespace vexbind::i
