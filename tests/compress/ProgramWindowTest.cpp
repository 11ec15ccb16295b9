// The window of an outside archiver's run: it names the program, shows the lines
// the program writes as they come (a figure drawn in place included), and its
// stop button ends the program, removes what it made of its archive (never an
// archive it was extending) and ends the run. A stand-in on PATH plays each
// program: it writes a partial archive, says so, and goes on only when the test
// makes a file.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AppSettings.h"
#include "ExternalArchiver.h"
#include "ProgramProgressDlg.h"
#include "TestSupport.h"
#include "WriterCall.h"
#include "bftest/testing.h"
#include "external/ExternalCompress.h"
#include "gca/GcaCompress.h"
#include "resource.h"
#include "win/screen.h"

namespace {

namespace fs = std::filesystem;

// The archive is the argument before the one source; an archive that is there
// already is extended through a work file beside it, as 7-Zip does.
const char kStandIn[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do archive=\"$prev\"; prev=\"$a\"; done\n"
    "echo $$ > \"$PIDFILE\"\n"
    "echo \"$archive\" >> \"$RUNS\"\n"
    "if [ -e \"$archive\" ]; then out=\"$archive.tmp\"; else out=\"$archive\"; fi\n"
    "printf partial > \"$out\"\n"
    "echo \"Creating archive\"\n"
    "while [ ! -e \"$GO\" ]; do sleep 0.02; done\n"
    "printf 'Adding    a.txt     5%%\\b\\b\\b\\b 50%%'\n"
    "while :; do sleep 0.02; done\n";

std::vector<std::string> ListLines(HWND hList) {
  std::vector<std::string> lines;
  const int nCount = static_cast<int>(::SendMessage(hList, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < nCount; ++i) {
    std::string line(::SendMessage(hList, LB_GETTEXTLEN, i, 0) + 1, '\0');
    ::SendMessage(hList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    line.resize(line.find('\0'));
    lines.push_back(line);
  }
  return lines;
}

// A process that has ended, reaped or not.
bool ProcessEnded(const std::string& pid) {
  if (!fs::exists("/proc/" + pid + "/stat")) return true;
  const std::string stat = bftest::ReadFileBytes("/proc/" + pid + "/stat");
  const size_t nParen = stat.rfind(')');
  return nParen != std::string::npos && stat.compare(nParen + 2, 1, "Z") == 0;
}

// A run on a thread of the test's, whose end the test waits for; a stop that is
// lost must fail the test, never hang it. Whatever the run still waits on, the
// stand-in it runs now (and any it starts after) is ended until the run is over;
// a run that never ends even so ends the test program.
class RunThread {
public:
  RunThread(std::string pidFile, std::function<void()> run)
      : m_pidFile(std::move(pidFile)), m_thread([this, run] {
          run();
          m_bDone = true;
        }) {}
  ~RunThread() { End(); }
  bool Done() const { return m_bDone.load(); }
  // Waits for the run's own end; false when it had to be ended.
  bool WaitForEnd() {
    const bool bEnded = bftest::WaitUntil([&] { return Done(); });
    End();
    return bEnded;
  }

private:
  void End() {
    if (!m_thread.joinable()) return;
    for (int i = 0; i < 600 && !Done(); ++i) {
      const std::string pid = bftest::ReadFileBytes(m_pidFile);
      if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
      usleep(100000);
    }
    if (!Done()) {
      ADD_FAILURE() << "the run never ended";
      fflush(stdout);
      std::_Exit(1);
    }
    m_thread.join();
  }

  std::string m_pidFile;
  std::atomic<bool> m_bDone{false};
  std::thread m_thread;
};

class ProgramWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(m_dir.PosixPath("bin"));
    fs::create_directories(m_dir.PosixPath("cur"));
    fs::create_directories(m_dir.PosixPath("out"));
    for (const char* name : {"a.txt", "b.txt"}) bftest::WriteFileBytes(m_dir.PosixPath(std::string("cur/") + name), name);
    for (const char* name : {"rar", "7zz", "gcac"}) {
      bftest::WriteFileBytes(m_dir.PosixPath(std::string("bin/") + name), kStandIn);
      fs::permissions(m_dir.PosixPath(std::string("bin/") + name), fs::perms::owner_all);
    }
    m_oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (m_dir.PosixPath("bin") + ":" + m_oldPath).c_str(), 1);
    setenv("PIDFILE", m_dir.PosixPath("pid").c_str(), 1);
    setenv("RUNS", m_dir.PosixPath("runs").c_str(), 1);
    setenv("GO", m_dir.PosixPath("go").c_str(), 1);
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("cur")) + "\\").c_str();
    m_settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
    m_settings.output.strName = "pack.zip";
  }
  void TearDown() override {
    setenv("PATH", m_oldPath.c_str(), 1);
    for (const char* name : {"PIDFILE", "RUNS", "GO"}) unsetenv(name);
  }

  std::string Out(const std::string& name) { return m_dir.PosixPath("out/" + name); }

  // Starts 7-Zip on a.txt on a thread of its own; the window of its run, null
  // when none came.
  HWND StartSevenZipRun() {
    m_pRun = std::make_unique<RunThread>(m_dir.PosixPath("pid"), [this] {
      CString names[] = {"a.txt"};
      C7zCompress writer;
      bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
    });
    return bftest::WaitForWindow(bftest::WindowQuery("", "", IDD_PROGRAM_PROGRESS));
  }

  // Presses the run's stop (the test's script answers its question) and waits
  // for the run; whether it ended by the stop.
  bool StopRun(HWND hDlg) {
    if (hDlg) bftest::Click(hDlg, IDC_PROGRESS_ABORT);
    return m_pRun->WaitForEnd();
  }

  bftest::TempDir m_dir;
  bftest::JobSettings m_settings;
  std::string m_oldPath;
  std::unique_ptr<RunThread> m_pRun;
};

TEST_F(ProgramWindowTest, ShowsTheProgramsLinesAsTheyComeAndItsStopEndsTheProgramAndTheRun) {
  using Run = std::function<void(bftest::JobSettings&, CRunContext&, CString*, int)>;
  // rar and 7-Zip write under a name of the run's own beside the archive.
  const struct {
    const char* program;
    const char* extension;
    bool bBeside;
    Run run;
  } programs[] = {
      {"rar", ".rar", true, [](bftest::JobSettings& s, CRunContext& context, CString* names, int n) {
         CRarCompress writer;
         bftest::WriterCall<CRarCompress>(writer, context).CompressEachFile(&s, names, n);
       }},
      {"7zz", ".7z", true, [](bftest::JobSettings& s, CRunContext& context, CString* names, int n) {
         C7zCompress writer;
         bftest::WriterCall<C7zCompress>(writer, context).CompressEachFile(&s, names, n);
       }},
      {"gcac", ".gca", false, [](bftest::JobSettings& s, CRunContext& context, CString* names, int n) {
         CGcaCompress writer;
         bftest::WriterCall<CGcaCompress>(writer, context).CompressEachFile(&s, names, n);
       }},
  };
  for (const auto& program : programs) {
    for (const bool bExtending : {false, true}) {
      SCOPED_TRACE(std::string(program.program) + (bExtending ? ", extending an archive" : ", a new archive"));
      const std::string archive = Out(std::string("a") + program.extension);
      fs::remove(m_dir.PosixPath("go"));
      fs::remove(m_dir.PosixPath("runs"));
      fs::remove(m_dir.PosixPath("pid"));
      if (bExtending) bftest::WriteFileBytes(archive, "old");

      bftest::Script script;
      script.AnswerMessageBox("", IDYES);
      CRunContext context;
      RunThread job(m_dir.PosixPath("pid"), [&] {
        CString names[] = {"a.txt", "b.txt"};
        program.run(m_settings, context, names, 2);
      });
      const HWND hDlg = bftest::WaitForWindow(bftest::WindowQuery("", "", IDD_PROGRAM_PROGRESS));
      ASSERT_TRUE(hDlg) << "no window for the program";
      const HWND hList = ::GetDlgItem(hDlg, IDC_PROGRAM_OUTPUT);
      ASSERT_TRUE(bftest::WaitUntil([&] { return !ListLines(hList).empty(); }));
      // The program waits for the file: its first line came while it runs.
      EXPECT_EQ(ListLines(hList), std::vector<std::string>{"Creating archive"});
      char caption[256] = "";
      ::GetWindowText(hDlg, caption, sizeof caption);
      EXPECT_EQ(std::string(caption), std::string("[") + program.program + "] a" + program.extension + " を作成中...");
      EXPECT_EQ(bftest::GetText(hDlg, IDC_PROGRAM_NAME),
                bftest::WinPathOf(m_dir.PosixPath(std::string("bin/") + program.program)));
      EXPECT_EQ(bftest::GetText(hDlg, IDC_PROGRESS_ABORT), "終了");

      bftest::WriteFileBytes(m_dir.PosixPath("go"), "");
      // The stand-in draws its percentage over itself, as rar does.
      const std::vector<std::string> expected = {"Creating archive", "Adding    a.txt    50%"};
      bftest::WaitUntil([&] { return ListLines(hList) == expected; });
      EXPECT_EQ(ListLines(hList), expected);
      if (!bExtending) {
        fs::create_directories(TEST_OUTPUT_DIR);
        EXPECT_TRUE(bftest::WritePng(hDlg, std::string(TEST_OUTPUT_DIR) + "/program-window-" + program.program + ".png"));
      }
      const std::string pid = bftest::ReadFileBytes(m_dir.PosixPath("pid"));
      EXPECT_FALSE(ProcessEnded(pid.substr(0, pid.find('\n'))));

      bftest::Click(hDlg, IDC_PROGRESS_ABORT);
      ASSERT_TRUE(job.WaitForEnd()) << "the stop did not end the run";

      ASSERT_EQ(script.MessageBoxes().size(), 1u);
      EXPECT_EQ(script.MessageBoxes()[0].text, "強制終了します。よろしいですか？");
      EXPECT_TRUE(bftest::WaitUntil([&] { return ProcessEnded(pid.substr(0, pid.find('\n'))); }));
      EXPECT_FALSE(::IsWindow(hDlg));
      const std::string runs = bftest::ReadFileBytes(m_dir.PosixPath("runs"));
      if (program.bBeside) {
        const std::string beside = Out("~bf");
        EXPECT_TRUE(runs.size() == beside.size() + 8 + std::strlen(program.extension) + 1 &&
                    runs.compare(0, beside.size(), beside) == 0 &&
                    runs.find_first_not_of("0123456789abcdef", beside.size()) == beside.size() + 8 &&
                    runs.compare(beside.size() + 8, std::string::npos, std::string(program.extension) + "\n") == 0)
            << runs << " the second file's run never began";
      } else {
        EXPECT_EQ(runs, archive + "\n") << "the second file's run never began";
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.PosixPath("out")), fs::directory_iterator()),
                bExtending ? 1 : 0) << "nothing beside the archive";
      EXPECT_EQ(std::string(context.log.GetText()), "[作成中止]->" + bftest::WinPathOf(archive) + "\r\n");
      EXPECT_FALSE(fs::exists(archive + ".tmp"));
      if (bExtending) {
        EXPECT_EQ(bftest::ReadFileBytes(archive), "old") << "the archive that was there stays";
      } else {
        EXPECT_FALSE(fs::exists(archive)) << "the partial archive is gone";
      }
      fs::remove(archive);
    }
  }
}

// A program that writes without end neither keeps the run from seeing the stop
// nor fills the window past the lines it keeps.
TEST_F(ProgramWindowTest, AProgramThatWritesWithoutEndIsStoppedAllTheSame) {
  bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"),
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do archive=\"$prev\"; prev=\"$a\"; done\n"
                         "printf partial > \"$archive\"\n"
                         "echo $$ > \"$PIDFILE\"\n"
                         "exec yes 'a line'\n");
  bftest::Script script;
  script.AnswerMessageBox("", IDYES);
  const HWND hDlg = StartSevenZipRun();
  const HWND hList = ::GetDlgItem(hDlg, IDC_PROGRAM_OUTPUT);
  EXPECT_TRUE(bftest::WaitUntil(
      [&] { return ::SendMessage(hList, LB_GETCOUNT, 0, 0) == CProgramProgressDlg::kMaxLines; }));
  EXPECT_TRUE(StopRun(hDlg)) << "the stop was not seen";
  EXPECT_TRUE(fs::is_empty(m_dir.PosixPath("out")));
}

// The window's lines are the program's own, drawn as its console would; a
// program that ends by itself closes the window and keeps its archive.
TEST_F(ProgramWindowTest, AProgramThatEndsByItselfKeepsItsArchiveAndClosesTheWindow) {
  bftest::WriteFileBytes(m_dir.PosixPath("go"), "");
  bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"),
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do archive=\"$prev\"; prev=\"$a\"; done\n"
                         "printf made > \"$archive\"\n"
                         "echo Everything is Ok\n");
  CString names[] = {"a.txt"};
  C7zCompress writer;
  bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  EXPECT_EQ(bftest::ReadFileBytes(Out("pack.7z")), "made");
  EXPECT_EQ(bftest::FindTopLevel(bftest::WindowQuery("", "", IDD_PROGRAM_PROGRESS)), HWND(NULL));
}

// The main window waits disabled while the program runs: the window belongs
// to it, so that a click on it cannot bury the window.
TEST_F(ProgramWindowTest, TheWindowBelongsToTheMainWindow) {
  CWnd mainWnd;
  ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  ASSERT_TRUE(AfxGetApp());
  AfxGetApp()->m_pMainWnd = &mainWnd;
  bftest::Script script;
  script.AnswerMessageBox("", IDYES);
  const HWND hDlg = StartSevenZipRun();
  EXPECT_TRUE(hDlg) << "no window for the program";
  EXPECT_EQ(::GetWindow(hDlg, GW_OWNER), mainWnd.m_hWnd);
  bftest::WriteFileBytes(m_dir.PosixPath("go"), "");
  EXPECT_TRUE(StopRun(hDlg)) << "the stop was not seen";
  AfxGetApp()->m_pMainWnd = nullptr;
  mainWnd.DestroyWindow();
}

// Nobody sees a window without a screen: none is made, and the program runs as it
// always did, its output going where the program's own goes.
TEST_F(ProgramWindowTest, WithoutAScreenNoWindowIsMade) {
  bftest::WriteFileBytes(m_dir.PosixPath("bin/7zz"),
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do archive=\"$prev\"; prev=\"$a\"; printf '%s\\n' \"$a\" >> \"$RUNS\"; done\n"
                         "printf made > \"$archive\"\n");
  bfwin::SetNoScreen(true);
  CString names[] = {"a.txt"};
  C7zCompress writer;
  bftest::Writing(writer).CompressAll(&m_settings, names, 1, 1);
  bfwin::SetNoScreen(false);
  EXPECT_EQ(bftest::ReadFileBytes(Out("pack.7z")), "made");
  std::string runs = bftest::ReadFileBytes(m_dir.PosixPath("runs"));
  const size_t nBeside = runs.find(Out("~bf"));
  if (nBeside != std::string::npos) runs.replace(nBeside + Out("~bf").size(), 8, "*");
  EXPECT_EQ(runs, "a\n-mx\n-bd\n--\n" + Out("~bf*.7z") + "\na.txt\n") << "no progress lines asked of 7-Zip";
}

}  // namespace
