// How a script value of a bound class stays safe after the engine frees its
// object. Scripts keep any value as long as they like, so every class falls
// under one of these kinds, found from the class itself; only the process-wide
// objects are marked by their bind file.
#pragma once
#include <type_traits>

namespace vexbind {

enum class Lifetime : unsigned char {
  // Scripts hold their own copies; a value that points into an object (a
  // member, a reference or an element an accessor returned) is a view that
  // keeps that object's script value alive and lives no longer than it. A view
  // names only storage of the object's own lifetime (a data member of the
  // object itself); what the object replaces, pools or erases while it lives
  // reaches scripts as a copy (vexbind::CopyResult) or as an element view that
  // checks its list (vexbind::i::ElementAt). A view of an object that a holder
  // reached keeps that object alive, not the holder.
  Value,
  // Reference-counted (intrusive counts): every script value of the object
  // holds a count.
  Counted,
  // The class has a life token (GetLifeToken): every script value checks it at
  // each use and
  // raises "<class>: the object is gone" once the object is.
  Watched,
  // One object for the whole run (the application, the managers and other
  // singletons).
  Process,
};

const char* LifetimeName(Lifetime _lifetime);

// Marked by VEXBIND_LIVES_WITH_PROCESS(Class) at namespace scope, in the bind
// file that publishes the class.
template <class T>
struct LivesWithProcess : std::false_type {};

}  // namespace vexbind

#define VEXBIND_LIVES_WITH_PROCESS(...) \
  template <>                           \
  struct vexbind::LivesWithProcess<__VA_ARGS__> : std::true_type {}
