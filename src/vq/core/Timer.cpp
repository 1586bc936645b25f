#include "vq/core/Timer.h"

#include <cmath>
#include <limits>
#include <vector>

#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"

namespace vq::core {
namespace {

// Speed factors are whole numbers in 8 bits; a value outside -128..127 keeps its low 8 bits
// as scripts have always seen it, and the development build says so.
s8 ToFactor(float _k) {
  const bool finite = std::isfinite(_k);
  const double limited = finite ? std::fmax(std::fmin(std::trunc(double(_k)), 2147483647.0), -2147483648.0) : 0.0;
  const int whole = static_cast<int>(limited);
  VQ_ASSERT_TEXT(finite && std::fabs(_k - float(whole)) < 0.001f, "fabs(_k - (float((int)_k))) < 0.001");
#ifdef VQ_DEV
  if (whole < -128 || whole > 127)
    VQ_LOG("core", diag::LogWarning, "SetK: speed factor %i does not fit 8 bits, using %i", whole,
           int(static_cast<s8>(static_cast<u8>(whole))));
#endif
  return static_cast<s8>(static_cast<u8>(whole));
}

// Time wraps at 32 bits like the stored field instead of overflowing.
s32 AddTime(s32 _time, s32 _delta) {
  return static_cast<s32>(static_cast<u32>(_time) + static_cast<u32>(_delta));
}

s32 ScaledStep(s8 _k, s32 _step) {
  const s64 product = s64(_k) * _step;
  if (product > std::numeric_limits<s32>::max()) return std::numeric_limits<s32>::max();
  if (product < std::numeric_limits<s32>::min()) return std::numeric_limits<s32>::min();
  return static_cast<s32>(product);
}

void ChangePauseCount(u8& _count, bool _pause) {
  if (_pause) {
    if (_count < 255) ++_count;
  } else if (_count > 0) {
    --_count;
  }
}

}  // namespace

void CTimer::SetK(float _k) { m_K = ToFactor(_k); }

void CTimer::Pause(bool _pause) { ChangePauseCount(m_PauseCount, _pause); }

void CTimer::Destroy() { m_Manager->RemoveTimer(this); }

CTimer* CTimer::Clone(CGroupTimer* _parent) const {
  CTimer* copy = m_Manager->AttachTimer(_parent ? _parent : m_Parent);
  copy->m_PauseCount = m_PauseCount;
  copy->m_Time = m_Time;
  copy->m_FrameDelta = m_FrameDelta;
  copy->m_K = m_K;
  return copy;
}

void CTimer::SetParent(CGroupTimer* _parent) {
  const bool held = !_parent || m_Manager->HoldsGroup(_parent);
  VQ_ASSERT(held);
  if (!held) return;
  if (m_Parent) m_Parent->m_ChildTimers.erase(this);
  m_Parent = _parent;
  if (m_Parent) m_Parent->m_ChildTimers.insert(this);
}

void CTimer::Tick(int _step) {
  m_FrameDelta = m_PauseCount ? 0 : ScaledStep(m_K, _step);
  m_Time = AddTime(m_Time, m_FrameDelta);
}

CTimer* CGroupTimer::AttachTimer() { return m_Manager->AttachTimer(this); }

CGroupTimer* CGroupTimer::AttachGroupTimer(const Id& _id) { return m_Manager->AttachGroupTimer(_id, this); }

CGroupTimer* CGroupTimer::GetChildGroupTimer(const Id& _id) const {
  if (_id.empty()) return nullptr;
  for (CGroupTimer* child : m_ChildGroups)
    if (child->m_Id == _id) return child;
  return nullptr;
}

void CGroupTimer::Destroy() { m_Manager->RemoveGroupTimer(this); }

void CGroupTimer::Pause(bool _pause) { ChangePauseCount(m_PauseCount, _pause); }

void CGroupTimer::SetK(float _k) { m_K = ToFactor(_k); }

CGroupTimer* CGroupTimer::Clone(CGroupTimer* _parent) const { return CloneSkipping(_parent, nullptr); }

CGroupTimer* CGroupTimer::CloneSkipping(CGroupTimer* _parent, const CGroupTimer* _skip) const {
  VQ_ASSERT_TEXT(m_Id.empty() && "Timer with non-empty Id is not copyable!",
                 "m_Id.empty() && \"Timer with non-empty Id is not copyable!\"");
  // Taken before the copy exists: a copy placed inside this group must not be copied again.
  const std::vector<CTimer*> timers(m_ChildTimers.begin(), m_ChildTimers.end());
  const std::vector<CGroupTimer*> groups(m_ChildGroups.begin(), m_ChildGroups.end());
  CGroupTimer* copy = m_Manager->AttachGroupTimer(Id(), _parent ? _parent : m_Parent);
  // A copy placed under one of this group's descendants joins the subtree being copied; it is
  // the only newcomer there (everything else is created under it), so leaving it out copies
  // the subtree as it stood and ends.
  const CGroupTimer* skip = _skip ? _skip : copy;
  for (CTimer* timer : timers) timer->Clone(copy);
  for (CGroupTimer* group : groups)
    if (group != skip) group->CloneSkipping(copy, skip);
  copy->m_PauseCount = m_PauseCount;
  copy->m_Time = m_Time;
  copy->m_FrameDelta = m_FrameDelta;
  copy->m_K = m_K;
  return copy;
}

void CGroupTimer::SetParent(CGroupTimer* _parent) {
  // A group under itself or under its own descendant would drop out of the tree for good.
  const bool acceptable = !_parent || (m_Manager->HoldsGroup(_parent) && !_parent->IsInSubtreeOf(this));
  VQ_ASSERT(acceptable);
  if (!acceptable) return;
  if (m_Parent) m_Parent->m_ChildGroups.erase(this);
  m_Parent = _parent;
  if (m_Parent) m_Parent->m_ChildGroups.insert(this);
}

bool CGroupTimer::IsInSubtreeOf(const CGroupTimer* _group) const {
  for (const CGroupTimer* g = this; g; g = g->m_Parent)
    if (g == _group) return true;
  return false;
}

void CGroupTimer::Tick(int _step) {
  m_FrameDelta = m_PauseCount ? 0 : ScaledStep(m_K, _step);
  m_Time = AddTime(m_Time, m_FrameDelta);
  for (CTimer* timer : m_ChildTimers) timer->Tick(m_FrameDelta);
  for (CGroupTimer* group : m_ChildGroups) group->Tick(m_FrameDelta);
}

}  // namespace vq::core
