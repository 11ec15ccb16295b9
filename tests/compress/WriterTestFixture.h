// What the archive writers' tests share: a source folder and an output folder,
// settings that point at them, every message box answered with OK and kept, and
// the same-name flags of a job.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "WriterCall.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace writertest {

// Every file and folder below a folder, relative to it.
inline std::set<std::string> FilesUnder(const std::string& posix) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(posix))
    names.insert(std::filesystem::relative(e.path(), posix).generic_string());
  return names;
}

// Runs `action` with files limited to `bytes`: a write past that fails as on a
// full disk, without the signal ending the test.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = bytes;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  action();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
}

// Bytes that do not compress, the same for the same seed.
inline std::string Noise(size_t n, uint32_t x) {
  std::string s(n, '\0');
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// The entry names of an archive read back, in order, and the entry of a name
// (null when there is none).
template <class TArchive>
std::vector<std::string> NamesOf(const TArchive& archive) {
  std::vector<std::string> names;
  for (const auto& e : archive.entries) names.push_back(e.name);
  return names;
}

template <class TArchive>
const auto* Find(const TArchive& archive, const std::string& name) {
  for (const auto& e : archive.entries)
    if (e.name == name) return &e;
  return static_cast<decltype(&archive.entries.front())>(nullptr);
}

// The files and folders of a tree whose names start with under, each name with
// prefix put before it.
inline std::map<std::string, std::string> Subtree(const std::map<std::string, std::string>& tree,
                                                  const std::string& under, const std::string& prefix) {
  std::map<std::string, std::string> part;
  for (const auto& [name, bytes] : tree)
    if (name.compare(0, under.size(), under) == 0) part[prefix + name] = bytes;
  return part;
}

// The writers store DOS stamps in local time, so a test that checks a stamp sets
// the zone (bftest::InZone) rather than take the machine's. Two moments whose
// local times in Japan (UTC+9, no summer time) have DOS stamps worked out by
// hand: the file's local date is a day after its UTC date, the folder's falls on
// New Year's Day while UTC is still in the old year, and neither stamp reads the
// same with its date and time halves swapped.
inline const char kJapan[] = "JST-9";
inline constexpr time_t kFileTime = 1614888368;         // 2021-03-04 20:06:08 UTC
inline constexpr uint32_t kFileDosTime = 0x526528C4;    // 2021-03-05 05:06:08 in Japan
inline constexpr time_t kFolderTime = 1577836798;       // 2019-12-31 23:59:58 UTC
inline constexpr uint32_t kFolderDosTime = 0x5021477D;  // 2020-01-01 08:59:58 in Japan

inline void SetModified(const std::string& posixPath, time_t when) {
  struct timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes(posixPath.c_str(), times), 0) << posixPath;
}

class WriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(SourcePath(""));
    std::filesystem::create_directories(OutPath(""));
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(SourcePath("")) + "\\").c_str();
    m_settings.output.strFolder = (bftest::WinPathOf(OutPath("")) + "\\").c_str();
    m_settings.m_bCompressAutoFolder = FALSE;
    m_settings.m_bItemCompressAutoFolder = FALSE;
  }

  std::string SourcePath(const std::string& name) { return m_dir.PosixPath("src/" + name); }
  std::string OutPath(const std::string& name) { return m_dir.PosixPath("out/" + name); }
  void Source(const std::string& name, const std::string& bytes) { bftest::WriteFileBytes(SourcePath(name), bytes); }

  // The writer with the job's run context: its same-name answers and its log.
  template <class TWriter>
  bftest::WriterCall<TWriter> Flags(TWriter& writer) {
    return bftest::WriterCall<TWriter>(writer, m_job.m_context);
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  bftest::TempDir m_dir;
  bftest::JobSettings m_settings;
  CArchiveJob m_job;
  bftest::Script m_script;
};

}  // namespace writertest
