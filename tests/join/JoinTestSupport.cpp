/*
 * Builds split-file fixtures and drives the join program's main dialog for the join tests.
 * MakeDivided cuts data into piece files, computes a CRC-16 per piece and over the whole data, and
 * passes the serialised trailer to WriteImage, which puts it behind a filler image. RunMainDialog
 * swaps the dialog's end-program handler for RecordExit, which appends exit codes to the active
 * run under g_exitLock. It then shows CJoinDlg modally with a script that reads the dialog's texts
 * and posts the chosen command. The handler and the exit-code pointer are restored after each run,
 * so codes land only in the run that is active.
 */
#include "JoinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Crc.h"
#include "DivideApp.h"
#include "JoinDlg.h"

// The join program's application object, as the program has it.
CDivideApp theApp;

namespace jointest {

namespace {

std::mutex g_exitLock;
// Points into the active run's exitCodes only while RunMainDialog runs; it is null otherwise, so
// an exit reported outside a run is dropped.
std::vector<int>* g_pExitCodes = nullptr;

// Installed as the dialog's end-program handler: it only records the code, so a test can see
// whether and how the program tried to end.
void RecordExit(int nExitCode) {
  std::lock_guard<std::mutex> lock(g_exitLock);
  if (g_pExitCodes) g_pExitCodes->push_back(nExitCode);
}

// Every run is headless, so the tray icon always fails alike.
struct Headless : ::testing::Environment {
  void SetUp() override { setenv("BF_HEADLESS", "1", 1); }
};
// Registered during static initialisation so gtest calls Headless::SetUp before the first test;
// gtest owns the environment object from then on.
const auto* g_headless = ::testing::AddGlobalTestEnvironment(new Headless);

}  // namespace

std::string PatternBytes(size_t n) {
  std::string bytes(n, '\0');
  // Each byte is (i*7 + i/251) & 0xFF, so consecutive pieces differ. For example, byte 0 is 0 and
  // byte 1000 is (7000 + 3) & 0xFF = 91. The i/251 term keeps the pattern from repeating every 256
  // bytes.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

void WriteImage(const std::string& posixPath, const std::string& trailerBytes) {
  // Filler of kImageSize bytes with the first byte set to 0x7F, so the trailer bytes start exactly
  // at offset kImageSize.
  std::string image(kImageSize, 'I');
  image[0] = 0x7F;
  bftest::WriteFileBytes(posixPath, image + trailerBytes);
}

divide::DivideTrailer MakeDivided(const bftest::TempDir& dir, const std::string& name, const std::string& base,
                                const std::string& data, size_t pieceSize, const uint64_t times[3]) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  divide::DivideTrailer t;
  // Ceiling division, so pieceSize must be non-zero. For example, 2500 bytes in 1000-byte pieces
  // gives (2500 + 999) / 1000 = 3 pieces, the last of 500 bytes.
  t.nCount = static_cast<int32_t>((data.size() + pieceSize - 1) / pieceSize);
  t.nSize = data.size();
  t.strSourceName = name;
  t.strPieceBase = base;
  // The whole-file CRC runs over all the data in one pass from kCrc16Start, whatever the piece
  // size.
  t.nWholeCrc = crc::UpdateCrc16(table, crc::kCrc16Start, data.data(), data.size());
  for (int32_t i = 0; i < t.nCount; ++i) {
    // substr clips the last piece to what is left, so its CRC covers only those bytes.
    const std::string piece = data.substr(i * pieceSize, pieceSize);
    t.pieceCrcs.push_back(crc::UpdateCrc16(table, crc::kCrc16Start, piece.data(), piece.size()));
    bftest::WriteFileBytes(dir.PosixPath(base + divide::PieceExt(i, t.nCount)), piece);
  }
  // Times are copied only when given; otherwise t keeps the values it was constructed with.
  if (times)
    for (int i = 0; i < 3; ++i) t.times[i] = times[i];
  // The image is named <base>.exe, so running the main dialog on it reads the trailer just
  // returned.
  WriteImage(dir.PosixPath(base + ".exe"), divide::TrailerBytes(t));
  return t;
}

DialogRun RunMainDialog(const std::string& posixImage, int command, const std::function<void(bftest::Script&)>& prepare,
                        const std::function<void(HWND)>& whileShown, size_t nImageSize) {
  DialogRun run;
  {
    std::lock_guard<std::mutex> lock(g_exitLock);
    // Set under the same lock RecordExit takes, so an exit code is never pushed while the pointer
    // changes.
    g_pExitCodes = &run.exitCodes;
  }
  // The previous handler is kept so it can be put back once the dialog is gone.
  CJoinDlg::PFN_ENDPROGRAM pfnOld = CJoinDlg::SetEndProgramHandler(&RecordExit);
  {
    bftest::Script script;
    if (prepare) prepare(script);
    // When dialog 102 shows, its three texts are captured before whileShown can change anything.
    // The command is posted rather than sent, so it is handled after this callback returns.
    script.OnDialog(bftest::Target::Dialog(102), [&](HWND hDlg) {
      run.strName = bftest::GetText(hDlg, 1010);
      run.strSize = bftest::GetText(hDlg, 1006);
      run.strCount = bftest::GetText(hDlg, 1007);
      if (whileShown) whileShown(hDlg);
      ::PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    });
    CJoinDlg dlg;
    dlg.m_strImagePath = bftest::WinPathOf(posixImage).c_str();
    dlg.m_nImageSize = nImageSize;
    // The dialog is the app's main window only for the modal run; the pointer is cleared before
    // dlg leaves scope.
    theApp.m_pMainWnd = &dlg;
    run.nResult = dlg.DoModal();
    theApp.m_pMainWnd = NULL;
    // The main window's end posts the quit that ends the program, as in the
    // program; the next run must not meet it.
    MSG msg;
    while (::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The message boxes are copied out before the script is destroyed at the end of this block.
    run.boxes = script.MessageBoxes();
  }
  // The handler is restored before the pointer is cleared, so an exit reported in between still
  // lands in run.
  CJoinDlg::SetEndProgramHandler(pfnOld);
  std::lock_guard<std::mutex> lock(g_exitLock);
  g_pExitCodes = nullptr;
  return run;
}

std::vector<std::string> FolderNames(const std::string& posixDir) {
  std::vector<std::string> names;
  // directory_iterator order is unspecified and it throws on a missing folder. The names are
  // sorted so before-and-after listings compare equal.
  for (const auto& entry : std::filesystem::directory_iterator(posixDir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace jointest
