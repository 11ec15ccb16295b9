// The framework's classes for the basic controls: each wraps the control's
// messages. Owner-drawn buttons, list boxes and combo boxes get their
// WM_DRAWITEM (and measuring, comparing, deleting) back from the parent as
// calls of the virtual functions below.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"

// A wrapper for the static control. Each const getter in these classes sends its message with
// ::SendMessage on m_hWnd, and each non-const call goes through CWnd's SendMessage.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
public:
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
  // The icon travels in wParam, and the result of STM_SETICON is the icon the control held before.
  HICON SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
  }
  HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
};

// A wrapper for the push button, check box and radio button.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
public:
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
  // TRUE gives the button its pushed highlight and FALSE removes it. The check state stays as it
  // is.
  void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
  int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
  // nCheck is one of the BST_ values: unchecked 0, checked 1, indeterminate 2 (the last only for
  // three-state buttons).
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
  // Only the low byte of the window style is kept, which holds the BS_ type. For example,
  // WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_AUTOCHECKBOX (0x50010003) gives 0x03.
  UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle()) & 0xff; }
  // bRedraw goes in lParam of BM_SETSTYLE.
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;

  // A BS_OWNERDRAW button paints itself here.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
  // Overridden for messages that the parent passes back to this button, as the file's notes
  // describe for owner drawing.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CanUndo() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0)); }
  int GetLineCount() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
  BOOL GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
  // With no argument the text is marked as modified. FALSE clears the flag that GetModify reads.
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
  // Start in the low word, end in the high word.
  DWORD GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
  // Splits the packed EM_GETSEL result into the start and end offsets.
  void GetSel(int& nStartChar, int& nEndChar) const;
  // Takes the packed form that GetSel returns, so a saved selection can be put back as it came.
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
    SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
  }
  // The cast keeps only the low 8 bits of the character, so '*' (0x2A) reaches the control
  // unchanged. A zero character makes the control show its text again.
  void SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<BYTE>(ch)); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
  // With nChars 0, EM_LIMITTEXT sets the control's largest limit rather than an empty one.
  void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
  void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
  UINT GetLimitText() const { return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
  // -1 stands for the line that holds the caret. The result is the character offset where that
  // line starts.
  int LineIndex(int nLine = -1) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(nLine), 0));
  }
  // EM_LINELENGTH reads its parameter as a character index, not a line number. It gives the length
  // of the line holding that character.
  int LineLength(int nLine = -1) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINELENGTH, static_cast<WPARAM>(nLine), 0));
  }
  // -1 gives the line of the caret, or of the selection's start.
  int LineFromChar(int nIndex = -1) const {
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex), 0));
  }
  // Copies line nIndex into the buffer (at most nMaxLength bytes, no NUL
  // added); gives the bytes copied.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  // Deletes the selection without touching the clipboard, unlike Cut.
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
};

// A wrapper for the list box. Most calls return LB_ERR (-1) on failure through the Get and Set
// helpers below.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return Get(LB_GETCOUNT); }
  int GetCurSel() const { return Get(LB_GETCURSEL); }
  int SetCurSel(int nSelect) { return Set(LB_SETCURSEL, nSelect); }
  int GetSel(int nIndex) const { return Get(LB_GETSEL, nIndex); }
  // The order of the arguments swaps in the message: the select flag goes in wParam and the index
  // in lParam. An index of -1 applies to every item of a multiple-selection box.
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return Set(LB_SETSEL, bSelect, nIndex); }
  int GetSelCount() const { return Get(LB_GETSELCOUNT); }
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  // The first and last indexes share one LPARAM, 16 bits each. 3 to 7 packs as 0x00070003, so an
  // index above 65535 is cut short.
  int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
    return Set(LB_SELITEMRANGE, bSelect, MAKELPARAM(nFirstItem, nLastItem));
  }
  int GetCaretIndex() const { return Get(LB_GETCARETINDEX); }
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) { return Set(LB_SETCARETINDEX, nIndex, bScroll); }
  int GetTopIndex() const { return Get(LB_GETTOPINDEX); }
  int SetTopIndex(int nIndex) { return Set(LB_SETTOPINDEX, nIndex); }
  int GetText(int nIndex, LPTSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return Get(LB_GETTEXTLEN, nIndex); }
  // In a sorted list box the item goes to its sorted place. The returned index says where it
  // landed.
  int AddString(LPCTSTR lpszItem) { return Set(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
  int InsertString(int nIndex, LPCTSTR lpszItem) {
    return Set(LB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszItem));
  }
  int DeleteString(UINT nIndex) { return Set(LB_DELETESTRING, static_cast<int>(nIndex)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  // A start of -1 searches from the first item. A match is any item whose text begins with the
  // string.
  int FindString(int nStartAfter, LPCTSTR lpszItem) const {
    return Get(LB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem));
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return Get(LB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind));
  }
  // For single-selection list boxes: it finds as FindString does and selects the item it finds.
  int SelectString(int nStartAfter, LPCTSTR lpszItem) {
    return Set(LB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem));
  }
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Set(LB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData));
  }
  // The pointer is kept as the item's data word. The list box does not free what it points to when
  // the item goes.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  int GetItemRect(int nIndex, LPRECT lpRect) const {
    return Get(LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect));
  }
  int GetItemHeight(int nIndex) const { return Get(LB_GETITEMHEIGHT, nIndex); }
  // The height goes in the low word of lParam, so only 16 bits of cyItemHeight arrive.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return Set(LB_SETITEMHEIGHT, nIndex, MAKELPARAM(cyItemHeight, 0));
  }
  int GetHorizontalExtent() const { return Get(LB_GETHORIZONTALEXTENT); }
  void SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(cxExtent)); }
  // With nTabStops 0 the control uses its default stops. The stops are counted in dialog units.
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops) {
    return Set(LB_SETTABSTOPS, nTabStops, reinterpret_cast<LPARAM>(rgTabStops));
  }
  // The item nearest the client point; bOutside is set when the point lies
  // outside every item.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

  // Owner-drawn list boxes.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
  // Get and Set send the same way. They differ only in constness: Get serves const queries and Set
  // serves changes.
  int Get(UINT message, int wParam = 0, LPARAM lParam = 0) const {
    return static_cast<int>(::SendMessage(m_hWnd, message, static_cast<WPARAM>(wParam), lParam));
  }
  int Set(UINT message, int wParam = 0, LPARAM lParam = 0) {
    return static_cast<int>(::SendMessage(m_hWnd, message, static_cast<WPARAM>(wParam), lParam));
  }
};

// A wrapper for the combo box. Queries and changes alike go through the one const helper Get, so
// the results carry CB_ERR (-1) on failure.
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return Get(CB_GETCOUNT); }
  int GetCurSel() const { return Get(CB_GETCURSEL); }
  // -1 clears the selection, and CB_ERR is then returned even though the call worked.
  int SetCurSel(int nSelect) { return Get(CB_SETCURSEL, nSelect); }
  // The buffer must hold GetLBTextLen(nIndex) characters plus the terminating NUL.
  int GetLBText(int nIndex, LPTSTR lpszText) const {
    return Get(CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(lpszText));
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return Get(CB_GETLBTEXTLEN, nIndex); }
  int AddString(LPCTSTR lpszString) { return Get(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)); }
  int InsertString(int nIndex, LPCTSTR lpszString) {
    return Get(CB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszString));
  }
  int DeleteString(UINT nIndex) { return Get(CB_DELETESTRING, static_cast<int>(nIndex)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int FindString(int nStartAfter, LPCTSTR lpszString) const {
    return Get(CB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString));
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return Get(CB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind));
  }
  int SelectString(int nStartAfter, LPCTSTR lpszString) {
    return Get(CB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString));
  }
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Get(CB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData));
  }
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  // Start in the low word, end in the high word.
  DWORD GetEditSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0)); }
  // Start and end are packed 16 bits each. A start of -1 removes the selection, and an end of -1
  // runs to the end of the text.
  BOOL SetEditSel(int nStartChar, int nEndChar) { return Get(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)); }
  // As with the edit control, 0 sets the largest limit.
  BOOL LimitText(int nMaxChars) { return Get(CB_LIMITTEXT, nMaxChars); }
  void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
  BOOL GetDroppedState() const { return Get(CB_GETDROPPEDSTATE); }
  int GetItemHeight(int nIndex) const { return Get(CB_GETITEMHEIGHT, nIndex); }
  // nIndex -1 sets the height of the selection field instead of the list items.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return Get(CB_SETITEMHEIGHT, nIndex, static_cast<LPARAM>(cyItemHeight));
  }
  // Returns the width that results, or CB_ERR.
  int SetDroppedWidth(UINT nWidth) { return Get(CB_SETDROPPEDWIDTH, static_cast<int>(nWidth)); }

  // Owner-drawn combo boxes.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
  int Get(UINT message, int wParam = 0, LPARAM lParam = 0) const {
    return static_cast<int>(::SendMessage(m_hWnd, message, static_cast<WPARAM>(wParam), lParam));
  }
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetScrollPos() const { return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS, 0, 0)); }
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) {
    return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
  }
  // The two pointers go straight to SBM_GETRANGE, which writes the limits through them. Both must
  // point at writable ints.
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
    ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
  }
  // bRedraw chooses the message itself rather than a parameter: SBM_SETRANGEREDRAW repaints and
  // SBM_SETRANGE does not.
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    SendMessage(bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
  }
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
    // cbSize is filled in here so callers need not set it. fMask must already say which fields to
    // apply.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    SendMessage(SBM_SETSCROLLINFO, bRedraw, reinterpret_cast<LPARAM>(lpScrollInfo));
    return TRUE;
  }
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
    // The caller's fMask is overwritten with nMask. With the default SIF_ALL, range, page,
    // position and track position all come back.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
  }
};
