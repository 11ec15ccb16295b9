// A process watching a folder that swaps each "~bf*" work file there for a link the
// moment the program closes it, before the program's next call: the worst moment a
// real watcher could hit, made certain. The program's close(2) calls pass through
// here (the test program's own definition comes before the C library's); without a
// watch set they go straight to the system.
//
// Include in one file of a test program only: it defines close().
#pragma once

#include <limits.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

namespace bftest {

class SwapOnClose {
public:
  // Each work file closed in posixFolder becomes a link to posixTarget.
  SwapOnClose(const std::string& posixFolder, const std::string& posixTarget) {
    std::lock_guard<std::mutex> hold(Lock());
    Folder() = posixFolder + "/~bf";
    Target() = posixTarget;
    Swaps() = 0;
    Armed().store(true);
  }
  ~SwapOnClose() { Armed().store(false); }
  SwapOnClose(const SwapOnClose&) = delete;
  SwapOnClose& operator=(const SwapOnClose&) = delete;
  // How many work files became links.
  int Swapped() const {
    std::lock_guard<std::mutex> hold(Lock());
    return Swaps();
  }

  // close(2) as the watcher sees it.
  static int Close(int fd) {
    if (!Armed().load()) return static_cast<int>(::syscall(SYS_close, fd));
    char szLink[64], szPath[PATH_MAX];
    snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(szLink, szPath, sizeof szPath - 1);
    const int nResult = static_cast<int>(::syscall(SYS_close, fd));
    if (n <= 0) return nResult;
    const std::string path(szPath, static_cast<size_t>(n));
    std::lock_guard<std::mutex> hold(Lock());
    if (path.compare(0, Folder().size(), Folder()) != 0 || path.find('/', Folder().size()) != std::string::npos)
      return nResult;
    // Put in place by a rename, as a watcher would: the name never goes missing.
    const std::string link = path + ".swap";
    if (::symlink(Target().c_str(), link.c_str()) == 0 && ::rename(link.c_str(), path.c_str()) == 0) ++Swaps();
    return nResult;
  }

private:
  static std::atomic<bool>& Armed() {
    static std::atomic<bool> armed{false};
    return armed;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::string& Folder() {
    static std::string folder;
    return folder;
  }
  static std::string& Target() {
    static std::string target;
    return target;
  }
  static int& Swaps() {
    static int swaps = 0;
    return swaps;
  }
};

}  // namespace bftest

extern "C" int close(int fd) { return bftest::SwapOnClose::Close(fd); }
