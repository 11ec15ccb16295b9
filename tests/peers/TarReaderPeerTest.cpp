// Archives and compressed files made by GNU tar (gnu and pax formats), bsdtar, gzip
// and bzip2 come out of our readers with the same names and bytes as what they were
// made from: long names, Japanese names, empty folders and empty files.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "../extract/TarTestArchive.h"
#include "PeerArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "tar/UnBz2.h"
#include "tar/UnGzip.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"

namespace fs = std::filesystem;
using bftest::FileTree;
using bftest::Quote;
using bftest::RunQuiet;

namespace {


// The 134-byte file name alone is longer than a ustar header's 100-byte name field. The full path
// "./" + 120 + "/" + 134 is 257 bytes, so every peer has to use its long-name form.
const std::string kLongFolder = std::string(120, 'f');
const std::string kLongFile = std::string(130, 'g') + ".txt";
// The name is 17 characters long but 51 bytes in UTF-8.
const std::string kJapanese = "日本語のとても長いフォルダ名前です";

// Builds the tree each peer archives: 150000 and 300000 bytes are not multiples of 512, so the
// last block is padded; 4096 bytes is exactly 8 blocks; the tree also holds an empty file and
// nested empty folders.
void MakeSource(const std::string& root) {
  bftest::WriteFileBytes(root + "/plain.txt", tartest::Text(150000));
  bftest::WriteFileBytes(root + "/data.bin", tartest::Noise(300000, 3));
  bftest::WriteFileBytes(root + "/exact.bin", tartest::Noise(4096, 5));
  bftest::WriteFileBytes(root + "/empty.txt", "");
  fs::create_directories(root + "/emptydir/inner");
  bftest::WriteFileBytes(root + "/" + kLongFolder + "/" + kLongFile, "long\n");
  bftest::WriteFileBytes(root + "/" + kJapanese + "/ファイル名.txt", tartest::Text(3000, 2));
  bftest::WriteFileBytes(root + "/sub/deep/file.txt", "deep\n");
}

struct PeerCase {
  const char* tool;
  const char* label;
  const char* command;  // %A: the archive; run inside the source folder
  const char* archive;
  int kind;  // 0 TAR, 1 TGZ, 2 TBZ
};

class TarReaderPeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(TarReaderPeerTest, ExtractsByteForByteWithNamesIntact) {
  const PeerCase& c = GetParam();
  ASSERT_TRUE(bftest::NeedTool(c.tool));
  peerreader::PeerArchive peer;
  ASSERT_TRUE(peer.Make(MakeSource, c.command, c.archive));
  // This is set before Extract reads the settings.
  peer.settings.m_bOneFolderCheck = FALSE;
  // The inner cast gives both branches the type CUnTar*, so one owning pointer can hold any of the
  // three readers.
  std::unique_ptr<CUnTar> reader(c.kind == 0 ? new CUnTar() : c.kind == 1 ? static_cast<CUnTar*>(new CUnTgz())
                                                                          : new CUnTbz());
  peer.Extract(*reader, c.archive);
  peer.ExpectWhole();

  // The listing names the same entries.
  const auto expected = FileTree(peer.dir.PosixPath("src"));
  TarListing listing;
  ASSERT_TRUE(reader->ListArchive(
      bftest::WinPathOf(peer.dir.PosixPath(std::string("archives/") + c.archive)).c_str(), listing));
  for (const auto& entry : listing.entries) {
    // Mid(1) drops the one-character prefix the listing puts before each path.
    std::string name(entry.strName.Mid(1));
    // Archives made from "." name their entries "./x". The root "./" becomes empty and is skipped
    // below.
    if (name.rfind("./", 0) == 0) name = name.substr(2);
    if (!name.empty()) {
      // Every listed name must exist in the source tree. Source entries missing from the listing
      // are left to ExpectWhole's check of the extracted files.
      EXPECT_EQ(expected.count(name), 1u) << name;
    }
  }
}

// "%A" stands for the archive. The "*" case names the top-level entries directly, without "./".
// The gzip and bzip2 cases are read by the TGZ and TBZ readers.
INSTANTIATE_TEST_SUITE_P(
    Peers, TarReaderPeerTest,
    ::testing::Values(PeerCase{"tar", "GnuTarGnu", "tar --format=gnu -cf %A .", "peer.tar", 0},
                      PeerCase{"tar", "GnuTarPax", "tar --format=pax -cf %A .", "peer.tar", 0},
                      PeerCase{"tar", "GnuTarNamedFiles", "tar -cf %A *", "peer.tar", 0},
                      PeerCase{"tar", "GnuTarGzip", "tar -czf %A .", "peer.tar.gz", 1},
                      PeerCase{"tar", "GnuTarBzip2", "tar -cjf %A .", "peer.tar.bz2", 2},
                      PeerCase{"tar", "GnuTarPaxGzip", "tar --format=pax -czf %A .", "peer.tgz", 1},
                      PeerCase{"bsdtar", "Bsdtar", "bsdtar -cf %A .", "peer.tar", 0},
                      PeerCase{"bsdtar", "BsdtarPax", "bsdtar --format pax -cf %A .", "peer.tar", 0},
                      PeerCase{"bsdtar", "BsdtarGnu", "bsdtar --format gnutar -cf %A .", "peer.tar", 0},
                      PeerCase{"bsdtar", "BsdtarGzip", "bsdtar -czf %A .", "peer.tgz", 1},
                      PeerCase{"bsdtar", "BsdtarBzip2", "bsdtar -cjf %A .", "peer.tbz", 2}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.label); });

// Holds single archives or compressed files in src and extracts them straight into out.
class SingleFilePeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(m_dir.PosixPath("src"));
    fs::create_directories(m_dir.PosixPath("out"));
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("src")) + "\\").c_str();
    m_settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
    // With the automatic folder off, output paths are relative to out itself, which is what Out()
    // builds.
    m_settings.m_bUnCompressAutoFolder = FALSE;
  }

  // Each call uses a fresh reader but the same m_job, so the log collects messages from every call
  // until it is cleared.
  template <class TReader>
  void Extract(const std::string& name) {
    TReader reader;
    reader.ExtractAll(bftest::WholeRequestFor(m_settings, name.c_str()), m_job.m_context);
  }

  std::string Src(const std::string& rel) { return m_dir.PosixPath("src/" + rel); }
  std::string Out(const std::string& rel) { return m_dir.PosixPath("out/" + rel); }

  bftest::TempDir m_dir;
  bftest::JobSettings m_settings;
  CArchiveJob m_job;
};

// Each archive must first be read with exit 0 by the peers listed for it. Then our reader must
// extract the expected file with an empty log.
TEST_F(SingleFilePeerTest, TarArchivesThePeersReadSilentlyComeOutSilently) {
  // A pax header of megabytes (a comment and an extended attribute, as Python's
  // tarfile writes them), and an archive that stops after its last entry's padding.
  ASSERT_TRUE(bftest::NeedTool("python3"));
  ASSERT_TRUE(bftest::NeedTool("tar"));
  ASSERT_TRUE(bftest::NeedTool("bsdtar"));
  // Each of the two pax records holds 2 << 20 = 2097152 characters, so the extended header exceeds
  // 4 MiB.
  const std::string script =
      "import io, sys, tarfile\n"
      "data = b'named by pax'\n"
      "info = tarfile.TarInfo('inside/' + 'n' * 120 + '.txt')\n"
      "info.size = len(data)\n"
      "info.pax_headers = {'comment': 'c' * (2 << 20), 'SCHILY.xattr.user.big': 'x' * (2 << 20)}\n"
      "with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:\n"
      "    t.addfile(info, io.BytesIO(data))\n";
  bftest::WriteFileBytes(Src("make.py"), script);
  ASSERT_EQ(RunQuiet("cd " + Quote(Src("")) + " && python3 make.py bigpax.tar"), 0);
  const auto member = [](const std::string& name, const std::string& data) {
    tartest::Entry e;
    e.name = name;
    e.data = data;
    return tartest::Member(e);
  };
  bftest::WriteFileBytes(Src("noend.tar"), member("inside/one.txt", "one") + member("inside/two.txt", "two"));
  const struct {
    const char* archive;
    std::string file;
    const char* data;
    std::vector<const char*> peers;  // those that read it with exit 0
  } cases[] = {
      // bsdtar 3.6 refuses any pax header over 1 MiB ("Special header too large").
      {"bigpax.tar", "inside/" + std::string(120, 'n') + ".txt", "named by pax", {"tar -xf"}},
      {"noend.tar", "inside/two.txt", "two", {"tar -xf", "bsdtar -xf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    for (const char* peer : c.peers) {
      // Each peer gets its own folder, named from the first three letters of its command; "bsdtar
      // -xf" on noend.tar gives "peer-noend.tar-bsd".
      const std::string into = Src(std::string("peer-") + c.archive + "-" + std::string(peer).substr(0, 3));
      fs::create_directories(into);
      EXPECT_EQ(RunQuiet(std::string(peer) + " " + Quote(Src(c.archive)) + " -C " + Quote(into)), 0) << peer;
    }
    m_job.m_context.log.Clear();
    Extract<CUnTar>(c.archive);
    EXPECT_EQ(bftest::ReadFileBytes(Out(c.file)), c.data);
    EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "");
  }
}

TEST_F(SingleFilePeerTest, GzipFilesComeOutWhole) {
  ASSERT_TRUE(bftest::NeedTool("gzip"));
  const std::string text = tartest::Text(2000000), noise = tartest::Noise(500000);
  bftest::WriteFileBytes(Src("日本語.txt"), text);
  bftest::WriteFileBytes(Src("b.bin"), noise);
  // gzip keeps the name; -n leaves it out; cat joins members.
  ASSERT_EQ(RunQuiet("cd " + Quote(Src("")) + " && gzip -c 日本語.txt > stored.gz && gzip -n -9 -c b.bin > plain.gz && "
                    "gzip -n -1 -c b.bin > joined.gz && gzip -c 日本語.txt >> joined.gz"),
            0);
  // stored.gz keeps its original name and becomes 日本語.txt. plain.gz has no name, so it takes the
  // archive's name without ".gz". joined.gz holds two members and must come out as their
  // concatenation.
  Extract<CUnGzip>("stored.gz");
  Extract<CUnGzip>("plain.gz");
  Extract<CUnGzip>("joined.gz");
  EXPECT_TRUE(bftest::ReadFileBytes(Out("日本語.txt")) == text);
  EXPECT_TRUE(bftest::ReadFileBytes(Out("plain")) == noise);
  EXPECT_TRUE(bftest::ReadFileBytes(Out("joined")) == noise + text);
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "");
}

TEST_F(SingleFilePeerTest, Bzip2FilesComeOutWhole) {
  ASSERT_TRUE(bftest::NeedTool("bzip2"));
  const std::string text = tartest::Text(3000000), noise = tartest::Noise(400000);
  bftest::WriteFileBytes(Src("t.txt"), text);
  bftest::WriteFileBytes(Src("n.bin"), noise);
  ASSERT_EQ(RunQuiet("cd " + Quote(Src("")) + " && bzip2 -k t.txt && bzip2 -1 -c n.bin > joined.bz2 && "
                    "bzip2 -c t.txt >> joined.bz2"),
            0);
  // bzip2 -k keeps t.txt and writes t.txt.bz2. joined.bz2 holds two streams, noise then text,
  // which must come out concatenated.
  Extract<CUnBz2>("t.txt.bz2");
  Extract<CUnBz2>("joined.bz2");
  EXPECT_TRUE(bftest::ReadFileBytes(Out("t.txt")) == text);
  EXPECT_TRUE(bftest::ReadFileBytes(Out("joined")) == noise + text);
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "");
}

TEST_F(SingleFilePeerTest, WhatGzipCallsDamagedWeLogToo) {
  ASSERT_TRUE(bftest::NeedTool("gzip"));
  bftest::WriteFileBytes(Src("a.txt"), tartest::Text(200000));
  // Only the first 5000 bytes are kept, so the stream ends partway through the deflate data and
  // has no trailer.
  ASSERT_EQ(RunQuiet("cd " + Quote(Src("")) + " && gzip -n -c a.txt | head -c 5000 > cut.gz"), 0);
  // This confirms that gzip itself rejects the file before checking our reader.
  EXPECT_NE(RunQuiet("gzip -t " + Quote(Src("cut.gz"))), 0);
  Extract<CUnGzip>("cut.gz");
  // No partial output file may be left behind.
  EXPECT_FALSE(fs::exists(Out("cut")));
  // Exactly one log line is written, naming the damaged archive and ending in CRLF.
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[書庫破損]->cut.gz\r\n");
}

}  // namespace
