// Drawing objects and device contexts of the framework: thin owners of the
// GDI handles. FromHandle gives the object that owns the handle, else a
// temporary wrapper that lives as long as the handle (the thread frees it
// at an idle time after the handle is gone); a temporary never deletes the
// handle.
#pragma once

#include "mfc/nullthis.h"
#include "mfc/object.h"
#include "mfc/string.h"
#include "mfc/wintypes.h"
#include "win/resource.h"
#include "wingdi.h"

// Declared ahead only so that the window DC classes at the end can take a CWnd pointer in their
// constructors.
class CWnd;

// The base of the drawing objects: it holds a single GDI handle in m_hObject and, in the
// destructor, deletes it when it owns it. Each Create call in the subclasses is Attach of a
// freshly made handle.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
public:
  CGdiObject() = default;
  // Deletes the handle it owns.
  ~CGdiObject() override;

  // The wrapped handle; nullptr means the object is empty, and only then does Attach take a new
  // one.
  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return GetSafeHandle(); }
  // Goes through SafeHandleOf, so the answer is nullptr for a null object pointer and m_hObject
  // otherwise.
  HGDIOBJ GetSafeHandle() const { return SafeHandleOf(bfmfc::OpaqueThis(this)); }
  // Lets the region and DC members accept optional object pointers: FillRect(&rc, nullptr), for
  // example, reaches ::FillRect with a null HBRUSH instead of dereferencing nullptr.
  static HGDIOBJ SafeHandleOf(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

  static CGdiObject* FromHandle(HGDIOBJ hObject);
  // FALSE when the object already holds a handle.
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();

  // Copies at most nCount bytes of the object's description into lpObject; the result is the
  // number of bytes written, 0 on failure, as ::GetObject gives it.
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
  UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
  // A stock object is shared by the system; deleting one through DeleteObject is ignored by
  // Windows, so owning it here does no harm.
  BOOL CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
public:
  CPen() = default;
  // When the pen cannot be made the object stays empty.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }

  // The pointer comes from CGdiObject::FromHandle and is only cast, so the kind of object behind
  // hPen is not checked here.
  static CPen* FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
  // An empty pen converts to a null HPEN, through GetSafeHandle.
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }

  // The result is Attach's: FALSE when this pen already holds a handle, so call DeleteObject first
  // to remake it.
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
  }
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
  // Fills exactly sizeof(LOGPEN) bytes; the return is the byte count, 0 when the handle is empty
  // or not a pen.
  int GetLogPen(LOGPEN* pLogPen) { return ::GetObject(m_hObject, sizeof(LOGPEN), pLogPen); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
public:
  CBrush() = default;
  // As with CPen, a failed creation leaves the brush empty and nothing is reported; test
  // GetSafeHandle afterwards.
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  // nIndex is the hatch style (HS_*) passed to ::CreateHatchBrush.
  CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }

  static CBrush* FromHandle(HBRUSH hBrush) { return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }

  BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
  // Defined elsewhere; takes the pattern from the given bitmap object.
  BOOL CreatePatternBrush(class CBitmap* pBitmap);
  // The system's brush is shared and never deleted: the object only wraps it.
  BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
  // Returns the byte count written into pLogBrush, 0 on failure.
  int GetLogBrush(LOGBRUSH* pLogBrush) { return ::GetObject(m_hObject, sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
public:
  static CFont* FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }

  // Face, height and weight come from *lpLogFont; Attach gives FALSE when a font is already held.
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                               nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
  }
  // Fills a LOGFONT from the held font, for example to make a bold copy by changing lfWeight and
  // calling CreateFontIndirect on another CFont.
  int GetLogFont(LOGFONT* pLogFont) { return ::GetObject(m_hObject, sizeof(LOGFONT), pLogFont); }
  // A face at a size in tenths of a point, on the screen unless pDC names
  // another device.
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
public:
  // Same unchecked cast as the other FromHandle wrappers.
  static CBitmap* FromHandle(HBITMAP hBitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap)); }
  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }

  // From the resources (AfxGetResourceHandle).
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  // MAKEINTRESOURCE turns the numeric id into the name form, so both overloads end in the same
  // loader.
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
  // Defined elsewhere; the bitmap gets the format of pDC's device, which is what a memory DC needs
  // before BitBlt to that device.
  BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) { return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap); }
  // dwCount is cast to LONG for ::GetBitmapBits; the return is the number of bytes copied.
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
    return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(dwCount), lpBits));
  }
  // Writes raw bits into the held bitmap; the return is the byte count taken, 0 on failure.
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) {
    return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
  }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
public:
  static CPalette* FromHandle(HPALETTE hPalette) { return static_cast<CPalette*>(CGdiObject::FromHandle(hPalette)); }
  operator HPALETTE() const { return static_cast<HPALETTE>(GetSafeHandle()); }

  BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
  // Reads nNumEntries entries from nStartIndex; the return is how many were read, 0 on failure.
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
  }
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
    return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
  }
  // The index of the entry closest to crColor in the held palette.
  UINT GetNearestPaletteIndex(COLORREF crColor) const {
    return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), crColor);
  }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
public:
  static CRgn* FromHandle(HRGN hRgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
  operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }

  // Coordinates are inclusive at the top left and exclusive at the bottom right, as
  // ::CreateRectRgn takes them.
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
  BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
  // Reshapes an existing region in place, so the object must already hold one.
  void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
  void SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  // The result goes into this region, which must already exist; the return is the region kind
  // (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn1)),
                        static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn2)), nCombineMode);
  }
  // RGN_COPY uses only the first source, so nullptr is passed for the second.
  int CopyRgn(const CRgn* pRgnSrc) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgnSrc)), nullptr,
                        RGN_COPY);
  }
  // TRUE only when both regions have the same size and shape.
  BOOL EqualRgn(const CRgn* pRgn) const {
    return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)));
  }
  // Moves the region by x, y; the return is the region kind as in CombineRgn.
  int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
  int OffsetRgn(POINT pt) { return OffsetRgn(pt.x, pt.y); }
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
  BOOL PtInRegion(POINT pt) const { return PtInRegion(pt.x, pt.y); }
  BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }
};

// Wraps a device context: every drawing call goes to m_hDC, and selections hand back the previous
// object through the GDI wrappers' FromHandle.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
public:
  CDC() = default;
  // Deletes a DC it created or attached (DeleteDC); the window DC classes
  // release theirs instead.
  ~CDC() override;

  // The DC that every member here draws on and queries; nullptr when none is attached.
  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;

  operator HDC() const { return GetSafeHdc(); }
  // nullptr for a null CDC pointer, through SafeHdcOf, so it can be passed straight to Win32
  // calls.
  HDC GetSafeHdc() const { return SafeHdcOf(bfmfc::OpaqueThis(this)); }
  static HDC SafeHdcOf(const CDC* p) { return p ? p->m_hDC : nullptr; }

  // Defined elsewhere; follows the owner-or-temporary rule of the GDI wrappers.
  static CDC* FromHandle(HDC hDC);
  BOOL Attach(HDC hDC);
  HDC Detach();

  // With pDC null, ::CreateCompatibleDC makes a memory DC compatible with the screen.
  BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
  BOOL DeleteDC();
  // Returns the saved state's number; RestoreDC takes that number, or a negative count relative to
  // the latest save (-1 is the last one).
  virtual int SaveDC() { return ::SaveDC(m_hDC); }
  virtual BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

  // Selection gives the previous object as a temporary wrapper.
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  virtual CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  // For a region the result is the region kind, not a previous object, as ::SelectObject gives it
  // for regions.
  int SelectObject(CRgn* pRgn);
  CGdiObject* SelectObject(CGdiObject* pObject);
  // The raw form: the previous handle comes back unwrapped, for putting back later with the same
  // call.
  HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
  virtual CGdiObject* SelectStockObject(int nIndex);
  CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  // Gives a wrapper from CPen::FromHandle, which may be a temporary; do not keep it beyond the
  // current message.
  CPen* GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
  CBrush* GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
  }
  CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }

  // Returns the previous colour, so it can be put back after drawing.
  virtual COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  virtual COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  // Returns the old brush origin from ::SetBrushOrgEx.
  CPoint SetBrushOrg(int x, int y) {
    CPoint old;
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint SetBrushOrg(POINT pt) { return SetBrushOrg(pt.x, pt.y); }

  // The device point that logical (0,0) maps to.
  CPoint GetViewportOrg() const {
    CPoint pt;
    ::GetViewportOrgEx(m_hDC, &pt);
    return pt;
  }
  CPoint SetViewportOrg(int x, int y) {
    CPoint old;
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
  // Adds nWidth, nHeight to the viewport origin and returns the origin before the change.
  CPoint OffsetViewportOrg(int nWidth, int nHeight) {
    CPoint old;
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return old;
  }
  CPoint GetWindowOrg() const {
    CPoint pt;
    ::GetWindowOrgEx(m_hDC, &pt);
    return pt;
  }
  CPoint SetWindowOrg(int x, int y) {
    CPoint old;
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
  // A RECT is laid out as two POINTs, top-left then bottom-right, so both corners are converted
  // with a count of 2.
  void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
  void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }

  int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  // A null pRgn reaches ::SelectClipRgn as NULL, which removes the clipping region.
  int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn))); }
  // nMode is RGN_AND, RGN_COPY and the like; a null region is accepted by ::ExtSelectClipRgn only
  // with RGN_COPY.
  int SelectClipRgn(CRgn* pRgn, int nMode) {
    return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)), nMode);
  }
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  // Splits the RECT into its four edges for the coordinate form.
  int IntersectClipRect(LPCRECT lpRect) {
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(LPCRECT lpRect) {
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

  // Returns the previous current position, which LineTo draws from.
  CPoint MoveTo(int x, int y) {
    CPoint old;
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
  CPoint GetCurrentPosition() const {
    CPoint pt;
    ::GetCurrentPositionEx(m_hDC, &pt);
    return pt;
  }
  // Joins nCount points with the current pen; it does not use or move the current position.
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }

  // A null pBrush passes a NULL brush to ::FillRect.
  void FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
  }
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
  }
  void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  // Fills with the colour through the background colour, as MFC does; the
  // DC's background colour is changed.
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  // The coordinate form of the rectangle fill above.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  // Top and left in the first colour, bottom and right in the second, one
  // pixel wide.
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // The coordinate form of the two-colour frame above.
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // With BF_ADJUST in nFlags, ::DrawEdge shrinks *lpRect to the area inside the edge.
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
  }
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) {
    return ::FillRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)),
                     static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)));
  }
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, static_cast<HRGN>(CGdiObject::SafeHandleOf(pRgn)),
                      static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)), nWidth, nHeight);
  }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL DrawIcon(POINT pt, HICON hIcon) { return DrawIcon(pt.x, pt.y, hIcon); }
  // DST_ICON is added to nFlags and the icon goes as the LPARAM data; there is no callback, so the
  // WPARAM is 0.
  BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, CBrush* pBrush = nullptr) {
    return ::DrawState(m_hDC, static_cast<HBRUSH>(CGdiObject::SafeHandleOf(pBrush)), nullptr,
                       reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
  }
  // Takes a raw HBRUSH, unlike the icon form, and adds DST_BITMAP.
  BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr) {
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y, size.cx, size.cy,
                       nFlags | DST_BITMAP);
  }

  COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
  COLORREF SetPixel(POINT pt, COLORREF crColor) { return SetPixel(pt.x, pt.y, crColor); }
  // Gives only success or failure, not the colour actually set, which can make it quicker than
  // SetPixel.
  BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT pt) const { return GetPixel(pt.x, pt.y); }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
  }
  // A null pSrcDC reaches ::BitBlt as a NULL source, which the raster operation must then not use
  // (PATCOPY, for example).
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, CDC::SafeHdcOf(pSrcDC), xSrc, ySrc, dwRop);
  }
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                  DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, CDC::SafeHdcOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
  }

  // Virtual, so subclasses can redirect text output; the CString overloads below call through it.
  virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    return ::TextOut(m_hDC, x, y, lpszString, nCount);
  }
  // The length comes from the CString, so embedded text after a NUL is drawn too.
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
  virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                          LPINT lpDxWidths) {
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
    // The length is cast to UINT for the virtual form.
    return ExtTextOut(x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
  }
  // nCount -1 lets ::DrawText take the string up to its NUL.
  virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str, str.GetLength(), lpRect, nFormat);
  }
  // Width and height of the first nCount characters in the selected font, in logical units.
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const {
    CSize s;
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &s);
    return s;
  }
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
  // Gives the same as GetTextExtent, since every query here goes to m_hDC.
  CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
  // Defined elsewhere; the face name of the selected font goes into rString.
  int GetTextFace(CString& rString) const;
  int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
};

// BeginPaint/EndPaint for the window's WM_PAINT.
class CPaintDC : public CDC {
  // Draws only inside m_ps.rcPaint's invalid area; the destructor ends the paint.
  DECLARE_DYNAMIC(CPaintDC)
public:
  // When BeginPaint fails the object has no DC and draws nothing.
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;

  // Filled by BeginPaint: the DC, the rectangle to repaint and whether the background must be
  // erased.
  PAINTSTRUCT m_ps;

protected:
  // Kept so that the destructor can call EndPaint for the same window.
  HWND m_hWnd;
};

// GetDC/ReleaseDC of the client area (NULL: the screen).
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
public:
  // With pWnd null it takes the screen's DC.
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

protected:
  // Kept for the ReleaseDC in the destructor.
  HWND m_hWnd;
};

// GetWindowDC/ReleaseDC of the whole window.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
public:
  // Covers the non-client area too, so (0,0) is the window's top-left corner and not the client
  // area's.
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

protected:
  // Kept for the ReleaseDC in the destructor.
  HWND m_hWnd;
};
