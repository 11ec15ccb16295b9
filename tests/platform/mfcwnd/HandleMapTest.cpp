// The handle map: permanent objects for the windows the framework owns,
// temporary ones for the rest, subclassing and its undoing, and the end of
// a window's object.
#include <atomic>
#include <thread>

#include "MfcTest.h"

using namespace mfctest;

namespace {

class HandleMapTest : public MfcTest {};

// Two lookups of an unowned window give the same temporary object; a null handle gives null, and
// no permanent object exists.
TEST_F(HandleMapTest, FromHandleGivesOneTemporaryObjectPerWindow) {
  HWND hWnd = CreatePlainWindow();
  CWnd* p1 = CWnd::FromHandle(hWnd);
  CWnd* p2 = CWnd::FromHandle(hWnd);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1->m_hWnd, hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

// Attaching puts the permanent object ahead of the temporary in lookups, while the temporary taken
// earlier keeps its handle.
TEST_F(HandleMapTest, AttachMakesTheObjectPermanentUntilDetach) {
  HWND hWnd = CreatePlainWindow();
  CWnd* pTemp = CWnd::FromHandle(hWnd);
  ASSERT_NE(pTemp, nullptr);
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(hWnd));
  EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
  EXPECT_EQ(pTemp->m_hWnd, hWnd) << "a temporary taken before still wraps the window";
  EXPECT_FALSE(wnd.Attach(hWnd)) << "an attached object takes no second window";
  EXPECT_EQ(wnd.Detach(), hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
  EXPECT_TRUE(::IsWindow(hWnd)) << "detaching leaves the window alone";
}

// Made by CreateEx, the object is permanent, and a lookup from another thread returns it rather
// than a new temporary.
TEST_F(HandleMapTest, PermanentObjectIsFoundFromOtherThreads) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "shared", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWnd* seen = nullptr;
  std::thread([&] { seen = CWnd::FromHandle(wnd.m_hWnd); }).join();
  EXPECT_EQ(seen, &wnd);
}

// Records what passes through it and what PreSubclassWindow saw.
class CSpyWnd : public CWnd {
public:
  CallLog m_log;
  // Set only for heap objects, so that PostNcDestroy then deletes the object.
  bool m_bDeleteSelf = false;
  // Points at a flag outside the object, which the test can still read after the object has
  // deleted itself.
  std::atomic<bool>* m_pDeleted = nullptr;
  ~CSpyWnd() override {
    if (m_pDeleted) *m_pDeleted = true;
  }

protected:
  void PreSubclassWindow() override {
    // The logged title shows that m_hWnd is already set by the time PreSubclassWindow runs.
    char title[32] = "";
    ::GetWindowText(m_hWnd, title, sizeof(title));
    m_log.Add("PreSubclassWindow %s", title);
  }
  void PostNcDestroy() override {
    m_log.Add("PostNcDestroy %s", m_hWnd ? "attached" : "detached");
    // Kept as the last statement, because no member may be touched after delete this.
    if (m_bDeleteSelf) delete this;
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) { m_log.Add("OnTimer %lu", static_cast<unsigned long>(nIDEvent)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSpyWnd, CWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(HandleMapTest, SubclassedWindowSeesItsMapFirstThenItsOwnProcedure) {
  HWND hWnd = CreatePlainWindow("plain one");
  // Saved to check that UnsubclassWindow restores exactly this procedure.
  auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC));
  CSpyWnd spy;
  ASSERT_TRUE(spy.SubclassWindow(hWnd));
  EXPECT_EQ(spy.m_log.Take(), std::vector<std::string>{"PreSubclassWindow plain one"});

  // Reset so that only messages sent after subclassing are counted; the plain procedure is
  // expected to answer WM_USER + 1 with 77.
  g_plainMessages = 0;
  ::SendMessage(hWnd, WM_TIMER, 3, 0);
  EXPECT_EQ(spy.m_log.Take(), std::vector<std::string>{"OnTimer 3"});
  EXPECT_EQ(g_plainMessages, 0) << "a handled message does not reach the old procedure";
  EXPECT_EQ(::SendMessage(hWnd, WM_USER + 1, 0, 0), 77) << "an unhandled one does";

  EXPECT_EQ(spy.UnsubclassWindow(), hWnd);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)), original);
  ::SendMessage(hWnd, WM_TIMER, 4, 0);
  // The WM_TIMER above went to the original procedure, so nothing was logged.
  EXPECT_TRUE(spy.m_log.Empty());
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST_F(HandleMapTest, SubclassDlgItemFindsTheChildById) {
  HWND hParent = CreatePlainWindow("parent");
  HWND hChild = CreatePlainWindow("child 12", hParent, WS_CHILD, 12);
  CWnd parent;
  parent.Attach(hParent);
  CSpyWnd spy;
  // No child has ID 13, so this fails and leaves spy unattached.
  EXPECT_FALSE(spy.SubclassDlgItem(13, &parent));
  ASSERT_TRUE(spy.SubclassDlgItem(12, &parent));
  EXPECT_EQ(spy.m_hWnd, hChild);
  EXPECT_EQ(parent.GetDlgItem(12), &spy);
  // Undone before the locals go, so neither object leaves scope still holding a window.
  spy.UnsubclassWindow();
  parent.Detach();
}

TEST_F(HandleMapTest, DestroyedWindowDetachesItsObjectAndCallsPostNcDestroy) {
  std::atomic<bool> deleted{false};
  auto* pSpy = new CSpyWnd;
  pSpy->m_bDeleteSelf = true;
  pSpy->m_pDeleted = &deleted;
  HWND hWnd = CreatePlainWindow("doomed");
  ASSERT_TRUE(pSpy->SubclassWindow(hWnd));
  ::DestroyWindow(hWnd);
  // Checked right after DestroyWindow, because the destruction, PostNcDestroy included, finishes
  // inside that call.
  EXPECT_TRUE(deleted) << "a heap object that deletes itself in PostNcDestroy is gone";
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST_F(HandleMapTest, ObjectDestroysTheWindowItOwns) {
  HWND hWnd;
  {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "owned", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    hWnd = wnd.m_hWnd;
  }
  // Leaving scope destroyed the window the object created and removed its map entry.
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

// A dialog-based program keeps pointers from FromHandle across messages
// (MFC never frees them inside a modal dialog's loop): idle time frees only
// wrappers whose handle is gone.
TEST_F(HandleMapTest, TemporaryObjectsLiveAsLongAsTheirHandle) {
  HWND hWnd = CreatePlainWindow();
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  HDC hdc = ::GetDC(hWnd);
  CDC* pDC = CDC::FromHandle(hdc);
  HMENU hMenu = ::CreatePopupMenu();
  CMenu* pMenu = CMenu::FromHandle(hMenu);
  // Every handle is still live, so each wrapper survives and the lookups return the same pointers.
  CWnd::DeleteTempMap();
  EXPECT_EQ(CWnd::FromHandle(hWnd), pWnd);
  EXPECT_EQ(CDC::FromHandle(hdc), pDC);
  EXPECT_EQ(CMenu::FromHandle(hMenu), pMenu);
  EXPECT_EQ(pWnd->m_hWnd, hWnd);

  ::ReleaseDC(hWnd, hdc);
  ::DestroyMenu(hMenu);
  ::DestroyWindow(hWnd);
  // With the handles gone, this run frees their wrappers.
  CWnd::DeleteTempMap();
  // A new window may get the old handle; its wrapper must wrap it afresh.
  HWND hNew = CreatePlainWindow();
  EXPECT_EQ(CWnd::FromHandle(hNew)->m_hWnd, hNew);
}

// Creation: PreCreateWindow may change what is made; OnCreate's -1 fails it.
class CRefusingWnd : public CWnd {
public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    // Adds a border the caller never asked for, which ok then checks took effect.
    cs.style |= WS_BORDER;
    return CWnd::PreCreateWindow(cs);
  }

protected:
  // Fails creation whenever a create parameter is passed, as refused does with &marker.
  afx_msg int OnCreate(LPCREATESTRUCT cs) { return cs->lpCreateParams ? -1 : 0; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingWnd, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(HandleMapTest, PreCreateWindowAndOnCreateShapeCreation) {
  CRefusingWnd ok;
  ASSERT_TRUE(ok.CreateEx(0, nullptr, "ok", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_TRUE(ok.GetStyle() & WS_BORDER);

  CRefusingWnd refused;
  int marker = 0;
  // marker only has to be non-null to reach lpCreateParams; the failed creation leaves m_hWnd
  // null.
  EXPECT_FALSE(refused.CreateEx(0, nullptr, "refused", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, &marker));
  EXPECT_EQ(refused.m_hWnd, nullptr);
}

TEST_F(HandleMapTest, ModifyStyleChangesOnlyTheGivenBits) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "style", WS_POPUP | WS_BORDER, 0, 0, 10, 10, nullptr, nullptr));
  // Removes WS_BORDER and adds WS_DISABLED; the call returns false when the result equals the
  // current style.
  EXPECT_TRUE(wnd.ModifyStyle(WS_BORDER, WS_DISABLED));
  EXPECT_EQ(wnd.GetStyle() & (WS_POPUP | WS_BORDER | WS_DISABLED), static_cast<DWORD>(WS_POPUP | WS_DISABLED));
  EXPECT_FALSE(wnd.ModifyStyle(0, WS_DISABLED)) << "nothing to change";
  EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);
}

TEST_F(HandleMapTest, SetWindowPosTakesTheZOrderPlacesAsWindows) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "z", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr));
  // wndTopMost is passed as the window to place this one after; it sets WS_EX_TOPMOST, and
  // wndNoTopMost clears it.
  ASSERT_TRUE(wnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOPMOST);
  ASSERT_TRUE(wnd.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_FALSE(wnd.GetExStyle() & WS_EX_TOPMOST);
}

TEST_F(HandleMapTest, CenterWindowCentresAChildInItsParent) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 100, 50), &parent, 5));
  child.CenterWindow();
  CRect rc;
  child.GetWindowRect(&rc);
  parent.ScreenToClient(&rc);
  // A 300 x 200 borderless popup and a 100 x 50 child give left (300 - 100) / 2 = 100 and top (200
  // - 50) / 2 = 75.
  EXPECT_EQ(rc, CRect(100, 75, 200, 125));
}

}  // namespace
