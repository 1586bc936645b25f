// The effect factory: windows start their show and hide effects by name, and the game
// registers its window effects here before the entry point runs.
#pragma once
#include <loki/Singleton.h>

#include <string>

#include "vq/gui/Effect.h"
#include "vq/gui/Factory.h"

namespace vq::gui {

using CEffectFactory = CNamedFactory<CEffect, std::u16string>;
using g_EffectFactory = Loki::SingletonHolder<CEffectFactory, Loki::CreateUsingNew, Loki::NoDestroy>;

}  // namespace vq::gui
