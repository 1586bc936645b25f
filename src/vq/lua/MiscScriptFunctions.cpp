/*
 * Thin adapters that turn the script-facing argument shapes (std::u16string, nullable char
 * pointers, an unsigned box type) into calls to the engine's text, file, folder, matrix and
 * message functions. Each function stands alone and keeps no state. Null pointers and failed
 * folder reads become empty results, and a box type other than 0 is refused.
 */
#include "vq/lua/MiscScriptFunctions.h"

#include <stdexcept>
#include <string>

#include "vq/diag/Message.h"
#include "vq/misc/FileCrc.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Path.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/sys/FileSystem.h"

namespace vq::misc::script {

std::u16string WideCopy(const std::u16string& _text) { return _text; }

std::u16string NarrowToWide(const std::string& _text) { return AnsiToUnicode(_text); }

// A null pointer, which is what a nil from a script gives, returns an empty text instead of
// reaching AnsiToUnicode.
std::u16string CharsToWide(const char* _text) { return _text ? AnsiToUnicode(_text) : std::u16string(); }

std::string NarrowCopy(const std::string& _text) { return _text; }

std::string WideToNarrow(const std::u16string& _text) { return UnicodeToAnsi(_text); }

// compare returns a value of 0 or less for equal texts, so equal texts give true: "ab" against "b"
// gives true, "b" against "ab" gives false, and "ab" against "ab" gives true.
bool StringCompare(const std::u16string& _a, const std::u16string& _b) { return _a.compare(_b) <= 0; }

int BitwiseOr(int _a, int _b) { return _a | _b; }

int BitwiseAnd(int _a, int _b) { return _a & _b; }

int BitwiseXor(int _a, int _b) { return _a ^ _b; }

bool CheckExistPath(const std::u16string& _path) { return misc::CheckExistPath(_path.c_str()); }

// The unsigned checksum is cast to int, so values above INT_MAX come out negative: 3000000000
// becomes -1294967296.
int CalcFileCRC(const char16_t* _path) { return static_cast<int>(misc::CalcFileCRC(_path)); }

void SetNamedFullAccess(const std::u16string& _path, bool _inherit) {
  misc::SetNamedFullAccess(_path.c_str(), _inherit);
}

bool Compress(const std::u16string& _source, const std::u16string& _target) {
  return misc::Compress(_source.c_str(), _target.c_str());
}

bool Uncompress(const std::u16string& _source, const std::u16string& _target) {
  return misc::Uncompress(_source.c_str(), _target.c_str());
}

// The engine call's result is dropped, so a script cannot tell whether the change worked.
void SetCurrentDirectory(const char16_t* _path) {
  if (_path) sys::SetCurrentFolder(_path);
}

std::u16string GetCurrentDirectory() {
  std::u16string folder;
  // A failed read clears whatever GetCurrentFolder may have left in folder, so the caller sees
  // either the whole path or an empty text.
  if (!sys::GetCurrentFolder(folder)) folder.clear();
  return folder;
}

FloatMatrix MatrixScale(float _sx, float _sy, float _cx, float _cy) {
  // Composes a translation by minus the centre, the plain scale and a translation by the centre,
  // multiplied left to right in that order.
  return MatrixTranslation(-_cx, -_cy) * misc::MatrixScale(_sx, _sy) * MatrixTranslation(_cx, _cy);
}

namespace {
// The boxes have one button: any other type of box is refused.
void CheckBoxType(unsigned int _type) {
  // std::to_string puts the rejected type number into the error message.
  if (_type != 0) throw std::invalid_argument("message box type " + std::to_string(_type) + " is not 0 (OK only)");
}
}  // namespace

void MessageBox(const char* _text, const char* _caption, unsigned int _type) {
  CheckBoxType(_type);
  // ShowA takes the caption first, while scripts pass the text first, so the two arguments swap
  // places here.
  diag::message::ShowA(_caption, _text);
}

void MessageBoxW(const std::u16string& _text, unsigned int _type) {
  CheckBoxType(_type);
  diag::message::ShowW(_text.c_str());
}

}  // namespace vq::misc::script
