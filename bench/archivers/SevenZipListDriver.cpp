// Times the 7z reader's listing: runs the 7z program's listing of an archive and
// reads it, as the archive view would, and prints the number of entries and the
// seconds the listing took (the program's own start is not part of them).
//
//   bench_7z_list <archive>
#include <afxwin.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "AppSettings.h"
#include "JobRequest.h"
#include "sevenzip/Un7z.h"
#include "win/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <archive>\n", argv[0]);
    return 2;
  }
  CAppSettings settings;
  CUn7z reader;
  SevenZipListing listing;
  const std::string path = bfwin::PosixToWin(std::filesystem::absolute(argv[1]).string());
  const auto start = std::chrono::steady_clock::now();
  CErrorLog log;
  if (!reader.ListArchive(settings.m_str7zPath, log, path.c_str(), listing) || !listing.bValid) return 1;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%zu %.4f\n", listing.entries.size(), elapsed.count());
  return 0;
}
