/*
 * Builds five waveform tables of tableSize entries, each with one extra guard entry, and the step
 * from each entry to the next for linear interpolation. setWaveform points table and difference at
 * one waveform's arrays, and resetPhase turns the starting phase into a table position.
 */
#include "plugin/dsp/WavetableLfo.h"

#include <juce_core/juce_core.h>

WavetableLfo::WavetableLfo (double initial) : initialPhase (initial)
{
    for (int i = 0; i < tableSize; ++i)
    {
        const float fi = (float) i;
        float shape[numWaveforms];
        shape[sine] = std::sin (juce::MathConstants<float>::twoPi * fi / (float) tableSize);
        shape[square] = i < 512 ? 1.0f : -1.0f;
        // The triangle rises from 0 to 1 at entry 256, falls to 0 at 512 and to -1 at 768, then
        // climbs back towards 0. For example, i = 384 gives 1 - 128/256 = 0.5.
        if (i < 256)
            shape[triangle] = fi / 256.0f;
        else if (i < 512)
            shape[triangle] = 1.0f - (fi - 256.0f) / 256.0f;
        else if (i < 768)
            shape[triangle] = -(fi - 512.0f) / 256.0f;
        else
            shape[triangle] = -1.0f + (fi - 768.0f) / 256.0f;
        shape[rampUp] = -1.0f + 2.0f * fi / 1023.0f;
        shape[rampDown] = 1.0f - 2.0f * fi / 1023.0f;

        // The output range is -1..1, which the shapes already span.
        for (int w = 0; w < numWaveforms; ++w)
            tables[w][i] = shape[w];
    }

    for (int w = 0; w < numWaveforms; ++w)
    {
        // The guard entry copies entry 0, so the difference at entry 1023 steps back to the start
        // of the cycle. For rampUp that step is -1 - 1 = -2.
        tables[w][tableSize] = tables[w][0];
        for (int i = 0; i < tableSize; ++i)
            differences[w][i] = tables[w][i + 1] - tables[w][i];
    }

    setWaveform (triangle);
    resetPhase();
}

void WavetableLfo::resetPhase() noexcept
{
    double whole;
    // Only the fractional part is kept and scaled to table entries. For example, an initial phase
    // of 1.25 becomes 0.25 * 1024 = 256.
    phase = std::modf (initialPhase, &whole) * (double) tableSize;
}

void WavetableLfo::setWaveform (int index) noexcept
{
    waveform = juce::jlimit (0, numWaveforms - 1, index);
    table = tables[waveform];
    difference = differences[waveform];
}
