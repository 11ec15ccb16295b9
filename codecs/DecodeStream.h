// A decompressor reading from a byte source: the bytes it gives, and how its input
// ended. gzip and bzip2 files are read whole, every member or stream in turn, as
// gzip and bzip2 themselves do.
#pragma once

#include <cstddef>

#include "ByteSource.h"

class CDecodeStream {
public:
  enum Status {
    kReading,
    kEnded,        // every member ended well; anything after them is ignored, as by gzip
    kDamaged,      // cut short or not decodable
    kCheckFailed,  // decoded whole, but a member's check value does not match
  };

  virtual ~CDecodeStream() {}
  // Bytes decoded into the buffer; 0 once the stream has ended or failed.
  virtual size_t Read(unsigned char* pBuffer, size_t nLength) = 0;
  Status GetStatus() const { return m_nStatus; }
  // The caller now holds nBytes of memory of its own beside the stream (0 once it has
  // let go of them): a stream that keeps much in flight keeps that much less.
  virtual void SetCallerHolds(size_t nBytes) { (void)nBytes; }

protected:
  Status m_nStatus = kReading;
};
