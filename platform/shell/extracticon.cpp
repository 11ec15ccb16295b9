// ExtractIcon and ExtractIconEx: the icon groups of Windows programs and
// DLLs on disk (read without loading them), .ico files, and for the Windows
// files that programs take their pictures from and Linux has no file for
// (shell32.dll's folders and drives, Notepad...), the layer's own pictures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"
#include "win/peresource.h"
#include "win/resimage.h"
#include "win/sysmetrics.h"

namespace bfwin {
namespace {

const WORD kRtGroupIcon = 14;

// The Windows files with pictures in them, by name (lower case), and the
// picture at each icon index, one letter each (see PictureOf). An icon's
// resource number is its index + 1 unless `id` names the only one.
struct StandIn {
  const char* name;
  const char* pictures;
  WORD id;
};

const StandIn kStandIns[] = {
    // Documents, programs, folders, drives, the computer, the recycle bin,
    // the desktop, in shell32.dll's order.
    {"shell32.dll",
     "ddaforrrhn"
     "nchnnmdmmf"
     "daddammmfd"
     "fbbnkffffk"
     "cmffmmf",
     0},
    {"mshtml.dll", "wwwwwwwwww", 0},
    {"mmsys.cpl", "dddddddddddddddddddd", 0},
    {"mydocs.dll", "f", 0},
    {"occache.dll", "f", 0},
    {"mstask.dll", "f", 100},
    {"webcheck.dll", "w", 0},
    {"iexplore.exe", "w", 0},
    {"msimn.exe", "a", 0},
    {"wab.exe", "a", 0},
    {"regedit.exe", "a", 0},
    {"notepad.exe", "t", 0},
    {"wordpad.exe", "t", 0},
    {"mspaint.exe", "i", 0},
    {"calc.exe", "a", 0},
    {"eudcedit.exe", "a", 0},
    {"mobsync.exe", "a", 0},
    {"cmd.exe", "a", 0},
    {"command.com", "a", 0},
    {"taskmgr.exe", "a", 0},
    {"nslookup.exe", "a", 0},
    // No imaging program stands for kodakimg.exe: it has no icon, so its
    // menu item goes, as on a Windows without it.
};

ShellIcon PictureOf(char c) {
  switch (c) {
    case 'a': return kIconApplication;
    case 'b': return kIconRecycleBin;
    case 'c': return kIconDriveCdrom;
    case 'f': return kIconFolder;
    case 'h': return kIconDriveFixed;
    case 'i': return kIconImage;
    case 'k': return kIconDesktop;
    case 'm': return kIconComputer;
    case 'n': return kIconDriveNetwork;
    case 'o': return kIconFolderOpen;
    case 'r': return kIconDriveRemovable;
    case 't': return kIconText;
    case 'w': return kIconHtml;
    default: return kIconDocument;
  }
}

bool Under(const std::string& posix, const std::string& folder) {
  return !folder.empty() && posix.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Windows' own files live in the Windows folder (the system folder is in
// it) and under Program Files; a missing file anywhere else is just missing.
const StandIn* StandInFor(const std::string& posix) {
  ShellFolder programFiles;
  if (!Under(posix, WindowsFolderPosix()) &&
      !(SUCCEEDED(ResolveSpecialFolder(CSIDL_PROGRAM_FILES, false, &programFiles)) && Under(posix, programFiles.posix)))
    return nullptr;
  const std::string name = shell::Lower(shell::Leaf(posix));
  for (const StandIn& s : kStandIns)
    if (name == s.name) return &s;
  return nullptr;
}

// One file's icons, whatever kind of file it is.
class IconSource {
public:
  explicit IconSource(LPCSTR winPath) {
    if (!winPath || !WinToPosix(winPath, &m_posix)) return;
    int fd = open(m_posix.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      m_standIn = errno == ENOENT || errno == ENOTDIR ? StandInFor(m_posix) : nullptr;
      return;
    }
    char magic[4] = {};
    const bool read4 = read(fd, magic, sizeof magic) == sizeof magic;
    close(fd);
    if (read4 && memcmp(magic, "MZ", 2) == 0) {
      PeResources pe;
      if (pe.Open(m_posix)) m_peCount = pe.Count(kRtGroupIcon);
    } else if (read4 && memcmp(magic, "\0\0\1\0", 4) == 0) {
      m_isIconFile = true;
    }
  }

  UINT Count() const {
    if (m_standIn) return static_cast<UINT>(strlen(m_standIn->pictures));
    return m_isIconFile ? 1 : static_cast<UINT>(m_peCount);
  }

  // Index >= 0, or -n for the icon whose resource number is n.
  HICON Icon(int index, bool small) const {
    const int side = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    if (m_standIn) {
      const int count = static_cast<int>(Count());
      if (index < 0) index = m_standIn->id ? (-index == m_standIn->id ? 0 : -1) : -index - 1;
      return index >= 0 && index < count ? NewShellIcon(PictureOf(m_standIn->pictures[index]), small) : nullptr;
    }
    std::vector<BYTE> ico;
    if (m_isIconFile) {
      if (index != 0 || !ReadFileBytes(&ico)) return nullptr;
    } else if (!m_peCount || !ReadPeIconFile(m_posix, index, &ico)) {
      return nullptr;
    }
    return IconFromIconFile(ico.data(), ico.size(), side, side);
  }

private:
  bool ReadFileBytes(std::vector<BYTE>* out) const {
    const size_t kLimit = 16 << 20;  // far beyond any icon
    int fd = open(m_posix.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    BYTE buf[65536];
    ssize_t n;
    while (out->size() < kLimit && (n = read(fd, buf, sizeof buf)) > 0) out->insert(out->end(), buf, buf + n);
    close(fd);
    return !out->empty();
  }

  std::string m_posix;
  const StandIn* m_standIn = nullptr;
  size_t m_peCount = 0;
  bool m_isIconFile = false;
};

}  // namespace
}  // namespace bfwin

using namespace bfwin;

HICON ExtractIcon(HINSTANCE, LPCSTR lpszExeFileName, UINT nIconIndex) {
  IconSource source(lpszExeFileName);
  if (nIconIndex == static_cast<UINT>(-1)) return reinterpret_cast<HICON>(static_cast<UINT_PTR>(source.Count()));
  return source.Icon(static_cast<int>(nIconIndex), false);
}

UINT ExtractIconEx(LPCSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall, UINT nIcons) {
  IconSource source(lpszFile);
  if (nIconIndex == -1 && !phiconLarge && !phiconSmall) return source.Count();
  // A resource number names one icon, however many are asked for.
  if (nIconIndex < 0) nIcons = std::min<UINT>(nIcons, 1);
  UINT extracted = 0;
  for (UINT i = 0; i < nIcons; ++i) {
    const int index = nIconIndex < 0 ? nIconIndex : nIconIndex + static_cast<int>(i);
    HICON large = phiconLarge ? source.Icon(index, false) : nullptr;
    HICON small = phiconSmall ? source.Icon(index, true) : nullptr;
    if (phiconLarge) phiconLarge[i] = large;
    if (phiconSmall) phiconSmall[i] = small;
    if (large || small) ++extracted;
  }
  return extracted;
}
