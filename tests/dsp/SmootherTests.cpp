/*
 * Checks the smoothers and the output limiter by driving them directly and comparing their outputs
 * with values worked out by hand. RampedValue is rendered in blocks of many sizes to show that its
 * landing sample does not depend on block boundaries. GainRamp is applied to whole buffers and to
 * a short one. OutputLimiter is fed constant levels to show its attack coefficient, hold and
 * release.
 */
#include "plugin/dsp/OutputLimiter.h"
#include "plugin/dsp/Smoothers.h"

#include <gtest/gtest.h>

#include <vector>

TEST (RampedValue, LandsOnItsTargetAtExactlyItsStepsthSampleWhateverTheBlocks)
{
    // Block sizes run from one sample to more than the longest ramp, so the landing sample falls
    // inside blocks, at their ends, and in the first block of a long render.
    for (int steps : { 1, 2, 441, 512, 4410 })
        for (int block : { 1, 7, 64, 512, 10000 })
        {
            RampedValue v { steps, 0.0001f };
            v.setTarget (0.8f);
            std::vector<float> out;
            std::vector<float> chunk ((size_t) block);
            // Whole blocks are rendered until the output covers a few samples past the ramp, so
            // index steps - 1 always exists whatever the block size.
            while ((int) out.size() < steps + 3)
            {
                v.render (chunk.data(), block);
                out.insert (out.end(), chunk.begin(), chunk.end());
            }
            SCOPED_TRACE (testing::Message() << "steps " << steps << " block " << block);
            EXPECT_EQ (out[(size_t) steps - 1], 0.8f);
            if (steps > 1)
            {
                EXPECT_LT (out[(size_t) steps - 2], 0.8f);
                // A linear ramp from 0 is at (steps - 1)/steps of its target one sample before
                // landing: for 441 steps that is 0.8 x 440/441, about 0.79819.
                EXPECT_NEAR (out[(size_t) steps - 2], 0.8f * (float) (steps - 1) / (float) steps, 2.0e-4f);
            }
            EXPECT_TRUE (v.done);
        }
}

TEST (RampedValue, SmallChangesJumpAndTinyStepsAreRaisedToEpsilon)
{
    RampedValue v { 100, 0.1f };
    v.snap (1000.0f);
    v.setTarget (1000.05f); // within epsilon of the old target: jump
    EXPECT_TRUE (v.done);
    EXPECT_EQ (v.current, 1000.05f);

    RampedValue w { 10000, 0.0001f };
    w.setTarget (0.5f); // step 0.00005 is below epsilon: raised to 0.0001, so 5000 samples
    std::vector<float> out (6000);
    w.render (out.data(), 6000);
    // 0.5 / 0.0001 = 5000 steps, so the first sample at the target has index 4999.
    EXPECT_EQ (out[4999], 0.5f);
    EXPECT_LT (out[4998], 0.5f);
}

TEST (GainRamp, GlidesOverItsLengthThenHolds)
{
    juce::AudioBuffer<float> b (2, 1000);
    b.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 1000);

    GainRamp ramp;
    ramp.length = 100;
    // Toward 0 over 100 samples, sample i is scaled by 1 - i/100: index 50 gives 0.5 and index 99
    // gives 0.01, and every later sample is 0.
    ramp.apply (b, 1000, 0.0f);
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 1.0f);
    EXPECT_NEAR (b.getSample (1, 50), 0.5f, 1.0e-5f);
    EXPECT_NEAR (b.getSample (0, 99), 0.01f, 1.0e-5f);
    EXPECT_EQ (b.getSample (0, 100), 0.0f);
    EXPECT_EQ (b.getSample (1, 999), 0.0f);
    EXPECT_EQ (ramp.gain, 0.0f);

    // Blocks shorter than the ramp move part of the way.
    GainRamp shortRamp;
    shortRamp.length = 100;
    juce::AudioBuffer<float> s (1, 25);
    juce::FloatVectorOperations::fill (s.getWritePointer (0), 1.0f, 25);
    shortRamp.apply (s, 25, 0.0f);
    // 25 samples of a 100-sample ramp from 1 leave the gain at 1 - 25/100 = 0.75; the last sample
    // written, index 24, was scaled by 1 - 24 x 0.01.
    EXPECT_FLOAT_EQ (shortRamp.gain, 0.75f);
    EXPECT_NEAR (s.getSample (0, 24), 1.0f - 24.0f * 0.01f, 1.0e-5f);
}

TEST (OutputLimiter, PullsPeaksAboveThresholdToward099AndRecovers)
{
    OutputLimiter lim;
    // Quiet signals pass untouched.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (lim.processSample (3.9f), 3.9f);

    // A sustained peak of 8: gain approaches 0.99/8 with a coefficient of 1/64 per sample.
    float y = 0;
    for (int i = 0; i < 2000; ++i)
        y = lim.processSample (8.0f);
    // After 2000 samples at a coefficient of 1/64, the gain is within rounding of 0.99/8 =
    // 0.12375, so an input of 8 comes out near 0.99.
    EXPECT_NEAR (lim.gain, 0.99f / 8.0f, 1.0e-3f);
    EXPECT_NEAR (y, 0.99f, 0.01f);
    const float afterOneSample = [&]
    {
        OutputLimiter l;
        l.processSample (8.0f);
        return l.gain;
    }();
    // One one-pole step from 1 toward 0.12375: 1 + (0.12375 - 1)/64, about 0.98631.
    EXPECT_NEAR (afterOneSample, 1.0f + (0.99f / 8.0f - 1.0f) / 64.0f, 1.0e-6f);

    // Below the threshold the gain holds for 4096 samples, then releases to 1 within 256.
    for (int i = 0; i < 4095; ++i)
        lim.processSample (0.1f);
    // 4095 quiet samples are one short of the hold, so the gain is still near 0.124.
    EXPECT_LT (lim.gain, 0.2f);
    for (int i = 0; i < 300; ++i)
        lim.processSample (0.1f);
    // The next 300 samples cover the end of the hold and the 256-sample release, which must end at
    // exactly 1.
    EXPECT_EQ (lim.gain, 1.0f);
}

TEST (OutputLimiter, ASingleSpikeNeverDrivesTheGainNegative)
{
    OutputLimiter lim;
    // A single spike moves the gain one step toward 0.99/8; neither the hold nor the release may
    // take it below that floor.
    lim.processSample (8.0f);
    float lowest = 1.0f;
    for (int i = 0; i < 10000; ++i)
    {
        lim.processSample (0.1f);
        lowest = std::min (lowest, lim.gain);
    }
    EXPECT_GE (lowest, 0.99f / 8.0f - 1.0e-6f);
    EXPECT_EQ (lim.gain, 1.0f);
}
