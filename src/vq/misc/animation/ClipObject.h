// The base of everything a clip shows. It owns the animation: the object's clock, which key
// points have been passed, where between two key points the object is, the values applied
// through the kind's setters and the sounds started at key points. Kinds store and draw.
#pragma once
#include <algorithm>
#include <limits>
#include <vector>

#include "vq/core/TimeManager.h"
#include "vq/core/TimerWrapper.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Color.h"
#include "vq/misc/Location.h"
#include "vq/misc/Poly.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"
#include "vq/misc/WeakLink.h"
#include "vq/misc/animation/ClipsLoader.h"

namespace vq::graphics {
class CRenderer;
}

namespace vq::misc::anim {

class CPathObject;

class alignas(64) CClipObject {
 public:
  enum AnimationStates : u8 { AnimationStatePlaying = 0, AnimationStatePaused = 1, AnimationStateStopped = 2 };
  enum AnimationTypes : u8 { AnimationTypeOnce = 0, AnimationTypeLoop = 1, AnimationTypePingPong = 2 };
  enum AnimationDirections : u8 { AnimationDirectionForward = 0, AnimationDirectionBackward = 1 };
  enum FlipFlags : u32 { FlipHorizontal = 1, FlipVertical = 2 };

  // An object may hold no more key points than this (the declarations allow 255).
  static constexpr u32 MaxKeyPoints = 126;

  using Id = CClipsLoader::Id;

  // How an object finds the clip's path object it follows.
  class LoadPathHelper {
   public:
    virtual ~LoadPathHelper() = default;
    virtual CPathObject* FindPath(const Id& _id) const = 0;
  };

  // With a parent group the object's timer hangs under it from the start; without one the
  // clock reads the time manager until the object first pauses or stops.
  explicit CClipObject(core::CGroupTimer* _parent = nullptr);
  CClipObject(const CClipObject& _other);
  CClipObject& operator=(const CClipObject&) = delete;
  virtual ~CClipObject();

  virtual void Draw(graphics::CRenderer* _renderer) = 0;
  virtual void Update() {}
  virtual const Id& GetResourceId() const;
  virtual Vector<float> GetPos() const = 0;
  virtual void SetPoly(const Poly<4>& _poly) = 0;
  virtual Poly<4> GetPoly() const = 0;
  virtual void ResetPoly() = 0;
  virtual void SetAngle(float _angle) = 0;
  virtual float GetAngle() const = 0;
  virtual void SetColor(const graphics::Color& _color) = 0;
  virtual graphics::Color GetColor() const = 0;
  virtual void SetAdditiveBlend(bool _additive) = 0;
  virtual bool IsAdditiveBlend() const = 0;
  virtual u32 GetFlipFlags() const = 0;
  virtual void SetFlipFlags(u32 _flags) = 0;
  virtual void AddFlipFlags(u32 _flags) { SetFlipFlags(GetFlipFlags() | _flags); }
  virtual void RemFlipFlags(u32 _flags) { SetFlipFlags(GetFlipFlags() & ~_flags); }
  virtual u32 GetCustomFlags() const = 0;
  virtual void SetCustomFlags(u32 _flags) = 0;
  virtual void AddCustomFlags(u32 _flags) { SetCustomFlags(GetCustomFlags() | _flags); }
  virtual void RemCustomFlags(u32 _flags) { SetCustomFlags(GetCustomFlags() & ~_flags); }
  // Snapping is fixed by the declaration.
  virtual void SnapToPath(bool) {}
  virtual void SetPath(CPathObject* _path) { m_Path = _path; }
  virtual Location GetLocation() const { return Location(GetPos(), GetPoly(), GetAngle()); }
  virtual bool IsContains(const Vector<float>& _point) const { return GetLocation().IsContains(_point); }
  virtual void Reload() {}
  virtual void Load(const ClipObjectBase* _object, const LoadPathHelper& _paths);
  virtual const char* GetType() const = 0;
  virtual CClipObject* Clone() const = 0;
  virtual void DisableSounds(bool _disable);
  virtual void StopAllSounds();
  virtual void SetTime(int _ms, bool _update);
  virtual void MoveTime(int _ms, bool _update);
  virtual void Play();
  virtual void Pause();
  virtual void Stop();
  // A new position as it is, without snapping to the path.
  virtual void ApplyPos(const Vector<float>& _pos) = 0;

  // Empty for an object without a declaration (scripts can make one).
  const Id& GetId() const;
  // Snaps to the nearest point of the path when the declaration says so.
  void SetPos(const Vector<float>& _pos);
  bool IsSnapToPath() const;
  // An object made without a declaration (an unknown id) has none of the declared settings.
  bool HasDeclaration() const { return m_Base != nullptr; }
  CPathObject* GetPath() const { return m_Path; }
  void SetUserFlags(int _flags) { m_UserFlags = _flags; }
  int GetUserFlags() const { return m_UserFlags; }
  void SetVisible(bool _visible) { m_Visible = _visible; }
  bool IsVisible() const { return m_Visible; }
  // A clip frees its objects when it is cleared or loaded again; scripts watch them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }
  // Values outside the enumeration are ignored.
  void SetAnimationType(u32 _type);
  AnimationTypes GetAnimationType() const { return AnimationTypes(m_Type); }
  void SetAnimationDirection(u32 _direction);
  AnimationDirections GetAnimationDirection() const { return AnimationDirections(m_Direction); }
  AnimationStates GetAnimationState() const { return AnimationStates(m_State); }
  // The current values as a key point (time 0, not interpolating).
  KeyPoint GetState() const;
  // The sound started at a key time, or an empty id.
  const Id& GetSound(int _time) const;
  // The last key point's time, doubled for ping-pong; 0 without key points.
  int GetPeriodTime() const;
  // Where inside its period the animation is.
  int GetTime() const;
  u32 GetKeyPointsCount() const { return EnumKeyStates(); }
  const KeyPoint* FindKeyPoint(int _time) const;
  KeyPoint* FindKeyPointForWrite(int _time);
  // Animates when the clock moved since the last animation.
  void AnimateIfChanged() { AnimateIfChangedAs(*this, GetElapsedTime()); }
  int GetElapsedTime() const { return ElapsedTimeAt(GameTime().GetTime()); }
  // The game time of a frame, read once by the clip for all its objects.
  struct FrameTime {
    int now = 0;
    int delta = 0;
  };
  static FrameTime CurrentFrameTime() { return FrameTime{GameTime().GetTime(), GameTime().GetFrameDelta()}; }
  // What the clip does for each object every frame: the kind's own update, then the animation.
  // A kind may override it to use the frame's time and reach its own interpolation directly.
  virtual void UpdateAndAnimate(const FrameTime&) {
    Update();
    AnimateIfChanged();
  }

 protected:
  u32 EnumKeyStates() const { return m_KeyCount; }
  const KeyPoint* GetKeyStates() const { return m_States; }
  // Copies the key points into memory of the object's own, so they can be changed.
  void MakeOwnStates();
  KeyPoint* GetOwnStates() { return m_OwnStates ? m_OwnCopy.data() : nullptr; }
  bool IsPlaying() const { return m_State == AnimationStatePlaying; }
  // Stores the values of a key point (the position already placed on the path) through the
  // setters, in their order; a kind whose setters are known may store them in one call.
  virtual void ApplyValues(const Vector<float>& _pos, const KeyPoint& _state) { StoreValues(*this, _pos, _state); }
  // Stores the values a share _t of the way from _a to _b (the position placed on the path);
  // a kind that stores them itself may skip what it does not keep.
  virtual void ApplyInterpolated(const KeyPoint& _a, const KeyPoint& _b, float _t);
  bool IsSnapping() const { return m_Path && m_SnapDeclared; }
  // The object's clock when the game time is _now.
  int ElapsedTimeAt(int _now) const {
    if (m_Timer) return m_Timer->GetTime();
    // Clamped into the clock's range, as ToClockTime would.
    int elapsed;
    if (__builtin_sub_overflow(_now, m_StartTime, &elapsed))
      return _now < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return elapsed;
  }
  // AnimateIfChanged at a clock read by the caller, for a kind known here: a final kind's
  // ApplyInterpolated is called directly.
  template <class Kind>
  void AnimateIfChangedAs(Kind& _kind, int _clock) {
    if (_clock == m_LastInterpolateTime) return;
    if (_clock >= m_Shown.from && _clock < m_Shown.until)
      ShowKeptWay(_kind, _clock);
    else if (!StepKeptWay(_kind, _clock))
      AnimateAs(_kind, _clock);
  }
  // The setters in their order; called on a final kind they are called directly.
  template <class Kind>
  static void StoreValues(Kind& _kind, const Vector<float>& _pos, const KeyPoint& _state) {
    _kind.ApplyPos(_pos);
    _kind.SetPoly(_state.poly);
    _kind.SetAngle(_state.angle);
    _kind.SetColor(_state.color);
    _kind.SetFlipFlags(_state.flip_flags);
    _kind.SetCustomFlags(_state.custom_flags);
  }

 private:
  // The manager lives for the whole process: looked up once, not at every frame of every object.
  static core::CTimeManager& GameTime() {
    static core::CTimeManager* const manager = core::CTimeManager::Instance();
    return *manager;
  }
  // Clamped into the clock's range.
  static s32 ToClockTime(s64 _value) {
    return s32(std::clamp<s64>(_value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
  }

  // Where the walk over the key points stands: the key points that start and end the travel
  // (swapped at each turn of a ping-pong), the current one and the time it fires at.
  struct Walk {
    // Key point indices: an object holds at most 255.
    s16 first = 0;
    s16 last = 0;
    s16 cur = 0;
    s8 step = 1;
    bool moved = false;
    s64 base = 0;
    // The period the walk was started for; it holds while the walk is kept.
    int period = 0;
    // Whether the travel turns or starts again at its end.
    bool repeating = false;
  };

  void Animate() { Animate(GetElapsedTime()); }
  void Animate(s64 _clock);
  // A frame at that clock, the values stored through the kind given.
  template <class Kind>
  void AnimateAs(Kind& _kind, s64 _clock);
  // The steps of a frame before the walk: false when the frame ends there (no key points,
  // a stopped or single key point animation), else the walk started or kept.
  bool StartAnimating(s64 _clock);
  // Walks on to the clock, storing each key point reached, then shows the way to the next.
  template <class Kind>
  void WalkOn(Kind& _kind, s64 _clock);
  void AnimateStill(s64 _clock);
  // Moves the walk one key point on in travel order; true when a once-animation ended.
  bool Advance(Walk& _walk) const;
  // The frame of the way last shown between two kept key points (see m_Shown), for a clock
  // inside its range.
  template <class Kind>
  void ShowKeptWay(Kind& _kind, int _clock) {
    VQ_ASSERT_TEXT(_clock >= m_LastInterpolateTime, "time >= m_LastInterpolateTime");
    ShowShareOfWay(_kind, _clock);
    m_LastInterpolateTime = _clock;
    m_WalkTime = _clock;
  }
  // The values a clock's share of the way shown stands at, when the way interpolates and the
  // clock is past its start.
  template <class Kind>
  void ShowShareOfWay(Kind& _kind, s64 _clock) {
    if (m_Shown.interpolating && _clock != m_Shown.reached)
      _kind.ApplyInterpolated(*m_Shown.start, *m_Shown.end, float(_clock - m_Shown.reached) / m_Shown.span);
  }
  // A frame that reaches the kept walk's next key point and stops short of the one after:
  // the steps WalkOn takes for it, without the checks the kept way already vouches for.
  // False, with nothing done, for any other frame. Out of line, so that the frames between
  // key points, most of them, do not pay for its registers.
  template <class Kind>
  [[gnu::noinline]] bool StepKeptWay(Kind& _kind, int _clock);
  // The kept walk no longer holds, nor the way shown from it.
  void DropWalk() {
    m_WalkKept = false;
    DropShownWay();
  }
  void DropShownWay() { m_Shown.until = std::numeric_limits<s64>::min(); }
  // The walk from the start of the period of the last animated time. Every frame would walk
  // again from there; the walk kept from the last frame serves when it started at the same
  // place, for it passed exactly the key points a new walk would pass.
  void StartWalk(s64 _periodStart, int _period, bool _repeating);
  void KeepWalk();
  // The way from the walk's last key point toward its next: where it starts, how long it is,
  // whether it is interpolated.
  void MeasureWay();
  // The way from one key point to the next, the next one reached at _toTime.
  void MeasureWay(const KeyPoint& _from, const KeyPoint& _to, s64 _toTime);
  // Shows the way from the walk's last key point toward its next one and keeps the walk.
  template <class Kind>
  void ShowWayToNextKeyPoint(Kind& _kind, s64 _clock);
  // The start of the period of the last animated time (a repeating period is above 0).
  s64 LastPeriodStart(int _period, bool _repeating) const;
  bool IsRepeating(int _period) const;
  void Interpolate(const KeyPoint& _a, const KeyPoint& _b, float _t, KeyPoint& _target) const;
  float InterpolatePathCoef(const KeyPoint& _a, const KeyPoint& _b, float _t) const;
  template <class Kind>
  void ApplyState(Kind& _kind, const KeyPoint& _state, s64 _keyTime, s64 _start);
  void StartSound(s64 _keyTime, s64 _start);
  void SetClock(int _ms);
  void EnsureTimer();
  void FreeOwnStates();

  // What the animation reads every frame comes first, together, with the declaration's
  // counts kept beside it; the rest follows, and then the kind's own values. The object
  // starts on a cache line, so a frame of an animated object reads as few lines as it can.
  const KeyPoint* m_States = nullptr;
  CPathObject* m_Path = nullptr;
  core::CTimerWrapper m_Timer;
  u32 m_KeyCount = 0;
  u32 m_SoundCount = 0;
  s32 m_LastInterpolateTime = -1;
  s32 m_StartTime = 0;
  s32 m_WalkTime = -1;
  bool m_SoundsDisabled = false;
  bool m_Visible = true;
  bool m_OwnStates = false;
  u8 m_State = AnimationStateStopped;
  u8 m_Type = AnimationTypeOnce;
  u8 m_Direction = AnimationDirectionForward;
  bool m_WalkKept = false;
  bool m_SnapDeclared = false;
  // The way shown from the kept walk's last key point toward its next: a frame whose clock
  // lies in [from, until) passes no key point and keeps the walk for the next frame (the
  // walk's period holds and no key point is reached), so only the share of the way moves. Set
  // when a frame keeps the walk; dropped by whatever changes the walk, the last animated time,
  // the state or the key points.
  struct ShownWay {
    s64 from = 0;
    s64 until = std::numeric_limits<s64>::min();
    // The time of the key point the way starts from, and the way's length.
    s64 reached = 0;
    // The way's two key points, among m_States (set while interpolating): whatever replaces
    // or changes the key points drops the way.
    const KeyPoint* start = nullptr;
    const KeyPoint* end = nullptr;
    float span = 0;
    bool interpolating = false;
  } m_Shown;
  s64 m_WalkPeriodStart = 0;
  Walk m_Walk;
  const ClipObjectBase* m_Base = nullptr;
  s32 m_UserFlags = 0;
  std::vector<KeyPoint> m_OwnCopy;
  // Last: frames never read it.
  misc::CLifeToken m_Life;
};

}  // namespace vq::misc::anim
