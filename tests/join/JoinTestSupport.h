// What the join tests share: a split made as the split engine makes it (the
// pieces and an image with the trailer behind it), and the main dialog run
// the way a user runs it, with scripted answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DivideFormat.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace jointest {

// The stand-in image's length: the trailer starts here.
const size_t kImageSize = 4096;

// Pieces of `data` of pieceSize bytes named base.000... in dir, and
// "<base>.exe": an image of kImageSize bytes with the trailer behind it.
// Returns the trailer written.
divide::DivideTrailer MakeDivided(const bftest::TempDir& dir, const std::string& name, const std::string& base,
                                const std::string& data, size_t pieceSize, const uint64_t times[3] = nullptr);

// The image with these trailer bytes behind it, written to path.
void WriteImage(const std::string& posixPath, const std::string& trailerBytes);

// Bytes 0..n-1 of a pattern that differs from piece to piece.
std::string PatternBytes(size_t n);

struct DialogRun {
  INT_PTR nResult = 0;
  std::string strName, strSize, strCount;  // the texts the dialog showed
  std::vector<bftest::Script::Asked> boxes;
  std::vector<int> exitCodes;               // what tried to end the program
};

// Runs the main dialog over the image at posixImage until it ends. `command`
// (IDOK: join, 3: check, IDCANCEL) is posted once it shows; `prepare` adds
// answers to the script first; `whileShown` runs on the dialog's thread once
// it shows, before the command. nImageSize is where the trailer starts.
DialogRun RunMainDialog(const std::string& posixImage, int command,
                        const std::function<void(bftest::Script&)>& prepare = nullptr,
                        const std::function<void(HWND)>& whileShown = nullptr, size_t nImageSize = kImageSize);

// Names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& posixDir);

}  // namespace jointest
