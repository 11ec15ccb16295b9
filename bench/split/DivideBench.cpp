// Splitting a 1 GiB file against coreutils' split -b (and joining the pieces
// with cat, the peer's way back), our join of our pieces against that cat,
// and the CRC-32 of 1 GiB against zlib's crc32 through Python. Each run
// times ours and the peer on the same file and reports both and their ratio
// (ours / peer; below 1 means ours is faster). Nothing here asserts a time.
// BF_SPLIT_MB sets the file's size in MB (1024) for a quick run.
#include <benchmark/benchmark.h>

#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "CrcList.h"
#include "DivideFile.h"
#include "DivideFormat.h"
#include "win/paths.h"

namespace {

namespace fs = std::filesystem;

const uint64_t kFileSize = [] {
  const char* mb = std::getenv("BF_SPLIT_MB");
  return (mb && std::atoll(mb) > 0 ? std::strtoull(mb, NULL, 10) : 1024) << 20;
}();
const int kPieceSize = 94371840;  // the "ZIP 100 MB" preset

// One folder with a 1 GiB file of random bytes, made once for all runs.
struct Workspace {
  fs::path root;
  fs::path source;

  Workspace() {
    root = fs::temp_directory_path() / ("bf_split_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root / "src");
    source = root / "src" / "big.bin";
    std::ofstream out(source, std::ios::binary);
    std::mt19937_64 random(42);
    std::vector<uint64_t> block(1 << 17);
    for (uint64_t done = 0; done < kFileSize; done += block.size() * 8) {
      for (auto& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
    }
  }
  ~Workspace() { fs::remove_all(root); }

  std::string Win(const fs::path& p) const { return bfwin::PosixToWin(p.string()); }
};

Workspace& Space() {
  static Workspace space;
  return space;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Times ours and the peer, each after a sync, turn about from one iteration to
// the next, so that neither always runs while the other's writing goes to the disk.
void InTurns(const benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer,
             double* pOursTime, double* pPeerTime) {
  const auto run = [](const std::function<void()>& what) {
    std::system("sync");
    return Seconds(what);
  };
  if (state.iterations() % 2 == 0) {
    *pOursTime = run(ours);
    *pPeerTime = run(peer);
  } else {
    *pPeerTime = run(peer);
    *pOursTime = run(ours);
  }
}

// The lowest and highest of the runs' own ratios: how far the ratio moved between turns.
void ReportSpread(benchmark::State& state, const std::vector<double>& ratios) {
  if (ratios.empty()) return;
  state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
}

void Report(benchmark::State& state, double ours, double peer) {
  state.SetIterationTime(ours);
  state.counters["ours_s"] = ours;
  state.counters["peer_s"] = peer;
  state.counters["ratio"] = ours / peer;
}

// The split of the big file into pieces of kPieceSize bytes, in folder ours.
void DivideOfBigFile(DivideRequest& request, Workspace& space, const fs::path& ours, int nRecType) {
  request.sources.strFolder = (space.Win(space.source.parent_path()) + "\\").c_str();
  request.sources.names.Add("big.bin");
  request.strOutputFolder = (space.Win(ours) + "\\").c_str();
  request.strOutputName = "big";
  request.options.nSizeMode = 2;
  request.options.nOwnUnit = 1;
  request.options.nOwnSize = kPieceSize;
  request.options.bAutoFolder = FALSE;
  request.options.nRecType = nRecType;
}

// Ours and split -b in turns, medians of five. The program
// splits from its running window, whose fonts are loaded long before: a small file
// is split first, untimed, so that the progress window's first start is not timed.
void BM_DivideAgainstSplitAndCat(benchmark::State& state) {
  Workspace& space = Space();
  const fs::path ours = space.root / "ours", peer = space.root / "peer", warm = space.root / "warm";
  DivideRequest request;
  DivideOfBigFile(request, space, ours, divide::kRestoreProgram);
  CRunContext context;
  {
    fs::create_directories(warm / "src");
    std::ofstream(warm / "src" / "small.bin", std::ios::binary) << std::string(100000, 'x');
    DivideRequest small;
    DivideOfBigFile(small, space, warm, divide::kRestoreProgram);
    small.sources.strFolder = (space.Win(warm / "src") + "\\").c_str();
    small.sources.names.RemoveAll();
    small.sources.names.Add("small.bin");
    CDivideFile engine;
    engine.Divide(small, context);
    fs::remove_all(warm);
  }
  const std::string split = "split -b " + std::to_string(kPieceSize) + " '" + space.source.string() + "' '" +
                            (peer / "big.").string() + "'";
  std::vector<double> oursTimes, peerTimes, ratios, catTimes;
  for (auto _ : state) {
    fs::create_directories(ours);
    fs::create_directories(peer);
    double oursTime = 0, peerTime = 0;
    InTurns(
        state,
        [&] {
          CDivideFile engine;
          engine.Divide(request, context);
        },
        [&] {
          if (std::system(split.c_str()) != 0) state.SkipWithError("split failed");
        },
        &oursTime, &peerTime);
    if (!fs::exists(ours / "big.000")) state.SkipWithError("our split wrote no pieces");
    const double catTime = Seconds([&] {
      const std::string cat = "cat '" + (peer / "big.").string() + "'* > '" + (peer / "joined").string() + "'";
      if (std::system(cat.c_str()) != 0) state.SkipWithError("cat failed");
    });
    state.SetIterationTime(oursTime);
    oursTimes.push_back(oursTime);
    peerTimes.push_back(peerTime);
    ratios.push_back(oursTime / peerTime);
    catTimes.push_back(catTime);
    fs::remove_all(ours);
    fs::remove_all(peer);
  }
  state.counters["ours_s"] = Median(oursTimes);
  state.counters["peer_s"] = Median(peerTimes);
  state.counters["ratio"] = Median(ratios);
  ReportSpread(state, ratios);
  state.counters["peer_cat_s"] = Median(catTimes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DivideAgainstSplitAndCat)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Our join (the join program's, with its CRC-16 checks) of pieces our split
// wrote beside the join program image, against cat of split -b's pieces.
void BM_JoinAgainstCat(benchmark::State& state) {
  Workspace& space = Space();
  const fs::path ours = space.root / "ours", peer = space.root / "peer";
  DivideRequest request;
  DivideOfBigFile(request, space, ours, divide::kRestoreProgram);
  CRunContext context;
  const HRSRC hImage = ::FindResource(NULL, MAKEINTRESOURCE(divide::kJoinResourceId), divide::kJoinResourceType);
  // The join's own peak memory, as time sees it, beside its time.
  const fs::path peakLog = space.root / "join.kb";
  const std::string join = std::string("BF_HEADLESS=1 /usr/bin/time -f %M -o '") + peakLog.string() + "' '" +
                           JOIN_DRIVER + "' '" + space.Win(ours / "big.exe") + "' " +
                           std::to_string(hImage ? ::SizeofResource(NULL, hImage) : 0) + " >/dev/null 2>&1";
  const std::string split = "split -b " + std::to_string(kPieceSize) + " '" + space.source.string() + "' '" +
                            (peer / "big.").string() + "'";
  // Our join puts its file on the disk before naming it, so the peer does too;
  // the pieces just written are put on the disk before either is timed.
  const std::string cat = "cat '" + (peer / "big.").string() + "'* > '" + (peer / "joined").string() + "' && sync";
  std::vector<double> oursTimes, peerTimes, ratios;
  double peakKb = 0;
  for (auto _ : state) {
    fs::create_directories(ours);
    fs::create_directories(peer);
    CDivideFile engine;
    engine.Divide(request, context);
    if (std::system(split.c_str()) != 0) state.SkipWithError("split failed");
    double oursTime = 0, peerTime = 0;
    InTurns(
        state,
        [&] {
          if (std::system(join.c_str()) != 0) state.SkipWithError("join failed");
        },
        [&] {
          if (std::system(cat.c_str()) != 0) state.SkipWithError("cat failed");
        },
        &oursTime, &peerTime);
    if (fs::file_size(ours / "big.bin") != kFileSize) state.SkipWithError("join left no whole file");
    double kb = 0;
    std::ifstream(peakLog) >> kb;
    peakKb = std::max(peakKb, kb);
    state.SetIterationTime(oursTime);
    oursTimes.push_back(oursTime);
    peerTimes.push_back(peerTime);
    ratios.push_back(oursTime / peerTime);
    fs::remove_all(ours);
    fs::remove_all(peer);
  }
  // Medians: the disk is shared, and one run held up by another's writing
  // says nothing of either.
  state.counters["ours_s"] = Median(oursTimes);
  state.counters["peer_s"] = Median(peerTimes);
  state.counters["ratio"] = Median(ratios);
  ReportSpread(state, ratios);
  state.counters["ours_peak_kb"] = peakKb;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_JoinAgainstCat)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Crc32AgainstZlib(benchmark::State& state) {
  Workspace& space = Space();
  const std::string python = "python3 -c \"import zlib,sys\nc=0\nf=open(sys.argv[1],'rb')\n"
                             "while True:\n b=f.read(1<<20)\n if not b: break\n c=zlib.crc32(b,c)\n"
                             "print('%08X'%c)\" '" + space.source.string() + "' > /dev/null";
  for (auto _ : state) {
    DWORD value = 0;
    const double oursTime = Seconds([&] {
      CCrcList engine;
      engine.m_nRemaining = kFileSize;
      HANDLE h = ::CreateFile(space.Win(space.source).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
      engine.Crc32OfFile(h, &value);
      ::CloseHandle(h);
    });
    benchmark::DoNotOptimize(value);
    const double peerTime = Seconds([&] {
      if (std::system(python.c_str()) != 0) state.SkipWithError("python3 failed");
    });
    Report(state, oursTime, peerTime);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Crc32AgainstZlib)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
