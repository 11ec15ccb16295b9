/*
 * Wrappers for GDI objects and device contexts. FromHandle returns the permanent wrapper that
 * Attach registered for a handle; otherwise it returns a temporary one kept in the thread state.
 * Detach unregisters a handle without freeing it, and DeleteObject detaches and then frees it.
 * Device contexts have no permanent map, so their FromHandle always gives a temporary wrapper. The
 * paint, client and window DC classes take their DC in the constructor and give it back in the
 * destructor. SelectObject wraps the object that was selected before, so it can be put back.
 */
#include "afxstate.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

using namespace bfmfc;

namespace {

// A temporary wrapper of the object's own class, so that the pointer
// FromHandle hands out really is a CPen, a CBrush...
CGdiObject* NewWrapperFor(HGDIOBJ h) {
  // Types not listed, such as a DC or a metafile, get a plain CGdiObject.
  switch (::GetObjectType(h)) {
    case OBJ_PEN:
      return new CPen;
    case OBJ_BRUSH:
      return new CBrush;
    case OBJ_FONT:
      return new CFont;
    case OBJ_BITMAP:
      return new CBitmap;
    case OBJ_PAL:
      return new CPalette;
    case OBJ_REGION:
      return new CRgn;
    default:
      return new CGdiObject;
  }
}

}  // namespace

// The destructor frees the handle the wrapper holds, so an attached handle lives only as long as
// its object.
CGdiObject::~CGdiObject() { DeleteObject(); }

// An object that owns its handle (Attach) is found again, as in MFC: a CFont
// member stays the CFont that GetFont returns, beyond the next idle time.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (!hObject) return nullptr;
  if (CGdiObject* p = PermanentGdiObjects().Lookup(hObject)) return p;
  // TemporaryFor is keyed by the handle and given a factory that builds a wrapper of the right
  // class for it.
  return TemporaryFor(State().temps.gdi, hObject, [hObject] {
    CGdiObject* p = NewWrapperFor(hObject);
    p->m_hObject = hObject;
    return p;
  });
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  ASSERT(!m_hObject);
  // This fails on a null handle or on a wrapper that already holds one. So a Create or Load call
  // whose API returns null returns FALSE; for example, LoadBitmap of a missing resource does.
  if (!hObject || m_hObject) return FALSE;
  m_hObject = hObject;
  PermanentGdiObjects().Add(hObject, this);
  return TRUE;
}

// The handle stays alive and now belongs to the caller.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) PermanentGdiObjects().Remove(h, this);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the handle leaves the map before the API frees it.
  return ::DeleteObject(Detach());
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush(static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pBitmap))));
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  return Attach(::LoadBitmap(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(CDC::SafeHdcOf(pDC), nWidth, nHeight));
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
  // A derived destructor runs before this one and detaches its DC. So a paint, client or window DC
  // is never passed to DeleteDC here.
  if (m_hDC) ::DeleteDC(Detach());
}

// Every call for a DC gives a temporary wrapper, because Attach registers no DC.
CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  return TemporaryFor(State().temps.dcs, hDC, [hDC] {
    auto* p = new CDC;
    p->m_hDC = p->m_hAttribDC = hDC;
    return p;
  });
}

// The output DC and the attribute DC are always the same handle.
BOOL CDC::Attach(HDC hDC) {
  if (!hDC) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pPen) {
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pPen))));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pBrush))));
}

CFont* CDC::SelectObject(CFont* pFont) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pFont))));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pBitmap))));
}

// A region is copied in as the clip region, not selected. The result is the region type, not the
// previous region.
int CDC::SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn))); }

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pObject)));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return CPalette::FromHandle(
      ::SelectPalette(m_hDC, static_cast<HPALETTE>(CGdiObject::SafeHandleOf(pPalette)), bForceBackground));
}

// ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour. The DC
// keeps clr as its background colour afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  // For example, (10, 20, 5, 3) gives the rectangle 10,20 to 15,23.
  RECT rc = {x, y, x + cx, y + cy};
  FillSolidRect(&rc, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // The bottom-right colour takes the two corners it shares with the
  // top-left edges, as on Windows.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  // For cx = 4 and cy = 3 at 0,0: the top edge covers x 0 to 2 and the left edge y 0 to 1. So
  // (3,0) and (0,2) are painted by the right and bottom edges.
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

int CDC::GetTextFace(CString& rString) const {
  // The face is read into a buffer of LF_FACESIZE characters, and ReleaseBuffer finds its length
  // at the terminator.
  int n = ::GetTextFace(m_hDC, LF_FACESIZE, rString.GetBuffer(LF_FACESIZE));
  rString.ReleaseBuffer();
  return n;
}

// If BeginPaint fails, Attach leaves m_hDC null, and the destructor skips EndPaint.
CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(CWnd::SafeHwndOf(pWnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  if (m_hDC) {
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
  }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwndOf(pWnd)) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwndOf(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

// nPointSize is in tenths of a point, and the height is rounded to the nearest pixel. For 90 at 96
// dpi: (8640 + 360) / 720 = 12, stored as -12 so that it measures the character height. Without a
// DC, the screen DC supplies the resolution.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  // lstrcpyn cuts a long face name to LF_FACESIZE - 1 characters and keeps the terminator.
  lstrcpyn(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
  HDC hdc = pDC ? pDC->GetSafeHdc() : ::GetDC(nullptr);
  lf.lfHeight = -((nPointSize * ::GetDeviceCaps(hdc, LOGPIXELSY) + 360) / 720);
  if (!pDC) ::ReleaseDC(nullptr, hdc);
  return CreateFontIndirect(&lf);
}
