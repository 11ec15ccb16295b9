// The TAR reader over a gzip stream (".tar.gz", ".tgz").
#pragma once

#include "UnTar.h"

class CUnTgz : public CUnTar {
public:
  CUnTgz();

protected:
  BOOL OpenInput(LPCTSTR lpszPath) override;
  CString InfoText() override;

private:
  int m_nMethod;
};
