// The fuzz input as a file, for readers that open archives by name: written into a
// private folder made once for the process, and removed again after each input; the
// folder goes when the process exits, so that a long run leaves nothing in /tmp.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzfile {

class CInputFile {
public:
  // lpszFolderTemplate ends in "XXXXXX" (mkdtemp's form); the file is named "input"
  // followed by lpszSuffix. Path() is "" when it could not be written.
  CInputFile(const char* lpszFolderTemplate, const char* lpszSuffix, const uint8_t* data, size_t size) {
    const std::string& folder = Folder(lpszFolderTemplate);
    if (folder.empty()) return;
    const std::string path = folder + "/input" + lpszSuffix;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    const bool bWritten = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) == 0 && bWritten) m_path = path;
    else unlink(path.c_str());
  }
  ~CInputFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  const std::string& Path() const { return m_path; }

private:
  // Never destroyed: the exit handler that removes it runs after static destructors.
  static const std::string& Folder(const char* lpszTemplate) {
    static const std::string* const folder = [&] {
      std::string* name = new std::string(lpszTemplate);
      if (!mkdtemp(&(*name)[0])) name->clear();
      else std::atexit([] { rmdir(Folder("").c_str()); });
      return name;
    }();
    return *folder;
  }

  std::string m_path;
};

}  // namespace fuzzfile
