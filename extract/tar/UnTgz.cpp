/*
 * Reads a TAR archive inside a gzip stream. The fixed gzip header is checked first, and its method
 * is kept for the info text. For an extraction run, a read-ahead stream wraps the decoder and then
 * answers for the input position.
 */
#include "UnTgz.h"

#include "GzipStream.h"
#include "ReadAheadStream.h"

CUnTgz::CUnTgz() : CUnTar(kKindTgz), m_nMethod(0), m_pReadAhead(NULL) {}

BOOL CUnTgz::OpenInput(LPCTSTR lpszPath) {
  if (!m_input.Open(lpszPath)) return FALSE;
  unsigned char head[gzipfmt::kFixedHeaderSize];
  GzipHeader header;
  // A short file, a missing magic or an unparsable header refuses the archive before any decoder
  // is made.
  if (m_input.Read(head, sizeof(head)) < sizeof(head) || !gzipfmt::HasMagic(head, sizeof(head)) ||
      !gzipfmt::ParseHeader(head, sizeof(head), &header))
    return FALSE;
  m_nMethod = header.nMethod;
  m_input.Seek(0);
  std::unique_ptr<CDecodeStream> pGzip(new CGzipStream(m_input));
  m_pReadAhead = NULL;
  if (m_bForRun) {
    // The input is the decoding thread's from now on: the progress asks the stream.
    m_pReadAhead = new CReadAheadStream(std::move(pGzip), [this] { return m_input.Tell(); });
    pGzip.reset(m_pReadAhead);
  }
  m_pStream = std::move(pGzip);
  return TRUE;
}

ULONGLONG CUnTgz::PackedPosition() {
  // m_pReadAhead counts only while it is still the open stream.
  return m_pReadAhead && m_pStream.get() == m_pReadAhead ? m_pReadAhead->GetInputPosition() : m_input.Tell();
}

CString CUnTgz::InfoText() { return gzipfmt::MethodName(m_nMethod); }
