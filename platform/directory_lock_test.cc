#include "platform/directory_lock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testing/temp_dir.h"

using trevol::testing::TempDir;

namespace trevol {
namespace {

// flock locks belong to the open file description, so a second object in
// the same process competes for the lock exactly as a second run would.
TEST(DirectoryLockTest, OneHolderAtATime) {
  TempDir dir;
  DirectoryLock first;
  DirectoryLock second;
  EXPECT_EQ(first.tryAcquire(dir.path()), DirectoryLock::Result::Held);
  EXPECT_EQ(second.tryAcquire(dir.path()), DirectoryLock::Result::InUse);
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_EQ(second.tryAcquire(dir.path()), DirectoryLock::Result::Held);
}

TEST(DirectoryLockTest, ReacquiringTheSameDirectoryKeepsIt) {
  TempDir dir;
  DirectoryLock lock;
  ASSERT_EQ(lock.tryAcquire(dir.path()), DirectoryLock::Result::Held);
  EXPECT_EQ(lock.tryAcquire(dir.path()), DirectoryLock::Result::Held);
}

TEST(DirectoryLockTest, MissingDirectoryIsUnavailable) {
  TempDir dir;
  DirectoryLock lock;
  EXPECT_EQ(lock.tryAcquire(dir.path() + "/absent"), DirectoryLock::Result::Unavailable);
  EXPECT_EQ(lock.error(), ENOENT);
  EXPECT_FALSE(lock.held());
}

TEST(DirectoryLockTest, ReleasedWhenDestroyed) {
  TempDir dir;
  {
    DirectoryLock lock;
    ASSERT_EQ(lock.tryAcquire(dir.path()), DirectoryLock::Result::Held);
  }
  DirectoryLock again;
  EXPECT_EQ(again.tryAcquire(dir.path()), DirectoryLock::Result::Held);
}

}  // namespace
}  // namespace trevol
