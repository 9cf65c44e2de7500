/*
 * Computes sixteen voice delays per sample (four tap pairs per side, each pair spread around a
 * fixed base delay by a random glide), reads them from the shared ring, shelves one left and one
 * right tap, then averages each side and pans the two averages. For one sample, modulate runs
 * first, then voices between loadFilters and storeFilters, which carry the two shelves' state.
 * processBlock and processBlockPerSample hand whole blocks to runDispatched and runBlock. Rate and
 * width are cached so the generators and pan gains change only when those parameters do.
 */
#include "plugin/dsp/VelmoraRandProcessor.h"
#include "plugin/dsp/PanAngle.h"

#include <cstring>

namespace
{
const GuardedBiquad::ShelfDesign randShelf { 6283.185307179586, 0.9486832618713379, 0.9740037322044373, -0.05131673812866211,
                                             1.948683261871338 };
}

VelmoraRandProcessor::VelmoraRandProcessor (SeedSequence& seeds) : ChorusProcessorBase (8), generators (seeds)
{
    for (int k = 0; k < 4; ++k)
    {
        // Pair 0 gets a multiplier of 1 and longer pairs glide slower: pair 3 gets (7.282 /
        // 29.223)^0.7, about 0.38, and pair 1 about 0.74.
        rateMultiplier[k] = std::pow (7.282f / baseDelay[k], 0.7f);
        // Generators 4 to 7 drive the right pairs and run 1.1 times as fast as their left
        // partners.
        rateMultiplier[k + 4] = 1.1f * rateMultiplier[k];
    }
}

void VelmoraRandProcessor::prepare (int blockSize, double fs)
{
    ChorusProcessorBase::prepare (blockSize, fs);
    generators.setSampleRate ((float) fs);
    const auto c = GuardedBiquad::highShelf (randShelf, fs);
    for (auto& s : shelf)
        s.setCoefficientsAndReset (c);
}

void VelmoraRandProcessor::reset()
{
    ChorusProcessorBase::reset();
    for (auto& s : shelf)
        s.resetState();
}

float VelmoraRandProcessor::getMakeupGain (const ChorusParams& last) const { return 2.0f + 2.0f * juce::jmin (2.0f * last.depth, 0.5f); }

void VelmoraRandProcessor::updatePan (float w) noexcept
{
    lastWidth = w;
    const float thetaL = PanAngle::left (w);
    const float thetaR = PanAngle::right (w);
    cosL = std::cos (thetaL);
    sinL = std::sin (thetaL);
    cosR = std::cos (thetaR);
    sinR = std::sin (thetaR);
}

void VelmoraRandProcessor::modulate (const ChorusParams& p, Modulation& out) noexcept
{
    // Squaring the depth keeps the swing gentle at low settings: depth 0.5 gives a quarter of the
    // full swing.
    const float D = p.depth * p.depth;

    // lastRate starts at -1, which no rate from 0 to 1 matches, so the first call always sets the
    // frequencies.
    if (p.rate != lastRate)
    {
        lastRate = p.rate;
        // The 0-to-1 rate becomes 0.01 to 10 through the skewed range, then each generator gets
        // its own multiple of it.
        const float f = rateRange.convertFrom0to1 (p.rate);
        for (int k = 0; k < 8; ++k)
            generators.setFrequency (k, f * rateMultiplier[k]);
    }

    // Glides 0 to 3 move the left pairs, 4 to 7 the right ones.
    float glide[8];
    generators.next (glide);

    if (p.width != lastWidth)
        updatePan (p.width);
    out.cosL = cosL;
    out.sinL = sinL;
    out.cosR = cosR;
    out.sinR = sinR;

    // Pair k's longer tap (even voice) is base + swing, its shorter (odd) base - swing.
    // (GCC's vector shuffles; clang, which builds the fuzzers, takes the loop below.)
#if defined(__GNUC__) && ! defined(__clang__)
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int Ints __attribute__ ((vector_size (32)));
    constexpr Floats reach { baseDelay[0] * maxSwing, baseDelay[1] * maxSwing, baseDelay[2] * maxSwing, baseDelay[3] * maxSwing,
                             baseDelay[0] * maxSwing, baseDelay[1] * maxSwing, baseDelay[2] * maxSwing, baseDelay[3] * maxSwing };
    constexpr Floats base {
        baseDelay[0], baseDelay[0], baseDelay[1], baseDelay[1], baseDelay[2], baseDelay[2], baseDelay[3], baseDelay[3]
    };
    constexpr Ints shorter { 0, -1, 0, -1, 0, -1, 0, -1 };
    Floats g;
    std::memcpy (&g, glide, sizeof (g));
    const Floats swing = reach * g * D;
    // Each pair's swing is copied into two neighbouring lanes, so lane 2k is pair k's longer tap
    // and lane 2k + 1 its shorter one.
    const Floats swingL = __builtin_shuffle (swing, Ints { 0, 0, 1, 1, 2, 2, 3, 3 });
    const Floats swingR = __builtin_shuffle (swing, Ints { 4, 4, 5, 5, 6, 6, 7, 7 });
    const Floats toSamples = Floats {} + sampleRate;
    // Odd lanes (mask -1) subtract the swing, then milliseconds become samples: pair 0 at depth 1,
    // glide 0.5 and 48000 Hz is 7.282 ± 3.277 ms, about 506.8 and 192.2 samples.
    const Floats delayL = (shorter ? base - swingL : base + swingL) * toSamples * 0.001f;
    const Floats delayR = (shorter ? base - swingR : base + swingR) * toSamples * 0.001f;
    std::memcpy (out.delayLeft, &delayL, sizeof (delayL));
    std::memcpy (out.delayRight, &delayR, sizeof (delayR));
#else
    float swingL[4], swingR[4];
    for (int k = 0; k < 4; ++k)
    {
        swingL[k] = baseDelay[k] * maxSwing * glide[k] * D;
        swingR[k] = baseDelay[k] * maxSwing * glide[k + 4] * D;
    }
    const float toSamples = sampleRate;
    for (int i = 0; i < 8; ++i)
    {
        const int k = i >> 1;
        const bool longer = (i & 1) == 0;
        const float msL = longer ? baseDelay[k] + swingL[k] : baseDelay[k] - swingL[k];
        const float msR = longer ? baseDelay[k] + swingR[k] : baseDelay[k] - swingR[k];
        out.delayLeft[i] = msL * toSamples * 0.001f;
        out.delayRight[i] = msR * toSamples * 0.001f;
    }
#endif
}

template<class Post>
void VelmoraRandProcessor::modulateStretch (const ChorusBlockParams& params, int first, int count, Modulation* out, Post&& post) noexcept
{
    // Calls modulate sample by sample, so the generators and the cached rate and width advance
    // exactly as in per-sample processing.
    for (int i = 0; i < count; ++i)
    {
        post (i); // the wet filters of the stretch before, hidden behind this pass
        const int k = first + i;
        modulate ({ params.rate[k], params.depth[k], params.width[k] }, out[i]);
    }
}

VelmoraRandProcessor::Filters VelmoraRandProcessor::loadFilters() noexcept
{
    Filters f;
    // The pair holds both shelves' state while the block runs, and storeFilters writes it back
    // into shelf[0] and shelf[1]. processSample brackets each sample between the two calls.
    f.load (shelf[0], shelf[1]);
    return f;
}

void VelmoraRandProcessor::storeFilters (const Filters& f) noexcept { f.store (shelf[0], shelf[1]); }

void VelmoraRandProcessor::readTaps (Filters& f, int reference, const Modulation& m, float* tapL, float* tapR) noexcept
{
    // Every left voice reads the shared left storage, every right one the right.
#if VELMORA_CPU_DISPATCH
    // Set only where the AVX2 build runs, which inlines the gathers; the portable build
    // keeps an out-of-line call here that it never takes.
    if (gatherTaps)
    {
        ring->readInterpolated8AtAvx2 (reference, 0, m.delayLeft, tapL);
        ring->readInterpolated8AtAvx2 (reference, 1, m.delayRight, tapR);
    }
    else
#endif
    {
        ring->readInterpolated8At (reference, 0, m.delayLeft, tapL);
        ring->readInterpolated8At (reference, 1, m.delayRight, tapR);
    }
    // Only the first left and second right taps pass through the shelves, in place, before any
    // summing.
    f.process (tapL[0], tapR[1]);
}

void VelmoraRandProcessor::voices (Filters& f, int reference, const Modulation& m, float& outL, float& outR, float& sendL,
                                   float& sendR) noexcept
{
    voicesRun (f, &reference, &m, 1, &outL, &outR, &sendL, &sendR);
}

void VelmoraRandProcessor::voicesRun (Filters& f, const int* reference, const Modulation* m, int count, float* outLeft, float* outRight,
                                      float* sendL, float* sendR) noexcept
{
    constexpr int most = maxStretch;
    // The scratch arrays hold maxStretch samples, so count must not exceed it; the jassert checks
    // this only in debug builds.
    jassert (count <= most);
    float v[8][most], u[8][most], cL[most], sL[most], cR[most], sR[most];
    // The first pass goes in sample order because each readTaps advances the shelf state. Taps are
    // stored voice-major so the second pass reads each voice's samples contiguously.
    for (int i = 0; i < count; ++i)
    {
        float a[8], b[8];
        readTaps (f, reference[i], m[i], a, b);
        for (int k = 0; k < 8; ++k)
        {
            v[k][i] = a[k];
            u[k][i] = b[k];
        }
        cL[i] = m[i].cosL;
        sL[i] = m[i].sinL;
        cR[i] = m[i].cosR;
        sR[i] = m[i].sinR;
    }

    // Sends are each side's plain average (0.125 = 1 / 8), and the outputs mix both averages by
    // the pan gains. With all sixteen taps at 0.5, both sends are 0.5 and outLeft is (cL + cR) ×
    // 0.5.
    for (int i = 0; i < count; ++i)
    {
        float left = 0.0f, right = 0.0f;
        for (int k = 0; k < 8; ++k)
        {
            left += v[k][i];
            right += u[k][i];
        }
        sendL[i] = left * 0.125f;
        sendR[i] = right * 0.125f;
        outLeft[i] = (cL[i] * left + cR[i] * right) * 0.125f;
        outRight[i] = (sL[i] * left + sR[i] * right) * 0.125f;
    }
}

void VelmoraRandProcessor::processSample (float* io[2], float* echoSend[2], const ChorusParams& p)
{
    Modulation m;
    modulate (p, m);
    auto f = loadFilters();
    voices (f, ring->getReference(), m, *io[0], *io[1], *echoSend[0], *echoSend[1]);
    storeFilters (f);
}

void VelmoraRandProcessor::processBlock (float* left, float* right, const ChorusBlockParams& params, int n)
{
    // In stages: with the glides and delays worked out eight lanes at a time, a stretch's
    // modulation first is now faster than keeping each sample's delays in registers.
    gatherTaps = CpuDispatch::useAvx2();
    runDispatched<true> (*this, left, right, params, n);
}

void VelmoraRandProcessor::processBlockPerSample (float* left, float* right, const ChorusBlockParams& params, int n)
{
    // The per-sample path always takes the portable reads.
    gatherTaps = false;
    runBlock<true> (*this, left, right, params, n);
}
