// The binding layer vexbind: what bind files and the engine include.
#pragma once
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/lua/vexbind/Declarations.h"
#include "vq/lua/vexbind/Namespace.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/UnicodeConverts.h"
