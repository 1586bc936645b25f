// The one way player data reaches the disk: the bytes go to a temporary file in the same
// folder, are flushed to the device, and the file is renamed over the old one, so a crash
// or a full disk leaves the previous save whole. New files are readable by the user only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace vq::misc::sys {

struct SaveBlock {
  const void* data;
  std::size_t size;
};

// True when every byte reached the disk under _path (UTF-8); false leaves the old file as it was.
bool SaveFileSafely(const std::string& _path, const std::vector<SaveBlock>& _blocks);
bool SaveFileSafely(const std::string& _path, const void* _data, std::size_t _size);

// Removes the temporary files that saves of _path left behind when they were killed before
// their rename; a failure the save saw itself removes its own.
void RemoveStaleTemporaries(const std::string& _path);

// The last step, which puts the finished temporary file in place of the old one: rename(2)
// unless replaced. Tests put in a failing step to show what a failed save leaves behind;
// the previous step is returned so that it can be put back.
using ReplaceFileStep = int (*)(const char* _from, const char* _to);
ReplaceFileStep SetReplaceFileStep(ReplaceFileStep _step);

}  // namespace vq::misc::sys
