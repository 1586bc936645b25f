// The enter and leave scripts of scene objects, run when the object under the pointer
// changes. They run through the scene widget's script scheme, so the widget supplies them;
// until one is set, a change of focus runs no object script.
#pragma once

namespace qe {

class CBaseSceneObject;

class CFocusScripts {
 public:
  virtual ~CFocusScripts() = default;
  virtual void RunMouseEnterScript(CBaseSceneObject* _object) = 0;
  virtual void RunMouseLeaveScript(CBaseSceneObject* _object) = 0;
};

// Not owned; null removes it.
void SetFocusScripts(CFocusScripts* _scripts);
CFocusScripts* GetFocusScripts();

}  // namespace qe
