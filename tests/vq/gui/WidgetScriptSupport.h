// What the script tests of windows and widgets share: notes that scripts write, the id of a
// widget, and the bindings of the table "test" (the integer vector, widgets, the renderer and
// those two functions) to which a test adds its own classes.
#pragma once
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/vexbind/VexBind.h"

namespace k47test {

inline std::vector<std::string> g_Notes;

inline void Note(const char* _text) { g_Notes.push_back(_text ? _text : "<nil>"); }
inline const char* IdOf(CWidget* _widget) { return _widget ? _widget->GetId().c_str() : "<none>"; }

inline void AddWidgetScriptBindings(vexbind::Namespace& _test) {
  using vq::misc::Vector;
  _test
      .AddClass(vexbind::Class<Vector<int>>("IntVector")
                    .Constructor<int, int>()
                    .Member("x", &Vector<int>::x)
                    .Member("y", &Vector<int>::y))
      .AddClass(vexbind::Class<CWidget>("CWidget"))
      .AddClass(vexbind::Class<vq::graphics::CRenderer>("CRenderer"))
      .AddFunction(vexbind::Function("Note", &Note))
      .AddFunction(vexbind::Function("IdOf", &IdOf));
}

}  // namespace k47test
