// Links up from an object to the container that holds it (a scene's level, a state's group)
// that read as null once the container is gone. Scripts keep objects after their container
// dropped them, and such a link survives removal and copies of the object, so no container
// could find every link to clear it: the container carries a life token, the link watches it.
#pragma once
#include <memory>

namespace vq::misc {

// Each object has a token of its own: a copy of the object gets a new one.
class CLifeToken {
 public:
  CLifeToken() : m_Alive(std::make_shared<char>()) {}
  CLifeToken(const CLifeToken&) : CLifeToken() {}
  CLifeToken& operator=(const CLifeToken&) { return *this; }

  std::weak_ptr<const void> Watch() const { return m_Alive; }

 private:
  std::shared_ptr<const char> m_Alive;
};

// T has GetLifeToken() -> const CLifeToken&.
template <class T>
class CWeakLink {
 public:
  T* Get() const { return m_Alive.expired() ? nullptr : m_Target; }
  void Set(T* _target) {
    m_Target = _target;
    m_Alive = _target ? _target->GetLifeToken().Watch() : std::weak_ptr<const void>();
  }

 private:
  T* m_Target = nullptr;
  std::weak_ptr<const void> m_Alive;
};

}  // namespace vq::misc
