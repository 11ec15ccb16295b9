// The shell link object: IShellLink and IPersistFile over a Windows
// shortcut or a .desktop entry, loaded read-only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"

namespace bfwin {
namespace {

// Real shortcuts and entries are a few kilobytes; anything far larger is not one.
const size_t kMaxLinkFile = 1 << 20;

// Cut at a character boundary, as every string getter of the layer does.
void CopyOut(const std::string& text, LPSTR buffer, int cch) { shell::CopyCut(text, buffer, (size_t)cch); }

// Returns everything before the last backslash or slash, so "C:\a\b.lnk" gives "C:\a" and a bare
// "b.lnk" gives an empty string. LoadLinkFile passes this folder to ParseShellLink.
std::string FolderOf(const std::string& winPath) {
  size_t slash = winPath.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : winPath.substr(0, slash);
}

// Both interfaces share one reference count and one loaded target. Calls are meant to go Load
// first, then the getters; before a Load, every getter reports empty strings.
class ShellLink final : public IShellLinkA, public IPersistFile {
public:
  // IUnknown, reached through either interface.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // IUnknown is always answered with the IShellLinkA pointer, so two IUnknown queries on the
    // same object give equal pointers.
    if (riid == IID_IUnknown || riid == IID_IShellLinkA)
      *ppv = static_cast<IShellLinkA*>(this);
    else if (riid == IID_IPersistFile)
      *ppv = static_cast<IPersistFile*>(this);
    else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    // Each successful query hands the caller a reference that it must Release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The decremented value is kept in a local because the object may be deleted on the next line.
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // IPersistFile
  HRESULT Load(LPCOLESTR pszFileName, DWORD) override {
    if (!pszFileName) return E_POINTER;
    // The first call, with no buffer, measures the UTF-8 length including the terminator, because
    // the input length is -1.
    int n = WideCharToMultiByte(CP_UTF8, 0, pszFileName, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return E_INVALIDARG;
    std::string path((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, pszFileName, -1, path.data(), n, nullptr, nullptr);
    // Drops the terminator counted in n.
    path.resize(strlen(path.c_str()));
    // Parsing goes into a local, so a failed Load leaves the earlier target and m_loaded as they
    // were.
    LinkTarget target;
    if (!LoadLinkFile(path, &target)) return E_FAIL;
    m_target = target;
    m_loaded = true;
    return S_OK;
  }

  // IShellLinkA
  HRESULT GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATA* pfd, DWORD fFlags) override {
    if (!pszFile || cch <= 0) return E_INVALIDARG;
    // The UNC path is taken when asked for and present, or whenever the plain path is empty. For
    // example, an empty path with uncPath "\\srv\x" gives the UNC path even without the flag.
    const std::string& path = ((fFlags & SLGP_UNCPRIORITY) && !m_target.uncPath.empty()) || m_target.path.empty()
                                  ? m_target.uncPath
                                  : m_target.path;
    CopyOut(path, pszFile, cch);
    if (pfd) {
      // The find data is zeroed first, so a link without a path yields all zeros; nFileSizeHigh
      // always stays zero.
      memset(pfd, 0, sizeof *pfd);
      if (!path.empty()) {
        pfd->dwFileAttributes = m_target.attributes;
        pfd->ftCreationTime = m_target.creation;
        pfd->ftLastAccessTime = m_target.access;
        pfd->ftLastWriteTime = m_target.write;
        pfd->nFileSizeLow = m_target.size;
        // Only the last component goes to cFileName, e.g. "C:\a\b.exe" gives "b.exe".
        size_t slash = path.find_last_of("\\/");
        CopyOut(slash == std::string::npos ? path : path.substr(slash + 1), pfd->cFileName, sizeof pfd->cFileName);
      }
    }
    // S_FALSE means there is no path, and the buffer then holds an empty string.
    return path.empty() ? S_FALSE : S_OK;
  }
  HRESULT GetArguments(LPSTR pszArgs, int cch) override { return Give(m_target.arguments, pszArgs, cch); }
  HRESULT GetWorkingDirectory(LPSTR pszDir, int cch) override { return Give(m_target.workingDir, pszDir, cch); }
  HRESULT GetIconLocation(LPSTR pszIconPath, int cch, int* piIcon) override {
    if (!piIcon) return E_INVALIDARG;
    *piIcon = m_target.iconIndex;
    return Give(m_target.iconPath, pszIconPath, cch);
  }
  HRESULT Resolve(HWND, DWORD) override {
    // Nothing is searched for here. Success needs only a completed Load that produced some path.
    return m_loaded && !(m_target.path.empty() && m_target.uncPath.empty()) ? S_OK : E_FAIL;
  }

private:
  ~ShellLink() = default;

  // Rejects a null buffer or a count of zero or less. A truncated copy still returns S_OK.
  static HRESULT Give(const std::string& text, LPSTR buffer, int cch) {
    if (!buffer || cch <= 0) return E_INVALIDARG;
    CopyOut(text, buffer, cch);
    return S_OK;
  }

  // Starts at one for the creator's reference, which CreateShellLink gives up.
  std::atomic<ULONG> m_refs{1};
  bool m_loaded = false;
  LinkTarget m_target;
};

}  // namespace

bool LoadLinkFile(const std::string& winPath, LinkTarget* out) {
  std::string posix;
  if (!WinToPosix(winPath.c_str(), &posix)) return false;
  // O_NONBLOCK: a FIFO planted under a link's name must not hang the caller.
  int fd = open(posix.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  std::string bytes;
  // Only regular files up to kMaxLinkFile are read. Directories, devices, FIFOs and oversized
  // files fail.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size <= kMaxLinkFile) {
    bytes.resize((size_t)st.st_size);
    size_t got = 0;
    ssize_t n;
    while (got < bytes.size() && (n = read(fd, bytes.data() + got, bytes.size() - got)) > 0) got += (size_t)n;
    bytes.resize(got);
  } else {
    close(fd);
    return false;
  }
  close(fd);
  // Files starting with these four bytes go to the shell link parser; anything else is read as a
  // desktop entry.
  if (bytes.size() >= 4 && memcmp(bytes.data(), "L\0\0\0", 4) == 0)
    return ParseShellLink(bytes.data(), bytes.size(), FolderOf(winPath), out);
  return ParseDesktopEntry(bytes, out);
}

HRESULT CreateShellLink(REFIID riid, void** ppv) {
  ShellLink* link = new ShellLink;
  // If the query fails, this Release drops the only reference and frees the object.
  HRESULT hr = link->QueryInterface(riid, ppv);
  link->Release();
  return hr;
}

}  // namespace bfwin
