/*
 * Tests the four chorus algorithms and the echo loop they share. `make` builds each algorithm from
 * fixed seeds. Each test then calls `prepare` with a block size and sample rate, runs a stereo
 * signal through `process` with constant per-sample parameter arrays, and checks the result
 * against exact numbers. The checks cover makeup gains, rate ranges, modulator frequencies, tap
 * delays, pan ratios, echo timing and gain, and the Detune shifter's frame size, random tables,
 * latency and pitch. The helpers below build impulses, silence and noise, and find where a signal
 * first starts.
 */
#include "plugin/dsp/VelmoraDetuneProcessor.h"
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "plugin/dsp/VelmoraRandProcessor.h"
#include "plugin/dsp/VelmoraRetroProcessor.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Normalised parameter values held constant over a whole run; the defaults give no depth, full
// width and no echo.
struct Settings
{
    float rate = 0.5f, depth = 0.0f, width = 1.0f, echoDelay = 0.0f, feedback = 0.0f, fade = 1.0f;
};

// Passed to `process` by value, so each call works on its own copy and returns it.
struct Stereo
{
    std::vector<float> left, right;
};

// Runs the chain's per-sample step over the signal with constant parameters, in blocks.
Stereo process (ChorusProcessorBase& a, Stereo io, const Settings& s, int blockSize = 512)
{
    // Each parameter array is one block long and filled with one value, so the same pointers serve
    // every block. The last block reads only its first n - start entries; for example n = 1000
    // with 512-sample blocks runs 512 then 488. With n = 0 nothing runs and the input comes back
    // unchanged.
    const int n = (int) io.left.size();
    std::vector<float> rate ((size_t) blockSize, s.rate), depth ((size_t) blockSize, s.depth), width ((size_t) blockSize, s.width),
        echo ((size_t) blockSize, s.echoDelay), feedback ((size_t) blockSize, s.feedback), fade ((size_t) blockSize, s.fade);
    const ChorusBlockParams p { rate.data(), depth.data(), width.data(), echo.data(), feedback.data(), fade.data() };
    for (int start = 0; start < n; start += blockSize)
        a.processBlock (io.left.data() + start, io.right.data() + start, p, std::min (blockSize, n - start));
    return io;
}

// Unit impulses on both channels at 0, spacing, 2 * spacing and so on. A spacing of zero or less
// makes the step n, so only index 0 is set. For example n = 4000 and spacing 500 gives eight
// impulses, at 0 through 3500.
Stereo impulses (int n, int spacing = 0)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; i += (spacing > 0 ? spacing : n))
        s.left[(size_t) i] = s.right[(size_t) i] = 1.0f;
    return s;
}

Stereo silence (int n) { return { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) }; }

// Uniform values in [-0.5, 0.5) from the given seed, so every run of a test sees the same signal.
std::vector<float> noise (int n, juce::int64 seed)
{
    juce::Random r (seed);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = r.nextFloat() - 0.5f;
    return v;
}

// Index of the first sample at or after `from` whose magnitude exceeds the threshold, or -1 if
// none does. A threshold of 0 counts any nonzero sample.
int firstAbove (const std::vector<float>& x, int from, float threshold = 1.0e-6f)
{
    for (int i = from; i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > threshold)
            return i;
    return -1;
}

enum class Algo
{
    retro,
    multi,
    detune,
    rand
};

// Every test builds its algorithms from reproducible seeds.
SeedSequence testSeeds() { return SeedSequence::fixed (2024); }

// Multi and Detune take no seeds; Retro and Rand draw from the sequence passed in. The rand case
// falls out of the switch to the final return, so every value of `Algo` returns an algorithm.
std::unique_ptr<ChorusProcessorBase> make (Algo a, SeedSequence seeds = testSeeds())
{
    switch (a)
    {
        case Algo::retro: return std::make_unique<VelmoraRetroProcessor> (seeds);
        case Algo::multi: return std::make_unique<VelmoraMultiProcessor>();
        case Algo::detune: return std::make_unique<VelmoraDetuneProcessor>();
        case Algo::rand: break;
    }
    return std::make_unique<VelmoraRandProcessor> (seeds);
}

const char* name (Algo a)
{
    // Indexed by the enum's value, so the order must match `Algo`.
    const char* names[] = { "Retro", "Multi", "Detune", "Rand" };
    return names[(int) a];
}

/** The chain step around an algorithm that passes its input straight through, so the
    echo loop can be measured on its own. */
struct EchoProbe final : ChorusProcessorBase
{
    static constexpr bool hasRing = true;
    EchoProbe() : ChorusProcessorBase (1) {}
    void processSample (float* io[2], float* send[2], const ChorusParams&) override
    {
        *send[0] = *io[0];
        *send[1] = *io[1];
    }
    // Hands the block to `runBlock` together with this probe, so its `processSample` is the
    // per-sample step.
    void processBlock (float* l, float* r, const ChorusBlockParams& p, int n) override { runBlock (*this, l, r, p, n); }
};
} // namespace

TEST (ChorusAlgorithms, MakeupGains)
{
    struct Case
    {
        Algo algo;
        float depth, gain;
    };
    const Case cases[] = { { Algo::rand, 0.0f, 2.0f },   { Algo::rand, 0.1f, 2.4f },  { Algo::rand, 0.3f, 3.0f },
                           { Algo::rand, 1.0f, 3.0f },   { Algo::multi, 0.0f, 1.0f }, { Algo::multi, 0.1f, 1.4f },
                           { Algo::multi, 0.25f, 2.0f }, { Algo::multi, 1.0f, 2.0f }, { Algo::detune, 0.0f, 1.5f },
                           { Algo::detune, 1.0f, 1.5f }, { Algo::retro, 0.0f, 1.0f }, { Algo::retro, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        ChorusParams last;
        last.depth = c.depth;
        EXPECT_FLOAT_EQ (make (c.algo)->getMakeupGain (last), c.gain) << name (c.algo) << " depth " << c.depth;
    }
}

TEST (ChorusAlgorithms, RateRanges)
{
    struct Case
    {
        Algo algo;
        float bottom, middle, top;
    };
    const Case cases[] = { { Algo::retro, 0.01f, 1.0f, 20.0f },
                           { Algo::multi, 0.01f, 0.5f, 3.5f },
                           { Algo::detune, 0.0f, 50.0f, 100.0f },
                           { Algo::rand, 0.01f, 3.0f, 10.0f } };
    for (const auto& c : cases)
    {
        const auto range = make (c.algo)->getRateRange();
        EXPECT_NEAR (range.convertFrom0to1 (0.0f), c.bottom, 1.0e-6f) << name (c.algo);
        // The middle value is checked with a relative tolerance of 0.2 % because the mapping at
        // 0.5 need not land exactly on a round number.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.middle, c.middle * 2.0e-3f) << name (c.algo);
        EXPECT_NEAR (range.convertFrom0to1 (1.0f), c.top, 1.0e-5f) << name (c.algo);
    }
}

TEST (ChorusAlgorithms, RatesReachTheModulators)
{
    auto seeds = testSeeds();
    Settings s;

    VelmoraRandProcessor rand (seeds);
    rand.prepare (512, 44100.0);
    s.rate = 0.0f;
    // One sample of silence is enough for the algorithm to read the rate array and set its
    // modulators.
    process (rand, silence (1), s);
    const float multipliers[8] = { 1.0f, 0.7439108f, 0.4994595f, 0.3780665f, 1.1f, 0.8183019f, 0.5494055f, 0.4158731f };
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_NEAR (rand.getRateMultipliers()[k], multipliers[k], 1.0e-6f) << k;
        // Rate 0 is Rand's 0.01 Hz bottom, so each generator runs at 0.01 Hz times its multiplier.
        // Generator 0's multiplier is 1, which gives the 100 s period checked next.
        EXPECT_NEAR (rand.getGenerators().getFrequency (k), 0.01f * multipliers[k], 1.0e-8f) << k;
    }
    EXPECT_NEAR (rand.getGenerators().getPeriod (0), 100.0f, 1.0e-3f);

    VelmoraMultiProcessor multi;
    multi.prepare (512, 44100.0);
    s.rate = 1.0f;
    process (multi, silence (1), s);
    const float ratios[4] = { 1.0f, 1.25f, 1.5f, 1.0625f };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (multi.getLfo (k).getFrequency(), 3.5f * ratios[k], 1.0e-5f) << k;

    VelmoraRetroProcessor retro (seeds);
    retro.prepare (512, 44100.0);
    s.rate = 0.5f;
    process (retro, silence (1), s);
    // Rate 0.5 is Retro's 1 Hz middle; both wander generators have a 2 s period at that rate.
    EXPECT_NEAR (retro.getLfo().getFrequency(), 1.0f, 2.0e-3f);
    for (int side = 0; side < 2; ++side)
        EXPECT_NEAR (retro.getWander (side).getPeriod(), 2.0f, 4.0e-3f);
}

TEST (ChorusAlgorithms, RandAtDepthZeroReadsTheFourBaseDelays)
{
    auto seeds = testSeeds();
    const float delaysMs[4] = { 7.282f, 11.112f, 19.632f, 29.223f };
    Settings s;
    s.depth = 0.0f;
    s.width = 1.0f;

    // At 1 MHz every base delay is a whole number of samples: the taps start exactly there.
    {
        VelmoraRandProcessor rand (seeds);
        rand.prepare (512, 1.0e6);
        const auto out = process (rand, impulses (30000), s);
        // At 1 MHz, 7.282 ms is exactly 7282 samples, so the shortest delay sets the first nonzero
        // output sample.
        EXPECT_EQ (firstAbove (out.left, 0), 7282);
        for (float ms : delaysMs)
        {
            const auto at = (size_t) std::lround (ms * 1000.0f);
            EXPECT_GT (out.left[at], 0.2f) << ms;
            EXPECT_LT (std::abs (out.left[at - 1]), 1.0e-3f) << ms;
        }
        // Two taps per delay, eight taps scaled by 1/8; the first pair has the shelf on one tap.
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR (out.left[(size_t) std::lround (delaysMs[k] * 1000.0f)], 0.25f, 2.0e-3f) << delaysMs[k];
    }

    // At 44.1 kHz the unshelved pairs interpolate: their centroid sits at the fractional delay.
    VelmoraRandProcessor rand (seeds);
    rand.prepare (512, 44100.0);
    const auto out = process (rand, impulses (2000), s);
    for (int k = 1; k < 4; ++k)
    {
        // For example 11.112 ms at 44.1 kHz is 490.04 samples, so the window runs from 488 to 493.
        // The amplitude-weighted mean index over that window must come within 0.01 samples of the
        // delay.
        const double d = delaysMs[k] * 44.1;
        double sum = 0.0, moment = 0.0;
        for (int i = (int) d - 2; i <= (int) d + 3; ++i)
        {
            sum += out.left[(size_t) i];
            moment += i * (double) out.left[(size_t) i];
        }
        EXPECT_NEAR (moment / sum, d, 0.01) << delaysMs[k];
        // Two taps at 1/8 each give 0.25, however the interpolation splits them across
        // neighbouring samples.
        EXPECT_NEAR (sum, 0.25, 1.0e-3) << delaysMs[k];
    }
}

TEST (ChorusAlgorithms, MultiAtDepthZeroReadsAThirdOfAMillisecond)
{
    VelmoraMultiProcessor multi;
    multi.prepare (512, 48000.0); // 0.333 ms is 16 samples here
    Settings s;
    s.depth = 0.0f;
    s.rate = 0.8f;

    // Eight impulses, 500 samples apart. Each must first show on both channels exactly 16 samples
    // after it, so no tail from the previous one crosses the threshold early.
    const auto out = process (multi, impulses (4000, 500), s);
    for (int start = 0; start < 4000; start += 500)
        for (const auto* channel : { &out.left, &out.right })
        {
            EXPECT_EQ (firstAbove (*channel, start), start + 16);
            // Three plain voices plus one through the shelf, averaged over four.
            EXPECT_GT ((*channel)[(size_t) start + 16], 0.9f);
        }

    // A Nyquist tone shows the shelved voice: 0.25 * (3 + 0.75).
    VelmoraMultiProcessor high;
    high.prepare (512, 48000.0);
    Stereo alt = silence (20000);
    for (size_t i = 0; i < alt.left.size(); ++i)
        alt.left[i] = alt.right[i] = (i & 1) ? -1.0f : 1.0f;
    const auto hOut = process (high, alt, s);
    // The last sample is taken after 20000 samples of the steady tone, so start-up has died away.
    EXPECT_NEAR (std::abs (hOut.left.back()), 0.9375f, 1.0e-3f);
    EXPECT_NEAR (std::abs (hOut.right.back()), 0.9375f, 1.0e-3f);
}

TEST (ChorusAlgorithms, RetroAtDepthZeroSitsAtOneAndAHalfMillisecondsPlusWander)
{
    auto seeds = testSeeds();
    for (float rate : { 0.0f, 1.0f })
    {
        VelmoraRetroProcessor retro (seeds);
        retro.prepare (512, 48000.0);
        Settings s;
        s.depth = 0.0f;
        s.rate = rate;

        // Two seconds of impulses, so the wander draws several new targets at rate 1.
        const auto out = process (retro, impulses (96000, 1000), s);
        // The wander allows ±0.005 ms at rate 0 and ±0.01 ms at rate 1. At rate 1, for example,
        // the onset must fall between floor(1.49 * 48) = 71 and floor(1.51 * 48) = 72 samples.
        // ASSERT stops at the first impulse outside that range.
        const double wanderMs = 0.005 + 0.005 * rate;
        const int earliest = (int) std::floor ((1.5 - wanderMs) * 48.0);
        const int latest = (int) std::floor ((1.5 + wanderMs) * 48.0);
        for (int start = 0; start < 96000; start += 1000)
        {
            const int onset = firstAbove (out.left, start) - start;
            ASSERT_GE (onset, earliest) << "rate " << rate << " impulse at " << start;
            ASSERT_LE (onset, latest) << "rate " << rate << " impulse at " << start;
        }
    }

    // One voice per side at unity, no averaging; the wet shelf halves the top octave.
    VelmoraRetroProcessor retro (seeds);
    retro.prepare (512, 200000.0); // 1.495 ms is a whole number of samples here
    Settings s;
    s.depth = 0.0f;
    s.rate = 0.0f;
    Stereo tone = silence (40000);
    tone.left = TestSignals::sine (100.0, 200000.0, 40000, 0.5f);
    const auto lowOut = process (retro, tone, s);
    // The amplitude is measured over the second half of the 0.5-amplitude 100 Hz tone, where it
    // must still be 0.5: one voice at unity.
    EXPECT_NEAR (TestSignals::amplitudeAt (lowOut.left.data() + 20000, 20000, 100.0, 200000.0), 0.5, 5.0e-3);

    VelmoraRetroProcessor high (seeds);
    high.prepare (512, 200000.0);
    Stereo alt = silence (40000);
    for (size_t i = 0; i < alt.left.size(); ++i)
        alt.left[i] = alt.right[i] = (i & 1) ? -1.0f : 1.0f;
    EXPECT_NEAR (std::abs (process (high, alt, s).left.back()), 0.5f, 2.0e-3f);
}

TEST (ChorusAlgorithms, WidthSetsThePanAngle)
{
    const auto input = noise (20000, 5);
    for (Algo algo : { Algo::retro, Algo::multi, Algo::detune, Algo::rand })
        for (float width : { 0.0f, 0.5f, 1.0f })
        {
            // Width 0.5 puts the sides at pi/8 from their own channel, so the other channel
            // gets tan(pi/8) of each.
            const double expectedRatio = std::tan ((0.5 - 0.5 * width) * juce::MathConstants<double>::halfPi);
            for (int side = 0; side < 2; ++side)
            {
                auto a = make (algo);
                a->prepare (512, 44100.0);
                Settings s;
                s.depth = 0.4f;
                s.rate = 0.3f;
                s.width = width;
                Stereo in = silence ((int) input.size());
                (side == 0 ? in.left : in.right) = input;
                const auto out = process (*a, in, s);
                const auto& own = side == 0 ? out.left : out.right;
                const auto& other = side == 0 ? out.right : out.left;
                const double ownRms = TestSignals::rms (own.data() + 5000, 15000);
                ASSERT_GT (ownRms, 1.0e-3) << name (algo);
                EXPECT_NEAR (TestSignals::rms (other.data() + 5000, 15000) / ownRms, expectedRatio, 1.0e-4)
                    << name (algo) << " width " << width << " side " << side;
            }
        }
}

TEST (ChorusAlgorithms, EchoComesBackAfterTheEchoTimeScaledByTheFeedback)
{
    struct Case
    {
        float echoDelay, feedback;
        int delaySamples; // round((e^2 + 0.0001) * 44100)
    };
    for (const auto& c : { Case { 0.1f, 0.5f, 445 }, Case { 0.3f, 1.0f, 3973 }, Case { 0.1f, 0.0f, 445 } })
    {
        EchoProbe probe;
        probe.prepare (512, 44100.0);
        Settings s;
        s.echoDelay = c.echoDelay;
        s.feedback = c.feedback;
        process (probe, silence (2048), s); // let the first delay crossfade settle

        const int d = c.delaySamples;
        // The signal is long enough to hold the second repeat at 2d.
        const auto out = process (probe, impulses (3 * d + 10), s);
        // The probe passes its input straight through, so the dry impulse comes out unchanged at
        // index 0.
        EXPECT_EQ (out.left[0], 1.0f);
        // With threshold 0, any nonzero sample after the dry one would be found. Zero feedback
        // must therefore give -1: no repeat at all.
        EXPECT_EQ (firstAbove (out.left, 1, 0.0f), c.feedback > 0.0f ? d : -1) << c.echoDelay;
        if (c.feedback == 0.0f)
            continue;

        // The 40 Hz high-pass takes a fraction of a percent off a single click.
        const float loop = 0.99f * c.feedback;
        EXPECT_NEAR (out.left[(size_t) d], loop, loop * 6.0e-3f);
        EXPECT_NEAR (out.right[(size_t) d], loop, loop * 6.0e-3f);
        // The second repeat has gone round the loop twice, so it gets twice the relative
        // tolerance.
        EXPECT_NEAR (out.left[(size_t) (2 * d)], loop * loop, loop * loop * 1.2e-2f);
    }

    // Through a real algorithm the repeat is chorused again: 16 + d + 16 samples.
    VelmoraMultiProcessor multi;
    multi.prepare (512, 48000.0);
    Settings s;
    s.echoDelay = 0.1f;
    s.feedback = 0.5f;
    process (multi, silence (2048), s);
    const int d = (int) std::nearbyint ((0.1 * 0.1 + 0.0001) * 48000.0); // 485
    const auto out = process (multi, impulses (2000), s);
    EXPECT_EQ (firstAbove (out.left, 0), 16);
    // The search starts at 200, past the first chorused impulse at 16. The repeat is chorused
    // going in (16), delayed by d and chorused again (16): 32 + 485 = 517.
    EXPECT_EQ (firstAbove (out.left, 200, 1.0e-3f), 32 + d);
}

TEST (Detune, FrameSizeFollowsTheSampleRate)
{
    struct Case
    {
        double fs;
        int frame;
    };
    // Every frame is 1/75 s; for example 44100 / 75 = 588 and 96000 / 75 = 1280.
    for (const auto& c : { Case { 44100.0, 588 }, Case { 48000.0, 640 }, Case { 88200.0, 1176 }, Case { 96000.0, 1280 } })
    {
        VelmoraDetuneProcessor detune;
        detune.prepare (512, c.fs);
        EXPECT_EQ (detune.getShifter (0).getFrameSize(), c.frame) << c.fs;
        EXPECT_EQ (detune.getShifter (1).getFrameSize(), c.frame) << c.fs;
    }
}

TEST (Detune, RandomTablesComeFromFixedSeedsAndContinueAcrossRates)
{
    // The left shifter's phases draw from seed 8284 and its amounts from 4142, the right
    // one's from 16568 and 8284; each rebuild continues its sequence.
    auto expectedPhases = [] (juce::int64 seed, int skip, int count)
    {
        juce::Random r (seed);
        for (int i = 0; i < skip; ++i)
            r.nextFloat();
        std::vector<float> v;
        for (int i = 0; i < count; ++i)
            v.push_back ((2.0f * r.nextFloat() - 1.0f) * juce::MathConstants<float>::pi);
        return v;
    };

    VelmoraDetuneProcessor detune;
    detune.prepare (512, 44100.0);
    // The tables are built at construction (512), then at 44.1 kHz (588), then at 48 kHz (640).
    // Each build draws frame / 2 + 1 values: 257, 295 and finally the 321 checked here.
    detune.prepare (512, 48000.0);
    const int before = 257 + 295; // bins at 512 (construction) and at 588
    EXPECT_EQ (detune.getShifter (0).getRandomPhases(), expectedPhases (8284, before, 321));
    EXPECT_EQ (detune.getShifter (1).getRandomPhases(), expectedPhases (16568, before, 321));

    juce::Random amounts (4142);
    for (int i = 0; i < before; ++i)
        amounts.nextFloat();
    // Only the first amount is compared, which is enough to show the amounts' sequence also
    // skipped the earlier draws.
    EXPECT_EQ (detune.getShifter (0).getRandomAmounts()[0], amounts.nextFloat());
}

TEST (Detune, CentreDepthIsTheInputDelayedByTheShifterLatency)
{
    VelmoraDetuneProcessor detune;
    detune.prepare (512, 44100.0);
    Settings s;
    s.depth = 0.5f;
    s.rate = 0.0f;
    s.width = 0.0f; // no phase spread; both outputs carry (L + R) * 0.7071

    const auto input = noise (44100, 11);
    Stereo in = silence (44100);
    in.left = input;
    const auto out = process (detune, in, s);

    int bestLag = 0;
    double bestGain = 0.0;
    // The lags searched bracket the expected 588. For each lag, cross / energy is the
    // least-squares gain of the output against the delayed input. The first 5000 samples are
    // skipped while the shifter fills.
    for (int lag = 380; lag <= 700; ++lag)
    {
        double cross = 0.0, energy = 0.0;
        for (int i = 5000; i < 44100; ++i)
        {
            cross += (double) out.left[(size_t) i] * input[(size_t) (i - lag)];
            energy += (double) input[(size_t) (i - lag)] * input[(size_t) (i - lag)];
        }
        if (cross / energy > bestGain)
        {
            bestGain = cross / energy;
            bestLag = lag;
        }
    }
    // The FIFO steps delay by a whole frame: a sample entering at FIFO index p is framed
    // N - 1 - p samples later, leaves the accumulator three hops after that and is read p - 3 hops
    // into the following hop, N samples in all (not N - N/4).
    EXPECT_EQ (bestLag, 588);
    // Only the left input carries noise, so each output is 0.7071 times it, slightly lowered by
    // the shifter.
    EXPECT_NEAR (bestGain, 0.9975 * std::sqrt (0.5), 0.01);

    double err = 0.0;
    for (int i = 5000; i < 44100; ++i)
    {
        const double e = out.left[(size_t) i] - bestGain * input[(size_t) (i - bestLag)];
        err += e * e;
    }
    // What the delayed, scaled input does not explain must stay under 2 % of the output RMS.
    EXPECT_LT (std::sqrt (err / (44100 - 5000)) / TestSignals::rms (out.left.data() + 5000, 39100), 0.02);
    // Width 0 makes both outputs the same mix, so they must match sample for sample.
    EXPECT_EQ (out.left, out.right);
}

TEST (Detune, DepthShiftsThePitchByUpToThirtyCents)
{
    struct Case
    {
        float depth;
        double cents;
    };
    // Depth maps linearly onto -30 to +30 cents around the centre; +30 cents moves 1000 Hz to
    // about 1017.5 Hz.
    for (const auto& c : { Case { 0.0f, -30.0 }, Case { 0.5f, 0.0 }, Case { 1.0f, 30.0 } })
        for (double fs : { 44100.0, 96000.0 })
        {
            VelmoraDetuneProcessor detune;
            detune.prepare (512, fs);
            Settings s;
            s.depth = c.depth;
            s.rate = 0.0f;
            s.width = 0.0f;
            const int n = (int) (2 * fs);
            Stereo in { TestSignals::sine (1000.0, fs, n), TestSignals::sine (1000.0, fs, n) };
            const auto out = process (detune, in, s);
            // Measured over the second half of the two-second tone. 1200 * log2 turns the
            // frequency ratio into cents, checked to within 2 cents.
            const double f = TestSignals::zeroCrossingFrequency (out.left, n / 2, fs);
            EXPECT_NEAR (1200.0 * std::log2 (f / 1000.0), c.cents, 2.0) << "depth " << c.depth << " at " << fs;
        }
}
