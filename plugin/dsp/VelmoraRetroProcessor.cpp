/*
 * Drives one voice per side whose delay, in milliseconds, is a depth-set centre plus a small
 * random wander and a shaped triangle sweep that lengthens the left delay while shortening the
 * right. Each side's tap goes through a send shelf and a wet shelf; the send leaves unpanned and
 * the wet pair is panned by one angle. modulate or modulateStretch runs before voices, which is
 * split into readTaps and finishVoice so a block can do all its ring reads before filtering.
 * loadFilters and storeFilters carry the four shelves' state.
 */
#include "plugin/dsp/VelmoraRetroProcessor.h"
#include "plugin/dsp/PanAngle.h"

namespace
{
const GuardedBiquad::ShelfDesign wetShelfDesign { 8168.140899333462, 0.7071067690849304, 0.8408964276313782, -0.2928932309150696,
                                                  1.7071067690849304 };
const GuardedBiquad::ShelfDesign sendShelfDesign { 7539.822368615503, 0.9219544529914856, 0.9601845741271973, -0.0780455470085144,
                                                   1.9219544529914856 };
} // namespace

VelmoraRetroProcessor::VelmoraRetroProcessor (SeedSequence& seeds)
    : ChorusProcessorBase (1), lfo (std::make_unique<WavetableLfo> (0.0)), wander (RandomGlide::makeArray<2> (seeds))
{
}

void VelmoraRetroProcessor::prepare (int blockSize, double fs)
{
    ChorusProcessorBase::prepare (blockSize, fs);
    const auto wet = GuardedBiquad::highShelf (wetShelfDesign, fs);
    const auto send = GuardedBiquad::highShelf (sendShelfDesign, fs);
    for (int c = 0; c < 2; ++c)
    {
        wetShelf[c].setCoefficientsAndReset (wet);
        sendShelf[c].setCoefficientsAndReset (send);
    }
    // The oscillator's phase restarts only here; reset leaves it and the wanders running.
    lfo->setSampleRate ((float) fs);
    lfo->resetPhase();
    for (auto& w : wander)
        w.setSampleRate ((float) fs);
}

void VelmoraRetroProcessor::reset()
{
    ChorusProcessorBase::reset();
    for (int c = 0; c < 2; ++c)
    {
        wetShelf[c].resetState();
        sendShelf[c].resetState();
    }
}

// The oscillator and both wanders retuned only when the rate moved.
void VelmoraRetroProcessor::followRate (float r) noexcept
{
    // lastRate starts at -1, so the first call always tunes.
    if (r != lastRate)
    {
        lastRate = r;
        const float f = rateRange.convertFrom0to1 (r);
        lfo->setFrequency (f);
        for (auto& w : wander)
            w.setFrequency (f / 2.0f);
    }
}

void VelmoraRetroProcessor::modulate (const ChorusParams& p, Modulation& out) noexcept
{
    const float r = p.rate, d = p.depth;
    // The sweep depth in milliseconds grows with depth squared: depth 0.5 gives 4 × 0.25 = 1 ms,
    // which also lifts the centre to 2.5 ms.
    const float m = (maxDelay - minDelay) * (d * d);

    followRate (r);

    const float centre = minDelay + m;
    // Goes from 0.005 ms at rate 0 to 0.01 ms at rate 1, using the normalised rate.
    const float wanderAmount = minWander + (maxWander - minWander) * r;
    float right = (2.0f * wander[1].next() - 1.0f) * wanderAmount + centre;
    float left = (2.0f * wander[0].next() - 1.0f) * wanderAmount + centre;

    const float v = lfo->next();
    const float s = shapeModulation (2.0f * lfoScale * v) * shapeGain;
    // The sweep takes what the wander leaves. At depth 0.5, rate 0 and the sweep's peak, mod = 1 ×
    // 0.995 × 1, so left is about 3.495 ms and right 1.505 ms, or 167.8 and 72.2 samples at 48000
    // Hz.
    const float mod = m * (1.0f - wanderAmount) * s;
    left += mod;
    right -= mod;

    const float fs = sampleRate;
    out.delayLeft = left * fs * 0.001f;
    out.delayRight = right * fs * 0.001f;

    // Both sides use the left angle of the width, and the gains are recomputed only when the width
    // changes.
    if (p.width != lastWidth)
    {
        lastWidth = p.width;
        const float theta = PanAngle::left (p.width);
        panCos = std::cos (theta);
        panSin = std::sin (theta);
    }
    out.panCos = panCos;
    out.panSin = panSin;
}

template<class Post>
void VelmoraRetroProcessor::modulateStretch (const ChorusBlockParams& params, int first, int count, Modulation* out, Post&& post) noexcept
{
    // The oscillator, the wanders and the pan carry state from sample to sample: one pass
    // for them. The rest is the same arithmetic on each sample, which the compiler runs
    // several samples at a time (divisions included) with the same bits per sample.
    constexpr int most = maxStretch;
    jassert (count <= most);
    float sweep[most], wanderLeft[most], wanderRight[most];
    for (int i = 0; i < count; ++i)
    {
        post (i); // the wet filters of the stretch before, hidden behind this pass
        const float r = params.rate[first + i];
        followRate (r);
        wanderRight[i] = wander[1].next();
        wanderLeft[i] = wander[0].next();
        sweep[i] = lfo->next();

        const float width = params.width[first + i];
        if (width != lastWidth)
        {
            lastWidth = width;
            const float theta = PanAngle::left (width);
            panCos = std::cos (theta);
            panSin = std::sin (theta);
        }
        out[i].panCos = panCos;
        out[i].panSin = panSin;
    }

    // The second pass uses the same formula as modulate, term for term, so a block gets the same
    // delays as per-sample processing.
    const float* rate = params.rate + first;
    const float* depth = params.depth + first;
    const float fs = sampleRate;
    float delayLeft[most], delayRight[most];
    for (int i = 0; i < count; ++i)
    {
        const float r = rate[i], d = depth[i];
        const float m = (maxDelay - minDelay) * (d * d);
        const float centre = minDelay + m;
        const float wanderAmount = minWander + (maxWander - minWander) * r;
        float right = (2.0f * wanderRight[i] - 1.0f) * wanderAmount + centre;
        float left = (2.0f * wanderLeft[i] - 1.0f) * wanderAmount + centre;
        const float s = shapeModulation (2.0f * lfoScale * sweep[i]) * shapeGain;
        const float mod = m * (1.0f - wanderAmount) * s;
        left += mod;
        right -= mod;
        delayLeft[i] = left * fs * 0.001f;
        delayRight[i] = right * fs * 0.001f;
    }
    // Written back in a loop of its own so the arithmetic loop above only touches contiguous
    // arrays.
    for (int i = 0; i < count; ++i)
    {
        out[i].delayLeft = delayLeft[i];
        out[i].delayRight = delayRight[i];
    }
}

VelmoraRetroProcessor::Filters VelmoraRetroProcessor::loadFilters() noexcept
{
    Filters f;
#if defined(__SSE2__)
    // The lane order send L, wet L, send R, wet R must match storeFilters and the (tL, tL, tR, tR)
    // input in finishVoice, or a tap would run through another shelf's state.
    GuardedBiquad* const lanes[4] = { &sendShelf[0], &wetShelf[0], &sendShelf[1], &wetShelf[1] };
    f.load (lanes);
#else
    f = { { sendShelf[0].section(), wetShelf[0].section(), sendShelf[1].section(), wetShelf[1].section() } };
#endif
    return f;
}

void VelmoraRetroProcessor::storeFilters (const Filters& f) noexcept
{
#if defined(__SSE2__)
    GuardedBiquad* const lanes[4] = { &sendShelf[0], &wetShelf[0], &sendShelf[1], &wetShelf[1] };
    f.store (lanes);
#else
    sendShelf[0].keepStates (f.lane[0]);
    wetShelf[0].keepStates (f.lane[1]);
    sendShelf[1].keepStates (f.lane[2]);
    wetShelf[1].keepStates (f.lane[3]);
#endif
}

void VelmoraRetroProcessor::voices (Filters& f, int reference, const Modulation& m, float& outL, float& outR, float& sendL,
                                    float& sendR) noexcept
{
    // Split in two so readTapsRun can fetch a whole stretch's taps before any filtering.
    Taps taps;
    readTaps (reference, m, taps);
    finishVoice (f, taps, m, outL, outR, sendL, sendR);
}

void VelmoraRetroProcessor::finishVoice (Filters& f, const Taps& taps, const Modulation& m, float& outL, float& outR, float& sendL,
                                         float& sendR) noexcept
{
    const float tL = taps.left, tR = taps.right;
    float wetL, wetR;
#if defined(__SSE2__)
    alignas (16) float y[4];
    // Each side's tap feeds both its send shelf and its wet shelf in one four-lane step.
    _mm_store_ps (y, f.process (_mm_setr_ps (tL, tL, tR, tR)));
    sendL = y[0];
    wetL = y[1];
    sendR = y[2];
    wetR = y[3];
#else
    sendL = f.lane[0].process (tL);
    wetL = f.lane[1].process (tL);
    sendR = f.lane[2].process (tR);
    wetR = f.lane[3].process (tR);
#endif

    // One gain pair serves both outputs: with panSin 0 and panCos 1, each side passes straight
    // through, and as panSin grows each output takes in the other side's wet signal.
    outL = m.panCos * wetL + m.panSin * wetR;
    outR = m.panCos * wetR + m.panSin * wetL;
}

void VelmoraRetroProcessor::processSample (float* io[2], float* echoSend[2], const ChorusParams& p)
{
    Modulation m;
    // Modulation comes first, then the reads from the ring's newest sample, between loading and
    // storing the shelves.
    modulate (p, m);
    auto f = loadFilters();
    voices (f, ring->getReference(), m, *io[0], *io[1], *echoSend[0], *echoSend[1]);
    storeFilters (f);
}

void VelmoraRetroProcessor::processBlock (float* left, float* right, const ChorusBlockParams& params, int n)
{
    // gatherTaps is set per block; the per-sample path below turns it off.
    gatherTaps = CpuDispatch::useAvx2();
    runDispatched<true> (*this, left, right, params, n);
}

void VelmoraRetroProcessor::processBlockPerSample (float* left, float* right, const ChorusBlockParams& params, int n)
{
    gatherTaps = false;
    runBlock<true> (*this, left, right, params, n);
}
