// The LZH reader over hand-made archives: what lands where, which headers end the walk,
// and what hostile names and damaged data do instead.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "LzhReaderArchive.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TestSupport.h"
#include "EntryNameCases.h"
#include "bftest/testing.h"
#include "lzh/UnLzh.h"
#include "UnLzhTest.h"
#include "resource.h"

namespace {

// One archive mixes header levels 0, 1 and 2 with both ways of naming folders. A backslash in a
// level-0 name and the 0xFF separator in a folder field each give one folder level. Folder entries
// and an empty file must be made too, so the expected set holds every folder, each with a trailing
// '/'.
TEST_F(UnLzhTest, ExtractsEveryHeaderLevelWithFoldersByteForByte) {
  // 70003 bytes: more than 65535, and ending in a tail that a shortened or shifted copy would not
  // match.
  const std::string big = std::string(70000, 'x') + "end";
  Entry folder1 = Stored(1, "a1.txt", "level one");
  // Each 0xFF closes one folder level, so "dir\xFFsub\xFF" must become dir/sub/, as the expected
  // set below shows.
  folder1.folder = "dir\xFFsub\xFF";
  Entry folder2 = Stored(2, "a2.bin", big);
  folder2.folder = "dir\xFF";
  // A -lhd- entry with an empty name and a folder field is the folder itself, so "empty/" must
  // exist though nothing is stored in it.
  Entry lhd = Stored(2, "", "");
  lhd.method = "-lhd-";
  lhd.folder = "empty\xFF";
  Entry lhdNoSeparator = Stored(0, "bare", "");  // a folder entry without a trailing separator
  lhdNoSeparator.method = "-lhd-";
  WriteArchive("all.lzh", MakeArchive({Stored(0, "top.txt", "level zero"), Stored(0, "d0\\in0.txt", "zero in"),
                                       folder1, folder2, lhd, lhdNoSeparator, Stored(2, "empty.txt", "")}));
  // ExtractAll returns the Windows path of the folder it wrote into, named after the archive's
  // stem, with a trailing backslash.
  EXPECT_EQ(std::string(ExtractAll("all.lzh")), OutWin("all") + "\\");
  EXPECT_EQ(FilesUnder(OutPath("all")),
            (std::set<std::string>{"top.txt", "d0/", "d0/in0.txt", "dir/", "dir/sub/", "dir/sub/a1.txt", "dir/a2.bin",
                                   "empty/", "bare/", "empty.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("all/top.txt")), "level zero");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("all/d0/in0.txt")), "zero in");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("all/dir/sub/a1.txt")), "level one");
  // EXPECT_TRUE instead of EXPECT_EQ, so a failure reports false rather than both long strings.
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("all/dir/a2.bin")) == big);
  // A clean archive logs nothing and raises no message box.
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UnLzhTest, TimesAndAttributesComeFromTheHeader) {
  Entry dos = Stored(0, "dos.txt", "d");
  dos.time = (0x5A21u << 16) | 0x6000u;  // 2025-01-01 12:00:00 local
  dos.attribute = 0x21;                  // read-only
  Entry unix = Stored(2, "unix.txt", "u");
  // A level-2 time is Unix seconds, so st_mtime must match it exactly, with no zone applied.
  unix.time = 1700000000;
  Entry attr = Stored(1, "attr.txt", "a");
  attr.attribute = 0x20;
  attr.extra.push_back({0x40, std::string("\x01\x00", 2)});  // the extended attribute wins
  WriteArchive("t.lzh", MakeArchive({dos, unix, attr}));
  ExtractAll("t.lzh");
  struct stat st;
  ASSERT_EQ(stat(OutPath("t/unix.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1700000000);
  // No attribute sets read-only here, so the owner's write bit stays.
  EXPECT_NE(st.st_mode & 0200, 0u);
  ASSERT_EQ(stat(OutPath("t/dos.txt").c_str(), &st), 0);
  // The read-only bit of dos.txt clears every write bit, not only the owner's.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  struct tm local = {};
  // A DOS stamp carries no zone, so it is checked through localtime_r by year and hour rather than
  // against a fixed st_mtime.
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(local.tm_year + 1900, 2025);
  EXPECT_EQ(local.tm_hour, 12);
  ASSERT_EQ(stat(OutPath("t/attr.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(UnLzhTest, AHeaderThatFailsACheckEndsTheWalk) {
  Entry badSum = Stored(0, "bad.txt", "b");
  // Levels 0 and 1 guard the header with a byte sum; this sets it off by one.
  badSum.sumDelta = 1;
  Entry badHeaderCrc = Stored(2, "bad.txt", "b");
  // Level 2 guards its header with a CRC instead; this sets that CRC off by one.
  badHeaderCrc.headerCrcDelta = 1;
  Entry extendedPastPacked = Stored(1, "bad.txt", "b");  // the chain claims more than the packed size
  extendedPastPacked.extra.push_back({0x7F, std::string(10, 'z')});
  extendedPastPacked.packedDelta = -13;
  // A level-0 name length that runs past its header, with a byte sum that fits.
  std::string nameTooLong = lzhreader::MakeEntry(Stored(0, "bad.txt", "b"));
  // Byte 21 of a level-0 header is its name length; 200 reaches past this header's end.
  nameTooLong[21] = 200;
  unsigned sum = 0;
  // The sum covers bytes 2 up to the header size plus 2, the size being byte 0. It is stored
  // modulo 256 in byte 1, so only the name length can make the reader refuse this header.
  for (size_t i = 2; i < static_cast<unsigned char>(nameTooLong[0]) + 2u; ++i) sum += static_cast<unsigned char>(nameTooLong[i]);
  nameTooLong[1] = static_cast<char>(sum);
  Entry noMethodMark = Stored(2, "bad.txt", "b");
  noMethodMark.method = "-pm0-";
  Entry chainTooLong = Stored(2, "bad.txt", "b");  // tiny extended headers past any header's size
  for (int i = 0; i < 22000; ++i) chainTooLong.extra.push_back({0x7F, ""});
  Entry chainPastTheFile = Stored(2, "bad.txt", "b");
  chainPastTheFile.extra.push_back({0x7F, "x", 60000});
  // What a damaged type byte of the header CRC's extended header leaves: no CRC at
  // level 2, a second name or folder where the CRC was.
  Entry noHeaderCrc = Stored(2, "bad.txt", "b");
  // With no CRC extended header, a level-2 header is refused instead of being read unchecked.
  noHeaderCrc.headerCrc = false;
  Entry secondName = Stored(1, "bad.txt", "b");
  // A type-0x01 extended header gives a name although the level-1 base header already has one.
  secondName.extra.push_back({0x01, "\x27\x14"});
  Entry secondFolder = Stored(2, "bad.txt", "b");
  secondFolder.folder = "dir\xFF";
  // A type-0x02 folder header comes on top of the folder that `folder` writes, so this entry names
  // its folder twice.
  secondFolder.extra.push_back({0x02, "\x27\x14"});
  secondFolder.headerCrc = false;
  // Each tail follows two good entries with no end mark between them. It is followed by a whole
  // archive holding after.txt, so the tail is never the file's end.
  const struct {
    const char* label;
    std::string tail;
  } cases[] = {
      {"byte sum", lzhreader::MakeEntry(badSum)},
      {"header CRC", lzhreader::MakeEntry(badHeaderCrc)},
      {"extended past packed", lzhreader::MakeEntry(extendedPastPacked)},
      {"name past the header", nameTooLong},
      {"method mark", lzhreader::MakeEntry(noMethodMark)},
      {"level 0 size below the fixed part", std::string("\x05\x00-lh0-", 7) + std::string(40, '\0')},
      {"extended chain too long", lzhreader::MakeEntry(chainTooLong)},
      {"extended header past the file", lzhreader::MakeEntry(chainPastTheFile)},
      {"header running into the next", lzhreader::MakeEntry(Stored(2, "cut.txt", "c")).substr(0, 30)},
      {"level 2 without its CRC", lzhreader::MakeEntry(noHeaderCrc)},
      {"level 1 name beside the base name", lzhreader::MakeEntry(secondName)},
      {"second folder", lzhreader::MakeEntry(secondFolder)},
      // A first byte damaged to 0 reads as the end mark, but a header follows it.
      {"level 0 size of 0", std::string(1, '\0') + lzhreader::MakeEntry(Stored(0, "bad.txt", "b")).substr(1)},
      {"level 2 size ending in 0", std::string(1, '\0') + lzhreader::MakeEntry(Stored(2, "bad.txt", "b")).substr(1)},
  };
  // Every case must extract first.txt and second.txt but never after.txt. The walk stops at the
  // bad header and does not look for the next good one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Output from the previous case would otherwise be counted in FilesUnder(OutPath("w")).
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    // The closing MakeArchive keeps its end mark, so the only damage the log can report is the
    // tail.
    WriteArchive("w.lzh", MakeArchive({Stored(0, "first.txt", "1"), Stored(2, "second.txt", "2")}, false) + c.tail +
                              MakeArchive({Stored(0, "after.txt", "a")}));
    ExtractAll("w.lzh");
    EXPECT_EQ(FilesUnder(OutPath("w")), (std::set<std::string>{"first.txt", "second.txt"}));
    // What the walk leaves unread is told, by the archive's name.
    EXPECT_EQ(Log(), "[書庫破損]->w.lzh\r\n");
  }
}

TEST_F(UnLzhTest, AnArchiveEndingWithoutItsEndMarkIsLoggedUnlessLarcMadeIt) {
  // Every entry whole, but the 0 byte that ends an archive is not there: entries
  // after the last may have been cut off. Bytes after the mark are no damage. LArc
  // writes no mark: an archive of its methods alone ends at the end of the file, but
  // one whose data runs past that end is still cut.
  const std::vector<Entry> entries = {Stored(0, "a.txt", "a"), Stored(1, "b.txt", "b"), Stored(2, "c.txt", "c")};
  // -lz4- is a LArc method, so an archive made only of such entries may end without the 0 byte.
  std::vector<Entry> larc = {Stored(0, "a.txt", "a"), Stored(0, "b.txt", "b"), Stored(0, "c.txt", "c")};
  for (Entry& e : larc) e.method = "-lz4-";
  std::vector<Entry> larcCut = larc;
  // The last entry claims 5 more data bytes than follow it, so the file ends inside its data.
  larcCut[2].packedDelta = 5;
  std::vector<Entry> mixed = larc;
  // A single -lh0- entry makes the archive an LHA one, whose missing mark is logged even though
  // LArc entries come before it.
  mixed[2] = Stored(0, "c.txt", "c");
  const struct {
    const char* name;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"marked.lzh", MakeArchive(entries), ""},
      {"trailing.lzh", MakeArchive(entries) + "junk after the archive", ""},
      {"unmarked.lzh", MakeArchive(entries, false), "[書庫破損]->unmarked.lzh\r\n"},
      {"larc.lzs", MakeArchive(larc, false), ""},
      {"larccut.lzs", MakeArchive(larcCut, false), "[書庫破損]->larccut.lzs\r\n"},
      {"mixed.lzh", MakeArchive(mixed, false), "[書庫破損]->mixed.lzh\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_job.m_context.log.Clear();
    WriteArchive(c.name, c.bytes);
    ExtractAll(c.name);
    // The name minus its four-character suffix (.lzh or .lzs) is the folder the entries land in.
    const std::string folder = std::string(c.name).substr(0, std::string(c.name).size() - 4);
    EXPECT_EQ(FilesUnder(OutPath(folder)), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    // Even larccut.lzs, cut inside c.txt's data, leaves the one byte that is there.
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(folder + "/c.txt")), "c");
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(UnLzhTest, HeadersBehindTheEndMarkAreLogged) {
  // A header zeroed whole reads as the end mark; the entries after it are not lost
  // without a word. Bytes after the mark that hold no header are no damage.
  const std::string zeroed = lzhreader::MakeEntry(Stored(2, "gone.txt", "g"));
  // Every byte is zeroed except the last, which is the one-byte stored data. The header's first
  // byte, 0, then reads as the end mark.
  const std::string zeroedHeader = std::string(zeroed.size() - 1, '\0') + zeroed.substr(zeroed.size() - 1);
  // The second case puts 70000 data bytes between the zeroed level-0 header and the next header.
  // The last case puts no header after the mark, only zeros and text that contains a method
  // string.
  const struct {
    const char* label;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"zeroed level 2 header",
       MakeArchive({Stored(0, "a.txt", "a")}, false) + zeroedHeader + MakeArchive({Stored(1, "after.txt", "x")}),
       "[書庫破損]->w.lzh\r\n"},
      {"zeroed level 0 header, long data",
       MakeArchive({Stored(0, "a.txt", "a")}, false) + std::string(30, '\0') + std::string(70000, 'd') +
           MakeArchive({Stored(0, "after.txt", "x")}),
       "[書庫破損]->w.lzh\r\n"},
      {"zeros and junk after the mark", MakeArchive({Stored(0, "a.txt", "a")}) + std::string(40, '\0') + "-lh5- junk",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    WriteArchive("w.lzh", c.bytes);
    ExtractAll("w.lzh");
    // after.txt, after the mark, is never extracted in any case; when a header stands there, it is
    // only logged.
    EXPECT_EQ(FilesUnder(OutPath("w")), (std::set<std::string>{"a.txt"}));
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(UnLzhTest, NamesWithANulInsideAreRefusedAloud) {
  // The part before the NUL would make another file than the one named. The Amiga's
  // archivers keep a file's comment there, which is no part of the name.
  const std::string nul("x.txt\0.exe", 9);
  // The same name under each of the three levels; each one is logged once and none is written.
  Entry level0 = Stored(0, nul, "0");
  Entry level1 = Stored(1, nul, "1");
  Entry level2 = Stored(2, nul, "2");
  Entry folder2 = Stored(2, "f.txt", "f");
  // A NUL inside a folder field is refused too; the log names the part before it, "x".
  folder2.folder = std::string("x\0y\xFF", 4);
  Entry amiga = Stored(1, std::string("note.txt\0a comment", 18), "n");
  // With the OS byte 'A', the text after the NUL is read as a comment, and note.txt is made.
  amiga.os = 'A';
  Entry padded = Stored(2, std::string("pad.txt\0\0", 9), "p");  // NULs after a name end it
  WriteArchive("nul.lzh", MakeArchive({level0, level1, level2, folder2, amiga, padded, Stored(0, "ok.txt", "ok")}));
  ExtractAll("nul.lzh");
  EXPECT_EQ(FilesUnder(OutPath("nul")), (std::set<std::string>{"note.txt", "pad.txt", "ok.txt"}));
  // Four refusals: three for x.txt at levels 0, 1 and 2, one for the folder. The Amiga and padded
  // names log nothing.
  EXPECT_EQ(Log(),
            "[不正なﾌｧｲﾙ名(NUL)]->x.txt\r\n[不正なﾌｧｲﾙ名(NUL)]->x.txt\r\n[不正なﾌｧｲﾙ名(NUL)]->x.txt\r\n"
            "[不正なﾌｧｲﾙ名(NUL)]->x\r\n");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UnLzhTest, ADamagedFirstHeaderIsLoggedThoughTheWalkBeginsAtTheNext) {
  // The search for the first header, made to pass over a self-extractor's stub, finds
  // the second one; the damaged first is told, at every level.
  for (int nLevel : {0, 1, 2}) {
    SCOPED_TRACE(nLevel);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    Entry first = Stored(nLevel, "a.txt", "a");
    (nLevel == 2 ? first.headerCrcDelta : first.sumDelta) = 1;
    WriteArchive("first.lzh", MakeArchive({first, Stored(nLevel, "b.txt", "b"), Stored(nLevel, "c.txt", "c")}));
    ExtractAll("first.lzh");
    // a.txt is lost, but b.txt and c.txt still come out, with a single damage line.
    EXPECT_EQ(FilesUnder(OutPath("first")), (std::set<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(Log(), "[書庫破損]->first.lzh\r\n");
  }
}

TEST_F(UnLzhTest, Level1ExtendedHeadersAreTakenOffThePackedSize) {
  Entry e = Stored(1, "one.txt", "payload");
  e.extra.push_back({0x7F, std::string(17, 'e')});  // 20 bytes in all
  const std::string entry = lzhreader::MakeEntry(e);
  // Bytes 7 to 10 of a header hold the packed size, little-endian.
  const uint32_t nPackedField = lzhtest::Le(entry, 7, 4);
  // 7 bytes of payload plus the 20-byte extended header: 27. The reader must subtract the 20 to
  // get "payload" back.
  EXPECT_EQ(nPackedField, 7u + 20u);
  WriteArchive("one.lzh", MakeArchive({e, Stored(1, "two.txt", "next")}));
  ExtractAll("one.lzh");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("one/one.txt")), "payload");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("one/two.txt")), "next");
  EXPECT_EQ(Log(), "");
}

TEST_F(UnLzhTest, PaddedLevel2HeadersAreRead) {
  // Writers pad a level-2 header whose size would end in a zero byte; the padding is
  // part of the header and of its CRC, not of the data.
  Entry e = Stored(2, std::string(222, 'p'), "padded data");
  e.padding = 1;
  const std::string entry = lzhreader::MakeEntry(e);
  // One padding byte makes it 0x101, 257. Its first byte is 1, so it is no longer read as the end
  // mark.
  ASSERT_EQ(lzhtest::Le(entry, 0, 2), 0x101u);
  WriteArchive("pad.lzh", MakeArchive({e, Stored(2, "after.txt", "after")}));
  ExtractAll("pad.lzh");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("pad/" + std::string(222, 'p'))), "padded data");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("pad/after.txt")), "after");
  EXPECT_EQ(Log(), "");
}

TEST_F(UnLzhTest, CrcMismatchesAreLoggedAndTheFileKept) {
  Entry badCrc = Stored(0, "sub\\bad.txt", "hello");
  // The stored bytes are right but the recorded CRC is one off; the file is kept and logged.
  badCrc.crcDelta = 1;
  Entry unknown = Stored(2, "unknown.bin", "data");
  // An unknown method writes an empty file and logs a CRC line for it.
  unknown.method = "-lhx-";
  Entry unknownEmpty = Stored(2, "nothing.bin", "");
  // An unknown method with nothing to decode matches its CRC, so no line is logged for
  // nothing.bin.
  unknownEmpty.method = "-lhx-";
  Entry cut = Stored(2, "cut.txt", "0123456789");  // the data runs past the end of the file
  WriteArchive("crc.lzh", MakeArchive({badCrc, unknown, unknownEmpty, Stored(2, "good.txt", "good")}, false) +
                              lzhreader::MakeEntry(cut).substr(0, lzhreader::MakeEntry(cut).size() - 4));
  ExtractAll("crc.lzh");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("crc/sub/bad.txt")), "hello");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("crc/unknown.bin")), "");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("crc/good.txt")), "good");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("crc/cut.txt")), "012345");
  // The archive cut inside its last entry has lost its end mark too.
  EXPECT_EQ(Log(),
            "[CRCｴﾗｰ]->sub\\bad.txt\r\n[CRCｴﾗｰ]->unknown.bin\r\n[CRCｴﾗｰ]->cut.txt\r\n[書庫破損]->crc.lzh\r\n");
  EXPECT_TRUE(Logged());

  m_job.m_context.log.Clear();
  // OverwriteAll lets the second run replace sub/bad.txt without asking.
  m_job.m_context.OverwriteAll = 1;
  ExtractSelected("crc.lzh", {"sub\\bad.txt"});
  // Extracting a selection logs the CRC line in full-width katakana, where ExtractAll used
  // half-width.
  EXPECT_EQ(Log(), "[CRCエラー]->sub\\bad.txt\r\n");
}

TEST_F(UnLzhTest, RefusesEntriesThatWouldLeaveTheDestination) {
  // Parent steps, leading separators and drive letters with either separator are each refused by
  // name.
  const char* hostile[] = {"..\\escape.txt", "\\lead.txt", "/abs.txt", "C:\\drive.txt", "c:/drive2.txt",
                           "a\\..\\..\\up.txt", "a/../../up2.txt"};
  std::vector<Entry> entries;
  for (const char* name : hostile) entries.push_back(Stored(0, name, "bad"));
  Entry viaFolder = Stored(2, "up3.txt", "bad");
  viaFolder.folder = "..\xFF..\xFF";
  entries.push_back(viaFolder);
  entries.push_back(Stored(2, "fine.txt", "good"));
  WriteArchive("hostile.lzh", MakeArchive(entries));
  ExtractAll("hostile.lzh");
  // escape.txt must be nowhere under the test folder, not only outside the output.
  EXPECT_EQ(FilesUnder(m_dir.Posix()).count("escape.txt"), 0u);
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"hostile/", "hostile/fine.txt"}));
  for (const char* name : hostile) EXPECT_NE(Log().find(std::string("[不正なﾊﾟｽ]->") + name + "\r\n"), std::string::npos) << name;
  EXPECT_NE(Log().find("[不正なﾊﾟｽ]->..\\..\\up3.txt\r\n"), std::string::npos);
}

// An archiver whose code page lacks a character of a name writes '?' for it.
TEST_F(UnLzhTest, NamesWithCharactersWindowsRefusesAreMadeAsTheyStand) {
  Entry file = Stored(2, "??.txt", "q");
  file.folder = "?\xFF";
  Entry lhd = Stored(2, "", "");
  lhd.method = "-lhd-";
  lhd.folder = "?? ??\xFF";
  WriteArchive("q.lzh", MakeArchive({lhd, file, Stored(0, "a*b|c.txt", "o")}));
  ExtractAll("q.lzh");
  EXPECT_EQ(FilesUnder(OutPath("q")), (std::set<std::string>{"?? ?\?/", "?/", "?/?\?.txt", "a*b|c.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("q/?/??.txt")), "q");
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UnLzhTest, NeverMakesOrFollowsSymbolicLinks) {
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  bftest::WriteFileBytes(m_dir.PosixPath("elsewhere/victim.txt"), "keep");
  fs::create_directories(OutPath("links"));
  // A link inside the destination that points outside it, made before extraction starts.
  fs::create_directory_symlink(m_dir.PosixPath("elsewhere"), OutPath("links/dir"));
  // Text after '|' is a Unix link's target; this entry must not become a link.
  Entry link = Stored(2, "made|../elsewhere", "");  // a Unix link entry
  link.method = "-lhd-";
  m_job.m_context.OverwriteAll = 1;
  m_settings.m_bUnCompressAutoFolder = FALSE;
  // No archive-named folder, so the entries land straight in links/, beside the planted link.
  m_settings.output.strFolder = (OutWin("links") + "\\").c_str();
  Entry through = Stored(2, "victim.txt", "changed");
  through.folder = "dir\xFF";
  WriteArchive("l.lzh", MakeArchive({link, through, Stored(2, "made", "plain file")}));
  ExtractAll("l.lzh");
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("elsewhere/victim.txt")), "keep");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("links/made")), "plain file");
  EXPECT_FALSE(fs::is_symlink(OutPath("links/made")));
  // The link is not made, and the log says so, as for a TAR archive's links.
  EXPECT_NE(Log().find("[ﾘﾝｸ未作成]->made\r\n"), std::string::npos);
  // A path through a link is refused as a bad path rather than followed.
  EXPECT_NE(Log().find("[不正なﾊﾟｽ]->dir\\victim.txt"), std::string::npos);
}

TEST_F(UnLzhTest, ALinkWithoutATargetCostsOnlyItself) {
  const std::string kLinkMode("\xFF\xA1", 2);  // 0120777, little-endian
  Entry folderLink = Stored(1, "dangling", "");
  folderLink.method = "-lhd-";
  // A 0x50 extended header carries the Unix mode, here a link's, without any target.
  folderLink.extra.push_back({0x50, kLinkMode});
  Entry fileLink = Stored(2, "empty-link", "");
  fileLink.extra.push_back({0x50, kLinkMode});
  WriteArchive("l.lzh", MakeArchive({folderLink, fileLink, Stored(2, "after.txt", "after")}));
  ExtractAll("l.lzh");
  // Neither link leaves anything on disk, and the entry after them is still extracted.
  EXPECT_EQ(FilesUnder(OutPath("l")), std::set<std::string>{"after.txt"});
  EXPECT_EQ(Log(), "[ﾘﾝｸ未作成]->dangling\r\n[ﾘﾝｸ未作成]->empty-link\r\n");
}

TEST_F(UnLzhTest, NamesAreReadInTheCodePageTheirHeaderNames) {
  // "\xC3\xA9" is both UTF-8 (é) and code page 932 (ﾃｩ): only the header tells.
  const struct {
    const char* label;
    std::string codePage;
    const char* expected;
  } cases[] = {
      {"932", std::string("\xA4\x03\0\0", 4), "ﾃｩ.txt"},
      {"65001", std::string("\xE9\xFD\0\0", 4), "é.txt"},
      {"none", "", "é.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Entry e = Stored(2, "\xC3\xA9.txt", "x");
    // The 0x46 extended header names the code page; without one, the name's bytes are tried as
    // UTF-8.
    if (!c.codePage.empty()) e.extra.push_back({0x46, c.codePage});
    const std::string archive = std::string("cp") + c.label + ".lzh";
    WriteArchive(archive, MakeArchive({e}));
    const LzhListing listing = List(archive);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(std::string(listing.entries[0].strName), std::string("f") + c.expected);
  }
}

TEST_F(UnLzhTest, NamesAreCp932UnlessUtf8) {
  Entry sjis = Stored(2, "\x8A\xBF\x8E\x9A.txt", "s");  // 漢字.txt
  sjis.folder = "\x95\x5C\xFF";                         // 表, whose second byte is '\'
  // A level-0 name in UTF-8, split by a backslash into folder and file.
  WriteArchive("names.lzh", MakeArchive({sjis, Stored(0, "\xE6\xBC\xA2\\\xE8\xA1\xA8.txt", "u")}));
  ExtractAll("names.lzh");
  // The trailing byte of 表 is taken as part of the character, not as a separator, so 表 stays one
  // folder.
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("names/表/漢字.txt")), "s");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("names/漢/表.txt")), "u");
  const LzhListing listing = List("names.lzh");
  ASSERT_EQ(listing.entries.size(), 2u);
  // A listing joins folder and name with a backslash.
  EXPECT_EQ(listing.entries[0].strName, "f表\\漢字.txt");
}

TEST_F(UnLzhTest, ExecutableStubsAreSkipped) {
  const std::string lzh = MakeArchive({Stored(2, "a.txt", "A"), Stored(0, "b.txt", "B")});
  const struct {
    const char* name;
    std::string stub;
  } cases[] = {
      {"sfx.exe", "MZ" + std::string(30000, '\x90') + "-lh5- in the stub's own text"},
      {"sfxcom.com", std::string(5000, '\xEB')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteArchive(c.name, c.stub + lzh);
    ExtractAll(c.name);
    const std::string folder = fs::path(c.name).stem().string();
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(folder + "/a.txt")), "A");
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(folder + "/b.txt")), "B");
  }
  // Beyond the first 102400 bytes nothing is looked for.
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  // The archive starts at byte 110002, past the 102400 that are searched.
  WriteArchive("far.exe", "MZ" + std::string(110000, '\x90') + lzh);
  // Nothing is found, so ExtractAll returns an empty path and a single open-failure message is
  // shown.
  EXPECT_EQ(ExtractAll("far.exe"), "");
  EXPECT_EQ(Messages(), std::vector<std::string>{"ファイルオープンに失敗しました。"});
  EXPECT_EQ(Log(), "");
}

// Level 3 is level 2 with 4-byte sizes; the OS/2 archiver wrote it.
TEST_F(UnLzhTest, Level3ArchivesAreRead) {
  m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(bftest::FixturePath("lzh")) + "\\").c_str();
  const struct {
    const char* fixture;
    const char* file;
    size_t size;
  } cases[] = {{"os2_h3_lh5.lzh", "os2_h3_lh5/GPL-2", 18092}, {"la_header3.lzh", "la_header3/file2", 78},
               {"os2_h3_subdir.lzh", "os2_h3_subdir/subdir/subdir2/HELLO.TXT", 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    m_job.m_context.log.Clear();
    ExtractAll(c.fixture);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(c.file)).size(), c.size);
    CUnLzh reader;
    LzhListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(bftest::FixturePath(std::string("lzh/") + c.fixture)).c_str(), listing));
    EXPECT_EQ(listing.strLevels, "Header Level 3");
    // Every level-3 header keeps its time as Unix seconds.
    EXPECT_TRUE(listing.bUnixTime);
  }
  // A level-3 header after others.
  std::string mixed = MakeArchive({Stored(0, "a.txt", "a")}, false);
  // A whole level-3 archive follows a level-0 entry that has no end mark, so both levels are
  // walked in one archive.
  mixed += bftest::ReadFileBytes(bftest::FixturePath("lzh/os2_h3_lh0.lzh"));
  WriteArchive("mixed.lzh", mixed);
  m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("src")) + "\\").c_str();
  m_job.m_context.log.Clear();
  ExtractAll("mixed.lzh");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(FilesUnder(OutPath("mixed")), (std::set<std::string>{"a.txt", "GPL-2.gz"}));
  const LzhListing listing = List("mixed.lzh");
  EXPECT_EQ(listing.entries.size(), 2u);
  // The levels string lists each level met, joined by '/'.
  EXPECT_EQ(listing.strLevels, "Header Level 0/3");
}

TEST_F(UnLzhTest, DestinationFollowsTheOneItemRule) {
  m_settings.m_bOneFolderCheck = TRUE;
  // A folder entry with an empty name does not count as a second top-level item.
  Entry dot = Stored(0, "", "");  // the folder itself, as some writers keep "."
  dot.method = "-lhd-";
  Entry inDocs = Stored(2, "a.txt", "a");
  inDocs.folder = "docs\xFF";
  Entry inDocsToo = Stored(0, "docs\\b.txt", "b");
  WriteArchive("docs.lzh", MakeArchive({dot, inDocs, inDocsToo}));
  // Every entry is under docs, so docs/b.txt lands at out/docs/b.txt and not at
  // out/docs/docs/b.txt.
  EXPECT_EQ(std::string(ExtractAll("docs.lzh")), OutWin("docs") + "\\");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("docs/b.txt")), "b");
  EXPECT_EQ(Log(), "");
  WriteArchive("single_01.lzh", MakeArchive({Stored(0, "one.txt", "1")}));
  // A lone file goes straight into the output folder, and its path is returned.
  EXPECT_EQ(std::string(ExtractAll("single_01.lzh")), bftest::WinPathOf(m_dir.PosixPath("out")) + "\\");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("one.txt")), "1");
}

TEST_F(UnLzhTest, ExtractSelectedTakesTheListedNamesInArchiveOrder) {
  Entry a = Stored(2, "a.txt", "a");
  a.folder = "docs\xFF";
  WriteArchive("sel.lzh", MakeArchive({a, Stored(0, "docs\\b.txt", "b"), Stored(1, "z.txt", "z")}));
  const LzhListing listing = List("sel.lzh");
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[0].strName, "fdocs\\a.txt");
  // With this set, selected files land without their folders: a.txt at sel/a.txt.
  m_settings.m_bUnitUnCompressNotFolder = TRUE;
  EXPECT_EQ(std::string(ExtractSelected("sel.lzh", {"docs\\a.txt", "z.txt"})), OutWin("sel") + "\\");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/a.txt", "sel/z.txt"}));

  fs::remove_all(OutPath(""));
  fs::create_directories(OutPath(""));
  m_settings.m_bUnitUnCompressNotFolder = FALSE;
  ExtractSelected("sel.lzh", {"docs\\b.txt", "docs\\a.txt"});  // out of order: only the first is met
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/docs/", "sel/docs/b.txt"}));
}

TEST_F(UnLzhTest, SameNameAnswersHoldAcrossTheBatch) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteArchive("a.lzh", MakeArchive({Stored(2, "x.txt", "new"), Stored(2, "y.txt", "new")}));
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  // SkipAll keeps x.txt's old bytes without asking; y.txt has no clash and is written.
  m_job.m_context.SkipAll = 1;
  ExtractAll("a.lzh");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("y.txt")), "new");
  m_job.m_context.SkipAll = 0;
  // Cancelling the batch in the same-name dialog sets CancelAll. It returns an empty path and
  // leaves x.txt as it was.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  EXPECT_EQ(ExtractAll("a.lzh"), "");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 1);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
}

TEST_F(UnLzhTest, ListingNamesSizesMethodsAndLevels) {
  Entry lhd = Stored(2, "", "");
  lhd.method = "-lhd-";
  lhd.folder = "dir\xFF";
  Entry in = Stored(1, "b.txt", "bbbb");
  in.folder = "dir\xFF";
  WriteArchive("list.lzh", MakeArchive({lhd, in, Stored(0, "a.txt", "abc")}));
  const LzhListing listing = List("list.lzh");
  ASSERT_EQ(listing.entries.size(), 3u);
  // The folder entry lists as "d" plus its folder, with the trailing backslash.
  EXPECT_EQ(listing.entries[0].strName, "ddir\\");
  EXPECT_EQ(listing.entries[1].strName, "fdir\\b.txt");
  EXPECT_EQ(listing.entries[1].nSize, 4u);
  // -lh0- stores its data as is, so the packed size equals the size.
  EXPECT_EQ(listing.entries[1].nPackedSize, 4u);
  EXPECT_EQ(listing.entries[2].nTime, 0x5A216000u);
  // 0 + 4 + 3 = 7; the folder adds nothing.
  EXPECT_EQ(listing.nTotalSize, 7u);
  // Not in archive order: the -lhd- entry comes first, yet "-lh0-" leads the string.
  EXPECT_EQ(listing.strMethods, "-lh0-/-lhd-");
  EXPECT_EQ(listing.strLevels, "Header Level 0/1/2");
  // Set here, where a level-2 header is among the entries.
  EXPECT_TRUE(listing.bUnixTime);
}

}  // namespace
