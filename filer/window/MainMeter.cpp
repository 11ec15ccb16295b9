// The meter's life in the main window: started with the window, its figures
// sent to the window and shown in the information pane (on the tool panel
// while the window is in the tray), stopped and waited for when the window
// closes.
#include <atomic>

#include "ArchiveJob.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "resource.h"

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

LRESULT CMainFilerDlg::OnMeterUpdate(WPARAM wParam, LPARAM) {
  CSingleLock lock(&m_csMeter, TRUE);
  if (g_bInTray || !m_bInfoPaneFree || wParam == 0) return 0;
  const char* const* texts = reinterpret_cast<const char* const*>(wParam);
  UpdateAllData(TRUE);
  const struct {
    UINT id;
    const char* text;
  } fields[] = {{IDC_INFO_TITLE, m_szOsName},   {IDC_INFO_FORMAT, m_szCpuClock}, {IDC_INFO_DATE, texts[0]},
                {IDC_INFO_SIZE, texts[2]},      {IDC_INFO_DETAIL1, texts[4]},    {IDC_INFO_DETAIL2, texts[6]},
                {IDC_INFO_DETAIL3, texts[1]},   {IDC_INFO_DETAIL4, texts[3]},    {IDC_INFO_DETAIL5, texts[5]}};
  for (const auto& f : fields) *m_infoPane.Field(f.id) = f.text;
  UpdateAllData(FALSE);
  return 0;
}

LRESULT CMainFilerDlg::OnMeterTrayUpdate(WPARAM wParam, LPARAM) {
  if (wParam != 0) m_tray.ShowMeter(reinterpret_cast<const char* const*>(wParam));
  return 0;
}
