// The folder browse box (SHBrowseForFolder): a tree of folders below the
// desktop, read folder by folder as the user opens them, with an optional
// edit box for a typed path. Our own dialog, made from a template in code.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "browsefolder.h"
#include "shell_private.h"
#include "win/ctl_button.h"
#include "win/ctl_edit.h"
#include "win/ctl_static.h"
#include "win/ctl_treeview.h"
#include "win/dialog.h"
#include "win/dialog_hooks.h"
#include "win/restemplate.h"
#include "win/user.h"

namespace bfwin {
namespace {

using namespace browse;

const char kCaption[] = "フォルダの参照";

// One folder of the tree; the tree item's lParam points at it.
struct Node {
  std::string posix;
  int csidl = -1;
  std::string label;
  int icon = kIconFolder;
  bool filled = false;  // its sub-folders are in the tree
};

struct BrowseBox {
  BROWSEINFOA* info = nullptr;
  Node rootFolder;
  HWND tree = nullptr, edit = nullptr;
  std::vector<std::unique_ptr<Node>> nodes;
  HTREEITEM root = nullptr;
  POINT minTrack{};
  Node chosen;
};

// ---------------------------------------------------------------------------
// Folders on disk

bool IsFolder(const std::string& posix) {
  struct stat st;
  return stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder (or a link to one) the tree lists: a name starting with '.' is
// hidden, as the rest of the layer has it, and stays out.
bool IsListedFolder(const std::string& dir, const struct dirent* e) {
  if (e->d_name[0] == '.') return false;
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
  return IsFolder(shell::Child(dir, e->d_name));
}

// The listed sub-folders' names; with `firstOnly`, stops at the first one.
std::vector<std::string> SubFolders(const std::string& dir, bool firstOnly = false) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (const struct dirent* e = readdir(d)) {
    if (!IsListedFolder(dir, e)) continue;
    names.push_back(e->d_name);
    if (firstOnly) break;
  }
  closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = shell::Lower(a), lb = shell::Lower(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/" || path == folder) return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The name and small icon a folder window shows for a Windows path.
void DescribeForTree(const std::string& winPath, Node* node) {
  SHFILEINFO sfi{};
  if (SHGetFileInfo(winPath.c_str(), 0, &sfi, sizeof sfi, SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) {
    node->label = sfi.szDisplayName;
    node->icon = sfi.iIcon;
  } else {
    node->label = PosixNameToWin(shell::Leaf(node->posix));
  }
}

// ---------------------------------------------------------------------------
// The tree

Node* NodeOf(BrowseBox* box, HTREEITEM item) {
  if (!item) return nullptr;
  TVITEM tvi{};
  tvi.mask = TVIF_PARAM | TVIF_HANDLE;
  tvi.hItem = item;
  if (!SendMessage(box->tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tvi))) return nullptr;
  return reinterpret_cast<Node*>(tvi.lParam);
}

HTREEITEM AddItem(BrowseBox* box, HTREEITEM parent, std::unique_ptr<Node> node) {
  TVINSERTSTRUCT ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  ins.item.pszText = const_cast<char*>(node->label.c_str());
  ins.item.iImage = node->icon;
  ins.item.iSelectedImage = node->icon == kIconFolder ? kIconFolderOpen : node->icon;
  ins.item.cChildren = I_CHILDRENCALLBACK;  // looked at only when the item is drawn
  ins.item.lParam = reinterpret_cast<LPARAM>(node.get());
  box->nodes.push_back(std::move(node));
  return reinterpret_cast<HTREEITEM>(SendMessage(box->tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM AddFolder(BrowseBox* box, HTREEITEM parent, const std::string& posix) {
  auto node = std::make_unique<Node>();
  node->posix = posix;
  node->label = PosixNameToWin(shell::Leaf(posix));
  return AddItem(box, parent, std::move(node));
}

// The desktop holds the home folder and the drives before its own folders,
// as Windows' desktop holds My Documents and My Computer.
void AddDesktopItems(BrowseBox* box) {
  const std::string home = HomeFolder();
  if (!home.empty() && IsFolder(home)) AddFolder(box, box->root, home);
  for (const DriveMount& drive : CurrentDrives()) {
    auto node = std::make_unique<Node>();
    node->posix = drive.root;
    DescribeForTree(std::string(1, drive.letter) + ":\\", node.get());
    AddItem(box, box->root, std::move(node));
  }
}

void Fill(BrowseBox* box, HTREEITEM item, Node* node) {
  if (node->filled) return;
  node->filled = true;
  if (item == box->root && node->csidl == CSIDL_DESKTOP) AddDesktopItems(box);
  for (const std::string& name : SubFolders(node->posix)) AddFolder(box, item, shell::Child(node->posix, name));
}

// The item among `parent`'s children that names `posix` or holds it most
// closely; NULL when none does.
HTREEITEM ClosestChild(BrowseBox* box, HTREEITEM parent, const std::string& posix, size_t* length) {
  HTREEITEM best = nullptr;
  *length = 0;
  for (auto c = reinterpret_cast<HTREEITEM>(SendMessage(box->tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)parent)); c;
       c = reinterpret_cast<HTREEITEM>(SendMessage(box->tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)c))) {
    Node* n = NodeOf(box, c);
    if (n && IsWithin(posix, n->posix) && (!best || n->posix.size() > *length)) {
      best = c;
      *length = n->posix.size();
    }
  }
  return best;
}

// Opens the tree down to the folder and selects it. A hidden folder on the
// way is added to the tree, so that a folder the caller names is always
// shown. False when the folder is not there.
bool SelectFolder(BrowseBox* box, const std::string& target) {
  if (!IsFolder(target)) return false;
  HTREEITEM item = box->root;
  for (;;) {
    Node* node = NodeOf(box, item);
    if (!node) return false;
    if (node->posix == target) break;
    Fill(box, item, node);
    size_t length;
    HTREEITEM next = ClosestChild(box, item, target, &length);
    const bool inside = IsWithin(target, node->posix);
    if (!next || (inside && length <= node->posix.size())) {
      if (!inside) return false;
      size_t end = target.find('/', node->posix == "/" ? 1 : node->posix.size() + 1);
      next = AddFolder(box, item, target.substr(0, end));
      if (!next) return false;
    }
    SendMessage(box->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    item = next;
  }
  SendMessage(box->tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessage(box->tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  return true;
}

LRESULT OnTreeNotify(BrowseBox* box, NMHDR* hdr) {
  switch (hdr->code) {
    case TVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
      Node* node = reinterpret_cast<Node*>(di->item.lParam);
      if ((di->item.mask & TVIF_CHILDREN) && node) {
        di->item.cChildren = node->filled || !SubFolders(node->posix, true).empty() ? 1 : 0;
        di->item.mask |= TVIF_DI_SETITEM;
      }
      return 0;
    }
    case TVN_ITEMEXPANDING: {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
      if (nm->action == TVE_EXPAND)
        if (Node* node = NodeOf(box, nm->itemNew.hItem)) Fill(box, nm->itemNew.hItem, node);
      return 0;
    }
    case TVN_SELCHANGED: {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
      Node* node = NodeOf(box, nm->itemNew.hItem);
      if (box->edit) SetWindowText(box->edit, node ? node->label.c_str() : "");
      return 0;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// OK

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A typed path, full or relative to the selected folder, as an existing
// folder's POSIX path.
bool TypedFolder(const std::string& typed, const Node* selected, std::string* posix) {
  const bool full = typed[0] == '\\' || typed[0] == '/' || (typed.size() >= 2 && typed[1] == ':');
  std::string win = typed;
  if (!full) {
    if (!selected) return false;
    win = PosixToWin(selected->posix);
    if (win.back() != '\\') win += '\\';
    win += typed;
  }
  return WinToPosix(win.c_str(), posix) && IsFolder(*posix);
}

void OnOk(HWND hDlg, BrowseBox* box) {
  Node* selected = NodeOf(box, reinterpret_cast<HTREEITEM>(SendMessage(box->tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
  std::string typed;
  if (box->edit) {
    int length = GetWindowTextLength(box->edit);
    std::vector<char> text((size_t)length + 1);
    GetWindowText(box->edit, text.data(), length + 1);
    typed = Trimmed(text.data());
  }
  // The selected folder's own name, as the box put it there, means that folder.
  if (typed.empty() || (selected && typed == selected->label)) {
    if (!selected) return;
    box->chosen = *selected;
    EndDialog(hDlg, IDOK);
    return;
  }
  std::string posix;
  if (!TypedFolder(typed, selected, &posix)) {
    // Windows would hand back the selected folder instead of what was typed;
    // saying so keeps the caller from working in a folder nobody chose.
    char caption[256];
    GetWindowText(hDlg, caption, sizeof caption);
    MessageBox(hDlg, ("'" + typed + "' というフォルダは見つかりません。").c_str(), caption,
               MB_OK | MB_ICONEXCLAMATION);
    SetFocus(box->edit);
    SendMessage(box->edit, EM_SETSEL, 0, -1);
    return;
  }
  box->chosen = Node();
  box->chosen.posix = WithoutTrailingSlashes(posix);
  DescribeForTree(PosixToWin(box->chosen.posix), &box->chosen);
  EndDialog(hDlg, IDOK);
}

// ---------------------------------------------------------------------------
// The dialog

POINT Dlu(HWND hDlg, int x, int y) {
  RECT r{0, 0, x, y};
  MapDialogRect(hDlg, &r);
  return POINT{r.right, r.bottom};
}

void Place(HWND hDlg, int id, int x, int y, int cx, int cy) {
  if (HWND c = GetDlgItem(hDlg, id)) MoveWindow(c, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0, TRUE);
}

// Title on top, buttons at the bottom right, the edit box above them, and
// the tree taking what is left.
void Layout(HWND hDlg, BrowseBox* box, int cx, int cy) {
  const POINT margin = Dlu(hDlg, 7, 7), button = Dlu(hDlg, 50, 14), gap = Dlu(hDlg, 4, 4),
              title = Dlu(hDlg, 0, 20), editSize = Dlu(hDlg, 0, 12), label = Dlu(hDlg, 36, 8);
  const int buttonsTop = cy - margin.y - button.y;
  Place(hDlg, IDCANCEL, cx - margin.x - button.x, buttonsTop, button.x, button.y);
  Place(hDlg, IDOK, cx - margin.x - gap.x - 2 * button.x, buttonsTop, button.x, button.y);
  int treeBottom = buttonsTop - margin.y;
  if (box->edit) {
    const int editTop = treeBottom - editSize.y;
    Place(hDlg, kEditLabel, margin.x, editTop + (editSize.y - label.y) / 2, label.x, label.y);
    Place(hDlg, kEdit, margin.x + label.x, editTop, cx - 2 * margin.x - label.x, editSize.y);
    treeBottom = editTop - gap.y;
  }
  Place(hDlg, kTitle, margin.x, margin.y, cx - 2 * margin.x, title.y);
  const int treeTop = margin.y + title.y + gap.y;
  Place(hDlg, kTree, margin.x, treeTop, cx - 2 * margin.x, treeBottom - treeTop);
}

void MakeTree(HWND hDlg, BrowseBox* box) {
  box->tree = GetDlgItem(hDlg, kTree);
  SendMessage(box->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(SystemImageList(true)));
  auto root = std::make_unique<Node>(box->rootFolder);
  if (root->csidl == CSIDL_DESKTOP) {
    root->label = "デスクトップ";
    root->icon = kIconDesktop;
  } else {
    DescribeForTree(PosixToWin(root->posix), root.get());
  }
  Node* node = root.get();
  box->root = AddItem(box, TVI_ROOT, std::move(root));
  Fill(box, box->root, node);
  SendMessage(box->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(box->root));
  SendMessage(box->tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(box->root));
}

INT_PTR CALLBACK BrowseProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<BrowseBox*>(GetWindowLongPtr(hDlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<BrowseBox*>(lParam);
      SetWindowLongPtr(hDlg, DWLP_USER, lParam);
      box->edit = GetDlgItem(hDlg, kEdit);
      if (box->edit) SendMessage(box->edit, EM_LIMITTEXT, MAX_PATH - 1, 0);
      MakeTree(hDlg, box);
      RECT client, window;
      GetClientRect(hDlg, &client);
      GetWindowRect(hDlg, &window);
      Layout(hDlg, box, client.right, client.bottom);
      box->minTrack = POINT{window.right - window.left, window.bottom - window.top};
      if (box->info->lpfn) box->info->lpfn(hDlg, BFFM_INITIALIZED, 0, box->info->lParam);
      SetFocus(box->tree);
      return FALSE;
    }
    case WM_SIZE:
      if (box) {
        Layout(hDlg, box, LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(hDlg, nullptr, TRUE);
      }
      return TRUE;
    case WM_GETMINMAXINFO:
      if (box && box->minTrack.x) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = box->minTrack;
      return TRUE;
    case WM_NOTIFY:
      if (box && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == box->tree) {
        SetWindowLongPtr(hDlg, DWLP_MSGRESULT, OnTreeNotify(box, reinterpret_cast<NMHDR*>(lParam)));
        return TRUE;
      }
      return FALSE;
    case BFFM_SETSELECTIONA: {
      std::string posix;
      ShellFolder folder;
      bool ok = false;
      if (wParam) {
        ok = lParam && WinToPosix(reinterpret_cast<LPCSTR>(lParam), &posix);
      } else if (ReadIdList(reinterpret_cast<LPCITEMIDLIST>(lParam), &folder) && !folder.isVirtual) {
        ok = true;
        posix = folder.posix;
      }
      SetWindowLongPtr(hDlg, DWLP_MSGRESULT, ok && SelectFolder(box, WithoutTrailingSlashes(posix)));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) OnOk(hDlg, box);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

DialogTemplate BrowseTemplate(const BROWSEINFOA& bi) {
  DialogTemplate t;
  const bool resizable = bi.ulFlags & BIF_NEWDIALOGSTYLE;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER | (resizable ? WS_THICKFRAME : DS_MODALFRAME);
  t.cx = 212;
  t.cy = 236;
  t.caption = kCaption;
  t.hasFont = true;
  t.pointSize = 9;
  t.faceName = "MS UI Gothic";
  // Laid out afresh when the box is made and at every resize.
  auto item = [&](const char* cls, DWORD style, int id, const char* text) {
    DialogItemTemplate i;
    i.className = cls;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.id = (DWORD)id;
    i.cx = 10;
    i.cy = 10;
    i.text = text;
    t.items.push_back(i);
  };
  item("Static", SS_LEFT | SS_NOPREFIX, kTitle, bi.lpszTitle ? bi.lpszTitle : "");
  item(WC_TREEVIEW, WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS, kTree, "");
  if (bi.ulFlags & BIF_EDITBOX) {
    item("Static", SS_LEFT, kEditLabel, "フォルダ(&F):");
    item("Edit", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEdit, "");
  }
  item("Button", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, "OK");
  item("Button", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, "キャンセル");
  return t;
}

// The tree's root: the desktop, or the folder the caller's list names.
bool RootFolder(LPCITEMIDLIST pidlRoot, Node* root) {
  ShellFolder f;
  if (pidlRoot ? !ReadIdList(pidlRoot, &f) || f.isVirtual : FAILED(ResolveSpecialFolder(CSIDL_DESKTOP, false, &f)))
    return false;
  root->posix = WithoutTrailingSlashes(f.posix);
  root->csidl = f.csidl == CSIDL_DESKTOP ? CSIDL_DESKTOP : -1;
  return IsFolder(root->posix);
}

}  // namespace
}  // namespace bfwin

using namespace bfwin;

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFOA lpbi) {
  if (!lpbi) return nullptr;
  BrowseBox box;
  box.info = lpbi;
  if (!RootFolder(lpbi->pidlRoot, &box.rootFolder)) return nullptr;
  RegisterTreeViewClass();
  if (DialogBoxFromTemplate(BrowseTemplate(*lpbi), nullptr, lpbi->hwndOwner, BrowseProc,
                            reinterpret_cast<LPARAM>(&box)) != IDOK)
    return nullptr;
  ShellFolder folder;
  folder.posix = box.chosen.posix;
  folder.csidl = box.chosen.csidl;
  LPITEMIDLIST pidl = NewIdList(folder);
  if (!pidl) return nullptr;
  if (lpbi->pszDisplayName) shell::CopyCut(box.chosen.label, lpbi->pszDisplayName, MAX_PATH);
  lpbi->iImage = box.chosen.icon;
  return pidl;
}
