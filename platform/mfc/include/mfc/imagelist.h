// CImageList: the framework's owner of an image list handle. An owning
// object (Create, Attach) is found again by FromHandle; any other handle
// gets a temporary wrapper that never destroys the list.
#pragma once

#include "mfc/nullthis.h"
#include "win/ctl_imagelist.h"

class CBitmap;
class CDC;

class CImageList {
public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  // As in the framework, the list goes with its owner.
  ~CImageList();

  HIMAGELIST m_hImageList = nullptr;

  HIMAGELIST GetSafeHandle() const {
    const CImageList* p = bfmfc::OpaqueThis(this);
    return p ? p->m_hImageList : nullptr;
  }
  operator HIMAGELIST() const { return m_hImageList; }

  static CImageList* FromHandle(HIMAGELIST hImageList);
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  // An existing list of the object is destroyed first.
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL DeleteImageList();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  // The index of the new image, or -1. The icon stays the caller's.
  int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
  // As many images as the bitmap's width holds; crMask becomes transparent.
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
  // -1 removes every image.
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  // A new icon, which the caller destroys.
  HICON ExtractIcon(int nImage) { return ImageList_ExtractIcon(nullptr, m_hImageList, nImage); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
};
