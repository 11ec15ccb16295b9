// The probes: what they send the main window for Flash movies, MP3 files and
// executables, and how the executable analysis reports a file it cannot map.

#include <bftest/testing.h>

#include <string>

#include "FileType.h"
#include "PreviewMessages.h"
#include "PreviewTestSupport.h"

namespace {

// Well above every head written here, so the file length bounds what is read.
constexpr int kCount = 100 * 1024;

class ContentProbes : public previewtest::ProbeTest {};

TEST_F(ContentProbes, FlashMovieReportsItsTypeAndVersion) {
  EXPECT_EQ(FT_FLASH, CFileType().Identify(Make("a.swf", std::string("FWS\x06\0\0\0\0", 8)).c_str(), kCount));
  // The byte after the signature is the version, read unsigned, so 0xFF reports 255; "CWS" is
  // found under a .bin name as well.
  EXPECT_EQ(FT_FLASH, CFileType().Identify(Make("b.bin", "CWS\xFF").c_str(), kCount));
  ASSERT_EQ(2u, Got().swf.size());
  EXPECT_EQ("FWS type", Got().swf[0].first);
  EXPECT_EQ("Version 6", Got().swf[0].second);
  EXPECT_EQ("CWS type", Got().swf[1].first);
  EXPECT_EQ("Version 255", Got().swf[1].second);
  // Three bytes are not enough.
  EXPECT_NE(FT_FLASH, CFileType().Identify(Make("c.swf", "FWS").c_str(), kCount));
  // The short head adds no record, leaving the two from before.
  EXPECT_EQ(2u, Got().swf.size());
}

TEST_F(ContentProbes, Mp3NameWithoutFramesStillReportsZeros) {
  std::string noise(3000, '\0');
  // Values run from 0 to 199, so no byte is 0xFF and no MPEG frame sync can appear; the .MP3 name
  // alone still brings one report.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 37 + 11) % 200);
  EXPECT_EQ(FT_MP3, CFileType().Identify(Make("noise.MP3", noise).c_str(), kCount));
  ASSERT_EQ(1u, Got().mp3.size());
  // With no frame found, duration, bitrate and sample rate all come back zero.
  EXPECT_EQ("0:00", Got().mp3[0].duration);
  EXPECT_EQ(0, Got().mp3[0].bitrate);
  EXPECT_EQ(0, Got().mp3[0].sampleRate);
}

TEST_F(ContentProbes, Mp3ProbeNeedsTheNameAndAFileItCanOpen) {
  CFileType type;
  const std::string missing = bftest::WinPathOf(m_dir.PosixPath("gone.mp3"));
  // ProbeMp3 fails on a file it cannot open, and on a name other than .mp3 even when the file
  // exists; neither sends a record.
  EXPECT_FALSE(type.ProbeMp3(reinterpret_cast<const BYTE*>(""), 0, missing.c_str()));
  const std::string other = Make("a.mp2", "");
  EXPECT_FALSE(type.ProbeMp3(reinterpret_cast<const BYTE*>(""), 0, other.c_str()));
  EXPECT_TRUE(Got().mp3.empty());
  // The extension is that of the name, not of a folder on the way.
  EXPECT_EQ(FT_WAV, type.Identify(Make("dir.mp3/a.wav", "").c_str(), kCount));
  EXPECT_TRUE(Got().mp3.empty());
}

// Puts sixteen dots between the head and the body, so the marks start at offset 18 after "MZ" or
// 19 after "MZP".
std::string Exe(const std::string& head, const std::string& body) { return head + std::string(16, '.') + body; }

TEST_F(ContentProbes, ExecutableAnalysisReportsTheFirstMark) {
  const std::string vc = "MFC42.DLL", vb = "MSVBVM";
  const std::string upx = "UPX0....UPX1....UPX!";
  // Under "MZ" the earlier of the Visual C++ and Visual Basic marks wins, and MSVCRT counts only
  // right after a NUL; the UPX chain needs UPX0, UPX1 and UPX! in that order; under "MZP" the
  // Visual C++ marks are ignored, Borland C++ or the chain decide, and Boolean alone gives Delphi.
  const struct {
    const char* what;
    std::string bytes;
    const char* text;  // NULL: nothing sent
  } cases[] = {
      {"MFC before MSVBVM", Exe("MZ", vc + "...." + vb), "Visual C++"},
      {"MSVBVM before MFC", Exe("MZ", vb + "...." + vc), "Visual Basic"},
      {"NUL and MSVC", Exe("MZ", std::string("x\0MSVCRT.dll", 12)), "Visual C++"},
      {"MSVC without the NUL", Exe("MZ", "xMSVCRT.dll"), NULL},
      {"Visual C++ text", Exe("MZ", "Microsoft Visual C++ Runtime"), "Visual C++"},
      {"VB400", Exe("MZ", "VB400.DLL"), "Visual Basic"},
      {"packer chain", Exe("MZ", upx), "UPX"},
      {"packer marks out of order", Exe("MZ", "UPX0....UPX!....UPX1"), NULL},
      {"packer marks before its first", Exe("MZ", "UPX1 UPX! UPX0"), NULL},
      {"no mark", Exe("MZ", "nothing to see"), NULL},
      {"mark at the very end", Exe("MZ", "VB400"), "Visual Basic"},
      {"mark cut by the end", Exe("MZ", "VB40"), NULL},
      {"Boolean then Borland", Exe("MZP", "Boolean....Borland C++"), "Borland C++"},
      {"Boolean only", Exe("MZP", "Boolean"), "Delphi"},
      {"Boolean then packer chain", Exe("MZP", "Boolean.." + upx), "UPX"},
      {"Borland before the packer chain", Exe("MZP", "Borland C++" + upx), "Borland C++"},
      {"Borland after the packer chain's first mark", Exe("MZP", "UPX0 Borland C++ UPX1 UPX!"), "UPX"},
      {"MZP ignores the Visual C++ marks", Exe("MZP", vc), NULL},
      {"three bytes", "MZP", NULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Got() gathers reports across rows, so each row compares with the count it left.
    const size_t before = Got().exe.size();
    CFileType().AnalyzeExecutable(Make("a.exe", c.bytes).c_str(), EXE_INFO_FIELD_5);
    if (!c.text) {
      EXPECT_EQ(before, Got().exe.size());
      continue;
    }
    ASSERT_EQ(before + 1, Got().exe.size());
    EXPECT_EQ(c.text, Got().exe.back().text);
    EXPECT_EQ(EXE_INFO_FIELD_5, Got().exe.back().target);
  }
}

TEST_F(ContentProbes, ExecutableAnalysisTellsWhatItCouldNotOpenOrMap) {
  bftest::Script script;
  CFileType type;
  type.AnalyzeExecutable(bftest::WinPathOf(m_dir.PosixPath("missing.exe")).c_str(), EXE_INFO_FIELD_4);
  type.AnalyzeExecutable(Make("empty.exe", "").c_str(), EXE_INFO_FIELD_4);
  // MessageBoxes() returns the boxes both calls raised, in order: the first for the missing file,
  // the second for the empty file, which opens but cannot be mapped.
  const auto asked = script.MessageBoxes();
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("ファイルを開けません。", asked[0].text);
  EXPECT_EQ("ファイルマッピングエラー1", asked[1].text);
  // Neither failure sends an executable report.
  EXPECT_TRUE(Got().exe.empty());
}

}  // namespace
