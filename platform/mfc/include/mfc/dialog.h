// CDialog and dialog data exchange.
//
// DoModal creates the dialog from its template with the owner disabled and
// runs the framework's modal loop, in which each message first goes through
// PreTranslateMessage of the windows it passes (the dialog's own is the
// dialog manager's keyboard handling); messages sent from other threads are
// handled while the loop waits.
#pragma once

#include "mfc/exception.h"
#include "mfc/wnd.h"

// Thrown by CDataExchange::Fail once the user has been told what is wrong;
// UpdateData catches it and returns FALSE.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

class CDataExchange {
public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members, with checks
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // The control with the id, remembered as the one a failed check goes back
  // to. A missing control is a fault of the code: CNotSupportedException.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Gives the last control the focus (an edit's text selected) and ends
  // the exchange. Only while saving: loading never fails.
  [[noreturn]] void Fail();
};

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
public:
  CDialog() = default;
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Modeless: the dialog from the template as a window of pParentWnd (the
  // thread's main window when NULL); DestroyWindow ends it.
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // The result given to EndDialog; -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT lpRect) const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Commands the dialog does not handle go on to the thread and the
  // application objects.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CWnd* m_pParentWnd = nullptr;
  LPCTSTR m_lpszTemplateName = nullptr;  // a name, or MAKEINTRESOURCE of the id

protected:
  // The keyboard and mouse messages of the dialog and its controls go to
  // the dialog manager (Tab, arrows, Enter, Escape, mnemonics).
  BOOL PreTranslateInput(MSG* pMsg);
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

private:
  BOOL CreateFromTemplate(LPCTSTR lpszTemplateName, HWND hWndOwner);
};

// Data exchange between the controls of pDX->m_pDlgWnd and members. Numbers
// that do not parse, or do not fit their type, are refused with a message
// and the focus goes back to the field.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);  // also DWORD, the same type here
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of a group (WS_GROUP); value is the index
// of the checked button in the group, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Subclasses the control the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);

// Range checks after a DDX_Text of the same member: while saving, a value
// outside minVal..maxVal is refused with a message naming the range.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
