// Round trips through both programs: the program's split engine cuts a file
// and writes out the real join program image with its trailer, and that
// image's join rebuilds the file from the pieces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cp932Names.h"
#include "JoinDlg.h"
#include "JoinTestSupport.h"

namespace {

namespace fs = std::filesystem;

// 2024-05-06 12:00:00 UTC, a whole second, so that every time form keeps it.
const fs::file_time_type kSourceTime =
    fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1714996800)));

// A split made in a process of its own, as the program makes it: the source
// in src/, pieces and the join program image in out/. What the engine said
// goes to split.err beside the two folders and comes back.
std::string DivideWithProgram(const bftest::TempDir& dir, const std::string& name, size_t pieceSize,
                             const std::string& src = "src", const std::string& out = "out") {
  fs::create_directories(dir.PosixPath(out));
  const std::string command = std::string("'") + DIVIDE_DRIVER + "' '" + bftest::WinPathOf(dir.PosixPath(src)) +
                              "\\' '" + name + "' '" + bftest::WinPathOf(dir.PosixPath(out)) + "\\' " +
                              std::to_string(pieceSize) + " 2>'" + dir.PosixPath("split.err") + "' >/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  return bftest::ReadFileBytes(dir.PosixPath("split.err"));
}

size_t ImageSize() { return fs::file_size(DIVIDE_IMAGE); }

// The join as a user runs it: the written program's dialog, its join button.
jointest::DialogRun JoinWithProgram(const bftest::TempDir& dir, const std::string& restoreName,
                                    const std::string& out = "out") {
  return jointest::RunMainDialog(dir.PosixPath(out + "/" + restoreName), IDOK, nullptr, nullptr, ImageSize());
}

void WriteSource(const bftest::TempDir& dir, const std::string& name, const std::string& data,
                 const std::string& src = "src") {
  fs::create_directories(dir.PosixPath(src));
  bftest::WriteFileBytes(dir.PosixPath(src + "/" + name), data);
  fs::last_write_time(dir.PosixPath(src + "/" + name), kSourceTime);
}

TEST(DivideJoinTest, DivideThenJoinGivesBackTheSourceWithItsTime) {
  const struct {
    const char* what;
    size_t size;
    size_t pieces;
  } cases[] = {
      {"empty file", 0, 0},
      {"one byte", 1, 1},
      {"exactly three pieces", 3000, 3},
      {"three pieces and a byte", 3001, 4},
  };
  const std::string image = bftest::ReadFileBytes(DIVIDE_IMAGE);
  for (const auto& c : cases) {
    bftest::TempDir dir;
    const std::string data = jointest::PatternBytes(c.size);
    WriteSource(dir, "data.bin", data);
    const std::string said = DivideWithProgram(dir, "data.bin", 1000);
    EXPECT_EQ(said.find("[message box]"), std::string::npos) << c.what << ": the split said\n" << said;

    std::vector<std::string> expected = {"data.exe"};
    for (size_t i = 0; i < c.pieces; ++i) expected.push_back("data" + divide::PieceExt(int(i), int(c.pieces)));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(jointest::FolderNames(dir.PosixPath("out")), expected) << c.what << "\n" << said;
    const std::string restore = bftest::ReadFileBytes(dir.PosixPath("out/data.exe"));
    EXPECT_TRUE(restore.compare(0, image.size(), image) == 0) << c.what << ": the program's image comes first";

    const jointest::DialogRun run = JoinWithProgram(dir, "data.exe");
    EXPECT_EQ(run.strCount, std::string(PieceCountText(int(c.pieces)))) << c.what;
    EXPECT_TRUE(run.boxes.empty()) << c.what << ": " << (run.boxes.empty() ? "" : run.boxes[0].text);
    ASSERT_TRUE(fs::exists(dir.PosixPath("out/data.bin"))) << c.what;
    EXPECT_TRUE(bftest::ReadFileBytes(dir.PosixPath("out/data.bin")) == data) << c.what;
    EXPECT_EQ(fs::last_write_time(dir.PosixPath("out/data.bin")), kSourceTime) << c.what;
    expected.push_back("data.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(jointest::FolderNames(dir.PosixPath("out")), expected) << c.what << ": nothing else is left";
  }
}

// Japanese names as a Windows split writes them into the trailer, in code page
// 932, whose second bytes may read as '\\' or '|' alone; the folders of the
// source and of the pieces have such names too.
TEST(DivideJoinTest, JapaneseNamesDivideAndJoinBack) {
  const std::string src = cp932names::FolderNames()[0];
  const std::string out = cp932names::FolderNames()[1];
  for (const std::string& name : cp932names::FileNames()) {
    bftest::TempDir dir;
    const std::string data = jointest::PatternBytes(2500);
    WriteSource(dir, name, data, src);
    const std::string said = DivideWithProgram(dir, name, 1000, src, out);
    EXPECT_EQ(said.find("[message box]"), std::string::npos) << name << ": the split said\n" << said;
    const std::string base = name.substr(0, name.rfind('.'));
    const std::vector<std::string> expected = {base + ".000", base + ".001", base + ".002", base + ".exe"};
    ASSERT_EQ(jointest::FolderNames(dir.PosixPath(out)), expected) << name << "\n" << said;

    const jointest::DialogRun run = JoinWithProgram(dir, base + ".exe", out);
    EXPECT_EQ(run.strName, name);
    EXPECT_EQ(run.strCount, std::string(PieceCountText(3))) << name;
    EXPECT_TRUE(run.boxes.empty()) << name << ": " << (run.boxes.empty() ? "" : run.boxes[0].text);
    ASSERT_TRUE(fs::exists(dir.PosixPath(out + "/" + name))) << name;
    EXPECT_TRUE(bftest::ReadFileBytes(dir.PosixPath(out + "/" + name)) == data) << name;
    EXPECT_EQ(fs::last_write_time(dir.PosixPath(out + "/" + name)), kSourceTime) << name;
  }
}

TEST(DivideJoinTest, SpoiledPiecesOfARealDivideGiveTheirMessageAndNoOutput) {
  const struct {
    const char* what;
    void (*spoil)(const std::string& posixOut);
    const char* message;
  } cases[] = {
      {"damaged second piece",
       [](const std::string& out) {
         std::string piece = bftest::ReadFileBytes(out + "/data.001");
         piece[5] ^= 0x01;
         bftest::WriteFileBytes(out + "/data.001", piece);
       },
       "分割ファイルのCRCが異なります。\r\n->data.001"},
      {"missing last piece", [](const std::string& out) { fs::remove(out + "/data.002"); }, "分割ファイルを開けません。"},
  };
  for (const auto& c : cases) {
    bftest::TempDir dir;
    WriteSource(dir, "data.bin", jointest::PatternBytes(2500));
    DivideWithProgram(dir, "data.bin", 1000);
    c.spoil(dir.PosixPath("out"));
    const auto before = jointest::FolderNames(dir.PosixPath("out"));
    const jointest::DialogRun run = JoinWithProgram(dir, "data.exe");
    ASSERT_EQ(run.boxes.size(), 1u) << c.what;
    EXPECT_EQ(run.boxes[0].text, c.message) << c.what;
    EXPECT_EQ(jointest::FolderNames(dir.PosixPath("out")), before) << c.what;
  }
}

// Bytes the disk really holds for a file.
uint64_t AllocatedBytes(const std::string& posixPath) {
  struct stat st;
  return ::stat(posixPath.c_str(), &st) == 0 ? uint64_t(st.st_blocks) * 512 : ~0ull;
}

// A sparse file past 4 GiB: the sizes and offsets must not wrap at 32 bits,
// and the split and the join both leave its runs of zeros as holes, so the
// test needs no disk space.
TEST(DivideJoinTest, SparseFileLargerThanFourGibibytesComesBackSparse) {
  const uint64_t kSize = (1ull << 32) + 5000;
  const size_t kPiece = 1500000000;  // three pieces, the last past 4 GiB
  // Data here and there, one block across the 4 GiB line; zeros at the end.
  const struct {
    uint64_t offset;
    const char* bytes;
  } marks[] = {{0, "start"}, {kPiece - 2, "across a piece's end"}, {(1ull << 32) - 3, "across 4 GiB"},
               {kSize - 3000, "near the end"}};
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("src"));
  {
    std::fstream f(dir.PosixPath("src/big.img"), std::ios::out | std::ios::binary);
    for (const auto& m : marks) {
      f.seekp(std::streamoff(m.offset));
      f << m.bytes;
    }
  }
  fs::resize_file(dir.PosixPath("src/big.img"), kSize);
  fs::last_write_time(dir.PosixPath("src/big.img"), kSourceTime);
  ASSERT_LT(AllocatedBytes(dir.PosixPath("src/big.img")), 64u << 20) << "the file system keeps no holes";

  const std::string said = DivideWithProgram(dir, "big.img", kPiece);
  ASSERT_EQ(jointest::FolderNames(dir.PosixPath("out")), (std::vector<std::string>{"big.000", "big.001", "big.002",
                                                                                   "big.exe"}))
      << said;
  const jointest::DialogRun run = JoinWithProgram(dir, "big.exe");
  EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? "" : run.boxes[0].text);
  const std::string joined = dir.PosixPath("out/big.img");
  ASSERT_TRUE(fs::exists(joined));
  EXPECT_EQ(fs::file_size(joined), kSize);
  EXPECT_LT(AllocatedBytes(joined), 64u << 20) << "zeros written out instead of left as holes";
  EXPECT_EQ(fs::last_write_time(joined), kSourceTime);

  std::ifstream a(dir.PosixPath("src/big.img"), std::ios::binary), b(joined, std::ios::binary);
  std::vector<char> bufA(1 << 20), bufB(1 << 20);
  uint64_t nAt = 0;
  while (nAt < kSize) {
    a.read(bufA.data(), std::streamsize(bufA.size()));
    b.read(bufB.data(), std::streamsize(bufB.size()));
    ASSERT_EQ(a.gcount(), b.gcount()) << "at " << nAt;
    ASSERT_GT(a.gcount(), 0) << "at " << nAt;
    ASSERT_TRUE(std::equal(bufA.begin(), bufA.begin() + a.gcount(), bufB.begin())) << "block at " << nAt;
    nAt += uint64_t(a.gcount());
  }
}

}  // namespace
