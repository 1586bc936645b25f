// The standard types that every scripting host carries: the string classes std.string and
// std.wstring with their positions, and the table std with its math functions. The misc
// binder runs BindStd first, so every later binder finds the string classes bound.
#pragma once
#include "vq/lua/vexbind/Namespace.h"

namespace vexbind {
class CHost;
}

namespace vexbind::std_bind {

// The declarations of std::string (of the wide string, UTF-16 text that scripts read and write
// as UTF-8) under the class name _name, its four position classes merged in behind it
// (_name.iterator ...). A binding must be open on a host.
Namespace BindString(const char* _name);
Namespace BindWString(const char* _name);

// Binds the table std (the string classes "string" and "wstring" and the math functions)
// into _host, on which the caller has begun a binding. Always true.
bool BindStd(CHost* _host);

// The generator behind std.rand and std.srand: state * 214013 + 2531011, bits 16 to 30 of the
// new state; the same numbers on every platform, and independent of the C library's rand.
void Srand(int _seed);
int Rand();
double Abs(double _value);
// std.atof: the number at the start of the text as the "C" locale reads it; nil reads 0.
double Atof(const char* _text);

}  // namespace vexbind::std_bind
