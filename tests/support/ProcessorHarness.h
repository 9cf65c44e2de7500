/*
 * Test helpers that build a VelmoraProcessor with a fixed random seed, apply named settings in
 * their real units, and prepare it at a chosen sample rate and maximum block size. render then
 * pushes an existing buffer through processBlock in place, cutting it into blocks whose sizes a
 * callback picks, so tests can imitate uneven host block patterns. testSignal supplies a
 * repeatable stereo input. make applies settings before prepareToPlay, so preparation already sees
 * them.
 */
#pragma once

#include "plugin/processor/VelmoraProcessor.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

/** Builds processors with reproducible random seeds and renders buffers through them in
    blocks, the way a host does. */
namespace ProcessorHarness
{
using Settings = std::vector<std::pair<const char*, float>>;

inline void set (VelmoraProcessor& p, const char* id, float realValue)
{
    // The ID must name a parameter in the value tree state; the jassert only catches a wrong ID in
    // debug builds.
    auto* param = p.getValueTreeState().getParameter (id);
    jassert (param != nullptr);
    // Converts the real value to the 0..1 range first, and sets it the way host automation would,
    // with listeners notified.
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

// The default seed of 1234 means two processors made with the same arguments behave identically.
inline std::unique_ptr<VelmoraProcessor> make (const Settings& settings, double sampleRate = 48000.0, int maxBlock = 512,
                                               juce::int64 seed = 1234, bool hostIsAbletonLive = false)
{
    auto options = VelmoraProcessor::Options::withSeed (seed);
    options.hostIsAbletonLive = hostIsAbletonLive;
    auto p = VelmoraProcessor::create (options);
    for (const auto& [id, value] : settings)
        set (*p, id, value);
    // Sets the rate and block size first, so the processor already reports them while
    // prepareToPlay runs.
    p->setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p->prepareToPlay (sampleRate, maxBlock);
    return p;
}

/** Renders input (modified in place) in blocks whose sizes come from nextBlockSize. */
inline void render (VelmoraProcessor& p, juce::AudioBuffer<float>& audio, const std::function<int()>& nextBlockSize)
{
    juce::MidiBuffer midi;
    const int total = audio.getNumSamples();
    for (int start = 0; start < total;)
    {
        // Clamps the last block to what remains, e.g. 1000 samples at 512 gives 512 then 488; the
        // callback must return a positive size for the loop to advance.
        const int n = juce::jmin (nextBlockSize(), total - start);
        // The block is a view onto audio's own channel pointers starting at start, so processing
        // writes straight into audio.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        p.processBlock (block, midi);
        start += n;
    }
}

inline void render (VelmoraProcessor& p, juce::AudioBuffer<float>& audio, int blockSize = 512)
{
    render (p, audio, [blockSize] { return blockSize; });
}

/** A stereo test signal: a tone per channel with a little noise, deterministic. */
inline juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> b (2, numSamples);
    // The fixed seed gives the same noise on every call; the 220 Hz and 331 Hz tones keep the
    // channels different, and peaks stay within 0.425.
    juce::Random r (42);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        b.setSample (0, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t) + 0.05f * (r.nextFloat() - 0.5f));
        b.setSample (1, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 331.0 * t) + 0.05f * (r.nextFloat() - 0.5f));
    }
    return b;
}
} // namespace ProcessorHarness
