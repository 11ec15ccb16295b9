// Dialogs: the dialog class, the private state of each dialog, base units
// from the dialog font, and creation from a template in dialog units.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "dialog_private.h"
#include "menu_private.h"
#include "win/menu.h"
#include "win/restemplate.h"
#include "win/sysmetrics.h"
#include "win/controlchars.h"

namespace bfwin::dlg {
namespace {

// The table from dialog handle to its state. It is allocated with new and never freed, so it
// outlives static destructors, and every access below holds StateMutex.
std::unordered_map<HWND, std::shared_ptr<DialogState>>& States() {
  static auto* states = new std::unordered_map<HWND, std::shared_ptr<DialogState>>;
  return *states;
}

// Written by SetInteractive and read by IsInteractive, possibly from different threads, hence
// atomic.
std::atomic<bool> g_interactive{false};

const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The position of a top-level dialog: in the owner's client coordinates
// unless DS_ABSALIGN, centred on the screen for DS_CENTER, and kept on the
// screen, as Windows places them.
POINT PlaceTopLevel(const DialogTemplate& t, DWORD style, HWND owner, SIZE base, SIZE size) {
  // Template coordinates are dialog units: x in quarters of the base width, y in eighths of the
  // base height. For example, x = 20 with base.cx = 8 gives 40 pixels.
  POINT pt{MulDivRound(t.x, base.cx, 4), MulDivRound(t.y, base.cy, 8)};
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (style & DS_CENTER) {
    pt.x = (screenW - size.cx) / 2;
    pt.y = (screenH - size.cy) / 2;
  } else if (!(style & DS_ABSALIGN) && owner) {
    ClientToScreen(owner, &pt);
  }
  // The right and bottom edges are clamped before the left and top, so a window larger than the
  // screen keeps its top-left corner visible. For example, size.cx 1200 on a 1024-wide screen
  // makes pt.x -176 here and then 0.
  if (pt.x + size.cx > screenW) pt.x = screenW - size.cx;
  if (pt.y + size.cy > screenH) pt.y = screenH - size.cy;
  if (pt.x < 0) pt.x = 0;
  if (pt.y < 0) pt.y = 0;
  return pt;
}

HFONT CreateTemplateFont(const DialogTemplate& t) {
  // Null when the template carries no font; BaseUnitsOfFont then measures the system font instead.
  if (!(t.style & DS_SETFONT) || !t.hasFont) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  DeleteDC(dc);
  // A negative height asks CreateFont for the character height rather than the cell height. For
  // example, 8 points at 96 dpi gives -MulDivRound(8, 96, 72) = -11.
  return CreateFont(-MulDivRound(t.pointSize, dpi, 72), 0, 0, 0, t.weight, t.italic, FALSE, FALSE, t.charset,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                    t.faceName.c_str());
}

// Makes the controls in template order (which is the tab order); FALSE when
// one could not be made and the template does not allow that.
bool CreateControls(HWND hDlg, const DialogTemplate& t, HINSTANCE inst, HFONT font, SIZE base, DialogState* st) {
  for (const DialogItemTemplate& item : t.items) {
    // A text given as a resource takes precedence over the inline string.
    LPCSTR name = item.textResource.Empty() ? item.text.c_str() : item.textResource.AsResource();
    void* data = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    // Every item is forced to be a child, and WS_EX_NOPARENTNOTIFY keeps the control's creation
    // and destruction from sending WM_PARENTNOTIFY to the dialog.
    DWORD style = item.style | WS_CHILD, exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
    // WS_CAPTION is WS_BORDER plus WS_DLGFRAME, so this test picks controls with a plain border
    // but without a dialog frame.
    if ((style & WS_CAPTION) == WS_BORDER) {
      // As in Windows' three-dimensional dialogs, a bordered control gets a sunken edge instead.
      style &= ~WS_BORDER;
      exStyle |= WS_EX_CLIENTEDGE;
    }
    HWND c = CreateWindowEx(exStyle, item.className.c_str(), name, style,
                            MulDivRound(item.x, base.cx, 4), MulDivRound(item.y, base.cy, 8),
                            MulDivRound(item.cx, base.cx, 4), MulDivRound(item.cy, base.cy, 8), hDlg,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), inst, data);
    // Creating a control runs its window procedure, which may destroy the dialog. Once hDlg is
    // gone, no more controls are made and the caller sees a failure.
    if (!IsWindow(hDlg)) return false;
    if (!c) {
      // With DS_NOFAILCREATE, a control that could not be made is skipped and the remaining items
      // are still created.
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    if (font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Each control answering DLGC_DEFPUSHBUTTON overwrites defId, so the last one in template
    // order wins.
    if (DlgCode(c) & DLGC_DEFPUSHBUTTON) st->defId = item.id;
  }
  return true;
}

}  // namespace

// The product is formed in 64 bits, so a*b cannot overflow before the division. A zero divisor
// answers -1.
int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = static_cast<long long>(a) * b;
  long long half = (c < 0 ? -c : c) / 2;
  // Rounds half away from zero, as MulDiv does.
  n += ((n < 0) != (c < 0)) ? -half : half;
  return static_cast<int>(n / c);
}

std::mutex& StateMutex() {
  static auto* m = new std::mutex;
  return *m;
}

// The caller gets its own shared_ptr, so the state stays alive even if DetachState removes the
// entry meanwhile.
std::shared_ptr<DialogState> StateOf(HWND hDlg) {
  std::lock_guard<std::mutex> g(StateMutex());
  auto it = States().find(hDlg);
  return it == States().end() ? nullptr : it->second;
}

// An existing entry is returned unchanged. A new one starts with the system font's base units,
// which CreateFromTemplate then replaces with its own font's.
std::shared_ptr<DialogState> AttachState(HWND hDlg) {
  std::lock_guard<std::mutex> g(StateMutex());
  auto& slot = States()[hDlg];
  if (!slot) {
    slot = std::make_shared<DialogState>();
    slot->baseUnits = SIZE{LOWORD(GetDialogBaseUnits()), HIWORD(GetDialogBaseUnits())};
  }
  return slot;
}

std::vector<HWND> AskingDialogs() {
  std::lock_guard<std::mutex> g(StateMutex());
  // The handles are copied out under the lock, so callers can post to them after it is released.
  std::vector<HWND> asking;
  for (const auto& [hDlg, st] : States())
    if (st->asking && !st->ended) asking.push_back(hDlg);
  return asking;
}

void DetachState(HWND hDlg) {
  std::lock_guard<std::mutex> g(StateMutex());
  // The state itself is freed only when the last shared_ptr held elsewhere is dropped.
  States().erase(hDlg);
}

SIZE BaseUnitsOfFont(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  // Zero-initialised, so failed measurements leave zeros for the clamps below.
  TEXTMETRIC tm{};
  SIZE letters{};
  GetTextMetrics(dc, &tm);
  GetTextExtentPoint32(dc, kLetters, 52, &letters);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The average letter width is letters.cx/52, rounded to nearest. For example, cx = 390 gives
  // 390/26 = 15, then (15+1)/2 = 8, matching 7.5 rounded up.
  SIZE base{(letters.cx / 26 + 1) / 2, tm.tmHeight};
  // Clamped to at least 1, so a failed measurement never yields zero base units.
  if (base.cx <= 0) base.cx = 1;
  if (base.cy <= 0) base.cy = 1;
  return base;
}

void ReportHeadless(const char* what, const char* caption, const char* text, const char* answer) {
  // Names from archives reach the terminal here: a control character in one is shown,
  // never obeyed.
  const std::string shownCaption = EscapeControls(caption ? caption : "", false);
  if (text)
    fprintf(stderr, "[%s] %s: %s -> %s (nobody to answer)\n", what, shownCaption.c_str(),
            EscapeControls(text, true).c_str(), answer);
  else
    fprintf(stderr, "[%s] %s -> %s (nobody to answer)\n", what, shownCaption.c_str(), answer);
  fflush(stderr);
}

HWND CreateFromTemplate(const DialogTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal, int templateId) {
  RegisterDialogClass();
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_CONTROL) {
    // A dialog inside another takes part in its parent's tab order.
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (modal) style &= ~WS_CHILD;

  HFONT font = CreateTemplateFont(t);
  SIZE base = BaseUnitsOfFont(font);

  // A child window cannot have a menu bar, so none is loaded for WS_CHILD. Otherwise the bar is
  // counted by AdjustWindowRectEx, so the client area keeps the template's size.
  HMENU menu = (style & WS_CHILD) || t.menu.Empty() ? nullptr : LoadMenu(inst, t.menu.AsResource());
  // The client size in pixels, which AdjustWindowRectEx grows to the outer size for the frame,
  // caption and menu.
  RECT rc{0, 0, MulDivRound(t.cx, base.cx, 4), MulDivRound(t.cy, base.cy, 8)};
  AdjustWindowRectEx(&rc, style, menu != nullptr, exStyle);
  SIZE size{rc.right - rc.left, rc.bottom - rc.top};
  POINT pt;
  if (style & WS_CHILD)
    pt = POINT{MulDivRound(t.x, base.cx, 4), MulDivRound(t.y, base.cy, 8)};
  else
    pt = PlaceTopLevel(t, style, parent, base, size);

  LPCSTR cls = t.windowClass.Empty() ? WC_DIALOG : t.windowClass.AsResource();
  // Always created hidden, so the controls and WM_INITDIALOG run before anything is visible. A
  // modeless dialog is shown at the end; a modal one is shown by its loop.
  HWND hDlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style & ~WS_VISIBLE, pt.x, pt.y, size.cx, size.cy,
                             parent, menu, inst, nullptr);
  // Nothing else holds the font and menu yet, so they are freed here.
  if (!hDlg) {
    if (font) DeleteObject(font);
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  // The state is filled before the dialog procedure is installed, so any message the procedure
  // receives finds the font, base units and template id.
  std::shared_ptr<DialogState> st = AttachState(hDlg);
  st->font = font;
  // Only a font made here from the template is owned; one set later by WM_SETFONT is not.
  st->ownFont = font != nullptr;
  st->menu = menu;
  st->baseUnits = base;
  st->templateId = templateId;
  st->modal = modal;
  SetWindowLongPtr(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessage(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

  if (!CreateControls(hDlg, t, inst, font, base, st.get())) {
    if (IsWindow(hDlg)) DestroyWindow(hDlg);
    return nullptr;
  }

  // The first tab stop is passed as WM_INITDIALOG's wParam.
  HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  st->initializing = true;
  LRESULT focusFirst = SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // If the procedure destroyed the dialog during WM_INITDIALOG, the result is null.
  if (!IsWindow(hDlg)) return nullptr;
  st->initializing = false;
  if (focusFirst) {
    // The procedure may have destroyed or re-parented the suggested control, so the first tab stop
    // is looked up again.
    if (!IsWindow(first) || !IsChild(hDlg, first)) first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (first) {
      // Restored on activation too, so the activation that SetFocus brings
      // lands on this control at once.
      st->savedFocus = first;
      SetDialogFocus(hDlg, first);
    }
  }
  // Only a modeless dialog whose template asks for WS_VISIBLE is shown here.
  if ((t.style & WS_VISIBLE) && !modal) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    if (t.style & DS_SETFOREGROUND) SetForegroundWindow(hDlg);
  }
  return hDlg;
}

int TemplateIdOf(LPCSTR name) {
  // A MAKEINTRESOURCE name carries its number in the pointer value; "#123" gives 123, and any
  // other string gives 0.
  if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  if (name && name[0] == '#') return atoi(name + 1);
  return 0;
}

}  // namespace bfwin::dlg

namespace bfwin {

void RegisterDialogClass() {
  static std::once_flag once;
  // call_once registers the class exactly once, even from concurrent callers. DLGWINDOWEXTRA
  // reserves the DWLP_ slots used by SetWindowLongPtr.
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
  });
}

// As on Windows, the class exists before a program's first window, for code
// that makes a "#32770" window itself.
const bool g_dialogClassRegistered = (RegisterDialogClass(), true);

HWND CreateDialogFromTemplate(const DialogTemplate& tmpl, HINSTANCE hInstance, HWND hWndParent, DLGPROC proc,
                              LPARAM param) {
  // Modeless, with template id 0 until SetDialogTemplateId sets one.
  return dlg::CreateFromTemplate(tmpl, hInstance, hWndParent, proc, param, false, 0);
}

int GetDialogTemplateId(HWND hDlg) {
  auto st = dlg::StateOf(hDlg);
  return st ? st->templateId : 0;
}

void SetDialogTemplateId(HWND hDlg, int id) {
  // A window without dialog state is left unchanged.
  if (auto st = dlg::StateOf(hDlg)) st->templateId = id;
}

void SetInteractive(bool interactive) {
  dlg::g_interactive = interactive;
  // A presenter started or stopped: whoever answers now, menus may open again
  // (EndOpenQuestions ends them after its own call here).
  menu::AllowMenusAgain();
}
bool IsInteractive() { return dlg::g_interactive; }

}  // namespace bfwin

using namespace bfwin::dlg;

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
  bfwin::DialogTemplate t;
  if (!bfwin::LoadDialogTemplate(hInstance, lpTemplateName, &t)) return nullptr;
  // The id taken from the name is what GetDialogTemplateId later reports.
  return CreateFromTemplate(t, hInstance, hWndParent, lpDialogFunc, dwInitParam, false, TemplateIdOf(lpTemplateName));
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  bfwin::DialogTemplate t;
  // The template's size is computed from the template itself. A null or unparseable template sets
  // ERROR_INVALID_DATA.
  if (!lpTemplate || !bfwin::ParseDialogTemplate(lpTemplate, bfwin::DialogTemplateSize(lpTemplate), &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CreateFromTemplate(t, hInstance, hWndParent, lpDialogFunc, dwInitParam, false, 0);
}

// Converts in place with this dialog's own base units. For example, with base 7x14 a left of 4
// becomes 7 and a top of 8 becomes 14.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  auto st = StateOf(hDlg);
  if (!st || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpRect->left = MulDivRound(lpRect->left, st->baseUnits.cx, 4);
  lpRect->right = MulDivRound(lpRect->right, st->baseUnits.cx, 4);
  lpRect->top = MulDivRound(lpRect->top, st->baseUnits.cy, 8);
  lpRect->bottom = MulDivRound(lpRect->bottom, st->baseUnits.cy, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // Measured once from the system font on the first call, then cached; the width is in LOWORD and
  // the height in HIWORD.
  static const SIZE base = BaseUnitsOfFont(nullptr);
  return MAKELONG(base.cx, base.cy);
}
