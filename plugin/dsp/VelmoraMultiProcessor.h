#pragma once

#include "plugin/dsp/ChorusProcessorBase.h"
#include "plugin/dsp/WavetableLfo.h"

/** "Multi": four triangle oscillators sweep four voice delays per side, the right side
    moving against the left. */
class VelmoraMultiProcessor final : public ChorusProcessorBase
{
public:
    static constexpr bool hasRing = true;
    static constexpr bool voicesInRuns = true;

    VelmoraMultiProcessor();

    void prepare (int maximumBlockSize, double sampleRate) override;
    void reset() override;
    float getMakeupGain (const ChorusParams& last) const override;
    juce::NormalisableRange<float> getRateRange() const override { return rateRange; }
    void processSample (float* io[2], float* echoSend[2], const ChorusParams& p) override;
    void processBlock (float* left, float* right, const ChorusBlockParams& params, int numSamples) override;
    void processBlockPerSample (float* left, float* right, const ChorusBlockParams& params, int numSamples) override;

    /** One sample's voice delays (in samples) and pan, ahead of the audio. */
    struct Modulation
    {
        float delayLeft[4], delayRight[4];
        float cosL, sinL, cosR, sinR;
    };
    void modulate (const ChorusParams& p, Modulation& out) noexcept;
    /** modulate for count samples from first, its arithmetic across samples in vectors. */
    template<class Post>
    void modulateStretch (const ChorusBlockParams& params, int first, int count, Modulation* out, Post&& post) noexcept;
    /** The two shelves (on the first left and the second right voice) while a block runs. */
    using Filters = GuardedBiquadPair;
    Filters loadFilters() noexcept;
    void storeFilters (const Filters& f) noexcept;
    void voices (Filters&, int reference, const Modulation& m, float& outL, float& outR, float& sendL, float& sendR) noexcept;
    /** voices for count samples: the reads and shelves sample by sample, then the sums and
        the pan across samples in vectors (each sample's sums in its own order). */
    void voicesRun (Filters&, const int* reference, const Modulation* m, int count, float* outL, float* outR, float* sendL,
                    float* sendR) noexcept;

    const WavetableLfo& getLfo (int k) const noexcept { return *lfo[k]; }

    static constexpr float baseDelayOffset = 0.33333334f;
    static constexpr float depthSpan = 9.666667f;
    // The shaped triangle stays below 0.7272727 (its value at 2 × lfoScale), so scaled by
    // 0.9 × shapeGain a tap swings by less than 0.9 × depthSpan × D either way: every
    // delay stays above baseDelayOffset.
    static constexpr float lfoScale = 1.0f, shapeGain = 1.375f;

private:
    std::unique_ptr<WavetableLfo> lfo[4];
    static constexpr float lfoRatio[4] = { 1.0f, 1.25f, 1.5f, 1.0625f };
    juce::NormalisableRange<float> rateRange { 0.01f, 3.5f, 0.0f, 0.3530608117580414f };
    float lastRate = -1.0f;
    GuardedBiquad shelf[2];

    float lastWidth = -1.0f;
    float cosL = 0, sinL = 0, cosR = 0, sinR = 0;
};
