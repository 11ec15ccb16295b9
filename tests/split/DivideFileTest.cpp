// The split engine: round trips through the restore file, names that are
// refused before anything is written, and failures that take back what was
// written.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "Cp932Names.h"
#include "Crc.h"
#include "DivideFile.h"
#include "DivideFormat.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "win/text.h"
#include "DivideFileTest.h"

namespace {

// The join program image must exist, since the restore-file tests below rest on it.
TEST_F(DivideFileTest, StandInJoinProgramIsThere) { ASSERT_FALSE(JoinImage().empty()); }

TEST_F(DivideFileTest, RoundTripsThroughTheJoinProgramsTrailer) {
  const struct {
    size_t size;
    int pieces;
    size_t lastPiece;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {3000, 3, 1000}, {3001, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = "f" + std::to_string(c.size) + ".dat";
    const std::string data = Pattern(c.size);
    bftest::WriteFileBytes(SourcePath(name), data);
    Divide({name.c_str()});

    divide::DivideTrailer trailer;
    // The restore file takes the source name with its four-character extension replaced, so
    // "f3000.dat" gives "f3000.exe".
    EXPECT_EQ(JoinFromRestoreFile(name.substr(0, name.size() - 4) + ".exe", &trailer), data);
    EXPECT_EQ(trailer.nCount, c.pieces);
    EXPECT_EQ(trailer.nSize, c.size);
    EXPECT_EQ(trailer.strSourceName, name);
    EXPECT_EQ(trailer.strPieceBase, name.substr(0, name.size() - 4));
    const auto perms = std::filesystem::status(OutPath(name.substr(0, name.size() - 4) + ".exe")).permissions();
    // The restore file carries the owner's execute bit.
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << "the copy can be run";
    if (c.pieces) {
      EXPECT_EQ(std::filesystem::file_size(OutPath(trailer.strPieceBase + divide::PieceExt(c.pieces - 1, c.pieces))),
                c.lastPiece);
    }
    if (c.size == 0) {
      // An empty file's whole CRC is the CRC-16 start value, since no byte changed it.
      EXPECT_EQ(trailer.nWholeCrc, 0xFFFF);
    }

    // The source's own times, as the file system gives them.
    HANDLE h = ::CreateFile(bftest::WinPathOf(SourcePath(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                            OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME times[3];
    ASSERT_TRUE(::GetFileTime(h, &times[0], &times[1], &times[2]));
    ::CloseHandle(h);
    // Each FILETIME is packed as high << 32 | low, in the creation, access and write order
    // GetFileTime gives.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(trailer.times[i], (uint64_t(times[i].dwHighDateTime) << 32) | times[i].dwLowDateTime) << i;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DivideFileTest, OneFileTakesTheGivenBaseAndAnExeGetsItsSuffix) {
  bftest::WriteFileBytes(SourcePath("setup.EXE"), Pattern(10));
  Divide({"setup.EXE"}, "Setup Pieces");
  // A source ending in .EXE gives a restore file of the base plus "_exe.exe". The trailer keeps
  // the source name with its case.
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"Setup Pieces_exe.exe", "Setup Pieces.000"}));
  divide::DivideTrailer trailer;
  EXPECT_EQ(JoinFromRestoreFile("Setup Pieces_exe.exe", &trailer), Pattern(10));
  EXPECT_EQ(trailer.strSourceName, "setup.EXE");
}

TEST_F(DivideFileTest, ThreeFilesWithAutoFolderGoIntoAFolderEach) {
  m_request.options.bAutoFolder = TRUE;
  for (const char* name : {"a.txt", "b.bin", "c"}) bftest::WriteFileBytes(SourcePath(name), Pattern(1500));
  Divide({"a.txt", "b.bin", "c"});
  // Each file goes into a folder named after its base, and "c", which has no extension, keeps its
  // whole name.
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a", "a/a.exe", "a/a.000", "a/a.001", "b", "b/b.exe",
                                                            "b/b.000", "b/b.001", "c", "c/c.exe", "c/c.000",
                                                            "c/c.001"}));
}

TEST_F(DivideFileTest, ThousandPiecesAndOneGiveEveryPieceFourDigits) {
  bftest::WriteFileBytes(SourcePath("many.bin"), Pattern(1001));
  // Pieces of 1 byte give 1001 pieces for 1001 bytes. That is more than three digits can number,
  // so every piece gets four, from 0000 to 1000.
  m_request.options.nOwnSize = 1;
  Divide({"many.bin"});
  const std::set<std::string> files = FilesUnder(OutPath(""));
  // 1001 pieces plus the restore file.
  EXPECT_EQ(files.size(), 1002u);
  EXPECT_TRUE(files.count("many.0000") && files.count("many.1000"));
  divide::DivideTrailer trailer;
  EXPECT_EQ(JoinFromRestoreFile("many.exe", &trailer), Pattern(1001));
}

TEST_F(DivideFileTest, BatchFileJoinsIntoTheSourceNameInCodePage932) {
  m_request.options.nRecType = divide::kRestoreBatch;
  bftest::WriteFileBytes(SourcePath("日本 & 100%.BAT"), Pattern(2500));
  Divide({"日本 & 100%.BAT"}, "日本");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"日本_bat.bat", "日本.000", "日本.001", "日本.002"}));
  std::string expected;
  // In the echo line '&' takes a caret and '%' is doubled; inside the quotes of copy only '%' is
  // doubled. The text is compared in code page 932, the batch file's encoding.
  ASSERT_TRUE(bfwin::Utf8ToCp932("@echo off\r\n"
                                 "echo BrienFarrow－[結合]\r\n"
                                 "echo 日本 ^& 100%%.BAT を結合中...\r\n"
                                 "copy /b \"日本.000\" \"日本 & 100%%.BAT\"\r\n"
                                 "copy /b \"日本 & 100%%.BAT\"+\"日本.001\" \"日本 & 100%%.BAT\"\r\n"
                                 "copy /b \"日本 & 100%%.BAT\"+\"日本.002\" \"日本 & 100%%.BAT\"\r\n",
                                 &expected));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("日本_bat.bat")), expected);
  // Unlike the restore program, the batch file gets no execute bit.
  EXPECT_EQ(std::filesystem::status(OutPath("日本_bat.bat")).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("日本.000")) + bftest::ReadFileBytes(OutPath("日本.001")) +
                bftest::ReadFileBytes(OutPath("日本.002")),
            Pattern(2500));
}

// cmd.exe reads the batch file in code page 932 character by character: a second
// byte that reads as '\\', '|' or '^' alone gets no caret and stays its character.
TEST_F(DivideFileTest, BatchFileKeepsNamesWhoseSecondBytesLookLikeSpecialCharacters) {
  m_request.options.nRecType = divide::kRestoreBatch;
  for (const std::string& name : cp932names::FileNames()) {
    SCOPED_TRACE(name);
    // Output is emptied for each name, so only this name's files are compared.
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    bftest::WriteFileBytes(SourcePath(name), Pattern(1500));
    Divide({name.c_str()});
    const std::string base = name.substr(0, name.rfind('.'));
    const std::string expected = "@echo off\r\n"
                                 "echo BrienFarrow－[結合]\r\n"
                                 "echo " + name + " を結合中...\r\n"
                                 "copy /b \"" + base + ".000\" \"" + name + "\"\r\n"
                                 "copy /b \"" + name + "\"+\"" + base + ".001\" \"" + name + "\"\r\n";
    std::string expectedBytes;
    ASSERT_TRUE(bfwin::Utf8ToCp932(expected, &expectedBytes));
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(base + ".bat")), expectedBytes);
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(base + ".000")) + bftest::ReadFileBytes(OutPath(base + ".001")),
              Pattern(1500));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DivideFileTest, BatchFileWithoutTheJoinProgramImageStillWorks) {
  m_request.options.nRecType = divide::kRestoreBatch;
  const HINSTANCE hProgram = AfxGetResourceHandle();
  // A resource handle that holds no join image. The batch file does not need one, so the split
  // must still work.
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x1000));
  bftest::WriteFileBytes(SourcePath("x.txt"), Pattern(5));
  Divide({"x.txt"});
  // Put back before the checks, so later tests find the real image.
  AfxSetResourceHandle(hProgram);
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"x.bat", "x.000"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DivideFileTest, RefusalsWriteNothing) {
  bftest::WriteFileBytes(SourcePath("a.txt"), Pattern(2500));
  struct Case {
    const char* why;
    std::function<void()> arrange;
    const char* message;
  };
  const HINSTANCE hProgram = AfxGetResourceHandle();
  // Each case breaks one thing, and nothing may then be written. 2500 bytes give pieces a.000 to
  // a.002, so an existing a.002 must be caught before the first piece. Format type 10 lies past
  // the nine presets.
  const Case cases[] = {
      {"no join program image", [&] { AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x1000)); },
       "リソースが見つかりません。"},
      {"a piece size of 0", [&] { m_request.options.nOwnSize = 0; },
       "分割サイズが正しくありません。\r\n分割の設定を確認してください。"},
      {"a preset outside the table", [&] { m_request.options.nSizeMode = 1, m_request.options.nFormatType = 10; },
       "分割サイズが正しくありません。\r\n分割の設定を確認してください。"},
      {"an own size beyond 32 bits", [&] { m_request.options.nOwnUnit = 3, m_request.options.nOwnSize = 4096; },
       "分割サイズが正しくありません。\r\n分割の設定を確認してください。"},
      {"a missing source", [&] { std::filesystem::rename(SourcePath("a.txt"), SourcePath("moved.txt")); },
       "ファイルを開けません。\r\n処理を飛ばします。"},
      {"a piece name that exists", [&] { bftest::WriteFileBytes(OutPath("a.002"), "keep"); },
       "出力先に既にa.002ﾌｧｲﾙがあります。\r\n出力先を変更するかa.002ﾌｧｲﾙを移動してください。"},
      {"a restore name that is a folder", [&] { std::filesystem::create_directories(OutPath("a.exe")); },
       "保存先に作成ファイルと同名のフォルダがないか確認してください。"},
      {"a target folder under a file", [&] {
         m_request.options.bAutoFolder = TRUE;
         bftest::WriteFileBytes(OutPath("a"), "a file where the folder should be");
       },
       "フォルダの作成に失敗しました。\r\n出力先と同一名のファイルが存在している可能性があります。\r\n出力先を変更してみてください。"},
      {"a piece base that leaves the folder", [&] { m_request.strOutputName = "..\\a"; },
       "分割ファイル名が正しくありません。\r\n処理を飛ばします。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Set before arrange, so the "..\\a" case can replace it.
    m_request.strOutputName = "a";
    const size_t nAsked = Messages().size();
    c.arrange();
    // The file set is taken after arrange, so files the case made itself count as already there.
    const std::set<std::string> before = FilesUnder(OutPath(""));
    CString names[] = {"a.txt"};
    RunDivide(names, 1);
    EXPECT_EQ(FilesUnder(OutPath("")), before);
    const std::vector<std::string> asked = Messages();
    // Each refusal adds exactly one message.
    ASSERT_EQ(asked.size(), nAsked + 1);
    EXPECT_EQ(asked.back(), c.message);

    // Back to a state in which the split works.
    AfxSetResourceHandle(hProgram);
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    if (std::filesystem::exists(SourcePath("moved.txt"))) std::filesystem::rename(SourcePath("moved.txt"), SourcePath("a.txt"));
    // Resets m_request, so options set by one case do not carry into the next.
    DefaultRequest();
  }
}

TEST_F(DivideFileTest, ANameThatCannotStandInABatchFileWritesNothing) {
  m_request.options.nRecType = divide::kRestoreBatch;
  // As the file system has them; the program sees a '"' as the private character
  // that stands for it, which code page 932 cannot hold either.
  for (const char* posixName : {"line\nbreak.txt", "emoji😀.txt", "quote\".txt"}) {
    // PosixNameToWin gives the name the program sees; the file is written under its POSIX name.
    const std::string name = bfwin::PosixNameToWin(posixName);
    bftest::WriteFileBytes(SourcePath(posixName), "data");
    const size_t nAsked = Messages().size();
    Divide({name.c_str()}, "plain");
    EXPECT_TRUE(FilesUnder(OutPath("")).empty()) << name;
    ASSERT_EQ(Messages().size(), nAsked + 1) << name;
    EXPECT_EQ(Messages().back(), "ファイル名にバッチファイルで使えない文字が含まれています。\r\n処理を飛ばします。");
  }
}

TEST_F(DivideFileTest, ClashInOneFileStillSplitsTheNext) {
  bftest::WriteFileBytes(SourcePath("a.txt"), Pattern(10));
  bftest::WriteFileBytes(SourcePath("b.txt"), Pattern(10));
  // The clash skips a.txt but leaves the existing a.exe untouched. b.txt is still split, and one
  // message is shown.
  bftest::WriteFileBytes(OutPath("a.exe"), "keep");
  Divide({"a.txt", "b.txt"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.exe", "b.exe", "b.000"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.exe")), "keep");
  EXPECT_EQ(Messages().size(), 1u);
}

// ---------------------------------------------------------------------------
// Failures in the middle of a split take back what was written.

TEST_F(DivideFileTest, FailedWriteRemovesEverythingWrittenForTheFile) {
  // Pieces of 200000 bytes; with the size limit below, the first piece of big.bin cannot be
  // written, while small.bin's 100 bytes fit.
  m_request.options.bAutoFolder = TRUE;
  m_request.options.nOwnSize = 200000;
  bftest::WriteFileBytes(SourcePath("big.bin"), Pattern(500000));
  bftest::WriteFileBytes(SourcePath("small.bin"), Pattern(100));

  // No file of this process may grow beyond 150,000 bytes: the first piece fails.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored, so passing the limit fails the write instead of ending the process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  limited.rlim_cur = 150000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Divide({"big.bin", "small.bin"});
  // The old limit and handler come back before any check, so a failed check cannot leave them set.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"small", "small/small.exe", "small/small.000"}))
      << "the failed file's folder, restore file and piece are gone; the next file is split";
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "ファイルの書き込みに失敗しました。\r\n作成したファイルを削除しました。\r\n処理を飛ばします。"}));
}

TEST_F(DivideFileTest, SourceShorterThanItsLengthRemovesThePieces) {
  // sysfs files claim a length of a page and give far fewer bytes.
  std::string folder;
  for (const char* candidate : {"/sys/kernel/profiling", "/sys/power/state", "/sys/kernel/uevent_seqnum"})
    if (std::filesystem::exists(candidate) && std::filesystem::file_size(candidate) == 4096) {
      folder = candidate;
      break;
    }
  if (folder.empty()) GTEST_SKIP() << "no sysfs file that claims a page";
  const std::string name = std::filesystem::path(folder).filename();
  // The source folder becomes the candidate's parent in Windows form, with its backslash.
  m_request.sources.strFolder = (bftest::WinPathOf(std::filesystem::path(folder).parent_path()) + "\\").c_str();
  Divide({name.c_str()});
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "ファイルの読み込みに失敗しました。\r\n作成したファイルを削除しました。\r\n処理を飛ばします。"}));
}

// ---------------------------------------------------------------------------
// Files beyond 4 GiB, made sparse so that they take no disk space; the pieces'
// runs of zeros stay holes too.

void MakeSparse(const std::string& winPath, ULONGLONG size, const std::vector<std::pair<ULONGLONG, std::string>>& marks) {
  // Setting the end of file writes no data, so the length stays holes. Only the marks are written,
  // each at its offset.
  HANDLE h = ::CreateFile(winPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  ASSERT_TRUE(::SetFilePointerEx(h, at, NULL, FILE_BEGIN));
  ASSERT_TRUE(::SetEndOfFile(h));
  for (const auto& mark : marks) {
    at.QuadPart = static_cast<LONGLONG>(mark.first);
    ASSERT_TRUE(::SetFilePointerEx(h, at, NULL, FILE_BEGIN));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(h, mark.second.data(), static_cast<DWORD>(mark.second.size()), &written, NULL));
  }
  ::CloseHandle(h);
}

TEST_F(DivideFileTest, FileBeyondFourGibibytesDividesIntoSparsePieces) {
  const ULONGLONG kGiB = 1ull << 30;
  // Pieces of 1024 in unit 3 come out at 1 GiB, so 4 GiB + 16 bytes give four full pieces and one
  // of 16.
  const ULONGLONG size = 4 * kGiB + 16;
  MakeSparse(bftest::WinPathOf(SourcePath("huge.img")), size,
             {{0, "HEAD"}, {4 * kGiB - 2, "MID!"}, {size - 3, "END"}});
  m_request.options.nOwnUnit = 3;
  m_request.options.nOwnSize = 1024;
  Divide({"huge.img"});
  EXPECT_TRUE(Messages().empty());

  const std::string restore = bftest::ReadFileBytes(OutPath("huge.exe"));
  divide::DivideTrailer trailer;
  const size_t imageSize = JoinImage().size();
  // The trailer starts right after the join image inside the restore file.
  ASSERT_TRUE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(restore.data()) + imageSize,
                                        restore.size() - imageSize, &trailer));
  EXPECT_EQ(trailer.nCount, 5);
  EXPECT_EQ(trailer.nSize, size);

  // Each piece's length, its marks, and its CRC against one computed here; the
  // whole CRC runs on across the pieces.
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  // Runs across all pieces in order and must equal the trailer's whole CRC.
  uint16_t whole = crc::kCrc16Start;
  std::vector<char> buffer(1 << 22);
  for (int j = 0; j < 5; ++j) {
    const std::string piece = OutPath("huge" + divide::PieceExt(j, 5));
    EXPECT_EQ(std::filesystem::file_size(piece), j < 4 ? kGiB : 16u) << j;
    HANDLE h = ::CreateFile(bftest::WinPathOf(piece).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint16_t value = crc::kCrc16Start;
    std::string head, tail;
    // Reads 4 MiB at a time until a read returns 0 bytes.
    for (DWORD got; ::ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, NULL) && got;) {
      value = crc::UpdateCrc16(table, value, buffer.data(), got);
      whole = crc::UpdateCrc16(table, whole, buffer.data(), got);
      if (head.empty()) head.assign(buffer.data(), std::min<size_t>(got, 4));
      // Appends up to the last 4 bytes of this read and keeps only the final 4, so reads shorter
      // than 4 bytes still leave a correct tail.
      tail = (tail + std::string(buffer.data() + got - std::min<DWORD>(got, 4), std::min<DWORD>(got, 4)));
      tail = tail.substr(tail.size() - std::min<size_t>(tail.size(), 4));
    }
    ::CloseHandle(h);
    EXPECT_EQ(value, trailer.pieceCrcs[j]) << j;
    if (j == 0) {
      EXPECT_EQ(head, "HEAD");
    }
    if (j == 3) {
      EXPECT_EQ(tail, std::string("\0\0MI", 4));
    }
    if (j == 4) {
      EXPECT_EQ(head, std::string("D!\0\0", 4));
      EXPECT_EQ(tail, std::string("\0END", 4));
    }
  }
  EXPECT_EQ(whole, trailer.nWholeCrc);
}

TEST_F(DivideFileTest, CountBeyondThirtyTwoBitsIsRefused) {
  MakeSparse(bftest::WinPathOf(SourcePath("wide.img")), 3ull << 30, {});
  // 3 GiB in pieces of 1 byte gives 3 × 2^30 = 3,221,225,472 pieces, above 2^31 − 1. The split is
  // refused before any file is made.
  m_request.options.nOwnSize = 1;
  Divide({"wide.img"});
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
  EXPECT_EQ(Messages(), (std::vector<std::string>{"分割数が多すぎます。\r\n分割サイズを大きくしてください。\r\n処理を飛ばします。"}));
}

}  // namespace
