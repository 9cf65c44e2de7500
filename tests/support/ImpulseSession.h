#pragma once

#include "tests/support/ProcessorHarness.h"

#include <algorithm>
#include <vector>

/** Feeds a processor silence with unit impulses on both inputs at chosen samples, block by
    block as a host does, and keeps the left output. Parameter changes made between calls to
    run() take effect at the next block, that is at position(). */
class ImpulseSession
{
public:
    ImpulseSession (std::unique_ptr<VelmoraProcessor> processor, int maxBlock = 512) : p (std::move (processor)), block (2, maxBlock) {}

    /** Processes numSamples samples; impulses are absolute sample positions. */
    void run (int numSamples, std::initializer_list<juce::int64> impulses = {})
    {
        while (numSamples > 0)
        {
            const int n = std::min (numSamples, block.getNumSamples());
            juce::AudioBuffer<float> b (block.getArrayOfWritePointers(), 2, 0, n);
            b.clear();
            b.setSample (0, 0, 0.0f); // silence as hosts pass it: not marked clear
            for (auto at : impulses)
                if (at >= done && at < done + n)
                    for (int c = 0; c < 2; ++c)
                        b.setSample (c, (int) (at - done), 1.0f);
            p->processBlock (b, midi);
            output.insert (output.end(), b.getReadPointer (0), b.getReadPointer (0) + n);
            done += n;
            numSamples -= n;
        }
    }

    VelmoraProcessor& processor() noexcept { return *p; }
    juce::int64 position() const noexcept { return done; }
    const std::vector<float>& left() const noexcept { return output; }

private:
    std::unique_ptr<VelmoraProcessor> p;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    std::vector<float> output;
    juce::int64 done = 0;
};
