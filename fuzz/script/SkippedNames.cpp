#include "SkippedNames.h"

namespace k47fuzz {

namespace {

struct CSkipped {
  const char* name;
  const char* reason;
};

const CSkipped kAlwaysSkipped[] = {
    {"vq.core.CApplication.Stop", "ends the game's message loop, and with it the run"},
    {"vq.core.CApplication.Shutdown", "shuts the application down at its next frame, which ends the run"},
    {"vq.gui.CBaseWindow.DoModal", "runs a nested message loop until the window ends it"},
    {"vq.gui.CBaseWindow.EndModal", "without a modal loop to end, stops the application, which ends the run"},
    {"k47.misc.ExecuteFile", "starts an outside program (xdg-open) on a file"},
    {"vq.diag.message.Supress", "turns message boxes back on, and a box waits for a click"},
};

// Faults the fuzzer found whose mend is under way elsewhere: until it lands these names are not
// called, so that the runs show what else there is. Each line is one fault; delete it with
// the mend.
const CSkipped kKnownFaults[] = {
    {"qe.CBaseSceneObject.DrawGame", "known fault: a nil renderer is dereferenced"},
    {"qe.CBaseSceneObject.DoDrawForEditor", "known fault: a nil renderer is dereferenced"},
    {"qe.CScene.DrawGame", "known fault: a nil renderer is dereferenced"},
    {"qe.CScene.DrawInEditor", "known fault: a nil renderer is dereferenced"},
    {"vq.gui.CBaseWidget.OnChildAction", "known fault: a nil event reaches strcmp in a tab widget and its children"},
    {"vq.gui.CBaseWidget.OnMouseDown", "known fault: a mouse button outside its enumeration is converted"},
    {"vq.gui.CBaseWidget.OnMouseUp", "known fault: a mouse button outside its enumeration is converted"},
    {"vq.gui.CWindow.SuperOnMouseDown", "known fault: a mouse button outside its enumeration is converted"},
    {"vq.gui.CWindow.SuperOnMouseUp", "known fault: a mouse button outside its enumeration is converted"},
    {"qe.CSceneWidget.OnMouseDown", "known fault: a mouse button outside its enumeration is converted"},
    {"qe.CSceneWidget.OnMouseUp", "known fault: a mouse button outside its enumeration is converted"},
    {"vq.gui.CImageWidget.SetStretchType", "known fault: a stretch type outside its enumeration is converted"},
    {"vq.gui.CButtonWidget.SetLabelColor", "known fault: a button state outside its enumeration is converted"},
    {"vq.gui.CEditWidget.SetEditColors", "known fault: a colour slot outside its enumeration is converted"},
    {"vq.gui.CListWidget.SetListColors", "known fault: a colour slot outside its enumeration is converted"},
    {"vq.diag.LogA", "known fault: a log level outside 0 to 3 is converted"},
    {"vq.diag.LogW", "known fault: a log level outside 0 to 3 is converted"},
};

// Without the lifetime actions the runs keep clear of the lifetime faults whose mend is under
// way: these store a null or free what scripts still hold.
const CSkipped kKnownLifetimeFaults[] = {
    {"qe.CEffectsList.AddEffect", "known fault: a nil effect is stored and the next update dereferences it"},
    {"qe.CScene.InsertObject", "known fault: a nil object is stored and later dereferenced"},
    {"qe.CScene.InsertArea", "known fault: a nil area is stored and later dereferenced"},
    {"qe.CSceneGroup.InsertChild", "known fault: a nil child is stored and later dereferenced"},
    {"qe.CArea.InsertPoint", "known fault: a nil point is stored and later dereferenced"},
    {"vq.gui.CBaseWidget.AddWidget", "known fault: a widget can become its own ancestor, and the next update recurses without end"},
    {"vq.gui.CBaseWindow.AddChildWindow", "known fault: a window can become its own ancestor, and the next event recurses without end"},
    {"k47.CRecordTable.AddRecord", "known fault: trims records that a records iterator may stand on"},
    {"vq.graphics.CRenderer.GetAvailableResolutions", "known fault: refills a resolution list whose elements scripts may hold"},
};

const CSkipped kKnownAssertions[] = {
    {"m_RefCount < 255", "known fault: script values can hold more than the 255 counts an object allows"},
};

// Method names that remove or free what they name.
const char* const kRemovingPrefixes[] = {"Remove", "Clear", "Delete", "Destroy", "Release", "Unload",
                                         "erase", "clear", "pop_", "remove", "swap", "reset"};

}  // namespace

const char* SkipReason(const std::string& _name, bool _lifetime) {
  for (const CSkipped& skipped : kAlwaysSkipped)
    if (_name == skipped.name) return skipped.reason;
  for (const CSkipped& skipped : kKnownFaults)
    if (_name == skipped.name) return skipped.reason;
  if (_lifetime) return nullptr;
  for (const CSkipped& skipped : kKnownLifetimeFaults)
    if (_name == skipped.name) return skipped.reason;
  return nullptr;
}

bool MayRemove(const std::string& _name) {
  const std::size_t dot = _name.rfind('.');
  const std::string last = dot == std::string::npos ? _name : _name.substr(dot + 1);
  for (const char* prefix : kRemovingPrefixes)
    if (last.rfind(prefix, 0) == 0) return true;
  return false;
}

const char* KnownAssertion(const std::string& _expression) {
  for (const CSkipped& known : kKnownAssertions)
    if (_expression == known.name) return known.reason;
  return nullptr;
}

}  // namespace k47fuzz
