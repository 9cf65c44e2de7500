#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** A linear ramp towards a target, rendered a block at a time. A ramp set with `steps`
    = s lands on its target at exactly its s-th sample. Audio thread only. */
struct RampedValue
{
    int steps = 512;
    float epsilon = 0.0001f;
    float current = 0.0f, target = 0.0f, step = 0.0f;
    bool done = true;

    RampedValue() = default;
    RampedValue (int initialSteps, float eps) : steps (initialSteps), epsilon (eps) {}

    void setTarget (float v) noexcept
    {
        if (v == target)
            return;
        const float oldTarget = target;
        target = v;
        if (std::abs (v - oldTarget) <= epsilon)
        {
            current = v;
            step = 0.0f;
            done = true;
            return;
        }
        done = std::abs (v - current) <= epsilon;
        if (done)
        {
            step = 0.0f;
            return;
        }
        step = (v - current) / (float) steps;
        if (std::abs (step) < epsilon)
            step = v > current ? epsilon : -epsilon;
    }

    void render (float* out, int n) noexcept
    {
        if (done)
        {
            std::fill (out, out + n, target);
            return;
        }
        int r = (int) std::nearbyint ((target - current) / step) - 1;
        if (r < 1)
            r = 0;
        const int m = juce::jmin (r, n);
        for (int k = 0; k < m; ++k)
        {
            current += step;
            out[k] = current;
        }
        if (n >= r)
        {
            current = target;
            step = 0.0f;
            done = true;
            std::fill (out + m, out + n, target);
        }
    }

    void snap (float v) noexcept
    {
        current = target = v;
        step = 0.0f;
        done = true;
    }
};

/** A gain that glides to each new value over `length` samples, applied to every channel
    of a buffer. Audio thread only. */
struct GainRamp
{
    int length = 256;
    float gain = 1.0f;

    void apply (juce::AudioBuffer<float>& buffer, int n, float g) noexcept
    {
        if (buffer.hasBeenCleared() || n <= 0)
            return;

        if (gain == g)
        {
            if (g == 0.0f)
                buffer.clear (0, n);
            else if (g != 1.0f)
                buffer.applyGain (0, n, g);
            return;
        }

        if (n >= length)
        {
            buffer.applyGainRamp (0, length, gain, g);
            if (g == 0.0f)
                buffer.clear (length, n - length);
            else if (g != 1.0f)
                buffer.applyGain (length, n - length, g);
            gain = g;
            return;
        }

        const float v = gain + ((float) n / (float) length) * (g - gain);
        buffer.applyGainRamp (0, n, gain, v);
        gain = std::abs (gain - g) <= 1.0e-5f ? g : v;
    }
};
