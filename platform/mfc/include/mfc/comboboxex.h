// CComboBoxEx: the framework's class for the extended combo box, whose
// items carry images. Items go in with InsertItem and out with DeleteItem;
// the combo box calls that take plain strings are not for it.
#pragma once

#include "mfc/controls.h"
#include "win/ctl_comboboxex.h"

class CComboBoxEx : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxEx)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The new item's index, -1 on failure.
  int InsertItem(const COMBOBOXEXITEM* pCBItem) {
    return static_cast<int>(SendMessage(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
  }
  // The number of items left, CB_ERR for a wrong index.
  int DeleteItem(int iIndex) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(iIndex))); }
  BOOL GetItem(COMBOBOXEXITEM* pCBItem) {
    return static_cast<BOOL>(SendMessage(CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
  }
  BOOL SetItem(const COMBOBOXEXITEM* pCBItem) {
    return static_cast<BOOL>(SendMessage(CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
  }
  CComboBox* GetComboBoxCtrl();
  CEdit* GetEditCtrl();

  // Any image list class of the framework's kind (GetSafeHandle, and
  // FromHandle giving the object that holds a handle); gives the one set before.
  template <class ImageList>
  ImageList* SetImageList(ImageList* pImageList) {
    HIMAGELIST hNew = pImageList ? pImageList->GetSafeHandle() : nullptr;
    auto hOld = reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(hNew)));
    return ImageList::FromHandle(hOld);
  }

  int AddString(LPCTSTR lpszString) = delete;
  int InsertString(int nIndex, LPCTSTR lpszString) = delete;
  int DeleteString(UINT nIndex) = delete;
};
