/*
 * Builds the viewer's font list from the application's "Fonts" settings when constructed, then
 * fills the combo box in Load in the same order, so combo line i always names m_Fonts[i].
 * Selecting a line replaces the sample label, and editing the text retypes the existing one. Each
 * update asks the file watcher whether a font file changed; that font is reloaded, and when it is
 * the selected one its label is rebuilt.
 */
#include "game/FontViewerWindow.h"

#include <cstring>

#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontManager.h"
#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/misc/FileWatcher.h"
#include "vq/misc/Unicode.h"

namespace k47 {

namespace {

constexpr const char* kChannel = "fontviewer";
constexpr int kEscape = 27;
constexpr unsigned kWatchIntervalMs = 1000;
constexpr float kLabelGap = 10;

// The empty settings group when no application exists, so the viewer then finds no fonts instead
// of reading through a null pointer.
const vq::core::CSettingsGroup& AppSettings() {
  return vq::core::g_Application ? vq::core::g_Application->GetSettings() : vq::core::CSettingsGroup::Empty();
}

// Loads the declared font into the font manager (again, when it is there already) and gives
// the manager's font; null when it does not load.
vq::graphics::CFont* LoadDeclaredFont(const vq::core::CSettingsGroup& _declaration) {
  // Only the attributes id, image, file and color that the element actually has are copied into a
  // one-font declaration group.
  vq::core::DeclarationGroup group;
  vq::core::FontDeclaration font;
  for (const char* name : {"id", "image", "file", "color"})
    if (_declaration.IsValue(name)) font.SetAttribute(name, _declaration.GetValue(name));
  group.m_Declarations.push_back(font);
  vq::core::CFontManager& fonts = *vq::core::CFontManager::Instance();
  fonts.ReloadResources(group, true, nullptr);
  return fonts.GetItem(_declaration.GetValue("id").c_str());
}

// False for a null child or a null event name, so callers need not check either one.
bool Is(const vq::gui::CWidget* _child, const char* _id, const char* _event, const char* _wanted) {
  return _child && _child->GetId() == _id && _event && std::string(_event) == _wanted;
}

}  // namespace

CFontViewerWindow::CFontViewerWindow()
    : m_Watcher(std::make_unique<vq::misc::CFileWatcher>(true, kWatchIntervalMs)) {
  // Watching is switched on before this window adds its files.
  vq::misc::CFileWatcher::SetDisabled(false);
  const vq::core::CSettingsGroup& declared = AppSettings().GetChild("Fonts");
  for (const vq::core::SettingsGroupPtrT& child : declared.GetChildren()) {
    // Only children whose id is "font" count as fonts; any other element under "Fonts" is passed
    // over.
    if (std::strcmp(child->GetId().c_str(), "font") != 0) continue;
    FontEntry entry;
    entry.font = LoadDeclaredFont(*child);
    entry.path = vq::misc::AnsiToUnicode(child->GetValue("file"));
    if (!entry.font) {
      VQ_LOG(kChannel, vq::diag::LogWarning, "Font \"%s\" does not load; the viewer leaves it out",
             child->GetValue("id").c_str());
      // A font that does not load is neither listed nor watched, which keeps the combo lines and
      // m_Fonts aligned.
      continue;
    }
    m_Watcher->WatchFile(entry.path, false);
    m_Fonts.push_back(entry);
  }
}

CFontViewerWindow::~CFontViewerWindow() = default;

void CFontViewerWindow::Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) {
  CWindow::Load(_settings, _templates);
  UpdateLayout();
  vq::gui::CComboBoxWidget* combo = FindCombo();
  if (!combo) return;
  for (const FontEntry& entry : m_Fonts) combo->AddLine(vq::misc::AnsiToUnicode(entry.font->m_Id.c_str()));
  // The first font is selected only when there is one.
  if (!m_Fonts.empty()) combo->SelectLine(0, true);
}

void CFontViewerWindow::OnChildAction(const char* _event, vq::gui::CWidget* _child) {
  CWindow::OnChildAction(_event, _child);
  // The old label goes first, so GetWidget("label_text") can only find the new one.
  if (Is(_child, "combobox_fonts", _event, "line_selected")) {
    RemoveLabel();
    RebuildLabel();
  } else if (Is(_child, "edit_text", _event, "text_changed")) {
    auto* label = dynamic_cast<vq::gui::CLabelWidget*>(GetWidget("label_text").get());
    const vq::gui::CEditWidget* edit = FindEdit();
    // With no label (no font was ever selected) the typed text just stays in the edit box until a
    // selection builds one.
    if (label && edit) label->SetText(edit->GetText());
  }
}

bool CFontViewerWindow::OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  // Only Escape is taken here; every other key goes on to the window's own handling.
  if (_key != kEscape) return CWindow::OnKeyDown(_key, _modifiers, _keyData, _broadcast);
  EndModal(0);
  return true;
}

void CFontViewerWindow::DoUpdate() {
  CWindow::DoUpdate();
  // The watcher looks at its files once a second; whatever changes it found are handled here, in
  // the window's update.
  if (m_Watcher->IsFilesChanged()) ReloadChangedFonts();
}

void CFontViewerWindow::RebuildLabel() {
  vq::gui::CComboBoxWidget* combo = FindCombo();
  vq::gui::CEditWidget* edit = FindEdit();
  if (!combo || !edit) return;
  const int line = combo->GetSelectedLine();
  // A negative line (nothing selected) or a line past the end of m_Fonts makes no label.
  if (line < 0 || std::size_t(line) >= m_Fonts.size()) {
    VQ_LOG(kChannel, vq::diag::LogWarning, "Line %i of the font list names no font; no sample is shown", line);
    return;
  }
  const vq::gui::CLabelWidgetPtrT label(
      new vq::gui::CLabelWidget(m_Fonts[std::size_t(line)].font, edit->GetText(), "label_text", 0, 0));
  // The label sits at the edit box's x, just under its bottom edge: an edit box at (20, 40) that
  // is 30 high puts the label at (20, 80).
  label->SetOffset(edit->GetOffset().x, edit->GetOffset().y + edit->GetSize().y + kLabelGap);
  AddWidget(label);
}

vq::gui::CComboBoxWidget* CFontViewerWindow::FindCombo() const {
  auto* combo = dynamic_cast<vq::gui::CComboBoxWidget*>(GetWidget("combobox_fonts").get());
  if (!combo) VQ_LOG(kChannel, vq::diag::LogWarning, "The font viewer has no combo box \"combobox_fonts\"");
  return combo;
}

vq::gui::CEditWidget* CFontViewerWindow::FindEdit() const {
  auto* edit = dynamic_cast<vq::gui::CEditWidget*>(GetWidget("edit_text").get());
  if (!edit) VQ_LOG(kChannel, vq::diag::LogWarning, "The font viewer has no edit box \"edit_text\"");
  return edit;
}

void CFontViewerWindow::RemoveLabel() {
  // Nothing happens when no label exists; otherwise the label is flagged dead and the window
  // detaches its dead children straight away.
  if (const vq::gui::WidgetPtrT label = GetWidget("label_text")) {
    label->AddFlags(FlagDead);
    DetachDeadChildren();
  }
}

void CFontViewerWindow::ReloadChangedFonts() {
  const vq::gui::CComboBoxWidget* combo = FindCombo();
  // The selection is read once, before any reload, and -1 stands for no combo box or no selection.
  const int selected = combo ? combo->GetSelectedLine() : -1;
  for (const std::u16string& changed : m_Watcher->GetChangedFiles()) {
    // The loop does not stop at the first match, so every entry that shares the changed path is
    // reloaded.
    for (std::size_t i = 0; i < m_Fonts.size(); ++i) {
      FontEntry& entry = m_Fonts[i];
      if (entry.path != changed) continue;
      const vq::core::CSettingsGroup* declaration =
          AppSettings().GetChildByAttributeRef("font", "id", entry.font->m_Id.c_str(), true);
      if (!declaration) continue;
      // A failed reload keeps the font the entry already had.
      if (vq::graphics::CFont* font = LoadDeclaredFont(*declaration)) entry.font = font;
      // Only the selected font's sample is rebuilt, so that it is drawn with the reloaded font.
      if (int(i) == selected) {
        RemoveLabel();
        RebuildLabel();
      }
    }
  }
  // The changes are cleared only after all of them are handled, so the same files do not start
  // another reload at the next update.
  m_Watcher->ResetChanges();
}

}  // namespace k47
