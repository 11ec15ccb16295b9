// The CAB writer: one cabinet of all names, one per file or one per folder below the
// current folder, made by the cabinet calls of the platform layer (FCI). Files go in
// with LZX (window from LzxLevel), MSZIP or stored, as CabKind says; those of the
// non-compress list stored. A cabinet holds no folder entries, so empty folders are
// passed over.
#pragma once

#include <afx.h>

#include "ArchiveJob.h"

class CAppSettings;

class CCabCompress {
public:
  CCabCompress();
  virtual ~CCabCompress();

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  // The FCI compression type the settings ask for: LZX with its window, MSZIP or none.
  static USHORT GetCompressionType(const CAppSettings* pSettings);
  // "無圧縮", "MSZIP" or "LZX n", as the progress window shows a type.
  static CString TypeText(USHORT nType);
  // The texts of FCI's error codes.
  static const char* FciErrorText(int nCode);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

  // One cabinet being made, as FCI's callbacks see it.
  struct Run;

private:
  enum Outcome { kCabinetDone, kCabinetFailed, kStopped };

  BOOL BeginCabinet(Run& run, const CString& strBase);
  BOOL AddEntry(Run& run, const CString& strName, const CString& strCabinetName, int nNumber);
  Outcome FinishCabinet(Run& run, BOOL bAdded, BOOL bPerItem);
};
