// MessageBox: a modal dialog of "Static" and "Button" controls sized to its
// text, with the classic icons drawn here; or, when nobody can answer, the
// answer that loses no data.

#include <algorithm>
#include <mutex>
#include <vector>

#include "dialog_private.h"
#include "win/menu.h"
#include "win/restemplate.h"
#include "win/sysmetrics.h"

namespace bfwin::dlg {
namespace {

// Shows a modal message box built at run time from static and button controls laid out around its
// text, or answers without one when a script supplies the answer or nobody can interact. AskBox
// decides which way to go. A positive scripted answer wins. Otherwise a non-interactive run
// reports the question and returns the type's safe answer. Otherwise ShowBox fills a Box, may
// disable the thread's windows, and runs the dialog with BoxProc. BoxProc builds the controls from
// that Box on WM_INITDIALOG and ends the dialog with the id of a pressed button; icons are drawn
// on first use and cached per kind.
const int kIconId = 20;      // as Windows numbers a message box's icon
const int kTextId = 0xFFFF;  // and its text
const int kIconSize = 32;
const DWORD kStaticLeftNoPrefix = 0x0000 | 0x0080;  // SS_LEFT | SS_NOPREFIX
const DWORD kStaticIcon = 0x0003;                   // SS_ICON
const UINT kSetIcon = 0x0170;                       // STM_SETICON

// The button ids of a box in left-to-right order; only the first count entries are used.
struct ButtonSet {
  int ids[3];
  int count;
};

// Maps the MB_TYPEMASK bits to buttons; MB_OK and any value not listed give a single OK button.
ButtonSet ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO: return {{IDYES, IDNO}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL}, 2};
  }
  return {{IDOK}, 1};
}

// The captions of Japanese Windows.
const char* CaptionOf(int id) {
  // The &-marked letters become the buttons' keyboard mnemonics; unknown ids get no caption.
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "キャンセル";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "再試行(&R)";
    case IDIGNORE: return "無視(&I)";
    case IDYES: return "はい(&Y)";
    case IDNO: return "いいえ(&N)";
  }
  return "";
}

// Names exactly the four answers SafeAnswer can return, for ReportHeadless; any other id shows as
// "?".
const char* AnswerName(int id) {
  switch (id) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDNO: return "IDNO";
  }
  return "?";
}

// The answer used when nobody can answer: Cancel wherever the box has one, otherwise No or Abort,
// and OK for an OK-only box or an unknown type.
int SafeAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
  }
  return IDOK;
}

// ---------------------------------------------------------------------------
// Icons, drawn once per kind in the classic style: the shape goes into the
// mask too, the glyph only into the colour image.

class GdiPair {
public:
  // Creates a one-pixel pen and a solid brush and keeps both selected into dc for the object's
  // lifetime.
  GdiPair(HDC dc, COLORREF pen, COLORREF brush)
      : m_dc(dc), m_pen(CreatePen(PS_SOLID, 1, pen)), m_brush(CreateSolidBrush(brush)) {
    m_oldPen = SelectObject(dc, m_pen);
    m_oldBrush = SelectObject(dc, m_brush);
  }
  // Puts the previous pen and brush back before deleting the new ones, so nothing is deleted while
  // still selected.
  ~GdiPair() {
    SelectObject(m_dc, m_oldPen);
    SelectObject(m_dc, m_oldBrush);
    DeleteObject(m_pen);
    DeleteObject(m_brush);
  }

private:
  HDC m_dc;
  HPEN m_pen;
  HBRUSH m_brush;
  HGDIOBJ m_oldPen, m_oldBrush;
};

// Fills l,t to r,b (right and bottom exclusive) with a brush made and deleted for this one call.
void FillBox(HDC dc, int l, int t, int r, int b, COLORREF color) {
  RECT rc{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

// Draws the icon's outline. With mask set every pen and brush is black, so the shape marks the
// opaque area of the monochrome mask. Hand gives a red circle, exclamation a yellow triangle, and
// every other kind a white bubble.
void DrawShape(HDC dc, UINT kind, bool mask) {
  const COLORREF black = RGB(0, 0, 0);
  switch (kind) {
    case MB_ICONHAND: {
      GdiPair g(dc, mask ? black : RGB(128, 0, 0), mask ? black : RGB(255, 0, 0));
      Ellipse(dc, 1, 1, 31, 31);
      break;
    }
    case MB_ICONEXCLAMATION: {
      GdiPair g(dc, black, mask ? black : RGB(255, 255, 0));
      const POINT triangle[] = {{15, 1}, {30, 29}, {1, 29}};
      Polygon(dc, triangle, 3);
      break;
    }
    // The tail is drawn first so the ellipse painted over it hides the join.
    default: {  // the speech bubble of information and question
      GdiPair g(dc, black, mask ? black : RGB(255, 255, 255));
      const POINT tail[] = {{8, 22}, {5, 31}, {16, 25}};
      Polygon(dc, tail, 3);
      Ellipse(dc, 1, 1, 31, 27);
      break;
    }
  }
}

// Draws the symbol inside the shape, into the colour image only: a white cross for hand, a black
// exclamation mark, a blue i for asterisk and a bold blue question mark centred in the bubble's
// ellipse; other kinds draw nothing.
void DrawGlyph(HDC dc, UINT kind) {
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), blue = RGB(0, 0, 255);
  switch (kind) {
    case MB_ICONHAND: {
      GdiPair g(dc, white, white);
      const POINT down[] = {{9, 11}, {11, 9}, {22, 20}, {20, 22}};
      const POINT up[] = {{20, 9}, {22, 11}, {11, 22}, {9, 20}};
      Polygon(dc, down, 4);
      Polygon(dc, up, 4);
      break;
    }
    case MB_ICONEXCLAMATION:
      FillBox(dc, 14, 9, 17, 21, black);
      FillBox(dc, 14, 23, 17, 26, black);
      break;
    case MB_ICONASTERISK:
      FillBox(dc, 14, 5, 18, 9, blue);
      FillBox(dc, 14, 11, 18, 22, blue);
      FillBox(dc, 12, 20, 20, 22, blue);
      break;
    case MB_ICONQUESTION: {
      // A negative height asks for a 22-pixel character height, filling most of the 26-pixel-tall
      // ellipse.
      HFONT font = CreateFont(-22, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, blue);
      RECT rc{1, 1, 31, 27};
      DrawText(dc, "?", 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      DeleteObject(font);
      break;
    }
  }
}

// Builds a 32x32 icon from a monochrome mask and a 32-bit colour bitmap, both drawn through one
// memory DC. The mask starts white, which is transparent, and gets the shape in black; the colour
// image starts black and gets the coloured shape plus the glyph.
HICON MakeIcon(UINT kind) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, nullptr);
  HBITMAP color = CreateBitmap(kIconSize, kIconSize, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  PatBlt(dc, 0, 0, kIconSize, kIconSize, WHITENESS);
  DrawShape(dc, kind, true);
  // Where the mask is clear the colour image stays black, as an icon's must.
  SelectObject(dc, color);
  PatBlt(dc, 0, 0, kIconSize, kIconSize, BLACKNESS);
  DrawShape(dc, kind, false);
  DrawGlyph(dc, kind);
  SelectObject(dc, old);
  // fIcon TRUE makes an icon rather than a cursor; the hotspot is the centre.
  ICONINFO info{TRUE, kIconSize / 2, kIconSize / 2, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  DeleteDC(dc);
  return icon;
}

// Returns the cached icon for the MB_ICONMASK bits, or null when there is no icon or an unknown
// one. The four kinds are 0x10 to 0x40, so kind >> 4 minus 1 indexes 0 to 3; MB_ICONQUESTION,
// 0x20, uses slot 1. Each icon is made on first request under the mutex and reused afterwards.
HICON IconFor(UINT type) {
  UINT kind = type & MB_ICONMASK;
  if (kind != MB_ICONHAND && kind != MB_ICONQUESTION && kind != MB_ICONEXCLAMATION && kind != MB_ICONASTERISK)
    return nullptr;
  static std::mutex lock;
  static HICON icons[4] = {};
  std::lock_guard<std::mutex> g(lock);
  HICON& slot = icons[(kind >> 4) - 1];
  if (!slot) slot = MakeIcon(kind);
  return slot;
}

// ---------------------------------------------------------------------------
// The box

struct Box;
bool HasButton(const Box& box, int id);

// Everything BoxProc needs, passed by address as the dialog's init parameter; it lives on
// ShowBox's stack for the whole modal loop.
struct Box {
  const char* text;
  UINT type;
  ButtonSet buttons;
  // Index into buttons.ids of the default button, kept below buttons.count by ShowBox.
  int defIndex;
  int escapeAnswer;  // what Escape and the close box answer, 0 where they do nothing
};

bool HasButton(const Box& box, int id) {
  for (int i = 0; i < box.buttons.count; ++i)
    if (box.buttons.ids[i] == id) return true;
  return false;
}

// Cancel if the box has one, otherwise the only button of a one-button box (OK for MB_OK),
// otherwise 0, so Escape does nothing in Yes/No and Abort/Retry/Ignore boxes.
int EscapeAnswerOf(const Box& box) {
  if (HasButton(box, IDCANCEL)) return IDCANCEL;
  return box.buttons.count == 1 ? box.buttons.ids[0] : 0;
}

// Creates a visible child control; its id travels in the HMENU argument, as child windows require.
// The font is set without a redraw.
HWND MakeControl(HWND hDlg, const char* cls, const char* text, DWORD style, const RECT& rc, int id, HFONT font) {
  HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, cls, text, WS_CHILD | WS_VISIBLE | style, rc.left, rc.top,
                          rc.right - rc.left, rc.bottom - rc.top, hDlg,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (c && font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

// Lays the box out around its text (the text wraps at three quarters of the
// screen's width) and makes its controls; false when one could not be made.
bool BuildBox(HWND hDlg, const Box& box) {
  // The dialog's font fixes the base units that dx and dy use to turn dialog units into pixels: a
  // quarter of the average width across, an eighth of the height down. With base 8x16, margin is
  // 14, gap 8, the minimum button width 100 and the button height 28.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessage(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SIZE base = BaseUnitsOfFont(font);
  if (std::shared_ptr<DialogState> st = StateOf(hDlg)) st->baseUnits = base;
  auto dx = [&](int du) { return MulDivRound(du, base.cx, 4); };
  auto dy = [&](int du) { return MulDivRound(du, base.cy, 8); };
  const int margin = dx(7), gap = dx(4);
  HICON icon = IconFor(box.type);

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const int textLeft = icon ? margin + kIconSize + margin : margin;
  // DT_CALCRECT keeps this wrap width and sets right and bottom to the size the text needs. On a
  // 1024-pixel screen with an icon and margin 14 the limit is 768 - 60 - 14 = 694, and it is never
  // below dx(40).
  RECT text{0, 0, std::max(GetSystemMetrics(SM_CXSCREEN) * 3 / 4 - textLeft - margin, dx(40)), 0};
  DrawText(dc, box.text, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  int buttonW = dx(50);
  // Every button gets the same width: the widest caption plus a gap on each side, at least dx(50).
  for (int i = 0; i < box.buttons.count; ++i) {
    RECT cap{0, 0, 0, 0};
    DrawText(dc, CaptionOf(box.buttons.ids[i]), -1, &cap, DT_CALCRECT | DT_SINGLELINE);
    buttonW = std::max(buttonW, static_cast<int>(cap.right) + 2 * gap);
  }
  SelectObject(dc, oldFont);
  DeleteDC(dc);

  const int textW = text.right, textH = text.bottom;
  const int iconH = icon ? kIconSize : 0;
  // Text shorter than the icon is centred against it; a 16-pixel text beside the 32-pixel icon
  // starts 8 pixels lower.
  const int textTop = margin + (textH < iconH ? (iconH - textH) / 2 : 0);
  const int buttonsTop = margin + std::max(textH, iconH) + margin + dy(2);
  const int buttonH = dy(14);
  // Three 100-pixel buttons with gap 8 make a row of 316; the client is wide enough for both the
  // text and this row with margins.
  const int rowW = box.buttons.count * buttonW + (box.buttons.count - 1) * gap;
  const int clientW = std::max(textLeft + textW + margin, rowW + 2 * margin);
  const int clientH = buttonsTop + buttonH + margin;

  if (icon) {
    // The icon control takes no font; the icon handle reaches it by STM_SETICON.
    HWND iconCtl = MakeControl(hDlg, "Static", nullptr, kStaticIcon, RECT{margin, margin, margin + kIconSize,
                                                                          margin + kIconSize}, kIconId, nullptr);
    if (!iconCtl) return false;
    SendMessage(iconCtl, kSetIcon, reinterpret_cast<WPARAM>(icon), 0);
  }
  if (!MakeControl(hDlg, "Static", box.text, kStaticLeftNoPrefix,
                   RECT{textLeft, textTop, textLeft + textW, textTop + textH}, kTextId, font))
    return false;
  // Centres the button row. Only the first button starts a group, and every button is a tab stop.
  int x = (clientW - rowW) / 2;
  for (int i = 0; i < box.buttons.count; ++i) {
    DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == box.defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (!MakeControl(hDlg, "Button", CaptionOf(box.buttons.ids[i]), style,
                     RECT{x, buttonsTop, x + buttonW, buttonsTop + buttonH}, box.buttons.ids[i], font))
      return false;
    x += buttonW + gap;
  }

  // Turns the client size into a window size using the dialog's own styles, so the caption and
  // frame are added.
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(hDlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(hDlg, GWL_EXSTYLE)));
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // Over the owner, so a question asked from a window comes up on it rather
  // than somewhere else on the screen; centred on the screen without one
  // that can be seen.
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  RECT over{0, 0, screenW, screenH};
  HWND owner = GetWindow(hDlg, GW_OWNER);
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  // An owner spanning x 100 to 500 with a 300-wide box gives left 150. The clamps keep the box on
  // screen, and one larger than the screen is pinned at 0.
  int left = (over.left + over.right - w) / 2, top = (over.top + over.bottom - h) / 2;
  left = std::max(0, std::min(left, screenW - w));
  top = std::max(0, std::min(top, screenH - h));
  SetWindowPos(hDlg, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// The Box pointer from WM_INITDIALOG's lParam is kept in DWLP_USER; the later handlers return
// FALSE while it is unset.
INT_PTR CALLBACK BoxProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* box = reinterpret_cast<Box*>(lParam);
      SetWindowLongPtr(hDlg, DWLP_USER, lParam);
      // Marks the dialog as a message box in its shared state.
      if (auto st = StateOf(hDlg)) st->messageBox = true;
      if (!BuildBox(hDlg, *box)) {
        // A failed build ends the box with 0, which ShowBox passes on as the answer.
        EndDialog(hDlg, 0);
        return FALSE;
      }
      // A box without a way out shows its close box disabled, as it acts.
      if (!box->escapeAnswer) EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      // defIndex is already below the button count, so this id names a real button.
      const int defId = box->buttons.ids[box->defIndex];
      SendMessage(hDlg, DM_SETDEFID, defId, 0);
      SetDialogFocus(hDlg, GetDlgItem(hDlg, defId));
      MessageBeep(box->type & MB_ICONMASK);
      // FALSE keeps the focus that SetDialogFocus gave the default button.
      return FALSE;
    }
    // Ends the box without user input: it reports the caption, text and chosen answer, then
    // returns the type's safe answer.
    case kEndUnanswered: {
      auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(hDlg, DWLP_USER));
      if (!box) return FALSE;
      const int safe = SafeAnswer(box->type);
      // Captions longer than 255 characters are cut in the report.
      char caption[256];
      GetWindowText(hDlg, caption, sizeof caption);
      ReportHeadless("message box", caption, box->text, AnswerName(safe));
      EndDialog(hDlg, safe);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(hDlg, DWLP_USER));
      if (!box) return FALSE;
      int id = LOWORD(wParam);
      // Escape and the close button answer only where the box has a way out.
      if (id == IDCANCEL && !HasButton(*box, IDCANCEL)) {
        if (box->escapeAnswer) EndDialog(hDlg, box->escapeAnswer);
        return TRUE;
      }
      // Commands from anything other than the box's own buttons are swallowed.
      if (HasButton(*box, id)) EndDialog(hDlg, id);
      return TRUE;
    }
  }
  return FALSE;
}

// MB_TASKMODAL without an owner holds every top-level window of the thread.
std::vector<HWND> DisableThreadWindows() {
  // Collects the thread's enabled top-level windows first and disables them afterwards, so the
  // caller re-enables only the windows this call disabled.
  struct Collect {
    static BOOL CALLBACK Each(HWND h, LPARAM lp) {
      if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId() && IsWindowEnabled(h))
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
      return TRUE;
    }
  };
  std::vector<HWND> list;
  EnumWindows(Collect::Each, reinterpret_cast<LPARAM>(&list));
  for (HWND h : list) EnableWindow(h, FALSE);
  return list;
}

// Runs the dialog itself; escapeAnswer 0 takes the default from EscapeAnswerOf.
int ShowBox(HWND hWnd, const char* text, const char* caption, UINT type, int escapeAnswer) {
  // MB_DEFBUTTON2 (0x100) gives index 1; an index past the last button, such as MB_DEFBUTTON3 on a
  // Yes/No box, falls back to the first.
  Box box{text, type, ButtonsOf(type), static_cast<int>((type & MB_DEFMASK) >> 8), 0};
  if (box.defIndex >= box.buttons.count) box.defIndex = 0;
  box.escapeAnswer = escapeAnswer ? escapeAnswer : EscapeAnswerOf(box);

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  if (type & MB_SETFOREGROUND) t.style |= DS_SETFOREGROUND;
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
  t.caption = caption;

  std::vector<HWND> held;
  if ((type & MB_MODEMASK) == MB_TASKMODAL && !hWnd) held = DisableThreadWindows();
  INT_PTR r = DialogBoxInternal(t, nullptr, hWnd, BoxProc, reinterpret_cast<LPARAM>(&box), 0, MSGF_MESSAGEBOX);
  // Windows destroyed while the box was up are skipped.
  for (HWND h : held)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // A negative result from the dialog becomes 0.
  return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace
}  // namespace bfwin::dlg

using namespace bfwin::dlg;

namespace {

// escapeAnswer: what Escape and the close box answer, 0 for the type's own.
int AskBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, int escapeAnswer) {
  // Null text shows as empty, and a null caption gets the default caption.
  const char* text = lpText ? lpText : "";
  const char* caption = lpCaption ? lpCaption : "エラー";
  const int safe = SafeAnswer(uType);
  bfwin::MessageBoxQuestion question{hWnd, text, caption, uType, safe};
  bfwin::ModalScript script = CurrentScript();
  // A script callback answers first. A positive answer is returned as is; 0 falls through to the
  // non-interactive check; a negative one shows the box even in a non-interactive run.
  int scripted = script.messageBox ? script.messageBox(question, script.data) : 0;
  if (scripted > 0) return scripted;
  if (scripted == 0 && !bfwin::IsInteractive()) {
    ReportHeadless("message box", caption, text, AnswerName(safe));
    return safe;
  }
  return ShowBox(hWnd, text, caption, uType, escapeAnswer);
}

}  // namespace

// Escape and the close box follow the box type here.
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return AskBox(hWnd, lpText, lpCaption, uType, 0);
}

// Keeps the icon, default-button and mode bits but forces Yes/No buttons, and makes Escape and the
// close box answer No, which they otherwise could not.
int bfwin::ConfirmationBox(HWND hWnd, const char* text, const char* caption, UINT type) {
  return AskBox(hWnd, text, caption, (type & ~MB_TYPEMASK) | MB_YESNO, IDNO);
}

// Makes no sound and reports success.
BOOL MessageBeep(UINT uType) { return TRUE; }
