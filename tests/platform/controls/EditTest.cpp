// The edit control: notifications in Windows' order, a caret and a
// selection that never land inside a UTF-8 character, undo, the clipboard
// keys, the password mask, read-only and limited edits, the line messages,
// word wrap and a line index that stays right through many small changes.

#include <cstring>

#include "TypingHelpers.h"
#include "win/caret.h"
#include "win/clipboard.h"
#include "win/ctl_edit.h"
#include "win/ctl_scrollbar.h"
#include "win/dialog.h"
#include "win/sync.h"
#include "win/system.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

// Three characters of three bytes each, then three of one.
const char kJapanese[] = "日本語abc";

using Range = std::pair<DWORD, DWORD>;

// Helpers for edit tests. Make places an edit at (10, 10), 200x24 by default, with the base
// fixture's default ID.
class EditControl : public ControlTest {
protected:
  HWND Make(DWORD style, const char* text = "", int cx = 200, int cy = 24, int x = 10, int y = 10) {
    return ControlTest::Make("Edit", text, style, x, y, cx, cy);
  }
  // Pump after the click, so the mouse messages are handled before the test reads the selection.
  static void ClickAt(HWND h, int x, int y, DWORD time = 0) {
    Click(h, x, y, time);
    Pump();
  }
  // Each byte goes as its own WM_CHAR. The cast to BYTE keeps bytes of 0x80 and up from becoming
  // negative wParams, so a UTF-8 character arrives byte by byte.
  static void Type(HWND h, const char* utf8) {
    for (const char* p = utf8; *p; ++p) SendMessage(h, WM_CHAR, static_cast<BYTE>(*p), 0);
  }
  // EM_GETSEL with two pointers gives both ends as full DWORDs rather than packed into 16-bit
  // halves.
  static Range Sel(HWND h) {
    DWORD a = 0, b = 0;
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  static void SetSel(HWND h, int a, int b) { SendMessage(h, EM_SETSEL, a, b); }
  static LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(h, msg, wp, lp); }
  // EM_POSFROMCHAR packs x and y into the low and high words. The casts to short keep positions
  // scrolled out to the left or top negative: 0xFFF6 becomes -10.
  static POINT PosOf(HWND h, size_t pos) {
    LRESULT r = SendMessage(h, EM_POSFROMCHAR, pos, 0);
    return POINT{static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r))};
  }
  // Copies the text and its terminator into movable global memory. Once SetClipboardData succeeds
  // the clipboard owns that memory, so it is not freed here.
  static void SetClipboardText(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(mem), text, strlen(text) + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
  }
  // Returns "<not open>" when the clipboard cannot be opened, so a comparison fails with a
  // readable value; returns empty when there is no CF_TEXT.
  static std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<not open>";
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(GlobalLock(mem));
      GlobalUnlock(mem);
    }
    CloseClipboard();
    return text;
  }
  static std::vector<size_t> LineStarts(HWND h) {
    std::vector<size_t> starts;
    LRESULT n = Send(h, EM_GETLINECOUNT);
    for (LRESULT i = 0; i < n; ++i) starts.push_back(static_cast<size_t>(Send(h, EM_LINEINDEX, i)));
    return starts;
  }
  // UpdateWindow first, so pending painting is done; then every client pixel row by row. Two edits
  // compare equal only if they have the same size and the same picture.
  static std::vector<COLORREF> Pixels(HWND h) {
    UpdateWindow(h);
    RECT rc;
    GetClientRect(h, &rc);
    HDC hdc = GetDC(h);
    std::vector<COLORREF> px;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) px.push_back(GetPixel(hdc, x, y));
    ReleaseDC(h, hdc);
    return px;
  }
};

// ---------------------------------------------------------------------------
// Notifications

struct NotifyCase {
  const char* name;
  DWORD style;
  void (*act)(HWND edit, HWND parent);
  std::vector<int> expected;
};

TEST_F(EditControl, NotificationsComeInWindowsOrder) {
  // The multi-line SetWindowText row expects nothing where the single-line one expects EN_UPDATE
  // and EN_CHANGE. Backspace with the caret at 0 erases nothing. A limit of 3 on "abc" leaves no
  // room, so 'x' gives only EN_MAXTEXT.
  const NotifyCase cases[] = {
      {"typing", 0, [](HWND h, HWND) { SendMessage(h, WM_CHAR, 'x', 0); }, {EN_UPDATE, EN_CHANGE}},
      {"text set in a single-line edit", 0, [](HWND h, HWND) { SetWindowText(h, "new"); }, {EN_UPDATE, EN_CHANGE}},
      {"text set in a multi-line edit", ES_MULTILINE, [](HWND h, HWND) { SetWindowText(h, "new"); }, {}},
      {"selection replaced", ES_MULTILINE,
       [](HWND h, HWND) { SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("new")); },
       {EN_UPDATE, EN_CHANGE}},
      {"selection moved", 0, [](HWND h, HWND) { SendMessage(h, EM_SETSEL, 0, 2); }, {}},
      {"backspace at the start", 0, [](HWND h, HWND) { SendMessage(h, WM_CHAR, VK_BACK, 0); }, {}},
      {"typing at the limit", 0,
       [](HWND h, HWND) {
         SendMessage(h, EM_LIMITTEXT, 3, 0);
         SendMessage(h, WM_CHAR, 'x', 0);
       },
       {EN_MAXTEXT}},
      {"focus given and taken", 0,
       [](HWND h, HWND p) {
         SetFocus(h);
         SetFocus(p);
       },
       {EN_SETFOCUS, EN_KILLFOCUS}},
  };
  // A fresh edit with "abc" for each case, destroyed afterwards, so focus and limits do not carry
  // over.
  for (const NotifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = Make(c.style, "abc");
    // The parent is passed so the focus case can move the focus back out of the edit.
    c.act(edit, parent);
    EXPECT_EQ(c.expected, Notifications());
    DestroyWindow(edit);
  }
}

TEST_F(EditControl, UpdateComesBeforeTheNewTextIsPaintedAndChangeAfter) {
  HWND edit = Make(0, "abc");
  std::vector<std::pair<UINT, bool>> seen;  // code, painting still pending
  // GetUpdateRect returning nonzero means part of the edit is still invalid, that is, not yet
  // painted. EN_UPDATE must see that pending paint, and EN_CHANGE must come after it is done.
  SetReply([&](UINT msg, WPARAM wp, LPARAM lp, LRESULT*) {
    if (msg == WM_COMMAND && reinterpret_cast<HWND>(lp) == edit)
      seen.push_back({HIWORD(wp), GetUpdateRect(edit, nullptr, FALSE) != FALSE});
    return false;
  });
  // SendMessage is synchronous, so both notifications have arrived by the time it returns.
  Send(edit, WM_CHAR, 'x');
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(std::make_pair(static_cast<UINT>(EN_UPDATE), true), seen[0]);
  EXPECT_EQ(std::make_pair(static_cast<UINT>(EN_CHANGE), false), seen[1]);
}

// ---------------------------------------------------------------------------
// UTF-8 text

TEST_F(EditControl, SelectionSetInsideACharacterMovesToItsStart) {
  // Characters start at bytes 0, 3, 6, 9, 10 and 11, and the text ends at 12. A start or end
  // inside a character moves back to that character's start: 1..4 becomes 0..3, 7..10 becomes
  // 6..10, and 2..2 becomes 0..0. An end of -1 or past the text becomes 12.
  HWND edit = Make(0, kJapanese);
  const struct {
    int a, b;
    DWORD selA, selB;
  } cases[] = {{1, 4, 0, 3}, {5, 8, 3, 6}, {7, 10, 6, 10}, {0, -1, 0, 12}, {2, 2, 0, 0}, {11, 100, 11, 12}};
  for (const auto& c : cases) {
    SetSel(edit, c.a, c.b);
    EXPECT_EQ(Range(c.selA, c.selB), Sel(edit)) << c.a << ".." << c.b;
  }
}

// Right moves 0 to 3, and Shift+Right extends to 6. From the end (12), Ctrl+Left stops at 9 and
// then at 0, so the three kanji form one word. Backspace at 9 removes the third kanji (6..9), and
// Home then Delete removes the first.
TEST_F(EditControl, KeysMoveAndEraseWholeCharacters) {
  HWND edit = Make(0, kJapanese);
  SetFocus(edit);
  SetSel(edit, 0, 0);
  PressKey(VK_RIGHT);
  EXPECT_EQ(Range(3, 3), Sel(edit));
  PressKey(VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(Range(3, 6), Sel(edit));
  PressKey(VK_END);
  PressKey(VK_LEFT, {VK_CONTROL});
  EXPECT_EQ(9u, Sel(edit).first) << "back over the ASCII word";
  PressKey(VK_LEFT, {VK_CONTROL});
  EXPECT_EQ(0u, Sel(edit).first) << "back over the kanji";
  PressKey(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(9u, Sel(edit).first);
  PressKey(VK_BACK);
  EXPECT_EQ("日本abc", TextOf(edit));
  EXPECT_EQ(6u, Sel(edit).first);
  PressKey(VK_HOME);
  PressKey(VK_DELETE);
  EXPECT_EQ("本abc", TextOf(edit));
}

// The three bytes make one character only once the last of them arrives, and nothing is notified
// before then. Values above 0xFF in WM_IME_CHAR or WM_CHAR are taken as whole characters. The
// stray bytes add nothing, so the text is 3+3+3+1 = 10 bytes and the caret sits at 10.
TEST_F(EditControl, MultiByteCharactersArriveByteByByteOrWhole) {
  HWND edit = Make(0, "");
  Send(edit, WM_CHAR, 0xE8);
  Send(edit, WM_CHAR, 0xAA);
  EXPECT_EQ("", TextOf(edit)) << "nothing goes in before the last byte";
  EXPECT_TRUE(Notifications().empty());
  Send(edit, WM_CHAR, 0x9E);
  EXPECT_EQ("語", TextOf(edit));
  Send(edit, WM_IME_CHAR, 0x3042);  // あ
  Send(edit, WM_CHAR, 0x3044);      // い
  Send(edit, WM_CHAR, 0x82);        // a trail byte with no lead goes nowhere
  Send(edit, WM_CHAR, 0xE3);        // a lead byte cut short by ASCII
  Send(edit, WM_CHAR, 'z');
  EXPECT_EQ("語あいz", TextOf(edit));
  EXPECT_EQ(10u, Sel(edit).first);
}

// Every x from the left edge to 5 pixels past the end must map to a character boundary.
TEST_F(EditControl, PointsAndCopiesNeverSplitACharacter) {
  HWND edit = Make(0, kJapanese);
  const std::vector<DWORD> boundaries = {0, 3, 6, 9, 10, 11, 12};
  int end = PosOf(edit, 12).x + 5;
  for (int x = 0; x < end; ++x) {
    DWORD pos = LOWORD(Send(edit, EM_CHARFROMPOS, 0, MAKELPARAM(x, 5)));
    EXPECT_NE(boundaries.end(), std::find(boundaries.begin(), boundaries.end(), pos)) << "x=" << x;
  }
  // A click in the middle of the second character puts the caret beside it.
  int mid = (PosOf(edit, 3).x + PosOf(edit, 6).x) / 2;
  // One pixel left of the middle may round to either side, so either boundary of the second
  // character is accepted.
  ClickAt(edit, mid - 1, 5);
  DWORD caret = Sel(edit).first;
  EXPECT_TRUE(caret == 3 || caret == 6) << caret;
  // Six bytes leave room for five text bytes and the terminator. Only the first character (3
  // bytes) fits, since the second would need bytes 3..5, so GetWindowText returns 3 instead of
  // copying part of a character.
  char buf[6];
  EXPECT_EQ(3, GetWindowText(edit, buf, sizeof(buf)));
  EXPECT_STREQ("日", buf);
}

// ---------------------------------------------------------------------------
// Undo

TEST_F(EditControl, UndoTakesBackTheLastChangeAndUndoingAgainRedoesIt) {
  // The typed characters are one undo unit, and a second EM_UNDO puts them back.
  HWND edit = Make(0, "");
  EXPECT_FALSE(Send(edit, EM_CANUNDO));
  Type(edit, "abc");
  EXPECT_TRUE(Send(edit, EM_CANUNDO));
  EXPECT_TRUE(Send(edit, EM_UNDO));
  EXPECT_EQ("", TextOf(edit)) << "typed characters undo together";
  Send(edit, EM_UNDO);
  EXPECT_EQ("abc", TextOf(edit));

  // WM_CLEAR deletes the selected "world". The Ctrl+Z character undoes that, and the restored
  // range 6..11 comes back selected.
  SetWindowText(edit, "hello world");
  EXPECT_FALSE(Send(edit, EM_CANUNDO)) << "new text empties the undo buffer";
  SetSel(edit, 6, 11);
  Send(edit, WM_CLEAR);
  EXPECT_EQ("hello ", TextOf(edit));
  Send(edit, WM_CHAR, 0x1A);  // Ctrl+Z
  EXPECT_EQ("hello world", TextOf(edit));
  EXPECT_EQ(Range(6, 11), Sel(edit))
      << "the restored text is selected";
}

// Moving the caret and typing "x" starts a new unit, so one undo removes only the "x".
TEST_F(EditControl, UndoUnitsFollowTypingErasingAndCaretMoves) {
  HWND edit = Make(0, "");
  Type(edit, "ab");
  SetSel(edit, 0, 0);
  Type(edit, "x");
  Send(edit, EM_UNDO);
  EXPECT_EQ("ab", TextOf(edit)) << "typing elsewhere starts a new unit";

  SetWindowText(edit, "abcd");
  SetSel(edit, 4, 4);
  Type(edit, "\b\b");
  EXPECT_EQ("ab", TextOf(edit));
  Send(edit, EM_UNDO);
  EXPECT_EQ("abcd", TextOf(edit)) << "backspaces in a row undo together";

  // EM_REPLACESEL with TRUE can be undone. With FALSE, the asserts below show it also leaves
  // nothing to undo, so the earlier unit is gone as well.
  Send(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("!"));
  Send(edit, EM_UNDO);
  EXPECT_EQ("abcd", TextOf(edit));
  Send(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("!"));
  EXPECT_FALSE(Send(edit, EM_CANUNDO));
  Type(edit, "z");
  // After EM_EMPTYUNDOBUFFER, EM_UNDO must leave the text as it was.
  Send(edit, EM_EMPTYUNDOBUFFER);
  EXPECT_FALSE(Send(edit, EM_CANUNDO));
  std::string before = TextOf(edit);
  Send(edit, EM_UNDO);
  EXPECT_EQ(before, TextOf(edit));
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(EditControl, ClipboardKeysCopyCutAndPaste) {
  // Worked through: Ctrl+C copies "copy"; pasting at 7 gives "copy mecopy"; Shift+Del cuts "copy
  // "; Shift+Ins at 6 gives "mecopycopy "; Ctrl+Ins copies "me"; Ctrl+X cuts it; WM_PASTE at 0
  // puts "me" back.
  HWND edit = Make(0, "copy me");
  SetFocus(edit);
  SetSel(edit, 0, 4);
  PressKey('C', {VK_CONTROL});
  EXPECT_EQ("copy", ClipboardText());
  SetSel(edit, 7, 7);
  PressKey('V', {VK_CONTROL});
  EXPECT_EQ("copy mecopy", TextOf(edit));
  SetSel(edit, 0, 5);
  PressKey(VK_DELETE, {VK_SHIFT});
  EXPECT_EQ("mecopy", TextOf(edit));
  EXPECT_EQ("copy ", ClipboardText());
  SetSel(edit, 6, 6);
  PressKey(VK_INSERT, {VK_SHIFT});
  EXPECT_EQ("mecopycopy ", TextOf(edit));
  SetSel(edit, 0, 2);
  PressKey(VK_INSERT, {VK_CONTROL});
  EXPECT_EQ("me", ClipboardText());
  PressKey('X', {VK_CONTROL});
  EXPECT_EQ("copycopy ", TextOf(edit));
  Send(edit, WM_PASTE);
  EXPECT_EQ("mecopycopy ", TextOf(edit));
}

// The single-line edit keeps only the text before the first CR LF; the multi-line one keeps both
// lines.
TEST_F(EditControl, PasteKeepsTheFirstLineInASingleLineEditAndAllInAMultiLineOne) {
  SetClipboardText("one\r\ntwo");
  HWND single = Make(0, "");
  HWND multi = Make(ES_MULTILINE | ES_AUTOVSCROLL, "", 200, 60, 10, 40);
  Send(single, WM_PASTE);
  Send(multi, WM_PASTE);
  EXPECT_EQ("one", TextOf(single));
  EXPECT_EQ("one\r\ntwo", TextOf(multi));
  EXPECT_EQ(2, Send(multi, EM_GETLINECOUNT));
}

// ---------------------------------------------------------------------------
// Password, read-only, limit

TEST_F(EditControl, PasswordMaskComesAndGoesAtRunTime) {
  // Two different two-character texts paint alike while masked, because each shows two '*'. A
  // password character of 0 clears ES_PASSWORD and the texts show; setting '*' sets the style
  // again. The stored text never changes.
  HWND a = Make(ES_PASSWORD, "ab", 120, 24, 10, 10);
  HWND b = Make(ES_PASSWORD, "xy", 120, 24, 10, 50);
  EXPECT_EQ('*', Send(a, EM_GETPASSWORDCHAR));
  EXPECT_EQ(Pixels(a), Pixels(b)) << "both show two stars";
  for (HWND h : {a, b}) Send(h, EM_SETPASSWORDCHAR, 0);
  EXPECT_EQ(0, Send(a, EM_GETPASSWORDCHAR));
  EXPECT_FALSE(GetWindowLong(a, GWL_STYLE) & ES_PASSWORD);
  EXPECT_NE(Pixels(a), Pixels(b)) << "the texts show";
  for (HWND h : {a, b}) Send(h, EM_SETPASSWORDCHAR, '*');
  EXPECT_TRUE(GetWindowLong(a, GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(Pixels(a), Pixels(b));
  EXPECT_EQ("ab", TextOf(a));
  // A masked text cannot be copied out.
  SetClipboardText("before");
  // WM_COPY on the masked edit must leave the clipboard holding "before".
  SetSel(a, 0, -1);
  Send(a, WM_COPY);
  EXPECT_EQ("before", ClipboardText());
}

// Notifications() here throws away what the focus change reported, so only the editing attempts
// below are checked.
TEST_F(EditControl, ReadOnlyRefusesTheUserButNotTheProgram) {
  HWND edit = Make(ES_READONLY, "fixed");
  SetFocus(edit);
  SetClipboardText("pasted");
  Notifications();
  SetSel(edit, 0, 2);
  Type(edit, "x\b");
  PressKey(VK_DELETE);
  PressKey(VK_DELETE, {VK_SHIFT});
  PressKey('V', {VK_CONTROL});
  PressKey('X', {VK_CONTROL});
  Send(edit, WM_CUT);
  Send(edit, WM_CLEAR);
  Send(edit, WM_PASTE);
  EXPECT_EQ("fixed", TextOf(edit));
  EXPECT_TRUE(Notifications().empty());
  // The program's replacement goes through: "fi" at 0..2 becomes "FI", and once the edit is
  // editable, "!" lands at the caret after "FI".
  Send(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("FI"));
  EXPECT_EQ("FIxed", TextOf(edit));
  EXPECT_TRUE(Send(edit, EM_SETREADONLY, FALSE));
  EXPECT_FALSE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
  Type(edit, "!");
  EXPECT_EQ("FI!xed", TextOf(edit));
}

// The last colour request made during the repaint decides the case. Take() before invalidating
// clears the log, so only this paint's requests are counted.
TEST_F(EditControl, ReadOnlyAndDisabledEditsAskForStaticColours) {
  const struct {
    const char* name;
    DWORD style;
    bool enabled;
    UINT expected;
  } cases[] = {{"editable", 0, true, WM_CTLCOLOREDIT},
               {"read-only", ES_READONLY, true, WM_CTLCOLORSTATIC},
               {"disabled", 0, false, WM_CTLCOLORSTATIC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = Make(c.style, "text");
    EnableWindow(edit, c.enabled);
    Take();
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    std::vector<Logged> asked = Take({WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC});
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(c.expected, asked.back().msg);
    DestroyWindow(edit);
  }
}

// Five characters each give EN_UPDATE then EN_CHANGE, and the sixth gives only EN_MAXTEXT. The
// pasted pair of 3-byte characters needs 6 bytes against a limit of 5, so only the first goes in,
// whole. A limit of 0 means 0x7FFFFFFE.
TEST_F(EditControl, LimitCutsTypedAndPastedTextAtACharacterBoundary) {
  HWND edit = Make(0, "");
  EXPECT_EQ(30000, Send(edit, EM_GETLIMITTEXT));
  Send(edit, EM_LIMITTEXT, 5);
  Type(edit, "abcdef");
  EXPECT_EQ("abcde", TextOf(edit));
  EXPECT_EQ(std::vector<int>({EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE,
                              EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}),
            Notifications());
  SetWindowText(edit, "");
  SetClipboardText("日本");
  Send(edit, WM_PASTE);
  EXPECT_EQ("日", TextOf(edit)) << "the second character would pass the limit";
  SetWindowText(edit, "0123456789");
  EXPECT_EQ("0123456789", TextOf(edit)) << "the program's own text is not limited";
  Send(edit, EM_LIMITTEXT, 0);
  EXPECT_EQ(0x7FFFFFFE, Send(edit, EM_GETLIMITTEXT));
}

// ES_NUMBER drops the letter and the minus sign.
TEST_F(EditControl, NumberStyleTakesOnlyDigits) {
  HWND edit = Make(ES_NUMBER, "");
  Type(edit, "1a2-3");
  EXPECT_EQ("123", TextOf(edit));
}

// ---------------------------------------------------------------------------
// Lines

TEST_F(EditControl, LineMessagesOfAMultiLineEdit) {
  // The lines start at 0, 7 ("first" plus CR LF), 20 ("second line" is 11 bytes plus 2) and 22 (an
  // empty line and its break).
  const char* text = "first\r\nsecond line\r\n\r\nlast";
  HWND edit = Make(ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, text, 300, 100);
  const struct {
    LRESULT index;
    const char* text;
  } lines[] = {{0, "first"}, {7, "second line"}, {20, ""}, {22, "last"}};
  ASSERT_EQ(4, Send(edit, EM_GETLINECOUNT));
  // For EM_GETLINE, the buffer's first WORD holds its capacity (31). The result is the count
  // copied without a terminator, so the string is built from n bytes.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].index, Send(edit, EM_LINEINDEX, i));
    EXPECT_EQ(static_cast<LRESULT>(strlen(lines[i].text)), Send(edit, EM_LINELENGTH, lines[i].index));
    EXPECT_EQ(static_cast<LRESULT>(i), Send(edit, EM_LINEFROMCHAR, lines[i].index));
    char buf[32] = {};
    *reinterpret_cast<WORD*>(buf) = sizeof(buf) - 1;
    LRESULT n = Send(edit, EM_GETLINE, i, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(lines[i].text, std::string(buf, static_cast<size_t>(n)));
  }
  EXPECT_EQ(0, Send(edit, EM_LINEFROMCHAR, 6)) << "the line break belongs to its line";
  EXPECT_EQ(3, Send(edit, EM_LINEFROMCHAR, 1000));
  EXPECT_EQ(-1, Send(edit, EM_LINEINDEX, 4));
  SetSel(edit, 9, 9);
  EXPECT_EQ(7, Send(edit, EM_LINEINDEX, -1));
  EXPECT_EQ(1, Send(edit, EM_LINEFROMCHAR, -1));
  SetSel(edit, 2, 9);
  EXPECT_EQ(2 + 9, Send(edit, EM_LINELENGTH, -1)) << "unselected characters of the lines the selection touches";
  // A capacity of 4 copies only "seco", with no terminator.
  char small[8] = {};
  *reinterpret_cast<WORD*>(small) = 4;
  EXPECT_EQ(4, Send(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(small)));
  EXPECT_EQ("seco", std::string(small, 4));
}

// A lone LF breaks a line, and a lone CR does not. A break at the end leaves an empty last line,
// so "a\r\n" has lines at 0 and 3 and "\n\n" has three.
TEST_F(EditControl, LineBreaksAreCrLfOrLoneLf) {
  const struct {
    const char* text;
    std::vector<size_t> starts;
  } cases[] = {{"a\nb", {0, 2}}, {"a\r\n", {0, 3}}, {"", {0}}, {"a\rb", {0}}, {"\n\n", {0, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HWND edit = Make(ES_MULTILINE | ES_AUTOHSCROLL, c.text, 300, 100);
    EXPECT_EQ(c.starts, LineStarts(edit));
    DestroyWindow(edit);
  }
}

// Each wrapped line must start just after a blank, and the last character of each line must lie
// within the format rectangle.
TEST_F(EditControl, WordWrapBreaksAfterBlanksOrBetweenJapaneseCharacters) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word" + std::to_string(i) + " ";
  HWND edit = Make(ES_MULTILINE, words.c_str(), 120, 200);
  std::vector<size_t> starts = LineStarts(edit);
  ASSERT_GT(starts.size(), 3u);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(' ', words[starts[i] - 1]) << "line " << i;
  RECT format;
  Send(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  for (size_t i = 0; i + 1 < starts.size(); ++i)
    EXPECT_LE(PosOf(edit, starts[i + 1] - 1).x, format.right) << "line " << i << " fits";

  // Every character of this text is 3 bytes long, so a break between characters puts each line
  // start at a multiple of 3.
  std::string japanese;
  for (int i = 0; i < 6; ++i) japanese += "日本語の文章を折り返す";
  SetWindowText(edit, japanese.c_str());
  starts = LineStarts(edit);
  ASSERT_GT(starts.size(), 2u);
  for (size_t s : starts) EXPECT_EQ(0u, s % 3) << s;

  // A wider edit needs fewer lines; a word longer than a line is cut.
  size_t narrow = starts.size();
  // The 200 'w's contain no blank, yet they must still wrap onto more than one line.
  MoveWindow(edit, 10, 10, 300, 200, TRUE);
  EXPECT_LT(LineStarts(edit).size(), narrow);
  SetWindowText(edit, std::string(200, 'w').c_str());
  EXPECT_GT(Send(edit, EM_GETLINECOUNT), 1);
}

// A fixed-seed linear congruential generator replays the same 300 edits on every run; next(n)
// returns 0..n-1. Each step picks a start from 0..len, sometimes an end up to 7 bytes further
// (capped at len), and an empty or chosen piece. The layout is then compared with the other edit
// given the same text at once.
TEST_F(EditControl, LineIndexAfterManySmallChangesMatchesAFreshLayout) {
  for (DWORD style : {DWORD(ES_MULTILINE), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)}) {
    SCOPED_TRACE(style);
    HWND edit = Make(style, "", 150, 200);
    HWND fresh = Make(style, "", 150, 200, 200, 10);
    const char* pieces[] = {"word ", "\r\n", "\n", "longerword ", "\r", "日本語", "x", "a b c d e f g "};
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int step = 0; step < 300; ++step) {
      std::string text = TextOf(edit);
      int len = static_cast<int>(text.size());
      int a = static_cast<int>(next(static_cast<unsigned>(len + 1)));
      // One time in three the edit replaces a range; otherwise it inserts at a.
      int b = next(3) == 0 ? std::min(len, a + static_cast<int>(next(8))) : a;
      SetSel(edit, a, b);
      Send(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(next(4) == 0 ? "" : pieces[next(8)]));
      SetWindowText(fresh, TextOf(edit).c_str());
      // ASSERT stops at the first step that differs, and prints the step and the text that
      // produced it.
      ASSERT_EQ(LineStarts(fresh), LineStarts(edit)) << "step " << step << " text \"" << TextOf(edit) << "\"";
    }
    DestroyWindow(edit);
    DestroyWindow(fresh);
  }
}

// EM_LIMITTEXT 0 raises the limit to its maximum; the default 30000 bytes would stop the appends
// partway.
TEST_F(EditControl, LongLogGrowsByAppendsAndShowsItsEnd) {
  HWND edit = Make(ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, "", 300, 120);
  Send(edit, EM_LIMITTEXT, 0);  // appended text counts against the limit, as on Windows
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "[CRCｴﾗｰ]->archive" + std::to_string(i) + ".lzh\r\n";
    expected += line;
    int len = GetWindowTextLength(edit);
    SetSel(edit, len, len);
    Send(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // Comparing with == under EXPECT_TRUE keeps a failure from printing both 3000-line texts.
  EXPECT_TRUE(expected == TextOf(edit));
  // Every line ends in CR LF, so there is one more line, empty, after the 3000th.
  EXPECT_EQ(3001, Send(edit, EM_GETLINECOUNT));
  LRESULT first = Send(edit, EM_GETFIRSTVISIBLELINE);
  EXPECT_GT(first, 2900);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
  // The scroll bar's range runs to the last line index, 3000, and its position matches the first
  // visible line.
  EXPECT_EQ(3000, si.nMax);
  EXPECT_EQ(first, si.nPos);
}

// ---------------------------------------------------------------------------
// Keyboard, mouse, scrolling

TEST_F(EditControl, KeyboardMovesByLinesAndShiftExtends) {
  // The lines are "one two" (0..7), "three" (9..14) and "xy" (16..18).
  HWND edit = Make(ES_MULTILINE | ES_AUTOHSCROLL, "one two\r\nthree\r\nxy", 300, 100);
  SetFocus(edit);
  SetSel(edit, 2, 2);
  PressKey(VK_DOWN);
  EXPECT_EQ(1, Send(edit, EM_LINEFROMCHAR, -1));
  PressKey(VK_UP);
  EXPECT_EQ(2u, Sel(edit).first) << "Up returns to the column Down left";
  PressKey(VK_END);
  EXPECT_EQ(7u, Sel(edit).first);
  PressKey(VK_HOME, {VK_SHIFT});
  EXPECT_EQ(Range(0, 7), Sel(edit));
  PressKey(VK_END, {VK_CONTROL});
  EXPECT_EQ(18u, Sel(edit).first);
  PressKey(VK_RIGHT);
  EXPECT_EQ(18u, Sel(edit).first);
  PressKey(VK_HOME, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(Range(0, 18), Sel(edit));
  // From 7, one Right step passes over the whole CR LF to 9, and one backspace joins the lines
  // again.
  SetSel(edit, 7, 7);
  PressKey(VK_RIGHT);
  EXPECT_EQ(9u, Sel(edit).first) << "\\r\\n is one step";
  PressKey(VK_BACK);
  EXPECT_EQ("one twothree\r\nxy", TextOf(edit)) << "and one backspace";
  // Ctrl+A is not select-all in a Windows 2000 edit control, and types nothing.
  PressKey('A', {VK_CONTROL});
  EXPECT_EQ(7u, Sel(edit).first);
  EXPECT_EQ(Sel(edit).first, Sel(edit).second);
  EXPECT_EQ("one twothree\r\nxy", TextOf(edit));
}

TEST_F(EditControl, EnterMakesALineOnlyWhereTheEditWantsIt) {
  // With ES_WANTRETURN, Enter and Ctrl+Enter each insert CR LF. A single-line edit takes neither
  // Enter nor Tab as text.
  HWND multi = Make(ES_MULTILINE | ES_WANTRETURN, "", 200, 60);
  HWND single = Make(0, "", 200, 24, 10, 80);
  SetFocus(multi);
  PressKey(VK_RETURN);
  EXPECT_EQ("\r\n", TextOf(multi));
  PressKey(VK_RETURN, {VK_CONTROL});
  EXPECT_EQ("\r\n\r\n", TextOf(multi));
  SetFocus(single);
  PressKey(VK_RETURN);
  PressKey(VK_TAB);
  EXPECT_EQ("", TextOf(single));
}

// Counts IDOK commands the dialog receives; reset before each case's key press.
int g_okClicks = 0;

// Returns FALSE so the dialog's default processing still runs after counting.
INT_PTR CALLBACK CountOk(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) ++g_okClicks;
  return FALSE;
}

TEST_F(EditControl, EnterInADialogPressesTheDefaultButtonUnlessTheEditWantsReturn) {
  const struct {
    const char* name;
    DWORD style;
    bool dialogManager;  // messages go through IsDialogMessage
    int clicks;
    const char* text;
  } cases[] = {{"through the dialog manager", ES_MULTILINE, true, 1, ""},
               {"straight to the edit", ES_MULTILINE, false, 1, ""},
               {"ES_WANTRETURN, dialog manager", ES_MULTILINE | ES_WANTRETURN, true, 0, "\r\n"},
               {"ES_WANTRETURN, straight", ES_MULTILINE | ES_WANTRETURN, false, 0, "\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A window of the dialog class, given CountOk as its dialog procedure and OK as its default
    // button through DM_SETDEFID.
    HWND dlg = CreateWindowEx(0, "#32770", "dialog", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, dlg);
    SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(CountOk));
    CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 150, 80, 24, dlg,
                   reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 10, 10, 200, 100, dlg,
                               reinterpret_cast<HMENU>(100), nullptr, nullptr);
    SendMessage(dlg, DM_SETDEFID, IDOK, 0);
    SetForegroundWindow(dlg);
    SetFocus(edit);
    g_okClicks = 0;
    // Real key events are queued and then drained. When the case says so, each message goes
    // through IsDialogMessage before TranslateMessage and DispatchMessage.
    bfwin::InjectKey(VK_RETURN, true);
    bfwin::InjectKey(VK_RETURN, false);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (c.dialogManager && IsDialogMessage(dlg, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    EXPECT_EQ(c.clicks, g_okClicks);
    EXPECT_EQ(c.text, TextOf(edit));
    DestroyWindow(dlg);
  }
}

TEST_F(EditControl, DialogCodesLeaveEnterAndEscapeToTheDialog) {
  HWND single = Make(0);
  HWND multi = Make(ES_MULTILINE, "", 200, 60, 10, 40);
  HWND wantReturn = Make(ES_MULTILINE | ES_WANTRETURN, "", 200, 60, 10, 110);
  // Asked with no message, the multi-line edit wants all keys. Asked about an Enter or Escape
  // key-down, it leaves them to the dialog, unless ES_WANTRETURN keeps Enter. The MSG fields run
  // hwnd, message, wParam, lParam.
  const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  MSG escape{multi, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_EQ(base, Send(single, WM_GETDLGCODE));
  EXPECT_EQ(base | DLGC_WANTALLKEYS, Send(multi, WM_GETDLGCODE));
  EXPECT_EQ(base, Send(multi, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)));
  EXPECT_EQ(base, Send(multi, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)));
  EXPECT_EQ(base | DLGC_WANTALLKEYS, Send(wantReturn, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)));
}

TEST_F(EditControl, MouseSetsTheCaretSelectsByDragAndByWord) {
  HWND edit = Make(0, "hello world", 200, 24);
  int y = PosOf(edit, 0).y + 4;
  // One pixel past a character's left edge sets the caret before that character and gives the edit
  // the focus; the Shift-click then extends from 3 to 8.
  ClickAt(edit, PosOf(edit, 3).x + 1, y);
  EXPECT_EQ(edit, GetFocus());
  EXPECT_EQ(Range(3, 3), Sel(edit));
  bfwin::InjectKey(VK_SHIFT, true);
  ClickAt(edit, PosOf(edit, 8).x + 1, y);
  bfwin::InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_EQ(Range(3, 8), Sel(edit));
  // Drag from 1 to 4.
  POINT from{PosOf(edit, 1).x + 1, y}, to{PosOf(edit, 4).x + 1, y};
  ClientToScreen(edit, &from);
  ClientToScreen(edit, &to);
  // The drag's press, move and release carry their own times.
  bfwin::InjectMouseButton(VK_LBUTTON, true, from.x, from.y, 1000);
  bfwin::InjectMouseMove(to.x, to.y, 1100);
  bfwin::InjectMouseButton(VK_LBUTTON, false, to.x, to.y, 1200);
  Pump();
  EXPECT_EQ(Range(1, 4), Sel(edit));
  EXPECT_EQ(nullptr, GetCapture());
  // A double click takes the word and the blank after it.
  DWORD t = GetTickCount() + 5000;
  ClickAt(edit, PosOf(edit, 2).x + 1, y, t);
  ClickAt(edit, PosOf(edit, 2).x + 1, y, t + 50);
  EXPECT_EQ(Range(0, 6), Sel(edit));
}

TEST_F(EditControl, CaretFollowsTheInsertionPoint) {
  HWND edit = Make(0, "abc");
  SetFocus(edit);
  SetSel(edit, 2, 2);
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  // The caret moves with the insertion point: from 2 to 4 after typing two characters, and it is
  // destroyed when the focus leaves.
  EXPECT_EQ(PosOf(edit, 2).x, caret.x);
  Type(edit, "zz");
  GetCaretPos(&caret);
  EXPECT_EQ(PosOf(edit, 4).x, caret.x);
  SetFocus(parent);
  EXPECT_FALSE(GetCaretPos(&caret)) << "the caret goes with the focus";
}

TEST_F(EditControl, ScrollingByMessagesScrollBarAndCaret) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "end";
  HWND edit = Make(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, text.c_str(), 200, 60);
  int lineHeight = PosOf(edit, static_cast<size_t>(Send(edit, EM_LINEINDEX, 1))).y - PosOf(edit, 0).y;
  ASSERT_GT(lineHeight, 0);
  RECT rc;
  GetClientRect(edit, &rc);
  LRESULT visible = rc.bottom / lineHeight;
  EXPECT_EQ(0, Send(edit, EM_GETFIRSTVISIBLELINE));
  EXPECT_TRUE(Send(edit, EM_LINESCROLL, 0, 5));
  EXPECT_EQ(5, Send(edit, EM_GETFIRSTVISIBLELINE));
  Send(edit, EM_LINESCROLL, 0, 100);
  EXPECT_EQ(21 - visible, Send(edit, EM_GETFIRSTVISIBLELINE)) << "the last line stays at the bottom";
  SetSel(edit, 0, 0);
  Send(edit, EM_SCROLLCARET);
  EXPECT_EQ(0, Send(edit, EM_GETFIRSTVISIBLELINE));
  Notifications();
  // A scroll message notifies EN_VSCROLL, and the bar shows range 0..20, one page per visible
  // line, at position 1.
  Send(edit, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(1, Send(edit, EM_GETFIRSTVISIBLELINE));
  EXPECT_EQ(std::vector<int>({EN_VSCROLL}), Notifications());
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
  EXPECT_EQ(20, si.nMax);
  EXPECT_EQ(static_cast<UINT>(visible), si.nPage);
  EXPECT_EQ(1, si.nPos);
  // Typing at the end brings it into view.
  SetSel(edit, static_cast<int>(text.size()), static_cast<int>(text.size()));
  // Typing at the end scrolls back so the caret's last line is visible again.
  Type(edit, "!");
  EXPECT_EQ(21 - visible, Send(edit, EM_GETFIRSTVISIBLELINE));
}

}  // namespace
