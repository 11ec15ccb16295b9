#include "WebView.h"

#include <shellapi.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include <litehtml.h>

#include "LayoutWork.h"
#include "MhtmlPage.h"
#include "PageResources.h"
#include "PageShape.h"
#include "PageText.h"
#include "ResourceCollector.h"
#include "WebFetch.h"
#include "WebLinks.h"
#include "WebPainter.h"
#include "XmlOutline.h"

namespace {

const char kClassName[] = "BfWebView";
constexpr UINT WM_PAGE_FETCHED = WM_APP + 1;  // wParam: the fetch's number
constexpr int kLineStep = 20;                 // pixels a scroll-bar arrow or a line key moves
constexpr int kWheelLines = 3;
const char kPageCutLine[] =
    "<p style=\"clear:both;margin:8px 0;padding:4px;border:1px solid #808080;color:#000000;"
    "background-color:#ffffe1\">ﾍﾟｰｼﾞが長いため、ﾌﾟﾚﾋﾞｭｰはここまでです。</p>";

void RegisterViewClass() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // the view paints every pixel itself
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
  }();
  (void)registered;
}

// One fetch, shared by the worker that runs it and the view that shows it;
// whichever ends last frees it.
struct FetchJob {
  std::string url;
  HWND hwnd = NULL;
  UINT nNumber = 0;
  std::atomic<bool> bCancel{false};
  web::FetchedPage page;
  std::string text;  // the page in UTF-8
  std::shared_ptr<const web::FetchedResources> resources;
};

// The page, then what it names, within the page's limits; a page whose
// style sheets or pictures do not come shows without them.
UINT FetchThread(LPVOID pParam) {
  auto* pJob = static_cast<std::shared_ptr<FetchJob>*>(pParam);
  std::shared_ptr<FetchJob> job = std::move(*pJob);
  delete pJob;
  web::CWebFetcher fetcher(job->bCancel);
  job->page = fetcher.FetchPage(job->url);
  if (job->page.bOk) {
    job->text = web::PageTextAsUtf8(job->page.body, web::CharsetOfContentType(job->page.contentType));
    if (job->page.finalUrl.empty()) job->page.finalUrl = job->url;
    // What the preview will lay out, and so names.
    std::string shown = job->text;
    web::PreviewPage(&shown);
    job->resources = web::FetchPageResources(
        shown, job->page.finalUrl, [&fetcher](const std::string& address, web::PageResource* pResource) {
          web::FetchedPage got = fetcher.FetchResource(address);
          if (!got.bOk) return false;
          pResource->bytes = std::move(got.body);
          pResource->address = std::move(got.finalUrl);
          pResource->contentType = std::move(got.contentType);
          return true;
        });
  }
  // The view may be gone by now: then nobody takes the message.
  if (!job->bCancel.load()) ::PostMessage(job->hwnd, WM_PAGE_FETCHED, job->nNumber, 0);
  return 0;
}

enum class PageKind { kNone, kPage, kArchived, kXml };

// What the browser control would take a local file for, by its extension.
PageKind PageKindOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('\\', dot) != std::string::npos) return PageKind::kNone;
  const std::string ext = path.substr(dot);
  for (const char* page : {".htm", ".html", ".shtml", ".shtm", ".shm", ".xhtml"})
    if (lstrcmpi(ext.c_str(), page) == 0) return PageKind::kPage;
  if (lstrcmpi(ext.c_str(), ".mht") == 0 || lstrcmpi(ext.c_str(), ".mhtml") == 0) return PageKind::kArchived;
  if (lstrcmpi(ext.c_str(), ".xml") == 0) return PageKind::kXml;
  return PageKind::kNone;
}

}  // namespace

struct CWebView::Impl {
  std::shared_ptr<web::CWebPainter> painter;
  litehtml::document::ptr doc;
  std::string pageFolder, pageUrl;
  CString strStatus;
  int nScrollTop = 0;
  int nPageHeight = 0;
  std::shared_ptr<FetchJob> job;
  UINT nFetches = 0;

  void DropPage() {
    doc.reset();
    painter.reset();
    nScrollTop = nPageHeight = 0;
  }

  void CancelFetch() {
    if (job) job->bCancel = true;
    job.reset();
  }
};

BEGIN_MESSAGE_MAP(CWebView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_PAGE_FETCHED, OnPageFetched)
END_MESSAGE_MAP()

CWebView::CWebView() : m_p(new Impl) {}

CWebView::~CWebView() { m_p->CancelFetch(); }

BOOL CWebView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  RegisterViewClass();
  return CreateEx(0, kClassName, "", dwStyle | WS_VSCROLL, rect, pParentWnd, nID);
}

void CWebView::Navigate(LPCTSTR lpszUrl) {
  m_p->CancelFetch();
  m_p->DropPage();
  m_p->strStatus.Empty();
  const std::string url = lpszUrl != NULL ? lpszUrl : "";
  if (url.empty()) {
    ShowPage(std::string(), web::CPageResources(), std::string(), std::string());
  } else if (web::IsFetchableUrl(url)) {
    auto job = std::make_shared<FetchJob>();
    job->url = url;
    job->hwnd = m_hWnd;
    job->nNumber = ++m_p->nFetches;
    m_p->job = job;
    ShowStatus(CString("ﾍﾟｰｼﾞを取得しています: ") + url.c_str());
    AfxBeginThread(FetchThread, new std::shared_ptr<FetchJob>(job));
  } else if (std::string local; web::FileUrlPath(url, &local) && PageKindOf(local) != PageKind::kNone) {
    // A local page's file: address shows it as its path does.
    ShowLocalPage(local);
  } else if (url.find("://") != std::string::npos || (url.size() > 2 && url[1] != ':' && url.find(':') != std::string::npos)) {
    ShowStatus(CString("http と https 以外のｱﾄﾞﾚｽは開きません: ") + url.c_str());
  } else {
    ShowLocalPage(url);
  }
}

void CWebView::ShowLocalPage(const std::string& path) {
  std::string bytes;
  // A page larger than a preview shows is read as far as the limit: a saved
  // page whole up to the limit of a fetched page with its parts, any other as
  // far as its preview can reach (no encoding takes more than two bytes for
  // a byte of UTF-8).
  const PageKind kind = PageKindOf(path);
  const size_t nReach = kind == PageKind::kArchived ? web::kMaxPageBytes : 2 * web::kMaxPreviewPageBytes;
  if (!web::ReadLocalFile(path, nReach, true, &bytes)) {
    ShowStatus(CString("ﾌｧｲﾙを読めません: ") + path.c_str());
    return;
  }
  const size_t cut = path.rfind('\\');
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  switch (kind) {
    case PageKind::kArchived: {
      // A page saved whole shows what it was saved with, and nothing else;
      // a file so named that is no message is taken for the page it may be.
      web::ArchivedPage page = web::ReadArchivedPage(bytes);
      if (page.bOk) {
        ShowPage(std::move(page.html), web::CPageResources::ForArchivedPage(page.pageUrl, web::CPageResources::ReaderOf(page.parts)),
                 std::string(), web::IsFetchableUrl(page.pageUrl) ? page.pageUrl : std::string());
        return;
      }
      break;
    }
    case PageKind::kXml: {
      const web::XmlOutline outline = web::OutlineXml(web::PageTextAsUtf8(bytes, web::XmlDeclaredCharset(bytes)));
      // The outline names nothing: no resources are read for it.
      ShowPage(web::XmlOutlinePage(outline), web::CPageResources(), std::string(), std::string());
      return;
    }
    default:
      break;
  }
  std::string utf8 = web::PageTextAsUtf8(bytes);
  bytes = std::string();
  ShowPage(std::move(utf8), web::CPageResources::ForLocalPage(folder), folder, std::string());
}

LRESULT CWebView::OnPageFetched(WPARAM wParam, LPARAM) {
  std::shared_ptr<FetchJob> job = m_p->job;
  if (!job || job->nNumber != wParam) return 0;  // an earlier address's, overtaken
  m_p->job.reset();
  if (!job->page.bOk) {
    ShowStatus(job->page.error.c_str());
    return 0;
  }
  ShowPage(std::move(job->text),
           web::CPageResources::ForFetchedPage(job->page.finalUrl, web::CPageResources::ReaderOf(job->resources)),
           std::string(), job->page.finalUrl);
  return 0;
}

void CWebView::ShowPage(std::string utf8, web::CPageResources resources, const std::string& pageFolder,
                        const std::string& pageUrl) {
  m_p->DropPage();
  m_p->strStatus.Empty();
  m_p->pageFolder = pageFolder;
  m_p->pageUrl = pageUrl;
  m_p->painter = std::make_shared<web::CWebPainter>(std::move(resources));
  m_p->painter->SetOnAnchorClick([this](const std::string& href) { OpenLink(href); });
  CRect rc;
  GetClientRect(&rc);
  m_p->painter->SetClientSize(rc.Width(), rc.Height());
  BuildPage(utf8);
  utf8 = std::string();
  SetWindowText(m_p->painter->Title().c_str());
  Layout();
  Invalidate();
}

void CWebView::BuildPage(const std::string& page) {
  bool bCut = false;
  m_p->doc = web::PreviewDocument(page, m_p->painter.get(), &bCut);
  // The elements the cut left open are closed by now: the line goes after
  // the last of the page's own.
  if (litehtml::element::ptr body = bCut && m_p->doc->root() ? m_p->doc->root()->select_one("body") : nullptr)
    m_p->doc->append_children_from_string(*body, kPageCutLine);
}

void CWebView::ShowStatus(const CString& strText) {
  m_p->DropPage();
  m_p->strStatus = strText;
  SetWindowText(strText);
  Layout();
  Invalidate();
}

void CWebView::Layout() {
  CRect rc;
  GetClientRect(&rc);
  if (m_p->doc) {
    m_p->painter->SetClientSize(rc.Width(), rc.Height());
    m_p->doc->render(rc.Width() > 0 ? rc.Width() : 1);
    m_p->nPageHeight = m_p->doc->height();
  }
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = m_p->nPageHeight > 0 ? m_p->nPageHeight - 1 : 0;
  si.nPage = static_cast<UINT>(rc.Height() > 0 ? rc.Height() : 0);
  const int maxTop = m_p->nPageHeight - rc.Height();
  if (m_p->nScrollTop > maxTop) m_p->nScrollTop = maxTop;
  if (m_p->nScrollTop < 0) m_p->nScrollTop = 0;
  si.nPos = m_p->nScrollTop;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CWebView::ScrollTo(int y) {
  CRect rc;
  GetClientRect(&rc);
  const int maxTop = m_p->nPageHeight - rc.Height();
  if (y > maxTop) y = maxTop;
  if (y < 0) y = 0;
  if (y == m_p->nScrollTop) return;
  m_p->nScrollTop = y;
  ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
  Invalidate();
}

void CWebView::OpenLink(const std::string& href) {
  if (!href.empty() && href[0] == '#') {
    // A place in the page: its element by id, or an anchor by name.
    const std::string name = href.substr(1);
    if (!m_p->doc || name.empty() || name.find_first_of("\"\\") != std::string::npos) return;
    litehtml::element::ptr el;
    try {
      el = m_p->doc->root()->select_one("[id=\"" + name + "\"]");
      if (!el) el = m_p->doc->root()->select_one("a[name=\"" + name + "\"]");
    } catch (...) {
      return;
    }
    if (el) ScrollTo(el->get_placement().y);
    return;
  }
  const std::string target = web::LinkTarget(m_p->pageFolder, m_p->pageUrl, href);
  if (target.empty()) return;
  ::ShellExecute(m_hWnd, "open", target.c_str(), NULL, NULL, SW_SHOWNORMAL);
}

void CWebView::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(255, 255, 255));
  if (m_p->doc) {
    litehtml::position clip(0, 0, rc.Width(), rc.Height());
    m_p->doc->draw(reinterpret_cast<litehtml::uint_ptr>(dc.m_hDC), 0, -m_p->nScrollTop, &clip);
  } else if (!m_p->strStatus.IsEmpty()) {
    CFont* pOld = dc.SelectObject(GetParent() != NULL ? GetParent()->GetFont() : NULL);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect line = rc;
    line.DeflateRect(4, 4);
    dc.DrawText(m_p->strStatus, &line, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    if (pOld != NULL) dc.SelectObject(pOld);
  }
}

BOOL CWebView::OnEraseBkgnd(CDC*) { return TRUE; }

void CWebView::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Layout();
  Invalidate();
}

void CWebView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  CRect rc;
  GetClientRect(&rc);
  int y = m_p->nScrollTop;
  switch (nSBCode) {
    case SB_LINEUP: y -= kLineStep; break;
    case SB_LINEDOWN: y += kLineStep; break;
    case SB_PAGEUP: y -= rc.Height(); break;
    case SB_PAGEDOWN: y += rc.Height(); break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = m_p->nPageHeight; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si = {};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      y = ::GetScrollInfo(m_hWnd, SB_VERT, &si) ? si.nTrackPos : static_cast<int>(nPos);
      break;
    }
    default: return;
  }
  ScrollTo(y);
}

BOOL CWebView::OnMouseWheel(UINT, short zDelta, CPoint) {
  ScrollTo(m_p->nScrollTop - zDelta * kWheelLines * kLineStep / WHEEL_DELTA);
  return TRUE;
}

void CWebView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CRect rc;
  GetClientRect(&rc);
  switch (nChar) {
    case VK_UP: ScrollTo(m_p->nScrollTop - kLineStep); break;
    case VK_DOWN: ScrollTo(m_p->nScrollTop + kLineStep); break;
    case VK_PRIOR: ScrollTo(m_p->nScrollTop - rc.Height()); break;
    case VK_NEXT:
    case VK_SPACE: ScrollTo(m_p->nScrollTop + rc.Height()); break;
    case VK_HOME: ScrollTo(0); break;
    case VK_END: ScrollTo(m_p->nPageHeight); break;
    default: CWnd::OnKeyDown(nChar, nRepCnt, nFlags); break;
  }
}

UINT CWebView::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CWebView::OnMouseMove(UINT, CPoint point) {
  if (!m_p->doc) return;
  litehtml::position::vector redraw;
  if (m_p->doc->on_mouse_over(point.x, point.y + m_p->nScrollTop, point.x, point.y, redraw)) Invalidate();
}

void CWebView::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  if (!m_p->doc) return;
  litehtml::position::vector redraw;
  if (m_p->doc->on_lbutton_down(point.x, point.y + m_p->nScrollTop, point.x, point.y, redraw)) Invalidate();
}

void CWebView::OnLButtonUp(UINT, CPoint point) {
  if (!m_p->doc) return;
  // Opening the link may let the pane be cleared: the page and its painter
  // are held until litehtml is done with them.
  std::shared_ptr<web::CWebPainter> painter = m_p->painter;  // outlives the page, which frees its fonts through it
  litehtml::document::ptr doc = m_p->doc;
  litehtml::position::vector redraw;
  if (doc->on_lbutton_up(point.x, point.y + m_p->nScrollTop, point.x, point.y, redraw)) Invalidate();
}

BOOL CWebView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT && m_p->painter && m_p->painter->Cursor() == "pointer") {
    ::SetCursor(::LoadCursor(NULL, IDC_HAND));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CWebView::OnDestroy() {
  m_p->CancelFetch();
  m_p->DropPage();
  CWnd::OnDestroy();
}

CString CWebView::GetTitle() const { return m_p->painter ? CString(m_p->painter->Title().c_str()) : CString(); }

CString CWebView::GetStatusText() const { return m_p->strStatus; }

BOOL CWebView::IsBusy() const { return m_p->job != nullptr; }

int CWebView::GetPageHeight() const { return m_p->nPageHeight; }

int CWebView::GetScrollTop() const { return m_p->nScrollTop; }
