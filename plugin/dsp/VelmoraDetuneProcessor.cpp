/*
 * Drives two pitch shifters, one per channel, from the per-sample chorus parameters: depth sets a
 * shared pitch ratio, rate sets spectral jitter, and width sets both the shifters' phase spread
 * and a pan rotation that cross-mixes the two shifted channels. prepare resizes the shifters'
 * frames only when the sample rate changes, and recover reapplies the stored rate to them.
 */
#include "plugin/dsp/VelmoraDetuneProcessor.h"
#include "plugin/dsp/PanAngle.h"

VelmoraDetuneProcessor::VelmoraDetuneProcessor()
    : ChorusProcessorBase (0),
      // Fixed seeds, unlike the other algorithms: every instance detunes alike.
      shifter { PitchShifter (4142, 8284), PitchShifter (8284, 16568) }
{
}

// For example, 44.1 kHz gives 4 * 147 = 588, and 48 kHz gives 4 * 160 = 640.
int VelmoraDetuneProcessor::frameSizeFor (double fs) noexcept
{
    // 588 samples at 44.1 kHz, the same duration at other rates, rounded to a multiple of
    // four because the shifter hops by a quarter frame.
    return 4 * (int) std::nearbyint ((float) fs / 44100.0f * 588.0f * 0.25f);
}

void VelmoraDetuneProcessor::prepare (int blockSize, double fs)
{
    ChorusProcessorBase::prepare (blockSize, fs);
    // Compared as float, so that preparing again at the same rate leaves the frame size alone.
    if ((float) fs != detuneSampleRate)
    {
        detuneSampleRate = (float) fs;
        const int N = frameSizeFor (fs);
        for (auto& s : shifter)
            s.setFrameSize (N);
    }
    for (auto& s : shifter)
        s.setSampleRate ((float) fs);
}

void VelmoraDetuneProcessor::recover()
{
    ChorusProcessorBase::recover();
    for (auto& s : shifter)
        s.setSampleRate (detuneSampleRate);
}

void VelmoraDetuneProcessor::feedIdle (const juce::AudioBuffer<float>& input)
{
    const int n = input.getNumSamples();
    shifter[0].feedIdle (input.getReadPointer (0), n);
    // A mono input feeds channel 0 to both shifters.
    shifter[1].feedIdle (input.getReadPointer (juce::jmin (1, input.getNumChannels() - 1)), n);
}

void VelmoraDetuneProcessor::processSample (float* io[2], float* echoSend[2], const ChorusParams& p)
{
    if (p.depth != lastDepth)
    {
        lastDepth = p.depth;
        // Depth 0.5 gives ratio 1, depth 1 gives 2^(30/1200) ≈ 1.0175, and depth 0 gives about
        // 0.9828; both shifters share the ratio.
        const float ratio = std::pow (2.0f, (2.0f * p.depth - 1.0f) * maxDetuneCents / 1200.0f);
        for (auto& s : shifter)
            if (s.getPitch() != ratio)
                s.setPitch (ratio);
    }

    const float jitter = p.rate * maxJitterHz;
    for (auto& s : shifter)
    {
        if (s.getJitter() != jitter)
            s.setJitter (jitter);
        if (s.getPhaseSpread() != p.width)
            s.setPhaseSpread (p.width);
    }

    float L, R;
    // The echo send takes the shifted signals before the pan mix.
    PitchShifter::processSamplePair (shifter[0], shifter[1], *io[0], *io[1], L, R);
    *echoSend[0] = L;
    *echoSend[1] = R;

    if (p.width != lastWidth)
    {
        lastWidth = p.width;
        // The cosine and sine are recomputed only when the width changes; each output keeps cos of
        // its own side and adds sin of the other.
        const float theta = PanAngle::left (p.width);
        panCos = std::cos (theta);
        panSin = std::sin (theta);
    }

    *io[0] = panCos * L + panSin * R;
    *io[1] = panCos * R + panSin * L;
}

void VelmoraDetuneProcessor::processBlock (float* left, float* right, const ChorusBlockParams& params, int n)
{
    runBlock (*this, left, right, params, n);
}
