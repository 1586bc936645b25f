// Timed actions on scene objects run once a frame until they finish: the alpha fade that
// state groups start when they switch, kept with every other running effect in g_EffectsList.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <list>

#include "quest/BaseSceneObject.h"
#include "vq/core/TimerWrapper.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/WeakLink.h"

namespace vq::core {
class CGroupTimer;
}

namespace qe {

class CBaseEffect : public vq::misc::CRefCountedObj {
 public:
  // True while the effect goes on; a bare effect ends at once.
  virtual bool Update() { return false; }
};

using EffectPtrT = boost::intrusive_ptr<CBaseEffect>;

// Drives the target's alpha factor from 0 to 1 (fade in) or from 1 to 0 over the duration
// of its own clock, or holds it at 1; at the end the factor is back at "no fade".
class CAlphaEffect : public CBaseEffect {
 public:
  // Durations up to this many ms leave the factor alone while the effect runs.
  static constexpr float MinFadeDuration = 0.1f;

  // The clock is a new timer under _group (the root group when null), so the fade follows
  // that group's speed and pauses.
  CAlphaEffect(const SceneObjectPtrT& _target, bool _fadeIn, bool _hold, float _duration,
               vq::core::CGroupTimer* _group);

  bool Update() override;

 private:
  SceneObjectPtrT m_Target;
  float m_Duration;
  vq::core::CTimerWrapper m_Clock;
  bool m_FadeIn;
  bool m_Hold;
};

class CEffectsList {
 public:
  // Created on first use, never destroyed.
  static CEffectsList& Instance();

  void AddEffect(const EffectPtrT& _effect) { m_Effects.push_back(_effect); }
  // Every effect once, in the order of adding; finished ones leave the list.
  void Update();
  // The targets keep the factors they have now.
  void Clear() { m_Effects.clear(); }
  std::size_t GetCount() const { return m_Effects.size(); }

  // Besides the one list, scripts make lists of their own, which Lua frees when it collects
  // them: script values watch the list they name.
  const vq::misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  std::list<EffectPtrT> m_Effects;
  vq::misc::CLifeToken m_Life;
};

using g_EffectsList = CEffectsList;

}  // namespace qe
