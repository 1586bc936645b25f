// What the edit widget tests share: the control fixture (window, widget manager, stepped
// clock) with the video subsystem up for the real SDL clipboard, the fixed-advance test font
// in the font manager under "mono", edit and scroll templates, and input made by the SDL
// adapter's translator from SDL events and delivered through the widget manager.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "../controls/ControlTestSupport.h"
#include "vq/core/sdl/SdlEventTranslator.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/gui/EditWidget.h"
#include "vq/misc/Clipboard.h"
#include "vq/misc/Utf.h"

namespace k47test {

using vq::gui::CEditWidget;
using vq::gui::CEditWidgetPtrT;

inline const CTextureDeclaration g_EditMonoGlyphs(SolidTexture("edit_mono_glyphs", 64, 64, 0xFFFFFFFFu));
inline const CTextureDeclaration g_EditBack(SolidTexture("edit_back", 60, 24, 0xFF202830u));
inline const CTextureDeclaration g_EditCaret(SolidTexture("edit_caret", 2, 20, 0xFFF0F0F0u));
inline const CTextureDeclaration g_EditTrack(SolidTexture("edit_track", 12, 12, 0xFF303040u));
inline const CTextureDeclaration g_EditThumb(BandsTexture("edit_thumb", 12, 12, {0xFF6060A0u, 0xFF8080C0u, 0xFF404080u, 0xFF808080u}));
inline const CTextureDeclaration g_EditArrow(BandsTexture("edit_arrow", 12, 12, {0xFFA06060u, 0xFFC08080u, 0xFF804040u, 0xFF808080u}));

// The font id the fixed-advance test font (10-pixel advances, a 20-pixel body, no glyph for
// '?') is declared under.
constexpr const char* MonoFontId = "mono";

// MakeMonoFont's block written as a font image and declared in the font manager at the first
// call; null (with a test failure) when it cannot be loaded.
inline vq::graphics::CFont* EditMonoFont() {
  static vq::graphics::CFont* const s_Font = []() -> vq::graphics::CFont* {
    if (!BuildTestTextures()) return nullptr;
    static const TempDir s_Folder;
    const std::vector<vq::u8> block = MakeMonoFont()->block;
    WriteFile(s_Folder.File("mono.xml.bindump"), std::string(block.begin(), block.end()));
    static vq::core::CResourceDeclarations s_Declarations;
    const std::string xml = std::string("<?xml version='1.0'?><fonts><font id='") + MonoFontId + "' file='" +
                            s_Folder.File("mono.xml") + "' image='edit_mono_glyphs'/></fonts>";
    s_Declarations.LoadFromMemory(xml.data(), xml.size(), nullptr);
    vq::core::CFontManager::Instance()->LoadResources(s_Declarations.GetFonts(), nullptr);
    vq::graphics::CFont* font = vq::core::CFontManager::Instance()->GetItem(MonoFontId);
    if (!font) ADD_FAILURE() << "the mono test font did not load";
    return font;
  }();
  return s_Font;
}

// "plain": the mono font without insets, left aligned, over a 60x24 background. "box": the
// same with insets, colours and both scroll bars' templates. "centred": centred text.
// "unfonted": no font. "bare_bars": scroll templates that name no image.
inline const char* const EditTemplates =
    "<scroll_template id='hbar' vertical='false' back_image='edit_track' thumb_image='edit_thumb' "
    "  top_image='edit_arrow' bottom_image='edit_arrow'/>"
    "<scroll_template id='vbar' back_image='edit_track' thumb_image='edit_thumb' top_image='edit_arrow' "
    "  bottom_image='edit_arrow'/>"
    "<scroll_template id='empty_bar'/>"
    "<edit_template id='plain' font='mono' back_image='edit_back' cursor_image='edit_caret' "
    "  color_text='#255 255 255 255' color_selected_text='#255 64 64 64' color_selection='#255 192 192 192'>"
    "  <named_object name='horizontal_scroll'><scroll scroll_template='hbar'/></named_object>"
    "  <named_object name='vertical_scroll'><scroll scroll_template='vbar'/></named_object>"
    "</edit_template>"
    "<edit_template id='box' font='mono' justification='right' back_image='edit_back' cursor_image='edit_caret' "
    "  color_text='#255 230 230 230' color_selected_text='#255 20 20 20' color_selection='#255 120 160 220'>"
    "  <named_object name='insets'><insets left='4' top='2' right='6' bottom='3'/></named_object>"
    "  <named_object name='horizontal_scroll'><scroll scroll_template='hbar'/></named_object>"
    "  <named_object name='vertical_scroll'><scroll scroll_template='vbar'/></named_object>"
    "</edit_template>"
    "<edit_template id='centred' font='mono' justification='center' back_image='edit_back' "
    "  cursor_image='edit_caret'/>"
    "<edit_template id='unfonted' back_image='edit_back' cursor_image='edit_caret'/>"
    "<edit_template id='bare_bars' font='mono' back_image='edit_back' cursor_image='edit_caret'>"
    "  <named_object name='horizontal_scroll'><scroll scroll_template='empty_bar'/></named_object>"
    "  <named_object name='vertical_scroll'><scroll scroll_template='empty_bar'/></named_object>"
    "</edit_template>";

class EditTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The clipboard is SDL's, which needs the video subsystem (offscreen here).
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    m_VideoStarted = true;
    ASSERT_NE(EditMonoFont(), nullptr);
    Manager().SetScreenTransform(vq::misc::Rect<float>(0, 0, 1024, 768), Vector<float>(1, 1));
    SDL_SetModState(KMOD_NONE);
  }
  void TearDown() override {
    SDL_SetModState(KMOD_NONE);
    CEditWidget::SetSymbolsTable(u"");
    CEditWidget::SetClipboardEnabled(true);
    ControlTest::TearDown();
    if (m_VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The edit "edit" of the element's attributes at (100, 100), with the edit templates, its
  // window open; its events are the window's (m_Window->Events).
  CEditWidgetPtrT ShowEdit(const std::string& _attributes, const char* _template = "plain") {
    return ShowWidget<CEditWidget>("edit",
                                   "<edit_widget id='edit' x='100' y='100' edit_template='" + std::string(_template) +
                                       "' " + _attributes + "/>",
                                   EditTemplates);
  }
  // An edit shown, focused by a click at its left edge, and with its events cleared.
  CEditWidgetPtrT FocusedEdit(const std::string& _attributes, const char* _template = "plain") {
    const CEditWidgetPtrT edit = ShowEdit(_attributes, _template);
    if (!edit) return edit;
    ClickAt(101, 101);
    m_Window->Events.clear();
    return edit;
  }

  // An SDL event through the adapter's translator into the widget manager.
  void Deliver(const SDL_Event& _event) {
    std::vector<vq::core::sdl::TranslatedMessage> messages;
    m_Translator.Translate(_event, messages);
    for (const auto& m : messages) Manager().ProcessMessage(nullptr, m.message, m.wParam, m.lParam);
  }
  // A key pressed and released with the modifiers held (which the manager asks SDL for).
  void Key(SDL_Keycode _key, Uint16 _modifiers = KMOD_NONE) {
    SDL_SetModState(static_cast<SDL_Keymod>(_modifiers));
    SDL_Event event{};
    event.key.keysym.sym = _key;
    event.key.keysym.mod = _modifiers;
    event.type = event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    Deliver(event);
    event.type = event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    Deliver(event);
    SDL_SetModState(KMOD_NONE);
  }
  void Keys(SDL_Keycode _key, int _times, Uint16 _modifiers = KMOD_NONE) {
    for (int i = 0; i < _times; ++i) Key(_key, _modifiers);
  }
  // Text as the keyboard types it: one text event per character.
  void Type(const std::u16string& _text) {
    for (const char16_t c : _text) TypeUtf8(vq::misc::Utf16ToUtf8(std::u16string(1, c)));
  }
  void TypeUtf8(const std::string& _utf8) {
    SDL_Event event{};
    event.type = event.text.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, _utf8.c_str(), sizeof(event.text.text));
    Deliver(event);
  }
  // Shift held (or let go) for the mouse messages that follow, as a key event leaves it.
  void HoldShift(bool _held) {
    SDL_Event event{};
    event.key.keysym.sym = SDLK_LSHIFT;
    event.key.keysym.mod = _held ? KMOD_LSHIFT : KMOD_NONE;
    event.type = event.key.type = _held ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = _held ? SDL_PRESSED : SDL_RELEASED;
    SDL_SetModState(static_cast<SDL_Keymod>(event.key.keysym.mod));
    Deliver(event);
  }
  void MoveTo(int _x, int _y) {
    SDL_Event event{};
    event.type = event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = _x;
    event.motion.y = _y;
    Deliver(event);
  }
  void Button(bool _down, int _x, int _y) {
    SDL_Event event{};
    event.type = event.button.type = _down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = _x;
    event.button.y = _y;
    Deliver(event);
  }
  void ClickAt(int _x, int _y) {
    MoveTo(_x, _y);
    Button(true, _x, _y);
    Button(false, _x, _y);
  }

  static std::u16string Clipboard() {
    std::u16string text;
    vq::misc::ReadWindowsClipboardAsText(text);
    return text;
  }
  static void SetClipboard(const std::u16string& _text) {
    EXPECT_TRUE(vq::misc::WriteWindowsClipboardAsText(_text));
  }

  vq::core::sdl::CSdlEventTranslator m_Translator;
  bool m_VideoStarted = false;
};

}  // namespace k47test
