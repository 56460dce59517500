/*
 * Checks UniqueFd's ownership of a raw descriptor, using both ends of a real pipe so that closing
 * can be observed with fcntl. A move hands over ownership, and move-assignment closes the target's
 * old descriptor first. release gives the descriptor back unclosed, reset adopts another, and
 * close reports whether anything was closed.
 */
#include "platform/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vantorix {
namespace {

bool isOpen(int fd)
{
    // F_GETFD returns -1 on a descriptor that is not open, which shows a close without touching
    // the pipe.
    return ::fcntl(fd, F_GETFD) != -1;
}

// Both ends of a fresh pipe.
std::pair<int, int> pipeEnds()
{
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    return {fds[0], fds[1]};
}

TEST(UniqueFd, ClosesWhatItOwnsExactlyOnce)
{
    const auto [a, b] = pipeEnds();
    {
        UniqueFd first(a);
        UniqueFd second(b);
        UniqueFd moved(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(moved.get(), a);
        // The target already owns b's partner a, so the assignment must close a before taking b.
        moved = std::move(second); // closes a, takes b
        EXPECT_FALSE(isOpen(a));
        EXPECT_TRUE(isOpen(b));
    }
    EXPECT_FALSE(isOpen(b));
}

TEST(UniqueFd, ReleaseResetAndClose)
{
    auto [a, b] = pipeEnds();
    UniqueFd owner(a);
    EXPECT_EQ(owner.release(), a);
    EXPECT_FALSE(owner.valid());
    EXPECT_TRUE(isOpen(a)) << "released, not closed";

    // reset(a) adopts the released descriptor again, and reset(b) then closes a.
    owner.reset(a);
    owner.reset(b);
    EXPECT_FALSE(isOpen(a));
    EXPECT_TRUE(owner.close());
    EXPECT_FALSE(isOpen(b));
    EXPECT_FALSE(owner.close()) << "nothing left to close";
    EXPECT_FALSE(UniqueFd().valid());
}

} // namespace
} // namespace vantorix
