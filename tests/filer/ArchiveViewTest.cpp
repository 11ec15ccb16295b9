// The archive listing display in the main window: the listing runs on the job
// thread into the record, and the list box or the report list shows it; the summary
// and selection texts, the unlistable archive and the style switch.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ArchiveListBox.h"
#include "ArchiveListCtrl.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "JobCodes.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

std::string PicturePath(const char* name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

class ArchiveViewTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  void TearDown() override {
    theApp.m_lstArchiveEntries.RemoveAll();
    MainWindowTest::TearDown();
  }

  // What the identification does for an archive: an empty record of the kind, the
  // view, and the listing on the job thread while this thread pumps. onPump runs at
  // every round of the wait.
  static void ShowArchive(CMainFilerDlg& dlg, const std::string& winFolder, const std::string& name, ArchiveKind nKind,
                          const std::function<void()>& onPump = nullptr) {
    // As selecting the archive does: the view it had (the drive list at first) goes.
    Inside(dlg).m_viewPane.DestroyPreviewViews();
    Inside(dlg).m_archiveEntries.Clear();
    theApp.m_lstArchiveEntries.RemoveAll();
    Inside(dlg).m_strCurFolder = (winFolder + "\\").c_str();
    Inside(dlg).m_strSelName = name.c_str();
    Inside(dlg).m_strShownArchive = name.c_str();
    Inside(dlg).m_archiveEntries.listKind = nKind;
    Inside(dlg).m_viewPane.CreateArchiveView();
    Inside(dlg).m_pListSink.reset(
        new CWindowListSink(dlg.m_hWnd, WM_ARCHIVE_LISTING_DONE, NULL, (winFolder + "\\" + name).c_str(), nKind));
    Inside(dlg).m_job.StartListing(Inside(dlg).m_pListSink.get());
    while (Inside(dlg).m_job.m_pThread != NULL) {
      MSG msg;
      while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      if (onPump) onPump();
      ::Sleep(1);
    }
    dlg.TakeListing();
    dlg.UpdateAllData(FALSE);
  }

  static CString InfoLine(HWND hwnd) {
    char sz[512] = {};
    ::GetDlgItemText(hwnd, IDC_INFOLINE, sz, sizeof sz);
    return sz;
  }
  // What the info line's tooltip says.
  static std::string InfoLineTip(CMainFilerDlg& dlg) {
    TOOLINFO ti = {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = dlg.m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(Inside(dlg).m_infoLine.m_hWnd);
    char text[512] = {};
    ti.lpszText = text;
    Inside(dlg).m_tooltip.SendMessage(TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    return text;
  }
  static void BoxSelectionChanged(CMainFilerDlg& dlg) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ARCHIVELISTBOX, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_viewPane.m_pArchiveBox->m_hWnd));
  }
  static void ViewNotifies(CMainFilerDlg& dlg, UINT code) {
    NMHDR hdr = {Inside(dlg).m_viewPane.m_pArchiveView->m_hWnd, IDC_ARCHIVELISTVIEW, code};
    dlg.SendMessage(WM_NOTIFY, IDC_ARCHIVELISTVIEW, reinterpret_cast<LPARAM>(&hdr));
  }
};

const std::vector<std::pair<std::string, std::string>> kSmallTree = {
    {"readme.txt", std::string(1500, 'r')},
    {"docs/", ""},
    {"docs/sub/", ""},
    {"docs/sub/guide.html", std::string(40000, 'g')},
    {"docs/日本語の名前.txt", std::string(3000, 'j')},
    {"pictures/photo.jpg", std::string(250000, 'p')},
    {"noextension", "x"},
};

TEST_F(ArchiveViewTest, AListedZipFillsTheListBoxThenTheReportListWithItsColumns) {
  bftest::WriteFileBytes(Posix("arc/tree.zip"), filertest::StoredZip(kSmallTree));
  theApp.m_settings.m_nUnpStyle = 1;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    ShowArchive(dlg, Win("arc"), "tree.zip", kArchiveZip);
    // Each extension's place in the names is its image's place in the list.
    EXPECT_EQ(Inside(dlg).m_panes.m_fileTypeIcons.GetImageCount(), static_cast<int>(Inside(dlg).m_panes.m_iconNames.GetSize()));
    ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
    EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveBox->GetCount(), static_cast<int>(kSmallTree.size()));
    EXPECT_TRUE(Inside(dlg).m_viewPane.m_pArchiveBox->IsItemFolder(1));
    EXPECT_FALSE(Inside(dlg).m_viewPane.m_pArchiveBox->IsItemFolder(0));
    CString strText;
    Inside(dlg).m_viewPane.m_pArchiveBox->GetItemText(3, strText);
    EXPECT_EQ(strText, "docs/sub/guide.html");
    EXPECT_EQ(InfoLine(hwnd), "7個のﾌｧｲﾙ 合計 287.60 KB");
    EXPECT_EQ(Inside(dlg).m_strShownArchive, "tree.zip");
    // A registered extension got its image; one without a dot keeps the document.
    EXPECT_GT(GetExtensionIconIndex(Inside(dlg).m_viewPane.m_pArchiveBox->IconCache(), "docs/sub/guide.html"), 1);
    EXPECT_EQ(GetExtensionIconIndex(Inside(dlg).m_viewPane.m_pArchiveBox->IconCache(), "noextension"), 0);
    EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("archive-view-list-box.png")));

    // The one selected folder reads its last level and "Dir".
    Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(2, TRUE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ARCHIVELISTBOX, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_viewPane.m_pArchiveBox->m_hWnd));
    EXPECT_EQ(InfoLine(hwnd), "sub Dir");
    Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(3, TRUE);
    Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(5, TRUE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ARCHIVELISTBOX, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_viewPane.m_pArchiveBox->m_hWnd));
    EXPECT_EQ(InfoLine(hwnd), "3個の選択 283.20 KB");
    CString* pNames = NULL;
    int* pIndexes = NULL;
    ASSERT_EQ(Inside(dlg).m_viewPane.GetArchiveBoxSelCount(), 3);
    ASSERT_EQ(Inside(dlg).m_viewPane.GetArchiveBoxSelNames(&pNames, &pIndexes, 3), 0);
    EXPECT_EQ(pNames[0], "docs/sub/");
    EXPECT_EQ(pNames[2], "pictures/photo.jpg");
    EXPECT_EQ(pIndexes[1], 3);
    delete[] pNames;
    delete[] pIndexes;

    // The shift makes the report list, keeps the style and widens the view pane.
    dlg.SendMessage(WM_LISTSTYLE_SHIFT);
    EXPECT_EQ(theApp.m_settings.m_nUnpStyle, 2);
    ASSERT_EQ(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
    ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveView, nullptr);
    CArchiveListCtrl& view = *Inside(dlg).m_viewPane.m_pArchiveView;
    ASSERT_EQ(view.GetItemCount(), static_cast<int>(kSmallTree.size()));
    EXPECT_EQ(view.GetItemText(3, 0), "docs/sub/guide.html");
    EXPECT_EQ(view.GetItemText(3, 1), "39.06 KB");
    EXPECT_EQ(view.GetItemText(1, 1), "-");
    EXPECT_EQ(view.GetItemText(1, 2), "-");
    EXPECT_EQ(view.GetItemText(3, 3).GetLength(), 14);  // yy/mm/dd hh:mm
    EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("archive-view-report.png")));

    view.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    view.SetItemState(6, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(InfoLine(hwnd), "2個の選択 合計 2.93 KB");
    CString* pRows = NULL;
    ASSERT_EQ(Inside(dlg).m_viewPane.GetArchiveViewSelCount(), 2);
    ASSERT_EQ(Inside(dlg).m_viewPane.GetArchiveViewSelNames(&pRows, 2, 1), 0);
    EXPECT_EQ(pRows[0], "docs/日本語の名前.txt");
    EXPECT_EQ(pRows[1], "noextension");
    delete[] pRows;
    ASSERT_EQ(Inside(dlg).m_viewPane.GetArchiveViewSelNames(&pRows, 2, 2), 0);
    EXPECT_EQ(pRows[1], "fnoextension");
    delete[] pRows;
    // More rows than the caller has room for.
    EXPECT_EQ(Inside(dlg).m_viewPane.GetArchiveViewSelNames(&pRows, 1, 1), -1);
    EXPECT_EQ(pRows, nullptr);

    // Switching back gives the same entries in the list box again.
    dlg.SendMessage(WM_LISTSTYLE_SWITCH);
    ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
    EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveBox->GetCount(), static_cast<int>(kSmallTree.size()));
  });
  theApp.m_settings.m_nUnpStyle = 1;
}

// The archive view is made on the heap by the window: whichever style was shown
// first and whichever the switch made, none is left behind once the window is closed.
TEST_F(ArchiveViewTest, TheArchiveViewGoesWithTheWindowInEitherStyle) {
  bftest::WriteFileBytes(Posix("arc/tree.zip"), filertest::StoredZip(kSmallTree));
  for (const short style : {1, 2}) {
    SCOPED_TRACE(style);
    theApp.m_settings.m_nUnpStyle = style;
    bool bShownBoth = false;
    filertest::RunMainWindow(
        m_script,
        [&](CMainFilerDlg& dlg, HWND) {
          ShowArchive(dlg, Win("arc"), "tree.zip", kArchiveZip);
          const bool bFirstIsBox = Inside(dlg).m_viewPane.m_pArchiveBox != nullptr;
          dlg.SendMessage(WM_LISTSTYLE_SWITCH);
          bShownBoth = bFirstIsBox == (style == 1) && (Inside(dlg).m_viewPane.m_pArchiveBox != nullptr) != bFirstIsBox;
        },
        nullptr,
        [&](CMainFilerDlg& dlg) {
          EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
          EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveView, nullptr);
          EXPECT_EQ(Inside(dlg).m_viewPane.m_bArchiveViewShown, 0);
        });
    EXPECT_TRUE(bShownBoth);
  }
  theApp.m_settings.m_nUnpStyle = 1;
}

// Each list-style button shows the picture of the style of the list shown,
// never the other style's: the shift, the switch and the zoom button, for the
// list box, the report list and the list box again.
TEST_F(ArchiveViewTest, TheListStyleButtonsShowThePictureOfTheShownStyle) {
  bftest::WriteFileBytes(Posix("arc/tree.zip"), filertest::StoredZip(kSmallTree));
  theApp.m_settings.m_nUnpStyle = 1;
  const struct Button {
    UINT id;
    int narrow;  // the image with the list box
    int wide;    // with the report list
  } buttons[] = {{IDC_WB_LISTSTYLE_SHIFT, 21, 22}, {IDC_WB_LISTSTYLE_SWITCH, 29, 28}, {IDC_WB_LISTSTYLE_ZOOM, 67, 68}};
  Run([&](CMainFilerDlg& dlg, HWND) {
    ShowArchive(dlg, Win("arc"), "tree.zip", kArchiveZip);
    int nStep = 0;
    for (const bool wide : {false, true, false}) {
      ASSERT_EQ(Inside(dlg).m_viewPane.m_pArchiveView != nullptr, wide);
      EXPECT_TRUE(bftest::WritePng(Inside(dlg).m_windowBar.m_hWnd,
                                   PicturePath(("list-style-buttons-" + std::to_string(++nStep) + ".png").c_str())));
      for (const Button& b : buttons) {
        CShadeButton* pButton = Inside(dlg).m_windowBar.Button(b.id);
        EXPECT_TRUE(filertest::ButtonShows(dlg, pButton, wide ? b.wide : b.narrow)) << b.id << " wide " << wide;
        EXPECT_FALSE(filertest::ButtonShows(dlg, pButton, wide ? b.narrow : b.wide)) << b.id << " wide " << wide;
      }
      dlg.SendMessage(WM_LISTSTYLE_SWITCH);
    }
  });
  theApp.m_settings.m_nUnpStyle = 1;
}

TEST_F(ArchiveViewTest, TheInfoLinesTipShowsTheSelectionTextInBothViews) {
  bftest::WriteFileBytes(Posix("arc/tree.zip"), filertest::StoredZip(kSmallTree));
  theApp.m_settings.m_nUnpStyle = 1;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    ShowArchive(dlg, Win("arc"), "tree.zip", kArchiveZip);
    ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
    Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(2, TRUE);
    BoxSelectionChanged(dlg);
    EXPECT_EQ(InfoLineTip(dlg), "sub Dir");
    Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(5, TRUE);
    BoxSelectionChanged(dlg);
    EXPECT_EQ(InfoLineTip(dlg), std::string(InfoLine(hwnd)));
    EXPECT_EQ(InfoLineTip(dlg), "2個の選択 244.14 KB");

    // A new view shows the archive's summary, and so does the tip.
    dlg.SendMessage(WM_LISTSTYLE_SWITCH);
    ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveView, nullptr);
    EXPECT_EQ(InfoLineTip(dlg), "7個のﾌｧｲﾙ 合計 287.60 KB");
    Inside(dlg).m_viewPane.m_pArchiveView->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(InfoLineTip(dlg), "readme.txt 1.46 KB");
    Inside(dlg).m_viewPane.m_pArchiveView->SetItemState(6, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(InfoLineTip(dlg), "2個の選択 合計 1.47 KB");
    ViewNotifies(dlg, NM_RCLICK);
    EXPECT_EQ(InfoLineTip(dlg), std::string(InfoLine(hwnd)));
  });
  theApp.m_settings.m_nUnpStyle = 1;
}

// A click in the archive view after the archive's folder went: the filer moves
// to a folder that is there and the enlarged view gives way to it. While the
// folder is there a click leaves the view as it is.
TEST_F(ArchiveViewTest, AClickAfterTheFolderVanishedLeavesTheEnlargedView) {
  const struct {
    short style;
    UINT code;  // LBN_SELCHANGE for the list box
    bool folderGoes;
  } cases[] = {
      {1, LBN_SELCHANGE, true}, {2, NM_CLICK, true}, {2, NM_RCLICK, true},
      {1, LBN_SELCHANGE, false}, {2, NM_CLICK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(static_cast<int>(c.code)) +
                 (c.folderGoes ? " gone" : " there"));
    bftest::WriteFileBytes(Posix("arc/tree.zip"), filertest::StoredZip(kSmallTree));
    theApp.m_settings.m_nUnpStyle = c.style;
    Run([&](CMainFilerDlg& dlg, HWND) {
      ShowArchive(dlg, Win("arc"), "tree.zip", kArchiveZip);
      dlg.SendMessage(WM_ZOOM_VIEW);
      ASSERT_TRUE(Inside(dlg).m_bViewZoomed);
      if (c.folderGoes) fs::remove_all(Posix("arc"));
      if (c.style == 1) {
        ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
        Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(0, TRUE);
        BoxSelectionChanged(dlg);
      } else {
        ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveView, nullptr);
        ViewNotifies(dlg, c.code);
      }
      EXPECT_EQ(Inside(dlg).m_bViewZoomed != 0, !c.folderGoes);
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder) == WinFolder("arc"), !c.folderGoes);
    });
    fs::remove_all(Posix("arc"));
  }
  theApp.m_settings.m_nUnpStyle = 1;
}

TEST_F(ArchiveViewTest, AZipWithDeflate64LosesItsViewAndNamesWhyInThePanel) {
  fs::create_directories(Posix("arc"));
  fs::copy_file(bftest::FixturePath("zip/deflate64_7zz.zip"), Posix("arc/d64.zip"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Inside(dlg).m_bSelHasArchive = 1;
    ShowArchive(dlg, Win("arc"), "d64.zip", kArchiveZip);
    EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
    EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveView, nullptr);
    EXPECT_EQ(InfoLine(hwnd), "未実装");
    EXPECT_EQ(Inside(dlg).m_infoPane.m_strText, "Deflate64で圧縮されたZIP書庫の解凍は、現在、未対応です。");
    EXPECT_EQ(Inside(dlg).m_infoPane.Field(IDC_INFO_DETAIL2)->Left(10), "圧縮率 ");
    EXPECT_NE(*Inside(dlg).m_infoPane.Field(IDC_INFO_DETAIL2), "圧縮率 0.00 %");
    EXPECT_EQ(Inside(dlg).m_bSelHasArchive, 0);
  });
}

TEST_F(ArchiveViewTest, AHundredThousandEntriesAreListedOnTheJobThreadWhileTheWindowKeepsHandlingMessages) {
  const int kEntries = 100000;
  std::vector<std::pair<std::string, std::string>> files;
  files.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) files.emplace_back("d" + std::to_string(i % 97) + "/f" + std::to_string(i) + ".txt", "z");
  bftest::WriteFileBytes(Posix("arc/many.zip"), filertest::StoredZip(files));
  theApp.m_settings.m_nUnpStyle = 1;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // A message posted to the window at each round of the wait is handled before
    // the listing's end only when the listing leaves this thread free.
    static int s_handled = 0;
    static bool s_listed = false;
    static int s_handledBeforeListed = 0;
    s_handled = 0;
    s_listed = false;
    const UINT kProbe = WM_APP + 77;
    auto oldProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    static WNDPROC s_oldProc = NULL;
    s_oldProc = oldProc;
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_APP + 77) {
        ++s_handled;
        return 0;
      }
      if (m == WM_ARCHIVE_LISTED && !s_listed) {
        s_listed = true;
        s_handledBeforeListed = s_handled;
      }
      return ::CallWindowProc(s_oldProc, h, m, w, l);
    }));
    ShowArchive(dlg, Win("arc"), "many.zip", kArchiveZip, [&] { ::PostMessage(hwnd, kProbe, 0, 0); });
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
    EXPECT_TRUE(s_listed);
    EXPECT_GT(s_handledBeforeListed, 0);
    ASSERT_NE(Inside(dlg).m_viewPane.m_pArchiveBox, nullptr);
    EXPECT_EQ(Inside(dlg).m_viewPane.m_pArchiveBox->GetCount(), kEntries);
    EXPECT_EQ(Inside(dlg).m_archiveEntries.entryCount, kEntries);
    EXPECT_EQ(InfoLine(hwnd), "100000個のﾌｧｲﾙ 合計 97.66 KB");
    CString strLast;
    Inside(dlg).m_viewPane.m_pArchiveBox->GetItemText(kEntries - 1, strLast);
    EXPECT_EQ(strLast, ("d" + std::to_string((kEntries - 1) % 97) + "/f" + std::to_string(kEntries - 1) + ".txt").c_str());
  });
}

// The archive context menu's three selection commands on both styles of the
// view: a type is the entry name's extension, folder entries are one type.
TEST_F(ArchiveViewTest, SelectAllInvertAndSameTypeWorkOnTheShownArchivesEntries) {
  bftest::WriteFileBytes(Posix("arc/tree.zip"), filertest::StoredZip(kSmallTree));
  using Rows = std::set<int>;
  const Rows all = {0, 1, 2, 3, 4, 5, 6};
  struct Case {
    UINT command;
    Rows selected;
    Rows expected;
  };
  const Case kCases[] = {
      {ID_CTX_ENTRY_SAMETYPE, {0}, {0, 4}},          // readme.txt takes docs/日本語の名前.txt
      {ID_CTX_ENTRY_SAMETYPE, {2}, {1, 2}},          // a folder takes every folder
      {ID_CTX_ENTRY_SAMETYPE, {6, 5}, {5, 6}},       // no extension takes only its like
      {ID_CTX_ENTRY_INVERT, {0, 1}, {2, 3, 4, 5, 6}},
      {ID_CTX_ENTRY_INVERT, {}, all},
      {ID_CTX_ENTRY_INVERT, all, {}},
      {ID_CTX_ENTRY_SELECTALL, {3}, all},
  };
  for (short style : {1, 2}) {
    SCOPED_TRACE(style);
    theApp.m_settings.m_nUnpStyle = style;
    Run([&](CMainFilerDlg& dlg, HWND hwnd) {
      ShowArchive(dlg, Win("arc"), "tree.zip", kArchiveZip);
      auto select = [&](const Rows& rows) {
        for (int i = 0; i < static_cast<int>(all.size()); i++) {
          if (style == 1)
            Inside(dlg).m_viewPane.m_pArchiveBox->SetSel(i, rows.count(i) > 0);
          else
            Inside(dlg).m_viewPane.m_pArchiveView->SetItemState(i, rows.count(i) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
      };
      auto selected = [&] {
        Rows rows;
        for (int i = 0; i < static_cast<int>(all.size()); i++)
          if (style == 1 ? Inside(dlg).m_viewPane.m_pArchiveBox->GetSel(i) > 0
                         : (Inside(dlg).m_viewPane.m_pArchiveView->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0)
            rows.insert(i);
        return rows;
      };
      for (const Case& c : kCases) {
        select(c.selected);
        dlg.SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(selected(), c.expected) << c.command << " from " << c.selected.size() << " rows";
      }
      // Everything cleared by the invert: the archive's summary again.
      select(all);
      dlg.SendMessage(WM_COMMAND, ID_CTX_ENTRY_INVERT);
      EXPECT_EQ(InfoLine(hwnd), "7個のﾌｧｲﾙ 合計 287.60 KB");
      dlg.SendMessage(WM_COMMAND, ID_CTX_ENTRY_SELECTALL);
      const std::string line = static_cast<LPCTSTR>(InfoLine(hwnd));
      EXPECT_EQ(line.rfind("7個の選択 ", 0), 0u) << line;
    });
  }
}

}  // namespace

