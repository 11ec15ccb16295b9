// The decoders behind one archive, chosen by each entry's unpack version, with the
// state a solid archive carries from entry to entry: the window, the tables and the
// models of whichever method the stream uses.
#pragma once

#include <cstdint>
#include <memory>

#include "../ByteSource.h"
#include "RarEntry.h"
#include "RarOutput.h"

namespace rar {

class CUnpacker {
public:
  explicit CUnpacker(uint64_t nMaxDictionary);
  ~CUnpacker();
  CUnpacker(const CUnpacker&) = delete;
  CUnpacker& operator=(const CUnpacker&) = delete;

  // Whether an unpack version is one of ours.
  static bool Knows(unsigned nUnpVer);
  // Decodes one entry's packed data (not stored ones) into out, until its size is
  // reached or, when the size is not known, the stream says it ends. bSolid: the entry
  // goes on from the one decoded before it. Throws rar::Exception.
  void Unpack(const Entry& e, bool bSolid, CByteSource& in, COutput& out);

private:
  struct Impl;
  std::unique_ptr<Impl> m_p;
};

}  // namespace rar
