#include "UnTgz.h"

#include "GzipStream.h"

CUnTgz::CUnTgz() : CUnTar(kKindTgz), m_nMethod(0) {}

BOOL CUnTgz::OpenInput(LPCTSTR lpszPath) {
  if (!m_input.Open(lpszPath)) return FALSE;
  unsigned char head[gzipfmt::kFixedHeaderSize];
  GzipHeader header;
  if (m_input.Read(head, sizeof(head)) < sizeof(head) || !gzipfmt::HasMagic(head, sizeof(head)) ||
      !gzipfmt::ParseHeader(head, sizeof(head), &header))
    return FALSE;
  m_nMethod = header.nMethod;
  m_input.Seek(0);
  m_pStream.reset(new CGzipStream(m_input));
  return TRUE;
}

CString CUnTgz::InfoText() { return gzipfmt::MethodName(m_nMethod); }
