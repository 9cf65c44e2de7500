/*
 * Polls registered probes on a timer and runs the callback of each probe whose 64-bit reading
 * differs from the one last seen. All watches live in one vector. While a poll runs, unwatch only
 * clears an entry's callback, and the poll erases the cleared entries when its loop ends, so
 * callbacks may add or remove watches. The polling flag also turns a nested pollNow from inside a
 * callback into a no-op.
 */
#include "ChangeWatcher.h"

#include <algorithm>
#include <cstring>

namespace halvex
{

ChangeWatcher::ChangeWatcher (int intervalMs)
{
    startTimer (intervalMs);
}

ChangeWatcher::~ChangeWatcher()
{
    stopTimer();
}

int ChangeWatcher::watch (Probe probe, std::function<void()> onChange)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto seen = probe();
    watches.push_back ({ nextHandle, std::move (probe), std::move (onChange), seen });
    // Handles start at 1 and only grow, so a removed handle is never handed out again.
    return nextHandle++;
}

void ChangeWatcher::unwatch (int handle)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Clearing the callback rather than erasing keeps a poll in progress valid.
    for (auto& w : watches)
        if (w.handle == handle)
            w.onChange = nullptr;
    // Outside a poll the cleared entries are erased at once; during a poll, pollNow erases them
    // after its loop.
    if (! polling)
        watches.erase (std::remove_if (watches.begin(), watches.end(), [] (const Watch& w) { return w.onChange == nullptr; }),
                       watches.end());
}

void ChangeWatcher::markSeen (int handle)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto& w : watches)
        if (w.handle == handle)
            w.lastSeen = w.probe();
}

void ChangeWatcher::pollNow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (polling)
        return;
    polling = true;
    // Callbacks may add watches (push_back can reallocate): index, never hold references.
    for (size_t i = 0; i < watches.size(); ++i)
    {
        if (watches[i].onChange == nullptr)
            continue;
        // Readings are compared exactly. For example, a float probed through bitsOf compares bit
        // patterns, so 0.0f and -0.0f count as different values.
        const auto reading = watches[i].probe();
        if (reading == watches[i].lastSeen)
            continue;
        watches[i].lastSeen = reading;
        // The callback is copied before it is called. It may unwatch itself, which nulls the
        // stored function while it runs, or push a new watch and reallocate the vector.
        auto callback = watches[i].onChange;
        callback();
    }
    polling = false;
    watches.erase (std::remove_if (watches.begin(), watches.end(), [] (const Watch& w) { return w.onChange == nullptr; }),
                   watches.end());
}

std::uint64_t ChangeWatcher::bitsOf (float value) noexcept
{
    // The float's 32 bits end up in the low half of the 64-bit result. memcpy reads the bit
    // pattern without an aliasing cast.
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t ChangeWatcher::bitsOf (double value) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

} // namespace halvex
