/*
 * Records each WM_NOTIFY the parent receives as a Note, copying fields while the sent structure
 * still exists, and hands the notes to tests filtered by code. SetUp installs a parent reply that
 * counts WM_CONTEXTMENU, records every notification, then lets the AnswerWith callback set the
 * result. Reading the notes empties the queue. ClickWith and KeyWith hold modifier keys around
 * injected input, then pump so the notifications arrive before they are read.
 */
#include "NotifyTest.h"

#include <algorithm>
#include <map>

#include "win/user_input.h"

namespace ctltest {

namespace {

// Notification ranges count down from their FIRST value, so as unsigned numbers the LAST bound is
// the smaller one.
bool IsListViewCode(UINT code) { return code <= LVN_FIRST && code >= LVN_LAST; }
bool IsHeaderCode(UINT code) { return code <= HDN_FIRST && code >= HDN_LAST; }
bool IsClickCode(UINT code) { return code == NM_CLICK || code == NM_DBLCLK || code == NM_RCLICK || code == NM_RDBLCLK; }

// GETDISPINFO and KEYDOWN are tested before the general list range because their structures differ
// from NMLISTVIEW.
Note Record(NMHDR* hdr) {
  Note n;
  n.from = hdr->hwndFrom;
  n.code = hdr->code;
  char cls[32] = "";
  // If GetClassName fails, cls stays empty and fromList is false.
  GetClassName(hdr->hwndFrom, cls, sizeof cls);
  bool fromList = std::string(cls) == WC_LISTVIEW;
  if (hdr->code == LVN_GETDISPINFO) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
    n.item = di->item.iItem;
    n.sub = di->item.iSubItem;
    // For GETDISPINFO, changed holds the mask of fields the control asks for.
    n.changed = di->item.mask;
  } else if (hdr->code == LVN_KEYDOWN) {
    n.vkey = reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey;
  } else if (IsListViewCode(hdr->code) || (fromList && IsClickCode(hdr->code))) {
    // NMITEMACTIVATE begins as NMLISTVIEW does.
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    n.item = nm->iItem;
    n.sub = nm->iSubItem;
    n.oldState = nm->uOldState;
    n.newState = nm->uNewState;
    n.changed = nm->uChanged;
    n.pt = nm->ptAction;
    n.lParam = nm->lParam;
  } else if (IsHeaderCode(hdr->code)) {
    auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
    n.item = nm->iItem;
    // The width is taken only when the item carries HDI_WIDTH; otherwise it stays -1.
    if (nm->pitem && (nm->pitem->mask & HDI_WIDTH)) n.width = nm->pitem->cxy;
  }
  return n;
}

}  // namespace

std::string CodeName(UINT code) {
  static const std::map<UINT, const char*> names = {
      {NM_CLICK, "NM_CLICK"},
      {NM_DBLCLK, "NM_DBLCLK"},
      {NM_RETURN, "NM_RETURN"},
      {NM_RCLICK, "NM_RCLICK"},
      {NM_RDBLCLK, "NM_RDBLCLK"},
      {NM_SETFOCUS, "NM_SETFOCUS"},
      {NM_KILLFOCUS, "NM_KILLFOCUS"},
      {LVN_ITEMCHANGING, "LVN_ITEMCHANGING"},
      {LVN_ITEMCHANGED, "LVN_ITEMCHANGED"},
      {LVN_INSERTITEM, "LVN_INSERTITEM"},
      {LVN_DELETEITEM, "LVN_DELETEITEM"},
      {LVN_DELETEALLITEMS, "LVN_DELETEALLITEMS"},
      {LVN_COLUMNCLICK, "LVN_COLUMNCLICK"},
      {LVN_BEGINDRAG, "LVN_BEGINDRAG"},
      {LVN_BEGINRDRAG, "LVN_BEGINRDRAG"},
      {LVN_GETDISPINFO, "LVN_GETDISPINFO"},
      {LVN_KEYDOWN, "LVN_KEYDOWN"},
      {HDN_ITEMCHANGING, "HDN_ITEMCHANGING"},
      {HDN_ITEMCHANGED, "HDN_ITEMCHANGED"},
      {HDN_ITEMCLICK, "HDN_ITEMCLICK"},
      {HDN_DIVIDERDBLCLICK, "HDN_DIVIDERDBLCLICK"},
      {HDN_BEGINTRACK, "HDN_BEGINTRACK"},
      {HDN_ENDTRACK, "HDN_ENDTRACK"},
      {HDN_TRACK, "HDN_TRACK"},
  };
  auto it = names.find(code);
  // Codes missing from the table print as signed numbers, so codes below zero read as negative.
  return it != names.end() ? it->second : std::to_string(static_cast<int>(code));
}

void NotifyTest::SetUp() {
  ControlTest::SetUp();
  m_notes.clear();
  m_answer = nullptr;
  contextMenus = 0;
  SetReply([this](UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    if (msg == WM_CONTEXTMENU) {
      ++contextMenus;
      *result = 0;
      return true;
    }
    if (msg != WM_NOTIFY) return false;
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The note is recorded before the answer runs.
    m_notes.push_back(Record(hdr));
    *result = 0;
    if (m_answer && m_answer(hdr, result)) return true;
    // Every WM_NOTIFY counts as handled, whatever the answer returns.
    return true;
  });
}

std::vector<Note> NotifyTest::Notes(const std::vector<UINT>& codes) {
  std::vector<Note> out;
  for (const Note& n : m_notes)
    if (codes.empty() || std::find(codes.begin(), codes.end(), n.code) != codes.end()) out.push_back(n);
  m_notes.clear();
  return out;
}

std::vector<UINT> NotifyTest::Codes(const std::vector<UINT>& codes) {
  std::vector<UINT> out;
  // Codes also empties the queue, through Notes.
  for (const Note& n : Notes(codes)) out.push_back(n.code);
  return out;
}

void NotifyTest::ClickWith(HWND ctl, int x, int y, std::vector<int> mods, DWORD time) {
  // Presses and releases carry the click's time stamp.
  for (int vk : mods) bfwin::InjectKey(vk, true, time);
  Click(ctl, x, y, time);
  for (int vk : mods) bfwin::InjectKey(vk, false, time);
  Pump();
}

void NotifyTest::KeyWith(int vk, std::vector<int> mods) {
  for (int m : mods) bfwin::InjectKey(m, true);
  Key(vk);
  for (int m : mods) bfwin::InjectKey(m, false);
  Pump();
}

}  // namespace ctltest
