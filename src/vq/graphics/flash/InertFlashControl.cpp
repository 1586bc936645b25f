/*
 * Makes Flash controls: the installed factory's when it returns one, or else an inert control
 * whose first construction logs one warning for the whole run.
 */
#include "vq/graphics/flash/InertFlashControl.h"

#include "vq/diag/Log.h"

namespace vq::graphics {

namespace {

FlashControlFactory& InstalledFactory() {
  static FlashControlFactory s_Factory;
  return s_Factory;
}

}  // namespace

CInertFlashControl::CInertFlashControl() {
  // Shared by every inert control, so the warning appears only once.
  static bool s_Told = false;
  if (s_Told) return;
  s_Told = true;
  VQ_LOG("graphics", diag::LogWarning, "Flash movies are not supported on this platform: they show nothing");
}

std::u16string CInertFlashControl::GetVariable(const std::u16string& _name) {
  const auto found = m_Variables.find(_name);
  return found == m_Variables.end() ? std::u16string() : found->second;
}

std::unique_ptr<CFlashControl> CreateFlashControl() {
  std::unique_ptr<CFlashControl> control;
  if (InstalledFactory()) control = InstalledFactory()();
  // A factory that returns null also falls back here.
  if (!control) control = std::make_unique<CInertFlashControl>();
  return control;
}

void SetFlashControlFactory(FlashControlFactory _factory) { InstalledFactory() = std::move(_factory); }

double GetFlashControlVersion() { return 0.0; }

}  // namespace vq::graphics
