/*
 * Tests the process and pipe emulation. Child creates three anonymous pipes, starts a program with
 * them as its standard streams, closes the child's ends in this process, and keeps our ends and
 * the process handles until it is destroyed. ReadAll drains an out or err pipe until its writers
 * are gone, and Finish closes input before waiting, which a child reading its input needs in order
 * to end. Most tests run the helper at BF_TEST_CHILD, whose first argument picks what it does.
 * Separate tests cover command-line splitting and quoting, the affinity mask, and pipe end-of-data
 * and broken-pipe codes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "win/affinity.h"
#include "windows.h"

namespace {

// Timeout in milliseconds for waits that should end promptly; a hung child fails the test after 20
// s instead of blocking the run.
const DWORD kLong = 20000;

// CreateProcess takes Windows paths, so the helper's POSIX path is converted.
std::string ChildWinPath() { return bfwin::PosixToWin(BF_TEST_CHILD); }

// Reads a pipe until its writers are gone, as the archiver runners do.
std::string ReadAll(HANDLE pipe, DWORD* lastError = nullptr) {
  std::string text;
  char buf[512];
  DWORD got = 0;
  while (ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  if (lastError) *lastError = GetLastError();
  return text;
}

// A child started with pipes on its standard streams.
struct Child {
  // Our ends and the process and thread handles are closed by the destructor when not null.
  PROCESS_INFORMATION pi{};
  HANDLE in = nullptr, out = nullptr, err = nullptr;  // our ends
  BOOL started = FALSE;
  DWORD error = 0;

  explicit Child(const std::string& commandLine, const char* directory = nullptr,
                 const char* environment = nullptr, const char* applicationName = nullptr) {
    // The third field makes every pipe end inheritable, and CreateProcess is called with
    // inheritance on, so the child's three ends reach it.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE childIn, childOut, childErr;
    CreatePipe(&childIn, &in, &sa, 0);
    // CreatePipe fills the read end first: for input the child reads and we write, for output and
    // error we read. 8192 is the buffer size asked for.
    CreatePipe(&out, &childOut, &sa, 8192);
    CreatePipe(&err, &childErr, &sa, 8192);
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = childErr;
    // CreateProcess takes a writable command line, so a copy is passed, not commandLine itself.
    std::string line = commandLine;
    started = CreateProcess(applicationName, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                            const_cast<char*>(environment), directory, &si, &pi);
    // Saved at once, before the CloseHandle calls can change the last error.
    error = GetLastError();
    // The child holds its own copies; ours must go or the reader never sees the end.
    CloseHandle(childIn);
    CloseHandle(childOut);
    CloseHandle(childErr);
  }
  ~Child() {
    for (HANDLE h : {in, out, err, pi.hProcess, pi.hThread})
      if (h) CloseHandle(h);
  }
  void CloseInput() {
    // Nulled after closing so the destructor does not close the same handle again.
    CloseHandle(in);
    in = nullptr;
  }
  DWORD Finish() {
    CloseInput();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, kLong), WAIT_OBJECT_0);
    // 12345 stays if GetExitCodeProcess fails, so that failure cannot pass as a real exit code.
    DWORD code = 12345;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
};

TEST(ProcessTest, AffinityMaskIsTheProcessorsTheProcessMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
  DWORD_PTR nProcess = 0, nSystem = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &nProcess, &nSystem));
  EXPECT_NE(nProcess, 0u);
  // The process mask must be a non-empty subset of the system mask.
  EXPECT_EQ(nProcess & ~nSystem, 0u);
  // Narrowed to one of them, as `taskset` does; the mask follows.
  int nFirst = 0;
  while (!CPU_ISSET(nFirst, &before)) ++nFirst;
  // Narrowed to the lowest allowed CPU: if that is CPU 2, the mask must become 1 << 2, that is 4.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(nFirst, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  const BOOL bNarrowed = GetProcessAffinityMask(GetCurrentProcess(), &nProcess, &nSystem);
  // The old affinity is restored before any check, so a failure doesn't leave the rest of the run
  // on one CPU.
  sched_setaffinity(0, sizeof(before), &before);
  EXPECT_TRUE(bNarrowed);
  EXPECT_EQ(nProcess, DWORD_PTR{1} << nFirst);

  SetLastError(0);
  // 1234 is not a process handle, so the call fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(GetProcessAffinityMask(reinterpret_cast<HANDLE>(static_cast<intptr_t>(1234)), &nProcess, &nSystem));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The program name ends at its closing quote, and backslashes in it are literal. In arguments, 2n
// backslashes before a quote give n backslashes and the quote groups; 2n+1 give n backslashes and
// a literal quote. Example: a\\\\"b c" has four backslashes, which give two, and the quote opens
// "b c", so the result is a\\b c. Inside quotes, "" gives one quote, an unclosed quote runs to the
// end, and ";" has no meaning.
TEST(CommandLineTest, SplitsAsTheMicrosoftRuntime) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog \t a  ", {"prog", "a"}},
      {R"("C:\Program Files\x.exe" "a b")", {R"(C:\Program Files\x.exe)", "a b"}},
      {R"("C:\dir\" x)", {R"(C:\dir\)", "x"}},  // no backslash rule in the program name
      {R"(p "a\"b")", {"p", R"(a"b)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\\\"b c")", {"p", R"(a\\b c)"}},
      {R"(p a\\b c\)", {"p", R"(a\\b)", R"(c\)"}},
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p "open end)", {"p", "open end"}},
      {R"(p ;rm -rf)", {"p", ";rm", "-rf"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(bfwin::ParseCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLineTest, BuiltLineParsesBackToTheSameArguments) {
  const std::vector<std::string> args = {
      "plain", "with space", "tab\there", R"(quote"inside)", R"(trailing\)", R"(space and trailing\)",
      R"(\\server\share\)", "", "a;b|c&d", R"(mix \" of \\" all)", R"(\")", "%PATH%", "日本語 名前"};
  for (const std::string& program : {std::string("7z"), std::string(R"(C:\Program Files\7-Zip\7z.exe)")}) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // BuildCommandLine must quote so that parsing returns argv exactly, for a bare program name
    // and for one holding spaces and backslashes.
    std::string line = bfwin::BuildCommandLine(argv);
    EXPECT_EQ(bfwin::ParseCommandLine(line.c_str()), argv) << line;
  }
  EXPECT_EQ(bfwin::QuoteArgument("plain"), "plain");
  // The trailing backslash is doubled so that it does not escape the closing quote.
  EXPECT_EQ(bfwin::QuoteArgument(R"(a b\)"), R"("a b\\")");
}

TEST(ProcessTest, ArgumentWithSpacesQuotesAndSemicolonArrivesAsOne) {
  const std::string tricky = R"(a b "c" ;d\)";
  // In "args" mode the helper prints each later argument in brackets on its own line, so one
  // bracket pair shows the tricky argument arrived whole, with no shell reading its ";" or quotes.
  std::string line = bfwin::BuildCommandLine({ChildWinPath(), "args", tricky, "x"});
  Child child(line);
  ASSERT_TRUE(child.started) << child.error;
  EXPECT_EQ(ReadAll(child.out), "[" + tricky + "]\n[x]\n");
  EXPECT_EQ(child.Finish(), 0u);

  // The same by hand, as the archiver runners write their command lines.
  Child byHand("\"" + ChildWinPath() + "\" args \"two words;ls\" \"say \\\"hi\\\"\"");
  // On the hand-written line, \\\" inside quotes gives a literal quote.
  ASSERT_TRUE(byHand.started) << byHand.error;
  EXPECT_EQ(ReadAll(byHand.out), "[two words;ls]\n[say \"hi\"]\n");
  byHand.Finish();
}

TEST(ProcessTest, BareNameIsFoundOnPath) {
  // A bare name is looked up on PATH; printf receives "%s|" and "x y;z" as its two arguments, and
  // the output shows the quoted one stayed whole.
  Child child(R"(printf "%s|" "x y;z")");
  ASSERT_TRUE(child.started) << child.error;
  EXPECT_EQ(ReadAll(child.out), "x y;z|");
  EXPECT_EQ(child.Finish(), 0u);
}

TEST(ProcessTest, ApplicationNameNamesTheProgramAndTheLineGivesArguments) {
  Child child("whatever args one", nullptr, nullptr, ChildWinPath().c_str());
  // With an application name, the line's first token is only argv[0] and is never run, so the
  // helper prints just the argument after its mode.
  ASSERT_TRUE(child.started) << child.error;
  EXPECT_EQ(ReadAll(child.out), "[one]\n");
  child.Finish();
}

TEST(ProcessTest, MissingProgramIsFileNotFound) {
  bftest::TempDir dir;
  // Neither a bare name absent from PATH nor a missing absolute path starts, and both report
  // ERROR_FILE_NOT_FOUND.
  for (const std::string& line : {std::string("bf-no-such-program-anywhere arg"),
                                  "\"" + bfwin::PosixToWin(dir.PosixPath("missing")) + "\" arg"}) {
    Child child(line);
    EXPECT_FALSE(child.started) << line;
    EXPECT_EQ(child.error, DWORD{ERROR_FILE_NOT_FOUND}) << line;
  }
  // A bare name is never looked up in the current folder.
  bftest::WriteFileBytes(dir.PosixPath("bf-planted"), "#!/bin/sh\necho planted\n");
  // An executable script in the current folder is still not found by its bare name.
  chmod(dir.PosixPath("bf-planted").c_str(), 0755);
  std::string win = bfwin::PosixToWin(dir.Posix());
  char saved[PATH_MAX];
  ASSERT_TRUE(getcwd(saved, sizeof saved));
  ASSERT_TRUE(SetCurrentDirectory(win.c_str()));
  Child planted("bf-planted");
  EXPECT_FALSE(planted.started);
  EXPECT_EQ(planted.error, DWORD{ERROR_FILE_NOT_FOUND});
  // chdir restores the folder saved with getcwd.
  ASSERT_EQ(chdir(saved), 0);
}

TEST(ProcessTest, ExitCodeIsStillActiveUntilTheChildEnds) {
  Child waiting(bfwin::BuildCommandLine({ChildWinPath(), "wait"}));
  ASSERT_TRUE(waiting.started);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(waiting.pi.hProcess, &code));
  // While the child runs, its exit code reads STILL_ACTIVE and a 50 ms wait times out.
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  EXPECT_EQ(WaitForSingleObject(waiting.pi.hProcess, 50), WAIT_TIMEOUT);
  EXPECT_EQ(waiting.Finish(), 0u);

  for (int expected : {0, 1, 7, 255}) {
    Child child(bfwin::BuildCommandLine({ChildWinPath(), "exit", std::to_string(expected)}));
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.Finish(), DWORD(expected));
    // The thread handle ends with the process and carries its code.
    EXPECT_EQ(WaitForSingleObject(child.pi.hThread, kLong), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(child.pi.hThread, &code));
    EXPECT_EQ(code, DWORD(expected));
  }
}

TEST(ProcessTest, StandardStreamsAreTheGivenPipes) {
  Child cat(bfwin::BuildCommandLine({ChildWinPath(), "cat"}));
  ASSERT_TRUE(cat.started);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(cat.in, "hello\n", 6, &written, nullptr));
  // Input is closed before reading: "cat" only ends at end of input, so reading first would leave
  // ReadAll waiting on a pipe whose writer never closes.
  cat.CloseInput();
  EXPECT_EQ(ReadAll(cat.out), "hello\n");
  EXPECT_EQ(cat.Finish(), 0u);

  Child err(bfwin::BuildCommandLine({ChildWinPath(), "stderr", "to the error stream"}));
  ASSERT_TRUE(err.started);
  // "stderr" mode writes only to the error pipe, so the output pipe reads empty.
  EXPECT_EQ(ReadAll(err.err), "to the error stream");
  EXPECT_EQ(ReadAll(err.out), "");
  err.Finish();
}

TEST(ProcessTest, ChildGetsNoDescriptorBeyondItsStandardStreams) {
  // One descriptor opened without close-on-exec, as a library might.
  int leaky = open("/dev/null", O_RDONLY);
  // Without close-on-exec this descriptor would survive exec, yet the "fds" mode must list only 0,
  // 1 and 2.
  ASSERT_GE(leaky, 3);
  Child child(bfwin::BuildCommandLine({ChildWinPath(), "fds"}));
  ASSERT_TRUE(child.started);
  EXPECT_EQ(ReadAll(child.out), "0\n1\n2\n");
  child.Finish();
  close(leaky);
}

TEST(ProcessTest, RunsInTheGivenFolderWithTheGivenEnvironment) {
  bftest::TempDir dir;
  char real[PATH_MAX];
  // realpath is needed because the child prints its working folder with links resolved.
  ASSERT_TRUE(realpath(dir.Posix().c_str(), real));
  std::string win = bfwin::PosixToWin(dir.Posix());
  Child pwd(bfwin::BuildCommandLine({ChildWinPath(), "pwd"}), win.c_str());
  ASSERT_TRUE(pwd.started) << pwd.error;
  EXPECT_EQ(ReadAll(pwd.out), std::string(real) + "\n");
  pwd.Finish();

  // A missing starting folder stops the child from starting, with ERROR_DIRECTORY.
  Child bad(bfwin::BuildCommandLine({ChildWinPath(), "pwd"}), (win + "\\missing").c_str());
  EXPECT_FALSE(bad.started);
  EXPECT_EQ(bad.error, DWORD{ERROR_DIRECTORY});

  // The block holds NUL-separated NAME=value strings; the literal's own terminator adds the second
  // NUL that ends the block.
  static const char block[] = "BF_ONE=first value\0BF_TWO=2\0";
  Child env(bfwin::BuildCommandLine({ChildWinPath(), "env", "BF_ONE"}), nullptr, block);
  ASSERT_TRUE(env.started);
  EXPECT_EQ(ReadAll(env.out), "first value\n");
  env.Finish();
}

TEST(ProcessTest, TerminateProcessEndsTheChildWithTheGivenCode) {
  Child child(bfwin::BuildCommandLine({ChildWinPath(), "wait"}));
  ASSERT_TRUE(child.started);
  // After TerminateProcess the child ends with 99; a second call on the ended process fails with
  // ERROR_ACCESS_DENIED.
  ASSERT_TRUE(TerminateProcess(child.pi.hProcess, 99));
  ASSERT_EQ(WaitForSingleObject(child.pi.hProcess, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child.pi.hProcess, &code);
  EXPECT_EQ(code, 99u);
  EXPECT_FALSE(TerminateProcess(child.pi.hProcess, 1));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
}

TEST(ProcessTest, EndedChildIsReapedEvenWithItsHandleOpen) {
  Child child(bfwin::BuildCommandLine({ChildWinPath(), "exit", "0"}));
  ASSERT_TRUE(child.started);
  child.Finish();
  // The child's /proc entry must go away while hProcess is still open; the loop polls up to 20000
  // times with 1 ms sleeps.
  std::string proc = "/proc/" + std::to_string(child.pi.dwProcessId);
  bool gone = false;
  for (int i = 0; i < 20000 && !gone; ++i) {
    gone = access(proc.c_str(), F_OK) != 0;
    if (!gone) Sleep(1);
  }
  EXPECT_TRUE(gone);
}

TEST(ProcessTest, CurrentProcessPseudoHandle) {
  // The current-process pseudo-handle reports this process: its id is getpid(), its code is
  // STILL_ACTIVE, and a zero-timeout wait times out.
  EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_TIMEOUT);
}

TEST(PipeTest, ReadAfterWriterClosedIsBrokenPipe) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  DWORD n = 0, avail = 99;
  // PeekNamedPipe reports the unread byte count without removing bytes: 0, then 5 after the write.
  ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 0u);
  ASSERT_TRUE(WriteFile(w, "abcde", 5, &n, nullptr));
  ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 5u);
  CloseHandle(w);
  // Data written before the close is still there to read.
  ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 5u);
  DWORD error = 0;
  EXPECT_EQ(ReadAll(r, &error), "abcde");
  // Once the data is drained and no writer remains, reads and peeks fail with ERROR_BROKEN_PIPE.
  EXPECT_EQ(error, DWORD{ERROR_BROKEN_PIPE});
  EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BROKEN_PIPE});
  CloseHandle(r);
}

TEST(PipeTest, WriteAfterReaderClosedFailsWithoutKillingUs) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  CloseHandle(r);
  DWORD n = 0;
  // Writing after the read end closed must return FALSE instead of ending the process through
  // SIGPIPE, whose default action ends it.
  EXPECT_FALSE(WriteFile(w, "x", 1, &n, nullptr));
  CloseHandle(w);
}

}  // namespace
