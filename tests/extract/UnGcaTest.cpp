// The GCA reader over the committed fixtures (made by the test-only encoder, see
// tests/gcaencoder) and over archives with broken counts, names and bounds made here.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Cp932Names.h"
#include "GcaFixtureCredential.h"
#include "GcaFixtureSet.h"
#include "GcaTestEncoder.h"
#include "ReaderTest.h"
#include "gca/GcaArchive.h"
#include "gca/GcaBlockDecoder.h"
#include "gca/GcaFileStream.h"
#include "gca/GcaFormat.h"
#include "gca/UnGca.h"
#include "../../res/resource.h"
#include "win/text.h"

namespace {

std::string Str(const gcatest::Bytes& b) { return std::string(b.begin(), b.end()); }

gcatest::Entry FileEntry(const std::string& name, const std::string& data) {
  gcatest::Entry e;
  e.name = name;
  e.data.assign(data.begin(), data.end());
  return e;
}

std::map<std::string, std::string> ExpectedTree(const std::vector<gcatest::Entry>& entries, bool bSkipBad = false) {
  std::map<std::string, std::string> tree;
  for (const gcatest::Entry& e : entries) {
    std::string name = bfwin::NameFromArchive(e.name, false);
    for (char& c : name)
      if (c == '\\') c = '/';
    for (size_t k = name.find('/'); k != std::string::npos; k = name.find('/', k + 1)) tree[name.substr(0, k + 1)] = "";
    if (e.bFolder)
      tree[name + "/"] = "";
    else if (!(bSkipBad && e.bBadCrc))
      tree[name] = Str(e.data);
  }
  return tree;
}

class UnGcaTest : public ReaderTest {
protected:
  void SetUp() override {
    ReaderTest::SetUp();
    m_settings.m_bUnCompressAutoFolder = FALSE;
    m_settings.m_bUnitUnCompressAutoFolder = FALSE;
    m_credentials.nGcaKeyKind = 0;
  }
  void CopyFixture(const std::string& file) {
    WriteArchive(file, bftest::ReadFileBytes(bftest::FixturePath("gca/" + file)));
  }
  std::vector<std::string> Messages(const bftest::Script& script) {
    std::vector<std::string> texts;
    for (const auto& m : script.MessageBoxes()) texts.push_back(m.text);
    return texts;
  }
};

TEST_F(UnGcaTest, EveryFixtureExtractsByteForByte) {
  for (const gcatest::Fixture& f : gcatest::FixtureSet()) {
    SCOPED_TRACE(f.file);
    m_credentials.nGcaKeyKind = 0;
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    CopyFixture(f.file);
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    gcatest::ScriptCredential(script, f);
    RunAll<CUnGca>(f.file);
    bftest::ExpectSameTree(ExpectedTree(f.entries), bftest::FileTree(OutPath("")));
    const bool bBad = f.file == "bad-crc.gca";
    EXPECT_EQ(Messages(script), bBad ? std::vector<std::string>{"ファイルのCRCが異常です。"} : std::vector<std::string>{});
    EXPECT_EQ(script.Pending(), 0u);
  }
}

TEST_F(UnGcaTest, WrongCredentialsEndAfterThreeTries) {
  struct Case {
    const char* file;
    bool bKeyFile;
    const char* wrong;
  } cases[] = {{"password.gca", false, "nope"}, {"keyfile.gca", true, "password.gca"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CopyFixture(c.file);
    bftest::Script script;
    int nShown = 0;
    const std::string wrong = c.bKeyFile ? bftest::WinPathOf(SrcPath(c.wrong)) : c.wrong;
    for (int i = 0; i < 3; ++i)
      script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [&, wrong](HWND dlg) {
        ++nShown;
        if (c.bKeyFile) {
          bftest::Click(dlg, IDC_GCA_KEYFILE_MODE);
          bftest::SetText(dlg, IDC_GCA_KEYFILE, wrong.c_str());
        } else {
          bftest::SetText(dlg, IDC_GCA_PASSWORD, wrong.c_str());
        }
        bftest::Click(dlg, IDOK);
      });
    EXPECT_EQ(RunAll<CUnGca>(c.file), "");
    EXPECT_EQ(nShown, 3);
    const char* wrongText = c.bKeyFile ? "キーファイルが違います。" : "パスワードが違います。";
    EXPECT_EQ(Messages(script), (std::vector<std::string>{wrongText, wrongText, "パスワードが異なるため終了します。"}));
    EXPECT_TRUE(bftest::FileTree(OutPath("")).empty());
  }
}

TEST_F(UnGcaTest, EmptyPasswordAndMissingKeyFileAskAgain) {
  CopyFixture("password.gca");
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [](HWND dlg) { bftest::Click(dlg, IDOK); });
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [](HWND dlg) {
    bftest::Click(dlg, IDC_GCA_KEYFILE_MODE);
    bftest::SetText(dlg, IDC_GCA_KEYFILE, "C:\\no\\such\\key");
    bftest::Click(dlg, IDOK);
  });
  script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [](HWND dlg) {
    bftest::SetText(dlg, IDC_GCA_PASSWORD, "secret");
    bftest::Click(dlg, IDOK);
  });
  RunAll<CUnGca>("password.gca");
  EXPECT_EQ(Messages(script), (std::vector<std::string>{"パスワードが入力されていません。", "キーファイルが開けません。"}));
  EXPECT_TRUE(std::filesystem::exists(OutPath("docs/guide.txt")));
  // The credential that worked is kept for the selected-entry runs of the same archive.
  EXPECT_EQ(m_credentials.nGcaKeyKind, 1);
  std::filesystem::remove_all(OutPath(""));
  std::filesystem::create_directories(OutPath(""));
  bftest::Script again;
  again.CancelUnscriptedDialogs();
  RunSelected<CUnGca>("password.gca", {"readme.txt"});
  EXPECT_TRUE(std::filesystem::exists(OutPath("readme.txt")));
  // Another archive is not tried with it: no "wrong password" before its own prompt.
  CopyFixture("keyfile.gca");
  RunSelected<CUnGca>("keyfile.gca", {"readme.txt"});
  EXPECT_EQ(Messages(again), std::vector<std::string>{"ファイル数の取得に失敗しました。"});
}

TEST_F(UnGcaTest, NotAGcaArchiveIsToldSoWithoutAPrompt) {
  WriteArchive("plain.gca", "this is no archive at all");
  bftest::Script script;
  script.CancelUnscriptedDialogs();
  EXPECT_EQ(RunAll<CUnGca>("plain.gca"), "");
  EXPECT_EQ(Messages(script), std::vector<std::string>{"GCA書庫ではありません。"});
}

TEST_F(UnGcaTest, SelectedEntriesComeFromNormalAndSolidArchives) {
  for (const char* file : {"normal.gca", "solid.gca", "gca3-solid.gca"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    CopyFixture(file);
    const std::vector<gcatest::Entry> entries = gcatest::FixtureSet()[0].entries;
    RunSelected<CUnGca>(file, {"docs\\guide.txt", "bin\\data.bin"});
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("docs/guide.txt")) == Str(entries[2].data));
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("bin/data.bin")) == Str(entries[4].data));
    EXPECT_FALSE(std::filesystem::exists(OutPath("readme.txt")));
  }
}

TEST_F(UnGcaTest, ExistingFilesAskOnceAndFailureMessagesDoNotSilenceTheQuestion) {
  // The CRC message comes first; the question about existing files is still asked.
  CopyFixture("bad-crc.gca");
  bftest::WriteFileBytes(OutPath("docs/guide.txt"), "old");
  bftest::WriteFileBytes(OutPath("empty.txt"), "old");
  bftest::Script script;
  script.AnswerMessageBox("", IDOK);
  script.AnswerMessageBox("", IDNO);
  RunAll<CUnGca>("bad-crc.gca");
  EXPECT_EQ(Messages(script), (std::vector<std::string>{"ファイルのCRCが異常です。",
                                                        "出力先にファイルが既に存在します。\r\n上書きしますか？"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("docs/guide.txt")), "old");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("empty.txt")), "old");
  // Entries after the skipped ones still come out right.
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("bin/data.bin")) == Str(gcatest::FixtureSet()[0].entries[4].data));
}

// Archives of several megabytes, each entry's data far past the reader's first buffer
// of the file: text, noise and a small file last, behind a folder.
TEST_F(UnGcaTest, ArchivesOfSeveralMegabytesExtractWhole) {
  std::string text, noise;
  for (unsigned x = 7; text.size() < 2500000;) {
    x = x * 1103515245u + 12345u;
    text += "line " + std::to_string(x >> 16) + " of a long archive\r\n";
  }
  for (unsigned x = 11; noise.size() < 1200000;) {
    x = x * 1103515245u + 12345u;
    noise += static_cast<char>(x >> 23);
  }
  gcatest::Entry folder;
  folder.name = "big";
  folder.bFolder = true;
  const std::vector<gcatest::Entry> entries = {FileEntry("big\\text.txt", text), folder,
                                               FileEntry("big\\noise.bin", noise), FileEntry("tail.txt", "the end")};
  struct Case {
    const char* what;
    gcatest::HeadForm form;
    bool bSolid;
    bool bCoded;
  } cases[] = {{"normal", gcatest::kGca0, false, true},
               {"solid", gcatest::kGca1, true, true},
               {"stored", gcatest::kGca0, false, false},
               {"gca3 solid", gcatest::kGca3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    gcatest::ArchiveOptions options;
    options.form = c.form;
    options.bSolid = c.bSolid;
    options.bDataCoded = c.bCoded;
    const gcatest::Bytes archive = gcatest::WriteArchive(entries, options);
    ASSERT_GT(archive.size(), 1000000u);
    WriteArchive("large.gca", Str(archive));
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    RunAll<CUnGca>("large.gca");
    EXPECT_EQ(Log(), "");
    bftest::ExpectSameTree(ExpectedTree(entries), bftest::FileTree(OutPath("")));
    EXPECT_TRUE(Messages(script).empty());
    // A selected entry from the far end of the archive.
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    RunSelected<CUnGca>("large.gca", {"tail.txt"});
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("tail.txt")), "the end");
    EXPECT_EQ(Log(), "");
  }
}

// A header whose check fails is the archive's damage, told in the log: nothing is
// written under a damaged name, and no password is asked for a header that opened.
TEST_F(UnGcaTest, AHeaderThatFailsItsCheckIsLoggedAndNothingIsWritten) {
  const std::vector<gcatest::Entry> entries = {FileEntry("readme.txt", "read me"), FileEntry("docs\\guide.txt", "go")};
  struct Case {
    const char* what;
    gcatest::HeadForm form;
    bool bEnciphered;
    std::string password;  // what the user types, when a dialog is to come
    size_t nFlip;          // from the header's start; 0: the first name's second letter
    uint8_t nXor;
  } cases[] = {
      {"gca0 name", gcatest::kGca0, false, "", 0, 0x01},
      {"gca0 record's size", gcatest::kGca0, false, "", 16 + 16, 0x01},
      {"gca0 entry count", gcatest::kGca0, false, "", 8, 0x01},
      {"gca3 name", gcatest::kGca3, false, "", 0, 0x01},
      {"gca3 record's time", gcatest::kGca3, false, "", 32 + 10, 0x01},
      {"gca0 enciphered with the built-in key", gcatest::kGca0, true, "", 16 + 2 * 32 + 2, 0x01},
      {"gca3 enciphered with a password", gcatest::kGca3, true, "secret", 32 + 2 * 32 + 3, 0x01},
      {"a head of an unknown form", gcatest::kGca0, false, "", 3, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_job.m_context.log.Clear();
    m_credentials.nGcaKeyKind = 0;
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    gcatest::ArchiveOptions options;
    options.form = c.form;
    options.bHeaderEnciphered = c.bEnciphered;
    options.strPassword = c.password;
    gcatest::Bytes b = gcatest::WriteArchive(entries, options);
    // A "GCA3" header lies where its pointer head says.
    const size_t nHeader = c.form == gcatest::kGca3 ? static_cast<size_t>(b[8] | b[9] << 8 | b[10] << 16) : 0;
    const size_t nAt = c.nFlip ? nHeader + c.nFlip : Str(b).find("readme.txt") + 1;
    b[nAt] ^= c.nXor;
    WriteArchive("damaged.gca", Str(b));
    bftest::Script script;
    int nDialogs = 0;
    script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [&](HWND dlg) {
      ++nDialogs;
      bftest::SetText(dlg, IDC_GCA_PASSWORD, c.password.c_str());
      bftest::Click(dlg, IDOK);
    });
    script.CancelUnscriptedDialogs();
    EXPECT_EQ(RunAll<CUnGca>("damaged.gca"), "");
    EXPECT_EQ(Log(), "[書庫破損]->damaged.gca\r\n");
    EXPECT_TRUE(bftest::FileTree(OutPath("")).empty());
    EXPECT_EQ(nDialogs, c.password.empty() ? 0 : 1);
    EXPECT_TRUE(Messages(script).empty()) << Messages(script)[0];
    // A selected-entry run says the same (one of an enciphered header has no password
    // to try but the listing's, which never opened it).
    if (!c.password.empty()) continue;
    m_job.m_context.log.Clear();
    RunSelected<CUnGca>("damaged.gca", {"readme.txt"});
    EXPECT_EQ(Log(), "[書庫破損]->damaged.gca\r\n");
    EXPECT_TRUE(bftest::FileTree(OutPath("")).empty());
  }
}

// Each record's time and attributes reach its file, in the record layouts of both
// header forms; a file whose data fails its check is logged as well as told.
TEST_F(UnGcaTest, FilesTakeTheirRecordsTimesAndAttributesAndABadCheckIsLogged) {
  gcatest::Entry locked = FileEntry("locked.txt", "read only");
  locked.nAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  locked.nTime = (1420167846ull + 11644473600ull) * 10000000ull;  // 2015-01-02 03:04:06 UTC
  gcatest::Entry plain = FileEntry("plain.txt", "plain");
  plain.nTime = (1262401445ull + 11644473600ull) * 10000000ull;  // 2010-01-02 03:04:05 UTC
  gcatest::Entry bad = FileEntry("bad.txt", "checked");
  bad.bBadCrc = true;
  for (gcatest::HeadForm form : {gcatest::kGca0, gcatest::kGca1, gcatest::kGca3}) {
    SCOPED_TRACE(form);
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    gcatest::ArchiveOptions options;
    options.form = form;
    WriteArchive("times.gca", Str(gcatest::WriteArchive({locked, plain, bad}, options)));
    bftest::Script script;
    script.AnswerMessageBox("", IDOK);
    RunAll<CUnGca>("times.gca");
    EXPECT_EQ(Log(), "[CRCｴﾗｰ]->bad.txt\r\n");
    for (const gcatest::Entry* e : {&locked, &plain}) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      ASSERT_TRUE(::GetFileAttributesEx(OutWin(e->name).c_str(), GetFileExInfoStandard, &data)) << e->name;
      EXPECT_EQ((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime,
                e->nTime)
          << e->name;
      EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY, e->nAttributes & FILE_ATTRIBUTE_READONLY) << e->name;
    }
    ::SetFileAttributes(OutWin("locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(UnGcaTest, TheBuiltInKeyTextIsASetting) {
  EXPECT_EQ(CAppSettings().m_strGcaDefaultKey, "QwpTrvnMaxLudoYek");
  // An archive whose maker had another built-in key reads once the setting names it.
  gcatest::ArchiveOptions options;
  options.bHeaderEnciphered = true;
  options.bDataEnciphered = true;
  options.strPassword = "AnotherBuiltIn";
  const std::vector<gcatest::Entry> entries = gcatest::FixtureSet()[0].entries;
  WriteArchive("other.gca", Str(gcatest::WriteArchive(entries, options)));
  m_settings.m_strGcaDefaultKey = "AnotherBuiltIn";
  bftest::Script script;
  script.CancelUnscriptedDialogs();
  RunAll<CUnGca>("other.gca");
  bftest::ExpectSameTree(ExpectedTree(entries), bftest::FileTree(OutPath("")));
  EXPECT_TRUE(Messages(script).empty());
}

// ---------------------------------------------------------------------------
// The library over archives that break its bounds.

class GcaArchiveTest : public ReaderTest {
protected:
  // Extracts the archive into out/ with no callbacks; the result.
  bool Extract(const gcatest::Bytes& archive, int* pCount = nullptr) {
    bftest::WriteFileBytes(SrcPath("t.gca"), Str(archive));
    GcaArchive gca;
    gca.SetArchivePath(bftest::WinPathOf(SrcPath("t.gca")).c_str());
    if (pCount) *pCount = gca.GetEntryCount();
    gca.AllocBuffers();
    gca.SetArchivePath(bftest::WinPathOf(SrcPath("t.gca")).c_str());
    gca.SetOutputFolder((bftest::WinPathOf(OutPath("")) + "\\").c_str());
    const bool bResult = gca.ExtractAll();
    gca.FreeBuffers();
    return bResult;
  }
  static void Put(gcatest::Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

// A damaged entry is logged and removed; a normal archive's next entries still come
// out, while a solid stream cannot be followed past the damage.
TEST_F(UnGcaTest, ADamagedEntryIsLoggedAndRemoved) {
  for (bool bSolid : {false, true}) {
    SCOPED_TRACE(bSolid ? "solid" : "normal");
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    // The record claims more bytes than its blocks hold.
    gcatest::Entry bad = FileEntry("bad.txt", std::string(3000, 'x'));
    bad.bDeclareSize = true;
    bad.nDeclaredSize = 5000;
    gcatest::ArchiveOptions options;
    options.form = gcatest::kGca3;
    options.bSolid = bSolid;
    WriteArchive("damaged.gca", Str(gcatest::WriteArchive({bad, FileEntry("good.txt", "fine")}, options)));
    bftest::Script script;
    script.CancelUnscriptedDialogs();
    RunAll<CUnGca>("damaged.gca");
    EXPECT_EQ(FilesUnder(OutPath("")), bSolid ? std::set<std::string>{} : std::set<std::string>{"good.txt"});
    EXPECT_EQ(Log(), "[書庫破損]->bad.txt\r\n");
    EXPECT_TRUE(Messages(script).empty());
  }
}

// GCA names are code page 932 with '\\' between the levels; a second byte 0x5C
// (十, 表, ソ) belongs to its character.
TEST_F(UnGcaTest, NamesInCodePage932KeepTheirSecondBytes) {
  std::vector<gcatest::Entry> entries;
  for (const std::string& path : cp932names::Paths()) {
    std::string stored;
    ASSERT_TRUE(bfwin::Utf8ToCp932(path, &stored));
    for (char& c : stored)
      if (c == '/') c = '\\';  // code page 932 has no second byte '/'
    entries.push_back(FileEntry(stored, "bytes of " + path));
  }
  for (gcatest::HeadForm form : {gcatest::kGca0, gcatest::kGca3}) {
    SCOPED_TRACE(form);
    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    gcatest::ArchiveOptions options;
    options.form = form;
    WriteArchive("names.gca", Str(gcatest::WriteArchive(entries, options)));
    RunAll<CUnGca>("names.gca");
    EXPECT_EQ(Log(), "");
    for (const std::string& path : cp932names::Paths())
      EXPECT_EQ(bftest::ReadFileBytes(OutPath(path)), "bytes of " + path) << path;

    std::filesystem::remove_all(OutPath(""));
    std::filesystem::create_directories(OutPath(""));
    RunSelected<CUnGca>("names.gca", {"十\\表.txt", "表示ソ\\データ表"});
    EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"十/", "十/表.txt", "表示ソ/", "表示ソ/データ表"}));
  }
}

// A folder takes the time the archive keeps for it (here the one its file has) once
// the file in it is written.
TEST_F(UnGcaTest, FoldersTakeTheirStoredTimesOnceTheirFilesAreWritten) {
  gcatest::Entry folder;
  folder.name = "dir";
  folder.bFolder = true;
  WriteArchive("dated.gca", Str(gcatest::WriteArchive({folder, FileEntry("dir\\inside.txt", "in")},
                                                     gcatest::ArchiveOptions())));
  RunAll<CUnGca>("dated.gca");
  ASSERT_EQ(bftest::ReadFileBytes(OutPath("dir/inside.txt")), "in");
  EXPECT_EQ(std::filesystem::last_write_time(OutPath("dir")), std::filesystem::last_write_time(OutPath("dir/inside.txt")));
}

// Folders get their attributes as the run ends, so a read-only one still takes its entries.
TEST_F(UnGcaTest, AReadOnlyFolderTakesItsEntriesBeforeItsAttributes) {
  gcatest::Entry folder;
  folder.name = "locked";
  folder.bFolder = true;
  folder.nAttributes = FILE_ATTRIBUTE_READONLY;
  WriteArchive("locked.gca", Str(gcatest::WriteArchive({folder, FileEntry("locked\\inside.txt", "in")},
                                                      gcatest::ArchiveOptions())));
  RunAll<CUnGca>("locked.gca");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("locked/inside.txt")), "in");
  EXPECT_EQ(::GetFileAttributes((OutWin("locked")).c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  chmod(OutPath("locked").c_str(), 0755);
}

TEST_F(GcaArchiveTest, BrokenCountsAndLengthsFailTheParse) {
  gcatest::ArchiveOptions plain;
  plain.bHeaderCrc = false;
  const gcatest::Bytes good = gcatest::WriteArchive({FileEntry("a.txt", "abc")}, plain);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"entry count beyond the body", 8, 1000},
      {"entry count whose records overflow", 8, 0x08000001u},
      {"header size beyond the file", 12, 0x7FFFFFFFu},
      {"header size below its trailer", 12, 20},
      {"name length beyond the body", 16 + 32, 0x00002000u | 0xFF},
  };
  for (const Case& c : cases) {
    gcatest::Bytes b = good;
    if (c.at == 16 + 32) {
      b[c.at] = 0x10;  // two-byte length form, 0x1010 bytes
      b[c.at + 1] = 0x10;
    } else {
      Put(b, c.at, c.value);
    }
    int nCount = -1;
    EXPECT_FALSE(Extract(b, &nCount)) << c.what;
    EXPECT_EQ(nCount, 0) << c.what;
  }
  // A pointer head whose reserved word is not 0.
  gcatest::ArchiveOptions pointer;
  pointer.bPointerHead = true;
  gcatest::Bytes b = gcatest::WriteArchive({FileEntry("a.txt", "abc")}, pointer);
  Put(b, 4, 1);
  EXPECT_FALSE(Extract(b));
}

TEST_F(GcaArchiveTest, SizeSumsAndDecodedHeaderLengthsAreBounded) {
  // Original sizes whose sum passes 2^64.
  gcatest::Entry a = FileEntry("a.txt", "a"), b = FileEntry("b.txt", "b");
  a.bDeclareSize = b.bDeclareSize = true;
  a.nDeclaredSize = b.nDeclaredSize = 1ull << 63;
  gcatest::ArchiveOptions gca3;
  gca3.form = gcatest::kGca3;
  int nCount = -1;
  EXPECT_FALSE(Extract(gcatest::WriteArchive({a, b}, gca3), &nCount));
  EXPECT_EQ(nCount, 0);
  // A coded header whose decoded length is beyond any header, or beyond its blocks.
  for (uint32_t nDeclared : {0x7FFFFFFFu, 500u}) {
    gcatest::ArchiveOptions coded;
    coded.bHeaderCoded = true;
    coded.nDeclaredTableSize = nDeclared;
    nCount = -1;
    EXPECT_FALSE(Extract(gcatest::WriteArchive({FileEntry("a.txt", "abc")}, coded), &nCount)) << nDeclared;
    EXPECT_EQ(nCount, 0) << nDeclared;
  }
}

// Runs run() with little more address space than the process holds already: a large
// allocation in it fails.
template <class TRun>
void WithAddressSpaceLeft(rlim_t nBytes, TRun run) {
  std::ifstream statm("/proc/self/statm");
  rlim_t nPages = 0;
  statm >> nPages;
  struct rlimit old;
  getrlimit(RLIMIT_AS, &old);
  struct rlimit limit = old;
  limit.rlim_cur = nPages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + nBytes;
  setrlimit(RLIMIT_AS, &limit);
  run();
  setrlimit(RLIMIT_AS, &old);
}

// A coded header's table grows with what its blocks give: one that claims 200 MB in a
// few bytes fails without room for such a table (the fuzz target found a 6 KB archive
// that had the reader fill 250 MB time after time).
TEST_F(GcaArchiveTest, ACodedTableClaimingFarMoreThanItsBlocksIsRefusedWithoutRoomForIt) {
  const std::string found = bftest::ReadFileBytes(bftest::FixturePath("gca/fuzz-huge-table-claim.gca"));
  for (int nCase = 0; nCase < 3; ++nCase) {
    gcatest::ArchiveOptions coded;
    coded.form = nCase == 1 ? gcatest::kGca3 : gcatest::kGca0;
    coded.bHeaderCoded = true;
    coded.nDeclaredTableSize = 200u << 20;
    const gcatest::Bytes b = nCase == 2 ? gcatest::Bytes(found.begin(), found.end())
                                        : gcatest::WriteArchive({FileEntry("a.txt", "abc")}, coded);
    GcaBlockDecoder decoder;
    GcaMemorySource source(b.data(), b.size());
    GcaHeader header;
    bool bParsed = true;
    WithAddressSpaceLeft(64u << 20, [&] { bParsed = GcaParseHeader(source, 0, GcaKeyText(""), true, nullptr, decoder, header); });
    EXPECT_FALSE(bParsed) << nCase;
  }
}

TEST_F(GcaArchiveTest, SizesThatDisagreeWithTheBlocksEndAsDamage) {
  // The record says more bytes than the blocks hold, then fewer.
  for (uint32_t nSize : {5000u, 10u}) {
    gcatest::Bytes b = gcatest::WriteArchive({FileEntry("a.txt", std::string(3000, 'x'))}, gcatest::ArchiveOptions());
    Put(b, 16 + 16, nSize);
    // The header CRC no longer holds, which with no callback fails the parse; without
    // the CRC flag the damaged data is what is tested.
    Put(b, 4, 0);
    EXPECT_FALSE(Extract(b)) << nSize;
  }
}

TEST_F(GcaArchiveTest, EntriesNeverLeaveTheDestination) {
  gcatest::ArchiveOptions options;
  const gcatest::Bytes b = gcatest::WriteArchive(
      {FileEntry("..\\evil.txt", "x"), FileEntry("\\root.txt", "y"), FileEntry("C:\\drive.txt", "z"),
       FileEntry("ok.txt", "fine")},
      options);
  EXPECT_TRUE(Extract(b));
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"ok.txt"}));
  EXPECT_FALSE(std::filesystem::exists(m_dir.PosixPath("evil.txt")));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("ok.txt")), "fine");
}

TEST_F(GcaArchiveTest, AReadOnlyFolderStillTakesItsEntries) {
  gcatest::Entry folder;
  folder.name = "locked";
  folder.bFolder = true;
  folder.nAttributes = FILE_ATTRIBUTE_READONLY;
  const gcatest::Bytes b =
      gcatest::WriteArchive({folder, FileEntry("locked\\inside.txt", "in")}, gcatest::ArchiveOptions());
  EXPECT_TRUE(Extract(b));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("locked/inside.txt")), "in");
  EXPECT_EQ(::GetFileAttributes((OutWin("locked")).c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  chmod(OutPath("locked").c_str(), 0755);
}

TEST_F(GcaArchiveTest, AProgressAnswerOfZeroStopsAndLeavesNoHalfFile) {
  gcatest::ArchiveOptions options;
  options.blocks.nBlockSize = 4096;
  std::string big(20000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
  bftest::WriteFileBytes(SrcPath("t.gca"), Str(gcatest::WriteArchive({FileEntry("first.txt", "one"),
                                                                       FileEntry("big.txt", big)}, options)));
  GcaArchive gca;
  int nReports = 0, nNotices = 0;
  gca.SetProgressCallback([&](uint64_t, uint64_t) { return ++nReports < 3 ? 1 : 0; });
  gca.SetNotifyCallback([&](uint32_t nCode, const CString&) {
    if (nCode == kGcaNotifyReadFailed || nCode == kGcaNotifyWriteFailed) ++nNotices;
    return 0;
  });
  gca.AllocBuffers();
  gca.SetArchivePath(bftest::WinPathOf(SrcPath("t.gca")).c_str());
  gca.SetOutputFolder((bftest::WinPathOf(OutPath("")) + "\\").c_str());
  EXPECT_FALSE(gca.ExtractAll());
  gca.FreeBuffers();
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"first.txt"}));
  EXPECT_EQ(nNotices, 0) << "a stop is no failure to report";
}

TEST_F(GcaArchiveTest, SelfExtractorSearchSkipsFalseBlocks) {
  // A large stub made of "GCAS" alone: every offset is a candidate, none holds.
  std::string stub;
  while (stub.size() < 2 * 1048576) stub += "GCAS";
  bftest::WriteFileBytes(SrcPath("gcas.exe"), stub);
  EXPECT_EQ(GcaArchive::FindEmbeddedArchive(bftest::WinPathOf(SrcPath("gcas.exe")).c_str()), 0u);
  const std::string sfx = bftest::ReadFileBytes(bftest::FixturePath("gca/sfx.exe"));
  bftest::WriteFileBytes(SrcPath("sfx.exe"), sfx);
  EXPECT_EQ(GcaArchive::FindEmbeddedArchive(bftest::WinPathOf(SrcPath("sfx.exe")).c_str()), 1500u + 28u);
}

// Memory extraction: normal and solid archives (a solid entry behind others and one
// before the entry read last), an index outside the table, a check that fails, and a
// record that claims 4 GB, which is refused before anything is allocated for it.
TEST_F(GcaArchiveTest, EntriesExtractIntoMemory) {
  std::string big(70000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
  gcatest::Entry bad = FileEntry("bad.txt", "checked");
  bad.bBadCrc = true;
  const std::vector<gcatest::Entry> entries = {FileEntry("one.txt", "first"), FileEntry("big.bin", big), bad,
                                               FileEntry("three.txt", "third")};
  for (bool bSolid : {false, true}) {
    SCOPED_TRACE(bSolid);
    gcatest::ArchiveOptions options;
    options.form = gcatest::kGca3;
    options.bSolid = bSolid;
    options.blocks.nBlockSize = 16384;
    bftest::WriteFileBytes(SrcPath("m.gca"), Str(gcatest::WriteArchive(entries, options)));
    GcaArchive gca;
    std::vector<std::pair<uint32_t, std::string>> notices;
    gca.SetNotifyCallback([&](uint32_t nCode, const CString& strText) {
      notices.emplace_back(nCode, std::string(strText));
      return 0;
    });
    gca.AllocBuffers();
    gca.SetArchivePath(bftest::WinPathOf(SrcPath("m.gca")).c_str());
    std::vector<uint8_t> buffer;
    EXPECT_TRUE(gca.ExtractToMemory(3, buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "third");
    EXPECT_TRUE(gca.ExtractToMemory(1, buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), big);
    EXPECT_TRUE(gca.ExtractToMemory(0, buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "first");
    EXPECT_EQ(notices.back(), std::make_pair(static_cast<uint32_t>(kGcaNotifyEntryWritten), std::string("one.txt")));
    notices.clear();
    EXPECT_FALSE(gca.ExtractToMemory(2, buffer));
    EXPECT_EQ(notices.back(), std::make_pair(static_cast<uint32_t>(kGcaNotifyEntryCrc), std::string("bad.txt")));
    EXPECT_FALSE(gca.ExtractToMemory(4, buffer));
    EXPECT_FALSE(gca.ExtractToMemory(-1, buffer));
    gca.FreeBuffers();
  }
  gcatest::Entry huge = FileEntry("huge.bin", "tiny");
  huge.bDeclareSize = true;
  huge.nDeclaredSize = 1ull << 32;
  gcatest::ArchiveOptions gca3;
  gca3.form = gcatest::kGca3;
  bftest::WriteFileBytes(SrcPath("h.gca"), Str(gcatest::WriteArchive({huge}, gca3)));
  GcaArchive gca;
  std::vector<uint32_t> codes;
  gca.SetNotifyCallback([&](uint32_t nCode, const CString&) {
    codes.push_back(nCode);
    return 0;
  });
  gca.AllocBuffers();
  gca.SetArchivePath(bftest::WinPathOf(SrcPath("h.gca")).c_str());
  std::vector<uint8_t> buffer;
  EXPECT_FALSE(gca.ExtractToMemory(0, buffer));
  EXPECT_EQ(codes, (std::vector<uint32_t>{kGcaNotifyEntryBegins, kGcaNotifyTooLarge}));
  EXPECT_TRUE(buffer.empty());
  gca.FreeBuffers();
}

// A data file is read from the file system where it is, else from the first
// "<folder>.dat" or "<folder>.gca" found from its own folder upwards.
TEST_F(GcaArchiveTest, DataFilesAreReadFromDiskOrFromTheArchiveOfTheirFolder) {
  std::filesystem::create_directories(SrcPath("game/data/maps"));
  bftest::WriteFileBytes(SrcPath("game/data/maps/real.txt"), "on disk");
  bftest::WriteFileBytes(SrcPath("game/data/maps.gca"),
                         Str(gcatest::WriteArchive({FileEntry("level.txt", "packed near")}, gcatest::ArchiveOptions())));
  bftest::WriteFileBytes(SrcPath("game/data.dat"),
                         Str(gcatest::WriteArchive({FileEntry("far.txt", "packed far")}, gcatest::ArchiveOptions())));
  const std::string strMaps = bftest::WinPathOf(SrcPath("game/data/maps"));
  struct Case {
    std::string path;
    bool bFound;
    std::string data;
  } cases[] = {
      {strMaps + "\\real.txt", true, "on disk"},
      {strMaps + "\\level.txt", true, "packed near"},
      // The first archive found answers: maps.gca does not hold far.txt.
      {strMaps + "\\far.txt", false, ""},
      {strMaps + "\\sub\\far.txt", false, ""},
      {bftest::WinPathOf(SrcPath("game/data/other")) + "\\far.txt", true, "packed far"},
      {bftest::WinPathOf(SrcPath("game/none")) + "\\x.txt", false, ""},
  };
  for (const Case& c : cases) {
    GcaFileStream stream;
    EXPECT_EQ(stream.ReadAll(c.path.c_str()) != FALSE, c.bFound) << c.path;
    EXPECT_EQ(std::string(stream.Data().begin(), stream.Data().end()), c.data) << c.path;
  }
}

}  // namespace
