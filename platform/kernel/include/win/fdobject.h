// A kernel object over a POSIX file descriptor: files, pipe ends and console
// streams. ReadFile, WriteFile and CloseHandle work on any of them. Internal
// to platform/.
#pragma once

#include <string>

#include "win/handle.h"

namespace bfwin {

class FdObject : public KObject {
public:
  enum class Kind { File, Directory, Pipe, Console };

  FdObject(int fd, Kind kind) : m_fd(fd), m_kind(kind) {}
  ~FdObject() override;  // closes the descriptor (and deletes a delete-on-close file)

  int Fd() const { return m_fd; }
  Kind GetKind() const { return m_kind; }

  // The POSIX path the object was opened with, for files and directories.
  std::string m_posixPath;
  DWORD m_access = 0;       // GENERIC_READ / GENERIC_WRITE as asked
  bool m_deleteOnClose = false;

private:
  int m_fd;
  Kind m_kind;
};

// Wraps an open descriptor in a new handle, taking ownership of it.
HANDLE HandleFromFd(int fd, FdObject::Kind kind, DWORD access);

}  // namespace bfwin
