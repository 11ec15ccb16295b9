/*
 * Wraps a descriptor as a handle object that closes it on destruction and, if flagged, unlinks its
 * path.
 */
#include "win/fdobject.h"

#include <unistd.h>

namespace bfwin {

FdObject::~FdObject() {
  if (m_fd >= 0) ::close(m_fd);
  if (m_deleteOnClose && !m_posixPath.empty()) ::unlink(m_posixPath.c_str());
}

HANDLE HandleFromFd(int fd, FdObject::Kind kind, DWORD access) {
  auto* obj = new FdObject(fd, kind);
  obj->m_access = access;
  return InsertHandle(obj);
}

}  // namespace bfwin
