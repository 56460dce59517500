/*
 * Keeps timers in two maps: m_byDue orders entries by due time and then by a sequence number, and
 * m_keyOf finds an entry's key from its id, so remove() can erase it directly. takeDue hands back
 * at most one due callback per call and moves a repeating timer to its next slot.
 */
#include "timer_queue.h"

namespace vantorix {

std::chrono::milliseconds CoarseDue(std::chrono::milliseconds now, std::chrono::milliseconds delay)
{
    constexpr std::chrono::milliseconds kGrains[] = {std::chrono::milliseconds(1000), std::chrono::milliseconds(100),
                                                     std::chrono::milliseconds(10)};
    const std::chrono::milliseconds due = now + delay;
    for (const auto grain : kGrains)
        if (grain * 20 <= delay)
            return (due + grain - std::chrono::milliseconds(1)) / grain * grain;
    return due;
}

TimerId TimerQueue::add(std::chrono::milliseconds due, std::chrono::milliseconds period, TimerRepeat repeat,
                        TimerService::Callback callback)
{
    const TimerId id = ++m_lastId;
    const Key key{due, ++m_sequence};
    m_byDue.emplace(key, Entry{id, period, repeat, std::move(callback)});
    m_keyOf.emplace(id, key);
    return id;
}

void TimerQueue::remove(TimerId id)
{
    auto found = m_keyOf.find(id);
    if (found == m_keyOf.end())
        return;
    m_byDue.erase(found->second);
    m_keyOf.erase(found);
}

std::optional<std::chrono::milliseconds> TimerQueue::nextDue() const
{
    if (m_byDue.empty())
        return std::nullopt;
    return m_byDue.begin()->first.first;
}

std::optional<TimerService::Callback> TimerQueue::takeDue(std::chrono::milliseconds now)
{
    if (m_byDue.empty() || m_byDue.begin()->first.first > now)
        return std::nullopt;
    auto node = m_byDue.extract(m_byDue.begin());
    Entry& entry = node.mapped();
    if (entry.repeat == TimerRepeat::Once) {
        m_keyOf.erase(entry.id);
        return std::move(entry.callback);
    }
    // A zero period would fire forever within one instant.
    const auto period = std::max(entry.period, std::chrono::milliseconds(1));
    // The next due time counts from the old due time rather than from now, and the fresh sequence
    // number puts the timer after any already waiting at that time.
    const Key next{node.key().first + period, ++m_sequence};
    TimerService::Callback callback = entry.callback;
    m_keyOf[entry.id] = next;
    node.key() = next;
    m_byDue.insert(std::move(node));
    return callback;
}

} // namespace vantorix
