// Message maps and CCmdTarget, the class that routes commands through them.
//
// A map is a table of entries made by the ON_ macros between
// BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP(); each class's
// table names its base class's, so a lookup walks from the most derived
// class to CCmdTarget. Each entry holds the handler as a member function
// pointer converted to one common type, plus a signature code that says how
// to decode the message's parameters and which type to convert it back to.
// The macros convert with static_cast, so a handler with the wrong
// parameters does not compile.
//
// Handlers are named as ClassWizard writes them, without the class:
// ON_BN_CLICKED(IDC_BROWSE, OnBrowse); a base class's handler is named with
// its class: ON_COMMAND(ID_HELP, CWinApp::OnHelp).
#pragma once

#include "mfc/object.h"
#include "win/base.h"

// Marks message handlers in class declarations.
#define afx_msg

class CCmdTarget;
typedef void (CCmdTarget::*AFX_PMSG)();

// Member function pointers of every signature share one representation, so
// the table keeps a bit copy and the dispatch copies it back to the type the
// signature code names.
template <class F>
inline AFX_PMSG BfToPmsg(F f) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG), "member function pointers differ in size");
  AFX_PMSG r;
  __builtin_memcpy(&r, &f, sizeof(r));
  return r;
}

template <class F>
inline F BfFromPmsg(AFX_PMSG pfn) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG), "member function pointers differ in size");
  F r;
  __builtin_memcpy(&r, &pfn, sizeof(r));
  return r;
}

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message, or WM_COMMAND / WM_NOTIFY (+ WM_REFLECT_BASE)
  UINT nCode;     // the control notification code (16 bits)
  UINT nID;       // first control or command id
  UINT nLastID;   // last id of a range (nID otherwise)
  UINT_PTR nSig;  // how to call pfn (AfxSig)
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The signatures a handler may have. Command handlers are members of a
// CCmdTarget, window-message handlers members of a CWnd.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,

  // Commands, control notifications and WM_NOTIFY
  AfxSigCmd_v,         // void ()
  AfxSigCmd_b,         // BOOL ()                          *_REFLECT_EX: FALSE lets the parent see it too
  AfxSigCmd_RANGE,     // void (UINT nID)
  AfxSigCmd_EX,        // BOOL (UINT nID)                  FALSE: routing goes on
  AfxSigNotify_v,      // void (NMHDR*, LRESULT*)
  AfxSigNotify_b,      // BOOL (NMHDR*, LRESULT*)
  AfxSigNotify_RANGE,  // void (UINT nID, NMHDR*, LRESULT*)
  AfxSigNotify_EX,     // BOOL (UINT nID, NMHDR*, LRESULT*)

  // Window messages
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)          ON_MESSAGE
  AfxSig_vv,        // void ()
  AfxSig_bv,        // BOOL ()
  AfxSig_uv,        // UINT ()                           WM_GETDLGCODE
  AfxSig_hv,        // HCURSOR ()                        WM_QUERYDRAGICON
  AfxSig_is,        // int (LPCREATESTRUCT)              WM_CREATE
  AfxSig_bs,        // BOOL (LPCREATESTRUCT)             WM_NCCREATE
  AfxSig_bD,        // BOOL (CDC*)                       WM_ERASEBKGND, WM_ICONERASEBKGND
  AfxSig_vb,        // void (BOOL)                       WM_ENABLE
  AfxSig_vbw,       // void (BOOL, UINT)                 WM_SHOWWINDOW
  AfxSig_vbh,       // void (BOOL, DWORD)                WM_ACTIVATEAPP
  AfxSig_vW,        // void (CWnd*)                      WM_SETFOCUS, WM_KILLFOCUS, WM_CAPTURECHANGED
  AfxSig_vWp,       // void (CWnd*, CPoint)              WM_CONTEXTMENU
  AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)          WM_ACTIVATE
  AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)          WM_SETCURSOR
  AfxSig_vwii,      // void (UINT, int, int)             WM_SIZE
  AfxSig_vii,       // void (int, int)                   WM_MOVE
  AfxSig_vwp,       // void (UINT, CPoint)               mouse buttons and moves, WM_NCLBUTTONDOWN...
  AfxSig_bwsp,      // BOOL (UINT, short, CPoint)        WM_MOUSEWHEEL
  AfxSig_lp,        // LRESULT (CPoint)                  WM_NCHITTEST
  AfxSig_vwww,      // void (UINT, UINT, UINT)           keys and characters
  AfxSig_vt,        // void (UINT_PTR)                   WM_TIMER
  AfxSig_vwl,       // void (UINT, LPARAM)               WM_SYSCOMMAND, WM_PARENTNOTIFY
  AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*)    WM_HSCROLL, WM_VSCROLL
  AfxSig_vwwX,      // void (UINT, UINT)                 reflected WM_HSCROLL, WM_VSCROLL
  AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)        WM_CTLCOLOR*
  AfxSig_hDw,       // HBRUSH (CDC*, UINT)               reflected WM_CTLCOLOR*
  AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT)      WM_DRAWITEM
  AfxSig_vMEASURE,  // void (int, LPMEASUREITEMSTRUCT)   WM_MEASUREITEM
  AfxSig_iCOMPARE,  // int (int, LPCOMPAREITEMSTRUCT)    WM_COMPAREITEM
  AfxSig_vDELETE,   // void (int, LPDELETEITEMSTRUCT)    WM_DELETEITEM
  AfxSig_iwWw,      // int (UINT, CListBox*, UINT)       WM_VKEYTOITEM, WM_CHARTOITEM
  AfxSig_vMwb,      // void (CMenu*, UINT, BOOL)         WM_INITMENUPOPUP
  AfxSig_vwwh,      // void (UINT, UINT, HMENU)          WM_MENUSELECT
  AfxSig_lwwM,      // LRESULT (UINT, UINT, CMenu*)      WM_MENUCHAR
  AfxSig_vh,        // void (HDROP)                      WM_DROPFILES
  AfxSig_vMINMAX,   // void (MINMAXINFO*)                WM_GETMINMAXINFO
  AfxSig_vPOS,      // void (WINDOWPOS*)                 WM_WINDOWPOSCHANGING/CHANGED
  AfxSig_vws,       // void (int, LPSTYLESTRUCT)         WM_STYLECHANGING/CHANGED

  // Thread messages
  AfxSigThread_vwl,  // void (WPARAM, LPARAM)             ON_THREAD_MESSAGE
};

// Control notifications and window messages handled by the control itself
// (reflection) are looked up under WM_REFLECT_BASE + the message. All the
// WM_CTLCOLOR* messages meet under WM_CTLCOLOR.
#define WM_REFLECT_BASE 0xBC00
#define WM_CTLCOLOR 0x0019
#define CN_COMMAND 0

struct AFX_CMDHANDLERINFO;

// The framework's base for everything that receives commands.
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
public:
  CCmdTarget() = default;

  // Routes a command (nCode a control notification, CN_COMMAND for menus
  // and accelerators) or, with MAKELONG(code, WM_NOTIFY) and pExtra the
  // AFX_NOTIFY, a WM_NOTIFY notification to this object's map. TRUE when a
  // handler took it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // The entry of this object's maps, from the most derived, that takes
  // message nMessage with code nCode for id nID; null when none does.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

// What WM_NOTIFY carries to OnCmdMsg.
struct NMHDR;
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// ---------------------------------------------------------------------------
// Declaring and defining maps

// clang-format off
#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();   \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                         \
      {0, 0, 0, 0, AfxSig_end, nullptr}};                                                         \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
  }

// ---------------------------------------------------------------------------
// Commands and control notifications

#define BF_CMD_FN(sig, fn) BfToPmsg(static_cast<sig>(&ThisClass::fn))
#define BF_CMD_ENTRY(msg, code, id, idLast, asig, type, fn) \
  {(UINT)(msg), (WORD)(int)(code), (UINT)(id), (UINT)(idLast), asig, BF_CMD_FN(type, fn)},

#define ON_COMMAND(id, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, id, AfxSigCmd_v, void (CCmdTarget::*)(), memberFxn)
#define ON_COMMAND_EX(id, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, id, AfxSigCmd_EX, BOOL (CCmdTarget::*)(UINT), memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, AfxSigCmd_RANGE, void (CCmdTarget::*)(UINT), memberFxn)
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND, wNotifyCode, id, id, AfxSigCmd_v, void (CCmdTarget::*)(), memberFxn)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND, wNotifyCode, id, idLast, AfxSigCmd_RANGE, void (CCmdTarget::*)(UINT), memberFxn)

#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  BF_CMD_ENTRY(WM_NOTIFY, wNotifyCode, id, id, AfxSigNotify_v, void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                  \
  BF_CMD_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast, AfxSigNotify_RANGE,       \
               void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                             \
  BF_CMD_ENTRY(WM_NOTIFY, wNotifyCode, id, id, AfxSigNotify_EX,              \
               BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)

// Notifications a control handles itself. The _EX forms return FALSE to
// let the parent handle the notification as well.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigCmd_v, void (CCmdTarget::*)(), memberFxn)
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  BF_CMD_ENTRY(WM_COMMAND + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigCmd_b, BOOL (CCmdTarget::*)(), memberFxn)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                            \
  BF_CMD_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigNotify_v, \
               void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                         \
  BF_CMD_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigNotify_b, \
               BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)
// clang-format on

// The control notifications by name.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---------------------------------------------------------------------------
// Any message by number

// clang-format off
#define ON_MESSAGE(message, memberFxn)                                                 \
  {(UINT)(message), 0, 0, 0, AfxSig_lwl,                                               \
   BfToPmsg(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},
// A message posted to a user-interface thread with no window.
#define ON_THREAD_MESSAGE(message, memberFxn)                                          \
  {(UINT)(message), 0, 0, 0, AfxSigThread_vwl,                                         \
   BfToPmsg(static_cast<void (CWinThread::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},
// clang-format on
