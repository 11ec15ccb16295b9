// The packed records a run keeps of what it wrote and of the folders it passed: they
// must answer as the plain maps they replace did, however many entries come.

#include <filesystem>
#include <map>
#include <string>

#include "ExtractRun.h"
#include "ReaderTest.h"

namespace {

// Whether the table holds name, and where it went ("" when it does not).
std::string PlaceOf(const CWrittenNames& written, const std::string& name) {
  std::string place;
  return written.Find(name, &place) ? place : "";
}

TEST(WrittenNamesTest, AnswersAsAMapThroughGrowthOverwritesAndErasures) {
  // Every search of the table is bounded: a table that stops growing as it fills
  // fails these checks instead of searching forever.
  CWrittenNames written;
  std::map<std::string, std::string> expected;
  EXPECT_EQ(PlaceOf(written, "a"), "");
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "d" + std::to_string(i % 97) + "\\f" + std::to_string(i);
    // Most entries go where their names say; a renamed one goes elsewhere.
    const std::string place = i % 5 == 0 ? "renamed\\" + std::to_string(i) : name;
    written.Set(name, place);
    expected[name] = place;
    if (i % 7 == 0) {  // written again, somewhere else
      written.Set(name, "again" + std::to_string(i));
      expected[name] = "again" + std::to_string(i);
    }
    if (i % 11 == 0) {  // a later entry of the name was not written
      written.Erase(name);
      expected.erase(name);
    }
  }
  // Names longer than the blocks the text is kept in, between short ones.
  for (size_t nLong : {size_t(70000), size_t(65534), size_t(200000)}) {
    const std::string name(nLong, 'n'), place = std::string(nLong / 2, 'p') + std::to_string(nLong);
    written.Set(name, place);
    written.Set("after" + std::to_string(nLong), "a");
    expected[name] = place;
    expected["after" + std::to_string(nLong)] = "a";
  }
  // A name that is the start of another is a name of its own.
  written.Set("x", "x");
  written.Set("xy", "z");
  expected["x"] = "x";
  expected["xy"] = "z";
  for (const auto& [name, place] : expected) EXPECT_EQ(PlaceOf(written, name), place) << name;
  std::string place;
  EXPECT_FALSE(written.Find("d0\\f11", &place));
  EXPECT_FALSE(written.Find("x\\", &place));
  EXPECT_FALSE(written.Find("", &place));
  written.Clear();
  EXPECT_FALSE(written.Find("x", &place));
}

class CheckedFoldersTest : public ReaderTest {};

TEST_F(CheckedFoldersTest, FoldersBeyondThoseRememberedAreStillMadeCheckedAndRemoved) {
  const CString strOut = (OutWin("") + "\\").c_str();
  std::filesystem::create_directories(OutPath("there"));
  CCheckedFolders folders;
  ASSERT_EQ(folders.Prepare(strOut, strOut + "there\\f"), CCheckedFolders::kReady);
  std::filesystem::create_directory_symlink(SrcPath(""), OutPath("there/link"));
  // Far more folders than are remembered, some nested, each met twice: once early,
  // once late.
  const int kFolders = 9000;
  for (int nPass = 0; nPass < 2; ++nPass) {
    for (int i = 0; i < kFolders; i += nPass ? 997 : 1) {
      const CString strPath = strOut + ("m" + std::to_string(i) + (i % 100 ? "" : "\\deep") + "\\f").c_str();
      ASSERT_EQ(folders.Prepare(strOut, strPath), CCheckedFolders::kReady) << i;
    }
  }
  // A link below a folder met long ago is still found.
  EXPECT_EQ(folders.Prepare(strOut, strOut + "there\\link\\f"), CCheckedFolders::kCrossesLink);
  std::filesystem::remove(OutPath("there/link"));
  // A run that wrote nothing removes every level it made and only those.
  folders.RemoveEmptyMade();
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(OutPath(""))) left.push_back(item.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"there"});
}

}  // namespace
