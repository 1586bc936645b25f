// Every node that lives inside a scene: identity, hint, editor and game flags, four script
// slots, the state group holding it, the fade factor of a running scene effect, and the
// drawing paths (game, content, editor) that place a concrete object at its centre.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <string>

#include "quest/TreeNode.h"
#include "vq/graphics/Color.h"
#include "vq/misc/WeakLink.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"

namespace vq::core {
class CSettingsGroup;
}
namespace vq::graphics {
class CRenderer;
}
namespace vq::misc {
class CXmlElement;
}

namespace qe {

class CSceneGroup;

class CBaseSceneObject : public CTreeNode {
 public:
  // Editor state; never drives the game.
  enum Flags : vq::u32 { FlagSelected = 1, FlagNoDrag = 2, FlagInvisible = 4, FlagExpanded = 8 };
  // Game state.
  enum SceneObjectFlags : vq::u32 {
    ObjectFlagDisable = 1,
    ObjectFlagHidden = 2,
    ObjectFlagRemoved = 4,
    ObjectFlagDoNotNeed = 8,
    ObjectCanAlwaysTake = 16
  };
  enum Scripts : int { ScriptMouseClick = 0, ScriptMouseEnter = 1, ScriptMouseLeave = 2, ScriptInventoryClick = 3 };
  enum ObjectTypes : int { ObjectType = 1, GroupType = 2 };

  static constexpr int ScriptSlots = 4;
  // The alpha factor of an object that no fade drives.
  static constexpr float NoAlphaFactor = -1.0f;

  CBaseSceneObject() = default;
  CBaseSceneObject(const CBaseSceneObject& _other) = default;
  CBaseSceneObject& operator=(const CBaseSceneObject&) = delete;
  // The object's generated script functions are forgotten with it.
  ~CBaseSceneObject() override;

  bool IsSelected() const override { return ReadFlag(FlagSelected); }
  void SetSelected(bool _on) override;

  virtual std::string GetId() const { return m_Id; }
  virtual vq::misc::Vector<float> GetPos() const { return {}; }
  virtual vq::misc::Vector<float> GetSize() const { return {}; }
  virtual float GetAngle() const { return 0.0f; }
  virtual vq::graphics::Color GetColor() const { return vq::graphics::Color(); }
  virtual std::string GetHint() const { return m_Hint; }
  virtual void SetId(std::string _id) { m_Id = std::move(_id); }
  virtual void SetPos(const vq::misc::Vector<float>&) {}
  virtual void SetSize(const vq::misc::Vector<float>&) {}
  virtual void SetAngle(float) {}
  virtual void SetColor(const vq::graphics::Color&) {}
  virtual void SetHint(std::string _hint) { m_Hint = std::move(_hint); }

  // Once a frame, from the scene.
  virtual void Update() {}
  // The object's own picture, centred on the origin.
  virtual void Draw(vq::graphics::CRenderer*) const {}
  virtual void DoDrawForEditor(vq::graphics::CRenderer* _renderer) const;
  // Turns and moves the renderer to the object's placement, then draws it; pushes no state.
  virtual void DrawContent(vq::graphics::CRenderer* _renderer) const;
  // In the object's colour faded by its alpha factor; tests no flag (the scene decides).
  virtual void DrawGame(vq::graphics::CRenderer* _renderer) const;

  virtual void RaiseFlag(Flags _mask);
  virtual void ClearFlag(Flags _mask);
  virtual bool ReadFlag(Flags _mask) const { return (m_Flags & _mask) != 0; }
  virtual int GetFlags() const { return static_cast<int>(m_Flags); }
  virtual void SetFlags(int _flags) { m_Flags = static_cast<vq::u32>(_flags); }
  virtual void RaiseObjectFlag(SceneObjectFlags _mask);
  virtual void ClearObjectFlag(SceneObjectFlags _mask);
  virtual bool ReadObjectFlag(SceneObjectFlags _mask) const { return (m_ObjectFlags & _mask) != 0; }
  virtual int GetObjectFlags() const { return static_cast<int>(m_ObjectFlags); }
  virtual void SetObjectFlags(int _flags) { m_ObjectFlags = static_cast<vq::u32>(_flags); }

  virtual int GetType() const { return ObjectType; }
  virtual bool IsContains(const vq::misc::Vector<float>&) const { return false; }

  // Writes into the element the concrete class has opened; with _stateOnly only what a game
  // changes while it runs.
  virtual void Save(vq::misc::CXmlElement& _element, bool _stateOnly);
  virtual void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly);
  // A new unowned copy; null where a class does not clone.
  virtual CBaseSceneObject* Clone() = 0;

  const std::string& GetIdRef() const { return m_Id; }
  // Slots outside 0..3 read as empty and ignore writes.
  const std::string& GetLuaScript(Scripts _slot) const;
  void SetLuaScript(const std::string& _text, Scripts _slot);

  // Null once the group is gone.
  CSceneGroup* GetParentGroup() const { return m_ParentGroup.Get(); }
  void SetParentGroup(CSceneGroup* _group);
  // Only the direct parent group is asked.
  bool IsParentGroupVisible() const;

  // The outline in scene coordinates: the size around the position, turned about it.
  vq::misc::Poly<4> GetPoly() const;

  float GetAlphaFactor() const { return m_AlphaFactor; }
  void SetAlphaFactor(float _factor) { m_AlphaFactor = _factor; }

 private:
  static bool IsScriptSlot(int _slot) { return _slot >= 0 && _slot < ScriptSlots; }
  // Rotation about the position, then the move to it; the object is drawn around the origin.
  void ApplyPlacement(vq::graphics::CRenderer& _renderer) const;
  void DrawSelectionOutline(vq::graphics::CRenderer& _renderer) const;

  vq::u32 m_Flags = 0;
  vq::u32 m_ObjectFlags = 0;
  std::string m_Id;
  std::string m_Hint;
  std::string m_Scripts[ScriptSlots];
  vq::misc::CWeakLink<CSceneGroup> m_ParentGroup;
  float m_AlphaFactor = NoAlphaFactor;
};

using SceneObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;

}  // namespace qe
