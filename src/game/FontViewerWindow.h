// A developer's window for looking at the game's fonts: a combo box lists the fonts of the
// settings group "Fonts", an edit box takes a sample text, and a label below the edit box
// shows it in the chosen font. A font whose file changes is loaded again and its sample
// rebuilt. Escape ends a modal run with 0. Scripts create it; the program never opens it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vq/gui/Window.h"

namespace vq::graphics {
class CFont;
}
namespace vq::misc {
class CFileWatcher;
}
namespace vq::gui {
class CComboBoxWidget;
class CEditWidget;
}  // namespace vq::gui

namespace k47 {

class CFontViewerWindow;
using CFontViewerWindowPtrT = boost::intrusive_ptr<CFontViewerWindow>;

class CFontViewerWindow : public vq::gui::CWindow {
 public:
  struct FontEntry {
    // The font manager's font of that id: it lives for the whole run, so a sample label a
    // script still holds never points at a freed font.
    vq::graphics::CFont* font = nullptr;
    std::u16string path;
  };

  CFontViewerWindow();
  ~CFontViewerWindow() override;

  void Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) override;
  void OnChildAction(const char* _event, vq::gui::CWidget* _child) override;
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  void DoUpdate() override;

  // A new sample label in the selected font, 10 units below the edit box.
  void RebuildLabel();

  const std::vector<FontEntry>& GetFontEntries() const { return m_Fonts; }

 private:
  vq::gui::CComboBoxWidget* FindCombo() const;
  vq::gui::CEditWidget* FindEdit() const;
  void RemoveLabel();
  void ReloadChangedFonts();

  std::vector<FontEntry> m_Fonts;
  std::unique_ptr<vq::misc::CFileWatcher> m_Watcher;
};

}  // namespace k47
