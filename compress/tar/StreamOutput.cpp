/*
 * Writes one output file as raw bytes, as a gzip stream from the parallel deflate encoder, or as a
 * bzip2 stream, and also turns file times into seconds since 1970. Create must come first and
 * Finish or Discard last. Write and WriteZeros pass through Put. Plain bytes are copied into the
 * Stream's buffer, while compressed data goes to an encoder that is handed the Stream as its
 * CEncodeBuffer. Either way Flush sends the buffer to the COutputFile, but a plain buffer of only
 * zeros is held back as a hole.
 */
#include "StreamOutput.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "Bzip2Encoder.h"
#include "ParallelDeflateEncoder.h"
#include "GzipStream.h"

namespace writer {

namespace {

// Large enough that the compressors and the file see few calls per megabyte.
constexpr DWORD kBufferSize = 256 * 1024;
// Seconds between 1601 and 1970, in the 100-nanosecond ticks of a FILETIME.
constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ull;
constexpr ULONGLONG kTicksPerSecond = 10000000ull;

// Empty input counts as all zero. Whole eight-byte words are tested through memcpy, so p needs no
// alignment, and the rest byte by byte: n = 13 is one word and five bytes.
bool AllZero(const BYTE* p, size_t n) {
  for (; n >= sizeof(ULONGLONG); p += sizeof(ULONGLONG), n -= sizeof(ULONGLONG)) {
    ULONGLONG w;
    memcpy(&w, p, sizeof w);
    if (w) return false;
  }
  for (; n; ++p, --n)
    if (*p) return false;
  return true;
}

}  // namespace

// A clock before 1970, or a failed time() returning -1, gives 0.
ULONGLONG UnixNow() {
  const time_t now = time(NULL);
  return now > 0 ? static_cast<ULONGLONG>(now) : 0;
}

namespace {

// Times at or before 1970 give 0; one second after it is kUnixEpochTicks + 10000000 ticks, giving
// 1.
ULONGLONG UnixTimeOfTicks(const FILETIME& ft) {
  const ULONGLONG nTicks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return nTicks > kUnixEpochTicks ? (nTicks - kUnixEpochTicks) / kTicksPerSecond : 0;
}

}  // namespace

ULONGLONG UnixTimeOf(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return UnixNow();
  return UnixTimeOfTicks(data.ftLastWriteTime);
}

ULONGLONG UnixTimeOf(HANDLE hFile) {
  FILETIME ftWrite;
  if (!::GetFileTime(hFile, NULL, NULL, &ftWrite)) return UnixNow();
  return UnixTimeOfTicks(ftWrite);
}

// m_pData points into the vector, which is never resized, so the pointer stays valid for the
// Stream's life.
struct CStreamOutput::Stream : CEncodeBuffer {
  explicit Stream(CStreamOutput& owner) : owner(owner) {
    m_pData = buffer.data();
    m_nSize = buffer.size();
  }
  bool Flush() override { return owner.Flush(); }

  CStreamOutput& owner;
  Kind kind = kPlain;
  CParallelDeflateEncoder deflate;
  CBzip2Encoder bzip2;
  std::vector<BYTE> buffer = std::vector<BYTE>(kBufferSize);
  int nLevel = 0;  // of a gzip stream, for its header
  // Uncompressed bytes passed to Write; Finish puts its low 32 bits into the gzip trailer.
  ULONGLONG nInput = 0;
  // Zero bytes of a plain output not written yet: they become a hole when
  // something follows them or the file ends.
  ULONGLONG nHole = 0;
};

CStreamOutput::CStreamOutput() {}

CStreamOutput::~CStreamOutput() { Discard(); }

BOOL CStreamOutput::IsOpen() const { return m_pStream && m_file.IsOpen(); }

// m_nFill and nHole are bytes not yet in the file; nHole stays 0 unless the output is plain.
ULONGLONG CStreamOutput::OutputSize() const {
  if (!m_pStream) return m_file.Position();
  return m_file.Position() + m_pStream->nHole + m_pStream->m_nFill;
}

// Calls Discard first, so any earlier output is removed; each failure below removes the new file
// too.
BOOL CStreamOutput::Create(const CString& strFinalPath, Kind kind, int nLevel) {
  Discard();
  if (!m_file.Create(strFinalPath)) return FALSE;
  m_pStream.reset(new Stream(*this));
  Stream& s = *m_pStream;
  s.kind = kind;
  if (kind == kGzip) {
    s.nLevel = std::clamp(nLevel, 0, 9);
    // The header is ours, so that it carries the time asked for; the time is
    // set at the end.
    BYTE header[gzipfmt::kFixedHeaderSize];
    // A placeholder header with time 0 keeps its bytes ahead of the deflate data; Finish rewrites
    // it at offset 0.
    gzipfmt::BuildHeader(s.nLevel, 0, header);
    if (s.deflate.Begin(s.nLevel) != kEncodeOk) {
      Discard();
      return FALSE;
    }
    if (!m_file.Write(header, sizeof header)) {
      Discard();
      return FALSE;
    }
  } else if (kind == kBzip2) {
    // The block size is clamped, so 0 becomes 1 and 12 becomes 9.
    if (s.bzip2.Begin(std::clamp(nLevel, 1, 9)) != kEncodeOk) {
      Discard();
      return FALSE;
    }
  }
  return TRUE;
}

// Writes the filled part of the buffer; a plain run of zeros is only counted.
BOOL CStreamOutput::Flush() {
  // The fill is cleared before writing, so a failed write leaves no stale fill. Only whole buffers
  // are tested: a full buffer of zeros adds 262144 to nHole, but a buffer with any nonzero byte is
  // written whole. Before such a write, the file is first extended by the pending hole.
  Stream& s = *m_pStream;
  if (s.m_nFill == 0) return TRUE;
  const DWORD nFill = static_cast<DWORD>(s.m_nFill);
  s.m_nFill = 0;
  if (s.kind == kPlain) {
    if (AllZero(s.buffer.data(), nFill)) {
      s.nHole += nFill;
      return TRUE;
    }
    if (s.nHole && !m_file.TruncateTo(m_file.Position() + s.nHole)) return FALSE;
    s.nHole = 0;
  }
  return m_file.Write(s.buffer.data(), nFill);
}

BOOL CStreamOutput::Compress(const void* pData, DWORD nLength, BOOL bFinish) {
  Stream& s = *m_pStream;
  EncodeResult result;
  if (s.kind == kGzip)
    result = bFinish ? s.deflate.Finish(s) : s.deflate.Write(pData, nLength, s);
  else
    result = bFinish ? s.bzip2.Finish(s) : s.bzip2.Write(pData, nLength, s);
  return result == kEncodeOk;
}

BOOL CStreamOutput::Put(const void* pData, DWORD nLength) {
  Stream& s = *m_pStream;
  // Compressed data skips the buffer copy; the encoder fills the buffer itself.
  if (s.kind != kPlain) return Compress(pData, nLength, FALSE);
  const BYTE* p = static_cast<const BYTE*>(pData);
  while (nLength) {
    // With 200 KB filled and 100 KB given, 56 KB go in, the buffer is flushed, and the other 44 KB
    // start the next buffer.
    const DWORD nPart = std::min(nLength, static_cast<DWORD>(kBufferSize - s.m_nFill));
    memcpy(s.buffer.data() + s.m_nFill, p, nPart);
    s.m_nFill += nPart;
    p += nPart;
    nLength -= nPart;
    if (s.m_nFill == kBufferSize && !Flush()) return FALSE;
  }
  return TRUE;
}

BOOL CStreamOutput::Write(const void* pData, DWORD nLength) {
  if (!IsOpen()) return FALSE;
  if (nLength == 0) return TRUE;
  Stream& s = *m_pStream;
  // Counted before Put, so bytes from a failed write still count.
  s.nInput += nLength;
  return Put(pData, nLength);
}

BOOL CStreamOutput::WriteZeros(DWORD nCount) {
  static const BYTE kZeros[4096] = {};
  while (nCount) {
    const DWORD nPart = std::min<DWORD>(nCount, sizeof kZeros);
    // Going through Write counts the zeros in nInput, and plain zeros can become a hole.
    if (!Write(kZeros, nPart)) return FALSE;
    nCount -= nPart;
  }
  return TRUE;
}

void CStreamOutput::EndStream() {
  if (!m_pStream) return;
  m_pStream->deflate.End();
  m_pStream->bzip2.End();
}

BOOL CStreamOutput::Finish(DWORD nGzipTime) {
  if (!IsOpen()) return FALSE;
  Stream& s = *m_pStream;
  // The order matters: the encoder drains into the buffer, the buffer is flushed, a trailing hole
  // extends the file, and only then do the gzip trailer and final header go in.
  BOOL bDone = s.kind == kPlain || Compress(NULL, 0, TRUE);
  EndStream();
  if (bDone) bDone = Flush();
  if (bDone && s.kind == kPlain && s.nHole) {
    bDone = m_file.TruncateTo(m_file.Position() + s.nHole);
    s.nHole = 0;
  }
  if (bDone && s.kind == kGzip) {
    BYTE trailer[gzipfmt::kTrailerSize], header[gzipfmt::kFixedHeaderSize];
    // The encoder's workers took the CRC-32 beside the compression.
    gzipfmt::BuildTrailer(s.deflate.GetCrc32(), static_cast<uint32_t>(s.nInput), trailer);
    gzipfmt::BuildHeader(s.nLevel, nGzipTime, header);
    bDone = m_file.Write(trailer, sizeof trailer) && m_file.WriteAt(0, header, sizeof header);
  }
  // The Stream is gone before Commit, so any failure reaches Discard with no encoder left.
  m_pStream.reset();
  if (bDone && m_file.Commit()) return TRUE;
  m_file.Discard();
  return FALSE;
}

BOOL CStreamOutput::Discard() {
  EndStream();
  m_pStream.reset();
  return m_file.Discard();
}

}  // namespace writer
