/*
 * Binds, in order, the standard types, the global text functions, and then the table vq, which
 * holds the fixed strings and vq.misc with vq.misc.anim nested inside it, all between BeginBinding
 * and EndBinding on the one host.
 */
#include "vq/lua/MiscLuaBind.h"

#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/StdLuaBind.h"
#include "vq/lua/vexbind/VexBind.h"

namespace vq::misc {

void BindMisc(vexbind::CHost& _host) {
  using vexbind::Namespace;
  _host.BeginBinding();
  vexbind::std_bind::BindStd(&_host);

  Namespace globals;
  DeclareGlobalTextFunctions(globals);
  _host.Bind(globals);

  Namespace anim("anim");
  DeclareClipObjects(anim);
  DeclareClipViews(anim);

  // The order of the Declare calls below is the order in which scripts see the declarations, so
  // new groups must go where their neighbours expect them.
  Namespace misc("misc");
  misc.AddNamespace(anim);
  DeclareTextAndFileFunctions(misc);
  DeclareFloatVectorAndRects(misc);
  DeclareVectorFunctions(misc);
  DeclarePoly4(misc);
  DeclareQuadFunctions(misc);
  DeclareFloatMatrix(misc);
  DeclareMatrixFunctions(misc);
  DeclareLocation(misc);
  DeclareMiscEngineClasses(misc);
  DeclareMessageAndCurveFunctions(misc);
  DeclareBoolFloatPair(misc);
  DeclareAngleFunction(misc);

  Namespace vq("vq");
  DeclareFixedStringClasses(vq);
  vq.AddNamespace(misc);
  _host.Bind(vq);
  _host.EndBinding();
}

}  // namespace vq::misc
