// What the screen tests share: an X server of their own and the outside
// programs they start on it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xdisplay {

// A program found on PATH started with this process's environment, or with
// `env`; -1 when it could not start.
pid_t Spawn(const std::vector<std::string>& args);
pid_t Spawn(const std::vector<std::string>& args, char** env);

// What a shell command writes to its standard output.
std::string Output(const std::string& command);

// An Xvfb of 1024x768 in 24 bits on a display it picks itself and names
// (":N" in *display): suites started side by side never share one server.
::testing::AssertionResult StartXvfb(pid_t* pid, std::string* display);

}  // namespace xdisplay
