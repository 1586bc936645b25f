#include "ToolRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "vq/misc/sys/SafeSave.h"

namespace k47tools {
namespace {

namespace fs = std::filesystem;
using vq::misc::sys::SaveTargetKind;

// Beside the final file, so that the last step is a rename within one file system.
constexpr const char kStagedSuffix[] = ".partial";
// The file an output replaces, kept beside it until every output of the run is in place.
constexpr const char kPreviousSuffix[] = ".k47-previous";
constexpr std::size_t kCopyBlock = 65536;

}  // namespace

CToolRun::CToolRun(const char* _name)
    : m_Name(_name), m_ProblemsBefore(vq::diag::CLog::Instance()->GetProblemCount()) {
  vq::diag::CLog::Instance()->WriteToStderr();
}

CToolRun::~CToolRun() { RemoveStaged(); }

int CToolRun::Usage(const char* _arguments) {
  std::fprintf(stderr, "usage: %s %s\n", m_Name.c_str(), _arguments);
  return Failed;
}

bool CToolRun::EnterFolder(const std::string& _folder) {
  std::error_code error;
  fs::current_path(_folder, error);
  if (!error) return true;
  Problem("cannot enter %s: %s", _folder, error.message());
  return false;
}

bool CToolRun::CheckInputFile(const std::string& _path) {
  std::error_code error;
  const fs::file_status status = fs::status(_path, error);
  if (!fs::exists(status)) {
    Problem("%s does not exist", _path);
    return false;
  }
  if (!fs::is_regular_file(status)) {
    Problem("%s is not a file", _path);
    return false;
  }
  if (fs::file_size(_path, error) == 0 || error) {
    Problem("%s is empty", _path);
    return false;
  }
  return true;
}

bool CToolRun::CheckNotInput(const std::string& _input, const std::string& _output) {
  std::error_code error;
  const bool same = fs::equivalent(_input, _output, error) ||
                    fs::weakly_canonical(_input, error) == fs::weakly_canonical(_output, error);
  if (!same) return true;
  Problem("the output %s is the input %s", _output, _input);
  return false;
}

std::string CToolRun::Stage(const std::string& _final) {
  const vq::misc::sys::SaveTarget target = vq::misc::sys::ResolveSaveTarget(_final);
  switch (target.kind) {
    case SaveTargetKind::File:
      m_Staged.push_back({_final, target.path, target.path + kStagedSuffix, false, false});
      break;
    case SaveTargetKind::Device:
    case SaveTargetKind::Pipe: {
      // No file can be made beside a device (its folder is often not writable): the bytes wait
      // in a temporary file of the tool's own.
      const std::string temporary = vq::misc::sys::MakeTemporaryFile();
      if (temporary.empty()) {
        Problem("cannot make a temporary file for %s", _final);
        return {};
      }
      m_Staged.push_back({_final, target.path, temporary, true, target.kind == SaveTargetKind::Pipe});
      break;
    }
    case SaveTargetKind::Other:
      Problem("%s is neither a file, a character device nor a FIFO", _final);
      return {};
  }
  return m_Staged.back().temporary;
}

bool CToolRun::StageBytes(const std::string& _final, const void* _data, std::size_t _size) {
  const std::string path = Stage(_final);
  if (path.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(_data), static_cast<std::streamsize>(_size));
  out.close();
  if (out) return true;
  Problem("cannot write %s", _final);
  return false;
}

int CToolRun::Finish(const std::string& _summary) {
  if (Problems() == 0) PutInPlace();
  const vq::u32 problems = Problems();
  RemoveStaged();  // what is left: the copies of what went into devices, or a failed run's outputs
  if (problems == 0) {
    std::printf("%s: %s\n", m_Name.c_str(), _summary.c_str());
    return 0;
  }
  std::fprintf(stderr, "%s: %u problem%s, nothing written\n", m_Name.c_str(), problems, problems == 1 ? "" : "s");
  return Failed;
}

// Devices and pipes first: what went into them cannot be taken back, and a failure there
// leaves every file as it was. Then the files, each previous version kept aside until all of
// them are in place.
void CToolRun::PutInPlace() {
  for (const Staged& output : m_Staged) {
    if (output.direct && !WriteDirectly(output)) return;
  }
  std::vector<Moved> moved;
  for (const Staged& output : m_Staged) {
    if (output.direct) continue;
    if (!Replace(output, moved)) {
      PutBack(moved);
      return;
    }
  }
  for (const Moved& step : moved) {
    std::error_code error;
    if (!step.previous.empty()) fs::remove(step.previous, error);
  }
}

bool CToolRun::WriteDirectly(const Staged& _output) {
  std::ifstream in(_output.temporary, std::ios::binary);
  vq::misc::sys::CSafeFile out(_output.target, vq::misc::sys::DirectTargets::DevicesAndPipes);
  std::string block(kCopyBlock, '\0');
  const bool opened = out.IsOpen();
  bool ok = in && opened;
  while (ok && in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    ok = !in.bad() && out.Write(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (ok && out.Commit()) return true;
  if (_output.pipe && !opened)
    Problem("cannot write %s: nothing reads that FIFO", _output.final);
  else
    Problem("cannot write %s", _output.final);
  return false;
}

bool CToolRun::Replace(const Staged& _output, std::vector<Moved>& _moved) {
  Moved step{&_output, {}};
  std::error_code error;
  if (fs::is_regular_file(fs::symlink_status(_output.target, error))) {
    step.previous = _output.target + kPreviousSuffix;
    fs::remove(step.previous, error);  // left by a run that was killed: ours alone
    // A second name keeps the previous file in its place meanwhile; a file system without
    // hard links gets it moved aside instead.
    fs::create_hard_link(_output.target, step.previous, error);
    if (error) fs::rename(_output.target, step.previous, error);
    if (error) {
      Problem("cannot keep the previous %s: %s", _output.final, error.message());
      return false;
    }
  }
  fs::rename(_output.temporary, _output.target, error);
  if (!error) {
    _moved.push_back(step);
    return true;
  }
  Problem("cannot write %s: %s", _output.final, error.message());
  if (!step.previous.empty()) PutBack(step);
  return false;
}

void CToolRun::PutBack(const std::vector<Moved>& _moved) {
  for (auto step = _moved.rbegin(); step != _moved.rend(); ++step) PutBack(*step);
}

void CToolRun::PutBack(const Moved& _step) {
  std::error_code error;
  if (_step.previous.empty()) {
    fs::remove(_step.output->target, error);
  } else {
    fs::rename(_step.previous, _step.output->target, error);
    // A rename between two names of one file changes nothing: the second name goes here.
    std::error_code gone;
    if (!error) fs::remove(_step.previous, gone);
  }
  if (error) Problem("cannot put back the previous %s: %s", _step.output->final, error.message());
}

vq::u32 CToolRun::Problems() const { return vq::diag::CLog::Instance()->GetProblemCount() - m_ProblemsBefore; }

void CToolRun::RemoveStaged() {
  for (const Staged& output : m_Staged) {
    std::error_code error;
    fs::remove(output.temporary, error);
  }
  m_Staged.clear();
}

}  // namespace k47tools
