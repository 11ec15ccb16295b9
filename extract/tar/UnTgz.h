// The TAR reader over a gzip stream (".tar.gz", ".tgz").
#pragma once

#include "UnTar.h"

class CReadAheadStream;

class CUnTgz : public CUnTar {
public:
  CUnTgz();

protected:
  BOOL OpenInput(LPCTSTR lpszPath) override;
  ULONGLONG PackedPosition() override;
  CString InfoText() override;

private:
  int m_nMethod;
  CReadAheadStream* m_pReadAhead;  // m_pStream, for a run: decoded while the run writes
};
