/*
 * Tests of the processor's whole signal chain, run through the harness. Each test builds a
 * processor with make from named parameter settings and drives it with render or with direct
 * processBlock calls. It then checks the output against the input, against a second render, or
 * against expected timings. Many tests process views onto one long buffer, so the processor's
 * state carries from block to block as it would in a host. ManualPlayHead lets a test move the
 * transport, looping and tempo between blocks, while maxAbsDiff and peakIndex compare buffers and
 * locate impulse repeats.
 */
#include "tests/support/AllocationGuard.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

using namespace ProcessorHarness;

namespace
{
/** A play head the test moves by hand. */
struct ManualPlayHead final : juce::AudioPlayHead
{
    // A fresh PositionInfo is built from the public fields on every call, so a test changes what
    // the processor is told by writing time, bpm or looping between processBlock calls.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setIsLooping (looping);
        info.setTimeInSamples (time);
        info.setBpm (bpm);
        return info;
    }
    // Defaults are a playing, non-looping transport at sample 0 and 120 BPM; the test advances
    // time itself.
    bool playing = true, looping = false;
    juce::int64 time = 0;
    double bpm = 120.0;
};

// Scans every channel of a from sample from to a's end, indexing b by a's sizes, so b needs at
// least as many channels and samples. Skipping the first from samples lets tests ignore start-up
// glides.
float maxAbsDiff (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// Ties keep the earliest index because the comparison is strict, and an empty range returns from.
// Example: 0.1, -0.5, 0.5 starting at 0 gives index 1.
int peakIndex (const float* data, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (data[i]) > std::abs (data[best]))
            best = i;
    return best;
}
} // namespace

TEST (Chain, MixZeroReturnsTheInputTimesTheOutputGain)
{
    for (float gainDb : { 0.0f, -6.0f })
    {
        // Mix 0 isolates the dry path, so the output should be the input scaled by the output gain
        // alone.
        auto p = make ({ { "Mix", 0.0f }, { "OutputGain", gainDb }, { "Mode", 3 } });
        auto input = testSignal (48000);
        auto audio = input;
        render (*p, audio);
        // Decibels to linear: -6 dB gives 10^(-0.3), about 0.501.
        const float g = std::pow (10.0f, gainDb / 20.0f);
        input.applyGain (g);
        // The wet gain glides from 1 to 0 over the first 10 ms, the output gain over 256 samples.
        EXPECT_LT (maxAbsDiff (audio, input, 1024), 1.0e-6f) << gainDb;
    }
}

TEST (Chain, EveryModeProducesAWetSignalAtDefaults)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        auto p = make ({ { "Mode", (float) mode }, { "Mix", 100.0f } });
        auto audio = testSignal (48000);
        render (*p, audio);
        SCOPED_TRACE (mode);
        EXPECT_TRUE (TestSignals::allFiniteAndNormal (audio));
        // RMS of channel 0 over samples 24000 to 47999, past start-up, must show a real wet signal
        // without blowing up.
        const double level = TestSignals::rms (audio.getReadPointer (0, 24000), 24000);
        EXPECT_GT (level, 0.05);
        EXPECT_LT (level, 1.5);
    }
}

TEST (Chain, EchoRepeatLandsAtTheEchoDelay)
{
    // Multi at depth 0 reads every voice 0.333 ms (16 samples at 48 kHz) behind its input,
    // so the impulse leaves the chorus after 16 samples, comes back from the echo line after
    // d samples and passes the voices once more.
    const double fs = 48000.0;
    struct Case
    {
        float echoDelay;
        int d; // round ((e^2 + 0.0001) * fs) samples for e = echoDelay / 100
    };
    // Worked: 10 gives e = 0.1, (0.01 + 0.0001) x 48000 = 484.8, rounded to 485; 50 gives (0.25 +
    // 0.0001) x 48000 = 12004.8, rounded to 12005.
    for (const auto [echoDelay, d] : { Case { 10.0f, 485 }, Case { 50.0f, 12005 } })
    {
        auto p = make ({ { "Mode", 1 }, { "MultiDepth", 0 }, { "Mix", 100 }, { "EchoFeedback", 50 }, { "EchoDelay", echoDelay } }, fs);
        juce::AudioBuffer<float> audio (2, 96000);
        audio.clear();
        const int at = 24000; // after the smoothers have settled
        audio.setSample (0, at, 1.0f);
        audio.setSample (1, at, 1.0f);
        render (*p, audio);

        const int tap = 16;
        const float* out = audio.getReadPointer (0);
        // The first peak must be the chorus tap at at + 16, searched within the first 32 samples.
        EXPECT_EQ (peakIndex (out, at, at + 2 * tap), at + tap) << echoDelay;
        // The echo is searched past the first tap window. It is expected at at + d + 32: one tap
        // on the way in and one on the way back. For d = 485 that is 24517.
        const int echoPeak = peakIndex (out, at + 2 * tap, at + d + 4 * tap);
        EXPECT_NEAR (echoPeak, at + d + 2 * tap, 1) << echoDelay;
        // Scaled by 0.99 x feedback (less what the shelf on one voice and the high-passes take).
        EXPECT_NEAR (out[echoPeak] / out[at + tap], 0.99f * 0.5f, 0.06f) << echoDelay;
    }
}

TEST (Chain, NoEchoWithFeedbackZeroOrEchoDisabled)
{
    // Without an echo the output cannot depend on the echo time.
    auto renderWith = [] (Settings settings)
    {
        // Mode and Mix are appended after each case's settings, so every render shares them.
        settings.push_back ({ "Mode", 1 });
        settings.push_back ({ "Mix", 100 });
        auto p = make (settings);
        auto audio = testSignal (48000);
        render (*p, audio);
        return audio;
    };
    const auto reference = renderWith ({ { "EchoFeedback", 0 }, { "EchoDelay", 5 } });
    // Exact equality: with zero feedback, moving the delay from 5 to 60 must not change a single
    // sample.
    EXPECT_EQ (maxAbsDiff (reference, renderWith ({ { "EchoFeedback", 0 }, { "EchoDelay", 60 } })), 0.0f);
    EXPECT_EQ (maxAbsDiff (reference, renderWith ({ { "EchoFeedback", 80 }, { "EchoDelay", 60 }, { "EchoEnable", 0 } })), 0.0f);
    // With feedback 80 and the echo enabled, the same delay change does show. This keeps the two
    // equalities above from passing trivially.
    EXPECT_GT (maxAbsDiff (reference, renderWith ({ { "EchoFeedback", 80 }, { "EchoDelay", 60 } })), 0.01f);
}

TEST (Chain, ModeSwitchCrossfadesWithoutAClick)
{
    auto p = make ({ { "Mode", 3 }, { "Mix", 100 } });
    auto audio = testSignal (96000);
    auto reference = audio;
    int done = 0;
    juce::MidiBuffer midi;
    float largestJump = 0.0f, steadyJump = 0.0f;
    float previous = 0.0f;
    for (int start = 0; start < 96000; start += 256)
    {
        // 48128 is 188 x 256, the first block start past 48000, so the switch lands exactly on a
        // block boundary.
        if (start == 48128)
            set (*p, "Mode", 0);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 256);
        p->processBlock (block, midi);
        for (int i = 0; i < 256; ++i)
        {
            const float x = block.getSample (0, i);
            // previous carries across blocks, so a block's first sample is compared with the last
            // sample of the block before.
            const float jump = std::abs (x - previous);
            previous = x;
            // The steady reference covers blocks starting from 24064 to 47872, before the switch.
            // The switch window is the 4096 samples (16 blocks) after it, and its largest step
            // must stay under twice the steady maximum.
            if (start >= 24000 && start < 48000)
                steadyJump = std::max (steadyJump, jump);
            if (start >= 48128 && start < 48128 + 4096)
                largestJump = std::max (largestJump, jump);
        }
        done += 256;
    }
    EXPECT_EQ (done, 96000);
    EXPECT_GT (steadyJump, 0.0f);
    EXPECT_LT (largestJump, 2.0f * steadyJump);
    EXPECT_EQ (p->getModeIndex(), 0);
}

TEST (Chain, TransportJumpsResetUnlessLoopingBackwards)
{
    // The echo's tail is what a reset clears: feed a burst, jump, then listen to silence.
    // Blocks are 512 long, so a jump is a step of more than 1024 samples either way.
    struct Case
    {
        bool looping;
        juce::int64 jumpBy;
        bool expectReset;
        bool live = false;
        double tempoAfter = 120.0;
    };
    for (const auto& c : { Case { true, -96000, false }, Case { false, -96000, true }, Case { false, 96000, true },
                           Case { false, 512, false }, Case { false, 1024, false }, Case { false, 1025, true },
                           Case { false, -1024, false }, Case { false, -1025, true }, Case { true, 1025, true },
                           // Ableton Live jumps when its tempo changes: that keeps the state...
                           Case { false, 96000, false, true, 90.0 },
                           // ...but not a jump at the same tempo, nor a tempo change elsewhere.
                           Case { false, 96000, true, true, 120.0 }, Case { false, 96000, true, false, 90.0 } })
    {
        // Feedback 90 at delay 40 leaves a long echo tail, so without a reset the tail is still
        // above 1e-3 after the jump. c.live is passed on to make.
        auto p = make ({ { "Mode", 1 }, { "Mix", 100 }, { "EchoFeedback", 90 }, { "EchoDelay", 40 } }, 48000.0, 512, 1234, c.live);
        ManualPlayHead head;
        head.looping = c.looping;
        p->setPlayHead (&head);
        juce::MidiBuffer midi;
        auto burst = testSignal (512);
        juce::AudioBuffer<float> silence (2, 512);
        // Twenty burst blocks, then twenty silent ones, so the echo is still ringing when the jump
        // comes.
        for (int b = 0; b < 40; ++b)
        {
            head.time += 512;
            silence.clear();
            p->processBlock (b < 20 ? burst : silence, midi);
            burst = testSignal (512);
        }
        // The last block was reported at 40 x 512 = 20480. For jumpBy 1025 the next block reports
        // 21505, a step of 1025, just past the 1024 limit. For jumpBy 512 the step matches a
        // normal block.
        head.time += c.jumpBy;
        head.bpm = c.tempoAfter;
        float tail = 0.0f;
        for (int b = 0; b < 20; ++b)
        {
            silence.clear();
            silence.setSample (0, 0, 0.0f); // not marked clear
            p->processBlock (silence, midi);
            head.time += 512;
            if (b >= 4) // past the wet filters' own decay
                tail = std::max (tail, silence.getMagnitude (0, 512));
        }
        SCOPED_TRACE (testing::Message() << "looping " << c.looping << " jump " << c.jumpBy << " live " << c.live << " tempo "
                                         << c.tempoAfter);
        if (c.expectReset)
            EXPECT_LT (tail, 1.0e-4f);
        else
            EXPECT_GT (tail, 1.0e-3f);
        // The head is a local of this iteration, so the processor is detached before it goes out
        // of scope.
        p->setPlayHead (nullptr);
    }
}

TEST (Chain, TailDiesAwayAtLowSampleRates)
{
    // At 22050 and 32000 Hz the default Lowpass (20 kHz) sits at Nyquist: its glide there
    // must not leave a tone behind.
    for (double fs : { 22050.0, 32000.0, 48000.0 })
    {
        auto p = make ({ { "Mode", 1 }, { "Mix", 100 } }, fs);
        // Four seconds holding a half-second burst in both channels; the last full second must be
        // below 1e-6.
        juce::AudioBuffer<float> audio (2, (int) fs * 4);
        audio.clear();
        auto burst = testSignal ((int) fs / 2, fs);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, 0, burst, c, 0, burst.getNumSamples());
        render (*p, audio);
        const int lastSecond = audio.getNumSamples() - (int) fs;
        EXPECT_LT (audio.getMagnitude (lastSecond, (int) fs), 1.0e-6f) << fs;
    }
}

TEST (Chain, MonoInputIsUpmixed)
{
    // Built directly rather than through make, so the input bus can be made mono before
    // prepareToPlay.
    const auto pInstance = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (7));
    auto& p = *pInstance;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    set (p, "Mix", 0);
    p.prepareToPlay (48000, 512);
    auto audio = testSignal (4096);
    auto left = audio;
    // The right channel starts stale at 0.9. After the upmix it must equal the left input exactly,
    // sample for sample, once the glide has ended.
    juce::FloatVectorOperations::fill (audio.getWritePointer (1), 0.9f, 4096); // stale right channel
    render (p, audio);
    for (int i = 1024; i < 4096; ++i) // after the wet gain's glide to 0
        ASSERT_EQ (audio.getSample (1, i), left.getSample (0, i)) << i;
}

TEST (Chain, SameOutputWhateverTheBlockSizes)
{
    // Random block sizes after an identical warm-up (the dry and wet gains glide per block).
    for (int mode = 0; mode < 4; ++mode)
    {
        const Settings settings { { "Mode", (float) mode }, { "EchoFeedback", 40 }, { "EchoDelay", 20 } };
        // Same settings, same seed 99, and a maximum block of 8192 for both, so any difference can
        // come only from how the input is split into blocks.
        auto a = make (settings, 48000, 8192, 99);
        auto b = make (settings, 48000, 8192, 99);
        auto x = testSignal (48000);
        auto y = x;
        render (*a, x, [] { return 512; });
        juce::Random r (mode);
        int calls = 0;
        // The first 8 calls use 512, matching a's warm-up. After that, one call in four asks for 1
        // to 3 samples and the rest for 1 to 2000.
        render (*b, y, [&] { return calls++ < 8 ? 512 : (r.nextInt (4) == 0 ? 1 + r.nextInt (3) : 1 + r.nextInt (2000)); });
        EXPECT_LT (maxAbsDiff (x, y), 1.0e-6f) << mode;
    }
}

TEST (Chain, NonFiniteInputLeavesNoTrace)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        // Feedback 99 at delay 5 keeps recirculating, so a bad value that reached the echo would
        // show again in later blocks.
        auto p = make ({ { "Mode", (float) mode }, { "EchoFeedback", 99 }, { "EchoDelay", 5 }, { "Mix", 100 } });
        juce::MidiBuffer midi;
        for (int b = 0; b < 40; ++b)
        {
            auto block = testSignal (512);
            if (b == 10)
                block.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
            if (b == 11)
                block.setSample (1, 3, std::numeric_limits<float>::infinity());
            if (b == 12)
                for (int i = 0; i < 512; ++i)
                    block.setSample (0, i, i % 2 ? 1.0e30f : -1.0e30f);
            if (b == 13)
                juce::FloatVectorOperations::fill (block.getWritePointer (1), 1.0e-40f, 512);
            if (b == 14) // finite, but the voices' sums overflow
                for (int i = 0; i < 512; ++i)
                    block.setSample (i % 2, i, 3.0e38f);
            p->processBlock (block, midi);
            // Blocks 12 and 14 carry deliberately extreme input and are not checked themselves.
            // Every other block, including 15 to 39, must come out finite and normal.
            if (b != 12 && b != 14)
            {
                ASSERT_TRUE (TestSignals::allFiniteAndNormal (block)) << "mode " << mode << " block " << b;
            }
        }
    }
}

TEST (Chain, ProcessingNeverAllocates)
{
    // Every mode, a crossfade, the echo on, and block sizes from 1 to 8192.
    const int sizes[] = { 1, 2, 3, 17, 127, 512, 4096, 8192, 333 };
    for (int mode = 0; mode < 4; ++mode)
    {
        auto p = make ({ { "Mode", (float) mode }, { "EchoFeedback", 60 }, { "EchoDelay", 30 } }, 44100, 8192);
        juce::AudioBuffer<float> audio (2, 8192);
        juce::MidiBuffer midi;
        long allocations = 0;
        int step = 0;
        for (int n : sizes)
            for (int repeat = 0; repeat < 3; ++repeat)
            {
                auto signal = testSignal (n);
                // Each block is a view onto the first n samples of the 8192-sample buffer, so
                // building it does not count as an allocation inside the guard.
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, n);
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, signal, c, 0, n);
                // Every fifth block switches mode. For example, mode 0 at step 5 is set to mode 1.
                if (++step % 5 == 0) // a mode change starts a crossfade (outside the guard)
                    set (*p, "Mode", (float) ((mode + step) % 4));
                // EchoDelay moves on every block: steps 1 to 27 give delays 1 to 27.
                set (*p, "EchoDelay", (float) (step % 100));
                // Constructed after the parameter changes, so only processBlock's own allocations
                // are counted.
                const AllocationGuard guard;
                p->processBlock (block, midi);
                allocations += guard.count();
            }
        EXPECT_EQ (allocations, 0) << "mode " << mode;
    }
}

TEST (Chain, MidiIsIgnoredWhileDisabledAndDenormalModeIsRestored)
{
    auto a = make ({ { "Mode", 3 } });
    auto b = make ({ { "Mode", 3 } });
    auto x = testSignal (4096);
    auto y = x;
    juce::MidiBuffer none, some;
    // A program change at sample 10 and controller 7 at sample 20. Processor b must produce
    // exactly what a produces with no MIDI.
    some.addEvent (juce::MidiMessage::programChange (1, 5), 10);
    some.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);
    // The SSE control and status register is read before any processing and must be unchanged
    // after all blocks.
    const auto modeBefore = _mm_getcsr();
    for (int s = 0; s < 4096; s += 512)
    {
        juce::AudioBuffer<float> bx (x.getArrayOfWritePointers(), 2, s, 512);
        juce::AudioBuffer<float> by (y.getArrayOfWritePointers(), 2, s, 512);
        a->processBlock (bx, none);
        b->processBlock (by, some);
    }
    EXPECT_EQ (_mm_getcsr(), modeBefore);
    EXPECT_EQ (maxAbsDiff (x, y), 0.0f);
}

TEST (Chain, BypassReturnsTheInput)
{
    auto p = make ({ { "Mode", 2 } });
    auto audio = testSignal (2048);
    const auto input = audio;
    juce::MidiBuffer midi;
    // With Mode 2 set, the bypassed call must still leave every sample bit-identical to the input.
    p->processBlockBypassed (audio, midi);
    EXPECT_EQ (maxAbsDiff (audio, input), 0.0f);
}
