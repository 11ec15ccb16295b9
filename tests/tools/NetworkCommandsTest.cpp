/*
 * Tests the network command helpers against a fake system. The tests cover the host check, the
 * argument vector each command and switch gives, and the line handed to the command window.
 * NetworkCommandArgs asks the Installed callback which programs exist, and that callback answers
 * only from g_installed, so every case sets g_installed before it calls. A refused host must leave
 * the vector empty. The command window's "/K" line must split back into the same words.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include <set>
#include <string>
#include <vector>

#include "NetworkCommands.h"
#include "NetworkDlgs.h"
#include "resource.h"

namespace {

// Copies the MFC array into a std::vector, so EXPECT_EQ can compare and print whole argument
// lists.
std::vector<std::string> Vector(const CStringArray& args) {
  std::vector<std::string> v;
  for (int i = 0; i < args.GetSize(); i++) v.push_back(std::string(args[i]));
  return v;
}

// Which programs the fake system has.
std::set<std::string> g_installed;
// The lookup handed to NetworkCommandArgs. A program counts as present only if the current case
// put its name into g_installed.
BOOL Installed(LPCTSTR lpszName) { return g_installed.count(lpszName) != 0; }

TEST(NetworkHosts, OnlyNamesAndAddressesAreTaken) {
  // 253 characters is the last length accepted; the case with one more character must be refused.
  const std::string longest(253, 'a');
  const struct {
    std::string host;
    bool accepted;
  } cases[] = {
      {"example.org", true},
      {"192.0.2.1", true},
      {"2001:db8::1", true},
      {"fe80::1%eth0", true},
      {"my_host-1.example.", true},
      {longest, true},
      {longest + "a", false},  // longer than any name DNS carries
      {"", false},
      {"-f", false},           // would be read as an option
      {"-c1000", false},
      {"a b", false},
      {" example.org", false},
      {"example.org\t", false},
      {"x;rm -rf ~", false},
      {"$(reboot)", false},
      {"`id`", false},
      {"a|b", false},
      {"a&b", false},
      {"a>b", false},
      {"\"quoted\"", false},
      {"'quoted'", false},
      {"a\\b", false},
      {"a\nb", false},
      {"ホスト", false},
      {"*.example.org", false},
  };
  for (const auto& c : cases) {
    // Built from the data and size, so every byte of the case, tab and newline included, reaches
    // the check as given.
    const CString host(c.host.data(), static_cast<int>(c.host.size()));
    EXPECT_EQ(CNetworkCommandDlg::IsHostName(host) != FALSE, c.accepted) << "[" << c.host << "]";
    // A refused host never reaches a tool.
    CStringArray args;
    // Every ping program is present, so a refusal here can come only from the host check and not
    // from a missing tool.
    g_installed = {"ping", "traceroute.db", "nslookup"};
    // Ping with switch 1 takes a host, so it must accept and refuse the same hosts as IsHostName.
    EXPECT_EQ(NetworkCommandArgs(ID_NET_PING, 1, host, args, &Installed) != FALSE, c.accepted) << c.host;
    if (!c.accepted) { EXPECT_EQ(args.GetSize(), 0); }
  }
}

// A command with several possible tools takes the first installed one in its own order of
// preference. For example, switch 3 of netstat takes ip over netstat when both are installed, and
// takes netstat -i otherwise.
TEST(NetworkCommands, EachCommandAndSwitchGivesItsArgumentVector) {
  const char* host = "example.org";
  const struct {
    UINT command;
    short nSwitch;
    std::vector<std::string> installed;
    std::vector<std::string> args;
  } cases[] = {
      {ID_NET_NETSTAT, 1, {"ss", "netstat"}, {"ss", "-tu"}},
      {ID_NET_NETSTAT, 1, {"netstat"}, {"netstat", "-tu"}},
      {ID_NET_NETSTAT, 2, {"ss", "netstat"}, {"ss", "-tua"}},
      {ID_NET_NETSTAT, 3, {"ss", "ip", "netstat"}, {"ip", "-s", "link"}},
      {ID_NET_NETSTAT, 3, {"ss", "netstat"}, {"netstat", "-i"}},
      {ID_NET_NETSTAT, 4, {"ss"}, {"ss", "-tun"}},
      {ID_NET_NETSTAT, 5, {"ip"}, {"ip", "route"}},
      {ID_NET_NETSTAT, 5, {"netstat"}, {"netstat", "-r"}},
      {ID_NET_NETSTAT, 6, {"ss", "netstat", "nstat"}, {"netstat", "-s"}},
      {ID_NET_NETSTAT, 6, {"ss", "nstat"}, {"nstat", "-asz"}},
      {ID_NET_NETSTAT, 9, {"ss"}, {"ss", "-tu"}},  // an index from an edited INI file: the first
      {ID_NET_IPCONFIG, 1, {"ip", "ifconfig"}, {"ip", "address"}},
      {ID_NET_IPCONFIG, 2, {"ip"}, {"ip", "-details", "-statistics", "address"}},
      {ID_NET_IPCONFIG, 2, {"ifconfig"}, {"ifconfig", "-a"}},
      {ID_NET_PING, 1, {"ping"}, {"ping", "-c", "4", "-n", host}},
      {ID_NET_PING, 2, {"ping"}, {"ping", "-c", "4", host}},
      {ID_NET_TRACERT, 1, {"traceroute.db", "tracepath"}, {"traceroute.db", host}},
      {ID_NET_TRACERT, 1, {"tracepath"}, {"tracepath", host}},
      {ID_NET_TRACERT, 2, {"traceroute.db"}, {"traceroute.db", "-n", host}},
      {ID_NET_TRACERT, 2, {"tracepath"}, {"tracepath", "-n", host}},
      {ID_NET_NSLOOKUP, 1, {"nslookup", "host", "getent"}, {"nslookup", host}},
      {ID_NET_NSLOOKUP, 1, {"host", "getent"}, {"host", host}},
      {ID_NET_NSLOOKUP, 1, {"getent"}, {"getent", "hosts", host}},
      // Nothing installed: nothing runs.
      {ID_NET_NETSTAT, 1, {}, {}},
      {ID_NET_PING, 1, {"traceroute.db"}, {}},
      {ID_NET_NSLOOKUP, 1, {"ping"}, {}},
  };
  for (const auto& c : cases) {
    // Replaces the fake system for each case, so programs from an earlier case cannot decide this
    // one.
    g_installed = std::set<std::string>(c.installed.begin(), c.installed.end());
    CStringArray args;
    const BOOL bFound = NetworkCommandArgs(c.command, c.nSwitch, host, args, &Installed);
    // The call reports success exactly when a vector is expected; an empty expected list means no
    // installed tool serves the command.
    EXPECT_EQ(bFound != FALSE, !c.args.empty()) << c.command << "/" << c.nSwitch;
    EXPECT_EQ(Vector(args), c.args) << c.command << "/" << c.nSwitch;
  }
  // The commands without a host take none, whatever the settings hold.
  g_installed = {"ss"};
  CStringArray args;
  // Netstat ignores the host, so even the refused text "x;y" still gives ss -tu.
  ASSERT_TRUE(NetworkCommandArgs(ID_NET_NETSTAT, 1, "x;y", args, &Installed));
  EXPECT_EQ(Vector(args), (std::vector<std::string>{"ss", "-tu"}));
  // An id one below the netstat command is no network command here, and the call reports that
  // nothing was found.
  EXPECT_FALSE(NetworkCommandArgs(ID_NET_NETSTAT - 1, 1, "", args, &Installed));
}

// The scoped IPv6 address keeps its '%' unquoted in the line and comes back unchanged when the
// line is parsed.
TEST(NetworkCommands, TheCommandWindowGetsALineThatSplitsBackIntoTheVector) {
  CStringArray args;
  args.Add("getent");
  args.Add("hosts");
  args.Add("fe80::1%eth0");
  const CString params = KeepOpenParameters(args);
  EXPECT_EQ(std::string(params), "/K getent hosts fe80::1%eth0");
  // The prefix is checked first, so substr(3) removes exactly the "/K " and no part of the program
  // name.
  ASSERT_EQ(std::string(params).rfind("/K ", 0), 0u);
  EXPECT_EQ(bfwin::ParseCommandLine(std::string(params).substr(3).c_str()), Vector(args));
}

}  // namespace
