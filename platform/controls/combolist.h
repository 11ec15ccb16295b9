// The list box as the list of a combo box: what listbox.cpp offers
// combobox.cpp. Private to platform/controls.
//
// The combo box makes its list with the class "ComboLBox" and the list box
// styles it wants (LBS_COMBOBOX is added), passing its own handle as the
// creation parameter (CreateWindowEx's lpParam). The list is then an ordinary
// list box (the LB_ messages, keys sent to it, WM_SETFONT) except that:
//   - its WM_COMMAND notifications (LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCANCEL,
//     LBN_SETFOCUS, LBN_KILLFOCUS) go to the combo box, with the list's id
//     (LBS_NOTIFY is implied);
//   - its owner-draw messages (WM_MEASUREITEM, WM_DRAWITEM, WM_COMPAREITEM,
//     WM_DELETEITEM) go to the combo box's parent as the combo box's own:
//     CtlType ODT_COMBOBOX, CtlID the combo box's id, hwndItem the combo box;
//   - LBCB_STARTTRACK makes it follow the mouse for a drop-down: it takes
//     the capture, the item under the pointer becomes the selection as the
//     pointer moves (no notification), and it ends tracking with
//     CBLB_CLOSEUP to the combo box: wParam TRUE when a button was let go
//     over an item (after LBN_SELCHANGE), FALSE (after LBN_SELCANCEL) when a
//     press landed outside the list or the capture was taken away; lParam is the pointer's screen
//     position (MAKELPARAM), so a press on the combo box's own button can be
//     told apart. LBCB_ENDTRACK ends tracking without a message (the combo
//     box closing the list itself, e.g. from the keyboard).
#pragma once

#include "win/ctl_listbox.h"

// Combo box -> list. LBCB_STARTTRACK's wParam is TRUE when the mouse button
// that opened the list is still held, so its release over an item selects.
#define LBCB_STARTTRACK 0x01F0
#define LBCB_ENDTRACK 0x01F1
// List -> combo box.
#define CBLB_CLOSEUP 0x01F2
