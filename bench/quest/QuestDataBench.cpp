// The quest data: compiling a quest file of 20 levels x 10 scenes x 100 objects against
// reading the same file into the settings tree alone; building one level from the image
// against loading the same level through the node loaders from its XML; and finding an
// object by id in a level of 1,000 objects against a hand-written loop over their ids. The
// textures the objects name are declared, so each image object finds its texture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuestBenchTextures.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/QuestData.h"
#include "quest/Scene.h"
#include "vq/core/Settings.h"
#include "vq/misc/GamePack.h"

namespace {

constexpr int Levels = 20;
constexpr int ScenesPerLevel = 10;
constexpr int ObjectsPerScene = 100;
// Every tenth object is a group of two states.
constexpr int GroupEvery = 10;
const char* const MeasuredLevel = "level_7";

std::string ObjectXml(int _level, int _scene, int _object) {
  const std::string id = "o" + std::to_string(_level) + "_" + std::to_string(_scene) + "_" + std::to_string(_object);
  const std::string place = " offset='" + std::to_string(_object * 7 % 1024) + " " + std::to_string(_object * 13 % 768) +
                            "' size='48 32' angle='0.25' color='-1' image_id='tex_" + std::to_string(_object % 17) + "'";
  if (_object % GroupEvery == 0)
    return "<group id='" + id + "' hint='A door' s1='open_door()'><object type='image' id='open'" + place +
           "/><object type='image' id='shut' object_flags='2'" + place + "/></group>";
  return "<object type='image' id='" + id + "' hint='Item " + std::to_string(_object) + "' s1='take(\"" + id + "\")'" +
         place + "/>";
}

std::string LevelXml(int _level) {
  std::string xml = "<level id='level_" + std::to_string(_level) + "' s1='level_script()' s2='start_level()'>";
  for (int s = 0; s < ScenesPerLevel; ++s) {
    xml += "<scene id='scene_" + std::to_string(s) + "' size='1024 768' offset='0 0' flags='0' script='on_show()'><objects>";
    for (int o = 0; o < ObjectsPerScene; ++o) xml += ObjectXml(_level, s, o);
    xml += "</objects><areas><area id='exit_" + std::to_string(s) +
           "'><point offset='0 0'/><point offset='100 0'/><point offset='100 80'/><point offset='0 80'/></area></areas>"
           "</scene>";
  }
  return xml + "</level>";
}

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A working folder holding the whole quest as properties/quest.xml and one of its levels
// alone as level.xml.
struct Stage {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "k47bench-questdata";
  std::filesystem::path previous = std::filesystem::current_path();
  qe::CQuestData data;

  Stage() {
    k47bench::CQuestBenchTextures::Declare();
    std::filesystem::create_directories(folder / "properties");
    std::string quest = std::string(Declaration) + "<Quest>";
    for (int l = 0; l < Levels; ++l) quest += LevelXml(l);
    quest += "</Quest>";
    std::ofstream(folder / "properties" / "quest.xml", std::ios::binary) << quest;
    std::ofstream(folder / "level.xml", std::ios::binary) << Declaration << LevelXml(7);
    std::filesystem::current_path(folder);
    data.Compile();
  }
  ~Stage() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void BM_CompileQuestFile(benchmark::State& _state) {
  Stage& stage = TheStage();
  qe::CQuestData data;
  for (auto _ : _state) {
    data.Compile();
    benchmark::DoNotOptimize(data.GetImage());
  }
  _state.counters["image_bytes"] = stage.data.GetSize();
}
BENCHMARK(BM_CompileQuestFile)->Unit(benchmark::kMillisecond);

void BM_ReadQuestFileIntoSettingsOnly(benchmark::State& _state) {
  TheStage();
  for (auto _ : _state) {
    vq::core::CSettingsGroup document;
    benchmark::DoNotOptimize(vq::core::CSettings::LoadXml(document, "properties/quest.xml"));
  }
}
BENCHMARK(BM_ReadQuestFileIntoSettingsOnly)->Unit(benchmark::kMillisecond);

// The scene's image objects (its groups' states are not in its list) that found their texture.
int TexturedObjects(const qe::CLevel& _level) {
  int textured = 0;
  for (auto scenes = _level.GetScenes(); !scenes.IsEnd(); scenes.Next())
    for (auto objects = scenes.Get()->GetObjects(); !objects.IsEnd(); objects.Next())
      if (const auto* image = dynamic_cast<const qe::CImageObject*>(objects.Get().get()))
        textured += image->GetImage().GetTexture() != nullptr;
  return textured;
}

void BM_CreateLevelFromImage(benchmark::State& _state) {
  Stage& stage = TheStage();
  for (auto _ : _state) {
    qe::LevelPtrT level(stage.data.CreateLevel(MeasuredLevel));
    benchmark::DoNotOptimize(level.get());
  }
  _state.counters["textured"] = TexturedObjects(*qe::LevelPtrT(stage.data.CreateLevel(MeasuredLevel)));
}
BENCHMARK(BM_CreateLevelFromImage)->Unit(benchmark::kMillisecond);

void BM_LoadLevelThroughNodeLoaders(benchmark::State& _state) {
  TheStage();
  qe::LevelPtrT level;
  for (auto _ : _state) {
    vq::core::CSettingsGroup document;
    vq::core::CSettings::LoadXml(document, "level.xml");
    level = new qe::CLevel();
    level->Load(document.GetFirstChildRef(), false);
    benchmark::DoNotOptimize(level.get());
  }
  _state.counters["textured"] = TexturedObjects(*level);
}
BENCHMARK(BM_LoadLevelThroughNodeLoaders)->Unit(benchmark::kMillisecond);

// A level of 1,000 objects (10 scenes of 100, a tenth of them groups) and the ids looked up:
// every object of the last scene, so each look-up walks most of the level.
struct Lookups {
  qe::LevelPtrT level{TheStage().data.CreateLevel(MeasuredLevel)};
  std::vector<std::string> ids;
  Lookups() {
    for (int o = 0; o < ObjectsPerScene; ++o) ids.push_back("o7_0_" + std::to_string(o));
  }
};

void BM_FindObjectById(benchmark::State& _state) {
  static Lookups lookups;
  for (auto _ : _state)
    for (const std::string& id : lookups.ids) benchmark::DoNotOptimize(lookups.level->FindObjectById(id, true, false));
  _state.SetItemsProcessed(_state.iterations() * static_cast<int64_t>(lookups.ids.size()));
}
BENCHMARK(BM_FindObjectById);

// The same answers from a loop over the objects' ids gathered in one array, in level order.
void BM_FindObjectByIdHandLoop(benchmark::State& _state) {
  static Lookups lookups;
  static const std::vector<std::pair<std::string, const qe::CBaseSceneObject*>> flat = [] {
    std::vector<std::pair<std::string, const qe::CBaseSceneObject*>> all;
    for (auto scenes = lookups.level->GetScenes(); !scenes.IsEnd(); scenes.Next())
      for (auto objects = scenes.Get()->GetObjects(); !objects.IsEnd(); objects.Next())
        all.emplace_back(objects.Get()->GetId(), objects.Get().get());
    return all;
  }();
  for (auto _ : _state) {
    for (const std::string& id : lookups.ids) {
      const qe::CBaseSceneObject* found = nullptr;
      for (const auto& entry : flat)
        if (entry.first == id) {
          found = entry.second;
          break;
        }
      benchmark::DoNotOptimize(found);
    }
  }
  _state.SetItemsProcessed(_state.iterations() * static_cast<int64_t>(lookups.ids.size()));
}
BENCHMARK(BM_FindObjectByIdHandLoop);

}  // namespace
