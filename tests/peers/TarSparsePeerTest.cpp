// Sparse files archived by GNU tar in each of its sparse forms and by bsdtar come out
// of our TAR readers byte for byte as the file they were made from, and as GNU tar's
// own extraction gives them back.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "../extract/TarTestArchive.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "tar/UnTar.h"
#include "tar/UnTgz.h"

namespace fs = std::filesystem;
using bftest::Quote;
using bftest::RunQuiet;

namespace {

struct SparseCase {
  const char* label;
  const char* tool;
  const char* command;  // %A: the archive; run inside the source folder
  bool gzip;
};

// Data at the start, in the middle, up to a block's edge and one byte before the
// end, with holes of every size between; 3 MB in all.
void MakeSparseSource(const std::string& path) {
  const struct {
    unsigned long long offset;
    size_t length;
  } pieces[] = {{0, 5000}, {70000, 1}, {1u << 20, 8192}, {(1u << 20) + 65536 + 100, 30000}, {3000000 - 1, 1}};
  bftest::WriteFileBytes(path, "");
  fs::resize_file(path, 3000000);
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  unsigned seed = 1;
  for (const auto& piece : pieces) {
    const std::string data = tartest::Noise(piece.length, seed++);
    std::fseek(f, static_cast<long>(piece.offset), SEEK_SET);
    std::fwrite(data.data(), 1, data.size(), f);
  }
  std::fclose(f);
}

// Extracts the archive with the reader straight into the folder; the error log.
std::string ExtractWith(CUnTar& reader, const std::string& archivePath, const std::string& outFolder) {
  const fs::path archive(archivePath);
  bftest::JobSettings settings;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(archive.parent_path().string()) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(outFolder) + "\\").c_str();
  settings.m_bUnCompressAutoFolder = FALSE;
  CArchiveJob job;
  reader.ExtractAll(bftest::WholeRequestFor(settings, archive.filename().string().c_str()), job.m_context);
  return std::string(job.m_context.log.GetText());
}

class TarSparsePeerTest : public ::testing::TestWithParam<SparseCase> {};

TEST_P(TarSparsePeerTest, ComesOutAsTheFileAndAsGnuTarGivesItBack) {
  const SparseCase& c = GetParam();
  ASSERT_TRUE(bftest::NeedTool(c.tool));
  ASSERT_TRUE(bftest::NeedTool("tar"));
  bftest::TempDir dir;
  for (const char* folder : {"src", "archives", "out", "peer"}) fs::create_directories(dir.PosixPath(folder));
  MakeSparseSource(dir.PosixPath("src/holes.bin"));
  const std::string archive = std::string("sparse") + (c.gzip ? ".tgz" : ".tar");
  const std::string archivePath = dir.PosixPath("archives/" + archive);
  std::string command = c.command;
  command.replace(command.find("%A"), 2, Quote(archivePath));
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.PosixPath("src")) + " && " + command), 0) << command;
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.PosixPath("peer")) + " && tar -xf " + Quote(archivePath)), 0);

  std::unique_ptr<CUnTar> reader(c.gzip ? static_cast<CUnTar*>(new CUnTgz()) : new CUnTar());
  EXPECT_EQ(ExtractWith(*reader, archivePath, dir.PosixPath("out")), "");
  const std::string ours = bftest::ReadFileBytes(dir.PosixPath("out/holes.bin"));
  EXPECT_TRUE(ours == bftest::ReadFileBytes(dir.PosixPath("src/holes.bin")));
  EXPECT_TRUE(ours == bftest::ReadFileBytes(dir.PosixPath("peer/holes.bin")));
  bftest::ExpectSameTree(bftest::FileTree(dir.PosixPath("peer")), bftest::FileTree(dir.PosixPath("out")));
  // Holes stay holes: the file takes no more room on disk than GNU tar's copy.
  struct stat oursOnDisk, peerOnDisk;
  ASSERT_EQ(stat(dir.PosixPath("out/holes.bin").c_str(), &oursOnDisk), 0);
  ASSERT_EQ(stat(dir.PosixPath("peer/holes.bin").c_str(), &peerOnDisk), 0);
  EXPECT_LE(oursOnDisk.st_blocks, peerOnDisk.st_blocks + 16);

  TarListing listing;
  ASSERT_TRUE(reader->ListArchive(bftest::WinPathOf(archivePath).c_str(), listing));
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].strName, "fholes.bin");
  EXPECT_EQ(listing.entries[0].nSize, 3000000u);
}

TEST(TarSparseFixturePeerTest, OldGnuSparseFilesOfLibarchivesSuiteComeOutAsGnuTarGivesThem) {
  // GNU tar 1.17's old sparse members, one of them 99 MB of mostly holes with its map
  // running through extension blocks (from libarchive's tests).
  ASSERT_TRUE(bftest::NeedTool("tar"));
  bftest::TempDir dir;
  for (const char* folder : {"out", "peer"}) fs::create_directories(dir.PosixPath(folder));
  const std::string fixture = fs::absolute(bftest::FixturePath("tar/gnu_sparse_1_17.tar")).string();
  ASSERT_EQ(RunQuiet("cd " + Quote(dir.PosixPath("peer")) + " && tar -xf " + Quote(fixture)), 0);

  CUnTar reader;
  EXPECT_EQ(ExtractWith(reader, fixture, dir.PosixPath("out")), "");
  for (const char* name : {"sparse", "sparse2", "non-sparse"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RunQuiet("cmp -s " + Quote(dir.PosixPath(std::string("out/") + name)) + " " +
                       Quote(dir.PosixPath(std::string("peer/") + name))),
              0);
  }
  EXPECT_EQ(fs::file_size(dir.PosixPath("out/sparse2")), 99000001u);
}

// GNU tar looks for holes as the file system reports them, or block by block in the
// data (raw); either way each of its forms is met.
INSTANTIATE_TEST_SUITE_P(
    Peers, TarSparsePeerTest,
    ::testing::Values(
        SparseCase{"GnuTarOldGnu", "tar", "tar --sparse --format=gnu -cf %A holes.bin", false},
        SparseCase{"GnuTarOldGnuRaw", "tar", "tar --sparse --hole-detection=raw --format=gnu -cf %A holes.bin",
                   false},
        SparseCase{"GnuTarPax00", "tar",
                   "tar --sparse --hole-detection=raw --format=pax --sparse-version=0.0 -cf %A holes.bin", false},
        SparseCase{"GnuTarPax01", "tar",
                   "tar --sparse --hole-detection=raw --format=pax --sparse-version=0.1 -cf %A holes.bin", false},
        SparseCase{"GnuTarPax10", "tar",
                   "tar --sparse --hole-detection=raw --format=pax --sparse-version=1.0 -cf %A holes.bin", false},
        SparseCase{"GnuTarPax10Gzip", "tar",
                   "tar --sparse --hole-detection=raw --format=pax --sparse-version=1.0 -czf %A holes.bin", true},
        SparseCase{"Bsdtar", "bsdtar", "bsdtar --read-sparse -cf %A holes.bin", false},
        SparseCase{"BsdtarPax", "bsdtar", "bsdtar --format pax --read-sparse -cf %A holes.bin",
                   false}),
    [](const ::testing::TestParamInfo<SparseCase>& info) { return std::string(info.param.label); });

}  // namespace
