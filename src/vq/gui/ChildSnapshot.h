// Copies of a widget's children or effects taken before walking them: handlers and scripts
// called during a walk may add, remove or reorder entries of the list being walked.
#pragma once
#include <boost/container/small_vector.hpp>

#include "vq/gui/BaseWidget.h"

namespace vq::gui {

template <class Ptr, std::size_t N>
class CSnapshot : public boost::container::small_vector<Ptr, N> {
 public:
  template <class List>
  explicit CSnapshot(const List& _list) : boost::container::small_vector<Ptr, N>(_list.begin(), _list.end()) {}
};

using ChildSnapshot = CSnapshot<WidgetPtrT, 8>;
using EffectSnapshot = CSnapshot<EffectPtrT, 2>;

}  // namespace vq::gui
