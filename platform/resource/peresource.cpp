/*
 * Reads resources straight from a PE executable on disk using bounded pread calls. Open checks the
 * DOS and PE headers, records the section table and finds where the resource section lies in the
 * file. Lookups walk the three-level tree of type, name and language: FindType reaches a type's
 * name directory, ReadById or ReadByIndex picks a name entry, and ReadLeaf takes the first
 * language and maps its data RVA to a file offset through the sections. Every lookup reads through
 * the file, offsets and limits that Open sets, so Open must succeed first. ReadPeVersionBlock and
 * ReadPeIconFile each open their own PeResources, and the latter rebuilds an .ico file from an
 * icon group and its RT_ICON images.
 */
#include "win/peresource.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/resource.h"

namespace bfwin {

namespace {

constexpr WORD kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16;
// Far above any real resource; a bigger claim means a damaged file.
constexpr uint32_t kMaxResourceSize = 64u << 20;
// Cap on the named plus numbered entries counted in one directory.
constexpr uint32_t kMaxDirEntries = 65536;
// The images of one icon group together; a real group holds a few megabytes at most.
constexpr size_t kMaxIconFileSize = 16u << 20;

uint32_t Le16(const BYTE* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

struct PeResources::Dir {
  uint32_t entriesRel = 0;  // offset of the first entry within the resource section
  uint32_t count = 0;       // named entries first, then numbered ones
};

// Closes the descriptor Open obtained, if there is one.
PeResources::~PeResources() {
  if (m_fd >= 0) close(m_fd);
}

// The range check compares size with what remains past offset, so it cannot overflow. The loop
// continues because pread may return fewer bytes than asked, and a zero or negative return fails
// the read.
bool PeResources::ReadAt(uint64_t offset, size_t size, void* out) const {
  if (offset > m_fileSize || size > m_fileSize - offset) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(m_fd, static_cast<BYTE*>(out) + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Offsets are relative to the start of the resource directory and bounded by m_rsrcLimit, so no
// tree entry can reach past the resource section's bytes in the file.
bool PeResources::ReadRsrc(uint32_t rel, size_t size, void* out) const {
  if (rel > m_rsrcLimit || size > m_rsrcLimit - rel) return false;
  return ReadAt(m_rsrcOffset + rel, size, out);
}

// Finds the section whose virtual span, the larger of its virtual and raw sizes, contains rva, and
// then requires the data to lie in the raw part. For example, va 0x3000, rawSize 0x200 and rawPtr
// 0x1000 map rva 0x3010 with size 0x20 to offset 0x1010.
bool PeResources::RvaToOffset(uint32_t rva, size_t size, uint64_t* offset) const {
  for (const Section& s : m_sections) {
    uint32_t span = std::max(s.vsize, s.rawSize);
    if (rva < s.va || rva - s.va >= span) continue;
    uint32_t into = rva - s.va;
    if (into > s.rawSize || size > s.rawSize - into) return false;  // not backed by the file
    *offset = static_cast<uint64_t>(s.rawPtr) + into;
    // The first containing section decides: if it lies past the end of the file, the lookup fails
    // without trying later sections.
    return *offset + size <= m_fileSize;
  }
  return false;
}

bool PeResources::Open(const std::string& posixPath) {
  m_fd = open(posixPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) return FailFromErrno();
  struct stat st;
  if (fstat(m_fd, &st) != 0) return FailFromErrno();
  // Directories and devices are refused as not executable.
  if (!S_ISREG(st.st_mode)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  m_fileSize = static_cast<uint64_t>(st.st_size);

  BYTE dos[64], pe[24];
  // The file must start with MZ. The 32-bit value at 0x3C is the offset of the PE signature, which
  // is followed by the 20-byte file header.
  if (!ReadAt(0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z' || !ReadAt(Le32(dos + 0x3C), sizeof pe, pe) ||
      pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  uint64_t peAt = Le32(dos + 0x3C);
  // Within the signature and file header, offset 6 holds the section count and offset 20 the
  // optional header size.
  uint32_t sectionCount = Le16(pe + 6), optSize = Le16(pe + 20);
  std::vector<BYTE> opt(optSize);
  // More than 96 sections is taken as a damaged file. The optional header starts right after the
  // 24 bytes just read.
  if (sectionCount > 96 || optSize < 2 || !ReadAt(peAt + 24, optSize, opt.data())) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  uint32_t magic = Le16(opt.data());
  // 0x10b and 0x20b are the PE32 and PE32+ optional-header magics. PE32+ places the directory
  // count at 108 instead of 92, with the data directories right after it.
  size_t countAt = magic == 0x20b ? 108 : 92, dirsAt = countAt + 4;
  if ((magic != 0x10b && magic != 0x20b) || optSize < dirsAt) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  uint32_t dirCount = Le32(opt.data() + countAt);
  // The resource table is data directory 2, each directory being 8 bytes of RVA then size, so at
  // least three directories must be present.
  if (dirCount < 3 || optSize < dirsAt + 3 * 8) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  // Only the RVA is taken; the directory's size field is never read.
  uint32_t rsrcRva = Le32(opt.data() + dirsAt + 16);

  // The 40-byte section headers follow the optional header.
  std::vector<BYTE> table(40 * static_cast<size_t>(sectionCount));
  if (!ReadAt(peAt + 24 + optSize, table.size(), table.data())) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const BYTE* s = table.data() + 40 * i;
    // Each header gives the virtual address, virtual size, raw size and raw file pointer at
    // offsets 12, 8, 16 and 20.
    m_sections.push_back(Section{Le32(s + 12), Le32(s + 8), Le32(s + 16), Le32(s + 20)});
  }
  // The directory may be bigger than the size the header claims; its section bounds it.
  for (const Section& s : m_sections) {
    // A zero RVA means there are no resources. The RVA must fall in the section's raw data, not
    // just its virtual span.
    if (rsrcRva == 0 || rsrcRva < s.va || rsrcRva - s.va >= s.rawSize) continue;
    m_rsrcOffset = static_cast<uint64_t>(s.rawPtr) + (rsrcRva - s.va);
    m_rsrcLimit = s.rawSize - (rsrcRva - s.va);
    // A resource section starting past the end of the file ends the search with
    // ERROR_RESOURCE_DATA_NOT_FOUND.
    if (m_rsrcOffset > m_fileSize) break;
    // The limit is clipped to the bytes actually present in the file.
    m_rsrcLimit = static_cast<uint32_t>(std::min<uint64_t>(m_rsrcLimit, m_fileSize - m_rsrcOffset));
    return true;
  }
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return false;
}

// A directory header is 16 bytes, and the named and numbered counts at offsets 12 and 14 are added
// together. The check ensures every 8-byte entry lies inside the section, so callers can read
// count * 8 bytes.
bool PeResources::ReadDir(uint32_t rel, Dir* dir) const {
  BYTE head[16];
  if (!ReadRsrc(rel, sizeof head, head)) return false;
  dir->entriesRel = rel + 16;
  dir->count = Le16(head + 12) + Le16(head + 14);
  return dir->count <= kMaxDirEntries && dir->entriesRel <= m_rsrcLimit &&
         dir->count <= (m_rsrcLimit - dir->entriesRel) / 8;
}

bool PeResources::FindType(WORD type, Dir* names) const {
  Dir root;
  if (!ReadDir(0, &root)) return false;
  std::vector<BYTE> entries(8 * static_cast<size_t>(root.count));
  if (!ReadRsrc(root.entriesRel, entries.size(), entries.data())) return false;
  for (uint32_t i = 0; i < root.count; ++i) {
    uint32_t name = Le32(&entries[8 * i]), data = Le32(&entries[8 * i + 4]);
    // Only numbered types whose entry points to a subdirectory (high bit set) match. String-named
    // types are skipped, and the first match is used.
    if ((name & 0x80000000u) || name != type || !(data & 0x80000000u)) continue;
    uint32_t sub = data & 0x7FFFFFFFu;
    return sub != 0 && ReadDir(sub, names);
  }
  return false;
}

// entryData: the name entry's pointer to its language directory.
bool PeResources::ReadLeaf(uint32_t entryData, std::vector<BYTE>* out) const {
  // A name entry must point to a language directory, not straight to data.
  if (!(entryData & 0x80000000u)) return false;
  Dir langs;
  BYTE first[8], leaf[16];
  // Only the first language entry is read; any others are ignored.
  if (!ReadDir(entryData & 0x7FFFFFFFu, &langs) || langs.count == 0 ||
      !ReadRsrc(langs.entriesRel, sizeof first, first))
    return false;
  uint32_t dataRel = Le32(first + 4);
  if (dataRel & 0x80000000u) return false;  // a fourth level: not a valid tree
  if (!ReadRsrc(dataRel, sizeof leaf, leaf)) return false;
  // The data entry's RVA is relative to the image, not to the resource section, so it goes through
  // RvaToOffset rather than ReadRsrc.
  uint32_t rva = Le32(leaf), size = Le32(leaf + 4);
  uint64_t offset;
  if (size > kMaxResourceSize || !RvaToOffset(rva, size, &offset)) return false;
  out->resize(size);
  return ReadAt(offset, size, out->data());
}

// Returns zero when the type is absent or its directory cannot be read.
size_t PeResources::Count(WORD type) {
  Dir names;
  return FindType(type, &names) ? names.count : 0;
}

// index counts named entries before numbered ones, in directory order. Every failure here reports
// ERROR_RESOURCE_TYPE_NOT_FOUND.
bool PeResources::ReadByIndex(WORD type, size_t index, std::vector<BYTE>* out) {
  Dir names;
  BYTE entry[8];
  if (!FindType(type, &names) || index >= names.count ||
      !ReadRsrc(names.entriesRel + static_cast<uint32_t>(8 * index), sizeof entry, entry) ||
      !ReadLeaf(Le32(entry + 4), out)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  return true;
}

// A named entry's first word has the high bit set and so never equals a 16-bit id, which means
// only numbered entries match. A found id whose leaf fails returns false without setting an error
// here.
bool PeResources::ReadById(WORD type, WORD id, std::vector<BYTE>* out) {
  Dir names;
  if (FindType(type, &names)) {
    std::vector<BYTE> entries(8 * static_cast<size_t>(names.count));
    if (ReadRsrc(names.entriesRel, entries.size(), entries.data())) {
      for (uint32_t i = 0; i < names.count; ++i) {
        if (Le32(&entries[8 * i]) == id) return ReadLeaf(Le32(&entries[8 * i + 4]), out);
      }
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return false;
}

// Reads the first RT_VERSION resource, whatever its id.
bool ReadPeVersionBlock(const std::string& posixPath, std::vector<BYTE>* out) {
  PeResources pe;
  return pe.Open(posixPath) && pe.ReadByIndex(kRtVersion, 0, out);
}

// A non-negative index picks a group by position, and a negative one picks it by id: -101 reads
// group 101.
bool ReadPeIconFile(const std::string& posixPath, int index, std::vector<BYTE>* ico) {
  PeResources pe;
  std::vector<BYTE> group;
  if (!pe.Open(posixPath)) return false;
  bool found = index >= 0 ? pe.ReadByIndex(kRtGroupIcon, static_cast<size_t>(index), &group)
                          : pe.ReadById(kRtGroupIcon, static_cast<WORD>(-index), &group);
  if (!found) return false;
  // The group lists its images (14 bytes each, ending in the RT_ICON id);
  // an .ico file lists them with 16 bytes (ending in the file offset).
  if (group.size() < 6 || Le16(&group[2]) != 1) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // The claimed count is clipped to what the data holds: a 50-byte group claiming 5 entries yields
  // (50 - 6) / 14 = 3.
  size_t count = std::min<size_t>(Le16(&group[4]), (group.size() - 6) / 14);
  std::vector<std::vector<BYTE>> images;
  std::vector<const BYTE*> dirEntries;
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* e = &group[6 + 14 * i];
    std::vector<BYTE> image;
    // Missing or empty images are skipped, so the .ico may list fewer images than the group.
    if (!pe.ReadById(kRtIcon, static_cast<WORD>(Le16(e + 12)), &image) || image.empty()) continue;
    // A group may name one big image over and over; the images kept stay within the bound.
    if (image.size() > kMaxIconFileSize - total) break;
    total += image.size();
    images.push_back(std::move(image));
    dirEntries.push_back(e);
  }
  if (images.empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  // The .ico header is reserved 0, type 1, then the 16-bit image count, low byte first.
  ico->assign({0, 0, 1, 0, static_cast<BYTE>(images.size()), static_cast<BYTE>(images.size() >> 8)});
  // Images follow the 6-byte header and the 16-byte entries: with 2 images, the first starts at 6
  // + 32 = 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    uint32_t size = static_cast<uint32_t>(images[i].size());
    ico->insert(ico->end(), dirEntries[i], dirEntries[i] + 8);  // size, colours, planes, bit count
    for (uint32_t v : {size, offset})
      for (int b = 0; b < 4; ++b) ico->push_back(static_cast<BYTE>(v >> (8 * b)));
    offset += size;
  }
  for (const std::vector<BYTE>& image : images) ico->insert(ico->end(), image.begin(), image.end());
  return true;
}

}  // namespace bfwin
