// The 7z program's listing as the 7z reader reads it, in the layout the program
// prints today, in the older one and in its technical form, what its output says
// of passwords, and the argument vectors of its runs.
#include <gtest/gtest.h>

#include <afx.h>
#include <afxcoll.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "sevenzip/SevenZipListing.h"
#include "sevenzip/Un7z.h"

namespace {

// One listing entry flattened into standard types, so that gtest can compare whole vectors of rows
// and print the row that differs.
struct Row {
  std::string name;
  bool bFolder;
  unsigned long long nSize;
  unsigned long long nPacked;
  std::string date;
};

// Copies the entries in listing order; comparing bFolder with FALSE turns any nonzero BOOL into
// true, so the expected rows can use plain bools.
std::vector<Row> Rows(const SevenZipListing& listing) {
  std::vector<Row> rows;
  for (const auto& e : listing.entries)
    rows.push_back({std::string(e.strName), e.bFolder != FALSE, e.nSize, e.nPackedSize, std::string(e.strDate)});
  return rows;
}

// EXPECT_EQ on vectors compares element by element, so every field of both rows must match,
// including the date text.
bool operator==(const Row& a, const Row& b) {
  return a.name == b.name && a.bFolder == b.bFolder && a.nSize == b.nSize && a.nPacked == b.nPacked &&
         a.date == b.date;
}

// gtest finds this printer in the same namespace and uses it on failure; a folder gets a trailing
// slash, e.g. "sub/ 0 0 26/12/15 04:12".
void PrintTo(const Row& r, std::ostream* os) {
  *os << r.name << (r.bFolder ? "/" : "") << " " << r.nSize << " " << r.nPacked << " " << r.date;
}

// Reads a captured output from the fixtures' "7z/" folder; going through c_str keeps the bytes
// only up to the first NUL.
CString Captured(const char* name) { return bftest::ReadFileBytes(bftest::FixturePath(std::string("7z/") + name)).c_str(); }

TEST(SevenZipListingTest, TodaysListing) {
  const SevenZipListing listing = SevenZipListing::Parse(Captured("listing-today.txt"));
  ASSERT_TRUE(listing.bValid);
  // Only "-dash.txt" carries a packed size; the later files show 0, so the packed total is 11
  // while the size total is 0+2+3+2 = 7.
  EXPECT_EQ(Rows(listing), (std::vector<Row>{{"sub", true, 0, 0, "26/12/15 04:12"},
                                             {"-dash.txt", false, 2, 11, "26/12/15 04:12"},
                                             {"a b.txt", false, 3, 0, "26/12/15 04:12"},
                                             {"sub\\日本語.txt", false, 2, 0, "26/12/15 04:12"}}));
  EXPECT_EQ(listing.nTotalSize, 7u);
  EXPECT_EQ(listing.nTotalPacked, 11u);
}

// The totals line: the size, then the packed size when the program knows it;
// the count of files is never taken for either.
TEST(SevenZipListingTest, TheTotalsLineGivesSizeAndPackedSizeButNeverTheCount) {
  const std::string today(static_cast<LPCTSTR>(Captured("listing-today.txt")));
  const std::string summary = "2026-12-15 04:12:54                  7           11  3 files, 1 folders";
  // rfind takes the last copy of the totals line, so the entry lines above it stay untouched by
  // the replacement.
  const size_t at = today.rfind(summary);
  ASSERT_NE(at, std::string::npos);
  // The third case has no packed column, so its "3" must not be read as a packed size: the
  // expected result is 1244 and 0.
  const struct {
    const char* line;
    unsigned long long size, packed;
  } cases[] = {
      {"2026-12-15 04:12:54                  7           11  3 files, 1 folders", 7, 11},
      {"2026-12-15 04:12:54                  7               3 files, 1 folders", 7, 0},
      {"                                  1244               3 files", 1244, 0},
      {"                                    10            4  2 files", 10, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string output = today;
    // Only the totals line changes, so all four entries must still parse whatever that line holds.
    output.replace(at, summary.size(), c.line);
    const SevenZipListing listing = SevenZipListing::Parse(output.c_str());
    ASSERT_TRUE(listing.bValid);
    EXPECT_EQ(listing.nTotalSize, c.size);
    EXPECT_EQ(listing.nTotalPacked, c.packed);
    EXPECT_EQ(listing.entries.size(), 4u);
  }
}

TEST(SevenZipListingTest, OlderLayoutWithAndWithoutTheClosingSeparator) {
  const CString strOld = Captured("listing-part-layout.txt");
  const std::vector<Row> expected = {{"photos", true, 0, 0, "05/10/06 12:34"},
                                     {"photos\\a.jpg", false, 1234, 567, "05/10/06 12:34"},
                                     {"photos\\b c.txt", false, 10, 0, "05/10/07 01:02"}};
  SevenZipListing listing = SevenZipListing::Parse(strOld);
  ASSERT_TRUE(listing.bValid);
  EXPECT_EQ(Rows(listing), expected);
  EXPECT_EQ(listing.nTotalSize, 1244u);
  EXPECT_EQ(listing.nTotalPacked, 567u);

  CString strNoClosing = strOld;
  // The separator line is 65 characters, and with its "\r\n" that makes 67. Deleting 67 characters
  // from where it starts removes the whole line and leaves the totals line right after the last
  // entry.
  const int nLast = strNoClosing.Find("------------------- ----- ------------ ------------  ------------\r\n                ");
  // CString::Find returns -1 when the text is missing, so a positive index also shows the
  // separator is not the file's first line.
  ASSERT_GT(nLast, 0);
  strNoClosing.Delete(nLast, 67);
  listing = SevenZipListing::Parse(strNoClosing);
  ASSERT_TRUE(listing.bValid);
  EXPECT_EQ(Rows(listing), expected);
}

TEST(SevenZipListingTest, OutputThatIsNoListing) {
  // An empty output, or a header with a bare date, fails without being flagged as not an archive.
  // Only the two error texts set bNotArchive.
  struct Case {
    const char* output;
    bool bNotArchive;
  } const cases[] = {
      {"", false},
      {"   Date      Time    Attr         Size   Compressed  Name\n2005-10-06\n", false},
      {"ERROR: x.7z\nx.7z\nCannot open the file as archive\n", true},
      {"\r\nfile is not supported archive\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const SevenZipListing listing = SevenZipListing::Parse(c.output);
    EXPECT_FALSE(listing.bValid);
    EXPECT_EQ(listing.bNotArchive != FALSE, c.bNotArchive);
  }
}

// The technical form tells a link by its Unix mode and an encrypted entry by its
// field; a solid block's later entries have no packed size.
TEST(SevenZipListingTest, TechnicalListingTellsLinksAndEncryptedEntries) {
  const SevenZipListing listing = SevenZipListing::Parse(Captured("listing-technical.txt"));
  ASSERT_TRUE(listing.bValid);
  EXPECT_FALSE(listing.bPasswordAsked);
  // The entries after "-dash.txt" in its solid block show packed size 0, and "locked.txt" keeps
  // its own 16.
  EXPECT_EQ(Rows(listing), (std::vector<Row>{{"sub", true, 0, 0, "26/12/16 10:43"},
                                             {"-dash.txt", false, 2, 15, "26/12/16 10:43"},
                                             {"a b.txt", false, 3, 0, "26/12/16 10:43"},
                                             {"link", false, 3, 0, "26/12/16 10:43"},
                                             {"sub\\日本語.txt", false, 3, 0, "26/12/16 10:43"},
                                             {"locked.txt", false, 6, 16, "26/12/16 10:43"}}));
  std::vector<std::string> links, encrypted;
  for (const auto& e : listing.entries) {
    if (e.bLink) links.push_back(std::string(e.strName));
    if (e.bEncrypted) encrypted.push_back(std::string(e.strName));
  }
  EXPECT_EQ(links, std::vector<std::string>{"link"});
  EXPECT_EQ(encrypted, std::vector<std::string>{"locked.txt"});
  // 2+3+3+3+6 = 17 bytes in all; the packed total is 15+16 = 31, the only two packed sizes given.
  EXPECT_EQ(listing.nTotalSize, 17u);
  EXPECT_EQ(listing.nTotalPacked, 31u);
  // The whole time, to its 100 ns steps, as the program printed it.
  SYSTEMTIME st = {};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 16;
  st.wHour = 10;
  st.wMinute = 43;
  st.wSecond = 7;
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  ASSERT_TRUE(listing.entries.back().bHasTime);
  EXPECT_EQ((ULONGLONG)listing.entries.back().ftLocal.dwHighDateTime << 32 | listing.entries.back().ftLocal.dwLowDateTime,
            ((ULONGLONG)ft.dwHighDateTime << 32 | ft.dwLowDateTime) + 2149805);

  // An archive without entries ends at the separator.
  const SevenZipListing empty = SevenZipListing::Parse("--\nPath = e.7z\nType = 7z\n\n----------\n");
  EXPECT_TRUE(empty.bValid);
  EXPECT_TRUE(empty.entries.empty());
}

// Encrypted headers: the program asks before it lists, and the listing fails
// without the password and with a wrong one. A name that reads like the question or
// an error is no question.
TEST(SevenZipListingTest, WhatTheOutputSaysOfPasswords) {
  // "Break signaled" after the question means asked but not wrong. The last two cases only contain
  // the phrases inside a file name, so neither flag may be set.
  const struct {
    const char* output;
    bool bAsked;
    bool bWrong;
  } cases[] = {
      {"Listing archive: h.7z\nEnter password (will not be echoed):\nBreak signaled\n", true, false},
      {"Listing archive: h.7z\nEnter password (will not be echoed):\n"
       "ERROR: h.7z : Cannot open encrypted archive. Wrong password?\n", true, true},
      {"Enter password (will not be echoed):\nERROR: Data Error in encrypted file. Wrong password? : s.txt\n", true,
       true},
      {"ERROR: Wrong password : s.txt\n", false, true},
      {"ERROR: CRC Failed : Wrong password.txt\n", false, false},
      {"----------\nPath = Enter password.txt\nSize = 1\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(SevenZipListing::Parse(c.output).bPasswordAsked != FALSE, c.bAsked);
    EXPECT_EQ(SevenZipListing::SaysWrongPassword(c.output) != FALSE, c.bWrong);
  }
}

// Copies the array in order so it can be compared with a vector literal.
std::vector<std::string> Strings(const CStringArray& args) {
  std::vector<std::string> v;
  for (int i = 0; i < args.GetSize(); ++i) v.push_back(std::string(args[i]));
  return v;
}

TEST(SevenZipListingTest, ArgumentsPutNamesAfterTheEndOfSwitches) {
  CStringArray args;
  // The Windows path comes out as "/tmp/-a.7z" after "--". That way a name starting with a dash is
  // read as a file, not as a switch.
  CUn7z::ListArguments("C:\\tmp\\-a.7z", args);
  EXPECT_EQ(Strings(args), (std::vector<std::string>{"l", "-slt", "-sccUTF-8", "--", "/tmp/-a.7z"}));

  const CString names[] = {"-dash.txt", "sub\\日本語.txt", "star*.txt", "what?.txt"};
  // With these names the call is expected to return FALSE, and only the first two names reach the
  // arguments. Their backslashes become slashes, while "star*.txt" and "what?.txt" are absent.
  EXPECT_FALSE(CUn7z::ExtractArguments("C:\\tmp\\a.7z", "C:\\out dir\\", TRUE, names, 4, args));
  EXPECT_EQ(Strings(args), (std::vector<std::string>{"x", "-bd", "-sccUTF-8", "-aoa", "-o/out dir", "--", "/tmp/a.7z",
                                                     "-dash.txt", "sub/日本語.txt"}));
  EXPECT_TRUE(CUn7z::ExtractArguments("C:\\tmp\\a.7z", "C:\\out\\", FALSE, NULL, 0, args));
  // Index 3 holds the overwrite switch: "-aoa" when the overwrite argument is TRUE, "-aou" when it
  // is FALSE.
  EXPECT_EQ(Strings(args)[3], "-aou");

  // Entries left out are named as they stand, wildcards and all, before the end of switches.
  CStringArray excluded;
  excluded.Add("dir\\sub");
  excluded.Add("star*.txt");
  // With excluded entries, "-spd" and one "-x!" switch per entry come before "--". Their
  // backslashes become slashes and the "*" stays as given.
  EXPECT_TRUE(CUn7z::ExtractArguments("C:\\tmp\\a.7z", "C:\\out\\", FALSE, NULL, 0, args, &excluded));
  EXPECT_EQ(Strings(args), (std::vector<std::string>{"x", "-bd", "-sccUTF-8", "-aou", "-o/out", "-spd", "-x!dir/sub",
                                                     "-x!star*.txt", "--", "/tmp/a.7z"}));
}

}  // namespace
