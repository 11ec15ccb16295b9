// The listing every reader runs for the archive the main dialog shows: the record
// and the name list it fills, the panel's texts, and the message it ends with.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JobStart.h"
#include "BrineFarrowApp.h"
#include "GcaFixtureSet.h"
#include "JobCodes.h"
#include "ListingCapture.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "cab/UnCab.h"
#include "gca/UnGca.h"
#include "lzh/UnLzh.h"
#include "text/UnUue.h"
#include "zip/UnZip.h"

namespace {

using listingtest::ListingCapture;

// Fixture paths in the Windows form the readers are given.
std::string Fixture(const std::string& rel) { return bftest::WinPathOf(bftest::FixturePath(rel)); }

// What every listed record keeps: one value per name in each array, the totals the
// sum of the sizes, and the name list in 'd'/'f' form.
void ExpectConsistent(const ListingCapture& c) {
  // The name list's count is the reference every array and entryCount are checked against.
  const size_t n = c.names.GetCount();
  EXPECT_EQ(c.set.entryCount, static_cast<int>(n));
  EXPECT_EQ(c.set.unpackedSizes.size(), n);
  EXPECT_EQ(c.set.packedSizes.size(), n);
  EXPECT_EQ(c.set.entryTimes.size(), n);
  LONGLONG nSum = 0;
  // Only the unpacked total is summed: packed sizes may be unknown, as in solid GCA or encoded
  // files, so their total is checked case by case.
  for (LONGLONG nSize : c.set.unpackedSizes) nSum += nSize;
  EXPECT_EQ(c.set.unpackedTotal, nSum);
  // Each name starts with 'd' for a folder or 'f' for a file, as the GCA test below checks against
  // its tree.
  for (const std::string& name : c.Names()) EXPECT_TRUE(name[0] == 'd' || name[0] == 'f') << name;
}

TEST(ListEntriesTest, ZipFillsTheRecordTheNamesAndThePanelThenSaysListed) {
  ListingCapture c(kArchiveZip);
  c.path = Fixture("zip/legacy_shrink.zip");
  CUnZip().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  // Exactly one message, kListed with 0, ends a listing that went through.
  ASSERT_EQ(c.messages, (std::vector<std::pair<UINT, WPARAM>>{{listingtest::kListed, 0}}));
  ExpectConsistent(c);
  EXPECT_GT(c.set.entryCount, 0);
  EXPECT_EQ(c.methods, "Shrink");
  EXPECT_EQ(c.version.Left(8), "Version ");
  ULONGLONG nPacked = 0;
  // Every ZIP entry's stored size is known, so here the packed total must equal their sum.
  for (const PackedSize& p : c.set.packedSizes) nPacked += p.Value();
  EXPECT_EQ(c.set.packedTotal, static_cast<LONGLONG>(nPacked));
}

TEST(ListEntriesTest, ZipWithDeflate64IsNamedUnlistableWithItsTotalsAndNoEntries) {
  ListingCapture c(kArchiveZip);
  c.path = Fixture("zip/deflate64_7zz.zip");
  CUnZip().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  // The reader names the reason as the message's WPARAM, lists no entry, yet still fills both
  // totals.
  EXPECT_EQ(c.messages, (std::vector<std::pair<UINT, WPARAM>>{{listingtest::kUnlistable, kUnlistableDeflate64}}));
  EXPECT_EQ(c.set.entryCount, 0);
  EXPECT_EQ(c.names.GetCount(), 0);
  EXPECT_GT(c.set.unpackedTotal, 0);
  EXPECT_GT(c.set.packedTotal, 0);
}

TEST(ListEntriesTest, LzhOfLevelThreeIsNamedUnlistableThenListedWithItsEntries) {
  ListingCapture c(kArchiveLzh);
  c.path = Fixture("lzh/os2_h3_subdir.lzh");
  CUnLzh().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  // The level-3 notice comes first and does not stop the walk: kListed follows with the entries.
  EXPECT_EQ(c.messages, (std::vector<std::pair<UINT, WPARAM>>{{listingtest::kUnlistable, kUnlistableLzhLevel3},
                                                              {listingtest::kListed, 0}}));
  ExpectConsistent(c);
  const std::vector<std::string> names = c.Names();
  ASSERT_FALSE(names.empty());
  // Levels are joined with backslashes; the last entry is two folders deep and 14 bytes long.
  EXPECT_EQ(names.back(), "fsubdir\\subdir2\\HELLO.TXT");
  EXPECT_EQ(c.set.unpackedSizes.back(), 14);
}

TEST(ListEntriesTest, LzhOfLevelTwoKeepsUnixTimes) {
  ListingCapture c(kArchiveLzh);
  c.path = Fixture("lzh/unix_h2_lh5.lzh");
  CUnLzh().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  ExpectConsistent(c);
  // timesAreUnix says entryTimes hold seconds since 1970 rather than packed DOS values.
  EXPECT_EQ(c.set.timesAreUnix, 1);
  // Seconds since 1970 of a date after 2000, not a DOS date.
  EXPECT_GT(static_cast<uint32_t>(c.set.entryTimes[0]), 946684800u);
  EXPECT_EQ(c.version, "Header Level 2");
}

TEST(ListEntriesTest, GcaListsFoldersSizesAndTheSolidArchivesUnknownStoredSizes) {
  // The first fixture set's entries, folders included; the listing must give them in this same
  // order, since they are compared by index.
  const std::vector<gcatest::Entry> tree = gcatest::FixtureSet()[0].entries;
  for (const char* file : {"normal.gca", "solid.gca"}) {
    SCOPED_TRACE(file);
    const bool bSolid = std::string(file) == "solid.gca";
    ListingCapture c(kArchiveGca);
    c.path = Fixture(std::string("gca/") + file);
    CUnGca().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
    EXPECT_EQ(c.messages, (std::vector<std::pair<UINT, WPARAM>>{{listingtest::kListed, 0}}));
    ExpectConsistent(c);
    ASSERT_EQ(c.set.entryCount, static_cast<int>(tree.size()));
    for (size_t i = 0; i < tree.size(); ++i) {
      EXPECT_EQ(c.Names()[i][0], tree[i].bFolder ? 'd' : 'f') << i;
      if (!tree[i].bFolder) {
        EXPECT_EQ(c.set.unpackedSizes[i], static_cast<LONGLONG>(tree[i].data.size())) << i;
      }
      // A solid archive stores no packed size per entry, so each is unknown; a normal one knows
      // all of them.
      EXPECT_EQ(c.set.packedSizes[i].IsKnown(), !bSolid) << i;
    }
    EXPECT_EQ(c.methods, bSolid ? "ｿﾘｯﾄﾞ 書庫" : "ﾉｰﾏﾙ 書庫");
    const std::string bytes = bftest::ReadFileBytes(bftest::FixturePath(std::string("gca/") + file));
    // A normal archive stores its entries' data right behind its header.
    const LONGLONG nHeader = bSolid ? 0 : BYTE(bytes[12]) | BYTE(bytes[13]) << 8 | BYTE(bytes[14]) << 16;
    EXPECT_EQ(c.set.packedTotal, static_cast<LONGLONG>(bytes.size()) - nHeader);
    // The records' times as DOS date and time, the date above.
    for (size_t i = 0; i < tree.size(); ++i) {
      // The tree's 64-bit FILETIME is split into its two 32-bit halves for the conversion.
      FILETIME ft;
      ft.dwLowDateTime = static_cast<DWORD>(tree[i].nTime);
      ft.dwHighDateTime = static_cast<DWORD>(tree[i].nTime >> 32);
      WORD nDate = 0, nTime = 0;
      ASSERT_TRUE(::FileTimeToDosDateTime(&ft, &nDate, &nTime));
      // The record packs the DOS date in the high word and the time in the low one: date 0x5A21
      // and time 0x6000 give 0x5A216000.
      EXPECT_EQ(static_cast<DWORD>(c.set.entryTimes[i]), static_cast<DWORD>(nDate) << 16 | nTime) << i;
    }
  }
}

// The information panel's bar follows each listing's walk and is back at 0 at its end.
TEST(ListEntriesTest, EveryListingMovesTheBarAndEndsItAtZero) {
  // Each reader sits behind a std::function so one loop drives all four kinds.
  struct Case {
    ArchiveKind nKind;
    const char* fixture;
    std::function<void(IArchiveListSink&)> list;
  } cases[] = {
      {kArchiveZip, "zip/legacy_shrink.zip", [](IArchiveListSink& d) { CUnZip().ListEntries(d, bftest::ListingRequest(), bftest::ListingContext()); }},
      {kArchiveLzh, "lzh/os2_h3_subdir.lzh", [](IArchiveListSink& d) { CUnLzh().ListEntries(d, bftest::ListingRequest(), bftest::ListingContext()); }},
      {kArchiveCab, "cab/normal_2files_2folders.cab", [](IArchiveListSink& d) { CUnCab().ListEntries(d, bftest::ListingRequest(), bftest::ListingContext()); }},
      {kArchiveGca, "gca/normal.gca", [](IArchiveListSink& d) { CUnGca().ListEntries(d, bftest::ListingRequest(), bftest::ListingContext()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ListingCapture capture(c.nKind);
    capture.path = Fixture(c.fixture);
    c.list(capture.Sink());
    // At least three positions: the 0 at the start, one step of the walk, the 0 at the end.
    ASSERT_GE(capture.barPositions.size(), 3u);
    EXPECT_EQ(capture.barPositions.front(), 0);
    // The bar moved, and never past 100.
    EXPECT_GT(*std::max_element(capture.barPositions.begin(), capture.barPositions.end()), 0);
    EXPECT_LE(*std::max_element(capture.barPositions.begin(), capture.barPositions.end()), 100);
    EXPECT_EQ(capture.barPositions.back(), 0);
  }
}

TEST(ListEntriesTest, EncodedFilesHaveNoTimesAndNoStoredSizesOfTheirOwn) {
  ListingCapture c(kArchiveUue);
  c.path = Fixture("uue/license_uuencoded.uu");
  CUnUue().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  EXPECT_EQ(c.messages, (std::vector<std::pair<UINT, WPARAM>>{{listingtest::kListed, 0}}));
  ExpectConsistent(c);
  ASSERT_EQ(c.set.entryCount, 1);
  // The listed size is that of the decoded text, read from the fixture it was encoded from.
  EXPECT_EQ(c.set.unpackedSizes[0],
            static_cast<LONGLONG>(std::filesystem::file_size(bftest::FixturePath("uue/license.txt"))));
  EXPECT_FALSE(c.set.packedSizes[0].IsKnown());
  EXPECT_EQ(c.set.entryTimes[0], 0);
  // With no stored size per entry, the packed total is the whole encoded file.
  EXPECT_EQ(c.set.packedTotal,
            static_cast<LONGLONG>(std::filesystem::file_size(bftest::FixturePath("uue/license_uuencoded.uu"))));
}

TEST(ListEntriesTest, AnArchiveThatCannotBeOpenedIsToldAndNothingIsSent) {
  // Created before the listing so the message box it shows is collected.
  bftest::Script script;
  ListingCapture c(kArchiveZip);
  c.path = Fixture("zip/no-such-archive.zip");
  CUnZip().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  // A failed open posts no message at all, not even kListed.
  EXPECT_TRUE(c.messages.empty());
  EXPECT_EQ(c.set.entryCount, 0);
  const auto boxes = script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ファイルを開けません。");
}

TEST(ListEntriesTest, WithoutAShownArchiveNothingIsListed) {
  ListingCapture c(kArchiveZip);
  c.path = Fixture("zip/legacy_shrink.zip");
  // An empty path stands for no archive shown; the fixture set just before is dropped.
  c.path.clear();
  CUnZip().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  EXPECT_TRUE(c.messages.empty());
  EXPECT_EQ(c.names.GetCount(), 0);
}

}  // namespace
