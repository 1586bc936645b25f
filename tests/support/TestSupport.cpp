/*
 * Provides the helpers that test programs share: temporary folders that are removed with
 * everything in them, reading and writing whole files, redirecting the engine log and stderr into
 * files, and an assertion sink. Each capture class sets up its redirection in its constructor and
 * undoes it in its destructor, so an object's lifetime bounds what it captures.
 * InstallTestEnvironment and AssertionRecorder share the process-wide assertion sink. Destroying a
 * recorder reinstalls FailOnAssertion rather than whatever sink was in place before it.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/Utf.h"

namespace k47test {

namespace {

void FailOnAssertion(const std::u16string& _expression, const std::u16string& _file, int _line) {
  ADD_FAILURE() << "unexpected assertion \"" << vq::misc::Utf16ToUtf8(_expression) << "\" at "
                << vq::misc::Utf16ToUtf8(_file) << ":" << _line;
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable and end in
  // exactly those six characters; on success pattern holds the new folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "k47test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_Path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload is used so that a removal failure is ignored instead of throwing out
  // of a destructor.
  std::filesystem::remove_all(m_Path, ec);
}

std::string ReadFile(const std::string& _path) {
  std::ifstream in(_path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& _path, const std::string& _content) {
  std::filesystem::create_directories(std::filesystem::path(_path).parent_path());
  std::ofstream out(_path, std::ios::binary | std::ios::trunc);
  out << _content;
}

std::string DataPath(const std::string& _relative) {
  return std::string(K47_TEST_DATA_DIR) + "/" + _relative;
}

LogCapture::LogCapture() : m_Path(m_Dir.File("log.vqlog")) {
  vq::diag::CLog::Instance()->DiscardKeptLines();
  vq::diag::CLog::Instance()->Open(vq::misc::Utf8ToUtf16(m_Path).c_str());
}

LogCapture::~LogCapture() { vq::diag::CLog::Instance()->Close(); }

std::string LogCapture::Text() const {
  vq::diag::CLog::Instance()->Flush();
  return ReadFile(m_Path);
}

bool LogCapture::Contains(const std::string& _fragment) const {
  return Text().find(_fragment) != std::string::npos;
}

StderrCapture::StderrCapture() {
  // Flushing first sends text already buffered to the real stderr. dup keeps a copy of the
  // original descriptor so the destructor can put it back. The file's own descriptor can be closed
  // once dup2 has made descriptor 2 refer to it.
  std::fflush(stderr);
  m_Saved = ::dup(STDERR_FILENO);
  const int file = ::open(m_Dir.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  ::dup2(m_Saved, STDERR_FILENO);
  ::close(m_Saved);
}

std::string StderrCapture::Text() const {
  std::fflush(stderr);
  return ReadFile(m_Dir.File("stderr"));
}

AssertionRecorder::AssertionRecorder() {
  vq::diag::SetAssertionSink([this](const std::u16string& _e, const std::u16string& _f, int _l) {
    m_Records.push_back({vq::misc::Utf16ToUtf8(_e), vq::misc::Utf16ToUtf8(_f), _l});
  });
}

AssertionRecorder::~AssertionRecorder() { vq::diag::SetAssertionSink(FailOnAssertion); }

bool AssertionRecorder::Saw(const std::string& _expression) const {
  for (const auto& r : m_Records)
    if (r.expression == _expression) return true;
  return false;
}

// Installed before any test runs: headless devices, no boxes, assertions fail the test.
void InstallTestEnvironment() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  ::setenv("EGL_PLATFORM", "surfaceless", 0);
  vq::diag::SetAssertionSink(FailOnAssertion);
}

}  // namespace k47test
