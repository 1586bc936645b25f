// Base of every reference-counted engine object (widgets, effects, scene objects), held
// through boost::intrusive_ptr by the engine and by scripts.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc {

class CRefCountedObj {
 public:
  CRefCountedObj() = default;
  // A copy is a new object: it starts unreferenced whatever the original's holders.
  CRefCountedObj(const CRefCountedObj&) {}
  CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
  virtual ~CRefCountedObj() = default;

  void AddRef();
  // Deletes the object when the last reference goes.
  void Release();
  // Script values hold counts of their own: every value a script keeps, however many a frame
  // makes before the collector runs, holds the object. They are counted apart, so that the
  // check on the engine's own holders still tells a leak.
  void AddScriptRef() { ++m_ScriptRefs; }
  void ReleaseScriptRef();
  // Every holder, the engine's and the scripts'.
  u32 GetRefCount() const { return m_RefCount + m_ScriptRefs; }

 private:
  // More than 255 holders of the engine's is reported as a likely leak, but the counts are wide
  // enough never to wrap: a wrapped count would free an object that is still held.
  u32 m_RefCount = 0;
  u32 m_ScriptRefs = 0;
};

void intrusive_ptr_add_ref(CRefCountedObj* _object);
void intrusive_ptr_release(CRefCountedObj* _object);

}  // namespace vq::misc
