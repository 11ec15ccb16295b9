// Scripted answers: message boxes answered on any thread while the UI
// thread pumps, drawn message boxes driven by their buttons and keys,
// dialogs found by caption or template id and driven through their
// controls, and dialogs nobody scripts.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "TemplateBytes.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "win/dialog_hooks.h"
#include "win/gdi_surface.h"
#include "win/gdi_types.h"
#include "win/menu.h"
#include "win/user_surface.h"
#include "win/sync.h"

namespace {

using testingtest::kOptionsId;
// Control ids that must equal the ids OptionsTemplate in TestResources.cpp gives the edit, check
// box and list box, or GetDlgItem finds nothing.
const int kName = 11, kCheck = 12, kList = 13;

// The list messages used here (the list box's header defines them under
// their Windows names).
const UINT kAddString = 0x0180, kGetCurSel = 0x0188, kGetCount = 0x018B;
const WORD kSelChange = 1;

// What the options dialog read back when OK was pressed.
struct Options {
  std::string name;
  UINT checked = 0;
  int selection = -1;
  // Counted on every selection change from the list, not only when OK is pressed.
  int selChanges = 0;
};
// Global because OptionsProc is a plain callback; UiThread::SetUp resets it so each test starts
// from an empty name, -1 and 0.
Options g_options;

// Fills the list so indices 0 to 2 exist, counts selection changes, copies the controls into
// g_options only for OK, and ends the dialog with the button id, so DialogBoxParam returns IDOK or
// IDCANCEL; unhandled messages return FALSE for default handling.
INT_PTR CALLBACK OptionsProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      for (const char* s : {"ZIP", "LZH", "CAB"}) SendDlgItemMessage(hDlg, kList, kAddString, 0, reinterpret_cast<LPARAM>(s));
      // TRUE lets the dialog manager focus the first tab stop, the name edit, which is where typed
      // text arrives.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kList && HIWORD(wParam) == kSelChange) ++g_options.selChanges;
      if (LOWORD(wParam) == IDOK) {
        g_options.name = bftest::GetText(hDlg, kName);
        g_options.checked = bftest::GetCheck(hDlg, kCheck);
        g_options.selection = static_cast<int>(SendDlgItemMessage(hDlg, kList, kGetCurSel, 0, 0));
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// A null instance looks up globally registered classes; the first missing name gives false, and an
// empty list gives true.
bool HasClasses(std::initializer_list<const char*> names) {
  WNDCLASS wc;
  for (const char* n : names)
    if (!GetClassInfo(nullptr, n, &wc)) return false;
  return true;
}

// A bare if statement, so it stands alone as the first statement of a test body, where GTEST_SKIP
// ends the test before any control is made.
#define NEED_CONTROLS(...)                                                       \
  if (!HasClasses({__VA_ARGS__})) GTEST_SKIP() << "the basic controls are not registered yet"

// A window of the UI thread, answering WM_APP with 99 as a worker sends it.
class UiThread : public ::testing::Test {
protected:
  void SetUp() override {
    g_options = Options();
    ui = rec.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr, 0, 0, "BrineFarrow");
    // Only WM_APP is answered, with 99; the hook returns false for every other message and leaves
    // it alone.
    rec.SetReply([](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
      if (msg != WM_APP) return false;
      *r = 99;
      return true;
    });
  }
  void TearDown() override {
    if (IsWindow(ui)) DestroyWindow(ui);
    bftest::Pump();
  }
  // The UI thread's pump while a worker runs: PeekMessage and Sleep(1).
  void PumpUntil(const std::atomic<bool>& done) {
    // Drains every queued message, then sleeps; 60000 rounds of Sleep(1) end the wait after at
    // least a minute if done never becomes true.
    for (int i = 0; i < 60000 && !done; ++i) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      Sleep(1);
    }
  }
  bftest::MessageRecorder rec;
  HWND ui = nullptr;
};

using Script = UiThread;

// The worker's box is owned by ui, a window of another thread; the SendMessage that follows
// returns only once the UI thread's pump dispatches it, which shows the pump kept running
// meanwhile.
TEST_F(Script, WorkerMessageBoxIsAnsweredWhileTheUiThreadPumps) {
  bftest::Script script;
  script.AnswerMessageBox("確認", IDYES);
  std::atomic<int> answer{0};
  std::atomic<LRESULT> sent{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answer = MessageBox(ui, "上書きしますか？", "確認", MB_YESNO | MB_ICONQUESTION);
    sent = SendMessage(ui, WM_APP, 0, 0);  // blocks until the UI thread's pump handles it
    done = true;
  });
  PumpUntil(done);
  worker.join();
  EXPECT_EQ(IDYES, answer);
  EXPECT_EQ(99, sent);
  // Each box is recorded with its text and whether a script entry answered it.
  std::vector<bftest::Script::Asked> asked = script.MessageBoxes();
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("上書きしますか？", asked[0].text);
  EXPECT_TRUE(asked[0].scripted);
  EXPECT_EQ(0u, script.Pending());
}

struct AskCase {
  const char* caption;
  int answer;
};

// An empty caption matches any caption and entries are tried in the order given. Trace: "B" skips
// the first "A" entry and takes the empty one, IDIGNORE; the two "A" boxes take IDRETRY and
// IDABORT; the fourth finds nothing left and gets the headless answer, IDABORT for this button
// set.
TEST_F(Script, EntriesAreTakenInOrderAndTheRestGetsTheHeadlessDefault) {
  bftest::Script script;
  script.AnswerMessageBox("A", IDRETRY).AnswerMessageBox("", IDIGNORE).AnswerMessageBox("A", IDABORT);
  const AskCase cases[] = {
      {"B", IDIGNORE},  // the entry for any caption comes before the second "A"
      {"A", IDRETRY},
      {"A", IDABORT},
      {"A", IDABORT},   // nothing left: the headless answer
  };
  // Captures stderr so anything the unscripted fourth box reports stays out of the test output.
  testing::internal::CaptureStderr();
  for (const AskCase& c : cases)
    EXPECT_EQ(c.answer, MessageBox(nullptr, "x", c.caption, MB_ABORTRETRYIGNORE)) << c.caption;
  testing::internal::GetCapturedStderr();
  std::vector<bftest::Script::Asked> asked = script.MessageBoxes();
  ASSERT_EQ(4u, asked.size());
  EXPECT_FALSE(asked[3].scripted);
  EXPECT_EQ(IDABORT, asked[3].answer);
}

TEST_F(Script, AnswerForEveryMessageBoxOverridesTheHeadlessDefault) {
  bftest::Script script;
  script.AnswerMessageBox("", IDYES, bftest::Repeat::Always);
  EXPECT_EQ(IDYES, MessageBox(nullptr, "1", "a", MB_YESNO));
  EXPECT_EQ(IDYES, MessageBox(nullptr, "2", "b", MB_YESNO));
  EXPECT_EQ(0u, script.Pending());
}

// The callback reads the owner's state, the focus, the texts and a picture while the box is up,
// then clicks No to end it.
TEST_F(Script, DrawnMessageBoxOnAWorkerThreadIsOwnedByTheUiWindow) {
  NEED_CONTROLS("Button", "Static");
  bftest::TempDir dir;
  const std::string png = dir.PosixPath("box.png");
  bftest::Script script;
  std::atomic<bool> ownerDisabled{false}, focusOnNo{false}, wrote{false};
  std::string yes, no, text;
  RECT boxRect{};
  script.OnMessageBox("確認", [&](HWND box) {
    GetWindowRect(box, &boxRect);
    ownerDisabled = !IsWindowEnabled(ui);
    focusOnNo = GetFocus() == GetDlgItem(box, IDNO);
    yes = bftest::GetText(box, IDYES);
    no = bftest::GetText(box, IDNO);
    // The message text is read from the item with id 0xFFFF.
    text = bftest::GetText(box, 0xFFFF);
    wrote = bftest::WritePng(box, png);
    bftest::Click(box, IDNO);
  });
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answer = MessageBox(ui, "上書きしますか？", "確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    done = true;
  });
  PumpUntil(done);
  worker.join();
  EXPECT_EQ(IDNO, answer);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(ui));
  EXPECT_TRUE(focusOnNo) << "MB_DEFBUTTON2";
  EXPECT_EQ("はい(&Y)", yes);
  EXPECT_EQ("いいえ(&N)", no);
  EXPECT_EQ("上書きしますか？", text);
  ASSERT_TRUE(wrote);
  bfwin::KRef<bfwin::Surface> picture = bfwin::ReadPng(png.c_str());
  ASSERT_TRUE(picture);
  // The picture is the whole window, frame included, so its size equals the window rect taken in
  // the callback.
  EXPECT_EQ(boxRect.right - boxRect.left, picture->Width());
  EXPECT_EQ(boxRect.bottom - boxRect.top, picture->Height());
}

struct BoxKeys {
  const char* name;
  UINT type;
  std::vector<int> keys;
  int answer;
};

TEST_F(Script, MessageBoxKeysAnswerAsOnWindows) {
  NEED_CONTROLS("Button", "Static");
  const BoxKeys cases[] = {
      {"Escape is ignored without a way out; Enter takes the default", MB_YESNO | MB_DEFBUTTON2,
       {VK_ESCAPE, VK_RETURN}, IDNO},
      {"Escape on OK alone", MB_OK | MB_ICONINFORMATION, {VK_ESCAPE}, IDOK},
      {"Escape is Cancel", MB_YESNOCANCEL | MB_ICONWARNING, {VK_ESCAPE}, IDCANCEL},
      {"a mnemonic letter", MB_ABORTRETRYIGNORE | MB_ICONERROR, {'I'}, IDIGNORE},
      {"Tab then Enter", MB_RETRYCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
  };
  // Each case gets a fresh Script so no entry carries over; the box runs on this thread, so its
  // own modal loop runs the callback. Tab then Enter: the focus starts on Retry, Tab moves it to
  // Cancel, and Enter presses it.
  for (const BoxKeys& c : cases) {
    bftest::Script script;
    script.OnMessageBox("", [&](HWND box) {
      // One key per PressKeys call, so the keys are separate presses in order rather than one
      // chord as with Alt+F4 below.
      for (int k : c.keys) bftest::PressKeys({k});
    });
    EXPECT_EQ(c.answer, MessageBox(ui, "text", "keys", c.type)) << c.name;
  }
}

struct CloseBoxCase {
  const char* name;
  UINT type;
  bool acts;   // the close box is drawn enabled and answers
  int answer;  // what it answers, or the button pressed after it did nothing
};

TEST_F(Script, MessageBoxCloseBoxActsOnlyWhereTheBoxHasAWayOut) {
  NEED_CONTROLS("Button", "Static");
  const CloseBoxCase cases[] = {
      {"yes-no", MB_YESNO | MB_ICONQUESTION, false, IDNO},
      {"abort-retry-ignore", MB_ABORTRETRYIGNORE, false, IDABORT},
      {"yes-no-cancel", MB_YESNOCANCEL, true, IDCANCEL},
      {"ok", MB_OK, true, IDOK},
  };
  // Any black pixel inside the close box's rect counts as the cross drawn enabled, and this must
  // agree with SC_CLOSE in the system menu; where the close box does nothing, Alt+F4 is tried too,
  // and the named button then ends the box.
  for (const CloseBoxCase& c : cases) {
    bftest::Script script;
    script.OnMessageBox("", [&](HWND box) {
      const RECT close = bftest::CloseBoxOf(box);
      ASSERT_FALSE(IsRectEmpty(&close)) << c.name;
      bftest::Pump();
      bfwin::KRef<bfwin::Surface> s = bfwin::GetWindowSurface(box);
      ASSERT_TRUE(s) << c.name;
      std::filesystem::create_directories(TEST_OUTPUT_DIR);
      bfwin::WriteSurfacePng(*s.get(), nullptr,
                             (std::string(TEST_OUTPUT_DIR) + "/close-box-" + c.name + ".png").c_str());
      int black = 0;
      for (int y = close.top; y < close.bottom; ++y)
        for (int x = close.left; x < close.right; ++x)
          if (bfwin::ColorFromPixel(s->Pixel(x, y)) == RGB(0, 0, 0)) ++black;
      EXPECT_EQ(c.acts, black > 0) << c.name << ": the cross is drawn " << (black > 0 ? "enabled" : "disabled");
      const UINT state = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
      EXPECT_EQ(c.acts, (state & MF_GRAYED) == 0) << c.name;
      bftest::ClickCloseBox(box);
      bftest::Pump();
      if (!c.acts && IsWindow(box)) {
        bftest::BringToFront(box);
        bftest::PressKeys({VK_MENU, VK_F4});
        bftest::Pump();
        EXPECT_TRUE(IsWindowVisible(box)) << c.name << ": neither the close box nor Alt+F4 ends it";
        bftest::Click(box, c.answer);
      }
    });
    EXPECT_EQ(c.answer, MessageBox(ui, "text", "close box", c.type)) << c.name;
  }
}

// SelectItem chooses index 2, the third string added on WM_INITDIALOG, as a user would, so one
// selection-change notification arrives; all three controls are set before OK because OptionsProc
// reads them only then.
TEST_F(Script, DialogActionSetsControlsAndPressesOk) {
  NEED_CONTROLS("Button", "Static", "Edit", "ListBox");
  bftest::Script script;
  script.OnDialog("Options", [](HWND dlg) {
    bftest::SetText(dlg, kName, "書庫");
    bftest::SetCheck(dlg, kCheck, BST_CHECKED);
    bftest::SelectItem(dlg, kList, 2);
    bftest::Click(dlg, IDOK);
  });
  // A null instance and template id 200 find the options template in the table registered by
  // TestResources.cpp.
  EXPECT_EQ(IDOK, DialogBoxParam(nullptr, MAKEINTRESOURCE(kOptionsId), ui, OptionsProc, 0));
  EXPECT_EQ("書庫", g_options.name);
  EXPECT_EQ(static_cast<UINT>(BST_CHECKED), g_options.checked);
  EXPECT_EQ(2, g_options.selection);
  EXPECT_EQ(1, g_options.selChanges) << "chosen as a user would";
}

TEST_F(Script, DialogAnsweredByItsTemplateId) {
  NEED_CONTROLS("Button", "Static", "Edit", "ListBox");
  bftest::Script script;
  script.AnswerDialog(bftest::Target::Dialog(kOptionsId), IDCANCEL);
  EXPECT_EQ(IDCANCEL, DialogBoxParam(nullptr, MAKEINTRESOURCE(kOptionsId), ui, OptionsProc, 0));
  EXPECT_EQ(0u, script.Pending());
}

// With no entry the dialog runs its own modal loop here while the driver thread finds it and
// types; Enter presses the default OK, so the typed name is read.
TEST_F(Script, UnscriptedDialogWaitsForTheTestToDriveIt) {
  NEED_CONTROLS("Button", "Static", "Edit", "ListBox");
  bftest::Script script;
  std::thread driver([] {
    HWND dlg = bftest::WaitForWindow({"Options", "#32770", kOptionsId});
    ASSERT_TRUE(dlg);
    bftest::BringToFront(dlg);
    bftest::TypeText("abc");
    bftest::PressKeys({VK_RETURN});
  });
  EXPECT_EQ(IDOK, DialogBoxParam(nullptr, MAKEINTRESOURCE(kOptionsId), ui, OptionsProc, 0));
  driver.join();
  EXPECT_EQ("abc", g_options.name) << "typed into the first control, which has the focus";
}

TEST_F(Script, UnscriptedDialogsCanBeCancelledAsHeadless) {
  NEED_CONTROLS("Button", "Static", "Edit", "ListBox");
  bftest::Script script;
  // Unscripted dialogs end with IDCANCEL, and a report naming the caption goes to stderr.
  script.CancelUnscriptedDialogs();
  testing::internal::CaptureStderr();
  EXPECT_EQ(IDCANCEL, DialogBoxParam(nullptr, MAKEINTRESOURCE(kOptionsId), ui, OptionsProc, 0));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Options"));
}

TEST_F(Script, ModelessDialogIsFoundByCaptionClassAndTemplateId) {
  NEED_CONTROLS("Button", "Static", "Edit", "ListBox");
  // "#200" names the template by number, the same id as kOptionsId; the template's style has no
  // WS_VISIBLE, so the dialog starts hidden.
  HWND dlg = CreateDialogParam(nullptr, "#200", ui, OptionsProc, 0);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(bftest::FindTopLevel({"Options"})) << "not shown yet";
  ShowWindow(dlg, SW_SHOW);
  EXPECT_EQ(dlg, bftest::FindTopLevel({"Options"}));
  // Empty fields match anything, so the window is found by class alone and by template id alone;
  // one field that does not match fails the lookup.
  EXPECT_EQ(dlg, bftest::FindTopLevel({"", "#32770"}));
  EXPECT_EQ(dlg, bftest::FindTopLevel({"", "", kOptionsId}));
  EXPECT_FALSE(bftest::FindTopLevel({"Options", "", kOptionsId + 1}));
  EXPECT_EQ(kOptionsId, bfwin::GetDialogTemplateId(dlg));
  DestroyWindow(dlg);
  EXPECT_TRUE(bftest::WaitForWindowGone(dlg));
}

TEST_F(Script, DialogTemplateBytesMakeTheSameDialog) {
  NEED_CONTROLS("Button", "Static", "Edit", "ListBox");
  // These are the same bytes the resource table holds, passed directly instead of by id.
  const std::vector<BYTE>& bytes = testingtest::OptionsBytes();
  HWND dlg = CreateDialogIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), ui, OptionsProc, 0);
  ASSERT_TRUE(dlg);
  EXPECT_EQ("&Check", bftest::GetText(dlg, kCheck));
  EXPECT_EQ(3, SendDlgItemMessage(dlg, kList, kGetCount, 0, 0));
  DestroyWindow(dlg);
  const BYTE junk[16] = {};
  EXPECT_FALSE(CreateDialogIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(junk), ui, OptionsProc, 0));
}

}  // namespace
