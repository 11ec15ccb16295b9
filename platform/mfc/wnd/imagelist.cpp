/*
 * Ties an image list handle to a CImageList that owns it. Attach and Detach keep the permanent map
 * in step, and FromHandle returns the owner from that map or else a temporary wrapper held in the
 * thread state. Create and the destructor both go through DeleteImageList, which detaches before
 * destroying the handle.
 */
#include "afxstate.h"
#include "mfc/imagelist.h"

using namespace bfmfc;

CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandle(HIMAGELIST hImageList) {
  if (!hImageList) return nullptr;
  if (CImageList* p = PermanentImageLists().Lookup(hImageList)) return p;
  return TemporaryFor(State().temps.imageLists, hImageList, [hImageList] {
    auto* p = new CImageList;
    p->m_hImageList = hImageList;
    return p;
  });
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // A null handle, or an object that already holds one, is refused, so a failed ImageList_Create
  // makes Create return FALSE with the map untouched.
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  PermanentImageLists().Add(hImageList, this);
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h) PermanentImageLists().Remove(h, this);
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  DeleteImageList();
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach runs first, so the map never holds a handle that has been destroyed.
  return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(pbmImage->GetSafeHandle()), crMask);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
