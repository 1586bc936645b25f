// vq.diag: the log and the message boxes as scripts reach them.
#include "vq/lua/DiagLuaBind.h"

#include <string>

#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/lua/vexbind/VexBind.h"

// A level outside the four matches no overload.
template <>
struct vexbind::EnumValues<vq::diag::LogLevel> : vexbind::EnumRange<vq::diag::LogTrace, vq::diag::LogError> {};

namespace vq::diag {

namespace {

// Script text is data, never a format: a "%" in it must not make the log read arguments
// that were never passed. nil writes an empty channel or text.
void LogA(const char* _channel, LogLevel _level, const char* _text) {
  CLog::Instance()->WriteLine(_channel ? _channel : "", _level, _text ? _text : "");
}

void LogW(const char* _channel, LogLevel _level, const char16_t* _text) {
  CLog::Instance()->WriteLineW(_channel ? _channel : "", _level, _text ? _text : u"");
}

}  // namespace

void BindDiag(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("vq").AddNamespace(
      vexbind::Namespace("diag")
          .AddConstant(vexbind::Constant<double>("LogTrace", LogTrace))
          .AddConstant(vexbind::Constant<double>("LogInfo", LogInfo))
          .AddConstant(vexbind::Constant<double>("LogWarning", LogWarning))
          .AddConstant(vexbind::Constant<double>("LogError", LogError))
          .AddFunction(vexbind::Function("LogW", &LogW))
          .AddFunction(vexbind::Function("LogA", &LogA))
          .AddNamespace(vexbind::Namespace("message")
                            .AddFunction(vexbind::Function("Supress", &message::Supress))
                            .AddFunction(vexbind::Function(
                                "ShowW", vexbind::Overload<void(const char16_t*)>(&message::ShowW)))
                            .AddFunction(vexbind::Function(
                                "ShowW", vexbind::Overload<void(const char16_t*, const char16_t*)>(&message::ShowW)))
                            .AddFunction(vexbind::Function("ShowA", vexbind::Overload<void(const char*)>(&message::ShowA)))
                            .AddFunction(vexbind::Function(
                                "ShowA", vexbind::Overload<void(const char*, const char*)>(&message::ShowA))))));
  _host.EndBinding();
}

}  // namespace vq::diag
