// Registrars of the game's window effects in the effect factory: one static object each,
// built before the entry point runs, whatever the order of the static initialisers.
#pragma once
#include <string>

namespace k47 {

class RegisterWindowShowEffect {
 public:
  explicit RegisterWindowShowEffect(const std::u16string& _name);
};

class RegisterWindowHideEffect {
 public:
  explicit RegisterWindowHideEffect(const std::u16string& _name);
};

}  // namespace k47
