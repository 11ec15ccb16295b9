// The byte streams the LHA decoder works through, so that it reads and writes no file of
// its own: the archive reader hands it the archive positioned at an entry's packed data and
// the file being extracted, tests hand it memory.
#pragma once

#include <win/base.h>

class CLhaInStream {
public:
  virtual ~CLhaInStream() {}
  // The bytes placed in pBuffer, at most nLength; 0 at the end of the data (below 0, a read
  // error, ends it too). A short count is not the end: the decoder asks again.
  virtual int Read(BYTE* pBuffer, int nLength) = 0;
};

class CLhaOutStream {
public:
  virtual ~CLhaOutStream() {}
  // The bytes written; fewer than nLength stops the decoding.
  virtual int Write(const BYTE* pBuffer, int nLength) = 0;
};
