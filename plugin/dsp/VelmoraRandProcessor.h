#pragma once

#include "plugin/dsp/ChorusProcessorBase.h"
#include "plugin/dsp/RandomGlideBank.h"

/** "Rand": eight stereo voices whose delays wander to random targets. */
class VelmoraRandProcessor final : public ChorusProcessorBase
{
public:
    static constexpr bool hasRing = true;

    /** Takes the next eight seeds, for generators 0 to 7. */
    explicit VelmoraRandProcessor (SeedSequence& seeds);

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
        float delayLeft[8], delayRight[8];
        float cosL, sinL, cosR, sinR;
    };
    void modulate (const ChorusParams& p, Modulation& out) noexcept;
    /** modulate for count samples from first of the block, into out[0..count). */
    template<class Post>
    void modulateStretch (const ChorusBlockParams& params, int first, int count, Modulation* out, Post&& post) noexcept;
    /** The two shelves (on the first left and the second right voice) while a block runs. */
    using Filters = GuardedBiquadPair;
    Filters loadFilters() noexcept;
    void storeFilters (const Filters&) noexcept;
    void voices (Filters&, int reference, const Modulation& m, float& outL, float& outR, float& sendL, float& sendR) noexcept;
    static constexpr bool voicesInRuns = true;
    /** voices for count samples: the reads and shelves sample by sample, then the sums and
        the pan across samples in vectors (each sample's sums in its own order). */
    void voicesRun (Filters&, const int* reference, const Modulation* m, int count, float* outL, float* outR, float* sendL,
                    float* sendR) noexcept;

    static constexpr float baseDelay[4] = { 7.282f, 11.112f, 19.632f, 29.223f };
    /** How far a tap pair moves apart at full depth, as a fraction of its base delay: the
        taps stay between 0.1 and 1.9 times it, never reading ahead of the input. */
    static constexpr float maxSwing = 0.9f;
    const float* getRateMultipliers() const noexcept { return rateMultiplier; }
    const RandomGlideBank& getGenerators() const noexcept { return generators; }

private:
    void updatePan (float width) noexcept;
    /** The eight left and eight right taps of one sample, the shelved ones shelved. */
    void readTaps (Filters&, int reference, const Modulation& m, float* tapL, float* tapR) noexcept;

    float rateMultiplier[8];
    RandomGlideBank generators;
    juce::NormalisableRange<float> rateRange { 0.01f, 10.0f, 0.0f, 0.5746006369590759f };
    float lastRate = -1.0f;
    bool gatherTaps = false; // the voices' reads through AVX2 gathers, set per block
    GuardedBiquad shelf[2];

    // Pan gains depend on the width alone; recomputed only when it changes.
    float lastWidth = -1.0f;
    float cosL = 0, sinL = 0, cosR = 0, sinR = 0;
};
