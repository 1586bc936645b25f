#include "vq/misc/sys/FolderListings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "vq/misc/sys/FileSystem.h"

namespace vq::misc::sys {
namespace {

// A listing is remembered only once the folder's entries have been left alone this long:
// a change within the same tick of the file system's clock (two seconds on FAT) may leave
// the folder's write time as it was. Any later change moves it, and the change time
// moves with every change of the folder.
constexpr time_t SettledSeconds = 3;
constexpr std::size_t MaxListings = 256;

struct Listing {
  timespec modified{};
  timespec changed{};
  unsigned generation = 0;
  std::unordered_map<std::string, std::string> names;  // lower-case name -> the entry's name
};

std::mutex g_Lock;
std::map<std::pair<dev_t, ino_t>, Listing> g_Listings;
std::atomic<unsigned> g_Generation{0};
std::atomic<unsigned> g_FolderReads{0};

std::string Lower(std::string _text) {
  for (char& c : _text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return _text;
}

bool SameTime(const timespec& _a, const timespec& _b) { return _a.tv_sec == _b.tv_sec && _a.tv_nsec == _b.tv_nsec; }

bool Settled(const timespec& _stamp, const timespec& _now) { return _now.tv_sec - _stamp.tv_sec > SettledSeconds; }

bool Read(const std::string& _folder, Listing& _listing) {
  DIR* dir = ::opendir(_folder.c_str());
  if (!dir) return false;
  ++g_FolderReads;
  while (const dirent* entry = ::readdir(dir)) _listing.names.emplace(Lower(entry->d_name), entry->d_name);
  ::closedir(dir);
  return true;
}

}  // namespace

bool FindEntryCaseless(const std::string& _folder, const std::string& _name, std::string& _found) {
  const std::string folder = _folder.empty() ? "." : _folder;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  const std::pair<dev_t, ino_t> key(info.st_dev, info.st_ino);
  const unsigned generation = g_Generation;
  const std::string wanted = Lower(_name);
  std::lock_guard<std::mutex> lock(g_Lock);
  auto known = g_Listings.find(key);
  if (known == g_Listings.end() || known->second.generation != generation ||
      !SameTime(known->second.modified, info.st_mtim) || !SameTime(known->second.changed, info.st_ctim)) {
    Listing listing;
    listing.modified = info.st_mtim;
    listing.changed = info.st_ctim;
    listing.generation = generation;
    if (!Read(folder, listing)) return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (known != g_Listings.end()) g_Listings.erase(known);
    if (!Settled(info.st_mtim, now)) {
      const auto found = listing.names.find(wanted);
      if (found == listing.names.end()) return false;
      _found = found->second;
      return true;
    }
    if (g_Listings.size() >= MaxListings) g_Listings.clear();
    known = g_Listings.emplace(key, std::move(listing)).first;
  }
  const auto found = known->second.names.find(wanted);
  if (found == known->second.names.end()) return false;
  _found = found->second;
  return true;
}

void ForgetFolderListings() { ++g_Generation; }

unsigned GetFolderReadCount() { return g_FolderReads; }

}  // namespace vq::misc::sys
