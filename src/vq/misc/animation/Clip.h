// A live instance of a clip declaration: it owns the objects built from it, places the whole
// clip on the screen (position, displayed size, angle, colour, flips, additive blending) and
// passes playback commands and the per-frame update on to its objects.
#pragma once
#include <list>
#include <memory>
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"
#include "vq/misc/animation/ClipObject.h"
#include "vq/misc/animation/PathObject.h"

namespace vq::graphics {
class CRenderer;
}

namespace vq::misc::anim {

class CClip {
 public:
  using Objects = std::vector<std::unique_ptr<CClipObject>>;
  using Id = CClipsLoader::Id;

  // Clips shown inside clips go no deeper than this.
  static constexpr int MaxNestingDepth = 32;

  // Whether declared objects that are not visible are built at all (an editor wants them;
  // the game switches this off before it loads any clip). True at start.
  static void SetLoadInvisibleObjects(bool _load);
  static bool IsLoadInvisibleObjects();
  // Clips are declared once per run; there is nothing to reload.
  static void ReloadClips() {}

  CClip();
  // A deep copy whose objects follow the copy's own paths.
  CClip(const CClip& _other);
  CClip& operator=(const CClip& _other);
  ~CClip();

  // Builds the clip of that declaration and starts it playing; false (the clip left empty)
  // when no declaration has the id, or when the clip would show itself inside itself or
  // nest deeper than MaxNestingDepth. With _reset the placement starts afresh at the view's
  // size; without, the previous placement stays.
  bool Load(const Id& _id, bool _reset);
  void Clear();
  void Update();
  void Draw(graphics::CRenderer* _renderer);
  void Play();
  void Pause();
  void Stop();
  // Shows the state at that time without firing the key points between.
  void SetTime(int _ms);
  // Fires every key point passed on the way, sounds included.
  void MoveTime(int _ms);
  void DisableSounds(bool _disable);
  void StopAllSounds();
  void Reload();

  CClipObject* FindObject(const char* _id) const;
  CPathObject* FindPathObject(const Id& _id);
  const Objects& GetObjects() const { return m_Objects; }
  const std::list<CPathObject>& GetPathObjects() const { return m_Paths; }
  // The declaration's id; empty before a successful Load.
  const Id& GetId() const { return m_Declaration->id; }

  const Vector<float>& GetPos() const { return m_Position; }
  void SetPos(const Vector<float>& _pos) { m_Position = _pos; }
  const Vector<float>& GetSize() const { return m_Size; }
  void SetSize(const Vector<float>& _size) { m_Size = _size; }
  Vector<float> GetViewSize() const { return Vector<float>(m_View.Width, m_View.Height); }
  float GetAngle() const { return m_Angle; }
  void SetAngle(float _angle) { m_Angle = _angle; }
  const graphics::Color& GetColor() const { return m_Color; }
  void SetColor(const graphics::Color& _color) { m_Color = _color; }
  u32 GetFlipFlags() const { return m_FlipFlags; }
  void SetFlipFlags(u32 _flags) { m_FlipFlags = _flags; }
  bool IsAdditiveBlend() const { return m_Additive; }
  void SetAdditiveBlend(bool _additive) { m_Additive = _additive; }

 private:
  void Build(const ClipBase* _clip);
  void Swap(CClip& _other) noexcept;

  Objects m_Objects;
  // Held in a list: objects that follow a path keep a pointer to it.
  std::list<CPathObject> m_Paths;
  Rect<float> m_View;
  const ClipBase* m_Declaration;
  Vector<float> m_Position;
  Vector<float> m_Size;
  float m_Angle = 0.f;
  graphics::Color m_Color;
  u32 m_FlipFlags = 0;
  bool m_Additive = false;
  bool m_SoundsDisabled = false;
};

}  // namespace vq::misc::anim
