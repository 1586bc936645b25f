// The one way player data and the engine's other files reach the disk: the bytes go to a
// temporary file beside the target, are flushed to the device, and the file is renamed over
// the old one, so a crash, a full disk or a failed write leaves the previous file whole.
// New files are readable by the user only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace vq::misc::sys {

struct SaveBlock {
  const void* data;
  std::size_t size;
};

// What a write meets at a path once its symbolic links are followed.
enum class SaveTargetKind {
  File,    // a regular file, or nothing yet: replaced whole by a rename
  Device,  // a character device such as /dev/null: written into directly
  Pipe,    // a FIFO: written into directly where a caller allows it
  Other,   // a folder, a block device, a socket or a loop of links: never written
};

struct SaveTarget {
  std::string path;  // where the bytes go: a link's final target (which may not exist yet)
  SaveTargetKind kind;
};

SaveTarget ResolveSaveTarget(const std::string& _path);

// Which targets that are not files a write goes straight into. The engine's own files are
// read back later, and a FIFO without a reader would hold the game, so only the tools
// (programs in a pipeline) write into pipes.
enum class DirectTargets { Devices, DevicesAndPipes };

// One file written whole or not at all. Into a file the bytes go to a temporary beside it
// and Commit renames it over the old file; a failure, or destruction without Commit,
// removes the temporary and leaves the old file as it was. A link is followed and stays.
// A target of a kind that is refused is logged and never opened.
class CSafeFile {
 public:
  explicit CSafeFile(const std::string& _path, DirectTargets _direct = DirectTargets::Devices);
  ~CSafeFile();
  CSafeFile(const CSafeFile&) = delete;
  CSafeFile& operator=(const CSafeFile&) = delete;

  bool IsOpen() const { return m_Fd >= 0; }
  // False once any write failed; later writes are not tried.
  bool Write(const void* _data, std::size_t _size);
  // True when every byte reached its place; the file can take no more writes afterwards.
  bool Commit();

 private:
  void Abandon();

  std::string m_Target;
  std::string m_Temporary;  // empty when the target is written directly
  int m_Fd = -1;
  bool m_Failed = false;
};

// True when every byte reached the disk under _path (UTF-8); false leaves the old file as it was.
bool SaveFileSafely(const std::string& _path, const std::vector<SaveBlock>& _blocks);
bool SaveFileSafely(const std::string& _path, const void* _data, std::size_t _size);

// A new empty file of the user's only in the system's temporary folder ($TMPDIR, else /tmp),
// made under a name no other user could have taken first; empty when none can be made.
std::string MakeTemporaryFile();

// Removes the temporary files that saves of _path left behind when they were killed before
// their rename (regular files carrying the saves' marker in their names, nothing else); a
// failure the save saw itself removes its own.
void RemoveStaleTemporaries(const std::string& _path);

// The last step, which puts the finished temporary file in place of the old one: rename(2)
// unless replaced. Tests put in a failing step to show what a failed save leaves behind;
// the previous step is returned so that it can be put back.
using ReplaceFileStep = int (*)(const char* _from, const char* _to);
ReplaceFileStep SetReplaceFileStep(ReplaceFileStep _step);

}  // namespace vq::misc::sys
