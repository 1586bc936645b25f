// A count that engine code takes on an object it goes on using after a script ran: the script
// may make every other holder of the object let go meanwhile.
#pragma once
#include <boost/intrusive_ptr.hpp>

namespace qe {

// An object that no count holds yet (one on the native stack) gets none: giving the count
// back would delete it.
template <class T>
boost::intrusive_ptr<T> HoldWhileScriptsRun(T* _object) {
  return _object && _object->GetRefCount() > 0 ? boost::intrusive_ptr<T>(_object) : boost::intrusive_ptr<T>();
}

}  // namespace qe
