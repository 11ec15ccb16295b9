// Every compressed entry of archives made by other LHA tools decodes to its declared size
// and CRC-16.
#include <gtest/gtest.h>

#include "LzhTestArchive.h"

using namespace lzhtest;

namespace {

struct FixtureCase {
  const char* file;
  const char* method;  // the method every file entry of the archive uses
};

const FixtureCase kFixtures[] = {
    {"unix_h0_lh0.lzh", "-lh0-"},
    {"lz4_stored.lzs", "-lz4-"},
    {"lzs.lzs", "-lzs-"},
    {"lz5.lzs", "-lz5-"},
    {"atari_h1_lz5.lzh", "-lz5-"},
    {"lz5_initial_history.lzs", "-lz5-"},  // output is the preset window itself
    {"dos_old_lh1.lzh", "-lh1-"},
    {"os2_h0_lh1.lzh", "-lh1-"},
    {"len_lh1_64k.lzh", "-lh1-"},
    {"len_lh1_0.lzh", "-lh1-"},
    {"dos_old_lh1_long.lzh", "-lh1-"},  // long enough to rebuild the adaptive tree
    {"lh2.lzh", "-lh2-"},
    {"lh3.lzh", "-lh3-"},
    {"amiga_lh4.lzh", "-lh4-"},
    {"unix_h0_lh5.lzh", "-lh5-"},
    {"unix_h1_lh5.lzh", "-lh5-"},
    {"unix_h2_lh5.lzh", "-lh5-"},
    {"dos255_lh5.lzh", "-lh5-"},
    {"la_bugfix0.lzh", "-lh5-"},
    {"la_header0.lzh", "-lh5-"},
    {"dos213_lh5_long.lzh", "-lh5-"},  // many blocks
    {"unix_h2_lh6.lzh", "-lh6-"},
    {"la_lh6.lzh", "-lh6-"},
    {"unix_h2_lh7.lzh", "-lh7-"},
    {"la_lh7.lzh", "-lh7-"},
    {"unix_lh7_long.lzh", "-lh7-"},  // distances across the wrapped 64 KB window
    {"os2_eas.lzh", nullptr},       // -lh5- and -lh0- entries
};

}  // namespace

TEST(LhaDecoderFixtures, EveryEntryDecodesToItsSizeAndCrc) {
  for (const FixtureCase& f : kFixtures) {
    SCOPED_TRACE(f.file);
    std::string archive = ReadLzhFixture(f.file);
    std::vector<LzhEntry> entries = ParseLzh(archive);
    int nFiles = 0;
    for (const LzhEntry& e : entries) {
      if (e.method == "-lhd-") continue;
      SCOPED_TRACE(e.name);
      if (f.method) {
        EXPECT_EQ(e.method, f.method);
      }
      nFiles++;
      std::string packed = archive.substr(e.nDataOffset, e.nPackedSize);
      DecodeOutcome d = DecodeStream(GetLzhMethodIndex(e.method.c_str()), packed, static_cast<int>(e.nOriginalSize));
      EXPECT_EQ(d.nResult, LHA_DECODE_OK);
      EXPECT_EQ(d.output.size(), e.nOriginalSize);
      EXPECT_EQ(d.wCrc, e.wCrc);
      EXPECT_EQ(Crc16(d.output), e.wCrc);
    }
    EXPECT_GT(nFiles, 0);
  }
}
