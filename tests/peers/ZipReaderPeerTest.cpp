// Archives made by zip, 7zz and bsdtar, stored, deflated and encrypted, come out of
// our ZIP reader with the same names and bytes as the folder they were made from.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "../extract/ReaderRun.h"
#include "../extract/ZipTestArchive.h"
#include "PeerArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "zip/UnZip.h"
#include "resource.h"

namespace fs = std::filesystem;
using bftest::FileTree;
using bftest::Quote;
using bftest::RunQuiet;
using ziptest::Deflated;
using ziptest::Stored;

namespace {

// The folder the archives are made of: text, incompressible bytes, an empty file, an
// empty folder, nested folders and Japanese names.
void MakeSource(const std::string& root) {
  bftest::WriteFileBytes(root + "/plain.txt", ziptest::Text(120000));
  bftest::WriteFileBytes(root + "/data.bin", ziptest::Noise(200000, 3));
  bftest::WriteFileBytes(root + "/empty.txt", "");
  fs::create_directories(root + "/emptydir");
  bftest::WriteFileBytes(root + "/sub/deep/file.txt", "deep\n");
  bftest::WriteFileBytes(root + "/日本語/ファイル.txt", ziptest::Text(3000));
}

// A tree deeper than Windows paths go, and names with characters Windows refuses, as
// "zip -r" stores them: each file comes out under its own whole name.
TEST(ZipReaderPeer, DeepTreesAndOddNamesFromZipComeOutWhole) {
  ASSERT_TRUE(bftest::NeedTool("zip"));
  bftest::TempDir dir;
  const std::string src = dir.PosixPath("src");
  std::string deep;
  for (int i = 0; i < 131; ++i) deep += "d/";
  bftest::WriteFileBytes(src + "/" + deep + "d", "deepest");
  bftest::WriteFileBytes(src + "/" + deep + "e.txt", "beside");
  bftest::WriteFileBytes(src + "/q?/a*b|c.txt", "odd");
  fs::create_directories(dir.PosixPath("out"));
  ASSERT_EQ(RunQuiet("cd " + Quote(src) + " && zip -r -q " + Quote(dir.PosixPath("deep.zip")) + " ."), 0);

  EXPECT_EQ(readertest::ExtractAllInto<CUnZip>(dir.Posix(), "deep.zip", dir.PosixPath("out")), "");
  EXPECT_TRUE(FileTree(dir.PosixPath("out/deep")) == FileTree(src));
  EXPECT_EQ(bftest::ReadFileBytes(dir.PosixPath("out/deep/" + deep + "d")), "deepest");
}

// A first entry that 7zz packs with bzip2, and a stored one zip adds: the archive is
// taken for ZIP and read, the entry of the method the reader lacks refused alone.
TEST(ZipReaderPeer, AnEntryOfAnUnknownMethodIsRefusedAloneAndTheRestRead) {
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  ASSERT_TRUE(bftest::NeedTool("zip"));
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("src/packed.txt"), ziptest::Text(5000));
  bftest::WriteFileBytes(dir.PosixPath("src/stored.txt"), "stored\n");
  fs::create_directories(dir.PosixPath("out"));
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.PosixPath("src")) + " && 7zz a -bd -tzip -mm=BZip2 ../mixed.zip packed.txt && zip -q -0 ../mixed.zip stored.txt"), 0);

  EXPECT_EQ(readertest::ExtractAllInto<CUnZip>(dir.Posix(), "mixed.zip", dir.PosixPath("out"), true),
            "[未対応の圧縮形式]->packed.txt\r\n");
  EXPECT_EQ(bftest::ReadFileBytes(dir.PosixPath("out/mixed/stored.txt")), "stored\n");
  EXPECT_FALSE(fs::exists(dir.PosixPath("out/mixed/packed.txt")));
}

struct PeerCase {
  const char* tool;
  const char* label;
  const char* command;  // %A: the archive; run inside the source folder
  const char* password;
};

class ZipReaderPeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(ZipReaderPeerTest, ExtractsByteForByteWithNamesIntact) {
  const PeerCase& c = GetParam();
  ASSERT_TRUE(bftest::NeedTool(c.tool));
  peerreader::PeerArchive peer;
  ASSERT_TRUE(peer.Make(MakeSource, c.command, "peer.zip"));

  bftest::Script script;
  if (*c.password) {
    const std::string password = c.password;
    script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [password](HWND d) {
      bftest::SetText(d, IDC_PASSWORD, password.c_str());
      bftest::Click(d, IDOK);
    });
  }
  CUnZip reader;
  peer.Extract(reader, "peer.zip");
  peer.ExpectWhole();
}

INSTANTIATE_TEST_SUITE_P(
    Peers, ZipReaderPeerTest,
    ::testing::Values(PeerCase{"zip", "ZipDeflate", "zip -r -q %A .", ""},
                      PeerCase{"zip", "ZipStored", "zip -r -q -0 %A .", ""},
                      PeerCase{"zip", "ZipEncrypted", "zip -r -q -P s3cret %A .", "s3cret"},
                      PeerCase{"zip", "ZipStreamed", "zip -r -q - . > %A", ""},
                      PeerCase{"7zz", "SevenZipDeflate", "7zz a -tzip %A .", ""},
                      PeerCase{"7zz", "SevenZipStored", "7zz a -tzip -mm=Copy %A .", ""},
                      PeerCase{"7zz", "SevenZipEncrypted", "7zz a -tzip -mem=ZipCrypto -ps3cret %A .", "s3cret"},
                      PeerCase{"bsdtar", "BsdtarDeflate", "bsdtar --format zip -cf %A .", ""},
                      PeerCase{"bsdtar", "BsdtarStored", "bsdtar --format zip --options zip:compression=store -cf %A .", ""},
                      PeerCase{"bsdtar", "BsdtarEncrypted",
                               "bsdtar --format zip --options zip:encryption=zipcrypt --passphrase s3cret -cf %A .",
                               "s3cret"}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.label); });

// Archives whose local headers say less than their directory, or whose bytes around
// the entries are not entries: ours extract as 7zz extracts them.
TEST(ZipReaderPeer, ArchivesWhoseDirectoryAloneTellsTheirEntriesComeOutAs7zzGivesThem) {
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  ASSERT_TRUE(bftest::NeedTool("python3"));
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("archives"));
  // Python's zipfile writing to a pipe gives every entry, stored ones too, a data
  // descriptor and a local header of zero sizes and CRC.
  const std::string streamed =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.stdout.buffer, \"w\") as z:\n"
      "    z.writestr(\"stored.txt\", b\"stored line\\n\" * 300, zipfile.ZIP_STORED)\n"
      "    z.writestr(\"deflated.txt\", b\"deflated line\\n\" * 900, zipfile.ZIP_DEFLATED)\n"
      "    z.writestr(\"empty.txt\", b\"\", zipfile.ZIP_STORED)\n"
      "    z.writestr(\"sub/\", b\"\")\n"
      "    z.writestr(\"sub/zero.txt\", b\"\\0\" * 64, zipfile.ZIP_STORED)\n";
  const std::string commented =
      "import io, sys, zipfile\n"
      "inner = io.BytesIO()\n"
      "with zipfile.ZipFile(inner, \"w\") as z:\n"
      "    z.writestr(\"phantom.txt\", b\"not an entry of the outer archive\")\n"
      "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
      "    z.writestr(\"real.txt\", b\"real\")\n"
      "    z.comment = inner.getvalue()\n";
  ASSERT_EQ(RunQuiet("python3 -c " + Quote(streamed) + " | cat > " + Quote(dir.PosixPath("archives/streamed.zip"))), 0);
  ASSERT_EQ(RunQuiet("python3 -c " + Quote(commented) + " " + Quote(dir.PosixPath("archives/commented.zip"))), 0);
  const std::string text = ziptest::Text(20000);
  bftest::WriteFileBytes(
      dir.PosixPath("archives/app.apk"),
      ziptest::MakeZip({Deflated("AndroidManifest.xml", text), Stored("res/raw/a.bin", "raw")}, true, ziptest::Filler(6)));
  bftest::WriteFileBytes(dir.PosixPath("archives/empty.zip"), "PK\x05\x06" + std::string(18, '\0'));
  // A folder made on MS-DOS, marked by its attribute alone.
  ziptest::Entry folder = Stored("def", "");
  folder.attributes = 0x10;
  bftest::WriteFileBytes(dir.PosixPath("archives/dosfolder.zip"),
                         ziptest::MakeZip({folder, Stored("def/foo", "foo"), Stored("after.txt", "after")}));

  auto tree = [](const std::string& posix) {
    return fs::exists(posix) ? FileTree(posix) : std::map<std::string, std::string>();
  };
  for (const char* name : {"streamed.zip", "commented.zip", "app.apk", "empty.zip", "dosfolder.zip"}) {
    SCOPED_TRACE(name);
    const std::string stem = std::string(name).substr(0, strlen(name) - 4);
    ASSERT_EQ(RunQuiet("7zz x -y -bd -o" + Quote(dir.PosixPath("peer/" + stem)) + " " +
                       Quote(dir.PosixPath(std::string("archives/") + name))),
              0);
    std::map<std::string, std::string> expected = tree(dir.PosixPath("peer/" + stem));
    // 7zz names a local header without a name after the archive, listed or not.
    if (stem == "app") {
      EXPECT_EQ(expected.erase("app"), 1u);
    }
    fs::create_directories(dir.PosixPath("out"));
    EXPECT_EQ(readertest::ExtractAllInto<CUnZip>(dir.PosixPath("archives"), name, dir.PosixPath("out"), true), "");
    EXPECT_EQ(tree(dir.PosixPath("out/" + stem)), expected);
  }
  EXPECT_FALSE(fs::exists(dir.PosixPath("out/empty")));
}

TEST(ZipReaderPeer, Cp932NamesFromZipComeOutAsTheirCharacters) {
  // Info-ZIP keeps a name's bytes as they are on disk: a CP932 name stays CP932.
  ASSERT_TRUE(bftest::NeedTool("zip"));
  bftest::TempDir dir;
  const std::string src = dir.PosixPath("src");
  fs::create_directories(src);
  bftest::WriteFileBytes(src + "/\x95\x5C.txt", "hyou");               // 表.txt
  bftest::WriteFileBytes(src + "/\x8A\xBF\x8E\x9A/\x83\x65.txt", "te");  // 漢字/テ.txt
  fs::create_directories(dir.PosixPath("out"));
  ASSERT_EQ(RunQuiet("cd " + Quote(src) + " && zip -r -q " + Quote(dir.PosixPath("cp932.zip")) + " ."), 0);

  readertest::ExtractAllInto<CUnZip>(dir.Posix(), "cp932.zip", dir.PosixPath("out"));
  EXPECT_EQ(FileTree(dir.PosixPath("out/cp932")),
            (std::map<std::string, std::string>{{"表.txt", "hyou"}, {"漢字/", ""}, {"漢字/テ.txt", "te"}}));
}

}  // namespace
