// A count held on a counted object while engine code that may run a script goes on using it
// afterwards: the script may drop every other holder of the object.
#pragma once
#include <boost/intrusive_ptr.hpp>

#include <type_traits>

namespace vq::misc {

// An object that nothing counts is owned some other way (a member, the stack) and is left
// alone: a count that went back to zero would delete it.
template <class T>
class CHeldDuringCall {
 public:
  explicit CHeldDuringCall(T* _object) {
    if (_object && _object->GetRefCount() > 0) m_Held.reset(const_cast<std::remove_const_t<T>*>(_object));
  }

 private:
  boost::intrusive_ptr<std::remove_const_t<T>> m_Held;
};

}  // namespace vq::misc
