#include "cabtable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cabformat.h"

namespace cabformat {

namespace {

const unsigned FLAG_PREV = 1, FLAG_NEXT = 2, FLAG_RESERVE = 4;
const unsigned CONTINUED = 0xFFFD;  // this and the two above: a folder of another cabinet

class Reader {
public:
  Reader(const ReadAt& read, uint64_t nLength) : m_read(read), m_nLength(nLength) {}
  bool Bytes(uint64_t at, void* p, size_t n) { return at <= m_nLength && n <= m_nLength - at && m_read(at, p, n) == n; }
  // A string of the header or a file's name: its end, past its NUL.
  bool SkipString(uint64_t& at) {
    uint8_t piece[64];
    for (uint64_t nStart = at; at - nStart < 256 + sizeof piece;) {
      const size_t n = size_t(std::min<uint64_t>(sizeof piece, m_nLength > at ? m_nLength - at : 0));
      if (n == 0 || !Bytes(at, piece, n)) return false;
      const uint8_t* end = std::find(piece, piece + n, 0);
      at += uint64_t(end - piece);
      if (end != piece + n) {
        ++at;
        return true;
      }
    }
    return false;
  }

private:
  const ReadAt& m_read;
  uint64_t m_nLength;
};

struct Folder {
  uint64_t nData = 0;      // the first data block
  unsigned nBlocks = 0;
  uint64_t nSize = 0;      // the data's bytes, from the blocks' headers
  bool bShared = false;    // goes on in the cabinet before or after
  std::vector<std::pair<uint64_t, uint64_t>> files;  // offset, length
};

}  // namespace

bool TablesAgree(const ReadAt& read, uint64_t nLength) {
  Reader in(read, nLength);
  uint8_t h[HEADER];
  if (!in.Bytes(0, h, HEADER)) return false;
  const unsigned nFolders = Get16(h + 26), nFiles = Get16(h + 28), nFlags = Get16(h + 30);
  uint64_t at = HEADER;
  unsigned nFolderReserve = 0, nDataReserve = 0;
  if (nFlags & FLAG_RESERVE) {
    uint8_t r[4];
    if (!in.Bytes(at, r, 4)) return false;
    nFolderReserve = r[2];
    nDataReserve = r[3];
    at += 4 + Get16(r);
  }
  for (unsigned nStrings = ((nFlags & FLAG_PREV) ? 2 : 0) + ((nFlags & FLAG_NEXT) ? 2 : 0); nStrings; --nStrings)
    if (!in.SkipString(at)) return false;

  std::vector<Folder> folders(nFolders);
  for (unsigned i = 0; i < nFolders; ++i, at += FOLDER + nFolderReserve) {
    uint8_t f[FOLDER];
    if (!in.Bytes(at, f, FOLDER)) return false;
    folders[i].nData = Get32(f);
    folders[i].nBlocks = Get16(f + 4);
  }
  if (nFolders > 0 && (nFlags & FLAG_PREV)) folders.front().bShared = true;
  if (nFolders > 0 && (nFlags & FLAG_NEXT)) folders.back().bShared = true;

  at = Get32(h + 16);
  for (unsigned i = 0; i < nFiles; ++i) {
    uint8_t f[FILE];
    if (!in.Bytes(at, f, FILE)) return false;
    at += FILE;
    if (!in.SkipString(at)) return false;
    const unsigned nFolder = Get16(f + 8);
    if (nFolder >= CONTINUED) continue;
    if (nFolder >= nFolders) return false;
    folders[nFolder].files.emplace_back(Get32(f + 4), Get32(f));
  }
  // The records come before the data they describe.
  for (const Folder& folder : folders)
    if (folder.nBlocks > 0 && folder.nData < at) return false;

  for (Folder& folder : folders) {
    if (folder.bShared) continue;
    uint64_t nBlock = folder.nData;
    for (unsigned b = 0; b < folder.nBlocks; ++b) {
      uint8_t d[DATA_HEADER];
      if (!in.Bytes(nBlock, d, DATA_HEADER)) return false;
      // A block of no output goes on in the next cabinet: never in a folder of its own.
      if (Get16(d + 6) == 0) return false;
      folder.nSize += Get16(d + 6);
      nBlock += DATA_HEADER + nDataReserve + Get16(d + 4);
    }
    std::sort(folder.files.begin(), folder.files.end());
    uint64_t nCovered = 0;
    std::pair<uint64_t, uint64_t> last(0, 0);
    for (const auto& file : folder.files) {
      if (file.second == 0) {
        if (file.first > folder.nSize) return false;
        continue;
      }
      if (file != last && file.first != nCovered) return false;
      nCovered = std::max(nCovered, file.first + file.second);
      last = file;
    }
    if (nCovered != folder.nSize) return false;
  }
  return true;
}

}  // namespace cabformat
