// The split and CRC commands of the main window on temporary trees: pieces and
// the join program written where the command says and joined back from the
// trailer; CRC lists of the selection and of the current folder made in their
// window and written out; a CRC list verified.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BrineFarrowApp.h"
#include "Crc.h"
#include "Crc32.h"
#include "CrcListFormat.h"
#include "JobCommandTest.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "DivideFormat.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using filertest::GoTo;

const char kSaveCaption[] = "名前を付けて保存";
const int kSaveFileName = 0x0480;  // the save box's name edit

std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
  return s;
}

uint16_t Crc16Of(const std::string& s) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  return crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), s.size());
}

std::string Crc32Text(const std::string& s) {
  return crclist::ChecksumText(crc::Crc32(0, s.data(), s.size()), true);
}

// The join program image the program carries.
std::string JoinImage() {
  const HRSRC hInfo = ::FindResource(NULL, MAKEINTRESOURCE(177), "Divide");
  if (!hInfo) return "";
  const char* p = static_cast<const char*>(::LockResource(::LoadResource(NULL, hInfo)));
  return std::string(p, ::SizeofResource(NULL, hInfo));
}

// The rows of the CRC window's list, each as its cells.
std::vector<std::vector<std::string>> Rows(HWND hDlg) {
  const HWND hList = ::GetDlgItem(hDlg, IDC_CRC_LIST);
  std::vector<std::vector<std::string>> rows;
  const int nCount = static_cast<int>(::SendMessage(hList, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < nCount; ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < 5; ++c) {
      char cell[1100] = "";
      LVITEM item = {};
      item.iSubItem = c;
      item.pszText = cell;
      item.cchTextMax = sizeof cell;
      ::SendMessage(hList, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string>* RowOf(const std::vector<std::vector<std::string>>& rows, const std::string& text) {
  for (const auto& row : rows)
    for (const std::string& cell : row)
      if (cell == text) return &row;
  return nullptr;
}

class DivideCrcCommandsTest : public filertest::JobCommandTest {
protected:
  DivideCrcCommandsTest() : JobCommandTest({"xdg-open"}) {
    CAppSettings& s = theApp.m_settings;
    s.m_nDivideSizeMode = 2;
    s.m_nDivideOwnType = 1;
    s.m_nDivideOwnSize = 1000;
    s.m_nDivideRecType = divide::kRestoreProgram;
    s.m_bDivideAutoFolder = FALSE;
    s.m_bDivideAfterOpen = FALSE;
    s.m_bDivideSamePath = FALSE;
    s.m_strDefDividePath = Win("pieces").c_str();
    Put("work/data.bin", Pattern(3001, 1));
    Put("work/small.txt", "small file, one piece");
    Put("work/sub/inner.txt", "not directly in the folder");
  }

  // Joins the pieces in a folder from the restore file's trailer, checking every
  // CRC on the way as the join program does; the image comes first, byte for byte.
  std::string JoinBack(const std::string& folder, const std::string& restoreName) {
    const std::string restore = Bytes(folder + "/" + restoreName);
    const std::string image = JoinImage();
    EXPECT_FALSE(image.empty());
    EXPECT_EQ(restore.compare(0, image.size(), image), 0) << "the join program comes first";
    const std::string trailer = restore.size() > image.size() ? restore.substr(image.size()) : "";
    divide::DivideTrailer t;
    EXPECT_TRUE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(trailer.data()), trailer.size(), &t));
    std::string joined;
    for (int j = 0; j < t.nCount; ++j) {
      const std::string piece = Bytes(folder + "/" + t.strPieceBase + divide::PieceExt(j, t.nCount));
      EXPECT_EQ(Crc16Of(piece), t.pieceCrcs[j]) << "piece " << j;
      joined += piece;
    }
    EXPECT_EQ(Crc16Of(joined), t.nWholeCrc);
    return joined;
  }

  // The user at a CRC window: lets its run finish, does `act` and closes it,
  // which ends the job that the command waits for.
  static std::thread UserAtCrcWindow(int nDialogId, std::function<void(HWND)> act) {
    return std::thread([nDialogId, act] {
      const HWND hDlg = bftest::WaitForWindow(bftest::WindowQuery("", "", nDialogId));
      ASSERT_TRUE(hDlg) << "the CRC window shows";
      EXPECT_TRUE(bftest::WaitUntil([&] { return bftest::GetText(hDlg, IDC_CRC_CLOSE) == "閉じる(&C)"; }));
      act(hDlg);
      bftest::Click(hDlg, IDC_CRC_CLOSE);
    });
  }
};

// "Here" with AutoFolder on two files: a folder per file in the current folder,
// each with its pieces and the join program, both in the output history and
// both opened afterwards; the pieces join back into the files.
TEST_F(DivideCrcCommandsTest, DivideHereMakesAFolderPerFileAndThePiecesJoinBack) {
  theApp.m_settings.m_bDivideAutoFolder = TRUE;
  theApp.m_settings.m_bDivideAfterOpen = TRUE;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"data.bin", "small.txt"});
    Command(dlg, ID_SPLIT_HERE);
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
    ASSERT_GE(Inside(dlg).m_panes.m_history.m_nOutputCount, 2);
    const int n = Inside(dlg).m_panes.m_history.m_nOutputCount;
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_history.m_pOutput[n - 2]), WinFolder("work/data"));
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_history.m_pOutput[n - 1]), WinFolder("work/small"));
  });
  EXPECT_EQ(JoinBack("work/data", "data.exe"), Bytes("work/data.bin"));
  EXPECT_TRUE(fs::exists(Posix("work/data/data.3")) || fs::exists(Posix("work/data/data.003")))
      << "four pieces of 1000 bytes at most";
  EXPECT_EQ(JoinBack("work/small", "small.exe"), Bytes("work/small.txt"));
  // Each folder is opened; the stand-in keeps the last start.
  const bftest::StartedProgram opened = m_stand.WaitFor("xdg-open");
  ASSERT_EQ(opened.args.size(), 1u);
  EXPECT_TRUE(opened.args[0].find(Posix("work/data")) == 0 || opened.args[0].find(Posix("work/small")) == 0)
      << opened.args[0];
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

// The configured folder, the desktop, and the options dialog from the two panes,
// whose selection leaves its folders out.
TEST_F(DivideCrcCommandsTest, DivideIntoTheConfiguredFolderTheDesktopAndThroughTheDialogFromThePanes) {
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"data.bin"});
    Command(dlg, ID_SPLIT_CONFIGURED);
    SelectFiles(dlg, {"small.txt"});
    Command(dlg, ID_SPLIT_DESKTOP);

    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    SelectPaneItems(dlg, {"fsmall.txt", "dsub"});
    const std::string folder = Win("viadialog");
    m_script.OnDialog(bftest::Target::Dialog(IDD_DIVIDE), [folder](HWND d) {
      bftest::SetText(d, IDC_FOLDER, folder.c_str());
      bftest::Click(d, IDOK);
    });
    Command(dlg, ID_SPLIT_PANE_DIALOG);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  EXPECT_EQ(JoinBack("pieces", "data.exe"), Bytes("work/data.bin"));
  EXPECT_TRUE(fs::exists(Desktop("small.exe")));
  EXPECT_TRUE(fs::exists(Desktop("small.0")) || fs::exists(Desktop("small.000")));
  EXPECT_EQ(JoinBack("viadialog", "small.exe"), Bytes("work/small.txt"));
  EXPECT_FALSE(fs::exists(Posix("viadialog/sub.exe")));
}

// With the tray option on, the split dialog shows while the window is in the
// tray, and after a cancel the window is back and nothing is written.
TEST_F(DivideCrcCommandsTest, DivideDialogShowsFromTheTrayAndCancelWritesNothing) {
  theApp.m_settings.m_bTaskTray = TRUE;
  bool inTray = false;
  Run([&](CMainFilerDlg& dlg, HWND) {
    Inside(dlg).m_tray.m_pfnNotifyIcon = [](DWORD, PNOTIFYICONDATA) -> BOOL { return TRUE; };
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"data.bin"});
    m_script.OnDialog(bftest::Target::Dialog(IDD_DIVIDE), [&](HWND d) {
      inTray = Inside(dlg).m_tray.IsInTray() != FALSE;
      bftest::Click(d, IDCANCEL);
    });
    Command(dlg, ID_SPLIT_DIALOG);
    EXPECT_FALSE(Inside(dlg).m_tray.IsInTray());
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
  });
  EXPECT_TRUE(inTray);
  EXPECT_FALSE(fs::exists(Posix("work/data.exe")));
}

// CRC32 of the selected files, written from the window; then CRC16 of the
// current folder's own files (not those of its subfolders); CRC32 of the panes'
// files; a folder with subfolders only starts nothing.
TEST_F(DivideCrcCommandsTest, CrcListsOfTheSelectionAndOfTheFolderAreMadeAndWritten) {
  std::vector<std::vector<std::string>> rows32, rows16, rowsPane;
  const std::string listPath = Win("work/list.crc");
  m_script.OnDialog(kSaveCaption, [listPath](HWND box) {
    bftest::SetText(box, kSaveFileName, listPath.c_str());
    bftest::Click(box, IDOK);
  });
  fs::create_directories(Posix("onlysub/inner"));
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"data.bin", "small.txt"});
    std::thread user = UserAtCrcWindow(IDD_CRC_CALC, [&](HWND hDlg) {
      rows32 = Rows(hDlg);
      bftest::Click(hDlg, IDC_CRC_OUTPUT);
    });
    Command(dlg, ID_CRC_FILES32);
    user.join();
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));

    user = UserAtCrcWindow(IDD_CRC_CALC, [&](HWND hDlg) { rows16 = Rows(hDlg); });
    Command(dlg, ID_CRC_FOLDER16);
    user.join();

    // The panes' selection: its folders are left out.
    dlg.SendMessage(WM_TOGGLE_PANES);
    SelectPaneItems(dlg, {"dsub", "fsmall.txt"});
    user = UserAtCrcWindow(IDD_CRC_CALC, [&](HWND hDlg) { rowsPane = Rows(hDlg); });
    Command(dlg, ID_CRC_PANE32);
    user.join();
    dlg.SendMessage(WM_TOGGLE_PANES);

    GoTo(dlg, WinFolder("onlysub"));
    Command(dlg, ID_CRC_FOLDER32);
    EXPECT_EQ(bftest::FindTopLevel(bftest::WindowQuery("", "", IDD_CRC_CALC)), (HWND)NULL);
  });
  ASSERT_TRUE(RowOf(rowsPane, "small.txt"));
  EXPECT_EQ((*RowOf(rowsPane, "small.txt"))[1], Crc32Text(Bytes("work/small.txt")));
  EXPECT_FALSE(RowOf(rowsPane, "sub"));
  const auto* data32 = RowOf(rows32, "data.bin");
  ASSERT_TRUE(data32);
  EXPECT_EQ((*data32)[1], Crc32Text(Bytes("work/data.bin")));
  ASSERT_TRUE(RowOf(rows32, "small.txt"));
  const std::string list = Bytes("work/list.crc");
  EXPECT_NE(list.find("data.bin"), std::string::npos);
  EXPECT_NE(list.find(Crc32Text(Bytes("work/data.bin"))), std::string::npos);

  // The folder's own files and nothing below them; four hexadecimal digits.
  ASSERT_TRUE(RowOf(rows16, "data.bin"));
  ASSERT_TRUE(RowOf(rows16, "small.txt"));
  EXPECT_FALSE(RowOf(rows16, "inner.txt"));
  EXPECT_FALSE(RowOf(rows16, "sub/inner.txt"));
  EXPECT_EQ((*RowOf(rows16, "data.bin"))[1].size(), 4u);
}

// A CRC list selected in the file list is verified: the file as listed is
// right, the one changed since is not.
TEST_F(DivideCrcCommandsTest, SelectedCrcListIsVerified) {
  const std::string text = "Name  CRC  Bytes\r\n"
                           "data.bin  " + Crc32Text(Bytes("work/data.bin")) + "  3001\r\n"
                           "small.txt  " + Crc32Text("another text") + "  21\r\n"
                           "-----\r\n"
                           "Total  2 Files  3022 Bytes\r\n";
  Put("work/files.crc", text);
  std::vector<std::vector<std::string>> rows;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("work"));
    SelectFiles(dlg, {"files.crc"});
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_fileList.m_hWnd));
    ASSERT_EQ(Inside(dlg).m_selection.crcListCount, 1);
    std::thread user = UserAtCrcWindow(IDD_CRC_CHECK, [&](HWND hDlg) { rows = Rows(hDlg); });
    Command(dlg, ID_CTX_CRC_CHECK);
    user.join();
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
  });
  ASSERT_GE(rows.size(), 2u);
  const auto* good = RowOf(rows, "(正しいファイル)");
  const auto* bad = RowOf(rows, "(不正なファイル)");
  ASSERT_TRUE(good && bad);
  EXPECT_EQ((*good)[0], "◎");
  EXPECT_EQ((*bad)[0], "▲");
}

}  // namespace
