// Detune's shortcuts against the plain forms they replace: the same bits out.
#include "plugin/dsp/CpuDispatch.h"
#include "plugin/dsp/PitchShifter.h"
#include "plugin/dsp/RealFft.h"
#include "plugin/dsp/VectorPhase.h"

#include "tests/support/DispatchRestore.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using TestSignals::noise;

// Bit for bit (zeros' signs included), except that any NaN equals any other: which of two
// NaN operands an SSE operation passes on depends on their order.
bool sameBits (const float* a, const float* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp (a + i, b + i, sizeof (float)) != 0 && ! (std::isnan (a[i]) && std::isnan (b[i])))
            return false;
    return true;
}
template<typename T>
bool sameBits (const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && sameBits ((const float*) a.data(), (const float*) b.data(), a.size() * sizeof (T) / sizeof (float));
}
} // namespace

TEST (DetuneFastPath, PairedTransformsEqualSingleOnesInEachLane)
{
    // Detune's frames at 22.05 to 192 kHz: radix 2, 3, 4 and 5 stages and the generic one (7s).
    // The lanes hold signals 1e6 apart in level, so a leak between them would show.
    const int sizes[] = { 294, 588, 640, 1176, 1280, 2560 };
    for (int n : sizes)
    {
        RealFft fft (n);
        const int bins = n / 2 + 1;
        struct Inputs
        {
            std::vector<float> a, b;
        };
        std::vector<Inputs> inputs { { noise (n, 1.0f, n), noise (n, 1.0e-6f, n + 1) }, { noise (n, 3.0e-3f, 7), noise (n, 2.0e3f, 8) } };
        inputs.push_back (inputs[0]);
        inputs.back().b[(size_t) n / 3] = std::numeric_limits<float>::quiet_NaN(); // only lane b goes NaN
        for (const auto& in : inputs)
        {
            std::vector<RealFft::Complex> single[2] = { std::vector<RealFft::Complex> ((size_t) bins),
                                                        std::vector<RealFft::Complex> ((size_t) bins) };
            std::vector<RealFft::Complex> paired[2] = { std::vector<RealFft::Complex> ((size_t) bins),
                                                        std::vector<RealFft::Complex> ((size_t) bins) };
            fft.forward (in.a.data(), single[0].data());
            fft.forward (in.b.data(), single[1].data());
            fft.forwardPair (in.a.data(), in.b.data(), paired[0].data(), paired[1].data());
            EXPECT_TRUE (sameBits (single[0], paired[0])) << n;
            EXPECT_TRUE (sameBits (single[1], paired[1])) << n;

            // Back from spectra that are not mirror images of a real signal's.
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < bins; ++k)
                    single[s][(size_t) k] *= std::polar (1.0f + 0.001f * (float) k, 0.37f * (float) (k * (s + 1)));
            std::vector<float> back[2] = { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
            std::vector<float> backPaired[2] = { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
            fft.inverse (single[0].data(), back[0].data());
            fft.inverse (single[1].data(), back[1].data());
            fft.inversePair (single[0].data(), single[1].data(), backPaired[0].data(), backPaired[1].data());
            EXPECT_TRUE (sameBits (back[0], backPaired[0])) << n;
            EXPECT_TRUE (sameBits (back[1], backPaired[1])) << n;
        }
    }
}

TEST (DetuneFastPath, ShifterPairEqualsTwoShiftersOnTheirOwnInEitherBuild)
{
    // Both phase forms, settings changed now and then (up, down, unshifted, with and without
    // jitter), an idle stretch, and long enough for phases to fold. Where the processor has
    // AVX2 the pair runs one build and the single shifters the other, so that the two builds
    // are pinned to each other too.
    const DispatchRestore restore;
    for (bool pairOnAvx2 : { true, false })
        for (auto maths : { PitchShifter::PhaseMaths::vectorised, PitchShifter::PhaseMaths::library })
            for (int n : { 588, 640 })
            {
                PitchShifter pairA (4142, 8284), pairB (8284, 16568), soloA (4142, 8284), soloB (8284, 16568);
                for (auto* s : { &pairA, &pairB, &soloA, &soloB })
                {
                    s->setFrameSize (n);
                    s->setSampleRate (n == 588 ? 44100.0f : 48000.0f);
                    s->setPhaseMaths (maths);
                }
                const int total = 60000;
                const auto left = noise (total, 0.5f, 3), right = noise (total, 0.01f, 4);
                for (int i = 0; i < total;)
                {
                    if (i % 7000 == 0)
                        for (auto* s : { &pairA, &pairB, &soloA, &soloB })
                        {
                            s->setPitch (i % 14000 == 0 ? 1.0f : (i % 21000 == 0 ? 0.9828f : 1.013f));
                            s->setJitter (i % 21000 == 0 ? 0.0f : 4.0f);
                            s->setPhaseSpread (0.3f);
                        }
                    if (i == 30000)
                    {
                        const int idle = 1234;
                        pairA.feedIdle (left.data() + i, idle);
                        pairB.feedIdle (right.data() + i, idle);
                        soloA.feedIdle (left.data() + i, idle);
                        soloB.feedIdle (right.data() + i, idle);
                        i += idle;
                        continue;
                    }
                    float a, b;
                    CpuDispatch::avx2Allowed() = pairOnAvx2;
                    PitchShifter::processSamplePair (pairA, pairB, left[(size_t) i], right[(size_t) i], a, b);
                    CpuDispatch::avx2Allowed() = ! pairOnAvx2;
                    ASSERT_EQ (a, soloA.processSample (left[(size_t) i])) << "frame " << n << ", sample " << i;
                    ASSERT_EQ (b, soloB.processSample (right[(size_t) i])) << "frame " << n << ", sample " << i;
                    ++i;
                }
            }
}

TEST (DetuneFastPath, BinPhasesAgreeInEitherBuild)
{
    // Every octant, axes, signed zeros, infinities, NaNs, tiny and huge parts, and lengths
    // that leave every remainder after the eight-bin steps.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { 0.0f,     -0.0f,   1.0f,     -1.0f,       0.3f, -0.7f, 2.5f, -1.0e-20f,
                             3.0e-38f, 1.0e30f, -4.0e12f, 0.41421354f, inf,  -inf,  nan };
    std::vector<std::complex<float>> bins;
    for (float re : values)
        for (float im : values)
            bins.emplace_back (re, im);
    juce::Random r (9);
    for (int i = 0; i < 1000; ++i)
        bins.emplace_back (2.0f * r.nextFloat() - 1.0f, 2.0f * r.nextFloat() - 1.0f);

    const DispatchRestore restore;
    for (int n = (int) bins.size() - 8; n <= (int) bins.size(); ++n)
    {
        std::vector<float> phases[2] = { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        for (int build = 0; build < 2; ++build)
        {
            CpuDispatch::avx2Allowed() = build == 0;
            VectorPhase::phases (bins.data(), phases[build].data(), n);
        }
        EXPECT_TRUE (sameBits (phases[0], phases[1])) << n;
    }
}
