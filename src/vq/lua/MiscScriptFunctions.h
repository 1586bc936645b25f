// The misc binder's own functions: what scripts call where no engine function has the shape
// they need (text conversions, bit operations, wide-text paths, boxes, the folder).
#pragma once
#include <string>

#include "vq/misc/FloatMatrix.h"

namespace vq::misc::script {

// _T and T_: between wide text and narrow (the system's code page) text.
std::u16string WideCopy(const std::u16string& _text);
std::u16string NarrowToWide(const std::string& _text);
// A nil text gives the empty text.
std::u16string CharsToWide(const char* _text);
std::string NarrowCopy(const std::string& _text);
std::string WideToNarrow(const std::u16string& _text);

// True when _a sorts before _b (by character codes) or equals it.
bool StringCompare(const std::u16string& _a, const std::u16string& _b);
int BitwiseOr(int _a, int _b);
int BitwiseAnd(int _a, int _b);
int BitwiseXor(int _a, int _b);

bool CheckExistPath(const std::u16string& _path);
// The file's checksum as a signed 32-bit number; -1 when it cannot be read.
int CalcFileCRC(const char16_t* _path);
void SetNamedFullAccess(const std::u16string& _path, bool _inherit);
bool Compress(const std::u16string& _source, const std::u16string& _target);
bool Uncompress(const std::u16string& _source, const std::u16string& _target);
// A failed change, or a nil path, is silent.
void SetCurrentDirectory(const char16_t* _path);
// The whole path, however long; empty when it cannot be read.
std::u16string GetCurrentDirectory();

// Scales by (_sx, _sy) about the point (_cx, _cy), which stays where it is.
FloatMatrix MatrixScale(float _sx, float _sy, float _cx, float _cy);

// Boxes take the text first; the type must be 0 (another is an error of the call).
void MessageBox(const char* _text, const char* _caption, unsigned int _type);
void MessageBoxW(const std::u16string& _text, unsigned int _type);

}  // namespace vq::misc::script
