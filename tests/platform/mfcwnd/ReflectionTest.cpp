// What a control tells its parent can be handled by the control's own
// object first (reflection); owner drawing reaches the control's virtual
// functions the same way.
#include <memory>

#include "MfcTest.h"

using namespace mfctest;

namespace {

// Control id of the plain child, used both by the parent's map and by every message the tests
// send.
const UINT kChildId = 10;
// Two distinct brush values that results are compared against; the code here only returns them.
const HBRUSH kChildBrush = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x777));
const HBRUSH kParentBrush = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x888));

// Parent with ordinary entries for the child's id; these run only when no reflected entry in the
// child object claims the notification first.
class CParentWnd : public CWnd {
public:
  CallLog m_log;
  bool m_bNotifyDuringExchange = false;
  HWND m_hWndChild = nullptr;

protected:
  afx_msg void OnChildClicked() { m_log.Add("parent clicked"); }
  afx_msg void OnChildNotify(NMHDR*, LRESULT* pResult) {
    m_log.Add("parent notify");
    *pResult = 1;
  }
  // CWnd::OnCtlColor is asked first; when the child's reflected handler supplied kChildBrush it is
  // passed on, otherwise the parent logs and answers kParentBrush.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH hbr = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    if (hbr == kChildBrush) return hbr;
    m_log.Add("parent colour");
    return kParentBrush;
  }
  // With the flag set, sends a click notification from inside the exchange so the test can check
  // that it is not dispatched to OnChildClicked.
  void DoDataExchange(CDataExchange* pDX) override {
    if (m_bNotifyDuringExchange)
      ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWndChild));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
  ON_BN_CLICKED(kChildId, OnChildClicked)
  ON_NOTIFY(NM_CLICK, kChildId, OnChildNotify)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// A control object that logs into its parent's log.
class CLoggingChild : public CWnd {
public:
  // Points at the parent's log, so child and parent lines interleave in one sequence.
  CallLog* m_pLog = nullptr;
};

class CEatingChild : public CLoggingChild {
protected:
  // An ON_CONTROL_REFLECT handler returns nothing, so the notification is consumed and the
  // parent's entry never runs.
  afx_msg void OnClicked() { m_pLog->Add("child clicked"); }
  afx_msg void OnNotifyClick(NMHDR*, LRESULT* pResult) {
    m_pLog->Add("child notify");
    *pResult = 2;
  }
  // nCtlColor gives the kind of colour request: WM_CTLCOLORBTN arrives as 3.
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
    m_pLog->Add("child colour %u", nCtlColor);
    return kChildBrush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEatingChild, CLoggingChild)
  ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
  ON_NOTIFY_REFLECT(NM_CLICK, OnNotifyClick)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CSharingChild : public CLoggingChild {
protected:
  // For _EX entries, returning FALSE lets the parent's own entry run after the child's.
  afx_msg BOOL OnClicked() {
    m_pLog->Add("child clicked");
    return FALSE;
  }
  afx_msg BOOL OnNotifyClick(NMHDR*, LRESULT*) {
    m_pLog->Add("child notify");
    return FALSE;
  }
  // Returning a null brush leaves the colour to the parent.
  afx_msg HBRUSH CtlColor(CDC*, UINT) {
    m_pLog->Add("child colour");
    return nullptr;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSharingChild, CLoggingChild)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
  ON_NOTIFY_REFLECT_EX(NM_CLICK, OnNotifyClick)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class ReflectionTest : public MfcTest {
protected:
  // The child is a plain window; each case decides whether a CWnd object subclasses it.
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    m_hWndChild = CreatePlainWindow("child", m_parent.m_hWnd, WS_CHILD, kChildId);
    m_parent.m_hWndChild = m_hWndChild;
  }

  // Sends the three kinds of notification the child can make; returns the
  // parent's answers to WM_NOTIFY and WM_CTLCOLORBTN.
  std::pair<LRESULT, LRESULT> Notify() {
    ::SendMessage(m_parent.m_hWnd, WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWndChild));
    // The header lives on the stack; SendMessage is synchronous, so the pointer stays valid for
    // the whole call.
    NMHDR nm{m_hWndChild, kChildId, NM_CLICK};
    LRESULT notify = ::SendMessage(m_parent.m_hWnd, WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&nm));
    HDC hdc = ::GetDC(m_hWndChild);
    LRESULT colour = ::SendMessage(m_parent.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hdc),
                                   reinterpret_cast<LPARAM>(m_hWndChild));
    ::ReleaseDC(m_hWndChild, hdc);
    return {notify, colour};
  }

  CParentWnd m_parent;
  HWND m_hWndChild = nullptr;
};

TEST_F(ReflectionTest, ReflectedEntriesDecideWhetherTheParentSeesTheNotification) {
  struct Case {
    const char* name;
    CLoggingChild* (*make)();
    LRESULT notify;
    HBRUSH colour;
    std::vector<std::string> calls;
  };
  // The notify result is 1 when the parent answers and 2 when the eating child does; the brush
  // shows who chose the colour.
  const Case cases[] = {
      {"no control object", nullptr, 1, kParentBrush, {"parent clicked", "parent notify", "parent colour"}},
      {"the control takes them",
       [] { return static_cast<CLoggingChild*>(new CEatingChild); },
       2,
       kChildBrush,
       {"child clicked", "child notify", "child colour 3"}},
      {"_EX entries and a null brush share them",
       [] { return static_cast<CLoggingChild*>(new CSharingChild); },
       1,
       kParentBrush,
       {"child clicked", "parent clicked", "child notify", "parent notify", "child colour", "parent colour"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case with no make function leaves the plain window unattached.
    std::unique_ptr<CLoggingChild> child(c.make ? c.make() : nullptr);
    if (child) {
      child->m_pLog = &m_parent.m_log;
      ASSERT_TRUE(child->SubclassWindow(m_hWndChild));
    }
    auto [notify, colour] = Notify();
    EXPECT_EQ(notify, c.notify);
    EXPECT_EQ(colour, reinterpret_cast<LRESULT>(c.colour));
    EXPECT_EQ(m_parent.m_log.Take(), c.calls);
    // Unsubclassing before unique_ptr deletes the object hands the window back to its plain
    // procedure for the next case.
    if (child) child->UnsubclassWindow();
  }
}

// UpdateData runs DoDataExchange, whose click notification must not reach the map; once the flag
// is cleared, the messages Notify sends are logged again.
TEST_F(ReflectionTest, NotificationsCausedByUpdateDataAreIgnored) {
  m_parent.m_bNotifyDuringExchange = true;
  EXPECT_TRUE(m_parent.UpdateData(FALSE));
  EXPECT_TRUE(m_parent.m_log.Empty());
  m_parent.m_bNotifyDuringExchange = false;
  Notify();
  EXPECT_FALSE(m_parent.m_log.Empty()) << "after the exchange they count again";
}

class COwnerDrawButton : public CButton {
public:
  CallLog m_log;
  // CtlID and itemAction show which structure arrived: 10 and ODA_DRAWENTIRE, which is 1.
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { m_log.Add("DrawItem %u %u", lpDIS->CtlID, lpDIS->itemAction); }
};

class COwnerDrawList : public CListBox {
public:
  CallLog m_log;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { m_log.Add("DrawItem %u", lpDIS->itemID); }
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
    m_log.Add("MeasureItem %u", lpMIS->itemID);
    lpMIS->itemHeight = 16;
  }
  // The result is itemData1 minus itemData2: 3 and 5 give -2, which becomes the WM_COMPAREITEM
  // result.
  int CompareItem(LPCOMPAREITEMSTRUCT lpCIS) override {
    return static_cast<int>(lpCIS->itemData1) - static_cast<int>(lpCIS->itemData2);
  }
  void DeleteItem(LPDELETEITEMSTRUCT lpDIS) override { m_log.Add("DeleteItem %u", lpDIS->itemID); }
};

// The parent's map has no owner-draw entries; each message must reach the object that subclasses
// the child.
TEST_F(ReflectionTest, OwnerDrawMessagesReachTheControlsVirtualFunctions) {
  COwnerDrawButton button;
  ASSERT_TRUE(button.SubclassWindow(m_hWndChild));
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = kChildId;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = m_hWndChild;
  EXPECT_EQ(::SendMessage(m_parent.m_hWnd, WM_DRAWITEM, kChildId, reinterpret_cast<LPARAM>(&dis)), TRUE);
  EXPECT_EQ(button.m_log.Take(), std::vector<std::string>{"DrawItem 10 1"});
  button.UnsubclassWindow();

  COwnerDrawList list;
  ASSERT_TRUE(list.SubclassWindow(m_hWndChild));
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = kChildId;
  mis.itemID = 4;
  ::SendMessage(m_parent.m_hWnd, WM_MEASUREITEM, kChildId, reinterpret_cast<LPARAM>(&mis));
  // MeasureItem's height comes back through the caller's structure.
  EXPECT_EQ(mis.itemHeight, 16u);
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ODT_LISTBOX;
  cis.CtlID = kChildId;
  cis.hwndItem = m_hWndChild;
  cis.itemData1 = 3;
  cis.itemData2 = 5;
  EXPECT_EQ(::SendMessage(m_parent.m_hWnd, WM_COMPAREITEM, kChildId, reinterpret_cast<LPARAM>(&cis)), -2);
  DELETEITEMSTRUCT del{};
  del.CtlType = ODT_LISTBOX;
  del.itemID = 7;
  del.hwndItem = m_hWndChild;
  ::SendMessage(m_parent.m_hWnd, WM_DELETEITEM, kChildId, reinterpret_cast<LPARAM>(&del));
  // CompareItem writes no log line, so the list's log holds only the measure and delete calls.
  EXPECT_EQ(list.m_log.Take(), (std::vector<std::string>{"MeasureItem 4", "DeleteItem 7"}));
  list.UnsubclassWindow();
}

}  // namespace
