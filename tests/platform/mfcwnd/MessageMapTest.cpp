// Window messages reach the handler their message-map entry names, with the
// parameters decoded as the handler's signature says.
#include "MfcTest.h"

using namespace mfctest;

namespace {

// A private message above WM_USER, mapped with ON_MESSAGE so its wParam and lParam reach OnDouble
// undecoded; the table sends 9 and 21 and expects 42 back.
const UINT kDoubleMessage = WM_USER + 5;

// Each handler turns its decoded arguments into one log line, so a test can compare the exact text
// the map dispatch produced. Handlers that return a value return a fixed one, which the table
// checks as the message's result.
class CRecorderWnd : public CWnd {
public:
  CallLog m_log;
  // Set by the fixture's SetUp once the second window exists; Who compares against it to print
  // "other".
  HWND m_hWndOther = nullptr;
  // Only returned from OnCtlColor, so the table can see 0x4321 come back as the result of each
  // WM_CTLCOLOR* message.
  HBRUSH m_hBrush = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x4321));

  // Names a decoded window pointer by comparing handles rather than pointers, because the other
  // window has no CWnd object of its own and reaches the handler through a framework wrapper. A
  // null pointer prints "null", and "?" marks any handle the test did not plan for.
  const char* Who(CWnd* pWnd) const {
    if (!pWnd) return "null";
    if (pWnd->m_hWnd == m_hWnd) return "self";
    if (pWnd->m_hWnd == m_hWndOther) return "other";
    return "?";
  }

protected:
  // Returning 0 lets creation go on; the window name is read from the CREATESTRUCT that CreateEx
  // passed in.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    m_log.Add("OnCreate %s", cs->lpszName);
    return 0;
  }
  afx_msg void OnSize(UINT nType, int cx, int cy) { m_log.Add("OnSize %u %d %d", nType, cx, cy); }
  afx_msg void OnMove(int x, int y) { m_log.Add("OnMove %d %d", x, y); }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) { m_log.Add("OnLButtonDown %u %d %d", nFlags, pt.x, pt.y); }
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt) { m_log.Add("OnLButtonDblClk %u %d %d", nFlags, pt.x, pt.y); }
  afx_msg void OnRButtonUp(UINT nFlags, CPoint pt) { m_log.Add("OnRButtonUp %u %d %d", nFlags, pt.x, pt.y); }
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt) { m_log.Add("OnMouseMove %u %d %d", nFlags, pt.x, pt.y); }
  // zDelta is the signed high word of wParam: the table packs (WORD)-120, which is 65416, and
  // expects -120 here.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    m_log.Add("OnMouseWheel %u %d %d %d", nFlags, zDelta, pt.x, pt.y);
    return TRUE;
  }
  // The repeat count is lParam's low word and the flags are its high word, so MAKELPARAM(3, 0x1C)
  // logs "3 28".
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    m_log.Add("OnKeyDown %u %u %u", nChar, nRepCnt, nFlags);
  }
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { m_log.Add("OnChar %u %u %u", nChar, nRepCnt, nFlags); }
  afx_msg void OnTimer(UINT_PTR nIDEvent) { m_log.Add("OnTimer %lu", static_cast<unsigned long>(nIDEvent)); }
  // lParam arrives whole, so MAKELPARAM(1, 2) = 0x00020001 logs as 131073.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
    m_log.Add("OnSysCommand %u %ld", nID, static_cast<long>(lParam));
  }
  afx_msg void OnSetFocus(CWnd* pOldWnd) { m_log.Add("OnSetFocus %s", Who(pOldWnd)); }
  afx_msg void OnKillFocus(CWnd* pNewWnd) { m_log.Add("OnKillFocus %s", Who(pNewWnd)); }
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) { m_log.Add("OnShowWindow %d %u", bShow, nStatus); }
  // nState is wParam's low word and bMinimized its high word; the other window comes from lParam
  // as a CWnd pointer.
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    m_log.Add("OnActivate %u %s %d", nState, Who(pWndOther), bMinimized);
  }
  // wParam names the window under the cursor; lParam splits into the hit-test code (low word) and
  // the mouse message (high word), e.g. HTCLIENT 1 and WM_MOUSEMOVE 512.
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    m_log.Add("OnSetCursor %s %u %u", Who(pWnd), nHitTest, message);
    return TRUE;
  }
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos) { m_log.Add("OnContextMenu %s %d %d", Who(pWnd), pos.x, pos.y); }
  // nSBCode is wParam's low word and nPos its high word; a zero lParam arrives as a null scroll
  // bar.
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    m_log.Add("OnHScroll %u %u %s", nSBCode, nPos, Who(pScrollBar));
  }
  // One handler serves every WM_CTLCOLOR* message and nCtlColor tells them apart: 6 for the static
  // and 1 for the edit message in the table. "dc" shows the handle arrived wrapped in a CDC.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    m_log.Add("OnCtlColor %s %s %u", pDC && pDC->m_hDC ? "dc" : "nodc", Who(pWnd), nCtlColor);
    return m_hBrush;
  }
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
    m_log.Add("OnEraseBkgnd %s", pDC && pDC->m_hDC ? "dc" : "nodc");
    return TRUE;
  }
  // The returned hit-test code becomes the message result, so the table expects HTCAPTION back.
  afx_msg LRESULT OnNcHitTest(CPoint point) {
    m_log.Add("OnNcHitTest %d %d", point.x, point.y);
    return HTCAPTION;
  }
  // Logs and nothing more; the rows after WM_CLOSE in the table need the window to still exist.
  afx_msg void OnClose() { m_log.Add("OnClose"); }
  // Reads the caller's structure through the lParam pointer; the test sets ptMaxSize.x to 640
  // before sending.
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI) { m_log.Add("OnGetMinMaxInfo %d", lpMMI->ptMaxSize.x); }
  afx_msg void OnDropFiles(HDROP hDropInfo) {
    m_log.Add("OnDropFiles %lx", reinterpret_cast<unsigned long>(hDropInfo));
  }
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    m_log.Add("OnMenuSelect %u %u %lx", nItemID, nFlags, reinterpret_cast<unsigned long>(hSysMenu));
  }
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    m_log.Add("OnInitMenuPopup %lx %u %d", reinterpret_cast<unsigned long>(pPopupMenu->m_hMenu), nIndex, bSysMenu);
  }
  // The character is wParam's low word and the flags its high word; MAKELRESULT(3, 2) is passed
  // back unchanged as the result.
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    m_log.Add("OnMenuChar %c %u %lx", static_cast<char>(nChar), nFlags,
              reinterpret_cast<unsigned long>(pMenu->m_hMenu));
    return MAKELRESULT(3, 2);
  }
  afx_msg HCURSOR OnQueryDragIcon() {
    m_log.Add("OnQueryDragIcon");
    return reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x99));
  }
  // The list box pointer is cast only so Who can compare its handle; -2 comes back unchanged as
  // the message result.
  afx_msg int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex) {
    m_log.Add("OnVKeyToItem %u %s %u", nKey, Who(reinterpret_cast<CWnd*>(pListBox)), nIndex);
    return -2;
  }
  afx_msg void OnEnable(BOOL bEnable) { m_log.Add("OnEnable %d", bEnable); }
  // With ON_MESSAGE nothing is decoded: the handler gets the raw wParam and lParam, and its return
  // value is what SendMessage returns.
  afx_msg LRESULT OnDouble(WPARAM wParam, LPARAM lParam) {
    m_log.Add("OnDouble %lu", static_cast<unsigned long>(wParam));
    return lParam * 2;
  }

  DECLARE_MESSAGE_MAP()
};

// One entry per handler; messages without an entry go on to the default processing that the third
// test checks.
BEGIN_MESSAGE_MAP(CRecorderWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_TIMER()
  ON_WM_SYSCOMMAND()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SHOWWINDOW()
  ON_WM_ACTIVATE()
  ON_WM_SETCURSOR()
  ON_WM_CONTEXTMENU()
  ON_WM_HSCROLL()
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
  ON_WM_NCHITTEST()
  ON_WM_CLOSE()
  ON_WM_GETMINMAXINFO()
  ON_WM_DROPFILES()
  ON_WM_MENUSELECT()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUCHAR()
  ON_WM_QUERYDRAGICON()
  ON_WM_VKEYTOITEM()
  ON_WM_ENABLE()
  ON_MESSAGE(kDoubleMessage, OnDouble)
END_MESSAGE_MAP()

class MessageMapTest : public MfcTest {
protected:
  // The second window is created after the recorder, and the log is drained last, so that no
  // creation message shows up in a test's expectations.
  void SetUp() override {
    ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "recorder", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    m_hWndOther = CreatePlainWindow("other");
    // Must be set before any row passes m_hWndOther, or Who would print "?" for it.
    m_wnd.m_hWndOther = m_hWndOther;
    m_wnd.m_log.Take();
  }

  CRecorderWnd m_wnd;
  HWND m_hWndOther = nullptr;
};

// Each coordinate is cut to a 16-bit word, so a negative keeps its two's-complement bits:
// Point(-5, 40) packs 65531, and Point(65535 - 1, 3) packs 65534, which the handler decodes to -2.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Uses a window of its own, because SetUp has already thrown away the fixture window's creation
// log.
TEST_F(MessageMapTest, CreateGoesThroughTheMapBeforeCreateReturns) {
  CRecorderWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "second", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
  std::vector<std::string> calls = wnd.m_log.Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "OnCreate second");
  // Shows the object was attached to its handle by the time CreateEx returned.
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
}

TEST_F(MessageMapTest, WindowMessagesReachHandlersWithDecodedParameters) {
  HWND self = m_wnd.m_hWnd;
  // A DC of the window itself, passed as wParam to the colour and erase messages and released
  // after the loop.
  HDC hdc = ::GetDC(self);
  MINMAXINFO mmi{};
  mmi.ptMaxSize.x = 640;
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* call;
    LRESULT result;
  };
  // Each row gives a message, its parameters, the one log line the handler must write and the
  // value SendMessage must return; a 0 result marks a handler that returns nothing. Flag sums
  // follow the MK_ values: MK_LBUTTON | MK_SHIFT logs 5, MK_CONTROL logs 8.
  const Case cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, Point(300, 200), "OnSize 2 300 200", 0},
      {WM_MOVE, 0, Point(-5, 40), "OnMove -5 40", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Point(-3, 7), "OnLButtonDown 5 -3 7", 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, Point(1, 2), "OnLButtonDblClk 1 1 2", 0},
      {WM_RBUTTONUP, MK_CONTROL, Point(10, 20), "OnRButtonUp 8 10 20", 0},
      {WM_MOUSEMOVE, 0, Point(65535 - 1, 3), "OnMouseMove 0 -2 3", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), Point(100, 50), "OnMouseWheel 8 -120 100 50", 1},
      {WM_KEYDOWN, VK_RETURN, MAKELPARAM(3, 0x1C), "OnKeyDown 13 3 28", 0},
      {WM_CHAR, 'a', MAKELPARAM(1, 0x1E), "OnChar 97 1 30", 0},
      {WM_TIMER, 42, 0, "OnTimer 42", 0},
      {WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(1, 2), "OnSysCommand 61536 131073", 0},
      {WM_SETFOCUS, reinterpret_cast<WPARAM>(m_hWndOther), 0, "OnSetFocus other", 0},
      {WM_KILLFOCUS, 0, 0, "OnKillFocus null", 0},
      {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "OnShowWindow 1 3", 0},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), reinterpret_cast<LPARAM>(m_hWndOther), "OnActivate 2 other 1", 0},
      {WM_SETCURSOR, reinterpret_cast<WPARAM>(self), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "OnSetCursor self 1 512", 1},
      {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(self), Point(-1, -1), "OnContextMenu self -1 -1", 0},
      {WM_HSCROLL, MAKEWPARAM(5, 33), 0, "OnHScroll 5 33 null", 0},
      {WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hWndOther), "OnCtlColor dc other 6",
       0x4321},
      {WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hWndOther), "OnCtlColor dc other 1",
       0x4321},
      {WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0, "OnEraseBkgnd dc", 1},
      {WM_NCHITTEST, 0, Point(15, 25), "OnNcHitTest 15 25", HTCAPTION},
      {WM_CLOSE, 0, 0, "OnClose", 0},
      {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), "OnGetMinMaxInfo 640", 0},
      {WM_DROPFILES, 0x1234, 0, "OnDropFiles 1234", 0},
      {WM_MENUSELECT, MAKEWPARAM(32771, 0x10), 0x5678, "OnMenuSelect 32771 16 5678", 0},
      {WM_INITMENUPOPUP, 0x5678, MAKELPARAM(2, TRUE), "OnInitMenuPopup 5678 2 1", 0},
      {WM_MENUCHAR, MAKEWPARAM('x', 0x10), 0x5678, "OnMenuChar x 16 5678", MAKELRESULT(3, 2)},
      {WM_QUERYDRAGICON, 0, 0, "OnQueryDragIcon", 0x99},
      {WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 4), reinterpret_cast<LPARAM>(m_hWndOther), "OnVKeyToItem 40 other 4", -2},
      {WM_ENABLE, FALSE, 0, "OnEnable 0", 0},
      {kDoubleMessage, 9, 21, "OnDouble 9", 42},
  };
  // Each message is sent synchronously and the log is drained right after, so each row sees only
  // its own handler's line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    LRESULT r = ::SendMessage(self, c.message, c.wParam, c.lParam);
    std::vector<std::string> calls = m_wnd.m_log.Take();
    // Exactly one line: a message that reached no handler, or reached two, stops the loop at this
    // point.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.call);
    EXPECT_EQ(r, c.result);
  }
  ::ReleaseDC(self, hdc);
  EXPECT_TRUE(::IsWindow(self)) << "OnClose without Default must not destroy";
}

// SetWindowText and GetWindowText work through WM_SETTEXT and WM_GETTEXT, which the map has no
// entries for; the text comes back only if they reach the default procedure, and the log must stay
// empty.
TEST_F(MessageMapTest, MessagesWithoutEntryGoToTheWindowsOwnProcedure) {
  m_wnd.SetWindowText("renamed");
  CString text;
  m_wnd.GetWindowText(text);
  EXPECT_EQ(text, "renamed");
  EXPECT_TRUE(m_wnd.m_log.Empty());
}

// A derived class's entry wins over its base's; the base's entries still
// serve what the derived map leaves.
class CDerivedWnd : public CRecorderWnd {
protected:
  // Logs first, then calls the base handler directly, so one WM_SIZE gives two lines.
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    m_log.Add("Derived::OnSize %d", cx);
    CRecorderWnd::OnSize(nType, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};

// Only WM_SIZE is mapped here; WM_TIMER is found by searching the base class's map.
BEGIN_MESSAGE_MAP(CDerivedWnd, CRecorderWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

TEST_F(MessageMapTest, DerivedMapComesFirstAndFallsBackToBase) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "derived", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
  // Drains the creation messages so that only the two sends below are compared.
  wnd.m_log.Take();
  ::SendMessage(wnd.m_hWnd, WM_SIZE, 0, Point(70, 10));
  ::SendMessage(wnd.m_hWnd, WM_TIMER, 7, 0);
  EXPECT_EQ(wnd.m_log.Take(), (std::vector<std::string>{"Derived::OnSize 70", "OnSize 0 70 10", "OnTimer 7"}));
}

// ---------------------------------------------------------------------------
// Commands and notifications

class CCommandWnd : public CWnd {
public:
  CallLog m_log;
  // The value OnCommandEx returns; the test sets it before each OnCmdMsg call.
  BOOL m_bExResult = FALSE;

protected:
  afx_msg void OnOpen() { m_log.Add("OnOpen"); }
  afx_msg void OnClicked() { m_log.Add("OnClicked"); }
  afx_msg void OnEditChange() { m_log.Add("OnEditChange"); }
  afx_msg void OnRange(UINT nID) { m_log.Add("OnRange %u", nID); }
  afx_msg void OnControlRange(UINT nID) { m_log.Add("OnControlRange %u", nID); }
  // The BOOL of an ON_COMMAND_EX handler becomes OnCmdMsg's result.
  afx_msg BOOL OnCommandEx(UINT nID) {
    m_log.Add("OnCommandEx %u", nID);
    return m_bExResult;
  }
  // The value written through pResult becomes the WM_NOTIFY result, 9 in the test.
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    m_log.Add("OnListClick %u", static_cast<unsigned>(pNMHDR->idFrom));
    *pResult = 9;
  }
  // A range handler gets the sender's id, 3004 in the test, and answers 10.
  afx_msg void OnNotifyRange(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    m_log.Add("OnNotifyRange %u", nID);
    *pResult = 10;
  }

  DECLARE_MESSAGE_MAP()
};

// Two entries share id 32800 and the _EX entry comes first. Ranges include both ends: 40000 and
// 40009 match, 40010 does not.
BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
  ON_COMMAND(32771, OnOpen)
  ON_BN_CLICKED(1001, OnClicked)
  ON_EN_CHANGE(1002, OnEditChange)
  ON_COMMAND_RANGE(40000, 40009, OnRange)
  ON_CONTROL_RANGE(BN_CLICKED, 1100, 1109, OnControlRange)
  ON_COMMAND_EX(32800, OnCommandEx)
  ON_COMMAND(32800, OnOpen)
  ON_NOTIFY(NM_CLICK, 3010, OnListClick)
  ON_NOTIFY_RANGE(NM_DBLCLK, 3000, 3009, OnNotifyRange)
END_MESSAGE_MAP()

class CommandTest : public MfcTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "commands", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  }

  // Child windows whose control id is the given value, so WM_COMMAND and WM_NOTIFY can name a real
  // sender.
  HWND Child(UINT id) { return CreatePlainWindow("child", m_wnd.m_hWnd, WS_CHILD, id); }

  CCommandWnd m_wnd;
};

TEST_F(CommandTest, CommandsAndControlNotificationsFindTheirEntries) {
  HWND h1001 = Child(1001);
  HWND h1002 = Child(1002);
  HWND h1105 = Child(1105);
  struct Case {
    WPARAM wParam;
    HWND hWndCtrl;
    const char* call;  // nullptr: no handler
  };
  // BN_CLICKED is 0, so a button click with no control handle is the same wParam as a menu command
  // for 1001 and still reaches OnClicked. A code that has no entry, such as EN_UPDATE or
  // BN_SETFOCUS, reaches nothing.
  const Case cases[] = {
      {MAKEWPARAM(32771, 0), nullptr, "OnOpen"},             // menu
      {MAKEWPARAM(32771, 1), nullptr, "OnOpen"},             // accelerator
      {MAKEWPARAM(1001, BN_CLICKED), h1001, "OnClicked"},    // button
      {MAKEWPARAM(1001, BN_CLICKED), nullptr, "OnClicked"},  // a menu item with the button's id
      {MAKEWPARAM(1002, EN_CHANGE), h1002, "OnEditChange"},
      {MAKEWPARAM(1002, EN_UPDATE), h1002, nullptr},  // another code of the same control
      {MAKEWPARAM(40000, 0), nullptr, "OnRange 40000"},
      {MAKEWPARAM(40009, 0), nullptr, "OnRange 40009"},
      {MAKEWPARAM(40010, 0), nullptr, nullptr},
      {MAKEWPARAM(1105, BN_CLICKED), h1105, "OnControlRange 1105"},
      {MAKEWPARAM(1105, BN_SETFOCUS), h1105, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call ? c.call : "none");
    ::SendMessage(m_wnd.m_hWnd, WM_COMMAND, c.wParam, reinterpret_cast<LPARAM>(c.hWndCtrl));
    std::vector<std::string> calls = m_wnd.m_log.Take();
    // Rows with a null call expect no handler at all and an empty log.
    if (c.call) {
      EXPECT_EQ(calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

// Calls OnCmdMsg directly instead of sending WM_COMMAND, so its return shows what the _EX handler
// decided; in both rounds the plain ON_COMMAND entry for 32800 never runs.
TEST_F(CommandTest, CommandExHandlerDecidesWhetherTheCommandWasHandled) {
  for (BOOL handled : {TRUE, FALSE}) {
    m_wnd.m_bExResult = handled;
    EXPECT_EQ(m_wnd.OnCmdMsg(32800, CN_COMMAND, nullptr, nullptr), handled);
    EXPECT_EQ(m_wnd.m_log.Take(), std::vector<std::string>{"OnCommandEx 32800"}) << "the first entry answers alone";
  }
}

// The header's idFrom and code choose the entry; NM_CLICK from 3004 has no entry and gives 0.
TEST_F(CommandTest, NotificationsPassTheHeaderAndTakeTheResult) {
  HWND hList = Child(3010);
  HWND hOther = Child(3004);
  NMHDR nm{hList, 3010, NM_CLICK};
  EXPECT_EQ(::SendMessage(m_wnd.m_hWnd, WM_NOTIFY, 3010, reinterpret_cast<LPARAM>(&nm)), 9);
  NMHDR dbl{hOther, 3004, NM_DBLCLK};
  EXPECT_EQ(::SendMessage(m_wnd.m_hWnd, WM_NOTIFY, 3004, reinterpret_cast<LPARAM>(&dbl)), 10);
  NMHDR unmapped{hOther, 3004, NM_CLICK};
  EXPECT_EQ(::SendMessage(m_wnd.m_hWnd, WM_NOTIFY, 3004, reinterpret_cast<LPARAM>(&unmapped)), 0);
  // Each mapped notification ran exactly once, in the order sent.
  EXPECT_EQ(m_wnd.m_log.Take(), (std::vector<std::string>{"OnListClick 3010", "OnNotifyRange 3004"}));
}

// OnCommand sees every command before the map, as the program's own
// dynamic menu ids need.
class COnCommandWnd : public CCommandWnd {
protected:
  // Id 50000 has no map entry and returning TRUE claims it here; any other id goes to the base,
  // whose map dispatch hands 32771 to OnOpen.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    m_log.Add("OnCommand %u", static_cast<unsigned>(LOWORD(wParam)));
    if (LOWORD(wParam) == 50000) return TRUE;
    return CCommandWnd::OnCommand(wParam, lParam);
  }
};

// The log order shows the override saw both commands, and only 32771 went on to the map.
TEST_F(CommandTest, OnCommandOverrideRunsBeforeTheMap) {
  COnCommandWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "oncommand", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 50000, 0);
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 32771, 0);
  EXPECT_EQ(wnd.m_log.Take(), (std::vector<std::string>{"OnCommand 50000", "OnCommand 32771", "OnOpen"}));
}

}  // namespace
