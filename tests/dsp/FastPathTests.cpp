// The chain's shortcuts against the plain per-sample forms they replace: same bits out,
// same state left behind.
#include "halvex/dsp/Filters12dB.h"
#include "plugin/dsp/CpuDispatch.h"
#include "plugin/dsp/GuardedBiquadQuad.h"
#include "plugin/dsp/OutputLimiter.h"
#include "plugin/dsp/PitchShifter.h"
#include "plugin/dsp/RandomGlideBank.h"
#include "plugin/dsp/Smoothers.h"
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "plugin/dsp/VelmoraRandProcessor.h"
#include "plugin/dsp/VelmoraRetroProcessor.h"
#include "plugin/dsp/VelmoraRingBuffer.h"

#include "tests/support/DispatchRestore.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
using TestSignals::noise;

// The algorithms that run in stages: 0 Retro, 1 Multi, 2 Rand.
std::unique_ptr<ChorusProcessorBase> makeStaged (int algorithm, juce::int64 seed)
{
    // Both instances of an algorithm are built from the same fixed seed, so they draw the same
    // random streams. Multi takes no seeds.
    auto seeds = SeedSequence::fixed (seed);
    if (algorithm == 0)
        return std::make_unique<VelmoraRetroProcessor> (seeds);
    if (algorithm == 1)
        return std::make_unique<VelmoraMultiProcessor>();
    return std::make_unique<VelmoraRandProcessor> (seeds);
}
} // namespace

// Each channel has a pair of chains that stay in lockstep: the fast ones run through processStereo
// a block at a time, the plain ones sample by sample. Neither pair is reset between block sizes,
// so the state left by one size carries into the next and is compared too.
TEST (FastPath, StereoWetFiltersEqualEachChannelSampleBySample)
{
    using Chain = halvex::QoDelayHPLPFiltersSerie12dB;
    // Extremes included: cutoffs at and beyond Nyquist, a high-pass above the low-pass.
    const float cutoffs[][2] = { { 20.0f, 20000.0f },
                                 { 300.0f, 3000.0f },
                                 { 5000.0f, 24000.0f },
                                 { 23999.0f, 30000.0f },
                                 { 8000.0f, 200.0f } };
    for (const auto& c : cutoffs)
    {
        Chain fast[2], plain[2];
        for (int ch = 0; ch < 2; ++ch)
            for (auto* f : { &fast[ch], &plain[ch] })
            {
                f->prepare (512, 48000.0f);
                f->highPass.setCutoff (c[0]);
                f->lowPass.setCutoff (c[1]);
            }
        // The test requires this chain setup to report isResonanceFree.
        ASSERT_TRUE (fast[0].isResonanceFree());

        for (int block : { 512, 1, 37 })
        {
            // The noise is seeded with the block size, so each block size gets different input.
            auto left = noise (block * 3, 0.8f, block), right = noise (block * 3, 0.5f, block + 1);
            auto expectedLeft = left, expectedRight = right;
            for (int start = 0; start < block * 3; start += block)
                Chain::processStereo (fast[0], fast[1], left.data() + start, right.data() + start, block);
            for (size_t i = 0; i < left.size(); ++i)
            {
                expectedLeft[i] = plain[0].processSample (expectedLeft[i]);
                expectedRight[i] = plain[1].processSample (expectedRight[i]);
            }
            SCOPED_TRACE (testing::Message() << "hp " << c[0] << " lp " << c[1] << " block " << block);
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_EQ (left[i], expectedLeft[i]) << i;
                ASSERT_EQ (right[i], expectedRight[i]) << i;
            }
        }
    }
}

TEST (FastPath, LimiterBlockEqualsSampleBySampleThroughQuietAndLoudPassages)
{
    // One limiter runs whole blocks and the other sample by sample. Both carry state through every
    // level in order, so each chunk starts from what the previous one left.
    OutputLimiter block, single;
    // Quiet (the idle shortcut), a peak, its hold and release, quiet again, a NaN-free overload.
    const float levels[] = { 0.5f, 3.99f, 6.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 9.0f, 0.1f };
    juce::int64 seed = 7;
    for (float level : levels)
        for (int n : { 512, 333 })
        {
            auto samples = noise (n, level, seed++);
            auto expected = samples;
            block.process (samples.data(), n);
            for (auto& x : expected)
                x = single.processSample (x);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (samples[(size_t) i], expected[(size_t) i]) << "level " << level << " sample " << i;
            // The internal state must match too, otherwise a later chunk could diverge even if
            // this one matched.
            EXPECT_EQ (block.gain, single.gain);
            EXPECT_EQ (block.targetGain, single.targetGain);
            EXPECT_EQ (block.step, single.step);
            EXPECT_EQ (block.holdCounter, single.holdCounter);
            EXPECT_EQ (block.peak, single.peak);
        }

    // The shortcut's scan: one sample at the threshold anywhere in a quiet block (the
    // vector loop's first lanes, middle and tail) must send it down the full path; a NaN
    // alone must not.
    for (float spike : { OutputLimiter::threshold, std::numeric_limits<float>::quiet_NaN() })
        for (int at : { 0, 5, 331, 332 })
        {
            // A fresh limiter each time, so the outcome depends only on the single spike. Its
            // positions 0, 5, 331 and 332 are the first, an early, the second-to-last and the last
            // sample of 333.
            OutputLimiter fresh;
            auto samples = noise (333, 0.5f, at);
            samples[(size_t) at] = spike;
            fresh.process (samples.data(), 333);
            // A sample exactly at the threshold must leave a hold count or a gain step behind. A
            // NaN in the same noise must leave both at zero.
            EXPECT_EQ (fresh.holdCounter == 0 && fresh.step == 0.0f, spike != OutputLimiter::threshold) << "spike at " << at;
        }
}

#if defined(__SSE2__)
// Four lanes with different coefficients, at 48, 44.1 and 96 kHz, run as one SSE quad against four
// scalar sections.
TEST (FastPath, BiquadQuadEqualsFourSectionsIncludingTheFlushToZero)
{
    const GuardedBiquad::ShelfDesign design { 8168.140899333462, 0.7071067690849304, 0.8408964276313782, -0.2928932309150696,
                                              1.7071067690849304 };
    const GuardedBiquad::Coefficients coefficients[4] = { GuardedBiquad::highShelf (design, 48000.0),
                                                          GuardedBiquad::feedbackHighPass (48000.0),
                                                          GuardedBiquad::highShelf (design, 44100.0),
                                                          GuardedBiquad::feedbackHighPass (96000.0) };
    GuardedBiquad packed[4], single[4];
    for (int i = 0; i < 4; ++i)
    {
        packed[i].setCoefficientsAndReset (coefficients[i]);
        single[i].setCoefficientsAndReset (coefficients[i]);
    }
    GuardedBiquad* const lanes[4] = { &packed[0], &packed[1], &packed[2], &packed[3] };

    // Loud, then decaying into the flush range, then silence; over several blocks.
    const auto input = noise (4096, 1.0f, 99);
    // A new quad is loaded from the sections for each 512-sample block and stored back at the end.
    // The load and store round trip must therefore keep the state exactly.
    for (int start = 0; start < 4096; start += 512)
    {
        GuardedBiquadQuad quad;
        quad.load (lanes);
        for (int i = start; i < start + 512; ++i)
        {
            // After sample 1024, the input decays by 0.97 per sample: about 3e-14 by sample 2048
            // and about 2e-41 by 4095. That last value is below the smallest normal float, so the
            // tail runs through the flush-to-zero range.
            const float x = i < 1024 ? input[(size_t) i] : input[(size_t) i] * std::pow (0.97f, (float) (i - 1024));
            alignas (16) float y[4];
            // _mm_setr_ps puts x in lane 0, so the lane order matches `lane[]`.
            _mm_store_ps (y, quad.process (_mm_setr_ps (x, -x, 0.5f * x, x)));
            const float lane[4] = { x, -x, 0.5f * x, x };
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (y[k], single[k].process (lane[k])) << "lane " << k << " sample " << i;
        }
        quad.store (lanes);
    }
    // Compares the state the quad wrote back with the scalar sections' own state.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (packed[k].s1, single[k].s1);
        EXPECT_EQ (packed[k].s2, single[k].s2);
    }
}
#endif

TEST (FastPath, BiquadPairEqualsTwoSectionsLaneForLane)
{
    GuardedBiquad packed[2], single[2];
    for (auto* f : { &packed[0], &single[0] })
        f->setCoefficientsAndReset (GuardedBiquad::feedbackHighPass (48000.0));
    for (auto* f : { &packed[1], &single[1] })
        f->setCoefficientsAndReset (GuardedBiquad::feedbackHighPass (22050.0));

    const auto input = noise (1024, 1.0f, 7);
    for (int start = 0; start < 1024; start += 256)
    {
        GuardedBiquadPair pair;
        pair.load (packed[0], packed[1]);
        for (int i = start; i < start + 256; ++i)
        {
            // The right lane gets -0.5 times the input, so the two lanes never carry the same
            // values.
            float left = input[(size_t) i], right = -0.5f * input[(size_t) i];
            const float expectedLeft = single[0].process (left), expectedRight = single[1].process (right);
            pair.process (left, right);
            ASSERT_EQ (left, expectedLeft) << "sample " << i;
            ASSERT_EQ (right, expectedRight) << "sample " << i;
        }
        // The pair's state is written back each block. The next block's fresh pair loads it and
        // continues.
        pair.store (packed[0], packed[1]);
    }
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (packed[k].s1, single[k].s1);
        EXPECT_EQ (packed[k].s2, single[k].s2);
    }
}

namespace
{
void nextPortable (RandomGlideBank& bank, float* out) { bank.next (out); }
#if VELMORA_CPU_DISPATCH
// The same call compiled for AVX2, with bank.next flattened into it, so the bank's code runs as
// that build.
[[gnu::flatten]] VELMORA_TARGET_AVX2 void nextAvx2 (RandomGlideBank& bank, float* out) { bank.next (out); }
#endif
} // namespace

TEST (FastPath, GlideBankEqualsEightGlidesInEveryBuild)
{
    // Per lane: long glides whose steps fall below the smallest step, periods shorter than
    // a sample (a draw every sample), lanes stopped at zero and started again mid-glide,
    // and rate changes mid-period.
    const float rates[] = { 1000.0f, 44100.0f, 192000.0f };
    const float schedule[][8] = { { 10.0f, 0.01f, 3000.0f, 0.0f, 2.5f, 37.0f, 0.3f, 1.0f },
                                  { 10.0f, 0.02f, 0.0f, 5.0f, 2.5f, 0.0f, 0.3f, 400.0f },
                                  { 11.0f, 0.02f, 0.0f, 5.0f, 0.0f, 0.0f, 1.2f, 0.05f },
                                  { 0.5f, 1000.0f, 20.0f, 5.0f, 2.6f, 37.0f, 1.2f, 7.0f } };
    const int segment = 30011;
    const DispatchRestore restore;
    for (bool avx2 : { true, false })
        for (float fs : rates)
        {
            CpuDispatch::avx2Allowed() = avx2;
            // Both bank and glides start from SeedSequence::fixed (5). Matching output therefore
            // also requires the bank to consume its seeds the way the eight glides do.
            auto seeds = SeedSequence::fixed (5), sameSeeds = SeedSequence::fixed (5);
            RandomGlideBank bank (seeds);
            auto glides = RandomGlide::makeArray<8> (sameSeeds);
            bank.setSampleRate (fs);
            for (auto& g : glides)
                g.setSampleRate (fs);

            // Two rounds over four schedule rows, each row held for 30011 samples. Every lane's
            // frequency therefore changes mid-stream, including to and from 0.
            for (int round = 0; round < 2; ++round)
                for (const auto& hz : schedule)
                {
                    for (int k = 0; k < 8; ++k)
                    {
                        bank.setFrequency (k, hz[k]);
                        glides[(size_t) k].setFrequency (hz[k]);
                    }
                    for (int i = 0; i < segment; ++i)
                    {
                        float out[8];
#if VELMORA_CPU_DISPATCH
                        // Runs the AVX2 build only when the dispatch allows it for this pass.
                        if (CpuDispatch::useAvx2())
                            nextAvx2 (bank, out);
                        else
#endif
                            nextPortable (bank, out);
                        for (int k = 0; k < 8; ++k)
                        {
                            ASSERT_EQ (out[k], glides[(size_t) k].next())
                                << (avx2 ? "AVX2 allowed, " : "portable, ") << fs << " Hz, round " << round << ", lane " << k << ", sample "
                                << i << " at " << hz[k] << " Hz";
                            // The stored last value must also match, not only the returned one.
                            ASSERT_EQ (bank.getLastValue (k), glides[(size_t) k].getLastValue());
                        }
                    }
                }
        }
}

TEST (FastPath, GroupedRingReadsEqualSingleReadsAcrossTheSeam)
{
    // Sixteen channels are read, although only channels 0, 1, 6 and 7 are checked. length + 700
    // writes make the write position wrap once.
    VelmoraRingBuffer ring (16);
    const auto left = noise (VelmoraRingBuffer::length + 700, 1.0f, 5);
    const auto right = noise (VelmoraRingBuffer::length + 700, 1.0f, 6);
    juce::Random r (11);
    for (size_t w = 0; w < left.size(); ++w)
    {
        ring.writeStereo (left[w], right[w]);
        // Around the seam and the wrap of the write position, plus a spread elsewhere.
        const int position = ring.getWritePosition();
        // Reads happen only within 40 samples of either end of the buffer, plus on every 97th
        // write.
        if (position > 40 && position < VelmoraRingBuffer::length - 40 && w % 97 != 0)
            continue;

        float delays[8];
        for (auto& d : delays)
            d = r.nextFloat() * 1500.0f;
        // Lanes 0 and 5 get whole-sample delays from 0 to 59, so reads with no fractional part are
        // covered.
        delays[0] = (float) (r.nextInt (60)); // whole samples too
        delays[5] = (float) (r.nextInt (60));
        for (int channel : { 0, 1, 6, 7 })
        {
            float grouped[4], eight[8];
            ring.readInterpolated4 (channel, delays, grouped);
            // The eight-lane form takes the reference explicitly. Passing the ring's own reference
            // makes it comparable with the single reads.
            ring.readInterpolated8At (ring.getReference(), channel, delays, eight);
#if VELMORA_CPU_DISPATCH
            float gathered[8];
            if (CpuDispatch::useAvx2())
                ring.readInterpolated8AtAvx2 (ring.getReference(), channel, delays, gathered);
            else
                std::copy (eight, eight + 8, gathered);
#endif
            for (int k = 0; k < 8; ++k)
            {
                const float single = ring.readInterpolated (channel, delays[k]);
                if (k < 4)
                {
                    ASSERT_EQ (grouped[k], single) << "write " << w << " lane " << k;
                }
                ASSERT_EQ (eight[k], single) << "eight at once: write " << w << " lane " << k;
#if VELMORA_CPU_DISPATCH
                ASSERT_EQ (gathered[k], single) << "gathered: write " << w << " lane " << k;
#endif
            }
        }
        float l, rr;
        // The stereo read uses delay 1 on channel 0 and delay 2 on channel 1.
        ring.readInterpolatedStereo (delays[1], delays[2], l, rr);
        ASSERT_EQ (l, ring.readInterpolated (0, delays[1]));
        ASSERT_EQ (rr, ring.readInterpolated (1, delays[2]));
    }
}

TEST (FastPath, ChorusBlocksEqualThePerSampleChainInEveryBuild)
{
    // Retro, Multi and Rand run in stages, each in an SSE2 and an AVX2 build. The
    // stages cut their stretches at the echo time, so the cases sweep it: the shortest
    // echo (2 to 5 samples), one that glides while repeats come back (fades, and requests
    // waiting on a fade), feedback switching on and off mid-block, the input in place or apart, feedback off long enough
    // for the echo's high-passes to come to rest (the plain form never takes that shortcut),
    // and long blocks.
    struct Case
    {
        double fs;
        int block;
        float echoFrom, echoTo, feedback;
    };
    const Case cases[] = { { 48000.0, 512, 0.0f, 0.0f, 0.9f },     { 22050.0, 37, 0.0f, 0.05f, 1.0f }, { 44100.0, 700, 0.3f, 0.02f, 0.6f },
                           { 192000.0, 64, 0.01f, 0.0f, 0.8f },    { 48000.0, 1, 0.0f, 0.01f, 0.5f },  { 48000.0, 8192, 0.2f, 0.2f, 0.0f },
                           { 96000.0, 333, 0.04f, 0.001f, -1.0f },  // feedback -1: on and off in turns
                           { 44100.0, 256, 0.05f, 0.05f, -2.0f } }; // -2: on, off until the high-passes rest, on

    // Both builds of the stages where the processor has AVX2; the portable one elsewhere.
    const DispatchRestore restore;
    for (bool avx2 : { true, false })
        for (int algorithm = 0; algorithm < 3; ++algorithm)
            for (const auto& c : cases)
            {
                CpuDispatch::avx2Allowed() = avx2;
                std::unique_ptr<ChorusProcessorBase> staged, plain;
                for (auto* a : { &staged, &plain })
                {
                    *a = makeStaged (algorithm, 77);
                    (*a)->prepare (c.block, c.fs);
                }

                // The -2 case needs 24000 samples to reach feedback turning back on at 20000. The
                // other cases run at least three blocks and at least 6000 samples.
                const int total = c.feedback == -2.0f ? 24000 : std::max (3 * c.block, 6000);
                const auto inL = noise (total, 0.7f, 3), inR = noise (total, 0.7f, 4);
                // Both outputs start as copies of the input, since processing can happen in place.
                std::vector<float> outL[2] = { inL, inL }, outR[2] = { inR, inR };
                std::vector<float> rate ((size_t) total), depth ((size_t) total), width ((size_t) total), echo ((size_t) total),
                    feedback ((size_t) total), fade ((size_t) total);
                for (int i = 0; i < total; ++i)
                {
                    const float t = (float) i / (float) total;
                    rate[(size_t) i] = 0.2f + 0.7f * t;
                    depth[(size_t) i] = 1.0f - t;
                    width[(size_t) i] = i < total / 2 ? 0.3f : 0.9f;
                    // The echo time ramps from echoFrom to echoTo over the first half, then holds.
                    // At t = 0.25 it is halfway, for example 0.3 to 0.02 gives 0.16.
                    echo[(size_t) i] = c.echoFrom + (c.echoTo - c.echoFrom) * std::min (1.0f, 2.0f * t);
                    // A feedback of -1 alternates every 300 samples between 0 and 0.95. A feedback
                    // of -2 is 0.9 before sample 2000 and from 20000 on, and 0 in between.
                    feedback[(size_t) i] = c.feedback >= 0.0f    ? c.feedback
                                           : c.feedback == -1.0f ? ((i / 300) % 2 == 0 ? 0.0f : 0.95f)
                                                                 : (i < 2000 || i >= 20000 ? 0.9f : 0.0f);
                    // The fade rises from 0.5 to 1 over the first half.
                    fade[(size_t) i] = std::min (1.0f, 0.5f + t);
                }

                // Every other case hands the fast form its input apart, the outputs filled with NaN.
                const bool apart = (&c - cases) % 2 == 1;
                if (apart)
                    for (auto* out : { &outL[0], &outR[0] })
                        std::fill (out->begin(), out->end(), std::numeric_limits<float>::quiet_NaN());
                for (int start = 0; start < total; start += c.block)
                {
                    const int n = std::min (c.block, total - start);
                    const auto at = [start] (std::vector<float>& v) { return v.data() + start; };
                    // The fast form gets a copy of p. In the apart cases that copy points at the
                    // input vectors, while the plain form always works in place on its outputs.
                    const ChorusBlockParams p { at (rate), at (depth), at (width), at (echo), at (feedback), at (fade) };
                    ChorusBlockParams fast = p;
                    if (apart)
                    {
                        fast.inputLeft = inL.data() + start;
                        fast.inputRight = inR.data() + start;
                    }
                    // Each algorithm's staged block form against its per-sample form, fed the same
                    // parameter slices block by block.
                    staged->processBlock (outL[0].data() + start, outR[0].data() + start, fast, n);
                    plain->processBlockPerSample (outL[1].data() + start, outR[1].data() + start, p, n);
                }

                SCOPED_TRACE (testing::Message()
                              << (avx2 ? "AVX2 allowed, " : "portable, ") << "algorithm " << algorithm << ", " << c.fs << " Hz, block "
                              << c.block << ", echo " << c.echoFrom << " to " << c.echoTo << ", feedback " << c.feedback);
                for (int i = 0; i < total; ++i)
                {
                    ASSERT_EQ (outL[0][(size_t) i], outL[1][(size_t) i]) << "sample " << i;
                    ASSERT_EQ (outR[0][(size_t) i], outR[1][(size_t) i]) << "sample " << i;
                }
            }
}

#if defined(__SSE2__)
TEST (FastPath, WetFiltersInTheStagedLoopEqualTheSeparatePasses)
{
    // Each staged algorithm with the makeup gain and the wet filters in its loops, against
    // its plain block, then the gain, then processStereo: bit for bit, in both builds, with
    // block sizes around the stretch length and echo on and off. Also what it keeps from
    // before the gain, for the caller's fallback.
    using Chain = halvex::QoDelayHPLPFiltersSerie12dB;
    struct Case
    {
        int block;
        float makeup, feedback, hipass, lowpass;
    };
    const Case cases[] = { { 512, 1.0f, 0.0f, 20.0f, 20000.0f },
                           { 700, 1.5f, 0.6f, 300.0f, 3000.0f },
                           { 37, 2.0f, 0.0f, 8000.0f, 200.0f },
                           { 64, 1.25f, 0.9f, 20.0f, 24000.0f },
                           { 1, 3.0f, 0.0f, 150.0f, 12000.0f } };
    const DispatchRestore restore;
    for (bool avx2 : { true, false })
        for (int algorithm = 0; algorithm < 3; ++algorithm)
            for (const auto& c : cases)
            {
                CpuDispatch::avx2Allowed() = avx2;
                const double fs = 48000.0;
                std::unique_ptr<ChorusProcessorBase> fast, plain;
                Chain fastChains[2], plainChains[2];
                for (auto* a : { &fast, &plain })
                {
                    *a = makeStaged (algorithm, 5);
                    (*a)->prepare (c.block, fs);
                }
                for (auto* chain : { &fastChains[0], &fastChains[1], &plainChains[0], &plainChains[1] })
                {
                    chain->prepare (c.block, (float) fs);
                    chain->highPass.setCutoff (c.hipass);
                    chain->lowPass.setCutoff (c.lowpass);
                }

                // At least three blocks and at least 3000 samples.
                const int total = std::max (3 * c.block, 3000);
                const auto inL = noise (total, 0.7f, 8), inR = noise (total, 0.7f, 9);
                std::vector<float> outL[2] = { inL, inL }, outR[2] = { inR, inR }, keptL ((size_t) total), keptR ((size_t) total);
                std::vector<float> beforeGainL ((size_t) total), beforeGainR ((size_t) total);
                std::vector<float> rate ((size_t) total, 0.4f), depth ((size_t) total, 0.7f), width ((size_t) total, 0.6f),
                    echo ((size_t) total, 0.05f), feedback ((size_t) total, c.feedback), fade ((size_t) total, 1.0f);
                for (int i = 0; i < total; ++i)
                    fade[(size_t) i] = std::min (1.0f, 0.6f + (float) i / (float) total);

                for (int start = 0; start < total; start += c.block)
                {
                    const int n = std::min (c.block, total - start);
                    const auto at = [start] (std::vector<float>& v) { return v.data() + start; };
                    ChorusBlockParams p { at (rate), at (depth), at (width), at (echo), at (feedback), at (fade) };
                    plain->processBlockPerSample (outL[1].data() + start, outR[1].data() + start, p, n);
                    // Keeps the plain form's output from before the gain, to check what the fast
                    // form saves in `kept`.
                    std::copy_n (outL[1].data() + start, n, beforeGainL.data() + start);
                    std::copy_n (outR[1].data() + start, n, beforeGainR.data() + start);
                    // The multiply is skipped at a makeup of 1.
                    for (auto* out : { &outL[1], &outR[1] })
                        if (c.makeup != 1.0f)
                            juce::FloatVectorOperations::multiply (out->data() + start, c.makeup, n);
                    Chain::processStereo (plainChains[0], plainChains[1], outL[1].data() + start, outR[1].data() + start, n);

                    // The fast path gets the same filter chains' twins, the makeup gain and
                    // buffers for the pre-gain samples. It must apply all of these within
                    // processBlock.
                    ChorusWetFilters wet { &fastChains[0], &fastChains[1], c.makeup, at (keptL), at (keptR) };
                    p.wet = &wet;
                    fast->processBlock (outL[0].data() + start, outR[0].data() + start, p, n);
                    // The wet filters must actually have run inside the staged loop, not been left
                    // to the caller.
                    ASSERT_TRUE (wet.ran);
                }

                SCOPED_TRACE (testing::Message() << (avx2 ? "AVX2 allowed, " : "portable, ") << "algorithm " << algorithm << ", block "
                                                 << c.block << ", makeup " << c.makeup << ", feedback " << c.feedback);
                for (int i = 0; i < total; ++i)
                {
                    ASSERT_EQ (outL[0][(size_t) i], outL[1][(size_t) i]) << "sample " << i;
                    ASSERT_EQ (outR[0][(size_t) i], outR[1][(size_t) i]) << "sample " << i;
                    ASSERT_EQ (keptL[(size_t) i], beforeGainL[(size_t) i]) << "sample " << i;
                    ASSERT_EQ (keptR[(size_t) i], beforeGainR[(size_t) i]) << "sample " << i;
                }
            }
}
#endif

TEST (FastPath, IdleShifterCatchesUpToTheHopByHopFeed)
{
    // The idle feed only stores its input and works the hops out when the shifter plays
    // again. Idle stretches from a few samples to many times the room it keeps (so it drops
    // hops), fed in pieces of every size, from a state left by playing, twice over.
    struct Case
    {
        int idle, piece;
    };
    // With hops of 160, 481 and 1921 are one sample past 3 and 12 hops. 30001 idles far longer
    // than one frame of 640.
    const Case cases[] = { { 5, 5 },      { 100, 1 },   { 160, 37 },   { 481, 481 },   { 640, 512 },
                           { 1119, 300 }, { 1280, 64 }, { 1921, 512 }, { 2400, 2400 }, { 30001, 512 } };
    const int played = 777, after = 2000;
    for (const auto& c : cases)
    {
        PitchShifter lazy (4142, 8284), plain (4142, 8284);
        for (auto* s : { &lazy, &plain })
        {
            s->setFrameSize (640); // Detune's frame at 48 kHz: hops of 160
            s->setSampleRate (48000.0f);
            s->setPitch (1.01f);
            s->setJitter (2.0f);
        }
        // Enough input for two rounds of playing and idling plus the final stretch.
        const auto input = noise (2 * (played + c.idle) + after, 0.5f, c.idle);
        const float* x = input.data();
        // Both shifters read the shared pointer x, so each sample goes to both and x moves past
        // it.
        const auto play = [&] (int n, const char* when)
        {
            for (int k = 0; k < n; ++k, ++x)
                ASSERT_EQ (lazy.processSample (*x), plain.processSample (*x)) << "idle " << c.idle << ", " << when << " sample " << k;
        };
        for (int round = 0; round < 2; ++round)
        {
            play (played, "playing, ");
            for (int k = 0; k < c.idle; k += c.piece)
            {
                // The last piece may be shorter: 1119 in pieces of 300 goes 300, 300, 300, 219.
                const int m = std::min (c.piece, c.idle - k);
                lazy.feedIdle (x, m);
                // feedIdlePlain is the reference path, which the lazy feedIdle must match once
                // both play again.
                plain.feedIdlePlain (x, m);
                x += m;
            }
        }
        play (after, "after idling,");
    }
}
