// Selecting files in the main window: the view each file gets, the
// information pane's texts, the hex dump in the preview's place, the summary
// of several files and the drive list of none. Each view is pictured.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "JobCodes.h"
#include "MediaFiles.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/mediaplayer.h"
#include "MainFilerDlgAccess.h"

namespace fs = std::filesystem;

namespace {

std::string Text(HWND hwnd) {
  char buf[4096] = {};
  ::GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

std::string ItemText(HWND hList, int row, int column) {
  char buf[512] = {};
  ListView_GetItemText(hList, row, column, buf, sizeof buf);
  return buf;
}

// A 24-bit Windows bitmap of w x h pixels in four coloured quarters.
std::string Bitmap(int w, int h) {
  // Each pixel row takes three bytes per pixel, rounded up to a multiple of four. For example, w =
  // 13 gives 39 bytes, which rounds to 40, and w = 800 gives 2400 exactly.
  const int stride = (w * 3 + 3) & ~3;
  std::string px;
  // Rows are appended from y = h - 1 down to 0. With the positive height written below, the last
  // row in the data is the top of the picture (y = 0).
  for (int y = h - 1; y >= 0; y--) {
    std::string row;
    for (int x = 0; x < w; x++) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      // The quarter a pixel lies in picks its colour: blue is high on the right, green is high at
      // the bottom, and red is high where "right" and "bottom" agree. This makes the top-left and
      // bottom-right quarters the reddest. For example, at x = 0 and y = 0 the bytes are 30, 60,
      // 220.
      const unsigned char b = right ? 200 : 30, g = bottom ? 180 : 60, r = right == bottom ? 220 : 40;
      row += static_cast<char>(b);
      row += static_cast<char>(g);
      row += static_cast<char>(r);
    }
    // Pads the row with zero bytes up to the stride. The pixel-data size, and every size in the
    // header, counts this padding.
    row.resize(stride, '\0');
    px += row;
  }
  // Writes an unsigned value as its bytes, lowest first, which is the byte order of every bitmap
  // header field.
  auto le32 = [](unsigned v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  // The 14-byte file header and the 40-byte information header come before the pixels, so the
  // pixels start 54 bytes into the file.
  const unsigned offset = 14 + 40;
  // The file header holds "BM", the total size, a zero and the pixel offset. The information
  // header holds its own size of 40, the width, a positive height, one plane, 24 bits per pixel,
  // no compression and the pixel-data size, followed by the remaining fields.
  return "BM" + le32(offset + px.size()) + le32(0) + le32(offset) + le32(40) + le32(w) + le32(h) + le16(1) + le16(24) +
         le32(0) + le32(px.size()) + le32(2835) + le32(2835) + le32(0) + le32(0) + px;
}

// The filer starts in "files".
class MainWindowPreviewTest : public filertest::MainWindowTest {
protected:
  // The base fixture reads m_startFolder when it opens the window, so it has to be set here,
  // before SetUp runs.
  MainWindowPreviewTest() { m_startFolder = "files"; }
  void SetUp() override {
    // Makes sure the folder that Picture writes into exists before any test runs. Media output is
    // silenced before the window starts.
    fs::create_directories(TEST_OUTPUT_DIR);
    bfwin::SetMediaSilentForTesting(true);
    MainWindowTest::SetUp();
  }

  // Gives the POSIX path of a name inside the "files" folder of the test directory. Tests write
  // their fixtures through it before Run opens the window.
  std::string File(const std::string& name) { return m_dir.PosixPath("files/" + name); }

  // Every message box the window raises is answered with OK, for as long as the test runs, so no
  // dialog blocks the run. The window must end through Cancel.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    EXPECT_EQ(MainWindowTest::Run(shown), IDCANCEL);
  }

  // The names as the filer lists them (the list box keeps the addresses of
  // the file list's strings), selected, and identified.
  static void Select(CMainFilerDlg& dlg, const std::vector<std::string>& names) {
    // The list box is emptied before the strings it points into are removed, so it never holds the
    // address of a freed string.
    Inside(dlg).m_panes.m_fileList.ResetContent();
    Inside(dlg).m_panes.m_fileItems.RemoveAll();
    for (const std::string& n : names) {
      // Each name is copied into the file list first. The list box then gets the address of that
      // copy, which lives as long as the list item, not the address of the caller's temporary
      // string.
      Inside(dlg).m_panes.m_fileItems.AddTail(n.c_str());
      Inside(dlg).m_panes.m_fileList.SendMessage(LB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(Inside(dlg).m_panes.m_fileItems.GetTail())));
    }
    // Every row is selected. An empty vector leaves nothing selected, and identification then
    // falls through to the no-selection view.
    for (int i = 0; i < static_cast<int>(names.size()); i++) Inside(dlg).m_panes.m_fileList.SetSel(i, TRUE);
    // Identifies the selection directly, as the filer does after a selection change, so the views
    // and the information pane are rebuilt synchronously before the lambda's next line.
    dlg.IdentifySelectedFile();
  }
  // The information pane is a child dialog, so a field is found inside the pane, not directly
  // under the main window.
  static std::string Field(HWND hwnd, UINT id) { return Text(::GetDlgItem(::GetDlgItem(hwnd, IDD_INFO_PANE), id)); }
  // Every short field's text, in the field's own font, within its cell.
  static void ExpectFieldsFit(HWND hwnd) {
    HWND hPane = ::GetDlgItem(hwnd, IDD_INFO_PANE);
    for (UINT id : CFileInfoPane::kFieldIds) {
      HWND hField = ::GetDlgItem(hPane, id);
      RECT rc = {};
      ::GetClientRect(hField, &rc);
      // Measures the text in the field's own font and compares it with the field's client width,
      // so a longer text or a wider font that gets clipped fails here. The message names the field
      // id and its text.
      EXPECT_LE(filertest::OwnFontTextWidth(hField), rc.right) << "field " << id << ": " << Text(hField);
    }
  }
  // What a view shows at a point, painted first.
  static COLORREF Shown(HWND view, CPoint at) {
    ::UpdateWindow(view);
    // UpdateWindow has already run any pending paint, so the pixel read here is the frame the view
    // last drew.
    HDC dc = ::GetDC(view);
    const COLORREF c = ::GetPixel(dc, at.x, at.y);
    ::ReleaseDC(view, dc);
    return c;
  }
  static void Picture(HWND hwnd, const std::string& name) {
    // Writes the window's current image as a PNG under the test output folder. A failed write
    // fails the test but does not stop it.
    EXPECT_TRUE(bftest::WritePng(hwnd, std::string(TEST_OUTPUT_DIR) + "/" + name));
  }
};

TEST_F(MainWindowPreviewTest, TextFileFillsTheTextViewAndTheInformationPane) {
  // The string holds one NUL inside it. Taking sizeof minus one drops only the literal's own
  // terminator, so the file is 48 bytes: 24 for the eight three-byte characters, 1 for the
  // newline, 12 for "second line\n", 1 for the NUL and 10 for "NUL above\n".
  static const char kText[] = "日本語のテキスト\nsecond line\n\0NUL above\n";
  bftest::WriteFileBytes(File("readme.txt"), std::string(kText, sizeof kText - 1));
  // A text from a Windows machine: CP932 "漢字" and a line in ASCII.
  bftest::WriteFileBytes(File("sjis.txt"), "\x8a\xbf\x8e\x9a\r\nplain\r\n");
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"readme.txt"});
    HWND text = ::GetDlgItem(hwnd, IDC_TEXTVIEW);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(::IsWindowVisible(text));
    // The NUL byte is shown as a dot, and the UTF-8 text passes through unchanged.
    EXPECT_EQ(Text(text), std::string("日本語のテキスト\nsecond line\n.NUL above\n"));
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "ﾃｷｽﾄﾃﾞｰﾀ");
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "Unknown type");
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "Unknown");
    EXPECT_EQ(Field(hwnd, IDC_INFO_SIZE), "ｻｲｽﾞ 48 Byte");
    // Only the prefix is checked, because the date is the file's modification time and changes
    // from run to run.
    EXPECT_EQ(Field(hwnd, IDC_INFO_DATE).rfind("更新日 ", 0), 0u);
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL1), "-");
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_COUNTLINE)), "readme.txt 48 Byte");
    // A single identified file keeps the information pane busy, unlike the drive list and the
    // multi-file summary.
    EXPECT_EQ(Inside(dlg).m_bInfoPaneFree, 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(::GetDlgItem(hwnd, IDD_WINDOW_BAR), IDC_WB_BINARY_VIEW)));
    Picture(hwnd, "preview-text.png");
    Select(dlg, {"sjis.txt"});
    // The text view converts CP932 to UTF-8 and keeps the CRLF line ends.
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_TEXTVIEW)), "漢字\r\nplain\r\n");
  });
}

TEST_F(MainWindowPreviewTest, DumpTakesThePreviewsPlaceWhileItsBoxIsChecked) {
  // The first 16 bytes fill exactly one dump line: twelve ASCII bytes then four CP932 bytes. The
  // expectation below shows those four bytes as あい in the text column.
  std::string bytes = "BrineFarrow \x82\xa0\x82\xa2 dump\r\n";
  // Adds every byte value from 0 to 255, then 0 to 43, so control and high bytes appear in the
  // dump. With the 23 bytes before them, the file is 323 bytes long.
  for (int i = 0; i < 300; i++) bytes.push_back(static_cast<char>(i));
  bftest::WriteFileBytes(File("data.bin"), bytes);
  theApp.m_settings.m_nBinaryReadSize = 1;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"data.bin"});
    HWND bar = ::GetDlgItem(hwnd, IDD_WINDOW_BAR);
    // The dump follows the checkbox state: the message only makes the window read the box again.
    // The check has to be set first.
    bftest::SetCheck(bar, IDC_WB_BINARY_VIEW, BST_CHECKED);
    ::SendMessage(hwnd, WM_BINARY_VIEW, 0, 0);
    HWND dump = ::GetDlgItem(hwnd, IDD_DUMP_VIEW);
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_TEXTVIEW), nullptr) << "the text view gave way";
    const std::string text = Text(::GetDlgItem(dump, IDC_DUMP_TEXT));
    EXPECT_EQ(text.rfind("ADDRESS  00 01", 0), 0u);
    // Each dump line is the eight-digit address, sixteen bytes in hex and the sixteen characters,
    // ending in CRLF. That comes to 9 + 48 + 16 + 2 = 75 characters, the figure the pipe test
    // relies on.
    EXPECT_NE(text.find("00000000 42 72 69 6E 65 46 61 72 72 6F 77 20 82 A0 82 A2 BrineFarrow あい\r\n"),
              std::string::npos);
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "ﾊﾞｲﾅﾘﾃﾞｰﾀ");
    // The lines are wider than the pane: they scroll sideways.
    HWND edit = ::GetDlgItem(dump, IDC_DUMP_TEXT);
    EXPECT_NE(::GetWindowLong(edit, GWL_STYLE) & WS_HSCROLL, 0);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(::GetScrollInfo(edit, SB_HORZ, &si));
    // A horizontal range larger than the page means there really is content out of sight to the
    // right, not just a scroll bar.
    EXPECT_GT(si.nMax, static_cast<int>(si.nPage)) << si.nMax << " " << si.nPage;
    Picture(hwnd, "preview-hex.png");
    Picture(dump, "preview-hex-view.png");
    CRect placed;
    ::GetWindowRect(dump, &placed);
    dlg.ScreenToClient(&placed);
    // CRect equality compares all four edges, so any offset or size mismatch with the view
    // rectangle fails.
    EXPECT_EQ(placed, Inside(dlg).m_layout.m_viewRect) << "the dump covers the pane exactly";
    // Checked while the view pane is maximised: the dump shows and the
    // maximised view is left.
    bftest::SetCheck(bar, IDC_WB_BINARY_VIEW, BST_UNCHECKED);
    ::SendMessage(hwnd, WM_BINARY_VIEW, 0, 0);
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    // Asserted, because the steps below only make sense starting from the maximised state.
    ASSERT_EQ(Inside(dlg).m_bViewZoomed, 1);
    bftest::SetCheck(bar, IDC_WB_BINARY_VIEW, BST_CHECKED);
    ::SendMessage(hwnd, WM_BINARY_VIEW, 0, 0);
    // Checking the dump box while maximised ends the maximised view, and the information pane
    // comes back.
    EXPECT_EQ(Inside(dlg).m_bViewZoomed, 0);
    EXPECT_NE(::GetDlgItem(hwnd, IDD_DUMP_VIEW), nullptr);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, IDD_INFO_PANE)));
    // Another file while the box stays checked is dumped too.
    bftest::WriteFileBytes(File("other.bin"), "other");
    Select(dlg, {"other.bin"});
    // The dump window is looked up again, because a new selection rebuilds it and the earlier
    // handle can no longer be used.
    dump = ::GetDlgItem(hwnd, IDD_DUMP_VIEW);
    ASSERT_NE(dump, nullptr);
    // The hex of "other" shows that the new file's bytes were read, not the previous dump's.
    EXPECT_NE(Text(::GetDlgItem(dump, IDC_DUMP_TEXT)).find("6F 74 68 65 72"), std::string::npos);
    bftest::SetCheck(bar, IDC_WB_BINARY_VIEW, BST_UNCHECKED);
    ::SendMessage(hwnd, WM_BINARY_VIEW, 0, 0);
    EXPECT_EQ(::GetDlgItem(hwnd, IDD_DUMP_VIEW), nullptr);
    EXPECT_NE(::GetDlgItem(hwnd, IDC_TEXTVIEW), nullptr);
    // Once the dump is gone, the splitter again moves exactly the info line and the text view on
    // its right.
    EXPECT_EQ(Inside(dlg).m_viewSplitter.RightControls(), (std::vector<UINT>{IDC_INFOLINE, IDC_TEXTVIEW}));
  });
}

TEST_F(MainWindowPreviewTest, PictureIsShrunkToThePaneByWholePercents) {
  bftest::WriteFileBytes(File("large.bmp"), Bitmap(800, 600));
  bftest::WriteFileBytes(File("small.bmp"), Bitmap(40, 30));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"large.bmp"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "簡易画像ﾋﾞｭｰｱ");
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "Bitmap");
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "画像ﾌｧｲﾙ");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL1), "800×600×24 BPP");
    // The expected zoom percent is recomputed from the live view rectangle, so the test holds for
    // any window size.
    const int W = Inside(dlg).m_layout.m_viewRect.Width(), H = Inside(dlg).m_layout.m_viewRect.Height();
    // The percent goes down one at a time until both scaled sides fit. Integer division truncates.
    // For example, in a 500 x 400 pane, 62 % gives 496 x 372, while 63 % gives 504 wide, which
    // does not fit.
    int expected = 100;
    while (800 * expected / 100 > W || 600 * expected / 100 > H) expected--;
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL2), "倍率 " + std::to_string(expected) + " %");
    ASSERT_NE(Inside(dlg).m_viewPane.m_hPictureBitmap, nullptr);
    BITMAP bm = {};
    ::GetObject(Inside(dlg).m_viewPane.m_hPictureBitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 800 * expected / 100);
    // A bitmap can report a negative height when it is stored top-down, so only the magnitude is
    // compared.
    EXPECT_EQ(std::abs(bm.bmHeight), 600 * expected / 100);
    Picture(hwnd, "preview-picture.png");
    Select(dlg, {"small.bmp"});
    // A 40 x 30 picture fits at full size, and the percent never goes above 100.
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL2), "倍率 100 %");
  });
}

TEST_F(MainWindowPreviewTest, MaximisedViewShowsThePictureScaledToItsRoomAndBack) {
  bftest::WriteFileBytes(File("large.bmp"), Bitmap(1600, 1200));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"large.bmp"});
    // The zoom text is saved before maximising, to show that the larger view does not change what
    // the information pane reports.
    const std::string strDetail = Field(hwnd, IDC_INFO_DETAIL2);
    // Checks that the picture control's top-left corner is the room's corner. It also checks that
    // the bitmap is scaled by the largest whole percent that fits the room, and that the control
    // shows exactly the bitmap the view pane holds.
    auto expectFitted = [&](const CRect& room, const char* what) {
      int percent = 100;
      while (1600 * percent / 100 > room.Width() || 1200 * percent / 100 > room.Height()) percent--;
      CRect placed;
      ::GetWindowRect(::GetDlgItem(hwnd, IDC_PICTURE), &placed);
      dlg.ScreenToClient(&placed);
      EXPECT_EQ(placed.TopLeft(), room.TopLeft()) << what;
      ASSERT_NE(Inside(dlg).m_viewPane.m_hPictureBitmap, nullptr) << what;
      BITMAP bm = {};
      ::GetObject(Inside(dlg).m_viewPane.m_hPictureBitmap, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, 1600 * percent / 100) << what;
      EXPECT_EQ(std::abs(bm.bmHeight), 1200 * percent / 100) << what;
      EXPECT_EQ(reinterpret_cast<HBITMAP>(::SendDlgItemMessage(hwnd, IDC_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                Inside(dlg).m_viewPane.m_hPictureBitmap)
          << what;
    };
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    ASSERT_EQ(Inside(dlg).m_bViewZoomed, 1);
    // The maximised room must be wider than the normal pane, otherwise the two fitted sizes could
    // match and the check would prove nothing.
    ASSERT_GT(Inside(dlg).m_layout.m_zoomRect.Width(), Inside(dlg).m_layout.m_viewRect.Width());
    expectFitted(Inside(dlg).m_layout.m_zoomRect, "maximised");
    Picture(hwnd, "preview-picture-zoomed.png");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL2), strDetail) << "the information pane keeps the preview's zoom";
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    // Restoring has to scale the bitmap down again to the normal pane, not just move it.
    expectFitted(Inside(dlg).m_layout.m_viewRect, "restored");
    Picture(hwnd, "preview-picture-restored.png");
  });
}

TEST_F(MainWindowPreviewTest, MaximisedViewPutsTheVersionIconAtItsCornerAndTheListBeside) {
  fs::copy_file(bftest::FixturePath("pe/version64.dll"), File("sample.dll"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"sample.dll"});
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    const CRect& room = Inside(dlg).m_layout.m_zoomRect;
    auto placed = [&](UINT id) {
      CRect rc;
      ::GetWindowRect(::GetDlgItem(hwnd, id), &rc);
      dlg.ScreenToClient(&rc);
      return rc;
    };
    // In the maximised room, the version icon takes a 32 x 32 square at the top-left corner.
    EXPECT_EQ(placed(IDC_PICTURE), CRect(room.left, room.top, room.left + 32, room.top + 32));
    // The version list starts just right of the icon and fills the rest of the room, to its
    // bottom.
    EXPECT_EQ(placed(IDC_VERSIONLIST), CRect(room.left + 32, room.top, room.right, room.bottom));
    HWND list = ::GetDlgItem(hwnd, IDC_VERSIONLIST);
    CRect client;
    ::GetClientRect(list, &client);
    EXPECT_EQ(ListView_GetColumnWidth(list, 0), 50);
    // The first column keeps 50 pixels, and the second column takes whatever client width is left,
    // so the value text gets the rest of the maximised width.
    EXPECT_EQ(ListView_GetColumnWidth(list, 1), client.Width() - 50);
    Picture(hwnd, "preview-version-zoomed.png");
  });
}

TEST_F(MainWindowPreviewTest, PhotographsAndPngPicturesLoadThroughTheirLibraries) {
  // The JPEG is generated by the external convert tool, so the test stops at once when the tool is
  // absent. The fixed seed makes every run produce the same picture.
  ASSERT_TRUE(bftest::NeedTool("convert"));
  ASSERT_EQ(std::system(("convert -size 1600x1200 plasma:fractal -seed 7 '" + File("photo.jpg") + "'").c_str()), 0);
  fs::copy_file(bftest::FixturePath("pictures/colour24.png"), File("tiny.png"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"photo.jpg"});
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "JPEG type");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL1), "1600×1200×24 BPP");
    int expected = 100;
    while (1600 * expected / 100 > Inside(dlg).m_layout.m_viewRect.Width() || 1200 * expected / 100 > Inside(dlg).m_layout.m_viewRect.Height())
      expected--;
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL2), "倍率 " + std::to_string(expected) + " %");
    BITMAP bm = {};
    ASSERT_NE(Inside(dlg).m_viewPane.m_hPictureBitmap, nullptr);
    ::GetObject(Inside(dlg).m_viewPane.m_hPictureBitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1600 * expected / 100);
    Picture(hwnd, "preview-photo.png");
    // After a photograph, the information pane's fields hold their longest texts in this test,
    // which is why they are checked for clipping here.
    ExpectFieldsFit(hwnd);
    Select(dlg, {"tiny.png"});
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "PNG type");
    // The small PNG fixture fits at full size, so its zoom is 100 %.
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL1), "13×7×24 BPP");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL2), "倍率 100 %");
  });
}

TEST_F(MainWindowPreviewTest, ExecutableShowsItsVersionRowsAndIcon) {
  fs::copy_file(bftest::FixturePath("pe/version64.dll"), File("sample.dll"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"sample.dll"});
    HWND list = ::GetDlgItem(hwnd, IDC_VERSIONLIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "実行ﾌｧｲﾙ情報");
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "実行ﾌｧｲﾙ");
    // The row count and the cells checked below come from the version resource of the fixture DLL.
    ASSERT_EQ(ListView_GetItemCount(list), 8);
    EXPECT_EQ(ItemText(list, 0, 0), "企業名");
    EXPECT_EQ(ItemText(list, 0, 1), "Brine Works");
    EXPECT_EQ(ItemText(list, 7, 0), "SBuild");
    EXPECT_NE(Inside(dlg).m_viewPane.m_hVersionIcon, nullptr);
    EXPECT_NE(::GetDlgItem(hwnd, IDC_PICTURE), nullptr);
    Picture(hwnd, "preview-version.png");
    // The list and the icon do not follow the splitter themselves: the
    // window places them again when it has moved.
    CRect bar;
    Inside(dlg).m_viewSplitter.GetWindowRect(&bar);
    dlg.ScreenToClient(&bar);
    // Moves the splitter 40 pixels to the left in client coordinates. Relayout moves the controls
    // the splitter manages itself. The message then asks the window to place the list and the
    // icon, which the splitter does not move.
    bar.OffsetRect(-40, 0);
    Inside(dlg).m_viewSplitter.MoveWindow(&bar);
    Inside(dlg).m_viewSplitter.Relayout();
    ::SendMessage(hwnd, WM_SPLITTER_MOVED, 0, IDC_VIEW_SPLITTER);
    auto left = [&](UINT id) {
      CRect rc;
      ::GetWindowRect(::GetDlgItem(hwnd, id), &rc);
      dlg.ScreenToClient(&rc);
      return rc.left;
    };
    // After the move, the view rectangle has been recomputed, and the icon, the list and the info
    // line all line up with its new left edge.
    EXPECT_EQ(left(IDC_PICTURE), Inside(dlg).m_layout.m_viewRect.left);
    EXPECT_EQ(left(IDC_VERSIONLIST), Inside(dlg).m_layout.m_viewRect.left + 32);
    EXPECT_EQ(left(IDC_INFOLINE), Inside(dlg).m_layout.m_viewRect.left);
    Picture(hwnd, "preview-version-moved.png");
  });
}

TEST_F(MainWindowPreviewTest, NothingSelectedShowsTheDriveListSortedByAClick) {
  // Drive style 2 is the detailed list. With style 2 the drive list has seven columns, as the next
  // test counts.
  theApp.m_settings.m_nDriveStyle = 2;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {});
    HWND list = ::GetDlgItem(hwnd, IDC_DRIVELIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "ﾄﾞﾗｲﾌﾞ情報");
    // With no file selected, the information pane is marked free.
    EXPECT_EQ(Inside(dlg).m_bInfoPaneFree, 1);
    ASSERT_GE(ListView_GetItemCount(list), 1);
    // The first row is expected to be drive C:, shown as a fixed drive.
    EXPECT_EQ(ItemText(list, 0, 0), "C:");
    EXPECT_EQ(ItemText(list, 0, 1), "FIXED");
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessage(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr);
    // The small image list holds six drive pictures. The fixed drive uses the picture at index 1.
    EXPECT_EQ(ImageList_GetImageCount(images), 6);
    // The zero-initialised item asks for row 0 and column 0, so only the picture index of the
    // first row is read.
    LVITEM item = {};
    item.mask = LVIF_IMAGE;
    ListView_GetItem(list, &item);
    EXPECT_EQ(item.iImage, 1) << "a fixed drive's picture";
    EXPECT_NE(ItemText(list, 0, 2), "");
    // Column 4 is expected to hold a percentage and column 6 a size in bytes.
    EXPECT_NE(ItemText(list, 0, 4).find(" %"), std::string::npos);
    EXPECT_NE(ItemText(list, 0, 6).find(" Byte"), std::string::npos);
    // Two clicks on the drive column: ascending, then descending.
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_DRIVELIST;
    click.hdr.code = LVN_COLUMNCLICK;
    // Clicking column 0 sorts by drive name. The same notification is sent twice to switch the
    // direction.
    click.iSubItem = 0;
    ::SendMessage(hwnd, WM_NOTIFY, IDC_DRIVELIST, reinterpret_cast<LPARAM>(&click));
    // The row count is taken after the first sort and is used to find the last row after the
    // second.
    const int n = ListView_GetItemCount(list);
    EXPECT_EQ(ItemText(list, 0, 0), "C:");
    ::SendMessage(hwnd, WM_NOTIFY, IDC_DRIVELIST, reinterpret_cast<LPARAM>(&click));
    // Sorted descending, C: moves to the last row. This shows the second click reversed the order.
    EXPECT_EQ(ItemText(list, n - 1, 0), "C:");
    Picture(hwnd, "preview-drives.png");
    // A double click on a drive makes its root the current folder.
    ListView_SetItemState(list, n - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The double-click handler works on the selected and focused row, which is C: after the
    // descending sort.
    NMHDR dbl = {list, IDC_DRIVELIST, static_cast<UINT>(NM_DBLCLK)};
    ::SendMessage(hwnd, WM_NOTIFY, IDC_DRIVELIST, reinterpret_cast<LPARAM>(&dbl));
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), "C:\\");
  });
}

TEST_F(MainWindowPreviewTest, ListStyleButtonsWidenAndMaximiseTheDriveList) {
  // The test starts from style 1, the four-column list, so each case below can check a change.
  theApp.m_settings.m_nDriveStyle = 1;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {});
    auto columns = [&] {
      HWND list = ::GetDlgItem(hwnd, IDC_DRIVELIST);
      return list ? Header_GetItemCount(ListView_GetHeader(list)) : -1;
    };
    auto placed = [&] {
      CRect rc;
      ::GetWindowRect(::GetDlgItem(hwnd, IDC_DRIVELIST), &rc);
      dlg.ScreenToClient(&rc);
      return rc;
    };
    // Returns -1 when the drive list is gone, so a missing list fails the count check instead of
    // crashing.
    ASSERT_EQ(columns(), 4);
    struct Case {
      UINT message;
      short style;
      int columns;
      BYTE zoomed;
    };
    // The cases run in this order, each starting from the state the one before left. Switch goes
    // from style 1 to 2 (7 columns). Shift goes back to 1 (4 columns). The first zoom gives style
    // 2 maximised. The second zoom gives style 1 restored.
    const Case cases[] = {{WM_LISTSTYLE_SWITCH, 2, 7, 0}, {WM_LISTSTYLE_SHIFT, 1, 4, 0},
                          {WM_LISTSTYLE_ZOOM, 2, 7, 1}, {WM_LISTSTYLE_ZOOM, 1, 4, 0}};
    for (const Case& c : cases) {
      ::SendMessage(hwnd, c.message, 0, 0);
      EXPECT_EQ(Inside(dlg).m_pSettings->m_nDriveStyle, c.style) << c.message;
      // Each change of style is also written to the profile under Style/DriveStyle.
      EXPECT_EQ(theApp.GetProfileInt("Style", "DriveStyle", 0), c.style) << c.message;
      EXPECT_EQ(columns(), c.columns) << c.message;
      EXPECT_EQ(Inside(dlg).m_bViewZoomed, c.zoomed) << c.message;
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, IDC_DRIVELIST))) << c.message;
      // The list fills the maximised room while the view is zoomed, and the normal pane otherwise.
      EXPECT_EQ(placed(), c.zoomed ? Inside(dlg).m_layout.m_zoomRect : Inside(dlg).m_layout.m_viewRect) << c.message;
      if (c.zoomed) Picture(hwnd, "preview-drives-zoomed.png");
    }
  });
}

TEST_F(MainWindowPreviewTest, SeveralFilesAreSummedUpByKind) {
  // Two 600-byte archives, a 3-byte CRC list and a 10-byte file named like a JPEG make 1213 bytes
  // in all. 1213 / 1024 is about 1.185, which the count line shows as 1.18 KB.
  bftest::WriteFileBytes(File("a.lzh"), std::string(600, 'a'));
  bftest::WriteFileBytes(File("b.lzh"), std::string(600, 'b'));
  bftest::WriteFileBytes(File("sums.crc"), "crc");
  // The file holds no picture data, yet the summary counts it as a JPEG, by its name.
  bftest::WriteFileBytes(File("photo.jpg"), "no picture");
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"a.lzh", "b.lzh", "sums.crc", "photo.jpg"});
    HWND list = ::GetDlgItem(hwnd, IDC_SUMMARYLIST);
    ASSERT_NE(list, nullptr);
    // The four files form three kinds. The two archives share one row with a count of 2.
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(ItemText(list, 0, 0) + "/" + ItemText(list, 0, 1) + "/" + ItemText(list, 0, 2), "LZH 書庫/圧縮書庫/2");
    EXPECT_EQ(ItemText(list, 1, 0) + "/" + ItemText(list, 1, 2), "JPEG type/1");
    EXPECT_EQ(ItemText(list, 2, 0) + "/" + ItemText(list, 2, 2), "CRC ﾘｽﾄ/1");
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_COUNTLINE)), "4個の選択 1.18 KB");
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "選択ﾌｧｲﾙ識別");
    // The extract and CRC-check labels carry the number of selected archives and CRC lists.
    EXPECT_EQ(std::string(Inside(dlg).m_strExtractLabel), "解凍(&E) [2個]");
    EXPECT_EQ(std::string(Inside(dlg).m_strCrcCheckLabel), "CRC照合(&C) [1個]");
    EXPECT_STREQ(Inside(dlg).m_szStatus, "解凍/CRC照合ｺﾏﾝﾄﾞを追加");
    ASSERT_EQ(Inside(dlg).m_selection.archiveCount, 2);
    // The archives are remembered in selection order, so the second one is b.lzh.
    EXPECT_EQ(std::string(Inside(dlg).m_selection.archives[1]), "b.lzh");
    ASSERT_EQ(Inside(dlg).m_selection.crcListCount, 1);
    EXPECT_EQ(Inside(dlg).m_bInfoPaneFree, 1);
    Picture(hwnd, "preview-summary.png");
    // A sort empties the pane and ends on the drive list.
    dlg.SendMessage(WM_SORT_NAME);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_SUMMARYLIST), nullptr);
    EXPECT_NE(::GetDlgItem(hwnd, IDC_DRIVELIST), nullptr);
    EXPECT_EQ(Inside(dlg).m_selection.archiveCount, 0);
    // The next selection starts from empty sets.
    Select(dlg, {"photo.jpg"});
    // Selecting one plain file afterwards does not bring back archives from before the sort.
    EXPECT_EQ(Inside(dlg).m_selection.archiveCount, 0);
    EXPECT_EQ(Inside(dlg).m_bSelHasArchive, 0);
    EXPECT_TRUE(Inside(dlg).m_strExtractLabel.IsEmpty());
  });
}

TEST_F(MainWindowPreviewTest, PlayersOnlyDescribeTheFileAndPagesShowInTheWebView) {
  // Port 1 of this machine takes no connection: the fetch fails at once, and
  // no test ever reaches the network.
  bftest::WriteFileBytes(File("site.url"), "[InternetShortcut]\r\nURL=http://127.0.0.1:1/page\r\nIconIndex=0\r\n");
  bftest::WriteFileBytes(File("nourl.url"), "[InternetShortcut]\r\nIconIndex=0\r\n");
  // 70000 spaces come before the second section, which puts its URL past the first 64 KB that are
  // searched. The file therefore counts as having no address.
  bftest::WriteFileBytes(File("far.url"), "[InternetShortcut]\r\n" + std::string(70000, ' ') +
                                              "\r\n[InternetShortcut]\r\nURL=http://127.0.0.1:1/far\r\n");
  bftest::WriteFileBytes(File("page.html"), "<html><head><title>hello</title></head><body>hello</body></html>");
  // A shell link's header and nothing after it.
  bftest::WriteFileBytes(File("broken.lnk"),
                         std::string("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 20) + "cut");
  fs::copy_file(bftest::FixturePath("pe/version32.dll"), File("saver.scr"));
  // A script named like a screen saver that would leave a mark if it were ever started.
  const std::string mark = m_dir.PosixPath("ran");
  // The script would create the mark file if it were ever run. chmod makes it executable, so only
  // the filer refusing to start it keeps the mark away.
  bftest::WriteFileBytes(File("script.scr"), "#!/bin/sh\ntouch '" + mark + "'\n");
  ::chmod(File("script.scr").c_str(), 0755);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"site.url"});
    HWND web = ::GetDlgItem(hwnd, IDC_WEBVIEW);
    ASSERT_NE(web, nullptr);
    // The fetch ends with the reason the page is not shown, as the view's text.
    EXPECT_TRUE(bftest::WaitUntil([&] { return !Inside(dlg).m_viewPane.m_webView.IsBusy(); }));
    EXPECT_EQ(Text(web).rfind("ﾍﾟｰｼﾞを取得できませんでした: ", 0), 0u) << Text(web);
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "ｼｮｰﾄｶｯﾄﾌｧｲﾙ");
    Picture(hwnd, "preview-url.png");
    // The address is looked for in the first 64 KB only: no address is an empty page.
    Select(dlg, {"far.url"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_WEBVIEW)), "");
    Select(dlg, {"nourl.url"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_WEBVIEW)), "");
    // A shortcut that does not resolve names no target and gets no view.
    Select(dlg, {"broken.lnk"});
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "ｼｮｰﾄｶｯﾄﾌｧｲﾙ");
    // A shortcut whose target is not resolved gets "未実装" in both the format field and the info
    // line, and no version list.
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "未実装");
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "未実装");
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_VERSIONLIST), nullptr);
    Select(dlg, {"page.html"});
    // The page is shown: the view's text is its title.
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_WEBVIEW)), "hello");
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "HTML 文書");
    Select(dlg, {"saver.scr"});
    // A real screen-saver executable gets the screen-saver preview control.
    EXPECT_NE(::GetDlgItem(hwnd, IDC_SAVERPREVIEW), nullptr);
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "Screen Saver Preview");
    Picture(hwnd, "preview-saver.png");
    // Only selected: the test ends right after, and the mark is checked once the window has
    // closed.
    Select(dlg, {"script.scr"});
  });
  ::Sleep(200);
  EXPECT_FALSE(fs::exists(mark)) << "selecting a screen saver started it";
}

TEST_F(MainWindowPreviewTest, MoviesAndSoundsPlayInTheViewWhileFlashAndScreenSaversSayTheyCannotRun) {
  ASSERT_TRUE(bftest::MakeMediaSample(bftest::MediaSample::RedThenBlueMovie, File("movie.avi")));
  ASSERT_TRUE(bftest::MakeMediaSample(bftest::MediaSample::ToneRealAudio, File("tone.ra")));
  // A tiny file that starts with a Flash signature and is zero-filled after it, enough for the
  // filer to identify it as a Flash movie.
  bftest::WriteFileBytes(File("movie.swf"), "FWS\x06" + std::string(16, '\0'));
  fs::copy_file(bftest::FixturePath("pe/version32.dll"), File("saver.scr"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"movie.avi"});
    HWND media = ::GetDlgItem(hwnd, IDC_MEDIAPLAYER);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(::IsWindowVisible(media));
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "Windows Media Player");
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "動画ﾌｧｲﾙ");
    // While the player is shown, the splitter moves only the info line and the media player.
    EXPECT_EQ(Inside(dlg).m_viewSplitter.RightControls(), (std::vector<UINT>{IDC_INFOLINE, IDC_MEDIAPLAYER}));
    // Played on its own to its last picture, which stays in the view.
    const CPoint middle = Inside(dlg).m_viewPane.m_mediaView.PictureRect().CenterPoint();
    // The wait passes only when the player reports it has ended and the centre pixel is the blue
    // last frame. This shows the last picture stays in place after the end.
    ASSERT_TRUE(bftest::WaitUntil([&] {
      const COLORREF c = Shown(media, middle);
      return Inside(dlg).m_viewPane.m_mediaView.State().ended && GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60;
    })) << "the movie never ended on its blue picture";
    Picture(hwnd, "preview-movie.png");

    // The next file ends the player with its view.
    Select(dlg, {"tone.ra"});
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_MEDIAPLAYER), nullptr);
    // Selecting another file destroys the media player window and clears the view pane's shown
    // flag.
    EXPECT_EQ(Inside(dlg).m_viewPane.m_bMediaShown, 0);
    ASSERT_NE(::GetDlgItem(hwnd, IDC_REALAUDIO), nullptr);
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "Real Player G2 Control");
    // The wait also stops when playback fails, so a failure shows up at once in the next check
    // instead of as a timeout.
    ASSERT_TRUE(bftest::WaitUntil([&] { return Inside(dlg).m_viewPane.m_realView.State().ended || Inside(dlg).m_viewPane.m_realView.State().failed; }));
    EXPECT_FALSE(Inside(dlg).m_viewPane.m_realView.State().failed);

    Select(dlg, {"movie.swf"});
    // Leaving the sound file removes the RealAudio control.
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_REALAUDIO), nullptr);
    // A Flash movie is not played. Its control only shows a message saying it cannot be played
    // here.
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_FLASHPLAYER)),
              "Flashﾑｰﾋﾞｰはここでは再生できません。");
    Picture(hwnd, "preview-flash.png");
    Select(dlg, {"saver.scr"});
    // For a screen saver, the preview control shows a message instead of running the program.
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_SAVERPREVIEW)), "ｽｸﾘｰﾝｾｰﾊﾞｰはWindows用のため、動かせません。");
  });
}

// Pages saved whole, XML documents, playlists and shortcuts to local pages
// each get the view that shows them, as a user selects them.
TEST_F(MainWindowPreviewTest, SavedPagesXmlPlaylistsAndFileShortcutsPreviewInTheirViews) {
  // A saved page in one file: a quoted-printable HTML part and a base64 stylesheet part, both
  // located on the refused port 1. Showing the page must not fetch either part.
  bftest::WriteFileBytes(File("saved.mht"),
                         "From: <Saved by Blink>\r\nSnapshot-Content-Location: http://127.0.0.1:1/\r\n"
                         "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
                         "\tboundary=\"----MultipartBoundary--q----\"\r\n\r\n\r\n"
                         "------MultipartBoundary--q----\r\nContent-Type: text/html\r\n"
                         "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: http://127.0.0.1:1/\r\n\r\n"
                         "<html><head><title>saved</title><link rel=3D\"stylesheet\" href=3D\"s.css\"></head>=\r\n"
                         "<body><h1>Saved page</h1><p>from one file</p></body></html>\r\n"
                         "------MultipartBoundary--q----\r\nContent-Type: text/css\r\n"
                         "Content-Transfer-Encoding: base64\r\nContent-Location: http://127.0.0.1:1/s.css\r\n\r\n"
                         "aDEgeyBjb2xvcjogI2ZmMDAwMDsgYm9yZGVyOiA0cHggc29saWQgIzAwMDBmZiB9\r\n"
                         "------MultipartBoundary--q------\r\n");
  bftest::WriteFileBytes(File("doc.xml"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog><title>目録</title>"
                         "<book id=\"1\"><name>本</name><price>100</price></book><book id=\"2\"/></catalog>\n");
  fs::create_directories(File("media"));
  ASSERT_TRUE(bftest::MakeMediaSample(bftest::MediaSample::RedThenBlueMovie, File("media/movie.avi")));
  ASSERT_TRUE(bftest::MakeMediaSample(bftest::MediaSample::ToneWave, File("media/tone.wav")));
  // The playlist holds a web address, a missing file, the movie, and the sound written with a
  // backslash separator, all relative to the playlist's folder.
  bftest::WriteFileBytes(File("list.m3u"),
                         "#EXTM3U\r\nhttp://127.0.0.1:1/far.mp3\r\nmedia/missing.avi\r\nmedia/movie.avi\r\n"
                         "media\\tone.wav\r\n");
  bftest::WriteFileBytes(File("page.html"), "<html><head><title>local page</title></head><body>here</body></html>");
  // The shortcut points to a local page through a file URL, so the web view shows the page's
  // title.
  bftest::WriteFileBytes(File("local.url"), "[InternetShortcut]\r\nURL=file://" + File("page.html") + "\r\n");
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"saved.mht"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_WEBVIEW)), "saved");
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "MIME HTML 文書");
    // The saved page is shown straight from the file, so the web view has nothing left to load.
    EXPECT_FALSE(Inside(dlg).m_viewPane.m_webView.IsBusy()) << "a saved page fetches nothing";
    Picture(hwnd, "preview-mhtml.png");

    Select(dlg, {"doc.xml"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_WEBVIEW)), "目録");
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "XML 文書");
    // The XML document is rendered with some height, not shown as a blank page.
    EXPECT_GT(Inside(dlg).m_viewPane.m_webView.GetPageHeight(), 80);
    Picture(hwnd, "preview-xml.png");

    Select(dlg, {"local.url"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_WEBVIEW)), "local page");
    Picture(hwnd, "preview-url-file.png");

    // The web address is passed over, the missing file too: the movie plays,
    // then the sound after it.
    Select(dlg, {"list.m3u"});
    HWND media = ::GetDlgItem(hwnd, IDC_MEDIAPLAYER);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "M3U type");
    const CPoint middle = Inside(dlg).m_viewPane.m_mediaView.PictureRect().CenterPoint();
    // Red or blue is accepted, because the movie's frame at the moment of sampling is not fixed.
    // The list index shows that the player is on the movie entry.
    ASSERT_TRUE(bftest::WaitUntil([&] {
      const COLORREF c = Shown(media, middle);
      const bool red = GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
      const bool blue = GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60;
      return Inside(dlg).m_viewPane.m_mediaView.ListIndex() == 1 && (red || blue);
    })) << "the playlist's movie never showed";
    Picture(hwnd, "preview-m3u.png");
    // After the movie ends, the player moves on by itself to the sound entry and plays it to its
    // end.
    ASSERT_TRUE(bftest::WaitUntil([&] { return Inside(dlg).m_viewPane.m_mediaView.ListIndex() == 2 && Inside(dlg).m_viewPane.m_mediaView.State().ended; }))
        << "the playlist never went on to its sound";
    EXPECT_FALSE(Inside(dlg).m_viewPane.m_mediaView.State().failed);
  });
}

TEST_F(MainWindowPreviewTest, Mp3FillsTheDetailsAndTheTagText) {
  // 100 frames of MPEG-1 layer III at 128 kbit/s, 44,100 Hz, joint stereo,
  // 417 bytes each, then an ID3v1 tag that has a title and an artist only.
  std::string frame("\xFF\xFB\x90\x40", 4);
  frame.resize(417, '\0');
  std::string mp3;
  // 100 frames of 417 bytes are 41700 bytes. At 128 kbit/s (16000 bytes a second) that is about
  // 2.6 seconds, shown truncated as 0:02.
  for (int i = 0; i < 100; i++) mp3 += frame;
  std::string tag = "TAG";
  // After "TAG", the title field is 30 bytes: 13 characters of title then 17 NUL bytes. The artist
  // is padded to 30 bytes the same way, and the whole tag is padded to 128 bytes.
  tag += std::string("Song of Brine").append(30 - 13, '\0');
  tag += std::string("Farrow").append(30 - 6, '\0');
  tag.resize(128, '\0');
  bftest::WriteFileBytes(File("song.mp3"), mp3 + tag);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"song.mp3"});
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "MPEG Layer-3");
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "ｻｳﾝﾄﾞﾌｧｲﾙ");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL1), "0:02 seconds");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL2), "128 kbps");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL3), "44100 Hz");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DETAIL4), "Joint Stereo");
    // The tag text lists the artist before the title, each on its own CRLF line.
    EXPECT_EQ(Field(hwnd, IDC_INFO_TEXT), "Artist : Farrow\r\nTitle : Song of Brine\r\n");
    EXPECT_NE(::GetDlgItem(hwnd, IDC_MEDIAPLAYER), nullptr);
    Picture(hwnd, "preview-info-mp3.png");
  });
}

TEST_F(MainWindowPreviewTest, TwoPanesClassifyTheActivePanesFilesAndCountItsFolders) {
  bftest::WriteFileBytes(File("z.txt"), "zzz");
  fs::create_directories(File("sub"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // Switches to two panes, in which the left pane becomes active and lists the starting folder.
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    std::vector<std::string> items;
    // Items are copied from the pane's own list. Judging by the lookups below, each item starts
    // with "f" for a file or "d" for a folder.
    for (POSITION pos = Inside(dlg).m_panes.m_leftPane.m_items.GetHeadPosition(); pos != NULL;)
      items.push_back(std::string(Inside(dlg).m_panes.m_leftPane.m_items.GetNext(pos)));
    auto index = [&](const std::string& item) {
      for (size_t i = 0; i < items.size(); i++)
        if (items[i] == item) return static_cast<int>(i);
      return -1;
    };
    // Clears every selection and selects the chosen items. It then sends the selection-change
    // notification the list box would send, so the window reacts as it does to a user's click.
    auto select = [&](std::initializer_list<std::string> chosen) {
      Inside(dlg).m_panes.m_leftPane.SetSel(-1, FALSE);
      for (const std::string& c : chosen) Inside(dlg).m_panes.m_leftPane.SetSel(index(c), TRUE);
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LEFTPANE, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_leftPane.m_hWnd));
    };
    ASSERT_GE(index("fz.txt"), 0);
    ASSERT_GE(index("dsub"), 0);
    select({"dsub", "fz.txt"});
    EXPECT_NE(::GetDlgItem(hwnd, IDC_SUMMARYLIST), nullptr);
    // The path line counts the folder separately from the selected file and adds the file's size.
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_LEFTPATH)), "1個のﾌｫﾙﾀﾞ 1個の選択 3 Byte");
    EXPECT_EQ(std::string(Inside(dlg).m_strSelName), "z.txt") << "the one file is identified by content";
    Picture(hwnd, "preview-two-panes.png");
    // With only a folder selected, no file is identified, and the view falls back to the drive
    // list.
    select({"dsub"});
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_LEFTPATH)), "1個のﾌｫﾙﾀﾞ");
    EXPECT_NE(::GetDlgItem(hwnd, IDC_DRIVELIST), nullptr);
    // Only checked when the pane lists a parent entry. Selecting the parent entry alone puts back
    // the plain folder path.
    if (index("d..") >= 0) {
      select({"d.."});
      EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_LEFTPATH)), std::string(Inside(dlg).m_panes.m_leftPane.m_strFolder));
    }
  });
}

// A named pipe has no contents to show: neither the preview nor the dump
// waits for a writer that never comes.
TEST_F(MainWindowPreviewTest, DumpReadsRegularFilesOnly) {
  // The FIFO has no writer. Opening it for reading could block forever, which is what this test
  // guards against.
  ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0600), 0);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"pipe"});
    bftest::SetCheck(::GetDlgItem(hwnd, IDD_WINDOW_BAR), IDC_WB_BINARY_VIEW, BST_CHECKED);
    ::SendMessage(hwnd, WM_BINARY_VIEW, 0, 0);
    HWND dump = ::GetDlgItem(hwnd, IDD_DUMP_VIEW);
    ASSERT_NE(dump, nullptr);
    // Two heading lines of 75 characters each and no data lines, so nothing was read from the
    // pipe.
    EXPECT_EQ(Text(::GetDlgItem(dump, IDC_DUMP_TEXT)).size(), 2u * 75) << "the heading alone";
  });
  // Checked after Run returns: the "no data" message box was raised and answered through the
  // answer Run sets up for every message box.
  ASSERT_FALSE(m_script.MessageBoxes().empty());
  EXPECT_EQ(m_script.MessageBoxes().back().text, "データがありません。");
}

TEST_F(MainWindowPreviewTest, ArchiveGetsTheListingViewAndBecomesTheOneToExtract) {
  // A stored ZIP with two entries, one of them inside a folder.
  bftest::WriteFileBytes(File("pack.zip"), filertest::StoredZip({{"a.txt", "alpha"}, {"dir/b.txt", "beta"}}));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"pack.zip"});
    // The listing control depends on the unpack style: style 1 uses the list box, any other style
    // uses the list view.
    EXPECT_NE(::GetDlgItem(hwnd, Inside(dlg).m_pSettings->m_nUnpStyle == 1 ? IDC_ARCHIVELISTBOX : IDC_ARCHIVELISTVIEW),
              nullptr);
    EXPECT_EQ(Field(hwnd, IDC_INFO_FORMAT), "ZIP 書庫");
    EXPECT_EQ(Field(hwnd, IDC_INFO_TITLE), "圧縮書庫");
    EXPECT_EQ(Field(hwnd, IDC_INFO_DATE).rfind("更新日 ", 0), 0u);
    EXPECT_EQ(Inside(dlg).m_archiveEntries.listKind, kArchiveZip);
    ASSERT_EQ(Inside(dlg).m_selection.archiveCount, 1);
    EXPECT_EQ(std::string(Inside(dlg).m_selection.archives[0]), "pack.zip");
    EXPECT_EQ(std::string(Inside(dlg).m_strExtractLabel), "解凍(&E) [ZIP]");
    EXPECT_STREQ(Inside(dlg).m_szStatus, "解凍ｺﾏﾝﾄﾞを追加");
    // The listing runs as a job. By the time Select returns, the job's thread has finished and
    // been cleared.
    EXPECT_EQ(Inside(dlg).m_job.m_pThread.load(), nullptr) << "the listing job has ended";
    // Both entries were listed, including the one inside a folder.
    EXPECT_EQ(theApp.m_lstArchiveEntries.GetCount(), 2) << "the reader listed the entries";
    Picture(hwnd, "preview-archive.png");
    // Any refresh drops the archive and what was remembered for it.
    CredentialCache& cache = Inside(dlg).m_credentials;
    cache.strZipPassword = cache.strRarPassword = cache.str7zPassword = "secret";
    cache.nGcaKeyKind = 1;
    cache.strGcaKey = "key";
    cache.strGcaKeyArchive = "pack.gca";
    // Clearing the view pane drops the archive listing and the selection. It also empties every
    // remembered password and key and sets the key kind back to 0.
    dlg.ClearViewPane();
    EXPECT_EQ(Inside(dlg).m_archiveEntries.listKind, kArchiveNone);
    EXPECT_EQ(Inside(dlg).m_selection.archiveCount, 0);
    for (const CString* pKept : {&cache.strZipPassword, &cache.strRarPassword, &cache.str7zPassword,
                                 &cache.strGcaKey, &cache.strGcaKeyArchive})
      EXPECT_TRUE(pKept->IsEmpty()) << static_cast<LPCTSTR>(*pKept);
    EXPECT_EQ(cache.nGcaKeyKind, 0);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_ARCHIVELISTBOX), nullptr);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_ARCHIVELISTVIEW), nullptr);
  });
}

// A file that went after it was listed: nothing can be read of it, and the
// pane says so instead of showing stale or made-up figures.
TEST_F(MainWindowPreviewTest, AFileThatWentShowsItsSizeAndDateAsUnknown) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // gone.txt is never written, so its name is listed without a file behind it.
    Select(dlg, {"gone.txt"});
    EXPECT_EQ(Field(hwnd, IDC_INFO_DATE), "更新日 不明");
    EXPECT_EQ(Field(hwnd, IDC_INFO_SIZE), "ｻｲｽﾞ 不明");
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_INFOLINE)), "ﾃｷｽﾄﾃﾞｰﾀ");
    // The text view is left empty, and the count line shows the size as unknown.
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_TEXTVIEW)), "");
    EXPECT_EQ(Text(::GetDlgItem(hwnd, IDC_COUNTLINE)), "gone.txt 不明");
  });
}

}  // namespace
