// The voices' delays at full depth, measured as the onsets of an impulse's taps and
// compared with the extents the modulation formulas give. The expected delays are worked
// out here from the described formulas (triangle, shaper, constants), not taken from the
// algorithms, so a wrong constant or oscillator phase moves an onset.
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "plugin/dsp/VelmoraRandProcessor.h"
#include "plugin/dsp/VelmoraRetroProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double fs = 192000.0; // a sample is 5.2 us: an onset pins a delay to 0.005 ms

double shaper (double x)
{
    const double a = std::abs (x);
    const double b = (3.0 + a) * a + 6.0;
    return x * b / (b * a + 12.0);
}

/** The wavetable triangle at a phase in cycles: 0 rising to 1 at a quarter, -1 at three quarters. */
double triangle (double cycles)
{
    const double p = cycles - std::floor (cycles);
    if (p < 0.25)
        return 4.0 * p;
    if (p < 0.75)
        return 2.0 - 4.0 * p;
    return 4.0 * p - 4.0;
}

/** Runs an algorithm over silence at width 1 with no echo, and captures the response to a
    unit impulse on both inputs. At width 1 the left voices reach only the left output and
    the right voices only the right one. */
class ImpulseProbe
{
public:
    explicit ImpulseProbe (ChorusProcessorBase& a) : algorithm (a) { algorithm.prepare (blockSize, fs); }

    void run (juce::int64 numSamples, float rate, float depth)
    {
        while (numSamples > 0)
        {
            const int n = (int) std::min<juce::int64> (numSamples, blockSize);
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            process (n, rate, depth);
            numSamples -= n;
        }
    }

    /** The impulse enters at the current sample; returns the next `length` samples of each output. */
    std::vector<float> respond (int length, float rate, float depth, std::vector<float>& rightOut)
    {
        std::vector<float> leftOut;
        rightOut.clear();
        for (int done = 0; done < length;)
        {
            const int n = std::min (blockSize, length - done);
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            if (done == 0)
                left[0] = right[0] = 1.0f;
            process (n, rate, depth);
            leftOut.insert (leftOut.end(), left.begin(), left.begin() + n);
            rightOut.insert (rightOut.end(), right.begin(), right.begin() + n);
            done += n;
        }
        return leftOut;
    }

    juce::int64 position() const noexcept { return samplesDone; }

private:
    void process (int n, float rate, float depth)
    {
        std::vector<float> r ((size_t) n, rate), d ((size_t) n, depth), w ((size_t) n, 1.0f), zero ((size_t) n, 0.0f),
            one ((size_t) n, 1.0f);
        const ChorusBlockParams p { r.data(), d.data(), w.data(), zero.data(), zero.data(), one.data() };
        algorithm.processBlock (left.data(), right.data(), p, n);
        samplesDone += n;
    }

    static constexpr int blockSize = 512;
    ChorusProcessorBase& algorithm;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    juce::int64 samplesDone = 0;
};

/** Where each tap's response starts: a sample above the threshold after a quiet stretch
    (a shelved tap's tail stays below it). */
std::vector<int> measuredOnsets (const std::vector<float>& x)
{
    constexpr float threshold = 1.0e-3f;
    constexpr int quiet = 8;
    std::vector<int> onsets;
    int lastLoud = -quiet - 1;
    for (int i = 0; i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > threshold)
        {
            if (i - lastLoud > quiet)
                onsets.push_back (i);
            lastLoud = i;
        }
    return onsets;
}

/** A tap reading delayMs (n) behind sample n, for an impulse at sample t0: the first output
    sample whose read position passes t0 - 1 (linear interpolation gives it a share of the
    impulse), relative to t0. */
using DelayAt = std::function<double (juce::int64 n)>;

std::vector<int> expectedOnsets (juce::int64 t0, const std::vector<DelayAt>& taps)
{
    std::vector<int> onsets;
    for (const auto& delayMs : taps)
    {
        juce::int64 n = t0;
        while ((double) n - delayMs (n) * fs * 0.001 <= (double) (t0 - 1))
            ++n;
        onsets.push_back ((int) (n - t0));
    }
    std::sort (onsets.begin(), onsets.end());
    // Taps that start within a few samples of each other show as one onset.
    onsets.erase (std::unique (onsets.begin(), onsets.end(), [] (int a, int b) { return b - a <= 10; }), onsets.end());
    return onsets;
}

/** Every measured onset at its expected sample, or one later when the first share of the
    impulse is below the detection threshold. */
void expectOnsets (const std::vector<float>& output, juce::int64 t0, const std::vector<DelayAt>& taps, const char* what)
{
    const auto expected = expectedOnsets (t0, taps);
    const auto measured = measuredOnsets (output);
    ASSERT_EQ (measured.size(), expected.size())
        << what << " " << testing::PrintToString (measured) << " against " << testing::PrintToString (expected);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_GE (measured[i], expected[i]) << what << " tap " << i;
        EXPECT_LE (measured[i], expected[i] + 1) << what << " tap " << i;
    }
}
} // namespace

TEST (Modulation, RetroSweepsBetweenOneAndAHalfAndNineAndAHalfMillisecondsAtFullDepth)
{
    // Centre 1.5 + 4 d^2 ms; the wander generators start at 0 and draw their first target
    // only after a period (200 s at rate 0), so each side sits 0.005 ms below the centre
    // plus the sweep. Rate 0 is 0.01 Hz: the triangle peaks after 25 s.
    for (double d : { 1.0, 0.5 })
    {
        auto seeds = SeedSequence::fixed (5);
        VelmoraRetroProcessor retro (seeds);
        ImpulseProbe probe (retro);

        const double f = 0.01, m = 4.0 * d * d, wander = 0.005;
        const double peakGain = 1.0 / shaper (2.0 * 1.1); // the shaped triangle peaks at exactly 1
        auto sweep = [=] (juce::int64 n) { return m * (1.0 - wander) * shaper (2.0 * 1.1 * triangle ((double) n * f / fs)) * peakGain; };
        const DelayAt left = [=] (juce::int64 n) { return 1.5 + m - wander + sweep (n); };
        const DelayAt right = [=] (juce::int64 n) { return 1.5 + m - wander - sweep (n); };

        // At the start (both sides at the centre), a quarter of the way up, and at the peak.
        for (double seconds : { 0.0, 12.5, 25.0 })
        {
            probe.run ((juce::int64) std::llround (seconds * fs) - probe.position(), 0.0f, (float) d);
            const auto t0 = probe.position();
            std::vector<float> rightOut;
            const auto leftOut = probe.respond ((int) (0.011 * fs), 0.0f, (float) d, rightOut);
            SCOPED_TRACE (testing::Message() << "depth " << d << " at " << seconds << " s");
            expectOnsets (leftOut, t0, { left }, "left");
            expectOnsets (rightOut, t0, { right }, "right");
        }
        if (d == 1.0)
        {
            EXPECT_NEAR (left ((juce::int64) (25.0 * fs)), 9.475, 1.0e-3);
            EXPECT_NEAR (right ((juce::int64) (25.0 * fs)), 1.515, 1.0e-3);
        }
    }
}

TEST (Modulation, MultiOscillatorsStartAtTheirPhasesAndSwingNineTenthsOfTheSpan)
{
    // Rate 0 is 0.01 Hz: over one response the four triangles hardly move from their
    // initial phases 0, 0.11, 0.25 and 0.3. The third one starts at its peak, where at full
    // depth a left tap reaches 0.333 + 9.667 x 1.9 = 18.7 ms and a right tap 0.333 + 9.667 x 0.1.
    for (double d : { 1.0, 0.5 })
    {
        VelmoraMultiProcessor multi;
        ImpulseProbe probe (multi);

        const double phases[4] = { 0.0, 0.11, 0.25, 0.3 }, ratios[4] = { 1.0, 1.25, 1.5, 1.0625 };
        const double f = 0.01, offset = 1.0 / 3.0, span = 29.0 / 3.0, D = d * d * (2.0 - d);
        std::vector<DelayAt> left, right;
        for (int k = 0; k < 4; ++k)
        {
            auto swing = [=] (juce::int64 n)
            { return shaper (2.0 * triangle (phases[k] + (double) n * f * ratios[k] / fs)) * 0.9 * 1.375 * D * span; };
            left.push_back ([=] (juce::int64 n) { return offset + span * D + swing (n); });
            right.push_back ([=] (juce::int64 n) { return offset + span * D - swing (n); });
        }

        std::vector<float> rightOut;
        const auto leftOut = probe.respond ((int) (0.02 * fs), 0.0f, (float) d, rightOut);
        SCOPED_TRACE (testing::Message() << "depth " << d);
        expectOnsets (leftOut, 0, left, "left");
        expectOnsets (rightOut, 0, right, "right");
        if (d == 1.0)
        {
            EXPECT_NEAR (left[2](0), 18.7, 1.0e-3);
            EXPECT_NEAR (right[2](0), 1.3, 1.0e-3);
        }
    }
}

TEST (Modulation, RandPairsSpreadAroundTheirBaseDelaysByNineTenthsOfTheGlide)
{
    // At rate 1 the generators draw targets several times a second; back at rate 0 (a new
    // target only every 100 s or more) each finishes its glide and holds its last draw g.
    // The taps of pair k then sit at base_k x (1 +- 0.9 g d^2), generators 0..3 on the left
    // and 4..7 on the right.
    for (double d : { 1.0, 0.5 })
    {
        auto seeds = SeedSequence::fixed (11);
        VelmoraRandProcessor rand (seeds);
        ImpulseProbe probe (rand);
        probe.run ((juce::int64) (0.6 * fs), 1.0f, (float) d);
        probe.run ((juce::int64) (0.5 * fs), 0.0f, (float) d);

        const double base[4] = { 7.282, 11.112, 19.632, 29.223 }, D = d * d;
        std::vector<DelayAt> left, right;
        for (int k = 0; k < 4; ++k)
            for (double sign : { 1.0, -1.0 })
            {
                const double gL = rand.getGenerators().getLastValue (k), gR = rand.getGenerators().getLastValue (k + 4);
                left.push_back ([=] (juce::int64) { return base[k] * (1.0 + sign * 0.9 * gL * D); });
                right.push_back ([=] (juce::int64) { return base[k] * (1.0 + sign * 0.9 * gR * D); });
            }

        const auto t0 = probe.position();
        std::vector<float> rightOut;
        const auto leftOut = probe.respond ((int) (0.057 * fs), 0.0f, (float) d, rightOut);
        SCOPED_TRACE (testing::Message() << "depth " << d);
        expectOnsets (leftOut, t0, left, "left");
        expectOnsets (rightOut, t0, right, "right");

        // The draws are spread enough to show the swing on every pair.
        for (int k = 0; k < 8; ++k)
            EXPECT_GT (rand.getGenerators().getLastValue (k), 0.05f) << k;
    }
}
