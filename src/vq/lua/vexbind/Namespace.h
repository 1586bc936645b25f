// A namespace declaration: the classes, free functions and constants a binder publishes
// under one dotted prefix. Adding returns the namespace, so a binder writes one expression.
#pragma once
#include <vector>

#include "vq/lua/vexbind/impl/String.h"

namespace vexbind {

namespace i {
class GenericClass;
class GenericFunction;
class GenericConstant;
}  // namespace i

class Namespace {
 public:
  explicit Namespace(const char* _name = "") : m_Name(_name) {}

  Namespace& AddClass(i::GenericClass* _class);
  Namespace& AddFunction(i::GenericFunction* _function);
  Namespace& AddConstant(i::GenericConstant* _constant);
  // Moves every record of _child here (each gets this namespace's prefix too).
  Namespace& AddNamespace(Namespace& _child);
  Namespace& AddNamespace(Namespace&& _child) { return AddNamespace(_child); }

  const std::vector<i::GenericClass*>& Classes() const { return m_Classes; }
  const std::vector<i::GenericFunction*>& Functions() const { return m_Functions; }
  const std::vector<i::GenericConstant*>& Constants() const { return m_Constants; }
  const i::String& GetName() const { return m_Name; }
  // Releases the lists; the records live on with their host.
  void Clear();

 private:
  i::String Prefixed(const i::String& _fullName) const;

  std::vector<i::GenericClass*> m_Classes;
  std::vector<i::GenericFunction*> m_Functions;
  std::vector<i::GenericConstant*> m_Constants;
  i::String m_Name;
};

}  // namespace vexbind
