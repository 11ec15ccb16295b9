// The TAR reader family over hand-made archives, plain, in gzip and in bzip2: what
// lands where, how the records of GNU tar and pax describe their entry, and what a
// damaged, hostile or oversized archive does instead.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TarFamilyReaderTest.h"
#include "TarForms.h"
#include "TarTestArchive.h"
#include "TestSupport.h"
#include "EntryNameCases.h"
#include "bftest/testing.h"
#include "tar/TarHeader.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"
#include "TarReaderTest.h"
#include "resource.h"

namespace {

TEST_F(TarReaderTest, ExtractsFilesFoldersAndEmptyFoldersByteForByte) {
  const std::string noise = tartest::Noise(300000);
  const std::string exact = tartest::Text(1024);
  const std::string tar = tartest::MakeTar({Folder("docs/"), File("docs/readme.txt", tartest::Text(70000)),
                                            File("docs/exact.txt", exact), File("a.bin", noise), File("empty.txt", ""),
                                            Folder("nodir"), Folder("deep/er/"), File("x/y/z.txt", "z")});
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.extension);
    ClearOut();
    EXPECT_EQ(std::string(ExtractAll(form, "mixed", tar)), OutWin("mixed") + "\\");
    EXPECT_EQ(FilesUnder(OutPath("mixed")),
              (std::set<std::string>{"docs/", "docs/readme.txt", "docs/exact.txt", "a.bin", "empty.txt", "nodir/",
                                     "deep/", "deep/er/", "x/", "x/y/", "x/y/z.txt"}));
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("mixed/docs/readme.txt")) == tartest::Text(70000));
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("mixed/docs/exact.txt")) == exact);
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("mixed/a.bin")) == noise);
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("mixed/x/y/z.txt")), "z");
    struct stat st;
    ASSERT_EQ(stat(OutPath("mixed/a.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1700000000);
    EXPECT_EQ(Log(), "");
  }
}

// Large files and small ones over several megabytes, their headers and data read
// across many of the input's buffers, come out whole to the archive's end.
TEST_F(TarReaderTest, ArchivesOfSeveralMegabytesComeOutWholeToTheirEnd) {
  std::vector<Entry> entries;
  std::set<std::string> names;
  for (unsigned i = 0; i < 40; ++i) {
    const std::string name = "part" + std::to_string(i % 4) + "/f" + std::to_string(i);
    entries.push_back(File(name + ".big", tartest::Noise(150000 + i * 1000, i + 1)));
    entries.push_back(File(name + ".small", tartest::Text(100 + i * 37, i + 1)));
    names.insert(name + ".big");
    names.insert(name + ".small");
  }
  for (unsigned i = 0; i < 4; ++i) names.insert("part" + std::to_string(i) + "/");
  ExtractAll(kForms[0], "large", tartest::MakeTar(entries));
  EXPECT_EQ(FilesUnder(OutPath("large")), names);
  for (const Entry& entry : entries)
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("large/" + entry.name)) == entry.data) << entry.name;
  EXPECT_EQ(Log(), "");
}

// A header's checksum is its bytes' sum with its own field as blanks, whatever the
// bytes: those that fill the sum's lanes most (0xFF everywhere), high bytes in the
// field, noise. A header stored with the sum of signed bytes, as old writers took it,
// matches too; one a byte off does not.
TEST(TarHeaderChecksumTest, IsEveryBytesSumWithItsFieldAsBlanks) {
  const std::string noise = tartest::Noise(512, 7);
  std::string ascending(512, '\0');
  for (size_t i = 0; i < 512; ++i) ascending[i] = static_cast<char>(i * 13);
  std::string highField(512, 'a');
  highField.replace(148, 8, 8, '\xFF');
  for (const std::string& block : {std::string(512, '\0'), std::string(512, '\xFF'), ascending, highField, noise}) {
    uint32_t nSum = 0;
    for (size_t i = 0; i < 512; ++i) nSum += static_cast<unsigned char>(i >= 148 && i < 156 ? ' ' : block[i]);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(block.data());
    EXPECT_EQ(tarfmt::HeaderChecksum(p), nSum);
    int32_t nSigned = 0;
    for (size_t i = 0; i < 512; ++i) nSigned += static_cast<signed char>(i >= 148 && i < 156 ? ' ' : block[i]);
    for (const int64_t nStored : {static_cast<int64_t>(nSum), static_cast<int64_t>(nSigned), int64_t{nSum} + 1}) {
      if (nStored < 0) continue;  // an octal field holds no negative sum
      std::string stored = block;
      char field[9];
      snprintf(field, sizeof field, "%07o", static_cast<unsigned>(nStored));
      stored.replace(148, 8, field, 8);
      const unsigned char* q = reinterpret_cast<const unsigned char*>(stored.data());
      EXPECT_EQ(tarfmt::ChecksumMatches(q), nStored != int64_t{nSum} + 1 || nStored == nSigned) << nStored;
    }
  }
}

TEST_F(TarReaderTest, RecordsOfGnuTarAndPaxApplyToTheEntryTheyDescribe) {
  const std::string longName = std::string(150, 'n') + "/" + std::string(140, 'm') + ".txt";  // past 260 bytes
  Entry sized = File("sized.bin", tartest::Noise(1000));
  sized.sizeField = 0;  // the pax size is the one that counts
  Entry prefixed = File("file.txt", "prefixed");
  prefixed.prefix = "pre/fix";
  Entry gnuPrefix = File("gnu.txt", "gnu");
  gnuPrefix.gnuMagic = true;
  gnuPrefix.prefix = "\x01\x02junk";  // GNU keeps times there: not a name
  Entry byMode = File("oldstyle", "");
  byMode.mode = 040755;  // a folder marked only by its mode

  const std::string tar =
      tartest::LongRecord('L', longName) + tartest::Member(File("short-name.txt", "long")) +
      tartest::PaxHeader(tartest::PaxRecord("path", "日本語/ファイル.txt") + tartest::PaxRecord("mtime", "1.5") +
                         tartest::PaxRecord("uid", "0")) +
      tartest::Member(File("ignored.txt", "japanese")) +
      tartest::PaxHeader(tartest::PaxRecord("size", "1000")) + tartest::Member(sized) +
      tartest::PaxHeader(tartest::PaxRecord("comment", "global"), 'g') + tartest::Member(prefixed) +
      tartest::Member(gnuPrefix) + tartest::Member(byMode) + tartest::LongRecord('L', "after/long.txt") +
      tartest::Member(File("x", "second long")) + tartest::End();
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.extension);
    ClearOut();
    ExtractAll(form, "records", tar);
    EXPECT_EQ(FilesUnder(OutPath("records")),
              (std::set<std::string>{std::string(150, 'n') + "/", longName, "日本語/", "日本語/ファイル.txt", "sized.bin",
                                     "pre/", "pre/fix/", "pre/fix/file.txt", "gnu.txt", "oldstyle/", "after/",
                                     "after/long.txt"}));
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("records/" + longName)), "long");
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("records/日本語/ファイル.txt")), "japanese");
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("records/sized.bin")) == tartest::Noise(1000));
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("records/after/long.txt")), "second long");
    EXPECT_EQ(Log(), "");
  }
}

TEST_F(TarReaderTest, ALongNameRecordWithoutItsEndingNulKeepsEveryByte) {
  // The record's size counts the name alone: one name followed by the block's padding,
  // one that fills its block to the last byte.
  const std::string padded = std::string(120, 'p') + "/tail.txt";
  const std::string whole = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(110, 'c');
  ASSERT_EQ(whole.size(), 512u);
  const std::string tar = tartest::LongRecord('L', padded, false) + tartest::Member(File("cut1", "padded")) +
                          tartest::LongRecord('L', whole, false) + tartest::Member(File("cut2", "whole")) +
                          tartest::End();
  ExtractAll(kForms[0], "nonul", tar);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("nonul/" + padded)), "padded");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("nonul/" + whole)), "whole");
  EXPECT_EQ(Log(), "");
}

TEST_F(TarReaderTest, ReadOnlyComesFromTheOwnerWriteBit) {
  ExtractAll(kForms[0], "modes", tartest::MakeTar({File("ro.txt", "r", 0444), File("rw.txt", "w", 0644)}));
  EXPECT_NE(::GetFileAttributes(OutWin("modes/ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(::GetFileAttributes(OutWin("modes/rw.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(TarReaderTest, AReplacedFileTakesTheReadOnlyBitOfItsEntry) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  ExtractAll(kForms[0], "first", tartest::MakeTar({File("a.txt", "1", 0644), File("b.txt", "1", 0644)}));
  m_job.m_context.OverwriteAll = 1;
  ExtractAll(kForms[0], "second", tartest::MakeTar({File("a.txt", "2", 0444), File("b.txt", "2", 0644)}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.txt")), "2");
  EXPECT_NE(::GetFileAttributes(OutWin("a.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("b.txt")), "2");
  EXPECT_EQ(::GetFileAttributes(OutWin("b.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(TarReaderTest, LinksAreNeverCreatedNorFollowed) {
  // A symbolic link entry is not made, so the file named through it lands in a real
  // folder of the destination; a hard link becomes a copy of a file the run wrote.
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  const std::string tar = tartest::MakeTar(
      {File("orig.txt", "original"), Link('2', "up", "../elsewhere"), File("up/planted.txt", "planted"),
       Link('2', "abs", "/etc"), Link('1', "copy.txt", "orig.txt"), Link('1', "stray.txt", "../elsewhere/x"),
       Link('1', "missing.txt", "nothere.txt"), File("after.txt", "after")});
  ExtractAll(kForms[0], "links", tar);
  EXPECT_EQ(FilesUnder(OutPath("links")), (std::set<std::string>{"orig.txt", "up/", "up/planted.txt", "copy.txt",
                                                                  "after.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("links/copy.txt")), "original");
  EXPECT_TRUE(FilesUnder(m_dir.PosixPath("elsewhere")).empty());
  for (const char* name : {"up", "abs", "stray.txt", "missing.txt"})
    EXPECT_NE(Log().find(std::string("[ﾘﾝｸ未作成]->") + name + "\r\n"), std::string::npos) << name;

  // A link already in the destination is not written through either, and a hard
  // link to a file that was there before the run is no copy of anything it wrote.
  fs::create_directories(OutPath("links2"));
  fs::create_directory_symlink(m_dir.PosixPath("elsewhere"), OutPath("links2/dir"));
  bftest::WriteFileBytes(OutPath("links2/before.txt"), "there before");
  m_settings.m_bUnCompressAutoFolder = FALSE;
  m_settings.output.strFolder = (OutWin("links2") + "\\").c_str();
  ExtractAll(kForms[0], "links2",
             tartest::MakeTar({File("dir/victim.txt", "changed"), File("ok.txt", "ok"),
                               Link('1', "copy-before.txt", "before.txt")}));
  EXPECT_TRUE(FilesUnder(m_dir.PosixPath("elsewhere")).empty());
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("links2/ok.txt")), "ok");
  EXPECT_FALSE(fs::exists(OutPath("links2/copy-before.txt")));
  EXPECT_NE(Log().find("[不正なﾊﾟｽ]->dir/victim.txt\r\n"), std::string::npos);
  EXPECT_NE(Log().find("[ﾘﾝｸ未作成]->copy-before.txt\r\n"), std::string::npos);
}

TEST_F(TarReaderTest, DamagedArchivesKeepWhatCameBeforeAndLogTheRest) {
  const std::string good = tartest::Member(File("first.txt", "first"));
  const std::string big = tartest::Member(File("big.bin", tartest::Noise(20000)));
  Entry overrun = File("overrun.bin", "short");
  overrun.sizeField = 0x7FFFFFFF;  // far past the file's end
  Entry badSum = File("badsum.txt", "x");
  badSum.badChecksum = true;
  const struct {
    const char* name;
    std::string tar;
    const char* entryLine;  // "" when only the archive is named
  } cases[] = {
      {"cutdata", good + big.substr(0, 5000), "[書庫破損]->big.bin\r\n"},
      {"cuthead", good + big.substr(0, 300), ""},
      {"overrun", good + tartest::Member(overrun) + tartest::End(), "[書庫破損]->overrun.bin\r\n"},
      {"badsum", good + tartest::Member(badSum) + tartest::Member(File("later.txt", "l")) + tartest::End(), ""},
      {"cutlong", good + tartest::LongRecord('L', std::string(600, 'q')).substr(0, 1000), ""},
  };
  for (const Form& form : kForms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form.extension) + " " + c.name);
      ClearOut();
      ExtractAll(form, c.name, c.tar);
      EXPECT_EQ(FilesUnder(OutPath(c.name)), (std::set<std::string>{"first.txt"}));
      EXPECT_EQ(bftest::ReadFileBytes(OutPath(std::string(c.name) + "/first.txt")), "first");
      EXPECT_NE(Log().find(c.entryLine), std::string::npos);
      EXPECT_NE(Log().find("[書庫破損]->" + std::string(c.name) + form.extension + "\r\n"), std::string::npos);
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TarReaderTest, DamagedCompressedStreamsAreLogged) {
  const std::string tar = tartest::MakeTar({File("a.txt", tartest::Text(50000)), File("b.txt", "b")});
  std::string badCrc = tartest::Gzip(tar);
  badCrc[badCrc.size() - 8] ^= 0x55;
  std::string cutGz = tartest::Gzip(tar);
  cutGz.resize(cutGz.size() - 20);
  std::string cutBz = tartest::Bzip2(tar);
  cutBz.resize(cutBz.size() / 2);
  std::string flipped = tartest::Bzip2(tar);
  flipped[flipped.size() / 2] ^= 0x10;
  // Longer than what the pre-scan keeps: the run reads the stream on to its end.
  const std::string longTar = tartest::MakeTar({File("a.txt", tartest::Text(20 << 20)), File("b.txt", "b")});
  std::string longBadCrc = tartest::Gzip(longTar);
  longBadCrc[longBadCrc.size() - 8] ^= 0x55;
  std::string longCut = tartest::Gzip(longTar);
  longCut.resize(longCut.size() - 20);
  const struct {
    const char* name;
    std::string bytes;
    const char* line;
  } cases[] = {
      {"badcrc.tgz", badCrc, "[CRCｴﾗｰ]->badcrc.tgz\r\n"},
      {"cut.tgz", cutGz, "[書庫破損]->cut.tgz\r\n"},
      {"cut.tbz", cutBz, "[書庫破損]->cut.tbz\r\n"},
      {"flipped.tbz", flipped, "[書庫破損]->flipped.tbz\r\n"},
      {"longcrc.tgz", longBadCrc, "[CRCｴﾗｰ]->longcrc.tgz\r\n"},
      {"longcut.tgz", longCut, "[書庫破損]->longcut.tgz\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOut();
    bftest::WriteFileBytes(SrcPath(c.name), c.bytes);
    const std::string name = c.name;
    ExtractFile(name.find(".tgz") != std::string::npos ? kForms[1] : kForms[2], name);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
  }
  // The CRC is only known at the end: what came before it stays.
  ClearOut();
  bftest::WriteFileBytes(SrcPath("badcrc.tgz"), badCrc);
  ExtractFile(kForms[1], "badcrc.tgz");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("badcrc/b.txt")), "b");
}

TEST_F(TarReaderTest, GarbageEndsTheWalkWithoutWritingAnything) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (const Form& form : kForms) {
      ClearOut();
      std::string bytes = tartest::Noise(4096 + seed * 100, seed);
      if (form.extension != std::string(".tar")) bytes = form.wrap(bytes).substr(0, 20) + bytes;
      bftest::WriteFileBytes(SrcPath(std::string("junk") + form.extension), bytes);
      ExtractFile(form, std::string("junk") + form.extension);
      EXPECT_TRUE(FilesUnder(OutPath("junk")).empty());
    }
  }
}

TEST_F(TarReaderTest, ArchivesSplitIntoMembersAreReadWhole) {
  const std::string members = tartest::Member(File("one.txt", tartest::Text(3000))) +
                              tartest::Member(File("two.txt", "two"));
  const struct {
    const char* name;
    std::string bytes;
    int form;
  } cases[] = {
      {"members.tgz", tartest::Gzip(members.substr(0, 700)) + tartest::Gzip(members.substr(700) + tartest::End()), 1},
      {"streams.tbz", tartest::Bzip2(members.substr(0, 1000)) + tartest::Bzip2(members.substr(1000) + tartest::End()),
       2},
      {"padded.tgz", tartest::Gzip(members + tartest::End()) + std::string(3000, '\0'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOut();
    m_job.m_context.log.Clear();
    bftest::WriteFileBytes(SrcPath(c.name), c.bytes);
    ExtractFile(kForms[c.form], c.name);
    const std::string stem = fs::path(c.name).stem().string();
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath(stem + "/one.txt")) == tartest::Text(3000));
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(stem + "/two.txt")), "two");
    EXPECT_EQ(Log(), "");
  }
}

TEST_F(TarReaderTest, TheInputsEndAtAHeadersPlaceEndsTheArchiveAndACutOneIsDamage) {
  // Several writers stop after the last entry's padding, and tar and bsdtar read that
  // silently; a header or data cut short is damage all the same.
  const std::string members = tartest::Member(File("one.txt", tartest::Text(3000))) +
                              tartest::Member(File("two.txt", "two"));
  const std::string third = tartest::Member(File("three.txt", tartest::Text(5000, 3)));
  const struct {
    const char* name;
    std::string tar;
    const char* entryLine;  // NULL when the run is clean
  } cases[] = {
      {"noend", members, nullptr},
      {"oneblock", members + std::string(512, '\0'), nullptr},
      {"twoblocks", members + tartest::End(), nullptr},
      {"cuthead", members + third.substr(0, 300), ""},
      {"cutdata", members + third.substr(0, 2000), "[書庫破損]->three.txt\r\n"},
  };
  for (const Form& form : kForms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + form.extension);
      ClearOut();
      m_job.m_context.log.Clear();
      ExtractAll(form, c.name, c.tar);
      EXPECT_EQ(FilesUnder(OutPath(c.name)), (std::set<std::string>{"one.txt", "two.txt"}));
      EXPECT_TRUE(bftest::ReadFileBytes(OutPath(std::string(c.name) + "/one.txt")) == tartest::Text(3000));
      EXPECT_EQ(bftest::ReadFileBytes(OutPath(std::string(c.name) + "/two.txt")), "two");
      if (!c.entryLine) {
        EXPECT_EQ(Log(), "");
      } else {
        EXPECT_NE(Log().find(c.entryLine), std::string::npos) << Log();
        EXPECT_NE(Log().find("[書庫破損]->" + std::string(c.name) + form.extension + "\r\n"), std::string::npos)
            << Log();
      }
    }
  }
}

TEST_F(TarReaderTest, PaxHeadersOfManyMegabytesAreReadThroughKeepingOnlyWhatNamesTheEntry) {
  // Comments and extended attributes may be megabytes long; the walk keeps none of
  // them. A name of that size is no name.
  const std::string big = tartest::Text(2 << 20, 7);
  const std::string after = tartest::Member(File("after.txt", "after"));
  const struct {
    const char* name;
    std::string records;
    bool damaged;
  } cases[] = {
      {"comment", tartest::PaxRecord("comment", big) + tartest::PaxRecord("path", "pax/named.txt"), false},
      {"xattr",
       tartest::PaxRecord("path", "pax/named.txt") + tartest::PaxRecord("SCHILY.xattr.user.big", big) +
           tartest::PaxRecord("LIBARCHIVE.xattr.user.big", big) + tartest::PaxRecord("mtime", "1700000000.5"),
       false},
      {"longkey", tartest::PaxRecord(std::string(5000, 'k'), "v") + tartest::PaxRecord("path", "pax/named.txt"),
       false},
      {"hugepath", tartest::PaxRecord("path", std::string((1 << 20) + 1, 'p')), true},
  };
  for (const Form& form : kForms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + form.extension);
      ClearOut();
      m_job.m_context.log.Clear();
      ExtractAll(form, c.name,
                 tartest::Member(File("first.txt", "first")) + tartest::PaxHeader(c.records) +
                     tartest::Member(File("plain.txt", "named by pax")) + after + tartest::End());
      EXPECT_EQ(bftest::ReadFileBytes(OutPath(std::string(c.name) + "/first.txt")), "first");
      if (c.damaged) {
        EXPECT_EQ(FilesUnder(OutPath(c.name)), (std::set<std::string>{"first.txt"}));
        EXPECT_EQ(Log(), "[書庫破損]->" + std::string(c.name) + form.extension + "\r\n");
      } else {
        EXPECT_EQ(FilesUnder(OutPath(c.name)),
                  (std::set<std::string>{"first.txt", "pax/", "pax/named.txt", "after.txt"}));
        EXPECT_EQ(bftest::ReadFileBytes(OutPath(std::string(c.name) + "/pax/named.txt")), "named by pax");
        EXPECT_EQ(Log(), "");
      }
    }
  }
}

// The files in the temporary folder whose names begin with the reader's prefix.
int TemporaryFiles() {
  char szFolder[MAX_PATH];
  ::GetTempPath(MAX_PATH, szFolder);
  WIN32_FIND_DATA data;
  HANDLE hFind = ::FindFirstFile((std::string(szFolder) + "bft*").c_str(), &data);
  if (hFind == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do {
    ++n;
  } while (::FindNextFile(hFind, &data));
  ::FindClose(hFind);
  return n;
}

TEST_F(TarReaderTest, CompressedArchivesAreExtractedWithoutATemporaryFile) {
  // The decoded archive is never put on disk: while the run writes, the temporary
  // folder holds nothing of the reader's, whether the archive fits in what the
  // pre-scan keeps in memory or is longer and decoded again.
  // Test programs running beside this one share the temporary folder, and their
  // files would come and go in the count: unless this process has already chosen
  // its folder, it takes one of its own.
  bftest::TempDir privateTemp;
  const char* pszOld = std::getenv("TMPDIR");
  const std::string strOld = pszOld ? pszOld : "";
  ::setenv("TMPDIR", privateTemp.Posix().c_str(), 1);
  struct Restore {
    bool bHad;
    std::string strValue;
    ~Restore() { bHad ? ::setenv("TMPDIR", strValue.c_str(), 1) : ::unsetenv("TMPDIR"); }
  } restore{pszOld != NULL, strOld};
  m_settings.m_bUnCompressAutoFolder = FALSE;
  const int nBefore = TemporaryFiles();
  for (const Form& form : {kForms[1], kForms[2]}) {
    for (const size_t nSize : {size_t(300000), size_t(20) << 20}) {
      SCOPED_TRACE(std::string(form.extension) + " " + std::to_string(nSize));
      ClearOut();
      const std::string tar =
          tartest::MakeTar({File("x.txt", "new"), File("y.txt", tartest::Text(nSize)), File("z.txt", "new")});
      ExtractAll(form, "whole", tar);
      EXPECT_TRUE(bftest::ReadFileBytes(OutPath("y.txt")) == tartest::Text(nSize));
      int nDuring = -1;
      m_script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [&](HWND dlg) {
        nDuring = TemporaryFiles();
        bftest::Click(dlg, IDC_CANCEL_BATCH);  // cancel at x.txt
      });
      m_job.m_context.log.Clear();
      EXPECT_EQ(ExtractAll(form, "again", tar), "");
      EXPECT_EQ(nDuring, nBefore);
      EXPECT_EQ(Log(), "[同名ﾌｧｲﾙのため中止]->x.txt\r\n");
    }
  }
  std::string cut = tartest::Gzip(tartest::MakeTar({File("x.txt", "new"), File("y.txt", tartest::Text(300000))}));
  cut.resize(cut.size() / 2);
  bftest::WriteFileBytes(SrcPath("cut.tgz"), cut);
  m_job.m_context.OverwriteAll = 1;
  ExtractFile(kForms[1], "cut.tgz");
  m_job.m_context.OverwriteAll = 0;
  EXPECT_EQ(TemporaryFiles(), nBefore);
}

// A compressed archive longer than what the pre-scan keeps is counted by the run's
// walk as it goes: until its end the progress window shows each entry's number
// alone, never the count found so far as if it were the total.
TEST_F(TarReaderTest, AnArchiveCountedAsItIsWalkedShowsNoTotalInItsProgress) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  const std::string tar =
      tartest::MakeTar({File("big.txt", tartest::Text(20 << 20)), File("x.txt", "x"), File("y.txt", "y")});
  for (const Form& form : {kForms[1], kForms[2]}) {
    SCOPED_TRACE(form.extension);
    ClearOut();
    // What the window shows, read while the run goes on (a read the window's thread
    // answers once it pumps).
    std::atomic<bool> bDone{false};
    std::thread run([&] {
      ExtractAll(form, "walked", tar);
      bDone = true;
    });
    std::set<std::string> shown;
    while (!bDone.load()) {
      const HWND hProgress = bftest::FindTopLevel(bftest::WindowQuery("", "", IDD_PROGRESS));
      char text[64] = "";
      if (hProgress && ::SendMessage(::GetDlgItem(hProgress, IDC_PROGRESS_INDEX), WM_GETTEXT, sizeof text,
                                     reinterpret_cast<LPARAM>(text)) > 0)
        shown.insert(text);
      std::this_thread::yield();
    }
    run.join();
    EXPECT_FALSE(shown.empty()) << "the window was never seen";
    for (const std::string& text : shown) EXPECT_EQ(text.find('/'), std::string::npos) << text;
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("y.txt")), "y");
  }
}

TEST_F(TarReaderTest, ArchivesLongerThanThePrescanKeepsLandWhereAWholePrescanPutsThem) {
  // The run may begin from the archive's start alone when that start lies in one new
  // top folder: an entry beside it, found later, moves what was written into the
  // automatic folder, where a pre-scan of the whole archive would have put it.
  m_settings.m_bOneFolderCheck = TRUE;
  m_settings.m_bOneFolder = TRUE;
  m_settings.m_bOneFile = TRUE;
  const std::string big = tartest::Text(20 << 20);  // past what the pre-scan keeps
  const std::vector<Entry> alone = {File("top/big.txt", big), File("top/small.txt", "s")};
  const std::vector<Entry> beside = {File("top/big.txt", big), File("other.txt", "o")};
  struct Case {
    std::string stem;
    bool autoFolder;
    bool topThere;  // the output folder holds top/keep.txt before the run
    const std::vector<Entry>* entries;
    std::set<std::string> files;
    std::string result;  // below the output folder
  };
  const Case cases[] = {
      {"alone", true, false, &alone, {"top/", "top/big.txt", "top/small.txt"}, "top\\"},
      {"beside", true, false, &beside, {"beside/", "beside/top/", "beside/top/big.txt", "beside/other.txt"}, "beside\\"},
      {"top", true, false, &beside, {"top/", "top/top/", "top/top/big.txt", "top/other.txt"}, "top\\"},
      {"there", true, true, &beside,
       {"top/", "top/keep.txt", "there/", "there/top/", "there/top/big.txt", "there/other.txt"}, "there\\"},
      {"flat", false, false, &beside, {"top/", "top/big.txt", "other.txt"}, ""},
  };
  for (const Form& form : {kForms[1], kForms[2]}) {
    for (const Case& c : cases) {
      if (form.extension != kForms[1].extension && c.stem != "beside") continue;  // bzip2 is slow to make
      SCOPED_TRACE(std::string(form.extension) + " " + c.stem);
      ClearOut();
      if (c.topThere) bftest::WriteFileBytes(OutPath("top/keep.txt"), "k");
      m_settings.m_bUnCompressAutoFolder = c.autoFolder;
      EXPECT_EQ(std::string(ExtractAll(form, c.stem, tartest::MakeTar(*c.entries))),
                std::string(m_settings.output.strFolder) + c.result);
      EXPECT_EQ(FilesUnder(OutPath("")), c.files);
      for (const std::string& name : c.files)
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "big.txt") == 0) {
          EXPECT_TRUE(bftest::ReadFileBytes(OutPath(name)) == big);
        }
      EXPECT_EQ(Log(), "");
    }
  }
}

TEST_F(TarReaderTest, ArchivesWhoseStartLeavesTheFolderOpenAreDecodedOnceAndLandWhereAWholePrescanPutsThem) {
  // A start that cannot tell whether the automatic folder is made (a big file first,
  // or a top folder already in the output folder) is decoded once all the same: its
  // entries wait beside the destination until the walk tells, and then go where a
  // pre-scan of the whole archive would have put them, with the same questions.
  m_settings.m_bOneFolderCheck = TRUE;
  m_settings.m_bOneFolder = TRUE;
  m_settings.m_bOneFile = TRUE;
  const std::string big = tartest::Text(20 << 20);  // past what the pre-scan keeps
  const std::vector<Entry> single = {File("big.txt", big)};
  const std::vector<Entry> beside = {File("big.txt", big), Link('1', "copy.txt", "big.txt"), Link('2', "ln", "x"),
                                     Folder("dir/"), File("dir/other.txt", "o")};
  const std::vector<Entry> inTop = {File("top/big.txt", big), File("other.txt", "o")};
  struct Case {
    std::string stem;
    bool autoFolder;
    std::string there;  // a file the output folder holds before the run
    bool asked;         // the same-name question comes for it, and is answered with a skip
    const std::vector<Entry>* entries;
    std::set<std::string> files;
    std::string result;  // below the output folder
    std::string log;
  };
  const std::string linkLine = "[ﾘﾝｸ未作成]->ln\r\n";
  const Case cases[] = {
      {"single", true, "", false, &single, {"big.txt"}, "", ""},
      {"single", false, "", false, &single, {"big.txt"}, "", ""},
      {"beside", true, "", false, &beside,
       {"beside/", "beside/big.txt", "beside/copy.txt", "beside/dir/", "beside/dir/other.txt"}, "beside\\", linkLine},
      {"beside", false, "", false, &beside, {"big.txt", "copy.txt", "dir/", "dir/other.txt"}, "", linkLine},
      // The automatic folder takes the first file's name.
      {"big.txt", true, "", false, &beside,
       {"big.txt/", "big.txt/big.txt", "big.txt/copy.txt", "big.txt/dir/", "big.txt/dir/other.txt"}, "big.txt\\",
       linkLine},
      {"topthere", true, "top/keep.txt", false, &inTop,
       {"top/", "top/keep.txt", "topthere/", "topthere/top/", "topthere/top/big.txt", "topthere/other.txt"},
       "topthere\\", ""},
      {"single", true, "big.txt", true, &single, {"big.txt"}, "", "[同名ﾌｧｲﾙのため未作成]->big.txt\r\n"},
      {"there", true, "big.txt", false, &beside,
       {"big.txt", "there/", "there/big.txt", "there/copy.txt", "there/dir/", "there/dir/other.txt"}, "there\\",
       linkLine},
  };
  int nAsked = 0;
  for (const Form& form : {kForms[1], kForms[2]}) {
    for (const Case& c : cases) {
      if (form.extension != kForms[1].extension && c.stem != "beside") continue;  // bzip2 is slow to make
      SCOPED_TRACE(std::string(form.extension) + " " + c.stem + (c.autoFolder ? " auto" : "") + " " + c.there);
      ClearOut();
      if (!c.there.empty()) bftest::WriteFileBytes(OutPath(c.there), "old");
      // The last case asks nothing: an answer left over tells.
      if (!c.there.empty())
        m_script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [&](HWND dlg) {
          ++nAsked;
          bftest::Click(dlg, IDC_SKIP);
        });
      const int nAskedBefore = nAsked;
      m_settings.m_bUnCompressAutoFolder = c.autoFolder;
      const std::string name = c.stem + form.extension;
      bftest::WriteFileBytes(SrcPath(name), form.wrap(tartest::MakeTar(*c.entries)));
      std::unique_ptr<CUnTar> reader(form.make());
      reader->ExtractAll(WholeRequest(name), m_job.m_context);
      EXPECT_EQ(reader->GetArchivePasses(), 1);
      EXPECT_EQ(std::string(reader->GetResultFolder()), std::string(m_settings.output.strFolder) + c.result);
      EXPECT_EQ(FilesUnder(OutPath("")), c.files);
      for (const std::string& file : c.files)
        if (file.size() >= 7 && file.compare(file.size() - 7, 7, "big.txt") == 0) {
          EXPECT_TRUE(bftest::ReadFileBytes(OutPath(file)) == (file == c.there ? std::string("old") : big)) << file;
        }
      if (c.files.count("beside/copy.txt")) { EXPECT_TRUE(bftest::ReadFileBytes(OutPath("beside/copy.txt")) == big); }
      EXPECT_EQ(nAsked - nAskedBefore, c.asked ? 1 : 0);
      EXPECT_EQ(Log(), c.log);
    }
  }
}

TEST_F(TarReaderTest, ArchiveFilesOfOneGigabyteOrMoreAreRefused) {
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  const std::string tar = tartest::MakeTar({File("a.txt", "a")});
  for (const Form& form : {kForms[0], kForms[1]}) {
    for (const unsigned long long size : {(1ull << 30) - 1, 1ull << 30}) {
      SCOPED_TRACE(std::string(form.extension) + " " + std::to_string(size));
      ClearOut();
      const std::string name = std::string("big") + form.extension;
      bftest::WriteFileBytes(SrcPath(name), form.wrap(tar));
      fs::resize_file(SrcPath(name), size);  // sparse: zeros after the archive
      const size_t nBefore = Messages().size();
      ExtractFile(form, name);
      const bool bRefused = size >= (1ull << 30);
      EXPECT_EQ(fs::exists(OutPath("a.txt")) || fs::exists(OutPath("big/a.txt")), !bRefused);
      EXPECT_EQ(Messages().size(), nBefore + (bRefused ? 1 : 0));
      if (bRefused) {
        EXPECT_EQ(Messages().back(), "現バージョンでは1GB以上のTAR書庫の解凍には対応していません。");
      }
    }
  }
}

TEST_F(TarReaderTest, DestinationFollowsTheOneItemRuleAndTheDoubleExtension) {
  m_settings.m_bOneFolderCheck = TRUE;
  const std::string tar = tartest::MakeTar({Folder("top/"), File("top/a.txt", "a")});
  EXPECT_EQ(std::string(ExtractAll(kForms[2], "pack", tar)), OutWin("top") + "\\");
  ClearOut();
  m_settings.m_bOneFolderCheck = FALSE;
  EXPECT_EQ(std::string(ExtractAll(kForms[2], "pack", tar)), OutWin("pack") + "\\");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("pack/top/a.txt")), "a");
}

// The pre-scan of a plain archive reads a header's block where it seeks to one, more
// where records follow one another, and passes over data inside what it has read:
// wherever the entries' sizes put a header, past data shorter or longer than the
// input's buffer, it counts every entry. An entry it missed at the end would put the
// files in their one top folder instead of the archive's.
TEST_F(TarReaderTest, ThePrescanCountsEveryEntryWhereverTheReadsEnd) {
  m_settings.m_bOneFolderCheck = TRUE;
  const struct {
    const char* name;
    std::vector<size_t> sizes;  // of the files under "top/", in turn
  } cases[] = {
      {"tiny", {0, 1, 100}},
      {"blocks", {511, 512, 513}},
      {"nearhop", {16383, 16384, 16385, 3000}},
      {"fillsblock", {65024, 100, 64512}},
      {"longerthanblock", {70000, 200, 140000}},
      {"mixed", {12000, 5930, 100, 9000, 300000, 3017}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOut();
    // Every fifth name is long: its record is read as data between two headers.
    std::string tar = tartest::Member(Folder("top/"));
    std::vector<Entry> entries{Folder("top/")};
    std::set<std::string> names{"top/", "beside.txt"};
    for (unsigned i = 0; i < 48; ++i) {
      const bool bLong = i % 5 == 0;
      const std::string name = "top/" + std::to_string(i) + (bLong ? std::string(120, 'n') : "");
      entries.push_back(File(name, tartest::Text(c.sizes[i % c.sizes.size()], i + 1)));
      names.insert(name);
      tar += (bLong ? tartest::LongRecord('L', name) : "") + tartest::Member(File(bLong ? "cut" : name, entries.back().data));
    }
    entries.push_back(File("beside.txt", "b"));
    tar += tartest::Member(entries.back()) + tartest::End();
    EXPECT_EQ(std::string(ExtractAll(kForms[0], c.name, tar)), OutWin(c.name) + "\\");
    EXPECT_EQ(FilesUnder(OutPath(c.name)), names);
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath(std::string(c.name) + "/" + entries[48].name)) == entries[48].data);
    EXPECT_EQ(Log(), "");
    CUnTar reader;
    TarListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath(std::string(c.name) + ".tar")).c_str(), listing));
    EXPECT_EQ(listing.entries.size(), entries.size());
    EXPECT_FALSE(listing.bDamaged);
  }
}

TEST_F(TarReaderTest, SameNameAnswersSkipAndCancel) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  const std::string tar = tartest::MakeTar({File("x.txt", "new"), File("y.txt", "new")});
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  ExtractAll(kForms[0], "a", tar);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("y.txt")), "new");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 0);

  fs::remove(OutPath("y.txt"));
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  EXPECT_EQ(ExtractAll(kForms[0], "a", tar), "");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 1);
  EXPECT_FALSE(fs::exists(OutPath("y.txt")));
}

TEST_F(TarReaderTest, ExtractSelectedTakesTheNamedEntriesInArchiveOrder) {
  const std::string tar = tartest::MakeTar({Folder("docs"), File("docs/a.txt", "a"), File("docs/b.txt", "b"),
                                            File("z.txt", "z")});
  bftest::WriteFileBytes(SrcPath("sel.tgz"), tartest::Gzip(tar));
  auto select = [&](std::vector<CString> names) {
    CUnTgz reader;
    reader.ExtractSelected(bftest::SelectedRequestFor(m_settings, names.data(), static_cast<int>(names.size()), "sel.tgz", 2, &m_credentials), m_job.m_context);
    return std::string(reader.GetResultFolder());
  };
  m_settings.m_bUnitUnCompressNotFolder = TRUE;
  EXPECT_EQ(select({"docs/a.txt", "z.txt"}), OutWin("sel") + "\\");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/a.txt", "sel/z.txt"}));
  ClearOut();
  m_settings.m_bUnitUnCompressNotFolder = FALSE;
  select({"docs/b.txt", "docs/a.txt"});  // out of order: only the first is met
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/docs/", "sel/docs/b.txt"}));
}

TEST_F(TarReaderTest, ListingNamesSizesTimesAndTheFormatsInformation) {
  const std::string tar = tartest::MakeTar({Folder("dir"), File("dir/a.txt", tartest::Text(777)),
                                            Link('2', "link", "dir"), File("b.bin", "bb")});
  const struct {
    int form;
    const char* name;
    const char* info;
  } cases[] = {{0, "l.tar", ""}, {1, "l.tgz", "Deflate"}, {2, "l.tbz", "Block Level 9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bftest::WriteFileBytes(SrcPath(c.name), kForms[c.form].wrap(tar));
    std::unique_ptr<CUnTar> reader(kForms[c.form].make());
    TarListing listing;
    ASSERT_TRUE(reader->ListArchive(bftest::WinPathOf(SrcPath(c.name)).c_str(), listing));
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].strName, "ddir/");
    EXPECT_EQ(listing.entries[1].strName, "fdir/a.txt");
    EXPECT_EQ(listing.entries[1].nSize, 777u);
    EXPECT_EQ(listing.entries[1].nTime, 1700000000u);
    EXPECT_EQ(listing.entries[2].strName, "fb.bin");
    EXPECT_EQ(listing.nTotalSize, 779u);
    EXPECT_EQ(listing.nTotalPacked, fs::file_size(SrcPath(c.name)));
    EXPECT_EQ(listing.strInfo, c.info);
    EXPECT_FALSE(listing.bDamaged);
  }
}

TEST_F(TarReaderTest, MissingArchiveIsToldOnce) {
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  for (const Form& form : kForms) {
    const size_t nBefore = Messages().size();
    EXPECT_EQ(ExtractFile(form, "nothere.tar"), "");
    ASSERT_EQ(Messages().size(), nBefore + 1);
    EXPECT_EQ(Messages().back(), "ファイルオープンに失敗しました。");
  }
}

}  // namespace
