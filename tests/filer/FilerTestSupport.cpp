/*
 * Helpers shared by the filer tests: they build and read ZIP bytes, list folder trees, run the
 * main dialog modally under a script, and check what buttons and menu items draw. RunMainWindow
 * makes the dialog theApp's main window for the run and restores the old one afterwards. The
 * drawing checks render a control into an offscreen 32-bit bitmap, then search it for an image's
 * opaque pixels. ProfileScope and ProgramSettingsScope point theApp at a temporary INI file and
 * settings; ProgramSettingsScope holds a ProfileScope, so the profile is switched before the
 * settings load.
 */
#include "FilerTestSupport.h"

#include <afxwin.h>
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../extract/ZipTestArchive.h"
#include "AppSettings.h"
#include <bcmenu.h>
#include "BrineFarrowApp.h"
#include "ShadeButton.h"
#include "window/MainFilerDlg.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace filertest {
namespace {

// Reads two bytes little-endian: bytes 0x50 0x4B give 0x4B50. The caller must keep at + 1 inside
// s.
uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}

// The half at `at` is the low one and the half at at + 2 the high one.
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

}  // namespace

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ziptest::Entry> entries;
  for (const auto& [name, data] : files) entries.push_back(ziptest::Stored(name, data));
  return ziptest::MakeZip(entries);
}

std::vector<std::string> ZipEntryNames(const std::string& posixPath) {
  std::vector<std::string> names;
  if (!std::filesystem::is_regular_file(posixPath)) return names;
  const std::string s = bftest::ReadFileBytes(posixPath);
  // The end-of-central-directory record is taken as exactly the last 22 bytes, so an archive with
  // a trailing comment yields no names.
  if (s.size() < 22 || Get32(s, s.size() - 22) != 0x06054B50) return names;
  const size_t end = s.size() - 22;
  // Within that record, offset 10 holds the total entry count and offset 16 the central
  // directory's start.
  const uint32_t count = Get16(s, end + 10);
  size_t at = Get32(s, end + 16);
  // Stops after count entries, when a 46-byte header would run into the end record, or when the
  // central-header signature is missing.
  for (uint32_t i = 0; i < count && at + 46 <= end && Get32(s, at) == 0x02014B50; ++i) {
    const uint32_t nameLength = Get16(s, at + 28);
    names.push_back(s.substr(at + 46, nameLength));
    // Each header is 46 fixed bytes, then the name, the extra field (length at 30) and the comment
    // (length at 32); a 5-byte name with neither moves on 51 bytes.
    at += 46 + nameLength + Get16(s, at + 30) + Get16(s, at + 32);
  }
  return names;
}

std::set<std::string> TreeOf(const std::string& posixFolder) {
  std::set<std::string> names;
  if (!std::filesystem::is_directory(posixFolder)) return names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(posixFolder)) {
    std::string name = std::filesystem::relative(e.path(), posixFolder).generic_string();
    // A folder "a" holding "b.txt" gives "a/" and "a/b.txt".
    if (e.is_directory()) name += '/';
    names.insert(name);
  }
  return names;
}

intptr_t RunMainWindow(bftest::Script& script, const std::function<void(CMainFilerDlg&, HWND)>& shown,
                       const std::function<void(CMainFilerDlg&)>& made,
                       const std::function<void(CMainFilerDlg&)>& closed) {
  CMainFilerDlg dlg;
  if (made) made(dlg);
  CWnd* pOldMain = theApp.m_pMainWnd;
  // Code that reaches the main window through theApp finds this dialog during the run; the old
  // pointer comes back afterwards.
  theApp.m_pMainWnd = &dlg;
  script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
    shown(dlg, hwnd);
    // The close command is posted only if `shown` left the window alive.
    if (::IsWindow(hwnd)) ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  const INT_PTR result = dlg.DoModal();
  MSG msg;
  // Removes any queued WM_QUIT, which would otherwise end the next message loop run on this
  // thread.
  while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  theApp.m_pMainWnd = pOldMain;
  if (closed) closed(dlg);
  return result;
}

int OwnFontTextWidth(HWND control) {
  // One extra char leaves room for the terminator; the resize then keeps only the characters
  // copied.
  std::string text(static_cast<size_t>(::GetWindowTextLength(control)) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowText(control, text.data(), static_cast<int>(text.size()))));
  HDC hdc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessage(control, WM_GETFONT, 0, 0)));
  SIZE size = {};
  ::GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(hdc, old);
  ::ReleaseDC(control, hdc);
  return size.cx;
}

std::vector<uint32_t> ImagePixels(CImageList& images, int nImage, uint32_t background) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  // A 16 x 16, 32-bit target is filled with the background, then the image is drawn over it; pixel
  // (x, y) lands at index y * 16 + x.
  bitmap.Attach(::CreateBitmap(16, 16, 1, 32, nullptr));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 16, 16, background);
  images.Draw(&dc, nImage, CPoint(0, 0), ILD_NORMAL);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) pixels.push_back(dc.GetPixel(x, y));
  dc.SelectObject(pOld);
  return pixels;
}

// Whether the opaque pixels of image nImage stand somewhere on a drawing of
// size cx x cy.
bool DrawingShows(CDC& dc, int cx, int cy, CImageList& images, int nImage) {
  // A pixel that comes out the same over white and over black is opaque; a transparent one takes
  // the background and differs.
  const std::vector<COLORREF> white = ImagePixels(images, nImage, RGB(255, 255, 255));
  const std::vector<COLORREF> black = ImagePixels(images, nImage, RGB(0, 0, 0));
  // Tries every offset where a 16 x 16 block fits; a drawing narrower or shorter than 16 yields
  // false.
  for (int oy = 0; oy + 16 <= cy; oy++) {
    for (int ox = 0; ox + 16 <= cx; ox++) {
      bool all = true;
      for (int i = 0; i < 256 && all; i++)
        if (white[i] == black[i] && dc.GetPixel(ox + i % 16, oy + i / 16) != white[i]) all = false;
      if (all) return true;
    }
  }
  return false;
}

bool ButtonShows(CMainFilerDlg& dlg, CShadeButton* pButton, int nImage) {
  if (pButton == nullptr || pButton->m_hWnd == nullptr) return false;
  CRect rc;
  pButton->GetClientRect(&rc);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.Attach(::CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(pButton->GetDlgCtrlID());
  dis.hwndItem = pButton->m_hWnd;
  dis.hDC = dc.GetSafeHdc();
  dis.rcItem = rc;
  // DrawItem is called directly with a zeroed itemState, so the button is drawn at rest.
  pButton->DrawItem(&dis);
  const bool found = DrawingShows(dc, rc.Width(), rc.Height(), Inside(dlg).m_imageList, nImage);
  dc.SelectObject(pOld);
  return found;
}

bool MenuItemShows(BCMenu& root, CMenu* pPopup, UINT nId, CImageList& images, int nImage) {
  if (pPopup == nullptr) return false;
  // This runs before the item data is read; that data goes to both MeasureItem and DrawItem.
  BCMenu::OwnerDrawPopup(pPopup->GetSafeHmenu());
  MENUITEMINFO mii = {};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_DATA;
  if (!::GetMenuItemInfo(pPopup->GetSafeHmenu(), nId, FALSE, &mii)) return false;
  MEASUREITEMSTRUCT mis = {};
  mis.CtlType = ODT_MENU;
  mis.itemID = nId;
  mis.itemData = mii.dwItemData;
  root.MeasureItem(&mis);
  // The bitmap is the measured item width plus the system check-mark width.
  const int cx = static_cast<int>(mis.itemWidth) + ::GetSystemMetrics(SM_CXMENUCHECK);
  const int cy = static_cast<int>(mis.itemHeight);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.Attach(::CreateBitmap(cx, cy, 1, 32, nullptr));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_MENU;
  dis.itemID = nId;
  // For menu items hwndItem carries the menu handle.
  dis.hwndItem = reinterpret_cast<HWND>(pPopup->GetSafeHmenu());
  dis.hDC = dc.GetSafeHdc();
  dis.rcItem = CRect(0, 0, cx, cy);
  dis.itemData = mii.dwItemData;
  root.DrawItem(&dis);
  const bool found = DrawingShows(dc, cx, cy, images, nImage);
  dc.SelectObject(pOld);
  return found;
}

void GoTo(CMainFilerDlg& dlg, const std::string& folder) {
  Inside(dlg).m_strCurFolder = folder.c_str();
  Inside(dlg).m_panes.RefreshFiler();
  Inside(dlg).m_panes.ShowFolderDate("");
}

void SelectInFileList(CMainFilerDlg& dlg, const std::vector<std::string>& names) {
  // Index -1 clears every selection before the names are applied.
  Inside(dlg).m_panes.m_fileList.SetSel(-1, FALSE);
  for (const std::string& name : names) {
    bool found = false;
    for (int i = 0; i < Inside(dlg).m_panes.m_fileList.GetCount(); i++) {
      CString text;
      Inside(dlg).m_panes.m_fileList.GetItemText(i, text);
      // Every row with a matching name is selected, so the caret ends on the last match of the
      // last name.
      if (name == static_cast<LPCTSTR>(text)) {
        Inside(dlg).m_panes.m_fileList.SetSel(i, TRUE);
        Inside(dlg).m_panes.m_fileList.SetCaretIndex(i);
        found = true;
      }
    }
    if (!found) ADD_FAILURE() << name << " is not in the file list";
  }
}

ProfileScope::ProfileScope(const bftest::TempDir& dir) : m_oldProfile(theApp.m_pszProfileName) {
  // The copy made by strdup belongs to this scope and is freed in the destructor.
  theApp.m_pszProfileName = ::strdup(bftest::WinPathOf(dir.PosixPath("BrineFarrow.ini")).c_str());
}

ProfileScope::~ProfileScope() {
  std::free(const_cast<char*>(theApp.m_pszProfileName));
  theApp.m_pszProfileName = m_oldProfile;
}

ProgramSettingsScope::ProgramSettingsScope(const bftest::TempDir& dir, const std::string& start) : m_profile(dir) {
  // The settings are loaded only after m_profile has switched the INI file, so they come from the
  // temporary one.
  theApp.m_settings.Load();
  const std::string startFolder = start.empty() ? dir.Posix() : dir.PosixPath(start);
  std::filesystem::create_directories(startFolder);
  theApp.m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(startFolder) + "\\").c_str();
  theApp.m_settings.m_strMakeTempPath = bftest::WinPathOf(dir.PosixPath("temp")).c_str();
  theApp.m_settings.m_bTempPathOS = FALSE;
}

ProgramSettingsScope::~ProgramSettingsScope() {
  // Clears the work folder that a run may have set.
  theApp.m_szWorkFolder[0] = '\0';
}

// ---- Main-window command tests ----
int MainWindowTest::IniValue(const char* section, const char* key) const {
  return static_cast<int>(::GetPrivateProfileInt(section, key, -1, theApp.m_pszProfileName));
}

void MainWindowTest::Write(const std::string& rel, const std::string& bytes) {
  // Parent folders are made first, so a relative path such as "a/b/c.txt" works in an empty tree.
  std::filesystem::create_directories(std::filesystem::path(Posix(rel)).parent_path());
  bftest::WriteFileBytes(Posix(rel), bytes);
}

}  // namespace filertest

