// Property sheets: a dialog made in code around a tab control and the
// buttons, sized to the largest page; the pages are child dialogs made
// from their templates the first time they are shown and kept until the
// sheet goes. The sheet's dialog procedure does the work, so a framework
// that subclasses the sheet still reaches it through DefDlgProc.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ctlcommon.h"
#include "win/ctl_propsheet.h"
#include "win/ctl_tab.h"
#include "win/dialog_hooks.h"
#include "win/resource.h"
#include "win/restemplate.h"

using namespace bfwin::ctl;

// A page as the sheet keeps it: a copy of the program's description, as
// many bytes as its dwSize says, so that a larger description keeps its
// tail; the page's dialog procedure gets a pointer to this copy.
struct BfPropSheetPage {
  std::vector<BYTE> bytes;
  PROPSHEETPAGEA* psp() { return reinterpret_cast<PROPSHEETPAGEA*>(bytes.data()); }
};

namespace {

const int kTabId = 0x3020;
// Dialog units: the margin round the tabs and the buttons, the buttons and
// the gap between them.
const int kMargin = 7;
const int kButtonWidth = 50;
const int kButtonHeight = 14;
const int kButtonGap = 4;

HPROPSHEETPAGE CopyPage(const PROPSHEETPAGEA* src) {
  if (!src || src->dwSize < offsetof(PROPSHEETPAGEA, pfnCallback)) return nullptr;
  auto* page = new BfPropSheetPage;
  page->bytes.assign(std::max<size_t>(src->dwSize, sizeof(PROPSHEETPAGEA)), 0);
  std::memcpy(page->bytes.data(), src, src->dwSize);
  return page;
}

void ReleasePage(HPROPSHEETPAGE page) {
  if (!page) return;
  PROPSHEETPAGEA* psp = page->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
  delete page;
}

// A title given as text or as a string resource.
std::string TextOf(HINSTANCE inst, LPCSTR s) {
  if (!s) return "";
  if (!IS_INTRESOURCE(s)) return s;
  char buf[256] = "";
  LoadString(inst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(s)), buf, sizeof buf);
  return buf;
}

struct SheetPage {
  HPROPSHEETPAGE page = nullptr;  // owned
  bfwin::DialogTemplate tmpl;
  std::string title;
  HWND hwnd = nullptr;  // made on first show
};

struct Sheet {
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  DWORD flags = 0;
  std::string caption;
  std::vector<SheetPage> pages;
  int start = 0;
  int current = -1;
  RECT pageRect{};            // in the sheet's client coordinates
  std::vector<HWND> changed;  // pages whose changes are not applied yet
  bool ended = false;         // OK or Cancel went through
  bool applied = false;       // an OK or Apply went through
  bool destroyed = false;

  ~Sheet() {
    for (SheetPage& p : pages) ReleasePage(p.page);
  }
};

using SheetRef = std::shared_ptr<Sheet>;

SheetRef SheetOf(HWND hwnd) {
  auto* holder = reinterpret_cast<SheetRef*>(GetWindowLongPtr(hwnd, DWLP_USER));
  return holder ? *holder : nullptr;
}

bool Sheet_Gone(const Sheet* st) { return st->destroyed || !IsWindow(st->hwnd); }

// The answer of the page to a PSN_ notification.
LRESULT Sheet_Notify(Sheet* st, HWND page, UINT code, LPARAM lParam = 0) {
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY nm{};
  nm.hdr.hwndFrom = st->hwnd;
  nm.hdr.idFrom = 0;
  nm.hdr.code = code;
  nm.lParam = lParam;
  return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

HWND Sheet_Current(const Sheet* st) {
  return st->current >= 0 ? st->pages[static_cast<size_t>(st->current)].hwnd : nullptr;
}

void Sheet_UpdateApply(Sheet* st) {
  if (HWND apply = GetDlgItem(st->hwnd, ID_APPLY_NOW)) {
    bool enable = !st->changed.empty();
    if (!enable && GetFocus() == apply) SetFocus(GetDlgItem(st->hwnd, IDOK));
    EnableWindow(apply, enable);
  }
}

// The page's template as a child of the sheet: no frame of its own, and
// its controls part of the sheet's tab order.
bfwin::DialogTemplate Sheet_PageTemplate(const SheetPage& p) {
  bfwin::DialogTemplate t = p.tmpl;
  t.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_BORDER | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
               DS_MODALFRAME | WS_VISIBLE | WS_DISABLED);
  t.style |= WS_CHILD | DS_CONTROL;
  return t;
}

bool Sheet_MakePage(Sheet* st, int i) {
  SheetPage& p = st->pages[static_cast<size_t>(i)];
  PROPSHEETPAGEA* psp = p.page->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
    return false;
  HWND focus = GetFocus();
  HWND page = bfwin::CreateDialogFromTemplate(Sheet_PageTemplate(p), psp->hInstance, st->hwnd, psp->pfnDlgProc,
                                              reinterpret_cast<LPARAM>(psp));
  if (!page || Sheet_Gone(st)) return false;
  p.hwnd = page;
  if (IS_INTRESOURCE(psp->pszTemplate))
    bfwin::SetDialogTemplateId(page, static_cast<int>(reinterpret_cast<ULONG_PTR>(psp->pszTemplate)));
  const RECT& r = st->pageRect;
  SetWindowPos(page, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  // The new page's first control took the focus; it stays where it was.
  if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
  return true;
}

// Shows page i once the page shown before has agreed to go. False when
// the page could not be made or refused (PSN_SETACTIVE answered -1).
bool Sheet_Show(Sheet* st, int i) {
  SheetPage& p = st->pages[static_cast<size_t>(i)];
  if (!p.hwnd && !Sheet_MakePage(st, i)) return false;
  if (Sheet_Notify(st, p.hwnd, PSN_SETACTIVE) == -1 || Sheet_Gone(st)) return false;
  int old = st->current;
  st->current = i;
  SendMessage(st->tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  SetWindowPos(p.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (old >= 0 && old != i) {
    HWND was = st->pages[static_cast<size_t>(old)].hwnd;
    bool hadFocus = was && IsChild(was, GetFocus());
    if (was) ShowWindow(was, SW_HIDE);
    if (hadFocus) SetFocus(st->tab);
  }
  if (HWND help = GetDlgItem(st->hwnd, IDHELP)) EnableWindow(help, (p.page->psp()->dwFlags & PSP_HASHELP) != 0);
  return true;
}

// The current page agrees to be left (PSN_KILLACTIVE answered FALSE).
bool Sheet_KillActive(Sheet* st) {
  HWND page = Sheet_Current(st);
  return !page || (!Sheet_Notify(st, page, PSN_KILLACTIVE) && !Sheet_Gone(st));
}

// The current page is told it is active again after a change that did not happen.
void Sheet_Reactivate(Sheet* st) {
  SendMessage(st->tab, TCM_SETCURSEL, static_cast<WPARAM>(st->current), 0);
  Sheet_Notify(st, Sheet_Current(st), PSN_SETACTIVE);
}

bool Sheet_Change(Sheet* st, int i) {
  if (i < 0 || i >= static_cast<int>(st->pages.size())) return false;
  if (i == st->current) return true;
  if (!Sheet_KillActive(st)) return false;
  if (Sheet_Show(st, i)) return true;
  if (!Sheet_Gone(st)) Sheet_Reactivate(st);
  return false;
}

// OK (`ok`) and Apply: the current page leaves its state, then every page
// made so far takes the changes, in page order, until one refuses.
bool Sheet_Apply(Sheet* st, bool ok) {
  if (!Sheet_KillActive(st)) return false;
  for (size_t i = 0; i < st->pages.size(); ++i) {
    HWND page = st->pages[i].hwnd;
    if (!page) continue;
    LRESULT r = Sheet_Notify(st, page, PSN_APPLY, ok);
    if (Sheet_Gone(st)) return false;
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      // PSNRET_INVALID brings the refusing page forward.
      if (r != PSNRET_INVALID || static_cast<int>(i) == st->current || !Sheet_Show(st, static_cast<int>(i)))
        Sheet_Reactivate(st);
      return false;
    }
  }
  st->applied = true;
  st->changed.clear();
  Sheet_UpdateApply(st);
  if (!ok) Sheet_Reactivate(st);
  return true;
}

void Sheet_Cancel(Sheet* st) {
  if (Sheet_Notify(st, Sheet_Current(st), PSN_QUERYCANCEL) || Sheet_Gone(st)) return;
  for (SheetPage& p : st->pages) {
    if (p.hwnd) Sheet_Notify(st, p.hwnd, PSN_RESET);
    if (Sheet_Gone(st)) return;
  }
  st->ended = true;
}

void Sheet_SetChanged(Sheet* st, HWND page, bool changed) {
  auto it = std::find(st->changed.begin(), st->changed.end(), page);
  if (changed && it == st->changed.end()) st->changed.push_back(page);
  if (!changed && it != st->changed.end()) st->changed.erase(it);
  Sheet_UpdateApply(st);
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp go through the
// pages; everything else is the dialog manager's.
BOOL Sheet_IsDialogMessage(Sheet* st, MSG* msg) {
  if (!msg || !msg->hwnd || (msg->hwnd != st->hwnd && !IsChild(st->hwnd, msg->hwnd))) return FALSE;
  if (msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 && !st->pages.empty()) {
    int step = 0;
    if (msg->wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    else if (msg->wParam == VK_NEXT) step = 1;
    else if (msg->wParam == VK_PRIOR) step = -1;
    if (step) {
      int n = static_cast<int>(st->pages.size());
      Sheet_Change(st, (st->current + step + n) % n);
      return TRUE;
    }
  }
  return IsDialogMessage(st->hwnd, msg);
}

RECT Sheet_Units(HWND hwnd, int cx, int cy) {
  RECT r{0, 0, cx, cy};
  MapDialogRect(hwnd, &r);
  return r;
}

// The tab control round the largest page, the buttons below it at the
// right, the window round them, centred on its owner (or the screen).
void Sheet_Layout(Sheet* st) {
  HWND hwnd = st->hwnd;
  int cx = 0, cy = 0;
  for (const SheetPage& p : st->pages) {
    cx = std::max<int>(cx, p.tmpl.cx);
    cy = std::max<int>(cy, p.tmpl.cy);
  }
  RECT page = Sheet_Units(hwnd, cx, cy);
  RECT margin = Sheet_Units(hwnd, kMargin, kMargin);
  RECT button = Sheet_Units(hwnd, kButtonWidth, kButtonHeight);
  RECT gap = Sheet_Units(hwnd, kButtonGap, 0);
  RECT tabRect = page;
  SendMessage(st->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tabRect));
  int tw = tabRect.right - tabRect.left, th = tabRect.bottom - tabRect.top;
  MoveWindow(st->tab, margin.right, margin.bottom, tw, th, FALSE);
  st->pageRect = RECT{margin.right - tabRect.left, margin.bottom - tabRect.top,
                      margin.right - tabRect.left + page.right, margin.bottom - tabRect.top + page.bottom};
  int by = margin.bottom + th + margin.bottom;
  int x = margin.right + tw;
  for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
    HWND b = GetDlgItem(hwnd, id);
    if (!b) continue;
    x -= button.right;
    MoveWindow(b, x, by, button.right, button.bottom, FALSE);
    x -= gap.right;
  }
  RECT frame{0, 0, margin.right + tw + margin.right, by + button.bottom + margin.bottom};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)));
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT over = area;
  if (HWND owner = GetWindow(hwnd, GW_OWNER)) GetWindowRect(owner, &over);
  int left = std::clamp<int>((over.left + over.right - w) / 2, 0, std::max<int>(0, area.right - w));
  int top = std::clamp<int>((over.top + over.bottom - h) / 2, 0, std::max<int>(0, area.bottom - h));
  SetWindowPos(hwnd, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Sheet_Init(Sheet* st, HWND hwnd) {
  st->hwnd = hwnd;
  st->tab = GetDlgItem(hwnd, kTabId);
  Sheet_Layout(st);
  for (size_t i = 0; i < st->pages.size(); ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(st->pages[i].title.c_str());
    SendMessage(st->tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  SetFocus(st->tab);
  if (!Sheet_Show(st, st->start) && !Sheet_Gone(st) && st->current < 0) {
    // A first page that will not show gives way to the next that does.
    for (int i = 0; i < static_cast<int>(st->pages.size()) && st->current < 0 && !Sheet_Gone(st); ++i)
      if (i != st->start) Sheet_Show(st, i);
  }
}

INT_PTR CALLBACK SheetDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(hwnd, DWLP_USER, lParam);
    Sheet_Init(reinterpret_cast<SheetRef*>(lParam)->get(), hwnd);
    return FALSE;  // the focus is set
  }
  if (msg == WM_NCDESTROY) {
    delete reinterpret_cast<SheetRef*>(GetWindowLongPtr(hwnd, DWLP_USER));
    SetWindowLongPtr(hwnd, DWLP_USER, 0);
    return FALSE;
  }
  SheetRef keep = SheetOf(hwnd);
  Sheet* st = keep.get();
  if (!st) return FALSE;
  auto answer = [hwnd](LRESULT r) {
    SetWindowLongPtr(hwnd, DWLP_MSGRESULT, r);
    return TRUE;
  };
  switch (msg) {
    case WM_DESTROY:
      st->destroyed = true;
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (Sheet_Apply(st, true)) st->ended = true;
          return TRUE;
        case IDCANCEL:
          Sheet_Cancel(st);
          return TRUE;
        case ID_APPLY_NOW:
          Sheet_Apply(st, false);
          return TRUE;
        case IDHELP:
          Sheet_Notify(st, Sheet_Current(st), PSN_HELP);
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (!hdr || hdr->hwndFrom != st->tab) return FALSE;
      if (hdr->code == TCN_SELCHANGING) return answer(!Sheet_KillActive(st));
      if (hdr->code == TCN_SELCHANGE) {
        int i = static_cast<int>(SendMessage(st->tab, TCM_GETCURSEL, 0, 0));
        if (!Sheet_Show(st, i) && !Sheet_Gone(st)) Sheet_Reactivate(st);
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      int i = static_cast<int>(wParam);
      if (lParam) {
        i = -1;
        for (size_t k = 0; k < st->pages.size(); ++k)
          if (st->pages[k].page == reinterpret_cast<HPROPSHEETPAGE>(lParam)) i = static_cast<int>(k);
      }
      return answer(Sheet_Change(st, i));
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      Sheet_SetChanged(st, reinterpret_cast<HWND>(wParam), msg == PSM_CHANGED);
      return answer(0);
    case PSM_APPLY:
      return answer(Sheet_Apply(st, false));
    case PSM_GETTABCONTROL:
      return answer(reinterpret_cast<LRESULT>(st->tab));
    case PSM_ISDIALOGMESSAGE:
      return answer(Sheet_IsDialogMessage(st, reinterpret_cast<MSG*>(lParam)));
    case PSM_GETCURRENTPAGEHWND:
      return answer(st->ended ? 0 : reinterpret_cast<LRESULT>(Sheet_Current(st)));
  }
  return FALSE;
}

bfwin::DialogItemTemplate Sheet_Item(const char* cls, const char* text, DWORD id, DWORD style) {
  bfwin::DialogItemTemplate item;
  item.className = cls;
  item.text = text;
  item.id = id;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.cx = 10;
  item.cy = 10;
  return item;
}

// The sheet's own template: caption, the pages' font, the tab control and
// the buttons (placed when the sheet starts).
bfwin::DialogTemplate Sheet_Template(const Sheet& st) {
  bfwin::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | WS_CLIPCHILDREN;
  t.caption = st.caption;
  for (const SheetPage& p : st.pages) {
    if (!p.tmpl.hasFont) continue;
    t.hasFont = true;
    t.style |= DS_SETFONT;
    t.pointSize = p.tmpl.pointSize;
    t.weight = p.tmpl.weight;
    t.italic = p.tmpl.italic;
    t.charset = p.tmpl.charset;
    t.faceName = p.tmpl.faceName;
    break;
  }
  t.cx = 100;
  t.cy = 100;
  t.items.push_back(Sheet_Item(WC_TABCONTROL, "", kTabId, WS_TABSTOP | WS_CLIPSIBLINGS));
  t.items.push_back(Sheet_Item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP));
  t.items.push_back(Sheet_Item("Button", "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP));
  if (!(st.flags & PSH_NOAPPLYNOW))
    t.items.push_back(Sheet_Item("Button", "適用(&A)", ID_APPLY_NOW, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED));
  if (st.flags & PSH_HASHELP)
    t.items.push_back(Sheet_Item("Button", "ヘルプ", IDHELP, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED));
  return t;
}

bool Sheet_LoadPage(SheetPage* p) {
  PROPSHEETPAGEA* psp = p->page->psp();
  if (!bfwin::LoadDialogTemplate(psp->hInstance, psp->pszTemplate, &p->tmpl)) return false;
  p->title = (psp->dwFlags & PSP_USETITLE) ? TextOf(psp->hInstance, psp->pszTitle) : p->tmpl.caption;
  return true;
}

// The sheet's description checked and its pages read; null when a page's
// template can not be found.
SheetRef Sheet_Build(LPCPROPSHEETHEADERA h) {
  if (!h || !h->nPages || !h->ppsp) return nullptr;
  auto st = std::make_shared<Sheet>();
  st->flags = h->dwFlags;
  st->caption = TextOf(h->hInstance, h->pszCaption);
  const auto* bytes = reinterpret_cast<const BYTE*>(h->ppsp);
  for (UINT i = 0; i < h->nPages; ++i) {
    SheetPage p;
    if (h->dwFlags & PSH_PROPSHEETPAGE) {
      const auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(bytes);
      p.page = CopyPage(psp);
      if (!p.page) return nullptr;
      bytes += psp->dwSize;
    } else {
      p.page = h->phpage[i];  // the sheet takes it
    }
    st->pages.push_back(std::move(p));
    if (!st->pages.back().page || !Sheet_LoadPage(&st->pages.back())) return nullptr;
  }
  if (h->nStartPage < h->nPages) st->start = static_cast<int>(h->nStartPage);
  return st;
}

HWND Sheet_TopLevel(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

}  // namespace

HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGEA ppsp) { return CopyPage(ppsp); }

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  if (!hPage) return FALSE;
  ReleasePage(hPage);
  return TRUE;
}

INT_PTR PropertySheet(LPCPROPSHEETHEADERA lppsph) {
  SheetRef st = Sheet_Build(lppsph);
  if (!st) return -1;
  HWND owner = Sheet_TopLevel(lppsph->hwndParent);
  bool modeless = (st->flags & PSH_MODELESS) != 0;
  bfwin::DialogTemplate t = Sheet_Template(*st);
  auto* holder = new SheetRef(st);
  HWND hwnd = bfwin::CreateDialogFromTemplate(t, lppsph->hInstance, owner, SheetDlgProc,
                                              reinterpret_cast<LPARAM>(holder));
  if (!hwnd) {
    if (!st->hwnd) delete holder;  // never reached WM_INITDIALOG
    return -1;
  }
  if (modeless) {
    ShowWindow(hwnd, SW_SHOW);
    return reinterpret_cast<INT_PTR>(hwnd);
  }
  bool enableOwner = owner && IsWindowEnabled(owner);
  if (enableOwner) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // With nobody to answer, the dialog manager cancels the sheet as it
  // cancels a modal dialog; a sheet that refuses is ended anyway.
  bool running = bfwin::ModalDialogShown(hwnd);
  MSG msg;
  while (running && !st->ended && !st->destroyed) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!PropSheet_IsDialogMessage(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  if (enableOwner) EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return st->applied ? 1 : 0;
}
