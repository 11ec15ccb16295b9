// The join program's main dialog: reads the trailer behind its own image,
// shows what the pieces make, and starts the join or the piece check.
#pragma once

#include <afxwin.h>
#include <shellapi.h>

#include <vector>

#include "JoinJob.h"

class CJoinDlg : public CDialog {
public:
  enum { IDD = 102 };

  explicit CJoinDlg(CWnd* pParent = NULL);

  void AddTrayIcon(short nMode);
  void RemoveTrayIcon(short nMode);

  // The folder every file of a join lives in (the program's own), with its
  // trailing backslash.
  CString GetProgramFolder() const { return m_strFolder; }

  // What ends the program when the trailer cannot be read, or when a join is
  // stopped; tests put one of their own here so that they go on.
  typedef void (*PFN_ENDPROGRAM)(int nExitCode);
  static PFN_ENDPROGRAM SetEndProgramHandler(PFN_ENDPROGRAM pfnEndProgram);
  static void EndProgram(int nExitCode);

  // The file the trailer is read from and where in it the image ends: the
  // program's own file and its padded image size, unless a test sets them
  // before the dialog runs.
  CString m_strImagePath;
  ULONGLONG m_nImageSize;

  CJoinJob m_job;
  int m_nPieceCount;
  ULONGLONG m_nJoinSize;
  std::vector<WORD> m_pCrc;  // N piece values, then the whole file's
  FILETIME m_ftTimes[3];     // creation, last access, last write
  CString m_strBaseName;
  CString m_strCountText;
  CString m_strSizeText;
  CString m_strJoinName;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void AddTip(int nID, LPCTSTR lpszText);
  void RunJob(short nMode);

  HICON m_hIcon;
  HWND m_hTooltip;
  NOTIFYICONDATA m_nid;
  CString m_strFolder;
};

// "1,234,567 Byte" and "3 個" as the dialog shows them.
CString JoinSizeText(ULONGLONG nSize);
CString PieceCountText(int nCount);
