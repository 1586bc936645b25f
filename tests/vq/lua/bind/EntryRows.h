// The rows every list that hands scripts its own entries must pass, written once: each list
// describes itself in Lua (EntryList) and the same rows run on each of them.
//
// A list's prelude makes the list with the elements named 1, 2 and 3 in this order and defines:
//   Entries()        a writable iterator over the list, on its first entry
//   Name(e)          the name of the element the entry e reads (a text)
//   Walk()           the names in list order, joined by spaces
//   Write(e, n)      a write through the entry e: its element becomes the new element n (a
//                    holder entry's swap, or a record's field)
//   Clear()          every element leaves the list
//   Append(n)        a new element n enters the list
//   InsertFront(n)   a new element n enters at the front (or where the owner puts new ones)
//   RemoveFirst()    the first element leaves
// Run the rows in the plain build as well as under AddressSanitizer: a freed node's address
// comes back at once there, and the pool hands freed cells out again.
#pragma once
#include <string>
#include <vector>

#include "vq/lua/bind/ChunkRows.h"

namespace k47test {

constexpr const char* ENTRY_GONE = "error: the object is gone";
constexpr const char* ENTRY_READ_ONLY =
    "error: the list's entries are read-only: only its owner's own operations change the list";
constexpr const char* POSITION_STALE = "error: the position is no longer inside its container";

struct EntryList {
  const char* name;
  const char* prelude;
  // What a write through each entry of a script's walk leaves (the elements 101, 102, 103).
  const char* walkWrite;
  // A swap of the list's owner, or of an object that holds the owner, into an entry: the chunk
  // and its outcome.
  const char* ownerIn;
  const char* ownerInResult;
  // A kept entry of the third element (and the list after) once 0 entered at the front and
  // the two first elements left.
  const char* beforeResult = "3 3 2 3";
};

inline std::vector<std::string> EntryRowChunks() {
  return {
      // A write through each entry a script's walk reaches, collecting as it goes.
      "local it = Entries() local n = 100 while not it.IsEnd() do n = n + 1 Write(it.Get(), n) collectgarbage() "
      "it.Next() end return Walk()",
      // The nodes of the elements that left are freed; new nodes may take their addresses.
      "local e = Entries().Get() Clear() collectgarbage() for i = 4, 40 do Append(i) end collectgarbage() "
      "return Name(e)",
      "local e = Entries().Get() Clear() collectgarbage() for i = 4, 40 do Append(i) end collectgarbage() "
      "Write(e, 99) return Walk()",
      "local it = Entries() Clear() collectgarbage() for i = 4, 40 do Append(i) end collectgarbage() "
      "return it.IsEnd()",
      // Elements that enter and leave before a kept entry leave it on its element.
      "local it = Entries() it.Next() it.Next() local e = it.Get() InsertFront(0) local a = Name(e) "
      "RemoveFirst() RemoveFirst() collectgarbage() return a .. ' ' .. Name(e) .. ' ' .. Walk()",
      "local it = Entries() it.Next() local e = it.Get() RemoveFirst() RemoveFirst() collectgarbage() "
      "return Name(e)",
  };
}

// The rows of one list, each run on a fresh prelude.
inline void ExpectEntryRows(CRecordingLua& _lua, const EntryList& _list) {
  const std::vector<std::string> chunks = EntryRowChunks();
  const std::string name = _list.name;
  ExpectChunkRows(_lua,
                  {
                      {(name + ": a write through each entry of a walk").c_str(), chunks[0].c_str(), _list.walkWrite},
                      {(name + ": the owner or an object holding it written in").c_str(), _list.ownerIn,
                       _list.ownerInResult},
                      {(name + ": a kept entry read after its element left and new ones came").c_str(),
                       chunks[1].c_str(), ENTRY_GONE},
                      {(name + ": a kept entry written after its element left and new ones came").c_str(),
                       chunks[2].c_str(), ENTRY_GONE},
                      {(name + ": a kept position after its element left and new ones came").c_str(),
                       chunks[3].c_str(), POSITION_STALE},
                      {(name + ": elements entering and leaving before a kept entry").c_str(), chunks[4].c_str(),
                       _list.beforeResult},
                      {(name + ": a kept entry whose element left").c_str(), chunks[5].c_str(), ENTRY_GONE},
                  },
                  _list.prelude);
}

}  // namespace k47test
