/*
 * Checks the handle layer with one test object. Inserting a KObject yields a handle that is
 * non-null, 4-aligned and not INVALID_HANDLE_VALUE. A duplicate and a typed lookup each keep the
 * object alive, so it is destroyed only when the last reference goes. A closed handle then fails
 * with ERROR_INVALID_HANDLE, and last-error values are kept per thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "win/handle.h"

namespace {

// Records its own destruction through m_gone, so the flag must outlive the object.
struct Probe : bfwin::KObject {
  explicit Probe(bool* gone) : m_gone(gone) {}
  ~Probe() override { *m_gone = true; }
  bool* m_gone;
};

TEST(Handles, ClosedHandleIsInvalidAndObjectLivesWhileReferenced) {
  bool gone = false;
  HANDLE h = bfwin::InsertHandle(new Probe(&gone));
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 4, 0u);

  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(nullptr, h, nullptr, &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  {
    bfwin::KRef<Probe> held = bfwin::LookupHandleAs<Probe>(h);
    ASSERT_TRUE(held);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(CloseHandle(dup));
    EXPECT_FALSE(gone);  // the lookup still holds it
  }
  EXPECT_TRUE(gone);

  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(Handles, LastErrorIsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen = 1234;
  std::thread t([&] { seen = GetLastError(); });
  t.join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
