// Makes the demo's generated media from a committed text description:
//   k47_demogen DESCRIPTION OUTPUT_FOLDER
// Vorbis sounds (.ogg), a Theora clip (.ogv), PNG pictures and JPEG logos, each written at
// its path below the output folder. The whole description is checked first: one bad line
// fails the run and nothing is written.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Description.h"
#include "Picture.h"
#include "Sound.h"
#include "ToolRun.h"
#include "Video.h"
#include "vq/misc/Format.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace {

namespace fs = std::filesystem;
using k47demogen::Item;

constexpr int kJpegQuality = 90;

std::string ReadAll(const std::string& _path) {
  std::ifstream in(_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The item's file, staged; false (and a problem) when it could not be made.
bool Make(k47tools::CToolRun& _run, const Item& _item, const std::string& _path) {
  switch (_item.kind) {
    case Item::Kind::Sound: {
      const std::string bytes = k47demogen::EncodeSound(_item.sound);
      if (!bytes.empty()) return _run.StageBytes(_path, bytes.data(), bytes.size());
      break;
    }
    case Item::Kind::Video: {
      const std::string bytes = k47demogen::EncodeVideo(_item.video);
      if (!bytes.empty()) return _run.StageBytes(_path, bytes.data(), bytes.size());
      break;
    }
    case Item::Kind::Picture: {
      const auto& size = _item.picture.size;
      const std::vector<k47demogen::Argb> pixels = k47demogen::PaintPicture(_item.picture);
      if (_path.size() > 4 && _path.compare(_path.size() - 4, 4, ".jpg") == 0) {
        const std::u16string staged = vq::misc::Utf8ToUnicode(_run.Stage(_path));
        if (vq::misc::imagelib::SaveJPEG(staged.c_str(), pixels.data(), vq::u32(size.width),
                                         vq::u32(size.height), kJpegQuality))
          return true;
        break;
      }
      const std::string bytes = k47demogen::EncodePng(pixels, size);
      if (!bytes.empty()) return _run.StageBytes(_path, bytes.data(), bytes.size());
      break;
    }
  }
  _run.Problem("cannot make %s", _item.path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_demogen");
  if (argc != 3) return run.Usage("DESCRIPTION OUTPUT_FOLDER");
  const std::string description = argv[1], folder = argv[2];
  if (!run.CheckInputFile(description)) return run.Finish("");
  std::vector<Item> items;
  if (!k47demogen::ReadDescription(ReadAll(description), description, items)) return run.Finish("");
  for (const Item& item : items) {
    const fs::path path = fs::path(folder) / item.path;
    if (!run.CheckNotInput(description, path.string())) return run.Finish("");
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
      run.Problem("cannot make the folder of %s: %s", item.path, error.message());
      return run.Finish("");
    }
    if (!Make(run, item, path.string())) return run.Finish("");
  }
  return run.Finish(vq::misc::Format("%s: %u files", description, unsigned(items.size())));
}
