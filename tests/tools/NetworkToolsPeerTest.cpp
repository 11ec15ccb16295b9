// The system's own network tools run with every argument vector the network
// commands give them, so that a misspelt option shows here rather than in a
// terminal window the user opens. Only the loopback address is asked about.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <set>
#include <string>
#include <vector>

#include "NetworkCommands.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char* g_only = nullptr;
BOOL OnlyThis(LPCTSTR lpszName) { return std::string(lpszName) == g_only; }

TEST(NetworkToolsPeer, EveryFormRunsWithItsTool) {
  const struct {
    const char* program;
    const char* package;
  } tools[] = {{"ss", "iproute2"},         {"ip", "iproute2"},           {"nstat", "iproute2"},
               {"netstat", "net-tools"},   {"ifconfig", "net-tools"},    {"ping", "iputils-ping"},
               {"traceroute.db", "traceroute"}, {"tracepath", "iputils-tracepath"}, {"getent", "libc-bin"}};
  const UINT commands[] = {ID_NET_NETSTAT, ID_NET_IPCONFIG, ID_NET_PING, ID_NET_TRACERT, ID_NET_NSLOOKUP};
  for (const auto& tool : tools) {
    if (!bftest::HaveTool(tool.program)) {
      ADD_FAILURE() << tool.program << " is not installed: install the Debian package " << tool.package
                    << " (scripts/install-deps.sh does)";
      continue;
    }
    g_only = tool.program;
    std::set<std::vector<std::string>> seen;
    for (UINT command : commands) {
      for (short nSwitch = 1; nSwitch <= 6; nSwitch++) {
        CStringArray args;
        if (!NetworkCommandArgs(command, nSwitch, "127.0.0.1", args, &OnlyThis)) continue;
        std::vector<std::string> argv;
        for (int i = 0; i < args.GetSize(); i++) argv.emplace_back(args[i]);
        if (!seen.insert(argv).second) continue;
        std::string line = "timeout 60";
        for (const std::string& a : argv) line += " " + bftest::Quote(a);
        std::string output;
        EXPECT_EQ(bftest::RunTool(line, &output), 0) << line << "\n" << output;
      }
    }
    EXPECT_FALSE(seen.empty()) << tool.program << " serves no command";
  }
}

}  // namespace
