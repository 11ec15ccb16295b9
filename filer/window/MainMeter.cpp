// The meter's life in the main window: started with the window, its figures
// sent to the window, stopped and waited for when the window closes.
#include <atomic>

#include "ArchiveJob.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"

namespace {

// The window the meter reports to; set once the window exists.
std::atomic<HWND> s_hMeterTarget{NULL};

// Runs on the meter's thread, holding no lock: the window's handlers take
// the meter lock themselves. Both sends block, so the texts stay valid while
// the window copies them.
void MeterSampleCallback(const CString* texts) {
  const HWND hTarget = s_hMeterTarget.load();
  if (hTarget == NULL) return;
  const char* pointers[kMeterTexts];
  for (int i = 0; i < kMeterTexts; i++) pointers[i] = texts[i];
  const WPARAM wParam = reinterpret_cast<WPARAM>(pointers);
  ::SendMessage(hTarget, WM_METER_UPDATE, wParam, 0);
  if (g_bInTray) ::SendMessage(hTarget, WM_METER_TRAY_UPDATE, wParam, 0);
}

void StopMeter(void* pMeter) { static_cast<CSystemMeter*>(pMeter)->Stop(); }

}  // namespace

void CMainFilerDlg::StartMeter() {
  s_hMeterTarget = m_hWnd;
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bMeterRun = 1;
  }
  SystemMeterLinks links;
  links.pbRun = &m_bMeterRun;
  links.pbInfoPaneFree = &m_bInfoPaneFree;
  links.pbInTray = &g_bInTray;
  links.pbWinNT = &m_bWinNT;
  links.pszCpuClock = m_szCpuClock;
  links.pLock = &m_csMeter;
  m_meter.Init(links, &MeterSampleCallback);
  m_meter.Start();
  SetBackgroundThread(kMeter, {m_meter.m_hThread, &StopMeter, &m_meter});
}
