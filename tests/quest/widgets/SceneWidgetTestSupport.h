// What the scene widget's tests and benchmarks share: the level state "qe_level" bound as the
// game binds it for the hooks (vectors, scene objects, scene widgets), a quest script whose
// every hook appends its name and arguments to the table "calls", and the thread manager on
// that same state.
#pragma once
#include <memory>
#include <string>

#include "quest/BaseSceneObject.h"
#include "quest/SceneWidget.h"
#include "vq/gui/WidgetScriptSupport.h"
#include "vq/lua/LuaTestFixture.h"

namespace k47test {

inline const char* ObjectIdOf(qe::CBaseSceneObject* _object) { return _object ? _object->GetIdRef().c_str() : "<none>"; }

inline void BindQuestHooks(vexbind::CHost& _host) {
  using vq::misc::Vector;
  _host.BeginBinding();
  vexbind::Namespace test("test");
  AddWidgetScriptBindings(test);
  _host.Bind(test.AddClass(vexbind::Class<Vector<float>>("FloatVector")
                               .Constructor<float, float>()
                               .Member("x", &Vector<float>::x)
                               .Member("y", &Vector<float>::y))
                 .AddClass(vexbind::Class<qe::CBaseSceneObject>("CBaseSceneObject"))
                 .AddClass(vexbind::Class<qe::CSceneWidget>("CSceneWidget").Base<CWidget>())
                 .AddFunction(vexbind::Function("ObjectIdOf", &ObjectIdOf)));
  _host.EndBinding();
}

// The quest's hooks, each noting itself in "calls" ("name arg arg"); objects show as
// "object <id>", widgets as "widget <id>", vectors as "x,y". "ManageThreads" runs each script
// handed to "CreateScript" once; with run_at_once "CreateScript" runs it at once.
inline const char* RecordingQuestScript() {
  return R"lua(
quest = {} cursor_lua_widget = {}
calls = {} threads = {} click_thread = false modify = false run_at_once = false
function Arg(v)
  if type(v) ~= 'userdata' then return tostring(v) end
  local t = __get_typeex(v)
  if t:find('FloatVector') then return v.x .. ',' .. v.y end
  if t:find('CSceneWidget') then return 'widget ' .. test.IdOf(v) end
  return 'object ' .. test.ObjectIdOf(v)
end
function Rec(name, ...)
  local parts = {name}
  for i = 1, select('#', ...) do parts[#parts + 1] = Arg((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ' ')
end
function IsClikThread() Rec('IsClikThread') return click_thread end
function quest.SetModifyFlag(f) Rec('SetModifyFlag', f) modify = f end
function quest.GetModifyFlag() Rec('GetModifyFlag') return modify end
function quest.SetClickPos(p) Rec('SetClickPos', p) end
function quest.SetScriptObject(o) Rec('SetScriptObject', o) end
function wrong_click(p) Rec('wrong_click', p) end
function clear_cursor() Rec('clear_cursor') end
function quest.OnCloseScene(w) Rec('OnCloseScene', w) end
function quest.OnLevelChanged() Rec('OnLevelChanged') end
function cursor_lua_widget.SetGameCursor(id) Rec('SetGameCursor', id) end
function cursor_lua_widget.DropGameCursor() Rec('DropGameCursor') end
function pre_click_event() Rec('pre_click_event') end
function post_click_event() Rec('post_click_event') end
function wrone_item_click() Rec('wrone_item_click') end
function empty_script_function(self) Rec('empty_script_function', self) end
function CreateScript(name, obj)
  Rec('CreateScript', name, obj)
  if run_at_once then _G[name](obj) else threads[#threads + 1] = {name = name, obj = obj} end
end
function ManageThreads()
  local due = threads threads = {}
  for _, t in ipairs(due) do _G[t.name](t.obj) end
end
)lua";
}

}  // namespace k47test
