#include "window/ButtonBars.h"

#include <iterator>

#include "window/MainMessages.h"
#include "resource.h"

namespace {

const BarButton kFolderBar[] = {
    {IDC_GO_DESKTOP, "ﾃﾞｽｸﾄｯﾌﾟに移動", WM_GO_DESKTOP},
    {IDC_GO_MYDOCUMENTS, "ﾏｲ ﾄﾞｷｭﾒﾝﾄに移動", WM_GO_MYDOCUMENTS},
    {IDC_GO_UP, "1つ上の階層に移動", WM_GO_UP},
    {IDC_GO_OUTPUT, "出力先に移動", WM_GO_OUTPUT},
    {IDC_GO_BACK, "UnDo(一つ前のﾌｫﾙﾀﾞに戻る)", WM_GO_BACK},
    {IDC_GO_FORWARD, "ReDo(UnDoのやり直し)", WM_GO_FORWARD},
    {IDC_GO_RELOAD, "現在のﾌｫﾙﾀﾞをﾘﾛｰﾄﾞ", WM_RELOAD_FOLDER},
    {IDC_GO_PROGRAMFILES, "ﾌﾟﾛｸﾞﾗﾑ ﾌｫﾙﾀﾞに移動", WM_GO_PROGRAMFILES},
    {IDC_GO_WINDOWS, "Windows ﾌｫﾙﾀﾞに移動", WM_GO_WINDOWS},
    {IDC_GO_SYSTEM, "ｼｽﾃﾑ ﾌｫﾙﾀﾞに移動", WM_GO_SYSTEM},
    {IDC_GO_FAVORITES, "お気に入り ﾌｫﾙﾀﾞに移動", WM_GO_FAVORITES},
    {IDC_GO_SENDTO, "送る ﾌｫﾙﾀﾞに移動", WM_GO_SENDTO},
    {IDC_GO_STARTMENU, "ｽﾀｰﾄﾒﾆｭｰに移動", WM_GO_STARTMENU},
};

const BarButton kViewBar[] = {
    {IDC_SORT_NAME, "ﾌｧｲﾙ名順にｿｰﾄ", WM_SORT_NAME},
    {IDC_SORT_EXT, "拡張子順にｿｰﾄ", WM_SORT_EXT},
    {IDC_SORT_SIZE, "ｻｲｽﾞ順にｿｰﾄ", WM_SORT_SIZE},
    {IDC_SORT_DATE, "更新日順にｿｰﾄ", WM_SORT_DATE},
    {IDC_SORT_RANDOM, "ﾌｧｲﾙをﾗﾝﾀﾞﾑに並び替え", WM_SORT_RANDOM},
    {IDC_FILTER_ALL, "全てのﾌｧｲﾙの表示", WM_FILTER_ALL, TRUE},
    {IDC_FILTER_ARCHIVE, "圧縮ﾌｧｲﾙの表示", WM_FILTER_ARCHIVE, TRUE},
    {IDC_FILTER_IMAGE, "画像ﾌｧｲﾙの表示", WM_FILTER_IMAGE, TRUE},
    {IDC_FILTER_TEXT, "ﾃｷｽﾄ ﾌｧｲﾙの表示", WM_FILTER_TEXT, TRUE},
    {IDC_FILTER_USER1, "ﾕｰｻﾞ定義1の表示", WM_FILTER_USER1, TRUE},
    {IDC_FILTER_MOVIE, "動画ﾌｧｲﾙの表示", WM_FILTER_MOVIE, TRUE},
    {IDC_FILTER_MUSIC, "ｻｳﾝﾄﾞ ﾌｧｲﾙの表示", WM_FILTER_MUSIC, TRUE},
    {IDC_FILTER_EXE, "実行ﾌｧｲﾙの表示", WM_FILTER_EXE, TRUE},
    {IDC_FILTER_USER2, "ﾕｰｻﾞ定義2の表示", WM_FILTER_USER2, TRUE},
    {IDC_FILTER_USER3, "ﾕｰｻﾞ定義3の表示", WM_FILTER_USER3, TRUE},
};

const BarButton kWindowBar[] = {
    {IDC_WB_TRAY, "ﾀｽｸﾄﾚｲに移動", WM_GOTO_TRAY},
    {IDC_WB_VIEWSPLIT_LEFT, "上ｽﾌﾟﾘｯﾀ左ｼﾌﾄ", WM_VIEWSPLIT_LEFT},
    {IDC_WB_VIEWSPLIT_RESET, "上ｽﾌﾟﾘｯﾀ中央ｼﾌﾄ", WM_VIEWSPLIT_RESET},
    {IDC_WB_VIEWSPLIT_RIGHT, "上ｽﾌﾟﾘｯﾀ右ｼﾌﾄ", WM_VIEWSPLIT_RIGHT},
    {IDC_WB_LISTSPLIT_LEFT, "下ｽﾌﾟﾘｯﾀ左ｼﾌﾄ", WM_LISTSPLIT_LEFT},
    {IDC_WB_LISTSPLIT_RESET, "下ｽﾌﾟﾘｯﾀ中央ｼﾌﾄ", WM_LISTSPLIT_RESET},
    {IDC_WB_LISTSPLIT_RIGHT, "下ｽﾌﾟﾘｯﾀ右ｼﾌﾄ", WM_LISTSPLIT_RIGHT},
    {IDC_WB_BOTHSPLIT_LEFT, "両ｽﾌﾟﾘｯﾀ左ｼﾌﾄ", WM_BOTHSPLIT_LEFT},
    {IDC_WB_BOTHSPLIT_RESET, "両ｽﾌﾟﾘｯﾀ中央ｼﾌﾄ", WM_BOTHSPLIT_RESET},
    {IDC_WB_BOTHSPLIT_RIGHT, "両ｽﾌﾟﾘｯﾀ右ｼﾌﾄ", WM_BOTHSPLIT_RIGHT},
    {IDC_WB_LISTSTYLE_SWITCH, "ｳｨﾝﾄﾞｳ切り替え", WM_LISTSTYLE_SWITCH},
    {IDC_WB_LISTSTYLE_SHIFT, "ｳｨﾝﾄﾞｳ切り替え→ｼﾌﾄ", WM_LISTSTYLE_SHIFT},
    {IDC_WB_ZOOM, "Zoom", WM_ZOOM_VIEW},
    {IDC_WB_LISTSTYLE_ZOOM, "ｳｨﾝﾄﾞｳ切り替え→Zoom", WM_LISTSTYLE_ZOOM},
    {IDC_WB_BINARY_VIEW, "簡易ﾀﾞﾝﾊﾟｰ", WM_BINARY_VIEW, TRUE},
    {IDC_WB_TOGGLE_PANES, "ﾌｧｲﾗｰｽﾀｲﾙの切り替え", WM_TOGGLE_PANES},
    {IDC_WB_UNUSED, "Under Construction...", 0, TRUE},
};

}  // namespace

CButtonBarDlg::CButtonBarDlg(UINT nIDTemplate, const BarButton* pButtons, int nButtons, BOOL bPushResets)
    : CDialog(nIDTemplate, NULL), m_pTable(pButtons), m_nButtons(nButtons), m_bPushResets(bPushResets) {}

CShadeButton* CButtonBarDlg::Button(UINT nId) {
  for (int i = 0; i < m_nButtons; i++)
    if (m_pTable[i].nId == nId) return &m_buttons[i];
  return NULL;
}

void CButtonBarDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (int i = 0; i < m_nButtons; i++) DDX_Control(pDX, m_pTable[i].nId, m_buttons[i]);
}

BOOL CButtonBarDlg::PreTranslateMessage(MSG* pMsg) {
  // A bar is part of the main window: Enter and Escape neither close it nor
  // press a button.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CButtonBarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < m_nButtons; i++) {
    m_buttons[i].SetShade(CShadeButton::kShadeBump, 8, 20, 5, RGB(0x37, 0x37, 0xFF));
    m_buttons[i].SetTooltipText(m_pTable[i].pszTooltip, TRUE);
  }
  return TRUE;
}

BOOL CButtonBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const UINT nId = LOWORD(wParam);
    for (int i = 0; i < m_nButtons; i++) {
      if (m_pTable[i].nId != nId) continue;
      if (m_pTable[i].nMessage != 0) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != NULL) pMain->SendMessage(m_pTable[i].nMessage, 0, 0);
      }
      // An owner-drawn push button must not stay pressed after its work.
      if (m_bPushResets && !m_pTable[i].bCheckBox) m_buttons[i].SetCheck(0);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

CFolderBarDlg::CFolderBarDlg() : CButtonBarDlg(IDD, kFolderBar, static_cast<int>(std::size(kFolderBar)), TRUE) {}

void CFolderBarDlg::DoDataExchange(CDataExchange* pDX) {
  CButtonBarDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DRIVE_COMBO, m_driveCombo);
}

BOOL CFolderBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_DRIVE_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL) pMain->SendMessage(WM_DRIVE_SELECTED, 0, 0);
    return TRUE;
  }
  return CButtonBarDlg::OnCommand(wParam, lParam);
}

CViewBarDlg::CViewBarDlg() : CButtonBarDlg(IDD, kViewBar, static_cast<int>(std::size(kViewBar)), TRUE) {}

CWindowBarDlg::CWindowBarDlg() : CButtonBarDlg(IDD, kWindowBar, static_cast<int>(std::size(kWindowBar)), FALSE) {}

void CWindowBarDlg::EnableButtons(BOOL bEnable) {
  static const UINT kLayoutButtons[] = {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH, IDC_WB_VIEWSPLIT_LEFT,
                                        IDC_WB_VIEWSPLIT_RESET, IDC_WB_VIEWSPLIT_RIGHT,  IDC_WB_LISTSPLIT_LEFT,
                                        IDC_WB_LISTSPLIT_RESET, IDC_WB_LISTSPLIT_RIGHT,  IDC_WB_BOTHSPLIT_LEFT,
                                        IDC_WB_BOTHSPLIT_RESET, IDC_WB_BOTHSPLIT_RIGHT,  IDC_WB_TOGGLE_PANES};
  for (UINT id : kLayoutButtons) {
    CWnd* pButton = GetDlgItem(id);
    if (pButton != NULL) pButton->EnableWindow(bEnable);
  }
}
