// The archive view as a report list (control 3010): name, size, stored size and date
// columns, one row per entry of the shown archive.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "ExtensionIcons.h"

struct ArchiveEntrySet;

class CArchiveListCtrl : public CListCtrl {
public:
  enum { kControlId = 3010 };

  // The columns, full-row selection and the cache's images.
  void SetupColumns();
  void SetIconCache(CImageList* pImages, CStringArray* pNames, CStringArray* pRegistered) {
    m_cache.Set(pImages, pNames, pRegistered);
  }
  const ExtensionIconCache& IconCache() const { return m_cache; }
  void AddExtensionIcon(LPCTSTR lpszEntry) { ::AddExtensionIcon(m_cache, lpszEntry); }

  // One row per entry of the name list, its fields from the record.
  void Fill(CStringList& entries, const ArchiveEntrySet& set);

  // The "更新日" text of entry i by the record's kind.
  static CString DateText(const ArchiveEntrySet& set, int nIndex);

private:
  ExtensionIconCache m_cache;
};
