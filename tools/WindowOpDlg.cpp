/*
 * Collects other programs' top-level windows in one EnumWindows walk, then either acts on all of
 * them at once or lists them with icons so the user can pick some. The walk fills shared static
 * arrays of handles and titles. FinishRows turns the titles into rows that start with a
 * zero-padded index, BuildIconList gathers icons in window order, and Apply turns a mode into
 * close, minimise or restore. ResetList must come before each walk and FreeList ends it, so the
 * whole program has one collection at a time.
 */
#include "WindowOpDlg.h"

#include <new>

#include "UiText.h"
#include "resource.h"

// 0 selects no action: ApplyToAll acts only for 1 to 3, and Apply's switch has no case for 0,
// since (0 - 1) % 3 is -1.
short WindowOpMode = 0;

CArray<HWND, HWND> CWindowOpDlg::s_windows;
CStringArray CWindowOpDlg::s_titles;
CStringList CWindowOpDlg::s_rows(10);
CImageList CWindowOpDlg::s_icons;
HWND CWindowOpDlg::s_hLastAccepted = NULL;
int CWindowOpDlg::s_nRowCounter = 0;
int CWindowOpDlg::s_nIndexWidth = 2;

namespace {


// A top-level window as the walk weighs it: the window itself and, once its
// owner stands in for it, that owner's class and title.
struct Candidate {
  HWND hWnd;
  HWND hMainWnd;
  CString strClass;
  CString strTitle;
};

struct SkipRule {
  const char* pszWhy;
  // Returns true when the candidate is to be left out.
  bool (*pfnSkips)(const Candidate& c);
};

// Weighed on the window the walk meets.
const SkipRule kWindowRules[] = {
    {"the main window", [](const Candidate& c) -> bool { return c.hWnd == c.hMainWnd; }},
    {"hidden", [](const Candidate& c) -> bool { return !::IsWindowVisible(c.hWnd); }},
    {"disabled under a modal dialog", [](const Candidate& c) -> bool { return !::IsWindowEnabled(c.hWnd); }},
    {"one of the program's own dialogs", [](const Candidate& c) -> bool { return ::GetWindow(c.hWnd, GW_OWNER) == c.hMainWnd; }},
};

// Weighed on the window that stands for it (its owner, when it has one).
const SkipRule kStandInRules[] = {
    {"the desktop", [](const Candidate& c) -> bool { return c.strClass == "Progman"; }},
    {"the task bar", [](const Candidate& c) -> bool { return c.strClass == "Shell_TrayWnd"; }},
    {"without a title", [](const Candidate& c) -> bool { return c.strTitle.IsEmpty(); }},
};

template <size_t N>
BOOL Skips(const SkipRule (&rules)[N], const Candidate& c) {
  for (const SkipRule& r : rules)
    if (r.pfnSkips(c)) return TRUE;
  return FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWindowOpDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWindowOpDlg::CWindowOpDlg(CWnd* pParent) : CDialog(IDD, pParent), m_hMainWnd(pParent != NULL ? pParent->GetSafeHwnd() : NULL) {}

void CWindowOpDlg::ResetList() {
  FreeList();
  s_hLastAccepted = NULL;
  s_nRowCounter = 0;
  s_nIndexWidth = 2;
}

void CWindowOpDlg::FreeList() {
  s_windows.RemoveAll();
  s_titles.RemoveAll();
  s_rows.RemoveAll();
  if (s_icons.GetSafeHandle() != NULL) s_icons.DeleteImageList();
}

BOOL CALLBACK CWindowOpDlg::WindowEnumProc(HWND hWnd, LPARAM lParam) {
  // The main window comes through lParam, from m_hMainWnd or ApplyToAll's argument.
  Candidate c = {hWnd, reinterpret_cast<HWND>(lParam), CString(), CString()};
  if (Skips(kWindowRules, c)) return TRUE;
  // A program's owned window counts as the program's main window, once for a
  // run of them.
  if (HWND hOwner = ::GetWindow(hWnd, GW_OWNER)) c.hWnd = hOwner;
  if (c.hWnd == s_hLastAccepted) return TRUE;
  s_hLastAccepted = c.hWnd;
  char buffer[1024] = {};
  ::GetClassName(c.hWnd, buffer, sizeof buffer);
  c.strClass = buffer;
  buffer[0] = '\0';
  ::GetWindowText(c.hWnd, buffer, sizeof buffer);
  c.strTitle = buffer;
  if (Skips(kStandInRules, c)) return TRUE;
  s_windows.Add(c.hWnd);
  s_titles.Add(c.strTitle);
  s_nRowCounter++;
  // TRUE keeps EnumWindows going through every remaining window.
  return TRUE;
}

void CWindowOpDlg::FinishRows() {
  // Two digits hold the first hundred rows; more rows widen every row's
  // index alike, so the list still finds each title.
  s_nIndexWidth = 2;
  // With 100 rows, n starts at 99 and the width stays 2. With 150 rows, n is 149, so the width
  // becomes 3 and n drops to 14. With 1001 rows, n is 1000 and then 100, so the width becomes 4
  // for index 1000.
  for (int n = s_nRowCounter - 1; n >= 100; n /= 10) s_nIndexWidth++;
  s_rows.RemoveAll();
  for (int i = 0; i < s_titles.GetSize(); i++) {
    CString strRow;
    // With width 3, row 7 titled "Editor" becomes "007Editor".
    strRow.Format("%0*d%s", s_nIndexWidth, i, static_cast<LPCTSTR>(s_titles[i]));
    s_rows.AddTail(strRow);
  }
}

void CWindowOpDlg::Apply(HWND hWnd, short nMode) {
  // Modes 1 and 4 close, 2 and 5 minimise, 3 and 6 restore. Close is posted as SC_CLOSE so the
  // target program can still ask the user, and the call does not wait.
  switch ((nMode - 1) % 3) {
    case 0: ::PostMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case 1: ::ShowWindow(hWnd, SW_MINIMIZE); break;
    case 2: ::ShowWindow(hWnd, SW_RESTORE); break;
  }
}

void CWindowOpDlg::ApplyToAll(HWND hMainWnd) {
  ResetList();
  ::EnumWindows(WindowEnumProc, reinterpret_cast<LPARAM>(hMainWnd));
  if (WindowOpMode >= 1 && WindowOpMode <= 3)
    for (int i = 0; i < s_windows.GetSize(); i++) Apply(s_windows[i], WindowOpMode);
  // No list is shown here, so the collection is dropped at once.
  FreeList();
}

void CWindowOpDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WINDOWOP_LIST, m_list);
}

BOOL CWindowOpDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ResetList();
  ::EnumWindows(WindowEnumProc, reinterpret_cast<LPARAM>(m_hMainWnd));
  FinishRows();
  BuildIconList();
  m_list.SetImageList(&s_icons);
  m_list.SetIndexWidth(s_nIndexWidth);
  for (POSITION pos = s_rows.GetHeadPosition(); pos != NULL;) m_list.AddString(s_rows.GetNext(pos));
  // Every row starts selected, so OK acts on all listed windows unless the user deselects some.
  if (m_list.GetCount() > 0) m_list.SelItemRange(TRUE, 0, m_list.GetCount() - 1);
  m_tips.Create(this, FALSE);
  m_tips.Add(IDOK, UiText(IDS_WINDOWOP_TIP_OK));
  m_tips.Add(IDCANCEL, UiText(IDS_WINDOWOP_TIP_CANCEL));
  CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
  return TRUE;
}

void CWindowOpDlg::BuildIconList() {
  s_icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, s_windows.GetSize(), 10);
  for (int i = 0; i < s_windows.GetSize(); i++) {
    HICON hIcon = reinterpret_cast<HICON>(::GetClassLongPtr(s_windows[i], GCLP_HICONSM));
    if (hIcon == NULL) hIcon = reinterpret_cast<HICON>(::SendMessage(s_windows[i], WM_GETICON, ICON_SMALL, 0));
    if (hIcon != NULL) {
      s_icons.Add(hIcon);
    } else if (m_pFallbackImages != NULL && m_pFallbackImages->GetSafeHandle() != NULL) {
      // ExtractIcon makes a new icon; the image list keeps its own copy, so this one is destroyed
      // after Add.
      HICON hFallback = m_pFallbackImages->ExtractIcon(m_nFallbackImage);
      s_icons.Add(hFallback);
      if (hFallback != NULL) ::DestroyIcon(hFallback);
    }
  }
}

void CWindowOpDlg::ApplyToSelected() {
  const int nCount = m_list.GetSelCount();
  if (s_windows.GetSize() == 0 || nCount <= 0) return;
  int* pRows = new (std::nothrow) int[nCount];
  if (pRows == NULL) {
    AfxMessageBox(IDS_WINDOWOP_NO_MEMORY);
    return;
  }
  // Row numbers index s_windows directly, because rows were added in walk order; the range check
  // guards against rows beyond the array.
  const int nGot = m_list.GetSelItems(nCount, pRows);
  for (int i = 0; i < nGot; i++)
    if (pRows[i] >= 0 && pRows[i] < s_windows.GetSize()) Apply(s_windows[pRows[i]], WindowOpMode);
  delete[] pRows;
}

void CWindowOpDlg::OnOK() {
  ApplyToSelected();
  CDialog::OnOK();
}

BOOL CWindowOpDlg::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CWindowOpDlg::OnDestroy() {
  // The list box points at s_icons, so the shared collection is freed only as the dialog goes
  // away.
  FreeList();
  CDialog::OnDestroy();
}
