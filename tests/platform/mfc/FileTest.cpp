/*
 * Checks CFile and CStdioFile on real files in a temporary folder. The files are named by Windows
 * paths converted from the folder's POSIX path, and their contents are read back through POSIX. A
 * failure comes either as a FALSE return with a filled CFileException or as a thrown
 * CFileException pointer, which ThrownFileError catches and frees. Text mode turns "\n" into
 * "\r\n" on write and back on read. Where /dev/full exists, it serves as a file whose writes fail
 * with a full disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "TestSupport.h"
#include "afx.h"

namespace {

class FileTest : public ::testing::Test {
protected:
  // The Windows path of a name ('\\' separated) in the test's folder.
  CString Win(const std::string& rel) const { return (bfwin::PosixToWin(m_dir.Posix()) + "\\" + rel).c_str(); }
  std::string Bytes(const std::string& rel) const { return bftest::ReadFileBytes(m_dir.PosixPath(rel)); }

  bftest::TempDir m_dir;
};

// Runs f and returns the CFileException it throws (cause -1 when none).
template <class F>
std::pair<int, CString> ThrownFileError(F f) {
  try {
    f();
  } catch (CFileException* e) {
    // Copy the cause and the name before Delete frees the exception.
    std::pair<int, CString> got(e->m_cause, e->m_strFileName);
    e->Delete();
    return got;
  }
  return {-1, CString()};
}

// /dev/full must be a character device, and any write to it fails for lack of space.
bool HaveDevFull() {
  struct stat st;
  return stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

TEST_F(FileTest, BinaryRoundTripWithSeekAndLength) {
  CString path = Win("データ.bin");
  {
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary));
    EXPECT_NE(f.m_hFile, CFile::hFileNull);
    // Ten bytes are written, then a seek four back from the end lands at offset 6, where "ab"
    // overwrites 6 and 7 without changing the length.
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    f.Write("ab", 2);
    EXPECT_EQ(f.GetLength(), 10u);
    // Growing the file to 12 adds two zero bytes, as the read-back below shows.
    f.SetLength(12);
    EXPECT_EQ(f.GetPosition(), 12u);
    EXPECT_STREQ(f.GetFilePath(), path);
    EXPECT_STREQ(f.GetFileName(), "データ.bin");
    EXPECT_STREQ(f.GetFileTitle(), "データ");
    f.Close();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  }
  EXPECT_EQ(Bytes("データ.bin"), std::string("012345ab89\0\0", 12));

  CFile f(path, CFile::modeRead);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  f.SeekToBegin();
  EXPECT_EQ(f.GetPosition(), 0u);
  EXPECT_EQ(f.SeekToEnd(), 12u);
  EXPECT_EQ(f.Read(buf, 8), 0u);  // at the end: nothing, no exception
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncateIsGiven) {
  bftest::WriteFileBytes(m_dir.PosixPath("keep.txt"), "old contents");
  {
    // modeNoTruncate keeps the 12 existing bytes, so writing "OLD" overwrites only the first
    // three.
    CFile f(Win("keep.txt"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 12u);
    f.Write("OLD", 3);
  }
  EXPECT_EQ(Bytes("keep.txt"), "OLD contents");
  { CFile f(Win("keep.txt"), CFile::modeCreate | CFile::modeWrite); }
  EXPECT_EQ(Bytes("keep.txt"), "");
  { CFile f(Win("new.txt"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
  EXPECT_EQ(Bytes("new.txt"), "");
}

TEST_F(FileTest, FailedOpensReportTheCause) {
  bftest::WriteFileBytes(m_dir.PosixPath("plain"), "x");
  struct Case {
    const char* rel;
    UINT flags;
    int cause;
    LONG osError;
  } cases[] = {
      {"missing.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
      {"no\\such\\folder.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
      {"plain\\below.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
  };
  // Each bad path is tried twice. Open with an exception object returns FALSE and leaves the file
  // with no handle or path, and the constructor throws the same cause. "plain" is a file, so a
  // path through it is a bad path, not a missing file.
  for (const Case& c : cases) {
    CString path = Win(c.rel);
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open(path, c.flags, &error)) << c.rel;
    EXPECT_EQ(error.m_cause, c.cause) << c.rel;
    EXPECT_EQ(error.m_lOsError, c.osError) << c.rel;
    EXPECT_STREQ(error.m_strFileName, path);
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    EXPECT_TRUE(f.GetFilePath().IsEmpty());

    auto thrown = ThrownFileError([&] { CFile g(path, c.flags); });
    EXPECT_EQ(thrown.first, c.cause) << c.rel;
    EXPECT_STREQ(thrown.second, path);
  }
}

TEST_F(FileTest, ReadAndWriteFailuresThrow) {
  CFile closed;
  // Reading or writing with no open handle throws invalidFile.
  EXPECT_EQ(ThrownFileError([&] { closed.Write("x", 1); }).first, CFileException::invalidFile);
  char c;
  EXPECT_EQ(ThrownFileError([&] { closed.Read(&c, 1); }).first, CFileException::invalidFile);
  closed.Close();  // closing a closed file is harmless
  closed.Abort();

  if (!HaveDevFull()) GTEST_SKIP() << "no /dev/full";
  CString full = bfwin::PosixToWin("/dev/full").c_str();
  CFile f(full, CFile::modeWrite);
  // An unbuffered Write to /dev/full fails at once and reports diskFull with the file name.
  auto thrown = ThrownFileError([&] { f.Write("data", 4); });
  EXPECT_EQ(thrown.first, CFileException::diskFull);
  EXPECT_STREQ(thrown.second, full);
}

TEST_F(FileTest, StaticRenameRemoveAndStatus) {
  bftest::WriteFileBytes(m_dir.PosixPath("a.txt"), "12345");
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(Win("a.txt"), status));
  EXPECT_EQ(status.m_size, 5u);
  EXPECT_STREQ(status.m_szFullName, Win("a.txt"));
  EXPECT_FALSE(status.m_attribute & CFile::directory);
  EXPECT_NE(status.m_mtime.dwHighDateTime, 0u);
  EXPECT_FALSE(CFile::GetStatus(Win("none.txt"), status));

  // Rename moves the bytes to b.txt. Renaming a.txt again throws fileNotFound, and so does
  // removing b.txt twice.
  CFile::Rename(Win("a.txt"), Win("b.txt"));
  EXPECT_EQ(Bytes("b.txt"), "12345");
  EXPECT_EQ(ThrownFileError([&] { CFile::Rename(Win("a.txt"), Win("c.txt")); }).first, CFileException::fileNotFound);
  CFile::Remove(Win("b.txt"));
  auto thrown = ThrownFileError([&] { CFile::Remove(Win("b.txt")); });
  EXPECT_EQ(thrown.first, CFileException::fileNotFound);
  EXPECT_STREQ(thrown.second, Win("b.txt"));

  {
    CFile open(Win("d.txt"), CFile::modeCreate | CFile::modeWrite);
    open.Write("xy", 2);
    // The member GetStatus works on an open file and sees the two bytes just written.
    ASSERT_TRUE(open.GetStatus(status));
    EXPECT_EQ(status.m_size, 2u);
  }
  ASSERT_EQ(mkdir(m_dir.PosixPath("dir").c_str(), 0755), 0);
  ASSERT_TRUE(CFile::GetStatus(Win("dir"), status));
  EXPECT_TRUE(status.m_attribute & CFile::directory);
}

TEST_F(FileTest, TextModeTurnsLineEndsBothWays) {
  {
    CStdioFile f(Win("lines.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    // The text holds three line ends and no final one; the single-byte Write adds it and is
    // translated too.
    f.WriteString("一行目\nsecond\n\nlast");
    f.Write("\n", 1);
  }
  EXPECT_EQ(Bytes("lines.txt"), "一行目\r\nsecond\r\n\r\nlast\r\n");

  CStdioFile f(Win("lines.txt"), CFile::modeRead);  // text is the default
  CString line;
  const char* expected[] = {"一行目", "second", "", "last"};
  for (const char* e : expected) {
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, e);
  }
  // At the end ReadString returns FALSE and leaves the line empty.
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_TRUE(line.IsEmpty());
}

TEST_F(FileTest, ReadStringKeepsLoneCarriageReturnsAndBinaryModeKeepsThemAll) {
  // Text mode treats only CRLF as a line end, so lone CRs stay inside the line. Binary mode keeps
  // the CR before the first LF.
  bftest::WriteFileBytes(m_dir.PosixPath("mixed.txt"), "x\r\ny\nz\rw\r");
  struct Case {
    UINT type;
    std::vector<std::string> lines;
  } cases[] = {
      {CFile::typeText, {"x", "y", "z\rw\r"}},
      {CFile::typeBinary, {"x\r", "y", "z\rw\r"}},
  };
  for (const Case& c : cases) {
    CStdioFile f(Win("mixed.txt"), CFile::modeRead | c.type);
    std::vector<std::string> got;
    CString line;
    while (f.ReadString(line)) got.push_back(static_cast<LPCTSTR>(line));
    EXPECT_EQ(got, c.lines) << c.type;
  }

  CStdioFile f(Win("mixed.txt"), CFile::modeRead);
  char buf[4];
  // The buffer form keeps the line end as "\n" and stops one byte short of the size to leave room
  // for the NUL. So a size of 2 reads "y", and the next call returns the rest of that line.
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "x\n");
  ASSERT_NE(f.ReadString(buf, 2), nullptr);  // room for one byte
  EXPECT_STREQ(buf, "y");
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "\n");
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  // With four bytes, three are read and the final CR comes on the next call; after that, end of
  // file gives nullptr.
  EXPECT_STREQ(buf, "z\rw");
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "\r");
  EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
}

TEST_F(FileTest, LineEndSplitAcrossTheReadBufferStillReadsAsOne) {
  std::string text;
  std::vector<std::string> lines;
  // Each line repeats one letter, 'a' to 'e', to its width, so the zero-width line is an empty
  // line.
  for (size_t width : {4095u, 1u, 8190u, 0u, 10u}) {  // CR at 4095, LF at 4096, ...
    lines.push_back(std::string(width, 'a' + static_cast<char>(lines.size())));
    text += lines.back() + "\r\n";
  }
  bftest::WriteFileBytes(m_dir.PosixPath("long.txt"), text);
  CStdioFile f(Win("long.txt"), CFile::modeRead | CFile::typeText);
  std::vector<std::string> got;
  CString line;
  while (f.ReadString(line)) got.push_back(static_cast<LPCTSTR>(line));
  EXPECT_EQ(got, lines);
}

TEST_F(FileTest, StdioPositionIsTheLogicalOneWhenReadsAndWritesMix) {
  bftest::WriteFileBytes(m_dir.PosixPath("rw.txt"), "line1\r\nline2\r\n");
  {
    CStdioFile f(Win("rw.txt"), CFile::modeReadWrite);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(f.GetPosition(), 7u);  // read-ahead is not counted
    // In the default text mode "X" overwrites the 'l' at offset 7, so the second line reads "ine2"
    // and the length stays 14.
    f.WriteString("X");
    EXPECT_EQ(f.GetPosition(), 8u);
    EXPECT_EQ(f.GetLength(), 14u);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "ine2");
    f.SeekToEnd();
    // The appended "\n" is written as "\r\n", adding five bytes after offset 14.
    f.WriteString("end\n");
    f.SeekToBegin();
    char buf[5] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_STREQ(buf, "line");
  }
  EXPECT_EQ(Bytes("rw.txt"), "line1\r\nXine2\r\nend\r\n");
}

TEST_F(FileTest, BufferedWriteFailureIsReportedAtCloseAndTheFileIsClosed) {
  if (!HaveDevFull()) GTEST_SKIP() << "no /dev/full";
  CStdioFile f(bfwin::PosixToWin("/dev/full").c_str(), CFile::modeWrite);
  // The line sits in the stream's buffer, so the failure shows only when Close writes it. The
  // handle is cleared even though Close throws.
  f.WriteString("buffered\n");
  EXPECT_EQ(ThrownFileError([&] { f.Close(); }).first, CFileException::diskFull);
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);

  // Destroying a stream that still holds unwritable bytes must not throw.
  CStdioFile g(bfwin::PosixToWin("/dev/full").c_str(), CFile::modeWrite);
  g.WriteString("lost\n");
}

}  // namespace
