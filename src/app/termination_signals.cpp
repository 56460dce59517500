/*
 * Carries SIGTERM and SIGINT from an asynchronous signal handler to the UI thread through a
 * non-blocking pipe. The handler writes one byte per signal; a QSocketNotifier on the read end
 * wakes takeSignals, which drains the pipe and calls the handler once per byte. The globals are
 * shared by the live instance and the handler, and the destructor restores default handling before
 * it closes the ends.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

#include "platform/debug_line.h"
#include "platform/unique_fd.h"

namespace vantorix::app {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT};

// The pipe's ends; the write end is all the handler touches.
UniqueFd g_readEnd;
volatile std::sig_atomic_t g_writeEnd = -1;

extern "C" void onTerminationSignal(int signal)
{
    // The write may change errno, which the interrupted code could be reading, so it is put back.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls the signal interrupted instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        debugLine("no pipe for the termination signals: SIGTERM and SIGINT end the program at once");
        return;
    }
    g_readEnd.reset(ends[0]);
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(g_readEnd.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::takeSignals);
    setHandler(onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Default handling returns before the pipe closes, and the write end is set to -1 first, so a
    // late signal's write fails instead of reaching a closed descriptor.
    setHandler(SIG_DFL);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    ::close(writeEnd);
    delete m_notifier;
    g_readEnd.reset();
}

void TerminationSignals::takeSignals()
{
    unsigned char numbers[16];
    ssize_t got;
    // The read end is non-blocking, so the loop ends when the pipe is empty instead of waiting.
    while ((got = ::read(g_readEnd.get(), numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < got; ++i) {
            debugLinef("signal %d: the program ends as its menu's Exit ends it", numbers[i]);
            m_handler(numbers[i]);
        }
}

} // namespace vantorix::app
