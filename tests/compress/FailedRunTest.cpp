// Every writer after a failure part way: a source that has gone, one that is a
// folder now, one that fails to read, a full disk. Nothing of the output is
// kept, not even the entries written before the failure, the user is told so,
// and a file the run was to replace stays as it was.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <functional>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

#include "TextEncoderTestSupport.h"
#include "CompressFrame.h"
#include "WriterTestFixture.h"
#include "lzh/LzhCompress.h"
#include "tar/BZip2Compress.h"
#include "tar/GzipCompress.h"
#include "tar/TarCompress.h"
#include "zip/ZipCompress.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

const char kDiscarded[] = "\r\n作成途中のファイルを削除しました。";
const char kOldBytes[] = "the archive that was there before";

template <class TWriter>
void RunAll(bftest::JobSettings& settings, CArchiveJob& job, std::vector<CString>& names) {
  TWriter writer;
  // The text encoders ask nothing of the source.
  bftest::WriterCall<TWriter>(writer, job.m_context)
      .CompressAll(&settings, names.data(), static_cast<int>(names.size()), kCompressFromFiles);
}

template <class TWriter>
void RunEachFile(bftest::JobSettings& settings, CArchiveJob& job, std::vector<CString>& names) {
  TWriter writer;
  bftest::WriterCall<TWriter>(writer, job.m_context).CompressEachFile(&settings, names.data(), static_cast<int>(names.size()));
}

struct Writer {
  const char* name;
  const char* outputName;  // as chosen in the dialog
  const char* output;      // the file it makes
  bool bEachFile;          // one output per file: the source is opened before its output
  bool bReadsToTheEnd;     // reads a source to its end rather than to the size it had
  std::function<void(bftest::JobSettings&, CArchiveJob&, std::vector<CString>&)> run;
};

const Writer kWriters[] = {
    {"ZIP", "arc", "arc.zip", false, true, RunAll<CZipCompress>},
    {"LZH", "arc", "arc.lzh", false, true, RunAll<CLzhCompress>},
    {"TAR", "arc", "arc.tar", false, false, RunAll<CTarCompress>},
    {"TGZ", "arc", "arc.tar.gz", false, false, RunAll<CTgzCompress>},
    {"TBZ", "arc", "arc.tar.bz2", false, false, RunAll<CTbzCompress>},
    {"GZ", "arc.gz", "arc.gz", true, true, RunEachFile<CGzipCompress>},
    {"BZ2", "arc.bz2", "arc.bz2", true, true, RunEachFile<CBZip2Compress>},
    {"Base64", "arc", "arc.b64", false, false, RunAll<CBase64Encoder>},
    {"UUE", "arc", "arc.uue", false, false, RunAll<CUueEncoder>},
    {"BinHex", "arc", "arc.hqx", false, false, RunAll<CBinHexEncoder>},
};

enum Fault { kGone, kFolderNow, kReadError, kShrinks, kDiskFull };

struct FaultCase {
  Fault fault;
  const char* what;
  const char* told;  // a part of the failure's message
};

const FaultCase kFaults[] = {
    {kGone, "a source that has gone", "開けません"},
    {kFolderNow, "a source that is a folder now", "開けません"},
    {kReadError, "a source that fails to read", "読み込みに失敗"},
    // Cut short by another program once the entry has its size.
    {kShrinks, "a source that shrinks while it is read", "読み込みに失敗"},
    {kDiskFull, "a full disk", "書き込みに失敗"},
};

// Cuts the large source to a tenth once its size has been taken.
void ShrinkBad(void* pPath, ULONGLONG nSize) {
  if (nSize == 300000) fs::resize_file(*static_cast<const std::string*>(pPath), 30000);
}

class FailedRunTest : public texttest::TextEncoderTest {
protected:
  // The names of the run after preparing the fault; a run of all names writes
  // a folder and a file before it.
  std::vector<CString> Prepare(Fault fault, bool bEachFile) {
    std::vector<CString> names;
    if (!bEachFile) {
      Source("a.txt", "alpha");
      Source("sub/b.txt", "bravo");
      names = {"a.txt", "sub/b.txt"};
    }
    switch (fault) {
      case kGone:
        break;
      case kFolderNow:
        fs::create_directories(SourcePath("bad"));
        break;
      case kReadError:
        // Opens and has a length of 0, but reading it fails.
        fs::create_symlink("/proc/self/mem", SourcePath("bad"));
        break;
      case kShrinks:
      case kDiskFull:
        Source("bad", writertest::Noise(300000, 5));
        break;
    }
    names.push_back("bad");
    return names;
  }
};

TEST_F(FailedRunTest, NothingOfTheOutputIsKeptAndAFileItWasToReplaceStaysAsItWas) {
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE, bftest::Repeat::Always);  // overwrite
  for (const Writer& w : kWriters) {
    for (const FaultCase& f : kFaults) {
      // A source whose length is taken at the start reads to that length only.
      if (f.fault == kReadError && !w.bReadsToTheEnd) continue;
      for (bool bExisting : {false, true}) {
        SCOPED_TRACE(std::string(w.name) + ", " + f.what + (bExisting ? ", over an existing file" : ""));
        fs::remove_all(SourcePath(""));
        fs::remove_all(OutPath(""));
        fs::create_directories(SourcePath(""));
        fs::create_directories(OutPath(""));
        const size_t nTold = Messages().size();
        if (bExisting) bftest::WriteFileBytes(OutPath(w.output), kOldBytes);
        m_settings.output.strName = w.outputName;
        std::vector<CString> names = Prepare(f.fault, w.bEachFile);

        if (f.fault == kDiskFull) {
          writertest::WithFileSizeLimit(100000, [&] { w.run(m_settings, m_job, names); });
        } else if (f.fault == kShrinks) {
          const std::string bad = SourcePath("bad");
          writer::CSourceReader::SetSizedHook(&ShrinkBad, const_cast<std::string*>(&bad));
          w.run(m_settings, m_job, names);
          writer::CSourceReader::SetSizedHook(NULL, NULL);
        } else {
          w.run(m_settings, m_job, names);
        }

        const std::vector<std::string> all = Messages();
        const std::vector<std::string> messages(all.begin() + nTold, all.end());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(f.told), std::string::npos) << messages[0];
        // A per-file writer opens its source before it makes anything.
        const bool bBegun = !w.bEachFile || f.fault == kReadError || f.fault == kShrinks || f.fault == kDiskFull;
        const std::string& text = messages[0];
        const bool bToldDiscarded =
            text.size() >= strlen(kDiscarded) && text.compare(text.size() - strlen(kDiscarded), std::string::npos,
                                                              kDiscarded) == 0;
        EXPECT_EQ(bToldDiscarded, bBegun) << text;
        if (bExisting) {
          EXPECT_EQ(writertest::FilesUnder(OutPath("")), std::set<std::string>{w.output});
          EXPECT_EQ(bftest::ReadFileBytes(OutPath(w.output)), kOldBytes);
        } else {
          EXPECT_TRUE(writertest::FilesUnder(OutPath("")).empty());
        }
      }
    }
  }
}

}  // namespace
