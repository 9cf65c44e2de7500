#pragma once

#include "plugin/dsp/ChorusProcessorBase.h"
#include "plugin/dsp/GuardedBiquadQuad.h"
#include "plugin/dsp/RandomGlide.h"
#include "plugin/dsp/WavetableLfo.h"

/** "Retro": one triangle-swept voice per side (left up while right goes down), a small
    random wander on each side, darkened by high shelves. */
class VelmoraRetroProcessor final : public ChorusProcessorBase
{
public:
    static constexpr bool hasRing = true;
    static constexpr bool deferredVoices = true;

    /** Takes the next two seeds, for the left and right wander. */
    explicit VelmoraRetroProcessor (SeedSequence& seeds);

    void prepare (int maximumBlockSize, double sampleRate) override;
    void reset() override;
    juce::NormalisableRange<float> getRateRange() const override { return rateRange; }
    void processSample (float* io[2], float* echoSend[2], const ChorusParams& p) override;
    void processBlock (float* left, float* right, const ChorusBlockParams& params, int numSamples) override;
    void processBlockPerSample (float* left, float* right, const ChorusBlockParams& params, int numSamples) override;

    /** One sample's voice delays (in samples) and pan, ahead of the audio. */
    struct Modulation
    {
        float delayLeft, delayRight, panCos, panSin;
    };
    void modulate (const ChorusParams& p, Modulation& out) noexcept;
    /** modulate for count samples from first, its arithmetic across samples in vectors. */
    template<class Post>
    void modulateStretch (const ChorusBlockParams& params, int first, int count, Modulation* out, Post&& post) noexcept;
    /** The four shelves (send L, wet L, send R, wet R) while a block runs: one quad where
        there is SSE2. */
#if defined(__SSE2__)
    using Filters = GuardedBiquadQuad;
#else
    struct Filters
    {
        BiquadSection lane[4];
    };
#endif
    Filters loadFilters() noexcept;
    void storeFilters (const Filters&) noexcept;
    void voices (Filters&, int reference, const Modulation& m, float& outL, float& outR, float& sendL, float& sendR) noexcept;
    /** voices in two halves: the ring reads, then the shelves and the pan. */
    struct Taps
    {
        float left, right;
    };
    void readTaps (int reference, const Modulation& m, Taps& taps) const noexcept
    {
        ring->readInterpolatedStereoAt (reference, m.delayLeft, m.delayRight, taps.left, taps.right);
    }
    /** readTaps for count samples; eight at a time by gathers where the AVX2 build runs. */
    void readTapsRun (const int* reference, const Modulation* m, int count, Taps* taps) const noexcept
    {
        int i = 0;
#if VELMORA_CPU_DISPATCH
        // Set only where the AVX2 build runs, which inlines the gathers; the portable build
        // keeps an out-of-line call here that it never takes.
        static_assert (sizeof (Modulation) == 4 * sizeof (float));
        if (gatherTaps)
            for (; i + 8 <= count; i += 8)
            {
                alignas (32) float l[8], r[8];
                ring->readInterpolatedRun8Avx2 (reference + i, 0, &m[i].delayLeft, 4, l);
                ring->readInterpolatedRun8Avx2 (reference + i, 1, &m[i].delayRight, 4, r);
                for (int k = 0; k < 8; ++k)
                    taps[i + k] = { l[k], r[k] };
            }
#endif
        for (; i < count; ++i)
            readTaps (reference[i], m[i], taps[i]);
    }
    void finishVoice (Filters&, const Taps&, const Modulation& m, float& outL, float& outR, float& sendL, float& sendR) noexcept;

    const WavetableLfo& getLfo() const noexcept { return *lfo; }
    const RandomGlide& getWander (int side) const noexcept { return wander[side]; }

    static constexpr float minDelay = 1.5f, maxDelay = 5.5f;
    static constexpr float minWander = 0.005f, maxWander = 0.01f;
    // The triangle goes into the shaper scaled by 2 × lfoScale, and what comes out is scaled
    // by shapeGain = 1 / shapeModulation (2 × lfoScale), so the sweep peaks at exactly ±1.
    static constexpr float lfoScale = 1.1f;
    static constexpr float shapeGain = 1.312760591506958f;

private:
    void followRate (float rate) noexcept;

    std::unique_ptr<WavetableLfo> lfo;
    std::array<RandomGlide, 2> wander;
    juce::NormalisableRange<float> rateRange { 0.01f, 20.0f, 0.0f, 0.23064294457435608f };
    float lastRate = -1.0f;
    GuardedBiquad wetShelf[2], sendShelf[2];

    bool gatherTaps = false;
    float lastWidth = -1.0f;
    float panCos = 0, panSin = 0;
};
