#include "led_state.h"

#include <algorithm>

namespace vantorix {

LedState::LedState(int count)
{
    setCount(count);
}

void LedState::setCount(int count)
{
    m_count.store(std::clamp(count, 0, kCapacity), std::memory_order_relaxed);
    for (auto& word : m_words)
        word.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst); // as the exchanges below
    wrote();
}

void LedState::SetLedColour(int index, std::uint32_t word)
{
    if (!contains(index))
        return;
    // Sequentially consistent, as the watch is: either this write sees the
    // watch, or the watcher's next read sees the write.
    if (m_words[static_cast<std::size_t>(index)].exchange(word) != word)
        wrote();
}

std::uint32_t LedState::GetLedColour(int index) const
{
    return contains(index) ? m_words[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0;
}

void LedState::fill(LedColour led)
{
    const std::uint32_t word = packLedColour(led);
    const int leds = count();
    bool changed = false;
    for (int i = 0; i < leds; ++i)
        changed |= m_words[static_cast<std::size_t>(i)].exchange(word) != word;
    if (changed)
        wrote();
}

void LedState::clear()
{
    fill({});
}

void LedState::setChangeListener(std::function<void()> listener)
{
    m_changeListener = std::move(listener);
}

void LedState::watchForChange()
{
    m_watching.store(true);
    // The reads of the LEDs that follow are not sequentially consistent
    // themselves; the fence orders them after the watch.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void LedState::noteChange()
{
    if (m_watching.exchange(false) && m_changeListener)
        m_changeListener();
}

void LedState::wrote()
{
    if (m_watching.load())
        noteChange();
}

} // namespace vantorix
