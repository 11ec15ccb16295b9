// The main window's start-up: from the empty dialog to the working filer.
#include <commctrl.h>
#include <shellapi.h>

#include <iterator>

#include "BrineFarrowApp.h"
#include "ExternalArchiver.h"
#include "Files.h"
#include "PathNames.h"
#include "ProgressDlg.h"
#include "panes/FileFilter.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "splashscreenex.h"
#include "UiText.h"

namespace {

// The two start-up failures; the second ID goes to the UINT overload of AfxMessageBox, which loads
// the string resource itself.
const UINT kVersionUnreadable = IDS_FILER_OS_VERSION_FAILED;
const UINT kVersionUnsupported = IDS_FILER_OS_UNSUPPORTED;

// Opening with read and write sharing lets a file another program holds open for writing still
// count. The handle is closed at once; a missing, locked or denied path, or a folder, gives FALSE.
BOOL IsReadableFile(const CString& strPath) {
  HANDLE h = ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  ::CloseHandle(h);
  return TRUE;
}

// Pairs a button's control ID with its image number in m_imageList.
struct ButtonImage {
  UINT nId;
  int nImage;  // -1: the closed folder of the folder icons
};

// The largest number in these tables is 103, inside the 126 images BuildImageLists always
// provides.
const ButtonImage kViewBarImages[] = {
    {IDC_FILTER_ARCHIVE, 58}, {IDC_FILTER_IMAGE, 79}, {IDC_FILTER_TEXT, 59}, {IDC_FILTER_MOVIE, 80},
    {IDC_FILTER_MUSIC, 81},   {IDC_FILTER_EXE, 82},   {IDC_FILTER_USER1, 9}, {IDC_FILTER_USER2, 10},
    {IDC_FILTER_USER3, 11},   {IDC_FILTER_ALL, 40},   {IDC_SORT_RANDOM, 27},
};
const ButtonImage kFolderBarImages[] = {
    {IDC_GO_OUTPUT, 61},       {IDC_GO_RELOAD, 103},  {IDC_GO_BACK, 23},   {IDC_GO_FORWARD, 24},
    {IDC_GO_UP, 39},           {IDC_GO_DESKTOP, 84},  {IDC_GO_MYDOCUMENTS, 85},
    {IDC_GO_PROGRAMFILES, 90}, {IDC_GO_WINDOWS, 101}, {IDC_GO_SYSTEM, 102}, {IDC_GO_FAVORITES, 94},
    {IDC_GO_SENDTO, 99},       {IDC_GO_STARTMENU, -1},
};
const ButtonImage kWindowBarImages[] = {
    {IDC_WB_VIEWSPLIT_LEFT, 14},  {IDC_WB_VIEWSPLIT_RESET, 19},  {IDC_WB_VIEWSPLIT_RIGHT, 15},
    {IDC_WB_LISTSPLIT_LEFT, 16},  {IDC_WB_LISTSPLIT_RESET, 20},  {IDC_WB_LISTSPLIT_RIGHT, 17},
    {IDC_WB_BOTHSPLIT_LEFT, 12},  {IDC_WB_BOTHSPLIT_RESET, 18},  {IDC_WB_BOTHSPLIT_RIGHT, 13},
    {IDC_WB_BINARY_VIEW, 64},     {IDC_WB_TRAY, 25},             {IDC_WB_ZOOM, 65},
    {IDC_WB_LISTSTYLE_ZOOM, 67},  {IDC_WB_TOGGLE_PANES, 78},
};

// The work folder goes also when the program ends without closing the window
// (a stop, an end signal, the display lost).
void RemoveWorkFolderAtEnd() {
  // MoveWorkFolder registers this only for a folder it made itself; an empty path removes nothing.
  if (theApp.m_szWorkFolder[0] != '\0') DeleteFolderTree(theApp.m_szWorkFolder);
}

// A button the bar lacks or has not yet created is skipped; a negative number takes image 0 of the
// folder list instead of the main list.
void SetButtonImages(CButtonBarDlg& bar, const ButtonImage* pImages, size_t nCount, CImageList& images,
                     CImageList& folders) {
  for (size_t i = 0; i < nCount; i++) {
    CShadeButton* pButton = bar.Button(pImages[i].nId);
    if (pButton == NULL || pButton->m_hWnd == NULL) continue;
    pButton->SetIcon(pImages[i].nImage < 0 ? folders.ExtractIcon(0) : images.ExtractIcon(pImages[i].nImage));
  }
}

}  // namespace

// The system strip's images are numbered after the main strip's; the grey RGB(196,196,196) is the
// transparent mask colour of both.
void CMainFilerDlg::BuildImageLists() {
  m_imageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 126, 0);
  for (UINT id : {IDB_MAIN_IMAGES, IDB_SYSTEM_IMAGES}) {
    CBitmap strip;
    if (strip.LoadBitmap(id)) m_imageList.Add(&strip, RGB(196, 196, 196));
  }
  // Every later use counts on the image numbers: a strip that could not be
  // read leaves blank images in its place.
  HICON hBlank = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
  // The padding loop stops if an Add fails, so it cannot spin forever.
  while (m_imageList.GetImageCount() < 126)
    if (m_imageList.Add(hBlank) < 0) break;
  m_folderIcons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  // The system folder's shell32.dll: a bare name is looked for in the current folder.
  const CString strShell32 = theApp.GetSystemFolder() + "shell32.dll";
  // The image list keeps its own copy of an added icon, so the extracted one is destroyed at once.
  // A failed extraction puts image 0 of the main list in the slot, so each of the two slots is
  // filled in order.
  for (int index : {3, 4}) {
    HICON hSmall = NULL;
    if (::ExtractIconEx(strShell32, index, NULL, &hSmall, 1) == 1 && hSmall != NULL) {
      m_folderIcons.Add(hSmall);
      ::DestroyIcon(hSmall);
    } else {
      m_folderIcons.Add(m_imageList.ExtractIcon(0));
    }
  }
}

// Needs BuildImageLists first; buttons not yet created are skipped by SetButtonImages.
void CMainFilerDlg::SetBarImages() {
  SetButtonImages(m_viewBar, kViewBarImages, std::size(kViewBarImages), m_imageList, m_folderIcons);
  SetButtonImages(m_folderBar, kFolderBarImages, std::size(kFolderBarImages), m_imageList, m_folderIcons);
  SetButtonImages(m_windowBar, kWindowBarImages, std::size(kWindowBarImages), m_imageList, m_folderIcons);
}

// The name is written only when one was found, at most 260 characters with its terminator, so the
// caller's buffer must hold 260. A 9x system with a major version other than 4, or an unknown
// platform, leaves the buffer as it was. pbSupported is set to 1 only for Windows 2000
// Professional and XP and never cleared here.
void DescribeWindowsVersion(const OSVERSIONINFOEX& v, BOOL bExtended, char* pszOsName, BYTE* pbWinNT,
                            BYTE* pbSupported) {
  CString name;
  switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      *pbWinNT = 0;
      name = "Windows 3.1";
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      *pbWinNT = 0;
      if (v.dwMajorVersion == 4) {
        const CString sp = v.szCSDVersion;
        if (v.dwMinorVersion == 0) {
          name = "Windows 95";
          if (sp == "B") name += " OSR2";
          else if (sp == "C") name += " OSR2.5";
          else if (sp == "　　a　　") name += " SP1";
        } else if (v.dwMinorVersion == 10) {
          name = "Windows 98";
          if (sp == "A") name += " SE";
        } else if (v.dwMinorVersion == 90) {
          name = "Windows Me";
        } else {
          name = "UnKnown";
        }
      }
      break;
    case VER_PLATFORM_WIN32_NT: {
      *pbWinNT = 1;
      // Without extended data every suite test fails: XP then reads as Professional and Server
      // 2003 as Standard.
      const WORD suite = bExtended ? v.wSuiteMask : 0;
      if (v.dwMajorVersion == 3) {
        name = "Windows NT 3.51 ";
      } else if (v.dwMajorVersion == 4) {
        name = "Windows NT 4.0 ";
        if (suite & 0x0002) name += "Enterprise ";
      } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
        name = "Windows 2000 ";
        // The product type is read only from extended data; without it Windows 2000 gets no
        // edition and is not marked supported.
        if (bExtended && v.wProductType == VER_NT_WORKSTATION) {
          name += "Professional ";
          *pbSupported = 1;
        } else if (bExtended && v.wProductType == VER_NT_SERVER) {
          if (suite & 0x0002) name += "Advanced Server ";
          else if (suite & 0x0080) name += "Datacenter Server ";
          else name += "Server ";
        }
      } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) {
        name = (suite & 0x0200) ? "Windows XP Home " : "Windows XP Professional ";
        *pbSupported = 1;
      } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
        name = "Windows Server 2003 ";
        if (suite & 0x0400) name += "Web ";
        else if (suite & 0x0080) name += "Datacenter ";
        else if (suite & 0x0002) name += "Enterprise ";
        else name += "Standard ";
      } else {
        name = "UnKnown ";
      }
      // Leading non-digits of the service-pack text are skipped, so "Service Pack 2" appends
      // "SP2", giving "Windows XP Professional SP2" after the trailing space.
      const char* p = v.szCSDVersion;
      while (*p != '\0' && (*p < '0' || *p > '9')) p++;
      if (*p != '\0') name += CString("SP") + p;
      break;
    }
    default:
      break;
  }
  if (!name.IsEmpty()) lstrcpyn(pszOsName, name, 260);
}

// A system that accepts only the plain structure fails the first call; the retry zeroes the
// structure first so the extended fields stay 0 and bExtended stays FALSE. Returns 0 only when
// both calls fail, leaving m_bOsSupported untouched.
int CMainFilerDlg::CheckWindowsVersion(char* pszOsName) {
  OSVERSIONINFOEX v = {};
  v.dwOSVersionInfoSize = sizeof v;
  BOOL bExtended = ::GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&v));
  if (!bExtended) {
    v = OSVERSIONINFOEX();
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    if (!::GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&v))) return 0;
  }
  DescribeWindowsVersion(v, bExtended, pszOsName, &m_bWinNT, &m_bOsSupported);
  return 1;
}

// A configured path that names an existing file is kept and enables its archiver. Otherwise the
// path field is emptied during the search and its old text put back after it, and the flag follows
// whether anything was found. Only RAR and 7-Zip take the found path; GCA keeps its configured
// text.
void CMainFilerDlg::DetectArchivers() {
  CAppSettings& s = *m_pSettings;
  struct Archiver {
    CString* pPath;
    BOOL* pFlag;
    CExternalArchiver::Kind kind;
    BOOL bTakeFound;  // a program found on PATH becomes the configured one
  };
  const Archiver archivers[] = {{&s.m_strRarPath, &s.m_bWinRAR, CExternalArchiver::kRar, TRUE},
                                {&s.m_strGcacPath, &s.m_bGcac, CExternalArchiver::kGca, FALSE},
                                {&s.m_str7zPath, &s.m_b7z, CExternalArchiver::k7z, TRUE}};
  for (const Archiver& a : archivers) {
    if (!a.pPath->IsEmpty() && IsFile(*a.pPath)) {
      *a.pFlag = TRUE;
      continue;
    }
    // The system's own programs of the kind, by their names on PATH.
    const CString strConfigured = *a.pPath;
    a.pPath->Empty();
    const CString strFound = CExternalArchiver::FindProgram(&s, a.kind);
    *a.pPath = strConfigured;
    *a.pFlag = !strFound.IsEmpty();
    if (*a.pFlag && a.bTakeFound) *a.pPath = strFound;
  }
  // Each non-empty open-with entry gets its flag from whether the file opens for reading; empty
  // entries keep their flags as they were.
  for (int i = 0; i < OPEN_WITH_COUNT; i++)
    if (!s.m_strOpenFile[i].IsEmpty()) s.m_bOpenFile[i] = IsReadableFile(s.m_strOpenFile[i]);
}

// The saved folder is used only if non-empty, an existing folder, and accessible once a backslash
// is appended; anything else starts on the desktop.
void CMainFilerDlg::ChooseStartFolder() {
  CString strFolder = m_pSettings->m_strSettingSelectedFolder;
  BOOL bUsable = !strFolder.IsEmpty() && IsFolder(strFolder);
  if (bUsable) {
    strFolder = AppendBackslash(strFolder);
    bUsable = IsFolderAccessible(strFolder);
  }
  m_strCurFolder = bUsable ? strFolder : theApp.GetDesktopFolder();
}

CString CMainFilerDlg::MakeWorkFolderPath(const CAppSettings& settings, const CString& strSystemTemp) {
  // An empty configured folder would put the work folder at the root of the
  // current drive: the system's temporary folder serves instead.
  CString strBase = settings.m_bTempPathOS || settings.m_strMakeTempPath.IsEmpty() ? strSystemTemp
                                                                                    : settings.m_strMakeTempPath;
  // The literal suffix always ends in a backslash, which MoveWorkFolder depends on when it drops
  // the last character: a system temporary folder "C:\Temp" yields "C:\Temp\bf_tmp\".
  strBase = AppendBackslash(strBase);
  return strBase + "bf_tmp\\";
}

BOOL CMainFilerDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // Both checks end the process before PlaceWorkFolder runs, so no work folder is left to remove.
  if (!CheckWindowsVersion(m_szOsName)) {
    AfxMessageBox(UiTextPtr(kVersionUnreadable));
    ::ExitProcess(static_cast<UINT>(-1));
  }
  if (!m_bOsSupported) {
    AfxMessageBox(kVersionUnsupported);
    ::ExitProcess(static_cast<UINT>(-1));
  }

  // Items dropped on the program are handled before any window of the filer
  // exists: the first phase may end the program here.
  ProcessCommandLine(1);
  SetIcon(ProgramIcon(), TRUE);
  SetIcon(ProgramIcon(), FALSE);
  m_tray.m_hIcon = ProgramIcon();

  CSplashScreenEx splash;
  splash.Create(this, "Init Dialog Data...", 0, CSS_FADEIN | CSS_FADEOUT | CSS_SHADOW | CSS_CENTERSCREEN);
  splash.SetBitmap(IDB_SPLASH, 255, 0, 255);
  splash.SetTextFont("Lusida Sans Unicode", 100, 0);
  splash.SetTextRect(CRect(10, 130, 290, 150));
  splash.SetTextColor(RGB(255, 255, 255));
  splash.SetTextFormat(DT_SINGLELINE);
  splash.Show();
  splash.SetText("Init Control...");

  // Layout and start folder come before the menus and bars, which are built on them below.
  m_layout.LayoutWindow();
  ChooseStartFolder();

  m_bInfoPaneFree = 1;
  m_bMeterRun = 1;

  BCMenu::SetMenuDrawMode(m_pSettings->m_nMenuStyle == 1 ? BCMenu::kDrawLuna : BCMenu::kDrawClassic);
  m_menus.LoadMainMenu();
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  if (m_pSettings->m_bForeGround) SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  splash.SetText("Loading Resource...");
  // The image lists must exist before SetBarImages puts their icons on the buttons.
  BuildImageLists();
  m_panes.BuildIconCache();
  SetBarImages();
  m_menus.BuildMainMenu(FilerMode());

  splash.SetText("Init Data...");
  m_viewPane.CreateViewFont();
  m_windowBar.GetDlgItem(IDC_WB_BINARY_VIEW)->EnableWindow(FALSE);
  m_tooltip.CreateEx(0, TOOLTIPS_CLASS, NULL, WS_POPUP | TTS_ALWAYSTIP, CRect(0, 0, 0, 0), this, 0);

  m_menus.BuildSendToList();
  PlaceWorkFolder();

  // filters[i], m_filterFlags[i] and kFilterCheckIds[i] are matched by position, so the three must
  // share one order. A set filter checks its button; a clear one leaves the button's check as it
  // is.
  const BOOL filters[10] = {m_pSettings->m_bAllMode,   m_pSettings->m_bEncodeMode, m_pSettings->m_bImageMode,
                            m_pSettings->m_bTextMode,  m_pSettings->m_bUserMode1,  m_pSettings->m_bUserMode2,
                            m_pSettings->m_bUserMode3, m_pSettings->m_bMovieMode,  m_pSettings->m_bMusicMode,
                            m_pSettings->m_bExeMode};
  for (int i = 0; i < 10; i++) {
    m_panes.m_filterFlags[i] = filters[i];
    CShadeButton* pCheck = m_viewBar.Button(kFilterCheckIds[i]);
    if (filters[i] && pCheck != NULL) pCheck->SetCheck(1);
  }
  m_panes.FillDriveCombo();
  m_panes.RefreshFiler();
  m_viewPane.ShowDriveList();
  m_panes.ShowFolderDate("");
  DetectArchivers();
  // The second phase runs only after the drive list, the first filer contents and archiver
  // detection, so it finds them ready.
  ProcessCommandLine(2);
  m_panes.StartFolderWatchers();
  StartMeter();
  ModifyStyleEx(0, WS_EX_ACCEPTFILES);  // files dragged from other programs
  m_statusBar.SendMessage(SB_SETTEXT, 0, reinterpret_cast<LPARAM>(UiTextPtr(IDS_FILER_STATUS_READY)));
  splash.SetText("Complete.");
  splash.Hide();
  // The folder the filer opens on is the first one Back can return to.
  m_panes.TrackFolder(m_strCurFolder);
  m_panes.m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  return TRUE;
}

// The folder comes from the settings or the system's temporary path, as MakeWorkFolderPath
// decides.
void CMainFilerDlg::PlaceWorkFolder() {
  char szTemp[MAX_PATH] = {};
  ::GetTempPath(MAX_PATH, szTemp);
  MoveWorkFolder(MakeWorkFolderPath(*m_pSettings, szTemp));
}

void CMainFilerDlg::MoveWorkFolder(const CString& strNewPath) {
  // Asking again for the folder already made does nothing, so it is not deleted and made anew.
  if (m_bWorkFolderMade && strNewPath == theApp.m_szWorkFolder) return;
  // Only a folder this program made holds nothing but entries it opened.
  if (m_bWorkFolderMade && theApp.m_szWorkFolder[0] != '\0') DeleteFolderTree(theApp.m_szWorkFolder);
  m_bWorkFolderMade = 0;
  // A folder of that name that is already there is someone else's: the next free
  // name is made instead, so closing never removes what the program did not make.
  CString strPath = strNewPath;
  // Names tried: the given one, then the stem with 2, 3 and on appended, e.g. "C:\Temp\bf_tmp\",
  // then "C:\Temp\bf_tmp2\". Any error other than an existing name stops at once.
  const CString strStem = strNewPath.Left(strNewPath.GetLength() - 1);
  CString strBase, strName;
  SplitPath(strStem, strBase, strName, 1);
  // CreateDirectory makes only the last level, so missing parents are made first.
  if (!strBase.IsEmpty() && !IsFolder(strBase)) CreateFolderPath(strBase);
  for (int n = 2; n < 1000; n++) {
    if (::CreateDirectory(strPath, NULL)) {
      m_bWorkFolderMade = 1;
      break;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    strPath.Format("%s%d\\", static_cast<LPCTSTR>(strStem), n);
  }
  // When nothing could be made the requested path is still recorded, but no end handler is set and
  // the flag stays 0, so that folder is never deleted; the copy is cut to the buffer's size.
  lstrcpyn(theApp.m_szWorkFolder, m_bWorkFolderMade ? strPath : strNewPath, sizeof theApp.m_szWorkFolder);
  CProgressDlg::SetEndCleanupHandler(m_bWorkFolderMade ? &RemoveWorkFolderAtEnd : NULL);
}
