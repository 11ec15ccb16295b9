// The formats the compress dialogs offer, in the two orders the settings use:
// the file order of [Compress] (1-15: ZIP, LZH, CAB, TGZ, TBZ, TAR, GZ, BZ2, RAR,
// GCA, 7z, Base64, UUE, XXE, BinHex) and the folder order of [FolderCompress]
// and [ItemCompress] (1-9: the same without GZ, BZ2 and the four encodings).
#pragma once

#include <afx.h>

class CAppSettings;
class CComboBox;

#include "JobCodes.h"

enum { FILE_FORMAT_COUNT = kFormatBinHex, FOLDER_FORMAT_COUNT = kFolderFormatCount };

class CCompressFormats {
public:
  // nCount is FILE_FORMAT_COUNT or FOLDER_FORMAT_COUNT; types outside 1..nCount
  // give empty texts.
  CCompressFormats(const CAppSettings& settings, int nCount);

  int Count() const { return m_nCount; }
  BOOL IsValid(int nType) const { return nType >= 1 && nType <= m_nCount; }
  // The format list's entry, "(未設定)" where its archiver is not configured.
  CString Label(int nType) const;
  // ".zip", ".tar.gz"...; the 7z entry writes ".7z" in 7z mode 1, else ".zip".
  CString Extension(int nType) const;
  // The tag of the tool menu's compress captions: "ZIP", "ZIP<7z>", "B64"...
  CString MenuTag(int nType) const;
  // Empties the combo box, inserts every entry and selects nType.
  void Fill(CComboBox& combo, int nType) const;

private:
  // The file-order type of a type of this list.
  int FileType(int nType) const;

  const CAppSettings& m_settings;
  int m_nCount;
};

// Renames the entry at nPosition of the main menu's tool menu "ﾂｰﾙ(&T)"; nothing
// happens while there is no main window or the menu has no such entry.
void SetToolMenuCaption(int nPosition, const CString& strCaption);
// The main window shows two panes (it has their lists): its tool menu then has
// the two-pane compress entry where the file compress entry stands in one pane.
BOOL MainWindowShowsTwoPanes();

// The folder that "same folder" means for a folder compressed whole: the folder
// holding the current folder (with its backslash), or for a root, which has none,
// the root itself.
CString FolderCompressSameFolder(const CString& strCurrent);
