// The walk over a TAR archive's headers, front to back through a read function:
// GNU long-name and long-link records and pax extended headers are applied to the
// entry they describe, and the ustar name prefix is joined to the name. A sparse
// member (old GNU, or pax forms 0.0, 0.1 and 1.0) is given under its real name and
// size, its holes read as zeros.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "TarHeader.h"
#include "TarSparse.h"

struct TarEntry {
  // kBadSparse: a sparse member whose map does not hold together, or of a form the
  // walk does not know; its data is passed over.
  enum Kind { kFile, kFolder, kSymbolicLink, kHardLink, kOther, kBadSparse };
  Kind nKind = kFile;
  std::string strName;  // UTF-8, '/' between levels; a folder's ends with '/'
  std::string strLink;  // a link's target
  uint64_t nSize = 0;   // a sparse file's real size
  uint32_t nMode = 0;
  uint32_t nTime = 0;   // Unix seconds
};

class CTarWalk {
public:
  // Bytes read into the buffer; fewer than asked only at the end of the input.
  typedef std::function<size_t(unsigned char*, size_t)> ReadFunction;
  // Passes over bytes of the input without reading them (a file's position moved);
  // FALSE where the input ends first.
  typedef std::function<bool(uint64_t)> SkipFunction;
  enum Step { kEntry, kEnd, kDamaged };

  // Without skip, what the walk passes over is read.
  explicit CTarWalk(ReadFunction read, SkipFunction skip = nullptr);

  // The next entry, its data not yet read; whatever is left of the previous entry's
  // data is passed over first. kEnd at a zero block or where the input ends in a
  // header's place; kDamaged at a header that fails its checksum, is cut short, or
  // follows data or a record cut short.
  Step Next(TarEntry& entry);
  // The current entry's data: at most what is left of it, fewer bytes only when the
  // input is cut short. A sparse file's holes come as zeros.
  size_t ReadData(unsigned char* pBuffer, size_t nLength);
  uint64_t DataLeft() const { return m_nSize - m_nPos; }
  // Passes over the hole that lies ahead of a sparse file's next data, for writers
  // that leave holes as holes; its length, 0 where data comes next.
  uint64_t SkipHole();
  // The bytes of the data region the walk stands in (all that is left of a plain
  // file), for the same writers: a read of no more than that stops before a hole.
  uint64_t DataAhead();
  // nBytes of the data ahead (no more than DataAhead) that the caller took from the
  // input itself.
  void DataTaken(size_t nBytes) {
    m_nDataLeft -= nBytes;
    m_nPos += nBytes;
  }
  // Whether the input ended inside an entry's data.
  bool IsCut() const { return m_bCut; }

private:
  bool ReadBlock(size_t* pRead);
  bool Skip(uint64_t nBytes);
  bool ReadRecord(uint64_t nSize, std::string* pData);
  size_t ReadStored(unsigned char* pBuffer, size_t nLength);
  // Reads a pax extended header of nSize bytes, keeping what its records say of the
  // entry that follows; FALSE where it is cut or a value the walk uses is too long.
  bool ReadPax(uint64_t nSize);
  void ApplyPaxRecord(const std::string& strKey, const std::string& strValue);
  void ApplySparseRecord(const std::string& strKey, const std::string& strValue);
  Step ReadSparseMap(const TarHeader& header, uint64_t nStored, TarEntry& entry);
  const tarfmt::SparseRegion* RegionAhead();

  ReadFunction m_read;
  SkipFunction m_skip;
  // The current entry's data: its stored bytes lie in the regions, in order, of a
  // file of m_nSize bytes; a plain file is one region.
  tarfmt::SparseMap m_regions;
  size_t m_nRegion;
  uint64_t m_nSize;
  uint64_t m_nPos;
  uint64_t m_nDataLeft;  // stored bytes not yet read
  uint64_t m_nPadding;
  bool m_bCut;
  unsigned char m_block[tarfmt::kBlockSize];

  // What the records before a header said about it.
  std::string m_strLongName;
  std::string m_strLongLink;
  std::string m_strPaxPath;
  std::string m_strPaxLink;
  uint64_t m_nPaxSize;
  bool m_bPaxSize;
  // What GNU.sparse records said.
  enum SparseForm { kNotSparse, kSparseInRecords, kSparseInData, kSparseUnknown };
  SparseForm m_nSparseForm;
  bool m_bSparseBad;
  tarfmt::SparseMap m_sparseMap;
  uint64_t m_nSparseSize;
  bool m_bSparseSize;
  std::string m_strSparseName;
  uint64_t m_nSparseMajor;
  uint64_t m_nSparseMinor;
  bool m_bSparseVersion;
};
