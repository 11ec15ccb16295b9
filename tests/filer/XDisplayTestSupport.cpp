/*
 * Small process helpers for the screen tests. Spawn starts a program found on PATH through
 * posix_spawnp and returns its pid. Output gathers a shell command's standard output through
 * popen. StartXvfb passes a fixed screen size to the shared bftest::StartXvfb.
 */
#include "XDisplayTestSupport.h"

#include "TestSupport.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace xdisplay {

pid_t Spawn(const std::vector<std::string>& args) { return Spawn(args, environ); }

pid_t Spawn(const std::vector<std::string>& args, char** env) {
  std::vector<char*> argv;
  // argv points into the strings of args, so args must outlive the spawn call; the const_cast only
  // fits the char* array that posix_spawnp takes.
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
  return bftest::StartXvfb("1024x768x24", pid, display);
}

}  // namespace xdisplay
