// What the units of the quest bind file give its frame (QuestLuaBind.cpp): each fills the
// namespace qe with one group of names, in the order the frame calls them.
#pragma once
#include <boost/intrusive_ptr.hpp>

#include "quest/BaseSceneObject.h"
#include "quest/Scene.h"
#include "vq/lua/GraphicsLuaChecks.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/Declarations.h"
#include "vq/lua/vexbind/EnumValues.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/Policy.h"

namespace qe {
class CLuaThreadManager;
class CQuestData;
}  // namespace qe

// The quest engine's singletons live until the process ends.
VEXBIND_LIVES_WITH_PROCESS(qe::CLuaThreadManager);
VEXBIND_LIVES_WITH_PROCESS(qe::CQuestData);

// Flag masks take any bits, and a script slot outside the four is ignored by the objects.
namespace vexbind {
template <>
struct EnumValues<qe::CBaseSceneObject::Flags> : AnyEnumValue {};
template <>
struct EnumValues<qe::CBaseSceneObject::SceneObjectFlags> : AnyEnumValue {};
template <>
struct EnumValues<qe::CBaseSceneObject::Scripts> : AnyEnumValue {};
template <>
struct EnumValues<qe::CScene::Flags> : AnyEnumValue {};
}  // namespace vexbind

namespace qe::bind {

template <class T>
T* Held(boost::intrusive_ptr<T>* _holder) {
  return _holder->get();
}

// A const member function published as a non-const method, where scripts may call it on
// objects they may change only: vexbind::Class<C>().Method("F", &NonConst<&C::F>::Call).
template <auto F>
struct NonConst;
template <class C, class R, class... A, R (C::*F)(A...) const>
struct NonConst<F> {
  static R Call(C& _self, A... _args) { return (_self.*F)(_args...); }
};

// A drawing member whose renderer scripts must give: nil is an error of the call
// (vexbind::Class<C>().Method("Draw", &NeedsRenderer<&C::Draw>::Call)).
template <auto F>
struct NeedsRenderer;
template <class C, void (C::*F)(vq::graphics::CRenderer*) const>
struct NeedsRenderer<F> {
  static void Call(const C& _self, vq::graphics::CRenderer* _renderer) {
    (_self.*F)(&vq::lua::RendererToDrawOn(_renderer));
  }
};

// An insertion whose object scripts must give: nil or an empty holder is a mismatch of the call,
// since the list would keep a null that its next walk, draw or frame dereferences; so is a value
// that would only build the object, since the holder is already built from it
// (vexbind::Class<C>().Method("InsertChild", &NeedsObject<&C::InsertChild>::Call)).
template <auto F>
struct NeedsObject;
template <class C, class T, void (C::*F)(const boost::intrusive_ptr<T>&)>
struct NeedsObject<F> {
  static void Call(C& _self, vexbind::i::ExistingObject<T> _object) {
    (_self.*F)(boost::intrusive_ptr<T>(&_object.object));
  }
};
template <class C, class T, class After, void (C::*F)(const boost::intrusive_ptr<T>&, After*)>
struct NeedsObject<F> {
  static void Call(C& _self, vexbind::i::ExistingObject<T> _object, After* _after) {
    (_self.*F)(boost::intrusive_ptr<T>(&_object.object), _after);
  }
};

// Every counted object that a method or function hands to scripts by pointer (a node found in
// the tree, its parent, a holder's object) comes with a count that its script value holds
// (vexbind::HoldResult): a script may keep it after the tree dropped it. A new object that
// nothing holds yet (CreateLevel, LoadSceneChild_) is then freed with the script's value.

// A found node is held that way only when counts keep it alive already: one on the native
// stack or inside another object has none, and a count taken and given back would delete it.
class CHoldFoundPolicy : public vexbind::i::HoldResultPolicy {
 public:
  int AfterCall(vexbind::CHost* _host, lua_State* _state, vexbind::i::CustomLuaVariable* _object, bool _const,
                int _results) override {
    const vexbind::i::CustomLuaVariable* found = _results == 1 ? vexbind::i::ToBlock(_state, -1) : nullptr;
    if (!found || !found->GetObject() || !found->GetClass()->IsHeldByCounts(found->GetObject())) return _results;
    return HoldResultPolicy::AfterCall(_host, _state, _object, _const, _results);
  }
};
inline vexbind::i::GenericMethodPolicy* HoldFound() { return vexbind::CHost::New<CHoldFoundPolicy>(); }

// The holder <Class>PtrT of a counted class: it serves wherever the held class is expected.
// Counted objects stay alive while a script value or a holder holds them, so the constructor
// takes a count of its own and adopts nothing.
template <class T>
vexbind::Class<boost::intrusive_ptr<T>> DeclareHolder(const char* _name) {
  using H = boost::intrusive_ptr<T>;
  vexbind::Class<H> holder(_name);
  holder.UpCast(&Held<T>)
      .template Constructor<T*>()
      .Method("get", &H::get, vexbind::HoldResult())
      .HolderSwap();
  return holder;
}

// The table under a class's name that holds the writable and the read-only iterators over
// one of its lists.
template <class Container>
vexbind::Namespace IteratorTable(const char* _class, const char* _iterator, const char* _constIterator) {
  vexbind::Namespace table(_class);
  table.AddClass(vexbind::i::DeclareGenericIterator<Container>(_iterator))
      .AddClass(vexbind::i::DeclareConstGenericIterator<Container>(_constIterator));
  return table;
}

// A singleton's table, holding only its function Instance.
template <class F>
vexbind::Namespace SingletonTable(const char* _name, F _instance) {
  vexbind::Namespace table(_name);
  table.AddFunction(vexbind::Function("Instance", _instance));
  return table;
}

// The free functions of qe (the StringFormat set, the level start, the tree and clip helpers).
void DeclareFreeFunctions(vexbind::Namespace& _qe);
// CQuestData and its singleton table g_QuestData.
void DeclareQuestData(vexbind::Namespace& _qe);
// CTreeNode, the base through which quests, levels, scenes and scene objects convert.
void DeclareTreeNode(vexbind::Namespace& _qe);
// CQuest, CLevel and CScene with their holders and the iterators over their lists.
void DeclareQuestsLevelsScenes(vexbind::Namespace& _qe);
// The pair of a flag and a text.
void DeclareBoolStringPair(vexbind::Namespace& _qe);

// Scene objects, groups and areas with their holders, iterators and BoolAreaPointPair.
void DeclareSceneObjects(vexbind::Namespace& _qe);
// The objects box, the game cursor, the effects and the Lua thread manager with their tables.
void DeclareInventoryCursorEffectsThreads(vexbind::Namespace& _qe);
// The scene widget, the objects box widget and the alpha image widget with their holders.
void DeclareQuestWidgets(vexbind::Namespace& _qe);

}  // namespace qe::bind
