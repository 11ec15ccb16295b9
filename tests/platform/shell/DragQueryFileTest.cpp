// Reading a DROPFILES block: the count, each path, lengths, short buffers
// cut at a character boundary, wide-character lists, and blocks that end
// too early.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <shellapi.h>

#include "win/system.h"

namespace {

// A block as the program builds one for the clipboard: the header, each
// path and its NUL, and a closing NUL.
HDROP Block(const std::vector<std::string>& paths, bool closed = true) {
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  if (closed) list += '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* df = static_cast<DROPFILES*>(GlobalLock(h));
  df->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(h);
  return reinterpret_cast<HDROP>(h);
}

std::string Path(HDROP drop, UINT i) {
  char buf[MAX_PATH];
  UINT n = DragQueryFile(drop, i, buf, sizeof(buf));
  return std::string(buf, n);
}

TEST(DragQueryFile, CountsAndReadsEachPath) {
  EXPECT_EQ(20u, sizeof(DROPFILES)) << "the layout the program fills by offsets";
  HDROP drop = Block({"C:\\home\\user\\a.txt", "C:\\home\\user\\設定\\", "C:\\x"});
  EXPECT_EQ(3u, DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0));
  EXPECT_EQ("C:\\home\\user\\a.txt", Path(drop, 0));
  EXPECT_EQ("C:\\home\\user\\設定\\", Path(drop, 1));
  EXPECT_EQ(4u, DragQueryFile(drop, 2, nullptr, 0)) << "the length without the NUL";
  EXPECT_EQ(0u, DragQueryFile(drop, 3, nullptr, 0));
  DragFinish(drop);
}

// A drop of many files is read one index after another, in any order, with
// other blocks read between; a new block given a freed block's handle (the
// clipboard frees its blocks without DragFinish) is read as itself.
TEST(DragQueryFile, ManyPathsInAnyOrderAndEachBlockAsItIs) {
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) many.push_back("C:\\drop\\" + std::to_string(i) + ".txt");
  HDROP drop = Block(many);
  HDROP other = Block({"D:\\other"});
  ASSERT_EQ(3000u, DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0));
  for (UINT i = 0; i < 3000; i += 7) ASSERT_EQ(many[i], Path(drop, i));
  for (UINT i = 3000; i-- > 0;) {
    ASSERT_EQ(many[i], Path(drop, i));
    if (i % 1000 == 0) {
      EXPECT_EQ(1u, DragQueryFile(other, 0xFFFFFFFF, nullptr, 0));
      EXPECT_EQ("D:\\other", Path(other, 0));
    }
  }
  EXPECT_EQ(3000u, DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0));

  const HGLOBAL freed = reinterpret_cast<HGLOBAL>(drop);
  GlobalFree(freed);
  std::vector<HDROP> made;
  HDROP again = nullptr;
  const std::string newer = "C:\\" + std::string(200, 'n');
  for (int i = 0; i < 64 && !again; ++i) {
    HDROP b = Block({"C:\\new", newer});
    (reinterpret_cast<HGLOBAL>(b) == freed ? again : made.emplace_back()) = b;
  }
  if (again) {
    EXPECT_EQ(2u, DragQueryFile(again, 0xFFFFFFFF, nullptr, 0));
    EXPECT_EQ(newer, Path(again, 1));
    DragFinish(again);
  }
  for (HDROP b : made) DragFinish(b);
  DragFinish(other);
}

TEST(DragQueryFile, ShortBufferCutsAtACharacterBoundary) {
  HDROP drop = Block({"ab設定"});
  char buf[5];
  EXPECT_EQ(2u, DragQueryFile(drop, 0, buf, sizeof(buf))) << "4 bytes would split 設";
  EXPECT_STREQ("ab", buf);
  EXPECT_EQ(0u, DragQueryFile(drop, 0, buf, 0));
  DragFinish(drop);
}

TEST(DragQueryFile, WideListsComeOutAsUtf8) {
  const char16_t names[] = u"C:\\設定\0D:\\b\0";
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof(names));
  auto* df = static_cast<DROPFILES*>(GlobalLock(h));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  memcpy(df + 1, names, sizeof(names));
  GlobalUnlock(h);
  HDROP drop = reinterpret_cast<HDROP>(h);
  EXPECT_EQ(2u, DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0));
  EXPECT_EQ("C:\\設定", Path(drop, 0));
  EXPECT_EQ("D:\\b", Path(drop, 1));
  DragFinish(drop);
}

TEST(DragQueryFile, MalformedBlocksGiveNothingOrStopAtTheEnd) {
  HDROP open = Block({"C:\\a", "C:\\bc"}, false);
  EXPECT_EQ(2u, DragQueryFile(open, 0xFFFFFFFF, nullptr, 0)) << "a list without its closing NUL";
  EXPECT_EQ("C:\\bc", Path(open, 1));
  DragFinish(open);

  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  EXPECT_EQ(0u, DragQueryFile(reinterpret_cast<HDROP>(tiny), 0xFFFFFFFF, nullptr, 0));
  GlobalFree(tiny);

  HDROP outside = Block({"C:\\a"});
  static_cast<DROPFILES*>(GlobalLock(reinterpret_cast<HGLOBAL>(outside)))->pFiles = 4096;
  GlobalUnlock(reinterpret_cast<HGLOBAL>(outside));
  EXPECT_EQ(0u, DragQueryFile(outside, 0xFFFFFFFF, nullptr, 0));
  DragFinish(outside);
}

}  // namespace
