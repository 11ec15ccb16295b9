// The network menu's commands: each shows its tool's dialog and runs the
// tool in a command window that stays open, so its output can be read.
#include <shellapi.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "commands/ToolCommands.h"
#include "NetworkCommands.h"
#include "settings/SettingsRunners.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kStartFailed = IDS_FILER_START_FAILED;

}  // namespace

void CToolCommands::OnNetworkCommand(UINT nID) {
  CAppSettings& s = *m_pSettings;
  m_tray.SetToolDialogOpen(TRUE);
  INT_PTR nResult = IDCANCEL;
  short nSwitch = 1;
  switch (nID) {
    case ID_NET_NETSTAT:
      nResult = RunNetStatDialog(s);
      nSwitch = s.m_nNetStatMode;
      break;
    case ID_NET_IPCONFIG:
      nResult = RunIpConfigDialog(s);
      nSwitch = s.m_nIpConfigMode;
      break;
    case ID_NET_PING:
      nResult = RunPingDialog(s, &m_strNetworkHost);
      nSwitch = s.m_nPingMode;
      break;
    case ID_NET_TRACERT:
      nResult = RunTraceRtDialog(s, &m_strNetworkHost);
      nSwitch = s.m_nTraceRtMode;
      break;
    case ID_NET_NSLOOKUP:
      nResult = RunNSLookUpDialog(s, &m_strNetworkHost);
      break;
    default:
      break;
  }
  if (nResult == IDOK) {
    CStringArray args;
    const CString strConsole =
        m_toolWindow.IsWinNT() ? theApp.GetSystemFolder() + "CMD.EXE" : theApp.GetWindowsFolder() + "COMMAND.COM";
    // The tool gets its arguments as a vector: the host is one of them and
    // nothing else, whatever it holds.
    const BOOL bStarted =
        NetworkCommandArgs(nID, nSwitch, m_strNetworkHost, args) &&
        reinterpret_cast<INT_PTR>(::ShellExecute(m_owner.m_hWnd, "open", strConsole, KeepOpenParameters(args), NULL,
                                                 SW_SHOWNORMAL)) > 32;
    if (!bStarted) AfxMessageBox(UiTextPtr(kStartFailed));
  }
  m_tray.SetToolDialogOpen(FALSE);
}
