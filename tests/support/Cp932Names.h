// Names whose code page 932 form holds a second byte that, read alone, is '\\'
// (0x5C: 十, 表, ソ, 能, 予, 構, 申, 噂, 貼), '|' (0x7C: ポ, 竹) or '^' (0x5E: タ): the
// names every byte-wise search for a separator or a batch file's special
// character breaks. Among them a name ending in such a character, one without
// an extension, and folders of such names.
#pragma once

#include <string>
#include <vector>

namespace cp932names {

// File names, UTF-8.
inline const std::vector<std::string>& FileNames() {
  static const std::vector<std::string> names = {
      "五十MB.bin",     "表.txt",        "ソフト.dat", "能力予測.csv", "構成申請.doc",
      "噂の貼り紙.txt", "ポ竹タ.txt",    "データ表",   "ソ",           "十.表",
  };
  return names;
}

// Folder names, UTF-8.
inline const std::vector<std::string>& FolderNames() {
  static const std::vector<std::string> names = {"十", "表示ソ"};
  return names;
}

// Every file name at the top and in each folder, '/' between the levels.
inline std::vector<std::string> Paths() {
  std::vector<std::string> paths = FileNames();
  for (const std::string& folder : FolderNames())
    for (const std::string& name : FileNames()) paths.push_back(folder + "/" + name);
  return paths;
}

}  // namespace cp932names
