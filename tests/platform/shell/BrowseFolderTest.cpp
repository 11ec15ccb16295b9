// The folder browse box under a temporary home: the caller's selection from
// the callback, typed paths, refusals and cancelling, the folder tree read
// as it is opened, the desktop folder object that makes the caller's
// lists, and a picture of the box.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <shlobj.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "bftest/testing.h"
#include "browsefolder.h"
#include "win/ctl_treeview.h"
#include "win/gdi_surface.h"
#include "win/paths.h"
#include "win/text.h"

namespace {

namespace fs = std::filesystem;
using bftest::WinPathOf;
namespace browse = bfwin::browse;

// Scripts find the box by this caption, and the callback also sets it as the title whenever
// Caller::caption is not empty.
const char kCaption[] = "フォルダの参照";
// BIF_EDITBOX gives the box the edit control that the typed-path tests fill in;
// WithoutASelectionOkReturnsTheDesktop passes BIF_RETURNONLYFSDIRS alone.
const UINT kFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

// What the caller's callback is told to do once the box is up, and what it saw.
struct Caller {
  std::string selectPath;            // sent as a path when not empty
  LPCITEMIDLIST selectList = nullptr;  // sent as a list when given
  std::string caption;               // set when not empty
  // Counts BFFM_INITIALIZED notifications, so a test can check that the callback ran exactly once.
  int initialized = 0;
  // The result of BFFM_SETSELECTION, either TRUE or FALSE; it stays -1 when no selection was sent.
  LRESULT selected = -1;
};

// data is the lParam from BROWSEINFO, which Browse sets to the Caller; every other notification is
// ignored.
int CALLBACK CallerProc(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  auto* caller = reinterpret_cast<Caller*>(data);
  if (msg != BFFM_INITIALIZED) return 0;
  ++caller->initialized;
  if (!caller->caption.empty()) SetWindowText(hwnd, caller->caption.c_str());
  // A list wins over a path when both are set; wParam FALSE marks lParam as a list and TRUE marks
  // it as a path string.
  if (caller->selectList)
    caller->selected = SendMessage(hwnd, BFFM_SETSELECTION, FALSE, reinterpret_cast<LPARAM>(caller->selectList));
  else if (!caller->selectPath.empty())
    caller->selected = SendMessage(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(caller->selectPath.c_str()));
  return 0;
}

// The desktop object's list for a Windows path, as the program makes it
// from its initial folder; NULL when parsing fails (hr says why).
LPITEMIDLIST ParsePath(const std::string& winPath, HRESULT* hr = nullptr) {
  WCHAR wide[MAX_PATH] = {};
  // The path is converted from the ANSI code page into a fixed MAX_PATH buffer, because
  // ParseDisplayName takes wide text.
  MultiByteToWideChar(CP_ACP, 0, winPath.c_str(), -1, wide, MAX_PATH);
  IShellFolder* desktop = nullptr;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_EQ(S_OK, SHGetDesktopFolder(&desktop));
  LPITEMIDLIST pidl = nullptr;
  ULONG eaten = 0;
  // No window, bind context or attributes are passed; the parsed list belongs to the caller, who
  // releases it with FreeList.
  HRESULT result = desktop->ParseDisplayName(nullptr, nullptr, wide, &eaten, &pidl, nullptr);
  desktop->Release();
  // hr is optional, so callers that only need the list can omit it.
  if (hr) *hr = result;
  return pidl;
}

// Lists from the shell are freed through its allocator; ASSERT is usable here because the function
// returns void.
void FreeList(LPITEMIDLIST pidl) {
  LPMALLOC malloc = nullptr;
  ASSERT_EQ(S_OK, SHGetMalloc(&malloc));
  malloc->Free(pidl);
  malloc->Release();
}

std::string PathOfList(LPCITEMIDLIST pidl) {
  char path[MAX_PATH];
  // "(no path)" makes a list with no file system path fail a comparison readably, instead of
  // producing an empty string.
  return SHGetPathFromIDList(pidl, path) ? path : "(no path)";
}

HWND Tree(HWND dlg) { return GetDlgItem(dlg, browse::kTree); }

// item is left null for TVGN_ROOT and TVGN_CARET, which take no start item.
HTREEITEM Next(HWND tree, UINT code, HTREEITEM item = nullptr) {
  return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// The text stays empty if TVM_GETITEM fails; labels longer than MAX_PATH are cut.
std::string Label(HWND tree, HTREEITEM item) {
  char text[MAX_PATH] = "";
  TVITEM tvi{};
  tvi.mask = TVIF_TEXT | TVIF_HANDLE;
  tvi.hItem = item;
  tvi.pszText = text;
  tvi.cchTextMax = sizeof text;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tvi));
  return text;
}

// Labels come in tree order; the result is empty for a folder whose children have not been
// inserted yet.
std::vector<std::string> ChildLabels(HWND tree, HTREEITEM item) {
  std::vector<std::string> labels;
  for (HTREEITEM c = Next(tree, TVGN_CHILD, item); c; c = Next(tree, TVGN_NEXT, c)) labels.push_back(Label(tree, c));
  return labels;
}

// Returns the first child whose label matches exactly, or null when there is none.
HTREEITEM ChildNamed(HWND tree, HTREEITEM item, const std::string& label) {
  for (HTREEITEM c = Next(tree, TVGN_CHILD, item); c; c = Next(tree, TVGN_NEXT, c))
    if (Label(tree, c) == label) return c;
  return nullptr;
}

// cChildren nonzero means the tree draws an expand button, even when no children have been
// inserted yet.
bool ShowsButton(HWND tree, HTREEITEM item) {
  TVITEM tvi{};
  tvi.mask = TVIF_CHILDREN | TVIF_HANDLE;
  tvi.hItem = item;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tvi));
  return tvi.cChildren != 0;
}

class BrowseFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A single mount for / gives the drive C: that the drive-root cases use; Q: has nothing
    // mounted behind it.
    bfwin::SetMountTableForTesting("/dev/sda1 / ext4 rw 0 0\n");
    // alpha is empty, b has one child, Zeta tests case-blind sorting, and the dot-named folders
    // count as hidden.
    for (const char* dir : {"Desktop/Projects", "docs/alpha", "docs/b/inner", "docs/Zeta", "docs/.hidden/deep",
                            ".config"})
      fs::create_directories(m_home.Path(dir));
    // A file in docs, so that typing or parsing its name finds something that is not a folder.
    bftest::WriteFileBytes(m_home.Path("docs/file.txt"), "not a folder");
  }
  // Clears the mount table so later tests do not see this one.
  void TearDown() override { bfwin::SetMountTableForTesting(nullptr); }

  // The Windows path of a folder below the home, given with '/'.
  std::string Win(const std::string& rel) { return WinPathOf(m_home.Path(rel)); }

  // The box as the program runs it; the chosen folder's path, or
  // "(cancelled)". The display name the box gave goes to m_name.
  std::string Browse(Caller* caller, UINT flags = kFlags, LPCITEMIDLIST root = nullptr) {
    // The seed lets a test tell whether the box ever wrote a display name; cancelling leaves it as
    // it is.
    char name[MAX_PATH] = "(untouched)";
    BROWSEINFO bi{};
    bi.pidlRoot = root;
    bi.pszDisplayName = name;
    bi.lpszTitle = "展開先を指定してください";
    bi.ulFlags = flags;
    bi.lpfn = CallerProc;
    bi.lParam = reinterpret_cast<LPARAM>(caller);
    // Blocks until the box closes; a box with no script to answer it comes back cancelled.
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    m_name = name;
    if (!chosen) return "(cancelled)";
    std::string path = PathOfList(chosen);
    FreeList(chosen);
    return path;
  }

  bftest::TempHome m_home;
  std::string m_name;
};

TEST_F(BrowseFolderTest, NobodyToAnswerCancelsTheBoxAfterTheCallbackRan) {
  Caller caller;
  caller.selectPath = Win("docs");
  EXPECT_EQ("(cancelled)", Browse(&caller));
  EXPECT_EQ(1, caller.initialized);
  // TRUE shows the callback could already select in the box before it was closed.
  EXPECT_EQ(TRUE, caller.selected) << "the box was whole when the callback ran";
}

TEST_F(BrowseFolderTest, OkReturnsTheFolderTheCallerSelected) {
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop));
  // The trailing backslash must still select docs/b itself.
  LPITEMIDLIST docs = ParsePath(Win("docs/b") + "\\");
  LPITEMIDLIST hidden = ParsePath(Win(".config"));
  ASSERT_TRUE(docs && hidden);
  struct Case {
    const char* what;
    std::string path;
    LPCITEMIDLIST list;
    std::string expected, name, edit;
  } const cases[] = {
      {"a list from the desktop object", "", docs, Win("docs/b"), "b", "b"},
      {"a path", Win("Desktop/Projects"), nullptr, Win("Desktop/Projects"), "Projects", "Projects"},
      {"a hidden folder, shown for the caller", "", hidden, Win(".config"), ".config", ".config"},
      {"the desktop's own list", "", desktop, Win("Desktop"), "デスクトップ", "デスクトップ"},
      {"a drive root", "C:\\", nullptr, "C:\\", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Caller caller;
    caller.selectPath = c.path;
    caller.selectList = c.list;
    caller.caption = kCaption;
    std::string edit;
    bftest::Script script;
    script.OnDialog(kCaption, [&](HWND dlg) {
      // The edit text is read before OK is clicked, so it shows what the box displayed for the
      // selection.
      edit = bftest::GetText(dlg, browse::kEdit);
      bftest::Click(dlg, IDOK);
    });
    EXPECT_EQ(c.expected, Browse(&caller));
    EXPECT_EQ(TRUE, caller.selected);
    if (!c.name.empty()) {
      EXPECT_EQ(c.name, m_name);
      EXPECT_EQ(c.edit, edit) << "the edit box shows the selected folder's name";
    } else {
      // Only the "(C:)" part of a drive's name is fixed; the edit box must show the same name the
      // box returned.
      EXPECT_NE(std::string::npos, m_name.find("(C:)")) << m_name;
      EXPECT_EQ(m_name, edit);
    }
  }
  // The lists are freed only after every case, because the cases point at them.
  for (LPITEMIDLIST p : {desktop, docs, hidden}) FreeList(p);
}

TEST_F(BrowseFolderTest, WithoutASelectionOkReturnsTheDesktop) {
  Caller caller;
  bftest::Script script;
  script.AnswerDialog(kCaption, IDOK);
  // Without a selection the box opens on the desktop, which maps to the home's Desktop folder.
  EXPECT_EQ(Win("Desktop"), Browse(&caller, BIF_RETURNONLYFSDIRS));
  EXPECT_EQ("デスクトップ", m_name);
}

TEST_F(BrowseFolderTest, SelectingAMissingFolderKeepsTheSelection) {
  Caller caller;
  caller.selectPath = Win("docs/missing");
  bftest::Script script;
  script.AnswerDialog(kCaption, IDOK);
  // A failed BFFM_SETSELECTION leaves the desktop selected, so OK returns it.
  EXPECT_EQ(Win("Desktop"), Browse(&caller));
  EXPECT_EQ(FALSE, caller.selected);
}

TEST_F(BrowseFolderTest, OkReturnsATypedPath) {
  struct Case {
    const char* typed;
    std::string expected;
  } const cases[] = {
      {"", Win("docs")},  // an emptied box: the selection
      {"Zeta", Win("docs/Zeta")},
      {"  b\\inner\\ ", Win("docs/b/inner")},
      {"..\\Desktop", Win("Desktop")},
      {".hidden", Win("docs/.hidden")},
      {"C:\\", "C:\\"},
  };
  const std::string full = Win("Desktop/Projects");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Caller caller;
    caller.selectPath = Win("docs");
    bftest::Script script;
    script.OnDialog(kCaption, [&](HWND dlg) {
      bftest::SetText(dlg, browse::kEdit, c.typed);
      bftest::Click(dlg, IDOK);
    });
    EXPECT_EQ(c.expected, Browse(&caller));
    // An accepted path must close the box without any message box.
    EXPECT_TRUE(script.MessageBoxes().empty());
  }
  // A full path needs no selection, and the display name is taken from its last part.
  Caller caller;
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND dlg) {
    bftest::SetText(dlg, browse::kEdit, full.c_str());
    bftest::Click(dlg, IDOK);
  });
  EXPECT_EQ(full, Browse(&caller));
  EXPECT_EQ("Projects", m_name);
}

TEST_F(BrowseFolderTest, ATypedPathThatIsNoFolderIsRefusedAndTheBoxStaysOpen) {
  // A missing folder, a relative name that is a file, and an unmounted drive are each refused.
  for (const std::string& typed : {Win("docs/missing"), std::string("file.txt"), std::string("Q:\\nowhere")}) {
    SCOPED_TRACE(typed);
    Caller caller;
    caller.selectPath = Win("docs");
    bool openAfterRefusal = false;
    std::string editAfterRefusal;
    bftest::Script script;
    script.OnDialog(kCaption, [&](HWND dlg) {
      bftest::SetText(dlg, browse::kEdit, typed.c_str());
      bftest::Click(dlg, IDOK);
      // Read right after OK, so a refused OK is seen leaving the box up; the Cancel below then
      // ends Browse.
      openAfterRefusal = IsWindowVisible(dlg);
      editAfterRefusal = bftest::GetText(dlg, browse::kEdit);
      bftest::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ("(cancelled)", Browse(&caller));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(typed, editAfterRefusal) << "the typed text stays for mending";
    std::vector<bftest::Script::Asked> asked = script.MessageBoxes();
    // Exactly one message box, titled with the caption and naming the refused text.
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(kCaption, asked[0].caption);
    EXPECT_NE(std::string::npos, asked[0].text.find(typed)) << asked[0].text;
  }
}

TEST_F(BrowseFolderTest, CancelReturnsNoFolderWhateverWasSelectedOrTyped) {
  Caller caller;
  caller.selectPath = Win("docs");
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND dlg) {
    bftest::SetText(dlg, browse::kEdit, "Zeta");
    bftest::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ("(cancelled)", Browse(&caller));
  EXPECT_EQ("(untouched)", m_name);
}

TEST_F(BrowseFolderTest, TheTreeListsSubFoldersOnlyWhenOpened) {
  Caller caller;
  caller.selectPath = Win("docs");
  std::vector<std::string> rootItems, beforeOpening, afterOpening, openedByMouse;
  bool docsButton = false, alphaButton = true, bButton = false;
  // The home folder's item is labelled with the last part of the home path.
  std::string home = fs::path(m_home.Home()).filename().string();
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = Tree(dlg);
    HTREEITEM root = Next(tree, TVGN_ROOT);
    EXPECT_EQ("デスクトップ", Label(tree, root));
    rootItems = ChildLabels(tree, root);
    // The caret sits on docs because the callback selected it.
    HTREEITEM docs = Next(tree, TVGN_CARET);
    EXPECT_EQ("docs", Label(tree, docs));
    docsButton = ShowsButton(tree, docs);
    beforeOpening = ChildLabels(tree, docs);
    EXPECT_TRUE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(docs)));
    afterOpening = ChildLabels(tree, docs);
    alphaButton = ShowsButton(tree, ChildNamed(tree, docs, "alpha"));
    HTREEITEM b = ChildNamed(tree, docs, "b");
    bButton = ShowsButton(tree, b);
    RECT label{};
    // TVM_GETITEMRECT takes the item handle in the rectangle's storage and overwrites it; TRUE
    // asks for the label's bounds only.
    memcpy(&label, &b, sizeof b);  // the item goes in the rectangle's first bytes
    SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    bftest::DoubleClickAt(tree, (label.left + label.right) / 2, (label.top + label.bottom) / 2);
    // Lets the double click be handled before b's children are read.
    bftest::Pump();
    openedByMouse = ChildLabels(tree, b);
    bftest::Click(dlg, IDCANCEL);
  });
  Browse(&caller);
  ASSERT_EQ(3u, rootItems.size());
  EXPECT_EQ(home, rootItems[0]) << "the home folder first";
  EXPECT_NE(std::string::npos, rootItems[1].find("(C:)")) << rootItems[1];
  EXPECT_EQ("Projects", rootItems[2]) << "then the desktop's own folders";
  EXPECT_TRUE(docsButton);
  EXPECT_TRUE(beforeOpening.empty()) << "nothing is read before the folder opens";
  // A case-sensitive sort would put Zeta before alpha; file.txt, .hidden and the other dot-named
  // folders must not show.
  EXPECT_EQ((std::vector<std::string>{"alpha", "b", "Zeta"}), afterOpening)
      << "by name regardless of case; no files, no hidden folders";
  EXPECT_FALSE(alphaButton) << "an empty folder has nothing to open";
  EXPECT_TRUE(bButton);
  EXPECT_EQ((std::vector<std::string>{"inner"}), openedByMouse) << "a double click opens a folder too";
}

TEST_F(BrowseFolderTest, ARootListKeepsTheTreeInsideThatFolder) {
  LPITEMIDLIST docs = ParsePath(Win("docs"));
  ASSERT_TRUE(docs);
  Caller caller;
  caller.selectPath = Win("Desktop/Projects");
  std::string rootLabel;
  std::vector<std::string> rootItems;
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = Tree(dlg);
    HTREEITEM root = Next(tree, TVGN_ROOT);
    rootLabel = Label(tree, root);
    rootItems = ChildLabels(tree, root);
    EXPECT_EQ(nullptr, Next(tree, TVGN_NEXT, root)) << "one root";
    bftest::Click(dlg, IDOK);
  });
  // The selection lies outside the root and fails, so OK returns the root itself.
  EXPECT_EQ(Win("docs"), Browse(&caller, kFlags, docs));
  EXPECT_EQ(FALSE, caller.selected) << "a folder outside the root cannot be selected";
  EXPECT_EQ("docs", rootLabel);
  EXPECT_EQ((std::vector<std::string>{"alpha", "b", "Zeta"}), rootItems);
  FreeList(docs);
}

TEST_F(BrowseFolderTest, TheBoxResizesAndIsDrawn) {
  Caller caller;
  caller.selectPath = Win("docs/b");
  caller.caption = kCaption;
  RECT treeBefore{}, treeAfter{}, okBefore{}, okAfter{}, smallest{};
  std::string png;
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = Tree(dlg);
    // docs/b is expanded and the messages pumped first, so the picture shows inner.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Next(tree, TVGN_CARET)));
    bftest::Pump();
    fs::create_directories(TEST_OUTPUT_DIR);
    png = std::string(TEST_OUTPUT_DIR) + "/browse-folder.png";
    // Removing any earlier file keeps a stale picture from passing the ReadPng check below.
    fs::remove(png);
    EXPECT_TRUE(bftest::WritePng(dlg, png));

    RECT window;
    GetWindowRect(dlg, &window);
    GetWindowRect(tree, &treeBefore);
    GetWindowRect(GetDlgItem(dlg, IDOK), &okBefore);
    // The box grows by 100 by 80; the tree must grow by the same amount, and OK must move by it.
    SetWindowPos(dlg, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 80,
                 SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(tree, &treeAfter);
    GetWindowRect(GetDlgItem(dlg, IDOK), &okAfter);
    // A 50 by 50 request is clamped to the first size; the offsets compare sizes only, not
    // positions.
    SetWindowPos(dlg, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(dlg, &smallest);
    OffsetRect(&smallest, -smallest.left, -smallest.top);
    OffsetRect(&window, -window.left, -window.top);
    EXPECT_TRUE(EqualRect(&window, &smallest)) << "no smaller than it was made";
    bftest::Click(dlg, IDCANCEL);
  });
  Browse(&caller);
  EXPECT_EQ(treeBefore.right - treeBefore.left + 100, treeAfter.right - treeAfter.left);
  EXPECT_EQ(treeBefore.bottom - treeBefore.top + 80, treeAfter.bottom - treeAfter.top);
  EXPECT_EQ(okBefore.left + 100, okAfter.left) << "the buttons keep to the bottom right";
  EXPECT_EQ(okBefore.top + 80, okAfter.top);
  bfwin::KRef<bfwin::Surface> picture = bfwin::ReadPng(png.c_str());
  ASSERT_TRUE(picture);
  EXPECT_GT(picture->Width(), 200);
}

TEST(DesktopFolderTest, ParsesFullPathsOfExistingItems) {
  bftest::TempDir dir;
  // A Japanese folder name checks that non-ASCII paths parse and come back unchanged.
  fs::create_directories(dir.PosixPath("フォルダ"));
  bftest::WriteFileBytes(dir.PosixPath("file.txt"), "x");
  const std::string folder = WinPathOf(dir.PosixPath("フォルダ"));
  struct Case {
    std::string path;
    HRESULT hr;
    std::string expected;
  } const cases[] = {
      {folder, S_OK, folder},
      {folder + "\\", S_OK, folder},
      {WinPathOf(dir.PosixPath("file.txt")), S_OK, WinPathOf(dir.PosixPath("file.txt"))},
      {"C:", S_OK, "C:\\"},
      {folder + "\\missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ""},
      {"フォルダ", E_INVALIDARG, ""},
      {"\\\\server\\share", E_INVALIDARG, ""},
      {"", E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Seeded with E_FAIL, so a call that never sets hr cannot match the expected value.
    HRESULT hr = E_FAIL;
    LPITEMIDLIST pidl = ParsePath(c.path, &hr);
    EXPECT_EQ(c.hr, hr);
    if (c.hr == S_OK) {
      ASSERT_TRUE(pidl);
      EXPECT_EQ(c.expected, PathOfList(pidl));
      FreeList(pidl);
    } else {
      EXPECT_EQ(nullptr, pidl);
    }
  }
  // Seeded with S_OK, so FAILED shows that the parse really set a failure.
  HRESULT hr = S_OK;
  EXPECT_EQ(nullptr, ParsePath("Q:\\x", &hr)) << "a drive nothing is mounted on";
  EXPECT_TRUE(FAILED(hr));
}

}  // namespace
