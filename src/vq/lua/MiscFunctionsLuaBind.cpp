// The global text functions and the free functions of vq.misc.
#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/MiscScriptFunctions.h"
#include "vq/lua/ScriptFormatString.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/Clipboard.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Path.h"
#include "vq/misc/Poly.h"

namespace vq::misc {

namespace {
using Text = std::u16string;
using vexbind::Function;
using vexbind::Overload;
}  // namespace

// _T accepts wide text, a narrow string or a char pointer (nil gives empty), and T_ copies narrow
// text or converts wide text. Each Overload<...> picks one script::FormatString form by its
// signature.
void DeclareGlobalTextFunctions(vexbind::Namespace& _globals) {
  // The six FormatString forms cover a pattern with one argument (text or int) or two arguments in
  // every mix of text and int, listed in that order.
  _globals.AddFunction(Function("_T", &script::WideCopy))
      .AddFunction(Function("_T", &script::NarrowToWide))
      .AddFunction(Function("_T", &script::CharsToWide))
      .AddFunction(Function("T_", &script::NarrowCopy))
      .AddFunction(Function("T_", &script::WideToNarrow))
      .AddFunction(Function("FormatString", Overload<Text(const Text&, const Text&)>(&script::FormatString)))
      .AddFunction(Function("FormatString", Overload<Text(const Text&, int)>(&script::FormatString)))
      .AddFunction(
          Function("FormatString", Overload<Text(const Text&, const Text&, const Text&)>(&script::FormatString)))
      .AddFunction(Function("FormatString", Overload<Text(const Text&, int, int)>(&script::FormatString)))
      .AddFunction(Function("FormatString", Overload<Text(const Text&, const Text&, int)>(&script::FormatString)))
      .AddFunction(Function("FormatString", Overload<Text(const Text&, int, const Text&)>(&script::FormatString)));
}

// StringCompare is true when the first text sorts before the second or equals it. The bit
// functions work on plain ints, and the folder functions come from script, which handles nil paths
// and failed reads quietly.
void DeclareTextAndFileFunctions(vexbind::Namespace& _misc) {
  _misc.AddFunction(Function("StringCompare", &script::StringCompare))
      .AddFunction(Function("BitwiseOr", &script::BitwiseOr))
      .AddFunction(Function("BitwiseAnd", &script::BitwiseAnd))
      .AddFunction(Function("BitwiseXor", &script::BitwiseXor))
      .AddFunction(Function("WriteWindowsClipboardAsText", &WriteWindowsClipboardAsText))
      .AddFunction(Function("ReadWindowsClipboardAsText", &ReadWindowsClipboardAsText))
      .AddFunction(Function("AppendPath", &AppendPath))
      .AddFunction(Function("CheckExistPath", &script::CheckExistPath))
      .AddFunction(Function("CalcFileCRC", &script::CalcFileCRC))
      .AddFunction(Function("SetNamedFullAccess", &script::SetNamedFullAccess))
      .AddFunction(Function("Compress", &script::Compress))
      .AddFunction(Function("Uncompress", &script::Uncompress))
      .AddFunction(Function("SetCurrentDirectory", &script::SetCurrentDirectory))
      .AddFunction(Function("GetCurrentDirectory", &script::GetCurrentDirectory))
      .AddFunction(Function("Poly4ConvertToLocalPos", &Poly4ConvertToLocalPos))
      .AddFunction(Function("Poly4ConvertToAbsPos", &Poly4ConvertToAbsPos));
}

// Registers the single vector function, which BindMisc places between the vector and rectangle
// classes and Poly4.
void DeclareVectorFunctions(vexbind::Namespace& _misc) {
  _misc.AddFunction(Function("CalculateFloatVectorModule", &CalculateFloatVectorModule));
}

// Both functions build a Poly4, either from a rectangle or from points.
void DeclareQuadFunctions(vexbind::Namespace& _misc) {
  _misc.AddFunction(Function("Poly4FromRect", &Poly4FromRect)).AddFunction(Function("Poly4FromPoints", &Poly4FromPoints));
}

// MatrixScale has two forms: the engine's two-float scale and script::MatrixScale, which also
// takes a centre point that stays where it is.
void DeclareMatrixFunctions(vexbind::Namespace& _misc) {
  _misc.AddFunction(Function("MatrixIdentity", &MatrixIdentity))
      .AddFunction(Function("MatrixRotation", Overload<FloatMatrix(float)>(&MatrixRotation)))
      .AddFunction(Function("MatrixRotation", Overload<FloatMatrix(float, float, float)>(&MatrixRotation)))
      .AddFunction(Function("MatrixTranslation", &MatrixTranslation))
      .AddFunction(Function("MatrixScale", Overload<FloatMatrix(float, float)>(&MatrixScale)))
      .AddFunction(Function("MatrixScale", &script::MatrixScale))
      .AddFunction(Function("MatrixInvert", &MatrixInvert));
}

// Both message boxes throw unless the type is 0.
void DeclareMessageAndCurveFunctions(vexbind::Namespace& _misc) {
  _misc.AddFunction(Function("MessageBox", &script::MessageBox))
      .AddFunction(Function("MessageBoxW", &script::MessageBoxW))
      .AddFunction(Function("GetOrthogonalPos", &GetOrthogonalPos))
      .AddFunction(Function("GetLinesIntersect", &GetLinesIntersect))
      .AddFunction(Function("GetBezierPos", &GetBezierPos));
}

// GetAngle is declared on its own so that it lands after BoolFloatPair.
void DeclareAngleFunction(vexbind::Namespace& _misc) { _misc.AddFunction(Function("GetAngle", &GetAngle)); }

}  // namespace vq::misc
