// The LZH writer: the headers of each level field by field, methods after the
// settings, names in code page 932 or UTF-8, the three runs, and what is left after
// refusals and failures.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/time.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ProgressDlg.h"
#include "../codecs/LhaEncoderTestSupport.h"
#include "LzhTestSupport.h"
#include "WriterTestFixture.h"
#include "lzh/LzhCompress.h"
#include "lzh/UnLzh.h"
#include "LzhCompressTest.h"
#include "resource.h"

namespace {

// Source kind 2 roots every entry under a folder named after the archive (level0/, level1/ …).
// Each folder on an item's path gets its own entry, as does an empty folder named with a trailing
// '/'.
TEST_F(LzhCompressTest, FolderSourceAtEachHeaderLevelReadsBackWithItsFolderEntries) {
  Source("a/b/c.txt", lh5test::Text(50000));
  Source("a/d.txt", "");
  Source("top.txt", lh5test::Text(300));
  fs::create_directories(SourcePath("empty"));
  // Each level writes to its own archive name, so all three archives remain for the check at 237.
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    m_settings.output.strName.Format("level%d", level);
    All({"a/b/c.txt", "a/d.txt", "empty/", "top.txt"}, 2);
    const std::string base = "level" + std::to_string(level);
    const lzhwtest::Archive archive = Archive(base + ".lzh");
    // ok needs every header to read back and exactly one 0 byte after the last entry, ending the
    // file.
    ASSERT_TRUE(archive.ok) << "whole, with one 0 byte at its end";
    EXPECT_EQ(NamesOf(archive), (std::vector<std::string>{base + "/", base + "/a/", base + "/a/b/", base + "/a/b/c.txt",
                                                          base + "/a/d.txt", base + "/empty/", base + "/top.txt"}));
    for (const auto& e : archive.entries) {
      SCOPED_TRACE(e.name);
      EXPECT_EQ(e.level, level);
      EXPECT_TRUE(e.headerOk);
      EXPECT_TRUE(e.dataOk);
      const bool folder = e.name.back() == '/';
      // Folder entries use -lhd- with no data. A zero-length file is stored as -lh0-, and every
      // other file here is -lh5-.
      EXPECT_EQ(e.method, folder ? "-lhd-" : e.size == 0 ? "-lh0-" : "-lh5-") << "an empty file is stored";
      // At level 0 a folder is marked by 0x10 in the fixed attribute byte. At levels 1 and 2 that
      // byte stays 0x20, and 0x10 goes into the 0x40 extended header instead.
      EXPECT_EQ(e.attribute, level == 0 && folder ? 0x10 : 0x20);
      EXPECT_EQ(e.folderAttribute, level > 0 && folder ? 0x10 : -1);
      if (level > 0) {
        // Only level 1 and 2 headers have an OS byte; the reader leaves os at 0 for level 0.
        EXPECT_EQ(e.os, 'M');
      }
    }
    EXPECT_EQ(Find(archive, base + "/a/b/c.txt")->data, lh5test::Text(50000));
    // 50000 bytes of text must shrink below half, which shows it was really compressed.
    EXPECT_LT(Find(archive, base + "/a/b/c.txt")->packedSize, 25000u);
    EXPECT_EQ(Find(archive, base + "/a/d.txt")->size, 0u);
    EXPECT_EQ(Find(archive, base + "/a/d.txt")->packedSize, 0u);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"level0.lzh", "level1.lzh", "level2.lzh"}))
      << "no temporary file left";
}

// Level 1 adds extended headers only where they are needed: a name in a subfolder, or a folder's
// attribute. The header CRC comes with them. Level 2 always has the name header and the CRC.
TEST_F(LzhCompressTest, ExtendedHeadersAndSizesFollowTheEntryKindAndLevel) {
  Source("root.txt", "r");
  Source("sub/in.txt", "s");
  // Sizes worked out: level 1 has 22 bytes up to the name length, then the name, CRC 2, OS 1 and
  // next size 2, so 27 + name. Each extended header adds 3 bytes (type and size) plus its body, so
  // level-1 sub/in.txt is 27 + 6 + (3 + 4 for "sub" and a separator) + (3 + 2 for the CRC) = 45.
  // Level 2 starts from a 26-byte base, and level 0 is 22 + name + 2.
  const struct {
    int level;
    const char* name;
    std::vector<int> types;
    size_t headerSize;
  } cases[] = {
      {1, "root.txt", {}, 27 + 8},  // next size 0 right after the OS identifier, no header CRC
      {1, "sub/", {0x02, 0x40, 0x00}, 27 + 4 + 13},
      {1, "sub/in.txt", {0x02, 0x00}, 27 + 6 + 4 + 3 + 5},
      {2, "root.txt", {0x01, 0x00}, 34 + 8},
      {2, "sub/", {0x01, 0x02, 0x40, 0x00}, 42 + 4},
      {2, "sub/in.txt", {0x01, 0x02, 0x00}, 37 + 6 + 4},
      {0, "sub/in.txt", {}, 24 + 10},
  };
  for (int level : {0, 1, 2}) {
    m_settings.m_nLzhHeader = static_cast<short>(level);
    m_settings.output.strName.Format("l%d", level);
    All({"root.txt", "sub/in.txt"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.name);
    const lzhwtest::Archive archive = Archive("l" + std::to_string(c.level) + ".lzh");
    const lzhwtest::Entry* e = Find(archive, c.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->extendedTypes, c.types);
    EXPECT_EQ(e->headerSize, c.headerSize);
    // A header CRC exists exactly when there are extended headers: level 0 and the level-1 root
    // file have neither.
    EXPECT_EQ(e->hasHeaderCrc, !c.types.empty());
    EXPECT_TRUE(e->headerOk);
  }
  const lzhwtest::Archive level0Archive = Archive("l0.lzh");
  const lzhwtest::Entry* level0 = Find(level0Archive, "sub/in.txt");
  // The reader turns backslashes into '/', so rawName cannot show the separator; the raw file
  // bytes are searched for it instead.
  EXPECT_EQ(level0->rawName, "sub/in.txt");
  EXPECT_NE(bftest::ReadFileBytes(OutPath("l0.lzh")).find("sub\\in.txt"), std::string::npos)
      << "level 0 separates with backslashes";
}

// At level 0 the one-byte size field counts 22 + name bytes, so 233 is the most that fits: 22 +
// 233 = 255.
TEST_F(LzhCompressTest, Level0TakesNamesOf233BytesAndRefusesLongerOnesBeforeWriting) {
  m_settings.m_nLzhHeader = 0;
  const std::string fits(233, 'f'), over(234, 'o');
  Source(fits, "x");
  Source(over, "y");
  All({fits.c_str()});
  EXPECT_EQ(NamesOf(Archive()), std::vector<std::string>{fits});

  bftest::WriteFileBytes(OutPath("old.lzh"), "old");
  m_settings.output.strName = "old";
  // Overwrite is chosen for old.lzh, but the long name must stop the run before that choice
  // matters.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
  // A whole-archive run with one long name is refused entirely ("中断"). A per-file run at 293 skips
  // only that file ("飛ばします") and still writes fits.lzh.
  All({fits.c_str(), over.c_str()});
  m_settings.output.strName = "";
  EachFile({over.c_str(), fits.c_str()});
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "Level0 Headerのファイル名の長さ制限 233 Byte を超えています。\r\n\r\n処理を中断します。",
                "Level0 Headerのファイル名の長さ制限 233 Byte を超えています。\r\n処理を飛ばします。"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("old.lzh")), "old") << "a refused run leaves the old archive";
  // arc.lzh is the archive from 285. No file is made for the refused name.
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"arc.lzh", fits + ".lzh", "old.lzh"}));

  // The limit counts the name's bytes in the archive: code page 932 takes two for
  // a Japanese character where UTF-8 takes three.
  std::string japanese;
  // 80 of these characters take 160 bytes in code page 932 but 240 in UTF-8. Being accepted shows
  // the limit is counted in code page 932 bytes.
  for (int i = 0; i < 80; ++i) japanese += "あ";
  Source(japanese, "z");
  m_settings.output.strName = "jp";
  All({japanese.c_str()});
  EXPECT_EQ(NamesOf(Archive("jp.lzh")), std::vector<std::string>{japanese});
}

TEST_F(LzhCompressTest, NamesTooLongForTheOneByteFieldsStillGiveSoundHeaders) {
  // Level 1: a file name past what the base header holds goes into an extended header.
  const std::string longName = std::string(240, 'n') + ".txt";
  Source("d/" + longName, lh5test::Text(1000));
  // Level 2: 34 + 222 bytes is a header of 256 bytes, whose first byte would read as the end mark.
  const std::string even(222, 'e');
  Source(even, "even");
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    m_settings.output.strName.Format("n%d", level);
    All({("d/" + longName).c_str(), even.c_str()});
    const lzhwtest::Archive archive = Archive("n" + std::to_string(level) + ".lzh");
    ASSERT_TRUE(archive.ok);
    // The d/ folder entry comes from the file's subfolder.
    EXPECT_EQ(NamesOf(archive), (std::vector<std::string>{"d/", "d/" + longName, even}));
    for (const auto& e : archive.entries) {
      EXPECT_TRUE(e.headerOk);
      EXPECT_TRUE(e.dataOk);
    }
    if (level == 2) {
      EXPECT_EQ(archive.entries[2].headerSize, 257u) << "one byte of padding";
    }
  }
}

TEST_F(LzhCompressTest, MethodFollowsTheLevelSettingAndTheNonCompressList) {
  Source("photo.JPG", lh5test::Text(4000));
  Source("text.txt", lh5test::Text(4000));
  // The method for the random bytes is not checked, only that whatever the writer chose decodes
  // back.
  Source("noise.bin", lh5test::RandomBytes(20000, 5));
  const struct {
    short lzhLevel;
    BOOL nonCompress;
    const char* photo;
    const char* text;
  } cases[] = {{2, TRUE, "-lh0-", "-lh5-"}, {2, FALSE, "-lh5-", "-lh5-"}, {1, FALSE, "-lh0-", "-lh0-"},
               {0, TRUE, "-lh0-", "-lh5-"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    m_settings.m_nLzhLevel = c.lzhLevel;
    m_settings.m_bCompressNonCompress = c.nonCompress;
    m_settings.output.strName.Format("m%d", n);
    All({"photo.JPG", "text.txt", "noise.bin"});
    const lzhwtest::Archive archive = Archive("m" + std::to_string(n++) + ".lzh");
    ASSERT_TRUE(archive.ok);
    EXPECT_EQ(Find(archive, "photo.JPG")->method, c.photo);
    EXPECT_EQ(Find(archive, "text.txt")->method, c.text);
    for (const auto& e : archive.entries) EXPECT_TRUE(e.dataOk) << e.name;
    const lzhwtest::Entry* text = Find(archive, "text.txt");
    // A compressed entry must be exactly as long as the test encoder's own -lh5- stream for the
    // same text.
    EXPECT_EQ(text->packedSize, std::string(c.text) == "-lh0-" ? 4000u : lh5test::EncodeLh5(text->data).size())
        << "the encoder's own stream";
  }
}

TEST_F(LzhCompressTest, NamesGoInAsCodePage932AndOnlyUnmappableOnesAsUtf8) {
  // Both the kanji and the half-width katakana exist in code page 932; the Hangul of the next name
  // does not.
  Source("日本語/ﾃｽﾄ.txt", "10");
  Source("한국어.txt", "20");
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    m_settings.output.strName.Format("j%d", level);
    All({"日本語/ﾃｽﾄ.txt", "한국어.txt"});
    const lzhwtest::Archive archive = Archive("j" + std::to_string(level) + ".lzh");
    ASSERT_TRUE(archive.ok);
    ASSERT_EQ(NamesOf(archive), (std::vector<std::string>{"日本語/", "日本語/ﾃｽﾄ.txt", "한국어.txt"}));
    std::string cp932;
    ASSERT_TRUE(bfwin::Utf8ToCp932("日本語/ﾃｽﾄ.txt", &cp932));
    EXPECT_EQ(archive.entries[1].rawName, cp932);
    EXPECT_EQ(archive.entries[2].rawName, "한국어.txt");
    EXPECT_EQ(archive.entries[2].data, "20");
    // Readers that convert names learn each one's code page from its header.
    const std::vector<int> codePages = {archive.entries[0].codePage, archive.entries[1].codePage,
                                        archive.entries[2].codePage};
    // Level 0 has no extended headers, so no code page is written. Levels 1 and 2 mark the folder
    // and the Japanese file 932, and the Korean file 65001.
    const std::vector<int> expected = level == 0 ? std::vector<int>{-1, -1, -1} : std::vector<int>{932, 932, 65001};
    EXPECT_EQ(codePages, expected);
  }
}

TEST_F(LzhCompressTest, ProgramsReaderListsTheNamesWeWroteAtEachLevel) {
  // Code page 932 names with a trail byte of '\\' (ソ, 表), names that code page
  // cannot hold, a level-1 name in an extended header and a padded level-2 header.
  const std::vector<std::string> files = {"ソフト/表.txt", "한국어.txt", "café😀.txt", std::string(240, 'n') + ".txt",
                                          std::string(222, 'e')};
  for (const auto& f : files) Source(f, "data");
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    m_settings.output.strName.Format("r%d", level);
    std::vector<CString> names;
    for (const auto& f : files)
      if (level != 0 || f.size() < 200) names.push_back(f.c_str());
    All(names);
    LzhListing listing;
    CUnLzh reader;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(OutPath("r" + std::to_string(level) + ".lzh")).c_str(), listing));
    std::vector<std::string> listed;
    for (const auto& e : listing.entries) {
      std::string name(e.strName);  // the reader separates as Windows does
      for (char& c : name)
        if (c == '\\') c = '/';
      listed.push_back(name);
    }
    // As the expected list shows, each listed name starts with d for the folder entry and f for a
    // file.
    std::vector<std::string> expected = {"dソフト/", "fソフト/表.txt", "f한국어.txt", "fcafé😀.txt"};
    if (level != 0) {
      expected.push_back("f" + files[3]);
      expected.push_back("f" + files[4]);
    }
    EXPECT_EQ(listed, expected);
  }
}

TEST_F(LzhCompressTest, TimesAreLocalDosTimesAtLevels0And1AndUnixTimesAtLevel2) {
  Source("d/f.txt", "x");
  // The folder and the file get different times, so a folder entry that borrowed its file's time
  // would fail.
  const time_t fileTime = 1700000000, folderTime = 1600000000;
  SetModified(SourcePath("d/f.txt"), fileTime);
  SetModified(SourcePath("d"), folderTime);
  const CString file = bftest::WinPathOf(SourcePath("d/f.txt")).c_str();
  const CString folder = bftest::WinPathOf(SourcePath("d")).c_str();
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    m_settings.output.strName.Format("t%d", level);
    All({"d/f.txt"});
    const lzhwtest::Archive archive = Archive("t" + std::to_string(level) + ".lzh");
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].time, level == 2 ? uint32_t(folderTime) : CLzhCompress::GetDosTime(folder))
        << "the folder entry has the folder's own time";
    EXPECT_EQ(archive.entries[1].time, level == 2 ? uint32_t(fileTime) : CLzhCompress::GetDosTime(file));
  }
  EXPECT_NE(CLzhCompress::GetDosTime(folder), CLzhCompress::GetDosTime(file));
  // An item that cannot be looked at gives a nonzero time rather than 0.
  EXPECT_NE(CLzhCompress::GetDosTime("C:\\no\\such\\file"), 0u) << "an item that cannot be looked at: now";
}

TEST_F(LzhCompressTest, EachFileMakesOneArchivePerFileAndEachFolderOnePerSubfolder) {
  Source("a.txt", lh5test::Text(100));
  Source("b.tar.gz", "");
  m_settings.output.strName = "";
  // With the automatic folder on, each archive wraps its file in a folder named after it. b.tar.gz
  // gives b, cut at the first dot.
  m_settings.m_bCompressAutoFolder = TRUE;
  EachFile({"a.txt", "b.tar.gz"});
  EXPECT_EQ(NamesOf(Archive("a.lzh")), (std::vector<std::string>{"a/", "a/a.txt"}));
  EXPECT_EQ(Archive("a.lzh").entries[0].time, CLzhCompress::GetUnixTime(bftest::WinPathOf(SourcePath("a.txt")).c_str()))
      << "the archive's folder has the time of its file";
  EXPECT_EQ(NamesOf(Archive("b.lzh")), (std::vector<std::string>{"b/", "b/b.tar.gz"})) << "an empty file too";

  Source("p/1.txt", "1");
  Source("p/q/2.txt", "2");
  fs::create_directories(SourcePath("s"));
  // p/1.txt and p/q/2.txt share p.lzh with the q folder entry between them. The empty folder s
  // still gets an archive holding just its own entry.
  EachFolder({"a.txt", "p/1.txt", "p/q/2.txt", "s/"});
  EXPECT_EQ(NamesOf(Archive("p.lzh")), (std::vector<std::string>{"p/", "p/1.txt", "p/q/", "p/q/2.txt"}));
  EXPECT_EQ(NamesOf(Archive("s.lzh")), std::vector<std::string>{"s/"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.lzh", "b.lzh", "p.lzh", "s.lzh"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LzhCompressTest, SelectionOver2GBIsRefusedBeforeAnythingIsWritten) {
  Source("big.bin", "");
  // 0x80000000 is 2^31 bytes, one past the largest signed 32-bit size. That is enough to be
  // refused.
  fs::resize_file(SourcePath("big.bin"), 0x80000000ull);
  // Both the whole-archive call and the per-file call are refused; only the first message adds
  // "処理を中断します".
  All({"big.bin"});
  m_settings.output.strName = "";
  EachFile({"big.bin"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "現バージョンでは2GB以上のLZH書庫作成をサポートしていません。\r\n処理を中断します。",
                            "現バージョンでは2GB以上のLZH書庫作成をサポートしていません。"}));
  // Neither refusal leaves a file in out, not even an empty archive.
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
}

}  // namespace
