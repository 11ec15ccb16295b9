// The resource compiler run on scripts of its own: mistakes are reported
// with the file and line, and nothing is written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"

namespace {

// status stays -1 when popen fails or the process does not exit normally; output holds stdout and
// stderr together.
struct BfrcRun {
  int status = -1;
  std::string output;
};

BfrcRun Bfrc(const std::string& args) {
  BfrcRun r;
  // 2>&1 folds stderr into the pipe, so error messages reach output. Reading continues until fread
  // returns 0.
  FILE* f = popen((std::string(BFRC_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!f) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.output.append(buf, n);
  int status = pclose(f);
  // Only a normal exit yields a code. A run ended by a signal reports -1, which no test expects.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Each test has its own temporary directory, m_dir, so test.rc, data files and out.cpp never meet
// another test's files.
class Compiler : public testing::Test {
protected:
  // Writes text under the test directory and returns its path; reusing a name overwrites the file.
  std::string Script(const std::string& text, const std::string& name = "test.rc") {
    std::string path = m_dir.PosixPath(name);
    bftest::WriteFileBytes(path, text);
    return path;
  }
  // extra goes first, so -D, -I and -F options come before -o, -d and the script. The depfile path
  // is the output path plus ".d".
  BfrcRun Compile(const std::string& script, const std::string& extra = "") {
    return Bfrc(extra + " -o " + Out() + " -d " + Out() + ".d " + script);
  }
  std::string Out() const { return m_dir.PosixPath("out.cpp"); }

  bftest::TempDir m_dir;
};

TEST_F(Compiler, MistakesNameTheirFileAndLine) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"1 DIALOGEX 0, 0, 10\nBEGIN\nEND\n", 2, "expected ',', found 'BEGIN'"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n", 2, "unknown symbol 'WS_BOGUS'"},
      {"1 DIALOG 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "dialog unit out of range (40000)"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n", 3,
       "expected a control statement or END, found 'BUTTONX'"},
      {"1 DIALOG 0, 0, 10, 10\nCAPTION \"bad \\xff\"\nBEGIN\nEND\n", 2, "caption is not valid UTF-8"},
      {"STRINGTABLE\nBEGIN\n  1 \"abc\nEND\n", 3, "unterminated string"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", 4, "string 1 defined twice"},
      {"STRINGTABLE\nBEGIN\n  70000 \"a\"\nEND\n", 3, "string id out of range"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\", 1\n", 4, "missing END of the menu"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\", 1, BOLD\nEND\n", 3, "expected a menu option, found 'BOLD'"},
      {"1 RCDATA { 1 }\n1 RCDATA { 2 }\n", 2, "resource defined twice (first at "},
      {"1 RCDATA { 1 / 0 }\n", 1, "division by zero"},
      {"1 ACCELERATORS\nBEGIN\nEND\n", 1, "ACCELERATORS resources are not supported"},
      {"1 ICON \"nothere.ico\"\n", 1, "cannot find file 'nothere.ico'"},
      {"\n#if 1\n1 RCDATA { 1 }\n", 2, "#if without #endif"},
      {"#endif\n", 1, "#endif without #if"},
      {"#frobnicate\n", 1, "unknown directive #frobnicate"},
      {"#define F(x) x\n", 1, "macros with parameters are not supported"},
      {"/* open\n\n", 1, "unterminated comment"},
      {"1 RCDATA { 0x }\n", 1, "bad hexadecimal number"},
      {"1 VERSIONINFO\nFILEVERSION 1, 70000\nBEGIN\nEND\n", 2, "version part out of range"},
  };
  // Every case rewrites test.rc and removes out.cpp first, so the final access check can only see
  // output from this run.
  for (const Case& c : cases) {
    std::string script = Script(c.script);
    std::remove(Out().c_str());
    BfrcRun r = Compile(script);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_EQ(r.output.rfind(script + ":" + std::to_string(c.line) + ": error: ", 0), 0u)
        << c.script << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.script << "\n" << r.output;
    // access returns 0 when the file exists, so a nonzero result means no out.cpp was written.
    EXPECT_NE(access(Out().c_str(), F_OK), 0) << "output written for " << c.script;
  }
}

TEST_F(Compiler, BadDataFilesAreNamedWithTheScriptLine) {
  struct Case {
    const char* statement;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"1 ICON \"data.bin\"", "hello", "not an icon file"},
      {"1 CURSOR \"data.bin\"", std::string("\0\0\1\0\1\0", 6) + std::string(16, '\0'), "not a cursor file"},
      {"1 ICON \"data.bin\"", std::string("\0\0\1\0\1\0", 6) + std::string(8, '\0') + std::string("\x10\0\0\0\xFF\0\0\0", 8),
       "image 0 lies outside the file"},
      {"1 BITMAP \"data.bin\"", "BM", "not a bitmap file"},
      {"1 BITMAP \"data.bin\"",
       std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0" "\x28\0\0\0\x10\0\0\0\x10\0\0\0\1\0\x18\0", 30) + std::string(24, '\0'),
       "truncated pixel data"},
  };
  for (const Case& c : cases) {
    bftest::WriteFileBytes(m_dir.PosixPath("data.bin"), c.bytes);
    std::string script = Script(std::string("\n") + c.statement + "\n");
    BfrcRun r = Compile(script);
    EXPECT_EQ(r.status, 1) << c.statement;
    // The error names the script line first, then the data file in quotes, then the reason.
    EXPECT_EQ(r.output.rfind(script + ":2: error: '" + m_dir.PosixPath("data.bin") + "': ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST_F(Compiler, MistakeInAnIncludedHeaderNamesTheHeader) {
  // IDD_A is defined twice with different values, and the error points at the header's second
  // line, not at the script's #include.
  bftest::WriteFileBytes(m_dir.PosixPath("inc/ids.h"), "#define IDD_A 1\n#define IDD_A 2\n");
  BfrcRun r = Compile(Script("#include \"ids.h\"\n"), "-I " + m_dir.PosixPath("inc"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.rfind(m_dir.PosixPath("inc/ids.h") + ":2: error: 'IDD_A' redefined differently", 0), 0u)
      << r.output;
}

TEST_F(Compiler, DefinesSelectPartsAndDepfileListsEveryFileRead) {
  bftest::WriteFileBytes(m_dir.PosixPath("ids.h"), "#define IDR_X 5\n");
  bftest::WriteFileBytes(m_dir.PosixPath("x.bin"), "xyz");
  std::string script = Script("#include \"ids.h\"\n#ifdef WITH_X\nIDR_X RCDATA \"x.bin\"\n#endif\n");

  // Without WITH_X, the #ifdef drops the RCDATA, so out.cpp has no kData0.
  BfrcRun without = Compile(script);
  ASSERT_EQ(without.status, 0) << without.output;
  EXPECT_EQ(bftest::ReadFileBytes(Out()).find("kData0"), std::string::npos);

  BfrcRun with = Compile(script, "-D WITH_X");
  ASSERT_EQ(with.status, 0) << with.output;
  std::string source = bftest::ReadFileBytes(Out());
  EXPECT_NE(source.find("\"xyz\";"), std::string::npos);
  // The entry carries id 5, which comes from IDR_X in ids.h.
  EXPECT_NE(source.find("nullptr, 10, nullptr, 5,"), std::string::npos);

  std::string deps = bftest::ReadFileBytes(Out() + ".d");
  // The depfile starts make-style with the output path and a colon, and must name the script, the
  // header and the data file.
  EXPECT_EQ(deps.rfind(Out() + ":", 0), 0u) << deps;
  for (const char* f : {"test.rc", "ids.h", "x.bin"})
    EXPECT_NE(deps.find(m_dir.PosixPath(f)), std::string::npos) << f << "\n" << deps;
}

TEST_F(Compiler, FileNamesCanComeFromTheCommandLine) {
  bftest::WriteFileBytes(m_dir.PosixPath("made/image.bin"), "image");
  std::string script = Script("177 DIVIDE IMAGE_PATH\n");
  // -F binds IMAGE_PATH to a file, so the statement reads that file. The table gets a DIVIDE entry
  // for id 177, and the depfile lists the file.
  BfrcRun r = Compile(script, "-F IMAGE_PATH=" + m_dir.PosixPath("made/image.bin"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(bftest::ReadFileBytes(Out()).find("{\"DIVIDE\", 0, nullptr, 177,"), std::string::npos);
  EXPECT_NE(bftest::ReadFileBytes(Out() + ".d").find(m_dir.PosixPath("made/image.bin")), std::string::npos);
}

TEST_F(Compiler, UsageErrorsExitWithTwo) {
  // Exit code 2 marks usage errors, apart from 1 for script errors: no arguments, -o without a
  // value, and a script with no output named.
  EXPECT_EQ(Bfrc("").status, 2);
  EXPECT_EQ(Bfrc("-o").status, 2);
  EXPECT_EQ(Bfrc(Script("")).status, 2);  // no output named
}

}  // namespace
