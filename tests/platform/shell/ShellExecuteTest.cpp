// ShellExecute with recording stand-ins for xdg-open, the terminal and the
// browser placed alone on PATH: what each Windows request starts, with
// which arguments and in which folder, and the failures in Windows' ranges.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "StandIns.h"
#include "win/ctl_listbox.h"
#include "win/gdi.h"
#include "bftest/testing.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;
using bftest::StartedProgram;
using bftest::WinPathOf;
using bftest::WriteFileBytes;

// PATH holds only the folder of recording scripts added through AddStandIn, so every program
// ShellExecute starts records its arguments and folder, and nothing else installed on the machine
// can run.
class ShellExecuteTest : public ::testing::Test {
protected:
  void SetUp() override {
    // xdg-open, the terminal and the browser exist from the start; tests add others to m_bin or
    // remove them.
    for (const char* name : {"xdg-open", "x-terminal-emulator", "x-www-browser"}) AddStandIn(m_bin, name);
    m_home.Env().Set("PATH", m_bin);
    // EDITOR and VISUAL are cleared, so notepad goes to xdg-open until a test sets them.
    m_home.Env().Unset("VISUAL");
    m_home.Env().Unset("EDITOR");
    // No type database: which program takes a document is left to xdg-open.
    m_home.Env().Set("XDG_DATA_DIRS", P("no-share"));
    // Documents must exist for the cases that open it through a class id or CSIDL_PERSONAL.
    fs::create_directories(m_home.Path("Documents"));
  }

  std::string P(const std::string& rel) const { return m_home.Dir().PosixPath(rel); }

  // Waits for the named program to record a start and returns the arguments and working folder it
  // recorded.
  StartedProgram WaitFor(const std::string& name) { return m_stand.WaitFor(name); }
  bool WasStarted(const std::string& name) { return m_stand.WasStarted(name); }
  void AddStandIn(const std::string& folder, const std::string& name) { m_stand.Add(name, folder); }

  // ShellExecute returns an HINSTANCE that carries a status: above 32 means started, while 32 and
  // below are SE_ERR_ codes.
  INT_PTR Open(const char* verb, const std::string& file, const char* params = nullptr, const char* dir = nullptr) {
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, verb, file.c_str(), params, dir, SW_SHOW));
  }

  bftest::TempHome m_home;
  // Members are initialised in declaration order, so m_home is ready before m_stand is built
  // inside it, and m_stand before m_bin reads its folder.
  bftest::StandIns m_stand{m_home.Dir().PosixPath("stand-ins")};
  const std::string m_bin = m_stand.BinFolder();
};

TEST_F(ShellExecuteTest, OpeningAFolderRunsXdgOpenWithThatFolder) {
  // The space in the name must survive as part of one argument.
  fs::create_directories(P("a folder"));
  EXPECT_GT(Open("open", WinPathOf(P("a folder"))), 32);
  EXPECT_EQ(std::vector<std::string>{P("a folder")}, WaitFor("xdg-open").args);
}

TEST_F(ShellExecuteTest, FoldersDocumentsAndUrlsOpenThroughTheDesktop) {
  fs::create_directories(P("f"));
  WriteFileBytes(P("f/doc.txt"), "text");
  const std::string folder = WinPathOf(P("f"));
  struct Case {
    const char* verb;
    std::string file;
    std::string params;
    std::string expected;
  } cases[] = {
      {nullptr, folder, "", P("f")},
      {"explore", folder + "\\", "", P("f")},
      {"open", WinPathOf(P("f/doc.txt")), "", P("f/doc.txt")},
      {"open", "EXPLORER.EXE", folder, P("f")},
      {"open", "explorer.exe", "/e," + folder + "\\", P("f")},
      {"open", "EXPLORER.EXE", "\"" + folder + "\"", P("f")},
      {"open", "explorer.exe", "::{450D8FBA-AD25-11D0-98A8-0800361B1103}", m_home.Path("Documents")},
      {"open", "https://example.com/a?b=c&d", "", "https://example.com/a?b=c&d"},
      {"open", "mailto:someone@example.com", "", "mailto:someone@example.com"},
      {"open", WinPathOf("/usr") + "\\iexplore.exe", "\"https://example.com/\"", "https://example.com/"},
  };
  // Every form names the same folder or address: a null verb; explore with a trailing backslash;
  // explorer.exe given the folder bare, after /e, or quoted; the Documents class id; addresses
  // passed whole with their ? and &; and iexplore.exe with a quoted address that loses its quotes.
  for (const Case& c : cases) {
    EXPECT_GT(Open(c.verb, c.file, c.params.empty() ? nullptr : c.params.c_str()), 32) << c.file << " " << c.params;
    EXPECT_EQ(std::vector<std::string>{c.expected}, WaitFor("xdg-open").args) << c.file << " " << c.params;
  }
  EXPECT_GT(Open("open", "iexplore.exe"), 32);
  // iexplore.exe with nothing to show starts x-www-browser with no arguments instead of going
  // through xdg-open.
  EXPECT_TRUE(WaitFor("x-www-browser").args.empty()) << "no address: the default browser";
}

// Internet Explorer's address goes to xdg-open, else to Debian's browser
// names in their order; with none of them it is not started.
TEST_F(ShellExecuteTest, ABrowserAddressFallsBackToDebiansBrowsersWithoutXdgOpen) {
  // sensible-browser joins the two set up already, so all three names are installed before the
  // first step.
  AddStandIn(m_bin, "sensible-browser");
  const std::string iexplore = WinPathOf("/usr") + "\\iexplore.exe";
  const struct Step {
    const char* removed;
    const char* started;  // nullptr: none is left
  } steps[] = {{"xdg-open", "sensible-browser"}, {"sensible-browser", "x-www-browser"}, {"x-www-browser", nullptr}};
  // Removals add up: each step takes away the program started in the step before, so the next one
  // in line must be used.
  for (const Step& step : steps) {
    fs::remove(m_bin + "/" + step.removed);
    if (step.started == nullptr) {
      // With all three gone, the address has no association.
      EXPECT_EQ(SE_ERR_NOASSOC, Open("open", iexplore, "https://example.com/"));
      continue;
    }
    EXPECT_GT(Open("open", iexplore, "https://example.com/"), 32) << step.started;
    EXPECT_EQ(std::vector<std::string>{"https://example.com/"}, WaitFor(step.started).args) << step.started;
  }
}

// A browser name that is installed but ends at once with a failure (Debian's
// sensible-browser finding no browser) has not shown the page: the next is
// tried, and with none left the address has no association. One that ends
// with 0, or is still running when the watch ends, has started.
TEST_F(ShellExecuteTest, ABrowserThatEndsAtOnceWithAFailureCountsAsNotStarted) {
  const std::string iexplore = WinPathOf("/usr") + "\\iexplore.exe";
  const struct Case {
    // -1 leaves the name uninstalled; -2 installs it with status 0 and then rewrites it to keep
    // running.
    int xdgOpen, sensibleBrowser, wwwBrowser;  // exit statuses; -1: not installed, -2: keeps running
    std::vector<std::string> started;
    bool shown;
  } cases[] = {
      {3, 0, 0, {"xdg-open", "sensible-browser"}, true},
      {4, 1, 0, {"xdg-open", "sensible-browser", "x-www-browser"}, true},
      {-1, 1, -1, {"sensible-browser"}, false},
      {3, 1, 2, {"xdg-open", "sensible-browser", "x-www-browser"}, false},
      {-2, 1, 1, {"xdg-open"}, true},
  };
  // Row one: xdg-open ends with 3, so sensible-browser is tried, ends with 0 and counts as shown,
  // and x-www-browser never starts. Row three: only sensible-browser exists, and it fails, so
  // SE_ERR_NOASSOC. Row five: xdg-open is still running when the watch ends, so it counts as shown
  // and nothing else starts.
  for (const Case& c : cases) {
    // The row's index is attached to every failure message.
    SCOPED_TRACE(&c - cases);
    // Each row gets its own folder, so nothing one row installs or rewrites is found by the next.
    const std::string bin = P("bin-" + std::to_string(&c - cases));
    const char* names[] = {"xdg-open", "sensible-browser", "x-www-browser"};
    const int statuses[] = {c.xdgOpen, c.sensibleBrowser, c.wwwBrowser};
    for (int i = 0; i < 3; i++) {
      if (statuses[i] == -1) continue;
      m_stand.Add(names[i], bin, statuses[i] == -2 ? 0 : statuses[i]);
      // Still running long after the watch: the record is written, then it waits.
      if (statuses[i] == -2) {
        std::string script = bftest::ReadFileBytes(bin + "/" + names[i]);
        // Replaces the last `exit 0` (6 characters) in the recording script, so the record is
        // written before the process sleeps for 3 seconds.
        script.replace(script.rfind("exit 0"), 6, "exec /bin/sleep 3");
        WriteFileBytes(bin + "/" + names[i], script);
      }
    }
    // PATH points at the row's folder alone.
    m_home.Env().Set("PATH", bin);
    const INT_PTR result = Open("open", iexplore, "https://example.com/");
    if (c.shown)
      EXPECT_GT(result, 32);
    else
      EXPECT_EQ(SE_ERR_NOASSOC, result);
    for (const char* name : names) {
      // A name listed in `started` must have received the address; any other name must not have
      // started at all.
      const bool expected = std::find(c.started.begin(), c.started.end(), name) != c.started.end();
      if (expected)
        EXPECT_EQ(std::vector<std::string>{"https://example.com/"}, WaitFor(name).args) << name;
      else
        EXPECT_FALSE(WasStarted(name)) << name;
    }
  }
  // PATH goes back to the fixture's folder for anything after the loop.
  m_home.Env().Set("PATH", m_bin);
}

TEST_F(ShellExecuteTest, FailuresComeBackInWindowsRanges) {
  fs::create_directories(P("f"));
  struct Case {
    const char* verb;
    std::string file;
    const char* params;
    INT_PTR expected;
  } cases[] = {
      {"open", WinPathOf(P("f/missing.txt")), nullptr, SE_ERR_FNF},
      {"open", WinPathOf(P("nowhere/missing.txt")), nullptr, SE_ERR_PNF},
      {"open", "", nullptr, SE_ERR_FNF},
      {"find", WinPathOf(P("f")), nullptr, SE_ERR_NOASSOC},
      {"print", WinPathOf(P("f")), nullptr, SE_ERR_NOASSOC},
      {"open", "EXPLORER.EXE", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{D6277990-4C6A-11CF-8D87-00AA0060F5BF}",
       SE_ERR_FNF},
      {"open", "EXPLORER.EXE", "C:\\no\\such\\folder", SE_ERR_FNF},
      {"open", "no-such-program", nullptr, SE_ERR_FNF},
  };
  // A missing file in an existing folder gives SE_ERR_FNF, and one in a missing folder SE_ERR_PNF.
  // An empty name, an unknown program, and missing targets after EXPLORER.EXE also give
  // SE_ERR_FNF. find and print on a folder, with no search tool installed, give SE_ERR_NOASSOC.
  for (const Case& c : cases) EXPECT_EQ(c.expected, Open(c.verb, c.file, c.params)) << c.verb << " " << c.file;
  // None of these failures may reach xdg-open.
  EXPECT_FALSE(WasStarted("xdg-open"));

  SHELLEXECUTEINFO sei{};
  sei.cbSize = sizeof sei;
  // With SEE_MASK_INVOKEIDLIST and the properties verb, ShellExecuteEx fails and reports it two
  // ways: ERROR_NO_ASSOCIATION as the last error and SE_ERR_NOASSOC in hInstApp.
  sei.fMask = SEE_MASK_INVOKEIDLIST;
  sei.lpVerb = "properties";
  const std::string folder = WinPathOf(P("f"));
  sei.lpFile = folder.c_str();
  EXPECT_FALSE(ShellExecuteEx(&sei));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_ASSOCIATION), GetLastError());
  EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<INT_PTR>(sei.hInstApp));

  // Without xdg-open, even a folder has nothing to open it.
  fs::remove(m_bin + "/xdg-open");
  EXPECT_EQ(SE_ERR_NOASSOC, Open("open", folder)) << "nothing to open it with";
}

TEST_F(ShellExecuteTest, FindOpensTheFirstInstalledSearchToolOnTheFolder) {
  fs::create_directories(P("a folder"));
  WriteFileBytes(P("a folder/doc.txt"), "text");
  // All three tools are installed; removing the one just used each round makes the next one the
  // first installed.
  for (const char* name : {"catfish", "gnome-search-tool", "kfind"}) AddStandIn(m_bin, name);
  const std::string folder = WinPathOf(P("a folder"));
  // Each tool in turn is the first one installed.
  const struct {
    const char* tool;
    std::vector<std::string> args;
  } cases[] = {
      {"catfish", {"--path=" + P("a folder")}},
      {"gnome-search-tool", {"--path=" + P("a folder")}},
      {"kfind", {P("a folder")}},
  };
  // catfish and gnome-search-tool get the folder as --path=, and kfind as a bare argument; the
  // trailing backslash is dropped from the folder.
  for (const auto& c : cases) {
    EXPECT_GT(Open("find", folder + "\\"), 32) << c.tool;
    EXPECT_EQ(c.args, WaitFor(c.tool).args);
    fs::remove(m_bin + "/" + c.tool);
  }
  // With all three removed, find has no association.
  EXPECT_EQ(SE_ERR_NOASSOC, Open("find", folder)) << "none installed";
  AddStandIn(m_bin, "kfind");
  EXPECT_GT(Open("find", "C:\\"), 32);
  // A drive root reaches kfind as /.
  EXPECT_EQ(std::vector<std::string>{"/"}, WaitFor("kfind").args) << "a drive root";
  // A file is refused with SE_ERR_NOASSOC and a missing path with SE_ERR_FNF; the check below
  // requires that neither starts kfind.
  EXPECT_EQ(SE_ERR_NOASSOC, Open("find", WinPathOf(P("a folder/doc.txt")))) << "only folders are searched";
  EXPECT_EQ(SE_ERR_FNF, Open("find", WinPathOf(P("gone"))));
  EXPECT_FALSE(WasStarted("kfind"));
}

TEST_F(ShellExecuteTest, ALinuxProgramRunsDirectlyWithWindowsArgumentsSplit) {
  fs::create_directories(P("progs"));
  // The recording script in progs is executable, so it runs as a program instead of being opened
  // as a document.
  AddStandIn(P("progs"), "tool");
  WriteFileBytes(P("docs/a b.txt"), "");
  // Windows quoting: the quoted path with a space is one argument and "two words" another, and
  // C:\no\such becomes /no/such even though it does not exist.
  const std::string params = "\"" + WinPathOf(P("docs/a b.txt")) + "\" plain \"two words\" C:\\no\\such";
  EXPECT_GT(Open("open", WinPathOf(P("progs/tool")), params.c_str(), WinPathOf(P("docs")).c_str()), 32);
  StartedProgram s = WaitFor("tool");
  EXPECT_EQ((std::vector<std::string>{P("docs/a b.txt"), "plain", "two words", "/no/such"}), s.args);
  // The dir argument becomes the program's working folder.
  EXPECT_EQ(P("docs"), s.cwd);

  WriteFileBytes(P("progs/data"), "#!/bin/sh\n");  // no execute bit: a document
  EXPECT_GT(Open("open", WinPathOf(P("progs/data")), "ignored"), 32);
  // The parameters are dropped: xdg-open receives only the document.
  EXPECT_EQ(std::vector<std::string>{P("progs/data")}, WaitFor("xdg-open").args);
}

TEST_F(ShellExecuteTest, CommandPromptRunsTheProgramInATerminalInTheCurrentFolder) {
  fs::create_directories(P("here"));
  WriteFileBytes(P("here/run me"), "#!/bin/sh\n");
  // Made executable, so the terminal is asked to run it as a program.
  chmod(P("here/run me").c_str(), 0755);
  char saved[MAX_PATH];
  // The current folder is changed only around the call and restored before any check, so a failing
  // EXPECT does not leave later code in `here`.
  GetCurrentDirectory(sizeof saved, saved);
  SetCurrentDirectory(WinPathOf(P("here")).c_str());
  const std::string params = "/K \"" + WinPathOf(P("here/run me")) + "\"";
  // CMD.EXE /K names a program to run in a terminal, which starts in the current folder.
  INT_PTR result = Open("open", WinPathOf("/usr/bin") + "\\CMD.EXE", params.c_str());
  SetCurrentDirectory(saved);
  EXPECT_GT(result, 32);
  StartedProgram s = WaitFor("x-terminal-emulator");
  EXPECT_EQ(P("here"), s.cwd);
  // The expected shape is -e /bin/sh -c <script> sh <program>. The script at index 3 is not
  // checked, and the program path comes last as the shell's first positional parameter, so its
  // space needs no quoting inside the script.
  ASSERT_EQ(6u, s.args.size());
  EXPECT_EQ("-e", s.args[0]);
  EXPECT_EQ("/bin/sh", s.args[1]);
  EXPECT_EQ("-c", s.args[2]);
  EXPECT_EQ("sh", s.args[4]);
  EXPECT_EQ(P("here/run me"), s.args[5]) << "the program reaches the shell only as an argument";

  // With x-terminal-emulator removed, xterm is used; cmd.exe with a null verb and no program opens
  // a bare terminal.
  fs::remove(m_bin + "/x-terminal-emulator");
  AddStandIn(m_bin, "xterm");
  EXPECT_GT(Open(nullptr, "cmd.exe"), 32);
  EXPECT_TRUE(WaitFor("xterm").args.empty()) << "no program: a plain terminal, xterm when there is no other";
}

TEST_F(ShellExecuteTest, NotepadIsTheUsersEditorInATerminalOrTheDesktopsChoice) {
  WriteFileBytes(P("n.txt"), "");
  const std::string quoted = "\"" + WinPathOf(P("n.txt")) + "\"";
  // With neither EDITOR nor VISUAL set, notepad hands the unquoted file to xdg-open.
  EXPECT_GT(Open(nullptr, "notepad", quoted.c_str()), 32);
  EXPECT_EQ(std::vector<std::string>{P("n.txt")}, WaitFor("xdg-open").args);

  // EDITOR is split on spaces and run inside the terminal with -e, with the file appended after
  // its words.
  m_home.Env().Set("EDITOR", "vi -n");
  EXPECT_GT(Open(nullptr, WinPathOf("/usr") + "\\NOTEPAD.EXE", quoted.c_str()), 32);
  EXPECT_EQ((std::vector<std::string>{"-e", "vi", "-n", P("n.txt")}), WaitFor("x-terminal-emulator").args);
  // With VISUAL set as well, VISUAL wins over EDITOR.
  m_home.Env().Set("VISUAL", "emacs");
  EXPECT_GT(Open(nullptr, "notepad", quoted.c_str()), 32);
  EXPECT_EQ((std::vector<std::string>{"-e", "emacs", P("n.txt")}), WaitFor("x-terminal-emulator").args);
}

TEST_F(ShellExecuteTest, ARealFileIsNeverTakenForTheProgramItIsNamedAfter) {
  WriteFileBytes(P("notepad.exe"), "MZ");
  // notepad.exe exists as a real file here, so it is opened as a document and not taken for
  // notepad.
  EXPECT_GT(Open("open", WinPathOf(P("notepad.exe"))), 32);
  EXPECT_EQ(std::vector<std::string>{P("notepad.exe")}, WaitFor("xdg-open").args);
}

TEST_F(ShellExecuteTest, ASpecialFolderListOpensItsFolder) {
  LPITEMIDLIST pidl = nullptr;
  // CSIDL_PERSONAL leads to the home's Documents folder, which goes to xdg-open.
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &pidl));
  SHELLEXECUTEINFO sei{};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_IDLIST;
  sei.lpVerb = "open";
  sei.lpIDList = pidl;
  sei.nShow = SW_SHOWNORMAL;
  EXPECT_TRUE(ShellExecuteEx(&sei));
  EXPECT_EQ(std::vector<std::string>{m_home.Path("Documents")}, WaitFor("xdg-open").args);
  // Each id list from SHGetSpecialFolderLocation is freed with CoTaskMemFree after use.
  CoTaskMemFree(pidl);

  // The recycle bin maps to the files folder inside the home's trash.
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pidl));
  sei.lpIDList = pidl;
  EXPECT_TRUE(ShellExecuteEx(&sei));
  EXPECT_EQ(std::vector<std::string>{m_home.Trash() + "/files"}, WaitFor("xdg-open").args);
  CoTaskMemFree(pidl);
}

// The Open With box lists the applications whose entries take the file's
// type (or a type it is a kind of); the one picked runs with the file.
class OpenWithTest : public ShellExecuteTest {
protected:
  // Replaces the fixture's empty data folders with a share folder holding a type database and
  // application entries, and sets a Japanese locale so localised names are read.
  void SetUp() override {
    ShellExecuteTest::SetUp();
    const std::string share = P("share");
    m_home.Env().Set("XDG_DATA_DIRS", share);
    m_home.Env().Set("LANG", "ja_JP.UTF-8");
    m_home.Env().Unset("LC_ALL");
    // LC_ALL and LC_MESSAGES would take precedence over LANG, so both are cleared.
    m_home.Env().Unset("LC_MESSAGES");
    fs::create_directories(share + "/mime");
    // globs2 lines are weight:type:pattern, and the comment line must be skipped.
    WriteFileBytes(share + "/mime/globs2", "# comment\n50:text/plain:*.txt\n50:text/x-csrc:*.c\n50:image/png:*.png\n");
    // text/x-csrc is declared a kind of text/plain, so C files are offered the text programs as
    // well.
    WriteFileBytes(share + "/mime/subclasses", "text/x-csrc text/plain\n");
    // Builds a minimal application entry; `more` appends extra keys.
    auto entry = [](const std::string& name, const std::string& exec, const std::string& types,
                    const std::string& more = "") {
      return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nMimeType=" + types + "\n" + more;
    };
    const std::string apps = share + "/applications/";
    fs::create_directories(apps + "kde");
    fs::create_directories(m_home.Path(".local/share/applications"));
    WriteFileBytes(apps + "editor.desktop", entry("System Editor", "bf-editor %F", "text/plain;"));
    // The user's own entry of the same id hides the system's.
    WriteFileBytes(m_home.Path(".local/share/applications/editor.desktop"),
                   entry("My Editor", "bf-editor --mine %f", "text/plain;", "Name[ja]=私のエディタ\n"));
    // Notes puts the file inside a single argument, --title=%f.
    WriteFileBytes(apps + "notes.desktop", entry("Notes", "bf-notes --title=%f", "text/plain;application/x-other;"));
    // Viewer takes a URL code, %u, and only image/png.
    WriteFileBytes(apps + "viewer.desktop", entry("Viewer", "bf-viewer %u", "image/png;"));
    // Plain lives in a subfolder, and its Exec has no file code; the expected lists offer it only
    // for its own type.
    WriteFileBytes(apps + "kde/plain.desktop", entry("Plain", "bf-plain", "text/x-csrc;"));
    // The expected lists never contain any of the next four: an entry marked Hidden, one whose
    // program is not installed, one whose TryExec fails, and one whose Exec holds %q.
    WriteFileBytes(apps + "gone.desktop", entry("Gone", "bf-editor %f", "text/plain;", "Hidden=true\n"));
    WriteFileBytes(apps + "absent.desktop", entry("Absent", "not-installed %f", "text/plain;"));
    WriteFileBytes(apps + "tried.desktop", entry("Tried", "bf-editor %f", "text/plain;", "TryExec=not-installed\n"));
    WriteFileBytes(apps + "broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\nExec=bf-editor %q\nMimeType=text/plain;\n");
    // Recording scripts for the programs the entries run, placed in the fixture's bin.
    for (const char* name : {"bf-editor", "bf-notes", "bf-viewer", "bf-plain"}) AddStandIn(m_bin, name);
    fs::create_directories(P("f"));
  }

  // Opens the box for `file` as the program does; the box lists what it
  // offers and picks `pick` (-1: Cancel).
  INT_PTR OpenWith(const std::string& file, int pick, std::vector<std::string>* offered) {
    bftest::Script script;
    script.OnDialog("ファイルを開くプログラムの選択", [&](HWND dlg) {
      // Control 101 is the application list; the text of every entry is collected before any pick
      // is made.
      const int count = static_cast<int>(SendDlgItemMessage(dlg, 101, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendDlgItemMessage(dlg, 101, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        offered->push_back(text);
      }
      if (pick < 0) {
        bftest::Click(dlg, IDCANCEL);
        return;
      }
      // Selecting the entry and then pressing OK runs the picked application.
      bftest::SelectItem(dlg, 101, pick);
      bftest::Click(dlg, IDOK);
    });
    // Starts the box the way rundll32 does: OpenAs_RunDLL with the file's Windows path as the
    // parameter.
    return Open(nullptr, "rundll32.exe", ("shell32.dll,OpenAs_RunDLL " + WinPathOf(file)).c_str());
  }
};

TEST_F(OpenWithTest, ThePickedApplicationRunsWithTheFileAsOneArgument) {
  // A name full of quotes, $(x) and &: it must arrive as one unchanged argument, so no shell reads
  // it.
  const std::string odd = P("f/it's \"a\" $(x) & b.txt");
  for (const char* name : {"doc.txt", "a.c", "photo.png", "data.xyz"}) WriteFileBytes(P(std::string("f/") + name), "x");
  WriteFileBytes(odd, "x");
  struct Case {
    std::string file;
    int pick;
    std::vector<std::string> offered;
    std::string program;
    std::vector<std::string> args;
  };
  // `offered` is the box contents in order: the user's editor shows under its Name[ja] and
  // replaces the system editor. `pick` is an index into that list.
  const Case cases[] = {
      {P("f/doc.txt"), 0, {"私のエディタ", "Notes"}, "bf-editor", {"--mine", P("f/doc.txt")}},
      {P("f/doc.txt"), 1, {"私のエディタ", "Notes"}, "bf-notes", {"--title=" + P("f/doc.txt")}},
      // C source is a kind of text: the text programs are offered too.
      {P("f/a.c"), 1, {"私のエディタ", "Plain", "Notes"}, "bf-plain", {P("f/a.c")}},
      {P("f/photo.png"), 0, {"Viewer"}, "bf-viewer", {P("f/photo.png")}},
      // A type nobody takes: every application that opens files.
      {P("f/data.xyz"), 2, {"私のエディタ", "Notes", "Viewer"}, "bf-viewer", {P("f/data.xyz")}},
      {odd, 0, {"私のエディタ", "Notes"}, "bf-editor", {"--mine", odd}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> offered;
    EXPECT_GT(OpenWith(c.file, c.pick, &offered), 32) << c.file;
    EXPECT_EQ(c.offered, offered) << c.file;
    // `args` follows the Exec line: bf-editor --mine %f gives --mine and then the path, while
    // bf-notes --title=%f gives one joined argument.
    EXPECT_EQ(c.args, WaitFor(c.program).args) << c.file;
  }
}

TEST_F(OpenWithTest, TheBoxSpeaksInTheDialogFontOfTheOtherBoxes) {
  WriteFileBytes(P("f/doc.txt"), "x");
  LOGFONT shown{};
  bool hasFont = false;
  bftest::Script script;
  script.OnDialog("ファイルを開くプログラムの選択", [&](HWND dlg) {
    // WM_GETFONT on the list returns the font the box set; GetObject must fill a whole LOGFONT.
    HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessage(dlg, 101, WM_GETFONT, 0, 0));
    hasFont = font != nullptr && GetObject(font, sizeof shown, &shown) == sizeof shown;
    // The box is also saved as a PNG under TEST_OUTPUT_DIR before it is cancelled.
    fs::create_directories(TEST_OUTPUT_DIR);
    bftest::WritePng(dlg, std::string(TEST_OUTPUT_DIR) + "/open-with-box.png");
    bftest::Click(dlg, IDCANCEL);
  });
  Open(nullptr, "rundll32.exe", ("shell32.dll,OpenAs_RunDLL " + WinPathOf(P("f/doc.txt"))).c_str());
  ASSERT_TRUE(hasFont) << "the system font, not a dialog's";
  HDC dc = CreateCompatibleDC(nullptr);
  // Points to pixels, rounded to nearest: at 96 dots per inch, (9*96+36)/72 = 900/72 = 12, so
  // lfHeight is -12, the negative sign meaning character height.
  EXPECT_EQ(-((9 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72), shown.lfHeight) << "9 points, as every dialog";
  DeleteDC(dc);
  EXPECT_STREQ("MS Shell Dlg", shown.lfFaceName);
}

TEST_F(OpenWithTest, NothingRunsWhenTheBoxIsCancelledOrNobodyIsThere) {
  WriteFileBytes(P("f/doc.txt"), "x");
  std::vector<std::string> offered;
  // As rundll32 did, the box itself was started either way.
  EXPECT_GT(OpenWith(P("f/doc.txt"), -1, &offered), 32);
  // Two entries, the user's editor and Notes, as for any text file.
  EXPECT_EQ(2u, offered.size());
  // A second run with no handler registered. The call still counts as started, and across both
  // runs no application, and not xdg-open, is started.
  EXPECT_GT(Open(nullptr, "rundll32.exe", ("shell32.dll,OpenAs_RunDLL " + WinPathOf(P("f/doc.txt"))).c_str()), 32);
  for (const char* name : {"bf-editor", "bf-notes", "bf-viewer", "bf-plain", "xdg-open"}) EXPECT_FALSE(WasStarted(name)) << name;
  // A missing file is refused with SE_ERR_FNF.
  EXPECT_EQ(SE_ERR_FNF,
            Open(nullptr, "rundll32.exe", ("shell32.dll,OpenAs_RunDLL " + WinPathOf(P("f/missing.txt"))).c_str()));
}

// A document that no installed application takes has no association, as
// on Windows: ShellExecute refuses it and the caller offers the Open With
// box. A folder, or a type some application takes, goes to xdg-open.
TEST_F(OpenWithTest, ADocumentNoApplicationTakesHasNoAssociation) {
  for (const char* name : {"doc.txt", "data.xyz", "plan.thing"}) WriteFileBytes(P(std::string("f/") + name), "x");
  // Neither .xyz nor .thing has a type in the database, so both have no association and xdg-open
  // is not started.
  EXPECT_EQ(SE_ERR_NOASSOC, Open("open", WinPathOf(P("f/data.xyz"))));
  EXPECT_EQ(SE_ERR_NOASSOC, Open("open", WinPathOf(P("f/plan.thing"))));
  EXPECT_FALSE(WasStarted("xdg-open"));
  // A type the user's list of associations gives a program.
  WriteFileBytes(P("share/mime/globs2"), "50:text/plain:*.txt\n50:application/x-thing:*.thing\n");
  fs::create_directories(m_home.Path(".config"));
  WriteFileBytes(m_home.Path(".config/mimeapps.list"),
                 "[Removed Associations]\ntext/x-other=viewer.desktop\n[Added Associations]\napplication/x-thing=viewer.desktop;\n");
  EXPECT_GT(Open("open", WinPathOf(P("f/plan.thing"))), 32);
  EXPECT_EQ(std::vector<std::string>{P("f/plan.thing")}, WaitFor("xdg-open").args);
  // doc.txt is text/plain, which the editor and Notes take, so it goes to xdg-open; the folder
  // does too.
  EXPECT_GT(Open("open", WinPathOf(P("f/doc.txt"))), 32);
  EXPECT_EQ(std::vector<std::string>{P("f/doc.txt")}, WaitFor("xdg-open").args);
  EXPECT_GT(Open("open", WinPathOf(P("f"))), 32);
  EXPECT_EQ(std::vector<std::string>{P("f")}, WaitFor("xdg-open").args);
}

}  // namespace
