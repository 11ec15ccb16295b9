// The visited and output folder histories behind back, forward and the
// output button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panes/FolderHistory.h"

namespace {

std::vector<std::string> Visited(const CFolderHistory& h) {
  return std::vector<std::string>(h.m_pVisited, h.m_pVisited + h.m_nVisitedCount);
}

TEST(FolderHistoryTest, AVisitAfterGoingBackGoesToTheEndAndKeepsTheRest) {
  CFolderHistory h;
  for (const char* f : {"X", "Y", "Z"}) h.AddVisitedFolder(f, TRUE);
  EXPECT_EQ(std::string(h.GoBack()), "Y");
  EXPECT_EQ(std::string(h.GoBack()), "X");
  h.AddVisitedFolder("W", TRUE);
  EXPECT_EQ(Visited(h), (std::vector<std::string>{"X", "Y", "Z", "W"}));
  EXPECT_EQ(std::string(h.GoBack()), "Z");
  EXPECT_EQ(std::string(h.GoForward()), "W");
}

TEST(FolderHistoryTest, BothEndsHoldAndAnEmptyHistoryGivesNothing) {
  CFolderHistory h;
  EXPECT_EQ(std::string(h.GoBack()), "");
  EXPECT_EQ(std::string(h.GoForward()), "");
  h.AddVisitedFolder("A", TRUE);
  h.AddVisitedFolder("B", TRUE);
  EXPECT_EQ(std::string(h.GoForward()), "B");
  EXPECT_EQ(std::string(h.GoBack()), "A");
  EXPECT_EQ(std::string(h.GoBack()), "A");
  EXPECT_EQ(std::string(h.GoForward()), "B");
  EXPECT_EQ(std::string(h.GoForward()), "B");
}

TEST(FolderHistoryTest, TheLastFolderAgainAddsNothingButMovesToTheEnd) {
  struct Case {
    const char* again;
    std::vector<std::string> list;
  };
  // Folder names compare as the file system does: "C:\a\" and "C:\A\" are two.
  const Case cases[] = {{"C:\\a\\", {"C:\\x\\", "C:\\a\\"}},
                        {"C:\\A\\", {"C:\\x\\", "C:\\a\\", "C:\\A\\"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.again);
    CFolderHistory h;
    h.AddVisitedFolder("C:\\x\\", TRUE);
    h.AddVisitedFolder("C:\\a\\", TRUE);
    h.GoBack();
    h.AddVisitedFolder(c.again, TRUE);
    EXPECT_EQ(Visited(h), c.list);
    EXPECT_EQ(h.m_nVisitedPos, h.m_nVisitedCount);
  }
}

TEST(FolderHistoryTest, TheOutputButtonStartsAtTheNewestAndAnyVisitRestartsIt) {
  CFolderHistory h;
  h.AddOutputFolder("out1");
  h.AddOutputFolder("out2");
  EXPECT_EQ(std::string(h.PrevOutputFolder()), "out2");
  EXPECT_EQ(std::string(h.PrevOutputFolder()), "out1");
  EXPECT_EQ(std::string(h.PrevOutputFolder()), "out1");
  // The button's own visit keeps the position ...
  h.AddVisitedFolder("out1", FALSE);
  EXPECT_EQ(std::string(h.PrevOutputFolder()), "out1");
  // ... any other visit starts again at the newest.
  h.AddVisitedFolder("elsewhere", TRUE);
  EXPECT_EQ(std::string(h.PrevOutputFolder()), "out2");
  // A new output folder is the next one offered.
  h.AddOutputFolder("out3");
  EXPECT_EQ(std::string(h.PrevOutputFolder()), "out3");
}

}  // namespace
