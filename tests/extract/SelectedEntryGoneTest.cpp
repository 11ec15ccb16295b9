// A selected-entry run over an archive that changed on disk after it was listed: the
// names the view still shows but the archive no longer holds are not written, and
// each is logged as damage, so that the run fails instead of ending as a success.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GcaTestEncoder.h"
#include "LzhReaderArchive.h"
#include "ReaderTest.h"
#include "TarTestArchive.h"
#include "ZipTestArchive.h"
#include "../codecs/TextDecoderTesting.h"
#include "cab/UnCab.h"
#include "gca/UnGca.h"
#include "lzh/UnLzh.h"
#include "tar/UnGzip.h"
#include "tar/UnTar.h"
#include "text/UnBase64.h"
#include "zip/UnZip.h"

namespace {

class SelectedEntryGoneTest : public ReaderTest {
protected:
  void SetUp() override {
    ReaderTest::SetUp();
    m_settings.m_bUnitUnCompressAutoFolder = FALSE;
  }
};

gcatest::Bytes BytesOf(const std::string& s) { return gcatest::Bytes(s.begin(), s.end()); }

std::string TarFile(const std::string& name, const std::string& data) {
  tartest::Entry e;
  e.name = name;
  e.data = data;
  return tartest::Member(e);
}

std::string Base64Text(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text;
  for (const auto& f : files)
    text += "begin-base64 644 " + f.first + "\r\n" + texttest::Wrapped(texttest::Base64Of(f.second)) + "====\r\n";
  return text;
}

TEST_F(SelectedEntryGoneTest, SelectedNamesTheReplacedArchiveLacksAreLoggedAsDamageAndFailTheRun) {
  // The view listed an archive holding a.txt and b.txt (hello.c and gone.c for the
  // cabinet, b.txt alone for gzip's one file); what lies on disk at the run holds a.txt
  // and c.txt instead.
  using Run = std::function<void(const std::string&, std::vector<CString>)>;
  const gcatest::Bytes gca =
      gcatest::WriteArchive({{"a.txt", BytesOf("a")}, {"c.txt", BytesOf("c")}}, gcatest::ArchiveOptions());
  const struct {
    const char* format;
    std::string archive;
    std::string bytes;
    std::vector<CString> chosen;
    Run run;
    std::set<std::string> written;
    std::string log;
  } cases[] = {
      {"zip", "gone.zip", ziptest::MakeZip({ziptest::Stored("a.txt", "a"), ziptest::Deflated("c.txt", "c")}),
       {"a.txt", "b.txt"}, [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnZip>(n, c); },
       {"a.txt"}, "[書庫破損]->b.txt\r\n"},
      {"lzh", "gone.lzh",
       lzhreader::MakeArchive({lzhreader::Stored(2, "a.txt", "a"), lzhreader::Stored(2, "c.txt", "c")}),
       {"a.txt", "b.txt"}, [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnLzh>(n, c); },
       {"a.txt"}, "[書庫破損]->b.txt\r\n"},
      {"tar", "gone.tar",
       TarFile("a.txt", "a") + TarFile("c.txt", "c") + tartest::End(), {"a.txt", "b.txt"},
       [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnTar>(n, c); }, {"a.txt"},
       "[書庫破損]->b.txt\r\n"},
      {"gca", "gone.gca", std::string(gca.begin(), gca.end()), {"a.txt", "b.txt"},
       [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnGca>(n, c); }, {"a.txt"},
       "[書庫破損]->b.txt\r\n"},
      {"cab", "gone.cab", bftest::ReadFileBytes(bftest::FixturePath("cab/normal_2files_1folder.cab")),
       {"hello.c", "gone.c"}, [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnCab>(n, c); },
       {"hello.c"}, "[書庫破損]->gone.c\r\n"},
      {"base64", "gone.b64", Base64Text({{"a.txt", "a"}, {"c.txt", "c"}}), {"a.txt", "b.txt"},
       [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnBase64>(n, c); }, {"gone/", "gone/a.txt"},
       "[書庫破損]->b.txt\r\n"},
      {"gzip", "gone.gz", tartest::Gzip("a", "a.txt"), {"b.txt"},
       [this](const std::string& n, std::vector<CString> c) { RunSelected<CUnGzip>(n, c); }, {},
       "[書庫破損]->b.txt\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    WriteArchive(c.archive, c.bytes);
    c.run(c.archive, c.chosen);
    EXPECT_EQ(FilesUnder(OutPath("")), c.written);
    EXPECT_EQ(Log(), c.log);
    EXPECT_TRUE(Logged());
  }
}

}  // namespace
