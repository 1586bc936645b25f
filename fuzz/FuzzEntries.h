// Entry points shared by the libFuzzer targets and the corpus-replay test: each feeds one
// input to a reader of outside data and reads back everything the reader hands out, so
// sanitizers see any byte it should not have touched. Each returns whether the reader
// accepted the input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k47fuzz {

bool FuzzXmlReader(const std::uint8_t* _data, std::size_t _size);
bool FuzzPackReader(const std::uint8_t* _data, std::size_t _size);
bool FuzzStringImage(const std::uint8_t* _data, std::size_t _size);

}  // namespace k47fuzz
