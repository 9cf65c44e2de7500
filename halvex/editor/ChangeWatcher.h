#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace halvex
{

/** The way the editor hears about changes: on the message thread, coalesced, and without
    the thread that made the change doing anything but an atomic store.

    Each watch pairs a probe (a cheap read of atomics, such as a parameter's value or a
    halvex::ChangeCounter) with a callback. One timer polls every probe and calls the
    callback of each whose reading differs from the last one. Polling a few dozen atomics
    thirty times a second costs nothing measurable, and nothing is repainted unless a value
    really changed.

    Message thread only, for every member. */
class ChangeWatcher : private juce::Timer
{
public:
    using Probe = std::function<std::uint64_t()>;

    explicit ChangeWatcher (int intervalMs = 30);
    ~ChangeWatcher() override;

    /** Starts watching; the probe's current reading counts as seen. Returns a handle for unwatch. */
    int watch (Probe probe, std::function<void()> onChange);
    void unwatch (int handle);
    /** Takes the probe's current reading as seen, so a change the caller made itself is not
        reported back to it. */
    void markSeen (int handle);

    /** Polls at once (tests, and components that must be current before painting). */
    void pollNow();

    /** A probe of a float value (its bit pattern). */
    static std::uint64_t bitsOf (float value) noexcept;
    static std::uint64_t bitsOf (double value) noexcept;

private:
    void timerCallback() override { pollNow(); }

    struct Watch
    {
        int handle;
        Probe probe;
        std::function<void()> onChange;
        std::uint64_t lastSeen;
    };
    std::vector<Watch> watches;
    int nextHandle = 1;
    bool polling = false;
};

} // namespace halvex
