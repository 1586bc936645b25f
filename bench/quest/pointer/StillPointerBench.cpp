// The scene widget's frame while the pointer rests in its scene: the scene's update of its 200
// plain objects, then, for a pointer whose last move reached the widget, the look again at
// that place (the children tested, the hit test over nearly all 200 objects, a focus that
// stays); beside the same frame once the pointer's last move went elsewhere, where the widget
// only checks that its focused object can still be found. A program of its own: the widget
// reaches the pointer's move count through the application, made here once for the process.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quest/Level.h"
#include "quest/Scene.h"
#include "quest/SceneObject.h"
#include "quest/SceneWidget.h"
#include "vq/core/Application.h"
#include "vq/diag/Message.h"
#include "vq/gui/Window.h"
#include "vq/gui/WidgetManager.h"

namespace {

using vq::misc::Vector;

constexpr int Objects = 200;
constexpr int Columns = 20;
constexpr float Spacing = 50.0f;
constexpr float ObjectSize = 40.0f;

// The application in a folder of its own (its game.xml, its user data), and a main window
// whose scene widget shows one scene of 200 objects without scripts in a grid.
struct Stage {
  std::string folder = MakeFolder();
  vq::core::CApplication app;
  qe::LevelPtrT level{new qe::CLevel()};
  qe::ScenePtrT scene{new qe::CScene()};
  qe::CSceneWidgetPtrT widget{new qe::CSceneWidget()};
  vq::gui::CWindowPtrT window{new vq::gui::CWindow()};
  vq::gui::CWindowPtrT dialog{new vq::gui::CWindow()};

  Stage() {
    vq::diag::message::Supress(true);
    for (int i = 0; i < Objects; ++i) {
      boost::intrusive_ptr<qe::CObject> object(new qe::CObject());
      object->SetId("o" + std::to_string(i));
      object->SetPos(Vector<float>(Spacing / 2 + (i % Columns) * Spacing, Spacing / 2 + (i / Columns) * Spacing));
      object->SetSize(Vector<float>(ObjectSize, ObjectSize));
      scene->InsertObject(object, nullptr);
    }
    scene->SetSize(Vector<float>(Columns * Spacing, (Objects / Columns) * Spacing));
    scene->UpdateTotalChildList();
    level->InsertScene(scene, nullptr);
    widget->SetScene(scene.get());
    window->SetSize(1024, 768);
    window->AddWidget(widget);
    Manager().SetMainWindow(window);
    Manager().Update();
  }
  ~Stage() {
    level->UpdateFocusedObject(nullptr);
    Manager().Clear();
    std::filesystem::remove_all(folder);
  }
  vq::gui::CWidgetManager& Manager() { return *app.GetWidgetManager(); }

 private:
  static std::string MakeFolder() {
    char pattern[] = "/tmp/k47bench-XXXXXX";
    const std::string made = mkdtemp(pattern);
    std::ofstream(made + "/game.xml") << "<?xml version='1.0'?><settings company='k47' product='bench'/>";
    std::filesystem::create_directories(made + "/run");
    std::filesystem::permissions(made + "/run", std::filesystem::perms::owner_all);
    ::setenv("XDG_DATA_HOME", (made + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (made + "/run").c_str(), 1);
    std::filesystem::current_path(made);
    return made;
  }
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

// Over "o0", inserted first and so last in the total list: the hit test walks all of it.
const Vector<int> FarPoint(int(Spacing / 2), int(Spacing / 2));

// Argument 1: the pointer rests where its last move reached the widget; 0: a move went on to
// a window over the scene since.
void BM_SceneWidgetFrame(benchmark::State& _state) {
  Stage& stage = GetStage();
  const bool still = _state.range(0) == 1;
  stage.Manager().MovePointer(FarPoint, 0);
  if (!still) {
    stage.window->AddChildWindow(stage.dialog);
    stage.Manager().MovePointer(FarPoint, 0);
  }
  for (auto _ : _state) stage.widget->DoUpdate();
  if (!still) stage.window->RemoveChildWindow();
  _state.counters["focused"] = stage.level->GetFocusedObject() == stage.scene->IsContentObject("o0") ? 1 : 0;
}
BENCHMARK(BM_SceneWidgetFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
