// The walk over a TAR archive's headers, front to back through a read function:
// GNU long-name and long-link records and pax extended headers are applied to the
// entry they describe, and the ustar name prefix is joined to the name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "TarHeader.h"

struct TarEntry {
  enum Kind { kFile, kFolder, kSymbolicLink, kHardLink, kOther };
  Kind nKind = kFile;
  std::string strName;  // UTF-8, '/' between levels; a folder's ends with '/'
  std::string strLink;  // a link's target
  uint64_t nSize = 0;
  uint32_t nMode = 0;
  uint32_t nTime = 0;   // Unix seconds
};

class CTarWalk {
public:
  // Bytes read into the buffer; fewer than asked only at the end of the input.
  typedef std::function<size_t(unsigned char*, size_t)> ReadFunction;
  enum Step { kEntry, kEnd, kDamaged };

  explicit CTarWalk(ReadFunction read);

  // The next entry, its data not yet read; whatever is left of the previous entry's
  // data is passed over first. kEnd at a zero block or where the input ends between
  // entries; kDamaged at a header that fails its checksum or a cut record.
  Step Next(TarEntry& entry);
  // The current entry's data: at most what is left of it, fewer bytes only when the
  // input is cut short.
  size_t ReadData(unsigned char* pBuffer, size_t nLength);
  uint64_t DataLeft() const { return m_nDataLeft; }
  // Whether the input ended inside an entry's data.
  bool IsCut() const { return m_bCut; }

private:
  bool ReadBlock(size_t* pRead);
  bool Skip(uint64_t nBytes);
  bool ReadRecord(uint64_t nSize, std::string* pData);
  void ApplyPax(const std::string& strRecords);

  ReadFunction m_read;
  uint64_t m_nDataLeft;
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
};
