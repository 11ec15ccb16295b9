#include "NetworkCommands.h"

#include <afxwin.h>

#include <string>
#include <vector>

#include "ExternalArchiver.h"
#include "NetworkDlgs.h"
#include "resource.h"

namespace {

// One way to run a command with one switch: the program and its options;
// the host, where the command takes one, goes last.
struct ToolForm {
  UINT nCommand;
  short nSwitch;
  const char* argv[6];  // NULL-terminated
};

// The forms of each command and switch in the order they are tried: the
// first whose program is installed runs.
const ToolForm kForms[] = {
    // NetStat: the connections, all sockets with the listening ones, the
    // interfaces' counters, numeric addresses, the routes, the protocols'
    // counters.
    {ID_NET_NETSTAT, 1, {"ss", "-tu"}},
    {ID_NET_NETSTAT, 1, {"netstat", "-tu"}},
    {ID_NET_NETSTAT, 2, {"ss", "-tua"}},
    {ID_NET_NETSTAT, 2, {"netstat", "-tua"}},
    {ID_NET_NETSTAT, 3, {"ip", "-s", "link"}},
    {ID_NET_NETSTAT, 3, {"netstat", "-i"}},
    {ID_NET_NETSTAT, 4, {"ss", "-tun"}},
    {ID_NET_NETSTAT, 4, {"netstat", "-tun"}},
    {ID_NET_NETSTAT, 5, {"ip", "route"}},
    {ID_NET_NETSTAT, 5, {"netstat", "-r"}},
    {ID_NET_NETSTAT, 6, {"netstat", "-s"}},
    {ID_NET_NETSTAT, 6, {"nstat", "-asz"}},
    // IPConfig: the addresses; everything the interfaces have.
    {ID_NET_IPCONFIG, 1, {"ip", "address"}},
    {ID_NET_IPCONFIG, 1, {"ifconfig"}},
    {ID_NET_IPCONFIG, 2, {"ip", "-details", "-statistics", "address"}},
    {ID_NET_IPCONFIG, 2, {"ifconfig", "-a"}},
    // Ping: four echoes as on Windows; addresses as they are, or their names.
    {ID_NET_PING, 1, {"ping", "-c", "4", "-n"}},
    {ID_NET_PING, 2, {"ping", "-c", "4"}},
    // TraceRt: the hops by name, or by address only. The traceroute
    // package's program goes by its own name: "traceroute" may name another
    // program with other options.
    {ID_NET_TRACERT, 1, {"traceroute.db"}},
    {ID_NET_TRACERT, 1, {"tracepath"}},
    {ID_NET_TRACERT, 2, {"traceroute.db", "-n"}},
    {ID_NET_TRACERT, 2, {"tracepath", "-n"}},
    // NSLookUp: a name to its addresses and an address to its name.
    {ID_NET_NSLOOKUP, 1, {"nslookup"}},
    {ID_NET_NSLOOKUP, 1, {"host"}},
    {ID_NET_NSLOOKUP, 1, {"getent", "hosts"}},
};

BOOL TakesHost(UINT nCommand) {
  return nCommand == ID_NET_PING || nCommand == ID_NET_TRACERT || nCommand == ID_NET_NSLOOKUP;
}

short SwitchCount(UINT nCommand) {
  short nCount = 0;
  for (const ToolForm& form : kForms)
    if (form.nCommand == nCommand && form.nSwitch > nCount) nCount = form.nSwitch;
  return nCount;
}

}  // namespace

BOOL IsProgramInstalled(LPCTSTR lpszName) { return !CExternalArchiver::FindOnPath(lpszName).IsEmpty(); }

BOOL NetworkCommandArgs(UINT nCommand, short nSwitch, const CString& strHost, CStringArray& args,
                        PFN_PROGRAMINSTALLED pfnInstalled) {
  args.RemoveAll();
  const short nCount = SwitchCount(nCommand);
  if (nCount == 0) return FALSE;
  // The host reaches the tool as one argument after its options, so a name
  // or an address is all it may be.
  if (TakesHost(nCommand) && !CNetworkCommandDlg::IsHostName(strHost)) return FALSE;
  if (nSwitch < 1 || nSwitch > nCount) nSwitch = 1;
  for (const ToolForm& form : kForms) {
    if (form.nCommand != nCommand || form.nSwitch != nSwitch || !pfnInstalled(form.argv[0])) continue;
    for (const char* const* p = form.argv; *p != NULL; p++) args.Add(*p);
    if (TakesHost(nCommand)) args.Add(strHost);
    return TRUE;
  }
  return FALSE;
}

CString KeepOpenParameters(const CStringArray& args) {
  std::vector<std::string> argv;
  for (int i = 0; i < args.GetSize(); i++) argv.emplace_back(static_cast<LPCTSTR>(args[i]), args[i].GetLength());
  return CString("/K ") + bfwin::BuildCommandLine(argv).c_str();
}
