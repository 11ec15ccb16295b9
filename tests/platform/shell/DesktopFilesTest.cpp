// File lists on the desktop clipboard: the program's Windows paths as the
// URIs other file managers read, and their lists back as the program's
// CF_HDROP block and drop effect.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <shellapi.h>

#include "win/desktopfiles.h"
#include "win/paths.h"
#include "win/system.h"

namespace {

using bfwin::DesktopFileList;

const char kMounts[] =
    "/dev/sda1 / ext4 rw 0 0\n"
    "/dev/sdb1 /media/usb vfat rw 0 0\n";

class DesktopFiles : public ::testing::Test {
protected:
  void SetUp() override { bfwin::SetMountTableForTesting(kMounts); }
  void TearDown() override { bfwin::SetMountTableForTesting(nullptr); }
};

TEST_F(DesktopFiles, WindowsPathsBecomeFileUrisAndComeBack) {
  struct Case {
    const char* win;
    const char* uri;
  };
  const Case kCases[] = {
      {"C:\\tmp\\a b.txt", "file:///tmp/a%20b.txt"},
      {"C:\\tmp\\日本語.txt", "file:///tmp/%E6%97%A5%E6%9C%AC%E8%AA%9E.txt"},
      {"C:\\tmp\\100%.txt", "file:///tmp/100%25.txt"},
      {"C:\\tmp\\#1 & (x)+y=z@'k',~!;", "file:///tmp/%231%20&%20(x)+y=z@'k',~!;"},
      // Names Windows cannot hold: the private-use stand-ins are the real characters on the desktop.
      {"C:\\tmp\\a\xEF\x80\xBA" "b", "file:///tmp/a:b"},
      {"C:\\tmp\\why\xEF\x80\xBF", "file:///tmp/why%3F"},
      {"C:\\tmp\\back\xEF\x81\x9Cslash", "file:///tmp/back%5Cslash"},
      {"C:\\tmp\\folder\\", "file:///tmp/folder"},
      {"D:\\photos\\1.jpg", "file:///media/usb/photos/1.jpg"},
      {"C:\\", "file:///"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.win);
    DesktopFileList list;
    list.winPaths = {c.win};
    EXPECT_EQ(std::string(c.uri) + "\r\n", bfwin::UriListText(list));
    DesktopFileList back;
    ASSERT_TRUE(bfwin::ParseUriList(bfwin::UriListText(list), &back));
    std::string expected = c.win;
    if (expected.size() > 3 && expected.back() == '\\') expected.pop_back();
    EXPECT_EQ(std::vector<std::string>{expected}, back.winPaths);
  }
}

TEST_F(DesktopFiles, GnomeListCarriesTheEffectAndEveryPath) {
  std::string longName(400, 'n');
  DesktopFileList list;
  list.winPaths = {"C:\\tmp\\one", "C:\\tmp\\" + longName, "C:\\tmp\\二 つ"};
  list.cut = true;
  const std::string text = bfwin::GnomeCopiedFilesText(list);
  EXPECT_EQ("cut\nfile:///tmp/one\nfile:///tmp/" + longName + "\nfile:///tmp/%E4%BA%8C%20%E3%81%A4", text);
  EXPECT_EQ("/tmp/one\n/tmp/" + longName + "\n/tmp/二 つ", bfwin::PosixPathsText(list));
  DesktopFileList back;
  ASSERT_TRUE(bfwin::ParseGnomeCopiedFiles(text, &back));
  EXPECT_TRUE(back.cut);
  EXPECT_EQ(list.winPaths, back.winPaths);
  list.cut = false;
  EXPECT_EQ(0u, bfwin::GnomeCopiedFilesText(list).find("copy\n"));
}

TEST_F(DesktopFiles, ListsFromOtherProgramsAreReadAsTheyCome) {
  struct Case {
    const char* text;
    bool gnome;
    bool ok;
    bool cut;
    std::vector<std::string> paths;
  };
  const Case kCases[] = {
      {"copy\nfile:///tmp/a\nfile:///tmp/b\n", true, true, false, {"C:\\tmp\\a", "C:\\tmp\\b"}},
      {"cut\r\nfile:///tmp/a", true, true, true, {"C:\\tmp\\a"}},
      // No effect line: taken as copied.
      {"file:///tmp/a\nfile:///tmp/b", true, true, false, {"C:\\tmp\\a", "C:\\tmp\\b"}},
      {"# from a browser\r\nfile:///tmp/a\r\nfile://localhost/tmp/b%20c\r\n", false, true, false,
       {"C:\\tmp\\a", "C:\\tmp\\b c"}},
      // Only this machine's files: other hosts and schemes are left out.
      {"file://elsewhere/tmp/a\r\nhttp://example.org/x\r\nfile:///tmp/c\r\n", false, true, false, {"C:\\tmp\\c"}},
      // An escape that makes a separator or a NUL names another file: refused.
      {"file:///tmp/a%2Fb\nfile:///tmp/a%00b\nfile:///tmp/bad%G1\n", false, false, false, {}},
      {"cut\n", true, false, true, {}},
      {"", false, false, false, {}},
      {"file:///tmp/q%3f\nfile:///media/usb/x", false, true, false, {"C:\\tmp\\q\xEF\x80\xBF", "D:\\x"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    DesktopFileList list;
    const bool ok = c.gnome ? bfwin::ParseGnomeCopiedFiles(c.text, &list) : bfwin::ParseUriList(c.text, &list);
    EXPECT_EQ(c.ok, ok);
    EXPECT_EQ(c.cut, list.cut);
    EXPECT_EQ(c.paths, list.winPaths);
  }

  // Nautilus's plain-text form; other text is no list.
  DesktopFileList list;
  ASSERT_TRUE(bfwin::ParseNautilusClipboardText("x-special/nautilus-clipboard\ncut\nfile:///tmp/a%20b\n", &list));
  EXPECT_TRUE(list.cut);
  EXPECT_EQ(list.winPaths, std::vector<std::string>{"C:\\tmp\\a b"});
  DesktopFileList none;
  EXPECT_FALSE(bfwin::ParseNautilusClipboardText("cut\nfile:///tmp/a\n", &none));
}

TEST_F(DesktopFiles, ProgramBlocksAndEffectRoundTrip) {
  std::string longPath = "C:\\tmp\\" + std::string(300, 'x') + "\\" + std::string(300, 'y');
  for (bool cut : {false, true}) {
    DesktopFileList list;
    list.winPaths = {"C:\\tmp\\a.txt", longPath};
    list.cut = cut;
    std::vector<bfwin::ClipboardItem> items = bfwin::ClipboardItemsOfFileList(list);
    DesktopFileList back;
    ASSERT_TRUE(bfwin::FileListOfClipboard(items, &back));
    EXPECT_EQ(list.winPaths, back.winPaths);
    EXPECT_EQ(cut, back.cut);
  }

  // The effect as the program's paste reads it: the copy bit first, then
  // the move bit; anything else (a link) copies, which loses nothing.
  struct Effect {
    DWORD value;
    bool cut;
  };
  const Effect kEffects[] = {{1, false}, {2, true}, {3, false}, {4, false}, {6, true}, {0, false}};
  for (const Effect& e : kEffects) {
    SCOPED_TRACE(e.value);
    std::vector<bfwin::ClipboardItem> items = bfwin::ClipboardItemsOfFileList({{"C:\\tmp\\a"}, false});
    memcpy(items[1].bytes.data(), &e.value, sizeof(DWORD));
    DesktopFileList back;
    ASSERT_TRUE(bfwin::FileListOfClipboard(items, &back));
    EXPECT_EQ(e.cut, back.cut);
  }

  DesktopFileList none;
  EXPECT_FALSE(bfwin::FileListOfClipboard({{CF_TEXT, {'a', 0}}}, &none));
  EXPECT_FALSE(bfwin::FileListOfClipboard({{CF_HDROP, {1, 2, 3}}}, &none)) << "a block too short to be a list";
}

// Files dropped from the desktop come named by POSIX paths; the window that
// takes them reads the Windows paths the program works with, and where the
// drop was.
TEST_F(DesktopFiles, DroppedPosixPathsArriveAsWindowsPaths) {
  const std::vector<std::string> dropped = {"/media/usb/photos/1.jpg", "/tmp/a:b?", "/tmp/日本", "/"};
  const std::vector<std::string> expected = {"D:\\photos\\1.jpg", "C:\\tmp\\a\xEF\x80\xBA" "b\xEF\x80\xBF",
                                             "C:\\tmp\\日本", "C:\\"};
  const std::vector<uint8_t> block = bfwin::DropFilesOfPosixPaths(dropped, POINT{12, 34});
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, block.size());
  memcpy(GlobalLock(mem), block.data(), block.size());
  const DROPFILES header = *static_cast<const DROPFILES*>(GlobalLock(mem));
  GlobalUnlock(mem);
  GlobalUnlock(mem);
  EXPECT_EQ(12, header.pt.x);
  EXPECT_EQ(34, header.pt.y);
  EXPECT_FALSE(header.fNC);
  HDROP drop = reinterpret_cast<HDROP>(mem);
  ASSERT_EQ(expected.size(), DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0));
  for (UINT i = 0; i < expected.size(); ++i) {
    std::string path(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
    path.resize(DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size())));
    EXPECT_EQ(expected[i], path);
  }
  DragFinish(drop);
}

}  // namespace
