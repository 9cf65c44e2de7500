// Whole-processor speed at 48 kHz stereo in 512-frame blocks, reported in frames per second.
#include "halvex/state/AppFolders.h"
#include "plugin/processor/VelmoraParameterTexts.h"
#include "plugin/processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// Each benchmark runs 48 kHz stereo in 512-frame blocks; items processed count frames, so the
// reported rate is frames per second.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Takes the value in the parameter's own range, such as a mode index or 30 for the echo settings,
// and converts it to the normalised 0..1 value that setValueNotifyingHost expects.
void set (VelmoraProcessor& p, const char* id, float value)
{
    auto* param = p.getValueTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Every processor is created with seed 1. Parameters are set before prepareToPlay. With echo true,
// feedback and delay are both 30, so the echo's cost is part of the figure.
std::unique_ptr<VelmoraProcessor> makeProcessor (int mode, bool echo = true)
{
    auto p = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (1));
    set (*p, "Mode", (float) mode);
    if (echo)
    {
        set (*p, "EchoFeedback", 30.0f);
        set (*p, "EchoDelay", 30.0f);
    }
    p->setRateAndBufferSizeDetails (sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

// The seeds are fixed, so every call returns the same noise, uniform in [-0.25, 0.25).
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> b (2, blockSize);
    juce::Random r (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, 0.5f * (r.nextFloat() - 0.5f));
    return b;
}

void runBlocks (benchmark::State& state, VelmoraProcessor& p)
{
    const auto input = makeInput();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Let the smoothers settle before timing.
    for (int i = 0; i < 200; ++i)
    {
        block.makeCopyOf (input, true);
        p.processBlock (block, midi);
    }

    // processBlock works in place, so each iteration first restores the same noise. The copy is
    // inside the timed loop and counts in the figure.
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, 0, blockSize);
        p.processBlock (block, midi);
        // Keeps the output observed, so the processing cannot be optimised away.
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    // For example, 10 000 iterations report 5 120 000 frames over the measured time.
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

void BM_Processor (benchmark::State& state)
{
    auto p = makeProcessor ((int) state.range (0));
    state.SetLabel (chorusModeName ((int) state.range (0)).toStdString());
    runBlocks (state, *p);
}
// DenseRange(0, 3) gives one run per mode, labelled with the mode's name.
BENCHMARK (BM_Processor)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

// Default settings (the echo's feedback at 0), as the side-by-side run with the peers plays them.
void BM_ProcessorDefaults (benchmark::State& state)
{
    auto p = makeProcessor ((int) state.range (0), false);
    state.SetLabel (chorusModeName ((int) state.range (0)).toStdString());
    runBlocks (state, *p);
}
BENCHMARK (BM_ProcessorDefaults)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

// Alternating between a mode and Rand every four blocks keeps a 2048-sample crossfade running.
void BM_ProcessorCrossfade (benchmark::State& state)
{
    auto p = makeProcessor ((int) state.range (0));
    state.SetLabel (chorusModeName ((int) state.range (0)).toStdString() + " <-> Rand");
    const int from = (int) state.range (0);
    const auto input = makeInput();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int count = 0;
    bool onRand = false;
    for (auto _ : state)
    {
        // count starts at 0, so the first iteration switches to Rand (3). Iterations 4, 8, …
        // alternate back to `from` and then to Rand again, which is every 4 × 512 = 2048 samples.
        // There is no warm-up, because the switching itself is what is timed.
        if (count++ % 4 == 0)
        {
            onRand = ! onRand;
            set (*p, "Mode", onRand ? 3.0f : (float) from);
        }
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, 0, blockSize);
        p->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}
// Only modes 0 to 2: selecting Rand while already on Rand would start no crossfade.
BENCHMARK (BM_ProcessorCrossfade)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);

// What a silent algorithm costs per block: keeping its ring (Detune: its FIFOs) current.
void BM_IdleAlgorithm (benchmark::State& state)
{
    auto p = makeProcessor (0);
    // The processor stays in mode 0. The indexed algorithm is fed directly through feedIdle, not
    // through processBlock.
    auto& algorithm = p->getAlgorithm ((int) state.range (0));
    state.SetLabel (chorusModeName ((int) state.range (0)).toStdString());
    const auto input = makeInput();
    for (auto _ : state)
        algorithm.feedIdle (input);
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}
BENCHMARK (BM_IdleAlgorithm)->DenseRange (0, 3);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // The processors' data folders and preferences go to scratch, never the user's.
    const juce::TemporaryFile scratch;
    halvex::AppFolders::setRootOverride (scratch.getFile());
    benchmark::Initialize (&argc, argv);
    // Once Initialize has taken its own flags, any argument left over ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the whole tree the processors may have created under the override root, not just the
    // single path.
    scratch.getFile().deleteRecursively();
    return 0;
}
