// The DivideFileTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "Crc.h"
#include "DivideFile.h"
#include "DivideFormat.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

// Every byte has its low bit set by the OR with 1, so no byte is ever zero. Different seeds shift
// the index and give different contents of the same length.
const DWORD kLongWait = 120000;

std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(((i + seed) * 2654435761u >> 13) | 1);
  return s;
}

// The table is built anew on each call, and the whole string is summed from kCrc16Start.
// JoinFromRestoreFile compares this sum with each piece CRC and with the whole CRC in the trailer.
uint16_t Crc16Of(const std::string& s) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  return crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), s.size());
}

// The join program image the engine copies out.
std::string JoinImage() {
  // If the resource is missing, an empty image comes back. The prefix check then compares zero
  // bytes, and the whole restore file is read as trailer.
  const HRSRC hInfo = ::FindResource(NULL, MAKEINTRESOURCE(177), "Divide");
  if (!hInfo) return "";
  const char* p = static_cast<const char*>(::LockResource(::LoadResource(NULL, hInfo)));
  return std::string(p, ::SizeofResource(NULL, hInfo));
}

// inline: not every suite that shares this fixture lists files.
inline std::set<std::string> FilesUnder(const std::string& posix) {
  std::set<std::string> names;
  // Files and folders alike are keyed by their path relative to the root, with '/' between levels,
  // so a nested entry reads as "dir/name".
  for (const auto& e : std::filesystem::recursive_directory_iterator(posix))
    names.insert(std::filesystem::relative(e.path(), posix).generic_string());
  return names;
}

class DivideFileTest : public ::testing::Test {
protected:
  // Both folders exist before the request points at them. The script answers every message box
  // with OK, so no prompt can stop a test.
  void SetUp() override {
    std::filesystem::create_directories(SourcePath(""));
    std::filesystem::create_directories(OutPath(""));
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    DefaultRequest();
  }

  void DefaultRequest() {
    m_request.sources.strFolder = (bftest::WinPathOf(SourcePath("")) + "\\").c_str();
    m_request.strOutputFolder = (bftest::WinPathOf(OutPath("")) + "\\").c_str();
    // The defaults are nSizeMode 2 with nOwnUnit 1 and nOwnSize 1000, no auto folder, and a
    // restore program. A test changes fields after SetUp and before calling Divide.
    m_request.options.nSizeMode = 2;
    m_request.options.nOwnUnit = 1;
    m_request.options.nOwnSize = 1000;
    m_request.options.bAutoFolder = FALSE;
    m_request.options.nRecType = divide::kRestoreProgram;
  }

  std::string SourcePath(const std::string& name) { return m_dir.PosixPath("src/" + name); }
  std::string OutPath(const std::string& name) { return m_dir.PosixPath("out/" + name); }

  // As the split dialog does: one file's base is its name without extension
  // unless one is given; several files take their own names.
  void Divide(std::vector<CString> names, const char* pszBase = NULL) {
    const CString strFirst = names.empty() ? CString() : names[0];
    const int nDot = strFirst.ReverseFind('.');
    // For "data.tar.gz" with no base, nDot is 8 and the base is "data.tar". For ".profile", nDot
    // is 0, which is not above 0, so the whole name is kept. With no dot, ReverseFind gives -1 and
    // the whole name is kept too.
    m_request.strOutputName = pszBase ? CString(pszBase) : nDot > 0 ? strFirst.Left(nDot) : strFirst;
    RunDivide(names.data(), static_cast<int>(names.size()));
  }

  // The texts come in the order the script recorded the boxes.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // Joins what a split with the join program left in the output folder, checking
  // every CRC on the way, as the join program does.
  std::string JoinFromRestoreFile(const std::string& restoreName, divide::DivideTrailer* pTrailer) {
    const std::string restore = bftest::ReadFileBytes(OutPath(restoreName));
    const std::string image = JoinImage();
    EXPECT_EQ(restore.compare(0, image.size(), image), 0) << "the image comes first, byte for byte";
    // The trailer is whatever follows the image's bytes. An empty image makes the whole file the
    // trailer.
    const std::string trailer = restore.substr(image.size());
    EXPECT_TRUE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(trailer.data()), trailer.size(),
                                          pTrailer));
    // Re-encoding what was read must give back the tail exactly.
    EXPECT_EQ(divide::TrailerBytes(*pTrailer), trailer) << "nothing after the times";
    std::string joined;
    // Pieces are read in index order, with the extension PieceExt gives for the index and the
    // count, and concatenated. For example, piece 3 of 12 is the base plus ".003".
    for (int j = 0; j < pTrailer->nCount; ++j) {
      const std::string piece =
          bftest::ReadFileBytes(OutPath(pTrailer->strPieceBase + divide::PieceExt(j, pTrailer->nCount)));
      EXPECT_EQ(Crc16Of(piece), pTrailer->pieceCrcs[j]) << "piece " << j;
      joined += piece;
    }
    // The whole CRC is checked over the concatenation, after every piece has been checked on its
    // own.
    EXPECT_EQ(Crc16Of(joined), pTrailer->nWholeCrc);
    return joined;
  }

  void RunDivide(const CString* pNames, int nCount) {
    // The request lives across calls within one test, so without this clear a second Divide would
    // add to the first run's names.
    m_request.sources.names.RemoveAll();
    for (int i = 0; i < nCount; ++i) m_request.sources.names.Add(pNames[i]);
    // A fresh engine is made for each call, so only m_request and m_context carry over between
    // runs.
    CDivideFile engine;
    engine.Divide(m_request, m_context);
  }

  bftest::TempDir m_dir;
  DivideRequest m_request;
  CRunContext m_context;
  bftest::Script m_script;
};

}  // namespace
