// The pieces BindMisc assembles, each adding its declarations to the namespace it is given,
// in the order scripts see them (overload candidates are listed in that order).
#pragma once

namespace vexbind {
class Namespace;
}

namespace vq::misc {

// _T (3 forms), T_ (2) and FormatString (6), for the global table.
void DeclareGlobalTextFunctions(vexbind::Namespace& _globals);
// StringA24 .. StringA120, StringW28 .. StringW124, for the table vq.
void DeclareFixedStringClasses(vexbind::Namespace& _vq);

// The functions of vq.misc, in groups placed between the classes they work on.
// StringCompare .. Poly4ConvertToAbsPos: text, bit, clipboard, file and folder functions.
void DeclareTextAndFileFunctions(vexbind::Namespace& _misc);
// CalculateFloatVectorModule.
void DeclareVectorFunctions(vexbind::Namespace& _misc);
// Poly4FromRect, Poly4FromPoints.
void DeclareQuadFunctions(vexbind::Namespace& _misc);
// MatrixIdentity .. MatrixInvert.
void DeclareMatrixFunctions(vexbind::Namespace& _misc);
// MessageBox, MessageBoxW, GetOrthogonalPos, GetLinesIntersect, GetBezierPos.
void DeclareMessageAndCurveFunctions(vexbind::Namespace& _misc);
// GetAngle.
void DeclareAngleFunction(vexbind::Namespace& _misc);

// FloatVector, IntVector, FloatRect, IntRect, ShortRect.
void DeclareFloatVectorAndRects(vexbind::Namespace& _misc);
// Poly4, FloatMatrix, Location and BoolFloatPair, one at a time (other declarations sit
// between them).
void DeclarePoly4(vexbind::Namespace& _misc);
void DeclareFloatMatrix(vexbind::Namespace& _misc);
void DeclareLocation(vexbind::Namespace& _misc);
void DeclareBoolFloatPair(vexbind::Namespace& _misc);

// CFileWatcher, CStringTable, g_StringTable.Instance, CLocalString, CRefCountedObj,
// CXmlWriter, CXmlElement (between Location and BoolFloatPair).
void DeclareMiscEngineClasses(vexbind::Namespace& _misc);
// CClipObject with its LoadPathHelper, for vq.misc.anim.
void DeclareClipObjects(vexbind::Namespace& _anim);
// CImageObject, CClipViewObject and CClip with their class functions, for vq.misc.anim.
void DeclareClipViews(vexbind::Namespace& _anim);

}  // namespace vq::misc
