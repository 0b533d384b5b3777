/*
 * Checks a named lock that admits one holder at a time. AcquireInstanceLock answers in two ways:
 * the handle says whether the caller has the lock, and `held` says whether somebody else does.
 * Having neither means that no lock could be made. The fixture points the lock code at a temporary
 * directory, so the tests don't meet locks from elsewhere.
 */
#include "platform/SingleInstance.h"

#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstanceLock : public testing::Test {
protected:
    void SetUp() override { platform::SetInstanceLockDirectory(mDir.Path().c_str()); }
    void TearDown() override { platform::SetInstanceLockDirectory(nullptr); }
    TempDirectory mDir;
};

TEST_F(SingleInstanceLock, ASecondHolderIsToldTheLockIsTakenUntilItIsReleased) {
    // Starts as the opposite of the expected answer, so the check passes only if the call writes
    // it.
    bool held = true;
    const platform::InstanceLockHandle first = platform::AcquireInstanceLock("KESTRAVE", held);
    ASSERT_NE(first, platform::kNoInstanceLock);
    EXPECT_FALSE(held);

    const platform::InstanceLockHandle second = platform::AcquireInstanceLock("KESTRAVE", held);
    EXPECT_EQ(second, platform::kNoInstanceLock);
    EXPECT_TRUE(held);

    platform::ReleaseInstanceLock(first);
    const platform::InstanceLockHandle third = platform::AcquireInstanceLock("KESTRAVE", held);
    EXPECT_NE(third, platform::kNoInstanceLock);
    EXPECT_FALSE(held);
    platform::ReleaseInstanceLock(third);
}

TEST_F(SingleInstanceLock, LocksOfOtherNamesAreIndependent) {
    bool held = true;
    const auto a = platform::AcquireInstanceLock("KESTRAVE", held);
    const auto b = platform::AcquireInstanceLock("OTHER", held);
    EXPECT_NE(b, platform::kNoInstanceLock);
    EXPECT_FALSE(held);
    platform::ReleaseInstanceLock(a);
    platform::ReleaseInstanceLock(b);
}

TEST_F(SingleInstanceLock, ALockLeftByAKilledProcessDoesNotBlock) {
    // The child reports through this pipe once it has tried for the lock, so the parent doesn't
    // test too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool held = false;
        const auto handle = platform::AcquireInstanceLock("KESTRAVE", held);
        const char state = handle != platform::kNoInstanceLock ? 'y' : 'n';
        if (write(ready[1], &state, 1) != 1)
            _exit(2);
        for (;;)
            pause(); // holds the lock until killed
    }
    // With the parent's write end closed, a child that dies without writing makes the read return
    // 0 instead of blocking forever.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'y');

    bool held = false;
    EXPECT_EQ(platform::AcquireInstanceLock("KESTRAVE", held), platform::kNoInstanceLock);
    EXPECT_TRUE(held);

    // SIGKILL can't be caught, so the child runs no release code. Waiting for its end makes sure
    // the system has closed its files before the lock is tried again.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    const auto handle = platform::AcquireInstanceLock("KESTRAVE", held);
    EXPECT_NE(handle, platform::kNoInstanceLock);
    EXPECT_FALSE(held);
    platform::ReleaseInstanceLock(handle);
}

TEST_F(SingleInstanceLock, ALockFileThatCannotBeMadeNeverBlocksTheStart) {
    // Replaces the directory from SetUp. `held` must come back false, so a caller can tell this
    // failure from a second running instance.
    platform::SetInstanceLockDirectory((mDir.Path() + "/no/such/dir").c_str());
    bool held = true;
    EXPECT_EQ(platform::AcquireInstanceLock("KESTRAVE", held), platform::kNoInstanceLock);
    EXPECT_FALSE(held);
}

} // namespace
