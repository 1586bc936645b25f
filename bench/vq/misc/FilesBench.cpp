// Reading speed of the data files: XML parsing against a plain scan of the same bytes, pack
// look-ups, loose-file look-ups and string-table look-ups.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/PackWriter.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/XmlWriter.h"
#include "vq/misc/sys/Language.h"
#include "vq/misc/sys/SafeSave.h"

namespace {

// A settings file of about 5 MB: nested groups whose elements carry several attributes,
// with a reference in one value of every hundred.
const std::string& SettingsXml() {
  static const std::string xml = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"102\">\n";
    for (int i = 0; s.size() < 5 * 1024 * 1024; ++i) {
      s += "<widget id=\"button_" + std::to_string(i) + "\" type=\"button\" pos=\"120.500 48\" size=\"64 32\" "
           "texture=\"gui/buttons/main_menu.png\" color=\"#255 255 255 255\" visible=\"true\">\n";
      s += "  <event name=\"on_click\" script=\"OnButton(" + std::to_string(i) + ")\" text=\"" +
           (i % 100 == 0 ? "a &lt; b" : "play") + "\"/>\n</widget>\n";
    }
    return s + "</settings>\n";
  }();
  return xml;
}

void XmlParse(benchmark::State& _state) {
  const std::string& xml = SettingsXml();
  long allocations = 0;
  for (auto _ : _state) {
    std::size_t attributes = 0;
    const long before = k47test::g_Allocations;
    vq::misc::ParseXml(xml.data(), xml.size(), &attributes, nullptr,
                       [](void* u, vq::misc::XmlElementInfo*, int, vq::misc::XmlSlice, vq::misc::XmlSlice, bool) {
                         ++*static_cast<std::size_t*>(u);
                       },
                       nullptr, nullptr, nullptr);
    allocations += k47test::g_Allocations - before;
    benchmark::DoNotOptimize(attributes);
  }
  _state.SetBytesProcessed(static_cast<int64_t>(_state.iterations() * xml.size()));
  _state.counters["allocs_per_parse"] = static_cast<double>(allocations) / static_cast<double>(_state.iterations());
}
BENCHMARK(XmlParse)->Unit(benchmark::kMillisecond);

// A floor: one pass that looks at every byte of the same buffer.
void XmlByteScan(benchmark::State& _state) {
  const std::string& xml = SettingsXml();
  for (auto _ : _state) {
    std::size_t tags = 0;
    for (const char c : xml) tags += c == '<';
    benchmark::DoNotOptimize(tags);
  }
  _state.SetBytesProcessed(static_cast<int64_t>(_state.iterations() * xml.size()));
}
BENCHMARK(XmlByteScan)->Unit(benchmark::kMillisecond);

// The same count with memchr, as a programmer would write the scan by hand: the fairer floor,
// and steadier than the byte loop, whose code the compiler may or may not vectorise well.
void XmlMemchrScan(benchmark::State& _state) {
  const std::string& xml = SettingsXml();
  for (auto _ : _state) {
    std::size_t tags = 0;
    const char* p = xml.data();
    const char* end = p + xml.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)))) != nullptr) {
      ++tags;
      ++p;
    }
    benchmark::DoNotOptimize(tags);
  }
  _state.SetBytesProcessed(static_cast<int64_t>(_state.iterations() * xml.size()));
}
BENCHMARK(XmlMemchrScan)->Unit(benchmark::kMillisecond);

// A 10 MB document through the writer: elements with integer, float and escaped wide attributes.
void XmlWrite(benchmark::State& _state) {
  int64_t total = 0;
  for (auto _ : _state) {
    vq::misc::CXmlWriter writer(true);
    std::size_t bytes = 0;
    {
      vq::misc::CXmlElement root(writer, "records");
      for (int i = 0; bytes < 10u * 1024 * 1024; ++i) {
        vq::misc::CXmlElement record(root, "record");
        record.AttrInt("score", i * 37);
        record.AttrFloat("time", static_cast<float>(i) * 0.25f);
        record.AttrW("name", u"Player \"one\" <\u00e9>");
        bytes = (writer.GetChunkCount() - 1) * vq::misc::CXmlWriter::ChunkSize + writer.GetCurrentChunkSize();
      }
    }
    total += static_cast<int64_t>(bytes);
  }
  _state.SetBytesProcessed(total);
}
BENCHMARK(XmlWrite)->Unit(benchmark::kMillisecond);

struct PackFixture {
  std::vector<std::string> names;
  std::string path = "/tmp/k47_bench_pack_" + std::to_string(::getpid());
  std::unique_ptr<vq::misc::CGamePack> pack;
  PackFixture() {
    std::vector<vq::misc::pack::Entry> entries;
    for (int i = 0; i < 10000; ++i) {
      names.push_back("textures/level_" + std::to_string(i % 40) + "/object_" + std::to_string(i) + ".png");
      entries.push_back({names.back(), std::string(16, 'x')});
    }
    std::string image, error;
    vq::misc::pack::BuildImage(entries, image, error);
    vq::misc::sys::SaveFileSafely(path, image.data(), image.size());
    vq::misc::sys::SetUserPreferredLanguage("de");
    pack = std::make_unique<vq::misc::CGamePack>(path.c_str());
    ::unlink(path.c_str());
  }
};

// 100,000 look-ups per iteration in a pack of 10,000 entries (each also tries the language folder).
void PackLookup(benchmark::State& _state) {
  static PackFixture fixture;
  for (auto _ : _state) {
    for (int i = 0; i < 100000; ++i) {
      vq::u32 size = 0;
      const void* data = fixture.pack->GetFile(fixture.names[(i * 7919) % 10000].c_str(), &size);
      benchmark::DoNotOptimize(data);
    }
  }
  _state.SetItemsProcessed(_state.iterations() * 100000);
}
BENCHMARK(PackLookup)->Unit(benchmark::kMillisecond);

// A working folder of loose data files without a pack, as during development: 300 files,
// no "!langs" folder. Its times are set an hour back, as for data that is not being edited.
struct LooseFolder {
  std::string cwd;
  std::string dir;
  LooseFolder() {
    char pattern[] = "/tmp/k47_bench_loose_XXXXXX";
    dir = ::mkdtemp(pattern);
    cwd.assign(4096, '\0');
    benchmark::DoNotOptimize(::getcwd(cwd.data(), cwd.size()));
    cwd.resize(std::strlen(cwd.c_str()));
    for (int i = 0; i < 300; ++i) {
      const std::string name = dir + "/file_" + std::to_string(i) + ".png";
      vq::misc::sys::SaveFileSafely(name, "0123456789abcdef", 16);
    }
    timespec times[2] = {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    utimensat(AT_FDCWD, dir.c_str(), times, 0);
  }
  ~LooseFolder() {
    for (int i = 0; i < 300; ++i) ::unlink((dir + "/file_" + std::to_string(i) + ".png").c_str());
    ::rmdir(dir.c_str());
  }
};

void LooseLookup(benchmark::State& _state, const char* _language) {
  static LooseFolder folder;
  benchmark::DoNotOptimize(::chdir(folder.dir.c_str()));
  // Without an override the language comes from the environment; "C" names none.
  const char* lcAll = std::getenv("LC_ALL");
  const std::string savedLcAll = lcAll ? lcAll : "";
  if (!_language) setenv("LC_ALL", "C", 1);
  vq::misc::sys::SetUserPreferredLanguage(_language);
  {
    vq::misc::CGamePack pack("game.pack");
    int i = 0;
    for (auto _ : _state) {
      vq::u32 size = 0;
      const void* data = pack.GetFile(("file_" + std::to_string(i++ % 300) + ".png").c_str(), &size);
      if (!data) _state.SkipWithError("not found");
      benchmark::DoNotOptimize(data);
      pack.Release(data);
    }
  }
  vq::misc::sys::SetUserPreferredLanguage(nullptr);
  if (lcAll) {
    setenv("LC_ALL", savedLcAll.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  benchmark::DoNotOptimize(::chdir(folder.cwd.c_str()));
}

// GetFile of a loose file with a language set: the language copy is looked for first.
void LooseLookupWithLanguage(benchmark::State& _state) { LooseLookup(_state, "de"); }
BENCHMARK(LooseLookupWithLanguage)->Unit(benchmark::kMicrosecond);

void LooseLookupWithoutLanguage(benchmark::State& _state) { LooseLookup(_state, nullptr); }
BENCHMARK(LooseLookupWithoutLanguage)->Unit(benchmark::kMicrosecond);

// The hand-written floor for the same files: open, size, read into memory, close.
void LooseReadPlain(benchmark::State& _state) {
  static LooseFolder folder;
  int i = 0;
  for (auto _ : _state) {
    const std::string path = folder.dir + "/file_" + std::to_string(i++ % 300) + ".png";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) _state.SkipWithError("not found");
    void* data = std::malloc(std::size_t(info.st_size));
    benchmark::DoNotOptimize(::read(fd, data, std::size_t(info.st_size)));
    ::close(fd);
    benchmark::DoNotOptimize(data);
    std::free(data);
  }
}
BENCHMARK(LooseReadPlain)->Unit(benchmark::kMicrosecond);

void StringTableLookup(benchmark::State& _state) {
  static vq::misc::CStringTable* table = [] {
    char folder[] = "/tmp/k47_bench_strings_XXXXXX";
    const std::string dir = ::mkdtemp(folder);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>";
    for (int i = 0; i < 5000; ++i) xml += "<s id=\"" + std::to_string(i * 3) + "\">text number " + std::to_string(i) + "</s>";
    xml += "</strings>";
    std::string cwd(4096, '\0');
    benchmark::DoNotOptimize(::getcwd(cwd.data(), cwd.size()));
    benchmark::DoNotOptimize(::chdir(dir.c_str()));
    benchmark::DoNotOptimize(::mkdir("properties", 0700));
    vq::misc::sys::SaveFileSafely("properties/strings.xml", xml.data(), xml.size());
    vq::misc::CGamePack pack("game.pack");
    auto* t = new vq::misc::CStringTable();
    t->Load(pack);
    ::unlink("properties/strings.xml");
    ::rmdir("properties");
    benchmark::DoNotOptimize(::chdir(cwd.c_str()));
    ::rmdir(dir.c_str());
    return t;
  }();
  int i = 0;
  for (auto _ : _state) {
    benchmark::DoNotOptimize(table->GetString(((i++ * 7) % 5000) * 3));  // ids that exist
  }
}
BENCHMARK(StringTableLookup);

}  // namespace
