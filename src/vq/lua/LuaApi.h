// The Lua 5.1 API. The library is the C++-compiled build, so a Lua error unwinds C++
// destructors; its symbols keep C linkage.
#pragma once
#include <lua.hpp>
