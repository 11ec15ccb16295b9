#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <map>
#include <mutex>

#include "win/fdobject.h"
#include "win/file.h"

using namespace bfwin;

namespace {

// Views are handed out at the allocation granularity Windows uses, so offsets
// that worked there work here.
constexpr ULONGLONG kGranularity = 65536;

// A read-only mapping holds its own descriptor, so that the file handle may be
// closed while the mapping lives, as on Windows.
class MappingObject : public KObject {
public:
  MappingObject(int fd, ULONGLONG size) : m_fd(fd), m_size(size) {}
  ~MappingObject() override { ::close(m_fd); }
  int m_fd;
  ULONGLONG m_size;
};

struct Views {
  std::mutex lock;
  std::map<const void*, size_t> lengths;
};

Views& AllViews() {
  static Views* v = new Views;  // outlives static destructors
  return *v;
}

HANDLE FailNull(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

// Only read-only mappings of files are made. A name is accepted but not
// shared: each call maps the file it is given, where Windows would hand a
// second caller of the same name the first caller's file.
HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCSTR) {
  if (hFile == INVALID_HANDLE_VALUE || (flProtect & 0xFF) != PAGE_READONLY) return FailNull(ERROR_INVALID_PARAMETER);
  KRef<FdObject> f = LookupHandleAs<FdObject>(hFile);
  if (!f) return nullptr;
  if (!(f->m_access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA))) return FailNull(ERROR_ACCESS_DENIED);
  struct stat st;
  if (::fstat(f->Fd(), &st) != 0) return FailNull(ErrorFromErrno(errno));
  if (!S_ISREG(st.st_mode)) return FailNull(ERROR_INVALID_HANDLE);
  ULONGLONG want = (static_cast<ULONGLONG>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  ULONGLONG size = want ? want : static_cast<ULONGLONG>(st.st_size);
  if (size == 0) return FailNull(ERROR_FILE_INVALID);  // an empty file cannot be mapped, as on Windows
  if (size > static_cast<ULONGLONG>(st.st_size)) return FailNull(ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow the file
  int fd = ::fcntl(f->Fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return FailNull(ErrorFromErrno(errno));
  SetLastError(NO_ERROR);
  return InsertHandle(new MappingObject(fd, size));
}

// Linux does not stop another program from shortening a mapped file; reading
// a view past the new end then faults, where Windows would have refused the cut.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  KRef<MappingObject> m = LookupHandleAs<MappingObject>(hFileMappingObject);
  if (!m) return nullptr;
  if (dwDesiredAccess & FILE_MAP_WRITE) return FailNull(ERROR_ACCESS_DENIED);
  if (!(dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_COPY))) return FailNull(ERROR_INVALID_PARAMETER);
  ULONGLONG offset = (static_cast<ULONGLONG>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kGranularity) return FailNull(ERROR_MAPPED_ALIGNMENT);
  if (offset >= m->m_size) return FailNull(ERROR_ACCESS_DENIED);
  ULONGLONG length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : m->m_size - offset;
  if (length > m->m_size - offset) return FailNull(ERROR_ACCESS_DENIED);
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, m->m_fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  Views& v = AllViews();
  std::lock_guard<std::mutex> g(v.lock);
  v.lengths[p] = length;
  return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  size_t length;
  {
    Views& v = AllViews();
    std::lock_guard<std::mutex> g(v.lock);
    auto it = v.lengths.find(lpBaseAddress);
    if (it == v.lengths.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = it->second;
    v.lengths.erase(it);
  }
  ::munmap(const_cast<void*>(lpBaseAddress), length);
  return TRUE;
}

BOOL VirtualUnlock(LPVOID lpAddress, SIZE_T dwSize) {
  const long nPage = ::sysconf(_SC_PAGESIZE);
  const uintptr_t start = reinterpret_cast<uintptr_t>(lpAddress) & ~static_cast<uintptr_t>(nPage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(lpAddress) + dwSize;
  Views& v = AllViews();
  std::lock_guard<std::mutex> g(v.lock);
  auto it = v.lengths.upper_bound(lpAddress);
  if (dwSize > 0 && it != v.lengths.begin()) {
    --it;
    const uintptr_t base = reinterpret_cast<uintptr_t>(it->first);
    // A read-only private view never holds a changed page, so dropping loses nothing.
    if (start >= base && end <= base + it->second) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
  SetLastError(ERROR_NOT_LOCKED);
  return FALSE;
}
