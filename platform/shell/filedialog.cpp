// The "open" and "save as" box behind GetOpenFileName and GetSaveFileName:
// the folder shown with its parents and the drives, an up button, the
// folders and the files the chosen filter takes, the file name box, the
// file types and the two buttons, laid out as the Japanese Windows box.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "commdlg.h"
#include "shellapi.h"
#include "shell_private.h"
#include "win/ctl_button.h"
#include "win/ctl_combobox.h"
#include "win/ctl_edit.h"
#include "win/ctl_listview.h"
#include "win/ctl_static.h"
#include "win/dialog.h"
#include "win/dialog_hooks.h"
#include "win/restemplate.h"
#include "win/user.h"

namespace {

// Runs a modal dialog built from an in-memory template, with one FileDialog on RunFileDialog's
// stack holding the caller's OPENFILENAME, the parsed filters, the folder shown and the rows
// listed. OnInit stores that state in the box's DWLP_USER slot, and each later handler fetches it
// through StateOf. Moving to a folder always goes through ShowFolder, which refills the look-in
// list and then the file list so both match the folder. OnOk turns the name box into a full path,
// checks it against the caller's flags and ends the box. GiveBack writes the result, and failure
// codes are kept per thread in t_lastError for CommDlgExtendedError.
thread_local DWORD t_lastError = 0;

// Sub-item indexes of the list's four columns, in the order OnInit inserts them.
enum Column { kColName, kColSize, kColType, kColDate };

struct Filter {
  std::string description;
  std::vector<std::string> patterns;
};

// The folder flag decides the row's sort group and whether opening the row enters a folder or
// fills the name box.
struct Entry {
  std::string name;
  bool folder;
};

// State of one open box; it lives in RunFileDialog's frame, which outlasts the modal loop that
// uses it.
struct FileDialog {
  // The caller's structure: read for flags, filter index, default extension and initial name, and
  // written by GiveBack.
  LPOPENFILENAME ofn;
  bool save;
  std::string caption;
  std::vector<Filter> filters;
  std::string folder;               // Windows path, without a trailing '\' except at a drive root
  std::string typedPattern;         // a wildcard typed into the name box narrows the list until the type changes
  std::vector<Entry> entries;       // the list's rows, in order
  std::vector<std::string> places;  // the look-in list's folders, by index
};

// ---------------------------------------------------------------------------
// Windows paths by name

std::string JoinWin(const std::string& folder, const std::string& name) {
  // An empty folder yields the name alone, and a folder already ending in '\' (a root such as
  // "C:\") gets no second separator.
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// Index where the last component starts: after the last '\' or '/', else after a drive's colon,
// else 0; "C:\dir\a.txt" gives 7, "C:a.txt" gives 2, "a.txt" gives 0.
size_t LeafStart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return slash + 1;
  return (path.size() >= 2 && path[1] == ':') ? 2 : 0;
}

// "C:\a\b" gives "C:\a", "C:\a" gives "C:\"; a drive root has no parent.
std::string ParentOf(const std::string& folder) {
  size_t slash = folder.find_last_of('\\');
  // A folder with no '\' or one ending in '\' has no parent, which is where FillPlaces and GoUp
  // stop.
  if (slash == std::string::npos || slash + 1 == folder.size()) return "";
  // A '\' at index 2 is the root's own separator, so it is kept.
  return folder.substr(0, slash == 2 ? 3 : slash);
}

bool IsFolder(const std::string& winPath) {
  DWORD a = GetFileAttributes(winPath.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& winPath) { return GetFileAttributes(winPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A typed name or path taken against the folder shown, as Windows takes it
// ("..", "sub\name", "\name", "D:\name"). False when it names nothing a
// Windows path can (a network path, an unknown drive, a character no name
// may hold).
bool Resolve(const std::string& folder, const std::string& typed, std::string* full) {
  auto separator = [&](size_t i) { return i < typed.size() && (typed[i] == '\\' || typed[i] == '/'); };
  std::string path = typed;
  // Only a single leading separator means the current drive; two leading separators are left as
  // typed, and a name with a drive colon stays absolute.
  if (separator(0) && !separator(1))
    path = folder.substr(0, 2) + typed;  // the drive of the folder shown, as "\name" means on Windows
  else if (!separator(0) && !(typed.size() >= 2 && typed[1] == ':'))
    path = JoinWin(folder, typed);
  // The POSIX form is thrown away; only whether WinToPosix accepts the full path decides the
  // result.
  std::string posix;
  return bfwin::FullWinPath(path.c_str(), full) && bfwin::WinToPosix(full->c_str(), &posix);
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Pairs of description and patterns up to the empty text that ends them; a
// description without its patterns ends the list there.
std::vector<Filter> ParseFilters(LPCSTR p) {
  std::vector<Filter> filters;
  // Reads a run of NUL-terminated strings, e.g. "Text\0*.txt; *.log\0\0" gives one filter with
  // "*.txt" and "*.log"; a null or empty list gives no filters.
  while (p && *p) {
    Filter f;
    f.description = p;
    p += strlen(p) + 1;
    if (!*p) break;
    std::string patterns = p;
    p += patterns.size() + 1;
    // Runs once past the last ';' so the final piece is read; pieces are trimmed of spaces and
    // empty ones, as from ";;" or a trailing ';', are dropped.
    for (size_t start = 0; start <= patterns.size();) {
      size_t semi = std::min(patterns.find(';', start), patterns.size());
      std::string one = patterns.substr(start, semi - start);
      one.erase(0, one.find_first_not_of(' '));
      one.erase(one.find_last_not_of(' ') + 1);
      if (!one.empty()) f.patterns.push_back(one);
      start = semi + 1;
    }
    filters.push_back(f);
  }
  return filters;
}

// ---------------------------------------------------------------------------
// The box

FileDialog* StateOf(HWND hDlg) { return reinterpret_cast<FileDialog*>(GetWindowLongPtr(hDlg, DWLP_USER)); }

// A typed wildcard wins over the selected type; no selection, an out-of-range one, or a filter
// with no patterns lists everything ("*").
std::vector<std::string> CurrentPatterns(HWND hDlg, const FileDialog& d) {
  if (!d.typedPattern.empty()) return {d.typedPattern};
  int sel = (int)SendDlgItemMessage(hDlg, bfwin::kFileDlgTypes, CB_GETCURSEL, 0, 0);
  if (sel >= 0 && sel < (int)d.filters.size() && !d.filters[sel].patterns.empty()) return d.filters[sel].patterns;
  return {"*"};
}

bool NameBefore(const Entry& a, const Entry& b) {
  // Folders sort before files; names compare lower-cased, and only names equal that way fall back
  // to a case-sensitive compare, so the order is fixed.
  if (a.folder != b.folder) return a.folder;
  std::string la = bfwin::shell::Lower(a.name), lb = bfwin::shell::Lower(b.name);
  return la != lb ? la < lb : a.name < b.name;
}

std::string SizeText(const WIN32_FIND_DATA& fd) {
  // Rounded up to whole kilobytes with commas: 0 bytes gives "0 KB", 1500 bytes gives
  // (1500+1023)/1024 = 2, and "1234567" becomes "1,234,567" as commas go in every three digits
  // from the right.
  unsigned long long size = ((unsigned long long)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
  std::string digits = std::to_string((size + 1023) / 1024);
  for (int i = (int)digits.size() - 3; i > 0; i -= 3) digits.insert((size_t)i, ",");
  return digits + " KB";
}

std::string DateText(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  // Local time as year/month/day and hour:minute, the hour unpadded; a time that cannot be
  // converted leaves the column empty.
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return "";
  char buf[32];
  snprintf(buf, sizeof buf, "%04u/%02u/%02u %u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
  return buf;
}

void AddRow(HWND list, int row, const Entry& e, const WIN32_FIND_DATA& fd) {
  // Type name and icon come from the name and a folder-or-file attribute only, so no file is
  // opened per row.
  SHFILEINFO sfi{};
  SHGetFileInfo(e.name.c_str(), e.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &sfi, sizeof sfi,
                SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME);
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row;
  item.pszText = const_cast<LPSTR>(e.name.c_str());
  item.iImage = sfi.iIcon;
  // The insert returns the row actually used, and the sub-items are set on that row; folders get
  // no size.
  row = ListView_InsertItem(list, &item);
  if (!e.folder) ListView_SetItemText(list, row, kColSize, SizeText(fd).c_str());
  ListView_SetItemText(list, row, kColType, sfi.szTypeName);
  ListView_SetItemText(list, row, kColDate, DateText(fd.ftLastWriteTime).c_str());
}

// The folder's sub-folders and the files the patterns take; hidden items
// stay out of sight, as Explorer's default has it.
void FillList(HWND hDlg, FileDialog* d) {
  HWND list = GetDlgItem(hDlg, bfwin::kFileDlgList);
  // Redraw stays off while rows are cleared and added, then an invalidate paints the list once.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list);
  std::vector<std::string> patterns = CurrentPatterns(hDlg, *d);
  std::vector<std::pair<Entry, WIN32_FIND_DATA>> found;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(JoinWin(d->folder, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // The "." and ".." entries and hidden items are never listed.
      if (bfwin::shell::IsDots(fd.cFileName) || (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
      Entry e{fd.cFileName, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
      // Folders are always taken so they can be entered; files must match one of the current
      // patterns.
      bool taken = e.folder;
      for (size_t i = 0; i < patterns.size() && !taken; i++)
        taken = bfwin::WildcardMatch(patterns[i].c_str(), fd.cFileName);
      if (taken) found.emplace_back(e, fd);
    } while (FindNextFile(h, &fd));
    FindClose(h);
  }
  // Sorting before inserting keeps row i equal to entries[i], which OnOk and OnNotify rely on when
  // they index entries by row.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return NameBefore(a.first, b.first); });
  d->entries.clear();
  for (const auto& [e, data] : found) {
    AddRow(list, (int)d->entries.size(), e, data);
    d->entries.push_back(e);
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The look-in list: every drive, and under the folder's own drive each
// folder on the way down to the one shown.
void FillPlaces(HWND hDlg, FileDialog* d) {
  HWND combo = GetDlgItem(hDlg, bfwin::kFileDlgLookIn);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  d->places.clear();
  std::vector<std::string> chain;
  // Builds the chain from the root down by walking ParentOf until empty: "C:\a\b" gives "C:\",
  // "C:\a", "C:\a\b".
  for (std::string f = d->folder; !f.empty(); f = ParentOf(f)) chain.insert(chain.begin(), f);
  char drives[256] = {};
  GetLogicalDriveStrings(sizeof drives - 1, drives);
  bool ownDriveListed = false;
  for (const char* p = drives; *p; p += strlen(p) + 1) {
    // The folder's drive is replaced by the whole chain, whose first element is that drive's root,
    // so the drive appears once with its folders under it.
    if (!chain.empty() && toupper((unsigned char)p[0]) == toupper((unsigned char)chain[0][0])) {
      d->places.insert(d->places.end(), chain.begin(), chain.end());
      ownDriveListed = true;
    } else {
      d->places.push_back(p);
    }
  }
  // A folder on a drive not reported gets its chain after all drives, so the folder shown is still
  // listed.
  if (!ownDriveListed) d->places.insert(d->places.end(), chain.begin(), chain.end());
  for (const std::string& place : d->places) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)place.c_str());
  auto at = std::find(d->places.begin(), d->places.end(), d->folder);
  // Selects the folder's own entry, or nothing (-1) when it is absent.
  SendMessage(combo, CB_SETCURSEL, at == d->places.end() ? (WPARAM)-1 : (WPARAM)(at - d->places.begin()), 0);
  EnableWindow(GetDlgItem(hDlg, bfwin::kFileDlgUp), !ParentOf(d->folder).empty());
}

void ShowFolder(HWND hDlg, FileDialog* d, const std::string& folder) {
  // The folder is set first because both fill steps read it.
  d->folder = folder;
  FillPlaces(hDlg, d);
  FillList(hDlg, d);
}

void GoUp(HWND hDlg, FileDialog* d) {
  std::string parent = ParentOf(d->folder);
  if (!parent.empty()) ShowFolder(hDlg, d, parent);
}

// Titled with the box's caption; returns MessageBox's result so the overwrite question can test
// for IDYES.
int Warn(HWND hDlg, const FileDialog& d, const std::string& text, UINT type = MB_OK | MB_ICONEXCLAMATION) {
  return MessageBox(hDlg, text.c_str(), d.caption.c_str(), type);
}

// Back to the name box with its text selected, for the user to correct.
void RetypeName(HWND hDlg) {
  HWND edit = GetDlgItem(hDlg, bfwin::kFileDlgName);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
}

std::string NameText(HWND hDlg) {
  HWND edit = GetDlgItem(hDlg, bfwin::kFileDlgName);
  // One extra character leaves room for the terminator; the string is then cut to the count
  // actually copied.
  std::string text((size_t)GetWindowTextLength(edit) + 1, '\0');
  text.resize(GetWindowText(edit, &text[0], (int)text.size()));
  // Spaces are trimmed before the quote test, so a quoted name with spaces around it still counts
  // as quoted.
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  // A name in double quotes is taken as it stands, as Windows does.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// First selected row, or -1 when none; the list allows a single selection.
int SelectedRow(HWND hDlg) { return ListView_GetNextItem(GetDlgItem(hDlg, bfwin::kFileDlgList), -1, LVNI_SELECTED); }

// The chosen path handed back as Windows hands it; false when the caller's
// buffer cannot hold it.
bool GiveBack(HWND hDlg, FileDialog* d, const std::string& path) {
  LPOPENFILENAME ofn = d->ofn;
  // The terminator counts, so a 10-character path needs nMaxFile of at least 11; a missing buffer
  // fails the same way.
  if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
    t_lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  size_t leaf = LeafStart(path);
  size_t dot = path.find_last_of('.');
  ofn->nFileOffset = (WORD)leaf;
  // Offsets point past the last separator and past the leaf's last dot: "C:\dir\name.txt" gives 7
  // and 12; in "C:\d.x\name" the dot lies before the leaf, so the extension offset is 11, the
  // path's length.
  ofn->nFileExtension = (WORD)((dot != std::string::npos && dot >= leaf) ? dot + 1 : path.size());
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
    bfwin::shell::CopyCut(path.substr(leaf), ofn->lpstrFileTitle, ofn->nMaxFileTitle);
  int type = (int)SendDlgItemMessage(hDlg, bfwin::kFileDlgTypes, CB_GETCURSEL, 0, 0);
  // Handed back one-based, as OnInit reads nFilterIndex.
  if (type >= 0) ofn->nFilterIndex = (DWORD)type + 1;
  return true;
}

void OnOk(HWND hDlg, FileDialog* d) {
  HWND list = GetDlgItem(hDlg, bfwin::kFileDlgList);
  int row = SelectedRow(hDlg);
  // The row is checked against entries before indexing it.
  bool folderChosen = row >= 0 && row < (int)d->entries.size() && d->entries[row].folder;
  std::string typed = NameText(hDlg);
  // Enter on a folder of the list opens it, as does OK with no name typed.
  if (folderChosen && (GetFocus() == list || typed.empty())) {
    ShowFolder(hDlg, d, JoinWin(d->folder, d->entries[row].name));
    return;
  }
  // With no folder chosen and an empty name, OK does nothing.
  if (typed.empty()) return;

  // A wildcard narrows the list instead of choosing a file; a folder part, as in "sub\*.txt", must
  // resolve to an existing folder, which is then shown.
  if (HasWildcard(typed)) {
    size_t leaf = LeafStart(typed);
    std::string folder = d->folder;
    if (leaf > 0 && (!Resolve(d->folder, typed.substr(0, leaf), &folder) || !IsFolder(folder))) {
      Warn(hDlg, *d, typed + "\nパスが存在しません。\nパスを確認してください。");
      RetypeName(hDlg);
      return;
    }
    // Only the leaf stays as pattern and name text, e.g. "*.txt", until the type combo changes.
    d->typedPattern = typed.substr(leaf);
    SetDlgItemText(hDlg, bfwin::kFileDlgName, d->typedPattern.c_str());
    ShowFolder(hDlg, d, folder);
    RetypeName(hDlg);
    return;
  }

  std::string path;
  if (!Resolve(d->folder, typed, &path)) {
    Warn(hDlg, *d, typed + "\nファイル名が正しくありません。");
    RetypeName(hDlg);
    return;
  }
  // A name that resolves to a folder opens it and clears the name box instead of ending the box.
  if (IsFolder(path)) {
    SetDlgItemText(hDlg, bfwin::kFileDlgName, "");
    ShowFolder(hDlg, d, path);
    return;
  }
  // The default extension is added only when the leaf has no dot: "report" becomes "report.txt"
  // for a default of "txt", "a.b" stays; the checks below see the extended path.
  std::string name = path.substr(LeafStart(path));
  if (d->ofn->lpstrDefExt && *d->ofn->lpstrDefExt && name.find('.') == std::string::npos)
    path += std::string(".") + d->ofn->lpstrDefExt;

  DWORD flags = d->ofn->Flags;
  // Either existence flag requires the file's parent to be an existing folder.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(ParentOf(path))) {
    Warn(hDlg, *d, typed + "\nパスが存在しません。\nパスを確認してください。");
    RetypeName(hDlg);
    return;
  }
  bool exists = Exists(path);
  // Only the open box refuses a missing file, and only under OFN_FILEMUSTEXIST.
  if (!d->save && (flags & OFN_FILEMUSTEXIST) && !exists) {
    Warn(hDlg, *d, typed + "\nファイルが見つかりません。\nファイル名を確認してください。");
    RetypeName(hDlg);
    return;
  }
  // Any answer but Yes to the overwrite question returns to the name box.
  if (d->save && (flags & OFN_OVERWRITEPROMPT) && exists &&
      Warn(hDlg, *d, path + " は既に存在します。\n上書きしますか?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    RetypeName(hDlg);
    return;
  }
  // A path too long for the caller's buffer ends with IDABORT, which RunFileDialog reports as
  // FALSE with the error GiveBack set.
  EndDialog(hDlg, GiveBack(hDlg, d, path) ? IDOK : IDABORT);
}

void OnInit(HWND hDlg, FileDialog* d) {
  // Stored first so that handlers reached during the rest of initialisation find the state through
  // StateOf.
  SetWindowLongPtr(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
  HWND list = GetDlgItem(hDlg, bfwin::kFileDlgList);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  ListView_SetImageList(list, bfwin::SystemImageList(true), LVSIL_SMALL);
  // Maps 4 horizontal dialog units to pixels, so each width scales by r.right/4; if 4 units become
  // 6 pixels, the 86-unit name column is 129 pixels.
  RECT r{0, 0, 4, 8};
  MapDialogRect(hDlg, &r);
  struct {
    const char* title;
    int fmt, width;  // width in dialog units
  } columns[] = {{"名前", LVCFMT_LEFT, 86},
                 {"サイズ", LVCFMT_RIGHT, 36},
                 {"種類", LVCFMT_LEFT, 58},
                 {"更新日時", LVCFMT_LEFT, 80}};
  for (int i = 0; i < 4; i++) {
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    c.fmt = columns[i].fmt;
    c.cx = columns[i].width * r.right / 4;
    c.pszText = const_cast<LPSTR>(columns[i].title);
    c.iSubItem = i;
    ListView_InsertColumn(list, i, &c);
  }

  HWND types = GetDlgItem(hDlg, bfwin::kFileDlgTypes);
  for (const Filter& f : d->filters) SendMessage(types, CB_ADDSTRING, 0, (LPARAM)f.description.c_str());
  // nFilterIndex is one-based; 0 or an index past the last filter selects the first.
  DWORD index = d->ofn->nFilterIndex;
  if (!d->filters.empty())
    SendMessage(types, CB_SETCURSEL, (index >= 1 && index <= d->filters.size()) ? index - 1 : 0, 0);

  // A path given as the initial name says where to start.
  std::string initial = d->ofn->lpstrFile ? d->ofn->lpstrFile : "";
  std::string start;
  size_t leaf = LeafStart(initial);
  LPCSTR initialDir = d->ofn->lpstrInitialDir;
  // A folder part naming an existing folder sets the start and leaves only the leaf as the name:
  // "C:\docs\a.txt" starts in "C:\docs" with "a.txt"; otherwise the whole text stays.
  if (leaf > 0 && Resolve("", initial.substr(0, leaf), &start) && IsFolder(start)) {
    initial = initial.substr(leaf);
  } else if (!initialDir || !*initialDir || !Resolve("", initialDir, &start) || !IsFolder(start)) {
    std::string cwd(32768, '\0');
    DWORD n = GetCurrentDirectory((DWORD)cwd.size(), &cwd[0]);
    start = (n > 0 && n < cwd.size()) ? cwd.substr(0, n) : "C:\\";
  }
  // An initial wildcard narrows the first listing as a typed one does.
  if (HasWildcard(initial)) d->typedPattern = initial;
  SetDlgItemText(hDlg, bfwin::kFileDlgName, initial.c_str());
  ShowFolder(hDlg, d, start);
  RetypeName(hDlg);
}

void OnNotify(HWND hDlg, FileDialog* d, NMHDR* hdr) {
  if (hdr->idFrom != (UINT_PTR)bfwin::kFileDlgList) return;
  switch (hdr->code) {
    case LVN_ITEMCHANGED: {
      // Acts only on the change into the selected state, so later updates to a selected row leave
      // the name alone.
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      // A file picked in the list becomes the name; a folder leaves the name alone.
      if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED) &&
          nm->iItem >= 0 && nm->iItem < (int)d->entries.size() && !d->entries[nm->iItem].folder)
        SetDlgItemText(hDlg, bfwin::kFileDlgName, d->entries[nm->iItem].name.c_str());
      break;
    }
    // A double-clicked folder is entered; a file's name goes into the box and through OnOk, so the
    // same existence and overwrite checks apply as for a typed name.
    case NM_DBLCLK: {
      int row = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
      // A double-click on no row is ignored.
      if (row < 0 || row >= (int)d->entries.size()) break;
      if (d->entries[row].folder) {
        ShowFolder(hDlg, d, JoinWin(d->folder, d->entries[row].name));
      } else {
        SetDlgItemText(hDlg, bfwin::kFileDlgName, d->entries[row].name.c_str());
        OnOk(hDlg, d);
      }
      break;
    }
    case LVN_KEYDOWN:
      // Backspace goes up a folder, as in Explorer.
      if (reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey == VK_BACK) GoUp(hDlg, d);
      break;
  }
}

INT_PTR CALLBACK FileDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // d is null until OnInit stores it, so messages before WM_INITDIALOG skip the handlers that need
  // it.
  FileDialog* d = StateOf(hDlg);
  switch (msg) {
    case WM_INITDIALOG:
      OnInit(hDlg, reinterpret_cast<FileDialog*>(lParam));
      return FALSE;  // the focus is on the name box
    case WM_COMMAND:
      if (!d) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          OnOk(hDlg, d);
          return TRUE;
        case IDCANCEL:
          // Cancel ends with IDCANCEL, which RunFileDialog returns as FALSE with no error code.
          EndDialog(hDlg, IDCANCEL);
          return TRUE;
        case bfwin::kFileDlgUp:
          GoUp(hDlg, d);
          return TRUE;
        case bfwin::kFileDlgLookIn:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            // The selection indexes places directly, since FillPlaces added the strings in that
            // order to a combo without CBS_SORT.
            int sel = (int)SendMessage((HWND)lParam, CB_GETCURSEL, 0, 0);
            if (sel >= 0 && sel < (int)d->places.size()) ShowFolder(hDlg, d, d->places[sel]);
          }
          return TRUE;
        case bfwin::kFileDlgTypes:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            // Picking a type drops any typed wildcard so the type's patterns take effect.
            d->typedPattern.clear();
            FillList(hDlg, d);
          }
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      if (d) OnNotify(hDlg, d, reinterpret_cast<NMHDR*>(lParam));
      return FALSE;
  }
  return FALSE;
}

bfwin::DialogTemplate BoxTemplate(const FileDialog& d) {
  // Sizes are in dialog units of the 9-point font; items go in tab order, each label before the
  // control its mnemonic moves to.
  bfwin::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_SETFONT;
  t.hasFont = true;
  t.pointSize = 9;
  t.faceName = "MS Shell Dlg";
  t.cx = 280;
  t.cy = 178;
  t.caption = d.caption;
  auto item = [&](const char* cls, DWORD style, int id, short x, short y, short cx, short cy, const char* text) {
    bfwin::DialogItemTemplate i;
    i.className = cls;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.id = (DWORD)id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.text = text;
    t.items.push_back(i);
  };
  item("Static", SS_LEFT, IDC_STATIC, 7, 8, 54, 8, d.save ? "保存する場所(&I):" : "ファイルの場所(&I):");
  // A drop-down combo's height is that of its opened list.
  item("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, bfwin::kFileDlgLookIn, 64, 6, 182, 150, "");
  item("Button", BS_PUSHBUTTON | WS_TABSTOP, bfwin::kFileDlgUp, 251, 5, 22, 14, "↑");
  item(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_BORDER | WS_TABSTOP,
       bfwin::kFileDlgList, 7, 24, 266, 108, "");
  item("Static", SS_LEFT, IDC_STATIC, 7, 141, 54, 8, "ファイル名(&N):");
  item("Edit", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, bfwin::kFileDlgName, 64, 139, 150, 12, "");
  item("Static", SS_LEFT, IDC_STATIC, 7, 159, 54, 8, "ファイルの種類(&T):");
  item("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, bfwin::kFileDlgTypes, 64, 157, 150, 100, "");
  item("Button", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 220, 138, 53, 14, d.save ? "保存(&S)" : "開く(&O)");
  item("Button", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 220, 156, 53, 14, "キャンセル");
  return t;
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
  // Cleared at each call so CommDlgExtendedError reports only this call on this thread.
  t_lastError = 0;
  // Only the exact OPENFILENAME size is accepted; a null pointer fails the same way.
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
    t_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  // An empty title gets the default caption for open or save.
  d.caption = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "名前を付けて保存" : "ファイルを開く");
  d.filters = ParseFilters(ofn->lpstrFilter);
  HWND owner = ofn->hwndOwner;
  while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
  INT_PTR result =
      bfwin::DialogBoxFromTemplate(BoxTemplate(d), nullptr, owner, FileDialogProc, reinterpret_cast<LPARAM>(&d));
  if (result == -1) t_lastError = CDERR_INITIALIZATION;
  // Only IDOK is success; a box that could not be created also sets CDERR_INITIALIZATION.
  return result == IDOK;
}

}  // namespace

BOOL GetOpenFileName(LPOPENFILENAME lpofn) { return RunFileDialog(lpofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME lpofn) { return RunFileDialog(lpofn, true); }
// Returns the code left by the last call on this thread, 0 after success or cancel.
DWORD CommDlgExtendedError() { return t_lastError; }
