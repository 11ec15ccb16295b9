// Synchronisation objects over the kernel's critical sections, events and
// mutexes, and CSingleLock to hold one of them for a scope.
#pragma once

#include "afx.h"

class CSyncObject : public CObject {
  DECLARE_DYNAMIC(CSyncObject)
public:
  explicit CSyncObject(LPCTSTR pstrName) {}
  ~CSyncObject() override;

  operator HANDLE() const { return m_hObject; }
  // TRUE once the object is held; an abandoned mutex counts as held, since
  // the wait has made this thread its owner.
  virtual BOOL Lock(DWORD dwTimeout = INFINITE);
  virtual BOOL Unlock() = 0;
  virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = nullptr) { return TRUE; }

  HANDLE m_hObject = nullptr;
};

class CCriticalSection : public CSyncObject {
  DECLARE_DYNAMIC(CCriticalSection)
public:
  CCriticalSection();
  ~CCriticalSection() override;

  operator CRITICAL_SECTION*() { return &m_sect; }
  // Re-entrant for the owning thread. A critical section has no time-out:
  // Lock(n) waits as long as it takes, as in MFC.
  BOOL Lock();
  BOOL Lock(DWORD dwTimeout) override;
  BOOL Unlock() override;

  CRITICAL_SECTION m_sect;
};

class CEvent : public CSyncObject {
  DECLARE_DYNAMIC(CEvent)
public:
  explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = nullptr,
                  LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);

  BOOL SetEvent();
  BOOL ResetEvent();
  BOOL Unlock() override { return TRUE; }
};

class CMutex : public CSyncObject {
  DECLARE_DYNAMIC(CMutex)
public:
  explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = nullptr,
                  LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);

  BOOL Unlock() override;
};

// Holds one synchronisation object and lets it go when the lock goes.
class CSingleLock {
public:
  explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
  ~CSingleLock() { Unlock(); }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  // Locking a lock that is already held does nothing more, so one Unlock
  // always balances it.
  BOOL Lock(DWORD dwTimeOut = INFINITE);
  BOOL Unlock();
  BOOL Unlock(LONG lCount, LPLONG lPrevCount = nullptr);
  BOOL IsLocked() const { return m_bAcquired; }

protected:
  CSyncObject* m_pObject;
  HANDLE m_hObject;
  BOOL m_bAcquired = FALSE;
};
