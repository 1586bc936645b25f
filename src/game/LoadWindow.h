// The first main window: it plays the intro logos (fsdata splashes when present on disk, then
// the branch logos), each fading in and out over the logical screen, then loads the game's
// resources in one step, restarts its clips and hands the game to the scripts once.
#pragma once
#include <list>
#include <memory>
#include <string>

#include "vq/graphics/Image.h"
#include "vq/graphics/Texture.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/Window.h"

namespace k47 {

class CBranch : public vq::gui::CWidget {
 public:
  static constexpr int kShowTimeMs = 4000;
  static constexpr int kFadeTimeMs = 1000;

  // The folder is not used: logos are found relative to the working folder.
  explicit CBranch(const std::u16string& _startupFolder);
  ~CBranch() override;

  bool IsFinished() const { return m_Finished; }
  std::size_t GetLogoCount() const { return m_Logos.size(); }
  const vq::gui::CImageWidgetPtrT& GetImageWidget() const { return m_Image; }

  void DoDraw(vq::graphics::CRenderer* _renderer) const override;
  void DoUpdate() override;
  // Covers the whole parent.
  void SetParentWidget(vq::gui::CBaseWidget* _parent) override;

 private:
  // The sequence owns each logo's surface, through the texture over it.
  struct Logo {
    int ShowTime = kShowTimeMs;
    int FadeTime = kFadeTimeMs;
    std::unique_ptr<vq::graphics::CTexture> Texture;
    vq::graphics::CImage Image;
  };

  void AddLogo(const char* _path);
  void ShowNext();

  std::list<Logo> m_Logos;
  vq::gui::CImageWidgetPtrT m_Image;
  float m_StartTime = 0;
  bool m_Finished = false;
};

class CLoadWindow : public vq::gui::CWindow {
 public:
  CLoadWindow();
  ~CLoadWindow() override;

  void Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) override;
  void DoUpdate() override;

  CBranch* GetBranch() const { return m_Branch.get(); }

 private:
  void RestartClips();

  // Counted as well as listed among the children: the main script's Run, called from an
  // update, may empty the window, and the next frames still ask the branch whether it ended.
  boost::intrusive_ptr<CBranch> m_Branch;
  bool m_LoadedNotified = false;
};

}  // namespace k47
