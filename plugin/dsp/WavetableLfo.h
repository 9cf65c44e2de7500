/*
 * Declares a rational soft shaper and a table oscillator that reads one waveform by linear
 * interpolation. The oscillator keeps its phase in table entries and advances it by a per-sample
 * increment worked out from frequency and sample rate.
 */
#pragma once

#include <cmath>

/** Soft saturating shaper for the modulation: odd, slope 1/2 at 0, towards ±1. */
inline float shapeModulation (float x) noexcept
{
    const float a = std::abs (x);
    const float b = (3.0f + a) * a + 6.0f;
    /* With a = |x| and b = (3 + a)a + 6, x = 1 gives b = 10 and 10 / 22 ≈ 0.4545. */
    return x * b / (b * a + 12.0f);
}

/** Table-based low-frequency oscillator with the phase kept in double precision.
    Audio thread only (after construction). */
class WavetableLfo
{
public:
    enum Waveform
    {
        sine = 0,
        square,
        triangle,
        rampUp,
        rampDown,
        numWaveforms
    };
    static constexpr int tableSize = 1024;

    explicit WavetableLfo (double initialPhase);

    void setSampleRate (float fs) noexcept
    {
        sampleRate = fs;
        /* The increment is table entries per sample. For example, 2 Hz at 48000 Hz gives 2 * 1024
           / 48000 ≈ 0.0427. Recomputing it here means the order of setFrequency and setSampleRate
           does not matter. */
        tableScale = (float) tableSize / fs;
        increment = (double) (frequency * tableScale);
    }

    void setFrequency (float hz) noexcept
    {
        if (hz != frequency)
        {
            frequency = hz;
            increment = (double) (hz * tableScale);
        }
    }

    void resetPhase() noexcept;
    void setWaveform (int index) noexcept;

    float next() noexcept
    {
        /* The sample returned is taken at the phase before it advances. One wrap of tableSize
           keeps phase in range while the absolute increment stays below tableSize. */
        const double p = phase;
        phase += increment;
        if (phase >= (double) tableSize)
            phase -= (double) tableSize;
        else if (phase < 0.0)
            phase += (double) tableSize;
        const int i = (int) p;
        /* At p = 256.5 on the triangle, i = 256 and the result is 0.5 * (-1/256) + 1. */
        return (float) (p - (double) i) * difference[i] + table[i];
    }

    double getPhase() const noexcept { return phase; }
    double getIncrement() const noexcept { return increment; }
    float getFrequency() const noexcept { return frequency; }

private:
    float sampleRate = 0.0f, frequency = 0.0f;
    double initialPhase, phase = 0.0, increment = 0.0;
    float tableScale = 0.0f;
    float tables[numWaveforms][tableSize + 1];
    float differences[numWaveforms][tableSize];
    int waveform = triangle;
    /* Both pointers point into this object's own arrays. setWaveform, which the constructor calls,
       sets them before the first next(). */
    const float* table;
    const float* difference;
};
