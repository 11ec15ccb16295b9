// Folder change notifications over inotify.
//
// A notification handle is signalled once a change of the asked kinds has
// happened in the folder since the last FindNextChangeNotification. As on
// Windows, changes that arrive after a wait was satisfied and before the
// handle is re-armed keep it signalled, so none is lost between a report and
// the next wait. The folder itself going away (deleted, moved, unmounted)
// counts as a change, and re-arming it afterwards fails.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include "kobjects.h"
#include "win/file.h"
#include "win/paths.h"

namespace bfwin {
namespace {

class ChangeObject : public Waitable {
public:
  ChangeObject(int inotifyFd, int stopFd, bool fileNames, bool folderNames)
      : m_inotify(inotifyFd), m_stop(stopFd), m_fileNames(fileNames), m_folderNames(folderNames) {}
  ~ChangeObject() override {
    const uint64_t one = 1;
    if (m_reader.joinable()) {
      (void)!::write(m_stop, &one, sizeof one);
      m_reader.join();
    }
    ::close(m_inotify);
    ::close(m_stop);
  }

  bool IsSignalled() override { return m_changes != m_rearmedAt; }
  bool Acquire() override {
    m_satisfiedAt = m_changes;
    return false;
  }

  void Start() { m_reader = std::thread(&ChangeObject::Read, this); }

  // Guarded by the wait lock.
  uint64_t m_changes = 0;      // changes seen so far
  uint64_t m_satisfiedAt = 0;  // m_changes when a wait last took the handle
  uint64_t m_rearmedAt = 0;    // m_changes the last re-arm accounted for
  bool m_gone = false;

private:
  // Drains the descriptor as events come, so nothing piles up while nobody waits.
  void Read() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
      if (n <= 0) continue;
      uint64_t changes = 0;
      bool gone = false;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
          gone = true;
          ++changes;
        } else if (ev->mask & IN_Q_OVERFLOW) {
          ++changes;
        } else if ((ev->mask & IN_ISDIR) ? m_folderNames : m_fileNames) {
          ++changes;
        }
      }
      if (changes == 0) continue;
      ChangeState([&] {
        m_changes += changes;
        if (gone) m_gone = true;
      });
    }
  }

  const int m_inotify;
  const int m_stop;
  const bool m_fileNames;
  const bool m_folderNames;
  std::thread m_reader;
};

}  // namespace
}  // namespace bfwin

using namespace bfwin;

// Subtrees are not watched: nothing here asks for them, and inotify would need
// a watch per folder.
HANDLE FindFirstChangeNotification(LPCSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter) {
  const bool fileNames = (dwNotifyFilter & FILE_NOTIFY_CHANGE_FILE_NAME) != 0;
  const bool folderNames = (dwNotifyFilter & FILE_NOTIFY_CHANGE_DIR_NAME) != 0;
  if (bWatchSubtree || (!fileNames && !folderNames) ||
      (dwNotifyFilter & ~(FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string posix;
  if (!lpPathName || !WinToPosix(lpPathName, &posix)) return INVALID_HANDLE_VALUE;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  const uint32_t mask =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (::inotify_add_watch(fd, posix.c_str(), mask) < 0) {
    const int err = errno;
    ::close(fd);
    SetLastError(err == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(err));
    return INVALID_HANDLE_VALUE;
  }
  const int stopFd = ::eventfd(0, EFD_CLOEXEC);
  if (stopFd < 0) {
    ::close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  auto* obj = new ChangeObject(fd, stopFd, fileNames, folderNames);
  try {
    obj->Start();
  } catch (...) {
    obj->Release();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return InsertHandle(obj);
}

BOOL FindNextChangeNotification(HANDLE hChangeHandle) {
  KRef<ChangeObject> obj = LookupHandleAs<ChangeObject>(hChangeHandle);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(WaitLock());
  obj->m_rearmedAt = obj->m_satisfiedAt;
  if (obj->m_gone) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE hChangeHandle) {
  if (!LookupHandleAs<ChangeObject>(hChangeHandle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseKHandle(hChangeHandle);
}
