// The output of the TAR family and of the GZ and BZ2 writers: bytes go to the
// output file as they are, through a gzip stream or through a bzip2 stream.
//
// The file is written under a temporary name and takes its final name only in
// Finish, so an existing file of that name is untouched until the new one is
// whole. Every write is checked, and a failed or abandoned output is removed.
#pragma once

#include <afx.h>

#include <memory>

#include "CompressFrame.h"

namespace writer {

class CStreamOutput {
public:
  enum Kind { kPlain, kGzip, kBzip2 };

  CStreamOutput();
  ~CStreamOutput();
  CStreamOutput(const CStreamOutput&) = delete;
  CStreamOutput& operator=(const CStreamOutput&) = delete;

  // nLevel: the gzip level 0-9 or the bzip2 block size 1-9 (100 KB units).
  BOOL Create(const CString& strFinalPath, Kind kind, int nLevel);
  BOOL Write(const void* pData, DWORD nLength);
  // Writes nCount zero bytes.
  BOOL WriteZeros(DWORD nCount);
  BOOL IsOpen() const;
  // The bytes of the output file so far (what a plain output skips as a hole
  // counts too).
  ULONGLONG OutputSize() const;
  // Ends the stream, puts the modification time into a gzip header and gives
  // the file its final name; on failure the file is removed.
  BOOL Finish(DWORD nGzipTime);
  // Removes the output; FALSE when it could not be removed.
  BOOL Discard();

private:
  struct Stream;
  BOOL Flush();
  BOOL Put(const void* pData, DWORD nLength);
  BOOL Compress(const void* pData, DWORD nLength, BOOL bFinish);
  void EndStream();

  COutputFile m_file;
  std::unique_ptr<Stream> m_pStream;
};

// Seconds since 1970 of a file's or folder's modification, as the headers of
// TAR and gzip carry them; the current time when it cannot be read.
ULONGLONG UnixTimeOf(const CString& strPath);
// The same of a file open: one look at what is open rather than a walk of its path.
ULONGLONG UnixTimeOf(HANDLE hFile);
ULONGLONG UnixNow();

}  // namespace writer
