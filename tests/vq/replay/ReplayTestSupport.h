// Event files for the replay tests, written from the readable event list as the replay tool
// writes them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vq/misc/Utf.h"
#include "vq/replay/EventList.h"

namespace k47test {

inline vq::replay::EventRecords ParseEvents(const std::string& _list) {
  vq::replay::EventRecords events;
  std::string error;
  EXPECT_TRUE(vq::replay::ParseEventList(_list, events, error)) << error;
  return events;
}

inline void WriteEventList(const std::string& _path, const std::string& _list) {
  ASSERT_TRUE(vq::replay::WriteEventFile(_path, ParseEvents(_list))) << _path;
}

}  // namespace k47test
