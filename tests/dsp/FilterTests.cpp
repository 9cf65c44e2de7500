/*
 * Tests the 12 dB high-pass and low-pass filters, the switchable filter slot and the guarded
 * biquad designs by checking measured responses against expected numbers. Each filter is wrapped
 * in a std::function so that the same helpers can drive any of them: gainDbAt measures the settled
 * gain of a sine, dcGain and nyquistGain run a filter on constant or alternating input, and noise
 * supplies seeded input. Tests clear filter state between measurements so that the tail of one
 * tone does not leak into the next.
 */
#include "halvex/dsp/Filters12dB.h"
#include "halvex/dsp/SwitchableFilter.h"
#include "plugin/dsp/GuardedBiquad.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Process = std::function<float (float)>;

// Steady-state gain in dB at hz: two seconds of sine, measured over the second.
double gainDbAt (const Process& process, double hz, double fs)
{
    // The signal is two seconds long, and only its second half is measured, which leaves the
    // filter's start-up transient out of the result.
    const int n = (int) (2 * fs);
    auto x = TestSignals::sine (hz, fs, n, 0.5f);
    for (auto& s : x)
        s = process (s);
    const int half = n / 2;
    // The measured amplitude is divided by the input amplitude of 0.5 to give a linear gain, so a
    // measured 0.25 gives 0.5, which is -6.02 dB.
    return TestSignals::toDb (TestSignals::amplitudeAt (x.data() + half, half, hz, fs) / 0.5);
}

// Response to a constant (z = 1) and to +1, -1, ... (z = -1) after settling.
double dcGain (const Process& process)
{
    // The value returned is the last output, taken once the constant input has run long enough to
    // settle.
    float y = 0.0f;
    for (int i = 0; i < 200000; ++i)
        y = process (1.0f);
    return y;
}

double nyquistGain (const Process& process)
{
    float y = 0.0f;
    for (int i = 0; i < 200000; ++i)
        y = process ((i & 1) ? -1.0f : 1.0f);
    // The last index is 199999, which is odd, so the last input is -1; the absolute value removes
    // the sign that the alternating input gives the output.
    return std::abs (y);
}

std::vector<float> noise (int n, juce::int64 seed = 7)
{
    // The fixed seed makes the noise the same on every run, which lets exact ASSERT_EQ comparisons
    // repeat; nextFloat's [0, 1) range is mapped to [-1, 1).
    juce::Random r (seed);
    std::vector<float> v ((size_t) n);
    for (auto& s : v)
        s = r.nextFloat() * 2.0f - 1.0f;
    return v;
}
} // namespace

TEST (Filters12dB, HighPassAttenuationAtAndBelowCutoff)
{
    halvex::QoDelayHiPassFilter12dB hp;
    hp.prepare (512, 44100.0f);
    hp.setCutoff (1000.0f);
    const Process p = [&] (float x) { return hp.processSample (x); };

    // At the cutoff the gain is half amplitude, an octave below it is -14 dB, and ten times the
    // cutoff passes at unity.
    EXPECT_NEAR (gainDbAt (p, 1000.0, 44100.0), -6.02, 0.05);
    hp.reset();
    EXPECT_NEAR (gainDbAt (p, 500.0, 44100.0), -14.0, 0.05);
    hp.reset();
    EXPECT_NEAR (gainDbAt (p, 10000.0, 44100.0), 0.0, 0.1);
}

TEST (Filters12dB, LowPassLowFrequencyGainIsOnePlusTOverOnePlusTSquared)
{
    for (float cutoff : { 100.0f, 1000.0f, 5000.0f })
    {
        halvex::QoDelayLowPassFilter12dB lp;
        lp.prepare (512, 44100.0f);
        lp.setCutoff (cutoff);
        // t = tan(pi fc / fs); for 1000 Hz, t is about 0.07136, so the expected gain is 1 +
        // 0.07136 / 1.1478, about 1.0622.
        const double t = std::tan (juce::MathConstants<double>::pi * cutoff / 44100.0);
        EXPECT_NEAR (dcGain ([&] (float x) { return lp.processSample (x); }), 1.0 + t / ((1.0 + t) * (1.0 + t)), 1.0e-4) << cutoff << " Hz";
    }
}

TEST (Filters12dB, CutoffAboveNyquistIsLimitedAndTheLowPassThenPasses)
{
    halvex::QoDelayLowPassFilter12dB lp;
    lp.prepare (512, 32000.0f);
    lp.setCutoff (20000.0f);
    // A 20 kHz request at 32 kHz is limited to Nyquist, 16 kHz.
    EXPECT_EQ (lp.getEffectiveCutoff(), 16000.0f);
    // Exactly 1: a coefficient a hair above 1 makes the state recursion slowly unstable.
    EXPECT_EQ (lp.getG(), 1.0f);
    EXPECT_EQ (lp.getA(), 1.0f);

    // With G and A both exactly 1, every output sample equals its input.
    for (float x : noise (2000))
        ASSERT_EQ (lp.processSample (x), x);

    for (float fs : { 22050.0f, 44100.0f, 48000.0f, 96000.0f })
    {
        halvex::QoDelayHiPassFilter12dB hp;
        hp.prepare (512, fs);
        // The cutoff is set to the full sample rate, twice Nyquist; the low-pass is re-prepared at
        // each rate with its 20 kHz setting, and the coefficients must stay at or below 1.
        hp.setCutoff (fs);
        lp.prepare (512, fs);
        EXPECT_LE (hp.getA(), 1.0f) << fs;
        EXPECT_LE (hp.getG(), 1.0f) << fs;
        EXPECT_LE (lp.getA(), 1.0f) << fs;
    }
}

TEST (Filters12dB, ZeroCutoffHighPassPassesLowPassSilences)
{
    halvex::QoDelayHiPassFilter12dB hp;
    halvex::QoDelayLowPassFilter12dB lp;
    hp.prepare (512, 44100.0f);
    lp.prepare (512, 44100.0f);
    hp.setCutoff (1000.0f); // make sure 0 is set, not just the construction default
    lp.setCutoff (1000.0f);
    hp.setCutoff (0.0f);
    lp.setCutoff (0.0f);

    // After the cutoff is set to zero, the high-pass returns the input unchanged and the low-pass
    // returns exact silence, from the first sample on.
    for (float x : noise (2000))
    {
        ASSERT_EQ (hp.processSample (x), x);
        ASSERT_EQ (lp.processSample (x), 0.0f);
    }
}

TEST (Filters12dB, PrepareAtTheSameRateKeepsCoefficientsAndClearsState)
{
    const auto input = noise (500);
    auto render = [&] (halvex::HalvexFilter& f)
    {
        std::vector<float> out;
        for (float x : input)
            out.push_back (f.processSample (x));
        return out;
    };

    halvex::QoDelayHPLPFiltersSerie12dB used, fresh;
    for (auto* f : { &used, &fresh })
    {
        f->prepare (512, 48000.0f);
        f->highPass.setCutoff (300.0f);
        f->lowPass.setCutoff (3000.0f);
    }
    // This run only fills the filter's state; its output is thrown away.
    render (used);
    const float g = used.lowPass.getG();

    // Preparing again with a new block size but the same rate must keep G and clear the state, so
    // the filter's output then matches that of a never-used filter.
    used.prepare (256, 48000.0f);
    EXPECT_EQ (used.lowPass.getG(), g);
    EXPECT_EQ (render (used), render (fresh));
}

TEST (SwitchableFilter, PassesItsFiltersOutputPerBlockAndPerSample)
{
    const auto input = noise (3000);

    halvex::QoDelayHPLPFiltersSerie12dB reference;
    reference.prepare (512, 44100.0f);
    reference.highPass.setCutoff (200.0f);
    reference.lowPass.setCutoff (5000.0f);
    std::vector<float> expected;
    for (float x : input)
        expected.push_back (reference.lowPass.processSample (reference.highPass.processSample (x)));

    for (bool perSample : { false, true })
    {
        halvex::SwitchableFilter slot;
        // addFilter returns the added filter as its base type; the cast gives the test back the
        // series filter so that it can set the cutoffs on the filter the slot now owns.
        auto* serie =
            static_cast<halvex::QoDelayHPLPFiltersSerie12dB*> (slot.addFilter (std::make_unique<halvex::QoDelayHPLPFiltersSerie12dB>()));
        slot.prepare (512, 44100.0f);
        serie->highPass.setCutoff (200.0f);
        serie->lowPass.setCutoff (5000.0f);

        auto out = input;
        if (perSample)
            for (auto& s : out)
                s = slot.processSample (s);
        else
            for (int start = 0; start < (int) out.size(); start += 300) // crosses the initial fade
                slot.processBlock (out.data() + start, 300);

        // Ten blocks of 300 samples, or 3000 samples one at a time, must match the reference to
        // 1e-6, so the slot's fade must leave the output unchanged.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1.0e-6f) << (perSample ? "per sample " : "per block ") << i;
        EXPECT_FALSE (slot.isFading());
    }
}

TEST (FeedbackHighPass, ThreeDecibelsDownAtFortyHertz)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        GuardedBiquad f;
        f.setCoefficientsAndReset (GuardedBiquad::feedbackHighPass (fs));
        const Process p = [&] (float x) { return f.process (x); };
        // The response is -3.01 dB at 40 Hz at each of the three rates, unity at 1 kHz and about
        // -24 dB at 10 Hz.
        EXPECT_NEAR (gainDbAt (p, 40.0, fs), -3.01, 0.05) << fs;
        f.resetState();
        EXPECT_NEAR (gainDbAt (p, 1000.0, fs), 0.0, 0.01) << fs;
        f.resetState();
        EXPECT_NEAR (gainDbAt (p, 10.0, fs), -24.1, 0.2) << fs;
    }
}

TEST (HighShelf, ScalesTheHighBandLeavesLowsAtUnity)
{
    struct Row
    {
        // In every row, highGain is A squared; for example 0.9487 squared is 0.9 and 0.7071
        // squared is 0.5.
        double f0, A, highGain;
    };
    // Rand, Multi, Retro wet, Retro send.
    const Row rows[] = { { 1000.0, 0.9486832618713379, 0.9 },
                         { 1600.0, 0.8660253882408142, 0.75 },
                         { 1300.0, 0.7071067690849304, 0.5 },
                         { 1200.0, 0.9219544529914856, 0.85 } };

    for (const auto& row : rows)
    {
        // The design takes the angular frequency 2 pi f0, then A, sqrt(A), A - 1 and A + 1, in
        // that order.
        const GuardedBiquad::ShelfDesign design { juce::MathConstants<double>::twoPi * row.f0, row.A, std::sqrt (row.A), row.A - 1.0,
                                                  row.A + 1.0 };
        GuardedBiquad f;
        f.setCoefficientsAndReset (GuardedBiquad::highShelf (design, 44100.0));
        const Process p = [&] (float x) { return f.process (x); };
        EXPECT_NEAR (nyquistGain (p), row.highGain, 1.0e-4) << row.f0;
        f.resetState();
        EXPECT_NEAR (dcGain (p), 1.0, 1.0e-4) << row.f0;
    }
}

TEST (GuardedBiquad, FlushesTinyOutputsBeforeTheyReachTheState)
{
    GuardedBiquad f;
    // y = x + s1, s1 = 1e4 * y: anything that slipped into the state would be loud.
    f.setCoefficientsAndReset ({ 1.0f, 0.0f, 0.0f, -1.0e4f, 0.0f });

    for (float tiny : { 5.0e-9f, -5.0e-9f, 1.0e-8f, -1.0e-8f })
    {
        // Outputs as small as 1e-8 are flushed to zero, so the following silent input still gives
        // 0.
        EXPECT_EQ (f.process (tiny), 0.0f) << tiny;
        EXPECT_EQ (f.process (0.0f), 0.0f) << tiny;
    }
    EXPECT_EQ (f.process (2.0e-8f), 2.0e-8f);
    // A value of 2e-8 is above the flush threshold, so it reaches the state; the next output then
    // carries 1e4 times 2e-8, which is 2e-4.
    EXPECT_NEAR (f.process (0.0f), 2.0e-4f, 1.0e-9f);
}
