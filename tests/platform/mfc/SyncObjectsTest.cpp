/*
 * Checks the critical section, event and mutex wrappers, each reached through CSingleLock. Most
 * checks use FreeForOtherThreads, which asks a fresh thread to try the object with a zero timeout.
 * This is needed because a critical section or mutex held by its owner can only be seen as taken
 * from another thread. Lock objects are scoped so that their destructors release what they hold,
 * and each test then checks that the object is free again.
 */
#include <gtest/gtest.h>

#include <thread>

#include "afxmt.h"

namespace {

// Whether another thread could take the object at once.
bool FreeForOtherThreads(CSyncObject& object) {
  bool taken = false;
  // The helper thread is joined before returning, so taken is written before it is read, and that
  // thread's lock has already released whatever it took.
  std::thread([&] {
    CSingleLock lock(&object);
    taken = lock.Lock(0);
  }).join();
  return taken;
}

TEST(SyncObjectsTest, CriticalSectionIsReentrantAndSerialisesThreads) {
  CCriticalSection cs;
  {
    CSingleLock outer(&cs, TRUE);
    CSingleLock inner(&cs, TRUE);  // the owner may enter again
    EXPECT_TRUE(outer.IsLocked());
    EXPECT_TRUE(inner.IsLocked());
    bool enteredElsewhere = true;
    std::thread([&] { enteredElsewhere = TryEnterCriticalSection(cs); }).join();
    // The other thread is refused while this thread holds two entries.
    EXPECT_FALSE(enteredElsewhere);
  }
  // Both locks were released at the end of the scope, so the owner's count has fallen back to
  // zero.
  EXPECT_TRUE(FreeForOtherThreads(cs));

  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      CSingleLock lock(&cs, TRUE);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  // Each increment is made under the lock, so no update is lost and the total is exactly 2 ×
  // 20000.
  EXPECT_EQ(counter, 40000);
}

TEST(SyncObjectsTest, SingleLockBalancesRepeatedLocksAndUnlocksOnDestruction) {
  CCriticalSection cs;
  {
    CSingleLock lock(&cs);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());  // already held: not entered a second time
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(FreeForOtherThreads(cs));
    EXPECT_TRUE(lock.Unlock());  // unlocking a free lock is harmless
    // This lock is left held on purpose, so its destructor must release it, as the next check
    // sees.
    lock.Lock();
  }
  EXPECT_TRUE(FreeForOtherThreads(cs));
}

TEST(SyncObjectsTest, EventsResetAsCreated) {
  CEvent autoReset;
  CSingleLock lock(&autoReset);
  // A default CEvent starts unsignalled and resets itself when a wait succeeds.
  EXPECT_FALSE(lock.Lock(0));
  autoReset.SetEvent();
  EXPECT_TRUE(lock.Lock(0));
  lock.Unlock();
  EXPECT_FALSE(lock.Lock(0));  // the wait took the signal

  CEvent manual(TRUE, TRUE);  // initially signalled, manual reset
  EXPECT_TRUE(FreeForOtherThreads(manual));
  // A manual-reset event stays signalled after a wait, so a second thread also gets through.
  EXPECT_TRUE(FreeForOtherThreads(manual));
  manual.ResetEvent();
  EXPECT_FALSE(FreeForOtherThreads(manual));

  CEvent go;
  bool woke = false;
  std::thread waiter([&] {
    CSingleLock wait(&go);
    // The long timeout only bounds the wait. SetEvent may come before or after the waiter starts,
    // and in either case the signal is kept until a wait takes it.
    woke = wait.Lock(60000);
  });
  go.SetEvent();
  waiter.join();
  EXPECT_TRUE(woke);
}

TEST(SyncObjectsTest, MutexIsHeldByItsOwnerUntilUnlocked) {
  CMutex mutex;
  {
    CSingleLock lock(&mutex, TRUE);
    CSingleLock again(&mutex, TRUE);
    EXPECT_TRUE(again.IsLocked());
    // The mutex is re-entered by its owner, yet stays unavailable to other threads while held.
    EXPECT_FALSE(FreeForOtherThreads(mutex));
  }
  EXPECT_TRUE(FreeForOtherThreads(mutex));

  // TRUE makes the constructing thread the initial owner, so it must call Unlock once before
  // others can take the mutex.
  CMutex owned(TRUE);
  EXPECT_FALSE(FreeForOtherThreads(owned));
  owned.Unlock();
  EXPECT_TRUE(FreeForOtherThreads(owned));
}

}  // namespace
