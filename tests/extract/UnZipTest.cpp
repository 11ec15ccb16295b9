// The ZIP reader over hand-made archives: what lands where, and what a damaged,
// hostile or locked archive does instead.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "FileTimes.h"
#include "ProgressDlg.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TestSupport.h"
#include "ZipTestArchive.h"
#include "EntryNameCases.h"
#include "bftest/testing.h"
#include "zip/UnZip.h"
#include "UiText.h"
#include "UnZipTest.h"
#include "resource.h"

namespace {

TEST_F(UnZipTest, ExtractsStoredDeflatedEmptyFilesAndFoldersByteForByte) {
  const std::string big = ziptest::Noise(300000);
  const std::string text = ziptest::Text(250000);
  WriteArchive("mixed.zip", ziptest::MakeZip({Stored("a.bin", big), Deflated("docs/readme.txt", text),
                                              Stored("docs/empty.txt", ""), Deflated("docs/zero.txt", ""),
                                              Stored("docs/none/", ""), Stored("top.txt", "top")}));
  const CString strResult = ExtractAll("mixed.zip");
  EXPECT_EQ(std::string(strResult), OutWin("mixed") + "\\");
  EXPECT_EQ(FilesUnder(OutPath("mixed")), (std::set<std::string>{"a.bin", "docs/", "docs/readme.txt", "docs/empty.txt",
                                                                 "docs/zero.txt", "docs/none/", "top.txt"}));
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("mixed/a.bin")) == big);
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("mixed/docs/readme.txt")) == text);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("mixed/top.txt")), "top");
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UnZipTest, ExtractedFilesTakeTheEntrysTime) {
  m_settings.m_bOneFolderCheck = FALSE;
  ziptest::Entry stored = Stored("stored.txt", "s"), deflated = Deflated("deflated.txt", ziptest::Text(3000));
  stored.dosDate = deflated.dosDate = 0x4A6F;  // 2017-03-15
  stored.dosTime = deflated.dosTime = 0x7B2D;  // 15:25:26
  WriteArchive("timed.zip", ziptest::MakeZip({stored, deflated}));
  ExtractAll("timed.zip");
  // The time a file gets from the same DOS date and time set by name.
  bftest::WriteFileBytes(m_dir.PosixPath("reference"), "");
  const std::string reference = bftest::WinPathOf(m_dir.PosixPath("reference"));
  ASSERT_TRUE(SetFileTimeDos(reference.c_str(), 0x4A6F, 0x7B2D));
  const auto expected = fs::last_write_time(m_dir.PosixPath("reference"));
  EXPECT_EQ(fs::last_write_time(OutPath("timed/stored.txt")), expected);
  EXPECT_EQ(fs::last_write_time(OutPath("timed/deflated.txt")), expected);
}

TEST_F(UnZipTest, DestinationFollowsTheOneItemRuleAndTheFolderName) {
  const struct {
    const char* archive;
    std::vector<ziptest::Entry> entries;
    BOOL oneFolderCheck, tailDigit, tailChar;
    const char* result;     // relative to the output folder
    const char* firstFile;  // where the first entry lands
  } cases[] = {
      {"single.zip", {Stored("a.txt", "x")}, TRUE, FALSE, FALSE, "", "a.txt"},
      {"docs.zip", {Stored("docs/a.txt", "x"), Stored("docs/b/c.txt", "y")}, TRUE, FALSE, FALSE, "docs\\", "docs/a.txt"},
      {"mixed.zip", {Stored("docs/a.txt", "x"), Stored("b.txt", "y")}, TRUE, FALSE, FALSE, "mixed\\", "mixed/docs/a.txt"},
      {"two.zip", {Stored("docs/a.txt", "x"), Stored("misc/b.txt", "y")}, TRUE, FALSE, FALSE, "two\\", "two/docs/a.txt"},
      {"nocheck.zip", {Stored("a.txt", "x")}, FALSE, FALSE, FALSE, "nocheck\\", "nocheck/a.txt"},
      {"data_01.zip", {Stored("a.txt", "x"), Stored("b.txt", "y")}, TRUE, TRUE, TRUE, "data\\", "data/a.txt"},
      {"123.zip", {Stored("a.txt", "x"), Stored("b.txt", "y")}, TRUE, TRUE, FALSE, "123\\", "123/a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    m_settings.m_bOneFolderCheck = c.oneFolderCheck;
    m_settings.m_bTailDegit = c.tailDigit;
    m_settings.m_bTailChar = c.tailChar;
    WriteArchive(c.archive, ziptest::MakeZip(c.entries));
    EXPECT_EQ(std::string(ExtractAll(c.archive)), bftest::WinPathOf(m_dir.PosixPath("out")) + "\\" + c.result);
    EXPECT_TRUE(fs::is_regular_file(OutPath(c.firstFile)));
  }
}

TEST_F(UnZipTest, NeverWritesThroughASymbolicLink) {
  m_settings.m_bOneFolderCheck = FALSE;
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  bftest::WriteFileBytes(m_dir.PosixPath("elsewhere/victim.txt"), "keep");
  fs::create_directories(OutPath("links"));
  fs::create_directory_symlink(m_dir.PosixPath("elsewhere"), OutPath("links/dir"));
  fs::create_symlink(m_dir.PosixPath("elsewhere/victim.txt"), OutPath("links/file.txt"));
  m_job.m_context.OverwriteAll = 1;
  WriteArchive("links.zip", ziptest::MakeZip({Stored("dir/victim.txt", "changed"), Stored("dir/new.txt", "new"),
                                              Stored("file.txt", "changed"), Stored("other.txt", "fine")}));
  m_settings.m_bUnCompressAutoFolder = FALSE;
  ExtractAll("links.zip");
  // The archive's folder is the output folder itself here.
  m_settings.output.strFolder = (OutWin("links") + "\\").c_str();
  ExtractAll("links.zip");

  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("elsewhere/victim.txt")), "keep");
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("elsewhere/new.txt")));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("links/other.txt")), "fine");
  EXPECT_NE(Log().find("[不正なﾊﾟｽ]->dir/new.txt"), std::string::npos);
  EXPECT_NE(Log().find("[不正なﾊﾟｽ]->file.txt"), std::string::npos);
}

TEST_F(UnZipTest, LinksInAFolderTheRunAlreadyPassedAreStillRefused) {
  // The run remembers folders it has checked; links met later beside or below its
  // files are each looked at all the same.
  m_settings.m_bOneFolderCheck = FALSE;
  m_settings.m_bUnCompressAutoFolder = FALSE;
  fs::create_directories(m_dir.PosixPath("elsewhere"));
  bftest::WriteFileBytes(m_dir.PosixPath("elsewhere/victim.txt"), "keep");
  fs::create_directories(OutPath("sub"));
  fs::create_directory_symlink(m_dir.PosixPath("elsewhere"), OutPath("sub/in"));
  fs::create_symlink(m_dir.PosixPath("elsewhere/victim.txt"), OutPath("sub/link.txt"));
  m_job.m_context.OverwriteAll = 1;
  WriteArchive("later.zip", ziptest::MakeZip({Stored("sub/first.txt", "1"), Stored("sub/link.txt", "changed"),
                                              Deflated("sub/in/victim.txt", "changed"), Stored("sub/last.txt", "2")}));
  ExtractAll("later.zip");

  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("elsewhere/victim.txt")), "keep");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("sub/first.txt")), "1");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("sub/last.txt")), "2");
  EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->sub/link.txt\r\n[不正なﾊﾟｽ]->sub/in/victim.txt\r\n");
}

TEST_F(UnZipTest, DamagedEntriesAreLoggedAndLeaveNoPartialFile) {
  m_settings.m_bOneFolderCheck = FALSE;
  const std::string text = ziptest::Text(200000);
  const std::string noise = ziptest::Noise(5000);
  ziptest::Entry badCrc = Deflated("badcrc.txt", "hello\n");
  badCrc.crc = 0x12345678;
  ziptest::Entry tooBig = Deflated("bomb.txt", text);  // inflates to more than the header says
  tooBig.size = 1000;
  ziptest::Entry pastEnd = Stored("pastend.bin", noise);
  pastEnd.packedSize = 0x7FFFFFF0;
  ziptest::Entry storedMismatch = Stored("mismatch.bin", noise);
  storedMismatch.size = 10;
  std::string bad =
      ziptest::MakeZip({Deflated("corrupt.txt", text), badCrc, tooBig, storedMismatch, Stored("good.txt", "good"), pastEnd});
  bad[30 + 11] = 0x07;  // corrupt.txt's first block, of a reserved type
  WriteArchive("bad.zip", bad);
  ExtractAll("bad.zip");

  EXPECT_EQ(FilesUnder(OutPath("bad")), (std::set<std::string>{"badcrc.txt", "good.txt"}));
  const std::string log = Log();
  EXPECT_NE(log.find("[CRCｴﾗｰ]->badcrc.txt\r\n"), std::string::npos);
  for (const char* name : {"corrupt.txt", "bomb.txt", "mismatch.bin", "pastend.bin"})
    EXPECT_NE(log.find(std::string("[書庫破損]->") + name + "\r\n"), std::string::npos) << name;
}

TEST_F(UnZipTest, SizesThatLieAboutTheInflatedDataAreDamageWhetherInflatedWholeOrInPieces) {
  // Small claims are inflated whole in memory, one past the limit piece by piece.
  m_settings.m_bOneFolderCheck = FALSE;
  const std::string text = ziptest::Text(200000);
  const uint32_t nLimit = static_cast<uint32_t>(zipfmt::kWholeInflateLimit);
  const struct {
    const char* name;
    uint32_t size;
  } cases[] = {{"one-short.txt", 199999}, {"one-over.txt", 200001}, {"zero.txt", 0}, {"past-limit.txt", nLimit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    ziptest::Entry lying = Deflated(c.name, text);
    lying.size = c.size;
    WriteArchive("lie.zip", ziptest::MakeZip({lying, Deflated("after.txt", text)}));
    ExtractAll("lie.zip");
    EXPECT_EQ(FilesUnder(OutPath("lie")), (std::set<std::string>{"after.txt"}));
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("lie/after.txt")) == text);
    EXPECT_EQ(Log(), std::string("[書庫破損]->") + c.name + "\r\n");
  }
}

TEST_F(UnZipTest, DeflatedEntriesAtAndJustOverTheWholeInflateLimitExtractAlike) {
  // The largest entry whose packed and full sizes together stay within the limit, and
  // the smallest past it: the same data either side of the switch to inflating in pieces.
  m_settings.m_bOneFolderCheck = FALSE;
  const size_t nLimit = zipfmt::kWholeInflateLimit;
  const std::string head = ziptest::Text(5000);
  auto data = [&](size_t n) { return head + std::string(n - head.size(), 'z'); };
  // Packed sizes are counted through small buffers, not 64 MB strings each time.
  std::map<size_t, size_t> totals;
  auto total = [&](size_t n) {
    auto found = totals.find(n);
    if (found != totals.end()) return found->second;
    z_stream zs = {};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const std::string zeds(1 << 20, 'z');
    unsigned char out[1 << 16];
    size_t nPacked = 0, nFed = 0;
    int nStatus = Z_OK;
    while (nStatus != Z_STREAM_END) {
      if (zs.avail_in == 0 && nFed < n) {
        const std::string& piece = nFed == 0 ? head : zeds;
        const size_t nTake = std::min(piece.size(), n - nFed);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        zs.avail_in = static_cast<uInt>(nTake);
        nFed += nTake;
      }
      zs.next_out = out;
      zs.avail_out = sizeof(out);
      nStatus = deflate(&zs, nFed == n ? Z_FINISH : Z_NO_FLUSH);
      nPacked += sizeof(out) - zs.avail_out;
    }
    deflateEnd(&zs);
    return totals[n] = n + nPacked;
  };
  size_t n = nLimit - nLimit / 1000;
  for (int i = 0; i < 4 && total(n) != nLimit; ++i) n -= total(n) - nLimit;
  while (total(n) > nLimit) --n;
  while (total(n + 1) <= nLimit) ++n;
  const std::string at = data(n), over = data(n + 1);
  ASSERT_EQ(n + ziptest::Deflate(at).size(), total(n));
  ASSERT_LE(total(n), nLimit);
  ASSERT_GT(total(n + 1), nLimit);
  WriteArchive("edge.zip", ziptest::MakeZip({Deflated("at.txt", at), Deflated("over.txt", over)}));
  ExtractAll("edge.zip");
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("edge/at.txt")) == at);
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("edge/over.txt")) == over);
}

TEST_F(UnZipTest, TruncatedArchivesLogTheCutEntryAndKeepWhatCameBefore) {
  m_settings.m_bOneFolderCheck = FALSE;
  const std::string whole = ziptest::MakeZip(
      {Stored("first.txt", "first"), Deflated("second.txt", ziptest::Noise(40000)), Stored("third.txt", "3")}, false);
  for (size_t cut : {size_t(100), whole.size() / 2, whole.size() - 45}) {
    SCOPED_TRACE(cut);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    WriteArchive("cut.zip", whole.substr(0, cut));
    ExtractAll("cut.zip");
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("cut/first.txt")), "first");
    EXPECT_FALSE(fs::exists(OutPath("cut/second.txt")));
    EXPECT_NE(Log().find("[書庫破損]->second.txt"), std::string::npos);
  }
}

TEST_F(UnZipTest, LargeEntriesReadWhileTheirPiecesAreWrittenComeOutWholeAndTheirFaultsAreCaught) {
  // Entries past the whole-inflate limit are read (and inflated) on a worker in many
  // pieces while the ones before are written; sizes after the data keep them on one
  // thread. Either way the bytes are the entry's, and a wrong CRC or a cut stream is
  // caught as for small ones.
  m_settings.m_bOneFolderCheck = FALSE;
  const size_t nSize = zipfmt::kWholeInflateLimit + (zipfmt::kWholeInflateLimit / 2) + 12345;
  const std::string data = ziptest::Text(nSize / 2) + ziptest::Noise(nSize - nSize / 2);
  auto entry = [&](const char* name, bool bDeflated) {
    return bDeflated ? Deflated(name, data) : Stored(name, data);
  };
  const struct {
    const char* name;
    bool deflated;
    bool lengthAtEnd;
    bool badCrc;
    bool cut;  // the archive ends halfway through the entry's data
    bool encrypted;  // decrypted on the worker, with the password the run already has
    const char* log;
  } cases[] = {
      {"deflated.bin", true, false, false, false, false, ""},
      {"stored.bin", false, false, false, false, false, ""},
      {"streamed.bin", true, true, false, false, false, ""},
      {"deflated-locked.bin", true, false, false, false, true, ""},
      {"stored-locked.bin", false, false, false, false, true, ""},
      {"deflated-crc.bin", true, false, true, false, false, "[CRCｴﾗｰ]->deflated-crc.bin\r\n"},
      {"stored-crc.bin", false, false, true, false, false, "[CRCｴﾗｰ]->stored-crc.bin\r\n"},
      // Cut short, the archive has lost its central directory too.
      {"deflated-cut.bin", true, false, false, true, false, "[書庫破損]->deflated-cut.bin\r\n[書庫破損]->big.zip\r\n"},
      {"stored-cut.bin", false, false, false, true, false, "[書庫破損]->stored-cut.bin\r\n[書庫破損]->big.zip\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    ziptest::Entry e = entry(c.name, c.deflated);
    e.lengthAtEnd = c.lengthAtEnd;
    if (c.badCrc) e.crc = ziptest::Crc(data) ^ 0x00010000u;
    if (c.encrypted) e.password = m_credentials.strZipPassword = "secret";
    std::string archive = ziptest::MakeZip({Stored("first.txt", "first"), e}, !c.cut);
    // A cut archive keeps its first entry and half of the large one's data.
    if (c.cut) archive.resize(archive.size() - ziptest::MakeZip({e}, false).size() / 2);
    WriteArchive("big.zip", archive);
    ExtractAll("big.zip");
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("big/first.txt")), "first");
    if (c.log[0] == '\0') {
      EXPECT_TRUE(bftest::ReadFileBytes(OutPath(std::string("big/") + c.name)) == data);
    } else if (c.cut) {
      EXPECT_FALSE(fs::exists(OutPath(std::string("big/") + c.name)));
    }
  }
}

TEST_F(UnZipTest, AnEntryClaimingTheNextOnesBytesIsNotReadTwice) {
  // The overlapping layout of zip bombs: the first entry's data claims the second
  // entry's header and data as its own.
  m_settings.m_bOneFolderCheck = FALSE;
  const std::string inner = ziptest::MakeZip({Stored("b.txt", "bbbb")}, false);
  ziptest::Entry outer = Stored("a.txt", "aaaa");
  outer.packedSize = static_cast<uint32_t>(4 + inner.size());
  WriteArchive("overlap.zip", ziptest::MakeZip({outer}, false) + inner);
  ExtractAll("overlap.zip");
  EXPECT_TRUE(FilesUnder(OutPath("overlap")).empty());
  EXPECT_NE(Log().find("[書庫破損]->a.txt"), std::string::npos);
}

TEST_F(UnZipTest, ABombOfManyOverlappingEntriesIsOneLineNamingHowManyWereLeft) {
  // Every local header lies inside the first entry's data, and the directory lists
  // them all: the first is written once, the other 99 are told in one line.
  m_settings.m_bOneFolderCheck = FALSE;
  const int kEntries = 100;
  std::vector<std::string> names, locals(kEntries + 1);
  for (int k = 0; k < kEntries; ++k) names.push_back("f" + std::to_string(k) + ".txt");
  locals[kEntries] = "x";
  for (int k = kEntries - 1; k >= 0; --k) locals[k] = ziptest::MakeZip({Stored(names[k], locals[k + 1])}, false);
  std::string central;
  uint32_t offset = 0;
  for (int k = 0; k < kEntries; ++k) {
    const std::string whole = ziptest::MakeZip({Stored(names[k], locals[k + 1])});
    std::string record = whole.substr(locals[k].size(), 46 + names[k].size());
    std::string field;
    ziptest::Put32(field, offset);
    record.replace(42, 4, field);
    central += record;
    offset += static_cast<uint32_t>(30 + names[k].size());
  }
  std::string end = "PK\x05\x06";
  ziptest::Put32(end, 0);
  ziptest::Put16(end, kEntries);
  ziptest::Put16(end, kEntries);
  ziptest::Put32(end, static_cast<uint32_t>(central.size()));
  ziptest::Put32(end, static_cast<uint32_t>(locals[0].size()));
  ziptest::Put16(end, 0);
  WriteArchive("bomb.zip", locals[0] + central + end);
  ExtractAll("bomb.zip");
  EXPECT_EQ(FilesUnder(OutPath("bomb")), (std::set<std::string>{"f0.txt"}));
  EXPECT_EQ(Log(), "[他のﾌｧｲﾙと重複(99)]->bomb.zip\r\n");
}

TEST_F(UnZipTest, WhatTheCentralDirectoryListsAndTheWalkNeverMetIsLogged) {
  // The walk goes by the local headers; the directory tells what it should have met.
  m_settings.m_bOneFolderCheck = FALSE;
  // A password asked for where a header's disagreement went unseen ends the run, and
  // the case fails, rather than waiting for an answer.
  m_script.CancelUnscriptedDialogs();
  // The overlapping layout of zip bombs: a.txt's data is b.txt's local entry, which
  // the central directory lists as an entry of its own. Its bytes are written once,
  // as a.txt's; a stored archive inside an archive is not such an entry.
  // A directory that lists entries whose local headers lie at the offsets given.
  auto listing = [](const std::vector<ziptest::Entry>& entries, const std::vector<uint32_t>& offsets,
                    const std::string& locals) {
    const std::string whole = ziptest::MakeZip(entries);
    const size_t nLocals = ziptest::MakeZip(entries, false).size();
    std::string central = whole.substr(nLocals, whole.size() - nLocals - 22);
    size_t at = 0;
    for (uint32_t offset : offsets) {
      std::string field;
      ziptest::Put32(field, offset);
      central.replace(at + 42, 4, field);
      at += 46 + bftest::Get16(central, at + 28) + bftest::Get16(central, at + 30) + bftest::Get16(central, at + 32);
    }
    return locals + central + ziptest::EndRecord(static_cast<uint32_t>(entries.size()), central.size(), locals.size());
  };
  const std::string tail = ziptest::MakeZip({Stored("b.txt", "bbbb"), Stored("c.txt", "cc")}, false);
  const size_t localB = 30 + 5 + 4;
  const ziptest::Entry overlapping = Stored("a.txt", tail.substr(0, localB));
  const std::string overlapped =
      listing({overlapping, Stored("b.txt", "bbbb"), Stored("c.txt", "cc")}, {0, 35, 35 + localB},
              ziptest::MakeZip({overlapping}, false) + tail.substr(localB));
  const std::vector<ziptest::Entry> outer = {Stored("inner.zip", ziptest::MakeZip({Stored("x.txt", "x")})),
                                             Stored("y.txt", "y")};
  const std::string nested = ziptest::MakeZip(outer);
  // Cut before its directory, or inside it: the directory of the archive stored in its
  // first entry is the only one left, and it is not the file's.
  const std::string cutNested = ziptest::MakeZip(outer, false);
  const std::string cutInDirectory = nested.substr(0, nested.size() - 30);
  const std::vector<ziptest::Entry> entries = {Deflated("a.txt", ziptest::Text(3000)), Stored("b.txt", "bb"),
                                               Deflated("c.txt", ziptest::Text(500, 2)), Stored("d.txt", "dddd"),
                                               Deflated("e.txt", ziptest::Text(900, 3))};
  const std::string whole = ziptest::MakeZip(entries);
  const size_t nThird = ziptest::MakeZip({entries[0], entries[1], entries[2]}, false).size();
  std::string unmet = whole;
  unmet[nThird + 3] = 5;  // d.txt's signature
  std::string renamed = whole;
  renamed[ziptest::MakeZip({entries[0]}, false).size() + 30] = 'x';  // b.txt's local name
  std::string counted = whole;
  counted[counted.size() - 22 + 10] = 6;  // the end record counts one record more than there are
  std::string locked = whole;
  locked[nThird + 6] |= 1;  // d.txt's local header says it is encrypted, the directory does not
  // An end record of no entries, behind an archive or behind local headers alone.
  const std::string emptyEnd = ziptest::EndRecord(0, 0, 0);
  const std::string locals = ziptest::MakeZip(entries, false);
  std::string countedFull = whole;
  countedFull[countedFull.size() - 22 + 10] = countedFull[countedFull.size() - 22 + 11] = '\xFF';
  // Every record of the directory points at one local header: one of them is the entry
  // there, the others name files the archive does not hold.
  const std::string local = ziptest::MakeZip({Stored("a.txt", "aaaa")}, false);
  std::string sameHeader;
  for (const char* name : {"a.txt", "b.txt", "a.txt"})
    sameHeader += ziptest::MakeZip({Stored(name, "aaaa")}).substr(local.size(), 46 + 5);
  sameHeader = local + sameHeader + ziptest::EndRecord(3, sameHeader.size(), local.size());
  // A comment that carries ZIP64 end records of its own, naming a directory inside the
  // comment whose record points at a.txt's header under another name.
  const std::string plain = ziptest::MakeZip({Stored("a.txt", "aaaa")});
  const std::string records = plain.substr(0, plain.size() - 22);
  const size_t commentAt = plain.size();
  std::string comment = ziptest::MakeZip({Stored("phantom.txt", "aaaa")}).substr(30 + 11 + 4, 46 + 11);
  const size_t phantomSize = comment.size();
  const size_t zip64At = commentAt + comment.size();
  comment += "PK\x06\x06";
  for (uint32_t field : {44u, 0u, 0x002D002Du, 0u, 0u, 1u, 0u, 1u, 0u, static_cast<uint32_t>(phantomSize), 0u,
                         static_cast<uint32_t>(commentAt), 0u})
    ziptest::Put32(comment, field);
  comment += "PK\x06\x07";
  for (uint32_t field : {0u, static_cast<uint32_t>(zip64At), 0u, 1u}) ziptest::Put32(comment, field);
  comment += "PK\x05\x06";
  for (uint32_t field : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}) ziptest::Put32(comment, field);
  ziptest::Put16(comment, 0);
  const std::string commented = records + ziptest::EndRecord(1, records.size() - local.size(), local.size(), comment);
  const std::set<std::string> all = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
  const struct {
    const char* name;
    std::string bytes;
    std::set<std::string> files;
    const char* log;
  } cases[] = {
      {"whole.zip", whole, all, ""},
      // Cut after its third entry: the directory is gone with the rest.
      {"cut.zip", whole.substr(0, nThird), {"a.txt", "b.txt", "c.txt"}, "[書庫破損]->cut.zip\r\n"},
      {"unmet.zip", unmet, {"a.txt", "b.txt", "c.txt", "e.txt"}, "[書庫破損]->d.txt\r\n"},
      // The local header names it x.txt: damage in one of the two names, so neither is written.
      {"renamed.zip", renamed, {"a.txt", "c.txt", "d.txt", "e.txt"}, "[書庫破損]->b.txt\r\n"},
      {"counted.zip", counted, all, "[書庫破損]->counted.zip\r\n"},
      // 0xFFFF counts the writer's most records; here there are five.
      {"countedfull.zip", countedFull, all, "[書庫破損]->countedfull.zip\r\n"},
      {"sameheader.zip", sameHeader, {"a.txt"}, "[書庫破損]->b.txt\r\n[書庫破損]->a.txt\r\n"},
      {"commented.zip", commented, {"a.txt"}, ""},
      {"locked.zip", locked, {"a.txt", "b.txt", "c.txt", "e.txt"}, "[書庫破損]->d.txt\r\n"},
      {"overlap.zip", overlapped, {"a.txt", "c.txt"}, "[他のﾌｧｲﾙと重複(1)]->overlap.zip\r\n"},
      // Behind a self-extractor's stub, with offsets that count from the archive.
      {"stub.zip", "MZ" + std::string(98, 'x') + overlapped, {"a.txt", "c.txt"},
       "[他のﾌｧｲﾙと重複(1)]->stub.zip\r\n"},
      {"nested.zip", nested, {"inner.zip", "y.txt"}, ""},
      {"cutnested.zip", cutNested, {"inner.zip", "y.txt"}, "[書庫破損]->cutnested.zip\r\n"},
      {"cutindirectory.zip", cutInDirectory, {"inner.zip", "y.txt"}, "[書庫破損]->cutindirectory.zip\r\n"},
      {"appended.zip", whole + emptyEnd, all, "[書庫破損]->appended.zip\r\n"},
      {"zerocount.zip", locals + ziptest::EndRecord(0, 0, locals.size()), all, "[書庫破損]->zerocount.zip\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    WriteArchive(c.name, c.bytes);
    ExtractAll(c.name);
    const std::string folder = std::string(c.name).substr(0, strlen(c.name) - 4);
    EXPECT_EQ(FilesUnder(OutPath(folder)), c.files);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(UnZipTest, TheDirectoryDecidesTheEntriesTheirSizesAndCrcsWhereItIsSound) {
  // The local headers only say where each entry's data lies; where one says otherwise
  // than its record, the entry is damaged.
  m_settings.m_bOneFolderCheck = FALSE;
  const std::string text = ziptest::Text(4000);
  std::vector<ziptest::Entry> streamed = {Stored("s.txt", "stored text"), Deflated("d.txt", text),
                                          Stored("e.txt", ""), Stored("dir/", "")};
  for (ziptest::Entry& e : streamed) e.lengthAtEnd = true;  // sizes and CRC 0 in the local headers
  const std::map<std::string, std::string> streamedFiles = {
      {"s.txt", "stored text"}, {"d.txt", text}, {"e.txt", ""}, {"dir/", ""}};
  const std::vector<ziptest::Entry> three = {Stored("a.txt", "aaaa"), Stored("b.txt", "bbbb"), Stored("c.txt", "cc")};
  const std::string plain = ziptest::MakeZip(three);
  const size_t localB = 30 + 5 + 4;
  // b.txt's local header against its record: its CRC, packed size or method changed.
  std::string crc = plain, packed = plain, method = plain;
  crc[localB + 14] ^= 1;
  packed[localB + 18] = 3;
  method[localB + 8] = 8;
  const std::string inner = ziptest::MakeZip({Stored("phantom.txt", "phantom")});
  std::string countedWrong = ziptest::MakeZip({Stored("real.txt", "real")});
  countedWrong[countedWrong.size() - 22 + 10] = 2;
  // Streamed as ZIP64 writers stream: local sizes of 0xFFFFFFFF, with a ZIP64 field of
  // zero sizes or without one, and a descriptor of 64-bit sizes.
  std::vector<ziptest::Entry> streamed64 = {Stored("s.txt", "stored text"), Deflated("d.txt", text),
                                            Deflated("z.txt", text)};
  for (ziptest::Entry& e : streamed64) e.lengthAtEnd = e.zip64Descriptor = true;
  streamed64[2].extra = ziptest::ExtraBlock(0x0001, std::string(16, '\0'));
  streamed64[2].centralExtra = "";
  const std::vector<ziptest::Entry> apk = {Deflated("AndroidManifest.xml", text), Stored("res/a.bin", "raw")};
  const std::map<std::string, std::string> apkFiles = {
      {"AndroidManifest.xml", text}, {"res/", ""}, {"res/a.bin", "raw"}};
  const struct {
    const char* name;
    std::string bytes;
    std::map<std::string, std::string> files;  // below the archive's folder
    const char* log;
  } cases[] = {
      {"streamed.zip", ziptest::MakeZip(streamed), streamedFiles, ""},
      // Without the directory a stored entry's end cannot be found; an empty one's
      // descriptor follows its header.
      {"cutstreamed.zip", ziptest::MakeZip(streamed, false), {{"d.txt", text}, {"e.txt", ""}, {"dir/", ""}},
       "[書庫破損]->s.txt\r\n[書庫破損]->cutstreamed.zip\r\n"},
      {"streamed64.zip", ziptest::MakeZip(streamed64), {{"s.txt", "stored text"}, {"d.txt", text}, {"z.txt", text}},
       ""},
      {"cutstreamed64.zip", ziptest::MakeZip({streamed64[1], streamed64[2]}, false), {{"d.txt", text}, {"z.txt", text}},
       "[書庫破損]->cutstreamed64.zip\r\n"},
      {"crc.zip", crc, {{"a.txt", "aaaa"}, {"c.txt", "cc"}}, "[書庫破損]->b.txt\r\n"},
      {"packed.zip", packed, {{"a.txt", "aaaa"}, {"c.txt", "cc"}}, "[書庫破損]->b.txt\r\n"},
      {"method.zip", method, {{"a.txt", "aaaa"}, {"c.txt", "cc"}}, "[書庫破損]->b.txt\r\n"},
      // A comment that holds an archive of its own holds no entries of this one,
      // whether the directory is sound or not.
      {"comment.zip", ziptest::WithComment(ziptest::MakeZip({Stored("real.txt", "real")}), inner),
       {{"real.txt", "real"}}, ""},
      {"commentdamaged.zip", ziptest::WithComment(countedWrong, inner), {{"real.txt", "real"}},
       "[書庫破損]->commentdamaged.zip\r\n"},
      // A header without a name fills room before the first entry, with the directory
      // and without it.
      {"app.apk", ziptest::MakeZip(apk, true, ziptest::Filler(6)), apkFiles, ""},
      {"cutapp.apk", ziptest::MakeZip(apk, false, ziptest::Filler(6)), apkFiles, "[書庫破損]->cutapp.apk\r\n"},
      // The marker of a single-segment archive of a spanning tool.
      {"pk00.zip", ziptest::MakeZip(apk, true, "PK00"), apkFiles, ""},
      {"spanned.zip", ziptest::MakeZip(apk, true, "PK\x07\x08"), apkFiles, ""},
      {"empties.zip", ziptest::MakeZip({Stored("a.txt", ""), Deflated("b/c.txt", "")}),
       {{"a.txt", ""}, {"b/", ""}, {"b/c.txt", ""}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(OutPath(""));
    fs::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    WriteArchive(c.name, c.bytes);
    ExtractAll(c.name);
    const std::string folder = std::string(c.name).substr(0, strlen(c.name) - 4);
    EXPECT_EQ(bftest::FileTree(OutPath(folder)), c.files);
    EXPECT_EQ(Log(), c.log);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(UnZipTest, AnEmptyArchiveExtractsToNothingAndSaysNothing) {
  const std::string empty = "PK\x05\x06" + std::string(18, '\0');
  for (const std::string& bytes : {empty, ziptest::WithComment(empty, "no entries")}) {
    WriteArchive("empty.zip", bytes);
    EXPECT_EQ(ExtractAll("empty.zip"), "");
    EXPECT_TRUE(bftest::FileTree(OutPath("")).empty());
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(Messages().empty());
    // Listed, it is an archive of no entries.
    CUnZip reader;
    ZipListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("empty.zip")).c_str(), listing));
    EXPECT_TRUE(listing.entries.empty());
    EXPECT_EQ(listing.nUnlistableReason, 0);
  }
}

TEST_F(UnZipTest, TheWritersMostEntriesCountedWithoutZip64RecordsAreWhole) {
  // 65,535 entries: the end record's count is 0xFFFF, as Info-ZIP and this program's
  // writer leave it, without ZIP64 records.
  m_settings.m_bOneFolderCheck = FALSE;
  std::vector<ziptest::Entry> entries;
  for (int i = 0; i < 0xFFFF; ++i) entries.push_back(Stored("d" + std::to_string(i % 64) + "/" + std::to_string(i), ""));
  const std::string archive = ziptest::MakeZip(entries);
  ASSERT_EQ(archive.substr(archive.size() - 12, 2), "\xFF\xFF");
  WriteArchive("full.zip", archive);
  ExtractAll("full.zip");
  EXPECT_EQ(Log(), "");
  size_t nFiles = 0;
  for (const auto& e : fs::recursive_directory_iterator(OutPath("full")))
    if (e.is_regular_file()) ++nFiles;
  EXPECT_EQ(nFiles, 0xFFFFu);
}

TEST_F(UnZipTest, SymbolicLinksMadeOnUnixAreNotMadeAndSaySo) {
  // A link made on Unix is stored as a file holding its target; it is logged, as the
  // other readers log theirs, in whole and chosen runs, and never written as a file.
  m_settings.m_bOneFolderCheck = FALSE;
  ziptest::Entry file = Stored("file.txt", "text"), link = Stored("link", "file.txt"), dir = Stored("sub/", "");
  ziptest::Entry out = Stored("sub/out", "../../outside"), plain = Stored("mode.txt", "m");
  file.unixMode = plain.unixMode = 0100644;
  link.unixMode = out.unixMode = 0120777;
  dir.unixMode = 040755;
  WriteArchive("links.zip", ziptest::MakeZip({file, link, dir, out, plain}));
  ExtractAll("links.zip");
  EXPECT_EQ(FilesUnder(OutPath("links"), true), (std::set<std::string>{"file.txt", "sub/", "mode.txt"}));
  EXPECT_EQ(Log(), "[ﾘﾝｸ未作成]->link\r\n[ﾘﾝｸ未作成]->sub/out\r\n");
  fs::remove_all(OutPath(""));
  m_job.m_context.log.Clear();
  ExtractSelected("links.zip", {"file.txt", "link"});
  const std::set<std::string> chosen = FilesUnder(OutPath(""), true);
  auto named = [&chosen](const std::string& name) {
    return std::count_if(chosen.begin(), chosen.end(), [&name](const std::string& f) {
      return f == name || (f.size() > name.size() && f.compare(f.size() - name.size() - 1, std::string::npos, "/" + name) == 0);
    });
  };
  EXPECT_EQ(named("file.txt"), 1);
  EXPECT_EQ(named("link"), 0);
  EXPECT_EQ(Log(), "[ﾘﾝｸ未作成]->link\r\n");
}

TEST_F(UnZipTest, FoldersMarkedOnlyByTheirAttributesAreFolders) {
  // Writers on DOS and Windows mark a folder by its attribute alone, without a trailing
  // '/'; on Unix the mode says it. Where the host's attributes say a file, the entry
  // is one, whatever bit its DOS attributes have.
  m_settings.m_bOneFolderCheck = FALSE;
  const struct {
    const char* name;
    uint16_t nMadeBy;
    uint32_t nAttributes;
    bool bFolder;
  } cases[] = {
      {"fat.zip", 0x0014, 0x10, true},           {"hpfs.zip", 0x0614, 0x10, true},
      {"ntfs.zip", 0x0A14, 0x10, true},          {"infozipntfs.zip", 0x0B14, 0x30, true},
      {"vfat.zip", 0x0E14, 0x10, true},          {"unix.zip", 0x0314, 040755u << 16, true},
      {"unixnomode.zip", 0x0314, 0x10, true},    {"osx.zip", 0x1314, 040755u << 16 | 0x10, true},
      {"unixfile.zip", 0x0314, 0100644u << 16 | 0x10, false}, {"fatfile.zip", 0x0014, 0x20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    ziptest::Entry def = Stored("def", "");
    def.madeBy = c.nMadeBy;
    def.attributes = c.nAttributes;
    std::vector<ziptest::Entry> entries = {def, Stored("after.txt", "after")};
    if (c.bFolder) entries.insert(entries.begin() + 1, Stored("def/foo", "foo"));
    WriteArchive(c.name, ziptest::MakeZip(entries));
    ExtractAll(c.name);
    const std::string folder = std::string(c.name).substr(0, strlen(c.name) - 4);
    EXPECT_EQ(bftest::FileTree(OutPath(folder)),
              c.bFolder ? (std::map<std::string, std::string>{{"def/", ""}, {"def/foo", "foo"}, {"after.txt", "after"}})
                        : (std::map<std::string, std::string>{{"def", ""}, {"after.txt", "after"}}));
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(Messages().empty());
    // Listed as a folder, under the name a folder has.
    CUnZip reader;
    ZipListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath(c.name)).c_str(), listing));
    ASSERT_FALSE(listing.entries.empty());
    EXPECT_EQ(std::string(listing.entries[0].strName), c.bFolder ? "ddef/" : "fdef");
  }
}

TEST_F(UnZipTest, ThousandsOfEntriesTheWalkNeverMetAreNamedUpToAHundred) {
  // Every local header but the first is damaged: the first hundred missing entries are
  // named, the others counted in one line.
  m_settings.m_bOneFolderCheck = FALSE;
  std::vector<ziptest::Entry> entries;
  for (int i = 0; i < 150; ++i) entries.push_back(Stored("f" + std::to_string(i) + ".txt", "x"));
  std::string archive = ziptest::MakeZip(entries);
  for (size_t at = archive.find("PK\x03\x04", 1); at != std::string::npos; at = archive.find("PK\x03\x04", at + 4))
    archive[at + 3] = 5;
  WriteArchive("many.zip", archive);
  ExtractAll("many.zip");
  EXPECT_EQ(FilesUnder(OutPath("many")), (std::set<std::string>{"f0.txt"}));
  std::string expected;
  for (int i = 1; i <= 100; ++i) expected += "[書庫破損]->f" + std::to_string(i) + ".txt\r\n";
  EXPECT_EQ(Log(), expected + "[書庫破損(ほか49件)]->many.zip\r\n");
}

TEST_F(UnZipTest, ANameWithANulIsLoggedAndItsDataPassedOver) {
  // The data of the refused entry is a whole archive of its own: passed over by its
  // size, it is not taken for entries of the outer one.
  m_settings.m_bOneFolderCheck = FALSE;
  const std::string inner = ziptest::MakeZip({Stored("inner.txt", "inner")}, false);
  for (const std::string& name : {std::string("evil.txt\0.jpg", 13), std::string("dir/x\0", 6)}) {
    SCOPED_TRACE(name.substr(0, name.find('\0')));
    fs::remove_all(OutPath(""));
    m_job.m_context.log.Clear();
    WriteArchive("nul.zip", ziptest::MakeZip({Stored("a.txt", "a"), Stored(name, inner), Deflated("c.txt", "c")}));
    ExtractAll("nul.zip");
    EXPECT_EQ(FilesUnder(OutPath("nul")), (std::set<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(Log(), "[不正なﾌｧｲﾙ名(NUL)]->" + name.substr(0, name.find('\0')) + "\r\n");
    // Nor is it listed.
    CUnZip reader;
    ZipListing listing;
    ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("nul.zip")).c_str(), listing));
    EXPECT_EQ(listing.entries.size(), 2u);
  }
}

TEST_F(UnZipTest, RefusesArchivesItCannotReadBeforeWritingAnything) {
  ziptest::Entry d64 = Stored("d64.bin", "x");
  d64.methodField = 9;
  const struct {
    const char* name;
    std::string bytes;
    const char* line;
  } cases[] = {
      {"d64.zip", ziptest::MakeZip({Stored("a.txt", "a"), d64}), "Deflate64で圧縮されたZIP書庫の解凍は、現在、未対応です\r\n"},
      {"junk.zip", ziptest::Noise(3000), "ｾﾝﾄﾗﾙ ﾃﾞｨﾚｸﾄﾘ利用のZIP書庫の解凍は、現在、未対応です\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_job.m_context.log.Clear();
    WriteArchive(c.name, c.bytes);
    EXPECT_EQ(ExtractAll(c.name), "");
    EXPECT_EQ(Log(), c.line);
  }
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UnZipTest, MissingArchiveIsToldAndNothingRuns) {
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  EXPECT_EQ(ExtractAll("nothere.zip"), "");
  EXPECT_EQ(Messages(), std::vector<std::string>{"ファイルオープンに失敗しました。"});
}

TEST_F(UnZipTest, SelfExtractingStubsAreSkipped) {
  const std::string zip = ziptest::MakeZip({Stored("a.txt", "A"), Deflated("b.txt", ziptest::Text(5000))});
  const std::string stubSmall = "MZ" + ziptest::Noise(30000, 7);
  const std::string stubLarge = "MZ" + ziptest::Noise(150000, 9);  // beyond the first look
  for (const std::string& stub : {stubSmall, stubLarge}) {
    fs::remove_all(OutPath(""));
    WriteArchive("setup.exe", stub + zip);
    ExtractAll("setup.exe");
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("setup/a.txt")), "A");
    EXPECT_TRUE(bftest::ReadFileBytes(OutPath("setup/b.txt")) == ziptest::Text(5000));
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(UnZipTest, AWholePathNamesAnArchiveOutsideTheCurrentFolder) {
  bftest::WriteFileBytes(m_dir.PosixPath("elsewhere/far.zip"), ziptest::MakeZip({Stored("far.txt", "far")}));
  ExtractAll(bftest::WinPathOf(m_dir.PosixPath("elsewhere/far.zip")));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("far.txt")), "far");
}

TEST_F(UnZipTest, SignatureAfterAnotherPIsFound) {
  WriteArchive("pp.zip", "PPPP" + ziptest::MakeZip({Stored("a.txt", "A")}));
  ExtractAll("pp.zip");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.txt")), "A");
}

// A name beyond the Windows limit comes out whole: cut, it would stand under another name.
TEST_F(UnZipTest, LongNamesAreWrittenWhole) {
  std::string name;
  for (int i = 0; i < 30; ++i) name += "abcdefghi/";
  WriteArchive("long.zip", ziptest::MakeZip({Stored(name + "x.txt", "x")}));
  ExtractAll("long.zip");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath(name + "x.txt")), "x");
  EXPECT_FALSE(fs::is_regular_file(OutPath(name.substr(0, 259))));  // one of its folders
}

TEST_F(UnZipTest, NamesAreCp932UnlessUtf8) {
  m_settings.m_bOneFolderCheck = FALSE;
  ziptest::Entry flagged = Stored("\xE8\xA1\xA8/utf8.txt", "u");  // 表 in UTF-8, flagged
  flagged.utf8Flag = true;
  ziptest::Entry unflagged = Stored("\xE6\xBC\xA2.txt", "v");       // 漢 in UTF-8, valid without a flag
  ziptest::Entry sjis = Stored("\x95\x5C/\x8A\xBF\x8E\x9A.txt", "s");  // 表/漢字.txt in CP932; 表 ends in 0x5C
  WriteArchive("names.zip", ziptest::MakeZip({flagged, unflagged, sjis}));
  ExtractAll("names.zip");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("names/表/utf8.txt")), "u");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("names/漢.txt")), "v");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("names/表/漢字.txt")), "s");
}

TEST(ZipUnicodePath, NameWinsOnlyFromAWholeFieldBoundToTheNameField) {
  using ziptest::ExtraBlock;
  using ziptest::UnicodePathBlock;
  const std::string nameField = "\x95\x5C.txt";  // 表.txt in code page 932
  const std::string good = UnicodePathBlock(nameField, "表.txt");
  auto withVersion = [&](char version) {
    std::string block = good;
    block[4] = version;
    return block;
  };
  const struct {
    const char* what;
    std::string extra;
    const char* name;  // nullptr: the field is passed over
  } cases[] = {
      {"alone", good, "表.txt"},
      {"after another block", ExtraBlock(0x5455, std::string("\x01\x00\x00\x00\x00", 5)) + good, "表.txt"},
      {"another name field's CRC", UnicodePathBlock("x.txt", "表.txt"), nullptr},
      {"version 2", withVersion(2), nullptr},
      {"no name after the CRC", UnicodePathBlock(nameField, ""), nullptr},
      {"shorter than the version and CRC", ExtraBlock(0x7075, "\x01\x12\x34"), nullptr},
      {"longer than the extra field", good.substr(0, good.size() - 1), nullptr},
      {"cut inside the block header", good.substr(0, 3), nullptr},
      {"behind a block claiming more than the field", std::string("\x55\x54\xFF\xFF", 4) + good, nullptr},
      {"not UTF-8", UnicodePathBlock(nameField, "\x95\x5C.txt"), nullptr},
      {"a NUL in the name", UnicodePathBlock(nameField, std::string("a\0b.txt", 7)), nullptr},
      {"no field", ExtraBlock(0x5455, "abcde"), nullptr},
      {"empty extra field", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Exact-size copies, so that a read past either end shows under the sanitizers.
    const std::vector<unsigned char> name(nameField.begin(), nameField.end());
    const std::vector<unsigned char> extra(c.extra.begin(), c.extra.end());
    std::string utf8 = "untouched";
    const bool found = zipfmt::UnicodePathName(name.data(), name.size(), extra.data(), extra.size(), &utf8);
    EXPECT_EQ(found, c.name != nullptr);
    EXPECT_EQ(utf8, c.name ? c.name : "untouched");
  }
}

TEST_F(UnZipTest, UnicodePathFieldNamesTheEntryWhenItsCrcMatches) {
  m_settings.m_bOneFolderCheck = FALSE;
  ziptest::Entry euc = Stored("\xC6\xFC\xCB\xDC.txt", "e");  // 日本.txt in EUC-JP, read as code page 932 it is not
  euc.extra = ziptest::UnicodePathBlock(euc.name, "日本.txt");
  ziptest::Entry renamed = Stored("\x95\x5C/plain.txt", "p");  // renamed by a tool that kept the old field
  renamed.extra = ziptest::UnicodePathBlock("\x95\x5C/old.txt", "表/old.txt");
  ziptest::Entry flagged = Stored("flag.txt", "f");
  flagged.utf8Flag = true;
  flagged.extra = ziptest::UnicodePathBlock("flag.txt", "旗.txt");
  WriteArchive("up.zip", ziptest::MakeZip({euc, renamed, flagged}));
  ExtractAll("up.zip");
  EXPECT_EQ(FilesUnder(OutPath("up")), (std::set<std::string>{"日本.txt", "表/", "表/plain.txt", "旗.txt"}));
  EXPECT_EQ(Log(), "");

  CUnZip reader;
  ZipListing listing;
  ASSERT_TRUE(reader.ListArchive((bftest::WinPathOf(SrcPath("up.zip"))).c_str(), listing));
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[0].strName, "f日本.txt");
  fs::remove_all(OutPath(""));
  fs::create_directories(OutPath(""));
  ExtractSelected("up.zip", {"日本.txt"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"up/", "up/日本.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("up/日本.txt")), "e");
}

TEST_F(UnZipTest, HeadersWhoseNameFieldsDifferButWhoseUnicodePathsAgreeNameOneEntry) {
  // The local header keeps the name in code page 437, the directory in 1252: both give
  // café.txt through their Unicode Path fields. Where those name other files, one of
  // the two headers is damaged.
  m_settings.m_bOneFolderCheck = FALSE;
  auto named = [](const std::string& local, const std::string& localUtf8, const std::string& central,
                  const std::string& centralUtf8) {
    ziptest::Entry e = Stored(local, "c");
    e.extra = ziptest::UnicodePathBlock(local, localUtf8);
    e.centralName = central;
    e.centralExtra = ziptest::UnicodePathBlock(central, centralUtf8);
    return e;
  };
  WriteArchive("cp.zip", ziptest::MakeZip({named("caf\x82.txt", "café.txt", "caf\xE9.txt", "café.txt"),
                                           named("x\x82.txt", "xé.txt", "x\xE9.txt", "xè.txt"),
                                           Stored("after.txt", "a")}));
  ExtractAll("cp.zip");
  EXPECT_EQ(bftest::FileTree(OutPath("cp")),
            (std::map<std::string, std::string>{{"café.txt", "c"}, {"after.txt", "a"}}));
  EXPECT_EQ(Log(), "[書庫破損]->xè.txt\r\n");
}

TEST(ZipNameKeys, TheNamesTheHeadersFinallyGiveDecideWhetherTheyAgree) {
  struct Header {
    std::string name;
    bool bUtf8;
    std::string extra;
  };
  auto key = [](const Header& h) {
    const auto* pName = reinterpret_cast<const unsigned char*>(h.name.data());
    const auto* pExtra = reinterpret_cast<const unsigned char*>(h.extra.data());
    return zipfmt::KeyOf(zipfmt::NameFieldsOf(h.bUtf8 ? zipfmt::kFlagUtf8 : 0, pName, h.name.size(), pExtra,
                                              h.extra.size()));
  };
  using ziptest::UnicodePathBlock;
  const struct {
    const char* what;
    Header local, central;
    bool bDisagree;
  } cases[] = {
      {"same name", {"a.txt", false, ""}, {"a.txt", false, ""}, false},
      {"other names", {"a.txt", false, ""}, {"b.txt", false, ""}, true},
      {"the same name in UTF-8 and code page 932", {"表.txt", true, ""}, {"\x95\x5C.txt", false, ""}, false},
      {"other name fields, one Unicode Path name",
       {"caf\x82.txt", false, UnicodePathBlock("caf\x82.txt", "café.txt")},
       {"caf\xE9.txt", false, UnicodePathBlock("caf\xE9.txt", "café.txt")}, false},
      {"other name fields, other Unicode Path names",
       {"caf\x82.txt", false, UnicodePathBlock("caf\x82.txt", "café.txt")},
       {"caf\xE9.txt", false, UnicodePathBlock("caf\xE9.txt", "cafè.txt")}, true},
      {"one name field, a Unicode Path field in one header alone",
       {"caf\x82.txt", false, UnicodePathBlock("caf\x82.txt", "café.txt")}, {"caf\x82.txt", false, ""}, false},
      {"one name field, other Unicode Path names",
       {"caf\x82.txt", false, UnicodePathBlock("caf\x82.txt", "café.txt")},
       {"caf\x82.txt", false, UnicodePathBlock("caf\x82.txt", "cafè.txt")}, true},
      {"other name fields, a Unicode Path field in one header alone",
       {"caf\x82.txt", false, UnicodePathBlock("caf\x82.txt", "café.txt")}, {"caf\xE9.txt", false, ""}, true},
      {"a Unicode Path field bound to another name field",
       {"a.txt", false, UnicodePathBlock("a.txt", "c.txt")}, {"b.txt", false, UnicodePathBlock("a.txt", "c.txt")},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(zipfmt::NamesDisagree(key(c.local), key(c.central)), c.bDisagree);
    EXPECT_EQ(zipfmt::NamesDisagree(key(c.central), key(c.local)), c.bDisagree);
  }
}

TEST_F(UnZipTest, UnicodePathFieldOfAnUnknownVersionIsPassedOver) {
  // The local header's field is of a later version; the directory's is sound and names
  // the entry.
  m_settings.m_bOneFolderCheck = FALSE;
  ziptest::Entry e = Stored("\xC6\xFC.txt", "e");
  e.extra = ziptest::ExtraBlock(0x7075, "\x02whatever a later version holds");
  e.centralExtra = ziptest::UnicodePathBlock(e.name, "日.txt");
  ziptest::Entry both = Stored("both.txt", "b");
  both.extra = ziptest::ExtraBlock(0x7075, "\x07later");
  both.centralExtra = both.extra;
  WriteArchive("later.zip", ziptest::MakeZip({e, both}));
  ExtractAll("later.zip");
  EXPECT_EQ(FilesUnder(OutPath("later")), (std::set<std::string>{"日.txt", "both.txt"}));
  EXPECT_EQ(Log(), "");
  // Listed under the same name, and chosen by it.
  CUnZip reader;
  ZipListing listing;
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("later.zip")).c_str(), listing));
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(std::string(listing.entries[0].strName), "f日.txt");
  fs::remove_all(OutPath(""));
  fs::create_directories(OutPath(""));
  ExtractSelected("later.zip", {"日.txt"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"later/", "later/日.txt"}));
  EXPECT_EQ(Log(), "");
}

TEST_F(UnZipTest, EntriesWithSizesAfterTheDataAreRead) {
  ziptest::Entry streamed = Deflated("s.txt", ziptest::Text(70000));
  streamed.lengthAtEnd = true;
  ziptest::Entry streamedEmpty = Deflated("e.txt", "");
  streamedEmpty.lengthAtEnd = true;
  WriteArchive("stream.zip", ziptest::MakeZip({streamed, streamedEmpty, Stored("after.txt", "after")}));
  ExtractAll("stream.zip");
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("stream/s.txt")) == ziptest::Text(70000));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("stream/e.txt")), "");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("stream/after.txt")), "after");
  EXPECT_EQ(Log(), "");
}

TEST_F(UnZipTest, PasswordIsAskedOnceAndRemembered) {
  ziptest::Entry one = Deflated("one.txt", ziptest::Text(3000));
  one.password = "secret";
  ziptest::Entry two = Stored("two.txt", "second");
  two.password = "secret";
  ziptest::Entry streamed = Deflated("three.txt", "third");
  streamed.password = "secret";
  streamed.lengthAtEnd = true;
  WriteArchive("locked.zip", ziptest::MakeZip({one, two, streamed}));
  AnswerPassword("secret");
  ExtractAll("locked.zip");
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("locked/one.txt")) == ziptest::Text(3000));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("locked/two.txt")), "second");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("locked/three.txt")), "third");
  EXPECT_EQ(m_credentials.strZipPassword, "secret");
  EXPECT_EQ(m_script.Pending(), 0u);
  EXPECT_EQ(Log(), "");
}

TEST_F(UnZipTest, ThreeWrongPasswordsEndTheRunAndRemoveTheFile) {
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  ziptest::Entry one = Deflated("one.txt", "data");
  one.password = "right";
  WriteArchive("locked.zip", ziptest::MakeZip({Stored("open.txt", "o"), one, Stored("later.txt", "l")}));
  for (const char* wrong : {"wrong1", "wrong2", "wrong3"}) AnswerPassword(wrong);
  EXPECT_EQ(ExtractAll("locked.zip"), "");
  EXPECT_EQ(Messages(), std::vector<std::string>{"パスワード不一致のため強制終了します。"});
  EXPECT_EQ(FilesUnder(OutPath("locked")), (std::set<std::string>{"open.txt"}));
  EXPECT_EQ(m_credentials.strZipPassword, "");
}

TEST_F(UnZipTest, CancelledPasswordEndsTheRunWithoutAMessageButTheLogSaysSo) {
  // Also what a run with nobody to give the password does: the file is not written.
  ziptest::Entry one = Deflated("one.txt", "data");
  one.password = "right";
  WriteArchive("locked.zip", ziptest::MakeZip({one}));
  m_script.AnswerDialog(bftest::Target::Dialog(CPasswordDlgId), IDCANCEL);
  EXPECT_EQ(ExtractAll("locked.zip"), "");
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Log(), "[ﾊﾟｽﾜｰﾄﾞ入力中止]->one.txt\r\n");
}

TEST_F(UnZipTest, ARememberedPasswordThatFailsIsAskedForAgain) {
  m_credentials.strZipPassword = "old";
  ziptest::Entry one = Stored("one.txt", "data");
  one.password = "new";
  WriteArchive("locked.zip", ziptest::MakeZip({one}));
  AnswerPassword("new");
  ExtractAll("locked.zip");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("one.txt")), "data");
  EXPECT_EQ(m_credentials.strZipPassword, "new");
}

TEST_F(UnZipTest, SameNameFlagsHoldAcrossTheBatch) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteArchive("a.zip", ziptest::MakeZip({Stored("x.txt", "new"), Stored("y.txt", "new")}));
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  m_job.m_context.SkipAll = 1;
  ExtractAll("a.zip");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("y.txt")), "new");
  m_job.m_context.SkipAll = 0;
  m_job.m_context.OverwriteAll = 1;
  ExtractAll("a.zip");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "new");
}

TEST_F(UnZipTest, CancelAtTheSameNameQuestionStopsTheBatch) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteArchive("a.zip", ziptest::MakeZip({Stored("x.txt", "new"), Stored("y.txt", "new")}));
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  EXPECT_EQ(ExtractAll("a.zip"), "");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 1);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
  EXPECT_FALSE(fs::exists(OutPath("y.txt")));
}

// The answers "for all" live in the job's context. In a selected-entry run into the
// output folder "overwrite all" and "skip all" hold for the run's later entries and
// stay with the job, while its cancel ends that run alone and never the job; a run
// that opens what it wrote replaces its earlier copy without a question, whatever the
// job's answers say, and leaves them as they were.
TEST_F(UnZipTest, SelectedRunsShareOnlyTheirAnswersForAll) {
  WriteArchive("a.zip", ziptest::MakeZip({Stored("x.txt", "new"), Stored("y.txt", "new")}));
  m_settings.m_bUnitUnCompressAutoFolder = FALSE;
  // A question nobody expected is cancelled, which the log then shows, rather than
  // left open for ever.
  m_script.CancelUnscriptedDialogs();
  const std::string skipped = std::string(UiText(kLogSameNameSkipped));
  const std::string cancelled = std::string(UiText(kLogSameNameCancelled));
  const struct {
    int nAnswer;  // to the question about x.txt; y.txt comes after it
    const char* pszX;
    const char* pszY;
    std::string log;
    short nOverwriteAll, nSkipAll;
  } cases[] = {
      {IDC_OVERWRITE_ALL, "new", "new", "", 1, 0},
      {IDC_SKIP_ALL, "old", "old", skipped + "x.txt\r\n" + skipped + "y.txt\r\n", 0, 1},
      {IDC_CANCEL_BATCH, "old", "old", cancelled + "x.txt\r\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nAnswer);
    m_job.m_context.Reset();
    for (const char* name : {"x.txt", "y.txt"}) bftest::WriteFileBytes(OutPath(name), "old");
    int nAsked = 0;
    m_script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [&nAsked, &c](HWND d) {
      ++nAsked;
      bftest::Click(d, c.nAnswer);
    });
    RunSelected<CUnZip>("a.zip", {"x.txt", "y.txt"});
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), c.pszX);
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("y.txt")), c.pszY);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(m_job.m_context.OverwriteAll.load(), c.nOverwriteAll);
    EXPECT_EQ(m_job.m_context.SkipAll.load(), c.nSkipAll);
    EXPECT_EQ(m_job.m_context.CancelAll.load(), 0) << "a selected-entry run never cancels the job";
  }

  // Opened with the Open With box, which the test answers: written into the work
  // folder over the copy an earlier opening left there, though the job says skip all.
  m_job.m_context.Reset();
  m_job.m_context.SkipAll = 1;
  bftest::WriteFileBytes(OutPath("work/x.txt"), "old");
  std::vector<std::string> opened;
  m_script.OnDialog("ファイルを開くプログラムの選択", [&opened](HWND box) {
    opened.push_back(bftest::GetText(box, kOpenWithFileName));
    bftest::Click(box, IDCANCEL);
  });
  ExtractRequest request = SelectedRequest("a.zip", {"x.txt"}, kOpenWithBox);
  request.strWorkFolder = (OutWin("work") + "\\").c_str();
  CUnZip reader;
  reader.ExtractSelected(request, m_job.m_context);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("work/x.txt")), "new") << "written without a question";
  EXPECT_EQ(opened, std::vector<std::string>{"x.txt"});
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(m_job.m_context.SkipAll.load(), 1) << "the job's answers stay its own";
  EXPECT_EQ(m_job.m_context.OverwriteAll.load(), 0);
  EXPECT_EQ(m_script.Pending(), 0u);
}

TEST_F(UnZipTest, StopRemovesThePartialFileAndEndsTheRun) {
  // The stop is pressed while the rename box is open, the one question asked with the
  // progress window running; the entry it renames is then the one being written.
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteArchive("a.zip", ziptest::MakeZip({Stored("x.txt", ziptest::Noise(3000000)), Stored("y.txt", "y")}));
  bftest::WriteFileBytes(OutPath("x.txt"), "old");
  CString strResult;
  const StopSeen seen = StopAtRename([&] { strResult = ExtractAll("a.zip"); });

  EXPECT_TRUE(seen.bStopped);
  EXPECT_EQ(seen.nProgramEnds, 1);
  EXPECT_EQ(strResult, "");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"x.txt"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("x.txt")), "old");
}

TEST_F(UnZipTest, ExtractSelectedTakesTheNamedEntriesInArchiveOrder) {
  WriteArchive("sel.zip", ziptest::MakeZip({Stored("docs/a.txt", "a"), Deflated("docs/b.txt", "b"),
                                            Stored("docs/c.txt", "c"), Stored("z.txt", "z")}));
  m_settings.m_bUnitUnCompressNotFolder = TRUE;
  EXPECT_EQ(std::string(ExtractSelected("sel.zip", {"docs/a.txt", "z.txt"})), OutWin("sel") + "\\");
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"sel/", "sel/a.txt", "sel/z.txt"}));

  fs::remove_all(OutPath(""));
  fs::create_directories(OutPath(""));
  m_settings.m_bUnitUnCompressNotFolder = FALSE;
  ExtractSelected("sel.zip", {"docs/c.txt", "docs/b.txt"});  // out of order: only the first is met
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"docs/", "docs/c.txt"}));
}

TEST_F(UnZipTest, ListingNamesSizesMethodsAndVersion) {
  ziptest::Entry locked = Stored("a.txt", "abc");
  locked.password = "p";
  WriteArchive("list.zip", ziptest::MakeZip({locked, Deflated("dir/", ""), Deflated("dir/b.txt", ziptest::Text(1000))}));
  CUnZip reader;
  ZipListing listing;
  ASSERT_TRUE(reader.ListArchive((bftest::WinPathOf(SrcPath("list.zip"))).c_str(), listing));
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[0].strName, "fa.txt");
  EXPECT_EQ(listing.entries[0].nPackedSize, 15u);
  EXPECT_EQ(listing.entries[1].strName, "ddir/");
  EXPECT_EQ(listing.entries[2].nSize, 1000u);
  EXPECT_EQ(listing.entries[2].nTime, (0x5921u << 16) | 0x6000u);
  EXPECT_EQ(listing.strPasswordNote, "要ﾊﾟｽﾜｰﾄﾞ");
  EXPECT_EQ(listing.strVersion, "Version 2.0");
  EXPECT_EQ(listing.strMethods, "Store/Deflate");
  EXPECT_EQ(listing.nUnlistableReason, 0);
}

}  // namespace
