/*
 * Supports the preview probe tests by giving them a hidden main window and test files built from
 * bytes. The window procedure copies each MP3, SWF and EXE info message into one file-scope
 * record, which Got exposes. ProbeTest::SetUp empties that record, creates the window and installs
 * it as the application's main window. TearDown puts back the previous main window before
 * destroying its own.
 */
#include "PreviewTestSupport.h"

#include <cstdio>
#include <cstring>

#include "PreviewMessages.h"

namespace previewtest {

namespace {

// Shared by MainProc and Got, and reset in SetUp so each test sees only its own messages.
Received g_received;

// Takes the length from GetLength rather than from a terminating NUL.
std::string Str(const CString& s) { return std::string(static_cast<LPCTSTR>(s), s.GetLength()); }

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MP3_INFO: {
      // Every field is copied into std::string at receipt, so nothing keeps pointing at the
      // sender's record.
      const Mp3InfoRecord& r = *reinterpret_cast<const Mp3InfoRecord*>(wParam);
      g_received.mp3.push_back({Str(r.strDuration), Str(r.strArtist), Str(r.strTitle), Str(r.strAlbum),
                                Str(r.strComment), Str(r.strYear), r.nBitrate, r.nSampleRate, r.nChannelMode});
      return 0;
    }
    case WM_SWF_INFO: {
      const SwfInfoRecord& r = *reinterpret_cast<const SwfInfoRecord*>(wParam);
      g_received.swf.emplace_back(Str(r.strType), Str(r.strVersion));
      return 0;
    }
    case WM_EXE_INFO:
      g_received.exe.push_back({Str(*reinterpret_cast<const CString*>(wParam)), static_cast<int>(lParam)});
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string TarHeader(const std::string& name, const char* checksumFormat) {
  std::string block(512, '\0');
  memcpy(&block[0], name.data(), name.size());
  memcpy(&block[100], "0000644", 7);
  memcpy(&block[108], "0001750", 7);
  memcpy(&block[116], "0001750", 7);
  memcpy(&block[124], "00000000000", 11);
  memcpy(&block[136], "14712345670", 11);
  block[156] = '0';
  memcpy(&block[257], "ustar  ", 8);
  // While summing, the checksum field counts as eight spaces: bytes 148 to 155 are skipped and 8 ×
  // 32 = 256 is added instead.
  unsigned sum = 8 * ' ';
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156) sum += static_cast<unsigned char>(block[i]);
  char field[16] = {};
  // With the default "%06o", the field holds six octal digits followed by two NULs.
  snprintf(field, sizeof field, checksumFormat, sum);
  memcpy(&block[148], field, 8);
  return block;
}

void ProbeTest::SetUp() {
  g_received = Received();
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "PreviewTestMain";
  RegisterClass(&wc);
  m_main = CreateWindowEx(0, "PreviewTestMain", "BrineFarrow", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
  m_mainWnd.Attach(m_main);
  // An application is made only when none exists; m_app owns it and TearDown releases it.
  if (!AfxGetApp()) m_app = std::make_unique<CWinApp>("PreviewTest");
  // Kept so TearDown can restore it.
  m_oldMain = AfxGetApp()->m_pMainWnd;
  AfxGetApp()->m_pMainWnd = &m_mainWnd;
}

void ProbeTest::TearDown() {
  AfxGetApp()->m_pMainWnd = m_oldMain;
  m_app.reset();
  // Detach comes before DestroyWindow so the CWnd no longer holds the handle being destroyed.
  m_mainWnd.Detach();
  DestroyWindow(m_main);
}

std::string ProbeTest::Make(const std::string& name, const std::string& bytes) {
  const std::string posix = m_dir.PosixPath(name);
  bftest::WriteFileBytes(posix, bytes);
  return bftest::WinPathOf(posix);
}

const Received& ProbeTest::Got() const { return g_received; }

}  // namespace previewtest
