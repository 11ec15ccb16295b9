// Files cut or copied to the clipboard in the shell's form (a CF_HDROP list
// and the "Preferred DropEffect" value), and pasted from it into a folder.
// Other file managers see and give the same lists through the platform.
#pragma once

#include <afx.h>

class CFileClipboard {
public:
  // Puts strFolder + each name on the clipboard, to be moved (bCut) or
  // copied by the paste. 0; -1 when the clipboard could not be set.
  int SetFiles(CString strFolder, const CString* pNames, int nCount, BOOL bCut);
  // Copies or moves the clipboard's files into the folder, as their effect
  // says. 1 when the shell operation failed, else 0 (also after a message).
  int Paste(CString strDestination);
};
