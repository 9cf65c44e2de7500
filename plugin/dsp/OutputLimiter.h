#pragma once

#include <algorithm>
#include <cmath>

/** Safety limiter per channel: acts only on peaks at or above +12 dBFS, pulling the gain
    towards 0.99 / peak, holding it for 4096 samples below the threshold, then releasing
    linearly over 256 samples. Audio thread only. */
struct OutputLimiter
{
    static constexpr float threshold = 4.0f;
    static constexpr int holdSamples = 4096;
    static constexpr float releaseCoefficient = 1.0f / 256.0f;
    static constexpr float attackCoefficient = 1.0f / 64.0f;

    float targetGain = 1.0f, gain = 1.0f, step = 0.0f, peak = 0.0f;
    int holdCounter = 0;

    void process (float* samples, int n) noexcept
    {
        // Idle at unity with no peak in reach: every sample would pass unchanged and
        // processSample would leave only step = 0 behind. A scan for the peak does instead.
        if (gain == 1.0f && targetGain == 1.0f)
        {
            // A count of the samples in reach rather than a running maximum: it runs several
            // samples at a time (std::max's order forbids that) and skips NaN just the same.
            int loud = 0;
            for (int i = 0; i < n; ++i)
                loud += std::abs (samples[i]) >= threshold ? 1 : 0;
            if (loud == 0)
            {
                step = 0.0f;
                return;
            }
        }

        for (int i = 0; i < n; ++i)
            samples[i] = processSample (samples[i]);
    }

    float processSample (float x) noexcept
    {
        const float level = std::abs (x);
        if (level >= threshold)
        {
            holdCounter = 0;
            if (level > peak)
            {
                peak = level;
                targetGain = 0.99f / level;
            }
            step = (targetGain - gain) * attackCoefficient;
        }
        else if (gain == 1.0f)
        {
            step = (targetGain - 1.0f) * attackCoefficient;
        }
        else if (++holdCounter >= holdSamples)
        {
            holdCounter = 0;
            peak = threshold;
            targetGain = 1.0f;
            step = (1.0f - gain) * releaseCoefficient;
        }

        gain += step;
        // The glide never passes its target and ends there; otherwise the last step would
        // keep being applied below the threshold and carry the gain past it, to negative.
        if (step < 0.0f ? gain < targetGain : gain > targetGain)
            gain = targetGain;
        const float y = x * gain;
        if (std::abs (gain - targetGain) <= 1.0e-4f)
        {
            gain = targetGain;
            step = 0.0f;
        }
        return y;
    }
};
