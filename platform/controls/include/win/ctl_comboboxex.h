// The "ComboBoxEx32" control: a combo box whose items carry an image from
// an image list, drawn beside their text (and indented in the list). It
// holds a "ComboBox" child that does the selecting and the drop-down list;
// the CB_ messages sent to the extended control reach it, and its
// notifications reach the parent as the extended control's own
// (WM_COMMAND with its id). Items are added with CBEM_INSERTITEM rather
// than CB_ADDSTRING.
#pragma once

#include "win/ctl_combobox.h"
#include "win/ctl_common.h"
#include "win/ctl_imagelist.h"

#define WC_COMBOBOXEX "ComboBoxEx32"
#define WC_COMBOBOXEXA WC_COMBOBOXEX

#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020

typedef struct tagCOMBOBOXEXITEMA {
  UINT mask;
  INT_PTR iItem;  // -1: CBEM_INSERTITEM appends; CBEM_GETITEM reads the selection field
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;  // shown while the item is highlighted in the list
  int iOverlay;
  int iIndent;  // in steps of 10 pixels, in the list
  LPARAM lParam;
} COMBOBOXEXITEMA, *PCOMBOBOXEXITEMA, COMBOBOXEXITEM, *PCOMBOBOXEXITEM;
typedef const COMBOBOXEXITEMA* PCCOMBOBOXEXITEMA;
typedef PCCOMBOBOXEXITEMA PCCOMBOEXITEM;

// Gives the new item's index, -1 on failure.
#define CBEM_INSERTITEMA (WM_USER + 1)
// Gives the previous image list, which stays the caller's.
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEMA (WM_USER + 4)
#define CBEM_SETITEMA (WM_USER + 5)
// Gives the number of items left, CB_ERR for a wrong index.
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_GETEDITCONTROL (WM_USER + 7)
#define CBEM_INSERTITEM CBEM_INSERTITEMA
#define CBEM_GETITEM CBEM_GETITEMA
#define CBEM_SETITEM CBEM_SETITEMA

namespace bfwin {

void RegisterComboBoxExClass();

}  // namespace bfwin
