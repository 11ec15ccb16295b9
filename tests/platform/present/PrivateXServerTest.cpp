// The private X servers the screen tests start for themselves: started many
// at once, each has a display of its own that takes clients, and each ends
// with the test program that started it, also one that never stopped it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

#include <X11/Xlib.h>

namespace {

// Gone, or a zombie nobody has reaped yet.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool EndsSoon(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(PrivateXServerTest, ServersStartedAtOnceHaveADisplayEachAndEndWithTheirProgram) {
  ASSERT_TRUE(bftest::NeedTool("Xvfb"));
  const int kPrograms = 8;
  int report[2], hold[2];
  ASSERT_EQ(0, pipe2(report, O_CLOEXEC));
  ASSERT_EQ(0, pipe2(hold, O_CLOEXEC));
  std::vector<pid_t> programs;
  for (int i = 0; i < kPrograms; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // A test program of its own: it starts its server, says which it is, and
      // ends when told to, leaving the server running.
      close(report[0]);
      close(hold[1]);
      pid_t server = -1;
      std::string display;
      std::string line = bftest::StartXvfb("320x240x24", &server, &display)
                             ? std::to_string(server) + " " + display.substr(1) + "\n"
                             : "-1 -1\n";
      if (write(report[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
      char c;
      while (read(hold[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    programs.push_back(pid);
  }
  close(report[1]);
  close(hold[0]);

  std::string text;
  char buf[256];
  for (ssize_t n; std::count(text.begin(), text.end(), '\n') < kPrograms && (n = read(report[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(report[0]);
  std::vector<pid_t> servers;
  std::set<int> displays;
  std::istringstream lines(text);
  for (long server, display; lines >> server >> display;) {
    EXPECT_GT(server, 0) << "a server did not start";
    if (server <= 0) continue;
    servers.push_back(static_cast<pid_t>(server));
    EXPECT_TRUE(displays.insert(static_cast<int>(display)).second) << "two servers on :" << display;
    Display* dpy = XOpenDisplay((":" + std::to_string(display)).c_str());
    EXPECT_NE(dpy, nullptr) << ":" << display << " takes no client";
    if (dpy) XCloseDisplay(dpy);
  }
  EXPECT_EQ(servers.size(), static_cast<size_t>(kPrograms));

  close(hold[1]);
  for (pid_t pid : programs) waitpid(pid, nullptr, 0);
  for (pid_t server : servers) {
    const bool ended = EndsSoon(server);
    EXPECT_TRUE(ended) << "server " << server << " outlived its program";
    if (!ended) kill(server, SIGKILL);
  }
}

}  // namespace
