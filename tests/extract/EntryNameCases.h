// Entry names ('/' between levels) that Windows would not take but this system does,
// and names beyond this system's own limits (255 bytes a level, 4,095 a path): every
// reader writes the first whole, under the very name, and refuses the second by name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace namecases {

struct NameCase {
  std::string name;
  bool bWritten;  // else refused, named in the log
};

// nLongest: the longest name the format can hold; longer cases are left out.
inline std::vector<NameCase> Cases(size_t nLongest = std::string::npos) {
  std::string deep;  // what "zip -r" makes of a tree 131 folders deep
  for (int i = 0; i < 131; ++i) deep += "d/";
  std::string longPath, midPath;
  for (int i = 0; i < 17; ++i) longPath += std::string(250, 'p') + "/";
  for (int i = 0; i < 6; ++i) midPath += std::string(250, 'o') + "/";
  std::vector<NameCase> cases = {
      {deep + "leaf.txt", true},
      {std::string(255, 'n'), true},
      {midPath + "x.txt", true},  // 1,511 bytes: past what fixed name buffers of 1,024 hold
      // As archivers write characters their code page lacks, and others Windows refuses.
      {"q?/a*b|c<d>e\"f?.txt", true},
      {"ab:c.txt", true},  // a colon that names no drive
      {"a:b.txt", true},   // nor one behind a single letter: no drive's root follows
      // Bytes neither UTF-8 nor code page 932 (Latin-1 names) are written as they are.
      {"caf\xE9.txt", true},
      {"d\xA0/x.txt", true},
      // The bytes 0x80-0x9F too, which stand in below U+F0A0 while the name is read:
      // one that starts no character, a lead byte before no trail byte, a folder's.
      {"x\x80y\x9F.txt", true},
      {"z\x80/in.txt", true},
      {std::string(256, 'm'), false},
      {"dir/" + std::string(256, 'm') + "/x.txt", false},
      {longPath + "x.txt", false},
  };
  std::erase_if(cases, [&](const NameCase& c) { return c.name.size() > nLongest; });
  return cases;
}

// Each case's data is its number. folderPosix: the run's destination; cSeparator:
// what stands between the levels in the reader's log.
inline void Expect(const std::string& folderPosix, const std::string& log, char cSeparator,
                   size_t nLongest = std::string::npos) {
  const std::vector<NameCase> cases = Cases(nLongest);
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string logged = cases[i].name;
    for (char& c : logged)
      if (c == '/') c = cSeparator;
    const bool bLogged = log.find("[ﾊﾟｽが長すぎます]->" + logged + "\r\n") != std::string::npos;
    if (cases[i].bWritten) {
      EXPECT_EQ(bftest::ReadFileBytes(folderPosix + "/" + cases[i].name), std::to_string(i)) << cases[i].name << log;
      EXPECT_FALSE(bLogged) << cases[i].name;
    } else {
      EXPECT_TRUE(bLogged) << cases[i].name << "\n" << log;
    }
  }
  // Nothing was written under a cut name.
  EXPECT_FALSE(std::filesystem::exists(folderPosix + "/" + std::string(255, 'm')));
}

}  // namespace namecases
