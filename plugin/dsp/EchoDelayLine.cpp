/*
 * Holds the out-of-line parts of the delay line. The constructor splits one zero-filled allocation
 * into the two channel stores. setDelay either starts a crossfade to a new read position or,
 * during a fade, parks the request. finishFade moves the read position to the faded one and then
 * starts any parked request. clear zeroes only what was written since the last clear. fadeEvents
 * goes up on each delay change and each fade end, which makes readsWithin recompute its cached
 * reach.
 */
#include "plugin/dsp/EchoDelayLine.h"

EchoDelayLine::EchoDelayLine() : memory ((size_t) numChannels * capacity, true)
{
    store[0] = memory.get();
    store[1] = memory.get() + capacity;
}

void EchoDelayLine::setDelay (int channel, float d) noexcept
{
    d = juce::jlimit (0.0f, (float) capacity, d);
    auto& ch = state[channel];
    // An unchanged delay returns here, so a line that is already steady stays steady.
    if (d == ch.targetDelay)
        return;

    ch.steady = false;
    ++fadeEvents;
    if (ch.fadeCounter > 0)
    {
        ch.pendingDelay = d;
        ch.hasPending = true;
        return;
    }
    startFade (ch, d);
}

void EchoDelayLine::startFade (ChannelState& ch, float d) noexcept
{
    ch.targetDelay = d;
    // Worked case: writeIndex 100 and d 300 give -200, which wraps to 384184.
    ch.newReadIndex = ch.writeIndex - (int) d;
    if (ch.newReadIndex < 0)
        ch.newReadIndex += capacity;
}

void EchoDelayLine::finishFade (ChannelState& ch) noexcept
{
    ch.readIndex = ch.newReadIndex;
    ch.steady = true;
    ++fadeEvents;
    ch.fadeCounter = 0;

    if (ch.hasPending)
    {
        ch.hasPending = false;
        const float pending = juce::jlimit (0.0f, (float) capacity, ch.pendingDelay);
        // A parked request equal to the delay just reached leaves the line steady.
        if (pending != ch.targetDelay)
        {
            ch.steady = false;
            startFade (ch, pending);
        }
    }
}

void EchoDelayLine::clear()
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& ch = state[c];
        float* data = store[c];
        // Once capacity writes have been made, every slot may have been overwritten.
        if (ch.written >= capacity)
        {
            std::fill (data, data + capacity, 0.0f);
        }
        else
        {
            // The writes went to clearedAt + 1 onwards, wrapping at the end.
            const int count = (int) ch.written, first = ch.clearedAt + 1 == capacity ? 0 : ch.clearedAt + 1;
            // Worked case: clearedAt = capacity - 3 and count 5 zero the last two slots and then
            // slots 0 to 2.
            const int tail = std::min (count, capacity - first);
            std::fill (data + first, data + first + tail, 0.0f);
            std::fill (data, data + (count - tail), 0.0f);
        }
        ch.clearedAt = ch.writeIndex;
        ch.written = 0;
    }
}
