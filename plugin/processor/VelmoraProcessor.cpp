#include "plugin/processor/VelmoraProcessor.h"
#include "plugin/processor/VelmoraConfig.h"

#include "plugin/dsp/SeedSequence.h"
#include "plugin/dsp/VelmoraDetuneProcessor.h"
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "plugin/dsp/VelmoraRandProcessor.h"
#include "plugin/dsp/VelmoraRetroProcessor.h"
#include "plugin/processor/VelmoraParameterTexts.h"
#include "plugin/processor/VelmoraParameters.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace
{
using Parameter = juce::AudioProcessorValueTreeState::Parameter;
using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

/** The same range, reading NaN as the default. JUCE's clamps pass NaN through, and a host
    may send one as a normalised value; it would reach the DSP (a NaN rate indexes the LFO
    table out of bounds) and the saved state. */
juce::NormalisableRange<float> nanReadsAsDefault (const juce::NormalisableRange<float>& range, float defaultValue)
{
    juce::NormalisableRange<float> guarded (
        range.start, range.end,
        [range, defaultValue] (float, float, float p) { return std::isnan (p) ? defaultValue : range.convertFrom0to1 (p); },
        [range, defaultValue] (float, float, float v) { return range.convertTo0to1 (std::isnan (v) ? defaultValue : v); },
        [range, defaultValue] (float, float, float v) { return std::isnan (v) ? defaultValue : range.snapToLegalValue (v); });
    // What hosts and editors read of the shape: the step count comes from the interval.
    guarded.interval = range.interval;
    guarded.skew = range.skew;
    guarded.symmetricSkew = range.symmetricSkew;
    return guarded;
}

std::unique_ptr<Parameter> makeParameter (const VelmoraParameterInfo& info)
{
    return std::make_unique<Parameter> (juce::ParameterID { info.id, VelmoraParameters::versionHint }, info.name,
                                        nanReadsAsDefault (info.range, info.defaultValue), info.defaultValue,
                                        Attributes()
                                            .withLabel (info.label)
                                            .withStringFromValueFunction ([f = info.toText] (float v, int) { return f (v); })
                                            .withValueFromStringFunction (info.fromText));
}
} // namespace

std::unique_ptr<VelmoraProcessor> VelmoraProcessor::create (const Options& options)
{
    std::unique_ptr<VelmoraProcessor> processor (new VelmoraProcessor (options));
    processor->initialiseStateManagers();
    return processor;
}

VelmoraProcessor::VelmoraProcessor (const Options& options)
    : halvex::PluginProcessor ("Velmora", "Quarno", "1.1.0"),
      hostIsLive (options.hostIsAbletonLive.value_or (juce::PluginHostType().isAbletonLive())),
      updateServerOverride (options.updateServerAddress),
      editorFactory (options.createEditor)
{
    localisation = std::make_unique<VelmoraLocalisedStringsManager> (getGlobalPreferences());
    localisation->initialise();

    createParameters();

    auto seeds = options.seed.has_value() ? SeedSequence::fixed (*options.seed) : SeedSequence::fromClock();
    algorithms[0] = std::make_unique<VelmoraRetroProcessor> (seeds);
    algorithms[1] = std::make_unique<VelmoraMultiProcessor>();
    algorithms[2] = std::make_unique<VelmoraDetuneProcessor>();
    algorithms[3] = std::make_unique<VelmoraRandProcessor> (seeds);

    for (int i = 0; i < numModes; ++i)
    {
        rateSmoother[i] = { constructionRampLength, controlEpsilon };
        depthSmoother[i] = { constructionRampLength, controlEpsilon };
        widthSmoother[i] = { constructionRampLength, controlEpsilon };
        fadeSmoother[i] = { fadeLength, controlEpsilon };
    }

    for (int c = 0; c < 2; ++c)
        filterChain[c] = static_cast<halvex::QoDelayHPLPFiltersSerie12dB*> (
            filterSlot[c].addFilter (std::make_unique<halvex::QoDelayHPLPFiltersSerie12dB>()));

    dryRamp.length = wetRamp.length = rampLength;
    outputRamp.length = outputRampLength;

    registerListeners();
}

VelmoraProcessor::~VelmoraProcessor()
{
    for (auto& binding : bindings)
        if (binding.info != nullptr)
            getValueTreeState().removeParameterListener (binding.info->id, &binding);
}

void VelmoraProcessor::createParameters()
{
    for (const auto& info : VelmoraParameters::table())
        getValueTreeState().createAndAddParameter (makeParameter (info));

    // The framework replaces this with its own root once the state managers exist.
    getValueTreeState().state = juce::ValueTree ("PARAMS");
}

void VelmoraProcessor::registerListeners()
{
    // Each ID is resolved to its field here, once: a change then costs one switch and one
    // atomic store, with no string comparison (hosts automate on the audio thread).
    const auto& table = VelmoraParameters::table();
    for (size_t i = 0; i < table.size(); ++i)
    {
        auto& binding = bindings[i];
        binding.owner = this;
        binding.info = &table[i];
        auto* parameter = getValueTreeState().getParameter (table[i].id);
        jassert (parameter != nullptr);
        getValueTreeState().addParameterListener (table[i].id, &binding);
        storeField (table[i], parameter->convertFrom0to1 (parameter->getValue()));
    }
}

void VelmoraProcessor::parameterChanged (const juce::String& id, float value)
{
    if (const auto* info = VelmoraParameters::find (id))
        storeField (*info, value);
}

void VelmoraProcessor::FieldBinding::parameterChanged (const juce::String&, float value) { owner->storeField (*info, value); }

void VelmoraProcessor::storeField (const VelmoraParameterInfo& info, float value) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const auto slot = (size_t) juce::jmax (0, info.modeSlot);

    switch (info.field)
    {
        case VelmoraField::mode:
            // Every value from the last mode up plays the last mode.
            modeIndex.store (juce::jlimit (0, numModes - 1, (int) std::nearbyint (value)), relaxed);
            modeChanged.store (true, std::memory_order_release);
            break;
        case VelmoraField::outputGain:
            // Decibels to gain; -100 dB or less is silence.
            outputGain.store (value > -100.0f ? std::pow (10.0f, 0.05f * value) : 0.0f, relaxed);
            break;
        case VelmoraField::echoEnable: echoEnabled.store (value > 0.5f, relaxed); break;
        case VelmoraField::echoDelay: echoDelay.store (value * 0.01f, relaxed); break;
        case VelmoraField::echoFeedback: echoFeedback.store (value * 0.01f, relaxed); break;
        case VelmoraField::mix:
        {
            // Equal power: wet² + dry² = 1 across the travel.
            const float m = value * 0.01f;
            wetGain.store (std::sqrt (m), relaxed);
            dryGain.store (std::sqrt (1.0f - m), relaxed);
            break;
        }
        case VelmoraField::lowpass: lowpassHz.store (value, relaxed); break;
        case VelmoraField::hipass: hipassHz.store (value, relaxed); break;
        case VelmoraField::rate: rate[slot].store (value * 0.01f, relaxed); break;
        case VelmoraField::depth: depth[slot].store (value * 0.01f, relaxed); break;
        case VelmoraField::width: width[slot].store (value * 0.01f, relaxed); break;
    }
}

juce::AudioProcessorEditor* VelmoraProcessor::createEditorInstance() { return editorFactory != nullptr ? editorFactory (*this) : nullptr; }

//==============================================================================
void VelmoraProcessor::prepareToPlay (double fs, int blockSize)
{
    blockSize = juce::jmax (1, blockSize);
    sampleRate = fs;
    rampBuffers.setSize (numRampSlots, blockSize);
    const int channels = juce::jmax (2, getTotalNumOutputChannels());
    workBuffer.setSize (channels, blockSize);
    mixBuffer.setSize (channels, blockSize);

    rampLength = (int) std::nearbyint (rampSeconds * fs);
    dryRamp.length = wetRamp.length = rampLength;

    for (auto& a : algorithms)
        a->prepare (blockSize, fs);
    for (auto& slot : filterSlot)
        slot.prepare (blockSize, (float) fs);

    largestBlock = blockSize;
}

void VelmoraProcessor::sizeBuffers (int n)
{
    // Grows only when a block is longer than any before; never releases memory.
    rampBuffers.setSize (numRampSlots, n, false, false, true);
    workBuffer.setSize (workBuffer.getNumChannels(), n, false, false, true);
    mixBuffer.setSize (mixBuffer.getNumChannels(), n, false, false, true);
    largestBlock = juce::jmax (largestBlock, n);
}

void VelmoraProcessor::resetAllAlgorithms() noexcept
{
    for (auto& a : algorithms)
    {
        a->clearRing();
        a->reset();
    }
}

void VelmoraProcessor::handleTransport()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    bpm = position->getBpm().orFallback (120.0);
    timeInSamples = position->getTimeInSamples().orFallback (0);
    isPlaying = position->getIsPlaying();
    isLooping = position->getIsLooping();

    if (! isPlaying)
        return;

    const auto delta = timeInSamples - previousTimeInSamples;
    const bool tempoUnchanged = bpm == previousBpm;
    previousTimeInSamples = timeInSamples;
    previousBpm = bpm;

    const auto limit = 2 * (juce::int64) largestBlock;
    const bool jump = delta > limit || (delta < -limit && ! isLooping);
    if (jump && (tempoUnchanged || ! hostIsLive))
        resetAllAlgorithms();
}

namespace
{
// Exponent bits all set: infinity or NaN. Integer tests on the bits vectorise, where
// std::isfinite per sample or a running float sum would not.
constexpr std::uint32_t exponentMask = 0x7f800000u;

inline std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}
} // namespace

void VelmoraProcessor::sanitise (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // NaN or infinity from the host (or from an overflow of our own) would otherwise settle
    // in the delay lines and filter states for good.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float x = data[i];
            data[i] = (bitsOf (x) & exponentMask) == exponentMask ? 0.0f : x;
        }
    }
}

bool VelmoraProcessor::allFinite (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    std::uint32_t nonFinite = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* data = buffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            nonFinite |= (bitsOf (data[i]) & exponentMask) == exponentMask ? 1u : 0u;
    }
    return nonFinite == 0;
}

void VelmoraProcessor::processPluginBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (n <= 0 || numChannels < 2)
        return;

    // Upmix. With the input bus switched off the buffer holds no input, only what the
    // wrapper left in its output channels (stale or uninitialised): that is silence.
    const int inputs = getTotalNumInputChannels();
    if (inputs == 0)
        buffer.clear();
    else if (! buffer.hasBeenCleared())
        for (int c = inputs; c < numChannels; ++c)
            buffer.copyFrom (c, 0, buffer, 0, 0, n);

    if (! buffer.hasBeenCleared())
        sanitise (buffer, n);

    // Scratch space grows to the longest block seen, never shrinks.
    sizeBuffers (n);

    // A jump of the host's transport clears every algorithm.
    handleTransport();

    // Smoother targets from the parameter fields. Depth glides twenty times longer than
    // the rest, so sweeping it does not zip.
    const int length = rampLength;
    for (int i = 0; i < numModes; ++i)
    {
        rateSmoother[i].steps = length;
        widthSmoother[i].steps = length;
        depthSmoother[i].steps = depthRampFactor * length;
        rateSmoother[i].setTarget (rate[(size_t) i].load (std::memory_order_relaxed));
        depthSmoother[i].setTarget (depth[(size_t) i].load (std::memory_order_relaxed));
        widthSmoother[i].setTarget (width[(size_t) i].load (std::memory_order_relaxed));
    }
    echoDelaySmoother.steps = length;
    echoFeedbackSmoother.steps = length;
    echoDelaySmoother.setTarget (echoDelay.load (std::memory_order_relaxed));
    echoFeedbackSmoother.setTarget (echoEnabled.load (std::memory_order_relaxed) ? echoFeedback.load (std::memory_order_relaxed) : 0.0f);

    // Mode change. The flag is taken before the index is read: a change landing between
    // the two reads is then seen by the next block, instead of resetting the mode that is
    // playing and leaving the new one unreset.
    const bool modeJustChanged = modeChanged.exchange (false, std::memory_order_acquire);
    const int selected = modeIndex.load (std::memory_order_relaxed);
    if (modeJustChanged)
    {
        rateSmoother[selected].snap (rate[(size_t) selected].load (std::memory_order_relaxed));
        depthSmoother[selected].snap (depth[(size_t) selected].load (std::memory_order_relaxed));
        widthSmoother[selected].snap (width[(size_t) selected].load (std::memory_order_relaxed));
        algorithms[(size_t) selected]->reset();
    }

    // The echo ramps are shared by every running algorithm.
    echoDelaySmoother.render (rampBuffers.getWritePointer (echoDelayRamp), n);
    echoFeedbackSmoother.render (rampBuffers.getWritePointer (feedbackRamp), n);
    mixBuffer.clear();

    // The selected algorithm, and any still fading out, add into the wet mix; one playing
    // alone leaves its output where it is, as the wet mix (adding it to the empty mix
    // would only copy it).
    int playing = 0;
    for (int i = 0; i < numModes; ++i)
    {
        fadeSmoother[i].setTarget (i == selected ? 1.0f : 0.0f);
        playing += fadeSmoother[i].done && i != selected ? 0 : 1;
    }
    const bool alone = playing == 1 && workBuffer.getNumChannels() == mixBuffer.getNumChannels();
    const bool filtersAtRest = renderWetFilterRamps (n);
    wetFiltered = false;
    for (int i = 0; i < numModes; ++i)
        runAlgorithm (i, selected, buffer, n, alone, alone && filtersAtRest);
    auto& wet = alone ? workBuffer : mixBuffer;

    filterWet (wet, n);

    // Equal-power mix of wet and dry.
    wetRamp.apply (wet, n, wetGain.load (std::memory_order_relaxed));
    dryRamp.apply (buffer, n, dryGain.load (std::memory_order_relaxed));

    if (! wet.hasBeenCleared())
        for (int c = 0; c < numChannels; ++c)
            buffer.addFrom (c, 0, wet, juce::jmin (c, wet.getNumChannels() - 1), 0, n);

    outputRamp.apply (buffer, n, outputGain.load (std::memory_order_relaxed));

    // The safety limiters are independent per channel, so their order changes nothing;
    // right before left is the order the sound was designed and pinned with.
    if (! buffer.hasBeenCleared())
    {
        limiter[1].process (buffer.getWritePointer (1), n);
        limiter[0].process (buffer.getWritePointer (0), n);
    }
}

void VelmoraProcessor::runAlgorithm (int i, int selected, juce::AudioBuffer<float>& buffer, int n, bool alone, bool filterInLoop) noexcept
{
    auto& algorithm = *algorithms[(size_t) i];
    auto& fade = fadeSmoother[i];
    if (fade.done && i != selected)
    {
        algorithm.feedIdle (buffer);
        return;
    }

    // Silence goes in through the work buffer; audio is read where it is.
    const bool silent = buffer.hasBeenCleared();
    if (silent)
        workBuffer.clear();

    float* rates = rampBuffers.getWritePointer (rateRamp);
    float* depths = rampBuffers.getWritePointer (depthRamp);
    float* widths = rampBuffers.getWritePointer (widthRamp);
    float* fades = rampBuffers.getWritePointer (fadeRamp);
    rateSmoother[i].render (rates, n);
    depthSmoother[i].render (depths, n);
    juce::FloatVectorOperations::clip (depths, depths, 0.0f, 1.0f, n);
    widthSmoother[i].render (widths, n);
    fade.render (fades, n);

    ChorusBlockParams params { rates, depths, widths, rampBuffers.getReadPointer (echoDelayRamp), rampBuffers.getReadPointer (feedbackRamp),
                               fades };
    if (! silent)
    {
        params.inputLeft = buffer.getReadPointer (0);
        params.inputRight = buffer.getReadPointer (1);
    }
    const ChorusParams last {
        rates[n - 1], depths[n - 1], widths[n - 1], params.echoDelay[n - 1], params.echoFeedback[n - 1], fades[n - 1]
    };
    const float makeup = algorithm.getMakeupGain (last);

    // Playing alone with the wet filters at rest, an algorithm that runs in stages applies
    // the makeup gain and the filters in its own loops: the same arithmetic as the passes
    // below and in filterWet. Should its output come out not finite (which it does when
    // anything reached the filters not finite), the filters go back to where the block
    // found them and the passes run on what the algorithm kept from before them.
    ChorusWetFilters wetFilters;
    std::optional<halvex::QoDelayHPLPFiltersSerie12dB::StereoPair> filtersBefore;
    if (filterInLoop && makeup != 0.0f)
    {
        const float* hp = rampBuffers.getReadPointer (hipassRamp);
        const float* lp = rampBuffers.getReadPointer (lowpassRamp);
        for (auto* chain : filterChain)
        {
            chain->highPass.setCutoff (hp[0]);
            chain->lowPass.setCutoff (lp[0]);
        }
        wetFilters.left = filterChain[0];
        wetFilters.right = filterChain[1];
        wetFilters.makeup = makeup;
        wetFilters.unfilteredLeft = rampBuffers.getWritePointer (unfilteredLeftRamp);
        wetFilters.unfilteredRight = rampBuffers.getWritePointer (unfilteredRightRamp);
        filtersBefore.emplace (*filterChain[0], *filterChain[1]);
        params.wet = &wetFilters;
    }

    float* left = workBuffer.getWritePointer (0);
    float* right = workBuffer.getWritePointer (1);
    algorithm.processBlock (left, right, params, n);

    bool filtered = wetFilters.ran;
    if (filtered && ! allFinite (workBuffer, n))
    {
        filtered = false;
        filtersBefore->store (*filterChain[0], *filterChain[1]);
        workBuffer.copyFrom (0, 0, wetFilters.unfilteredLeft, n);
        workBuffer.copyFrom (1, 0, wetFilters.unfilteredRight, n);
    }

    if (! filtered)
    {
        if (makeup == 0.0f)
            workBuffer.clear (0, n);
        else if (makeup != 1.0f)
            workBuffer.applyGain (0, n, makeup);

        // An overflow inside the loop (absurd input levels) must not leave NaN behind for good.
        if (! allFinite (workBuffer, n))
        {
            workBuffer.clear (0, n);
            algorithm.clearRing();
            algorithm.recover();
        }
    }
    wetFiltered = filtered;

    if (! alone)
        for (int c = 0; c < mixBuffer.getNumChannels(); ++c)
            mixBuffer.addFrom (c, 0, workBuffer, juce::jmin (c, 1), 0, n);
}

// The block's cutoff ramps, and whether the filters are at rest: one resonance-free chain
// per channel at fixed cutoffs, the case a staged algorithm can run them in its own loops.
bool VelmoraProcessor::renderWetFilterRamps (int n) noexcept
{
    hipassSmoother.setTarget (hipassHz.load (std::memory_order_relaxed));
    lowpassSmoother.setTarget (lowpassHz.load (std::memory_order_relaxed));
    float* hp = rampBuffers.getWritePointer (hipassRamp);
    float* lp = rampBuffers.getWritePointer (lowpassRamp);
    // A smoother at rest renders one value throughout: no need to look for a range.
    const bool hpAtRest = hipassSmoother.done, lpAtRest = lowpassSmoother.done;
    hipassSmoother.render (hp, n);
    lowpassSmoother.render (lp, n);

    const auto flat = [n] (const float* ramp, bool atRest)
    { return atRest || juce::FloatVectorOperations::findMinAndMax (ramp, n).getLength() == 0.0f; };
    wetRampsSteady = flat (hp, hpAtRest) && flat (lp, lpAtRest);
#if defined(__SSE2__)
    return wetRampsSteady && filterSlot[0].getSoleActiveFilter() == filterChain[0] && filterSlot[1].getSoleActiveFilter() == filterChain[1]
           && filterChain[0]->isResonanceFree() && filterChain[1]->isResonanceFree();
#else
    return false;
#endif
}

void VelmoraProcessor::filterWet (juce::AudioBuffer<float>& mix, int n) noexcept
{
    // Done already when the playing algorithm ran them (and found the result finite).
    if (wetFiltered || mix.hasBeenCleared())
        return;

    const float* hp = rampBuffers.getReadPointer (hipassRamp);
    const float* lp = rampBuffers.getReadPointer (lowpassRamp);
    const bool steady = wetRampsSteady;
    if (steady && filterSlot[0].getSoleActiveFilter() == filterChain[0] && filterSlot[1].getSoleActiveFilter() == filterChain[1])
    {
        for (int c = 0; c < 2; ++c)
        {
            filterChain[c]->highPass.setCutoff (hp[0]);
            filterChain[c]->lowPass.setCutoff (lp[0]);
        }
        halvex::QoDelayHPLPFiltersSerie12dB::processStereo (*filterChain[0], *filterChain[1], mix.getWritePointer (0),
                                                            mix.getWritePointer (1), n);
    }
    else
    {
        for (int c = 0; c < 2; ++c)
        {
            float* data = mix.getWritePointer (c);
            auto& chain = *filterChain[c];
            if (steady)
            {
                chain.highPass.setCutoff (hp[0]);
                chain.lowPass.setCutoff (lp[0]);
                filterSlot[c].processBlock (data, n);
            }
            else
            {
                for (int k = 0; k < n; ++k)
                {
                    chain.highPass.setCutoff (hp[k]);
                    chain.lowPass.setCutoff (lp[k]);
                    data[k] = filterSlot[c].processSample (data[k]);
                }
            }
        }
    }

    if (! allFinite (mix, n))
    {
        mix.clear (0, n);
        for (auto& slot : filterSlot)
            slot.reset();
    }
}

juce::URL VelmoraProcessor::getUpdateServerAddress() const
{
    return juce::URL (updateServerOverride.value_or (VelmoraConfig::updateServerAddress));
}
juce::URL VelmoraProcessor::getProductPageAddress() const { return juce::URL (VelmoraConfig::productPageAddress); }
