// Resources of Windows executables and DLLs on disk, read without loading
// them, for version information and file icons. Every offset and size in
// the file is checked before it is used.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

namespace bfwin {

class PeResources {
public:
  PeResources() = default;
  ~PeResources();
  PeResources(const PeResources&) = delete;
  PeResources& operator=(const PeResources&) = delete;

  // FALSE with the last error when the file cannot be read or is no PE image
  // with resources (ERROR_BAD_EXE_FORMAT, ERROR_RESOURCE_DATA_NOT_FOUND).
  bool Open(const std::string& posixPath);

  // The names of a type, in directory order (named ones first), as
  // ExtractIcon counts icons.
  size_t Count(WORD type);
  // The data of the index-th name, or of the name `id`, in its first language.
  bool ReadByIndex(WORD type, size_t index, std::vector<BYTE>* out);
  bool ReadById(WORD type, WORD id, std::vector<BYTE>* out);

private:
  struct Dir;
  bool ReadAt(uint64_t offset, size_t size, void* out) const;
  bool ReadRsrc(uint32_t rel, size_t size, void* out) const;
  bool ReadDir(uint32_t rel, Dir* dir) const;
  bool FindType(WORD type, Dir* names) const;
  bool ReadLeaf(uint32_t entryData, std::vector<BYTE>* out) const;
  bool RvaToOffset(uint32_t rva, size_t size, uint64_t* offset) const;

  int m_fd = -1;
  uint64_t m_fileSize = 0;
  struct Section {
    uint32_t va, vsize, rawSize, rawPtr;
  };
  std::vector<Section> m_sections;
  uint64_t m_rsrcOffset = 0;  // file offset of the resource directory
  uint32_t m_rsrcLimit = 0;   // bytes of the directory's section from there on
};

// The VS_VERSIONINFO block of a PE file, as stored (UTF-16).
bool ReadPeVersionBlock(const std::string& posixPath, std::vector<BYTE>* out);

// The index-th icon group of a PE file as the bytes of an .ico file; a
// negative index -n names the group by id n, as ExtractIcon has it.
bool ReadPeIconFile(const std::string& posixPath, int index, std::vector<BYTE>* ico);

}  // namespace bfwin
