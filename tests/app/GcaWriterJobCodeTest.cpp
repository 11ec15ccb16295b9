// The GCA writer run by its job code through the program's tables: a file-compress job
// makes one archive per file whatever the per-file setting says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppSettings.h"
#include "JobStart.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

namespace fs = std::filesystem;

TEST(GcaWriterJobTest, DispatcherRunsTheGcaWriterOncePerFileForCodeTen) {
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("bin"));
  fs::create_directories(dir.PosixPath("out"));
  bftest::WriteFileBytes(dir.PosixPath("cur/a.txt"), "a");
  bftest::WriteFileBytes(dir.PosixPath("cur/b.txt"), "b");
  // This stands in for gcac: a shell script that appends each argument on its own line to the file
  // named by RECORD. The test reads back the arguments the writer passed, and no real archive is
  // made.
  bftest::WriteFileBytes(dir.PosixPath("bin/gcac"),
                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\n");
  // owner_all makes the script runnable.
  fs::permissions(dir.PosixPath("bin/gcac"), fs::perms::owner_all);
  // RECORD reaches the script through the environment it inherits. It is removed after Run, so
  // later tests do not see it.
  setenv("RECORD", dir.PosixPath("record").c_str(), 1);
  bftest::JobSettings settings;
  settings.m_strGcacPath = bftest::WinPathOf(dir.PosixPath("bin/gcac")).c_str();
  settings.m_bGcaPassword = 0;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("cur")) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(dir.PosixPath("out")) + "\\").c_str();
  // An output name with per-file mode off would ask for one archive. Even so, the checks below
  // expect a.gca and b.gca.
  settings.output.strName = "a.txt";
  settings.nSource = 1;
  settings.m_bCompressEachMode = FALSE;
  CString names[] = {"a.txt", "b.txt"};
  CArchiveJob job;
  job.m_nMode = kJobOperation;
  job.m_nJobCode = WriterJob(kFormatGca);
  job.m_compress = bftest::CompressJobRequest(settings, job.m_nJobCode, names, 2);
  bftest::Script script;
  job.Run();
  unsetenv("RECORD");
  const std::string record = bftest::ReadFileBytes(dir.PosixPath("record"));
  // Each search wants the archive path line followed straight by its source path, for example
  // out/a.gca and then cur/a.txt. The whole record is printed on failure.
  EXPECT_NE(record.find(dir.PosixPath("out/a.gca") + "\n" + dir.PosixPath("cur/a.txt") + "\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find(dir.PosixPath("out/b.gca") + "\n" + dir.PosixPath("cur/b.txt") + "\n"), std::string::npos)
      << record;
  EXPECT_TRUE(script.MessageBoxes().empty());
}

}  // namespace
