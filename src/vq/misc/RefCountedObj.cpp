#include "vq/misc/RefCountedObj.h"

#include "vq/diag/Assert.h"

namespace vq::misc {

void CRefCountedObj::AddRef() {
  VQ_ASSERT(m_RefCount < 255);
  ++m_RefCount;
}

void CRefCountedObj::Release() {
  VQ_ASSERT(m_RefCount);
  // An unbalanced release must not drive the count below zero and destroy the object twice.
  if (m_RefCount == 0) return;
  if (--m_RefCount == 0 && m_ScriptRefs == 0) delete this;
}

void CRefCountedObj::ReleaseScriptRef() {
  if (m_ScriptRefs == 0) return;
  if (--m_ScriptRefs == 0 && m_RefCount == 0) delete this;
}

void intrusive_ptr_add_ref(CRefCountedObj* _object) { _object->AddRef(); }
void intrusive_ptr_release(CRefCountedObj* _object) { _object->Release(); }

}  // namespace vq::misc
