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
  u32 GetRefCount() const { return m_RefCount; }

 private:
  // More than 255 holders is reported as a likely leak, but the count is wide enough never
  // to wrap: a wrapped count would free an object that is still held.
  u32 m_RefCount = 0;
};

void intrusive_ptr_add_ref(CRefCountedObj* _object);
void intrusive_ptr_release(CRefCountedObj* _object);

}  // namespace vq::misc
