// Creation and destruction with the Windows message order, and the window
// tree they build.

#include "MessageLog.h"

using namespace usertest;

namespace {

class WindowLife : public UserTest {};

// A hidden top-level window gets no show or activation messages, so creation ends at WM_SIZE and
// WM_MOVE. WM_GETMINMAXINFO comes before WM_NCCREATE, which is what lets the asked size be clamped
// to the tracking limits (see MinMaxInfoLimitsTheTrackingSize in WindowPosTest).
TEST_F(WindowLife, HiddenTopLevelGetsCreationMessagesInOrder) {
  HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW, 10, 20, 200, 150);
  ASSERT_TRUE(top);
  // WM_NCCALCSIZE with wParam FALSE means lParam points at a single RECT rather than
  // NCCALCSIZE_PARAMS.
  EXPECT_TRUE(SequenceIs({{"top", WM_GETMINMAXINFO},
                          {"top", WM_NCCREATE},
                          {"top", WM_NCCALCSIZE, FALSE},
                          {"top", WM_CREATE},
                          {"top", WM_SIZE, SIZE_RESTORED},
                          {"top", WM_MOVE}}));
  EXPECT_FALSE(IsWindowVisible(top));
  char text[16];
  // GetWindowText answers the length without the terminating zero, so "top" gives 3 in a 16-byte
  // buffer.
  EXPECT_EQ(3, GetWindowText(top, text, sizeof(text)));
  EXPECT_STREQ("top", text);
}

// WS_VISIBLE at creation shows and activates the window before CreateLogged returns. The
// activation messages fall between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
TEST_F(WindowLife, VisibleTopLevelIsShownAndActivatedWhileCreated) {
  HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 150);
  ASSERT_TRUE(top);
  EXPECT_TRUE(SequenceIs({{"top", WM_GETMINMAXINFO},
                          {"top", WM_NCCREATE},
                          {"top", WM_NCCALCSIZE},
                          {"top", WM_CREATE},
                          {"top", WM_SIZE},
                          {"top", WM_MOVE},
                          {"top", WM_SHOWWINDOW, TRUE},
                          {"top", WM_WINDOWPOSCHANGING},
                          {"top", WM_ACTIVATEAPP, TRUE},
                          {"top", WM_NCACTIVATE, TRUE},
                          {"top", WM_ACTIVATE, WA_ACTIVE},
                          {"top", WM_SETFOCUS},
                          {"top", WM_WINDOWPOSCHANGED}}));
  // The one activation makes the window active, foreground and the keyboard focus at once.
  EXPECT_EQ(top, GetActiveWindow());
  EXPECT_EQ(top, GetForegroundWindow());
  EXPECT_EQ(top, GetFocus());
}

TEST_F(WindowLife, ChildCreationNotifiesParentBeforeShowing) {
  HWND top = CreateLogged("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
  MessageLog::Get().Clear();
  // The arguments after the rectangle are the parent, the extended style, the class and 77, which
  // the test later reads back as the control id.
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 0, "LogWnd", 77);
  ASSERT_TRUE(child);
  // WM_PARENTNOTIFY reaches the parent after the child's WM_MOVE and before it is shown. Its
  // wParam packs WM_CREATE in the low word and the child id 77 in the high word.
  EXPECT_TRUE(SequenceIs({{"child", WM_NCCREATE},
                          {"child", WM_NCCALCSIZE},
                          {"child", WM_CREATE},
                          {"child", WM_SIZE},
                          {"child", WM_MOVE},
                          {"top", WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 77)},
                          {"child", WM_SHOWWINDOW, TRUE},
                          {"child", WM_WINDOWPOSCHANGING},
                          {"child", WM_WINDOWPOSCHANGED}}));
  EXPECT_EQ(top, GetParent(child));
  EXPECT_EQ(77, GetWindowLongPtr(child, GWLP_ID));
}

// The child asks for WS_VISIBLE under a hidden parent. It gets WM_SHOWWINDOW, but no
// WM_WINDOWPOSCHANGING or WM_WINDOWPOSCHANGED follows, since it does not become visible.
TEST_F(WindowLife, ChildOfHiddenParentOnlyTurnsVisible) {
  HWND top = CreateLogged("top", WS_POPUP, 0, 0, 200, 150);
  MessageLog::Get().Clear();
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top);
  EXPECT_TRUE(SequenceIs({{"child", WM_NCCREATE},
                          {"child", WM_NCCALCSIZE},
                          {"child", WM_CREATE},
                          {"child", WM_SIZE},
                          {"child", WM_MOVE},
                          {"top", WM_PARENTNOTIFY},
                          {"child", WM_SHOWWINDOW, TRUE}}));
  // The style bit is set while IsWindowVisible is false, because IsWindowVisible also needs every
  // parent visible.
  EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child));
  // SW_SHOWNA shows the parent without activating it, and the child turns visible with no call
  // made on it.
  ShowWindow(top, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowLife, FailedNcCreateGivesNullAfterNcDestroy) {
  // Returning true hands back *r as the message's answer. Here FALSE to WM_NCCREATE aborts
  // creation.
  MessageLog::Get().SetReply([](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_NCCREATE) return false;
    *r = FALSE;
    return true;
  });
  EXPECT_EQ(nullptr, CreateLogged("bad", WS_POPUP, 0, 0, 10, 10));
  // After a refused WM_NCCREATE only WM_NCDESTROY follows: there is no WM_CREATE and no
  // WM_DESTROY.
  EXPECT_TRUE(SequenceIs({{"bad", WM_NCCREATE}, {"bad", WM_NCDESTROY}}));
}

TEST_F(WindowLife, CreateAnsweringMinusOneGivesNullAfterDestroyMessages) {
  MessageLog::Get().SetReply([](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_CREATE) return false;
    *r = -1;
    return true;
  });
  EXPECT_EQ(nullptr, CreateLogged("bad", WS_POPUP, 0, 0, 10, 10));
  EXPECT_TRUE(SequenceIs({{"bad", WM_NCCREATE},
                          {"bad", WM_NCCALCSIZE},
                          {"bad", WM_CREATE},
                          {"bad", WM_DESTROY},
                          {"bad", WM_NCDESTROY}}));
}

TEST_F(WindowLife, DestroyingActiveTopLevelHidesDeactivatesThenDestroysParentsFirst) {
  HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = CreateLogged("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
  // a1 sits under a, so the expected order shows the tree being walked depth first.
  CreateLogged("a1", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a);
  CreateLogged("b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top);
  MessageLog::Get().Clear();
  EXPECT_TRUE(DestroyWindow(top));
  // The window is hidden first and then deactivated. WM_DESTROY then goes parent before child,
  // depth first (top, a, a1, b). WM_NCDESTROY goes children before parents (a1, a, b, top).
  EXPECT_TRUE(SequenceIs({{"top", WM_WINDOWPOSCHANGING},
                          {"top", WM_WINDOWPOSCHANGED},
                          {"top", WM_NCACTIVATE, FALSE},
                          {"top", WM_ACTIVATE, WA_INACTIVE},
                          {"top", WM_ACTIVATEAPP, FALSE},
                          {"top", WM_KILLFOCUS},
                          {"top", WM_DESTROY},
                          {"a", WM_DESTROY},
                          {"a1", WM_DESTROY},
                          {"b", WM_DESTROY},
                          {"a1", WM_NCDESTROY},
                          {"a", WM_NCDESTROY},
                          {"b", WM_NCDESTROY},
                          {"top", WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(a));
  // With the only active window gone, nothing is active or focused.
  EXPECT_EQ(nullptr, GetActiveWindow());
  EXPECT_EQ(nullptr, GetFocus());
}

TEST_F(WindowLife, DestroyingChildNotifiesParentAndHidesIt) {
  HWND top = CreateLogged("top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 0, "LogWnd", 5);
  MessageLog::Get().Clear();
  DestroyWindow(child);
  // For a child, the parent is told first, with WM_DESTROY and id 5 packed in wParam. The child is
  // hidden only after that, then destroyed.
  EXPECT_TRUE(SequenceIs({{"top", WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 5)},
                          {"child", WM_SHOWWINDOW, FALSE},
                          {"child", WM_WINDOWPOSCHANGING},
                          {"child", WM_WINDOWPOSCHANGED},
                          {"child", WM_DESTROY},
                          {"child", WM_NCDESTROY}}));
  // The destroyed child is unlinked, so the parent has no children left.
  EXPECT_EQ(nullptr, GetWindow(top, GW_CHILD));
}

TEST_F(WindowLife, OwnedWindowsGoBeforeTheirOwner) {
  HWND owner = CreateLogged("owner", WS_POPUP, 0, 0, 100, 100);
  HWND owned = CreateLogged("owned", WS_POPUP, 0, 0, 50, 50, owner);
  EXPECT_EQ(owner, GetWindow(owned, GW_OWNER));
  EXPECT_EQ(owner, GetParent(owned));  // a popup's parent is its owner
  MessageLog::Get().Clear();
  DestroyWindow(owner);
  // Each owned window is destroyed completely, through WM_NCDESTROY, before the owner receives its
  // own WM_DESTROY.
  EXPECT_TRUE(SequenceIs(
      {{"owned", WM_DESTROY}, {"owned", WM_NCDESTROY}, {"owner", WM_DESTROY}, {"owner", WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowLife, WindowOfAnotherThreadCannotBeDestroyedThere) {
  HWND top = CreateLogged("top", WS_POPUP, 0, 0, 10, 10);
  // result starts TRUE, so a FALSE afterwards proves the call ran on the other thread and failed
  // there.
  BOOL result = TRUE;
  DWORD error = 0;
  std::thread t([&] {
    result = DestroyWindow(top);
    error = GetLastError();
  });
  // Joining before the checks makes the thread's writes to result and error visible here.
  t.join();
  EXPECT_FALSE(result);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), error);
  EXPECT_TRUE(IsWindow(top));
}

TEST_F(WindowLife, ChildrenKeepCreationOrderAsZOrder) {
  HWND top = CreateLogged("top", WS_POPUP, 0, 0, 100, 100);
  HWND a = CreateLogged("a", WS_CHILD, 0, 0, 10, 10, top, 0, "LogWnd", 1);
  HWND b = CreateLogged("b", WS_CHILD, 0, 0, 10, 10, top, 0, "LogWnd", 2);
  HWND c = CreateLogged("c", WS_CHILD, 0, 0, 10, 10, top, 0, "LogWnd", 3);
  // The first-created child heads the z-order, and each later one goes below it: a, b, c.
  EXPECT_EQ(a, GetWindow(top, GW_CHILD));
  EXPECT_EQ(a, GetTopWindow(top));
  EXPECT_EQ(b, GetWindow(a, GW_HWNDNEXT));
  EXPECT_EQ(c, GetWindow(a, GW_HWNDLAST));
  EXPECT_EQ(b, GetWindow(c, GW_HWNDPREV));
  EXPECT_EQ(nullptr, GetWindow(c, GW_HWNDNEXT));

  // HWND_TOP moves c to the front, giving c, a, b.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(c, GetWindow(top, GW_CHILD));
  // Placing c after a gives a, c, b, so a's next sibling is now c.
  SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(c, GetWindow(a, GW_HWNDNEXT));
  // Sending a to the bottom gives c, b, a, so the last sibling seen from c is a.
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(a, GetWindow(c, GW_HWNDLAST));
}

TEST_F(WindowLife, TreeQueriesFollowParentsAndOwners) {
  HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND child = CreateLogged("child", WS_CHILD, 0, 0, 10, 10, top);
  HWND grand = CreateLogged("grand", WS_CHILD, 0, 0, 5, 5, child);
  HWND popup = CreateLogged("popup", WS_POPUP, 0, 0, 10, 10, grand);
  EXPECT_TRUE(IsChild(top, grand));
  // The popup is owned, not a child, so IsChild rejects it even though it came from grand.
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(top, GetAncestor(grand, GA_ROOT));
  EXPECT_EQ(child, GetAncestor(grand, GA_PARENT));
  // A top-level window's GA_PARENT is the desktop, yet GetParent(top) is null because top has
  // neither a parent nor an owner.
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(top, GA_PARENT));
  EXPECT_EQ(top, GetWindow(popup, GW_OWNER));  // the owner is the top-level window
  EXPECT_EQ(top, GetAncestor(popup, GA_ROOTOWNER));
  EXPECT_EQ(nullptr, GetParent(top));

  std::vector<HWND> seen;
  // EnumChildWindows visits all descendants, grand included, in tree order. The owned popup is not
  // visited.
  EnumChildWindows(top, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ((std::vector<HWND>{child, grand}), seen);

  // Class and title are matched without regard to case: "logwnd" finds LogWnd and "TOP" finds
  // "top".
  EXPECT_EQ(top, FindWindow("logwnd", "TOP"));
  EXPECT_EQ(grand, FindWindowEx(child, nullptr, "LogWnd", nullptr));
  EXPECT_EQ(nullptr, FindWindow(nullptr, "nothing like it"));
}

TEST_F(WindowLife, SetParentMovesWindowUnderNewParent) {
  HWND a = CreateLogged("a", WS_POPUP, 0, 0, 100, 100);
  HWND b = CreateLogged("b", WS_POPUP, 0, 0, 100, 100);
  HWND child = CreateLogged("child", WS_CHILD, 1, 2, 10, 10, a);
  // SetParent answers the previous parent.
  EXPECT_EQ(a, SetParent(child, b));
  EXPECT_EQ(b, GetParent(child));
  EXPECT_FALSE(IsChild(a, child));
  EXPECT_EQ(nullptr, SetParent(b, child));  // a window cannot go under its own child
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(WindowLife, WindowLongsHoldStylesIdsUserDataAndExtraBytes) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  // Two LONG_PTR slots of window extra bytes give the valid offsets 0 and sizeof(LONG_PTR). 2 *
  // sizeof(LONG_PTR) is one slot past the end.
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.cbClsExtra = sizeof(LONG_PTR);
  wc.lpszClassName = "ExtraWnd";
  ATOM atom = RegisterClass(&wc);
  ASSERT_NE(0, atom);
  // Registering the same class name again fails and sets ERROR_CLASS_ALREADY_EXISTS.
  EXPECT_EQ(0, RegisterClass(&wc));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS), GetLastError());

  HWND w = CreateWindowEx(WS_EX_TOOLWINDOW, MAKEINTATOM(atom), "x", WS_POPUP | WS_BORDER, 0, 0, 10, 10, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // SetWindowLongPtr answers the slot's previous value, which the test expects to be zero on a new
  // window.
  EXPECT_EQ(0, SetWindowLongPtr(w, sizeof(LONG_PTR), 1234));
  EXPECT_EQ(1234, GetWindowLongPtr(w, sizeof(LONG_PTR)));
  // Reading past the extra bytes answers 0 and sets ERROR_INVALID_INDEX.
  EXPECT_EQ(0, GetWindowLongPtr(w, 2 * sizeof(LONG_PTR)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_INDEX), GetLastError());
  SetWindowLongPtr(w, GWLP_USERDATA, 99);
  EXPECT_EQ(99, GetWindowLongPtr(w, GWLP_USERDATA));
  EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_BORDER), GetWindowLong(w, GWL_STYLE));
  EXPECT_EQ(WS_EX_TOOLWINDOW, static_cast<DWORD>(GetWindowLong(w, GWL_EXSTYLE)));

  char name[32];
  // GetClassName answers the name's length without the zero: 8 for "ExtraWnd".
  EXPECT_EQ(8, GetClassName(w, name, sizeof(name)));
  EXPECT_STREQ("ExtraWnd", name);
  EXPECT_EQ(atom, GetClassLongPtr(w, GCW_ATOM));
  // Offset 0 lies inside cbClsExtra, so the class slot takes 55.
  SetClassLongPtr(w, 0, 55);
  EXPECT_EQ(55u, GetClassLongPtr(w, 0));

  // A class cannot be unregistered while any window of it exists. It unregisters once w is
  // destroyed.
  EXPECT_FALSE(UnregisterClass("ExtraWnd", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS), GetLastError());
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("ExtraWnd", nullptr));
}

TEST_F(WindowLife, StyleChangesAreAnnouncedBeforeAndAfter) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  MessageLog::Get().Clear();
  // Changing GWL_STYLE sends WM_STYLECHANGING and then WM_STYLECHANGED, each with GWL_STYLE as
  // wParam.
  SetWindowLong(w, GWL_STYLE, WS_POPUP | WS_BORDER);
  EXPECT_TRUE(SequenceIs({{"w", WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE)},
                          {"w", WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE)}}));
}

// Subclass finds the replaced procedure stored in the "old" property and chains every message to
// it. For WM_GETTEXTLENGTH it adds 1000, so the title "w" reports 1001.
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = reinterpret_cast<WNDPROC>(GetProp(hwnd, "old"));
  if (msg == WM_GETTEXTLENGTH) return 1000 + CallWindowProc(old, hwnd, msg, wParam, lParam);
  return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

TEST_F(WindowLife, SubclassingReplacesTheProcedureAndCanChainToIt) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  // SetWindowLongPtr answers the procedure it replaced, which must be non-null so it can be
  // chained.
  LONG_PTR old = SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
  ASSERT_NE(0, old);
  SetProp(w, "old", reinterpret_cast<HANDLE>(old));
  MessageLog::Get().Clear();
  EXPECT_EQ(1001, GetWindowTextLength(w));
  // The message is logged once, which shows the chained call still reached the logging procedure.
  EXPECT_TRUE(SequenceIs({{"w", WM_GETTEXTLENGTH}}));
  // Property names match without regard to case, so "OLD" removes the "old" entry and returns its
  // handle.
  EXPECT_EQ(reinterpret_cast<HANDLE>(old), RemoveProp(w, "OLD"));
  EXPECT_EQ(nullptr, GetProp(w, "old"));
}

TEST_F(WindowLife, WindowTextRoundTripsUtf8WithoutCuttingCharacters) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  EXPECT_TRUE(SetWindowText(w, "解凍"));
  // Each of the two characters takes three bytes in UTF-8, so the length is 6.
  EXPECT_EQ(6, GetWindowTextLength(w));
  char buf[5];
  // The 5-byte buffer leaves 4 bytes for text. The second character would need bytes 4 to 6, so it
  // is dropped whole, giving 3 bytes and not a broken fragment.
  EXPECT_EQ(3, GetWindowText(w, buf, sizeof(buf)));  // room for one character and a half
  EXPECT_STREQ("解", buf);
}

TEST_F(WindowLife, OnlyALayeredWindowTakesAnAlphaAndGivesItBack) {
  HWND plain = CreateLogged("plain", WS_POPUP, 0, 0, 50, 50);
  // A window without WS_EX_LAYERED refuses layered attributes.
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));
  SetWindowLong(plain, GWL_EXSTYLE, GetWindowLong(plain, GWL_EXSTYLE) | WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  // Once the window is layered, reading back still fails until attributes have been set.
  EXPECT_FALSE(GetLayeredWindowAttributes(plain, nullptr, &alpha, &flags)) << "nothing set yet";
  ASSERT_TRUE(SetLayeredWindowAttributes(plain, static_cast<COLORREF>(0x030201), 127, LWA_ALPHA));
  COLORREF key = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(plain, &key, &alpha, &flags));
  EXPECT_EQ(127, alpha);
  EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);
  // The colour key is handed back as given, even though only LWA_ALPHA was in the flags.
  EXPECT_EQ(static_cast<COLORREF>(0x030201), key);
  // Without LWA_ALPHA the window is opaque again.
  ASSERT_TRUE(SetLayeredWindowAttributes(plain, 0, 10, LWA_COLORKEY));
  // null may be passed for the key and flags that are not wanted.
  ASSERT_TRUE(GetLayeredWindowAttributes(plain, nullptr, &alpha, nullptr));
  // Without LWA_ALPHA the alpha reads back as 255, not the 10 that was passed.
  EXPECT_EQ(255, alpha);
  DestroyWindow(plain);
}

}  // namespace
