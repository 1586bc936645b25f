// Namespace declarations (see Namespace.h).
#include "vq/lua/vexbind/Namespace.h"

#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Records.h"

namespace vexbind {

// Namespace "game" with full name "Unit.Move" gives "game.Unit.Move"; an unnamed namespace leaves
// the name unchanged.
i::String Namespace::Prefixed(const i::String& _fullName) const {
  return m_Name.empty() ? _fullName : m_Name + "." + _fullName;
}

// A null record is ignored. A class without a table is kept in the list, but its full name is not
// prefixed.
Namespace& Namespace::AddClass(i::GenericClass* _class) {
  if (!_class) return *this;
  m_Classes.push_back(_class);
  if (_class->HasTable()) _class->SetFullName(Prefixed(_class->GetFullName()));
  return *this;
}

Namespace& Namespace::AddFunction(i::GenericFunction* _function) {
  if (!_function) return *this;
  m_Functions.push_back(_function);
  _function->SetFullName(Prefixed(_function->GetFullName()));
  return *this;
}

Namespace& Namespace::AddConstant(i::GenericConstant* _constant) {
  if (!_constant) return *this;
  m_Constants.push_back(_constant);
  _constant->SetFullName(Prefixed(_constant->GetFullName()));
  return *this;
}

// Each record goes through this namespace's Add methods, so it gains a second prefix: a child's
// "ai.Think" added to "game" becomes "game.ai.Think". The child is then cleared, so no record is
// held by both namespaces.
Namespace& Namespace::AddNamespace(Namespace& _child) {
  for (i::GenericClass* cls : _child.m_Classes) AddClass(cls);
  for (i::GenericFunction* function : _child.m_Functions) AddFunction(function);
  for (i::GenericConstant* constant : _child.m_Constants) AddConstant(constant);
  _child.Clear();
  return *this;
}

void Namespace::Clear() {
  m_Classes.clear();
  m_Functions.clear();
  m_Constants.clear();
}

}  // namespace vexbind
