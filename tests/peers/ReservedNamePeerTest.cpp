// Names holding characters a Windows name cannot hold (: * ? " < > | and, where only
// '/' parts the levels, \) go into our ZIP, TAR, LZH and CAB archives as themselves:
// bsdtar, GNU tar, 7-Zip, Python's zipfile, lhasa and cabextract take out files of
// those very names. Archives Info-ZIP, 7-Zip, bsdtar, jlha and gcab make of such
// files come out of our readers under the same names. And names that are not UTF-8
// on the disk go into ZIP archives in code page 932 or not at all, never labelled
// as what they are not.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../compress/WriterTestFixture.h"
#include "PeerArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "cab/CabCompress.h"
#include "cab/UnCab.h"
#include "lzh/LzhCompress.h"
#include "lzh/UnLzh.h"
#include "tar/TarCompress.h"
#include "tar/UnTar.h"
#include "win/paths.h"
#include "zip/UnZip.h"
#include "zip/ZipCompress.h"

namespace fs = std::filesystem;
using bftest::Quote;

namespace {

// Not "a:b.txt": bsdtar takes a letter and a colon at the start for a drive and
// drops them.
const std::vector<std::string> kNames = {"ab:c.txt", "q?.txt", "s*t.txt", "say \"hi\".txt", "a<b>c.txt", "p|q.txt"};
const std::string kBackslashName = "back\\slash.txt";

std::map<std::string, std::string> TreeOf(const std::vector<std::string>& names) {
  std::map<std::string, std::string> tree;
  for (const std::string& name : names) tree[name] = "bytes of " + name;
  return tree;
}

class ReservedNamePeerTest : public writertest::WriterTest {
protected:
  // Files of the names, and an archive of them made by the writer into out/.
  template <class TWriter>
  std::string Write(TWriter& writer, const std::vector<std::string>& names, const std::string& archive) {
    std::vector<CString> sources;
    for (const auto& [name, bytes] : TreeOf(names)) {
      Source(name, bytes);
      sources.push_back(bfwin::PosixNameToWin(name).c_str());
    }
    m_settings.output.strName = archive.c_str();
    Flags(writer).CompressAll(&m_settings, sources.data(), static_cast<int>(sources.size()), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    return OutPath(archive);
  }

  // What a peer's command (%A the archive, %O the folder) takes out of the archive.
  std::map<std::string, std::string> PeerExtracts(const std::string& command, const std::string& archive,
                                                  const std::string& folder) {
    const std::string out = m_dir.PosixPath(folder);
    fs::create_directories(out);
    std::string line = command;
    line.replace(line.find("%A"), 2, Quote(archive));
    line.replace(line.find("%O"), 2, Quote(out));
    std::string output;
    EXPECT_EQ(bftest::RunTool(line, &output), 0) << line << "\n" << output;
    return bftest::FileTree(out);
  }
};

TEST_F(ReservedNamePeerTest, OurZipIsTakenOutUnderTheRealNamesByBsdtar7zzAndPython) {
  for (const char* tool : {"bsdtar", "7zz", "python3"}) ASSERT_TRUE(bftest::NeedTool(tool));
  CZipCompress writer;
  const std::string archive = Write(writer, kNames, "names.zip");
  const auto expected = TreeOf(kNames);
  bftest::ExpectSameTree(expected, PeerExtracts("bsdtar -xf %A -C %O", archive, "bsdtar"));
  bftest::ExpectSameTree(expected, PeerExtracts("7zz x -y -o%O %A", archive, "7zz"));
  bftest::ExpectSameTree(
      expected, PeerExtracts("python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' %A %O",
                             archive, "python"));
}

TEST_F(ReservedNamePeerTest, OurTarIsTakenOutUnderTheRealNamesByBsdtarAndGnuTar) {
  for (const char* tool : {"bsdtar", "tar"}) ASSERT_TRUE(bftest::NeedTool(tool));
  std::vector<std::string> names = kNames;
  names.push_back(kBackslashName);  // only '/' parts a TAR name's levels
  CTarCompress writer;
  const std::string archive = Write(writer, names, "names.tar");
  const auto expected = TreeOf(names);
  bftest::ExpectSameTree(expected, PeerExtracts("bsdtar -xf %A -C %O", archive, "bsdtar"));
  bftest::ExpectSameTree(expected, PeerExtracts("tar -xf %A -C %O", archive, "tar"));
}

TEST_F(ReservedNamePeerTest, OurLzhIsTakenOutUnderTheRealNamesByLhasa) {
  ASSERT_TRUE(bftest::NeedTool("lhasa"));
  for (short nLevel : {0, 1, 2}) {
    SCOPED_TRACE(nLevel);
    m_settings.m_nLzhHeader = nLevel;
    CLzhCompress writer;
    const std::string archive = Write(writer, kNames, "level" + std::to_string(nLevel) + ".lzh");
    bftest::ExpectSameTree(TreeOf(kNames),
                           PeerExtracts("cd %O && lhasa xq %A", archive, "lhasa" + std::to_string(nLevel)));
  }
}

TEST_F(ReservedNamePeerTest, OurCabIsTakenOutUnderTheRealNamesByCabextract) {
  ASSERT_TRUE(bftest::NeedTool("cabextract"));
  CCabCompress writer;
  const std::string archive = Write(writer, kNames, "names.cab");
  bftest::ExpectSameTree(TreeOf(kNames), PeerExtracts("cabextract -q -d %O %A", archive, "cabextract"));
}

void WriteNames(const std::vector<std::string>& names, const std::string& folder) {
  for (const auto& [name, bytes] : TreeOf(names)) bftest::WriteFileBytes(folder + "/" + name, bytes);
}
void WriteAllNames(const std::string& folder) { WriteNames(kNames, folder); }
void WriteTarNames(const std::string& folder) {
  std::vector<std::string> names = kNames;
  names.push_back(kBackslashName);
  WriteNames(names, folder);
}
// gcab refuses to add a name with a colon.
void WriteCabNames(const std::string& folder) { WriteNames({kNames.begin() + 1, kNames.end()}, folder); }

// A peer's archive of the names (%A) comes out of our reader as the folder it was made from.
template <class TReader>
void ExpectReadBack(void (*makeSource)(const std::string&), const std::string& command, const std::string& archive) {
  SCOPED_TRACE(command);
  peerreader::PeerArchive peer;
  ASSERT_TRUE(peer.Make(makeSource, command, archive));
  TReader reader;
  peer.Extract(reader, archive);
  peer.ExpectWhole();
}

TEST(ReservedNamePeer, PeersArchivesComeOutOfOurReadersUnderTheRealNames) {
  for (const char* tool : {"zip", "7zz", "bsdtar", "jlha", "gcab"}) ASSERT_TRUE(bftest::NeedTool(tool));
  ExpectReadBack<CUnZip>(WriteAllNames, "zip -q %A *", "peer.zip");
  ExpectReadBack<CUnZip>(WriteAllNames, "7zz a -tzip %A . >/dev/null", "peer.zip");
  ExpectReadBack<CUnTar>(WriteTarNames, "bsdtar -cf %A *", "peer.tar");
  ExpectReadBack<CUnLzh>(WriteAllNames, "jlha aq %A *", "peer.lzh");
  ExpectReadBack<CUnCab>(WriteCabNames, "gcab -c %A *", "peer.cab");
}

// A Linux file named in another code page comes to the program as the disk's bytes.
// In code page 932 it is stored so, with its Unicode Path field, and the peers read
// the archive; in neither UTF-8 nor code page 932 it goes in as its bytes, unflagged
// (flagged as UTF-8 Python would refuse all of it and bsdtar skip the entry), and
// bsdtar and unzip give the bytes back.
TEST_F(ReservedNamePeerTest, ZipOfDiskNamesInCodePage932ReadsInPythonAndBsdtar) {
  for (const char* tool : {"bsdtar", "python3", "unzip"}) ASSERT_TRUE(bftest::NeedTool(tool));
  const std::string cp932 = "\x83\x65\x83\x58\x83\x67.txt";  // テスト.txt
  Source(cp932, "cp932");
  Source("plain.txt", "plain");
  std::vector<CString> sources = {cp932.c_str(), "plain.txt"};
  m_settings.output.strName = "cp932";
  CZipCompress writer;
  Flags(writer).CompressAll(&m_settings, sources.data(), 2, 1);
  ASSERT_EQ(Messages(), std::vector<std::string>{});
  const std::string archive = OutPath("cp932.zip");
  // bsdtar reads the Unicode Path field.
  bftest::ExpectSameTree({{"テスト.txt", "cp932"}, {"plain.txt", "plain"}},
                         PeerExtracts("LC_ALL=C.UTF-8 bsdtar -xf %A -C %O", archive, "bsdtar"));
  std::string output;
  EXPECT_EQ(bftest::RunTool("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                            "print(z.testzip(), len(z.namelist()))' " +
                                Quote(archive),
                            &output),
            0)
      << output;
  EXPECT_EQ(output, "None 2\n");

  Source("caf\xE9.txt", "latin-1");
  std::vector<CString> latin = {"caf\xE9.txt", "plain.txt"};
  m_settings.output.strName = "latin";
  CZipCompress raw;
  Flags(raw).CompressAll(&m_settings, latin.data(), 2, 1);
  ASSERT_EQ(Messages(), std::vector<std::string>{});
  const std::string latinArchive = OutPath("latin.zip");
  const std::map<std::string, std::string> latinTree = {{"caf\xE9.txt", "latin-1"}, {"plain.txt", "plain"}};
  bftest::ExpectSameTree(latinTree, PeerExtracts("bsdtar -xf %A -C %O", latinArchive, "latin-bsdtar"));
  bftest::ExpectSameTree(latinTree, PeerExtracts("unzip -q %A -d %O", latinArchive, "latin-unzip"));
  output.clear();
  EXPECT_EQ(bftest::RunTool("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                            "print(z.testzip(), len(z.namelist()))' " +
                                Quote(latinArchive),
                            &output),
            0)
      << output;
  EXPECT_EQ(output, "None 2\n");
}

}  // namespace
