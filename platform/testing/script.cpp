// Scripted answers to message boxes and modal dialogs, through the dialog
// manager's script hook.

#include <deque>
#include <mutex>

#include "bftest/testing.h"
#include "win/dialog_hooks.h"
#include "win/process.h"

namespace bftest {

// One scripted reply. BoxAnswer returns `answer` for a message box, and BoxWindow lets the box be
// shown and later runs `action` on its window. DialogAction runs `action` on a dialog, and
// DialogAnswer clicks control `answer` in it. Only Repeat::Always sets `always`.
struct ScriptEntry {
  enum Kind { BoxAnswer, BoxWindow, DialogAction, DialogAnswer };
  ScriptEntry(Kind k, Target t, int a = 0, std::function<void(HWND)> f = nullptr, Repeat r = Repeat::Once)
      : kind(k), target(std::move(t)), answer(a), action(std::move(f)), always(r == Repeat::Always) {}
  Kind kind;
  Target target;
  int answer = 0;
  std::function<void(HWND)> action;
  bool always = false;
  // Set when a Once entry has been taken, so later questions skip it; entries marked `always` are
  // never set used.
  bool used = false;
  DWORD claimedBy = 0;  // a box window to be made on that thread
};

struct Script::State {
  mutable std::mutex lock;
  std::deque<ScriptEntry> entries;
  std::vector<Asked> asked;
  // When set, OnDialogShown returns false for a dialog that no entry matches.
  bool cancelUnscripted = false;
  // The hook installed before this script; the destructor puts it back.
  bfwin::ModalScript previous;
};

namespace {

// The live script, shared with hook calls still running on other threads
// when it goes.
std::mutex g_activeLock;
std::shared_ptr<Script::State> g_active;

// Returns a copy of the shared pointer, so a hook already running keeps its State alive even if
// the Script is destroyed meanwhile.
std::shared_ptr<Script::State> Active() {
  std::lock_guard<std::mutex> g(g_activeLock);
  return g_active;
}

bool IsBoxEntry(ScriptEntry::Kind k) { return k == ScriptEntry::BoxAnswer || k == ScriptEntry::BoxWindow; }

// A nonzero dialogId decides alone. Boxes pass 0 as the id, so an entry with a dialogId never
// matches a box. Otherwise an empty caption matches any caption.
bool Matches(const Target& t, const std::string& caption, int dialogId) {
  if (t.dialogId) return t.dialogId == dialogId;
  return t.caption.empty() || t.caption == caption;
}

// The first matching box entry that is not used wins, in the order entries were added. Every
// question is recorded in `asked`, with true when scripted.
int OnMessageBoxAsked(const bfwin::MessageBoxQuestion& q, void*) {
  std::shared_ptr<Script::State> st = Active();
  if (!st) return 0;
  std::lock_guard<std::mutex> g(st->lock);
  for (ScriptEntry& e : st->entries) {
    if (e.used || !IsBoxEntry(e.kind) || !Matches(e.target, q.caption, 0)) continue;
    if (e.kind == ScriptEntry::BoxWindow) {
      e.used = true;
      // OnDialogShown on this thread takes this entry when the box's window appears.
      e.claimedBy = GetCurrentThreadId();
      st->asked.push_back({q.caption, q.text, q.type, 0, true});
      return bfwin::kShowMessageBox;
    }
    // An Always entry stays live and keeps shadowing any later entry that matches the same box.
    if (!e.always) e.used = true;
    st->asked.push_back({q.caption, q.text, q.type, e.answer, true});
    return e.answer;
  }
  // Unscripted: recorded with 0 when interactive, else with the question's safeAnswer, and 0 is
  // returned.
  st->asked.push_back({q.caption, q.text, q.type, bfwin::IsInteractive() ? 0 : q.safeAnswer, false});
  return 0;
}

// Copies the chosen entry under the lock and acts after releasing it. std::mutex is not recursive,
// so an action that raises another box or dialog re-enters these hooks without deadlocking on
// st->lock.
bool OnDialogShown(HWND hDlg, void*) {
  std::shared_ptr<Script::State> st = Active();
  if (!st) return false;
  char caption[512];
  GetWindowText(hDlg, caption, sizeof(caption));
  const int id = bfwin::GetDialogTemplateId(hDlg);
  const DWORD self = GetCurrentThreadId();
  ScriptEntry taken{ScriptEntry::DialogAction, Target()};
  bool found = false;
  {
    std::lock_guard<std::mutex> g(st->lock);
    for (ScriptEntry& e : st->entries) {
      // The first dialog shown on a thread that let a scripted box appear is taken to be that box.
      // This pass ignores `used`, because the entry was already marked when it was claimed.
      if (e.kind == ScriptEntry::BoxWindow && e.claimedBy == self) {
        e.claimedBy = 0;
        taken = e;
        found = true;
        break;
      }
    }
    for (ScriptEntry& e : st->entries) {
      if (found) break;
      if (e.used || IsBoxEntry(e.kind) || !Matches(e.target, caption, id)) continue;
      if (!e.always) e.used = true;
      taken = e;
      found = true;
    }
  }
  // No entry: returns false only if CancelUnscriptedDialogs was called.
  if (!found) return !st->cancelUnscripted;
  // Sends the dialog a BN_CLICKED WM_COMMAND from control id `answer`, with that control's handle,
  // as a button click would.
  if (taken.kind == ScriptEntry::DialogAnswer)
    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(taken.answer, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(hDlg, taken.answer)));
  else if (taken.action)
    taken.action(hDlg);
  return true;
}

}  // namespace

// Becomes the active script, replacing any earlier one in g_active, then installs both hooks and
// keeps the hook they replace.
Script::Script() : m_state(std::make_shared<State>()) {
  {
    std::lock_guard<std::mutex> g(g_activeLock);
    g_active = m_state;
  }
  bfwin::ModalScript hook;
  hook.messageBox = OnMessageBoxAsked;
  hook.dialogShown = OnDialogShown;
  m_state->previous = bfwin::SetModalScript(hook);
}

// Restores the earlier hook. g_active is cleared only if it still points here, so a Script created
// later is left active.
Script::~Script() {
  bfwin::SetModalScript(m_state->previous);
  std::lock_guard<std::mutex> g(g_activeLock);
  if (g_active == m_state) g_active.reset();
}

void Script::Add(ScriptEntry entry) {
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->entries.push_back(std::move(entry));
}

Script& Script::AnswerMessageBox(const Target& which, int answer, Repeat repeat) {
  Add({ScriptEntry::BoxAnswer, which, answer, nullptr, repeat});
  return *this;
}

// Always Once: each call handles one box window.
Script& Script::OnMessageBox(const Target& which, std::function<void(HWND box)> action) {
  Add({ScriptEntry::BoxWindow, which, 0, std::move(action)});
  return *this;
}

Script& Script::OnDialog(const Target& which, std::function<void(HWND dlg)> action) {
  Add({ScriptEntry::DialogAction, which, 0, std::move(action)});
  return *this;
}

Script& Script::AnswerDialog(const Target& which, int id, Repeat repeat) {
  Add({ScriptEntry::DialogAnswer, which, id, nullptr, repeat});
  return *this;
}

// Applies to dialogs only; unscripted message boxes are unaffected.
Script& Script::CancelUnscriptedDialogs() {
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->cancelUnscripted = true;
  return *this;
}

std::vector<Script::Asked> Script::MessageBoxes() const {
  std::lock_guard<std::mutex> g(m_state->lock);
  return m_state->asked;
}

// Counts Once entries not yet taken. Always entries are never counted, and a BoxWindow entry stops
// counting as soon as its box is allowed, before its action runs.
size_t Script::Pending() const {
  std::lock_guard<std::mutex> g(m_state->lock);
  size_t n = 0;
  for (const ScriptEntry& e : m_state->entries)
    if (!e.used && !e.always) ++n;
  return n;
}

}  // namespace bftest
