// Scene classes whose every construction and destruction is counted object by object, and a
// scene tree built of them (CountedTree), for the tests of what scripts keep after the engine
// let go: an object destroyed while a script still holds it, destroyed twice, or never
// destroyed shows in any build, not only under the sanitizers. Scripts make them as
// test.CCounted<Class>.
#pragma once
#include <set>
#include <utility>

#include "quest/Area.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/Quest.h"
#include "quest/Scene.h"
#include "quest/SceneGroup.h"
#include "vq/lua/vexbind/VexBind.h"

namespace k47test {

// The objects alive now, and the destructions of objects that were not alive.
class CNodeCensus {
 public:
  static void Born(const void* _object) { Live().insert(_object); }
  static void Died(const void* _object) {
    if (Live().erase(_object) == 0) ++Doubles();
  }
  static int Alive() { return static_cast<int>(Live().size()); }
  static int& Doubles() {
    static int doubles = 0;
    return doubles;
  }
  static void Reset() {
    Live().clear();
    Doubles() = 0;
  }

 private:
  static std::set<const void*>& Live() {
    static std::set<const void*> live;
    return live;
  }
};

template <class Base>
class CCounted : public Base {
 public:
  template <class... A>
  explicit CCounted(A&&... _args) : Base(std::forward<A>(_args)...) {
    CNodeCensus::Born(this);
  }
  ~CCounted() override { CNodeCensus::Died(this); }
};

// test.CCountedQuest, ...Level, ...Scene, ...Group, ...Image, ...Area and ...Point (from a
// vector), each a script class derived from its engine class.
inline void BindCountedSceneNodes(vexbind::CHost& _host) {
  using Vector = vq::misc::Vector<float>;
  _host.Bind(
      vexbind::Namespace("test")
          .AddClass(vexbind::Class<CCounted<qe::CQuest>>("CCountedQuest").Base<qe::CQuest>().Constructor<>())
          .AddClass(vexbind::Class<CCounted<qe::CLevel>>("CCountedLevel").Base<qe::CLevel>().Constructor<>())
          .AddClass(vexbind::Class<CCounted<qe::CScene>>("CCountedScene").Base<qe::CScene>().Constructor<>())
          .AddClass(vexbind::Class<CCounted<qe::CSceneGroup>>("CCountedGroup").Base<qe::CSceneGroup>().Constructor<>())
          .AddClass(vexbind::Class<CCounted<qe::CImageObject>>("CCountedImage").Base<qe::CImageObject>().Constructor<>())
          .AddClass(vexbind::Class<CCounted<qe::CArea>>("CCountedArea").Base<qe::CArea>().Constructor<>())
          .AddClass(vexbind::Class<CCounted<qe::CAreaPoint>>("CCountedPoint")
                        .Base<qe::CAreaPoint>()
                        .Constructor<const Vector&>()));
}

// A quest with one level "one" holding the scene "a", whose objects are the group "g" (one
// state, "state") and the image "lamp" and whose area "zone" has one point at (1, 2): eight
// counted nodes, none of them held by a script value once it is built.
inline constexpr const char* CountedTree = R"lua(
  V = vq.misc.FloatVector
  local function Named(node, id) node.SetId(id) return node end
  quest = test.CCountedQuest()
  local level, scene = Named(test.CCountedLevel(), 'one'), Named(test.CCountedScene(), 'a')
  local group, area = Named(test.CCountedGroup(), 'g'), Named(test.CCountedArea(), 'zone')
  group.InsertChild(Named(test.CCountedImage(), 'state'), nil)
  scene.InsertObject(group, nil)
  scene.InsertObject(Named(test.CCountedImage(), 'lamp'), nil)
  area.InsertPoint(test.CCountedPoint(V(1, 2)), nil)
  scene.InsertArea(area, nil)
  level.InsertScene(scene, nil)
  quest.InsertLevel(level, nil)
  function Level() return quest.GetLevelById('one') end
  function Scene() return Level().GetSceneById('a') end
  function Group() return __cast(Scene().IsContentObject('g'), qe.CSceneGroup) end
  function Area() return __cast(Scene().IsContentArea('zone'), qe.CArea) end
)lua";
inline constexpr int TreeNodes = 8;

}  // namespace k47test
