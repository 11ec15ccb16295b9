// The owner-drawn lists of the filer: the folder list and the file list of the
// one-pane filer and the two panes of the two-pane filer. Each list box keeps
// its own copy of every item's text, in the order of the item list it shows
// (the panes part's m_folderItems and m_fileItems, each pane's m_items), so a repaint in the middle of a re-sort never reads text that was freed.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

// A list box that draws file names with the icons of their extensions, from
// the icon cache by extension that the file list, both panes and the archive
// views share: image 0 the generic file, image 1 the folder, then one image per
// extension, at the same position as the extension in m_iconNames ("", "",
// then ".ext" lower-cased); m_registeredExts lists the extensions the desktop
// knows a type for.
class CIconCacheListBox : public CListBox {
public:
  void SetIconCache(CImageList* pFileTypeIcons, CStringArray* pIconNames, CStringArray* pRegisteredExts);
  // The image of the name's extension; 0, the generic file, when it has none.
  int GetIconIndex(LPCTSTR lpszName) const;
  // Asks the shell once for the icon of a registered extension not yet cached.
  void AddExtensionIcon(LPCTSTR lpszName);
  // From the last '.' of the name, lower-cased; empty without one.
  static CString LowerExtension(LPCTSTR lpszName);

protected:
  // One item: icon at the left edge, text 20 pixels in and 2 down.
  void DrawNameItem(LPDRAWITEMSTRUCT pDis, LPCTSTR lpszText, int nImage, BOOL bDimmed);

  CImageList* m_fileTypeIcons = NULL;
  CStringArray* m_iconNames = NULL;
  CStringArray* m_registeredExts = NULL;
};

// Control 3016: the drive, the ancestors and the current folder, indented by
// level, then the subfolders of the current folder. An item is "%05do%s" (an
// open level) or "%05dc%s" (a subfolder); the name starts at position 6.
class CFolderListBox : public CListBox {
public:
  void SetFolderIcons(CImageList* pFolderIcons) { m_pFolderIcons = pFolderIcons; }
  // The folder name of item nIndex.
  void GetItemText(int nIndex, CString& strText) const;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

private:
  CImageList* m_pFolderIcons = NULL;  // closed, open
};

// Control 3015: the files of the current folder that pass the filters.
class CIconListBox : public CIconCacheListBox {
public:
  void GetItemText(int nIndex, CString& strText) const;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};

// Controls 3013 and 3014: one folder of the two-pane filer. An item is "d.."
// (the parent), "d" + a folder name or "f" + a file name.
class CPaneListBox : public CIconCacheListBox {
public:
  BOOL IsActive() const { return m_bActive; }
  void SetActive(BOOL bActive);
  void SetDimmed(BOOL bDimmed);
  void SetSelectionMade(BOOL bMade) { m_bSelectionMade = static_cast<BYTE>(bMade != FALSE); }
  BOOL HasSelectionMade() const { return m_bSelectionMade; }
  BOOL IsItemFolder(int nIndex) const;
  BOOL IsCurSelFolder() const { return IsItemFolder(GetCaretIndex()); }
  BOOL IsItemParent(int nIndex) const;
  // The item without its kind character.
  void GetItemName(int nIndex, CString& strName) const;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

private:
  BYTE m_bActive = 0;
  BYTE m_bDimmed = 0;
  BYTE m_bSelectionMade = 0;
};
