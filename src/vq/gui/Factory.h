// The string-keyed factories of the GUI (widget types, effects): a Loki factory that can be
// asked whether a name is registered, and whose answer to an unknown name is null and one log
// line rather than an exception.
#pragma once
#include <loki/Factory.h>
#include <loki/Functor.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vq/diag/Log.h"
#include "vq/misc/String.h"

namespace vq::gui {

std::string FactoryKeyText(const String<char, 88>& _key);
std::string FactoryKeyText(const std::u16string& _key);

template <typename Key, class Product>
struct LoggedFactoryError {
  static Product* OnUnknownType(Key _key) {
    VQ_LOG("gui", diag::LogError, "factory: no creator is registered for \"%s\"", FactoryKeyText(_key));
    return nullptr;
  }
};

template <class Product, class Key>
class CNamedFactory : public Loki::Factory<Product, Key, Loki::NullType, LoggedFactoryError> {
  using Base = Loki::Factory<Product, Key, Loki::NullType, LoggedFactoryError>;

 public:
  // Returns a new object with no reference yet: the caller takes the first one.
  using Creator = Loki::Functor<Product*>;

  // False, and the first creator stays, when the name is taken.
  bool Register(const Key& _key, Creator _creator) {
    if (!Base::Register(_key, _creator)) return false;
    m_Keys.push_back(_key);
    return true;
  }
  bool Unregister(const Key& _key) {
    m_Keys.erase(std::remove(m_Keys.begin(), m_Keys.end(), _key), m_Keys.end());
    return Base::Unregister(_key);
  }
  bool IsRegistered(const Key& _key) const { return std::find(m_Keys.begin(), m_Keys.end(), _key) != m_Keys.end(); }
  std::size_t GetCount() const { return m_Keys.size(); }
  // The registered names in the order of their registration (a few dozen at most).
  const std::vector<Key>& GetKeys() const { return m_Keys; }

 private:
  std::vector<Key> m_Keys;
};

}  // namespace vq::gui
