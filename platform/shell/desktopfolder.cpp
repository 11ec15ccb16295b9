// The desktop folder object, as far as callers use it: turning a full
// Windows path into an item ID list.
#include <sys/stat.h>

#include <string>

#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"
#include "win/text.h"

// The identifier that QueryInterface answers for the folder interface.
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

bool IsFullDrivePath(const std::string& p) {
  // A drive path is a letter and a colon, then either the end or a separator. "C:", "c:\\x" and
  // "D:/y" pass; "C:x" and UNC names fail.
  if (p.size() < 2 || p[1] != ':' || !((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) return false;
  return p.size() == 2 || p[2] == '\\' || p[2] == '/';
}

std::string Narrow(LPCOLESTR wide, size_t* length) {
  // The wide length is counted up to the NUL and reported even when conversion to UTF-8 yields
  // nothing.
  size_t n = 0;
  while (wide[n]) ++n;
  *length = n;
  if (n == 0) return std::string();
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, (int)n, nullptr, 0, nullptr, nullptr);
  std::string out(bytes > 0 ? (size_t)bytes : 0, '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide, (int)n, &out[0], bytes, nullptr, nullptr);
  return out;
}

// One object for the process, like the allocator: the desktop never goes away.
class DesktopFolder final : public IShellFolder {
public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IShellFolder) {
      *ppv = static_cast<IShellFolder*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // These are the same fixed counts as the allocator's, for a static object.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT ParseDisplayName(HWND, LPBC, LPOLESTR pszDisplayName, ULONG* pchEaten, LPITEMIDLIST* ppidl,
                           ULONG* pdwAttributes) override {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    if (pdwAttributes) *pdwAttributes = 0;
    if (!pszDisplayName) return E_INVALIDARG;
    size_t length = 0;
    const std::string name = Narrow(pszDisplayName, &length);
    // pchEaten gets the whole name's length in wide characters before any check, so a rejected
    // name also reports it.
    if (pchEaten) *pchEaten = (ULONG)length;
    if (!IsFullDrivePath(name)) return E_INVALIDARG;
    // "C:" names the drive's root here, not a current folder on it.
    const std::string full = name.size() == 2 ? name + "\\" : name;
    std::string posix;
    if (!bfwin::WinToPosix(full.c_str(), &posix)) return HRESULT_FROM_WIN32(GetLastError());
    struct stat st;
    // Any stat failure is reported as not found. Only existence is checked, so files and folders
    // are both accepted.
    if (stat(posix.c_str(), &st) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    bfwin::ShellFolder item;
    item.posix = posix;
    *ppidl = bfwin::NewIdList(item);
    // A null ID list from NewIdList is reported as an allocation failure.
    return *ppidl ? S_OK : E_OUTOFMEMORY;
  }
};

DesktopFolder g_desktopFolder;

}  // namespace

HRESULT SHGetDesktopFolder(IShellFolder** ppshf) {
  if (!ppshf) return E_INVALIDARG;
  *ppshf = &g_desktopFolder;
  return S_OK;
}
