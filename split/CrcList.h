// The CRC list engine: computes a CRC-16 or CRC-32 list of files, or verifies
// files against CRC lists. It runs on the job's worker thread and shows its rows
// in a dialog on a user-interface thread of its own; the job lasts until the
// user has closed that dialog.
#pragma once

#include <afx.h>

#include <atomic>
#include <string>

#include "Crc.h"
#include "CrcDialogLink.h"
#include "DivideRequest.h"

class CRunContext;

class CCrcList {
public:
  CCrcList();
  virtual ~CCrcList();

  // Both return 0, which nobody uses. CalcList lists the request's files in its
  // kind of checksum; CheckList verifies the lists it names. The user stops them
  // in their own dialog.
  int CalcList(const CrcListRequest& request, CRunContext& context);
  int CheckList(const CrcListRequest& request, CRunContext& context);

  void MakeCrc16Table() { crc::MakeCrc16Table(m_crc16Table); }
  // The checksum of an open file read to its end, lowering the remaining-bytes
  // counter as it goes. FALSE when the dialog's abort flag stopped it.
  BOOL Crc16OfFile(HANDLE hFile, WORD* pnValue);
  BOOL Crc32OfFile(HANDLE hFile, DWORD* pnValue);

  short m_nKind = 0;  // 1 computing, 2 verifying: whose abort flag the checksums watch
  CCrcListDialog* m_pCheckDlg = NULL;
  CCrcListDialog* m_pCalcDlg = NULL;
  ULONGLONG m_nTotal = 0;
  std::atomic<ULONGLONG> m_nRemaining{0};  // read by the dialog's timer

  // Where the dialogs come from; a test puts a stand-in here.
  typedef CCrcListDialog* (*PFN_CREATEDIALOG)(int nDialogId);
  PFN_CREATEDIALOG m_pfnCreateDialog = CreateCrcListDialog;

private:
  CCrcListDialog* StartDialog(int nDialogId, ULONGLONG nTotal, const CString& strFolder);
  void FinishDialog(CCrcListDialog*& pDialog);
  void AbortDialog(CCrcListDialog*& pDialog);
  BOOL IsAborted() const;
  template <class TUpdate>
  BOOL ChecksumOfFile(HANDLE hFile, TUpdate update);
  void LowerRemaining(ULONGLONG nBytes);

  crc::Crc16Table m_crc16Table{};
};
