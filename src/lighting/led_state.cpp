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
}

void LedState::SetLedColour(int index, std::uint32_t word)
{
    if (contains(index))
        m_words[static_cast<std::size_t>(index)].store(word, std::memory_order_relaxed);
}

std::uint32_t LedState::GetLedColour(int index) const
{
    return contains(index) ? m_words[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0;
}

void LedState::fill(LedColour led)
{
    const std::uint32_t word = packLedColour(led);
    const int leds = count();
    for (int i = 0; i < leds; ++i)
        m_words[static_cast<std::size_t>(i)].store(word, std::memory_order_relaxed);
}

void LedState::clear()
{
    fill({});
}

} // namespace vantorix
