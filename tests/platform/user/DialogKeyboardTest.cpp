// The dialog manager's keyboard, driven by injected keys: Tab order, the
// default button on Enter, Escape, arrow keys in groups, mnemonics, and the
// keys a control keeps through WM_GETDLGCODE.

#include "DialogTestSupport.h"
#include "win/user_input.h"

using namespace dlgtest;

namespace {

const int kEdit = 11, kCheck = 12, kRed = 21, kBlue = 22, kGreen = 23, kApply = 30, kNotes = 40;

// WS_GROUP starts a group: Blue and Green have neither it nor WS_TABSTOP, so they join Red's group
// and Tab stops there once. The label has no tab stop, so its mnemonic passes to the edit after
// it, and "&&Hold" shows a plain ampersand with no mnemonic.
const std::vector<Item> kKeys = {
    {"TStatic", "&Name:", 10, 0, 7, 7, 40, 8},
    {"TEdit", "", kEdit, WS_TABSTOP | WS_GROUP, 50, 5, 100, 12},
    {"TButton", "&Check", kCheck, 3 | WS_TABSTOP | WS_GROUP, 7, 22, 60, 10},
    {"TButton", "R&ed", kRed, 9 | WS_TABSTOP | WS_GROUP, 7, 34, 60, 10},
    {"TButton", "&Blue", kBlue, 9, 7, 44, 60, 10},
    {"TButton", "&Green", kGreen, 9, 7, 54, 60, 10},
    {"TButton", "&Apply", kApply, WS_TABSTOP | WS_GROUP, 7, 90, 40, 14},
    {"TButton", "&&Hold", 31, WS_TABSTOP, 50, 90, 40, 14},
    {"TButton", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 95, 90, 40, 14},
    {"TButton", "Cancel", IDCANCEL, WS_TABSTOP, 140, 90, 40, 14},
};

class Keyboard : public DialogTest {
protected:
  // RecordingProc appends each command to g_commands; the pump lets creation settle, and clearing
  // afterwards leaves only the commands the test's keys cause.
  HWND Open(const std::vector<Item>& items = kKeys) {
    hDlg = bfwin::CreateDialogFromTemplate(MakeTemplate("Keys", items, kDialogStyle | WS_VISIBLE), nullptr, nullptr,
                                           RecordingProc, 0);
    PumpDialog(hDlg);
    g_commands.clear();
    return hDlg;
  }
  // With lParam TRUE, wParam is taken as the control's handle, so the dialog manager moves the
  // focus and updates the default button look as Tab would.
  void FocusOn(int id) { SendMessage(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, id)), TRUE); }
  void Press(int vk, bool shift = false, bool alt = false) { Key(hDlg, vk, shift, alt); }
  // The button type bits tell a default push button from a plain one.
  DWORD TypeOf(int id) { return GetWindowLong(GetDlgItem(hDlg, id), GWL_STYLE) & BS_TYPEMASK; }
  UINT Checked(int id) { return IsDlgButtonChecked(hDlg, id); }
  HWND hDlg = nullptr;
};

TEST_F(Keyboard, TabAndShiftTabWalkTheTabStops) {
  Open();
  ASSERT_EQ(kEdit, FocusId());
  std::vector<int> order;
  // Seven Tabs from the edit: Check, Red for the whole radio group, Apply, Hold (id 31), OK,
  // Cancel, then back to the edit; Shift+Tab then walks back.
  for (int i = 0; i < 7; ++i) {
    Press(VK_TAB);
    order.push_back(FocusId());
  }
  EXPECT_EQ((std::vector<int>{kCheck, kRed, kApply, 31, IDOK, IDCANCEL, kEdit}), order)
      << "one stop per radio group, wrapping round";
  Press(VK_TAB, true);
  EXPECT_EQ(IDCANCEL, FocusId());
  Press(VK_TAB, true);
  EXPECT_EQ(IDOK, FocusId());
  EXPECT_TRUE(g_commands.empty());
}

// A focused push button takes the default look from OK; once the focus moves to the edit, which is
// no button, OK gets it back.
TEST_F(Keyboard, DefaultLookFollowsTheFocusedPushButton) {
  Open();
  FocusOn(kApply);
  EXPECT_EQ(BS_DEFPUSHBUTTON, TypeOf(kApply));
  EXPECT_EQ(BS_PUSHBUTTON, TypeOf(IDOK));
  Press(VK_TAB);
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(IDCANCEL, FocusId());
  EXPECT_EQ(BS_DEFPUSHBUTTON, TypeOf(IDCANCEL));
  EXPECT_EQ(BS_PUSHBUTTON, TypeOf(kApply));
  EXPECT_EQ(BS_PUSHBUTTON, TypeOf(IDOK));
  Press(VK_TAB);
  ASSERT_EQ(kEdit, FocusId());
  EXPECT_EQ(BS_DEFPUSHBUTTON, TypeOf(IDOK)) << "back to the dialog's default button";
  EXPECT_EQ(BS_PUSHBUTTON, TypeOf(IDCANCEL));
}

struct EnterCase {
  const char* name;
  int focus;
  int defId;     // 0: as made
  int disabled;  // a button to disable first, or 0
  std::vector<int> commands;
};

TEST_F(Keyboard, EnterPressesTheFocusedOrDefaultButton) {
  const EnterCase cases[] = {
      {"edit: the default button", kEdit, 0, 0, {IDOK}},
      {"check box: the default button", kCheck, 0, 0, {IDOK}},
      {"focused push button: itself", kApply, 0, 0, {kApply}},
      {"a default id set later", kEdit, kApply, 0, {kApply}},
      {"disabled default: nothing", kEdit, 0, IDOK, {}},
  };
  // Each case opens a fresh dialog and destroys it, so a changed default id or a disabled button
  // never carries into the next case.
  for (const EnterCase& c : cases) {
    Open();
    if (c.defId) SendMessage(hDlg, DM_SETDEFID, c.defId, 0);
    if (c.disabled) EnableWindow(GetDlgItem(hDlg, c.disabled), FALSE);
    FocusOn(c.focus);
    Press(VK_RETURN);
    EXPECT_EQ(c.commands, g_commands) << c.name;
    DestroyWindow(hDlg);
  }
}

TEST_F(Keyboard, EnterWithoutDefaultButtonIsIdOk) {
  Open({{"TEdit", "", kEdit, WS_TABSTOP, 0, 0, 50, 12}});
  Press(VK_RETURN);
  EXPECT_EQ(std::vector<int>{IDOK}, g_commands);
}

TEST_F(Keyboard, EscapeIsIdCancel) {
  Open();
  FocusOn(kCheck);
  Press(VK_ESCAPE);
  EXPECT_EQ(std::vector<int>{IDCANCEL}, g_commands);
}

// Trace: Down from Red moves to Blue and checks it, which sends Blue's command; Right moves to
// Green and clears Blue; Down from Green, the last in the group, wraps to Red. An edit keeps the
// arrows, so the focus stays.
TEST_F(Keyboard, ArrowsMoveWithinTheGroupAndChooseRadioButtons) {
  Open();
  FocusOn(kRed);
  Press(VK_DOWN);
  EXPECT_EQ(kBlue, FocusId());
  EXPECT_EQ(1u, Checked(kBlue));
  EXPECT_EQ(std::vector<int>{kBlue}, g_commands);
  Press(VK_RIGHT);
  EXPECT_EQ(kGreen, FocusId());
  EXPECT_EQ(0u, Checked(kBlue));
  Press(VK_DOWN);
  EXPECT_EQ(kRed, FocusId()) << "wraps within the group";
  Press(VK_UP);
  EXPECT_EQ(kGreen, FocusId());
  FocusOn(kEdit);
  Press(VK_DOWN);
  EXPECT_EQ(kEdit, FocusId()) << "an edit keeps its arrow keys";
}

struct MnemonicCase {
  const char* name;
  int focus;
  int vk;
  bool alt;
  int focusAfter;
  std::vector<int> commands;
};

TEST_F(Keyboard, MnemonicsWithAltOrAloneWhereCharactersAreNotWanted) {
  // From the check box, which does not want characters, a plain letter works as a mnemonic, while
  // from the edit Alt is needed. The label's N passes the focus to the edit without a command, and
  // E matches R&ed, where the ampersand is mid-word.
  const MnemonicCase cases[] = {
      {"Alt+letter clicks a check box and focuses it", kEdit, 'C', true, kCheck, {kCheck}},
      {"a label passes the focus on", kCheck, 'N', true, kEdit, {}},
      {"plain letter from a button", kCheck, 'A', false, kCheck, {kApply}},
      {"plain letter chooses a radio button", kCheck, 'B', false, kBlue, {kBlue}},
      {"letter after '&' in the middle", kCheck, 'E', false, kRed, {kRed}},
      {"'&&' is no mnemonic", kCheck, 'H', false, kCheck, {}},
      {"no such mnemonic", kCheck, 'Z', false, kCheck, {}},
  };
  for (const MnemonicCase& c : cases) {
    Open();
    FocusOn(c.focus);
    Press(c.vk, false, c.alt);
    EXPECT_EQ(c.focusAfter, FocusId()) << c.name;
    EXPECT_EQ(c.commands, g_commands) << c.name;
    DestroyWindow(hDlg);
  }
}

TEST_F(Keyboard, PlainLetterGoesToAControlThatWantsCharacters) {
  Open();
  // The focus is on the edit, the first tab stop, so C becomes a lowercase character and does not
  // press Check.
  Press('C');
  char text[16];
  GetDlgItemText(hDlg, kEdit, text, sizeof(text));
  EXPECT_STREQ("c", text);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_EQ(kEdit, FocusId());
}

// The desktop sends a key's text beside the key itself, Alt or not; with
// left Alt that text must not reach the edit, or a mnemonic that moves the
// focus there (selecting its text) would type over what the user wrote.
TEST_F(Keyboard, AltLetterTextFromTheDesktopNeverTypesIntoTheEdit) {
  struct Case {
    const char* name;
    int altKey;
    int vk;
    const char* text;
    const char* editAfter;
    std::vector<int> commands;
  } cases[] = {
      {"Alt+A presses Apply", VK_LMENU, 'A', "a", "secret", {kApply}},
      {"Alt+N moves the focus to the edit through its label", VK_LMENU, 'N', "n", "secret", {}},
      {"right Alt as plain Alt", VK_RMENU, 'A', "a", "secret", {kApply}},
      {"AltGr types its character", VK_RMENU, 'Q', "@", "secret@", {}},
  };
  // Alt down, key down, the desktop's text, key up and Alt up are injected in that order and
  // pumped together. Right Alt with a letter that is a mnemonic acts as Alt; with Q, which matches
  // none, its text is typed.
  for (const Case& c : cases) {
    Open();
    SetDlgItemText(hDlg, kEdit, "secret");
    FocusOn(kEdit);
    bfwin::InjectKey(c.altKey, true);
    bfwin::InjectKey(c.vk, true);
    bfwin::InjectText(c.text);
    bfwin::InjectKey(c.vk, false);
    bfwin::InjectKey(c.altKey, false);
    PumpDialog(hDlg);
    char text[32];
    GetDlgItemText(hDlg, kEdit, text, sizeof(text));
    EXPECT_STREQ(c.editAfter, text) << c.name;
    EXPECT_EQ(c.commands, g_commands) << c.name;
    DestroyWindow(hDlg);
  }
}

TEST_F(Keyboard, ControlThatWantsAllKeysKeepsTabEnterAndEscape) {
  std::vector<Item> items = kKeys;
  // The added edit keeps Tab, Enter and Escape for itself: the focus stays on it and no command
  // reaches the dialog procedure.
  items.push_back({"TEdit", "", kNotes, 0x0004 | WS_TABSTOP | WS_GROUP, 7, 70, 100, 14});
  Open(items);
  FocusOn(kNotes);
  Press(VK_TAB);
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(kNotes, FocusId());
  EXPECT_TRUE(g_commands.empty());
  char text[16];
  GetDlgItemText(hDlg, kNotes, text, sizeof(text));
  EXPECT_STREQ("\t\r\x1b", text) << "the keys became its characters";
}

TEST_F(Keyboard, MessagesOfOtherWindowsAreNotTheDialogs) {
  Open();
  HWND other = usertest::CreateLogged("other", WS_POPUP, 0, 0, 10, 10);
  MSG msg{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessage(hDlg, &msg));
}

// A dialog disabled while it works (and maybe a progress window shown over
// it meanwhile) keeps the control the user was on: Tab goes on from there
// once it is enabled again or activated again.
TEST_F(Keyboard, TheFocusedControlKeepsItsPlaceWhileTheDialogIsDisabled) {
  // Run without and with another window: the progress window becomes active while the dialog is
  // disabled, and once it is destroyed and the dialog enabled, the pump returns activation to the
  // dialog, which puts the focus back on Apply, so Tab moves on to Hold, id 31.
  for (bool otherWindowMeanwhile : {false, true}) {
    SCOPED_TRACE(otherWindowMeanwhile ? "a window shown over it meanwhile" : "disabled only");
    Open();
    FocusOn(kApply);
    EnableWindow(hDlg, FALSE);
    HWND progress = nullptr;
    if (otherWindowMeanwhile) {
      progress = usertest::CreateLogged("progress", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 0, 100, 60);
      ASSERT_EQ(progress, GetActiveWindow());
    }
    EnableWindow(hDlg, TRUE);
    if (progress) DestroyWindow(progress);
    PumpDialog(hDlg);
    ASSERT_EQ(hDlg, GetActiveWindow());
    EXPECT_EQ(kApply, FocusId());
    Press(VK_TAB);
    EXPECT_EQ(31, FocusId());
    DestroyWindow(hDlg);
  }
}

}  // namespace
