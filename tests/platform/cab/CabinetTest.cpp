// The cabinet calls: what FCI writes, FDI (libmspack) reads back with the same bytes, names,
// times and attributes; the writer's limits and errors; the reader's offset of a cabinet
// inside other bytes, its damaged files and its set of volumes. The callbacks here work on
// POSIX paths and descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "CabLzxEncoder.h"
#include "TestSupport.h"
#include "cabtable.h"
#include "win/cabinet.h"

namespace {

using bftest::ReadFileBytes;
using bftest::TempDir;
using bftest::WriteFileBytes;

int PosixFlags(int oflag) {
  int f = (oflag & _O_RDWR) ? O_RDWR : (oflag & _O_WRONLY) ? O_WRONLY : O_RDONLY;
  if (oflag & _O_CREAT) f |= O_CREAT;
  if (oflag & _O_TRUNC) f |= O_TRUNC;
  if (oflag & _O_EXCL) f |= O_EXCL;
  if (oflag & _O_APPEND) f |= O_APPEND;
  return f;
}

// ---- writer callbacks ----

std::string g_tempDir;
int g_nTemp = 0;

INT_PTR FciOpen(char* path, int oflag, int, int* err, void*) {
  int fd = ::open(path, PosixFlags(oflag), 0644);
  if (fd < 0) *err = errno;
  return fd;
}
UINT FciRead(INT_PTR hf, void* p, UINT cb, int* err, void*) {
  ssize_t n = ::read(int(hf), p, cb);
  if (n < 0) *err = errno;
  return UINT(n);
}
UINT FciWrite(INT_PTR hf, void* p, UINT cb, int* err, void*) {
  ssize_t n = ::write(int(hf), p, cb);
  if (n < 0) *err = errno;
  return UINT(n);
}
int FciClose(INT_PTR hf, int*, void*) { return ::close(int(hf)); }
long FciSeek(INT_PTR hf, long dist, int origin, int*, void*) { return long(::lseek(int(hf), dist, origin)); }
int FciDelete(char* path, int*, void*) { return ::remove(path); }
BOOL FciTemp(char* buf, int cb, void*) {
  std::string name = g_tempDir + "/tmp" + std::to_string(++g_nTemp);
  if (int(name.size()) >= cb) return FALSE;
  std::strcpy(buf, name.c_str());
  return TRUE;
}
void* Alloc(ULONG cb) { return std::malloc(cb); }
void Free(void* p) { std::free(p); }

struct SourceInfo {
  USHORT date, time, attribs;
};
std::map<std::string, SourceInfo> g_sourceInfo;

INT_PTR FciOpenInfo(char* path, USHORT* date, USHORT* time, USHORT* attribs, int* err, void*) {
  SourceInfo info = g_sourceInfo.count(path) ? g_sourceInfo[path] : SourceInfo{0x5821, 0x6000, 0x20};
  *date = info.date;
  *time = info.time;
  *attribs = info.attribs;
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) *err = errno;
  return fd;
}
long g_nStatusBytes = 0;
// The folder data the flush has copied so far, and past how much of it the caller
// stops the flush (none: never).
ULONG g_nFolderCopied = 0;
ULONG g_nStopFlushAfter = ULONG(-1);
long FciStatus(UINT type, ULONG cb1, ULONG cb2, void*) {
  if (type == statusFile) g_nStatusBytes += long(cb2);
  if (type == statusFolder) {
    g_nFolderCopied = cb1;
    if (cb1 > g_nStopFlushAfter) return -1;
  }
  return 0;
}

struct Entry {
  std::string name;
  std::string data;
  TCOMP type;
  SourceInfo info{0x5821, 0x6000, 0x20};
};

class Writer {
public:
  explicit Writer(const TempDir& dir, const std::string& cabName = "out.cab") {
    g_tempDir = dir.Posix();
    std::memset(&m_ccab, 0, sizeof m_ccab);
    m_ccab.cb = 0x7FFFFFFF;
    m_ccab.cbFolderThresh = 900000;
    m_ccab.iCab = 1;
    m_ccab.setID = 12345;
    std::snprintf(m_ccab.szCabPath, sizeof m_ccab.szCabPath, "%s/", dir.Posix().c_str());
    std::snprintf(m_ccab.szCab, sizeof m_ccab.szCab, "%s", cabName.c_str());
    m_h = FCICreate(&erf, nullptr, Alloc, Free, FciOpen, FciRead, FciWrite, FciClose, FciSeek, FciDelete, FciTemp,
                    &m_ccab, nullptr);
    SetLzxEncoder(&m_lzx);
    m_dir = dir.Posix();
  }
  ~Writer() {
    if (m_h) FCIDestroy(m_h);
  }
  BOOL Add(const Entry& e) {
    std::string src = m_dir + "/src" + std::to_string(++m_nSources);
    WriteFileBytes(src, e.data);
    g_sourceInfo[src] = e.info;
    return AddFrom(src, e.name, e.type);
  }
  BOOL AddFrom(std::string src, std::string name, TCOMP type) {
    return FCIAddFile(m_h, src.data(), name.data(), FALSE, nullptr, FciStatus, FciOpenInfo, type);
  }
  BOOL Flush() { return FCIFlushCabinet(m_h, FALSE, nullptr, FciStatus); }
  void SetLzxEncoder(CFciLzxEncoder* pEncoder) { FCISetLzxEncoder(m_h, pEncoder); }
  ERF erf{};

private:
  CCabLzxEncoder m_lzx;  // the program's, as the CAB writer hands it
  CCAB m_ccab;
  HFCI m_h;
  std::string m_dir;
  int m_nSources = 0;
};

// ---- reader callbacks ----

long g_nCabOffset = 0;  // where cabinets start inside their files, as a self-extractor's do
std::map<INT_PTR, bool> g_cabHandles;

INT_PTR FdiOpen(char* path, int oflag, int) {
  int fd = ::open(path, PosixFlags(oflag), 0644);
  if (fd >= 0 && !(oflag & (_O_WRONLY | _O_RDWR)) && g_nCabOffset) {
    ::lseek(fd, g_nCabOffset, SEEK_SET);
    g_cabHandles[fd] = true;
  }
  return fd < 0 ? -1 : fd;
}
UINT FdiRead(INT_PTR hf, void* p, UINT cb) { return UINT(::read(int(hf), p, cb)); }
UINT FdiWrite(INT_PTR hf, void* p, UINT cb) { return UINT(::write(int(hf), p, cb)); }
int FdiClose(INT_PTR hf) {
  g_cabHandles.erase(hf);
  return ::close(int(hf));
}
long FdiSeek(INT_PTR hf, long dist, int origin) {
  if (!g_cabHandles.count(hf)) return long(::lseek(int(hf), dist, origin));
  off_t r = ::lseek(int(hf), origin == SEEK_SET ? dist + g_nCabOffset : dist, origin);
  return r < 0 ? -1 : long(r - g_nCabOffset);
}

struct Extracted {
  std::string data;
  USHORT date, time, attribs;
  FDIERROR fdie;
};
std::string g_outDir;
std::map<std::string, Extracted> g_out;
std::map<INT_PTR, std::string> g_openOut;
std::vector<std::string> g_nextCabinets;
bool g_refuseNext = false;

INT_PTR Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION n) {
  switch (type) {
    case fdintCOPY_FILE: {
      std::string path = g_outDir + "/f" + std::to_string(g_out.size() + g_openOut.size());
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
      g_openOut[fd] = n->psz1;
      return fd;
    }
    case fdintCLOSE_FILE_INFO: {
      std::string name = g_openOut[n->hf];
      g_openOut.erase(n->hf);
      ::lseek(int(n->hf), 0, SEEK_SET);
      std::string data;
      char buf[65536];
      ssize_t k;
      while ((k = ::read(int(n->hf), buf, sizeof buf)) > 0) data.append(buf, size_t(k));
      ::close(int(n->hf));
      g_out[name] = {data, n->date, n->time, n->attribs, n->fdie};
      return TRUE;
    }
    case fdintNEXT_CABINET:
      g_nextCabinets.push_back(n->psz1);
      return g_refuseNext ? -1 : 0;
    default:
      return 0;
  }
}

BOOL ReadCabinet(const TempDir& dir, const std::string& folder, const std::string& name, ERF* perf = nullptr) {
  g_out.clear();
  g_openOut.clear();
  g_nextCabinets.clear();
  g_outDir = dir.Posix();
  ERF erf{};
  HFDI h = FDICreate(Alloc, Free, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &erf);
  EXPECT_TRUE(h != nullptr);
  std::string f = folder + "/", n = name;
  BOOL ok = FDICopy(h, n.data(), f.data(), 0, Notify, nullptr, nullptr);
  if (perf) *perf = erf;
  FDIDestroy(h);
  return ok;
}

std::string Text(size_t n, unsigned seed) {
  static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "cabinet ", "folder ", "x ", "42 "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += words[rng() % 8];
  s.resize(n);
  return s;
}

std::string Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

UINT Get16(const std::string& s, size_t at) { return BYTE(s[at]) | UINT(BYTE(s[at + 1])) << 8; }

TEST(Cabinet, WhatFciWritesFdiReadsBackAtEveryMethod) {
  TempDir dir;
  std::vector<Entry> entries = {
      {"stored.txt", Text(5000, 1), tcompTYPE_NONE},
      {"dir\\mszip.txt", Text(200000, 2), tcompTYPE_MSZIP},
      {"dir\\sub\\noise.bin", Noise(70000, 3), tcompTYPE_MSZIP},
      {"empty", "", tcompTYPE_MSZIP},
      {"lzx15.txt", Text(100000, 4), TCOMP(tcompTYPE_LZX | 15 << 8)},
      {"lzx21.bin", Text(200000, 5) + Noise(1000000, 5), TCOMP(tcompTYPE_LZX | 21 << 8)},
      {"lzx21b.txt", Text(950000, 6) + Noise(40000, 7), TCOMP(tcompTYPE_LZX | 21 << 8)},
      {"attribs.txt", "read-only and hidden", tcompTYPE_NONE, {0x4A21, 0x8C2F, 0x23}},
  };
  {
    Writer w(dir);
    g_nStatusBytes = 0;
    for (const Entry& e : entries) ASSERT_TRUE(w.Add(e)) << e.name << " " << w.erf.erfOper;
    ASSERT_TRUE(w.Flush()) << w.erf.erfOper;
    size_t nTotal = 0;
    for (const Entry& e : entries) nTotal += e.data.size();
    EXPECT_EQ(long(nTotal), g_nStatusBytes);
  }
  std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
  // Folders: stored, MSZIP, LZX 15, LZX 21 (its first file's data passes the threshold),
  // stored.
  EXPECT_EQ(6u, Get16(cab, 26));
  EXPECT_EQ(entries.size(), Get16(cab, 28));
  EXPECT_EQ(12345u, Get16(cab, 32));
  EXPECT_EQ(cab.size(), size_t(BYTE(cab[8]) | BYTE(cab[9]) << 8 | BYTE(cab[10]) << 16 | BYTE(cab[11]) << 24));
  // No work file stays behind: neither the data blocks' nor the file records'.
  for (const auto& file : bftest::FileTree(dir.Posix())) EXPECT_NE(0u, file.first.rfind("tmp", 0)) << file.first;

  ASSERT_TRUE(ReadCabinet(dir, dir.Posix(), "out.cab"));
  ASSERT_EQ(entries.size(), g_out.size());
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(g_out.count(e.name));
    const Extracted& x = g_out[e.name];
    EXPECT_TRUE(x.data == e.data);
    EXPECT_EQ(e.info.date, x.date);
    EXPECT_EQ(e.info.time, x.time);
    EXPECT_EQ(e.info.attribs, x.attribs);
    EXPECT_EQ(FDIERROR_NONE, x.fdie);
  }
}

UINT Get32(const std::string& s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

// Each folder's data blocks in a cabinet: the packed size and the input of each.
std::vector<std::vector<std::pair<UINT, UINT>>> FolderBlocks(const std::string& cab) {
  std::vector<std::vector<std::pair<UINT, UINT>>> blocks(Get16(cab, 26));
  for (UINT f = 0; f < blocks.size(); ++f) {
    size_t at = Get32(cab, 36 + 8 * f);
    for (UINT b = Get16(cab, 36 + 8 * f + 4); b > 0; --b) {
      blocks[f].push_back({Get16(cab, at + 4), Get16(cab, at + 6)});
      at += 8 + Get16(cab, at + 4);
    }
  }
  return blocks;
}

// Files "f0", "f1"... made by make from seeds 1, 2... into out.cab, one folder
// type for all; their bytes are kept in *pFiles.
void WriteNumberedFiles(TempDir& dir, size_t nFiles, TCOMP type, std::vector<std::string>* pFiles,
                        const std::function<std::string(unsigned)>& make) {
  Writer w(dir);
  for (size_t i = 0; i < nFiles; ++i) {
    pFiles->push_back(make(unsigned(i + 1)));
    ASSERT_TRUE(w.Add({"f" + std::to_string(i), pFiles->back(), type}));
  }
  ASSERT_TRUE(w.Flush()) << w.erf.erfOper;
}

// An MSZIP folder ends before the first file at whose start the folder's data blocks,
// and the input not yet in a block, reach the threshold: however the blocks were packed
// side by side, the cabinet splits where packing them one after another splits it.
TEST(Cabinet, MsZipFoldersEndWhereTheirDataReachesTheThreshold) {
  const struct {
    const char* what;
    size_t nFiles, nSize;
    bool bNoise;
  } kCases[] = {
      {"small files, half text", 1200, 4000, false},
      {"large files, half text", 30, 150000, false},
      {"noise, packing to about its size", 30, 70000, true},
  };
  const uint64_t kThreshold = 900000;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> files;
    ASSERT_NO_FATAL_FAILURE(WriteNumberedFiles(dir, c.nFiles, tcompTYPE_MSZIP, &files, [&](unsigned nSeed) {
      return c.bNoise ? Noise(c.nSize, nSeed) : Text(c.nSize / 2, nSeed) + Noise(c.nSize / 2, nSeed);
    }));
    const std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
    const UINT nFolders = Get16(cab, 26), nFiles = Get16(cab, 28);
    ASSERT_EQ(c.nFiles, nFiles);
    ASSERT_GE(nFolders, 2u);
    const auto blocks = FolderBlocks(cab);
    // The size the writer weighs at an input offset of a folder: the whole blocks before
    // it as written, the rest as it came in.
    auto sizeAt = [&](UINT f, uint64_t nInput) {
      uint64_t nSize = 0;
      for (const auto& b : blocks[f]) {
        if (b.second > nInput || b.second < 32768) break;
        nSize += 8 + b.first;
        nInput -= b.second;
      }
      return nSize + nInput;
    };
    size_t at = Get32(cab, 16);
    for (UINT i = 0; i < nFiles; ++i) {
      const UINT nOffset = Get32(cab, at + 4), nFolder = Get16(cab, at + 8);
      if (nOffset > 0) { EXPECT_LT(sizeAt(nFolder, nOffset), kThreshold) << "file " << i; }
      if (nOffset == 0 && i > 0) {
        uint64_t nInput = 0;
        for (const auto& b : blocks[nFolder - 1]) nInput += b.second;
        EXPECT_GE(sizeAt(nFolder - 1, nInput), kThreshold) << "file " << i;
      }
      at += 16;
      while (cab[at] != 0) ++at;
      ++at;
    }
    ASSERT_TRUE(ReadCabinet(dir, dir.Posix(), "out.cab"));
    for (size_t i = 0; i < c.nFiles; ++i) EXPECT_TRUE(g_out["f" + std::to_string(i)].data == files[i]) << i;
  }
}

// LZX blocks are still being parsed when a file ends: the folder is weighed with their
// input counted at the rate its written blocks packed at, so a folder ends close to the
// threshold, and never before its data could reach it.
TEST(Cabinet, LzxFoldersEndNearWhereTheirDataReachesTheThreshold) {
  const struct {
    const char* what;
    size_t nFiles, nSize;
    bool bNoise;
  } kCases[] = {
      {"text, packing to a fifth or less", 80, 300000, false},
      {"noise, packing to about its size", 20, 200000, true},
  };
  const uint64_t kThreshold = 900000;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> files;
    ASSERT_NO_FATAL_FAILURE(WriteNumberedFiles(dir, c.nFiles, TCOMP(tcompTYPE_LZX | 21 << 8), &files, [&](unsigned nSeed) {
      return c.bNoise ? Noise(c.nSize, nSeed) : Text(c.nSize, nSeed);
    }));
    const std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
    const UINT nFolders = Get16(cab, 26);
    ASSERT_GE(nFolders, 2u);
    const auto blocks = FolderBlocks(cab);
    for (UINT f = 0; f < nFolders; ++f) {
      uint64_t nData = 0;
      for (const auto& b : blocks[f]) nData += 8 + b.first;
      // No folder but the last ends before its data comes within a file of the
      // threshold, and none runs on more than two files past it.
      if (f + 1 < nFolders) { EXPECT_GE(nData + c.nSize, kThreshold) << "folder " << f; }
      EXPECT_LT(nData, kThreshold + 2 * c.nSize) << "folder " << f;
    }
    ASSERT_TRUE(ReadCabinet(dir, dir.Posix(), "out.cab"));
    for (size_t i = 0; i < c.nFiles; ++i) EXPECT_TRUE(g_out["f" + std::to_string(i)].data == files[i]) << i;
  }
}

TEST(Cabinet, NamesCp932CannotHoldAreStoredInUtf8WithTheFlag) {
  TempDir dir;
  {
    Writer w(dir);
    ASSERT_TRUE(w.Add({"日本語.txt", "sjis", tcompTYPE_NONE}));
    ASSERT_TRUE(w.Add({"café.txt", "utf8", tcompTYPE_NONE}));
    ASSERT_TRUE(w.Flush());
  }
  std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
  EXPECT_NE(std::string::npos, cab.find("\x93\xfa\x96\x7b\x8c\xea.txt"));
  EXPECT_NE(std::string::npos, cab.find("café.txt"));
  ASSERT_TRUE(ReadCabinet(dir, dir.Posix(), "out.cab"));
  EXPECT_EQ("sjis", g_out["日本語.txt"].data);
  EXPECT_EQ("utf8", g_out["café.txt"].data);
  EXPECT_EQ(0x20, g_out["日本語.txt"].attribs);
  EXPECT_EQ(0x20 | _A_NAME_IS_UTF, g_out["café.txt"].attribs);
}

TEST(Cabinet, WriterErrorsCarryTheirCodes) {
  TempDir dir;
  Writer w(dir);
  struct Case {
    const char* what;
    TCOMP type;
    bool bMissing;
    int nOper;
  } cases[] = {
      {"quantum is not written", tcompTYPE_QUANTUM, false, FCIERR_BAD_COMPR_TYPE},
      {"LZX window too small", TCOMP(tcompTYPE_LZX | 14 << 8), false, FCIERR_BAD_COMPR_TYPE},
      {"LZX window too large", TCOMP(tcompTYPE_LZX | 22 << 8), false, FCIERR_BAD_COMPR_TYPE},
      {"missing source", tcompTYPE_MSZIP, true, FCIERR_OPEN_SRC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.erf = ERF{};
    BOOL ok = c.bMissing ? w.AddFrom(dir.PosixPath("no such file"), "x", c.type) : w.Add({"x", "data", c.type});
    EXPECT_FALSE(ok);
    EXPECT_EQ(c.nOper, w.erf.erfOper);
    EXPECT_TRUE(w.erf.fError);
  }
  // The layer has no LZX encoder of its own: without the caller's, LZX files are refused.
  w.SetLzxEncoder(nullptr);
  w.erf = ERF{};
  EXPECT_FALSE(w.Add({"x", "data", TCOMP(tcompTYPE_LZX | 15 << 8)}));
  EXPECT_EQ(FCIERR_BAD_COMPR_TYPE, w.erf.erfOper);
}

// An LZX frame larger than a data block may hold: the folder fails, never a cabinet
// that no reader takes.
class OversizedFrames : public CFciLzxEncoder {
public:
  bool Begin(int, CFciLzxSink* pSink, CWorkerPool*) override {
    m_pSink = pSink;
    return true;
  }
  bool Write(const void*, size_t) override { return true; }
  bool Settle() override { return true; }
  bool Finish() override {
    const std::string frame(32768 + 6144 + 2, '\0');
    return m_pSink->PutFrame(reinterpret_cast<const BYTE*>(frame.data()), frame.size(), 100);
  }

private:
  CFciLzxSink* m_pSink = nullptr;
};

TEST(Cabinet, AFrameLargerThanADataBlockHoldsFailsTheCabinet) {
  TempDir dir;
  Writer w(dir);
  OversizedFrames encoder;
  w.SetLzxEncoder(&encoder);
  ASSERT_TRUE(w.Add({"x", std::string(100, 'x'), TCOMP(tcompTYPE_LZX | 21 << 8)}));
  EXPECT_FALSE(w.Flush());
  EXPECT_EQ(FCIERR_MCI_FAIL, w.erf.erfOper);
}

// The flush copies the folders' data behind the headers and tells how far it is; the
// caller's stop ends it there, and the cabinet is failed, for the caller to remove.
TEST(Cabinet, AStopWhileTheFlushCopiesTheFoldersFailsTheCabinet) {
  TempDir dir;
  {
    Writer w(dir);
    ASSERT_TRUE(w.Add({"a.bin", Noise(300000, 8), tcompTYPE_NONE}));
    g_nFolderCopied = 0;
    g_nStopFlushAfter = 100000;
    EXPECT_FALSE(w.Flush());
    g_nStopFlushAfter = ULONG(-1);
    EXPECT_EQ(FCIERR_USER_ABORT, w.erf.erfOper);
    EXPECT_GT(g_nFolderCopied, 100000u);
    EXPECT_LT(g_nFolderCopied, 300000u);
  }
  EXPECT_LT(ReadFileBytes(dir.PosixPath("out.cab")).size(), 300000u);
  // The work files go with the cabinet calls all the same.
  for (const auto& file : bftest::FileTree(dir.Posix())) EXPECT_NE(0u, file.first.rfind("tmp", 0)) << file.first;
}

// A cabinet holds a name of at most 255 bytes as stored: a longer one is refused before
// its source is read, and the cabinet goes on.
TEST(Cabinet, ANameOf256BytesIsRefusedAndTheCabinetGoesOn) {
  TempDir dir;
  {
    Writer w(dir);
    ASSERT_TRUE(w.Add({std::string(255, 'a'), "255", tcompTYPE_MSZIP}));
    EXPECT_FALSE(w.Add({std::string(256, 'b'), "256", tcompTYPE_MSZIP}));
    EXPECT_EQ(FCIERR_CAB_FORMAT_LIMIT, w.erf.erfOper);
    // Counted as stored, in code page 932: two bytes for each of these three-byte characters.
    std::string kana;
    for (int i = 0; i < 127; ++i) kana += "あ";
    ASSERT_TRUE(w.Add({kana + "a", "kana", tcompTYPE_MSZIP}));
    EXPECT_FALSE(w.Add({kana + "あ", "x", tcompTYPE_MSZIP}));
    ASSERT_TRUE(w.Add({"after.txt", "after", tcompTYPE_MSZIP}));
    ASSERT_TRUE(w.Flush());
  }
  ASSERT_TRUE(ReadCabinet(dir, dir.Posix(), "out.cab"));
  EXPECT_EQ(3u, g_out.size());
  EXPECT_EQ("255", g_out[std::string(255, 'a')].data);
  std::string kana;
  for (int i = 0; i < 127; ++i) kana += "あ";
  EXPECT_EQ("kana", g_out[kana + "a"].data);
  EXPECT_EQ("after", g_out["after.txt"].data);
}

TEST(Cabinet, TheFileCountNeverWrapsPast65535) {
  TempDir dir;
  Writer w(dir);
  std::string src = dir.PosixPath("empty");
  WriteFileBytes(src, "");
  for (int i = 0; i < 65535; ++i) ASSERT_TRUE(w.AddFrom(src, "e" + std::to_string(i), tcompTYPE_NONE)) << i;
  EXPECT_FALSE(w.AddFrom(src, "one too many", tcompTYPE_NONE));
  EXPECT_EQ(FCIERR_CAB_FORMAT_LIMIT, w.erf.erfOper);
  ASSERT_TRUE(w.Flush());
  std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
  EXPECT_EQ(65535u, Get16(cab, 28));
}

TEST(Cabinet, ACabinetBehindOtherBytesReadsThroughTheCallersOffset) {
  TempDir dir;
  {
    Writer w(dir);
    ASSERT_TRUE(w.Add({"a.txt", Text(100000, 8), TCOMP(tcompTYPE_LZX | 18 << 8)}));
    ASSERT_TRUE(w.Flush());
  }
  std::string stub = "MZ" + std::string(45054, '\x90');
  WriteFileBytes(dir.PosixPath("sfx.exe"), stub + ReadFileBytes(dir.PosixPath("out.cab")));
  g_nCabOffset = long(stub.size());
  BOOL ok = ReadCabinet(dir, dir.Posix(), "sfx.exe");
  g_nCabOffset = 0;
  ASSERT_TRUE(ok);
  EXPECT_EQ(Text(100000, 8), g_out["a.txt"].data);

  ERF erf{};
  HFDI h = FDICreate(Alloc, Free, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &erf);
  int fd = ::open(dir.PosixPath("sfx.exe").c_str(), O_RDONLY);
  FDICABINETINFO info{};
  EXPECT_FALSE(FDIIsCabinet(h, fd, &info));
  ::lseek(fd, long(stub.size()), SEEK_SET);
  EXPECT_TRUE(FDIIsCabinet(h, fd, &info));
  EXPECT_EQ(1, info.cFiles);
  EXPECT_EQ(long(ReadFileBytes(dir.PosixPath("out.cab")).size()), info.cbCabinet);
  ::close(fd);
  FDIDestroy(h);
}

TEST(Cabinet, ADamagedFileIsReportedAndTheWalkGoesOn) {
  TempDir dir;
  {
    Writer w(dir);
    ASSERT_TRUE(w.Add({"bad.txt", Text(50000, 9), tcompTYPE_MSZIP}));
    ASSERT_TRUE(w.Add({"good.txt", Text(50000, 10), tcompTYPE_NONE}));
    ASSERT_TRUE(w.Flush());
  }
  std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
  // The first data block of the first folder: its checksum no longer matches.
  size_t data = BYTE(cab[36]) | BYTE(cab[37]) << 8 | BYTE(cab[38]) << 16;
  cab[data + 20] ^= 0x55;
  WriteFileBytes(dir.PosixPath("out.cab"), cab);
  ERF erf{};
  EXPECT_FALSE(ReadCabinet(dir, dir.Posix(), "out.cab", &erf));
  EXPECT_EQ(FDIERROR_CORRUPT_CABINET, erf.erfOper);
  EXPECT_EQ(FDIERROR_CORRUPT_CABINET, g_out["bad.txt"].fdie);
  EXPECT_EQ(FDIERROR_NONE, g_out["good.txt"].fdie);
  EXPECT_EQ(Text(50000, 10), g_out["good.txt"].data);
}

// No checksum covers the file records: what shows their damage is that they no longer
// agree with the folders' data. The walk still writes what it can, then fails.
TEST(Cabinet, FileRecordsThatDisagreeWithTheirFoldersFailTheWalk) {
  TempDir dir;
  {
    Writer w(dir);
    ASSERT_TRUE(w.Add({"a.txt", Text(70000, 11), tcompTYPE_MSZIP}));
    ASSERT_TRUE(w.Add({"empty", "", tcompTYPE_MSZIP}));
    ASSERT_TRUE(w.Add({"b.txt", Text(300, 12), tcompTYPE_MSZIP}));
    ASSERT_TRUE(w.Add({"c.txt", Text(200, 13), tcompTYPE_NONE}));
    ASSERT_TRUE(w.Flush());
  }
  const std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
  const size_t nFiles = Get16(cab, 16);
  // Each record is 16 bytes and a name: a.txt, empty, b.txt, c.txt.
  const size_t nB = nFiles + 2 * 16 + 6 + 6, nC = nB + 16 + 6;
  auto agree = [](const std::string& bytes) {
    return cabformat::TablesAgree(
        [&](uint64_t at, void* p, size_t n) {
          if (at > bytes.size()) return size_t(0);
          n = std::min<size_t>(n, bytes.size() - at);
          std::memcpy(p, bytes.data() + at, n);
          return n;
        },
        bytes.size());
  };
  EXPECT_TRUE(agree(cab));
  struct Case {
    const char* what;
    size_t at;
    int delta;
  } cases[] = {
      {"a file the count leaves out", 28, -1},
      {"a size one less", nB, -1},
      {"a size one more", nB, +1},
      {"a size running into the next file", nFiles, +1},
      {"an offset back into the file before", nB + 4, -1},
      {"an offset moved", nB + 4, +1},
      {"the last file of the last folder one byte short", nC, -1},
      {"a file moved to the other folder", nB + 8, +1},
      {"a folder index past the folders", nC + 8, +1},
      {"the last name running into the data", nC + 16 + 5, +1},
      {"an empty file past its folder's end", nB - 22 + 6, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = cab;
    bytes[c.at] = char(BYTE(bytes[c.at]) + c.delta);
    EXPECT_FALSE(agree(bytes));
    WriteFileBytes(dir.PosixPath("bad.cab"), bytes);
    ERF erf{};
    EXPECT_FALSE(ReadCabinet(dir, dir.Posix(), "bad.cab", &erf));
  }
}

// A data block that says the next cabinet goes on with it, in a cabinet with no next:
// its file and the one after it in the folder are damaged, and the walk ends whole.
// The reader weighs the tables of a cabinet whose records run over many kilobytes
// through a window it moves along them: a record past the first window is still seen.
TEST(Cabinet, FileRecordsFarIntoALongTableAreCheckedToo) {
  TempDir dir;
  const int kFiles = 1000;
  const std::string kLongName(48, 'n');
  {
    Writer w(dir);
    const std::string src = dir.PosixPath("source");
    WriteFileBytes(src, Text(100, 1));
    for (int i = 0; i < kFiles; ++i)
      ASSERT_TRUE(w.AddFrom(src, kLongName + std::to_string(10000 + i), tcompTYPE_MSZIP));
    ASSERT_TRUE(w.Flush());
  }
  const std::string cab = ReadFileBytes(dir.PosixPath("out.cab"));
  ASSERT_TRUE(ReadCabinet(dir, dir.Posix(), "out.cab"));
  EXPECT_EQ(size_t(kFiles), g_out.size());
  // The records are 16 bytes and names of 54: the last one's size one more.
  const size_t nLast = Get32(cab, 16) + size_t(kFiles - 1) * (16 + 54);
  ASSERT_GT(nLast, 3 * 16384u);
  std::string bytes = cab;
  bytes[nLast] = char(BYTE(bytes[nLast]) + 1);
  WriteFileBytes(dir.PosixPath("bad.cab"), bytes);
  ERF erf{};
  EXPECT_FALSE(ReadCabinet(dir, dir.Posix(), "bad.cab", &erf));
  EXPECT_EQ(FDIERROR_CORRUPT_CABINET, erf.erfOper);
}

TEST(Cabinet, ABlockGoingOnInANextCabinetThatIsNotThereIsDamage) {
  TempDir dir;
  ERF erf{};
  EXPECT_FALSE(ReadCabinet(dir, bftest::FixturePath("cab"), "fuzz-split-block-without-next.cab", &erf));
  EXPECT_EQ(FDIERROR_CORRUPT_CABINET, erf.erfOper);
  ASSERT_EQ(2u, g_out.size());
  for (auto& [name, x] : g_out) EXPECT_EQ(FDIERROR_CORRUPT_CABINET, x.fdie) << name;
}

// A set whose next cabinet is one it holds already (the second volume naming the first,
// a fuzzed cabinet naming a copy of itself) would be opened and joined for ever: the
// walk stops at the cabinet it meets again, and what goes on past it is damage.
TEST(Cabinet, ASetThatComesBackToACabinetItHoldsEndsThere) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written from, written as
  };
  const std::string pt2 = bftest::ReadFileBytes(bftest::FixturePath("cab/cabd_multi_basic_pt2.cab"));
  const Case cases[] = {
      {"cabd_multi_basic_pt1.cab", {{"cabd_multi_basic_pt1.cab", ""}, {"", "cabd_multi_basic_pt2.cab"}}},
      {"copies.cab",
       {{"fuzz-set-joined-to-copies-of-itself.cab", "copies.cab"},
        {"fuzz-set-joined-to-copies-of-itself.cab", "basic multipart test part "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [from, as] : c.files) {
      if (from.empty()) {
        // The second volume names the first as its next.
        std::string bytes = pt2;
        const size_t at = bytes.find("cabd_multi_basic_pt3.cab");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 24, "cabd_multi_basic_pt1.cab");
        WriteFileBytes(dir.PosixPath(as), bytes);
      } else {
        WriteFileBytes(dir.PosixPath(as.empty() ? from : as), ReadFileBytes(bftest::FixturePath("cab/" + from)));
      }
    }
    ERF erf{};
    EXPECT_FALSE(ReadCabinet(dir, dir.Posix(), c.name, &erf));
    EXPECT_LE(g_nextCabinets.size(), 2u);
    for (auto& [name, x] : g_out) EXPECT_NE(FDIERROR_NONE, x.fdie) << name << " goes on past the set's end";
  }
}

TEST(Cabinet, NotACabinetFailsWithItsCode) {
  TempDir dir;
  WriteFileBytes(dir.PosixPath("x.cab"), "MSCX not a cabinet at all, just some bytes ......");
  ERF erf{};
  EXPECT_FALSE(ReadCabinet(dir, dir.Posix(), "x.cab", &erf));
  EXPECT_EQ(FDIERROR_NOT_A_CABINET, erf.erfOper);
  EXPECT_FALSE(ReadCabinet(dir, dir.Posix(), "missing.cab", &erf));
  EXPECT_EQ(FDIERROR_CABINET_NOT_FOUND, erf.erfOper);
}

TEST(Cabinet, AVolumeSetIsWalkedThroughTheNextCabinetNotification) {
  std::string fixtures = bftest::FixturePath("cab");
  TempDir dir;
  ASSERT_TRUE(ReadCabinet(dir, fixtures, "cabd_multi_basic_pt1.cab"));
  EXPECT_EQ((std::vector<std::string>{"cabd_multi_basic_pt2.cab", "cabd_multi_basic_pt3.cab", "cabd_multi_basic_pt4.cab",
                                      "cabd_multi_basic_pt5.cab"}),
            g_nextCabinets);
  size_t nFiles = g_out.size();
  EXPECT_GT(nFiles, 1u);
  for (auto& [name, x] : g_out) EXPECT_EQ(FDIERROR_NONE, x.fdie) << name;

  // Refused at once: the files that need the next volume are not whole.
  g_refuseNext = true;
  BOOL ok = ReadCabinet(dir, fixtures, "cabd_multi_basic_pt1.cab");
  g_refuseNext = false;
  EXPECT_FALSE(ok);
  EXPECT_EQ(1u, g_nextCabinets.size());
  EXPECT_LT(g_out.size(), nFiles);
}

}  // namespace
