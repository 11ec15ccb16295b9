// Each reader's listing of the archive the main window shows names the same entries,
// with the same sizes and times to the minute, as 7-Zip lists for the same archive:
// fixtures of every archive format the program reads, and archives the peers make.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JobStart.h"
#include "../extract/ListingCapture.h"
#include "JobCodes.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "cab/UnCab.h"
#include "lzh/UnLzh.h"
#include "rar/UnRar.h"
#include "sevenzip/Un7z.h"
#include "tar/UnBz2.h"
#include "tar/UnGzip.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"
#include "zip/UnZip.h"

namespace fs = std::filesystem;

namespace {

// Calls each for every line of a tool's output.
void ForEachLine(const std::string& out, const std::function<void(const std::string&)>& each) {
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    each(out.substr(at, end - at));
    at = end + 1;
  }
}

struct Listed {
  std::string size;  // "" when the lister does not know it
  std::string time;  // "YYYY-MM-DD HH:MM", "" when none
};

// What `7zz l -slt` says of each entry, by path with '/' between levels.
std::map<std::string, Listed> PeerListing(const std::string& posixArchive) {
  std::string out;
  EXPECT_EQ(bftest::RunTool("7zz l -slt -ba " + bftest::Quote(posixArchive), &out), 0) << out;
  std::map<std::string, Listed> result;
  std::string path;
  Listed entry;
  bool inEntry = false;
  auto flush = [&] {
    if (inEntry) result[path] = entry;
    inEntry = false;
    path.clear();
    entry = Listed();
  };
  ForEachLine(out, [&](const std::string& line) {
    if (line.empty()) {
      flush();
    } else if (line.rfind("Path = ", 0) == 0) {
      path = line.substr(7);
      inEntry = true;
    } else if (line.rfind("Size = ", 0) == 0) {
      entry.size = line.substr(7);
    } else if (line.rfind("Modified = ", 0) == 0) {
      entry.time = line.substr(11, 16);
    }
  });
  flush();
  return result;
}

// What `bsdtar -tv` says of each entry: names and sizes (its dates of older entries
// carry no time of day).
std::map<std::string, Listed> BsdtarListing(const std::string& posixArchive) {
  std::string out;
  EXPECT_EQ(bftest::RunTool("bsdtar -tvf " + bftest::Quote(posixArchive), &out), 0) << out;
  std::map<std::string, Listed> result;
  ForEachLine(out, [&](const std::string& line) {
    // mode, links, owner, group, size, month, day, year or time, then the name.
    size_t pos = 0;
    std::vector<std::string> fields;
    while (fields.size() < 8 && pos < line.size()) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      const size_t next = line.find(' ', pos);
      fields.push_back(line.substr(pos, next - pos));
      pos = next == std::string::npos ? line.size() : next;
    }
    if (fields.size() < 8) return;
    std::string name = line.substr(pos + 1);
    bool bHardLink = false;
    for (const char* arrow : {" -> ", " link to "}) {
      const size_t found = name.find(arrow);
      if (found == std::string::npos) continue;
      name.resize(found);
      bHardLink = arrow[1] == 'l';
    }
    if (!name.empty() && name.back() == '/') name.pop_back();
    // bsdtar gives a hard link no size of its own; ours lists the size of the copy
    // written in its place.
    result[name].size = bHardLink ? std::string() : fields[4];
  });
  return result;
}

enum TimeForm { kDos, kUnix, kDateText, kNoTime };

std::string TimeText(const ArchiveEntrySet& set, size_t i, TimeForm form) {
  char sz[32] = {};
  if (form == kDateText) {
    // "yy/mm/dd hh:mm" as the 7z program printed it: the century is the peer's.
    const std::string& text = std::string(set.dateTexts[i]);
    return "20" + text.substr(0, 2) + "-" + text.substr(3, 2) + "-" + text.substr(6, 2) + text.substr(8);
  }
  const uint32_t value = static_cast<uint32_t>(set.entryTimes[i]);
  if (form == kDos) {
    const unsigned date = value >> 16, time = value & 0xFFFF;
    std::snprintf(sz, sizeof sz, "%04u-%02u-%02u %02u:%02u", (date >> 9) + 1980, (date >> 5) & 15, date & 31,
                  time >> 11, (time >> 5) & 63);
  } else {
    const time_t t = value;
    std::tm tm;
    gmtime_r(&t, &tm);
    std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M", &tm);
  }
  return sz;
}

struct ListingCase {
  const char* label;
  short kind;
  std::function<void(IArchiveListSink&)> list;
  TimeForm times;
};

void ListReader(IArchiveListSink& sink, ArchiveKind nKind) {
  switch (nKind) {
    case kArchiveZip: CUnZip().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveLzh: CUnLzh().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveCab: CUnCab().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveRar: CUnRar().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveTar: CUnTar().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveTgz: CUnTgz().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveTbz: CUnTbz().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveGzip: CUnGzip().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchiveBzip2: CUnBz2().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    case kArchive7z: CUn7z().ListEntries(sink, bftest::ListingRequest(), bftest::ListingContext()); break;
    default: break;
  }
}

// Lists posixArchive with our reader of nKind and compares every entry with the peer's.
enum Peer { k7zz, kBsdtar };

void ExpectSameAsPeer(const std::string& posixArchive, ArchiveKind nKind, TimeForm times, Peer peerTool = k7zz,
                      const std::string& peerInput = "") {
  SCOPED_TRACE(posixArchive);
  listingtest::ListingCapture c(nKind);
  c.path = bftest::WinPathOf(posixArchive);
  ListReader(c.Sink(), nKind);
  ASSERT_FALSE(c.messages.empty());
  EXPECT_EQ(c.messages.back().first, listingtest::kListed);
  const std::string input = peerInput.empty() ? posixArchive : peerInput;
  const std::map<std::string, Listed> peer = peerTool == k7zz ? PeerListing(input) : BsdtarListing(input);
  const std::vector<std::string> names = c.Names();
  ASSERT_EQ(names.size(), peer.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i].substr(1);
    for (char& ch : name)
      if (ch == '\\') ch = '/';
    if (!name.empty() && name.back() == '/') name.pop_back();
    const auto it = peer.find(name);
    ASSERT_NE(it, peer.end()) << name;
    if (names[i][0] == 'f' && !it->second.size.empty()) {
      EXPECT_EQ(std::to_string(c.set.unpackedSizes[i]), it->second.size) << name;
    }
    if (times != kNoTime && !it->second.time.empty()) {
      EXPECT_EQ(TimeText(c.set, i, times), it->second.time) << name;
    }
  }
}

class ListingPeerTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(bftest::NeedTool("7zz")); }
  bftest::InZone m_utc{"UTC"};
  bftest::TempDir m_dir;
};

TEST_F(ListingPeerTest, FixturesOfEveryArchiveFormatListAsSevenZipListsThem) {
  // The listing shows the DOS time an archive keeps as its own; where an archive also
  // keeps a Unix time in an extra field (Info-ZIP's, LHA's level 1 extension), the peer
  // shows that one instead, so only names and sizes are compared there. Debian's 7-Zip
  // reads no RAR: bsdtar lists those.
  const struct {
    const char* fixture;
    ArchiveKind kind;
    TimeForm times;
    Peer peer;
  } cases[] = {
      {"zip/legacy_shrink.zip", kArchiveZip, kDos, k7zz},
      {"zip/filename_utf8_jp.zip", kArchiveZip, kNoTime, k7zz},
      {"lzh/dos255_lh5.lzh", kArchiveLzh, kDos, k7zz},
      {"lzh/unix_h2_subdir.lzh", kArchiveLzh, kUnix, k7zz},
      {"lzh/unix_h1_subdir.lzh", kArchiveLzh, kNoTime, k7zz},
      {"cab/normal_2files_2folders.cab", kArchiveCab, kDos, k7zz},
      {"cab/dir.cab", kArchiveCab, kDos, k7zz},
      {"rar/rar29_normal.rar", kArchiveRar, kNoTime, kBsdtar},
      {"rar/rar5_stored.rar", kArchiveRar, kNoTime, kBsdtar},
      {"rar/rar5_unicode.rar", kArchiveRar, kNoTime, kBsdtar},
      {"tar/sparse-gnu.tar", kArchiveTar, kUnix, k7zz},
  };
  ASSERT_TRUE(bftest::NeedTool("bsdtar"));
  for (const auto& c : cases) ExpectSameAsPeer(bftest::FixturePath(c.fixture), c.kind, c.times, c.peer);
}

void MakeTree(const std::string& root) {
  bftest::WriteFileBytes(root + "/readme.txt", std::string(12345, 'r'));
  bftest::WriteFileBytes(root + "/docs/guide.txt", std::string(70000, 'g'));
  bftest::WriteFileBytes(root + "/docs/日本語.txt", "japanese\n");
  bftest::WriteFileBytes(root + "/empty.bin", "");
  fs::create_directories(root + "/emptydir");
  for (const char* p : {"readme.txt", "docs/guide.txt", "docs/日本語.txt", "empty.bin", "docs", "emptydir"}) {
    bftest::RunQuiet("touch -d '2021-03-04 05:06:08' " + bftest::Quote(root + "/" + p));
  }
}

TEST_F(ListingPeerTest, ArchivesThePeersMakeListAsSevenZipListsThem) {
  const std::string src = m_dir.PosixPath("src");
  MakeTree(src);
  const struct {
    const char* tool;
    const char* command;  // run in src/, %A the archive
    const char* archive;
    ArchiveKind kind;
    TimeForm times;
    const char* unpack;  // makes the plain archive 7-Zip lists entry by entry ("" none)
  } cases[] = {
      {"zip", "zip -q -r -X %A readme.txt docs empty.bin emptydir", "made.zip", kArchiveZip, kDos, ""},
      {"tar", "tar --format=gnu -cf %A readme.txt docs empty.bin emptydir", "made.tar", kArchiveTar, kUnix, ""},
      {"tar", "tar --format=pax -czf %A readme.txt docs empty.bin emptydir", "made.tgz", kArchiveTgz, kUnix, "gzip -dc"},
      {"bsdtar", "bsdtar -cjf %A readme.txt docs empty.bin emptydir", "made.tbz", kArchiveTbz, kUnix, "bzip2 -dc"},
      {"gzip", "gzip -c readme.txt > %A", "readme.txt.gz", kArchiveGzip, kUnix, ""},
      {"7zz", "7zz a -bd %A readme.txt docs empty.bin emptydir > /dev/null", "made.7z", kArchive7z, kDateText, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(bftest::NeedTool(c.tool));
    std::string line = c.command;
    const std::string archive = m_dir.PosixPath(c.archive);
    line.replace(line.find("%A"), 2, bftest::Quote(archive));
    ASSERT_EQ(bftest::RunQuiet("cd " + bftest::Quote(src) + " && " + line), 0) << line;
    std::string plain;
    if (*c.unpack) {
      plain = archive + ".tar";
      ASSERT_EQ(bftest::RunQuiet(std::string(c.unpack) + " " + bftest::Quote(archive) + " > " + bftest::Quote(plain)), 0);
    }
    ExpectSameAsPeer(archive, c.kind, c.times, k7zz, plain);
  }
}

TEST_F(ListingPeerTest, ABzip2FileListsTheSizeBzip2Decodes) {
  ASSERT_TRUE(bftest::NeedTool("bzip2"));
  const std::string src = m_dir.PosixPath("src");
  MakeTree(src);
  const std::string archive = m_dir.PosixPath("readme.txt.bz2");
  ASSERT_EQ(bftest::RunQuiet("bzip2 -c " + bftest::Quote(src + "/readme.txt") + " > " + bftest::Quote(archive)), 0);
  std::string size;
  ASSERT_EQ(bftest::RunTool("bzip2 -dc " + bftest::Quote(archive) + " | wc -c", &size), 0);
  listingtest::ListingCapture c(kArchiveBzip2);
  c.path = bftest::WinPathOf(archive);
  CUnBz2().ListEntries(c.Sink(), bftest::ListingRequest(), bftest::ListingContext());
  ASSERT_EQ(c.Names(), std::vector<std::string>{"freadme.txt"});
  EXPECT_EQ(std::to_string(c.set.unpackedSizes[0]) + "\n", size);
}

}  // namespace
