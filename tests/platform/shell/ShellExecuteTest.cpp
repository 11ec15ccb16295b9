// ShellExecute with recording stand-ins for xdg-open, the terminal and the
// browser placed alone on PATH: what each Windows request starts, with
// which arguments and in which folder, and the failures in Windows' ranges.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;
using bftest::WinPathOf;
using bftest::WriteFileBytes;

struct Started {
  std::string cwd;
  std::vector<std::string> args;  // after argv[0]
};

class ShellExecuteTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_bin = P("bin");
    fs::create_directories(m_bin);
    for (const char* name : {"xdg-open", "x-terminal-emulator", "x-www-browser"}) AddStandIn(m_bin, name);
    m_home.Env().Set("PATH", m_bin);
    m_home.Env().Unset("VISUAL");
    m_home.Env().Unset("EDITOR");
    fs::create_directories(m_home.Path("Documents"));
  }

  std::string P(const std::string& rel) const { return m_home.Dir().PosixPath(rel); }

  // A script that writes its folder and arguments, one a line, and then
  // marks the record complete; only shell built-ins, so PATH may be empty.
  void AddStandIn(const std::string& folder, const std::string& name) {
    const std::string record = P("records/" + name);
    fs::create_directories(P("records"));
    WriteFileBytes(folder + "/" + name,
                   "#!/bin/sh\n"
                   "{ printf 'cwd=%s\\n' \"$PWD\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } > '" +
                       record + ".rec'\n"
                       ": > '" +
                       record + ".done'\n");
    chmod((folder + "/" + name).c_str(), 0755);
  }

  // What the stand-in `name` was started with; waits for it generously.
  Started WaitFor(const std::string& name) {
    const std::string record = P("records/" + name);
    for (int i = 0; i < 2000 && !fs::exists(record + ".done"); ++i) Sleep(10);
    Started s;
    std::string text = bftest::ReadFileBytes(record + ".rec");
    size_t pos = 0;
    while (pos < text.size()) {
      size_t eol = text.find('\n', pos);
      std::string line = text.substr(pos, eol - pos);
      pos = eol == std::string::npos ? text.size() : eol + 1;
      if (line.rfind("cwd=", 0) == 0) s.cwd = line.substr(4);
      if (line.rfind("arg=", 0) == 0) s.args.push_back(line.substr(4));
    }
    fs::remove(record + ".rec");
    fs::remove(record + ".done");
    return s;
  }

  bool WasStarted(const std::string& name) { return fs::exists(P("records/" + name + ".done")); }

  INT_PTR Open(const char* verb, const std::string& file, const char* params = nullptr, const char* dir = nullptr) {
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, verb, file.c_str(), params, dir, SW_SHOW));
  }

  bftest::TempHome m_home;
  std::string m_bin;
};

TEST_F(ShellExecuteTest, OpeningAFolderRunsXdgOpenWithThatFolder) {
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
      {nullptr, "rundll32.exe", "shell32.dll,OpenAs_RunDLL " + WinPathOf(P("f/doc.txt")), P("f/doc.txt")},
      {"open", WinPathOf("/usr") + "\\iexplore.exe", "\"https://example.com/\"", "https://example.com/"},
  };
  for (const Case& c : cases) {
    EXPECT_GT(Open(c.verb, c.file, c.params.empty() ? nullptr : c.params.c_str()), 32) << c.file << " " << c.params;
    EXPECT_EQ(std::vector<std::string>{c.expected}, WaitFor("xdg-open").args) << c.file << " " << c.params;
  }
  EXPECT_GT(Open("open", "iexplore.exe"), 32);
  EXPECT_TRUE(WaitFor("x-www-browser").args.empty()) << "no address: the default browser";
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
  for (const Case& c : cases) EXPECT_EQ(c.expected, Open(c.verb, c.file, c.params)) << c.verb << " " << c.file;
  EXPECT_FALSE(WasStarted("xdg-open"));

  SHELLEXECUTEINFO sei{};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_INVOKEIDLIST;
  sei.lpVerb = "properties";
  const std::string folder = WinPathOf(P("f"));
  sei.lpFile = folder.c_str();
  EXPECT_FALSE(ShellExecuteEx(&sei));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_ASSOCIATION), GetLastError());
  EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<INT_PTR>(sei.hInstApp));

  fs::remove(m_bin + "/xdg-open");
  EXPECT_EQ(SE_ERR_NOASSOC, Open("open", folder)) << "nothing to open it with";
}

TEST_F(ShellExecuteTest, ALinuxProgramRunsDirectlyWithWindowsArgumentsSplit) {
  fs::create_directories(P("progs"));
  AddStandIn(P("progs"), "tool");
  WriteFileBytes(P("docs/a b.txt"), "");
  const std::string params = "\"" + WinPathOf(P("docs/a b.txt")) + "\" plain \"two words\" C:\\no\\such";
  EXPECT_GT(Open("open", WinPathOf(P("progs/tool")), params.c_str(), WinPathOf(P("docs")).c_str()), 32);
  Started s = WaitFor("tool");
  EXPECT_EQ((std::vector<std::string>{P("docs/a b.txt"), "plain", "two words", "/no/such"}), s.args);
  EXPECT_EQ(P("docs"), s.cwd);

  WriteFileBytes(P("progs/data"), "#!/bin/sh\n");  // no execute bit: a document
  EXPECT_GT(Open("open", WinPathOf(P("progs/data")), "ignored"), 32);
  EXPECT_EQ(std::vector<std::string>{P("progs/data")}, WaitFor("xdg-open").args);
}

TEST_F(ShellExecuteTest, CommandPromptRunsTheProgramInATerminalInTheCurrentFolder) {
  fs::create_directories(P("here"));
  WriteFileBytes(P("here/run me"), "#!/bin/sh\n");
  chmod(P("here/run me").c_str(), 0755);
  char saved[MAX_PATH];
  GetCurrentDirectory(sizeof saved, saved);
  SetCurrentDirectory(WinPathOf(P("here")).c_str());
  const std::string params = "/K \"" + WinPathOf(P("here/run me")) + "\"";
  INT_PTR result = Open("open", WinPathOf("/usr/bin") + "\\CMD.EXE", params.c_str());
  SetCurrentDirectory(saved);
  EXPECT_GT(result, 32);
  Started s = WaitFor("x-terminal-emulator");
  EXPECT_EQ(P("here"), s.cwd);
  ASSERT_EQ(6u, s.args.size());
  EXPECT_EQ("-e", s.args[0]);
  EXPECT_EQ("/bin/sh", s.args[1]);
  EXPECT_EQ("-c", s.args[2]);
  EXPECT_EQ("sh", s.args[4]);
  EXPECT_EQ(P("here/run me"), s.args[5]) << "the program reaches the shell only as an argument";

  fs::remove(m_bin + "/x-terminal-emulator");
  AddStandIn(m_bin, "xterm");
  EXPECT_GT(Open(nullptr, "cmd.exe"), 32);
  EXPECT_TRUE(WaitFor("xterm").args.empty()) << "no program: a plain terminal, xterm when there is no other";
}

TEST_F(ShellExecuteTest, NotepadIsTheUsersEditorInATerminalOrTheDesktopsChoice) {
  WriteFileBytes(P("n.txt"), "");
  const std::string quoted = "\"" + WinPathOf(P("n.txt")) + "\"";
  EXPECT_GT(Open(nullptr, "notepad", quoted.c_str()), 32);
  EXPECT_EQ(std::vector<std::string>{P("n.txt")}, WaitFor("xdg-open").args);

  m_home.Env().Set("EDITOR", "vi -n");
  EXPECT_GT(Open(nullptr, WinPathOf("/usr") + "\\NOTEPAD.EXE", quoted.c_str()), 32);
  EXPECT_EQ((std::vector<std::string>{"-e", "vi", "-n", P("n.txt")}), WaitFor("x-terminal-emulator").args);
  m_home.Env().Set("VISUAL", "emacs");
  EXPECT_GT(Open(nullptr, "notepad", quoted.c_str()), 32);
  EXPECT_EQ((std::vector<std::string>{"-e", "emacs", P("n.txt")}), WaitFor("x-terminal-emulator").args);
}

TEST_F(ShellExecuteTest, ARealFileIsNeverTakenForTheProgramItIsNamedAfter) {
  WriteFileBytes(P("notepad.exe"), "MZ");
  EXPECT_GT(Open("open", WinPathOf(P("notepad.exe"))), 32);
  EXPECT_EQ(std::vector<std::string>{P("notepad.exe")}, WaitFor("xdg-open").args);
}

TEST_F(ShellExecuteTest, ASpecialFolderListOpensItsFolder) {
  LPITEMIDLIST pidl = nullptr;
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &pidl));
  SHELLEXECUTEINFO sei{};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_IDLIST;
  sei.lpVerb = "open";
  sei.lpIDList = pidl;
  sei.nShow = SW_SHOWNORMAL;
  EXPECT_TRUE(ShellExecuteEx(&sei));
  EXPECT_EQ(std::vector<std::string>{m_home.Path("Documents")}, WaitFor("xdg-open").args);
  CoTaskMemFree(pidl);

  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pidl));
  sei.lpIDList = pidl;
  EXPECT_TRUE(ShellExecuteEx(&sei));
  EXPECT_EQ(std::vector<std::string>{m_home.Trash() + "/files"}, WaitFor("xdg-open").args);
  CoTaskMemFree(pidl);
}

}  // namespace
