// The TAR reader over a bzip2 stream (".tar.bz2", ".tbz").
#pragma once

#include "UnTar.h"

class CUnTbz : public CUnTar {
public:
  CUnTbz();

protected:
  BOOL OpenInput(LPCTSTR lpszPath) override;
  CString InfoText() override;

private:
  int m_nBlockLevel;
};
