// The widget factory: layouts and scripts create widgets by type name ("button_widget", ...).
// It lives from its first use (static registrars of other subsystems run before the entry
// point) to the end of the process.
#pragma once
#include <loki/Singleton.h>

#include "vq/gui/Factory.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

using CWidgetFactory = CNamedFactory<CWidget, String<char, 88>>;
using g_WidgetFactory = Loki::SingletonHolder<CWidgetFactory, Loki::CreateUsingNew, Loki::NoDestroy>;

// Registers the toolkit's standard widget types in their fixed order; a name that an earlier
// registrar took keeps its first creator. Called once by the application's initialisation.
void RegisterStandardWidgetTypes();
// The same into the given factory.
void RegisterStandardWidgetTypes(CWidgetFactory& _factory);

// A static object of this class adds a widget type of another subsystem to the factory
// before the entry point runs (the factory is made on first use, whatever the order of the
// static initialisers).
class CWidgetTypeRegistrar {
 public:
  CWidgetTypeRegistrar(const char* _name, CWidgetFactory::Creator _creator);
};

}  // namespace vq::gui
