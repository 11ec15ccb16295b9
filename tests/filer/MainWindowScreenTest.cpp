// The built program on a real X display: started with no arguments as a user
// starts it, driven through xdotool like a user's mouse and keys, and closed
// with its close box.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FilerTestSupport.h"
#include "TestSupport.h"
#include "XDisplayTestSupport.h"
#include "win/sysmetrics.h"
#include "win/user.h"

extern char** environ;

namespace {

// The main window's title names the folder it shows.
const char kMainTitle[] = "BrineFarrow v0[.]03 - .*";

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using xdisplay::Output;
using xdisplay::Spawn;

bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class MainWindowScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(bftest::NeedTool("Xvfb"));
    ASSERT_TRUE(bftest::NeedTool("xdotool"));
    // Tests of this suite run side by side, each on a server of its own.
    ASSERT_TRUE(xdisplay::StartXvfb(&m_xvfb, &m_display));
    fs::copy_file(BF_PROGRAM, m_dir.PosixPath("BrineFarrow"));
  }
  void TearDown() override {
    if (m_program > 0) {
      kill(m_program, SIGKILL);
      waitpid(m_program, nullptr, 0);
    }
    if (m_xvfb > 0) {
      kill(m_xvfb, SIGTERM);
      waitpid(m_xvfb, nullptr, 0);
    }
  }

  std::string X(const std::string& args) { return Output("DISPLAY=" + m_display + " xdotool " + args + " 2>/dev/null"); }

  // The visible top-level windows whose name is given, by X window id.
  std::vector<std::string> Windows(const std::string& name) {
    std::istringstream in(X("search --onlyvisible --name '^" + name + "$'"));
    std::vector<std::string> ids;
    for (std::string id; in >> id;) ids.push_back(id);
    return ids;
  }
  int VisibleWindowCount() {
    std::istringstream in(X("search --onlyvisible --name '.*'"));
    int n = 0;
    for (std::string id; in >> id;) n++;
    return n;
  }

  // The copied program on the suite's display, with a configuration folder of its
  // own; what it writes to its standard error goes to `errors` when given.
  void StartProgram(const std::vector<std::string>& items = {}, const std::string& errors = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("BF_HEADLESS=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("DISPLAY=" + m_display);
    env.push_back("XDG_CONFIG_HOME=" + m_dir.PosixPath("config"));
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args{m_dir.PosixPath("BrineFarrow")};
    args.insert(args.end(), items.begin(), items.end());
    if (!errors.empty()) {
      // The shell becomes the program: its process is the one started.
      args.insert(args.begin(), {"sh", "-c", "exec \"$@\" 2>\"$0\"", errors});
    }
    m_program = Spawn(args, envp.data());
    ASSERT_GT(m_program, 0);
  }

  // A part ("WxH+X+Y") of a window as the screen shows it, as a checksum.
  std::string Picture(const std::string& window, const std::string& part) {
    return Output("DISPLAY=" + m_display + " import -window " + window + " -crop " + part + " rgba:- | md5sum");
  }

  // The main window's place on the screen; false when it does not show.
  bool FindMainWindow(std::string* id, int* x, int* y, int* w, int* h) {
    std::vector<std::string> main;
    if (!WaitFor([&] { return !(main = Windows(kMainTitle)).empty(); })) return false;
    *id = main[0];
    const std::string geometry = X("getwindowgeometry --shell " + main[0]);
    return std::sscanf(geometry.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", x, y, w, h) == 4;
  }

  // A click at (sx, sy) on the screen. A second press on the spot of the
  // last one within the double-click time is a double click (on a menu's
  // title it opens nothing), however fast or slow the machine is: such a
  // click waits until the double-click time has surely passed.
  void Click(int sx, int sy) {
    const POINT last = m_lastClick;
    if (std::abs(sx - last.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
        std::abs(sy - last.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK))
      std::this_thread::sleep_until(m_lastClickAt + std::chrono::milliseconds(2 * ::GetDoubleClickTime()));
    X("mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) + " click 1");
    m_lastClick = POINT{sx, sy};
    m_lastClickAt = Clock::now();
  }

  // A menu of the bar opened by a click on its title at (sx, sy), clicked
  // again until a menu shows (a busy window may take a click as one to close
  // the menu just gone); false when none ever showed. `base` is the count of
  // visible windows without a menu.
  bool OpenMenu(int sx, int sy, int base) {
    return WaitFor([&] {
      if (VisibleWindowCount() > base) X("key Escape");
      // The pointer comes from elsewhere each time: a move onto where it is never ends.
      X("mousemove --sync " + std::to_string(sx + 40) + " " + std::to_string(sy - 20));
      Click(sx, sy);
      return WaitFor([&] { return VisibleWindowCount() > base; }, 3);
    }, 30);
  }

  // Whether the program ends by itself within the time given; its status in *status.
  bool Ends(int* status, int seconds = 20) {
    if (!WaitFor([&] { return waitpid(m_program, status, WNOHANG) == m_program; }, seconds)) return false;
    m_program = -1;
    return true;
  }

  // The close box of the main window at (x, y), w wide; the program ends.
  // Clicked again while the program runs: a click a busy window never saw
  // changes nothing.
  void CloseWithCloseBox(int x, int y, int w) {
    int status = -1;
    EXPECT_TRUE(WaitFor([&] {
      Click(x + w - 12, y + 10);
      return Ends(&status, 5);
    }, 30)) << "still running";
  }

  bftest::TempDir m_dir;
  std::string m_display;
  pid_t m_xvfb = -1;
  pid_t m_program = -1;
  POINT m_lastClick{-1000, -1000};
  Clock::time_point m_lastClickAt;
};

TEST_F(MainWindowScreenTest, TheProgramShowsItsWindowOpensAMenuDragsASplitterAndClosesWithTheCloseBox) {
  StartProgram();

  std::string main;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(FindMainWindow(&main, &x, &y, &w, &h)) << "no main window";
  EXPECT_GT(w, 400);
  EXPECT_GT(h, 450);
  // The File menu opens from the menu bar and Escape closes it.
  const int before = VisibleWindowCount();
  EXPECT_TRUE(OpenMenu(x + 30, y + 30, before)) << "no menu opened";
  X("key Escape");
  EXPECT_TRUE(WaitFor([&] { return VisibleWindowCount() == before; }, 10)) << "the menu stayed";

  // A drag on the list splitter, from its place half-way across the window.
  const int barX = w / 2, barY = h * 3 / 4;
  X("mousemove --sync " + std::to_string(x + barX) + " " + std::to_string(y + barY) + " mousedown 1");
  X("mousemove --sync " + std::to_string(x + barX - 30) + " " + std::to_string(y + barY));
  X("mousemove --sync " + std::to_string(x + barX - 60) + " " + std::to_string(y + barY) + " mouseup 1");
  EXPECT_EQ(Windows(kMainTitle).size(), 1u) << "the window lives on after the drag";

  // The close box, at the right end of the caption.
  int status = -1;
  EXPECT_TRUE(WaitFor([&] {
    Click(x + w - 12, y + 10);
    return Ends(&status, 5);
  }, 30)) << "still running";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(fs::exists(m_dir.PosixPath("BrineFarrow")));
}

// Browsing as a user does: the folder list with the mouse and the arrow keys,
// then two panes, entering a folder and going up again with double clicks.
TEST_F(MainWindowScreenTest, TheFilerBrowsesWithKeysAndDoubleClicksInOneAndTwoPanes) {
  for (const char* folder : {"tree/alpha", "tree/beta"}) fs::create_directories(m_dir.PosixPath(folder));
  bftest::WriteFileBytes(m_dir.PosixPath("tree/alpha/inside.txt"), "x");
  bftest::WriteFileBytes(m_dir.PosixPath("tree/top.txt"), "x");
  bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"),
                         "[Setting]\nSelectedFolder=" + bftest::WinPathOf(m_dir.PosixPath("tree")) + "\\\n");
  StartProgram();
  std::string main;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(FindMainWindow(&main, &x, &y, &w, &h)) << "no main window";
  auto showing = [&](const std::string& folder) {
    return WaitFor([&] { return Windows("BrineFarrow v0[.]03 - " + folder).size() == 1; }, 10);
  };
  ASSERT_TRUE(showing("tree"));
  auto at = [&](int cx, int cy) { return std::to_string(x + cx) + " " + std::to_string(y + cy); };
  // The lists fill the lower part of the window, the folder list at the left
  // below its bar and path line. Its items are 15 pixels high with the
  // installed fonts: the levels of tree's path from the drive down (however
  // deep the temporary folder lies), then alpha and beta. A row is found by
  // its text.
  const int listLeft = 60, listTop = h - 200, folderRow = 15;
  std::vector<std::string> folderRows;
  std::istringstream levels(bftest::WinPathOf(m_dir.PosixPath("tree")));
  for (std::string level; std::getline(levels, level, '\\');)
    if (!level.empty()) folderRows.push_back(level);
  folderRows.insert(folderRows.end(), {"alpha", "beta"});
  // The list shows eleven rows; a deeper folder would scroll the subfolders away.
  ASSERT_LE(folderRows.size(), 11u) << "the temporary folder lies too deep for the list to show tree's subfolders";
  auto folderRowY = [&](const std::string& text) {
    const int row = static_cast<int>(std::find(folderRows.begin(), folderRows.end(), text) - folderRows.begin());
    EXPECT_LT(row, static_cast<int>(folderRows.size())) << text << " is no row";
    return y + listTop + row * folderRow + folderRow / 2;
  };
  Click(x + listLeft, folderRowY("beta"));
  EXPECT_TRUE(showing("beta")) << "a click on a subfolder enters it";
  X("key Up");
  EXPECT_TRUE(showing("tree")) << "Up chooses the parent's item";
  X("key Down");
  EXPECT_TRUE(showing("alpha")) << "Down chooses the first subfolder";
  X("key Up");
  ASSERT_TRUE(showing("tree"));

  // Two panes by the window bar's filer-style button (the window's size is fixed).
  // A busy program may show the other layout late: the clicks meant for it wait
  // until the lists look otherwise.
  const POINT toggle{x + 378, y + 53};
  const std::string lists = std::to_string(w / 2) + "x150+0+" + std::to_string(listTop);
  auto switchPanes = [&] {
    std::string before = Picture(main, lists);
    for (std::string again; (again = Picture(main, lists)) != before;) before = again;  // drawn to the end
    Click(toggle.x, toggle.y);
    return WaitFor([&] { return Picture(main, lists) != before; }, 10);
  };
  ASSERT_TRUE(switchPanes()) << "no second pane";
  // The left pane: "..", alpha, beta, top.txt.
  const int row = 16;  // the panes' items
  X("mousemove --sync " + at(listLeft, listTop + row + row / 2) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(showing("alpha")) << "a double click enters the folder";
  X("mousemove --sync " + at(listLeft, listTop + row / 2) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(showing("tree")) << "a double click on .. goes up";

  // Back to one pane, which stays on the folder.
  ASSERT_TRUE(switchPanes()) << "still two panes";
  Click(x + listLeft, folderRowY("tree"));
  X("key Down");
  EXPECT_TRUE(showing("alpha")) << "the folder list works again after the panes";
}

// The list follows the folder on its own: a file another program makes
// shows up, and when it goes the window looks as before it came.
TEST_F(MainWindowScreenTest, AFileMadeByAnotherProgramShowsUpWithoutAKeyPress) {
  const std::string shown = m_dir.PosixPath("shown");
  fs::create_directories(shown);
  bftest::WriteFileBytes(shown + "/already.txt", "x");
  bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"),
                         "[Setting]\nSelectedFolder=" + bftest::WinPathOf(shown) + "\\\n");
  StartProgram();
  std::string main;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(FindMainWindow(&main, &x, &y, &w, &h)) << "no main window";
  // The pixels of the file list in the window's lower right part, as the
  // screen has them (the drive list above shows free space, which other
  // programs change, and a re-listing puts the sort buttons back).
  const std::string part = std::to_string(w / 2) + "x" + std::to_string(h * 2 / 5) + "+" + std::to_string(w / 2) +
                           "+" + std::to_string(h * 3 / 5);
  auto picture = [&] {
    return Picture(main, part);
  };
  auto keepPicture = [&](const char* name) {
    fs::create_directories(TEST_OUTPUT_DIR);
    Output("DISPLAY=" + m_display + " import -window " + main + " " + std::string(TEST_OUTPUT_DIR) + "/" + name);
  };
  // Settled: the same picture for a second.
  std::string before = picture();
  int nSame = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string now = picture();
    nSame = now == before ? nSame + 1 : 0;
    before = now;
    return nSame >= 5;
  }, 30)) << "the window never stood still";

  keepPicture("watch-before-file-made-outside.png");
  bftest::WriteFileBytes(shown + "/made outside.txt", "x");
  EXPECT_TRUE(WaitFor([&] { return picture() != before; }, 20)) << "the new file never showed";
  keepPicture("watch-file-made-outside.png");
  fs::remove(shown + "/made outside.txt");
  EXPECT_TRUE(WaitFor([&] { return picture() == before; }, 20)) << "the list did not go back";
  keepPicture("watch-after-file-removed-outside.png");

  CloseWithCloseBox(x, y, w);
}

// The file clipboard with the desktop's: files the program copies are read
// in the file managers' form, and a cut another file manager placed (as
// xclip places it) is pasted by the Edit menu and the file moves.
TEST_F(MainWindowScreenTest, FilesCopiedHereReachTheDesktopAndFilesCutThereMoveHere) {
  ASSERT_TRUE(bftest::NeedTool("xclip"));
  const std::string into = m_dir.PosixPath("into");
  const std::string outside = m_dir.PosixPath("outside");
  fs::create_directories(into);
  fs::create_directories(outside);
  bftest::WriteFileBytes(into + "/here 1%.txt", "here");
  bftest::WriteFileBytes(outside + "/moved 日本.txt", "moved");
  bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"),
                         "[Setting]\nSelectedFolder=" + bftest::WinPathOf(into) + "\\\n");
  StartProgram();
  std::string main;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(FindMainWindow(&main, &x, &y, &w, &h)) << "no main window";
  ASSERT_TRUE(WaitFor([&] { return Windows("BrineFarrow v0[.]03 - into").size() == 1; }, 10));
  // The Edit menu opens by a click on its title in the menu bar, its items
  // by their mnemonics once it shows (keys go where the pointer is).
  const int base = VisibleWindowCount();
  auto editMenu = [&](const std::string& keys) {
    ASSERT_TRUE(OpenMenu(x + 77, y + 30, base)) << "the Edit menu never opened";
    X("key --delay 150 " + keys);
  };
  auto desktopFiles = [&] {
    return Output("DISPLAY=" + m_display + " xclip -o -selection clipboard -t x-special/gnome-copied-files 2>/dev/null");
  };

  // Select all, then copy the selected files; a copy asked again changes
  // nothing, so it is, while the desktop has not got it.
  editMenu("a");
  ASSERT_TRUE(WaitFor([&] { return VisibleWindowCount() == base; }, 10)) << "the menu stayed";
  const std::string copied = "copy\nfile://" + into + "/here%201%25.txt";
  std::string read;
  EXPECT_TRUE(WaitFor([&] {
    editMenu("c f");
    return WaitFor([&] { return (read = desktopFiles()) == copied; }, 3);
  }, 60)) << "the desktop read \"" << read << "\"";

  const std::string placed = m_dir.PosixPath("placed.txt");
  bftest::WriteFileBytes(placed, "cut\nfile://" + outside + "/moved%20%E6%97%A5%E6%9C%AC.txt\n");
  ASSERT_EQ(0, system(("DISPLAY=" + m_display + " xclip -selection clipboard -t x-special/gnome-copied-files -i " +
                       placed + " >/dev/null 2>&1").c_str()));
  ASSERT_TRUE(WaitFor([&] { return desktopFiles() != copied; }, 10)) << "xclip never took the clipboard";
  ASSERT_TRUE(WaitFor([&] { return VisibleWindowCount() == base; }, 10)) << "a menu stayed";
  editMenu("p");
  EXPECT_TRUE(WaitFor([&] { return fs::exists(into + "/moved 日本.txt"); }, 20)) << "the paste never came";
  EXPECT_FALSE(fs::exists(outside + "/moved 日本.txt")) << "a cut moves the file";
  EXPECT_EQ(bftest::ReadFileBytes(into + "/moved 日本.txt"), "moved");

  CloseWithCloseBox(x, y, w);
}

// The end signal of a session, of `timeout`, of Ctrl+C or Ctrl+\ in a terminal
// or of the terminal closed ends the program as its close box does: it ends by
// itself, the work folder it made is gone and the settings are kept.
TEST_F(MainWindowScreenTest, EndSignalsEndTheProgramAsItsCloseBoxDoes) {
  const std::string shown = m_dir.PosixPath("shown");
  fs::create_directories(shown);
  const std::string ini = "[Setting]\nSelectedFolder=" + bftest::WinPathOf(shown) + "\\\n[TempPath]\nMakeTempPath=" +
                          bftest::WinPathOf(m_dir.PosixPath("temp")) + "\\\nTempPathOS=0\n";
  const std::string work = m_dir.PosixPath("temp/bf_tmp");
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"), ini);
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return Windows("BrineFarrow v0[.]03 - shown").size() == 1; })) << "no main window";
    ASSERT_TRUE(fs::is_directory(work)) << "no work folder";
    bftest::WriteFileBytes(work + "/opened.txt", "an entry opened for viewing");
    kill(m_program, sig);
    int status = -1;
    ASSERT_TRUE(Ends(&status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(fs::exists(work)) << "the work folder stayed";
    EXPECT_NE(bftest::ReadFileBytes(m_dir.PosixPath("BrineFarrow.ini")).find("SelectedFolder=" + bftest::WinPathOf(shown)),
              std::string::npos);
  }
}

// A display that goes away under the program (its server ended) ends the
// program at once, saying why, and nothing else: no heap torn by a clean-up
// that runs while its other threads still work, no abort. The work folder the
// program made goes with it.
TEST_F(MainWindowScreenTest, LosingTheDisplayEndsTheProgramWithoutAHeapError) {
  bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"), "[TempPath]\nMakeTempPath=" +
                                                                 bftest::WinPathOf(m_dir.PosixPath("temp")) +
                                                                 "\\\nTempPathOS=0\n");
  const std::string work = m_dir.PosixPath("temp/bf_tmp");
  const std::string errors = m_dir.PosixPath("errors.txt");
  StartProgram({}, errors);
  ASSERT_TRUE(WaitFor([&] { return !Windows(kMainTitle).empty(); })) << "no main window";
  ASSERT_TRUE(fs::is_directory(work)) << "no work folder";
  bftest::WriteFileBytes(work + "/opened.txt", "an entry opened for viewing");
  kill(m_xvfb, SIGKILL);
  waitpid(m_xvfb, nullptr, 0);
  m_xvfb = -1;
  int status = -1;
  ASSERT_TRUE(Ends(&status)) << "still running without a display";
  const std::string text = bftest::ReadFileBytes(errors);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": " << text;
  EXPECT_EQ(text.find("malloc"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
  EXPECT_NE(text.find("the display has gone"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(work)) << "the work folder stayed";
}

// A signal asking the program to end while a question is open (the progress
// window's stop question, the same-name question of an extraction) ends it
// without asking, as a run without a screen ends: the open question takes the
// answer nobody's gives, the run stops, removing what it was writing, and the
// program ends with 1. A file that was there stays as it was.
TEST_F(MainWindowScreenTest, AnEndSignalWithAQuestionOpenEndsTheProgramWithoutAsking) {
  const std::string in = m_dir.PosixPath("in"), out = m_dir.PosixPath("out");
  bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"),
                         "[DragAndDrop]\r\nMakeFolder=" + bftest::WinPathOf(out) + "\\\r\nAfterOpen=0\r\n");
  // A gigabyte of zeros: quick to make and to pack, yet its extraction is still
  // under way while the test asks.
  fs::create_directories(in + "/big");
  { std::ofstream(in + "/big/big.bin").close(); }
  fs::resize_file(in + "/big/big.bin", 1ull << 30);
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  ASSERT_EQ(std::system(("cd '" + in + "/big' && 7zz a -bd -mx=1 -tzip ../big.zip big.bin >/dev/null").c_str()), 0);
  bftest::WriteFileBytes(in + "/small.zip", filertest::StoredZip({{"a.txt", "new"}, {"b.txt", "new"}}));
  const auto regularFiles = [&] {
    std::vector<fs::path> paths;
    if (fs::exists(out))
      for (const auto& e : fs::recursive_directory_iterator(out))
        if (fs::is_regular_file(fs::symlink_status(e.path()))) paths.push_back(e.path());
    return paths;
  };
  const struct {
    const char* name;
    std::string item;
    std::function<bool()> ask;  // opens the question; false when it never showed
    const char* answered;       // what the error output says nobody answered
    int signal;
  } cases[] = {
      {"the stop question", in + "/big.zip",
       [&] {
         std::vector<std::string> progress;
         if (!WaitFor([&] { return !regularFiles().empty() && !(progress = Windows(".*big[.]zip.*")).empty(); }))
           return false;
         // As the desktop asks a window to close (Alt+F4): the stop button's question.
         X("windowclose " + progress[0]);
         return WaitFor([&] { return Windows("BrineFarrow").size() == 1; });
       },
       "強制終了します。よろしいですか？ -> IDNO (nobody to answer)", SIGTERM},
      {"the same-name question", in + "/small.zip",
       [&] { return WaitFor([&] { return Windows("同一ﾌｧｲﾙ名").size() == 1; }); },
       "[dialog] 同一ﾌｧｲﾙ名 -> IDCANCEL (nobody to answer)", SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    bftest::WriteFileBytes(out + "/small/a.txt", "old");
    const std::string errors = m_dir.PosixPath("errors.txt");
    StartProgram({c.item}, errors);
    ASSERT_TRUE(c.ask()) << "no question: " << bftest::ReadFileBytes(errors);
    kill(m_program, c.signal);
    int status = -1;
    ASSERT_TRUE(Ends(&status, 60)) << "still running with the question open";
    const std::string text = bftest::ReadFileBytes(errors);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": " << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_NE(text.find(c.answered), std::string::npos) << text;
    EXPECT_EQ(regularFiles(), std::vector<fs::path>{out + "/small/a.txt"}) << text;
    EXPECT_EQ(bftest::ReadFileBytes(out + "/small/a.txt"), "old");
  }
}

// A display that goes away while the program writes a file stops the run as
// an end signal stops a headless one: the program still ends with 1, but the
// file being written and the run's work files go first, whichever was being
// written. None is left cut under its final name.
TEST_F(MainWindowScreenTest, LosingTheDisplayMidWriteLeavesNoCutFileAndNoWorkFiles) {
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  const std::string in = m_dir.PosixPath("in");
  const std::string out = m_dir.PosixPath("out"), outc = m_dir.PosixPath("outc");
  const std::string ini = "[DragAndDrop]\r\nMakeFolder=" + bftest::WinPathOf(out) +
                          "\\\r\nMakeFolderCompress=" + bftest::WinPathOf(outc) + "\\\r\nAfterOpen=0\r\n";
  // A gigabyte of zeros: quick to make (the file is sparse) and to pack, yet no
  // run is over before the test has seen it start writing.
  constexpr std::uintmax_t kBig = 1ull << 30;
  fs::create_directories(in + "/box");
  { std::ofstream(in + "/box/big.bin").close(); }
  fs::resize_file(in + "/box/big.bin", kBig);
  for (const char* format : {"zip", "7z"})
    ASSERT_EQ(std::system(("cd '" + in + "' && 7zz a -bd -mx=1 -t" + format + " box." + format + " box >/dev/null").c_str()),
              0);
  const auto found = [](const std::string& folder, const std::function<bool(const fs::path&)>& what) {
    std::vector<fs::path> paths;
    if (!fs::exists(folder)) return paths;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (what(e.path())) paths.push_back(e.path());
    return paths;
  };
  const auto regularFile = [](const fs::path& p) { return fs::is_regular_file(fs::symlink_status(p)); };
  const auto workFile = [](const fs::path& p) {
    const std::string name = p.filename().string();
    return name.rfind("~bf", 0) == 0 || name.rfind(".bf_staging", 0) == 0 || name.rfind("BrineFarrow-", 0) == 0;
  };
  const auto wholeFile = [&](const fs::path& p) { return p.filename() == "big.bin" && fs::file_size(p) == kBig; };
  const auto wholeArchive = [](const fs::path& p) {
    return filertest::ZipEntryNames(p.string()) == std::vector<std::string>{"box/", "box/big.bin"};
  };
  const auto whole7z = [](const fs::path& p) {
    return std::system(("7zz t -bd '" + p.string() + "' >/dev/null 2>&1").c_str()) == 0;
  };
  const struct {
    const char* name;
    std::string item;
    std::string output;
    std::function<bool(const fs::path&)> writing;  // what shows the run has started writing
    std::function<bool(const fs::path&)> whole;    // a file the run finished
    const char* settings;                          // more of [DragAndDrop]
  } cases[] = {
      {"extraction", in + "/box.zip", out, regularFile, wholeFile, ""},
      {"extraction by 7-Zip", in + "/box.7z", out, regularFile, wholeFile, ""},
      {"creation", in + "/box", outc, workFile, wholeArchive, ""},
      {"creation by 7-Zip", in + "/box", outc, workFile, whole7z, "CompressType=9\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"), ini + c.settings);
    fs::remove_all(c.output);
    if (m_xvfb < 0) {
      ASSERT_TRUE(xdisplay::StartXvfb(&m_xvfb, &m_display));
    }
    const std::string errors = m_dir.PosixPath("errors.txt");
    StartProgram({c.item}, errors);
    int status = -1;
    bool ended = false;
    while (!(ended = waitpid(m_program, &status, WNOHANG) == m_program) && found(c.output, c.writing).empty())
      usleep(200);
    if (ended) m_program = -1;
    ASSERT_FALSE(ended) << "the run was over before it was seen writing: " << bftest::ReadFileBytes(errors);
    kill(m_xvfb, SIGKILL);
    waitpid(m_xvfb, nullptr, 0);
    m_xvfb = -1;
    ASSERT_TRUE(Ends(&status, 120)) << "still running without a display";
    const std::string text = bftest::ReadFileBytes(errors);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": " << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_NE(text.find("the display has gone"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
    // Folders may stay; a file only whole, and no work file or folder of the run.
    for (const fs::path& p : found(c.output, regularFile)) EXPECT_TRUE(c.whole(p)) << "cut: " << p << "\n" << text;
    EXPECT_TRUE(found(c.output, workFile).empty()) << text;
  }
}

// Alt with a menu's letter opens that menu of the bar whenever the window
// has the keys, also after a menu has come and gone: a menu never takes the
// keys from its window.
TEST_F(MainWindowScreenTest, AltAndALetterOpenTheMenuAfterAMenuCommandRan) {
  StartProgram();
  std::string main;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(FindMainWindow(&main, &x, &y, &w, &h)) << "no main window";
  const int before = VisibleWindowCount();
  // Edit, then Select all by its letter, as a user picks it.
  ASSERT_TRUE(OpenMenu(x + 77, y + 30, before)) << "no menu opened";
  X("key a");
  ASSERT_TRUE(WaitFor([&] { return VisibleWindowCount() == before; }, 10)) << "the menu stayed";

  X("key alt+e");
  EXPECT_TRUE(WaitFor([&] { return VisibleWindowCount() > before; }, 10)) << "Alt+E opened no menu";
  // The first Escape closes the menu, the second leaves the bar.
  X("key --delay 150 Escape Escape");
  EXPECT_TRUE(WaitFor([&] { return VisibleWindowCount() == before; }, 10)) << "Escape left the menu open";
  X("key alt+e");
  EXPECT_TRUE(WaitFor([&] { return VisibleWindowCount() > before; }, 10)) << "Alt+E opened no menu the second time";
  X("key --delay 150 Escape Escape");
  CloseWithCloseBox(x, y, w);
}

}  // namespace


namespace {

// An encrypted archive dropped on the program with someone at the screen: the
// password is asked in its box, a wrong one is told and asked again, and the
// right ones typed there open every entry.
TEST_F(MainWindowScreenTest, AnEncryptedArchiveDroppedOnTheProgramAsksForItsPasswordUntilItIsRight) {
  const std::string archive = m_dir.PosixPath("in/rar5_encrypted.rar");
  fs::create_directories(m_dir.PosixPath("in"));
  fs::copy_file(bftest::FixturePath("rar/rar5_encrypted.rar"), archive);
  bftest::WriteFileBytes(m_dir.PosixPath("BrineFarrow.ini"),
                         "[DragAndDrop]\r\nMakeFolder=" + bftest::WinPathOf(m_dir.PosixPath("out")) +
                             "\\\r\nAfterOpen=0\r\n");
  StartProgram({archive});
  const char kPasswordBox[] = "ﾊﾟｽﾜｰﾄﾞ入力";
  ASSERT_TRUE(WaitFor([&] { return Windows(kPasswordBox).size() == 1; })) << "no password box";
  X("type --delay 20 wrong");
  X("key Return");
  std::vector<std::string> told;
  ASSERT_TRUE(WaitFor([&] { return (told = Windows("BrineFarrow")).size() == 1; })) << "a wrong password was not told";
  Output("DISPLAY=" + m_display + " import -window root " + std::string(TEST_OUTPUT_DIR) +
         "/password-wrong-screen.png");
  X("key Return");
  ASSERT_TRUE(WaitFor([&] { return Windows("BrineFarrow").empty() && Windows(kPasswordBox).size() == 1; }))
      << "the password was not asked again";
  X("type --delay 20 password");
  X("key Return");
  // d.txt has a password of its own.
  ASSERT_TRUE(WaitFor([&] { return Windows(kPasswordBox).size() == 1 && fs::exists(m_dir.PosixPath("out/rar5_encrypted/c.txt")); }))
      << "the second password was not asked";
  X("type --delay 20 password2");
  X("key Return");
  int status = -1;
  ASSERT_TRUE(Ends(&status, 60)) << "still running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (const char* name : {"a", "b", "c", "d"})
    EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("out/rar5_encrypted/") + name + ".txt").substr(0, 18),
              std::string("This is from ") + name + ".txt");
}

}  // namespace
