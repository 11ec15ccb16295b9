// The ZIP writer: what its three runs put into archives, how the flags and
// methods follow the settings, encryption, and what is left after refusals and
// failures.
#include <gtest/gtest.h>

#include <afxwin.h>


#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "Crc32.h"
#include "WriterTestFixture.h"
#include "ZipTestSupport.h"
#include "ZipCompressTest.h"
#include "resource.h"

namespace {

// With nSource 2 every name is put under a folder named after the archive without its extension
// ("arc.zip" gives "arc/"). A folder entry is added for each level above a file ("arc/a/",
// "arc/a/b/"), and each folder comes before what it holds. The empty source folder is listed as
// "empty/" and still gets its entry.
TEST_F(ZipCompressTest, FolderSourceGoesIntoAFolderNamedAfterTheArchiveWithItsFolderEntries) {
  Source("a/b/c.txt", Pattern(5000));
  Source("a/d.txt", "");
  Source("top.txt", Pattern(300, 3));
  std::filesystem::create_directories(SourcePath("empty"));
  All({"a/b/c.txt", "a/d.txt", "empty/", "top.txt"}, 2);

  const ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"));
  ASSERT_TRUE(archive.ok);
  EXPECT_EQ(NamesOf(archive), (std::vector<std::string>{"arc/", "arc/a/", "arc/a/b/", "arc/a/b/c.txt", "arc/a/d.txt",
                                                        "arc/empty/", "arc/top.txt"}));
  for (const auto& e : archive.entries) {
    SCOPED_TRACE(e.name);
    EXPECT_TRUE(e.localMatches);
    EXPECT_TRUE(e.dataOk);
    // The mask leaves out bits 1 and 2 because the fixture's level 9 sets bit 1 on every deflated
    // entry.
    EXPECT_EQ(e.flag & 0x0809, 0) << "no UTF-8 flag, no descriptor, no encryption";
    const bool folder = e.name.back() == '/';
    // 0x10 and 0x20 are the Windows directory and archive attributes.
    EXPECT_EQ(e.externalAttributes, folder ? 0x10u : 0x20u);
    if (folder) {
      EXPECT_EQ(e.method, 0);
    }
  }
  EXPECT_EQ(Find(archive, "arc/a/b/c.txt")->data, Pattern(5000));
  // At level 9 a file not on the non-compress list is deflated (method 8), not stored.
  EXPECT_EQ(Find(archive, "arc/a/b/c.txt")->method, 8);
  EXPECT_EQ(Find(archive, "arc/top.txt")->data, Pattern(300, 3));
  const ziptest::Entry* empty = Find(archive, "arc/a/d.txt");
  EXPECT_EQ(empty->size, 0u);
  EXPECT_EQ(empty->crc, 0u);
  // The empty file goes through deflate like any other file. That is why its packed size is not
  // zero while its size and CRC are.
  EXPECT_GT(empty->packedSize, 0u) << "deflate writes its end block even for nothing";
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(FilesUnder(OutPath("")), std::set<std::string>{"arc.zip"}) << "no temporary file left";
}

// The first run leaves the auto folder off, so the selected file keeps its bare name. The second
// run turns the auto folder on and gives the name without an extension. The writer appends ".zip"
// and puts the folder entry "box/" first.
TEST_F(ZipCompressTest, SelectedFilesKeepTheirNamesUnlessTheAutoFolderIsOn) {
  Source("x.txt", Pattern(100));
  All({"x.txt"});
  EXPECT_EQ(NamesOf(ziptest::Read(OutPath("arc.zip"))), std::vector<std::string>{"x.txt"});

  m_settings.m_bCompressAutoFolder = TRUE;
  m_settings.output.strName = "box";
  All({"x.txt"});
  const ziptest::Archive archive = ziptest::Read(OutPath("box.zip"));
  // The expected time drops the last character of the selected folder before asking for that
  // folder's time.
  EXPECT_EQ(NamesOf(archive), (std::vector<std::string>{"box/", "box/x.txt"}));
  // The archive's own folder carries the time of the current folder.
  EXPECT_EQ(archive.entries[0].dosTime,
            CZipCompress::GetDosTime(m_settings.m_strSettingSelectedFolder.Left(
                m_settings.m_strSettingSelectedFolder.GetLength() - 1)));
}

TEST_F(ZipCompressTest, LevelsGiveTheirMethodAndFlagBits) {
  const struct {
    int level;
    int method;
    int flag;
  } cases[] = {{0, 0, 0}, {1, 8, 6}, {2, 8, 4}, {3, 8, 0}, {5, 8, 0}, {7, 8, 0}, {8, 8, 2}, {9, 8, 2}};
  Source("t.txt", Pattern(20000));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    m_settings.m_nZipLevel = static_cast<short>(c.level);
    // Each level writes its own archive, so no run meets an archive left by an earlier one.
    m_settings.output.strName.Format("level%d", c.level);
    All({"t.txt"});
    // The writer adds ".zip" to the bare name, so "level5" is read back as "level5.zip".
    const ziptest::Archive archive = ziptest::Read(OutPath(std::string(m_settings.output.strName) + ".zip"));
    ASSERT_EQ(archive.entries.size(), 1u);
    EXPECT_EQ(archive.entries[0].method, c.method);
    EXPECT_EQ(archive.entries[0].flag, c.flag);
    EXPECT_TRUE(archive.entries[0].dataOk);
    if (c.level == 0) {
      // A stored entry without encryption has exactly the source's 20000 bytes as its packed size.
      EXPECT_EQ(archive.entries[0].packedSize, 20000u);
    }
  }
}

// "photo.JPG" matches "*.jpg" on the fixture's list even though the case differs. While
// m_bCompressNonCompress is TRUE it is stored, and the .txt file is deflated.
TEST_F(ZipCompressTest, NamesOnTheNonCompressListAreStoredOnlyWhileItsFlagIsSet) {
  Source("photo.JPG", Pattern(4000));
  Source("text.txt", Pattern(4000));
  All({"photo.JPG", "text.txt"});
  ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"));
  EXPECT_EQ(Find(archive, "photo.JPG")->method, 0);
  EXPECT_EQ(Find(archive, "text.txt")->method, 8);

  m_settings.m_bCompressNonCompress = FALSE;
  // A new archive name keeps this run clear of the arc.zip made above.
  m_settings.output.strName = "all";
  All({"photo.JPG", "text.txt"});
  archive = ziptest::Read(OutPath("all.zip"));
  EXPECT_EQ(Find(archive, "photo.JPG")->method, 8);
}

// Info-ZIP's Unicode Path field as the format describes it, built here without the
// writer's code.
std::string UnicodePathField(const std::string& nameField, const std::string& utf8) {
  // The field is laid out as header id, data size, version, CRC of the name field, then the UTF-8
  // name.
  std::string field;
  // Writes the low `bytes` bytes of v, least significant first, as ZIP's little-endian fields
  // need.
  auto put = [&field](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) field += static_cast<char>(v >> (8 * i));
  };
  put(0x7075, 2);
  // The 5 counts the one-byte version and the four-byte CRC. A UTF-8 name of 10 bytes gives a size
  // of 15.
  put(static_cast<uint32_t>(5 + utf8.size()), 2);
  put(1, 1);
  // The CRC covers the code page 932 name as stored, not the UTF-8. A reader can then tell whether
  // the name field still matches the Unicode one.
  put(crc::Crc32(0, nameField.data(), nameField.size()), 4);
  return field + utf8;
}

// Japanese names map into code page 932 and get the Unicode Path field. Hangul has no code page
// 932 form, so that name is stored as UTF-8 with bit 11 set. Plain ASCII maps unchanged and needs
// no field.
TEST_F(ZipCompressTest, NamesGoInAsCodePage932WithTheirUnicodePathAndOnlyUnmappableOnesAsFlaggedUtf8) {
  Source("日本語/ﾃｽﾄ.txt", Pattern(10));
  Source("한국어.txt", Pattern(20));
  Source("plain.txt", Pattern(30));
  All({"日本語/ﾃｽﾄ.txt", "한국어.txt", "plain.txt"});
  const ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"));
  ASSERT_TRUE(archive.ok);
  // The folder entry "日本語/" is added ahead of the file inside it.
  ASSERT_EQ(NamesOf(archive), (std::vector<std::string>{"日本語/", "日本語/ﾃｽﾄ.txt", "한국어.txt", "plain.txt"}));
  const struct {
    const char* name;
    bool unicodePath;  // code page 932 with the field
  } cases[] = {{"日本語/", true}, {"日本語/ﾃｽﾄ.txt", true}, {"한국어.txt", false}, {"plain.txt", false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const ziptest::Entry& e = archive.entries[i];
    EXPECT_TRUE(e.localMatches);
    std::string cp932;
    // Utf8ToCp932 reports whether the name maps. When it doesn't, the expected stored bytes are
    // the UTF-8 name itself.
    const bool mapped = bfwin::Utf8ToCp932(cases[i].name, &cp932);
    EXPECT_EQ(e.rawName, mapped ? cp932 : cases[i].name);
    EXPECT_EQ(e.flag & 0x800, mapped ? 0 : 0x800);
    // MS-DOS as on Windows; a UTF-8 name says NTFS in the number unzip and 7-Zip read so.
    EXPECT_EQ(e.madeBy, mapped ? 0 : 11 << 8);
    // cp932 is used here only for the cases marked unicodePath, and those all map.
    const std::string field = cases[i].unicodePath ? UnicodePathField(cp932, cases[i].name) : "";
    EXPECT_EQ(e.localExtra, field);
    EXPECT_EQ(e.centralExtra, field);
  }
  // The entry with the UTF-8 flagged name still reads back with its own data.
  EXPECT_EQ(Find(archive, "한국어.txt")->data, Pattern(20));
}

// The names the file system layer gives: characters a Windows name cannot hold
// stand in as U+F000 + c, and a name that is not UTF-8 on the disk comes as its bytes.
TEST_F(ZipCompressTest, NamesHoldTheirRealCharactersAndDiskNamesInCodePage932AreStoredAsSuch) {
  const std::string cp932 = "\x83\x65\x83\x58\x83\x67.txt";  // テスト.txt
  const std::string cp932Backslash = "\x95\x5C.txt";               // 表.txt, its trail byte '\\'
  Source("ab:c?.txt", Pattern(1));
  Source("back\\slash.txt", Pattern(2));
  Source(cp932, Pattern(3));
  Source("日本/" + cp932Backslash, Pattern(4));
  // Source creates files under their POSIX names. PosixNameToWin gives the Windows form the writer
  // receives, so the writer has to turn the mapped characters back into real ones.
  All({bfwin::PosixNameToWin("ab:c?.txt").c_str(), bfwin::PosixNameToWin("back\\slash.txt").c_str(), cp932.c_str(),
       ("日本/" + bfwin::PosixNameToWin(cp932Backslash)).c_str()});
  EXPECT_TRUE(Messages().empty());
  const ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"));
  ASSERT_TRUE(archive.ok);
  // A '\\' would part the levels for Windows programs and for our own reader: it
  // keeps its stand-in, in UTF-8.
  ASSERT_EQ(NamesOf(archive),
            (std::vector<std::string>{"ab:c?.txt", "back\xEF\x81\x9Cslash.txt", "テスト.txt", "日本/", "日本/表.txt"}));
  // The folder and the nested file are stored in code page 932 like the other Japanese names. Only
  // the name holding the mapped backslash is stored as flagged UTF-8.
  const struct {
    std::string raw;
    bool utf8;
  } cases[] = {{"ab:c?.txt", false},
               {"back\xEF\x81\x9Cslash.txt", true},
               {cp932, false},
               {"\x93\xfa\x96\x7b/", false},
               {"\x93\xfa\x96\x7b/" + cp932Backslash, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const ziptest::Entry& e = archive.entries[i];
    EXPECT_EQ(e.rawName, cases[i].raw);
    EXPECT_EQ(e.flag & 0x800, cases[i].utf8 ? 0x800 : 0);
    // Code page 932 beyond ASCII carries its Unicode Path field.
    const bool ascii = e.name == e.rawName && !cases[i].utf8;
    EXPECT_EQ(e.localExtra, ascii || cases[i].utf8 ? "" : UnicodePathField(e.rawName, e.name));
  }
  // The nested name whose trail byte equals '\\' still reads back as one entry under "日本/" with
  // its own data.
  EXPECT_EQ(Find(archive, "日本/表.txt")->data, Pattern(4));
}

// A disk name in neither UTF-8 nor code page 932 (here Latin-1, and a byte pair no
// code page 932 character is made of) is no text to label: its bytes are stored as
// they are, without the UTF-8 flag or a Unicode Path field, as the other writers store
// them; the archive's other names are as always.
TEST_F(ZipCompressTest, DiskNamesInNeitherUtf8NorCodePage932KeepTheirBytes) {
  const std::string latin1 = "caf\xE9.txt", broken = "\x81\x7F.txt";
  Source("ok.txt", "x");
  Source(latin1, "y");
  Source("d/" + broken, "z");
  All({"ok.txt", latin1.c_str(), ("d/" + broken).c_str()});
  EXPECT_TRUE(Messages().empty());
  const ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"));
  ASSERT_TRUE(archive.ok);
  std::map<std::string, std::string> stored;
  for (const ziptest::Entry& e : archive.entries) {
    SCOPED_TRACE(e.rawName);
    EXPECT_EQ(e.flag & 0x800, 0);
    EXPECT_EQ(e.localExtra, "");
    // Made on Unix, with a mode, so that unzip takes the bytes as they are rather
    // than through a DOS code page.
    const bool raw = e.rawName != "ok.txt" && e.rawName != "d/";
    // 0x0314 is host 3 (Unix) in the high byte and version 20 (0x14) in the low byte.
    EXPECT_EQ(e.madeBy, raw ? 0x0314 : 0);
    // On a Unix-made entry the high 16 bits of the external attributes hold the mode. 0100644
    // octal is a regular file with rw-r--r--.
    EXPECT_EQ(e.externalAttributes >> 16, raw ? 0100644u : 0u);
    stored[e.rawName] = e.data;
  }
  // The map is keyed by raw bytes because these names have no text form to compare. The added
  // folder "d/" holds no data.
  EXPECT_EQ(stored, (std::map<std::string, std::string>{
                        {"ok.txt", "x"}, {latin1, "y"}, {"d/", ""}, {"d/" + broken, "z"}}));
}

TEST_F(ZipCompressTest, EncryptedArchiveCarriesTheHeaderOnEveryEntryAndDecryptsWithThePassword) {
  m_settings.m_bZipPassword = TRUE;
  ziptest::AnswerPassword(m_script, "秘密pass");
  Source("d/one.txt", Pattern(30000));
  Source("d/zero.bin", "");
  Source("d/song.mp3", Noise(3000));
  All({"d/one.txt", "d/zero.bin", "d/song.mp3"});

  std::string key;
  // The key used for reading is the password in code page 932, not its UTF-8 bytes.
  ASSERT_TRUE(bfwin::Utf8ToCp932("秘密pass", &key));
  const ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"), key);
  ASSERT_TRUE(archive.ok);
  ASSERT_EQ(NamesOf(archive), (std::vector<std::string>{"d/", "d/one.txt", "d/zero.bin", "d/song.mp3"}));
  // The set collects each file's stored 12-byte header. Three distinct values mean no two files
  // share a header.
  std::set<std::string> headers;
  for (const auto& e : archive.entries) {
    SCOPED_TRACE(e.name);
    EXPECT_TRUE(e.dataOk);
    // Folder entries have no data to encrypt, so they are left out of the header check.
    if (e.name.back() == '/') continue;
    EXPECT_EQ(e.flag & 1, 1);
    headers.insert(e.encryptionHeader);
  }
  EXPECT_EQ(headers.size(), 3u) << "every entry's header has fresh random bytes";
  EXPECT_EQ(archive.entries[0].flag & 1, 0) << "a folder entry has nothing to encrypt";
  EXPECT_EQ(archive.entries[0].packedSize, 0u);
  // "song.mp3" is on the non-compress list, so it is stored. Its packed size is the 3000 bytes
  // plus the 12-byte encryption header.
  EXPECT_EQ(Find(archive, "d/song.mp3")->packedSize, 3000u + 12u);
  EXPECT_EQ(Find(archive, "d/one.txt")->data, Pattern(30000));

  // The wrong password fails the check byte of (almost) every entry.
  const ziptest::Archive wrong = ziptest::Read(OutPath("arc.zip"), "secret");
  // Counts encrypted entries that pass the check with the wrong key. A check byte matches by
  // chance with odds of 1 in 256, so at most one chance pass is tolerated.
  int nOk = 0;
  for (const auto& e : wrong.entries)
    if (e.flag & 1) nOk += e.dataOk;
  EXPECT_LT(nOk, 2);
}

// The dialog is answered three times in order. The empty answer and the 127-byte answer each bring
// a message and the dialog again, and the 126-byte answer is taken.
TEST_F(ZipCompressTest, PasswordOfOneTo126BytesIsTakenAndOthersAskedAgain) {
  m_settings.m_bZipPassword = TRUE;
  Source("a.txt", Pattern(10));
  const std::string longest(126, 'p');
  ziptest::AnswerPassword(m_script, "");
  ziptest::AnswerPassword(m_script, (longest + "q").c_str());
  ziptest::AnswerPassword(m_script, longest.c_str());
  All({"a.txt"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"パスワードが入力されていません。",
                                                  "パスワードは126Byte(全角63文字/半角126文字)までにしてください。"}));
  // The accepted password is ASCII, so it decrypts as is without conversion.
  EXPECT_TRUE(ziptest::Read(OutPath("arc.zip"), longest).entries.at(0).dataOk);
}

TEST_F(ZipCompressTest, CancelledPasswordWritesNothing) {
  m_settings.m_bZipPassword = TRUE;
  Source("a.txt", Pattern(10));
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_PASSWORD), IDCANCEL);
  All({"a.txt"});
  // Cancelling the password dialog leaves no archive and no temporary file, and shows no message.
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
  EXPECT_TRUE(Messages().empty());
}

// With an empty output name each archive is named after its file with every extension dropped, so
// "b.tar.gz" gives "b.zip". The auto folder puts each file under a folder of that same name.
TEST_F(ZipCompressTest, EachFileMakesOneArchivePerFileNamedAfterIt) {
  Source("a.txt", Pattern(100));
  Source("b.tar.gz", Pattern(200));
  m_settings.output.strName = "";
  m_settings.m_bCompressAutoFolder = TRUE;
  EachFile({"a.txt", "b.tar.gz"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.zip", "b.zip"}));
  const ziptest::Archive a = ziptest::Read(OutPath("a.zip"));
  EXPECT_EQ(NamesOf(a), (std::vector<std::string>{"a/", "a/a.txt"}));
  EXPECT_EQ(a.entries[0].dosTime, CZipCompress::GetDosTime(bftest::WinPathOf(SourcePath("a.txt")).c_str()))
      << "the archive's folder has the time of its file";
  EXPECT_EQ(Find(ziptest::Read(OutPath("b.zip")), "b/b.tar.gz")->data, Pattern(200));

  // One file alone takes the name chosen in the dialog.
  m_settings.output.strName = "chosen.zip";
  m_settings.m_bCompressAutoFolder = FALSE;
  EachFile({"a.txt"});
  EXPECT_EQ(NamesOf(ziptest::Read(OutPath("chosen.zip"))), std::vector<std::string>{"a.txt"});
}

// Each top-level folder in the selection gives one archive, and its subfolders get entries. A file
// outside any folder gives no archive. The empty folder "s" still gives an archive holding only
// "s/".
TEST_F(ZipCompressTest, EachFolderMakesOneArchivePerSubfolderWithItsPaths) {
  Source("p/1.txt", Pattern(10));
  Source("p/q/2.txt", Pattern(20));
  Source("r/3.txt", Pattern(30));
  Source("loose.txt", Pattern(40));
  std::filesystem::create_directories(SourcePath("s"));
  EachFolder({"loose.txt", "p/1.txt", "p/q/2.txt", "r/3.txt", "s/"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"p.zip", "r.zip", "s.zip"}));
  EXPECT_EQ(NamesOf(ziptest::Read(OutPath("p.zip"))),
            (std::vector<std::string>{"p/", "p/1.txt", "p/q/", "p/q/2.txt"}));
  EXPECT_EQ(NamesOf(ziptest::Read(OutPath("r.zip"))), (std::vector<std::string>{"r/", "r/3.txt"}));
  EXPECT_EQ(NamesOf(ziptest::Read(OutPath("s.zip"))), std::vector<std::string>{"s/"});
}

TEST_F(ZipCompressTest, SameNameAnswersDecideWhatHappensToTheExistingArchive) {
  Source("a.txt", Pattern(10));
  Source("b.txt", Pattern(20));
  // The existing "old" file is left untouched when the answer is skip.
  bftest::WriteFileBytes(OutPath("arc.zip"), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  All({"a.txt"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("arc.zip")), "old");
  // Nothing made is no success: the log says so.
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[同名ﾌｧｲﾙのため未作成]->arc.zip\r\n");

  // A folder of the archive's name stops a one-archive run and skips one item.
  std::filesystem::create_directories(OutPath("a.zip"));
  m_settings.output.strName = "a";
  All({"a.txt"});
  m_settings.output.strName = "";
  EachFile({"a.txt", "b.txt"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "保存先に作成ファイルと同名のフォルダがないか確認してください。\r\n処理を中断します。",
                            "保存先に作成ファイルと同名のフォルダがないか確認してください。\r\n処理を飛ばします。"}));
  // "a.zip" here is the blocking folder, not an archive.
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.zip", "arc.zip", "b.zip"}));
}

TEST_F(ZipCompressTest, RenameAnswerWritesUnderTheNewNameAndCancelEndsAPerFileRun) {
  Source("a.txt", Pattern(10));
  Source("b.txt", Pattern(20));
  Source("c.txt", Pattern(30));
  bftest::WriteFileBytes(OutPath("arc.zip"), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_RENAME_AS);
  m_script.OnDialog(bftest::Target::Dialog(IDD_RENAME), [](HWND dlg) {
    bftest::SetText(dlg, IDC_NEW_NAME, "renamed.zip");
    bftest::Click(dlg, IDOK);
  });
  All({"a.txt"});
  // The rename answer writes under the new name and leaves the existing archive as it was.
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("arc.zip")), "old");
  EXPECT_EQ(NamesOf(ziptest::Read(OutPath("renamed.zip"))), std::vector<std::string>{"a.txt"});

  // Cancel at the second file: the first archive stays, nothing after it is made.
  bftest::WriteFileBytes(OutPath("b.zip"), "old b");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  m_settings.output.strName = "";
  EachFile({"a.txt", "b.txt", "c.txt"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.zip", "arc.zip", "b.zip", "renamed.zip"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("b.zip")), "old b");
  EXPECT_EQ(std::string(m_job.m_context.log.GetText()), "[同名ﾌｧｲﾙのため中止]->b.zip\r\n");
}

TEST_F(ZipCompressTest, SelectionOver2GBIsRefusedBeforeAnythingIsWritten) {
  Source("big.bin", "");
  // 0x80000000 is exactly 2 GiB. The file is only resized, so no data is written.
  std::filesystem::resize_file(SourcePath("big.bin"), 0x80000000ull);
  All({"big.bin"});
  // The same file is tried again per file. This run adds the skip suffix to the message, where the
  // one-archive run had none.
  m_settings.output.strName = "";
  EachFile({"big.bin"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "現バージョンでは2GB以上のZIP書庫作成をサポートしていません。",
                            "現バージョンでは2GB以上のZIP書庫作成をサポートしていません。\r\n処理を飛ばします。"}));
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
}

TEST_F(ZipCompressTest, MoreNamesThanTheEntryLimitEndBeforeAnythingIsWritten) {
  // 65536 is one more than a 16-bit entry count can hold. The count of names alone is refused
  // before any source is opened, so "x.txt" never needs to exist.
  std::vector<CString> names(65536, CString("x.txt"));
  All(names);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ZIP書庫のファイル数制限を超えています。\r\n処理を中断します。"});
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
}

TEST_F(ZipCompressTest, NamesAndFolderEntriesPassingTheLimitRemoveTheArchive) {
  // 65535 names are allowed, but their folder entries take the count past it.
  Source("f/x", "");
  // 65535 names fit the limit, but the folder entry "f/" makes 65536. The archive already begun is
  // deleted.
  std::vector<CString> names(65535, CString("f/x"));
  All(names);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ZIP書庫のファイル数制限を超えました。\r\n処理を中断します。"
                                                 "\r\n作成途中のファイルを削除しました。"});
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
}

TEST_F(ZipCompressTest, EmptySelectionStillMakesAnArchive) {
  Source("e1", "");
  Source("e2", "");
  // Two empty files still give an archive with both names.
  All({"e1", "e2"});
  const ziptest::Archive archive = ziptest::Read(OutPath("arc.zip"));
  ASSERT_TRUE(archive.ok);
  EXPECT_EQ(NamesOf(archive), (std::vector<std::string>{"e1", "e2"}));
}

TEST_F(ZipCompressTest, DosTimesFollowTheFieldsAndStartIn1980) {
  ZipEntryInfo info;
  // 0x00210000 is a date word of 0x0021 (year offset 0, month 1, day 1) and a time word of 0.
  EXPECT_EQ(CZipCompress::TmToDosDateTime(info), 0x00210000u) << "no time at all is the first day of 1980";
  // tm_year is the full year, so 2024 gives 44 after 1980. tm_mon counts from 0, so 1 gives month
  // 2. DOS time keeps seconds halved, so 59 gives 29.
  info.tm_year = 2024;
  info.tm_mon = 1;
  info.tm_mday = 29;
  info.tm_hour = 23;
  info.tm_min = 59;
  info.tm_sec = 59;
  EXPECT_EQ(CZipCompress::TmToDosDateTime(info), ((44u << 9 | 2u << 5 | 29u) << 16) | (23u << 11 | 59u << 5 | 29u));
  info.tm_year = 99;  // a two-digit year counts from 1900
  // 99 is read as 1999, which is offset 19. Shifting right by 25 leaves the 7-bit year field.
  EXPECT_EQ(CZipCompress::TmToDosDateTime(info) >> 25, 19u);
  // A file that cannot be found gives 0.
  EXPECT_EQ(CZipCompress::GetDosTime("C:\\no\\such\\file"), 0u);
}

}  // namespace
