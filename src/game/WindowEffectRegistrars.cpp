/*
 * Registers the show and hide window effects in the effect factory under their names during static
 * initialisation. Each registration is done by a registrar object whose constructor makes the
 * Register call.
 */
#include "game/WindowEffectRegistrars.h"

#include "game/WindowEffects.h"
#include "vq/gui/EffectFactory.h"

namespace k47 {

namespace {

// Each call to a creator yields a fresh effect.
vq::gui::CEffect* CreateWindowShowEffect() { return new CWindowShowEffect(); }
vq::gui::CEffect* CreateWindowHideEffect() { return new CWindowHideEffect(); }

// The names come before the registrars that read them (one translation unit keeps the order).
const std::u16string g_ShowWindowEffectName = u"show_window_effect";
const std::u16string g_HideWindowEffectName = u"hide_window_effect";

// These objects exist only for the side effect of their constructors.
const RegisterWindowShowEffect g_RegisterWindowShowEffect(g_ShowWindowEffectName);
const RegisterWindowHideEffect g_RegisterWindowHideEffect(g_HideWindowEffectName);

}  // namespace

RegisterWindowShowEffect::RegisterWindowShowEffect(const std::u16string& _name) {
  vq::gui::g_EffectFactory::Instance().Register(_name, &CreateWindowShowEffect);
}

RegisterWindowHideEffect::RegisterWindowHideEffect(const std::u16string& _name) {
  vq::gui::g_EffectFactory::Instance().Register(_name, &CreateWindowHideEffect);
}

}  // namespace k47
