// The RAR library's calls over libarchive: the listing fields read from the
// headers, volumes found by their naming and read as one archive, the volume
// question, and what happens with encrypted, linked and damaged entries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "rarlib.h"

namespace {

namespace fs = std::filesystem;

struct Listed {
  std::string name;
  UINT nAttr;
  UINT nMethod;
  UINT nUnpVer;
  UINT nFlags;
  UINT nRedir;
  unsigned long long nSize;
  unsigned long long nPacked;
};

std::string Win(const std::string& posix) { return bftest::WinPathOf(posix); }

HANDLE Open(const std::string& posix, UINT nMode, UINT* pResult, UINT* pFlags = nullptr) {
  std::string win = Win(posix);
  RAROpenArchiveDataEx data = {};
  data.ArcName = &win[0];
  data.OpenMode = nMode;
  HANDLE h = RAROpenArchiveEx(&data);
  *pResult = data.OpenResult;
  if (pFlags) *pFlags = data.Flags;
  return h;
}

// Lists an archive; the last header result.
int List(const std::string& posix, std::vector<Listed>& listed, UINT* pArcFlags = nullptr) {
  UINT nResult = 0;
  HANDLE h = Open(posix, RAR_OM_LIST, &nResult, pArcFlags);
  if (!h) return static_cast<int>(nResult);
  RARHeaderDataEx header = {};
  int r;
  while ((r = RARReadHeaderEx(h, &header)) == ERAR_SUCCESS) {
    listed.push_back({header.FileName, header.FileAttr, header.Method, header.UnpVer, header.Flags, header.RedirType,
                      (static_cast<unsigned long long>(header.UnpSizeHigh) << 32) | header.UnpSize,
                      (static_cast<unsigned long long>(header.PackSizeHigh) << 32) | header.PackSize});
    EXPECT_EQ(RARProcessFile(h, RAR_SKIP, nullptr, nullptr), ERAR_SUCCESS);
  }
  RARCloseArchive(h);
  return r;
}

struct Walk {
  std::vector<std::string> asked;  // volumes asked for
  int nAnswer = -1;                // -1 gives up, 0 looks again
  std::string copyFrom, copyTo;    // the volume that appears when asked
  unsigned long long nData = 0;
};

int CALLBACK Callback(UINT msg, LPARAM nUser, LPARAM p1, LPARAM p2) {
  Walk* w = reinterpret_cast<Walk*>(nUser);
  if (msg == UCM_CHANGEVOLUME && p2 == RAR_VOL_ASK) {
    w->asked.push_back(reinterpret_cast<const char*>(p1));
    if (!w->copyFrom.empty()) fs::copy_file(w->copyFrom, w->copyTo);
    return w->nAnswer;
  }
  if (msg == UCM_PROCESSDATA) w->nData += static_cast<unsigned long long>(p2);
  return 0;
}

// Extracts every file entry into outPosix (flat, by its last name); the result
// of each entry by name, and the last header result.
int ExtractAll(const std::string& posix, const std::string& outPosix, Walk& walk,
               std::vector<std::pair<std::string, int>>& results) {
  UINT nResult = 0;
  HANDLE h = Open(posix, RAR_OM_EXTRACT, &nResult);
  if (!h) return static_cast<int>(nResult);
  RARSetCallback(h, &Callback, reinterpret_cast<LPARAM>(&walk));
  RARHeaderDataEx header = {};
  int r;
  while ((r = RARReadHeaderEx(h, &header)) == ERAR_SUCCESS) {
    if (header.FileAttr & 0x10) {
      RARProcessFile(h, RAR_SKIP, nullptr, nullptr);
      continue;
    }
    std::string name = header.FileName;
    name = name.substr(name.rfind('\\') + 1);
    std::string dest = Win(outPosix + "/" + name);
    const int p = RARProcessFile(h, RAR_EXTRACT, nullptr, &dest[0]);
    results.emplace_back(name, p);
    if (p != ERAR_SUCCESS) break;
  }
  RARCloseArchive(h);
  return r;
}

void ExpectNoFileOfFailedEntries(const bftest::TempDir& out, const std::vector<std::pair<std::string, int>>& results) {
  for (const auto& result : results) {
    if (result.second != 0) {
      EXPECT_FALSE(fs::exists(out.PosixPath(result.first))) << result.first;
    }
  }
}

std::string Fixture(const std::string& name) { return bftest::FixturePath("rar/" + name); }

// The bytes that RAR_TEST hands to its callback; bStop makes the callback stop it.
struct Bytes {
  std::string data;
  bool bStop = false;
};

int CALLBACK Collect(UINT msg, LPARAM nUser, LPARAM p1, LPARAM p2) {
  Bytes* b = reinterpret_cast<Bytes*>(nUser);
  if (msg != UCM_PROCESSDATA) return 0;
  if (b->bStop) return -1;
  b->data.append(reinterpret_cast<const char*>(p1), static_cast<size_t>(p2));
  return 0;
}

TEST(RarLibTest, ListingFieldsComeFromTheHeaders) {
  struct Case {
    const char* archive;
    UINT nArcFlags;
    const char* firstName;
    UINT nMethod;
    UINT nUnpVer;
  } const cases[] = {
      {"rar20_basic.rar", 0, "test.txt", 0x30, 20},
      {"rar29_best.rar", 0, "LibarchiveAddingTest.html", 0x35, 29},
      {"rar5_solid.rar", ROADF_SOLID, "test.bin", 0x35, 50},
      {"rar5_stored.rar", 0, "helloworld.txt", 0x30, 50},
      {"rf_rar5-vols.part1.rar", ROADF_VOLUME | ROADF_FIRSTVOLUME, "vols\\bigfile.txt", 0x30, 50},
      {"rf_rar3-vols.part1.rar", ROADF_VOLUME | ROADF_FIRSTVOLUME, "vols\\bigfile.txt", 0x30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::vector<Listed> listed;
    UINT nArcFlags = 0;
    EXPECT_EQ(List(Fixture(c.archive), listed, &nArcFlags), ERAR_END_ARCHIVE);
    EXPECT_EQ(nArcFlags & (ROADF_VOLUME | ROADF_SOLID | ROADF_FIRSTVOLUME), c.nArcFlags);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0].name, c.firstName);
    EXPECT_EQ(listed[0].nMethod, c.nMethod);
    EXPECT_EQ(listed[0].nUnpVer, c.nUnpVer);
  }
}

TEST(RarLibTest, LaterVolumeSaysSoAndFoldersAndFilesHaveTheirAttributes) {
  std::vector<Listed> listed;
  UINT nArcFlags = 0;
  List(Fixture("rf_rar5-vols.part2.rar"), listed, &nArcFlags);
  EXPECT_EQ(nArcFlags & (ROADF_VOLUME | ROADF_FIRSTVOLUME), UINT{ROADF_VOLUME});

  listed.clear();
  EXPECT_EQ(List(Fixture("rf_rar5-vols.part1.rar"), listed), ERAR_END_ARCHIVE);
  std::vector<std::string> names;
  for (const Listed& l : listed) names.push_back(l.name);
  // An entry split over the volumes is listed once, with all its packed bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"vols\\bigfile.txt", "vols\\smallfile.txt"}));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].nSize, 205000u);
  EXPECT_EQ(listed[0].nPacked, 205000u);
  for (const Listed& l : listed) EXPECT_EQ(l.nAttr, 0x20u);

  // Folders are 0x10 and files 0x20.
  listed.clear();
  List(Fixture("rar29_best.rar"), listed);
  for (const Listed& l : listed) EXPECT_EQ(l.nAttr, l.name == "testdir" || l.name == "testemptydir" ? 0x10u : 0x20u);
}

TEST(RarLibTest, VolumesOfEveryNamingAreReadAsOneArchive) {
  for (const char* first : {"rf_rar3-vols.part1.rar", "rf_rar5-vols.part1.rar", "rf_rar3-old.rar"}) {
    SCOPED_TRACE(first);
    bftest::TempDir out;
    Walk walk;
    std::vector<std::pair<std::string, int>> results;
    EXPECT_EQ(ExtractAll(Fixture(first), out.Posix(), walk, results), ERAR_END_ARCHIVE);
    EXPECT_EQ(results, (std::vector<std::pair<std::string, int>>{{"bigfile.txt", 0}, {"smallfile.txt", 0}}));
    EXPECT_EQ(fs::file_size(out.PosixPath("bigfile.txt")), 205000u);
    EXPECT_EQ(fs::file_size(out.PosixPath("smallfile.txt")), 2050u);
    EXPECT_EQ(walk.nData, 207050u) << "every block is reported";
    EXPECT_TRUE(walk.asked.empty());
  }
}

TEST(RarLibTest, MissingVolumeIsAskedForUntilGivenUpAndThePartialFileGoes) {
  bftest::TempDir dir;
  for (const char* part : {"rf_rar5-vols.part1.rar", "rf_rar5-vols.part2.rar"})
    fs::copy_file(Fixture(part), dir.PosixPath(part));
  fs::create_directories(dir.PosixPath("out"));
  Walk walk;
  std::vector<std::pair<std::string, int>> results;
  ExtractAll(dir.PosixPath("rf_rar5-vols.part1.rar"), dir.PosixPath("out"), walk, results);
  EXPECT_EQ(walk.asked, std::vector<std::string>{Win(dir.PosixPath("rf_rar5-vols.part3.rar"))});
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0], (std::pair<std::string, int>{"bigfile.txt", ERAR_EOPEN}));
  EXPECT_FALSE(fs::exists(dir.PosixPath("out/bigfile.txt")));

  // The volume that turns up while asked is read.
  Walk found;
  found.nAnswer = 0;
  found.copyFrom = Fixture("rf_rar5-vols.part3.rar");
  found.copyTo = dir.PosixPath("rf_rar5-vols.part3.rar");
  results.clear();
  EXPECT_EQ(ExtractAll(dir.PosixPath("rf_rar5-vols.part1.rar"), dir.PosixPath("out"), found, results),
            ERAR_END_ARCHIVE);
  EXPECT_EQ(found.asked.size(), 1u);
  EXPECT_EQ(fs::file_size(dir.PosixPath("out/bigfile.txt")), 205000u);
}

TEST(RarLibTest, EncryptedDataAndHeadersSaySoAndLeaveNoFile) {
  struct Case {
    const char* archive;
    bool bHeaders;
  } const cases[] = {
      {"rar4_encrypted.rar", false},
      {"rar5_encrypted.rar", false},
      {"rar_encrypted_header.rar", true},
      {"rar5_encrypted_filenames.rar", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    bftest::TempDir out;
    Walk walk;
    std::vector<std::pair<std::string, int>> results;
    const int r = ExtractAll(Fixture(c.archive), out.Posix(), walk, results);
    if (c.bHeaders) {
      EXPECT_EQ(r, ERAR_ENCRYPTED);
    } else {
      bool bSaid = false;
      for (const auto& result : results) bSaid |= result.second == ERAR_ENCRYPTED;
      EXPECT_TRUE(bSaid);
    }
    ExpectNoFileOfFailedEntries(out, results);
  }
}

TEST(RarLibTest, LinksAreReportedAndNeverMadeAsLinks) {
  std::vector<Listed> listed;
  List(Fixture("rar5_symlink.rar"), listed);
  std::vector<std::string> links;
  for (const Listed& l : listed)
    if (l.nRedir != RAR_REDIR_NONE) links.push_back(l.name);
  EXPECT_EQ(links, (std::vector<std::string>{"symlink.txt", "dirlink"}));

  bftest::TempDir out;
  Walk walk;
  std::vector<std::pair<std::string, int>> results;
  ExtractAll(Fixture("rar5_symlink.rar"), out.Posix(), walk, results);
  for (const auto& result : results) {
    struct stat st;
    if (lstat(out.PosixPath(result.first).c_str(), &st) == 0) {
      EXPECT_FALSE(S_ISLNK(st.st_mode)) << result.first;
    }
  }
}

TEST(RarLibTest, DamagedAndForeignFilesGiveErrorCodes) {
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("plain.rar"), "not an archive at all");
  UINT nResult = 0;
  EXPECT_EQ(Open(dir.PosixPath("plain.rar"), RAR_OM_LIST, &nResult), nullptr);
  EXPECT_EQ(nResult, UINT{ERAR_BAD_ARCHIVE});
  EXPECT_EQ(Open(dir.PosixPath("missing.rar"), RAR_OM_LIST, &nResult), nullptr);
  EXPECT_EQ(nResult, UINT{ERAR_EOPEN});

  for (const char* damaged : {"rar5_truncated_huff.rar", "rar_invalid1.rar"}) {
    SCOPED_TRACE(damaged);
    bftest::TempDir out;
    Walk walk;
    std::vector<std::pair<std::string, int>> results;
    const int r = ExtractAll(Fixture(damaged), out.Posix(), walk, results);
    const bool bFailed = r != ERAR_END_ARCHIVE || (!results.empty() && results.back().second != 0);
    EXPECT_TRUE(bFailed);
    ExpectNoFileOfFailedEntries(out, results);
  }
}

// Headers made to mislead the header reader: a RAR 5 file header whose extra area
// claims more than the bytes after the fixed fields, so that the name that follows
// would be read from beyond the header. Each is refused or read as far as its own
// bytes go.
TEST(RarLibTest, MisleadingHeadersAreReadWithinTheirBytes) {
  for (const char* crafted : {"rar5_name_into_extra.rar"}) {
    SCOPED_TRACE(crafted);
    std::vector<Listed> listed;
    EXPECT_NE(List(Fixture(crafted), listed), ERAR_END_ARCHIVE);
    bftest::TempDir out;
    Walk walk;
    std::vector<std::pair<std::string, int>> results;
    EXPECT_NE(ExtractAll(Fixture(crafted), out.Posix(), walk, results), ERAR_END_ARCHIVE);
    ExpectNoFileOfFailedEntries(out, results);
  }
}

// An entry whose bytes differ from the check value its header keeps (CRC-32 in
// RAR 2 to 4; CRC-32 or BLAKE2sp in RAR 5), or from its size, ends with
// ERAR_BAD_CHECK after all its bytes were handed on, in both operations, where
// libarchive itself hands on what the damage decodes to (stored data); the other
// entries read as before.
TEST(RarLibTest, BytesThatDifferFromTheirCheckValueAreBadData) {
  struct Case {
    const char* archive;  // one byte of the named entry's data flipped
    const char* damaged;
    int nResult;
    size_t nEntries;
  } const cases[] = {
      {"rar20_flipped_data.rar", "test.txt", ERAR_BAD_CHECK, 2},
      {"rar5_flipped_data.rar", "helloworld.txt", ERAR_BAD_CHECK, 1},
      {"rar5_blake2_flipped_data.rar", "stored.txt", ERAR_BAD_CHECK, 1},
      // Compressed data that libarchive finds damaged itself.
      {"rar29_flipped_data.rar", "LibarchiveAddingTest.html", ERAR_BAD_DATA, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    UINT nResult = 0;
    HANDLE h = Open(Fixture(c.archive), RAR_OM_EXTRACT, &nResult);
    ASSERT_TRUE(h);
    Bytes bytes;
    RARSetCallback(h, Collect, reinterpret_cast<LPARAM>(&bytes));
    RARHeaderDataEx header = {};
    std::vector<std::pair<std::string, int>> results;
    while (RARReadHeaderEx(h, &header) == ERAR_SUCCESS) {
      if (header.FileAttr & 0x10 || header.RedirType != RAR_REDIR_NONE) {
        RARProcessFile(h, RAR_SKIP, nullptr, nullptr);
        continue;
      }
      results.emplace_back(header.FileName, RARProcessFile(h, RAR_TEST, nullptr, nullptr));
    }
    RARCloseArchive(h);
    ASSERT_EQ(results.size(), c.nEntries);
    for (const auto& result : results)
      EXPECT_EQ(result.second, result.first == c.damaged ? c.nResult : ERAR_SUCCESS) << result.first;

    bftest::TempDir out;
    Walk walk;
    results.clear();
    ExtractAll(Fixture(c.archive), out.Posix(), walk, results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), std::make_pair(std::string(c.damaged), c.nResult));
    ExpectNoFileOfFailedEntries(out, results);
  }
}

// Every RAR 5 archive and every one that RAR 3 or later wrote ends with its end
// header: one that stops after an entry without it was cut short. RAR 2 and older
// could leave that header out.
TEST(RarLibTest, ArchiveCutAfterAnEntrySaysItsEndIsMissing) {
  struct Case {
    const char* archive;
    int nLast;
    size_t nEntries;
  } const cases[] = {
      {"rar5_cut_after_entry.rar", ERAR_END_MISSING, 2},
      {"rar29_cut_after_entry.rar", ERAR_END_MISSING, 3},
      {"rar5_multiple_files.rar", ERAR_END_ARCHIVE, 4},
      {"rar29_normal.rar", ERAR_END_ARCHIVE, 6},
      {"rar_noeof.rar", ERAR_END_ARCHIVE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::vector<Listed> listed;
    EXPECT_EQ(List(Fixture(c.archive), listed), c.nLast);
    EXPECT_EQ(listed.size(), c.nEntries);
  }
}

TEST(RarLibTest, NamesAreUtf8WithBackslashes) {
  std::vector<Listed> listed;
  List(Fixture("rar_unicode.rar"), listed);
  std::vector<std::string> names;
  for (const Listed& l : listed) names.push_back(l.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "表だよ\\漢字長いファイル名long-filename-in-漢字.txt"), names.end());
}

// A RAR 4 archive whose names are stored in code page 932, not as Unicode, as
// older Windows versions of RAR write them; each entry holds its name in UTF-8.
// The second bytes 0x5C of 表, 十 and ソ stay theirs; the one '\\' after 表 parts
// the folder from the file.
TEST(RarLibTest, NamesInCodePage932KeepTheirSecondBytes) {
  std::vector<Listed> listed;
  EXPECT_EQ(List(Fixture("rar4_cp932_names.rar"), listed), ERAR_END_ARCHIVE);
  std::vector<std::string> names;
  for (const Listed& l : listed) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"表\\十.txt", "ソ", "ポ竹タ.txt", "データ表"}));

  bftest::TempDir out;
  Walk walk;
  std::vector<std::pair<std::string, int>> results;
  EXPECT_EQ(ExtractAll(Fixture("rar4_cp932_names.rar"), out.PosixPath(""), walk, results), ERAR_END_ARCHIVE);
  EXPECT_EQ(bftest::ReadFileBytes(out.PosixPath("十.txt")), "表\\十.txt");
  for (const char* name : {"ソ", "ポ竹タ.txt", "データ表"}) EXPECT_EQ(bftest::ReadFileBytes(out.PosixPath(name)), name);
}

// A caller that writes the bytes itself gets, through RAR_TEST, what RAR_EXTRACT
// writes; a stop from the callback ends the call.
TEST(RarLibTest, TestHandsTheExtractedBytesToTheCallback) {
  for (const char* archive :
       {"rar5_solid.rar", "rar29_best.rar", "rf_rar5-vols.part1.rar", "rar5_blake2.rar", "rar5_blake2_stored.rar"}) {
    SCOPED_TRACE(archive);
    bftest::TempDir out;
    UINT nResult = 0;
    HANDLE hTest = Open(Fixture(archive), RAR_OM_EXTRACT, &nResult);
    HANDLE hExtract = Open(Fixture(archive), RAR_OM_EXTRACT, &nResult);
    ASSERT_TRUE(hTest && hExtract);
    Bytes bytes;
    RARSetCallback(hTest, Collect, reinterpret_cast<LPARAM>(&bytes));
    RARHeaderDataEx header = {}, other = {};
    int nFiles = 0;
    while (RARReadHeaderEx(hTest, &header) == ERAR_SUCCESS && RARReadHeaderEx(hExtract, &other) == ERAR_SUCCESS) {
      if (header.FileAttr & 0x10 || header.RedirType != RAR_REDIR_NONE) {
        RARProcessFile(hTest, RAR_SKIP, nullptr, nullptr);
        RARProcessFile(hExtract, RAR_SKIP, nullptr, nullptr);
        continue;
      }
      bytes.data.clear();
      ASSERT_EQ(RARProcessFile(hTest, RAR_TEST, nullptr, nullptr), ERAR_SUCCESS) << header.FileName;
      std::string dest = Win(out.PosixPath("file"));
      ASSERT_EQ(RARProcessFile(hExtract, RAR_EXTRACT, nullptr, &dest[0]), ERAR_SUCCESS) << header.FileName;
      EXPECT_EQ(bytes.data, bftest::ReadFileBytes(out.PosixPath("file"))) << header.FileName;
      EXPECT_EQ(bytes.data.size(), (static_cast<unsigned long long>(header.UnpSizeHigh) << 32) | header.UnpSize);
      ++nFiles;
    }
    EXPECT_GT(nFiles, 0);
    RARCloseArchive(hTest);
    RARCloseArchive(hExtract);
  }
  UINT nResult = 0;
  HANDLE h = Open(Fixture("rar5_solid.rar"), RAR_OM_EXTRACT, &nResult);
  ASSERT_TRUE(h);
  Bytes stopped;
  stopped.bStop = true;
  RARSetCallback(h, Collect, reinterpret_cast<LPARAM>(&stopped));
  RARHeaderDataEx header = {};
  ASSERT_EQ(RARReadHeaderEx(h, &header), ERAR_SUCCESS);
  EXPECT_NE(RARProcessFile(h, RAR_TEST, nullptr, nullptr), ERAR_SUCCESS);
  RARCloseArchive(h);
}

}  // namespace
