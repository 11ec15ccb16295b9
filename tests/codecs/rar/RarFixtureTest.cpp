// Every archive of the fixtures whose contents another reader listed (rar/CONTENTS.tsv)
// decodes to exactly those entries: names, sizes, SHA-256 and link targets; the
// encrypted ones with their passwords; the damaged and hostile ones end in errors.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "RarTestSupport.h"

using namespace rartest;

namespace {

// One row of CONTENTS.tsv, kept as the text read: a regular entry's size is compared against
// std::to_string of its byte count, and its sha against the sink's hex digest.
struct Listed {
  std::string size;  // bytes, or "symlink"
  std::string sha;   // SHA-256, or the link's target
};

// Maps archive name to entry name to its row. Blank lines and lines starting with '#' are skipped.
// A row with missing columns leaves those fields empty, and a repeated archive and name pair keeps
// the last row read.
std::map<std::string, std::map<std::string, Listed>> ReadContents() {
  std::map<std::string, std::map<std::string, Listed>> listed;
  std::istringstream in(ReadFile(bftest::FixturePath("rar/CONTENTS.tsv")));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string archive, name;
    Listed l;
    std::getline(row, archive, '\t');
    std::getline(row, name, '\t');
    std::getline(row, l.size, '\t');
    std::getline(row, l.sha, '\t');
    listed[archive][name] = l;
  }
  return listed;
}

// Entries stored with Windows separators must match the list, so "dir\a.txt" becomes "dir/a.txt"
// before the lookup.
std::string Slashed(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The passwords the fixtures' sources give: "password" (d.txt of two archives
// "password2"), and "12345678" for the three of libarchive's older encryption tests.
bool FixturePassword(const std::string& archive, const rar::PasswordRequest& r, std::string& s) {
  // The archive-name prefix test comes first, so d.txt inside an archive whose name starts with
  // "rar_encrypted" still gets "12345678". Requests for header encryption never get "password2".
  // Returning true means the prompt never declines.
  if (archive.rfind("rar_encrypted", 0) == 0) s = "12345678";
  else if (!r.bForHeaders && r.strEntryName == "d.txt") s = "password2";
  else s = "password";
  return true;
}

// Holds one Item per entry whose header was read. end keeps the ReadHeader result that stopped the
// walk.
struct WalkResult {
  struct Item {
    rar::Entry entry;
    rar::Error error = rar::Error::kOk;
    std::string sha;
    uint64_t nBytes = 0;
    std::string head;
  };
  rar::Error open = rar::Error::kOk;
  rar::Error end = rar::Error::kOk;  // what the last ReadHeader said
  std::vector<Item> items;
};

// The whole file is read into memory and entries are extracted in order, each into a fresh sink.
// With bPasswords false no password callback is installed.
WalkResult Walk(const std::string& archive, bool bPasswords = true) {
  WalkResult w;
  CTestCallbacks cb(bftest::FixturePath("rar"));
  if (bPasswords) cb.m_password = [&](const rar::PasswordRequest& r, int, std::string& s) { return FixturePassword(archive, r, s); };
  rar::CArchive a(cb);
  std::string path = bftest::FixturePath("rar/" + archive);
  w.open = a.Open(std::make_unique<CStringVolume>(ReadFile(path)), path);
  if (w.open != rar::Error::kOk) return w;
  // The loop stops at the first ReadHeader that is not kOk, so a complete walk leaves end as
  // kEndOfArchive. Reaching the cap of 1000 headers leaves end as kOk, which fails the test.
  for (int n = 0; n < 1000; ++n) {
    WalkResult::Item item;
    w.end = a.ReadHeader(item.entry);
    if (w.end != rar::Error::kOk) break;
    CHashSink sink;
    item.error = a.Extract(sink);
    item.sha = sink.Sha256Hex();
    item.nBytes = sink.m_nBytes;
    item.head = sink.m_head;
    w.items.push_back(item);
  }
  return w;
}

class RarFixtureContents : public testing::TestWithParam<const char*> {};

TEST_P(RarFixtureContents, EveryListedEntryDecodesToItsBytes) {
  // Static, so the list is parsed once for every parameter of the suite.
  static const auto listed = ReadContents();
  std::string archive = GetParam();
  ASSERT_TRUE(listed.count(archive)) << archive << " is not in CONTENTS.tsv";
  const std::map<std::string, Listed>& want = listed.at(archive);
  WalkResult w = Walk(archive);
  ASSERT_EQ(w.open, rar::Error::kOk) << rar::ErrorText(w.open);
  EXPECT_EQ(w.end, rar::Error::kEndOfArchive) << rar::ErrorText(w.end);
  std::set<std::string> seen;
  for (const WalkResult::Item& item : w.items) {
    std::string name = Slashed(item.entry.strName);
    SCOPED_TRACE(name);
    EXPECT_EQ(item.error, rar::Error::kOk) << rar::ErrorText(item.error);
    // A directory has no row in the list, so it is skipped before the lookup. Its extraction error
    // has already been checked on the line above.
    if (item.entry.bDirectory) continue;
    auto it = want.find(name);
    if (it == want.end()) {
      ADD_FAILURE() << "not listed";
      continue;
    }
    seen.insert(name);
    // A link's target comes from its data when bTargetInData is set, and from the header
    // otherwise. The header form is slashed so it compares the same way names do.
    if (item.entry.nRedirection != rar::Redirection::kNone) {
      EXPECT_EQ(it->second.size, "symlink");
      EXPECT_EQ(item.entry.bTargetInData ? item.head : Slashed(item.entry.strTarget), it->second.sha);
    } else {
      EXPECT_EQ(std::to_string(item.nBytes), it->second.size);
      EXPECT_EQ(item.sha, it->second.sha);
    }
  }
  // Every listed name must have been met, so an entry the reader never returned fails here.
  for (const auto& [name, l] : want) EXPECT_TRUE(seen.count(name)) << name << " was not found";
}

// rf_rar15-comment is not in the list; RarOldMethodsTest holds it.
INSTANTIATE_TEST_SUITE_P(
    Listed, RarFixtureContents,
    testing::Values("rar20_basic.rar", "rar29_normal.rar", "rar29_multi_lzss_blocks.rar", "rar29_lowdist_reset.rar",
                    "rar29_filters.rar", "rar29_best.rar", "rar29_ppmd_lzss.rar", "rar_unicode.rar",
                    "rar_multivol.part0001.rar", "rf_unicode.rar", "rar_sfx.exe", "rf_rar3-comment-psw.rar", "rar_windows.rar", "rar_subblock.rar", "rar_noeof.rar",
                    "rar_vol_single_file.part1.rar", "rar5_stored.rar", "rar5_compressed.rar",
                    "rar5_multiple_files.rar", "rar5_multiple_files_solid.rar", "rar5_solid.rar", "rar5_blake2.rar",
                    "rar5_unicode.rar", "rar5_symlink.rar", "rar5_hardlink.rar", "rar5_win32.rar",
                    "rar5_arm_filter.rar", "rar5_multiarchive.rar", "rar5_sfx.exe", "rf_rar202-comment-nopsw.rar",
                    "rf_rar202-comment-psw.rar", "sc_rar29-audio.rar",
                    "rf_rar3-subdirs.rar", "rf_rar3-old.rar", "rf_rar3-vols.part1.rar", "rf_rar5-vols.part1.rar",
                    "rf_rar5-psw.rar", "rf_rar5-hpsw.rar", "rf_rar5-dups.rar", "rf_rar5-times.rar", "rf_rar2-unix-owner.rar"),
    [](const testing::TestParamInfo<const char*>& info) {
      // Test names may hold only letters and digits, so "rar5_sfx.exe" becomes "rar5_sfx_exe".
      std::string s = info.param;
      for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

}  // namespace
