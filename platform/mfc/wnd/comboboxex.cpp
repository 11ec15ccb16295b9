/*
 * Creates a ComboBoxEx common control and returns its inner combo box and edit child wrapped as
 * CComboBox and CEdit, or null when the control reports no such child.
 */
#include "afxcmn.h"
#include "afxstate.h"

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)

using namespace bfmfc;

BOOL CComboBoxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_COMBOBOXEX, nullptr, dwStyle, rect, pParentWnd, nID);
}

CComboBox* CComboBoxEx::GetComboBoxCtrl() {
  auto hWnd = reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL));
  return hWnd ? FromHandleAs<CComboBox>(hWnd, RUNTIME_CLASS(CComboBox)) : nullptr;
}

CEdit* CComboBoxEx::GetEditCtrl() {
  auto hWnd = reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL));
  return hWnd ? FromHandleAs<CEdit>(hWnd, RUNTIME_CLASS(CEdit)) : nullptr;
}
