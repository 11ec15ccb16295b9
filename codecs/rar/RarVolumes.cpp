#include "RarVolumes.h"

namespace rar {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to the decimal digits [nFirst, nEnd) of s, growing them by a digit when
// they were all nines.
void Increment(std::string& s, size_t nFirst, size_t nEnd) {
  for (size_t i = nEnd; i > nFirst; --i) {
    if (s[i - 1] != '9') {
      ++s[i - 1];
      return;
    }
    s[i - 1] = '0';
  }
  s.insert(nFirst, 1, '1');
}

std::string OldNaming(const std::string& strName, size_t nDot) {
  if (nDot == std::string::npos) return strName + ".r00";
  std::string s = strName;
  size_t nExt = nDot + 1;
  // ".r00" .. ".r99", then ".s00": the letter moves on when the digits run out.
  if (s.size() - nExt == 3 && IsDigit(s[nExt + 1]) && IsDigit(s[nExt + 2])) {
    if (s[nExt + 1] == '9' && s[nExt + 2] == '9') {
      ++s[nExt];
      s[nExt + 1] = s[nExt + 2] = '0';
    } else {
      Increment(s, nExt + 1, nExt + 3);
    }
    return s;
  }
  bool bUpper = s.size() > nExt && s[nExt] >= 'A' && s[nExt] <= 'Z';
  return s.substr(0, nExt) + (bUpper ? "R00" : "r00");
}

}  // namespace

std::vector<std::string> NextVolumeNames(const std::string& strName, bool bNewNaming) {
  size_t nBase = strName.find_last_of("/\\");
  nBase = nBase == std::string::npos ? 0 : nBase + 1;
  size_t nDot = strName.rfind('.');
  if (nDot != std::string::npos && nDot < nBase) nDot = std::string::npos;
  std::vector<std::string> names;
  if (bNewNaming) {
    size_t nEnd = nDot == std::string::npos ? strName.size() : nDot;
    size_t i = nEnd;
    while (i > nBase && !IsDigit(strName[i - 1])) --i;
    if (i > nBase) {
      size_t nLast = i;
      while (i > nBase && IsDigit(strName[i - 1])) --i;
      std::string s = strName;
      Increment(s, i, nLast);
      // A self-extracting first volume (name.part1.exe) goes on in name.part2.rar.
      size_t nDot2 = s.rfind('.');
      if (nDot2 != std::string::npos && nDot2 + 1 >= nBase) {
        std::string ext = s.substr(nDot2 + 1);
        for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (ext == "exe" || ext == "sfx") s = s.substr(0, nDot2 + 1) + "rar";
      }
      names.push_back(s);
    }
  }
  names.push_back(OldNaming(strName, nDot));
  return names;
}

}  // namespace rar
