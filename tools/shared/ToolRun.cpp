#include "ToolRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace k47tools {
namespace {

namespace fs = std::filesystem;

// Beside the final file, so that the last step is a rename within one file system.
constexpr const char kStagedSuffix[] = ".partial";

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
  m_Staged.push_back({_final, _final + kStagedSuffix});
  return m_Staged.back().temporary;
}

bool CToolRun::StageBytes(const std::string& _final, const void* _data, std::size_t _size) {
  const std::string path = Stage(_final);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(_data), static_cast<std::streamsize>(_size));
  out.close();
  if (out) return true;
  Problem("cannot write %s", _final);
  return false;
}

int CToolRun::Finish(const std::string& _summary) {
  for (const Staged& output : m_Staged) {
    if (Problems() > 0) break;
    std::error_code error;
    fs::rename(output.temporary, output.final, error);
    if (error) Problem("cannot write %s: %s", output.final, error.message());
  }
  const vq::u32 problems = Problems();
  if (problems == 0) {
    m_Staged.clear();
    std::printf("%s: %s\n", m_Name.c_str(), _summary.c_str());
    return 0;
  }
  RemoveStaged();
  std::fprintf(stderr, "%s: %u problem%s, nothing written\n", m_Name.c_str(), problems, problems == 1 ? "" : "s");
  return Failed;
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
