// Sparse TAR members: the fixtures GNU tar and bsdtar made of one file with holes
// (old GNU and pax forms 0.0, 0.1 and 1.0, see tests/fixtures/tar/make-sparse.sh)
// come out as that file under its real name, plain and compressed, and hand-made
// members whose map does not hold together are logged and passed over without harm
// to what follows.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JobStart.h"
#include "TarFamilyReaderTest.h"
#include "TarForms.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "tar/TarWalk.h"

namespace {

using tartest::Form;
using tartest::kForms;

// Every name ends in ".tar", and the first test strips those four characters to get the output
// folder's stem, e.g. "sparse-gnu.tar" gives "sparse-gnu".
const char* const kFixtures[] = {"sparse-gnu.tar", "sparse-pax00.tar", "sparse-pax01.tar", "sparse-pax10.tar",
                                 "sparse-bsdtar.tar"};

// Leaves type and mode at Entry's defaults, unlike the header's File helper, which sets a mode.
tartest::Entry Plain(const std::string& name, const std::string& data) {
  tartest::Entry e;
  e.name = name;
  e.data = data;
  return e;
}

// Reads a fixture from the tar subfolder of the fixture directory as raw bytes.
std::string Fixture(const std::string& name) { return bftest::ReadFileBytes(bftest::FixturePath("tar/" + name)); }

// A numeric field in octal, or in GNU's base-256 form where octal does not reach.
void PutNumber(char* p, unsigned long long value) {
  // 1<<33 is 8^11, the first value that needs more than the 11 octal digits a 12-byte field holds,
  // so smaller values stay octal.
  if (value < (1ull << 33)) {
    tartest::PutOctal(p, 12, value);
    return;
  }
  // A set high bit in the first byte marks base-256, and the other 11 bytes hold the value
  // big-endian, filled from the last byte back; e.g. 1<<50 puts 0x04 in p[5] and zeros elsewhere.
  p[0] = static_cast<char>(0x80);
  for (int i = 11; i > 0; --i, value >>= 8) p[i] = static_cast<char>(value & 0xFF);
}

// An old GNU sparse header: the slots go into the header's four and then into
// extension blocks of 21, which follow the header.
typedef std::vector<std::pair<unsigned long long, unsigned long long>> Slots;

// The header has type 'S' and GNU magic, and its size field counts only the stored bytes, not
// realSize.
std::string GnuSparseMember(const std::string& name, const Slots& slots, unsigned long long realSize,
                            const std::string& stored) {
  tartest::Entry e;
  e.name = name;
  e.type = 'S';
  e.gnuMagic = true;
  e.data = stored;
  std::string header = tartest::Header(e);
  std::vector<std::string> blocks(1, header);
  size_t slot = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    // The header block holds 4 slots, and each extension block holds 21.
    const size_t capacity = blocks.size() == 1 ? 4 : 21;
    if (slot == capacity) {
      // Sets the full block's extended flag just before adding the next block: 482 in the header
      // (386 + 4*24) or 504 in an extension (21*24). A block that fills with no slot after it
      // keeps the flag clear.
      blocks.back()[blocks.size() == 1 ? 482 : 504] = 1;
      blocks.push_back(std::string(512, '\0'));
      slot = 0;
    }
    // Each slot is 24 bytes, a 12-byte offset followed by a 12-byte length; header slots start at
    // 386 and extension slots at 0, so the third header slot sits at 434.
    char* p = &blocks.back()[(blocks.size() == 1 ? 386 : 0) + slot * 24];
    PutNumber(p, slots[i].first);
    PutNumber(p + 12, slots[i].second);
    ++slot;
  }
  // The real size goes in the 12 bytes at 483, right after the header's extended flag.
  PutNumber(&blocks[0][483], realSize);
  // The checksum again, over the filled header.
  char* b = &blocks[0][0];
  // The checksum field 148–155 counts as eight spaces. The sum is written as six octal digits;
  // snprintf puts a NUL at 154, and 155 is then set to a space.
  unsigned sum = 8 * ' ';
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156) sum += static_cast<unsigned char>(b[i]);
  std::snprintf(b + 148, 8, "%06o", sum);
  b[155] = ' ';
  std::string out;
  for (const std::string& block : blocks) out += block;
  // The stored bytes come after every header block, padded to whole blocks.
  return out + tartest::Padded(stored);
}

// A pax extended header carrying the records comes first, then the member with the given header
// name and data.
std::string PaxSparse(const std::string& records, const std::string& headerName, const std::string& stored) {
  tartest::Entry e;
  e.name = headerName;
  e.data = stored;
  return tartest::PaxHeader(records) + tartest::Member(e);
}

// 1.0 form: the map is newline-separated text (count, then offset and length pairs), padded to a
// block ahead of the data. The header name differs from the real name given in GNU.sparse.name.
std::string Pax10(const std::string& realSize, const std::string& mapText, const std::string& data) {
  return PaxSparse(tartest::PaxRecord("GNU.sparse.major", "1") + tartest::PaxRecord("GNU.sparse.minor", "0") +
                       tartest::PaxRecord("GNU.sparse.name", "sparse.bin") +
                       tartest::PaxRecord("GNU.sparse.realsize", realSize),
                   "GNUSparseFile.1/sparse.bin", tartest::Padded(mapText) + data);
}

// 0.0 form: one size record, then one offset record and one numbytes record per region, in order,
// under the real name.
std::string Pax00(const std::string& realSize, const std::vector<std::pair<std::string, std::string>>& regions,
                  const std::string& data) {
  std::string records = tartest::PaxRecord("GNU.sparse.size", realSize);
  for (const auto& region : regions)
    records += tartest::PaxRecord("GNU.sparse.offset", region.first) +
               tartest::PaxRecord("GNU.sparse.numbytes", region.second);
  return PaxSparse(records, "sparse.bin", data);
}

class TarSparseTest : public TarFamilyReaderTest {
protected:
  void SetUp() override {
    TarFamilyReaderTest::SetUp();
    m_settings.m_bOneFolderCheck = FALSE;
  }

  // Unlike TarReaderTest's version, name already includes the extension, and the request is built
  // from the settings and credentials.
  void ExtractAll(const Form& form, const std::string& name, const std::string& tar) {
    bftest::WriteFileBytes(SrcPath(name), form.wrap(tar));
    std::unique_ptr<CUnTar> reader(form.make());
    reader->ExtractAll(bftest::WholeRequestFor(m_settings, name.c_str(), &m_credentials), m_job.m_context);
  }
};

TEST_F(TarSparseTest, GnuTarsSparseFormsComeOutAsTheFileTheyWereMadeFrom) {
  const std::string source = Fixture("sparse.bin");
  ASSERT_EQ(source.size(), 40000u);
  for (const char* fixture : kFixtures) {
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(fixture) + form.extension);
      ClearOut();
      const std::string stem = std::string(fixture).substr(0, std::string(fixture).size() - 4);
      ExtractAll(form, stem + form.extension, Fixture(fixture));
      EXPECT_EQ(Log(), "");
      // The folder holds only the real name; the 1.0 form's GNUSparseFile.1 header name must not
      // appear.
      EXPECT_EQ(FilesUnder(OutPath(stem)), (std::set<std::string>{"sparse.bin"}));
      EXPECT_TRUE(bftest::ReadFileBytes(OutPath(stem + "/sparse.bin")) == source);

      std::unique_ptr<CUnTar> reader(form.make());
      TarListing listing;
      ASSERT_TRUE(reader->ListArchive(bftest::WinPathOf(SrcPath(stem + form.extension)).c_str(), listing));
      ASSERT_EQ(listing.entries.size(), 1u);
      // Listing names are expected as 'f' followed by the real name.
      EXPECT_EQ(listing.entries[0].strName, "fsparse.bin");
      // Sizes are the real size, 40000, not the count of stored bytes.
      EXPECT_EQ(listing.entries[0].nSize, 40000u);
      EXPECT_EQ(listing.nTotalSize, 40000u);
    }
  }
}

TEST_F(TarSparseTest, TheWalkReadsHolesAsZerosWhenTheyAreNotSkipped) {
  const std::string source = Fixture("sparse.bin");
  for (const char* fixture : kFixtures) {
    SCOPED_TRACE(fixture);
    const std::string tar = Fixture(fixture);
    size_t pos = 0;
    // The source callback copies from the in-memory tar, clamps to what is left, and returns 0
    // once pos reaches the end.
    CTarWalk walk([&](unsigned char* p, size_t n) {
      n = std::min(n, tar.size() - pos);
      memcpy(p, tar.data() + pos, n);
      pos += n;
      return n;
    });
    TarEntry entry;
    ASSERT_EQ(walk.Next(entry), CTarWalk::kEntry);
    EXPECT_EQ(entry.strName, "sparse.bin");
    EXPECT_EQ(entry.nSize, 40000u);
    std::string read;
    unsigned char piece[777];  // pieces that straddle regions and holes
    while (walk.DataLeft() > 0) {
      const size_t n = walk.ReadData(piece, sizeof(piece));
      // A read of zero while DataLeft is positive would make the loop spin forever, so it fails at
      // once.
      ASSERT_GT(n, 0u);
      read.append(reinterpret_cast<const char*>(piece), n);
    }
    EXPECT_TRUE(read == source);
    // Reaching the end right away shows the walk used exactly the stored data and its padding.
    EXPECT_EQ(walk.Next(entry), CTarWalk::kEnd);
  }
}

TEST_F(TarSparseTest, MapsThatDoNotHoldTogetherAreLoggedAndPassedOver) {
  const std::string data = tartest::Text(1024);
  // Each case stores 1024 bytes unless noted; e.g. a real size of 1000 with a region at 512 of
  // length 1024 ends at 1536, and a map length of 100 does not match the 1024 bytes stored.
  const struct {
    const char* label;
    std::string member;
  } cases[] = {
      {"count beyond any map", Pax10("4096", "99999999999999999\n0\n1024\n", data)},
      {"count past 64 bits", Pax10("4096", "999999999999999999999999\n", data)},
      {"region past the real size", Pax10("1000", "1\n512\n1024\n", data)},
      {"offset past the real size", Pax10("1000", "2\n0\n512\n5000\n512\n", data)},
      {"regions overlapping", Pax10("4096", "2\n0\n600\n500\n424\n", data)},
      {"regions out of order", Pax10("4096", "2\n2048\n512\n0\n512\n", data)},
      {"lengths not the stored bytes", Pax10("4096", "1\n0\n100\n", data)},
      {"map text with a stray byte", Pax10("4096", "1\n0\nx1024\n", data)},
      {"map longer than the data", Pax10("4096", "3\n0\n", "")},
      {"real size of a petabyte", Pax10("1125899906842624", "1\n1125899906841600\n1024\n", data)},
      {"unknown form", PaxSparse(tartest::PaxRecord("GNU.sparse.major", "2") +
                                     tartest::PaxRecord("GNU.sparse.minor", "0") +
                                     tartest::PaxRecord("GNU.sparse.name", "sparse.bin") +
                                     tartest::PaxRecord("GNU.sparse.realsize", "4096"),
                                 "GNUSparseFile.1/sparse.bin", data)},
      {"0.0 length without offset", PaxSparse(tartest::PaxRecord("GNU.sparse.size", "4096") +
                                                  tartest::PaxRecord("GNU.sparse.offset", "0") +
                                                  tartest::PaxRecord("GNU.sparse.numbytes", "512") +
                                                  tartest::PaxRecord("GNU.sparse.numbytes", "512"),
                                              "sparse.bin", data)},
      {"0.0 no real size", PaxSparse(tartest::PaxRecord("GNU.sparse.offset", "0") +
                                         tartest::PaxRecord("GNU.sparse.numbytes", "512"),
                                     "sparse.bin", data.substr(0, 512))},
      {"0.0 overlapping", Pax00("4096", {{"0", "512"}, {"256", "512"}}, data)},
      {"0.0 negative offset", Pax00("4096", {{"-1", "512"}, {"600", "512"}}, data)},
      {"0.1 odd map", PaxSparse(tartest::PaxRecord("GNU.sparse.size", "4096") +
                                    tartest::PaxRecord("GNU.sparse.map", "0,512,600"),
                                "sparse.bin", data)},
      {"gnu real size of a petabyte", GnuSparseMember("sparse.bin", {{0, 512}, {1ull << 49, 512}}, 1ull << 50, data)},
      {"gnu offset past the end", GnuSparseMember("sparse.bin", {{0, 512}, {5000, 512}}, 4096, data)},
      {"gnu regions out of order", GnuSparseMember("sparse.bin", {{2048, 512}, {0, 512}}, 4096, data)},
  };
  for (const auto& c : cases) {
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(c.label) + form.extension);
      ClearOut();
      // The bad member sits between a good member and a good tail, and MakeTar closes the archive
      // after after.txt.
      ExtractAll(form, std::string("bad") + form.extension,
                 tartest::Member(Plain("before.txt", "before")) + c.member +
                     tartest::MakeTar({Plain("after.txt", "after")}));
      // Exactly one log line is expected, naming the real name even for forms whose header name
      // differs.
      EXPECT_EQ(Log(), "[書庫破損]->sparse.bin\r\n");
      // after.txt still extracts, so the reader resumed at the next header after skipping the bad
      // member.
      EXPECT_EQ(FilesUnder(OutPath("bad")), (std::set<std::string>{"before.txt", "after.txt"}));
      EXPECT_EQ(bftest::ReadFileBytes(OutPath("bad/after.txt")), "after");
    }
  }
}

TEST_F(TarSparseTest, AnOldGnuMapRunsOnThroughExtensionBlocks) {
  // 30 regions of 16 bytes each, 100 bytes apart: the header's four slots and two
  // extension blocks.
  Slots slots;
  // The last region ends at 29*100+16 = 2916, so the final 91 bytes of the 3007 form a hole.
  std::string stored, expected(3000 + 7, '\0');
  for (int i = 0; i < 30; ++i) {
    const std::string piece = tartest::Text(16, i + 1);
    slots.push_back({100ull * i, 16});
    stored += piece;
    expected.replace(100 * i, 16, piece);
  }
  // A zero-length 31st slot at 3007 marks the end: 4 slots fill the header, 21 the first extension
  // block, and 6 go into the second.
  slots.push_back({expected.size(), 0});
  // Uses only the first form, and the stem "ext" names the output folder.
  ExtractAll(kForms[0], "ext.tar",
             GnuSparseMember("long.bin", slots, expected.size(), stored) +
                 tartest::MakeTar({Plain("after.txt", "after")}));
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("ext/long.bin")) == expected);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("ext/after.txt")), "after");
}

}  // namespace
