// Joining: the pieces come back as the source file with its times, checked
// piece by piece and as a whole; every failure gives its message and leaves
// nothing behind, and a file that was there before is never lost to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JoinTestSupport.h"
#include "win/file.h"

namespace {

using jointest::FolderNames;
using jointest::MakeDivided;
using jointest::PatternBytes;
using jointest::RunMainDialog;

// 2024-05-06 and a second later, as FILETIMEs.
const uint64_t kTimes[3] = {133593696000000000ull, 133593696010000000ull, 133593696020000000ull};

// The file is opened through the Win32 layer by its Windows path, and the write time is returned
// as one 64-bit FILETIME. A failed open or read gives 0, which no expected time equals, so such a
// failure shows up as a mismatch.
uint64_t LastWriteTime(const std::string& posixPath) {
  HANDLE h = ::CreateFile(bftest::WinPathOf(posixPath).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FILETIME ftCreate, ftAccess, ftWrite;
  const BOOL bOk = ::GetFileTime(h, &ftCreate, &ftAccess, &ftWrite);
  ::CloseHandle(h);
  return bOk ? (uint64_t(ftWrite.dwHighDateTime) << 32) | ftWrite.dwLowDateTime : 0;
}

TEST(JoinTest, PiecesJoinBackIntoTheSourceWithItsTimes) {
  const struct {
    const char* what;
    size_t size;
    size_t pieceSize;
  } cases[] = {
      {"empty file", 0, 1000},
      {"one byte", 1, 1000},
      {"exactly three pieces", 3000, 1000},
      {"three pieces and a byte", 3001, 1000},
      {"blocks larger than the read buffer", 600000, 300000},
      {"several stretches flushed while the join writes", 70u << 20, 30u << 20},
  };
  for (const auto& c : cases) {
    bftest::TempDir dir;
    const std::string data = PatternBytes(c.size);
    // The split records the three times in kTimes. Each step between them is 10,000,000 units of
    // 100 ns, one second apart, and the joined file must carry the third as its last write time.
    MakeDivided(dir, "data.bin", "data", data, c.pieceSize, kTimes);
    // The listing is taken after the split, so a clean join adds exactly data.bin. The expected
    // list is sorted again so it compares with FolderNames' order.
    const auto before = FolderNames(dir.Posix());
    const jointest::DialogRun run = RunMainDialog(dir.PosixPath("data.exe"), IDOK);
    EXPECT_EQ(run.nResult, IDOK) << c.what;
    EXPECT_TRUE(run.boxes.empty()) << c.what << ": " << (run.boxes.empty() ? "" : run.boxes[0].text);
    ASSERT_TRUE(std::filesystem::exists(dir.PosixPath("data.bin"))) << c.what;
    EXPECT_TRUE(bftest::ReadFileBytes(dir.PosixPath("data.bin")) == data) << c.what;
    EXPECT_EQ(LastWriteTime(dir.PosixPath("data.bin")), kTimes[2]) << c.what;
    // Nothing else is left beside the pieces: no temporary file.
    auto after = before;
    after.push_back("data.bin");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FolderNames(dir.Posix()), after) << c.what;
  }
}

// Without times the trailer holds zeros: 10 bytes in pieces of 4 make three pieces. The joined
// file keeps the time it was created, which is later than the 2024 times.
TEST(JoinTest, AllZeroTimesLeaveTheTimesOfCreation) {
  bftest::TempDir dir;
  MakeDivided(dir, "data.bin", "data", PatternBytes(10), 4);
  RunMainDialog(dir.PosixPath("data.exe"), IDOK);
  ASSERT_TRUE(std::filesystem::exists(dir.PosixPath("data.bin")));
  EXPECT_GT(LastWriteTime(dir.PosixPath("data.bin")), kTimes[2]);
}

// Each case spoils a 2500-byte split into three pieces of 1000, 1000 and 500 bytes. It must then
// give exactly one box, still end the dialog with IDOK, and leave the folder listing as it was
// before the join.
TEST(JoinTest, FailuresGiveTheirMessageAndLeaveNoOutput) {
  const struct {
    const char* what;
    std::function<void(const bftest::TempDir&, divide::DivideTrailer&)> spoil;
    const char* message;
  } cases[] = {
      {"damaged second piece",
       [](const bftest::TempDir& dir, divide::DivideTrailer&) {
         std::string piece = bftest::ReadFileBytes(dir.PosixPath("data.001"));
         // Flipping one bit in byte 5 keeps the length but changes the piece's CRC.
         piece[5] ^= 0x01;
         bftest::WriteFileBytes(dir.PosixPath("data.001"), piece);
       },
       "分割ファイルのCRCが異なります。\r\n->data.001"},
      {"missing second piece",
       [](const bftest::TempDir& dir, divide::DivideTrailer&) { std::filesystem::remove(dir.PosixPath("data.001")); },
       "分割ファイルを開けません。"},
      {"damaged second piece, third missing: the third is never reached",
       [](const bftest::TempDir& dir, divide::DivideTrailer&) {
         // The CRC message names data.001, so the pieces are checked in order and the missing
         // data.002 is never opened.
         bftest::WriteFileBytes(dir.PosixPath("data.001"), std::string(1000, 'x'));
         std::filesystem::remove(dir.PosixPath("data.002"));
       },
       "分割ファイルのCRCが異なります。\r\n->data.001"},
      {"wrong whole-file CRC in the trailer",
       [](const bftest::TempDir& dir, divide::DivideTrailer& t) {
         // Only data.exe is rewritten, with the changed trailer; the pieces stay intact, so every
         // piece passes and only the whole-file check can fail.
         t.nWholeCrc ^= 0x8000;
         jointest::WriteImage(dir.PosixPath("data.exe"), divide::TrailerBytes(t));
       },
       "結合後のファイルのCRCが異なります。\r\n->data.bin"},
      {"wrong piece CRC in the trailer",
       [](const bftest::TempDir& dir, divide::DivideTrailer& t) {
         t.pieceCrcs[0] ^= 1;
         jointest::WriteImage(dir.PosixPath("data.exe"), divide::TrailerBytes(t));
       },
       "分割ファイルのCRCが異なります。\r\n->data.000"},
      {"trailer stating a byte more than the pieces hold",
       [](const bftest::TempDir& dir, divide::DivideTrailer& t) {
         // The pieces still hold 2500 bytes, so the size check fails while every piece CRC still
         // matches.
         t.nSize += 1;
         jointest::WriteImage(dir.PosixPath("data.exe"), divide::TrailerBytes(t));
       },
       "結合後のファイルのサイズが異なります。\r\n->data.bin"},
      {"trailer stating a byte less than the pieces hold",
       [](const bftest::TempDir& dir, divide::DivideTrailer& t) {
         t.nSize -= 1;
         jointest::WriteImage(dir.PosixPath("data.exe"), divide::TrailerBytes(t));
       },
       "結合後のファイルのサイズが異なります。\r\n->data.bin"},
      {"a piece longer than it was",
       [](const bftest::TempDir& dir, divide::DivideTrailer&) {
         // The extra byte on the last piece is reported by that piece's CRC, before any size check
         // on the whole file.
         bftest::WriteFileBytes(dir.PosixPath("data.002"), bftest::ReadFileBytes(dir.PosixPath("data.002")) + "x");
       },
       "分割ファイルのCRCが異なります。\r\n->data.002"},
  };
  for (const auto& c : cases) {
    bftest::TempDir dir;
    divide::DivideTrailer t = MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000, kTimes);
    c.spoil(dir, t);
    const auto before = FolderNames(dir.Posix());
    const jointest::DialogRun run = RunMainDialog(dir.PosixPath("data.exe"), IDOK);
    ASSERT_EQ(run.boxes.size(), 1u) << c.what;
    EXPECT_EQ(run.boxes[0].text, c.message) << c.what;
    EXPECT_EQ(run.nResult, IDOK) << c.what << ": the program ends after a join, whatever its outcome";
    EXPECT_EQ(FolderNames(dir.Posix()), before) << c.what;
  }
}

TEST(JoinTest, AFileOfTheNameSurvivesAFailedJoinAndIsReplacedByAGoodOne) {
  // A damaged last piece gives a second box, the CRC message, after the overwrite question is
  // answered Yes. The earlier file must then survive untouched; a good split replaces it with the
  // joined data.
  for (bool bDamaged : {true, false}) {
    bftest::TempDir dir;
    const std::string data = PatternBytes(2500);
    MakeDivided(dir, "data.bin", "data", data, 1000, kTimes);
    bftest::WriteFileBytes(dir.PosixPath("data.bin"), "the file that was there");
    if (bDamaged) bftest::WriteFileBytes(dir.PosixPath("data.002"), std::string(500, 'x'));
    const jointest::DialogRun run = RunMainDialog(dir.PosixPath("data.exe"), IDOK, [](bftest::Script& script) {
      script.AnswerMessageBox("", IDYES);
    });
    ASSERT_GE(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "出力先に既にdata.binファイルがあります。\r\n上書きしてよろしいですか？");
    // The low four bits of the type hold the buttons of the box, which must be Yes and No.
    EXPECT_EQ(run.boxes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(run.boxes.size(), bDamaged ? 2u : 1u);
    EXPECT_EQ(bftest::ReadFileBytes(dir.PosixPath("data.bin")), bDamaged ? "the file that was there" : data);
  }
}

TEST(JoinTest, OverwriteRefusedLeavesEverythingAsItWas) {
  bftest::TempDir dir;
  MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  bftest::WriteFileBytes(dir.PosixPath("data.bin"), "keep");
  const auto before = FolderNames(dir.Posix());
  // With no script, the headless run answers the question No. The join then stops, with no further
  // box and no change to the folder.
  const jointest::DialogRun run = RunMainDialog(dir.PosixPath("data.exe"), IDOK);  // headless: No
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].answer, IDNO);
  EXPECT_EQ(bftest::ReadFileBytes(dir.PosixPath("data.bin")), "keep");
  EXPECT_EQ(FolderNames(dir.Posix()), before);
}

// Even after Yes, a folder cannot be replaced: the second box reports that the joined file cannot
// be created, and the folder remains.
TEST(JoinTest, AFolderOfTheNameCannotBeReplaced) {
  bftest::TempDir dir;
  MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  std::filesystem::create_directory(dir.PosixPath("data.bin"));
  const jointest::DialogRun run = RunMainDialog(dir.PosixPath("data.exe"), IDOK, [](bftest::Script& script) {
    script.AnswerMessageBox("", IDYES);
  });
  ASSERT_EQ(run.boxes.size(), 2u);
  EXPECT_EQ(run.boxes[1].text, "結合ファイルを作成できません。\r\n処理を終了します。");
  EXPECT_TRUE(std::filesystem::is_directory(dir.PosixPath("data.bin")));
}

// The joined file is named data.000, like the first piece. The one box is the overwrite question,
// and the result must still equal the source, with the first piece's own bytes not mixed in.
TEST(JoinTest, TheJoinedFileMayTakeAPiecesName) {
  // The pieces are all read before the joined file takes its name.
  bftest::TempDir dir;
  const std::string data = PatternBytes(2500);
  MakeDivided(dir, "data.000", "data", data, 1000);
  const jointest::DialogRun run = RunMainDialog(dir.PosixPath("data.exe"), IDOK, [](bftest::Script& script) {
    script.AnswerMessageBox("", IDYES);
  });
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(bftest::ReadFileBytes(dir.PosixPath("data.000")), data);
}

}  // namespace
