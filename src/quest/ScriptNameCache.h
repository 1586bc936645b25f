// The names of the Lua functions generated from scene objects' scripts, one per script slot
// and object, kept for the whole run so that each script is defined once. An object leaves
// the cache when it is destroyed: a new object made at the same address must get a function
// of its own, never the script of the object that lived there before.
#pragma once
#include <cstddef>
#include <string>

namespace qe {

class CBaseSceneObject;

// "" when no function was generated for that object and slot.
const std::string& FindScriptName(const CBaseSceneObject* _object, int _slot);
void StoreScriptName(const CBaseSceneObject* _object, int _slot, const std::string& _name);
// Called by every scene object as it is destroyed.
void ForgetScriptNames(const CBaseSceneObject* _object);
void ClearScriptNames();
std::size_t GetScriptNameCount();

}  // namespace qe
