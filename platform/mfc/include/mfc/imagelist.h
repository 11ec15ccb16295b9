// CImageList: the framework's owner of an image list handle.
#pragma once

#include "mfc/nullthis.h"
#include "win/ctl_imagelist.h"

class CImageList {
public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  // As in the framework, the list goes with its owner.
  ~CImageList() { DeleteImageList(); }

  HIMAGELIST m_hImageList = nullptr;

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
  }
  BOOL DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
  }
  HIMAGELIST GetSafeHandle() const {
    const CImageList* p = bfmfc::OpaqueThis(this);
    return p ? p->m_hImageList : nullptr;
  }
  operator HIMAGELIST() const { return m_hImageList; }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
};
