// The archive view as a list box (control 3017): one owner-drawn line per entry of
// the shown archive, in archive order, with the entry's icon. Each item's data is the
// entry string of the name list itself ('d' or 'f', then the path), not a copy.
#pragma once

#include <afxwin.h>

#include "ExtensionIcons.h"

class CArchiveListBox : public CListBox {
public:
  enum { kControlId = 3017, kItemHeight = 16 };

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

  // Whether the entry at the caret item is a folder.
  virtual BOOL IsSelectedFolder();
  virtual BOOL IsItemFolder(int nIndex);
  // The entry path without its type character; its length, -1 for no such item.
  virtual int GetItemText(int nIndex, LPTSTR lpszBuffer);
  virtual int GetItemText(int nIndex, CString& rString);

  void SetIconCache(CImageList* pImages, CStringArray* pNames, CStringArray* pRegistered) {
    m_cache.Set(pImages, pNames, pRegistered);
  }
  const ExtensionIconCache& IconCache() const { return m_cache; }
  void AddExtensionIcon(LPCTSTR lpszEntry) { ::AddExtensionIcon(m_cache, lpszEntry); }

  // Adds every entry of the list as an item, with redraw off meanwhile.
  void Fill(CStringList& entries);

private:
  LPCTSTR EntryAt(int nIndex) const;

  ExtensionIconCache m_cache;
};
