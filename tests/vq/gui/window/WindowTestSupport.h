// What the window tests share: an application object (its renderer's logical screen is
// 1024x768, its widget manager holds the main window, its settings hold the GUI templates), a
// recording renderer to draw on, the program's test textures, a stepped clock, and sounds in a
// working folder for the real audio manager on OpenAL Soft's null device.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../WidgetTestSupport.h"
#include "support/AppTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/Sans12Font.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/core/Application.h"
#include "vq/core/AudioManager.h"
#include "vq/gui/Window.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/WidgetManager.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace k47test {

using vq::gui::CWindow;
using vq::gui::CWindowPtrT;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_App.GetRenderer()->SetSourceResolution(1024, 768);
    vq::gui::RegisterStandardWidgetTypes();
    ASSERT_TRUE(m_Textures.Ready());
    ASSERT_NE(Sans12Font(), nullptr);
    m_Clock.Frame(20);  // the time manager's first tick only takes its offset
  }
  void TearDown() override {
    Manager().Clear();
    if (m_AudioStarted) vq::core::CAudioManager::DestroyInstance();
  }

  vq::gui::CWidgetManager& Manager() { return *m_App.GetWidgetManager(); }

  // A window loaded from the element (a "window") and GUI templates (children of
  // "GUITemplates").
  static CWindowPtrT LoadWindow(const std::string& _window, const std::string& _templates = "") {
    const CXmlSettings settings(_window);
    const CXmlSettings templates("<GUITemplates>" + _templates + "</GUITemplates>");
    const CWindowPtrT window(new CWindow());
    window->Load(settings.Node(), templates.Node());
    return window;
  }

  // Makes the window the main window, as the application's next frame does (OnOpen).
  void MakeMain(const CWindowPtrT& _window) {
    Manager().SetMainWindow(_window);
    Manager().Update();
  }
  // One frame: the clock steps, then the widget tree updates.
  void Frame(double _ms) {
    m_Clock.Frame(_ms);
    Manager().Update();
  }

  // Declares the sounds "open" and "close" (two-second tones) and any more given as XML
  // elements ("<sound id='click' file='sounds/tone.ogg'/>"), and starts the audio manager.
  void StartAudio(const std::string& _moreSounds = "") {
    ToneParams tone;
    tone.channels = 1;
    tone.rate = 22050;
    tone.seconds = 2.0;
    WriteFile(m_Folder.Path() + "/sounds/tone.ogg", MakeTone(tone));
    WriteFile(m_Folder.Path() + "/properties/sounds.xml",
              "<?xml version='1.0' encoding='UTF-8'?><sounds><sound id='open' file='sounds/tone.ogg'/>"
              "<sound id='close' file='sounds/tone.ogg'/>" +
                  _moreSounds + "</sounds>");
    vq::core::CAudioManager* audio = vq::core::CAudioManager::Instance();
    m_AudioStarted = true;
    ASSERT_TRUE(audio->IsAudioAvailable());
    vq::sound::CSoundDeclarations declarations;
    ASSERT_TRUE(declarations.Load());
    audio->AddItem(declarations);
    declarations.Release();
  }

  CWorkingFolder m_Folder{"<?xml version='1.0'?><settings product=''/>"};
  vq::core::CApplication m_App;
  CRecordingRenderer m_Renderer;
  CTestTexturesUse m_Textures;
  CSteppedClock m_Clock;
  bool m_AudioStarted = false;
};

}  // namespace k47test
