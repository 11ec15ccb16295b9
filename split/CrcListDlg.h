// What the two CRC list windows share: each runs modeless on a user-interface
// thread of its own while the CRC list engine fills its list by sent messages,
// shows the elapsed and remaining time from the engine's counter, lets the user
// stop the run, sort the rows and, once the run has ended, write them to a file
// or the clipboard.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "CrcDialogLink.h"
#include "DialogTips.h"
#include "ProgressStats.h"

// Sent by a CRC list window to the main window after it has written a list file:
// wParam is the file's full path (LPCTSTR), valid only during the call.
enum { WM_CRCLIST_WRITTEN = 1061 };

class CCrcListDlg : public CDialog, public CCrcListDialog {
public:
  CCrcListDlg(UINT nIDTemplate, AFX_THREADPROC pfnThreadProc);
  ~CCrcListDlg() override;

  // Keeps the counter, the total and the folder and starts the window's thread,
  // which runs RunModeless and clears the thread pointer when it ends.
  void Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFolder) override;
  HWND GetDialogWindow() const override { return m_hWnd; }

  // On the window's own thread: creates, shows and keeps the window until the
  // engine clears the running flag.
  void RunModeless();

  // The next click on a column sorts it in this direction (FALSE ascending).
  BOOL m_bDescending[5] = {FALSE, FALSE, FALSE, FALSE, FALSE};

  struct Column {
    LPCTSTR lpszTitle;
    int nFormat;  // LVCFMT_LEFT...
    int nShare;   // of the client width, in nShareUnits
    bool bChecksum = false;  // holds CRC-32 values: never narrower than eight hex digits
  };
  typedef std::vector<CString> Row;  // one text per column

protected:
  BOOL OnInitDialog() override;
  // Enter does nothing; Escape and the close box act as the stop button.
  void OnOK() override {}
  void OnCancel() override { OnAbort(); }
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnAbort();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  // What each window has of its own.
  virtual const Column* GetColumns(int* pnCount, int* pnShareUnits) const = 0;
  virtual void FillContextMenu(CMenu& menu, UINT nGrayed) = 0;
  virtual LPCTSTR GetSortRefusal() const = 0;
  // The rows that keep their places whatever the order: for each row 0 (before
  // the sorted rows), 1 (sorted) or 2 (after them).
  virtual std::vector<int> GetRowPlaces(const std::vector<Row>& rows) const = 0;
  // Two sorted rows by a column: less than 0, 0 or greater than 0, ascending.
  virtual int CompareRows(const Row& a, const Row& b, int nColumn) const = 0;

  BOOL IsBusy() const { return m_link.m_bBusy.load() != 0; }
  int GetRowCount() const;
  CString GetCell(int nRow, int nColumn) const;
  Row GetRow(int nRow) const;
  BOOL IsRowSelected(int nRow) const;
  // Sorts the rows by a column in its direction and turns the direction round.
  void SortByColumn(int nColumn);
  // The text to the clipboard, or to a file the user names in a save box, with
  // the captions that tell what is happening. The save box starts in the
  // folder of the listed files, with the name given if any.
  void PutOnClipboard(const std::string& strText);
  void SaveToFile(const std::string& strText, LPCTSTR lpszDefExt, LPCTSTR lpszFilter, LPCTSTR lpszName = NULL);
  // Columns measured as the text stands in code page 932: a half-width
  // character takes one place, every other non-ASCII character two.
  static size_t DisplayWidth(const std::string& strText);
  // A list of the run's folder named after it ("photos.crc"), empty for a root.
  CString FolderListName() const;

  // The folder the run's names are relative to, as the run was asked: whatever
  // the main window shows by the time a list is saved or a file deleted.
  CString m_strFolder;

  CDialogTips m_tips;

private:
  static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

  UINT m_nIDTemplate;
  AFX_THREADPROC m_pfnThreadProc;
  CWnd* m_pMainWnd = NULL;  // the application's main window, as the thread got it
  ProgressStats m_stats;
};
