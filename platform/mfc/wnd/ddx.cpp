// Dialog data exchange and validation.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

#include "afxstate.h"

// The framework's own messages for a refused entry.
#define BF_TEXT_PARSE_INT "整数を入力してください。"
#define BF_TEXT_PARSE_UINT "正の整数を入力してください。"
// The two range texts are printf formats that CheckRange fills with the minimum and then the
// maximum. The values are widened to long long or unsigned long long to match %lld and %llu; the
// two parse texts are shown unchanged.
#define BF_TEXT_INT_RANGE "%lld から %lld までの整数を入力してください。"
#define BF_TEXT_UINT_RANGE "%llu から %llu までの整数を入力してください。"

// Every exchange routine calls this, or PrepareEditCtrl, before it touches its control. That makes
// it the control Fail returns to, including for a DDV check that follows it. The edit flag is
// cleared so that a button or list is never sent EM_SETSEL.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = ::GetDlgItem(CWnd::SafeHwndOf(m_pDlgWnd), nIDC);
  // Exchanging with a control the template does not have is a fault of the
  // code, reported as MFC does.
  if (!hWndCtrl) AfxThrowNotSupportedException();
  m_hWndLastControl = hWndCtrl;
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

// The flag is set after PrepareCtrl, because PrepareCtrl clears it.
HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWndCtrl = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return hWndCtrl;
}

// When loading, the focus is left alone and the exception is still thrown. The heap CUserException
// is caught and deleted by UpdateData; the caller has already shown its message.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    // Back to the field that is wrong, its text selected for retyping.
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw new CUserException;
}

// lockoutNotify holds this window's handle while DoDataExchange runs, so OnCommand and OnNotify
// drop the notifications that filling the controls causes. The previous value is saved and put
// back, so an UpdateData on another window inside this one does not clear the outer lock. The
// result is TRUE only when DoDataExchange returns without throwing a CException.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  bfmfc::ThreadState& ts = bfmfc::State();
  HWND hWndOldLockout = ts.lockoutNotify;
  ts.lockoutNotify = m_hWnd;
  BOOL bOK = FALSE;
  try {
    DoDataExchange(&dx);
    bOK = TRUE;
  } catch (CUserException* e) {
    // The user has been told already.
    e->Delete();
  } catch (CException* e) {
    char text[512] = "";
    // The text is copied into a local buffer, so it is still there after Delete frees the
    // exception and the box is shown.
    if (!e->GetErrorMessage(text, sizeof(text))) lstrcpyn(text, "内部エラーが発生しました。", sizeof(text));
    e->Delete();
    AfxMessageBox(text, MB_ICONEXCLAMATION);
  }
  ts.lockoutNotify = hWndOldLockout;
  return bOK;
}

// With this empty base, UpdateData on a window that does not override it succeeds and exchanges
// nothing.
void CWnd::DoDataExchange(CDataExchange*) {}

namespace {

// Sets a control's text only when it differs, so that an unchanged field
// does not flicker or notify.
void SetTextIfChanged(HWND hWndCtrl, LPCTSTR lpszNew) {
  CString old;
  CWnd::FromHandle(hWndCtrl)->GetWindowText(old);
  if (old != lpszNew) ::SetWindowText(hWndCtrl, lpszNew);
}

CString ControlText(HWND hWndCtrl) {
  CString text;
  CWnd::FromHandle(hWndCtrl)->GetWindowText(text);
  return text;
}

// A whole number with optional blanks around it and, for signed types, an
// optional sign; FALSE when the text is anything else or does not fit.
template <class T>
bool ParseNumber(const CString& text, T& value) {
  // value is only assigned at the end, after all checks pass. On any failure the member keeps what
  // it held before.
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    // A '-' is refused for unsigned types even in "-0"; a '+' is accepted for every type.
    if (negative && !std::numeric_limits<T>::is_signed) return false;
    p++;
  }
  // At least one digit is required, so an empty field, blanks alone or a lone sign all fail here.
  if (*p < '0' || *p > '9') return false;
  unsigned long long magnitude = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    // magnitude * 10 + digit fits in unsigned long long exactly when magnitude <= (ULLONG_MAX -
    // digit) / 10. This rejects an overlong number before it can wrap.
    if (magnitude > (ULLONG_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  while (*p == ' ' || *p == '\t') p++;
  // Anything after the digits and trailing blanks fails, for example "12a" or "1 2".
  if (*p) return false;
  if (negative) {
    // The most negative value has one more step than the largest.
    auto limit = static_cast<unsigned long long>(std::numeric_limits<T>::max()) + 1;
    if (magnitude > limit) return false;
    // Written as -(m - 1) - 1 so that no value outside the range of long long is ever negated. For
    // short, "-32768" gives m = 32768, then -(32767) - 1 = -32768.
    value = static_cast<T>(-static_cast<long long>(magnitude - 1) - 1);
  } else {
    // For short, "40000" exceeds 32767 and fails.
    if (magnitude > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
    value = static_cast<T>(magnitude);
  }
  return true;
}

template <class T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value) {
  // On load, the value is widened to long long or unsigned long long and printed with the matching
  // format. On save, a failed parse shows the signed or unsigned message and throws through Fail.
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    if (!ParseNumber(ControlText(hWndCtrl), value)) {
      AfxMessageBox(std::numeric_limits<T>::is_signed ? BF_TEXT_PARSE_INT : BF_TEXT_PARSE_UINT, MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else {
    CString text;
    if (std::numeric_limits<T>::is_signed)
      text.Format("%lld", static_cast<long long>(value));
    else
      text.Format("%llu", static_cast<unsigned long long>(value));
    SetTextIfChanged(hWndCtrl, text);
  }
}

// This is meant to follow the DDX_Text for the same field, so Fail goes back to that field. For
// example, DDV_MinMaxInt(pDX, 150, 0, 100) on save shows the range message filled with 0 and 100.
template <class T>
void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal) {
  // Loading shows whatever the member holds.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString text;
  if (std::numeric_limits<T>::is_signed)
    text.Format(BF_TEXT_INT_RANGE, static_cast<long long>(minVal), static_cast<long long>(maxVal));
  else
    text.Format(BF_TEXT_UINT_RANGE, static_cast<unsigned long long>(minVal), static_cast<unsigned long long>(maxVal));
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// The selected index of a list box or combo box.
void ExchangeSelection(CDataExchange* pDX, int nIDC, int& index, UINT getMessage, UINT setMessage) {
  // On save, index gets whatever the control returns, which is -1 (CB_ERR or LB_ERR) when nothing
  // is selected. On load, -1 clears the selection.
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(hWndCtrl, getMessage, 0, 0));
  else
    ::SendMessage(hWndCtrl, setMessage, static_cast<WPARAM>(index), 0);
}

// A class name longer than the buffer is cut short and fails the comparison, so only the "Button"
// class, in any case, can match. Check boxes and push buttons in a group are not radio buttons by
// their style type.
bool IsRadioButton(HWND hWnd) {
  char className[16] = "";
  ::GetClassName(hWnd, className, sizeof(className));
  if (lstrcmpi(className, "Button") != 0) return false;
  DWORD type = static_cast<DWORD>(::GetWindowLong(hWnd, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = ControlText(hWndCtrl);
  else
    SetTextIfChanged(hWndCtrl, value);
}

// All four integer types share one template, which differs only in the sign rules of ParseNumber
// and the print format.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { ExchangeNumber(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeNumber(pDX, nIDC, value); }

// Each of these checks only on save; on load it returns at once.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}

// On save, the value is the button's state: 0, 1 or 2. On load, value is a reference, so an
// out-of-range member is also rewritten to 0, not only shown as unchecked.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0));
  } else {
    // Anything but the three states shows as unchecked.
    if (value < BST_UNCHECKED || value > BST_INDETERMINATE) value = BST_UNCHECKED;
    ::SendMessage(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

// nIDC must be the first button of the group. The walk follows the sibling order until the next
// control with WS_GROUP, and value counts radio buttons only. For example, in a group of radio,
// check box, radio, the second radio is 1. On save, the last checked button wins. On load, a value
// that matches no button unchecks them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  // The value stays -1 when no button in the group is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  int iButton = 0;
  do {
    if (IsRadioButton(hWndCtrl)) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0) != BST_UNCHECKED) value = iButton;
      } else {
        ::SendMessage(hWndCtrl, BM_SETCHECK, iButton == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      iButton++;
    }
    // The loop is a do-while, so the first control is taken even though it carries WS_GROUP
    // itself.
    hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
  } while (hWndCtrl && !(::GetWindowLong(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // A control that is already subclassed is skipped, so each later UpdateData passes through
  // without a second SubclassWindow.
  if (rControl.m_hWnd) return;
  HWND hWndCtrl = ::GetDlgItem(CWnd::SafeHwndOf(pDX->m_pDlgWnd), nIDC);
  if (!hWndCtrl || !rControl.SubclassWindow(hWndCtrl)) AfxThrowNotSupportedException();
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  ExchangeSelection(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

// On load, CB_SELECTSTRING with -1 searches the whole list for the first item whose text begins
// with value.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = ControlText(hWndCtrl);
  } else if (::SendMessage(hWndCtrl, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == CB_ERR) {
    // Not in the list: the edit part shows it (a drop-down list ignores it).
    SetTextIfChanged(hWndCtrl, value);
  }
}

// Same exchange as DDX_CBIndex, with the list box messages.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  ExchangeSelection(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}
