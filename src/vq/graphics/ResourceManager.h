// The generic keeper of declared resources: one item per declaration id, loaded from a tree
// of declaration groups (children first, then the group's own declarations, in order).
#pragma once
#include <map>

#include "vq/graphics/ResourceDeclarations.h"
#include "vq/misc/InternedString.h"

namespace vq::core {

template <class Item, class Decl>
class CResourceManager {
 public:
  virtual ~CResourceManager() = default;

  // Every declaration of the tree; an item that loads replaces any of the same id. The
  // counter, when given, grows by one per declaration, loaded or not.
  virtual void LoadResources(DeclarationGroup& _group, u32* _counter) {
    for (DeclarationGroup& child : _group.m_Children) LoadResources(child, _counter);
    for (const Decl& declaration : _group.m_Declarations) {
      Item item;
      if (LoadResource(declaration, item)) m_Items[declaration.m_Id] = item;
      if (_counter) ++*_counter;
    }
  }

  // As LoadResources, but an item already held is loaded again in place.
  virtual void ReloadResources(DeclarationGroup& _group, bool _force, u32* _counter) {
    for (DeclarationGroup& child : _group.m_Children) ReloadResources(child, _force, _counter);
    for (const Decl& declaration : _group.m_Declarations) {
      auto it = m_Items.find(declaration.m_Id);
      if (it != m_Items.end()) {
        ReloadResource(declaration, it->second);
      } else {
        Item item;
        if (LoadResource(declaration, item)) m_Items[declaration.m_Id] = item;
      }
      if (_counter) ++*_counter;
    }
  }

  virtual bool LoadResource(const Decl& _declaration, Item& _item) = 0;
  virtual bool ReloadResource(const Decl& _declaration, Item& _item) = 0;

 protected:
  std::map<vq::misc::InternedString, Item> m_Items;  // map nodes never move
};

}  // namespace vq::core
