// Helpers of the classifier and probe tests: files made from byte strings, and
// a main window that keeps copies of what the probes send it.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace previewtest {

// Bytes from a list of values, for headers written out in hex.
std::string Bytes(std::initializer_list<int> values);
// A tar header block for one file, with its checksum written by a printf
// format into the eight bytes of its field.
std::string TarHeader(const std::string& name, const char* checksumFormat = "%06o");

// What the main window received from the probes, copied at receipt.
struct Received {
  struct Mp3 {
    std::string duration, artist, title, album, comment, year;
    int bitrate, sampleRate, channelMode;
  };
  struct Exe {
    std::string text;
    int target;
  };
  std::vector<Mp3> mp3;
  std::vector<std::pair<std::string, std::string>> swf;  // type, version
  std::vector<Exe> exe;
};

// A test with a temporary folder and the application's main window set as the
// program sets it.
class ProbeTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the bytes under the temporary folder; the Windows path the program sees.
  std::string Make(const std::string& name, const std::string& bytes);
  const Received& Got() const;

  bftest::TempDir m_dir;

private:
  HWND m_main = nullptr;
  CWnd m_mainWnd;
  CWnd* m_oldMain = nullptr;
  std::unique_ptr<CWinApp> m_app;
};

}  // namespace previewtest
