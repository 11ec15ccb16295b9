// The automatic folder's name, made from the archive's name, is a name of one level
// like any entry's. An archive named "...zip" would give "..", and "..1.zip" with
// the trailing digits stripped would too: no reader ever extracts into the output
// folder's parent. Stripping that leaves no name gives way to the unstripped name;
// where that is no name either, the run refuses the archive with the log line that
// refuses an entry's path, and writes nothing.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "LzhReaderArchive.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TarTestArchive.h"
#include "ZipTestArchive.h"
#include "cab/UnCab.h"
#include "gca/UnGca.h"
#include "lzh/UnLzh.h"
#include "rar/UnRar.h"
#include "tar/UnBz2.h"
#include "tar/UnGzip.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"
#include "zip/UnZip.h"

namespace {

std::string Tar() {
  tartest::Entry e;
  e.name = "a.txt";
  e.data = "a";
  e.mode = 0644;
  return tartest::Member(e) + tartest::End();
}

std::string Fixture(const char* rel) { return bftest::ReadFileBytes(bftest::FixturePath(rel)); }

class AutoFolderNameTest : public ReaderTest {
protected:
  struct Reader {
    const char* extension;
    std::string bytes;  // a small archive of the format
    std::function<CString(const std::string&)> run;
  };

  // Every reader, each with an archive of its format.
  std::vector<Reader> Readers() {
    return {
        {".zip", ziptest::MakeZip({ziptest::Stored("a.txt", "a")}), [this](auto n) { return RunAll<CUnZip>(n); }},
        {".lzh", lzhreader::MakeArchive({lzhreader::Stored(2, "a.txt", "a")}),
         [this](auto n) { return RunAll<CUnLzh>(n); }},
        {".tar", Tar(), [this](auto n) { return RunAll<CUnTar>(n); }},
        {".tgz", tartest::Gzip(Tar()), [this](auto n) { return RunAll<CUnTgz>(n); }},
        {".tar.gz", tartest::Gzip(Tar()), [this](auto n) { return RunAll<CUnTgz>(n); }},
        {".tbz", tartest::Bzip2(Tar()), [this](auto n) { return RunAll<CUnTbz>(n); }},
        {".cab", Fixture("cab/normal_2files_2folders.cab"), [this](auto n) { return RunAll<CUnCab>(n); }},
        {".rar", Fixture("rar/rar5_stored.rar"), [this](auto n) { return RunAll<CUnRar>(n); }},
        {".gca", Fixture("gca/normal.gca"), [this](auto n) { return RunAll<CUnGca>(n); }},
        {".gz", tartest::Gzip("a"), [this](auto n) { return RunAll<CUnGzip>(n); }},
        {".bz2", tartest::Bzip2("a"), [this](auto n) { return RunAll<CUnBz2>(n); }},
        {".b64", Fixture("base64/license_base64.uu"), [this](auto n) { return RunAll<CUnBase64>(n); }},
        {".uu", Fixture("uue/basic_zip.uu"), [this](auto n) { return RunAll<CUnUue>(n); }},
        {".xxe", Fixture("xxe/sample_zip.xxe"), [this](auto n) { return RunAll<CUnXxe>(n); }},
        {".hqx", Fixture("binhex/sample_zip.hqx"), [this](auto n) { return RunAll<CUnBinHex>(n); }},
    };
  }

  void SetUp() override {
    ReaderTest::SetUp();
    // Every archive goes into a folder of its name, whatever it holds.
    m_settings.m_bOneFolderCheck = FALSE;
  }
};

TEST_F(AutoFolderNameTest, AnArchiveWhoseNameGivesNoFolderNameIsRefusedByEveryReader) {
  for (const Reader& reader : Readers()) {
    for (const std::string stem : {"..", "."}) {
      // The name without its extension is ".." or ".": "...zip", "..zip".
      const std::string name = stem + "." + std::string(reader.extension).substr(1);
      SCOPED_TRACE(name);
      bftest::Script script;
      m_job.m_context.log.Clear();
      WriteArchive(name, reader.bytes);
      EXPECT_EQ(reader.run(name), "");
      EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->" + name + "\r\n");
      EXPECT_TRUE(Logged());
      EXPECT_EQ(FilesUnder(m_dir.Posix()), (std::set<std::string>{"src/", "src/" + name, "out/"}));
      EXPECT_TRUE(script.MessageBoxes().empty());
      std::filesystem::remove(SrcPath(name));
    }
  }
}

TEST_F(AutoFolderNameTest, StrippedDigitsThatLeaveNoNameGiveWayToTheUnstrippedName) {
  m_settings.m_bTailDegit = TRUE;
  for (const Reader& reader : Readers()) {
    const std::string ext = reader.extension;
    // One file inside a compressed file, and ".tar.gz" taken off before the folder
    // name's own extension, leave "." of "..1".
    if (ext == ".gz" || ext == ".bz2" || ext == ".tar.gz") continue;
    const std::string name = "..1" + ext;
    SCOPED_TRACE(name);
    m_job.m_context.log.Clear();
    WriteArchive(name, reader.bytes);
    EXPECT_EQ(std::string(reader.run(name)), OutWin("..1") + "\\");
    EXPECT_EQ(Log(), "");
    std::set<std::string> outside;
    for (const std::string& file : FilesUnder(m_dir.Posix()))
      if (file.rfind("out/..1/", 0) != 0) outside.insert(file);
    EXPECT_EQ(outside, (std::set<std::string>{"out/", "src/", "src/" + name}));
    EXPECT_GT(FilesUnder(OutPath("..1")).size(), 0u);
    std::filesystem::remove(SrcPath(name));
    std::filesystem::remove_all(OutPath("..1"));
  }
}

TEST_F(AutoFolderNameTest, SelectedEntriesOfSuchAnArchiveAreRefusedToo) {
  m_settings.m_bUnitUnCompressNotFolder = FALSE;
  m_settings.m_bUnitUnCompressAfterOpen = FALSE;
  WriteArchive("...zip", ziptest::MakeZip({ziptest::Stored("a.txt", "a"), ziptest::Stored("b.txt", "b")}));
  EXPECT_EQ(RunSelected<CUnZip>("...zip", {"a.txt", "b.txt"}), "");
  EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->...zip\r\n");
  EXPECT_EQ(FilesUnder(m_dir.Posix()), (std::set<std::string>{"src/", "src/...zip", "out/"}));
}

}  // namespace
