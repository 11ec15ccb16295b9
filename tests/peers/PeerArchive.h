// One archive that a peer tool made from a source folder, and our reader's run over
// it: what the readers' peer checks share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace peerreader {

struct PeerArchive {
  // Makes src/ with makeSource, then archives/<archive> with the command (%A: the
  // archive) run inside src/.
  ::testing::AssertionResult Make(void (*makeSource)(const std::string&), const std::string& command,
                                  const std::string& archive) {
    makeSource(dir.PosixPath("src"));
    std::filesystem::create_directories(dir.PosixPath("archives"));
    std::filesystem::create_directories(dir.PosixPath("out"));
    std::string line = command;
    line.replace(line.find("%A"), 2, bftest::Quote(dir.PosixPath("archives/" + archive)));
    if (bftest::RunQuiet("cd " + bftest::Quote(dir.PosixPath("src")) + " && " + line) != 0)
      return ::testing::AssertionFailure() << line;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("archives")) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
    return ::testing::AssertionSuccess();
  }

  // A whole-archive run as the dispatcher starts it.
  template <class TReader>
  void Extract(TReader& reader, const std::string& archive) {
    reader.ExtractAll(bftest::WholeRequestFor(settings, archive.c_str()), job.m_context);
  }

  // Nothing was logged, and out/peer/ holds what src/ holds.
  void ExpectWhole() {
    EXPECT_EQ(std::string(job.m_context.log.GetText()), "");
    bftest::ExpectSameTree(bftest::FileTree(dir.PosixPath("src")), bftest::FileTree(dir.PosixPath("out/peer")));
  }

  bftest::TempDir dir;
  bftest::JobSettings settings;
  CArchiveJob job;
};

}  // namespace peerreader
