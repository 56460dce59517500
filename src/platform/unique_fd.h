#pragma once

#include <unistd.h>

namespace vantorix {

// Owns one file descriptor and closes it on every path out. The only owner of
// a raw descriptor in the program: device nodes, profile files and folders
// all go through it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

    // Gives up ownership without closing; -1 when nothing was owned.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    // Closes what it owns and takes `fd` instead.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

    // Closes now and says whether the close succeeded: a file written through
    // the descriptor may report a late write error only here. False when
    // nothing was owned.
    bool close()
    {
        const int fd = release();
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

} // namespace vantorix
