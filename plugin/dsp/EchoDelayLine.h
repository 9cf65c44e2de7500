#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The echo's stereo delay line. A delay change crossfades linearly over 1024 samples
    from the old read position to the new one; a request arriving mid-fade waits for the
    running fade to finish (only the newest such request survives). Audio thread only. */
class EchoDelayLine
{
public:
    static constexpr int numChannels = 2;
    static constexpr int capacity = 384384;
    static constexpr int fadeLength = 1024;

    EchoDelayLine();

    void setDelay (int channel, float delaySamples) noexcept;

    /** Call once per sample before write(). With silent set only the arithmetic is skipped. */
    float readNext (int channel, bool silent = false) noexcept
    {
        auto& ch = state[channel];
        if (++ch.readIndex >= capacity)
            ch.readIndex = 0;

        const float* data = store[channel];
        if (ch.steady)
            return silent ? 0.0f : data[ch.readIndex];

        if (++ch.newReadIndex >= capacity)
            ch.newReadIndex = 0;

        float result = 0.0f;
        if (! silent)
        {
            const float g = (float) ch.fadeCounter / (float) fadeLength;
            result = (1.0f - g) * data[ch.readIndex] + g * data[ch.newReadIndex];
        }

        if (++ch.fadeCounter >= fadeLength)
            finishFade (ch);

        return result;
    }

    void write (int channel, float value) noexcept
    {
        auto& ch = state[channel];
        if (++ch.writeIndex >= capacity)
            ch.writeIndex = 0;
        store[channel][ch.writeIndex] = value;
        ++ch.written;
    }

    /** write() in two halves, for a block that reads ahead of its writes: claim the
        position now (in the order write() would have), store the value later. */
    int claimWrite (int channel) noexcept
    {
        auto& ch = state[channel];
        if (++ch.writeIndex >= capacity)
            ch.writeIndex = 0;
        ++ch.written;
        return ch.writeIndex;
    }

    void writeAt (int channel, int index, float value) noexcept { store[channel][index] = value; }

    /** Both channels read at one fixed delay: readNext's step is then a plain increment. */
    bool isSteady() const noexcept { return state[0].steady && state[1].steady; }

    /** readNext (c, true) count times on both channels, while isSteady(); count <= capacity. */
    void skipSteady (int count) noexcept
    {
        for (auto& ch : state)
        {
            ch.readIndex += count;
            ch.readIndex -= ch.readIndex >= capacity ? capacity : 0;
        }
    }

    /** claimWrite (channel) count times: the first position claimed (the others follow it,
        wrapping at capacity); count <= capacity. */
    int claimWrites (int channel, int count) noexcept
    {
        auto& ch = state[channel];
        const int first = ch.writeIndex + 1 >= capacity ? 0 : ch.writeIndex + 1;
        ch.writeIndex += count;
        ch.writeIndex -= ch.writeIndex >= capacity ? capacity : 0;
        ch.written += count;
        return first;
    }

    /** True when the next readNext (of either channel) would read a sample claimed at most
        `span` samples ago: one whose value a block writing behind its reads has not stored yet. */
    bool readsWithin (int span) noexcept
    {
        // Every index moves on by one per sample, so the reach changes only with a fade.
        if (reachAt != fadeEvents)
        {
            reachAt = fadeEvents;
            reach = capacity;
            for (const auto& ch : state)
            {
                reach = std::min (reach, lag (ch.writeIndex - ch.readIndex));
                if (! ch.steady)
                    reach = std::min (reach, lag (ch.writeIndex - ch.newReadIndex));
            }
        }
        return reach <= span;
    }

    /** Zeroes what was written since the last clear: an algorithm's echo is cleared each
        time it is selected, and after a short spell that is a few blocks, not 3 MB. Pages
        never written are never touched, so they cost no resident memory either. */
    void clear();

    struct ChannelState
    {
        int writeIndex = 0, readIndex = 0, newReadIndex = 0, fadeCounter = 0;
        bool steady = false;
        float targetDelay = 0.0f, pendingDelay = 0.0f;
        bool hasPending = false;
        int clearedAt = 0;        // writeIndex at the last clear
        std::int64_t written = 0; // writes since then
    };

    const ChannelState& getState (int channel) const noexcept { return state[channel]; }
    const float* getChannel (int channel) const noexcept { return store[channel]; }

private:
    // How many samples back a read at this distance behind the write position reaches.
    static int lag (int distance) noexcept
    {
        distance += distance < 0 ? capacity : 0;
        return distance == 0 ? capacity : distance;
    }

    void startFade (ChannelState&, float delay) noexcept;
    void finishFade (ChannelState&) noexcept;

    juce::HeapBlock<float> memory;
    float* store[numChannels];
    // Counts the changes of read positions (fade starts and ends); readsWithin's cache.
    unsigned fadeEvents = 0, reachAt = ~0u;
    int reach = 0;
    ChannelState state[numChannels];
};
