// A data file read whole into memory: from the file system, or, where the file is
// missing there, from an archive that stands in for one of its folders
// ("<folder>.dat" or "<folder>.gca", tried from the file's own folder upwards).
// The program's readers do not use it; it is the GCA library's face for programs
// that keep their data files packed.
#pragma once

#include <afx.h>

#include <cstdint>
#include <vector>

class GcaFileStream {
public:
  // The whole file into memory; an archive standing in for it when the file cannot
  // be opened.
  BOOL ReadAll(LPCTSTR lpszPath);
  // The entry named as the path's last component, from the first archive found in
  // place of the path's folders.
  BOOL OpenFromArchive(LPCTSTR lpszPath);

  const std::vector<uint8_t>& Data() const { return m_data; }
  ULONGLONG GetSize() const { return m_data.size(); }
  void Free() { std::vector<uint8_t>().swap(m_data); }

private:
  std::vector<uint8_t> m_data;
};
