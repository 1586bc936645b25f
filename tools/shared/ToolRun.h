// The frame every data tool runs in, so that a build pipeline can trust it: the engine's log
// lines go to stderr, anything the engine logged as a problem (level 2 and above) fails the
// run with exit status 1 and a one-line count, and outputs are written beside their places
// and moved there all together only when the whole run succeeded, so a failed run leaves no
// output behind and never replaces a good one.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "vq/diag/Log.h"

namespace k47tools {

class CToolRun {
 public:
  // Exit status of a run that failed, for any reason (usage included).
  static constexpr int Failed = 1;

  explicit CToolRun(const char* _name);
  // Staged outputs that were not committed are removed.
  ~CToolRun();
  CToolRun(const CToolRun&) = delete;
  CToolRun& operator=(const CToolRun&) = delete;

  // Prints "usage: <name> <_arguments>" on stderr; returns Failed.
  int Usage(const char* _arguments);

  // A problem of the tool's own, logged like the engine's (and so counted).
  template <class... A>
  void Problem(const char* _format, const A&... _args) {
    VQ_LOG(m_Name.c_str(), vq::diag::LogError, _format, _args...);
  }

  // Makes _folder the working folder, where the engine looks its data files up.
  bool EnterFolder(const std::string& _folder);
  // An input file that exists and holds at least one byte; else a problem and false.
  bool CheckInputFile(const std::string& _path);
  // False (and a problem) when writing _output would overwrite the input _input.
  bool CheckNotInput(const std::string& _input, const std::string& _output);

  // The path the tool writes _final's bytes to; it becomes _final when the run succeeds. A
  // link at _final is followed and stays; a character device or FIFO there is written into
  // at the end instead (so /dev/null or a pipe can take an output); a block device or socket
  // is a problem, and the path is then empty.
  std::string Stage(const std::string& _final);
  // Writes the bytes to _final's staged path; false (and a problem) when they cannot be.
  bool StageBytes(const std::string& _final, const void* _data, std::size_t _size);

  // Ends the run. Without a problem the staged outputs take their places, _summary goes to
  // stdout and the result is 0; else they are removed, "<name>: <n> problem(s), nothing
  // written" goes to stderr and the result is Failed. An output that cannot take its place
  // is a problem: the outputs already moved get their previous files back.
  int Finish(const std::string& _summary);

 private:
  struct Staged {
    std::string final;      // as the tool named it, for messages
    std::string target;     // what is replaced: _final with its links followed
    std::string temporary;  // what the tool writes
    bool direct;            // a device or FIFO, written into rather than replaced
    bool pipe;
  };
  // An output moved into place and what it replaced, kept aside until every output is in place.
  struct Moved {
    const Staged* output;
    std::string previous;  // empty when there was no file before
  };

  vq::u32 Problems() const;
  void PutInPlace();
  bool WriteDirectly(const Staged& _output);
  bool Replace(const Staged& _output, std::vector<Moved>& _moved);
  void PutBack(const std::vector<Moved>& _moved);
  void PutBack(const Moved& _step);
  void RemoveStaged();

  std::string m_Name;
  vq::u32 m_ProblemsBefore;
  std::vector<Staged> m_Staged;
};

}  // namespace k47tools
