// The test scripting API over the window system: answering message boxes
// and dialogs from a script, setting controls and pressing buttons, mouse
// and keyboard input, waiting for windows, recording the messages a window
// receives, and pictures of windows. For tests only; every call may be made
// from any thread unless it says otherwise.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bftest/MessageNames.h"
#include "win/dialog.h"

namespace bftest {

// ---------------------------------------------------------------------------
// Scripted answers

// Which message box or dialog a script entry is for: its caption (exact;
// empty for any), or for a dialog the resource id of its template.
struct Target {
  std::string caption;
  int dialogId = 0;

  Target() = default;
  Target(const char* c) : caption(c ? c : "") {}
  Target(std::string c) : caption(std::move(c)) {}
  static Target Dialog(int id) {
    Target t;
    t.dialogId = id;
    return t;
  }
};

enum class Repeat { Once, Always };

struct ScriptEntry;

// While a Script lives, message boxes and modal dialogs of every thread meet
// it first. A message box no entry takes gets the headless default (the
// answer that loses no data); a modal dialog no entry takes keeps running
// for the test to drive with input, unless CancelUnscriptedDialogs. Entries
// are taken in the order they were added. One Script at a time.
class Script {
public:
  Script();
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // The matching message box is answered at once, without a window.
  Script& AnswerMessageBox(const Target& which, int answer, Repeat repeat = Repeat::Once);
  // The matching message box is made as a window (even with no presenter);
  // `action` runs on its thread once it shows, and should end it (Click).
  Script& OnMessageBox(const Target& which, std::function<void(HWND box)> action);
  // The matching modal dialog: `action` runs on the dialog's thread once it
  // shows (set controls, press buttons).
  Script& OnDialog(const Target& which, std::function<void(HWND dlg)> action);
  // The matching modal dialog is ended by a press of button `id`
  // (WM_COMMAND with BN_CLICKED, as Enter or a click gives it).
  Script& AnswerDialog(const Target& which, int id, Repeat repeat = Repeat::Once);
  // Dialogs no entry takes are cancelled as if nobody were there.
  Script& CancelUnscriptedDialogs();

  // The message boxes asked so far, in order.
  struct Asked {
    std::string caption;
    std::string text;
    UINT type;
    int answer;     // 0 when a window was made for it
    bool scripted;  // false: the headless default answered
  };
  std::vector<Asked> MessageBoxes() const;
  // Entries taken Once that nothing has used yet.
  size_t Pending() const;

  struct State;

private:
  void Add(ScriptEntry entry);
  std::shared_ptr<State> m_state;
};

// ---------------------------------------------------------------------------
// Controls of a dialog, by id. The messages go to the control's own thread.

void Click(HWND dlg, int id);  // BM_CLICK
void SetText(HWND dlg, int id, const char* text);
std::string GetText(HWND dlg, int id);
void SetCheck(HWND dlg, int id, UINT state);  // BST_CHECKED...
UINT GetCheck(HWND dlg, int id);
// A list box's or combo box's selection as a user makes it: the selection,
// then LBN_SELCHANGE (list boxes with LBS_NOTIFY) or CBN_SELCHANGE to the
// parent.
void SelectItem(HWND dlg, int id, int index);

// ---------------------------------------------------------------------------
// Input, through the same entry points as the presenter's. Keys go to the
// foreground window's thread: bring the window forward first.

void BringToFront(HWND hwnd);
// Client coordinates of hwnd; the pointer moves there first.
void ClickAt(HWND hwnd, int x, int y, int button = VK_LBUTTON);
void DoubleClickAt(HWND hwnd, int x, int y);
void MoveTo(HWND hwnd, int x, int y);
// A top-level window's close box in window coordinates, found as the frame
// hit-tests it (empty when it has none), and a click on its middle.
RECT CloseBoxOf(HWND hwnd);
bool ClickCloseBox(HWND hwnd);
// The keys pressed in order and released in reverse: {VK_CONTROL, 'C'}.
void PressKeys(std::initializer_list<int> keys);
void TypeText(const char* utf8);

// ---------------------------------------------------------------------------
// Waiting. Each handles the calling thread's messages while it waits, and
// gives up after the time-out (generous by default: machines may be loaded).

constexpr DWORD kDefaultWait = 20000;

// Top-level windows by caption (exact), class name and the resource id of a
// dialog's template; empty fields match anything.
struct WindowQuery {
  std::string caption;
  std::string className;
  int dialogId = 0;
  bool visibleOnly = true;

  WindowQuery(std::string caption_ = "", std::string className_ = "", int dialogId_ = 0)
      : caption(std::move(caption_)), className(std::move(className_)), dialogId(dialogId_) {}
};
HWND FindTopLevel(const WindowQuery& query);
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs = kDefaultWait);
bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs = kDefaultWait);
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kDefaultWait);
// Handles everything waiting in the calling thread's queue.
void Pump();

// ---------------------------------------------------------------------------
// Message sequences, as a Win32 reimplementation tests them: record what
// windows receive during an action, then compare with a table.

struct Recorded {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// One row of an expected table: the window (NULL: the recorder's main
// window), the message, and the wParam when it matters.
struct Expected {
  HWND hwnd = nullptr;
  UINT msg = 0;
  bool checkWParam = false;
  WPARAM wParam = 0;
  Expected(UINT m) : msg(m) {}
  Expected(UINT m, WPARAM wp) : msg(m), checkWParam(true), wParam(wp) {}
  Expected(HWND h, UINT m) : hwnd(h), msg(m) {}
  Expected(HWND h, UINT m, WPARAM wp) : hwnd(h), msg(m), checkWParam(true), wParam(wp) {}
};

class MessageRecorder {
public:
  // Records nothing until windows are given: Watch subclasses existing
  // windows (on their own thread); Create makes a window of a recording
  // class, recorded from its very first message.
  MessageRecorder();
  // Gives the watched windows their procedures back.
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  void Watch(HWND hwnd, bool children = false);
  // A window of class "BfTestRecorded" (CS_DBLCLKS, white background). The
  // first window watched or made is the main window of the tables.
  HWND Create(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr, int id = 0, DWORD exStyle = 0,
              const char* text = "");
  // Messages left out of the record (WM_NCHITTEST, WM_SETCURSOR...).
  void Ignore(std::initializer_list<UINT> msgs);
  // Answers instead of the window's procedure when it returns true.
  using Reply = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
  void SetReply(Reply reply);

  std::vector<Recorded> Take();  // what was recorded so far, cleared
  void Clear();
  // Compares the record with the table and clears it. On a mismatch Report
  // lists both: EXPECT_TRUE(rec.Matches({...})) << rec.Report();
  bool Matches(const std::vector<Expected>& expected);
  const std::string& Report() const;

  struct State;

private:
  std::shared_ptr<State> m_state;
};

// ---------------------------------------------------------------------------
// Pictures

// A window (frame included) as it is drawn, painted first, as a PNG file.
bool WritePng(HWND hwnd, const std::string& posixPath);

// The dialog's text labels (Static controls with plain text) whose text does
// not fit the control in its font, as the label wraps it: one line each with
// the id, the text and the sizes needed and given. Labels that cut their text
// on purpose (ellipses) are left out.
std::vector<std::string> ClippedStaticTexts(HWND dlg);
// The same for every dialog template among the module's resources (each
// made hidden, with a procedure that does nothing), each line naming its
// dialog; `templates` counts them.
std::vector<std::string> ClippedStaticTextsOfTemplates(HINSTANCE inst, int* templates);

}  // namespace bftest
