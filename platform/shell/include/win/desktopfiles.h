// File lists on the desktop's clipboard: the program's CF_HDROP block and
// "Preferred DropEffect" value as the forms Linux file managers exchange
// (x-special/gnome-copied-files, text/uri-list, plain paths), and back.
// Internal to platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/clipboard_desktop.h"
#include "win/rect.h"

namespace bfwin {

// Files cut or copied: full Windows paths (UTF-8).
struct DesktopFileList {
  std::vector<std::string> winPaths;
  bool cut = false;
};

// The paths of a DROPFILES block (multibyte or wide) as UTF-8, read no
// further than the block goes; false when the bytes are no such block.
bool ParseDropFiles(const uint8_t* block, size_t size, std::vector<std::string>* paths);
// A multibyte DROPFILES block holding the paths.
std::vector<uint8_t> MakeDropFiles(const std::vector<std::string>& paths);
// Files dropped from the desktop, named by POSIX paths: the block of their
// Windows paths (other drives, private-use characters) for a drop at `pt`,
// in the client coordinates of the window that takes it.
std::vector<uint8_t> DropFilesOfPosixPaths(const std::vector<std::string>& posixPaths, POINT pt);

// A POSIX path as a file URI: bytes outside the characters a path keeps
// as they are percent-encoded, so spaces, '%' and any UTF-8 survive.
std::string FileUriOfPosixPath(const std::string& posixPath);
// The POSIX path of a file URI on this machine; false for another scheme,
// another host or a bad escape.
bool PosixPathOfFileUri(const std::string& uri, std::string* posixPath);

// The desktop forms of a list. Paths that name nothing on this machine's
// tree (an unknown drive, a network path) are left out.
std::string GnomeCopiedFilesText(const DesktopFileList& list);  // "copy" or "cut", then one URI a line
std::string UriListText(const DesktopFileList& list);           // one URI a line, each ended by CR LF
std::string PosixPathsText(const DesktopFileList& list);        // POSIX paths, one a line

// Reading them: false when no file of this machine is named. A gnome list
// without its effect line, and every URI list, are taken as copied.
bool ParseGnomeCopiedFiles(const std::string& text, DesktopFileList* list);
bool ParseUriList(const std::string& text, DesktopFileList* list);
// Plain text as some Nautilus versions offer files: a first line
// "x-special/nautilus-clipboard", then the gnome list.
bool ParseNautilusClipboardText(const std::string& text, DesktopFileList* list);

// The program's side: CF_HDROP and "Preferred DropEffect" (1 copy, 2 move)
// among the clipboard's items, and the items for a list.
bool FileListOfClipboard(const std::vector<ClipboardItem>& items, DesktopFileList* list);
std::vector<ClipboardItem> ClipboardItemsOfFileList(const DesktopFileList& list);

}  // namespace bfwin
