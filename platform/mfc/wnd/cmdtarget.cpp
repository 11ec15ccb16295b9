/*
 * Finds and calls message-map handlers for commands and notifications. Each map links to its base
 * class's map, and FindMessageEntry walks that chain from the most derived map down to
 * CCmdTarget's, so the first match wins. OnCmdMsg decodes the message and the code from nCode,
 * then calls the entry's handler through the signature its nSig names.
 */
#include "afxstate.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // Holds only the end marker, and the null base link ends every walk here.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

bool Matches(const AFX_MSGMAP_ENTRY& e, UINT nMessage, UINT nCode, UINT nID) {
  // The id range is inclusive, so a single-id entry has nID equal to nLastID.
  return e.nMessage == nMessage && e.nCode == nCode && nID >= e.nID && nID <= e.nLastID;
}

}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e)
      if (Matches(*e, nMessage, nCode, nID)) return e;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The high word carries the message and the low word the notification code. A high word of 0
  // means a plain WM_COMMAND.
  UINT nMsg = HIWORD(static_cast<UINT>(nCode));
  UINT code = LOWORD(static_cast<UINT>(nCode));
  if (nMsg == 0) nMsg = WM_COMMAND;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(nMsg, code, nID);
  if (!e) return FALSE;
  if (nMsg == WM_NOTIFY) {
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    LRESULT ignored = 0;
    // A missing AFX_NOTIFY or result pointer sends the handler's result to a local, so handlers
    // can always write *pResult.
    LRESULT* pResult = notify && notify->pResult ? notify->pResult : &ignored;
    NMHDR* pNMHDR = notify ? notify->pNMHDR : nullptr;
    switch (e->nSig) {
      case AfxSigNotify_v:
        (this->*BfFromPmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(pNMHDR, pResult);
        return TRUE;
      case AfxSigNotify_b:
        return (this->*BfFromPmsg<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(pNMHDR, pResult);
      case AfxSigNotify_RANGE:
        (this->*BfFromPmsg<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, pNMHDR, pResult);
        return TRUE;
      case AfxSigNotify_EX:
        return (this->*BfFromPmsg<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, pNMHDR, pResult);
      // A signature not listed here is reported as not handled.
      default:
        return FALSE;
    }
  }
  switch (e->nSig) {
    case AfxSigCmd_v:
      (this->*e->pfn)();
      return TRUE;
    case AfxSigCmd_b:
      return (this->*BfFromPmsg<BOOL (CCmdTarget::*)()>(e->pfn))();
    case AfxSigCmd_RANGE:
      (this->*BfFromPmsg<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
      return TRUE;
    case AfxSigCmd_EX:
      return (this->*BfFromPmsg<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
    default:
      return FALSE;
  }
}
