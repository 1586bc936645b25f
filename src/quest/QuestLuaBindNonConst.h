// Scripts see some read-only engine operations as non-const methods: a const userdata must
// not reach them, and on a mutable object they do not score as a const method would.
#pragma once
#include <utility>

namespace qe::bind {

template <auto Method>
struct NonConst;

template <class T, class R, class... A, R (T::*Method)(A...) const>
struct NonConst<Method> {
  static R Call(T& _object, A... _args) { return (_object.*Method)(std::forward<A>(_args)...); }
};

}  // namespace qe::bind
