/*
 * Runs the startup sequence of the first window. CBranch decodes each logo into a texture it owns
 * and queues the logos in a list. On each update it fades the front logo in, holds it, and fades
 * it out, then pops it and shows the next, scaled to fit the logical screen and centred. When the
 * queue is empty it marks itself finished. CLoadWindow's update waits for that, starts the
 * application's load, turns itself opaque white, restarts its clip widgets, and notifies the game
 * once the load state reports loaded.
 */
#include "game/LoadWindow.h"

#include <algorithm>

#include "game/App.h"
#include "vq/core/Application.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/gui/ClipWidget.h"
#include "vq/misc/imagelib/ImageData.h"
#include "vq/misc/imagelib/ImageLib.h"
#include "vq/misc/sys/FileSystem.h"

namespace k47 {

namespace {

// Logos under this size on either side are refused by AddLogo and skipped by ShowNext.
constexpr vq::u32 kMinLogoSide = 3;
constexpr vq::u32 kTransparentWhite = 0x00FFFFFFu;

float Now() { return float(vq::core::CTimeManager::Instance()->GetTime()); }

vq::misc::Vector<int> LogicalScreen() {
  const vq::graphics::CRenderer* renderer =
      vq::core::g_Application ? vq::core::g_Application->GetRenderer() : nullptr;
  // Without an application or a renderer the layout uses 1024x768, so the scale below never
  // divides a logo by a zero screen.
  return renderer ? renderer->GetSourceResolution() : vq::misc::Vector<int>(1024, 768);
}

vq::graphics::Color WhiteWithAlpha(int _alpha) {
  // The alpha goes into the top byte over white: 128 gives 0x80FFFFFF.
  return vq::graphics::Color((vq::u32(_alpha) << 24) | kTransparentWhite);
}

}  // namespace

CBranch::CBranch(const std::u16string& /*_startupFolder*/)
    : vq::gui::CWidget("branch"),
      m_Image(new vq::gui::CImageWidget(vq::graphics::CImage(), IdT(), 0, 0)) {
  m_Image->SetStretchType(vq::gui::CImageWidget::StretchMaximum);
  // Splashes are checked for existence first, and splash2 is queued before splash1. The branch
  // logos are passed on unchecked, and AddLogo drops any whose size cannot be read.
  for (const char* splash : {"fsdata/splash2.jpg", "fsdata/splash1.jpg"})
    if (vq::misc::sys::IsFileExists(splash)) AddLogo(splash);
  for (const char* logo : {"branch/logo1.jpg", "branch/logo2.jpg", "branch/logo3.jpg", "branch/logo4.jpg",
                           "branch/logo5.jpg"})
    AddLogo(logo);
  AddWidget(m_Image);
  // The first logo is shown at once, so the first update already has an image and a start time.
  ShowNext();
}

CBranch::~CBranch() = default;

void CBranch::AddLogo(const char* _path) {
  vq::u32 width = 0, height = 0;
  // The size in the header is read first, so images that are too small are refused before they are
  // decoded.
  if (!vq::misc::imagelib::ReadImageSize(_path, width, height) || width < kMinLogoSide || height < kMinLogoSide)
    return;
  vq::misc::imagelib::ImageData pixels;
  // The surface is made from the header's size and filled with the decoded pixels, so a decode of
  // another size is refused.
  if (!vq::misc::imagelib::DecodeImage(_path, pixels) || pixels.Width != width || pixels.Height != height) return;
  vq::graphics::CSurface* surface = vq::core::CTextureManager::Instance()->CreateSurface(vq::u16(width), vq::u16(height));
  if (!surface) return;
  Logo logo;
  // The image refers to the texture, which only Logo::Texture owns; moving the unique_ptr into the
  // list keeps the texture's address, so the image stays valid.
  logo.Texture = std::make_unique<vq::graphics::CTexture>(surface);
  surface->SetBits(pixels.Pixels);
  logo.Image = vq::graphics::CImage(logo.Texture.get());
  m_Logos.push_back(std::move(logo));
}

void CBranch::ShowNext() {
  while (!m_Logos.empty()) {
    const Logo& logo = m_Logos.front();
    m_Image->SetImage(logo.Image);
    m_Image->SetColor(WhiteWithAlpha(0));
    const vq::misc::Vector<int> size = logo.Image.GetTextureSize();
    // Entries without a texture or with a degenerate size are dropped, and the loop tries the next
    // one.
    if (!logo.Image.GetTexture() || size.x < int(kMinLogoSide) || size.y <= 0) {
      m_Logos.pop_front();
      continue;
    }
    const vq::misc::Vector<int> screen = LogicalScreen();
    // The smaller ratio makes the whole logo fit: a 2048x512 logo on a 1024x768 screen scales by
    // min(0.5, 1.5) = 0.5, giving 1024x256, offset to y 256.
    const float scale = std::min(float(screen.x) / float(size.x), float(screen.y) / float(size.y));
    m_Image->GetImage().SetScale(scale);
    const float width = float(size.x) * scale, height = float(size.y) * scale;
    m_Image->SetSize(width, height);
    m_Image->SetOffset((float(screen.x) - width) / 2, (float(screen.y) - height) / 2);
    // DoUpdate measures the fade and the show time from this moment.
    m_StartTime = Now();
    return;
  }
  // The last logo's texture is gone with it: the image must not draw it any more.
  m_Image->SetImage(vq::graphics::CImage());
}

void CBranch::DoUpdate() {
  CWidget::DoUpdate();
  if (m_Finished) return;
  if (m_Logos.empty()) {
    // Colour 0 has zero alpha, so the image is invisible once the last logo has gone.
    m_Image->SetColor(vq::graphics::Color(vq::u32(0)));
    m_Finished = true;
    return;
  }
  const float elapsed = Now() - m_StartTime;
  const float fade = float(m_Logos.front().FadeTime), show = float(m_Logos.front().ShowTime);
  // Popping frees the logo and its texture; ShowNext then restarts the clock for the next one.
  if (elapsed >= show) {
    m_Logos.pop_front();
    ShowNext();
    return;
  }
  // With a show time of 4000 and a fade time of 1000, alpha is 127.5 at 500, 255 from 1000 to
  // 3000, and 127.5 again at 3500.
  float alpha = 255;
  if (elapsed < fade)
    alpha = elapsed * 255 / fade;
  else if (elapsed > show - fade)
    alpha = 255 - (elapsed - (show - fade)) * 255 / fade;
  // The clamp keeps the alpha within one byte even when elapsed falls outside 0 to show.
  m_Image->SetColor(WhiteWithAlpha(std::clamp(int(alpha), 0, 255)));
}

void CBranch::DoDraw(vq::graphics::CRenderer* _renderer) const {
  if (!m_Finished && _renderer) _renderer->SetColor(vq::graphics::Color(vq::u32(0xFFFFFFFFu)));
  CWidget::DoDraw(_renderer);
}

void CBranch::SetParentWidget(vq::gui::CBaseWidget* _parent) {
  CWidget::SetParentWidget(_parent);
  if (!_parent) return;
  SetOffset(0, 0);
  // The parent's size is taken once, when the branch is attached; later resizes of the parent are
  // not followed.
  SetSize(_parent->GetSize().x, _parent->GetSize().y);
}

namespace {

std::u16string StartupFolder() {
  // When the application is not the game's CApp, the branch gets an empty folder.
  const auto* game = dynamic_cast<const CApp*>(vq::core::g_Application);
  return game ? game->GetStartupFolder() : std::u16string();
}

}  // namespace

CLoadWindow::CLoadWindow() {
  m_Branch.reset(new CBranch(StartupFolder()));
  m_Branch->SetLayer(vq::u32(-1));
  AddWidget(m_Branch);
}

CLoadWindow::~CLoadWindow() = default;

void CLoadWindow::Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) {
  CWindow::Load(_settings, _templates);
  // The window starts transparent black and turns opaque white only when the load starts.
  SetColor(vq::graphics::Color(vq::u32(0)));
}

void CLoadWindow::DoUpdate() {
  CWindow::DoUpdate();
  vq::core::CApplication* app = vq::core::g_Application;
  if (!app) return;
  // A branch that a script took out of the window shows nothing more: it counts as ended.
  const bool branchEnded = !m_Branch || m_Branch->IsFinished() || !IsChild(*m_Branch);
  // The load starts only while the state is LoadStateNone, so it runs once, although branchEnded
  // stays true on every later frame.
  if (branchEnded && app->GetLoadState() == vq::core::LoadStateNone) {
    app->Load();
    SetColor(vq::graphics::Color(vq::u32(0xFFFFFFFFu)));
    // The clips are rewound when the window turns visible, so their animations start from their
    // first frame.
    RestartClips();
  }
  // The flag makes OnLoaded run once, on the first update that sees the loaded state.
  if (!m_LoadedNotified && app->GetLoadState() == vq::core::LoadStateLoaded) {
    m_LoadedNotified = true;
    if (auto* game = dynamic_cast<CApp*>(app)) game->OnLoaded();
  }
}

void CLoadWindow::RestartClips() {
  for (auto child = GetWidgets(); !child.IsEnd(); child.Next()) {
    auto* clipWidget = dynamic_cast<vq::gui::CClipWidget*>(child.Get().get());
    if (!clipWidget) continue;
    vq::misc::anim::CClip& clip = clipWidget->GetClip();
    // Every clip is rewound and played, except the one with the id "loading_progress", which is
    // left stopped at time 0.
    clip.SetTime(0);
    clip.Stop();
    clip.Play();
    if (clipWidget->GetId() == "loading_progress") clip.Stop();
  }
}

}  // namespace k47
