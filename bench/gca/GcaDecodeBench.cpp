// GCA decoding against our bzip2 decoding of the same data: a 96 MiB text-heavy
// archive from the test encoder, normal and solid, extracted whole by the reader
// library, and its block sequence decoded alone; the bzip2 stream of the same bytes
// decoded by the stream the BZ2 reader uses. Both sort blocks, so the figures compare.
#include <benchmark/benchmark.h>

#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <afxwin.h>

#include "Bzip2Stream.h"
#include "GcaTestEncoder.h"
#include "gca/GcaArchive.h"
#include "gca/GcaBlockDecoder.h"
#include "win/text.h"

namespace {

namespace fs = std::filesystem;

// Eight MiB of distinct text, repeated kRepeats times: 12 × 8 MiB = 96 MiB.
const size_t kPiece = 8u << 20;  // distinct text; the archive repeats it
const int kRepeats = 12;         // 96 MiB in all

// Deterministic text from a linear congruential generator with a fixed seed, so every run
// benchmarks the same bytes. Each round picks one of 21 words, then r in 0..15 adds a number for 0
// and ends with a newline for 1, a comma for 2, a space otherwise; resize cuts the last word to
// give exactly n bytes.
gcatest::Bytes Text(size_t n) {
  static const char* const words[] = {"archive", "folder", "entry",   "header", "central", "directory", "local",
                                      "offset",  "size",   "crc",     "window", "progress", "settings", "option",
                                      "compress", "extract", "name",  "path",   "file",     "data",     "block"};
  gcatest::Bytes out;
  out.reserve(n);
  uint32_t x = 20261214;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const char* w = words[(x >> 16) % 21];
    out.insert(out.end(), w, w + strlen(w));
    x = x * 1103515245u + 12345u;
    const unsigned r = (x >> 16) % 16;
    if (r == 0) {
      char number[16];
      snprintf(number, sizeof number, " %u", (x >> 8) % 100000);
      out.insert(out.end(), number, number + strlen(number));
    }
    out.push_back(r == 1 ? '\n' : r == 2 ? ',' : ' ');
  }
  out.resize(n);
  return out;
}

struct Data {
  gcatest::Bytes text, all, sequence, bzip2;
  std::string dir, normal, solid;
};

const Data& Prepared() {
  // Built on the first call and never freed, so every benchmark shares the data; since Prepared
  // runs before each timed loop, building it is never timed.
  static Data* d = [] {
    Data* p = new Data;
    p->text = Text(kPiece);
    for (int i = 0; i < kRepeats; ++i) p->all.insert(p->all.end(), p->text.begin(), p->text.end());
    gcatest::BlockOptions blocks;
    // The whole 96 MiB as one block sequence, decoded alone by BM_GcaDecodeBlocks.
    p->sequence = gcatest::EncodeSequence(p->all, blocks);
    // Twelve entries of the same 8 MiB piece, so each archive unpacks to the same 96 MiB as all.
    std::vector<gcatest::Entry> entries(kRepeats);
    for (int i = 0; i < kRepeats; ++i) {
      entries[i].name = "part" + std::to_string(i) + ".txt";
      entries[i].data = p->text;
    }
    p->dir = (fs::temp_directory_path() / ("bf_gca_bench_" + std::to_string(getpid()))).string();
    fs::create_directories(p->dir + "/out");
    auto write = [&](const std::string& name, const gcatest::Bytes& bytes) {
      FILE* f = fopen((p->dir + "/" + name).c_str(), "wb");
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
      return p->dir + "/" + name;
    };
    gcatest::ArchiveOptions normal;
    p->normal = write("normal.gca", gcatest::WriteArchive(entries, normal));
    gcatest::ArchiveOptions solid;
    // The solid archive differs from the normal one only in form kGca1.
    solid.form = gcatest::kGca1;
    p->solid = write("solid.gca", gcatest::WriteArchive(entries, solid));
    // Capacity is the input plus 1% plus 600 bytes; the call overwrites nOut with the compressed
    // size, and the vector is then shrunk to it. Block size 9, verbosity 0 and work factor 0 are
    // passed.
    unsigned int nOut = static_cast<unsigned int>(p->all.size() + p->all.size() / 100 + 600);
    p->bzip2.resize(nOut);
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(p->bzip2.data()), &nOut,
                             reinterpret_cast<char*>(const_cast<uint8_t*>(p->all.data())),
                             static_cast<unsigned int>(p->all.size()), 9, 0, 0);
    p->bzip2.resize(nOut);
    return p;
  }();
  return *d;
}

// Reads the referenced bytes in order and returns 0 once they are used up; it holds a reference,
// so the bytes must outlive it, as Prepared's do.
class CMemorySource : public CByteSource {
public:
  explicit CMemorySource(const gcatest::Bytes& b) : m_b(b) {}
  size_t Read(void* pData, size_t nBytes) override {
    const size_t n = std::min(nBytes, m_b.size() - m_nPos);
    memcpy(pData, m_b.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }

private:
  const gcatest::Bytes& m_b;
  size_t m_nPos = 0;
};

void Extract(benchmark::State& state, bool bSolid) {
  const Data& d = Prepared();
  for (auto _ : state) {
    GcaArchive archive;
    const CString strPath = bfwin::PosixToWin(bSolid ? d.solid : d.normal).c_str();
    archive.SetNotifyCallback([](uint32_t, const CString&) { return 0; });  // overwrite
    archive.AllocBuffers();
    archive.SetArchivePath(strPath);
    // Every iteration extracts into the same out folder, with the notify callback answering 0.
    archive.SetOutputFolder((bfwin::PosixToWin(d.dir + "/out") + "\\").c_str());
    if (!archive.ExtractAll()) state.SkipWithError("extraction failed");
    archive.FreeBuffers();
  }
  // Throughput counts the 96 MiB of decoded data in every benchmark, so figures compare; ratio is
  // decoded size over archive file size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.all.size()));
  state.counters["ratio"] = static_cast<double>(d.all.size()) / fs::file_size(bSolid ? d.solid : d.normal);
}

void BM_GcaExtractNormal(benchmark::State& state) { Extract(state, false); }
void BM_GcaExtractSolid(benchmark::State& state) { Extract(state, true); }

void BM_GcaDecodeBlocks(benchmark::State& state) {
  const Data& d = Prepared();
  GcaBlockDecoder decoder;
  std::vector<uint8_t> out(d.all.size());
  for (auto _ : state) {
    GcaMemoryBlockInput in(d.sequence.data(), d.sequence.size());
    // out holds exactly the decoded length, 96 MiB, and the input is rebuilt each iteration so
    // decoding starts from the first block.
    decoder.DecodeSequence(in, out.data(), static_cast<uint32_t>(out.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.all.size()));
}

void BM_Bzip2Decode(benchmark::State& state) {
  const Data& d = Prepared();
  std::vector<unsigned char> out(1 << 20);
  for (auto _ : state) {
    CMemorySource source(d.bzip2);
    CBzip2Stream stream(source);
    size_t nTotal = 0;
    for (size_t n; (n = stream.Read(out.data(), out.size())) > 0;) nTotal += n;
    // Reading in 1 MiB pieces until Read returns 0; a total other than 96 MiB marks the run as
    // failed.
    if (nTotal != d.all.size()) state.SkipWithError("bzip2 decoded a different size");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.all.size()));
  state.counters["ratio"] = static_cast<double>(d.all.size()) / d.bzip2.size();
}

// Three fixed iterations each, since every one handles 96 MiB.
BENCHMARK(BM_GcaExtractNormal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GcaExtractSolid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GcaDecodeBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bzip2Decode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
