#pragma once

#include <atomic>
#include <cstdint>

namespace halvex
{

/** Counts changes of something the editor shows. Any thread bumps it, the audio thread
    included: one atomic increment, no lock, no allocation. The message thread compares it
    with the count it saw last (see halvex::ChangeWatcher), so any number of changes
    between two looks is one notification. */
class ChangeCounter
{
public:
    /** Any thread. */
    void bump() noexcept { count.fetch_add (1, std::memory_order_release); }
    /** Any thread. */
    std::uint32_t get() const noexcept { return count.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> count { 0 };
};

} // namespace halvex
