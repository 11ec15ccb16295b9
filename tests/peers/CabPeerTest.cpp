// Cabinets both ways. Our reader extracts public cabinets (every method, reserved
// areas, code page 932 names, damaged ones) as cabextract extracts them, and gcab's
// cabinets, bare or behind a self-extractor's stub, byte for byte. Our writer's
// cabinets, stored, MSZIP and LZX at every window, pass cabextract, 7-Zip and gcab,
// and extract with cabextract to the names, bytes and times we put in; noise beside
// text, and LZX frames stored as they are, read back with every peer and ours.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "WriterCall.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "CabTestArchive.h"
#include "lzx/LzxEncoder.h"
#include "cab/CabCompress.h"
#include "cab/UnCab.h"
#include "win/text.h"

namespace {

namespace fs = std::filesystem;

using bftest::NeedTool;
using bftest::RunTool;

// cabextract writes a name's bytes as the cabinet holds them, and takes every 0x5C byte
// for a separator, the second byte of a code page 932 character too; the path is read
// back here as the program reads the name (code page 932 unless it is UTF-8).
std::string NameAsProgramReadsIt(const std::string& written) {
  if (bfwin::IsValidUtf8(written)) return written;
  std::string bytes = written, name;
  for (char& c : bytes)
    if (c == '/') c = '\\';
  if (!bfwin::Cp932ToUtf8(bytes, &name)) name = bfwin::NameFromArchive(bytes, false);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::map<std::string, std::string> TreeOf(const std::string& root, bool bFromCabextract) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_directory()) continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    tree[bFromCabextract ? NameAsProgramReadsIt(rel) : rel] = bftest::ReadFileBytes(e.path().string());
  }
  return tree;
}

std::string Q(const std::string& s) { return bftest::Quote(s); }

class CabPeerTest : public ::testing::Test {
protected:
  void SetUp() override { m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always); }

  // Our whole-archive run, straight into outPosix, answering every same-name question
  // with overwrite; the error log.
  std::string ExtractWithUs(const std::string& folderPosix, const std::string& name, const std::string& outPosix) {
    fs::create_directories(outPosix);
    bftest::JobSettings settings;
    settings.m_bUnCompressAutoFolder = FALSE;
    settings.m_strSettingSelectedFolder = (bftest::WinPathOf(folderPosix) + "\\").c_str();
    settings.output.strFolder = (bftest::WinPathOf(outPosix) + "\\").c_str();
    CArchiveJob job;
    job.m_context.OverwriteAll = 1;
    CUnCab reader;
    reader.ExtractAll(bftest::WholeRequestFor(settings, name.c_str()), job.m_context);
    return std::string(job.m_context.log.GetText());
  }

  std::map<std::string, std::string> ExtractWithCabextract(const std::string& cab, const std::string& out) {
    fs::create_directories(out);
    std::string output;
    RunTool("cabextract -q -d " + Q(out) + " " + Q(cab), &output);
    return TreeOf(out, true);
  }

  // Every reader of the peers' and ours on one cabinet, each extracting into a folder of
  // its own under out: "" when all read it whole to the files put in, else what failed.
  // Not unar: it fails on a code look-up wider than what is left of a data block, where
  // a frame's last code ends near the block's end (WriterRoundTripPeerTest's peer limits).
  std::string WhatThePeersAndWeMiss(const std::string& folder, const std::string& name,
                                    const std::map<std::string, std::string>& files, const std::string& out) {
    const std::string cab = folder + "/" + name;
    std::string what, output;
    if (RunTool("cabextract -t " + Q(cab), &output) != 0) what += "cabextract -t: " + output + "\n";
    if (RunTool("7zz t " + Q(cab), &output) != 0) what += "7zz t: " + output + "\n";
    for (const char* peer : {"gcab", "bsdtar"}) {
      const std::string dir = out + "/" + peer;
      fs::create_directories(dir);
      const std::string command = peer == std::string("gcab") ? "gcab -x -C " + Q(dir) + " " + Q(cab)
                                                              : "bsdtar -xf " + Q(cab) + " -C " + Q(dir);
      if (RunTool(command, &output) != 0) what += std::string(peer) + ": " + output + "\n";
      else if (TreeOf(dir, false) != files) what += std::string(peer) + ": other files\n";
    }
    const std::string log = ExtractWithUs(folder, name, out + "/us");
    if (!log.empty()) what += "ours: " + log + "\n";
    else if (TreeOf(out + "/us", false) != files) what += "ours: other files\n";
    return what;
  }

  bftest::TempDir m_dir;
  bftest::Script m_script;
};

TEST_F(CabPeerTest, PublicCabinetsExtractAsCabextractExtractsThem) {
  ASSERT_TRUE(NeedTool("cabextract"));
  const std::string fixtures = bftest::FixturePath("cab");
  const char* const names[] = {
      "la_store.cab", "la_mszip.cab", "la_lzx.cab", "la_filename_cp932.cab", "la_lzx_16bit.cab", "la_lzx_e8.cab",
      "mszip_lzx_qtm.cab", "normal_2files_2folders.cab", "reserve_HFD.cab", "encoding-sjis.cab", "hidden-files.cab",
      "dir.cab", "cabd_multi_basic_pt1.cab", "split-1.cab",
      // Damaged: what cabextract keeps of them, we keep, and the log tells.
      "cve-2015-4470-mszip-over-read.cab", "cve-2015-4471-lzx-under-read.cab", "lzx-premature-matches.cab",
      "lzx-main-tree-no-lengths.cab", "partial_nodata.cab", "bad_folderindex.cab", "cve-2014-9732-folders-segfault.cab",
      "cve-2010-2800-mszip-infinite-loop.cab", "la_lzx_oob.cab", "filename-read-violation-1.cab"};
  const size_t nWhole = 14;
  for (size_t i = 0; i < std::size(names); ++i) {
    const char* name = names[i];
    SCOPED_TRACE(name);
    const auto theirs = ExtractWithCabextract(fixtures + "/" + name, m_dir.PosixPath(std::string("ce/") + name));
    const std::string out = m_dir.PosixPath(std::string("us/") + name);
    const std::string log = ExtractWithUs(fixtures, name, out);
    bftest::ExpectSameTree(theirs, TreeOf(out, false));
    if (i < nWhole)
      EXPECT_EQ(log, "");
    else
      EXPECT_NE(log, "");
  }
}

TEST_F(CabPeerTest, GcabCabinetsBareAndBehindAStubExtractByteForByte) {
  ASSERT_TRUE(NeedTool("gcab"));
  const std::string src = m_dir.PosixPath("src");
  std::map<std::string, std::string> files = {{"a.txt", std::string(70000, 'a') + "tail"},
                                              {"b.bin", bftest::ReadFileBytes(bftest::FixturePath("cab/la_lzx.cab"))},
                                              {"empty", ""}};
  for (const auto& [name, bytes] : files) bftest::WriteFileBytes(src + "/" + name, bytes);
  for (const char* options : {"-c", "-cz"}) {
    SCOPED_TRACE(options);
    const std::string cab = m_dir.PosixPath(std::string("g") + options + ".cab");
    std::string output;
    ASSERT_EQ(0, RunTool("cd " + Q(src) + " && gcab " + options + " " + Q(cab) + " a.txt b.bin empty", &output))
        << output;
    const std::string out = m_dir.PosixPath(std::string("out") + options);
    EXPECT_EQ("", ExtractWithUs(m_dir.Posix(), fs::path(cab).filename().string(), out));
    bftest::ExpectSameTree(files, TreeOf(out, false));

    // A stub of 45,056 bytes before it, with a false signature inside.
    std::string stub = "MZ" + std::string(45054, '\0');
    stub.replace(1000, 8, std::string("MSCF\1\0\0\0", 8));
    bftest::WriteFileBytes(m_dir.PosixPath(std::string("sfx") + options + ".exe"), stub + bftest::ReadFileBytes(cab));
    const std::string sfxOut = m_dir.PosixPath(std::string("sfxout") + options);
    EXPECT_EQ("", ExtractWithUs(m_dir.Posix(), std::string("sfx") + options + ".exe", sfxOut));
    bftest::ExpectSameTree(files, TreeOf(sfxOut, false));
  }
}

class CabWriterPeerTest : public CabPeerTest {
protected:
  void SetUp() override {
    CabPeerTest::SetUp();
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("src")) + "\\").c_str();
    m_settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
    fs::create_directories(m_dir.PosixPath("out"));
    m_settings.m_bCompressAutoFolder = FALSE;
    m_settings.m_bCompressNonCompress = FALSE;
    // Text, two files whose data passes the folder threshold, noise, an empty file, a tree.
    std::string text;
    for (int i = 0; text.size() < 1500000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the cabinet test\r\n";
    Add("one.txt", text.substr(0, 1000));
    std::string big;
    for (unsigned x = 12345; big.size() < 1000000;) {
      x = x * 1103515245u + 12345u;
      big += char(x >> 23);
    }
    Add("tree/big1.txt", big.substr(0, 950000));
    Add("tree/big2.txt", text.substr(0, 100000) + big);
    Add("tree/sub/noise.bin", bftest::ReadFileBytes(bftest::FixturePath("cab/encoding-sjis.cab")) + std::string(5000, 'n'));
    Add("tree/sub/empty", "");
    m_names = {"one.txt", "tree/big1.txt", "tree/big2.txt", "tree/sub/noise.bin", "tree/sub/empty"};
  }
  void Add(const std::string& name, const std::string& bytes) {
    bftest::WriteFileBytes(m_dir.PosixPath("src/" + name), bytes);
    m_expected[name] = bytes;
  }
  bftest::JobSettings m_settings;
  std::vector<CString> m_names;
  std::map<std::string, std::string> m_expected;
};

TEST_F(CabWriterPeerTest, OurCabinetsPassThePeersAtEveryMethodAndWindow) {
  for (const char* tool : {"cabextract", "7zz", "gcab"}) ASSERT_TRUE(NeedTool(tool));
  struct Case {
    short nKind;
    short nLevel;
    const char* method;  // as 7-Zip names it
  } cases[] = {{3, 21, "None"},   {2, 21, "MSZip"},  {1, 15, "LZX:15"}, {1, 16, "LZX:16"}, {1, 17, "LZX:17"},
               {1, 18, "LZX:18"}, {1, 19, "LZX:19"}, {1, 20, "LZX:20"}, {1, 21, "LZX:21"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    m_settings.m_nCabKind = c.nKind;
    m_settings.m_nLzxLevel = c.nLevel;
    const std::string base = std::string("t") + std::to_string(c.nKind) + "_" + std::to_string(c.nLevel);
    m_settings.output.strName = base.c_str();
    CCabCompress writer;
    ASSERT_EQ(0, bftest::Writing(writer).CompressAll(&m_settings, m_names.data(), int(m_names.size()), 1));
    const std::string cab = m_dir.PosixPath("out/" + base + ".cab");
    std::string output;
    EXPECT_EQ(0, RunTool("cabextract -t " + Q(cab), &output)) << output;
    EXPECT_EQ(0, RunTool("7zz t " + Q(cab), &output)) << output;
    EXPECT_EQ(0, RunTool("gcab -l " + Q(cab), &output)) << output;
    EXPECT_NE(std::string::npos, output.find("tree\\big2.txt")) << output;
    ASSERT_EQ(0, RunTool("7zz l -slt " + Q(cab), &output)) << output;
    EXPECT_NE(std::string::npos, output.find(std::string("Method = ") + c.method)) << output;
    // The two large files each begin a folder of their own.
    EXPECT_NE(std::string::npos, output.find("Blocks = 3")) << output;
    const std::string out = m_dir.PosixPath("ce/" + base);
    bftest::ExpectSameTree(m_expected, ExtractWithCabextract(cab, out));
    // Times as stored, to the two seconds of a DOS time.
    struct stat a{}, b{};
    ASSERT_EQ(0, stat(m_dir.PosixPath("src/tree/big1.txt").c_str(), &a));
    ASSERT_EQ(0, stat((out + "/tree/big1.txt").c_str(), &b));
    EXPECT_LE(std::abs(double(a.st_mtime - b.st_mtime)), 2.0);
  }
}

// Noise beside text in one folder: trees made for the text would code the noise's frames
// past what a data block holds, and no reader would take the cabinet. It, and each of
// its files alone, reads back everywhere at every method and window.
TEST_F(CabWriterPeerTest, NoiseBesideTextReadsBackEverywhereAtEveryMethodAndWindow) {
  for (const char* tool : {"cabextract", "7zz", "gcab", "bsdtar"}) ASSERT_TRUE(NeedTool(tool));
  std::string seq, noise(300000, '\0');
  for (int i = 1; i <= 200000; ++i) seq += std::to_string(i) + "\n";
  unsigned x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = char(x >> 24);
  }
  const std::map<std::string, std::string> files = {{"noise.bin", noise}, {"seq.txt", seq}, {"empty", ""}, {"one", "1"}};
  for (const auto& [name, bytes] : files) bftest::WriteFileBytes(m_dir.PosixPath("mix/" + name), bytes);
  m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("mix")) + "\\").c_str();
  const std::vector<std::vector<CString>> cabinets = {
      {"noise.bin", "seq.txt", "empty", "one"}, {"noise.bin"}, {"seq.txt"}, {"empty"}, {"one"}};
  const struct {
    short nKind, nLevel;
  } methods[] = {{3, 21}, {2, 21}, {1, 15}, {1, 16}, {1, 17}, {1, 18}, {1, 19}, {1, 20}, {1, 21}};
  for (const auto& m : methods) {
    m_settings.m_nCabKind = m.nKind;
    m_settings.m_nLzxLevel = m.nLevel;
    for (size_t k = 0; k < cabinets.size(); ++k) {
      const std::string base = "m" + std::to_string(m.nKind) + "_" + std::to_string(m.nLevel) + "_" + std::to_string(k);
      SCOPED_TRACE(base);
      m_settings.output.strName = base.c_str();
      std::vector<CString> names = cabinets[k];
      CCabCompress writer;
      ASSERT_EQ(0, bftest::Writing(writer).CompressAll(&m_settings, names.data(), int(names.size()), 1));
      std::map<std::string, std::string> expected;
      for (const CString& n : names) expected[std::string(n)] = files.at(std::string(n));
      EXPECT_EQ("", WhatThePeersAndWeMiss(m_dir.PosixPath("out"), base + ".cab", expected, m_dir.PosixPath("rb/" + base)));
    }
  }
}

// Frames the encoder stores as they are, as it does where no trees bring one within a
// data block (a lower bound makes them here): between coded frames of the same block,
// and as the stream's odd last frame with its pad byte.
TEST_F(CabPeerTest, StoredLzxFramesReadBackEverywhere) {
  for (const char* tool : {"cabextract", "7zz", "gcab", "bsdtar"}) ASSERT_TRUE(NeedTool(tool));
  std::string data;
  for (int i = 0; data.size() < 300000; ++i) data += "line " + std::to_string(i * 7919 % 10007) + " of the frames\n";
  unsigned x = 88172645u;
  for (int i = 0; i < 70001; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    data += char(x >> 24);
  }
  for (const size_t nBound : {size_t(100), size_t(12000)}) {
    for (const int nBits : {15, 21}) {
      const std::string name = "s" + std::to_string(nBound) + "_" + std::to_string(nBits) + ".cab";
      SCOPED_TRACE(name);
      struct Frames : CLzxFrameSink {
        bool PutFrame(const BYTE* p, size_t n, UINT nUncompressed) override {
          blocks.push_back({std::string(reinterpret_cast<const char*>(p), n), nUncompressed});
          return true;
        }
        std::vector<cabtest::Block> blocks;
      } frames;
      CLzxEncoder encoder;
      encoder.SetFrameBound(nBound);
      ASSERT_TRUE(encoder.Begin(nBits, &frames));
      ASSERT_TRUE(encoder.Write(data.data(), data.size()));
      ASSERT_TRUE(encoder.Finish());
      bftest::WriteFileBytes(m_dir.PosixPath("st/" + name),
                             cabtest::Cabinet({{"f.bin", uint32_t(data.size())}}, 3 | unsigned(nBits) << 8, frames.blocks));
      EXPECT_EQ("", WhatThePeersAndWeMiss(m_dir.PosixPath("st"), name, {{"f.bin", data}}, m_dir.PosixPath("st/" + name + ".out")));
    }
  }
}

}  // namespace

// Where each header field of a cabinet lies: the cabinet header, the folders, the file
// records with their names, and each data block's header. A flipped byte in any of them
// either leaves every file as it was or is told in the log: no file goes missing, comes
// out under another name or with other bytes without a word. Names alone carry no check
// of their own in the format, so their letters are left out; their ends are damaged.
struct CabField {
  std::string what;
  size_t at;
  size_t size;
};

std::vector<CabField> HeaderFields(const std::string& cab) {
  auto u8 = [&](size_t at) { return size_t(BYTE(cab.at(at))); };
  auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::vector<CabField> fields = {{"signature", 0, 4},   {"reserved1", 4, 4},  {"cbCabinet", 8, 4},
                                  {"reserved2", 12, 4},  {"coffFiles", 16, 4}, {"reserved3", 20, 4},
                                  {"version", 24, 2},    {"cFolders", 26, 2},  {"cFiles", 28, 2},
                                  {"flags", 30, 2},      {"setID", 32, 2},     {"iCabinet", 34, 2}};
  const size_t nFolders = u16(26), nFiles = u16(28);
  size_t nHeaderReserve = 0, nFolderReserve = 0, nDataReserve = 0, at = 36;
  if (u16(30) & 4) {
    nHeaderReserve = u16(36);
    nFolderReserve = u8(38);
    nDataReserve = u8(39);
    fields.push_back({"reserve sizes", 36, 4});
    at = 40 + nHeaderReserve;
  }
  std::vector<std::pair<size_t, size_t>> folders;  // first block, block count
  for (size_t i = 0; i < nFolders; ++i, at += 8 + nFolderReserve) {
    const std::string f = "folder " + std::to_string(i) + " ";
    fields.push_back({f + "coffCabStart", at, 4});
    fields.push_back({f + "cCFData", at + 4, 2});
    fields.push_back({f + "typeCompress", at + 6, 2});
    folders.emplace_back(u32(at), u16(at + 4));
  }
  at = u32(16);
  for (size_t i = 0; i < nFiles; ++i) {
    const std::string f = "file " + std::to_string(i) + " ";
    fields.push_back({f + "cbFile", at, 4});
    fields.push_back({f + "uoffFolderStart", at + 4, 4});
    fields.push_back({f + "iFolder", at + 8, 2});
    fields.push_back({f + "attribs", at + 14, 2});
    const size_t nEnd = cab.find('\0', at + 16);
    fields.push_back({f + "name's end", nEnd, 1});
    at = nEnd + 1;
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    at = folders[i].first;
    for (size_t b = 0; b < folders[i].second; ++b) {
      const std::string f = "folder " + std::to_string(i) + " block " + std::to_string(b) + " ";
      fields.push_back({f + "csum", at, 4});
      fields.push_back({f + "cbData", at + 4, 2});
      fields.push_back({f + "cbUncomp", at + 6, 2});
      at += 8 + nDataReserve + u16(at + 4);
    }
  }
  return fields;
}

// What an extracted tree lacks, holds besides, or holds with other bytes.
std::string Differences(const std::map<std::string, std::string>& expected, const std::map<std::string, std::string>& got) {
  std::string text;
  for (const auto& [name, bytes] : expected) {
    auto it = got.find(name);
    if (it == got.end()) text += "missing " + name + "; ";
    else if (it->second != bytes) text += "other bytes in " + name + "; ";
  }
  for (const auto& [name, bytes] : got)
    if (!expected.count(name)) text += "extra " + name + "; ";
  return text;
}

TEST_F(CabWriterPeerTest, ADamagedHeaderFieldIsToldNeverADroppedOrRenamedFile) {
  ASSERT_TRUE(NeedTool("gcab"));
  // Three files in one folder, the first over several data blocks.
  std::map<std::string, std::string> files = {{"a.txt", m_expected["one.txt"] + m_expected["tree/big2.txt"].substr(0, 90000)},
                                              {"b.txt", "bee"},
                                              {"c.bin", m_expected["tree/sub/noise.bin"]}};
  for (const auto& [name, bytes] : files) bftest::WriteFileBytes(m_dir.PosixPath("dsrc/" + name), bytes);
  std::map<std::string, std::string> cabinets;
  std::string output;
  for (const char* options : {"-c", "-cz"}) {
    const std::string cab = m_dir.PosixPath(std::string("gcab") + options + ".cab");
    ASSERT_EQ(0, RunTool("cd " + Q(m_dir.PosixPath("dsrc")) + " && gcab " + options + " " + Q(cab) + " a.txt b.txt c.bin",
                         &output)) << output;
    cabinets[std::string("gcab ") + options] = bftest::ReadFileBytes(cab);
  }
  m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("dsrc")) + "\\").c_str();
  std::vector<CString> names = {"a.txt", "b.txt", "c.bin"};
  for (short nKind : {1, 2}) {
    m_settings.m_nCabKind = nKind;
    m_settings.output.strName = nKind == 1 ? "lzx" : "mszip";
    CCabCompress writer;
    ASSERT_EQ(0, bftest::Writing(writer).CompressAll(&m_settings, names.data(), int(names.size()), 1));
    cabinets[std::string("ours ") + (nKind == 1 ? "LZX" : "MSZIP")] =
        bftest::ReadFileBytes(m_dir.PosixPath(std::string("out/") + (nKind == 1 ? "lzx" : "mszip") + ".cab"));
  }
  int nRun = 0;
  for (const auto& [maker, cab] : cabinets) {
    SCOPED_TRACE(maker);
    for (const CabField& field : HeaderFields(cab)) {
      for (size_t k = 0; k < field.size; ++k) {
        for (BYTE x : {BYTE(0x01), BYTE(0x80)}) {
          std::string damaged = cab;
          damaged[field.at + k] = char(BYTE(damaged[field.at + k]) ^ x);
          const std::string dir = m_dir.PosixPath("dmg" + std::to_string(nRun));
          bftest::WriteFileBytes(dir + "/d.cab", damaged);
          const std::string out = dir + "/out";
          const size_t nMessages = m_script.MessageBoxes().size();
          const std::string log = ExtractWithUs(dir, "d.cab", out);
          // Told in the log, or in a message when the file is no cabinet at all.
          if (log.empty() && m_script.MessageBoxes().size() == nMessages) {
            EXPECT_EQ(Differences(files, TreeOf(out, false)), "") << field.what << " byte " << k << " ^ " << int(x);
          }
          fs::remove_all(dir);
          ++nRun;
        }
      }
    }
  }
}

// A cabinet holds a name of at most 255 bytes: a longer one is left out and logged, and
// the cabinet of the rest reads everywhere.
TEST_F(CabWriterPeerTest, ANameTheCabinetCannotHoldIsLoggedAndTheRestGoesIn) {
  ASSERT_TRUE(NeedTool("cabextract"));
  const std::string n255 = "dir255/" + std::string(248, 'a'), n256 = "dir256/" + std::string(249, 'b');
  std::map<std::string, std::string> kept = {{"short.txt", "short"}, {n255, "255 bytes"}};
  for (const auto& [name, bytes] : kept) Add(name, bytes);
  Add(n256, "256 bytes");
  std::vector<CString> names = {"short.txt", n255.c_str(), n256.c_str()};
  m_settings.m_nCabKind = 2;
  m_settings.output.strName = "long";
  CRunContext context;
  CErrorLog& log = context.log;
  CCabCompress writer;
  bftest::WriterCall<decltype(writer)>(writer, context).CompressAll(&m_settings, names.data(), int(names.size()), 1);
  std::string strBackslashed = n256;
  strBackslashed[6] = '\\';
  EXPECT_EQ(std::string(log.GetText()), "[ﾊﾟｽが長すぎます]->" + strBackslashed + "\r\n");
  EXPECT_FALSE(log.IsEmpty());
  const std::string cab = m_dir.PosixPath("out/long.cab");
  std::string output;
  EXPECT_EQ(0, RunTool("cabextract -t " + Q(cab), &output)) << output;
  bftest::ExpectSameTree(kept, ExtractWithCabextract(cab, m_dir.PosixPath("ce/long")));
  EXPECT_EQ("", ExtractWithUs(m_dir.PosixPath("out"), "long.cab", m_dir.PosixPath("us/long")));
  bftest::ExpectSameTree(kept, TreeOf(m_dir.PosixPath("us/long"), false));
}
