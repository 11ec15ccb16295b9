// Scripted answers to message boxes and modal dialogs, through the dialog
// manager's script hook.

#include <deque>
#include <mutex>

#include "bftest/testing.h"
#include "win/dialog_hooks.h"
#include "win/process.h"

namespace bftest {

struct Script::State {
  enum Kind { BoxAnswer, BoxWindow, DialogAction, DialogAnswer };
  struct Entry {
    Entry(Kind k, Target t) : kind(k), target(std::move(t)) {}
    Kind kind;
    Target target;
    int answer = 0;
    std::function<void(HWND)> action;
    bool always = false;
    bool used = false;
    DWORD claimedBy = 0;  // a box window to be made on that thread
  };
  mutable std::mutex lock;
  std::deque<Entry> entries;
  std::vector<Asked> asked;
  bool cancelUnscripted = false;
  bfwin::ModalScript previous;
};

namespace {

// The live script, shared with hook calls still running on other threads
// when it goes.
std::mutex g_activeLock;
std::shared_ptr<Script::State> g_active;

std::shared_ptr<Script::State> Active() {
  std::lock_guard<std::mutex> g(g_activeLock);
  return g_active;
}

bool IsBoxEntry(Script::State::Kind k) { return k == Script::State::BoxAnswer || k == Script::State::BoxWindow; }

bool Matches(const Target& t, const std::string& caption, int dialogId) {
  if (t.dialogId) return t.dialogId == dialogId;
  return t.caption.empty() || t.caption == caption;
}

int OnMessageBoxAsked(const bfwin::MessageBoxQuestion& q, void*) {
  std::shared_ptr<Script::State> st = Active();
  if (!st) return 0;
  std::lock_guard<std::mutex> g(st->lock);
  for (Script::State::Entry& e : st->entries) {
    if (e.used || !IsBoxEntry(e.kind) || !Matches(e.target, q.caption, 0)) continue;
    if (e.kind == Script::State::BoxWindow) {
      e.used = true;
      e.claimedBy = GetCurrentThreadId();
      st->asked.push_back({q.caption, q.text, q.type, 0, true});
      return bfwin::kShowMessageBox;
    }
    if (!e.always) e.used = true;
    st->asked.push_back({q.caption, q.text, q.type, e.answer, true});
    return e.answer;
  }
  st->asked.push_back({q.caption, q.text, q.type, bfwin::IsInteractive() ? 0 : q.safeAnswer, false});
  return 0;
}

bool OnDialogShown(HWND hDlg, void*) {
  std::shared_ptr<Script::State> st = Active();
  if (!st) return false;
  char caption[512];
  GetWindowText(hDlg, caption, sizeof(caption));
  const int id = bfwin::GetDialogTemplateId(hDlg);
  const DWORD self = GetCurrentThreadId();
  Script::State::Entry taken{Script::State::DialogAction, Target()};
  bool found = false;
  {
    std::lock_guard<std::mutex> g(st->lock);
    for (Script::State::Entry& e : st->entries) {
      if (e.kind == Script::State::BoxWindow && e.claimedBy == self) {
        e.claimedBy = 0;
        taken = e;
        found = true;
        break;
      }
    }
    for (Script::State::Entry& e : st->entries) {
      if (found) break;
      if (e.used || IsBoxEntry(e.kind) || !Matches(e.target, caption, id)) continue;
      if (!e.always) e.used = true;
      taken = e;
      found = true;
    }
  }
  if (!found) return !st->cancelUnscripted;
  if (taken.kind == Script::State::DialogAnswer)
    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(taken.answer, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(hDlg, taken.answer)));
  else if (taken.action)
    taken.action(hDlg);
  return true;
}

}  // namespace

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

Script::~Script() {
  bfwin::SetModalScript(m_state->previous);
  std::lock_guard<std::mutex> g(g_activeLock);
  if (g_active == m_state) g_active.reset();
}

Script& Script::AnswerMessageBox(const Target& which, int answer, Repeat repeat) {
  std::lock_guard<std::mutex> g(m_state->lock);
  State::Entry e{State::BoxAnswer, which};
  e.answer = answer;
  e.always = repeat == Repeat::Always;
  m_state->entries.push_back(std::move(e));
  return *this;
}

Script& Script::OnMessageBox(const Target& which, std::function<void(HWND box)> action) {
  std::lock_guard<std::mutex> g(m_state->lock);
  State::Entry e{State::BoxWindow, which};
  e.action = std::move(action);
  m_state->entries.push_back(std::move(e));
  return *this;
}

Script& Script::OnDialog(const Target& which, std::function<void(HWND dlg)> action) {
  std::lock_guard<std::mutex> g(m_state->lock);
  State::Entry e{State::DialogAction, which};
  e.action = std::move(action);
  m_state->entries.push_back(std::move(e));
  return *this;
}

Script& Script::AnswerDialog(const Target& which, int id, Repeat repeat) {
  std::lock_guard<std::mutex> g(m_state->lock);
  State::Entry e{State::DialogAnswer, which};
  e.answer = id;
  e.always = repeat == Repeat::Always;
  m_state->entries.push_back(std::move(e));
  return *this;
}

Script& Script::CancelUnscriptedDialogs() {
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->cancelUnscripted = true;
  return *this;
}

std::vector<Script::Asked> Script::MessageBoxes() const {
  std::lock_guard<std::mutex> g(m_state->lock);
  return m_state->asked;
}

size_t Script::Pending() const {
  std::lock_guard<std::mutex> g(m_state->lock);
  size_t n = 0;
  for (const State::Entry& e : m_state->entries)
    if (!e.used && !e.always) ++n;
  return n;
}

}  // namespace bftest
