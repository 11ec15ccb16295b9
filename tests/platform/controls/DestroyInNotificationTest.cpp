// A parent may destroy a control while it handles what the control tells it
// (a handler that rebuilds its dialog does): the control must then finish the
// message it was handling without touching what it freed. Run under the
// sanitizer build, a use of freed state shows here.

#include <functional>

#include "ControlTest.h"
#include "commctrl.h"
#include "win/ctl_edit.h"
#include "win/ctl_combobox.h"

namespace ctltest {
namespace {

// The ID every case's control gets; Matches compares it for WM_MEASUREITEM, whose
// MEASUREITEMSTRUCT carries the control's ID but no window handle.
const UINT kId = 321;
// Marks a trigger whose code is not compared: for messages other than WM_COMMAND, WM_HSCROLL and
// WM_VSCROLL, Matches never reads t.code.
const int kAny = -1;

// What the parent destroys the control on, coming from the control: a
// WM_COMMAND notification code, a scroll request of WM_HSCROLL /
// WM_VSCROLL, or any WM_CTLCOLOR*, WM_DRAWITEM or WM_MEASUREITEM (kAny).
struct Trigger {
  UINT msg;
  int code;
};

// Decides whether a message the parent got is the one on which the case destroys its control. The
// sender is found by message: in lParam for WM_COMMAND, scrolls and WM_CTLCOLOR*, in the
// DRAWITEMSTRUCT for WM_DRAWITEM, and by ID for WM_MEASUREITEM.
bool Matches(const Trigger& t, HWND ctl, UINT msg, WPARAM wParam, LPARAM lParam) {
  // IsWindow fails once the handler has destroyed the control, so a later message of the same kind
  // from the dying control is neither counted nor passed to DestroyWindow a second time.
  if (msg != t.msg || !IsWindow(ctl)) return false;
  switch (msg) {
    case WM_COMMAND:
      // A notification code sits in the high word of wParam, and the sender's handle in lParam.
      return reinterpret_cast<HWND>(lParam) == ctl && HIWORD(wParam) == t.code;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A scroll request sits in the low word; the high word may hold a thumb position.
      return reinterpret_cast<HWND>(lParam) == ctl && LOWORD(wParam) == t.code;
    case WM_DRAWITEM:
      return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem == ctl;
    case WM_MEASUREITEM:
      return reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID == kId;
    default:
      // Reached only by the WM_CTLCOLOR* triggers, which pass the control's handle in lParam.
      return reinterpret_cast<HWND>(lParam) == ctl;
  }
}

// One row: Make gets the class, style and size, `when` is what the parent destroys on, and `act`
// sets the control up and gives it the input.
struct DestroyCase {
  const char* name;
  const char* cls;
  DWORD style;
  int cx, cy;
  Trigger when;
  // Fills the control and gives the input that makes it tell its parent.
  std::function<void(HWND ctl)> act;
};

// Three items, because the drop-down case clicks index 2 and the list cases click index 1.
const char* const kItems[] = {"alpha", "beta", "gamma"};

// Sends addMsg (LB_ADDSTRING or CB_ADDSTRING) once per item in order, so in an unsorted list item
// i is kItems[i].
void AddItems(HWND ctl, UINT addMsg) {
  for (const char* item : kItems) SendMessage(ctl, addMsg, 0, reinterpret_cast<LPARAM>(item));
}

// The middle of item i in the list's client coordinates; a rectangle {0, 16, 120, 32} gives (60,
// 24). If LB_GETITEMRECT fails, rc stays zeroed and the result is (0, 0).
POINT ListItemCenter(HWND list, int i) {
  RECT rc{};
  SendMessage(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The fields run cbSize, fMask, nMin 0, nMax 100, nPage 10, nPos 50. With the thumb in the middle,
// both arrows and both sides of the trough can still move it.
void SetRange(HWND bar) {
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
}

class DestroyInNotification : public ControlTest {
protected:
  // The centre of the client area: an 80x24 button is clicked at (40, 12).
  static void ClickCenter(HWND ctl, DWORD time = 0) {
    RECT rc;
    GetClientRect(ctl, &rc);
    Click(ctl, rc.right / 2, rc.bottom / 2, time);
  }
  // The control gets the focus first, and Pump lets its set-focus handling finish; only then does
  // the focus go to the parent, which makes the kill-focus notification the case waits for.
  static void LoseFocus(HWND ctl) {
    SetFocus(ctl);
    Pump();
    SetFocus(GetParent(ctl));
  }
  // Erasing invalidation, then UpdateWindow sends WM_PAINT at once, so the control's colour and
  // drawing requests reach the parent before this returns.
  static void Repaint(HWND ctl) {
    InvalidateRect(ctl, nullptr, TRUE);
    UpdateWindow(ctl);
  }
  // Key input goes to the focus window, so the focus is set and its messages are handled before
  // the key goes in.
  static void Typed(HWND ctl, int vk) {
    SetFocus(ctl);
    Pump();
    Key(vk);
  }
};

TEST_F(DestroyInNotification, ControlDestroyedByItsParentWhileTellingItFinishesCleanly) {
  // Opens the list, finds it among the top-level windows by class, and clicks the third item, so
  // the selection changes from none to index 2.
  const auto chooseFromDropDown = [](HWND cb) {
    AddItems(cb, CB_ADDSTRING);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = FindWindow("ComboLBox", nullptr);
    POINT pt = ListItemCenter(list, 2);
    Click(list, pt.x, pt.y);
  };
  const DestroyCase cases[] = {
      {"push button clicked", "Button", BS_PUSHBUTTON, 80, 24, {WM_COMMAND, BN_CLICKED}, [](HWND b) { ClickCenter(b); }},
      {"check box clicked", "Button", BS_AUTOCHECKBOX, 80, 24, {WM_COMMAND, BN_CLICKED},
       [](HWND b) { ClickCenter(b); }},
      {"check box toggled by the space bar", "Button", BS_AUTOCHECKBOX, 80, 24, {WM_COMMAND, BN_CLICKED},
       [](HWND b) { Typed(b, VK_SPACE); }},
      {"radio button double-clicked", "Button", BS_RADIOBUTTON, 80, 24, {WM_COMMAND, BN_DOUBLECLICKED},
       [](HWND b) {
         // Both clicks carry the same time, so the second counts as a double click instead of
         // waiting out the double-click interval.
         ClickCenter(b, 1000);
         ClickCenter(b, 1000);
       }},
      {"static clicked", "Static", SS_NOTIFY, 80, 24, {WM_COMMAND, STN_CLICKED}, [](HWND s) { ClickCenter(s); }},
      {"edit about to show typing", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_COMMAND, EN_UPDATE},
       [](HWND e) { Typed(e, 'A'); }},
      {"edit changed by typing", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_COMMAND, EN_CHANGE},
       [](HWND e) { Typed(e, 'A'); }},
      {"edit text cut", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_COMMAND, EN_CHANGE},
       [](HWND e) {
         // Sets the text, selects all of it (end -1), then cuts it, which changes the text and so
         // notifies EN_CHANGE.
         SetWindowText(e, "text");
         SendMessage(e, EM_SETSEL, 0, -1);
         SendMessage(e, WM_CUT, 0, 0);
       }},
      {"list box item clicked", "ListBox", LBS_NOTIFY, 120, 80, {WM_COMMAND, LBN_SELCHANGE},
       [](HWND lb) {
         // Nothing is selected yet, so clicking item 1 changes the selection.
         AddItems(lb, LB_ADDSTRING);
         POINT pt = ListItemCenter(lb, 1);
         Click(lb, pt.x, pt.y);
       }},
      {"list box item double-clicked", "ListBox", LBS_NOTIFY, 120, 80, {WM_COMMAND, LBN_DBLCLK},
       [](HWND lb) {
         AddItems(lb, LB_ADDSTRING);
         POINT pt = ListItemCenter(lb, 1);
         // Two clicks with the same time on the same item make a double click.
         Click(lb, pt.x, pt.y, 1000);
         Click(lb, pt.x, pt.y, 1000);
       }},
      {"list box key", "ListBox", LBS_NOTIFY, 120, 80, {WM_COMMAND, LBN_SELCHANGE},
       [](HWND lb) {
         AddItems(lb, LB_ADDSTRING);
         Typed(lb, VK_DOWN);
       }},
      {"closed drop-down list key", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_COMMAND, CBN_SELCHANGE},
       [](HWND cb) {
         AddItems(cb, CB_ADDSTRING);
         Typed(cb, VK_DOWN);
       }},
      // These come from inside the combo box's list, which goes with the combo box.
      {"drop-down item chosen", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_COMMAND, CBN_SELENDOK},
       chooseFromDropDown},
      {"drop-down selection changed", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_COMMAND, CBN_SELCHANGE},
       chooseFromDropDown},
      {"simple combo list clicked", "ComboBox", CBS_SIMPLE, 120, 120, {WM_COMMAND, CBN_SELCHANGE},
       [](HWND cb) {
         AddItems(cb, CB_ADDSTRING);
         // The list of a CBS_SIMPLE combo box is looked up as the combo box's child.
         HWND list = FindWindowEx(cb, nullptr, "ComboLBox", nullptr);
         POINT pt = ListItemCenter(list, 1);
         Click(list, pt.x, pt.y);
       }},
      // From the combo box's edit field, which goes with the combo box.
      {"combo edit typed into", "ComboBox", CBS_DROPDOWN, 120, 120, {WM_COMMAND, CBN_EDITCHANGE},
       [](HWND cb) { Typed(cb, 'A'); }},
      {"scroll bar arrow clicked", "ScrollBar", SBS_HORZ, 120, 17, {WM_HSCROLL, SB_LINEDOWN},
       [](HWND sb) {
         SetRange(sb);
         // x 116 lies inside the right arrow of the 120-wide bar, and y 8 is the middle of its
         // 17-pixel height.
         Click(sb, 120 - 4, 8);
       }},
      {"scroll bar released", "ScrollBar", SBS_HORZ, 120, 17, {WM_HSCROLL, SB_ENDSCROLL},
       [](HWND sb) {
         SetRange(sb);
         // A click on the left arrow; releasing the button afterwards makes the bar send
         // SB_ENDSCROLL.
         Click(sb, 4, 8);
       }},
      {"scroll bar key", "ScrollBar", SBS_VERT | WS_TABSTOP, 17, 120, {WM_VSCROLL, SB_LINEDOWN},
       [](HWND sb) {
         SetRange(sb);
         Typed(sb, VK_DOWN);
       }},
      {"trackbar key", TRACKBAR_CLASS, WS_TABSTOP, 160, 32, {WM_HSCROLL, TB_LINEDOWN},
       [](HWND tb) { Typed(tb, VK_RIGHT); }},
      {"trackbar action ends", TRACKBAR_CLASS, WS_TABSTOP, 160, 32, {WM_HSCROLL, TB_ENDTRACK},
       [](HWND tb) { Typed(tb, VK_RIGHT); }},
      {"trackbar channel clicked", TRACKBAR_CLASS, WS_TABSTOP, 160, 32, {WM_HSCROLL, TB_PAGEDOWN},
       [](HWND tb) { Click(tb, 150, 16); }},
      {"scroll bar trough clicked", "ScrollBar", SBS_HORZ, 120, 17, {WM_HSCROLL, SB_PAGEDOWN},
       [](HWND sb) {
         SetRange(sb);
         // x 100 lies between the thumb (centred by position 50) and the right arrow, so it is a
         // trough click past the thumb.
         Click(sb, 100, 8);
       }},
      // Focus notifications.
      {"button gets the focus", "Button", BS_PUSHBUTTON | BS_NOTIFY, 80, 24, {WM_COMMAND, BN_SETFOCUS},
       [](HWND b) { SetFocus(b); }},
      {"button loses the focus", "Button", BS_PUSHBUTTON | BS_NOTIFY, 80, 24, {WM_COMMAND, BN_KILLFOCUS},
       LoseFocus},
      {"edit gets the focus", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_COMMAND, EN_SETFOCUS},
       [](HWND e) { SetFocus(e); }},
      {"edit loses the focus", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_COMMAND, EN_KILLFOCUS}, LoseFocus},
      {"edit full", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_COMMAND, EN_MAXTEXT},
       [](HWND e) {
         // With a limit of one byte, 'A' fills the edit and 'B' is refused, which notifies
         // EN_MAXTEXT; the focus is already in the edit for the second key.
         SendMessage(e, EM_LIMITTEXT, 1, 0);
         Typed(e, 'A');
         Key('B');
       }},
      {"list box gets the focus", "ListBox", LBS_NOTIFY, 120, 80, {WM_COMMAND, LBN_SETFOCUS},
       [](HWND lb) { SetFocus(lb); }},
      {"list box loses the focus", "ListBox", LBS_NOTIFY, 120, 80, {WM_COMMAND, LBN_KILLFOCUS}, LoseFocus},
      {"combo box gets the focus", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_COMMAND, CBN_SETFOCUS},
       [](HWND cb) { SetFocus(cb); }},
      {"combo box loses the focus", "ComboBox", CBS_DROPDOWN, 120, 120, {WM_COMMAND, CBN_KILLFOCUS}, LoseFocus},
      {"combo list drops down", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_COMMAND, CBN_DROPDOWN},
       [](HWND cb) {
         AddItems(cb, CB_ADDSTRING);
         SetFocus(cb);
         Pump();
         // F4 opens the drop-down list of a focused combo box.
         Key(VK_F4);
       }},
      {"combo list closes", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_COMMAND, CBN_CLOSEUP},
       [](HWND cb) {
         AddItems(cb, CB_ADDSTRING);
         SetFocus(cb);
         Pump();
         Key(VK_F4);
         Pump();
         // Pump lets the list open before Escape closes it, which notifies CBN_CLOSEUP.
         Key(VK_ESCAPE);
       }},
      // Asking the parent for colours and pictures while painting.
      {"button painted", "Button", BS_PUSHBUTTON, 80, 24, {WM_CTLCOLORBTN, kAny}, Repaint},
      {"check box painted", "Button", BS_AUTOCHECKBOX, 80, 24, {WM_CTLCOLORSTATIC, kAny}, Repaint},
      {"owner-drawn button drawn", "Button", BS_OWNERDRAW, 80, 24, {WM_DRAWITEM, kAny}, Repaint},
      {"static painted", "Static", SS_LEFT, 80, 24, {WM_CTLCOLORSTATIC, kAny}, Repaint},
      {"edit painted", "Edit", ES_AUTOHSCROLL, 120, 24, {WM_CTLCOLOREDIT, kAny}, Repaint},
      {"read-only edit painted", "Edit", ES_READONLY, 120, 24, {WM_CTLCOLORSTATIC, kAny}, Repaint},
      {"list box painted", "ListBox", 0, 120, 80, {WM_CTLCOLORLISTBOX, kAny},
       [](HWND lb) {
         AddItems(lb, LB_ADDSTRING);
         Repaint(lb);
       }},
      {"owner-drawn list box drawn", "ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 120, 80, {WM_DRAWITEM, kAny},
       [](HWND lb) {
         AddItems(lb, LB_ADDSTRING);
         Repaint(lb);
       }},
      {"owner-drawn list box measuring an item", "ListBox", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 120, 80,
       {WM_MEASUREITEM, kAny}, [](HWND lb) { AddItems(lb, LB_ADDSTRING); }},
      {"drop-down list painted", "ComboBox", CBS_DROPDOWNLIST, 120, 120, {WM_CTLCOLORLISTBOX, kAny},
       [](HWND cb) {
         AddItems(cb, CB_ADDSTRING);
         // Selecting item 0 gives the closed combo box text to paint.
         SendMessage(cb, CB_SETCURSEL, 0, 0);
         Repaint(cb);
       }},
      {"owner-drawn combo box drawn", "ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 120, 120,
       {WM_DRAWITEM, kAny},
       [](HWND cb) {
         AddItems(cb, CB_ADDSTRING);
         SendMessage(cb, CB_SETCURSEL, 0, 0);
         Repaint(cb);
       }},
      {"scroll bar painted", "ScrollBar", SBS_HORZ, 120, 17, {WM_CTLCOLORSCROLLBAR, kAny}, Repaint},
  };
  // Each case gets a fresh control with ID kId at (10, 10), so Matches can recognise it by handle
  // or by ID.
  for (const DestroyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND ctl = Make(c.cls, "text", c.style, 10, 10, c.cx, c.cy, kId);
    ASSERT_NE(nullptr, ctl);
    int told = 0;
    // The reply both counts and destroys while the control is still inside the code that sent the
    // message. Returning false leaves the parent's own answer unchanged.
    SetReply([&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
      if (Matches(c.when, ctl, msg, wParam, lParam)) {
        ++told;
        DestroyWindow(ctl);
      }
      return false;
    });
    // Pump then delivers any input or posted messages that act left in the queue, so the whole
    // action runs while the reply is installed.
    c.act(ctl);
    Pump();
    // The reply captures `ctl`, `told` and `c` by reference, so it is removed before this
    // iteration's locals go away.
    SetReply(nullptr);
    // Exactly one means the trigger came once; zero would mean act never reached the notification.
    EXPECT_EQ(1, told);
    EXPECT_FALSE(IsWindow(ctl));
    // Nothing of the control is left behind to get the next input.
    EXPECT_EQ(nullptr, GetCapture());
    // A drop-down list left open after its combo box was destroyed would still be found here by
    // its class.
    EXPECT_EQ(nullptr, FindWindow("ComboLBox", nullptr));
    // A click on the parent must now reach the parent; a capture or window left by the destroyed
    // control would receive it instead.
    ClickCenter(parent);
    Pump();
  }
}

}  // namespace
}  // namespace ctltest
