// The table std: the string classes and twenty-one numeric functions for scripts.
#include "vq/lua/StdLuaBind.h"

#include <cmath>

#include "vq/lua/vexbind/Declarations.h"
#include "vq/misc/sys/NumberText.h"

namespace vexbind::std_bind {

namespace {
const u32 RAND_MULTIPLIER = 214013;
const u32 RAND_INCREMENT = 2531011;
const u32 RAND_INITIAL_STATE = 1;
// Lua runs on one thread, but like the C library's generator this one keeps a state per thread.
thread_local u32 g_RandState = RAND_INITIAL_STATE;

using Unary = double(double);
}  // namespace

// A negative seed wraps to unsigned, e.g. -1 becomes 4294967295; seeding with 1 restarts the
// sequence from its start.
void Srand(int _seed) { g_RandState = static_cast<u32>(_seed); }

int Rand() {
  // The u32 product wraps modulo 2^32; from state 1 the new state is 2745024, which shifted right
  // by 16 is 41, so the result is 41, always in 0 to 32767.
  g_RandState = g_RandState * RAND_MULTIPLIER + RAND_INCREMENT;
  return static_cast<int>((g_RandState >> 16) & 0x7FFF);
}

double Abs(double _value) { return std::fabs(_value); }

double Atof(const char* _text) { return vq::misc::sys::TextToDouble(_text); }

// The Unary and Binary aliases pick the double overloads of the overloaded std math functions,
// whose addresses are ambiguous on their own.
bool BindStd(CHost* _host) {
  using Binary = double(double, double);
  Namespace table("std");
  // The string classes go in as nested namespaces, so they appear as std.string and std.wstring.
  table.AddNamespace(BindString("string")).AddNamespace(BindWString("wstring"));
  table.AddFunction(Function("abs", &Abs))
      .AddFunction(Function("acos", Overload<Unary>(&std::acos)))
      .AddFunction(Function("asin", Overload<Unary>(&std::asin)))
      .AddFunction(Function("atan", Overload<Unary>(&std::atan)))
      .AddFunction(Function("atan2", Overload<Binary>(&std::atan2)))
      .AddFunction(Function("atof", &Atof))
      .AddFunction(Function("ceil", Overload<Unary>(&std::ceil)))
      .AddFunction(Function("cos", Overload<Unary>(&std::cos)))
      .AddFunction(Function("sin", Overload<Unary>(&std::sin)))
      .AddFunction(Function("tan", Overload<Unary>(&std::tan)))
      .AddFunction(Function("cosh", Overload<Unary>(&std::cosh)))
      .AddFunction(Function("sinh", Overload<Unary>(&std::sinh)))
      .AddFunction(Function("tanh", Overload<Unary>(&std::tanh)))
      .AddFunction(Function("exp", Overload<Unary>(&std::exp)))
      .AddFunction(Function("floor", Overload<Unary>(&std::floor)))
      .AddFunction(Function("log", Overload<Unary>(&std::log)))
      .AddFunction(Function("log10", Overload<Unary>(&std::log10)))
      .AddFunction(Function("pow", Overload<Binary>(&std::pow)))
      .AddFunction(Function("rand", &Rand))
      .AddFunction(Function("srand", &Srand))
      .AddFunction(Function("sqrt", Overload<Unary>(&std::sqrt)));
  // Bind adds the table to the binding the caller began; this function neither begins nor ends it.
  _host->Bind(table);
  return true;
}

}  // namespace vexbind::std_bind
