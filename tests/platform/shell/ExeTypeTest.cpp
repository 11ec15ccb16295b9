/*
 * Checks what SHGetFileInfo with SHGFI_EXETYPE reports for files the test writes into a temporary
 * folder. TypeOf writes the bytes under a name and queries them, while TypeOfExisting queries a
 * path that is already there, taken from POSIX to Windows form. The cases cover Windows headers,
 * file extensions, missing files and mixed flags, and Linux programs that ElfImage builds byte by
 * byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "ExeImages.h"
#include "TestSupport.h"

namespace {

using bftest::DosImage;
using bftest::NeImage;
using bftest::PeImage;

// The PE subsystem values for a GUI program and a console program.
const uint16_t kGui = 2, kCui = 3;

class ExeTypeTest : public ::testing::Test {
protected:
  DWORD_PTR TypeOf(const std::string& name, const std::string& bytes) {
    bftest::WriteFileBytes(m_dir.PosixPath(name), bytes);
    return TypeOfExisting(name);
  }
  DWORD_PTR TypeOfExisting(const std::string& name, UINT flags = SHGFI_EXETYPE) {
    // Only the return value is checked; sfi is a required out buffer.
    SHFILEINFO sfi;
    return SHGetFileInfo(bfwin::PosixToWin(m_dir.PosixPath(name)).c_str(), 0, &sfi, sizeof sfi, flags);
  }

  bftest::TempDir m_dir;
};

TEST_F(ExeTypeTest, ReadsSignatureAndWindowsVersionFromProgramHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
    DWORD_PTR expected;
  } cases[] = {
      {"PE GUI 4.0", PeImage(kGui, 4, 0), 0x04004550},
      {"PE GUI 5.1", PeImage(kGui, 5, 1), 0x05014550},
      {"PE32+ GUI 6.0", PeImage(kGui, 6, 0, true), 0x06004550},
      {"PE console", PeImage(kCui, 4, 0), 0x00004550},
      {"NE 3.10", NeImage(3, 10), 0x030A454E},
      {"MS-DOS only", DosImage(0), 0x00005A4D},
      {"new header past the end", DosImage(0x1000), 0x00005A4D},
      {"new header offset near 4 GB", DosImage(0xFFFFFFF0u), 0x00005A4D},
      {"header cut before the new-header offset", std::string("MZ\x90\0", 4), 0x00005A4D},
      {"PE optional header cut short", PeImage(kGui, 4, 0).substr(0, 0x80 + 24 + 40), 0},
      {"PE optional header declared too small", [] { auto s = PeImage(kGui, 4, 0); bftest::PutWord(s, 0x80 + 20, 16); return s; }(), 0},
      {"NE header cut short", NeImage(3, 10).substr(0, 0x80 + 0x20), 0},
      {"no MZ", std::string("#!/bin/sh\necho hi\n"), 0},
      {"empty", std::string(), 0},
  };
  // Each case gets its own file name, so no case reads an earlier file.
  int n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(TypeOf("prog" + std::to_string(n++) + ".exe", c.bytes), c.expected) << c.what;
  }
}

TEST_F(ExeTypeTest, ExtensionDecidesWhetherAFileIsAProgram) {
  const std::string pe = PeImage(kGui, 4, 0);
  EXPECT_EQ(TypeOf("UPPER.EXE", pe), 0x04004550u);
  // Only .exe files, in either case, are read; a PE image named .dll or with no extension gives 0.
  EXPECT_EQ(TypeOf("lib.dll", pe), 0u);
  EXPECT_EQ(TypeOf("noext", pe), 0u);
  // Windows runs these without looking inside: MS-DOS programs or command scripts.
  EXPECT_EQ(TypeOf("tool.com", pe), 0x5A4Du);
  EXPECT_EQ(TypeOf("run.bat", "@echo off\r\n"), 0x5A4Du);
  EXPECT_EQ(TypeOf("run.cmd", "@echo off\r\n"), 0x5A4Du);
}

TEST_F(ExeTypeTest, MissingFilesFoldersAndMixedQueriesGiveNoType) {
  EXPECT_EQ(TypeOfExisting("missing.exe"), 0u);
  std::filesystem::create_directory(m_dir.PosixPath("folder.exe"));
  EXPECT_EQ(TypeOfExisting("folder.exe"), 0u);
  TypeOf("prog.exe", PeImage(kGui, 4, 0));
  // SHGFI_EXETYPE combined with another flag returns 0, even for a valid program.
  EXPECT_EQ(TypeOfExisting("prog.exe", SHGFI_EXETYPE | SHGFI_DISPLAYNAME), 0u) << "the type is asked for alone";
  EXPECT_EQ(TypeOfExisting("prog.exe", 0), 1u) << "a query of nothing succeeds, as on Windows, with no type";
}

// An ELF image: the file header, then program headers of the given types.
std::string ElfImage(bool is64, bool big, uint16_t type, std::vector<uint32_t> segments) {
  // ELF header and program-header entry sizes for 64 and 32 bits; put writes values in little- or
  // big-endian order.
  const size_t header = is64 ? 64 : 52, entry = is64 ? 56 : 32;
  std::string s(header + entry * segments.size(), '\0');
  auto put = [&](size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + (big ? bytes - 1 - i : i)] = static_cast<char>(v >> (8 * i));
  };
  // e_ident holds the magic, the class (2 for 64-bit), the byte order (2 for big-endian) and
  // version 1.
  s.replace(0, 4, "\x7f" "ELF");
  s[4] = is64 ? 2 : 1;
  s[5] = big ? 2 : 1;
  s[6] = 1;
  // e_type is written at 16; the program-header offset points just past the header, followed by
  // the entry size and count.
  put(16, type, 2);
  put(is64 ? 32 : 28, header, is64 ? 8 : 4);
  put(is64 ? 54 : 42, entry, 2);
  put(is64 ? 56 : 44, segments.size(), 2);
  // Each entry's first word is p_type, for example 1 for PT_LOAD and 3 for PT_INTERP.
  for (size_t i = 0; i < segments.size(); ++i) put(header + i * entry, segments[i], 4);
  return s;
}

TEST_F(ExeTypeTest, LinuxProgramsAnswerAsConsolePrograms) {
  // ELF e_type values: executable 2, shared object 3, relocatable 1.
  const uint16_t kExec = 2, kDyn = 3;
  const uint32_t kLoad = 1, kInterp = 3;
  struct Case {
    const char* what;
    std::string bytes;
    bool executable;
    DWORD_PTR expected;
  } cases[] = {
      {"ELF64 executable", ElfImage(true, false, kExec, {kLoad}), true, 0x4550},
      {"ELF64 position-independent program", ElfImage(true, false, kDyn, {kLoad, kInterp}), true, 0x4550},
      {"ELF32 big-endian program", ElfImage(false, true, kDyn, {kInterp}), true, 0x4550},
      {"shared library", ElfImage(true, false, kDyn, {kLoad, kLoad}), true, 0},
      {"relocatable object", ElfImage(true, false, 1, {}), true, 0},
      {"program without an execute bit", ElfImage(true, false, kExec, {}), false, 0},
      {"program headers past the end", ElfImage(true, false, kDyn, {kInterp}).substr(0, 66), true, 0},
      {"header cut short", ElfImage(true, false, kExec, {}).substr(0, 40), true, 0},
      {"script", "#!/bin/sh\necho hi\n", true, 0x4550},
      {"script without an execute bit", "#!/bin/sh\n", false, 0},
      {"text with an execute bit", "echo hi\n", true, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "linuxprog" + std::to_string(n++);
    bftest::WriteFileBytes(m_dir.PosixPath(name), c.bytes);
    // The execute bit is part of the test: without it, neither programs nor scripts report a type.
    std::filesystem::permissions(m_dir.PosixPath(name),
                                 c.executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
    EXPECT_EQ(TypeOfExisting(name), c.expected) << c.what;
  }
}

}  // namespace
