/*
 * Defines the test program's application object and the helpers the framework window tests share:
 * a text log of handler calls, a counting plain Win32 window class, and a fixture teardown that
 * destroys every top-level window the test thread still owns. The application sends InitInstance
 * and message boxes through the globals declared in the header, so a test can set g_initInstance
 * beforehand or read g_appBoxes afterwards.
 */
#include "MfcTest.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

// The test program's application object, as every framework program has
// one; its map takes the help command, as the program's does.
class CTestApp : public CWinApp {
public:
  CTestApp() : CWinApp("MfcWndTest") {}
  BOOL InitInstance() override { return mfctest::g_initInstance ? mfctest::g_initInstance() : TRUE; }
  int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) override {
    mfctest::g_appBoxes.emplace_back(lpszPrompt, nType);
    return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
  }

protected:
  afx_msg void OnHelpCommand() { mfctest::g_appHelpCommands++; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

CTestApp theApp;

namespace mfctest {

int g_plainMessages = 0;
std::atomic<int> g_appHelpCommands{0};
std::function<BOOL()> g_initInstance;
std::vector<std::pair<std::string, UINT>> g_appBoxes;

// Formats into a 256-byte buffer, so a longer line is cut to 255 characters.
void CallLog::Add(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  m_calls.emplace_back(text);
}

// Swapping with an empty vector leaves the log empty, so the next Take returns only later calls.
std::vector<std::string> CallLog::Take() {
  std::vector<std::string> calls;
  calls.swap(m_calls);
  return calls;
}

LRESULT CALLBACK PlainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_plainMessages++;
  if (message == WM_USER + 1) return 77;
  return ::DefWindowProc(hWnd, message, wParam, lParam);
}

HWND CreatePlainWindow(const char* title, HWND parent, DWORD style, UINT_PTR id) {
  // The class is registered once, on the first call; the stored result serves only to run the
  // lambda once.
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.lpszClassName = "MfcTestPlain";
    return ::RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return ::CreateWindowEx(0, "MfcTestPlain", title, style, 10, 10, 200, 150, parent, reinterpret_cast<HMENU>(id),
                          nullptr, nullptr);
}

namespace {

BOOL CALLBACK CollectOwn(HWND hWnd, LPARAM lParam) {
  if (::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId())
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
  return TRUE;
}

}  // namespace

void MfcTest::TearDown() {
  std::vector<HWND> left;
  ::EnumWindows(CollectOwn, reinterpret_cast<LPARAM>(&left));
  for (HWND hWnd : left) {
    if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
  }
  bftest::Pump();
  CWnd::DeleteTempMap();
}

}  // namespace mfctest
