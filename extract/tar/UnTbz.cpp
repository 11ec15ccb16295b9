/*
 * Reads a TAR archive inside a bzip2 stream. It reads the stream's head for the block level that
 * the listing's info text shows.
 */
#include "UnTbz.h"

#include "Bzip2Stream.h"
#include "ParallelBzip2Stream.h"

CUnTbz::CUnTbz() : CUnTar(kKindTbz), m_nBlockLevel(0) {}

BOOL CUnTbz::OpenInput(LPCTSTR lpszPath) {
  if (!m_input.Open(lpszPath)) return FALSE;
  unsigned char head[4];
  const size_t nRead = m_input.Read(head, sizeof(head));
  m_nBlockLevel = bzip2fmt::BlockLevel(head, nRead);
  // The decoder reads the stream from its first byte, head included.
  m_input.Seek(0);
  m_pStream.reset(new CParallelBzip2Stream(m_input));
  return TRUE;
}

CString CUnTbz::InfoText() {
  CString strInfo;
  strInfo.Format("%s %d", "Block Level", m_nBlockLevel);
  return strInfo;
}
