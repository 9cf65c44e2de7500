/*
 * Four chorus voices per side are read from the base class's ring at LFO-swept delays, shelved,
 * and folded into stereo with a pan rotation plus a plain mean for the echo send. The per-sample
 * path runs modulate, then loadFilters, voices and storeFilters, in that order. The block path
 * goes through runDispatched, where modulateStretch fills Modulation for up to maxStretch samples
 * and voicesRun consumes them. Both paths share lastRate, lastWidth and the cached pan terms, and
 * they step the oscillators in the same descending order.
 */
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "plugin/dsp/PanAngle.h"

namespace
{
// GuardedBiquad::highShelf turns this design into coefficients for the running rate in prepare.
const GuardedBiquad::ShelfDesign multiShelf { 10053.096491487338, 0.8660253882408142, 0.930604875087738, -0.1339746117591858,
                                              1.8660253882408142 };
}

VelmoraMultiProcessor::VelmoraMultiProcessor() : ChorusProcessorBase (4)
{
    // Different start phases keep the four voices from sweeping together.
    const double phases[4] = { 0.0, 0.11, 0.25, 0.3 };
    for (int k = 0; k < 4; ++k)
        lfo[k] = std::make_unique<WavetableLfo> (phases[k]);
}

void VelmoraMultiProcessor::prepare (int blockSize, double fs)
{
    ChorusProcessorBase::prepare (blockSize, fs);
    for (auto& o : lfo)
        o->setSampleRate ((float) fs);
    // Both sides use the same coefficients, and setting them also resets the filter state.
    const auto c = GuardedBiquad::highShelf (multiShelf, fs);
    for (auto& s : shelf)
        s.setCoefficientsAndReset (c);
}

void VelmoraMultiProcessor::reset()
{
    ChorusProcessorBase::reset();
    for (auto& s : shelf)
        s.resetState();
}

// Depth 0 gives 1, depth 0.1 gives 1.4, and depth 0.25 or more is capped at 2.
float VelmoraMultiProcessor::getMakeupGain (const ChorusParams& last) const { return 1.0f + 2.0f * juce::jmin (2.0f * last.depth, 0.5f); }

void VelmoraMultiProcessor::modulate (const ChorusParams& p, Modulation& out) noexcept
{
    const float d = p.depth;
    // D = d²(2 − d) rises from 0 to 1 over depth 0 to 1; for example, depth 0.5 gives 0.375.
    const float D = d * d * (2.0f - d);

    // The oscillator frequencies are set again only when the rate changes; each voice runs at f *
    // lfoRatio[k].
    if (p.rate != lastRate)
    {
        lastRate = p.rate;
        const float f = rateRange.convertFrom0to1 (p.rate);
        for (int k = 3; k >= 0; --k)
            lfo[k]->setFrequency (f * lfoRatio[k]);
    }

    const float centre = baseDelayOffset + depthSpan * D;
    float sweep[4], tapL[4], tapR[4];
    for (int k = 3; k >= 0; --k)
        sweep[k] = lfo[k]->next();
    // Separate from the oscillators so that the four shapings (and their divisions) vectorise.
    for (int k = 0; k < 4; ++k)
    {
        // The same offset m is added on the left and subtracted on the right, so the two sides'
        // taps move in opposition around the centre.
        const float m = shapeModulation (2.0f * lfoScale * sweep[k]) * (0.9f * shapeGain) * D * depthSpan;
        tapL[k] = centre + m;
        tapR[k] = centre - m;
    }

    if (p.width != lastWidth)
    {
        lastWidth = p.width;
        const float thetaL = PanAngle::left (p.width);
        const float thetaR = PanAngle::right (p.width);
        cosL = std::cos (thetaL);
        sinL = std::sin (thetaL);
        cosR = std::cos (thetaR);
        sinR = std::sin (thetaR);
    }
    out.cosL = cosL;
    out.sinL = sinL;
    out.cosR = cosR;
    out.sinR = sinR;

    const float fs = sampleRate;
    for (int k = 0; k < 4; ++k)
    {
        // The taps are in milliseconds and become samples here; for example, 10 ms at 48 kHz gives
        // 480 samples.
        out.delayLeft[k] = tapL[k] * fs * 0.001f;
        out.delayRight[k] = tapR[k] * fs * 0.001f;
    }
}

template<class Post>
void VelmoraMultiProcessor::modulateStretch (const ChorusBlockParams& params, int first, int count, Modulation* out, Post&& post) noexcept
{
    // The oscillators and the pan sample by sample; the shaping and the taps, the same
    // arithmetic on every voice of every sample, over the whole stretch at once.
    constexpr int most = maxStretch;
    jassert (count <= most);
    float sweep[most][4];
    for (int i = 0; i < count; ++i)
    {
        // Each post(i) call comes before sample i's oscillator step, which interleaves the
        // previous stretch's filtering with this loop.
        post (i); // the wet filters of the stretch before, hidden behind this pass
        const float rate = params.rate[first + i];
        if (rate != lastRate)
        {
            lastRate = rate;
            const float f = rateRange.convertFrom0to1 (rate);
            for (int k = 3; k >= 0; --k)
                lfo[k]->setFrequency (f * lfoRatio[k]);
        }
        for (int k = 3; k >= 0; --k)
            sweep[i][k] = lfo[k]->next();

        const float width = params.width[first + i];
        if (width != lastWidth)
        {
            lastWidth = width;
            const float thetaL = PanAngle::left (width);
            const float thetaR = PanAngle::right (width);
            cosL = std::cos (thetaL);
            sinL = std::sin (thetaL);
            cosR = std::cos (thetaR);
            sinR = std::sin (thetaR);
        }
        out[i].cosL = cosL;
        out[i].sinL = sinL;
        out[i].cosR = cosR;
        out[i].sinR = sinR;
    }

    // scale and centre are repeated for each voice so that the flat loop below indexes every array
    // with the same j.
    float scale[most][4], centre[most][4];
    for (int i = 0; i < count; ++i)
    {
        const float d = params.depth[first + i];
        const float D = d * d * (2.0f - d);
        for (int k = 0; k < 4; ++k)
        {
            scale[i][k] = D;
            centre[i][k] = baseDelayOffset + depthSpan * D;
        }
    }

    const float fs = sampleRate;
    float left[most][4], right[most][4];
    float* const l = &left[0][0];
    float* const r = &right[0][0];
    const float* const sw = &sweep[0][0];
    const float* const sc = &scale[0][0];
    const float* const c = &centre[0][0];
    for (int j = 0; j < 4 * count; ++j)
    {
        // This uses the same expression and order as modulate's shaping and conversion, so the
        // block path matches the per-sample path.
        const float m = shapeModulation (2.0f * lfoScale * sw[j]) * (0.9f * shapeGain) * sc[j] * depthSpan;
        l[j] = (c[j] + m) * fs * 0.001f;
        r[j] = (c[j] - m) * fs * 0.001f;
    }
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
        {
            out[i].delayLeft[k] = left[i][k];
            out[i].delayRight[k] = right[i][k];
        }
}

VelmoraMultiProcessor::Filters VelmoraMultiProcessor::loadFilters() noexcept
{
    Filters f;
    // The shelf state is copied out here, and storeFilters must write it back after voices or
    // voicesRun, or that state is lost.
    f.load (shelf[0], shelf[1]);
    return f;
}

void VelmoraMultiProcessor::storeFilters (const Filters& f) noexcept { f.store (shelf[0], shelf[1]); }

void VelmoraMultiProcessor::voices (Filters& f, int reference, const Modulation& m, float& outLeft, float& outRight, float& sendL,
                                    float& sendR) noexcept
{
    voicesRun (f, &reference, &m, 1, &outLeft, &outRight, &sendL, &sendR);
}

void VelmoraMultiProcessor::voicesRun (Filters& f, const int* reference, const Modulation* m, int count, float* outLeft, float* outRight,
                                       float* sendL, float* sendR) noexcept
{
    constexpr int most = maxStretch;
    jassert (count <= most);
    float v[4][most], u[4][most], cL[most], sL[most], cR[most], sR[most];
    for (int i = 0; i < count; ++i)
    {
        float a[4], b[4];
        // Each call reads four taps: channel 0 at the left delays and channel 1 at the right
        // delays, relative to that sample's reference.
        ring->readInterpolated4At (reference[i], 0, m[i].delayLeft, a);
        ring->readInterpolated4At (reference[i], 1, m[i].delayRight, b);
        f.process (a[0], b[1]);
        for (int k = 0; k < 4; ++k)
        {
            v[k][i] = a[k];
            u[k][i] = b[k];
        }
        cL[i] = m[i].cosL;
        sL[i] = m[i].sinL;
        cR[i] = m[i].cosR;
        sR[i] = m[i].sinR;
    }

    for (int i = 0; i < count; ++i)
    {
        // Left voices are weighted by cosL and sinL, and right voices by cosR and sinR; each send
        // is the plain mean of its side's four voices.
        float sumL = 0.0f, sumR = 0.0f;
        float outL = 0.0f, outR = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            sumL += v[k][i];
            outL += cL[i] * v[k][i];
            outR += sL[i] * v[k][i];
        }
        for (int k = 0; k < 4; ++k)
        {
            sumR += u[k][i];
            outL += cR[i] * u[k][i];
            outR += sR[i] * u[k][i];
        }
        sendL[i] = sumL * 0.25f;
        sendR[i] = sumR * 0.25f;
        outLeft[i] = outL * 0.25f;
        outRight[i] = outR * 0.25f;
    }
}

void VelmoraMultiProcessor::processSample (float* io[2], float* echoSend[2], const ChorusParams& p)
{
    Modulation m;
    modulate (p, m);
    auto f = loadFilters();
    // The reference is read once for this sample, before the voices.
    voices (f, ring->getReference(), m, *io[0], *io[1], *echoSend[0], *echoSend[1]);
    storeFilters (f);
}

void VelmoraMultiProcessor::processBlock (float* left, float* right, const ChorusBlockParams& params, int n)
{
    runDispatched<true> (*this, left, right, params, n);
}

void VelmoraMultiProcessor::processBlockPerSample (float* left, float* right, const ChorusBlockParams& params, int n)
{
    // This keeps the sample-by-sample route through runBlock alongside the dispatched one.
    runBlock<true> (*this, left, right, params, n);
}
