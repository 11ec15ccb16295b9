// Dialogs from templates: data exchange and its checks, modal runs with the
// owner disabled and the dialog manager's keys, modeless and child dialogs,
// message boxes, and command routing to the application.
#include <thread>

#include "MfcTest.h"
#include "mfcwnd_resource.h"

using namespace mfctest;

namespace {

// A private message that OnAsk handles by ending the dialog with wParam as its result.
const UINT kAsk = WM_APP + 7;

// A dialog on the IDD_EXCHANGE template whose members are exchanged with its controls. Its
// overrides log each call into m_log so that tests can check the order of framework calls.
class CExchangeDlg : public CDialog {
public:
  explicit CExchangeDlg(CWnd* pParent = nullptr) : CDialog(IDD_EXCHANGE, pParent) {}

  // m_nNumber starts at 1 so that it lies inside the 1..1024 range its check enforces.
  int m_nNumber = 1;
  UINT m_nUnsigned = 0;
  short m_nShort = 0;
  CString m_strName;
  BOOL m_bCheck = FALSE;
  // A value of -1 for the radio or list index means nothing is selected.
  int m_nRadio = -1;
  int m_nList = -1;
  CListBox m_list;

  CallLog m_log;
  // Tests set these flags before running the dialog. m_bSwallowEnter makes PreTranslateMessage
  // drop Enter, and m_bIgnoreCancel keeps OnCancel from closing the dialog.
  bool m_bSwallowEnter = false;
  bool m_bIgnoreCancel = false;
  // Runs at the end of OnInitDialog, after the base class has filled the controls.
  std::function<void(CExchangeDlg*)> m_onInit;

protected:
  // Each DDV follows its DDX, so the check runs on the value just read. When a check fails,
  // UpdateData(TRUE) returns FALSE and the refused field gets the focus, as the tests below check.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NUMBER, m_nNumber);
    DDV_MinMaxInt(pDX, m_nNumber, 1, 1024);
    DDX_Text(pDX, IDC_UNSIGNED, m_nUnsigned);
    DDV_MinMaxUInt(pDX, m_nUnsigned, 0, 4000000000u);
    DDX_Text(pDX, IDC_SHORT, m_nShort);
    DDV_MinMaxShort(pDX, m_nShort, 0, 7);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Check(pDX, IDC_CHECK, m_bCheck);
    DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
    // DDX_Control subclasses the list box into m_list before DDX_LBIndex reads or sets its
    // selection.
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_LBIndex(pDX, IDC_LIST, m_nList);
  }
  BOOL OnInitDialog() override {
    // The rows are added before the base OnInitDialog fills the controls, so m_nList can select a
    // row that already exists, such as index 2.
    for (const char* item : {"甲", "乙", "丙"})
      SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    CDialog::OnInitDialog();
    m_log.Add("OnInitDialog");
    if (m_onInit) m_onInit(this);
    // Returning TRUE lets the dialog manager give the focus to the first control.
    return TRUE;
  }
  void OnOK() override {
    m_log.Add("OnOK");
    CDialog::OnOK();
  }
  void OnCancel() override {
    m_log.Add("OnCancel");
    // With m_bIgnoreCancel set, the call is logged but the dialog stays open.
    if (!m_bIgnoreCancel) CDialog::OnCancel();
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // As the program's dialogs do, to keep Enter from closing them.
    if (m_bSwallowEnter && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
  }
  afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM) {
    m_log.Add("OnAsk");
    // EndDialog called inside the handler makes DoModal return wParam; the return value of 1 is
    // the reply to the sender.
    EndDialog(static_cast<int>(wParam));
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDlg, CDialog)
  ON_MESSAGE(kAsk, OnAsk)
END_MESSAGE_MAP()

CString ItemText(CWnd& dlg, int nID) {
  CString text;
  dlg.GetDlgItemText(nID, text);
  return text;
}

void PressKey(int vk) { bftest::PressKeys({vk}); }

class DialogTest : public MfcTest {};

// The message boxes a script saw, as "caption|text|type" (type in hex).
std::vector<std::string> Boxes(const bftest::Script& script) {
  std::vector<std::string> boxes;
  for (const bftest::Script::Asked& a : script.MessageBoxes()) {
    char type[16];
    // %x writes the type bits without a prefix. For example, MB_YESNO | MB_ICONQUESTION becomes
    // 24.
    snprintf(type, sizeof(type), "%x", a.type);
    boxes.push_back(a.caption + "|" + a.text + "|" + type);
  }
  return boxes;
}

TEST_F(DialogTest, DataExchangeFillsTheControlsAndReadsThemBack) {
  bftest::Script script;
  CExchangeDlg dlg;
  dlg.m_nNumber = 512;
  // 3000000000 is past INT_MAX, so this checks that the unsigned exchange keeps such values.
  dlg.m_nUnsigned = 3000000000u;
  dlg.m_nShort = 5;
  dlg.m_strName = "名前ﾃｽﾄ";
  dlg.m_bCheck = TRUE;
  dlg.m_nRadio = 1;
  dlg.m_nList = 2;
  // Create runs the dialog modelessly, and its OnInitDialog pushes the members into the controls.
  ASSERT_TRUE(dlg.Create(IDD_EXCHANGE));
  EXPECT_EQ(ItemText(dlg, IDC_NUMBER), "512");
  EXPECT_EQ(ItemText(dlg, IDC_UNSIGNED), "3000000000");
  EXPECT_EQ(ItemText(dlg, IDC_SHORT), "5");
  EXPECT_EQ(ItemText(dlg, IDC_NAME), "名前ﾃｽﾄ");
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO1, IDC_RADIO3), IDC_RADIO2);
  EXPECT_EQ(dlg.m_list.GetCurSel(), 2);
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg.GetDlgItem(IDC_LIST)->m_hWnd), &dlg.m_list) << "DDX_Control subclasses";

  // Surrounding spaces are accepted, and 1024 is the inclusive top of the range.
  dlg.SetDlgItemText(IDC_NUMBER, " 1024 ");
  dlg.SetDlgItemText(IDC_UNSIGNED, "4000000000");
  // "-0" parses to 0, which lies inside the short's 0..7 range.
  dlg.SetDlgItemText(IDC_SHORT, "-0");
  dlg.SetDlgItemText(IDC_NAME, "別名");
  dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
  // The radio index counts from IDC_RADIO1, so checking the third button gives 2.
  dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO3);
  dlg.m_list.SetCurSel(0);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_nNumber, 1024);
  EXPECT_EQ(dlg.m_nUnsigned, 4000000000u);
  EXPECT_EQ(dlg.m_nShort, 0);
  EXPECT_EQ(dlg.m_strName, "別名");
  EXPECT_EQ(dlg.m_bCheck, FALSE);
  EXPECT_EQ(dlg.m_nRadio, 2);
  EXPECT_EQ(dlg.m_nList, 0);
  // A successful exchange shows no message box.
  EXPECT_TRUE(script.MessageBoxes().empty());
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_list.m_hWnd, nullptr) << "the subclassed control went with the dialog";
}

TEST_F(DialogTest, RefusedEntryIsReportedAndKeepsTheFocusOnItsField) {
  struct Case {
    int nID;
    const char* text;
    const char* message;
  };
  // Malformed, empty and overflowing entries get the "not a number" message, including overflow of
  // int or short. A value that parses but falls outside the DDV range gets the range message
  // instead.
  const Case cases[] = {
      {IDC_NUMBER, "abc", "整数を入力してください。"},
      {IDC_NUMBER, "", "整数を入力してください。"},
      {IDC_NUMBER, "12x", "整数を入力してください。"},
      {IDC_NUMBER, "99999999999", "整数を入力してください。"},
      {IDC_NUMBER, "2000", "1 から 1024 までの整数を入力してください。"},
      {IDC_NUMBER, "0", "1 から 1024 までの整数を入力してください。"},
      {IDC_UNSIGNED, "-1", "正の整数を入力してください。"},
      {IDC_UNSIGNED, "4000000001", "0 から 4000000000 までの整数を入力してください。"},
      {IDC_SHORT, "8", "0 から 7 までの整数を入力してください。"},
      {IDC_SHORT, "70000", "整数を入力してください。"},
  };
  bftest::Script script;
  CExchangeDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_EXCHANGE));
  dlg.ShowWindow(SW_SHOW);
  size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A refused number has been stored before its check failed, as in MFC.
    dlg.m_nNumber = 1;
    dlg.m_nUnsigned = 0;
    dlg.m_nShort = 0;
    // Resetting the members and pushing them back puts valid text in every field before the next
    // case breaks one.
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    // The focus starts on OK, so the later check that it moved to the refused field is meaningful.
    dlg.GetDlgItem(IDOK)->SetFocus();
    dlg.SetDlgItemText(c.nID, c.text);
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    std::vector<std::string> boxes = Boxes(script);
    // Exactly one new box must appear per case; asked tracks how many boxes have been seen so far.
    ASSERT_EQ(boxes.size(), asked + 1);
    asked = boxes.size();
    char expected[512];
    snprintf(expected, sizeof(expected), "MfcWndTest|%s|%x", c.message,
             static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes.back(), expected);
    CWnd* pFocus = CWnd::GetFocus();
    ASSERT_NE(pFocus, nullptr);
    EXPECT_EQ(pFocus->m_hWnd, dlg.GetDlgItem(c.nID)->m_hWnd);
    // EM_GETSEL packs the start in the low word and the end in the high word, so 0 up to the text
    // length means the whole entry is selected.
    DWORD sel = static_cast<DWORD>(pFocus->SendMessage(EM_GETSEL));
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), strlen(c.text)) << "the whole entry is selected for retyping";
  }
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndEndsWithEnter) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CExchangeDlg dlg(&owner);
  dlg.m_nNumber = 10;
  bool ownerEnabledWhileModal = true;
  HWND hWndOwnerOfDialog = nullptr;
  bftest::Script script;
  // The callback runs while the dialog is up inside DoModal, so it sees the owner's state in the
  // middle of the loop.
  script.OnDialog(bftest::Target::Dialog(IDD_EXCHANGE), [&](HWND hDlg) {
    ownerEnabledWhileModal = ::IsWindowEnabled(owner.m_hWnd);
    hWndOwnerOfDialog = ::GetWindow(hDlg, GW_OWNER);
    dlg.SetDlgItemText(IDC_NUMBER, "33");
    // Enter goes through the dialog manager to the default button, which runs OnOK and its data
    // exchange.
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(ownerEnabledWhileModal);
  EXPECT_EQ(hWndOwnerOfDialog, owner.m_hWnd);
  // The owner is enabled again once DoModal has returned.
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_nNumber, 33) << "OK ran the data exchange";
  EXPECT_EQ(dlg.m_log.Take(), (std::vector<std::string>{"OnInitDialog", "OnOK"}));
}

// Gives the centre of a window's screen rectangle, using integer halves.
POINT CentreOf(HWND hwnd) {
  RECT r;
  ::GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Where a modal dialog comes up: centred on its owner, on the screen
// without one, and where its own initialisation put it if it moved itself.
TEST_F(DialogTest, ModalDialogComesUpCentredOnItsOwnerUnlessItPlacesItself) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300, 400, 300, nullptr,
                             nullptr));
  const POINT screenCentre{::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2};
  struct Case {
    const char* name;
    CWnd* owner;
    bool placesItself;
    POINT centre;  // of the dialog as it shows; x < 0: at (10, 20)
  };
  // The owner sits at (500, 300) with size 400×300, so its centre is (700, 450).
  const Case cases[] = {
      {"owned", &owner, false, {700, 450}},
      {"unowned", nullptr, false, screenCentre},
      {"placed by its initialisation", &owner, true, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CExchangeDlg dlg(c.owner);
    // A move made in OnInitDialog must win over the centring.
    if (c.placesItself) dlg.m_onInit = [](CExchangeDlg* d) { d->SetWindowPos(nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER); };
    POINT shownAt{};
    RECT shown{};
    bftest::Script script;
    script.OnDialog(bftest::Target::Dialog(IDD_EXCHANGE), [&](HWND hDlg) {
      shownAt = CentreOf(hDlg);
      ::GetWindowRect(hDlg, &shown);
      // Escape cancels, so every case ends with IDCANCEL.
      PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // A negative x marks the self-placed case, which is checked by its top-left corner instead of
    // its centre.
    if (c.centre.x < 0) {
      EXPECT_EQ(10, shown.left);
      EXPECT_EQ(20, shown.top);
    } else {
      EXPECT_NEAR(c.centre.x, shownAt.x, 1);
      EXPECT_NEAR(c.centre.y, shownAt.y, 1);
    }
  }
}

// A question asked from a window comes up over it (a progress window's
// question no longer hides it at the corner), mid-screen without an owner
// that can be seen, and whole on the screen.
TEST_F(DialogTest, MessageBoxComesUpOverItsOwner) {
  CWnd progress, corner;
  ASSERT_TRUE(progress.CreateEx(0, nullptr, "progress", WS_POPUP | WS_CAPTION | WS_VISIBLE, 500, 300, 400, 200, nullptr,
                                nullptr));
  ASSERT_TRUE(corner.CreateEx(0, nullptr, "corner", WS_POPUP | WS_CAPTION | WS_VISIBLE, -20, -10, 120, 60, nullptr,
                              nullptr));
  const POINT screenCentre{::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2};
  auto ask = [](HWND owner) {
    RECT box{};
    bftest::Script script;
    script.OnMessageBox("MfcWndTest", [&](HWND hBox) {
      ::GetWindowRect(hBox, &box);
      bftest::Click(hBox, IDNO);
    });
    EXPECT_EQ(IDNO, ::MessageBox(owner, "上書きしますか?", "MfcWndTest", MB_YESNO | MB_ICONQUESTION));
    return box;
  };
  RECT box = ask(progress.m_hWnd);
  // progress spans 500..900 across and 300..500 down, so the box is centred at (700, 400).
  EXPECT_NEAR(700, (box.left + box.right) / 2, 1);
  EXPECT_NEAR(400, (box.top + box.bottom) / 2, 1);
  box = ask(nullptr);
  EXPECT_NEAR(screenCentre.x, (box.left + box.right) / 2, 1);
  EXPECT_NEAR(screenCentre.y, (box.top + box.bottom) / 2, 1);
  box = ask(corner.m_hWnd);
  // The corner window lies partly off screen, so the box is pushed back until its top-left sits at
  // the screen origin.
  EXPECT_EQ(0, box.left);
  EXPECT_EQ(0, box.top);
  progress.ShowWindow(SW_HIDE);
  // With its owner hidden, the box is centred on the screen, as it is with no owner.
  box = ask(progress.m_hWnd);
  EXPECT_NEAR(screenCentre.x, (box.left + box.right) / 2, 1);
}

TEST_F(DialogTest, PreTranslateMessageSeesKeysBeforeTheDialogManager) {
  CExchangeDlg dlg;
  dlg.m_bSwallowEnter = true;
  bftest::Script script;
  script.OnDialog("データ交換", [&](HWND) {
    // Enter is swallowed by PreTranslateMessage, so OnOK never runs and only the OnCancel from
    // Escape is logged.
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_log.Take(), (std::vector<std::string>{"OnInitDialog", "OnCancel"}));
}

// A control's object sees the messages for it before its dialog does, as
// the program's buttons need for their tooltips.
class CWatchingButton : public CButton {
public:
  CallLog* m_pLog = nullptr;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // Ordinary messages pass on untouched; only WM_APP and above are logged.
    if (pMsg->message < WM_APP) return FALSE;
    m_pLog->Add("button %x", pMsg->message - WM_APP);
    // Returning TRUE for WM_APP + 1 stops it before the dialog sees it, while WM_APP + 2 carries
    // on upward.
    return pMsg->message == WM_APP + 1;
  }
};

class CWatchingDlg : public CExchangeDlg {
public:
  CWatchingButton m_ok;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // Only the two test messages are logged, so other traffic does not disturb the expected
    // sequence.
    if (pMsg->message >= WM_APP && pMsg->message < WM_APP + 3) m_log.Add("dialog %x", pMsg->message - WM_APP);
    return CExchangeDlg::PreTranslateMessage(pMsg);
  }

protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CExchangeDlg::DoDataExchange(pDX);
    // Subclassing OK into m_ok is what puts the button's object on the PreTranslateMessage path.
    DDX_Control(pDX, IDOK, m_ok);
  }
};

TEST_F(DialogTest, PreTranslateMessageRunsFromTheControlUpToItsDialog) {
  CWatchingDlg dlg;
  dlg.m_ok.m_pLog = &dlg.m_log;
  bftest::Script script;
  script.OnDialog(bftest::Target(), [&](HWND hDlg) {
    HWND hOk = ::GetDlgItem(hDlg, IDOK);
    ::PostMessage(hOk, WM_APP + 1, 0, 0);  // the button keeps this one
    ::PostMessage(hOk, WM_APP + 2, 0, 0);  // and passes this one on
    ::PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // "button 1" has no matching dialog entry, which shows it was consumed; "button 2" reaches both.
  EXPECT_EQ(dlg.m_log.Take(),
            (std::vector<std::string>{"OnInitDialog", "button 1", "button 2", "dialog 2", "OnCancel"}));
}

TEST_F(DialogTest, RefusedOkKeepsTheModalDialogOpen) {
  CExchangeDlg dlg;
  int attempts = 0;
  // 5000 is above 1024, so the first OK is refused.
  dlg.m_onInit = [](CExchangeDlg* p) { p->SetDlgItemText(IDC_NUMBER, "5000"); };
  bftest::Script script;
  script.OnDialog(bftest::Target(), [&](HWND hDlg) {
    // Enter runs OnOK, whose exchange fails, so the dialog stays open and shows its box. The timer
    // then enters a valid value and sends OK again.
    PressKey(VK_RETURN);
    // The refusal's message box is answered by the script; then the fixed
    // entry goes through.
    ::SetTimer(hDlg, 99, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(h, id);
      ::SetDlgItemText(h, IDC_NUMBER, "50");
      ::PostMessage(h, WM_COMMAND, IDOK, 0);
    });
    // The callback fires once, because the dialog is shown once despite the two OK attempts.
    attempts++;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nNumber, 50);
  // The two OnOK entries are the refused attempt and the accepted one.
  EXPECT_EQ(dlg.m_log.Take(), (std::vector<std::string>{"OnInitDialog", "OnOK", "OnOK"}));
  EXPECT_EQ(script.MessageBoxes().size(), 1u);
  EXPECT_EQ(attempts, 1);
}

TEST_F(DialogTest, UnattendedModalDialogIsCancelled) {
  CExchangeDlg dlg;
  // Nothing answers this dialog, yet the run still ends with IDCANCEL and OnCancel is logged.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_log.Take(), (std::vector<std::string>{"OnInitDialog", "OnCancel"}));
}

// The dialog manager's own EndDialog, called on the dialog without the
// framework (an unattended dialog that ignored its cancel, a script), ends
// the loop too; its result stays with the dialog manager, so it counts as a
// cancel.
TEST_F(DialogTest, DialogManagersEndDialogEndsTheLoopAsACancel) {
  {
    CExchangeDlg dlg;
    dlg.m_bIgnoreCancel = true;
    // OnCancel refuses to close the dialog, yet DoModal still returns IDCANCEL and the window is
    // gone.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
  {
    CExchangeDlg dlg;
    bftest::Script script;
    script.OnDialog(bftest::Target(), [](HWND hDlg) {
      ::SetTimer(hDlg, 98, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(h, id);
        ::EndDialog(h, IDRETRY);
      });
    });
    // The IDRETRY passed to the raw EndDialog is not passed on; DoModal reports IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
}

TEST_F(DialogTest, EndDialogInOnInitDialogEndsBeforeTheDialogShows) {
  CExchangeDlg dlg;
  // EndDialog is called before the dialog is shown.
  dlg.m_onInit = [](CExchangeDlg* p) { p->EndDialog(IDABORT); };
  bftest::Script script;
  script.OnDialog(bftest::Target(), [](HWND) {});
  EXPECT_EQ(dlg.DoModal(), IDABORT);
  // A pending count of 1 means the registered callback never ran.
  EXPECT_EQ(script.Pending(), 1u) << "the dialog never showed";
}

TEST_F(DialogTest, AnotherThreadsSendIsHandledInsideTheModalLoop) {
  CExchangeDlg dlg;
  std::thread worker;
  bftest::Script script;
  script.OnDialog(bftest::Target(),
                  [&](HWND hDlg) { worker = std::thread([hDlg] { ::SendMessage(hDlg, kAsk, IDYES, 0); }); });
  EXPECT_EQ(dlg.DoModal(), IDYES);
  // The join comes after DoModal; by then OnAsk has replied, so the send has returned.
  worker.join();
  EXPECT_EQ(dlg.m_log.Take(), (std::vector<std::string>{"OnInitDialog", "OnAsk"}));
}

TEST_F(DialogTest, UnhandledMenuCommandReachesTheApplication) {
  CExchangeDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_EXCHANGE));
  // The counter records ID_HELP commands that reach the test application, so one extra command
  // raises it by exactly 1.
  int before = g_appHelpCommands;
  dlg.SendMessage(WM_COMMAND, ID_HELP, 0);
  EXPECT_EQ(g_appHelpCommands, before + 1);
}

// A page made from its run-time class, as the settings dialog makes its pages.
class CPageDlg : public CDialog {
  // DECLARE_DYNCREATE lets CreateObject make the page with no template; the template id is given
  // later to Create.
  DECLARE_DYNCREATE(CPageDlg)
};
IMPLEMENT_DYNCREATE(CPageDlg, CDialog)

TEST_F(DialogTest, ChildDialogFromItsRuntimeClassLivesInsideItsParent) {
  CExchangeDlg parent;
  ASSERT_TRUE(parent.Create(IDD_EXCHANGE));
  // CreateObject returns a CObject*, which is cast to the dialog base because the class is known.
  auto* pPage = static_cast<CDialog*>(RUNTIME_CLASS(CPageDlg)->CreateObject());
  ASSERT_NE(pPage, nullptr);
  ASSERT_TRUE(pPage->Create(IDD_CHILD_PAGE, &parent));
  EXPECT_TRUE(::IsChild(parent.m_hWnd, pPage->m_hWnd));
  EXPECT_EQ(pPage->GetParent(), &parent);
  EXPECT_NE(pPage->GetDlgItem(IDC_OTHER), nullptr);
  // The window is destroyed before the C++ object is deleted.
  pPage->DestroyWindow();
  delete pPage;
}

TEST_F(DialogTest, AfxMessageBoxNamesTheApplicationAndPicksTheIcon) {
  struct Case {
    UINT type;
    UINT shown;
  };
  // When no icon is asked for, OK types get the exclamation, yes/no types get the question,
  // retry/cancel gets none, and an explicit icon is kept.
  const Case cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},    {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO, MB_YESNO | MB_ICONQUESTION}, {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
      {MB_RETRYCANCEL, MB_RETRYCANCEL},       {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
  };
  bftest::Script script;
  // Every box with this caption is answered IDNO, however many appear.
  script.AnswerMessageBox("MfcWndTest", IDNO, bftest::Repeat::Always);
  mfctest::g_appBoxes.clear();
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(AfxMessageBox("本文", c.type), IDNO);
    char box[64];
    snprintf(box, sizeof(box), "MfcWndTest|本文|%x", c.shown);
    expected.push_back(box);
  }
  // The string-resource form loads the prompt, and MB_YESNO gains MB_ICONQUESTION, which gives the
  // type 24.
  EXPECT_EQ(AfxMessageBox(IDS_PROMPT, MB_YESNO), IDNO);
  expected.push_back("MfcWndTest|保存しますか?|24");
  EXPECT_EQ(Boxes(script), expected);
  // Each went through the application's DoMessageBox, with the type as asked.
  ASSERT_EQ(mfctest::g_appBoxes.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(mfctest::g_appBoxes[i].first, "本文");
    // The application's DoMessageBox receives the type as the caller passed it, without the added
    // icon.
    EXPECT_EQ(mfctest::g_appBoxes[i].second, cases[i].type);
  }
  EXPECT_EQ(mfctest::g_appBoxes.back().first, "保存しますか?");
  mfctest::g_appBoxes.clear();
}

// ---------------------------------------------------------------------------
// A user-interface thread that runs its own modal dialog, which counts timer
// ticks into a static and ends itself.

class CTimerDlg : public CDialog {
public:
  // The parent may be null; OnTimer only checks the owner when one is given.
  explicit CTimerDlg(CWnd* pParent) : CDialog(IDD_TIMER, pParent) {}
  int m_nTicks = 0;
  bool m_bOwnerDisabled = false;
  CString m_strShown;  // the static's text at the last tick

protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Timer id 1 fires every 10 ms; OnTimer ignores any other id.
    SetTimer(1, 10, nullptr);
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != 1) return;
    // The count is shown as unsigned text. At the fifth tick the text is read back, the timer is
    // stopped and the dialog ends.
    SetDlgItemInt(IDC_COUNT, ++m_nTicks, FALSE);
    // The owner's state is recorded at each tick, so the kept value comes from the fifth tick,
    // while the dialog is still running.
    if (m_pParentWnd) m_bOwnerDisabled = !::IsWindowEnabled(m_pParentWnd->m_hWnd);
    if (m_nTicks == 5) {
      GetDlgItemText(IDC_COUNT, m_strShown);
      KillTimer(1);
      EndDialog(IDOK);
    }
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

struct DialogThreadResult {
  // Results are copied out of InitInstance so that the test thread can read them after the worker
  // thread has ended.
  INT_PTR result = 0;
  CString text;
  bool ownerDisabled = false;
} g_dialogThread;
// The owner's handle is passed through a global, because InitInstance takes no arguments.
HWND g_hWndDialogOwner = nullptr;

class CDialogThread : public CWinThread {
  DECLARE_DYNCREATE(CDialogThread)
public:
  BOOL InitInstance() override {
    CTimerDlg dlg(CWnd::FromHandle(g_hWndDialogOwner));
    // The dialog is the thread's main window while DoModal runs.
    m_pMainWnd = &dlg;
    g_dialogThread.result = dlg.DoModal();
    g_dialogThread.ownerDisabled = dlg.m_bOwnerDisabled;
    g_dialogThread.text = dlg.m_strShown;
    // Returning FALSE from InitInstance ends the thread without entering a message loop.
    return FALSE;
  }
};
IMPLEMENT_DYNCREATE(CDialogThread, CWinThread)

TEST_F(DialogTest, UserInterfaceThreadRunsItsOwnModalDialogAndEndsByItself) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  g_hWndDialogOwner = owner.m_hWnd;
  g_dialogThread = DialogThreadResult();
  int shown = 0;
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(IDD_TIMER), [&](HWND) { shown++; });  // the dialog ends itself
  // The thread is created suspended so that m_bAutoDelete can be cleared before it could end and
  // delete itself.
  CWinThread* pThread = AfxBeginThread(RUNTIME_CLASS(CDialogThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(pThread, nullptr);
  // Keeping the object lets the test read m_hThread and delete the object itself.
  pThread->m_bAutoDelete = FALSE;
  pThread->ResumeThread();
  // The owner belongs to this thread: disabling it from the dialog's thread
  // needs this thread to take messages meanwhile.
  ASSERT_TRUE(bftest::WaitUntil([&] { return ::WaitForSingleObject(pThread->m_hThread, 0) == WAIT_OBJECT_0; }));
  EXPECT_EQ(g_dialogThread.result, IDOK);
  // "5" is the static's text at the fifth tick.
  EXPECT_EQ(g_dialogThread.text, "5");
  EXPECT_TRUE(g_dialogThread.ownerDisabled);
  EXPECT_TRUE(owner.IsWindowEnabled());
  // The dialog was shown once, on the worker thread, and the script saw it.
  EXPECT_EQ(shown, 1);
  delete pThread;
}

}  // namespace
