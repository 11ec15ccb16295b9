#include "XDisplayTestSupport.h"

#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace xdisplay {

pid_t Spawn(const std::vector<std::string>& args) { return Spawn(args, environ); }

pid_t Spawn(const std::vector<std::string>& args, char** env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env) != 0) return -1;
  return pid;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

::testing::AssertionResult StartXvfb(pid_t* pid, std::string* display) {
  // Two tests that looked for a free number at once would share one server
  // and click into each other's windows: the server tells which it took.
  int ready[2];
  if (pipe(ready) != 0) return ::testing::AssertionFailure() << "no pipe for Xvfb";
  *pid = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  close(ready[1]);
  std::string number;
  pollfd wait = {ready[0], POLLIN, 0};
  while (*pid > 0 && number.find('\n') == std::string::npos && poll(&wait, 1, 30000) == 1) {
    char c;
    if (read(ready[0], &c, 1) != 1) break;
    number += c;
  }
  close(ready[0]);
  if (*pid <= 0) return ::testing::AssertionFailure() << "Xvfb did not start";
  if (number.find('\n') == std::string::npos) return ::testing::AssertionFailure() << "Xvfb named no display";
  *display = ":" + number.substr(0, number.find('\n'));
  return ::testing::AssertionSuccess();
}

}  // namespace xdisplay
