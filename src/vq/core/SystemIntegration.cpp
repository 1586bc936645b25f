/*
 * Keeps the process-wide adapter option and passes an adapter's frame, render, activation and
 * minimise calls on to the global application object, doing nothing while none exists.
 */
#include "vq/core/SystemIntegration.h"

#include "vq/core/Application.h"

namespace vq::core {

namespace {
// False until SetAdapterOption is called.
bool g_AdapterOption = false;
}  // namespace

void SetAdapterOption(bool _option) { g_AdapterOption = _option; }
bool GetAdapterOption() { return g_AdapterOption; }

void CSystemIntegration::UpdateApplication() {
  if (g_Application) g_Application->Update();
}

void CSystemIntegration::RenderApplication() {
  if (g_Application) g_Application->DoRender();
}

void CSystemIntegration::SetApplicationActive(bool _active) {
  if (g_Application) g_Application->SetActive(_active);
}

void CSystemIntegration::SetApplicationMinimized(bool _minimized) {
  if (g_Application) g_Application->SetMinimized(_minimized);
}

}  // namespace vq::core
