#include "quest/SceneEffects.h"

#include "vq/core/TimeManager.h"

namespace qe {

CAlphaEffect::CAlphaEffect(const SceneObjectPtrT& _target, bool _fadeIn, bool _hold, float _duration,
                           vq::core::CGroupTimer* _group)
    : m_Target(_target),
      m_Duration(_duration),
      m_Clock(vq::core::CTimeManager::Instance()->AttachTimer(_group)),
      m_FadeIn(_fadeIn),
      m_Hold(_hold) {}

bool CAlphaEffect::Update() {
  // A clock removed with its group (the timers of a closed scene) ends the fade.
  if (!m_Target || !m_Clock) {
    if (m_Target) m_Target->SetAlphaFactor(CBaseSceneObject::NoAlphaFactor);
    return false;
  }
  const float elapsed = static_cast<float>(m_Clock->GetTime());
  if (m_Duration > MinFadeDuration) {
    const float part = elapsed / m_Duration;
    m_Target->SetAlphaFactor(m_Hold ? 1.0f : (m_FadeIn ? part : 1.0f - part));
  }
  // Written so that a duration that is not a number ends the effect instead of never.
  if (!(elapsed <= m_Duration)) {
    m_Target->SetAlphaFactor(CBaseSceneObject::NoAlphaFactor);
    return false;
  }
  return true;
}

CEffectsList& CEffectsList::Instance() {
  static CEffectsList* list = new CEffectsList();
  return *list;
}

void CEffectsList::Update() {
  for (auto it = m_Effects.begin(); it != m_Effects.end();) {
    if ((*it)->Update()) {
      ++it;
    } else {
      it = m_Effects.erase(it);
    }
  }
}

}  // namespace qe
