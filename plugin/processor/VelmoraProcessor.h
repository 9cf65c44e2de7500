#pragma once

#include "halvex/dsp/Filters12dB.h"
#include "halvex/dsp/SwitchableFilter.h"
#include "halvex/state/PluginProcessor.h"
#include "plugin/dsp/ChorusProcessorBase.h"
#include "plugin/dsp/OutputLimiter.h"
#include "plugin/dsp/Smoothers.h"
#include "plugin/processor/VelmoraLocalisedStringsManager.h"
#include "plugin/processor/VelmoraParameterTexts.h"
#include "plugin/processor/VelmoraParameters.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

/** The product: twenty parameters and the chorus-and-echo chain. */
class VelmoraProcessor : public halvex::PluginProcessor, private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numModes = numChorusModes;
    /** Every smoother's ramp until prepareToPlay sets the 10 ms one; the cutoffs keep it. */
    static constexpr int constructionRampLength = 512;
    /** A mode change crossfades over this many samples, whatever the sample rate. */
    static constexpr int fadeLength = 4 * constructionRampLength;
    /** The output gain glides over this many samples at any sample rate. */
    static constexpr int outputRampLength = 256;
    /** Depth glides over this many times the 10 ms ramp of the other controls. */
    static constexpr int depthRampFactor = 20;
    /** The controls' ramp, in seconds. */
    static constexpr double rampSeconds = 0.01;
    /** How close a smoother must come to its target to land on it: normalised controls,
        and the cutoffs in Hz. */
    static constexpr float controlEpsilon = 0.0001f, cutoffEpsilonHz = 0.1f;

    struct Options
    {
        /** Fixed random seeds for reproducible modulation (tests, renders); the clock otherwise. */
        std::optional<juce::int64> seed;
        /** Whether the host is Ableton Live (its transport jumps with a tempo change keep the
            algorithms' state); asked of the host when not given. */
        std::optional<bool> hostIsAbletonLive;
        /** Makes the editor; the processor layer knows no screen. None: no editor. */
        std::function<juce::AudioProcessorEditor*(VelmoraProcessor&)> createEditor;
        /** Where update checks go instead of the maker's server (tests point it at the
            loopback, so no test ever reaches the network). */
        std::optional<juce::String> updateServerAddress;

        static Options withSeed (juce::int64 fixedSeed)
        {
            Options o;
            o.seed = fixedSeed;
            return o;
        }
    };

    /** The one way to make the product: constructs it and sets up its state managers, as
        the plug-in entry point needs. Message thread. */
    static std::unique_ptr<VelmoraProcessor> create (const Options& options = {});
    ~VelmoraProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 60.0; }

    void processPluginBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool hasEditor() const override { return editorFactory != nullptr; }
    juce::AudioProcessorEditor* createEditorInstance() override;
    void nativeParamChanged (halvex::Param&, int, double, double) override {}
    juce::URL getUpdateServerAddress() const override;
    juce::URL getProductPageAddress() const override;

    VelmoraLocalisedStringsManager& getLocalisation() noexcept { return *localisation; }

    /** Any thread: stores a parameter's value into its field, as the tree state's change
        notifications do (those are bound to their fields at registration). */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // What parameterChanged stores for the audio thread (read-only views for tests).
    int getModeIndex() const noexcept { return modeIndex.load(); }
    float getOutputGain() const noexcept { return outputGain.load(); }
    bool getEchoEnabled() const noexcept { return echoEnabled.load(); }
    float getEchoDelay() const noexcept { return echoDelay.load(); }
    float getEchoFeedback() const noexcept { return echoFeedback.load(); }
    float getWetGain() const noexcept { return wetGain.load(); }
    float getDryGain() const noexcept { return dryGain.load(); }
    float getLowpassHz() const noexcept { return lowpassHz.load(); }
    float getHipassHz() const noexcept { return hipassHz.load(); }
    float getRate (int mode) const noexcept { return rate[(size_t) mode].load(); }
    float getDepth (int mode) const noexcept { return depth[(size_t) mode].load(); }
    float getWidth (int mode) const noexcept { return width[(size_t) mode].load(); }

    ChorusProcessorBase& getAlgorithm (int mode) noexcept { return *algorithms[(size_t) mode]; }
    int getRampLength() const noexcept { return rampLength; }
    const OutputLimiter& getLimiter (int channel) const noexcept { return limiter[channel]; }

private:
    explicit VelmoraProcessor (const Options&);

    /** Feeds one parameter's changes to its field, resolved once at registration. */
    struct FieldBinding : juce::AudioProcessorValueTreeState::Listener
    {
        VelmoraProcessor* owner = nullptr;
        const VelmoraParameterInfo* info = nullptr;
        void parameterChanged (const juce::String&, float newValue) override;
    };

    void storeField (const VelmoraParameterInfo&, float value) noexcept;
    void createParameters();
    void registerListeners();
    void handleTransport();
    void resetAllAlgorithms() noexcept;
    void sizeBuffers (int numSamples);
    /** alone: the only algorithm playing, whose output then stays in workBuffer as the wet
        mix; filterInLoop: it may run the wet filters itself. */
    void runAlgorithm (int index, int selectedMode, juce::AudioBuffer<float>& buffer, int numSamples, bool alone,
                       bool filterInLoop) noexcept;
    bool renderWetFilterRamps (int numSamples) noexcept;
    void filterWet (juce::AudioBuffer<float>& mix, int numSamples) noexcept;
    static void sanitise (juce::AudioBuffer<float>&, int numSamples) noexcept;
    static bool allFinite (const juce::AudioBuffer<float>&, int numSamples) noexcept;

    // Parameter fields: written by parameterChanged, read by the audio thread.
    std::atomic<int> modeIndex { 0 };
    std::atomic<bool> modeChanged { false };
    std::atomic<float> outputGain { 1.0f };
    std::atomic<bool> echoEnabled { false };
    std::atomic<float> echoDelay { 0.0f }, echoFeedback { 0.0f };
    std::atomic<float> wetGain { 0.0f }, dryGain { 0.0f };
    std::atomic<float> lowpassHz { 20000.0f }, hipassHz { 20.0f };
    std::array<std::atomic<float>, numModes> rate {}, depth {}, width {};
    std::array<FieldBinding, VelmoraParameters::count> bindings;

    std::unique_ptr<VelmoraLocalisedStringsManager> localisation;
    std::array<std::unique_ptr<ChorusProcessorBase>, numModes> algorithms;

    RampedValue rateSmoother[numModes], depthSmoother[numModes], widthSmoother[numModes];
    RampedValue echoDelaySmoother { constructionRampLength, controlEpsilon },
        echoFeedbackSmoother { constructionRampLength, controlEpsilon };
    RampedValue hipassSmoother { constructionRampLength, cutoffEpsilonHz }, lowpassSmoother { constructionRampLength, cutoffEpsilonHz };
    RampedValue fadeSmoother[numModes];

    enum RampSlot
    {
        rateRamp,
        depthRamp,
        widthRamp,
        echoDelayRamp,
        feedbackRamp,
        hipassRamp,
        lowpassRamp,
        fadeRamp,
        unfilteredLeftRamp, // the wet output as it was before the algorithm ran the filters
        unfilteredRightRamp,
        numRampSlots
    };
    juce::AudioBuffer<float> rampBuffers;
    juce::AudioBuffer<float> workBuffer, mixBuffer;

    halvex::SwitchableFilter filterSlot[2];
    halvex::QoDelayHPLPFiltersSerie12dB* filterChain[2] {};
    bool wetRampsSteady = false;
    bool wetFiltered = false; // this block's wet mix went through the filters in the algorithm

    GainRamp dryRamp, wetRamp, outputRamp;
    OutputLimiter limiter[2];

    double sampleRate = 44100.0;
    int rampLength = 256; // until prepareToPlay knows the sample rate
    int largestBlock = 0;

    // Transport memory.
    double bpm = 120.0;
    juce::int64 timeInSamples = 0, previousTimeInSamples = 0;
    double previousBpm = 120.0;
    bool isPlaying = false, isLooping = false;
    const bool hostIsLive;
    const std::optional<juce::String> updateServerOverride;
    const std::function<juce::AudioProcessorEditor*(VelmoraProcessor&)> editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraProcessor)
};
